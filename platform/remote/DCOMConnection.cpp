/*
 * Connects a client to an application server over HTTP, with the server named by class id or
 * program id. The class registry supplies the port, which is joined with the chosen computer into
 * a URL; a remote server object is then created and asked which classes it serves before it is
 * accepted. AppServer requires that object to be in FServer already, while GetServer opens the
 * connection first. Changing the class closes an open connection.
 */
#include "remote/DCOMConnection.h"
#include "system/Machine.h"

#include "system/ClassRegistry.h"
#include "core/Exceptions.h"
#include "remote/RemoteAppServer.h"

namespace {

// Unset, non-numeric, zero and negative settings fall back to def, so a timeout cannot be switched
// off this way.
long EnvMs(const char* name, long def) {
    bool ok = false;
    const long v = qEnvironmentVariable(name).toLong(&ok);
    return ok && v > 0 ? v : def;
}

}  // namespace

TDCOMConnection::TDCOMConnection(TComponent* owner, QString name) : TComponent(owner, std::move(name)) {
    Timeouts.connectMs = EnvMs("VESTREL_CONNECT_TIMEOUT_MS", Timeouts.connectMs);
    Timeouts.totalMs = EnvMs("VESTREL_CALL_TIMEOUT_MS", Timeouts.totalMs);
}

TDCOMConnection::~TDCOMConnection() = default;

QString TDCOMConnection::ServerGUID() const { return FServerGUID.isNull() ? QString() : GUIDToString(FServerGUID); }

void TDCOMConnection::SetServerGUID(const QString& guid) {
    // An open connection belongs to the old class, so it is closed before the id changes.
    SetConnected(false);
    if (guid.trimmed().isEmpty()) {
        // FServerName is kept, so ResolveServerUrl can still find a class by name.
        FServerGUID = TGUID();
        return;
    }
    FServerGUID = StringToGUID(guid.trimmed());
    QString progId;
    if (TryClassIDToProgID(FServerGUID, progId)) FServerName = progId;
}

void TDCOMConnection::SetServerName(const QString& name) {
    if (name == FServerName) return;
    SetConnected(false);
    TGUID g;
    // An unregistered name leaves the id null, and ResolveServerUrl then looks the name up again
    // when connecting.
    FServerGUID = TryProgIDToClassID(name, g) ? g : TGUID();
    FServerName = name;
}

IAppServer& TDCOMConnection::AppServer() {
    if (!FServer) throw Exception(QStringLiteral("%1: the connection to the application server is not open")
                                      .arg(Name.isEmpty() ? ClassName() : Name));
    return *FServer;
}

IAppServer& TDCOMConnection::GetServer() {
    if (!FServer) SetConnected(true);
    return AppServer();
}

QString TDCOMConnection::ResolveServerUrl() const {
    TGUID clsid = FServerGUID;
    if (clsid.isNull()) {
        if (FServerName.trimmed().isEmpty()) throw Exception(QStringLiteral("No server class is named"));
        if (!TryProgIDToClassID(FServerName, clsid))
            throw Exception(QStringLiteral("Class %1 is not registered").arg(FServerName));
    }
    QString endpoint = ClassEndpoint(clsid).trimmed();
    if (endpoint.isEmpty()) throw Exception(QStringLiteral("Class %1 is not registered").arg(GUIDToString(clsid)));
    // The registry holds "host:port" or a bare port; the host is the computer
    // the connection names.
    const QString port = endpoint.section(QLatin1Char(':'), -1);
    bool ok = false;
    // Only the part after the last colon counts: "db1:8080" and "8080" both give 8080, and a host
    // stated there is ignored.
    const int p = port.toInt(&ok);
    if (!ok || p <= 0 || p > 65535)
        throw Exception(QStringLiteral("Class %1 has no valid endpoint").arg(GUIDToString(clsid)));
    QString host = ComputerName.trimmed();
    if (host.isEmpty()) host = QStringLiteral("127.0.0.1");
    return QStringLiteral("http://%1:%2").arg(host).arg(p);
}

void TDCOMConnection::SetConnected(bool value) {
    if (value == Connected()) return;
    if (value) DoConnect();
    else DoDisconnect();
}

void TDCOMConnection::DoConnect() {
    // Packets carry many date-times; each becomes a local time.
    CacheLocalTimeZone();
    const QString url = ResolveServerUrl();
    auto server = std::make_unique<TRemoteAppServer>(url, Timeouts);
    TGUID clsid = FServerGUID;
    if (clsid.isNull()) TryProgIDToClassID(FServerName, clsid);
    const QStringList classes = server->Identity();
    bool served = false;
    for (const QString& c : classes)
        if (c.compare(GUIDToString(clsid), Qt::CaseInsensitive) == 0) served = true;
    if (!served)
        throw Exception(QStringLiteral("The server at %1 does not serve class %2").arg(url, GUIDToString(clsid)));
    // Stored only after the class check, so a failure at an earlier step leaves FServer as it was
    // and frees the new server object.
    FServer = std::move(server);
}

void TDCOMConnection::DoDisconnect() { FServer.reset(); }
