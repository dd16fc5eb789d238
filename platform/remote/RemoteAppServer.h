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
#include "HttpClient.h"
#include "RemoteServer.h"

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
    QByteArray PostRaw(const QString& route, const QJsonObject& request);  // the body of a successful answer
    QJsonObject Answer(const THttpResponse& r);                            // raises the server's error
    QString FBaseUrl;
    THttpTimeouts FTimeouts;
};

// Raises the exception class named by the server (Exception, EDatabaseError,
// EConvertError...; an unknown name raises Exception) with its message.
[[noreturn]] void RaiseServerError(const QString& className, const QString& message);
