#include "system/JustOne.h"

#include "core/Application.h"
#include "core/Forms.h"
#include "system/Paths.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSet>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Applies to each wait on its own (connecting, writing, each read), not to the whole exchange.
constexpr int kWaitMs = 1000;

// The sockets this process serves: a later form of the same process is the
// same instance, not a second one.
QSet<QString>& Served() {
    static QSet<QString> served;
    return served;
}
// The newline marks the end of a message, so the asking side knows when to stop reading.
const QByteArray kRequest = "activate\n";
const QByteArray kAnswer = "ok\n";

}  // namespace

QString TPBJustOne::InstanceTitle() {
    return Application.Title.isEmpty() ? QCoreApplication::applicationName() : Application.Title;
}

QString TPBJustOne::ServerPath(const QString& title) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = ConfigRoot();
    // The zero bytes keep the parts apart, so user 1 with title "2x" and user 12 with title "x"
    // hash differently. Cutting the hash to 24 digits keeps the name short, as a Unix socket path
    // has room for only about a hundred bytes.
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArray::number(qulonglong(::getuid())));
    h.addData(QByteArrayView("\0", 1));
    h.addData(title.toUtf8());
    h.addData(QByteArrayView("\0", 1));
    h.addData(QDir(ConfigRoot()).absolutePath().toUtf8());
    return folder + QStringLiteral("/vestrel-") + QString::fromLatin1(h.result().toHex().left(24));
}

// The blocking waits need no running event loop, so this works while the program is still
// starting.
bool TPBJustOne::AskRunningInstance(const QString& path) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kWaitMs)) return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(kWaitMs)) return false;
    QByteArray answer;
    while (!answer.endsWith('\n') && socket.waitForReadyRead(kWaitMs)) answer += socket.readAll();
    return answer == kAnswer;
}

TPBJustOne::TPBJustOne(TComponent* owner) : TComponent(owner) {
    const QString title = InstanceTitle();
    const QString path = ServerPath(title);
    if (Served().contains(path)) return;
    const auto leave = [&](bool answered) {
        if (answered)
            std::printf("%s is already running for this user; its window was brought to the front.\n",
                        qPrintable(title));
        else
            std::printf("%s is already running for this user; its window comes to the front when it is free.\n",
                        qPrintable(title));
        std::fflush(stdout);
        std::fflush(stderr);
        // Nothing of this instance has started yet: it leaves without
        // running the teardown of a program that never ran.
        std::_Exit(0);
    };
    // The running instance holds a lock on a file beside the socket for as
    // long as its guard lives, however busy it is; the lock goes with the
    // process, so a socket without a holder is one left behind.
    const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
    FLockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (FLockFd >= 0) {
        int rc;
        do rc = ::flock(FLockFd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) leave(AskRunningInstance(path));
    } else if (AskRunningInstance(path)) {
        // No lock file can be made here: only an answer tells.
        leave(true);
    }
    QLocalServer::removeServer(path);
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (FServer->listen(path)) {
        FPath = path;
        Served().insert(path);
    }
    Serve();
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && now->window()) FLastActive = now->window();
        });
}

TPBJustOne::~TPBJustOne() {
    if (FServer) FServer->close();
    if (!FPath.isEmpty()) Served().remove(FPath);
    if (FLockFd >= 0) ::close(FLockFd);
}

bool TPBJustOne::Listening() const { return FServer && FServer->isListening(); }

void TPBJustOne::Serve() {
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = FServer->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, Guarded([this, s] {
                if (!s->readAll().contains('\n')) return;
                // The answer goes out before Activate, so the asking process does not wait for the
                // window work or for OnActivate.
                s->write(kAnswer);
                s->flush();
                s->disconnectFromServer();
                Activate();
            }));
        }
    });
}

// A modal window comes first because it blocks input to the others, then the last focused window,
// then the main form. The request is counted even when there is no window to show.
void TPBJustOne::Activate() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = FLastActive;
    if (!w && Application.MainForm) w = Application.MainForm->window();
    ++FActivations;
    if (!w) return;
    // Only the minimised bit is cleared, so a maximised window comes back maximised.
    if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
    if (OnActivate) OnActivate(w);
}
