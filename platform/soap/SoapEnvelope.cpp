/*
 * Writes SOAP requests and reads SOAP answers. The writer sends XML through an appending device
 * into the caller's buffer, so its size is also the current position, and base64 text can be put
 * there directly. Calls must follow the document's order: BeginEnvelope, header elements,
 * BeginBody, the content, End. On the way back, ReadSoapResponse judges status and content type,
 * ParseSoapResponse reads the XML into a tree of nodes and returns a copy of the answer element,
 * and a SOAP fault becomes an exception.
 */
#include "soap/SoapEnvelope.h"

#include "soap/Base64.h"
#include "soap/SoapErrors.h"
#include "soap/SoapText.h"

#include <QIODevice>
#include <QXmlStreamReader>

namespace Soap {

// A write-only device that appends to the envelope's buffer, so raw base64
// can be appended between writer calls in the right order.
class TSoapRequestWriter::TAppendDevice : public QIODevice {
public:
    // Unbuffered, because OpenRawElement relies on the size of FOut right after a write.
    explicit TAppendDevice(QByteArray& out) : FOut(out) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        FOut.append(data, qsizetype(len));
        return len;
    }

private:
    QByteArray& FOut;
};

// Keeps a reference to out, which must therefore outlive the writer. Whatever it held before is
// discarded.
TSoapRequestWriter::TSoapRequestWriter(QByteArray& out)
    : FOut(out), FDevice(std::make_unique<TAppendDevice>(out)), FXml(std::make_unique<QXmlStreamWriter>(FDevice.get())) {
    FOut.clear();
}

TSoapRequestWriter::~TSoapRequestWriter() = default;

// Escaping handles markup such as "<", but some control characters cannot appear in XML even when
// escaped, so such text is refused.
void TSoapRequestWriter::Check(const QString& text) {
    if (!IsValidXmlText(text))
        throw ESOAPHTTPException(QStringLiteral("The request holds a character that XML does not allow"));
}

void TSoapRequestWriter::BeginEnvelope() {
    FXml->writeStartDocument();
    // Namespaces written before an element are declared on the next one, here Envelope. The
    // prefixes are thus in scope for the whole request, as AddNil needs for xsi.
    FXml->writeNamespace(kEnvelopeNamespace, QStringLiteral("SOAP-ENV"));
    FXml->writeNamespace(kXsdNamespace, QStringLiteral("xsd"));
    FXml->writeNamespace(kXsiNamespace, QStringLiteral("xsi"));
    FXml->writeStartElement(kEnvelopeNamespace, QStringLiteral("Envelope"));
}

// The first call opens the Header element, so a request without headers has none; BeginBody closes
// it. All three checks come before any output, so refused text leaves no half-written element.
void TSoapRequestWriter::AddHeaderElement(const QString& name, const QString& text, const QString& ns) {
    Check(name);
    Check(text);
    Check(ns);
    if (!FHeaderOpen) {
        FXml->writeStartElement(kEnvelopeNamespace, QStringLiteral("Header"));
        FHeaderOpen = true;
    }
    FXml->writeStartElement(name);
    // Must directly follow the start element, while its tag is still open. The unprefixed name
    // then belongs to ns.
    FXml->writeDefaultNamespace(ns);
    FXml->writeCharacters(text);
    FXml->writeEndElement();
}

void TSoapRequestWriter::BeginBody(const QString& operation, const QString& ns) {
    if (FHeaderOpen) {
        FXml->writeEndElement();
        FHeaderOpen = false;
    }
    FXml->writeStartElement(kEnvelopeNamespace, QStringLiteral("Body"));
    FXml->writeStartElement(operation);
    // Unprefixed elements written inside the wrapper inherit this namespace.
    FXml->writeDefaultNamespace(ns);
}

void TSoapRequestWriter::AddText(const QString& name, const QString& text) {
    Check(text);
    FXml->writeTextElement(name, text);
}

// Returns the offset just behind the start tag. The XML writer holds back the '>' to leave room
// for attributes; without forcing it out, raw text would land inside the tag.
qsizetype TSoapRequestWriter::OpenRawElement(const QString& name) {
    FXml->writeStartElement(name);
    FXml->writeCharacters(QString());  // closes the start tag in the buffer
    if (!FOut.endsWith('>')) throw ESOAPHTTPException(QStringLiteral("The XML writer left an open tag"));
    return FOut.size();
}

