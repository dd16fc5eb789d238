#pragma once
// Loading the suite's libraries by their Windows file names. "ZluParams.dll"
// is the file ZluParams.so (matched without regard to case) in the folder of
// the binary that holds this code, and only there: the system's search path
// is never consulted. VESTREL_LIB_DIR, when set, names that folder instead.
#include <QString>

using HMODULE = void*;

// The Linux file name of a library named as on Windows: any folder part is
// dropped, a trailing ".dll" (or a package's ".bpl") is replaced by ".so"
// (".so" is added otherwise).
QString LibraryFileName(const QString& dllName);
// The one folder libraries are loaded from.
QString LibraryDirectory();
// The full path the library would be loaded from; empty when it is not there.
QString LibraryPath(const QString& dllName);

// nullptr when the library is not in the folder or cannot be loaded.
HMODULE LoadLibrary(const QString& dllName);
// nullptr when the library has no such entry point.
void* GetProcAddress(HMODULE module, const char* name);
bool FreeLibrary(HMODULE module);
