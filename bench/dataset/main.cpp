// Opens a provider of many rows through the application-server peer and
// walks it, reading every value, against the same SELECT run through QtSql
// on the peer's SQLite file; the two alternate. For each size (100,000 and
// 1,000,000 rows, or the one --rows gives) the last lines are the spread and
// the median of the per-pair ratios (provider time over QtSql's), named
// dataset_<rows>.
//   bench_dataset [--rows N] [--pairs N]   (defaults both sizes, 9)
#include "dataset/DBClient.h"
#include "remote/DCOMConnection.h"
#include "bench/common/Bench.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const char* kSelect = "SELECT ID, NOM, CIU, VAL, FEC, COD FROM BENCH_ROWS ORDER BY ID";

void Fill(const QString& file, int rows) {
    bench::FillDatabase(file, [rows](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE BENCH_ROWS (ID INTEGER NOT NULL PRIMARY KEY, NOM VARCHAR(40), "
                              "CIU CHAR(10), VAL FLOAT, FEC DATETIME, COD SMALLINT)"));
        q.prepare(QStringLiteral("INSERT INTO BENCH_ROWS VALUES (?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("Empleado numero %1").arg(i));
            q.addBindValue(QStringLiteral("CIU%1").arg(i % 50).leftJustified(10));
            q.addBindValue(i * 1.25);
            q.addBindValue(QStringLiteral("2024-%1-%2 08:30:00")
                               .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                               .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
            q.addBindValue(i % 100);
            bench::CheckInsert(q.exec(), q.lastError().text());
        }
    });
}

// One size: its own file and peer; prints the size's lines and its ratio
// line, named with the size. False when the peer did not start or the walk
// missed rows.
bool Measure(int rows, int pairs) {
    QTemporaryDir dir;
    qputenv("VESTREL_ROOT", dir.path().toUtf8());
    const QString dbFile = dir.filePath(QStringLiteral("bench.sqlite"));
    Fill(dbFile, rows);

    QProcess peer;
    if (!bench::StartAppServerPeer(peer, dbFile, dir.path())) return false;

    // Direct: the same statement on the file, every value read.
    double sink = 0;
    const auto direct = [&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_direct"));
            db.setDatabaseName(dbFile);
            db.open();
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QString::fromLatin1(kSelect));
            while (q.next())
                for (int c = 0; c < 6; ++c) sink += q.value(c).isValid() ? 1 : 0;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_direct"));
    };

    // Through the provider: open, walk, read every field.
    TDCOMConnection conn(nullptr, QStringLiteral("DCOMCnction"));
    conn.SetServerName(QStringLiteral("KVestrel.KVestrelDmr"));
    conn.Open();
    bench::ProgramLogin(conn);
    int walked = 0;
    double openMs = 1e300;
    const auto dataset = [&] {
        TClientDataSet cds(nullptr);
        cds.Name = QStringLiteral("CdsBench");
        cds.ProviderName = QStringLiteral("DtsPTemporal");
        cds.SetRemoteServer(&conn);
        cds.SetCommandText(QString::fromLatin1(kSelect));
        QElapsedTimer ot;
        ot.start();
        cds.Open();
        openMs = std::min(openMs, ot.nsecsElapsed() / 1e6);
        walked = 0;
        const int n = cds.FieldCount();
        for (cds.First(); !cds.Eof(); cds.Next()) {
            for (int c = 0; c < n; ++c) sink += cds.Fields()[c]->Value().isValid() ? 1 : 0;
            ++walked;
        }
        cds.Close();
    };
    dataset();  // warms both paths
    direct();
    const bench::TPairs p = bench::Alternate(pairs, direct, dataset);
    // The part of the open that is the server call itself (query, transfer, decoding).
    const double call = bench::Best(std::min(pairs, 3), [&] {
        TParams none;
        TDataPacket p = conn.AppServer().GetRecords(QStringLiteral("DtsPTemporal"), none.ToValues(), QString::fromLatin1(kSelect));
        sink += double(p.rows.size());
    });
    peer.kill();
    peer.waitForFinished(5000);

    if (walked != rows) {
        std::fprintf(stderr, "walked %d rows of %d\n", walked, rows);
        return false;
    }
    std::printf("rows %d, %d pairs (checksum %.0f)\n", rows, pairs, sink);
    std::printf("QtSql SELECT on the SQLite file: %.1f ms (median)\n", bench::Median(p.baseline));
    std::printf("provider open and walk:          %.1f ms (median; quickest open %.1f ms)\n", bench::Median(p.measured), openMs);
    std::printf("of which the provider call:      %.1f ms (quickest)\n", call);
    const QByteArray name = "dataset_" + QByteArray::number(rows);
    bench::PrintRatio(name.constData(), p.Ratios(), 1.5);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = bench::IntOption(app.arguments(), "--rows", 0);
    const int pairs = bench::IntOption(app.arguments(), "--pairs", 9);
    if (qEnvironmentVariableIsEmpty("TZ"))
        std::printf("note: TZ is not set, so every local date-time conversion re-reads /etc/localtime\n");
    const std::vector<int> sizes = rows > 0 ? std::vector<int>{rows} : std::vector<int>{100000, 1000000};
    for (int n : sizes)
        if (!Measure(n, pairs)) return 1;
    return 0;
}
