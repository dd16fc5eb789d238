// The ancestor against the application-server peer: the generic call over a
// real connection, and the language start's look-ups in the suite's tables.
#include "tests/support/AppServerPeer.h"
#include "tests/client/ancestor/FakeServer.h"
#include "dataset/DBClient.h"
#include "forms/CliAncestro.h"
#include "forms/Session.h"
#include "language/KLngDefi.h"
#include "remote/DCOMConnection.h"
#include <gtest/gtest.h>

namespace {

// Each test gets its own peer process, since the peer is a member and not a shared object. The
// ancestor's calls go to it through a real connection, with no fake in between.
class AncestorPeer : public ::testing::Test {
protected:
    // A peer that did not start ends the set-up here, before the connection tries to open. The
    // dataset gets a provider and a server but no SQL, because the language start receives it as
    // its query tool.
    void SetUp() override {
        ASSERT_TRUE(peer.Started()) << peer.Error().toStdString();
        conn.SetServerName(ServerIdentity::kName);
        conn.Open();
        cds.ProviderName = "DtsPTemporal";
        cds.SetRemoteServer(&conn);
    }
    // Destruction runs backwards: dataset, connection, then peer. Keep this order, so that the
    // dataset and the connection are gone before the process they talk to.
    TAppServerPeerProcess peer;
    TDCOMConnection conn;
    TClientDataSet cds;
};

TEST_F(AncestorPeer, GenericCallRoundTrip) {
    QVariant out;
    // Starts non-empty so that the later check proves a successful call clears the text, not just
    // that it left it alone.
    QString err = "stale";
    // One value each of a short, an int, a double, accented text and a null. Comparing the whole
    // list afterwards shows that each comes back equal after the trip both ways.
    const QVariantList in{short(7), 12345, 2.5, QString::fromUtf8("ñandú"), Null()};
    EXPECT_EQ(TFrmCliAncestro::ExecRemoteFunctionTS(&conn, "ECO", in, out, err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out.toList(), in);
    const QJsonArray calls = peer.CallsOf("Generic");
    ASSERT_EQ(calls.size(), 1);

    // A function the server does not know comes back as its error, never raised.
    const int r = TFrmCliAncestro::ExecRemoteFunction(&conn, "NO_EXISTE", {}, out, err);
    EXPECT_NE(r, 0);
    EXPECT_FALSE(err.isEmpty());
}

// The connection is left unopened, so the failure arises on the client side. It must come back as
// result 1 with the function's name in the text, and not as an exception.
TEST_F(AncestorPeer, ClosedConnectionAnswersOneWithTheText) {
    TDCOMConnection closed;
    QVariant out;
    QString err;
    EXPECT_EQ(TFrmCliAncestro::ExecRemoteFunctionTS(&closed, "ECO", {}, out, err), 1);
    EXPECT_TRUE(err.startsWith(QString::fromUtf8("Error al llamar la función remota 'ECO'\r\nError: ")))
        << err.toStdString();
}

TEST_F(AncestorPeer, LanguageStartReadsTheUsersLanguageAndTheFirstFilledAddress) {
    // Leaves three kinds of address to choose from: null, blanks alone under a lower-case type,
    // and a padded real one. The expected result is the third, trimmed, so blanks count as
    // unfilled.
    peer.ExecSql("UPDATE GN_WEBSE SET WES_URLU = NULL WHERE TIP_SERV = 'EML'");
    peer.ExecSql("INSERT INTO GN_WEBSE (COD_EMPR, TIP_SERV, WES_URLU, MAN_PROX) VALUES (2, 'eml', '   ', 'N')");
    peer.ExecSql("INSERT INTO GN_WEBSE (COD_EMPR, TIP_SERV, WES_URLU, MAN_PROX) VALUES (3, 'EML', ' http://127.0.0.1:1/q ', 'N')");
    struct Case {
        const char* user;
        int lang;  // 0: no call expected
    } cases[] = {{"CONSULTA", 1}, {"AUDITOR", 2}, {"ADMIN", 0}, {"NADIE", 0},
                 {"consulta", 0}};  // the code goes as given: the query compares it with the upper-cased column
    for (const auto& c : cases) {
        TFrmCliAncestro form(nullptr);
        QStringList seen;
        // The hook stands in for the translation call and records the address, the language number
        // and the third argument of the start. It is static, so it outlives the form.
        TFrmCliAncestro::SetEspecificacionCall([&](const QString& url, const QVariant& in, QVariant& out, QString&) {
            seen << url << in.toList().value(0).toString() << in.toList().value(1).toString();
            out = QVariantList{"{}"};
            return 0;
        });
        form.InicLanguage(&cds, c.user, "KVestrel");
        // Must be cleared within the round: the lambda holds a reference to this round's list.
        TFrmCliAncestro::SetEspecificacionCall({});
        if (c.lang == 0)
            EXPECT_TRUE(seen.isEmpty()) << c.user;
        else
            EXPECT_EQ(seen, (QStringList{"http://127.0.0.1:1/q", QString::number(c.lang), "KVestrel"})) << c.user;
    }
}

}  // namespace

// ---- end to end: the dictionary from the translation peer -------------------------

#include "tests/support/SoapPeers.h"
#include <QPushButton>

namespace {

// The TComponent base puts the button in the target form's component list, while the QPushButton
// base gives it the caption to translate.
class TTestButton : public QPushButton, public TComponent {
public:
    TTestButton(TComponent* owner, const QString& caption) : QPushButton(caption), TComponent(owner) {}
};

// Follows the whole path: address from the table, dictionary from the service, new caption on the
// button. When the dictionary cannot be had, the caption must stay "Empresa" and no error may
// escape.
TEST_F(AncestorPeer, LanguageStartTranslatesFromTheService) {
    TSoapPeers soap({"translation"});
    ASSERT_TRUE(soap.Translation && soap.Translation->Started());
    struct Case {
        const char* name;
        QString url;
        int exitCode;  // -1: answer as configured
        const char* caption;
    } cases[] = {
        {"dictionary", soap.TranslationUrl(), -1, "Company"},
        {"no dictionary for the language", soap.TranslationUrl(), 3, "Empresa"},
        {"unreachable service", "http://127.0.0.1:1/SKWsQuilm.svc/soap", -1, "Empresa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        soap.Translation->Reset();
        if (c.exitCode >= 0) soap.Translation->Script("GetEspecificactionByLenguage", "code", c.exitCode);
        // Rewriting the table row is how each case steers the form to a working or an unreachable
        // address.
        peer.ExecSql("UPDATE GN_WEBSE SET WES_URLU = ? WHERE TIP_SERV = 'EML'", {c.url});
        TFrmCliAncestro form(nullptr);
        gKListComponents = new TKListComponents;
        auto* lng = new TKLngDefi(&form);
        lng->Name = "KLngDefiCorvane";
        gKListComponents->SetItem(gKListComponents->Add(), lng);
        TForm target(nullptr);
        auto* b = new TTestButton(&target, "Empresa");
        form.InicLanguage(&cds, "CONSULTA", "KVestrel");
        form.Traducir(&target);
        EXPECT_EQ(b->text(), QString(c.caption));
        if (c.exitCode < 0 && c.url == soap.TranslationUrl()) {
            const QJsonObject rec = soap.Translation->LastRecord("GetEspecificactionByLenguage");
            EXPECT_FALSE(rec.isEmpty());
        }
        // The button has no parent widget but is owned by the target, so it is deleted while that
        // owner still exists.
        delete b;
        delete gKListComponents;
        gKListComponents = nullptr;
    }
}

}  // namespace
