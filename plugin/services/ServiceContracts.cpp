#include "services/ServiceContracts.h"

#include "soap/Base64.h"
#include "soap/SoapErrors.h"
#include "soap/SoapText.h"

namespace ServiceRemotable {

namespace {
// Being noreturn, it lets the callers below use a pointer or a parsed value straight after their
// check, with no second branch.
[[noreturn]] void NoResult(const QString& why) { throw ESOAPHTTPException(why); }

// Returns a reference into response, so the node tree must outlive every use of the result.
// Missing and nil elements both raise, with different texts to tell them apart in a log.
const Soap::TSoapNode& Result(const Soap::TSoapNode& response, const QString& resultName) {
    const Soap::TSoapNode* r = response.Child(resultName);
    if (!r) NoResult(QStringLiteral("The service's answer holds no ") + resultName);
    if (r->Nil) NoResult(QStringLiteral("The service's answer holds an empty (nil) ") + resultName);
    return *r;
}

// Surrounding blanks are dropped, so " 12 " reads as 12. Empty text, "1.5" or 2147483648 (one
// above the int range) returns false, and out is then 0 rather than its former value, so callers
// must test the return value.
bool ParseInt(const QString& text, int& out) {
    bool ok = false;
    out = text.trimmed().toInt(&ok);
    return ok;
}
}  // namespace

// The flag decides, not the value: a member set to 0 is written as an element holding 0, while one
// never set leaves no element at all.
void WriteMember(Soap::TSoapRequestWriter& w, const QString& name, const QString& ns, const TMember<int>& m) {
    if (!m.Specified) return;
    w.BeginElement(name, ns);
    w.AddCharacters(Soap::IntText(m.Value));
    w.EndElement();
}

// Separate from the int form so that values above 2147483647, such as 3000000000, keep all their
// digits.
void WriteMember(Soap::TSoapRequestWriter& w, const QString& name, const QString& ns, const TMember<qint64>& m) {
    if (!m.Specified) return;
    w.BeginElement(name, ns);
    w.AddCharacters(Soap::IntText(m.Value));
    w.EndElement();
}

// A string set to "" still produces its element, which the receiver can tell from an absent one.
void WriteMember(Soap::TSoapRequestWriter& w, const QString& name, const QString& ns, const TMember<QString>& m) {
    if (!m.Specified) return;
    w.BeginElement(name, ns);
    w.AddCharacters(m.Value);
    w.EndElement();
}

// Base64 text is plain ASCII, so the Latin-1 conversion loses nothing. The whole text is built in
// memory, four characters for every three bytes.
void WriteMember(Soap::TSoapRequestWriter& w, const QString& name, const QString& ns, const TMember<QByteArray>& m) {
    if (!m.Specified) return;
    w.BeginElement(name, ns);
    w.AddCharacters(QString::fromLatin1(Soap::Base64Encode(m.Value)));
    w.EndElement();
}

namespace {
// The child to read, or nullptr when it is absent or nil.
const Soap::TSoapNode* Present(const Soap::TSoapNode& parent, const QString& name) {
    // Folds absent and nil into one case, so the readers below treat both as "not given" and leave
    // their member alone.
    const Soap::TSoapNode* c = parent.Child(name);
    return c && !c->Nil ? c : nullptr;
}
[[noreturn]] void BadMember(const QString& name) { NoResult(QStringLiteral("The service's answer holds no valid ") + name); }
}  // namespace

// The number is parsed into a local first, so bad text raises with m unchanged. An element that is
// present, not nil and empty counts as bad text, not as absent.
void ReadMember(const Soap::TSoapNode& parent, const QString& name, TMember<int>& m) {
    const Soap::TSoapNode* c = Present(parent, name);
    if (!c) return;
    int v = 0;
    if (!ParseInt(c->Text, v)) BadMember(name);
    m.Set(v);
}

// Same rules as the int reader, but with the 64-bit range; text beyond that range raises too.
void ReadMember(const Soap::TSoapNode& parent, const QString& name, TMember<qint64>& m) {
    const Soap::TSoapNode* c = Present(parent, name);
    if (!c) return;
    bool ok = false;
    const qint64 v = c->Text.trimmed().toLongLong(&ok);
    if (!ok) BadMember(name);
    m.Set(v);
}

// The text is taken as it stands, without trimming, and an empty element raises the flag with "".
// No text is invalid here, so this reader never calls BadMember.
void ReadMember(const Soap::TSoapNode& parent, const QString& name, TMember<QString>& m) {
    if (const Soap::TSoapNode* c = Present(parent, name)) m.Set(c->Text);
}

// Decoding goes to a local buffer, so a failed decode can't leave partial bytes in m.
void ReadMember(const Soap::TSoapNode& parent, const QString& name, TMember<QByteArray>& m) {
    const Soap::TSoapNode* c = Present(parent, name);
    if (!c) return;
    QByteArray bytes;
    if (!Soap::Base64Decode(QStringView(c->Text), bytes)) BadMember(name);
    m.Set(bytes);
}

// Both members are read into locals before either setter runs, so a bad code raises with the
// object untouched. A member missing from node keeps its earlier value and flag. Neither is
// required here, unlike in ReadSalida, which insists on the code.
void T_SALIDA2::FromSOAP(const Soap::TSoapNode& node) {
    TMember<int> code;
    TMember<QString> text;
    ReadMember(node, QStringLiteral("CODIGO_SALIDA"), code);
    ReadMember(node, QStringLiteral("DESCRIPCION_SALIDA"), text);
    if (code.Specified) SetCODIGO_SALIDA(code.Value);
    if (text.Specified) SetDESCRIPCION_SALIDA(text.Value);
}

// Only the members are put in ns; the outer element is begun without a namespace argument. The
// value and flag pairs are rebuilt as TMember so that WriteMember applies the same skip rule as
// for the other types. OutcomeUnknown is left out because it is local to the client.
void T_SALIDA2::ToSOAP(Soap::TSoapRequestWriter& w, const QString& elementName, const QString& ns) const {
    w.BeginElement(elementName);
    WriteMember(w, QStringLiteral("CODIGO_SALIDA"), ns, TMember<int>{FCODIGO_SALIDA, FCODIGO_SALIDA_Specified});
    WriteMember(w, QStringLiteral("DESCRIPCION_SALIDA"), ns, TMember<QString>{FDESCRIPCION_SALIDA, FDESCRIPCION_SALIDA_Specified});
    w.EndElement();
}

// Stricter than T_SALIDA2::FromSOAP: without a numeric code the caller couldn't tell success from
// failure, so that raises. The description is optional; an answer with code 0 and no description
// gives 0 and "", with only the code's flag raised.
std::unique_ptr<T_SALIDA> ReadSalida(const Soap::TSoapNode& response, const QString& resultName) {
    const Soap::TSoapNode& r = Result(response, resultName);
    auto salida = std::make_unique<T_SALIDA>();
    const Soap::TSoapNode* code = r.Child(u"CODIGO_SALIDA");
    int value = 0;
    if (!code || code->Nil || !ParseInt(code->Text, value))
        NoResult(QStringLiteral("The service's answer holds no valid CODIGO_SALIDA"));
    // Any number is accepted, including codes that report a failure; judging the code is left to
    // the caller.
    salida->SetCODIGO_SALIDA(value);
    const Soap::TSoapNode* text = r.Child(u"DESCRIPCION_SALIDA");
    if (text && !text->Nil) salida->SetDESCRIPCION_SALIDA(text->Text);
    return salida;
}

// For operations whose result element holds a bare number instead of a status record.
int ReadInteger(const Soap::TSoapNode& response, const QString& resultName) {
    const Soap::TSoapNode& r = Result(response, resultName);
    int value = 0;
    if (!ParseInt(r.Text, value)) NoResult(QStringLiteral("The service's answer holds no valid ") + resultName);
    return value;
}

// The result carries no status code, so a failure can reach the caller only as an exception.
QByteArray ReadBytes(const Soap::TSoapNode& response, const QString& resultName) {
    const Soap::TSoapNode& r = Result(response, resultName);
    QByteArray bytes;
    if (!Soap::Base64Decode(QStringView(r.Text), bytes))
        NoResult(QStringLiteral("The service's answer holds no valid base64 in ") + resultName);
    return bytes;
}

}  // namespace ServiceRemotable

