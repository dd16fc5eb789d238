// The EnterOnline transfer end to end: the main form's single and event-node
// sends through the EnterOnline forms to the integration and store peers.
#include "controls/Captura.h"
#include "dms/DtmEnterOnlineData.h"
#include "dms/FrmTransaccionEnterOnline.h"
#include "dms/FrmTransactionBlockEnterOnline.h"
#include "controls/KPField.h"
#include "tests/plugin/dms/TransferenciaPeers.h"
#include "data/SClientDataSet.h"
#include "dataset/DBCtrls.h"
#include "remote/VariantJson.h"

#include <QAbstractItemModel>
#include <QJsonObject>
#include <QMap>
#include <QPushButton>

namespace {

// Identifies attachment 1/1, the contract. The sends must carry it as GUID, and Log() finds the
// row they leave behind by the same value.
const QString kGuidContrato = "D4A1B2C3-0001-4000-8000-000000000001";
const QString kGuidCedula = "D4A1B2C3-0003-4000-8000-000000000003";
// The CONTAINER a send of attachment 1/1 must carry. The third file of the event node test belongs
// to another group and goes out with an empty one.
const QString kContenedor1 = "5B0E1C1A-7D2F-4C3B-9A8E-1F2D3C4B5A61";
// The closing part of the success line, after the message identifier and a colon.
const QString kEnviado = "Documento enviado a la cola de EnterOnline";

// Reads the current row of the request buffer. The data module exists only while a transfer form
// is up, and the first test checks that the pointer is null afterwards, so this belongs inside an
// AlMostrar callback.
QString Buffer(const char* campo) {
    return DtmEnterOnlineData->SClntDtStGnLgent->FieldByName(campo)->AsString();
}

class EnterOnlineTest : public TransferenciaTest {
protected:
    // {IDE_MESS, COD_RETO, IDE_EVEN, IDE_TRAN} of the GN_LGENT row of a GUID.
    static QVariantList Log(const QString& guid) {
        // The four columns are read by position in the tests. A GUID without a row gives an empty
        // list, which is how the event node test proves that the skipped identity card was not
        // logged.
        return sPeer->QueryRow("SELECT IDE_MESS, COD_RETO, IDE_EVEN, IDE_TRAN FROM GN_LGENT WHERE ADJ_GUID = ?", {guid});
    }
    static QString Elemento(const QStringList& h, const QString& nombre) {
        for (const QString& e : h)
            if (e.startsWith(nombre + "=")) return e.mid(nombre.size() + 1);
        return "<none>";
    }
    // A single send of the contract from the event tree.
    void EnviarContrato() {
        TTreeNode* tipo = Nodo(form->TreeViewEventos, TRecNmTeent{"1", "Ingreso de Personal", "ING"},
                               {Clave(1, 1, "BI_EMPLE", "contrato_1001.pdf", kGuidContrato, 2)});
        // Making the file itself current, not its event node, is what sets up a send of one
        // document. The handler gets the same action object that the menu or button would pass.
        form->TreeViewEventos->setCurrentItem(tipo->Child(0));
        form->CargarenGestorDocumentalClick(form->CargarAnexoEventos);
    }
};

TEST_F(EnterOnlineTest, OneAttachmentUnderTheEventChosenFromTheCompanysList) {
    sPeer->ExecSql("INSERT INTO NM_TEENT (COD_EMPR, IDE_EVEN, NMB_EVEN, COD_EVEN, NEG_EVEN, DES_EVEN) VALUES "
                   "(2, 3, 'Traslado', 'TRA', 'Otra empresa', 'Traslados')");
    Cargar(5);
    const QByteArray bytes = QByteArray("%PDF-1.7 contrato ") + QByteArray(4000, '\x03');
    Guardar(1, 1, bytes);
    QList<int> ofrecidos;
    lista = [&](const TDialogRequest& q) {
        if (q.form != Captura) return;
        for (Captura->CdsTmp->First(); !Captura->CdsTmp->Eof(); Captura->CdsTmp->Next())
            ofrecidos << Captura->CdsTmp->FieldByName("IDE_EVEN")->AsInteger();
        ASSERT_TRUE(Captura->CdsTmp->Locate("IDE_EVEN", 2));
        Captura->BitBtnAceptar->click();
    };
    AlMostrar([](TFrmTransaccionArchivos* f) {
        auto* e = dynamic_cast<TFrmTransaccionEnterOnline*>(f);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Caption(), "Captura Parámetros Interface EnterOnline");
        // The event of the document type is preset.
        EXPECT_EQ(Buffer("IDE_EVEN"), "1");
        EXPECT_EQ(Buffer("DtfNmbEvento"), "Ingreso de Personal");
        EXPECT_EQ(Buffer("DtfNmbEmpleado"), "Juan Carlos Perez Rojas");
        EXPECT_EQ(Buffer("NOM_FILE"), "contrato_1001.pdf");
        // The boxes the user sees show the names of the codes as they change.
        const auto cajas = [e] {
            return QStringList({e->DBEDtfNmbEmpleado->text(), e->DBEIDE_EVEN->text(), e->DBEDtfNmbEvento->text(),
                                e->DBEDtfCodigoEvento->text(), e->DBEDtfNegocio->text(), e->DBEDtfEvento->text()});
        };
        EXPECT_EQ(cajas(), QStringList({"Juan Carlos Perez Rojas", "1", "Ingreso de Personal", "ING", "Talento Humano",
                                        "Documentos de ingreso"}));
        e->KPldIdeEven->click();
        EXPECT_EQ(Buffer("DtfNmbEvento"), "Retiro de Personal");
        EXPECT_EQ(Buffer("DtfCodigoEvento"), "RET");
        EXPECT_EQ(cajas(), QStringList({"Juan Carlos Perez Rojas", "2", "Retiro de Personal", "RET", "Talento Humano",
                                        "Documentos de retiro"}));
        // The typed name changes only the buffer.
        DtmEnterOnlineData->SClntDtStGnLgent->FieldByName("NOM_FILE")->SetAsString("otro.pdf");
        e->SpdBttnIntegracion->click();
    });
    EnviarContrato();

