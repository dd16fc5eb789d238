#pragma once
// The inner clients of the integration service. Each operation makes a fresh
// proxy of its binding for its address, sends the one header the operation
// needs and never raises: a failure becomes code -1 with the exception's
// message, an empty array, an empty text or -1 (the DMS question).
//
// MTOMClientLibrary holds the manager-binding clients, HTTPRIOClientLibrary
// their controller-binding twins plus the SADDA and EnterOnline clients
// (which use the manager binding).
#include "services/ClientSupport.h"
#include "services/FileHelpers.h"
#include "services/SoapHeaders.h"

namespace IntegrationClientLibrary {

using ServiceRemotable::T_SALIDA2;

class TIntegrationClientCustomObject {
public:
    virtual ~TIntegrationClientCustomObject() = default;
    QString URL;  // the service address; empty means the binding's default endpoint

    // The integration contracts are registered once at load; nothing to do here.
    virtual void RegisterInterfaceService() {}

    static TByteDynArray FileToByteArray(const QString& FileName) { return ServiceFiles::FileToByteArray(FileName); }
    static void ByteArrayToFile(const TByteDynArray& ByteArray, const QString& FileName) {
        ServiceFiles::ByteArrayToFile(ByteArray, FileName);
    }
};

// The generic client: KEY (never filled by the module) and SALIDA.
template <class Binding>
class TGenericClientT : public TIntegrationClientCustomObject {
public:
    MTOMClientLibrary::T_KEY_HEADER& KEY() { return *FKEY; }
    T_SALIDA2& SALIDA() { return FSALIDA; }

    std::unique_ptr<T_SALIDA2> DeleteFileByKey(const QString& Url) {
        return ServiceClients::GuardedStatus([&] { return WithKey(Url)->DeleteFileByKey(); });
    }
    // The answer's text when its code is 0; empty otherwise.
    QString GetFileNameByKey(const QString& Url) {
        auto r = ServiceClients::GuardedStatus([&] { return WithKey(Url)->GetFileNameByKey(); });
        return r->CODIGO_SALIDA() == 0 ? r->DESCRIPCION_SALIDA() : QString();
    }
    // Empty on failure.
    TByteDynArray GetFileUploadByKey(const QString& Url) {
        try {
            return WithKey(Url)->GetFileUploadByKey();
        } catch (...) {
            return {};
        }
    }
    // The DMS installed on the server (2 DocuWare, 3 Orfeo, 4 SADDA,
    // 5 EnterOnline); -1 on any failure.
    int GetInterfaceInstalledOnServer(const QString& Url) {
        try {
            return WithKey(Url)->GetInterfaceInstalledOnServer();
        } catch (...) {
            return -1;
        }
    }
    std::unique_ptr<T_SALIDA2> GetURLDocumentViewerOnServer(const QString& Url) {
        auto r = ServiceClients::GuardedStatus([&] { return Binding::Get(Url)->GetURLDocumentViewerOnServer(); });
        ServiceClients::CopySalida(*r, FSALIDA);
        return r;
    }
    std::unique_ptr<T_SALIDA2> IsServiceOnline(const QString& Url) {
        return ServiceClients::GuardedStatus([&] { return Binding::Get(Url)->IsServiceOnline(); });
    }
    std::unique_ptr<T_SALIDA2> LoadInIntegrationServer(const TByteDynArray& ByteDyArray, const QString& Url) {
        return ServiceClients::GuardedStatus([&] { return WithKey(Url)->LoadInIntegrationServer(ByteDyArray); });
    }

private:
    std::shared_ptr<SHTTPRIOServiceCommon::TIntegrationServiceBinding> WithKey(const QString& Url) {
        auto proxy = Binding::Get(Url);
        proxy->SOAPHeaders().Send(FKEY.get());
        return proxy;
    }
    ServiceClients::THeaderSlot<MTOMClientLibrary::T_KEY_HEADER> FKEY;
    T_SALIDA2 FSALIDA;
};

// The base of the specialised clients: SALIDA, a copy of the last result.
class TCustomClient : public TIntegrationClientCustomObject {
public:
    T_SALIDA2& SALIDA() { return FSALIDA; }

protected:
    template <class Proxy, class F>
    std::unique_ptr<T_SALIDA2> StatusCall(Proxy&& makeProxy, const TSOAPHeader* header, F&& op) {
        auto r = ServiceClients::GuardedStatus([&] {
            auto proxy = makeProxy();
            if (header) proxy->SOAPHeaders().Send(header);
            return op(*proxy);
        });
        ServiceClients::CopySalida(*r, FSALIDA);
        return r;
    }
    T_SALIDA2 FSALIDA;
};

template <class Binding>
class TOrfeoClientT : public TCustomClient {
public:
    IntegrationClientLibrary::T_KEY_ORFEO& KEY() { return *FKEY; }
    IntegrationClientLibrary::T_KEY_SEARCH_ORFEO& SKEY() { return *FSKEY; }
    IntegrationClientLibrary::T_ORFEO_SERIAL& SERIAL() { return *FSERIAL; }
    void LendKEY(IntegrationClientLibrary::T_KEY_ORFEO* h) { FKEY.Lend(h); }
    void LendSKEY(IntegrationClientLibrary::T_KEY_SEARCH_ORFEO* h) { FSKEY.Lend(h); }
    void LendSERIAL(IntegrationClientLibrary::T_ORFEO_SERIAL* h) { FSERIAL.Lend(h); }

