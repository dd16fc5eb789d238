#include "remote/PacketJson.h"

#include "core/Exceptions.h"
#include "core/Variant.h"
#include "remote/VariantJson.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QTime>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <cctype>
#include <cmath>

namespace {

[[noreturn]] void Malformed(const QString& what) {
    throw EConvertError(QStringLiteral("Malformed data packet: ") + what);
}


}  // namespace

QJsonObject FieldMetaToJson(const TFieldMeta& f) {
    QJsonObject o;
    o.insert(QStringLiteral("name"), f.name);
    o.insert(QStringLiteral("type"), FieldTypeName(f.type));
    o.insert(QStringLiteral("size"), f.size);
    o.insert(QStringLiteral("required"), f.required);
    o.insert(QStringLiteral("key"), f.key);
    o.insert(QStringLiteral("readOnly"), f.readOnly);
    return o;
}

// A missing key leaves its default: size 0, flags false, and an absent or unknown type name gives
// ftUnknown. Only the name is required, and an element that is not an object fails on that check
// too, since toObject() then gives an empty object.
TFieldMeta FieldMetaFromJson(const QJsonObject& o) {
    TFieldMeta f;
    f.name = o.value(QLatin1String("name")).toString();
    f.type = FieldTypeFromName(o.value(QLatin1String("type")).toString());
    f.size = o.value(QLatin1String("size")).toInt();
    f.required = o.value(QLatin1String("required")).toBool();
    f.key = o.value(QLatin1String("key")).toBool();
    f.readOnly = o.value(QLatin1String("readOnly")).toBool();
    if (f.name.isEmpty()) Malformed(QStringLiteral("field without a name"));
    return f;
}

QJsonArray FieldsToJson(const std::vector<TFieldMeta>& fields) {
    QJsonArray a;
    for (const TFieldMeta& f : fields) a.append(FieldMetaToJson(f));
    return a;
}

std::vector<TFieldMeta> FieldsFromJson(const QJsonValue& v) {
    if (!v.isArray()) Malformed(QStringLiteral("fields"));
    std::vector<TFieldMeta> out;
    for (const QJsonValue& f : v.toArray()) out.push_back(FieldMetaFromJson(f.toObject()));
    return out;
}

// Picks the plain form only when the value's own type agrees with the field's, because
// CellFromJson has just the field type to tell what a plain value was. A mismatch leaves the
// switch for VariantToJson: a QString in an ftDate field, for example, fails the QDate test and is
// passed on there.
QJsonValue CellToJson(const QVariant& v, TFieldType type) {
    if (VarIsClear(v)) return QJsonValue::Null;
    const int id = v.metaType().id();
    if (IsStringType(type) && id == QMetaType::QString) return v.toString();
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        if (id == QMetaType::Short || id == QMetaType::Int || id == QMetaType::UShort) return v.toInt();
        break;
    case TFieldType::ftFloat:
        if (id == QMetaType::Double || id == QMetaType::Float || id == QMetaType::Int || id == QMetaType::Short) {
            const double d = v.toDouble();
            // JSON has no number for infinity or NaN, so those go to VariantToJson.
            if (std::isfinite(d)) return d;
        }
        break;
    case TFieldType::ftBoolean:
        if (id == QMetaType::Bool) return v.toBool();
        break;
    case TFieldType::ftDate:
        if (id == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
        break;
    case TFieldType::ftTime:
        if (id == QMetaType::QTime) return v.toTime().toString(Qt::ISODateWithMs);
        break;
    case TFieldType::ftDateTime:
        if (id == QMetaType::QDateTime) return DateTimeToWire(v.toDateTime());
        break;
    case TFieldType::ftBlob:
        if (id == QMetaType::QByteArray) return QString::fromLatin1(v.toByteArray().toBase64());
        break;
    default:
        break;
    }
    return VariantToJson(v);
}

