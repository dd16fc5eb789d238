#include "KLngAccess.h"
#include "Forms.h"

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

QObject* Obj(TComponent* c) { return dynamic_cast<QObject*>(c); }

// The published property `name` of c, or an invalid one.
QMetaProperty Prop(TComponent* c, const char* name) {
    QObject* o = Obj(c);
    if (!o) return {};
    const int i = o->metaObject()->indexOfProperty(name);
    return i >= 0 ? o->metaObject()->property(i) : QMetaProperty();
}

bool IsStringListProp(const QMetaProperty& p) {
    return p.isValid() && p.metaType() == QMetaType::fromType<QStringList>();
}

QMetaProperty ListProp(TComponent* c) {
    QMetaProperty p = Prop(c, "Items");
    if (IsStringListProp(p)) return p;
    p = Prop(c, "Titulos");
    if (IsStringListProp(p)) return p;
    return {};
}

}  // namespace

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
        if (QListWidgetItem* it = lw->item(index)) it->setText(v);
    } else if (QMetaProperty p = ListProp(c); p.isValid()) {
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

bool DataField(TComponent* c, QString& field) {
    if (QMetaProperty p = Prop(c, "DataField"); p.isValid()) {
        field = p.read(Obj(c)).toString();
        return true;
    }
    return false;
}

void TranslateFields(TComponent* owner, TComponent* comp, const TKLngDefi::TDiccionario& d, QChar kind) {
    (void)owner; (void)comp; (void)d; (void)kind;
}

}  // namespace LngAccess
