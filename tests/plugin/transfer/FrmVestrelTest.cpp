// The main form against the application-server peer and the SOAP peers: the
// company change (addresses, on-line test, installed system, tabs), the four
// trees and the person search.
#include "tests/support/AppServerPeer.h"
#include "core/Dialogs.h"
#include "transfer/DtmVestrel.h"
#include "transfer/FrmVestrel.h"
#include "tests/support/HostSession.h"
#include "tests/support/ServicePeers.h"
#include "tests/support/SoapPeers.h"
#include "tests/support/WindowInput.h"
#include "controls/KSDBQbe.h"
#include "controls/KsCmCod.h"
#include "controls/UGNDLG.h"
#include "data/SClientDataSet.h"
#include "dialogs/FrmInfoP50.h"
#include "forms/Session.h"
#include "forms/SiblingLibs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// leftJustified pads the name with spaces to 40 characters, so "Aspirantes" gets 30 spaces before
// ",(RLASPIR)". A name longer than 40 would be kept whole, not cut.
QString Programa(const QString& nombre, const QString& codigo) {
    return nombre.leftJustified(40) + ",(" + codigo + ")";
}

// Reads column 0 of the top-level items in display order and does not descend, so the order of a
// tree is part of each comparison.
QStringList Textos(QTreeWidget* t) {
    QStringList r;
    for (int i = 0; i < t->topLevelItemCount(); ++i) r << t->topLevelItem(i)->text(0);
    return r;
}

// Lists direct children only. A node whose children load on expansion gives an empty list until it
// has been expanded, and the node must not be null.
QStringList Hijos(QTreeWidgetItem* n) {
    QStringList r;
    for (int i = 0; i < n->childCount(); ++i) r << n->child(i)->text(0);
    return r;
}

// Returns the first root whose text starts with the prefix, case-sensitively, or nullptr when none
// matches. A prefix such as "Hoja de Vida" spares the tests the padding that Programa adds.
TTreeNode* Raiz(QTreeWidget* t, const QString& prefijo) {
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        if (t->topLevelItem(i)->text(0).startsWith(prefijo)) return AsNode(t->topLevelItem(i));
    return nullptr;
}

// The two peers live for the whole suite, while the session, the data module and the form are made
// anew for each test. The data module is a global pointer, so the fixture deletes it and sets it
// to null itself.
class FrmVestrelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // When the peers do not start, the setup stops here and the service rows below are not
        // written.
        if (!StartServicePeers(sPeer, sSoap)) return;
        // Company 1: store and manager binding; company 2: store and
        // controller binding; company 3: no service rows at all.
        sPeer->ExecSql("DELETE FROM GN_WEBSE WHERE TIP_SERV IN ('M', 'G')");
        // The addresses bind in the order of the placeholders: both companies share the store
        // address, company 1 gets the manager address and company 2 the controller address. Only
        // company 2's 'G' row has MAN_PROX 'S', which is what the tests see as FBoProxy being
        // true. The password column is filled so that a test can check that it does not reach the
        // client.
        sPeer->ExecSql("INSERT INTO GN_WEBSE (COD_EMPR, TIP_SERV, WES_URLU, MAN_PROX, BDE_PASS) VALUES "
                       "(1, 'M', ?, 'N', 'secreto'), (1, 'G', ?, 'N', 'secreto'),"
                       "(2, 'M', ?, 'N', 'secreto'), (2, 'G', ?, 'S', 'secreto')",
                       {sSoap->StoreUrl(), sSoap->ManagerUrl(), sSoap->StoreUrl(), sSoap->ControllerUrl()});
    }
    static void TearDownTestSuite() { StopServicePeers(sPeer, sSoap); }

    void SetUp() override {
        // A fatal failure inside the reset also ends SetUp, and googletest then skips the test
        // body but still runs TearDown.
        ASSERT_NO_FATAL_FAILURE(ResetServicePeers(sPeer, sSoap));
        sPeer->ClearCalls();
        // The log goes before the session begins on the same path, so entries of an earlier test
        // cannot be taken for this one's.
        QFile::remove(sPeer->Root() + "/siblings.log");
        sesion.Begin(sPeer->Root() + "/siblings.log");
    }
    // The form is destroyed while the data module still exists, and the session ends last.
    // Deleting a null DtmVestrel does nothing, so this also works for tests that have already
    // released both.
    void TearDown() override {
        form.reset();
        delete DtmVestrel;
        DtmVestrel = nullptr;
        sesion.End();
    }

    // Load as the entry point does: the data module, then the main form
    // (whose creation runs the session start and the first company change).
    void Cargar(int respuesta = 2) {
        // The answer is scripted before the form exists because creating the form already asks the
        // question.
        Responder(respuesta);
        DtmVestrel = new TDtmVestrel(nullptr);
        form = std::make_unique<TFrmVestrel>(nullptr);
        // ASSERT_TRUE leaves only this helper. The calling test records the failure but carries on
        // with its next statement.
        ASSERT_TRUE(Errores().isEmpty()) << Errores().join(" | ").toStdString();
    }
    // Scripts the integration peer's reply: a negative value becomes a SOAP fault, any other value
    // is returned as the answer code.
    void Responder(int respuesta) {
        if (respuesta < 0)
            sSoap->Integration->Script("GetInterfaceInstalledOnServer", "fault", 0, "Servicio caido");
        else
            sSoap->Integration->Script("GetInterfaceInstalledOnServer", "code", respuesta);
    }
    // Moves the selector and then calls the change handler directly. The index counts from 0, so
    // index 1 is company 2 and index 2 is company 3.
    void CambiarEmpresa(int indice) {
        form->cmbEmpresa->SetItemIndex(indice);
        form->cmbEmpresaChange(form->cmbEmpresa);
    }
    // Errors handed to the error library.
    QStringList Errores() const {
        QStringList r;
        for (const auto& o : sesion.ErrorsShown()) r << o["message"].toString();
        return r;
    }
    // Ports that received the installed-system question, in order.
    std::vector<int> PuertosPregunta() const {
        // One entry per question, so the length tells how often it was asked and the values tell
        // which binding was addressed.
        std::vector<int> r;
        for (const auto& v : sSoap->Integration->Records()) {
            const auto o = v.toObject();
            if (o["operation"].toString() == "GetInterfaceInstalledOnServer") r.push_back(o["port"].toInt());
        }
        return r;
    }
    // Counts the GetRecords calls recorded for one provider since the last ClearCalls, ignoring
    // case in its name. Tests clear the calls first when they need the reads of a single step.
    int Lecturas(const QString& proveedor) const {
        int n = 0;
        for (const auto& c : sPeer->CallsOf("GetRecords"))
            if (c.toObject()["provider"].toString().compare(proveedor, Qt::CaseInsensitive) == 0) ++n;
        return n;
    }
    void Expandir(QTreeWidgetItem* n) {
        // Expanding an item that is already open raises no signal in Qt. Collapsing it first makes
        // a second call a real second expansion, which the load-once checks depend on.
        n->setExpanded(false);
        n->setExpanded(true);
    }
    void Buscar(const QString& identificacion) {
        // The text must be set first, since the click handler is called directly and takes the
        // identification from the edit box.
        form->EdtIdentificacion->setText(identificacion);
        form->SpdBttnBrowseClick(form.get());
    }

    // Static because googletest builds a new fixture object for each test, while these two
    // processes are started and stopped once per suite.
    static TAppServerPeerProcess* sPeer;
    static TSoapPeers* sSoap;
    THostSession sesion;
    TRecordingResponder respuestas;
    std::unique_ptr<TFrmVestrel> form;
};
TAppServerPeerProcess* FrmVestrelTest::sPeer = nullptr;
TSoapPeers* FrmVestrelTest::sSoap = nullptr;

