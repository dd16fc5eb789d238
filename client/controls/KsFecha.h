#pragma once
// The date button: a speed button that opens the calendar pop-up and hands
// the chosen date back as short-date text, in Fecha and, when the button is
// linked to a dataset field, in that field. The form's OnClick runs last.
// A cancelled pick leaves "Unknown" in Fecha and the field untouched.
#include "core/Component.h"
#include "dataset/DB.h"

#include <QString>
#include <QToolButton>
#include <memory>

class TKsFecha : public QToolButton, public TComponent {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TKsFecha)
    explicit TKsFecha(TComponent* aowner = nullptr, QWidget* parent = nullptr);
    ~TKsFecha() override;

    QString Fecha;
    QString DatField() const { return FDataLink->FieldName(); }
    void SetDatField(const QString& name) { FDataLink->SetFieldName(name); }
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* ds) { FDataLink->SetDataSource(ds); }
    TDataSource* PublishedDataSource() const override { return DataSource(); }
    TFieldDataLink& DataLink() { return *FDataLink; }

    // The form's click handler, run at the end of the pick.
    TNotifyEvent OnClick;
    // The pick (also what a press of the button runs).
    void Click();

    // What shows the calendar: tests and callers may replace it; the default
    // creates a TCorvaneDate owned by the button's owner, calls GetDate and
    // frees it.
    static void PedirFecha(TComponent* owner, QString& texto);

private:
    std::unique_ptr<TFieldDataLink> FDataLink;
};
