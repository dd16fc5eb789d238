/*
 * Answers SOAP 1.1 posts over HTTP according to a service description and scripts that can be
 * changed at run time. Mount's dispatch hands a post to HandleSoap, where Parse checks it, Record
 * keeps it, and the operation's script either answers at once or shapes what the handler returned
 * before AnswerEnvelope writes it. Admin requests on the same listeners set the scripts and read
 * the records, both guarded by FLock because requests run on several threads. Serve sets the
 * order: mount, then bind and announce, then listen.
 */
#include "peers/soap/SoapPeer.h"

#include <QRegularExpression>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

namespace SoapPeer {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Reads the text of a leaf element; refuses nested elements.
std::optional<QString> LeafText(QXmlStreamReader& xml, QString& text) {
    // The reader must stand on the leaf's start tag; on success it stands on the matching end tag,
    // so the caller's next read finds the following sibling. The result is the error text, and
    // nullopt means success. Text that arrives in several pieces is joined.
    text.clear();
    while (!xml.atEnd()) {
        const auto t = xml.readNext();
        if (t == QXmlStreamReader::Characters) text += xml.text();
        else if (t == QXmlStreamReader::EndElement) return std::nullopt;
        else if (t == QXmlStreamReader::StartElement)
            return QStringLiteral("Element %1 must hold text only").arg(xml.name().toString());
    }
    // Also reached on a parser error, because atEnd() turns true then as well.
    return QStringLiteral("Unexpected end of the envelope");
}
}  // namespace

// Both members are only read after this, so they are used without FLock. The handler can be called
// from several server threads at once and must guard its own state.
TSoapPeerServer::TSoapPeerServer(TService service, THandler handler) : FService(std::move(service)), FHandler(std::move(handler)) {}

