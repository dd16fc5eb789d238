// Data-aware controls.
#include "dataset/DBCtrls.h"
#include "core/Application.h"
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QStyledItemDelegate>
#include <QMouseEvent>
#include <QStyleOptionButton>

namespace {

// Decides from the key's text, so shortcuts and cursor keys don't count: Ctrl+C yields an
// unprintable control character, an arrow key no text. Backspace and Delete yield nothing
// printable either, yet they change the text, hence the explicit test.
bool IsTyping(const QKeyEvent* e) {
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) return true;
    const QString t = e->text();
    return !t.isEmpty() && t[0].isPrint();
}

// Whether a typed key may change the field: asks for edit state; refuses
// characters the field does not accept.
bool AcceptKey(TFieldDataLink& link, const QKeyEvent* e) {
    TField* f = link.Field();
    if (!f) return false;
    const QString t = e->text();
    // Tested before Edit() so that a refused character doesn't put the dataset into edit state.
    // Backspace and Delete pass this test, since their text is not printable.
    if (!t.isEmpty() && t[0].isPrint() && !f->IsValidChar(t[0])) {
        QApplication::beep();
        return false;
    }
    if (!link.Edit()) return false;
    return true;
}

// As the platform aligns a field's text: numbers to the right, the rest to
// the left.
Qt::Alignment FieldAlignment(const TField* f) {
    switch (f->DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftFloat: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

// Compares whole entries, ignoring case: "Y;Yes" matches "yes" but not "Ye".
bool TextMatches(const QString& choices, const QString& text) {
    for (const QString& c : choices.split(QLatin1Char(';')))
        if (c.compare(text, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

// --- edit ------------------------------------------------------------------------

TDBEdit::TDBEdit(TComponent* owner, QWidget* parent) : TDBEditControl(owner, parent) {
    FLink.OnDataChange = [this] { ShowField(); };
    // Entering or leaving edit state switches between edit text and display text, so the field has
    // to be shown again even though its value is the same.
    FLink.OnEditingChange = [this] { ShowField(); };
    FLink.OnUpdateData = [this] {
        if (TField* f = FLink.Field()) f->SetText(text());
    };
    // textEdited fires for the user's typing only, not for setText, so ShowField never marks the
    // link as modified.
    QObject::connect(this, &QLineEdit::textEdited, this, Guarded([this](const QString&) { FLink.Modify(); }));
    QObject::connect(this, &QLineEdit::returnPressed, this, Guarded([this] { FLink.UpdateRecord(); }));
}

void TDBEdit::ShowField() {
    TField* f = FLink.Field();
    if (!f) {
        setText(QString());
        return;
    }
    // The limit is set before the text because QLineEdit cuts text to the limit in force. A string
    // field of size 10 gives 10; numbers, dates, blobs and strings without a size get 32767,
    // QLineEdit's own default.
    setMaxLength(IsStringType(f->DataType()) && f->Size() > 0 && !f->IsBlob() ? f->Size() : 32767);
    setText(FLink.Editing() ? f->Text() : f->DisplayText());
    QLineEdit::setReadOnly(!FLink.CanModify());
}

void TDBEdit::keyPressEvent(QKeyEvent* e) {
    Application.Run([&] {
        // Escape is taken here only while there is typed text to drop; otherwise it goes on to
        // QLineEdit like other keys.
        if (e->key() == Qt::Key_Escape && FLink.Modified()) {
            FLink.Reset();
            selectAll();
            return;
        }
        // Leaving without the base call drops the key, so the shown text can't drift from a field
        // that may not be edited.
        if (IsTyping(e) && !AcceptKey(FLink, e)) return;
        QLineEdit::keyPressEvent(e);
    });
}

void TDBEdit::focusOutEvent(QFocusEvent* e) {
    Application.Run([&] {
        QLineEdit::focusOutEvent(e);
        // Typed text reaches the field when focus leaves. The Modified test keeps a mere visit to
        // the control from writing to the record.
        if (FLink.Modified()) FLink.UpdateRecord();
    });
}

// --- text ------------------------------------------------------------------------

TDBText::TDBText(TComponent* owner, QWidget* parent) : TDBFieldControl(owner, parent) {
    // Uses the display text in every state and sets no OnUpdateData, so this control never writes
    // to the field.
    FLink.OnDataChange = [this] {
        TField* f = FLink.Field();
        setText(f ? f->DisplayText() : QString());
    };
}

// --- memo ------------------------------------------------------------------------

TDBMemo::TDBMemo(TComponent* owner, QWidget* parent) : TDBEditControl(owner, parent) {
    FLink.OnDataChange = [this] {
        // textChanged also fires for setPlainText, unlike QLineEdit's textEdited. Without the
        // flag, showing a record would mark the link as modified and the next loss of focus would
        // write the text back.
        FShowing = true;
        TField* f = FLink.Field();
        setPlainText(f ? f->AsString() : QString());
        QPlainTextEdit::setReadOnly(!FLink.CanModify());
        FShowing = false;
    };
    FLink.OnUpdateData = [this] {
        if (TField* f = FLink.Field()) f->SetAsString(toPlainText());
    };
    QObject::connect(this, &QPlainTextEdit::textChanged, this, Guarded([this] {
        if (!FShowing) FLink.Modify();
    }));
}

void TDBMemo::keyPressEvent(QKeyEvent* e) {
    Application.Run([&] {
        // Return and Enter insert a line here but carry an unprintable text, so IsTyping misses
        // them. Characters are not checked against the field's IsValidChar, as they are in the
        // edit control.
        if (IsTyping(e) || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (!FLink.Field() || !FLink.Edit()) return;
        }
        QPlainTextEdit::keyPressEvent(e);
    });
}

void TDBMemo::focusOutEvent(QFocusEvent* e) {
    Application.Run([&] {
        QPlainTextEdit::focusOutEvent(e);
        if (FLink.Modified()) FLink.UpdateRecord();
    });
}

// --- check box -------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(TComponent* owner, QWidget* parent) : TDBEditControl(owner, parent) {
    FLink.OnDataChange = [this] { ShowField(); };
    FLink.OnUpdateData = [this] {
        TField* f = FLink.Field();
        if (!f) return;
        // A Boolean field stores the state itself. Other types store the first entry of the
        // matching list: with ValueChecked "Y;Yes" a checked box writes "Y", though ShowField
        // accepts both.
        if (f->DataType() == TFieldType::ftBoolean)
            f->SetAsBoolean(isChecked());
        else
            f->SetAsString((isChecked() ? ValueChecked : ValueUnchecked).section(QLatin1Char(';'), 0, 0));
    };
}

// Null, a missing field and a text not listed in ValueChecked all show as unchecked. setChecked
// doesn't go through nextCheckState, so showing a value never starts an edit.
void TDBCheckBox::ShowField() {
    TField* f = FLink.Field();
    bool on = false;
    if (f && !f->IsNull()) {
        if (f->DataType() == TFieldType::ftBoolean)
            on = f->AsBoolean();
        else
            on = TextMatches(ValueChecked, f->Text());
    }
    setChecked(on);
}

// Qt calls this when the user toggles the box. Edit() comes first, so a refusal leaves the mark as
// it was; the toggle comes before UpdateRecord because OnUpdateData reads isChecked().
void TDBCheckBox::nextCheckState() {
    Application.Run([&] {
        if (!FLink.Field() || !FLink.Edit()) return;
        QCheckBox::nextCheckState();
        FLink.Modify();
        FLink.UpdateRecord();
    });
}

// --- combo box -------------------------------------------------------------------

TDBComboBox::TDBComboBox(TComponent* owner, QWidget* parent) : TDBEditControl(owner, parent) {
    setEditable(false);
    FLink.OnDataChange = [this] { ShowField(); };
    FLink.OnUpdateData = [this] {
        if (TField* f = FLink.Field()) f->SetAsString(currentText());
    };
    QObject::connect(this, &QComboBox::activated, this, Guarded([this](int) {
        if (FShowing) return;
        // Kept because Edit() may cause the field to be shown again, which puts the old value back
        // into the combo; the choice is then restored before it is written.
        const QString chosen = currentText();
        if (!FLink.Edit()) {
            // The combo already shows the user's choice at this point, so a refused edit must
            // bring back the field's value.
            ShowField();
            return;
        }
        setCurrentText(chosen);
        FLink.Modify();
        FLink.UpdateRecord();
    }));
}

QStringList TDBComboBox::Items() const {
    QStringList out;
    for (int i = 0; i < count(); ++i) out << itemText(i);
    return out;
}

void TDBComboBox::SetItems(const QStringList& items) {
    FShowing = true;
    clear();
    addItems(items);
    FShowing = false;
    // Clearing the list lost the selection; the field's value is looked up again among the new
    // items.
    ShowField();
}

void TDBComboBox::ShowField() {
    FShowing = true;
    TField* f = FLink.Field();
    const QString t = f ? f->Text() : QString();
    // findText wants an exact, case-sensitive match. With items "Red" and "Blue", a field holding
    // "Green" gives -1: a fixed list then shows no selection, an editable one shows "Green" as
    // text. Blank text is not looked up at all.
    const int i = t.isEmpty() ? -1 : findText(t);
    if (isEditable() && i < 0)
        setEditText(t);
    else
        setCurrentIndex(i);
    FShowing = false;
}

// --- radio group -----------------------------------------------------------------

TDBRadioGroup::TDBRadioGroup(TComponent* owner, QWidget* parent) : TDBEditControl(owner, parent) {
    // The layout belongs to the widget and is what layout() returns in SetItems.
    new QVBoxLayout(this);
    FLink.OnDataChange = [this] { ShowField(); };
    FLink.OnActiveChange = [this] { ShowField(); };
    FLink.OnUpdateData = [this] {
        TField* f = FLink.Field();
        const int i = ItemIndex();
        if (!f) return;
        // No button checked means null, the reverse of ShowField, which checks no button for a
        // null field.
        if (i < 0) f->Clear();
        else f->SetAsString(Value(i));
    };
}

QStringList TDBRadioGroup::Items() const {
    QStringList out;
    for (const QRadioButton* b : FButtons) out << b->text();
    return out;
}

void TDBRadioGroup::SetItems(const QStringList& items) {
    // Deleting a button also takes it out of the layout and ends its connection, so only the list
    // of pointers is left to clear.
    for (QRadioButton* b : FButtons) delete b;
    FButtons.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // The group decides which button is checked, never the button itself.
        b->setAutoExclusive(false);
        layout()->addWidget(b);
        FButtons.push_back(b);
        // Without auto-exclusion a click toggles the button on its own, even off when it was on.
        // ChooseItem therefore sets all buttons again, on success as well as on refusal.
        QObject::connect(b, &QRadioButton::clicked, b, Guarded([this, i](bool) { ChooseItem(i); }));
    }
    ShowField();
}

void TDBRadioGroup::SetValues(const QStringList& values) {
    FValues = values;
    ShowField();
}

// Values may be fewer than the buttons; the rest use their captions. With items "Yes", "No",
// "Other" and values "Y", "N", index 2 gives "Other". An index without a button gives an empty
// string.
QString TDBRadioGroup::Value(int index) const {
    if (index < 0 || index >= int(FButtons.size())) return {};
    return index < FValues.size() ? FValues[index] : FButtons[size_t(index)]->text();
}

int TDBRadioGroup::ItemIndex() const {
    for (size_t i = 0; i < FButtons.size(); ++i)
        if (FButtons[i]->isChecked()) return int(i);
    return -1;
}

// An index of -1 unchecks all buttons, which works only because they are not auto-exclusive.
// setChecked doesn't emit clicked, so ChooseItem is not entered again.
void TDBRadioGroup::Check(int index) {
    for (size_t i = 0; i < FButtons.size(); ++i) FButtons[i]->setChecked(int(i) == index);
}

void TDBRadioGroup::ShowField() {
    TField* f = FLink.Field();
    int found = -1;
    if (f && !f->IsNull()) {
        const QString t = f->Text();
        // The comparison is case-sensitive and the first match wins when two buttons have the same
        // value. A value that no button has leaves all unchecked.
        for (int i = 0; i < int(FButtons.size()) && found < 0; ++i)
            if (Value(i) == t) found = i;
    }
    Check(found);
}

void TDBRadioGroup::ChooseItem(int index) {
    if (index < 0 || index >= int(FButtons.size())) return;
    if (!FLink.Field() || !FLink.Edit()) {
        ShowField();
        return;
    }
    // Set after Edit(), which may have shown the old value again, and before UpdateRecord, because
    // OnUpdateData takes the value from the checked button.
    Check(index);
    FLink.Modify();
    FLink.UpdateRecord();
}

// --- look-up combo box -----------------------------------------------------------

class TDBLookupComboBox::TListLink : public TDataLink {
public:
    explicit TListLink(TDBLookupComboBox* c) : FCombo(c) {}

protected:
    void ActiveChanged() override { FCombo->FillList(); }
    void DataSetChanged() override { FCombo->FillList(); }
    // The list is the same whichever of its rows is current, so scrolling must not rebuild it; the
    // inherited version would, through DataSetChanged.
    void DataSetScrolled() override {}
    void RecordChanged(TField* field) override {
        // Only a change to a particular field can alter a key or a shown text; a null field is
        // ignored.
        if (field) FCombo->FillList();
    }

private:
    TDBLookupComboBox* FCombo;
};

// Two links work here: FLink to the field that is written, FListLink to the dataset that supplies
// keys and texts. The combo shows texts, but the field receives the key of the chosen row.
TDBLookupComboBox::TDBLookupComboBox(TComponent* owner, QWidget* parent)
    : TDBEditControl(owner, parent), FListLink(std::make_unique<TListLink>(this)) {
    setEditable(false);
    FLink.OnDataChange = [this] { ShowField(); };
    FLink.OnActiveChange = [this] { ShowField(); };
    FLink.OnUpdateData = [this] {
        if (TField* f = FLink.Field()) f->SetValue(KeyValue());
    };
    QObject::connect(this, &QComboBox::activated, this, Guarded([this](int index) {
        if (!FShowing) ChooseItem(index);
    }));
}

// Defined here because the unique_ptr to TListLink needs the complete type to delete it, and that
// type is defined in this file.
TDBLookupComboBox::~TDBLookupComboBox() = default;

TDataSource* TDBLookupComboBox::ListSource() const { return FListLink->DataSource(); }

// This setter and those for the key and list fields each refill the list, so they may be called in
// any order; the list stays empty until the list dataset is open and both fields are found.
void TDBLookupComboBox::SetListSource(TDataSource* ds) {
    FListLink->SetDataSource(ds);
    FillList();
}

void TDBLookupComboBox::SetKeyField(const QString& f) {
    FKeyField = f;
    FillList();
}

void TDBLookupComboBox::SetListField(const QString& f) {
    FListField = f;
    FillList();
}

QVariant TDBLookupComboBox::KeyValue() const {
    const int i = currentIndex();
    return i >= 0 && i < FKeys.size() ? FKeys[i] : Null();
}

// Keeps FKeys and the items in step: entry r of both comes from displayed row r. KeyValue and
// ShowField rely on that to go from index to key and back. Rows are read without moving the list
// dataset's cursor.
void TDBLookupComboBox::FillList() {
    FShowing = true;
    clear();
    FKeys.clear();
    TDataSet* list = FListLink->DataSet();
    TField* key = list && list->Active() ? list->FindField(FKeyField) : nullptr;
    // Only the first list field is shown: "NAME;CITY" uses NAME.
    TField* shown = list && list->Active() ? list->FindField(FListField.section(QLatin1Char(';'), 0, 0).trimmed())
                                           : nullptr;
    if (key && shown) {
        const int rows = list->DisplayRowCount();
        for (int r = 0; r < rows; ++r) {
            FKeys << list->ValueAt(r, key);
            addItem(list->DisplayTextAt(r, shown));
        }
    }
    FShowing = false;
    ShowField();
}

void TDBLookupComboBox::ShowField() {
    FShowing = true;
    TField* f = FLink.Field();
    int found = -1;
    if (f && !f->IsNull()) {
        const QString t = f->AsString();
        // Keys are compared as text, so an integer 5 matches a key held as another integer type or
        // as "5". Null keys are skipped, as their text could otherwise equal that of an empty
        // string field. Of duplicate keys the first row is selected.
        for (int i = 0; i < FKeys.size() && found < 0; ++i)
            if (!VarIsClear(FKeys[i]) && FKeys[i].toString() == t) found = i;
    }
    setCurrentIndex(found);
    FShowing = false;
}

void TDBLookupComboBox::ChooseItem(int index) {
    if (index < 0 || index >= FKeys.size()) return;
    if (!FLink.Field() || !FLink.Edit()) {
        ShowField();
        return;
    }
    FShowing = true;
    // Selects the row again in case Edit() put back the old one; KeyValue reads the current index
    // when OnUpdateData runs.
    setCurrentIndex(index);
    FShowing = false;
    FLink.Modify();
    FLink.UpdateRecord();
}

// --- grid ------------------------------------------------------------------------

class TDBGrid::TGridLink : public TDataLink {
public:
    explicit TGridLink(TDBGrid* g) : FGrid(g) {}
    TDBGrid* FGrid;

protected:
    void ActiveChanged() override { FGrid->ResetModel(); }
    void DataSetChanged() override {
        FGrid->ResetModel();
        FGrid->SyncCurrentRow();
    }
    void LayoutChanged() override { DataSetChanged(); }
    void DataSetScrolled() override { FGrid->SyncCurrentRow(); }
    void RecordChanged(TField*) override {
        if (TDataSet* ds = DataSet()) FGrid->FModel->RowChanged(ds->DisplayCurrentRow());
    }
    void EditingChanged() override {
        if (TDataSet* ds = DataSet()) FGrid->FModel->RowChanged(ds->DisplayCurrentRow());
    }
};

class TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TDBGrid* g) : QStyledItemDelegate(g), FGrid(g), FViewport(g->viewport()) {
        FViewport->installEventFilter(this);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        Application.Run([&] { FGrid->DrawColumnCell(p, option, index); });
        PaintEditButton(p, index);
    }
    // The default drawing: the value in the cell's font and alignment. A
    // brush the caller put into the option fills the cell instead of the
    // column's colour.
    void PaintDefault(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (option.backgroundBrush.style() != Qt::NoBrush) opt.backgroundBrush = option.backgroundBrush;
        const QWidget* w = opt.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
    }

protected:
    // The cell button: a press and a release on it run OnEditButtonClick;
    // they (and a double click on it) never reach the cell.
    bool eventFilter(QObject* watched, QEvent* e) override {
        // The delegate also filters the cell editors' events. The viewport's
        // own events also come while the grid is being destroyed: only mouse
        // presses and releases touch the grid.
        if (watched != FViewport) return QStyledItemDelegate::eventFilter(watched, e);
        const QEvent::Type t = e->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick)
            return false;
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton) return false;
        const QPoint pos = me->position().toPoint();
        const QModelIndex at = FGrid->indexAt(pos);
        const bool onButton = FGrid->EditButtonRect(at).contains(pos);
        if (t == QEvent::MouseButtonPress) {
            FPressed = onButton ? QPersistentModelIndex(at) : QPersistentModelIndex();
            if (onButton) FGrid->viewport()->update(FGrid->EditButtonRect(at));
            return onButton;
        }
        if (t == QEvent::MouseButtonDblClick) return onButton;
        const bool pressed = FPressed.isValid() && onButton && QModelIndex(FPressed) == at;
        FPressed = QPersistentModelIndex();
        if (pressed && FGrid->OnEditButtonClick) Application.Run([&] { FGrid->OnEditButtonClick(); });
        return pressed;
    }

