#include "controls/FrmNotas.h"

#include "dataset/DBCtrls.h"
#include "core/Dialogs.h"
#include "core/FormatSettings.h"
#include "controls/KNavegador.h"
#include "controls/Kdbcmcod.h"
#include "controls/KsFecha.h"
#include "system/Paths.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "data/SDataSource.h"
#include "forms/SiblingLibs.h"
#include "resources/Glyphs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QAbstractItemView>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TFrmNotas* FrmNotas = nullptr;

namespace {

// These flags are joined with | into one message box argument, 0x04 | 0x20 = 0x24 for a yes/no
// question, so each must keep a bit of its own.
constexpr unsigned kSiNo = 0x04;
constexpr unsigned kIconoPregunta = 0x20;
constexpr unsigned kIconoError = 0x10;
// Serves both as the fixed text of the middle status panel and as the title of the error boxes for
// attached files.
const QString kCaptionArchivos = QStringLiteral("Notas Corvane VUV");
const QString kCrLf = QStringLiteral("\r\n");

// Stops before FROM, and each query on the notes list appends its own FROM and WHERE. It has to
// list the fields that the event handlers write, such as CAM_NOTA, CON_CAMP and the ACT_ ones,
// because they are looked up by name on the open dataset.
const QString kSelectNotas = QStringLiteral(
    " SELECT FOR_NOTA, RMT_NOTA, CAM_NOTA, CON_CAMP, \r\n"
    " ALE_NOTA, TIP_ALER, FEC_ALER, CUM_ALER, \r\n"
    " TEM_NOTA, PRI_ALER, COR_ALER, USU_NOTA, \r\n"
    " USU_ALTE, FEC_NOTA, DES_NOT1, DES_NOT2, \r\n"
    " DES_NOT3, DES_NOT4, DES_NOT5, MOS_NOTA, \r\n"
    " LIT_NOTA, ACT_USUA, ACT_HORA, ACT_ESTA ");

// The notes list: its own statement class, so that what follows a post runs
// once the row has reached the server, and knows whether the server refused it.
class TQryNotas : public SClientDataSet {
public:
    explicit TQryNotas(TComponent* owner) : SClientDataSet(owner) {
        TReconcileErrorEvent propio = OnReconcileError;
        OnReconcileError = [this, propio](TDataSet* ds, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
            FRechazada = true;
            if (propio) propio(ds, e, k, a);
        };
    }
    TDataSetNotifyEvent AfterApply;
    // The server refused the row of the last post or delete.
    bool Rechazada() const { return FRechazada; }
    void Post() override {
        const bool posting = State() == dsEdit || State() == dsInsert;
        FRechazada = false;
        SClientDataSet::Post();
        if (posting && AfterApply) AfterApply(this);
    }
    void Delete() override {
        FRechazada = false;
        SClientDataSet::Delete();
    }

private:
    bool FRechazada = false;
};

// An empty sql leaves the command unset, for datasets whose statement is built just before they
// are opened.
SClientDataSet* NuevoDataSet(TComponent* owner, const QString& name, const QString& provider,
                             const QString& sql = {}) {
    auto* ds = new SClientDataSet(owner);
    ds->Name = name;
    ds->ProviderName = provider;
    if (!sql.isEmpty()) ds->SetCommandText(sql);
    return ds;
}

SDataSource* NuevaFuente(TComponent* owner, const QString& name, TDataSet* ds) {
    auto* s = new SDataSource(owner);
    s->Name = name;
    s->SetDataSet(ds);
    return s;
}

// Fields absent from the dataset are skipped, so the list may name more columns than a given
// SELECT returns.
void Etiquetas(TDataSet* ds, std::initializer_list<std::pair<const char*, const char*>> labels) {
    for (const auto& [campo, texto] : labels)
        if (TField* f = ds->FindField(QString::fromLatin1(campo))) f->SetDisplayLabel(QString::fromUtf8(texto));
}

TField* Campo(TDataSet* ds, const char* name) { return ds->FieldByName(QString::fromLatin1(name)); }

// Covers both a changed row and a new one; callers use it to avoid calling Edit twice or to hold
// back work while a row is unsaved.
bool Editando(TDataSet* ds) { return ds->State() == dsEdit || ds->State() == dsInsert; }

// The tabs of the page control, painted in the kit's light blue with the
// caption 6 pixels in and 4 down.
class TTabsNotas : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // The base painting is not called, so whatever a tab is to show has to be drawn here. In
    // adjusted(6, 4, 0, 0) only the left and top edges move, which insets the caption without
    // shifting the right and bottom limits.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int i = 0; i < count(); ++i) {
            const QRect r = tabRect(i);
            p.fillRect(r, QColor(203, 219, 234));
            p.drawText(r.adjusted(6, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop, tabText(i));
        }
    }
};

class TPaginasNotas : public QTabWidget {
public:
    // The tab bar is replaced in the constructor because QTabWidget wants its own bar set before
    // the first page is added.
    explicit TPaginasNotas(QWidget* parent) : QTabWidget(parent) { setTabBar(new TTabsNotas(this)); }
};

// The priority items of the list, drawn by the form.
class TItemsPrioridad : public QStyledItemDelegate {
public:
    explicit TItemsPrioridad(TFrmNotas* forma) : QStyledItemDelegate(forma), FForma(forma) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        FForma->DBCCBPrioDrawItem(p, option.rect, index.row());
    }

private:
    TFrmNotas* FForma;
};

// The priority images: one coloured mark per item (high, medium, low).
QPixmap ImagenPrioridad(int index) {
    // The index is used unchecked and must be 0, 1 or 2, in the same order as the items and codes
    // of DBCCBPrio: 0 is red, 1 amber, 2 green.
    static const QColor colores[] = {QColor(200, 30, 30), QColor(230, 170, 20), QColor(40, 150, 60)};
    QPixmap pm(16, 16);
    // A new QPixmap holds undefined pixels, so it is cleared to transparent before the circle is
    // drawn; otherwise the corners could show garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colores[index]);
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 12, 12);
    return pm;
}

// The box writes S or N to its field. The handlers compare those same letters, for example
// ALE_NOTA with S before a post, so the two values have to change together with them.
TDBCheckBox* CasillaSN(TComponent* owner, QWidget* parent, const QString& name, const QString& caption,
                       TDataSource* ds, const QString& field) {
    auto* c = new TDBCheckBox(owner, parent);
    c->Name = name;
    c->setText(caption);
    c->ValueChecked = QStringLiteral("S");
    c->ValueUnchecked = QStringLiteral("N");
    c->SetDataSource(ds);
    c->SetDataField(field);
    return c;
}

TDBEdit* Edicion(TComponent* owner, QWidget* parent, const QString& name, TDataSource* ds, const QString& field) {
    auto* e = new TDBEdit(owner, parent);
    e->Name = name;
    e->SetDataSource(ds);
    e->SetDataField(field);
    return e;
}

}  // namespace

// ---- construction -----------------------------------------------------------------

