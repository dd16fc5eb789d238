#include "core/Exceptions.h"
#include "tests/peers/appserver/PeerConnection.h"
#include "peers/appserver/Providers.h"
#include "core/Variant.h"

class ProvidersTest : public PeerTest {
protected:
    // A refused or failing statement throws from here, which the tests of refusals rely on.
    TDataPacket Temporal(const QString& sql, const std::vector<TParamValue>& params = {}) {
        return Server().GetRecords("DtsPTemporal", params, sql);
    }
    static const TFieldMeta* Field(const TDataPacket& p, const char* name) {
        for (const TFieldMeta& f : p.fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
        return nullptr;
    }
};

TEST_F(ProvidersTest, CompanyProviderGivesRowAndMetadata) {
    const TDataPacket p =
        Server().GetRecords("DtsGnEmpre", {{"PSM_COD_EMPR", QVariant::fromValue(short(2)), TFieldType::ftSmallint}}, {});
    ASSERT_EQ(p.rows.size(), 1u);
    // A size is given only for the string fields, where it is the declared length; the other kinds
    // report 0. Only COD_EMPR is part of the key.
    struct Expect {
        const char* name;
        TFieldType type;
        int size;
        bool key;
    } expected[] = {
        {"COD_EMPR", TFieldType::ftSmallint, 0, true}, {"INI_EMPR", TFieldType::ftString, 10, false},
        {"NOM_EMPR", TFieldType::ftString, 80, false}, {"BMP_REPO", TFieldType::ftBlob, 0, false},
        {"NIT_EMPR", TFieldType::ftFloat, 0, false},   {"PAI_EMPR", TFieldType::ftSmallint, 0, false},
    };
    // An ASSERT, because the loop below uses the same index for both lists.
    ASSERT_EQ(p.fields.size(), std::size(expected));
    for (size_t i = 0; i < p.fields.size(); ++i) {
        EXPECT_EQ(p.fields[i].name, expected[i].name);
        EXPECT_EQ(p.fields[i].type, expected[i].type) << expected[i].name;
        EXPECT_EQ(p.fields[i].size, expected[i].size) << expected[i].name;
        EXPECT_EQ(p.fields[i].key, expected[i].key) << expected[i].name;
        // This provider's fields can be written, unlike those of the scratch provider in the next
        // test.
        EXPECT_FALSE(p.fields[i].readOnly) << expected[i].name;
    }
    EXPECT_TRUE(p.fields[0].required);
    EXPECT_EQ(p.rows[0][0], QVariant::fromValue(short(2)));
    EXPECT_EQ(p.rows[0][2], QVariant(QString("Andina de Personal Ltda.")));
    // BMP_REPO is empty for this company and has to arrive as NULL, not as an empty blob.
    EXPECT_TRUE(VarIsNull(p.rows[0][3]));
    EXPECT_EQ(p.rows[0][4], QVariant(800654321.0));
}

TEST_F(ProvidersTest, DeclaredTypesGiveFieldKinds) {
    peer.ExecSql("CREATE TABLE ZZ_TYPES (A VARCHAR(12), B CHAR(5), C NVARCHAR(7), D NCHAR(4), E SMALLINT, F INTEGER,"
                 " G FLOAT, H NUMERIC(15,2), I DATE, J DATETIME, K TIMESTAMP, L TEXT, M BLOB, N DOUBLE, O CLOB)");
    peer.ExecSql("INSERT INTO ZZ_TYPES VALUES ('abc', 'ab', 'x', 'ñ', 7, 70000, 1.25, 10.5, '2026-03-05',"
                 " '2025-01-15 08:00:00', '2025-01-15 08:00:00.250', 'memo', X'00FF', 2.5, 'clob')");
    const TDataPacket p = Temporal("SELECT * FROM ZZ_TYPES");
    using T = TFieldType;
    struct Expect {
        const char* name;
        T type;
        int size;
        QVariant value;
    } expected[] = {
        {"A", T::ftString, 12, QString("abc")},
        {"B", T::ftFixedChar, 5, QString("ab   ")},  // blank padded
        {"C", T::ftWideString, 7, QString("x")},
        {"D", T::ftFixedWideChar, 4, QString::fromUtf8("ñ   ")},
        {"E", T::ftSmallint, 0, QVariant::fromValue(short(7))},
        {"F", T::ftInteger, 0, 70000},
        {"G", T::ftFloat, 0, 1.25},
        {"H", T::ftFloat, 0, 10.5},
        {"I", T::ftDate, 0, QDate(2026, 3, 5)},
        {"J", T::ftDateTime, 0, QDateTime(QDate(2025, 1, 15), QTime(8, 0))},
        {"K", T::ftDateTime, 0, QDateTime(QDate(2025, 1, 15), QTime(8, 0, 0, 250))},
        {"L", T::ftMemo, 0, QString("memo")},
        {"M", T::ftBlob, 0, QByteArray("\x00\xff", 2)},
        {"N", T::ftFloat, 0, 2.5},
        {"O", T::ftMemo, 0, QString("clob")},
    };
    ASSERT_EQ(p.fields.size(), std::size(expected));
    ASSERT_EQ(p.rows.size(), 1u);
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(p.fields[i].type, expected[i].type) << expected[i].name;
        EXPECT_EQ(p.fields[i].size, expected[i].size) << expected[i].name;
        EXPECT_EQ(p.rows[0][qsizetype(i)], expected[i].value) << expected[i].name;
        EXPECT_FALSE(p.fields[i].readOnly) << "a read from one table can be written back";
    }
    // Expressions take the kind of their values.
    const TDataPacket e = Temporal("SELECT 1 + 1 AS N, 'x' || 'yz' AS S, 1.5 * 2 AS R, NULL AS Z");
    EXPECT_EQ(e.fields[0].type, T::ftInteger);
    EXPECT_EQ(e.fields[1].type, T::ftString);
    EXPECT_EQ(e.fields[1].size, 3);
    EXPECT_EQ(e.fields[2].type, T::ftFloat);
    EXPECT_EQ(e.rows[0][1], QVariant(QString("xyz")));
    for (const TFieldMeta& f : e.fields) EXPECT_TRUE(f.readOnly) << f.name.toStdString() << ": computed";
    // Repeated column names are made unique.
    const TDataPacket j = Temporal("SELECT * FROM GN_RADJU r JOIN GN_ADJUN a ON a.COD_EMPR = r.COD_EMPR AND "
                                   "a.RAD_CONT = r.RAD_CONT WHERE r.COD_EMPR = 1 AND r.RAD_CONT = 1");
    QStringList names;
    for (const TFieldMeta& f : j.fields) names << f.name.toUpper();
    EXPECT_EQ(names.count("COD_EMPR"), 1);
    EXPECT_EQ(names.count("COD_EMPR_1"), 1);
    EXPECT_EQ(names.removeDuplicates(), 0);
}

