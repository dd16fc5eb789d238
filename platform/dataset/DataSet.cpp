// The dataset: record storage, cursor, states, editing, calculated fields,
// searching and ordering, and the notification of data sources.
#include "dataset/DB.h"
#include <algorithm>

namespace {

// Shared empty value for the readers below that return or point to a slot by reference. It stands
// in when a record or slot is absent, so no reference to a temporary escapes.
const QVariant kNullSlot;

// Orders two stored values of field f as -1, 0 or 1. Clear values equal each other and sort before
// all others, so null against 5 gives -1 without converting either. Numbers and booleans compare
// as doubles, and types without a case of their own compare as case-sensitive text.
int CompareValues(const TField* f, const QVariant& a, const QVariant& b) {
    const bool an = VarIsClear(a), bn = VarIsClear(b);
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    const QVariant x = f->FromStorage(a), y = f->FromStorage(b);
    switch (f->DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftFloat:
    case TFieldType::ftBoolean: {
        const double p = x.toDouble(), q = y.toDouble();
        return p < q ? -1 : (p > q ? 1 : 0);
    }
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: {
        const QDateTime p = x.toDateTime(), q = y.toDateTime();
        return p < q ? -1 : (p > q ? 1 : 0);
    }
    case TFieldType::ftBlob: return x.toByteArray().compare(y.toByteArray());
    default: return x.toString().compare(y.toString());
    }
}

// Gives the data fields, in order, the values given for them; an unassigned
// value leaves its field as it is.
void AssignRecordValues(const TFields& fields, const QVariantList& values) {
    int i = 0;
    for (auto* f : fields) {
        if (i >= values.size()) break;
        // The index also advances past calculated and lookup fields, so values line up with the
        // whole field list. With fields A (data), B (calculated) and C (data), the list 1, 2, 3
        // sets A to 1 and C to 3, and the 2 is dropped.
        if (f->FieldKind == TFieldKind::fkData && values[i].isValid()) f->SetValue(values[i]);
        ++i;
    }
}

}  // namespace

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) { FFields.FDataSet = this; }

TDataSet::~TDataSet() {
    // The loop runs over a copy, so a change to FDataSources while sources are being detached
    // cannot upset it.
    auto sources = FDataSources;
    for (auto* ds : sources) ds->SetDataSet(nullptr);
    FState = dsInactive;
    FRows.clear();
    // The fields are not deleted here. They only lose their back pointer, so none is left pointing
    // at a destroyed dataset.
    for (auto* f : FFields.FList) f->FDataSet = nullptr;
    FFields.FList.clear();
}

void TDataSet::CheckActive() const {
    if (!Active()) throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(Name));
}

void TDataSet::CheckInactive() const {
    if (Active()) throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an open dataset").arg(Name));
}

void TDataSet::CheckCanModify() const {
    if (!CanModify()) throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name));
}

// --- fields and layout -------------------------------------------------------

void TDataSet::AttachField(TField* f) {
    f->FDataSet = this;
    // Slot -1 means not bound to a column yet. SlotValue then yields null and StoreSlot ignores
    // writes until BindFields assigns a slot.
    f->FSlot = -1;
    FFields.FList.push_back(f);
}

void TDataSet::DetachField(TField* f) {
    auto& l = FFields.FList;
    l.erase(std::remove(l.begin(), l.end(), f), l.end());
    f->FDataSet = nullptr;
    f->FSlot = -1;
    if (Active()) DataEvent(deLayoutChange);
}

// Works only on a closed dataset, because slots are handed out while opening. The dataset owns the
// field unless another owner is given. The component name joins both names, so dataset "Q" with
// field "ID" gives "QID".
TField* TDataSet::AddField(const QString& name, TFieldType type, int size, TFieldKind kind, TComponent* owner) {
    CheckInactive();
    TField* f = CreateFieldOfType(type, owner ? owner : this);
    f->SetFieldName(name);
    f->Name = Name + name;
    f->SetSize(size);
    f->FieldKind = kind;
    f->SetDataSet(this);
    return f;
}

void TDataSet::GetFieldNames(QStringList& list) const {
    list.clear();
    for (auto* f : FFields.FList) list << f->FieldName();
}

// Frees default fields: with `all` set, every one of them, otherwise just those without a slot.
// They are gathered first because DetachField erases from the list that the first loop walks.
void TDataSet::ReleaseDefaultFields(bool all) {
    std::vector<TField*> drop;
    for (auto* f : FFields.FList)
        if (f->FDefault && (all || f->FSlot < 0)) drop.push_back(f);
    for (auto* f : drop) {
        DetachField(f);
        delete f;
    }
}

