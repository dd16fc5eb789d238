#pragma once
#include <QCursor>
#include <QMap>
// Forms and data modules. A form is a Qt widget and a component; it belongs
// to the application object unless another owner is given. The first form
// created becomes Application.MainForm; closing the main form asks the
// application to end.
#include "core/Application.h"
#include "core/Component.h"
#include <QCloseEvent>
#include <QWidget>

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// Where a form opens when it is shown modally. poDesigned keeps the position
// the form was given; a form given none (never moved, or a default position)
// opens centred on the main form. The owner form's centre falls back to the
// main form's, and the main form's to the screen's, when that form is not on
// screen. Every modal form opens entirely inside the screen's available area.
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};

class TForm : public QWidget, public TComponent {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TForm)
    explicit TForm(TComponent* owner = &Application, QWidget* parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& c) { setWindowTitle(c); }

    int ModalResult = 0;
    bool KeyPreview = false;
    TPosition Position = poDesigned;

    // Shows the form modally through the dialog service; returns ModalResult.
    int ShowModal();
    // Runs the close handler; hides the form; the main form also asks the
    // application to end.
    void Close();

    // Height and width limits (Constraints.MaxHeight / MaxWidth); 0 = none.
    void SetMaxHeight(int h);
    void SetMaxWidth(int w);
    int MaxHeight() const { return FMaxHeight; }
    int MaxWidth() const { return FMaxWidth; }

    // The native window handle the host embeds (created on first request).
    quintptr Handle();

    // True while ShowModal runs.
    bool Modal() const { return FModal; }
    // The interactive modal loop behind the dialog service: shows the form
    // application-modal until ModalResult is set or the form is hidden.
    int ExecModalLoop();

protected:
    // Handlers bound by name in the original forms; derived forms override.
    virtual void FormClose(TCloseAction& action) { (void)action; }
    virtual void FormDestroy() {}

    // Run by the destructor of the most derived form before its members go:
    // call from the derived destructor to run FormDestroy exactly once.
    void DoDestroy();

    void closeEvent(QCloseEvent* event) override;

private:
    // Moves the form where Position says, before it is shown modally; a
    // form given no place of its own is centred on the main window.
    void ApplyPosition();
    // Moves (and when larger, shrinks) the window so that its frame lies
    // inside the available area of its screen.
    void KeepOnScreen();
    // Runs the close handler after a modal result was set; false when the
    // handler refused (caNone).
    bool CloseModal();
    bool FModal = false;
    int FMaxHeight = 0;
    int FMaxWidth = 0;
    bool FDestroyed = false;
};

class TDataModule : public TComponent {
public:
    VESTREL_COMPONENT(TDataModule)
    explicit TDataModule(TComponent* owner = &Application) : TComponent(owner) {}
};

// The screen's cursor table: numbered cursors a program loads and later
// selects by number (0 is the default cursor).
class TScreen {
public:
    QCursor Cursors(int index) const;
    void SetCursors(int index, const QCursor& cursor);
    bool HasCursor(int index) const { return FCursors.contains(index); }
    // The cursor shown over every window: its number in the table.
    int Cursor() const { return FCursor; }
    void SetCursor(int index);

private:
    QMap<int, QCursor> FCursors;
    int FCursor = 0;
};
extern TScreen Screen;
