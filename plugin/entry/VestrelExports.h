#pragma once
// The module's exported functions (CVestrel.zvpl) and the pointer types a
// host uses with dlsym. String types and their ownership rules: WideStr.h.
//
//   ZluLoadDll / ZluLoadDllW   load with the host's session values; return
//                              the main form's native window id (0 when no
//                              main form could be made). The first argument
//                              is ignored. W form: null pointers read as "".
//   ZluUnLoadDll               frees what the load made; a second call, or a
//                              call before any load, does nothing.
//   getServerGuidNet ...       the .NET bridge identity; register forms give
//                              a TBStr through the result pointer, W forms
//                              return a static zero-terminated text and also
//                              store it where their argument points (a null
//                              argument is allowed).
//   CambiarAltura / CambiarTamano / CambiarTamanoW
//                              the main form's maximum height := height - 18,
//                              maximum width := width - 2. CambiarTamanoW
//                              takes decimal texts; a text that is not a
//                              decimal integer changes neither limit and is
//                              reported through the module's error handling.
//
// Window ids travel pointer-wide (intptr_t), so no id is ever cut short.
#include "core/WideStr.h"
#include <cstdint>

#define VESTREL_EXPORT __attribute__((visibility("default")))

extern "C" {
VESTREL_EXPORT intptr_t ZluLoadDll(int32_t ignorado, TBStr protocolo, TBStr loginValor1, TBStr servidor,
                                   TBStr usuario, TBStr loginValor2, TBStr sesion, TBStr filtro,
                                   TBStr versionFecha);
VESTREL_EXPORT intptr_t ZluLoadDllW(int32_t ignorado, const char16_t* protocolo, const char16_t* loginValor1,
                                    const char16_t* servidor, const char16_t* usuario,
                                    const char16_t* loginValor2, const char16_t* sesion,
                                    const char16_t* filtro, const char16_t* versionFecha);
VESTREL_EXPORT void ZluUnLoadDll(void);

VESTREL_EXPORT void getServerGuidNet(TBStr* result);
VESTREL_EXPORT void getServerNameNet(TBStr* result);
VESTREL_EXPORT void getServerPublicT(TBStr* result);
VESTREL_EXPORT const char16_t* getServerGuidNetW(const char16_t** valor);
VESTREL_EXPORT const char16_t* getServerNameNetW(const char16_t** valor);
VESTREL_EXPORT const char16_t* getServerPublicTW(const char16_t** valor);

VESTREL_EXPORT void CambiarAltura(int32_t Alto);
VESTREL_EXPORT void CambiarTamano(int32_t Alto, int32_t Ancho);
VESTREL_EXPORT void CambiarTamanoW(TUnicodeStr Alto, TUnicodeStr Ancho);
}

// Pointer types for dlsym.
using TZluLoadDll = intptr_t (*)(int32_t, TBStr, TBStr, TBStr, TBStr, TBStr, TBStr, TBStr, TBStr);
using TZluLoadDllW = intptr_t (*)(int32_t, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                                  const char16_t*, const char16_t*, const char16_t*, const char16_t*);
using TZluUnLoadDll = void (*)();
using TGetServerValue = void (*)(TBStr*);
using TGetServerValueW = const char16_t* (*)(const char16_t**);
using TCambiarAltura = void (*)(int32_t);
using TCambiarTamano = void (*)(int32_t, int32_t);
using TCambiarTamanoW = void (*)(TUnicodeStr, TUnicodeStr);
