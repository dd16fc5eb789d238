// The base64 decoder on arbitrary text, from bytes and from UTF-16; what it
// accepts must encode back to the same bytes.
#include "soap/Base64.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    QByteArray a;
    const bool okBytes = Soap::Base64Decode(text, qsizetype(size), a);
    QByteArray b;
    const bool okText = Soap::Base64Decode(QString::fromLatin1(text, qsizetype(size)), b);
    if (okBytes != okText || a != b) std::abort();
    if (okBytes) {
        QByteArray back;
        const QByteArray again = Soap::Base64Encode(a);
        if (!Soap::Base64Decode(again.constData(), again.size(), back) || back != a) std::abort();
    }
    return 0;
}