// Matches fields to columns and hands out slots. A data field's slot is its column index, and
// calculated and lookup fields follow. With 3 columns and 2 calculated fields, the data slots are
// 0 to 2, the calculated ones 3 and 4, and FSlotCount is 5. One persistent data field is enough to
// switch off the creation of default fields.
void TDataSet::BindFields(const std::vector<TFieldMeta>& columns) {
    auto findColumn = [&](const QString& name) {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    };
    bool persistentData = false;
    for (auto* f : FFields.FList)
        if (!f->FDefault && f->FieldKind == TFieldKind::fkData) persistentData = true;

    std::vector<TField*> list;
    std::vector<TField*> unused;
    if (persistentData) {
        for (auto* f : FFields.FList) {
            if (f->FDefault || f->FieldKind != TFieldKind::fkData) continue;
            const int c = findColumn(f->FieldName());
            // A persistent field must find its column, ignoring case, or opening fails. The
            // reverse is allowed: a column without a field still takes up its slot in the record.
            if (c < 0) throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(Name, f->FieldName()));
            f->FSlot = c;
            // A string field takes the exact kind of its column (fixed or variable).
            if (IsStringType(f->FDataType) && IsStringType(columns[size_t(c)].type)) f->FDataType = columns[size_t(c)].type;
        }
        std::vector<TField*> drop;
        for (auto* f : FFields.FList)
            if (f->FDefault) drop.push_back(f);
        for (auto* f : drop) {
            DetachField(f);
            delete f;
        }
        // The surviving list keeps its order and already holds the calculated fields, which is why
        // the loop further down appends those only in the other case.
        list = FFields.FList;
    } else {
        std::vector<TField*> olds;
        for (auto* f : FFields.FList)
            if (f->FDefault) olds.push_back(f);
        for (size_t i = 0; i < columns.size(); ++i) {
            const TFieldMeta& m = columns[i];
            TField* f = nullptr;
            // A default field with the same name and type is reused, so pointers to it stay valid
            // when the dataset is reopened. Clearing the entry in olds stops a second column of
            // that name from taking the same object.
            for (auto*& o : olds)
                if (o && o->FieldName().compare(m.name, Qt::CaseInsensitive) == 0 && o->FDataType == m.type) {
                    f = o;
                    o = nullptr;
                    break;
                }
            if (!f) {
                f = CreateFieldOfType(m.type, this);
                f->FDefault = true;
                f->FDataSet = this;
                f->SetFieldName(m.name);
            }
            f->FSlot = int(i);
            f->SetSize(m.size);
            f->Required = m.required;
            list.push_back(f);
        }
        for (auto* o : olds)
            if (o) unused.push_back(o);
    }
    int calc = 0;
    for (auto* f : FFields.FList)
        if (f->FieldKind != TFieldKind::fkData) {
            // Calculated slots are numbered from the end of the columns, in field order.
            // CalculateRecord and the readers subtract FDataSlots to index the separate list c.
            f->FSlot = int(columns.size()) + calc++;
            if (!persistentData) list.push_back(f);
        }
    FFields.FList = list;
    // Default fields that no column took are freed only once the list no
    // longer holds them.
    for (auto* o : unused) {
        o->FDataSet = nullptr;
        delete o;
    }
    FColumns = columns;
    FDataSlots = int(columns.size());
    FSlotCount = FDataSlots + calc;
}

// Data values go in v and calculated ones in c. Both start as invalid variants, which read as
// null, and c stays empty when there are no calculated slots.
TDataSet::TRecordData TDataSet::NewRecordBuffer() const {
    TRecordData r;
    r.v = QVariantList(FDataSlots);
    if (FSlotCount > FDataSlots) r.c = QVariantList(FSlotCount - FDataSlots);
    return r;
}

// --- record access -------------------------------------------------------------

TDataSet::TRecordData* TDataSet::ActiveRecord() const {
    auto* self = const_cast<TDataSet*>(this);
    // The order of these tests matters. CalculateRecord changes the state to dsCalcFields, so the
    // edit buffer could not be found by state, and FCalcRec has to win. FReadRec comes next, so
    // DisplayTextAt can read another row even while the current one is being edited.
    if (FCalcRec) return FCalcRec;
    if (FReadRec) return FReadRec;
    if (FState == dsEdit || FState == dsInsert) return &self->FEditRec;
    if (FState == dsInactive || FCur < 0 || FCur >= int(FRows.size())) return nullptr;
    return &self->FRows[size_t(FCur)];
}

const QVariant& TDataSet::SlotValue(int slot) const {
    TRecordData* rec = ActiveRecord();
    if (!rec || slot < 0) return kNullSlot;
    if (slot < FDataSlots) return slot < rec->v.size() ? rec->v[slot] : kNullSlot;
    // Calculated values are worked out on first read. The record already under calculation is left
    // out, so a handler reading a calculated field gets what has been set so far instead of
    // starting over.
    if (!rec->calcValid && rec != FCalcRec) const_cast<TDataSet*>(this)->CalculateRecord(*rec);
    const int c = slot - FDataSlots;
    return c < rec->c.size() ? rec->c[c] : kNullSlot;
}

