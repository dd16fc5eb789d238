// The Orfeo filing wizard against the application server, the attachment
// store and the integration service, all three on one database as in the
// demo: its pages and guards, the lists of values and the subject rules, a
// new filing and an existing one end to end, and what it does when the store
// or the service fails.
#include "controls/Captura.h"
#include "dataset/DBCtrls.h"
#include "core/Dialogs.h"
#include "dms/DtmOrfeoData.h"
#include "transfer/DtmVestrel.h"
#include "dms/FrmTransaccionOrfeo.h"
#include "tests/support/HostSession.h"
#include "controls/KPField.h"
#include "controls/KSDBQbe.h"
#include "controls/KsFecha.h"
#include "tests/support/ServicePeers.h"
#include "controls/UDateInfo.h"
#include "controls/UGNDLG.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "data/SDataSource.h"
#include "forms/Session.h"

#include <QCalendarWidget>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Logged once for each document the service accepts, so the tests count it to know how many were
// filed.
const QString kExito = "Integración con Interface Satisfactoria. Verifique Log para Información!!!";
// Followed directly by the message of the store or the service.
const QString kProblemas = "Problemas Integración con Interface =";

// Runs the wizard through its own buttons. Mostrar opens it modally, the responder calls the
// test's steps while it is up and answers the dialogs those steps open, and the checks then read
// the log, the peers' records and the database. The peers are shared by the suite and reset for
// each test.
class OrfeoWizardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartServicePeers(sPeer, sSoap, true); }
    static void TearDownTestSuite() { StopServicePeers(sPeer, sSoap); }

    void SetUp() override {
        // The reset has assertions of its own. If one fails, SetUp stops here and the test body
        // does not run.
        ASSERT_NO_FATAL_FAILURE(ResetServicePeers(sPeer, sSoap));
        sesion.Begin(sPeer->Root() + "/siblings.log");
        Application.Tag = 1;
        gStUsuario = "ADMIN";
        conn = std::make_unique<SDCOMConnection>(nullptr, "DCOMCnction");
        conn->SetServerName("KVestrel.KVestrelDmr");
        conn->SetConnected(true);
        // Made before the wizard and deleted after it. Both data modules use the connection by
        // plain pointer, so that one goes last.
        DtmVestrel = new TDtmVestrel(nullptr);
        DtmVestrel->SetRemoteServer(conn.get());
        NuevaForma();
        // Chooses the answer by the form being shown. The checks for a null form matter: Captura
        // is null until the first list opens, and a request without a form would otherwise be
        // taken for a list.
        r.OnRequest = [this](const TDialogRequest& q) {
            if (q.form && q.form == form.get() && enForma) enForma();
            else if (q.form && q.form == Captura && enLista) enLista();
            else if (auto* qbe = dynamic_cast<TKQBE*>(q.form)) (aceptarQbe ? qbe->SpdBttnAceptar : qbe->SpdBttnCancelar)->click();
            else if (auto* c = dynamic_cast<TCorvaneDate*>(q.form)) {
                if (fechas.isEmpty()) {  // no date left to pick: the pick is cancelled
                    c->SpeedButton1->click();
                    return;
                }
                // Each pick uses up one date, so `fechas` must follow the order in which the test
                // clicks the date buttons.
                c->MnthClndrCorvane->setSelectedDate(fechas.takeFirst());
                c->BtnAceptar->click();
            }
        };
    }
    void TearDown() override {
        // The wizard goes first, because it owns the Orfeo module that DtmOrfeoData points to.
        form.reset();
        // The list form stays in its global after use. It is set to null so that the next test can
        // tell from the pointer whether a list was opened.
        delete Captura;
        Captura = nullptr;
        delete DtmVestrel;
        DtmVestrel = nullptr;
        conn.reset();
        sesion.End();
        Application.Tag = 0;
    }

    // A fresh wizard over a fresh data module, set up as the main form does.
    void NuevaForma() {
        // The previous wizard is destroyed before the global is pointed at the new module.
        form.reset();
        auto modulo = std::make_unique<TDtmOrfeoData>(nullptr);
        // Set before the form is built. The pointer stays usable after the move below, but for no
        // longer than the wizard that takes the module over.
        DtmOrfeoData = modulo.get();
        modulo->SetRemoteServer(conn.get());
        form = std::make_unique<TFrmTransaccionOrfeo>(nullptr);
        form->AdoptarModulo(std::move(modulo));
        form->OpenDataForIntegration(1);
        form->LimpiarListaArchivos();
        form->FURLHTTPRIO = sSoap->ControllerUrl();
        form->FBoPROXY = true;
        form->FURLMTOM = sSoap->StoreUrl();
        form->FEMPRESA = 1;
        form->FUSUARIO = "ADMIN";
        // The person of a new filing unless a test sets another one before showing the wizard.
        form->FRESPONSABLE = 1001;
    }
    // Queues an attachment of company 1 as the main form does.
    void Encolar(int rad, int adj, const QString& nombre, const QString& guid, double duenio = 1001) {
        // Ten slots read by position: company, filing and item in slots 1 to 3, then name, GUID,
        // user and owner. With an empty GUID the wizard makes one when the file is queued.
        QVariantList a{QString(), 1, rad, adj, nombre, guid, QString("ADMIN"), duenio, QVariant(), QVariant()};
        form->AdicionarAdjunto(a);
    }
    static void Guardar(int rad, int adj, const QByteArray& bytes) {
        // Puts the content in the store and takes off the sent mark. These are updates, so the
        // attachment's rows must exist already; for a missing row nothing happens and no error is
        // given.
        sPeer->ExecSql("UPDATE GN_ADJFI SET ADJ_FILE = ? WHERE COD_EMPR = 1 AND RAD_CONT = ? AND ADJ_CONT = ?", {bytes, rad, adj});
        sPeer->ExecSql("UPDATE GN_ADJUN SET UPL_INTF = NULL WHERE COD_EMPR = 1 AND RAD_CONT = ? AND ADJ_CONT = ?", {rad, adj});
    }
    static QVariantList Detalle(int rad, int adj) {
        // GUID and sent mark. Without a row the list is empty, and value(1) on it is an invalid
        // value that also counts as null.
        return sPeer->QueryRow("SELECT ADJ_GUID, UPL_INTF FROM GN_ADJUN WHERE COD_EMPR = 1 AND RAD_CONT = ? AND ADJ_CONT = ?", {rad, adj});
    }
    // Goes through the global, so after NuevaForma it reads the new module's row.
    TField* Campo(const char* c) const { return DtmOrfeoData->SClntDtStGnRGorf->FieldByName(c); }
    // An empty log gives one empty line, not an empty list.
    QStringList Log() const { return form->MemoLog->toPlainText().split('\n'); }
    // Runs the wizard modally; `pasos` acts on it while it is shown.
    int Mostrar(std::function<void()> pasos) {
        // The steps must end by closing the wizard, with BitBtn3 or BitBtnCancelar, for ShowModal
        // to return. They are dropped afterwards because they refer to variables of the calling
        // test.
        enForma = std::move(pasos);
        const int res = form->ShowModal();
        enForma = nullptr;
        return res;
    }
    // The classification of a new filing, typed as codes: dependency 100,
    // series 10, sub-series 1, type 2; America, Colombia, Bogota.
    void Clasificar() {
        // From the top level down, since each code clears those below it. The click in the middle
        // moves to the second page and is accepted because the person and the whole classification
        // are set by then.
        Campo("DEP_ORFE")->SetAsInteger(100);
        Campo("SER_ORFE")->SetAsInteger(10);
        Campo("SUB_ORFE")->SetAsInteger(1);
        Campo("TIP_DOCU")->SetAsInteger(2);
        form->SpdBttnNextAdicional->click();
        Campo("CON_ORFE")->SetAsInteger(1);
        Campo("PAI_ORFE")->SetAsInteger(170);
        Campo("DTO_ORFE")->SetAsInteger(11);
        Campo("MPI_ORFE")->SetAsInteger(1);
    }
    // A new filing of the queued attachments; answers the wizard's result.
    int NuevoRadicado() {
        // SpdBttnNextBasicos creates the filing and sends the documents, all within the click.
        // BitBtn3 then closes with OK, even after failures, so callers must look at the log and
        // the records.
        return Mostrar([this] {
            form->SpdBttnCreateRadicado->click();
            Clasificar();
            form->SpdBttnNextBasicos->click();
            form->BitBtn3->click();
        });
    }
    // The service's records of one operation, in the order they arrived.
    static QList<QJsonObject> RecordsOf(const QString& op) {
        QList<QJsonObject> out;
        for (const QJsonValue& v : sSoap->Integration->Records())
            if (v.toObject().value("operation").toString() == op) out << v.toObject();
        return out;
    }
    static QString Sha(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); }
    // The newest filing has the highest number. Numbers such as 20250000201 are too large for 32
    // bits, while a double holds them exactly.
    static double UltimoRadicado() { return sPeer->QueryValue("SELECT MAX(RAD_DOCU) FROM GN_RGORF").toDouble(); }

    static TAppServerPeerProcess* sPeer;
    static TSoapPeers* sSoap;
    THostSession sesion;
    std::unique_ptr<SDCOMConnection> conn;
    std::unique_ptr<TFrmTransaccionOrfeo> form;
    // Records the messages shown to the user, besides answering the dialogs.
    TRecordingResponder r;
    std::function<void()> enForma, enLista;
    QList<QDate> fechas;
    // Query-by-example forms are cancelled unless a test sets this.
    bool aceptarQbe = false;
};
TAppServerPeerProcess* OrfeoWizardTest::sPeer = nullptr;
TSoapPeers* OrfeoWizardTest::sSoap = nullptr;

