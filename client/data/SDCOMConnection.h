#pragma once
// The suite's connection to the application server: the DCOM identity of
// the platform connection plus the bridged (.NET) server's identity, with
// class-registry look-ups, and a readable message when connecting fails.
#include "remote/DCOMConnection.h"
#include "core/Exceptions.h"
#include "system/Guids.h"

class SDCOMConnection : public TDCOMConnection {
public:
    VESTREL_COMPONENT(SDCOMConnection)
    explicit SDCOMConnection(TComponent* owner = nullptr, QString name = {});

    // Class identifier of the bridged server in registry form; "" while none is set.
    QString ServerGUIDNet() const;
    void SetServerGUIDNet(const QString& guid);
    QString ServerNameNet() const { return FServerName; }
    void SetServerNameNet(const QString& name);
    QString PublicKeyToken() const { return FPublicKeyToken; }
    void SetPublicKeyToken(const QString& v) { FPublicKeyToken = v; }

    // While the component is read from its form resource no look-up is made.
    bool Loading = false;

    void SetConnected(bool value) override;

private:
    TGUID FServerGUID;
    QString FServerName;
    QString FPublicKeyToken;
};
