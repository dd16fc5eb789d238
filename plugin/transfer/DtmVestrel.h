#pragma once
// The module's data module over the attachment tables: the client datasets
// of the main form's trees, a scratch dataset for the look-ups built at run
// time, the identification of an attachment group's owner, and the writes
// that record a file as sent, delete a group and record a requisition sent
// to Orfeo. Created at load, before the main form, freed at unload.
#include "core/Forms.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class IAppServer;
class SClientDataSet;
class SDataSource;
class TDataSet;
class TDCOMConnection;

// What the owner identification of an attachment group found out.
enum class TOwnerStatus {
    Found,         // the owner record exists; CodEmpl is its person number
    NotFound,      // the origin table was searched and holds no owner record
    Undetermined,  // the search could not be made or failed: no conclusion
};

struct TOwnerLookup {
    TOwnerStatus Status = TOwnerStatus::Undetermined;
    double CodEmpl = 0;
};

class TDtmVestrel : public TDataModule {
public:
    VESTREL_COMPONENT(TDtmVestrel)
    explicit TDtmVestrel(TComponent* owner = &Application);
    ~TDtmVestrel() override;

    // ---- datasets ----------------------------------------------------------
    SClientDataSet* SClntDtStVestrel = nullptr;
    SClientDataSet* SClntDtStGnInfoEmpty = nullptr;
    SClientDataSet* SClntDtStGnAdjun = nullptr;
    SClientDataSet* SClntDtStGnWebse = nullptr;
    SClientDataSet* SClntDtStGnRadju = nullptr;
    SClientDataSet* SClntDtSTemporal = nullptr;
    SClientDataSet* SClntDtStGnVkeys = nullptr;
    SClientDataSet* SClntDtStBiEmpdo = nullptr;
    SDataSource* SDtSrcBiEmpdo = nullptr;
    SClientDataSet* SClntDtStInfoAdjuntos = nullptr;
    SClientDataSet* SClntInfoIndexados = nullptr;
    SClientDataSet* SClntDtStGnGrsel = nullptr;
    SClientDataSet* SClntDtStGnReqpe = nullptr;
    SClientDataSet* SClntDtStSlIncoa = nullptr;
    SClientDataSet* SClntDtStGnRpUsg = nullptr;
    SClientDataSet* SClntDtStNmTeent = nullptr;
    SClientDataSet* SClntDtStNmPteen = nullptr;
    SClientDataSet* SClntDtStGnAdjunTipos = nullptr;
    SClientDataSet* SClntBiDocum = nullptr;
    SClientDataSet* SClntNmDdtee = nullptr;

    // The main form's connection: every dataset's remote server, and the
    // server object the writes call.
    void SetRemoteServer(TDCOMConnection* connection);
    TDCOMConnection* RemoteServer() const { return FConnection; }
    // An in-process server used instead of the connection's (tests, bench).
    void SetAppServer(IAppServer* server);

    // ---- owner identification ------------------------------------------------
    // The person number of the owner of a group; 0 when it is not found or
    // cannot be determined.
    double GetDocumentFromOrigenTable(int CodEmpr, int RadCont);
    // The same search, telling "not found" apart from "could not tell".
    TOwnerLookup IdentifyOwner(int CodEmpr, int RadCont);
    double CalcularIdentificacionPorLlave();
    double BrowseIdentificacionByKey();
    double BrowseIdentificacionByName();
    // The first of COD_EMPL, COD_ASPI, COD_REPO that PQuery has; "" when none.
    static QString GetColumnFieldByTable(TDataSet* PQuery);

    // ---- look-ups on the scratch dataset ----------------------------------------
    bool GetDataEmpleadoFromDB(int CodEmpr, double CodEmpl);
    bool GetDataAspiranteFromDB(int CodEmpr, double CodEmpl);
    bool GetDataEmpresaFromDB(int CodEmpr);
    double GetDataEmpleadoFromUser(const QString& pCodUsua);
    QString GetNombreEmpleadoFromUser(const QString& pCodUsua);
    bool GetFechaVencimientoDocumento(const QString& pTable, const QString& pAdjGUID);
    QString GetGuidFromDetailTable(const QString& pGuid);
    QString GetGuidFromHeaderTableFromKey(int pCodEmpr, int pKey);
    QString GetGuidFromDetailTableFromKey(int pCodEmpr, const QString& pKey);
    bool GetStatusFileOnDetailTable(int pCodEmpr, int pRadCont, int pAdjCont);

