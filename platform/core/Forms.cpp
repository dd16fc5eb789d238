#include "core/Forms.h"
#include <QApplication>
#include "core/Dialogs.h"

#include <QEventLoop>
#include <algorithm>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>

namespace {

// The window a form is centred on: the top-level window holding it (a main
// form embedded in the host centres on the host's window), when on screen.
QWidget* ShownWindow(TForm* form) {
    if (!form) return nullptr;
    QWidget* w = form->window();
    return w && w->isVisible() && !w->isMinimized() ? w : nullptr;
}

}  // namespace

TForm::TForm(TComponent* owner, QWidget* parent) : QWidget(parent), TComponent(owner) {
    // A form inside another widget is destroyed by its Qt parent.
    if (parent) SetOwnerDeletes(false);
    Application.FormCreated(this);
}

TForm::~TForm() {
    Application.FormDestroyed(this);
}

// The flag is set before FormDestroy runs, so a repeated or nested call does nothing.
void TForm::DoDestroy() {
    if (FDestroyed) return;
    FDestroyed = true;
    Application.Run([&] { FormDestroy(); });
}

void TForm::ApplyPosition() {
    if (!isWindow()) return;
    if (layout()) layout()->activate();
    TPosition p = Position;
    // A form that was given no place of its own opens over the main window,
    // not wherever the window manager drops a window that asks for none.
    const bool sinLugar = p == poDefault || p == poDefaultPosOnly ||
                          ((p == poDesigned || p == poDefaultSizeOnly) && !testAttribute(Qt::WA_Moved));
    if (sinLugar) p = poMainFormCenter;
    if (p != poDesigned && p != poDefaultSizeOnly) {
        QWidget* target = nullptr;
        if (p == poOwnerFormCenter) target = ShownWindow(dynamic_cast<TForm*>(Owner()));
        if (!target && (p == poOwnerFormCenter || p == poMainFormCenter)) {
            TForm* main = Application.MainForm;
            if (main != this) target = ShownWindow(main);
        }
        QScreen* s = target ? target->screen() : screen();
        if (!s) s = QGuiApplication::primaryScreen();
        QRect area;
        if (target)
            area = target->frameGeometry();
        else if (s)
            area = p == poDesktopCenter ? s->virtualGeometry() : s->availableGeometry();
        if (!area.isEmpty()) {
            const QSize frame = frameGeometry().size();
            move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
        }
    }
    KeepOnScreen();
}

void TForm::KeepOnScreen() {
    if (!isWindow()) return;
    QRect frame = frameGeometry();
    QScreen* s = QGuiApplication::screenAt(frame.center());
    if (!s) s = screen();
    if (!s) s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    if (area.isEmpty()) return;
    // Larger than the screen: as large as fits, frame included.
    const QSize borde = frame.size() - size();
    const QSize cabe(std::min(width(), area.width() - borde.width()), std::min(height(), area.height() - borde.height()));
    if (cabe != size() && cabe.isValid()) {
        resize(cabe);
        frame = frameGeometry();
    }
    QPoint topLeft = frame.topLeft();
    topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - frame.width())));
    topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - frame.height())));
    if (topLeft != frame.topLeft()) move(topLeft);
}

int TForm::ShowModal() {
    ModalResult = mrNone;
    ApplyPosition();
    FModal = true;
    struct Leave {
        TForm* f;
        ~Leave() { f->FModal = false; }
    } leave{this};

    TDialogService& service = TDialogService::Instance();
    if (!service.HasResponder()) {
        TDialogRequest req;
        req.kind = TDialogRequest::ModalForm;
        req.caption = Caption();
        req.form = this;
        req.formClass = ClassName();
        return ModalResult = service.Request(req).result;
    }

    // Headless: the form is shown while the responder answers, then closed as
    // a modal form closes.
    show();
    KeepOnScreen();
    TDialogRequest req;
    req.kind = TDialogRequest::ModalForm;
    req.caption = Caption();
    req.form = this;
    req.formClass = ClassName();
    const TDialogAnswer a = service.Request(req);
    if (ModalResult == mrNone) ModalResult = a.result ? a.result : int(mrCancel);
    CloseModal();
    hide();
    return ModalResult;
}

// Returns false when FormClose refuses. The caFree case defers the deletion because the callers
// still use the form after this returns.
bool TForm::CloseModal() {
    TCloseAction action = TCloseAction::caHide;
    FormClose(action);
    if (action == TCloseAction::caNone) return false;
    if (action == TCloseAction::caFree) deleteLater();
    return true;
}

int TForm::ExecModalLoop() {
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    // The window manager's frame is known only once the window is mapped:
    // then the whole frame is brought inside the screen.
    bool conMarco = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, Guarded([this, &loop, &conMarco] {
        if (!conMarco && isVisible() && frameGeometry() != geometry()) {
            conMarco = true;
            KeepOnScreen();
        }
        if (ModalResult == mrNone && isVisible()) return;
        if (ModalResult == mrNone) ModalResult = mrCancel;
        if (!CloseModal()) {
            ModalResult = mrNone;
            if (!isVisible()) show();
            return;
        }
        loop.quit();
    }));
    poll.start();
    loop.exec();
    poll.stop();
    hide();
    setWindowModality(Qt::NonModal);
    return ModalResult;
}

// During a modal run this only sets a result; FormClose is then called once, by CloseModal.
void TForm::Close() {
    if (FModal) {
        // A modal form closes through its modal loop.
        if (ModalResult == mrNone) ModalResult = mrCancel;
        return;
    }
    TCloseAction action = TCloseAction::caHide;
    FormClose(action);
    if (action == TCloseAction::caNone) return;
    if (Application.MainForm == this) Application.Terminate();
    switch (action) {
    case TCloseAction::caMinimize:
        showMinimized();
        break;
    case TCloseAction::caFree:
        hide();
        // The main form is only hidden here, even with caFree.
        if (Application.MainForm != this) deleteLater();
        break;
    default:
        hide();
        break;
    }
}

void TForm::closeEvent(QCloseEvent* event) {
    // Closing is decided by Close(); the window system only asks.
    event->ignore();
    Application.Run([&] { Close(); });
}

// Zero or less means no limit; passed on to Qt unchanged, 0 would squeeze the form to no height.
void TForm::SetMaxHeight(int h) {
    FMaxHeight = h;
    setMaximumHeight(h > 0 ? h : QWIDGETSIZE_MAX);
}

void TForm::SetMaxWidth(int w) {
    FMaxWidth = w;
    setMaximumWidth(w > 0 ? w : QWIDGETSIZE_MAX);
}

// winId() creates the native window if the form has none yet.
quintptr TForm::Handle() {
    return quintptr(winId());
}

TScreen Screen;

// An index that was never registered gives the arrow.
QCursor TScreen::Cursors(int index) const { return FCursors.value(index, QCursor(Qt::ArrowCursor)); }

void TScreen::SetCursors(int index, const QCursor& cursor) { FCursors.insert(index, cursor); }

// Qt keeps override cursors on a stack, so it is emptied first, including entries pushed
// elsewhere; otherwise repeated calls would pile up. Index 0 leaves no override, and each widget
// shows its own cursor again.
void TScreen::SetCursor(int index) {
    FCursor = index;
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    if (index != 0) QApplication::setOverrideCursor(Cursors(index));
}
