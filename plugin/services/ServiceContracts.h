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
#include "soap/Rio.h"

#include <QByteArray>
#include <QString>
#include <memory>

using TByteDynArray = QByteArray;

namespace ServiceRemotable {

// A member of a remotable message: its value and its specified flag, raised
// by the setter; only specified members are written.
template <class T>
struct TMember {
    T Value{};
    bool Specified = false;
    void Set(const T& v) {
        Value = v;
        Specified = true;
    }
};

void WriteMember(Soap::TSoapRequestWriter& w, const QString& name, const QString& ns, const TMember<int>& m);
void WriteMember(Soap::TSoapRequestWriter& w, const QString& name, const QString& ns, const TMember<qint64>& m);
void WriteMember(Soap::TSoapRequestWriter& w, const QString& name, const QString& ns, const TMember<QString>& m);
void WriteMember(Soap::TSoapRequestWriter& w, const QString& name, const QString& ns, const TMember<QByteArray>& m);

// Reads the child element name of parent into m: absent or nil leaves the
// flag down; a number or base64 text that does not read raises.
void ReadMember(const Soap::TSoapNode& parent, const QString& name, TMember<int>& m);
void ReadMember(const Soap::TSoapNode& parent, const QString& name, TMember<qint64>& m);
void ReadMember(const Soap::TSoapNode& parent, const QString& name, TMember<QString>& m);
void ReadMember(const Soap::TSoapNode& parent, const QString& name, TMember<QByteArray>& m);

#define VESTREL_REMOTABLE_MEMBER(Type, Name)                                      \
public:                                                                           \
    const Type& Name() const { return F##Name.Value; }                            \
    void Set##Name(const Type& v) { F##Name.Set(v); }                             \
    bool Name##_Specified() const { return F##Name.Specified; }                   \
                                                                                  \
private:                                                                          \
    ServiceRemotable::TMember<Type> F##Name;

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
    // Writes <elementName> with the specified members in ns.
    void ToSOAP(Soap::TSoapRequestWriter& w, const QString& elementName, const QString& ns) const;
    // Reads the members present in node (any namespace); each raises its flag.
    void FromSOAP(const Soap::TSoapNode& node);
    // Kept by the client objects, never sent nor read: the call failed after
    // its request went out, so the service may have acted on it.
    bool OutcomeUnknown() const { return FOutcomeUnknown; }
    void SetOutcomeUnknown(bool v) { FOutcomeUnknown = v; }

private:
    bool FOutcomeUnknown = false;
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

// The store's remotable message types. Each writes its specified members, in
// the order declared, in the data-contract namespace, and reads back the
// members an element holds.
class T_KEY_HEADER_ATACHMENT2 {
    VESTREL_REMOTABLE_MEMBER(int, EMPRESA)
    VESTREL_REMOTABLE_MEMBER(QString, GUID)
public:
    virtual ~T_KEY_HEADER_ATACHMENT2() = default;
    void ToSOAP(Soap::TSoapRequestWriter& w, const QString& elementName) const;
    void FromSOAP(const Soap::TSoapNode& node);
};
class T_KEY_HEADER_ATACHMENT : public T_KEY_HEADER_ATACHMENT2 {};

class T_KEY_FILE2 {
    VESTREL_REMOTABLE_MEMBER(int, CODIGO_EMPLEADO)
    VESTREL_REMOTABLE_MEMBER(int, CODIGO_EMPRESA)
    VESTREL_REMOTABLE_MEMBER(QString, CODIGO_PROGRAMA)
    VESTREL_REMOTABLE_MEMBER(int, IDFLUJO)
    VESTREL_REMOTABLE_MEMBER(int, REGISTRO)
public:
    virtual ~T_KEY_FILE2() = default;
    void ToSOAP(Soap::TSoapRequestWriter& w, const QString& elementName) const;
    void FromSOAP(const Soap::TSoapNode& node);
};
class T_KEY_FILE : public T_KEY_FILE2 {};

class T_FILE_DATABASE2 {
    VESTREL_REMOTABLE_MEMBER(int, EMPRESA)
    VESTREL_REMOTABLE_MEMBER(QString, FILE_)  // written as the element FILE
    VESTREL_REMOTABLE_MEMBER(QString, GUID)
    VESTREL_REMOTABLE_MEMBER(QString, LLAVE)
    VESTREL_REMOTABLE_MEMBER(QString, PROGRAMA)
    VESTREL_REMOTABLE_MEMBER(QString, TABLA)
    VESTREL_REMOTABLE_MEMBER(int, Tipo)
public:
    virtual ~T_FILE_DATABASE2() = default;
    void ToSOAP(Soap::TSoapRequestWriter& w, const QString& elementName) const;
    void FromSOAP(const Soap::TSoapNode& node);
};
class T_FILE_DATABASE : public T_FILE_DATABASE2 {};

class T_KEY_DETAIL_ATACHMENT2 {
    VESTREL_REMOTABLE_MEMBER(int, DETAIL)
    VESTREL_REMOTABLE_MEMBER(int, EMPRESA)
    VESTREL_REMOTABLE_MEMBER(int, HEADER)
public:
    virtual ~T_KEY_DETAIL_ATACHMENT2() = default;
    void ToSOAP(Soap::TSoapRequestWriter& w, const QString& elementName) const;
    void FromSOAP(const Soap::TSoapNode& node);
};
class T_KEY_DETAIL_ATACHMENT : public T_KEY_DETAIL_ATACHMENT2 {};

class T_INFO_FILE2 {
    VESTREL_REMOTABLE_MEMBER(int, CODIGO_EMPRESA)
    VESTREL_REMOTABLE_MEMBER(QString, CODIGO_MODULO)
    VESTREL_REMOTABLE_MEMBER(QString, CODIGO_PROGRAMA)
    VESTREL_REMOTABLE_MEMBER(QString, EXTENSION)
    VESTREL_REMOTABLE_MEMBER(QString, FECHA_DIGITALIZACION)
    VESTREL_REMOTABLE_MEMBER(QString, FECHA_PRODUCCION)
    VESTREL_REMOTABLE_MEMBER(qint64, IDENTIFICACION_EMPLEADO)
    VESTREL_REMOTABLE_MEMBER(QString, IP)
    VESTREL_REMOTABLE_MEMBER(QString, MAQUINA)
    VESTREL_REMOTABLE_MEMBER(QString, NOMBRE_ARCHIVO)
    VESTREL_REMOTABLE_MEMBER(QString, NOMBRE_PRESENTACION)
    VESTREL_REMOTABLE_MEMBER(int, NUMERO_FOLIOS)
    VESTREL_REMOTABLE_MEMBER(int, REGISTRO)
    VESTREL_REMOTABLE_MEMBER(int, TIPO_DOCUMENTO)
    VESTREL_REMOTABLE_MEMBER(QString, USUARIO)
public:
    virtual ~T_INFO_FILE2() = default;
    void ToSOAP(Soap::TSoapRequestWriter& w, const QString& elementName) const;
    void FromSOAP(const Soap::TSoapNode& node);
};
class T_INFO_FILE : public T_INFO_FILE2 {};

enum class T_OPTIONS { SaveAll, SaveToData, SaveToDataFile, SaveToDataService, SaveToFile, SaveToFileService, SaveToService };
QString T_OPTIONSText(T_OPTIONS v);
// The value named text; false for a name that is none of them.
bool T_OPTIONSFromText(QStringView text, T_OPTIONS& v);

// The messages of the two message-contract operations (elements of the same
// names in the target namespace, their members in the order below); each
// owns its parts. A part left null, like a member whose flag is down, is
// not written.
class ObjectFileMTOM {
public:
    std::unique_ptr<T_FILE_DATABASE2> InfoFile;
    std::unique_ptr<T_SALIDA2> InfoMessage;
    ServiceRemotable::TMember<QByteArray> ObjectFile;

    // Writes the members into the message element the writer stands in.
    void ToSOAP(Soap::TSoapRequestWriter& w) const;
    static std::unique_ptr<ObjectFileMTOM> FromSOAP(const Soap::TSoapNode& message);
};

class ObjectFileSOAP {
public:
    std::unique_ptr<T_INFO_FILE2> InfoFile;
    std::unique_ptr<T_SALIDA2> InfoMessage;
    ServiceRemotable::TMember<QByteArray> ObjectFile;
    ServiceRemotable::TMember<T_OPTIONS> OptionsFile;

    void ToSOAP(Soap::TSoapRequestWriter& w) const;
    static std::unique_ptr<ObjectFileSOAP> FromSOAP(const Soap::TSoapNode& message);
};

class IMTOMServiceManager {
public:
    explicit IMTOMServiceManager(std::shared_ptr<THTTPRIO> rio) : FRIO(std::move(rio)) {}
    // The proxy's SOAP-header interface.
    THTTPRIO& SOAPHeaders() { return *FRIO; }

    // The operations in the order of the interface. The two message-contract
    // ones send the message and answer it back, filled by the service; the
    // answered message is the caller's.
    std::unique_ptr<ObjectFileMTOM> LoadFileOnNativeStorage(const ObjectFileMTOM& parameters);
    std::unique_ptr<T_SALIDA> LoadFileOnNativeStorageLumora(const TByteDynArray& P_ObjectFileSOAP);
    // The same operation with the file's contents streamed as P_ObjectFileSOAP.
    std::unique_ptr<T_SALIDA> LoadFileOnNativeStorageLumoraFromFile(const QString& FileName);
    std::unique_ptr<T_SALIDA> MigrateFileOnNativeStorage(const TByteDynArray& P_ObjectFileSOAP);
    std::unique_ptr<T_SALIDA> ViewListOfAttachments();
    TByteDynArray GetFileFromNativeStorage();
    std::unique_ptr<T_SALIDA> DropFileOnNativeStorage();
    std::unique_ptr<T_SALIDA> DropAllFilesOnNativeStorage();
    std::unique_ptr<T_SALIDA> CreateItemsAppSettings();
    std::unique_ptr<T_SALIDA> SetDBConnectionAppSettings(const QString& CONN, const QString& PROVIDER);
    std::unique_ptr<T_SALIDA> SetImpersonationAppSettings(const QString& USER, const QString& PASSWORD, const QString& DOMAIN);
    std::unique_ptr<T_SALIDA> IsServiceOnline();
    std::unique_ptr<ObjectFileSOAP> LoadFileInServer(const ObjectFileSOAP& parameters);
    TByteDynArray GetFileUploadFromDataBase();
    std::unique_ptr<T_SALIDA> DeleteFileOnDataBase();
    std::unique_ptr<T_SALIDA> DeleteAllFileOnDataBase();
    std::unique_ptr<T_SALIDA> GetFileNameFromDataBase();
    // The keyed forms; a null key is sent as a nil P_KEY_FILE.
    std::unique_ptr<T_SALIDA> GetFileNameFromGuidW(const T_KEY_HEADER_ATACHMENT2* P_KEY_FILE);
    std::unique_ptr<T_SALIDA> GetFileNameFromDataBaseW(const T_KEY_FILE2* P_KEY_FILE);
    TByteDynArray GetFileUploadFromDataBaseW(const T_KEY_FILE2* P_KEY_FILE);
    std::unique_ptr<T_SALIDA> DeleteFileOnDataBaseW(const T_KEY_FILE2* P_KEY_FILE);
    std::unique_ptr<T_SALIDA> DropFileOnNativeStorageW(const T_KEY_DETAIL_ATACHMENT2* P_KEY_FILE);
    TByteDynArray GetFileFromNativeStorageW(const T_KEY_DETAIL_ATACHMENT2* P_KEY_FILE);
    TByteDynArray GetFileFromStorageGUID(const T_KEY_HEADER_ATACHMENT2* P_KEY_FILE);
    std::unique_ptr<T_SALIDA> ViewListOfAttachmentsW(const T_KEY_HEADER_ATACHMENT2* P_KEY_FILE);

private:
    template <class K>
    std::function<void(Soap::TSoapRequestWriter&)> KeyBody(const K* key);
    std::unique_ptr<T_SALIDA> Status(const QString& op, const QByteArray* bytes = nullptr);
    std::unique_ptr<T_SALIDA> Status(const QString& op, const std::function<void(Soap::TSoapRequestWriter&)>& body);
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
    // The same operations with the file's contents streamed as P_ObjectFileSOAP.
    std::unique_ptr<T_SALIDA> LoadInSGDServerWithSerialFromFile(const QString& FileName);
    std::unique_ptr<T_SALIDA> LoadInIntegrationServerFromFile(const QString& FileName);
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
    std::unique_ptr<T_SALIDA> Status(const QString& op, const std::function<void(Soap::TSoapRequestWriter&)>& body);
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
