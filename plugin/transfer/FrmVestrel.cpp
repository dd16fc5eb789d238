#include "transfer/FrmVestrel.h"

#include "core/Dialogs.h"
#include "transfer/DtmVestrel.h"
#include "core/FormatSettings.h"
#include "services/HTTPRIOControllerLibrary.h"
#include "controls/KNotas.h"
#include "controls/KSDBQbe.h"
#include "controls/KsCmCod.h"
#include "services/MTOMClientLibrary.h"
#include "forms/Session.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "data/SDataSource.h"
#include "dialogs/FrmInfoP50.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QStringBuilder>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFrmVestrel* FrmVestrel = nullptr;

namespace {

const QString kPrefijoGestor = QStringLiteral("Problemas Interface Gestor Documental: ");
const QString kVerificando = QStringLiteral("Verificando archivos adjuntos en Sistema.....");

// The text of a field, "" when null; a number, 0 when null. A field's
// readers already answer those for a null value: the value is read once.
QString Texto(TField* f) {
    return f->AsString();
}

int Entero(TField* f) {
    return f->AsInteger();
}

QString Texto(TDataSet* ds, const QString& campo) {
    return Texto(ds->FieldByName(campo));
}

int Entero(TDataSet* ds, const QString& campo) {
    return Entero(ds->FieldByName(campo));
}

double Flotante(TDataSet* ds, const QString& campo) {
    return ds->FieldByName(campo)->AsFloat();
}

// Small square pictures of the tree kinds.
QIcon Imagen(const QColor& color) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(color.darker());
    g.setBrush(color);
    // With a one-pixel pen this covers pixels 2 to 13 both ways, a 12 by 12 square that leaves a
    // margin of two transparent pixels on each side of the 16 by 16 picture.
    g.drawRect(2, 2, 11, 11);
    return QIcon(p);
}

QTreeWidget* NuevoArbol(QWidget* parent, const QString& nombre) {
    auto* t = new QTreeWidget(parent);
    t->setObjectName(nombre);
    t->setColumnCount(1);
    t->header()->hide();
    // Without this policy Qt does not emit customContextMenuRequested, and the popup menus
    // connected in CrearArbolesYMenus would not open.
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    return t;
}

QAction* NuevoItem(QMenu* menu, const QString& nombre, const QString& texto) {
    // The menu owns the action, so the pointers kept by the form are valid only as long as their
    // menu, which is in turn a child of the form.
    QAction* a = menu->addAction(texto);
    a->setObjectName(nombre);
    return a;
}

}  // namespace

// The order matters: the trees and menu actions must exist before ConectarAcciones binds them and
// before the session start in FormCreate can touch them. The connection is handed to the data
// module before that start too, so a dataset opened during it already has its server.
TFrmVestrel::TFrmVestrel(TComponent* owner) : TFrmFormaProcesos(owner) {
    Name = QStringLiteral("FrmVestrel");
    SetCaption(QStringLiteral("Transferencia de Archivos Gestion Documental"));
    NotasCorvane->TituloForma = Caption();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    CrearArbolesYMenus();
    ConectarAcciones();
    // The data module's datasets work over this form's connection; the
    // query-by-example button and the export source use its empty query.
    if (DtmVestrel) {
        DtmVestrel->SetRemoteServer(DCOMCnction);
        KSDBQbe1->SetDataset(DtmVestrel->SClntDtStGnInfoEmpty);
        DtsFrm->SetDataSet(DtmVestrel->SClntDtStGnInfoEmpty);
    }
    // Qt sends no show event from inside a constructor: run the show handler
    // here. A failing session start is reported; creation goes on.
    Application.Run([&] { FormCreate(this); });
}

TFrmVestrel::~TFrmVestrel() {
    DoDestroy();
}

void TFrmVestrel::FormCreate(TComponent* Sender) {
    (void)Sender;
    // Set before the ancestor's start code runs, so that code finds this program's name in place.
    gStPrograma = QStringLiteral("KVestrel");
    FormaProcesosFormCreate();
}

void TFrmVestrel::FormaProcesosFormCreate() {
    // The call names the ancestor explicitly; an unqualified FormCreate would come back through
    // this method and recurse without end.
    TFrmFormaProcesos::FormCreate(this);
}

// --------------------------------------------------------------------- layout

