/*
 * Implements the uploads and the SADDA download that use the manager binding whatever a facade's
 * UsaProxy says. Uploads go through StatusCall, which makes the proxy, sends the header, runs the
 * operation and copies the status into FSALIDA. Downloads return bytes, so they write FSALIDA
 * themselves.
 */
#include "services/IntegrationClientLibrary.h"

namespace MTOMClientLibrary {

std::unique_ptr<IntegrationClientLibrary::T_SALIDA2> THTTPrioDocuWareClientObject::LoadInIntegrationServer(const TByteDynArray& ByteDyArray,
                                                                                                        const QString& Url) {
    // The proxy is made inside a lambda so that a failure to create it falls within StatusCall's
    // guard and becomes code -1. The address is the argument; the inherited URL is not read here.
    return StatusCall([&] { return ServiceClients::TManagerBinding::Get(Url); }, &FKEY,
                      [&](auto& p) { return p.LoadInIntegrationServer(ByteDyArray); });
}

std::unique_ptr<IntegrationClientLibrary::T_SALIDA2> THTTPrioDocuWareClientObject::LoadInIntegrationServerFromFile(const QString& FileName,
                                                                                                                const QString& Url) {
    return StatusCall([&] { return ServiceClients::TManagerBinding::Get(Url); }, &FKEY,
                      [&](auto& p) { return p.LoadInIntegrationServerFromFile(FileName); });
}

}  // namespace MTOMClientLibrary

namespace HTTPRIOClientLibrary {

std::unique_ptr<IntegrationClientLibrary::T_SALIDA2> THTTPrioSaddaClientObject::LoadInIntegrationServer(const TByteDynArray& ByteDyArray) {
    // get() yields the client's own header or the lent one, whichever is current.
    return StatusCall([&] { return ServiceClients::TManagerBinding::Get(URL); }, FKEY.get(),
                      [&](auto& p) { return p.LoadInIntegrationServer(ByteDyArray); });
}

TByteDynArray THTTPrioSaddaClientObject::GetFileUploadByKey() {
    try {
        auto proxy = ServiceClients::TManagerBinding::Get(URL);
        proxy->SOAPHeaders().Send(FSKEY.get());
        TByteDynArray bytes = proxy->GetFileUploadByKey();
        // Reached only once the bytes have arrived, so an empty array with code 0 is a real
        // answer. The text of an earlier failure is cleared with it.
        FSALIDA.SetCODIGO_SALIDA(0);
        FSALIDA.SetDESCRIPCION_SALIDA(QString());
        return bytes;
    } catch (...) {
        FSALIDA.SetCODIGO_SALIDA(-1);
        FSALIDA.SetDESCRIPCION_SALIDA(ServiceClients::CaughtMessage(std::current_exception()));
        return {};
    }
}

std::unique_ptr<IntegrationClientLibrary::T_SALIDA2> THTTPrioEnterOnlineClientObject::LoadInIntegrationServer(
    const TByteDynArray& ByteDyArray) {
    return StatusCall([&] { return ServiceClients::TManagerBinding::Get(URL); }, FKEY.get(),
                      [&](auto& p) { return p.LoadInIntegrationServer(ByteDyArray); });
}

TByteDynArray THTTPrioEnterOnlineClientObject::GetFileUploadByKey() {
    FSALIDA.SetCODIGO_SALIDA(-1);
    FSALIDA.SetDESCRIPCION_SALIDA(ServiceClients::NotAvailableText());
    return {};
}

}  // namespace HTTPRIOClientLibrary
