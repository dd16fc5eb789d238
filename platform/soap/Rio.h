#pragma once
// THTTPRIO, the SOAP proxy of one service call, and TSOAPHeader, the base of
// every header object.
//
// A proxy is made by a contract's factory, gets the headers of its one call
// through Send() (the proxy never owns them), and performs the call with
// Invoke(): the envelope is built, POSTed with the contract's SOAP action and
// the answer read. Nothing of one proxy survives into another.
#include "soap/SoapEnvelope.h"

#include <QString>
#include <functional>
#include <vector>

namespace Soap {

// Collects the elements a header object writes, as direct children of the
// SOAP Header element.
class TSoapHeaderWriter {
public:
    explicit TSoapHeaderWriter(TSoapRequestWriter& w) : FWriter(w) {}
    void AddChild(const QString& name, const QString& text, const QString& ns) { FWriter.AddHeaderElement(name, text, ns); }

private:
    TSoapRequestWriter& FWriter;
};

// The contract of one service as the proxy needs it.
struct TSoapService {
    QString TargetNamespace;
    QString ActionTemplate;  // "%operationName%" is replaced by the operation
    QString Action(const QString& operation) const {
        QString a = ActionTemplate;
        return a.replace(QLatin1String("%operationName%"), operation);
    }
};

}  // namespace Soap

class TSOAPHeader {
public:
    virtual ~TSOAPHeader() = default;
    // Writes the header's elements into the request's Header element.
    virtual void ObjectToSOAP(Soap::TSoapHeaderWriter& ParentNode) const = 0;
};

class THTTPRIO {
public:
    QString URL;           // the endpoint the call goes to
    QString WSDLLocation;  // set instead of URL in the description form
    QString Service;
    QString Port;

    // The proxy's SOAP-header interface: the header travels with this
    // proxy's next call. The proxy does not own it.
    void Send(const TSOAPHeader* header) { FHeaders.push_back(header); }

    // Performs one call: writes the envelope (headers, then the body wrapper
    // filled by body), posts it and returns the <operation>Response element.
    Soap::TSoapNode Invoke(const Soap::TSoapService& service, const QString& operation,
                           const std::function<void(Soap::TSoapRequestWriter&)>& body);
    // A message-contract call: the body holds the message element
    // requestElement (filled by body) instead of the operation's wrapper, and
    // the answer's body element answerElement is returned.
    Soap::TSoapNode InvokeMessage(const Soap::TSoapService& service, const QString& operation, const QString& requestElement,
                                  const QString& answerElement, const std::function<void(Soap::TSoapRequestWriter&)>& body);

private:
    Soap::TSoapNode Call(const Soap::TSoapService& service, const QString& operation, const QString& requestElement,
                         const QString& answerElement, const std::function<void(Soap::TSoapRequestWriter&)>& body);
    std::vector<const TSOAPHeader*> FHeaders;
};
