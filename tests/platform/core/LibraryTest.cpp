/*
 * Checks how Windows library names become shared objects and which folder they are loaded from. A
 * name is stripped of its folder and extension, given .so, and matched without regard to case in
 * one folder: the one in VESTREL_LIB_DIR, or the binary's own when that is unset. The variable
 * belongs to the whole process, so tests that redirect it do so through a scoped helper.
 */
#include "core/Library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The build's binary folder (the test runs from it as well).
QString BinDir() {
    const QString d = qEnvironmentVariable("VESTREL_BIN_DIR");
    return d.isEmpty() ? QCoreApplication::applicationDirPath() : d;
}

// Points VESTREL_LIB_DIR at a folder for one test, and back afterwards.
class LibDir {
public:
    explicit LibDir(const QString& dir) { qputenv("VESTREL_LIB_DIR", dir.toLocal8Bit()); }
    ~LibDir() { qunsetenv("VESTREL_LIB_DIR"); }
};

TEST(Library, WindowsNamesMapToSharedObjects) {
    // Both slash styles separate folders, and .dll and .bpl are replaced in either case. The case
    // of the base name stays: "ZLUERROR.DLL" gives "ZLUERROR.so".
    const struct { const char* dll; const char* so; } cases[] = {
        {"ZluParams.dll", "ZluParams.so"},
        {"ZLUERROR.DLL", "ZLUERROR.so"},
        {"ZluNota", "ZluNota.so"},
        {"c:\\Corvane\\Bin\\ZluNota.dll", "ZluNota.so"},
        {"../../etc/ZluNota.dll", "ZluNota.so"},
        {"ZudorCorvane.bpl", "ZudorCorvane.so"},
    };
    for (const auto& c : cases) EXPECT_EQ(LibraryFileName(QString::fromLatin1(c.dll)), QString::fromLatin1(c.so)) << c.dll;
}

TEST(Library, LooksInTheFolderOfTheBinaryHoldingTheLoader) {
    ASSERT_FALSE(BinDir().isEmpty());
    qunsetenv("VESTREL_LIB_DIR");
    // Canonical paths are compared so that links or relative parts in either spelling do not
    // matter.
    EXPECT_EQ(QDir(LibraryDirectory()).canonicalPath(), QDir(BinDir()).canonicalPath());
    HMODULE h = LoadLibrary(QStringLiteral("ZluParams.dll"));
    ASSERT_NE(h, nullptr);
    EXPECT_NE(GetProcAddress(h, "GetParams"), nullptr);
    EXPECT_EQ(GetProcAddress(h, "NoSuchEntry"), nullptr);
    EXPECT_TRUE(FreeLibrary(h));
}

TEST(Library, FileNameMatchesWithoutRegardToCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QDir(BinDir()).filePath(QStringLiteral("ZluNota.so")), dir.filePath(QStringLiteral("zlunota.SO"))));
    // Declared after the temporary folder, so the variable is cleared before the folder is
    // removed.
    LibDir use(dir.path());
    EXPECT_EQ(LibraryPath(QStringLiteral("ZluNota.dll")), dir.filePath(QStringLiteral("zlunota.SO")));
    HMODULE h = LoadLibrary(QStringLiteral("ZLUNOTA.DLL"));
    ASSERT_NE(h, nullptr);
    EXPECT_NE(GetProcAddress(h, "PImprimirNota"), nullptr);
    FreeLibrary(h);
}

TEST(Library, NeverTheSystemSearchPath) {
    // libz.so is found by the system's search path, never by the loader.
    QTemporaryDir dir;
    LibDir use(dir.path());
    EXPECT_EQ(LoadLibrary(QStringLiteral("libz.dll")), nullptr);
    // This one loads from the binary's folder in an earlier test, so null here shows there is no
    // fallback once the variable is set.
    EXPECT_EQ(LoadLibrary(QStringLiteral("ZluParams.dll")), nullptr);
    EXPECT_EQ(LoadLibrary(QStringLiteral("/usr/lib/x86_64-linux-gnu/libz.dll")), nullptr);
    EXPECT_EQ(LoadLibrary(QString()), nullptr);
}

TEST(Library, FolderPartsOfTheNameAreIgnored) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::copy(QDir(BinDir()).filePath(QStringLiteral("ZluNota.so")), dir.filePath(QStringLiteral("ZluNota.so"))));
    // The library sits one level above the search folder. Following the "../" in the name would
    // find it, so null proves the folder part was dropped.
    LibDir use(dir.filePath(QStringLiteral("sub")));
    EXPECT_EQ(LoadLibrary(QStringLiteral("../ZluNota.dll")), nullptr);
}

TEST(Library, NullHandlesAreRefused) {
    EXPECT_EQ(GetProcAddress(nullptr, "GetParams"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

}  // namespace
