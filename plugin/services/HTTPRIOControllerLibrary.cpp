#include "services/HTTPRIOControllerLibrary.h"

namespace HTTPRIOControllerLibrary {

namespace {
// The inner status and the facade's T_SALIDA are separate types, hence the copy by field. Without
// the outcome flag, a request that may have taken effect would look like a plain failure.
void CopyInner(const ServiceRemotable::T_SALIDA2& from, T_SALIDA& to) {
    to.SetCODIGO_SALIDA(from.CODIGO_SALIDA());
    to.SetDESCRIPCION_SALIDA(from.DESCRIPCION_SALIDA());
    to.SetOutcomeUnknown(from.OutcomeUnknown());
}

// The outcome flag keeps its default of false, since no request leaves. Writing to salida replaces
// the status of an earlier call.
std::unique_ptr<T_SALIDA> NotAvailable(T_SALIDA& salida) {
    auto r = std::make_unique<T_SALIDA>();
    r->SetCODIGO_SALIDA(-1);
    r->SetDESCRIPCION_SALIDA(ServiceClients::NotAvailableText());
    salida = *r;
    return r;
}
}  // namespace

// Inner operations already turn their own exceptions into code -1, so this catch covers what
// happens around them, such as failing to create the inner client. The template body is in this
// file, so only code here can instantiate it.
template <class F>
std::unique_ptr<T_SALIDA> TControllerClientCustomObject::Run(F&& body) {
    auto result = std::make_unique<T_SALIDA>();
    try {
        body(*result);
    } catch (...) {
        result->SetCODIGO_SALIDA(-1);
        result->SetDESCRIPCION_SALIDA(ServiceClients::CaughtMessage(std::current_exception()));
        result->SetOutcomeUnknown(ServiceClients::CaughtOutcomeUnknown(std::current_exception()));
    }
    FSALIDA = *result;
    return result;
}

int THTTPrioClientObject::GetInterfaceInstalledOnServer() {
    try {
        if (UsaProxy) {
            HTTPRIOClientLibrary::THTTPrioClientObject inner;
            return inner.GetInterfaceInstalledOnServer(URLHTTPRIO);
        }
        MTOMClientLibrary::THTTPrioClientObject inner;
        return inner.GetInterfaceInstalledOnServer(URLHTTPRIO);
    } catch (...) {
        return -1;
    }
}

namespace {
// Makes the inner client of the chosen binding and runs f on it.
template <class Manager, class Controller, class F>
void WithInner(bool controller, F&& f) {
    // The template arguments run manager first, controller second, so true picks the second. Both
    // branches are compiled with different types, which is why callers pass a generic lambda.
    if (controller) {
        auto inner = std::make_unique<Controller>();
        f(*inner);
    } else {
        auto inner = std::make_unique<Manager>();
        f(*inner);
    }
}
}  // namespace

// ------------------------------------------------------------ Orfeo browse
std::unique_ptr<T_SALIDA> THTTPrioOrfeoBrowseObject::ViewListSerialsByDependency() {
    return Run([&](T_SALIDA& r) {
        WithInner<MTOMClientLibrary::THTTPrioOrfeoBrowseObject, HTTPRIOClientLibrary::THTTPrioOrfeoBrowseObject>(UsaProxy, [&](auto& inner) {
            // The inner client works on the facade's own header, not a copy. Lending comes before
            // the call because the operation takes the slot's pointer when it starts.
            inner.LendKEY(&FKEY);
            inner.URL = URLHTTPRIO;
            inner.ViewListSerialsByDependency();
            CopyInner(inner.SALIDA(), r);
        });
    });
}

std::unique_ptr<T_SALIDA> THTTPrioOrfeoBrowseObject::GetInfoDocumentBySerie() {
    return Run([&](T_SALIDA& r) {
        WithInner<MTOMClientLibrary::THTTPrioOrfeoBrowseObject, HTTPRIOClientLibrary::THTTPrioOrfeoBrowseObject>(UsaProxy, [&](auto& inner) {
            inner.LendSKEY(&FSKEY);
            inner.URL = URLHTTPRIO;
            inner.GetInfoDocumentBySerie();
            CopyInner(inner.SALIDA(), r);
        });
    });
}

std::unique_ptr<T_SALIDA> THTTPrioOrfeoBrowseObject::GetInfoExpedienteBySerie() {
    return Run([&](T_SALIDA& r) {
        WithInner<MTOMClientLibrary::THTTPrioOrfeoBrowseObject, HTTPRIOClientLibrary::THTTPrioOrfeoBrowseObject>(UsaProxy, [&](auto& inner) {
            inner.LendSKEY(&FSKEY);
            inner.URL = URLHTTPRIO;
            inner.GetInfoExpedienteBySerie();
            CopyInner(inner.SALIDA(), r);
        });
    });
}

std::unique_ptr<T_SALIDA> THTTPrioOrfeoBrowseObject::ViewListSerialsBySerie() { return NotAvailable(FSALIDA); }

// ------------------------------------------------------------ Orfeo
std::unique_ptr<T_SALIDA> THTTPrioOrfeoClientObject::GetInfoSerialToUploadFile() {
    return Run([&](T_SALIDA& r) {
        WithInner<MTOMClientLibrary::THTTPrioOrfeoClientObject, HTTPRIOClientLibrary::THTTPrioOrfeoClientObject>(UsaProxy, [&](auto& inner) {
            inner.LendKEY(&FKEY);
            inner.URL = URLHTTPRIO;
            inner.GetInfoSerialToUploadFile();
            CopyInner(inner.SALIDA(), r);
        });
    });
}

template <class F>
std::unique_ptr<T_SALIDA> THTTPrioOrfeoClientObject::Filed(F&& send) {
    return Run([&](T_SALIDA& r) {
        WithInner<MTOMClientLibrary::THTTPrioOrfeoClientObject, HTTPRIOClientLibrary::THTTPrioOrfeoClientObject>(UsaProxy, [&](auto& inner) {
            inner.LendSERIAL(&FSERIAL);
            inner.URL = URLHTTPRIO;
            send(inner);
            CopyInner(inner.SALIDA(), r);
        });
    });
}

std::unique_ptr<T_SALIDA> THTTPrioOrfeoClientObject::LoadInSGDServerWithSerial(const TByteDynArray& ByteDyArray) {
    return Filed([&](auto& inner) { inner.LoadInSGDServerWithSerial(ByteDyArray); });
}

std::unique_ptr<T_SALIDA> THTTPrioOrfeoClientObject::LoadInSGDServerWithSerialFromFile(const QString& FileName) {
    return Filed([&](auto& inner) { inner.LoadInSGDServerWithSerialFromFile(FileName); });
}

std::unique_ptr<T_SALIDA> THTTPrioOrfeoClientObject::LoadInIntegrationServer(const TByteDynArray&) { return NotAvailable(FSALIDA); }

TByteDynArray THTTPrioOrfeoClientObject::GetFileUploadByKey() {
    // The returned object is dropped; the call is made for its write to FSALIDA, which marks the
    // empty array as no file.
    NotAvailable(FSALIDA);
    return {};
}

// ------------------------------------------------------------ SADDA
std::unique_ptr<T_SALIDA> THTTPrioSaddaClientObject::LoadInIntegrationServer(const TByteDynArray& ByteDyArray) {
    return Run([&](T_SALIDA& r) {
        auto inner = std::make_unique<HTTPRIOClientLibrary::THTTPrioSaddaClientObject>();
        inner->LendKEY(&FKEY);
        // The address is this class's own URL; URLHTTPRIO and UsaProxy have no effect on this
        // call.
        inner->URL = URL;
        inner->LoadInIntegrationServer(ByteDyArray);
        CopyInner(inner->SALIDA(), r);
    });
}

TByteDynArray THTTPrioSaddaClientObject::GetFileUploadByKey() {
    // Declared outside the body because Run returns only a status; it stays empty when the
    // download fails.
    TByteDynArray bytes;
    Run([&](T_SALIDA& r) {
        auto inner = std::make_unique<HTTPRIOClientLibrary::THTTPrioSaddaClientObject>();
        inner->LendSKEY(&FSKEY);
        inner->URL = URL;
        bytes = inner->GetFileUploadByKey();
        CopyInner(inner->SALIDA(), r);
    });
    return bytes;
}

// ------------------------------------------------------------ EnterOnline
std::unique_ptr<T_SALIDA> THTTPrioEnterOnlineClientObject::LoadInIntegrationServer(const TByteDynArray& ByteDyArray) {
    return Run([&](T_SALIDA& r) {
        auto inner = std::make_unique<HTTPRIOClientLibrary::THTTPrioEnterOnlineClientObject>();
        inner->LendKEY(&FKEY);
        inner->URL = URL;
        inner->LoadInIntegrationServer(ByteDyArray);
        CopyInner(inner->SALIDA(), r);
    });
}

TByteDynArray THTTPrioEnterOnlineClientObject::GetFileUploadByKey() {
    NotAvailable(FSALIDA);
    return {};
}

}  // namespace HTTPRIOControllerLibrary
