#pragma once
// The dataset engine: fields, field definitions, parameters, the dataset with
// its record buffers, states and events, the data source and the data links
// that data-aware controls use.
//
// Records are kept as compact rows of QVariant (one slot per field, data
// columns first, calculated and lookup values cached after them); field
// objects exist once per column, never per row. An invalid QVariant or a
// TVarNull in a slot is a null value; fields hand out Null() for it.
#include "core/Component.h"
#include "core/Exceptions.h"
#include "core/Variant.h"
#include "remote/DataPacket.h"
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <vector>

class TDataSet;
class TDataSource;
class TDataLink;
class TField;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields };
// fkInternalCalc: a calculated field whose value the record keeps (it may be
// written while editing and stays until it is written again); fkCalculated
// values are recomputed, from nothing, on every calculation of the record.
enum class TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };
enum TDataEvent {
    deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
    deUpdateRecord, deUpdateState, deCheckBrowseMode
};
enum TLocateOption : unsigned { loCaseInsensitive = 1u << 0, loPartialKey = 1u << 1 };
using TLocateOptions = unsigned;

using TBookmark = quint64;  // 0: no bookmark
using TDataSetNotifyEvent = std::function<void(TDataSet*)>;
using TFieldNotifyEvent = std::function<void(TField*)>;
using TFieldGetTextEvent = std::function<void(TField*, QString& text, bool displayText)>;
using TFieldSetTextEvent = std::function<void(TField*, const QString& text)>;

// Text conversions of the engine (short date "dd/MM/yyyy", time "hh:mm:ss",
// shortest float form with '.'): one place, so a process-wide format can take over.
namespace DBText {
QString DateToStr(const QDate& d);
QString TimeToStr(const QTime& t);
QString DateTimeToStr(const QDateTime& dt);
QString FloatToStr(double v);
QDateTime StrToDateTime(const QString& s, TFieldType kind);  // raises EConvertError
double StrToFloat(const QString& s);                         // raises EConvertError
int StrToInt(const QString& s);                              // raises EConvertError
}

// ---------------------------------------------------------------------------
// Fields

class TField : public TComponent {
public:
    VESTREL_COMPONENT(TField)
    explicit TField(TComponent* owner = nullptr, TFieldType type = TFieldType::ftUnknown);
    ~TField() override;

    TFieldType DataType() const { return FDataType; }
    TFieldKind FieldKind = TFieldKind::fkData;

    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString& n) { FFieldName = n; }
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString& l);
    QString DisplayName() const { return DisplayLabel(); }
    bool Visible = true;
    bool Required = false;
    bool ReadOnly = false;
    int DisplayWidth = 0;
    int Size() const { return FSize; }
    void SetSize(int s) { FSize = s; }
    bool IsBlob() const;

    TDataSet* DataSet() const { return FDataSet; }
    // Adds the field to a closed dataset's field list (nullptr removes it).
    void SetDataSet(TDataSet* ds);
    int Index() const;     // position in the dataset's field list
    int FieldNo() const { return FSlot + 1; }

    // Lookup fields: the key fields of this dataset, the lookup dataset, its
    // key fields and the field whose value is shown.
    TDataSet* LookupDataSet = nullptr;
    QString KeyFields, LookupKeyFields, LookupResultField;

    // Values of the active record.
    QVariant Value() const;   // Null() when null; else the field's own type
    void SetValue(const QVariant& v);
    bool IsNull() const;
    void Clear() { SetValue(Null()); }
    QString AsString() const;
    void SetAsString(const QString& s);
    int AsInteger() const;
    void SetAsInteger(int v);
    double AsFloat() const;
    void SetAsFloat(double v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& v);
    QVariant AsVariant() const { return Value(); }
    void SetAsVariant(const QVariant& v) { SetValue(v); }
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& b) { SetValue(b); }
    // Text is the edit text; DisplayText the text shown while browsing.
    QString Text() const { return GetText(false); }
    void SetText(const QString& t);
    QString EditText() const { return GetText(false); }
    void SetEditText(const QString& t) { SetText(t); }
    QString DisplayText() const { return GetText(true); }
    // The value the record had when it was read (before its pending changes).
    QVariant OldValue() const;

    virtual bool IsValidChar(QChar c) const { (void)c; return true; }
    bool CanModify() const;

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

    // Conversions between a stored slot and the field's own forms.
    QVariant ToStorage(const QVariant& v) const;           // raises EConvertError
    QVariant FromStorage(const QVariant& stored) const;    // never null-tagged: invalid = null
    QString FormatValue(const QVariant& stored, bool display) const;
    QVariant ParseText(const QString& text) const;         // raises EConvertError

