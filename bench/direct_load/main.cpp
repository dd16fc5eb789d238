// The direct load of a document from disk (the main form's "Cargar Documento "
// on Orfeo: the filing wizard with the file), against the same calls made
// with the SOAP clients alone: the new-filing request, the store upload and
// the filing upload, each file streamed from disk. Both go to a loopback
// server that reads every body in 1 MiB reads and discards it, so that only
// the clients are timed; the wizard's look-ups and log writes go to the
// application-server peer. The two alternate; the ratio printed last is the
// median of the per-pair ratios (wizard over clients). Also prints the peak
// memory the wizard's load adds, against the file's size.
//   bench_direct_load [--mib N] [--pairs N]     (defaults 1024, 3)
#include "services/HTTPRIOControllerLibrary.h"
#include "services/MTOMClientLibrary.h"
#include "bench/common/Bench.h"
#include "bench/common/DiscardingServer.h"
#include "bench/common/OrfeoWizard.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

// The answers of the store and the integration service, by operation.
QByteArray Answer(const QByteArray& action) {
    const QByteArray op = action.mid(action.lastIndexOf('/') + 1);
    const bool store = op == "LoadFileOnNativeStorageLumora";
    QByteArray text;
    if (store) text = "D1000000-0000-4000-8000-000000000001";
    else
        text = "&lt;Radicados&gt;&lt;Row&gt;&lt;Radicado&gt;20240000001&lt;/Radicado&gt;&lt;Expediente&gt;EXP-20240000001"
               "&lt;/Expediente&gt;&lt;Identificador&gt;ORF-20240000001-1&lt;/Identificador&gt;&lt;/Row&gt;&lt;/Radicados&gt;";
    const QByteArray ns = store ? "Tessaline.MTOM.Documentation" : "Tessaline.HTTPRIO.Documentation";
    return "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><" + op +
           "Response xmlns=\"" + ns + "\"><" + op + "Result><CODIGO_SALIDA>0</CODIGO_SALIDA><DESCRIPCION_SALIDA>" + text +
           "</DESCRIPCION_SALIDA></" + op + "Result></" + op + "Response></s:Body></s:Envelope>";
}

struct TServicios {
    QString store, controller;
};

// The wizard as the main form hands it the file: "Crear Radicado", the
// classification, "Integración" and "&Salir". True when the log reports the
// document filed.
bool ConAsistente(const TServicios& s, TDCOMConnection* conn, const QString& file) {
    auto forma = bench::MakeOrfeoWizard(conn, s.controller, s.store);
    forma->FAdjuntar = true;
    forma->FFileName = file;
    const QString log = bench::NewFilingThroughWizard(*forma);
    if (log.contains(QStringLiteral("Problemas"))) std::fprintf(stderr, "%s\n", qPrintable(log));
    return log.contains(QStringLiteral("Anexo almacenado en Orfeo")) && !log.contains(QStringLiteral("Problemas"));
}

// The same calls with the clients alone.
bool ConClientes(const TServicios& s, const QString& file) {
    HTTPRIOControllerLibrary::THTTPrioOrfeoClientObject solicitud;
    bench::OrfeoRequest(solicitud, s.controller);
    if (solicitud.GetInfoSerialToUploadFile()->CODIGO_SALIDA() != 0) return false;
    MTOMClientLibrary::TMTOMDBStoreNativeObject almacen;
    almacen.URL = s.store;
    auto& d = almacen.DATA();
    d.EMPRESA = 1;
    d.PROGRAMA = QStringLiteral("KVestrel");
    d.TABLA = QStringLiteral("BI_EMPDO");
    d.ARCHIVO = QFileInfo(file).fileName();
    d.GUID = QStringLiteral("D1000000-0000-4000-8000-000000000001");
    d.LLAVE = QStringLiteral("1_20240000001_EXP-20240000001_") + d.GUID;
    if (almacen.LoadFileOnNativeStorageFromFile(file)->CODIGO_SALIDA() != 0) return false;
    HTTPRIOControllerLibrary::THTTPrioOrfeoClientObject cliente;
    bench::OrfeoFiling(cliente, s.controller, QStringLiteral("20240000001"), QStringLiteral("EXP-20240000001"),
                       d.GUID, d.ARCHIVO);
    cliente.SERIAL().Asunto = QLatin1Char('_') + file;
    return cliente.LoadInSGDServerWithSerialFromFile(file)->CODIGO_SALIDA() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 size = qint64(std::max(1, bench::IntOption(app.arguments(), "--mib", 1024))) * 1024 * 1024;
    const int pairs = std::max(1, bench::IntOption(app.arguments(), "--pairs", 3));
    QTemporaryDir dir;
    qputenv("VESTREL_ROOT", dir.path().toUtf8());
    qputenv("VESTREL_SIBLING_LOG", dir.filePath(QStringLiteral("siblings.log")).toUtf8());
    const QString dbFile = dir.filePath(QStringLiteral("vestrel.db"));
    bench::FillDatabase(dbFile, [](QSqlDatabase&) {});
    const QString file = dir.filePath(QStringLiteral("expediente escaneado.pdf"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) return 2;
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 done = 0; done < size; done += block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            f.write(block.constData(), std::min<qint64>(block.size(), size - done));
        }
    }

    QProcess appserver;
    if (!bench::StartAppServerPeer(appserver, dbFile, dir.path())) return 2;
    bench::TDiscardingServer sink(&Answer);
    const TServicios s{sink.Url(QStringLiteral("/SMTOMServiceManager.svc")),
                       sink.Url(QStringLiteral("/SHTTPRIOServiceController.svc"))};

    SDCOMConnection conn(nullptr, QStringLiteral("DCOMCnction"));
    auto sesion = std::make_unique<bench::TOrfeoSession>(conn);

    bool cargado = true, subido = true;
    qint64 memoria = -1;
    const bench::TPairs pares = bench::Alternate(
        pairs, [&] { subido = ConClientes(s, file) && subido; },
        [&] { memoria = std::max(memoria, bench::NetPeakKiB([&] { cargado = ConAsistente(s, &conn, file) && cargado; })); });
    sesion.reset();
    appserver.kill();
    appserver.waitForFinished(3000);
    if (!cargado || !subido) {
        std::fprintf(stderr, "the wizard %s, the clients %s\n", cargado ? "filed" : "failed", subido ? "uploaded" : "failed");
        return 3;
    }
    const double fileMiB = double(size) / (1024.0 * 1024.0);
    for (size_t i = 0; i < pares.baseline.size(); ++i)
        std::printf("pair %zu: clients %.0f ms, direct load %.0f ms\n", i + 1, pares.baseline[i], pares.measured[i]);
    if (memoria >= 0)
        std::printf("file %.0f MiB; peak memory added by the direct load %.1f MiB: %.3f x the file (target 0.05)\n", fileMiB,
                    memoria / 1024.0, memoria / 1024.0 / fileMiB);
    else
        std::printf("file %.0f MiB; peak memory added: not measurable here (no /proc/self/clear_refs)\n", fileMiB);
    bench::PrintRatio("direct_load", pares.Ratios(), 1.1);
    return 0;
}
