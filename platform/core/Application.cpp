#include "core/Application.h"
#include "core/Dialogs.h"
#include "core/Forms.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QTranslator>
#include <new>

namespace {
// Storage for the one application object. Both the storage and the reference
// below are constant-initialized, so the reference is valid before any
// dynamic initializer runs; the object itself is built by the first
// TApplicationInit and deliberately never destroyed.
union TApplicationStorage {
    constexpr TApplicationStorage() : none() {}
    ~TApplicationStorage() {}
    char none;
    TApplication app;
};
constinit TApplicationStorage gApplicationStorage;
constinit int gApplicationInitCount = 0;
}

constinit TApplication& Application = gApplicationStorage.app;

namespace {
// The window speaks Spanish: Qt's own texts (standard buttons, the file
// dialog, the edit menu of text fields...) from Qt's Spanish translations,
// month and day names from the Spanish locale. Runs when the application
// object of the process is made, or at once when it already exists (the
// module loaded by a running host).
void UsarEspanol() {
    const QLocale es(QLocale::Spanish, QLocale::Spain);
    QLocale::setDefault(es);
    auto* app = QCoreApplication::instance();
    if (!app || app->property("vestrelQtEspanol").toBool()) return;
    auto* qt = new QTranslator(app);
    if (qt->load(es, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    app->setProperty("vestrelQtEspanol", true);
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(UsarEspanol)

TApplicationInit::TApplicationInit() {
    if (gApplicationInitCount++ == 0) new (&gApplicationStorage.app) TApplication();
}

TApplication::TApplication() : TComponent(nullptr, QStringLiteral("Application")) {}

void TApplication::Terminate() {
    Terminated = true;
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TApplication::SetHint(const QString& hint) {
    Hint = hint;
    if (OnHint) OnHint();
}

std::unique_ptr<Exception> ToException(std::exception_ptr e) {
    if (!e) return nullptr;
    try {
        std::rethrow_exception(e);
    } catch (const Exception& x) {
        return std::unique_ptr<Exception>(x.Clone());
    } catch (const std::bad_alloc&) {
        return std::make_unique<EOutOfMemory>(QStringLiteral("Out of memory"));
    } catch (const std::exception& x) {
        return std::make_unique<Exception>(QString::fromUtf8(x.what()));
    } catch (...) {
        return std::make_unique<Exception>(QStringLiteral("Unknown exception"));
    }
}

void TApplication::HandleException(std::exception_ptr e) {
    std::unique_ptr<Exception> ex;
    try {
        ex = ToException(e);
    } catch (...) {
        return;  // not even a message could be built (out of memory)
    }
    if (!ex || dynamic_cast<EAbort*>(ex.get())) return;
    if (OnException) {
        try {
            OnException(*ex);
            return;
        } catch (...) {
            // The hand-off itself failed: show what it raised instead.
            try {
                ex = ToException(std::current_exception());
            } catch (...) {
                return;
            }
            if (!ex || dynamic_cast<EAbort*>(ex.get())) return;
        }
    }
    try {
        ShowException(*ex);
    } catch (...) {
        // Nothing more can be done; never let it reach the event loop.
    }
}

void TApplication::ShowException(const Exception& e) {
    ShowErrorDialog(e.Message());
}

void TApplication::FormCreated(TForm* f) {
    if (!MainForm) MainForm = f;
}

void TApplication::FormDestroyed(TForm* f) {
    if (MainForm == f) MainForm = nullptr;
}

void TApplication::Reset() {
    // Free what the application owns, last first, as its destructor would.
    while (!Components().empty()) {
        TComponent* c = Components().back();
        RemoveComponent(c);
        if (c->OwnerDeletes()) delete c;
    }
    Title.clear();
    Tag = 0;
    MainForm = nullptr;
    Hint.clear();
    Terminated = false;
    OnException = nullptr;
    OnHint = nullptr;
}
