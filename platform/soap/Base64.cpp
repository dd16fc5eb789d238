/*
 * Turns bytes into base64 text and back. Encoding passes over the input in stages: an AVX2 loop,
 * where the processor has it, takes steps of 24 bytes, a table look-up takes the remaining groups
 * of three, and a scalar tail writes the padded last group. The output goes into a buffer sized
 * beforehand with Base64EncodedSize. Both decoders share one template, which checks and counts the
 * characters before it allocates and decodes.
 */
#include "soap/Base64.h"

#include <cstring>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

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

// Works in two passes: the first refuses foreign characters and finds the output size, the second
// decodes and checks where the padding stands. get(i) yields one character as a number, so UTF-16
// and byte text share the code. The text must not lie in out's own buffer, because out is cleared
// before the first read. Empty or all-white text succeeds with an empty result.
template <class Get>
bool DecodeImpl(qsizetype n, Get get, QByteArray& out) {
    out.clear();
    qsizetype significant = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const int v = DecodeChar(get(i));
        if (v >= 0 || v == -3) ++significant;
        else if (v == -1) return false;
    }
    // Padding counts as significant, so valid text comes in whole groups of four. This also means
    // that the second pass cannot end with a half-filled quad.
    if (significant % 4 != 0) return false;
    // An upper bound: padding makes the result one or two bytes shorter, and the final resize
    // trims it.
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
            // A byte needs at least two characters (12 bits), so '=' may stand only in the third
            // or fourth place of a group.
            if (have < 2) { out.clear(); return false; }
            ++pads;
            // The pad enters the quad as zero bits, which keeps the shifts below the same for full
            // and padded groups.
            quad[have++] = 0;
        } else {
            if (pads > 0) { out.clear(); return false; }  // data after '='
            quad[have++] = unsigned(v);
        }
        if (have == 4) {
            const unsigned triple = (quad[0] << 18) | (quad[1] << 12) | (quad[2] << 6) | quad[3];
            dst[written++] = char((triple >> 16) & 0xFF);
            // Each pad drops one byte. "TQ==" gives the values 19, 16, 0, 0, hence triple
            // 0x4D0000; with two pads just 0x4D, the letter M, is written.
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

// Rounds up to whole groups: 4 bytes give (4 + 2) / 3 = 2 groups, so 8 characters; 0 bytes give 0.
qsizetype Base64EncodedSize(qsizetype n) { return (n + 2) / 3 * 4; }

namespace {
// Two output characters per 12 bits of input.
struct TPairTable {
    char pairs[4096][2];
    TPairTable() {
        for (int i = 0; i < 4096; ++i) {
            pairs[i][0] = kAlphabet[i >> 6];
            pairs[i][1] = kAlphabet[i & 63];
        }
    }
};
// Filled during static initialization from kAlphabet, which is constant data and therefore ready
// by then.
const TPairTable kPairs;

// Whole groups of three bytes, two table look-ups per group.
void EncodeGroups(const unsigned char* s, qsizetype groups, char* out) {
    for (qsizetype g = 0; g < groups; ++g, s += 3, out += 4) {
        const unsigned v = (unsigned(s[0]) << 16) | (unsigned(s[1]) << 8) | unsigned(s[2]);
        // The upper 12 bits pick the first two characters, the lower 12 the last two. "Man" is
        // 0x4D616E: entry 0x4D6 is "TW" and entry 0x16E is "Fu".
        std::memcpy(out, kPairs.pairs[v >> 12], 2);
        std::memcpy(out + 2, kPairs.pairs[v & 0xFFF], 2);
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Twelve bytes of each 128-bit lane become sixteen characters: the bytes are
// spread into 32-bit lanes, the four 6-bit indices moved into place by
// multiplies, and the indices turned into characters by one byte shuffle.
__attribute__((target("avx2"))) inline __m256i EncodeLanes(__m256i in) {
    const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,
                                            1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    in = _mm256_shuffle_epi8(in, spread);
    // Each 32-bit lane now holds bytes b1, b0, b2, b1, that is, two 16-bit words with overlapping
    // input. This mask keeps the first and third index; the high-half multiply then acts as a
    // right shift by 10 in the low word and by 6 in the high word.
    const __m256i t0 = _mm256_and_si256(in, _mm256_set1_epi32(0x0fc0fc00));
    const __m256i t1 = _mm256_mulhi_epu16(t0, _mm256_set1_epi32(0x04000040));
    // The second and fourth index, moved up by 4 and 8 bits by the low-half multiply. They land in
    // the odd bytes, which t1 leaves zero, so the OR merges all four without overlap.
    const __m256i t2 = _mm256_and_si256(in, _mm256_set1_epi32(0x003f03f0));
    const __m256i t3 = _mm256_mullo_epi16(t2, _mm256_set1_epi32(0x01000010));
    const __m256i indices = _mm256_or_si256(t1, t3);
    // Reduces each index to a slot of the offsets table: 0..51 saturate to 0, the digits 52..61
    // become 1..10, 62 becomes 11 and 63 becomes 12. Capitals share slot 0 with small letters
    // until the next step moves them to 13. Index 5 thus takes slot 13 and gives 'A' + 5 = 'F';
    // index 27 takes slot 0 and gives 'b'.
    __m256i shift = _mm256_subs_epu8(indices, _mm256_set1_epi8(51));
    const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), indices);
    shift = _mm256_or_si256(shift, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
    const __m256i offsets = _mm256_setr_epi8(
        'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
        '+' - 62, '/' - 63, 'A', 0, 0, 'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
        '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    return _mm256_add_epi8(_mm256_shuffle_epi8(offsets, shift), indices);
}

// 24 bytes to 32 characters a step; each lane's load reads four bytes past
// its twelve, so the loop stops 28 bytes before the end. Returns the groups done.
__attribute__((target("avx2"))) qsizetype EncodeAvx2(const unsigned char* s, qsizetype n, char* out) {
    qsizetype done = 0;
    // With n = 28 one step runs and its second load ends exactly at byte 28; with n = 27 none runs
    // and the scalar code does it all.
    for (; done + 28 <= n; done += 24, out += 32) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + done));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + done + 12));
        const __m256i in = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), EncodeLanes(in));
    }
    return done / 3;
}

bool HasAvx2() {
    // The processor is asked once; later calls reuse the answer.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
}  // namespace

void Base64EncodeTo(const char* in, qsizetype n, char* out) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(in);
    qsizetype i = 0;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (HasAvx2()) {
        const qsizetype groups = EncodeAvx2(s, n, out);
        i = groups * 3;
        out += groups * 4;
    }
#endif
    // Takes up what the vector loop left, or everything without AVX2. For 28 bytes, 24 are done,
    // one group follows here and one byte remains for the padded tail: 32 + 4 + 4 = 40 characters.
    const qsizetype groups = (n - i) / 3;
    EncodeGroups(s + i, groups, out);
    i += groups * 3;
    out += groups * 4;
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
    // The buffer may start uninitialized because Base64EncodeTo fills exactly this many
    // characters.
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
