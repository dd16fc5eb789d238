#include "tests/support/SoapPeers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <httplib.h>

namespace {
QString BinDir() {
    const QString d = qEnvironmentVariable("VESTREL_BIN_DIR");
    return d.isEmpty() ? QDir::currentPath() : d;
}

// Gives an empty string when no response came; an HTTP error status still returns its body.
std::string AdminPost(int port, const QString& pathAndQuery) {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(5);
    auto r = c.Post(pathAndQuery.toStdString(), "", "application/x-www-form-urlencoded");
    return r ? r->body : std::string();
}
}  // namespace

TSoapPeer::TSoapPeer(const QString& program, const QStringList& args, int portLines) {
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start(BinDir() + QLatin1Char('/') + program, QStringList(args) << QStringLiteral("--exit-on-stdin-eof"));
    if (!FProcess.waitForStarted(5000)) return;
    // Ports gather in a local list and reach FPorts only when all have arrived. With portLines 2
    // and a single "PORT 4001" before the deadline, FPorts stays empty and Started() is false.
    std::vector<int> ports;
    QDeadlineTimer deadline(15000);
    while (int(ports.size()) < portLines && !deadline.hasExpired()) {
        // The wait is limited to what is left of the 15 seconds, shared by all port lines. It also
        // ends early when the process exits.
        if (!FProcess.canReadLine() && !FProcess.waitForReadyRead(int(deadline.remainingTime()))) break;
        while (FProcess.canReadLine() && int(ports.size()) < portLines) {
            const QString line = QString::fromUtf8(FProcess.readLine()).trimmed();
            if (line.startsWith(QLatin1String("PORT "))) ports.push_back(line.mid(5).toInt());
        }
    }
    if (int(ports.size()) == portLines) FPorts = ports;
}

TSoapPeer::~TSoapPeer() {
    if (FProcess.state() == QProcess::NotRunning) return;
    // End of input is the stop request, matching --exit-on-stdin-eof; a peer still running after
    // three seconds is killed.
    FProcess.closeWriteChannel();
    if (!FProcess.waitForFinished(3000)) {
        FProcess.kill();
        FProcess.waitForFinished(3000);
    }
}

// Port() uses at(), so a peer that did not start, or an index beyond its ports, throws
// std::out_of_range.
QString TSoapPeer::Url(const QString& path, int i) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(Port(i)).arg(path);
}

void TSoapPeer::Script(const QString& op, const QString& mode, int code, const QString& text, int delayMs) {
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("op"), op);
    q.addQueryItem(QStringLiteral("mode"), mode);
    q.addQueryItem(QStringLiteral("code"), QString::number(code));
    // QUrlQuery leaves a plus sign as it is, and form decoding would read it as a space. Encoded
    // beforehand, "a+b" travels as "a%2Bb".
    q.addQueryItem(QStringLiteral("text"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
    q.addQueryItem(QStringLiteral("delay"), QString::number(delayMs));
    AdminPost(Port(), QStringLiteral("/admin/script?") + q.query(QUrl::FullyEncoded));
}

void TSoapPeer::Reset() { AdminPost(Port(), QStringLiteral("/admin/reset")); }

// A failed request and a body that is not a JSON array both look like no records.
QJsonArray TSoapPeer::Records() const {
    httplib::Client c("127.0.0.1", Port());
    auto r = c.Get("/admin/records");
    if (!r) return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).array();
}

// Searches from the end, so the result is the latest only as long as the peer lists records in
// order of arrival.
QJsonObject TSoapPeer::LastRecord(const QString& op) const {
    const QJsonArray all = Records();
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        if (all[i].toObject().value(QStringLiteral("operation")).toString() == op) return all[i].toObject();
    return {};
}

QStringList TSoapPeer::HeaderOf(const QJsonObject& record) {
    QStringList out;
    // Each header entry is itself an array, name first and text second: ["Id","7"] becomes "Id=7".
    for (const QJsonValue& v : record.value(QStringLiteral("header")).toArray())
        out << v.toArray().at(0).toString() + QLatin1Char('=') + v.toArray().at(1).toString();
    return out;
}

TSoapPeers::TSoapPeers(const QStringList& which, const QString& dbFile) {
    FDbFile = dbFile.isEmpty() ? FDir.filePath(QStringLiteral("peers.db")) : dbFile;
    // Port 0 lets the system choose a free port, which the peer then reports in its "PORT" line.
    const QStringList db{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), FDbFile};
    // The store creates the database before the integration peer opens it.
    if (which.contains(QStringLiteral("store"))) Store = std::make_unique<TSoapPeer>(QStringLiteral("store_peer"), db);
    // This peer must print two port lines, manager first: ManagerUrl() takes index 0 and
    // ControllerUrl() index 1.
    if (which.contains(QStringLiteral("integration")))
        Integration = std::make_unique<TSoapPeer>(QStringLiteral("integration_peer"),
                                                  QStringList(db) << QStringLiteral("--controller-port") << QStringLiteral("0"), 2);
    if (which.contains(QStringLiteral("translation")))
        Translation = std::make_unique<TSoapPeer>(QStringLiteral("translation_peer"), QStringList{QStringLiteral("--port"), QStringLiteral("0")});
}

// A peer not named in the constructor stays null, so each of these URLs may be asked for only when
// its peer was chosen and has started.
QString TSoapPeers::StoreUrl() const { return Store->Url(QStringLiteral("/SMTOMServiceManager.svc")); }
QString TSoapPeers::ManagerUrl() const { return Integration->Url(QStringLiteral("/SHTTPRIOServiceManager.svc"), 0); }
QString TSoapPeers::ControllerUrl() const { return Integration->Url(QStringLiteral("/SHTTPRIOServiceController.svc"), 1); }
QString TSoapPeers::TranslationUrl() const { return Translation->Url(QStringLiteral("/SKWsQuilm.svc/soap")); }

TTranslationPeer::TTranslationPeer(const TPairs& texto, const TPairs& campo) {
    auto section = [](const TPairs& pairs) {
        QJsonArray list;
        for (const auto& [original, traducido] : pairs)
            list.append(QJsonObject{{QStringLiteral("original"), original}, {QStringLiteral("traducido"), traducido}});
        return QJsonObject{{QStringLiteral("traducciones"), list}};
    };
    FDictionary = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("texto"), section(texto)}, {QStringLiteral("campo"), section(campo)}})
            .toJson(QJsonDocument::Compact));
    const QString file = FDir.filePath(QStringLiteral("diccionario.json"));
    QFile f(file);
    if (!FDir.isValid() || !f.open(QIODevice::WriteOnly)) return;
    f.write(FDictionary.toUtf8());
    f.close();
    FPeer = std::make_unique<TSoapPeer>(QStringLiteral("translation_peer"),
                                        QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--dict"), file});
}

QString TTranslationPeer::Url() const { return FPeer->Url(QStringLiteral("/SKWsQuilm.svc/soap")); }
