#include "controls/UGNDLG.h"

#include "core/Dialogs.h"
#include "core/FormatSettings.h"
#include "system/IniFiles.h"
#include "controls/KsCmCod.h"
#include "controls/KsFecha.h"
#include "system/Paths.h"
#include "controls/UDateInfo.h"
#include "controls/UGNDLGTexto.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QRadioButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>

TKQBE* KQBE = nullptr;
// When true, FormClose turns down an accept if the criteria of all the rows joined together are
// empty, and the all-records question is not reached.
bool gBoRestringir = false;
// Set to true at the start of a run and cleared by SpdBttnAceptarClick once a filter box is
// ticked. While it is true, FormClose asks before it lets an empty query through.
bool gBoPregTodo = false;

const QString TKQBE::kTextoRestringido = QStringLiteral("Query Restringido a Filtrar Siempre");
const QString TKQBE::kPreguntaTodos = QStringLiteral("Consulta Todos los Registros ?");
const QString TKQBE::kNombreInvalido =
    QStringLiteral("Nombre de consulta no válido: no puede estar vacío ni contener / \\ : .. o caracteres de control");

using KDBQBE::Trim;

namespace {

// Item data telling which icon a saved query shows: 1 for the one loaded into the grid, 0 for the
// others.
constexpr int kRolImagen = Qt::UserRole + 1;
// Item data with the name the query's file has on disk. During a rename the item's text is already
// the new one, and this is where the old name is still found.
constexpr int kRolNombre = Qt::UserRole + 2;
const QString kGridHint = QStringLiteral("Indique aquí las condiciones o filtros para realizar la consulta");
// Bits joined with |, so the yes/no question passes 4 | 0x20 = 0x24.
constexpr unsigned kMbYesNo = 4, kMbIconQuestion = 0x20, kMbIconWarning = 0x30;

// A button without its own hint shows its caption as the tooltip.
QToolButton* Boton(QWidget* parent, const QString& nombre, const QString& texto, const QString& hint = {}) {
    auto* b = new QToolButton(parent);
    b->setObjectName(nombre);
    b->setText(texto);
    b->setToolTip(hint.isEmpty() ? texto : hint);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QLabel* Etiqueta(QWidget* parent, const QString& nombre, const QString& texto) {
    auto* l = new QLabel(texto, parent);
    l->setObjectName(nombre);
    return l;
}

QCheckBox* Caja(QWidget* parent, const QString& nombre, const QString& texto) {
    auto* c = new QCheckBox(texto, parent);
    c->setObjectName(nombre);
    return c;
}

QTableWidget* Grid(QWidget* parent, const QString& nombre, int columnas, int filas) {
    auto* g = new QTableWidget(filas, columnas, parent);
    g->setObjectName(nombre);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->setToolTip(kGridHint);
    g->setMouseTracking(true);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    g->setEditTriggers(QAbstractItemView::AllEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectItems);
    g->setSelectionMode(QAbstractItemView::ContiguousSelection);
    return g;
}

// A cell that only the criterion column lets the user type into.
void PonerCelda(QTableWidget* g, int fila, int columna, const QString& texto) {
    auto* it = g->item(fila, columna);
    if (!it) {
        it = new QTableWidgetItem;
        g->setItem(fila, columna, it);
    }
    it->setText(texto);
    // Column 0 is the fixed column: drawn as a header, never selected; rows
    // are moved by dragging it.
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (columna != 0) f |= Qt::ItemIsSelectable;
    if (columna == 1) f |= Qt::ItemIsEditable;
    it->setFlags(f);
    if (columna == 0) it->setBackground(g->palette().brush(QPalette::Button));
}

// A cell that never got an item reads as empty text, so callers need no null check.
QString TextoCelda(const QTableWidget* g, int fila, int columna) {
    const auto* it = g->item(fila, columna);
    return it ? it->text() : QString();
}

// Twenty labels, one for each row of SGAdicContr. Label i stands beside the value kept in
// gStContrato[i], so changing the order here would put labels next to the wrong values.
const QStringList& EtiquetasContrato() {
    static const QStringList e = {
        QStringLiteral("Cargo"), QStringLiteral("Centro de Costo"), QStringLiteral("Centro de Trabajo"),
        QStringLiteral("Area de Riesgo"), QStringLiteral("Grupo de Prototipos"), QStringLiteral("Clase de Nómina"),
        QStringLiteral("Tipo de Contrato"), QStringLiteral("Tipo de Salario"), QStringLiteral("Forma de Pago"),
        QStringLiteral("Arbol"), QStringLiteral("Identificador de Arbol"), QStringLiteral("Código Nivel 1"),
        QStringLiteral("Código Nivel 2"), QStringLiteral("Código Nivel 3"), QStringLiteral("Código Nivel 4"),
        QStringLiteral("Código Nivel 5"), QStringLiteral("Código Nivel 6"), QStringLiteral("Código Nivel 7"),
        QStringLiteral("Dependencia"), QStringLiteral("Fecha de Contrato")};
    return e;
}

// Eight labels for the rows of SGAdicEmple, matched by position with gStEmpleado.
const QStringList& EtiquetasEmpleado() {
    static const QStringList e = {
        QStringLiteral("Nombres"), QStringLiteral("Apellidos"), QStringLiteral("Tipo de Documento"),
        QStringLiteral("Código Interno"), QStringLiteral("Sexo"), QStringLiteral("Nacionalidad"),
        QStringLiteral("Fecha de Nacimiento"), QStringLiteral("Estado Civil")};
    return e;
}

// Each entry is both the menu caption and the format itself: SetupFechaQBEClick stores the text of
// the chosen action as it is.
const QStringList& FormatosFecha() {
    static const QStringList f = {QStringLiteral("mm/dd/yyyy"), QStringLiteral("dd/mm/yyyy"),
                                  QStringLiteral("yyyy/mm/dd"), QStringLiteral("yyyy-mm-dd"),
                                  QStringLiteral("yyyy/mmm/dd"), QStringLiteral("yyyy-mmm-dd"),
                                  QStringLiteral("yyyymmdd"),   QStringLiteral("yyyyddmm")};
    return f;
}

// The popup's captions: the sample and its description, padded.
const QStringList& TextosMenu() {
    // Entry i is the caption for CodigosOperador()[i]; the popup passes on only the index. An
    // entry added here needs its code at the same position there, and the reverse.
    static const QStringList t = {
        QStringLiteral("x=y                        Igual"),
        QStringLiteral("x<>y                      No Igual"),
        QStringLiteral("x >y                       Mayor que"),
        QStringLiteral("x>= y                     Mayor o Igual que"),
        QStringLiteral("x< y                       Menor que"),
        QStringLiteral("x<= y                     Menor o Igual que"),
        QStringLiteral("IS NULL                  Nulo"),
        QStringLiteral("IS NOT NULL          No Nulo"),
        QStringLiteral("x IN (a,b,c ... )       Incluido en"),
        QStringLiteral("x between a and b  Entre"),
        QStringLiteral("x not between a and b  No esté entre"),
        QStringLiteral("x=y or x=z             o"),
        QStringLiteral("expr()                     Expresión"),
        QStringLiteral("x=y AND x=z           y")};
    return t;
}

// The criterion cells' editor: it offers the grid's operator popup instead of
// the edit menu, and the dialog watches it (double click, Enter).
class TDelegadoCriterio : public QStyledItemDelegate {
public:
    TDelegadoCriterio(TKQBE* dlg, QTableWidget* grid) : QStyledItemDelegate(grid), FDlg(dlg) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (!editor) return editor;
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        TKQBE* dlg = FDlg;
        QObject::connect(editor, &QWidget::customContextMenuRequested, dlg, Guarded([dlg, editor](const QPoint& p) {
                             dlg->PppMnExpresiones->popup(editor->mapToGlobal(p));
                         }));
        editor->installEventFilter(dlg);
        return editor;
    }

private:
    TKQBE* FDlg;
};

// Throws with the errno value and the system's text for it. It does not return, so a caller must
// put its own state back before calling.
[[noreturn]] void ErrorES(int codigo) {
    throw EInOutError(QStringLiteral("I/O error %1: %2").arg(codigo).arg(QString::fromLocal8Bit(std::strerror(codigo))));
}

}  // namespace