    std::unique_ptr<T_SALIDA2> GetInfoSerialToUploadFile() {
        return StatusCall([&] { return Binding::Get(URL); }, FKEY.get(), [](auto& p) { return p.GetInfoSerialToUploadFile(); });
    }
    std::unique_ptr<T_SALIDA2> LoadInIntegrationServer(const TByteDynArray& ByteDyArray) {
        return StatusCall([&] { return Binding::Get(URL); }, FKEY.get(),
                          [&](auto& p) { return p.LoadInIntegrationServer(ByteDyArray); });
    }
    std::unique_ptr<T_SALIDA2> LoadInSGDServerWithSerial(const TByteDynArray& ByteDyArray) {
        return StatusCall([&] { return Binding::Get(URL); }, FSERIAL.get(),
                          [&](auto& p) { return p.LoadInSGDServerWithSerial(ByteDyArray); });
    }
    // The same with the file streamed from disk; a file that cannot be read
    // fails the call.
    std::unique_ptr<T_SALIDA2> LoadInSGDServerWithSerialFromFile(const QString& FileName) {
        return StatusCall([&] { return Binding::Get(URL); }, FSERIAL.get(),
                          [&](auto& p) { return p.LoadInSGDServerWithSerialFromFile(FileName); });
    }
    // Empty on failure, with code -1 and the message in SALIDA.
    TByteDynArray GetFileUploadByKey() {
        try {
            auto proxy = Binding::Get(URL);
            proxy->SOAPHeaders().Send(FSKEY.get());
            return proxy->GetFileUploadByKey();
        } catch (...) {
            FSALIDA.SetCODIGO_SALIDA(-1);
            FSALIDA.SetDESCRIPCION_SALIDA(ServiceClients::CaughtMessage(std::current_exception()));
            return {};
        }
    }

private:
    ServiceClients::THeaderSlot<IntegrationClientLibrary::T_KEY_ORFEO> FKEY;
    ServiceClients::THeaderSlot<IntegrationClientLibrary::T_KEY_SEARCH_ORFEO> FSKEY;
    ServiceClients::THeaderSlot<IntegrationClientLibrary::T_ORFEO_SERIAL> FSERIAL;
};

template <class Binding>
class TOrfeoBrowseT : public TCustomClient {
public:
    IntegrationClientLibrary::T_SEARCH_SERIAL_ORFEO& KEY() { return *FKEY; }
    IntegrationClientLibrary::T_KEY_SEARCH_ORFEO& SKEY() { return *FSKEY; }
    void LendKEY(IntegrationClientLibrary::T_SEARCH_SERIAL_ORFEO* h) { FKEY.Lend(h); }
    void LendSKEY(IntegrationClientLibrary::T_KEY_SEARCH_ORFEO* h) { FSKEY.Lend(h); }

    std::unique_ptr<T_SALIDA2> ViewListSerialsBySerie() {
        return StatusCall([&] { return Binding::Get(URL); }, FKEY.get(), [](auto& p) { return p.ViewListSerialsBySerie(); });
    }
    std::unique_ptr<T_SALIDA2> ViewListSerialsByDependency() {
        return StatusCall([&] { return Binding::Get(URL); }, FKEY.get(), [](auto& p) { return p.ViewListSerialsByDependency(); });
    }
    std::unique_ptr<T_SALIDA2> GetInfoDocumentBySerie() {
        return StatusCall([&] { return Binding::Get(URL); }, FSKEY.get(), [](auto& p) { return p.GetInfoDocumentBySerie(); });
    }
    std::unique_ptr<T_SALIDA2> GetInfoExpedienteBySerie() {
        return StatusCall([&] { return Binding::Get(URL); }, FSKEY.get(), [](auto& p) { return p.GetInfoExpedienteBySerie(); });
    }

private:
    ServiceClients::THeaderSlot<IntegrationClientLibrary::T_SEARCH_SERIAL_ORFEO> FKEY;
    ServiceClients::THeaderSlot<IntegrationClientLibrary::T_KEY_SEARCH_ORFEO> FSKEY;
};

}  // namespace IntegrationClientLibrary

