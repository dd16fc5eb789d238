/*
 * Reads a SQL command text and builds the pieces of SQL appended to it, working on strings alone.
 * AnalizarComando fills a TAnalisisComando with the column prefix and the join and alias flags,
 * and ArmarKquery uses that result, so the analysis has to run first. Filter values go through
 * AgregarFiltro, which tries LeerOperador and its reader class for operator expressions and writes
 * other values through LiteralTexto or LiteralNumero. Apart from constant tables nothing is
 * remembered here between calls; results live in the caller's TAnalisisComando and JN.
 */
#include "controls/KSDBQbeTexto.h"

#include <QRegularExpression>
#include <optional>

namespace KDBQBE {

// Code units up to 32 count as blank, so tabs, line breaks and NUL are removed too. A text made of
// blanks alone gives an empty string, because b runs up to e.
QString Trim(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= ' ') ++b;
    while (e > b && s[e - 1].unicode() <= ' ') --e;
    return s.mid(b, e - b);
}

namespace {

bool EsSeparador(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0;
}

// Gives -1 when FROM is absent; AnalizarComando then treats the whole text as the FROM clause and
// the select list as empty.
qsizetype PosFrom(const QString& c) { return c.toUpper().indexOf(QLatin1String("FROM")); }

}  // namespace

// For "SELECT C.COD, E.NOM NOMBRE FROM NM_CONTR C, BI_EMPLE E WHERE ..." R becomes "FROM NM_CONTR
// C, BI_EMPLE E ". The comma sets FExJoin, the second word of the first item sets FExAlias and
// leaves "C" in GStTabEmpr, and FCampos receives "C.COD" and "NOMBRE".
void AnalizarComando(const QString& C, TAnalisisComando& a) {
    a.GStTabEmpr.clear();
    const qsizetype posFrom = PosFrom(C);
    QString R = posFrom >= 0 ? C.mid(posFrom) : C;
    const qsizetype posWhere = R.toUpper().indexOf(QLatin1String("WHERE"));
    // The cut comes before the searches below, so a comma or a table name inside the conditions
    // does not count as a join or a table.
    if (posWhere >= 0) R = R.left(posWhere);
    const QString RU = R.toUpper();
    a.FBoBiEmple = RU.contains(QLatin1String("BI_EMPLE"));
    a.FBoNmContr = RU.contains(QLatin1String("NM_CONTR"));
    if (R.contains(QLatin1Char(','))) a.FExJoin = true;

    // The first FROM item: its last word is the alias, or the table itself.
    bool pasoPrimera = false;  // past the first separator (the word FROM is skipped)
    bool enPalabra = false, huboPalabra = false;
    for (QChar ch : R) {
        if (ch == QLatin1Char(',')) break;
        const bool sep = EsSeparador(ch);
        if (!pasoPrimera) {
            if (sep) pasoPrimera = true;
            continue;
        }
        if (sep) {
            enPalabra = false;
            continue;
        }
        if (!enPalabra) {
            // A second word shows that the one collected so far was not the last, so collecting
            // starts again. "NM_CONTR AS C" restarts twice and ends with "C".
            if (huboPalabra) {
                a.FExAlias = true;
                a.GStTabEmpr.clear();
            }
            enPalabra = huboPalabra = true;
        }
        a.GStTabEmpr += ch;
    }

    // Leaving here keeps the former FCampos. As FExJoin may still be set from an earlier analysis
    // into the same object, a single-table text can also go on and rebuild the list.
    if (!a.FExJoin) return;
    // The select list: the last word of each item, DISTINCT left out.
    const QString S = posFrom >= 0 ? C.left(posFrom) : QString();
    a.FCampos.clear();
    auto agregar = [&](const QString& palabra) {
        if (!palabra.toUpper().contains(QLatin1String("DISTINCT"))) a.FCampos << palabra;
    };
    pasoPrimera = false;
    enPalabra = false;
    QString actual;
    for (QChar ch : S) {
        const bool sep = EsSeparador(ch);
        if (!pasoPrimera) {
            if (sep) pasoPrimera = true;
            continue;
        }
        // The comma closes the item with the last word read: "COD_EMPR EMPRESA," yields "EMPRESA".
        // Clearing actual keeps that word from being added again if the next item is empty.
        if (ch == QLatin1Char(',')) {
            agregar(actual);
            actual.clear();
            enPalabra = false;
            continue;
        }
        if (sep) {
            enPalabra = false;
            continue;
        }
        if (!enPalabra) {
            actual.clear();
            enPalabra = true;
        }
        actual += ch;
    }
    // No comma follows the last item, so it is added here. Without a first separator no item was
    // ever begun.
    if (pasoPrimera) agregar(actual);
}