// Each row builds a form with answer 2, then changes company under its own store state and answer.
// The row {FueraDeLinea, 3, 0, 0, true, false, 1, 7} reads: with the store off line FHandler keeps
// the 0 set beforehand, yet the requisitions tab shows because its own question got 3.
TEST_F(FrmVestrelTest, CompanyChangeScenarios) {
    enum Tienda { EnLinea, FueraDeLinea, Falla };
    struct Case {
        Tienda tienda;
        int respuesta;  // -1: the question fails
        int empresa;    // index in the selector: 0 manager binding, 1 controller binding
        // Expected FHandler: the answer itself when the store is on line, -1 when the question
        // faults, and the untouched 0 when the store is off line or faults.
        int handler;
        bool requisiciones, eventos;
        // Two with the store on line, for the installed system and for the requisitions. One
        // otherwise, because the first is then skipped.
        int preguntas;  // times the question was asked
        // Root nodes expected in the program tree: 7 for company 1 and 1 for company 2. With the
        // events system (handler 5) only programs with events remain, giving 3 and 0.
        int programas;
    } cases[] = {
        {EnLinea, 2, 0, 2, false, false, 2, 7},
        {EnLinea, 3, 0, 3, true, false, 2, 7},
        {EnLinea, 4, 0, 4, false, false, 2, 7},
        {EnLinea, 5, 0, 5, false, true, 2, 3},
        {EnLinea, -1, 0, -1, false, false, 2, 7},
        {EnLinea, 3, 1, 3, true, false, 2, 1},
        {EnLinea, 5, 1, 5, false, true, 2, 0},
        {EnLinea, -1, 1, -1, false, false, 2, 1},
        {FueraDeLinea, 3, 0, 0, true, false, 1, 7},
        {FueraDeLinea, 5, 0, 0, false, false, 1, 7},
        {FueraDeLinea, 2, 1, 0, false, false, 1, 1},
        {Falla, 3, 0, 0, true, false, 1, 7},
        {Falla, 5, 1, 0, false, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "store " << c.tienda << " answer " << c.respuesta << " company index "
                                        << c.empresa);
        Cargar(2);
        // Resetting after the load keeps the questions asked during creation out of the count, so
        // the answer has to be scripted again afterwards.
        sSoap->Integration->Reset();
        sSoap->Store->Reset();
        Responder(c.respuesta);
        // Rows marked EnLinea script nothing here and rely on the store peer's default reply.
        if (c.tienda == FueraDeLinea) sSoap->Store->Script("IsServiceOnline", "code", 1, "Fuera de servicio");
        if (c.tienda == Falla) sSoap->Store->Script("IsServiceOnline", "fault", 0, "Falla del servicio");
        // The load left FHandler at 2. Setting it to 0, which no row uses as an answer, shows
        // whether the company change wrote it.
        form->FHandler = 0;
        respuestas.Clear();
        CambiarEmpresa(c.empresa);
        // This holds for the fault rows too: a failing service is absorbed without a reported
        // error or a dialog.
        EXPECT_TRUE(Errores().isEmpty()) << Errores().join(" | ").toStdString();
        EXPECT_TRUE(respuestas.Texts().isEmpty()) << respuestas.Texts().join(" | ").toStdString();
        EXPECT_EQ(form->FHandler, c.handler);
        // The flag follows FHandler and not the scripted answer, so an answer of 5 with the store
        // off line leaves it false.
        EXPECT_EQ(form->FBoInterface, c.handler == 5);
        EXPECT_EQ(form->FBoProxy, c.empresa == 1);
        EXPECT_TRUE(form->TabVisible(form->TbShtProgramas));
        EXPECT_TRUE(form->TabVisible(form->TbShtIdentificacion));
        EXPECT_EQ(form->TabVisible(form->TbShtRequisiciones), c.requisiciones);
        EXPECT_EQ(form->TabVisible(form->TbShtTiposEventos), c.eventos);
        EXPECT_EQ(form->VirtualStringTree->topLevelItemCount(), c.programas);
        // Port index 0 is the manager binding and 1 the controller binding, so the check also
        // proves that the new company's address was used.
        const int puerto = sSoap->Integration->Port(c.empresa == 1 ? 1 : 0);
        // The parentheses build a vector with the port repeated preguntas times. Braces would
        // instead make a list of the two numbers.
        EXPECT_EQ(PuertosPregunta(), std::vector<int>(size_t(c.preguntas), puerto));
        // Cargar overwrites DtmVestrel without deleting the old module, and would build the new
        // form before dropping the old one. Both are therefore released at the end of each row,
        // the form first.
        form.reset();
        delete DtmVestrel;
        DtmVestrel = nullptr;
    }
}