namespace MTOMClientLibrary {

using THTTPrioClientObject = IntegrationClientLibrary::TGenericClientT<ServiceClients::TManagerBinding>;
using THTTPrioCustomObject = IntegrationClientLibrary::TCustomClient;
using THTTPrioOrfeoClientObject = IntegrationClientLibrary::TOrfeoClientT<ServiceClients::TManagerBinding>;
using THTTPrioOrfeoBrowseObject = IntegrationClientLibrary::TOrfeoBrowseT<ServiceClients::TManagerBinding>;

// The DocuWare upload, always on the manager binding; the main form uses it
// directly with the address passed to the operation.
class THTTPrioDocuWareClientObject : public THTTPrioCustomObject {
public:
    T_KEY_DocuWare& KEY() { return FKEY; }
    std::unique_ptr<IntegrationClientLibrary::T_SALIDA2> LoadInIntegrationServer(const TByteDynArray& ByteDyArray, const QString& Url);
    // The same with the file's contents streamed from disk while the request
    // is sent (never read whole); a file that cannot be read fails the call.
    std::unique_ptr<IntegrationClientLibrary::T_SALIDA2> LoadInIntegrationServerFromFile(const QString& FileName, const QString& Url);

private:
    T_KEY_DocuWare FKEY;
};

}  // namespace MTOMClientLibrary

namespace HTTPRIOClientLibrary {

using THTTPrioClientObject = IntegrationClientLibrary::TGenericClientT<ServiceClients::TControllerBinding>;
using THTTPrioCustomObject = IntegrationClientLibrary::TCustomClient;
using THTTPrioOrfeoClientObject = IntegrationClientLibrary::TOrfeoClientT<ServiceClients::TControllerBinding>;
using THTTPrioOrfeoBrowseObject = IntegrationClientLibrary::TOrfeoBrowseT<ServiceClients::TControllerBinding>;

// The SADDA upload and search, always on the manager binding, at URL.
class THTTPrioSaddaClientObject : public IntegrationClientLibrary::TCustomClient {
public:
    IntegrationClientLibrary::T_KEY_SADDA& KEY() { return *FKEY; }
    IntegrationClientLibrary::T_KEY_SEARCH_SADDA& SKEY() { return *FSKEY; }
    void LendKEY(IntegrationClientLibrary::T_KEY_SADDA* h) { FKEY.Lend(h); }
    void LendSKEY(IntegrationClientLibrary::T_KEY_SEARCH_SADDA* h) { FSKEY.Lend(h); }

    std::unique_ptr<IntegrationClientLibrary::T_SALIDA2> LoadInIntegrationServer(const TByteDynArray& ByteDyArray);
    // Empty on failure; SALIDA gets 0 and an empty text on success, -1 and
    // the message on failure.
    TByteDynArray GetFileUploadByKey();

private:
    ServiceClients::THeaderSlot<IntegrationClientLibrary::T_KEY_SADDA> FKEY;
    ServiceClients::THeaderSlot<IntegrationClientLibrary::T_KEY_SEARCH_SADDA> FSKEY;
};

// The EnterOnline upload, always on the manager binding, at URL.
class THTTPrioEnterOnlineClientObject : public IntegrationClientLibrary::TCustomClient {
public:
    IntegrationClientLibrary::T_KEY_ENTERONLINE& KEY() { return *FKEY; }
    IntegrationClientLibrary::T_KEY_SEARCH_SADDA& SKEY() { return *FSKEY; }
    void LendKEY(IntegrationClientLibrary::T_KEY_ENTERONLINE* h) { FKEY.Lend(h); }
    void LendSKEY(IntegrationClientLibrary::T_KEY_SEARCH_SADDA* h) { FSKEY.Lend(h); }

    std::unique_ptr<IntegrationClientLibrary::T_SALIDA2> LoadInIntegrationServer(const TByteDynArray& ByteDyArray);
    // Not offered by this client: an empty array, and SALIDA says so (-1),
    // so that no caller takes the empty array for a file.
    TByteDynArray GetFileUploadByKey();

private:
    ServiceClients::THeaderSlot<IntegrationClientLibrary::T_KEY_ENTERONLINE> FKEY;
    ServiceClients::THeaderSlot<IntegrationClientLibrary::T_KEY_SEARCH_SADDA> FSKEY;
};

}  // namespace HTTPRIOClientLibrary
