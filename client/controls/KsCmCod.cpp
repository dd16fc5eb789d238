#include "controls/KsCmCod.h"

TKsCmbCodigo::TKsCmbCodigo(TComponent* owner, QWidget* parent) : QComboBox(parent), TComponent(owner) {
    if (parent) SetOwnerDeletes(false);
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