// Captions of the operator combo box, fourteen in the same order as CodigosOperador, since the two
// lists are handed to the control as a pair.
const QStringList& TKQBE::Operadores() {
    static const QStringList o = {
        QStringLiteral("x=y                          Igual"),
        QStringLiteral("x<>y                         No Igual"),
        QStringLiteral("x >y                         Mayor que"),
        QStringLiteral("x>= y                        Mayor o Igual que"),
        QStringLiteral("x< y                         Menor que"),
        QStringLiteral("x<= y                        Menor o Igual que"),
        QStringLiteral("IS NULL                      Nulo"),
        QStringLiteral("IS NOT NULL                  No Nulo"),
        QStringLiteral("x IN (a,b,c ... )            Incluido en"),
        QStringLiteral("x between a and b            Entre"),
        QStringLiteral("x not between a and b        No este entre"),
        QStringLiteral("x=y or x=z                   o"),
        QStringLiteral("expr()                       Expresion"),
        QStringLiteral("x=y AND x=z                  y")};
    return o;
}

// The text put into a criterion for each operator. Blanks belong to the codes: " or " is appended
// by the popup to what the cell holds, so "5" becomes "5 or " and the next value can be typed
// straight after it.
const QStringList& TKQBE::CodigosOperador() {
    static const QStringList c = {QStringLiteral("="),
                                  QStringLiteral("<>"),
                                  QStringLiteral(">"),
                                  QStringLiteral(">= "),
                                  QStringLiteral("< "),
                                  QStringLiteral("<= "),
                                  QStringLiteral("IS NULL"),
                                  QStringLiteral("IS NOT NULL"),
                                  QStringLiteral("IN ( ) "),
                                  QStringLiteral("between    and"),
                                  QStringLiteral("not between   and"),
                                  QStringLiteral(" or "),
                                  QStringLiteral("EXPR( )"),
                                  QStringLiteral(" and ")};
    return c;
}

