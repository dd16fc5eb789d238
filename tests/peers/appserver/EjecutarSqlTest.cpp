/*
 * Sends EjecutarSQL calls to a running peer and then queries the peer's database to see what each
 * statement really did. The fixture tests go through Execute, which packs the statement with its
 * values and hands back the answer code and the error text. An answer of 0 means that the
 * statement ran; a refusal is non-zero and carries a text. The last test stands outside the
 * fixture because it starts its own peer with a short time budget and calls it from two
 * connections at once.
 */
#include "tests/peers/appserver/PeerConnection.h"

#include <QElapsedTimer>
#include <chrono>
#include <thread>
#include "core/Variant.h"

class EjecutarSqlTest : public PeerTest {};

TEST_F(EjecutarSqlTest, RunsOneWriteWithPositionalValues) {
    // The padding and the \r\n breaks belong to the input: the peer has to accept them. Values
    // fill the placeholders from left to right, so "S" goes to :P_UTL_INTF, "NEW-GUID" to
    // :P_ADJ_GUID, 3 to :P_RAD_CONT and 1 to :P_ADJ_CONT. The names need not match the column
    // names.
    const QString sql = "UPDATE GN_ADJUN SET UPL_INTF = :P_UTL_INTF , ADJ_GUID = :P_ADJ_GUID                    \r\n"
                        " where RAD_CONT = :P_RAD_CONT                                                   \r\n"
                        " and   ADJ_CONT = :P_ADJ_CONT                                                   \r\n";
    // Starts non-empty so that the check for "" proves that Execute overwrote it.
    QString text = "unchanged";
    EXPECT_EQ(Execute(sql, {QString("S"), QString("NEW-GUID"), 3, 1}, &text), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(peer.QueryRow("SELECT UPL_INTF, ADJ_GUID FROM GN_ADJUN WHERE RAD_CONT = 3 AND ADJ_CONT = 1"),
              (QVariantList{QString("S"), QString("NEW-GUID")}));
    // A statement that matches no row still ran.
    EXPECT_EQ(Execute("DELETE FROM GN_ADJFI WHERE COD_EMPR = :P_COD_EMPR and RAD_CONT = :P_RAD_CONT", {9, 9}), 0);
}

TEST_F(EjecutarSqlTest, RepeatedParameterNameTakesTwoValues) {
    // :P_ADJ_NOMB appears twice: the first value goes to the first place, the
    // second to the second (a by-name binding would use one value twice).
    EXPECT_EQ(Execute("UPDATE GN_ADJUN SET ADJ_NOMB = CONCAT(:P_ADJ_NOMB, '|', :P_ADJ_NOMB) "
                      "WHERE COD_EMPR = :P_COD_EMPR AND RAD_CONT = :P_RAD_CONT AND ADJ_CONT = :P_ADJ_CONT",
                      {QString("first"), QString("second"), 1, 1, 2}),
              0);
    EXPECT_EQ(peer.QueryValue("SELECT ADJ_NOMB FROM GN_ADJUN WHERE COD_EMPR = 1 AND RAD_CONT = 1 AND ADJ_CONT = 2"),
              QVariant(QString("first|second")));
    // Text inside literals and comments is not a parameter.
    EXPECT_EQ(Execute("UPDATE GN_ADJUN SET ADJ_NOMB = ':NOT_A_PARAM' -- :NOR_THIS\n"
                      "WHERE COD_EMPR = :P_COD_EMPR /* :NOR :THIS */ AND RAD_CONT = :P_RAD_CONT AND ADJ_CONT = 2",
                      {1, 1}),
              0);
    // Only :P_COD_EMPR and :P_RAD_CONT count, so two values are enough. Counting a lookalike as
    // well would leave a value missing and get the statement refused. The literal must also reach
    // the column with its colon intact.
    EXPECT_EQ(peer.QueryValue("SELECT ADJ_NOMB FROM GN_ADJUN WHERE COD_EMPR = 1 AND RAD_CONT = 1 AND ADJ_CONT = 2"),
              QVariant(QString(":NOT_A_PARAM")));
}

TEST_F(EjecutarSqlTest, RejectedStatementsAnswerNonZeroWithTextAndChangeNothing) {
    // Gives the drop, replace and with cases a real table to aim at, so that they are refused for
    // what they are and not because the table is absent.
    peer.ExecSql("CREATE TABLE ZZ_TRAPS (X INTEGER)");
    // The rows cover statement kinds that are not accepted, a second statement behind an accepted
    // one, a wrong number of values, and errors that only the database can find. In "second
    // statement after literal" the semicolon inside 'a;b' does not end the statement, but the one
    // after 99 does.
    struct Case {
        const char* label;
        const char* sql;
        QVariantList values;
    } cases[] = {
        {"select", "SELECT * FROM GN_USUAR", {}},
        {"pragma", "PRAGMA writable_schema = 1", {}},
        {"attach", "ATTACH DATABASE '/tmp/x.db' AS other", {}},
        {"drop", "DROP TABLE ZZ_TRAPS", {}},
        {"create", "CREATE TABLE ZZ_NEW (X INTEGER)", {}},
        {"second statement", "DELETE FROM GN_SALID; DROP TABLE ZZ_TRAPS", {}},
        {"second statement after literal", "UPDATE GN_EMPRE SET NOM_EMPR = 'a;b' WHERE COD_EMPR = 99; DELETE FROM GN_EMPRE", {}},
        {"replace", "REPLACE INTO ZZ_TRAPS VALUES (1)", {}},
        {"with", "WITH x AS (SELECT 1) DELETE FROM ZZ_TRAPS", {}},
        {"schema table", "DELETE FROM sqlite_master", {}},
        {"missing values", "DELETE FROM GN_EMPRE WHERE COD_EMPR = :P_A AND NOM_EMPR = :P_B", {1}},
        {"too many values", "DELETE FROM GN_EMPRE WHERE COD_EMPR = :P_A", {1, 2}},
        {"syntax error", "UPDATE GN_EMPRE SET WHERE", {}},
        {"unknown table", "DELETE FROM GN_NOEXI WHERE COD_EMPR = :P", {1}},
        {"constraint", "INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR) VALUES (:P_COD_EMPR, :P_NOM_EMPR)", {1, QString("dup")}},
        {"not null", "INSERT INTO GN_EMPRE (COD_EMPR) VALUES (:P_COD_EMPR)", {Null()}},
    };
    // Counted before the loop because one case hides an unfiltered DELETE FROM GN_EMPRE behind a
    // harmless update; had it run, the count below would drop to 0.
    const QVariant companies = peer.QueryValue("SELECT COUNT(*) FROM GN_EMPRE");
    for (const Case& c : cases) {
        QString text;
        EXPECT_NE(Execute(c.sql, c.values, &text), 0) << c.label;
        EXPECT_FALSE(text.isEmpty()) << c.label;
    }
    EXPECT_EQ(peer.QueryValue("SELECT COUNT(*) FROM GN_EMPRE"), companies);
    // Still 1 only if neither DROP ran, including the one behind the DELETE on GN_SALID.
    EXPECT_EQ(peer.QueryValue("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('ZZ_TRAPS')"), QVariant(1));
    EXPECT_EQ(peer.QueryValue("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ZZ_NEW'"), QVariant(0));
}

TEST_F(EjecutarSqlTest, MalformedRequestsFail) {
    // The first argument has to be an array with the statement in front; here it is the bare text.
    QVariantList notArray{QString("DELETE FROM GN_SALID"), QVariantList(), QString()};
    EXPECT_NE(Server().Call("EjecutarSQL", notArray).toInt(), 0);
    EXPECT_FALSE(notArray[2].toString().isEmpty());
    // An array without elements holds no statement to run.
    QVariantList empty{QVariantList(), QVariantList(), QString()};
    EXPECT_NE(Server().Call("EjecutarSQL", empty).toInt(), 0);
    // The outer shape is right, but the value for :P is itself an array, which cannot be bound to
    // one placeholder.
    QVariantList arrayValue{QVariantList{QString("DELETE FROM GN_SALID WHERE COD_USUA = :P"), QVariantList{1}, QVariant()},
                            QVariantList(), QString()};
    EXPECT_NE(Server().Call("EjecutarSQL", arrayValue).toInt(), 0);
}

TEST_F(EjecutarSqlTest, CallsAreRecordedForTests) {
    // Drops earlier records so that the size of 1 below counts this call alone.
    peer.ClearCalls();
    Execute("DELETE FROM GN_SALID WHERE COD_USUA = :P_COD_USUA", {QString("NOBODY")});
    const QJsonArray calls = peer.CallsOf("EjecutarSQL");
    ASSERT_EQ(calls.size(), 1);
    const QJsonArray args = calls[0].toObject().value("args").toArray();
    ASSERT_EQ(args.size(), 3);
    // An array argument is recorded as an object whose "v" holds the elements.
    EXPECT_EQ(args[0].toObject().value("v").toArray().size(), 3);  // text, value, trailing empty
}

// A statement that would run for ever is cancelled once the request's time
// budget is spent; the failure is answered, and the peer serves another
// client that called meanwhile, and every call after.
TEST(PeerBudgetTest, RunawayStatementIsCancelledAndOthersAreServed) {
    // 500 ms outlasts the 100 ms head start given below and still lets the test end quickly.
    TAppServerPeerProcess peer({}, {QStringLiteral("--statement-ms"), QStringLiteral("500")});
    ASSERT_TRUE(peer.Started()) << peer.Error().toStdString();
    // Takes the connection as a parameter because two threads call it, each with a connection of
    // its own.
    auto execute = [](TDCOMConnection& c, const QString& sql, QString* text) {
        QVariantList args{QVariantList{sql, QVariant()}, QVariantList(), QString()};
        const int r = c.AppServer().Call("EjecutarSQL", args).toInt();
        *text = args[2].toString();
        return r;
    };
    // The recursive part has no limit, so COUNT(*) never sees a last row and the UPDATE can end
    // only by being cancelled.
    const QString runaway = "UPDATE GN_EMPRE SET NOM_EMPR = (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                            "SELECT COUNT(*) FROM c) WHERE COD_EMPR = 1";
    const QVariant before = peer.QueryValue("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = 1");
    int answer = -1;
    QString text;
    // Writes answer and text by reference, so the main thread may read them only after the join.
    std::thread slow([&] {
        TDCOMConnection c;
        c.SetServerName("KVestrel.KVestrelDmr");
        c.Open();
        answer = execute(c, runaway, &text);
    });
    // Gives the runaway call time to reach the peer, so that the second client calls while it is
    // still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    TDCOMConnection other;
    other.SetServerName("KVestrel.KVestrelDmr");
    other.Open();
    // Started after Open, so that only the call itself is timed and not the connecting.
    QElapsedTimer t;
    t.start();
    QVariantList none;
    EXPECT_EQ(other.AppServer().Call("BuscarFechaServidor", none).metaType().id(), QMetaType::QDateTime);
    EXPECT_LT(t.elapsed(), 5000);
    slow.join();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(text, "La instrucción superó el tiempo permitido en el servidor de aplicaciones y fue cancelada");
    EXPECT_EQ(peer.QueryValue("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = 1"), before);
    QString ok;
    // Sets the name to itself: a real write that leaves the data alone, sent on the connection
    // that called during the runaway statement.
    EXPECT_EQ(execute(other, "UPDATE GN_EMPRE SET NOM_EMPR = NOM_EMPR WHERE COD_EMPR = 1", &ok), 0) << ok.toStdString();
}