// Here the kept value comes from a real load and not from a direct assignment. Company 1 answered
// 3, and the 5 scripted for company 2 must not replace it.
TEST_F(FrmVestrelTest, OffLineStoreKeepsThePreviousAnswer) {
    Cargar(3);
    EXPECT_EQ(form->FHandler, 3);
    sSoap->Store->Script("IsServiceOnline", "code", 1);
    Responder(5);
    CambiarEmpresa(1);
    EXPECT_EQ(form->FHandler, 3);
    // The requisition question is asked without the on-line test.
    EXPECT_FALSE(form->TabVisible(form->TbShtRequisiciones));
    // The events tab depends on FHandler, still 3, so the scripted 5 does not bring it up.
    EXPECT_FALSE(form->TabVisible(form->TbShtTiposEventos));
}

TEST_F(FrmVestrelTest, CompanyWithoutServiceRowsKeepsTheIntegrationAddressOnly) {
    Cargar(2);
    // Passing through company 2 first matters: its controller address and proxy flag differ from
    // company 1's, so the values kept for company 3 can be traced to the company just left.
    CambiarEmpresa(1);
    EXPECT_EQ(form->FURLService, sSoap->StoreUrl());
    EXPECT_EQ(form->FURLHTTPRIO, sSoap->ControllerUrl());
    EXPECT_TRUE(form->FBoProxy);
    CambiarEmpresa(2);
    // The store address is cleared when its row is missing, unlike the integration address and the
    // proxy flag, which stay as they were.
    EXPECT_EQ(form->FURLService, "");
    EXPECT_EQ(form->FURLHTTPRIO, sSoap->ControllerUrl());
    EXPECT_TRUE(form->FBoProxy);
    // The tag holds the company code and not the selector index, so index 2 gives 3.
    EXPECT_EQ(Application.Tag, 3);
    // The service rows read carry no database credentials.
    EXPECT_EQ(DtmVestrel->SClntDtStGnWebse->FindField("BDE_PASS"), nullptr);
    EXPECT_EQ(DtmVestrel->SClntDtStGnWebse->FindField("BDE_USER"), nullptr);
}

TEST_F(FrmVestrelTest, EmptyCompanyListGoesToTheAncestor) {
    Cargar(2);
    // The mark would vanish if the tree were filled again. Finding it intact at the end shows that
    // the handler stopped before reloading.
    form->VirtualStringTree->topLevelItem(0)->setText(0, "marca");
    form->cmbEmpresa->clear();
    // The codes are kept apart from the visible items, so both have to be emptied to leave no
    // company.
    form->cmbEmpresa->SetCodigos({});
    respuestas.Clear();
    // The handler runs as the body of Application.Run because the expected outcome is an
    // application that ends.
    Application.Run([&] { form->cmbEmpresaChange(form->cmbEmpresa); });
    EXPECT_TRUE(respuestas.Texts().contains(TFrmFormaProcesos::kSinEmpresa)) << respuestas.Texts().join("|").toStdString();
    EXPECT_TRUE(Application.Terminated);
    EXPECT_EQ(form->VirtualStringTree->topLevelItem(0)->text(0), "marca");
}

TEST_F(FrmVestrelTest, QueryByExampleFollowsTheCompany) {
    Cargar(2);
    // After the load the form stands on company 1, and the component's Tag carries that code.
    EXPECT_EQ(form->KSDBQbe1->Dataset(), DtmVestrel->SClntDtStGnInfoEmpty);
    EXPECT_EQ(form->KSDBQbe1->Tag, 1);
}

