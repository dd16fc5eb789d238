// A new Orfeo filing of many attachments through the filing wizard, against
// the peers (application server, attachment store, integration service on
// one database): from "Integración" to the log update, each attachment
// fetched from the store, filed and marked as sent. The baseline does the
// same new-filing request, store fetches, filing uploads and sent marks with
// the SOAP clients and the connection alone. The two alternate; each line's
// ratio is the median of the per-pair ratios (wizard over clients).
// Two lines: orfeo_filing with files of --kib KiB, then orfeo_filing_small
// with 1 KiB files, where the wizard's own work per attachment shows.
//   bench_orfeo [--files N] [--kib N] [--pairs N] [--pairs-small N]
//   (defaults 200, 1024, 3, 9)
#include "core/Dialogs.h"
#include "dms/DtmOrfeoData.h"
#include "transfer/DtmVestrel.h"
#include "dms/FrmTransaccionOrfeo.h"
#include "services/HTTPRIOControllerLibrary.h"
#include "services/MTOMClientLibrary.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "forms/Session.h"
#include "bench/common/Bench.h"
#include "bench/common/OrfeoWizard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

// Files the same attachments in two ways, through the SOAP clients alone and through the wizard
// driven without a user, on peers that share one freshly filled SQLite file. Llenar, ConAsistente
// and ConClientes share no list of attachments: each derives group number, GUID and file name from
// the running index, so these formulas must change together. main keeps the peers, the connection
// and the global DtmVestrel alive around the alternating runs, and prints times only once both
// ways report every attachment as filed.
constexpr int kPrimerGrupo = 300000;

using bench::StartPeer;

