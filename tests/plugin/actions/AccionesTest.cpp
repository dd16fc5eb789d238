// The main form's attachment actions against the application-server peer
// and the SOAP peers: popup enabling, preview, the DocuWare send, the orphan
// cleanup, the dispatch on the installed system and the requisition send.
#include "tests/support/AppServerPeer.h"
#include "controls/Captura.h"
#include "core/Dialogs.h"
#include "dms/DocuWareData.h"
#include "transfer/DtmVestrel.h"
#include "dms/DtmOrfeoData.h"
#include "dms/FrmDocumento.h"
#include "dms/FrmTransaccionOrfeo.h"
#include "transfer/FrmVestrel.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/HostSession.h"
#include "controls/KPField.h"
#include "controls/KsFecha.h"
#include "dms/RegistroDMS.h"
#include "tests/support/ServicePeers.h"
#include "tests/support/SoapPeers.h"
#include "tests/support/WindowInput.h"
#include "soap/SoapTransport.h"
#include "controls/UDateInfo.h"
#include "transfer/VestrelTransacciones.h"
#include "data/SClientDataSet.h"
#include "data/SDataSource.h"
#include "forms/Session.h"
#include "forms/SiblingLibs.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Compared as a whole text in message boxes and as a whole line in the wizard's log, so
// punctuation and accents count.
const QString kExito = "Integración con Interface Satisfactoria. Verifique Log para Información!!!";
// The attachment send puts the part up to the colon in front of the error. The requisition send
// reports the same error without it, so that test compares with the shorter text.
const QString kNoImplementada = "Problemas Interface Gestor Documental: Interface Documental(SGD) No Implementada..";

// A transaction form standing in for the Orfeo, SADDA and EnterOnline forms:
// records what the main form hands it.
struct TFormaFalsa : ITransaccionDMS {
    // The factory gives the form away as a unique_ptr, so the form may be gone when the test makes
    // its checks. What it was handed is therefore kept in this record, which belongs to the test.
    struct Registro {
        std::vector<TFormaTransaccion> tipos;
        std::vector<QVariantList> adjuntos;
        std::vector<QVariantList> gui;
        QStringList asuntos;
        QString titulo;
        double responsable = 0;
        int empresa = 0;
        int abiertas = 0;
        // Runs while the form counts as open, so a test can put here what the user's work in the
        // form would change, such as the mark in the attachment's row.
        std::function<void()> alMostrar;
        int resultado = mrOk;
        // Passed to the main form through FRADICADO; 0 stands for a form that closed without a
        // filing number.
        double radicado = 0;
    };
    explicit TFormaFalsa(Registro& r) : R(r) {}
    void OpenDataForIntegration(int) override {}
    void LimpiarListaArchivos() override {}
    // Both lists grow together, so asuntos[i] is the subject that was set when adjuntos[i] was
    // handed over.
    void AdicionarAdjunto(QVariantList& a) override {
        R.adjuntos.push_back(a);
        R.asuntos << FASUNTO;
    }
    void GetDataInformacionGUI(QVariantList& a) override { R.gui.push_back(a); }
    // Title, responsible and company are copied at this moment, so the checks see what the main
    // form had set before showing the form. The result is returned at once, without an event loop.
    int ShowModal() override {
        ++R.abiertas;
        R.titulo = FTITULO;
        R.responsable = FRESPONSABLE;
        R.empresa = FEMPRESA;
        FRADICADO = R.radicado;
        if (R.alMostrar) R.alMostrar();
        return R.resultado;
    }
    // A reference, so the record has to outlive every form made on it.
    Registro& R;
};

// Each test has its own session, dialog recorder and, through Cargar, its own form and data
// module. The two peers are shared by the suite, and SetUp resets them. A test scripts the peers,
// selects a tree node, calls the click handler and then checks three places: the dialogs, the
// peers' records and the database rows.
class AccionesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!StartServicePeers(sPeer, sSoap)) return;
        // The old rows of both types go first so that the insert leaves one address for each: 'M'
        // leads to the store peer and 'G' to the manager peer.
        sPeer->ExecSql("DELETE FROM GN_WEBSE WHERE TIP_SERV IN ('M', 'G')");
        sPeer->ExecSql("INSERT INTO GN_WEBSE (COD_EMPR, TIP_SERV, WES_URLU, MAN_PROX, BDE_PASS) VALUES "
                       "(1, 'M', ?, 'N', 'x'), (1, 'G', ?, 'N', 'x')",
                       {sSoap->StoreUrl(), sSoap->ManagerUrl()});
    }
    static void TearDownTestSuite() { StopServicePeers(sPeer, sSoap); }

    void SetUp() override {
        // A fatal assertion inside a called function returns from that function alone; the wrapper
        // makes SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(ResetServicePeers(sPeer, sSoap));
        sesion.Begin(sPeer->Root() + "/siblings.log");
        // A connection of the test's own to the store peer's database file. It lets a test plant
        // or inspect stored bytes without a service call.
        soap = QSqlDatabase::addDatabase("QSQLITE", "acciones_soap");
        soap.setDatabaseName(sSoap->DbFile());
        ASSERT_TRUE(soap.open());
    }
    void TearDown() override {
        // The factory may hold a lambda that refers to a local of the finished test body, so it is
        // dropped before anything else runs.
        FabricaTransacciones() = nullptr;
        // Reverse order of Cargar: the form goes first and the data module it was built on after
        // it.
        form.reset();
        delete DtmVestrel;
        DtmVestrel = nullptr;
        sesion.End();
        soap.close();
        // Qt wants no QSqlDatabase object left on a connection when it is removed, so the member
        // is overwritten with an empty one first.
        soap = QSqlDatabase();
        QSqlDatabase::removeDatabase("acciones_soap");
    }

    // The answer is scripted before the form exists, so it already holds for calls made while the
    // form is built. Dialogs recorded up to then are cleared. The global data module is assigned
    // without freeing an earlier one, so a loop that calls this again first resets the form and
    // deletes the module.
    void Cargar(int respuesta = 2) {
        Responder(respuesta);
        DtmVestrel = new TDtmVestrel(nullptr);
        form = std::make_unique<TFrmVestrel>(nullptr);
        r.Clear();
    }
    // A negative value scripts a SOAP fault, any other value is the answer code. In the dispatch
    // test 2 leads to the DocuWare send, 3, 4 and 5 lead to a transaction form, and 0, 1 and the
    // fault lead to neither.
    void Responder(int respuesta) {
        if (respuesta < 0)
            sSoap->Integration->Script("GetInterfaceInstalledOnServer", "fault", 0, "Servicio caido");
        else
            sSoap->Integration->Script("GetInterfaceInstalledOnServer", "code", respuesta);
    }
    // The requisition RQ0001 with one candidate, current in its tree.
    void Requisicion() {
        // The send rebuilds the tabs, so the tests call this again before each send instead of
        // keeping the nodes.
        form->TreeViewRequisicion->clear();
        auto* g = new TTreeNode(1, TRecGnGrsel{"GS01", "Convocatoria"}, "grupo");
        form->TreeViewRequisicion->addTopLevelItem(g);
        auto* q = new TTreeNode(2, TRecSlReqpe{1, "GS01", "Convocatoria", "RQ0001", "AN01", "Analista de Nomina"}, "rq");
        g->addChild(q);
        // Only candidate 5001 gets a node here, yet the requisition send is expected to hand over
        // a file of 5002 too. The send therefore does not take its candidates from these nodes.
        q->addChild(new TTreeNode(3, TRecSlIncoa{1, "GS01", "RQ0001", "AN01", 5001}, "5001"));
        form->TreeViewRequisicion->setCurrentItem(q);
    }
    // The stored bytes of an attachment in the store's database.
    void Guardar(int rad, int adj, const QByteArray& bytes) {
        // Tries an update first and inserts only when no row was touched, so it works whether or
        // not the attachment has a stored row. An empty array stands for an attachment without
        // content.
        QSqlQuery q(soap);
        q.prepare("UPDATE GN_ADJFI SET ADJ_FILE = ? WHERE COD_EMPR = 1 AND RAD_CONT = ? AND ADJ_CONT = ?");
        q.addBindValue(bytes);
        q.addBindValue(rad);
        q.addBindValue(adj);
        ASSERT_TRUE(q.exec());
        if (q.numRowsAffected() > 0) return;
        QSqlQuery i(soap);
        i.prepare("INSERT INTO GN_ADJFI (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_FILE) VALUES (1, ?, ?, ?)");
        i.addBindValue(rad);
        i.addBindValue(adj);
        i.addBindValue(bytes);
        ASSERT_TRUE(i.exec());
    }
    // The row of GN_ADJUN of the application server: {ADJ_GUID, UPL_INTF}.
    QVariantList Detalle(int rad, int adj) {
        // Callers read the result with value(0) and value(1), which give an invalid variant, and
        // so a null one, if the list is too short.
        return sPeer->QueryRow("SELECT ADJ_GUID, UPL_INTF FROM GN_ADJUN WHERE COD_EMPR = 1 AND RAD_CONT = ? AND ADJ_CONT = ?",
                               {rad, adj});
    }
    // A parent node in a tree with one attachment node below it.
    TTreeNode* Adjunto(QTreeWidget* arbol, int imagenPadre, TTreeNode::TData padre, const TKEYGnAdjun& k) {
        // The new attachment node is made current because the click handlers act on the current
        // node. The tree is not cleared here, and it owns both nodes through the parent.
        auto* p = new TTreeNode(imagenPadre, std::move(padre), "padre");
        arbol->addTopLevelItem(p);
        auto* n = new TTreeNode(2, k, k.AdjNomb);
        p->addChild(n);
        arbol->setCurrentItem(n);
        return n;
    }
    // TipDocu is fixed and CodEmpl keeps its default; a test that depends on the latter sets it on
    // the returned key.
    static TKEYGnAdjun Clave(int rad, int adj, const QString& tabla, const QString& nombre, const QString& guid) {
        TKEYGnAdjun k;
        k.RadTabl = tabla;
        k.CodEmpr = 1;
        k.RadCont = rad;
        k.AdjCont = adj;
        k.TipDocu = 2;
        k.AdjNomb = nombre;
        k.AdjGUID = guid;
        return k;
    }
    // Keeps the message boxes alone, in the order they came. Forms and requests to open a file are
    // left out, so an empty list does not mean that there were no requests.
    QStringList Textos() const {
        QStringList t;
        for (const auto& q : r.Requests())
            if (q.kind == TDialogRequest::Message) t << q.text;
        return t;
    }
    // Counts since the last ClearCalls and ignores case in the provider's name.
    int Lecturas(const QString& proveedor) const {
        int n = 0;
        for (const auto& c : sPeer->CallsOf("GetRecords"))
            n += c.toObject()["provider"].toString().compare(proveedor, Qt::CaseInsensitive) == 0;
        return n;
    }
    // Counts the records since the peer's last Reset. Reset also drops the scripted answers, which
    // is why the loops call Responder again right after it.
    int Veces(const QString& op) const {
        int n = 0;
        for (const auto& v : sSoap->Integration->Records()) n += v.toObject()["operation"].toString() == op;
        return n;
    }
    // The document-type chooser picks the type and presses "Integración"
    // (or "Cancelar" when tipo is 0).
    void ElegirTipo(int tipo) {
        r.OnRequest = [this, tipo](const TDialogRequest& q) {
            // The cast gives null for a request without a form or with another form. Those
            // requests are left to the recorder's own answer and are not counted as a choice.
            auto* f = dynamic_cast<TFrmDocumento*>(q.form);
            if (!f) return;
            ++elecciones;
            if (tipo == 0) {
                f->BitBtn1->click();
                return;
            }
            // The type has to be the dataset's current row before the button is pressed, since the
            // press carries no type itself.
            ASSERT_TRUE(DtmDocuWareData->SClntDtStGnTidtl->Locate("RMT_TIPO", tipo));
            f->BitBtn2->click();
        };
    }

    static TAppServerPeerProcess* sPeer;
    static TSoapPeers* sSoap;
    THostSession sesion;
    QSqlDatabase soap;
    TRecordingResponder r;
    std::unique_ptr<TFrmVestrel> form;
    int elecciones = 0;
};
TAppServerPeerProcess* AccionesTest::sPeer = nullptr;
TSoapPeers* AccionesTest::sSoap = nullptr;