// Leaves the element empty and records where the file's text belongs. The offset stays valid
// because later writes append behind it. A negative At means that no file has been added yet, and
// there is one split point, hence one file.
void TSoapRequestWriter::AddFileBytes(const QString& name, const QString& fileName) {
    if (FFilePart.At >= 0) throw ESOAPHTTPException(QStringLiteral("A request carries one file only"));
    FFilePart.At = OpenRawElement(name);
    FFilePart.FileName = fileName;
    FXml->writeEndElement();
}

// Bypasses the XML writer for the content, which is possible because the base64 alphabet holds
// nothing that needs escaping. Ten bytes, for example, enlarge the buffer by 16 characters, which
// are then encoded in place.
void TSoapRequestWriter::AddBytes(const QString& name, const QByteArray& bytes) {
    const qsizetype at = OpenRawElement(name);
    const qsizetype encoded = Base64EncodedSize(bytes.size());
    // One allocation for the base64 text and the closing part of the envelope.
    FOut.reserve(at + encoded + 512);
    FOut.resize(at + encoded);
    // The data pointer is taken after the resize, which may have moved the buffer.
    Base64EncodeTo(bytes.constData(), bytes.size(), FOut.data() + at);
    FXml->writeEndElement();
}

// Marks a missing value with xsi:nil, which a receiver can tell from an empty string.
void TSoapRequestWriter::AddNil(const QString& name) {
    FXml->writeStartElement(name);
    FXml->writeAttribute(kXsiNamespace, QStringLiteral("nil"), QStringLiteral("true"));
    FXml->writeEndElement();
}

// An empty ns writes the bare name, which takes the default namespace in scope. Each call needs
// its own EndElement.
void TSoapRequestWriter::BeginElement(const QString& name, const QString& ns) {
    if (ns.isEmpty()) FXml->writeStartElement(name);
    else FXml->writeStartElement(ns, name);
}

void TSoapRequestWriter::EndElement() { FXml->writeEndElement(); }

// Valid only straight after BeginElement or another attribute, before text or a child closes the
// start tag.
void TSoapRequestWriter::AddAttribute(const QString& ns, const QString& name, const QString& value) {
    Check(value);
    if (ns.isEmpty()) FXml->writeAttribute(name, value);
    else FXml->writeAttribute(ns, name, value);
}

void TSoapRequestWriter::AddCharacters(const QString& text) {
    Check(text);
    FXml->writeCharacters(text);
}

void TSoapRequestWriter::End() {
    // Closes whatever elements are still open, which is why the wrapper, Body and Envelope have no
    // closing calls of their own.
    FXml->writeEndDocument();
    // The XML writer remembers a failed device write, so one check at the end covers the whole
    // request.
    if (FXml->hasError()) throw ESOAPHTTPException(QStringLiteral("The request could not be written"));
}

// Looks at direct children and returns the first match, whatever its namespace, or null. The
// pointer is good as long as Children is not changed.
const TSoapNode* TSoapNode::Child(QStringView localName) const {
    for (const TSoapNode& c : Children)
        if (c.Name == localName) return &c;
    return nullptr;
}

namespace {
// Bounds the recursion of ReadNode, so that a deeply nested answer cannot exhaust the stack. The
// root has depth 0, so depth 64 still passes and 65 is refused.
constexpr int kMaxDepth = 64;

[[noreturn]] void Unreadable(const QString& why) {
    throw ESOAPHTTPException(QStringLiteral("Unreadable answer from the service: ") + why);
}

// Reads the element the reader stands on (a StartElement) with its subtree.
void ReadNode(QXmlStreamReader& xml, TSoapNode& node, int depth) {
    if (depth > kMaxDepth) Unreadable(QStringLiteral("elements nested too deeply"));
    node.Name = xml.name().toString();
    node.Namespace = xml.namespaceUri().toString();
    // Attributes belong to the current token and must be fetched before readNext moves on.
    const QXmlStreamAttributes attrs = xml.attributes();
    for (const QXmlStreamAttribute& a : attrs) {
        if (a.namespaceUri() != kXsiNamespace) continue;
        if (a.name() == QLatin1String("nil")) {
            const QStringView v = a.value().trimmed();
            // Both spellings are valid for a true XML Schema boolean.
            node.Nil = v == QLatin1String("true") || v == QLatin1String("1");
        } else if (a.name() == QLatin1String("type")) {
            const QStringView v = a.value().trimmed();
            const qsizetype colon = v.indexOf(u':');
            // Drops the prefix: "xsd:string" is kept as "string".
            node.Type = (colon >= 0 ? v.mid(colon + 1) : v).toString();
        }
    }
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            node.Children.emplace_back();
            // The reference stays valid during the recursion, because the deeper calls grow the
            // child's own list and not this one.
            ReadNode(xml, node.Children.back(), depth + 1);
        } else if (token == QXmlStreamReader::Characters) {
            // Text may arrive in pieces, for instance around a child element, so it is appended:
            // "ab<x/>cd" gives "abcd".
            node.Text += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            return;
        } else if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            Unreadable(QStringLiteral("document type declarations are not accepted"));
        }
    }
    // Reached when the input stops before the end tag, as in a truncated answer.
    if (xml.hasError()) Unreadable(xml.errorString());
}
}  // namespace