void TFrmVestrel::CrearArbolesYMenus() {
    // The position in this list is also the kind of a node, since NewNode takes it as imageIndex
    // and the handlers branch on it. In use here are 1 for top-level branches, 2 for files or
    // requisitions and 3 for the people enrolled in a requisition. Reordering the pictures changes
    // only colours, but changing the index passed to NewNode changes behaviour.
    ImageListArbol = {Imagen(QColor(Qt::gray)), Imagen(QColor(0x2E, 0x7D, 0x32)), Imagen(QColor(0x15, 0x65, 0xC0)),
                      Imagen(QColor(0xEF, 0x6C, 0x00))};

    // Created without a parent because setWidget at the end of the layout hands it to the scroll
    // area, which then owns it and everything inside it.
    auto* area = new QWidget;
    auto* columna = new QVBoxLayout(area);
    columna->setContentsMargins(2, 2, 2, 2);
    PageControl1 = new QTabWidget(area);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);

    TbShtProgramas = new QWidget;
    TbShtProgramas->setObjectName(QStringLiteral("TbShtProgramas"));
    VirtualStringTree = NuevoArbol(TbShtProgramas, QStringLiteral("VirtualStringTree"));
    (new QVBoxLayout(TbShtProgramas))->addWidget(VirtualStringTree);

    TbShtIdentificacion = new QWidget;
    TbShtIdentificacion->setObjectName(QStringLiteral("TbShtIdentificacion"));
    auto* persona = new QVBoxLayout(TbShtIdentificacion);
    auto* busqueda = new QHBoxLayout;
    EdtIdentificacion = new QLineEdit(TbShtIdentificacion);
    EdtIdentificacion->setObjectName(QStringLiteral("EdtIdentificacion"));
    // Only digits can be typed, so the text converts to a number later. The pattern also accepts
    // an empty text, which is why FillInfoFilesByEmployee tests for that before converting.
    EdtIdentificacion->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EdtIdentificacion));
    SpdBttnBrowse = new QToolButton(TbShtIdentificacion);
    SpdBttnBrowse->setObjectName(QStringLiteral("SpdBttnBrowse"));
    SpdBttnBrowse->setText(QStringLiteral("..."));
    SpdBttnBrowse->setAutoRaise(true);
    busqueda->addWidget(EdtIdentificacion, 1);
    busqueda->addWidget(SpdBttnBrowse);
    TreeViewFuncionario = NuevoArbol(TbShtIdentificacion, QStringLiteral("TreeViewFuncionario"));
    persona->addLayout(busqueda);
    persona->addWidget(TreeViewFuncionario, 1);

    TbShtRequisiciones = new QWidget;
    TbShtRequisiciones->setObjectName(QStringLiteral("TbShtRequisiciones"));
    TreeViewRequisicion = NuevoArbol(TbShtRequisiciones, QStringLiteral("TreeViewRequisicion"));
    (new QVBoxLayout(TbShtRequisiciones))->addWidget(TreeViewRequisicion);

    TbShtTiposEventos = new QWidget;
    TbShtTiposEventos->setObjectName(QStringLiteral("TbShtTiposEventos"));
    TreeViewEventos = NuevoArbol(TbShtTiposEventos, QStringLiteral("TreeViewEventos"));
    (new QVBoxLayout(TbShtTiposEventos))->addWidget(TreeViewEventos);

    PageControl1->addTab(TbShtProgramas, QStringLiteral("Programas"));
    PageControl1->addTab(TbShtIdentificacion, QStringLiteral("Identificación"));
    PageControl1->addTab(TbShtRequisiciones, QStringLiteral("Requisiciones"));
    PageControl1->addTab(TbShtTiposEventos, QStringLiteral("Tipos Eventos"));
    SpdBttnLoadFile = new QToolButton(area);
    SpdBttnLoadFile->setObjectName(QStringLiteral("SpdBttnLoadFile"));
    SpdBttnLoadFile->setText(QStringLiteral("Cargar Documento "));
    SpdBttnLoadFile->setToolButtonStyle(Qt::ToolButtonTextOnly);
    columna->addWidget(PageControl1, 1);
    columna->addWidget(SpdBttnLoadFile, 0, Qt::AlignLeft);
    // Done once the column is complete: the scroll area takes ownership of the widget, and Qt asks
    // for the layout to be in place before setWidget is called.
    ScBFrm->setWidget(area);

    // Popup menus (their actions are bound by the attachment actions).
    PppMnOpciones = new QMenu(this);
    PppMnOpciones->setObjectName(QStringLiteral("PppMnOpciones"));
    VistaPreviaFile = NuevoItem(PppMnOpciones, QStringLiteral("VistaPreviaFile"), QStringLiteral("Vista Previa Adjunto"));
    EliminarAdjunto = NuevoItem(PppMnOpciones, QStringLiteral("EliminarAdjunto"), QStringLiteral("Eliminar Adjunto"));
    CargarenGestorDocumental = NuevoItem(PppMnOpciones, QStringLiteral("CargarenGestorDocumental"),
                                         QStringLiteral("Cargar en Gestor Documental"));
    LimpiarAdjuntosHuerfanos = NuevoItem(PppMnOpciones, QStringLiteral("LimpiarAdjuntosHuerfanos"),
                                         QStringLiteral("Limpiar Adjuntos sin Identificación"));
    PopupMenuEmpleados = new QMenu(this);
    PopupMenuEmpleados->setObjectName(QStringLiteral("PopupMenuEmpleados"));
    MenuItemVista = NuevoItem(PopupMenuEmpleados, QStringLiteral("MenuItemVista"), QStringLiteral("Vista Previa Adjunto"));
    MenuItemEliminar = NuevoItem(PopupMenuEmpleados, QStringLiteral("MenuItemEliminar"), QStringLiteral("Eliminar Adjunto"));
    MenuItemCarga = NuevoItem(PopupMenuEmpleados, QStringLiteral("MenuItemCarga"),
                              QStringLiteral("Cargar Adjunto en Gestor Documental"));
    CargarTodosGestorDocumental = NuevoItem(PopupMenuEmpleados, QStringLiteral("CargarTodosGestorDocumental"),
                                            QStringLiteral("Cargar Adjuntos en Gestor Documental"));
    PopupMenuRequisicion = new QMenu(this);
    PopupMenuRequisicion->setObjectName(QStringLiteral("PopupMenuRequisicion"));
    CargarGestorDocumental = NuevoItem(PopupMenuRequisicion, QStringLiteral("CargarGestorDocumental"),
                                       QStringLiteral("Cargar en Gestor Documental"));
    PopupMenuEventos = new QMenu(this);
    PopupMenuEventos->setObjectName(QStringLiteral("PopupMenuEventos"));
    CargarAnexosEventos = NuevoItem(PopupMenuEventos, QStringLiteral("CargarAnexosEventos"), QStringLiteral("Cargar Anexos"));
    CargarAnexoEventos = NuevoItem(PopupMenuEventos, QStringLiteral("CargarAnexoEventos"), QStringLiteral("Cargar Anexo"));

    const std::pair<QTreeWidget*, QMenu*> menus[] = {{VirtualStringTree, PppMnOpciones},
                                                     {TreeViewFuncionario, PopupMenuEmpleados},
                                                     {TreeViewRequisicion, PopupMenuRequisicion},
                                                     {TreeViewEventos, PopupMenuEventos}};
    // The lambda copies arbol and menu through named captures, because C++17 does not let a lambda
    // capture structured bindings directly and references to the loop variables would dangle. The
    // position arrives in viewport coordinates, so it is mapped from the viewport and not from the
    // tree, whose frame would shift the menu.
    for (const auto& [arbol, menu] : menus) {
        connect(arbol, &QTreeWidget::customContextMenuRequested, this,
                Guarded([arbol = arbol, menu = menu](const QPoint& p) { menu->popup(arbol->viewport()->mapToGlobal(p)); }));
    }

    // Adapts the expanding handlers, which take a permission flag, to Qt's itemExpanded signal.
    // That signal arrives when the branch is already open, so the flag is not read back and the
    // handlers serve only to load the children.
    auto expansion = [this](void (TFrmVestrel::*handler)(QTreeWidgetItem*, bool&)) {
        return Guarded([this, handler](QTreeWidgetItem* item) {
            bool permitir = true;
            (this->*handler)(item, permitir);
        });
    };
    connect(VirtualStringTree, &QTreeWidget::itemExpanded, this, expansion(&TFrmVestrel::VirtualStringTreeExpanding));
    connect(TreeViewRequisicion, &QTreeWidget::itemExpanded, this, expansion(&TFrmVestrel::TreeViewRequisicionExpanding));
    connect(TreeViewEventos, &QTreeWidget::itemExpanded, this, expansion(&TFrmVestrel::TreeViewEventosExpanding));
    connect(VirtualStringTree, &QTreeWidget::itemClicked, this, Guarded([this] { VirtualStringTreeClick(this); }));
    connect(SpdBttnBrowse, &QToolButton::clicked, this, Guarded([this] { SpdBttnBrowseClick(this); }));
}