// Null and objects are settled before the type is looked at, as either can stand in a column of
// any type. A plain value that the type cannot read drops out of the switch and keeps its JSON
// kind: "abc" in an ftInteger field becomes a QString. An array is not a cell and raises
// EConvertError.
QVariant CellFromJson(const QJsonValue& c, TFieldType type) {
    if (c.isNull() || c.isUndefined()) return Null();
    if (c.isObject()) return JsonToVariant(c);
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
        if (c.isString()) return c.toString();
        // 17 significant digits keep a double exact: 42 gives "42", 0.1 gives
        // "0.10000000000000001".
        if (c.isDouble()) return QString::number(c.toDouble(), 'g', 17);
        break;
    case TFieldType::ftSmallint:
        // fromValue keeps the short type in the variant; the plain QVariant constructor would take
        // the number as an int.
        if (c.isDouble()) return QVariant::fromValue(short(c.toInt()));
        break;
    case TFieldType::ftInteger:
        if (c.isDouble()) return QVariant(int(c.toDouble()));
        break;
    case TFieldType::ftFloat:
        if (c.isDouble()) return QVariant(c.toDouble());
        break;
    case TFieldType::ftBoolean:
        if (c.isBool()) return QVariant(c.toBool());
        break;
    case TFieldType::ftDate:
        if (c.isString()) {
            const QString s = c.toString();
            // Only the date part counts: "2024-03-05T14:30:00" is cut to "2024-03-05".
            QDate d = QDate::fromString(s.left(10), Qt::ISODate);
            if (d.isValid()) return QVariant(d);
        }
        break;
    case TFieldType::ftTime:
        if (c.isString()) {
            QTime t = QTime::fromString(c.toString(), Qt::ISODateWithMs);
            if (!t.isValid()) t = QTime::fromString(c.toString(), Qt::ISODate);
            if (t.isValid()) return QVariant(t);
        }
        break;
    case TFieldType::ftDateTime:
        if (c.isString()) {
            const QDateTime dt = DateTimeFromWire(c.toString());
            if (dt.isValid()) return QVariant(dt);
        }
        break;
    case TFieldType::ftBlob:
        if (c.isString()) {
            auto r = QByteArray::fromBase64Encoding(c.toString().toLatin1());
            if (r) return QVariant(*r);
        }
        break;
    default:
        break;
    }
    // A stored value the field's type cannot read (a text in a date column...)
    // arrives as what it is.
    if (c.isString()) return c.toString();
    if (c.isDouble()) return c.toDouble();
    if (c.isBool()) return c.toBool();
    Malformed(QStringLiteral("cell"));
}

