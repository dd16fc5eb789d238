#include "forms/FormaProcesos.h"
#include "core/Forms.h"
#include "system/JustOne.h"

#include <algorithm>

#include "core/Application.h"
#include "core/Dialogs.h"
#include "core/FormatSettings.h"
#include "resources/Glyphs.h"
#include "system/IniFiles.h"
#include "system/Machine.h"
#include "system/Paths.h"
#include "system/Registry.h"
#include "forms/Session.h"
#include "forms/SiblingLibs.h"
#include "controls/KNavegador.h"
#include "controls/KNotas.h"
#include "controls/KPField.h"
#include "controls/KSDBQbe.h"
#include "controls/KsCmCod.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "data/SDataSource.h"
#include "dialogs/UDlgDependInfo.h"
#include "dialogs/UDlgDigiflags.h"
#include "dialogs/UGnAcerc.h"
#include "language/KLngDefi.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

using namespace FormaProcesos;

// ---- small pieces -------------------------------------------------------------

TKPanel::TKPanel(QWidget* parent) : QLabel(parent) {
    // A label does not fill its own background by default; without this the colour given by
    // SetColor would not be seen.
    setAutoFillBackground(true);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    SetColor(clBtnFace);
}

// The colour is kept twice, in FColor as given and in the palette as Qt paints it, so changes
// should come through here to keep the two equal.
void TKPanel::SetColor(TColor c) {
    FColor = c;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(c));
    setPalette(p);
}

namespace {

// A menu item kept in the process-wide component list: freeing the entry
// removes the item from its menu.
class TMenuItem : public TComponent {
public:
    VESTREL_COMPONENT(TMenuItem)
    TMenuItem(TComponent* owner, QAction* action) : TComponent(owner), Action(action) {}
    // The QPointer becomes null if the menu has already deleted the action, so the order in which
    // menu and entry are freed does not matter.
    ~TMenuItem() override { delete Action.data(); }
    QPointer<QAction> Action;
};

// The screen cursor back to the default.
void CursorPorDefecto() {
    Screen.SetCursor(0);
}
void CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }

// Compares exact class names, so a grid class with another name does not count as one. A null
// object gives false, which lets callers pass the focus widget without testing it.
bool EsGrilla(const QObject* o) {
    const auto* c = dynamic_cast<const TComponent*>(o);
    if (!c) return false;
    const QString n = c->ClassName();
    return n == QLatin1String("TDBGrid") || n == QLatin1String("TCorvaneDBgrid");
}

const QString kTextoSinUsuario = QStringLiteral("No Existe Usuario de Conexión a CorvanE!!");
const QString kTextoBloqueado = QStringLiteral("Verifique Permisos de Usuarios y Empresas. Bloqueado Acceso!");
const QString kSinDatosParaExportar = QStringLiteral("No hay datos para exportar: la lista está vacía.");
constexpr unsigned kIconoError = 0x10;

}  // namespace

const QString TFrmFormaProcesos::kCaptionInactivo = QStringLiteral("CorvanE");
const QString TFrmFormaProcesos::kSinEmpresa = QStringLiteral("Usuario No tiene permiso de acceso a ésta empresa!!!");

// ---- creation -------------------------------------------------------------------

TFrmFormaProcesos::TFrmFormaProcesos(TComponent* owner, QWidget* parent) : TFrmCliAncestro(owner, parent) {
    // The form must see keys before the focused control for its Tab handling to work.
    KeyPreview = true;
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // First of all: a second instance ends here.
    PBJustOne1 = new TPBJustOne(this);
    PBJustOne1->Name = QStringLiteral("PBJustOne1");
    CrearComponentes();
    // Comes after CrearComponentes because it adds to the parameters menu and adjusts the scroll
    // area made there.
    Application.Run([&] { GnProceFormCreate(this); });
}

TFrmFormaProcesos::~TFrmFormaProcesos() {
    // The listener's callback holds this form, so it is removed before anything is torn down; a
    // modal dialog opened later would otherwise call into a destroyed object.
    if (FModalListener >= 0) RemoveModalListener(FModalListener);
    // The application handlers hold this form as well. They are cleared only if this form set
    // them, so one destroyed before FormCreate does not wipe handlers that belong to someone else.
    if (FEventosAsignados) {
        Application.OnException = nullptr;
        Application.OnHint = nullptr;
    }
    DoDestroy();
}

