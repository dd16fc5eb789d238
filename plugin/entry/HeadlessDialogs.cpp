/*
 * Hooks a responder into the shared TDialogService that logs each request and answers it at once.
 * The environment is read only at installation, so later changes to the variable have no effect on
 * an installed responder.
 */
#include "HeadlessDialogs.h"

#include "Dialogs.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString KindName(TDialogRequest::Kind k) {
    switch (k) {
    case TDialogRequest::Message: return QStringLiteral("Message");
    case TDialogRequest::ModalForm: return QStringLiteral("ModalForm");
    case TDialogRequest::OpenFile: return QStringLiteral("OpenFile");
    case TDialogRequest::SaveFile: return QStringLiteral("SaveFile");
    case TDialogRequest::ShellOpen: return QStringLiteral("ShellOpen");
    case TDialogRequest::StartProcess: return QStringLiteral("StartProcess");
    }
    // Reached only by a value outside the cases above; with no default, compilers can warn when an
    // enumerator is added.
    return QStringLiteral("Unknown");
}

}  // namespace

void InstallHeadlessDialogsFromEnvironment() {
    TDialogService& service = TDialogService::Instance();
    if (service.HasResponder()) return;
    const QString log = qEnvironmentVariable("VESTREL_DIALOG_LOG");
    if (log.isEmpty()) return;
    // The path is captured by value because the responder outlives this call.
    service.SetResponder([log](const TDialogRequest& r) {
        QJsonObject line{{QStringLiteral("kind"), KindName(r.kind)},
                         {QStringLiteral("caption"), r.caption},
                         {QStringLiteral("text"), r.text},
                         {QStringLiteral("formClass"), r.formClass}};
        QFile f(log);
        // Reopened for each request; if opening fails, the line is dropped but the dialog is still
        // answered.
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        TDialogAnswer a;
        const bool launch = r.kind == TDialogRequest::ShellOpen || r.kind == TDialogRequest::StartProcess;
        a.result = launch ? 0 : int(mrCancel);
        return a;
    });
}