TKQBE::TKQBE(TComponent* owner) : TForm(owner) {
    Name = QStringLiteral("KQBE");
    SetCaption(QStringLiteral("CORVANE QBE - Query by Example Ver 20.0.7.3"));
    Position = poScreenCenter;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(636, 366);
    QFont fuente(QStringLiteral("Arial"));
    fuente.setPixelSize(11);
    setFont(fuente);
    KeyPreview = true;
    setToolTip(QStringLiteral("Escriba las letras del Campo que esta buscando "));

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    raiz->addWidget(PageControl1);

    // ---- "&General" ----
    TSGeneral = new QWidget(PageControl1);
    TSGeneral->setObjectName(QStringLiteral("TSGeneral"));
    PageControl1->addTab(TSGeneral, QStringLiteral("&General"));
    auto* general = new QHBoxLayout(TSGeneral);
    auto* izquierda = new QVBoxLayout;
    general->addLayout(izquierda, 3);

    StringGrid1 = Grid(TSGeneral, QStringLiteral("StringGrid1"), 4, 1);
    StringGrid1->setColumnWidth(0, 180);
    StringGrid1->setColumnWidth(1, 200);
    StringGrid1->setColumnWidth(2, 29);
    StringGrid1->setColumnWidth(3, 97);
    QFont negrita = StringGrid1->font();
    negrita.setBold(true);
    StringGrid1->setFont(negrita);
    StringGrid1->setStyleSheet(QStringLiteral("QTableWidget { background-color: #E1FFFF; }"));
    izquierda->addWidget(StringGrid1, 1);

    auto* busqueda = new QHBoxLayout;
    Edit1 = new QLineEdit(TSGeneral);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    KsCmbCodigo1 = new TKsCmbCodigo(this, TSGeneral);
    KsCmbCodigo1->Name = QStringLiteral("KsCmbCodigo1");
    KsCmbCodigo1->SetStyle(csDropDownList);
    KsCmbCodigo1->SetHint(QStringLiteral("Condiciones posibles para filtro"));
    KsCmbCodigo1->SetItems(Operadores());
    KsCmbCodigo1->SetCodigos(CodigosOperador());
    busqueda->addWidget(Edit1);
    busqueda->addWidget(KsCmbCodigo1);
    izquierda->addLayout(busqueda);

    auto* Panel1 = new QWidget(TSGeneral);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* botones = new QHBoxLayout(Panel1);
    SpdBttnAceptar = Boton(Panel1, QStringLiteral("SpdBttnAceptar"), QStringLiteral("Aceptar"),
                           QStringLiteral("Aceptar Selección"));
    SpdBttnCancelar = Boton(Panel1, QStringLiteral("SpdBttnCancelar"), QStringLiteral("Cancelar"));
    SpdBtnCriterio = Boton(Panel1, QStringLiteral("SpdBtnCriterio"), QStringLiteral("Ordenar"),
                           QStringLiteral("Digitar Criterios de Orden"));
    SpdBttnLimpiar = Boton(Panel1, QStringLiteral("SpdBttnLimpiar"), QStringLiteral("Limpiar"));
    SpBttnAyuda = Boton(Panel1, QStringLiteral("SpBttnAyuda"), QStringLiteral("Ayuda"),
                        QStringLiteral("Ayuda Acerca de QBE"));
    for (auto* b : {SpdBttnAceptar, SpdBttnCancelar, SpdBtnCriterio, SpdBttnLimpiar, SpBttnAyuda}) botones->addWidget(b);
    izquierda->addWidget(Panel1);

    auto* derecha = new QVBoxLayout;
    general->addLayout(derecha, 2);
    derecha->addWidget(Etiqueta(TSGeneral, QStringLiteral("PnlOrden"), QStringLiteral("Campos Ordenamiento")));
    ListBoxO = new QListWidget(TSGeneral);
    ListBoxO->setObjectName(QStringLiteral("ListBoxO"));
    ListBoxO->setToolTip(QStringLiteral("Campos sobre los cuales se va a ordenar"));
    derecha->addWidget(ListBoxO, 1);
    auto* orden = new QHBoxLayout;
    RdGrpOrden = new QGroupBox(TSGeneral);
    RdGrpOrden->setObjectName(QStringLiteral("RdGrpOrden"));
    RdGrpOrden->setToolTip(QStringLiteral("Seleccione el(los) campos de ordenamiento"));
    auto* radios = new QHBoxLayout(RdGrpOrden);
    RdAsc = new QRadioButton(QStringLiteral("Asc"), RdGrpOrden);
    RdDesc = new QRadioButton(QStringLiteral("Desc"), RdGrpOrden);
    RdAsc->setChecked(true);
    radios->addWidget(RdAsc);
    radios->addWidget(RdDesc);
    orden->addWidget(RdGrpOrden);
    SpbArriba = Boton(TSGeneral, QStringLiteral("SpbArriba"), QStringLiteral("▲"), QStringLiteral("Aumentar Prioridad"));
    SpdBttnBorrado =
        Boton(TSGeneral, QStringLiteral("SpdBttnBorrado"), QStringLiteral("✕"), QStringLiteral("Eliminar Elemento"));
    SpbAbajo = Boton(TSGeneral, QStringLiteral("SpbAbajo"), QStringLiteral("▼"), QStringLiteral("Disminuir Prioridad"));
    for (auto* b : {SpbArriba, SpdBttnBorrado, SpbAbajo}) orden->addWidget(b);
    derecha->addLayout(orden);

    derecha->addWidget(Etiqueta(TSGeneral, QStringLiteral("PnlHistorial"), QStringLiteral("Historial Consultas")));
    LstVwConsulta = new QListWidget(TSGeneral);
    LstVwConsulta->setObjectName(QStringLiteral("LstVwConsulta"));
    LstVwConsulta->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    derecha->addWidget(LstVwConsulta, 1);
    auto* historial = new QHBoxLayout;
    SpdBttnAnterior = Boton(TSGeneral, QStringLiteral("SpdBttnAnterior"), QStringLiteral("◀"),
                            QStringLiteral("Anterior Consulta"));
    SpdBttnSiguiente = Boton(TSGeneral, QStringLiteral("SpdBttnSiguiente"), QStringLiteral("▶"),
                             QStringLiteral("Siguiente Consulta"));
    SpdBttnBorraConsulta = Boton(TSGeneral, QStringLiteral("SpdBttnBorraConsulta"), QStringLiteral("✕"),
                                 QStringLiteral("Borrar Consulta"));
    SpdBttnNueva =
        Boton(TSGeneral, QStringLiteral("SpdBttnNueva"), QStringLiteral("+"), QStringLiteral("Nueva Consulta"));
    for (auto* b : {SpdBttnAnterior, SpdBttnSiguiente, SpdBttnBorraConsulta, SpdBttnNueva}) historial->addWidget(b);
    derecha->addLayout(historial);

    auto* Panel5 = new QWidget(TSGeneral);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto* marca = new QVBoxLayout(Panel5);
    ImgCorvane = Etiqueta(Panel5, QStringLiteral("ImgCorvane"), QString());
    ImgCorvane->setPixmap(QPixmap(QStringLiteral(":/images/corvane.jpg")));
    ImgCorvane->setScaledContents(true);
    ImgCorvane->setFixedSize(96, 32);
    ImgCorvane->setToolTip(QStringLiteral("Acerca de CorvanE"));
    QBE = Etiqueta(Panel5, QStringLiteral("QBE"), QStringLiteral("Query By Example"));
    Label1 = Etiqueta(Panel5, QStringLiteral("Label1"), QStringLiteral("QBE"));
    QFont grande = Label1->font();
    grande.setPixelSize(32);
    grande.setBold(true);
    grande.setItalic(true);
    Label1->setFont(grande);
    Label1->setStyleSheet(QStringLiteral("color: purple;"));
    Label2 = Etiqueta(Panel5, QStringLiteral("Label2"), QStringLiteral("Versión 20.0.7.3 Release"));
    LblNada = Etiqueta(Panel5, QStringLiteral("LblNada"), QString());
    for (auto* l : {ImgCorvane, QBE, Label1, Label2, LblNada}) marca->addWidget(l);
    derecha->addWidget(Panel5);

    KsFchQBE = new TKsFecha(this, TSGeneral);
    KsFchQBE->Name = QStringLiteral("KsFchQBE");
    KsFchQBE->setVisible(false);
    KsFchQBE->OnClick = [this](TComponent*) { KsFchQBEClick(); };

    // ---- "&Consultas" ----
    TSConsulta = new QWidget(PageControl1);
    TSConsulta->setObjectName(QStringLiteral("TSConsulta"));
    PageControl1->addTab(TSConsulta, QStringLiteral("&Consultas"));
    auto* consulta = new QVBoxLayout(TSConsulta);
    consulta->addWidget(Etiqueta(TSConsulta, QStringLiteral("Label3"),
                                 QStringLiteral("Al realizar este tipo de filtros no es posible realizar "
                                                "modificaciones a los datos seleccionados.")));
    consulta->addWidget(Etiqueta(
        TSConsulta, QStringLiteral("Label4"),
        QStringLiteral("Para realizar modificaciones a los datos por favor realice nuevamente QBE sin seleccionar "
                       "algun filtro o utilice el boton de Seleccionar Dato que se encuentra en la forma principal.")));
    auto* filtros = new QHBoxLayout;
    GBIndi = new QGroupBox(QStringLiteral("  Realizar Filtro por  "), TSConsulta);
    GBIndi->setObjectName(QStringLiteral("GBIndi"));
    auto* indi = new QVBoxLayout(GBIndi);
    CBIndActiA = Caja(GBIndi, QStringLiteral("CBIndActiA"), QStringLiteral("Activos"));
    CBIndActiI = Caja(GBIndi, QStringLiteral("CBIndActiI"), QStringLiteral("Inactivos"));
    CBIndActiP = Caja(GBIndi, QStringLiteral("CBIndActiP"), QStringLiteral("Pensionados"));
    CBIndActiJ = Caja(GBIndi, QStringLiteral("CBIndActiJ"), QStringLiteral("Jubilados"));
    CBIndActiB = Caja(GBIndi, QStringLiteral("CBIndActiB"), QStringLiteral("Beneficiarios"));
    for (auto* c : {CBIndActiA, CBIndActiI, CBIndActiP, CBIndActiJ, CBIndActiB}) indi->addWidget(c);
    filtros->addWidget(GBIndi);

    PCFiltros = new QTabWidget(TSConsulta);
    PCFiltros->setObjectName(QStringLiteral("PCFiltros"));
    TSContratos = new QWidget(PCFiltros);
    TSContratos->setObjectName(QStringLiteral("TSContratos"));
    auto* contratos = new QVBoxLayout(TSContratos);
    CBAdicContr = Caja(TSContratos, QStringLiteral("CBAdicContr"), QStringLiteral("Realizar Filtros"));
    SGAdicContr = Grid(TSContratos, QStringLiteral("SGAdicContr"), 2, 20);
    contratos->addWidget(CBAdicContr);
    contratos->addWidget(SGAdicContr);
    PCFiltros->addTab(TSContratos, QStringLiteral("Contratos"));
    TbsEmpleado = new QWidget(PCFiltros);
    TbsEmpleado->setObjectName(QStringLiteral("TbsEmpleado"));
    auto* empleado = new QVBoxLayout(TbsEmpleado);
    CBAdicEmple = Caja(TbsEmpleado, QStringLiteral("CBAdicEmple"), QStringLiteral("Realizar Filtros"));
    SGAdicEmple = Grid(TbsEmpleado, QStringLiteral("SGAdicEmple"), 2, 8);
    empleado->addWidget(CBAdicEmple);
    empleado->addWidget(SGAdicEmple);
    PCFiltros->addTab(TbsEmpleado, QStringLiteral("Biodata"));
    for (auto* g : {SGAdicContr, SGAdicEmple}) {
        g->setColumnWidth(0, 180);
        g->setColumnWidth(1, 200);
        g->setEnabled(false);
    }
    filtros->addWidget(PCFiltros, 1);
    consulta->addLayout(filtros, 1);
    auto* pie = new QHBoxLayout;
    SpeedButton1 = Boton(TSConsulta, QStringLiteral("SpeedButton1"), QStringLiteral("Aceptar"),
                         QStringLiteral("Aceptar Selección"));
    SpeedButton2 = Boton(TSConsulta, QStringLiteral("SpeedButton2"), QStringLiteral("Cancelar"));
    pie->addStretch(1);
    pie->addWidget(SpeedButton1);
    pie->addWidget(SpeedButton2);
    consulta->addLayout(pie);

    // ---- the operator popup ----
    PppMnExpresiones = new QMenu(this);
    PppMnExpresiones->setObjectName(QStringLiteral("PppMnExpresiones"));
    for (int i = 0; i < TextosMenu().size(); ++i) {
        QAction* a = PppMnExpresiones->addAction(TextosMenu()[i]);
        a->setObjectName(i < 13 ? QStringLiteral("PruebaToken%1").arg(i + 1) : QStringLiteral("xyANDxz1"));
        connect(a, &QAction::triggered, this, Guarded([this, i] { PruebaToken1Click(i); }));
    }
    FormatoFecha1 = PppMnExpresiones->addMenu(QStringLiteral("Formato Fecha"));
    for (const QString& f : FormatosFecha()) {
        QAction* a = FormatoFecha1->addAction(f);
        connect(a, &QAction::triggered, this, Guarded([this, a] { SetupFechaQBEClick(a->text()); }));
    }

    // ---- wiring ----
    for (QTableWidget* g : {StringGrid1, SGAdicContr, SGAdicEmple}) {
        g->setItemDelegate(new TDelegadoCriterio(this, g));
        g->viewport()->installEventFilter(this);
        connect(g, &QTableWidget::customContextMenuRequested, this,
                Guarded([this, g](const QPoint& p) { PppMnExpresiones->popup(g->viewport()->mapToGlobal(p)); }));
        connect(g, &QTableWidget::cellDoubleClicked, this, Guarded([this, g](int, int) { StringGrid1DblClick(g); }));
        connect(g, &QTableWidget::cellEntered, this, Guarded([g](int fila, int columna) {
                    const QString hint = columna == 0 ? TextoCelda(g, fila, 0) : kGridHint;
                    if (g->toolTip() == hint) return;
                    g->setToolTip(hint);
                    QToolTip::showText(QCursor::pos(), hint, g);
                }));
    }
    // Every button takes what an open cell editor holds before it acts.
    auto alPulsar = [this](QToolButton* b, auto accion) {
        connect(b, &QToolButton::clicked, this, Guarded([this, accion] {
                    ConfirmarEdicion(true);
                    accion();
                }));
    };
    connect(Edit1, &QLineEdit::textChanged, this, Guarded([this] { Edit1Change(); }));
    connect(KsCmbCodigo1, &QComboBox::activated, this, Guarded([this] { KsCmbCodigo1Change(); }));
    alPulsar(SpdBttnAceptar, [this] { SpdBttnAceptarClick(); });
    alPulsar(SpeedButton1, [this] { SpdBttnAceptarClick(); });
    alPulsar(SpdBttnCancelar, [this] { SpdBttnCancelarClick(); });
    alPulsar(SpeedButton2, [this] { SpdBttnCancelarClick(); });
    alPulsar(SpdBtnCriterio, [this] { SpdBtnCriterioClick(); });
    alPulsar(SpdBttnLimpiar, [this] { SpdBttnLimpiarClick(); });
    connect(RdAsc, &QRadioButton::clicked, this, Guarded([this] { RdGrpOrdenClick(); }));
    connect(RdDesc, &QRadioButton::clicked, this, Guarded([this] { RdGrpOrdenClick(); }));
    alPulsar(SpbArriba, [this] { SpbArribaClick(); });
    alPulsar(SpbAbajo, [this] { SpbAbajoClick(); });
    alPulsar(SpdBttnBorrado, [this] { SpdBttnBorradoClick(); });
    connect(CBAdicContr, &QCheckBox::toggled, this, Guarded([this] { CBAdicContrClick(); }));
    connect(CBAdicEmple, &QCheckBox::toggled, this, Guarded([this] { CBAdicEmpleClick(); }));
    connect(LstVwConsulta, &QListWidget::itemClicked, this, Guarded([this] { LstVwConsultaClick(); }));
    connect(LstVwConsulta, &QListWidget::itemChanged, this, Guarded([this](QListWidgetItem* it) {
                // Only a name the user edited, not the item's image or a name set here.
                if (!FRenombrando && it == LstVwConsulta->currentItem() &&
                    it->text() != it->data(kRolNombre).toString())
                    LstVwConsultaEdited(it->text());
            }));
    alPulsar(SpdBttnNueva, [this] { SpdBttnNuevaClick(); });
    alPulsar(SpdBttnAnterior, [this] { SpdBttnAnteriorClick(SpdBttnAnterior); });
    alPulsar(SpdBttnSiguiente, [this] { SpdBttnAnteriorClick(SpdBttnSiguiente); });
    alPulsar(SpdBttnBorraConsulta, [this] { SpdBttnBorraConsultaClick(); });
}