// During an edit, changes go to FEditRec, so the row in FRows still holds the values from before
// Edit. Calculated slots have no old value and give an invalid variant.
QVariant TDataSet::OldSlotValue(int slot) const {
    if (slot < 0 || slot >= FDataSlots || FCur < 0 || FCur >= int(FRows.size())) return {};
    return FRows[size_t(FCur)].v.value(slot);
}

// Writes to whichever record ActiveRecord picks, so an OnCalcFields handler fills the record being
// calculated. Without a record or a bound slot the value is dropped silently. FModified is left to
// FieldChanged.
void TDataSet::StoreSlot(TField* f, const QVariant& stored) {
    TRecordData* rec = ActiveRecord();
    if (!rec || f->FSlot < 0) return;
    if (f->FSlot < FDataSlots) {
        if (rec->v.size() < FDataSlots) rec->v.resize(FDataSlots);
        rec->v[f->FSlot] = stored;
    } else {
        if (rec->c.size() < FSlotCount - FDataSlots) rec->c.resize(FSlotCount - FDataSlots);
        rec->c[f->FSlot - FDataSlots] = stored;
    }
}

std::vector<TField*> TDataSet::FieldChanged(TField* f) {
    const bool stored = f->FieldKind == TFieldKind::fkData || f->FieldKind == TFieldKind::fkInternalCalc;
    if (stored) FModified = true;
    std::vector<TField*> changed;
    if (!AutoCalcFields || !stored || FSlotCount <= FDataSlots || (FState != dsEdit && FState != dsInsert)) return changed;
    const QVariantList before = FEditRec.c;
    CalculateRecord(FEditRec);
    for (auto* c : FFields.FList) {
        if (c->FSlot < FDataSlots || c == f) continue;
        const int i = c->FSlot - FDataSlots;
        const QVariant now = FEditRec.c.value(i), was = before.value(i);
        if (now.isValid() != was.isValid() || now != was) changed.push_back(c);
    }
    return changed;
}

void TDataSet::CalculateRecord(TRecordData& rec) {
    const int calc = FSlotCount - FDataSlots;
    // Marked valid before any work, so reads of this record during the calculation do not call
    // back into it.
    rec.calcValid = true;
    if (calc <= 0) return;
    // Puts back the state and the record pointer on every way out, including an exception from the
    // handler, and lets calculations nest across records. The state is assigned directly because
    // SetState would clear FModified and notify the data sources.
    struct Guard {
        TDataSetState& state;
        TDataSetState saved;
        TRecordData*& ptr;
        TRecordData* savedPtr;
        ~Guard() { state = saved; ptr = savedPtr; }
    } guard{FState, FState, FCalcRec, FCalcRec};
    FState = dsCalcFields;
    FCalcRec = &rec;
    // Internally calculated values are carried over because they count as stored data. Other
    // calculated slots start out null, so a handler that skips a field leaves no stale value.
    QVariantList kept = std::move(rec.c);
    rec.c = QVariantList(calc);
    for (auto* f : FFields.FList)
        if (f->FieldKind == TFieldKind::fkInternalCalc && f->FSlot - FDataSlots < kept.size())
            rec.c[f->FSlot - FDataSlots] = std::move(kept[f->FSlot - FDataSlots]);
    // Lookup fields are filled before OnCalcFields runs, so the handler can use their results.
    for (auto* f : FFields.FList)
        if (f->FieldKind == TFieldKind::fkLookup) rec.c[f->FSlot - FDataSlots] = f->ToStorage(LookupValue(f, rec));
    if (OnCalcFields) OnCalcFields(this);
}

// Takes the keys from rec and asks the lookup dataset for the result. A closed dataset, an
// incomplete setup, a key field that is not a data field or one null key gives Null without
// searching.
QVariant TDataSet::LookupValue(TField* f, const TRecordData& rec) {
    TDataSet* src = f->LookupDataSet;
    if (!src || !src->Active() || f->KeyFields.isEmpty() || f->LookupKeyFields.isEmpty() || f->LookupResultField.isEmpty())
        return Null();
    QVariantList keys;
    for (auto* k : FieldList(f->KeyFields)) {
        if (k->FSlot < 0 || k->FSlot >= FDataSlots) return Null();
        QVariant v = k->FromStorage(rec.v.value(k->FSlot));
        if (!v.isValid()) return Null();
        keys << v;
    }
    // A single key is passed bare, since KeyList unpacks a list only when there are several key
    // names.
    return src->Lookup(f->LookupKeyFields, keys.size() == 1 ? keys[0] : QVariant(keys), f->LookupResultField);
}