TEST_F(ProvidersTest, ScratchProviderRunsOnlyOneReadOnlySelect) {
    // A table of its own, so that the INSERT and the DROP below would succeed if they were let
    // through.
    peer.ExecSql("CREATE TABLE ZZ_KEEP (X INTEGER)");
    // A second statement is refused even when both only read, as in SELECT 1; SELECT 2. A
    // statement that begins with WITH is judged by what it leads to, here a DELETE.
    const char* refused[] = {
        "DELETE FROM GN_EMPRE",
        "UPDATE GN_EMPRE SET NOM_EMPR = 'x'",
        "INSERT INTO ZZ_KEEP VALUES (1)",
        "SELECT 1; DELETE FROM GN_EMPRE",
        "SELECT 1; SELECT 2",
        "PRAGMA table_info(GN_EMPRE)",
        "ATTACH DATABASE ':memory:' AS x",
        "DROP TABLE ZZ_KEEP",
        "WITH d AS (SELECT 1) DELETE FROM GN_EMPRE",
        "SELECT * FROM GN_NOEXI",
        "",
    };
    for (const char* sql : refused) {
        if (!*sql) continue;
        EXPECT_THROW(Temporal(sql), EDatabaseError) << sql;
    }
    // Blank text holds no statement and is an error, not an empty result.
    EXPECT_THROW(Temporal("   "), EDatabaseError);
    // The three seeded companies are still there, so no DELETE ran, not even the one behind SELECT
    // 1.
    EXPECT_EQ(peer.QueryValue("SELECT COUNT(*) FROM GN_EMPRE"), QVariant(3));
    EXPECT_EQ(peer.QueryValue("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ZZ_KEEP'"), QVariant(1));
    // A trailing semicolon and comments are fine.
    EXPECT_EQ(Temporal("SELECT COD_EMPR FROM GN_EMPRE -- all\r\n;").rows.size(), 3u);
}