bool TFrmVestrel::TabVisible(QWidget* page) const {
    // indexOf gives -1 for a page that is not in the tab control, which counts as not visible here
    // and makes SetTabVisible do nothing. A hidden page keeps its index, so it can be shown again
    // later.
    const int i = PageControl1->indexOf(page);
    return i >= 0 && PageControl1->isTabVisible(i);
}

void TFrmVestrel::SetTabVisible(QWidget* page, bool visible) {
    const int i = PageControl1->indexOf(page);
    if (i >= 0) PageControl1->setTabVisible(i, visible);
}

QString TFrmVestrel::FilePart(const QString& name) {
    // Takes what follows the last backslash or colon, whichever is later. In C:\docs\a.pdf they
    // stand at 7 and 1, so the text from 8 on, a.pdf, is returned; D:a.pdf gives the same through
    // its colon. With neither, both searches give -1 and the whole name comes back. A forward
    // slash does not separate, and a name ending in a separator gives an empty text.
    const qsizetype i = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char(':')));
    return name.mid(i + 1);
}

TTreeNode* TFrmVestrel::NewNode(int imageIndex, TTreeNode::TData data, const QString& text) {
    auto* n = new TTreeNode(imageIndex, std::move(data), text);
    if (imageIndex >= 0 && imageIndex < ImageListArbol.size()) n->SetIcono(ImageListArbol[imageIndex]);
    return n;
}

// ------------------------------------------------------------- company change

void TFrmVestrel::cmbEmpresaChange(TComponent* Sender) {
    // Each step feeds the next. The two URL loads supply the addresses and proxy flag for the
    // interface query, its answer in FHandler decides whether programs are filtered, and the
    // filter must be ready before the program tree is filled. The event types come last because
    // they may hide the requisitions tab that the step before them has just shown.
    const QString codigo = cmbEmpresa->Codigo(cmbEmpresa->ItemIndex());
    if (codigo.isEmpty()) {
        // No company selected: the ancestor reports it.
        TFrmFormaProcesos::cmbEmpresaChange(Sender);
        return;
    }
    // The loads further down read the company from Application.Tag and not from this variable, so
    // Tag must hold the new company by the time they run.
    const int empresa = StrToInt(codigo);
    KSDBQbe1->Tag = DtmVestrel->SetSQLInfoEmptyDataSet(empresa) ? 0 : 1;
    TFrmFormaProcesos::cmbEmpresaChange(Sender);
    // Emptied before the services are asked, so if the interface query throws, the programs of the
    // previous company are no longer on screen.
    VirtualStringTree->clear();
    LoadMTOMServiceURL();
    LoadHTTPRIOServiceURL();
    FGetInterfaceInstalledOnServer();
    OpenProgramFilterByInterface();
    FillProgramsByPermmissions();
    FillRequisicionesPersonal();
    FillTiposEventosEnterOnline();
}

// Only the columns the form reads travel: the service rows also hold
// database credentials.
static void AbrirServicio(SClientDataSet* ds, const QString& tipo) {
    // The dataset is closed first so that the new parameter values apply to a fresh query. It must
    // already hold the statement with both parameters, which LoadMTOMServiceURL writes.
    if (ds->Active()) ds->Close();
    ds->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(Application.Tag);
    ds->Params.ParamByName(QStringLiteral("P_TIP_SERV")).SetAsString(tipo);
    ds->Open();
}

void TFrmVestrel::LoadMTOMServiceURL() {
    FURLService.clear();
    SClientDataSet* ds = DtmVestrel->SClntDtStGnWebse;
    if (ds->Active()) ds->Close();
    // The update bracket makes the clearing and the three lines one change, so the dataset is not
    // notified with a half-written statement.
    ds->SQL().BeginUpdate();
    ds->SQL().Clear();
    ds->SQL().Add(TDtmVestrel::Linea(QStringLiteral("Select COD_EMPR, TIP_SERV, WES_URLU, MAN_PROX from Gn_WEBSE")));
    ds->SQL().Add(TDtmVestrel::Linea(QStringLiteral("where  COD_EMPR = :P_COD_EMPR")));
    ds->SQL().Add(TDtmVestrel::Linea(QStringLiteral("and    TIP_SERV = :P_TIP_SERV")));
    ds->SQL().EndUpdate();
    AbrirServicio(ds, QStringLiteral("M"));
    // FURLService was emptied at the start, so a company without a row of type M ends up with an
    // empty address and not with that of the company before it.
    if (ds->RecordCount() > 0) FURLService = Texto(ds, QStringLiteral("WES_URLU"));
}

void TFrmVestrel::LoadHTTPRIOServiceURL() {
    // Reuses the statement that LoadMTOMServiceURL left in this dataset and changes only the
    // service type, so it has to run after that method.
    SClientDataSet* ds = DtmVestrel->SClntDtStGnWebse;
    AbrirServicio(ds, QStringLiteral("G"));
    if (ds->RecordCount() > 0) {
        FURLHTTPRIO = Texto(ds, QStringLiteral("WES_URLU"));
        FBoProxy = Texto(ds, QStringLiteral("MAN_PROX")) == QLatin1String("S");
    }
}