protected:
    QString GetText(bool display) const;
    void Assign(const QVariant& stored);   // validation, store, change notification

private:
    friend class TDataSet;
    const QVariant& Slot() const;
    // The stored value in the field's own type: stored itself when it is of
    // that type (no copy), else converted into scratch; invalid for null.
    const QVariant& Own(const QVariant& stored, QVariant& scratch) const;
    QString FFieldName, FDisplayLabel;
    TFieldType FDataType;
    int FSize = 0;
    TDataSet* FDataSet = nullptr;
    int FSlot = -1;
    bool FDefault = false;           // created by the dataset, not by the program
    const QVariant* FPending = nullptr;  // the value under validation
};

#define VESTREL_FIELD(Name, Type)                                                   \
    class Name : public TField {                                                    \
    public:                                                                         \
        VESTREL_COMPONENT(Name)                                                     \
        explicit Name(TComponent* owner = nullptr, TFieldType t = TFieldType::Type) \
            : TField(owner, t) {}                                                   \
        bool IsValidChar(QChar c) const override;                                   \
    };

VESTREL_FIELD(TStringField, ftString)         // also ftFixedChar
VESTREL_FIELD(TWideStringField, ftWideString) // also ftFixedWideChar
VESTREL_FIELD(TSmallintField, ftSmallint)
VESTREL_FIELD(TIntegerField, ftInteger)
VESTREL_FIELD(TFloatField, ftFloat)
VESTREL_FIELD(TBooleanField, ftBoolean)
VESTREL_FIELD(TDateField, ftDate)
VESTREL_FIELD(TTimeField, ftTime)
VESTREL_FIELD(TDateTimeField, ftDateTime)
VESTREL_FIELD(TMemoField, ftMemo)             // also ftWideMemo
VESTREL_FIELD(TBlobField, ftBlob)
#undef VESTREL_FIELD

// Creates the field class that fits a data type.
TField* CreateFieldOfType(TFieldType type, TComponent* owner);

// The fields of a dataset in order.
class TFields {
public:
    int Count() const { return int(FList.size()); }
    TField* operator[](int i) const { return FList.at(size_t(i)); }
    TField* Field(int i) const { return FList.at(size_t(i)); }
    TField* FindField(const QString& name) const;     // case-insensitive
    TField* FieldByName(const QString& name) const;   // raises EDatabaseError
    int IndexOf(const TField* f) const;
    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }

private:
    friend class TDataSet;
    std::vector<TField*> FList;
    const TDataSet* FDataSet = nullptr;
};

// ---------------------------------------------------------------------------
// Field definitions (the layout of an in-memory dataset)

struct TFieldDef {
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;
    bool Required = false;
};

class TFieldDefs {
public:
    void Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    const TFieldDef& operator[](int i) const { return FItems.at(size_t(i)); }
    int IndexOf(const QString& name) const;
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<TFieldDef> FItems;
};

// ---------------------------------------------------------------------------
// Parameters

enum class TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam {
public:
    TParam() = default;
    TParam(const QString& name, TFieldType type = TFieldType::ftUnknown) : Name(name), DataType(type) {}
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    TParamType ParamType = TParamType::ptInput;

    QVariant Value() const { return FValue.isValid() ? FValue : Null(); }
    void SetValue(const QVariant& v);
    bool IsNull() const { return VarIsClear(FValue); }
    void Clear() { FValue = QVariant(); }
    QString AsString() const;
    void SetAsString(const QString& v) { DataType = TFieldType::ftString; FValue = v; }
    void SetAsWideString(const QString& v) { DataType = TFieldType::ftWideString; FValue = v; }
    int AsInteger() const;
    void SetAsInteger(int v) { DataType = TFieldType::ftInteger; FValue = v; }
    void SetAsSmallInt(int v) { DataType = TFieldType::ftSmallint; FValue = QVariant::fromValue(short(v)); }
    double AsFloat() const;
    void SetAsFloat(double v) { DataType = TFieldType::ftFloat; FValue = v; }
    void SetAsBoolean(bool v) { DataType = TFieldType::ftBoolean; FValue = v; }
    void SetAsDateTime(const QDateTime& v) { DataType = TFieldType::ftDateTime; FValue = v; }
    void SetAsDate(const QDate& v) { DataType = TFieldType::ftDate; FValue = v.startOfDay(); }

private:
    QVariant FValue;
};

