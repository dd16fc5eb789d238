/*
 * Runs TIniFile against real files in the fixture's temporary root and compares both the values
 * read and the exact bytes left on disk. The reading tests write a file by hand and look its keys
 * up in other spellings. The writing tests mostly compare the whole file, so a change to a line
 * that was not addressed shows up too.
 */
#include "core/Exceptions.h"
#include "system/IniFiles.h"
#include "tests/platform/system/TempRoot.h"

class IniFileTest : public TempRootTest {};

TEST_F(IniFileTest, ReadsLikeWindows) {
    // One file holds many parsing rules: blanks around key and value are trimmed, quotes keep the
    // blanks inside them, the first of two keys differing only in case wins, and comments or lines
    // without "=" give no key.
    WriteFile("a.ini",
              "; comment = not a key\n"
              "[Ayudas]\n"
              "  KVestrel  =  c:\\Corvane\\Ayuda\\vestrel.chm  \n"
              "quoted=\" padded \"\n"
              "dup=first\n"
              "DUP=second\n"
              "noequals line\n"
              "[Correo]\r\n"
              "Port=0x19\n"
              "Flag=1\n");
    TIniFile ini(Path("a.ini"));
    struct Case { const char* section; const char* key; const char* expected; } cases[] = {
        {"AYUDAS", "kvestrel", "c:\\Corvane\\Ayuda\\vestrel.chm"},
        {"ayudas", "quoted", " padded "},
        {"Ayudas", "dup", "first"},
        {"Ayudas", "missing", "<def>"},
        {"Nothing", "x", "<def>"},
        {"Ayudas", "; comment", "<def>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), QString::fromUtf8(c.expected)) << c.key;
    // "0x19" is read as hexadecimal: 1 * 16 + 9 = 25.
    EXPECT_EQ(ini.ReadInteger("correo", "port"), 25);
    EXPECT_TRUE(ini.ReadBool("correo", "flag"));
    EXPECT_EQ(ini.ReadInteger("correo", "none", 7), 7);
    EXPECT_EQ(ini.ReadSections(), QStringList({"Ayudas", "Correo"}));
    // Both spellings of the duplicate key are listed, although a read by name finds the first one;
    // "noequals line" is left out.
    EXPECT_EQ(ini.ReadSection("ayudas"), QStringList({"KVestrel", "quoted", "dup", "DUP"}));
    EXPECT_EQ(ini.ReadSectionValues("CORREO"), QStringList({"Port=0x19", "Flag=1"}));
}

TEST_F(IniFileTest, WritesKeepCommentsOrderAndOtherLines) {
    const QByteArray original =
        "; Corvane help map\n"
        "[AYUDAS]\n"
        "KVestrel=old.chm\n"
        "Other=x\n"
        "\n"
        "; mail\n"
        "[CORREO]\n"
        "Host=smtp\n";
    WriteFile("b.ini", original);
    TIniFile ini(Path("b.ini"));
    ini.WriteString("ayudas", "kvestrel", "new.chm");   // existing key, other case
    ini.WriteString("Ayudas", "Added", "1");            // new key in an existing section
    ini.WriteString("Nueva", "K", " v ");               // new section, value with blanks
    EXPECT_EQ(ReadFile("b.ini"),
              QByteArray("; Corvane help map\n"
                         "[AYUDAS]\n"
                         "KVestrel=new.chm\n"
                         "Other=x\n"
                         "Added=1\n"
                         "\n"
                         "; mail\n"
                         "[CORREO]\n"
                         "Host=smtp\n"
                         "\n"
                         "[Nueva]\n"
                         "K=\" v \"\n"));
    TIniFile again(Path("b.ini"));
    EXPECT_EQ(again.ReadString("NUEVA", "k"), " v ");
    again.EraseSection("ayudas");
    again.DeleteKey("correo", "host");
    // Erasing the section takes its header, its keys and the blank line after them, but not the
    // comment that follows. Deleting the last key of the other section leaves its header in place.
    EXPECT_EQ(ReadFile("b.ini"), QByteArray("; Corvane help map\n; mail\n[CORREO]\n\n[Nueva]\nK=\" v \"\n"));
}

TEST_F(IniFileTest, EncodingsAndLineEnds) {
    // Latin-1 bytes that are not valid UTF-8 are read as Latin-1 and written
    // back the same way; CRLF files stay CRLF.
    WriteFile("l.ini", "[Textos]\r\nAsunto=Notificaci\xF3n\r\n");
    TIniFile latin(Path("l.ini"));
    EXPECT_EQ(latin.ReadString("textos", "asunto"), QString::fromUtf8("Notificación"));
    latin.WriteString("Textos", "Firma", QString::fromUtf8("Gestión"));
    EXPECT_EQ(ReadFile("l.ini"), QByteArray("[Textos]\r\nAsunto=Notificaci\xF3n\r\nFirma=Gesti\xF3n\r\n"));

    WriteFile("u.ini", "\xEF\xBB\xBF[T]\nA=Se\xC3\xB1or\n");
    TIniFile utf(Path("u.ini"));
    EXPECT_EQ(utf.ReadString("t", "a"), QString::fromUtf8("Señor"));
    // The euro sign has no Latin-1 code, so it comes back only if the new line is written as UTF-8
    // like the rest of the file.
    utf.WriteString("T", "B", QString::fromUtf8("€"));
    EXPECT_EQ(TIniFile(Path("u.ini")).ReadString("T", "B"), QString::fromUtf8("€"));
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsCreatedOnWrite) {
    TIniFile ini(Path("sub/dir/new.ini"));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_FALSE(ini.ValueExists("S", "K"));
    ini.WriteString("S", "K", "V");
    EXPECT_EQ(ReadFile("sub/dir/new.ini"), QByteArray("[S]\nK=V\n"));
}

TEST_F(IniFileTest, UnwritableFileRaises) {
    // A plain file takes the name that the path below needs for a folder, so the folder cannot be
    // made.
    WriteFile("blocker", "x");
    TIniFile ini(Path("blocker/x.ini"));
    EXPECT_THROW(ini.WriteString("S", "K", "V"), EInOutError);
}
