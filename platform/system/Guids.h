#pragma once
// GUIDs: new random identifiers and the registry text form "{XXXXXXXX-...}".
#include <QString>
#include <QUuid>

using TGUID = QUuid;
inline const TGUID GUID_NULL{};

// A new random GUID.
TGUID CreateGUID();
// A new random GUID as 36 upper-case characters without braces.
QString CreateGuidString();
// Registry form: 38 upper-case characters with braces.
QString GUIDToString(const TGUID& g);
// Parses the registry form (braces required, hexadecimal digits in any case);
// anything else raises EConvertError.
TGUID StringToGUID(const QString& s);
bool IsValidGUIDString(const QString& s);
