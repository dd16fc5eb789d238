/*
 * Converts numbers, dates and times to text and back. Where separators, names or formats matter,
 * the code reads the shared FormatSettings object at call time, so a change to it takes effect on
 * the next call. The raising conversions and StrToIntDef are thin wrappers around the Try
 * functions, which hold the parsing rules. Date formats are first cut by Tokenize into a flat
 * token list, which FormatDateTime turns into text and ToQtDateFormat into a Qt format string.
 * TryStrToDate does not use the tokens: it takes from ShortDateFormat only the order of day, month
 * and year.
 */
#include "core/FormatSettings.h"
#include "core/Exceptions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

TFormatSettings FormatSettings;

// The lists are filled in the order FormatDateTime indexes them, with January and Sunday at index
// 0. Short names are the first three letters, so "September" gives "Sep".
TFormatSettings::TFormatSettings() {
    const char* months[] = {"January", "February", "March", "April", "May", "June", "July",
                            "August", "September", "October", "November", "December"};
    const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (const char* m : months) {
        LongMonthNames << QString::fromLatin1(m);
        ShortMonthNames << QString::fromLatin1(m).left(3);
    }
    for (const char* d : days) {
        LongDayNames << QString::fromLatin1(d);
        ShortDayNames << QString::fromLatin1(d).left(3);
    }
}

// ---------------------------------------------------------------- numbers

namespace {

// Works from the decimal digits and the exponent of the scientific form: 12.5 gives the digits
// "125" and exponent 1, so two digits go before the separator. The zero test also catches negative
// zero, which therefore loses its sign.
QString FloatText(double value, QChar decimal) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0) return QStringLiteral("0");
    // 15 significant digits, rounded, without depending on the C locale.
    char buf[64];
    // The precision counts digits after the point, so 14 plus the leading digit makes 15. 0.1
    // comes back as "1.00000000000000e-01", and dropping the trailing zeros below leaves the
    // single digit "1". Rounding here is also what makes 0.1 + 0.2 print as 0.3.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string sci(buf, res.ptr);
    const size_t e = sci.find('e');
    const bool negative = sci[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (sci[i] != '.') digits += sci[i];
    const int exponent = std::stoi(sci.substr(e + 1));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    QString out = negative ? QStringLiteral("-") : QString();
    const int n = int(digits.size());
    // Plain notation covers exponents from -5 to 14: 0.00001 is written out, 0.000001 becomes
    // 1E-6, and 1E15 is the first power of ten in E notation.
    if (exponent >= 15 || exponent < -5) {
        out += QLatin1Char(digits[0]);
        if (n > 1) out += decimal + QString::fromLatin1(digits.substr(1));
        out += QLatin1Char('E') + QString::number(exponent);
        return out;
    }
    // The value 0.0025 has digits "25" and exponent -3, so -(-3) - 1 = 2 zeros go between the
    // separator and the digits.
    if (exponent < 0) {
        out += QLatin1Char('0') + QString(decimal) + QString(-exponent - 1, QLatin1Char('0')) +
               QString::fromLatin1(digits);
        return out;
    }
    // A whole number gets back the zeros stripped above: 1200 has digits "12" and exponent 3, so 3
    // + 1 - 2 = 2 zeros are appended.
    if (n <= exponent + 1) {
        out += QString::fromLatin1(digits) + QString(exponent + 1 - n, QLatin1Char('0'));
    } else {
        out += QString::fromLatin1(digits.substr(0, exponent + 1)) + decimal +
               QString::fromLatin1(digits.substr(exponent + 1));
    }
    return out;
}

}  // namespace

QString FloatToStr(double value) {
    return FloatText(value, FormatSettings.DecimalSeparator);
}

QString FloatToStrInvariant(double value) {
    return FloatText(value, QLatin1Char('.'));
}