// Asks the MTOM service for its state and leaves the answer in FServiceOnline. A failed call is
// shown to the user and counts as offline, so the company change carries on, unlike a failure in
// FGetInterfaceInstalledOnServer, which is thrown to the caller.
void TFrmVestrel::CheckServiceOnline() {
    FServiceOnline = true;
    try {
        FMTOMDBStoreNativeObject = std::make_unique<MTOMClientLibrary::TMTOMDBStoreNativeObject>();
        FMTOMDBStoreNativeObject->URL = FURLService;
        const auto estado = FMTOMDBStoreNativeObject->IsServiceOnline();
        // Online means that an answer came and its exit code is 0; a null answer or another code
        // gives false without a message.
        FServiceOnline = estado && estado->CODIGO_SALIDA() == 0;
    } catch (...) {
        const auto e = ToException(std::current_exception());
        // The client object is released before the dialog opens, so it is not held while the user
        // reads the message.
        FMTOMDBStoreNativeObject.reset();
        MessageDlg(QStringLiteral("Problemas verificando Servicio(MTOM):") + e->Message(), TMsgDlgType::mtError, mbOK);
        FServiceOnline = false;
    }
    FMTOMDBStoreNativeObject.reset();
}

void TFrmVestrel::FGetInterfaceInstalledOnServer() {
    CheckServiceOnline();
    // With the MTOM service offline the second service is not asked here and FHandler is left as
    // it was.
    if (!FServiceOnline) return;
    try {
        FHTTPRIODBStoreNativeObject = std::make_unique<HTTPRIOControllerLibrary::THTTPrioClientObject>();
        FHTTPRIODBStoreNativeObject->UsaProxy = FBoProxy;
        FHTTPRIODBStoreNativeObject->URLHTTPRIO = FURLHTTPRIO;
        FHandler = FHTTPRIODBStoreNativeObject->GetInterfaceInstalledOnServer();
    } catch (...) {
        const auto e = ToException(std::current_exception());
        FHTTPRIODBStoreNativeObject.reset();
        // Rethrown with a prefix that tells the user which system failed. The client is released
        // on the line before, so the member does not keep a failed object.
        throw Exception(kPrefijoGestor + e->Message());
    }
    FHTTPRIODBStoreNativeObject.reset();
}

void TFrmVestrel::OpenProgramFilterByInterface() {
    // Reset first, so a company whose interface is not kEnterOnline gets its programs unfiltered
    // even when the previous one had them filtered.
    FBoInterface = false;
    if (FHandler == kEnterOnline) {
        DtmVestrel->OpenProgramsByEnterOnlineEvents(Application.Tag);
        FBoInterface = true;
    }
}

// ---------------------------------------------------------------------- trees

void TFrmVestrel::FillProgramsByPermmissions() {
    // Only users of type D see the action that clears attachments without an identification; it is
    // set again on every fill.
    LimpiarAdjuntosHuerfanos->setVisible(gStTipoUsuario == QLatin1String("D"));
    SClientDataSet* ds = DtmVestrel->SClntDtStVestrel;
    ds->Close();
    ds->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(Application.Tag);
    ds->Params.ParamByName(QStringLiteral("P_COD_USUA")).SetAsString(gStUsuario);
    ds->Open();
    // Without the interface filter each permitted program gets a node. With it, a program is added
    // only if its PRO_CODI is found as COD_PROG in SClntDtStNmPteen: if the user may use A and B
    // and only B is listed there, only B appears.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (!FBoInterface) {
            AddParentNode();
        } else if (FHandler == kEnterOnline &&
                   DtmVestrel->SClntDtStNmPteen->Locate(QStringLiteral("COD_PROG"), Texto(ds, QStringLiteral("PRO_CODI")))) {
            AddParentNode();
        }
    }
}

void TFrmVestrel::FillRequisicionesPersonal() {
    int respuesta = 0;
    try {
        FHTTPRIODBStoreNativeObject = std::make_unique<HTTPRIOControllerLibrary::THTTPrioClientObject>();
        FHTTPRIODBStoreNativeObject->UsaProxy = FBoProxy;
        FHTTPRIODBStoreNativeObject->URLHTTPRIO = FURLHTTPRIO;
        // The service is asked again instead of relying on FHandler, which may not have been
        // refreshed when the MTOM service is offline. Any answer but kOrfeo hides the tab.
        respuesta = FHTTPRIODBStoreNativeObject->GetInterfaceInstalledOnServer();
        if (respuesta == kOrfeo) {
            SetTabVisible(TbShtRequisiciones, true);
            TreeViewRequisicion->clear();
            SClientDataSet* ds = DtmVestrel->SClntDtStGnGrsel;
            ds->Close();
            ds->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsInteger(Application.Tag);
            ds->Params.ParamByName(QStringLiteral("P_COD_USUA")).SetAsString(gStUsuario);
            ds->Open();
            for (ds->First(); !ds->Eof(); ds->Next()) AddParentNodeGrupo();
        } else {
            SetTabVisible(TbShtRequisiciones, false);
        }
    } catch (...) {
        FHTTPRIODBStoreNativeObject.reset();
        // Passed on unchanged, after the client is released; the method's only reason to catch is
        // that cleanup.
        throw;
    }
    FHTTPRIODBStoreNativeObject.reset();
}

void TFrmVestrel::FillTiposEventosEnterOnline() {
    if (FHandler != kEnterOnline) {
        SetTabVisible(TbShtTiposEventos, false);
        return;
    }
    SetTabVisible(TbShtTiposEventos, true);
    // Event types and requisitions are alternatives, so showing one tab hides the other. This
    // holds only while this method runs after FillRequisicionesPersonal.
    SetTabVisible(TbShtRequisiciones, false);
    TreeViewEventos->clear();
    SClientDataSet* ds = DtmVestrel->SClntDtStNmTeent;
    ds->Close();
    ds->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(Application.Tag);
    ds->Open();
    for (ds->First(); !ds->Eof(); ds->Next()) AddParentNodeEvento();
}