TEST_F(OrfeoWizardTest, TheWindowHasATitleWithoutButtonsAndAFixedSize) {
    const Qt::WindowFlags f = form->windowFlags();
    EXPECT_TRUE(f & Qt::CustomizeWindowHint);
    EXPECT_TRUE(f & Qt::WindowTitleHint);
    for (Qt::WindowType boton : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                 Qt::WindowSystemMenuHint, Qt::WindowContextHelpButtonHint})
        EXPECT_FALSE(f & boton) << boton;
    EXPECT_EQ(form->minimumSize(), QSize(811, 474));
    EXPECT_EQ(form->maximumSize(), QSize(811, 474));
}

TEST_F(OrfeoWizardTest, PagesGuardsAndThePersonOfANewFiling) {
    // What the caller gives the wizard and what its first page must show. The subject is title,
    // person and name joined by underscores; an empty title leaves out its underscore too,
    // "1001_Juan..." against "T_1001_Juan...". When the person is found, the caller's own subject
    // is replaced.
    struct Caso {
        double persona;
        QString titulo, previo;
        bool hallada;
        QString nombre, asunto;
    } casos[] = {
        {1001, "", "previo", true, "Juan Carlos Perez Rojas", "1001_Juan Carlos Perez Rojas"},
        {1001, "T", "", true, "Juan Carlos Perez Rojas", "T_1001_Juan Carlos Perez Rojas"},
        {5001, "", "", true, "Pedro Ramirez Castro", "5001_Pedro Ramirez Castro"},  // an applicant
        {9999, "T", "previo", false, "", "previo"},                                // nobody: the caller's subject
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.persona);
        // The values below are set on a new wizard before it is shown, as they are read when the
        // filing is started.
        NuevaForma();
        form->FRESPONSABLE = c.persona;
        form->FTITULO = c.titulo;
        form->FASUNTO = c.previo;
        EXPECT_EQ(Mostrar([&] {
                      for (QWidget* p : {form->TbShtBasicos01, form->TbStRadicados, form->TbShtExpedientes,
                                         form->TbShtLogIntegracion, form->TabShtAdicional})
                          EXPECT_FALSE(form->TabVisible(p));
                      // No request row exists until the user chooses between a new filing and an
                      // existing one.
                      EXPECT_FALSE(DtmOrfeoData->SClntDtStGnRGorf->Active());
                      EXPECT_FALSE(form->PageControl3->isVisible());
                      form->SpdBttnCreateRadicado->click();
                      EXPECT_TRUE(form->PageControl3->isVisible());
                      EXPECT_TRUE(form->TabVisible(form->TbShtBasicos01));
                      // Once one way is chosen, neither button can be used again.
                      EXPECT_FALSE(form->SpdBttnCreateRadicado->isEnabled());
                      EXPECT_FALSE(form->SpdBttnUseRadicado->isEnabled());
                      EXPECT_EQ(DtmOrfeoData->SClntDtStGnRGorf->State(), dsInsert);
                      // An unknown person leaves the code null, not 9999, and the name empty.
                      EXPECT_EQ(Campo("IDE_RESP")->IsNull(), !c.hallada);
                      EXPECT_EQ(Campo("DtfNmResponsable")->AsString(), c.nombre);
                      EXPECT_EQ(Campo("RAD_ASUN")->AsString(), c.asunto);
                      // The memo is bound to the same subject, so it shows the text without a
                      // separate step.
                      EXPECT_EQ(form->MemoAsunto->toPlainText(), c.asunto);

                      // "Siguiente" wants the person and the whole classification.
                      Campo("IDE_RESP")->SetAsFloat(1001);
                      // The codes come after the person, because a change of IDE_RESP clears the
                      // classification.
                      Campo("DEP_ORFE")->SetAsInteger(100);
                      Campo("SER_ORFE")->SetAsInteger(10);
                      Campo("SUB_ORFE")->SetAsInteger(1);
                      // The document type is still missing, so the click must leave the wizard on
                      // this page.
                      form->SpdBttnNextAdicional->click();
                      EXPECT_FALSE(form->TabVisible(form->TabShtAdicional));
                      Campo("TIP_DOCU")->SetAsInteger(2);
                      form->SpdBttnNextAdicional->click();
                      EXPECT_TRUE(form->TabVisible(form->TabShtAdicional));
                      EXPECT_FALSE(form->TabVisible(form->TbShtBasicos01));
                      EXPECT_EQ(Campo("DtfNmbDependencia")->AsString(), "Gestión Humana");
                      // Going back keeps what was typed: the next click moves forward again with
                      // no code entered a second time.
                      form->SpdBttnBackBasicos->click();
                      EXPECT_TRUE(form->TabVisible(form->TbShtBasicos01));
                      form->SpdBttnNextAdicional->click();
                      // "Integración" wants the four geographic codes.
                      Campo("CON_ORFE")->SetAsInteger(1);
                      Campo("PAI_ORFE")->SetAsInteger(170);
                      Campo("DTO_ORFE")->SetAsInteger(11);
                      // The municipality is missing. The click must not open the log page, and
                      // after the case the service must have no request for a filing.
                      form->SpdBttnNextBasicos->click();
                      EXPECT_FALSE(form->TabVisible(form->TbShtLogIntegracion));
                      EXPECT_TRUE(form->BitBtnCancelar->isVisible());
                      form->BitBtnCancelar->click();
                  }),
                  mrCancel);
        EXPECT_TRUE(RecordsOf("GetInfoSerialToUploadFile").isEmpty());
        EXPECT_EQ(form->FRADICADO, 0);
    }
}

