// Upload benchmark: a large file through the store client, streamed from
// disk, against curl streaming the ready envelope of the same upload from its
// file, both to a loopback server that reads and discards the body in 1 MiB
// reads (so only the clients are timed), alternating the two. Also reports the memory the upload adds to the
// client, and the same comparison against the real SOAP peers (store and
// integration service), where the peers' own work dominates both timings.
//
//   soap_bench [--mib N] [--pairs N] [--peer-pairs N]   (defaults 100, 5, 2)
//
// The peers are looked up beside this program, curl on PATH.
#include "services/HTTPRIOControllerLibrary.h"
#include "services/MTOMClientLibrary.h"
#include "soap/Rio.h"
#include "bench/common/Bench.h"
#include "bench/common/DiscardingServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {
using bench::StartPeer;

// Times the store client's streamed upload against curl posting a prebuilt envelope, first to a
// server running in this process, then to the peers. main writes a random file, fills the request
// objects once and has WriteEnvelope turn the same fields into curl's files, so both sides send
// the same request. The store object serves both phases with only its URL changed. A failed upload
// ends the program at once, so it never enters the timings.
const char kStoreOp[] = "LoadFileOnNativeStorageLumora";
const char kStoreNs[] = "Tessaline.MTOM.Documentation";
// The action is the namespace, the interface and the operation joined by slashes, so it has to
// change together with kStoreOp and kStoreNs; the integration constants follow the same pattern.
const char kStoreAction[] = "Tessaline.MTOM.Documentation/IMTOMServiceManager/LoadFileOnNativeStorageLumora";
const char kIntegrationOp[] = "LoadInIntegrationServer";
const char kIntegrationNs[] = "Tessaline.HTTPRIO.Documentation";
const char kIntegrationAction[] = "Tessaline.HTTPRIO.Documentation/IHTTPRIOServiceManager/LoadInIntegrationServer";

// The store's success, as the discarding server answers every upload.
QByteArray StoreSuccess(const QByteArray&) {
    return "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
           "<LoadFileOnNativeStorageLumoraResponse xmlns=\"Tessaline.MTOM.Documentation\">"
           "<LoadFileOnNativeStorageLumoraResult><CODIGO_SALIDA>0</CODIGO_SALIDA>"
           "<DESCRIPCION_SALIDA>B3A1B2C3-0000-4000-8000-000000000001</DESCRIPCION_SALIDA>"
           "</LoadFileOnNativeStorageLumoraResult></LoadFileOnNativeStorageLumoraResponse></s:Body></s:Envelope>";
}

// The envelope our client sends, written by the same writer, for curl.
void WriteEnvelope(const TSOAPHeader& header, const char* op, const char* ns, const QString& file, const QString& to) {
    QByteArray out;
    {
        // The whole document is held in memory here, before anything is timed. The inner scope
        // ends the writers and frees these bytes before out is written to disk.
        const QByteArray bytes = MTOMClientLibrary::TMTOMCustomObject::FileToByteArray(file);
        Soap::TSoapRequestWriter w(out);
        w.BeginEnvelope();
        Soap::TSoapHeaderWriter hw(w);
        header.ObjectToSOAP(hw);
        w.BeginBody(QString::fromLatin1(op), QString::fromLatin1(ns));
        w.AddBytes(QStringLiteral("P_ObjectFileSOAP"), bytes);
        w.End();
    }
    MTOMClientLibrary::TMTOMCustomObject::ByteArrayToFile(out, to);
}

// curl streaming the ready envelope from its file as the request is sent
// (-T reads the file as it goes; --data-binary @file would load it whole first).
void CurlPost(const QString& curl, const QString& url, const char* action, const QString& envelope) {
    QProcess p;
    p.start(curl, {"-s", "-o", "/dev/null", "-w", "%{http_code}", "-T", envelope, "-X", "POST", "-H",
                   "Content-Type: text/xml; charset=utf-8", "-H", QStringLiteral("SOAPAction: \"%1\"").arg(action), "-H",
                   "Expect:", url});
    p.waitForFinished(600000);
    const QByteArray code = p.readAllStandardOutput();
    if (code != "200") {
        std::fprintf(stderr, "curl answered %s\n", code.constData());
        std::exit(1);
    }
}

