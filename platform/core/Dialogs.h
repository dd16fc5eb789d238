#pragma once
// The dialog service. Every message box, modal form, file dialog, shell open
// and process start of the module goes through here. Interactive runs show
// real Qt dialogs; tests install a responder that answers each request in
// turn and records what was shown, so nothing modal ever blocks a test.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TForm;

// Modal results, numbered as the platform numbers them.
enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10
};

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Button sets of MessageDlg / MessageBox.
enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3,
    mbAbort = 1u << 4, mbRetry = 1u << 5, mbIgnore = 1u << 6
};
using TMsgDlgButtons = unsigned;

struct TDialogRequest {
    enum Kind { Message, ModalForm, OpenFile, SaveFile, ShellOpen, StartProcess };
    Kind kind = Message;
    TMsgDlgType type = TMsgDlgType::mtCustom;
    QString caption;      // message caption, form caption, dialog title
    QString text;         // message text as given (a lone CR is a line break when shown)
    TMsgDlgButtons buttons = mbOK;
    TForm* form = nullptr;            // ModalForm
    QString formClass;                // ModalForm: the form's ClassName()
    QString filter;                   // file dialogs: "Texto (*.txt)|*.txt|..."
    QString initialDir, fileName, defaultExt;
    QString target;                   // ShellOpen: file or address; StartProcess: program
    QStringList arguments;            // StartProcess
};

// What a responder answers: a modal result, plus a chosen file name for the
// file dialogs; for ShellOpen/StartProcess `result` != 0 means success.
// For a ModalForm request the form is shown (not modally) while the responder
// runs; a ModalResult the responder gave the form (by pressing its buttons)
// wins over `result`; a result of 0 counts as mrCancel.
struct TDialogAnswer {
    int result = mrOk;
    QString fileName;
};

class TDialogService {
public:
    using Responder = std::function<TDialogAnswer(const TDialogRequest&)>;

    static TDialogService& Instance();

    // Tests: answer every request through `r` (nullptr restores real dialogs).
    void SetResponder(Responder r) { FResponder = std::move(r); }
    bool HasResponder() const { return bool(FResponder); }
    const Responder& CurrentResponder() const { return FResponder; }

    TDialogAnswer Request(const TDialogRequest& req);

private:
    Responder FResponder;
};

// Shown text of a message: a lone CR (not followed by LF) becomes a line break.
QString DisplayText(const QString& text);

void ShowMessage(const QString& text);
int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons);
// Application.MessageBox: Windows flags MB_OK(0) MB_OKCANCEL(1) MB_YESNO(4)
// MB_ICONERROR(0x10) MB_ICONQUESTION(0x20) MB_ICONWARNING(0x30) MB_ICONINFORMATION(0x40).
int MessageBox(const QString& text, const QString& caption, unsigned flags = 0);
// The platform's default error dialog (used before the error hand-off exists).
void ShowErrorDialog(const QString& text);
int ShowModalForm(TForm* form);
// Returns true and the chosen path when the user accepted. A name typed
// without an extension gets `defaultExt` ("pdf", ".pdf" or "*.pdf").
bool OpenFileDialog(QString& fileName, const QString& filter, const QString& title = {}, const QString& initialDir = {},
                    const QString& defaultExt = {});
bool SaveFileDialog(QString& fileName, const QString& filter, const QString& defaultExt = {}, const QString& title = {});
// A "description|masks|..." filter as the file dialog shows it.
QString ToQtFilter(const QString& filter);
// Opens a file or an address with the system's default program.
bool ShellOpen(const QString& target);
// Starts a program with its arguments as a list (never through a shell string).
bool StartProcess(const QString& program, const QStringList& arguments);

// Listeners told before (true) and after (false) every modal request of the
// service: message boxes, modal forms and file dialogs. AddModalListener
// answers an id for RemoveModalListener.
int AddModalListener(std::function<void(bool begin)> listener);
void RemoveModalListener(int id);

// A responder for tests: answers from a queue (default mrOk when empty) and
// records every request in order.
class TRecordingResponder {
public:
    TRecordingResponder();   // installs itself
    ~TRecordingResponder();  // restores the responder it replaced (real dialogs when none)
    TRecordingResponder(const TRecordingResponder&) = delete;
    TRecordingResponder& operator=(const TRecordingResponder&) = delete;
    void Push(int result, const QString& fileName = {}) { FAnswers.push_back({result, fileName}); }
    const std::vector<TDialogRequest>& Requests() const { return FRequests; }
    QStringList Texts() const;  // the texts of Message requests, in order
    void Clear() { FRequests.clear(); FAnswers.clear(); }
    // Called with each request before its answer is taken (a test may act on
    // the shown form of a ModalForm request: fill fields, press buttons).
    std::function<void(const TDialogRequest&)> OnRequest;

private:
    std::vector<TDialogAnswer> FAnswers;
    std::vector<TDialogRequest> FRequests;
    TDialogService::Responder FPrevious;
};