TTreeNode* TFrmVestrel::AddParentNode() {
    TDataSet* ds = DtmVestrel->SClntDtStVestrel;
    TRecVestrel r{Texto(ds, QStringLiteral("RAD_TABL")), Texto(ds, QStringLiteral("PRO_CODI")),
                  Texto(ds, QStringLiteral("NOM_PROG"))};
    // The text is built before the record is moved into the node, since afterwards its strings may
    // be empty. Both values go into one arg call, so a percent sign followed by a digit in a
    // program name is not taken as a placeholder.
    const QString texto = QStringLiteral("%1,(%2)").arg(r.NomProg, r.ProCodi);
    TTreeNode* n = NewNode(1, std::move(r), texto);
    // Gives the branch its expand sign although it has no children yet; expanding it is what
    // triggers the query for them.
    n->SetHasChildrenFlag(true);
    // Each row goes in at the top, so the tree shows the rows in the reverse of the dataset's
    // order: A, B, C appear as C, B, A. The other top-level fills do the same, while child nodes
    // are appended in order.
    VirtualStringTree->insertTopLevelItem(0, n);
    return n;
}

TTreeNode* TFrmVestrel::AddParentNodeGrupo() {
    TDataSet* ds = DtmVestrel->SClntDtStGnGrsel;
    TRecGnGrsel r{Texto(ds, QStringLiteral("COD_GRSE")), Texto(ds, QStringLiteral("DES_GRSE"))};
    const QString texto = QStringLiteral("%1,(%2)").arg(r.CodGrse, r.DesGrse);
    TTreeNode* n = NewNode(1, std::move(r), texto);
    n->SetHasChildrenFlag(true);
    TreeViewRequisicion->insertTopLevelItem(0, n);
    return n;
}

TTreeNode* TFrmVestrel::AddParentNodeEvento() {
    TDataSet* ds = DtmVestrel->SClntDtStNmTeent;
    TRecNmTeent r{Texto(ds, QStringLiteral("IDE_EVEN")), Texto(ds, QStringLiteral("NMB_EVEN")),
                  Texto(ds, QStringLiteral("COD_EVEN"))};
    const QString texto = QStringLiteral("[%1]:(%2)").arg(r.CodEven, r.NmbEven);
    TTreeNode* n = NewNode(1, std::move(r), texto);
    n->SetHasChildrenFlag(true);
    TreeViewEventos->insertTopLevelItem(0, n);
    return n;
}

void TFrmVestrel::VirtualStringTreeExpanding(QTreeWidgetItem* Node, bool& AllowExpansion) {
    AllowExpansion = true;
    TTreeNode* n = AsNode(Node);
    // A branch that already has children is not queried again, so opening and closing it costs
    // nothing but also shows no newer files until the tree is rebuilt.
    if (!n || n->HasChildren()) return;
    if (const TRecVestrel* r = n->Data<TRecVestrel>()) FillFilesByProgramToUpload(*r, n);
}

void TFrmVestrel::TreeViewRequisicionExpanding(QTreeWidgetItem* Node, bool& AllowExpansion) {
    AllowExpansion = true;
    TTreeNode* n = AsNode(Node);
    if (!n || n->HasChildren()) return;
    // This tree has two levels loaded on demand: kind 1 is a group and gets its requisitions, kind
    // 2 is a requisition and gets its people. Kind 3, a person, is a leaf and matches neither.
    if (n->ImageIndex() == 1) {
        if (const TRecGnGrsel* r = n->Data<TRecGnGrsel>()) FillRequisicionesByGrupo(*r, n);
    } else if (n->ImageIndex() == 2) {
        if (const TRecSlReqpe* r = n->Data<TRecSlReqpe>()) FillInscritosRequisicion(*r, n);
    }
}

void TFrmVestrel::TreeViewEventosExpanding(QTreeWidgetItem* Node, bool& AllowExpansion) {
    AllowExpansion = true;
    TTreeNode* n = AsNode(Node);
    if (!n || n->HasChildren() || n->ImageIndex() != 1) return;
    if (const TRecNmTeent* r = n->Data<TRecNmTeent>()) FillProgramasByEvento(*r, n);
}

void TFrmVestrel::FillFilesByProgramToUpload(const TRecVestrel& pRec, TTreeNode* Node) {
    const TRecVestrel rec = pRec;  // the node's record may go while rows are added
    SClientDataSet* ds = DtmVestrel->SClntDtStGnAdjun;
    ds->Close();
    ds->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(Application.Tag);
    ds->Params.ParamByName(QStringLiteral("P_COD_PROG")).SetAsString(rec.ProCodi);
    ds->Open();
    // Rows with a null ADJ_GUID are skipped, so a program whose rows all lack it shows no files
    // when expanded.
    for (ds->First(); !ds->Eof(); ds->Next())
        if (!ds->FieldByName(QStringLiteral("ADJ_GUID"))->IsNull()) AddFileNode(Node);
}

TTreeNode* TFrmVestrel::AddFileNode(TTreeNode* Node) {
    TDataSet* ds = DtmVestrel->SClntDtStGnAdjun;
    TKEYGnAdjun k;
    k.CodEmpr = Application.Tag;
    // The table name comes from the program node, and the rest from the current row. The whole key
    // is copied because the dataset moves on while the node stays. CodEmpl is not filled here, as
    // finding the owner takes a search; VirtualStringTreeClick does it for the file clicked.
    if (const TRecVestrel* p = Node->Data<TRecVestrel>()) k.RadTabl = p->RadTabl;
    k.RadCont = Entero(ds, QStringLiteral("RAD_CONT"));
    k.AdjCont = Entero(ds, QStringLiteral("ADJ_CONT"));
    k.TipDocu = Entero(ds, QStringLiteral("TIP_DOCU"));
    k.AdjNomb = FilePart(Texto(ds, QStringLiteral("ADJ_NOMB")));
    k.AdjGUID = Texto(ds, QStringLiteral("ADJ_GUID"));
    const QString texto = k.AdjNomb;
    TTreeNode* n = NewNode(2, std::move(k), texto);
    Node->addChild(n);
    return n;
}

