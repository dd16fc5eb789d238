#include "dms/DtmEnterOnlineData.h"

#include "transfer/DtmVestrel.h"
#include "dms/TransaccionArchivos.h"
#include "data/SClientDataSet.h"
#include "data/SDataSource.h"

TDtmEnterOnlineData* DtmEnterOnlineData = nullptr;

namespace {
using T = TFieldType;
}  // namespace

TDtmEnterOnlineData::TDtmEnterOnlineData(TComponent* owner) : TDataModule(owner) {
    Name = QStringLiteral("DtmEnterOnlineData");

    SClntDtStGnLgent = NuevoDataSet(this, QStringLiteral("SClntDtStGnLgent"), QStringLiteral("SPrvdrGnLgent"));
    SClntDtStGnLgent->SetSMainTable(QStringLiteral("GN_LGENT"));
    AgregarCampos(SClntDtStGnLgent,
                  {{"ACT_USUA", T::ftString, 8}, {"ACT_HORA", T::ftDateTime}, {"ACT_ESTA", T::ftString, 1},
                   {"CAS_CONT", T::ftInteger}, {"ADJ_GUID", T::ftString, 36}, {"COD_EMPR", T::ftSmallint},
                   {"RMT_LOGE", T::ftInteger}, {"COD_EMPL", T::ftFloat}, {"IDE_EVEN", T::ftSmallint},
                   {"NOM_FILE", T::ftString, 100}, {"COD_RETO", T::ftSmallint}, {"MEN_RESP", T::ftString, 1000},
                   {"IDE_MESS", T::ftString, 36}, {"INS_TIME", T::ftDateTime}, {"EXP_TIME", T::ftDateTime},
                   {"POP_RCPT", T::ftString, 36}, {"OBS_ERVA", T::ftString, 36}, {"IDE_TRAN", T::ftString, 36},
                   {"RES_ENTO", T::ftString, 100}, {"COD_RENT", T::ftSmallint}, {"FEC_RENT", T::ftDateTime},
                   {"MEN_CLLB", T::ftString, 1000}},
                  TFieldKind::fkData);
    // These have no column in GN_LGENT; SClntDtStGnLgentCalcFields derives them from COD_EMPL and
    // IDE_EVEN.
    AgregarCampos(SClntDtStGnLgent,
                  {{"DtfNmbEmpleado", T::ftString, 100}, {"DtfNmbEvento", T::ftString, 100},
                   {"DtfCodigoEvento", T::ftString, 20}, {"DtfEvento", T::ftString, 150, "Evento"},
                   {"DtfNegocio", T::ftString, 150, "Negocio"}},
                  TFieldKind::fkCalculated);
    SClntDtStGnLgent->OnCalcFields = [this](TDataSet* ds) { SClntDtStGnLgentCalcFields(ds); };

    // This buffer has no provider and does not apply its changes by itself, so SetRemoteServer
    // leaves it out.
    ClntDtStGnLgent = NuevoDataSet(this, QStringLiteral("ClntDtStGnLgent"), QString());
    ClntDtStGnLgent->SetAutoApply(false);
    AgregarCampos(ClntDtStGnLgent,
                  {{"COD_EMPL", T::ftFloat, 0, "Identificación"}, {"IDE_EVEN", T::ftSmallint},
                   {"NOM_FILE", T::ftString, 100, "Anexo"}},
                  TFieldKind::fkData);
    for (const char* c : {"COD_EMPL", "IDE_EVEN", "NOM_FILE"})
        ClntDtStGnLgent->FieldByName(QString::fromLatin1(c))->Required = true;
    AgregarCampos(ClntDtStGnLgent, {{"NMB_EMPL", T::ftString, 100, "Funcionario"}}, TFieldKind::fkCalculated);
    ClntDtStGnLgent->OnCalcFields = [this](TDataSet* ds) { ClntDtStGnLgentCalcFields(ds); };
    // The definitions describe what is stored, so the calculated NMB_EMPL is not among them.
    // Copying type and size from the fields keeps the two descriptions equal.
    for (const char* c : {"COD_EMPL", "IDE_EVEN", "NOM_FILE"}) {
        const TField* f = ClntDtStGnLgent->FieldByName(QString::fromLatin1(c));
        ClntDtStGnLgent->FieldDefs.Add(f->FieldName(), f->DataType(), f->Size());
    }

    SClntDtSTemporal = NuevoDataSet(this, QStringLiteral("SClntDtSTemporal"), QStringLiteral("DtsPTemporal"));

    DtsGnLgent = NuevaFuente(this, QStringLiteral("DtsGnLgent"), SClntDtStGnLgent);
    DtsGnLgentMemory = NuevaFuente(this, QStringLiteral("DtsGnLgentMemory"), ClntDtStGnLgent);

    // Without DtmVestrel the remote datasets stay unconnected until SetRemoteServer is called.
    if (DtmVestrel) SetRemoteServer(DtmVestrel->RemoteServer());
}