// Only clears the flags. The values are recomputed when next read, or before a sort that needs
// them.
void TDataSet::InvalidateCalcFields() {
    for (auto& r : FRows) r.calcValid = false;
    FEditRec.calcValid = false;
}

std::vector<TField*> TDataSet::FieldList(const QString& names) const {
    std::vector<TField*> out;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty()) out.push_back(FieldByName(t));
    }
    return out;
}

// --- activation ------------------------------------------------------------------

void TDataSet::InternalOpen() {
    std::vector<TFieldMeta> cols;
    // Field definitions take precedence as the column layout. Without them the persistent data
    // fields describe the columns, so each finds its own column in BindFields.
    if (FieldDefs.Count() > 0) {
        for (const auto& d : FieldDefs) cols.push_back({d.Name, d.DataType, d.Size, d.Required});
    } else {
        for (auto* f : FFields.FList)
            if (f->FieldKind == TFieldKind::fkData && !f->FDefault)
                cols.push_back({f->FieldName(), f->DataType(), f->Size(), f->Required});
    }
    BindFields(cols);
}

// Opens or closes the dataset, and does nothing if it is already in the wanted state. If opening
// fails, the rows are dropped and the dataset is closed again before the exception goes on.
// Closing discards an edit in progress without posting it.
void TDataSet::SetActive(bool v) {
    if (v == Active()) return;
    if (v) {
        if (Filtered && !Filter.trimmed().isEmpty())
            throw EDatabaseError(Name + QStringLiteral(": filter expressions are not supported"));
        DoEvent(BeforeOpen);
        try {
            FRows.clear();
            InternalOpen();
        } catch (...) {
            FRows.clear();
            FState = dsInactive;
            throw;
        }
        // Set directly rather than through SetState, so data sources hear of the opening once,
        // after the rows are sorted and the cursor stands on the first record.
        FState = dsBrowse;
        FModified = false;
        InvalidateCalcFields();
        SortRows();
        ResetCursor();
        DataEvent(deUpdateState);
        DoEvent(AfterOpen);
        if (!FRows.empty()) DoEvent(AfterScroll);
    } else {
        DoEvent(BeforeClose);
        FState = dsInactive;
        InternalClose();
        FRows.clear();
        FEditRec = TRecordData();
        FCur = -1;
        FBof = FEof = true;
        FModified = false;
        DataEvent(deUpdateState);
        DoEvent(AfterClose);
    }
}

// An empty dataset has cursor -1 and is at both ends at once. The code below relies on -1 meaning
// no current record.
void TDataSet::ResetCursor() {
    FCur = FRows.empty() ? -1 : 0;
    FBof = true;
    FEof = FRows.empty();
}

// Clamps the index into the rows and leaves FBof and FEof to the caller. After deleting the last
// of 5 rows, index 4 becomes 3.
void TDataSet::SetCurrent(int index) {
    FCur = FRows.empty() ? -1 : std::clamp(index, 0, int(FRows.size()) - 1);
}

// Record ids stay the same while positions shift, so sorting and bookmarks find a record again by
// id. The search is linear.
int TDataSet::IndexOfId(quint32 id) const {
    for (size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].id == id) return int(i);
    return -1;
}

// --- navigation ------------------------------------------------------------------

void TDataSet::NotifyScroll() {
    // Data sources are told first, so bound controls have been notified of the new record when the
    // AfterScroll handler runs.
    DataEvent(deDataSetScroll);
    DoEvent(AfterScroll);
}

void TDataSet::First() {
    // Settling the pending edit has to come first, because a post may insert or reorder rows.
    CheckBrowseMode();
    DoEvent(BeforeScroll);
    ResetCursor();
    NotifyScroll();
}

void TDataSet::Last() {
    CheckBrowseMode();
    DoEvent(BeforeScroll);
    FCur = int(FRows.size()) - 1;
    FEof = true;
    FBof = FRows.empty();
    NotifyScroll();
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

// Returns how far the cursor really moved. With 10 rows at index 7, a distance of 5 aims at 12,
// stops at 9, sets FEof and returns 2. Next on the last row returns 0 but sets FEof, so a loop
// that runs until Eof still visits that row.
int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    if (distance == 0 || (distance > 0 && FEof) || (distance < 0 && FBof)) return 0;
    FBof = FEof = false;
    DoEvent(BeforeScroll);
    const int n = int(FRows.size());
    const int from = FCur;
    // Added in a wider type so that a very large distance cannot overflow int.
    long long target = (long long)FCur + distance;
    if (target >= n) {
        FCur = n - 1;
        FEof = true;
    } else if (target < 0) {
        FCur = n > 0 ? 0 : -1;
        FBof = true;
    } else {
        FCur = int(target);
    }
    if (n == 0) FBof = FEof = true;
    NotifyScroll();
    return FCur - from;
}