class TParams {
public:
    int Count() const { return int(FItems.size()); }
    TParam& operator[](int i) { return FItems.at(size_t(i)); }
    const TParam& operator[](int i) const { return FItems.at(size_t(i)); }
    TParam& Items(int i) { return FItems.at(size_t(i)); }
    TParam* FindParam(const QString& name);              // case-insensitive
    TParam& ParamByName(const QString& name);            // raises EDatabaseError
    TParam& CreateParam(TFieldType type, const QString& name, TParamType pt = TParamType::ptInput);
    void Clear() { FItems.clear(); }
    // Reads the ":NAME" markers of a statement, outside quoted literals and
    // comments, in order of appearance; a name met again is one parameter.
    // With doCreate the list becomes those parameters, keeping the values of
    // parameters of the same name. Returns the names of every occurrence.
    QStringList ParseSQL(const QString& sql, bool doCreate);
    std::vector<TParamValue> ToValues() const;
    void AssignValues(const TParams& other);   // values of same-named parameters
    auto begin() { return FItems.begin(); }
    auto end() { return FItems.end(); }

private:
    std::vector<TParam> FItems;
};

// ---------------------------------------------------------------------------
// The dataset

class TDataSet : public TComponent {
public:
    VESTREL_COMPONENT(TDataSet)
    explicit TDataSet(TComponent* owner = nullptr);
    ~TDataSet() override;

    // Activation
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool v);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }

    // Navigation
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const;              // 1-based; -1 when there is no current record
    void SetRecNo(int recNo);
    TBookmark GetBookmark() const;
    void GotoBookmark(TBookmark b);
    void FreeBookmark(TBookmark) {}
    bool BookmarkValid(TBookmark b) const;
    TBookmark Bookmark() const { return GetBookmark(); }
    void SetBookmark(TBookmark b) { GotoBookmark(b); }
    // keyFields "A;B"; keyValues one value, or a QVariantList with one per field.
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = 0);
    // The result fields ("X" or "X;Y", then a QVariantList) of the first match, Null() when none.
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // Editing
    virtual void Append();
    virtual void Insert();
    virtual void Edit();
    virtual void Post();
    virtual void Cancel();
    virtual void Delete();
    void AppendRecord(const QVariantList& values);
    void InsertRecord(const QVariantList& values);
    void CheckBrowseMode();
    void UpdateRecord();
    bool Modified() const { return FModified; }
    bool ReadOnly = false;
    // The filter text and flag. The engine evaluates no filter expression:
    // a dataset that is filtered with a filter text refuses to open.
    QString Filter;
    bool Filtered = false;
    virtual bool CanModify() const { return Active() && !ReadOnly; }
    bool AutoCalcFields = true;
    void Refresh();
    void Resync() { DataEvent(deDataSetChange); }

    // Fields
    TFields& Fields() { return FFields; }
    const TFields& Fields() const { return FFields; }
    int FieldCount() const { return FFields.Count(); }
    TField* FindField(const QString& name) const { return FFields.FindField(name); }
    TField* FieldByName(const QString& name) const { return FFields.FieldByName(name); }
    QVariant FieldValues(const QString& name) const { return FieldByName(name)->Value(); }
    void SetFieldValues(const QString& name, const QVariant& v) { FieldByName(name)->SetValue(v); }
    TFieldDefs FieldDefs;
    // Adds a field of this dataset owned by `owner` (the dataset when null).
    TField* AddField(const QString& name, TFieldType type, int size = 0,
                     TFieldKind kind = TFieldKind::fkData, TComponent* owner = nullptr);
    void GetFieldNames(QStringList& list) const;

    // Local order: field names separated by ';' (empty: the order as read).
    QString IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString& names);

    // Controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // Rows as a grid shows them (the record being inserted included), read
    // without moving the cursor.
    int DisplayRowCount() const;
    int DisplayCurrentRow() const;   // -1 when there is no current record
    QVariant ValueAt(int row, TField* field);
    QString DisplayTextAt(int row, TField* field);
    // Moves the cursor to a displayed row (posting pending edits first).
    void GotoDisplayRow(int row);

    // Events
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;

    // Data sources and links (maintained by TDataSource).
    void DataEvent(TDataEvent event, TField* field = nullptr);

