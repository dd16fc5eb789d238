// Test main: one QApplication for the whole test binary, offscreen unless a
// display platform was chosen; and the test's dialog hook, so that what the
// libraries a test loads would show reaches the test: the test's own
// responder when it installed one, else the unattended log of
// VESTREL_DIALOG_LOG.
#include "core/Dialogs.h"
#include "peers/host/HostDialogLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

extern "C" __attribute__((visibility("default"))) int32_t VestrelHostDialog(const TVestrelHostDialog* r, int32_t* result) {
    TDialogService& service = TDialogService::Instance();
    if (!r || !result) return 0;
    if (!service.HasResponder()) return LogHostDialog(r, result);
    const auto text = [](const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); };
    TDialogRequest req;
    req.kind = TDialogRequest::Kind(r->kind);
    req.type = TMsgDlgType(r->type);
    req.caption = text(r->caption);
    req.text = text(r->text);
    req.formClass = text(r->formClass);
    req.target = text(r->target);
    *result = service.CurrentResponder()(req).result;
    return 1;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private runtime folder (mode 0700, as Qt requires) for the test and
    // the peers it starts, removed when the test ends.
    QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/vestrel-runtime-XXXXXX"));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid()) {
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
#ifdef VESTREL_DEFAULT_BIN_DIR
    if (qEnvironmentVariableIsEmpty("VESTREL_BIN_DIR")) qputenv("VESTREL_BIN_DIR", VESTREL_DEFAULT_BIN_DIR);
#endif
#ifdef VESTREL_DEFAULT_SOURCE_DIR
    if (qEnvironmentVariableIsEmpty("VESTREL_SOURCE_DIR")) qputenv("VESTREL_SOURCE_DIR", VESTREL_DEFAULT_SOURCE_DIR);
#endif
    // Each test process gets a configuration root of its own, so that test
    // processes never meet as instances of one program on the same root.
    QTemporaryDir root;
    if (qEnvironmentVariableIsEmpty("VESTREL_ROOT") && root.isValid()) qputenv("VESTREL_ROOT", root.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
