#pragma once
// What travels between a client dataset and a provider of the application
// server: field metadata, rows, parameters, the delta of an apply and the
// errors the server sends back for the rows it rejected.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

enum class TFieldType {
    ftUnknown,
    ftString,         // 8-bit, variable length (VARCHAR)
    ftFixedChar,      // 8-bit, fixed length, blank padded (CHAR)
    ftWideString,     // wide, variable length (NVARCHAR)
    ftFixedWideChar,  // wide, fixed length (NCHAR)
    ftSmallint,       // 16-bit
    ftInteger,        // 32-bit
    ftFloat,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,           // long text
    ftWideMemo,
    ftBlob            // bytes
};

// The kinds whose values are text (strings and memos, 8-bit or wide).
inline bool IsStringType(TFieldType t) {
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

QString FieldTypeName(TFieldType t);          // "ftString", ...
TFieldType FieldTypeFromName(const QString&); // ftUnknown when unknown

struct TFieldMeta {
    QString name;
    TFieldType type = TFieldType::ftUnknown;
    int size = 0;          // characters for strings, 0 otherwise
    bool required = false;
    bool key = false;      // part of the provider's update key
    bool readOnly = false;
};

struct TDataPacket {
    std::vector<TFieldMeta> fields;
    std::vector<QVariantList> rows;  // one value per field; Null() for SQL NULL
};

struct TParamValue {
    QString name;
    QVariant value;
    TFieldType type = TFieldType::ftUnknown;
};

struct TDeltaRow {
    enum Kind { Insert, Modify, Delete };
    Kind kind = Modify;
    QVariantList oldValues;  // Modify/Delete: the values as read (locate by key)
    QVariantList newValues;  // Insert/Modify: Unassigned() means "not changed"
};

struct TDelta {
    std::vector<TFieldMeta> fields;
    std::vector<TDeltaRow> rows;
};

struct TApplyError {
    int row = -1;            // index into TDelta::rows
    QString message;
    int errorCode = 0;
    QVariantList current;    // the row as the server now has it (empty when gone)
};
