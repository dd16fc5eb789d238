// The client dataset's XML data packet: METADATA with one FIELD per data
// column, ROWDATA with one ROW per record (null values are left out; memo
// and blob values are base64; dates yyyymmdd, times hh:nn:sszzz).
#include "dataset/DBClient.h"
#include <QFile>
#include <memory>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

struct TypeName {
    TFieldType type;
    const char* name;
    const char* subtype;
};
// Used in both directions: XMLData looks up a row by type, SetXMLData by name and subtype
// together, so each pair must be unique and a type must be listed to make the round trip. A null
// subtype stands for an absent SUBTYPE attribute.
const TypeName kTypes[] = {
    {TFieldType::ftString, "string", nullptr},        {TFieldType::ftFixedChar, "string", "FixedChar"},
    {TFieldType::ftWideString, "string.uni", nullptr}, {TFieldType::ftFixedWideChar, "string.uni", "FixedChar"},
    {TFieldType::ftSmallint, "i2", nullptr},           {TFieldType::ftInteger, "i4", nullptr},
    {TFieldType::ftFloat, "r8", nullptr},              {TFieldType::ftBoolean, "boolean", nullptr},
    {TFieldType::ftDate, "date", nullptr},             {TFieldType::ftTime, "time", nullptr},
    {TFieldType::ftDateTime, "dateTime", nullptr},     {TFieldType::ftMemo, "bin.hex", "Text"},
    {TFieldType::ftWideMemo, "bin.hex", "WideText"},   {TFieldType::ftBlob, "bin.hex", "Binary"},
};

bool IsWide(TFieldType t) { return t == TFieldType::ftWideString || t == TFieldType::ftFixedWideChar; }

// Milliseconds follow the seconds with no separator, padded to three digits so that ParseValue can
// cut at fixed positions: 9:05:07 and 42 ms gives 09:05:07042.
QString TimeText(const QTime& t) { return t.toString(QStringLiteral("HH:mm:ss")) + QString::number(t.msec()).rightJustified(3, u'0'); }

// Expects a value that is not null and already in the column's form; XMLData filters and converts
// first.
QString ValueText(const TFieldMeta& m, const QVariant& v) {
    switch (m.type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: return QString::number(v.toLongLong());
    // Seventeen significant digits are enough for a finite double to read back as the same number.
    case TFieldType::ftFloat: return QString::number(v.toDouble(), 'g', 17);
    case TFieldType::ftBoolean: return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TFieldType::ftDate: return v.toDateTime().date().toString(QStringLiteral("yyyyMMdd"));
    case TFieldType::ftTime: return TimeText(v.toDateTime().time());
    case TFieldType::ftDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.date().toString(QStringLiteral("yyyyMMdd")) + u'T' + TimeText(dt.time());
    }
    case TFieldType::ftMemo: return v.toString().toUtf8().toBase64();
    case TFieldType::ftWideMemo: {
        const QString s = v.toString();
        // Two bytes per UTF-16 unit in the machine's byte order, without a terminator: "ab"
        // becomes 4 bytes. ParseValue halves the count again.
        return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2).toBase64();
    }
    case TFieldType::ftBlob: return v.toByteArray().toBase64();
    default: return v.toString();
    }
}

// Inverse of ValueText, so a change to a format must be made in both. Unreadable numbers come back
// as 0 rather than raising an error.
QVariant ParseValue(const TFieldMeta& m, const QString& s) {
    auto time = [](const QString& t) {
        // The first eight characters are the clock time and the next three the milliseconds, so
        // 09:05:07042 becomes 09:05:07 plus 42 ms.
        QTime r = QTime::fromString(t.left(8), QStringLiteral("HH:mm:ss"));
        return r.addMSecs(t.mid(8, 3).toInt());
    };
    switch (m.type) {
    case TFieldType::ftSmallint: return QVariant::fromValue(short(s.toInt()));
    case TFieldType::ftInteger: return s.toInt();
    case TFieldType::ftFloat: return s.toDouble();
    case TFieldType::ftBoolean: return s.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    case TFieldType::ftDate: return QDate::fromString(s.left(8), QStringLiteral("yyyyMMdd")).startOfDay();
    // A pure time is carried on 30 December 1899, day zero of the TDateTime calendar; ValueText
    // writes only the time part back.
    case TFieldType::ftTime: return QDateTime(QDate(1899, 12, 30), time(s));
    // Position 9 lies past the eight date digits and the T: 20240131T09:05:07042 splits into
    // 20240131 and 09:05:07042.
    case TFieldType::ftDateTime: return QDateTime(QDate::fromString(s.left(8), QStringLiteral("yyyyMMdd")), time(s.mid(9)));
    case TFieldType::ftMemo: return QString::fromUtf8(QByteArray::fromBase64(s.toLatin1()));
    case TFieldType::ftWideMemo: {
        const QByteArray b = QByteArray::fromBase64(s.toLatin1());
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2);
    }
    case TFieldType::ftBlob: return QByteArray::fromBase64(s.toLatin1());
    default: return s;
    }
}

}  // namespace

