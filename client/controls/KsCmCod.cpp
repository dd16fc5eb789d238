#include "controls/KsCmCod.h"

void ApplyComboStyle(QComboBox* combo, TComboBoxStyle style) {
    const bool editPart = style == csDropDown || style == csSimple;
    if (editPart == combo->isEditable()) return;
    const int shown = combo->currentIndex();
    const bool blocked = combo->blockSignals(true);
    combo->setEditable(editPart);
    if (editPart) {
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
    }
    combo->setCurrentIndex(shown);
    combo->blockSignals(blocked);
}

TKsCmbCodigo::TKsCmbCodigo(TComponent* owner, QWidget* parent) : QComboBox(parent), TComponent(owner) {
    if (parent) SetOwnerDeletes(false);
    ApplyComboStyle(this, FStyle);
}

void TKsCmbCodigo::SetStyle(TComboBoxStyle style) {
    FStyle = style;
    ApplyComboStyle(this, style);
}

TKsCmbCodigo::~TKsCmbCodigo() = default;

QStringList TKsCmbCodigo::Items() const {
    QStringList out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i) out << itemText(i);
    return out;
}

void TKsCmbCodigo::SetItems(const QStringList& items) {
    // Like the platform's list assignment: the old lines go, and with them
    // the selection.
    const bool wasBlocked = blockSignals(true);
    clear();
    addItems(items);
    setCurrentIndex(-1);
    blockSignals(wasBlocked);
}
