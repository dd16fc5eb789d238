/*
 * Checks the calls into the parameter, error and notes libraries, and what the caller gets when a
 * library or its entry point is absent. Use chooses the folder through VESTREL_LIB_DIR and has to
 * come before the call under test. The libraries log their calls as JSON lines under a private
 * root, which Calls reads back. The error library stays loaded between calls, so SetUp and
 * TearDown both reset the libraries to keep tests apart.
 */
#include "forms/SiblingLibs.h"

#include "core/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The environment variable wins, and without it the libraries are looked for beside the test
// program.
QString BinDir() {
    const QString d = qEnvironmentVariable("VESTREL_BIN_DIR");
    return d.isEmpty() ? QCoreApplication::applicationDirPath() : d;
}

// Three library folders: the real stand-ins, none at all, and libraries
// that load but lack the entry point asked for (each name holds another
// library's file). A private root and call log for each test.
class SiblingLibsTest : public ::testing::Test {
protected:
    // Missing is a folder that exists but is empty, so the load fails because the file is absent
    // and not because the path is bad.
    enum Folder { Present, Missing, NoEntry };

    void SetUp() override {
        // A temporary folder can fail to be created, and the copies and the log below depend on
        // all three.
        ASSERT_TRUE(root.isValid() && missing.isValid() && noEntry.isValid());
        const QDir bin(BinDir());
        // The names are rotated: ZluParams.so holds the notes library, ZluError.so the parameters
        // and ZluNota.so the errors. Each file therefore loads, and the search for the expected
        // function fails afterwards.
        const struct { const char* name; const char* from; } swaps[] = {
            {"ZluParams.so", "ZluNota.so"}, {"ZluError.so", "ZluParams.so"}, {"ZluNota.so", "ZluError.so"}};
        for (const auto& s : swaps)
            ASSERT_TRUE(QFile::copy(bin.filePath(QString::fromLatin1(s.from)), noEntry.filePath(QString::fromLatin1(s.name))));
        qputenv("VESTREL_ROOT", root.path().toLocal8Bit());
        qputenv("VESTREL_SIBLING_LOG", root.filePath(QStringLiteral("calls.jsonl")).toLocal8Bit());
        // Drops a library held from earlier, which would otherwise be used in place of the one in
        // the folder this test chooses.
        ResetSiblingLibraries();
    }
    void TearDown() override {
        // Comes before the variables are cleared and before the temporary folders, which are
        // members, are deleted.
        ResetSiblingLibraries();
        qunsetenv("VESTREL_LIB_DIR");
        qunsetenv("VESTREL_SIBLING_LOG");
        qunsetenv("VESTREL_ROOT");
    }

    void Use(Folder f) {
        const QString dir = f == Present ? BinDir() : f == Missing ? missing.path() : noEntry.path();
        qputenv("VESTREL_LIB_DIR", dir.toLocal8Bit());
    }

