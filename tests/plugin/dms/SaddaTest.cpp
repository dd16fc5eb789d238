// The SADDA transfer end to end: the main form's single and bulk sends
// through the SADDA form to the integration and store peers, and the file
// name and date texts of the data module.
#include "controls/Captura.h"
#include "dms/DtmSaddaData.h"
#include "dms/FrmTransaccionSadda.h"
#include "controls/KPField.h"
#include "tests/plugin/dms/TransferenciaPeers.h"
#include "tests/support/FaultProxy.h"
#include "data/SClientDataSet.h"
#include "dataset/DBCtrls.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

// Fixed GUIDs let a test find the same attachment in the upload header, the attachment row and the
// GN_LGSAD row by exact value.
const QString kGuidContrato = "D4A1B2C3-0001-4000-8000-000000000001";
const QString kGuidCertificado = "D4A1B2C3-0002-4000-8000-000000000002";
const QString kGuidCedula = "D4A1B2C3-0003-4000-8000-000000000003";

// Reads the current record of the data module's dataset, so it works only while DtmSaddaData
// exists, that is, inside an AlMostrar handler. The module pointer is null again once the send
// returns. Trimming keeps surrounding blanks out of the comparisons.
QString Buffer(const char* campo) {
    return DtmSaddaData->SClntDtStGnLgsad->FieldByName(campo)->AsString().trimmed();
}

// Both helpers only register handlers, which run later while the click that starts the transfer is
// still executing. They must therefore be called before that click, and what they capture is taken
// by value because their own frame is gone by then.
class SaddaTest : public TransferenciaTest {
protected:
    // The department list answers with `departamento` and keeps the codes it offered.
    void ElegirDepartamento(int departamento) {
        // Other dialogs also reach this handler, so anything but the Captura form is ignored.
        // Clearing the list first means a second opening replaces the offered codes instead of
        // adding to them.
        lista = [this, departamento](const TDialogRequest& q) {
            if (q.form != Captura) return;
            ofrecidos.clear();
            for (Captura->CdsTmp->First(); !Captura->CdsTmp->Eof(); Captura->CdsTmp->Next())
                ofrecidos << Captura->CdsTmp->FieldByName("COD_DEPA")->AsInteger();
            // The loop above leaves the cursor past the last record, so the wanted department has
            // to be located again before accepting. A failed ASSERT returns from this lambda only:
            // the list is then not accepted, and the test body goes on.
            ASSERT_TRUE(Captura->CdsTmp->Locate("COD_DEPA", departamento));
            Captura->BitBtnAceptar->click();
        };
    }
    // The form's department is set, then "Integración" is pressed.
    void Integrar(int departamento) {
        // Writes the code straight into the dataset, so the department list never opens and
        // ofrecidos stays empty. Tests that check the offered departments need ElegirDepartamento
        // instead.
        AlMostrar([departamento](TFrmTransaccionArchivos* f) {
            DtmSaddaData->SClntDtStGnLgsad->FieldByName("COD_DEPA")->SetAsInteger(departamento);
            f->SpdBttnIntegracion->click();
        });
    }
    // The GN_LGSAD row of a GUID: {IDF_SADA, COD_RETO, COD_DEPA, COD_SEDC, COD_SUDC, COD_DOCU}.
    static QVariantList Log(const QString& guid) {
        // Callers index the result by column position, 0 for IDF_SADA and 1 for COD_RETO, so the
        // column order is part of the contract. A GUID without a row gives an empty list, which
        // differs from a row whose IDF_SADA is null.
        return sPeer->QueryRow("SELECT IDF_SADA, COD_RETO, COD_DEPA, COD_SEDC, COD_SUDC, COD_DOCU FROM GN_LGSAD WHERE ADJ_GUID = ?",
                               {guid});
    }
    QList<int> ofrecidos;
};