TEST_F(AccionesTest, PopupEnabling) {
    Cargar(2);
    QTreeWidget* p = form->VirtualStringTree;
    QTreeWidget* e = form->TreeViewFuncionario;
    p->clear();
    e->clear();
    auto* programa = new TTreeNode(1, TRecVestrel{"BI_EMPLE", "NMEMPLE", "Empleados"}, "programa");
    p->addTopLevelItem(programa);
    auto* adjunto = new TTreeNode(2, Clave(1, 1, "BI_EMPLE", "a.pdf", ""), "a.pdf");
    programa->addChild(adjunto);
    auto* enviado = new TTreeNode(2, Clave(1, 2, "BI_EMPLE", "b.pdf", ""), "b.pdf");
    programa->addChild(enviado);
    // A disabled node stands for an attachment that was already sent; the menu must offer nothing
    // for it.
    enviado->SetEnabled(false);
    // A program node without children gets the attachment items and not the cleanup, the opposite
    // of a program node with children.
    auto* sinExpandir = new TTreeNode(1, TRecVestrel{"BI_EMPLE", "OTRO", "Otro"}, "otro");
    p->addTopLevelItem(sinExpandir);
    auto* persona = new TTreeNode(1, TRecInfoPersona{1001, "Juan", "Perez"}, "persona");
    e->addTopLevelItem(persona);
    auto* suyo = new TTreeNode(2, Clave(1, 1, "BI_EMPLE", "a.pdf", ""), "a.pdf");
    persona->addChild(suyo);
    // Unlike a program without children, a person without children enables nothing at all.
    auto* sola = new TTreeNode(1, TRecInfoPersona{1002, "Ana", "Gomez"}, "sola");
    e->addTopLevelItem(sola);

    // enabled items: preview, delete, upload, (orphans | bulk)
    struct Case {
        QTreeWidget* arbol;
        QTreeWidgetItem* nodo;
        const char* esperado;
    } cases[] = {
        {p, nullptr, "----"},     {p, adjunto, "VEC-"},     {p, enviado, "----"},
        {p, programa, "---L"},    {p, sinExpandir, "VEC-"}, {e, nullptr, "----"},
        {e, persona, "---T"},     {e, suyo, "VEC-"},        {e, sola, "----"},
    };
    for (const Case& c : cases) {
        // A disabled node cannot be made current: it is disabled once current.
        if (c.nodo == enviado) enviado->SetEnabled(true);
        c.arbol->setCurrentItem(c.nodo);
        if (c.nodo == enviado) enviado->SetEnabled(false);
        const bool personas = c.arbol == e;
        // The handler is called directly with the menu as its sender, so no popup has to be shown.
        // The sender decides which tree and which set of four items are updated.
        form->PppMnOpcionesPopup(personas ? form->PopupMenuEmpleados : form->PppMnOpciones);
        QAction* items[] = {personas ? form->MenuItemVista : form->VistaPreviaFile,
                            personas ? form->MenuItemEliminar : form->EliminarAdjunto,
                            personas ? form->MenuItemCarga : form->CargarenGestorDocumental,
                            personas ? form->CargarTodosGestorDocumental : form->LimpiarAdjuntosHuerfanos};
        const char letras[] = {'V', 'E', 'C', personas ? 'T' : 'L'};
        QString visto;
        // The text is built by position, a letter for an enabled item and a dash for a disabled
        // one. A program with children has three disabled items and the cleanup enabled, which
        // gives "---L".
        for (int i = 0; i < 4; ++i) visto += items[i]->isEnabled() ? QChar(letras[i]) : QChar('-');
        EXPECT_EQ(visto, c.esperado) << (c.nodo ? c.nodo->text(0).toStdString() : "none");
    }

    QTreeWidget* ev = form->TreeViewEventos;
    ev->clear();
    auto* tipo = new TTreeNode(1, TRecNmTeent{"1", "Ingreso", "ING"}, "tipo");
    ev->addTopLevelItem(tipo);
    auto* anexo = new TTreeNode(2, Clave(1, 1, "BI_EMPLE", "a.pdf", ""), "a.pdf");
    tipo->addChild(anexo);
    auto* anexoEnviado = new TTreeNode(2, Clave(1, 2, "BI_EMPLE", "b.pdf", ""), "b.pdf");
    tipo->addChild(anexoEnviado);
    anexoEnviado->SetEnabled(false);
    struct CaseEv {
        QTreeWidgetItem* nodo;
        bool bloque, uno;
    } eventos[] = {{nullptr, true, true}, {anexo, false, true}, {tipo, true, false}, {anexoEnviado, true, false}};
    // With no current node both items stay enabled. An attachment enables the single send alone;
    // the event type, and an attachment already sent, enable the block send alone.
    for (const CaseEv& c : eventos) {
        if (c.nodo == anexoEnviado) anexoEnviado->SetEnabled(true);
        ev->setCurrentItem(c.nodo);
        if (c.nodo == anexoEnviado) anexoEnviado->SetEnabled(false);
        form->PopupMenuEventosPopup(form->PopupMenuEventos);
        EXPECT_EQ(form->CargarAnexosEventos->isEnabled(), c.bloque);
        EXPECT_EQ(form->CargarAnexoEventos->isEnabled(), c.uno);
    }
}

TEST_F(AccionesTest, PreviewPathsStayInThePrivateFolder) {
    // A name known to be accepted reveals the folder, which the cases below then use as their
    // expected base.
    const QString base = QFileInfo(TFrmVestrel::RutaVistaPrevia("a.pdf")).path();
    ASSERT_FALSE(base.isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(base).constData(), &st), 0);
    // The mask keeps the permission bits and drops the file type, so 0700 means that group and
    // others have no access.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    struct Case {
        const char* nombre;
        const char* archivo;  // "" refused
    } cases[] = {
        {"informe.pdf", "informe.pdf"}, {"C:\\Docs\\x.pdf", "x.pdf"}, {"../../etc/passwd", "passwd"},
        {"dir/sub\\y.txt", "y.txt"},    {"a:b.doc", "b.doc"},          {"", ""},
        {".", ""},                      {"..", ""},                    {"c:\\docs\\..", ""},
        {"carpeta/", ""},               {"a\tb.pdf", ""},             {"nueva\nlinea.pdf", ""},
        {"del\x7f.pdf", ""},
    };
    // A NUL inside the name.
    EXPECT_EQ(TFrmVestrel::RutaVistaPrevia(QString("a") + QChar(0) + QString("b.pdf")), "");
    // The name is what follows the last "/", "\" or ":". "C:\Docs\x.pdf" gives "x.pdf" and
    // "a:b.doc" gives "b.doc", while "carpeta/" leaves nothing and is refused. A remaining "." or
    // ".." is refused, and so is a name with a control character.
    for (const Case& c : cases) {
        const QString ruta = TFrmVestrel::RutaVistaPrevia(c.nombre);
        if (QString(c.archivo).isEmpty()) {
            EXPECT_EQ(ruta, "") << c.nombre;
        } else {
            EXPECT_EQ(ruta, base + "/" + c.archivo) << c.nombre;
        }
    }
}

