/*
 * Wraps calls into the sibling libraries, turning strings into UTF-16 pointers on the way in and
 * copying text on the way out. Each call looks up its entry point by name and checks it before
 * use. The error library's handle is the only state kept between calls, shared by the functions
 * that show an error, report the library as held, or release it.
 */
#include "forms/SiblingLibs.h"
#include "core/Library.h"
#include "forms/ZluAbi.h"

namespace {

HMODULE gZluError = nullptr;

// A QString's UTF-16 text as the boundary wants it; lives as long as the QString.
const ZluChar* W(const QString& s) {
    // The pointer is borrowed from the string's own buffer, so the string must outlive the call
    // and stay unmodified during it.
    return reinterpret_cast<const ZluChar*>(s.utf16());
}

QString FromW(const ZluChar* s) {
    return s ? QString::fromUtf16(s) : QString();
}

}  // namespace

const QString kZluErrorLoadFailure =
    QStringLiteral("No se ha sido posible cargar la librería de Errores: ZluError.dll.");

QString ZluGetParams(bool& loaded) {
    // Loaded again by each session start, never freed.
    HMODULE lib = LoadLibrary(QStringLiteral("ZluParams.dll"));
    // Set before the early returns, so a caller can tell a missing library (false) from a missing
    // GetParams (true with an empty result).
    loaded = lib != nullptr;
    if (!lib) return QString();
    auto get = reinterpret_cast<ZluGetParamsProc>(GetProcAddress(lib, "GetParams"));
    if (!get) return QString();
    // The returned buffer belongs to the library: copy it at once.
    return FromW(get());
}

bool ZluSetParams(const QString& value, bool* loaded) {
    HMODULE lib = LoadLibrary(QStringLiteral("ZluParams.dll"));
    if (loaded) *loaded = lib != nullptr;
    if (!lib) return false;
    auto set = reinterpret_cast<ZluSetParamsProc>(GetProcAddress(lib, "SetParams"));
    if (!set) return false;
    set(W(value));
    return true;
}

bool PGnMostrarError(quintptr hwnd, const QString& title, const QString& kind, const Exception& e) {
    if (!gZluError) {
        gZluError = LoadLibrary(QStringLiteral("ZluError.dll"));
        if (!gZluError) throw Exception(kZluErrorLoadFailure);
    }
    auto show = reinterpret_cast<ZluMostrarErrorProc>(GetProcAddress(gZluError, "PGnMostrarError"));
    // The library stays held in this case, so ZluErrorLoaded answers true although nothing was
    // shown.
    if (!show) return false;
    // These named copies keep the texts alive until `show` returns; pointers taken from
    // temporaries would dangle as soon as `ex` was built.
    const QString cls = e.ClassName();
    const QString msg = e.Message();
    const ZluException ex{W(cls), W(msg)};
    show(uintptr_t(hwnd), W(title), W(kind), 0, &ex);
    return true;
}

bool ZluErrorLoaded() {
    return gZluError != nullptr;
}

bool PImprimirNota(quintptr appHandle, const QString& remoteServer, const QString& usuario,
                   const QString& nombreForma, const QString& nombreCampo, const QString& tema,
                   const QString& alias, const QString& notas) {
    HMODULE lib = LoadLibrary(QStringLiteral("ZluNota.dll"));
    if (!lib) return false;
    // Kept apart from the return so that the library is freed whether or not the entry point was
    // found.
    bool called = false;
    if (auto print = reinterpret_cast<ZluImprimirNotaProc>(GetProcAddress(lib, "PImprimirNota"))) {
        print(uintptr_t(appHandle), W(remoteServer), W(usuario), W(nombreForma), W(nombreCampo), W(tema),
              W(alias), W(notas));
        called = true;
    }
    FreeLibrary(lib);
    return called;
}

void ResetSiblingLibraries() {
    if (gZluError) FreeLibrary(gZluError);
    // Clearing the handle makes the next PGnMostrarError load the library again instead of using a
    // freed one.
    gZluError = nullptr;
}