void TFrmFormaProcesos::CrearComponentes() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    MnMnuPrincipal = new QMenuBar(this);
    MnMnuPrincipal->setObjectName(QStringLiteral("MnMnuPrincipal"));
    ExportarDatos1 = MnMnuPrincipal->addMenu(QStringLiteral("E&xportar Datos"));
    ExportarDatos1->setObjectName(QStringLiteral("ExportarDatos1"));
    Texto1 = ExportarDatos1->addAction(QStringLiteral("&Texto"));
    Texto1->setObjectName(QStringLiteral("Texto1"));
    XML1 = ExportarDatos1->addAction(QStringLiteral("&XML"));
    XML1->setObjectName(QStringLiteral("XML1"));
    MnuParametros = MnMnuPrincipal->addMenu(QStringLiteral("&Parámetros"));
    MnuParametros->setObjectName(QStringLiteral("MnuParametros"));
    MnuIGnDigif = MnuParametros->addAction(QStringLiteral("Digi&Flags"));
    MnuIGnDigif->setObjectName(QStringLiteral("MnuIGnDigif"));
    Vacio01 = MnMnuPrincipal->addAction(QString(40, QLatin1Char(' ')));
    Vacio01->setObjectName(QStringLiteral("Vacio01"));
    raiz->setMenuBar(MnMnuPrincipal);
    connect(Texto1, &QAction::triggered, this, Guarded([this] { Texto1Click(this); }));
    connect(XML1, &QAction::triggered, this, Guarded([this] { XML1Click(this); }));
    connect(MnuIGnDigif, &QAction::triggered, this, Guarded([this] { MnuIGnDigifClick(this); }));

    // Top band: notes button and company selector, product image.
    GridPanel1 = new QWidget(this);
    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    auto* banda = new QHBoxLayout(GridPanel1);
    banda->setContentsMargins(2, 2, 2, 2);
    PnlMenu = new QWidget(GridPanel1);
    PnlMenu->setObjectName(QStringLiteral("PnlMenu"));
    auto* menu = new QHBoxLayout(PnlMenu);
    menu->setContentsMargins(0, 0, 0, 0);
    NotasCorvane = new TKNotas(this, PnlMenu);
    NotasCorvane->Name = QStringLiteral("NotasCorvane");
    cmbEmpresa = new TKsCmbCodigo(this, PnlMenu);
    cmbEmpresa->Name = QStringLiteral("cmbEmpresa");
    cmbEmpresa->SetStyle(csDropDownList);
    {
        QFont f = cmbEmpresa->font();
        f.setBold(true);
        cmbEmpresa->setFont(f);
        QPalette p = cmbEmpresa->palette();
        p.setColor(QPalette::Base, ToQColor(clInfoBk));
        cmbEmpresa->setPalette(p);
        cmbEmpresa->setMinimumWidth(260);
    }
    menu->addWidget(NotasCorvane);
    menu->addWidget(cmbEmpresa);
    menu->addStretch();
    PnlCorvanE = new QWidget(GridPanel1);
    PnlCorvanE->setObjectName(QStringLiteral("PnlCorvanE"));
    auto* marca = new QHBoxLayout(PnlCorvanE);
    marca->setContentsMargins(0, 0, 0, 0);
    ImgCorvanE = new QLabel(QStringLiteral("CorvanE"), PnlCorvanE);
    ImgCorvanE->setObjectName(QStringLiteral("ImgCorvanE"));
    ImgCorvanE->installEventFilter(this);
    marca->addWidget(ImgCorvanE);
    banda->addWidget(PnlMenu, 1);
    banda->addWidget(PnlCorvanE);
    raiz->addWidget(GridPanel1);
    connect(cmbEmpresa, qOverload<int>(&QComboBox::activated), this, Guarded([this] { cmbEmpresaChange(cmbEmpresa); }));
    NotasCorvane->OnClick = [this](TComponent* s) { NotasCorvaneClick(s); };

    // Work area.
    PnlFrmPrncpal = new QWidget(this);
    PnlFrmPrncpal->setObjectName(QStringLiteral("PnlFrmPrncpal"));
    auto* trabajo = new QVBoxLayout(PnlFrmPrncpal);
    trabajo->setContentsMargins(0, 0, 0, 0);
    ScBFrm = new QScrollArea(PnlFrmPrncpal);
    ScBFrm->setObjectName(QStringLiteral("ScBFrm"));
    ScBFrm->setWidgetResizable(true);
    ScBFrm->setFrameShape(QFrame::NoFrame);
    trabajo->addWidget(ScBFrm, 1);
    Panel3 = new QWidget(PnlFrmPrncpal);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* progreso = new QHBoxLayout(Panel3);
    progreso->setContentsMargins(0, 0, 0, 0);
    ProgressBar1 = new QProgressBar(Panel3);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(8);
    progreso->addWidget(ProgressBar1);
    trabajo->addWidget(Panel3);
    Panel2 = new QWidget(PnlFrmPrncpal);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(36);
    PnlOkCancel = new QWidget(Panel2);
    PnlOkCancel->setObjectName(QStringLiteral("PnlOkCancel"));
    auto* botones = new QHBoxLayout(PnlOkCancel);
    botones->setContentsMargins(2, 2, 2, 2);
    KSDBQbe1 = new TKSDBQbe(this, PnlOkCancel);
    KSDBQbe1->Name = QStringLiteral("KSDBQbe1");
    KSDBQbe1->setText(QStringLiteral("&Selección"));
    KSDBQbe1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    KSDBQbe1->setFixedSize(96, 28);
    BitBtnAcepta = new QPushButton(QStringLiteral("&Aceptar"), PnlOkCancel);
    BitBtnAcepta->setObjectName(QStringLiteral("BitBtnAcepta"));
    BitBtnAcepta->setDefault(true);
    BitBtnAyuda = new QPushButton(QStringLiteral("Ay&uda"), PnlOkCancel);
    BitBtnAyuda->setObjectName(QStringLiteral("BitBtnAyuda"));
    BitBtnAyuda->setVisible(false);
    BitBtnCancela = new QPushButton(QStringLiteral("&Cancelar"), PnlOkCancel);
    BitBtnCancela->setObjectName(QStringLiteral("BitBtnCancela"));
    BitBtnCancela->setVisible(false);
    for (QWidget* w : {static_cast<QWidget*>(KSDBQbe1), static_cast<QWidget*>(BitBtnAcepta),
                       static_cast<QWidget*>(BitBtnAyuda), static_cast<QWidget*>(BitBtnCancela)})
        botones->addWidget(w);
    PnlOkCancel->adjustSize();
    trabajo->addWidget(Panel2);
    raiz->addWidget(PnlFrmPrncpal, 1);
    connect(BitBtnCancela, &QPushButton::clicked, this, Guarded([this] { BitBtnCancelaClick(this); }));
    connect(BitBtnAyuda, &QPushButton::clicked, this, Guarded([this] { BitBtnAyudaClick(this); }));

    // Status line.
    PnlStatus = new QWidget(this);
    PnlStatus->setObjectName(QStringLiteral("PnlStatus"));
    auto* estado = new QHBoxLayout(PnlStatus);
    estado->setContentsMargins(0, 0, 0, 0);
    estado->setSpacing(1);
    PD = new TKPanel(PnlStatus);
    PD->setObjectName(QStringLiteral("PD"));
    PD->SetCaption(kCaptionInactivo);
    pnlEmpresa = new TKPanel(PnlStatus);
    pnlEmpresa->setObjectName(QStringLiteral("pnlEmpresa"));
    auto* empresa = new QHBoxLayout(pnlEmpresa);
    empresa->setContentsMargins(2, 0, 2, 0);
    dbtEmpresa = new QLabel(pnlEmpresa);
    dbtEmpresa->setObjectName(QStringLiteral("dbtEmpresa"));
    empresa->addWidget(dbtEmpresa);
    pnlUsuario = new TKPanel(PnlStatus);
    pnlUsuario->setObjectName(QStringLiteral("pnlUsuario"));
    pnlPrograma = new TKPanel(PnlStatus);
    pnlPrograma->setObjectName(QStringLiteral("pnlPrograma"));
    PnlMotor = new TKPanel(PnlStatus);
    PnlMotor->setObjectName(QStringLiteral("PnlMotor"));
    PnlMotor->setFixedWidth(16);
    estado->addWidget(PD, 3);
    estado->addWidget(pnlEmpresa, 2);
    estado->addWidget(pnlUsuario, 1);
    estado->addWidget(pnlPrograma, 1);
    estado->addWidget(PnlMotor);
    raiz->addWidget(PnlStatus);

    // Data components.
    DCOMCnction = new SDCOMConnection(this);
    DCOMCnction->Name = QStringLiteral("DCOMCnction");
    CdsTemporal = new SClientDataSet(this);
    CdsTemporal->Name = QStringLiteral("CdsTemporal");
    CdsTemporal->ProviderName = QStringLiteral("DtsPTemporal");
    CdsTemporal->SetRemoteServer(DCOMCnction);
    QryGnUempr = new SClientDataSet(this);
    QryGnUempr->Name = QStringLiteral("QryGnUempr");
    QryGnUempr->ProviderName = QStringLiteral("DtsPGnUempr");
    QryGnUempr->SetRemoteServer(DCOMCnction);
    QryGnUempr->SetCommandText(QStringLiteral("select * from gn_uempr where cod_usua  = :P_COD_USUA"));
    DtsFrm = new SDataSource(this);
    DtsFrm->Name = QStringLiteral("DtsFrm");
    CdsGnEmpre = new SClientDataSet(this);
    CdsGnEmpre->Name = QStringLiteral("CdsGnEmpre");
    CdsGnEmpre->ProviderName = QStringLiteral("DtsGnEmpre");
    CdsGnEmpre->SetRemoteServer(DCOMCnction);
    CdsGnEmpre->Params.CreateParam(TFieldType::ftSmallint, QStringLiteral("PSM_COD_EMPR"));

    // The modal guard follows every modal dialog of the process.
    FModalListener = AddModalListener([this](bool comienza) { ModalCambio(comienza); });
}

void TFrmFormaProcesos::GnProceFormCreate(TComponent* Sender) {
    (void)Sender;
    // A list from an earlier form is freed together with its entries. On the first run the pointer
    // is null and the delete does nothing.
    delete gKListComponents;
    gKListComponents = new TKListComponents;

    // "Librerías Vinculadas" under the parameters menu, after "Digi&Flags".
    int i = gKListComponents->Add();
    MnuParametrosDependInfo = MnuParametros->addAction(QStringLiteral("Librerías Vinculadas"));
    MnuParametrosDependInfo->setObjectName(QStringLiteral("MnuParametrosDependInfo"));
    auto* item = new TMenuItem(this, MnuParametrosDependInfo);
    item->Name = QStringLiteral("MnuParametrosDependInfo");
    gKListComponents->SetItem(i, item);
    connect(MnuParametrosDependInfo, &QAction::triggered, this, Guarded([this] {
        // The dialog is made anew for each click and freed when the handler ends, also if
        // ShowModal throws.
        std::unique_ptr<TDlgDependInfo> dlg(new TDlgDependInfo(this));
        dlg->ShowModal();
    }));

    i = gKListComponents->Add();
    auto* lng = new TKLngDefi(this);
    // The language start finds this component by exactly this name, so the two have to change
    // together.
    lng->Name = QStringLiteral("KLngDefiCorvane");
    gKListComponents->SetItem(i, lng);

    // ScBFrm is anchored to the left, top and right of the work area.
    ScBFrm->setSizePolicy(QSizePolicy::Expanding, ScBFrm->sizePolicy().verticalPolicy());
}

