/*
 * Logs users in to a running peer and checks the answers, the session each login starts and what
 * that session lets its user see. Request builds the eight-element login array, and Login sends it
 * and takes the results and the text out of the argument list. The fixture's connection already
 * holds a session for ADMIN when a test begins. A successful login replaces the session kept for
 * the peer's URL, so tests that compare sessions save the token before they log in again.
 */
#include "tests/peers/appserver/PeerConnection.h"
#include "core/Variant.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include "remote/HttpClient.h"
#include "remote/RemoteAppServer.h"

namespace {

// The peer reads these elements by position, so their order and number matter: the user is second
// and the company fifth. The two opaque texts are markers that the recording test searches for.
QVariantList Request(const QString& user, int company = 1, const QString& type = "D") {
    return {QString("opaque-A"), user, QString("opaque-B"), type, company, QString("KVestrel"), QString("10.0.0.7"),
            QString("DCOM")};
}

}  // namespace

class LoginTest : public PeerTest {
protected:
    // The call changes args in place: the results come back in args[1] and the text in args[2].
    // The request is a QVariant, not a list, so that a test can also send something that is no
    // array.
    int Login(const QVariant& request, QVariantList* results, QString* text) {
        QVariantList args{request, QVariantList(), QString()};
        const int r = Server().Call("ProgramLogin", args).toInt();
        *results = args[1].toList();
        *text = args[2].toString();
        return r;
    }
};

TEST_F(LoginTest, KnownUserGetsTheSixteenResults) {
    QVariantList res;
    QString text;
    // The user's row holds ADMIN, so this also shows that the login ignores the case of the name.
    ASSERT_EQ(Login(Request("admin", 1, "D"), &res, &text), 0);
    EXPECT_EQ(text, "");
    // Stops the test here if the size is wrong, since the checks below index up to 15.
    ASSERT_EQ(res.size(), 16);
    EXPECT_EQ(res[0], QVariant(QString("PG")));
    EXPECT_EQ(res[1], QVariant(QString("vestrel")));
    EXPECT_EQ(res[4], QVariant(false));
    EXPECT_EQ(res[6], QVariant(true));
    // Codes and names are parallel lists: code 2 is the second entry here, and "Andina de Personal
    // Ltda." is the second name in res[8].
    EXPECT_EQ(res[7], QVariant(QString("1,2,3")));
    // Names with blanks are quoted so that the comma text splits them right.
    EXPECT_EQ(res[8], QVariant(QString("\"Corvane Servicios S.A.\",\"Andina de Personal Ltda.\",\"Pacifico Talento S.A.S.\"")));
    EXPECT_EQ(res[11], QVariant(QString("1DSS")));
    EXPECT_EQ(res[13], QVariant(QString("dd/MM/yyyy")));
    // Only the type is checked: the value has to arrive as a 16-bit integer and not widened to
    // int.
    EXPECT_EQ(res[14].metaType().id(), QMetaType::Short);
    EXPECT_EQ(res[15], QVariant(false));

    // The call recording never keeps the opaque login values.
    const QJsonArray calls = peer.CallsOf("ProgramLogin");
    // One record, from this test's own login; the session the fixture begins with adds none.
    ASSERT_EQ(calls.size(), 1);
    const QByteArray recorded = QJsonDocument(calls).toJson();
    EXPECT_FALSE(recorded.contains("opaque-A"));
    EXPECT_FALSE(recorded.contains("opaque-B"));
    // Shows that the request's other values are recorded, so that the absence of the two markers
    // means they were left out on purpose.
    EXPECT_TRUE(recorded.contains("10.0.0.7"));
}