TEST_F(AccionesTest, PreviewWritesAFreshCopyAndOpensIt) {
    Cargar(2);
    const QByteArray bytes = "%PDF-1.4 contrato";
    Guardar(1, 1, bytes);
    Adjunto(form->VirtualStringTree, 1, TRecVestrel{"BI_EMPLE", "NMEMPLE", "E"},
            Clave(1, 1, "BI_EMPLE", "..\\contrato_1001.pdf", "D4A1B2C3-0001-4000-8000-000000000001"));
    // The attachment's stored name starts with "..\", which is cut off, so the copy must land
    // under the bare name.
    const QString ruta = TFrmVestrel::RutaVistaPrevia("contrato_1001.pdf");
    // Something planted at that name (a link to a file elsewhere) is replaced, never followed.
    const QString otro = sPeer->Root() + "/ajeno.txt";
    // The path is fixed, so a leftover is removed before the file is written again.
    QFile::remove(otro);
    {
        QFile f(otro);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ajeno");
    }
    // symlink() fails when the name exists, so an earlier copy has to go first.
    QFile::remove(ruta);
    ASSERT_EQ(::symlink(QFile::encodeName(otro).constData(), QFile::encodeName(ruta).constData()), 0);

    form->VistaPreviaFileClick(form->VistaPreviaFile);
    // The size is asserted before indexing; the stream prints the messages that came instead,
    // which usually names the cause.
    ASSERT_EQ(r.Requests().size(), 1u) << Textos().join("|").toStdString();
    EXPECT_EQ(r.Requests()[0].kind, TDialogRequest::ShellOpen);
    EXPECT_EQ(r.Requests()[0].target, ruta);
    QFile copia(ruta);
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), bytes);
    // Together with the unchanged text of the other file, this shows that the link itself was
    // replaced. Reading the right bytes through "ruta" alone would also succeed if they had been
    // written through the link.
    EXPECT_FALSE(QFileInfo(ruta).isSymLink());
    QFile a(otro);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "ajeno");

    // No program could open it: the user is told.
    r.Clear();
    // Queues 0 as the answer to the next request, which is the one to open the file. The handler
    // takes it as a failure and adds the message as a second request.
    r.Push(0);
    form->VistaPreviaFileClick(form->VistaPreviaFile);
    ASSERT_EQ(r.Requests().size(), 2u);
    EXPECT_EQ(r.Requests()[1].kind, TDialogRequest::Message);
    // The message shows the name as stored, with its path part, although the file on disk has the
    // bare name.
    EXPECT_EQ(r.Requests()[1].text, "No hay un programa que pueda abrir el adjunto: ..\\contrato_1001.pdf");

    // No bytes: a message and nothing opened.
    Guardar(1, 1, QByteArray());
    r.Clear();
    form->VistaPreviaFileClick(form->VistaPreviaFile);
    ASSERT_EQ(r.Requests().size(), 1u);
    EXPECT_EQ(r.Requests()[0].kind, TDialogRequest::Message);
    // Only the start is compared; what follows the colon is not fixed by this test.
    EXPECT_TRUE(r.Requests()[0].text.startsWith("No fue posible obtener el contenido del adjunto: "));
}