TEST_F(ProvidersTest, ProviderErrors) {
    EXPECT_THROW(Server().GetRecords("SPrvdrNadie", {}, {}), EDatabaseError);
    // A provider that does not take command text refuses it.
    EXPECT_THROW(Server().GetRecords("DtsGnEmpre", {}, "SELECT * FROM GN_USUAR"), EDatabaseError);
    // Left empty, so that the refusal comes from the provider itself and not from a change it
    // carries.
    TDelta d;
    EXPECT_THROW(Server().ApplyUpdates("DtsPTemporal", d, -1), EDatabaseError);
}

// The scratch provider writes back the table its last read came from; a read of computed columns or of two tables
// leaves nothing to write.
TEST_F(ProvidersTest, TheScratchProviderAppliesToTheTableItRead) {
    const TDataPacket p = Temporal("SELECT COD_EMPR, NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = 2");
    ASSERT_EQ(p.rows.size(), 1u);
    TDelta d;
    d.fields = p.fields;
    d.rows = {{TDeltaRow::Modify, p.rows[0], {Unassigned(), QString("Andina Temporal")}}};
    EXPECT_TRUE(Server().ApplyUpdates("DtsPTemporal", d, -1).empty());
    EXPECT_EQ(peer.QueryValue("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = 2"), QVariant(QString("Andina Temporal")));
    for (const char* sql : {"SELECT COUNT(*) AS N FROM GN_EMPRE",
                            "SELECT e.COD_EMPR, u.COD_USUA FROM GN_EMPRE e, GN_UEMPR u WHERE u.COD_EMPR = e.COD_EMPR"}) {
        SCOPED_TRACE(sql);
        for (const TFieldMeta& f : Temporal(sql).fields) EXPECT_TRUE(f.readOnly) << f.name.toStdString();
        EXPECT_THROW(Server().ApplyUpdates("DtsPTemporal", d, -1), EDatabaseError);
    }
    EXPECT_EQ(peer.QueryValue("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = 2"), QVariant(QString("Andina Temporal")));
}

TEST_F(ProvidersTest, ParametersBindByNameOrPosition) {
    const QString sql = "SELECT COD_EMPR FROM GN_EMPRE WHERE COD_EMPR = :P_A OR COD_EMPR = :P_B ORDER BY 1";
    // By position: one value per reference, in order.
    auto p = Temporal(sql, {{"P_A", 1, TFieldType::ftInteger}, {"P_B", 3, TFieldType::ftInteger}});
    // Companies 1 and 3 both exist, so each placeholder adds one row.
    ASSERT_EQ(p.rows.size(), 2u);
    // By name, whatever the order.
    p = Temporal(sql, {{"p_b", 2, TFieldType::ftInteger}, {"P_A", 3, TFieldType::ftInteger}});
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.rows[0][0], QVariant::fromValue(short(2)));
    // A name used twice with one value: both places get it.
    p = Temporal("SELECT COD_EMPR FROM GN_EMPRE WHERE COD_EMPR = :P OR COD_EMPR = :P + 1 ORDER BY 1",
                 {{"P", 1, TFieldType::ftInteger}});
    // With P = 1 the two places ask for company 1 and for 1 + 1 = 2. If the second place were left
    // NULL, its comparison would match nothing and only one row would come back.
    ASSERT_EQ(p.rows.size(), 2u);
    // A missing value is NULL.
    EXPECT_EQ(Temporal("SELECT 1 FROM GN_EMPRE WHERE COD_EMPR = :P_NONE").rows.size(), 0u);
    // Floating identification numbers match.
    EXPECT_EQ(Temporal("Select * from BI_EMPLE where cod_empr = :P_COD_EMPR and cod_empl = :P_COD_EMPL",
                       {{"P_COD_EMPR", 1, TFieldType::ftInteger}, {"P_COD_EMPL", 1001.0, TFieldType::ftFloat}})
                  .rows.size(),
              1u);

    // Without command text the provider reports the parameter its own query declares.
    const auto params = Server().GetParams("DtsGnEmpre", {});
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].name, "PSM_COD_EMPR");
    EXPECT_EQ(params[0].type, TFieldType::ftSmallint);
    const auto text = Server().GetParams("DtsPTemporal", "SELECT 1 WHERE :A = :B OR :A = 'x:y'");
    // One entry for each reference, not for each name: A, B and A again. The colon inside 'x:y'
    // belongs to a literal and adds none.
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[2].name, "A");
}

