#include "controls/Captura.h"

#include "core/Dialogs.h"
#include "core/FormatSettings.h"
#include "controls/KNavegador.h"
#include "controls/KPField.h"
#include "controls/KSDBQbe.h"
#include "controls/KsCmCod.h"
#include "controls/UCorvaneDBgrid.h"
#include "data/SClientDataSet.h"
#include "remote/DCOMConnection.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>
#include <vector>

TCaptura* Captura = nullptr;
TKPField* gKPFieldActivo = nullptr;
// Points at the caller's own list, not at a copy, so it must not outlive the call.
const QStringList* gTitulos = nullptr;
bool gBoAceptado = false;
QString gStBusquedaAnterior;

namespace {

QLabel* Etiqueta(const QString& nombre, const QString& texto, QWidget* parent) {
    auto* l = new QLabel(texto, parent);
    l->setObjectName(nombre);
    return l;
}

QPushButton* Boton(const QString& nombre, const QString& texto, QWidget* parent) {
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(nombre);
    return b;
}

// Columns that are neither whole numbers, reals nor dates are searched as plain text, with no
// parse check.
bool EsEntero(TFieldType t) {
    return t == TFieldType::ftSmallint || t == TFieldType::ftInteger;
}

bool EsReal(TFieldType t) {
    return t == TFieldType::ftFloat;
}

}  // namespace

