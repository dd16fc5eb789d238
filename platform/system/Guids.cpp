/*
 * Creates GUIDs and converts them to and from text, in upper case on output and either case on
 * input.
 */
#include "system/Guids.h"

#include "core/Exceptions.h"

#include <QRegularExpression>

TGUID CreateGUID() { return QUuid::createUuid(); }

QString CreateGuidString() { return CreateGUID().toString(QUuid::WithoutBraces).toUpper(); }

QString GUIDToString(const TGUID& g) { return g.toString(QUuid::WithBraces).toUpper(); }

bool IsValidGUIDString(const QString& s) {
    static const QRegularExpression re(QStringLiteral(
        "^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    return re.match(s).hasMatch();
}

TGUID StringToGUID(const QString& s) {
    // QUuid::fromString returns a null id for bad text, so the braced form is checked first.
    if (!IsValidGUIDString(s)) throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(s));
    return QUuid::fromString(s);
}