bool TDataSet::IsEmpty() const {
    if (FState == dsInsert) return false;
    return FRows.empty();
}

int TDataSet::RecordCount() const {
    CheckActive();
    return int(FRows.size());
}

// Numbers start at 1. The result is -1 when closed, without a current record, or while inserting,
// since the new record has no place in FRows yet.
int TDataSet::RecNo() const {
    if (!Active() || FState == dsInsert || FCur < 0) return -1;
    return FCur + 1;
}

void TDataSet::SetRecNo(int recNo) {
    CheckBrowseMode();
    if (FRows.empty()) return;
    // Out-of-range numbers are clamped: with 5 rows, 9 goes to index 4 and 0 to index 0. Both end
    // flags are then cleared, even on the first or last row.
    const int target = std::clamp(recNo, 1, int(FRows.size())) - 1;
    if (target == FCur) return;
    DoEvent(BeforeScroll);
    FCur = target;
    FBof = FEof = false;
    NotifyScroll();
}

// A bookmark is the record's id, so it survives sorting. 0 means no record.
TBookmark TDataSet::GetBookmark() const {
    if (!Active() || FCur < 0 || FCur >= int(FRows.size())) return 0;
    return FRows[size_t(FCur)].id;
}

bool TDataSet::BookmarkValid(TBookmark b) const { return b != 0 && IndexOfId(quint32(b)) >= 0; }

void TDataSet::GotoBookmark(TBookmark b) {
    CheckBrowseMode();
    const int i = b ? IndexOfId(quint32(b)) : -1;
    if (i < 0) throw EDatabaseError(QStringLiteral("%1: Record not found").arg(Name));
    DoEvent(BeforeScroll);
    FCur = i;
    FBof = FEof = false;
    NotifyScroll();
}

// Returns the index of the first matching row, or -1, without moving the cursor or firing scroll
// events. A null key matches only a null value. Partial matching applies to string fields alone,
// so "AB" finds "ABC". Trailing blanks are ignored for fixed-length strings.
int TDataSet::FindRecord(const QStringList& names, const QVariantList& keys, TLocateOptions options) {
    std::vector<TField*> fields;
    for (const auto& n : names) fields.push_back(FieldByName(n.trimmed()));
    if (fields.empty() || int(fields.size()) != keys.size())
        throw EDatabaseError(QStringLiteral("%1: Key values do not match the key fields").arg(Name));
    const bool ci = options & loCaseInsensitive, partial = options & loPartialKey;
    // The keys in each field's own form, once.
    std::vector<QVariant> wanted(fields.size());
    std::vector<QString> wantedText(fields.size());
    std::vector<bool> bad(fields.size(), false);
    for (size_t k = 0; k < fields.size(); ++k) {
        TField* f = fields[k];
        if (VarIsClear(keys[int(k)])) continue;
        if (IsStringType(f->DataType())) {
            wantedText[k] = keys[int(k)].toString();
            if (f->DataType() == TFieldType::ftFixedChar || f->DataType() == TFieldType::ftFixedWideChar) {
                while (wantedText[k].endsWith(QLatin1Char(' '))) wantedText[k].chop(1);
            }
        } else {
            try {
                wanted[k] = f->ToStorage(keys[int(k)]);
            } catch (const EConvertError&) {
                // A key that cannot be converted to the field's type cannot equal a stored value,
                // so the search reports no match instead of raising.
                bad[k] = true;
            }
        }
    }
    for (size_t k = 0; k < bad.size(); ++k)
        if (bad[k]) return -1;
    const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (size_t i = 0; i < FRows.size(); ++i) {
        TRecordData& rec = FRows[i];
        bool match = true;
        for (size_t k = 0; k < fields.size() && match; ++k) {
            TField* f = fields[k];
            const QVariant* stored;
            if (f->FSlot < FDataSlots) {
                stored = f->FSlot < rec.v.size() ? &rec.v[f->FSlot] : &kNullSlot;
            } else {
                // Must come before the address is taken, because CalculateRecord replaces the list
                // rec.c.
                if (!rec.calcValid) CalculateRecord(rec);
                stored = &rec.c[f->FSlot - FDataSlots];
            }
            const bool keyNull = VarIsClear(keys[int(k)]);
            if (VarIsClear(*stored) || keyNull) {
                match = VarIsClear(*stored) && keyNull;
                continue;
            }
            if (IsStringType(f->DataType())) {
                QString s = f->FromStorage(*stored).toString();
                if (f->DataType() == TFieldType::ftFixedChar || f->DataType() == TFieldType::ftFixedWideChar)
                    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
                match = partial ? s.startsWith(wantedText[k], cs) : s.compare(wantedText[k], cs) == 0;
            } else {
                match = CompareValues(f, *stored, wanted[k]) == 0;
            }
        }
        if (match) return int(i);
    }
    return -1;
}

