/*
 * Produces and checks the text placed in SOAP messages: two number formatters and a scan over
 * UTF-16 code units.
 */
#include "soap/SoapText.h"

#include <charconv>
#include <cmath>

namespace Soap {

QString IntText(qint64 value) { return QString::number(value); }

QString FloatText(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Up to this size each whole number has its own double, so the cast below loses nothing: 1e6
    // gives "1000000" and -0.0 gives "0".
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (value == std::trunc(value) && std::fabs(value) <= kExact)
        return QString::number(static_cast<qint64>(value));
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, r.ptr - buf);
}

bool IsValidXmlText(QStringView text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20) {
            if (c != 0x9 && c != 0xA && c != 0xD) return false;
        } else if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate needs a low one right after it; the pair is then skipped as one
            // character, so a low surrogate met by the loop itself is unpaired.
            if (i + 1 >= n) return false;
            const char16_t d = text[i + 1].unicode();
            if (d < 0xDC00 || d > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        } else if (c == 0xFFFE || c == 0xFFFF) {
            return false;
        }
    }
    return true;
}

}  // namespace Soap