TEST_F(ProvidersTest, SecretsNeverLeaveTheServer) {
    // A recognisable value, so that the loop can search for it in whatever comes back.
    peer.ExecSql("UPDATE GN_WEBSE SET BDE_PASS = 'hunter2'");
    // The three queries try the column as it is, inside expressions whose result has another name,
    // and only as a filter. The search ignores case because UPPER would turn the value into
    // HUNTER2.
    for (const char* sql : {"SELECT * FROM GN_WEBSE", "SELECT BDE_PASS || '' AS X, UPPER(BDE_PASS) AS Y FROM GN_WEBSE",
                            "SELECT COUNT(*) AS N FROM GN_WEBSE WHERE BDE_PASS = 'hunter2'"}) {
        const TDataPacket p = Temporal(sql);
        // Without a row the loops below would check nothing and pass.
        ASSERT_FALSE(p.rows.empty()) << sql;
        for (const QVariantList& r : p.rows)
            for (const QVariant& v : r) EXPECT_FALSE(v.toString().contains("hunter2", Qt::CaseInsensitive)) << sql;
    }
    // The filter sees the hidden value as well, so the count is 0 although the row holds exactly
    // this password. Otherwise a client could confirm a guess by counting.
    EXPECT_EQ(Temporal("SELECT COUNT(*) AS N FROM GN_WEBSE WHERE BDE_PASS = 'hunter2'").rows[0][0], QVariant(0));
    peer.ExecSql("UPDATE GN_ASUDK SET PAS_USDC = 'dw-secret'");
    const TDataPacket a = Temporal("SELECT PAS_USDC, LOWER(PAS_USDC) FROM GN_ASUDK");
    ASSERT_FALSE(a.rows.empty());
    EXPECT_TRUE(VarIsNull(a.rows[0][0]));
    // LOWER of NULL is NULL, so the expression shows that the value was gone before the function
    // saw it.
    EXPECT_TRUE(VarIsNull(a.rows[0][1]));
    const TDataPacket w = Server().GetRecords(
        "SPrvdrGnWebse", {{"P_COD_EMPR", 1, TFieldType::ftSmallint}, {"P_TIP_SERV", QString("M"), TFieldType::ftString}}, {});
    // Hiding the password does not hide the row: the provider still finds it.
    ASSERT_EQ(w.rows.size(), 1u);
}

TEST_F(ProvidersTest, SqlFunctionsAndLikeBehaveLikeTheSuitesEngines) {
    // CONCAT skips the NULL and turns the number into text, which gives "a1b"; joined with || the
    // NULL would make the whole result NULL.
    const TDataPacket c = Temporal("SELECT CONCAT('a', NULL, 1, 'b') AS C");
    EXPECT_EQ(c.rows[0][0], QVariant(QString("a1b")));
    // SQLite's own LIKE ignores the case of ASCII letters, so finding no row here and one row
    // below depends on the peer making it case-sensitive.
    EXPECT_EQ(Temporal("SELECT COD_USUA FROM GN_USUAR WHERE COD_USUA LIKE 'admin%'").rows.size(), 0u);
    EXPECT_EQ(Temporal("SELECT COD_USUA FROM GN_USUAR WHERE COD_USUA LIKE 'ADMIN%'").rows.size(), 1u);
}

