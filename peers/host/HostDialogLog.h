#pragma once
// Unattended runs (automated checks of the host boundary): when the
// environment variable VESTREL_DIALOG_LOG names a file, the host answers
// every dialog of the libraries it loads instead of letting them show it:
// message boxes, modal forms and file dialogs are cancelled, nothing is
// opened or started, and each request is appended to that file as one JSON
// line {"kind", "caption", "text", "formClass"}. Without the variable the
// request is left to the library. Header-only: the host program and the
// tests each export it as their dialog hook.
#include "core/HostDialogHook.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

inline int32_t LogHostDialog(const TVestrelHostDialog* r, int32_t* result) {
    const QString log = qEnvironmentVariable("VESTREL_DIALOG_LOG");
    if (log.isEmpty() || !r || !result) return 0;
    static const char* const kinds[] = {"Message", "ModalForm", "OpenFile", "SaveFile", "ShellOpen", "StartProcess"};
    const auto text = [](const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); };
    const QString kind = r->kind >= 0 && r->kind < 6 ? QString::fromLatin1(kinds[r->kind]) : QStringLiteral("Unknown");
    const QJsonObject line{{QStringLiteral("kind"), kind},
                           {QStringLiteral("caption"), text(r->caption)},
                           {QStringLiteral("text"), text(r->text)},
                           {QStringLiteral("formClass"), text(r->formClass)}};
    QFile f(log);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    const bool launch = r->kind == 4 || r->kind == 5;
    *result = launch ? 0 : 2;  // nothing opened; dialogs cancelled (mrCancel)
    return 1;
}
