#include "peers/appserver/PacketWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

// Splits a declaration into an upper-cased base name and its first number: "varchar(40)" gives
// VARCHAR and 40, "NUMERIC(10,2)" gives NUMERIC and 10, which the numeric branch ignores. A text
// that doesn't fit the pattern is looked up whole, with length 0.
TColumnType ColumnTypeFromDecl(const QString& declared) {
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z0-9_ ]*?)\\s*(?:\\(\\s*(\\d+)[^)]*\\))?\\s*$"));
    const auto m = re.match(declared);
    const QString base = (m.hasMatch() ? m.captured(1) : declared).trimmed().toUpper();
    const int n = m.hasMatch() ? m.captured(2).toInt() : 0;
    using T = TFieldType;
    // A missing or zero length becomes 255, so a string column never gets size 0 from here.
    auto sized = [&](T t) { return TColumnType{t, n > 0 ? n : 255}; };
    if (base.isEmpty()) return {};
    if (base == QLatin1String("NVARCHAR") || base == QLatin1String("NVARCHAR2") ||
        base == QLatin1String("NATIONAL VARCHAR"))
        return sized(T::ftWideString);
    if (base == QLatin1String("NCHAR") || base == QLatin1String("NATIONAL CHAR")) return sized(T::ftFixedWideChar);
    if (base == QLatin1String("VARCHAR") || base == QLatin1String("VARCHAR2") ||
        base == QLatin1String("CHARACTER VARYING"))
        return sized(T::ftString);
    if (base == QLatin1String("CHAR") || base == QLatin1String("CHARACTER")) {
        TColumnType t = sized(T::ftFixedChar);
        // CHAR without a length means one character in SQL, so the 255 default is overridden.
        // WritePacket pads to this size, and 255 would add blanks to every value.
        if (n == 0) t.size = 1;
        return t;
    }
    if (base == QLatin1String("SMALLINT") || base == QLatin1String("TINYINT")) return {T::ftSmallint, 0};
    if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") || base == QLatin1String("MEDIUMINT"))
        return {T::ftInteger, 0};
    // BIGINT goes out as ftFloat, in line with expression columns, whose integers beyond 32 bits
    // also make the field ftFloat.
    if (base == QLatin1String("BIGINT") || base == QLatin1String("FLOAT") || base == QLatin1String("DOUBLE") ||
        base == QLatin1String("DOUBLE PRECISION") || base == QLatin1String("REAL") ||
        base == QLatin1String("NUMERIC") || base == QLatin1String("DECIMAL") || base == QLatin1String("NUMBER"))
        return {T::ftFloat, 0};
    if (base == QLatin1String("DATE")) return {T::ftDate, 0};
    if (base == QLatin1String("TIME")) return {T::ftTime, 0};
    if (base == QLatin1String("DATETIME") || base == QLatin1String("TIMESTAMP")) return {T::ftDateTime, 0};
    if (base == QLatin1String("TEXT") || base == QLatin1String("CLOB") || base == QLatin1String("MEMO") ||
        base == QLatin1String("LONG"))
        return {T::ftMemo, 0};
    if (base == QLatin1String("NTEXT") || base == QLatin1String("NCLOB")) return {T::ftWideMemo, 0};
    if (base == QLatin1String("BLOB") || base == QLatin1String("IMAGE") || base == QLatin1String("BYTEA"))
        return {T::ftBlob, 0};
    if (base == QLatin1String("BOOLEAN") || base == QLatin1String("BOOL") || base == QLatin1String("BIT"))
        return {T::ftBoolean, 0};
    // An unlisted name yields ftUnknown. WritePacket then treats the column like an expression and
    // types it by its values.
    return {};
}

std::vector<TTableColumn> TableColumns(sqlite3* db, const QString& table) {
    std::vector<TTableColumn> out;
    if (table.isEmpty()) return out;
    TStatement st(db, QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)"));
    st.Bind(1, table);
    while (st.Step())
        out.push_back({st.Column(0).toString(), st.Column(1).toString(), st.Column(2).toInt() != 0, st.Column(3).toInt()});
    return out;
}