TCaptura::TCaptura(TComponent* owner) : TForm(owner) {
    Name = QStringLiteral("Captura");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(721, 409);
    Position = poScreenCenter;

    Datos1 = new TDataSource(this);
    Datos1->Name = QStringLiteral("Datos1");
    CdsTmp = new SClientDataSet(this);
    CdsTmp->Name = QStringLiteral("CdsTmp");
    CdsTmp->ProviderName = QStringLiteral("DtsPTemporal");
    CdsTmp->ReadOnly = true;
    Datos1->SetDataSet(CdsTmp);

    auto* raiz = new QVBoxLayout(this);
    auto* busqueda = new QHBoxLayout;
    auto* campo = new QVBoxLayout;
    Label3 = Etiqueta(QStringLiteral("Label3"), QStringLiteral("Campo"), this);
    CmbCampos = new TKsCmbCodigo(this, this);
    CmbCampos->Name = QStringLiteral("CmbCampos");
    CmbCampos->setMaxVisibleItems(15);
    campo->addWidget(Label3);
    campo->addWidget(CmbCampos);
    auto* incremental = new QVBoxLayout;
    Label4 = Etiqueta(QStringLiteral("Label4"), QStringLiteral("Busqueda Incremental"), this);
    edtBusqueda = new QLineEdit(this);
    edtBusqueda->setObjectName(QStringLiteral("edtBusqueda"));
    incremental->addWidget(Label4);
    incremental->addWidget(edtBusqueda);
    auto* valor = new QVBoxLayout;
    Label5 = Etiqueta(QStringLiteral("Label5"), QStringLiteral("Busqueda por Valor"), this);
    auto* filaValor = new QHBoxLayout;
    edtValor = new QLineEdit(this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFixedSize(28, 28);
    SpeedButton1->setText(QStringLiteral(">"));
    filaValor->addWidget(edtValor);
    filaValor->addWidget(SpeedButton1);
    valor->addWidget(Label5);
    valor->addLayout(filaValor);
    busqueda->addLayout(campo);
    busqueda->addLayout(incremental);
    busqueda->addLayout(valor);
    raiz->addLayout(busqueda);

    DBGrid1 = new TCorvaneDBgrid(this, this);
    DBGrid1->Name = QStringLiteral("DBGrid1");
    DBGrid1->SetDataSource(Datos1);
    DBGrid1->ReadOnly = true;
    raiz->addWidget(DBGrid1, 1);

    KNavegador1 = new TKNavegador(this, this);
    KNavegador1->Name = QStringLiteral("KNavegador1");
    KNavegador1->SetDataSource(Datos1);
    KNavegador1->SetVisibleButtons(NavButtons({nbFirst, nbPrior, nbNext, nbLast}));
    KNavegador1->SetFlat(true);
    raiz->addWidget(KNavegador1);

    auto* pie = new QHBoxLayout;
    PnlAcerca = new QWidget(this);
    PnlAcerca->setObjectName(QStringLiteral("PnlAcerca"));
    auto* acerca = new QHBoxLayout(PnlAcerca);
    ImgCorvane = new QLabel(PnlAcerca);
    ImgCorvane->setObjectName(QStringLiteral("ImgCorvane"));
    ImgCorvane->setScaledContents(true);
    ImgCorvane->setFixedSize(96, 32);
    ImgCorvane->setPixmap(QPixmap(QStringLiteral(":/images/corvane.jpg")));
    ImgCorvane->setToolTip(QStringLiteral("Acerca de CorvanE"));
    auto* textos = new QVBoxLayout;
    textos->addWidget(Etiqueta(QStringLiteral("LblAviso"), QStringLiteral("Lista de valores de CorvanE"), PnlAcerca));
    LblVersion = Etiqueta(QStringLiteral("LblVersion"), QString(), PnlAcerca);
    textos->addWidget(LblVersion);
    textos->addWidget(Etiqueta(QStringLiteral("LblSuite"), QStringLiteral("CorvanE Lumora"), PnlAcerca));
    acerca->addWidget(ImgCorvane);
    acerca->addLayout(textos);
    pie->addWidget(PnlAcerca);
    pie->addStretch(1);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* botones = new QHBoxLayout(Panel2);
    BitBtnAceptar = Boton(QStringLiteral("BitBtnAceptar"), QStringLiteral("Aceptar"), Panel2);
    BitBtnAceptar->setDefault(true);
    BitBtn2 = Boton(QStringLiteral("BitBtn2"), QStringLiteral("Cancelar"), Panel2);
    KSDBQbe1 = new TKSDBQbe(this, Panel2);
    KSDBQbe1->Name = QStringLiteral("KSDBQbe1");
    KSDBQbe1->setText(QStringLiteral("Query     "));
    KSDBQbe1->SetHint(QStringLiteral("Query By Example"));
    KSDBQbe1->PermiteFiltro = false;
    KSDBQbe1->Refrescar = true;
    KSDBQbe1->SQLUpperCase = true;
    BitBtn3 = Boton(QStringLiteral("BitBtn3"), QStringLiteral("Ayuda"), Panel2);
    botones->addWidget(BitBtnAceptar);
    botones->addWidget(BitBtn2);
    botones->addWidget(KSDBQbe1);
    botones->addWidget(BitBtn3);
    pie->addWidget(Panel2);
    raiz->addLayout(pie);

    CdsTmp->AfterOpen = [this](TDataSet* ds) { CdsTmpAfterOpen(ds); };
    Datos1->OnDataChange = [this](TDataSource*, TField* f) { Datos1DataChange(Datos1, f); };
    connect(BitBtnAceptar, &QPushButton::clicked, this, Guarded([this] {
                // The button's modal result closes the dialog after its
                // handler, also after a definition error or a raised one.
                ModalResult = mrOk;
                BitBtnAceptarClick(this);
            }));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { ModalResult = mrCancel; }));
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, Guarded([this] { DBGrid1DblClick(this); }));
    connect(CmbCampos, &QComboBox::activated, this, Guarded([this] { CmbCamposClick(this); }));
    connect(edtBusqueda, &QLineEdit::textChanged, this, Guarded([this] {
                if (!FCambiando) edtBusquedaChange(this);
            }));
    connect(SpeedButton1, &QToolButton::clicked, this, Guarded([this] { SpeedButton1Click(this); }));
    edtBusqueda->installEventFilter(this);
    hide();
}

// The filter is removed first, so no key event reaches a form that is being torn down. The global
// is cleared only if it names this instance; the next lookup then creates a new one.
TCaptura::~TCaptura() {
    if (edtBusqueda) edtBusqueda->removeEventFilter(this);
    DoDestroy();
    if (Captura == this) Captura = nullptr;
}

