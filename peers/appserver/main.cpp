// appserver_peer: the suite's application server as a local process.
//
//   appserver_peer --db FILE [--port N] [--root DIR] [--engine PG] [--statement-ms N] [--verbose]
//
// Serves HTTP on 127.0.0.1 (port 0 = a free port). A request may keep the
// database busy for --statement-ms (default 10000); a statement still running
// then is cancelled and the request answers the failure. The first line on stdout is
// "PORT <n>", written once the classes are registered and requests are served.
// The database file is created with the suite's schema and seed data when new.
// Routes: see platform/remote/RemoteAppServer.h; test hooks:
//   GET  /__calls              every call received (method and arguments; the login's opaque values are masked)
//   POST /__calls/clear
//   POST /__login  {"user":"X","result":2}      scripted login answer (no result: back to the stored one)
//   POST /__raise  {"method":"EjecutarSQL","class":"EDatabaseError","message":"..."}  (no class: clear)
//   POST /__quit
// Every route but /identity and the test hooks needs the session token that
// ProgramLogin handed out (header X-Vestrel-Session); see AppServerCore.h.
// Nothing of the arguments or tokens is printed: with --verbose only method names are.
#include "core/Exceptions.h"
#include "system/Machine.h"
#include "peers/appserver/AppServerCore.h"
#include "system/ClassRegistry.h"
#include "peers/common/PeerDb.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <httplib.h>
#include <cstdio>
#include <iostream>
#include <memory>

namespace {

const char* kDcomClass = "{1204DC2F-6F3C-4ED3-B880-54AE50B05F1D}";
const char* kDcomProgId = "KVestrel.KVestrelDmr";
const char* kNetClass = "{6A949C0C-ECC2-4919-8747-1E1C5927F499}";
const char* kNetProgId = "KVestrelBD.KVestrel";

QJsonObject ParseBody(const httplib::Request& req) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
}

// The session token a request carries (never printed).
QByteArray Session(const httplib::Request& req) {
    return QByteArray::fromStdString(req.get_header_value("X-Vestrel-Session"));
}