TEST_F(OrfeoWizardTest, ListsOfValuesFillTheCodesAndTheSubjectFollows) {
    struct Lista {
        TKPField* TFrmTransaccionOrfeo::*boton;
        const char* orden;
        const char* clave;
        double valor;
        const char* codigo;
        const char* calculado;
        QString nombre;
        TDBEdit* TFrmTransaccionOrfeo::*caja;  // the name box beside the code
    } listas[] = {
        {&TFrmTransaccionOrfeo::KPldDepOrfe, "DEPE_CODI", "DEPE_CODI", 100, "DEP_ORFE", "DtfNmbDependencia", "Gestión Humana",
         &TFrmTransaccionOrfeo::DBEDtfNmbDependencia},
        {&TFrmTransaccionOrfeo::KPFldSerOrfe, "Serie", "Serie", 10, "SER_ORFE", "DtfNmbSerie", "Historias Laborales", &TFrmTransaccionOrfeo::DBEDtfNmbSerie},
        {&TFrmTransaccionOrfeo::KPFldSubOrfe, "SUB_ORFE", "SUB_ORFE", 1, "SUB_ORFE", "DtfNmbSubSerie", "Hojas de Vida", &TFrmTransaccionOrfeo::DBEDtfNmbSubSerie},
        {&TFrmTransaccionOrfeo::KPFldTipDocu, "TIP_DOCU", "TIP_DOCU", 2, "TIP_DOCU", "DtfNmbTipo", "Certificado Laboral", &TFrmTransaccionOrfeo::DBEDtfNmbTipo},
        {&TFrmTransaccionOrfeo::KPFldConOrfe, "Continente", "Continente", 1, "CON_ORFE", "DtfNmbContinente", "América", &TFrmTransaccionOrfeo::DBEDtfNmbContinente},
        {&TFrmTransaccionOrfeo::KPFldPaiOrfe, "Pais", "Pais", 170, "PAI_ORFE", "DtfNmbPais", "Colombia", &TFrmTransaccionOrfeo::DBEDtfNmbPais},
        {&TFrmTransaccionOrfeo::KPFldDtoOrfe, "Departamento", "Departamento", 5, "DTO_ORFE", "DtfNmbDepto", "Antioquia", &TFrmTransaccionOrfeo::DBEDtfNmbDepto},
        {&TFrmTransaccionOrfeo::KPFldMpiOrfe, "Municipio", "Municipio", 88, "MPI_ORFE", "DtfNmbMunicipio", "Bello", &TFrmTransaccionOrfeo::DBEDtfNmbMunicipio},
    };
    form->FTITULO = "T";
    form->FRESPONSABLE = 9999;  // nobody: the person comes from the list
    Mostrar([&] {
        form->SpdBttnCreateRadicado->click();
        // A list whose level above is empty does not open.
        form->KPFldSerOrfe->click();
        EXPECT_EQ(Captura, nullptr);

        // The person list closed without a choice: the subject is the title
        // and two underscores.
        enLista = [] { Captura->BitBtn2->click(); };
        form->KPFldCodEmpl->click();
        EXPECT_EQ(Campo("RAD_ASUN")->AsString(), "T__");
        EXPECT_EQ(form->KPFldCodEmpl->SQL.value(0).trimmed(), "SELECT COD_EMPL,CONCAT(rtrim(ape_empl),' ',nom_empl) NOM_EMPL");
        EXPECT_EQ(form->KPFldCodEmpl->SQL.value(2).trimmed(), "WHERE  COD_EMPR = 1");
        // Chosen from the list: surname first.
        enLista = [] {
            ASSERT_TRUE(Captura->CdsTmp->Locate("COD_EMPL", 1002.0));
            Captura->BitBtnAceptar->click();
        };
        form->KPFldCodEmpl->click();
        EXPECT_EQ(Campo("IDE_RESP")->AsFloat(), 1002);
        EXPECT_EQ(Campo("RAD_ASUN")->AsString(), "T_1002_Gomez Suarez Ana Maria");

        for (const Lista& l : listas) {
            SCOPED_TRACE(l.codigo);
            QString orden;
            enLista = [&] {
                orden = Captura->CdsTmp->IndexFieldNames();
                ASSERT_TRUE(Captura->CdsTmp->Locate(l.clave, l.valor));
                Captura->BitBtnAceptar->click();
            };
            (form.get()->*l.boton)->click();
            EXPECT_EQ(orden, l.orden);
            EXPECT_EQ(Campo(l.codigo)->AsFloat(), l.valor);
            EXPECT_EQ(Campo(l.calculado)->AsString(), l.nombre);
            EXPECT_EQ((form.get()->*l.caja)->text(), l.nombre);
        }
        EXPECT_EQ(form->KPFldSerOrfe->SQL,
                  QStringList({TDtmVestrel::Linea("Select distinct(a.sgd_srd_codigo) Serie, b.sgd_srd_descrip Descripcion"),
                               TDtmVestrel::Linea("from   orfeo_trd_relaciones a, orfeo_trd_series b"),
                               TDtmVestrel::Linea("Where  a.sgd_srd_codigo = b.sgd_srd_codigo"),
                               TDtmVestrel::Linea(" and   depe_codi = 100")}));
        EXPECT_EQ(form->DBEDtfNmbMunicipio->text(), "Bello");

        // A subject typed by hand gives way when the dependency changes.
        Campo("RAD_ASUN")->SetAsString("escrito a mano");
        Campo("DEP_ORFE")->SetAsInteger(200);
        EXPECT_EQ(Campo("RAD_ASUN")->AsString(), "T_1002_Gomez Suarez Ana Maria");
        EXPECT_TRUE(Campo("SER_ORFE")->IsNull());
        EXPECT_EQ(form->DBEDtfNmbSerie->text(), "");
        form->BitBtnCancelar->click();
    });
}

