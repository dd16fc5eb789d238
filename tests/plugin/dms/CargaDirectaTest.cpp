// The main form's direct load of a document from disk, against the
// application server with the store and the integration service on its
// database: DocuWare (stored as an employee document, filed, marked sent),
// Orfeo (the filing form with the file) and the systems without a load.
#include "dms/DocuWareData.h"
#include "dms/DtmOrfeoData.h"
#include "dms/FrmDocumento.h"
#include "dms/FrmTransaccionOrfeo.h"
#include "tests/plugin/dms/TransferenciaPeers.h"
#include "data/SClientDataSet.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The failure texts are compared exactly, as this prefix followed at once by the detail: "Falla de
// la forma" is expected straight after the colon, with no space between.
const QString kPrefijo = "Problemas en Integración con Gestor Documental:";

// The Orfeo form as the main form hands it the file.
struct TFormaCarga : ITransaccionDMS {
    // The record sits outside the form because the factory gives the form away as a unique_ptr,
    // while the test reads the values after the load. The starting values -1 and true differ from
    // the expected 1 and false, so a field the main form never sets fails the test.
    struct Registro {
        int abiertas = 0, empresaAbierta = -1;
        bool adjuntar = false, proxy = true;
        QString archivo, usuario, mtom, httprio;
        double responsable = 0;
        int empresa = 0;
    };
    // Only a reference is kept, so the Registro must outlive the form.
    explicit TFormaCarga(Registro& r) : R(r) {}
    void OpenDataForIntegration(int CodEmpr) override { R.empresaAbierta = CodEmpr; }
    void LimpiarListaArchivos() override {}
    void AdicionarAdjunto(QVariantList&) override { ADD_FAILURE() << "a direct load queues nothing"; }
    // Copies the inherited fields at the moment of showing, so whatever the main form sets later
    // goes unseen. It answers mrOk without opening a window.
    int ShowModal() override {
        ++R.abiertas;
        R.adjuntar = FAdjuntar;
        R.archivo = FFileName;
        R.usuario = FUSUARIO;
        R.mtom = FURLMTOM;
        R.httprio = FURLHTTPRIO;
        R.responsable = FRESPONSABLE;
        R.empresa = FEMPRESA;
        R.proxy = FBoPROXY;
        return mrOk;
    }
    Registro& R;
};

class CargaDirectaTest : public TransferenciaTest {
protected:
    void SetUp() override {
        TransferenciaTest::SetUp();
        ASSERT_TRUE(carpeta.isValid());
        pdf = carpeta.path() + "/Escaneos/cedula nueva.pdf";
        QDir().mkpath(carpeta.path() + "/Escaneos");
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        bytes = QByteArray("%PDF-1.4 cedula ") + QByteArray(5000, '\x02');
        f.write(bytes);
    }
    void TearDown() override {
        FabricaTransacciones() = nullptr;
        TransferenciaTest::TearDown();
    }
    // The main form on the installed system; -1: the question fails.
    void Iniciar(int respuesta) {
        if (respuesta < 0) {
            Cargar(2);
            sSoap->Integration->Script("GetInterfaceInstalledOnServer", "fault", 0, "Servicio caido");
        } else {
            Cargar(respuesta);
        }
    }
    // The chooser: the employee goes into the scratch row (none chosen when
    // negative), then the type; tipo 0 cancels.
    void Elegir(double empleado, int tipo) {
        r.OnRequest = [this, empleado, tipo](const TDialogRequest& q) {
            auto* f = dynamic_cast<TFrmDocumento*>(q.form);
            if (!f) return;
            ++elecciones;
            EXPECT_EQ(DtmVestrel->SClntDtStBiEmpdo->State(), dsInsert);
            if (tipo == 0) {
                f->BitBtn1->click();
                return;
            }
            if (empleado >= 0) DtmVestrel->SClntDtStBiEmpdo->FieldByName("COD_EMPL")->SetAsFloat(empleado);
            ASSERT_TRUE(DtmDocuWareData->SClntDtStGnTidtl->Locate("RMT_TIPO", tipo));
            f->BitBtn2->click();
        };
    }
    QStringList Mensajes() const { return r.Texts(); }
    int Veces(TSoapPeer& p, const QString& op) const {
        int n = 0;
        for (const auto& v : p.Records()) n += v.toObject()["operation"].toString() == op;
        return n;
    }
    int FilasBiEmpdo() { return sPeer->QueryValue("SELECT COUNT(*) FROM BI_EMPDO").toInt(); }
    bool SinFilaPendiente() const {
        const TDataSetState s = DtmVestrel->SClntDtStBiEmpdo->State();
        return s != dsInsert && s != dsEdit;
    }

    QTemporaryDir carpeta;
    QString pdf;
    QByteArray bytes;
    // Raised before the choice is made, so a cancelled chooser counts as 1 and one that never
    // opened as 0.
    int elecciones = 0;
};

