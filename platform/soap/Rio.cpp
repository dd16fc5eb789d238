/*
 * Carries out one SOAP call from start to end. Both public entry points lead to Call, which picks
 * the address, has the headers and the caller's body function write the envelope, posts it and has
 * ReadSoapResponse turn the answer into a node. A request with a file part is posted in two halves
 * around the file. Headers must stay alive until Call has written them, since just their pointers
 * are kept.
 */
#include "soap/Rio.h"

#include "soap/SoapErrors.h"

#include <QUrl>

Soap::TSoapNode THTTPRIO::Invoke(const Soap::TSoapService& service, const QString& operation,
                                 const std::function<void(Soap::TSoapRequestWriter&)>& body) {
    // The empty answer element makes ParseSoapResponse expect the operation's name followed by
    // "Response".
    return Call(service, operation, operation, QString(), body);
}

Soap::TSoapNode THTTPRIO::InvokeMessage(const Soap::TSoapService& service, const QString& operation, const QString& requestElement,
                                        const QString& answerElement, const std::function<void(Soap::TSoapRequestWriter&)>& body) {
    return Call(service, operation, requestElement, answerElement, body);
}

Soap::TSoapNode THTTPRIO::Call(const Soap::TSoapService& service, const QString& operation, const QString& requestElement,
                               const QString& answerElement, const std::function<void(Soap::TSoapRequestWriter&)>& body) {
    QString target = URL;
    if (target.isEmpty() && !WSDLLocation.isEmpty()) {
        // The description form: the endpoint is the description's address
        // without its query.
        QUrl u(WSDLLocation);
        u.setQuery(QString());
        target = u.toString();
    }
    if (target.isEmpty()) throw ESOAPHTTPException(QStringLiteral("No service address"));

    QByteArray envelope;
    Soap::TSoapRequestWriter::TFilePart file;
    {
        // The writer appends to envelope by reference, so it lives in its own block and is gone
        // before the buffer is split or released.
        Soap::TSoapRequestWriter w(envelope);
        w.BeginEnvelope();
        Soap::TSoapHeaderWriter headers(w);
        for (const TSOAPHeader* h : FHeaders)
            if (h) h->ObjectToSOAP(headers);
        w.BeginBody(requestElement, service.TargetNamespace);
        if (body) body(w);
        w.End();
        file = w.FilePart();
    }
    // Forgotten before the post, so a failed transfer leaves no header pointers behind for a later
    // call.
    FHeaders.clear();
    Soap::THttpAnswer answer;
    if (file.At >= 0) {
        // The file's text is streamed between the two halves of the envelope.
        const Soap::TStreamedBody streamed{envelope.left(file.At), file.FileName, envelope.mid(file.At)};
        envelope = QByteArray();
        answer = Soap::HttpPost(target, service.Action(operation), streamed);
    } else {
        answer = Soap::HttpPost(target, service.Action(operation), envelope);
        envelope = QByteArray();  // the request's buffer goes before the answer is read
    }
    // Covers the reading of the answer alone; what HttpPost throws reaches the caller unchanged.
    try {
        return Soap::ReadSoapResponse(answer, operation, answerElement);
    } catch (const ESOAPOutcomeUnknown&) {
        throw;
    } catch (const ESOAPHTTPException& e) {
        // A success status whose body cannot be read: the work may be done.
        if (answer.Status >= 200 && answer.Status < 300) throw ESOAPOutcomeUnknown(e.Message());
        throw;
    }
}