QByteArray PacketToJson(const TDataPacket& p) {
    QJsonObject o;
    o.insert(QStringLiteral("fields"), FieldsToJson(p.fields));
    QJsonArray rows;
    // Cells are tied to fields by position alone. The readers refuse a row whose width differs
    // from the field count, so rows must come in here at full width.
    for (const QVariantList& r : p.rows) {
        QJsonArray row;
        for (qsizetype i = 0; i < r.size(); ++i)
            row.append(CellToJson(r[i], size_t(i) < p.fields.size() ? p.fields[size_t(i)].type : TFieldType::ftUnknown));
        rows.append(row);
    }
    // QJsonObject keeps its keys sorted, so "fields" precedes "rows" in the text and TPacketReader
    // can read the rows where they stand. Renaming a key could reverse that order and make the
    // reader pass over the rows twice.
    o.insert(QStringLiteral("rows"), rows);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// For a packet inside a document already parsed. A row that is not an array counts as an empty one
// and so fails the width check unless the packet has no fields.
TDataPacket PacketFromJson(const QJsonObject& o) {
    TDataPacket p;
    p.fields = FieldsFromJson(o.value(QLatin1String("fields")));
    const QJsonValue rowsValue = o.value(QLatin1String("rows"));
    if (!rowsValue.isArray()) Malformed(QStringLiteral("rows"));
    const QJsonArray rows = rowsValue.toArray();
    const size_t n = p.fields.size();
    p.rows.reserve(size_t(rows.size()));
    for (const QJsonValue& rv : rows) {
        const QJsonArray r = rv.toArray();
        if (size_t(r.size()) != n) Malformed(QStringLiteral("row width"));
        QVariantList row;
        row.reserve(qsizetype(n));
        for (size_t i = 0; i < n; ++i) row.append(CellFromJson(r[qsizetype(i)], p.fields[i].type));
        p.rows.push_back(std::move(row));
    }
    return p;
}

namespace {

// The JSON value in [a, b) as a document value (fields, tagged cells).
QJsonValue JsonValueOf(const char* a, const char* b) {
    QByteArray wrapped;
    wrapped.reserve(b - a + 2);
    wrapped += '[';
    wrapped.append(a, b - a);
    wrapped += ']';
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &err);
    if (err.error != QJsonParseError::NoError) Malformed(err.errorString());
    return doc.array().at(0);
}

// Values repeat down a column: each distinct text of a date kind (date,
// time, date-time) becomes a value once per packet, looked up by its bytes;
// so do short texts of a column whose texts repeat (codes, cities...), which
// then share one string. A column whose first texts are mostly distinct is
// not looked up any more.
struct TTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
template <class V>
using TTextMap = std::unordered_map<std::string, V, TTextHash, std::equal_to<>>;
struct TRepeatedTexts {
    TTextMap<QString> texts;
    int looked = 0, found = 0;
    bool off = false;
};
struct TDateCache {
    TTextMap<QVariant> kinds[3];
    std::vector<TRepeatedTexts> columns;
};
constexpr int kTextTrial = 512;        // texts looked up before a column is judged
constexpr size_t kTextsKept = 4096;    // distinct texts kept per column
constexpr qsizetype kShortText = 64;   // bytes of a text worth looking up

// A reader of the packet text that turns cells into variants directly, without
// building a JSON document of the rows first (a packet may hold many rows).
class TPacketReader {
public:
    TPacketReader(const char* begin, const char* end, TDateCache* dates = nullptr)
        : FDates(dates ? dates : &FOwnDates), p(begin), e(end) {}

    // One row, `[cell,...]`, of the fields' width, appended to rows.
    void Row(const std::vector<TFieldMeta>& fields, std::vector<QVariantList>& rows) {
        const size_t n = fields.size();
        Ws();
        Expect('[');
        QVariantList row;
        row.reserve(qsizetype(n));
        Ws();
        if (Peek() != ']') {
            for (;;) {
                Ws();
                if (size_t(row.size()) >= n) Fail("row width");
                Cell(fields[size_t(row.size())].type, row);
                Ws();
                if (Peek() == ',') { ++p; continue; }
                break;
            }
        }
        Expect(']');
        if (size_t(row.size()) != n) Fail("row width");
        rows.push_back(std::move(row));
    }
    const char* Position() const { return p; }

    // Walks the top-level object key by key. Cells need their field types, so rows met after the
    // fields are parsed at once; rows met first are only skipped, with their start and end kept,
    // and parsed when the object is complete. Other keys are skipped, and when "rows" is repeated
    // the last one counts.
    TDataPacket Read() {
        TDataPacket packet;
        const char* rowsBegin = nullptr;
        const char* rowsEnd = nullptr;
        bool haveFields = false;
        bool haveRows = false;
        Ws();
        Expect('{');
        Ws();
        if (Peek() == '}') Fail("empty packet");
        for (;;) {
            Ws();
            const QString key = String();
            Ws();
            Expect(':');
            Ws();
            const char* start = p;
            if (key == QLatin1String("rows") && haveFields) {
                // The usual order: the rows are read where they stand.
                packet.rows.clear();
                Rows(packet);
                haveRows = true;
                // Drops a slice kept from an earlier "rows", which would otherwise replace these
                // rows at the end.
                rowsBegin = nullptr;
            } else {
                SkipValue();
                if (key == QLatin1String("fields")) {
                    packet.fields = FieldsFromJson(Document(start, p));
                    haveFields = true;
                } else if (key == QLatin1String("rows")) {
                    rowsBegin = start;
                    rowsEnd = p;
                    haveRows = true;
                }
            }
            Ws();
            if (Peek() == ',') { ++p; continue; }
            Expect('}');
            break;
        }
        if (!haveFields || !haveRows) Fail("fields or rows missing");
        if (rowsBegin) {
            packet.rows.clear();
            TPacketReader rows(rowsBegin, rowsEnd);
            rows.Rows(packet);
        }
        return packet;
    }

private:
    void Rows(TDataPacket& packet) {
        Ws();
        Expect('[');
        Ws();
        if (Peek() == ']') { ++p; return; }
        const char* first = p;
        for (;;) {
            Row(packet.fields, packet.rows);
            if (packet.rows.size() == 1) {
                // Rows are alike in length: the first one tells about how
                // many the rest of the text holds.
                const qsizetype rowBytes = std::max<qsizetype>(p - first, 1);
                packet.rows.reserve(size_t((e - p) / rowBytes + 2));
            }
            Ws();
            if (Peek() == ',') { ++p; continue; }
            Expect(']');
            return;
        }
    }

    // Reads one cell and appends it to row, built in place.
    void Cell(TFieldType type, QVariantList& row) {
        const char c = Peek();
        if (c == 'n') { Literal("null"); row.emplaceBack(Null()); return; }
        if (c == 't') { Literal("true"); row.emplaceBack(CellFromJson(QJsonValue(true), type)); return; }
        if (c == 'f') { Literal("false"); row.emplaceBack(CellFromJson(QJsonValue(false), type)); return; }
        if (c == '{') {
            const char* start = p;
            SkipValue();
            row.emplaceBack(JsonToVariant(Document(start, p)));
            return;
        }
        if (c == '"') {
            if (IsStringType(type)) { row.emplaceBack(TextCell(size_t(row.size()))); return; }
            if (type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime) {
                row.emplaceBack(DateCell(type));
                return;
            }
            row.emplaceBack(CellFromJson(QJsonValue(String()), type));
            return;
        }
        qint64 whole = 0;
        const bool integral = Integer(whole);
        switch (type) {
        case TFieldType::ftSmallint:
            if (integral && whole >= -32768 && whole <= 32767) { row.emplaceBack(QVariant::fromValue(short(whole))); return; }
            break;
        case TFieldType::ftInteger:
            if (integral && whole >= -2147483648LL && whole <= 2147483647LL) { row.emplaceBack(int(whole)); return; }
            break;
        default:
            break;
        }
        const double d = integral ? double(whole) : Number();
        switch (type) {
        case TFieldType::ftSmallint:
            if (d >= -32768 && d <= 32767) { row.emplaceBack(QVariant::fromValue(short(d))); return; }
            break;
        case TFieldType::ftInteger:
            if (d >= -2147483648.0 && d <= 2147483647.0) { row.emplaceBack(int(d)); return; }
            break;
        case TFieldType::ftFloat:
            row.emplaceBack(d);
            return;
        default:
            break;
        }
        row.emplaceBack(CellFromJson(QJsonValue(d), type));
    }

    // A text cell of the column, shared with the same text seen before in it
    // (see TRepeatedTexts).
    QString TextCell(size_t column) {
        if (FDates->columns.size() <= column) FDates->columns.resize(column + 1);
        TRepeatedTexts& seen = FDates->columns[column];
        if (seen.off) return String();
        const char* start = p + 1;
        const qsizetype room = std::min<qsizetype>(e - start, kShortText + 1);
        const char* end = static_cast<const char*>(std::memchr(start, '"', size_t(std::max<qsizetype>(room, 0))));
        if (!end || std::memchr(start, '\\', size_t(end - start))) return String();  // long, or with escapes
        const std::string_view key(start, size_t(end - start));
        p = end + 1;
        ++seen.looked;
        auto it = seen.texts.find(key);
        if (it != seen.texts.end()) {
            ++seen.found;
            return it->second;
        }
        QString s = QString::fromUtf8(start, end - start);
        if (seen.looked >= kTextTrial && seen.found * 2 < seen.looked) {
            seen.off = true;
            seen.texts = {};
        } else if (seen.texts.size() < kTextsKept) {
            seen.texts.emplace(std::string(key), s);
        }
        return s;
    }

    // Dates repeat down a column: each distinct text of a kind becomes a
    // local date-time once per packet, looked up by its bytes in the packet.
    QVariant DateCell(TFieldType type) {
        const char* start = p + 1;
        const char* end = start;
        while (end < e && *end != '"' && *end != '\\') ++end;
        if (end >= e || *end != '"') return CellFromJson(QJsonValue(String()), type);  // escapes: the general way
        p = end + 1;
        auto& cache = FDates->kinds[type == TFieldType::ftDate ? 0 : type == TFieldType::ftTime ? 1 : 2];
        const std::string_view key(start, size_t(end - start));
        auto it = cache.find(key);
        if (it != cache.end()) return it->second;
        QVariant v = CellFromJson(QJsonValue(QString::fromUtf8(start, end - start)), type);
        if (cache.size() < 65536) cache.emplace(std::string(key), v);
        return v;
    }

    // A number without fraction or exponent that fits 64 bits; false (and
    // nothing read) for any other number.
    bool Integer(qint64& out) {
        const char* q = p;
        const bool negative = q < e && *q == '-';
        if (negative) ++q;
        const char* digits = q;
        // At most 18 digits are taken, since 999999999999999999 still fits a qint64. If a 19th
        // digit, a point or an exponent follows, the result is false and p stays put, so that
        // Number can read the text from its start.
        quint64 v = 0;
        while (q < e && *q >= '0' && *q <= '9' && q - digits < 18) v = v * 10 + quint64(*q++ - '0');
        if (q == digits || (q < e && ((*q >= '0' && *q <= '9') || *q == '.' || *q == 'e' || *q == 'E'))) return false;
        out = negative ? -qint64(v) : qint64(v);
        p = q;
        return true;
    }

    static QJsonValue Document(const char* a, const char* b) { return JsonValueOf(a, b); }

    TDateCache FOwnDates;
    TDateCache* FDates;
    // Gives '\0' at the end of the text, which matches none of the characters looked for, so a
    // cut-off packet ends in Fail without bounds checks at the callers.
    char Peek() const { return p < e ? *p : '\0'; }
    void Ws() {
        while (p < e && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
    }
    void Expect(char c) {
        if (Peek() != c) Fail("unexpected character");
        ++p;
    }
    void Literal(const char* word) {
        for (const char* w = word; *w; ++w) Expect(*w);
    }
    [[noreturn]] static void Fail(const char* what) { Malformed(QString::fromLatin1(what)); }

    // Collects every character a number could hold, then demands that from_chars uses them all:
    // "1-2" is collected whole, but from_chars stops behind the 1 and the read fails. A number too
    // large for a double, such as 1e999, fails too. from_chars ignores the locale, so the decimal
    // sign is always a point.
    double Number() {
        const char* start = p;
        while (p < e && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+' || *p == '.' ||
                         *p == 'e' || *p == 'E'))
            ++p;
        double d = 0;
        const auto r = std::from_chars(start, p, d);
        if (r.ec != std::errc() || r.ptr != p || start == p) Fail("number");
        return d;
    }

    // Leaves p behind the closing quote. Text without escapes is converted in one go; the first
    // backslash switches to the slower decoding below, which starts with the part already passed.
    QString String() {
        Expect('"');
        const char* start = p;
        while (p < e && *p != '"' && *p != '\\') ++p;
        if (p < e && *p == '"') {
            QString s = QString::fromUtf8(start, p - start);
            ++p;
            return s;
        }
        // Escapes: decode into UTF-16.
        QString out = QString::fromUtf8(start, p - start);
        // Plain bytes gather in run and are decoded together, since a UTF-8 character may take
        // several bytes. The flush before each escape keeps the text in order.
        QByteArray run;
        auto flush = [&] {
            if (!run.isEmpty()) { out += QString::fromUtf8(run); run.clear(); }
        };
        while (p < e && *p != '"') {
            if (*p != '\\') { run += *p++; continue; }
            flush();
            if (++p >= e) Fail("string");
            const char c = *p++;
            switch (c) {
            case '"': out += QLatin1Char('"'); break;
            case '\\': out += QLatin1Char('\\'); break;
            case '/': out += QLatin1Char('/'); break;
            case 'b': out += QLatin1Char('\b'); break;
            case 'f': out += QLatin1Char('\f'); break;
            case 'n': out += QLatin1Char('\n'); break;
            case 'r': out += QLatin1Char('\r'); break;
            case 't': out += QLatin1Char('\t'); break;
            case 'u': {
                if (e - p < 4) Fail("string escape");
                bool ok = false;
                const ushort u = QByteArray(p, 4).toUShort(&ok, 16);
                if (!ok) Fail("string escape");
                p += 4;
                out += QChar(u);
                break;
            }
            default:
                Fail("string escape");
            }
        }
        flush();
        Expect('"');
        return out;
    }

    // Skips a string, p on its opening quote: memchr to each quote, which
    // ends the string unless an odd run of backslashes stands before it.
    void SkipString() {
        // In "a\"b" the quote behind the a has one backslash before it and is passed over; in
        // "a\\" two stand before the last quote, so it ends the string.
        const char* q = p + 1;
        for (;;) {
            q = static_cast<const char*>(std::memchr(q, '"', size_t(e - q)));
            if (!q) Fail("unterminated string");
            const char* b = q;
            while (b > p + 1 && b[-1] == '\\') --b;
            if ((q - b) % 2 == 0) break;
            ++q;
        }
        p = q + 1;
    }

    // Moves p behind one value without converting it. Strings inside objects and arrays are
    // skipped as units, so a bracket in a text such as "a]" does not change the depth. A bare word
    // or number runs to the next comma, closing bracket or blank and is not checked here.
    void SkipValue() {
        const char c = Peek();
        if (c == '"') {
            SkipString();
        } else if (c == '{' || c == '[') {
            // Only quotes and brackets matter between the ends.
            static const auto kStops = [] {
                std::array<bool, 256> t{};
                for (unsigned char s : {'"', '[', ']', '{', '}'}) t[s] = true;
                return t;
            }();
            int depth = 0;
            while (p < e) {
                while (p < e && !kStops[static_cast<unsigned char>(*p)]) ++p;
                if (p >= e) break;
                const char d = *p;
                if (d == '"') { SkipString(); continue; }
                ++p;
                if (d == '{' || d == '[') ++depth;
                else if (--depth == 0) return;
            }
            Fail("unterminated value");
        } else {
            const char* start = p;
            while (p < e && *p != ',' && *p != '}' && *p != ']' && *p != ' ' && *p != '\n' && *p != '\r' &&
                   *p != '\t')
                ++p;
            if (p == start) Fail("value expected");
        }
    }

    const char* p;
    const char* e;
};

}  // namespace

