/*
 * Holds the bridged server's class identifier and name, using the class registry to find one from
 * the other. Outside form loading, a change of either disconnects first. Both connecting and
 * disconnecting pass through one override, which rethrows a standard exception as a message naming
 * the component, the computer and the server.
 */
#include "data/SDCOMConnection.h"
#include "system/ClassRegistry.h"
#include "core/Exceptions.h"

SDCOMConnection::SDCOMConnection(TComponent* owner, QString name) : TDCOMConnection(owner, std::move(name)) {}

QString SDCOMConnection::ServerGUIDNet() const { return FServerGUID.isNull() ? QString() : GUIDToString(FServerGUID); }

void SDCOMConnection::SetServerGUIDNet(const QString& guid) {
    if (!Loading) SetConnected(false);
    if (guid.isEmpty()) {
        FServerGUID = TGUID();
        return;
    }
    FServerGUID = StringToGUID(guid);
    QString progId;
    if (TryClassIDToProgID(FServerGUID, progId)) FServerName = progId;
}

void SDCOMConnection::SetServerNameNet(const QString& name) {
    if (name == FServerName) return;
    if (!Loading) {
        SetConnected(false);
        TGUID g;
        // A name the registry does not know clears the identifier, so the former class is never
        // paired with the new name.
        FServerGUID = TryProgIDToClassID(name, g) ? g : TGUID();
    }
    FServerName = name;
}

void SDCOMConnection::SetConnected(bool value) {
    try {
        TDCOMConnection::SetConnected(value);
    } catch (const std::exception& e) {
        const QString cr = QStringLiteral("\r");
        const QString text = dynamic_cast<const Exception*>(&e) ? static_cast<const Exception&>(e).Message()
                                                                 : QString::fromUtf8(e.what());
        QString msg = QStringLiteral("SDCOM ") + Name + QStringLiteral(". Non successful connection Server!") + cr + cr;
        // A blank computer name is reported as the local machine.
        msg += ComputerName.trimmed().isEmpty() ? QStringLiteral("ComputerName: LocalMachine")
                                                : QStringLiteral("ComputerName: ") + ComputerName;
        msg += cr + QStringLiteral("Server Name: ") + ServerName() + cr + cr;
        msg += QStringLiteral("Error message:") + cr + text;
        throw Exception(msg);
    }
}
