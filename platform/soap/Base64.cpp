#include "Base64.h"

namespace Soap {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 invalid, -2 white space, -3 padding, else the 6-bit value.
int DecodeChar(char32_t c) {
    if (c >= 'A' && c <= 'Z') return int(c - 'A');
    if (c >= 'a' && c <= 'z') return int(c - 'a') + 26;
    if (c >= '0' && c <= '9') return int(c - '0') + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return -2;
    if (c == '=') return -3;
    return -1;
}

template <class Get>
bool DecodeImpl(qsizetype n, Get get, QByteArray& out) {
    out.clear();
    qsizetype significant = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const int v = DecodeChar(get(i));
        if (v >= 0 || v == -3) ++significant;
        else if (v == -1) return false;
    }
    if (significant % 4 != 0) return false;
    out.resize(significant / 4 * 3);
    char* dst = out.data();
    qsizetype written = 0;
    unsigned quad[4];
    int have = 0;
    int pads = 0;
    bool ended = false;
    for (qsizetype i = 0; i < n; ++i) {
        const int v = DecodeChar(get(i));
        if (v == -2) continue;
        if (ended) { out.clear(); return false; }   // text after the padded group
        if (v == -3) {
            if (have < 2) { out.clear(); return false; }
            ++pads;
            quad[have++] = 0;
        } else {
            if (pads > 0) { out.clear(); return false; }  // data after '='
            quad[have++] = unsigned(v);
        }
        if (have == 4) {
            const unsigned triple = (quad[0] << 18) | (quad[1] << 12) | (quad[2] << 6) | quad[3];
            dst[written++] = char((triple >> 16) & 0xFF);
            if (pads < 2) dst[written++] = char((triple >> 8) & 0xFF);
            if (pads < 1) dst[written++] = char(triple & 0xFF);
            if (pads > 0) ended = true;
            have = 0;
        }
    }
    out.resize(written);
    return true;
}
}  // namespace

qsizetype Base64EncodedSize(qsizetype n) { return (n + 2) / 3 * 4; }

void Base64EncodeTo(const char* in, qsizetype n, char* out) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(in);
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const unsigned v = (unsigned(s[i]) << 16) | (unsigned(s[i + 1]) << 8) | unsigned(s[i + 2]);
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = kAlphabet[v & 63];
    }
    const qsizetype rest = n - i;
    if (rest == 1) {
        const unsigned v = unsigned(s[i]) << 16;
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = '=';
        *out++ = '=';
    } else if (rest == 2) {
        const unsigned v = (unsigned(s[i]) << 16) | (unsigned(s[i + 1]) << 8);
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = '=';
    }
}

QByteArray Base64Encode(const QByteArray& bytes) {
    QByteArray out(Base64EncodedSize(bytes.size()), Qt::Uninitialized);
    Base64EncodeTo(bytes.constData(), bytes.size(), out.data());
    return out;
}

bool Base64Decode(QStringView text, QByteArray& out) {
    return DecodeImpl(text.size(), [&](qsizetype i) { return char32_t(text[i].unicode()); }, out);
}

bool Base64Decode(const char* text, qsizetype n, QByteArray& out) {
    return DecodeImpl(n, [&](qsizetype i) { return char32_t(static_cast<unsigned char>(text[i])); }, out);
}

}  // namespace Soap