// The text is needed only during this call: the reader and its views are gone when it returns.
TDataPacket PacketFromJson(const QByteArray& json) {
    return TPacketReader(json.constData(), json.constData() + json.size()).Read();
}
// ----------------------------------------------------------- packet stream

struct TPacketStream::TImpl {
    enum TState { Head, Rows, Tail, Whole };
    TState state = Head;
    QByteArray text;
    qsizetype at = 0;    // where reading goes on in text; what stands before is read
    bool comma = false;  // a row was read: the next one follows a comma
    TDataPacket packet;
    TDateCache dates;

    static const char* Ws(const char* p, const char* e) {
        while (p < e && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
        return p;
    }

    // Past the array or object that opens at p; null while its text is not all in.
    static const char* ValueEnd(const char* p, const char* e) {
        int depth = 0;
        while (p < e) {
            const char c = *p;
            if (c == '"') {
                const char* from = ++p;
                for (;;) {
                    const char* q = static_cast<const char*>(std::memchr(p, '"', size_t(e - p)));
                    if (!q) return nullptr;
                    const char* b = q;
                    while (b > from && b[-1] == '\\') --b;
                    p = q + 1;
                    if ((q - b) % 2 == 0) break;
                }
                continue;
            }
            if (c == '[' || c == '{') ++depth;
            else if ((c == ']' || c == '}') && --depth == 0) return p + 1;
            ++p;
        }
        return nullptr;
    }

    // Matches `word` at p (moving past it); false when it is not there, or
    // while too little text is in to tell, and then `wait` is set.
    static bool Word(const char*& p, const char* e, const char* word, bool& wait) {
        const size_t n = std::strlen(word);
        if (size_t(e - p) < n) {
            wait = std::memcmp(p, word, size_t(e - p)) == 0;
            return false;
        }
        if (std::memcmp(p, word, n) != 0) return false;
        p += n;
        return true;
    }

    // {"fields":[...],"rows":[ : the fields are read and the rows follow;
    // any other start keeps the text whole.
    void ReadHead() {
        const char* base = text.constData();
        const char* e = base + text.size();
        const char* p = base;
        bool wait = false;
        const auto step = [&](const char* word) {
            p = Ws(p, e);
            return Word(p, e, word, wait);
        };
        if (!step("{") || !step("\"fields\"") || !step(":")) {
            if (!wait) state = Whole;
            return;
        }
        p = Ws(p, e);
        if (p == e) return;
        if (*p != '[') {
            state = Whole;
            return;
        }
        const char* fields = p;
        const char* fieldsEnd = ValueEnd(p, e);
        if (!fieldsEnd) return;
        p = fieldsEnd;
        if (!step(",") || !step("\"rows\"") || !step(":") || !step("[")) {
            if (!wait) state = Whole;
            return;
        }
        packet.fields = FieldsFromJson(JsonValueOf(fields, fieldsEnd));
        at = p - base;
        state = Rows;
    }

    void ReadRows() {
        const char* base = text.constData();
        const char* e = base + text.size();
        for (;;) {
            const char* p = Ws(base + at, e);
            if (p == e) break;
            if (*p == ']') {
                at = p + 1 - base;
                state = Tail;
                break;
            }
            if (comma) {
                if (*p != ',') Malformed(QStringLiteral("rows"));
                p = Ws(p + 1, e);
                if (p == e) break;
            }
            if (*p != '[') Malformed(QStringLiteral("rows"));
            const char* end = ValueEnd(p, e);
            if (!end) break;
            TPacketReader(p, end, &dates).Row(packet.fields, packet.rows);
            comma = true;
            at = end - base;
        }
        // The text read goes, so that a long packet is never held whole.
        if (at >= (qsizetype(1) << 20)) {
            text.remove(0, at);
            at = 0;
        }
    }
};

TPacketStream::TPacketStream() : d(std::make_unique<TImpl>()) {}
TPacketStream::~TPacketStream() = default;

void TPacketStream::Append(const char* data, qsizetype size) {
    d->text.append(data, size);
    if (d->state == TImpl::Head) d->ReadHead();
    if (d->state == TImpl::Rows) d->ReadRows();
}

bool TPacketStream::Whole() const { return d->state == TImpl::Whole || d->state == TImpl::Head; }

const QByteArray& TPacketStream::Text() const { return d->text; }

TDataPacket TPacketStream::Finish() {
    switch (d->state) {
    case TImpl::Head:
    case TImpl::Whole:
        return PacketFromJson(d->text);
    case TImpl::Rows:
        Malformed(QStringLiteral("rows"));
    case TImpl::Tail:
        break;
    }
    if (d->text.mid(d->at).trimmed() != "}") Malformed(QStringLiteral("text after the rows"));
    return std::move(d->packet);
}

QJsonArray ParamsToJson(const std::vector<TParamValue>& params) {
    QJsonArray a;
    for (const TParamValue& p : params) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), p.name);
        o.insert(QStringLiteral("type"), FieldTypeName(p.type));
        o.insert(QStringLiteral("value"), VariantToJson(p.value));
        a.append(o);
    }
    return a;
}

