#pragma once
// How the language component reads and writes the texts of a component: the
// properties a component publishes, by the names the translation knows
// (Caption, Hint, Items, Titulos, ItemIndex, DataField). A component
// publishes one either as a Qt property of that name or by being one of the
// widget kinds that carry it (buttons, labels, group boxes, actions, combo
// and list boxes).
#include "language/KLngDefi.h"
#include <functional>

class TDataSet;

namespace LngAccess {

bool HasCaption(TComponent* c);
QString Caption(TComponent* c);
void SetCaption(TComponent* c, const QString& v);

bool HasHint(TComponent* c);
QString Hint(TComponent* c);
void SetHint(TComponent* c, const QString& v);

// "Items", or else "Titulos".
bool HasItems(TComponent* c);
QStringList Items(TComponent* c);
void SetItem(TComponent* c, int index, const QString& v);
bool HasItemIndex(TComponent* c);
int ItemIndex(TComponent* c);
void SetItemIndex(TComponent* c, int v);

// The DataField a component publishes; false when it publishes none.
bool DataField(TComponent* c, QString& field);

// The dataset a component reaches: its DataSet, or else the dataset of its
// DataSource; nullptr when it has neither. Data sources, navigators and the
// data-bound code combo are known; other classes register an accessor that
// answers for their instances (and nullptr for any other component).
TDataSet* DataSetOf(TComponent* c);
using TDataSetAccessor = std::function<TDataSet*(TComponent*)>;
void RegisterDataSetAccessor(TDataSetAccessor accessor);
// Likewise for the DataField of data-aware controls: answers true and the
// field name for its instances.
using TDataFieldAccessor = std::function<bool(TComponent*, QString&)>;
void RegisterDataFieldAccessor(TDataFieldAccessor accessor);

// Step 7 of a pass: the display labels of the fields of the dataset that
// `comp` reaches, and for the campo pass the captions of the labels of
// `owner` whose focus control shows a translated field.
void TranslateFields(TComponent* owner, TComponent* comp, const TKLngDefi::TDiccionario& d, QChar kind);

}  // namespace LngAccess