TKQBE::~TKQBE() {
    qApp->removeEventFilter(this);
    if (KQBE == this) KQBE = nullptr;
}

bool TKQBE::eventFilter(QObject* watched, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || (w != this && !isAncestorOf(w))) return QWidget::eventFilter(watched, e);
    bool atendido = false;
    switch (e->type()) {
    case QEvent::KeyPress: {
        // Enter anywhere in the dialog accepts it, after any open editor
        // gave up what it holds.
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter) break;
        Application.Run([&] {
            ConfirmarEdicion(true);
            FormKeyPress(QLatin1Char('\r'));
        });
        atendido = true;
        break;
    }
    case QEvent::MouseButtonDblClick: {
        // A double click on an open criterion editor is the grid's double click.
        auto* grid = w->parentWidget() ? qobject_cast<QTableWidget*>(w->parentWidget()->parentWidget()) : nullptr;
        auto* editor = qobject_cast<QLineEdit*>(w);
        if (!grid || !editor || grid->indexWidget(grid->currentIndex()) != editor) break;
        Application.Run([&] {
            ConfirmarEdicion(false);
            StringGrid1DblClick(grid);
            editor->setText(TextoCelda(grid, grid->currentRow(), 1));
            editor->end(false);
        });
        atendido = true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        // Rows move by dragging their fixed cell to another row.
        auto* grid = w->parentWidget() ? qobject_cast<QTableWidget*>(w->parentWidget()) : nullptr;
        if (!grid || grid->viewport() != w) break;
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) break;
        const QModelIndex i = grid->indexAt(m->position().toPoint());
        if (e->type() == QEvent::MouseButtonPress) {
            FArrastre = i.isValid() && i.column() == 0 ? grid->verticalHeader()->visualIndex(i.row()) : -1;
            FGridArrastre = grid;
            break;
        }
        const int desde = FGridArrastre == grid ? FArrastre : -1;
        FArrastre = -1;
        if (desde < 0 || !i.isValid()) break;
        const int hasta = grid->verticalHeader()->visualIndex(i.row());
        if (hasta != desde) grid->verticalHeader()->moveSection(desde, hasta);
        break;
    }
    default:
        break;
    }
    return atendido || QWidget::eventFilter(watched, e);
}