    // A log that does not exist gives an empty list, which is how a test sees that no call
    // arrived. The newline after the last record leaves an empty piece when splitting, and that
    // piece is skipped.
    std::vector<QJsonObject> Calls() const {
        std::vector<QJsonObject> out;
        QFile f(root.filePath(QStringLiteral("calls.jsonl")));
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty()) out.push_back(QJsonDocument::fromJson(line).object());
        return out;
    }

    // Places the value the parameter library will hand out. The file is closed on leaving the
    // method, so the text is on disk before the library reads it.
    void PresetParams(const QString& v) {
        QFile f(root.filePath(QStringLiteral("ZluParams.value")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(v.toUtf8());
    }

    QTemporaryDir root, missing, noEntry;
    TRecordingResponder dialogs;  // the error library's box comes here
};

TEST_F(SiblingLibsTest, ParametersAreReadThenConsumed) {
    Use(Present);
    // The euro sign is not in Latin-1, so the value comes back whole only if the text crosses the
    // library boundary in a wider encoding.
    PresetParams(QStringLiteral("KVestrel;Señal ñ €"));
    bool loaded = false;
    EXPECT_EQ(ZluGetParams(loaded), QStringLiteral("KVestrel;Señal ñ €"));
    EXPECT_TRUE(loaded);
    // Reading does not clear the parameters. Writing an empty string does, and the second read
    // then finds nothing.
    EXPECT_TRUE(ZluSetParams(QString()));
    EXPECT_EQ(ZluGetParams(loaded), QString());
    const auto calls = Calls();
    // Three calls in order: read, write, read. The size is asserted first because the lines below
    // index the list.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0][QStringLiteral("call")].toString(), QStringLiteral("GetParams"));
    EXPECT_EQ(calls[0][QStringLiteral("result")].toString(), QStringLiteral("KVestrel;Señal ñ €"));
    EXPECT_EQ(calls[1][QStringLiteral("call")].toString(), QStringLiteral("SetParams"));
    EXPECT_EQ(calls[1][QStringLiteral("value")].toString(), QString());
}

TEST_F(SiblingLibsTest, ParameterLibraryMatrix) {
    // The loaded flag and the result are separate answers: with the entry points missing the
    // library counts as loaded, yet the read gives an empty string and the write returns false.
    const struct { const char* name; Folder folder; bool loaded; bool setCalled; } cases[] = {
        {"present", Present, true, true},
        {"library missing", Missing, false, false},
        {"entry points missing", NoEntry, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Use(c.folder);
        PresetParams(QStringLiteral("valor"));
        // Starts as the opposite of the expected answer, so the check fails if the call leaves the
        // flag untouched. The same is done for setLoaded.
        bool loaded = !c.loaded;
        const QString got = ZluGetParams(loaded);
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(got, c.folder == Present ? QStringLiteral("valor") : QString());
        bool setLoaded = !c.loaded;
        EXPECT_EQ(ZluSetParams(QStringLiteral("Producto 1.0"), &setLoaded), c.setCalled);
        EXPECT_EQ(setLoaded, c.loaded);
    }
}

TEST_F(SiblingLibsTest, ErrorReachesTheLibraryWithClassAndMessage) {
    Use(Present);
    // The carriage return inside the message has to survive both to the log and to the box.
    EXPECT_TRUE(PGnMostrarError(0x1234, QStringLiteral("Transferencia"), QStringLiteral("D"),
                                EDatabaseError(QStringLiteral("Clave duplicada\rfila 3"))));
    EXPECT_TRUE(ZluErrorLoaded());
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    const QJsonObject& c = calls[0];
    EXPECT_EQ(c[QStringLiteral("lib")].toString(), QStringLiteral("ZluError"));
    EXPECT_EQ(c[QStringLiteral("window")].toInteger(), 0x1234);
    EXPECT_EQ(c[QStringLiteral("title")].toString(), QStringLiteral("Transferencia"));
    EXPECT_EQ(c[QStringLiteral("kind")].toString(), QStringLiteral("D"));
    EXPECT_EQ(c[QStringLiteral("reserved")].toInt(), 0);
    // The name of the exception's own class is passed on, not that of the base Exception.
    EXPECT_EQ(c[QStringLiteral("class")].toString(), QStringLiteral("EDatabaseError"));
    EXPECT_EQ(c[QStringLiteral("message")].toString(), QStringLiteral("Clave duplicada\rfila 3"));
    // Shown to the user as well: a box with the title, the kind and the message.
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    const TDialogRequest& box = dialogs.Requests()[0];
    EXPECT_EQ(box.kind, TDialogRequest::Message);
    EXPECT_EQ(box.type, TMsgDlgType::mtError);
    EXPECT_EQ(box.caption, QStringLiteral("Transferencia"));
    EXPECT_EQ(box.text, QStringLiteral("[D] Clave duplicada\rfila 3"));
}

TEST_F(SiblingLibsTest, MissingErrorLibraryRaisesTheMessageAndIsTriedAgain) {
    Use(Missing);
    try {
        // The exception thrown here reports the failed load and not the error that was to be
        // shown, whose text was "x".
        PGnMostrarError(0, QStringLiteral("T"), QStringLiteral("G"), Exception(QStringLiteral("x")));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se ha sido posible cargar la librería de Errores: ZluError.dll."));
    }
    // A failed load is not remembered, so the next call looks again and succeeds once the folder
    // holds the library.
    EXPECT_FALSE(ZluErrorLoaded());
    Use(Present);
    EXPECT_TRUE(PGnMostrarError(0, QStringLiteral("T"), QStringLiteral("G"), Exception(QStringLiteral("x"))));
}

TEST_F(SiblingLibsTest, ErrorLibraryIsKeptOnceLoaded) {
    Use(Present);
    EXPECT_TRUE(PGnMostrarError(0, QStringLiteral("T"), QStringLiteral("G"), Exception(QStringLiteral("uno"))));
    Use(Missing);  // the held library is used, not looked up again
    EXPECT_TRUE(PGnMostrarError(0, QStringLiteral("T"), QStringLiteral("X"), Exception(QStringLiteral("dos"))));
    // The log proves that the second error also reached the library, although the folder now in
    // force is empty.
    EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(SiblingLibsTest, ErrorLibraryWithoutEntryPointDropsTheError) {
    Use(NoEntry);
    // Unlike a missing library this raises nothing: the caller learns of it just from the false
    // result.
    EXPECT_FALSE(PGnMostrarError(0, QStringLiteral("T"), QStringLiteral("G"), Exception(QStringLiteral("x"))));
    EXPECT_TRUE(ZluErrorLoaded());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(SiblingLibsTest, NotesPrintMatrix) {
    const struct { const char* name; Folder folder; bool printed; } cases[] = {
        {"present", Present, true},
        {"library missing", Missing, false},
        {"entry point missing", NoEntry, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Use(c.folder);
        // SetUp runs once for the whole table, so the log is removed before each row. Otherwise
        // the missing-library row would still count the print of the first one.
        QFile::remove(root.filePath(QStringLiteral("calls.jsonl")));
        EXPECT_EQ(PImprimirNota(7, QStringLiteral("SDCOMConnection1"), QStringLiteral("ADMIN"),
                                QStringLiteral("FrmVestrel"), QStringLiteral("NOM_EMPL"), QStringLiteral("Tema"),
                                QStringLiteral("BI_EMPLE"), QStringLiteral("SELECT * FROM GN_NOTAS")),
                  c.printed);
        const auto calls = Calls();
        ASSERT_EQ(calls.size(), c.printed ? 1u : 0u);
        if (c.printed) {
            EXPECT_EQ(calls[0][QStringLiteral("call")].toString(), QStringLiteral("PImprimirNota"));
            EXPECT_EQ(calls[0][QStringLiteral("remoteServer")].toString(), QStringLiteral("SDCOMConnection1"));
            EXPECT_EQ(calls[0][QStringLiteral("user")].toString(), QStringLiteral("ADMIN"));
            EXPECT_EQ(calls[0][QStringLiteral("formName")].toString(), QStringLiteral("FrmVestrel"));
            EXPECT_EQ(calls[0][QStringLiteral("fieldName")].toString(), QStringLiteral("NOM_EMPL"));
            EXPECT_EQ(calls[0][QStringLiteral("topic")].toString(), QStringLiteral("Tema"));
            EXPECT_EQ(calls[0][QStringLiteral("alias")].toString(), QStringLiteral("BI_EMPLE"));
            EXPECT_EQ(calls[0][QStringLiteral("statement")].toString(), QStringLiteral("SELECT * FROM GN_NOTAS"));
        }
    }
}

TEST_F(SiblingLibsTest, NotesLibraryIsFreedAfterThePrint) {
    Use(Present);
    // The memory map lists files by their resolved path, so symbolic links in the folder name are
    // resolved before comparing.
    const QString path = QDir(BinDir()).canonicalPath() + QStringLiteral("/ZluNota.so");
    // Reads the process map afresh at each call and looks for the library's path in it, which
    // tells whether the file is loaded at that moment.
    auto mapped = [&] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(path.toLocal8Bit());
    };
    // The library must not be loaded beforehand, or the last check would say nothing about this
    // print freeing it.
    ASSERT_FALSE(mapped());
    EXPECT_TRUE(PImprimirNota(0, {}, {}, {}, {}, {}, {}, {}));
    EXPECT_FALSE(mapped());
}

}  // namespace
