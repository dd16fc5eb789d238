/*
 * Reads lenient JSON text into a tree of TNodo by recursive descent and writes such a tree back as
 * compact JSON. Leer builds one TLector per text; Documento calls Valor, which picks a branch from
 * the first character and recurses through Arreglo and Objeto. The reading methods share one
 * cursor, i, and on success leave it just past what they consumed. A failure travels back as false
 * or nullopt through the callers, and the first message recorded is the one Leer hands out.
 */
#include "language/LenientJson.h"

namespace LenientJson {

const TNodo* TNodo::Miembro(const QString& nombre) const {
    if (tipo != Objeto) return nullptr;
    // Objeto appends every member it reads, so searching from the end makes the last duplicate
    // win: {"a":1,"a":2} gives the node 2 for a. The pointer leads into valores and holds only
    // while this node lives unchanged.
    for (size_t i = nombres.size(); i-- > 0;)
        if (nombres[i] == nombre) return &valores[i];
    return nullptr;
}

namespace {

QString Entrecomillado(const QString& s) {
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

QString Compacto(const TNodo& n) {
    switch (n.tipo) {
    case TNodo::Nulo: return QStringLiteral("null");
    case TNodo::Texto: return Entrecomillado(n.texto);
    case TNodo::Logico:
    // Numbers and words go out with the text they were read with, so 1.50 stays 1.50 and is not
    // rounded or reformatted.
    case TNodo::Numero: return n.texto;
    case TNodo::Arreglo: {
        QString s = QStringLiteral("[");
        for (size_t i = 0; i < n.elementos.size(); ++i) s += (i ? QStringLiteral(",") : QString()) + Compacto(n.elementos[i]);
        return s + QLatin1Char(']');
    }
    case TNodo::Objeto: {
        QString s = QStringLiteral("{");
        for (size_t i = 0; i < n.nombres.size(); ++i)
            s += (i ? QStringLiteral(",") : QString()) + Entrecomillado(n.nombres[i]) + QLatin1Char(':') +
                 Compacto(n.valores[i]);
        return s + QLatin1Char('}');
    }
    }
    return QString();
}

class TLector {
public:
    explicit TLector(const QString& t) : s(t) {}

    std::optional<TNodo> Documento() {
        if (i < s.size() && s[i] == QChar(0xFEFF)) ++i;
        TNodo raiz;
        if (!Valor(raiz, 0)) return std::nullopt;
        if (!Blancos()) return std::nullopt;
        // Blanks and comments may follow the root value, but nothing else may: "{} x" is refused.
        if (i < s.size()) return Falla(QStringLiteral("texto después del documento"));
        return raiz;
    }
    QString error;

private:
    std::nullopt_t Falla(const QString& que) {
        // Only the first failure is kept, since it is the closest to the cause. The position is
        // the zero-based cursor at that moment, counted in UTF-16 units.
        if (error.isEmpty()) error = QStringLiteral("%1 en la posición %2").arg(que).arg(i);
        return std::nullopt;
    }
    bool Fallo(const QString& que) {
        Falla(que);
        return false;
    }

    // Skips blanks and comments; false on an unclosed comment.
    bool Blancos() {
        // Blanks and comments can alternate in any number, so each comment restarts the loop. A
        // line comment stops at its line break, which the next pass skips as a blank.
        for (;;) {
            while (i < s.size() && (s[i].isSpace() || s[i] == QChar(0xFEFF))) ++i;
            if (i + 1 < s.size() && s[i] == QLatin1Char('/') && s[i + 1] == QLatin1Char('/')) {
                while (i < s.size() && s[i] != QLatin1Char('\n') && s[i] != QLatin1Char('\r')) ++i;
                continue;
            }
            if (i + 1 < s.size() && s[i] == QLatin1Char('/') && s[i + 1] == QLatin1Char('*')) {
                const qsizetype fin = s.indexOf(QLatin1String("*/"), i + 2);
                if (fin < 0) return Fallo(QStringLiteral("comentario sin cerrar"));
                i = fin + 2;
                continue;
            }
            return true;
        }
    }

    // Expects a fresh node, because the branches append to its text and lists. nivel is the number
    // of containers already open around this value.
    bool Valor(TNodo& n, int nivel) {
        if (!Blancos()) return false;
        if (i >= s.size()) return Fallo(QStringLiteral("falta un valor"));
        const QChar c = s[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            // Bounds the recursion and with it the stack: the root has nivel 0, so 64 nested lists
            // are read and the 65th fails.
            if (nivel >= kMaxAnidamiento) return Fallo(QStringLiteral("anidamiento excesivo"));
            return c == QLatin1Char('{') ? Objeto(n, nivel + 1) : Arreglo(n, nivel + 1);
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            n.tipo = TNodo::Texto;
            return Cadena(n.texto);
        }
        if (c == QLatin1Char('-') || c == QLatin1Char('+') || c.isDigit() || c == QLatin1Char('.')) return Numero(n);
        // Nombre returns an empty text, without moving, on a character such as a comma. No word
        // matches it, so "[1,,2]" ends in the failure below.
        const QString palabra = Nombre();
        const QString u = palabra.toLower();
        if (u == QLatin1String("true") || u == QLatin1String("false")) {
            n.tipo = TNodo::Logico;
            // Kept in lower case, so TRUE reads back as true and Compacto writes a valid JSON
            // word.
            n.texto = u;
            return true;
        }
        if (u == QLatin1String("null")) {
            n.tipo = TNodo::Nulo;
            return true;
        }
        return Fallo(QStringLiteral("valor no reconocido"));
    }

    // Checks only the shape and keeps the text, sign included; nothing is converted, so no size or
    // precision limit applies.
    bool Numero(TNodo& n) {
        const qsizetype inicio = i;
        if (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')) ++i;
        // Counts the digits on both sides of the point together: "5." and ".5" pass, while "." and
        // "-" alone fail.
        qsizetype digitos = 0;
        while (i < s.size() && s[i].isDigit()) ++i, ++digitos;
        if (i < s.size() && s[i] == QLatin1Char('.')) {
            ++i;
            while (i < s.size() && s[i].isDigit()) ++i, ++digitos;
        }
        if (digitos == 0) return Fallo(QStringLiteral("número mal formado"));
        if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
            ++i;
            if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) ++i;
            qsizetype exp = 0;
            while (i < s.size() && s[i].isDigit()) ++i, ++exp;
            if (exp == 0) return Fallo(QStringLiteral("número mal formado"));
        }
        n.tipo = TNodo::Numero;
        n.texto = s.mid(inicio, i - inicio);
        return true;
    }

    // An unquoted name: letters, digits, "_" and "$".
    QString Nombre() {
        const qsizetype inicio = i;
        while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_') || s[i] == QLatin1Char('$'))) ++i;
        return s.mid(inicio, i - inicio);
    }

    bool Hex4(char16_t& u) {
        if (i + 4 > s.size()) return Fallo(QStringLiteral("escape \\u incompleto"));
        bool ok = false;
        u = char16_t(s.mid(i, 4).toUShort(&ok, 16));
        if (!ok) return Fallo(QStringLiteral("escape \\u incompleto"));
        i += 4;
        return true;
    }

    // Starts on the opening quote, which also decides the closing one, so the other kind may stand
    // unescaped inside: 'a"b' gives a"b. Raw line breaks are accepted as text.
    bool Cadena(QString& out) {
        const QChar cierre = s[i++];
        for (;;) {
            if (i >= s.size()) return Fallo(QStringLiteral("texto sin cerrar"));
            const QChar c = s[i++];
            if (c == cierre) return true;
            if (c != QLatin1Char('\\')) {
                out += c;
                continue;
            }
            if (i >= s.size()) return Fallo(QStringLiteral("texto sin cerrar"));
            const QChar e = s[i++];
            switch (e.unicode()) {
            case u'b': out += QChar(8); break;
            case u'f': out += QChar(12); break;
            case u'n': out += QLatin1Char('\n'); break;
            case u'r': out += QLatin1Char('\r'); break;
            case u't': out += QLatin1Char('\t'); break;
            case u'u': {
                char16_t u = 0;
                if (!Hex4(u)) return false;
                // One escape gives one UTF-16 unit, so a character beyond FFFF arrives as two
                // escapes in a row, D83D and then DE00 for example, which join in out.
                out += QChar(u);
                break;
            }
            default: out += e; break;  // \" \' \\ \/ and any other character as itself
            }
        }
    }

    bool Arreglo(TNodo& n, int nivel) {
        n.tipo = TNodo::Arreglo;
        ++i;
        for (;;) {
            if (!Blancos()) return false;
            if (i >= s.size()) return Fallo(QStringLiteral("lista sin cerrar"));
            if (s[i] == QLatin1Char(']')) {
                ++i;
                return true;
            }
            TNodo e;
            if (!Valor(e, nivel)) return false;
            n.elementos.push_back(std::move(e));
            if (!Blancos()) return false;
            if (i < s.size() && s[i] == QLatin1Char(',')) {
                ++i;
                // Going back to the top allows a closing bracket right after the comma: "[1,2,]"
                // has two elements.
                continue;
            }
            // The bracket is not consumed here; the top of the loop does that, so the list has a
            // single exit.
            if (i < s.size() && s[i] == QLatin1Char(']')) continue;
            return Fallo(QStringLiteral("falta una coma"));
        }
    }

    bool Objeto(TNodo& n, int nivel) {
        n.tipo = TNodo::Objeto;
        ++i;
        for (;;) {
            if (!Blancos()) return false;
            if (i >= s.size()) return Fallo(QStringLiteral("objeto sin cerrar"));
            if (s[i] == QLatin1Char('}')) {
                ++i;
                return true;
            }
            QString nombre;
            if (s[i] == QLatin1Char('"') || s[i] == QLatin1Char('\'')) {
                if (!Cadena(nombre)) return false;
            } else {
                nombre = Nombre();
                // Only an unquoted name must have characters; a quoted empty name is accepted.
                if (nombre.isEmpty()) return Fallo(QStringLiteral("falta el nombre de un miembro"));
            }
            if (!Blancos()) return false;
            if (i >= s.size() || s[i] != QLatin1Char(':')) return Fallo(QStringLiteral("faltan los dos puntos"));
            ++i;
            TNodo v;
            if (!Valor(v, nivel)) return false;
            // Name and value are appended together, after the value was read, so nombres and
            // valores keep equal length and matching indexes.
            n.nombres.push_back(std::move(nombre));
            n.valores.push_back(std::move(v));
            if (!Blancos()) return false;
            if (i < s.size() && s[i] == QLatin1Char(',')) {
                ++i;
                continue;
            }
            if (i < s.size() && s[i] == QLatin1Char('}')) continue;
            return Fallo(QStringLiteral("falta una coma"));
        }
    }

    // Held by reference: the text must outlive the reader, as it does in Leer.
    const QString& s;
    qsizetype i = 0;
};

}  // namespace

// A string gives its bare value here, but keeps its quotes inside a list or object, where Compacto
// writes it. Null and an empty string both give empty text.
QString TNodo::ComoTexto() const {
    switch (tipo) {
    case Nulo: return QString();
    case Texto:
    case Logico:
    case Numero: return texto;
    default: return Compacto(*this);
    }
}

std::optional<TNodo> Leer(const QString& texto, QString* error) {
    TLector l(texto);
    auto r = l.Documento();
    // error is written only on failure; after a success the caller's text is left as it was.
    if (!r && error) *error = l.error;
    return r;
}

}  // namespace LenientJson