void Reply(httplib::Response& res, const QJsonObject& o) {
    res.set_content(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

int Usage() {
    std::cerr << "usage: appserver_peer --db FILE [--port N] [--root DIR] [--engine NAME] [--statement-ms N] [--verbose]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // One request at a time touches the database (the server core's lock),
    // so SQLite need not lock the connection around every call (each value
    // read from a row is one).
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    CacheLocalTimeZone();
    QCoreApplication app(argc, argv);
    QString dbFile, root, engine = QStringLiteral("PG");
    int port = 0;
    bool verbose = false;
    int budgetMs = 0;
    const QStringList a = app.arguments();
    for (int i = 1; i < a.size(); ++i) {
        const QString& k = a[i];
        auto next = [&]() -> QString { return i + 1 < a.size() ? a[++i] : QString(); };
        if (k == QLatin1String("--db")) dbFile = next();
        else if (k == QLatin1String("--port")) port = next().toInt();
        else if (k == QLatin1String("--root")) root = next();
        else if (k == QLatin1String("--engine")) engine = next();
        else if (k == QLatin1String("--verbose")) verbose = true;
        else if (k == QLatin1String("--statement-ms")) budgetMs = next().toInt();
        else return Usage();
    }
    if (dbFile.isEmpty()) return Usage();
    if (!root.isEmpty()) qputenv("VESTREL_ROOT", root.toUtf8());

    QSqlDatabase db;
    try {
        db = OpenPeerDatabase(dbFile, QStringLiteral("appserver"));
    } catch (const std::exception& e) {
        std::cerr << "appserver_peer: " << e.what() << "\n";
        return 1;
    }
    sqlite3* handle = *static_cast<sqlite3* const*>(db.driver()->handle().data());

    TPeerSettings settings;
    settings.engine = engine;
    settings.databaseName = QFileInfo(dbFile).completeBaseName();
    settings.serverName = QHostInfo::localHostName();
    settings.classes = {QString::fromLatin1(kDcomClass), QString::fromLatin1(kNetClass)};
    if (budgetMs > 0) settings.statementBudgetMs = budgetMs;
    TAppServerPeer peer(handle, settings);

    httplib::Server svr;
    // Clients keep their connection open between requests, and each open
    // connection holds a worker while it waits for the next: enough workers
    // that the clients of a test or of the demo never wait for one. The
    // server core lets one request at a time touch the database.
    svr.new_task_queue = [] { return new httplib::ThreadPool(16); };
    svr.set_keep_alive_max_count(100000);
    // An answer goes out as its header and then its blocks: each write is
    // sent at once, not held until the client acknowledges the one before.
    svr.set_tcp_nodelay(true);
    auto log = [&](const QString& what) {
        if (verbose) std::cerr << "appserver_peer: " << what.toStdString() << std::endl;
    };

    svr.Get("/identity", [&](const httplib::Request&, httplib::Response& res) { Reply(res, peer.Identity()); });
    svr.Post("/call", [&](const httplib::Request& req, httplib::Response& res) {
        const QJsonObject body = ParseBody(req);
        log(QStringLiteral("call ") + body.value(QLatin1String("method")).toString());
        Reply(res, peer.HandleCall(body, Session(req)));
    });
    // A packet goes out block by block while its rows are read, so that the
    // client reads the first rows while the last are fetched. An error found
    // before the first block answers as on any route; one found later (the
    // statement cancelled, the client gone) cuts the answer short.
    svr.Post("/records", [&](const httplib::Request& req, httplib::Response& res) {
        auto body = std::make_shared<QJsonObject>(ParseBody(req));
        auto session = std::make_shared<QByteArray>(Session(req));
        log(QStringLiteral("records ") + body->value(QLatin1String("provider")).toString());
        res.set_chunked_content_provider("application/json", [&peer, body, session](size_t, httplib::DataSink& sink) {
            bool sent = false;
            QByteArray rest;
            const QJsonObject err = peer.HandleRecords(*body, *session, &rest, [&](QByteArray& text) {
                if (!sink.write(text.constData(), size_t(text.size()))) throw Exception(QStringLiteral("The client went away"));
                sent = true;
            });
            if (!err.isEmpty()) {
                if (sent) return false;
                rest = QJsonDocument(err).toJson(QJsonDocument::Compact);
            }
            if (!rest.isEmpty() && !sink.write(rest.constData(), size_t(rest.size()))) return false;
            sink.done();
            return true;
        });
    });
    svr.Post("/params", [&](const httplib::Request& req, httplib::Response& res) {
        Reply(res, peer.HandleParams(ParseBody(req), Session(req)));
    });
    svr.Post("/apply", [&](const httplib::Request& req, httplib::Response& res) {
        const QJsonObject body = ParseBody(req);
        log(QStringLiteral("apply ") + body.value(QLatin1String("provider")).toString());
        Reply(res, peer.HandleApply(body, Session(req)));
    });
    svr.Get("/__calls", [&](const httplib::Request&, httplib::Response& res) { Reply(res, peer.Calls()); });
    svr.Post("/__calls/clear", [&](const httplib::Request&, httplib::Response& res) {
        peer.ClearCalls();
        Reply(res, {});
    });
    svr.Post("/__login", [&](const httplib::Request& req, httplib::Response& res) {
        const QJsonObject b = ParseBody(req);
        const QJsonValue r = b.value(QLatin1String("result"));
        peer.ScriptLogin(b.value(QLatin1String("user")).toString(), r.isDouble() ? QVariant(r.toInt()) : QVariant());
        Reply(res, {});
    });
    svr.Post("/__raise", [&](const httplib::Request& req, httplib::Response& res) {
        const QJsonObject b = ParseBody(req);
        peer.ScriptRaise(b.value(QLatin1String("method")).toString(), b.value(QLatin1String("class")).toString(),
                         b.value(QLatin1String("message")).toString());
        Reply(res, {});
    });
    svr.Post("/__quit", [&](const httplib::Request&, httplib::Response& res) {
        Reply(res, {});
        svr.stop();
    });

    if (port == 0) {
        port = svr.bind_to_any_port("127.0.0.1");
    } else if (!svr.bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "appserver_peer: cannot listen on 127.0.0.1\n";
        return 1;
    }
    const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(port);
    RegisterClass(StringToGUID(QString::fromLatin1(kDcomClass)), QString::fromLatin1(kDcomProgId), endpoint);
    RegisterClass(StringToGUID(QString::fromLatin1(kNetClass)), QString::fromLatin1(kNetProgId), endpoint);
    std::printf("PORT %d\n", port);
    std::fflush(stdout);
    svr.listen_after_bind();
    return 0;
}
