#pragma once
// Variants are QVariant. The platform keeps Null and Unassigned apart:
//   Unassigned = an invalid QVariant (QVariant()),
//   Null       = a QVariant holding TVarNull.
// Variant arrays are QVariantList. 16-bit integers are QVariant(short),
// 32-bit integers QVariant(int), floats double, dates QDateTime (or QDate).
#include <QMetaType>
#include <QVariant>
#include <QVariantList>

struct TVarNull {
    bool operator==(const TVarNull&) const { return true; }
};
Q_DECLARE_METATYPE(TVarNull)

inline QVariant Null() { return QVariant::fromValue(TVarNull{}); }
inline QVariant Unassigned() { return QVariant(); }
inline bool VarIsNull(const QVariant& v) { return v.metaType() == QMetaType::fromType<TVarNull>(); }
inline bool VarIsEmpty(const QVariant& v) { return !v.isValid(); }
inline bool VarIsClear(const QVariant& v) { return VarIsNull(v) || VarIsEmpty(v); }
inline bool VarIsArray(const QVariant& v) { return v.metaType().id() == QMetaType::QVariantList; }
// VarArrayCreate([0, n-1], varVariant): n Unassigned elements.
inline QVariantList VarArrayCreate(int count) { return QVariantList(count); }
