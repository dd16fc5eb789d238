/*
 * Checks how the global Application object handles errors, shutdown, hints and the components it
 * owns. A value thrown inside Run or a Guarded slot is turned into an Exception and handed to
 * OnException, or to the default error dialog when no handler is set, while Abort ends quietly.
 * Dialogs go to a recording responder, so a test can tell which route was taken. Application
 * outlives each test, so its state is reset before and after. The event loop tests need an
 * existing QCoreApplication.
 */
#include "core/Application.h"
#include "core/Dialogs.h"
#include "core/Forms.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {

// The responder is a member, so it is in place before SetUp and is removed after TearDown; a
// dialog raised during either Reset would be recorded too.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { Application.Reset(); }
    void TearDown() override { Application.Reset(); }
    TRecordingResponder dialogs;
};

// Runs a local event loop until `quitAfterMs`, firing `throwing` first.
void RunLoopWith(std::function<void()> throwing, bool& laterRan) {
    // Three timers share one local loop: the throwing one fires at 0 ms, the proof that the loop
    // survived at 20 ms, and a guard at 5000 ms.
    QEventLoop loop;
    QTimer first, later, guard;
    first.setSingleShot(true);
    later.setSingleShot(true);
    // Qt does not support exceptions that leave a slot and cross its event loop, so the throw has
    // to be caught inside Guarded.
    QObject::connect(&first, &QTimer::timeout, &loop, Guarded([&] { throwing(); }));
    QObject::connect(&later, &QTimer::timeout, &loop, Guarded([&] {
        laterRan = true;
        loop.quit();
    }));
    // If the later timer never gets its turn, this ends the loop with laterRan still false, and
    // the test fails instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] { loop.exit(1); });
    first.start(0);
    later.start(20);
    guard.start(5000);
    loop.exec();
}

TEST_F(ApplicationTest, ThrowingHandlerReachesOnExceptionAndLoopGoesOn) {
    std::vector<std::pair<QString, QString>> seen;
    Application.OnException = [&](const Exception& e) { seen.emplace_back(e.ClassName(), e.Message()); };
    bool laterRan = false;
    RunLoopWith([] { throw EDatabaseError(QStringLiteral("fila bloqueada")); }, laterRan);
    EXPECT_TRUE(laterRan);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, QStringLiteral("EDatabaseError"));
    EXPECT_EQ(seen[0].second, QStringLiteral("fila bloqueada"));
    // With a handler set, the default dialog must stay out of it; the error is reported once.
    EXPECT_TRUE(dialogs.Requests().empty());
}

// What each kind of thrown value becomes on its way to the hand-off.
struct ThrownCase {
    const char* name;
    std::function<void()> raise;
    const char* className;  // nullptr: the hand-off is not called
    const char* message;
};

// Goes through Run directly, with no event loop. Platform exceptions keep their class and text, a
// std exception becomes a plain Exception carrying its what() text, bad_alloc gets its own class
// and a fixed message, and a value such as 42 gets a general message.
TEST_F(ApplicationTest, EveryThrownKindIsConvertedOrSilenced) {
    const ThrownCase cases[] = {
        {"platform exception", [] { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); },
         "EConvertError", "'x' is not a valid integer value"},
        {"std exception", [] { throw std::runtime_error("disco lleno"); }, "Exception", "disco lleno"},
        {"bad_alloc", [] { throw std::bad_alloc(); }, "EOutOfMemory", "Out of memory"},
        {"out of resources", [] { throw EOutOfResources(QStringLiteral("sin recursos")); }, "EOutOfResources",
         "sin recursos"},
        {"foreign value", [] { throw 42; }, "Exception", "Unknown exception"},
        {"abort", [] { Abort(); }, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        QString cls, msg;
        // The handler captures this pass's locals by reference, so it is set again on each pass
        // and must not be called once the loop is over.
        Application.OnException = [&](const Exception& e) {
            ++calls;
            cls = e.ClassName();
            msg = e.Message();
        };
        Application.Run(c.raise);
        // A null className marks the case where the handler must stay uncalled, so there is no
        // class or message to compare.
        if (!c.className) {
            EXPECT_EQ(calls, 0);
            continue;
        }
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(cls, QString::fromUtf8(c.className));
        EXPECT_EQ(msg, QString::fromUtf8(c.message));
    }
    EXPECT_TRUE(dialogs.Requests().empty());
}

