// The module's exported functions. Each one converts its C arguments and
// runs its body under a guard: no exception ever reaches the host.
#include "entry/VestrelExports.h"

#include "core/Application.h"
#include "entry/HostEntry.h"

namespace {

// The bridge identity the getters hand out: static texts of the library.
constexpr char16_t kGuidNet[] = u"{6A949C0C-ECC2-4919-8747-1E1C5927F499}";
constexpr char16_t kNameNet[] = u"KVestrelBD.KVestrel";
constexpr char16_t kPublicT[] = u"3f5a9c2e7b1d4086";

template <std::size_t N>
void StoreBStr(TBStr* result, const char16_t (&text)[N]) {
    if (result) *result = TBStr{text, int32_t(N - 1)};
}

const char16_t* StoreW(const char16_t** valor, const char16_t* text) {
    if (valor) *valor = text;
    return text;
}

// Runs f; whatever it raises goes to the module's error handling, and
// nothing, not even a failing error handler, crosses the C boundary.
template <class F>
void AtBoundary(F&& f) noexcept {
    try {
        f();
    } catch (...) {
        try {
            Application.HandleException(std::current_exception());
        } catch (...) {
        }
    }
}

intptr_t Load(const THostValues& v) noexcept {
    intptr_t handle = 0;
    AtBoundary([&] { handle = LoadModule(v); });
    return handle;
}

}  // namespace

extern "C" {

intptr_t ZluLoadDll(int32_t, TBStr protocolo, TBStr loginValor1, TBStr servidor, TBStr usuario,
                    TBStr loginValor2, TBStr sesion, TBStr filtro, TBStr versionFecha) {
    THostValues v;
    AtBoundary([&] {
        v = THostValues{FromBStr(protocolo), FromBStr(loginValor1), FromBStr(servidor), FromBStr(usuario),
                        FromBStr(loginValor2), FromBStr(sesion), FromBStr(filtro), FromBStr(versionFecha)};
    });
    return Load(v);
}

intptr_t ZluLoadDllW(int32_t, const char16_t* protocolo, const char16_t* loginValor1, const char16_t* servidor,
                     const char16_t* usuario, const char16_t* loginValor2, const char16_t* sesion,
                     const char16_t* filtro, const char16_t* versionFecha) {
    THostValues v;
    AtBoundary([&] {
        v = THostValues{FromPWideChar(protocolo), FromPWideChar(loginValor1), FromPWideChar(servidor),
                        FromPWideChar(usuario), FromPWideChar(loginValor2), FromPWideChar(sesion),
                        FromPWideChar(filtro), FromPWideChar(versionFecha)};
    });
    return Load(v);
}

void ZluUnLoadDll(void) {
    AtBoundary([] { UnloadModule(); });
}

void getServerGuidNet(TBStr* result) { StoreBStr(result, kGuidNet); }
void getServerNameNet(TBStr* result) { StoreBStr(result, kNameNet); }
void getServerPublicT(TBStr* result) { StoreBStr(result, kPublicT); }

const char16_t* getServerGuidNetW(const char16_t** valor) { return StoreW(valor, kGuidNet); }
const char16_t* getServerNameNetW(const char16_t** valor) { return StoreW(valor, kNameNet); }
const char16_t* getServerPublicTW(const char16_t** valor) { return StoreW(valor, kPublicT); }

void CambiarAltura(int32_t Alto) {
    AtBoundary([&] { ResizeHeight(Alto); });
}

void CambiarTamano(int32_t Alto, int32_t Ancho) {
    AtBoundary([&] { ResizeSize(Alto, Ancho); });
}

void CambiarTamanoW(TUnicodeStr Alto, TUnicodeStr Ancho) {
    AtBoundary([&] { ResizeSizeText(FromBStr(Alto), FromBStr(Ancho)); });
}

}  // extern "C"