private:
    void PaintEditButton(QPainter* p, const QModelIndex& index) const {
        const QRect r = FGrid->EditButtonRect(index);
        if (r.isEmpty()) return;
        QStyleOptionButton b;
        b.initFrom(FGrid->viewport());
        b.rect = r;
        b.text = QStringLiteral("...");
        b.state |= QStyle::State_Raised;
        if (FPressed.isValid() && QModelIndex(FPressed) == index) b.state |= QStyle::State_Sunken;
        FGrid->style()->drawControl(QStyle::CE_PushButton, &b, p, FGrid->viewport());
    }

    TDBGrid* FGrid;
    QObject* FViewport;
    QPersistentModelIndex FPressed;
};

TDataSetModel::TDataSetModel(TDBGrid* grid) : FGrid(grid) {}

// The field is looked up by name on each call rather than kept, so no pointer outlives a field
// that the dataset replaced. Null means a closed dataset or a column without a matching field.
TField* TDataSetModel::FieldAt(int column) const {
    TDataSet* ds = FGrid->DataSet();
    if (!ds || !ds->Active()) return nullptr;
    return ds->FindField(FGrid->VisibleColumn(column).FieldName);
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows; Qt expects 0 for a valid parent, here and in columnCount.
    if (parent.isValid()) return 0;
    TDataSet* ds = FGrid->DataSet();
    return ds && FGrid->FLink->Active() ? ds->DisplayRowCount() : 0;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return FGrid->FLink->Active() ? FGrid->VisibleColumnCount() : 0;
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    TDataSet* ds = FGrid->DataSet();
    TField* f = FieldAt(index.column());
    if (!ds || !f) return {};
    if (role == Qt::DisplayRole) {
        QString t;
        Application.Run([&] { t = ds->DisplayTextAt(index.row(), f); });
        return t;
    }
    if (role == Qt::EditRole) {
        const QVariant v = ds->ValueAt(index.row(), f);
        return VarIsNull(v) ? QVariant(QString()) : v;
    }
    if (role == Qt::BackgroundRole) {
        const QColor c = FGrid->VisibleColumn(index.column()).Color;
        if (c.isValid()) return c;
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(FieldAlignment(f) | Qt::AlignVCenter);
    return {};
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Vertical) return {};
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment a = FGrid->VisibleColumn(section).TitleAlignment;
        return a ? QVariant(int(a)) : QVariant();
    }
    if (role != Qt::DisplayRole) return {};
    const TColumn c = FGrid->VisibleColumn(section);
    if (!c.Title.isEmpty()) return c.Title;
    TField* f = FieldAt(section);
    return f ? f->DisplayLabel() : c.FieldName;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    TField* f = FieldAt(index.column());
    // Grid, field and column must all allow the change. Blobs are never edited in a cell.
    if (!FGrid->ReadOnly && f && f->CanModify() && !FGrid->VisibleColumn(index.column()).ReadOnly && !f->IsBlob())
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole) return false;
    TDataSet* ds = FGrid->DataSet();
    TField* f = FieldAt(index.column());
    if (!ds || !f) return false;
    bool ok = false;
    Application.Run([&] {
        // SetText works on the active record, so the cursor must be on the edited row first.
        // Moving there posts pending edits of another row.
        ds->GotoDisplayRow(index.row());
        if (!FGrid->FLink->Edit()) return;
        f->SetText(value.toString());
        // Reached only once SetText has accepted the text; a refused edit or a raised error leaves
        // ok false.
        ok = true;
    });
    return ok;
}

