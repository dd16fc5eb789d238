// The translation service stand-in (IKWsQuilm): answers the dictionary of a
// program for a language.
//
//   translation_peer --port N [--dict FILE] [--exit-on-stdin-eof]
//
// Prints "PORT <n>" first. The dictionary is the JSON text of --dict, or a
// small built-in one. GetEspecificactionByLenguage answers ExitCode 0 with
// the dictionary; /admin/script?op=GetEspecificactionByLenguage&mode=code&code=3
// makes it answer ExitCode 3 without one. Diccionario and Translate answer
// their pDataIN items back in pDataOUT with result 0.
#include "peers/soap/SoapPeer.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamWriter>

using namespace SoapPeer;

namespace {
// The namespace strings are identifiers matched character by character and are not fetched. This
// one serves twice below, as the target namespace and as the prefix of the SOAP actions.
const QString kTns = QStringLiteral("http://tempuri.org/");
const QString kCommon = QStringLiteral("http://schemas.datacontract.org/2004/07/Lumora.Quilm.Common");
const QString kArrays = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
const QString kXsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// The adjacent literals join into one JSON text with nothing between them, so each piece must
// carry its own commas and brackets: the "Salir" entry also closes the "texto" array and object
// before "campo" starts.
const char* kDefaultDictionary = R"({"texto":{"traducciones":[)"
                                 R"({"original":"Transferencia de Archivos Gestion Documental","traducido":"Document Management File Transfer"},)"
                                 R"({"original":"Empresa","traducido":"Company"},)"
                                 R"({"original":"Nombre","traducido":"Name"},)"
                                 R"({"original":"Salir","traducido":"Exit"}]},)"
                                 R"("campo":{"traducciones":[{"original":"COD_EMPR","traducido":"Company code"}]},)"
                                 R"("etiqueta":{"traducciones":[]}})";

// The operation names listed here must match the names compared in main's handler. A listed name
// without its own branch there, such as Translate or Diccionario, gets the pDataIN echo.
TService TranslationService() {
    TService s;
    s.TargetNamespace = kTns;
    s.DataContractNamespace = kCommon;
    s.Interfaces = {QStringLiteral("IKWsQuilm")};
    s.Paths = {QStringLiteral("/SKWsQuilm.svc/soap")};
    s.ActionPrefix = kTns;
    s.Operations = {{"Translate", {}}, {"Diccionario", {}}, {"GetEspecificactionByLenguage", {}}, {"TranslateByAPI", {}}};
    return s;
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString dictionary = QString::fromUtf8(kDefaultDictionary);
    const QString dictFile = Arg(args, QStringLiteral("--dict"));
    // An empty name keeps the built-in dictionary. A file that cannot be opened ends the program
    // with code 1 before the server is built.
    if (!dictFile.isEmpty()) {
        QFile f(dictFile);
        if (!f.open(QIODevice::ReadOnly)) {
            fprintf(stderr, "cannot read %s\n", qPrintable(dictFile));
            return 1;
        }
        // The file is read once, at start, and its JSON is not checked here: malformed text goes
        // to the client as it is.
        dictionary = QString::fromUtf8(f.readAll());
    }

    // The handler refers to main's dictionary, which is declared before the peer and so outlives
    // it. The Write functions run after the handler has returned, so they capture their own copies
    // of what they need.
    auto handler = [&](const TRequest& r) -> TAnswer {
        TAnswer a;
        a.kind = TAnswer::Custom;
        const QString op = r.Operation;
        if (op == QLatin1String("GetEspecificactionByLenguage")) {
            a.Code = 0;
            a.Text = dictionary;
            // Code and Text are read from the answer passed in, not captured, so a scripted code
            // takes effect: code 3 leaves out Especification and writes only ExitCode 3.
            a.Write = [op](QXmlStreamWriter& w, const TAnswer& ans, const QString& mode) {
                // Returning before the start element keeps the document balanced, and the reply
                // then has no result element at all.
                if (mode == QLatin1String("missing")) return;
                w.writeStartElement(op + QLatin1String("Result"));
                // Namespace declarations must come right after the start element, before any
                // content. They fix the prefixes, so the members come out as a:Especification and
                // a:ExitCode.
                w.writeNamespace(kCommon, QStringLiteral("a"));
                w.writeNamespace(kXsiNs, QStringLiteral("i"));
                if (mode == QLatin1String("nil")) {
                    w.writeAttribute(kXsiNs, QStringLiteral("nil"), QStringLiteral("true"));
                } else if (mode == QLatin1String("bare")) {
                    // A result without members.
                } else {
                    if (ans.Code == 0) w.writeTextElement(kCommon, QStringLiteral("Especification"), ans.Text);
                    if (mode != QLatin1String("noexitcode"))
                        w.writeTextElement(kCommon, QStringLiteral("ExitCode"), QString::number(ans.Code));
                }
                w.writeEndElement();
            };
        } else if (op == QLatin1String("TranslateByAPI")) {
            // This branch ignores the scripted code and mode: it echoes the Text parameter and
            // writes ExitCode 0.
            a.Write = [op, r](QXmlStreamWriter& w, const TAnswer&, const QString&) {
                w.writeStartElement(op + QLatin1String("Result"));
                w.writeNamespace(kCommon, QStringLiteral("a"));
                w.writeTextElement(kCommon, QStringLiteral("Especification"), r.Params.value(QStringLiteral("Text")));
                w.writeTextElement(kCommon, QStringLiteral("ExitCode"), QStringLiteral("0"));
                w.writeEndElement();
            };
        } else {
            const QList<TParamItem> items = r.ParamItems.value(QStringLiteral("pDataIN"));
            a.Write = [op, items](QXmlStreamWriter& w, const TAnswer& ans, const QString& mode) {
                // Here "missing" drops only the result element; pDataOUT and pStError are still
                // written. With no items, pDataOUT is written empty.
                if (mode != QLatin1String("missing")) w.writeTextElement(op + QLatin1String("Result"), QString::number(ans.Code));
                w.writeStartElement(QStringLiteral("pDataOUT"));
                w.writeNamespace(kArrays, QStringLiteral("b"));
                w.writeNamespace(kXsiNs, QStringLiteral("i"));
                // The prefix x appears only inside attribute values such as "x:string", where the
                // XML writer cannot notice it. Without this explicit declaration the receiver
                // could not resolve the type.
                w.writeNamespace(kXsd, QStringLiteral("x"));
                for (const auto& it : items) {
                    w.writeStartElement(kArrays, QStringLiteral("anyType"));
                    if (it.Nil || it.Type.isEmpty()) {
                        w.writeAttribute(kXsiNs, QStringLiteral("nil"), QStringLiteral("true"));
                    } else {
                        // The caller's prefix need not exist in the reply, so it is replaced:
                        // "xsd:string" has its colon at 3, mid(4) gives "string", and the type
                        // becomes "x:string". Without a colon indexOf gives -1, so mid(0) keeps
                        // the whole name.
                        const QString local = it.Type.mid(it.Type.indexOf(u':') + 1);
                        w.writeAttribute(kXsiNs, QStringLiteral("type"), QStringLiteral("x:") + local);
                        w.writeCharacters(it.Text);
                    }
                    w.writeEndElement();
                }
                w.writeEndElement();
                w.writeTextElement(QStringLiteral("pStError"), ans.Text);
            };
        }
        return a;
    };

    TSoapPeerServer peer(TranslationService(), handler);
    return Serve(peer, args);
}
