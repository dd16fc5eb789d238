#pragma once
// Unattended runs of the loaded module (automated checks of the host
// boundary): when the environment variable VESTREL_DIALOG_LOG names a file,
// the module answers every dialog itself instead of showing it: message
// boxes, modal forms and file dialogs are cancelled, nothing is opened or
// started, and each request is appended to that file as one JSON line
// {"kind":..., "caption":..., "text":...}. Without the variable, or when a
// responder is already installed, nothing changes.

void InstallHeadlessDialogsFromEnvironment();