protected:
    struct TRecordData {
        QVariantList v;      // data columns
        QVariantList c;      // cached calculated and lookup values
        quint32 id = 0;
        bool calcValid = false;
    };

    // What a descendant supplies and learns.
    virtual void InternalOpen();        // fills FRows and the layout
    virtual void InternalClose() {}
    virtual void InternalPost();        // stores FEditBuf
    virtual void InternalDelete();      // removes FRows[FCur]
    virtual void InternalCancel() {}
    virtual void InternalRefresh() {}
    virtual void InternalFirstOpen() {}

    // Layout: binds the fields to a list of columns (data slots in order).
    void BindFields(const std::vector<TFieldMeta>& columns);
    void ReleaseDefaultFields(bool all);
    int DataSlotCount() const { return FDataSlots; }
    int SlotCount() const { return FSlotCount; }
    quint32 NewRecordId() { return ++FLastId; }
    int IndexOfId(quint32 id) const;
    void SortRows();
    void ClearRows() { FRows.clear(); FCur = -1; }
    void SetCurrent(int index);
    void CheckActive() const;
    void CheckInactive() const;
    void CheckCanModify() const;
    void InvalidateCalcFields();
    void CalculateRecord(TRecordData& rec);
    TRecordData* DisplayRecord(int row);
    virtual QVariant OldSlotValue(int slot) const;
    TRecordData NewRecordBuffer() const;
    void SetState(TDataSetState s);
    void DoEvent(const TDataSetNotifyEvent& e) { if (e) e(this); }
    void ResetCursor();

    std::vector<TRecordData> FRows;
    TRecordData FEditRec;
    std::vector<TFieldMeta> FColumns;   // the data columns as bound
    int FCur = -1;
    int FInsertPos = 0;
    bool FModified = false;

private:
    friend class TField;
    friend class TDataSource;
    friend class TDataSetModel;

    const QVariant& SlotValue(int slot) const;
    TRecordData* ActiveRecord() const;
    void StoreSlot(TField* f, const QVariant& stored);
    // Marks the record modified and recalculates it; answers the calculated
    // and lookup fields whose value the recalculation changed.
    std::vector<TField*> FieldChanged(TField* f);
    void AttachField(TField* f);
    void DetachField(TField* f);
    void DoInsertAppend(bool append);
    void CheckRequiredFields();
    int FindRecord(const QStringList& names, const QVariantList& keys, TLocateOptions options);
    QVariant LookupValue(TField* lookupField, const TRecordData& rec);
    std::vector<TField*> FieldList(const QString& names) const;
    void NotifyScroll();

    TDataSetState FState = dsInactive;
    TFields FFields;
    QString FIndexFieldNames;
    int FDataSlots = 0;
    int FSlotCount = 0;
    bool FBof = true, FEof = true;
    int FDisableCount = 0;
    bool FPendingChange = false;
    quint32 FLastId = 0;
    std::vector<TDataSource*> FDataSources;
    TRecordData* FCalcRec = nullptr;   // the record OnCalcFields works on
    TRecordData* FReadRec = nullptr;   // the record DisplayTextAt reads
};

// ---------------------------------------------------------------------------
// Data source and data links

class TDataSource : public TComponent {
public:
    VESTREL_COMPONENT(TDataSource)
    explicit TDataSource(TComponent* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* ds);
    TDataSet* PublishedDataSet() const override { return FDataSet; }
    bool AutoEdit = true;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    TDataSetState State() const;
    // Puts the dataset into edit state when AutoEdit allows it and it is browsed.
    void Edit();

    std::function<void(TDataSource*, TField*)> OnDataChange;
    std::function<void(TDataSource*)> OnStateChange;
    std::function<void(TDataSource*)> OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;
    void NotifyEvent(TDataEvent e, TField* f);
    TDataSet* FDataSet = nullptr;
    bool FEnabled = true;
    TDataSetState FLastState = dsInactive;
    std::vector<TDataLink*> FLinks;
};

class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* ds);
    TDataSet* DataSet() const;
    bool Active() const;
    bool Editing() const { return FEditing; }
    bool ReadOnly = false;
    // Set when the control's source is fixed by a containing grid.
    bool DataSourceFixed = false;
    bool Edit();                  // asks the data source to edit; true when editing
    void UpdateRecord();

protected:
    friend class TDataSource;
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled() { DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* field) { (void)field; }
    virtual void EditingChanged() {}
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}
    void DataEvent(TDataEvent e, TField* f);
    void UpdateState();

private:
    TDataSource* FDataSource = nullptr;
    bool FActive = false;
    bool FEditing = false;
    bool FUpdating = false;
};

// The link of a control that shows one field.
class TFieldDataLink : public TDataLink {
public:
    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString& n);
    TField* Field() const { return FField; }
    bool CanModify() const;
    bool Modified() const { return FModified; }
    void Modify() { FModified = true; }
    void Reset();                 // shows the field's value again, dropping typed text
    bool Edit();

    std::function<void()> OnDataChange, OnEditingChange, OnUpdateData, OnActiveChange;

protected:
    void ActiveChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void EditingChanged() override;
    void UpdateData() override;

private:
    void UpdateField();
    QString FFieldName;
    TField* FField = nullptr;
    bool FModified = false;
};
