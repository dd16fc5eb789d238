#include "ServiceContracts.h"

#include "Base64.h"
#include "SoapErrors.h"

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
    const Soap::TSoapNode r = FRIO->Invoke(Contract(), op, BytesBody(bytes));
    return ServiceRemotable::ReadSalida(r, op + QLatin1String("Result"));
}

std::unique_ptr<T_SALIDA> IMTOMServiceManager::LoadFileOnNativeStorageLumora(const TByteDynArray& b) {
    return Status(QStringLiteral("LoadFileOnNativeStorageLumora"), &b);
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

std::shared_ptr<IMTOMServiceManager> GetIMTOMServiceManager(bool UseWSDL, const QString& Addr, std::shared_ptr<THTTPRIO> HTTPRIO) {
    return MakeProxy<IMTOMServiceManager>(UseWSDL, Addr, std::move(HTTPRIO), kDefaultURL, kDefaultWSDL,
                                          QStringLiteral("SMTOMServiceManager"), QStringLiteral("BasicHttpBinding_IMTOMServiceManager"));
}

}  // namespace SMTOMServiceManager

// ---------------------------------------------------------------- integration
namespace SHTTPRIOServiceCommon {

std::unique_ptr<T_SALIDA> TIntegrationServiceBinding::Status(const QString& op, const QByteArray* bytes) {
    const Soap::TSoapNode r = FRIO->Invoke(FService, op, BytesBody(bytes));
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
