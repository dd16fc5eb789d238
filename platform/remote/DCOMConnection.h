#pragma once
// The remote-server connection: finds the application server from its
// identity (computer name, plus class identifier or ProgID looked up in the
// class registry for the endpoint that serves the class), checks that the
// server there serves that class, and offers its late-bound methods and
// providers through AppServer().
#include "core/Component.h"
#include "system/Guids.h"
#include "remote/HttpClient.h"
#include "remote/RemoteServer.h"

#include <QString>
#include <memory>

class TRemoteAppServer;

class TDCOMConnection : public TComponent {
public:
    VESTREL_COMPONENT(TDCOMConnection)
    explicit TDCOMConnection(TComponent* owner = nullptr, QString name = {});
    ~TDCOMConnection() override;

    // The server's computer; empty or blank means the local machine.
    QString ComputerName;

    // Class identifier in registry form; "" while none is set. Setting it
    // closes the connection, parses the text (malformed text raises
    // EConvertError) and, when the class registry knows the class, sets
    // ServerName to its ProgID. Setting "" clears the identifier.
    QString ServerGUID() const;
    void SetServerGUID(const QString& guid);
    // ProgID. Setting a different name closes the connection and looks the
    // name up in the class registry: the identifier takes the registered
    // class, or is cleared when the name is not registered.
    const QString& ServerName() const { return FServerName; }
    void SetServerName(const QString& name);

    // Time-outs of every request (milliseconds). Defaults: 5 s to connect,
    // 60 s per call; $VESTREL_CONNECT_TIMEOUT_MS and $VESTREL_CALL_TIMEOUT_MS
    // (positive) change them for every new connection.
    THttpTimeouts Timeouts;

    bool Connected() const { return FServer != nullptr; }
    // Connects or disconnects. Failures raise Exception with a readable text
    // and leave the connection closed.
    virtual void SetConnected(bool value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // The server object; raises Exception when the connection is closed.
    IAppServer& AppServer();
    // Opens the connection when needed, then gives the server object.
    IAppServer& GetServer();

    // The address the connection uses or would use ("http://127.0.0.1:5123").
    // Raises Exception when the identity cannot be resolved.
    QString ResolveServerUrl() const;

protected:
    virtual void DoConnect();
    virtual void DoDisconnect();

private:
    TGUID FServerGUID;
    QString FServerName;
    std::unique_ptr<TRemoteAppServer> FServer;
};