namespace {
// The lambda keeps the pointer, not a copy of the bytes, so the array must live until the request
// has been written. A null pointer gives an empty function, meaning a request with no
// P_ObjectFileSOAP; a pointer to an empty array still writes that element.
std::function<void(Soap::TSoapRequestWriter&)> BytesBody(const QByteArray* bytes) {
    if (!bytes) return {};
    return [bytes](Soap::TSoapRequestWriter& w) { w.AddBytes(QStringLiteral("P_ObjectFileSOAP"), *bytes); };
}

// The name is copied into the lambda, and the file isn't touched here but when the writer runs, so
// a file problem shows up during the call and not when the body is made.
std::function<void(Soap::TSoapRequestWriter&)> FileBody(const QString& fileName) {
    return [fileName](Soap::TSoapRequestWriter& w) { w.AddFileBytes(QStringLiteral("P_ObjectFileSOAP"), fileName); };
}

// Builds a proxy of type Iface, which must be constructible from a shared THTTPRIO. A THTTPRIO
// passed in is reconfigured and then shared with its other owners, so they see the new address as
// well.
template <class Iface>
std::shared_ptr<Iface> MakeProxy(bool UseWSDL, QString Addr, std::shared_ptr<THTTPRIO> HTTPRIO, const QString& defURL,
                                 const QString& defWSDL, const QString& service, const QString& port) {
    // The default follows the mode: an empty Addr becomes defWSDL with UseWSDL and defURL without.
    // It also replaces an address already set on a THTTPRIO that was passed in.
    if (Addr.isEmpty()) Addr = UseWSDL ? defWSDL : defURL;
    std::shared_ptr<THTTPRIO> rio = HTTPRIO ? std::move(HTTPRIO) : std::make_shared<THTTPRIO>();
    if (UseWSDL) {
        // A description may offer several services and ports, so this mode needs both names; with
        // a direct URL they go unused.
        rio->WSDLLocation = Addr;
        rio->Service = service;
        rio->Port = port;
    } else {
        rio->URL = Addr;
    }
    return std::make_shared<Iface>(std::move(rio));
}
}  // namespace