    EXPECT_EQ(mostradas, 1);
    EXPECT_EQ(ofrecidos, QList<int>({1, 2})) << "only the transfer company's event types";
    const auto envios = Envios();
    ASSERT_EQ(envios.size(), 1u);
    const QStringList h = TSoapPeer::HeaderOf(envios[0]);
    const QString transaccion = Elemento(h, "TRANSACTION");
    EXPECT_EQ(transaccion.size(), 36);
    EXPECT_EQ(transaccion, transaccion.toUpper());
    EXPECT_EQ(h, QStringList({"EMPRESA=1", "DOCUMENTO=1001", "USUARIO=ADMIN", "FLUJO=0", "IDTIPO=2", "TIPO=Retiro de Personal",
                              "NOMBRE=1001_contrato_1001.pdf", "CODIGO=RET", "GUID=" + kGuidContrato,
                              "TRANSACTION=" + transaccion, "CONTAINER=" + kContenedor1, "NEGOCIO=Talento Humano",
                              "EVENTO=Documentos de retiro", "DOCNAME=" + Elemento(h, "DOCNAME"), "DOCTYPE=2"}));
    EXPECT_EQ(Elemento(h, "DOCNAME").trimmed(), "Hoja de Vida");
    EXPECT_EQ(envios[0]["sha256"].toString(), Sha(bytes));
    EXPECT_EQ(Detalle(1, 1), QVariantList({kGuidContrato, "S"}));
    const QVariantList fila = Log(kGuidContrato);
    ASSERT_EQ(fila.size(), 4);
    EXPECT_EQ(fila[1].toInt(), 0);
    EXPECT_EQ(fila[2].toInt(), 2);
    EXPECT_EQ(fila[3].toString(), transaccion);
    EXPECT_EQ(log, QStringList({"Procesando contrato_1001.pdf", "Transaccion " + transaccion, kExito,
                                "Anexo enviado a cola de EnterOnline. Identificador de Mensaje = " + fila[0].toString() + ":" +
                                    kEnviado}));
    EXPECT_EQ(fila[0].toString().size(), 36);
    EXPECT_EQ(DtmEnterOnlineData, nullptr);
    EXPECT_EQ(FrmTransaccionEnterOnline, nullptr);
}

TEST_F(EnterOnlineTest, ARefusalIsLoggedAndLeavesTheFileUnmarked) {
    Cargar(5);
    Guardar(1, 1, "%PDF-1.4 contrato");
    // The peer answers the send with code 9 and this text. The code must end up in COD_RETO and
    // the text in the third log line.
    sSoap->Integration->Script("LoadInIntegrationServer", "code", 9, "Cola de mensajes llena");
    AlMostrar([](TFrmTransaccionArchivos* f) { f->SpdBttnIntegracion->click(); });
    EnviarContrato();

    // The document did reach the service, so the refusal is the service's answer and not a send
    // that was skipped.
    ASSERT_EQ(Envios().size(), 1u);
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0], "Procesando contrato_1001.pdf");
    EXPECT_TRUE(log[1].startsWith("Transaccion "));
    EXPECT_EQ(log[2], "Problemas Integración con Interface =Cola de mensajes llena");
    // UPL_INTF stays null. With "S" here the file would count as sent.
    EXPECT_TRUE(Detalle(1, 1).value(1).isNull());
    const QVariantList fila = Log(kGuidContrato);
    ASSERT_EQ(fila.size(), 4);
    // A refused send still leaves its log row, with the code but without a message identifier.
    EXPECT_TRUE(fila[0].isNull());
    EXPECT_EQ(fila[1].toInt(), 9);
}