// The dialog is modal, so click() returns only after the responder has worked it and accepted. The
// test opens it twice: the first time to save a query, the second to find it listed.
TEST_F(FrmVestrelTest, SelectionOpensTheQueryByExampleDialog) {
    Cargar(2);
    sPeer->ClearCalls();
    QStringList listadas;
    respuestas.OnRequest = [&](const TDialogRequest& q) {
        // The responder sees other requests as well, so it acts only when the modal form is the
        // query dialog itself.
        if (q.kind != TDialogRequest::ModalForm || !KQBE || q.form != KQBE) return;
        for (int i = 0; i < KQBE->LstVwConsulta->count(); ++i) listadas << KQBE->LstVwConsulta->item(i)->text();
        // Grid rows count from 1 up to and including Filas(). Column 3 holds the field name and
        // column 1 the condition.
        for (int i = 1; i <= KQBE->Filas(); ++i)
            if (KQBE->Celda(3, i).endsWith("COD_EMPL", Qt::CaseInsensitive)) {
                KQBE->SetCelda(1, i, ">= 1001");
                KQBE->SeleccionarFila(i);
                KQBE->SpdBtnCriterioClick();
            }
        // Saves only when no query is listed, so the second opening finds SQL001 and does not add
        // another.
        if (listadas.isEmpty()) KQBE->SpdBttnNuevaClick();
        KQBE->SpdBttnAceptar->click();
    };
    form->KSDBQbe1->click();
    const QJsonArray lecturas = sPeer->CallsOf("GetRecords");
    ASSERT_FALSE(lecturas.isEmpty());
    // Only the end of the command is compared: the company filter, then the criterion in
    // parentheses, then the order. The criterion ">= 1001" typed in the COD_EMPL row becomes
    // "(bi_emple.COD_EMPL >= 1001)".
    EXPECT_TRUE(lecturas.last().toObject()["commandText"].toString().trimmed().endsWith(
        "AND COD_EMPR = 1 and (bi_emple.COD_EMPL >= 1001) order by bi_emple.COD_EMPL ASC"))
        << lecturas.last().toObject()["commandText"].toString().toStdString();
    // Still empty, because the list was read before the query was saved.
    EXPECT_TRUE(listadas.isEmpty());
    // The saved query is there the next time the dialog opens.
    form->KSDBQbe1->click();
    EXPECT_EQ(listadas, QStringList({"SQL001"}));
    EXPECT_EQ(KQBE, nullptr);
}

TEST_F(FrmVestrelTest, ProgramTreeInReverseOrderWithLazyAttachments) {
    Cargar(2);
    // The roots run in descending order of program code, from XXANTIG down to BIEMPDO.
    EXPECT_EQ(Textos(form->VirtualStringTree),
              QStringList({Programa("Programa Retirado", "XXANTIG"), Programa("Entrevistas de Seleccion", "SLENTRE"),
                           Programa("Aspirantes", "RLASPIR"), Programa("Novedades de Nomina", "NMNOVED"),
                           Programa("Hoja de Vida de Empleados", "NMEMPLE"), Programa("Datos de la Empresa", "GNEMPRE"),
                           Programa("Documentos del Empleado", "BIEMPDO")}));
    TTreeNode* emple = Raiz(form->VirtualStringTree, "Hoja de Vida");
    ASSERT_NE(emple, nullptr);
    EXPECT_EQ(emple->ImageIndex(), 1);
    // The flag offers the expander while no child exists yet. Without it the user could not open
    // the node, and opening it is what triggers the read.
    EXPECT_TRUE(emple->HasChildrenFlag());
    EXPECT_FALSE(emple->HasChildren());
    ASSERT_NE(emple->Data<TRecVestrel>(), nullptr);
    EXPECT_EQ(emple->Data<TRecVestrel>()->RadTabl, "BI_EMPLE");
    EXPECT_EQ(emple->Data<TRecVestrel>()->ProCodi, "NMEMPLE");

    sPeer->ClearCalls();
    Expandir(emple);
    // Files in the provider's order; the one without a GUID is left out.
    EXPECT_EQ(Hijos(emple), QStringList({"contrato_1001.pdf", "certificado_1001.pdf", "sin_titular.pdf"}));
    EXPECT_EQ(Lecturas("SPrvdrGnAdjun"), 1);
    Expandir(emple);
    // The second expansion must neither read again nor add the three files a second time.
    EXPECT_EQ(Lecturas("SPrvdrGnAdjun"), 1);
    EXPECT_EQ(emple->childCount(), 3);

    // Child positions count from 0, so Child(1) is the second file, the one with AdjCont 2.
    const TKEYGnAdjun* k = emple->Child(1)->Data<TKEYGnAdjun>();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(emple->Child(1)->ImageIndex(), 2);
    EXPECT_EQ(k->CodEmpr, 1);
    EXPECT_EQ(k->RadTabl, "BI_EMPLE");
    EXPECT_EQ(k->RadCont, 1);
    EXPECT_EQ(k->AdjCont, 2);
    EXPECT_EQ(k->TipDocu, 3);
    EXPECT_EQ(k->AdjNomb, "certificado_1001.pdf");
    EXPECT_EQ(k->AdjGUID, "D4A1B2C3-0002-4000-8000-000000000002");
    // The owner is not looked up during expansion. It stays 0 until the node is clicked.
    EXPECT_EQ(k->CodEmpl, 0);

    // The file part of a stored path.
    TTreeNode* entre = Raiz(form->VirtualStringTree, "Entrevistas");
    Expandir(entre);
    // The stored name is a full path, as the person search shows it. This tree cuts both the node
    // text and AdjNomb to the file name.
    EXPECT_EQ(Hijos(entre), QStringList({"entrevista_5002.pdf"}));
    EXPECT_EQ(entre->Child(0)->Data<TKEYGnAdjun>()->AdjNomb, "entrevista_5002.pdf");
}

