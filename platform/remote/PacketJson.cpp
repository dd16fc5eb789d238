#include "PacketJson.h"

#include "Exceptions.h"
#include "Variant.h"
#include "VariantJson.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QTime>
#include <cmath>

namespace {

[[noreturn]] void Malformed(const QString& what) {
    throw EConvertError(QStringLiteral("Malformed data packet: ") + what);
}

bool IsText(TFieldType t) {
    switch (t) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
        return true;
    default:
        return false;
    }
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

QJsonValue CellToJson(const QVariant& v, TFieldType type) {
    if (VarIsClear(v)) return QJsonValue::Null;
    const int id = v.metaType().id();
    if (IsText(type) && id == QMetaType::QString) return v.toString();
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        if (id == QMetaType::Short || id == QMetaType::Int || id == QMetaType::UShort) return v.toInt();
        break;
    case TFieldType::ftFloat:
        if (id == QMetaType::Double || id == QMetaType::Float || id == QMetaType::Int || id == QMetaType::Short) {
            const double d = v.toDouble();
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
        if (c.isDouble()) return QString::number(c.toDouble(), 'g', 17);
        break;
    case TFieldType::ftSmallint:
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
    for (const QVariantList& r : p.rows) {
        QJsonArray row;
        for (qsizetype i = 0; i < r.size(); ++i)
            row.append(CellToJson(r[i], size_t(i) < p.fields.size() ? p.fields[size_t(i)].type : TFieldType::ftUnknown));
        rows.append(row);
    }
    o.insert(QStringLiteral("rows"), rows);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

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

TDataPacket PacketFromJson(const QByteArray& json) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) Malformed(err.errorString());
    return PacketFromJson(doc.object());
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
        e.row = o.value(QLatin1String("row")).toInt(-1);
        e.message = o.value(QLatin1String("message")).toString();
        e.errorCode = o.value(QLatin1String("errorCode")).toInt();
        e.current = JsonToVariantList(o.value(QLatin1String("current")));
        out.push_back(std::move(e));
    }
    return out;
}