// The view forgets its current index and selection here; callers that need them follow with
// SyncCurrentRow.
void TDataSetModel::Reset() {
    beginResetModel();
    endResetModel();
}

void TDataSetModel::RowChanged(int row) {
    if (row < 0 || row >= rowCount()) return;
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

TDBGrid::TDBGrid(TComponent* owner, QWidget* parent) : QTableView(parent), TComponent(owner) {
    if (parent) SetOwnerDeletes(false);
    FModel = std::make_unique<TDataSetModel>(this);
    FLink = std::make_unique<TGridLink>(this);
    setModel(FModel.get());
    FDelegate = new TGridDelegate(this);
    setItemDelegate(FDelegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // A title wider than its column is cut, never shortened with an ellipsis.
    horizontalHeader()->setTextElideMode(Qt::ElideNone);
    WatchTitleRow();
    QObject::connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                     Guarded([this](const QModelIndex& cur, const QModelIndex&) {
                         if (FSyncing || !cur.isValid()) return;
                         if (TDataSet* ds = DataSet()) ds->GotoDisplayRow(cur.row());
                     }));
}

TDBGrid::~TDBGrid() {
    // The link goes first so that dataset events can't reach a grid being torn down. The view then
    // lets go of the model, which as a member is destroyed before the QTableView base.
    FLink->SetDataSource(nullptr);
    setModel(nullptr);
}

TDataSource* TDBGrid::DataSource() const { return FLink->DataSource(); }
TDataSet* TDBGrid::DataSet() const { return FLink->DataSet(); }

void TDBGrid::SetDataSource(TDataSource* ds) {
    FLink->SetDataSource(ds);
    ResetModel();
    SyncCurrentRow();
}

void TDBGrid::ColumnsChanged() {
    // New columns: the widths they set replace any given before.
    FWidths.clear();
    ResetModel();
    SyncCurrentRow();
}

void TDBGrid::SetTitleRow(QHeaderView* header) {
    setHorizontalHeader(header);
    WatchTitleRow();
}

void TDBGrid::WatchTitleRow() {
    // A width given to a column (by the user or in code) outlives the
    // dataset's next open, refresh or close.
    QObject::connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (FApplyingWidths || section >= FModel->columnCount()) return;
        const QString name = VisibleColumn(section).FieldName.toUpper();
        if (!name.isEmpty()) FWidths[name] = size;
    });
}

