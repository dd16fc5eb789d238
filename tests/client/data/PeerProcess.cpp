/*
 * Starts the peer on a port it picks itself and learns the number from its output. The
 * configuration root is set in this process's environment as well as passed to the peer, so both
 * use the same directory. On a failed start or a timeout the port stays 0.
 */
#include "PeerProcess.h"
#include <QDir>
#include <QElapsedTimer>

TPeerProcess& TPeerProcess::Shared() {
    static TPeerProcess peer;
    return peer;
}

TPeerProcess::TPeerProcess() {
    qputenv("VESTREL_ROOT", FDir.path().toUtf8());
    const QString bin = qEnvironmentVariable("VESTREL_BIN_DIR");
    FProcess.setProgram(QDir(bin).filePath(QStringLiteral("appserver_peer")));
    FProcess.setArguments({QStringLiteral("--db"), DbFile(), QStringLiteral("--port"), QStringLiteral("0"),
                           QStringLiteral("--root"), FDir.path()});
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    FProcess.start();
    if (!FProcess.waitForStarted(10000)) return;
    QElapsedTimer t;
    t.start();
    QByteArray out;
    while (t.elapsed() < 20000) {
        if (!FProcess.waitForReadyRead(500) && FProcess.state() != QProcess::Running) break;
        out += FProcess.readAllStandardOutput();
        // Output may arrive in pieces, so the newline must be there too. "PORT 4821" yields the
        // four characters after position 5.
        const int i = out.indexOf("PORT ");
        const int nl = out.indexOf('\n', i);
        if (i >= 0 && nl > i) {
            FPort = out.mid(i + 5, nl - i - 5).trimmed().toInt();
            break;
        }
    }
}

TPeerProcess::~TPeerProcess() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}