TEST_F(FrmVestrelTest, ClickShowsTheOwnerOfAnAttachmentOnly) {
    Cargar(2);
    TTreeNode* emple = Raiz(form->VirtualStringTree, "Hoja de Vida");
    const QString textoPrograma = emple->Text();
    // The click handler works on the tree's current item, so that must be set before each call.
    form->VirtualStringTree->setCurrentItem(emple);
    form->VirtualStringTreeClick(form.get());
    EXPECT_EQ(emple->Text(), textoPrograma);  // not expanded yet: no children, but a program
    Expandir(emple);
    form->VirtualStringTree->setCurrentItem(emple);
    form->VirtualStringTreeClick(form.get());
    EXPECT_EQ(emple->Text(), textoPrograma);

    struct Case {
        int hijo;
        const char* texto;
        double duenio;
    } cases[] = {{0, "(1001)contrato_1001.pdf", 1001}, {2, "(0)sin_titular.pdf", 0}};
    for (const Case& c : cases) {
        form->VirtualStringTree->setCurrentItem(emple->Child(c.hijo));
        form->VirtualStringTreeClick(form.get());
        EXPECT_EQ(emple->Child(c.hijo)->Text(), c.texto);
        EXPECT_EQ(emple->Child(c.hijo)->Data<TKEYGnAdjun>()->CodEmpl, c.duenio);
    }
}

// What the click writes into a node is what the tree's view shows, and the
// view is told of each change (once), never of a text that stays the same.
TEST_F(FrmVestrelTest, ANodesNewTextReachesTheView) {
    Cargar(2);
    TTreeNode* emple = Raiz(form->VirtualStringTree, "Hoja de Vida");
    Expandir(emple);
    TTreeNode* hijo = emple->Child(0);
    QAbstractItemModel* modelo = form->VirtualStringTree->model();
    const QModelIndex indice = form->VirtualStringTree->indexFromItem(hijo);
    int avisos = 0;
    QObject::connect(modelo, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex& b) {
                         if (a.row() <= indice.row() && indice.row() <= b.row() && a.parent() == indice.parent())
                             ++avisos;
                     });
    form->VirtualStringTree->setCurrentItem(hijo);
    form->VirtualStringTreeClick(form.get());
    EXPECT_EQ(modelo->data(indice).toString(), QStringLiteral("(1001)contrato_1001.pdf"));
    EXPECT_EQ(hijo->text(0), hijo->Text());
    EXPECT_EQ(avisos, 1);
    hijo->SetText(hijo->Text());
    EXPECT_EQ(avisos, 1);
    hijo->setText(0, QStringLiteral("otro"));
    EXPECT_EQ(modelo->data(indice, Qt::EditRole).toString(), QStringLiteral("otro"));
    EXPECT_EQ(avisos, 2);
}

TEST_F(FrmVestrelTest, OrphanCleanupItemOnlyForTypeD) {
    for (const char* sesion : {"1D", "1C", "1A"}) {
        SCOPED_TRACE(sesion);
        // The session value must be in place before the load, since the form is created there. Of
        // the three values only "1D" leaves the item visible.
        gStSesionHost = sesion;
        Cargar(2);
        EXPECT_EQ(form->LimpiarAdjuntosHuerfanos->isVisible(), QString(sesion) == "1D");
        form.reset();
        delete DtmVestrel;
        DtmVestrel = nullptr;
    }
}

// The product label at the top right answers a person's click on the main
// form: a press and a release on the window open the about box.
TEST_F(FrmVestrelTest, ClickOnTheProductLabelOpensTheAboutBox) {
    Cargar(2);
    QStringList pedidos;
    respuestas.OnRequest = [&](const TDialogRequest& r) {
        if (r.kind == TDialogRequest::ModalForm) pedidos << r.formClass;
    };
    struct Case {
        const char* nombre;
        Qt::MouseButton boton;
        bool fuera;  // released off the label
        QStringList esperado;
    } cases[] = {
        {"left click", Qt::LeftButton, false, {"TFrmGnAcerc"}},
        {"right click", Qt::RightButton, false, {}},
        {"pressed on the label, released off it", Qt::LeftButton, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nombre);
        pedidos.clear();
        WindowInput::Presionar(form->ImgCorvanE, QPoint(-1, -1), c.boton);
        WindowInput::Soltar(form->ImgCorvanE, c.fuera ? QPoint(-20, -20) : QPoint(-1, -1), c.boton);
        EXPECT_EQ(pedidos, c.esperado);
    }
    EXPECT_TRUE(Errores().isEmpty()) << Errores().join(" | ").toStdString();
}

