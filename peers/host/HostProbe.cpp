#include "peers/host/HostProbe.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

#include <functional>

namespace {

QJsonArray Rect(const QRect& r) { return QJsonArray{r.x(), r.y(), r.width(), r.height()}; }

QRect GlobalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

QRect ViewportRect(const QAbstractItemView* v, const QRect& r) {
    return QRect(v->viewport()->mapToGlobal(r.topLeft()), r.size());
}

// The rows a person sees in an item view: each with its cells' texts and
// rectangles; a cell whose text does not fit its column is marked.
QJsonArray VisibleRows(const QAbstractItemView* v, const QHeaderView* header) {
    QJsonArray rows;
    const QAbstractItemModel* m = v->model();
    if (!m) return rows;
    const QRect area = v->viewport()->rect();
    const int margin = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
    const auto addRow = [&](const QModelIndex& first, int depth) {
        QJsonArray cells;
        for (int c = 0; c < m->columnCount(first.parent()); ++c) {
            if (header && header->isSectionHidden(c)) continue;
            const QModelIndex i = m->index(first.row(), c, first.parent());
            const QRect r = v->visualRect(i);
            const QString text = i.data(Qt::DisplayRole).toString();
            const int need = v->fontMetrics().horizontalAdvance(text) + margin;
            cells.append(QJsonObject{{QStringLiteral("text"), text},
                                     {QStringLiteral("rect"), Rect(ViewportRect(v, r))},
                                     {QStringLiteral("column"), c},
                                     {QStringLiteral("clipped"), !text.isEmpty() && need > r.width()}});
        }
        const auto* tree = qobject_cast<const QTreeView*>(v);
        rows.append(QJsonObject{{QStringLiteral("cells"), cells},
                                {QStringLiteral("text"), first.data(Qt::DisplayRole).toString()},
                                {QStringLiteral("rect"), Rect(ViewportRect(v, v->visualRect(first)))},
                                {QStringLiteral("depth"), depth},
                                {QStringLiteral("children"), m->hasChildren(first)},
                                {QStringLiteral("expanded"), tree ? tree->isExpanded(first) : false},
                                {QStringLiteral("selected"), v->selectionModel() && v->selectionModel()->isSelected(first)}});
    };
    // Depth first through what is expanded, keeping what lies in the viewport.
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
        const auto* tree = qobject_cast<const QTreeView*>(v);
        for (int r = 0; r < m->rowCount(parent) && rows.size() < 200; ++r) {
            const QModelIndex i = m->index(r, 0, parent);
            if (tree && tree->isRowHidden(r, parent)) continue;
            if (!tree && qobject_cast<const QTableView*>(v) && static_cast<const QTableView*>(v)->isRowHidden(r)) continue;
            if (v->visualRect(i).intersects(area)) addRow(i, depth);
            if (tree && tree->isExpanded(i)) walk(i, depth + 1);
        }
    };
    walk(QModelIndex(), 0);
    return rows;
}

QJsonArray Columns(const QAbstractItemView* v, const QHeaderView* header) {
    QJsonArray cols;
    if (!header || !v->model()) return cols;
    for (int c = 0; c < header->count(); ++c)
        cols.append(QJsonObject{{QStringLiteral("title"), v->model()->headerData(c, Qt::Horizontal).toString()},
                                {QStringLiteral("width"), header->sectionSize(c)},
                                {QStringLiteral("hidden"), header->isSectionHidden(c)},
                                {QStringLiteral("titleWidth"), header->sectionSizeHint(c)}});
    return cols;
}