QString TClientDataSet::XMLData() const {
    CheckActive();
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (const auto& m : FColumns) {
        w.writeEmptyElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), m.name);
        for (const auto& t : kTypes)
            if (t.type == m.type) {
                w.writeAttribute(QStringLiteral("fieldtype"), QString::fromLatin1(t.name));
                if (t.subtype) w.writeAttribute(QStringLiteral("SUBTYPE"), QString::fromLatin1(t.subtype));
            }
        if (m.required) w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
        if (IsStringType(m.type) && !IsWide(m.type) && m.type != TFieldType::ftMemo && m.type != TFieldType::ftWideMemo)
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(m.size));
        // Wide columns state their width in bytes, two per character: size 20 is written as 40,
        // and SetXMLData halves it.
        if (IsWide(m.type)) w.writeAttribute(QStringLiteral("WIDTH"), QString::number(m.size * 2));
    }
    w.writeEndElement();  // FIELDS
    w.writeEmptyElement(QStringLiteral("PARAMS"));
    w.writeEndElement();  // METADATA
    w.writeStartElement(QStringLiteral("ROWDATA"));
    // One converter per column, to bring each value to the column's own form.
    std::vector<std::unique_ptr<TField>> probes;
    for (const auto& m : FColumns) probes.push_back(std::make_unique<TField>(nullptr, m.type));
    for (const auto& r : FRows) {
        w.writeEmptyElement(QStringLiteral("ROW"));
        for (size_t c = 0; c < FColumns.size(); ++c) {
            const QVariant& v = r.v.value(int(c));
            // Null is expressed by leaving the attribute out, so nothing may be written for it;
            // even an empty attribute would be read back as a value.
            if (VarIsClear(v)) continue;
            const QVariant canon = probes[c]->FromStorage(v);
            if (!canon.isValid()) continue;
            w.writeAttribute(FColumns[c].name, ValueText(FColumns[c], canon));
        }
    }
    w.writeEndElement();  // ROWDATA
    w.writeEndElement();  // DATAPACKET
    w.writeEndDocument();
    return out;
}

// The whole text is parsed into a local packet and handed to SetData only at the end, so malformed
// XML, an unknown type or a missing field list raises before the dataset is touched. FIELD
// elements must come before the rows, whose values are converted by the fields read so far.
void TClientDataSet::SetXMLData(const QString& xml) {
    QXmlStreamReader r(xml);
    TDataPacket p;
    bool inRows = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        const auto name = r.name();
        const auto a = r.attributes();
        if (name == QLatin1String("FIELD")) {
            TFieldMeta m;
            m.name = a.value(QLatin1String("attrname")).toString();
            const QString type = a.value(QLatin1String("fieldtype")).toString();
            const QString sub = a.value(QLatin1String("SUBTYPE")).toString();
            // Name and subtype must both match: string with FixedChar gives ftFixedChar, while
            // bin.hex without a subtype matches no row and is refused below.
            for (const auto& t : kTypes)
                if (type == QLatin1String(t.name) && sub == QLatin1String(t.subtype ? t.subtype : "")) m.type = t.type;
            if (m.type == TFieldType::ftUnknown)
                throw EDatabaseError(QStringLiteral("%1: Field type '%2' is not supported").arg(Name, type));
            // A missing WIDTH gives 0.
            m.size = a.value(QLatin1String("WIDTH")).toInt();
            if (IsWide(m.type)) m.size /= 2;
            m.required = a.value(QLatin1String("required")) == QLatin1String("true");
            p.fields.push_back(m);
        } else if (name == QLatin1String("ROWDATA")) {
            inRows = true;
        } else if (name == QLatin1String("ROW") && inRows) {
            QVariantList row;
            row.reserve(int(p.fields.size()));
            for (const auto& m : p.fields) {
                const auto v = a.value(m.name);
                // A missing attribute means null, whereas one that is present but empty still goes
                // through ParseValue.
                row << (a.hasAttribute(m.name) ? ParseValue(m, v.toString()) : Null());
            }
            p.rows.push_back(std::move(row));
        }
    }
    // The loop also ends on a parse error, since atEnd turns true then, so a broken text is told
    // apart from a finished one here.
    if (r.hasError()) throw EDatabaseError(QStringLiteral("%1: %2").arg(Name, r.errorString()));
    if (p.fields.empty()) throw EDatabaseError(QStringLiteral("%1: The data packet has no fields").arg(Name));
    SetData(p);
}

void TClientDataSet::SaveToFile(const QString& fileName, TDataPacketFormat) const {
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, f.errorString()));
    f.write(XMLData().toUtf8());
}

// Decodes as UTF-8 to match SaveToFile. A file that cannot be opened raises EInOutError and leaves
// the dataset as it was.
void TClientDataSet::LoadFromFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    SetXMLData(QString::fromUtf8(f.readAll()));
}