void TKQBE::ConfirmarEdicion(bool cerrar) {
    for (QAbstractItemView* v : std::initializer_list<QAbstractItemView*>{StringGrid1, SGAdicContr, SGAdicEmple,
                                                                          LstVwConsulta}) {
        QWidget* editor = v->indexWidget(v->currentIndex());
        QAbstractItemDelegate* d = v->itemDelegateForIndex(v->currentIndex());
        if (!editor || !d) continue;
        emit d->commitData(editor);
        if (cerrar) emit d->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TKQBE::showEvent(QShowEvent* e) {
    TForm::showEvent(e);
    // Key preview: the dialog sees every key of its controls first, also of
    // the editors it opens later.
    qApp->installEventFilter(this);
    Application.Run([&] { FormShow(); });
}

void TKQBE::hideEvent(QHideEvent* e) {
    qApp->removeEventFilter(this);
    TForm::hideEvent(e);
}

// Ties each state box to its letter in gStValorIndicador. The same table serves for loading and
// for reading back, and its order is the order of the letters in the result: Activos and
// Pensionados ticked give "AP".
std::array<std::pair<QCheckBox*, QChar>, 5> TKQBE::CajasEstado() const {
    return {{{CBIndActiA, QLatin1Char('A')},
             {CBIndActiI, QLatin1Char('I')},
             {CBIndActiP, QLatin1Char('P')},
             {CBIndActiJ, QLatin1Char('J')},
             {CBIndActiB, QLatin1Char('B')}}};
}

// ---- grid helpers ---------------------------------------------------------------

int TKQBE::Filas() const { return StringGrid1->rowCount(); }

// Column comes first here and rows count from 1, while TextoCelda takes the row first and counts
// from 0. Celda(3, 1) therefore reads the field name in the grid's top row.
QString TKQBE::Celda(int columna, int fila) const { return TextoCelda(StringGrid1, fila - 1, columna); }

// Same addressing as Celda, column first and rows from 1. The flags are renewed too, so only
// column 1 stays editable.
void TKQBE::SetCelda(int columna, int fila, const QString& texto) { PonerCelda(StringGrid1, fila - 1, columna, texto); }

// Answers a row counted from 1. With no current cell it falls back to row 1, and 0 means the grid
// has no rows, which callers test with fila < 1.
int TKQBE::FilaSeleccionada() const {
    const int r = StringGrid1->currentRow();
    return r < 0 ? (Filas() > 0 ? 1 : 0) : r + 1;
}

// A row out of range is ignored. The current cell becomes the criterion column, ready for typing.
void TKQBE::SeleccionarFila(int fila) {
    if (fila < 1 || fila > Filas()) return;
    StringGrid1->setCurrentCell(fila - 1, 1);
}

QTableWidget* TKQBE::GridActivo() const {
    // An open cell editor has the focus instead of its grid, so the search climbs through the
    // parents until it meets a table.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* g = qobject_cast<QTableWidget*>(w)) return g;
    return StringGrid1;
}

QStringList TKQBE::ColumnasDeGrid() const {
    std::vector<TArCampos> campos;
    // Only the CAMPO and TIPO columns are carried over, the other two members staying empty. This
    // gives VisualizaConsulta a field list without the caller's array.
    for (int fila = 1; fila <= Filas(); ++fila) campos.push_back(TArCampos{Celda(3, fila), {}, Celda(2, fila), {}});
    return UGNDLG::ColumnasOfrecidas(campos, UGNDLG::Prefijo(gStTabla));
}

// ---- the run ----------------------------------------------------------------------

bool TKQBE::FboGn_LlamarQBE(bool pBoBiEmple, bool pBoNmContr, bool pBoPermiteFiltro, const QString& pStTabla,
                            bool& pBoFiltroAdicionalContr, bool& pBoFiltroAdicionalEmple,
                            QStringList& pFiltrosContrato, QStringList& pFiltrosEmpleado, QString& pStValorIndicador,
                            std::vector<TArCampos>& pArCampos, short pSiCantCampos, short pSiClausWhere,
                            QString& pStSQL, bool pBoRestringir, bool pBoPregTodo, const QString& pStFormatoFecha) {
    (void)pBoPregTodo;  // the all-records question is asked whatever the caller's value
    FBoNmContr = pBoNmContr;
    FBoBiEmple = pBoBiEmple;
    // Names the folder of saved queries, so each owner class has its own list. It has to be set
    // before SetupConsultas below.
    FNameOwner = Owner() ? Owner()->ClassName() : QString();
    gBoRestringir = pBoRestringir;
    gBoPregTodo = true;
    FStFormatoFecha = pStFormatoFecha;
    // A blank format leaves the application-wide short date format alone; any other becomes that
    // format and remains set after the call.
    if (!Trim(FStFormatoFecha).isEmpty() && FStFormatoFecha != FormatSettings.ShortDateFormat)
        FormatSettings.ShortDateFormat = FStFormatoFecha;
    SetupConsultas();

    gBoPermiteFiltros = pBoPermiteFiltro;
    // From here to gStEmpleado the caller's filter state goes into the globals that EjecutarQBE
    // loads into the widgets and rewrites after an accept.
    gStValorIndicador = pStValorIndicador.left(255);
    gBoFiltroAdicionalContr = pBoFiltroAdicionalContr;
    gBoFiltroAdicionalEmple = pBoFiltroAdicionalEmple;
    // Asking a short list for a missing index gives empty text, so the 20 contract and 8 employee
    // slots are filled whatever the length; further entries are dropped.
    for (int i = 0; i < 20; ++i) gStContrato[i] = pFiltrosContrato.value(i);
    for (int i = 0; i < 8; ++i) gStEmpleado[i] = pFiltrosEmpleado.value(i);

    bool tieneCodEmpl = false;
    for (const auto& c : pArCampos) tieneCodEmpl = tieneCodEmpl || c.lStNombCampo.toUpper().contains(QLatin1String("COD_EMPL"));
    // The table name is kept only for a single table that has a COD_EMPL field: "T1" becomes
    // "T1.", while "T1,T2" gives empty text. Cutting at 254 leaves room for the dot within 255
    // characters.
    gStTabla = pStTabla.contains(QLatin1Char(',')) ? QString()
               : tieneCodEmpl                      ? pStTabla.left(254) + QLatin1Char('.')
                                                   : QString();

    QString texto;
    const bool resultado = EjecutarQBE(pArCampos, pSiCantCampos, pSiClausWhere, texto);
    // The criteria are added to what the caller already has in pStSQL. After a cancel texto is
    // empty, so nothing is added.
    pStSQL += texto;

    // These go back to the caller on a cancel as well; EjecutarQBE has then returned before
    // changing them, so the caller gets its own values, cut or padded to the sizes above.
    pStValorIndicador = gStValorIndicador;
    pBoFiltroAdicionalContr = gBoFiltroAdicionalContr;
    pBoFiltroAdicionalEmple = gBoFiltroAdicionalEmple;
    pFiltrosContrato = gStContrato;
    pFiltrosEmpleado = gStEmpleado;
    return resultado;
}

bool TKQBE::EjecutarQBE(std::vector<TArCampos>& nombres, short cantCampos, short clauswhere, QString& SQL) {
    SQL.clear();
    // Freezes the format that marks an untouched date cell. The popup can change FStFormatoFecha
    // during the run, and comparing with that one would make the cells filled here look like typed
    // criteria.
    FStFormatoSesion = FStFormatoFecha;

    // The smaller of the stated count and the real size, so a count that is too high does not read
    // past the array. A negative count gives a grid with no rows.
    const int filas = std::min<int>(cantCampos, int(nombres.size()));
    StringGrid1->clearContents();
    StringGrid1->setRowCount(std::max(filas, 0));
    StringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("DESCRIPCION"), QStringLiteral("EXPRESION QBE"), QStringLiteral("TIPO"), QStringLiteral("CAMPO")});
    for (int i = 1; i <= filas; ++i) {
        const TArCampos& r = nombres[size_t(i - 1)];
        SetCelda(0, i, r.lStDescCampo);
        // A date field with no value shows the format itself, such as dd/mm/yyyy, as a prompt.
        // That text is the marker FormClose and KsFchQBEClick treat as no criterion.
        SetCelda(1, i,
                 r.lStTipoCampo == QLatin1String("D") && r.lStValoCampo.isEmpty() ? FStFormatoSesion : r.lStValoCampo);
        SetCelda(2, i, r.lStTipoCampo);
        SetCelda(3, i, r.lStNombCampo);
    }

    if (gBoPermiteFiltros) {
        // Each letter found in the indicator ticks its box, so "AJ" ticks Activos and Jubilados
        // and unticks the rest.
        const QString letras = Trim(gStValorIndicador);
        for (const auto& [caja, letra] : CajasEstado()) caja->setChecked(!letras.isEmpty() && letras.contains(letra));
        // The boxes go before the cells because unticking one runs ActivarFiltro, which blanks
        // column 1 and would wipe values already filled in.
        CBAdicContr->setChecked(gBoFiltroAdicionalContr);
        CBAdicEmple->setChecked(gBoFiltroAdicionalEmple);
        for (int i = 0; i < 20; ++i) {
            // The description stays blank only until the dialog shows, when FormShow writes the
            // labels.
            PonerCelda(SGAdicContr, i, 0, QString());
            // With the filter off, the cell gets its own text back; the write still creates the
            // item if needed and renews its flags.
            PonerCelda(SGAdicContr, i, 1, gBoFiltroAdicionalContr ? gStContrato[i] : TextoCelda(SGAdicContr, i, 1));
        }
        for (int i = 0; i < 8; ++i) {
            PonerCelda(SGAdicEmple, i, 0, QString());
            PonerCelda(SGAdicEmple, i, 1, gBoFiltroAdicionalEmple ? gStEmpleado[i] : TextoCelda(SGAdicEmple, i, 1));
        }
        gStTabla.remove(QLatin1Char('.'));
        // Looked up again in the grid because gStTabla cannot answer it: it is also empty when
        // several tables were given.
        bool tieneCodEmpl = false;
        for (int i = 1; i <= filas; ++i) tieneCodEmpl = tieneCodEmpl || Celda(3, i).toUpper().contains(QLatin1String("COD_EMPL"));
        const int pagina = PageControl1->indexOf(TSConsulta);
        const int contratos = PCFiltros->indexOf(TSContratos);
        const int biodata = PCFiltros->indexOf(TbsEmpleado);
        // With this flag the page is shown whatever the fields are, without the contract tab and
        // the state boxes, and the employee grid takes the width. Otherwise the page appears only
        // with a COD_EMPL field, and FBoBiEmple hides the Biodata tab.
        if (FBoNmContr) {
            PageControl1->setTabVisible(pagina, true);
            PCFiltros->setTabVisible(contratos, false);
            GBIndi->setVisible(false);
            PCFiltros->setFixedWidth(578);
            SGAdicEmple->setFixedWidth(558);
            SGAdicEmple->setColumnWidth(1, 400);
        } else {
            PCFiltros->setFixedWidth(416);
            SGAdicEmple->setFixedWidth(400);
            SGAdicEmple->setColumnWidth(1, 188);
            PageControl1->setTabVisible(pagina, tieneCodEmpl);
            PCFiltros->setTabVisible(contratos, true);
            PCFiltros->setTabVisible(biodata, !FBoBiEmple);
            GBIndi->setVisible(true);
        }
    } else {
        PageControl1->setTabVisible(PageControl1->indexOf(TSConsulta), false);
    }

    // The sort order does not carry over from the previous run; it is built with the buttons or
    // loaded with a saved query.
    ListBoxO->clear();
    const int resultado = ShowModal();
    // Anything but an accept leaves before the globals are rewritten, with SQL still empty.
    if (resultado != mrOk) return false;

    gStValorIndicador.clear();
    gBoFiltroAdicionalContr = CBAdicContr->isChecked();
    gBoFiltroAdicionalEmple = CBAdicEmple->isChecked();
    auto algunValor = [](QTableWidget* g, int n) {
        for (int i = 0; i < n; ++i)
            if (!TextoCelda(g, i, 1).isEmpty()) return true;
        return false;
    };
    // A ticked box with nothing typed in its grid counts as no filter, so the caller gets false
    // for it.
    if (gBoFiltroAdicionalContr && !algunValor(SGAdicContr, 20)) gBoFiltroAdicionalContr = false;
    if (gBoFiltroAdicionalEmple && !algunValor(SGAdicEmple, 8)) gBoFiltroAdicionalEmple = false;
    for (int i = 0; i < 20; ++i) gStContrato[i] = TextoCelda(SGAdicContr, i, 1);
    for (int i = 0; i < 8; ++i) gStEmpleado[i] = TextoCelda(SGAdicEmple, i, 1);
    // Rebuilds the indicator from nothing, one letter for each ticked box, in the order of
    // CajasEstado.
    for (const auto& [caja, letra] : CajasEstado())
        if (caja->isChecked()) gStValorIndicador += letra;
    AsignarSQL(nombres, clauswhere, SQL, filas);
    return true;
}