namespace {

// The packet's text as it is written: a buffer written through a pointer,
// grown when a piece would not fit (a piece's room is asked for first).
class TJsonOut {
public:
    explicit TJsonOut(qsizetype capacity) {
        FBuf.resize(std::max<qsizetype>(capacity, 64));
        FData = FBuf.data();
    }
    // Room for n more bytes, where the next piece goes; Advance by what was used.
    char* Room(qsizetype n) {
        if (FUsed + n > FBuf.size()) {
            FBuf.resize(std::max(FBuf.size() * 2, FUsed + n));
            FData = FBuf.data();
        }
        return FData + FUsed;
    }
    void Advance(qsizetype n) { FUsed += n; }
    void Put(char c) { *Room(1) = c; ++FUsed; }
    void Put(const char* s, qsizetype n) {
        std::memcpy(Room(n), s, size_t(n));
        FUsed += n;
    }
    void Put(const QByteArray& b) { Put(b.constData(), b.size()); }
    template <size_t N>
    void Lit(const char (&s)[N]) { Put(s, qsizetype(N - 1)); }
    qsizetype Size() const { return FUsed; }
    // The text written so far; Clear starts over keeping the buffer.
    QByteArray& Text() {
        FBuf.resize(FUsed);
        return FBuf;
    }
    void Clear() {
        FUsed = 0;
        FBuf.resize(FBuf.capacity());
        FData = FBuf.data();
    }

private:
    QByteArray FBuf;
    char* FData = nullptr;
    qsizetype FUsed = 0;
};

// The text as a JSON string; pad blanks are added inside the quotes.
void AppendJsonString(TJsonOut& out, const char* s, int n, int pad = 0) {
    pad = std::max(pad, 0);
    char* const start = out.Room(qsizetype(n) * 6 + pad + 2);
    char* w = start;
    *w++ = '"';
    static const char hex[] = "0123456789abcdef";
    int run = 0;  // start of the characters that need no escape
    for (int i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        std::memcpy(w, s + run, size_t(i - run));
        w += i - run;
        run = i + 1;
        *w++ = '\\';
        switch (c) {
        case '"': *w++ = '"'; break;
        case '\\': *w++ = '\\'; break;
        case '\n': *w++ = 'n'; break;
        case '\r': *w++ = 'r'; break;
        case '\t': *w++ = 't'; break;
        default:
            *w++ = 'u';
            *w++ = '0';
            *w++ = '0';
            *w++ = hex[c >> 4];
            *w++ = hex[c & 15];
        }
    }
    std::memcpy(w, s + run, size_t(n - run));
    w += n - run;
    std::memset(w, ' ', size_t(pad));
    w += pad;
    *w++ = '"';
    out.Advance(w - start);
}

void AppendInteger(TJsonOut& out, qint64 v) {
    char* w = out.Room(24);
    out.Advance(std::to_chars(w, w + 24, v).ptr - w);
}

// A blob column of the current row, as a base64 JSON string.
void AppendBlob(TJsonOut& out, sqlite3_stmt* h, int column) {
    const QByteArray b(static_cast<const char*>(sqlite3_column_blob(h, column)), sqlite3_column_bytes(h, column));
    out.Put('"');
    out.Put(b.toBase64());
    out.Put('"');
}

// Counts code points by skipping continuation bytes (10xxxxxx): "ñ" is two bytes but counts as 1.
// Field sizes and padding are in characters, so byte lengths would be wrong for them.
int Utf8Length(const char* s, int n) {
    int chars = 0;
    for (int i = 0; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++chars;
    return chars;
}

void AppendDouble(TJsonOut& out, double d) {
    if (std::isfinite(d)) {
        char* w = out.Room(32);
        out.Advance(std::to_chars(w, w + 32, d).ptr - w);  // the shortest exact form
    } else {
        out.Lit("{\"t\":\"f8\",\"v\":\"");
        out.Put(std::isnan(d) ? QByteArray("nan") : d > 0 ? QByteArray("inf") : QByteArray("-inf"));
        out.Lit("\"}");
    }
}

// What is known about one output column. With declared set, the type is fixed before the first
// row; otherwise the saw flags and maxChars gather evidence row by row and the type is chosen
// after the last one.
struct TColumnInfo {
    TFieldMeta meta;
    bool declared = false;
    bool fixed = false;
    // Expression columns: what their values turned out to be.
    bool sawText = false, sawReal = false, sawInt = false, sawBlob = false, bigInt = false;
    int maxChars = 0;
};

// Columns written as JSON text: strings, memos and the date kinds.
bool IsTextType(TFieldType t) {
    return IsStringType(t) || t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime;
}

}  // namespace

QByteArray WritePacket(sqlite3* db, TStatement& st, const TPacketOptions& options, const TPacketFlush& flush) {
    sqlite3_stmt* h = st.Handle();
    const int n = st.ColumnCount();
    const std::vector<TTableColumn> mainColumns = TableColumns(db, options.mainTable);
    QStringList keys = options.keyFields;
    if (keys.isEmpty()) {
        std::vector<const TTableColumn*> pk;
        for (const TTableColumn& c : mainColumns)
            if (c.pk > 0) pk.push_back(&c);
        std::sort(pk.begin(), pk.end(), [](auto a, auto b) { return a->pk < b->pk; });
        for (auto* c : pk) keys << c->name;
    }
    std::vector<TColumnInfo> cols(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        TColumnInfo& c = cols[size_t(i)];
        c.meta.name = QString::fromUtf8(sqlite3_column_name(h, i));
        const char* decl = sqlite3_column_decltype(h, i);
        const TColumnType t = ColumnTypeFromDecl(decl ? QString::fromUtf8(decl) : QString());
        c.declared = t.type != TFieldType::ftUnknown;
        c.meta.type = t.type;
        c.meta.size = t.size;
        c.fixed = t.type == TFieldType::ftFixedChar || t.type == TFieldType::ftFixedWideChar;
        const char* table = sqlite3_column_table_name(h, i);
        const char* origin = sqlite3_column_origin_name(h, i);
        const bool ofMain = table && !options.mainTable.isEmpty() &&
                            options.mainTable.compare(QString::fromUtf8(table), Qt::CaseInsensitive) == 0;
        c.meta.readOnly = !ofMain;
        if (ofMain && origin) {
            const QString o = QString::fromUtf8(origin);
            c.meta.key = keys.contains(o, Qt::CaseInsensitive);
            for (const TTableColumn& mc : mainColumns)
                if (mc.name.compare(o, Qt::CaseInsensitive) == 0) c.meta.required = mc.notNull;
        }
    }

    // Field names are unique in a packet: a repeated column name (a join's
    // "SELECT *") gets "_1", "_2"... as the platform's providers do.
    {
        QSet<QString> used;
        for (int i = 0; i < n; ++i) {
            const QString base = cols[size_t(i)].meta.name;
            QString name = base;
            for (int suffix = 1; used.contains(name.toUpper()); ++suffix) name = base + QLatin1Char('_') + QString::number(suffix);
            used.insert(name.toUpper());
            cols[size_t(i)].meta.name = name;
        }
    }

    // The field list, once every column's type is known.
    const auto fieldsJson = [&cols] {
        QJsonArray fields;
        for (TColumnInfo& c : cols) {
            if (!c.declared) {
                using T = TFieldType;
                if (c.sawBlob) c.meta.type = T::ftBlob;
                else if (c.sawText) { c.meta.type = T::ftString; c.meta.size = std::max(c.maxChars, 1); }
                else if (c.sawReal || c.bigInt) c.meta.type = T::ftFloat;
                else if (c.sawInt) c.meta.type = T::ftInteger;
                else { c.meta.type = T::ftString; c.meta.size = 1; }
            }
            QJsonObject o;
            o.insert(QStringLiteral("name"), c.meta.name);
            o.insert(QStringLiteral("type"), FieldTypeName(c.meta.type));
            o.insert(QStringLiteral("size"), c.meta.size);
            o.insert(QStringLiteral("required"), c.meta.required);
            o.insert(QStringLiteral("key"), c.meta.key);
            o.insert(QStringLiteral("readOnly"), c.meta.readOnly);
            fields.append(o);
        }
        return QJsonDocument(fields).toJson(QJsonDocument::Compact);
    };
    // With every column declared the fields go first, so that a reader can
    // turn the rows into values as they come; an expression column's type is
    // known only once all rows are read, and then the fields go last.
    const bool fieldsFirst = std::all_of(cols.begin(), cols.end(), [](const TColumnInfo& c) { return c.declared; });

    TJsonOut out(flush ? kPacketFlushBytes + (kPacketFlushBytes >> 2) : 1 << 16);
    if (fieldsFirst) out.Put("{\"fields\":" + fieldsJson() + ",\"rows\":[");
    else out.Lit("{\"rows\":[");
    bool firstRow = true;
    while (st.Step()) {
        if (firstRow) out.Put('[');
        else out.Lit(",[");
        firstRow = false;
        for (int i = 0; i < n; ++i) {
            if (i) out.Put(',');
            TColumnInfo& c = cols[size_t(i)];
            if (c.declared && IsTextType(c.meta.type)) {
                // No text is SQL NULL: one call less per value.
                const char* s = reinterpret_cast<const char*>(sqlite3_column_text(h, i));
                if (!s) {
                    out.Lit("null");
                    continue;
                }
                const int len = sqlite3_column_bytes(h, i);
                AppendJsonString(out, s, len, c.fixed ? c.meta.size - Utf8Length(s, len) : 0);
                continue;
            }
            const int kind = sqlite3_column_type(h, i);
            if (kind == SQLITE_NULL) {
                out.Lit("null");
                continue;
            }
            if (!c.declared) {
                if (kind == SQLITE_INTEGER) {
                    const sqlite3_int64 v = sqlite3_column_int64(h, i);
                    c.sawInt = true;
                    if (v < INT32_MIN || v > INT32_MAX) c.bigInt = true;
                    AppendInteger(out, v);
                } else if (kind == SQLITE_FLOAT) {
                    c.sawReal = true;
                    AppendDouble(out, sqlite3_column_double(h, i));
                } else if (kind == SQLITE_TEXT) {
                    const char* s = reinterpret_cast<const char*>(sqlite3_column_text(h, i));
                    const int len = sqlite3_column_bytes(h, i);
                    c.sawText = true;
                    c.maxChars = std::max(c.maxChars, Utf8Length(s, len));
                    AppendJsonString(out, s, len);
                } else {
                    c.sawBlob = true;
                    AppendBlob(out, h, i);
                }
                continue;
            }
            const TFieldType t = c.meta.type;
            if (t == TFieldType::ftBlob) {
                AppendBlob(out, h, i);
            } else if (t == TFieldType::ftSmallint || t == TFieldType::ftInteger || t == TFieldType::ftBoolean) {
                if (kind == SQLITE_INTEGER) {
                    const sqlite3_int64 v = sqlite3_column_int64(h, i);
                    if (t == TFieldType::ftBoolean) {
                        if (v) out.Lit("true");
                        else out.Lit("false");
                    } else if ((t == TFieldType::ftSmallint && (v < -32768 || v > 32767)) || v < INT32_MIN || v > INT32_MAX) {
                        out.Put("{\"t\":\"i8\",\"v\":\"" + QByteArray::number(qlonglong(v)) + "\"}");
                    } else {
                        AppendInteger(out, v);
                    }
                } else if (kind == SQLITE_FLOAT) {
                    AppendDouble(out, sqlite3_column_double(h, i));
                } else {
                    AppendJsonString(out, reinterpret_cast<const char*>(sqlite3_column_text(h, i)), sqlite3_column_bytes(h, i));
                }
            } else {  // ftFloat
                if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT) AppendDouble(out, sqlite3_column_double(h, i));
                else AppendJsonString(out, reinterpret_cast<const char*>(sqlite3_column_text(h, i)), sqlite3_column_bytes(h, i));
            }
        }
        out.Put(']');
        if (flush && out.Size() >= kPacketFlushBytes) {
            flush(out.Text());
            out.Clear();
        }
    }
    if (fieldsFirst) out.Lit("]}");
    else out.Put("],\"fields\":" + fieldsJson() + '}');
    return std::move(out.Text());
}
