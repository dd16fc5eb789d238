#pragma once
// The module's own application object. The host owns QApplication; this
// object carries what the module's code asks of "the application": title,
// current company in Tag, main form, the quit request, the error hand-off
// and the hint display, and it owns the module's forms and data modules.
#include "core/Component.h"
#include "core/Exceptions.h"
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

class TForm;

class TApplication : public TComponent {
public:
    VESTREL_COMPONENT(TApplication)
    TApplication();

    QString Title;
    int Tag = 0;                 // the current company
    TForm* MainForm = nullptr;   // the first form the module creates
    QString Hint;                // the hint of the control under the mouse
    bool Terminated = false;     // set by Terminate()

    // The error hand-off: receives every exception that escapes an event handler.
    std::function<void(const Exception&)> OnException;
    std::function<void()> OnHint;

    // Posts a quit request to the calling thread's event queue; returns at once.
    void Terminate();
    void SetHint(const QString& hint);

    // Hands an escaped exception to OnException, or to the default error
    // dialog when none is installed. EAbort is silent.
    void HandleException(std::exception_ptr e);
    // The default error dialog for one exception.
    void ShowException(const Exception& e);

    // The guard: runs f, and hands anything it throws to HandleException.
    template <class F>
    void Run(F&& f) noexcept {
        try { f(); } catch (...) { HandleException(std::current_exception()); }
    }

    // Forms register here as they are created; the first becomes MainForm.
    void FormCreated(TForm* f);
    void FormDestroyed(TForm* f);
    // Back to the state at load (tests and unload).
    void Reset();
};

extern TApplication& Application;

// Builds the application object before the first static initializer of any
// unit that includes this header can use it (a Schwarz counter); the object
// is never destroyed, so nothing touches Qt after QApplication is gone.
struct TApplicationInit {
    TApplicationInit();
};
static TApplicationInit sApplicationInit;

// Converts whatever was thrown into the platform's Exception tree:
// std::bad_alloc -> EOutOfMemory, other std::exception -> Exception(what()).
std::unique_ptr<Exception> ToException(std::exception_ptr e);

// Wraps a handler for QObject::connect so that no exception ever crosses
// Qt's event loop. The trailing return type keeps it SFINAE-friendly, so Qt
// passes the handler only as many signal arguments as it accepts.
template <class F>
auto Guarded(F f) {
    return [f = std::move(f)](auto&&... a) mutable -> decltype(f(std::forward<decltype(a)>(a)...), void()) {
        Application.Run([&] { f(std::forward<decltype(a)>(a)...); });
    };
}