TEST_F(LoginTest, AnswersFollowTheUserRows) {
    // An answer of 1 comes with a text and no results. An answer of 2 still brings all 16 results
    // and no text, just as 0 does, so a caller cannot take every non-zero answer for a refusal.
    struct Case {
        const char* user;
        int answer;
        bool textExpected;
        int resultCount;
    } cases[] = {
        {"MENU", 2, false, 16},      // needs the launch hand-off
        {"FALLA", 1, true, 0},       // refused by the server
        {"NADIE", 1, true, 0},       // no such user
        {"", 1, true, 0},            // no user at all
        {"consulta", 0, false, 16},
    };
    for (const Case& c : cases) {
        QVariantList res;
        QString text;
        EXPECT_EQ(Login(Request(c.user), &res, &text), c.answer) << c.user;
        EXPECT_EQ(!text.isEmpty(), c.textExpected) << c.user;
        EXPECT_EQ(res.size(), c.resultCount) << c.user;
    }
}

TEST_F(LoginTest, RefusedSessionAndUserWithoutCompanies) {
    QVariantList res;
    QString text;
    // The answer is 0 although the session is refused: the refusal is in res[4] and its reason in
    // res[3], so a caller has to look past the answer code.
    ASSERT_EQ(Login(Request("BLOQUEO"), &res, &text), 0);
    EXPECT_EQ(res[4], QVariant(true));
    EXPECT_EQ(res[3], QVariant(QString("Usuario bloqueado por el administrador")));
    // A user without companies still logs in; res[6] turns false and the list of codes is empty.
    ASSERT_EQ(Login(Request("SINEMPR"), &res, &text), 0);
    EXPECT_EQ(res[6], QVariant(false));
    EXPECT_EQ(res[7], QVariant(QString()));
}

TEST_F(LoginTest, ScriptedAnswerAndMalformedRequest) {
    // A scripted answer takes the place of the one the user's row would give, here 2 for ADMIN
    // instead of 0, and holds until it is cleared.
    peer.ScriptLogin("ADMIN", 2);
    QVariantList res;
    QString text;
    EXPECT_EQ(Login(Request("ADMIN"), &res, &text), 2);
    peer.ClearLoginScript("ADMIN");
    EXPECT_EQ(Login(Request("ADMIN"), &res, &text), 0);

    // Dropping the last element leaves seven of the eight, which is answered with 1 and a text.
    QVariantList seven = Request("ADMIN");
    seven.removeLast();
    EXPECT_EQ(Login(seven, &res, &text), 1);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(Login(QString("ADMIN"), &res, &text), 1);
}

TEST_F(LoginTest, SessionMethods) {
    QVariantList appserver{QString("NET"), QString("SERVIDOR1")};
    EXPECT_EQ(Server().Call("Set_Appserver", appserver), QVariant(0));
    QVariantList company{QVariantList{2}};
    EXPECT_EQ(Server().Call("AsignaEmpresa", company), QVariant(0));
    // Has to come before ActualizarSalidas, which is given only the program: the user in the
    // GN_SALID row is the session's.
    QVariantList login{Request("ADMIN"), QVariantList(), QString()};
    Server().Call("ProgramLogin", login);
    QVariantList program{QString("KVestrel")};
    Server().Call("ActualizarSalidas", program);
    EXPECT_EQ(peer.QueryRow("SELECT COD_USUA, PRO_CODI FROM GN_SALID"),
              (QVariantList{QString("ADMIN"), QString("KVestrel")}));
    QVariantList none;
    const QDateTime now = Server().Call("BuscarFechaServidor", none).toDateTime();
    // The absolute difference allows for a clock that is a little ahead or behind.
    EXPECT_LT(qAbs(now.secsTo(QDateTime::currentDateTime())), 60);
    // Generic answers 1 for a method it does not know and puts the error text first in its second
    // argument. Reading it with value(0) gives an empty value if that list is empty, so the check
    // fails cleanly instead of indexing out of range.
    QVariantList generic{QVariantList{QString("NOEXISTE")}, QVariantList()};
    EXPECT_EQ(Server().Call("Generic", generic), QVariant(1));
    EXPECT_FALSE(generic[1].toList().value(0).toString().isEmpty());
}