// With names A and B, the list 1, 2 becomes two keys. With one name the value is wrapped as it is,
// even if it is a list. A wrong number of keys raises in FindRecord.
static QVariantList KeyList(const QStringList& names, const QVariant& keyValues) {
    if (names.size() > 1 && VarIsArray(keyValues)) return keyValues.toList();
    return QVariantList{keyValues};
}

// A failed search leaves the cursor and end flags alone and fires no scroll events of its own,
// though CheckBrowseMode has by then posted or cancelled a pending edit.
bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) {
    CheckBrowseMode();
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const int i = FindRecord(names, KeyList(names, keyValues), options);
    if (i < 0) return false;
    DoEvent(BeforeScroll);
    FCur = i;
    FBof = FEof = false;
    NotifyScroll();
    return true;
}

// Reads from the stored rows without settling an edit or moving the cursor, which lets LookupValue
// call it in the middle of a calculation. One result field gives a bare value, several give a list
// in the order named.
QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) {
    if (!Active()) return Null();
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const int i = FindRecord(names, KeyList(names, keyValues), 0);
    if (i < 0) return Null();
    const auto results = FieldList(resultFields);
    QVariantList out;
    for (auto* f : results) {
        TRecordData& rec = FRows[size_t(i)];
        QVariant v;
        if (f->FSlot < FDataSlots) {
            v = f->FromStorage(rec.v.value(f->FSlot));
        } else {
            if (!rec.calcValid) CalculateRecord(rec);
            v = f->FromStorage(rec.c.value(f->FSlot - FDataSlots));
        }
        out << (v.isValid() ? v : Null());
    }
    if (out.size() == 1) return out[0];
    return out;
}

// --- ordering --------------------------------------------------------------------

void TDataSet::SetIndexFieldNames(const QString& names) {
    if (Active()) {
        FieldList(names);  // unknown names raise before anything changes
        CheckBrowseMode();
    }
    FIndexFieldNames = names;
    if (!Active()) return;
    // The current record is remembered by id, so the cursor stays on it wherever the new order
    // puts it.
    const quint32 id = FCur >= 0 ? FRows[size_t(FCur)].id : 0;
    // Clearing the index restores id order: rows with ids 3, 1, 2 become 1, 2, 3.
    if (FIndexFieldNames.trimmed().isEmpty())
        std::stable_sort(FRows.begin(), FRows.end(), [](const TRecordData& a, const TRecordData& b) { return a.id < b.id; });
    else
        SortRows();
    FCur = id ? IndexOfId(id) : (FRows.empty() ? -1 : 0);
    DataEvent(deDataSetChange);
}

void TDataSet::SortRows() {
    if (FIndexFieldNames.trimmed().isEmpty() || FRows.size() < 2) return;
    const auto fields = FieldList(FIndexFieldNames);
    // Calculated values are filled in beforehand, because the comparison sees its records as const
    // and reads c directly.
    for (auto* f : fields)
        if (f->FSlot >= FDataSlots)
            for (auto& r : FRows)
                if (!r.calcValid) CalculateRecord(r);
    // Fields are compared from left to right until one differs. The stable sort leaves rows with
    // equal keys in their previous relative order.
    std::stable_sort(FRows.begin(), FRows.end(), [&](const TRecordData& a, const TRecordData& b) {
        for (auto* f : fields) {
            const int s = f->FSlot;
            const QVariant& x = s < FDataSlots ? (s < a.v.size() ? a.v[s] : kNullSlot) : a.c.value(s - FDataSlots);
            const QVariant& y = s < FDataSlots ? (s < b.v.size() ? b.v[s] : kNullSlot) : b.c.value(s - FDataSlots);
            const int c = CompareValues(f, x, y);
            if (c != 0) return c < 0;
        }
        return false;
    });
}

// --- editing ---------------------------------------------------------------------

void TDataSet::SetState(TDataSetState s) {
    if (FState == s) return;
    FState = s;
    // A real change of state clears the modified mark, so code that sets the state and then fills
    // in fields has to decide on the mark afterwards.
    FModified = false;
    DataEvent(deUpdateState);
}

// Ends a pending edit before the cursor or rows change. If posting raises, for example over an
// empty required field, the exception also stops the caller's move.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (FState == dsEdit || FState == dsInsert) {
        UpdateRecord();
        // Tested after UpdateRecord, because controls may only then hand over what was typed and
        // so set the mark.
        if (FModified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::UpdateRecord() {
    if (FState != dsEdit && FState != dsInsert && FState != dsSetKey)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(Name));
    DataEvent(deUpdateRecord);
}

