#pragma once
// The client dataset: records read from a named provider of the application
// server (or built in memory), a change log of what was posted and deleted,
// the delta sent back by ApplyUpdates, and the reconcile handling of the
// rows the server rejects.
#include "dataset/DB.h"
#include "remote/RemoteServer.h"
#include <map>

class TDCOMConnection;
class TForm;

enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
// The answers of a reconcile handler, in the platform's order.
enum TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };
enum class TDataPacketFormat { dfBinary, dfXML, dfXMLUTF8 };

// A row the server refused to apply.
class EReconcileError : public EDatabaseError {
public:
    explicit EReconcileError(QString message = {}, int errorCode = 0)
        : EDatabaseError(std::move(message)), ErrorCode(errorCode) {}
    QString ClassName() const override { return QStringLiteral("EReconcileError"); }
    Exception* Clone() const override { return new EReconcileError(*this); }
    [[noreturn]] void Raise() const override { throw *this; }
    int ErrorCode = 0;
    int PreviousError = 0;
    QString Context;
};

// DataSet: a one-row dataset holding the failed row (new values; OldValue of
// its fields gives the values as read; CurValues() the server's row), which
// the handler may edit to correct it.
using TReconcileErrorEvent =
    std::function<void(TDataSet* DataSet, EReconcileError& E, TUpdateKind UpdateKind, TReconcileAction& Action)>;

class TClientDataSet : public TDataSet {
public:
    VESTREL_COMPONENT(TClientDataSet)
    explicit TClientDataSet(TComponent* owner = nullptr);
    ~TClientDataSet() override;

    // The provider
    QString ProviderName;
    TDCOMConnection* RemoteServer() const { return FRemoteServer; }
    void SetRemoteServer(TDCOMConnection* c) { FRemoteServer = c; }
    // A server object used instead of RemoteServer's (an in-process server).
    void SetAppServer(IAppServer* server) { FAppServer = server; }
    // The server that serves this dataset; opens RemoteServer when closed.
    IAppServer& AppServer();

    QString CommandText() const { return FCommandText; }
    virtual void SetCommandText(const QString& text);
    TParams Params;
    // Rebuilds Params from the command text (values of same-named parameters kept).
    void FetchParams();

    // The change log
    bool LogChanges = true;
    int ChangeCount() const { return int(FLog.size()); }
    TUpdateStatus UpdateStatus() const;
    // Sends the pending changes; returns the number of rows the server refused.
    virtual int ApplyUpdates(int maxErrors);
    void CancelUpdates();
    void MergeChangeLog();
    void RevertRecord();
    TDelta Delta() const;
    TReconcileErrorEvent OnReconcileError;

    // In-memory data
    void CreateDataSet();
    void EmptyDataSet();
    // The data as a packet (current values) and loading one (the log starts empty).
    TDataPacket Data() const;
    void SetData(const TDataPacket& packet);
    // Copies the layout and the records of another dataset.
    void CopyFrom(TDataSet* source);
    QString XMLData() const;
    void SetXMLData(const QString& xml);
    void SaveToFile(const QString& fileName, TDataPacketFormat format = TDataPacketFormat::dfXML) const;
    void LoadFromFile(const QString& fileName);

    // The server's current row for the dataset given to a reconcile handler.
    QVariantList CurValues() const { return FCurValues; }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalPost() override;
    void InternalDelete() override;
    void InternalRefresh() override;
    QVariant OldSlotValue(int slot) const override;

private:
    struct TLogEntry {
        TUpdateStatus status = usUnmodified;
        QVariantList original;   // as read (modified, deleted)
        quint64 seq = 0;
    };
    TDataPacket FetchPacket();
    void LoadPacket(TDataPacket&& packet);
    void Reconcile(const std::vector<TApplyError>& errors, const std::vector<quint32>& ids, const TDelta& delta,
                   bool rolledBack);
    void RevertId(quint32 id);

    TDCOMConnection* FRemoteServer = nullptr;
    IAppServer* FAppServer = nullptr;
    QString FCommandText;
    std::map<quint32, TLogEntry> FLog;
    quint64 FSeq = 0;
    bool FHavePacket = false;
    TDataPacket FPacket;     // data given by SetData / CreateDataSet, read at open
    QVariantList FCurValues;
};

// The platform's reconcile-error dialog for one refused row. The dialog goes
// through the dialog service as a modal form (class "TReconcileErrorForm",
// caption "Update Error - " and the kind of update): OK answers the action
// chosen on the form (Skip unless changed), Cancel answers raAbort, and a
// modal result of ReconcileResult(action) answers that action directly.
TReconcileAction HandleReconcileError(TDataSet* DataSet, TUpdateKind UpdateKind, EReconcileError& ReconcileError);
constexpr int ReconcileResult(TReconcileAction a) { return 100 + int(a); }
QString UpdateKindText(TUpdateKind k);  // "Modified", "Inserted", "Deleted"