TFrmNotas::TFrmNotas(TComponent* owner) : TForm(owner) {
    Name = QStringLiteral("FrmNotas");
    SetCaption(QStringLiteral("Notas"));
    resize(620, 560);

    auto* notas = new TQryNotas(this);
    notas->Name = QStringLiteral("QryGnNotas");
    notas->ProviderName = QStringLiteral("DtsPGnNotas");
    notas->SetSMainTable(QStringLiteral("GN_NOTAS"));
    QryGnNotas = notas;
    QryExiste = NuevoDataSet(this, QStringLiteral("QryExiste"), QStringLiteral("DtsPExiste"));
    QryTemporal = NuevoDataSet(this, QStringLiteral("QryTemporal"), QStringLiteral("DtsPTemporal"));
    QryUsuarios = NuevoDataSet(this, QStringLiteral("QryUsuarios"), QStringLiteral("DtsPGnUsuar"),
                               QStringLiteral("select cod_usua,nom_usua from gn_usuar\r\n"));
    QryGnConot = NuevoDataSet(
        this, QStringLiteral("QryGnConot"), QStringLiteral("DtsPGnConot"),
        QStringLiteral(" SELECT  * FROM GN_CONOT  WHERE  FOR_NOTA  = :FOR_NOTA  AND      RMT_NOTA = :RMT_NOTA \r\n"));
    QryGnConot->Params.ParamByName(QStringLiteral("FOR_NOTA")).DataType = TFieldType::ftString;
    QryGnConot->Params.ParamByName(QStringLiteral("RMT_NOTA")).DataType = TFieldType::ftInteger;
    QryGnConot->AddField(QStringLiteral("DtfNmbEmpleado"), TFieldType::ftString, 50, TFieldKind::fkCalculated)
        ->SetDisplayLabel(QStringLiteral("Nombre Empleado"));
    QryValidar = NuevoDataSet(
        this, QStringLiteral("QryValidar"), QStringLiteral("DtsPTemporal"),
        QStringLiteral(" select   a.cod_empr,a.cod_empl,a.nom_empl,a.ape_empl,ind_acti  from      bi_emple a , "
                       "nm_contr b  where   a.cod_empr =  b.cod_empr  and       a.cod_empl =  b.cod_empl  and "
                       "      a.cod_empl = :P_COD_EMPL \r\n"));
    QryValidar->Params.ParamByName(QStringLiteral("P_COD_EMPL")).DataType = TFieldType::ftFloat;
    QryGnNfile = NuevoDataSet(this, QStringLiteral("QryGnNfile"), QStringLiteral("DtsPGnNfile"));
    QryGnNfile->SetSMainTable(QStringLiteral("GN_NFILE"));
    QryGnNfile->SetAutoApply(false);
    QryBiEmple = NuevoDataSet(this, QStringLiteral("QryBiEmple"), QStringLiteral("DtsPTemporal"));

    DtsGnNotas = NuevaFuente(this, QStringLiteral("DtsGnNotas"), QryGnNotas);
    DtsUsuarios = NuevaFuente(this, QStringLiteral("DtsUsuarios"), QryUsuarios);
    DtsGnNfile = NuevaFuente(this, QStringLiteral("DtsGnNfile"), QryGnNfile);
    DtsGnConot = NuevaFuente(this, QStringLiteral("DtsGnConot"), QryGnConot);

    // Header: title, grid switch, print and the notes navigator.
    auto* raiz = new QVBoxLayout(this);
    auto* cabecera = new QHBoxLayout;
    LblTitulo = new QLabel(QStringLiteral("Notas"), this);
    QFont grande = LblTitulo->font();
    grande.setBold(true);
    grande.setPointSize(grande.pointSize() + 4);
    LblTitulo->setFont(grande);
    SpdBttnGrilla = new QToolButton(this);
    SpdBttnGrilla->setObjectName(QStringLiteral("SpdBttnGrilla"));
    SpdBttnGrilla->setIcon(GlyphIcon(LoadBitmapResource(QStringLiteral("GRILLA")), 2));
    SpdBttnGrilla->setToolTip(QStringLiteral("Grilla"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(GlyphIcon(LoadBitmapResource(QStringLiteral("IMPRIMIR")), 2));
    SpeedButton1->setToolTip(QStringLiteral("Imprimir"));
    DBNvgNotas = new TKNavegador(this, this);
    DBNvgNotas->Name = QStringLiteral("DBNvgNotas");
    DBNvgNotas->SetVisibleButtons(NavButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel}));
    DBNvgNotas->ConfirmDelete = false;
    DBNvgNotas->SetDataSource(DtsGnNotas);
    cabecera->addWidget(LblTitulo);
    cabecera->addStretch(1);
    cabecera->addWidget(SpdBttnGrilla);
    cabecera->addWidget(SpeedButton1);
    cabecera->addWidget(DBNvgNotas);
    raiz->addLayout(cabecera);

    auto* filaTema = new QHBoxLayout;
    auto* lblTema = new QLabel(QStringLiteral("Tema"), this);
    DBETEM_NOTA = Edicion(this, this, QStringLiteral("DBETEM_NOTA"), DtsGnNotas, QStringLiteral("TEM_NOTA"));
    lblTema->setBuddy(DBETEM_NOTA);
    filaTema->addWidget(lblTema);
    filaTema->addWidget(DBETEM_NOTA, 1);
    raiz->addLayout(filaTema);

    DBGrid1 = new TDBGrid(this, this);
    DBGrid1->Name = QStringLiteral("DBGrid1");
    DBGrid1->ReadOnly = true;
    for (const char* c : {"TEM_NOTA", "ALE_NOTA", "FEC_ALER", "CUM_ALER", "PRI_ALER", "COR_ALER"})
        DBGrid1->Columns().push_back(TColumn{QString::fromLatin1(c), {}, -1, true, QColor(), true});
    DBGrid1->SetDataSource(DtsGnNotas);
    DBGrid1->ColumnsChanged();
    raiz->addWidget(DBGrid1, 1);

    PgeCtrlNotas = new TPaginasNotas(this);
    PgeCtrlNotas->setObjectName(QStringLiteral("PgeCtrlNotas"));
    raiz->addWidget(PgeCtrlNotas, 1);

    // Page "Notas": type, the five lines, alternate user and the alert.
    auto* paginaNotas = new QWidget(PgeCtrlNotas);
    auto* rejilla = new QGridLayout(paginaNotas);
    DBRdGrpTipo = new TDBRadioGroup(this, paginaNotas);
    DBRdGrpTipo->Name = QStringLiteral("DBRdGrpTipo");
    DBRdGrpTipo->SetCaption(QStringLiteral("  Tipo  "));
    DBRdGrpTipo->SetItems({QStringLiteral("Genérica"), QStringLiteral("Usuario")});
    DBRdGrpTipo->SetValues({QStringLiteral("G"), QStringLiteral("U")});
    DBRdGrpTipo->SetDataSource(DtsGnNotas);
    DBRdGrpTipo->SetDataField(QStringLiteral("TIP_ALER"));
    rejilla->addWidget(DBRdGrpTipo, 0, 0);

    auto* grupoNotas = new QGroupBox(QStringLiteral(" Notas "), paginaNotas);
    auto* lineas = new QGridLayout(grupoNotas);
    for (int i = 0; i < 5; ++i) {
        const QString campo = QStringLiteral("DES_NOT%1").arg(i + 1);
        DBEDES_NOT[i] = Edicion(this, grupoNotas, QStringLiteral("DBE") + campo, DtsGnNotas, campo);
        lineas->addWidget(new QLabel(QStringLiteral("%1:").arg(i + 1), grupoNotas), i, 0);
        lineas->addWidget(DBEDES_NOT[i], i, 1);
    }
    rejilla->addWidget(grupoNotas, 0, 1, 2, 1);

    auto* grupoUsuario = new QWidget(paginaNotas);
    auto* filaUsuario = new QVBoxLayout(grupoUsuario);
    filaUsuario->addWidget(new QLabel(QStringLiteral("Usuario Alterno"), grupoUsuario));
    DBLkpCmbBxUsuAlte = new TDBLookupComboBox(this, grupoUsuario);
    DBLkpCmbBxUsuAlte->Name = QStringLiteral("DBLkpCmbBxUsuAlte");
    DBLkpCmbBxUsuAlte->SetListSource(DtsUsuarios);
    DBLkpCmbBxUsuAlte->SetKeyField(QStringLiteral("cod_usua"));
    DBLkpCmbBxUsuAlte->SetListField(QStringLiteral("nom_usua;cod_usua"));
    DBLkpCmbBxUsuAlte->SetDataSource(DtsGnNotas);
    DBLkpCmbBxUsuAlte->SetDataField(QStringLiteral("USU_ALTE"));
    filaUsuario->addWidget(DBLkpCmbBxUsuAlte);
    rejilla->addWidget(grupoUsuario, 1, 0);

    auto* grupoAlerta = new QGroupBox(paginaNotas);
    auto* alerta = new QGridLayout(grupoAlerta);
    DBChckBxAlerta = CasillaSN(this, grupoAlerta, QStringLiteral("DBChckBxAlerta"), QStringLiteral("Alertas"),
                               DtsGnNotas, QStringLiteral("ALE_NOTA"));
    alerta->addWidget(DBChckBxAlerta, 0, 0);
    alerta->addWidget(new QLabel(QStringLiteral("Fecha"), grupoAlerta), 0, 1);
    DBEFEC_ALER = Edicion(this, grupoAlerta, QStringLiteral("DBEFEC_ALER"), DtsGnNotas, QStringLiteral("FEC_ALER"));
    alerta->addWidget(DBEFEC_ALER, 0, 2);
    KsFchCumplir = new TKsFecha(this, grupoAlerta);
    KsFchCumplir->Name = QStringLiteral("KsFchCumplir");
    KsFchCumplir->SetDataSource(DtsGnNotas);
    KsFchCumplir->SetDatField(QStringLiteral("FEC_ALER"));
    alerta->addWidget(KsFchCumplir, 0, 3);
    DBChckBxCumplida = CasillaSN(this, grupoAlerta, QStringLiteral("DBChckBxCumplida"), QStringLiteral("Cumplida"),
                                 DtsGnNotas, QStringLiteral("CUM_ALER"));
    DBChckBxMostrar = CasillaSN(this, grupoAlerta, QStringLiteral("DBChckBxMostrar"), QStringLiteral("Mostrar "),
                                DtsGnNotas, QStringLiteral("MOS_NOTA"));
    DBChckBxCorreo = CasillaSN(this, grupoAlerta, QStringLiteral("DBChckBxCorreo"), QStringLiteral("Correo"),
                               DtsGnNotas, QStringLiteral("COR_ALER"));
    alerta->addWidget(DBChckBxCumplida, 1, 0);
    alerta->addWidget(DBChckBxMostrar, 1, 1);
    alerta->addWidget(DBChckBxCorreo, 1, 2);
    alerta->addWidget(new QLabel(QStringLiteral("Prioridad"), grupoAlerta), 2, 0);
    DBCCBPrio = new TDBCmbCodigoBox(this, grupoAlerta);
    DBCCBPrio->Name = QStringLiteral("DBCCBPrio");
    // The form draws its items: an owner-drawn list, without an edit part.
    DBCCBPrio->SetStyle(csOwnerDrawFixed);
    DBCCBPrio->SetItems({QStringLiteral("Alta"), QStringLiteral("Media"), QStringLiteral("Baja")});
    DBCCBPrio->SetCodigos({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    for (int i = 0; i < 3; ++i) ImgLstPrio << ImagenPrioridad(i);
    DBCCBPrio->view()->setItemDelegate(new TItemsPrioridad(this));
    DBCCBPrio->installEventFilter(this);
    DBCCBPrio->SetDataSource(DtsGnNotas);
    DBCCBPrio->SetDataField(QStringLiteral("PRI_ALER"));
    alerta->addWidget(DBCCBPrio, 2, 1, 1, 3);
    rejilla->addWidget(grupoAlerta, 2, 0, 1, 2);
    PgeCtrlNotas->addTab(paginaNotas, QStringLiteral("Notas"));

    // Page "Texto".
    DBMLIT_NOTA = new TDBMemo(this, PgeCtrlNotas);
    DBMLIT_NOTA->Name = QStringLiteral("DBMLIT_NOTA");
    DBMLIT_NOTA->SetDataSource(DtsGnNotas);
    DBMLIT_NOTA->SetDataField(QStringLiteral("LIT_NOTA"));
    PgeCtrlNotas->addTab(DBMLIT_NOTA, QStringLiteral("Texto"));

    // Page "Archivos".
    auto* paginaArchivos = new QWidget(PgeCtrlNotas);
    auto* archivos = new QVBoxLayout(paginaArchivos);
    DBGrid2 = new TDBGrid(this, paginaArchivos);
    DBGrid2->Name = QStringLiteral("DBGrid2");
    DBGrid2->Columns() = {TColumn{QStringLiteral("DES_FILE"), {}, 220, true, QColor(), false},
                          TColumn{QStringLiteral("RUT_FILE"), {}, 320, true, QColor(), false}};
    DBGrid2->Columns().back().ButtonStyle = cbsEllipsis;
    DBGrid2->SetDataSource(DtsGnNfile);
    DBGrid2->ColumnsChanged();
    archivos->addWidget(DBGrid2, 1);
    auto* filaArchivos = new QHBoxLayout;
    KNavegador2 = new TKNavegador(this, paginaArchivos);
    KNavegador2->Name = QStringLiteral("KNavegador2");
    KNavegador2->SetVisibleButtons(NavButtons({nbInsert, nbDelete, nbEdit, nbPost, nbCancel}));
    KNavegador2->SetDataSource(DtsGnNfile);
    BtnAbrir = new QPushButton(QStringLiteral("&Abrir"), paginaArchivos);
    BtnAbrir->setObjectName(QStringLiteral("BtnAbrir"));
    filaArchivos->addWidget(KNavegador2);
    filaArchivos->addStretch(1);
    filaArchivos->addWidget(BtnAbrir);
    archivos->addLayout(filaArchivos);
    PgeCtrlNotas->addTab(paginaArchivos, QStringLiteral("Archivos"));
    PgeCtrlNotas->setCurrentIndex(0);

    auto* estado = new QStatusBar(this);
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new QLabel(estado);
        estado->addWidget(StatusPanel[i], i == 1 ? 1 : 0);
    }
    StatusPanel[1]->setText(kCaptionArchivos);
    raiz->addWidget(estado);

    // Handlers
    connect(SpdBttnGrilla, &QToolButton::clicked, this, Guarded([this] { SpdBttnGrillaClick(); }));
    connect(SpeedButton1, &QToolButton::clicked, this, Guarded([this] { SpeedButton1Click(); }));
    connect(DBChckBxAlerta, &QCheckBox::clicked, this, Guarded([this] { DBChckBxAlertaClick(); }));
    DBGrid2->OnEditButtonClick = [this] { DBGrid2EditButtonClick(); };
    connect(BtnAbrir, &QPushButton::clicked, this, Guarded([this] { AbrirArchivo(); }));
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, Guarded([this] { AbrirArchivo(); }));

    QryGnNotas->AfterOpen = [this](TDataSet* ds) { QryGnNotasAfterOpen(ds); };
    QryGnNotas->AfterScroll = [this](TDataSet* ds) { QryGnNotasAfterScroll(ds); };
    QryGnNotas->OnNewRecord = [this](TDataSet* ds) { QryGnNotasNewRecord(ds); };
    QryGnNotas->AfterEdit = [this](TDataSet* ds) { QryGnNotasAfterEdit(ds); };
    QryGnNotas->BeforePost = [this](TDataSet* ds) { QryGnNotasBeforePost(ds); };
    notas->AfterApply = [this](TDataSet* ds) { QryGnNotasAfterPost(ds); };
    QryGnNotas->BeforeDelete = [this](TDataSet* ds) { QryGnNotasBeforeDelete(ds); };
    QryGnNotas->AfterDelete = [this](TDataSet* ds) { QryGnNotasAfterDelete(ds); };
    // A cancelled new note gives the lists back to the note it stood before.
    QryGnNotas->AfterCancel = [this](TDataSet* ds) { QryGnNotasAfterScroll(ds); };
    DtsGnNotas->OnDataChange = [this](TDataSource*, TField* f) {
        if (f || !QryGnNotas->Active() || QryGnNotas->IsEmpty()) return;
        if (TField* n = QryGnNotas->FindField(QStringLiteral("RMT_NOTA")); n && !n->IsNull()) FRMT_NOTA = n->AsInteger();
    };

    QryGnNfile->AfterOpen = [](TDataSet* ds) {
        Etiquetas(ds, {{"RUT_FILE", "Archivos"}, {"DES_FILE", "Descripción"}});
    };
    QryGnNfile->OnNewRecord = [this](TDataSet* ds) { QryGnNfileNewRecord(ds); };
    QryGnNfile->AfterEdit = [this](TDataSet* ds) { QryGnNfileBeforeEdit(ds); };
    QryGnNfile->AfterPost = [this](TDataSet* ds) { QryGnNfileAfterPost(ds); };
    QryGnNfile->AfterDelete = [this](TDataSet* ds) { QryGnNfileAfterDelete(ds); };

    QryGnConot->AfterOpen = [this](TDataSet* ds) {
        Etiquetas(ds, {{"COD_EMPL", "Identificación"}});
        if (TField* f = ds->FindField(QStringLiteral("COD_EMPL"))) f->OnChange = [this](TField* c) { COD_EMPLChange(c); };
    };
    QryGnConot->BeforeInsert = [this](TDataSet* ds) { QryGnConotBeforeChange(ds); };
    QryGnConot->BeforeEdit = [this](TDataSet* ds) { QryGnConotBeforeChange(ds); };
    QryGnConot->OnNewRecord = [this](TDataSet* ds) { QryGnConotNewRecord(ds); };
    QryGnConot->AfterPost = [this](TDataSet* ds) { QryGnConotAfterPost(ds); };
    QryGnConot->OnCalcFields = [this](TDataSet* ds) { QryGnConotCalcFields(ds); };
}

