#pragma once
// What the module's exported functions do, in C++ terms: the load with the
// host's values, the unload, the resize calls and the reduction of the host's
// extra query condition. The exports (Exports.cpp) only convert the C
// arguments and keep exceptions from crossing into the host.
#include <QString>
#include <cstdint>

class TFrmVestrel;

// The eight host values that the load entry points receive after their
// ignored first argument, in the host's order.
struct THostValues {
    QString protocolo;      // 2
    QString loginValor1;    // 3
    QString servidor;       // 4
    QString usuario;        // 5
    QString loginValor2;    // 6
    QString sesion;         // 7: company digits, user-type letter, further letters
    QString filtro;         // 8: extra query condition
    QString versionFecha;   // 9: "version;date"
};

// Reduces an extra query condition, in place, to its first word or
// double-quoted phrase whose upper-case form begins with "AND"; empty when
// there is none. Works on conditions of any length, in time linear in it;
// `pasos` receives how many characters were looked at.
void ParseHostFilter(QString& condicion, qint64* pasos = nullptr);

// Splits host value 9 at semicolons: the text before the first goes to
// `version`, the text between the first and a second to `fecha`; anything
// after a second semicolon is dropped; missing parts are empty.
void SplitClientVersion(const QString& valor, QString& version, QString& fecha);

// Stores the host values and the server identities in the session state,
// creates the three top-level objects and returns the main form's native
// window id (0 when the main form could not be created). A load while
// loaded first frees the earlier objects without closing them. Raises what object creation
// raises; failures of the session start are reported inside and do not
// stop the load.
intptr_t LoadModule(const THostValues& valores);

// Creates the data module, the main form and the lookup dialog, in that
// order, and sets the main-form reference.
void CreateModules();

// Closes and frees the lookup dialog and the main form, frees the data
// module, and clears every reference. Does nothing when nothing is loaded.
void UnloadModule();

// The main-form reference the resize calls and the returned handle use.
TFrmVestrel* MainFormReference();

// Resize calls: the main form's maximum height := alto - 18, maximum
// width := ancho - 2. Nothing happens while no main form exists.
void ResizeHeight(int32_t alto);
void ResizeSize(int32_t alto, int32_t ancho);
// The same from decimal texts, height first. A text that is not a decimal
// integer raises EConvertError before either limit changes; before a load it
// is only reported on the standard error stream.
void ResizeSizeText(const QString& alto, const QString& ancho);
