#pragma once
// Locale-free text forms of the values a SOAP message carries, and the
// XML 1.0 character check applied to every text before it is written.
#include <QString>
#include <QStringView>
#include <cstdint>

namespace Soap {

// Decimal digits with a leading minus for negative values.
QString IntText(qint64 value);
// Integral values of up to 2^53 as plain digits (no separator, no exponent);
// any other value as the shortest text that reads back to the same double,
// always with '.' whatever the process locale.
QString FloatText(double value);

// True when every character may appear in an XML 1.0 document
// (#x9 #xA #xD, #x20-#xD7FF, #xE000-#xFFFD, paired surrogates).
bool IsValidXmlText(QStringView text);

}  // namespace Soap
