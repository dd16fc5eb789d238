// Data sources and data links: how controls learn of a dataset's changes
// and hand typed values back to it.
#include "dataset/DB.h"
#include <algorithm>

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

// Detaching the dataset first lets the links go inactive while the source can still be queried.
// The second pass walks a copy because each SetDataSource(nullptr) erases the link from FLinks.
TDataSource::~TDataSource() {
    SetDataSet(nullptr);
    auto links = FLinks;
    for (auto* l : links) l->SetDataSource(nullptr);
}

// FDataSet is cleared before the first notification, so State() already answers dsInactive. Moving
// between two open datasets therefore takes the links through inactive and back to active, which
// makes a TFieldDataLink look its field up again in the new dataset instead of keeping a pointer
// into the old one.
void TDataSource::SetDataSet(TDataSet* ds) {
    if (ds == FDataSet) return;
    if (FDataSet) {
        auto& v = FDataSet->FDataSources;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        FDataSet = nullptr;
        NotifyEvent(deUpdateState, nullptr);
    }
    FDataSet = ds;
    if (ds) {
        ds->FDataSources.push_back(this);
        NotifyEvent(deUpdateState, nullptr);
    }
}

void TDataSource::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    NotifyEvent(deUpdateState, nullptr);
}

// A disabled source reports dsInactive even over an open dataset. NotifyEvent and
// TDataLink::UpdateState both rely on this to cut the links off.
TDataSetState TDataSource::State() const {
    return FEnabled && FDataSet ? FDataSet->State() : dsInactive;
}

void TDataSource::Edit() {
    if (AutoEdit && FDataSet && FDataSet->State() == dsBrowse) FDataSet->Edit();
}

void TDataSource::NotifyEvent(TDataEvent e, TField* f) {
    if (e == deUpdateState) {
        // State updates pass even when the source is inactive, since links must hear of a close.
        // Links are told each time, OnStateChange only when the state seen through this source
        // differs from the last one: disabling a source over a closed dataset reaches the links
        // but not the handler.
        const TDataSetState now = State();
        const bool changed = now != FLastState;
        FLastState = now;
        auto links = FLinks;
        for (auto* l : links) l->DataEvent(e, f);
        if (changed && OnStateChange) OnStateChange(this);
        return;
    }
    if (State() == dsInactive) return;
    // The loop runs over a copy so that a handler which attaches or detaches links does not
    // invalidate the iteration.
    auto links = FLinks;
    for (auto* l : links) l->DataEvent(e, f);
    switch (e) {
    case deFieldChange:
    case deRecordChange:
        if (OnDataChange) OnDataChange(this, f);
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange) OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData) OnUpdateData(this);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------

TDataLink::~TDataLink() {
    // The link is taken out by hand. SetDataSource(nullptr) would end in UpdateState and call
    // ActiveChanged and EditingChanged when the derived part is already destroyed.
    if (FDataSource) {
        auto& v = FDataSource->FLinks;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        FDataSource = nullptr;
    }
}

void TDataLink::SetDataSource(TDataSource* ds) {
    if (ds == FDataSource) return;
    if (FDataSource) {
        auto& v = FDataSource->FLinks;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    FDataSource = ds;
    if (ds) ds->FLinks.push_back(this);
    UpdateState();
}

TDataSet* TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

bool TDataLink::Active() const { return FActive; }

// The result is the FEditing flag kept by UpdateState, not a guess that the request succeeded. A
// source with AutoEdit off leaves it false in browse mode.
bool TDataLink::Edit() {
    if (!ReadOnly && FDataSource) FDataSource->Edit();
    return FEditing;
}

void TDataLink::UpdateRecord() {
    // While the link writes its own value, DataEvent skips RecordChanged, so the resulting field
    // change does not make the control reload. The flag is also cleared when UpdateData raises, or
    // the link would ignore later changes.
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

void TDataLink::UpdateState() {
    const bool active = FDataSource && FDataSource->State() != dsInactive;
    if (active != FActive) {
        FActive = active;
        ActiveChanged();
    }
    // The state is read after ActiveChanged, as that call can run handlers that alter it.
    const TDataSetState st = FDataSource ? FDataSource->State() : dsInactive;
    const bool editing = active && (st == dsEdit || st == dsInsert) && !ReadOnly;
    if (editing != FEditing) {
        FEditing = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent e, TField* f) {
    if (e == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive) return;
    switch (e) {
    case deFieldChange:
    case deRecordChange:
        if (!FUpdating) RecordChanged(f);
        break;
    case deDataSetChange: DataSetChanged(); break;
    case deDataSetScroll: DataSetScrolled(); break;
    case deLayoutChange: LayoutChanged(); break;
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------

void TFieldDataLink::SetFieldName(const QString& n) {
    if (n == FFieldName) return;
    FFieldName = n;
    UpdateField();
}

// Runs after a new name, an activation or a layout change. While the link is inactive FField is
// null, so no field of a closed dataset is used, and a typed but unsaved change is dropped.
void TFieldDataLink::UpdateField() {
    TDataSet* ds = DataSet();
    FField = Active() && ds && !FFieldName.isEmpty() ? ds->FindField(FFieldName) : nullptr;
    FModified = false;
    if (OnDataChange) OnDataChange();
}

bool TFieldDataLink::CanModify() const { return !ReadOnly && FField && FField->CanModify(); }

bool TFieldDataLink::Edit() {
    if (CanModify()) TDataLink::Edit();
    return Editing();
}

// A null field passes the filter in RecordChanged, so the control reloads and its typed text is
// discarded.
void TFieldDataLink::Reset() { RecordChanged(nullptr); }

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    if (OnActiveChange) OnActiveChange();
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* field) {
    if (field && field != FField) return;
    FModified = false;
    if (OnDataChange) OnDataChange();
}

void TFieldDataLink::EditingChanged() {
    if (OnEditingChange) OnEditingChange();
}

void TFieldDataLink::UpdateData() {
    // FModified is cleared only after the handler returns, so a value that raises during
    // conversion still counts as modified and is tried again on the next update.
    if (!FModified) return;
    if (FField && OnUpdateData) OnUpdateData();
    FModified = false;
}