TSoapNode ParseSoapResponse(const QByteArray& bytes, const QString& operation, bool faultExpected, const QString& answerElement) {
    QXmlStreamReader xml(bytes);
    TSoapNode envelope;
    bool found = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            Unreadable(QStringLiteral("document type declarations are not accepted"));
        if (token == QXmlStreamReader::StartElement) {
            if (found) Unreadable(QStringLiteral("more than one document element"));
            ReadNode(xml, envelope, 0);
            found = true;
        }
    }
    if (xml.hasError()) Unreadable(xml.errorString());
    if (!found || envelope.Name != QLatin1String("Envelope") || envelope.Namespace != kEnvelopeNamespace)
        Unreadable(QStringLiteral("no SOAP envelope"));
    const TSoapNode* body = nullptr;
    for (const TSoapNode& c : envelope.Children)
        if (c.Name == QLatin1String("Body") && c.Namespace == kEnvelopeNamespace) body = &c;
    if (!body) Unreadable(QStringLiteral("no SOAP body"));
    if (body->Children.empty()) Unreadable(QStringLiteral("empty SOAP body"));
    const TSoapNode& first = body->Children.front();
    // Tested ahead of faultExpected, so a fault is reported with the service's own text under
    // status 200 as well as 500.
    if (first.Name == QLatin1String("Fault") && first.Namespace == kEnvelopeNamespace) {
        const TSoapNode* text = first.Child(u"faultstring");
        QString message = text ? text->Text.trimmed() : QString();
        if (message.isEmpty()) message = QStringLiteral("The service answered a SOAP fault");
        throw ERemotableException(message);
    }
    if (faultExpected) Unreadable(QStringLiteral("HTTP status 500 without a SOAP fault"));
    // An operation GetList is answered by GetListResponse unless the caller names another element.
    // Just the local name is compared.
    const QString expected = answerElement.isEmpty() ? operation + QLatin1String("Response") : answerElement;
    if (first.Name != expected) Unreadable(QStringLiteral("expected ") + expected);
    // Returned as a copy, since first lies inside the local envelope tree.
    return first;
}

TSoapNode ReadSoapResponse(const THttpAnswer& answer, const QString& operation, const QString& answerElement) {
    // Status 500 is let through because SOAP over HTTP uses it to carry faults.
    if (answer.Status != 200 && answer.Status != 500)
        throw ESOAPHTTPException(QStringLiteral("The service answered HTTP status %1").arg(answer.Status));
    // Media types ignore case, and parameters such as "; charset=utf-8" may follow, hence the
    // lower-casing and the prefix comparison.
    const QByteArray type = answer.ContentType.toLower();
    const bool xmlType = type.startsWith("text/xml") || type.startsWith("application/soap+xml") ||
                         type.startsWith("application/xml");
    if (!xmlType) {
        if (answer.Status == 500) throw ESOAPHTTPException(QStringLiteral("The service answered HTTP status 500"));
        throw ESOAPHTTPException(QStringLiteral("The service's answer is not XML"));
    }
    try {
        return ParseSoapResponse(answer.Body, operation, answer.Status == 500, answerElement);
    } catch (const ESOAPHTTPException&) {
        // Under status 500 an unreadable body is reported as the HTTP failure itself, not as a
        // parsing problem.
        if (answer.Status == 500) throw ESOAPHTTPException(QStringLiteral("The service answered HTTP status 500"));
        throw;
    }
}

}  // namespace Soap