// The whole trimmed text must be one finite number. Thousand separators are not accepted. The
// output may already be overwritten when the result is false, for example by the leading 12 of
// "12abc", so callers must test the result first.
bool TryStrToFloat(const QString& text, double& value) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    std::string s;
    for (QChar c : t) {
        // The separator test comes first so that "." passes when it is the configured separator.
        // With "," configured, "1,5" is read as 1.5 and "1.5" is refused.
        if (c == FormatSettings.DecimalSeparator) s += '.';
        else if (c == QLatin1Char('.') || c.unicode() > 0x7F) return false;
        else s += char(c.unicode());
    }
    const char* b = s.data();
    // std::from_chars takes a minus sign but no leading plus, so the plus is skipped here.
    if (*b == '+') ++b;
    const auto res = std::from_chars(b, s.data() + s.size(), value, std::chars_format::general);
    // The end pointer test refuses trailing text, and the finite test refuses words such as "inf"
    // and "nan", which from_chars would accept.
    return res.ec == std::errc() && res.ptr == s.data() + s.size() && std::isfinite(value);
}

double StrToFloat(const QString& text) {
    double v = 0;
    if (!TryStrToFloat(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

QString IntToStr(qint64 value) {
    return QString::number(value);
}

// Leading spaces are skipped but trailing ones make the text invalid. The sign comes before the
// hexadecimal prefix, so "-$1F" gives -31. The output is written only on success.
bool TryStrToInt(const QString& text, int& value) {
    QString t = text;
    qsizetype i = 0;
    while (i < t.size() && t[i].isSpace()) ++i;
    t = t.mid(i);
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t[0] == QLatin1Char('-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) { base = 16; t.remove(0, 1); }
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) { base = 16; t.remove(0, 2); }
    if (t.isEmpty()) return false;
    // Checked by hand because toLongLong would itself accept another sign or surrounding spaces;
    // "--5" and "5 " must fail here.
    for (QChar c : t)
        if (!(base == 16 ? isxdigit(c.unicode()) && c.unicode() < 0x80 : c.isDigit() && c.unicode() < 0x80))
            return false;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    if (!ok) return false;
    // The sign is applied before the range check, so "-2147483648" passes although 2147483648
    // alone does not fit an int. Hexadecimal text gets no wraparound: "$FFFFFFFF" is 4294967295
    // and is refused.
    const qlonglong signedV = negative ? -v : v;
    if (signedV < std::numeric_limits<int>::min() || signedV > std::numeric_limits<int>::max()) return false;
    value = int(signedV);
    return true;
}

int StrToInt(const QString& text) {
    int v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

// The default also stands in for numbers outside the int range, not just for malformed text.
int StrToIntDef(const QString& text, int def) {
    int v = 0;
    return TryStrToInt(text, v) ? v : def;
}

// ---------------------------------------------------------------- dates

namespace {

// One piece of a parsed format. The meaning of width depends on the kind: Year holds 2 or 4, Milli
// holds 1 or 3, while Literal and AmPm leave it at 0.
struct TToken {
    enum Kind { Literal, Day, DayName, Month, MonthName, Year, Hour, Minute, Second, Milli, AmPm } kind;
    int width = 0;      // digits, or 3 = short name / 4 = long name
    QString text;       // Literal; AmPm: the form as written ("am/pm", "a/p", "ampm")
};

// No bounds check is needed near the end of the format, because mid() then returns a shorter text
// that simply does not match.
bool HasAmPm(const QString& f, qsizetype i) {
    return f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0 ||
           f.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0 ||
           f.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0;
}

// Appends the tokens of the format to the list. The shorthands c, t, tt, ddddd and longer runs of
// d expand by a recursive call on a configured format. Since such a format may itself contain a
// shorthand, expansion stops at depth 2; there c and t become literal text and a long run of d
// becomes the long day name.
void Tokenize(const QString& f, std::vector<TToken>& out, int depth = 0) {
    // Neighbouring literals are merged into one token, even across a recursive expansion, since
    // the list is shared.
    auto literal = [&](const QString& s) {
        if (!out.empty() && out.back().kind == TToken::Literal) out.back().text += s;
        else out.push_back({TToken::Literal, 0, s});
    };
    // Decides whether m means minutes or months. Literals and separators leave it set, so the mm
    // in "hh:mm" is minutes; any other field clears it, so the second mm in "hh:mm dd/mm" is the
    // month.
    bool lastWasHour = false;
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        // Consumes a run of the same letter, whatever its case, and returns its length. It moves i
        // itself, so the branches using it must not advance again.
        auto run = [&] {
            qsizetype j = i;
            while (j < f.size() && f[j].toLower() == lc) ++j;
            const int n = int(j - i);
            i = j;
            return n;
        };
        // Quoted text is copied without its quotes and is not searched for tokens. A missing
        // closing quote makes the rest of the format literal.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = f.indexOf(c, i + 1);
            literal(f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1));
            i = end < 0 ? f.size() : end + 1;
            continue;
        }
        if (c == QLatin1Char('/')) { literal(FormatSettings.DateSeparator); ++i; continue; }
        if (c == QLatin1Char(':')) { literal(FormatSettings.TimeSeparator); ++i; continue; }
        // This must come before the switch; an "a" that starts no marker ends up as literal text.
        // The marker is stored as written, because its length and case steer the output later.
        if (lc == QLatin1Char('a') && HasAmPm(f, i)) {
            const int len = f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0 ? 5
                          : f.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0 ? 4 : 3;
            out.push_back({TToken::AmPm, 0, f.mid(i, len)});
            i += len;
            continue;
        }
        if (depth < 2 && lc == QLatin1Char('c')) {
            ++i;
            Tokenize(FormatSettings.ShortDateFormat, out, depth + 1);
            literal(QStringLiteral(" "));
            Tokenize(FormatSettings.LongTimeFormat, out, depth + 1);
            lastWasHour = false;
            continue;
        }
        if (depth < 2 && lc == QLatin1Char('t')) {
            const int n = run();
            Tokenize(n >= 2 ? FormatSettings.LongTimeFormat : FormatSettings.ShortTimeFormat, out, depth + 1);
            lastWasHour = false;
            continue;
        }
        switch (lc.unicode()) {
        case 'd': {
            const int n = run();
            if (n >= 5 && depth < 2) Tokenize(n == 5 ? FormatSettings.ShortDateFormat : FormatSettings.LongDateFormat, out, depth + 1);
            else if (n >= 3) out.push_back({TToken::DayName, std::min(n, 4), {}});
            else out.push_back({TToken::Day, n, {}});
            lastWasHour = false;
            continue;
        }
        case 'm': {
            const int n = run();
            if (lastWasHour) out.push_back({TToken::Minute, std::min(n, 2), {}});
            else if (n >= 3) out.push_back({TToken::MonthName, std::min(n, 4), {}});
            else out.push_back({TToken::Month, n, {}});
            lastWasHour = false;
            continue;
        }
        // Run lengths are folded to the supported widths: y and yy give two digits, longer runs
        // four.
        case 'y': out.push_back({TToken::Year, run() <= 2 ? 2 : 4, {}}); lastWasHour = false; continue;
        case 'h': out.push_back({TToken::Hour, std::min(run(), 2), {}}); lastWasHour = true; continue;
        case 'n': out.push_back({TToken::Minute, std::min(run(), 2), {}}); lastWasHour = false; continue;
        case 's': out.push_back({TToken::Second, std::min(run(), 2), {}}); lastWasHour = false; continue;
        case 'z': out.push_back({TToken::Milli, run() >= 3 ? 3 : 1, {}}); lastWasHour = false; continue;
        default: break;
        }
        // Anything that is no token, including unknown letters, is copied as it stands.
        literal(QString(c));
        ++i;
    }
}

QString Pad(int v, int width) {
    return QString::number(v).rightJustified(width, QLatin1Char('0'));
}

}  // namespace

// An empty format counts as "c", the short date followed by the long time.
QString FormatDateTime(const QString& format, const QDateTime& dt) {
    std::vector<TToken> tokens;
    Tokenize(format.isEmpty() ? QStringLiteral("c") : format, tokens);
    bool twelve = false;
    // The whole list is searched before any output, because the hour usually comes before the
    // marker that switches it to the 12-hour clock.
    for (const auto& t : tokens) twelve = twelve || t.kind == TToken::AmPm;
    const QDate d = dt.date();
    const QTime tm = dt.time().isValid() ? dt.time() : QTime(0, 0);
    const TFormatSettings& fs = FormatSettings;
    QString out;
    for (const auto& t : tokens) {
        switch (t.kind) {
        case TToken::Literal: out += t.text; break;
        case TToken::Day: out += Pad(d.day(), t.width); break;
        case TToken::DayName:
            // Qt numbers Monday as 1 and Sunday as 7; the remainder maps Sunday to 0, where the
            // name lists start. value() gives an empty text if a configured list is too short.
            out += (t.width == 3 ? fs.ShortDayNames : fs.LongDayNames).value(d.dayOfWeek() % 7);
            break;
        case TToken::Month: out += Pad(d.month(), t.width); break;
        case TToken::MonthName:
            out += (t.width == 3 ? fs.ShortMonthNames : fs.LongMonthNames).value(d.month() - 1);
            break;
        case TToken::Year: out += t.width == 2 ? Pad(d.year() % 100, 2) : Pad(d.year(), 4); break;
        case TToken::Hour: {
            int h = tm.hour();
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            if (twelve) h = h % 12 == 0 ? 12 : h % 12;
            out += Pad(h, t.width);
            break;
        }
        case TToken::Minute: out += Pad(tm.minute(), t.width); break;
        case TToken::Second: out += Pad(tm.second(), t.width); break;
        case TToken::Milli: out += Pad(tm.msec(), t.width); break;
        case TToken::AmPm: {
            const bool pm = tm.hour() >= 12;
            // Only "ampm" has four characters, and it takes the configured strings. The slash
            // forms carry their own text: "AM/PM" at 15:00 writes "PM" and "a/p" writes "p".
            if (t.text.size() == 4) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
            } else {
                // "am/pm" or "a/p": the chosen half, in the case it is written.
                const qsizetype slash = t.text.indexOf(QLatin1Char('/'));
                out += pm ? t.text.mid(slash + 1) : t.text.left(slash);
            }
            break;
        }
        }
    }
    return out;
}

