#pragma once
// What the benchmarks share: their integer options, the alternating timing of
// a baseline against the measured work with the median of the per-pair
// ratios, the process's memory net of what it held before, the fill of the
// peer's SQLite file and the start of the application-server peer.
#include "peers/common/PeerDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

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

// Milliseconds one run of f takes.
inline double TimeMs(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// The times of `pairs` alternating runs: baseline, then measured, then
// baseline again... so both see the same state of a loaded machine.
struct TPairs {
    std::vector<double> baseline, measured;
    std::vector<double> Ratios() const {
        std::vector<double> r;
        for (size_t i = 0; i < baseline.size() && i < measured.size(); ++i)
            r.push_back(baseline[i] > 0 ? measured[i] / baseline[i] : 0);
        return r;
    }
};
inline TPairs Alternate(int pairs, const std::function<void()>& baseline, const std::function<void()>& measured) {
    TPairs p;
    for (int i = 0; i < std::max(pairs, 1); ++i) {
        p.baseline.push_back(TimeMs(baseline));
        p.measured.push_back(TimeMs(measured));
    }
    return p;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The last two lines of a benchmark: the spread of the per-pair ratios
// (measured time over the baseline's), then the median against the target.
inline void PrintRatio(const char* name, const std::vector<double>& ratios, double target) {
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("%s ratio min %.2f max %.2f over %zu pairs\n", name, ratios.empty() ? 0 : *lo,
                ratios.empty() ? 0 : *hi, ratios.size());
    std::printf("%s ratio %.2f (target %g)\n", name, Median(ratios), target);
}

// The process's resident memory now and its high-water mark, in KiB
// (0 when the system does not say).
inline qint64 StatusKiB(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = f.readAll();
    const qsizetype at = text.indexOf(key);
    if (at < 0) return 0;
    const qsizetype end = text.indexOf('\n', at);
    return text.mid(at + qstrlen(key), end - at - qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
}
inline qint64 RssKiB() { return StatusKiB("VmRSS:"); }
inline qint64 PeakRssKiB() { return StatusKiB("VmHWM:"); }

// Peak memory of f net of what the process held before it: the high-water
// mark is reset to the current size first. KiB; -1 when it cannot be reset.
inline qint64 NetPeakKiB(const std::function<void()>& f) {
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    const bool canReset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
    reset.close();
    const qint64 before = RssKiB();
    f();
    return canReset ? std::max<qint64>(0, PeakRssKiB() - before) : -1;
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

// A peer program started beside this one; it ends when its input closes
// (or is killed after three seconds) as the object goes.
struct TPeer {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    int port = 0;  // the first port it announced
    ~TPeer() {
        process->closeWriteChannel();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
};

// Starts a SOAP peer (next to this program) and waits for its first
// "PORT n" line; null when it does not announce one.
inline std::unique_ptr<TPeer> StartPeer(const QString& program, const QStringList& args) {
    auto p = std::make_unique<TPeer>();
    p->process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->process->start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + program,
                      QStringList(args) << QStringLiteral("--exit-on-stdin-eof"));
    if (!p->process->waitForStarted(5000)) return nullptr;
    while (p->port == 0 && p->process->waitForReadyRead(15000)) {
        while (p->process->canReadLine()) {
            const QString line = QString::fromUtf8(p->process->readLine()).trimmed();
            if (line.startsWith(QLatin1String("PORT ")) && p->port == 0) p->port = line.mid(5).toInt();
        }
    }
    return p->port ? std::move(p) : nullptr;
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

// Opens the session the module's start opens on `conn` (a connection to the
// application-server peer); every later call carries it.
template <class Connection>
void ProgramLogin(Connection& conn, int company = 1) {
    const QVariantList request{QString(), QStringLiteral("ADMIN"), QString(), QStringLiteral("D"), company,
                               QStringLiteral("KVestrel"), QStringLiteral("127.0.0.1"), QStringLiteral("DCOM")};
    QVariantList args{QVariant(request), QVariant(QVariantList()), QVariant(QString())};
    conn.AppServer().Call(QStringLiteral("ProgramLogin"), args);
}

}  // namespace bench
