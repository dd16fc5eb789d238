#pragma once
// What the benchmarks share: their integer options, the best-of timing, the
// fill of the peer's SQLite file and the start of the application-server peer.
#include "PeerDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace bench {

// The number after the last `name` among the program's arguments, else fallback.
inline int IntOption(const QStringList& args, const char* name, int fallback) {
    int value = fallback;
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String(name)) value = args[i + 1].toInt();
    return value;
}

// The quickest of `runs` runs of f, in milliseconds.
inline double Best(int runs, const std::function<void()>& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Fills the SQLite file through fill, in one transaction.
inline void FillDatabase(const QString& file, const std::function<void(QSqlDatabase&)>& fill) {
    {
        QSqlDatabase db = OpenPeerDatabase(file, QStringLiteral("bench_fill"));
        db.transaction();
        fill(db);
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));
}

// Ends the run when an insert of the fill failed.
inline void CheckInsert(bool ok, const QString& error) {
    if (ok) return;
    std::fprintf(stderr, "insert failed: %s\n", qPrintable(error));
    std::exit(2);
}

// Starts appserver_peer (next to this program) on the SQLite file and the root
// folder; false, after saying so, when it does not announce its port in 30 s.
inline bool StartAppServerPeer(QProcess& peer, const QString& dbFile, const QString& root) {
    peer.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("appserver_peer")));
    peer.setArguments({QStringLiteral("--db"), dbFile, QStringLiteral("--port"), QStringLiteral("0"),
                       QStringLiteral("--root"), root});
    peer.start();
    QByteArray out;
    QElapsedTimer wait;
    wait.start();
    while (!out.contains('\n') && wait.elapsed() < 30000 && peer.state() != QProcess::NotRunning) {
        peer.waitForReadyRead(200);
        out += peer.readAllStandardOutput();
    }
    if (out.startsWith("PORT ")) return true;
    std::fprintf(stderr, "appserver_peer did not start\n");
    return false;
}

}  // namespace bench