TEST_F(ProvidersTest, SeededAttachmentsHoldRealPdfs) {
    const TDataPacket p = Temporal("SELECT a.ADJ_NOMB, f.ADJ_FILE FROM GN_ADJUN a JOIN GN_ADJFI f ON f.COD_EMPR = a.COD_EMPR"
                                   " AND f.RAD_CONT = a.RAD_CONT AND f.ADJ_CONT = a.ADJ_CONT");
    // Keeps the loop below from passing on an empty or half-seeded table.
    ASSERT_GE(p.rows.size(), 5u);
    EXPECT_EQ(p.fields[1].type, TFieldType::ftBlob);
    for (const QVariantList& r : p.rows) {
        const QByteArray pdf = r[1].toByteArray();
        EXPECT_TRUE(pdf.startsWith("%PDF-1.4\n")) << r[0].toString().toStdString();
        EXPECT_TRUE(pdf.endsWith("%%EOF\n"));
        // The cross-reference offsets point at the objects.
        const qsizetype xref = pdf.lastIndexOf("startxref\n");
        // "startxref\n" is 10 characters long, so the number begins at xref + 10. It is the byte
        // offset of the cross-reference table.
        const int start = pdf.mid(xref + 10).split('\n').first().toInt();
        EXPECT_TRUE(pdf.mid(start).startsWith("xref"));
        const QByteArray firstEntry = pdf.mid(start).split('\n').value(3);
        EXPECT_TRUE(pdf.mid(firstEntry.left(10).toInt()).startsWith("1 0 obj"));
    }
    const TDataPacket fixed = Temporal("SELECT NOM_DOCU FROM BI_DOCUM WHERE COD_EMPR = 1 AND COD_DOCU = 1");
    // The column has a fixed width, so the 20 characters of the name come with 80 blanks behind
    // them, and the next check has to trim them.
    EXPECT_EQ(fixed.rows[0][0].toString().size(), 100);
    EXPECT_EQ(fixed.rows[0][0].toString().trimmed(), "Cedula de Ciudadania");
}

TEST_F(ProvidersTest, EveryCatalogueProviderOpens) {
    // Walks the catalogue itself, so a provider added there is tested without a change here.
    for (const TProviderDef& def : ProviderCatalogue()) {
        if (def.sql.isEmpty()) continue;  // the scratch provider needs the client's text
        try {
            // No values are passed, so the parameters are NULL and the result may have no rows.
            // Only the fields are checked: the query has to compile and describe its columns.
            const TDataPacket p = Server().GetRecords(def.name, {}, {});
            EXPECT_FALSE(p.fields.empty()) << def.name.toStdString();
            const auto params = Server().GetParams(def.name, {});
            for (const TProviderParam& declared : def.params) {
                // A declared parameter has to be among those that GetParams reports for the
                // provider; one that is missing there is named in the failure.
                bool used = false;
                for (const TParamValue& v : params) used = used || v.name == declared.name;
                EXPECT_TRUE(used) << def.name.toStdString() << ": " << declared.name.toStdString();
            }
        } catch (const Exception& e) {
            // Caught inside the loop, so that one broken provider is reported by name and the rest
            // are still tried.
            ADD_FAILURE() << def.name.toStdString() << ": " << e.Message().toStdString();
        }
    }
}

