/*
 * Maps field kinds to the names that stand for them in JSON packets, and back. Both directions
 * search the same table, so a name written by FieldTypeName is read back as the same kind by
 * FieldTypeFromName.
 */
#include "remote/DataPacket.h"

namespace {
struct TypeName {
    TFieldType type;
    const char* name;
};
// A new TFieldType needs an entry here: without one it is written as "ftUnknown" and its kind is
// lost on the way.
constexpr TypeName kTypeNames[] = {
    {TFieldType::ftUnknown, "ftUnknown"},       {TFieldType::ftString, "ftString"},
    {TFieldType::ftFixedChar, "ftFixedChar"},   {TFieldType::ftWideString, "ftWideString"},
    {TFieldType::ftFixedWideChar, "ftFixedWideChar"}, {TFieldType::ftSmallint, "ftSmallint"},
    {TFieldType::ftInteger, "ftInteger"},       {TFieldType::ftFloat, "ftFloat"},
    {TFieldType::ftBoolean, "ftBoolean"},       {TFieldType::ftDate, "ftDate"},
    {TFieldType::ftTime, "ftTime"},             {TFieldType::ftDateTime, "ftDateTime"},
    {TFieldType::ftMemo, "ftMemo"},             {TFieldType::ftWideMemo, "ftWideMemo"},
    {TFieldType::ftBlob, "ftBlob"},
};
}  // namespace

QString FieldTypeName(TFieldType t) {
    for (const TypeName& n : kTypeNames)
        if (n.type == t) return QString::fromLatin1(n.name);
    return QStringLiteral("ftUnknown");
}

TFieldType FieldTypeFromName(const QString& name) {
    for (const TypeName& n : kTypeNames)
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return n.type;
    return TFieldType::ftUnknown;
}
