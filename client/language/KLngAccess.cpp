/*
 * Reads and writes a component's visible texts without the caller knowing its class. Captions,
 * hints and item indexes come from a published Qt property first and from the widget kind
 * otherwise; lists and data fields try the known widget classes before the property. A caller asks
 * the Has function before reading, because a component without the text reads as empty (or index
 * -1) and ignores a write. TranslateFields builds on this: DataSetOf leads from a component to its
 * dataset, and DataField ties a label's focus control to a field. Two registries, filled at run
 * time, extend both lookups to further classes.
 */
#include "language/KLngAccess.h"
#include "core/Forms.h"
#include "controls/KNavegador.h"
#include "controls/KSDBQbe.h"
#include "controls/Kdbcmcod.h"
#include "dataset/DB.h"
#include "dataset/DBCtrls.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>

namespace LngAccess {
namespace {

// Null for a null c and for a component that is no QObject. The qobject_casts below turn that null
// into another null, so callers need no check of their own.
QObject* Obj(TComponent* c) { return dynamic_cast<QObject*>(c); }

// The published property `name` of c, or an invalid one.
QMetaProperty Prop(TComponent* c, const char* name) {
    QObject* o = Obj(c);
    if (!o) return {};
    // The name must match exactly, case included; an unknown one gives -1 and so an invalid
    // property.
    const int i = o->metaObject()->indexOfProperty(name);
    return i >= 0 ? o->metaObject()->property(i) : QMetaProperty();
}

// The type is tested as well as the name, because SetItem reads the whole value as a QStringList
// and writes one back.
bool IsStringListProp(const QMetaProperty& p) {
    return p.isValid() && p.metaType() == QMetaType::fromType<QStringList>();
}

// An Items property of another type counts as absent, so Titulos still gets its turn.
QMetaProperty ListProp(TComponent* c) {
    QMetaProperty p = Prop(c, "Items");
    if (IsStringListProp(p)) return p;
    p = Prop(c, "Titulos");
    if (IsStringListProp(p)) return p;
    return {};
}

}  // namespace

// The kinds listed here must stay in step with Caption and SetCaption. A kind added here alone
// would be reported as having a caption that reads as empty and cannot be set.
bool HasCaption(TComponent* c) {
    if (Prop(c, "Caption").isValid()) return true;
    QObject* o = Obj(c);
    return qobject_cast<QLabel*>(o) || qobject_cast<QAbstractButton*>(o) || qobject_cast<QGroupBox*>(o) ||
           qobject_cast<QAction*>(o) || qobject_cast<QMenu*>(o) || dynamic_cast<TForm*>(c);
}

QString Caption(TComponent* c) {
    if (QMetaProperty p = Prop(c, "Caption"); p.isValid()) return p.read(Obj(c)).toString();
    QObject* o = Obj(c);
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
    if (auto* a = qobject_cast<QAction*>(o)) return a->text();
    if (auto* m = qobject_cast<QMenu*>(o)) return m->title();
    if (auto* f = dynamic_cast<TForm*>(c)) return f->Caption();
    return {};
}

// The published property wins over the widget's own text, so a label class that publishes Caption
// is written through its property and setText is not called here.
void SetCaption(TComponent* c, const QString& v) {
    if (QMetaProperty p = Prop(c, "Caption"); p.isValid()) {
        p.write(Obj(c), v);
        return;
    }
    QObject* o = Obj(c);
    if (auto* l = qobject_cast<QLabel*>(o)) l->setText(v);
    else if (auto* b = qobject_cast<QAbstractButton*>(o)) b->setText(v);
    else if (auto* g = qobject_cast<QGroupBox*>(o)) g->setTitle(v);
    else if (auto* a = qobject_cast<QAction*>(o)) a->setText(v);
    else if (auto* m = qobject_cast<QMenu*>(o)) m->setTitle(v);
    else if (auto* f = dynamic_cast<TForm*>(c)) f->SetCaption(v);
}

bool HasHint(TComponent* c) {
    if (Prop(c, "Hint").isValid()) return true;
    QObject* o = Obj(c);
    return qobject_cast<QWidget*>(o) || qobject_cast<QAction*>(o);
}

QString Hint(TComponent* c) {
    if (QMetaProperty p = Prop(c, "Hint"); p.isValid()) return p.read(Obj(c)).toString();
    QObject* o = Obj(c);
    if (auto* w = qobject_cast<QWidget*>(o)) return w->toolTip();
    // An action keeps its hint in the status tip, a widget in the tool tip. SetHint has to write
    // the same place that is read here.
    if (auto* a = qobject_cast<QAction*>(o)) return a->statusTip();
    return {};
}

void SetHint(TComponent* c, const QString& v) {
    if (QMetaProperty p = Prop(c, "Hint"); p.isValid()) {
        p.write(Obj(c), v);
        return;
    }
    QObject* o = Obj(c);
    if (auto* w = qobject_cast<QWidget*>(o)) w->setToolTip(v);
    else if (auto* a = qobject_cast<QAction*>(o)) a->setStatusTip(v);
}

bool HasItems(TComponent* c) {
    QObject* o = Obj(c);
    return qobject_cast<QComboBox*>(o) || qobject_cast<QListWidget*>(o) || ListProp(c).isValid();
}

QStringList Items(TComponent* c) {
    QObject* o = Obj(c);
    QStringList out;
    // SetItem tests the kinds in this same order, so an index into the returned list addresses the
    // same entry there.
    if (auto* cb = qobject_cast<QComboBox*>(o)) {
        for (int i = 0; i < cb->count(); ++i) out << cb->itemText(i);
    } else if (auto* lw = qobject_cast<QListWidget*>(o)) {
        for (int i = 0; i < lw->count(); ++i) out << lw->item(i)->text();
    } else if (QMetaProperty p = ListProp(c); p.isValid()) {
        out = p.read(o).toStringList();
    }
    return out;
}

void SetItem(TComponent* c, int index, const QString& v) {
    QObject* o = Obj(c);
    if (auto* cb = qobject_cast<QComboBox*>(o)) {
        cb->setItemText(index, v);
    } else if (auto* lw = qobject_cast<QListWidget*>(o)) {
        // The list widget returns null for a row it does not have, which makes such an index a
        // no-op.
        if (QListWidgetItem* it = lw->item(index)) it->setText(v);
    } else if (QMetaProperty p = ListProp(c); p.isValid()) {
        // A property hands out a copy of its list, so the whole list is read, changed and written
        // back: {"a", "b"} with index 1 and "x" is written as {"a", "x"}.
        QStringList l = p.read(o).toStringList();
        if (index >= 0 && index < l.size()) {
            l[index] = v;
            p.write(o, l);
        }
    }
}

bool HasItemIndex(TComponent* c) {
    QObject* o = Obj(c);
    return Prop(c, "ItemIndex").isValid() || qobject_cast<QComboBox*>(o) || qobject_cast<QListWidget*>(o);
}

int ItemIndex(TComponent* c) {
    if (QMetaProperty p = Prop(c, "ItemIndex"); p.isValid()) return p.read(Obj(c)).toInt();
    QObject* o = Obj(c);
    if (auto* cb = qobject_cast<QComboBox*>(o)) return cb->currentIndex();
    if (auto* lw = qobject_cast<QListWidget*>(o)) return lw->currentRow();
    // The same value that Qt's combo and list boxes give when nothing is selected.
    return -1;
}

void SetItemIndex(TComponent* c, int v) {
    if (QMetaProperty p = Prop(c, "ItemIndex"); p.isValid()) {
        p.write(Obj(c), v);
        return;
    }
    QObject* o = Obj(c);
    if (auto* cb = qobject_cast<QComboBox*>(o)) cb->setCurrentIndex(v);
    else if (auto* lw = qobject_cast<QListWidget*>(o)) lw->setCurrentRow(v);
}

namespace {
// A static inside a function is built on first use, so other source files may register accessors
// from their own static initialisers, whatever order those run in.
std::vector<TDataSetAccessor>& DataSetAccessors() {
    static std::vector<TDataSetAccessor> list;
    return list;
}
std::vector<TDataFieldAccessor>& DataFieldAccessors() {
    static std::vector<TDataFieldAccessor> list;
    return list;
}
TDataSet* DataSetOfSource(TDataSource* ds) { return ds ? ds->DataSet() : nullptr; }

// The platform's data-aware controls that show one field.
template <class... Ts>
bool KnownDataField(TComponent* c, QString& field) {
    // The fold tries the classes from left to right and stops at the first match. If one class in
    // the list derives from another, the derived one has to come first to be treated as itself.
    bool found = false;
    ((found = found || [&] {
          if (auto* w = dynamic_cast<Ts*>(c)) {
              field = w->DataField();
              return true;
          }
          return false;
      }()),
     ...);
    return found;
}
template <class... Ts>
TDataSet* KnownDataSet(TComponent* c) {
    TDataSet* ds = nullptr;
    // Kept apart from ds because a control may match and still have no dataset; the search then
    // ends with null.
    bool found = false;
    ((found = found || [&] {
          if (auto* w = dynamic_cast<Ts*>(c)) {
              ds = DataSetOfSource(w->DataSource());
              return true;
          }
          return false;
      }()),
     ...);
    return ds;
}
}  // namespace

// Accessors are asked in the order of registration, and nothing here removes one, so whatever an
// accessor captures must stay valid for as long as lookups are made.
void RegisterDataSetAccessor(TDataSetAccessor accessor) { DataSetAccessors().push_back(std::move(accessor)); }
void RegisterDataFieldAccessor(TDataFieldAccessor accessor) { DataFieldAccessors().push_back(std::move(accessor)); }

// True means that the component has a DataField, even a blank one, so callers must not take true
// as proof of a non-empty name.
bool DataField(TComponent* c, QString& field) {
    if (!c) return false;
    if (KnownDataField<TDBCmbCodigoBox, TDBEdit, TDBMemo, TDBCheckBox, TDBComboBox>(c, field)) return true;
    for (const auto& a : DataFieldAccessors())
        if (a(c, field)) return true;
    if (QMetaProperty p = Prop(c, "DataField"); p.isValid()) {
        field = p.read(Obj(c)).toString();
        return true;
    }
    return false;
}

TDataSet* DataSetOf(TComponent* c) {
    if (auto* src = dynamic_cast<TDataSource*>(c)) return src->DataSet();
    if (auto* qbe = dynamic_cast<TKSDBQbe*>(c)) return qbe->Dataset();
    // Only the pointer is tested, so a known control without a dataset goes on to the registered
    // accessors, unlike in DataField, where a class match is final.
    if (TDataSet* ds = KnownDataSet<TDBNavigator, TDBCmbCodigoBox, TDBEdit, TDBMemo, TDBCheckBox, TDBComboBox, TDBGrid>(c))
        return ds;
    for (const auto& a : DataSetAccessors())
        if (TDataSet* ds = a(c)) return ds;
    return nullptr;
}

void TranslateFields(TComponent* owner, TComponent* comp, const TKLngDefi::TDiccionario& d, QChar kind) {
    TDataSet* ds = DataSetOf(comp);
    if (!ds) return;
    const bool passC = kind == u'C';
    for (TField* f : ds->Fields()) {
        // The campo pass looks up the field's name, which translating leaves alone, so reaching
        // the same dataset again through another control gives the same label. With an entry
        // "NOMBRE" to "Name", a field called nombre gets the display label "Name". The other pass
        // looks up the label now shown.
        const QString text = passC ? TKLngDefi::NormalizeKey(f->FieldName()) : f->DisplayLabel();
        auto it = d.constFind(TKLngDefi::NormalizeKey(text));
        if (it == d.constEnd()) continue;
        const QString translation = it.value()->TRA_DUCC;
        f->SetDisplayLabel(translation);
        if (!passC) continue;
        // The labels whose focus control shows this field.
        const QString fieldKey = TKLngDefi::NormalizeKey(f->FieldName());
        for (TComponent* other : owner->Components()) {
            auto* label = dynamic_cast<QLabel*>(other);
            if (!label || !label->buddy()) continue;
            QString dataField;
            // The focus control is a plain QWidget to Qt. If it is no component the cast gives
            // null, which DataField answers with false.
            if (!DataField(dynamic_cast<TComponent*>(label->buddy()), dataField)) continue;
            // Set through SetCaption and not setText, so that a label publishing its own Caption
            // property is written there.
            if (TKLngDefi::NormalizeKey(dataField) == fieldKey) SetCaption(other, translation);
        }
    }
}

}  // namespace LngAccess