TEST_F(AccionesTest, DeleteKeepsTheNodesWhenTheStoreRefuses) {
    Cargar(2);
    TTreeNode* n = Adjunto(form->TreeViewFuncionario, 1, TRecInfoPersona{1001, "Juan", "Perez"},
                           Clave(2, 1, "BI_EMPDO", "cedula_1001.pdf", "D4A1B2C3-0003-4000-8000-000000000003"));
    TTreeNode* padre = n->Parent();
    // The store answers with an error code and a text. The text must reach the user after the
    // fixed prefix, and the node must stay in the tree.
    sSoap->Store->Script("DropFileOnNativeStorage", "code", 5, "Archivo bloqueado");
    form->EliminarAdjuntoClick(form->MenuItemEliminar);
    EXPECT_EQ(padre->childCount(), 1);
    EXPECT_EQ(Textos(), QStringList({"Problemas eliminando el adjunto del almacenamiento: Archivo bloqueado"}));

    // Drops the scripted refusal, so the same click on the same node now reaches the store's
    // normal handling.
    sSoap->Store->Reset();
    r.Clear();
    form->EliminarAdjuntoClick(form->MenuItemEliminar);
    EXPECT_EQ(padre->childCount(), 0);
    // The last child node is gone, yet the parent is still flagged as having children.
    EXPECT_TRUE(padre->HasChildrenFlag());
    EXPECT_TRUE(r.Requests().empty());
    // KEY carries RadCont and CURRENT carries AdjCont of the node's key.
    EXPECT_EQ(TSoapPeer::HeaderOf(sSoap->Store->LastRecord("DropFileOnNativeStorage")),
              QStringList({"EMPRESA=1", "KEY=2", "CURRENT=1"}));
    QSqlQuery q(soap);
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM GN_ADJFI WHERE COD_EMPR = 1 AND RAD_CONT = 2 AND ADJ_CONT = 1"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

// After a delete the program node is closed again with its expand arrow, and
// a person's double click on it reads its attachments anew.
TEST_F(AccionesTest, DeletedAttachmentsProgramOpensAgainOnDoubleClick) {
    Cargar(2);
    QTreeWidget* arbol = form->VirtualStringTree;
    form->PageControl1->setCurrentWidget(form->TbShtProgramas);
    TTreeNode* emple = nullptr;
    for (int i = 0; i < arbol->topLevelItemCount(); ++i)
        if (arbol->topLevelItem(i)->text(0).startsWith("Hoja de Vida")) emple = AsNode(arbol->topLevelItem(i));
    ASSERT_NE(emple, nullptr);
    auto dobleClic = [&] {
        arbol->scrollToItem(emple);
        WindowInput::DobleClic(arbol->viewport(), arbol->visualItemRect(emple).center());
    };
    dobleClic();
    ASSERT_TRUE(emple->isExpanded());
    ASSERT_EQ(emple->childCount(), 3);
    const int lecturas = Lecturas("SPrvdrGnAdjun");

    arbol->setCurrentItem(emple->Child(1));
    form->EliminarAdjuntoClick(form->EliminarAdjunto);
    EXPECT_EQ(emple->childCount(), 0);
    EXPECT_FALSE(emple->isExpanded());
    EXPECT_TRUE(emple->HasChildrenFlag());

    dobleClic();
    EXPECT_TRUE(emple->isExpanded());
    EXPECT_GT(emple->childCount(), 0);
    EXPECT_EQ(Lecturas("SPrvdrGnAdjun"), lecturas + 1);
}

TEST_F(AccionesTest, DocuWareSingleSend) {
    // Two cases succeed and three stop at different points: the service refuses the file, the
    // store has no bytes, or no owner is found. The switch below checks for each how far the send
    // got.
    enum Caso { ConGuid, SinGuid, Rechazo, SinBytes, SinPropietario };
    struct Case {
        Caso caso;
        int rad;
        const char* tabla;
        const char* nombre;
        const char* guid;
        double documento;
    } cases[] = {
        {ConGuid, 1, "BI_EMPLE", "contrato_1001.pdf", "D4A1B2C3-0001-4000-8000-000000000001", 1001},
        {SinGuid, 3, "RL_EMPLE", "hoja_vida_5001.pdf", "", 5001},
        {Rechazo, 2, "BI_EMPDO", "cedula_1001.pdf", "D4A1B2C3-0003-4000-8000-000000000003", 1001},
        {SinBytes, 2, "BI_EMPDO", "cedula_1001.pdf", "D4A1B2C3-0003-4000-8000-000000000003", 1001},
        {SinPropietario, 4, "BI_EMPLE", "huerfano_9999.pdf", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caso);
        // The rows are shared by the cases, and two of them use group 2, so the mark is cleared
        // each time. The GUID column is left as it is.
        sPeer->ExecSql("UPDATE GN_ADJUN SET UPL_INTF = NULL WHERE COD_EMPR = 1 AND RAD_CONT = ? AND ADJ_CONT = 1", {c.rad});
        Cargar(2);
        // Cargar has already scripted the answer, but this Reset drops it along with the records,
        // so it has to be scripted once more.
        sSoap->Integration->Reset();
        Responder(2);
        // The file's name and 3000 control bytes make the content differ by name and unlike plain
        // text. The hash check below compares it whole.
        const QByteArray bytes = QByteArray("%PDF-1.7 ") + c.nombre + QByteArray(3000, '\x01');
        Guardar(c.rad, 1, c.caso == SinBytes ? QByteArray() : bytes);
        if (c.caso == Rechazo) sSoap->Integration->Script("LoadInIntegrationServer", "code", 7, "Tipo documental no permitido");
        TTreeNode* n = Adjunto(form->VirtualStringTree, 1, TRecVestrel{c.tabla, "NMEMPLE", "E"},
                               Clave(c.rad, 1, c.tabla, c.nombre, c.guid));
        // Cleared so that finding it set after a successful send shows that the send did it.
        n->Parent()->SetHasChildrenFlag(false);
        elecciones = 0;
        ElegirTipo(2);
        QString error;
        try {
            form->CargarenGestorDocumentalClick(form->CargarenGestorDocumental);
        } catch (const Exception& e) {
            error = e.Message();
        }
        // Empty when no send reached the manager peer; two of the cases rely on that.
        const QJsonObject envio = sSoap->Integration->LastRecord("LoadInIntegrationServer");
        const QVariantList fila = Detalle(c.rad, 1);
        switch (c.caso) {
        case ConGuid:
        case SinGuid: {
            EXPECT_EQ(error, "");
            ASSERT_FALSE(envio.isEmpty());
            const QStringList h = TSoapPeer::HeaderOf(envio);
            // Without a GUID in the key the send makes one up, so the expected value can only come
            // from the row. The header, the row and the node must then all hold the same text.
            const QString guid = c.caso == ConGuid ? QString(c.guid) : fila.value(0).toString();
            EXPECT_EQ(h, QStringList({"EMPRESA=1", "USUARIO=ADMIN", "DOCUMENTO=" + QString::number(c.documento),
                                      "GUID=" + guid, "FLUJO=0", "NOMBRE=" + QString(c.nombre), "TIPO=2"}));
            EXPECT_EQ(envio["sha256"].toString(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
            EXPECT_EQ(fila.value(1).toString(), "S");
            EXPECT_EQ(guid.size(), 36);
            EXPECT_EQ(guid, guid.toUpper());
            EXPECT_EQ(n->Data<TKEYGnAdjun>()->AdjGUID, guid);
            EXPECT_EQ(Textos(), QStringList({kExito}));
            EXPECT_EQ(r.Requests().back().type, TMsgDlgType::mtConfirmation);
            EXPECT_FALSE(n->Enabled());
            EXPECT_TRUE(n->Parent()->HasChildrenFlag());
            break;
        }
        case Rechazo:
            EXPECT_EQ(error, "Problemas Interface Gestor Documental: Tipo documental no permitido");
            // After a refusal neither the row is marked nor the node disabled, so the attachment
            // can be sent again.
            EXPECT_TRUE(fila.value(1).isNull());
            EXPECT_TRUE(n->Enabled());
            break;
        case SinBytes:
            EXPECT_EQ(error, "");
            EXPECT_TRUE(envio.isEmpty());
            // The content is fetched before the type is asked for, so a file without bytes ends
            // the send before the chooser opens.
            EXPECT_EQ(elecciones, 0);
            ASSERT_EQ(Textos().size(), 1);
            EXPECT_TRUE(Textos()[0].startsWith("No fue posible obtener el contenido del adjunto: cedula_1001.pdf"));
            EXPECT_TRUE(n->Enabled());
            break;
        case SinPropietario:
            EXPECT_EQ(error, "");
            EXPECT_TRUE(envio.isEmpty());
            // Here the chooser did open once: the missing owner is noticed after the choice and
            // before the send. No GUID may be left in the row.
            EXPECT_EQ(elecciones, 1);
            EXPECT_EQ(Textos().size(), 1);
            EXPECT_TRUE(fila.value(1).isNull());
            EXPECT_TRUE(fila.value(0).isNull());
            EXPECT_TRUE(n->Enabled());
            break;
        }
        // Cargar assigns the global module anew, so this case's form and module are released
        // first.
        form.reset();
        delete DtmVestrel;
        DtmVestrel = nullptr;
    }
}

TEST_F(AccionesTest, DocuWareRetryAfterAFailedSendStoresTheGuidThatWasSent) {
    // Both columns are cleared, so the GUID found at the end must come from this test's sends.
    sPeer->ExecSql("UPDATE GN_ADJUN SET UPL_INTF = NULL, ADJ_GUID = NULL WHERE COD_EMPR = 1 AND RAD_CONT = 3");
    Cargar(2);
    Guardar(3, 1, "contenido");
    TTreeNode* n = Adjunto(form->VirtualStringTree, 1, TRecVestrel{"RL_EMPLE", "RLASPIR", "A"},
                           Clave(3, 1, "RL_EMPLE", "hoja_vida_5001.pdf", ""));
    ElegirTipo(1);
    sSoap->Integration->Script("LoadInIntegrationServer", "code", 3, "Servicio DocuWare no disponible");
    EXPECT_THROW(form->CargarenGestorDocumentalClick(form->CargarenGestorDocumental), Exception);
    // The GUID used in the failed attempt is kept neither in the node nor in the row; both change
    // only after a success.
    EXPECT_EQ(n->Data<TKEYGnAdjun>()->AdjGUID, "");
    EXPECT_TRUE(Detalle(3, 1).value(0).isNull());
    EXPECT_TRUE(Textos().isEmpty());

    // Removes the scripted failure and the first attempt's record, so LastRecord below belongs to
    // the second attempt.
    sSoap->Integration->Reset();
    Responder(2);
    r.Clear();
    form->CargarenGestorDocumentalClick(form->CargarenGestorDocumental);
    const QStringList h = TSoapPeer::HeaderOf(sSoap->Integration->LastRecord("LoadInIntegrationServer"));
    const QVariantList fila = Detalle(3, 1);
    // Index 3 of the header is the GUID, after EMPRESA, USUARIO and DOCUMENTO. It must equal the
    // stored one, so the row never names a document other than the one sent.
    EXPECT_EQ(h.value(3), "GUID=" + fila.value(0).toString());
    EXPECT_EQ(fila.value(1).toString(), "S");
    EXPECT_EQ(Textos(), QStringList({kExito}));
    EXPECT_FALSE(n->Enabled());
}

TEST_F(AccionesTest, DocuWareWithoutAssociationOrTypes) {
    Cargar(2);
    Guardar(1, 1, "x");
    Adjunto(form->VirtualStringTree, 1, TRecVestrel{"BI_EMPLE", "NMEMPLE", "E"},
            Clave(1, 1, "BI_EMPLE", "contrato_1001.pdf", "D4A1B2C3-0001-4000-8000-000000000001"));
    ElegirTipo(2);
    // The types now point to an association other than the user's, so the user has an association
    // but no types. That gives the first message.
    sPeer->ExecSql("UPDATE GN_TIDTL SET RMT_ASOC = 99 WHERE COD_EMPR = 1");
    form->CargarenGestorDocumentalClick(form->CargarenGestorDocumental);
    // The types are put back before the user's own association is taken away, so one condition is
    // missing at a time and the two messages can be told apart.
    sPeer->ExecSql("UPDATE GN_TIDTL SET RMT_ASOC = 1 WHERE COD_EMPR = 1");
    sPeer->ExecSql("UPDATE GN_ASUDK SET COD_USUA = 'OTRO' WHERE COD_EMPR = 1");
    form->CargarenGestorDocumentalClick(form->CargarenGestorDocumental);
    sPeer->ExecSql("UPDATE GN_ASUDK SET COD_USUA = 'ADMIN' WHERE COD_EMPR = 1");
    EXPECT_EQ(Textos(), QStringList({"No existen Tipos Documentales asociados para Usuario Lumora/DocuWare. No tiene "
                                     "permisos de Integración!!",
                                     "No existe asociación de Usuario Lumora/DocuWare. No tiene permisos de Integración!!"}));
    // Both checks come before the chooser, so the user is not asked for a type that could not be
    // used.
    EXPECT_EQ(elecciones, 0);
    EXPECT_EQ(Veces("LoadInIntegrationServer"), 0);
}

TEST_F(AccionesTest, DispatchOnTheInstalledSystem) {
    enum Menu { Programas, Persona, Eventos };
    // For each answer the row says whether the DocuWare chooser opens, whether an error is raised
    // and how many transaction forms open. Answers 3, 4 and 5 without a factory give the error;
    // -1, 0 and 1 end quietly even with one.
    struct Case {
        int respuesta;
        Menu menu;
        bool fabrica;  // a transaction form is available
        bool docuware, error;
        int formas;
    } cases[] = {
        {2, Programas, false, true, false, 0},  {2, Persona, false, true, false, 0},
        {2, Eventos, false, true, false, 0},    {3, Programas, false, false, true, 0},
        {4, Persona, false, false, true, 0},    {5, Eventos, false, false, true, 0},
        {3, Programas, true, false, false, 1},  {4, Persona, true, false, false, 1},
        {5, Eventos, true, false, false, 1},    {-1, Programas, true, false, false, 0},
        {0, Persona, true, false, false, 0},    {1, Eventos, true, false, false, 0},
    };
    Cargar(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.respuesta << " menu " << c.menu << " form " << c.fabrica);
        TFormaFalsa::Registro reg;
        // The previous lambda refers to the record of the previous pass, which no longer exists,
        // so it is removed before a new one may be set.
        FabricaTransacciones() = nullptr;
        if (c.fabrica)
            FabricaTransacciones() = [&reg](TFormaTransaccion t, TFrmVestrel*) {
                reg.tipos.push_back(t);
                return std::make_unique<TFormaFalsa>(reg);
            };
        QTreeWidget* arboles[] = {form->VirtualStringTree, form->TreeViewFuncionario, form->TreeViewEventos};
        QAction* items[] = {form->CargarenGestorDocumental, form->MenuItemCarga, form->CargarAnexoEventos};
        QTreeWidget* arbol = arboles[c.menu];
        arbol->clear();
        TTreeNode::TData padre = TRecVestrel{"BI_EMPLE", "NMEMPLE", "E"};
        if (c.menu == Persona) padre = TRecInfoPersona{1001, "Juan", "Perez"};
        if (c.menu == Eventos) padre = TRecNmTeent{"1", "Ingreso", "ING"};
        TKEYGnAdjun k = Clave(2, 1, "BI_EMPDO", "cedula_1001.pdf", "D4A1B2C3-0003-4000-8000-000000000003");
        Guardar(2, 1, "cedula");
        k.CodEmpl = 1001;
        TTreeNode* n = Adjunto(arbol, 1, padre, k);
        // The form marks the file as sent: the programs menu then disables the node.
        reg.alMostrar = [] { sPeer->ExecSql("UPDATE GN_ADJUN SET UPL_INTF = 'S' WHERE COD_EMPR = 1 AND RAD_CONT = 2"); };
        // The previous case's form may have set the mark, and a refresh would then see the
        // attachment as sent before this click.
        sPeer->ExecSql("UPDATE GN_ADJUN SET UPL_INTF = NULL WHERE COD_EMPR = 1 AND RAD_CONT = 2");
        // The person tree is refreshed by a new search, which needs the identification in the
        // search box.
        form->EdtIdentificacion->setText("1001");
        sSoap->Integration->Reset();
        Responder(c.respuesta);
        elecciones = 0;
        ElegirTipo(0);  // the chooser is cancelled: nothing is sent
        r.Clear();
        // Cleared last, after the set-up, so that the provider reads counted below belong to the
        // click alone.
        sPeer->ClearCalls();
        QString error;
        try {
            // One handler serves the three menus; the action passed as sender tells it which tree
            // to take the node from.
            form->CargarenGestorDocumentalClick(items[c.menu]);
        } catch (const Exception& e) {
            error = e.Message();
        }
        // The installed system is asked once per click, also when the answer leads nowhere.
        EXPECT_EQ(Veces("GetInterfaceInstalledOnServer"), 1);
        EXPECT_EQ(elecciones, c.docuware ? 1 : 0);
        EXPECT_EQ(error, c.error ? kNoImplementada : QString());
        EXPECT_EQ(reg.abiertas, c.formas);
        EXPECT_EQ(Veces("LoadInIntegrationServer"), 0);
        if (c.formas) {
            ASSERT_EQ(reg.adjuntos.size(), 1u);
            const QVariantList& a = reg.adjuntos[0];
            // The array is read by position: 0 is the table, 2 and 3 are RadCont and AdjCont, 4
            // the name, 5 the GUID, 6 the user and 7 the person's number. For answer 3 the table
            // is empty and position 8 is unset.
            ASSERT_EQ(a.size(), 10);
            const bool orfeo = c.respuesta == 3;
            EXPECT_EQ(a[0].toString(), orfeo ? "" : "BI_EMPDO");
            // The types are checked as well as the values, since a variant that holds text would
            // convert to the same number.
            EXPECT_EQ(a[1].typeId(), QMetaType::Int);
            EXPECT_EQ(a[2].toInt(), 2);
            EXPECT_EQ(a[3].toInt(), 1);
            EXPECT_EQ(a[4].toString(), "cedula_1001.pdf");
            EXPECT_EQ(a[5].toString(), "D4A1B2C3-0003-4000-8000-000000000003");
            EXPECT_EQ(a[6].toString(), "ADMIN");
            EXPECT_EQ(a[7].typeId(), QMetaType::Double);
            EXPECT_EQ(a[7].toDouble(), 1001.0);
            EXPECT_EQ(a[8].isValid(), !orfeo);
            EXPECT_FALSE(a[9].isValid());
            // With answer 3 the person is passed as the responsible and no form data is asked for;
            // with 4 and 5 it is the other way round.
            EXPECT_EQ(reg.gui.size(), orfeo ? 0u : 1u);
            EXPECT_EQ(reg.responsable, orfeo ? 1001.0 : 0.0);
            // The refresh that follows, by the menu the click came from.
            if (c.menu == Programas) {
                EXPECT_FALSE(n->Enabled());
            }
            if (c.menu == Persona) {
                EXPECT_EQ(Lecturas("SPrvdrInfoIndexados"), 1) << "the person was searched again";
                EXPECT_EQ(form->TreeViewFuncionario->topLevelItemCount(), 1);
            }
            if (c.menu == Eventos) {
                // The row is marked by now, but the single send from the events tree leaves its
                // node enabled.
                EXPECT_TRUE(n->Enabled());
            }
        }
    }
    // Not an attachment: the question is asked, nothing else.
    FabricaTransacciones() = nullptr;
    sSoap->Integration->Reset();
    Responder(3);
    form->VirtualStringTree->clear();
    auto* programa = new TTreeNode(1, TRecVestrel{"BI_EMPLE", "NMEMPLE", "E"}, "programa");
    form->VirtualStringTree->addTopLevelItem(programa);
    form->VirtualStringTree->setCurrentItem(programa);
    EXPECT_NO_THROW(form->CargarenGestorDocumentalClick(form->CargarenGestorDocumental));
    EXPECT_EQ(Veces("GetInterfaceInstalledOnServer"), 1);
}

TEST_F(AccionesTest, OrphanCleanupDeletesOnlyGroupsWhoseOwnerIsConfirmedMissing) {
    // Groups 1 (owner 1001 exists), 4 (owner 9999 missing) and 8 (origin table unknown).
    Cargar(2);
    auto cuenta = [&](int rad) {
        // Adds the rows of both tables, so 0 means that the group and its attachments are all
        // gone. The other groups are compared with their earlier count.
        return sPeer->QueryValue("SELECT COUNT(*) FROM GN_RADJU WHERE COD_EMPR = 1 AND RAD_CONT = ?", {rad}).toInt() +
               sPeer->QueryValue("SELECT COUNT(*) FROM GN_ADJUN WHERE COD_EMPR = 1 AND RAD_CONT = ?", {rad}).toInt();
    };
    auto programa = [&] {
        form->VirtualStringTree->clear();
        auto* p = new TTreeNode(1, TRecVestrel{"BI_EMPLE", "NMEMPLE", "Empleados"}, "programa");
        form->VirtualStringTree->addTopLevelItem(p);
        // The nodes get made-up names, f1, f4 and f8. Real names afterwards show that the children
        // were listed again.
        for (int rad : {1, 4, 8}) p->addChild(new TTreeNode(2, Clave(rad, 1, "", QString("f%1").arg(rad), ""), "f"));
        form->VirtualStringTree->setCurrentItem(p);
        return p;
    };
    // Without rows to begin with, the later count of 0 would prove nothing.
    ASSERT_GT(cuenta(4), 0);
    const int antes1 = cuenta(1), antes8 = cuenta(8);

    gStTipoUsuario = "C";  // only "D" users may clean up
    programa();
    form->LimpiarAdjuntosHuerfanosClick(form->LimpiarAdjuntosHuerfanos);
    EXPECT_GT(cuenta(4), 0);

    // A server error on the deletes: the rows stay.
    gStTipoUsuario = "D";
    programa();
    // Stays in force until ClearRaise, so every delete tried by this click fails.
    sPeer->ScriptRaise("EjecutarSQL", "EOleException", "Servidor ocupado");
    form->LimpiarAdjuntosHuerfanosClick(form->LimpiarAdjuntosHuerfanos);
    sPeer->ClearRaise("EjecutarSQL");
    EXPECT_GT(cuenta(4), 0);
    EXPECT_EQ(cuenta(1), antes1);
    EXPECT_EQ(cuenta(8), antes8);

    TTreeNode* p = programa();
    form->LimpiarAdjuntosHuerfanosClick(form->LimpiarAdjuntosHuerfanos);
    EXPECT_EQ(cuenta(4), 0);
    EXPECT_EQ(cuenta(1), antes1);
    EXPECT_EQ(cuenta(8), antes8);
    // The program's attachments are listed again as the provider returns them.
    QStringList hijos;
    // The program node p must still exist after the cleanup; it is its children that are replaced.
    for (int i = 0; i < p->childCount(); ++i) hijos << p->child(i)->text(0);
    EXPECT_TRUE(hijos.contains("contrato_1001.pdf")) << hijos.join("|").toStdString();
    EXPECT_FALSE(hijos.join("|").contains("f4"));
}

TEST_F(AccionesTest, RequisitionSendRecordsTheControlRowOnlyWithAFilingNumber) {
    Cargar(3);
    TFormaFalsa::Registro reg;
    FabricaTransacciones() = [&reg](TFormaTransaccion t, TFrmVestrel*) {
        reg.tipos.push_back(t);
        return std::make_unique<TFormaFalsa>(reg);
    };
    auto filas = [&] { return sPeer->QueryValue("SELECT COUNT(*) FROM GN_RPUSG WHERE COD_REQS = 'RQ0001'").toInt(); };
    const int antes = filas();
    struct Case {
        int resultado;
        double radicado;
        int nuevas;
    } cases[] = {{mrOk, 0, 0}, {mrCancel, 2024001, 1}, {mrOk, 2024002, 1}};  // the filing number decides
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radicado);
        reg = TFormaFalsa::Registro();
        reg.resultado = c.resultado;
        reg.radicado = c.radicado;
        Requisicion();
        const int n0 = filas();
        sSoap->Integration->Reset();
        Responder(3);
        form->CargarGestorDocumentalClick(form->CargarGestorDocumental);
        EXPECT_EQ(reg.abiertas, 1);
        EXPECT_EQ(reg.titulo, "Requisición RQ0001 Analista de Nomina");
        EXPECT_EQ(filas() - n0, c.nuevas);
        // Candidates 5001 (group 3, RL_EMPLE) and 5002 (group 5, SL_ENTRE) each own one file.
        QStringList vistos;
        for (const auto& a : reg.adjuntos) {
            ASSERT_EQ(a.size(), 10);
            vistos << a[0].toString() + "/" + a[2].toString() + "/" + QString::number(a[7].toDouble());
            EXPECT_EQ(a[1].toInt(), 1);
            EXPECT_FALSE(a[8].isValid());
        }
        EXPECT_EQ(vistos, QStringList({"RL_EMPLE/3/5001", "SL_ENTRE/5/5002"}));
        // The tabs were rebuilt: the requisition tree holds the group again.
        EXPECT_GT(Veces("GetInterfaceInstalledOnServer"), 0);
    }
    EXPECT_EQ(filas() - antes, 2);
    if (filas() > antes) {
        const QVariantList fila = sPeer->QueryRow(
            "SELECT RAD_DOCU, RQP_USGD, ACT_USUA FROM GN_RPUSG WHERE COD_REQS = 'RQ0001' ORDER BY ROWID DESC");
        EXPECT_EQ(fila.value(0).toDouble(), 2024002.0);
        EXPECT_EQ(fila.value(1).toString(), "S");
    }

    // Without the Orfeo form the send ends with the unavailable-interface
    // message, and the tabs are still rebuilt.
    FabricaTransacciones() = nullptr;
    Requisicion();
    sSoap->Integration->Reset();
    Responder(3);
    try {
        form->CargarGestorDocumentalClick(form->CargarGestorDocumental);
        ADD_FAILURE() << "expected the unavailable-interface error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Interface Documental(SGD) No Implementada..");
    }
    EXPECT_GT(Veces("GetInterfaceInstalledOnServer"), 0);
}

