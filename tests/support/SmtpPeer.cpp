#include <csignal>
#include <sys/prctl.h>
#include "tests/support/SmtpPeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

namespace {

// A value in the environment wins over the compiled-in one; with neither, the peer paths are
// relative to the current directory.
QString SourceDir() {
    QString dir = qEnvironmentVariable("VESTREL_SOURCE_DIR");
#ifdef VESTREL_DEFAULT_SOURCE_DIR
    if (dir.isEmpty()) dir = QStringLiteral(VESTREL_DEFAULT_SOURCE_DIR);
#endif
    return dir;
}

}  // namespace

TSmtpPeerProcess::TSmtpPeerProcess() {
    if (!FDir.isValid()) {
        FError = QStringLiteral("cannot create a temporary folder");
        return;
    }
    const QString peers = QDir(SourceDir()).filePath(QStringLiteral("peers/smtp"));
    const QString certs = FDir.filePath(QStringLiteral("certs"));
    QProcess mk;
    mk.setProcessChannelMode(QProcess::MergedChannels);
    mk.start(QStringLiteral("/bin/sh"), {QDir(peers).filePath(QStringLiteral("make_certs.sh")), certs});
    if (!mk.waitForFinished(30000) || mk.exitCode() != 0) {
        FError = QStringLiteral("making the certificates failed: ") + QString::fromLocal8Bit(mk.readAll());
        return;
    }
    FProcess = std::make_unique<QProcess>();
    FProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    FProcess->start(QStringLiteral("/usr/bin/python3"),
                    {QDir(peers).filePath(QStringLiteral("smtp_peer.py")), QStringLiteral("--dir"), FDir.path(),
                     QStringLiteral("--cert"), certs + QStringLiteral("/server.pem"), QStringLiteral("--key"),
                     certs + QStringLiteral("/server.key"), QStringLiteral("--user"), User(),
                     QStringLiteral("--password"), Password(), QStringLiteral("--lifetime"), QStringLiteral("600"),
                     QStringLiteral("--watch-stdin")});
    if (!FProcess->waitForStarted(10000)) {
        FError = QStringLiteral("/usr/bin/python3 did not start");
        return;
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        if (!FProcess->canReadLine() && !FProcess->waitForReadyRead(500)) {
            if (FProcess->state() == QProcess::NotRunning) break;
            continue;
        }
        while (FProcess->canReadLine()) {
            const QList<QByteArray> w = FProcess->readLine().trimmed().split(' ');
            if (w.size() == 3 && w[0] == "EXTRA") {
                FOpen = quint16(w[1].toUInt());
                FSilent = quint16(w[2].toUInt());
            }
            if (w.size() == 4 && w[0] == "PORTS") {
                FPlain = quint16(w[1].toUInt());
                FStartTls = quint16(w[2].toUInt());
                FImplicit = quint16(w[3].toUInt());
                return;
            }
        }
    }
    FError = QStringLiteral("the mail server printed no ports (is python3-aiosmtpd installed?)");
}

TSmtpPeerProcess::~TSmtpPeerProcess() {
    // FProcess is null when the constructor gave up before the launch. Closing stdin asks the
    // server to end, as it was started with --watch-stdin; it is killed after three seconds.
    if (FProcess && FProcess->state() != QProcess::NotRunning) {
        FProcess->closeWriteChannel();
        if (!FProcess->waitForFinished(3000)) {
            FProcess->kill();
            FProcess->waitForFinished(3000);
        }
    }
}

// Reads the whole file anew on each call; a file that cannot be opened counts as no messages.
QList<QJsonObject> TSmtpPeerProcess::Messages() const {
    QList<QJsonObject> out;
    QFile f(FDir.filePath(QStringLiteral("messages.jsonl")));
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) out.append(QJsonDocument::fromJson(line).object());
    return out;
}

QByteArray TSmtpPeerProcess::Raw(const QJsonObject& message) {
    return QByteArray::fromBase64(message.value(QLatin1String("data")).toString().toLatin1());
}
