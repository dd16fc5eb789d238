/*
 * Runs the application server as a child process and reaches it two ways: HTTP requests to its
 * port and SQL on its database file. The constructor prepares the environment, the file and the
 * binary, starts the process, waits for its port line and logs in. A step that fails before the
 * port line is read sets FError and leaves FPort at 0. The test hooks are small JSON bodies sent
 * through Post and Get, which share Http, and the SQL helpers share one named connection opened on
 * first use.
 */
#include <csignal>
#include <sys/prctl.h>
#include "tests/support/AppServerPeer.h"
#include "remote/RemoteAppServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpSocket>
#include <QUuid>

TAppServerPeerProcess::TAppServerPeerProcess(const QString& templateDb, const QStringList& extraArgs) {
    // Saved before the first early return, because the destructor restores the variable even after
    // a failed start. The flag is kept apart from the value since qgetenv gives an empty array
    // both for an unset and for an empty variable.
    FHadOldRoot = qEnvironmentVariableIsSet("VESTREL_ROOT");
    FOldRoot = qgetenv("VESTREL_ROOT");
    if (!FRoot.isValid()) {
        FError = QStringLiteral("cannot create a temporary root");
        return;
    }
    // Must come before the process starts, as the child inherits this environment.
    qputenv("VESTREL_ROOT", FRoot.path().toUtf8());
    FDbFile = FRoot.path() + QStringLiteral("/vestrel.db");
    // Without a template nothing is created here; the path is only handed on through --db.
    if (!templateDb.isEmpty() && !QFile::copy(templateDb, FDbFile)) {
        FError = QStringLiteral("cannot copy ") + templateDb;
        return;
    }
    QString bin = qEnvironmentVariable("VESTREL_BIN_DIR");
#ifdef VESTREL_DEFAULT_BIN_DIR
    if (bin.isEmpty()) bin = QStringLiteral(VESTREL_DEFAULT_BIN_DIR);
#endif
    const QString exe = QDir(bin).filePath(QStringLiteral("appserver_peer"));
    // An empty directory is tested as well, because QDir of an empty path means the current
    // directory and could find an unrelated binary there.
    if (bin.isEmpty() || !QFile::exists(exe)) {
        FError = QStringLiteral("appserver_peer not found (VESTREL_BIN_DIR=%1)").arg(bin);
        return;
    }
    FProcess = std::make_unique<QProcess>();
    // Only stderr goes through to the test's own output; stdout stays readable here for the port
    // line.
    FProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies (a sanitizer abort, a crash) takes its peer with it.
    FProcess->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    FProcess->start(exe, QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), FDbFile,
                                     QStringLiteral("--root"), FRoot.path()} +
                             extraArgs);
    if (!FProcess->waitForStarted(10000)) {
        FError = QStringLiteral("appserver_peer did not start");
        return;
    }
    QElapsedTimer t;
    t.start();
    QByteArray out;
    while (t.elapsed() < 30000) {
        // Buffered lines are checked first, since waitForReadyRead waits for new data. The short
        // waits let an early exit of the peer end the loop long before the 30 seconds are over.
        if (!FProcess->canReadLine() && !FProcess->waitForReadyRead(500)) {
            if (FProcess->state() == QProcess::NotRunning) break;
            continue;
        }
        while (FProcess->canReadLine()) {
            const QByteArray line = FProcess->readLine().trimmed();
            // Other start-up output is skipped. "PORT 40123" gives 40123, the text after the five
            // characters of the prefix.
            if (line.startsWith("PORT ")) {
                FPort = line.mid(5).toInt();
                // Needs FPort already set, because BaseUrl builds the address from it.
                Login();
                return;
            }
        }
    }
    FError = QStringLiteral("appserver_peer printed no port");
}

TAppServerPeerProcess::~TAppServerPeerProcess() {
    // The connection goes first, then the process; the temporary root is a member, so its
    // directory is removed only after this body has ended both users of the database file.
    if (!FConnName.isEmpty()) QSqlDatabase::removeDatabase(FConnName);
    if (FProcess && FProcess->state() != QProcess::NotRunning) {
        FProcess->kill();
        FProcess->waitForFinished(5000);
    }
    if (FHadOldRoot) qputenv("VESTREL_ROOT", FOldRoot);
    else qunsetenv("VESTREL_ROOT");
}

void TAppServerPeerProcess::Login() {
    // The request the module's session start sends; the platform keeps the
    // session for the address, so every connection of the test carries it.
    TRemoteAppServer server(BaseUrl(), THttpTimeouts{});
    const QVariantList request{QString(), QStringLiteral("ADMIN"), QString(), QStringLiteral("D"), 1,
                               QStringLiteral("KVestrel"), QStringLiteral("127.0.0.1"), QStringLiteral("DCOM")};
    // Wrapping the request in a QVariant keeps its eight values together as one argument, so the
    // call has three: the request, an empty list and an empty string.
    QVariantList args{QVariant(request), QVariant(QVariantList()), QVariant(QString())};
    // A database without that user leaves the test without a session: its
    // calls are then refused, which says why.
    try {
        server.Call(QStringLiteral("ProgramLogin"), args);
    } catch (const std::exception&) {
    }
    // Runs after a refused login too, so a test's call log does not begin with the fixture's own
    // login.
    ClearCalls();
}

