#pragma once
// Data-aware controls on Qt widgets: each shows one field of its data
// source's dataset and hands what the user types back through a field data
// link; the grid shows the dataset through a table model.
#include "dataset/DB.h"
#include <QAbstractTableModel>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <functional>
#include <map>
#include <memory>

// What every single-field control shares.
class TDBControlLink : public TFieldDataLink {
public:
    TDataSource* Source() const { return DataSource(); }
};

// A Qt widget bound to one field of its data source's dataset through FLink.
template <class TWidget>
class TDBFieldControl : public TWidget, public TComponent {
public:
    TDataSource* DataSource() const { return FLink.DataSource(); }
    void SetDataSource(TDataSource* ds) { FLink.SetDataSource(ds); }
    QString DataField() const { return FLink.FieldName(); }
    void SetDataField(const QString& f) { FLink.SetFieldName(f); }
    TField* Field() const { return FLink.Field(); }
    TDataSource* PublishedDataSource() const override { return DataSource(); }
    bool PublishedDataField(QString& field) const override {
        field = DataField();
        return true;
    }

protected:
    // Owned by its parent widget when it has one, else by its owner component.
    TDBFieldControl(TComponent* owner, QWidget* parent) : TWidget(parent), TComponent(owner) {
        if (parent) SetOwnerDeletes(false);
    }
    TDBControlLink FLink;
};

// A field control through which the user may change the field.
template <class TWidget>
class TDBEditControl : public TDBFieldControl<TWidget> {
public:
    bool ReadOnly() const { return this->FLink.ReadOnly; }
    void SetReadOnly(bool v) { this->FLink.ReadOnly = v; }
    TFieldDataLink& DataLink() { return this->FLink; }

protected:
    using TDBFieldControl<TWidget>::TDBFieldControl;
};

class TDBEdit : public TDBEditControl<QLineEdit> {
public:
    VESTREL_COMPONENT(TDBEdit)
    explicit TDBEdit(TComponent* owner = nullptr, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void ShowField();
};

// A label that shows a field's display text.
class TDBText : public TDBFieldControl<QLabel> {
public:
    VESTREL_COMPONENT(TDBText)
    explicit TDBText(TComponent* owner = nullptr, QWidget* parent = nullptr);
};

class TDBMemo : public TDBEditControl<QPlainTextEdit> {
public:
    VESTREL_COMPONENT(TDBMemo)
    explicit TDBMemo(TComponent* owner = nullptr, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool FShowing = false;
};

class TDBCheckBox : public TDBEditControl<QCheckBox> {
public:
    VESTREL_COMPONENT(TDBCheckBox)
    explicit TDBCheckBox(TComponent* owner = nullptr, QWidget* parent = nullptr);
    // Texts that mean checked / unchecked in a text field (';' separates choices).
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");

protected:
    void nextCheckState() override;

private:
    void ShowField();
};

class TDBComboBox : public TDBEditControl<QComboBox> {
public:
    VESTREL_COMPONENT(TDBComboBox)
    explicit TDBComboBox(TComponent* owner = nullptr, QWidget* parent = nullptr);
    QStringList Items() const;
    void SetItems(const QStringList& items);

private:
    void ShowField();
    bool FShowing = false;
};

// A group of radio buttons, one per item: the button whose value (Values at
// the same index, else the item's caption) equals the field's text is checked;
// clicking a button writes its value into the field.
class TDBRadioGroup : public TDBEditControl<QGroupBox> {
public:
    VESTREL_COMPONENT(TDBRadioGroup)
    explicit TDBRadioGroup(TComponent* owner = nullptr, QWidget* parent = nullptr);

    QString Caption() const { return title(); }
    void SetCaption(const QString& c) { setTitle(c); }
    QStringList Items() const;
    void SetItems(const QStringList& items);
    const QStringList& Values() const { return FValues; }
    void SetValues(const QStringList& values);
    // The checked button; -1 when none is.
    int ItemIndex() const;
    // What a click on button `index` does: asks for edit state, checks it,
    // writes its value.
    void ChooseItem(int index);
    QString Value(int index) const;

private:
    void ShowField();
    void Check(int index);
    std::vector<class QRadioButton*> FButtons;
    QStringList FValues;
};

// A combo box that shows, for the key held in its field, the ListField text
// of the list dataset's row whose KeyField has that key; choosing an item
// writes that row's key into the field. ListField may name several fields
// ("A;B"): the first is the shown text.
class TDBLookupComboBox : public TDBEditControl<QComboBox> {
public:
    VESTREL_COMPONENT(TDBLookupComboBox)
    explicit TDBLookupComboBox(TComponent* owner = nullptr, QWidget* parent = nullptr);
    ~TDBLookupComboBox() override;

