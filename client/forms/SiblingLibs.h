#pragma once
// The suite's sibling libraries, loaded by file name from the module's own
// folder and called through entry points looked up by name:
//   "ZluParams.dll": loaded by every call here and never freed;
//   "ZluError.dll": loaded by the first error shown and kept for the process;
//   "ZluNota.dll": loaded for each print and freed afterwards.
// An entry point a loaded library lacks is not called.
#include "core/Exceptions.h"
#include <QString>

// The value the suite's menu left for the program. `loaded` tells whether the
// parameter library could be loaded; empty when not, or when it has no GetParams.
QString ZluGetParams(bool& loaded);
// Stores `value` for the next reader. True when SetParams was called;
// `loaded` (when given) tells whether the library could be loaded.
bool ZluSetParams(const QString& value, bool* loaded = nullptr);

// The error library's message when it cannot be loaded.
extern const QString kZluErrorLoadFailure;  // "No se ha sido posible cargar la librería de Errores: ZluError.dll."
// Hands `e` to the error library with the form's window, the form title and
// the kind letter ("R", "D", "C", "X", "G"). Raises Exception(kZluErrorLoadFailure)
// when the library cannot be loaded (the next error tries again); returns
// false, showing nothing, when it lacks PGnMostrarError.
bool PGnMostrarError(quintptr hwnd, const QString& title, const QString& kind, const Exception& e);
// True once the error library is held.
bool ZluErrorLoaded();

// Prints the notes through the notes library. False, doing nothing, when the
// library or its entry point is missing.
bool PImprimirNota(quintptr appHandle, const QString& remoteServer, const QString& usuario,
                   const QString& nombreForma, const QString& nombreCampo, const QString& tema,
                   const QString& alias, const QString& notas);

// Tests: forget the held error library, as a new process would.
void ResetSiblingLibraries();
