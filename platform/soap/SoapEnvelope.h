#pragma once
// Writing a SOAP 1.1 request envelope and reading an answer.
//
// The writer goes through QXmlStreamWriter, so every text is escaped; a text
// with a character XML 1.0 forbids raises ESOAPHTTPException instead of
// producing a broken message. A byte array is written as inline base64
// straight into the envelope's buffer: its text exists once.
//
// The reader is namespace-aware and matches elements by local name, so any
// prefixes the service uses are fine; it refuses a DOCTYPE, malformed XML,
// non-XML answers, and turns a Fault into ERemotableException.
#include "soap/SoapTransport.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>
#include <memory>
#include <vector>

namespace Soap {

inline const QString kEnvelopeNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString kXsiNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
inline const QString kXsdNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");

class TSoapRequestWriter {
public:
    // Writes into out (cleared first).
    explicit TSoapRequestWriter(QByteArray& out);
    ~TSoapRequestWriter();
    TSoapRequestWriter(const TSoapRequestWriter&) = delete;
    TSoapRequestWriter& operator=(const TSoapRequestWriter&) = delete;

    // Opens the envelope. Header elements may follow until BeginBody.
    void BeginEnvelope();
    // One element as a direct child of the SOAP Header, with its own default
    // namespace declaration.
    void AddHeaderElement(const QString& name, const QString& text, const QString& ns);
    // Closes the Header (when one was opened) and opens Body and the wrapper
    // element <operation xmlns="ns">.
    void BeginBody(const QString& operation, const QString& ns);
    // Children of the wrapper (in the wrapper's namespace).
    void AddText(const QString& name, const QString& text);
    void AddBytes(const QString& name, const QByteArray& bytes);
    // A byte array sent from a file: the element is written empty and the
    // file's base64 text goes between its tags while the request is sent
    // (see FilePart). One per request.
    void AddFileBytes(const QString& name, const QString& fileName);
    void AddNil(const QString& name);
    // Nested content for structured parameters.
    void BeginElement(const QString& name, const QString& ns = QString());
    void EndElement();
    void AddAttribute(const QString& ns, const QString& name, const QString& value);
    void AddCharacters(const QString& text);
    // Closes everything.
    void End();

    // Where the file of AddFileBytes goes: its name and the offset in the
    // envelope between the element's tags (-1 without one).
    struct TFilePart {
        QString FileName;
        qsizetype At = -1;
    };
    const TFilePart& FilePart() const { return FFilePart; }

private:
    static void Check(const QString& text);
    // Opens the element and closes its start tag; the offset after it.
    qsizetype OpenRawElement(const QString& name);
    class TAppendDevice;
    QByteArray& FOut;
    std::unique_ptr<TAppendDevice> FDevice;
    std::unique_ptr<QXmlStreamWriter> FXml;
    bool FHeaderOpen = false;
    TFilePart FFilePart;
};

// One element of an answer: local name, namespace, nil flag, xsi:type (local
// part), its text (for leaves) and its child elements.
struct TSoapNode {
    QString Name;
    QString Namespace;
    bool Nil = false;
    QString Type;
    QString Text;
    std::vector<TSoapNode> Children;

    // The first child with this local name, or nullptr.
    const TSoapNode* Child(QStringView localName) const;
};

// Reads the answer of an operation and returns its <operation>Response
// element. Raises ERemotableException for a Fault (HTTP 500), and
// ESOAPHTTPException for any other status, a non-XML content type, a
// DOCTYPE, malformed XML, or a body that is not that response. A non-empty
// answerElement names the body element expected instead (the answer of a
// message-contract operation is the message itself).
TSoapNode ReadSoapResponse(const THttpAnswer& answer, const QString& operation, const QString& answerElement = QString());

// Parses an envelope without the HTTP checks (the part that the fuzzer drives).
TSoapNode ParseSoapResponse(const QByteArray& xml, const QString& operation, bool faultExpected,
                            const QString& answerElement = QString());

}  // namespace Soap
