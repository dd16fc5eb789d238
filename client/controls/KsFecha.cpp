#include "controls/KsFecha.h"

#include "core/FormatSettings.h"
#include "resources/Glyphs.h"
#include "controls/UDateInfo.h"

#include <QIcon>
#include <memory>

TKsFecha::TKsFecha(TComponent* aowner, QWidget* parent)
    : QToolButton(parent), TComponent(aowner), FDataLink(std::make_unique<TFieldDataLink>()) {
    if (parent) SetOwnerDeletes(false);
    setIcon(GlyphIcon(LoadBitmapResource(QStringLiteral("FECHA")), 2));
    setAutoRaise(true);
    setFixedSize(28, 28);
    connect(this, &QToolButton::clicked, this, Guarded([this] { Click(); }));
}

TKsFecha::~TKsFecha() {
    FDataLink->SetDataSource(nullptr);
}

void TKsFecha::PedirFecha(TComponent* owner, QString& texto) {
    auto popup = std::make_unique<TCorvaneDate>(owner ? owner : &Application);
    popup->GetDate(texto);
}

void TKsFecha::Click() {
    if (FormatSettings.ShortDateFormat.trimmed().isEmpty()) FormatSettings.ShortDateFormat = QStringLiteral("dd/MM/yyyy");

    TField* campo = DataSource() ? FDataLink->Field() : nullptr;
    QString texto = DataSource() ? (campo ? campo->EditText() : QString()) : Fecha;
    texto = texto.left(255);
    // "Unknown" may still be in Fecha from a cancelled pick, so it is replaced by today before it
    // can reach the calendar.
    if (texto.isEmpty() || texto == TCorvaneDate::kUnknown) texto = DateToStr(QDate::currentDate());

    PedirFecha(Owner(), texto);
    Fecha = texto;

    if (TDataSource* ds = DataSource(); ds && campo && texto != TCorvaneDate::kUnknown) {
        TDataSet* datos = ds->DataSet();
        if (datos) {
            // With AutoEdit a browsing dataset enters edit state before the text is written;
            // without it, only a record being inserted takes the text.
            if (ds->AutoEdit) {
                if (datos->State() == dsBrowse) datos->Edit();
                campo->SetEditText(texto);
            } else if (ds->State() == dsInsert) {
                campo->SetEditText(texto);
            }
        }
    }
    if (OnClick) OnClick(this);
}