void TDBGrid::ResetModel() {
    // The header forgets its section sizes when the model resets.
    FApplyingWidths = true;
    FModel->Reset();
    FApplyingWidths = false;
    ApplyColumnWidths();
}

void TDBGrid::ApplyColumnWidths() {
    FApplyingWidths = true;
    const int n = FModel->columnCount();
    for (int i = 0; i < n; ++i) {
        const TColumn c = VisibleColumn(i);
        const auto given = FWidths.find(c.FieldName.toUpper());
        setColumnWidth(i, given != FWidths.end() ? given->second : c.Width >= 0 ? c.Width : DefaultColumnWidth(i));
    }
    FApplyingWidths = false;
}

int TDBGrid::DefaultColumnWidth(int i) const {
    TField* f = FModel->FieldAt(i);
    if (!f) return horizontalHeader()->defaultSectionSize();
    int chars = f->DisplayWidth;
    if (chars <= 0) {
        switch (f->DataType()) {
        case TFieldType::ftSmallint: chars = 6; break;
        case TFieldType::ftInteger: chars = 11; break;
        case TFieldType::ftBoolean: chars = 5; break;
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftFloat: chars = 10; break;
        case TFieldType::ftDateTime: chars = 18; break;
        default: chars = IsStringType(f->DataType()) && !f->IsBlob() && f->Size() > 0 ? f->Size() : 10; break;
        }
        chars = std::min(chars, kMaxDefaultChars);
    }
    const int cell = chars * fontMetrics().horizontalAdvance(QLatin1Char('0')) + 8;
    return std::max(cell, horizontalHeader()->sectionSizeHint(i));
}