// ---- session start ----------------------------------------------------------------

IAppServer& TFrmFormaProcesos::Servidor() { return DCOMCnction->AppServer(); }

void TFrmFormaProcesos::Conectar() { DCOMCnction->SetConnected(true); }

// The order matters: ConfigurarSesion fills in the connection and the user that Conectar and the
// login need, and the login's answer feeds the permission check and the company list.
void TFrmFormaProcesos::FormCreate(TComponent* Sender) {
    (void)Sender;
    Application.Title = NotasCorvane->TituloForma;
    gLsDigiflags = std::make_unique<QStringList>();
    // The machine may have no IPv4 address: the address is then empty.
    gStIPMaquina = ObtenerDireccionesIP().value(0);
    KSDBQbe1->SetFlat(false);
    DecorarComponentes();
    ConfigurarSesion();
    AsignarEventosAplicacion();

    QString error;
    Conectar();
    // With a protocol other than DCOM the connection carries no computer name, so the application
    // server is named through this call, before the login.
    if (gStProtocolo != QLatin1String("DCOM")) {
        QVariantList args{gStProtocolo, gStServidor};
        Servidor().Call(QStringLiteral("Set_Appserver"), args);
    }
    // The server reads these values by position, so their order must not change.
    const QVariantList solicitud{gStLoginValor1,
                                 gStUsuario,
                                 gStLoginValor2Sesion,
                                 gStTipoUsuario,
                                 StrToInt(gStEmpresa),
                                 gStPrograma,
                                 gStIPMaquina,
                                 gStProtocolo};
    // Elements 1 and 2 are output slots: the answer list and the error text are read back from
    // them after the call.
    QVariantList args{QVariant(solicitud), QVariant(QVariantList()), QVariant(error)};
    const QVariant r = Servidor().Call(QStringLiteral("ProgramLogin"), args);
    const int R = r.toInt();
    // Reading with value() gives an empty variant past the end, so an answer shorter than expected
    // reads as blank texts and false instead of failing.
    const QVariantList res = args.value(1).toList();
    error = args.value(2).toString();
    // Result 1 ends the start with the server's own text. Result 2 is not refused yet: it depends
    // on the launch hand-off below.
    if (R == 1) throw Exception(QStringLiteral("Error al iniciar sesión: ") + error);

    // Launch hand-off: the suite's menu left a value in the parameter library
    // or in the registry; both are consumed, only their presence counts.
    ListaBeforePost = std::make_unique<std::vector<TBeforePostEntry>>();
    QString P;
    bool cargada = false;
    P = ZluGetParams(cargada);
    // Emptied once read, so the value serves for one start.
    if (cargada) ZluSetParams(QString());
    QString V;
    {
        TRegistry reg(0x000F013F);
        reg.RootKey = HKEY_CURRENT_USER;
        // Both tests must succeed before the value is read; otherwise V stays empty, which counts
        // as no hand-off. The key is opened, not created.
        if (reg.KeyExists(QStringLiteral("ZiRizUruzUve")) && reg.OpenKey(QStringLiteral("ZiRizUruzUve"), false)) {
            V = reg.ReadString(QStringLiteral("CusVerK"));
            reg.WriteString(QStringLiteral("CusVerK"), QString());
        }
        reg.CloseKey();
    }
    // One of the two hand-off values is enough to go on, and with a result other than 2 neither is
    // needed.
    if (P.isEmpty() && V.isEmpty() && R == 2)
        throw Exception(QStringLiteral(
            "No ha ejecutado el programa a través del Menú CORVANE VUV o el tiempo de sesión ha sido superado."));

    // A refused session stops here, before the session globals are replaced and before any query
    // is opened.
    if (!FBoValidarSesion(res.value(3).toString(), res.value(4).toBool(), res.value(5).toBool())) {
        Application.Terminate();
        return;
    }
    Application.Title = NotasCorvane->TituloForma;
    gStMotor = res.value(0).toString();
    // Must come before PgnVerificarPermisos, which works on the session text the server returned
    // and not on the one the program was launched with.
    gStSesionHost = res.value(11).toString();
    PgnVerificarPermisos();
    // The notes and lookup components need their server before ActualizarGlyphNotas asks whether
    // there are notes.
    AsignarServidorComponentes();

    if (res.value(6).toBool()) {
        // The steps build on one another: the list is filled, a company selected in it, the date
        // format set, and then the first query opened for that company in that format.
        LlenarEmpresas(LeerCommaText(res.value(7).toString()), LeerCommaText(res.value(8).toString()));
        SeleccionarEmpresaInicial();
        AsignarFormatoFecha(res.value(13).toString());
        AbrirConsultaInicial();
        InicializarCursorAyuda();
        ActualizarGlyphNotas();
        gStSvrVersion = res.value(9).toString();
        gStSvrDate = res.value(10).toString();
        // Read only when the answer is long enough to contain it; with a shorter answer gBoTraza
        // keeps its value instead of being forced to false.
        if (res.size() >= 16) gBoTraza = res.value(15).toBool();
        // Follows the reading of gBoTraza, since the colour of the engine panel depends on it.
        MostrarEstadoConexion(res.value(0).toString(), res.value(1).toString(), res.value(2).toString());
        InicializarIdioma();
    } else {
        // Without companies the form stays open, but no query is opened and no text is translated.
        MessageBox(QStringLiteral("El Usuario ") + QLatin1Char('"') + gStUsuario + QLatin1Char('"') +
                       QStringLiteral(" no tiene permisos para la(s) empresa(s) del sistema."),
                   Application.Title, kIconoError);
    }
}

QStringList TFrmFormaProcesos::ObtenerDireccionesIP() { return GetIPv4Addresses(); }

