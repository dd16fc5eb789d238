#pragma once
// The rules of the process form that need no form: the permission decision,
// the enabling of the accept and query buttons, the status line text and the
// engine colour, the help look-up in help.ini, the kind letter of an error
// handed to the error library, and the nesting count of modal dialogs.
#include "core/Exceptions.h"
#include <QColor>
#include <QString>
#include <optional>

namespace FormaProcesos {

// Colours as the platform writes them: $00BBGGRR.
using TColor = quint32;
inline constexpr TColor clRed = 0x000000FF;
inline constexpr TColor clBlue = 0x00FF0000;
inline constexpr TColor clGreen = 0x00008000;
inline constexpr TColor clBtnFace = 0x00F0F0F0;  // the system's button face
inline constexpr TColor clInfoBk = 0x00E1FFFF;   // the system's tool-tip background
inline constexpr TColor clTraza = 0x0006FFFF;    // the engine panel while tracing
QColor ToQColor(TColor c);

// The decision of the permission check for the session user.
struct TPermisos {
    bool acceso = false;   // the user may use the program
    QString permiso1;      // letter after the type letter
    QString permiso2;      // the second letter, as forced by the user type
    bool usuarioTipoA = false;
};
// `permisos` is the server's permission string, `posicion` the 1-based
// position of the type letter found in the host's session string.
// With an empty user nothing is granted and the letters stay empty.
TPermisos EvaluarPermisos(const QString& usuario, const QString& permisos, short posicion);

// Whether the accept and query buttons are enabled: false for a second letter
// "N", true for "S" with a first letter "S" or "N", nothing (left as they
// are) otherwise.
std::optional<bool> BotonesHabilitados(const QString& permiso1, const QString& permiso2);

// The status line text for the engine, database, server and protocol.
QString TextoEstadoConexion(const QString& motor, const QString& base, const QString& servidor,
                            const QString& protocolo);
// The engine panel's colour; nothing for an engine without one (the panel
// keeps its colour), the trace colour whatever the engine when tracing.
std::optional<TColor> ColorMotor(const QString& motor, bool traza);

// The status panels' colour after a company change.
TColor ColorPanelesEmpresa(const QString& empresa, const QString& empresaInicial);

// The help look-up in "c:\Corvane\Version\help.ini", section "AYUDAS".
struct TAyuda {
    enum Caso { SinArchivo, SinClave, Archivo } caso = SinArchivo;
    QString clave;    // characters 2 and 3 of the program code, upper-cased
    QString archivo;  // the help file help.ini names (Archivo)
    QString mensaje;  // the message to show (SinArchivo, SinClave)
};
extern const QString kHelpIni;  // "c:\Corvane\Version\help.ini"
TAyuda BuscarAyuda(const QString& programa);

// The kind letter an error is handed over with: "R" out of resources,
// "D" database, "C" conversion, "X" any other, "G" no exception object.
// An out-of-memory error is raised again instead.
QString TipoError(const Exception* e);

// Counts nested modal dialogs: the form and its grids are disabled while at
// least one is open, so the end of an inner dialog does not enable them
// under an outer one.
class TGuardaModal {
public:
    // True when this begin disables (the first open dialog).
    bool Comenzar() { return ++FNivel == 1; }
    // True when this end enables again (the last dialog closed).
    bool Terminar() {
        if (FNivel == 0) return false;
        return --FNivel == 0;
    }
    int Nivel() const { return FNivel; }

private:
    int FNivel = 0;
};

// The platform's comma text: items separated by commas, and by blanks unless
// the item is enclosed in double quotes (a double quote inside a quoted item
// is doubled).
QStringList LeerCommaText(const QString& texto);

}  // namespace FormaProcesos
