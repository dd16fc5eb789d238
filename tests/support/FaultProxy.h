#pragma once
// A loopback proxy in front of one SOAP service, driven per operation (the
// last segment of the request's SOAPAction): a request goes through
// untouched unless its operation is scripted with a fault. Requests are
// served one at a time by the proxy's own thread, every wait is bounded, and
// the thread ends with the proxy.
//
//   TFaultProxy proxy(soap.StoreUrl());
//   proxy.Script("GetFileFromNativeStorage", TFaultProxy::Trickle);
//   client.URL = proxy.Url();
#include <QString>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

class TFaultProxy {
public:
    enum TFault {
        Pass,            // forwarded; the service's answer relayed
        Hang,            // forwarded; nothing answered while the client waits
        Trickle,         // forwarded; an answer's head, then a byte every 200 ms
        CloseMidAnswer,  // forwarded; half of the service's answer, then the connection closed
        Http500,         // not forwarded; HTTP 500 with a plain-text body
        Fault,           // not forwarded; a SOAP Fault
        Malformed,       // forwarded; HTTP 200 with a body that is not XML
    };

    // upstream: the service's address ("http://127.0.0.1:<port>/<path>").
    explicit TFaultProxy(const QString& upstream);
    ~TFaultProxy();
    TFaultProxy(const TFaultProxy&) = delete;
    TFaultProxy& operator=(const TFaultProxy&) = delete;

    bool Started() const { return FPort > 0; }
    // The service's address with the proxy's port.
    QString Url() const;

    void Script(const QString& operation, TFault fault);
    // While refusing, nothing listens on the proxy's port.
    void SetRefusing(bool refusing);
    // Back to passing everything through; the counts are cleared.
    void Reset();
    // Requests of an operation that reached the service.
    int Forwarded(const QString& operation) const;

    static const char* Name(TFault f);

private:
    void Listen();
    void Loop();
    void Serve(int client);

    QString FUpstream;
    int FUpstreamPort = 0;
    int FPort = 0;
    std::atomic<int> FListener{-1};
    std::atomic<bool> FStop{false};
    mutable std::mutex FLock;
    std::map<QString, TFault> FScript;
    std::map<QString, int> FForwarded;
    std::thread FThread;
};