QString TAppServerPeerProcess::BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }

QByteArray TAppServerPeerProcess::Http(const QByteArray& method, const QString& route, const QByteArray& body) {
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(FPort));
    if (!s.waitForConnected(5000)) return {};
    // Closing after the answer lets the end of the connection mark the end of the body, so the
    // answer's length header is not parsed.
    QByteArray req = method + ' ' + route.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    const QByteArray session = AppServerSession(BaseUrl());
    if (!session.isEmpty()) req += "X-Vestrel-Session: " + session + "\r\n";
    req += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    s.write(req);
    s.waitForBytesWritten(5000);
    QByteArray answer;
    while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(10000)) answer += s.readAll();
    // Picks up bytes that arrived together with the disconnect, after which the loop no longer
    // runs.
    answer += s.readAll();
    const qsizetype split = answer.indexOf("\r\n\r\n");
    return split < 0 ? QByteArray() : answer.mid(split + 4);
}

QJsonObject TAppServerPeerProcess::Post(const QString& route, const QJsonObject& body) {
    // A failed request or an unparsable body becomes an empty object, so callers cannot tell it
    // from a real {} answer.
    return QJsonDocument::fromJson(Http("POST", route, QJsonDocument(body).toJson(QJsonDocument::Compact))).object();
}

QJsonObject TAppServerPeerProcess::Get(const QString& route) {
    return QJsonDocument::fromJson(Http("GET", route, {})).object();
}

QJsonArray TAppServerPeerProcess::Calls() { return Get(QStringLiteral("/__calls")).value(QLatin1String("calls")).toArray(); }

QJsonArray TAppServerPeerProcess::CallsOf(const QString& method) {
    QJsonArray out;
    for (const QJsonValue& c : Calls())
        if (c.toObject().value(QLatin1String("method")).toString().compare(method, Qt::CaseInsensitive) == 0)
            out.append(c);
    return out;
}

void TAppServerPeerProcess::ClearCalls() { Post(QStringLiteral("/__calls/clear"), {}); }

void TAppServerPeerProcess::ScriptLogin(const QString& user, int result) {
    Post(QStringLiteral("/__login"), QJsonObject{{"user", user}, {"result", result}});
}

void TAppServerPeerProcess::ClearLoginScript(const QString& user) {
    // Same route as ScriptLogin but without the result key, so a removal differs from scripting a
    // result of 0.
    Post(QStringLiteral("/__login"), QJsonObject{{"user", user}});
}

void TAppServerPeerProcess::ScriptRaise(const QString& method, const QString& exceptionClass, const QString& message) {
    Post(QStringLiteral("/__raise"), QJsonObject{{"method", method}, {"class", exceptionClass}, {"message", message}});
}

void TAppServerPeerProcess::ClearRaise(const QString& method) {
    Post(QStringLiteral("/__raise"), QJsonObject{{"method", method}});
}

QSqlDatabase TAppServerPeerProcess::Db() {
    if (FConnName.isEmpty()) {
        // Connection names are global to the process; a random one keeps two fixtures from
        // replacing each other's connection.
        FConnName = QStringLiteral("appserver_fixture_") + QUuid::createUuid().toString(QUuid::Id128);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnName);
        db.setDatabaseName(FDbFile);
        // The peer works on the same file, so a locked database is waited for up to 5 seconds
        // instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        db.open();
    }
    return QSqlDatabase::database(FConnName);
}

void TAppServerPeerProcess::ExecSql(const QString& sql, const QVariantList& values) {
    QSqlQuery q(Db());
    q.prepare(sql);
    for (const QVariant& v : values) q.addBindValue(v);
    // A failure is only logged and the test goes on.
    if (!q.exec()) qWarning("fixture SQL failed: %s", qPrintable(q.lastError().text()));
}

QVariantList TAppServerPeerProcess::QueryRow(const QString& sql, const QVariantList& values) {
    QSqlQuery q(Db());
    q.prepare(sql);
    for (const QVariant& v : values) q.addBindValue(v);
    QVariantList row;
    // A failed statement and a query without rows both give an empty list.
    if (q.exec() && q.next())
        for (int i = 0; i < q.record().count(); ++i) row << q.value(i);
    return row;
}

QVariant TAppServerPeerProcess::QueryValue(const QString& sql, const QVariantList& values) {
    const QVariantList r = QueryRow(sql, values);
    return r.isEmpty() ? QVariant() : r.first();
}