// ---------------------------------------------------------------- store
namespace SMTOMServiceManager {

namespace {
// Built on the first call and kept until the program ends, so the reference can be held freely.
// C++ makes this first construction happen once even when threads race for it.
const Soap::TSoapService& Contract() {
    static const Soap::TSoapService s{kNamespace, kActionTemplate};
    return s;
}
}  // namespace

void RegisterMTOMServiceManager() {
    // The contract is a constant table; making sure it exists is all there is.
    (void)Contract();
}

// With the default null pointer this sends an operation without body parameters, which is how the
// plain status calls below use it.
std::unique_ptr<T_SALIDA> IMTOMServiceManager::Status(const QString& op, const QByteArray* bytes) {
    return Status(op, BytesBody(bytes));
}
// The answer element is found by naming convention: for "IsServiceOnline" the reader looks for
// "IsServiceOnlineResult". A misspelt operation name would therefore also break the reading.
std::unique_ptr<T_SALIDA> IMTOMServiceManager::Status(const QString& op, const std::function<void(Soap::TSoapRequestWriter&)>& body) {
    const Soap::TSoapNode r = FRIO->Invoke(Contract(), op, body);
    return ServiceRemotable::ReadSalida(r, op + QLatin1String("Result"));
}

// The pointer to b stays valid because the request is written while this call is still running.
std::unique_ptr<T_SALIDA> IMTOMServiceManager::LoadFileOnNativeStorageLumora(const TByteDynArray& b) {
    return Status(QStringLiteral("LoadFileOnNativeStorageLumora"), &b);
}
// Uses the operation name of the in-memory form above, so the service sees the same operation;
// only the source of the bytes differs.
std::unique_ptr<T_SALIDA> IMTOMServiceManager::LoadFileOnNativeStorageLumoraFromFile(const QString& FileName) {
    return Status(QStringLiteral("LoadFileOnNativeStorageLumora"), FileBody(FileName));
}
std::unique_ptr<T_SALIDA> IMTOMServiceManager::MigrateFileOnNativeStorage(const TByteDynArray& b) {
    return Status(QStringLiteral("MigrateFileOnNativeStorage"), &b);
}
std::unique_ptr<T_SALIDA> IMTOMServiceManager::ViewListOfAttachments() { return Status(QStringLiteral("ViewListOfAttachments")); }
// Passes an empty body and reads base64 instead of a status, so it can't go through Status.
TByteDynArray IMTOMServiceManager::GetFileFromNativeStorage() {
    const QString op = QStringLiteral("GetFileFromNativeStorage");
    return ServiceRemotable::ReadBytes(FRIO->Invoke(Contract(), op, {}), op + QLatin1String("Result"));
}
std::unique_ptr<T_SALIDA> IMTOMServiceManager::DropFileOnNativeStorage() { return Status(QStringLiteral("DropFileOnNativeStorage")); }
std::unique_ptr<T_SALIDA> IMTOMServiceManager::DropAllFilesOnNativeStorage() {
    return Status(QStringLiteral("DropAllFilesOnNativeStorage"));
}
std::unique_ptr<T_SALIDA> IMTOMServiceManager::CreateItemsAppSettings() { return Status(QStringLiteral("CreateItemsAppSettings")); }
// The lambda captures the parameters by reference, which holds because they outlive the Invoke
// call. The parameters are written in the order of the signature.
std::unique_ptr<T_SALIDA> IMTOMServiceManager::SetDBConnectionAppSettings(const QString& CONN, const QString& PROVIDER) {
    const QString op = QStringLiteral("SetDBConnectionAppSettings");
    const Soap::TSoapNode r = FRIO->Invoke(Contract(), op, [&](Soap::TSoapRequestWriter& w) {
        w.AddText(QStringLiteral("CONN"), CONN);
        w.AddText(QStringLiteral("PROVIDER"), PROVIDER);
    });
    return ServiceRemotable::ReadSalida(r, op + QLatin1String("Result"));
}
// Same pattern as SetDBConnectionAppSettings, with three text parameters whose names must stay as
// written for the service to match them.
std::unique_ptr<T_SALIDA> IMTOMServiceManager::SetImpersonationAppSettings(const QString& USER, const QString& PASSWORD,
                                                                           const QString& DOMAIN) {
    const QString op = QStringLiteral("SetImpersonationAppSettings");
    const Soap::TSoapNode r = FRIO->Invoke(Contract(), op, [&](Soap::TSoapRequestWriter& w) {
        w.AddText(QStringLiteral("USER"), USER);
        w.AddText(QStringLiteral("PASSWORD"), PASSWORD);
        w.AddText(QStringLiteral("DOMAIN"), DOMAIN);
    });
    return ServiceRemotable::ReadSalida(r, op + QLatin1String("Result"));
}
std::unique_ptr<T_SALIDA> IMTOMServiceManager::IsServiceOnline() { return Status(QStringLiteral("IsServiceOnline")); }
TByteDynArray IMTOMServiceManager::GetFileUploadFromDataBase() {
    const QString op = QStringLiteral("GetFileUploadFromDataBase");
    return ServiceRemotable::ReadBytes(FRIO->Invoke(Contract(), op, {}), op + QLatin1String("Result"));
}
std::unique_ptr<T_SALIDA> IMTOMServiceManager::DeleteFileOnDataBase() { return Status(QStringLiteral("DeleteFileOnDataBase")); }
std::unique_ptr<T_SALIDA> IMTOMServiceManager::DeleteAllFileOnDataBase() { return Status(QStringLiteral("DeleteAllFileOnDataBase")); }
std::unique_ptr<T_SALIDA> IMTOMServiceManager::GetFileNameFromDataBase() { return Status(QStringLiteral("GetFileNameFromDataBase")); }

// Each message type's members, in writing order: member, element name.
#define VESTREL_T_KEY_HEADER_ATACHMENT(X) X(EMPRESA, "EMPRESA") X(GUID, "GUID")
// Each list must name every member its class declares through VESTREL_REMOTABLE_MEMBER. One left
// out here still compiles, but is neither written nor read. Entries run alphabetically by element
// name, the default order of a data contract, so put a new one in its alphabetical place.
#define VESTREL_T_KEY_FILE(X) \
    X(CODIGO_EMPLEADO, "CODIGO_EMPLEADO") X(CODIGO_EMPRESA, "CODIGO_EMPRESA") X(CODIGO_PROGRAMA, "CODIGO_PROGRAMA") \
    X(IDFLUJO, "IDFLUJO") X(REGISTRO, "REGISTRO")
// FILE_ is the one entry in these lists whose member name differs from its element name, which is
// why each entry carries both.
#define VESTREL_T_FILE_DATABASE(X) \
    X(EMPRESA, "EMPRESA") X(FILE_, "FILE") X(GUID, "GUID") X(LLAVE, "LLAVE") X(PROGRAMA, "PROGRAMA") X(TABLA, "TABLA") X(Tipo, "Tipo")
#define VESTREL_T_KEY_DETAIL_ATACHMENT(X) X(DETAIL, "DETAIL") X(EMPRESA, "EMPRESA") X(HEADER, "HEADER")
// The members mix int, qint64 and QString; overload resolution on WriteMember and ReadMember picks
// the right conversion, so the list needs no types.
#define VESTREL_T_INFO_FILE(X) \
    X(CODIGO_EMPRESA, "CODIGO_EMPRESA") X(CODIGO_MODULO, "CODIGO_MODULO") X(CODIGO_PROGRAMA, "CODIGO_PROGRAMA") \
    X(EXTENSION, "EXTENSION") X(FECHA_DIGITALIZACION, "FECHA_DIGITALIZACION") X(FECHA_PRODUCCION, "FECHA_PRODUCCION") \
    X(IDENTIFICACION_EMPLEADO, "IDENTIFICACION_EMPLEADO") X(IP, "IP") X(MAQUINA, "MAQUINA") X(NOMBRE_ARCHIVO, "NOMBRE_ARCHIVO") \
    X(NOMBRE_PRESENTACION, "NOMBRE_PRESENTACION") X(NUMERO_FOLIOS, "NUMERO_FOLIOS") X(REGISTRO, "REGISTRO") \
    X(TIPO_DOCUMENTO, "TIPO_DOCUMENTO") X(USUARIO, "USUARIO")

// Pastes F before the name to reach the private field: X(FILE_, "FILE") becomes a WriteMember call
// for the element FILE with FFILE_. It relies on the enclosing function naming its writer w.
#define VESTREL_WRITE(Name, Element) ServiceRemotable::WriteMember(w, QStringLiteral(Element), kDataContractNamespace, F##Name);
// The reading counterpart relies on a parameter named node. No namespace is given, because
// children are looked up by name alone.
#define VESTREL_READ(Name, Element) ServiceRemotable::ReadMember(node, QStringLiteral(Element), F##Name);
// MEMBERS is the name of a list macro, expanded once with the writing step and once with the
// reading step, so both directions share one set of names. FromSOAP doesn't clear the object
// first: absent members keep their values, and if one raises, those before it are already set.
#define VESTREL_REMOTABLE_IO(Class, MEMBERS)                                                  \
    void Class::ToSOAP(Soap::TSoapRequestWriter& w, const QString& elementName) const { \
        w.BeginElement(elementName);                                                          \
        MEMBERS(VESTREL_WRITE)                                                                \
        w.EndElement();                                                                       \
    }                                                                                         \
    void Class::FromSOAP(const Soap::TSoapNode& node) { MEMBERS(VESTREL_READ) }

// Each line defines ToSOAP and FromSOAP for one class. The derived types without the 2 inherit
// them.
VESTREL_REMOTABLE_IO(T_KEY_HEADER_ATACHMENT2, VESTREL_T_KEY_HEADER_ATACHMENT)
VESTREL_REMOTABLE_IO(T_KEY_FILE2, VESTREL_T_KEY_FILE)
VESTREL_REMOTABLE_IO(T_FILE_DATABASE2, VESTREL_T_FILE_DATABASE)
VESTREL_REMOTABLE_IO(T_KEY_DETAIL_ATACHMENT2, VESTREL_T_KEY_DETAIL_ATACHMENT)
VESTREL_REMOTABLE_IO(T_INFO_FILE2, VESTREL_T_INFO_FILE)
#undef VESTREL_REMOTABLE_IO
#undef VESTREL_READ
#undef VESTREL_WRITE

QString T_OPTIONSText(T_OPTIONS v) {
    // Indexed by the enumerator's number, so the names must stay in the order of T_OPTIONS;
    // SaveToFile is 4 and picks the fifth name. The value must be a declared enumerator, since the
    // index isn't checked.
    static const char* const names[] = {"SaveAll", "SaveToData", "SaveToDataFile", "SaveToDataService",
                                        "SaveToFile", "SaveToFileService", "SaveToService"};
    return QString::fromLatin1(names[int(v)]);
}

// Compares against T_OPTIONSText, so both directions use one table. Blanks around the text are
// ignored but case counts: " SaveToFile " matches and "savetofile" doesn't. The loop ends at
// SaveToService, so an enumerator added after it needs a new bound here. On false, v is unchanged.
bool T_OPTIONSFromText(QStringView text, T_OPTIONS& v) {
    for (int i = int(T_OPTIONS::SaveAll); i <= int(T_OPTIONS::SaveToService); ++i)
        if (text.trimmed() == T_OPTIONSText(T_OPTIONS(i))) {
            v = T_OPTIONS(i);
            return true;
        }
    return false;
}

namespace {
// The parts the two messages share, written in their order: InfoFile,
// InfoMessage, ObjectFile (each element in the message's namespace).
template <class Info>
void WriteMessageParts(Soap::TSoapRequestWriter& w, const Info* info, const T_SALIDA2* message,
                       const ServiceRemotable::TMember<QByteArray>& object) {
    // The order of these three steps is the order of the elements in the message. A null part is
    // skipped altogether, not written as nil.
    if (info) info->ToSOAP(w, QStringLiteral("InfoFile"));
    if (message) message->ToSOAP(w, QStringLiteral("InfoMessage"), kDataContractNamespace);
    // Written by AddBytes rather than WriteMember, which would put the element in the
    // data-contract namespace instead of the message's.
    if (object.Specified) w.AddBytes(QStringLiteral("ObjectFile"), object.Value);
}

// Info must be the type that Message::InfoFile points to. A part that is absent or nil stays a
// null pointer, so callers have to test InfoFile and InfoMessage before using them.
template <class Message, class Info>
std::unique_ptr<Message> ReadMessageParts(const Soap::TSoapNode& node) {
    auto m = std::make_unique<Message>();
    if (const Soap::TSoapNode* info = node.Child(u"InfoFile"); info && !info->Nil) {
        m->InfoFile = std::make_unique<Info>();
        m->InfoFile->FromSOAP(*info);
    }
    if (const Soap::TSoapNode* message = node.Child(u"InfoMessage"); message && !message->Nil) {
        m->InfoMessage = std::make_unique<T_SALIDA2>();
        m->InfoMessage->FromSOAP(*message);
    }
    // Bad base64 raises here, and the half-filled message is freed by its unique_ptr.
    ServiceRemotable::ReadMember(node, QStringLiteral("ObjectFile"), m->ObjectFile);
    return m;
}
}  // namespace

// The parts are only lent as raw pointers for the duration of the write; the message keeps owning
// them.
void ObjectFileMTOM::ToSOAP(Soap::TSoapRequestWriter& w) const { WriteMessageParts(w, InfoFile.get(), InfoMessage.get(), ObjectFile); }

std::unique_ptr<ObjectFileMTOM> ObjectFileMTOM::FromSOAP(const Soap::TSoapNode& message) {
    return ReadMessageParts<ObjectFileMTOM, T_FILE_DATABASE2>(message);
}

// OptionsFile comes after the shared parts, as the last element, and is sent by name rather than
// by number.
void ObjectFileSOAP::ToSOAP(Soap::TSoapRequestWriter& w) const {
    WriteMessageParts(w, InfoFile.get(), InfoMessage.get(), ObjectFile);
    if (OptionsFile.Specified) {
        w.BeginElement(QStringLiteral("OptionsFile"));
        w.AddCharacters(T_OPTIONSText(OptionsFile.Value));
        w.EndElement();
    }
}

// Reads the shared parts first, then the option. An absent or nil option leaves the flag down.
std::unique_ptr<ObjectFileSOAP> ObjectFileSOAP::FromSOAP(const Soap::TSoapNode& message) {
    auto m = ReadMessageParts<ObjectFileSOAP, T_INFO_FILE2>(message);
    if (const Soap::TSoapNode* o = message.Child(u"OptionsFile"); o && !o->Nil) {
        T_OPTIONS v{};
        // An unknown name raises instead of being passed over, so a caller never mistakes it for
        // an option that wasn't sent.
        if (!T_OPTIONSFromText(o->Text, v)) throw ESOAPHTTPException(QStringLiteral("The service's answer holds no valid OptionsFile"));
        m->OptionsFile.Set(v);
    }
    return m;
}

// The message element takes the place of the usual operation wrapper and "Result" element, so its
// own name is passed for both name arguments. The answer is a new object and parameters isn't
// changed. A failure the service reports inside InfoMessage doesn't raise, so the caller must look
// there.
std::unique_ptr<ObjectFileMTOM> IMTOMServiceManager::LoadFileOnNativeStorage(const ObjectFileMTOM& parameters) {
    const QString name = QStringLiteral("ObjectFileMTOM");
    return ObjectFileMTOM::FromSOAP(FRIO->InvokeMessage(Contract(), QStringLiteral("LoadFileOnNativeStorage"), name, name,
                                                        [&](Soap::TSoapRequestWriter& w) { parameters.ToSOAP(w); }));
}

// Works like LoadFileOnNativeStorage, with the message type that also carries OptionsFile.
std::unique_ptr<ObjectFileSOAP> IMTOMServiceManager::LoadFileInServer(const ObjectFileSOAP& parameters) {
    const QString name = QStringLiteral("ObjectFileSOAP");
    return ObjectFileSOAP::FromSOAP(FRIO->InvokeMessage(Contract(), QStringLiteral("LoadFileInServer"), name, name,
                                                        [&](Soap::TSoapRequestWriter& w) { parameters.ToSOAP(w); }));
}

// Works for any key type with a ToSOAP taking an element name. The lambda holds the caller's
// pointer, so the key must live until the request is written. The header only declares this
// template, so code that uses it has to stay in this source file.
template <class K>
std::function<void(Soap::TSoapRequestWriter&)> IMTOMServiceManager::KeyBody(const K* key) {
    return [key](Soap::TSoapRequestWriter& w) {
        if (key) key->ToSOAP(w, QStringLiteral("P_KEY_FILE"));
        else w.AddNil(QStringLiteral("P_KEY_FILE"));
    };
}

namespace {
// Counterpart of the member Status for the keyed operations. The node returned by Invoke is a
// temporary that lives until the whole expression ends, so the reader may safely hold references
// into it.
template <class R>
std::unique_ptr<T_SALIDA> StatusOf(THTTPRIO& rio, const QString& op, R body) {
    return ServiceRemotable::ReadSalida(rio.Invoke(Contract(), op, body), op + QLatin1String("Result"));
}
// The same for operations that answer with base64 bytes.
template <class R>
TByteDynArray BytesOf(THTTPRIO& rio, const QString& op, R body) {
    return ServiceRemotable::ReadBytes(rio.Invoke(Contract(), op, body), op + QLatin1String("Result"));
}
}  // namespace

// In all the keyed forms the parameter element is P_KEY_FILE, whatever the key's type; only the
// members inside it differ.
std::unique_ptr<T_SALIDA> IMTOMServiceManager::GetFileNameFromGuidW(const T_KEY_HEADER_ATACHMENT2* k) {
    return StatusOf(*FRIO, QStringLiteral("GetFileNameFromGuidW"), KeyBody(k));
}
std::unique_ptr<T_SALIDA> IMTOMServiceManager::GetFileNameFromDataBaseW(const T_KEY_FILE2* k) {
    return StatusOf(*FRIO, QStringLiteral("GetFileNameFromDataBaseW"), KeyBody(k));
}
TByteDynArray IMTOMServiceManager::GetFileUploadFromDataBaseW(const T_KEY_FILE2* k) {
    return BytesOf(*FRIO, QStringLiteral("GetFileUploadFromDataBaseW"), KeyBody(k));
}
std::unique_ptr<T_SALIDA> IMTOMServiceManager::DeleteFileOnDataBaseW(const T_KEY_FILE2* k) {
    return StatusOf(*FRIO, QStringLiteral("DeleteFileOnDataBaseW"), KeyBody(k));
}
// Takes the key with DETAIL, EMPRESA and HEADER, whereas the list operation below takes the one
// with EMPRESA and GUID.
std::unique_ptr<T_SALIDA> IMTOMServiceManager::DropFileOnNativeStorageW(const T_KEY_DETAIL_ATACHMENT2* k) {
    return StatusOf(*FRIO, QStringLiteral("DropFileOnNativeStorageW"), KeyBody(k));
}
TByteDynArray IMTOMServiceManager::GetFileFromNativeStorageW(const T_KEY_DETAIL_ATACHMENT2* k) {
    return BytesOf(*FRIO, QStringLiteral("GetFileFromNativeStorageW"), KeyBody(k));
}
// Fetches bytes with the EMPRESA and GUID key, while GetFileFromNativeStorageW uses the one with
// numeric DETAIL and HEADER.
TByteDynArray IMTOMServiceManager::GetFileFromStorageGUID(const T_KEY_HEADER_ATACHMENT2* k) {
    return BytesOf(*FRIO, QStringLiteral("GetFileFromStorageGUID"), KeyBody(k));
}
std::unique_ptr<T_SALIDA> IMTOMServiceManager::ViewListOfAttachmentsW(const T_KEY_HEADER_ATACHMENT2* k) {
    return StatusOf(*FRIO, QStringLiteral("ViewListOfAttachmentsW"), KeyBody(k));
}

// The service and port names take effect only with UseWSDL and must match those in the service
// description.
std::shared_ptr<IMTOMServiceManager> GetIMTOMServiceManager(bool UseWSDL, const QString& Addr, std::shared_ptr<THTTPRIO> HTTPRIO) {
    return MakeProxy<IMTOMServiceManager>(UseWSDL, Addr, std::move(HTTPRIO), kDefaultURL, kDefaultWSDL,
                                          QStringLiteral("SMTOMServiceManager"), QStringLiteral("BasicHttpBinding_IMTOMServiceManager"));
}

}  // namespace SMTOMServiceManager

