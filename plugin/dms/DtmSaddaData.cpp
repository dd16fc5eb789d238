#include "dms/DtmSaddaData.h"

#include "transfer/DtmVestrel.h"
#include "core/FormatSettings.h"
#include "dms/TransaccionArchivos.h"
#include "data/SClientDataSet.h"
#include "data/SDataSource.h"

#include "core/Variant.h"

#include <algorithm>

TDtmSaddaData* DtmSaddaData = nullptr;

namespace {

using T = TFieldType;

QString Texto(TDataSet* ds, const char* campo) {
    return ds->FieldByName(QString::fromLatin1(campo))->AsString();
}

}  // namespace

TDtmSaddaData::TDtmSaddaData(TComponent* owner) : TDataModule(owner) {
    Name = QStringLiteral("DtmSaddaData");
    Reloj = [] { return QDateTime::currentDateTime(); };

    SClntDtStGnDesad = NuevoDataSet(this, QStringLiteral("SClntDtStGnDesad"), QStringLiteral("SPrvdrGnDesad"),
                                    {{"P_COD_EMPR", T::ftSmallint}});
    AgregarCampos(SClntDtStGnDesad,
                  {{"ACT_USUA", T::ftString, 8}, {"ACT_HORA", T::ftDateTime}, {"ACT_ESTA", T::ftString, 1},
                   {"COD_EMPR", T::ftSmallint}, {"CAS_CONT", T::ftInteger}, {"ADJ_GUID", T::ftString, 36},
                   {"COD_DEPA", T::ftInteger}, {"NOM_DEPA", T::ftString, 100}, {"IND_ACTI", T::ftString, 1}},
                  TFieldKind::fkData);

    SClntDtStGnRsdsa = NuevoDataSet(this, QStringLiteral("SClntDtStGnRsdsa"), QStringLiteral("SPrvdrGnRsdsa"),
                                    {{"P_COD_EMPR", T::ftSmallint}, {"P_COD_DOCU", T::ftInteger}});
    AgregarCampos(SClntDtStGnRsdsa,
                  {{"ACT_USUA", T::ftString, 8}, {"ACT_HORA", T::ftDateTime}, {"ACT_ESTA", T::ftString, 1},
                   {"COD_EMPR", T::ftSmallint}, {"CAS_CONT", T::ftInteger}, {"ADJ_GUID", T::ftString, 36},
                   {"COD_SEDC", T::ftInteger}, {"COD_SUDC", T::ftInteger}, {"COD_DOCU", T::ftSmallint},
                   {"NOM_SEDC", T::ftString, 100}, {"NOM_SUDC", T::ftString, 100}, {"nom_docu", T::ftFixedChar, 100}},
                  TFieldKind::fkData);

    SClntDtStGnLgsad = NuevoDataSet(this, QStringLiteral("SClntDtStGnLgsad"), QStringLiteral("SPrvdrGnLgsad"));
    AgregarCampos(SClntDtStGnLgsad,
                  {{"ACT_USUA", T::ftString, 8}, {"ACT_HORA", T::ftDateTime}, {"ACT_ESTA", T::ftString, 1},
                   {"COD_EMPR", T::ftSmallint}, {"CAS_CONT", T::ftInteger}, {"ADJ_GUID", T::ftString, 36},
                   {"RMT_LOGE", T::ftInteger}, {"SID_RESP", T::ftString, 100}, {"COD_RESP", T::ftInteger},
                   {"MEN_RESP", T::ftString, 1000}, {"IDF_SADA", T::ftString, 100}, {"COD_DEPA", T::ftInteger},
                   {"COD_SEDC", T::ftInteger}, {"COD_SUDC", T::ftInteger}, {"COD_DOCU", T::ftInteger},
                   {"COD_USUA", T::ftFixedChar, 8}, {"NOM_FILE", T::ftString, 100}, {"FEC_TRAN", T::ftDateTime},
                   {"IND_REIN", T::ftString, 1}, {"RMT_LGRE", T::ftInteger}, {"COD_EMPL", T::ftFloat},
                   {"COD_RETO", T::ftSmallint}},
                  TFieldKind::fkData);
    // The provider does not deliver these columns; SClntDtStGnLgsadCalcFields fills them, so a
    // column added or renamed here needs the same change there.
    AgregarCampos(SClntDtStGnLgsad,
                  {{"DtfNmbEmpleado", T::ftString, 100}, {"DtfNmbDepartamento", T::ftString, 100},
                   {"DtfNmbSerie", T::ftString, 100}, {"DtfNmbSubSerie", T::ftString, 100},
                   {"DtfNmbDocumento", T::ftString, 100}},
                  TFieldKind::fkCalculated);
    SClntDtStGnLgsad->OnCalcFields = [this](TDataSet* ds) { SClntDtStGnLgsadCalcFields(ds); };

    SClntDtSTemporal = NuevoDataSet(this, QStringLiteral("SClntDtSTemporal"), QStringLiteral("DtsPTemporal"));

    SDtSGnDesad = NuevaFuente(this, QStringLiteral("SDtSGnDesad"), SClntDtStGnDesad);
    SDtsGnRsdsa = NuevaFuente(this, QStringLiteral("SDtsGnRsdsa"), SClntDtStGnRsdsa);
    SDtsGnLgsad = NuevaFuente(this, QStringLiteral("SDtsGnLgsad"), SClntDtStGnLgsad);

    // Without DtmVestrel the datasets get no server here, and SetRemoteServer has to be called
    // before one of them is opened.
    if (DtmVestrel) SetRemoteServer(DtmVestrel->RemoteServer());
}