void TFrmFormaProcesos::ConfigurarSesion() {
    gStUsuarioWindows = GetWindowsUserName().left(254);
    // The Windows user name is cut to 254 characters.
    gBoFiltroHostCampo = false;
    if (!KDBQBE::Trim(gStFiltroHost).isEmpty()) {
        const QString filtro = KDBQBE::Trim(gStFiltroHost.toUpper());
        if (TDataSet* ds = KSDBQbe1->Dataset()) {
            for (TField* f : ds->Fields()) {
                // The host's filter counts when it mentions some field of the query's dataset.
                // Both sides are upper-cased, so a filter "and cod_x = 5" matches the field COD_X;
                // one match is enough.
                if (filtro.contains(f->FieldName().toUpper())) {
                    gBoFiltroHostCampo = true;
                    break;
                }
            }
        }
    }
    // Cleared first, so a value the host did not give is empty in the login instead of being left
    // over.
    gStUsuario.clear();
    gStLoginValor2Sesion.clear();
    gStEmpresa.clear();
    if (!gStUsuarioHost.isEmpty()) {
        gStUsuario = gStUsuarioHost;
        pnlUsuario->SetCaption(gStUsuario + QLatin1Char(':') + gStUsuarioWindows);
        NotasCorvane->Usuario = gStUsuario;
    }
    if (!gStLoginValor2.isEmpty()) gStLoginValor2Sesion = gStLoginValor2;
    if (!gStSesionHost.isEmpty()) {
        // The session text is split into type, company and position. A text without a user type is
        // refused with an exception, before any connection is made.
        const TSessionLayout l = ParseSessionString(gStSesionHost);
        if (l.tipo.isEmpty()) throw Exception(QStringLiteral("Tipo de Usuario Inválido"));
        gSmPosTipoUsuario = l.posicion;
        gStEmpresa = l.empresa;
        // The company at launch is kept apart because gStEmpresa follows the selector;
        // ColorearPanelesEstado compares the two.
        gStEmpresaInicial = gStEmpresa;
        gStTipoUsuario = l.tipo;
    }

    // The DCOM settings are written first and the .NET ones emptied, so nothing from an earlier
    // configuration remains; the block below then replaces them for the other protocols.
    DCOMCnction->ComputerName = gStServidor;
    DCOMCnction->SetServerGUID(gStServerGUID);
    DCOMCnction->SetServerName(gStServerName);
    DCOMCnction->SetServerGUIDNet(QString());
    DCOMCnction->SetServerNameNet(QString());
    DCOMCnction->SetPublicKeyToken(QString());
    if (gStProtocolo != QLatin1String("DCOM")) {
        DCOMCnction->ComputerName.clear();
        DCOMCnction->SetServerGUID(gStServerGUIDNet);
        DCOMCnction->SetServerGUIDNet(gStServerGUIDNet);
        DCOMCnction->SetServerName(gStServerNameNet);
        DCOMCnction->SetServerNameNet(gStServerNameNet);
        DCOMCnction->SetPublicKeyToken(gStPublicKeyToken);
    }
}

void TFrmFormaProcesos::AsignarEventosAplicacion() {
    Application.OnHint = [this] { MostrarAyuda(this); };
    Application.OnException = [this](const Exception& e) { AppException(this, &e); };
    // Tells the destructor that the application holds callbacks to this form.
    FEventosAsignados = true;
}

bool TFrmFormaProcesos::FBoValidarSesion(const QString& mensaje, bool rechazada, bool otra) {
    (void)otra;
    // The missing user is checked first, since a refusal by the server means little without one.
    if (gStUsuario.isEmpty()) {
        MessageBox(QStringLiteral("CorvanE") + QLatin1Char('\r') + kTextoSinUsuario, QString(), kIconoError);
        return false;
    }
    if (rechazada) {
        try {
            MessageBox(QStringLiteral("CorvanE") + QLatin1Char('\r') + mensaje, NotasCorvane->TituloForma, kIconoError);
        } catch (...) {
            // If the server's text cannot be shown, a fixed text takes its place, so the user
            // still learns that access is blocked.
            MessageBox(QStringLiteral("CorvanE") + QLatin1Char('\r') + kTextoBloqueado, NotasCorvane->TituloForma,
                       kIconoError);
        }
        return false;
    }
    return true;
}

void TFrmFormaProcesos::PgnVerificarPermisos() {
    // Starts at false, so without a user no rights remain from before; the permissions are taken
    // over only when a user is known.
    gBoUsuarioTipoA = false;
    const TPermisos p = EvaluarPermisos(gStUsuario, gStSesionHost, gSmPosTipoUsuario);
    if (!gStUsuario.isEmpty()) {
        gStPermiso1 = p.permiso1;
        gStPermiso2 = p.permiso2;
        gBoUsuarioTipoA = p.usuarioTipoA;
    }
    if (p.acceso) {
        // The buttons are set from the permissions just stored, so this has to follow their
        // assignment.
        PEjePerm();
        return;
    }
    ShowMessage(QStringLiteral("El Usuario No Tiene Permiso Para Acceder Al Programa"));
    Application.Terminate();
}

void TFrmFormaProcesos::PEjePerm() {
    // The answer may be empty, meaning the permissions say nothing about the buttons; they then
    // keep their state.
    if (const auto habilitar = BotonesHabilitados(gStPermiso1, gStPermiso2)) {
        BitBtnAcepta->setEnabled(*habilitar);
        KSDBQbe1->setEnabled(*habilitar);
    }
}

void TFrmFormaProcesos::LlenarEmpresas(const QStringList& codigos, const QStringList& nombres) {
    // Clearing and filling a combo box changes its index; the signals are held back so that no
    // listener sees a half-filled list.
    const QSignalBlocker bloqueo(cmbEmpresa);
    // The codes are cleared along with the names because cmbEmpresaChange takes the code at the
    // selected index: entry i of one must belong to entry i of the other.
    cmbEmpresa->CodigosRef().clear();
    cmbEmpresa->clear();
    // Codes and names pair by position: a list longer than the other has no
    // partner for its extra entries.
    const qsizetype n = std::min(codigos.size(), nombres.size());
    QStringList codes, items;
    for (qsizetype i = 0; i < n; ++i) {
        codes << codigos[i];
        items << nombres[i];
    }
    cmbEmpresa->SetCodigos(codes);
    cmbEmpresa->SetItems(items);
}

void TFrmFormaProcesos::SeleccionarEmpresaInicial() {
    // Selecting does not run the company change: the start runs it once itself.
    const QSignalBlocker bloqueo(cmbEmpresa);
    const qsizetype i = cmbEmpresa->Codigos().indexOf(gStEmpresa);
    // When the launch company is not among the permitted ones, the first in the list is selected.
    cmbEmpresa->SetItemIndex(i >= 0 ? int(i) : 0);
}

void TFrmFormaProcesos::AsignarFormatoFecha(const QString& formato) {
    QDate d;
    // The client date is text in the old format, so it must be parsed before the format changes
    // and written back after. A text that cannot be parsed is left untouched.
    const bool leida = TryStrToDate(gStFechaCliente, d);
    FormatSettings.ShortDateFormat = formato;
    if (leida) gStFechaCliente = DateTimeToStr(d.startOfDay());
    KSDBQbe1->SetFormatoFecha(formato);
    // Covers two levels: the application's own components and the components those own. Anything
    // nested deeper keeps its format.
    for (TComponent* c : Application.Components()) {
        if (auto* q = dynamic_cast<TKSDBQbe*>(c)) q->SetFormatoFecha(formato);
        for (TComponent* h : c->Components())
            if (auto* q = dynamic_cast<TKSDBQbe*>(h)) q->SetFormatoFecha(formato);
    }
}

void TFrmFormaProcesos::AbrirConsultaInicial() {
    KSDBQbe1->Inicializar(false);
    // Sets Application.Tag, which is read below. With a host condition pending it prepares the
    // company but leaves the first query to this method.
    cmbEmpresaChange(cmbEmpresa);
    auto* cds = dynamic_cast<TClientDataSet*>(KSDBQbe1->Dataset());
    if (gBoFiltroHostCampo && cds) {
        // The host condition begins with AND: it follows the company after a blank.
        const QString empresa = IntToStr(Application.Tag);
        // The query's Tag tells whether its SQL already has a WHERE: 0 starts one, another value
        // continues with AND. With Tag 0, company 7 and host filter "AND X = 1", the added text is
        // " WHERE COD_EMPR = 7 AND X = 1".
        cds->SetCommandText(cds->CommandText() +
                            (KSDBQbe1->Tag == 0 ? QStringLiteral(" WHERE COD_EMPR = ") : QStringLiteral(" AND COD_EMPR = ")) +
                            empresa + QLatin1Char(' ') + gStFiltroHost);
        cds->Open();
        // The host condition applies to this first opening; with the flag down, later company
        // changes run Kquery as usual.
        gBoFiltroHostCampo = false;
    }
}

