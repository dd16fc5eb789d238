/*
 * Turns values passed in by the process form into decisions, texts and colours, keeping no state
 * between calls. EvaluarPermisos yields the two letters that BotonesHabilitados takes, so the
 * forcing done for a user type decides what the buttons do. BuscarAyuda is the one that reads the
 * disk, and it reports a missing file or key as a case with its message. LeerCommaText splits a
 * text in a single forward pass.
 */
#include "forms/FormaProcesosReglas.h"

#include "system/IniFiles.h"
#include "system/Paths.h"

#include <QFileInfo>

namespace FormaProcesos {

// The lowest byte is red, the reverse of RRGGBB order: clInfoBk, 0x00E1FFFF, gives red 255, green
// 255, blue 225.
QColor ToQColor(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// With position 2, "1CSN" has type "C" and letters "S" and "N", which are returned unchanged.
// "1DSN" has type "D", so the second letter is forced to "S".
TPermisos EvaluarPermisos(const QString& usuario, const QString& permisos, short posicion) {
    TPermisos r;
    r.permiso2 = QStringLiteral("N");
    if (usuario.isEmpty()) {
        r.permiso2.clear();
        return r;
    }
    auto letra = [&](int pos1) -> QString {
        // A position outside the string gives an empty letter, so a short permission string counts
        // as lacking letters and is not indexed past its end.
        if (pos1 < 1 || pos1 > permisos.size()) return QString();
        return QString(permisos[pos1 - 1]);
    };
    const QString t = letra(posicion);
    r.permiso1 = letra(int(posicion) + 1);
    const QString segunda = letra(int(posicion) + 2);
    // A second letter grants access whatever the type. Without one, type "C" or no type is
    // refused, while another type letter still passes.
    r.acceso = !segunda.isEmpty() || (!t.isEmpty() && t != QLatin1String("C"));
    if (!r.acceso) {
        r.permiso2 = segunda;
        return r;
    }
    if (t == QLatin1String("C")) {
        r.permiso2 = segunda;
    } else if (t == QLatin1String("A")) {
        r.permiso2 = QStringLiteral("N");
        r.usuarioTipoA = true;
    } else if (t == QLatin1String("D")) {
        r.permiso2 = QStringLiteral("S");
    } else {
        // Other type letters, or none, end with "N", which BotonesHabilitados answers with false.
        r.permiso2 = QStringLiteral("N");
    }
    return r;
}

std::optional<bool> BotonesHabilitados(const QString& permiso1, const QString& permiso2) {
    if (permiso2 == QLatin1String("N")) return false;
    if (permiso2 == QLatin1String("S") && (permiso1 == QLatin1String("S") || permiso1 == QLatin1String("N")))
        return true;
    return std::nullopt;
}

QString TextoEstadoConexion(const QString& motor, const QString& base, const QString& servidor,
                            const QString& protocolo) {
    QString s = QStringLiteral("    Motor :") + motor;
    // For "ORA" the base is shown in the server's place, 14 blanks fill the base's own, and
    // `servidor` does not appear.
    if (motor != QLatin1String("ORA"))
        s += QStringLiteral("  Base: ") + base + QStringLiteral("  Servidor: ") + servidor;
    else
        s += QStringLiteral("  Base:") + QString(14, QLatin1Char(' ')) + QStringLiteral("  Servidor: ") + base;
    s += QStringLiteral("     Protocolo: ") + protocolo;
    return s;
}

std::optional<TColor> ColorMotor(const QString& motor, bool traza) {
    if (traza) return clTraza;
    if (motor == QLatin1String("ORA")) return clRed;
    if (motor == QLatin1String("MSSQL")) return clBlue;
    if (motor == QLatin1String("PG")) return clGreen;
    return std::nullopt;
}

TColor ColorPanelesEmpresa(const QString& empresa, const QString& empresaInicial) {
    return empresa == empresaInicial ? clBtnFace : clInfoBk;
}

const QString kHelpIni = QStringLiteral("c:\\Corvane\\Version\\help.ini");

TAyuda BuscarAyuda(const QString& programa) {
    TAyuda a;
    // A code "KNmCo" gives the key "NM"; a code of one character gives an empty key.
    a.clave = programa.mid(1, 2).toUpper();
    const QString archivo = MapWindowsPath(kHelpIni);
    if (!QFileInfo(archivo).isFile()) {
        a.caso = TAyuda::SinArchivo;
        a.mensaje = QStringLiteral("Archivo ") + kHelpIni + QLatin1Char('\r') + QStringLiteral("No Existe en el Disco Duro!!");
        return a;
    }
    a.archivo = TIniFile(archivo).ReadString(QStringLiteral("AYUDAS"), a.clave);
    // A key that is present with an empty value is treated like a missing one.
    if (a.archivo.isEmpty()) {
        a.caso = TAyuda::SinClave;
        a.mensaje = QStringLiteral("No Existe Seccion en Archivo ") + kHelpIni + QLatin1Char('\r') +
                    QStringLiteral("Para Modulo ") + a.clave;
        return a;
    }
    a.caso = TAyuda::Archivo;
    return a;
}

QString TipoError(const Exception* e) {
    if (!e) return QStringLiteral("G");
    // This test must stay ahead of the memory test: an EOutOfResources that is also an
    // EOutOfMemory would otherwise be thrown instead of answering "R".
    if (dynamic_cast<const EOutOfResources*>(e)) return QStringLiteral("R");
    // Throws a new exception with a fixed text, so the message of `e` is not carried along.
    if (dynamic_cast<const EOutOfMemory*>(e)) throw EOutOfMemory(QStringLiteral("Out of memory"));
    if (dynamic_cast<const EDatabaseError*>(e)) return QStringLiteral("D");
    if (dynamic_cast<const EConvertError*>(e)) return QStringLiteral("C");
    return QStringLiteral("X");
}

// The text a,"b ""c""", gives three items: a, then b "c", then an empty one for the final comma.
// Two commas in a row also enclose an empty item.
QStringList LeerCommaText(const QString& texto) {
    QStringList r;
    // The text ends at its end or at a NUL character.
    const qsizetype fin = texto.indexOf(QChar(u'\0'));
    const qsizetype n = fin < 0 ? texto.size() : fin;
    qsizetype i = 0;
    // Control characters such as tabs and line breaks count as blanks too. The bound check makes
    // the skipping loops stop at the end of the text.
    auto blanco = [&](qsizetype k) { return k < n && texto[k].unicode() <= ' '; };
    while (blanco(i)) ++i;
    while (i < n) {
        QString item;
        if (texto[i] == QLatin1Char('"')) {
            // A quoted item ends at its closing quote; what follows it starts
            // the next item.
            ++i;
            // Without a closing quote the item runs to the end of the text, commas and blanks
            // included.
            while (i < n) {
                if (texto[i] == QLatin1Char('"')) {
                    if (i + 1 < n && texto[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += texto[i++];
            }
        } else {
            while (i < n && texto[i].unicode() > ' ' && texto[i] != QLatin1Char(',')) item += texto[i++];
        }
        r << item;
        while (blanco(i)) ++i;
        if (i < n && texto[i] == QLatin1Char(',')) {
            // A comma that ends the text stands for one more, empty item.
            if (i + 1 == n) r << QString();
            // The first step passes the comma itself, which is not a blank; without it the loop
            // would add empty items forever.
            do ++i;
            while (blanco(i));
        }
    }
    return r;
}

}  // namespace FormaProcesos
