#include "dialogs/UDlgDigiflags.h"

#include "dataset/DBCtrls.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "data/SDataSource.h"

#include <QVBoxLayout>

namespace {

// Quotes text as an SQL string, doubling inner quotes: A'B becomes 'A''B'.
QString SqlLiteral(const QString& text) {
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Adds a field and sets its label in one step; kind defaults to a data field, and only the
// calculated description passes another.
TField* Campo(SClientDataSet* ds, const QString& name, TFieldType type, int size, const QString& label,
              TFieldKind kind = TFieldKind::fkData) {
    TField* f = ds->AddField(name, type, size, kind);
    f->SetDisplayLabel(label);
    return f;
}

}  // namespace

// Rows with company 0 or country 0 match whatever the parameters hold. Codes are joined into one
// parenthesised OR group: A and B give AND (COD_VARI = 'A' OR COD_VARI = 'B'). An empty list adds
// no code condition, so all flags of the company and country are returned.
QString DigiflagsSQL(const QStringList& codes) {
    QString sql = QStringLiteral(
        " SELECT COD_VARI, DES_VARI, VAL_VARI  FROM GN_DIGIF  WHERE ((EMP_VARI = :EMPVARI) OR (EMP_VARI = 0)) AND "
        "       ((PAI_VARI = :PAIVARI) OR (PAI_VARI = 0))");
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString code = SqlLiteral(codes.at(i));
        if (i == 0) sql += QStringLiteral(" AND (COD_VARI = %1 ").arg(code);
        else if (i + 1 < codes.size()) sql += QStringLiteral(" OR COD_VARI = %1 ").arg(code);
        else sql += QStringLiteral(" OR COD_VARI = %1)").arg(code);
    }
    // With a single code the loop only takes its first branch, which opens the parenthesis, so it
    // is closed here.
    if (codes.size() == 1) sql += QLatin1Char(')');
    return sql;
}

TDlgDigiflags::TDlgDigiflags(TComponent* AOwner, SDCOMConnection* pConexionDcom, const QStringList& pSlCodDigi)
    : TForm(AOwner), fArCodVari(std::make_unique<QStringList>(pSlCodDigi)), fDcomConnection(pConexionDcom) {
    Name = QStringLiteral("DlgDigiflags");
    SetCaption(QStringLiteral("Digiflags asociados al proceso"));
    Position = poOwnerFormCenter;
    setWindowFlags(Qt::Tool);
    resize(620, 300);

    QryTemporal = new SClientDataSet(this);
    QryTemporal->Name = QStringLiteral("QryTemporal");
    QryGnDigif = new SClientDataSet(this);
    QryGnDigif->Name = QStringLiteral("QryGnDigif");
    QryGnDigif->ReadOnly = true;
    QryGnDigifCOD_VARI = Campo(QryGnDigif, QStringLiteral("COD_VARI"), TFieldType::ftFixedChar, 8, QStringLiteral("Código"));
    QryGnDigifDtfDesVari = Campo(QryGnDigif, QStringLiteral("DtfDesVari"), TFieldType::ftString, 4000,
                                 QStringLiteral("Descripción"), TFieldKind::fkCalculated);
    QryGnDigifDES_VARI = Campo(QryGnDigif, QStringLiteral("DES_VARI"), TFieldType::ftMemo, 0, QStringLiteral("Descripción"));
    QryGnDigifDES_VARI->Visible = false;
    QryGnDigifVAL_VARI = Campo(QryGnDigif, QStringLiteral("VAL_VARI"), TFieldType::ftFixedChar, 20, QStringLiteral("Valor"));
    QryGnDigif->Params.CreateParam(TFieldType::ftSmallint, QStringLiteral("EMPVARI"));
    QryGnDigif->Params.CreateParam(TFieldType::ftSmallint, QStringLiteral("PAIVARI"));
    QryGnDigif->OnCalcFields = [this](TDataSet* ds) { QryGnDigifCalcFields(ds); };

    DtsGnDigif = new SDataSource(this);
    DtsGnDigif->Name = QStringLiteral("DtsGnDigif");
    DtsGnDigif->SetDataSet(QryGnDigif);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    DbgGnDigif = new TDBGrid(this, this);
    DbgGnDigif->Name = QStringLiteral("DbgGnDigif");
    DbgGnDigif->ReadOnly = true;
    DbgGnDigif->Columns() = {TColumn{QStringLiteral("COD_VARI"), {}, 76, true, QColor(), false, Qt::AlignCenter},
                             TColumn{QStringLiteral("DtfDesVari"), {}, 412, true, QColor(), false, Qt::AlignCenter},
                             TColumn{QStringLiteral("VAL_VARI"), {}, 96, true, QColor(), false, Qt::AlignCenter}};
    DbgGnDigif->SetDataSource(DtsGnDigif);
    DbgGnDigif->ColumnsChanged();
    raiz->addWidget(DbgGnDigif);
}

TDlgDigiflags::~TDlgDigiflags() { DoDestroy(); }

// Qt also sends show events when a minimised window is restored, so the queries may run again
// during the dialog's life.
void TDlgDigiflags::showEvent(QShowEvent* e) {
    TForm::showEvent(e);
    Application.Run([&] { FormShow(this); });
}

void TDlgDigiflags::FormShow(TComponent* Sender) {
    (void)Sender;
    LoadDigiflags();
}

void TDlgDigiflags::Preparar(SClientDataSet* ds) {
    ds->Close();
    ds->SetRemoteServer(fDcomConnection);
    ds->ProviderName = QStringLiteral("DtsPTemporal");
    ds->Filter.clear();
    ds->Filtered = false;
    ds->SetCommandText(QString());
}

void TDlgDigiflags::LoadDigiflags() {
    Preparar(QryTemporal);
    QryTemporal->SetCommandText(QStringLiteral("SELECT * FROM GN_EMPRE WHERE COD_EMPR = :CODEMPR"));
    QryTemporal->Params.ParamByName(QStringLiteral("CODEMPR")).SetAsSmallInt(Application.Tag);
    QryTemporal->Open();
    // If no row exists for the company, country 1 is used.
    fSmPaiEmpr = QryTemporal->IsEmpty() ? short(1) : short(QryTemporal->FieldByName(QStringLiteral("PAI_EMPR"))->AsInteger());

    Preparar(QryGnDigif);
    QryGnDigif->SetCommandText(DigiflagsSQL(*fArCodVari));
    // Application.Tag holds the company code and is read at each load, so a change shows up the
    // next time the dialog is shown.
    QryGnDigif->Params.ParamByName(QStringLiteral("EMPVARI")).SetAsSmallInt(Application.Tag);
    QryGnDigif->Params.ParamByName(QStringLiteral("PAIVARI")).SetAsSmallInt(fSmPaiEmpr);
    QryGnDigif->Open();
}

void TDlgDigiflags::QryGnDigifCalcFields(TComponent* DataSet) {
    (void)DataSet;
    QryGnDigifDtfDesVari->SetAsString(QryGnDigifDES_VARI->AsString());
}
