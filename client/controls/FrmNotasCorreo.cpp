// The alert e-mail of the notes form: the mail settings of Textos.ini, the
// sender's and the recipient's mailboxes, the message and its body.
#include "controls/FrmNotas.h"

#include "dataset/DB.h"
#include "core/Dialogs.h"
#include "core/FormatSettings.h"
#include "system/IniFiles.h"
#include "controls/Kdbcmcod.h"
#include "system/Paths.h"
#include "smtp/Smtp.h"
#include "data/SClientDataSet.h"

#include <QRegularExpression>
#include <algorithm>
namespace {

constexpr unsigned kIconoError = 0x10;
const QString kSeccion = QStringLiteral("CORREO");

// What the notes form needs of section "CORREO"; every key is read per e-mail.
struct TConfigCorreo {
    QString servidor;
    int puerto = 0;
    bool ssl = false;        // "USEASSL"
    bool exchange = false;   // "USEAEXCHANGE": no authentication
    bool tls = false;        // "USETLS": STARTTLS on the plain connection
};

// Reads the file again on each call, so an edited setting applies from the next e-mail on. A
// missing PORT reads as 0 and a missing SERVIDOR as the reader's default text.
TConfigCorreo LeerConfigCorreo() {
    const TIniFile ini(MapWindowsPath(QStringLiteral("C:\\CORVANE\\Version\\Textos.ini")));
    // The comparison is exact: only an upper-case "S" turns a flag on, while "s", "1" or a missing
    // key leave it off.
    auto bandera = [&](const char* clave) {
        return ini.ReadString(kSeccion, QString::fromLatin1(clave), QStringLiteral("N")) == QLatin1String("S");
    };
    TConfigCorreo c;
    c.servidor = ini.ReadString(kSeccion, QStringLiteral("SERVIDOR"));
    c.puerto = ini.ReadInteger(kSeccion, QStringLiteral("PORT"), 0);
    c.ssl = bandera("USEASSL");
    c.exchange = bandera("USEAEXCHANGE");
    c.tls = bandera("USETLS");
    return c;
}

// Gives a null field as empty text, so callers only have to test isEmpty() to leave a line out.
QString TextoCampo(TDataSet* ds, const char* name) {
    TField* f = ds->FieldByName(QString::fromLatin1(name));
    return f->IsNull() ? QString() : f->AsString();
}

}  // namespace

const QString kCorreoTlsSinSsl = QStringLiteral(
    "No se envió el correo: USETLS = S en Textos.ini necesita también USEASSL = S.");
const QString kCorreoClaveSinTls = QStringLiteral(
    "No se envió el correo: la clave del buzón solo viaja cifrada. Configure USEASSL = S en Textos.ini "
    "(o USEAEXCHANGE = S para enviar sin autenticación).");

QString NombreArchivoNota(const QString& ruta) {
    // The furthest separator wins: in "C:\docs\a.txt" the last "\" is at 7, ":" at 1 and "/" at
    // -1, so mid(8) gives "a.txt". With no separator all three are -1 and mid(0) returns the whole
    // text.
    const qsizetype corte = std::max({ruta.lastIndexOf(QLatin1Char('\\')), ruta.lastIndexOf(QLatin1Char(':')),
                                      ruta.lastIndexOf(QLatin1Char('/'))});
    return ruta.mid(corte + 1);
}

QString CuerpoCorreoAlerta(const TNotaCorreo& nota) {
    QStringList l;
    l << QString();
    if (!VarIsClear(nota.fechaAlerta)) l << QStringLiteral("Fecha: ") + DateTimeToStr(nota.fechaAlerta.toDateTime());
    if (!nota.prioridad.isEmpty()) l << QStringLiteral("Prioridad: ") + nota.prioridad;
    l << QString();
    // The number is the field's position, not a running count: with only DES_NOT1 and DES_NOT3
    // filled the body shows "1: " and "3: ". The note text is appended after arg(), so a "%1"
    // typed in it is kept as written.
    for (int i = 0; i < nota.lineas.size(); ++i)
        if (!nota.lineas[i].isEmpty()) l << QStringLiteral("%1: ").arg(i + 1) + nota.lineas[i];
    if (!nota.texto.isEmpty()) {
        l << QStringLiteral("Texto: ");
        // "\r\n" has to come first in the pattern; otherwise a CR LF pair would count as two
        // breaks and add an empty line. The final join then gives every line the same ending.
        l << nota.texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    }
    if (nota.archivos.isEmpty()) {
        l << QString();
    } else {
        // Each file takes two lines, its name and its description, and the second is there even
        // when the description is empty.
        l << QString() << QString();
        for (const TArchivoCorreo& a : nota.archivos)
            l << QStringLiteral("Archivo: ") + NombreArchivoNota(a.ruta) << a.descripcion;
    }
    return l.join(QStringLiteral("\r\n"));
}

