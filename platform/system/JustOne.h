#pragma once
// The single-instance guard. Created on a program's main form, it asks an
// instance already running for the same user, under the same application
// title and the same configuration root, to bring its last active window to
// the front (restored when minimised), and then ends this process. The
// first instance answers those requests for as long as the guard lives.
//
// The instances meet on a local socket in the user's private runtime folder
// (QStandardPaths::RuntimeLocation), open to the user only. Whether one runs
// is decided by a lock on a file beside that socket, which the running
// instance holds for as long as its guard lives: a busy instance that does
// not answer still keeps later ones out.
#include "core/Component.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QLocalServer;
class QWidget;

class TPBJustOne : public QObject, public TComponent {
public:
    VESTREL_COMPONENT(TPBJustOne)
    // Runs the check at once: ends the process when another instance runs.
    explicit TPBJustOne(TComponent* owner = nullptr);
    ~TPBJustOne() override;

    // The socket both instances use for this user, title and root.
    static QString ServerPath(const QString& title);
    // The title the guard is keyed by: the application's title, or the
    // program's name while no title is set.
    static QString InstanceTitle();

    // True when this guard serves the requests of later instances (false
    // for a later guard of the same process: it is the same instance).
    bool Listening() const;
    // Requests answered so far.
    int Activations() const { return FActivations; }
    // Called after a request brought a window to the front.
    std::function<void(QWidget*)> OnActivate;

    // Asks the instance listening at `path` to come to the front; true when
    // it answered.
    static bool AskRunningInstance(const QString& path);

private:
    void Serve();
    void Activate();
    QLocalServer* FServer = nullptr;
    QString FPath;
    QPointer<QWidget> FLastActive;
    int FActivations = 0;
    int FLockFd = -1;  // the lock held while this guard serves
};
