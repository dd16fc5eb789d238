/*
 * Maps class identifiers to ProgIDs and endpoints in an ini file. Each operation builds its own
 * TIniFile, so this code caches no entries between calls. Sections are named by GUIDToString,
 * which the look-ups by identifier rely on; looking up a ProgID instead scans the sections in
 * order.
 */
#include "system/ClassRegistry.h"

#include "system/IniFiles.h"
#include "system/Paths.h"
#include "system/SystemExceptions.h"

namespace {
const QString kProgID = QStringLiteral("ProgID");
const QString kEndpoint = QStringLiteral("Endpoint");
}  // namespace

QString ClassRegistryFile() { return ConfigRoot() + QStringLiteral("/registry/classes.ini"); }

void RegisterClass(const TGUID& clsid, const QString& progId, const QString& endpoint) {
    TIniFile ini(ClassRegistryFile());
    const QString section = GUIDToString(clsid);
    // A ProgID names one class: drop it from any other class that had it.
    for (const QString& s : ini.ReadSections())
        if (s.compare(section, Qt::CaseInsensitive) != 0 &&
            ini.ReadString(s, kProgID).compare(progId, Qt::CaseInsensitive) == 0)
            ini.EraseSection(s);
    ini.WriteString(section, kProgID, progId);
    ini.WriteString(section, kEndpoint, endpoint);
}

void UnregisterClass(const TGUID& clsid) { TIniFile(ClassRegistryFile()).EraseSection(GUIDToString(clsid)); }

bool TryProgIDToClassID(const QString& progId, TGUID& clsid) {
    const QString p = progId.trimmed();
    if (p.isEmpty()) return false;
    TIniFile ini(ClassRegistryFile());
    for (const QString& s : ini.ReadSections())
        if (IsValidGUIDString(s) && ini.ReadString(s, kProgID).compare(p, Qt::CaseInsensitive) == 0) {
            clsid = StringToGUID(s);
            return true;
        }
    return false;
}

bool TryClassIDToProgID(const TGUID& clsid, QString& progId) {
    if (clsid.isNull()) return false;
    TIniFile ini(ClassRegistryFile());
    const QString section = GUIDToString(clsid);
    if (!ini.ValueExists(section, kProgID)) return false;
    progId = ini.ReadString(section, kProgID);
    // A ProgID stored empty counts as not registered, though progId has been overwritten by then.
    return !progId.isEmpty();
}

TGUID ProgIDToClassID(const QString& progId) {
    TGUID g;
    if (!TryProgIDToClassID(progId, g)) throw EOleSysError(QStringLiteral("Invalid class string"));
    return g;
}

QString ClassIDToProgID(const TGUID& clsid) {
    QString p;
    if (!TryClassIDToProgID(clsid, p)) throw EOleSysError(QStringLiteral("Invalid class string"));
    return p;
}

QString ClassEndpoint(const TGUID& clsid) {
    // A null identifier is answered without opening the registry.
    if (clsid.isNull()) return {};
    return TIniFile(ClassRegistryFile()).ReadString(GUIDToString(clsid), kEndpoint);
}
