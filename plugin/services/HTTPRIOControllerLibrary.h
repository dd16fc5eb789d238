#pragma once
// The facades the forms use for the integration service. A facade holds the
// address, the binding choice (UsaProxy: the controller binding for the DMS
// question and the Orfeo calls) and its header objects; each call makes an
// inner client of the right binding, lends it the header, runs the one
// operation, copies the result and releases the inner client. SADDA and
// EnterOnline always use the manager binding, at the facade's URL.
//
// Every operation returns a new T_SALIDA owned by the caller, also copied
// into SALIDA(); nothing raises.
#include "services/IntegrationClientLibrary.h"

namespace HTTPRIOControllerLibrary {

// The plain status result the facades hand back.
class T_SALIDA {
public:
    int CODIGO_SALIDA() const { return FCODIGO_SALIDA; }
    void SetCODIGO_SALIDA(int v) { FCODIGO_SALIDA = v; }
    const QString& DESCRIPCION_SALIDA() const { return FDESCRIPCION_SALIDA; }
    void SetDESCRIPCION_SALIDA(const QString& v) { FDESCRIPCION_SALIDA = v; }
    // The call failed after its request went out: the service may have acted.
    bool OutcomeUnknown() const { return FOutcomeUnknown; }
    void SetOutcomeUnknown(bool v) { FOutcomeUnknown = v; }

private:
    int FCODIGO_SALIDA = 0;
    QString FDESCRIPCION_SALIDA;
    bool FOutcomeUnknown = false;
};

class TControllerClientCustomObject {
public:
    virtual ~TControllerClientCustomObject() = default;
    QString URLHTTPRIO;     // the company's integration address
    bool UsaProxy = false;  // True: the controller binding
    // A copy of the last result (code 0 and "" until a call).
    T_SALIDA& SALIDA() { return FSALIDA; }

protected:
    // Runs one facade call: a guarded body that fills code and text, then
    // the copy into SALIDA.
    template <class F>
    std::unique_ptr<T_SALIDA> Run(F&& body);
    T_SALIDA FSALIDA;
};

// The DMS question.
class THTTPrioClientObject : public TControllerClientCustomObject {
public:
    // 2 DocuWare, 3 Orfeo, 4 SADDA, 5 EnterOnline; -1 on any failure.
    // Sent with an unfilled key; SALIDA is not touched.
    int GetInterfaceInstalledOnServer();
};

class THTTPrioOrfeoBrowseObject : public TControllerClientCustomObject {
public:
    IntegrationClientLibrary::T_SEARCH_SERIAL_ORFEO& KEY() { return FKEY; }
    IntegrationClientLibrary::T_KEY_SEARCH_ORFEO& SKEY() { return FSKEY; }

    std::unique_ptr<T_SALIDA> ViewListSerialsByDependency();
    std::unique_ptr<T_SALIDA> GetInfoDocumentBySerie();
    std::unique_ptr<T_SALIDA> GetInfoExpedienteBySerie();
    // Not offered: answers -1.
    std::unique_ptr<T_SALIDA> ViewListSerialsBySerie();

private:
    IntegrationClientLibrary::T_SEARCH_SERIAL_ORFEO FKEY;
    IntegrationClientLibrary::T_KEY_SEARCH_ORFEO FSKEY;
};

class THTTPrioOrfeoClientObject : public TControllerClientCustomObject {
public:
    IntegrationClientLibrary::T_KEY_ORFEO& KEY() { return FKEY; }
    IntegrationClientLibrary::T_KEY_SEARCH_ORFEO& SKEY() { return FSKEY; }
    IntegrationClientLibrary::T_ORFEO_SERIAL& SERIAL() { return FSERIAL; }

    std::unique_ptr<T_SALIDA> GetInfoSerialToUploadFile();
    std::unique_ptr<T_SALIDA> LoadInSGDServerWithSerial(const TByteDynArray& ByteDyArray);
    // The same with the file's contents streamed from disk while the request
    // is sent (never read whole); a file that cannot be read answers -1.
    std::unique_ptr<T_SALIDA> LoadInSGDServerWithSerialFromFile(const QString& FileName);
    // Not offered: answer -1 (and an empty array).
    std::unique_ptr<T_SALIDA> LoadInIntegrationServer(const TByteDynArray& ByteDyArray);
    TByteDynArray GetFileUploadByKey();

private:
    // A filing with SERIAL on the inner client of the binding: send(inner)
    // makes the call.
    template <class F>
    std::unique_ptr<T_SALIDA> Filed(F&& send);
    IntegrationClientLibrary::T_KEY_ORFEO FKEY;
    IntegrationClientLibrary::T_KEY_SEARCH_ORFEO FSKEY;
    IntegrationClientLibrary::T_ORFEO_SERIAL FSERIAL;
};

class THTTPrioSaddaClientObject : public TControllerClientCustomObject {
public:
    QString URL;  // the address its calls use
    IntegrationClientLibrary::T_KEY_SADDA& KEY() { return FKEY; }
    IntegrationClientLibrary::T_KEY_SEARCH_SADDA& SKEY() { return FSKEY; }

    std::unique_ptr<T_SALIDA> LoadInIntegrationServer(const TByteDynArray& ByteDyArray);
    // The bytes; the status goes to SALIDA (0 on success, -1 and the
    // message on failure).
    TByteDynArray GetFileUploadByKey();

private:
    IntegrationClientLibrary::T_KEY_SADDA FKEY;
    IntegrationClientLibrary::T_KEY_SEARCH_SADDA FSKEY;
};

class THTTPrioEnterOnlineClientObject : public TControllerClientCustomObject {
public:
    QString URL;  // the address its calls use
    IntegrationClientLibrary::T_KEY_ENTERONLINE& KEY() { return FKEY; }
    IntegrationClientLibrary::T_KEY_SEARCH_SADDA& SKEY() { return FSKEY; }

    std::unique_ptr<T_SALIDA> LoadInIntegrationServer(const TByteDynArray& ByteDyArray);
    // Not offered: an empty array, SALIDA -1.
    TByteDynArray GetFileUploadByKey();

private:
    IntegrationClientLibrary::T_KEY_ENTERONLINE FKEY;
    IntegrationClientLibrary::T_KEY_SEARCH_SADDA FSKEY;
};

}  // namespace HTTPRIOControllerLibrary