namespace {
// The header members typed as integers in the services' contracts: a value
// that does not read as one is refused, as a WCF service refuses it when it
// deserializes the header.
std::optional<QString> CheckHeaderType(const QString& name, const QString& value) {
    // Names some header carries as text (TIPO, RADICADO) are not listed.
    static const QStringList integers{"EMPRESA",   "KEY",  "CURRENT", "EMPLEADO",     "REGISTRO",  "TIPOLOGIA",
                                      "PID",       "FLUJO", "SERIE",  "SUBSERIE",     "DEPENDENCIA", "CONTINENTE",
                                      "PAIS",      "DEPARTAMENTO",    "MUNICIPIO",    "TIPORADICADO"};
    // The pattern checks the form and toInt the range: 2147483648 matches the pattern but does not
    // fit an int, so it is refused. An empty value fails too.
    static const QRegularExpression integer(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    const QString upper = name.toUpper();
    if (integers.contains(upper)) {
        bool ok = false;
        value.trimmed().toInt(&ok);
        if (!integer.match(value).hasMatch() || !ok) return QStringLiteral("Header element %1 is not an integer").arg(name);
    }
    return std::nullopt;
}
}  // namespace

// Returns the reason for a refusal, or nullopt. Fields are filled as they are accepted, so a
// refused request is recorded with what was read up to then: a wrong SOAPAction leaves path and
// port set but interface and operation empty.
std::optional<QString> TSoapPeerServer::Parse(const httplib::Request& req, TRequest& out) const {
    out.Path = Q(req.path);
    out.LocalPort = req.local_port;
    if (req.method != "POST") return QStringLiteral("Method not allowed");
    if (!FService.Paths.contains(out.Path)) return QStringLiteral("Unknown path %1").arg(out.Path);
    QString type = Q(req.get_header_value("Content-Type")).toLower();
    // Letter case and spaces do not count, so "Text/XML; charset=UTF-8" passes, but any further
    // parameter or another charset is refused.
    type.remove(u' ');
    if (type != QLatin1String("text/xml;charset=utf-8")) return QStringLiteral("Wrong content type");
    if (!req.has_header("SOAPAction")) return QStringLiteral("Missing SOAPAction");
    const QString action = Q(req.get_header_value("SOAPAction"));
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (action.size() < 2 || !action.startsWith(u'"') || !action.endsWith(u'"')) return QStringLiteral("SOAPAction must be quoted");
    const QString inner = action.mid(1, action.size() - 2);
    if (!inner.startsWith(FService.ActionPrefix)) return QStringLiteral("Wrong SOAPAction namespace");
    // With the prefix "urn:x/", the action "urn:x/IDocs/Save" leaves "IDocs/Save", which gives the
    // interface and the operation; one more slash would give three parts and a refusal.
    const QStringList parts = inner.mid(FService.ActionPrefix.size()).split(u'/');
    if (parts.size() != 2 || !FService.Interfaces.contains(parts[0])) return QStringLiteral("Wrong SOAPAction interface");
    if (!FService.Operations.contains(parts[1])) return QStringLiteral("Unknown operation %1").arg(parts[1]);
    out.Interface = parts[0];
    out.Operation = parts[1];

    // The reader works on the request's own buffer without a copy, which holds because req
    // outlives this call.
    QXmlStreamReader xml(QByteArray::fromRawData(req.body.data(), qsizetype(req.body.size())));
    // Steps to the next start or end tag, passing over comments, processing instructions and white
    // space. Other text and a DTD give Invalid; a DTD can only come before the root element, so
    // the first call already refuses it and no entity declared by the client is ever expanded.
    auto next = [&]() {
        while (!xml.atEnd()) {
            const auto t = xml.readNext();
            if (t == QXmlStreamReader::DTD) return QXmlStreamReader::Invalid;
            if (t == QXmlStreamReader::StartElement || t == QXmlStreamReader::EndElement) return t;
            if (t == QXmlStreamReader::Characters && !xml.isWhitespace()) return QXmlStreamReader::Invalid;
        }
        return QXmlStreamReader::Invalid;
    };
    if (next() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Envelope") || xml.namespaceUri() != kEnvelopeNs)
        return QStringLiteral("No SOAP 1.1 envelope");
    auto t = next();
    if (t == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Header") && xml.namespaceUri() == kEnvelopeNs) {
        // LeafText consumes each child's end tag, so the end tag that stops this loop is the
        // Header's own.
        while ((t = next()) == QXmlStreamReader::StartElement) {
            if (xml.namespaceUri() != kHeaderNs) return QStringLiteral("Header element %1 in a wrong namespace").arg(xml.name().toString());
            const QString name = xml.name().toString();
            QString text;
            if (auto e = LeafText(xml, text)) return e;
            // Order and duplicates are kept, because the layout check below compares the whole
            // list of names.
            out.Header.append({name, text});
        }
        if (t != QXmlStreamReader::EndElement) return QStringLiteral("Malformed header");
        t = next();
    }
    if (t != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Body") || xml.namespaceUri() != kEnvelopeNs)
        return QStringLiteral("No SOAP body");
    // Operations without an entry in MessageElements are wrapped in an element named after the
    // operation itself.
    const QString wrapper = FService.MessageElements.value(out.Operation, out.Operation);
    if (next() != QXmlStreamReader::StartElement || xml.name() != wrapper || xml.namespaceUri() != FService.TargetNamespace)
        return QStringLiteral("The body wrapper does not match the operation");
    while ((t = next()) == QXmlStreamReader::StartElement) {
        if (xml.namespaceUri() != FService.TargetNamespace) return QStringLiteral("Body parameter in a wrong namespace");
        const QString name = xml.name().toString();
        const bool nil = xml.attributes().value(kXsiNs, QStringLiteral("nil")) == QLatin1String("true");
        QString text;
        QList<TParamItem> items;
        bool structured = false;
        // Reads tokens directly rather than through next(), which would drop white space and
        // refuse text, while here the text is the value. Children are consumed whole by LeafText,
        // so an end tag seen here closes the parameter.
        while (!xml.atEnd()) {
            const auto tok = xml.readNext();
            if (tok == QXmlStreamReader::Characters) {
                text += xml.text();
            } else if (tok == QXmlStreamReader::StartElement) {
                // A single child element makes the parameter structured: it goes to ParamItems and
                // not to Params, and the text around its children is dropped. Elements nested
                // deeper are refused by LeafText.
                structured = true;
                TParamItem item;
                item.Name = xml.name().toString();
                item.Type = xml.attributes().value(kXsiNs, QStringLiteral("type")).toString();
                item.Nil = xml.attributes().value(kXsiNs, QStringLiteral("nil")) == QLatin1String("true");
                if (auto e = LeafText(xml, item.Text)) return e;
                items.append(item);
            } else if (tok == QXmlStreamReader::EndElement) {
                break;
            }
        }
        if (nil) out.NilParams.insert(name);
        if (structured) {
            out.ParamItems.insert(name, items);
            continue;
        }
        if (name == QLatin1String("P_ObjectFileSOAP") && !nil) {
            // Without the abort option the decoder skips invalid characters, and a damaged file
            // would be accepted with other bytes than the client meant.
            auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) return QStringLiteral("P_ObjectFileSOAP is not valid base64");
            out.Bytes = std::move(*decoded);
            out.HasBytes = true;
        }
        // A nil parameter is stored as an empty string, so NilParams is what tells it from one
        // sent empty. A repeated name keeps its last value.
        out.Params.insert(name, nil ? QString() : text);
    }
    // The loops above also end on a parser error, such as a truncated envelope, so it has to be
    // asked for here.
    if (xml.hasError()) return QStringLiteral("Malformed XML: %1").arg(xml.errorString());
    // Tests for the parameter and not for its content: one sent as nil is present in Params and
    // passes, with HasBytes still false.
    if (FService.BytesOperations.contains(out.Operation) && !out.Params.contains(QStringLiteral("P_ObjectFileSOAP")))
        return QStringLiteral("Missing P_ObjectFileSOAP");

    for (auto it = out.Params.cbegin(); it != out.Params.cend(); ++it)
        if (!FService.BodyParams.isEmpty() && !FService.BodyParams.contains(it.key())) return QStringLiteral("Unknown body parameter %1").arg(it.key());
    for (auto it = out.ParamItems.cbegin(); it != out.ParamItems.cend(); ++it)
        if (!FService.BodyParams.isEmpty() && !FService.BodyParams.contains(it.key())) return QStringLiteral("Unknown body parameter %1").arg(it.key());
    for (const auto& [name, value] : out.Header)
        if (auto e = CheckHeaderType(name, value)) return e;

    // The const map's operator[] returns a value; binding it to a reference keeps that temporary
    // alive to the end of the function.
    const QList<QStringList>& layouts = FService.Operations[out.Operation];
    QStringList names;
    for (const auto& p : out.Header) names << p.first;
    // Names must match one layout exactly and in order: with the layout {A, B}, both "B, A" and
    // "A" alone are refused. An operation whose header is optional needs an empty layout among its
    // others.
    if (layouts.isEmpty()) {
        if (!names.isEmpty()) return QStringLiteral("%1 takes no header").arg(out.Operation);
    } else if (!layouts.contains(names)) {
        return QStringLiteral("Unexpected header elements for %1").arg(out.Operation);
    }
    return std::nullopt;
}

// Takes FLock itself, and the mutex is not recursive, so a caller must not hold it. The object is
// built before locking to keep the lock short.
void TSoapPeerServer::Record(const TRequest& r, const QString& error, const QByteArray& body) {
    QJsonObject o;
    o[QStringLiteral("path")] = r.Path;
    o[QStringLiteral("port")] = r.LocalPort;
    o[QStringLiteral("interface")] = r.Interface;
    o[QStringLiteral("operation")] = r.Operation;
    o[QStringLiteral("error")] = error;
    QJsonArray header;
    for (const auto& p : r.Header) header.append(QJsonArray{p.first, p.second});
    o[QStringLiteral("header")] = header;
    QJsonObject params;
    // The file's base64 text is left out here; its size, hash and, up to a limit, its bytes are
    // stored below.
    for (auto it = r.Params.begin(); it != r.Params.end(); ++it)
        if (it.key() != QLatin1String("P_ObjectFileSOAP")) params[it.key()] = it.value();
    for (auto it = r.ParamItems.begin(); it != r.ParamItems.end(); ++it) {
        QJsonArray items;
        for (const TParamItem& i : it.value()) items.append(QJsonArray{i.Name, i.Type, i.Text, i.Nil});
        params[it.key()] = items;
    }
    o[QStringLiteral("params")] = params;
    o[QStringLiteral("hasBytes")] = r.HasBytes;
    o[QStringLiteral("size")] = double(r.Bytes.size());
    // With no bytes this is the hash of empty input, so a reader needs hasBytes to tell an absent
    // file from an empty one.
    o[QStringLiteral("sha256")] = QString::fromLatin1(QCryptographicHash::hash(r.Bytes, QCryptographicHash::Sha256).toHex());
    // Exactly 1048576 bytes are still included, as 1398104 base64 characters; one byte more and
    // the key is absent.
    if (r.Bytes.size() <= (1 << 20)) o[QStringLiteral("bytes")] = QString::fromLatin1(r.Bytes.toBase64());
    o[QStringLiteral("envelopeSize")] = double(body.size());
    QMutexLocker lock(&FLock);
    FRecords.append(o);
}

QByteArray FaultEnvelope(const QString& text) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeNamespace(kEnvelopeNs, QStringLiteral("s"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Fault"));
    // The prefix inside this text must be the one declared above, as the writer does not tie them
    // together. Both children are written without a namespace, as SOAP 1.1 has them.
    w.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("s:Client"));
    w.writeTextElement(QStringLiteral("faultstring"), text);
    // Closes the elements still open, here Fault, Body and Envelope.
    w.writeEndDocument();
    return out;
}

QByteArray AnswerEnvelope(const TService& service, const QString& op, const TAnswer& a, const TScript& script) {
    const QString& mode = script.Mode;
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeNamespace(kEnvelopeNs, QStringLiteral("s"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
    // The element is written without a prefix and gets its namespace from the default declaration
    // that follows, which the unprefixed result element inherits.
    w.writeStartElement(a.Element.isEmpty() ? op + QLatin1String("Response") : a.Element);
    w.writeDefaultNamespace(service.TargetNamespace);
    // A custom answer gets no result element from here, and the modes handled below, "missing"
    // included, act on it only as far as its Write function heeds the mode.
    if (a.kind == TAnswer::Custom) {
        if (a.Write) a.Write(w, a, mode);
    } else if (mode != QLatin1String("missing")) {
        w.writeStartElement(op + QLatin1String("Result"));
        w.writeNamespace(kXsiNs, QStringLiteral("i"));
        const bool nil = mode == QLatin1String("nil");
        switch (a.kind) {
        case TAnswer::Status:
            w.writeNamespace(service.DataContractNamespace, QStringLiteral("a"));
            if (nil) {
                w.writeAttribute(kXsiNs, QStringLiteral("nil"), QStringLiteral("true"));
                break;
            }
            // Members in the other order than the client's declaration.
            w.writeTextElement(service.DataContractNamespace, QStringLiteral("DESCRIPCION_SALIDA"), a.Text);
            // "badcode" puts a word where the number belongs and "nocode" leaves the member out,
            // with the description sent in both. For the mode "code", HandleSoap has already
            // replaced a.Code.
            if (mode == QLatin1String("badcode"))
                w.writeTextElement(service.DataContractNamespace, QStringLiteral("CODIGO_SALIDA"), QStringLiteral("cero"));
            else if (mode != QLatin1String("nocode"))
                w.writeTextElement(service.DataContractNamespace, QStringLiteral("CODIGO_SALIDA"), QString::number(a.Code));
            break;
        case TAnswer::Integer:
            // An integer result has no member to leave out, so "nocode" gives an empty element
            // instead.
            if (nil) w.writeAttribute(kXsiNs, QStringLiteral("nil"), QStringLiteral("true"));
            else if (mode == QLatin1String("badcode") || mode == QLatin1String("nocode"))
                w.writeCharacters(mode == QLatin1String("badcode") ? QStringLiteral("dos") : QString());
            else w.writeCharacters(QString::number(a.Code));
            break;
        case TAnswer::Bytes:
            // Nil can come from the script or from the handler. "empty" leaves an element without
            // content or nil mark, the same as a handler's empty Data.
            if (nil || a.NilBytes) w.writeAttribute(kXsiNs, QStringLiteral("nil"), QStringLiteral("true"));
            else if (mode != QLatin1String("empty")) w.writeCharacters(QString::fromLatin1(a.Data.toBase64()));
            break;
        case TAnswer::Custom:
            break;
        }
        w.writeEndElement();
    }
    w.writeEndDocument();
    return out;
}

void TSoapPeerServer::HandleSoap(const httplib::Request& req, httplib::Response& res) {
    const QByteArray body = QByteArray::fromRawData(req.body.data(), qsizetype(req.body.size()));
    TRequest r;
    // A refused request is recorded with its reason and never looks at a script or reaches the
    // handler. The status is 500 for each kind of refusal, an unknown path included.
    if (auto error = Parse(req, r)) {
        Record(r, *error, body);
        res.status = 500;
        res.set_content(FaultEnvelope(*error).toStdString(), "text/xml; charset=utf-8");
        return;
    }
    TScript script;
    {
        // The script is copied and the lock released before the delay and the handler, so a slow
        // answer does not hold up other requests. An operation without a script gets the defaults,
        // with the mode "success".
        QMutexLocker lock(&FLock);
        script = FScripts.value(r.Operation);
    }
    // Recorded before the delay and the handler, so the request shows up even when the client
    // gives up waiting or the handler throws; its error is then still empty.
    Record(r, QString(), body);
    // The delay applies together with any mode, so a fault can be made slow as well.
    if (script.DelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(script.DelayMs));
    const QString& mode = script.Mode;
    // This mode and the next three answer without calling the handler, so none of its effects take
    // place.
    if (mode == QLatin1String("fault")) {
        res.status = 500;
        res.set_content(FaultEnvelope(script.Text).toStdString(), "text/xml; charset=utf-8");
        return;
    }
    if (mode == QLatin1String("html404")) {
        res.status = 404;
        res.set_content("<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>", "text/html");
        return;
    }
    // Status and content type are those of a success; only parsing the body shows the client that
    // the answer is broken.
    if (mode == QLatin1String("malformed")) {
        res.status = 200;
        res.set_content("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><" + r.Operation.toStdString() +
                            "Response><unclosed></s:Body>",
                        "text/xml; charset=utf-8");
        return;
    }
    // Well-formed XML whose result is an entity declared in the DTD: a client that expands it
    // reads 0, while one that refuses a DTD fails.
    if (mode == QLatin1String("doctype")) {
        res.status = 200;
        res.set_content("<?xml version=\"1.0\"?><!DOCTYPE s:Envelope [<!ENTITY x \"0\">]>"
                        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><" +
                            r.Operation.toStdString() + "Response xmlns=\"" + FService.TargetNamespace.toStdString() + "\"><" +
                            r.Operation.toStdString() + "Result>&x;</" + r.Operation.toStdString() + "Result></" +
                            r.Operation.toStdString() + "Response></s:Body></s:Envelope>",
                        "text/xml; charset=utf-8");
        return;
    }
    r.ScriptMode = mode;
    r.ScriptCode = script.Code;
    r.ScriptText = script.Text;
    TAnswer a;
    try {
        // An exception derived from std::exception becomes a fault carrying its message, read as
        // UTF-8.
        a = FHandler(r);
    } catch (const std::exception& e) {
        res.status = 500;
        res.set_content(FaultEnvelope(QString::fromUtf8(e.what())).toStdString(), "text/xml; charset=utf-8");
        return;
    }
    // Applied after the handler, whose effects therefore stand. With code=7 and text=full the
    // answer carries 7 and "full" whatever the handler chose; parameters left out of the script
    // override with 0 and an empty text.
    if (mode == QLatin1String("code")) {
        a.Code = script.Code;
        a.Text = script.Text;
    }
    res.status = 200;
    res.set_content(AnswerEnvelope(FService, r.Operation, a, script).toStdString(), "text/xml; charset=utf-8");
}

void TSoapPeerServer::HandleAdmin(const httplib::Request& req, httplib::Response& res) {
    const QString path = Q(req.path);
    if (path == QLatin1String("/admin/records") && req.method == "GET") {
        QJsonArray all;
        {
            // The lock covers only the copying; turning the array into JSON text happens after its
            // release.
            QMutexLocker lock(&FLock);
            for (const QJsonObject& o : FRecords) all.append(o);
        }
        res.set_content(QJsonDocument(all).toJson(QJsonDocument::Compact).toStdString(), "application/json");
        return;
    }
    if (path == QLatin1String("/admin/reset") && req.method == "POST") {
        // A request being handled during the reset may still add its record afterwards, as Record
        // takes the lock on its own.
        QMutexLocker lock(&FLock);
        FScripts.clear();
        FRecords.clear();
        res.set_content("ok", "text/plain");
        return;
    }
    if (path == QLatin1String("/admin/script") && req.method == "POST") {
        // Starts from the defaults, so a new script replaces the earlier one whole and parameters
        // left out do not carry over. It stays in force until replaced or reset. A code or delay
        // that is not a number becomes 0.
        TScript s;
        const QString op = Q(req.get_param_value("op"));
        if (req.has_param("mode")) s.Mode = Q(req.get_param_value("mode"));
        if (req.has_param("code")) s.Code = Q(req.get_param_value("code")).toInt();
        if (req.has_param("text")) s.Text = Q(req.get_param_value("text"));
        if (req.has_param("delay")) s.DelayMs = Q(req.get_param_value("delay")).toInt();
        QMutexLocker lock(&FLock);
        FScripts.insert(op, s);
        res.set_content("ok", "text/plain");
        return;
    }
    res.status = 404;
    res.set_content("unknown admin request", "text/plain");
}

void TSoapPeerServer::Mount(httplib::Server& server) {
    // The lambda keeps a pointer to this peer, so the peer must outlive each server it is mounted
    // on. The admin prefix is tested before the method, which keeps admin posts away from the SOAP
    // checks.
    auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
        if (req.path.rfind("/admin/", 0) == 0) HandleAdmin(req, res);
        else if (req.method == "POST") HandleSoap(req, res);
        else {
            res.status = 405;
            res.set_content("Method not allowed", "text/plain");
        }
    };
    server.Post(".*", dispatch);
    server.Get(".*", dispatch);
    server.Put(".*", dispatch);
    server.Delete(".*", dispatch);
}

QString Arg(const QStringList& args, const QString& name, const QString& fallback) {
    const int i = args.indexOf(name);
    // The first occurrence counts, and the word after it is taken as it stands. An option that
    // comes last, with no word after it, gives the fallback.
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

int BindAndAnnounce(httplib::Server& server, int port) {
    int bound = port;
    if (port == 0) {
        bound = server.bind_to_any_port("127.0.0.1");
        if (bound <= 0) {
            std::cerr << "cannot bind a port\n";
            std::exit(2);
        }
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        std::cerr << "cannot bind port " << port << "\n";
        std::exit(2);
    }
    // Printed only once the port is bound, so the number is the real one even when 0 was asked
    // for. Output to a pipe is buffered, and without the flush a parent process could wait for
    // this line forever.
    std::printf("PORT %d\n", bound);
    std::fflush(stdout);
    return bound;
}

void WatchStdin(const QStringList& args) {
    if (!args.contains(QStringLiteral("--exit-on-stdin-eof"))) return;
    // The thread blocks on reading and throws away what it gets, so it is detached and never
    // joined.
    std::thread([] {
        char buf[256];
        while (std::fread(buf, 1, sizeof buf, stdin) > 0) {
        }
        // Ends the process without running static destructors or exit handlers, while the server
        // threads may still be using those objects.
        std::_Exit(0);
    }).detach();
}

QString RequiredArg(const QStringList& args, const QString& name, const char* usage) {
    const QString value = Arg(args, name);
    // An option given with an empty value counts as missing too.
    if (value.isEmpty()) {
        std::fprintf(stderr, "%s\n", usage);
        std::exit(1);
    }
    return value;
}

int Serve(TSoapPeerServer& peer, const QStringList& args, const QStringList& portOptions) {
    // Held by pointer so that each server keeps its address while the vector grows and the threads
    // use it.
    std::vector<std::unique_ptr<httplib::Server>> servers;
    for (qsizetype i = 0; i < portOptions.size(); ++i) {
        servers.push_back(std::make_unique<httplib::Server>());
        peer.Mount(*servers.back());
    }
    // The routes are already in place when a port is announced. The PORT lines follow the order of
    // portOptions, which is how a reader can tell which number belongs to which option.
    for (qsizetype i = 0; i < portOptions.size(); ++i)
        BindAndAnnounce(*servers[i], Arg(args, portOptions[i], QStringLiteral("0")).toInt());
    WatchStdin(args);
    // Without port options there is no first server, and front() below would be undefined.
    if (servers.empty()) return 0;
    std::vector<std::thread> others;
    // The first server runs on the calling thread and the others on one thread each. Their raw
    // pointers stay valid because the threads are joined before the vector is destroyed.
    for (size_t i = 1; i < servers.size(); ++i) others.emplace_back([s = servers[i].get()] { s->listen_after_bind(); });
    servers.front()->listen_after_bind();
    // The others must be stopped before the joins, which would otherwise wait for servers that are
    // still listening.
    for (size_t i = 1; i < servers.size(); ++i) servers[i]->stop();
    for (auto& t : others) t.join();
    return 0;
}

}  // namespace SoapPeer