bool HayEmpresa(const QString& codEmpr) {
    const QString c = Trim(codEmpr);
    return !c.isEmpty() && c != QLatin1String("0");
}

// With tag 1, a join or alias, prefix "C" and code "5" the result is " AND C.COD_EMPR = 5"; with
// tag 0 and neither it is " WHERE COD_EMPR = 5". The caller's tag must therefore tell whether the
// base text already has a WHERE. The code is inserted unquoted, as a number.
QString CondicionEmpresa(int tag, bool joinOAlias, const QString& tabEmpr, const QString& codEmpr) {
    const QString palabra = tag != 0 ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
    const QString columna = joinOAlias ? tabEmpr + QStringLiteral(".COD_EMPR") : QStringLiteral("COD_EMPR");
    return palabra + columna + QStringLiteral(" = ") + codEmpr;
}

// Base "select * from nm_contr c" plus a line break, tag 0, code "5" and consulta " order by 1"
// give "select * from nm_contr c WHERE C.COD_EMPR = 5 order by 1". Trimming removes the line
// break, and consulta is joined on directly, so it must bring its own leading blank.
QString ArmarKquery(const QString& base, const TAnalisisComando& a, int tag, const QString& codEmpr,
                    const QString& consulta) {
    QString texto = base;
    if (!codEmpr.isEmpty() && codEmpr != QLatin1String("0"))
        texto = Trim(texto) + CondicionEmpresa(tag, a.FExJoin || a.FExAlias, a.GStTabEmpr, codEmpr).toUpper();
    return Trim(texto) + consulta;
}

// Doubling the inner quotes keeps them from ending the literal early: O'Hara becomes 'O''Hara'. An
// empty value gives ''.
QString LiteralTexto(const QString& v) {
    QString s = v;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// "-3.50" stays bare, while "1e5", ".5" and "5." do not fit the pattern and are quoted.
QString LiteralNumero(const QString& v) {
    static const QRegularExpression numero(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]+)?$"));
    return numero.match(v).hasMatch() ? v : LiteralTexto(v);
}

const QStringList& ColumnasContrato() {
    static const QStringList c = {
        QStringLiteral("COD_CARG"), QStringLiteral("COD_CCOS"), QStringLiteral("COD_CENP"),
        QStringLiteral("COD_AREA"), QStringLiteral("COD_GPRO"), QStringLiteral("COD_TNOM"),
        QStringLiteral("TIP_CONT"), QStringLiteral("TIP_SALA"), QStringLiteral("FOR_PAGO"),
        QStringLiteral("COD_ARBO"), QStringLiteral("IDE_ARBO"), QStringLiteral("COD_NIV1"),
        QStringLiteral("COD_NIV2"), QStringLiteral("COD_NIV3"), QStringLiteral("COD_NIV4"),
        QStringLiteral("COD_NIV5"), QStringLiteral("COD_NIV6"), QStringLiteral("COD_NIV7"),
        QStringLiteral("RMT_NIVE"), QStringLiteral("FEC_INGR")};
    return c;
}

const QStringList& ColumnasEmpleado() {
    static const QStringList c = {
        QStringLiteral("NOM_EMPL"), QStringLiteral("APE_EMPL"), QStringLiteral("TIP_DOCU"),
        QStringLiteral("COD_INTE"), QStringLiteral("SEX_EMPL"), QStringLiteral("NAC_IONA"),
        QStringLiteral("FEC_NACI"), QStringLiteral("EST_CIVI")};
    return c;
}

// Covers columns of both filter lists. A column found neither here nor in EsColumnaFecha, such as
// COD_AREA, is handled as numeric by AgregarFiltro.
bool EsColumnaTexto(const QString& columna) {
    static const QStringList texto = {
        QStringLiteral("COD_CARG"), QStringLiteral("TIP_CONT"), QStringLiteral("TIP_SALA"),
        QStringLiteral("FOR_PAGO"), QStringLiteral("IDE_ARBO"), QStringLiteral("NOM_EMPL"),
        QStringLiteral("APE_EMPL"), QStringLiteral("TIP_DOCU"), QStringLiteral("COD_INTE"),
        QStringLiteral("SEX_EMPL"), QStringLiteral("NAC_IONA"), QStringLiteral("EST_CIVI")};
    return texto.contains(columna.toUpper());
}