void TDataSet::Edit() {
    if (FState == dsEdit || FState == dsInsert) return;
    CheckActive();
    // There is no record to edit in an empty dataset, so a new one is begun instead.
    if (FRows.empty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    DoEvent(BeforeEdit);
    // Editing works on a copy that keeps the record's id. The row itself changes only in
    // InternalPost, so Cancel just drops the copy.
    FEditRec = FRows[size_t(FCur)];
    if (!FEditRec.calcValid) CalculateRecord(FEditRec);
    SetState(dsEdit);
    DataEvent(deRecordChange);
    DoEvent(AfterEdit);
}

void TDataSet::Append() { DoInsertAppend(true); }
void TDataSet::Insert() { DoInsertAppend(false); }

void TDataSet::DoInsertAppend(bool append) {
    CheckBrowseMode();
    CheckCanModify();
    DoEvent(BeforeInsert);
    DoEvent(BeforeScroll);
    FEditRec = NewRecordBuffer();
    // With 5 rows and the cursor at index 2, Insert uses position 2 and Append position 5. Neither
    // FRows nor FCur changes until the record is posted.
    FInsertPos = append || FCur < 0 ? int(FRows.size()) : FCur;
    FBof = false;
    FEof = append;
    SetState(dsInsert);
    try {
        if (FSlotCount > FDataSlots) CalculateRecord(FEditRec);
        DoEvent(OnNewRecord);
    } catch (...) {
        // If the calculation or OnNewRecord raises, the unfinished record is dropped and the
        // dataset returns to browsing before the exception goes on.
        FEditRec = TRecordData();
        SetState(dsBrowse);
        if (FCur >= int(FRows.size())) SetCurrent(FCur);
        DataEvent(deDataSetChange);
        throw;
    }
    // Defaults set in OnNewRecord do not count as changes, so moving away from an untouched new
    // record cancels it instead of posting it.
    FModified = false;
    DataEvent(deDataSetChange);
    DoEvent(AfterInsert);
    DoEvent(AfterScroll);
}

void TDataSet::CheckRequiredFields() {
    // Read-only and non-data fields are exempt. The dataset is still editing at this point, so
    // IsNull sees the values in the edit buffer.
    for (auto* f : FFields.FList)
        if (f->Required && !f->ReadOnly && f->FieldKind == TFieldKind::fkData && f->IsNull())
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
}

void TDataSet::InternalPost() {
    TRecordData rec = FEditRec;
    // The calculated values may be out of date after the edit, so they are worked out again on the
    // next read.
    rec.calcValid = false;
    if (FState == dsInsert) {
        rec.id = NewRecordId();
        const int pos = std::clamp(FInsertPos, 0, int(FRows.size()));
        FRows.insert(FRows.begin() + pos, std::move(rec));
        FCur = pos;
    } else {
        FRows[size_t(FCur)] = std::move(rec);
    }
    if (!FIndexFieldNames.trimmed().isEmpty()) {
        // Sorting may move the posted record, so the cursor follows it by id.
        const quint32 id = FRows[size_t(FCur)].id;
        SortRows();
        FCur = IndexOfId(id);
    }
}

void TDataSet::Post() {
    if (FState != dsEdit && FState != dsInsert) return;
    // Controls hand over their text first, then BeforePost may still change fields, and only then
    // are required fields checked. An exception from the handler or the check leaves the edit open
    // with its buffer intact.
    UpdateRecord();
    DataEvent(deCheckBrowseMode);
    DoEvent(BeforePost);
    CheckRequiredFields();
    InternalPost();
    FEditRec = TRecordData();
    FBof = FEof = false;
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    DoEvent(AfterPost);
}

// Drops the buffer. FCur was not moved by Edit or Insert, so the cursor is back on the record it
// stood on before.
void TDataSet::Cancel() {
    if (FState != dsEdit && FState != dsInsert) return;
    DataEvent(deCheckBrowseMode);
    DoEvent(BeforeCancel);
    InternalCancel();
    FEditRec = TRecordData();
    SetState(dsBrowse);
    if (FCur >= int(FRows.size())) SetCurrent(FCur);
    FBof = FRows.empty() || FCur == 0;
    FEof = FRows.empty();
    DataEvent(deDataSetChange);
    DoEvent(AfterCancel);
}

void TDataSet::InternalDelete() {
    FRows.erase(FRows.begin() + FCur);
}

void TDataSet::Delete() {
    CheckActive();
    // A record being inserted is not in FRows yet, so deleting it amounts to cancelling the
    // insert.
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (FRows.empty() || FCur < 0)
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(Name));
    CheckCanModify();
    DataEvent(deCheckBrowseMode);
    DoEvent(BeforeDelete);
    DoEvent(BeforeScroll);
    if (FState == dsEdit) {  // the record goes; what was typed into it goes with it
        FEditRec = TRecordData();
        FState = dsBrowse;
        DataEvent(deUpdateState);
    }
    InternalDelete();
    // The index stays put and so lands on the following record. Only after deleting the last row
    // does it step back, from 4 to 3 in a set of 5.
    SetCurrent(FCur);
    FBof = FRows.empty() || FCur == 0;
    FEof = FRows.empty();
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    DoEvent(AfterDelete);
    DoEvent(AfterScroll);
}

