#include "language/KLngAccess.h"
#include "core/Forms.h"
#include "dataset/DB.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

namespace LngAccess {
namespace {

// The published property `name` of c, or an invalid one.
QMetaProperty Prop(QObject* o, const char* name) {
    if (!o) return {};
    const int i = o->metaObject()->indexOfProperty(name);
    return i >= 0 ? o->metaObject()->property(i) : QMetaProperty();
}

// The type is tested as well as the name, because SetItem reads the whole value as a QStringList
// and writes one back.
bool IsStringListProp(const QMetaProperty& p) {
    return p.isValid() && p.metaType() == QMetaType::fromType<QStringList>();
}

QMetaProperty ListProp(QObject* c) {
    QMetaProperty p = Prop(c, "Items");
    if (IsStringListProp(p)) return p;
    p = Prop(c, "Titulos");
    if (IsStringListProp(p)) return p;
    return {};
}

// The tab widget that shows `page` as one of its pages, and the page's index.
QTabWidget* TabDe(QObject* page, int& index) {
    auto* w = qobject_cast<QWidget*>(page);
    auto* stack = w ? qobject_cast<QStackedWidget*>(w->parentWidget()) : nullptr;
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    index = tabs ? tabs->indexOf(w) : -1;
    return index >= 0 ? tabs : nullptr;
}

// The action a menu bar or a parent menu shows for a menu: its text is the
// menu's title, which the menu itself carries.
bool EsAccionDeMenu(QObject* o) {
    auto* a = qobject_cast<QAction*>(o);
    auto* m = a ? qobject_cast<QMenu*>(a->parent()) : nullptr;
    return m && m->menuAction() == a;
}

void AgregarObjetos(QObject* padre, TComponent* owner, std::vector<TObjetivo>& out, QSet<QObject*>& vistos) {
    for (QObject* h : padre->children()) {
        if (auto* c = dynamic_cast<TComponent*>(h)) {
            // Another owner's component, or a form of its own, keeps what lies under it.
            if (c->Owner() != owner || dynamic_cast<TForm*>(h)) continue;
            // One of the owner's components, already listed.
        } else if (!EsAccionDeMenu(h) && !vistos.contains(h)) {
            vistos.insert(h);
            out.push_back({nullptr, h});
        }
        AgregarObjetos(h, owner, out, vistos);
    }
}

}  // namespace

std::vector<TObjetivo> Objetivos(TComponent* owner) {
    std::vector<TObjetivo> out;
    if (!owner) return out;
    for (TComponent* c : owner->Components()) out.push_back({c, dynamic_cast<QObject*>(c)});
    QSet<QObject*> vistos;
    if (auto* raiz = dynamic_cast<QObject*>(owner)) AgregarObjetos(raiz, owner, out, vistos);
    return out;
}

bool HasCaption(QObject* c) {
    if (Prop(c, "Caption").isValid()) return true;
    QObject* o = c;
    int tab = -1;
    return qobject_cast<QLabel*>(o) || qobject_cast<QAbstractButton*>(o) || qobject_cast<QGroupBox*>(o) ||
           qobject_cast<QAction*>(o) || qobject_cast<QMenu*>(o) || qobject_cast<TForm*>(o) || TabDe(o, tab);
}

QString Caption(QObject* c) {
    if (QMetaProperty p = Prop(c, "Caption"); p.isValid()) return p.read(c).toString();
    QObject* o = c;
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
    if (auto* a = qobject_cast<QAction*>(o)) return a->text();
    if (auto* m = qobject_cast<QMenu*>(o)) return m->title();
    if (auto* f = qobject_cast<TForm*>(o)) return f->Caption();
    int tab = -1;
    if (QTabWidget* t = TabDe(o, tab)) return t->tabText(tab);
    return {};
}

void SetCaption(QObject* c, const QString& v) {
    if (QMetaProperty p = Prop(c, "Caption"); p.isValid()) {
        p.write(c, v);
        return;
    }
    QObject* o = c;
    if (auto* l = qobject_cast<QLabel*>(o)) l->setText(v);
    else if (auto* b = qobject_cast<QAbstractButton*>(o)) b->setText(v);
    else if (auto* g = qobject_cast<QGroupBox*>(o)) g->setTitle(v);
    else if (auto* a = qobject_cast<QAction*>(o)) a->setText(v);
    else if (auto* m = qobject_cast<QMenu*>(o)) m->setTitle(v);
    else if (auto* f = qobject_cast<TForm*>(o)) f->SetCaption(v);
    else {
        int tab = -1;
        if (QTabWidget* t = TabDe(o, tab)) t->setTabText(tab, v);
    }
}

bool HasHint(QObject* c) {
    if (Prop(c, "Hint").isValid()) return true;
    QObject* o = c;
    return qobject_cast<QWidget*>(o) || qobject_cast<QAction*>(o);
}

QString Hint(QObject* c) {
    if (QMetaProperty p = Prop(c, "Hint"); p.isValid()) return p.read(c).toString();
    QObject* o = c;
    if (auto* w = qobject_cast<QWidget*>(o)) return w->toolTip();
    if (auto* a = qobject_cast<QAction*>(o)) return a->statusTip();
    return {};
}

void SetHint(QObject* c, const QString& v) {
    if (QMetaProperty p = Prop(c, "Hint"); p.isValid()) {
        p.write(c, v);
        return;
    }
    QObject* o = c;
    if (auto* w = qobject_cast<QWidget*>(o)) w->setToolTip(v);
    else if (auto* a = qobject_cast<QAction*>(o)) a->setStatusTip(v);
}

// A grid's column titles are its list: those of a table whose header has items.
QTableWidget* TablaConTitulos(QObject* o) {
    auto* t = qobject_cast<QTableWidget*>(o);
    return t && t->columnCount() > 0 && t->horizontalHeaderItem(0) ? t : nullptr;
}

bool HasItems(QObject* c) {
    QObject* o = c;
    return qobject_cast<QComboBox*>(o) || qobject_cast<QListWidget*>(o) || TablaConTitulos(o) || ListProp(c).isValid();
}

QStringList Items(QObject* c) {
    QObject* o = c;
    QStringList out;
    if (auto* cb = qobject_cast<QComboBox*>(o)) {
        for (int i = 0; i < cb->count(); ++i) out << cb->itemText(i);
    } else if (auto* lw = qobject_cast<QListWidget*>(o)) {
        for (int i = 0; i < lw->count(); ++i) out << lw->item(i)->text();
    } else if (QTableWidget* t = TablaConTitulos(o)) {
        for (int i = 0; i < t->columnCount(); ++i)
            out << (t->horizontalHeaderItem(i) ? t->horizontalHeaderItem(i)->text() : QString());
    } else if (QMetaProperty p = ListProp(c); p.isValid()) {
        out = p.read(o).toStringList();
    }
    return out;
}

void SetItem(QObject* c, int index, const QString& v) {
    QObject* o = c;
    if (auto* cb = qobject_cast<QComboBox*>(o)) {
        cb->setItemText(index, v);
    } else if (auto* lw = qobject_cast<QListWidget*>(o)) {
        if (QListWidgetItem* it = lw->item(index)) it->setText(v);
    } else if (QTableWidget* t = TablaConTitulos(o)) {
        if (QTableWidgetItem* it = t->horizontalHeaderItem(index)) it->setText(v);
    } else if (QMetaProperty p = ListProp(c); p.isValid()) {
        QStringList l = p.read(o).toStringList();
        if (index >= 0 && index < l.size()) {
            l[index] = v;
            p.write(o, l);
        }
    }
}

bool HasItemIndex(QObject* c) {
    QObject* o = c;
    return Prop(c, "ItemIndex").isValid() || qobject_cast<QComboBox*>(o) || qobject_cast<QListWidget*>(o);
}

int ItemIndex(QObject* c) {
    if (QMetaProperty p = Prop(c, "ItemIndex"); p.isValid()) return p.read(c).toInt();
    QObject* o = c;
    if (auto* cb = qobject_cast<QComboBox*>(o)) return cb->currentIndex();
    if (auto* lw = qobject_cast<QListWidget*>(o)) return lw->currentRow();
    return -1;
}

void SetItemIndex(QObject* c, int v) {
    if (QMetaProperty p = Prop(c, "ItemIndex"); p.isValid()) {
        p.write(c, v);
        return;
    }
    QObject* o = c;
    if (auto* cb = qobject_cast<QComboBox*>(o)) cb->setCurrentIndex(v);
    else if (auto* lw = qobject_cast<QListWidget*>(o)) lw->setCurrentRow(v);
}

bool DataField(TComponent* c, QString& field) {
    if (!c) return false;
    if (c->PublishedDataField(field)) return true;
    if (QMetaProperty p = Prop(dynamic_cast<QObject*>(c), "DataField"); p.isValid()) {
        field = p.read(dynamic_cast<QObject*>(c)).toString();
        return true;
    }
    return false;
}

TDataSet* DataSetOf(TComponent* c) {
    if (!c) return nullptr;
    if (TDataSet* ds = c->PublishedDataSet()) return ds;
    TDataSource* src = c->PublishedDataSource();
    return src ? src->DataSet() : nullptr;
}

void TranslateFields(const std::vector<TObjetivo>& objetivos, TComponent* comp, const TKLngDefi::TDiccionario& d,
                     QChar kind) {
    TDataSet* ds = DataSetOf(comp);
    if (!ds) return;
    const bool passC = kind == u'C';
    for (TField* f : ds->Fields()) {
        const QString text = passC ? TKLngDefi::NormalizeKey(f->FieldName()) : f->DisplayLabel();
        auto it = d.constFind(TKLngDefi::NormalizeKey(text));
        if (it == d.constEnd()) continue;
        const QString translation = it.value()->TRA_DUCC;
        f->SetDisplayLabel(translation);
        if (!passC) continue;
        // The labels whose focus control shows this field.
        const QString fieldKey = TKLngDefi::NormalizeKey(f->FieldName());
        for (const TObjetivo& other : objetivos) {
            auto* label = qobject_cast<QLabel*>(other.obj);
            if (!label || !label->buddy()) continue;
            QString dataField;
            if (!DataField(dynamic_cast<TComponent*>(label->buddy()), dataField)) continue;
            if (TKLngDefi::NormalizeKey(dataField) == fieldKey) SetCaption(label, translation);
        }
    }
}

}  // namespace LngAccess