// SetUp has cleared OnException, so the error falls through to the default dialog, which takes its
// caption from Application.Title.
TEST_F(ApplicationTest, BeforeTheHandOffExistsTheDefaultErrorDialogShows) {
    Application.Title = QStringLiteral("Transferencia");
    bool laterRan = false;
    RunLoopWith([] { throw Exception(QStringLiteral("Tipo de Usuario Inválido")); }, laterRan);
    EXPECT_TRUE(laterRan);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    const auto& r = dialogs.Requests()[0];
    EXPECT_EQ(r.kind, TDialogRequest::Message);
    EXPECT_EQ(r.type, TMsgDlgType::mtError);
    EXPECT_EQ(r.text, QStringLiteral("Tipo de Usuario Inválido"));
    EXPECT_EQ(r.caption, QStringLiteral("Transferencia"));
}

TEST_F(ApplicationTest, AbortIsSilentEvenWithoutHandOff) {
    Application.Run([] { Abort(); });
    EXPECT_TRUE(dialogs.Requests().empty());
}

// The text shown is that of the handler's own exception, not "original". Comparing the whole list
// also proves that exactly one dialog appeared.
TEST_F(ApplicationTest, HandOffThatThrowsFallsBackToTheDefaultDialog) {
    Application.OnException = [](const Exception&) {
        throw Exception(QStringLiteral("No se ha sido posible cargar la librería de Errores: ZluError.dll."));
    };
    Application.Run([] { throw Exception(QStringLiteral("original")); });
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("No se ha sido posible cargar la librería de Errores: ZluError.dll.")});
}

// The slot takes a QString, so the wrapper has to forward the signal's argument: "abc" gives 3,
// while the initial -1 would mean the slot was not called.
TEST_F(ApplicationTest, GuardedPassesSignalArguments) {
    QTimer t;
    int got = -1;
    QObject o;
    QObject::connect(&o, &QObject::objectNameChanged, &o, Guarded([&](const QString& n) { got = int(n.size()); }));
    o.setObjectName(QStringLiteral("abc"));
    EXPECT_EQ(got, 3);
}

TEST_F(ApplicationTest, TerminatePostsAQuitAndReturnsAtOnce) {
    bool after = false;
    // No event loop is running yet, and a plain quit would have no effect at this point. The
    // request has to wait in the queue until exec runs below.
    Application.Terminate();
    after = true;  // the code after Terminate keeps running
    EXPECT_TRUE(after);
    EXPECT_TRUE(Application.Terminated);
    // The posted request ends the next event loop the application runs.
    QTimer guard;
    bool timedOut = false;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    // Tells the two ways out apart: the posted quit gives code 0, while this guard gives 1 after
    // five seconds.
    guard.start(5000);
    const int rc = QCoreApplication::exec();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(rc, 0);
}

TEST_F(ApplicationTest, HintReachesOnHint) {
    QString shown;
    // OnHint receives no argument, so SetHint must store the text in Application.Hint before it
    // calls the handler.
    Application.OnHint = [&] { shown = Application.Hint; };
    Application.SetHint(QStringLiteral("Guardar"));
    EXPECT_EQ(shown, QStringLiteral("Guardar"));
}

TEST_F(ApplicationTest, ResetFreesOwnedDataModulesAndClearsState) {
    // The module registers itself with Application on construction and is not deleted here,
    // because Reset frees it. After that call dm dangles and must not be used.
    auto* dm = new TDataModule();
    dm->Name = QStringLiteral("DtmVestrel");
    Application.Tag = 5;
    Application.OnException = [](const Exception&) {};
    // The lookup ignores case: the module named "DtmVestrel" is found by "dtmvestrel".
    EXPECT_EQ(Application.FindComponent(QStringLiteral("dtmvestrel")), dm);
    Application.Reset();
    EXPECT_EQ(Application.ComponentCount(), 0);
    EXPECT_EQ(Application.Tag, 0);
    EXPECT_FALSE(bool(Application.OnException));
}

}  // namespace