// The requisition send through the registered Orfeo wizard: the requisition
// is recorded as filed when one of its candidates' files reached Orfeo,
// however the wizard was closed and whatever Orfeo answered about the file.
TEST_F(AccionesTest, RequisitionThroughTheOrfeoWizardIsRecordedOnlyWhenAFileWasFiled) {
    RegistrarFormasDMS();
    struct SinRegistro {
        ~SinRegistro() { RegistrarTransaccion(TFormaTransaccion::Orfeo, nullptr); }
    } sinRegistro;
    Cargar(3);
    QStringList log;
    bool porLaBarra = false;
    r.OnRequest = [&](const TDialogRequest& q) {
        auto* w = dynamic_cast<TFrmTransaccionOrfeo*>(q.form);
        if (!w) return;
        w->SpdBttnCreateRadicado->click();
        TDataSet* d = DtmOrfeoData->SClntDtStGnRGorf;
        for (auto [c, v] : {std::pair{"DEP_ORFE", 100}, {"SER_ORFE", 10}, {"SUB_ORFE", 1}, {"TIP_DOCU", 1}})
            d->FieldByName(c)->SetAsInteger(v);
        w->SpdBttnNextAdicional->click();
        for (auto [c, v] : {std::pair{"CON_ORFE", 1}, {"PAI_ORFE", 170}, {"DTO_ORFE", 11}, {"MPI_ORFE", 1}})
            d->FieldByName(c)->SetAsInteger(v);
        w->SpdBttnNextBasicos->click();
        log = w->MemoLog->toPlainText().split('\n');
        if (porLaBarra)
            w->close();  // what the window manager's close asks for
        else
            w->BitBtn3->click();
    };
    auto filas = [&] { return sPeer->QueryValue("SELECT COUNT(*) FROM GN_RPUSG WHERE COD_REQS = 'RQ0001'").toInt(); };
    struct Case {
        bool conContenido;
        int nuevas;
        bool porLaBarra;  // closed from the title bar on the Log page
        bool ilegible;    // Orfeo's answer about each filed file is not XML
    } cases[] = {{false, 0, false, false}, {true, 1, false, false}, {true, 1, true, false}, {true, 1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.conContenido << c.porLaBarra << c.ilegible);
        Guardar(3, 1, c.conContenido ? "%PDF-1.4 hoja de vida" : "");
        Guardar(5, 1, c.conContenido ? "%PDF-1.4 entrevista" : "");
        sPeer->ExecSql("UPDATE GN_ADJUN SET UPL_INTF = NULL WHERE COD_EMPR = 1 AND RAD_CONT IN (3, 5)");
        Requisicion();
        const int antes = filas();
        sSoap->Integration->Reset();
        Responder(3);
        porLaBarra = c.porLaBarra;
        if (c.ilegible) sSoap->Integration->Script("LoadInSGDServerWithSerial", "code", 0, "Radicado sin detalle");
        form->CargarGestorDocumentalClick(form->CargarGestorDocumental);
        EXPECT_EQ(filas() - antes, c.nuevas);
        EXPECT_EQ(log.count(kExito), c.conContenido ? 2 : 0) << log.join('\n').toStdString();
        EXPECT_EQ(Veces("LoadInSGDServerWithSerial"), c.conContenido ? 2 : 0);
        EXPECT_EQ(Detalle(3, 1).value(1).toString(), c.conContenido ? "S" : "");
        EXPECT_TRUE(log.contains("Procesando hoja_vida_5001.pdf"));
        if (c.nuevas) {
            const QString asunto = "ASUNTO=Requisición RQ0001 Analista de Nomina_1001_Juan Carlos Perez Rojas";
            EXPECT_TRUE(TSoapPeer::HeaderOf(sSoap->Integration->LastRecord("GetInfoSerialToUploadFile")).contains(asunto));
            double radicado = 0;
            for (const QString& l : log)
                if (l.startsWith("Radicado....")) radicado = l.mid(12).toDouble();
            EXPECT_EQ(sPeer->QueryValue("SELECT RAD_DOCU FROM GN_RPUSG WHERE COD_REQS = 'RQ0001' ORDER BY ROWID DESC").toDouble(),
                      radicado);
        }
    }
}