// Both parts come from the year alone, so every day of a year gives the same caption.
QString TCaptura::TextoVersion(const QDate& hoy) {
    return QStringLiteral("Versión ") + FormatDateTime(QStringLiteral("YY"), hoy) + QStringLiteral(".0 ") +
           FormatDateTime(QStringLiteral("yyyy"), hoy);
}

// The leading space keeps the condition apart from the last word of the statement. For the lines
// "SELECT COD FROM T" and "where X = 1" the result is " AND 1=0"; with the first line alone, or an
// empty list, it is " WHERE 1=0".
QString TCaptura::CondicionVacia(const QStringList& sql) {
    for (const QString& l : sql)
        if (l.toUpper().contains(QStringLiteral("WHERE"))) return QStringLiteral(" AND 1=0");
    return QStringLiteral(" WHERE 1=0");
}

bool TCaptura::Llamar(TDCOMConnection* Servidor, TDataSet* DataSet, const QStringList& SQL,
                      const QStringList& Variables, const QStringList& Destino, QStringList& Valores,
                      const QStringList& Titulos, const QString& Titulo) {
    // Whatever happens, the call leaves the dataset closed and no button
    // active. The order a caller set on the dataset stays for later calls.
    struct Fin {
        TCaptura* c;
        ~Fin() {
            c->CdsTmp->Close();
            gTitulos = nullptr;
            gKPFieldActivo = nullptr;
        }
    } fin{this};

    gBoAceptado = false;
    FVariables = Variables;
    FValores.clear();
    FDestino = Destino;
    FDataSet = DataSet;
    SetCaption(Titulo);

    CdsTmp->Close();
    CdsTmp->SetRemoteServer(Servidor);
    CdsTmp->SetCommandText(QString());
    CdsTmp->SetSQL(SQL);

    KSDBQbe1->SetDataset(CdsTmp);
    gTitulos = &Titulos;
    KSDBQbe1->Tag = CondicionVacia(SQL) == QLatin1String(" AND 1=0") ? 1 : 0;

    if (FormatSettings.ShortDateFormat.trimmed().isEmpty()) FormatSettings.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    KSDBQbe1->SetFormatoFecha(FormatSettings.ShortDateFormat);
    KSDBQbe1->Refrescar = true;
    KSDBQbe1->Inicializar(false);
    KSDBQbe1->Kquery(KSDBQbe1->Tag == 1 ? QStringLiteral(" AND 1=0") : QStringLiteral(" WHERE 1=0"));

    DBGrid1->setEnabled(true);
    const int resultado = ShowModal();
    const bool aceptado = resultado == mrOk || gBoAceptado;

    if (!FValores.isEmpty()) Valores = FValores;
    return aceptado;
}

// The form is reused, so its rows, field list and search boxes are renewed here at every showing.
void TCaptura::showEvent(QShowEvent* e) {
    TForm::showEvent(e);
    Application.Run([&] { FormShow(this); });
}

// A filter sees the key before the edit box does, so the text saved is the one from before the
// key. The key is not consumed here; the base class decides whether it goes on.
bool TCaptura::eventFilter(QObject* watched, QEvent* e) {
    if (watched == edtBusqueda && e->type() == QEvent::KeyPress)
        Application.Run([&] { edtBusquedaKeyPress(this); });
    return TForm::eventFilter(watched, e);
}

// The query comes first, because the field list is built from the columns of the open dataset.
void TCaptura::FormShow(TComponent* Sender) {
    (void)Sender;
    KSDBQbe1->SetFlat(false);
    LblVersion->setText(TextoVersion(QDate::currentDate()));
    // An empty condition brings the whole list, while the click opens the query by example.
    // FboCapturaKPField sets the flag from the button's Tag; a direct FboLlamarCaptura uses
    // whatever value was left.
    if (FBoAbrir)
        KSDBQbe1->Kquery(QString());
    else
        KSDBQbe1->Click();

    // Codes and visible texts are filled in parallel, so position i names the same column in both.
    // The search needs the field name even when a title is shown.
    CmbCampos->CodigosRef().clear();
    CmbCampos->clear();
    QStringList items;
    const QStringList titulos = gTitulos ? *gTitulos : QStringList();
    for (int i = 0; i < CdsTmp->FieldCount(); ++i) {
        TField* f = CdsTmp->Fields()[i];
        CmbCampos->CodigosRef() << f->FieldName();
        // A column beyond the end of the titles shows its field name: with two titles and three
        // columns, the third does.
        items << (!titulos.isEmpty() && i < titulos.size() ? titulos[i] : f->FieldName());
    }
    CmbCampos->SetItems(items);
    CmbCampos->SetItemIndex(0);
    FCambiando = true;
    edtBusqueda->clear();
    edtValor->clear();
    FCambiando = false;
}

