// Parameters of a provider's statement: named, typed, read from the
// statement's text in order of appearance.
#include "dataset/DB.h"
#include "core/FormatSettings.h"

// The first value of a listed kind settles an unknown DataType, and a type already set is kept:
// after 5 gives ftInteger, a later "x" leaves it ftInteger. A cleared value is stored as an
// invalid QVariant and settles no type.
void TParam::SetValue(const QVariant& v) {
    FValue = VarIsClear(v) ? QVariant() : v;
    if (DataType != TFieldType::ftUnknown || !FValue.isValid()) return;
    switch (FValue.metaType().id()) {
    case QMetaType::QString: DataType = TFieldType::ftString; break;
    case QMetaType::Short: DataType = TFieldType::ftSmallint; break;
    case QMetaType::Int: DataType = TFieldType::ftInteger; break;
    case QMetaType::Double: DataType = TFieldType::ftFloat; break;
    case QMetaType::Bool: DataType = TFieldType::ftBoolean; break;
    case QMetaType::QDate:
    case QMetaType::QDateTime: DataType = TFieldType::ftDateTime; break;
    case QMetaType::QByteArray: DataType = TFieldType::ftBlob; break;
    default: break;
    }
}

QString TParam::AsString() const {
    if (!FValue.isValid()) return {};
    if (FValue.metaType().id() == QMetaType::Double) return FloatToStr(FValue.toDouble());
    return FValue.toString();
}

int TParam::AsInteger() const {
    if (!FValue.isValid()) return 0;
    // Text goes through StrToInt because QVariant::toInt would quietly turn unreadable text into
    // 0.
    if (FValue.metaType().id() == QMetaType::QString) return StrToInt(FValue.toString());
    return FValue.toInt();
}

double TParam::AsFloat() const {
    if (!FValue.isValid()) return 0;
    if (FValue.metaType().id() == QMetaType::QString) return StrToFloat(FValue.toString());
    return FValue.toDouble();
}

// The pointer leads into FItems, so it must not be kept across CreateParam or a creating ParseSQL,
// which can move or replace the items. With duplicate names the first one is found.
TParam* TParams::FindParam(const QString& name) {
    for (auto& p : FItems)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

TParam& TParams::ParamByName(const QString& name) {
    if (auto* p = FindParam(name)) return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

TParam& TParams::CreateParam(TFieldType type, const QString& name, TParamType pt) {
    TParam p(name, type);
    p.ParamType = pt;
    FItems.push_back(p);
    return FItems.back();
}

// The result lists each occurrence, repeats included, while the created list holds one item per
// name whatever its case: "a = :id or b = :ID" returns id and ID but creates only id.
QStringList TParams::ParseSQL(const QString& sql, bool doCreate) {
    QStringList occurrences;
    const int n = int(sql.size());
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; };
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {  // quoted literal or identifier; a doubled quote stays inside
            const QChar q = c;
            ++i;
            while (i < n) {
                if (sql[i] == q) {
                    if (i + 1 < n && sql[i + 1] == q) { i += 2; continue; }
                    break;
                }
                ++i;
            }
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {  // line comment
            while (i < n && sql[i] != u'\n') ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {  // block comment
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == u':') {
            // Both colons are passed at once; otherwise the second would start a name and x::int
            // would yield a parameter int.
            if (i + 1 < n && sql[i + 1] == u':') { i += 2; continue; }  // a literal "::"
            int j = i + 1;
            while (j < n && isNameChar(sql[j])) ++j;
            // A colon with no name after it, as in ":=", is passed over as plain text.
            if (j > i + 1) {
                occurrences << sql.mid(i + 1, j - i - 1);
                i = j;
                continue;
            }
        }
        ++i;
    }
    if (doCreate) {
        std::vector<TParam> items;
        for (const QString& name : occurrences) {
            bool seen = false;
            for (const auto& p : items)
                if (p.Name.compare(name, Qt::CaseInsensitive) == 0) { seen = true; break; }
            if (seen) continue;
            // FindParam still sees the old list here because FItems is replaced only after the
            // loop. Names found again keep their value and type but take the new text's spelling;
            // the others are dropped.
            if (TParam* old = FindParam(name))
                items.push_back(*old);
            else
                items.emplace_back(name);
            items.back().Name = name;
        }
        FItems = std::move(items);
    }
    return occurrences;
}

std::vector<TParamValue> TParams::ToValues() const {
    std::vector<TParamValue> out;
    out.reserve(FItems.size());
    for (const auto& p : FItems) out.push_back({p.Name, p.Value(), p.DataType});
    return out;
}

// The first match wins. The whole parameter is copied, type included, and the name takes the other
// list's spelling; parameters without a match stay as they are.
void TParams::AssignValues(const TParams& other) {
    for (auto& p : FItems)
        for (const auto& o : other.FItems)
            if (o.Name.compare(p.Name, Qt::CaseInsensitive) == 0) {
                p = TParam(o);
                p.Name = o.Name;
                break;
            }
}