    // ---- event and document look-ups ---------------------------------------------
    bool GetDataEventosOnlineFromDB(int pIdeEven);
    bool GetDataEventoOnlineFromDB(int pCodDocu);
    QString GetDataDocumentosOnlineFromDB(int pCodDocu);
    bool OpenProgramsByEnterOnlineEvents(int pCodEmpr);
    bool SetSQLInfoEmptyDataSet(int pCodEmpr);

    // ---- writes --------------------------------------------------------------------
    // Marks the one file of the company and detail key that carries the GUID
    // as sent. An empty GUID runs nothing and answers False. Without the key:
    // the files of the current company that carry the GUID.
    bool UpdateStatusGuidOnDetailTable(int pCodEmpr, int pRadCont, int pAdjCont, const QString& pGuid);
    bool UpdateStatusGuidOnDetailTable(const QString& pGuid);
    bool UpdateStatusGuidOnDetailTableLoad(const QString& pGuid);
    // Marks one file of the company as sent and stores its GUID. An empty
    // GUID runs nothing and answers False. Without a company: the current one.
    bool UpdateStatusIdOnDetailTable(int pCodEmpr, int pRadCont, int pAdjCont, const QString& pGuid);
    bool UpdateStatusIdOnDetailTable(int pRadCont, int pAdjCont, const QString& pGuid);
    bool DeleteFilesOnBinaryByKey(int pCodEmpr, int pRadCont);
    bool DeleteFilesOnDetailByKey(int pCodEmpr, int pRadCont);
    bool DeleteFilesOnMasterByKey(int pCodEmpr, int pRadCont);
    // Contents, files, header. Stops at the first that fails and answers
    // False; the header goes last, so that what is left stays reachable
    // through it and a second delete of the group removes the rest.
    bool DeleteFilesOnDataBaseByKey(int pCodEmpr, int pRadCont);
    bool AddRequisicionToControlTable(int pCodEmpr, const QString& pCodGrse, const QString& pCodReqs,
                                      const QString& pCodUsua, double pRadicado);

    // Width to which the statement lines of this module are padded.
    static constexpr int kAnchoLinea = 100;
    // A statement line padded with blanks to kAnchoLinea.
    static QString Linea(const QString& text);
    // An identifier quoted for a statement ("A""B" for A"B).
    static QString QuoteIdentifier(const QString& name);

private:
    SClientDataSet* NewDataSet(const QString& name, const QString& provider);
    // Closes the scratch dataset and gives it these statement lines.
    void SetTemporal(const QStringList& lines);
    void SetTemporalParams(const QVariantList& values);
    // Gives the scratch dataset a statement and its parameter values and opens it.
    void OpenTemporal(const QStringList& lines, const QVariantList& values);
    // Whether the statement finds a row (left open in SClntDtSTemporal);
    // false when it cannot be run.
    bool TemporalHasRows(const QStringList& lines, const QVariantList& values);
    // The first row's ADJ_GUID, "" without a row or when the statement cannot
    // be run; the scratch dataset is closed afterwards.
    QString TemporalGuid(const QStringList& lines, const QVariantList& values);
    // Runs a write through EjecutarSQL: true only for the answer 0.
    bool EjecutarSQL(const QStringList& lines, const QVariantList& values);
    IAppServer& Servidor();

    // The owner search on the header row left open in SClntDtStGnRadju.
    TOwnerLookup OwnerByKey();
    TOwnerLookup OwnerByName();
    TOwnerLookup OwnerByPath();
    TOwnerLookup OwnerFromTemporal();
    // The origin table's name as the key-columns provider knows it, quoted;
    // "" when the provider does not know RAD_TABL exactly.
    QString OrigenTable();

    TDCOMConnection* FConnection = nullptr;
    IAppServer* FAppServer = nullptr;
    QString FTablaOrigen;   // quoted name of the origin table of the open header
    QStringList FLlaves;    // key columns of that table
};

// The data module of the loaded module; null before load and after unload.
extern TDtmVestrel* DtmVestrel;