// The Orfeo demo path from the person tree: one attachment under a new
// filing ("Crear Radicado"), then another into that filing, found among the
// dependency's filings of the day ("Radicado Orfeo").
TEST_F(AccionesTest, OrfeoDemoPathNewFilingThenIntoThatFiling) {
    RegistrarFormasDMS();
    struct SinRegistro {
        ~SinRegistro() { RegistrarTransaccion(TFormaTransaccion::Orfeo, nullptr); }
    } sinRegistro;
    sPeer->ExecSql("UPDATE GN_ADJUN SET UPL_INTF = NULL WHERE COD_EMPR = 1 AND RAD_CONT IN (1, 2) AND ADJ_CONT = 1");
    Cargar(3);
    Guardar(1, 1, "%PDF-1.4 contrato de Juan");
    Guardar(2, 1, "%PDF-1.4 cedula de Juan");
    // Searches the person again on each call, so the second send starts from a fresh tree and not
    // from nodes kept from before the first. The name is compared by its ending, which allows for
    // a path in front of it.
    const auto adjunto = [&](const QString& nombre) -> TTreeNode* {
        form->EdtIdentificacion->setText("1001");
        form->SpdBttnBrowseClick(form.get());
        TTreeNode* persona = AsNode(form->TreeViewFuncionario->topLevelItem(0));
        for (int i = 0; persona && i < persona->childCount(); ++i)
            if (persona->Child(i)->Data<TKEYGnAdjun>()->AdjNomb.endsWith(nombre)) return persona->Child(i);
        return nullptr;
    };
    QString radicado;
    bool existente = false;
    QStringList log;
    // One callback answers every dialog, and it is entered again while the wizard is open: the
    // clicks below on the dependency and on the two dates open further forms, which are handled by
    // the branches above the wizard's.
    r.OnRequest = [&](const TDialogRequest& q) {
        // The null check comes first because a request without a form would otherwise equal a
        // Captura that is still null.
        if (q.form && q.form == Captura) {
            ASSERT_TRUE(Captura->CdsTmp->Locate("DEPE_CODI", 100.0));
            Captura->BitBtnAceptar->click();
            return;
        }
        if (auto* c = dynamic_cast<TCorvaneDate*>(q.form)) {
            // Both ends of the range are set to today, so it includes the filing made earlier in
            // this test.
            c->MnthClndrCorvane->setSelectedDate(QDate::currentDate());
            c->BtnAceptar->click();
            return;
        }
        auto* w = dynamic_cast<TFrmTransaccionOrfeo*>(q.form);
        if (!w) return;
        if (!existente) {
            w->SpdBttnCreateRadicado->click();
            // The dependency is chosen through the lookup here, so DEP_ORFE is not among the
            // fields set below, unlike in the requisition test.
            w->KPldDepOrfe->click();
            TDataSet* d = DtmOrfeoData->SClntDtStGnRGorf;
            for (auto [c, v] : {std::pair{"SER_ORFE", 10}, {"SUB_ORFE", 1}, {"TIP_DOCU", 1}}) d->FieldByName(c)->SetAsInteger(v);
            w->SpdBttnNextAdicional->click();
            for (auto [c, v] : {std::pair{"CON_ORFE", 1}, {"PAI_ORFE", 170}, {"DTO_ORFE", 11}, {"MPI_ORFE", 1}})
                d->FieldByName(c)->SetAsInteger(v);
            w->SpdBttnNextBasicos->click();
        } else {
            w->SpdBttnUseRadicado->click();
            w->KPFldDepOrfeRadicado->click();
            w->KsFchInicio->click();
            w->KsFchFinal->click();
            w->SpdBttnBrowseRadicados->click();
            TDataSet* lista = DtmOrfeoData->SDtsRadicados->DataSet();
            ASSERT_NE(lista, nullptr);
            // Finding the number among the results shows that the new filing is offered for reuse;
            // it also makes it the current row for the next step.
            ASSERT_TRUE(lista->Locate("Radicado", radicado));
            w->SpdBttnNextRadicado->click();
            // Sending into an existing filing has a button of its own, while on the other path
            // SpdBttnNextBasicos is the last press before the log is read.
            w->SpdBttnIntegracion->click();
        }
        log = w->MemoLog->toPlainText().split('\n');
        w->BitBtn3->click();
    };

    TTreeNode* contrato = adjunto("contrato_1001.pdf");
    ASSERT_NE(contrato, nullptr);
    form->TreeViewFuncionario->setCurrentItem(contrato);
    // Brings the menu items up to date for the current node. trigger() has no effect on an action
    // that was disabled, so the send would silently not happen without this.
    form->PppMnOpcionesPopup(form->PopupMenuEmpleados);
    ASSERT_TRUE(form->MenuItemCarga->isEnabled());
    form->MenuItemCarga->trigger();
    for (const QString& l : log)
        if (l.startsWith("Radicado....")) radicado = l.mid(12);
    // The second half searches for this number, so the test cannot go on without it.
    ASSERT_FALSE(radicado.isEmpty()) << log.join('\n').toStdString();
    EXPECT_EQ(Detalle(1, 1).value(1).toString(), "S");
    EXPECT_EQ(log.count(kExito), 1);

    // Switches the callback to the branch that uses the filing whose number was just read.
    existente = true;
    TTreeNode* cedula = adjunto("cedula_1001.pdf");
    ASSERT_NE(cedula, nullptr);
    form->TreeViewFuncionario->setCurrentItem(cedula);
    form->PppMnOpcionesPopup(form->PopupMenuEmpleados);
    form->MenuItemCarga->trigger();
    const QStringList h = TSoapPeer::HeaderOf(sSoap->Integration->LastRecord("LoadInSGDServerWithSerial"));
    // The header must carry the first send's number, and the file name of the second attachment.
    EXPECT_TRUE(h.contains("RADICADO=" + radicado)) << h.join('|').toStdString();
    EXPECT_TRUE(h.contains("EXPEDIENTE=EXP-" + radicado));
    EXPECT_TRUE(h.contains("NOMBRE=cedula_1001.pdf"));
    EXPECT_EQ(Detalle(2, 1).value(1).toString(), "S");
    EXPECT_EQ(log.last(), "Actualizando Log:" + radicado);
    EXPECT_EQ(Textos(), QStringList());  // everything went to the wizard's log
}

