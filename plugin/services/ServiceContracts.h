#pragma once
// The service contracts as the module calls them: the attachment store
// (IMTOMServiceManager) and the two bindings of the integration service
// (IHTTPRIOServiceManager, IHTTPRIOServiceController), their status result
// T_SALIDA, their proxy factories and default endpoints.
//
// Every operation raises on a transport failure, a SOAP fault or an answer
// it cannot take as a result: a missing or nil result element, a status
// record without a numeric CODIGO_SALIDA, a missing or non-numeric integer
// answer, a missing or nil byte array. The client objects turn these into
// failure results.
#include "Rio.h"

#include <QByteArray>
#include <QString>
#include <memory>

using TByteDynArray = QByteArray;

namespace ServiceRemotable {

// The status result: code and text, each with its specified flag raised by
// its setter (a member is written only when its flag is raised).
class T_SALIDA2 {
public:
    virtual ~T_SALIDA2() = default;
    int CODIGO_SALIDA() const { return FCODIGO_SALIDA; }
    void SetCODIGO_SALIDA(int v) { FCODIGO_SALIDA = v; FCODIGO_SALIDA_Specified = true; }
    const QString& DESCRIPCION_SALIDA() const { return FDESCRIPCION_SALIDA; }
    void SetDESCRIPCION_SALIDA(const QString& v) { FDESCRIPCION_SALIDA = v; FDESCRIPCION_SALIDA_Specified = true; }
    bool CODIGO_SALIDA_Specified() const { return FCODIGO_SALIDA_Specified; }
    bool DESCRIPCION_SALIDA_Specified() const { return FDESCRIPCION_SALIDA_Specified; }

private:
    int FCODIGO_SALIDA = 0;
    bool FCODIGO_SALIDA_Specified = false;
    QString FDESCRIPCION_SALIDA;
    bool FDESCRIPCION_SALIDA_Specified = false;
};

class T_SALIDA : public T_SALIDA2 {};

// Reading answers (shared by the contracts).
std::unique_ptr<T_SALIDA> ReadSalida(const Soap::TSoapNode& response, const QString& resultName);
int ReadInteger(const Soap::TSoapNode& response, const QString& resultName);
QByteArray ReadBytes(const Soap::TSoapNode& response, const QString& resultName);

}  // namespace ServiceRemotable

// ---------------------------------------------------------------- store
namespace SMTOMServiceManager {

using ServiceRemotable::T_SALIDA2;
using ServiceRemotable::T_SALIDA;

inline const QString kNamespace = QStringLiteral("Tessaline.MTOM.Documentation");
inline const QString kDataContractNamespace = QStringLiteral("http://schemas.datacontract.org/2004/07/MTOMServiceManager");
inline const QString kActionTemplate = QStringLiteral("Tessaline.MTOM.Documentation/IMTOMServiceManager/%operationName%");
inline const QString kDefaultURL = QStringLiteral("http://localhost:61887/SMTOMServiceManager.svc");
inline const QString kDefaultWSDL = QStringLiteral("http://localhost:61887/SMTOMServiceManager.svc?singleWsdl");

class IMTOMServiceManager {
public:
    explicit IMTOMServiceManager(std::shared_ptr<THTTPRIO> rio) : FRIO(std::move(rio)) {}
    // The proxy's SOAP-header interface.
    THTTPRIO& SOAPHeaders() { return *FRIO; }

    std::unique_ptr<T_SALIDA> LoadFileOnNativeStorageLumora(const TByteDynArray& P_ObjectFileSOAP);
    std::unique_ptr<T_SALIDA> MigrateFileOnNativeStorage(const TByteDynArray& P_ObjectFileSOAP);
    std::unique_ptr<T_SALIDA> ViewListOfAttachments();
    TByteDynArray GetFileFromNativeStorage();
    std::unique_ptr<T_SALIDA> DropFileOnNativeStorage();
    std::unique_ptr<T_SALIDA> DropAllFilesOnNativeStorage();
    std::unique_ptr<T_SALIDA> CreateItemsAppSettings();
    std::unique_ptr<T_SALIDA> SetDBConnectionAppSettings(const QString& CONN, const QString& PROVIDER);
    std::unique_ptr<T_SALIDA> SetImpersonationAppSettings(const QString& USER, const QString& PASSWORD, const QString& DOMAIN);
    std::unique_ptr<T_SALIDA> IsServiceOnline();
    TByteDynArray GetFileUploadFromDataBase();
    std::unique_ptr<T_SALIDA> DeleteFileOnDataBase();
    std::unique_ptr<T_SALIDA> DeleteAllFileOnDataBase();
    std::unique_ptr<T_SALIDA> GetFileNameFromDataBase();

private:
    std::unique_ptr<T_SALIDA> Status(const QString& op, const QByteArray* bytes = nullptr);
    std::shared_ptr<THTTPRIO> FRIO;
};

// An empty Addr takes the default endpoint (its description form with
// UseWSDL). HTTPRIO: an existing proxy, or nullptr for a new one.
std::shared_ptr<IMTOMServiceManager> GetIMTOMServiceManager(bool UseWSDL = false, const QString& Addr = QString(),
                                                            std::shared_ptr<THTTPRIO> HTTPRIO = nullptr);

// Registers the contract; repeating it changes nothing.
void RegisterMTOMServiceManager();

}  // namespace SMTOMServiceManager

