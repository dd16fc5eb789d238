/*
 * Exercises a registry whose current-user hive is an ini file under the fixture's root, and the
 * class registry that ties GUIDs, ProgIDs and endpoints together. Values are written through one
 * TRegistry and read through another, or planted in the hive file by hand, so the tests cover the
 * stored form as well as the calls. A key has to be opened before values can be read or written.
 */
#include "system/ClassRegistry.h"
#include "system/Registry.h"
#include "system/SystemExceptions.h"
#include "tests/platform/system/TempRoot.h"

class RegistryTest : public TempRootTest {};

TEST_F(RegistryTest, OpenWithoutCreateFailsOnMissingKey) {
    TRegistry reg(KEY_ALL_ACCESS | KEY_WOW64_64KEY);
    reg.RootKey = HKEY_CURRENT_USER;
    // Without the create flag a missing key is not made. The object is left with no current key,
    // and value access then raises instead of returning a default.
    EXPECT_FALSE(reg.OpenKey("ZiRizUruzUve", false));
    EXPECT_FALSE(reg.HasCurrentKey());
    EXPECT_THROW(reg.ReadString("CusVerK"), ERegistryException);
    EXPECT_THROW(reg.WriteString("CusVerK", "x"), ERegistryException);
}

TEST_F(RegistryTest, ValuesPersistAndNamesIgnoreCase) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Corvane\\Vestrel", true));
        reg.WriteString("CusVerK", "token");
        // Backslash, line feed, carriage return and "=" all have a meaning in an ini line, so this
        // value survives only if it is escaped on writing and restored on reading.
        reg.WriteString("Multi", "a\\b\nc\r\n=d");
        reg.CloseKey();
    }
    EXPECT_TRUE(QFile::exists(Path("registry/HKCU.ini")));
    TRegistry reg;
    EXPECT_TRUE(reg.KeyExists("software\\corvane"));  // parents are created too
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVANE\\VESTREL", false));
    EXPECT_TRUE(reg.ValueExists("cusverk"));
    EXPECT_EQ(reg.ReadString("CUSVERK"), "token");
    EXPECT_EQ(reg.ReadString("multi"), "a\\b\nc\r\n=d");
    EXPECT_FALSE(reg.ValueExists("Absent"));
    EXPECT_EQ(reg.ReadString("Absent"), "");
    reg.WriteString("CusVerK", "");
    // An empty value and an absent one both read as ""; ValueExists is what tells them apart.
    EXPECT_TRUE(reg.ValueExists("CusVerK"));
    EXPECT_EQ(reg.ReadString("CusVerK"), "");
}

TEST_F(RegistryTest, HandWrittenHiveWithOnlyLeafKeys) {
    WriteFile("registry/HKCU.ini", "; set by the suite's menu\n[ZiRizUruzUve\\Sesion]\nCusVerK=abc\n");
    TRegistry reg;
    // The file has a section for the leaf key alone, so the parent must be recognised from the
    // leaf's path.
    EXPECT_TRUE(reg.KeyExists("ZiRizUruzUve"));
    ASSERT_TRUE(reg.OpenKey("ZIRIZURUZUVE\\SESION", false));
    EXPECT_EQ(reg.ReadString("cusverk"), "abc");
    reg.WriteString("CusVerK", "");
    EXPECT_EQ(ReadFile("registry/HKCU.ini"), QByteArray("; set by the suite's menu\n[ZiRizUruzUve\\Sesion]\nCusVerK=\n"));
}

TEST_F(RegistryTest, RelativeKeysOpenBelowTheCurrentOne) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software", true));
    // Without a leading backslash the name is taken below the current key; with one it starts
    // again at the root.
    ASSERT_TRUE(reg.OpenKey("Corvane", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Corvane");
    ASSERT_TRUE(reg.OpenKey("\\Other", true));
    EXPECT_EQ(reg.CurrentPath(), "Other");
    EXPECT_TRUE(reg.DeleteKey("\\Software"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Corvane"));
}

TEST_F(RegistryTest, ClassRegistryMapsBothWaysWithEndpoint) {
    const TGUID dcom = StringToGUID("{1204DC2F-6F3C-4ED3-B880-54AE50B05F1D}");
    const TGUID net = StringToGUID("{6A949C0C-ECC2-4919-8747-1E1C5927F499}");
    RegisterClass(dcom, "KVestrel.KVestrelDmr", "127.0.0.1:4001");
    RegisterClass(net, "KVestrelBD.KVestrel", "4002");

    EXPECT_EQ(ProgIDToClassID("kvestrel.kvestreldmr"), dcom);
    EXPECT_EQ(ClassIDToProgID(net), "KVestrelBD.KVestrel");
    EXPECT_EQ(ClassEndpoint(dcom), "127.0.0.1:4001");
    EXPECT_EQ(ClassEndpoint(net), "4002");

    // Re-registering a ProgID under another class moves it.
    const TGUID other = CreateGUID();
    RegisterClass(other, "KVestrel.KVestrelDmr", "5000");
    EXPECT_EQ(ProgIDToClassID("KVestrel.KVestrelDmr"), other);
    TGUID g;
    QString p;
    // The ProgID moved to the other class, so the old class no longer leads to any.
    EXPECT_FALSE(TryClassIDToProgID(dcom, p));
    EXPECT_FALSE(TryProgIDToClassID("Nope.Nothing", g));
    EXPECT_FALSE(TryProgIDToClassID("", g));
    EXPECT_THROW(ProgIDToClassID("Nope.Nothing"), EOleSysError);
    EXPECT_THROW(ClassIDToProgID(CreateGUID()), EOleSysError);
    EXPECT_EQ(ClassEndpoint(CreateGUID()), "");
    UnregisterClass(net);
    EXPECT_FALSE(TryProgIDToClassID("KVestrelBD.KVestrel", g));
}