TFrmNotas::~TFrmNotas() {
    DoDestroy();
    // The global is cleared only when it points at this instance, so destroying another form of
    // the class leaves it alone.
    if (FrmNotas == this) FrmNotas = nullptr;
}

// ---- entry operations ---------------------------------------------------------------

void TFrmNotas::AsignarServidorNotas(SDCOMConnection* servidor) {
    // Has to run before any query is opened. QryBiEmple belongs in the list though no statement is
    // set on it here, because FechaServidor makes its server call through it.
    for (SClientDataSet* ds : {QryGnConot, QryValidar, QryGnNfile, QryBiEmple, QryUsuarios, QryTemporal,
                               QryGnNotas, QryExiste}) {
        ds->SetRemoteServer(servidor);
        ds->SetAppServer(AppServer);
    }
}

// Fills the outer panels; the middle one keeps the text given at construction. The time is that of
// the call and is not updated while the window is open.
void TFrmNotas::MostrarEstado(const QString& usuario) {
    StatusPanel[0]->setText(usuario);
    StatusPanel[2]->setText(DateTimeToStr(QDateTime::currentDateTime()));
}

// Everything that is later asked or stored depends on these values: the queries filter by them,
// and QryGnNotasNewRecord copies them into new notes. An empty campo means notes on the form as a
// whole.
void TFrmNotas::AsignarAlcance(SDCOMConnection* servidor, const QString& usuario, const QString& forma,
                               const QString& campo, const QString& tema, const QString& alias) {
    AsignarServidorNotas(servidor);
    FUsuario = usuario;
    FNombreForma = forma;
    FNombreCampo = campo;
    FTemaCampo = tema;
    FAliasName = alias;
}

