#include "remote/VariantJson.h"

#include "core/Exceptions.h"
#include "core/Variant.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QStringList>
#include <QTime>
#include <QTimeZone>
#include <cmath>
#include <limits>

namespace {

QJsonObject Tagged(const char* tag, const QJsonValue& value = QJsonValue::Undefined) {
    QJsonObject o;
    o.insert(QStringLiteral("t"), QLatin1String(tag));
    if (!value.isUndefined()) o.insert(QStringLiteral("v"), value);
    return o;
}

QJsonValue DoubleToJson(double d) {
    if (std::isnan(d)) return QStringLiteral("nan");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    if (d == 0 && std::signbit(d)) return QStringLiteral("-0");  // JSON text would lose the sign
    return d;
}

double DoubleFromJson(const QJsonValue& v) {
    if (v.isDouble()) return v.toDouble();
    const QString s = v.toString();
    if (s == QLatin1String("nan")) return std::numeric_limits<double>::quiet_NaN();
    if (s == QLatin1String("inf")) return std::numeric_limits<double>::infinity();
    if (s == QLatin1String("-inf")) return -std::numeric_limits<double>::infinity();
    if (s == QLatin1String("-0")) return -0.0;
    throw EConvertError(QStringLiteral("Invalid floating value on the wire"));
}

[[noreturn]] void Malformed(const QString& what) {
    throw EConvertError(QStringLiteral("Malformed variant on the wire: ") + what);
}

}  // namespace

QString DateTimeToWire(const QDateTime& dt) { return dt.toString(Qt::ISODateWithMs); }

namespace {
// "yyyy-MM-dd", then optionally a 'T' or a blank and "HH:mm:ss" with an
// optional ".zzz": the forms the server writes, read without Qt's general
// parser (a packet holds one per row and date column). Anything else,
// offsets and zone names included, is left to the general parser.
bool Digits(const QString& s, int at, int count, int& out) {
    out = 0;
    for (int i = at; i < at + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9') return false;
        out = out * 10 + (c - u'0');
    }
    return true;
}

bool FastDateTime(const QString& s, QDateTime& out) {
    const int n = int(s.size());
    if (n != 10 && n != 19 && n != 23) return false;
    int y, mo, d, h = 0, mi = 0, se = 0, ms = 0;
    if (!Digits(s, 0, 4, y) || s[4] != u'-' || !Digits(s, 5, 2, mo) || s[7] != u'-' || !Digits(s, 8, 2, d))
        return false;
    if (n >= 19) {
        if ((s[10] != u'T' && s[10] != u' ') || !Digits(s, 11, 2, h) || s[13] != u':' || !Digits(s, 14, 2, mi) ||
            s[16] != u':' || !Digits(s, 17, 2, se))
            return false;
        if (n == 23 && (s[19] != u'.' || !Digits(s, 20, 3, ms))) return false;
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, se, ms);
    if (!date.isValid() || !time.isValid()) return false;
    out = QDateTime(date, time);
    return out.isValid();
}
}  // namespace

QDateTime DateTimeFromWire(const QString& s) {
    QDateTime fast;
    if (FastDateTime(s, fast)) return fast;
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid() && s.size() >= 10 && s.size() > 10 && s[10] == QLatin1Char(' ')) {
        QString t = s;
        t[10] = QLatin1Char('T');
        dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    }
    if (!dt.isValid() && s.size() == 10) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid()) dt = d.startOfDay();
    }
    return dt;
}