void Check(const IntegrationClientLibrary::T_SALIDA2& salida, const char* what) {
    if (salida.CODIGO_SALIDA() == 0) return;
    std::fprintf(stderr, "%s upload failed: %s\n", what, qPrintable(salida.DESCRIPCION_SALIDA()));
    std::exit(1);
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 size = qint64(bench::IntOption(args, "--mib", 100)) * 1024 * 1024;
    const int pairs = bench::IntOption(args, "--pairs", 5);
    const int peerPairs = bench::IntOption(args, "--peer-pairs", 2);
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        std::fprintf(stderr, "curl not found\n");
        return 1;
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("document.bin"));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 done = 0; done < size; done += block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            f.write(block.constData(), std::min<qint64>(block.size(), size - done));
        }
    }

    MTOMClientLibrary::TMTOMDBStoreNativeObject store;
    store.DATA().EMPRESA = 1;
    store.DATA().TABLA = QStringLiteral("BI_EMPLE");
    store.DATA().PROGRAMA = QStringLiteral("KVestrel");
    store.DATA().LLAVE = QStringLiteral("1_1001");
    store.DATA().ARCHIVO = QStringLiteral("document.bin");
    store.DATA().TIPO = 1;
    store.DATA().GUID = QStringLiteral("B3A1B2C3-0000-4000-8000-000000000001");
    MTOMClientLibrary::THTTPrioDocuWareClientObject integration;
    integration.KEY().Empresa = 1;
    integration.KEY().Documento = 1001;
    integration.KEY().Usuario = QStringLiteral("ADMIN");
    integration.KEY().GUID = QStringLiteral("B3A1B2C3-0000-4000-8000-000000000002");
    integration.KEY().Nombre = QStringLiteral("document.bin");
    const QString storeEnvelope = dir.filePath(QStringLiteral("store.xml"));
    const QString integrationEnvelope = dir.filePath(QStringLiteral("integration.xml"));
    WriteEnvelope(store.DATA(), kStoreOp, kStoreNs, file, storeEnvelope);
    WriteEnvelope(integration.KEY(), kIntegrationOp, kIntegrationNs, file, integrationEnvelope);

    // Against the discarding server: the clients alone.
    qint64 peakKiB = -1;
    bench::TPairs clients;
    {
        bench::TDiscardingServer sink(&StoreSuccess);
        const QString url = sink.Url(QStringLiteral("/SMTOMServiceManager.svc"));
        store.URL = url;
        clients = bench::Alternate(
            pairs, [&] { CurlPost(curl, url, kStoreAction, storeEnvelope); },
            [&] {
                peakKiB = std::max(peakKiB, bench::NetPeakKiB([&] { Check(*store.LoadFileOnNativeStorageFromFile(file), "store"); }));
            });
        if (sink.LastBody() != QFileInfo(storeEnvelope).size()) {
            std::fprintf(stderr, "the server got %lld bytes, the envelope has %lld\n", sink.LastBody(),
                         QFileInfo(storeEnvelope).size());
            return 1;
        }
    }

    // Against the peers, which decode and store what they get.
    const QString db = dir.filePath(QStringLiteral("bench.db"));
    auto storePeer = StartPeer(QStringLiteral("store_peer"), {"--port", "0", "--db", db});
    auto integrationPeer = StartPeer(QStringLiteral("integration_peer"), {"--port", "0", "--db", db});
    if (!storePeer || !integrationPeer) {
        std::fprintf(stderr, "the peers did not start\n");
        return 1;
    }
    const QString storeUrl = QStringLiteral("http://127.0.0.1:%1/SMTOMServiceManager.svc").arg(storePeer->port);
    const QString integrationUrl = QStringLiteral("http://127.0.0.1:%1/SHTTPRIOServiceManager.svc").arg(integrationPeer->port);
    store.URL = storeUrl;
    const bench::TPairs peers = bench::Alternate(
        peerPairs,
        [&] {
            CurlPost(curl, storeUrl, kStoreAction, storeEnvelope);
            CurlPost(curl, integrationUrl, kIntegrationAction, integrationEnvelope);
        },
        [&] {
            Check(*store.LoadFileOnNativeStorageFromFile(file), "store");
            Check(*integration.LoadInIntegrationServerFromFile(file, integrationUrl), "integration");
        });

    const double fileMiB = double(size) / (1024.0 * 1024.0);
    std::printf("file %.0f MiB, envelope %.0f MiB, %d pairs\n", fileMiB, QFileInfo(storeEnvelope).size() / 1048576.0, pairs);
    std::printf("to a discarding server: ours %.3f s, curl -T %.3f s (medians)\n", bench::Median(clients.measured) / 1000,
                bench::Median(clients.baseline) / 1000);
    std::printf("to the peers (store and integration): ours %.2f s, curl %.2f s, ratio %.2f (medians of %d pairs)\n",
                bench::Median(peers.measured) / 1000, bench::Median(peers.baseline) / 1000,
                bench::Median(peers.Ratios()), peerPairs);
    if (peakKiB >= 0)
        std::printf("peak memory added by the upload %.1f MiB: %.3f x the file (target 0.05)\n", peakKiB / 1024.0,
                    peakKiB / 1024.0 / fileMiB);
    else
        std::printf("peak memory added by the upload: not measurable here (no /proc/self/clear_refs)\n");
    bench::PrintRatio("soap_upload", clients.Ratios(), 1.0);
    return 0;
}