TEST_F(EnterOnlineTest, AllFilesOfAnEventNode) {
    Cargar(5);
    const QByteArray contrato = "%PDF-1.4 contrato de Juan";
    const QByteArray hoja = "%PDF-1.4 hoja de vida de Pedro";
    Guardar(1, 1, contrato);
    Guardar(2, 1, QByteArray());  // the store gives nothing for it
    Guardar(3, 1, hoja);
    Nodo(form->TreeViewEventos, TRecNmTeent{"1", "Ingreso de Personal", "ING"},
         {Clave(1, 1, "BI_EMPLE", "contrato_1001.pdf", kGuidContrato, 2), Clave(2, 1, "BI_EMPDO", "cedula_1001.pdf", kGuidCedula, 1),
          Clave(3, 1, "RL_EMPLE", "hoja_vida_5001.pdf", "", 2, 5001)});
    QStringList filas;
    QStringList celdas;
    AlMostrar([&filas, &celdas](TFrmTransaccionArchivos* f) {
        auto* b = dynamic_cast<TFrmTransactionBlockEnterOnline*>(f);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Buffer("DtfNmbEvento"), "Ingreso de Personal");
        // The event's boxes and the list's grid, as the user sees them.
        EXPECT_EQ(QStringList({b->DBEIDE_EVEN->text(), b->DBEDtfNmbEvento->text(), b->DBEDtfCodigoEvento->text(),
                               b->DBEDtfNegocio->text()}),
                  QStringList({"1", "Ingreso de Personal", "ING", "Talento Humano"}));
        QAbstractItemModel* m = b->DBGrid1->Model();
        for (int i = 0; i < m->rowCount(); ++i) {
            QStringList fila;
            for (int j = 0; j < m->columnCount(); ++j) fila << m->index(i, j).data().toString();
            celdas << fila.join('|');
        }
        SClientDataSet* l = DtmEnterOnlineData->ClntDtStGnLgent;
        for (l->First(); !l->Eof(); l->Next())
            filas << l->FieldByName("COD_EMPL")->AsString() + "|" + l->FieldByName("NMB_EMPL")->AsString() + "|" +
                         l->FieldByName("NOM_FILE")->AsString();
        f->SpdBttnIntegracion->click();
    });
    form->CargarTodosGestorDocumentalClick(form->CargarAnexosEventos);

    EXPECT_EQ(filas, QStringList({"1001|Juan Carlos Perez Rojas|contrato_1001.pdf", "1001|Juan Carlos Perez Rojas|cedula_1001.pdf",
                                  "5001||hoja_vida_5001.pdf"}));
    EXPECT_EQ(celdas, filas);
    const auto envios = Envios();
    ASSERT_EQ(envios.size(), 2u);
    const QStringList a = TSoapPeer::HeaderOf(envios[0]), b = TSoapPeer::HeaderOf(envios[1]);
    const QString guidHoja = Detalle(3, 1).value(0).toString();
    EXPECT_EQ(guidHoja.size(), 36);
    EXPECT_EQ(Detalle(3, 1).value(1).toString(), "S");
    EXPECT_EQ(Detalle(1, 1).value(1).toString(), "S");
    EXPECT_TRUE(Detalle(2, 1).value(1).isNull());
    for (const QStringList& h : {a, b}) {
        EXPECT_EQ(Elemento(h, "IDTIPO"), "1");
        EXPECT_EQ(Elemento(h, "TIPO"), "Ingreso de Personal");
        EXPECT_EQ(Elemento(h, "CODIGO"), "ING");
    }
    EXPECT_EQ(Elemento(a, "GUID"), kGuidContrato);
    EXPECT_EQ(Elemento(a, "CONTAINER"), kContenedor1);
    EXPECT_EQ(Elemento(b, "GUID"), guidHoja);
    EXPECT_EQ(Elemento(b, "CONTAINER"), "") << "a group without a header GUID";
    EXPECT_EQ(Elemento(b, "DOCUMENTO"), "5001");
    EXPECT_EQ(Elemento(b, "NOMBRE"), "5001_hoja_vida_5001.pdf");
    EXPECT_NE(Elemento(a, "TRANSACTION"), Elemento(b, "TRANSACTION"));
    EXPECT_EQ(envios[0]["sha256"].toString(), Sha(contrato));
    EXPECT_EQ(envios[1]["sha256"].toString(), Sha(hoja));
    EXPECT_TRUE(Log(kGuidCedula).isEmpty());
    EXPECT_EQ(log, QStringList({
                       "Procesando contrato_1001.pdf",
                       "Transaccion " + Elemento(a, "TRANSACTION"),
                       kExito,
                       "Anexo enviado a cola de EnterOnline. Identificador de Mensaje = " + Log(kGuidContrato).value(0).toString() +
                           ":" + kEnviado,
                       "Procesando cedula_1001.pdf",
                       kSinCedula,
                       "Procesando hoja_vida_5001.pdf",
                       "Transaccion " + Elemento(b, "TRANSACTION"),
                       kExito,
                       "Anexo enviado a cola de EnterOnline. Identificador de Mensaje = :" + kEnviado,
                   }));
}

