// Parameters read from a statement's text.
#include "dataset/DB.h"
#include <gtest/gtest.h>

TEST(Params, NamesInOrderOfAppearanceOutsideLiteralsAndComments) {
    // The occurrences list each marker as written, repeats included, while the parameters merge
    // names regardless of case and keep the first spelling: :P1, :P2 and :p1 give three
    // occurrences but two parameters. A doubled quote does not end a literal, and the :: of a cast
    // starts no marker.
    const struct { const char* sql; const char* occurrences; const char* params; } cases[] = {
        {"SELECT * FROM T WHERE A = :PB AND B = :PA", "PB,PA", "PB,PA"},
        {"WHERE A = :P1 OR B = :P2 OR C = :p1", "P1,P2,p1", "P1,P2"},
        {"WHERE A = ':NOT' AND B = :YES", "YES", "YES"},
        {"WHERE A = 'it''s :NOT' AND B=:X", "X", "X"},
        {"SELECT \"col:x\" FROM T -- :COMMENT\n WHERE A=:Y /* :NO */", "Y", "Y"},
        {"SELECT CAST(A AS TEXT)::TEXT FROM T WHERE B = :B_1", "B_1", "B_1"},
        {"SELECT 1", "", ""},
    };
    for (const auto& c : cases) {
        TParams p;
        const QStringList occ = p.ParseSQL(c.sql, true);
        EXPECT_EQ(occ.join(','), QString(c.occurrences)) << c.sql;
        QStringList names;
        for (int i = 0; i < p.Count(); ++i) names << p[i].Name;
        EXPECT_EQ(names.join(','), QString(c.params)) << c.sql;
    }
}

TEST(Params, ReparsingKeepsValuesOfParametersOfTheSameName) {
    TParams p;
    p.ParseSQL("WHERE A = :A AND B = :B", true);
    p.ParamByName("a").SetAsSmallInt(3);
    p.ParamByName("B").SetAsString("x");
    // Values are carried over by name, not position: B moves from index 1 to index 0 and keeps
    // "x", C arrives null, and A is dropped together with its value.
    p.ParseSQL("WHERE B = :B AND C = :C", true);
    ASSERT_EQ(p.Count(), 2);
    EXPECT_EQ(p[0].AsString(), "x");
    EXPECT_TRUE(p[1].IsNull());
    EXPECT_THROW(p.ParamByName("A"), EDatabaseError);
    const auto values = p.ToValues();
    EXPECT_EQ(values[0].type, TFieldType::ftString);
    EXPECT_TRUE(VarIsNull(values[1].value));
}

TEST(Params, TypedSettersSetTheType) {
    TParam p("X");
    p.SetAsSmallInt(5);
    EXPECT_EQ(p.DataType, TFieldType::ftSmallint);
    EXPECT_EQ(p.Value().metaType().id(), QMetaType::Short);
    // A later typed setter replaces the type left by the earlier one.
    p.SetAsInteger(7);
    EXPECT_EQ(p.DataType, TFieldType::ftInteger);
    p.SetAsFloat(1.25);
    EXPECT_EQ(p.AsString(), "1.25");
    TParam q("Y");
    // With no type set beforehand, SetValue takes it from the variant.
    q.SetValue(QString("t"));
    EXPECT_EQ(q.DataType, TFieldType::ftString);
}