// The caller must have opened the notes query already. With title Clientes, field title Ciudad and
// theme 15 the caption is "Clientes-Ciudad-15"; without a field name it is just "Clientes".
// ShowModal blocks, so the query is closed only after the user has finished.
void TFrmNotas::MostrarNotas(const QString& titulo, const QString& tituloCampo) {
    SetCaption(FNombreCampo.isEmpty() ? titulo
                                      : titulo + QLatin1Char('-') + tituloCampo + QLatin1Char('-') + FTemaCampo);
    ShowModal();
    CerrarNotas();
}

void TFrmNotas::PGenerarNotas(TComponent* pOwner, SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                              const QString& pNombreForma, const QString& pTituloForma, const QString& pNombreCampo,
                              const QString& pTituloCampo, const QString& pTemaCampo) {
    (void)pOwner;
    MostrarEstado(pCodigoUsuario);
    AsignarAlcance(pDCServidor, pCodigoUsuario, pNombreForma, pNombreCampo, pTemaCampo, QString());
    // Used later as the title of the questions asked before a note is deleted.
    FTituloForma = pTituloForma;
    ConsultarNotas(FUsuario, FNombreForma, FNombreCampo, FTemaCampo);
    MostrarNotas(pTituloForma, pTituloCampo);
}

// Answers without showing a window. The count has to be read before QryExiste is closed, since
// ExisteNota returns false on a closed dataset. CerrarNotas closes the list as well, so a list
// open on this same form does not survive the call.
bool TFrmNotas::PExistenNotas(TComponent* pOwner, SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                              const QString& pNombreForma, const QString& pNombreCampo, const QString& pTemaCampo,
                              const QString& pAliasName) {
    (void)pOwner;
    AsignarAlcance(pDCServidor, pCodigoUsuario, pNombreForma, pNombreCampo, pTemaCampo, pAliasName);
    ContarNotas(FUsuario, FNombreForma, FNombreCampo, FTemaCampo);
    const bool existe = ExisteNota();
    QryExiste->Close();
    CerrarNotas();
    return existe;
}

void TFrmNotas::PGenerarNotaUnica(TComponent* pOwner, SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                                  const QString& pNombreForma, const QString& pTituloForma,
                                  const QString& pNombreCampo, const QString& pTituloCampo,
                                  const QString& pTemaCampo, int pRmtNota) {
    (void)pOwner;
    MostrarEstado(pCodigoUsuario);
    AsignarAlcance(pDCServidor, pCodigoUsuario, pNombreForma, pNombreCampo, pTemaCampo, QString());
    FTituloForma = pTituloForma;
    // With one note loaded there is nowhere to move, and a new note would fall outside the
    // request, so the movement and insert buttons are left out.
    DBNvgNotas->SetVisibleButtons(NavButtons({nbDelete, nbEdit, nbPost, nbCancel}));
    ConsultarNotaUnica(FUsuario, FNombreForma, pRmtNota);
    MostrarNotas(FNombreForma, pTituloCampo);
}

// Returns S once a note has gone through the post or delete handlers while the window was open,
// otherwise N. This works because showEvent resets gBoModificado on showing and the flag is read
// after the modal window returns.
QString TFrmNotas::PVerNota(TComponent* pOwner, SDCOMConnection* pDCServidor, const QString& pCodUsua,
                            const QString& pStForNota, int pInRmtNota) {
    (void)pOwner;
    MostrarEstado(pCodUsua);
    AsignarAlcance(pDCServidor, pCodUsua, pStForNota, QString(), QString(), QString());
    ConsultarNota(FNombreForma, pInRmtNota);
    MostrarNotas(QStringLiteral("Nota"), QString());
    return gBoModificado ? QStringLiteral("S") : QStringLiteral("N");
}

// ---- statements ---------------------------------------------------------------------

void TFrmNotas::AbrirNotas(const QString& sql, const std::function<void()>& valores) {
    // The order is fixed: the statement changes while the dataset is closed, valores then fills
    // the parameters that the new text names, and only then is it opened. The callback runs before
    // this returns, so callers may capture their locals by reference.
    QryGnNotas->Close();
    QryGnNotas->SetCommandText(sql);
    valores();
    QryGnNotas->Open();
}