void TKQBE::AsignarSQL(std::vector<TArCampos>& nombres1, short clauswhere, QString& SQL, int CantCampos) {
    UGNDLG::TEntradaCriterios e;
    // Criterion i belongs to field i, so the loop stops at the shortest of the stated count, the
    // grid and the field array.
    const int filas = std::min({CantCampos, Filas(), int(nombres1.size())});
    for (int i = 1; i <= filas; ++i) e.criterios << Celda(1, i);
    e.clauswhere = clauswhere;
    e.tabla = gStTabla;
    // Passes the text that empty date cells were filled with, not the format the popup may have
    // chosen since.
    e.marcador = FStFormatoSesion;
    e.separador = FormatSettings.DateSeparator;
    // The lines go from top to bottom, in the order SpbArriba and SpbAbajo gave them, each with
    // its direction, such as "COD_EMPL - ASC".
    for (int i = 0; i < ListBoxO->count(); ++i) e.orden << ListBoxO->item(i)->text();
    SQL += UGNDLG::ArmarCriterios(nombres1, e);
}

// ---- handlers -----------------------------------------------------------------------

void TKQBE::FormShow() {
    PageControl1->setCurrentWidget(TSGeneral);
    Edit1->setFocus();
    LblNada->setText(QStringLiteral("CorvanE - Sistemas de Gestión Humana"));
    // EjecutarQBE blanked these descriptions before showing the dialog. Only column 0 is written,
    // so the values loaded for the filters stay.
    for (auto [g, etiquetas] : {std::pair{SGAdicContr, &EtiquetasContrato()}, std::pair{SGAdicEmple, &EtiquetasEmpleado()}}) {
        g->setHorizontalHeaderLabels({QStringLiteral("DESCRIPCION"), QStringLiteral("EXPRESION QBE")});
        for (int i = 0; i < etiquetas->size(); ++i) PonerCelda(g, i, 0, etiquetas->at(i));
    }
}

// Enter sets the same result as the accept button but does not pass through SpdBttnAceptarClick,
// so gBoPregTodo keeps its value.
void TKQBE::FormKeyPress(QChar key) {
    if (key == QLatin1Char('\r')) ModalResult = mrOk;
}

void TKQBE::FormClose(TCloseAction& action) {
    ConfirmarEdicion(true);
    if (ModalResult != mrOk) return;
    if (gBoRestringir) {
        QString todo;
        for (int i = 1; i <= Filas(); ++i) todo += Celda(1, i);
        if (todo.isEmpty()) {
            MessageBox(kTextoRestringido, QString(), kMbIconWarning);
            ModalResult = mrNone;
            action = TCloseAction::caNone;
        }
        return;
    }
    if (gBoPregTodo) {
        QString todo;
        for (int i = 1; i <= Filas(); ++i)
            if (Celda(1, i) != FStFormatoSesion) todo += Celda(1, i);
        if (todo.isEmpty() && MessageBox(kPreguntaTodos, QString(), kMbYesNo | kMbIconQuestion) == mrNo) {
            ModalResult = mrNone;
            action = TCloseAction::caNone;
        }
    }
}

void TKQBE::StringGrid1DblClick(QTableWidget* grid) {
    // The two filter grids share this connection, but they have no field name or type column to
    // work with.
    if (grid != StringGrid1) return;
    const int fila = FilaSeleccionada();
    if (fila < 1) return;
    const int columna = StringGrid1->currentColumn();
    if (columna == 1) {
        // Adds the row's own field name to the criterion, which helps to write expressions:
        // "LOWER(" on field COD_EMPL becomes "LOWER(COD_EMPL".
        SetCelda(1, fila, Celda(1, fila) + Celda(3, fila));
    } else if (columna == 2 && Celda(2, fila) == QLatin1String("D")) {
        KsFchQBE->Click();
    }
}

// Search while typing: the first row whose description contains the text, in any letter case, is
// selected and scrolled to the top. With no match, or an empty box, the selection stays where it
// was.
void TKQBE::Edit1Change() {
    const QString buscado = Edit1->text().toLower();
    if (buscado.isEmpty()) return;
    for (int i = 1; i <= Filas(); ++i) {
        if (!Celda(0, i).toLower().contains(buscado)) continue;
        SeleccionarFila(i);
        StringGrid1->scrollToItem(StringGrid1->item(i - 1, 1), QAbstractItemView::PositionAtTop);
        return;
    }
}

// Replaces the whole criterion with the operator's code, unlike the popup, which appends it.
void TKQBE::KsCmbCodigo1Change() {
    const int fila = FilaSeleccionada();
    if (fila < 1) return;
    SetCelda(1, fila, KsCmbCodigo1->CodigoActual());
}

void TKQBE::PruebaToken1Click(int operador) {
    if (operador < 0 || operador >= CodigosOperador().size()) return;
    QTableWidget* g = GridActivo();
    const int fila = g->currentRow() < 0 ? 0 : g->currentRow();
    if (fila >= g->rowCount()) return;
    // An open cell editor gives up what was typed, then takes the operator
    // too, with the caret at its end.
    ConfirmarEdicion(false);
    PonerCelda(g, fila, 1, TextoCelda(g, fila, 1) + CodigosOperador()[operador]);
    if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget()); editor && g->isAncestorOf(editor)) {
        editor->setText(TextoCelda(g, fila, 1));
        editor->end(false);
    }
}

