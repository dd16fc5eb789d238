#pragma once
// Pieces shared by the client objects: the error text of a caught
// exception, the header slot a facade can lend its own header into, and the
// two integration bindings as template arguments.
#include "services/ServiceContracts.h"

#include <QString>
#include <exception>
#include <memory>

namespace ServiceClients {

// The message of whatever was thrown.
QString CaughtMessage(std::exception_ptr e);
// True when what was thrown says the request went out and no answer came.
bool CaughtOutcomeUnknown(std::exception_ptr e);

// A header object the client owns, or one lent to it by a facade for one
// call (then the client's own object is released and the lent one is never
// released by the client).
template <class T>
class THeaderSlot {
public:
    THeaderSlot() : FOwn(std::make_unique<T>()), FCurrent(FOwn.get()) {}
    T& operator*() const { return *FCurrent; }
    T* get() const { return FCurrent; }
    void Lend(T* header) {
        FOwn.reset();
        FCurrent = header;
    }

private:
    std::unique_ptr<T> FOwn;
    T* FCurrent;
};

struct TManagerBinding {
    static std::shared_ptr<SHTTPRIOServiceCommon::TIntegrationServiceBinding> Get(const QString& url) {
        return SHTTPRIOServiceManager::GetIHTTPRIOServiceManager(false, url, nullptr);
    }
};
struct TControllerBinding {
    static std::shared_ptr<SHTTPRIOServiceCommon::TIntegrationServiceBinding> Get(const QString& url) {
        return SHTTPRIOServiceController::GetIHTTPRIOServiceController(false, url, nullptr);
    }
};

// Runs one status call inside the guard: the answer, or code -1 with the
// exception's message.
template <class F>
std::unique_ptr<ServiceRemotable::T_SALIDA2> GuardedStatus(F&& call) {
    auto result = std::make_unique<ServiceRemotable::T_SALIDA2>();
    try {
        std::unique_ptr<ServiceRemotable::T_SALIDA> answer = call();
        result->SetCODIGO_SALIDA(answer->CODIGO_SALIDA());
        result->SetDESCRIPCION_SALIDA(answer->DESCRIPCION_SALIDA());
    } catch (...) {
        result->SetCODIGO_SALIDA(-1);
        result->SetDESCRIPCION_SALIDA(CaughtMessage(std::current_exception()));
        result->SetOutcomeUnknown(CaughtOutcomeUnknown(std::current_exception()));
    }
    return result;
}

inline void CopySalida(const ServiceRemotable::T_SALIDA2& from, ServiceRemotable::T_SALIDA2& to) {
    to.SetCODIGO_SALIDA(from.CODIGO_SALIDA());
    to.SetDESCRIPCION_SALIDA(from.DESCRIPCION_SALIDA());
    to.SetOutcomeUnknown(from.OutcomeUnknown());
}

// The text of the operations that have no body on this side.
QString NotAvailableText();

}  // namespace ServiceClients
