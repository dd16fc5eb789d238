#pragma once
// The process-wide session values of the one session a loaded module serves.
// Plain globals: only the host's GUI thread touches them.
#include <QString>
#include <QStringList>
#include <memory>

// Host values (written by the entry points).
extern QString gStProtocolo;
extern QString gStLoginValor1;
extern QString gStServidor;
extern QString gStUsuarioHost;
extern QString gStLoginValor2;
extern QString gStSesionHost;
extern QString gStFiltroHost;
extern QString gStVersionCliente;
extern QString gStFechaCliente;

// Server identities.
extern QString gStServerGUID;
extern QString gStServerName;
extern QString gStServerGUIDNet;
extern QString gStServerNameNet;
extern QString gStPublicKeyToken;

// Program code.
extern QString gStPrograma;

// Session values (written by the session start and the company change).
extern QString gStUsuario;
extern QString gStUsuarioWindows;
extern QString gStLoginValor2Sesion;
extern QString gStEmpresa;
extern QString gStEmpresaInicial;
extern QString gStTipoUsuario;
extern short gSmPosTipoUsuario;
extern QString gStPermiso1;
extern QString gStPermiso2;
extern bool gBoUsuarioTipoA;
extern bool gBoFiltroHostCampo;
extern QString gStIPMaquina;
extern QString gStMotor;
extern std::unique_ptr<QStringList> gLsDigiflags;  // absent until the session start

// The fixed identities of the application server.
namespace ServerIdentity {
inline const QString kGUID = QStringLiteral("{1204DC2F-6F3C-4ED3-B880-54AE50B05F1D}");
inline const QString kName = QStringLiteral("KVestrel.KVestrelDmr");
inline const QString kGUIDNet = QStringLiteral("{6A949C0C-ECC2-4919-8747-1E1C5927F499}");
inline const QString kNameNet = QStringLiteral("KVestrelBD.KVestrel");
inline const QString kPublicKeyToken = QStringLiteral("3f5a9c2e7b1d4086");
}

// Result of locating the user-type letter in a session string.
struct TSessionLayout {
    QString empresa;   // text before the type letter
    QString tipo;      // the type letter, empty when none
    short posicion = 0;  // 1-based position of the letter; 0 when none
};
// The first "C" when present, else the first "D", else the first "A".
TSessionLayout ParseSessionString(const QString& s);
// Permission letters at positions p+1 and p+2 of a permission string ("" past its end).
void PermisosDesde(const QString& permisos, short posicion, QString& permiso1, QString& permiso2);

// Every value back to its state at load (unload, tests).
void ResetSessionState();