void TKQBE::SetupFechaQBEClick(const QString& caption) {
    QString f = caption;
    // An action's text can carry the & of a keyboard shortcut, which must not end up in the
    // format.
    f.remove(QLatin1Char('&'));
    // Applies to dates picked from now on. FStFormatoSesion is left alone, so untouched date cells
    // are still recognised.
    FStFormatoFecha = f;
}

void TKQBE::KsFchQBEClick() {
    // The pop-up was closed without choosing a date, so the criterion stays as it was.
    if (KsFchQBE->Fecha == TCorvaneDate::kUnknown) return;
    // The control holds the date as text, so it is parsed first and then written in the format now
    // chosen in the popup.
    const QString fecha = FormatDateTime(FStFormatoFecha, StrToDate(KsFchQBE->Fecha));
    const int fila = FilaSeleccionada();
    if (fila < 1) return;
    QString criterio = Celda(1, fila);
    // A cell that still shows the format prompt counts as empty, or the date would be added behind
    // the prompt.
    if (Trim(criterio) == Trim(FStFormatoSesion)) criterio.clear();
    // An empty cell takes the bare date. After existing text the date goes in quotes, so ">= "
    // becomes ">= 'd'", with d standing for the formatted date.
    SetCelda(1, fila,
             Trim(criterio).isEmpty() ? fecha
                                      : Trim(criterio) + QLatin1Char(' ') + QLatin1Char('\'') + fecha + QLatin1Char('\''));
}

// Adds the selected row's field at the end of the sort list, the lowest priority, with the
// direction the radio buttons show.
void TKQBE::SpdBtnCriterioClick() {
    const int fila = FilaSeleccionada();
    if (fila < 1) return;
    const QString campo = Celda(3, fila);
    for (int i = 0; i < ListBoxO->count(); ++i)
        if (ListBoxO->item(i)->text().left(8) == campo) return;
    ListBoxO->addItem(campo + (RdDesc->isChecked() ? QStringLiteral(" - DESC") : QStringLiteral(" - ASC")));
}

// Changes the direction of the selected sort line by cutting the old suffix and adding the new
// one. " - ASC" has 6 characters and " - DESC" has 7, so "COD_EMPL - ASC" is cut to "COD_EMPL" and
// then gets its new ending.
void TKQBE::RdGrpOrdenClick() {
    QListWidgetItem* it = ListBoxO->currentItem();
    if (!it) return;
    QString linea = it->text();
    if (linea.contains(QLatin1String("- ASC")))
        linea.chop(6);
    else if (linea.contains(QLatin1String("- DESC")))
        linea.chop(7);
    it->setText(linea + (RdDesc->isChecked() ? QStringLiteral(" - DESC") : QStringLiteral(" - ASC")));
}

void TKQBE::SpbArribaClick() {
    const int i = ListBoxO->currentRow();
    // Covers both no selection, which is -1, and the top line, which cannot go higher.
    if (i <= 0) return;
    // Taking the item out makes this method its owner until insertItem gives it back to the list.
    QListWidgetItem* it = ListBoxO->takeItem(i);
    ListBoxO->insertItem(i - 1, it);
    ListBoxO->setCurrentRow(i);
    ListBoxO->setFocus();
}

void TKQBE::SpbAbajoClick() {
    const int i = ListBoxO->currentRow();
    // The last line has nowhere to go, and without a selection there is nothing to move.
    if (i < 0 || i >= ListBoxO->count() - 1) return;
    QListWidgetItem* it = ListBoxO->takeItem(i);
    ListBoxO->insertItem(i + 1, it);
    ListBoxO->setCurrentRow(i);
}

void TKQBE::SpdBttnBorradoClick() {
    const int i = ListBoxO->currentRow();
    if (i < 0) return;
    // An item that was taken out no longer belongs to the list, so it has to be deleted here.
    delete ListBoxO->takeItem(i);
}

// With a state box or an additional filter ticked the query is already narrowed, so the question
// about all records is turned off before FormClose runs.
void TKQBE::SpdBttnAceptarClick() {
    bool estado = false;
    for (const auto& [caja, letra] : CajasEstado()) estado = estado || caja->isChecked();
    if (CBAdicContr->isChecked() || CBAdicEmple->isChecked() || estado) gBoPregTodo = false;
    ModalResult = mrOk;
}

void TKQBE::SpdBttnCancelarClick() { ModalResult = mrCancel; }

// Date rows go back to the format prompt, not to empty text, so they look and compare as they did
// at the start of the run.
void TKQBE::LimpiarExpresiones() {
    for (int i = 1; i <= Filas(); ++i)
        SetCelda(1, i, Celda(2, i) == QLatin1String("D") ? FStFormatoSesion : QString());
}

void TKQBE::LimpiarFiltros() {
    for (const auto& [caja, letra] : CajasEstado()) caja->setChecked(false);
    CBAdicContr->setChecked(false);
    // Unticking blanks the grid only when the box was ticked before; otherwise no signal fires,
    // and this loop does the work.
    for (int i = 0; i < SGAdicContr->rowCount(); ++i) PonerCelda(SGAdicContr, i, 1, QString());
    CBAdicEmple->setChecked(false);
    for (int i = 0; i < SGAdicEmple->rowCount(); ++i) PonerCelda(SGAdicEmple, i, 1, QString());
}

// Clears criteria and filters on both pages. The sort list is kept.
void TKQBE::SpdBttnLimpiarClick() {
    LimpiarExpresiones();
    LimpiarFiltros();
}

void TKQBE::ActivarFiltro(QCheckBox* caja, QTableWidget* grid) {
    if (caja->isChecked()) {
        grid->setStyleSheet(QStringLiteral("QTableWidget { background-color: #E1FFFF; }"));
        grid->setEnabled(true);
        return;
    }
    grid->setStyleSheet(QString());
    grid->setEnabled(false);
    // Unticking throws away what was typed, so ticking the box again starts with an empty grid.
    for (int i = 0; i < grid->rowCount(); ++i) PonerCelda(grid, i, 1, QString());
}

void TKQBE::CBAdicContrClick() { ActivarFiltro(CBAdicContr, SGAdicContr); }
void TKQBE::CBAdicEmpleClick() { ActivarFiltro(CBAdicEmple, SGAdicEmple); }

// ---- saved queries ------------------------------------------------------------------

QString TKQBE::CarpetaConsultas() const {
    // The owner's class name is the last folder of the path; with no owner it is empty and the
    // base folder itself is used.
    return MapWindowsPath(QStringLiteral("c:\\Corvane\\Consultas\\") + FNameOwner);
}

// The name is joined without a check of its own. It comes from the folder listing, from
// NombreGenerado, or from an edit that NombreConsultaValido accepted.
QString TKQBE::ArchivoConsulta(const QString& nombre) const {
    return CarpetaConsultas() + QLatin1Char('/') + nombre + QStringLiteral(".kqb");
}

// A null item answers -1, and an item without the stored value reads as 0.
int TKQBE::Imagen(const QListWidgetItem* item) { return item ? item->data(kRolImagen).toInt() : -1; }

void TKQBE::PonerImagen(QListWidgetItem* item, int imagen) {
    // Leaves early if nothing changes, which spares a signal for each entry when the whole list is
    // reset to 0.
    if (item->data(kRolImagen).isValid() && item->data(kRolImagen).toInt() == imagen) return;
    static const QIcon guardada = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    static const QIcon cargada = QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
    // AgregarConsulta calls this with the flag already true. Restoring the earlier value, and not
    // plain false, keeps the flag on until that method is done.
    const bool previo = FRenombrando;
    FRenombrando = true;
    item->setData(kRolImagen, imagen);
    item->setIcon(imagen == 1 ? cargada : guardada);
    FRenombrando = previo;
}

// Creating the item with the list as parent puts it at the end and makes the list its owner. The
// flag is on throughout because each later setter emits itemChanged.
QListWidgetItem* TKQBE::AgregarConsulta(const QString& nombre) {
    FRenombrando = true;
    auto* it = new QListWidgetItem(nombre, LstVwConsulta);
    it->setFlags(it->flags() | Qt::ItemIsEditable);
    it->setData(kRolNombre, nombre);
    PonerImagen(it, 0);
    FRenombrando = false;
    return it;
}

