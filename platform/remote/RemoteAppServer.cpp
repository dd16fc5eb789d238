#include "remote/RemoteAppServer.h"

#include "core/Exceptions.h"
#include "remote/PacketJson.h"
#include "system/SystemExceptions.h"
#include "remote/VariantJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <functional>
#include <map>
#include <mutex>

namespace {

template <class E>
[[noreturn]] void Throw(const QString& m) {
    throw E(m);
}

struct KnownClass {
    const char* name;
    void (*raise)(const QString&);
};

const KnownClass kKnown[] = {
    {"Exception", &Throw<Exception>},           {"EDatabaseError", &Throw<EDatabaseError>},
    {"EConvertError", &Throw<EConvertError>},   {"EOutOfMemory", &Throw<EOutOfMemory>},
    {"EOutOfResources", &Throw<EOutOfResources>}, {"EInOutError", &Throw<EInOutError>},
    {"EAbort", &Throw<EAbort>},                 {"EHeapException", &Throw<EHeapException>},
    {"EOleSysError", &Throw<EOleSysError>},     {"ERegistryException", &Throw<ERegistryException>},
};

struct TSessions {
    std::mutex lock;
    std::map<QString, QByteArray> tokens;
};
TSessions& Sessions() {
    static TSessions s;
    return s;
}

// One server answers under every loopback name of this machine.
QString SessionKey(const QString& baseUrl) {
    const QUrl u(baseUrl);
    QString host = u.host().toLower();
    if (host == QLatin1String("localhost") || host.startsWith(QLatin1String("127.")) || host == QLatin1String("::1"))
        host = QStringLiteral("127.0.0.1");
    return host + QLatin1Char(':') + QString::number(u.port(80));
}

}  // namespace

QByteArray AppServerSession(const QString& baseUrl) {
    TSessions& s = Sessions();
    std::lock_guard<std::mutex> g(s.lock);
    auto it = s.tokens.find(SessionKey(baseUrl));
    return it == s.tokens.end() ? QByteArray() : it->second;
}

void SetAppServerSession(const QString& baseUrl, const QByteArray& token) {
    TSessions& s = Sessions();
    std::lock_guard<std::mutex> g(s.lock);
    if (token.isEmpty()) s.tokens.erase(SessionKey(baseUrl));
    else s.tokens[SessionKey(baseUrl)] = token;
}

void RaiseServerError(const QString& className, const QString& message) {
    for (const KnownClass& k : kKnown)
        if (className == QLatin1String(k.name)) k.raise(message);
    throw Exception(message);
}

TRemoteAppServer::TRemoteAppServer(QString baseUrl, THttpTimeouts timeouts)
    : FBaseUrl(std::move(baseUrl)), FTimeouts(timeouts) {}

THttpResponse TRemoteAppServer::Send(const QString& route, const QJsonObject& request, const THttpConsumer* consume) {
    QList<QByteArray> headers;
    const QByteArray token = AppServerSession(FBaseUrl);
    if (!token.isEmpty()) headers << "X-Vestrel-Session: " + token;
    const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
    if (consume) return HttpPost(FBaseUrl + route, body, FTimeouts, "application/json", headers, *consume);
    return HttpPost(FBaseUrl + route, body, FTimeouts, "application/json", headers);
}

QJsonObject TRemoteAppServer::Post(const QString& route, const QJsonObject& request) {
    return Answer(Send(route, request));
}

QJsonObject TRemoteAppServer::Answer(const THttpResponse& r) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw Exception(QStringLiteral("The application server at %1 answered HTTP %2 without a readable body")
                            .arg(FBaseUrl)
                            .arg(r.status));
    QJsonObject o = doc.object();
    if (o.contains(QLatin1String("error"))) {
        const QJsonObject e = o.value(QLatin1String("error")).toObject();
        RaiseServerError(e.value(QLatin1String("class")).toString(), e.value(QLatin1String("message")).toString());
    }
    if (r.status != 200)
        throw Exception(QStringLiteral("The application server at %1 answered HTTP %2").arg(FBaseUrl).arg(r.status));
    return o;
}

QVariant TRemoteAppServer::Call(const QString& method, QVariantList& args) {
    QJsonObject req;
    req.insert(QStringLiteral("method"), method);
    req.insert(QStringLiteral("args"), VariantListToJson(args));
    const QJsonObject ans = Post(QStringLiteral("/call"), req);
    // Only the login hands out a session.
    const QByteArray token = ans.value(QLatin1String("session")).toString().toLatin1();
    if (!token.isEmpty() && method.compare(QLatin1String("ProgramLogin"), Qt::CaseInsensitive) == 0)
        SetAppServerSession(FBaseUrl, token);
    if (ans.contains(QLatin1String("args"))) {
        QVariantList back = JsonToVariantList(ans.value(QLatin1String("args")));
        // By-reference arguments: the server's values replace ours one by one.
        for (qsizetype i = 0; i < back.size() && i < args.size(); ++i) args[i] = back[i];
    }
    return ans.contains(QLatin1String("result")) ? JsonToVariant(ans.value(QLatin1String("result"))) : QVariant();
}

TDataPacket TRemoteAppServer::GetRecords(const QString& provider, const std::vector<TParamValue>& params,
                                         const QString& commandText) {
    QJsonObject req;
    req.insert(QStringLiteral("provider"), provider);
    req.insert(QStringLiteral("params"), ParamsToJson(params));
    req.insert(QStringLiteral("commandText"), commandText);
    // The rows become values while the rest of the packet is on its way.
    TPacketStream packet;
    const THttpConsumer consume = [&packet](const char* data, size_t size) { packet.Append(data, qsizetype(size)); };
    THttpResponse r = Send(QStringLiteral("/records"), req, &consume);
    // Errors are small objects that start with their key.
    if (r.status != 200 || (packet.Whole() && packet.Text().startsWith("{\"error\""))) {
        r.body = packet.Text();
        Answer(r);
        throw Exception(QStringLiteral("The application server at %1 answered HTTP %2").arg(FBaseUrl).arg(r.status));
    }
    return packet.Finish();
}

std::vector<TApplyError> TRemoteAppServer::ApplyUpdates(const QString& provider, const TDelta& delta,
                                                        int maxErrors) {
    QJsonObject req;
    req.insert(QStringLiteral("provider"), provider);
    req.insert(QStringLiteral("delta"), DeltaToJson(delta));
    req.insert(QStringLiteral("maxErrors"), maxErrors);
    return ApplyErrorsFromJson(Post(QStringLiteral("/apply"), req).value(QLatin1String("errors")));
}

std::vector<TParamValue> TRemoteAppServer::GetParams(const QString& provider, const QString& commandText) {
    QJsonObject req;
    req.insert(QStringLiteral("provider"), provider);
    req.insert(QStringLiteral("commandText"), commandText);
    return ParamsFromJson(Post(QStringLiteral("/params"), req).value(QLatin1String("params")));
}

QStringList TRemoteAppServer::Identity() {
    const THttpResponse r = HttpGet(FBaseUrl + QStringLiteral("/identity"), FTimeouts);
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    if (r.status != 200 || !doc.isObject())
        throw Exception(QStringLiteral("No application server answers at %1").arg(FBaseUrl));
    QStringList out;
    for (const QJsonValue& v : doc.object().value(QLatin1String("classes")).toArray()) out << v.toString();
    return out;
}