QString FormatDateTime(const QString& format, const QDate& d) {
    return FormatDateTime(format, QDateTime(d, QTime(0, 0)));
}

QString DateToStr(const QDate& d) {
    return FormatDateTime(FormatSettings.ShortDateFormat, d);
}

QString DateToStr(const QDateTime& dt) {
    return DateToStr(dt.date());
}

// Differs from the format "c", which writes the time at midnight too.
QString DateTimeToStr(const QDateTime& dt) {
    QString s = DateToStr(dt.date());
    if (dt.time().isValid() && dt.time() != QTime(0, 0))
        s += QLatin1Char(' ') + FormatDateTime(FormatSettings.LongTimeFormat, dt);
    return s;
}

// Needs two or three parts made of plain digits, and writes the result only for a date that
// exists.
bool TryStrToDate(const QString& text, QDate& result) {
    // The order of day, month and year in the short date format.
    QString order;
    // The first occurrence of each letter counts, so "yyyy-mm-dd" gives "ymd". A format lacking
    // one of the three falls back to day, month, year.
    for (QChar c : FormatSettings.ShortDateFormat) {
        const QChar l = c.toLower();
        if ((l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y')) && !order.contains(l))
            order += l;
    }
    if (order.size() != 3) order = QStringLiteral("dmy");
    const QStringList parts = text.trimmed().split(FormatSettings.DateSeparator);
    if (parts.size() < 2 || parts.size() > 3) return false;
    int values[3] = {0, 0, 0};
    int yearDigits = 0;
    int k = 0;
    for (int i = 0; i < 3; ++i) {
        const QChar what = order[i];
        // With two parts the year is skipped without consuming a part, so under "ymd" the first
        // part is the month. The -1 marks it as left out; typed values are digits only and cannot
        // be negative.
        if (parts.size() == 2 && what == QLatin1Char('y')) { values[i] = -1; continue; }
        const QString p = parts[k++].trimmed();
        // At most four digits are allowed, so toInt cannot overflow.
        if (p.isEmpty() || p.size() > 4) return false;
        for (QChar c : p)
            if (c.unicode() < '0' || c.unicode() > '9') return false;
        values[i] = p.toInt();
        if (what == QLatin1Char('y')) yearDigits = int(p.size());
    }
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        if (order[i] == QLatin1Char('d')) day = values[i];
        else if (order[i] == QLatin1Char('m')) month = values[i];
        else year = values[i];
    }
    const int thisYear = QDate::currentDate().year();
    if (year < 0) {
        year = thisYear;
    } else if (yearDigits <= 2) {
        // Two digits: within the century window ending this many years back.
        const int pivot = thisYear - FormatSettings.TwoDigitYearCenturyWindow;
        // With a current year of 2024 and a window of 50 the pivot is 1974. "74" becomes 1974,
        // while "73" first becomes 1973, falls below the pivot and moves to 2073. A year typed
        // with three or four digits is taken literally.
        year += pivot / 100 * 100;
        if (year < pivot) year += 100;
    }
    // QDate rejects impossible days, so "29/02" without a year is valid only when the current year
    // is a leap year.
    const QDate d(year, month, day);
    if (!d.isValid()) return false;
    result = d;
    return true;
}

QDate StrToDate(const QString& text) {
    QDate d;
    if (!TryStrToDate(text, d)) throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return d;
}

// Goes through the same tokens as FormatDateTime, so shorthands are expanded and minutes are
// already told from months, which Qt separates by case (m and M). The default long date becomes
// "dddd, d 'de' MMMM 'de' yyyy". An empty format stays empty here.
QString ToQtDateFormat(const QString& platformFormat) {
    std::vector<TToken> tokens;
    Tokenize(platformFormat, tokens);
    QString out;
    for (const auto& t : tokens) {
        switch (t.kind) {
        case TToken::Literal: {
            // Letters and quotes go quoted; other characters stand for themselves.
            QString run;
            auto flush = [&] {
                if (!run.isEmpty()) out += QLatin1Char('\'') + run + QLatin1Char('\'');
                run.clear();
            };
            for (QChar c : t.text) {
                if (c == QLatin1Char('\'')) { flush(); out += QStringLiteral("''"); }
                else if (c.isLetter()) run += c;
                else { flush(); out += c; }
            }
            flush();
            break;
        }
        case TToken::Day: out += QString(t.width, QLatin1Char('d')); break;
        case TToken::DayName: out += QString(t.width, QLatin1Char('d')); break;
        case TToken::Month: out += QString(t.width, QLatin1Char('M')); break;
        case TToken::MonthName: out += QString(t.width, QLatin1Char('M')); break;
        case TToken::Year: out += QString(t.width, QLatin1Char('y')); break;
        // Qt reads h as a 12-hour value when the format also has an AM/PM marker and as a 24-hour
        // value otherwise, the same rule as FormatDateTime.
        case TToken::Hour: out += QString(t.width, QLatin1Char('h')); break;
        case TToken::Minute: out += QString(t.width, QLatin1Char('m')); break;
        case TToken::Second: out += QString(t.width, QLatin1Char('s')); break;
        case TToken::Milli: out += t.width == 3 ? QStringLiteral("zzz") : QStringLiteral("z"); break;
        case TToken::AmPm: out += t.text.at(0).isUpper() ? QStringLiteral("AP") : QStringLiteral("ap"); break;
        }
    }
    return out;
}