TEST_F(SaddaTest, OneAttachmentWithItsDepartmentSeriesAndExpiry) {
    Cargar(4);
    const QByteArray bytes = QByteArray("%PDF-1.7 cedula ") + QByteArray(5000, '\x02');
    Guardar(2, 1, bytes);
    TTreeNode* persona = Nodo(form->TreeViewFuncionario, TRecInfoPersona{1001, "Juan Carlos", "Perez Rojas"},
                              {Clave(2, 1, "BI_EMPDO", "cedula_1001.pdf", kGuidCedula, 1)});
    form->TreeViewFuncionario->setCurrentItem(persona->Child(0));
    ElegirDepartamento(20);
    AlMostrar([this](TFrmTransaccionArchivos* f) {
        auto* s = dynamic_cast<TFrmTransaccionSadda*>(f);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Caption(), "Captura Parámetros Interface Sadda");
        EXPECT_EQ(Buffer("COD_SEDC"), "100");
        EXPECT_EQ(Buffer("COD_SUDC"), "110");
        EXPECT_EQ(Buffer("DtfNmbSerie"), "Historias Laborales");
        EXPECT_EQ(Buffer("DtfNmbSubSerie"), "Documentos de Identidad");
        EXPECT_EQ(Buffer("DtfNmbDocumento"), "Cedula de Ciudadania");
        EXPECT_EQ(Buffer("DtfNmbEmpleado"), "Juan Carlos Perez Rojas");
        // The boxes the user sees, code beside name.
        const auto cajas = [s] {
            return QStringList({s->DBECOD_EMPL->text(), s->DBEDtfNmbEmpleado->text(), s->DBECOD_DEPA->text(),
                                s->DBEDtfNmbDepartamento->text(), s->DBECOD_SEDC->text(), s->DBEDtfNmbSerie->text(),
                                s->DBECOD_SUDC->text(), s->DBEDtfNmbSubSerie->text(), s->DBECOD_DOCU->text(),
                                s->DBEDtfNmbDocumento->text().trimmed()});  // a fixed-width column
        };
        EXPECT_EQ(cajas(), QStringList({"1001", "Juan Carlos Perez Rojas", "", "", "100", "Historias Laborales", "110",
                                        "Documentos de Identidad", "1", "Cedula de Ciudadania"}));
        // Without a department "Integración" does nothing.
        s->SpdBttnIntegracion->click();
        EXPECT_TRUE(s->LineasLog().isEmpty());
        EXPECT_TRUE(s->PageControl2->isTabVisible(s->PageControl2->indexOf(s->TbShtBasicos)));
        s->KPldCodDepa->click();
        EXPECT_EQ(Buffer("COD_DEPA"), "20");
        EXPECT_EQ(Buffer("DtfNmbDepartamento"), "Nomina");
        EXPECT_EQ(cajas().mid(2, 2), QStringList({"20", "Nomina"}));
        s->SpdBttnIntegracion->click();
        EXPECT_FALSE(s->PageControl2->isTabVisible(s->PageControl2->indexOf(s->TbShtBasicos)));
    });
    form->CargarenGestorDocumentalClick(form->MenuItemCarga);

    EXPECT_EQ(mostradas, 1);
    EXPECT_EQ(ofrecidos, QList<int>({10, 20})) << "only the transfer company's departments";
    const auto envios = Envios();
    ASSERT_EQ(envios.size(), 1u);
    QStringList h = TSoapPeer::HeaderOf(envios[0]);
    ASSERT_EQ(h.size(), 13);
    EXPECT_TRUE(QRegularExpression("^NOMBRE=1001_\\d{8}_\\d{6}\\.pdf$").match(h[5]).hasMatch()) << h[5].toStdString();
    h[5] = "NOMBRE";
    EXPECT_EQ(h, QStringList({"EMPRESA=1", "USUARIO=ADMIN", "DOCUMENTO=1001", "GUID=" + kGuidCedula, "FLUJO=0", "NOMBRE",
                              "TIPO=1", "DEPARTAMENTO=20", "SERIE=100", "SUBSERIE=110", "APELLIDO=Perez Rojas",
                              "ENOMBRE=Juan Carlos", "VENCIMIENTO=20260305"}));
    EXPECT_EQ(envios[0]["sha256"].toString(), Sha(bytes));
    EXPECT_EQ(Detalle(2, 1), QVariantList({kGuidCedula, "S"}));
    EXPECT_EQ(Log(kGuidCedula), QVariantList({"SADDA-000001", 0, 20, 100, 110, 1}));
    EXPECT_EQ(log, QStringList({"Procesando cedula_1001.pdf", kExito,
                                "Anexo almacenado en Sadda. Identificador = SADDA-000001:Documento almacenado en SADDA"}));
    EXPECT_EQ(DtmSaddaData, nullptr);
    EXPECT_EQ(FrmTransaccionSadda, nullptr);
}