// Attachment groups kPrimerGrupo.. of company 1, one file each, owned by the
// employee 1001, with `bytes` in the store.
void Llenar(const QString& file, int files, const QByteArray& bytes) {
    // The three statements are prepared once and bound again for each row by position, so the
    // addBindValue calls must follow the order of the question marks. No table is created here:
    // the opened database has to bring all three.
    bench::FillDatabase(file, [&](QSqlDatabase& db) {
        QSqlQuery r(db), a(db), c(db);
        r.prepare(QStringLiteral("INSERT INTO GN_RADJU (COD_EMPR, RAD_CONT, RAD_TABL, PRO_CODI, RAD_LLAV, ADJ_GUID) "
                                 "VALUES (1, ?, 'BI_EMPLE', 'NMEMPLE', '1_1001', NULL)"));
        a.prepare(QStringLiteral("INSERT INTO GN_ADJUN (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_NOMB, ADJ_GUID, TIP_DOCU) "
                                 "VALUES (1, ?, 1, ?, ?, 2)"));
        c.prepare(QStringLiteral("INSERT INTO GN_ADJFI (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_GUID, ADJ_FILE) VALUES (1, ?, 1, ?, ?)"));
        for (int n = 0; n < files; ++n) {
            const int rad = kPrimerGrupo + n;
            // Decimal, padded to twelve digits: n = 7 gives C0000000-0000-4000-8000-000000000007
            // in group 300007. The same text goes into GN_ADJUN and GN_ADJFI.
            const QString guid = QStringLiteral("C0000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
            r.addBindValue(rad);
            a.addBindValue(rad);
            a.addBindValue(QStringLiteral("anexo_%1.pdf").arg(n));
            a.addBindValue(guid);
            c.addBindValue(rad);
            c.addBindValue(guid);
            c.addBindValue(bytes);
            bench::CheckInsert(r.exec() && a.exec() && c.exec(), r.lastError().text() + a.lastError().text() + c.lastError().text());
        }
    });
}

struct Servicios {
    QString store, controller;
};

// One filing through the wizard: "Crear Radicado", the classification, the
// two "Integración" steps and "&Salir". Answers the number of documents the
// log reports as filed.
int ConAsistente(const Servicios& s, TDCOMConnection* conn, int files) {
    auto forma = bench::MakeOrfeoWizard(conn, s.controller, s.store);
    forma->LimpiarListaArchivos();
    for (int n = 0; n < files; ++n) {
        QVariantList a{QStringLiteral("BI_EMPLE"), 1, kPrimerGrupo + n, 1, QStringLiteral("anexo_%1.pdf").arg(n),
                       QStringLiteral("C0000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')), QStringLiteral("ADMIN"), 1001.0};
        forma->AdicionarAdjunto(a);
    }
    return int(bench::NewFilingThroughWizard(*forma).count(QStringLiteral("Anexo almacenado en Orfeo")));
}

// The same work with the clients and the connection alone: the new-filing
// request, then per attachment the store fetch, the filing upload and the
// mark as sent.
int ConClientes(const Servicios& s, TDCOMConnection* conn, int files) {
    HTTPRIOControllerLibrary::THTTPrioOrfeoClientObject solicitud;
    bench::OrfeoRequest(solicitud, s.controller);
    const auto radicado = solicitud.GetInfoSerialToUploadFile();
    if (radicado->CODIGO_SALIDA() != 0) return 0;
    int archivados = 0;
    for (int n = 0; n < files; ++n) {
        MTOMClientLibrary::TMTOMDBStoreNativeObject almacen;
        almacen.URL = s.store;
        almacen.INFO().EMPRESA = 1;
        almacen.INFO().KEY = kPrimerGrupo + n;
        almacen.INFO().CURRENT = 1;
        const TByteDynArray bytes = almacen.GetFileFromNativeStorage();
        HTTPRIOControllerLibrary::THTTPrioOrfeoClientObject cliente;
        bench::OrfeoFiling(cliente, s.controller, QStringLiteral("1"), QStringLiteral("EXP-1"),
                           QStringLiteral("C0000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')),
                           QStringLiteral("anexo_%1.pdf").arg(n));
        if (cliente.LoadInSGDServerWithSerial(bytes)->CODIGO_SALIDA() != 0) continue;
        QVariantList marca{QStringLiteral("UPDATE GN_ADJUN SET UPL_INTF = :P_UTL_INTF where ADJ_GUID = :P_ADJ_GUID "
                                          "and COD_EMPR = :P_COD_EMPR"),
                           QStringLiteral("S"), cliente.SERIAL().Guid, 1, QVariant()};
        QVariantList args{QVariant(marca), QVariant(QVariantList()), QVariant(QString())};
        if (conn->AppServer().Call(QStringLiteral("EjecutarSQL"), args).toInt() == 0) ++archivados;
    }
    return archivados;
}

// One line: a fresh database with `files` attachments of `kib` KiB and its
// peers, then the pairs. False when something does not start or the two
// paths do not file everything.
bool Medir(const char* nombre, int files, int kib, int pairs, double target) {
    QTemporaryDir dir;
    qputenv("VESTREL_ROOT", dir.path().toUtf8());
    qputenv("VESTREL_SIBLING_LOG", dir.filePath(QStringLiteral("siblings.log")).toUtf8());
    const QString dbFile = dir.filePath(QStringLiteral("vestrel.db"));
    QByteArray bytes(qsizetype(kib) * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(QRandomGenerator::global()->generate() & 0xff);
    Llenar(dbFile, files, bytes);

    QProcess appserver;
    if (!bench::StartAppServerPeer(appserver, dbFile, dir.path())) return false;
    auto store = StartPeer(QStringLiteral("store_peer"), {"--port", "0", "--db", dbFile});
    auto integration = StartPeer(QStringLiteral("integration_peer"),
                                 {"--port", "0", "--controller-port", "0", "--db", dbFile, "--dms", "3"});
    if (!store || !integration) {
        std::fprintf(stderr, "the SOAP peers did not start\n");
        return false;
    }
    // The controller port is the second one the integration peer prints.
    int controllerPort = 0;
    while (controllerPort == 0 && integration->process->waitForReadyRead(5000))
        while (integration->process->canReadLine()) {
            const QString line = QString::fromUtf8(integration->process->readLine()).trimmed();
            if (line.startsWith(QLatin1String("PORT "))) controllerPort = line.mid(5).toInt();
        }
    if (controllerPort == 0) controllerPort = integration->port;
    const Servicios s{QStringLiteral("http://127.0.0.1:%1/SMTOMServiceManager.svc").arg(store->port),
                      QStringLiteral("http://127.0.0.1:%1/SHTTPRIOServiceController.svc").arg(controllerPort)};

    SDCOMConnection conn(nullptr, QStringLiteral("DCOMCnction"));
    auto sesion = std::make_unique<bench::TOrfeoSession>(conn);

    int archivados = 0, subidos = 0;
    bench::TPairs pares;
    const qint64 memoria = bench::NetPeakKiB([&] {
        pares = bench::Alternate(
            pairs, [&] { subidos = ConClientes(s, &conn, files); }, [&] { archivados = ConAsistente(s, &conn, files); });
    });
    sesion.reset();
    appserver.kill();
    appserver.waitForFinished(3000);
    if (archivados != files || subidos != files) {
        std::fprintf(stderr, "the wizard filed %d, the clients %d of %d\n", archivados, subidos, files);
        return false;
    }
    for (size_t i = 0; i < pares.baseline.size(); ++i)
        std::printf("%s pair %zu: clients %.0f ms, wizard %.0f ms\n", nombre, i + 1, pares.baseline[i], pares.measured[i]);
    std::printf("%s: %d attachments of %d KiB; peak memory above the start: %.1f MiB\n", nombre, files, kib,
                double(memoria) / 1024.0);
    bench::PrintRatio(nombre, pares.Ratios(), target);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = std::max(1, bench::IntOption(app.arguments(), "--files", 200));
    const int kib = std::max(1, bench::IntOption(app.arguments(), "--kib", 1024));
    const int pairs = std::max(1, bench::IntOption(app.arguments(), "--pairs", 3));
    // Small files leave the wizard's own work in view; their runs are short:
    // more pairs.
    const int pairsSmall = std::max(1, bench::IntOption(app.arguments(), "--pairs-small", 9));
    if (!Medir("orfeo_filing", files, kib, pairs, 1.5)) return 3;
    if (!Medir("orfeo_filing_small", files, 1, pairsSmall, 1.3)) return 3;
    return 0;
}
