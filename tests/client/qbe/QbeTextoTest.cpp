// The text work of the query-by-example button: command analysis, the
// company condition of a plain run, the join filters and their literals.
#include "controls/KSDBQbeTexto.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace KDBQBE;

namespace {

// tabEmpr is the prefix expected for the company column: the first table's alias if it has one,
// otherwise the table name, in the letter case of the command.
struct AnalisisCase {
    const char* name;
    QString comando;
    QString tabEmpr;
    bool join, alias, biEmple, nmContr;
    QStringList campos;  // only checked with a join
};
// GoogleTest finds this overload through the type's namespace and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const AnalisisCase& c, std::ostream* os) { *os << c.name; }

class AnalizarComandoTest : public ::testing::TestWithParam<AnalisisCase> {};

// Uses a new analysis object for each case, which matters because the join and alias flags survive
// a second call on the same object.
TEST_P(AnalizarComandoTest, FindsPrefixJoinAliasAndSelectList) {
    const auto& c = GetParam();
    TAnalisisComando a;
    AnalizarComando(c.comando, a);
    EXPECT_EQ(a.GStTabEmpr, c.tabEmpr);
    EXPECT_EQ(a.FExJoin, c.join);
    EXPECT_EQ(a.FExAlias, c.alias);
    EXPECT_EQ(a.FBoBiEmple, c.biEmple);
    EXPECT_EQ(a.FBoNmContr, c.nmContr);
    if (c.join) {
        EXPECT_EQ(a.FCampos, c.campos);
    }
}

// The cases fix the limits of the text analysis. Text from WHERE on is ignored, so NM_CONTR in a
// subquery there does not count. With a tab after FROM the prefix stays empty although BI_EMPLE is
// still found, so the two results do not depend on each other. In "GN_ADJUN AS x" the alias is x,
// not AS. The select list loses DISTINCT and the blanks and line ends around its commas:
// "a.x,a.y,\r\nb.z" gives three clean names.
INSTANTIATE_TEST_SUITE_P(
    Commands, AnalizarComandoTest,
    ::testing::Values(
        AnalisisCase{"plain", "SELECT * FROM BI_EMPLE\r\n", "BI_EMPLE", false, false, true, false, {}},
        AnalisisCase{"alias", "select a.* from bi_emple a", "a", false, true, true, false, {}},
        AnalisisCase{"where_cut", "Select  cod_empr, cod_empl\r\nfrom    bi_emple\r\nwhere 1 = 0", "bi_emple",
                     false, false, true, false, {}},
        AnalisisCase{"join", "SELECT DISTINCT E.COD_EMPL, C.NRO_CONT FROM BI_EMPLE E, NM_CONTR C", "E", true, true,
                     true, true, {"E.COD_EMPL", "C.NRO_CONT"}},
        AnalisisCase{"join_no_blank_after_comma", "SELECT a.x,a.y,\r\nb.z FROM T1 a,T2 b", "a", true, true, false,
                     false, {"a.x", "a.y", "b.z"}},
        AnalisisCase{"tab_is_no_separator", "SELECT * FROM\tBI_EMPLE", "", false, false, true, false, {}},
        AnalisisCase{"alias_with_as", "SELECT * FROM GN_ADJUN AS x WHERE x.A = 1", "x", false, true, false, false,
                     {}},
        AnalisisCase{"nm_contr_only_after_where_ignored", "SELECT * FROM GN_EMPRE WHERE X IN (SELECT 1 FROM NM_CONTR)",
                     "GN_EMPRE", false, false, false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The second command has one table without an alias, yet both flags stay true while the prefix
// changes to A. Code that needs flags for one command alone must start from a new
// TAnalisisComando.
TEST(AnalizarComando, JoinAndAliasAreNeverSetBack) {
    TAnalisisComando a;
    AnalizarComando("SELECT * FROM A x, B y", a);
    ASSERT_TRUE(a.FExJoin);
    ASSERT_TRUE(a.FExAlias);
    AnalizarComando("SELECT * FROM A", a);
    EXPECT_TRUE(a.FExJoin);
    EXPECT_TRUE(a.FExAlias);
    EXPECT_EQ(a.GStTabEmpr, "A");
}

// tag picks the word that joins the company condition to the command: 0 gives WHERE and 1 gives
// AND. consulta is appended after that condition as it stands.
struct KqueryCase {
    const char* name;
    QString base;
    int tag;
    QString codEmpr;
    QString consulta;
    QString esperado;
};
void PrintTo(const KqueryCase& c, std::ostream* os) { *os << c.name; }

class ArmarKqueryTest : public ::testing::TestWithParam<KqueryCase> {};

// Analyses the same base text that it then passes on, because the prefix for the company column
// comes from that analysis.
TEST_P(ArmarKqueryTest, BuildsTheRunText) {
    const auto& c = GetParam();
    TAnalisisComando a;
    AnalizarComando(c.base, a);
    EXPECT_EQ(ArmarKquery(c.base, a, c.tag, c.codEmpr, c.consulta), c.esperado);
}

// The tag alone decides between WHERE and AND; the command is not searched for a WHERE, as
// join_prefix shows. The prefix is written only with a join or an alias, and in upper case: alias
// a with company 5 gives "A.COD_EMPR = 5" while the command keeps its own case. Line ends after
// the command are removed before anything is appended. An empty company code or "0" adds no
// company condition, so only consulta follows.
INSTANTIATE_TEST_SUITE_P(
    Texts, ArmarKqueryTest,
    ::testing::Values(
        KqueryCase{"where_plain", "SELECT * FROM BI_EMPLE\r\n", 0, "5", "",
                   "SELECT * FROM BI_EMPLE WHERE COD_EMPR = 5"},
        KqueryCase{"alias_upper_cased_condition_only", "select a.* from bi_emple a\r\n", 0, "5", "",
                   "select a.* from bi_emple a WHERE A.COD_EMPR = 5"},
        KqueryCase{"and_after_existing_where", "Select  cod_empr, cod_empl\r\nfrom    bi_emple\r\nwhere 1 = 0\r\n", 1,
                   "5", " And  1=0",
                   "Select  cod_empr, cod_empl\r\nfrom    bi_emple\r\nwhere 1 = 0 AND COD_EMPR = 5 And  1=0"},
        KqueryCase{"join_prefix", "SELECT * FROM BI_EMPLE E, NM_CONTR C\r\n", 1, "3", "",
                   "SELECT * FROM BI_EMPLE E, NM_CONTR C AND E.COD_EMPR = 3"},
        KqueryCase{"no_company_empty", "SELECT * FROM BI_EMPLE\r\n", 0, "", " WHERE 1=0",
                   "SELECT * FROM BI_EMPLE WHERE 1=0"},
        KqueryCase{"no_company_zero", "SELECT * FROM BI_EMPLE\r\n", 1, "0", "", "SELECT * FROM BI_EMPLE"}),
    [](const auto& info) { return std::string(info.param.name); });

// esperado holds just the part that the call adds, without the text already in the filter.
struct FiltroCase {
    const char* name;
    QString tabla, columna, valor;
    QString esperado;
};
void PrintTo(const FiltroCase& c, std::ostream* os) { *os << c.name; }

class AgregarFiltroTest : public ::testing::TestWithParam<FiltroCase> {};

// Starting from "X" shows that the filter is appended to the existing text, and that an empty or
// blank value leaves that text unchanged.
TEST_P(AgregarFiltroTest, AppendsOneLiteralCondition) {
    const auto& c = GetParam();
    QString jn = "X";
    AgregarFiltro(c.tabla, jn, c.columna, c.valor);
    EXPECT_EQ(jn, "X" + c.esperado);
}

// The column decides the form, not the value alone: 100 becomes a LIKE text for COD_CARG but a
// bare number for COD_CCOS. Values are split only where each part parses. "= 1 or <> 2" has an
// operator in both parts, so the column is repeated; in "= 1 OR 1=1" the second part has none, so
// the whole text becomes one literal. List items and BETWEEN bounds are judged one by one:
// "between 1 and x" keeps 1 bare and quotes x. A bound that is already quoted is not quoted again.
INSTANTIATE_TEST_SUITE_P(
    Filters, AgregarFiltroTest,
    ::testing::Values(
        FiltroCase{"text_like", "NM_CONTR", "COD_CARG", "100", " AND (UPPER (NM_CONTR.COD_CARG) LIKE UPPER ('100'))"},
        FiltroCase{"number", "NM_CONTR", "COD_CCOS", "100", " AND (NM_CONTR.COD_CCOS=100)"},
        FiltroCase{"operator", "NM_CONTR", "COD_NIV1", ">= 5", " AND (NM_CONTR.COD_NIV1 >= 5)"},
        FiltroCase{"quote_doubled", "BI_EMPLE", "APE_EMPL", "D'Angelo",
                   " AND (UPPER (BI_EMPLE.APE_EMPL) LIKE UPPER ('D''Angelo'))"},
        FiltroCase{"date_quoted", "NM_CONTR", "FEC_INGR", "01/02/2020", " AND (NM_CONTR.FEC_INGR='01/02/2020')"},
        FiltroCase{"digit_not_number_quoted", "NM_CONTR", "COD_CCOS", "1) OR (1=1",
                   " AND (NM_CONTR.COD_CCOS='1) OR (1=1')"},
        FiltroCase{"operand_injection_quoted", "NM_CONTR", "COD_CCOS", "= 1 OR 1=1",
                   " AND (NM_CONTR.COD_CCOS = '= 1 OR 1=1')"},
        FiltroCase{"no_operator_whole_literal", "NM_CONTR", "COD_CCOS", "abc;drop",
                   " AND (NM_CONTR.COD_CCOS = 'abc;drop')"},
        FiltroCase{"between", "NM_CONTR", "COD_NIV2", "between 1 and x",
                   " AND (NM_CONTR.COD_NIV2 BETWEEN 1 AND 'x')"},
        FiltroCase{"date_between", "BI_EMPLE", "FEC_NACI", "between 01/01/1990 and '31/12/1999'",
                   " AND (BI_EMPLE.FEC_NACI BETWEEN '01/01/1990' AND '31/12/1999')"},
        FiltroCase{"in_list", "NM_CONTR", "COD_CCOS", "IN ( 1, 'a''b' ,3)",
                   " AND (NM_CONTR.COD_CCOS IN (1,'a''b',3))"},
        FiltroCase{"not_in", "NM_CONTR", "COD_CCOS", "not in (2)", " AND (NM_CONTR.COD_CCOS NOT IN (2))"},
        FiltroCase{"is_null", "NM_CONTR", "COD_AREA", "is not null", " AND (NM_CONTR.COD_AREA IS NOT NULL)"},
        FiltroCase{"or_repeats_column", "NM_CONTR", "COD_AREA", "= 1 or <> 2",
                   " AND (NM_CONTR.COD_AREA = 1 OR NM_CONTR.COD_AREA <> 2)"},
        FiltroCase{"empty_nothing", "NM_CONTR", "COD_CCOS", "", ""},
        FiltroCase{"blank_nothing", "NM_CONTR", "COD_CARG", "   ", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The output order is A, I, P, J, B whatever the input order, so PA gives ('A','P'). Unknown
// letters are dropped, and when none is left the result is empty text rather than an empty pair of
// parentheses, which would not be valid after IN.
TEST(ListaIndicador, KeepsTheFixedLetterOrder) {
    const struct {
        QString letras, esperado;
    } casos[] = {{"PA", "('A','P')"}, {"I", "('I')"}, {"BJPIA", "('A','I','P','J','B')"}, {"XZ", ""}, {"", ""}};
    for (const auto& c : casos) EXPECT_EQ(ListaIndicador(c.letras), c.esperado) << c.letras.toStdString();
}

// A sign and a decimal point count as part of a number, but an exponent or an inner blank makes
// the value a quoted text. LiteralTexto doubles each quote it meets, so one becomes two and two
// become four; it must be given the raw text, since a text already escaped would be escaped again.
TEST(Literales, NumbersOnlyWhenWholeTextIsANumber) {
    EXPECT_EQ(LiteralNumero("12"), "12");
    EXPECT_EQ(LiteralNumero("-1.5"), "-1.5");
    EXPECT_EQ(LiteralNumero("1e5"), "'1e5'");
    EXPECT_EQ(LiteralNumero("1 2"), "'1 2'");
    EXPECT_EQ(LiteralTexto("a'b''c"), "'a''b''''c'");
}

}  // namespace