void TFrmVestrel::FillRequisicionesByGrupo(const TRecGnGrsel& pRec, TTreeNode* Node) {
    SClientDataSet* ds = DtmVestrel->SClntDtStGnReqpe;
    ds->Close();
    ds->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsInteger(Application.Tag);
    ds->Params.ParamByName(QStringLiteral("P_COD_GRSE")).SetAsString(pRec.CodGrse);
    ds->Params.ParamByName(QStringLiteral("P_COD_USUA")).SetAsString(gStUsuario);
    ds->Open();
    for (ds->First(); !ds->Eof(); ds->Next()) AddRequisicionNodeByGrupo(Node);
}

TTreeNode* TFrmVestrel::AddRequisicionNodeByGrupo(TTreeNode* Node) {
    TDataSet* ds = DtmVestrel->SClntDtStGnReqpe;
    TRecSlReqpe r;
    r.CodEmpr = Application.Tag;
    if (const TRecGnGrsel* g = Node->Data<TRecGnGrsel>()) r.CodGrse = g->CodGrse;
    r.CodReqs = Texto(ds, QStringLiteral("COD_REQS"));
    r.CodCarp = Texto(ds, QStringLiteral("COD_CARP"));
    r.NomCarp = Texto(ds, QStringLiteral("NOM_CARG"));
    // Requisition 45 with post code 7 and name Analista reads 45[7-Analista]. Only the displayed
    // code is trimmed; the record keeps CodCarp as it was read.
    const QString texto = QStringLiteral("%1[%2]").arg(r.CodReqs, r.CodCarp.trimmed() + QLatin1Char('-') + r.NomCarp);
    TTreeNode* n = NewNode(2, std::move(r), texto);
    n->SetHasChildrenFlag(true);
    Node->addChild(n);
    return n;
}

void TFrmVestrel::FillInscritosRequisicion(const TRecSlReqpe& pRec, TTreeNode* Node) {
    SClientDataSet* ds = DtmVestrel->SClntDtStSlIncoa;
    ds->Close();
    // The company comes from the requisition's own record, so group, requisition and company stay
    // one consistent key.
    ds->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsInteger(pRec.CodEmpr);
    ds->Params.ParamByName(QStringLiteral("P_COD_GRSE")).SetAsString(pRec.CodGrse);
    ds->Params.ParamByName(QStringLiteral("P_COD_REQS")).SetAsString(pRec.CodReqs);
    ds->Open();
    for (ds->First(); !ds->Eof(); ds->Next()) AddInscritoRequisicionNode(Node);
}

TTreeNode* TFrmVestrel::AddInscritoRequisicionNode(TTreeNode* Node) {
    TDataSet* ds = DtmVestrel->SClntDtStSlIncoa;
    TRecSlIncoa r;
    // Company, group and requisition are inherited from the parent node, and only the person
    // number is read from the row, where it is called COD_ASPI.
    if (const TRecSlReqpe* q = Node->Data<TRecSlReqpe>()) {
        r.CodEmpr = q->CodEmpr;
        r.CodGrse = q->CodGrse;
        r.CodReqs = q->CodReqs;
    }
    r.CodEmpl = Flotante(ds, QStringLiteral("COD_ASPI"));
    const QString texto =
        QStringLiteral("%1-(%2)").arg(FloatToStr(r.CodEmpl), Texto(ds, QStringLiteral("NOM_EMPL")).trimmed() +
                                                               QLatin1Char(' ') +
                                                               Texto(ds, QStringLiteral("APE_EMPL")).trimmed());
    // No expand sign is set, because people are the last level of this tree.
    TTreeNode* n = NewNode(3, std::move(r), texto);
    Node->addChild(n);
    return n;
}

void TFrmVestrel::FillProgramasByEvento(const TRecNmTeent& pRec, TTreeNode* Node) {
    SClientDataSet* ds = DtmVestrel->SClntDtStGnAdjunTipos;
    ds->Close();
    ds->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(Application.Tag);
    // The record holds the event identifier as text, so it must contain a number that fits a small
    // integer for this conversion to work.
    ds->Params.ParamByName(QStringLiteral("P_IDE_EVEN")).SetAsSmallInt(StrToInt(pRec.IdeEven));
    ds->Open();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (ds->FieldByName(QStringLiteral("ADJ_GUID"))->IsNull()) continue;
        const double duenio =
            DtmVestrel->GetDocumentFromOrigenTable(Application.Tag, Entero(ds, QStringLiteral("RAD_CONT")));
        // An owner of 0 means either that none was found or that the search could not be made; the
        // two are not told apart here, and the file is left out in both cases. The owner is
        // searched once for each row with a GUID, so opening an event with many files takes
        // correspondingly long.
        if (duenio != 0) AddFileNodeByEvento(Node, duenio);
    }
}

TTreeNode* TFrmVestrel::AddFileNodeByEvento(TTreeNode* Node, double CodEmpl) {
    TDataSet* ds = DtmVestrel->SClntDtStGnAdjunTipos;
    TKEYGnAdjun k;
    k.CodEmpl = CodEmpl;
    // In this tree RadTabl carries the event identifier and not a table name as in the program
    // tree, so code that receives such a node must not use it as a table.
    if (const TRecNmTeent* e = Node->Data<TRecNmTeent>()) k.RadTabl = e->IdeEven;
    k.CodEmpr = Application.Tag;
    k.RadCont = Entero(ds, QStringLiteral("RAD_CONT"));
    k.AdjCont = Entero(ds, QStringLiteral("ADJ_CONT"));
    k.TipDocu = Entero(ds, QStringLiteral("TIP_DOCU"));
    k.AdjNomb = FilePart(Texto(ds, QStringLiteral("ADJ_NOMB")));
    k.AdjGUID = Texto(ds, QStringLiteral("ADJ_GUID"));
    // Owner 1020, document type 5 and file a.pdf read (1020)[5]a.pdf. Type and name are
    // substituted in one call, so a file name such as %1.pdf is shown as it stands.
    const QString texto = QLatin1Char('(') + FloatToStr(CodEmpl) + QLatin1Char(')') +
                          QStringLiteral("[%1]%2").arg(QString::number(k.TipDocu), k.AdjNomb);
    TTreeNode* n = NewNode(2, std::move(k), texto);
    Node->addChild(n);
    return n;
}