bool EsColumnaFecha(const QString& columna) {
    const QString c = columna.toUpper();
    return c == QLatin1String("FEC_INGR") || c == QLatin1String("FEC_NACI");
}

namespace {

// Reads an operator value and writes it again with every operand as a literal.
class TLectorOperador {
public:
    // The reader holds its own text and one cursor, i, that moves forward as pieces are accepted,
    // so an instance serves for a single reading.
    TLectorOperador(const QString& texto, TLiteralOperando literal, bool comoEscrito)
        : t(texto), FLiteral(literal), FComoEscrito(comoEscrito) {}

    // The rewritten comparisons, each preceded by `columna`; nullopt when the
    // text is not an operator value.
    std::optional<QString> Leer(const QString& columna) {
        // "> 5 or < 2" for column T.COD_AREA becomes "T.COD_AREA > 5 OR T.COD_AREA < 2": the
        // column is repeated before each comparison. Text left over that is not OR or AND, or a
        // link with nothing after it, rejects the whole value, so a half-read condition is never
        // returned.
        QString salida;
        for (;;) {
            auto p = Comparacion();
            if (!p) return std::nullopt;
            salida += columna + QLatin1Char(' ') + *p;
            Blancos();
            if (i >= t.size()) break;
            QString enlace;
            if (!Palabra("OR", &enlace) && !Palabra("AND", &enlace)) return std::nullopt;
            salida += QLatin1Char(' ') + enlace + QLatin1Char(' ');
        }
        return salida;
    }

private:
    QString Literal(const QString& v) const {
        return FLiteral == TLiteralOperando::Texto ? LiteralTexto(v) : LiteralNumero(v);
    }