// A message box disables the main form while it is up; when it closes the
// control that had the focus has it again (and with it the Menu key).
TEST_F(FrmVestrelTest, FocusReturnsToTheTreeAfterAMessageBox) {
    Cargar(2);
    QTreeWidget* arbol = form->VirtualStringTree;
    form->PageControl1->setCurrentWidget(form->TbShtProgramas);
    WindowInput::Ventana(arbol);
    form->activateWindow();
    arbol->setFocus();
    arbol->setCurrentItem(arbol->topLevelItem(0));
    ASSERT_EQ(QApplication::focusWidget(), arbol);
    bool deshabilitada = false;
    respuestas.OnRequest = [&](const TDialogRequest&) { deshabilitada = !arbol->isEnabled(); };
    MessageDlg("Proceso terminado", TMsgDlgType::mtInformation, mbOK);
    EXPECT_TRUE(deshabilitada);
    EXPECT_EQ(QApplication::focusWidget(), arbol);
    // Keys go to the tree again.
    WindowInput::Tecla(arbol, Qt::Key_Down);
    EXPECT_EQ(arbol->currentItem(), arbol->topLevelItem(1));
}

// Each tree's menu opens where the right button was pressed and answers a
// click on its item however the pointer got there: a click after a jump or a
// glide, or the right button held down and let go on the item.
TEST_F(FrmVestrelTest, TreeMenusAnswerAClickOnTheirItemHoweverThePointerGetsThere) {
    Cargar(2);
    struct Arbol {
        QWidget* pagina;
        QTreeWidget* arbol;
        QMenu* menu;
        QAction* item;
    } arboles[] = {
        {form->TbShtProgramas, form->VirtualStringTree, form->PppMnOpciones, form->VistaPreviaFile},
        {form->TbShtIdentificacion, form->TreeViewFuncionario, form->PopupMenuEmpleados, form->MenuItemVista},
        {form->TbShtRequisiciones, form->TreeViewRequisicion, form->PopupMenuRequisicion, form->CargarGestorDocumental},
        {form->TbShtTiposEventos, form->TreeViewEventos, form->PopupMenuEventos, form->CargarAnexoEventos},
    };
    enum Camino { Salto, Deslizar, Sostenido };
    for (const Arbol& a : arboles) {
        SCOPED_TRACE(a.menu->objectName().toStdString());
        a.arbol->clear();
        // An attachment below its parent: every item of the menu applies to it.
        auto* padre = new TTreeNode(1, TRecNmTeent{"1", "Evento", "EV"}, "padre");
        a.arbol->addTopLevelItem(padre);
        auto* n = new TTreeNode(2, TKEYGnAdjun{}, "adjunto.pdf");
        padre->addChild(n);
        padre->setExpanded(true);
        if (form->PageControl1->indexOf(a.pagina) < 0) form->PageControl1->addTab(a.pagina, "prueba");
        form->PageControl1->setCurrentWidget(a.pagina);
        // Only what the item was chosen for counts here, not what it then does.
        QObject::disconnect(a.item, &QAction::triggered, form.get(), nullptr);
        int elegido = 0;
        auto espia = QObject::connect(a.item, &QAction::triggered, [&] { ++elegido; });
        for (Camino c : {Salto, Deslizar, Sostenido}) {
            SCOPED_TRACE(int(c));
            elegido = 0;
            QWidget* vista = a.arbol->viewport();
            const QPoint fila = a.arbol->visualItemRect(n).center();
            WindowInput::Presionar(vista, fila, Qt::RightButton);
            if (c != Sostenido) WindowInput::Soltar(vista, fila, Qt::RightButton);
            ASSERT_EQ(QApplication::activePopupWidget(), a.menu);
            EXPECT_LE((a.menu->pos() - vista->mapToGlobal(fila)).manhattanLength(), 2);
            EXPECT_EQ(a.arbol->currentItem(), n);
            ASSERT_TRUE(a.item->isEnabled());
            const QPoint destino = a.menu->actionGeometry(a.item).center();
            if (c == Deslizar)
                for (int i = 1; i <= 5; ++i) WindowInput::Mover(a.menu, destino * i / 5);
            else
                WindowInput::Mover(a.menu, destino);
            if (c == Sostenido) {
                WindowInput::Soltar(a.menu, destino, Qt::RightButton);
            } else {
                WindowInput::Presionar(a.menu, destino);
                WindowInput::Soltar(a.menu, destino);
            }
            EXPECT_EQ(elegido, 1);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            if (QWidget* m = QApplication::activePopupWidget()) m->hide();
        }
        QObject::disconnect(espia);
    }
}

TEST_F(FrmVestrelTest, MenusCarryTheirItems) {
    Cargar(2);
    struct Case {
        QMenu* menu;
        QStringList textos;
    } cases[] = {
        {form->PppMnOpciones,
         {"Vista Previa Adjunto", "Eliminar Adjunto", "Cargar en Gestor Documental", "Limpiar Adjuntos sin Identificación"}},
        {form->PopupMenuEmpleados,
         {"Vista Previa Adjunto", "Eliminar Adjunto", "Cargar Adjunto en Gestor Documental",
          "Cargar Adjuntos en Gestor Documental"}},
        {form->PopupMenuRequisicion, {"Cargar en Gestor Documental"}},
        {form->PopupMenuEventos, {"Cargar Anexos", "Cargar Anexo"}},
    };
    for (const Case& c : cases) {
        QStringList textos;
        // actions() returns hidden actions too, so the cleanup item is listed whatever the session
        // type. The comparison covers order as well as wording.
        for (QAction* a : c.menu->actions()) textos << a->text();
        EXPECT_EQ(textos, c.textos) << c.menu->objectName().toStdString();
    }
    EXPECT_EQ(form->SpdBttnLoadFile->text(), "Cargar Documento ");
    EXPECT_EQ(form->Caption(), "Transferencia de Archivos Gestion Documental");
}