TEST_F(OrfeoWizardTest, NewFilingOfTwoAttachmentsEndToEnd) {
    // The contract has a zero byte after its 17 characters of text. The length of 20 is given so
    // that this byte and the two after it are kept, and the digest shows whether they were sent.
    const QByteArray contrato("%PDF-1.4 contrato\x00\x01\x02", 20), hoja("%PDF-1.4 hoja de vida");
    Guardar(1, 1, contrato);
    Guardar(3, 1, hoja);
    Encolar(1, 1, "contrato_1001.pdf", "D4A1B2C3-0001-4000-8000-000000000001");
    Encolar(3, 1, "hoja_vida_5001.pdf", "");  // a GUID is made for it
    // The GUID exists from the moment of queuing, before the wizard is shown. It is kept to be
    // found again in the header and in the database.
    const QString nuevoGuid = form->Files.back()->AdjGUID;
    ASSERT_EQ(nuevoGuid.size(), 36);
    EXPECT_EQ(nuevoGuid, nuevoGuid.toUpper());
    form->FTITULO = "HISTORIA";

    ASSERT_EQ(NuevoRadicado(), mrOk);
    const double radicado = UltimoRadicado();
    // Written without exponent or decimals. The default format of QString::number would turn an
    // eleven-digit number into something like 2.025e+10.
    const QString n = QString::number(radicado, 'f', 0);
    EXPECT_EQ(form->FRADICADO, radicado);

    const auto pedido = RecordsOf("GetInfoSerialToUploadFile");
    // One filing is asked for, however many documents are queued.
    ASSERT_EQ(pedido.size(), 1);
    // The request describes the filing and not a document, so GUID and NOMBRE are empty and
    // RADICADO is 0. The codes are those of Clasificar, and the name and contact data are those of
    // person 1001.
    EXPECT_EQ(TSoapPeer::HeaderOf(pedido[0]),
              QStringList({"EMPRESA=1", "USUARIO=ADMIN", "DOCUMENTO=1001", "GUID=", "FLUJO=0", "NOMBRE=", "TIPO=2",
                           "DEPENDENCIA=100", "SERIE=10", "SUBSERIE=1", "CONTINENTE=1", "PAIS=170", "DEPARTAMENTO=11",
                           "MUNICIPIO=1", "DIRECCION=Calle 10 # 20-30, Bogota", "TELEFONO=3001112233",
                           "MAIL=jperez@corvane.test", "APELLIDO=Perez Rojas", "TIPORADICADO=1", "ENOMBRE=Juan Carlos",
                           "ASUNTO=HISTORIA_1001_Juan Carlos Perez Rojas", "RESPONSABLE=1001", "RADICADO=0", "CUENTA="}));
    const auto envios = RecordsOf("LoadInSGDServerWithSerial");
    ASSERT_EQ(envios.size(), 2);
    // RADICADO and EXPEDIENTE come from the answer to the first request. The subject joins the
    // identifier, file name and owner: ORF-n, contrato_1001.pdf and 1001.
    EXPECT_EQ(TSoapPeer::HeaderOf(envios[0]),
              QStringList({"RADICADO=" + n, "EXPEDIENTE=EXP-" + n, "IDENTIFICACION=1001", "USUARIO=ADMIN", "EMPRESA=1", "TIPO=0",
                           "FLUJO=0", "GUID=D4A1B2C3-0001-4000-8000-000000000001", "NOMBRE=contrato_1001.pdf",
                           "ASUNTO=ORF-" + n + "_contrato_1001.pdf_1001"}));
    EXPECT_EQ(envios[0].value("sha256").toString(), Sha(contrato));
    EXPECT_EQ(envios[1].value("sha256").toString(), Sha(hoja));
    EXPECT_TRUE(TSoapPeer::HeaderOf(envios[1]).contains("GUID=" + nuevoGuid));

    // Both are marked as sent, and the GUID made for the CV was saved with its attachment.
    EXPECT_EQ(Detalle(1, 1), QVariantList({"D4A1B2C3-0001-4000-8000-000000000001", "S"}));
    EXPECT_EQ(Detalle(3, 1), QVariantList({nuevoGuid, "S"}));
    // The filing's classification went into the log rows of its documents.
    EXPECT_EQ(sPeer->QueryValue("SELECT COUNT(*) FROM GN_LGORF WHERE RAD_DOCU = ? AND TIP_DOCU = 2 AND SER_ORFE = 10 AND "
                                "SUB_ORFE = 1 AND DEP_ORFE = 100 AND CON_ORFE = 1 AND PAI_ORFE = 170 AND DTO_ORFE = 11 AND MPI_ORFE = 1",
                                {radicado})
                  .toInt(),
              2);

    const QStringList log = Log();
    // The fixed start of the log, compared line by line with the separators exactly as written. It
    // runs from the data of the request to the first document; "Direccion" appears twice, with two
    // different addresses.
    const QStringList inicio{"Estableciendo comunicación con Interface..", QString(49, '-'), "Identificacion..1001",
                             "Nombre..Juan Carlos", "Apellido..Perez Rojas", "Telefono..3001112233", "Mail..jperez@corvane.test",
                             "Tipo..2", "Continente..1", "Pais..170", "Departamento..11", "Municipio..1", "Serie..10",
                             "SubSerie..1", "Dependencia..100", "Medio..1", "TipoRadicado..1",
                             "Asunto..HISTORIA_1001_Juan Carlos Perez Rojas", "Direccion..Calle 45 # 12-10", "Usuario..ADMIN",
                             "Empresa..1", "Cuenta..", "Radicado Asociado..", "Responsable..1001",
                             "Direccion..Calle 10 # 20-30, Bogota", QString(50, '-') + " ", "Generando Radicado....",
                             "Radicado...." + n, "Generando Expediente....", "Expediente....EXP-" + n, "Procesando contrato_1001.pdf"};
    EXPECT_EQ(log.mid(0, inicio.size()), inicio);
    EXPECT_EQ(log.count(kExito), 2);
    // The service numbers the documents within the filing, so the second one ends in -2.
    EXPECT_TRUE(log.contains("Anexo almacenado en Orfeo. Identificador = ORF-" + n + "-1"));
    EXPECT_TRUE(log.contains("Anexo almacenado en Orfeo. Identificador = ORF-" + n + "-2"));
    // The log rows are updated last, once both documents have been sent.
    EXPECT_EQ(log.last(), "Actualizando Log:" + n);
    EXPECT_TRUE(r.Texts().isEmpty());  // everything went to the log
}

