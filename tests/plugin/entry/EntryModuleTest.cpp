// The module as a host sees it: CVestrel.zvpl loaded with dlopen, reached
// only through its exports; and the host program run end to end. The module
// carries its own copy of the platform, so its dialogs are answered through
// its unattended mode (VESTREL_DIALOG_LOG) and read back from that file.
#include "entry/VestrelExports.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// The folder every binary of the build lands in: the test's own folder when
// the environment does not name it.
QString BinDir() {
    const QString d = qEnvironmentVariable("VESTREL_BIN_DIR");
    return d.isEmpty() ? QCoreApplication::applicationDirPath() : d;
}

// gtest builds a new fixture for each test, but the module is never dlclosed, so later tests get
// the same mapped library with its globals as they were. The unload in TearDown is what lets each
// test start with no window loaded.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here skips the test body but not TearDown, which is why handle starts as
        // null and is checked there.
        ASSERT_TRUE(dir.isValid());
        log = dir.filePath(QStringLiteral("dialogs.jsonl"));
        siblings = dir.filePath(QStringLiteral("siblings.jsonl"));
        // The module lives in this process and shares its environment, so the three variables are
        // set before dlopen, in time for code that runs as the library loads.
        qputenv("VESTREL_DIALOG_LOG", QFile::encodeName(log));
        qputenv("VESTREL_SIBLING_LOG", QFile::encodeName(siblings));
        qputenv("VESTREL_ROOT", QFile::encodeName(dir.path()));
        const QByteArray path = QFile::encodeName(QDir(BinDir()).filePath(QStringLiteral("CVestrel.zvpl")));
        // RTLD_NOW makes an unresolved symbol fail here with a dlerror text instead of in the
        // middle of a test. RTLD_LOCAL keeps the module's symbols out of the global lookup scope,
        // so they are reached through the handle.
        handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    void TearDown() override {
        // Unloading is allowed with no window loaded, so tests that never load, or that have
        // already unloaded, need no special case here.
        if (handle && Sym<TZluUnLoadDll>("ZluUnLoadDll")) Sym<TZluUnLoadDll>("ZluUnLoadDll")();
    }
    template <class T>
    T Sym(const char* name) {
        // dlsym knows nothing of types: the caller must name the function type that belongs to the
        // export. A name that is not found gives null, which TearDown tests before calling.
        return reinterpret_cast<T>(dlsym(handle, name));
    }
    intptr_t LoadAllNull() {
        // The result is the window id as an integer. Tests take 0 as a failed load and turn other
        // values back into a widget with QWidget::find, which works because test and module use
        // the same Qt in this process.
        return Sym<TZluLoadDllW>("ZluLoadDllW")(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr);
    }
    // What the module has reported so far: its dialogs and, once its error
    // hand-off is installed, what it passed to the error library.
    QString Reported() {
        QString all;
        // Dialogs come first, then what went to the error library, so the text is not in time
        // order across the two. A file that does not exist yet adds nothing.
        for (const QString& name : {log, siblings}) {
            QFile f(name);
            if (f.open(QIODevice::ReadOnly)) all += QString::fromUtf8(f.readAll());
        }
        return all;
    }
    // The folder is deleted when the fixture is destroyed, after TearDown, so the module has been
    // unloaded before its root and logs disappear.
    QTemporaryDir dir;
    QString log, siblings;
    void* handle = nullptr;
};

TEST_F(ModuleTest, ExportsTheTwelveEntryPointsAndNothingOfThePlatform) {
    for (const char* name : {"ZluLoadDll", "ZluLoadDllW", "ZluUnLoadDll", "getServerGuidNet", "getServerNameNet",
                             "getServerPublicT", "getServerGuidNetW", "getServerNameNetW", "getServerPublicTW",
                             "CambiarAltura", "CambiarTamano", "CambiarTamanoW"})
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    // dlsym on a handle also searches the libraries the module depends on, so a name found in one
    // of those would fail this too. The last two are mangled names, the form in which a C++
    // function would be exported.
    for (const char* name : {"Application", "gStProtocolo", "_Z15ParseHostFilterR7QString", "_Z11UnloadModulev"})
        EXPECT_EQ(dlsym(handle, name), nullptr) << name;
}

TEST_F(ModuleTest, UnloadBeforeAnyLoadAndTwiceDoesNothing) {
    auto unload = Sym<TZluUnLoadDll>("ZluUnLoadDll");
    unload();
    const intptr_t h = LoadAllNull();
    ASSERT_NE(h, 0);
    // QPointer turns null when its widget is destroyed. The check right after unload() therefore
    // shows that the window is gone when the call returns, with no event loop needed to finish the
    // deletion.
    QPointer<QWidget> form = QWidget::find(WId(h));
    ASSERT_FALSE(form.isNull());
    unload();
    EXPECT_TRUE(form.isNull());
    unload();
    // A new load after the unloads works as the first did.
    const intptr_t again = LoadAllNull();
    EXPECT_NE(again, 0);
    EXPECT_NE(QWidget::find(WId(again)), nullptr);
}