TDtmSaddaData::~TDtmSaddaData() {
    // The buffer is closed while this module's members still exist, since the base destructor runs
    // only after this body.
    Application.Run([&] { CerrarBuffer(SClntDtStGnLgsad); });
    // The global is cleared only while it points at this instance, so destroying one module cannot
    // drop the pointer to another.
    if (DtmSaddaData == this) DtmSaddaData = nullptr;
}

void TDtmSaddaData::SetRemoteServer(TDCOMConnection* connection) {
    for (SClientDataSet* ds : {SClntDtStGnDesad, SClntDtStGnRsdsa, SClntDtStGnLgsad, SClntDtSTemporal})
        ds->SetRemoteServer(connection);
}

int TDtmSaddaData::OpenDataForIntegration(int P_COD_EMPR) {
    // The dataset is closed first so that Open runs the query with the new company instead of
    // keeping the rows already loaded.
    SClntDtStGnDesad->Close();
    SClntDtStGnDesad->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(P_COD_EMPR);
    SClntDtStGnDesad->Open();
    // A row begun earlier does not survive this call, which keeps one company's codes out of the
    // next company's buffer.
    CerrarBuffer(SClntDtStGnLgsad);
    return 0;
}

int TDtmSaddaData::OpenInfoForIntegration(int P_COD_EMPR, int P_COD_DOCU) {
    SClntDtStGnRsdsa->Close();
    SClntDtStGnRsdsa->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(P_COD_EMPR);
    SClntDtStGnRsdsa->Params.ParamByName(QStringLiteral("P_COD_DOCU")).SetAsInteger(P_COD_DOCU);
    SClntDtStGnRsdsa->Open();
    TDataSet* b = SClntDtStGnLgsad;
    // Assigning a field outside insert or edit state would raise an error, hence the state test.
    // When the type has no rows, the buffer keeps the codes it already had.
    if (!SClntDtStGnRsdsa->IsEmpty() && b->Active() && (b->State() == dsInsert || b->State() == dsEdit)) {
        // The raw value is copied, not AsInteger, so a null series arrives as null and not as 0;
        // FBoVerifyDataToSGD relies on that difference.
        b->FieldByName(QStringLiteral("COD_SEDC"))->SetValue(SClntDtStGnRsdsa->FieldByName(QStringLiteral("COD_SEDC"))->Value());
        b->FieldByName(QStringLiteral("COD_SUDC"))->SetValue(SClntDtStGnRsdsa->FieldByName(QStringLiteral("COD_SUDC"))->Value());
    }
    return 0;
}

bool TDtmSaddaData::GetSerieDocumental(int P_COD_EMPR, int P_COD_DOCU, int& Serie, int& SubSerie, QString& Error) {
    Error.clear();
    try {
        SClntDtStGnRsdsa->Close();
        SClntDtStGnRsdsa->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(P_COD_EMPR);
        SClntDtStGnRsdsa->Params.ParamByName(QStringLiteral("P_COD_DOCU")).SetAsInteger(P_COD_DOCU);
        SClntDtStGnRsdsa->Open();
        TField* serie = SClntDtStGnRsdsa->FieldByName(QStringLiteral("COD_SEDC"));
        TField* subserie = SClntDtStGnRsdsa->FieldByName(QStringLiteral("COD_SUDC"));
        if (SClntDtStGnRsdsa->IsEmpty() || serie->IsNull() || subserie->IsNull()) return false;
        Serie = serie->AsInteger();
        SubSerie = subserie->AsInteger();
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        Error = e.Message();
        return false;
    } catch (const std::exception& e) {
        Error = QString::fromUtf8(e.what());
        return false;
    }
}

