/*
 * Holds the process-wide session values and the string rules that go with them. ParseSessionString
 * finds the type letter in the session string, and the position it returns is the base from which
 * PermisosDesde picks two letters out of a different string, the permission string.
 * ResetSessionState undoes whatever was written to the globals.
 */
#include "forms/Session.h"

QString gStProtocolo;
QString gStLoginValor1;
QString gStServidor;
QString gStUsuarioHost;
QString gStLoginValor2;
QString gStSesionHost;
QString gStFiltroHost;
QString gStVersionCliente;
QString gStFechaCliente;

QString gStServerGUID;
QString gStServerName;
QString gStServerGUIDNet;
QString gStServerNameNet;
QString gStPublicKeyToken;

QString gStPrograma;

QString gStUsuario;
QString gStUsuarioWindows;
QString gStLoginValor2Sesion;
QString gStEmpresa;
QString gStEmpresaInicial;
QString gStTipoUsuario;
short gSmPosTipoUsuario = 0;
QString gStPermiso1;
QString gStPermiso2;
bool gBoUsuarioTipoA = false;
bool gBoFiltroHostCampo = false;
QString gStIPMaquina;
QString gStMotor;
std::unique_ptr<QStringList> gLsDigiflags;

// "12D3C" gives company "12D3", type "C" and position 5, because the search for "C" runs over the
// whole string before "D" is tried.
TSessionLayout ParseSessionString(const QString& s) {
    TSessionLayout r;
    // A "C" anywhere wins over an earlier "D" or "A"; then "D", then "A".
    for (QChar letter : {QLatin1Char('C'), QLatin1Char('D'), QLatin1Char('A')}) {
        const qsizetype i = s.indexOf(letter);
        // The position is kept in a 16-bit value; a string longer than that
        // cannot carry a valid layout.
        if (i >= 0 && i < 0x7FFF) {
            r.empresa = s.left(i);
            r.tipo = QString(letter);
            r.posicion = short(i + 1);
            return r;
        }
        // A letter found too far along ends the search with an empty result; the remaining letters
        // are not tried.
        if (i >= 0) return r;
    }
    return r;
}

// Position 0, meaning no type letter, reads the first two characters of the string.
void PermisosDesde(const QString& permisos, short posicion, QString& permiso1, QString& permiso2) {
    auto at = [&](int pos1) -> QString {
        // 1-based position; empty outside the string.
        if (pos1 < 1 || pos1 > permisos.size()) return QString();
        return QString(permisos[pos1 - 1]);
    };
    permiso1 = at(int(posicion) + 1);
    permiso2 = at(int(posicion) + 2);
}

// The list is kept by hand: a session global added later must be added here too, or its value
// survives the reset. The server identities are emptied as well and must be written again before
// use.
void ResetSessionState() {
    for (QString* s : {&gStProtocolo, &gStLoginValor1, &gStServidor, &gStUsuarioHost, &gStLoginValor2,
                       &gStSesionHost, &gStFiltroHost, &gStVersionCliente, &gStFechaCliente,
                       &gStServerGUID, &gStServerName, &gStServerGUIDNet, &gStServerNameNet,
                       &gStPublicKeyToken, &gStPrograma, &gStUsuario, &gStUsuarioWindows,
                       &gStLoginValor2Sesion, &gStEmpresa, &gStEmpresaInicial, &gStTipoUsuario,
                       &gStPermiso1, &gStPermiso2, &gStIPMaquina, &gStMotor})
        s->clear();
    gSmPosTipoUsuario = 0;
    gBoUsuarioTipoA = false;
    gBoFiltroHostCampo = false;
    gLsDigiflags.reset();
}
