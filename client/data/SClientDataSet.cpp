/*
 * Posts and deletes are followed by an immediate ApplyUpdates while AutoApply is on, and the SQL
 * line list and the command text are kept equal in both directions. A change of the list fires
 * OnChange, which sets the command text; setting the command text rewrites the list only when the
 * two differ, and that comparison ends the mutual calls.
 */
#include "data/SClientDataSet.h"
#include "dataset/ReconcileError.h"
#include <memory>

SClientDataSet::SClientDataSet(TComponent* owner) : TClientDataSet(owner) {
    FAutoApply = true;
    OnReconcileError = [this](TDataSet* ds, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
        BrennicReconcileError(ds, e, k, a);
    };
    FSQL.OnChange = [this] { SetCommandText(FSQL.Text()); };
}

SClientDataSet::~SClientDataSet() { FSQL.OnChange = nullptr; }

void SClientDataSet::SetCommandText(const QString& text) {
    TClientDataSet::SetCommandText(text);
    Close();
    // The list ends each line with a break, so "select 1" comes back through OnChange as "select
    // 1\r\n"; on that second pass both texts agree and the recursion stops.
    if (FSQL.Text() != CommandText()) FSQL.SetText(CommandText());
}

void SClientDataSet::SetSQL(const QStringList& lines) {
    TStringList probe;
    probe.Assign(lines);
    if (probe.Text() == FSQL.Text()) return;
    Close();
    FSQL.BeginUpdate();
    FSQL.Assign(lines);
    FSQL.EndUpdate();
    // Inside an update bracket opened by the caller, EndUpdate fires nothing yet, so the command
    // text is set here directly.
    if (CommandText() != FSQL.Text()) TClientDataSet::SetCommandText(FSQL.Text());
}

void SClientDataSet::Loaded() {
    if (!CommandText().isEmpty() && CommandText() != FSQL.Text()) FSQL.SetText(CommandText());
}

void SClientDataSet::Post() {
    TClientDataSet::Post();
    AutoApplyChanges();
}

void SClientDataSet::InternalDelete() {
    TClientDataSet::InternalDelete();
    AutoApplyChanges();
}

void SClientDataSet::AutoApplyChanges() {
    if (!FAutoApply || ChangeCount() == 0) return;
    try {
        ApplyUpdates(-1);
    } catch (const Exception& e) {
        // Whatever the apply raised becomes a general error named after the dataset.
        throw Exception(Name + QStringLiteral(": ") + e.Message());
    } catch (const std::exception& e) {
        throw Exception(Name + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

void SClientDataSet::BrennicReconcileError(TDataSet* DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                           TReconcileAction& Action) {
    Action = HandleReconcileError(DataSet, UpdateKind, E);
    if (Action != raCancel) DataSet->Edit();
}

void SClientDataSet::CorvaneReconcileError(TDataSet*, EReconcileError& E, TUpdateKind, TReconcileAction&) {
    throw EDatabaseError(E.Message());
}
