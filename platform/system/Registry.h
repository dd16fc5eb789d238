#pragma once
// The current user's registry as an ini file under the configuration root:
// <root>/registry/HKCU.ini (HKEY_LOCAL_MACHINE: HKLM.ini), one section per key
// path ("Software\Corvane\Vestrel"), one "name=value" line per string value.
// Values are stored escaped (\\, \n, \r) so any string survives.
#include <QString>
#include <QStringList>
#include <cstdint>

using HKEY = std::uintptr_t;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// Access masks are kept for the callers' sake; every key is readable and writable.
inline constexpr std::uint32_t KEY_READ = 0x20019u;
inline constexpr std::uint32_t KEY_WRITE = 0x20006u;
inline constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003Fu;
inline constexpr std::uint32_t KEY_WOW64_64KEY = 0x0100u;

// The file that holds a root key's hive.
QString RegistryHiveFile(HKEY root);

class TRegistry {
public:
    explicit TRegistry(std::uint32_t access = KEY_ALL_ACCESS);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey = HKEY_CURRENT_USER;
    std::uint32_t Access;

    // Opens `key` (absolute when it starts with '\' or no key is open, else
    // relative to the open key); creates it when `canCreate`. False when the
    // key does not exist and may not be created.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    bool KeyExists(const QString& key) const;
    bool DeleteKey(const QString& key);
    void CloseKey();
    const QString& CurrentPath() const { return FCurrentPath; }
    bool HasCurrentKey() const { return FOpen; }

    // Values of the open key. ReadString gives "" for a missing value;
    // ReadString/WriteString without an open key raise ERegistryException.
    QString ReadString(const QString& name) const;
    void WriteString(const QString& name, const QString& value);
    bool ValueExists(const QString& name) const;
    bool DeleteValue(const QString& name);
    QStringList GetValueNames() const;

private:
    QString Absolute(const QString& key) const;
    QString FCurrentPath;
    bool FOpen = false;
};
