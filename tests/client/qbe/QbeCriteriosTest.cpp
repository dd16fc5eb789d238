// The criteria text of the query-by-example dialog: each operator, field type
// and date form, the WHERE flag, the prefix and the sort order, and a table
// of injection attempts that must never reach the command as typed.
#include "controls/UGNDLGTexto.h"

#include "tests/client/qbe/QtPrint.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace UGNDLG;

std::vector<TArCampos> Campos() {
    return {{"NOM_EMPL", "Nombres", "S", ""},
            {"COD_EMPL", "Código", "I", ""},
            {"FEC_INGR", "Ingreso", "D", ""},
            {"OBS_ERVA", "Observaciones", "M", ""}};
}

// Gives the zero-based row of a column, or -1 when no column has that name. UnCriterio uses the
// result directly as a list index, so a case has to name one of the four columns above, in the
// same case.
int Fila(const QString& campo) {
    const auto c = Campos();
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].lStNombCampo == campo) return int(i);
    return -1;
}

// The text for one criterion typed in the row of `campo`, the others empty.
QString UnCriterio(const QString& campo, const QString& criterio, const QString& tabla = {}, int where = 0) {
    auto campos = Campos();
    TEntradaCriterios e;
    // One empty entry for each column, because criteria and columns are matched by position. The
    // rows left empty add no condition, so the result holds only what the tested row produced.
    e.criterios = QStringList(int(campos.size()));
    e.criterios[Fila(campo)] = criterio;
    e.clauswhere = where;
    e.tabla = tabla;
    // The placeholder of an untouched date row. A date criterion equal to it counts as not filled
    // in, which the date_placeholder case checks.
    e.marcador = "dd/MM/yyyy";
    return ArmarCriterios(campos, e);
}

// The name becomes the last part of the test's name, so it has to be unique within its table and
// may hold only letters, digits and underscores. The expected text starts with " and " because
// UnCriterio leaves the WHERE flag at 0 by default. An empty expected text means that the
// criterion adds nothing.
struct CriterioCase {
    const char* name;
    const char* campo;
    QString criterio;
    QString esperado;
};
// GoogleTest finds this overload through the type's namespace and prints the short name when a
// case fails, instead of the raw bytes of the struct.
void PrintTo(const CriterioCase& c, std::ostream* os) { *os << c.name; }

// Shared by both tables below, Types and Injection, so ordinary and hostile texts go through the
// same check.
class CriterioTest : public ::testing::TestWithParam<CriterioCase> {};