// Each row's name is calculated at every field assignment of the row and
// again as the list is read: one look-up per employee for the whole block.
TEST_F(EnterOnlineTest, TheBlockListLooksEachEmployeeUpOnce) {
    Cargar(5);
    Nodo(form->TreeViewEventos, TRecNmTeent{"1", "Ingreso de Personal", "ING"},
         {Clave(1, 1, "BI_EMPLE", "contrato_1001.pdf", kGuidContrato, 2), Clave(2, 1, "BI_EMPDO", "cedula_1001.pdf", kGuidCedula, 1),
          Clave(3, 1, "RL_EMPLE", "hoja_vida_5001.pdf", "", 2, 5001)});
    QMap<QString, int> busquedas;  // employee -> look-ups
    QStringList nombres;
    AlMostrar([&](TFrmTransaccionArchivos*) {
        SClientDataSet* l = DtmEnterOnlineData->ClntDtStGnLgent;
        for (int vuelta = 0; vuelta < 2; ++vuelta)
            for (l->First(); !l->Eof(); l->Next()) nombres << l->FieldByName("NMB_EMPL")->AsString();
        for (const auto& c : sPeer->CallsOf("GetRecords")) {
            const QJsonObject o = c.toObject();
            if (!o["commandText"].toString().contains("BI_EMPLE")) continue;
            for (const auto& p : o["params"].toArray())
                if (p.toObject()["name"].toString() == "P_COD_EMPL")
                    ++busquedas[JsonToVariant(p.toObject()["value"]).toString()];
        }
    });
    sPeer->ClearCalls();
    form->CargarTodosGestorDocumentalClick(form->CargarAnexosEventos);
    EXPECT_EQ(nombres, QStringList({"Juan Carlos Perez Rojas", "Juan Carlos Perez Rojas", "", "Juan Carlos Perez Rojas",
                                    "Juan Carlos Perez Rojas", ""}));
    EXPECT_EQ(busquedas, (QMap<QString, int>{{"1001", 1}, {"5001", 1}}));
}

TEST_F(EnterOnlineTest, DemoPathThroughTheEventTypesTab) {
    // Takes the sent mark off company 1's attachments, so the "S" checked at the end can come only
    // from this send.
    sPeer->ExecSql("UPDATE GN_ADJUN SET UPL_INTF = NULL WHERE COD_EMPR = 1");
    Cargar(5);
    QTreeWidget* eventos = form->TreeViewEventos;
    TTreeNode* ingreso = nullptr;
    // The node is found by its event code and not by its position, so the order of the tree does
    // not matter.
    for (int i = 0; i < eventos->topLevelItemCount(); ++i)
        if (AsNode(eventos->topLevelItem(i))->Data<TRecNmTeent>()->IdeEven == "1") ingreso = AsNode(eventos->topLevelItem(i));
    ASSERT_NE(ingreso, nullptr);
    // The node is expanded before its children are checked, and it is made current before the send
    // that works on it.
    ingreso->setExpanded(true);
    ASSERT_TRUE(ingreso->HasChildren());
    eventos->setCurrentItem(ingreso);
    AlMostrar([](TFrmTransaccionArchivos* f) { f->SpdBttnIntegracion->click(); });
    form->CargarTodosGestorDocumentalClick(form->CargarAnexosEventos);
    EXPECT_EQ(mostradas, 1);
    // The node holds whatever files the database has for the event, so the test asks for at least
    // one send and then follows the contract.
    ASSERT_GE(Envios().size(), 1u);
    EXPECT_TRUE(log.contains("Procesando contrato_1001.pdf")) << log.join("|").toStdString();
    EXPECT_EQ(Detalle(1, 1).value(1).toString(), "S");
    const QString mensaje = Log(kGuidContrato).value(0).toString();
    EXPECT_EQ(mensaje.size(), 36);
    EXPECT_TRUE(log.contains("Anexo enviado a cola de EnterOnline. Identificador de Mensaje = " + mensaje + ":" + kEnviado));
}

}  // namespace