TEST_F(ProvidersTest, AttachmentProvidersFindTheirFiles) {
    // A company of its own, so that the seed data does not matter.
    peer.ExecSql("INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR) VALUES (77, 'Prueba')");
    // Only CONSULTA is given company 77, which the last SPrvdrVestrel check relies on.
    peer.ExecSql("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('CONSULTA', 77)");
    // Three groups: 1 and 3 belong to NMEMPLE and 2 to BIEMPDO. The key 77_40011 begins with
    // 77_4001, so a search by leading text would mix up two persons.
    peer.ExecSql("INSERT INTO GN_RADJU (COD_EMPR, RAD_CONT, RAD_TABL, PRO_CODI, RAD_LLAV) VALUES "
                 "(77, 1, 'BI_EMPLE', 'NMEMPLE', '77_4001'), (77, 2, 'BI_EMPDO', 'BIEMPDO', '77_4001_1_X'), "
                 "(77, 3, 'BI_EMPLE', 'NMEMPLE', '77_40011')");
    // Group 1 has two files, groups 2 and 3 one each; the counts below follow from this.
    peer.ExecSql("INSERT INTO GN_ADJUN (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_NOMB) VALUES "
                 "(77, 1, 1, 'a.pdf'), (77, 1, 2, 'b.pdf'), (77, 2, 1, 'c.pdf'), (77, 3, 1, 'd.pdf')");
    // Ties groups 1 and 2 to person 4001 and group 3 to 40011. Asking for 4001 therefore gives 2 +
    // 1 = 3 files and leaves out d.pdf.
    peer.ExecSql("INSERT INTO GN_IADJU (COD_EMPR, RAD_CONT, KEY_INDX) VALUES (77, 1, 4001), (77, 2, 4001), (77, 3, 40011)");
    using T = TFieldType;
    auto rows = [&](const char* provider, std::vector<TParamValue> params) {
        return Server().GetRecords(provider, params, {}).rows.size();
    };
    // NMEMPLE owns groups 1 and 3, which makes 2 + 1 = 3 files; BIEMPDO owns group 2 with its one
    // file.
    EXPECT_EQ(rows("SPrvdrGnAdjun", {{"P_COD_EMPR", 77, T::ftSmallint}, {"P_COD_PROG", QString("NMEMPLE"), T::ftString}}), 3u);
    EXPECT_EQ(rows("SPrvdrGnAdjun", {{"P_COD_EMPR", 77, T::ftSmallint}, {"P_COD_PROG", QString("BIEMPDO"), T::ftString}}), 1u);
    // The groups the owner index gives for the person; 40011 is another person.
    EXPECT_EQ(rows("SPrvdrInfoIndexados", {{"P_COD_USUA", QString("CONSULTA"), T::ftString},
                                           {"P_KEY_INDX", 4001.0, T::ftFloat},
                                           {"P_COD_EMPR", 77, T::ftSmallint}}),
              3u);
    // Programs with attachments, for a user who may use the company.
    EXPECT_EQ(rows("SPrvdrVestrel", {{"P_COD_EMPR", 77, T::ftSmallint}, {"P_COD_USUA", QString("consulta"), T::ftString}}), 2u);
    // The same company as for consulta, who gets 2 rows, one for each program and not for each
    // group. AUDITOR has no GN_UEMPR row for 77 from this test and gets none.
    EXPECT_EQ(rows("SPrvdrVestrel", {{"P_COD_EMPR", 77, T::ftSmallint}, {"P_COD_USUA", QString("AUDITOR"), T::ftString}}), 0u);
    // The table name is given in lower case and still has to be found.
    const TDataPacket keys = Server().GetRecords("SPrvdrGnVKeys", {{"P_TABLE_NAME", QString("gn_adjun"), T::ftString}}, {});
    ASSERT_EQ(keys.rows.size(), 3u);
    // ADJ_CONT is the last of the three key columns, so the rows have to come in the order of the
    // key.
    EXPECT_EQ(keys.rows[2][0], QVariant(QString("ADJ_CONT")));
}

// A long packet goes out block by block while its rows are read; it arrives
// whole and in order, with its fields ahead of the rows or, with an
// expression column, after them.
TEST_F(ProvidersTest, LongPacketsArriveWholeWithOrWithoutExpressionColumns) {
    const int companies = int(Temporal("SELECT COD_EMPR FROM GN_EMPRE").rows.size());
    ASSERT_GT(companies, 0);
    const QString n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) ";
    const TDataPacket declared = Temporal(n + "SELECT e.COD_EMPR, e.NOM_EMPR FROM n, GN_EMPRE e ORDER BY n.i, e.COD_EMPR");
    const TDataPacket expression = Temporal(n + "SELECT e.COD_EMPR, e.NOM_EMPR, n.i FROM n, GN_EMPRE e ORDER BY n.i, e.COD_EMPR");
    ASSERT_EQ(declared.rows.size(), size_t(20000 * companies));
    ASSERT_EQ(expression.rows.size(), declared.rows.size());
    EXPECT_EQ(declared.fields[1].type, TFieldType::ftString);
    EXPECT_EQ(expression.fields[2].type, TFieldType::ftInteger);
    for (size_t k = 0; k < declared.rows.size(); ++k) {
        ASSERT_EQ(declared.rows[k], expression.rows[k].mid(0, 2)) << k;
        ASSERT_EQ(expression.rows[k][2].toInt(), int(k) / companies + 1) << k;
    }
}
