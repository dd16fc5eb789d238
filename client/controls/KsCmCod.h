#pragma once
// A combo box whose items stand for codes: line i of Codigos is the code of
// line i of the items. The owner fills both lists and keeps them in step.
#include "core/Component.h"
#include <QComboBox>
#include <QStringList>

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// Gives a combo box the look of a style: the simple and drop-down styles
// have an edit part (where typed text never becomes an item), the others
// only the list. The item shown stays.
void ApplyComboStyle(QComboBox* combo, TComboBoxStyle style);

class TKsCmbCodigo : public QComboBox, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
public:
    VESTREL_COMPONENT(TKsCmbCodigo)
    explicit TKsCmbCodigo(TComponent* owner = nullptr, QWidget* parent = nullptr);
    ~TKsCmbCodigo() override;

    // The codes, parallel to Items. Assigning copies the lines.
    const QStringList& Codigos() const { return FCodigos; }
    void SetCodigos(const QStringList& codes) { FCodigos = codes; }
    QStringList& CodigosRef() { return FCodigos; }
    // The code at `index`; an index outside Codigos (or -1) reads as "".
    QString Codigo(int index) const { return FCodigos.value(index); }
    // The code of the selected item ("" when nothing is selected or the
    // selection has no code).
    QString CodigoActual() const { return Codigo(currentIndex()); }

    QStringList Items() const;
    void SetItems(const QStringList& items);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int i) { setCurrentIndex(i); }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& h) { setToolTip(h); }
    // Drop-down (with an edit part) unless set otherwise, as the platform's
    // combo box.
    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle style);

private:
    QStringList FCodigos;
    TComboBoxStyle FStyle = csDropDown;
};
