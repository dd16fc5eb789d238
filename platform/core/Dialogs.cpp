#include "core/Dialogs.h"
#include "core/HostDialogHook.h"

#include <algorithm>
#include "core/Application.h"
#include "core/Forms.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <dlfcn.h>

// "Texto|*.txt|Todos|*.*" -> "Texto (*.txt);;Todos (*)". A pair written mask
// first ("*.txt|Texto") reads the same; a description that already shows its
// masks ("Texto (*.txt)|*.txt") is not given them twice.
QString ToQtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    auto esMascara = [](const QString& t) { return t.trimmed().startsWith(QLatin1Char('*')); };
    QStringList out;
    // Parts are taken in pairs, so a last part without a partner is dropped. An empty filter
    // splits into one empty part and gives an empty result.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString descripcion = parts[i].trimmed();
        QString patterns = parts[i + 1];
        // The swap needs a mask on the left and none on the right, so "*.txt|*.txt" stays in order
        // and becomes "*.txt (*.txt)".
        if (esMascara(descripcion) && !esMascara(patterns)) std::swap(descripcion, patterns);
        // Qt separates masks with spaces, so "*.jpg;*.png" becomes "*.jpg *.png". "*.*" must
        // become "*", since Qt would otherwise match only names that contain a dot.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        patterns = patterns.trimmed();
        if (descripcion.endsWith(QLatin1Char(')')) && descripcion.contains(QLatin1Char('(')))
            out << descripcion;
        else
            out << descripcion + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