// Four attachments go through one run, and two of them cannot be sent. Type 3 has no series, and
// the identity card has no content in the store. Each failure is logged and the run goes on to the
// next attachment, so the last one is still filed.
TEST_F(SaddaTest, ANodeFilesEachAttachmentUnderItsOwnTypeAndSeries) {
    Cargar(4);
    const QByteArray contrato = "%PDF-1.4 contrato de Juan";
    const QByteArray hoja = "%PDF-1.4 hoja de vida";
    Guardar(1, 1, contrato);
    Guardar(1, 2, "%PDF-1.4 certificado");
    Guardar(2, 1, QByteArray());  // the store gives nothing for it
    Guardar(3, 1, hoja);
    Nodo(form->TreeViewFuncionario, TRecInfoPersona{1001, "Juan Carlos", "Perez Rojas"},
         {Clave(1, 1, "BI_EMPLE", "contrato_1001.pdf", kGuidContrato, 2),
          Clave(1, 2, "BI_EMPLE", "certificado_1001.pdf", kGuidCertificado, 3),
          Clave(2, 1, "BI_EMPDO", "cedula_1001.pdf", kGuidCedula, 1),
          Clave(3, 1, "RL_EMPLE", "hoja_vida_5001.pdf", "", 2, 5001)});
    // One department, 10, is set on the form, and both uploads carry it. The series comes from
    // each attachment's type, here type 2 giving 100 and 120.
    Integrar(10);
    form->CargarTodosGestorDocumentalClick(form->CargarTodosGestorDocumental);

    const auto envios = Envios();
    ASSERT_EQ(envios.size(), 2u);
    const QStringList a = TSoapPeer::HeaderOf(envios[0]), b = TSoapPeer::HeaderOf(envios[1]);
    // This GUID is not one of the constants, so it is read back from the attachment row after the
    // run and then expected in the second upload. 36 characters is the length of a GUID with
    // hyphens and no braces.
    const QString guidHoja = Detalle(3, 1).value(0).toString();
    EXPECT_EQ(guidHoja.size(), 36);
    // Uploads arrive in the order of the tree nodes, so the contract is first and the résumé
    // second. DOCUMENTO is the person's 1001 for both, even though the résumé's key and file name
    // carry 5001.
    for (const auto& [h, guid, sha] : {std::tuple{a, kGuidContrato, Sha(contrato)}, std::tuple{b, guidHoja, Sha(hoja)}}) {
        ASSERT_EQ(h.size(), 13);
        EXPECT_EQ(h.mid(6, 4), QStringList({"TIPO=2", "DEPARTAMENTO=10", "SERIE=100", "SUBSERIE=120"}));
        EXPECT_EQ(h[3], "GUID=" + guid);
        EXPECT_EQ(h[2], "DOCUMENTO=1001");
        EXPECT_EQ(h[12], "VENCIMIENTO=2030-12-31");
    }
    // Both files belong to 1001 and end in .pdf, so their names can differ only in the time part,
    // even when both are sent within one second.
    EXPECT_NE(a[5], b[5]) << "two files of one run never share a name";
    EXPECT_EQ(envios[0]["sha256"].toString(), Sha(contrato));
    EXPECT_EQ(envios[1]["sha256"].toString(), Sha(hoja));

    EXPECT_EQ(Detalle(1, 1).value(1).toString(), "S");
    EXPECT_TRUE(Detalle(1, 2).value(1).isNull());
    EXPECT_TRUE(Detalle(2, 1).value(1).isNull());
    EXPECT_EQ(Detalle(3, 1).value(1).toString(), "S");
    EXPECT_EQ(Log(kGuidContrato).value(0).toString(), "SADDA-000001");
    // An attachment stopped before the upload leaves no GN_LGSAD row. A refused upload does leave
    // one, as the next test shows.
    EXPECT_TRUE(Log(kGuidCertificado).isEmpty());
    EXPECT_TRUE(Log(kGuidCedula).isEmpty());
    EXPECT_EQ(log, QStringList({
                       "Procesando contrato_1001.pdf",
                       kExito,
                       "Anexo almacenado en Sadda. Identificador = SADDA-000001:Documento almacenado en SADDA",
                       "Procesando certificado_1001.pdf",
                       "Problemas Integración con Interface =El Tipo Documento 3 no tiene Serie Documental en Sadda. "
                       "Anexo no enviado: certificado_1001.pdf",
                       "Procesando cedula_1001.pdf",
                       kSinCedula,
                       "Procesando hoja_vida_5001.pdf",
                       kExito,
                       "Anexo almacenado en Sadda. Identificador = :Documento almacenado en SADDA",
                   }));
}

