#include "ServiceContracts.h"

#include "Base64.h"
#include "SoapErrors.h"
#include "SoapText.h"

namespace ServiceRemotable {

namespace {
[[noreturn]] void NoResult(const QString& why) { throw ESOAPHTTPException(why); }

const Soap::TSoapNode& Result(const Soap::TSoapNode& response, const QString& resultName) {
    const Soap::TSoapNode* r = response.Child(resultName);
    if (!r) NoResult(QStringLiteral("The service's answer holds no ") + resultName);
    if (r->Nil) NoResult(QStringLiteral("The service's answer holds an empty (nil) ") + resultName);
    return *r;
}

bool ParseInt(const QString& text, int& out) {
    bool ok = false;
    out = text.trimmed().toInt(&ok);
    return ok;
}
}  // namespace

void WriteMember(Soap::TSoapRequestWriter& w, const QString& name, const QString& ns, const TMember<int>& m) {
    if (!m.Specified) return;
    w.BeginElement(name, ns);
    w.AddCharacters(Soap::IntText(m.Value));
    w.EndElement();
}

void WriteMember(Soap::TSoapRequestWriter& w, const QString& name, const QString& ns, const TMember<qint64>& m) {
    if (!m.Specified) return;
    w.BeginElement(name, ns);
    w.AddCharacters(Soap::IntText(m.Value));
    w.EndElement();
}

void WriteMember(Soap::TSoapRequestWriter& w, const QString& name, const QString& ns, const TMember<QString>& m) {
    if (!m.Specified) return;
    w.BeginElement(name, ns);
    w.AddCharacters(m.Value);
    w.EndElement();
}

void WriteMember(Soap::TSoapRequestWriter& w, const QString& name, const QString& ns, const TMember<QByteArray>& m) {
    if (!m.Specified) return;
    w.BeginElement(name, ns);
    w.AddCharacters(QString::fromLatin1(Soap::Base64Encode(m.Value)));
    w.EndElement();
}

void T_SALIDA2::ToSOAP(Soap::TSoapRequestWriter& w, const QString& elementName, const QString& ns) const {
    w.BeginElement(elementName);
    WriteMember(w, QStringLiteral("CODIGO_SALIDA"), ns, TMember<int>{FCODIGO_SALIDA, FCODIGO_SALIDA_Specified});
    WriteMember(w, QStringLiteral("DESCRIPCION_SALIDA"), ns, TMember<QString>{FDESCRIPCION_SALIDA, FDESCRIPCION_SALIDA_Specified});
    w.EndElement();
}

std::unique_ptr<T_SALIDA> ReadSalida(const Soap::TSoapNode& response, const QString& resultName) {
    const Soap::TSoapNode& r = Result(response, resultName);
    auto salida = std::make_unique<T_SALIDA>();
    const Soap::TSoapNode* code = r.Child(u"CODIGO_SALIDA");
    int value = 0;
    if (!code || code->Nil || !ParseInt(code->Text, value))
        NoResult(QStringLiteral("The service's answer holds no valid CODIGO_SALIDA"));
    salida->SetCODIGO_SALIDA(value);
    const Soap::TSoapNode* text = r.Child(u"DESCRIPCION_SALIDA");
    if (text && !text->Nil) salida->SetDESCRIPCION_SALIDA(text->Text);
    return salida;
}

int ReadInteger(const Soap::TSoapNode& response, const QString& resultName) {
    const Soap::TSoapNode& r = Result(response, resultName);
    int value = 0;
    if (!ParseInt(r.Text, value)) NoResult(QStringLiteral("The service's answer holds no valid ") + resultName);
    return value;
}

QByteArray ReadBytes(const Soap::TSoapNode& response, const QString& resultName) {
    const Soap::TSoapNode& r = Result(response, resultName);
    QByteArray bytes;
    if (!Soap::Base64Decode(QStringView(r.Text), bytes))
        NoResult(QStringLiteral("The service's answer holds no valid base64 in ") + resultName);
    return bytes;
}

}  // namespace ServiceRemotable

