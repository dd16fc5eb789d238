#pragma once
// The EnterOnline data module: the parameter buffer of the EnterOnline forms
// (one inserted, never posted row with the layout of GN_LGENT, whose
// calculated fields carry the event's name, code, business and description),
// the in-memory list of the files of a block, and the message-identifier
// look-up. Lives for one transfer (created by the main form into
// DtmEnterOnlineData).
#include "core/Forms.h"
#include "dms/TransaccionArchivos.h"

#include <QString>

class SClientDataSet;
class SDataSource;
class TDataSet;
class TDCOMConnection;

class TDtmEnterOnlineData : public TDataModule {
public:
    VESTREL_COMPONENT(TDtmEnterOnlineData)
    explicit TDtmEnterOnlineData(TComponent* owner = &Application);
    ~TDtmEnterOnlineData() override;

    SClientDataSet* SClntDtStGnLgent = nullptr;
    SClientDataSet* ClntDtStGnLgent = nullptr;
    SClientDataSet* SClntDtSTemporal = nullptr;
    SDataSource* DtsGnLgent = nullptr;
    SDataSource* DtsGnLgentMemory = nullptr;

    void SetRemoteServer(TDCOMConnection* connection);

    // Closes the buffer; the company is not used. Answers 0.
    int OpenDataForIntegration(int P_COD_EMPR);
    // The buffer has an event type.
    bool FBoVerifyDataToSGD();
    // The log row of a message EnterOnline queued (left in SClntDtSTemporal).
    bool GetSecuencialConsumo(const QString& pGuid);
    void SClntDtStGnLgentCalcFields(TDataSet* DataSet);
    void ClntDtStGnLgentCalcFields(TDataSet* DataSet);

private:
    TNombresEmpleados FNombres;  // of this transfer
};

// The EnterOnline data module of the running transfer; null outside one.
extern TDtmEnterOnlineData* DtmEnterOnlineData;
