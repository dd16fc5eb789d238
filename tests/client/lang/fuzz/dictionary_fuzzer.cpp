// The lenient dictionary reader on arbitrary text, read as UTF-8 and as
// Latin-1: it must end, and a document it accepts must read again, in its
// compact form, as the same document.
#include "language/LenientJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void Probar(const QString& texto) {
    const auto doc = LenientJson::Leer(texto);
    if (!doc) return;
    const QString compacto = doc->tipo == LenientJson::TNodo::Texto ? QString() : doc->ComoTexto();
    if (compacto.isEmpty()) return;
    const auto otra = LenientJson::Leer(compacto);
    if (!otra || otra->ComoTexto() != compacto) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* t = reinterpret_cast<const char*>(data);
    Probar(QString::fromUtf8(t, qsizetype(size)));
    Probar(QString::fromLatin1(t, qsizetype(size)));
    return 0;
}
