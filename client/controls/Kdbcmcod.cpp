#include "controls/Kdbcmcod.h"
#include "core/Application.h"
#include "dataset/DB.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

TDBCmbCodigoBox::TDBCmbCodigoBox(TComponent* owner, QWidget* parent)
    : QComboBox(parent), TComponent(owner), FDataLink(std::make_unique<TFieldDataLink>()) {
    if (parent) SetOwnerDeletes(false);
    setMaxVisibleItems(8);
    FDataLink->OnDataChange = [this] { DataChange(); };
    FDataLink->OnUpdateData = [this] { UpdateData(); };
    FDataLink->OnEditingChange = [this] { EditingChange(); };
    SetStyle(csDropDown);
    // The user's choice from the list (never a programmatic selection).
    QObject::connect(this, &QComboBox::activated, this, Guarded([this](int index) { ChooseItem(index); }));
}

TDBCmbCodigoBox::~TDBCmbCodigoBox() {
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FDataLink->OnEditingChange = nullptr;
    FDataLink->SetDataSource(nullptr);
}

TDataSource* TDBCmbCodigoBox::DataSource() const { return FDataLink->DataSource(); }
void TDBCmbCodigoBox::SetDataSource(TDataSource* ds) {
    FDataLink->SetDataSource(ds);
    DataChange();
}
QString TDBCmbCodigoBox::DataField() const { return FDataLink->FieldName(); }
void TDBCmbCodigoBox::SetDataField(const QString& name) { FDataLink->SetFieldName(name); }
bool TDBCmbCodigoBox::ReadOnly() const { return FDataLink->ReadOnly; }
void TDBCmbCodigoBox::SetReadOnly(bool v) { FDataLink->ReadOnly = v; }
TField* TDBCmbCodigoBox::Field() const { return FDataLink->Field(); }

QStringList TDBCmbCodigoBox::Items() const {
    QStringList out;
    for (int i = 0; i < count(); ++i) out << itemText(i);
    return out;
}

// Qt selects the first entry when items are added to an empty list, hence the reset to -1 before
// DataChange looks up the field's value. Signals stay blocked so that listeners do not see these
// passing states.
void TDBCmbCodigoBox::SetItems(const QStringList& items) {
    const bool blocked = blockSignals(true);
    clear();
    addItems(items);
    setCurrentIndex(-1);
    blockSignals(blocked);
    DataChange();
}

// Codes and items are paired by position, so both lists need the same order.
void TDBCmbCodigoBox::SetCodigos(const QStringList& codes) {
    FCodigos = codes;
    // Show the field's value again under the new codes.
    SelectIndex(-1);
    DataChange();
}

// Selection made by code: signals are blocked and FShowing is raised for its duration, and the
// former blocking state is restored so that nested use works.
void TDBCmbCodigoBox::SelectIndex(int index) {
    if (index == currentIndex()) return;
    FShowing = true;
    const bool blocked = blockSignals(true);
    setCurrentIndex(index);
    blockSignals(blocked);
    FShowing = false;
    update();
}

void TDBCmbCodigoBox::DataChange() {
    TField* f = FDataLink->Field();
    const QString text = f ? f->EditText() : QString();
    // Nothing to do when the code is already shown, except that an empty value must still clear a
    // selected item.
    if (text == CurrentCode() && !(text.isEmpty() && currentIndex() >= 0)) return;
    // With codes A, I, P a field value "I" selects 1; an unknown "X" gives -1, no selection.
    SelectIndex(text.isEmpty() ? -1 : int(FCodigos.indexOf(text)));
}

void TDBCmbCodigoBox::ShowFieldValue() {
    TField* f = FDataLink->Field();
    const QString text = f ? f->EditText() : QString();
    SelectIndex(text.isEmpty() ? -1 : int(FCodigos.indexOf(text)));
}

void TDBCmbCodigoBox::UpdateData() {
    if (TField* f = FDataLink->Field()) f->SetEditText(CurrentCode());
}

void TDBCmbCodigoBox::SetStyle(TComboBoxStyle style) {
    if (style == csSimple && FDataLink->DataSourceFixed) throw EDatabaseError(QStringLiteral("Valor no asignado"));
    FStyle = style;
    ApplyComboStyle(this, style);
    EditingChange();
}

void TDBCmbCodigoBox::EditingChange() {
    if (QLineEdit* edit = lineEdit()) edit->setReadOnly(!FDataLink->Editing());
}

void TDBCmbCodigoBox::ReopenList() {
    // Calls the base version because the override would request edit state again, which has just
    // been refused.
    if (FStyle != csSimple) QComboBox::showPopup();
}

void TDBCmbCodigoBox::ChooseItem(int index) {
    if (!FDataLink->Edit()) {
        // Not editable: the choice is dropped, the field's value shown and
        // the list offered again.
        ShowFieldValue();
        ReopenList();
        return;
    }
    // Selects again in case entering edit state made the link redisplay the field's old value;
    // otherwise this does nothing.
    SelectIndex(index);
    FDataLink->Modify();
}

void TDBCmbCodigoBox::showPopup() {
    Application.Run([&] {
        // The result is ignored: the list opens even when editing is refused, and ChooseItem then
        // rejects the choice.
        FDataLink->Edit();
        QComboBox::showPopup();
    });
}

bool TDBCmbCodigoBox::UserChange(const std::function<void()>& act) {
    // Asks for edit state first; without it the change is swallowed.
    if (!FDataLink->Edit()) return false;
    // Taken after Edit, which may itself move the selection. A key that changes nothing, such as
    // Down on the last item, does not mark the field as modified.
    const int before = currentIndex();
    act();
    if (currentIndex() != before) FDataLink->Modify();
    return true;
}

void TDBCmbCodigoBox::keyPressEvent(QKeyEvent* e) {
    Application.Run([&] {
        if (e->key() == Qt::Key_Escape) {
            // Restore the field's value.
            FDataLink->Reset();
            ShowFieldValue();
            if (QLineEdit* edit = lineEdit()) edit->selectAll();
            e->accept();
            return;
        }
        const bool selects = e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp ||
                             e->key() == Qt::Key_PageDown || e->key() == Qt::Key_Home || e->key() == Qt::Key_End ||
                             e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete ||
                             e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) ||
                             (!e->text().isEmpty() && e->text().at(0).unicode() >= 32);
        if (!selects) {
            QComboBox::keyPressEvent(e);
            return;
        }
        const QString typed = e->text();
        if (!typed.isEmpty() && typed.at(0).unicode() >= 32) {
            // A character the field does not take is refused with a beep.
            TField* f = FDataLink->Field();
            if (f && !f->IsValidChar(typed.at(0))) {
                QApplication::beep();
                e->accept();
                return;
            }
        }
        if (!UserChange([&] { QComboBox::keyPressEvent(e); })) e->accept();  // swallowed
    });
}

void TDBCmbCodigoBox::wheelEvent(QWheelEvent* e) {
    Application.Run([&] {
        // The wheel passes the same gate as the keys; accepting a refused event keeps it from
        // scrolling the parent.
        if (!UserChange([&] { QComboBox::wheelEvent(e); })) e->accept();
    });
}

void TDBCmbCodigoBox::focusOutEvent(QFocusEvent* e) {
    Application.Run([&] {
        QComboBox::focusOutEvent(e);
        try {
            // If the update fails, focus returns to the control so the user can correct the value,
            // and the exception continues to Application.Run.
            FDataLink->UpdateRecord();
        } catch (...) {
            setFocus();
            throw;
        }
    });
}