void TFrmFormaProcesos::InicializarCursorAyuda() {
    QCursor ayuda;
    // If the cursor resource cannot be loaded, the help cursor entry stays as it was.
    if (LoadCursorResource(QStringLiteral("AYUDA"), ayuda)) Screen.SetCursors(kCursorAyuda, ayuda);
    Screen.SetCursor(0);
    pnlPrograma->SetCaption(gStPrograma);
}

void TFrmFormaProcesos::MostrarEstadoConexion(const QString& motor, const QString& base, const QString& servidor) {
    const QString s = TextoEstadoConexion(motor, base, servidor, gStProtocolo);
    // The colour is optional: when ColorMotor gives none, the panel keeps its present one.
    if (const auto color = ColorMotor(motor, gBoTraza)) PnlMotor->SetColor(*color);
    Vacio01->setText(s);
}

void TFrmFormaProcesos::InicializarIdioma() {
    try {
        // Loads the dictionary before the translations below. A failure in the look-ups lands in
        // the catch as well, so a missing language does not stop the start.
        InicLanguage(CdsTemporal, gStUsuario, gStPrograma);
        Traducir(this);
        // Data modules are translated too, since their texts are not part of this form.
        for (TComponent* c : Application.Components())
            if (auto* dm = dynamic_cast<TDataModule*>(c)) Traducir(dm);
    } catch (...) {
        // The texts stay as designed.
    }
}

// ---- company change ------------------------------------------------------------------

void TFrmFormaProcesos::cmbEmpresaChange(TComponent* Sender) {
    (void)Sender;
    const int indice = cmbEmpresa->ItemIndex();
    if (indice >= 0) {
        gStEmpresa = cmbEmpresa->Codigo(indice);
    } else {
        MessageDlg(kSinEmpresa, TMsgDlgType::mtError, mbOK);
        Application.Terminate();
    }
    // Application.Tag is the company as a number. The queries here and in AbrirConsultaInicial
    // read it, so it is set before any of them.
    Application.Tag = StrToInt(gStEmpresa);
    {
        QVariantList args{QVariant(QVariantList{Application.Tag})};
        // The server is told of the company before the datasets below are opened, so that both
        // sides agree on it.
        Servidor().Call(QStringLiteral("AsignaEmpresa"), args);
    }
    // The query-by-example company always follows the selection; with the
    // host's condition pending the first query is opened by the start itself.
    KSDBQbe1->FCodEmpr = IntToStr(Application.Tag);
    // The condition 1=0 is true for no row: the query opens with its columns but no data until the
    // user searches.
    if (!gBoFiltroHostCampo) KSDBQbe1->Kquery(QStringLiteral(" And  1=0"));

    // Closed and reopened because a new parameter value takes effect only on opening.
    CdsGnEmpre->Close();
    CdsGnEmpre->Params.ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(Application.Tag);
    CdsGnEmpre->Open();
    ColorearPanelesEstado();

    if (gLsDigiflags)
        gLsDigiflags->clear();
    else
        gLsDigiflags = std::make_unique<QStringList>();
    // Puts the scratch dataset back to neutral. It runs before use, after use and on failure, so a
    // leftover filter or statement cannot affect the next user.
    auto reiniciar = [this] {
        CdsTemporal->Close();
        CdsTemporal->Filter.clear();
        CdsTemporal->Filtered = false;
        CdsTemporal->SetCommandText(QString());
    };
    reiniciar();
    try {
        CdsTemporal->SetCommandText(QStringLiteral("SELECT COD_VARI FROM GN_DDIGI\r\n"
                                                   "WHERE UPPER(LTRIM(RTRIM(COD_PROG))) = :P_COD_PROG\r\n"));
        // The program code is trimmed and upper-cased on both sides of the comparison, so stored
        // blanks and case do not matter.
        CdsTemporal->Params.ParamByName(QStringLiteral("P_COD_PROG")).SetAsString(KDBQBE::Trim(gStPrograma).toUpper());
        CdsTemporal->Open();
        // The flags are stored trimmed and in upper case, so code that looks one up has to use
        // that form. An empty result leaves the list empty, and the menu item then does nothing.
        for (CdsTemporal->First(); !CdsTemporal->Eof(); CdsTemporal->Next())
            gLsDigiflags->append(KDBQBE::Trim(CdsTemporal->FieldByName(QStringLiteral("COD_VARI"))->AsString()).toUpper());
    } catch (...) {
        // The dataset is reset even on failure, and the error then goes on to the caller.
        reiniciar();
        throw;
    }
    reiniciar();
}

void TFrmFormaProcesos::ColorearPanelesEstado() {
    // The colour comes from comparing the selected company with the one at launch, so this is
    // called after gStEmpresa has changed.
    const TColor c = ColorPanelesEmpresa(gStEmpresa, gStEmpresaInicial);
    for (TKPanel* p : {PD, pnlUsuario, pnlPrograma, pnlEmpresa}) p->SetColor(c);
}

// ---- close, destroy, keys, size ------------------------------------------------------

void TFrmFormaProcesos::FormClose(TCloseAction& action) {
    (void)action;
    // Closing must not depend on the server: if the connection is already lost, the error is
    // dropped and the form closes.
    try {
        QVariantList args{gStPrograma};
        Servidor().Call(QStringLiteral("ActualizarSalidas"), args);
    } catch (...) {
    }
    gLsDigiflags.reset();
}

void TFrmFormaProcesos::FormDestroy() {
    gLsDigiflags.reset();
    // Frees the language component and the menu entry held by the list. The pointer is set to null
    // after it, since language look-ups test it before use.
    delete gKListComponents;
    gKListComponents = nullptr;
}

void TFrmFormaProcesos::FormKeyPress(TComponent* Sender, QChar& Key) {
    (void)Sender;
    if (Key != QLatin1Char('\t')) return;
    // Inside a grid, Tab is left to the grid, which moves between cells with it.
    if (EsGrilla(QApplication::focusWidget())) return;
    const bool atras = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    focusNextPrevChild(!atras);
    // A null key tells keyPressEvent that the key has been used up and must not be passed on.
    Key = QChar();
}

void TFrmFormaProcesos::keyPressEvent(QKeyEvent* e) {
    Application.Run([&] {
        // Qt reports Shift+Tab as a key of its own, Backtab. Both become a tab character here, and
        // FormKeyPress finds the direction from the Shift key.
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
            QChar k = QLatin1Char('\t');
            FormKeyPress(this, k);
            if (k.isNull()) {
                e->accept();
                return;
            }
        }
        // Reached by other keys and by Tab inside a grid, which FormKeyPress leaves unused.
        TFrmCliAncestro::keyPressEvent(e);
    });
}

void TFrmFormaProcesos::FormResize(TComponent* Sender) {
    (void)Sender;
    // Centres the buttons sideways and keeps their height: a form 800 wide and a panel 220 wide
    // give a left of 290.
    PnlOkCancel->move((width() - PnlOkCancel->width()) / 2, PnlOkCancel->y());
}

void TFrmFormaProcesos::resizeEvent(QResizeEvent* e) {
    Application.Run([&] {
        // The base class handles the new size first, then the button panel is placed for it.
        TFrmCliAncestro::resizeEvent(e);
        FormResize(this);
    });
}

namespace {
// value - margin, computed wide and kept within what a window accepts (a
// limit of zero or less means none).
int LimiteVentana(int valor, int margen) {
    // A value of 600 with margin 18 gives 582. A value of 10 would give -8 and becomes 0, meaning
    // no limit. The 64-bit subtraction keeps a very negative value from wrapping round.
    return int(std::clamp<qint64>(qint64(valor) - margen, 0, QWIDGETSIZE_MAX));
}
}  // namespace