void TDataSet::AppendRecord(const QVariantList& values) {
    // Append first settles a pending edit. If a value or the post is refused, the exception leaves
    // the new record open for the caller to fix or cancel.
    Append();
    AssignRecordValues(FFields, values);
    Post();
}

void TDataSet::InsertRecord(const QVariantList& values) {
    Insert();
    AssignRecordValues(FFields, values);
    Post();
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    // The position is kept by index, not by record. If the cursor was at index 7 and 4 rows come
    // back, it ends at index 3.
    const int pos = FCur;
    InternalRefresh();
    InvalidateCalcFields();
    SetCurrent(pos);
    FBof = FCur <= 0;
    FEof = FRows.empty();
    DataEvent(deDataSetChange);
}

// --- controls and notification --------------------------------------------------

void TDataSet::DisableControls() { ++FDisableCount; }

void TDataSet::EnableControls() {
    // Calls nest, and only the one that brings the count to 0 notifies. A surplus call is ignored.
    // The suppressed events were not queued, so two general events bring the controls up to date
    // instead.
    if (FDisableCount == 0) return;
    if (--FDisableCount == 0) {
        FPendingChange = false;
        DataEvent(deUpdateState);
        DataEvent(deDataSetChange);
    }
}

void TDataSet::DataEvent(TDataEvent event, TField* field) {
    // This holds back every event, including the requests for controls to hand over their text.
    // While controls are disabled, a post stores just what is already in the record buffer.
    if (FDisableCount > 0) {
        FPendingChange = true;
        return;
    }
    if (FDataSources.empty()) return;
    // Iterates over a copy, because a source may be attached or detached while handling the event.
    auto sources = FDataSources;
    for (auto* ds : sources) ds->NotifyEvent(event, field);
}

// --- display rows ---------------------------------------------------------------

int TDataSet::DisplayRowCount() const {
    if (!Active()) return 0;
    return int(FRows.size()) + (FState == dsInsert ? 1 : 0);
}

int TDataSet::DisplayCurrentRow() const {
    if (!Active()) return -1;
    // The new record is shown at its insert position, while FCur still refers to the old current
    // row.
    if (FState == dsInsert) return FInsertPos;
    return FCur;
}

TDataSet::TRecordData* TDataSet::DisplayRecord(int row) {
    if (!Active() || row < 0) return nullptr;
    if (FState == dsInsert) {
        // With 5 stored rows and an insert at position 2, display rows 0 and 1 map to themselves,
        // row 2 is the edit buffer, and rows 3 to 5 map to stored rows 2 to 4.
        if (row == FInsertPos) return &FEditRec;
        if (row > FInsertPos) --row;
    } else if (FState == dsEdit && row == FCur) {
        return &FEditRec;
    }
    if (row >= int(FRows.size())) return nullptr;
    return &FRows[size_t(row)];
}

// Reads a shown row's value without moving the cursor. A row out of range, a field of another
// dataset or an unbound field gives Null, as does an empty value.
QVariant TDataSet::ValueAt(int row, TField* field) {
    TRecordData* rec = DisplayRecord(row);
    if (!rec || !field || field->FDataSet != this || field->FSlot < 0) return Null();
    QVariant v;
    if (field->FSlot < FDataSlots) {
        v = field->FromStorage(rec->v.value(field->FSlot));
    } else {
        if (!rec->calcValid) CalculateRecord(*rec);
        v = field->FromStorage(rec->c.value(field->FSlot - FDataSlots));
    }
    return v.isValid() ? v : Null();
}

QString TDataSet::DisplayTextAt(int row, TField* field) {
    TRecordData* rec = DisplayRecord(row);
    if (!rec || !field || field->FDataSet != this) return {};
    // Pointing FReadRec at the row makes the field's own DisplayText read from it through
    // ActiveRecord. The earlier pointer is restored even on an exception, so nested calls work and
    // later reads return to the current record.
    TRecordData* saved = FReadRec;
    FReadRec = rec;
    QString t;
    try {
        t = field->DisplayText();
    } catch (...) {
        FReadRec = saved;
        throw;
    }
    FReadRec = saved;
    return t;
}

void TDataSet::GotoDisplayRow(int row) {
    // Going to the row that is already current returns before CheckBrowseMode, so an edit or
    // insert in progress there stays open.
    if (!Active() || row == DisplayCurrentRow()) return;
    CheckBrowseMode();
    SetRecNo(row + 1);
}