// Unlike the other lists, a missing or null one is valid and means no parameters. A parameter
// without a "value" key gets Null().
std::vector<TParamValue> ParamsFromJson(const QJsonValue& v) {
    std::vector<TParamValue> out;
    if (v.isUndefined() || v.isNull()) return out;
    if (!v.isArray()) Malformed(QStringLiteral("params"));
    for (const QJsonValue& pv : v.toArray()) {
        const QJsonObject o = pv.toObject();
        TParamValue p;
        p.name = o.value(QLatin1String("name")).toString();
        p.type = FieldTypeFromName(o.value(QLatin1String("type")).toString());
        p.value = o.contains(QLatin1String("value")) ? JsonToVariant(o.value(QLatin1String("value"))) : Null();
        out.push_back(std::move(p));
    }
    return out;
}

// Old and new values are written by VariantListToJson, without the field types that CellToJson
// goes by, and DeltaFromJson reads them back with JsonToVariantList.
QJsonObject DeltaToJson(const TDelta& d) {
    QJsonObject o;
    o.insert(QStringLiteral("fields"), FieldsToJson(d.fields));
    QJsonArray rows;
    for (const TDeltaRow& r : d.rows) {
        QJsonObject ro;
        ro.insert(QStringLiteral("kind"), r.kind == TDeltaRow::Insert   ? QStringLiteral("insert")
                                          : r.kind == TDeltaRow::Delete ? QStringLiteral("delete")
                                                                        : QStringLiteral("modify"));
        ro.insert(QStringLiteral("old"), VariantListToJson(r.oldValues));
        ro.insert(QStringLiteral("new"), VariantListToJson(r.newValues));
        rows.append(ro);
    }
    o.insert(QStringLiteral("rows"), rows);
    return o;
}