void TFrmFormaProcesos::CambiarAltura(int Alto) { SetMaxHeight(LimiteVentana(Alto, 18)); }

// The margins differ: 18 comes off the height, as in CambiarAltura, and 2 off the width.
void TFrmFormaProcesos::CambiarTamano(int Alto, int Ancho) {
    SetMaxHeight(LimiteVentana(Alto, 18));
    SetMaxWidth(LimiteVentana(Ancho, 2));
}

void TFrmFormaProcesos::BitBtnCancelaClick(TComponent* Sender) {
    (void)Sender;
    Close();
}

// ---- help -------------------------------------------------------------------------

void TFrmFormaProcesos::BitBtnAyudaClick(TComponent* Sender) {
    (void)Sender;
    const TAyuda a = BuscarAyuda(gStPrograma);
    // Every outcome but a help file is a message for the user, with its text already chosen by
    // BuscarAyuda.
    if (a.caso != TAyuda::Archivo) {
        MessageDlg(a.mensaje, TMsgDlgType::mtInformation, mbOK);
        CursorPorDefecto();
        return;
    }
    // The help file help.ini names, opened by the system's help viewer.
    ShellOpen(MapWindowsPath(a.archivo));
}

// ---- export -----------------------------------------------------------------------

void TFrmFormaProcesos::ExportarComo(int modo, const QString& extension, const QString& filtro) {
    // Nothing listed: say so instead of writing an empty file.
    TDataSet* ds = DtsFrm->DataSet();
    // An unconnected source, a closed dataset and an empty one all count as nothing to export.
    if (!ds || !ds->Active() || ds->IsEmpty()) {
        MessageDlg(kSinDatosParaExportar, TMsgDlgType::mtInformation, mbOK);
        return;
    }
    Exportar.DefaultExt = extension;
    Exportar.Filter = filtro;
    // The dialog starts with the file name used last. It is stored only when the user confirms, so
    // cancelling keeps the old one.
    QString archivo = Exportar.FileName;
    if (SaveFileDialog(archivo, Exportar.Filter, Exportar.DefaultExt)) {
        Exportar.FileName = archivo;
        ExportarDatos(modo, archivo);
    }
}

void TFrmFormaProcesos::Texto1Click(TComponent* Sender) {
    (void)Sender;
    // The mode decides the format in ExportarDatos: 2 writes XML, and 1 takes the text path.
    ExportarComo(1, QStringLiteral("txt"), QStringLiteral("*.txt|Texto"));
}

void TFrmFormaProcesos::XML1Click(TComponent* Sender) {
    (void)Sender;
    ExportarComo(2, QStringLiteral("xml"), QStringLiteral("*.xml|Archivos XML"));
}

bool TFrmFormaProcesos::FBoCampoExportable(const TField* field) const {
    // Only fields stored in the data are written as text; calculated and lookup fields are left
    // out for every user.
    if (field->FieldKind != TFieldKind::fkData) return false;
    if (gBoUsuarioTipoA) return true;
    // The three ACT_ fields are written only for a type A user. The name is upper-cased first, so
    // its case in the dataset does not matter.
    const QString n = field->FieldName().toUpper();
    return n != QLatin1String("ACT_USUA") && n != QLatin1String("ACT_HORA") && n != QLatin1String("ACT_ESTA");
}

void TFrmFormaProcesos::ExportarDatos(int modo, const QString& archivo) {
    TDataSet* ds = DtsFrm->DataSet();
    if (!ds) return;
    CursorEspera();
    // The destructor puts the cursor back on every way out, including the early returns and
    // exceptions.
    struct Cursor {
        ~Cursor() { CursorPorDefecto(); }
    } cursor;
    if (modo == 2) {
        auto* cds = dynamic_cast<TClientDataSet*>(ds);
        if (cds) cds->SaveToFile(archivo, TDataPacketFormat::dfXML);
        return;
    }
    // Controls, position and bookmark come back whatever happens.
    ds->DisableControls();
    // The bookmark marks the user's current row, since the loop below walks through the whole
    // dataset.
    const TBookmark marca = ds->GetBookmark();
    struct Restaurar {
        TDataSet* ds;
        TBookmark marca;
        // This may run while another exception is in flight, so errors from the bookmark calls are
        // swallowed here. EnableControls stands outside the try because it must match
        // DisableControls even if the position could not be restored.
        ~Restaurar() {
            try {
                if (ds->Active() && marca && ds->BookmarkValid(marca)) ds->GotoBookmark(marca);
                ds->FreeBookmark(marca);
            } catch (...) {
            }
            ds->EnableControls();
        }
    } restaurar{ds, marca};
    // The rows are gathered in memory before the file is opened: if reading fails halfway, an
    // existing file has not been truncated.
    QStringList lineas;
    ds->First();
    while (!ds->Eof()) {
        QString linea;
        // Tells the first written field apart, not the first field of the dataset, so skipped
        // fields leave no stray tabs. An empty value still gets its tab, which keeps the columns
        // aligned.
        bool primero = true;
        for (TField* f : ds->Fields()) {
            if (!FBoCampoExportable(f)) continue;
            if (!primero) linea += QLatin1Char('\t');
            linea += f->Text();
            primero = false;
        }
        lineas << linea;
        ds->Next();
    }
    QFile f(archivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(archivo, f.errorString()));
    QByteArray bytes;
    // Lines are UTF-8 and end in CR LF, the last one too. There is no heading line with field
    // names.
    for (const QString& l : lineas) bytes += l.toUtf8() + "\r\n";
    // A short write, as on a full disk, is reported as an error.
    if (f.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(archivo, f.errorString()));
}

// ---- error hand-off -----------------------------------------------------------------

void TFrmFormaProcesos::AppException(TComponent* Sender, const Exception* E) {
    (void)Sender;
    // Whatever raised the error may have left the wait cursor on, so it is reset when this handler
    // ends, however it ends.
    struct Cursor {
        ~Cursor() { CursorPorDefecto(); }
    } cursor;
    // Out of memory is not handed over: it is raised again.
    const QString tipo = TipoError(E);
    // Stands in when E is null, because PGnMostrarError is given a reference and needs an object
    // behind it.
    const Exception ninguna;
    try {
        PGnMostrarError(Handle(), NotasCorvane->TituloForma, tipo, E ? *E : ninguna);
    } catch (const Exception& falla) {
        // The error library could not be loaded: say so, and drop the error.
        ShowErrorDialog(falla.Message());
    }
}

// ---- hints ------------------------------------------------------------------------

void TFrmFormaProcesos::MostrarAyuda(TComponent* Sender) {
    (void)Sender;
    // With no hint to show, the panel returns to its resting caption and is not left blank.
    PD->SetCaption(Application.Hint.isEmpty() ? kCaptionInactivo : Application.Hint);
}

void TFrmFormaProcesos::ObjectMouseEnter(TComponent* Sender) {
    // A component that is not a widget, or has no tooltip, leaves the caption as it is.
    if (auto* w = dynamic_cast<QWidget*>(Sender))
        if (!w->toolTip().isEmpty()) PD->SetCaption(w->toolTip());
}

void TFrmFormaProcesos::ObjectMouseLeave(TComponent* Sender) {
    (void)Sender;
    // Pending events are handled first, so the resting caption is set last and is not overwritten
    // by one of them.
    QCoreApplication::processEvents();
    PD->SetCaption(kCaptionInactivo);
}