TEST_F(OrfeoWizardTest, FailuresAreLoggedAndNothingUnfiledIsRecorded) {
    struct Caso {
        const char* nombre;
        std::function<void()> preparar;
        QStringList esperado;  // lines the log must hold
        int envios;            // documents that reached the filing service
        bool radicado;         // FRADICADO set
    };
    // In the first three cases the CV fails in the store and the contract is still filed. In the
    // fourth the service refuses both documents, so the same line is expected twice and FRADICADO
    // stays unset. In the last two there is no filing number, and no document may be sent.
    const Caso casos[] = {
        {"the store has no row for one file",
         [] { sPeer->ExecSql("DELETE FROM GN_ADJFI WHERE COD_EMPR = 1 AND RAD_CONT = 3 AND ADJ_CONT = 1"); },
         {kProblemas + "Archivo no encontrado en el almacén"}, 1, true},
        {"the store answers no bytes for one file",
         [] { sPeer->ExecSql("UPDATE GN_ADJFI SET ADJ_FILE = NULL WHERE COD_EMPR = 1 AND RAD_CONT = 3 AND ADJ_CONT = 1"); },
         {kProblemas + "The service's answer holds an empty (nil) GetFileFromNativeStorageResult"}, 1, true},
        {"the store answers an empty file",
         [] { sPeer->ExecSql("UPDATE GN_ADJFI SET ADJ_FILE = X'' WHERE COD_EMPR = 1 AND RAD_CONT = 3 AND ADJ_CONT = 1"); },
         {kProblemas + "No fue posible obtener el contenido del adjunto: hoja_vida_5001.pdf"}, 1, true},
        {"the service refuses every document",
         [] { sSoap->Integration->Script("LoadInSGDServerWithSerial", "code", 7, "Serie cerrada en Orfeo"); },
         {kProblemas + "Serie cerrada en Orfeo", kProblemas + "Serie cerrada en Orfeo"}, 2, false},
        {"the new filing is refused",
         [] { sSoap->Integration->Script("GetInfoSerialToUploadFile", "code", 3, "Dependencia sin permisos"); },
         {"Dependencia sin permisos"}, 0, false},
        {"the new filing comes back without a number",
         [] { sSoap->Integration->Script("GetInfoSerialToUploadFile", "code", 0, "<Radicados></Radicados>"); },
         {"<Radicados></Radicados>"}, 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ASSERT_NO_FATAL_FAILURE(ResetServicePeers(sPeer, sSoap));
        // The first case deletes this row and Guardar only updates, so without the insert later
        // cases would have no place for the CV's content.
        sPeer->ExecSql("INSERT OR IGNORE INTO GN_ADJFI (COD_EMPR, RAD_CONT, ADJ_CONT) VALUES (1, 3, 1)");
        Guardar(1, 1, "uno");
        Guardar(3, 1, "tres");
        // After the contents are stored, since three of the cases take the CV's content away
        // again.
        c.preparar();
        // A new wizard for an empty log and an empty queue.
        NuevaForma();
        Encolar(1, 1, "contrato_1001.pdf", "D4A1B2C3-0001-4000-8000-000000000001");
        Encolar(3, 1, "hoja_vida_5001.pdf", "");
        const double antes = UltimoRadicado();
        EXPECT_EQ(NuevoRadicado(), mrOk);  // "&Salir" closes with OK whatever happened
        const QStringList log = Log();
        for (const QString& l : c.esperado) EXPECT_TRUE(log.contains(l)) << l.toStdString();
        // Checks the number of times as well: one failed document gives one line, two refused ones
        // give two. It works because the lines within a case are equal.
        EXPECT_EQ(log.count(c.esperado.value(0)), c.esperado.size());
        EXPECT_EQ(RecordsOf("LoadInSGDServerWithSerial").size(), c.envios);
        // FRADICADO is set when at least one document was filed, and not merely because a number
        // was given.
        EXPECT_EQ(form->FRADICADO != 0, c.radicado);
        EXPECT_TRUE(Detalle(3, 1).value(1).isNull());  // the failed one stays unsent
        // A null mark reads as an empty text, so one comparison serves both outcomes.
        EXPECT_EQ(Detalle(1, 1).value(1).toString(), c.radicado ? "S" : "");
        // Without a number the service's text is the end of the log. With one, the log update
        // closes the run even when every document was refused, and the new filing exists in the
        // database.
        if (c.envios == 0) {
            EXPECT_EQ(log.last(), c.esperado.value(0));  // the run stops there
        } else {
            EXPECT_EQ(log.last(), "Actualizando Log:" + QString::number(UltimoRadicado(), 'f', 0));
            EXPECT_GT(UltimoRadicado(), antes);
        }
    }
}

TEST_F(OrfeoWizardTest, ExistingFilingOfADependencyEndToEnd) {
    const QByteArray bytes("%PDF-1.4 cedula");
    Guardar(2, 1, bytes);
    Encolar(2, 1, "cedula_1001.pdf", "D4A1B2C3-0003-4000-8000-000000000003");
    // First the start date and then the end date, in the order of the two clicks below.
    fechas = {QDate(2025, 5, 1), QDate(2025, 5, 31)};
    EXPECT_EQ(Mostrar([&] {
                  form->SpdBttnUseRadicado->click();
                  EXPECT_TRUE(form->TabVisible(form->TbStRadicados));
                  EXPECT_FALSE(form->SpdBttnCreateRadicado->isEnabled());
                  enLista = [] {
                      ASSERT_TRUE(Captura->CdsTmp->Locate("DEPE_CODI", 100.0));
                      Captura->BitBtnAceptar->click();
                  };
                  form->KPFldDepOrfeRadicado->click();
                  EXPECT_EQ(Campo("DEP_ORFE")->AsInteger(), 100);
                  EXPECT_EQ(form->DBEDtfNmbDependenciaRadicado->text(), "Gestión Humana");
                  // Without dates nothing is asked.
                  form->SpdBttnBrowseRadicados->click();
                  // The dependency alone is not enough: without a period no search goes out.
                  EXPECT_TRUE(RecordsOf("ViewListSerialsByDependency").isEmpty());
                  form->KsFchInicio->click();
                  form->KsFchFinal->click();
                  form->SpdBttnBrowseRadicados->click();
                  const auto lista = RecordsOf("ViewListSerialsByDependency");
                  ASSERT_EQ(lista.size(), 1);
                  // The dates go out as year-month-day. Series and sub-series are 0 because only
                  // the dependency was chosen.
                  EXPECT_EQ(TSoapPeer::HeaderOf(lista[0]),
                            QStringList({"TIPORADICADO=3", "TIPO=0", "INICIO=2025-05-01", "FINAL=2025-05-31", "DEPENDENCIA=100",
                                         "SUBSERIE=0", "SERIE=0"}));
                  TDataSet* radicados = DtmOrfeoData->SDtsRadicados->DataSet();
                  ASSERT_NE(radicados, nullptr);
                  EXPECT_EQ(form->DBGrdRadicados->Model()->rowCount(), 2);
                  // The current row of the list is the filing that the next page will use.
                  ASSERT_TRUE(radicados->Locate("Radicado", "20250000102"));

                  form->SpdBttnNextRadicado->click();
                  EXPECT_TRUE(form->TabVisible(form->TbShtExpedientes));
                  // Two requests follow: the filing's data by its number, and then the case file
                  // by the code EXP-20250000102.
                  EXPECT_EQ(TSoapPeer::HeaderOf(RecordsOf("GetInfoDocumentBySerie").value(0)).value(0), "RADICADO=20250000102");
                  EXPECT_TRUE(TSoapPeer::HeaderOf(RecordsOf("GetInfoExpedienteBySerie").value(0))
                                  .contains("EXPEDIENTE=EXP-20250000102"));
                  EXPECT_EQ(form->DBGrdExpedientes->Model()->rowCount(), 2);
                  // Kept before a document type is chosen, to check afterwards that the sent
                  // subject still contains it.
                  const QString asunto = form->DBMemoAsunto->toPlainText();
                  EXPECT_FALSE(asunto.isEmpty());
                  // A document type for the filing (its list asks for criteria
                  // first) goes in front of the case file's subject.
                  aceptarQbe = true;
                  QString orden;
                  enLista = [&] {
                      orden = Captura->CdsTmp->IndexFieldNames();
                      ASSERT_TRUE(Captura->CdsTmp->Locate("sgd_tpr_codigo", 4.0));
                      Captura->BitBtnAceptar->click();
                  };
                  form->KPFieldTipoAsunto->click();
                  EXPECT_EQ(orden, "sgd_tpr_codigo");
                  // The type for an existing filing is held in a dataset of its own, along with
                  // the dependency, and not in the request row.
                  TDataSet* holder = DtmOrfeoData->SClntDtStGnRGorfAsunto;
                  EXPECT_EQ(holder->FieldByName("TIP_DOCU")->AsInteger(), 4);
                  EXPECT_EQ(holder->FieldByName("DEP_ORFE")->AsInteger(), 100);
                  EXPECT_EQ(form->DBEDtfNmbTipoAsunto->text(), "Contrato de Trabajo");
                  // Sends the queued document within the click. No new filing is requested on this
                  // path.
                  form->SpdBttnIntegracion->click();
                  EXPECT_TRUE(form->TabVisible(form->TbShtLogIntegracion));
                  const auto envio = RecordsOf("LoadInSGDServerWithSerial");
                  ASSERT_EQ(envio.size(), 1);
                  const QStringList h = TSoapPeer::HeaderOf(envio[0]);
                  EXPECT_TRUE(h.contains("RADICADO=20250000102"));
                  EXPECT_TRUE(h.contains("EXPEDIENTE=EXP-20250000102"));
                  // The type's name and a bar go in front, then the case file's subject, the file
                  // name and the owner, joined by underscores.
                  EXPECT_TRUE(h.contains("ASUNTO=Contrato de Trabajo|" + asunto + "_cedula_1001.pdf_1001"));
                  EXPECT_EQ(envio[0].value("sha256").toString(), Sha(bytes));
                  form->BitBtn3->click();
              }),
              mrOk);
    // The number is the one chosen from the list, so the caller learns where the document went.
    EXPECT_EQ(form->FRADICADO, 20250000102.0);
    EXPECT_EQ(Detalle(2, 1).value(1).toString(), "S");
    EXPECT_EQ(sPeer->QueryValue("SELECT COUNT(*) FROM GN_LGORF WHERE RAD_DOCU = 20250000102 AND TIP_DOCU = 4 AND SER_ORFE = 20 "
                                "AND SUB_ORFE = 3 AND DTO_ORFE = 5")
                  .toInt(),
              2);  // the seeded row and the new one
    const QStringList log = Log();
    // The first two log lines read the same as for a new filing, but with the existing number.
    EXPECT_EQ(log.value(0), "Generando Radicado....");
    EXPECT_EQ(log.value(1), "Radicado....20250000102");
    EXPECT_TRUE(log.contains(kExito));
    EXPECT_EQ(log.last(), "Actualizando Log:20250000102");
}

// Filing A is opened, "Anterior" goes back, filing B is opened and one of
// its requests is refused or brings no case file: nothing of A is left to
// file B's documents with, and "Integración" refuses.
TEST_F(OrfeoWizardTest, ChangingTheFilingLeavesNoCaseFileOfThePreviousOne) {
    struct Caso {
        const char* nombre;
        const char* operacion;
        int codigo;
        const char* texto;
        int expedientesDeB;  // case files shown for B
        QString nombreDeB;   // name of the case-file data shown for B
    } casos[] = {
        {"the case files of B are refused", "GetInfoDocumentBySerie", 2, "Radicado sin expedientes", 0, ""},
        {"the data of B's case file are refused", "GetInfoExpedienteBySerie", 2, "Expediente no disponible", 2, ""},
        // the data are asked for an empty case file, and the service answers
        {"B has no case file", "GetInfoDocumentBySerie", 0, "<Expedientes></Expedientes>", 0, "Expediente "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ASSERT_NO_FATAL_FAILURE(ResetServicePeers(sPeer, sSoap));
        Guardar(2, 1, "%PDF-1.4 cedula");
        NuevaForma();
        r.Clear();
        Encolar(2, 1, "cedula_1001.pdf", "D4A1B2C3-0003-4000-8000-000000000003");
        fechas = {QDate(2025, 5, 1), QDate(2025, 5, 31)};
        EXPECT_EQ(Mostrar([&] {
                      form->SpdBttnUseRadicado->click();
                      enLista = [] {
                          ASSERT_TRUE(Captura->CdsTmp->Locate("DEPE_CODI", 100.0));
                          Captura->BitBtnAceptar->click();
                      };
                      form->KPFldDepOrfeRadicado->click();
                      form->KsFchInicio->click();
                      form->KsFchFinal->click();
                      form->SpdBttnBrowseRadicados->click();
                      TDataSet* radicados = DtmOrfeoData->SDtsRadicados->DataSet();
                      ASSERT_NE(radicados, nullptr);
                      ASSERT_TRUE(radicados->Locate("Radicado", "20250000101"));
                      form->SpdBttnNextRadicado->click();
                      EXPECT_EQ(form->DBGrdExpedientes->Model()->rowCount(), 2);
                      EXPECT_EQ(form->DBENombre->text(), "Expediente EXP-20250000101");

                      form->SpdBttnInfoExpediente->click();
                      ASSERT_TRUE(radicados->Locate("Radicado", "20250000102"));
                      sSoap->Integration->Script(c.operacion, "code", c.codigo, c.texto);
                      form->SpdBttnNextRadicado->click();
                      EXPECT_TRUE(form->TabVisible(form->TbShtExpedientes));
                      EXPECT_EQ(form->DBGrdExpedientes->Model()->rowCount(), c.expedientesDeB);
                      EXPECT_EQ(form->DBENombre->text(), c.nombreDeB);
                      form->SpdBttnIntegracion->click();
                      EXPECT_TRUE(form->TabVisible(form->TbShtExpedientes));
                      form->BitBtnCancelar->click();
                  }),
                  mrCancel);
        EXPECT_EQ(r.Texts(), QStringList({"No Existen Expedientes asociados a Radicado.."}));
        EXPECT_TRUE(RecordsOf("LoadInSGDServerWithSerial").isEmpty());
        EXPECT_TRUE(Detalle(2, 1).value(1).isNull());
        EXPECT_EQ(form->FRADICADO, 0);
    }
    // A filing without case files still asks for the data of the (empty)
    // current case file.
    const auto datos = RecordsOf("GetInfoExpedienteBySerie");
    ASSERT_EQ(datos.size(), 2);
    EXPECT_TRUE(TSoapPeer::HeaderOf(datos[1]).contains("EXPEDIENTE=")) << TSoapPeer::HeaderOf(datos[1]).join('|').toStdString();
}

// An answer that is not XML: for a filed document it is logged and the
// run goes on (the filing is kept and its log row completed); for a new
// filing the parser's message stands beside the text.
TEST_F(OrfeoWizardTest, UnreadableAnswersAreLoggedWithTheParsersMessage) {
    Guardar(1, 1, "%PDF-1.4 contrato");
    Guardar(3, 1, "%PDF-1.4 hoja de vida");
    Encolar(1, 1, "contrato_1001.pdf", "D4A1B2C3-0001-4000-8000-000000000001");
    Encolar(3, 1, "hoja_vida_5001.pdf", "");
    sSoap->Integration->Script("LoadInSGDServerWithSerial", "code", 0, "Documento radicado");
    ASSERT_EQ(NuevoRadicado(), mrOk);
    const double radicado = UltimoRadicado();
    const QString n = QString::number(radicado, 'f', 0);
    EXPECT_EQ(form->FRADICADO, radicado);
    EXPECT_EQ(RecordsOf("LoadInSGDServerWithSerial").size(), 2);
    EXPECT_EQ(Detalle(1, 1).value(1).toString(), "S");
    EXPECT_EQ(Detalle(3, 1).value(1).toString(), "S");
    QStringList log = Log();
    int ilegibles = 0;
    for (const QString& l : log)
        if (l.startsWith("Anexo almacenado en Orfeo. Identificador = Documento radicado (") && l.endsWith(")") &&
            l.size() > 64)
            ++ilegibles;
    EXPECT_EQ(ilegibles, 2) << log.join('\n').toStdString();
    EXPECT_EQ(log.count(kExito), 2);
    EXPECT_EQ(log.last(), "Actualizando Log:" + n);
    EXPECT_EQ(sPeer->QueryValue("SELECT COUNT(*) FROM GN_LGORF WHERE RAD_DOCU = ? AND TIP_DOCU = 2 AND SER_ORFE = 10 AND "
                                "SUB_ORFE = 1 AND DEP_ORFE = 100 AND MPI_ORFE = 1",
                                {radicado})
                  .toInt(),
              2);

    ASSERT_NO_FATAL_FAILURE(ResetServicePeers(sPeer, sSoap));
    sSoap->Integration->Script("GetInfoSerialToUploadFile", "code", 0, "Radicado 123 creado");
    NuevaForma();
    Encolar(1, 1, "contrato_1001.pdf", "D4A1B2C3-0001-4000-8000-000000000001");
    ASSERT_EQ(NuevoRadicado(), mrOk);
    log = Log();
    EXPECT_TRUE(log.last().startsWith("Radicado 123 creado (")) << log.last().toStdString();
    EXPECT_GT(log.last().size(), QString("Radicado 123 creado ()").size());
    EXPECT_TRUE(RecordsOf("LoadInSGDServerWithSerial").isEmpty());
    EXPECT_EQ(form->FRADICADO, 0);
}

TEST_F(OrfeoWizardTest, QueryByExampleOffersOnlyTheTransfersCompany) {
    // The row is in dependency 100, like filings of company 1, so the company condition is what
    // must keep it out.
    sPeer->ExecSql("INSERT INTO GN_RGORF (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RAD_DOCU, RAD_ASUN, EXP_DOCU, IDE_RESP, DEP_ORFE, "
                   "FEC_TRAN) VALUES ('ADMIN', '2025-05-07 10:00:00', 'A', 2, 20259990001, 'otra empresa', 'EXP-X', 2001, 100, "
                   "'2025-05-07 10:00:00')");
    // Removes the row when the test ends in whatever way, including an assertion that returns
    // early.
    struct Borrar {
        ~Borrar() { sPeer->ExecSql("DELETE FROM GN_RGORF WHERE COD_EMPR = 2"); }
    } borrar;
    Mostrar([&] {
        // The wizard opens the request table with the company fixed and a condition that matches
        // nothing, so no filings are shown until a query is made.
        const QString inicial = DtmOrfeoData->SClntDtStGnRGorf->CommandText().toUpper();
        EXPECT_TRUE(inicial.contains("COD_EMPR = 1")) << inicial.toStdString();
        EXPECT_TRUE(inicial.contains("AND 1 = 0")) << inicial.toStdString();
        form->SpdBttnUseRadicado->click();
        // Every filing the local table holds for the company, none of another.
        form->KSDBQbe->Kquery(QString());
        QStringList radicados;
        TDataSet* lista = DtmOrfeoData->SDtsRadicados->DataSet();
        // The query replaced the empty opening with rows, and opening with rows is what builds the
        // list.
        ASSERT_NE(lista, nullptr);
        for (lista->First(); !lista->Eof(); lista->Next()) radicados << lista->FieldByName("Radicado")->AsString();
        EXPECT_TRUE(radicados.contains("20250000101"));
        EXPECT_FALSE(radicados.contains("20259990001"));
        // The grid shows the list itself, no more and no fewer rows.
        EXPECT_EQ(form->DBGrdRadicados->Model()->rowCount(), radicados.size());
        form->BitBtnCancelar->click();
    });
}

TEST_F(OrfeoWizardTest, ExistingFilingWithoutCaseFileDataAndANewDependency) {
    Encolar(2, 1, "cedula_1001.pdf", "D4A1B2C3-0003-4000-8000-000000000003");
    // The case file request will be refused, so the wizard reaches the page of case files with
    // nothing to show there.
    sSoap->Integration->Script("GetInfoExpedienteBySerie", "code", 2, "Expediente no disponible");
    fechas = {QDate(2025, 1, 1), QDate(2025, 12, 31)};
    Mostrar([&] {
        form->SpdBttnUseRadicado->click();
        enLista = [] {
            ASSERT_TRUE(Captura->CdsTmp->Locate("DEPE_CODI", 100.0));
            Captura->BitBtnAceptar->click();
        };
        form->KPFldDepOrfeRadicado->click();
        // A cancelled pick leaves "Unknown", which is no date: the search
        // fails with the conversion's message and asks nothing.
        fechas.clear();
        form->KsFchInicio->click();
        EXPECT_EQ(form->EdtFecInic->text(), "Unknown");
        // The end date is a proper one, which leaves the start date as the one cause of the
        // failure.
        fechas = {QDate(2025, 12, 31)};
        form->KsFchFinal->click();
        // Drops earlier messages, so the count below covers the search alone.
        r.Clear();
        form->SpdBttnBrowseRadicados->click();
        EXPECT_EQ(r.Texts().size(), 1);
        EXPECT_TRUE(r.Texts().value(0).contains("Unknown")) << r.Texts().value(0).toStdString();
        EXPECT_TRUE(RecordsOf("ViewListSerialsByDependency").isEmpty());
        // Cleared again because the last check of the test expects one message in total from here
        // on.
        r.Clear();
        fechas = {QDate(2025, 1, 1)};
        form->KsFchInicio->click();
        // The query-by-example button empties both dates.
        form->KSDBQbe->click();
        // Dates and query by example are two separate ways to search, and using the second leaves
        // no dates behind from the first.
        EXPECT_TRUE(form->EdtFecInic->text().isEmpty());
        EXPECT_TRUE(form->EdtFecFina->text().isEmpty());
        fechas = {QDate(2025, 1, 1), QDate(2025, 12, 31)};
        form->KsFchInicio->click();
        form->KsFchFinal->click();
        form->SpdBttnBrowseRadicados->click();
        EXPECT_EQ(form->DBGrdRadicados->Model()->rowCount(), 2);
        // A new dependency drops the list the grid shows.
        form->KPFldDepOrfeRadicado->click();
        // The list answer picks dependency 100 again. Choosing it drops the list although the code
        // is the same as before.
        EXPECT_EQ(DtmOrfeoData->SDtsRadicados->DataSet(), nullptr);
        EXPECT_EQ(form->DBGrdRadicados->Model()->rowCount(), 0);
        form->SpdBttnNextRadicado->click();  // no list: nothing happens
        EXPECT_TRUE(form->TabVisible(form->TbStRadicados));
        // The search can be repeated with the dates still in place and builds a new list.
        form->SpdBttnBrowseRadicados->click();
        form->SpdBttnNextRadicado->click();
        EXPECT_TRUE(form->TabVisible(form->TbShtExpedientes));
        // Without a case file the click must keep the wizard on this page and send nothing.
        form->SpdBttnIntegracion->click();
        EXPECT_TRUE(form->TabVisible(form->TbShtExpedientes));
        form->BitBtnCancelar->click();
    });
    // One message for the user, in the wizard's own words; the service's "Expediente no
    // disponible" is not among the messages shown.
    EXPECT_EQ(r.Texts(), QStringList({"No Existen Expedientes asociados a Radicado.."}));
    EXPECT_TRUE(RecordsOf("LoadInSGDServerWithSerial").isEmpty());
    // The filing was chosen but no document went into it, so the caller gets no number.
    EXPECT_EQ(form->FRADICADO, 0);
}

TEST_F(OrfeoWizardTest, DocumentFromDiskIntoANewFiling) {
    QTemporaryDir dir;
    const QString archivo = dir.filePath("nuevo_contrato.pdf");
    const QByteArray bytes("%PDF-1.4 desde disco");
    {
        // The inner block closes the file, which writes its bytes to disk before the wizard reads
        // it.
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Here the document comes from a path and not from the queue, which stays empty.
    form->FAdjuntar = true;
    form->FFileName = archivo;
    ASSERT_EQ(NuevoRadicado(), mrOk);
    const double radicado = UltimoRadicado();
    const QString n = QString::number(radicado, 'f', 0);
    EXPECT_EQ(form->FRADICADO, radicado);

    // The document first goes into the attachment store, after the filing is created, because its
    // key holds the new number.
    const auto guardado = sSoap->Store->LastRecord("LoadFileOnNativeStorageLumora");
    const QStringList h = TSoapPeer::HeaderOf(guardado);
    EXPECT_TRUE(h.contains("PROGRAMA=KVestrel"));
    EXPECT_TRUE(h.contains("TABLA=BI_EMPDO"));
    EXPECT_TRUE(h.contains("FILE=nuevo_contrato.pdf"));
    QString llave;
    for (const QString& e : h)
        if (e.startsWith("LLAVE=")) llave = e.mid(6);
    // The key starts with company, filing number and case file. Its last part is not fixed, so
    // only the beginning is compared, and the full key is then used to find the stored attachment.
    EXPECT_TRUE(llave.startsWith("1_" + n + "_EXP-" + n + "_"));
    // From the key to the attachment's group and from there to its GUID, the one that the send to
    // Orfeo must carry.
    const QString guid = sPeer->QueryValue("SELECT ADJ_GUID FROM GN_ADJUN WHERE RAD_CONT IN "
                                           "(SELECT RAD_CONT FROM GN_RADJU WHERE RAD_LLAV = ?)",
                                           {llave})
                             .toString();
    ASSERT_FALSE(guid.isEmpty());
    const auto envio = RecordsOf("LoadInSGDServerWithSerial");
    ASSERT_EQ(envio.size(), 1);
    EXPECT_TRUE(TSoapPeer::HeaderOf(envio[0]).contains("GUID=" + guid));
    // The whole element is compared: an underscore and then the full path, not just the file name.
    EXPECT_TRUE(TSoapPeer::HeaderOf(envio[0]).contains("ASUNTO=_" + archivo));
    EXPECT_EQ(envio[0].value("sha256").toString(), Sha(bytes));
    // The attachment is new, so this mark was put by this send.
    EXPECT_EQ(sPeer->QueryValue("SELECT UPL_INTF FROM GN_ADJUN WHERE ADJ_GUID = ?", {guid}).toString(), "S");
    const QStringList log = Log();
    EXPECT_TRUE(log.contains("Cargando anexo a Sistema......."));
    EXPECT_TRUE(log.contains("Cargando anexo a Orfeo........."));
    EXPECT_TRUE(log.contains(kExito));

    // A refusal of the store is logged and nothing reaches Orfeo.
    ASSERT_NO_FATAL_FAILURE(ResetServicePeers(sPeer, sSoap));
    // The filing is still created, but the store refuses the file that would be sent under it.
    sSoap->Store->Script("LoadFileOnNativeStorageLumora", "code", 4, "Sin espacio");
    NuevaForma();
    form->FAdjuntar = true;
    form->FFileName = archivo;
    // The wizard closes with OK in this case too; the refusal is visible in the log and in
    // FRADICADO, which stays 0.
    ASSERT_EQ(NuevoRadicado(), mrOk);
    EXPECT_TRUE(Log().contains("Problemas cargando anexo a Orfeo: Sin espacio"));
    EXPECT_FALSE(Log().join('\n').contains("Anexo almacenado en Orfeo"));
    EXPECT_TRUE(RecordsOf("LoadInSGDServerWithSerial").isEmpty());
    EXPECT_EQ(form->FRADICADO, 0);
}

}  // namespace