TNotaCorreo TFrmNotas::NotaActual() {
    TNotaCorreo n;
    n.tema = TextoCampo(QryGnNotas, "TEM_NOTA");
    n.fechaAlerta = QryGnNotas->FieldByName(QStringLiteral("FEC_ALER"))->Value();
    // Takes the text the combo shows rather than the stored field value. With nothing selected the
    // index is -1, the text stays empty and the body drops the "Prioridad" line.
    n.prioridad = DBCCBPrio->currentIndex() >= 0 ? DBCCBPrio->currentText() : QString();
    for (const char* c : {"DES_NOT1", "DES_NOT2", "DES_NOT3", "DES_NOT4", "DES_NOT5"})
        n.lineas << TextoCampo(QryGnNotas, c);
    n.texto = TextoCampo(QryGnNotas, "LIT_NOTA");
    // The walk leaves the files dataset on its end, so its current row changes. A closed dataset
    // gives a note without attachments.
    if (QryGnNfile->Active())
        for (QryGnNfile->First(); !QryGnNfile->Eof(); QryGnNfile->Next())
            n.archivos << TArchivoCorreo{TextoCampo(QryGnNfile, "RUT_FILE"), TextoCampo(QryGnNfile, "DES_FILE")};
    return n;
}

// Fills the three outputs from the user's row, ignoring the case of the code, and returns false
// only when mailbox and password are both blank; a name alone does not make an account. The
// outputs are cleared first, so an unknown user never keeps the caller's old values.
bool TFrmNotas::LeerCuentaCorreo(const QString& usuario, QString& nombre, QString& buzon, QString& clave) {
    QryTemporal->Close();
    QryTemporal->SetCommandText(QStringLiteral(
        " SELECT NOM_USUA, USU_MBOX, PAS_MBOX  FROM GN_USUAR  WHERE (UPPER (COD_USUA) = UPPER (:P_COD_USUA)) "));
    QryTemporal->Params.ParamByName(QStringLiteral("P_COD_USUA")).SetAsString(usuario);
    QryTemporal->Open();
    nombre.clear();
    buzon.clear();
    clave.clear();
    if (!QryTemporal->IsEmpty()) {
        nombre = TextoCampo(QryTemporal, "NOM_USUA").trimmed();
        buzon = TextoCampo(QryTemporal, "USU_MBOX").trimmed();
        clave = TextoCampo(QryTemporal, "PAS_MBOX").trimmed();
    }
    // QryTemporal is shared with BuscarCorreoUsuario, so the values are copied out before it is
    // closed and left free for the next query.
    QryTemporal->Close();
    return !(buzon.isEmpty() && clave.isEmpty());
}

// Returns empty text both for an unknown user and for one whose mailbox is null.
QString TFrmNotas::BuscarCorreoUsuario(const QString& usuario) {
    QryTemporal->Close();
    QryTemporal->SetCommandText(QStringLiteral(" select usu_mbox  from gn_usuar  where (cod_usua = :P_COD_USUA) "));
    QryTemporal->Params.ParamByName(QStringLiteral("P_COD_USUA")).SetAsString(usuario);
    QryTemporal->Open();
    QString buzon;
    if (!QryTemporal->IsEmpty()) buzon = TextoCampo(QryTemporal, "usu_mbox");
    QryTemporal->Close();
    return buzon;
}

void TFrmNotas::EnviarCorreoAlerta() {
    // Nothing of this step leaves it: the note is already saved and the form goes on.
    TSmtpAccount cuenta;
    TSmtpMessage mensaje;
    try {
        const TConfigCorreo config = LeerConfigCorreo();
        if (config.tls && !config.ssl) {
            ShowMessage(kCorreoTlsSinSsl);
            return;
        }
        cuenta.tls = !config.ssl ? TSmtpTls::None : config.tls ? TSmtpTls::StartTls : TSmtpTls::Implicit;
        cuenta.authenticate = !config.exchange;
        QString nombre;
        if (!LeerCuentaCorreo(FUsuario, nombre, cuenta.username, cuenta.password)) return;
        cuenta.host = config.servidor;
        cuenta.port = quint16(config.puerto);

        const TNotaCorreo nota = NotaActual();
        mensaje.subject = nota.tema;
        mensaje.fromAddress = cuenta.username;
        mensaje.fromName = nombre;
        mensaje.body = CuerpoCorreoAlerta(nota);
        for (const TArchivoCorreo& a : nota.archivos)
            mensaje.attachments << TSmtpAttachment{MapWindowsPath(a.ruta), NombreArchivoNota(a.ruta)};
        const QString destino = BuscarCorreoUsuario(TextoCampo(QryGnNotas, "USU_ALTE"));
        if (!destino.isEmpty()) mensaje.to << destino;
    } catch (const Exception& e) {
        ShowMessage(e.Message());
        return;
    }
    try {
        SmtpSend(cuenta, mensaje);
    } catch (const ESmtpError& e) {
        if (e.Stage() == ESmtpError::TStage::Send)
            MostrarErrorEnvio(e);
        else if (e.Stage() == ESmtpError::TStage::Insecure)
            ShowMessage(kCorreoClaveSinTls);
        else
            ShowMessage(QStringLiteral("Imposible conectar con el servidor \"") + cuenta.host + QStringLiteral("\"\r") +
                        e.Message());
    } catch (const Exception& e) {
        MostrarErrorEnvio(e);
    }
}

// Shows the exception's class name with its text, under the title of the form the notes belong to.
void TFrmNotas::MostrarErrorEnvio(const Exception& e) {
    MessageBox(QStringLiteral("Error enviando correo electrónico. \r\n") + e.ClassName() + QStringLiteral(": ") +
                   e.Message(),
               FTituloForma, kIconoError);
}