// ---------------------------------------------------------------- integration
namespace SHTTPRIOServiceCommon {

using ServiceRemotable::T_SALIDA2;
using ServiceRemotable::T_SALIDA;

inline const QString kNamespace = QStringLiteral("Tessaline.HTTPRIO.Documentation");
inline const QString kDataContractNamespace = QStringLiteral("http://schemas.datacontract.org/2004/07/HTTPRIOServiceManager");

// The thirteen operations, alike for both bindings; only the action differs.
class TIntegrationServiceBinding {
public:
    TIntegrationServiceBinding(std::shared_ptr<THTTPRIO> rio, Soap::TSoapService service)
        : FRIO(std::move(rio)), FService(std::move(service)) {}
    virtual ~TIntegrationServiceBinding() = default;
    THTTPRIO& SOAPHeaders() { return *FRIO; }
    const Soap::TSoapService& Service() const { return FService; }

    std::unique_ptr<T_SALIDA> DeleteFileByKey();
    std::unique_ptr<T_SALIDA> GetFileNameByKey();
    TByteDynArray GetFileUploadByKey();
    std::unique_ptr<T_SALIDA> LoadInSGDServerWithSerial(const TByteDynArray& P_ObjectFileSOAP);
    std::unique_ptr<T_SALIDA> LoadInIntegrationServer(const TByteDynArray& P_ObjectFileSOAP);
    std::unique_ptr<T_SALIDA> GetInfoSerialToUploadFile();
    int GetInterfaceInstalledOnServer();
    std::unique_ptr<T_SALIDA> GetURLDocumentViewerOnServer();
    std::unique_ptr<T_SALIDA> IsServiceOnline();
    std::unique_ptr<T_SALIDA> ViewListSerialsBySerie();
    std::unique_ptr<T_SALIDA> ViewListSerialsByDependency();
    std::unique_ptr<T_SALIDA> GetInfoDocumentBySerie();
    std::unique_ptr<T_SALIDA> GetInfoExpedienteBySerie();

private:
    std::unique_ptr<T_SALIDA> Status(const QString& op, const QByteArray* bytes = nullptr);
    std::shared_ptr<THTTPRIO> FRIO;
    Soap::TSoapService FService;
};

}  // namespace SHTTPRIOServiceCommon

namespace SHTTPRIOServiceManager {
using SHTTPRIOServiceCommon::T_SALIDA2;
using SHTTPRIOServiceCommon::T_SALIDA;
inline const QString kActionTemplate = QStringLiteral("Tessaline.HTTPRIO.Documentation/IHTTPRIOServiceManager/%operationName%");
inline const QString kDefaultURL = QStringLiteral("http://localhost:52057/SHTTPRIOServiceManager.svc");
inline const QString kDefaultWSDL = QStringLiteral("http://localhost:52057/SHTTPRIOServiceManager.svc?wsdl");

class IHTTPRIOServiceManager : public SHTTPRIOServiceCommon::TIntegrationServiceBinding {
public:
    explicit IHTTPRIOServiceManager(std::shared_ptr<THTTPRIO> rio);
};

std::shared_ptr<IHTTPRIOServiceManager> GetIHTTPRIOServiceManager(bool UseWSDL = false, const QString& Addr = QString(),
                                                                  std::shared_ptr<THTTPRIO> HTTPRIO = nullptr);
}  // namespace SHTTPRIOServiceManager

namespace SHTTPRIOServiceController {
using SHTTPRIOServiceCommon::T_SALIDA2;
using SHTTPRIOServiceCommon::T_SALIDA;
inline const QString kActionTemplate = QStringLiteral("Tessaline.HTTPRIO.Documentation/IHTTPRIOServiceController/%operationName%");
inline const QString kDefaultURL = QStringLiteral("http://localhost:51124/SHTTPRIOServiceController.svc");
inline const QString kDefaultWSDL = QStringLiteral("http://localhost:51124/SHTTPRIOServiceController.svc?wsdl");

class IHTTPRIOServiceController : public SHTTPRIOServiceCommon::TIntegrationServiceBinding {
public:
    explicit IHTTPRIOServiceController(std::shared_ptr<THTTPRIO> rio);
};

std::shared_ptr<IHTTPRIOServiceController> GetIHTTPRIOServiceController(bool UseWSDL = false, const QString& Addr = QString(),
                                                                        std::shared_ptr<THTTPRIO> HTTPRIO = nullptr);
}  // namespace SHTTPRIOServiceController