void TFrmVestrel::VirtualStringTreeClick(TComponent* Sender) {
    (void)Sender;
    TTreeNode* n = AsNode(VirtualStringTree->currentItem());
    // Only file nodes go on. The kind is tested as well as the children, because a program not yet
    // expanded has no children either.
    if (!n || n->HasChildren() || n->ImageIndex() == 1) return;
    TKEYGnAdjun* k = n->Data<TKEYGnAdjun>();
    if (!k) return;
    // The owner is written into the node's own record, so later actions on the node find it there.
    // If it is not found the value is 0 and the node reads (0)a.pdf. The text is rebuilt from
    // AdjNomb, so clicking again repeats the search but does not pile up prefixes.
    k->CodEmpl = DtmVestrel->GetDocumentFromOrigenTable(k->CodEmpr, k->RadCont);
    n->SetText(QLatin1Char('(') + FloatToStr(k->CodEmpl) + QLatin1Char(')') + k->AdjNomb);
}

// ---------------------------------------------------------------- person search

void TFrmVestrel::SpdBttnBrowseClick(TComponent* Sender) {
    (void)Sender;
    FillInfoFilesByEmployee();
}

// Besides answering, it leaves the row open in the scratch dataset, and FillInfoFilesByEmployee
// reads the name from it. The table name is joined into the statement because SQL takes no
// parameter there, so callers should pass only fixed names, as the two below do; company and
// person number travel as parameters.
bool TFrmVestrel::ExistePersona(const QString& tabla) {
    SClientDataSet* ds = DtmVestrel->SClntDtSTemporal;
    ds->Close();
    ds->SQL().BeginUpdate();
    ds->SQL().Clear();
    ds->SQL().Add(TDtmVestrel::Linea(QStringLiteral("Select COD_EMPL, APE_EMPL, NOM_EMPL from ") + tabla));
    ds->SQL().Add(TDtmVestrel::Linea(QStringLiteral(" where COD_EMPR = :P_COD_EMPR")));
    ds->SQL().Add(TDtmVestrel::Linea(QStringLiteral("   and COD_EMPL = :P_COD_EMPL")));
    ds->SQL().EndUpdate();
    ds->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsInteger(Application.Tag);
    ds->Params.ParamByName(QStringLiteral("P_COD_EMPL")).SetAsFloat(StrToFloat(EdtIdentificacion->text()));
    ds->Open();
    return ds->RecordCount() > 0;
}

bool TFrmVestrel::FBoExisteBiodata() {
    return ExistePersona(QStringLiteral("BI_EMPLE"));
}

bool TFrmVestrel::FBoExisteReclutamiento() {
    return ExistePersona(QStringLiteral("RL_EMPLE"));
}

void TFrmVestrel::FillInfoFilesByEmployee() {
    if (EdtIdentificacion->text().isEmpty()) return;
    TreeViewFuncionario->clear();
    // The second table is queried only when the first has no row. That matters for more than
    // speed: both use the same scratch dataset, so querying both every time would replace a person
    // found in BI_EMPLE with the result from RL_EMPLE.
    if (!FBoExisteBiodata() && !FBoExisteReclutamiento()) return;

    TDataSet* ds = DtmVestrel->SClntDtSTemporal;
    // Name and number are copied at once, because the scratch dataset is shared and a later
    // look-up may close it or give it another statement.
    TRecInfoPersona r{Flotante(ds, QStringLiteral("COD_EMPL")), Texto(ds, QStringLiteral("NOM_EMPL")),
                      Texto(ds, QStringLiteral("APE_EMPL"))};
    const QString texto =
        QStringLiteral("%1-(%2)").arg(FloatToStr(r.CodEmpl), r.NomEmpl.trimmed() + QLatin1Char(' ') + r.ApeEmpl.trimmed());
    TTreeNode* persona = NewNode(1, std::move(r), texto);
    TreeViewFuncionario->insertTopLevelItem(0, persona);

    // The index answers with one query. The fallback walks through the attachments the query
    // returns for this user and searches the owner of each, so it runs only when the index has
    // nothing for this person.
    if (!FBoFillNodesByEmployeeIndex(persona)) FillNodesByEmployee(persona);
}

// Keeps the field objects of one dataset, and ds records which one, so that NewEmployeeFileNode
// can tell whether they belong to the dataset it was given. They are good only while that dataset
// keeps its fields.
void TFrmVestrel::TCamposAdjunto::Leer(TDataSet* d) {
    ds = d;
    RadTabl = d->FieldByName(QStringLiteral("RAD_TABL"));
    RadCont = d->FieldByName(QStringLiteral("RAD_CONT"));
    AdjCont = d->FieldByName(QStringLiteral("ADJ_CONT"));
    TipDocu = d->FieldByName(QStringLiteral("TIP_DOCU"));
    AdjNomb = d->FieldByName(QStringLiteral("ADJ_NOMB"));
    AdjGuid = d->FieldByName(QStringLiteral("ADJ_GUID"));
    ProCodi = d->FieldByName(QStringLiteral("PRO_CODI"));
    NomProg = d->FieldByName(QStringLiteral("NOM_PROG"));
    CodEmpr = d->FieldByName(QStringLiteral("COD_EMPR"));
}

// Each child added on its own tells the tree's view; the nodes of a run go in
// together when it ends, however it ends.
struct TFrmVestrel::THijosDeCorrida {
    TTreeNode* padre;
    QList<QTreeWidgetItem*> nodos;
    // Being a destructor, it also runs when a row throws: the nodes built so far are shown and
    // become the parent's property instead of leaking.
    ~THijosDeCorrida() { padre->addChildren(nodos); }
};

