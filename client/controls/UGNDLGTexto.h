#pragma once
// The text work of the query-by-example dialog: the criteria text built from
// the grid and the sort list, the check of typed expressions, and the reading
// and writing of saved queries. Kept apart from the form so it can be driven
// without widgets (tests, fuzzing).
#include "controls/KSDBQbeTexto.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TIniFile;

namespace UGNDLG {

// The column prefix of the criteria: the table text followed by "." when it
// holds none; empty when the table text is empty or only ".".
QString Prefijo(const QString& tabla);

// The columns an expression may name, in capitals: each offered column as
// written, its name without prefix and, with a prefix, the prefixed name.
QStringList ColumnasOfrecidas(const std::vector<TArCampos>& campos, const QString& prefijo);

// The criterion is written as an expression: EXPR( ... ) at its end.
bool EsExpresion(const QString& t);
// The criterion names one of the command words an expression may never hold.
bool TienePalabraProhibida(const QString& v);

// An expression criterion made ready for the command: the EXPR words taken
// out, then accepted only when it holds nothing but the offered columns,
// numbers, quoted literals, comparison and arithmetic operators, balanced
// parentheses (at most kMaxAnidamiento deep), commas, the words AND, OR,
// NOT, IS, NULL, IN, BETWEEN, LIKE and a few scalar functions. The result
// is one parenthesised group (wrapped when it is not one already), so that
// it cannot reach past its own condition; nullopt drops the criterion.
std::optional<QString> ExpresionAceptada(const QString& t, const QStringList& columnas);
constexpr int kMaxAnidamiento = 32;

// Whether a criterion loaded or typed may stay as an expression: it is not
// one, or it passes the word list and the check above.
bool CriterioAdmitido(const QString& v, const QStringList& columnas);

// The column of a sort line ("COD_EMPL - ASC"); empty when it has no
// direction.
QString ColumnaOrden(const QString& linea);

// What the criteria text is built from: one row per offered field.
struct TEntradaCriterios {
    QStringList criterios;     // the grid's criterion cell of rows 1..n, as typed
    int clauswhere = 0;        // 1: the text begins with where; 0: with and
    QString tabla;             // the dialog's column prefix (gStTabla)
    QString marcador;          // the date placeholder of an untouched date row
    QChar separador = QLatin1Char('/');  // the session's date separator
    QStringList orden;         // the sort list's lines
};

// Builds the criteria text: " where " or " and " conditions, one per row
// with a usable criterion, then " order by ". Each record of `campos`
// remembers its row's criterion.
QString ArmarCriterios(std::vector<TArCampos>& campos, const TEntradaCriterios& e);

// Saved queries -----------------------------------------------------------------

// "SQL" followed by the number with at least three digits.
QString NombreGenerado(int numero);
// A name a saved query may be renamed to: not blank, and without "/", "\",
// ":", ".." or a control character.
bool NombreConsultaValido(const QString& nombre);
// A criterion as a saved query holds it: trimmed, each run of line breaks
// turned into one blank.
QString ValorGuardado(const QString& criterio);

// One criteria row while a saved query is loaded.
struct TFilaConsulta {
    QString campo;     // the key: the row's CAMPO text
    QString tipo;      // S, D, M or I
    QString criterio;  // filled by LeerConsulta
};

// Loads a saved query: each row's criterion from section "SQL" (a date mask
// that differs from `formatoFecha` and a multi-line value are written back in
// their current form), and the sort lines of section "ORDER" in file order.
// An expression that fails the check loads empty, and a sort line whose
// column is not offered is left out.
void LeerConsulta(TIniFile& ini, std::vector<TFilaConsulta>& filas, QStringList& orden,
                  const QString& formatoFecha, QChar separador, const QStringList& columnas);

// Writes the rows with a criterion into section "SQL" and the sort lines
// under "0", "1", ... into section "ORDER".
void GuardarExpresion(TIniFile& ini, const std::vector<TFilaConsulta>& filas);
void GuardarOrdenamiento(TIniFile& ini, const QStringList& orden);

}  // namespace UGNDLG
