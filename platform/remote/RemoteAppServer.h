#pragma once
// IAppServer over HTTP + JSON to an application server on `baseUrl`
// ("http://127.0.0.1:5123"). Wire routes:
//   GET  /identity  -> {"server":..., "classes":["{CLSID}",...]}
//   POST /call      {"method","args":[tagged]}               -> {"result":tagged,"args":[tagged]}
//   POST /records   {"provider","params":[...],"commandText"} -> data packet
//   POST /params    {"provider","commandText"}                -> {"params":[...]}
//   POST /apply     {"provider","delta":{...},"maxErrors":n}  -> {"errors":[...]}
// Any route may answer {"error":{"class":"EDatabaseError","message":"..."}},
// which is raised here as that exception class.
//
// A successful ProgramLogin answers a session token besides its result
// ("session"); it is kept for the server's address, for the whole process,
// and every later request to that address carries it in the header
// X-Vestrel-Session. The token is never written anywhere: not in the
// arguments handed back, not in an error text.
#include "remote/HttpClient.h"
#include "remote/RemoteServer.h"

#include <QJsonObject>
#include <QStringList>

class TRemoteAppServer : public IAppServer {
public:
    TRemoteAppServer(QString baseUrl, THttpTimeouts timeouts);

    QVariant Call(const QString& method, QVariantList& args) override;
    TDataPacket GetRecords(const QString& provider, const std::vector<TParamValue>& params,
                           const QString& commandText) override;
    std::vector<TApplyError> ApplyUpdates(const QString& provider, const TDelta& delta, int maxErrors) override;
    std::vector<TParamValue> GetParams(const QString& provider, const QString& commandText) override;

    // The class identifiers the server says it serves (registry form).
    QStringList Identity();
    const QString& BaseUrl() const { return FBaseUrl; }

private:
    QJsonObject Post(const QString& route, const QJsonObject& request);
    QJsonObject Answer(const THttpResponse& r);                            // raises the server's error
    // With `consume`, the answer's body goes there as it arrives.
    THttpResponse Send(const QString& route, const QJsonObject& request, const THttpConsumer* consume = nullptr);
    QString FBaseUrl;
    THttpTimeouts FTimeouts;
};

// The session token kept for a server address (empty when none); setting an
// empty token forgets it. The loopback names of this machine are one address.
QByteArray AppServerSession(const QString& baseUrl);
void SetAppServerSession(const QString& baseUrl, const QByteArray& token);

// Raises the exception class named by the server (Exception, EDatabaseError,
// EConvertError...; an unknown name raises Exception) with its message.
[[noreturn]] void RaiseServerError(const QString& className, const QString& message);