// Titles are applied all or none. Two titles for three columns give a message and leave every
// label alone; an empty list is accepted silently and keeps the labels too.
void TCaptura::CdsTmpAfterOpen(TDataSet* DataSet) {
    (void)DataSet;
    const QStringList titulos = gTitulos ? *gTitulos : QStringList();
    if (!titulos.isEmpty() && titulos.size() != CdsTmp->FieldCount()) {
        ShowMessage(QStringLiteral("[Error en TITULOS][Falta definicion de titulos]"));
    } else if (!titulos.isEmpty()) {
        for (int i = 0; i < CdsTmp->FieldCount(); ++i) CdsTmp->Fields()[i]->SetDisplayLabel(titulos[i]);
    }
    // Growing by one and shrinking back leaves the size unchanged but nudges the grid into its
    // resize handling with the new columns.
    DBGrid1->resize(DBGrid1->width() + 1, DBGrid1->height());
    DBGrid1->resize(DBGrid1->width() - 1, DBGrid1->height());
}

void TCaptura::Datos1DataChange(TComponent* Sender, TField* Field) {
    (void)Sender;
    (void)Field;
    // Acceptance needs a current row, so the button stays off while the dataset is closed or
    // empty.
    BitBtnAceptar->setEnabled(CdsTmp->Active() && CdsTmp->RecordCount() > 0);
}

bool TCaptura::BitBtnAceptarClick(TComponent* Sender) {
    (void)Sender;
    // Line by line, stopping at the first definition error: the lines before
    // it stay copied.
    FValores.clear();
    for (int i = 0; i < FVariables.size(); ++i) {
        const QString v = FVariables[i].toUpper().trimmed();
        FVariables[i] = v;
        const QString linea = QString::number(i + 1);
        if (v.isEmpty()) {
            ShowMessage(QStringLiteral("[Error en VARIABLES][Linea (") + linea + QStringLiteral(") vacia ]"));
            return false;
        }
        if (FDataSet) {
            bool existe = false;
            for (TField* f : CdsTmp->Fields()) existe = existe || f->FieldName().toUpper().trimmed() == v;
            if (!existe) {
                ShowMessage(QStringLiteral("[Error en VARIABLES][no existe variable <") + v +
                            QStringLiteral("> en Query ]"));
                return false;
            }
        }
        const QString texto = CdsTmp->FieldByName(v)->AsString();
        FValores << texto;
        if (!FDataSet) continue;

        const QString d = FDestino.value(i).toUpper().trimmed();
        if (i < FDestino.size()) FDestino[i] = d;
        if (d.isEmpty()) {
            ShowMessage(QStringLiteral("[Error en DESTINO][Linea (") + linea + QStringLiteral(") vacia ]"));
            return false;
        }
        const TDataSetState st = FDataSet->State();
        if (st != dsEdit && st != dsInsert) continue;

        if (gKPFieldActivo) {
            // Without the column the button's LookUpValue keeps what it held.
            const QString columna = gKPFieldActivo->LookUpField.trimmed();
            if (gKPFieldActivo->LookUpField.isEmpty())
                gKPFieldActivo->LookUpValue.clear();
            else if (TField* f = CdsTmp->FindField(columna))
                gKPFieldActivo->LookUpValue = f->AsString().trimmed();
            else
                MessageDlg(QStringLiteral(" Error de parametrización de componente [") + gKPFieldActivo->Name +
                               QStringLiteral("] campo LookUpField [") + gKPFieldActivo->LookUpField +
                               QStringLiteral("] no encontrado en query de consulta "),
                           TMsgDlgType::mtError, mbOK);
        }
        TField* destino = FDataSet->FieldByName(d);
        struct Marca {
            TField* f;
            int tag;
            ~Marca() { f->Tag = tag; }
        } marca{destino, destino->Tag};
        destino->Tag = marca.tag + 1000;
        destino->SetAsString(texto);
    }
    return true;
}