void TKQBE::SetupConsultas() {
    // The list is built again from the files on disk, so queries added or removed outside the
    // dialog show up on the next run.
    LstVwConsulta->clear();
    FConsultas = 0;
    const QDir carpeta(CarpetaConsultas());
    // No folder means no saved queries yet; SpdBttnNuevaClick creates it when needed.
    if (!carpeta.exists()) return;
    QStringList archivos;
    for (const QFileInfo& fi : carpeta.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        if (fi.fileName().endsWith(QLatin1String(".kqb"), Qt::CaseInsensitive)) archivos << fi.fileName();
    // Cuts the four characters of the extension: "Ventas.kqb" has ten, and the first six are the
    // name.
    for (const QString& a : archivos) AgregarConsulta(a.left(a.size() - 4));
    FConsultas = quint16(archivos.size());
}

void TKQBE::GuardarExpresion(const QString& pStFileName) {
    TIniFile ini(ArchivoConsulta(pStFileName));
    std::vector<UGNDLG::TFilaConsulta> filas;
    // Each row is saved as field name, type and criterion, in that order. Rows without a criterion
    // are passed on too.
    for (int i = 1; i <= Filas(); ++i) filas.push_back({Celda(3, i), Celda(2, i), Celda(1, i)});
    UGNDLG::GuardarExpresion(ini, filas);
}

void TKQBE::GuardarOrdenamiento(const QString& pStFileName) {
    // Works on the same file as GuardarExpresion, so both must be given the same name.
    TIniFile ini(ArchivoConsulta(pStFileName));
    QStringList orden;
    for (int i = 0; i < ListBoxO->count(); ++i) orden << ListBoxO->item(i)->text();
    UGNDLG::GuardarOrdenamiento(ini, orden);
}

void TKQBE::VisualizaConsulta(const QString& pStFileName) {
    ListBoxO->clear();
    TIniFile ini(ArchivoConsulta(pStFileName));
    std::vector<UGNDLG::TFilaConsulta> filas;
    // The grid says which fields and types are wanted, with the criterion left empty for
    // LeerConsulta to fill in.
    for (int i = 1; i <= Filas(); ++i) filas.push_back({Celda(3, i), Celda(2, i), {}});
    QStringList orden;
    UGNDLG::LeerConsulta(ini, filas, orden, FStFormatoFecha, FormatSettings.DateSeparator, ColumnasDeGrid());
    // Results are matched by position, so filas must still have one entry for each grid row in the
    // same order. Every criterion on screen is overwritten.
    for (int i = 1; i <= Filas(); ++i) SetCelda(1, i, filas[size_t(i - 1)].criterio);
    ListBoxO->addItems(orden);
}

// False when the file could not be removed; the caller then leaves the entry in the list.
bool TKQBE::BorraConsulta(const QString& pStFileName) { return QFile::remove(ArchivoConsulta(pStFileName)); }

void TKQBE::SpdBttnNuevaClick() {
    ++FConsultas;
    QDir().mkpath(CarpetaConsultas());
    // A new query never writes into a file that is already there.
    int numero = FConsultas;
    while (QFileInfo::exists(ArchivoConsulta(UGNDLG::NombreGenerado(numero)))) ++numero;
    // If FConsultas has just become 3 and the files for 3 and 4 exist, the number ends at 5.
    // FConsultas stays at 3 as a count, so the next new query starts looking from 4.
    const QString nombre = UGNDLG::NombreGenerado(numero);
    AgregarConsulta(nombre);
    // Stores the criteria and sort lines now on screen, so a new query is a copy of the current
    // state and not an empty one.
    GuardarExpresion(nombre);
    GuardarOrdenamiento(nombre);
}

void TKQBE::LstVwConsultaClick() {
    // All icons are reset first, so at most one entry is shown as loaded.
    for (int i = 0; i < LstVwConsulta->count(); ++i) PonerImagen(LstVwConsulta->item(i), 0);
    QListWidgetItem* it = LstVwConsulta->currentItem();
    if (!it || !it->isSelected()) return;
    PonerImagen(it, 1);
    // Loads by the stored file name, not by the text on display. Criteria and sort list in the
    // dialog are replaced.
    VisualizaConsulta(it->data(kRolNombre).toString());
}

void TKQBE::SpdBttnAnteriorClick(QToolButton* Sender) {
    LstVwConsulta->setFocus();
    const int n = LstVwConsulta->count();
    QListWidgetItem* actual = LstVwConsulta->currentItem();
    int destino;
    if (actual && actual->isSelected()) {
        destino = LstVwConsulta->row(actual) + (Sender == SpdBttnSiguiente ? 1 : -1);
        // The arrows stop at both ends of the list and do not wrap round.
        if (destino < 0 || destino >= n) return;
    } else {
        if (n == 0) return;
        // With nothing selected, either arrow starts at the first query.
        destino = 0;
    }
    LstVwConsulta->setCurrentRow(destino);
    LstVwConsulta->item(destino)->setSelected(true);
    // Moving the current row from code emits no itemClicked, so the query has to be loaded by a
    // direct call.
    LstVwConsultaClick();
}

void TKQBE::SpdBttnBorraConsultaClick() {
    QListWidgetItem* it = LstVwConsulta->currentItem();
    if (!it || !it->isSelected()) return;
    // The file goes first. If that fails the entry stays, and the list still agrees with the
    // folder.
    if (!BorraConsulta(it->data(kRolNombre).toString())) return;
    --FConsultas;
    // Deleting a list item also takes it out of its list, so no takeItem is needed.
    delete it;
}

void TKQBE::LstVwConsultaEdited(const QString& texto) {
    for (int i = 0; i < LstVwConsulta->count(); ++i) PonerImagen(LstVwConsulta->item(i), 0);
    QListWidgetItem* it = LstVwConsulta->currentItem();
    if (!it) return;
    const QString anterior = it->data(kRolNombre).toString();
    // Puts the old name back on display. Each failure path below calls it before reporting, so the
    // list never shows a name the file does not have.
    auto volver = [&] {
        FRenombrando = true;
        it->setText(anterior);
        FRenombrando = false;
    };
    const QString nuevo = Trim(texto);
    // The text is checked as typed, while the file gets the trimmed name.
    if (!UGNDLG::NombreConsultaValido(texto)) {
        volver();
        MessageBox(kNombreInvalido, QString(), kMbIconWarning);
        return;
    }
    const QString origen = ArchivoConsulta(anterior), destino = ArchivoConsulta(nuevo);
    // If only blanks around the name were changed, no file is touched and just the text is tidied
    // below.
    if (nuevo != anterior) {
        // The name of another saved query, in any letter case, is taken.
        bool ocupado = QFileInfo::exists(destino);
        // A file system that tells upper from lower case would not report "VENTAS" when "ventas"
        // is wanted, so the listed names are compared too. The edited entry is skipped, as it
        // would match itself.
        for (int i = 0; i < LstVwConsulta->count() && !ocupado; ++i)
            if (LstVwConsulta->item(i) != it &&
                LstVwConsulta->item(i)->data(kRolNombre).toString().compare(nuevo, Qt::CaseInsensitive) == 0)
                ocupado = true;
        if (ocupado) {
            // The text must be restored first, since ErrorES throws and nothing after it runs.
            volver();
            ErrorES(EEXIST);
        }
        // The list was read at the start of the run, so the file may have gone since then.
        if (!QFileInfo::exists(origen)) {
            volver();
            ErrorES(ENOENT);
        }
        if (!QFile::rename(origen, destino)) {
            volver();
            // QFile::rename only answers yes or no, so any failure left at this point is reported
            // as denied access.
            ErrorES(EACCES);
        }
    }
    // Between the two calls the text can differ from the stored name, for instance when " Ventas "
    // is trimmed. Without the flag, itemChanged would take that for another edit and enter this
    // method again.
    FRenombrando = true;
    it->setText(nuevo);
    it->setData(kRolNombre, nuevo);
    FRenombrando = false;
}