namespace {

QMessageBox::Icon IconOf(TMsgDlgType t) {
    switch (t) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    case TMsgDlgType::mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

int ShowRealMessage(const TDialogRequest& req) {
    QMessageBox box(IconOf(req.type), req.caption, DisplayText(req.text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    // The buttons carry the captions they have in Spanish.
    struct Pair { TMsgDlgBtn btn; QMessageBox::StandardButton qt; int result; const char* texto; };
    static const Pair pairs[] = {
        {mbYes, QMessageBox::Yes, mrYes, "&Sí"},          {mbNo, QMessageBox::No, mrNo, "&No"},
        {mbOK, QMessageBox::Ok, mrOk, "Aceptar"},         {mbCancel, QMessageBox::Cancel, mrCancel, "Cancelar"},
        {mbAbort, QMessageBox::Abort, mrAbort, "&Anular"}, {mbRetry, QMessageBox::Retry, mrRetry, "&Reintentar"},
        {mbIgnore, QMessageBox::Ignore, mrIgnore, "&Ignorar"},
    };
    const TMsgDlgButtons pedidos = req.buttons ? req.buttons : TMsgDlgButtons(mbOK);
    for (const auto& p : pairs)
        if (pedidos & p.btn) box.addButton(p.qt)->setText(QString::fromUtf8(p.texto));
    box.exec();
    auto* clicked = box.clickedButton();
    const auto pressed = clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
    for (const auto& p : pairs)
        if (p.qt == pressed) return p.result;
    return (req.buttons & mbCancel) ? mrCancel : mrOk;
}

// The extension of a default-extension text: "pdf" of "pdf", ".pdf" and "*.pdf".
QString SuffixOf(QString ext) {
    if (ext.startsWith(QLatin1Char('*'))) ext.remove(0, 1);
    if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    return ext;
}

TDialogAnswer ShowReal(const TDialogRequest& req) {
    TDialogAnswer a;
    switch (req.kind) {
    case TDialogRequest::Message:
        a.result = ShowRealMessage(req);
        break;
    case TDialogRequest::ModalForm:
        a.result = req.form ? req.form->ExecModalLoop() : mrCancel;
        break;
    case TDialogRequest::OpenFile: {
        QString dir = req.initialDir;
        if (!req.fileName.isEmpty()) dir = QDir(dir).filePath(req.fileName);
        if (req.defaultExt.isEmpty()) {
            a.fileName = QFileDialog::getOpenFileName(QApplication::activeWindow(), req.caption, dir,
                                                      ToQtFilter(req.filter));
        } else {
            QFileDialog dialog(QApplication::activeWindow(), req.caption, dir, ToQtFilter(req.filter));
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setDefaultSuffix(SuffixOf(req.defaultExt));
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                a.fileName = dialog.selectedFiles().constFirst();
        }
        a.result = a.fileName.isEmpty() ? mrCancel : mrOk;
        break;
    }
    case TDialogRequest::SaveFile: {
        QString dir = req.initialDir;
        if (!req.fileName.isEmpty()) dir = QDir(dir).filePath(req.fileName);
        a.fileName = QFileDialog::getSaveFileName(QApplication::activeWindow(), req.caption, dir,
                                                  ToQtFilter(req.filter));
        if (!a.fileName.isEmpty() && !req.defaultExt.isEmpty() && QFileInfo(a.fileName).suffix().isEmpty())
            a.fileName += QLatin1Char('.') + SuffixOf(req.defaultExt);
        a.result = a.fileName.isEmpty() ? mrCancel : mrOk;
        break;
    }
    case TDialogRequest::ShellOpen: {
        const QFileInfo fi(req.target);
        const QUrl url = fi.exists() ? QUrl::fromLocalFile(fi.absoluteFilePath()) : QUrl::fromUserInput(req.target);
        a.result = QDesktopServices::openUrl(url) ? 1 : 0;
        break;
    }
    case TDialogRequest::StartProcess:
        a.result = QProcess::startDetached(req.target, req.arguments) ? 1 : 0;
        break;
    }
    return a;
}

QString DefaultCaption(TMsgDlgType t) {
    switch (t) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Advertencia");
    case TMsgDlgType::mtError: return QStringLiteral("Error");
    case TMsgDlgType::mtInformation: return QStringLiteral("Información");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Confirmar");
    case TMsgDlgType::mtCustom: break;
    }
    return Application.Title;
}

}  // namespace

TDialogService& TDialogService::Instance() {
    static TDialogService service;
    return service;
}

namespace {
// A static inside the function is built on first use, so other units may register listeners even
// during static initialization.
std::vector<std::pair<int, std::function<void(bool)>>>& ModalListeners() {
    static std::vector<std::pair<int, std::function<void(bool)>>> listeners;
    return listeners;
}

void NotifyModal(bool begin) {
    // Because the round runs over a copy, a listener removed during it can still be called once
    // more.
    const auto listeners = ModalListeners();  // a listener may remove itself
    for (const auto& l : listeners)
        if (l.second) l.second(begin);
}
}  // namespace

int AddModalListener(std::function<void(bool begin)> listener) {
    static int lastId = 0;
    // Ids count up from 1 and are not reused after removal, so an old id cannot remove a newer
    // listener.
    ModalListeners().emplace_back(++lastId, std::move(listener));
    return lastId;
}

void RemoveModalListener(int id) {
    auto& l = ModalListeners();
    l.erase(std::remove_if(l.begin(), l.end(), [id](const auto& e) { return e.first == id; }), l.end());
}

namespace {
// Offers the request to the host program's hook, when the host exports one.
bool AskHost(const TDialogRequest& req, TDialogAnswer& answer) {
    // The hook is looked up by name at run time, so a host without it still loads this module. The
    // lookup is repeated for each request that reaches this point.
    const auto hook = reinterpret_cast<TVestrelHostDialogHook>(::dlsym(RTLD_DEFAULT, kVestrelHostDialogHook));
    if (!hook) return false;
    const auto w = [](const QString& s) { return reinterpret_cast<const char16_t*>(s.utf16()); };
    // The text pointers refer to the strings inside req and are valid only during the call; a hook
    // that needs them later must copy them. internalWinId gives 0 for a form without a native
    // window, where winId would create one.
    const TVestrelHostDialog c{int32_t(req.kind), int32_t(req.type), w(req.caption), w(req.text), w(req.formClass),
                               w(req.target), req.form ? uintptr_t(req.form->internalWinId()) : 0};
    int32_t result = 0;
    // A hook that returns 0 declines the request, and Request goes on to the real dialog.
    // Otherwise its result number becomes the answer.
    if (hook(&c, &result) == 0) return false;
    answer.result = result;
    return true;
}
}  // namespace

namespace {
// Gives the focus back to the control that had it before a modal request:
// while the request ran its window was disabled and lost the focus.
void RestoreFocus(QWidget* w) {
    if (!w || !w->isVisible() || !w->isEnabled() || QApplication::focusWidget() == w) return;
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != w->window()) return;
    QWidget* top = w->window();
    if (!top->isActiveWindow()) top->activateWindow();
    w->setFocus(Qt::ActiveWindowFocusReason);
}
}  // namespace

TDialogAnswer TDialogService::Request(const TDialogRequest& req) {
    const bool modal = req.kind != TDialogRequest::ShellOpen && req.kind != TDialogRequest::StartProcess;
    struct Guard {
        bool on;
        QPointer<QWidget> focus;
        ~Guard() {
            if (!on) return;
            NotifyModal(false);
            RestoreFocus(focus);
        }
    } guard{modal, modal ? QApplication::focusWidget() : nullptr};
    if (modal) NotifyModal(true);
    if (FResponder) return FResponder(req);
    TDialogAnswer host;
    if (AskHost(req, host)) return host;
    return ShowReal(req);
}

QString DisplayText(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Both "a\r\nb" and "a\rb" become "a\nb": the line feed after a carriage return is skipped so
    // that one break does not become two. The result is never longer than the input, so the space
    // reserved is enough.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r')) {
            out += QLatin1Char('\n');
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {
// Shows one message box and gives the button that closed it.
int AskMessage(TMsgDlgType type, const QString& caption, const QString& text, TMsgDlgButtons buttons) {
    TDialogRequest req;
    req.kind = TDialogRequest::Message;
    req.type = type;
    req.caption = caption;
    req.text = text;
    req.buttons = buttons;
    return TDialogService::Instance().Request(req).result;
}
}  // namespace

void ShowMessage(const QString& text) {
    AskMessage(TMsgDlgType::mtCustom, Application.Title, text, mbOK);
}

int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    return AskMessage(type, DefaultCaption(type), text, buttons);
}

// The low four bits of flags choose the buttons and the next four the icon; higher bits are
// ignored. For example, 0x24 splits into 0x20, a confirmation, and 4, Yes and No. Values not
// listed fall back to no icon and a single OK.
int MessageBox(const QString& text, const QString& caption, unsigned flags) {
    TMsgDlgType type = TMsgDlgType::mtCustom;
    switch (flags & 0xF0u) {
    case 0x10: type = TMsgDlgType::mtError; break;
    case 0x20: type = TMsgDlgType::mtConfirmation; break;
    case 0x30: type = TMsgDlgType::mtWarning; break;
    case 0x40: type = TMsgDlgType::mtInformation; break;
    default: break;
    }
    TMsgDlgButtons buttons = mbOK;
    switch (flags & 0x0Fu) {
    case 1: buttons = mbOK | mbCancel; break;
    case 2: buttons = mbAbort | mbRetry | mbIgnore; break;
    case 3: buttons = mbYes | mbNo | mbCancel; break;
    case 4: buttons = mbYes | mbNo; break;
    case 5: buttons = mbRetry | mbCancel; break;
    default: break;
    }
    return AskMessage(type, caption, text, buttons);
}

void ShowErrorDialog(const QString& text) {
    // The caption is the application's title, not the "Error" that MessageDlg would give for the
    // same type.
    AskMessage(TMsgDlgType::mtError, Application.Title, text, mbOK);
}

int ShowModalForm(TForm* form) {
    // A null form counts as cancelled.
    return form ? form->ShowModal() : mrCancel;
}

namespace {
// Asks for a file name starting from fileName; on OK with a name, that name.
bool AskFileName(TDialogRequest& req, QString& fileName) {
    // fileName is both the suggestion and the result. It is overwritten only on mrOk with a
    // non-empty name, so a cancelled prompt leaves the caller's value as it was.
    req.fileName = fileName;
    const TDialogAnswer a = TDialogService::Instance().Request(req);
    if (a.result != mrOk || a.fileName.isEmpty()) return false;
    fileName = a.fileName;
    return true;
}
}  // namespace

bool OpenFileDialog(QString& fileName, const QString& filter, const QString& title, const QString& initialDir,
                    const QString& defaultExt) {
    TDialogRequest req;
    req.kind = TDialogRequest::OpenFile;
    req.caption = title;
    req.filter = filter;
    req.initialDir = initialDir;
    req.defaultExt = defaultExt;
    return AskFileName(req, fileName);
}

bool SaveFileDialog(QString& fileName, const QString& filter, const QString& defaultExt, const QString& title) {
    TDialogRequest req;
    req.kind = TDialogRequest::SaveFile;
    req.caption = title;
    req.filter = filter;
    req.defaultExt = defaultExt;
    return AskFileName(req, fileName);
}

bool ShellOpen(const QString& target) {
    TDialogRequest req;
    req.kind = TDialogRequest::ShellOpen;
    req.target = target;
    return TDialogService::Instance().Request(req).result != 0;
}

bool StartProcess(const QString& program, const QStringList& arguments) {
    TDialogRequest req;
    req.kind = TDialogRequest::StartProcess;
    req.target = program;
    req.arguments = arguments;
    return TDialogService::Instance().Request(req).result != 0;
}

// The previous responder is saved in the initializer, before the body replaces it. The new one
// holds this, so the recorder must stay in place while installed, and nested recorders must end in
// reverse order.
TRecordingResponder::TRecordingResponder() : FPrevious(TDialogService::Instance().CurrentResponder()) {
    TDialogService::Instance().SetResponder([this](const TDialogRequest& req) {
        // The request is stored before OnRequest runs, and the answers are looked at afterwards,
        // so an answer queued from within OnRequest can serve this same request.
        FRequests.push_back(req);
        if (OnRequest) OnRequest(req);
        // Queued answers are used up one per request, oldest first; once none is left, a default
        // answer is given.
        if (FAnswers.empty()) return TDialogAnswer{};
        TDialogAnswer a = FAnswers.front();
        FAnswers.erase(FAnswers.begin());
        return a;
    });
}

TRecordingResponder::~TRecordingResponder() {
    TDialogService::Instance().SetResponder(std::move(FPrevious));
}

QStringList TRecordingResponder::Texts() const {
    QStringList out;
    // Texts come in the order asked and as the caller passed them, since DisplayText converts line
    // breaks only for the real message box.
    for (const auto& r : FRequests)
        if (r.kind == TDialogRequest::Message) out << r.text;
    return out;
}