TEST_F(CargaDirectaTest, DocuWareStoresFilesAndMarksTheNewDocument) {
    Iniciar(2);
    const int empdo = FilasBiEmpdo();
    r.Push(mrOk, pdf);
    Elegir(1001, 2);
    form->SpdBttnLoadFile->click();

    EXPECT_EQ(Mensajes(), QStringList({kExito}));
    EXPECT_EQ(r.Requests().back().type, TMsgDlgType::mtConfirmation);
    // The file dialog: no filter list, PDF by default.
    ASSERT_EQ(r.Requests().front().kind, TDialogRequest::OpenFile);
    EXPECT_EQ(r.Requests().front().defaultExt, "*.pdf");
    EXPECT_EQ(r.Requests().front().filter, "");
    const QJsonObject guardado = sSoap->Store->LastRecord("LoadFileOnNativeStorageLumora");
    EXPECT_EQ(TSoapPeer::HeaderOf(guardado), QStringList({"EMPRESA=1", "TABLA=BI_EMPDO", "PROGRAMA=KVestrel",
                                                          "LLAVE=1_1001_0_0", "FILE=cedula nueva.pdf", "TIPO=2",
                                                          "GUID="}));
    const QVariantList archivo =
        sPeer->QueryRow("SELECT a.ADJ_GUID, a.UPL_INTF, a.ADJ_NOMB FROM GN_ADJUN a JOIN GN_RADJU r ON r.COD_EMPR = a.COD_EMPR"
                        " AND r.RAD_CONT = a.RAD_CONT WHERE r.RAD_LLAV = '1_1001_0_0' ORDER BY a.RAD_CONT DESC");
    ASSERT_EQ(archivo.size(), 3);
    EXPECT_EQ(archivo[1].toString(), "S");
    EXPECT_EQ(archivo[2].toString(), "cedula nueva.pdf");
    const QJsonObject envio = sSoap->Integration->LastRecord("LoadInIntegrationServer");
    EXPECT_EQ(TSoapPeer::HeaderOf(envio), QStringList({"EMPRESA=1", "USUARIO=ADMIN", "DOCUMENTO=1001",
                                                       "GUID=" + archivo[0].toString(), "FLUJO=0",
                                                       "NOMBRE=cedula nueva.pdf", "TIPO=2"}));
    EXPECT_EQ(envio["sha256"].toString(), Sha(bytes));
    EXPECT_TRUE(SinFilaPendiente());
    EXPECT_EQ(FilasBiEmpdo(), empdo) << "the employee-document row is never posted";
}