// Selects the user's own notes for the form, or generic ones (TIP_ALER G) of any user for the same
// form. For user ana on FrmCli without a field, that gives ANA's notes on FRMCLI plus its G notes,
// both limited to CAM_NOTA null. With a field, both halves also require its name and value.
void TFrmNotas::ConsultarNotas(const QString& usuario, const QString& forma, const QString& campo,
                               const QString& valor) {
    const bool conCampo = !campo.isEmpty();
    // The parenthesis opened after WHERE is closed inside these pieces, just before the OR. Moving
    // or dropping a piece can let the user filter spill over the generic half.
    const QStringList piezas =
        conCampo ? QStringList{QStringLiteral("  AND  UPPER(CAM_NOTA) LIKE :PST_CAM_NOTA "),
                               QStringLiteral("  AND  UPPER(CON_CAMP) LIKE :PST_CON_CAMP) "),
                               QStringLiteral("  OR (UPPER(TIP_ALER) = :PST_TIP_ALER "),
                               QStringLiteral("      AND UPPER(FOR_NOTA) LIKE :PST_FOR_NOTA "),
                               QStringLiteral("      AND UPPER(CAM_NOTA) LIKE :PST_CAM_NOTA "),
                               QStringLiteral("      AND UPPER(CON_CAMP) LIKE :PST_CON_CAMP) ")}
                 : QStringList{QStringLiteral(" AND CAM_NOTA IS NULL) "),
                               QStringLiteral(" OR (UPPER(TIP_ALER) = :PST_TIP_ALER "),
                               QStringLiteral("     AND UPPER(FOR_NOTA) LIKE :PST_FOR_NOTA "),
                               QStringLiteral("     AND UPPER(CAM_NOTA) IS NULL) ")};
    const QString sql = kSelectNotas +
                        QStringLiteral(" \r\n FROM GN_NOTAS \r\n WHERE (UPPER(FOR_NOTA) LIKE :PST_FOR_NOTA \r\n"
                                       "   AND  UPPER(USU_NOTA) LIKE :PST_USU_NOTA ") +
                        piezas.join(kCrLf);
    AbrirNotas(sql, [&] {
        TParams& p = QryGnNotas->Params;
        // Values are put in upper case because the statement compares them with UPPER of the
        // columns.
        p.ParamByName(QStringLiteral("PST_FOR_NOTA")).SetAsString(forma.toUpper());
        p.ParamByName(QStringLiteral("PST_USU_NOTA")).SetAsString(usuario.toUpper());
        p.ParamByName(QStringLiteral("PST_TIP_ALER")).SetAsString(QStringLiteral("G"));
        // These two names occur only in the statement with a field, so they are filled under the
        // same condition that chose the pieces.
        if (conCampo) {
            p.ParamByName(QStringLiteral("PST_CAM_NOTA")).SetAsString(campo.toUpper());
            p.ParamByName(QStringLiteral("PST_CON_CAMP")).SetAsString(valor.toUpper());
        }
    });
}

// Counts with the same split as ConsultarNotas, own notes or generic ones, so a caller learns
// whether the list would have rows without loading them. A field name made only of blanks counts
// as no field.
void TFrmNotas::ContarNotas(const QString& usuario, const QString& forma, const QString& campo,
                            const QString& valor) {
    const bool conCampo = !campo.trimmed().isEmpty();
    const QStringList piezas =
        conCampo ? QStringList{QStringLiteral(" AND UPPER(CAM_NOTA) LIKE UPPER(:P_CAM_NOTA)  "),
                               QStringLiteral(" AND UPPER(CON_CAMP) LIKE :P_CON_CAMP) "),
                               QStringLiteral(" OR (TIP_ALER LIKE 'G'        "),
                               QStringLiteral("     AND UPPER(FOR_NOTA) LIKE :P_FOR_NOTA "),
                               QStringLiteral("     AND UPPER(CAM_NOTA) LIKE :P_CAM_NOTA "),
                               QStringLiteral("     AND UPPER(CON_CAMP) LIKE :P_CON_CAMP) ")}
                 : QStringList{QStringLiteral("  AND CAM_NOTA IS NULL) "), QStringLiteral("  OR (TIP_ALER LIKE 'G' "),
                               QStringLiteral("      AND UPPER(FOR_NOTA) LIKE :P_FOR_NOTA "),
                               QStringLiteral("      AND CAM_NOTA IS NULL) ")};
    QryExiste->Close();
    QryExiste->SetCommandText(QStringLiteral(" SELECT COUNT(FOR_NOTA) AS EXISTE \r\n FROM GN_NOTAS \r\n"
                                             " WHERE (UPPER(FOR_NOTA) LIKE :P_FOR_NOTA \r\n"
                                             "   AND  UPPER(USU_NOTA) LIKE :P_USU_NOTA \r\n") +
                              piezas.join(kCrLf));
    TParams& p = QryExiste->Params;
    p.ParamByName(QStringLiteral("P_FOR_NOTA")).SetAsString(forma.toUpper());
    p.ParamByName(QStringLiteral("P_USU_NOTA")).SetAsString(usuario.toUpper());
    if (conCampo) {
        p.ParamByName(QStringLiteral("P_CAM_NOTA")).SetAsString(campo.toUpper());
        p.ParamByName(QStringLiteral("P_CON_CAMP")).SetAsString(valor.toUpper());
    }
    QryExiste->Open();
}

bool TFrmNotas::ExisteNota() {
    // A COUNT query returns one row even when nothing matches, so the answer lies in the value;
    // this guard covers a dataset that is closed or came back without a row.
    if (!QryExiste->Active() || QryExiste->IsEmpty()) return false;
    return QryExiste->FieldByName(QStringLiteral("EXISTE"))->AsInteger() > 0;
}

// The number alone does not identify a note, because numbering restarts for each form. The user
// filter has no generic alternative here, so a note written by someone else is not found.
void TFrmNotas::ConsultarNotaUnica(const QString& usuario, const QString& forma, int numero) {
    AbrirNotas(kSelectNotas + QStringLiteral("\r\n FROM GN_NOTAS \r\n WHERE UPPER(FOR_NOTA) LIKE :P_FOR_NOTA  \r\n"
                                             "   AND UPPER(USU_NOTA) LIKE :P_USU_NOTA \r\n"
                                             "   AND RMT_NOTA = :P_RMT_NOTA "),
               [&] {
                   TParams& p = QryGnNotas->Params;
                   p.ParamByName(QStringLiteral("P_FOR_NOTA")).SetAsString(forma.toUpper());
                   p.ParamByName(QStringLiteral("P_USU_NOTA")).SetAsString(usuario.toUpper());
                   p.ParamByName(QStringLiteral("P_RMT_NOTA")).SetAsInteger(numero);
               });
}

// Looks up by form and number without a user filter, so a note can be opened whoever wrote it.
void TFrmNotas::ConsultarNota(const QString& forma, int numero) {
    AbrirNotas(kSelectNotas + QStringLiteral("\r\n FROM GN_NOTAS \r\n WHERE UPPER(FOR_NOTA) = :FOR_NOTA \r\n"
                                             "   AND RMT_NOTA = :RMT_NOTA "),
               [&] {
                   TParams& p = QryGnNotas->Params;
                   p.ParamByName(QStringLiteral("FOR_NOTA")).SetAsString(forma);
                   p.ParamByName(QStringLiteral("RMT_NOTA")).SetAsInteger(numero);
               });
}

void TFrmNotas::CerrarNotas() { QryGnNotas->Close(); }

// Numbers run separately for each form: the highest stored number plus one. With a maximum of 7
// the result is 8; with no notes MAX gives null and the result is 1. FOR_NOTA must be set on the
// current row beforehand, which QryGnNotasNewRecord does.
int TFrmNotas::SiguienteNumeroNota() {
    QryTemporal->Close();
    QryTemporal->SetCommandText(QStringLiteral(
        " SELECT MAX(RMT_NOTA) AS RMT_NOTA FROM GN_NOTAS  WHERE (FOR_NOTA = :P_FOR_NOTA or FOR_NOTA like :P_FOR_NOTA) "));
    QryTemporal->Params.ParamByName(QStringLiteral("P_FOR_NOTA"))
        .SetAsString(QryGnNotas->FieldByName(QStringLiteral("FOR_NOTA"))->AsString());
    QryTemporal->Open();
    TField* maximo = QryTemporal->FieldByName(QStringLiteral("RMT_NOTA"));
    const int numero = maximo->IsNull() ? 1 : maximo->AsInteger() + 1;
    QryTemporal->Close();
    return numero;
}