void TFrmFormaProcesos::ConectarAyudaFlotante(QWidget* w) {
    // Null is accepted because callers pass the result of a cast directly. The filter leads to
    // ObjectMouseEnter and ObjectMouseLeave.
    if (w) w->installEventFilter(this);
}

bool TFrmFormaProcesos::eventFilter(QObject* watched, QEvent* e) {
    Application.Run([&] {
        if (watched == ImgCorvanE && e->type() == QEvent::MouseButtonRelease) {
            // A click: the left button let go over the label.
            const auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton && ImgCorvanE->rect().contains(m->position().toPoint()))
                ImgCorvanEClick(this);
            return;
        }
        if (e->type() != QEvent::Enter && e->type() != QEvent::Leave) return;
        auto* c = dynamic_cast<TComponent*>(watched);
        if (!c) return;
        if (e->type() == QEvent::Enter)
            ObjectMouseEnter(c);
        else
            ObjectMouseLeave(c);
    });
    return false;
}

// ---- modal guard --------------------------------------------------------------------

void TFrmFormaProcesos::ModalCambio(bool comienza) {
    // The listener is called from outside the form's own handlers, so errors are caught by
    // Application.Run here.
    Application.Run([&] {
        if (comienza)
            ApplicationEventsModalBegin(this);
        else
            ApplicationEventsModalEnd(this);
    });
}

namespace {
void HabilitarFormaYGrillas(TFrmFormaProcesos* f, bool v) {
    f->setEnabled(v);
    // The grids are also switched one by one, so their own enabled state changes and not just the
    // one they take from the form.
    for (TComponent* c : f->Components())
        if (EsGrilla(dynamic_cast<QObject*>(c)))
            if (auto* w = dynamic_cast<QWidget*>(c)) w->setEnabled(v);
}
}  // namespace

void TFrmFormaProcesos::ApplicationEventsModalBegin(TComponent* Sender) {
    (void)Sender;
    // The form is disabled only when the guard says this beginning counts, and enabled again when
    // Terminar says so; the calls must therefore stay paired.
    if (FGuardaModal.Comenzar()) HabilitarFormaYGrillas(this, false);
    // Lets the changed state be painted before the work goes on.
    QCoreApplication::processEvents();
}

void TFrmFormaProcesos::ApplicationEventsModalEnd(TComponent* Sender) {
    (void)Sender;
    if (FGuardaModal.Terminar()) HabilitarFormaYGrillas(this, true);
    QCoreApplication::processEvents();
}

// ---- about, digiflags, notes ------------------------------------------------------------

void TFrmFormaProcesos::ImgCorvanEClick(TComponent* Sender) {
    (void)Sender;
    std::unique_ptr<TFrmGnAcerc> acerca(new TFrmGnAcerc(this));
    acerca->PGn_Acercade(NotasCorvane->TituloForma, gStPrograma, gStFechaCliente, gStVersionCliente, gStSvrDate,
                         gStSvrVersion);
    acerca->ShowModal();
    // The dialog is freed before the cursor is reset, so the reset comes last.
    acerca.reset();
    CursorPorDefecto();
}

void TFrmFormaProcesos::MnuIGnDigifClick(TComponent* Sender) {
    (void)Sender;
    // The list is missing before the start and after closing, and empty when the program has no
    // flags; in those cases the menu item does nothing.
    if (!gLsDigiflags || gLsDigiflags->isEmpty()) return;
    std::unique_ptr<TDlgDigiflags> dlg(new TDlgDigiflags(this, DCOMCnction, *gLsDigiflags));
    dlg->ShowModal();
}

void TFrmFormaProcesos::NotasCorvaneClick(TComponent* Sender) {
    (void)Sender;
    // Refreshes the picture on the button, since the notes may have changed.
    ActualizarGlyphNotas();
}

int TFrmFormaProcesos::ExecRemoteFunction(const QString& FunctionName, const QVariant& pDataIn, QVariant& pDataOut,
                                          QString& pStError) {
    // Supplies this form's own connection, so callers need not know it; packing and error handling
    // are those of the base class.
    return TFrmCliAncestro::ExecRemoteFunction(DCOMCnction, FunctionName, pDataIn, pDataOut, pStError);
}

void TFrmFormaProcesos::BeforePostMaestro(TDataSet* DataSet) {
    if (!ListaBeforePost) return;
    for (const auto& e : *ListaBeforePost) {
        // The first entry for the dataset decides. The search ends there even if it has no
        // handler, so a second entry for the same dataset is not reached.
        if (e.dataSet != DataSet) continue;
        if (e.handler) e.handler(DataSet);
        return;
    }
}

// ---- dressing of the kit's buttons ------------------------------------------------------

void TFrmFormaProcesos::DecorarComponentes() {
    for (TComponent* c : Components()) {
        const QString clase = c->ClassName();
        auto* boton = dynamic_cast<QToolButton*>(c);
        QString recurso;
        bool flotante = true;
        if (clase == QLatin1String("TKPField")) {
            recurso = QStringLiteral("KPFIELD");
        } else if (clase == QLatin1String("TKNotas") && c->Name != QLatin1String("NotasCorvane")) {
            recurso = QStringLiteral("NOTAS");
        } else if (clase == QLatin1String("TKsFecha")) {
            recurso = QStringLiteral("Fecha");
            flotante = false;
        } else if (clase == QLatin1String("TKSDBQbe") && c->Name != QLatin1String("KSDBQbe1")) {
            recurso = QStringLiteral("QBE");
        } else if (auto* nav = dynamic_cast<TKNavegador*>(c)) {
            nav->setFixedHeight(28);
            for (QObject* hijo : nav->children())
                if (auto* b = dynamic_cast<TComponent*>(hijo); b && b->ClassName() == QLatin1String("TNavButton"))
                    ConectarAyudaFlotante(dynamic_cast<QWidget*>(hijo));
            if (nav->Hints().isEmpty())
                nav->SetHints({QStringLiteral("Primer Registro"), QStringLiteral("Anterior"),
                               QStringLiteral("Siguiente"), QStringLiteral("Último Registro"),
                               QStringLiteral("Insertar"), QStringLiteral("Borrar"), QStringLiteral("Editar"),
                               QStringLiteral("Aplicar"), QStringLiteral("Cancelar"), QStringLiteral("Refrescar"),
                               QStringLiteral("Aplicar Cambios"), QStringLiteral("Cancelar Cambios")});
            continue;
        }
        if (recurso.isEmpty() || !boton) continue;
        if (auto* q = dynamic_cast<TKSDBQbe*>(c)) {
            q->NumGlyphs = 2;
            q->SetGlyph(LoadBitmapResource(recurso));
        } else {
            const QIcon icono = GlyphIcon(LoadBitmapResource(recurso), 2);
            if (!icono.isNull()) boton->setIcon(icono);
        }
        boton->setFixedSize(28, 28);
        if (flotante) ConectarAyudaFlotante(boton);
    }
}

void TFrmFormaProcesos::AsignarServidorComponentes() {
    // Runs after the login because the notes need the user. The form's own notes button is reached
    // here too.
    for (TComponent* c : Components()) {
        if (auto* l = dynamic_cast<TKPField*>(c)) l->Servidor = DCOMCnction;
        if (auto* n = dynamic_cast<TKNotas*>(c)) {
            n->Servidor = DCOMCnction;
            n->Usuario = gStUsuario;
            n->Forma = Name;
            // The tooltip uses the application title, which FormCreate sets before this call.
            n->setToolTip(QStringLiteral("Notas ") + Application.Title);
            n->ShowHint = true;
        }
    }
}