void TFrmVestrel::RecorrerConProgreso(SClientDataSet* ds, const std::function<void()>& porFila) {
    FCamposAdjunto.Leer(ds);
    const QString adjuntando = QStringLiteral("Adjuntando......");
    struct Olvidar {
        TFrmVestrel* f;
        ~Olvidar() { f->FCamposAdjunto = {}; }
    } olvidar{this};
    TProgresoDeCorrida progreso(this);
    progreso->Inicializar(ds->RecordCount(), true);
    progreso->MensajeDelProceso(kVerificando);
    for (ds->First(); !ds->Eof(); ds->Next()) {
        progreso->EmpleadoActual(FCamposAdjunto.RadCont->AsFloat(), adjuntando);
        porFila();
        progreso->EmpleadoActualTerminado();
    }
    progreso->Finalizar();
}

bool TFrmVestrel::FBoFillNodesByEmployeeIndex(TTreeNode* vNodo) {
    SClientDataSet* ds = DtmVestrel->SClntInfoIndexados;
    ds->Close();
    ds->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(Application.Tag);
    ds->Params.ParamByName(QStringLiteral("P_COD_USUA")).SetAsString(gStUsuario);
    // The person number is the index key, so the rows returned need no owner check before they
    // become nodes.
    ds->Params.ParamByName(QStringLiteral("P_KEY_INDX")).SetAsFloat(StrToFloat(EdtIdentificacion->text()));
    ds->Open();
    // False tells the caller to fall back to the full search; no node has been added at this
    // point.
    if (ds->RecordCount() <= 0) return false;
    // Declared before the run so that it outlives it and inserts the collected nodes once, after
    // the last row.
    THijosDeCorrida hijos{vNodo, {}};
    RecorrerConProgreso(ds, [&] { hijos.nodos.append(NewEmployeeFileNode(vNodo, ds)); });
    return true;
}

void TFrmVestrel::FillNodesByEmployee(TTreeNode* vNodo) {
    const double buscado = StrToFloat(EdtIdentificacion->text());
    SClientDataSet* ds = DtmVestrel->SClntDtStInfoAdjuntos;
    ds->Close();
    ds->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(Application.Tag);
    ds->Params.ParamByName(QStringLiteral("P_COD_USUA")).SetAsString(gStUsuario);
    ds->Open();
    THijosDeCorrida hijos{vNodo, {}};
    RecorrerConProgreso(ds, [&] {
        // The company is taken from the row and not from Application.Tag, so the group is searched
        // under the company it is stored with.
        const double duenio =
            DtmVestrel->GetDocumentFromOrigenTable(Entero(FCamposAdjunto.CodEmpr), Entero(FCamposAdjunto.RadCont));
        // Comparing doubles for equality works because these are whole numbers, exact up to
        // 9007199254740992. A file whose owner could not be identified yields 0 and so matches
        // only a search for 0.
        if (duenio == buscado) hijos.nodos.append(NewEmployeeFileNode(vNodo, ds));
    });
}

TTreeNode* TFrmVestrel::AddEmployeeFileNode(TTreeNode* vNodo, TDataSet* pInfoData) {
    // For adding a single file outside a run: the node is attached at once and the tree repaints
    // for it. The runs call NewEmployeeFileNode directly and insert their nodes together.
    TTreeNode* n = NewEmployeeFileNode(vNodo, pInfoData);
    vNodo->addChild(n);
    return n;
}

TTreeNode* TFrmVestrel::NewEmployeeFileNode(TTreeNode* vNodo, TDataSet* pInfoData) {
    // Inside a search run the fields were looked up once; otherwise now.
    TCamposAdjunto propios;
    if (FCamposAdjunto.ds != pInfoData) propios.Leer(pInfoData);
    const TCamposAdjunto& c = FCamposAdjunto.ds == pInfoData ? FCamposAdjunto : propios;
    TKEYGnAdjun k;
    if (const TRecInfoPersona* p = vNodo->Data<TRecInfoPersona>()) k.CodEmpl = p->CodEmpl;
    k.CodEmpr = Application.Tag;
    k.RadTabl = Texto(c.RadTabl);
    k.RadCont = Entero(c.RadCont);
    k.AdjCont = Entero(c.AdjCont);
    k.TipDocu = Entero(c.TipDocu);
    k.AdjNomb = Texto(c.AdjNomb);
    k.AdjGUID = Texto(c.AdjGuid);
    // Built in one allocation: one node per attachment of a search.
    const QString texto = k.AdjNomb % QLatin1Char('[') % Texto(c.ProCodi) % QLatin1Char('-') % Texto(c.NomProg) %
                          QLatin1Char(']');
    return NewNode(2, std::move(k), texto);
}

// ---------------------------------------------------------------------- frame

// Aligned to the client area of whatever widget the form is placed in.
void TFrmVestrel::FillParent() {
    // Without a parent the form keeps its present geometry.
    if (QWidget* p = parentWidget()) setGeometry(p->rect());
}

bool TFrmVestrel::event(QEvent* e) {
    bool handled = false;
    // Exceptions are handled inside Run because Qt does not support their passing through its
    // event dispatch; in that case handled stays false.
    Application.Run([&] {
        // Sent while parentWidget still gives the old parent, the last moment to take the filter
        // off it. ParentChange follows with the new parent in place, and there the filter is
        // installed and the form first sized. Otherwise the form would go on receiving the events
        // of a widget it has left.
        if (e->type() == QEvent::ParentAboutToChange) {
            if (QWidget* p = parentWidget()) p->removeEventFilter(this);
        } else if (e->type() == QEvent::ParentChange) {
            if (QWidget* p = parentWidget()) {
                p->installEventFilter(this);
                FillParent();
            }
        }
        handled = TFrmFormaProcesos::event(e);
    });
    return handled;
}

bool TFrmVestrel::eventFilter(QObject* watched, QEvent* e) {
    if (watched == parentWidget()) {
        Application.Run([&] {
            if (e->type() == QEvent::Resize) FillParent();
        });
        return false;
    }
    // The product label and the floating hints are watched by the process form.
    return TFrmFormaProcesos::eventFilter(watched, e);
}
