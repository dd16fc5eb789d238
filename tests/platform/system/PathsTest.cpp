#include "system/Paths.h"
#include "tests/platform/system/TempRoot.h"

#include <QDir>

class PathsTest : public TempRootTest {};

TEST_F(PathsTest, RootComesFromTheEnvironmentWithHomeDefault) {
    EXPECT_EQ(ConfigRoot(), QDir::cleanPath(Root()));
    qputenv("VESTREL_ROOT", "");
    EXPECT_EQ(ConfigRoot(), QDir::homePath() + "/.corvane");
    qunsetenv("VESTREL_ROOT");
    EXPECT_EQ(ConfigRoot(), QDir::homePath() + "/.corvane");
}

TEST_F(PathsTest, WindowsPathsMapUnderTheRoot) {
    struct Case { const char* in; QString out; } cases[] = {
        {"c:\\Corvane\\Version\\help.ini", Root() + "/Corvane/Version/help.ini"},
        {"C:\\CORVANE\\Version\\Textos.ini", Root() + "/CORVANE/Version/Textos.ini"},
        {"\\Corvane\\Consultas\\TFrmVestrel\\q.kqb", Root() + "/Corvane/Consultas/TFrmVestrel/q.kqb"},
        {"d:/Corvane//x.txt", Root() + "/Corvane/x.txt"},
        {"Consultas\\a.kqb", "Consultas/a.kqb"},
        {"/tmp/vestrel-local-file", "/tmp/vestrel-local-file"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MapWindowsPath(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST_F(PathsTest, ExistingComponentsResolveWhateverTheirCase) {
    // On disk the folders are spelled differently from both spellings the
    // suite uses; both must reach the same files.
    WriteFile("corvane/VERSION/Help.INI", "[AYUDAS]\n");
    EXPECT_EQ(MapWindowsPath("c:\\Corvane\\Version\\help.ini"), Root() + "/corvane/VERSION/Help.INI");
    EXPECT_EQ(MapWindowsPath("C:\\CORVANE\\Version\\HELP.ini"), Root() + "/corvane/VERSION/Help.INI");
    // A missing file keeps its own spelling inside the existing folders.
    EXPECT_EQ(MapWindowsPath("C:\\CORVANE\\Version\\Textos.ini"), Root() + "/corvane/VERSION/Textos.ini");
    // Below a missing folder nothing more is looked up.
    EXPECT_EQ(MapWindowsPath("c:\\Corvane\\Nuevo\\Version"), Root() + "/corvane/Nuevo/Version");
}