    TDataSource* ListSource() const;
    void SetListSource(TDataSource* ds);
    QString KeyField() const { return FKeyField; }
    void SetKeyField(const QString& f);
    QString ListField() const { return FListField; }
    void SetListField(const QString& f);
    // The key of the shown item (Null() when none).
    QVariant KeyValue() const;
    // The keys of the list, in item order.
    const QVariantList& Keys() const { return FKeys; }
    // What choosing item `index` does: asks for edit state, writes its key.
    void ChooseItem(int index);

private:
    class TListLink;
    void FillList();
    void ShowField();
    std::unique_ptr<TListLink> FListLink;
    QString FKeyField, FListField;
    QVariantList FKeys;
    bool FShowing = false;
};

// ---------------------------------------------------------------------------
// The grid

// A column's cell button: cbsEllipsis shows "..." at the right of the
// current cell; pressing it runs the grid's OnEditButtonClick.
enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };

struct TColumn {
    QString FieldName;
    QString Title;       // empty: the field's display label
    int Width = -1;      // pixels; -1: the view's default
    bool Visible = true;
    QColor Color;        // invalid: the grid's colour
    bool ReadOnly = false;
    Qt::Alignment TitleAlignment = {};  // empty: the header's default
    TColumnButtonStyle ButtonStyle = cbsAuto;
};

class TDBGrid;

// The dataset as rows and columns: one row per record as the grid shows it
// (the record being inserted included), one column per visible field.
class TDataSetModel : public QAbstractTableModel {
public:
    explicit TDataSetModel(TDBGrid* grid);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void Reset();
    void RowChanged(int row);
    TField* FieldAt(int column) const;

private:
    TDBGrid* FGrid;
};

class TDBGrid : public QTableView, public TComponent {
public:
    VESTREL_COMPONENT(TDBGrid)
    explicit TDBGrid(TComponent* owner = nullptr, QWidget* parent = nullptr);
    ~TDBGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* ds);
    TDataSet* DataSet() const;
    TDataSource* PublishedDataSource() const override { return DataSource(); }
    bool ReadOnly = false;
    // Persistent columns; empty: one column per visible field.
    std::vector<TColumn>& Columns() { return FColumns; }
    void ColumnsChanged();
    // Widens each visible column to its title and to the widest text it
    // shows now; a column never gets narrower than its set width.
    void FitColumns();
    // The width of a visible column that has none set: its field's display
    // width in characters of the grid's font (strings: their size, at most
    // kMaxDefaultChars), and never narrower than its title.
    int DefaultColumnWidth(int i) const;
    static constexpr int kMaxDefaultChars = 40;
    TField* SelectedField() const;
    TDataSetModel* Model() const { return FModel.get(); }
    // The visible columns as shown (persistent ones, or one per visible field).
    int VisibleColumnCount() const;
    TColumn VisibleColumn(int i) const;

    // Paints one data cell; when set it replaces the default painting.
    std::function<void(QPainter*, const QRect&, int row, int column, bool current)> OnDrawColumnCell;
    // Paints one data cell (row: the displayed row, record number row + 1):
    // OnDrawColumnCell when set, else the default painting. Derived grids
    // override it and may call DefaultDrawColumnCell.
    virtual void DrawColumnCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index);
    void DefaultDrawColumnCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index);
    bool IsCurrentRow(int row) const;
    // The ellipsis button of the current cell of a cbsEllipsis column was pressed.
    std::function<void()> OnEditButtonClick;
    // Where the cell's button is, in viewport coordinates; empty when the cell shows none.
    QRect EditButtonRect(const QModelIndex& index) const;

protected:
    // Replaces the title row; the widths given to its sections are kept as
    // with the grid's own.
    void SetTitleRow(QHeaderView* header);

private:
    friend class TDataSetModel;
    class TGridLink;
    void WatchTitleRow();
    void SyncCurrentRow();
    // Rebuilds the model from the dataset, then gives each column its width
    // again: the one it was resized to, else its set width, else the default.
    void ResetModel();
    void ApplyColumnWidths();
    // Widths columns were given since the columns were last set (by the
    // user, by FitColumns or by the form), by field name in upper case.
    std::map<QString, int> FWidths;
    bool FApplyingWidths = false;
    std::unique_ptr<TGridLink> FLink;
    std::unique_ptr<TDataSetModel> FModel;
    class TGridDelegate* FDelegate = nullptr;
    std::vector<TColumn> FColumns;
    bool FSyncing = false;
};