void TDBGrid::FitColumns() {
    QHeaderView* header = horizontalHeader();
    for (int i = 0; i < VisibleColumnCount(); ++i) {
        const int set = VisibleColumn(i).Width;
        const int fit = std::max(header->sectionSizeHint(i), sizeHintForColumn(i));
        // A set width acts as a minimum: with Width 80, a title needing 60 and cells needing 120,
        // the column gets 120.
        setColumnWidth(i, std::max(set, fit));
    }
}

int TDBGrid::VisibleColumnCount() const {
    int n = 0;
    // Defined columns replace the dataset's fields entirely: if all of them are hidden the count
    // is 0, with no fallback to the fields.
    if (!FColumns.empty()) {
        for (const auto& c : FColumns) n += c.Visible ? 1 : 0;
        return n;
    }
    TDataSet* ds = DataSet();
    if (!ds) return 0;
    for (auto* f : ds->Fields()) n += f->Visible ? 1 : 0;
    return n;
}

// The index counts visible columns only, by the same rules as VisibleColumnCount. With A hidden
// and B and C visible, VisibleColumn(1) passes over A without counting, takes i from 1 to 0 at B
// and returns C. An index past the end gives an empty column.
TColumn TDBGrid::VisibleColumn(int i) const {
    if (!FColumns.empty()) {
        for (const auto& c : FColumns)
            if (c.Visible && i-- == 0) return c;
        return {};
    }
    TDataSet* ds = DataSet();
    if (!ds) return {};
    for (auto* f : ds->Fields())
        if (f->Visible && i-- == 0) {
            TColumn c;
            c.FieldName = f->FieldName();
            return c;
        }
    return {};
}

