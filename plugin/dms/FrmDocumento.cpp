/*
 * Lays out the dialog where the employee of a document is chosen and two read-only grids show its
 * classification, and reports the user's decision through ModalResult alone. The constructor binds
 * the controls to the data modules that exist at that moment, so those must be created before the
 * form. Column widths are fitted on showing, and the employee query is written only when the list
 * button is clicked.
 */
#include "dms/FrmDocumento.h"

#include "controls/Captura.h"
#include "dataset/DBCtrls.h"
#include "core/Dialogs.h"
#include "dms/DocuWareData.h"
#include "transfer/DtmVestrel.h"
#include "controls/KPField.h"
#include "data/SClientDataSet.h"
#include "data/SDataSource.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmDocumento* FrmDocumento = nullptr;

TFrmDocumento::TFrmDocumento(TComponent* owner) : TForm(owner) {
    Name = QStringLiteral("FrmDocumento");
    SetCaption(QStringLiteral("Tabla de Retención Documental"));
    Position = poScreenCenter;
    resize(447, 514);

    auto* raiz = new QVBoxLayout(this);
    auto* fila = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Identificación"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DBEcod_empl = new TDBEdit(this, this);
    DBEcod_empl->Name = QStringLiteral("DBEcod_empl");
    Label1->setBuddy(DBEcod_empl);
    KPFldCodEmpl = new TKPField(this, this);
    KPFldCodEmpl->Name = QStringLiteral("KPFldCodEmpl");
    KPFldCodEmpl->Variables = {QStringLiteral("COD_EMPL")};
    KPFldCodEmpl->Destino = {QStringLiteral("COD_EMPL")};
    KPFldCodEmpl->Titulo = QStringLiteral(" Lista de Valores ");
    // The two titles follow the order of the two columns selected in KPFldCodEmplClick; a change
    // to one needs the other.
    KPFldCodEmpl->Titulos = {QStringLiteral("Identificación"), QStringLiteral("Nombres")};
    fila->addWidget(Label1);
    fila->addWidget(DBEcod_empl, 1);
    fila->addWidget(KPFldCodEmpl);
    raiz->addLayout(fila);

    DBGrid2 = new TDBGrid(this, this);
    DBGrid2->Name = QStringLiteral("DBGrid2");
    DBGrid2->Columns() = {TColumn{QStringLiteral("RMT_TIPO"), {}, 96, true, QColor(), false},
                          TColumn{QStringLiteral("NOM_TIPO"), {}, 96, true, QColor(), false}};
    DBGrid2->ReadOnly = true;
    raiz->addWidget(DBGrid2, 2);
    DBGrid1 = new TDBGrid(this, this);
    DBGrid1->Name = QStringLiteral("DBGrid1");
    DBGrid1->Columns() = {TColumn{QStringLiteral("COD_DIVI"), {}, -1, true, QColor(), false},
                          TColumn{QStringLiteral("NOM_DIVI"), {}, -1, true, QColor(), false}};
    DBGrid1->ReadOnly = true;
    raiz->addWidget(DBGrid1, 1);

    auto* botones = new QHBoxLayout;
    BitBtn2 = new QPushButton(QStringLiteral("Integración"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // As the default button, this one also answers the Enter key.
    BitBtn2->setDefault(true);
    BitBtn1 = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    botones->addStretch(1);
    botones->addWidget(BitBtn2);
    botones->addWidget(BitBtn1);
    raiz->addLayout(botones);

    // The form can be built without either data module: its controls then stay unbound, and the
    // list button, having no dataset, opens no list.
    if (DtmVestrel) {
        DBEcod_empl->SetDataSource(DtmVestrel->SDtSrcBiEmpdo);
        DBEcod_empl->SetDataField(QStringLiteral("cod_empl"));
        KPFldCodEmpl->DataSet = DtmVestrel->SClntDtStBiEmpdo;
        KPFldCodEmpl->Servidor = DtmVestrel->RemoteServer();
    }
    if (DtmDocuWareData) {
        DBGrid2->SetDataSource(DtmDocuWareData->DtsGnTidtl);
        DBGrid1->SetDataSource(DtmDocuWareData->DtsGnDtdtl);
    }
    // The columns were assigned through Columns() before the data sources were set, so the grids
    // are told of them here, once both are in place.
    DBGrid2->ColumnsChanged();
    DBGrid1->ColumnsChanged();

    // The buttons store only the result; acting on it is left to whoever showed the form.
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { ModalResult = mrOk; }));
    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { ModalResult = mrCancel; }));
    KPFldCodEmpl->OnClick = [this](TComponent* s) { KPFldCodEmplClick(s); };
}

TFrmDocumento::~TFrmDocumento() {
    // Called here while the object is still a TFrmDocumento; in the base destructor, virtual calls
    // would no longer reach this class.
    DoDestroy();
    if (FrmDocumento == this) FrmDocumento = nullptr;
}

void TFrmDocumento::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    // Fitting waits for the show event because the grids do not yet have their final laid-out size
    // in the constructor. It is repeated each time the form is shown.
    DBGrid2->FitColumns();
    DBGrid1->FitColumns();
}

void TFrmDocumento::KPFldCodEmplClick(TComponent* Sender) {
    (void)Sender;
    // The statement is rebuilt on every click, so it uses the company held in Application.Tag at
    // that moment; without the clear, each click would append another three lines.
    KPFldCodEmpl->SQL.clear();
    // The + binds tighter than <<, so the company number joins the WHERE text in one line: Tag 3
    // gives COD_EMPR = 3. The padding after BI_EMPLE is only blanks, which SQL ignores.
    KPFldCodEmpl->SQL << QStringLiteral("SELECT COD_EMPL,APE_EMPL || ' ' || NOM_EMPL NOM_EMPL ")
                      << QStringLiteral("FROM   BI_EMPLE").leftJustified(72)
                      << QStringLiteral("WHERE  COD_EMPR = ") + QString::number(Application.Tag);
    TDataSet* empleado = KPFldCodEmpl->DataSet;
    // The list opens only while the document row is being inserted. In any other state the click
    // leaves the employee unchanged and has merely prepared the query.
    if (empleado && empleado->State() == dsInsert) FboCapturaKPField(KPFldCodEmpl);
}
