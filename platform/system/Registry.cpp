/*
 * Offers registry keys and values on top of TIniFile, with the key path as section name. An object
 * remembers only the open path and a flag; methods that need the hive load it anew, so they see
 * what others have written. Paths go through Absolute and Normalize, values through Escape and
 * Unescape. RootKey is read at each use, so changing it while a key is open sends later calls to
 * the same path in the other hive.
 */
#include "system/Registry.h"

#include "core/Exceptions.h"
#include "system/IniFiles.h"
#include "system/Paths.h"
#include "system/SystemExceptions.h"

namespace {

// A value has to fit on one ini line, so line ends become two characters. Doubling the backslash
// keeps real text apart from these codes: "C:\new" is stored as "C:\\new" and does not come back
// with a line break.
QString Escape(const QString& v) {
    QString out;
    out.reserve(v.size());
    for (QChar c : v) {
        if (c == QLatin1Char('\\')) out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n')) out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r')) out += QLatin1String("\\r");
        else out += c;
    }
    return out;
}

// Apart from n and r, an escaped character stands for itself, which covers the doubled backslash.
// A single backslash at the very end is kept.
QString Unescape(const QString& v) {
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar n = v[++i];
            out += n == QLatin1Char('n') ? QChar(u'\n') : n == QLatin1Char('r') ? QChar(u'\r') : n;
        } else {
            out += v[i];
        }
    }
    return out;
}

// Gives one spelling of the separators, so "/Software//Corvane/" becomes "Software\Corvane".
// Letter case stays, as the lookups ignore it.
QString Normalize(QString key) {
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (QString& p : parts) p = p.trimmed();
    parts.removeAll(QString());
    return parts.join(QLatin1Char('\\'));
}

// A key exists when its section does, or when a key below it does (a hive
// written by hand may list only the leaves).
bool HiveHasKey(const TIniFile& hive, const QString& path) {
    if (hive.SectionExists(path)) return true;
    // The added backslash makes the match end at a whole part, so "Soft" is not found through
    // "Software\X".
    for (const QString& s : hive.ReadSections())
        if (s.startsWith(path + QLatin1Char('\\'), Qt::CaseInsensitive)) return true;
    return false;
}

}  // namespace

// Any root other than HKEY_LOCAL_MACHINE uses the current user's file.
QString RegistryHiveFile(HKEY root) {
    const QString name = root == HKEY_LOCAL_MACHINE ? QStringLiteral("HKLM.ini") : QStringLiteral("HKCU.ini");
    return ConfigRoot() + QStringLiteral("/registry/") + name;
}

TRegistry::TRegistry(std::uint32_t access) : Access(access) {}
TRegistry::~TRegistry() = default;

QString TRegistry::Absolute(const QString& key) const {
    QString k = key;
    k.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // The leading backslash has to be tested here, because Normalize removes it.
    if (k.startsWith(QLatin1Char('\\')) || !FOpen || FCurrentPath.isEmpty()) return Normalize(k);
    return Normalize(FCurrentPath + QLatin1Char('\\') + k);
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
    const QString path = Absolute(key);
    TIniFile hive(RegistryHiveFile(RootKey));
    // An empty path is the root itself, which opens without a section.
    if (!path.isEmpty() && !HiveHasKey(hive, path)) {
        // The key that was open before stays open when this fails.
        if (!canCreate) return false;
        // Creating a key creates its parents, as the registry does.
        const QStringList parts = path.split(QLatin1Char('\\'));
        QString p;
        for (const QString& part : parts) {
            p = p.isEmpty() ? part : p + QLatin1Char('\\') + part;
            // AddSection skips parents that exist, so only the missing ones are added.
            hive.AddSection(p);
        }
    }
    FCurrentPath = path;
    FOpen = true;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key) { return OpenKey(key, false); }

bool TRegistry::KeyExists(const QString& key) const {
    const QString path = Absolute(key);
    return path.isEmpty() || HiveHasKey(TIniFile(RegistryHiveFile(RootKey)), path);
}

bool TRegistry::DeleteKey(const QString& key) {
    const QString path = Absolute(key);
    // The root of a hive cannot be deleted.
    if (path.isEmpty()) return false;
    TIniFile hive(RegistryHiveFile(RootKey));
    if (!HiveHasKey(hive, path)) return false;
    // ReadSections returns a list of its own, so erasing sections does not disturb the loop. The
    // subkeys go along with the key.
    for (const QString& s : hive.ReadSections())
        if (s.compare(path, Qt::CaseInsensitive) == 0 || s.startsWith(path + QLatin1Char('\\'), Qt::CaseInsensitive))
            hive.EraseSection(s);
    if (FOpen && (FCurrentPath.compare(path, Qt::CaseInsensitive) == 0)) CloseKey();
    return true;
}

void TRegistry::CloseKey() {
    FOpen = false;
    FCurrentPath.clear();
}

QString TRegistry::ReadString(const QString& name) const {
    if (!FOpen) throw ERegistryException(QStringLiteral("No registry key is open"));
    TIniFile hive(RegistryHiveFile(RootKey));
    if (!hive.ValueExists(FCurrentPath, name)) return {};
    return Unescape(hive.ReadString(FCurrentPath, name));
}

void TRegistry::WriteString(const QString& name, const QString& value) {
    if (!FOpen) throw ERegistryException(QStringLiteral("No registry key is open"));
    // Turns a failed file write into the exception type that a missing open key raises, so callers
    // handle just one.
    try {
        TIniFile(RegistryHiveFile(RootKey)).WriteString(FCurrentPath, name, Escape(value));
    } catch (const EInOutError&) {
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
    }
}

bool TRegistry::ValueExists(const QString& name) const {
    return FOpen && TIniFile(RegistryHiveFile(RootKey)).ValueExists(FCurrentPath, name);
}

bool TRegistry::DeleteValue(const QString& name) {
    // Also false when no key is open, so FCurrentPath is valid below.
    if (!ValueExists(name)) return false;
    TIniFile(RegistryHiveFile(RootKey)).DeleteKey(FCurrentPath, name);
    return true;
}

// Without an open key this gives an empty list, where ReadString raises an exception.
QStringList TRegistry::GetValueNames() const {
    if (!FOpen) return {};
    return TIniFile(RegistryHiveFile(RootKey)).ReadSection(FCurrentPath);
}
