#include "controls/UGNDLGTexto.h"

#include "system/IniFiles.h"

#include <QRegularExpression>
#include <QSet>

namespace UGNDLG {

using KDBQBE::LiteralNumero;
using KDBQBE::LiteralTexto;
using KDBQBE::Trim;
using KDBQBE::LeerOperador;
using KDBQBE::TLiteralOperando;

// An empty name or a lone "." means no prefix. EMPL becomes "EMPL.", while a name that already has
// a dot, such as "E.", is kept as it is.
QString Prefijo(const QString& tabla) {
    if (tabla.isEmpty() || tabla == QLatin1String(".")) return QString();
    return tabla.contains(QLatin1Char('.')) ? tabla : tabla + QLatin1Char('.');
}

// Gives the upper-case spellings under which a field may be named in an expression or sort line.
// Field c.cod_empl with prefix "E." yields C.COD_EMPL, COD_EMPL and E.COD_EMPL. Lookups must
// therefore upper-case their text first.
QStringList ColumnasOfrecidas(const std::vector<TArCampos>& campos, const QString& prefijo) {
    QStringList out;
    for (const auto& c : campos) {
        const QString col = Trim(c.lStNombCampo).toUpper();
        if (col.isEmpty()) continue;
        const QString nombre = col.mid(col.lastIndexOf(QLatin1Char('.')) + 1);
        out << col << nombre;
        if (!prefijo.isEmpty()) out << prefijo.toUpper() + nombre;
    }
    out.removeDuplicates();
    return out;
}

namespace {

// Matches the word expr anywhere, provided a parenthesis follows it and the text ends in ")". The
// dot does not match line breaks, so parentheses that span two lines are not recognised.
const QRegularExpression& ReExpresion() {
    static const QRegularExpression re(QStringLiteral("\\bexpr\\b\\s*\\(.*\\)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& RePalabraExpr() {
    static const QRegularExpression re(QStringLiteral("\\bexpr\\b\\s*"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

// ASCII only, unlike QChar::isLetter: an accented letter outside quotes matches no token and
// refuses the whole expression.
bool EsLetra(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
}
bool EsDigito(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9';
}

// The single group test: the opening parenthesis at the start closes at the end.
bool EsUnGrupo(const QString& s) {
    if (!s.startsWith(QLatin1Char('(')) || !s.endsWith(QLatin1Char(')'))) return false;
    // Depth must not return to zero before the last character. In "(a) or (b)" it does so at the
    // third character, so the outer parentheses are not a pair and the result is false.
    int nivel = 0;
    bool enLiteral = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'')) enLiteral = !enLiteral;  // a doubled quote toggles twice
        if (enLiteral) continue;
        if (c == QLatin1Char('(')) ++nivel;
        if (c == QLatin1Char(')') && --nivel == 0 && i + 1 < s.size()) return false;
    }
    return nivel == 0;
}

}  // namespace

// Expects trimmed text, because the pattern is tied to the end: blanks after the last ")" would
// prevent the match.
bool EsExpresion(const QString& t) { return ReExpresion().match(t).hasMatch(); }

// Looks for the words only when EXPR appears, since that text is copied and not quoted. They are
// found inside longer names too: expr(last_update > 1) is refused because of UPDATE.
bool TienePalabraProhibida(const QString& v) {
    static const char* const palabras[] = {"SELECT", "INSERT", "DELETE", "UPDATE", "CREATE", "ALTER", "MODIFY", "DROP"};
    const QString u = v.toUpper();
    if (!u.contains(QLatin1String("EXPR"))) return false;
    for (const char* p : palabras)
        if (u.contains(QLatin1String(p))) return true;
    return false;
}

// Returns the text without the word expr and enclosed in one pair of parentheses, or nullopt at
// the first token not on its lists. "expr(a=1) or expr(b=2)", with A and B offered, becomes
// "((a=1) or (b=2))". It checks tokens, not grammar, so the database still judges whether the
// expression makes sense.
std::optional<QString> ExpresionAceptada(const QString& t, const QStringList& columnas) {
    QString s = t;
    s.remove(RePalabraExpr());
    s = Trim(s);
    static const QSet<QString> palabras = {QStringLiteral("AND"),  QStringLiteral("OR"),      QStringLiteral("NOT"),
                                           QStringLiteral("IS"),   QStringLiteral("NULL"),    QStringLiteral("IN"),
                                           QStringLiteral("LIKE"), QStringLiteral("BETWEEN")};
    static const QSet<QString> funciones = {QStringLiteral("UPPER"),  QStringLiteral("LOWER"), QStringLiteral("TRIM"),
                                            QStringLiteral("LTRIM"),  QStringLiteral("RTRIM"), QStringLiteral("ABS"),
                                            QStringLiteral("ROUND"),  QStringLiteral("LENGTH"),
                                            QStringLiteral("SUBSTR"), QStringLiteral("COALESCE")};
    const QSet<QString> cols(columnas.begin(), columnas.end());
    int nivel = 0;
    // Set by literals, numbers and columns, but not by keywords, functions or operators, so
    // "expr()" and "expr(not)" are both refused.
    bool hayValor = false;  // something besides parentheses
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto saltarBlancos = [&](qsizetype j) {
        while (j < n && (s[j] == QLatin1Char(' ') || s[j] == QLatin1Char('\t') || s[j] == QLatin1Char('\r') ||
                         s[j] == QLatin1Char('\n')))
            ++j;
        return j;
    };
    while ((i = saltarBlancos(i)) < n) {
        const QChar c = s[i];
        if (c == QLatin1Char('(')) {
            // A depth of exactly kMaxAnidamiento passes; one level more is refused.
            if (++nivel > kMaxAnidamiento) return std::nullopt;
            ++i;
        } else if (c == QLatin1Char(')')) {
            // A final balance of zero is not enough: "a) or (b" ends at zero, yet its first ")"
            // would close the parenthesis added around the result and let the rest escape the
            // group.
            if (--nivel < 0) return std::nullopt;
            ++i;
        } else if (c == QLatin1Char(',')) {
            ++i;
        } else if (c == QLatin1Char('\'')) {
            // A quoted literal, inner quotes doubled; it must be closed.
            ++i;
            for (;;) {
                if (i >= n) return std::nullopt;
                if (s[i] == QLatin1Char('\'')) {
                    // Two quotes in a row are one quote inside the literal, so 'O''B' is read as a
                    // single token. Whatever lies between the quotes is not checked against the
                    // word lists.
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            hayValor = true;
        } else if (EsDigito(c) || (c == QLatin1Char('.') && i + 1 < n && EsDigito(s[i + 1]))) {
            while (i < n && EsDigito(s[i])) ++i;
            if (i < n && s[i] == QLatin1Char('.')) {
                ++i;
                while (i < n && EsDigito(s[i])) ++i;
            }
            // An exponent needs at least one digit after its optional sign: 1.5e-3 passes, 1e and
            // 1e+ do not.
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                qsizetype j = i + 1;
                if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) ++j;
                if (j >= n || !EsDigito(s[j])) return std::nullopt;
                while (j < n && EsDigito(s[j])) ++j;
                i = j;
            }
            // A number must end at a blank, an operator, a comma, a quote or a parenthesis. This
            // refuses 12abc and 1.2.3, which would otherwise be split into two tokens.
            if (i < n && (EsLetra(s[i]) || EsDigito(s[i]) || s[i] == QLatin1Char('.'))) return std::nullopt;
            hayValor = true;
        } else if (EsLetra(c)) {
            // A word or a column, possibly with its prefix.
            const qsizetype inicio = i;
            for (;;) {
                while (i < n && (EsLetra(s[i]) || EsDigito(s[i]))) ++i;
                // A dot is taken only when a letter follows, so e.cod_empl is looked up whole,
                // prefix included. The test at the end of the loop then refuses "e." and "e.1".
                if (i + 1 < n && s[i] == QLatin1Char('.') && EsLetra(s[i + 1])) {
                    ++i;
                    continue;
                }
                break;
            }
            if (i < n && s[i] == QLatin1Char('.')) return std::nullopt;
            const QString palabra = s.mid(inicio, i - inicio).toUpper();
            if (palabras.contains(palabra)) {
                // a keyword
            } else if (funciones.contains(palabra)) {
                // The parenthesis is only looked at, not consumed, so that the next turn counts it
                // in nivel. Functions are tested before columns: an offered column named ROUND
                // would still need a "(".
                const qsizetype j = saltarBlancos(i);
                if (j >= n || s[j] != QLatin1Char('(')) return std::nullopt;
            } else if (cols.contains(palabra)) {
                hayValor = true;
            } else {
                return std::nullopt;
            }
        } else {
            // Operators; comment openers never pass.
            static const char* const operadores[] = {"<>", "<=", ">=", "!=", "||", "=", "<", ">", "+", "-", "*", "/", "%"};
            // Must come before the table below, where "-", "*" and "/" are listed singly: "--"
            // would otherwise pass as two minus signs. With a blank between them, as in "1 - -1",
            // they do pass.
            const QString resto = s.mid(i, 2);
            if (resto == QLatin1String("--") || resto == QLatin1String("/*") || resto == QLatin1String("*/"))
                return std::nullopt;
            bool visto = false;
            // Longer operators stand first so they are taken whole. "!" and "|" are valid only in
            // "!=" and "||", and a character absent from the table, such as ";", refuses the
            // expression.
            for (const char* op : operadores) {
                const qsizetype largo = qsizetype(qstrlen(op));
                if (s.mid(i, largo) == QLatin1String(op)) {
                    i += largo;
                    visto = true;
                    break;
                }
            }
            if (!visto) return std::nullopt;
        }
    }
    if (nivel != 0 || !hayValor) return std::nullopt;
    return EsUnGrupo(s) ? s : QLatin1Char('(') + s + QLatin1Char(')');
}

// Plain criteria pass untested, since only expressions are copied as they stand.
bool CriterioAdmitido(const QString& v, const QStringList& columnas) {
    const QString t = Trim(v);
    if (!EsExpresion(t)) return true;
    return !TienePalabraProhibida(v) && ExpresionAceptada(t, columnas).has_value();
}

// Cuts the tag together with its blanks: " - ASC" has 6 characters and " - DESC" 7, so "COD_EMPL -
// ASC" gives COD_EMPL. The tag must end the line. A line without a tag gives an empty string,
// which callers skip.
QString ColumnaOrden(const QString& linea) {
    if (linea.contains(QLatin1String("- ASC"))) return linea.left(linea.size() - 6);
    if (linea.contains(QLatin1String("- DESC"))) return linea.left(linea.size() - 7);
    return QString();
}

namespace {

// Whether a date criterion still holds a mask: the separator next to Y, M or D.
bool TieneMascara(const QString& v, QChar sep) {
    const QString u = v.toUpper();
    for (QChar letra : {QLatin1Char('Y'), QLatin1Char('M'), QLatin1Char('D')}) {
        if (u.contains(QString(sep) + letra) || u.contains(QString(letra) + sep)) return true;
    }
    return false;
}

}  // namespace

QString ArmarCriterios(std::vector<TArCampos>& campos, const TEntradaCriterios& e) {
    // A value that begins with an operator; the word "in" only when a blank,
    // "(" or the end follows it (Ingrid and INES are names, not lists).
    static const QRegularExpression reOperadorTexto(QStringLiteral("^\\s*(?:in(?![^\\s(])|=|<>)+\\s*.*$"),
                                                    QRegularExpression::CaseInsensitiveOption);
    const QString prefijo = Prefijo(e.tabla);
    const QStringList columnas = ColumnasOfrecidas(campos, prefijo);
    auto columnaDe = [&](const QString& campo) {
        return campo.contains(QLatin1Char('.')) ? campo : prefijo + campo;
    };
    QString texto;
    bool escrito = false;
    const qsizetype filas = std::min<qsizetype>(qsizetype(campos.size()), e.criterios.size());
    for (qsizetype fila = 0; fila < filas; ++fila) {
        TArCampos& registro = campos[size_t(fila)];
        QString v = e.criterios[fila];
        registro.lStValoCampo = v;
        if (TienePalabraProhibida(v)) v.clear();
        const QString t = Trim(v);
        const QString tipo = registro.lStTipoCampo;
        const QString vu = v.toUpper();
        if (v.isEmpty()) continue;
        if (vu == e.marcador.toUpper()) continue;
        if (tipo == QLatin1String("D") && TieneMascara(v, e.separador)) continue;
        if (tipo == QLatin1String("S") && v.contains(QLatin1String("''")) && !vu.contains(QLatin1String("EXPR")))
            continue;
        if (tipo == QLatin1String("M") && !v.contains(QLatin1String("NULL")) &&
            t.toUpper().startsWith(QLatin1String("IN ")))
            continue;
        if (tipo != QLatin1String("S") && tipo != QLatin1String("M") && t.isEmpty()) continue;

        // The condition of this row, without its connector; empty drops it.
        const QString columna = columnaDe(registro.lStNombCampo);
        QString condicion;
        if (EsExpresion(t)) {
            condicion = ExpresionAceptada(t, columnas).value_or(QString());
        } else if ((tipo == QLatin1String("S") || tipo == QLatin1String("M")) && v.contains(QLatin1String("NULL"))) {
            const QString sujeto = tipo == QLatin1String("M") ? columna : QStringLiteral("UPPER(") + columna + QLatin1Char(')');
            condicion = QLatin1Char('(') +
                        LeerOperador(t, sujeto, TLiteralOperando::Numero, true)
                            .value_or(sujeto + QStringLiteral(" = ") + LiteralTexto(t)) +
                        QLatin1Char(')');
        } else if (tipo == QLatin1String("M")) {
            condicion = QLatin1Char('(') + columna + QStringLiteral(" like ") + LiteralTexto(v) + QLatin1Char(')');
        } else if (tipo == QLatin1String("S")) {
            if (reOperadorTexto.match(t).hasMatch())
                condicion = QLatin1Char('(') +
                            LeerOperador(t, columna, TLiteralOperando::Numero, true)
                                .value_or(columna + QStringLiteral(" = ") + LiteralTexto(t)) +
                            QLatin1Char(')');
            else
                condicion = QStringLiteral("(UPPER(") + columna + QStringLiteral(") like UPPER(") + LiteralTexto(v) +
                            QStringLiteral("))");
        } else {
            const bool fecha = tipo == QLatin1String("D");
            const auto literal = fecha ? TLiteralOperando::Texto : TLiteralOperando::Numero;
            const QString entero = fecha ? LiteralTexto(t) : LiteralNumero(t);
            if (EsDigito(t[0]))
                condicion = QLatin1Char('(') + columna + (fecha ? QStringLiteral(" = ") : QStringLiteral("=")) + entero +
                            QLatin1Char(')');
            else
                condicion = QLatin1Char('(') +
                            LeerOperador(t, columna, literal, true).value_or(columna + QStringLiteral(" = ") + entero) +
                            QLatin1Char(')');
        }
        if (condicion.isEmpty()) continue;
        if (e.clauswhere == 1 && !escrito) {
            texto += QStringLiteral(" where ") + QLatin1Char(' ');
        } else {
            texto += QStringLiteral(" and ");
        }
        texto += condicion;
        escrito = true;
    }

    // The sort order: only lines whose column is offered.
    QStringList partes;
    for (const QString& linea : e.orden) {
        const QString col = ColumnaOrden(linea);
        if (col.isEmpty() || !columnas.contains(Trim(col).toUpper())) continue;
        const QString dir = linea.contains(QLatin1String("- ASC")) ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
        partes << columnaDe(Trim(col)) + dir;
    }
    if (!partes.isEmpty()) texto += QStringLiteral(" order by ") + partes.join(QLatin1Char(','));
    return texto;
}

// Pads to three digits without cutting: 7 gives SQL007, 1000 gives SQL1000.
QString NombreGenerado(int numero) { return QStringLiteral("SQL%1").arg(numero, 3, 10, QLatin1Char('0')); }

// The name becomes part of a file path, so separators, ":" and ".." are refused anywhere in it, as
// are control characters. A single dot is allowed.
bool NombreConsultaValido(const QString& nombre) {
    if (Trim(nombre).isEmpty()) return false;
    if (nombre.contains(QLatin1Char('/')) || nombre.contains(QLatin1Char('\\')) || nombre.contains(QLatin1Char(':')) ||
        nombre.contains(QLatin1String("..")))
        return false;
    for (QChar c : nombre)
        if (c.unicode() < 32 || c.unicode() == 127) return false;
    return true;
}

// An ini value occupies one line, so each run of line breaks becomes one blank: "a\r\nb" is kept
// as "a b".
QString ValorGuardado(const QString& criterio) {
    static const QRegularExpression saltos(QStringLiteral("[\\r\\n]+"));
    QString v = Trim(criterio);
    v.replace(saltos, QStringLiteral(" "));
    return v;
}

// Entries are keyed by field name, so of two rows with the same campo the later one stays. An
// empty criterion writes nothing and does not remove a key already in the file.
void GuardarExpresion(TIniFile& ini, const std::vector<TFilaConsulta>& filas) {
    for (const auto& f : filas) {
        if (f.criterio.isEmpty()) continue;
        ini.WriteString(QStringLiteral("SQL"), f.campo, ValorGuardado(f.criterio));
    }
}

void GuardarOrdenamiento(TIniFile& ini, const QStringList& orden) {
    for (int i = 0; i < orden.size(); ++i) ini.WriteString(QStringLiteral("ORDER"), QString::number(i), orden[i]);
}

// Reading can also write: outdated date masks and values with line breaks are corrected in the ini
// itself. Criteria and sort order passed in are replaced.
void LeerConsulta(TIniFile& ini, std::vector<TFilaConsulta>& filas, QStringList& orden,
                  const QString& formatoFecha, QChar separador, const QStringList& columnas) {
    const QString sql = QStringLiteral("SQL");
    orden.clear();
    for (auto& f : filas) {
        if (f.tipo == QLatin1String("D")) {
            const QString v = ini.ReadString(sql, f.campo);
            // A query saved under another date format, or with a date half filled in, goes back to
            // the current empty mask. The value is then read again below.
            if (TieneMascara(v, separador) && Trim(v) != Trim(formatoFecha))
                ini.WriteString(sql, f.campo, Trim(formatoFecha));
        }
        QString v = ini.ReadString(sql, f.campo);
        if (v.contains(QLatin1Char('\r')) || v.contains(QLatin1Char('\n'))) {
            v = ValorGuardado(v);
            ini.WriteString(sql, f.campo, v);
        }
        // A refused expression leaves the row empty but stays in the file.
        f.criterio = CriterioAdmitido(v, columnas) ? v : QString();
    }
    for (const QString& par : ini.ReadSectionValues(QStringLiteral("ORDER"))) {
        // Each entry arrives as "0=COD_EMPL - ASC"; the part after the first "=" is the line.
        // Those naming a column not offered are dropped, and the rest keep their order.
        const QString linea = par.mid(par.indexOf(QLatin1Char('=')) + 1);
        const QString col = ColumnaOrden(linea);
        if (!col.isEmpty() && columnas.contains(Trim(col).toUpper())) orden << linea;
    }
}

}  // namespace UGNDLG