void TCaptura::DBGrid1DblClick(TComponent* Sender) {
    (void)Sender;
    if (!CdsTmp->Active() || CdsTmp->RecordCount() == 0) return;
    BitBtnAceptarClick(this);
    gBoAceptado = true;
    ModalResult = mrOk;
}

// Text typed for one column may not suit another, so a new choice starts with both boxes empty.
void TCaptura::CmbCamposClick(TComponent* Sender) {
    (void)Sender;
    FCambiando = true;
    edtBusqueda->clear();
    edtValor->clear();
    FCambiando = false;
}

void TCaptura::edtBusquedaKeyPress(TComponent* Sender) {
    (void)Sender;
    gStBusquedaAnterior = edtBusqueda->text();
}

void TCaptura::SpeedButton1Click(TComponent* Sender) {
    (void)Sender;
    // Saved first, so that edtBusquedaChange can put the old text back if the copied value does
    // not fit the column. Setting the text is what starts the search; an equal text sends no
    // signal and starts none.
    gStBusquedaAnterior = edtBusqueda->text();
    edtBusqueda->setText(edtValor->text());
}

void TCaptura::edtBusquedaChange(TComponent* Sender) {
    (void)Sender;
    const QString texto = edtBusqueda->text();
    if (texto.isEmpty() || !CdsTmp->Active()) return;
    const QString columna = CmbCampos->CodigoActual();
    TField* campo = CdsTmp->FindField(columna);
    if (!campo) return;
    // The text as a value of the column's type, read with the session's formats.
    const TFieldType tipo = campo->DataType();
    bool ok = true;
    QVariant valor = texto;
    if (EsEntero(tipo)) {
        int i = 0;
        ok = TryStrToInt(texto, i);
        valor = i;
    } else if (EsReal(tipo)) {
        double d = 0;
        ok = TryStrToFloat(texto, d);
        valor = d;
    } else if (tipo == TFieldType::ftDate || tipo == TFieldType::ftDateTime) {
        QDate d;
        ok = TryStrToDate(texto, d);
        valor = QDateTime(d, QTime(0, 0));
    }
    if (!ok) {
        FCambiando = true;
        edtBusqueda->setText(gStBusquedaAnterior);
        FCambiando = false;
        edtValor->clear();
        Abort();
    }
    CdsTmp->Locate(columna, valor, loCaseInsensitive | loPartialKey);
}

bool FboLlamarCaptura(TDCOMConnection* Servidor, TDataSet* DataSet, const QStringList& SQL,
                      const QStringList& Variables, const QStringList& Destino, QStringList& Valores,
                      const QStringList& Titulos, const QString& Titulo) {
    // Created on first need if no instance exists, with the application as its owner.
    if (!Captura) Captura = new TCaptura(&Application);
    return Captura->Llamar(Servidor, DataSet, SQL, Variables, Destino, Valores, Titulos, Titulo);
}

bool FboCapturaKPField(TKPField* pKPField) {
    if (!pKPField) return false;
    if (!Captura) Captura = new TCaptura(&Application);
    // Both values must be set before the call, as FormShow and the accept step read them. The
    // button is cleared again when Llamar ends, but FBoAbrir keeps its value.
    Captura->FBoAbrir = pKPField->Tag == 0;
    gKPFieldActivo = pKPField;
    return FboLlamarCaptura(pKPField->Servidor, pKPField->DataSet, pKPField->SQL, pKPField->Variables,
                            pKPField->Destino, pKPField->Valores, pKPField->Titulos, pKPField->Titulo);
}
