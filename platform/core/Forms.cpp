/*
 * Gives forms their placement, modal running and closing, and manages the application-wide cursor.
 * ModalResult is the shared signal of a modal run: mrNone means it is still open, and any other
 * value asks it to end. ShowModal sends its request through the dialog service, while
 * ExecModalLoop runs the real loop and watches that field. FormClose is asked before a form closes
 * and can refuse with caNone, though the run under a responder hides the form regardless.
 */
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

// Places a top-level form only. Owner centring falls back to the main form and then to the screen
// when the owner is no form, is hidden or is minimised.
void TForm::ApplyPosition() {
    if (!isWindow() || Position == poDesigned || Position == poDefaultSizeOnly) return;
    if (Position == poDefault || Position == poDefaultPosOnly) return;  // the window system places it
    QWidget* target = nullptr;
    if (Position == poOwnerFormCenter) target = ShownWindow(dynamic_cast<TForm*>(Owner()));
    if (!target && (Position == poOwnerFormCenter || Position == poMainFormCenter)) {
        TForm* main = Application.MainForm;
        if (main != this) target = ShownWindow(main);
    }
    // Brings the layout up to date first, so that the size measured below is the one the form will
    // have.
    if (layout()) layout()->activate();
    QScreen* s = target ? target->screen() : screen();
    if (!s) s = QGuiApplication::primaryScreen();
    QRect area;
    if (target)
        area = target->frameGeometry();
    else if (s)
        area = Position == poDesktopCenter ? s->virtualGeometry() : s->availableGeometry();
    if (area.isEmpty()) return;
    const QSize frame = frameGeometry().size();
    QPoint topLeft = area.center() - QPoint(frame.width() / 2, frame.height() / 2);
    // Centred on a window near the screen's edge, the form stays on the screen.
    if (s) {
        const QRect screenArea = s->availableGeometry();
        // On a screen 1920 wide starting at 0, a form 400 wide is held at x = 1520 at most. The
        // left and top limits are applied last, so a form larger than the screen keeps its top
        // left corner visible. The + 1 is there because QRect::right() is the last column inside.
        topLeft.setX(std::max(screenArea.left(), std::min(topLeft.x(), screenArea.right() + 1 - frame.width())));
        topLeft.setY(std::max(screenArea.top(), std::min(topLeft.y(), screenArea.bottom() + 1 - frame.height())));
    }
    move(topLeft);
}

// ModalResult is cleared first, or a value left from an earlier run would count as this run's
// answer.
int TForm::ShowModal() {
    ModalResult = mrNone;
    ApplyPosition();
    FModal = true;
    // Clears FModal on every way out, including an exception from the request.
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
    TDialogRequest req;
    req.kind = TDialogRequest::ModalForm;
    req.caption = Caption();
    req.form = this;
    req.formClass = ClassName();
    const TDialogAnswer a = service.Request(req);
    if (ModalResult == mrNone) ModalResult = a.result ? a.result : int(mrCancel);
    // The answer is not used here: the form is hidden even if FormClose says caNone, unlike in
    // ExecModalLoop.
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
    // Set before show() because Qt applies a changed modality only when the window is next shown.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    // The loop is declared before the timer so that it outlives it; the timer's handler holds a
    // reference to the loop.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, Guarded([this, &loop] {
        // Each tick ends the run if a result was set or the form was hidden, the latter counting
        // as mrCancel. After a refusal the result is cleared and the form shown again, so the run
        // goes on.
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