TEST_F(SaddaTest, ARefusalIsLoggedAndLeavesTheFileUnmarked) {
    Cargar(4);
    Guardar(1, 1, "%PDF-1.4 contrato");
    // The peer answers the upload with code 7 and a message. The message must reach the log, and
    // the code must reach COD_RETO.
    sSoap->Integration->Script("LoadInIntegrationServer", "code", 7, "Serie documental cerrada");
    TTreeNode* persona = Nodo(form->TreeViewFuncionario, TRecInfoPersona{1001, "Juan Carlos", "Perez Rojas"},
                              {Clave(1, 1, "BI_EMPLE", "contrato_1001.pdf", kGuidContrato, 2)});
    form->TreeViewFuncionario->setCurrentItem(persona->Child(0));
    Integrar(10);
    form->CargarenGestorDocumentalClick(form->MenuItemCarga);

    // One upload only: a refusal is not followed by another attempt.
    EXPECT_EQ(Envios().size(), 1u);
    EXPECT_EQ(log, QStringList({"Procesando contrato_1001.pdf", "Problemas Integración con Interface =Serie documental cerrada"}));
    EXPECT_TRUE(Detalle(1, 1).value(1).isNull());
    const QVariantList fila = Log(kGuidContrato);
    ASSERT_FALSE(fila.isEmpty());
    // The row records the attempt with a null identifier and return code 7, while the attachment
    // itself keeps its null mark.
    EXPECT_TRUE(fila[0].isNull());
    EXPECT_EQ(fila[1].toInt(), 7);
}

TEST_F(SaddaTest, AFailedReadOfTheSeriesLogsTheServersMessage) {
    Cargar(4);
    Guardar(1, 1, "%PDF-1.4 contrato");
    TTreeNode* persona = Nodo(form->TreeViewFuncionario, TRecInfoPersona{1001, "Juan Carlos", "Perez Rojas"},
                              {Clave(1, 1, "BI_EMPLE", "contrato_1001.pdf", kGuidContrato, 2)});
    form->TreeViewFuncionario->setCurrentItem(persona->Child(0));
    // The series are read again when the file is sent; by then the server
    // can no longer read them.
    AlMostrar([](TFrmTransaccionArchivos* f) {
        DtmSaddaData->SClntDtStGnLgsad->FieldByName("COD_DEPA")->SetAsInteger(10);
        sPeer->ExecSql("ALTER TABLE GN_RSDSA RENAME TO GN_RSDSA_FUERA");
        f->SpdBttnIntegracion->click();
    });
    form->CargarenGestorDocumentalClick(form->MenuItemCarga);

    EXPECT_TRUE(Envios().empty());
    ASSERT_EQ(log.size(), 2) << log.join(" | ").toStdString();
    EXPECT_EQ(log[0], "Procesando contrato_1001.pdf");
    EXPECT_TRUE(log[1].startsWith("Problemas Integración con Interface =")) << log[1].toStdString();
    EXPECT_TRUE(log[1].contains("GN_RSDSA")) << log[1].toStdString();
    EXPECT_FALSE(log[1].contains("no tiene Serie Documental")) << log[1].toStdString();
    EXPECT_TRUE(Detalle(1, 1).value(1).isNull());
}

TEST_F(SaddaTest, AnAnswerLostAfterTheUploadLeavesTheFileUnmarkedAndSaysItMayBeFiled) {
    // The integration service behind a proxy that closes the connection in
    // the middle of the upload's answer: the document may be filed.
    TFaultProxy proxy(sSoap->ManagerUrl());
    ASSERT_TRUE(proxy.Started());
    proxy.Script("LoadInIntegrationServer", TFaultProxy::CloseMidAnswer);
    // Points the service address at the proxy, which passes calls on to the real peer. The
    // Forwarded count below confirms that the upload took this route.
    sPeer->ExecSql("UPDATE GN_WEBSE SET WES_URLU = ? WHERE TIP_SERV = 'G'", {proxy.Url()});
    Cargar(4);
    Guardar(1, 1, "%PDF-1.4 contrato");
    TTreeNode* persona = Nodo(form->TreeViewFuncionario, TRecInfoPersona{1001, "Juan Carlos", "Perez Rojas"},
                              {Clave(1, 1, "BI_EMPLE", "contrato_1001.pdf", kGuidContrato, 2)});
    form->TreeViewFuncionario->setCurrentItem(persona->Child(0));
    Integrar(10);
    form->CargarenGestorDocumentalClick(form->MenuItemCarga);

    // The request got through exactly once. Sending it again after a lost answer could file the
    // same document twice.
    EXPECT_EQ(proxy.Forwarded("LoadInIntegrationServer"), 1);
    ASSERT_EQ(log.size(), 2) << log.join(" | ").toStdString();
    // Only the beginning is compared, so any detail appended after the uncertain-result text does
    // not matter.
    EXPECT_TRUE(log[1].startsWith("Problemas Integración con Interface =" + TextoResultadoIncierto("contrato_1001.pdf")))
        << log[1].toStdString();
    EXPECT_TRUE(Detalle(1, 1).value(1).isNull()) << "an unknown outcome marks nothing";
}