QJsonValue VariantToJson(const QVariant& v) {
    if (!v.isValid()) return Tagged("empty");
    if (VarIsNull(v)) return Tagged("null");
    switch (v.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
        return Tagged("i2", v.toInt());
    case QMetaType::UShort:
    case QMetaType::Int:
        return Tagged("i4", v.toInt());
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
        return Tagged("i8", QString::number(v.toLongLong()));
    case QMetaType::ULongLong:
        return Tagged("i8", QString::number(v.toULongLong()));
    case QMetaType::Bool:
        return Tagged("bool", v.toBool());
    case QMetaType::Float:
    case QMetaType::Double:
        return Tagged("f8", DoubleToJson(v.toDouble()));
    case QMetaType::QString:
        return Tagged("str", v.toString());
    case QMetaType::QChar:
        return Tagged("str", QString(v.toChar()));
    case QMetaType::QByteArray:
        return Tagged("bytes", QString::fromLatin1(v.toByteArray().toBase64()));
    case QMetaType::QDate:
        return Tagged("date", v.toDate().toString(Qt::ISODate));
    case QMetaType::QTime:
        return Tagged("time", v.toTime().toString(Qt::ISODateWithMs));
    case QMetaType::QDateTime:
        return Tagged("datetime", DateTimeToWire(v.toDateTime()));
    case QMetaType::QVariantList:
        return Tagged("array", VariantListToJson(v.toList()));
    case QMetaType::QStringList: {
        QVariantList l;
        for (const QString& s : v.toStringList()) l << s;
        return Tagged("array", VariantListToJson(l));
    }
    default:
        break;
    }
    throw EConvertError(QStringLiteral("Variant kind %1 cannot be sent to the server")
                            .arg(QString::fromLatin1(v.metaType().name())));
}

QVariant JsonToVariant(const QJsonValue& j) {
    if (!j.isObject()) Malformed(QStringLiteral("not a tagged object"));
    const QJsonObject o = j.toObject();
    const QString t = o.value(QLatin1String("t")).toString();
    const QJsonValue v = o.value(QLatin1String("v"));
    if (t == QLatin1String("empty")) return Unassigned();
    if (t == QLatin1String("null")) return Null();
    if (t == QLatin1String("i2")) {
        if (!v.isDouble()) Malformed(t);
        const double d = v.toDouble();
        if (d != std::floor(d) || d < -32768 || d > 32767) Malformed(t);
        return QVariant::fromValue(short(d));
    }
    if (t == QLatin1String("i4")) {
        if (!v.isDouble()) Malformed(t);
        const double d = v.toDouble();
        if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) Malformed(t);
        return QVariant(int(d));
    }
    if (t == QLatin1String("i8")) {
        bool ok = false;
        const qlonglong n = v.isString() ? v.toString().toLongLong(&ok) : 0;
        if (!ok) Malformed(t);
        return QVariant(n);
    }
    if (t == QLatin1String("bool")) {
        if (!v.isBool()) Malformed(t);
        return QVariant(v.toBool());
    }
    if (t == QLatin1String("f8")) return QVariant(DoubleFromJson(v));
    if (t == QLatin1String("str")) {
        if (!v.isString()) Malformed(t);
        return QVariant(v.toString());
    }
    if (t == QLatin1String("bytes")) {
        if (!v.isString()) Malformed(t);
        auto r = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!r) Malformed(t);
        return QVariant(*r);
    }
    if (t == QLatin1String("date")) {
        const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
        if (!d.isValid()) Malformed(t);
        return QVariant(d);
    }
    if (t == QLatin1String("time")) {
        QTime tm = QTime::fromString(v.toString(), Qt::ISODateWithMs);
        if (!tm.isValid()) tm = QTime::fromString(v.toString(), Qt::ISODate);
        if (!tm.isValid()) Malformed(t);
        return QVariant(tm);
    }
    if (t == QLatin1String("datetime")) {
        const QDateTime dt = DateTimeFromWire(v.toString());
        if (!dt.isValid()) Malformed(t);
        return QVariant(dt);
    }
    if (t == QLatin1String("array")) {
        if (!v.isArray()) Malformed(t);
        return QVariant(JsonToVariantList(v));
    }
    Malformed(QStringLiteral("unknown tag '%1'").arg(t));
}

QJsonArray VariantListToJson(const QVariantList& list) {
    QJsonArray a;
    for (const QVariant& v : list) a.append(VariantToJson(v));
    return a;
}

QVariantList JsonToVariantList(const QJsonValue& j) {
    if (!j.isArray()) Malformed(QStringLiteral("not an array"));
    QVariantList out;
    const QJsonArray a = j.toArray();
    out.reserve(a.size());
    for (const QJsonValue& v : a) out.append(JsonToVariant(v));
    return out;
}