TEST_F(FrmVestrelTest, RequisitionsWithCandidatesLoadOnce) {
    Cargar(3);
    ASSERT_TRUE(form->TabVisible(form->TbShtRequisiciones));
    // Groups come in descending code order, GS02 before GS01.
    EXPECT_EQ(Textos(form->TreeViewRequisicion),
              QStringList({"GS02,(Convocatoria Auxiliares 2025)", "GS01,(Convocatoria Analistas 2025)"}));
    TTreeNode* grupo = Raiz(form->TreeViewRequisicion, "GS01");
    Expandir(grupo);
    // The node text shows the position code trimmed, while the CodCarp kept in its data has the
    // trailing spaces.
    EXPECT_EQ(Hijos(grupo), QStringList({"RQ0001[AN01-Analista de Nomina]"}));
    TTreeNode* req = grupo->Child(0);
    ASSERT_NE(req->Data<TRecSlReqpe>(), nullptr);
    EXPECT_EQ(req->Data<TRecSlReqpe>()->CodEmpr, 1);
    EXPECT_EQ(req->Data<TRecSlReqpe>()->CodGrse, "GS01");
    EXPECT_EQ(req->Data<TRecSlReqpe>()->NomCarp, "Analista de Nomina");
    EXPECT_EQ(req->Data<TRecSlReqpe>()->CodCarp, "AN01  ");  // a fixed-width position code, as stored
    EXPECT_TRUE(req->HasChildrenFlag());
    // Clearing here leaves only the candidate read in the count, so the two expansions below must
    // add up to one.
    sPeer->ClearCalls();
    Expandir(req);
    EXPECT_EQ(Hijos(req), QStringList({"5001-(Pedro Ramirez Castro)", "5002-(Sofia Torres Mejia)"}));
    EXPECT_EQ(req->Child(1)->ImageIndex(), 3);
    EXPECT_EQ(req->Child(1)->Data<TRecSlIncoa>()->CodEmpl, 5002);
    EXPECT_EQ(req->Child(1)->Data<TRecSlIncoa>()->CodReqs, "RQ0001");
    Expandir(req);
    EXPECT_EQ(req->childCount(), 2);
    EXPECT_EQ(Lecturas("SPrvdrSlIncoa"), 1);
}

TEST_F(FrmVestrelTest, EventTypesWithIdentifiedAttachments) {
    Cargar(5);
    ASSERT_TRUE(form->TabVisible(form->TbShtTiposEventos));
    EXPECT_FALSE(form->TabVisible(form->TbShtRequisiciones));
    EXPECT_EQ(Textos(form->TreeViewEventos), QStringList({"[RET]:(Retiro de Personal)", "[ING]:(Ingreso de Personal)"}));
    // Only the programs that have events.
    EXPECT_EQ(Textos(form->VirtualStringTree), QStringList({Programa("Entrevistas de Seleccion", "SLENTRE"),
                                                             Programa("Novedades de Nomina", "NMNOVED"),
                                                             Programa("Hoja de Vida de Empleados", "NMEMPLE")}));
    TTreeNode* ingreso = Raiz(form->TreeViewEventos, "[ING]");
    Expandir(ingreso);
    // Rows without a GUID and the file whose owner is not found get no node.
    EXPECT_EQ(Hijos(ingreso), QStringList({"(1001)[2]contrato_1001.pdf", "(5002)[2]entrevista_5002.pdf"}));
    const TKEYGnAdjun* k = ingreso->Child(1)->Data<TKEYGnAdjun>();
    // Here the owner is already filled in after the expansion, with no click needed, unlike in the
    // program tree.
    EXPECT_EQ(k->CodEmpl, 5002);
    // Under an event type RadTabl holds "1", whereas a key in the program tree holds a table name
    // such as BI_EMPLE.
    EXPECT_EQ(k->RadTabl, "1");
    EXPECT_EQ(k->RadCont, 5);
    TTreeNode* retiro = Raiz(form->TreeViewEventos, "[RET]");
    Expandir(retiro);
    // An event type without usable attachments simply stays without children.
    EXPECT_EQ(retiro->childCount(), 0);
}

