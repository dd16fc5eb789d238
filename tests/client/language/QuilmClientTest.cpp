// The translation client against the translation peer.
#include "language/KWsQuilm.h"
#include "tests/support/SoapPeers.h"
#include "core/Variant.h"

#include <gtest/gtest.h>

namespace {
// The peer process is started once and shared by the tests of this suite, so SetUp resets it
// before each one; otherwise answers scripted in AnswerVariants, or requests recorded earlier,
// could reach the next test.
class Quilm : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peers = new TSoapPeers({"translation"}); }
    static void TearDownTestSuite() {
        delete peers;
        peers = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUp makes the framework skip the test body, so the tests use the
        // peer without checking it again.
        ASSERT_TRUE(peers->Translation->Started());
        peers->Translation->Reset();
    }
    static TSoapPeers* peers;
};
TSoapPeers* Quilm::peers = nullptr;
}  // namespace

TEST_F(Quilm, EspecificacionSendsLanguageAndProgramAndReturnsTheDictionary) {
    TQUILMClientObject c;
    c.URL = peers->TranslationUrl();
    // Both outputs start with old text, so the checks below pass only if the call replaces the
    // value and empties the error.
    QVariant out = QStringLiteral("stale");
    QString error = QStringLiteral("stale");
    ASSERT_EQ(c.Especificacion(QVariantList{7, QStringLiteral("KVestrel")}, out, error), 0) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    ASSERT_TRUE(VarIsArray(out));
    ASSERT_EQ(out.toList().size(), 1);
    EXPECT_TRUE(out.toList().at(0).toString().contains(QLatin1String("\"traducciones\"")));
    const QJsonObject r = peers->Translation->LastRecord("GetEspecificactionByLenguage");
    EXPECT_EQ(r.value("error").toString(), QString());
    // The language goes in as the number 7, but the peer records parameters as text, hence the
    // comparison with "7".
    EXPECT_EQ(r.value("params").toObject().value("LangId").toString(), QStringLiteral("7"));
    EXPECT_EQ(r.value("params").toObject().value("ProgramId").toString(), QStringLiteral("KVestrel"));
}

TEST_F(Quilm, AnswerVariants) {
    const struct {
        const char* mode;
        int code;
        int result;
        bool hasText;  // element 0 assigned
    } variants[] = {
        {"success", 0, 0, true}, {"code", 3, 0, false}, {"nil", 0, 1, false},       {"missing", 0, 1, false},
        {"fault", 0, 1, false},  {"html404", 0, 1, false}, {"malformed", 0, 1, false}, {"doctype", 0, 1, false},
        // Absent members read as 0 and empty text: no ExitCode is success, no members an empty dictionary.
        {"noexitcode", 0, 0, true}, {"bare", 0, 0, true},
    };
    // The return value tells whether a usable answer arrived, not whether the service succeeded.
    // With {"code", 3} the call still returns 0 with an empty error and a list of one element, but
    // that element is left unassigned.
    for (const auto& v : variants) {
        peers->Translation->Script("GetEspecificactionByLenguage", v.mode, v.code, "sin servicio");
        TQUILMClientObject c;
        c.URL = peers->TranslationUrl();
        QVariant out;
        QString error;
        EXPECT_EQ(c.Especificacion(QVariantList{1, QStringLiteral("KVestrel")}, out, error), v.result) << v.mode;
        if (v.result == 0) {
            ASSERT_EQ(out.toList().size(), 1) << v.mode;
            EXPECT_EQ(VarIsEmpty(out.toList().at(0)), !v.hasText) << v.mode;
            // An assigned empty text differs from an unassigned element: "bare" passes the
            // VarIsEmpty check above as assigned and still reads as "".
            if (v.hasText && std::string(v.mode) == "bare") EXPECT_EQ(out.toList().at(0).toString(), QString()) << v.mode;
            EXPECT_TRUE(error.isEmpty()) << v.mode;
        } else {
            EXPECT_FALSE(error.isEmpty()) << v.mode;
        }
    }
}

TEST_F(Quilm, UnreachableServiceIsResultOneWithTheTransportsMessage) {
    TQUILMClientObject c;
    // Nothing is expected to listen on port 1 of the local machine, so the failure comes from the
    // connection and not from an answer.
    c.URL = QStringLiteral("http://127.0.0.1:1/SKWsQuilm.svc/soap");
    QVariant out;
    QString error;
    EXPECT_EQ(c.Especificacion(QVariantList{7, QStringLiteral("KVestrel")}, out, error), 1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(VarIsEmpty(out));
}

TEST_F(Quilm, EmptyAddressGoesToTheLocalDefaultEndpoint) {
    // With URL left empty the client picks its own endpoint, so this peer must sit on that fixed
    // port and the suite's shared peer cannot serve.
    TSoapPeer local(QStringLiteral("translation_peer"), {"--port", "54310"});
    if (!local.Started()) GTEST_SKIP() << "port 54310 is taken on this machine";
    TQUILMClientObject c;
    QVariant out;
    QString error;
    EXPECT_EQ(c.Especificacion(QVariantList{7, QStringLiteral("KVestrel")}, out, error), 0) << error.toStdString();
    EXPECT_EQ(local.LastRecord("GetEspecificactionByLenguage").value("path").toString(), QStringLiteral("/SKWsQuilm.svc/soap"));
}

TEST_F(Quilm, DiccionarioAndTraducirCarryTypedArrays) {
    TQUILMClientObject c;
    c.URL = peers->TranslationUrl();
    // One element of each kind: text with markup characters and an accent that must survive the
    // XML, then an integer, a fraction, a boolean and a null.
    const QVariantList in{QStringLiteral("Nombre & <Año>"), 42, 2.5, true, Null()};
    for (int which = 0; which < 2; ++which) {
        QVariant out;
        QString error;
        const int r = which == 0 ? c.Diccionario(in, out, error) : c.Traducir(in, out, error);
        EXPECT_EQ(r, 0) << error.toStdString();
        const QVariantList items = out.toList();
        ASSERT_EQ(items.size(), in.size());
        EXPECT_EQ(items[0].toString(), in[0].toString());
        // The type is checked apart from the value because toInt would also turn the text "42"
        // into 42 and hide a lost type.
        EXPECT_EQ(items[1].metaType().id(), QMetaType::Int);
        EXPECT_EQ(items[1].toInt(), 42);
        EXPECT_DOUBLE_EQ(items[2].toDouble(), 2.5);
        EXPECT_EQ(items[3].toBool(), true);
        EXPECT_TRUE(VarIsNull(items[4]));
    }
}
