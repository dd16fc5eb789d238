/*
 * Works with three remote datasets that are opened in two steps. Once SetRemoteServer has
 * connected them, OpenDataPermissionsByUser finds the user's association, and OpenDataTypesByUser
 * takes company and association from that row as keys for the divisions and the types. From then
 * on, moving through the types drags the divisions' current row along through the scroll event.
 * The two data sources offer types and divisions to bound controls.
 */
#include "dms/DocuWareData.h"

#include "data/SClientDataSet.h"
#include "data/SDataSource.h"
#include "dms/TransaccionArchivos.h"

TDtmDocuWareData* DtmDocuWareData = nullptr;

namespace {

// Columns the dataset lacks are skipped, so a result without one of them still opens. Labels are
// read as UTF-8 for accents such as the one in División.
void Etiquetas(TDataSet* ds, std::initializer_list<std::pair<const char*, const char*>> labels) {
    for (const auto& [campo, texto] : labels)
        if (TField* f = ds->FindField(QString::fromLatin1(campo))) f->SetDisplayLabel(QString::fromUtf8(texto));
}

}  // namespace

TDtmDocuWareData::TDtmDocuWareData(TComponent* owner) : TDataModule(owner) {
    Name = QStringLiteral("DtmDocuWareData");
    SClntDtStGnAsudk = NuevoDataSet(this, QStringLiteral("SClntDtStGnAsudk"), QStringLiteral("SPrvdrGnAsudk"),
                             {{"P_COD_EMPR", TFieldType::ftSmallint}, {"P_COD_USUA", TFieldType::ftString}});
    SClntDtStGnTidtl = NuevoDataSet(this, QStringLiteral("SClntDtStGnTidtl"), QStringLiteral("SPrvdrGnTidtl"),
                             {{"P_COD_EMPR", TFieldType::ftInteger}, {"P_RMT_ASOC", TFieldType::ftInteger}});
    SClntDtStGnDtdtl = NuevoDataSet(this, QStringLiteral("SClntDtStGnDtdtl"), QStringLiteral("SPrvdrGnDtdtl"),
                             {{"P_COD_EMPR", TFieldType::ftSmallint}, {"P_RMT_ASOC", TFieldType::ftInteger}});
    DtsGnTidtl = new SDataSource(this);
    DtsGnTidtl->Name = QStringLiteral("DtsGnTidtl");
    DtsGnTidtl->SetDataSet(SClntDtStGnTidtl);
    DtsGnDtdtl = new SDataSource(this);
    DtsGnDtdtl->Name = QStringLiteral("DtsGnDtdtl");
    DtsGnDtdtl->SetDataSet(SClntDtStGnDtdtl);

    SClntDtStGnTidtl->AfterOpen = [](TDataSet* ds) {
        Etiquetas(ds, {{"RMT_TIPO", "Secuencial Tipo"}, {"NOM_TIPO", "Nombre Tipo"}});
    };
    SClntDtStGnDtdtl->AfterOpen = [](TDataSet* ds) {
        Etiquetas(ds, {{"COD_DIVI", "División"}, {"NOM_DIVI", "Nombre División"}});
    };
    SClntDtStGnTidtl->AfterScroll = [this](TDataSet* ds) { SClntDtStGnTidtlAfterScroll(ds); };
}

TDtmDocuWareData::~TDtmDocuWareData() {
    Application.Run([&] { DataModuleDestroy(this); });
    // The global may already point at another module, which must then stay reachable.
    if (DtmDocuWareData == this) DtmDocuWareData = nullptr;
}

void TDtmDocuWareData::SetRemoteServer(TDCOMConnection* connection) {
    for (SClientDataSet* ds : {SClntDtStGnAsudk, SClntDtStGnTidtl, SClntDtStGnDtdtl}) ds->SetRemoteServer(connection);
}

int TDtmDocuWareData::OpenDataForIntegration(int CodEmpr) {
    (void)CodEmpr;
    SClntDtStGnDtdtl->Close();
    return 0;
}

int TDtmDocuWareData::OpenDataPermissionsByUser(int CodEmpr, const QString& pCodUsua) {
    SClntDtStGnAsudk->Close();
    SClntDtStGnAsudk->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(CodEmpr);
    SClntDtStGnAsudk->Params.ParamByName(QStringLiteral("P_COD_USUA")).SetAsString(pCodUsua);
    SClntDtStGnAsudk->Open();
    return SClntDtStGnAsudk->IsEmpty() ? 1 : 0;
}

int TDtmDocuWareData::OpenDataTypesByUser() {
    // Without this test the keys below would be read from a closed or empty dataset.
    if (!SClntDtStGnAsudk->Active() || SClntDtStGnAsudk->IsEmpty()) return 0;
    const int empresa = SClntDtStGnAsudk->FieldByName(QStringLiteral("COD_EMPR"))->AsInteger();
    const int asociacion = SClntDtStGnAsudk->FieldByName(QStringLiteral("RMT_ASOC"))->AsInteger();
    // The divisions open before the types, so that a scroll event raised by opening the types
    // already finds them active and can place them. In the other order the handler would leave at
    // its Active test.
    SClntDtStGnDtdtl->Close();
    SClntDtStGnDtdtl->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(empresa);
    SClntDtStGnDtdtl->Params.ParamByName(QStringLiteral("P_RMT_ASOC")).SetAsInteger(asociacion);
    SClntDtStGnDtdtl->Open();
    SClntDtStGnTidtl->Close();
    SClntDtStGnTidtl->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsInteger(empresa);
    SClntDtStGnTidtl->Params.ParamByName(QStringLiteral("P_RMT_ASOC")).SetAsInteger(asociacion);
    SClntDtStGnTidtl->Open();
    return 0;
}

void TDtmDocuWareData::SClntDtStGnTidtlAfterScroll(TDataSet* DataSet) {
    // The divisions stay where they are while there is no type to follow, or while they are closed
    // and Locate has nothing to search.
    if (!DataSet || DataSet->IsEmpty() || !SClntDtStGnDtdtl->Active()) return;
    SClntDtStGnDtdtl->Locate(QStringLiteral("COD_DIVI"), DataSet->FieldByName(QStringLiteral("COD_DIVI"))->Value());
}

void TDtmDocuWareData::DataModuleDestroy(TComponent* Sender) {
    (void)Sender;
    // With the divisions closed first, a scroll event from closing the types ends at the handler's
    // Active test.
    SClntDtStGnDtdtl->Close();
    SClntDtStGnAsudk->Close();
    SClntDtStGnTidtl->Close();
}
