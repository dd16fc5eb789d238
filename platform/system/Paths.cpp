/*
 * Turns Windows paths into local ones and finds the spelling that exists on disk. MapWindowsPath
 * settles drive, separators and root, then passes the path to ResolvePathCaseInsensitive, which
 * walks it from left to right and looks up each part with FindEntry. Nothing is cached, so results
 * follow the disk and the environment at the time of the call.
 */
#include "system/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString ConfigRoot() {
    QString root = qEnvironmentVariable("VESTREL_ROOT");
    if (root.trimmed().isEmpty()) root = QDir::homePath() + QStringLiteral("/.corvane");
    return QDir::cleanPath(root);
}

namespace {

// The entry of `dir` named `name` in any letter case; empty when none.
QString FindEntry(const QString& dir, const QString& name) {
    // An exact match wins over other spellings and saves listing the folder.
    if (QFileInfo::exists(dir + QLatin1Char('/') + name)) return name;
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return e;
    return {};
}

}  // namespace

QString ResolvePathCaseInsensitive(const QString& localPath) {
    if (localPath.isEmpty()) return localPath;
    const bool absolute = localPath.startsWith(QLatin1Char('/'));
    const QStringList parts = localPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    bool resolving = true;
    for (const QString& part : parts) {
        QString use = part;
        // "." and ".." are left out of the folder listing, so they pass through as written.
        if (resolving && part != QLatin1String(".") && part != QLatin1String("..")) {
            const QString dir = current.isEmpty() ? QStringLiteral(".") : current;
            const QString found = FindEntry(dir, part);
            // Nothing can exist below a missing part, so the rest is copied without further
            // lookups.
            if (found.isEmpty()) resolving = false;
            else use = found;
        }
        if (!current.isEmpty() && !current.endsWith(QLatin1Char('/'))) current += QLatin1Char('/');
        current += use;
    }
    // Splitting dropped the closing '/', so it is put back.
    if (localPath.endsWith(QLatin1Char('/')) && !current.endsWith(QLatin1Char('/'))) current += QLatin1Char('/');
    return current;
}

QString MapWindowsPath(const QString& windowsPath) {
    QString p = windowsPath.trimmed();
    if (p.isEmpty()) return p;
    // A local absolute path without any backslash is already mapped.
    if (p.startsWith(QLatin1Char('/')) && !p.contains(QLatin1Char('\\'))) return ResolvePathCaseInsensitive(p);
    bool rooted = false;
    // A drive letter makes the path rooted even without a separator: "c:x.ini" becomes x.ini under
    // the root.
    if (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter()) {
        p = p.mid(2);
        rooted = true;
    }
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.startsWith(QLatin1Char('/'))) rooted = true;
    if (!rooted) return ResolvePathCaseInsensitive(p);
    while (p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
    return ResolvePathCaseInsensitive(ConfigRoot() + QLatin1Char('/') + p);
}