TEST_F(ModuleTest, NullValuesStillGiveAWindowTheHostCanFind) {
    const intptr_t h = LoadAllNull();
    ASSERT_NE(h, 0);
    QWidget* form = QWidget::find(WId(h));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isWindow());
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(ModuleTest, ResizeThroughTheExports) {
    auto altura = Sym<TCambiarAltura>("CambiarAltura");
    auto tamano = Sym<TCambiarTamano>("CambiarTamano");
    auto tamanoW = Sym<TCambiarTamanoW>("CambiarTamanoW");
    tamano(600, 800);  // nothing loaded: nothing happens
    QWidget* form = QWidget::find(WId(LoadAllNull()));
    ASSERT_NE(form, nullptr);
    // The load itself may report something, so the baseline is taken after it and later reports
    // are compared with this text, not with an empty one.
    const QString afterLoad = Reported();
    // The height comes first. The form's limits end up 18 below the given height and 2 below the
    // given width: 600 by 800 gives 582 and 798.
    tamano(600, 800);
    EXPECT_EQ(form->maximumHeight(), 582);
    EXPECT_EQ(form->maximumWidth(), 798);
    altura(500);
    EXPECT_EQ(form->maximumHeight(), 482);
    // A TBStr here is a pointer with a length in UTF-16 units, terminator not counted. The numbers
    // follow the same rule: 700 - 18 = 682 and 1024 - 2 = 1022.
    tamanoW(TBStr{u"700", 3}, TBStr{u"1024", 4});
    EXPECT_EQ(form->maximumHeight(), 682);
    EXPECT_EQ(form->maximumWidth(), 1022);
    const QString beforeBadText = Reported();
    // Only the width text is bad. The call must leave the earlier size in place and report the
    // text, not fall back to a width of 0.
    tamanoW(TBStr{u"700", 3}, TBStr{u"ancho", 5});
    EXPECT_EQ(form->maximumHeight(), 682);
    EXPECT_EQ(form->maximumWidth(), 1022);
    EXPECT_EQ(beforeBadText, afterLoad);  // good numbers report nothing
    const QString message = QStringLiteral("'ancho' is not a valid integer value");
    // The message must be absent before the bad call and present after it, which ties it to that
    // call.
    EXPECT_FALSE(beforeBadText.contains(message));
    EXPECT_TRUE(Reported().contains(message)) << Reported().toStdString();
}

TEST_F(ModuleTest, WideGettersReturnWhatTheyStore) {
    const char* names[] = {"getServerGuidNetW", "getServerNameNetW", "getServerPublicTW"};
    const char* bstrNames[] = {"getServerGuidNet", "getServerNameNet", "getServerPublicT"};
    const QString expected[] = {QStringLiteral("{6A949C0C-ECC2-4919-8747-1E1C5927F499}"),
                                QStringLiteral("KVestrelBD.KVestrel"), QString()};
    // The three arrays run in parallel: index i names the wide getter, the TBStr getter for the
    // same value and the text expected from both.
    for (int i = 0; i < 3; ++i) {
        const char16_t* stored = nullptr;
        const char16_t* r = Sym<TGetServerValueW>(names[i])(&stored);
        // These are char16_t pointers, so EXPECT_EQ compares addresses, not text. The getter must
        // return the very pointer it stores, accept a null argument, and give the same address on
        // the next call.
        EXPECT_EQ(r, stored) << names[i];
        EXPECT_EQ(Sym<TGetServerValueW>(names[i])(nullptr), r) << names[i];
        TBStr b{nullptr, 0};
        Sym<TGetServerValue>(bstrNames[i])(&b);
        EXPECT_EQ(FromBStr(b), FromPWideChar(r)) << bstrNames[i];
        // An entry without expected text is checked by its length alone, 16 characters.
        if (!expected[i].isEmpty()) EXPECT_EQ(FromPWideChar(r), expected[i]);
        else EXPECT_EQ(FromPWideChar(r).size(), 16);
    }
}

// The host program: loads the module, embeds its window, passes its size on,
// and unloads on close.
TEST(HostProgramTest, LoadsEmbedsResizesAndUnloads) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the host create and embed windows on a machine without a
    // display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VESTREL_ROOT"), dir.path());
    env.insert(QStringLiteral("VESTREL_DIALOG_LOG"), dir.filePath(QStringLiteral("dialogs.jsonl")));
    host.setProcessEnvironment(env);
    host.start(QDir(BinDir()).filePath(QStringLiteral("vestrel_host")),
               {QStringLiteral("--quit-after"), QStringLiteral("500"), QStringLiteral("--size"),
                QStringLiteral("800x600")});
    ASSERT_TRUE(host.waitForStarted(10000));
    // Output is read only after the process has ended, so the checks below see all of it.
    ASSERT_TRUE(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("LOADED window"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("EMBEDDED"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("RESIZE"))) << out.toStdString();
    // The other markers may stand anywhere in the output, but UNLOADED must be the last thing
    // printed. Trimming drops the final line break that would defeat endsWith.
    EXPECT_TRUE(out.trimmed().endsWith(QStringLiteral("UNLOADED"))) << out.toStdString();
}

// Help is printed without any window system (no display, no platform plugin).
TEST(HostProgramTest, HelpNeedsNoDisplay) {
    for (const char* option : {"--help", "-h"}) {
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With these variables gone, a host that created its GUI application before handling the
        // option would typically abort for want of a platform, and the NormalExit check would
        // catch it.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        host.setProcessEnvironment(env);
        host.start(QDir(BinDir()).filePath(QStringLiteral("vestrel_host")), {QString::fromLatin1(option)});
        ASSERT_TRUE(host.waitForStarted(10000));
        ASSERT_TRUE(host.waitForFinished(30000));
        const QString out = QString::fromUtf8(host.readAllStandardOutput());
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << option;
        EXPECT_EQ(host.exitCode(), 0) << option << host.readAllStandardError().toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("--quit-after"))) << out.toStdString();
    }
}

}  // namespace