TDelta DeltaFromJson(const QJsonObject& o) {
    TDelta d;
    d.fields = FieldsFromJson(o.value(QLatin1String("fields")));
    const QJsonValue rows = o.value(QLatin1String("rows"));
    if (!rows.isArray()) Malformed(QStringLiteral("delta rows"));
    for (const QJsonValue& rv : rows.toArray()) {
        const QJsonObject ro = rv.toObject();
        TDeltaRow r;
        // An unknown or missing kind is refused rather than left at TDeltaRow's default of Modify,
        // which would turn the row into a different operation.
        const QString kind = ro.value(QLatin1String("kind")).toString();
        if (kind == QLatin1String("insert")) r.kind = TDeltaRow::Insert;
        else if (kind == QLatin1String("delete")) r.kind = TDeltaRow::Delete;
        else if (kind == QLatin1String("modify")) r.kind = TDeltaRow::Modify;
        else Malformed(QStringLiteral("delta row kind"));
        r.oldValues = JsonToVariantList(ro.value(QLatin1String("old")));
        r.newValues = JsonToVariantList(ro.value(QLatin1String("new")));
        d.rows.push_back(std::move(r));
    }
    return d;
}

QJsonArray ApplyErrorsToJson(const std::vector<TApplyError>& errors) {
    QJsonArray a;
    for (const TApplyError& e : errors) {
        QJsonObject o;
        // An index into TDelta::rows, so DeltaToJson and DeltaFromJson have to keep the rows in
        // order for it to mean the same on both sides.
        o.insert(QStringLiteral("row"), e.row);
        o.insert(QStringLiteral("message"), e.message);
        o.insert(QStringLiteral("errorCode"), e.errorCode);
        o.insert(QStringLiteral("current"), VariantListToJson(e.current));
        a.append(o);
    }
    return a;
}

std::vector<TApplyError> ApplyErrorsFromJson(const QJsonValue& v) {
    std::vector<TApplyError> out;
    if (!v.isArray()) Malformed(QStringLiteral("apply errors"));
    for (const QJsonValue& ev : v.toArray()) {
        const QJsonObject o = ev.toObject();
        TApplyError e;
        // A missing row number becomes -1, the default of TApplyError, and not 0, which would
        // blame the first row of the delta.
        e.row = o.value(QLatin1String("row")).toInt(-1);
        e.message = o.value(QLatin1String("message")).toString();
        e.errorCode = o.value(QLatin1String("errorCode")).toInt();
        e.current = JsonToVariantList(o.value(QLatin1String("current")));
        out.push_back(std::move(e));
    }
    return out;
}
