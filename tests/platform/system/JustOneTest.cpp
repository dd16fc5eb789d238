// The single-instance guard between real processes: the host program started
// on the same configuration root as a running instance ends at once and the
// running instance comes to the front; on another root it runs.
#include "core/Application.h"
#include "core/Forms.h"
#include "system/JustOne.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString HostProgram() {
    const QString d = qEnvironmentVariable("VESTREL_BIN_DIR");
    return QDir(d.isEmpty() ? QCoreApplication::applicationDirPath() : d).filePath(QStringLiteral("vestrel_host"));
}

// Starts the host on `root`, to close itself after `quitAfterMs`.
bool LaunchHost(QProcess& host, const QString& root, int quitAfterMs) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VESTREL_ROOT"), root);
    env.insert(QStringLiteral("VESTREL_DIALOG_LOG"), root + QStringLiteral("/dialogs.jsonl"));
    host.setProcessEnvironment(env);
    host.start(HostProgram(), {QStringLiteral("--quit-after"), QString::number(quitAfterMs)});
    return host.waitForStarted(10000);
}

// Runs the host on `root` to its end while this process keeps its event
// loop turning.
struct THostRun {
    int exitCode = -1;
    QString out;
};
THostRun RunHost(const QString& root, int quitAfterMs) {
    QProcess host;
    THostRun r;
    if (!LaunchHost(host, root, quitAfterMs)) return r;
    QElapsedTimer t;
    t.start();
    while (host.state() != QProcess::NotRunning && t.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        host.waitForFinished(20);
    }
    if (host.state() != QProcess::NotRunning) {
        host.kill();
        host.waitForFinished(5000);
        return r;
    }
    r.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    r.out = QString::fromUtf8(host.readAllStandardOutput());
    return r;
}

// Starts the host on `root` and waits until its window is embedded.
bool StartHost(QProcess& host, const QString& root, int quitAfterMs) {
    if (!LaunchHost(host, root, quitAfterMs)) return false;
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains("EMBEDDED") && t.elapsed() < 30000 && host.state() == QProcess::Running) {
        host.waitForReadyRead(100);
        out += host.readAllStandardOutput();
    }
    return out.contains("EMBEDDED");
}

class TFrmPrincipal : public TForm {
public:
    using TForm::TForm;
};

// While it lives this process stands for a host program running on `root`:
// same program name, same configuration root.
class THostStandIn {
public:
    explicit THostStandIn(const QString& root)
        : FOldRoot(qgetenv("VESTREL_ROOT")), FOldName(QCoreApplication::applicationName()) {
        qputenv("VESTREL_ROOT", root.toUtf8());
        QCoreApplication::setApplicationName(QStringLiteral("vestrel_host"));
        Application.Reset();
    }
    ~THostStandIn() {
        Application.Reset();
        QCoreApplication::setApplicationName(FOldName);
        qputenv("VESTREL_ROOT", FOldRoot);
    }

private:
    QByteArray FOldRoot;
    QString FOldName;
};

TEST(JustOneTest, SecondHostOnTheSameRootEndsAndTheFirstComesToTheFront) {
    QTemporaryDir root, otro;
    ASSERT_TRUE(root.isValid() && otro.isValid());
    // This process stands for a running host program, its window minimised.
    THostStandIn standIn(root.path());
    {
        TFrmPrincipal main;
        main.resize(300, 200);
        main.showMinimized();
        TPBJustOne guard(&main);
        ASSERT_TRUE(guard.Listening());
        {
            // A later form of this same process is the same instance.
            TPBJustOne same(&main);
            EXPECT_FALSE(same.Listening());
        }

        const THostRun second = RunHost(root.path(), 20000);
        EXPECT_EQ(second.exitCode, 0) << second.out.toStdString();
        EXPECT_TRUE(second.out.contains(
            QStringLiteral("vestrel_host is already running for this user; its window was brought to the front.")))
            << second.out.toStdString();
        EXPECT_FALSE(second.out.contains(QStringLiteral("LOADED"))) << second.out.toStdString();
        EXPECT_EQ(guard.Activations(), 1);
        EXPECT_FALSE(main.isMinimized());
        EXPECT_TRUE(main.isVisible());

        // On a root of its own the host is another program and runs.
        const THostRun own = RunHost(otro.path(), 300);
        EXPECT_EQ(own.exitCode, 0) << own.out.toStdString();
        EXPECT_TRUE(own.out.contains(QStringLiteral("LOADED window"))) << own.out.toStdString();
        EXPECT_EQ(guard.Activations(), 1);
    }
    // Once the first instance has gone, a new one runs.
    const THostRun after = RunHost(root.path(), 300);
    EXPECT_EQ(after.exitCode, 0) << after.out.toStdString();
    EXPECT_TRUE(after.out.contains(QStringLiteral("LOADED window"))) << after.out.toStdString();
}

// The running instance is busy (its event loop does not turn for longer than
// the second waits for an answer): the second still ends, and leaves the
// first's socket in place, so that a later instance still reaches it.
TEST(JustOneTest, ABusyFirstInstanceStillKeepsTheSecondOut) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    THostStandIn standIn(root.path());
    {
        TFrmPrincipal main;
        TPBJustOne guard(&main);
        ASSERT_TRUE(guard.Listening());
        // Busy: wait for the second host without turning this event loop.
        QProcess second;
        ASSERT_TRUE(LaunchHost(second, root.path(), 300));
        ASSERT_TRUE(second.waitForFinished(30000));
        const QString out = QString::fromUtf8(second.readAllStandardOutput());
        EXPECT_EQ(second.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("vestrel_host is already running for this user"))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("LOADED"))) << out.toStdString();
        EXPECT_TRUE(guard.Listening());

        // Free again: a later instance finds the first and brings it forward.
        const THostRun third = RunHost(root.path(), 300);
        EXPECT_EQ(third.exitCode, 0) << third.out.toStdString();
        EXPECT_TRUE(third.out.contains(QStringLiteral("its window was brought to the front"))) << third.out.toStdString();
        EXPECT_FALSE(third.out.contains(QStringLiteral("LOADED"))) << third.out.toStdString();
        EXPECT_GE(guard.Activations(), 1);
    }
}

// Two host programs on one root: the second ends, the first runs on to its
// own end. A first one that was killed leaves its socket behind, and the next
// host takes it over.
TEST(JustOneTest, TwoHostsOnOneRootAndAKilledOne) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    {
        QProcess first;
        ASSERT_TRUE(StartHost(first, root.path(), 4000));
        const THostRun second = RunHost(root.path(), 20000);
        EXPECT_EQ(second.exitCode, 0) << second.out.toStdString();
        EXPECT_TRUE(second.out.contains(QStringLiteral("already running"))) << second.out.toStdString();
        EXPECT_EQ(first.state(), QProcess::Running);
        ASSERT_TRUE(first.waitForFinished(30000));
        EXPECT_EQ(first.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(first.readAllStandardOutput()).contains(QStringLiteral("UNLOADED")));
    }
    {
        QProcess killed;
        ASSERT_TRUE(StartHost(killed, root.path(), 20000));
        killed.kill();
        ASSERT_TRUE(killed.waitForFinished(10000));
    }
    const THostRun next = RunHost(root.path(), 300);
    EXPECT_EQ(next.exitCode, 0) << next.out.toStdString();
    EXPECT_TRUE(next.out.contains(QStringLiteral("LOADED window"))) << next.out.toStdString();
}

}  // namespace