    void Blancos() {
        while (i < t.size() && t[i].unicode() <= ' ') ++i;
    }
    // A keyword, whole, in any letter case; `escrita` receives it as it is
    // to be written.
    bool Palabra(const char* w, QString* escrita = nullptr) {
        // On failure the cursor has passed blanks at most, which lets callers try one keyword
        // after another at the same place.
        Blancos();
        const QString p = QString::fromLatin1(w);
        if (t.mid(i, p.size()).compare(p, Qt::CaseInsensitive) != 0) return false;
        const qsizetype fin = i + p.size();
        // Refuses a keyword that is merely the start of a longer word: "INX" is not IN, but "IN("
        // is.
        if (fin < t.size() && (t[fin].isLetterOrNumber() || t[fin] == QLatin1Char('_'))) return false;
        if (escrita) *escrita = FComoEscrito ? t.mid(i, p.size()) : p;
        i = fin;
        return true;
    }
    bool Simbolo(QChar c) {
        Blancos();
        if (i < t.size() && t[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    // One operand: a quoted text (inner quotes doubled) or a bare word, ended
    // by a blank, a comma or a parenthesis.
    std::optional<QString> Operando() {
        Blancos();
        if (i >= t.size()) return std::nullopt;
        // A quoted operand stays quoted even in Numero mode, so '5' is not turned into a number.
        // Doubled quotes are undone while reading and doubled again by LiteralTexto; an unclosed
        // quote rejects the value.
        if (t[i] == QLatin1Char('\'')) {
            QString v;
            ++i;
            for (;;) {
                if (i >= t.size()) return std::nullopt;
                if (t[i] == QLatin1Char('\'')) {
                    if (i + 1 < t.size() && t[i + 1] == QLatin1Char('\'')) {
                        v += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    return LiteralTexto(v);
                }
                v += t[i++];
            }
        }
        QString v;
        while (i < t.size() && t[i].unicode() > ' ' && t[i] != QLatin1Char(',') && t[i] != QLatin1Char(')') &&
               t[i] != QLatin1Char('('))
            v += t[i++];
        if (v.isEmpty()) return std::nullopt;
        return Literal(v);
    }
    std::optional<QString> Comparacion() {
        Blancos();
        // The two-character operators come first; otherwise ">=5" would be taken as ">" with the
        // operand "=5".
        static const char* const operadores[] = {"<>", ">=", "<=", "=", ">", "<"};
        for (const char* op : operadores) {
            const QString o = QString::fromLatin1(op);
            if (t.mid(i, o.size()) == o) {
                i += o.size();
                auto v = Operando();
                if (!v) return std::nullopt;
                return o + QLatin1Char(' ') + *v;
            }
        }
        const qsizetype inicio = i;
        QString es, no, nulo;
        if (Palabra("IS", &es)) {
            const bool negado = Palabra("NOT", &no);
            if (!Palabra("NULL", &nulo)) return std::nullopt;
            return es + QLatin1Char(' ') + (negado ? no + QLatin1Char(' ') : QString()) + nulo;
        }
        i = inicio;
        const bool negado = Palabra("NOT", &no);
        const QString previo = negado ? no + QLatin1Char(' ') : QString();
        QString palabra;
        if (Palabra("IN", &palabra)) {
            if (!Simbolo(QLatin1Char('('))) return std::nullopt;
            QStringList valores;
            // Operando fails on an empty word, so "in ()" and a list ending in a comma are both
            // rejected.
            for (;;) {
                auto v = Operando();
                if (!v) return std::nullopt;
                valores << *v;
                if (Simbolo(QLatin1Char(','))) continue;
                if (Simbolo(QLatin1Char(')'))) break;
                return std::nullopt;
            }
            return previo + palabra + QStringLiteral(" (") + valores.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        // The AND between the limits is consumed here, so Leer sees just the links after the
        // comparison: "between 1 and 3 and <> 2" gives two comparisons, not three.
        if (Palabra("BETWEEN", &palabra)) {
            QString y;
            auto a = Operando();
            if (!a || !Palabra("AND", &y)) return std::nullopt;
            auto b = Operando();
            if (!b) return std::nullopt;
            return previo + palabra + QLatin1Char(' ') + *a + QLatin1Char(' ') + y + QLatin1Char(' ') + *b;
        }
        return std::nullopt;
    }

    const QString t;
    const TLiteralOperando FLiteral;
    const bool FComoEscrito;
    qsizetype i = 0;
};

}  // namespace

std::optional<QString> LeerOperador(const QString& texto, const QString& columna, TLiteralOperando literal,
                                    bool comoEscrito) {
    return TLectorOperador(texto, literal, comoEscrito).Leer(columna);
}

// Every piece starts with " AND (", so JN has to land after an existing condition, and the
// parentheses keep an OR typed by the user inside its own filter.
void AgregarFiltro(const QString& tabla, QString& JN, const QString& columna, const QString& valor) {
    const QString v = Trim(valor);
    if (v.isEmpty()) return;
    const QString col = tabla + QLatin1Char('.') + columna;
    // The pattern is written from valor, not the trimmed v, so blanks at the ends take part in the
    // match. The characters % and _ keep their LIKE meaning.
    if (EsColumnaTexto(columna)) {
        JN += QStringLiteral(" AND (UPPER (") + col + QStringLiteral(") LIKE UPPER (") + LiteralTexto(valor) +
              QStringLiteral("))");
        return;
    }
    const bool fecha = EsColumnaFecha(columna);
    // v is not empty here, so v[0] exists. "5" gives "=5" on a numeric column, whereas "2 or 3" is
    // taken whole and gives ='2 or 3'.
    if (v[0].isDigit()) {
        JN += QStringLiteral(" AND (") + col + QLatin1Char('=') + (fecha ? LiteralTexto(v) : LiteralNumero(v)) +
              QLatin1Char(')');
        return;
    }
    // "-5" has no operator, so LeerOperador returns nullopt and the last branch writes " = -5".
    if (auto comparacion = LeerOperador(v, col, fecha ? TLiteralOperando::Texto : TLiteralOperando::Numero)) {
        JN += QStringLiteral(" AND (") + *comparacion + QLatin1Char(')');
        return;
    }
    // Not an operator value: the whole text is compared as one literal.
    JN += QStringLiteral(" AND (") + col + QStringLiteral(" = ") + (fecha ? LiteralTexto(v) : LiteralNumero(v)) +
          QLatin1Char(')');
}

// Walking the fixed letters rather than the input sets the order, drops repeats and ignores
// unknown or lower-case letters. A length of 1 means that nothing followed the opening
// parenthesis.
QString ListaIndicador(const QString& letras) {
    QString l = QStringLiteral("(");
    for (QChar c : {QLatin1Char('A'), QLatin1Char('I'), QLatin1Char('P'), QLatin1Char('J'), QLatin1Char('B')}) {
        if (!letras.contains(c)) continue;
        if (l.size() > 1) l += QLatin1Char(',');
        l += QLatin1Char('\'') + QString(c) + QLatin1Char('\'');
    }
    if (l.size() == 1) return QString();
    return l + QLatin1Char(')');
}

}  // namespace KDBQBE
