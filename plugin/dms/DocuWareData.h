#pragma once
// The DocuWare data module: the user's DocuWare association in a company,
// the document types that association allows and their divisions. Lives for
// one DocuWare action (created by the main form into DtmDocuWareData).
#include "core/Forms.h"

#include <QString>

class SClientDataSet;
class SDataSource;
class TDataSet;
class TDCOMConnection;
class IAppServer;

class TDtmDocuWareData : public TDataModule {
public:
    VESTREL_COMPONENT(TDtmDocuWareData)
    explicit TDtmDocuWareData(TComponent* owner = &Application);
    ~TDtmDocuWareData() override;

    SClientDataSet* SClntDtStGnAsudk = nullptr;
    SClientDataSet* SClntDtStGnTidtl = nullptr;
    SClientDataSet* SClntDtStGnDtdtl = nullptr;
    SDataSource* DtsGnTidtl = nullptr;
    SDataSource* DtsGnDtdtl = nullptr;

    // The main form's connection, remote server of the three datasets.
    void SetRemoteServer(TDCOMConnection* connection);

    // Closes the divisions; CodEmpr is not used. Answers 0.
    int OpenDataForIntegration(int CodEmpr);
    // Opens the user's association rows: 1 when there is none, 0 otherwise.
    int OpenDataPermissionsByUser(int CodEmpr, const QString& pCodUsua);
    // Opens the divisions and the document types of the current association
    // row (nothing when the user has none). Answers 0.
    int OpenDataTypesByUser();
    // Keeps the divisions on the division of the current type.
    void SClntDtStGnTidtlAfterScroll(TDataSet* DataSet);
    void DataModuleDestroy(TComponent* Sender);
};

// The DocuWare data module of the running action; null outside one.
extern TDtmDocuWareData* DtmDocuWareData;