TDtmEnterOnlineData::~TDtmEnterOnlineData() {
    Application.Run([&] {
        CerrarBuffer(SClntDtStGnLgent);
        CerrarBuffer(ClntDtStGnLgent);
    });
    if (DtmEnterOnlineData == this) DtmEnterOnlineData = nullptr;
}

void TDtmEnterOnlineData::SetRemoteServer(TDCOMConnection* connection) {
    for (SClientDataSet* ds : {SClntDtStGnLgent, SClntDtSTemporal}) ds->SetRemoteServer(connection);
}

int TDtmEnterOnlineData::OpenDataForIntegration(int P_COD_EMPR) {
    (void)P_COD_EMPR;
    CerrarBuffer(SClntDtStGnLgent);
    FNombres.Limpiar();
    return 0;
}

bool TDtmEnterOnlineData::FBoVerifyDataToSGD() {
    // Active is tested first, so a closed buffer answers false without its field being read.
    return SClntDtStGnLgent->Active() && !SClntDtStGnLgent->FieldByName(QStringLiteral("IDE_EVEN"))->IsNull();
}

bool TDtmEnterOnlineData::GetSecuencialConsumo(const QString& pGuid) {
    // The query admits rows with COD_RETO 0, so a guid logged solely with other codes matches
    // nothing.
    return ConsultaPorGuid(SClntDtSTemporal,
                           {"SELECT IDE_MESS FROM GN_LGENT", " where ADJ_GUID = :P_ADJ_GUID", "   and COD_RETO = 0"},
                           pGuid);
}

void TDtmEnterOnlineData::SClntDtStGnLgentCalcFields(TDataSet* DataSet) {
    auto campo = [&](const char* n) { return DataSet->FieldByName(QString::fromLatin1(n)); };
    if (!campo("COD_EMPL")->IsNull())
        campo("DtfNmbEmpleado")->SetAsString(FNombres.Nombre(campo("COD_EMPR")->AsInteger(), campo("COD_EMPL")->AsFloat()));
    if (campo("IDE_EVEN")->IsNull() || !DtmVestrel) return;
    // The event's values; all empty when the company has no such event type.
    TDataSet* eventos = DtmVestrel->SClntDtStNmTeent;
    const bool hay = eventos->Active() && DtmVestrel->GetDataEventosOnlineFromDB(campo("IDE_EVEN")->AsInteger());
    auto valor = [&](const char* n) {
        return hay ? eventos->FieldByName(QString::fromLatin1(n))->AsString().trimmed() : QString();
    };
    campo("DtfNmbEvento")->SetAsString(valor("NMB_EVEN"));
    campo("DtfCodigoEvento")->SetAsString(valor("COD_EVEN"));
    campo("DtfNegocio")->SetAsString(valor("NEG_EVEN"));
    campo("DtfEvento")->SetAsString(valor("DES_EVEN"));
}

void TDtmEnterOnlineData::ClntDtStGnLgentCalcFields(TDataSet* DataSet) {
    TField* empleado = DataSet->FieldByName(QStringLiteral("COD_EMPL"));
    if (empleado->IsNull() || !SClntDtStGnLgent->Active()) return;
    DataSet->FieldByName(QStringLiteral("NMB_EMPL"))
        ->SetAsString(FNombres.Nombre(SClntDtStGnLgent->FieldByName(QStringLiteral("COD_EMPR"))->AsInteger(), empleado->AsFloat()));
}
