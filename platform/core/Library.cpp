/*
 * Turns a Windows library name into a file in one folder and opens it there. LoadLibrary asks
 * LibraryPath, which looks for the name from LibraryFileName in the folder from LibraryDirectory;
 * an empty path ends as a null module. Nothing is cached, so each load reads the environment and
 * the folder again.
 */
#include "core/Library.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace {
// An address inside this binary, for dladdr.
void Anchor() {}
}

QString LibraryFileName(const QString& dllName) {
    QString name = dllName;
    // Either separator may end the folder part: "C:\bin\Foo.DLL" becomes "Foo.so".
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0) name = name.mid(slash + 1);
    if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive) ||
        name.endsWith(QLatin1String(".bpl"), Qt::CaseInsensitive))
        name.chop(4);
    return name + QStringLiteral(".so");
}

QString LibraryDirectory() {
    const QString over = qEnvironmentVariable("VESTREL_LIB_DIR");
    if (!over.isEmpty()) return QDir(over).absolutePath();
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&Anchor), &info) && info.dli_fname && *info.dli_fname) {
        const QFileInfo fi(QString::fromLocal8Bit(info.dli_fname));
        // The main program may be reported by the name it was started with.
        if (fi.isAbsolute() && fi.exists()) return fi.absolutePath();
    }
    // canonicalFilePath follows the link to the real executable; section then cuts off its file
    // name.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

QString LibraryPath(const QString& dllName) {
    const QString wanted = LibraryFileName(dllName);
    // A bare ".so" means the name was empty, for instance after a trailing slash.
    if (wanted.size() <= 3) return QString();
    const QDir dir(LibraryDirectory());
    if (QFileInfo(dir.filePath(wanted)).isFile()) return dir.filePath(wanted);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return QString();
}

HMODULE LoadLibrary(const QString& dllName) {
    const QString path = LibraryPath(dllName);
    // An absolute path, so dlopen never searches.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) return nullptr;
    // RTLD_NOW makes an unresolved function fail here, as nullptr, rather than at its first call.
    return dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
}

void* GetProcAddress(HMODULE module, const char* name) {
    if (!module || !name) return nullptr;
    return dlsym(module, name);
}

bool FreeLibrary(HMODULE module) {
    return module && dlclose(module) == 0;
}