TEST_P(CriterioTest, BuildsTheCondition) {
    const auto& c = GetParam();
    EXPECT_EQ(UnCriterio(c.campo, c.criterio), c.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Types, CriterioTest,
    ::testing::Values(
        CriterioCase{"text_like", "NOM_EMPL", "JUAN", " and (UPPER(NOM_EMPL) like UPPER('JUAN'))"},
        CriterioCase{"text_quote_pair_skipped", "NOM_EMPL", "O''Brien", ""},
        CriterioCase{"text_single_quote_doubled", "NOM_EMPL", "D'Angelo",
                     " and (UPPER(NOM_EMPL) like UPPER('D''Angelo'))"},
        CriterioCase{"text_equal", "NOM_EMPL", "= 'X'", " and (NOM_EMPL = 'X')"},
        CriterioCase{"text_not_equal", "NOM_EMPL", "<> 'X'", " and (NOM_EMPL <> 'X')"},
        CriterioCase{"text_in", "NOM_EMPL", "in ('A','B')", " and (NOM_EMPL in ('A','B'))"},
        CriterioCase{"text_in_no_blank", "NOM_EMPL", "IN('A')", " and (NOM_EMPL IN ('A'))"},
        CriterioCase{"text_name_starting_in", "NOM_EMPL", "Ingrid", " and (UPPER(NOM_EMPL) like UPPER('Ingrid'))"},
        CriterioCase{"text_name_starting_in_capitals", "NOM_EMPL", "INES", " and (UPPER(NOM_EMPL) like UPPER('INES'))"},
        CriterioCase{"text_is_null", "NOM_EMPL", "IS NULL", " and (UPPER(NOM_EMPL) IS NULL)"},
        CriterioCase{"text_is_not_null", "NOM_EMPL", "IS NOT NULL", " and (UPPER(NOM_EMPL) IS NOT NULL)"},
        CriterioCase{"text_small_is_null_is_text", "NOM_EMPL", "is null",
                     " and (UPPER(NOM_EMPL) like UPPER('is null'))"},
        CriterioCase{"text_greater_is_text", "NOM_EMPL", "> B", " and (UPPER(NOM_EMPL) like UPPER('> B'))"},
        CriterioCase{"number", "COD_EMPL", "100", " and (COD_EMPL=100)"},
        CriterioCase{"number_greater", "COD_EMPL", "> 5", " and (COD_EMPL > 5)"},
        CriterioCase{"number_not_equal", "COD_EMPL", "<>3", " and (COD_EMPL <> 3)"},
        CriterioCase{"number_at_least", "COD_EMPL", ">= 3", " and (COD_EMPL >= 3)"},
        CriterioCase{"number_less", "COD_EMPL", "< 3", " and (COD_EMPL < 3)"},
        CriterioCase{"number_at_most", "COD_EMPL", "<= 3", " and (COD_EMPL <= 3)"},
        CriterioCase{"number_is_null", "COD_EMPL", "IS NULL", " and (COD_EMPL IS NULL)"},
        CriterioCase{"number_is_not_null", "COD_EMPL", "IS NOT NULL", " and (COD_EMPL IS NOT NULL)"},
        CriterioCase{"number_in", "COD_EMPL", "IN ( 1,2 ) ", " and (COD_EMPL IN (1,2))"},
        CriterioCase{"number_between", "COD_EMPL", "between 1 and 5", " and (COD_EMPL between 1 and 5)"},
        CriterioCase{"number_not_between", "COD_EMPL", "not between 1 and 5",
                     " and (COD_EMPL not between 1 and 5)"},
        CriterioCase{"number_or", "COD_EMPL", "= 1 or = 2", " and (COD_EMPL = 1 or COD_EMPL = 2)"},
        CriterioCase{"number_and", "COD_EMPL", "> 1 and < 9", " and (COD_EMPL > 1 and COD_EMPL < 9)"},
        CriterioCase{"number_text_operand_quoted", "COD_EMPL", "= abc", " and (COD_EMPL = 'abc')"},
        CriterioCase{"number_blank_nothing", "COD_EMPL", "   ", ""},
        CriterioCase{"date", "FEC_INGR", "2020/01/31", " and (FEC_INGR = '2020/01/31')"},
        CriterioCase{"date_operator", "FEC_INGR", ">= '2020-01-31'", " and (FEC_INGR >= '2020-01-31')"},
        CriterioCase{"date_between_quoted", "FEC_INGR", "between 2020/01/01 and 2020/12/31",
                     " and (FEC_INGR between '2020/01/01' and '2020/12/31')"},
        CriterioCase{"date_placeholder", "FEC_INGR", "dd/MM/yyyy", ""},
        CriterioCase{"date_day_filled_mask", "FEC_INGR", "31/MM/yyyy", ""},
        CriterioCase{"memo_like", "OBS_ERVA", "abc%", " and (OBS_ERVA like 'abc%')"},
        CriterioCase{"memo_in_nothing", "OBS_ERVA", "IN ('x')", ""},
        CriterioCase{"memo_null", "OBS_ERVA", "IS NOT NULL", " and (OBS_ERVA IS NOT NULL)"},
        CriterioCase{"expression", "NOM_EMPL", "EXPR(COD_EMPL > 1000)", " and (COD_EMPL > 1000)"},
        CriterioCase{"expression_small", "FEC_INGR", "expr (COD_EMPL = 1)", " and (COD_EMPL = 1)"},
        CriterioCase{"expression_functions", "NOM_EMPL", "EXPR(UPPER(TRIM(NOM_EMPL)) LIKE 'A%' OR COD_EMPL * 2 >= 10)",
                     " and (UPPER(TRIM(NOM_EMPL)) LIKE 'A%' OR COD_EMPL * 2 >= 10)"},
        CriterioCase{"expression_drop_word", "NOM_EMPL", "EXPR(COD_EMPL > 1) drop", ""},
        CriterioCase{"expression_forbidden_word", "NOM_EMPL", "EXPR(COD_EMPL IN (SELECT 1))", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Typed texts that try to change the command: each ends as a literal or
// inside one parenthesised condition, or adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Injection, CriterioTest,
    ::testing::Values(
        CriterioCase{"like_breakout", "NOM_EMPL", "x')) OR 1=1 --", " and (UPPER(NOM_EMPL) like UPPER('x'')) OR 1=1 --'))"},
        CriterioCase{"number_tail", "COD_EMPL", "1 OR 1=1", " and (COD_EMPL='1 OR 1=1')"},
        CriterioCase{"number_statement", "COD_EMPL", "1; DROP TABLE BI_EMPLE", " and (COD_EMPL='1; DROP TABLE BI_EMPLE')"},
        CriterioCase{"operator_tail", "COD_EMPL", "> 1 OR 1=1", " and (COD_EMPL = '> 1 OR 1=1')"},
        CriterioCase{"operator_parenthesis", "COD_EMPL", "> 0) OR (1=1", " and (COD_EMPL = '> 0) OR (1=1')"},
        CriterioCase{"text_operator_tail", "NOM_EMPL", "= 'a' OR 'b'='b'", " and (NOM_EMPL = '= ''a'' OR ''b''=''b''')"},
        CriterioCase{"null_form_tail", "NOM_EMPL", "IS NULL OR 1=1", " and (UPPER(NOM_EMPL) = 'IS NULL OR 1=1')"},
        CriterioCase{"memo_null_tail", "OBS_ERVA", "IS NULL) OR (1=1", " and (OBS_ERVA = 'IS NULL) OR (1=1')"},
        CriterioCase{"date_tail", "FEC_INGR", "> '2020' OR 1=1", " and (FEC_INGR = '> ''2020'' OR 1=1')"},
        CriterioCase{"in_unclosed", "COD_EMPL", "IN (1, 2", " and (COD_EMPL = 'IN (1, 2')"},
        CriterioCase{"expr_or_stays_inside", "NOM_EMPL", "EXPR(COD_EMPL > 0) OR (1=1)",
                     " and ((COD_EMPL > 0) OR (1=1))"},
        CriterioCase{"expr_unbalanced", "NOM_EMPL", "EXPR(COD_EMPL > 0)) OR ((1=1)", ""},
        CriterioCase{"expr_column_not_offered", "NOM_EMPL", "EXPR(COD_EMPR = 2)", ""},
        CriterioCase{"expr_unknown_function", "NOM_EMPL", "EXPR(load_extension('x'))", ""},
        CriterioCase{"expr_comment", "NOM_EMPL", "EXPR(COD_EMPL > 0 --)", ""},
        CriterioCase{"expr_block_comment", "NOM_EMPL", "EXPR(COD_EMPL /* */ > 0)", ""},
        CriterioCase{"expr_double_quotes", "NOM_EMPL", "EXPR(\"COD_EMPR\" = 2)", ""},
        CriterioCase{"expr_semicolon", "NOM_EMPL", "EXPR(COD_EMPL > 0; PRAGMA x)", ""},
        CriterioCase{"expr_union", "NOM_EMPL", "EXPR(COD_EMPL UNION ALL COD_EMPL)", ""},
        CriterioCase{"expr_unclosed_literal", "NOM_EMPL", "EXPR(NOM_EMPL = 'a)", ""},
        CriterioCase{"expr_empty", "NOM_EMPL", "EXPR( )", ""},
        CriterioCase{"expr_function_without_call", "NOM_EMPL", "EXPR(UPPER = 1)", ""},
        CriterioCase{"expr_line_before", "NOM_EMPL", "1=1) OR (1=1\nEXPR(COD_EMPL)", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An expression may nest only to a fixed depth. The limit is tested on both sides, so a change
// that shifts it by one level fails here.
TEST(ExpresionAceptada, BoundsTheNesting) {
    const QStringList cols = {"COD_EMPL"};
    // Puts n pairs of parentheses around the column, inside the pair that belongs to EXPR:
    // anidada(2) gives EXPR(((COD_EMPL))), which is three levels in all.
    auto anidada = [](int n) { return "EXPR(" + QString(n, '(') + "COD_EMPL" + QString(n, ')') + ")"; };
    // With EXPR's own pair this text is exactly kMaxAnidamiento levels deep and still passes. One
    // more pair, on the next line, is refused.
    EXPECT_TRUE(ExpresionAceptada(anidada(kMaxAnidamiento - 1), cols).has_value());
    EXPECT_FALSE(ExpresionAceptada(anidada(kMaxAnidamiento), cols).has_value());
    // A depth far beyond the limit has to come back as an ordinary refusal. A check that recursed
    // to the bottom before counting could run out of stack here.
    EXPECT_FALSE(ExpresionAceptada(anidada(100000), cols).has_value());
}

// Covers what surrounds the conditions: the opening keyword, the table prefix, and the typed texts
// that are written back into the columns.
TEST(ArmarCriterios, WhereFlagPrefixAndRemembering) {
    auto campos = Campos();
    TEntradaCriterios e;
    // In row order: text, number, the untouched date placeholder and an empty memo. Only the first
    // two can give a condition.
    e.criterios = {"JUAN", "100", "dd/MM/yyyy", ""};
    e.clauswhere = 1;
    e.marcador = "dd/MM/yyyy";
    // With the flag set, the first condition opens with " where  " (two spaces) and the following
    // ones with " and ".
    EXPECT_EQ(ArmarCriterios(campos, e), " where  (UPPER(NOM_EMPL) like UPPER('JUAN')) and (COD_EMPL=100)");
    // ArmarCriterios changes the columns it is given: each typed text is kept in lStValoCampo for
    // the next run. The date placeholder is kept as well, although it gave no condition.
    EXPECT_EQ(campos[0].lStValoCampo, "JUAN");
    EXPECT_EQ(campos[2].lStValoCampo, "dd/MM/yyyy");

    EXPECT_EQ(UnCriterio("COD_EMPL", "100", "A"), " and (A.COD_EMPL=100)");
    // The prefix may come with or without its dot, and both give A.COD_EMPL. A dot alone, on the
    // next line, counts as no prefix.
    EXPECT_EQ(UnCriterio("COD_EMPL", "100", "A."), " and (A.COD_EMPL=100)");
    EXPECT_EQ(UnCriterio("COD_EMPL", "100", "."), " and (COD_EMPL=100)");
    // An expression is copied as typed, so the prefix is not added to it. The check has to accept
    // the prefixed form of an offered column, or A.COD_EMPL would be refused.
    EXPECT_EQ(UnCriterio("COD_EMPL", "EXPR(A.COD_EMPL = 1)", "A"), " and (A.COD_EMPL = 1)");
    // The WHERE flag with nothing usable gives no keyword alone.
    EXPECT_EQ(UnCriterio("OBS_ERVA", "IN ('x')", {}, 1), "");
    // A column already prefixed keeps its own.
    std::vector<TArCampos> prefijados = {{"E.COD_EMPL", "Código", "I", ""}};
    TEntradaCriterios p;
    p.criterios = {"7"};
    p.tabla = "X";
    EXPECT_EQ(ArmarCriterios(prefijados, p), " and (E.COD_EMPL=7)");
}

// A sort line has the form "COLUMN - ASC" or "COLUMN - DESC". A line without a direction or with a
// column that isn't offered is dropped, and the others keep their order.
TEST(ArmarCriterios, SortOrder) {
    const struct {
        QStringList orden;
        QString tabla;
        QString esperado;
    } casos[] = {
        {{"COD_EMPL - ASC", "NOM_EMPL - DESC"}, "", " order by COD_EMPL ASC,NOM_EMPL DESC"},
        {{"COD_EMPL - ASC", "NOM_EMPL - DESC"}, "A", " order by A.COD_EMPL ASC,A.NOM_EMPL DESC"},
        {{"COD_EMPL"}, "", ""},
        // Lines a saved file may carry: only offered columns are sorted on.
        {{"COD_EMPL; DROP TABLE BI_EMPLE - ASC", "NOM_EMPL - DESC"}, "", " order by NOM_EMPL DESC"},
        {{"(SELECT 1) - ASC"}, "", ""},
    };
    for (const auto& c : casos) {
        auto campos = Campos();
        TEntradaCriterios e;
        // Four empty criteria, so the result is the sort clause alone or nothing. When every line
        // is dropped, no "order by" may be left behind.
        e.criterios = QStringList(4);
        e.tabla = c.tabla;
        e.orden = c.orden;
        EXPECT_EQ(ArmarCriterios(campos, e), c.esperado) << c.orden.join('|').toStdString();
    }
    // Sort lines after criteria.
    auto campos = Campos();
    TEntradaCriterios e;
    e.criterios = {"", "5", "", ""};
    e.orden = {"COD_EMPL - DESC"};
    // The sort clause comes after the last condition, separated by one space.
    EXPECT_EQ(ArmarCriterios(campos, e), " and (COD_EMPL=5) order by COD_EMPL DESC");
}

TEST(NombresConsulta, GeneratedAndAccepted) {
    // The number is padded to at least three digits and never cut, so 1000 gives SQL1000.
    EXPECT_EQ(NombreGenerado(1), "SQL001");
    EXPECT_EQ(NombreGenerado(42), "SQL042");
    EXPECT_EQ(NombreGenerado(1000), "SQL1000");
    // Spaces, accented letters and a dot inside the name are allowed.
    for (const QString& bueno : {QString("Activos 2024"), QString("SQL001"), QString("año.v2")})
        EXPECT_TRUE(NombreConsultaValido(bueno)) << bueno.toStdString();
    // The name becomes a file name, so blank names, path separators, a colon, the parent folder
    // and control characters, 127 included, are refused.
    for (const QString& malo : {QString(""), QString("   "), QString("a/b"), QString("a\\b"), QString("c:x"),
                                QString(".."), QString("../x"), QString("a\tb"), QString("a\nb"), QString(QChar(127))})
        EXPECT_FALSE(NombreConsultaValido(malo)) << malo.toStdString();
    // A saved value takes up one line of its file, so each run of line breaks becomes a single
    // space and the ends are trimmed. Left in, a break would start a new line that could be read
    // as another key.
    EXPECT_EQ(ValorGuardado("  a\r\nb\n\nc\r "), "a b c");
}

}  // namespace