TField* TDBGrid::SelectedField() const {
    const QModelIndex cur = currentIndex();
    // Without a current cell the first visible column stands in.
    return FModel->FieldAt(cur.isValid() ? cur.column() : 0);
}

bool TDBGrid::IsCurrentRow(int row) const {
    TDataSet* ds = DataSet();
    return ds && row == ds->DisplayCurrentRow();
}

void TDBGrid::DrawColumnCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) {
    // A handler takes over the whole cell; the default painting is not done beneath it.
    if (OnDrawColumnCell) {
        OnDrawColumnCell(p, option.rect, index.row(), index.column(), IsCurrentRow(index.row()));
        return;
    }
    DefaultDrawColumnCell(p, option, index);
}

void TDBGrid::DefaultDrawColumnCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) {
    FDelegate->PaintDefault(p, option, index);
}

QRect TDBGrid::EditButtonRect(const QModelIndex& index) const {
    if (ReadOnly || !index.isValid() || index != currentIndex() ||
        VisibleColumn(index.column()).ButtonStyle != cbsEllipsis)
        return {};
    const QRect cell = visualRect(index);
    const int w = std::min(cell.height(), style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

void TDBGrid::SyncCurrentRow() {
    TDataSet* ds = DataSet();
    if (!ds || !FLink->Active()) return;
    const int row = ds->DisplayCurrentRow();
    if (row < 0) return;
    FSyncing = true;
    // The selected column is kept, so following the dataset only changes the row; after a reset it
    // falls back to 0.
    const int col = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(FModel->index(row, col));
    FSyncing = false;
    // Repaints all visible cells, since a drawing handler is told whether its row is current and
    // both the old and the new row may look different.
    viewport()->update();
}