// The session token: handed out by a successful login only, random, kept by
// the platform and never shown; every call but the two the session start
// sends before its login needs it.
TEST_F(LoginTest, CallsNeedTheSessionThatTheLoginHandedOut) {
    const QString url = peer.BaseUrl();
    const QByteArray fixture = AppServerSession(url);
    ASSERT_EQ(fixture.size(), 32);
    // fromHex skips characters that are not hex digits, so the round trip gives the same text back
    // only if all 32 are hex digits, that is 16 bytes.
    EXPECT_TRUE(QByteArray::fromHex(fixture).toHex() == fixture.toLower()) << fixture.toStdString();

    // A direct request that carries a given token (or none).
    auto post = [&](const char* route, const QJsonObject& body, const QByteArray& token) {
        QList<QByteArray> headers;
        if (!token.isEmpty()) headers << "X-Vestrel-Session: " + token;
        const THttpResponse r = HttpPost(url + route, QJsonDocument(body).toJson(), THttpTimeouts{}, "application/json", headers);
        return QJsonDocument::fromJson(r.body).object();
    };
    const QJsonObject fecha{{"method", "BuscarFechaServidor"}, {"args", QJsonArray()}};
    const QJsonObject lectura{{"provider", "SPrvdrGnInfoEmpty"}, {"params", QJsonArray()}, {"commandText", ""}};
    const QJsonObject aplicar{{"provider", "SPrvdrGnInfoEmpty"}, {"delta", QJsonObject()}, {"maxErrors", 0}};
    const QJsonObject parametros{{"provider", "SPrvdrGnInfoEmpty"}, {"commandText", ""}};
    // The empty argument list is enough here: a call without a session is refused before its
    // arguments matter, and with one it may fail for another reason.
    const QJsonObject sql{{"method", "EjecutarSQL"}, {"args", QJsonArray()}};
    struct Case {
        const char* label;
        const char* route;
        QJsonObject body;
    } cases[] = {
        {"late-bound method", "/call", fecha}, {"statement", "/call", sql},     {"provider read", "/records", lectura},
        {"provider params", "/params", parametros}, {"apply", "/apply", aplicar},
    };
    const QString refused = "Sesión no válida: la llamada necesita una sesión iniciada en el servidor de aplicaciones";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Tried in turn: no token, a well-formed one that was not handed out, and the real one
        // without its last digit, which a comparison by prefix would let through.
        for (const QByteArray& token : {QByteArray(), QByteArray("0123456789abcdef0123456789abcdef"), fixture.left(31)})
            EXPECT_EQ(post(c.route, c.body, token)["error"].toObject()["message"].toString(), refused) << token.toStdString();
        // Asks only that the session refusal is gone; the bare bodies may still bring some other
        // error.
        EXPECT_NE(post(c.route, c.body, fixture)["error"].toObject()["message"].toString(), refused);
    }
    // What the session start sends before its login stays open.
    const QJsonObject set{{"method", "Set_Appserver"}, {"args", QJsonArray()}};
    EXPECT_FALSE(post("/call", set, {}).contains("error"));

    // Each login starts another session; a refused one starts none.
    QVariantList res;
    QString text;
    ASSERT_EQ(Login(Request("CONSULTA"), &res, &text), 0);
    const QByteArray second = AppServerSession(url);
    EXPECT_EQ(second.size(), 32);
    EXPECT_NE(second, fixture);
    // Forces a refusal for a user who could log in a moment ago, so that the token kept afterwards
    // must still be the second one.
    peer.ScriptLogin("CONSULTA", 1);
    EXPECT_EQ(Login(Request("CONSULTA"), &res, &text), 1);
    EXPECT_EQ(AppServerSession(url), second);
    // The token is in no recorded call, no answer value and no error text.
    const QByteArray calls = QJsonDocument(peer.Calls()).toJson();
    EXPECT_FALSE(calls.contains(fixture) || calls.contains(second));
    for (const QVariant& v : res) EXPECT_FALSE(v.toString().toLatin1().contains(second));
}