TEST_F(AccionesTest, DemoPathThroughThePersonTreeMenu) {
    sPeer->ExecSql("UPDATE GN_ADJUN SET UPL_INTF = NULL WHERE COD_EMPR = 1 AND RAD_CONT = 1 AND ADJ_CONT = 1");
    Cargar(2);
    Guardar(1, 1, "%PDF-1.4 contrato de Juan");
    form->EdtIdentificacion->setText("1001");
    form->SpdBttnBrowseClick(form.get());
    // The search must find exactly one person, whose node is used for the rest of the test.
    ASSERT_EQ(form->TreeViewFuncionario->topLevelItemCount(), 1);
    TTreeNode* persona = AsNode(form->TreeViewFuncionario->topLevelItem(0));
    TTreeNode* contrato = nullptr;
    for (int i = 0; i < persona->childCount(); ++i)
        if (persona->Child(i)->Data<TKEYGnAdjun>()->AdjNomb.endsWith("contrato_1001.pdf")) contrato = persona->Child(i);
    ASSERT_NE(contrato, nullptr);
    // Making the node current comes before the popup handler, which decides from it what is
    // enabled.
    form->TreeViewFuncionario->setCurrentItem(contrato);

    form->PppMnOpcionesPopup(form->PopupMenuEmpleados);
    ASSERT_TRUE(form->MenuItemCarga->isEnabled());
    ElegirTipo(1);
    r.Clear();
    form->MenuItemCarga->trigger();
    const QStringList h = TSoapPeer::HeaderOf(sSoap->Integration->LastRecord("LoadInIntegrationServer"));
    // Positions 0, 2 and 6 are the company, the owner's document and the chosen type.
    EXPECT_EQ(h.value(0), "EMPRESA=1");
    EXPECT_EQ(h.value(2), "DOCUMENTO=1001");
    EXPECT_EQ(h.value(6), "TIPO=1");
    EXPECT_EQ(Textos(), QStringList({kExito}));
    EXPECT_EQ(Detalle(1, 1).value(1).toString(), "S");
    EXPECT_FALSE(contrato->Enabled());

    // Preview of another attachment of the person opens the copy with the system's program.
    r.Clear();
    // The chooser's callback is no longer needed; requests now get the recorder's own answers.
    r.OnRequest = nullptr;
    TTreeNode* otro = nullptr;
    // Ends with the last child that is still enabled. The attachment just sent is disabled, so it
    // cannot be picked.
    for (int i = 0; i < persona->childCount(); ++i)
        if (persona->Child(i)->Enabled()) otro = persona->Child(i);
    ASSERT_NE(otro, nullptr);
    const TKEYGnAdjun k = *otro->Data<TKEYGnAdjun>();
    Guardar(k.RadCont, k.AdjCont, "contenido de la vista previa");
    form->TreeViewFuncionario->setCurrentItem(otro);
    form->MenuItemVista->trigger();
    ASSERT_EQ(r.Requests().size(), 1u) << Textos().join("|").toStdString();
    EXPECT_EQ(r.Requests()[0].kind, TDialogRequest::ShellOpen);
    // The expected path comes from the same function the form uses, so the stored name may contain
    // a path part.
    EXPECT_EQ(r.Requests()[0].target, TFrmVestrel::RutaVistaPrevia(k.AdjNomb));
}

TEST_F(AccionesTest, BulkSendsHandOverEveryAttachmentOfTheNode) {
    Cargar(2);
    TFormaFalsa::Registro reg;
    FabricaTransacciones() = [&reg](TFormaTransaccion t, TFrmVestrel*) {
        reg.tipos.push_back(t);
        return std::make_unique<TFormaFalsa>(reg);
    };
    enum Arbol { Persona, Eventos };
    // The last two columns are the forms opened and the calls for form data. A person goes to a
    // form for answers 3 and 4, an event type for 5; the other pairs open none.
    struct Case {
        int respuesta;
        Arbol arbol;
        int formas;
        size_t gui;
    } cases[] = {
        {2, Persona, 0, 0}, {3, Persona, 1, 0}, {4, Persona, 1, 1}, {5, Persona, 0, 0},
        {5, Eventos, 1, 1}, {3, Eventos, 0, 0},  // an event node carries no person to file under
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.respuesta << " tree " << c.arbol);
        // Emptied by assignment, since the factory refers to this object for the whole test.
        reg = TFormaFalsa::Registro();
        QTreeWidget* arbol = c.arbol == Persona ? form->TreeViewFuncionario : form->TreeViewEventos;
        arbol->clear();
        // The blanks around the names are there on purpose; the subject checked below must not
        // repeat them.
        TTreeNode::TData dato = TRecInfoPersona{1001, " Juan Carlos ", " Perez Rojas "};
        if (c.arbol == Eventos) dato = TRecNmTeent{"1", "Ingreso de Personal", "ING"};
        auto* padre = new TTreeNode(1, dato, "padre");
        arbol->addTopLevelItem(padre);
        // Two attachments in different groups, so the checks can tell the second array from the
        // first.
        for (int rad : {1, 2}) {
            TKEYGnAdjun k = Clave(rad, 1, "BI_EMPLE", QString("f%1.pdf").arg(rad), "");
            k.CodEmpl = 1001;
            padre->addChild(new TTreeNode(2, k, k.AdjNomb));
        }
        arbol->setCurrentItem(padre);
        form->EdtIdentificacion->setText("1001");
        sSoap->Integration->Reset();
        Responder(c.respuesta);
        form->CargarTodosGestorDocumentalClick(c.arbol == Persona ? form->CargarTodosGestorDocumental
                                                                  : form->CargarAnexosEventos);
        EXPECT_EQ(reg.abiertas, c.formas);
        EXPECT_EQ(reg.gui.size(), c.gui);
        if (!c.formas) continue;
        ASSERT_EQ(reg.adjuntos.size(), 2u);
        EXPECT_EQ(reg.adjuntos[1][2].toInt(), 2);
        EXPECT_EQ(reg.adjuntos[1][7].toDouble(), 1001.0);
        if (c.respuesta == 3) {
            EXPECT_EQ(reg.adjuntos[0][0].toString(), "");
            // One blank is left between the two names. The double blank after LABORAL is part of
            // the expected text.
            EXPECT_EQ(reg.asuntos.value(0), "HISTORIA LABORAL  Juan Carlos Perez Rojas 1001");
            EXPECT_EQ(reg.responsable, 1001.0);
        }
        if (c.respuesta == 4) {
            EXPECT_EQ(reg.gui[0], reg.adjuntos[1]);  // the last array
        }
        if (c.respuesta == 5) {
            // The three fields of the event node come first, followed by 1 and an unset variant;
            // no attachment data is passed here.
            EXPECT_EQ(reg.gui[0], QVariantList({"1", "Ingreso de Personal", "ING", 1, QVariant()}));
        }
    }
}

TEST_F(AccionesTest, DocuWareSendWhoseMarkCannotBeStoredTellsTheUser) {
    sPeer->ExecSql("UPDATE GN_ADJUN SET UPL_INTF = NULL WHERE COD_EMPR = 1 AND RAD_CONT = 1 AND ADJ_CONT = 1");
    Cargar(2);
    Guardar(1, 1, "%PDF-1.7 contrato");
    TTreeNode* n = Adjunto(form->VirtualStringTree, 1, TRecVestrel{"BI_EMPLE", "NMEMPLE", "E"},
                           Clave(1, 1, "BI_EMPLE", "contrato_1001.pdf", "D4A1B2C3-0001-4000-8000-000000000001"));
    ElegirTipo(2);
    // Makes each update of the table fail in the database itself, so the file is filed but its
    // mark cannot be written. It is dropped right after the click, as the database is shared with
    // the other tests.
    sPeer->ExecSql("CREATE TRIGGER adjun_cerrado BEFORE UPDATE ON GN_ADJUN BEGIN SELECT RAISE(ABORT, 'cerrado'); END");
    form->CargarenGestorDocumentalClick(form->CargarenGestorDocumental);
    sPeer->ExecSql("DROP TRIGGER adjun_cerrado");
    // The file was sent once: the failed mark does not lead to a second send.
    EXPECT_EQ(Veces("LoadInIntegrationServer"), 1);
    EXPECT_EQ(Textos(), QStringList({TextoArchivadoSinRegistro("contrato_1001.pdf")}));
    EXPECT_EQ(r.Requests().back().type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(Detalle(1, 1).value(1).isNull());
    // The node follows the row, which has no mark, so the warning is all that tells the user that
    // the file was filed.
    EXPECT_TRUE(n->Enabled());
}

}  // namespace