bool TDtmSaddaData::FBoVerifyDataToSGD() {
    TDataSet* b = SClntDtStGnLgsad;
    // A closed buffer answers false before its fields are read. Only null counts as missing below;
    // a code of 0 passes.
    if (!b->Active()) return false;
    for (const char* c : {"COD_DEPA", "COD_SEDC", "COD_SUDC"})
        if (b->FieldByName(QString::fromLatin1(c))->IsNull()) return false;
    return true;
}

QString TDtmSaddaData::EncodeFileNameSadda(double Id, const QString& FileName) {
    // The extension with its dot, after the last path separator of either kind.
    const qsizetype punto = FileName.lastIndexOf(QLatin1Char('.'));
    // lastIndexOf gives -1 when nothing is found, so a name with neither dot nor separator
    // compares -1 with -1 and gets no extension. In dir.old\acta the dot is at 3 and the separator
    // at 7, so .old is not taken for one; acta.v2.pdf gives .pdf.
    const qsizetype carpeta = std::max(FileName.lastIndexOf(QLatin1Char('\\')), FileName.lastIndexOf(QLatin1Char('/')));
    const QString extension = punto > carpeta ? FileName.mid(punto) : QString();
    QDateTime sello = Reloj();
    QString nombre;
    // The clock is read once and the stamp is then moved forward, with no waiting. If Id 15
    // already has a .pdf name ending in 102059, the next becomes 102100, with the minute carried
    // over. The whole name is compared, so different Ids or extensions may share a second.
    for (;;) {
        nombre = FloatToStr(Id) + QLatin1Char('_') + sello.toString(QStringLiteral("yyyyMMdd_HHmmss")) + extension;
        if (!FNombresDados.contains(nombre)) break;
        sello = sello.addSecs(1);
    }
    FNombresDados.insert(nombre);
    return nombre;
}

// Month and day are padded to two digits, so March gives 03, but the year is written unpadded. An
// invalid date has zero for all three parts and gives 00000.
QString TDtmSaddaData::DecodeDateToString(const QDateTime& DateInfo) {
    const QDate d = DateInfo.date();
    return QString::number(d.year()) + QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0')) +
           QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
}

bool TDtmSaddaData::GetTableVencimiento(const QString& PTable) {
    // Upper or lower case does not matter, but the whole text must match: surrounding spaces or a
    // schema prefix give false.
    return PTable.toUpper() == QLatin1String("BI_EMPDO");
}

// Both code conditions must hold along with the identifier, so other log rows of the same document
// do not count. The identifier is passed apart from the statement, which holds only its
// placeholder.
bool TDtmSaddaData::GetSecuencialConsumo(const QString& pGuid) {
    return ConsultaPorGuid(SClntDtSTemporal,
                           {"SELECT IDF_SADA FROM GN_LGSAD", " where ADJ_GUID = :P_ADJ_GUID", "   and COD_RETO = 0",
                            "   and COD_RESP = 200"},
                           pGuid);
}

void TDtmSaddaData::SClntDtStGnLgsadCalcFields(TDataSet* DataSet) {
    auto campo = [&](const char* n) { return DataSet->FieldByName(QString::fromLatin1(n)); };
    if (!campo("COD_EMPL")->IsNull())
        campo("DtfNmbEmpleado")->SetAsString(NombreEmpleado(campo("COD_EMPR")->AsInteger(), campo("COD_EMPL")->AsFloat()));
    // The series, subseries and document names come from the current row of the series dataset,
    // without comparing codes. That dataset must therefore stand on the buffer's document type
    // when the names are calculated.
    const bool serie = SClntDtStGnRsdsa->Active() && !SClntDtStGnRsdsa->IsEmpty();
    if (!campo("COD_SEDC")->IsNull() && serie) campo("DtfNmbSerie")->SetAsString(Texto(SClntDtStGnRsdsa, "NOM_SEDC"));
    if (!campo("COD_SUDC")->IsNull() && serie) campo("DtfNmbSubSerie")->SetAsString(Texto(SClntDtStGnRsdsa, "NOM_SUDC"));
    if (!campo("COD_DOCU")->IsNull() && serie) campo("DtfNmbDocumento")->SetAsString(Texto(SClntDtStGnRsdsa, "NOM_DOCU"));
    if (!campo("COD_DEPA")->IsNull()) {
        // Departments are searched by code, because their dataset holds the whole company's list.
        // A closed list or an unknown code gives a null result, shown as an empty name and not as
        // an error.
        const QVariant nombre =
            SClntDtStGnDesad->Active()
                ? SClntDtStGnDesad->Lookup(QStringLiteral("COD_DEPA"), campo("COD_DEPA")->Value(), QStringLiteral("NOM_DEPA"))
                : Null();
        campo("DtfNmbDepartamento")->SetAsString(VarIsClear(nombre) ? QString() : nombre.toString());
    }
}