// The session's user is the peer's notion of who calls.
TEST_F(LoginTest, TheSessionsUserIsWhoCalls) {
    QVariantList res;
    QString text;
    const QString url = peer.BaseUrl();
    // Saved now because the next login replaces the token kept for this URL.
    const QByteArray admin = AppServerSession(url);
    ASSERT_EQ(Login(Request("CONSULTA"), &res, &text), 0);
    const QByteArray consulta = AppServerSession(url);
    // The third row goes back to ADMIN's token after CONSULTA's, which shows that the user hangs
    // on the token and not on the latest login.
    struct Case {
        QByteArray token;
        const char* user;
    } cases[] = {{admin, "ADMIN"}, {consulta, "CONSULTA"}, {admin, "ADMIN"}};
    for (const Case& c : cases) {
        // Changes the token that later calls to this URL carry, without a new login.
        SetAppServerSession(url, c.token);
        QVariantList args{QString("KVestrel")};
        Server().Call("ActualizarSalidas", args);
        // The highest ROWID is the newest row, so rows from earlier passes do not decide the
        // check.
        EXPECT_EQ(peer.QueryValue("SELECT COD_USUA FROM GN_SALID ORDER BY ROWID DESC LIMIT 1"), QVariant(QString(c.user)));
    }
}

TEST_F(LoginTest, MailboxPasswordOnlyInTheLoggedInUsersOwnRow) {
    // Each password names its owner, so a failed check shows whose value came out.
    peer.ExecSql("UPDATE GN_USUAR SET PAS_MBOX = 'clave-' || COD_USUA WHERE COD_USUA IN ('ADMIN', 'CONSULTA')");
    // Writes "-" for a cleared value, so that the expected lists also show which rows were
    // returned without their password.
    auto claves = [&](const QString& sql) {
        QStringList r;
        for (const QVariantList& row : Server().GetRecords("DtsPTemporal", {}, sql).rows)
            r << (VarIsClear(row[0]) ? QString("-") : row[0].toString());
        return r;
    };
    const QString todas = "SELECT PAS_MBOX FROM GN_USUAR WHERE COD_USUA IN ('ADMIN', 'CONSULTA') ORDER BY COD_USUA";
    QVariantList res;
    QString text;
    ASSERT_EQ(Login(Request("consulta"), &res, &text), 0);
    // CONSULTA is logged in. An alias or a subquery keeps the user's own value visible, and MAX
    // sees only that one because ADMIN's is cleared before the aggregate. Read as main.GN_USUAR,
    // even the user's own row comes back cleared, and a WITH name that shadows the table gets no
    // further.
    const struct {
        const char* sql;
        QStringList claves;
    } casos[] = {
        {"SELECT PAS_MBOX FROM GN_USUAR WHERE COD_USUA IN ('ADMIN', 'CONSULTA') ORDER BY COD_USUA", {"-", "clave-CONSULTA"}},
        {" SELECT PAS_MBOX  FROM GN_USUAR  WHERE (UPPER (COD_USUA) = UPPER ('admin')) ", {"-"}},
        {"SELECT PAS_MBOX FROM main.GN_USUAR WHERE COD_USUA = 'CONSULTA'", {"-"}},
        {"SELECT p FROM (SELECT PAS_MBOX AS p, COD_USUA FROM gn_usuar) WHERE COD_USUA = 'CONSULTA'", {"clave-CONSULTA"}},
        {"SELECT MAX(PAS_MBOX) FROM GN_USUAR", {"clave-CONSULTA"}},
        {"WITH gn_usuar AS (SELECT PAS_MBOX FROM main.GN_USUAR WHERE COD_USUA = 'ADMIN') SELECT * FROM gn_usuar", {"-"}},
    };
    for (const auto& c : casos) EXPECT_EQ(claves(c.sql), c.claves) << c.sql;
    ASSERT_EQ(Login(Request("ADMIN"), &res, &text), 0);
    // The first query again after a change of user: the visible password moves to the other row.
    EXPECT_EQ(claves(todas), QStringList({"clave-ADMIN", "-"}));
}
