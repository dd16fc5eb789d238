/*
 * Talks to the attachment store, with each operation getting a proxy for URL and sending at most
 * one header: FINFO to fetch or drop files, FDATA to store or migrate, FKEY to list. The matching
 * header must be filled before the call. Status operations leave a copy of their result in
 * SALIDA(), while the fetch reports through FFetchSucceeded and FFetchMessage.
 */
#include "services/MTOMClientLibrary.h"

#include "core/Exceptions.h"

namespace MTOMClientLibrary {

// A call from a constructor runs this class's version, even when a derived class overrides it.
TMTOMCustomObject::TMTOMCustomObject() { RegisterInterfaceService(); }

void TMTOMCustomObject::RegisterInterfaceService() { SMTOMServiceManager::RegisterMTOMServiceManager(); }

template <class F>
std::unique_ptr<T_SALIDA2> TMTOMDBStoreNativeObject::Status(const TSOAPHeader* header, F&& op) {
    auto r = ServiceClients::GuardedStatus([&] {
        auto proxy = SMTOMServiceManager::GetIMTOMServiceManager(false, URL, nullptr);
        if (header) proxy->SOAPHeaders().Send(header);
        return op(*proxy);
    });
    ServiceClients::CopySalida(*r, SALIDA());
    return r;
}

std::unique_ptr<T_SALIDA2> TMTOMDBStoreNativeObject::IsServiceOnline() {
    return Status(nullptr, [](auto& p) { return p.IsServiceOnline(); });
}

TByteDynArray TMTOMDBStoreNativeObject::GetFileFromNativeStorage() {
    // Reset first so that a failed fetch cannot show an earlier success. The flag turns true only
    // after the bytes arrive, which tells an empty file from a failure.
    FFetchSucceeded = false;
    FFetchMessage.clear();
    try {
        auto proxy = SMTOMServiceManager::GetIMTOMServiceManager(false, URL, nullptr);
        proxy->SOAPHeaders().Send(&FINFO);
        TByteDynArray bytes = proxy->GetFileFromNativeStorage();
        FFetchSucceeded = true;
        return bytes;
    } catch (...) {
        FFetchMessage = ServiceClients::CaughtMessage(std::current_exception());
        return {};
    }
}

std::unique_ptr<T_SALIDA2> TMTOMDBStoreNativeObject::DropFileOnNativeStorage() {
    return Status(&FINFO, [](auto& p) { return p.DropFileOnNativeStorage(); });
}

std::unique_ptr<T_SALIDA2> TMTOMDBStoreNativeObject::DropAllFilesOnNativeStorage() {
    return Status(&FINFO, [](auto& p) { return p.DropAllFilesOnNativeStorage(); });
}

template <class F>
std::unique_ptr<T_SALIDA2> TMTOMDBStoreNativeObject::Stored(F&& load) {
    return Status(&FDATA, [&](auto& p) {
        auto answer = load(p);
        // This runs inside Status's guard, so the caller sees code -1 with this text, not an
        // exception. Code 0 with a text of two blanks trims to empty and fails; code 7 with no
        // text passes through unchanged.
        if (answer->CODIGO_SALIDA() == 0 && answer->DESCRIPCION_SALIDA().trimmed().isEmpty())
            throw Exception(QStringLiteral("El almacén de adjuntos no devolvió el identificador del archivo almacenado"));
        return answer;
    });
}

std::unique_ptr<T_SALIDA2> TMTOMDBStoreNativeObject::LoadFileOnNativeStorage(const TByteDynArray& ByteDyArray) {
    return Stored([&](auto& p) { return p.LoadFileOnNativeStorageLumora(ByteDyArray); });
}

std::unique_ptr<T_SALIDA2> TMTOMDBStoreNativeObject::LoadFileOnNativeStorageFromFile(const QString& FileName) {
    return Stored([&](auto& p) { return p.LoadFileOnNativeStorageLumoraFromFile(FileName); });
}

std::unique_ptr<T_SALIDA2> TMTOMDBStoreNativeObject::MigrateFileOnNativeStorage(const TByteDynArray& ByteDyArray) {
    // Migration does not go through Stored, so code 0 with an empty text is passed on as it came.
    return Status(&FDATA, [&](auto& p) { return p.MigrateFileOnNativeStorage(ByteDyArray); });
}

std::unique_ptr<T_SALIDA2> TMTOMDBStoreNativeObject::ViewListOfAttachments() {
    return Status(&FKEY, [](auto& p) { return p.ViewListOfAttachments(); });
}

}  // namespace MTOMClientLibrary
