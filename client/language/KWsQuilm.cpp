/*
 * Calls a SOAP translation service and hands its answers back as variants and return codes.
 * GetIKWsQuilm points a THTTPRIO at a WSDL or a plain URL and wraps it in a proxy. The proxy's
 * methods write the request elements, invoke the operation and read the answer tree, throwing when
 * the result element is missing or unusable. TQUILMClientObject sits on top: its operations make a
 * new proxy for each call and turn an exception into return code 1 with the message in pStError.
 */
#include "language/KWsQuilm.h"

#include "core/Exceptions.h"
#include "soap/SoapErrors.h"
#include "soap/SoapText.h"
#include "core/Variant.h"

#include <QDateTime>

namespace {
// Built on first use and then shared by the calls that follow.
const Soap::TSoapService& Contract() {
    static const Soap::TSoapService s{KWsQuilm::kNamespace, KWsQuilm::kActionTemplate};
    return s;
}

// Rethrowing is the way to get the type back from the stored exception. The pointer must not be
// null, so call this from a catch block with the current exception.
QString ErrorText(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const Exception& x) {
        return x.Message();
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// One element of an array of any type, with its schema type.
void WriteAnyType(Soap::TSoapRequestWriter& w, const QVariant& v) {
    w.BeginElement(QStringLiteral("anyType"), KWsQuilm::kArraysNamespace);
    // To be called before any characters are added, since attributes belong to the element's start
    // tag.
    const auto type = [&](const char* t) { w.AddAttribute(Soap::kXsiNamespace, QStringLiteral("type"), QString::fromLatin1(t)); };
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        type("xsd:boolean");
        w.AddCharacters(v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
        type("xsd:int");
        w.AddCharacters(Soap::IntText(v.toLongLong()));
        break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        type("xsd:long");
        w.AddCharacters(Soap::IntText(v.toLongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        type("xsd:double");
        w.AddCharacters(Soap::FloatText(v.toDouble()));
        break;
    case QMetaType::QDateTime:
        type("xsd:dateTime");
        // Qt::ISODate writes whole seconds, so milliseconds are dropped.
        w.AddCharacters(v.toDateTime().toString(Qt::ISODate));
        break;
    default:
        // An invalid or null value goes out as an xsi:nil element without a type, which keeps it
        // distinct from an empty string. Types without a case above are sent as their text.
        if (!v.isValid() || VarIsNull(v)) {
            w.AddAttribute(Soap::kXsiNamespace, QStringLiteral("nil"), QStringLiteral("true"));
        } else {
            type("xsd:string");
            w.AddCharacters(v.toString());
        }
        break;
    }
    w.EndElement();
}

QVariant ReadAnyType(const Soap::TSoapNode& n) {
    // Tested first, because the empty text of a nil element would otherwise read as 0, false or an
    // empty string.
    if (n.Nil) return Null();
    const QString& t = n.Type;
    // Type names are compared without a prefix, "int" and not "xsd:int". A number that does not
    // parse reads as 0.
    if (t == QLatin1String("int") || t == QLatin1String("short") || t == QLatin1String("byte")) return n.Text.trimmed().toInt();
    if (t == QLatin1String("long")) return n.Text.trimmed().toLongLong();
    if (t == QLatin1String("double") || t == QLatin1String("float") || t == QLatin1String("decimal")) return n.Text.trimmed().toDouble();
    if (t == QLatin1String("boolean")) return n.Text.trimmed() == QLatin1String("true") || n.Text.trimmed() == QLatin1String("1");
    // Types not listed come back as untrimmed text. That includes dateTime, so a QDateTime sent
    // out returns as a string.
    return n.Text;
}
}  // namespace

std::shared_ptr<IKWsQuilm> GetIKWsQuilm(bool UseWSDL, const QString& Addr, std::shared_ptr<THTTPRIO> HTTPRIO) {
    QString addr = Addr;
    if (addr.isEmpty()) addr = UseWSDL ? KWsQuilm::kDefaultWSDL : KWsQuilm::kDefaultURL;
    // A THTTPRIO passed in is used itself, not copied: the caller's object has its location fields
    // overwritten below.
    std::shared_ptr<THTTPRIO> rio = HTTPRIO ? std::move(HTTPRIO) : std::make_shared<THTTPRIO>();
    if (UseWSDL) {
        rio->WSDLLocation = addr;
        rio->Service = QStringLiteral("SKWsQuilm");
        rio->Port = QStringLiteral("BasicHttpBinding_IKWsQuilm");
    } else {
        rio->URL = addr;
    }
    return std::make_shared<IKWsQuilm>(std::move(rio));
}

TQuilmArrayAnswer IKWsQuilm::ArrayCall(const QString& op, const QVariantList& pDataIN) {
    const Soap::TSoapNode r = FRIO->Invoke(Contract(), op, [&](Soap::TSoapRequestWriter& w) {
        w.BeginElement(QStringLiteral("pDataIN"));
        for (const QVariant& v : pDataIN) WriteAnyType(w, v);
        w.EndElement();
    });
    // The result element is named after the operation, "TranslateResult" for "Translate". The
    // pointer leads into r, which must outlive its use.
    const Soap::TSoapNode* result = r.Child(QString(op + QLatin1String("Result")));
    if (!result || result->Nil) throw ESOAPHTTPException(QStringLiteral("The service's answer holds no ") + op + QLatin1String("Result"));
    TQuilmArrayAnswer a;
    bool ok = false;
    a.Result = result->Text.trimmed().toInt(&ok);
    // Without this check a malformed result would pass for a genuine 0.
    if (!ok) throw ESOAPHTTPException(QStringLiteral("The service's answer holds no valid ") + op + QLatin1String("Result"));
    // The output array and the error text are optional: when absent they stay empty, and the call
    // still succeeds.
    if (const Soap::TSoapNode* out = r.Child(u"pDataOUT"))
        for (const Soap::TSoapNode& item : out->Children) a.pDataOUT << ReadAnyType(item);
    if (const Soap::TSoapNode* e = r.Child(u"pStError")) a.pStError = e->Text;
    return a;
}

TQuilmArrayAnswer IKWsQuilm::Translate(const QVariantList& pDataIN) { return ArrayCall(QStringLiteral("Translate"), pDataIN); }
TQuilmArrayAnswer IKWsQuilm::Diccionario(const QVariantList& pDataIN) { return ArrayCall(QStringLiteral("Diccionario"), pDataIN); }

namespace {
std::unique_ptr<TServiceResponse> ReadResponse(const Soap::TSoapNode& r, const QString& resultName) {
    const Soap::TSoapNode* result = r.Child(resultName);
    if (!result || result->Nil) throw ESOAPHTTPException(QStringLiteral("The service's answer holds no ") + resultName);
    auto resp = std::make_unique<TServiceResponse>();
    // Both members are optional; an absent or nil one leaves the response's initial value in
    // place.
    if (const Soap::TSoapNode* e = result->Child(u"Especification"); e && !e->Nil) resp->SetEspecification(e->Text);
    if (const Soap::TSoapNode* c = result->Child(u"ExitCode"); c && !c->Nil) {
        bool ok = false;
        const int code = c->Text.trimmed().toInt(&ok);
        // A code that is present but unreadable is an error, since the 0 from a failed conversion
        // would look like success to Especificacion.
        if (!ok) throw ESOAPHTTPException(QStringLiteral("The service's answer holds no valid ExitCode"));
        resp->SetExitCode(code);
    }
    return resp;
}
}  // namespace

std::unique_ptr<TServiceResponse> IKWsQuilm::GetEspecificactionByLenguage(const QString& LangId, const QString& ProgramId) {
    // The spelling is part of the request and of the result element's name, so it cannot be
    // changed on this side alone.
    const QString op = QStringLiteral("GetEspecificactionByLenguage");
    const Soap::TSoapNode r = FRIO->Invoke(Contract(), op, [&](Soap::TSoapRequestWriter& w) {
        w.AddText(QStringLiteral("LangId"), LangId);
        w.AddText(QStringLiteral("ProgramId"), ProgramId);
    });
    return ReadResponse(r, op + QLatin1String("Result"));
}

std::unique_ptr<TServiceResponse> IKWsQuilm::TranslateByAPI(const QString& Text, const QString& Source, const QString& Target) {
    const QString op = QStringLiteral("TranslateByAPI");
    const Soap::TSoapNode r = FRIO->Invoke(Contract(), op, [&](Soap::TSoapRequestWriter& w) {
        w.AddText(QStringLiteral("Text"), Text);
        w.AddText(QStringLiteral("Source"), Source);
        w.AddText(QStringLiteral("Target"), Target);
    });
    return ReadResponse(r, op + QLatin1String("Result"));
}

void TQUILMClientObject::RegisterInterfaceService() {
    // The contract is a constant table; making sure it exists is all there is.
    (void)Contract();
}

// The return value only tells whether the call went through. When the service reports a non-zero
// ExitCode this still returns 0, with the one element of pDataOUT left as created, so callers must
// look at that element too.
int TQUILMClientObject::Especificacion(const QVariant& pDataIN, QVariant& pDataOUT, QString& pStError) {
    // The outputs are reset before pDataIN is read, so the caller must not pass one variable as
    // both input and output.
    pDataOUT = Unassigned();
    pStError.clear();
    try {
        const QVariantList in = pDataIN.toList();
        // A value that is no list converts to an empty one and is refused here. Elements after the
        // second are ignored.
        if (!VarIsArray(pDataIN) || in.size() < 2) throw Exception(QStringLiteral("Invalid argument: [language, program] expected"));
        // An empty URL selects the default address, and a changed URL takes effect with the next
        // call.
        auto proxy = GetIKWsQuilm(false, URL, nullptr);
        const auto resp = proxy->GetEspecificactionByLenguage(in.at(0).toString(), in.at(1).toString());
        QVariantList out = VarArrayCreate(1);
        // An absent ExitCode reads as 0, an absent Especification as empty text.
        if (resp->ExitCode() == 0) out[0] = resp->Especification();
        pDataOUT = out;
        return 0;
    } catch (...) {
        pDataOUT = Unassigned();
        pStError = ErrorText(std::current_exception());
        return 1;
    }
}

namespace {
template <class F>
int ArrayOperation(const QVariant& pDataIN, QVariant& pDataOUT, QString& pStError, F&& call) {
    // As above, the outputs are cleared before the input is read, so they must be separate
    // variables.
    pDataOUT = Unassigned();
    pStError.clear();
    try {
        // A pDataIN that is no list is not refused here; it goes to the service as an empty array.
        const TQuilmArrayAnswer a = call(pDataIN.toList());
        pDataOUT = a.pDataOUT;
        pStError = a.pStError;
        // The service's own code is passed on as it is, so a 1 may come from the service or from
        // the catch below; pStError carries the text in either case.
        return a.Result;
    } catch (...) {
        pDataOUT = Unassigned();
        pStError = ErrorText(std::current_exception());
        return 1;
    }
}
}  // namespace

int TQUILMClientObject::Diccionario(const QVariant& pDataIN, QVariant& pDataOUT, QString& pStError) {
    // The temporary proxy lives until the end of the full expression, and so until the answer has
    // been read.
    return ArrayOperation(pDataIN, pDataOUT, pStError, [&](const QVariantList& in) { return GetIKWsQuilm(false, URL, nullptr)->Diccionario(in); });
}

// The service knows this operation as Translate; only the method on this side is called Traducir.
int TQUILMClientObject::Traducir(const QVariant& pDataIN, QVariant& pDataOUT, QString& pStError) {
    return ArrayOperation(pDataIN, pDataOUT, pStError, [&](const QVariantList& in) { return GetIKWsQuilm(false, URL, nullptr)->Translate(in); });
}