TEST_F(CargaDirectaTest, DocuWareRefusalsAndCancels) {
    enum Caso { DialogoCancelado, FormaCancelada, AlmacenRechaza, DocuWareRechaza, SinRegistro, FormaFalla, SinArchivo, SinEmpleado };
    const struct {
        Caso caso;
        const char* nombre;
    } casos[] = {{DialogoCancelado, "dialog cancelled"}, {FormaCancelada, "chooser cancelled"},
                 {AlmacenRechaza, "store refuses"},       {DocuWareRechaza, "DocuWare refuses"},
                 {SinRegistro, "write-back fails"},       {FormaFalla, "the chooser raises"},
                 {SinArchivo, "file cannot be read"},     {SinEmpleado, "no employee chosen"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        sSoap->Store->Reset();
        sSoap->Integration->Reset();
        Iniciar(2);
        elecciones = 0;
        const int empdo = FilasBiEmpdo();
        r.Push(c.caso == DialogoCancelado ? mrCancel : mrOk, c.caso == SinArchivo ? carpeta.path() + "/no_existe.pdf" : pdf);
        Elegir(c.caso == SinEmpleado ? -1 : 1002, c.caso == FormaCancelada ? 0 : 1);
        if (c.caso == FormaFalla)
            r.OnRequest = [](const TDialogRequest& q) {
                if (dynamic_cast<TFrmDocumento*>(q.form)) throw Exception("Falla de la forma");
            };
        if (c.caso == AlmacenRechaza) sSoap->Store->Script("LoadFileOnNativeStorageLumora", "code", 5, "Almacén lleno");
        if (c.caso == DocuWareRechaza) sSoap->Integration->Script("LoadInIntegrationServer", "code", 7, "Tipo no permitido");
        if (c.caso == SinRegistro)
            sPeer->ExecSql("CREATE TRIGGER adjun_cerrado BEFORE UPDATE ON GN_ADJUN BEGIN SELECT RAISE(ABORT, 'cerrado'); END");
        form->SpdBttnLoadFileClick(form->SpdBttnLoadFile);
        if (c.caso == SinRegistro) sPeer->ExecSql("DROP TRIGGER adjun_cerrado");

        const int guardados = Veces(*sSoap->Store, "LoadFileOnNativeStorageLumora");
        const int enviados = Veces(*sSoap->Integration, "LoadInIntegrationServer");
        switch (c.caso) {
        case DialogoCancelado:
        case SinArchivo:
            EXPECT_EQ(elecciones, 0);
            EXPECT_EQ(guardados, 0);
            if (c.caso == DialogoCancelado) EXPECT_TRUE(Mensajes().isEmpty());
            else ASSERT_EQ(Mensajes().size(), 1);
            if (c.caso == SinArchivo) EXPECT_TRUE(Mensajes()[0].startsWith(kPrefijo)) << Mensajes()[0].toStdString();
            break;
        case FormaCancelada:
            EXPECT_EQ(elecciones, 1);
            EXPECT_EQ(guardados, 0);
            EXPECT_TRUE(Mensajes().isEmpty());
            break;
        case FormaFalla:
            EXPECT_EQ(guardados, 0);
            EXPECT_EQ(Mensajes(), QStringList({kPrefijo + "Falla de la forma"}));
            break;
        case SinEmpleado:  // refused as a send without owner: nothing stored, nothing filed
            EXPECT_EQ(elecciones, 1);
            EXPECT_EQ(guardados, 0);
            EXPECT_EQ(enviados, 0);
            EXPECT_EQ(Mensajes(), QStringList({"No fue posible identificar la persona propietaria del adjunto. No se envía al "
                                               "Gestor Documental: cedula nueva.pdf"}));
            EXPECT_EQ(r.Requests().back().type, TMsgDlgType::mtInformation);
            break;
        case AlmacenRechaza:
            EXPECT_EQ(enviados, 0);
            EXPECT_EQ(Mensajes(), QStringList({"Almacén lleno"}));
            break;
        case DocuWareRechaza:
            EXPECT_EQ(enviados, 1);
            EXPECT_EQ(Mensajes(), QStringList({"Tipo no permitido"}));
            break;
        case SinRegistro:
            EXPECT_EQ(enviados, 1);
            EXPECT_EQ(Mensajes(), QStringList({TextoArchivadoSinRegistro("cedula nueva.pdf")}));
            EXPECT_EQ(r.Requests().back().type, TMsgDlgType::mtWarning);
            break;
        }
        EXPECT_TRUE(SinFilaPendiente());
        EXPECT_EQ(FilasBiEmpdo(), empdo);
        // A later load starts from a fresh row.
        if (c.caso == FormaCancelada) {
            r.Clear();
            r.Push(mrOk, pdf);
            Elegir(1002, 1);
            form->SpdBttnLoadFileClick(form->SpdBttnLoadFile);
            EXPECT_EQ(Mensajes(), QStringList({kExito}));
            EXPECT_TRUE(TSoapPeer::HeaderOf(sSoap->Store->LastRecord("LoadFileOnNativeStorageLumora")).contains("LLAVE=1_1002_0_0"));
        }
        form.reset();
        delete DtmVestrel;
        DtmVestrel = nullptr;
    }
}

TEST_F(CargaDirectaTest, OrfeoHandsTheFileToTheFilingForm) {
    TFormaCarga::Registro reg;
    int creadas = 0;
    FabricaTransacciones() = [&reg, &creadas](TFormaTransaccion tipo, TFrmVestrel*) -> std::unique_ptr<ITransaccionDMS> {
        EXPECT_EQ(tipo, TFormaTransaccion::Orfeo);
        ++creadas;
        return std::make_unique<TFormaCarga>(reg);
    };
    Iniciar(3);
    r.Push(mrCancel);
    form->SpdBttnLoadFileClick(form->SpdBttnLoadFile);
    EXPECT_EQ(creadas, 0) << "a cancelled dialog makes no form";
    EXPECT_EQ(reg.abiertas, 0);
    ASSERT_EQ(r.Requests().size(), 1u);
    EXPECT_EQ(r.Requests()[0].kind, TDialogRequest::OpenFile);
    EXPECT_EQ(r.Requests()[0].defaultExt, "*.pdf");
    r.Push(mrOk, pdf);
    form->SpdBttnLoadFileClick(form->SpdBttnLoadFile);
    EXPECT_EQ(creadas, 1);
    EXPECT_EQ(reg.abiertas, 1);
    EXPECT_EQ(reg.empresaAbierta, 1);
    EXPECT_TRUE(reg.adjuntar);
    EXPECT_EQ(reg.archivo, pdf) << "the full path";
    EXPECT_EQ(reg.usuario, "ADMIN");
    EXPECT_EQ(reg.empresa, 1);
    EXPECT_EQ(reg.responsable, 1001.0) << "the employee of the session user";
    EXPECT_EQ(reg.mtom, form->FURLService);
    EXPECT_EQ(reg.httprio, form->FURLHTTPRIO);
    EXPECT_FALSE(reg.proxy);
    EXPECT_TRUE(Mensajes().isEmpty());
    EXPECT_EQ(Veces(*sSoap->Store, "LoadFileOnNativeStorageLumora"), 0) << "the form stores the file itself";
}

// Through the real filing form: a new filing of the file from disk, recorded
// by the service, with the filing's classification copied into its log row.
TEST_F(CargaDirectaTest, OrfeoNewFilingOfTheFileFromDisk) {
    Iniciar(3);
    r.Push(mrOk, pdf);
    r.OnRequest = [](const TDialogRequest& q) {
        auto* f = dynamic_cast<TFrmTransaccionOrfeo*>(q.form);
        if (!f) return;
        // The filing must be created first, as the values below go into its row; the two Next
        // buttons then lead through the pages to the final button.
        f->SpdBttnCreateRadicado->click();
        TDataSet* fila = DtmOrfeoData->SClntDtStGnRGorf;
        // All eight values across the two lists differ, so a column copied into the wrong place
        // shows up in the log row.
        for (const auto& [campo, valor] : std::initializer_list<std::pair<const char*, int>>{
                 {"DEP_ORFE", 100}, {"SER_ORFE", 20}, {"SUB_ORFE", 3}, {"TIP_DOCU", 4}})
            fila->FieldByName(campo)->SetAsInteger(valor);
        f->SpdBttnNextAdicional->click();
        for (const auto& [campo, valor] : std::initializer_list<std::pair<const char*, int>>{
                 {"CON_ORFE", 1}, {"PAI_ORFE", 170}, {"DTO_ORFE", 5}, {"MPI_ORFE", 88}})
            fila->FieldByName(campo)->SetAsInteger(valor);
        f->SpdBttnNextBasicos->click();
        f->BitBtn3->click();
    };
    // An existing filing could be mistaken for the new one, so the highest number is taken
    // beforehand and must be exceeded.
    const double antes = sPeer->QueryValue("SELECT MAX(RAD_DOCU) FROM GN_RGORF").toDouble();
    form->SpdBttnLoadFileClick(form->SpdBttnLoadFile);
    const QVariantList filing = sPeer->QueryRow("SELECT RAD_DOCU, IDE_RESP, DEP_ORFE FROM GN_RGORF ORDER BY RAD_DOCU DESC");
    ASSERT_GT(filing.value(0).toDouble(), antes);
    EXPECT_EQ(filing.value(1).toDouble(), 1001.0);
    const QVariantList log = sPeer->QueryRow("SELECT NOM_FILE, TIP_DOCU, SER_ORFE, SUB_ORFE, DEP_ORFE, CON_ORFE, PAI_ORFE,"
                                             " DTO_ORFE, MPI_ORFE FROM GN_LGORF WHERE RAD_DOCU = ?",
                                             {filing.value(0)});
    EXPECT_EQ(log, QVariantList({"cedula nueva.pdf", 4, 20, 3, 100, 1, 170, 5, 88}));
    const auto envios = sSoap->Integration->LastRecord("LoadInSGDServerWithSerial");
    EXPECT_EQ(envios["sha256"].toString(), Sha(bytes));
    // Other messages are allowed; only those with the integration error prefix fail the test.
    for (const QString& m : Mensajes()) EXPECT_FALSE(m.startsWith(kPrefijo)) << m.toStdString();
}

TEST_F(CargaDirectaTest, SystemsWithoutADirectLoad) {
    const QString noImplementada = kPrefijo + "Interface Documental(SGD) No Implementada..";
    const struct {
        int respuesta;
        QStringList mensajes;
        bool dialogo;
    } casos[] = {{0, {}, false}, {1, {}, false}, {4, {noImplementada}, false}, {5, {noImplementada}, false},
                 {-1, {noImplementada}, false},
                 {3, {noImplementada}, true}};   // Orfeo without its form: found out once a file was chosen
    for (const auto& c : casos) {
        SCOPED_TRACE(c.respuesta);
        sSoap->Integration->Reset();
        FabricaTransacciones() = [](TFormaTransaccion, TFrmVestrel*) { return std::unique_ptr<ITransaccionDMS>(); };
        Iniciar(c.respuesta);
        if (c.dialogo) r.Push(mrOk, pdf);
        form->SpdBttnLoadFileClick(form->SpdBttnLoadFile);
        EXPECT_EQ(Mensajes(), c.mensajes);
        int dialogos = 0;
        for (const auto& q : r.Requests()) dialogos += q.kind == TDialogRequest::OpenFile;
        EXPECT_EQ(dialogos, c.dialogo ? 1 : 0);
        EXPECT_EQ(form->FHTTPRIODBStoreNativeObject, nullptr);
        form.reset();
        delete DtmVestrel;
        DtmVestrel = nullptr;
    }
}

}  // namespace