void TFrmNotas::AbrirArchivosNota(const QString& forma, int numero) {
    static const QString sql = QStringLiteral(
        " SELECT ACT_USUA, ACT_HORA, ACT_ESTA, \r\n FOR_NOTA, RMT_NOTA, RUT_FILE, \r\n DES_FILE \r\n FROM GN_NFILE \r\n"
        " WHERE UPPER(RTRIM(FOR_NOTA)) = :PST_FOR_NOTA \r\n   AND RMT_NOTA = :PIN_RMT_NOTA ");
    QryGnNfile->Close();
    // The statement is replaced only when it differs, ignoring case and outer blanks, so moving
    // between notes normally changes just the two values. The parameter type is set along with new
    // text.
    if (QryGnNfile->CommandText().trimmed().toUpper() != sql.trimmed().toUpper()) {
        QryGnNfile->SetCommandText(sql);
        QryGnNfile->Params.ParamByName(QStringLiteral("PIN_RMT_NOTA")).DataType = TFieldType::ftInteger;
    }
    QryGnNfile->Params.ParamByName(QStringLiteral("PST_FOR_NOTA")).SetAsString(forma.toUpper());
    QryGnNfile->Params.ParamByName(QStringLiteral("PIN_RMT_NOTA")).SetAsInteger(numero);
    QryGnNfile->Open();
}

// A number of 0 opens the set empty but active, because SiguienteNumeroNota starts at 1.
void TFrmNotas::AbrirEmpleadosNota(const QString& forma, int numero) {
    // The employee rows keep the form name as the note stores it.
    QryGnConot->Close();
    QryGnConot->Params.ParamByName(QStringLiteral("FOR_NOTA")).SetAsString(forma);
    QryGnConot->Params.ParamByName(QStringLiteral("RMT_NOTA")).SetAsInteger(numero);
    QryGnConot->Open();
}

// Takes the time from the server so that stamps from different workstations share one clock. It
// needs the connection set by AsignarServidorNotas, and each call is a request to the server.
QVariant TFrmNotas::FechaServidor() {
    QVariantList args;
    return QryBiEmple->AppServer().Call(QStringLiteral("BuscarFechaServidor"), args);
}

// ---- the notes list -----------------------------------------------------------------

void TFrmNotas::QryGnNotasAfterOpen(TDataSet* ds) {
    Etiquetas(ds, {{"ALE_NOTA", "Alerta"},
                   {"FEC_ALER", "Fecha Alerta"},
                   {"CUM_ALER", "Cumplio Alerta"},
                   {"TEM_NOTA", "Tema Nota"},
                   {"PRI_ALER", "Prioridad Alerta"},
                   {"COR_ALER", "Correo Alerta"},
                   {"FEC_NOTA", "Fecha Nota"},
                   {"DES_NOT1", "Nota Uno"},
                   {"DES_NOT2", "Nota Dos"},
                   {"DES_NOT3", "Nota Tres"},
                   {"DES_NOT4", "Nota Cuatro"},
                   {"DES_NOT5", "Nota Cinco"}});
    Campo(ds, "TEM_NOTA")->Required = true;
    Campo(ds, "ALE_NOTA")->OnChange = [this](TField* f) { ALE_NOTAChange(f); };
    QryGnNotasAfterScroll(ds);
}

void TFrmNotas::QryGnNotasAfterScroll(TDataSet* ds) {
    // A new note has no number yet: its lists are empty until it is posted.
    if (ds->State() == dsInsert) {
        AbrirListasNota(Campo(ds, "FOR_NOTA")->AsString(), 0);
        return;
    }
    if (ds->IsEmpty()) {
        AbrirListasNota(FNombreForma, 0);
        return;
    }
    AbrirListasNota(Campo(ds, "FOR_NOTA")->AsString(), Campo(ds, "RMT_NOTA")->AsInteger());
}

void TFrmNotas::AbrirListasNota(const QString& forma, int numero) {
    AbrirEmpleadosNota(forma, numero);
    AbrirArchivosNota(forma, numero);
}

bool TFrmNotas::ListasDeNota(const QString& forma, int numero) const {
    auto de = [&](SClientDataSet* ds, const char* pForma, const char* pNumero, bool mayusculas) {
        return ds->Active() &&
               ds->Params.ParamByName(QString::fromLatin1(pForma)).AsString() ==
                   (mayusculas ? forma.toUpper() : forma) &&
               ds->Params.ParamByName(QString::fromLatin1(pNumero)).AsInteger() == numero;
    };
    return de(QryGnNfile, "PST_FOR_NOTA", "PIN_RMT_NOTA", true) && de(QryGnConot, "FOR_NOTA", "RMT_NOTA", false);
}

void TFrmNotas::QryGnNotasNewRecord(TDataSet* ds) {
    // Read once, so the note's date and its audit time are identical on a new row.
    const QDateTime ahora = QDateTime::currentDateTime();
    Campo(ds, "ALE_NOTA")->SetAsString(QStringLiteral("N"));
    // Has to follow the write to ALE_NOTA: the change handler of that field answers N by setting
    // MOS_NOTA to N, and this line puts S back.
    Campo(ds, "MOS_NOTA")->SetAsString(QStringLiteral("S"));
    Campo(ds, "USU_NOTA")->SetAsString(FUsuario);
    Campo(ds, "USU_ALTE")->SetAsString(FUsuario);
    Campo(ds, "FOR_NOTA")->SetAsString(FNombreForma);
    Campo(ds, "FEC_NOTA")->SetAsDateTime(ahora);
    // A new note starts as the user's own; choosing Genérica turns it into G, which ConsultarNotas
    // also returns to other users.
    Campo(ds, "TIP_ALER")->SetAsString(QStringLiteral("U"));
    Campo(ds, "ACT_USUA")->SetAsString(FUsuario);
    Campo(ds, "ACT_ESTA")->SetAsString(QStringLiteral("A"));
    Campo(ds, "ACT_HORA")->SetAsDateTime(ahora);
    // Without a field name CAM_NOTA stays null, which is what the queries without a field look
    // for.
    if (!FNombreCampo.isEmpty()) Campo(ds, "CAM_NOTA")->SetAsString(FNombreCampo);
    if (!FTemaCampo.isEmpty()) {
        Campo(ds, "TEM_NOTA")->SetAsString(FTemaCampo);
        // The same text goes to two fields with different roles: TEM_NOTA is the title the user
        // may rewrite, while CON_CAMP keeps the value by which ConsultarNotas finds the note
        // again.
        Campo(ds, "CON_CAMP")->SetAsString(FTemaCampo);
    }
}

// Runs once the row is in edit mode, so the stamp belongs to the pending change. The state goes
// from the A of a new note to M.
void TFrmNotas::QryGnNotasAfterEdit(TDataSet* ds) {
    Campo(ds, "ACT_ESTA")->SetAsString(QStringLiteral("M"));
    Campo(ds, "ACT_HORA")->SetValue(FechaServidor());
}

// Brings the dependent fields into line with the alert box. Switching it on gives CUM_ALER N,
// COR_ALER N, MOS_NOTA S and PRI_ALER 1, so only the date is left to enter; switching it off
// clears date and priority and hides the note. Null is ignored, and any value other than N counts
// as on.
void TFrmNotas::ALE_NOTAChange(TField* f) {
    if (f->IsNull()) return;
    TDataSet* ds = f->DataSet();
    const bool alerta = f->AsString() != QLatin1String("N");
    Campo(ds, "CUM_ALER")->SetAsString(QStringLiteral("N"));
    Campo(ds, "COR_ALER")->SetAsString(QStringLiteral("N"));
    if (alerta) {
        Campo(ds, "MOS_NOTA")->SetAsString(QStringLiteral("S"));
        Campo(ds, "PRI_ALER")->SetAsString(QStringLiteral("1"));
    } else {
        Campo(ds, "FEC_ALER")->Clear();
        Campo(ds, "PRI_ALER")->Clear();
        Campo(ds, "MOS_NOTA")->SetAsString(QStringLiteral("N"));
    }
}