// The DocuWare send with a fault between the module and each service: the
// attachment is marked only after a success, and the user is told what
// happened, the outcome being unknown whenever the request may have been filed.
TEST_F(AccionesTest, DocuWareSendThroughAFaultProxy) {
    // A reference to the settings shared by the process, so the copy below is needed to put them
    // back at the end.
    Soap::TSoapTransportSettings& settings = Soap::SoapTransportSettings();
    const Soap::TSoapTransportSettings saved = settings;
    // Two seconds in total keep the Hang and Trickle cases short. The low-speed time is far
    // longer, so the total limit is the one that ends a slow answer.
    settings.TotalTimeoutSeconds = 2;
    settings.LowSpeedTimeSeconds = 60;
    TFaultProxy store(sSoap->StoreUrl());
    TFaultProxy manager(sSoap->ManagerUrl());
    ASSERT_TRUE(store.Started() && manager.Started());
    // The service addresses are read from this table, so pointing them at the proxies is enough to
    // put a proxy in every call's way.
    sPeer->ExecSql("UPDATE GN_WEBSE SET WES_URLU = ? WHERE COD_EMPR = 1 AND TIP_SERV = 'M'", {store.Url()});
    sPeer->ExecSql("UPDATE GN_WEBSE SET WES_URLU = ? WHERE COD_EMPR = 1 AND TIP_SERV = 'G'", {manager.Url()});
    const QString nombre = "contrato_1001.pdf";
    const QString incierto = TextoResultadoIncierto(nombre);
    Guardar(1, 1, "%PDF-1.7 contrato");

    // An HTTP 500 or a SOAP fault is a definite answer and counts as refused. A missing, cut or
    // unreadable answer leaves the outcome open. When the content cannot be fetched, nothing is
    // sent at all.
    enum Resultado { Marcado, Incierto, Rechazado, SinContenido };
    struct Case {
        const char* operacion;
        TFaultProxy::TFault fault;
        Resultado resultado;
    } cases[] = {
        {"LoadInIntegrationServer", TFaultProxy::Pass, Marcado},
        {"LoadInIntegrationServer", TFaultProxy::Hang, Incierto},
        {"LoadInIntegrationServer", TFaultProxy::Trickle, Incierto},
        {"LoadInIntegrationServer", TFaultProxy::CloseMidAnswer, Incierto},
        {"LoadInIntegrationServer", TFaultProxy::Malformed, Incierto},
        {"LoadInIntegrationServer", TFaultProxy::Http500, Rechazado},
        {"LoadInIntegrationServer", TFaultProxy::Fault, Rechazado},
        {"GetFileFromNativeStorage", TFaultProxy::Hang, SinContenido},
        {"GetFileFromNativeStorage", TFaultProxy::CloseMidAnswer, SinContenido},
        {"GetFileFromNativeStorage", TFaultProxy::Http500, SinContenido},
        {"GetFileFromNativeStorage", TFaultProxy::Malformed, SinContenido},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operacion) + ": " + TFaultProxy::Name(c.fault));
        sPeer->ExecSql("UPDATE GN_ADJUN SET UPL_INTF = NULL WHERE COD_EMPR = 1 AND RAD_CONT = 1 AND ADJ_CONT = 1");
        // Clears the faults and the counts of the previous case, as the two proxies serve the
        // whole loop.
        store.Reset();
        manager.Reset();
        (QString(c.operacion) == "GetFileFromNativeStorage" ? store : manager).Script(c.operacion, c.fault);
        Cargar(2);
        TTreeNode* n = Adjunto(form->VirtualStringTree, 1, TRecVestrel{"BI_EMPLE", "NMEMPLE", "E"},
                               Clave(1, 1, "BI_EMPLE", nombre, "D4A1B2C3-0001-4000-8000-000000000001"));
        ElegirTipo(2);
        QString error;
        try {
            form->CargarenGestorDocumentalClick(form->CargarenGestorDocumental);
        } catch (const Exception& e) {
            error = e.Message();
        }
        const bool marcado = Detalle(1, 1).value(1).toString() == "S";
        EXPECT_EQ(marcado, c.resultado == Marcado);
        // The node is disabled exactly when the row is marked; in the uncertain cases it stays
        // enabled.
        EXPECT_EQ(n->Enabled(), c.resultado != Marcado);
        switch (c.resultado) {
        case Marcado:
            EXPECT_EQ(error, "");
            EXPECT_EQ(Textos(), QStringList({kExito}));
            break;
        case Incierto:
            EXPECT_EQ(error, "");
            EXPECT_EQ(Textos(), QStringList({incierto}));
            EXPECT_EQ(r.Requests().back().type, TMsgDlgType::mtWarning);
            // The request did reach the service although its answer was lost, and it was not sent
            // a second time, which could have filed the document twice.
            EXPECT_EQ(manager.Forwarded("LoadInIntegrationServer"), 1);
            break;
        case Rechazado:
            // A refusal reaches the caller as an exception and not as a message box, so the list
            // of messages is empty.
            EXPECT_TRUE(error.startsWith("Problemas Interface Gestor Documental: ")) << error.toStdString();
            EXPECT_TRUE(Textos().isEmpty());
            break;
        case SinContenido:
            EXPECT_EQ(error, "");
            ASSERT_EQ(Textos().size(), 1);
            EXPECT_TRUE(Textos()[0].startsWith("No fue posible obtener el contenido del adjunto: " + nombre));
            // A failed fetch ends the send before the manager is called.
            EXPECT_EQ(manager.Forwarded("LoadInIntegrationServer"), 0);
            break;
        }
        form.reset();
        delete DtmVestrel;
        DtmVestrel = nullptr;
    }
    sPeer->ExecSql("UPDATE GN_WEBSE SET WES_URLU = ? WHERE COD_EMPR = 1 AND TIP_SERV = 'M'", {sSoap->StoreUrl()});
    sPeer->ExecSql("UPDATE GN_WEBSE SET WES_URLU = ? WHERE COD_EMPR = 1 AND TIP_SERV = 'G'", {sSoap->ManagerUrl()});
    settings = saved;
}

// The private folder is opened by descriptor: one replaced by a link to
// another folder is left alone (nothing written there, its mode unchanged)
// and a new private folder takes its place; one that was removed is made again.
TEST_F(AccionesTest, PreviewFolderReplacedOrRemovedIsMadeAgain) {
    Cargar(2);
    const QByteArray bytes = "%PDF-1.4 carpeta";
    Guardar(1, 1, bytes);
    Adjunto(form->VirtualStringTree, 1, TRecVestrel{"BI_EMPLE", "NMEMPLE", "E"},
            Clave(1, 1, "BI_EMPLE", "contrato_1001.pdf", "D4A1B2C3-0001-4000-8000-000000000001"));
    const QString ajena = sPeer->Root() + "/ajena";
    ASSERT_TRUE(QDir().mkpath(ajena));
    // Set explicitly, since the mode that mkpath gives depends on the process's umask. The final
    // check needs a known starting value.
    ASSERT_EQ(::chmod(QFile::encodeName(ajena).constData(), 0755), 0);

    enum Cambio { Enlace, Borrada, Abierta };
    for (Cambio cambio : {Enlace, Borrada, Abierta}) {
        SCOPED_TRACE(cambio);
        // Asked for again on each pass, because the previous one may have moved to another folder.
        const QString carpeta = QFileInfo(TFrmVestrel::RutaVistaPrevia("x.pdf")).path();
        if (cambio == Enlace) {
            // The folder must go before the link can take its name.
            ASSERT_TRUE(QDir(carpeta).removeRecursively());
            ASSERT_EQ(::symlink(QFile::encodeName(ajena).constData(), QFile::encodeName(carpeta).constData()), 0);
        } else if (cambio == Borrada) {
            ASSERT_TRUE(QDir(carpeta).removeRecursively());
        } else {
            // The folder stays in place but is opened to group and others, so it no longer counts
            // as private and a new one has to be used.
            ASSERT_EQ(::chmod(QFile::encodeName(carpeta).constData(), 0755), 0);
        }
        r.Clear();
        form->VistaPreviaFileClick(form->VistaPreviaFile);
        ASSERT_EQ(r.Requests().size(), 1u) << Textos().join("|").toStdString();
        // The path is taken from the request, since the file may now be in another folder than the
        // one asked for above.
        const QString abierto = r.Requests()[0].target;
        EXPECT_EQ(r.Requests()[0].kind, TDialogRequest::ShellOpen);
        QFile copia(abierto);
        ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
        EXPECT_EQ(copia.readAll(), bytes);
        const QString nueva = QFileInfo(abierto).path();
        struct stat st {};
        // lstat looks at the name itself and does not follow a link, so a link to a folder would
        // fail the check for a directory.
        ASSERT_EQ(::lstat(QFile::encodeName(nueva).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // A removed folder may be made again under its old name; a link or an opened folder must
        // be left where it is.
        if (cambio != Borrada) EXPECT_NE(nueva, carpeta);
        // Removes the link and not the folder it points to, whose content and mode are checked
        // after the loop.
        if (cambio == Enlace) QFile::remove(carpeta);
        if (cambio == Abierta) QDir(carpeta).removeRecursively();
    }
    // Nothing may have been written through the link, and the mode set at the start must be
    // unchanged.
    EXPECT_TRUE(QDir(ajena).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ajena).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}
