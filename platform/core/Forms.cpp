#include "Forms.h"
#include <QApplication>
#include "Dialogs.h"

#include <QEventLoop>
#include <QTimer>

TForm::TForm(TComponent* owner, QWidget* parent) : QWidget(parent), TComponent(owner) {
    // A form inside another widget is destroyed by its Qt parent.
    if (parent) SetOwnerDeletes(false);
    Application.FormCreated(this);
}

TForm::~TForm() {
    Application.FormDestroyed(this);
}

void TForm::DoDestroy() {
    if (FDestroyed) return;
    FDestroyed = true;
    Application.Run([&] { FormDestroy(); });
}

int TForm::ShowModal() {
    ModalResult = mrNone;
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
    QObject::connect(&poll, &QTimer::timeout, &loop, Guarded([this, &loop] {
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

void TForm::SetMaxHeight(int h) {
    FMaxHeight = h;
    setMaximumHeight(h > 0 ? h : QWIDGETSIZE_MAX);
}

void TForm::SetMaxWidth(int w) {
    FMaxWidth = w;
    setMaximumWidth(w > 0 ? w : QWIDGETSIZE_MAX);
}

quintptr TForm::Handle() {
    return quintptr(winId());
}

TScreen Screen;

QCursor TScreen::Cursors(int index) const { return FCursors.value(index, QCursor(Qt::ArrowCursor)); }

void TScreen::SetCursors(int index, const QCursor& cursor) { FCursors.insert(index, cursor); }

void TScreen::SetCursor(int index) {
    FCursor = index;
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    if (index != 0) QApplication::setOverrideCursor(Cursors(index));
}