QJsonObject Describe(QWidget* w) {
    QJsonObject o{{QStringLiteral("cls"), QString::fromLatin1(w->metaObject()->className())},
                  {QStringLiteral("name"), w->objectName()},
                  {QStringLiteral("rect"), Rect(GlobalRect(w))},
                  {QStringLiteral("enabled"), w->isEnabled()}};
    if (!w->toolTip().isEmpty()) o[QStringLiteral("tip")] = w->toolTip();
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        text = b->text();
        if (b->isCheckable()) o[QStringLiteral("checked")] = b->isChecked();
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        text = e->text();
        o[QStringLiteral("readOnly")] = e->isReadOnly();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        text = c->currentText();
        QJsonArray items;
        for (int i = 0; i < c->count(); ++i) items.append(c->itemText(i));
        o[QStringLiteral("options")] = items;
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) text = s->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
    else if (auto* t = qobject_cast<QTextEdit*>(w)) text = t->toPlainText();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) text = p->toPlainText();
    if (!text.isNull()) o[QStringLiteral("text")] = text;
    if (w->isWindow()) {
        o[QStringLiteral("title")] = w->windowTitle();
        o[QStringLiteral("frame")] = Rect(w->frameGeometry());
        o[QStringLiteral("modal")] = w->isModal();
    }
    if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        QJsonArray a;
        for (int i = 0; i < tabs->count(); ++i)
            a.append(QJsonObject{{QStringLiteral("text"), tabs->tabText(i)},
                                 {QStringLiteral("rect"), Rect(QRect(w->mapToGlobal(tabs->tabRect(i).topLeft()),
                                                                     tabs->tabRect(i).size()))},
                                 {QStringLiteral("visible"), tabs->isTabVisible(i)},
                                 {QStringLiteral("current"), tabs->currentIndex() == i}});
        o[QStringLiteral("tabs")] = a;
    }
    const auto* menu = qobject_cast<QMenu*>(w);
    const auto* bar = qobject_cast<QMenuBar*>(w);
    if (menu || bar) {
        QJsonArray a;
        for (QAction* act : w->actions()) {
            if (!act->isVisible()) continue;
            const QRect r = menu ? menu->actionGeometry(act) : bar->actionGeometry(act);
            a.append(QJsonObject{{QStringLiteral("text"), act->text()},
                                 {QStringLiteral("name"), act->objectName()},
                                 {QStringLiteral("rect"), Rect(QRect(w->mapToGlobal(r.topLeft()), r.size()))},
                                 {QStringLiteral("enabled"), act->isEnabled()},
                                 {QStringLiteral("separator"), act->isSeparator()},
                                 {QStringLiteral("active"), (menu ? menu->activeAction() : bar->activeAction()) == act}});
        }
        o[QStringLiteral("actions")] = a;
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        const QHeaderView* header = nullptr;
        if (auto* t = qobject_cast<QTreeView*>(view)) {
            header = t->header();
            o[QStringLiteral("indent")] = t->indentation();
        } else if (auto* t = qobject_cast<QTableView*>(view)) header = t->horizontalHeader();
        o[QStringLiteral("columns")] = Columns(view, header);
        o[QStringLiteral("rows")] = VisibleRows(view, header);
    }
    return o;
}

QJsonObject Name(const QWidget* w) {
    if (!w) return {};
    return QJsonObject{{QStringLiteral("cls"), QString::fromLatin1(w->metaObject()->className())},
                       {QStringLiteral("name"), w->objectName()},
                       {QStringLiteral("title"), w->window()->windowTitle()}};
}

QByteArray Dump() {
    QJsonArray windows;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        QJsonObject win = Describe(top);
        QJsonArray widgets;
        for (QWidget* w : top->findChildren<QWidget*>()) {
            if (w->isWindow() || !w->isVisible()) continue;
            widgets.append(Describe(w));
        }
        win[QStringLiteral("widgets")] = widgets;
        windows.append(win);
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QJsonObject all{{QStringLiteral("windows"), windows},
                          {QStringLiteral("focus"), Name(QApplication::focusWidget())},
                          {QStringLiteral("active"), Name(QApplication::activeWindow())},
                          {QStringLiteral("popup"), Name(QApplication::activePopupWidget())},
                          {QStringLiteral("modal"), Name(QApplication::activeModalWidget())},
                          {QStringLiteral("screen"), Rect(screen ? screen->availableGeometry() : QRect())}};
    return QJsonDocument(all).toJson(QJsonDocument::Compact) + '\n';
}

}  // namespace

void StartHostProbe(QObject* parent) {
    const QString path = qEnvironmentVariable("VESTREL_HOST_PROBE");
    if (path.isEmpty()) return;
    QLocalServer::removeServer(path);
    auto* server = new QLocalServer(parent);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        qWarning("vestrel_host: the probe cannot listen on %s", qPrintable(path));
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* s = server->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QLocalSocket::readyRead, s, [s] {
                while (s->canReadLine()) {
                    const QByteArray line = s->readLine().trimmed();
                    s->write(line == "dump" ? Dump() : QByteArray("{}\n"));
                    s->flush();
                }
            });
        }
    });
}