TEST_F(SaddaTest, DemoPathThroughThePersonTreeMenu) {
    Cargar(4);
    // Clears the mark first, so the "S" checked at the end can only come from this run.
    sPeer->ExecSql("UPDATE GN_ADJUN SET UPL_INTF = NULL WHERE COD_EMPR = 1 AND RAD_CONT = 1 AND ADJ_CONT = 1");
    form->EdtIdentificacion->setText("1001");
    // Here the tree is filled by the form's own search rather than built by Nodo, so the
    // attachment has to be found among the children by the end of its name.
    form->SpdBttnBrowseClick(form.get());
    ASSERT_EQ(form->TreeViewFuncionario->topLevelItemCount(), 1);
    TTreeNode* persona = AsNode(form->TreeViewFuncionario->topLevelItem(0));
    for (int i = 0; i < persona->childCount(); ++i)
        if (persona->Child(i)->Data<TKEYGnAdjun>()->AdjNomb.endsWith("contrato_1001.pdf"))
            form->TreeViewFuncionario->setCurrentItem(persona->Child(i));
    ElegirDepartamento(10);
    AlMostrar([](TFrmTransaccionArchivos* f) {
        dynamic_cast<TFrmTransaccionSadda*>(f)->KPldCodDepa->click();
        f->SpdBttnIntegracion->click();
    });
    // The popup handler runs first, as it does when the menu opens. The action is then triggered
    // through its own signal instead of by calling the form's method directly.
    form->PppMnOpcionesPopup(form->PopupMenuEmpleados);
    form->MenuItemCarga->trigger();
    // value(2) yields an empty string if the log is shorter, so a failed send shows up as a
    // mismatch instead of an out-of-range access.
    EXPECT_EQ(log.value(2), "Anexo almacenado en Sadda. Identificador = SADDA-000001:Documento almacenado en SADDA");
    EXPECT_EQ(Detalle(1, 1).value(1).toString(), "S");
}

TEST(SaddaTexts, FileNamesAndDates) {
    TDtmSaddaData d(nullptr);
    // The clock stands still, so any later second in a result comes from avoiding a name already
    // given. The cases share one object and their order matters: names ending in 140509.pdf and
    // 140510.pdf are taken by the first two, so the last case gets 140511.pdf. The whole name
    // counts, extension included, which is why .docx and the name without extension start again at
    // 140509.
    d.Reloj = [] { return QDateTime(QDate(2025, 11, 30), QTime(14, 5, 9)); };
    struct Case {
        double id;
        const char* archivo;
        const char* nombre;
    } cases[] = {
        {12345, "cedula.pdf", "12345_20251130_140509.pdf"},
        {12345, "otra/cedula.pdf", "12345_20251130_140510.pdf"},  // the same second twice: the next one
        {12345, "scan", "12345_20251130_140509"},
        {12345, "C:\\datos.v1\\scan", "12345_20251130_140510"},  // a dot in a folder is no extension
        {12345, "acta.final.v2.docx", "12345_20251130_140509.docx"},
        {1001.5, "x.PDF", "1001.5_20251130_140509.PDF"},
        {12345, "cedula.pdf", "12345_20251130_140511.pdf"},
    };
    for (const Case& c : cases) EXPECT_EQ(d.EncodeFileNameSadda(c.id, c.archivo), c.nombre) << c.archivo;

    struct Fecha {
        QDate fecha;
        const char* texto;
    } fechas[] = {{QDate(2026, 3, 5), "20260305"}, {QDate(2025, 11, 30), "20251130"}, {QDate(987, 12, 1), "9871201"}};
    // The time of day is dropped. Month and day take two digits, but the year is not padded, so
    // year 987 gives seven characters.
    for (const Fecha& f : fechas) EXPECT_EQ(TDtmSaddaData::DecodeDateToString(QDateTime(f.fecha, QTime(23, 59))), f.texto);

    // The table name is matched without regard to case. This agrees with the uploads above: the
    // BI_EMPDO attachment sends its expiry as 20260305, while those of BI_EMPLE and RL_EMPLE send
    // 2030-12-31 with hyphens.
    EXPECT_TRUE(TDtmSaddaData::GetTableVencimiento("bi_empdo"));
    EXPECT_FALSE(TDtmSaddaData::GetTableVencimiento("BI_EMPLE"));
    EXPECT_FALSE(TDtmSaddaData::GetTableVencimiento(""));
}

}  // namespace
