// Upload benchmark: a large file through the store client and through the
// integration client to the SOAP peers, against curl posting the identical
// envelope to the same peers, in one run. Prints the time ratio (ours over
// curl) and our peak memory over the file size.
//
//   soap_bench [--mib N]   (default 100)
//
// The peers and curl are looked up beside this program and on PATH.
#include "HTTPRIOControllerLibrary.h"
#include "MTOMClientLibrary.h"
#include "Rio.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {
struct Peer {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    int port = 0;
    ~Peer() {
        process->closeWriteChannel();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
};

std::unique_ptr<Peer> StartPeer(const QString& program, const QStringList& args) {
    auto p = std::make_unique<Peer>();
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

double PeakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The envelope our client sends, written by the same writer, for curl.
QByteArray Envelope(const TSOAPHeader& header, const QString& op, const QString& ns, const QByteArray& bytes) {
    QByteArray out;
    Soap::TSoapRequestWriter w(out);
    w.BeginEnvelope();
    Soap::TSoapHeaderWriter hw(w);
    header.ObjectToSOAP(hw);
    w.BeginBody(op, ns);
    w.AddBytes(QStringLiteral("P_ObjectFileSOAP"), bytes);
    w.End();
    return out;
}

double CurlPost(const QString& curl, const QString& url, const QString& action, const QString& file) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(curl, {"-s", "-o", "/dev/null", "-w", "%{http_code}", "--data-binary", "@" + file, "-H",
                   "Content-Type: text/xml; charset=utf-8", "-H", "SOAPAction: \"" + action + "\"", "-H", "Expect:", url});
    p.waitForFinished(600000);
    const QByteArray code = p.readAllStandardOutput();
    if (code != "200") std::fprintf(stderr, "curl answered %s\n", code.constData());
    return t.elapsed() / 1000.0;
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int mibAt = args.indexOf(QStringLiteral("--mib"));
    const qint64 mib = mibAt >= 0 && mibAt + 1 < args.size() ? args[mibAt + 1].toLongLong() : 100;
    const qint64 size = mib * 1024 * 1024;
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        std::fprintf(stderr, "curl not found\n");
        return 1;
    }

    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench.db"));
    auto store = StartPeer(QStringLiteral("store_peer"), {"--port", "0", "--db", db});
    auto integration = StartPeer(QStringLiteral("integration_peer"), {"--port", "0", "--db", db});
    if (!store || !integration) {
        std::fprintf(stderr, "the peers did not start\n");
        return 1;
    }
    const QString storeUrl = QStringLiteral("http://127.0.0.1:%1/SMTOMServiceManager.svc").arg(store->port);
    const QString integrationUrl = QStringLiteral("http://127.0.0.1:%1/SHTTPRIOServiceManager.svc").arg(integration->port);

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
    const double baseline = PeakMiB();

    MTOMClientLibrary::TMTOMDBStoreNativeObject storeClient;
    storeClient.URL = storeUrl;
    storeClient.DATA().EMPRESA = 1;
    storeClient.DATA().TABLA = QStringLiteral("BI_EMPLE");
    storeClient.DATA().PROGRAMA = QStringLiteral("KVestrel");
    storeClient.DATA().LLAVE = QStringLiteral("1_1001");
    storeClient.DATA().ARCHIVO = QStringLiteral("document.bin");
    storeClient.DATA().TIPO = 1;
    storeClient.DATA().GUID = QStringLiteral("B3A1B2C3-0000-4000-8000-000000000001");
    MTOMClientLibrary::THTTPrioDocuWareClientObject integrationClient;
    integrationClient.KEY().Empresa = 1;
    integrationClient.KEY().Documento = 1001;
    integrationClient.KEY().Usuario = QStringLiteral("ADMIN");
    integrationClient.KEY().GUID = QStringLiteral("B3A1B2C3-0000-4000-8000-000000000002");
    integrationClient.KEY().Nombre = QStringLiteral("document.bin");

    QElapsedTimer t;
    t.start();
    int storeCode = 0;
    {
        const TByteDynArray bytes = MTOMClientLibrary::TMTOMCustomObject::FileToByteArray(file);
        storeCode = storeClient.LoadFileOnNativeStorage(bytes)->CODIGO_SALIDA();
    }
    const double oursStore = t.elapsed() / 1000.0;
    t.restart();
    int integrationCode = 0;
    {
        const TByteDynArray bytes = MTOMClientLibrary::TMTOMCustomObject::FileToByteArray(file);
        integrationCode = integrationClient.LoadInIntegrationServer(bytes, integrationUrl)->CODIGO_SALIDA();
    }
    const double oursIntegration = t.elapsed() / 1000.0;
    const double peak = PeakMiB();
    if (storeCode != 0 || integrationCode != 0) {
        std::fprintf(stderr, "upload failed: store %d (%s), integration %d (%s)\n", storeCode,
                     qPrintable(storeClient.SALIDA().DESCRIPCION_SALIDA()), integrationCode,
                     qPrintable(integrationClient.SALIDA().DESCRIPCION_SALIDA()));
        return 1;
    }

    // curl posts the identical envelopes (written after our measurement).
    const QString storeEnvelope = dir.filePath(QStringLiteral("store.xml"));
    const QString integrationEnvelope = dir.filePath(QStringLiteral("integration.xml"));
    {
        const QByteArray bytes = MTOMClientLibrary::TMTOMCustomObject::FileToByteArray(file);
        MTOMClientLibrary::TMTOMCustomObject::ByteArrayToFile(
            Envelope(storeClient.DATA(), QStringLiteral("LoadFileOnNativeStorageLumora"), QStringLiteral("Tessaline.MTOM.Documentation"), bytes),
            storeEnvelope);
        MTOMClientLibrary::TMTOMCustomObject::ByteArrayToFile(
            Envelope(integrationClient.KEY(), QStringLiteral("LoadInIntegrationServer"), QStringLiteral("Tessaline.HTTPRIO.Documentation"), bytes),
            integrationEnvelope);
    }
    const double curlStore = CurlPost(curl, storeUrl, QStringLiteral("Tessaline.MTOM.Documentation/IMTOMServiceManager/LoadFileOnNativeStorageLumora"),
                                      storeEnvelope);
    const double curlIntegration = CurlPost(
        curl, integrationUrl, QStringLiteral("Tessaline.HTTPRIO.Documentation/IHTTPRIOServiceManager/LoadInIntegrationServer"), integrationEnvelope);

    const double fileMiB = double(size) / (1024.0 * 1024.0);
    std::printf("file %.0f MiB\n", fileMiB);
    std::printf("store upload: ours %.2f s, curl %.2f s\n", oursStore, curlStore);
    std::printf("integration upload: ours %.2f s, curl %.2f s\n", oursIntegration, curlIntegration);
    std::printf("peak memory %.0f MiB (before the uploads %.0f MiB): %.2f x the file (target 3)\n", peak, baseline, peak / fileMiB);
    std::printf("soap_upload ratio %.2f (target 1.3)\n", (oursStore + oursIntegration) / (curlStore + curlIntegration));
    return 0;
}
