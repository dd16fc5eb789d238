#pragma once
// The suite's client dataset: applies every post and delete to the server at
// once (AutoApply), keeps a SQL line list equal to the command text, and
// carries the suite's two reconcile handlers.
#include "dataset/DBClient.h"
#include "data/StringList.h"

class SClientDataSet : public TClientDataSet {
public:
    VESTREL_COMPONENT(SClientDataSet)
    explicit SClientDataSet(TComponent* owner = nullptr);
    ~SClientDataSet() override;

    bool AutoApply() const { return FAutoApply; }
    void SetAutoApply(bool v) { FAutoApply = v; }
    // Accepted and discarded.
    int Company() const { return 0; }
    void SetCompany(int) {}
    QString Criteria() const { return {}; }
    void SetCriteria(const QString&) {}
    QString SortCriteria() const { return {}; }
    void SetSortCriteria(const QString&) {}
    // Stored as given.
    QString SMainTable() const { return FSMainTable; }
    void SetSMainTable(const QString& v) { FSMainTable = v; }
    bool SAuditFields() const { return FSAuditFields; }
    void SetSAuditFields(bool v) { FSAuditFields = v; }
    bool DebugMode() const { return FDebugMode; }
    void SetDebugMode(bool v) { FDebugMode = v; }

    // The statement as lines; any change of the list sets the command text.
    TStringList& SQL() { return FSQL; }
    const TStringList& SQL() const { return FSQL; }
    void SetSQL(const QStringList& lines);
    void SetCommandText(const QString& text) override;
    // After the properties were read: the list takes a non-empty command text.
    void Loaded();

    void Post() override;

    // The default handler: the reconcile-error dialog; the row is put back
    // into edit state unless the choice was cancel.
    void BrennicReconcileError(TDataSet* DataSet, EReconcileError& E, TUpdateKind UpdateKind, TReconcileAction& Action);
    // The alternative: raises EDatabaseError with the server's message.
    void CorvaneReconcileError(TDataSet* DataSet, EReconcileError& E, TUpdateKind UpdateKind, TReconcileAction& Action);

protected:
    void InternalDelete() override;

private:
    void AutoApplyChanges();
    bool FAutoApply = true;
    QString FSMainTable;
    TStringList FSQL;
    int FCompany = 0;
    QString FCriteria, FCriteriaCR, FSUser, FSortCriteria;
    bool FSAuditFields = false;
    bool FDebugMode = false;
};
