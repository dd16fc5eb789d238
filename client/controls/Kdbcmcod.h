#pragma once
// The data-bound code combo box: shows the item whose code (the Codigos line
// at the same index) is the value of a dataset field, and writes the code of
// the item the user chooses back into the field. Showing a record never puts
// the dataset into edit state; only the user's choice does.
#include "controls/KsCmCod.h"
#include "core/Component.h"
#include <QComboBox>
#include <QStringList>
#include <functional>
#include <memory>

class TDataSource;
class TField;
class TFieldDataLink;


class TDBCmbCodigoBox : public QComboBox, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
public:
    VESTREL_COMPONENT(TDBCmbCodigoBox)
    explicit TDBCmbCodigoBox(TComponent* owner = nullptr, QWidget* parent = nullptr);
    ~TDBCmbCodigoBox() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* ds);
    QString DataField() const;
    void SetDataField(const QString& name);
    TDataSource* PublishedDataSource() const override { return DataSource(); }
    bool PublishedDataField(QString& field) const override {
        field = DataField();
        return true;
    }
    bool ReadOnly() const;
    void SetReadOnly(bool v);
    TField* Field() const;
    // The data link, as a containing grid asks for it.
    TFieldDataLink* DataLink() const { return FDataLink.get(); }

    // Setting either list copies the lines and shows the field's value again.
    QStringList Items() const;
    void SetItems(const QStringList& items);
    const QStringList& Codigos() const { return FCodigos; }
    void SetCodigos(const QStringList& codes);

    // The Codigos line at the selection; "" when nothing is selected or the
    // selection has no code.
    QString CurrentCode() const { return FCodigos.value(currentIndex()); }

    QString Hint() const { return toolTip(); }
    void SetHint(const QString& h) { setToolTip(h); }

    TComboBoxStyle Style() const { return FStyle; }
    // The simple and drop-down styles have an edit part, read-only unless
    // the field is being edited; the others show only the list. Raises
    // EDatabaseError "Valor no asignado" for the simple style while a
    // containing grid fixes the data source.
    void SetStyle(TComboBoxStyle style);

    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int n) { setMaxVisibleItems(n); }

    // What a user's choice of item `index` does (also behind the list's
    // activation): asks for edit state, selects and flags the change; the
    // code reaches the field when the control is left or the record posted.
    // Without edit state the choice is dropped and the list opens again.
    void ChooseItem(int index);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showPopup() override;

private:
    void DataChange();
    void ShowFieldValue();
    void UpdateData();
    void SelectIndex(int index);
    // Runs a change the user makes (a key, the wheel) once the dataset is in
    // edit state, and flags it; false when it cannot edit.
    bool UserChange(const std::function<void()>& act);
    void ReopenList();
    void EditingChange();
    std::unique_ptr<TFieldDataLink> FDataLink;
    QStringList FCodigos;
    bool FShowing = false;
    TComboBoxStyle FStyle = csDropDown;
};