namespace {
std::function<void(Soap::TSoapRequestWriter&)> BytesBody(const QByteArray* bytes) {
    if (!bytes) return {};
    return [bytes](Soap::TSoapRequestWriter& w) { w.AddBytes(QStringLiteral("P_ObjectFileSOAP"), *bytes); };
}

std::function<void(Soap::TSoapRequestWriter&)> FileBody(const QString& fileName) {
    return [fileName](Soap::TSoapRequestWriter& w) { w.AddFileBytes(QStringLiteral("P_ObjectFileSOAP"), fileName); };
}

template <class Iface>
std::shared_ptr<Iface> MakeProxy(bool UseWSDL, QString Addr, std::shared_ptr<THTTPRIO> HTTPRIO, const QString& defURL,
                                 const QString& defWSDL, const QString& service, const QString& port) {
    if (Addr.isEmpty()) Addr = UseWSDL ? defWSDL : defURL;
    std::shared_ptr<THTTPRIO> rio = HTTPRIO ? std::move(HTTPRIO) : std::make_shared<THTTPRIO>();
    if (UseWSDL) {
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
const Soap::TSoapService& Contract() {
    static const Soap::TSoapService s{kNamespace, kActionTemplate};
    return s;
}
}  // namespace

void RegisterMTOMServiceManager() {
    // The contract is a constant table; making sure it exists is all there is.
    (void)Contract();
}

std::unique_ptr<T_SALIDA> IMTOMServiceManager::Status(const QString& op, const QByteArray* bytes) {
    return Status(op, BytesBody(bytes));
}
std::unique_ptr<T_SALIDA> IMTOMServiceManager::Status(const QString& op, const std::function<void(Soap::TSoapRequestWriter&)>& body) {
    const Soap::TSoapNode r = FRIO->Invoke(Contract(), op, body);
    return ServiceRemotable::ReadSalida(r, op + QLatin1String("Result"));
}

std::unique_ptr<T_SALIDA> IMTOMServiceManager::LoadFileOnNativeStorageLumora(const TByteDynArray& b) {
    return Status(QStringLiteral("LoadFileOnNativeStorageLumora"), &b);
}
std::unique_ptr<T_SALIDA> IMTOMServiceManager::LoadFileOnNativeStorageLumoraFromFile(const QString& FileName) {
    return Status(QStringLiteral("LoadFileOnNativeStorageLumora"), FileBody(FileName));
}
std::unique_ptr<T_SALIDA> IMTOMServiceManager::MigrateFileOnNativeStorage(const TByteDynArray& b) {
    return Status(QStringLiteral("MigrateFileOnNativeStorage"), &b);
}
std::unique_ptr<T_SALIDA> IMTOMServiceManager::ViewListOfAttachments() { return Status(QStringLiteral("ViewListOfAttachments")); }
TByteDynArray IMTOMServiceManager::GetFileFromNativeStorage() {
    const QString op = QStringLiteral("GetFileFromNativeStorage");
    return ServiceRemotable::ReadBytes(FRIO->Invoke(Contract(), op, {}), op + QLatin1String("Result"));
}
std::unique_ptr<T_SALIDA> IMTOMServiceManager::DropFileOnNativeStorage() { return Status(QStringLiteral("DropFileOnNativeStorage")); }
std::unique_ptr<T_SALIDA> IMTOMServiceManager::DropAllFilesOnNativeStorage() {
    return Status(QStringLiteral("DropAllFilesOnNativeStorage"));
}
std::unique_ptr<T_SALIDA> IMTOMServiceManager::CreateItemsAppSettings() { return Status(QStringLiteral("CreateItemsAppSettings")); }
std::unique_ptr<T_SALIDA> IMTOMServiceManager::SetDBConnectionAppSettings(const QString& CONN, const QString& PROVIDER) {
    const QString op = QStringLiteral("SetDBConnectionAppSettings");
    const Soap::TSoapNode r = FRIO->Invoke(Contract(), op, [&](Soap::TSoapRequestWriter& w) {
        w.AddText(QStringLiteral("CONN"), CONN);
        w.AddText(QStringLiteral("PROVIDER"), PROVIDER);
    });
    return ServiceRemotable::ReadSalida(r, op + QLatin1String("Result"));
}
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

#define VESTREL_WRITE(Name) ServiceRemotable::WriteMember(w, QStringLiteral(#Name), kDataContractNamespace, F##Name)

void T_KEY_HEADER_ATACHMENT2::ToSOAP(Soap::TSoapRequestWriter& w, const QString& elementName) const {
    w.BeginElement(elementName);
    VESTREL_WRITE(EMPRESA);
    VESTREL_WRITE(GUID);
    w.EndElement();
}

void T_KEY_FILE2::ToSOAP(Soap::TSoapRequestWriter& w, const QString& elementName) const {
    w.BeginElement(elementName);
    VESTREL_WRITE(CODIGO_EMPLEADO);
    VESTREL_WRITE(CODIGO_EMPRESA);
    VESTREL_WRITE(CODIGO_PROGRAMA);
    VESTREL_WRITE(IDFLUJO);
    VESTREL_WRITE(REGISTRO);
    w.EndElement();
}

void T_FILE_DATABASE2::ToSOAP(Soap::TSoapRequestWriter& w, const QString& elementName) const {
    w.BeginElement(elementName);
    VESTREL_WRITE(EMPRESA);
    ServiceRemotable::WriteMember(w, QStringLiteral("FILE"), kDataContractNamespace, FFILE_);
    VESTREL_WRITE(GUID);
    VESTREL_WRITE(LLAVE);
    VESTREL_WRITE(PROGRAMA);
    VESTREL_WRITE(TABLA);
    VESTREL_WRITE(Tipo);
    w.EndElement();
}

void T_KEY_DETAIL_ATACHMENT2::ToSOAP(Soap::TSoapRequestWriter& w, const QString& elementName) const {
    w.BeginElement(elementName);
    VESTREL_WRITE(DETAIL);
    VESTREL_WRITE(EMPRESA);
    VESTREL_WRITE(HEADER);
    w.EndElement();
}

void T_INFO_FILE2::ToSOAP(Soap::TSoapRequestWriter& w, const QString& elementName) const {
    w.BeginElement(elementName);
    VESTREL_WRITE(CODIGO_EMPRESA);
    VESTREL_WRITE(CODIGO_MODULO);
    VESTREL_WRITE(CODIGO_PROGRAMA);
    VESTREL_WRITE(EXTENSION);
    VESTREL_WRITE(FECHA_DIGITALIZACION);
    VESTREL_WRITE(FECHA_PRODUCCION);
    VESTREL_WRITE(IDENTIFICACION_EMPLEADO);
    VESTREL_WRITE(IP);
    VESTREL_WRITE(MAQUINA);
    VESTREL_WRITE(NOMBRE_ARCHIVO);
    VESTREL_WRITE(NOMBRE_PRESENTACION);
    VESTREL_WRITE(NUMERO_FOLIOS);
    VESTREL_WRITE(REGISTRO);
    VESTREL_WRITE(TIPO_DOCUMENTO);
    VESTREL_WRITE(USUARIO);
    w.EndElement();
}
#undef VESTREL_WRITE

QString T_OPTIONSText(T_OPTIONS v) {
    static const char* const names[] = {"SaveAll", "SaveToData", "SaveToDataFile", "SaveToDataService",
                                        "SaveToFile", "SaveToFileService", "SaveToService"};
    return QString::fromLatin1(names[int(v)]);
}

template <class K>
std::function<void(Soap::TSoapRequestWriter&)> IMTOMServiceManager::KeyBody(const K* key) {
    return [key](Soap::TSoapRequestWriter& w) {
        if (key) key->ToSOAP(w, QStringLiteral("P_KEY_FILE"));
        else w.AddNil(QStringLiteral("P_KEY_FILE"));
    };
}

namespace {
template <class R>
std::unique_ptr<T_SALIDA> StatusOf(THTTPRIO& rio, const QString& op, R body) {
    return ServiceRemotable::ReadSalida(rio.Invoke(Contract(), op, body), op + QLatin1String("Result"));
}
template <class R>
TByteDynArray BytesOf(THTTPRIO& rio, const QString& op, R body) {
    return ServiceRemotable::ReadBytes(rio.Invoke(Contract(), op, body), op + QLatin1String("Result"));
}
}  // namespace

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
std::unique_ptr<T_SALIDA> IMTOMServiceManager::DropFileOnNativeStorageW(const T_KEY_DETAIL_ATACHMENT2* k) {
    return StatusOf(*FRIO, QStringLiteral("DropFileOnNativeStorageW"), KeyBody(k));
}
TByteDynArray IMTOMServiceManager::GetFileFromNativeStorageW(const T_KEY_DETAIL_ATACHMENT2* k) {
    return BytesOf(*FRIO, QStringLiteral("GetFileFromNativeStorageW"), KeyBody(k));
}
TByteDynArray IMTOMServiceManager::GetFileFromStorageGUID(const T_KEY_HEADER_ATACHMENT2* k) {
    return BytesOf(*FRIO, QStringLiteral("GetFileFromStorageGUID"), KeyBody(k));
}
std::unique_ptr<T_SALIDA> IMTOMServiceManager::ViewListOfAttachmentsW(const T_KEY_HEADER_ATACHMENT2* k) {
    return StatusOf(*FRIO, QStringLiteral("ViewListOfAttachmentsW"), KeyBody(k));
}

std::shared_ptr<IMTOMServiceManager> GetIMTOMServiceManager(bool UseWSDL, const QString& Addr, std::shared_ptr<THTTPRIO> HTTPRIO) {
    return MakeProxy<IMTOMServiceManager>(UseWSDL, Addr, std::move(HTTPRIO), kDefaultURL, kDefaultWSDL,
                                          QStringLiteral("SMTOMServiceManager"), QStringLiteral("BasicHttpBinding_IMTOMServiceManager"));
}

}  // namespace SMTOMServiceManager

// ---------------------------------------------------------------- integration
namespace SHTTPRIOServiceCommon {

std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::Status(const QString& op, const QByteArray* bytes) {
    return Status(op, BytesBody(bytes));
}
std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::Status(const QString& op,
                                                             const std::function<void(Soap::TSoapRequestWriter&)>& body) {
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
IHTTPRIOServiceManager::IHTTPRIOServiceManager(std::shared_ptr<THTTPRIO> rio)
    : TIntegrationServiceBinding(std::move(rio), Soap::TSoapService{SHTTPRIOServiceCommon::kNamespace, kActionTemplate}) {}

std::shared_ptr<IHTTPRIOServiceManager> GetIHTTPRIOServiceManager(bool UseWSDL, const QString& Addr, std::shared_ptr<THTTPRIO> HTTPRIO) {
    return MakeProxy<IHTTPRIOServiceManager>(UseWSDL, Addr, std::move(HTTPRIO), kDefaultURL, kDefaultWSDL,
                                             QStringLiteral("SHTTPRIOServiceManager"),
                                             QStringLiteral("BasicHttpBinding_IHTTPRIOServiceManager"));
}
}  // namespace SHTTPRIOServiceManager

namespace SHTTPRIOServiceController {
IHTTPRIOServiceController::IHTTPRIOServiceController(std::shared_ptr<THTTPRIO> rio)
    : TIntegrationServiceBinding(std::move(rio), Soap::TSoapService{SHTTPRIOServiceCommon::kNamespace, kActionTemplate}) {}

std::shared_ptr<IHTTPRIOServiceController> GetIHTTPRIOServiceController(bool UseWSDL, const QString& Addr,
                                                                        std::shared_ptr<THTTPRIO> HTTPRIO) {
    return MakeProxy<IHTTPRIOServiceController>(UseWSDL, Addr, std::move(HTTPRIO), kDefaultURL, kDefaultWSDL,
                                                QStringLiteral("SHTTPRIOServiceController"),
                                                QStringLiteral("BasicHttpBinding_IHTTPRIOServiceController"));
}
}  // namespace SHTTPRIOServiceController