// ---------------------------------------------------------------- integration
namespace SHTTPRIOServiceCommon {

// Same two-step scheme as in the store: bytes become a body writer, and the overload below does
// the call.
std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::Status(const QString& op, const QByteArray* bytes) {
    return Status(op, BytesBody(bytes));
}
std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::Status(const QString& op,
                                                             const std::function<void(Soap::TSoapRequestWriter&)>& body) {
    // FService belongs to the object and is set by the derived class's constructor, which lets
    // this one implementation serve both bindings.
    const Soap::TSoapNode r = FRIO->Invoke(FService, op, body);
    return ServiceRemotable::ReadSalida(r, op + QLatin1String("Result"));
}

std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::DeleteFileByKey() { return Status(QStringLiteral("DeleteFileByKey")); }
std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::GetFileNameByKey() { return Status(QStringLiteral("GetFileNameByKey")); }
TByteDynArray TIntegrationServiceBinding::GetFileUploadByKey() {
    const QString op = QStringLiteral("GetFileUploadByKey");
    return ServiceRemotable::ReadBytes(FRIO->Invoke(FService, op, {}), op + QLatin1String("Result"));
}
std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::LoadInSGDServerWithSerial(const TByteDynArray& b) {
    return Status(QStringLiteral("LoadInSGDServerWithSerial"), &b);
}
std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::LoadInSGDServerWithSerialFromFile(const QString& FileName) {
    return Status(QStringLiteral("LoadInSGDServerWithSerial"), FileBody(FileName));
}
std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::LoadInIntegrationServer(const TByteDynArray& b) {
    return Status(QStringLiteral("LoadInIntegrationServer"), &b);
}
std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::LoadInIntegrationServerFromFile(const QString& FileName) {
    return Status(QStringLiteral("LoadInIntegrationServer"), FileBody(FileName));
}
std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::GetInfoSerialToUploadFile() {
    return Status(QStringLiteral("GetInfoSerialToUploadFile"));
}
int TIntegrationServiceBinding::GetInterfaceInstalledOnServer() {
    const QString op = QStringLiteral("GetInterfaceInstalledOnServer");
    return ServiceRemotable::ReadInteger(FRIO->Invoke(FService, op, {}), op + QLatin1String("Result"));
}
std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::GetURLDocumentViewerOnServer() {
    return Status(QStringLiteral("GetURLDocumentViewerOnServer"));
}
std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::IsServiceOnline() { return Status(QStringLiteral("IsServiceOnline")); }
std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::ViewListSerialsBySerie() { return Status(QStringLiteral("ViewListSerialsBySerie")); }
std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::ViewListSerialsByDependency() {
    return Status(QStringLiteral("ViewListSerialsByDependency"));
}
std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::GetInfoDocumentBySerie() { return Status(QStringLiteral("GetInfoDocumentBySerie")); }
std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::GetInfoExpedienteBySerie() {
    return Status(QStringLiteral("GetInfoExpedienteBySerie"));
}

}  // namespace SHTTPRIOServiceCommon

