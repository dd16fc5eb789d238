// The person search of the main form for a person with 1,000, 10,000 and
// 50,000 attachments, one line per size: from the browse click to the filled tree (person look-up, indexed provider,
// progress window, one node per attachment), against opening the same
// provider and walking it, reading the same fields through fields looked up
// once (as the form does), without the tree. The two alternate; the last
// lines are the spread and the median of the per-pair ratios (search time
// over walk time).
//   bench_transfer [--files N] [--pairs N]   (defaults: the three sizes, and
//   500,000 / N pairs between 5 and 101)
#include "core/Dialogs.h"
#include "transfer/DtmVestrel.h"
#include "transfer/FrmVestrel.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "forms/Session.h"
#include "bench/common/Bench.h"
#include "bench/common/HostSession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Attachment groups 100001.. of company 1, each with one file, all owned by
// the employee 1001 and listed in the owner index.
void Fill(const QString& file, int files) {
    bench::FillDatabase(file, [files](QSqlDatabase& db) {
        QSqlQuery r(db), a(db), i(db);
        r.prepare(QStringLiteral("INSERT INTO GN_RADJU (COD_EMPR, RAD_CONT, RAD_TABL, PRO_CODI, RAD_LLAV, ADJ_GUID) "
                                 "VALUES (1, ?, 'BI_EMPLE', 'NMEMPLE', '1_1001', NULL)"));
        a.prepare(QStringLiteral("INSERT INTO GN_ADJUN (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_NOMB, ADJ_GUID, TIP_DOCU) "
                                 "VALUES (1, ?, 1, ?, ?, 2)"));
        i.prepare(QStringLiteral("INSERT INTO GN_IADJU (COD_EMPR, RAD_CONT, KEY_INDX) VALUES (1, ?, 1001)"));
        for (int n = 1; n <= files; ++n) {
            const int rad = 100000 + n;
            r.addBindValue(rad);
            a.addBindValue(rad);
            a.addBindValue(QStringLiteral("documento_%1.pdf").arg(n));
            a.addBindValue(QStringLiteral("B0000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
            i.addBindValue(rad);
            bench::CheckInsert(r.exec() && a.exec() && i.exec(), r.lastError().text() + a.lastError().text());
        }
    });
}

// One size: a fresh database and peer, then the pairs; prints the lines of
// the size. False when the peer does not start.
bool Medir(int files, int pairs, double target) {
    QTemporaryDir dir;
    qputenv("VESTREL_ROOT", dir.path().toUtf8());
    qputenv("VESTREL_SIBLING_LOG", dir.filePath(QStringLiteral("siblings.log")).toUtf8());
    const QString dbFile = dir.filePath(QStringLiteral("vestrel.db"));
    Fill(dbFile, files);

    QProcess peer;
    if (!bench::StartAppServerPeer(peer, dbFile, dir.path())) return false;

    DtmVestrel = new TDtmVestrel(nullptr);
    FrmVestrel = new TFrmVestrel(nullptr);

    int nodos = 0;
    FrmVestrel->EdtIdentificacion->setText(QStringLiteral("1001"));
    const auto busqueda = [&] {
        FrmVestrel->SpdBttnBrowse->click();
        QTreeWidget* t = FrmVestrel->TreeViewFuncionario;
        nodos = t->topLevelItemCount() ? t->topLevelItem(0)->childCount() : 0;
    };

    // The same provider, opened and walked without the tree.
    double sink = 0;
    int filas = 0;
    const auto recorrido = [&] {
        SClientDataSet cds(nullptr);
        cds.ProviderName = QStringLiteral("SPrvdrInfoIndexados");
        cds.SetRemoteServer(FrmVestrel->DCOMCnction);
        cds.Params.CreateParam(TFieldType::ftString, QStringLiteral("P_COD_USUA")).SetAsString(gStUsuario);
        cds.Params.CreateParam(TFieldType::ftFloat, QStringLiteral("P_KEY_INDX")).SetAsFloat(1001);
        cds.Params.CreateParam(TFieldType::ftSmallint, QStringLiteral("P_COD_EMPR")).SetAsSmallInt(1);
        cds.Open();
        std::vector<TField*> campos;
        for (const char* f : {"RAD_TABL", "RAD_CONT", "ADJ_CONT", "TIP_DOCU", "ADJ_NOMB", "ADJ_GUID", "PRO_CODI", "NOM_PROG"})
            campos.push_back(cds.FieldByName(QString::fromLatin1(f)));
        filas = 0;
        for (cds.First(); !cds.Eof(); cds.Next()) {
            for (TField* f : campos) sink += f->AsString().size();
            ++filas;
        }
        cds.Close();
    };
    busqueda();  // warms both paths (first connection, caches)
    recorrido();
    const bench::TPairs p = bench::Alternate(pairs, recorrido, busqueda);

    std::printf("%d attachments: person search, click to filled tree: %.1f ms (%d attachment nodes, median)\n", files,
                bench::Median(p.measured), nodos);
    std::printf("%d attachments: provider opened and walked:          %.1f ms (%d rows, median)\n", files,
                bench::Median(p.baseline), filas);
    const QByteArray name = "person_search_" + QByteArray::number(files);
    bench::PrintRatio(name.constData(), p.Ratios(), target);

    delete FrmVestrel;
    FrmVestrel = nullptr;
    delete DtmVestrel;
    DtmVestrel = nullptr;
    peer.kill();
    peer.waitForFinished(5000);
    return sink >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // One size when asked for, else the three sizes.
    const int asked = bench::IntOption(app.arguments(), "--files", 0);
    const std::vector<int> sizes = asked > 0 ? std::vector<int>{asked} : std::vector<int>{1000, 10000, 50000};

    // Every dialog is answered at once (nothing may block the run).
    TDialogService::Instance().SetResponder([](const TDialogRequest&) { return TDialogAnswer{}; });
    bench::HostSession();

    for (int files : sizes) {
        // Small runs are short against the machine's noise: more pairs for them.
        const int pairs =
            bench::IntOption(app.arguments(), "--pairs", std::clamp(500000 / std::max(files, 1), 5, 101));
        if (!Medir(files, pairs, files <= 1000 ? 1.5 : 1.3)) return 2;
    }
    return 0;
}
