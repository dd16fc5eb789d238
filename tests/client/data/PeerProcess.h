#pragma once
// Starts the application-server peer for a test binary: a private
// configuration root (VESTREL_ROOT of this process), a fresh database, a
// free loopback port; stopped at the end of the binary.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TPeerProcess {
public:
    static TPeerProcess& Shared();   // started on first use
    bool Started() const { return FPort > 0; }
    int Port() const { return FPort; }
    QString DbFile() const { return FDir.filePath(QStringLiteral("peer.sqlite")); }
    QString Root() const { return FDir.path(); }
    ~TPeerProcess();

private:
    TPeerProcess();
    QTemporaryDir FDir;
    QProcess FProcess;
    int FPort = 0;
};