// 1001 is settled by the indexed read alone, with three rows. The other persons found go on to the
// scan and its ten rows, even 1002, who ends with no attachments. 7777 is nobody, so there is no
// node, no read and no progress window.
TEST_F(FrmVestrelTest, PersonSearchPaths) {
    Cargar(2);
    struct Case {
        const char* identificacion;
        QStringList textos;  // person node first, then its attachments
        int indice, barrido;  // reads of the indexed and the scanning providers
        int filas;            // rows the progress window went through
    } cases[] = {
        {"1001",
         {"1001-(Juan Carlos Perez Rojas)", "contrato_1001.pdf[NMEMPLE-" + QString("Hoja de Vida de Empleados").leftJustified(40) + "]",
          "certificado_1001.pdf[NMEMPLE-" + QString("Hoja de Vida de Empleados").leftJustified(40) + "]",
          "cedula_1001.pdf[BIEMPDO-" + QString("Documentos del Empleado").leftJustified(40) + "]"},
         1, 0, 3},
        {"5001", {"5001-(Pedro Ramirez Castro)", "hoja_vida_5001.pdf[RLASPIR-" + QString("Aspirantes").leftJustified(40) + "]"}, 1, 1, 10},
        {"5002",
         {"5002-(Sofia Torres Mejia)",
          "C:\\Entrevistas\\entrevista_5002.pdf[SLENTRE-" + QString("Entrevistas de Seleccion").leftJustified(40) + "]"},
         1, 1, 10},
        {"1003", {"1003-(Luis Nunez Pardo)", "incapacidad_1003.pdf[NMNOVED-" + QString("Novedades de Nomina").leftJustified(40) + "]"}, 1, 1, 10},
        {"1002", {"1002-(Ana Maria Gomez Suarez)"}, 1, 1, 10},
        {"7777", {}, 0, 0, 0},
    };
    // The window reads the clock at its start and end and before and after
    // each row.
    int lecturasReloj = 0;
    // The injected clock still returns real time and only counts how often it is asked, which
    // reveals the number of rows processed.
    TFrmInfoP50::SetClock([&] {
        ++lecturasReloj;
        return QDateTime::currentMSecsSinceEpoch();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identificacion);
        sPeer->ClearCalls();
        respuestas.Clear();
        lecturasReloj = 0;
        Buscar(c.identificacion);
        // Three rows give 2 * 3 + 2 = 8 readings and ten give 22. With no rows the window is not
        // opened, so 0 is expected and not 2.
        EXPECT_EQ(lecturasReloj, c.filas ? 2 * c.filas + 2 : 0);
        QStringList textos = Textos(form->TreeViewFuncionario);
        // The same form serves all the cases, so more than one root would mean that an earlier
        // person was left in the tree.
        ASSERT_LE(textos.size(), 1);
        if (!textos.isEmpty()) textos += Hijos(form->TreeViewFuncionario->topLevelItem(0));
        EXPECT_EQ(textos, c.textos);
        EXPECT_EQ(Lecturas("SPrvdrInfoIndexados"), c.indice);
        EXPECT_EQ(Lecturas("SPrvdrInfoAdjuntos"), c.barrido);
        EXPECT_TRUE(respuestas.Texts().isEmpty());
        EXPECT_EQ(FrmInfoP50, nullptr);
    }
    // The clock function refers to a local counter, so it is removed before that variable goes out
    // of scope.
    TFrmInfoP50::SetClock({});
    // The attachment keys of a person carry the person and the stored name.
    Buscar("5002");
    TTreeNode* persona = AsNode(form->TreeViewFuncionario->topLevelItem(0));
    ASSERT_NE(persona->Data<TRecInfoPersona>(), nullptr);
    EXPECT_EQ(persona->Data<TRecInfoPersona>()->CodEmpl, 5002);
    const TKEYGnAdjun* k = persona->Child(0)->Data<TKEYGnAdjun>();
    EXPECT_EQ(k->CodEmpl, 5002);
    EXPECT_EQ(k->RadTabl, "SL_ENTRE");
    // The person search keeps the full stored path in the key, where the program tree keeps only
    // the file name.
    EXPECT_EQ(k->AdjNomb, "C:\\Entrevistas\\entrevista_5002.pdf");
    EXPECT_EQ(k->CodEmpr, 1);
}

// The search's progress window handles events at every attachment: a
// second click on "..." while the first search runs would clear the tree
// under it. The click does not reach the button; the search ends with its
// own nodes.
TEST_F(FrmVestrelTest, ClickOnTheSearchDuringASearchDoesNotStartAnother) {
    Cargar(2);
    form->PageControl1->setCurrentWidget(form->TbShtIdentificacion);
    form->EdtIdentificacion->setText("1001");
    int lecturasReloj = 0;
    bool enCorrida = false;
    TFrmInfoP50::SetClock([&] {
        // The start of the second attachment.
        if (++lecturasReloj == 4) {
            enCorrida = FrmInfoP50 && FrmInfoP50->isVisible() && FrmInfoP50->EnCorrida();
            WindowInput::Clic(form->SpdBttnBrowse);
        }
        return QDateTime::currentMSecsSinceEpoch();
    });
    WindowInput::Clic(form->SpdBttnBrowse);
    TFrmInfoP50::SetClock({});
    EXPECT_TRUE(enCorrida);
    EXPECT_EQ(Lecturas("SPrvdrInfoIndexados"), 1);
    ASSERT_EQ(Textos(form->TreeViewFuncionario), QStringList{"1001-(Juan Carlos Perez Rojas)"});
    EXPECT_EQ(form->TreeViewFuncionario->topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(FrmInfoP50, nullptr);
    EXPECT_TRUE(Errores().isEmpty()) << Errores().join(" | ").toStdString();
    // With the search over, the button answers again.
    WindowInput::Clic(form->SpdBttnBrowse);
    EXPECT_EQ(Lecturas("SPrvdrInfoIndexados"), 2);
}

TEST_F(FrmVestrelTest, EmptyOrBadIdentification) {
    Cargar(2);
    Buscar("1001");
    ASSERT_EQ(form->TreeViewFuncionario->topLevelItemCount(), 1);
    sPeer->ClearCalls();
    Buscar("");
    // An empty identification leaves the previous result on screen and reads nothing from the
    // server.
    EXPECT_EQ(form->TreeViewFuncionario->topLevelItemCount(), 1);
    EXPECT_EQ(Lecturas("DtsPTemporal"), 0);
    form->EdtIdentificacion->setText("12a");
    // The method is called directly, not through the button, so that the conversion error from
    // "12a" reaches the test.
    EXPECT_THROW(form->FillInfoFilesByEmployee(), EConvertError);
}

}  // namespace
