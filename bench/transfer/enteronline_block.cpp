// All files of an EnterOnline event node sent through the block form (the
// main form's bulk send: the form, its buffer and list, each file fetched
// from the store, uploaded with its header, recorded as sent and its message
// identifier read back), against the same calls made with the clients and
// the connection alone: per file the fetch from the store, the header GUID
// look-up, the upload, the sent mark and the read-back of the message
// identifier. Alternating pairs; prints the median of the per-pair ratios
// last.
//   bench_enteronline_block [--files N] [--pairs N]
#include "core/Dialogs.h"
#include "transfer/DtmVestrel.h"
#include "transfer/FrmVestrel.h"
#include "services/HTTPRIOControllerLibrary.h"
#include "services/MTOMClientLibrary.h"
#include "dms/RegistroDMS.h"
#include "dms/TransaccionArchivos.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "forms/Session.h"
#include "bench/common/Bench.h"
#include "bench/common/HostSession.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

namespace {

// Groups run from this base plus a 1-based counter, so the first is 300001. Fill and the key list
// in main both derive their numbers from it and must stay in step, or the keys name rows that do
// not exist.
constexpr int kPrimerGrupo = 300000;

// Attachment groups of company 1 under the program of event type 1, each
// with one small file of document type 2 (the event's) and its contents.
void Fill(const QString& file, int files) {
    // Each statement is prepared once and run again for every file. Values are bound by position,
    // so the bind calls must keep the order of the question marks.
    bench::FillDatabase(file, [files](QSqlDatabase& db) {
        QSqlQuery r(db), a(db), f(db);
        r.prepare(QStringLiteral("INSERT INTO GN_RADJU (COD_EMPR, RAD_CONT, RAD_TABL, PRO_CODI, RAD_LLAV, ADJ_GUID) "
                                 "VALUES (1, ?, 'BI_EMPLE', 'NMEMPLE', '1_1001', ?)"));
        a.prepare(QStringLiteral("INSERT INTO GN_ADJUN (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_NOMB, ADJ_GUID, TIP_DOCU) "
                                 "VALUES (1, ?, 1, ?, ?, 2)"));
        f.prepare(QStringLiteral("INSERT INTO GN_ADJFI (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_GUID, ADJ_FILE) VALUES (1, ?, 1, ?, ?)"));
        for (int n = 1; n <= files; ++n) {
            const int rad = kPrimerGrupo + n;
            // The counter is padded to twelve digits: file 7 gets
            // E0000000-0000-4000-8000-000000000007. The attachment row and its contents row share
            // it, while the group row has its own C identifier.
            const QString guid = QStringLiteral("E0000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
            r.addBindValue(rad);
            r.addBindValue(QStringLiteral("C0000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
            a.addBindValue(rad);
            a.addBindValue(QStringLiteral("anexo_%1.pdf").arg(n));
            a.addBindValue(guid);
            f.addBindValue(rad);
            f.addBindValue(guid);
            // The number makes each file's bytes differ: file 7 holds a 15-byte heading, one digit
            // and 2000 filler bytes, 2016 in all.
            f.addBindValue(QByteArray("%PDF-1.4 anexo ") + QByteArray::number(n) + QByteArray(2000, 'x'));
            // The && stops at the first failure, so a file row is not tried without its group, nor
            // contents without their file row.
            bench::CheckInsert(r.exec() && a.exec() && f.exec(), r.lastError().text() + a.lastError().text() + f.lastError().text());
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = bench::IntOption(app.arguments(), "--files", 500);
    const int pairs = bench::IntOption(app.arguments(), "--pairs", 3);
    QTemporaryDir dir;
    qputenv("VESTREL_ROOT", dir.path().toUtf8());
    qputenv("VESTREL_SIBLING_LOG", dir.filePath(QStringLiteral("siblings.log")).toUtf8());
    const QString dbFile = dir.filePath(QStringLiteral("vestrel.db"));
    Fill(dbFile, files);

    QProcess appserver;
    if (!bench::StartAppServerPeer(appserver, dbFile, dir.path())) return 2;
    auto store = bench::StartPeer(QStringLiteral("store_peer"), {"--port", "0", "--db", dbFile});
    auto integration = bench::StartPeer(QStringLiteral("integration_peer"),
                                        {"--port", "0", "--controller-port", "0", "--db", dbFile, "--dms", "5"});
    if (!store || !integration) {
        std::fprintf(stderr, "the store or the integration peer did not start\n");
        return 2;
    }
    const QString storeUrl = QStringLiteral("http://127.0.0.1:%1/SMTOMServiceManager.svc").arg(store->port);
    const QString managerUrl = QStringLiteral("http://127.0.0.1:%1/SHTTPRIOServiceManager.svc").arg(integration->port);
    bench::FillDatabase(dbFile, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE GN_WEBSE SET WES_URLU = ?, MAN_PROX = 'N' WHERE COD_EMPR = 1 AND TIP_SERV = ?"));
        for (const auto& [url, tipo] : {std::pair{storeUrl, "M"}, std::pair{managerUrl, "G"}}) {
            q.addBindValue(url);
            q.addBindValue(QString::fromLatin1(tipo));
            bench::CheckInsert(q.exec(), q.lastError().text());
        }
    });

    // The block form is run as a user would: "Integración", then "&Salir".
    TDialogService::Instance().SetResponder([](const TDialogRequest& q) {
        if (auto* f = dynamic_cast<TFrmTransaccionArchivos*>(q.form)) {
            f->SpdBttnIntegracion->click();
            f->BitBtn3->click();
        }
        return TDialogAnswer{};
    });
    bench::HostSession();
    RegistrarFormasDMS();
    DtmVestrel = new TDtmVestrel(nullptr);
    FrmVestrel = new TFrmVestrel(nullptr);

    std::vector<TKEYGnAdjun> claves;
    for (int n = 1; n <= files; ++n) {
        TKEYGnAdjun k;
        k.CodEmpl = 1001;
        k.RadTabl = QStringLiteral("BI_EMPLE");
        k.CodEmpr = 1;
        k.RadCont = kPrimerGrupo + n;
        k.AdjCont = 1;
        k.TipDocu = 2;
        k.AdjNomb = QStringLiteral("anexo_%1.pdf").arg(n);
        k.AdjGUID = QStringLiteral("E0000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
        claves.push_back(k);
    }
    // The event node with every file below it, as the event-types tab shows it.
    auto nodo = [&] {
        QTreeWidget* t = FrmVestrel->TreeViewEventos;
        t->clear();
        auto* evento = new TTreeNode(1, TRecNmTeent{QStringLiteral("1"), QStringLiteral("Ingreso de Personal"), QStringLiteral("ING")},
                                     QStringLiteral("Ingreso de Personal"));
        t->addTopLevelItem(evento);
        for (const TKEYGnAdjun& k : claves) evento->addChild(new TTreeNode(2, k, k.AdjNomb));
        t->setCurrentItem(evento);
    };
    auto forma = [&] {
        nodo();
        FrmVestrel->CargarTodosGestorDocumentalClick(FrmVestrel->CargarAnexosEventos);
    };
    // The same calls with the clients and the connection alone.
    TDCOMConnection* conexion = FrmVestrel->DCOMCnction;
    SClientDataSet consulta(nullptr);
    consulta.ProviderName = QStringLiteral("DtsPTemporal");
    consulta.SetRemoteServer(conexion);
    // The first column of the first row of a one-parameter-set query; "" when none.
    auto valor = [&](std::initializer_list<const char*> lineas, const QVariantList& valores) {
        consulta.Close();
        consulta.SQL().Clear();
        for (const char* l : lineas) consulta.SQL().Add(QString::fromLatin1(l));
        for (int i = 0; i < valores.size(); ++i) {
            if (valores[i].metaType().id() == QMetaType::Int)
                consulta.Params[i].SetAsInteger(valores[i].toInt());
            else
                consulta.Params[i].SetAsString(valores[i].toString());
        }
        consulta.Open();
        const QString r = consulta.IsEmpty() ? QString() : consulta.Fields()[0]->AsString();
        consulta.Close();
        return r;
    };
    int subidos = 0;
    int marcados = 0;
    int mensajes = 0;
    auto clientes = [&] {
        subidos = marcados = mensajes = 0;
        for (const TKEYGnAdjun& k : claves) {
            MTOMClientLibrary::TMTOMDBStoreNativeObject almacen;
            almacen.URL = storeUrl;
            almacen.INFO().EMPRESA = k.CodEmpr;
            almacen.INFO().KEY = k.RadCont;
            almacen.INFO().CURRENT = k.AdjCont;
            const TByteDynArray bytes = almacen.GetFileFromNativeStorage();
            const QString contenedor = valor({"Select ADJ_GUID from GN_RADJU", " where cod_empr = :P_COD_EMPR",
                                              "   and rad_cont = :P_RAD_CONT"},
                                             {k.CodEmpr, k.RadCont});
            HTTPRIOControllerLibrary::THTTPrioEnterOnlineClientObject eo;
            eo.URL = managerUrl;
            eo.KEY().Empresa = k.CodEmpr;
            eo.KEY().Identificacion = k.CodEmpl;
            eo.KEY().Usuario = QStringLiteral("ADMIN");
            eo.KEY().IdTipo = 1;
            eo.KEY().Tipo = QStringLiteral("Ingreso de Personal");
            eo.KEY().FileName = QStringLiteral("1001_") + k.AdjNomb;
            eo.KEY().Codigo = QStringLiteral("ING");
            eo.KEY().GUID = k.AdjGUID;
            eo.KEY().Transaction = TFrmTransaccionArchivos::CreateGuidToFile();
            eo.KEY().DocType = k.TipDocu;
            eo.KEY().Container = contenedor;
            if (eo.LoadInIntegrationServer(bytes)->CODIGO_SALIDA() != 0) continue;
            ++subidos;
            QVariantList marca{QStringLiteral("UPDATE GN_ADJUN SET UPL_INTF = :P_UTL_INTF where ADJ_GUID = :P_ADJ_GUID "
                                              "and COD_EMPR = :P_COD_EMPR"),
                               QStringLiteral("S"), k.AdjGUID, k.CodEmpr, QVariant()};
            QVariantList args{QVariant(marca), QVariant(QVariantList()), QVariant(QString())};
            marcados += conexion->AppServer().Call(QStringLiteral("EjecutarSQL"), args).toInt() == 0;
            mensajes += !valor({"SELECT IDE_MESS FROM GN_LGENT", " where ADJ_GUID = :P_ADJ_GUID", "   and COD_RETO = 0"},
                               {k.AdjGUID})
                             .isEmpty();
        }
    };

    forma();  // warm-up of both paths
    clientes();
    const bench::TPairs p = bench::Alternate(pairs, clientes, forma);
    const qint64 memoria = bench::NetPeakKiB(forma);
    std::printf("enteronline_block: %d files; the clients per run: %d uploaded, %d marked as sent, %d message "
                "identifiers read back\n",
                files, subidos, marcados, mensajes);
    std::printf("clients alone: median %.1f ms; block form: median %.1f ms; form run peak memory %lld KiB net\n",
                bench::Median(p.baseline), bench::Median(p.measured), static_cast<long long>(memoria));
    bench::PrintRatio("enteronline_block", p.Ratios(), 1.3);

    delete FrmVestrel;
    FrmVestrel = nullptr;
    delete DtmVestrel;
    DtmVestrel = nullptr;
    appserver.kill();
    appserver.waitForFinished(5000);
    return subidos == files && marcados == files && mensajes == files ? 0 : 1;
}