void TFrmFormaProcesos::ActualizarGlyphNotas() {
    // The server is asked whether notes exist, and the picture follows the answer.
    NotasCorvane->MostrarGlyph(NotasCorvane->ExistenNotas());
    NotasCorvane->update();
}

// ---- consecutive document numbers ----------------------------------------------------

namespace {

struct TConsecutivo {
    // Tells a document type that is not there from one whose settings are blank.
    bool existe = false;
    QString conLinea, perCons;
    int codCons = 0;
};

}  // namespace

// The document type's consecutive settings, read on the scratch dataset.
static TConsecutivo LeerTipoDocumento(SClientDataSet* cds, qint16 Empresa, qint16 Documento) {
    TConsecutivo t;
    cds->Close();
    // The LEFT JOIN keeps a document type that has no consecutive: it still counts as existing,
    // with an empty period type.
    cds->SetCommandText(QStringLiteral("SELECT d.CON_LINE, d.COD_CONS, c.PER_CONS\r\n"
                                       "  FROM GN_DOCUM d LEFT JOIN GN_CONSE c\r\n"
                                       "    ON c.COD_EMPR = d.COD_EMPR AND c.COD_CONS = d.COD_CONS\r\n"
                                       " WHERE d.COD_EMPR = :P_COD_EMPR AND d.COD_DOCU = :P_COD_DOCU\r\n"));
    cds->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(Empresa);
    cds->Params.ParamByName(QStringLiteral("P_COD_DOCU")).SetAsSmallInt(Documento);
    cds->Open();
    if (cds->RecordCount() > 0) {
        t.existe = true;
        // Texts are trimmed because they are compared with single letters later, and fixed-width
        // columns come padded with blanks.
        t.conLinea = KDBQBE::Trim(cds->FieldByName(QStringLiteral("CON_LINE"))->AsString());
        t.codCons = cds->FieldByName(QStringLiteral("COD_CONS"))->AsInteger();
        t.perCons = KDBQBE::Trim(cds->FieldByName(QStringLiteral("PER_CONS"))->AsString());
    }
    // Closed again, so the caller can set its own statement on the same dataset.
    cds->Close();
    return t;
}

// Answers the current number, or a code: 0 when the type is not numbered on line, -1 when it does
// not exist or something fails, -2 when the number is past its maximum, -3 when there is no usable
// consecutive. It reads without reserving: the number moves on in Actualizar_Consecutivo.
int TFrmFormaProcesos::Leer_Consecutivo(qint16 Empresa, qint16 Documento, const QDate& Fecha) {
    try {
        const TConsecutivo t = LeerTipoDocumento(CdsTemporal, Empresa, Documento);
        if (!t.existe) return -1;
        if (t.conLinea != QLatin1String("S")) return 0;
        QString sql;
        if (t.perCons == QLatin1String("P"))
            sql = QStringLiteral("SELECT NUM_CONS, 0 AS MAX_CONS FROM GN_CONSE\r\n"
                                 " WHERE COD_EMPR = :P_COD_EMPR AND COD_CONS = :P_COD_CONS\r\n");
        else if (t.perCons == QLatin1String("A") || t.perCons == QLatin1String("M"))
            sql = QStringLiteral("SELECT NUM_CONS, MAX_CONS FROM GN_PERCO\r\n"
                                 " WHERE COD_EMPR = :P_COD_EMPR AND COD_CONS = :P_COD_CONS\r\n"
                                 "   AND ANO_PERI = :P_ANO_PERI AND MES_PERI = :P_MES_PERI\r\n");
        else
            return -3;
        CdsTemporal->SetCommandText(sql);
        CdsTemporal->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(Empresa);
        CdsTemporal->Params.ParamByName(QStringLiteral("P_COD_CONS")).SetAsInteger(t.codCons);
        // The statement for type P has no period parameters, so these are set for the other two
        // alone.
        if (t.perCons != QLatin1String("P")) {
            CdsTemporal->Params.ParamByName(QStringLiteral("P_ANO_PERI")).SetAsInteger(Fecha.year());
            CdsTemporal->Params.ParamByName(QStringLiteral("P_MES_PERI"))
                .SetAsInteger(t.perCons == QLatin1String("M") ? Fecha.month() : 0);
        }
        CdsTemporal->Open();
        // Stays at -3 when the consecutive or its period has no row.
        int r = -3;
        if (CdsTemporal->RecordCount() > 0) {
            const int numero = CdsTemporal->FieldByName(QStringLiteral("NUM_CONS"))->AsInteger();
            const int maximo = CdsTemporal->FieldByName(QStringLiteral("MAX_CONS"))->AsInteger();
            // With a maximum of 100, number 100 is still good and 101 gives -2. A maximum of 0
            // means no limit, which is why the statement for type P selects 0.
            r = maximo > 0 && numero > maximo ? -2 : numero;
        }
        CdsTemporal->Close();
        return r;
    } catch (...) {
        // The dataset may have been left open by the step that failed, so it is closed for its
        // next user.
        CdsTemporal->Close();
        return -1;
    }
}

bool TFrmFormaProcesos::Actualizar_Consecutivo(qint16 Empresa, qint16 Documento, const QDate& Fecha) {
    try {
        const TConsecutivo t = LeerTipoDocumento(CdsTemporal, Empresa, Documento);
        if (!t.existe) return false;
        if (t.conLinea != QLatin1String("S")) return true;
        const bool porPeriodo = t.perCons == QLatin1String("A") || t.perCons == QLatin1String("M");
        if (t.perCons == QLatin1String("P"))
            CdsTemporal->SetCommandText(QStringLiteral("SELECT COD_EMPR, COD_CONS, NUM_CONS FROM GN_CONSE\r\n"
                                                       " WHERE COD_EMPR = :P_COD_EMPR AND COD_CONS = :P_COD_CONS\r\n"));
        else if (porPeriodo)
            CdsTemporal->SetCommandText(
                QStringLiteral("SELECT COD_EMPR, COD_CONS, ANO_PERI, MES_PERI, NUM_CONS, MAX_CONS FROM GN_PERCO\r\n"
                               " WHERE COD_EMPR = :P_COD_EMPR AND COD_CONS = :P_COD_CONS\r\n"
                               "   AND ANO_PERI = :P_ANO_PERI AND MES_PERI = :P_MES_PERI\r\n"));
        else
            return false;
        CdsTemporal->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(Empresa);
        CdsTemporal->Params.ParamByName(QStringLiteral("P_COD_CONS")).SetAsInteger(t.codCons);
        if (porPeriodo) {
            CdsTemporal->Params.ParamByName(QStringLiteral("P_ANO_PERI")).SetAsInteger(Fecha.year());
            CdsTemporal->Params.ParamByName(QStringLiteral("P_MES_PERI"))
                .SetAsInteger(t.perCons == QLatin1String("M") ? Fecha.month() : 0);
        }
        CdsTemporal->Open();
        bool ok = true;
        if (!CdsTemporal->IsEmpty()) {
            TField* numero = CdsTemporal->FieldByName(QStringLiteral("NUM_CONS"));
            // A period's number grows only while it is within its maximum (0: none).
            const int maximo = porPeriodo ? CdsTemporal->FieldByName(QStringLiteral("MAX_CONS"))->AsInteger() : 0;
            if (maximo <= 0 || numero->AsInteger() <= maximo) {
                CdsTemporal->Edit();
                numero->SetAsInteger(numero->AsInteger() + 1);
                // The post applies the change to the server at once.
                CdsTemporal->Post();
                ok = CdsTemporal->ChangeCount() == 0;
            }
        }
        CdsTemporal->Close();
        return ok;
    } catch (...) {
        CdsTemporal->Close();
        return false;
    }
}
