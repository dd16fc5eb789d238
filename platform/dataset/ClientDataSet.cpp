// The client dataset: provider reads, change log, delta and reconcile.
#include "dataset/DBClient.h"
#ifdef VESTREL_HAVE_REMOTE
#include "remote/DCOMConnection.h"
#endif
#include <algorithm>

TClientDataSet::TClientDataSet(TComponent* owner) : TDataSet(owner) {}
TClientDataSet::~TClientDataSet() = default;

// A server assigned directly wins over the remote connection. With neither there is nothing to
// return by reference, so it throws.
IAppServer& TClientDataSet::AppServer() {
    if (FAppServer) return *FAppServer;
#ifdef VESTREL_HAVE_REMOTE
    if (FRemoteServer) return FRemoteServer->GetServer();
#endif
    throw EDatabaseError(QStringLiteral("%1: Remote server not assigned").arg(Name));
}

void TClientDataSet::SetCommandText(const QString& text) {
    FCommandText = text;
    Params.ParseSQL(text, true);
}

// Prefers the provider's parameter definitions and falls back to parsing the command text when
// there is no provider or it reports none. The list is rebuilt from the definitions: a parameter
// of the same name keeps its value, and one the provider no longer names is dropped.
void TClientDataSet::FetchParams() {
    std::vector<TParamValue> defs;
    if (!ProviderName.isEmpty() && (FAppServer || FRemoteServer)) defs = AppServer().GetParams(ProviderName, FCommandText);
    if (defs.empty()) {
        Params.ParseSQL(FCommandText, true);
        return;
    }
    TParams fresh;
    for (const auto& d : defs) {
        TParam& p = fresh.CreateParam(d.type, d.name);
        if (TParam* old = Params.FindParam(d.name)) p.SetValue(old->Value());
    }
    Params = fresh;
}

// --- reading -------------------------------------------------------------------