// An exception here stops the post and leaves the row in edit for correction. An alert needs a
// date and a priority, and each note needs a theme.
void TFrmNotas::QryGnNotasBeforePost(TDataSet* ds) {
    const bool alerta = Campo(ds, "ALE_NOTA")->AsString() == QLatin1String("S");
    if (alerta && Campo(ds, "FEC_ALER")->IsNull())
        throw Exception(QStringLiteral("No Existe Fecha de Control Para Cumplimiento de Alerta!!"));
    if (alerta && Campo(ds, "PRI_ALER")->IsNull()) throw Exception(QStringLiteral("No Existe Prioridad de Alerta!!"));
    if (Campo(ds, "TEM_NOTA")->IsNull()) throw Exception(QStringLiteral("No Existe Tema/Objeto de NOTA/ALERTA!!!"));
    TField* numero = Campo(ds, "RMT_NOTA");
    // The number is assigned after the checks, so a row that fails them takes none. An edited note
    // already has its number and keeps it.
    if (numero->IsNull()) numero->SetAsInteger(SiguienteNumeroNota());
    // Makes the number available at once to employee rows added after a first save.
    FRMT_NOTA = numero->AsInteger();
}

void TFrmNotas::QryGnNotasAfterPost(TDataSet* ds) {
    // The lists follow the note just posted (a new one has its number now).
    QryGnNotasAfterScroll(ds);
    // A row the server refused was not saved: nothing to announce.
    if (static_cast<TQryNotas*>(QryGnNotas)->Rechazada() || QryGnNotas->ChangeCount() > 0) return;
    gBoModificado = true;
    ds->DisableControls();
    try {
        if (Campo(ds, "COR_ALER")->AsString() == QLatin1String("S")) EnviarCorreoAlerta();
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

void TFrmNotas::QryGnNotasBeforeDelete(TDataSet* ds) {
    FBorrando = false;
    if (MessageBox(QStringLiteral("Desea Eliminar el Registro?"), FTituloForma, kSiNo | kIconoPregunta) != mrYes)
        Abort();
    // The question about files, and what goes with the note, are about this note's rows.
    const QString forma = Campo(ds, "FOR_NOTA")->AsString();
    const int numero = Campo(ds, "RMT_NOTA")->AsInteger();
    if (!ListasDeNota(forma, numero)) AbrirListasNota(forma, numero);
    FBorrarArchivos = QryGnNfile->Active() && !QryGnNfile->IsEmpty();
    if (FBorrarArchivos &&
        MessageBox(QStringLiteral("La nota seleccionada contiene archivos asociados que serán eliminados.\r\n"
                                  "Desea continuar?"),
                   FTituloForma, kSiNo | kIconoPregunta) != mrYes)
        Abort();
    FBorrandoForma = forma;
    FBorrandoNumero = numero;
    FBorrando = true;
}

void TFrmNotas::QryGnNotasAfterDelete(TDataSet* ds) {
    if (!FBorrando) return;
    FBorrando = false;
    // The note's files and employees go only once the server has deleted the
    // note itself: a refused delete keeps the note with everything it had.
    const bool borrada =
        !static_cast<TQryNotas*>(QryGnNotas)->Rechazada() && QryGnNotas->ChangeCount() == 0 &&
        VarIsClear(ds->Lookup(QStringLiteral("FOR_NOTA;RMT_NOTA"), QVariantList{FBorrandoForma, FBorrandoNumero},
                              QStringLiteral("RMT_NOTA")));
    if (!borrada) return;
    gBoModificado = true;
    if (!ListasDeNota(FBorrandoForma, FBorrandoNumero)) AbrirListasNota(FBorrandoForma, FBorrandoNumero);
    if (FBorrarArchivos && QryGnNfile->Active()) {
        QryGnNfile->Last();
        while (!QryGnNfile->IsEmpty()) QryGnNfile->Delete();
    }
    if (QryGnConot->Active()) {
        QryGnConot->Last();
        while (!QryGnConot->IsEmpty()) QryGnConot->Delete();
    }
}

// ---- attached files -----------------------------------------------------------------

void TFrmNotas::QryGnNfileNewRecord(TDataSet* ds) {
    Campo(ds, "ACT_USUA")->SetAsString(FUsuario);
    Campo(ds, "ACT_HORA")->SetValue(FechaServidor());
    Campo(ds, "ACT_ESTA")->SetAsString(QStringLiteral("A"));
    // The file row takes its key from the current note, form name and number alike, which is what
    // AbrirArchivosNota searches by.
    if (QryGnNotas->Active() && !QryGnNotas->IsEmpty()) {
        Campo(ds, "FOR_NOTA")->SetValue(Campo(QryGnNotas, "FOR_NOTA")->Value());
        Campo(ds, "RMT_NOTA")->SetValue(Campo(QryGnNotas, "RMT_NOTA")->Value());
    }
}

// Renews the user and server time on a changed file row; it runs from AfterEdit, when the fields
// can be written.
void TFrmNotas::QryGnNfileBeforeEdit(TDataSet* ds) {
    Campo(ds, "ACT_USUA")->SetAsString(FUsuario);
    Campo(ds, "ACT_HORA")->SetValue(FechaServidor());
    Campo(ds, "ACT_ESTA")->SetAsString(QStringLiteral("A"));
}

// Sends the pending row, then reopens the set for the current note so that the grid shows what the
// server holds. The -1 follows the client dataset convention of setting no limit on errors.
void TFrmNotas::QryGnNfileAfterPost(TDataSet*) {
    QryGnNfile->ApplyUpdates(-1);
    if (QryGnNotas->Active() && !QryGnNotas->IsEmpty())
        AbrirArchivosNota(Campo(QryGnNotas, "FOR_NOTA")->AsString(), Campo(QryGnNotas, "RMT_NOTA")->AsInteger());
}

void TFrmNotas::QryGnNfileAfterDelete(TDataSet*) { QryGnNfile->ApplyUpdates(-1); }

// Works only while the path column is selected in the grid; with the description selected the
// button does nothing. Only the path is stored, and the chosen file is not copied.
void TFrmNotas::DBGrid2EditButtonClick() {
    if (!QryGnNfile->Active()) return;
    TField* seleccion = DBGrid2->SelectedField();
    if (!seleccion || seleccion->FieldName().compare(QLatin1String("RUT_FILE"), Qt::CaseInsensitive) != 0) return;
    try {
        TField* ruta = Campo(QryGnNfile, "RUT_FILE");
        // The dialog receives the current path as its starting value and returns the choice in the
        // same variable.
        QString archivo = ruta->IsNull() ? QString() : ruta->AsString().trimmed();
        if (!OpenFileDialog(archivo, QString(), ODFilesTitle)) return;
        // Edit comes after the dialog, so cancelling leaves the row as it was. A row already being
        // inserted or edited goes on in its current mode.
        if (!Editando(QryGnNfile)) QryGnNfile->Edit();
        ruta->SetAsString(archivo.trimmed());
    } catch (const Exception& e) {
        MessageBox(QStringLiteral("Error al Eliminar la Especificación del Archivo: ") + e.Message(), kCaptionArchivos,
                   kIconoError);
    }
}

// Does nothing when there is no row or its path is null. Failures reported as Exception are shown
// in a box and go no further.
void TFrmNotas::AbrirArchivo() {
    if (!QryGnNfile->Active() || QryGnNfile->IsEmpty()) return;
    try {
        TField* ruta = Campo(QryGnNfile, "RUT_FILE");
        if (ruta->IsNull()) return;
        ShellOpen(MapWindowsPath(ruta->AsString()));
    } catch (const Exception& e) {
        MessageBox(QStringLiteral("Error al Abrir el Archivo: ") + e.Message(), kCaptionArchivos, kIconoError);
    }
}

// ---- employees ----------------------------------------------------------------------

QVariantList TFrmNotas::BuscarEmpleado(double codEmpl, bool activo) {
    // Returns an empty list when nobody qualifies, otherwise two items that callers read by
    // position: the company code at 0 and surname plus first name at 1. "PEREZ " and "ANA " become
    // "PEREZ ANA". With activo set, rows whose ind_acti is not A are passed over.
    QryValidar->Close();
    QryValidar->Params.ParamByName(QStringLiteral("P_COD_EMPL")).SetAsFloat(codEmpl);
    QryValidar->Open();
    QVariantList encontrado;
    // The loop ends as soon as a row is accepted, so repeated rows for further contracts are not
    // looked at.
    for (QryValidar->First(); !QryValidar->Eof() && encontrado.isEmpty(); QryValidar->Next()) {
        if (Campo(QryValidar, "cod_empl")->AsFloat() != codEmpl) continue;
        if (activo && Campo(QryValidar, "ind_acti")->AsString() != QLatin1String("A")) continue;
        encontrado = {Campo(QryValidar, "cod_empr")->Value(),
                      Campo(QryValidar, "ape_empl")->AsString().trimmed() + QLatin1Char(' ') +
                          Campo(QryValidar, "nom_empl")->AsString().trimmed()};
    }
    QryValidar->Close();
    return encontrado;
}

// Refuses to add or change employees while the note is unsaved, because a new note has no number
// yet for the employee row to carry. Abort does it without a message.
void TFrmNotas::QryGnConotBeforeChange(TDataSet*) {
    if (QryGnNotas->Active() && Editando(QryGnNotas)) Abort();
}

void TFrmNotas::QryGnConotNewRecord(TDataSet* ds) {
    Campo(ds, "FOR_NOTA")->SetAsString(FNombreForma);
    Campo(ds, "ACT_USUA")->SetAsString(FUsuario);
    Campo(ds, "ACT_ESTA")->SetAsString(QStringLiteral("A"));
    Campo(ds, "ACT_HORA")->SetValue(FechaServidor());
    // The number comes from FRMT_NOTA, which follows the current note through DtsGnNotas and is
    // set again when a note is posted.
    Campo(ds, "RMT_NOTA")->SetAsInteger(FRMT_NOTA);
}

// Accepts only active employees. For an unknown or inactive code the company and name are left as
// they were, with no message.
void TFrmNotas::COD_EMPLChange(TField* f) {
    if (f->IsNull()) return;
    const QVariantList empleado = BuscarEmpleado(f->AsFloat(), true);
    if (empleado.isEmpty()) return;
    Campo(f->DataSet(), "COD_EMPR")->SetValue(empleado[0]);
    Campo(f->DataSet(), "DtfNmbEmpleado")->SetAsString(empleado[1].toString());
}

// After sending the row it reloads with the parameters of the last opening, so the same note's
// employees are shown and the names are calculated again.
void TFrmNotas::QryGnConotAfterPost(TDataSet*) {
    QryGnConot->ApplyUpdates(-1);
    AbrirEmpleadosNota(QryGnConot->Params.ParamByName(QStringLiteral("FOR_NOTA")).AsString(),
                       QryGnConot->Params.ParamByName(QStringLiteral("RMT_NOTA")).AsInteger());
}

void TFrmNotas::QryGnConotCalcFields(TDataSet* ds) {
    TField* empleado = Campo(ds, "COD_EMPL");
    if (empleado->IsNull()) return;
    // Inactive employees are accepted here, unlike in COD_EMPLChange, so rows saved earlier still
    // show a name after the person has left. Each calculation runs the QryValidar query.
    const QVariantList encontrado = BuscarEmpleado(empleado->AsFloat(), false);
    if (!encontrado.isEmpty()) Campo(ds, "DtfNmbEmpleado")->SetAsString(encontrado[1].toString());
}

// ---- the form's own handlers --------------------------------------------------------

void TFrmNotas::showEvent(QShowEvent* e) {
    TForm::showEvent(e);
    Application.Run([&] {
        // Each showing starts on the pages with the grid hidden, whichever view was used last.
        DBGrid1->setVisible(false);
        PgeCtrlNotas->setVisible(true);
        QryUsuarios->Close();
        // Reopened on each showing, so users added in the meantime appear in the alternate user
        // list.
        QryUsuarios->Open();
        // Must happen before the user can edit, since PVerNota reports the flag as it stands on
        // closing.
        gBoModificado = false;
    });
}

// Closes the notes together with the window; MostrarNotas closes them again once ShowModal
// returns.
void TFrmNotas::FormClose(TCloseAction& action) {
    (void)action;
    CerrarNotas();
}

// The grid and the pages share one area and swap places, so exactly one of them is shown after
// each click.
void TFrmNotas::SpdBttnGrillaClick() {
    const bool grilla = !DBGrid1->isVisible();
    DBGrid1->setVisible(grilla);
    PgeCtrlNotas->setVisible(!grilla);
}

// Hands over the statement of the current list together with the scope values, because the text
// holds parameter names and not the values themselves. Without a main form the handle is 0, and
// without a server the name is empty.
void TFrmNotas::SpeedButton1Click() {
    const TDCOMConnection* servidor = QryGnNotas->RemoteServer();
    PImprimirNota(Application.MainForm ? Application.MainForm->Handle() : 0, servidor ? servidor->Name : QString(),
                  FUsuario, FNombreForma, FNombreCampo, FTemaCampo, FAliasName, QryGnNotas->CommandText());
}

// Changes only the controls; the field values are set by ALE_NOTAChange. Both choose the same
// priority, index 1 here and code "1" there, and both leave it blank when the alert is off.
void TFrmNotas::HabilitarAlerta(bool activa) {
    for (QWidget* w : std::initializer_list<QWidget*>{DBChckBxCumplida, DBChckBxCorreo, DBChckBxMostrar, DBEFEC_ALER,
                                                      KsFchCumplir, DBCCBPrio})
        w->setEnabled(activa);
    QPalette fondo = DBEFEC_ALER->palette();
    // Both colours come from the form's palette and not from the edit box, so switching back on
    // restores the normal background instead of the grey set earlier.
    fondo.setColor(QPalette::Base, activa ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
    DBEFEC_ALER->setPalette(fondo);
    DBCCBPrio->setCurrentIndex(activa ? 1 : -1);
}

void TFrmNotas::DBChckBxAlertaClick() { HabilitarAlerta(DBChckBxAlerta->isChecked()); }

void TFrmNotas::DBCCBPrioDrawItem(QPainter* p, const QRect& rect, int index) {
    const QPalette& colores = DBCCBPrio->palette();
    p->fillRect(rect, colores.color(QPalette::Base));
    if (index < 0 || index >= DBCCBPrio->count()) return;
    if (index < ImgLstPrio.size()) p->drawPixmap(rect.topLeft(), ImgLstPrio[index]);
    p->setPen(colores.color(DBCCBPrio->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p->drawText(rect.adjusted(22, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                DBCCBPrio->itemText(index));
}

bool TFrmNotas::eventFilter(QObject* watched, QEvent* e) {
    // The closed priority combo shows its item as the list draws it.
    if (watched != DBCCBPrio || e->type() != QEvent::Paint || DBCCBPrio->isEditable())
        return TForm::eventFilter(watched, e);
    QStylePainter p(DBCCBPrio);
    QStyleOptionComboBox opcion;
    opcion.initFrom(DBCCBPrio);
    opcion.frame = DBCCBPrio->hasFrame();
    opcion.editable = false;
    p.drawComplexControl(QStyle::CC_ComboBox, opcion);
    const QRect campo =
        DBCCBPrio->style()->subControlRect(QStyle::CC_ComboBox, &opcion, QStyle::SC_ComboBoxEditField, DBCCBPrio);
    Application.Run([&] { DBCCBPrioDrawItem(&p, campo, DBCCBPrio->currentIndex()); });
    return true;
}
