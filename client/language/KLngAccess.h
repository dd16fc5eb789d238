#pragma once
// How the language component reads and writes the texts of a component: the
// properties a component publishes, by the names the translation knows
// (Caption, Hint, Items, Titulos, ItemIndex, DataSet, DataSource,
// DataField). An object publishes a text either as a Qt property of that
// name or by being one of the widget kinds that carry it (buttons, labels,
// group boxes, actions, menus, tab pages, combo and list boxes); a component
// publishes its data properties through TComponent's Published* members.
#include "language/KLngDefi.h"
#include <vector>

class QObject;

class TDataSet;

namespace LngAccess {

// One object a pass visits: a component of the owner, or a Qt object of the
// owner's form that no component stands for (comp is then null).
struct TObjetivo {
    TComponent* comp = nullptr;
    QObject* obj = nullptr;
};

// What a pass visits for `owner`: its components in their order, then every
// Qt object under the owner (a form) in the tree's order that is not itself
// a component: the plain widgets, menus, actions and tab pages the form
// builds. What lies under a component of another owner, or under another
// form, belongs to that one and is left out.
std::vector<TObjetivo> Objetivos(TComponent* owner);

bool HasCaption(QObject* c);
QString Caption(QObject* c);
void SetCaption(QObject* c, const QString& v);

bool HasHint(QObject* c);
QString Hint(QObject* c);
void SetHint(QObject* c, const QString& v);

// "Items", or else "Titulos".
bool HasItems(QObject* c);
QStringList Items(QObject* c);
void SetItem(QObject* c, int index, const QString& v);
bool HasItemIndex(QObject* c);
int ItemIndex(QObject* c);
void SetItemIndex(QObject* c, int v);

// The DataField a component publishes; false when it publishes none.
bool DataField(TComponent* c, QString& field);

// The dataset a component reaches: its published DataSet, or else the
// dataset of its published DataSource; nullptr when it has neither.
TDataSet* DataSetOf(TComponent* c);

// Step 7 of a pass: the display labels of the fields of the dataset that
// `comp` reaches, and for the campo pass the captions of the labels among
// `objetivos` whose focus control shows a translated field.
void TranslateFields(const std::vector<TObjetivo>& objetivos, TComponent* comp, const TKLngDefi::TDiccionario& d,
                     QChar kind);

}  // namespace LngAccess