namespace SHTTPRIOServiceManager {
// The XML namespace is common to both bindings, while kActionTemplate resolves to the constant of
// the enclosing C++ namespace. That template is what directs the action to this interface.
IHTTPRIOServiceManager::IHTTPRIOServiceManager(std::shared_ptr<THTTPRIO> rio)
    : TIntegrationServiceBinding(std::move(rio), Soap::TSoapService{SHTTPRIOServiceCommon::kNamespace, kActionTemplate}) {}

std::shared_ptr<IHTTPRIOServiceManager> GetIHTTPRIOServiceManager(bool UseWSDL, const QString& Addr, std::shared_ptr<THTTPRIO> HTTPRIO) {
    return MakeProxy<IHTTPRIOServiceManager>(UseWSDL, Addr, std::move(HTTPRIO), kDefaultURL, kDefaultWSDL,
                                             QStringLiteral("SHTTPRIOServiceManager"),
                                             QStringLiteral("BasicHttpBinding_IHTTPRIOServiceManager"));
}
}  // namespace SHTTPRIOServiceManager

namespace SHTTPRIOServiceController {
// Differs from IHTTPRIOServiceManager only in the kActionTemplate found here, so moving this
// constructor to another namespace would silently change the action sent.
IHTTPRIOServiceController::IHTTPRIOServiceController(std::shared_ptr<THTTPRIO> rio)
    : TIntegrationServiceBinding(std::move(rio), Soap::TSoapService{SHTTPRIOServiceCommon::kNamespace, kActionTemplate}) {}

// The defaults are this namespace's own constants, so an empty Addr leads to the controller's
// endpoint and not the manager's.
std::shared_ptr<IHTTPRIOServiceController> GetIHTTPRIOServiceController(bool UseWSDL, const QString& Addr,
                                                                        std::shared_ptr<THTTPRIO> HTTPRIO) {
    return MakeProxy<IHTTPRIOServiceController>(UseWSDL, Addr, std::move(HTTPRIO), kDefaultURL, kDefaultWSDL,
                                                QStringLiteral("SHTTPRIOServiceController"),
                                                QStringLiteral("BasicHttpBinding_IHTTPRIOServiceController"));
}
}  // namespace SHTTPRIOServiceController