TDataPacket TClientDataSet::FetchPacket() {
    if (ProviderName.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: Missing data provider or data packet").arg(Name));
    return AppServer().GetRecords(ProviderName, Params.ToValues(), FCommandText);
}

// Takes over the packet's rows, so the caller must pass one it can spare. Every row gets a new
// record id; since log entries are keyed by id, the old log would point at rows that are gone and
// is cleared.
void TClientDataSet::LoadPacket(TDataPacket&& packet) {
    BindFields(packet.fields);
    FRows.clear();
    FRows.reserve(packet.rows.size());
    for (auto& r : packet.rows) {
        TRecordData rec;
        rec.v = std::move(r);
        rec.id = NewRecordId();
        FRows.push_back(std::move(rec));
    }
    FLog.clear();
}

void TClientDataSet::InternalOpen() {
    // A packet handed over by SetData comes before the provider, so such a dataset opens without
    // any server.
    if (FHavePacket) {
        TDataPacket p = FPacket;
        LoadPacket(std::move(p));
        return;
    }
    LoadPacket(FetchPacket());
}

void TClientDataSet::InternalClose() {
    FLog.clear();
    FHavePacket = false;
    FPacket = TDataPacket();
}

void TClientDataSet::InternalRefresh() {
    // LoadPacket clears the log, so refreshing with changes pending would silently lose them.
    if (!FLog.empty()) throw EDatabaseError(QStringLiteral("%1: Must apply updates before refreshing data").arg(Name));
    if (FHavePacket) return;
    LoadPacket(FetchPacket());
    SortRows();
}

// Opens an empty dataset from its layout alone. FieldDefs win when there are any; otherwise the
// data fields serve, without calculated and other kinds.
void TClientDataSet::CreateDataSet() {
    CheckInactive();
    TDataPacket p;
    if (FieldDefs.Count() > 0) {
        for (const auto& d : FieldDefs) p.fields.push_back({d.Name, d.DataType, d.Size, d.Required});
    } else {
        for (auto* f : Fields())
            if (f->FieldKind == TFieldKind::fkData) p.fields.push_back({f->FieldName(), f->DataType(), f->Size(), f->Required});
    }
    if (p.fields.empty()) throw EDatabaseError(QStringLiteral("%1: Field definitions are missing").arg(Name));
    SetData(p);
}

void TClientDataSet::SetData(const TDataPacket& packet) {
    // Must come before FPacket is set, because InternalClose discards the held packet.
    Close();
    FPacket = packet;
    FHavePacket = true;
    try {
        Open();
    } catch (...) {
        // After a failed open the packet is dropped, so that a later Open does not load the same
        // bad data again.
        FHavePacket = false;
        FPacket = TDataPacket();
        throw;
    }
    FPacket = TDataPacket();  // the rows now live in the dataset; reopening keeps only the layout
    FPacket.fields = FColumns;
}

// Copies the rows as they stand, pending changes included but without the log: a dataset filled
// from the result sees them as plain unmodified rows. An inactive dataset gives an empty packet.
TDataPacket TClientDataSet::Data() const {
    TDataPacket p;
    if (!Active()) return p;
    p.fields = FColumns;
    p.rows.reserve(FRows.size());
    for (const auto& r : FRows) {
        QVariantList row = r.v;
        for (auto& v : row)
            if (!v.isValid()) v = Null();
        row.resize(int(FColumns.size()));
        p.rows.push_back(std::move(row));
    }
    return p;
}

void TClientDataSet::CopyFrom(TDataSet* source) {
    if (auto* cds = dynamic_cast<TClientDataSet*>(source)) {
        SetData(cds->Data());
        return;
    }
    TDataPacket p;
    // Runs parallel to p.fields, so value n of a row belongs to column n.
    std::vector<TField*> fields;
    for (auto* f : source->Fields())
        if (f->FieldKind == TFieldKind::fkData) {
            p.fields.push_back({f->FieldName(), f->DataType(), f->Size(), f->Required});
            fields.push_back(f);
        }
    for (int r = 0; r < source->DisplayRowCount(); ++r) {
        QVariantList row;
        for (auto* f : fields) row << source->ValueAt(r, f);
        p.rows.push_back(row);
    }
    SetData(p);
}

// Removes the rows without logging deletions, so a later ApplyUpdates sends nothing for them.
// Cancel comes first, while the row being edited still exists.
void TClientDataSet::EmptyDataSet() {
    CheckActive();
    Cancel();
    DoEvent(BeforeScroll);
    ClearRows();
    FLog.clear();
    ResetCursor();
    DataEvent(deDataSetChange);
    DoEvent(AfterScroll);
}

// --- the change log --------------------------------------------------------------

QVariant TClientDataSet::OldSlotValue(int slot) const {
    // A logged row answers from the log: an inserted one has no old value, a modified one gives
    // the value from before its first logged change. Other rows are left to the base class.
    if (FCur >= 0 && FCur < int(FRows.size())) {
        auto it = FLog.find(FRows[size_t(FCur)].id);
        if (it != FLog.end()) {
            if (it->second.status == usInserted) return {};
            if (it->second.status == usModified) return it->second.original.value(slot);
        }
    }
    return TDataSet::OldSlotValue(slot);
}

TUpdateStatus TClientDataSet::UpdateStatus() const {
    // A row being inserted has no log entry before it is posted, so the state is asked first.
    if (State() == dsInsert) return usInserted;
    if (FCur < 0 || FCur >= int(FRows.size())) return usUnmodified;
    auto it = FLog.find(FRows[size_t(FCur)].id);
    return it == FLog.end() ? usUnmodified : it->second.status;
}

// The order differs by case. An insert is logged after the base class has stored the row, since
// its id is needed; an edit is logged before, while the row still holds its old values. Only the
// first edit is logged, so the original stays the row as read, and an inserted row stays
// usInserted however often it is edited.
void TClientDataSet::InternalPost() {
    if (State() == dsInsert) {
        TDataSet::InternalPost();
        if (LogChanges) FLog[FRows[size_t(FCur)].id] = {usInserted, {}, ++FSeq};
        return;
    }
    if (LogChanges) {
        const TRecordData& rec = FRows[size_t(FCur)];
        if (!FLog.count(rec.id)) FLog[rec.id] = {usModified, rec.v, ++FSeq};
    }
    TDataSet::InternalPost();
}

void TClientDataSet::InternalDelete() {
    const TRecordData& rec = FRows[size_t(FCur)];
    if (LogChanges) {
        // Insert followed by delete cancels out and leaves no entry. A modified row turns into a
        // deletion but keeps its logged original and sequence number, so the server is given the
        // values it knows. The log is updated first because rec refers to the row about to go.
        auto it = FLog.find(rec.id);
        if (it == FLog.end())
            FLog[rec.id] = {usDeleted, rec.v, ++FSeq};
        else if (it->second.status == usInserted)
            FLog.erase(it);
        else
            it->second.status = usDeleted;
    }
    TDataSet::InternalDelete();
}

// Undoes the logged change of one record and forgets it; an id without an entry is ignored. Rows
// may appear or vanish, so the caller has to put the cursor right afterwards.
void TClientDataSet::RevertId(quint32 id) {
    auto it = FLog.find(id);
    if (it == FLog.end()) return;
    const int i = IndexOfId(id);
    switch (it->second.status) {
    case usInserted:
        if (i >= 0) FRows.erase(FRows.begin() + i);
        break;
    case usModified:
        if (i >= 0) {
            FRows[size_t(i)].v = it->second.original;
            FRows[size_t(i)].calcValid = false;
        }
        break;
    case usDeleted: {
        TRecordData rec;
        rec.v = it->second.original;
        rec.id = id;
        // Back among the others in the order they were read.
        auto pos = std::lower_bound(FRows.begin(), FRows.end(), id,
                                    [](const TRecordData& r, quint32 v) { return r.id < v; });
        FRows.insert(pos, std::move(rec));
        break;
    }
    case usUnmodified: break;
    }
    FLog.erase(it);
}

void TClientDataSet::CancelUpdates() {
    if (!Active()) {
        FLog.clear();
        return;
    }
    Cancel();
    // Remembered by id, since reverting shifts positions; 0 stands for no current row.
    const quint32 cur = FCur >= 0 ? FRows[size_t(FCur)].id : 0;
    std::vector<quint32> ids;
    // The ids are copied first because RevertId erases from FLog, which would break a loop running
    // over it.
    for (const auto& [id, e] : FLog) ids.push_back(id);
    for (auto id : ids) RevertId(id);
    SortRows();
    const int i = cur ? IndexOfId(cur) : -1;
    if (i >= 0) FCur = i; else ResetCursor();
    if (FCur >= int(FRows.size())) SetCurrent(FCur);
    DataEvent(deDataSetChange);
}

void TClientDataSet::RevertRecord() {
    CheckActive();
    Cancel();
    if (FCur < 0) return;
    // Reverting an insert removes the row, and the one that followed moves into this position.
    const int pos = FCur;
    RevertId(FRows[size_t(FCur)].id);
    SetCurrent(pos);
    DataEvent(deDataSetChange);
}

// Makes the current values the baseline: nothing is left to send, and deleted rows can no longer
// be brought back.
void TClientDataSet::MergeChangeLog() { FLog.clear(); }

// --- the delta -------------------------------------------------------------------

static bool SameValue(const QVariant& a, const QVariant& b) {
    // Null and Unassigned count as equal here, while either one differs from a real value such as
    // 0 or an empty text.
    const bool an = VarIsClear(a), bn = VarIsClear(b);
    if (an || bn) return an == bn;
    return a == b;
}

TDelta TClientDataSet::Delta() const {
    TDelta d;
    d.fields = FColumns;
    // The log is keyed by id, so it is sorted by sequence number to replay changes in the order
    // the records were first touched. Editing record 7, inserting 9 and editing 7 again gives 7,
    // then 9.
    std::vector<std::pair<quint64, quint32>> order;
    for (const auto& [id, e] : FLog) order.push_back({e.seq, id});
    std::sort(order.begin(), order.end());
    const int n = int(FColumns.size());
    auto norm = [](QVariant v) { return v.isValid() ? v : Null(); };
    for (const auto& [seq, id] : order) {
        const TLogEntry& e = FLog.at(id);
        TDeltaRow row;
        const int i = IndexOfId(id);
        switch (e.status) {
        case usInserted:
            row.kind = TDeltaRow::Insert;
            for (int c = 0; c < n; ++c) row.newValues << norm(i >= 0 ? FRows[size_t(i)].v.value(c) : QVariant());
            break;
        case usModified:
            row.kind = TDeltaRow::Modify;
            for (int c = 0; c < n; ++c) {
                const QVariant o = e.original.value(c);
                const QVariant v = i >= 0 ? FRows[size_t(i)].v.value(c) : QVariant();
                row.oldValues << norm(o);
                // Unassigned marks an unchanged column, so a cleared one has to travel as Null.
                // Old (1, "a") and new (1, "b") give newValues (Unassigned, "b"); clearing the
                // text gives (Unassigned, Null).
                row.newValues << (SameValue(o, v) ? Unassigned() : norm(v));
            }
            break;
        case usDeleted:
            row.kind = TDeltaRow::Delete;
            for (int c = 0; c < n; ++c) row.oldValues << norm(e.original.value(c));
            break;
        case usUnmodified: continue;
        }
        d.rows.push_back(std::move(row));
    }
    return d;
}

// --- apply and reconcile ---------------------------------------------------------

int TClientDataSet::ApplyUpdates(int maxErrors) {
    CheckBrowseMode();
    if (FLog.empty()) return 0;
    // The delta and, per delta row, the record it came from.
    TDelta delta = Delta();
    std::vector<quint32> ids;
    {
        // Same order and same skipping of usUnmodified as in Delta(), so ids[i] belongs to
        // delta.rows[i]. Change one and the other must follow.
        std::vector<std::pair<quint64, quint32>> order;
        for (const auto& [id, e] : FLog)
            if (e.status != usUnmodified) order.push_back({e.seq, id});
        std::sort(order.begin(), order.end());
        for (const auto& o : order) ids.push_back(o.second);
    }
    // Modifications that changed nothing need no trip to the server.
    std::vector<size_t> keep;
    for (size_t i = 0; i < delta.rows.size(); ++i) {
        const auto& r = delta.rows[i];
        // Inserts and deletes always count; a modification needs at least one assigned new value.
        // An edit from 5 to 6 and back to 5 has none, so its log entry is dropped here.
        bool changed = r.kind != TDeltaRow::Modify;
        for (const auto& v : r.newValues)
            if (v.isValid()) changed = true;
        if (changed) keep.push_back(i);
        else FLog.erase(ids[i]);
    }
    TDelta sent;
    sent.fields = delta.fields;
    std::vector<quint32> sentIds;
    for (size_t i : keep) {
        sent.rows.push_back(delta.rows[i]);
        sentIds.push_back(ids[i]);
    }
    if (sent.rows.empty()) return 0;
    const std::vector<TApplyError> errors = AppServer().ApplyUpdates(ProviderName, sent, maxErrors);
    // A negative maxErrors tolerates any number of errors. With 0, a single error keeps every sent
    // entry in the log; with 2, two errors still let the other rows count as applied.
    const bool rolledBack = maxErrors >= 0 && int(errors.size()) > maxErrors;
    if (!rolledBack) {
        std::vector<bool> failed(sent.rows.size(), false);
        for (const auto& e : errors)
            if (e.row >= 0 && e.row < int(failed.size())) failed[size_t(e.row)] = true;
        for (size_t i = 0; i < sentIds.size(); ++i)
            if (!failed[i]) FLog.erase(sentIds[i]);
    }
    Reconcile(errors, sentIds, sent, rolledBack);
    InvalidateCalcFields();
    DataEvent(deDataSetChange);
    return int(errors.size());
}

// Settles the errors one by one: err.row indexes ids and delta alike, the handler picks an action,
// and the action is applied to the local row and its log entry. Without a handler the action stays
// raSkip and the change remains pending.
void TClientDataSet::Reconcile(const std::vector<TApplyError>& errors, const std::vector<quint32>& ids,
                               const TDelta& delta, bool) {
    for (const auto& err : errors) {
        if (err.row < 0 || err.row >= int(ids.size())) continue;
        const quint32 id = ids[size_t(err.row)];
        const TDeltaRow& drow = delta.rows[size_t(err.row)];
        const TUpdateKind kind = drow.kind == TDeltaRow::Insert ? ukInsert
                                 : drow.kind == TDeltaRow::Delete ? ukDelete : ukModify;
        EReconcileError e(err.message, err.errorCode);
        TReconcileAction action = raSkip;
        // The failed row as a dataset of its own, for the handler to read and correct.
        TClientDataSet row(nullptr);
        row.Name = Name;
        const int at = IndexOfId(id);
        if (OnReconcileError) {
            TDataPacket p;
            p.fields = FColumns;
            // A deleted or missing row is shown with its logged original, or the delta's old
            // values when the log has none; otherwise the handler sees the row as it now stands.
            QVariantList values = kind == ukDelete || at < 0 ? FLog.count(id) ? FLog.at(id).original : drow.oldValues
                                                             : FRows[size_t(at)].v;
            values.resize(int(FColumns.size()));
            p.rows.push_back(values);
            row.SetData(p);
            // This planted entry lets the handler read the old values through OldSlotValue, as on
            // a real modified row.
            if (kind == ukModify || kind == ukDelete) row.FLog[row.FRows[0].id] = {usModified, drow.oldValues, 1};
            row.FCurValues = err.current;
            OnReconcileError(&row, e, kind, action);
        }
        auto it = FLog.find(id);
        // The entry may be gone already, for instance when a second error names a row that the
        // first one cancelled.
        if (it == FLog.end()) continue;
        // Leaves this change and the errors after it pending; what was settled before stays
        // settled.
        if (action == raAbort) break;
        switch (action) {
        case raSkip: break;
        case raAbort: break;
        case raCancel: RevertId(id); break;
        case raRefresh:
            // With no current server values the local row is removed; otherwise they replace it or
            // bring back a deleted row. Either way the local change is given up.
            if (err.current.isEmpty()) {
                if (at >= 0) FRows.erase(FRows.begin() + at);
            } else if (at >= 0) {
                FRows[size_t(at)].v = err.current;
            } else {
                TRecordData rec;
                rec.v = err.current;
                rec.id = id;
                auto pos = std::lower_bound(FRows.begin(), FRows.end(), id,
                                            [](const TRecordData& r, quint32 v) { return r.id < v; });
                FRows.insert(pos, std::move(rec));
            }
            FLog.erase(id);
            break;
        // With 5 as read, 7 entered here and 6 on the server, the next delta carries old 6 and new
        // 7.
        case raMerge:
            // The server's row becomes the row as read; the changes stay pending on top of it.
            if (!err.current.isEmpty() && it->second.status != usInserted) it->second.original = err.current;
            break;
        // Posts an edit the handler left open, then copies the corrected values to the local row.
        // The log entry stays, so they go out with the next ApplyUpdates.
        case raCorrect:
            if (row.Active()) {
                if (row.State() == dsEdit || row.State() == dsInsert) row.Post();
                if (at >= 0 && !row.FRows.empty()) FRows[size_t(at)].v = row.FRows[0].v;
            }
            break;
        }
    }
    // Cancelled inserts and refreshed rows may have shortened the list below the cursor.
    if (FCur >= int(FRows.size())) SetCurrent(FCur);
    if (FRows.empty()) ResetCursor();
}
