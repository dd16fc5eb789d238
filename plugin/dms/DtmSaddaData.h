#pragma once
// The SADDA data module: the company's SADDA departments, the documentary
// series and subseries of a document type, the parameter buffer the SADDA
// form edits (one inserted, never posted row with the layout of GN_LGSAD),
// and the SADDA file name, expiry date and identifier look-up. Lives for one
// transfer (created by the main form into DtmSaddaData).
#include "core/Forms.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <functional>

class SClientDataSet;
class SDataSource;
class TDataSet;
class TDCOMConnection;

class TDtmSaddaData : public TDataModule {
public:
    VESTREL_COMPONENT(TDtmSaddaData)
    explicit TDtmSaddaData(TComponent* owner = &Application);
    ~TDtmSaddaData() override;

    SClientDataSet* SClntDtStGnDesad = nullptr;
    SClientDataSet* SClntDtStGnRsdsa = nullptr;
    SClientDataSet* SClntDtStGnLgsad = nullptr;
    SClientDataSet* SClntDtSTemporal = nullptr;
    SDataSource* SDtSGnDesad = nullptr;
    SDataSource* SDtsGnRsdsa = nullptr;
    SDataSource* SDtsGnLgsad = nullptr;

    // The connection the datasets read through (the attachment data
    // module's when it has one).
    void SetRemoteServer(TDCOMConnection* connection);

    // Opens the company's departments; closes the buffer. Answers 0.
    int OpenDataForIntegration(int P_COD_EMPR);
    // Opens the series of the document type and copies the first row's series
    // and subseries into the buffer (when it is being edited). Answers 0.
    int OpenInfoForIntegration(int P_COD_EMPR, int P_COD_DOCU);
    // The series and subseries of a document type of the company (the
    // series dataset is left on it); false when the type has none, or when
    // the read failed, with the server's message in Error.
    bool GetSerieDocumental(int P_COD_EMPR, int P_COD_DOCU, int& Serie, int& SubSerie, QString& Error);
    // The buffer has a department, a series and a subseries.
    bool FBoVerifyDataToSGD();
    // <Id>_<yyyymmdd>_<hhnnss><extension of FileName>. Within the life of the
    // module no name is given twice: a repeated one moves to the next second.
    QString EncodeFileNameSadda(double Id, const QString& FileName);
    // The date as year digits, two month digits and two day digits.
    static QString DecodeDateToString(const QDateTime& DateInfo);
    // Only the documents of BI_EMPDO carry an expiry date.
    static bool GetTableVencimiento(const QString& PTable);
    // The log row of a document SADDA took (left in SClntDtSTemporal).
    bool GetSecuencialConsumo(const QString& pGuid);
    void SClntDtStGnLgsadCalcFields(TDataSet* DataSet);

    // The clock of EncodeFileNameSadda (the local time unless replaced).
    std::function<QDateTime()> Reloj;

private:
    QSet<QString> FNombresDados;
};

// The SADDA data module of the running transfer; null outside one.
extern TDtmSaddaData* DtmSaddaData;
