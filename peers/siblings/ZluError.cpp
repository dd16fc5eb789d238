// Stand-in for the suite's error library: shows the error to the user in a
// message box over the form's window (the title, the kind and the message),
// records the call and reports it on the standard error stream. The box is
// first offered to the host program's dialog hook, as every dialog of the
// libraries the host loads is; without an answer from the host it is shown
// here, when the process has a window system.
#include "peers/siblings/StandIn.h"

#include "core/HostDialogHook.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <dlfcn.h>

namespace {

QString Text(const ZluChar* s) { return s ? QString::fromUtf16(s) : QString(); }

void Mostrar(uintptr_t window, const QString& title, const QString& text) {
    if (const auto hook = reinterpret_cast<TVestrelHostDialogHook>(::dlsym(RTLD_DEFAULT, kVestrelHostDialogHook))) {
        const TVestrelHostDialog r{0, 1 /* error */, reinterpret_cast<const char16_t*>(title.utf16()),
                                   reinterpret_cast<const char16_t*>(text.utf16()), u"", u"", window};
        int32_t result = 0;
        if (hook(&r, &result)) return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, QWidget::find(WId(window)));
    box.exec();
}

}  // namespace

extern "C" ZLU_EXPORT void PGnMostrarError(uintptr_t window, const ZluChar* title, const ZluChar* kind,
                                           int32_t reserved, const ZluException* error) {
    const std::string cls = error ? standin::Utf8(error->className) : std::string();
    const std::string msg = error ? standin::Utf8(error->message) : std::string();
    standin::Log("ZluError", "PGnMostrarError",
                 {standin::Num("window", window), standin::Str("title", title), standin::Str("kind", kind),
                  {"reserved", std::to_string(reserved)}, standin::Str8("class", cls),
                  standin::Str8("message", msg)});
    std::fprintf(stderr, "ZluError [%s] %s: %s\n", standin::Utf8(kind).c_str(), cls.c_str(), msg.c_str());
    Mostrar(window, Text(title), QLatin1Char('[') + Text(kind) + QStringLiteral("] ") + QString::fromStdString(msg));
}
