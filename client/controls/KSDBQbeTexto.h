#pragma once
// The text work of the query-by-example button: reading the tables, alias and
// select list of a command text, and building the company condition, the join
// filters and the literals that the button appends to its base query. Kept
// apart from the button so it can be exercised without a dataset.
#include <QString>
#include <QStringList>
#include <optional>

// One field offered in the query-by-example dialog.
struct TArCampos {
    QString lStNombCampo;  // the column as written in SQL
    QString lStDescCampo;  // display label
    QString lStTipoCampo;  // S text, D date, M memo, I any other
    QString lStValoCampo;  // the criterion last typed
};

// What the analysis of a command text finds.
struct TAnalisisComando {
    QString GStTabEmpr;       // the column prefix: alias of the first FROM item, or its table
    bool FExJoin = false;     // the FROM clause lists several tables (never reset by the analysis)
    bool FExAlias = false;    // the first FROM item has an alias (never reset by the analysis)
    bool FBoBiEmple = false;  // the FROM clause names BI_EMPLE
    bool FBoNmContr = false;  // the FROM clause names NM_CONTR
    QStringList FCampos;      // with a join: the last word of each select item
};

namespace KDBQBE {

// Trims every character up to the blank at both ends, as the platform does.
QString Trim(const QString& s);

// Reads the command text `C` into `a`. FExJoin and FExAlias are only ever set.
void AnalizarComando(const QString& C, TAnalisisComando& a);

// The company condition of a plain run (not upper-cased): WHERE or AND after
// the base text, with the prefix when the query has a join or an alias.
QString CondicionEmpresa(int tag, bool joinOAlias, const QString& tabEmpr, const QString& codEmpr);

// True when a company code names a company ("" and "0" do not).
bool HayEmpresa(const QString& codEmpr);

// The text a plain run sends: the base text with the company condition
// (upper-cased) and `consulta` appended. `setup` runs between the two steps,
// as the button's parameter hook does.
QString ArmarKquery(const QString& base, const TAnalisisComando& a, int tag, const QString& codEmpr,
                    const QString& consulta);

// A quoted literal: the text between single quotes, inner quotes doubled.
QString LiteralTexto(const QString& v);
// A number when the whole text is one, else a quoted literal.
QString LiteralNumero(const QString& v);

// Whether a join filter column holds text (LIKE form) or a date.
bool EsColumnaTexto(const QString& columna);
bool EsColumnaFecha(const QString& columna);

// Appends the condition of one join filter to JN; an empty value appends
// nothing. Every value reaches the text as a literal: text columns as a
// LIKE pattern, a value starting with a digit as an equality, otherwise the
// comparison the value starts with (=, <>, >, >=, <, <=, IS [NOT] NULL,
// [NOT] IN (...), [NOT] BETWEEN a AND b, several joined by OR) with its
// operands written as literals; anything else is compared for equality with
// the whole value as a literal.
void AgregarFiltro(const QString& tabla, QString& JN, const QString& columna, const QString& valor);

// How the operands of an operator value are written.
enum class TLiteralOperando {
    Numero,  // a number when the whole operand is one, else a quoted literal
    Texto    // always a quoted literal (dates)
};

// Reads an operator value ("= 5", ">=' x'", "between 1 and 3", "in (1,'a')",
// "is not null", several joined by OR or AND) and writes it again after
// `columna`, every operand as a literal. With `comoEscrito` the keywords keep
// the spelling they were typed in (else they are written in capitals).
// nullopt when the text is not such a value.
std::optional<QString> LeerOperador(const QString& texto, const QString& columna, TLiteralOperando literal,
                                    bool comoEscrito = false);

// The IN list of the employment-status letters, in the order A, I, P, J, B:
// "('A','P')" for "PA"; "" when none of the letters is present.
QString ListaIndicador(const QString& letras);

// The columns of the contract and personal-data filters, in their order.
const QStringList& ColumnasContrato();   // 20 columns
const QStringList& ColumnasEmpleado();   // 8 columns

}  // namespace KDBQBE
