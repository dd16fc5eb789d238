// The language start: the user's language and the translation address read
// through the scratch dataset, the service call, and the hand-off of the
// dictionary to the language components.
#include "tests/client/ancestor/FakeServer.h"
#include "dataset/DBClient.h"
#include "forms/CliAncestro.h"
#include "language/KLngDefi.h"
#include <gtest/gtest.h>
#include <QPushButton>

namespace {

const QString kSqlLang = "SELECT COD_LANG\r\nFROM GN_USUAR\r\nWHERE UPPER(COD_USUA) = :PST_COD_USUA";
const QString kSqlUrl = "SELECT WES_URLU\r\nFROM GN_WEBSE\r\nWHERE UPPER(TIP_SERV) = :PST_TIP_SERV";

struct TCall {
    QString url;
    QVariant dataIn;
};

class LanguageStart : public ::testing::Test {
protected:
    void SetUp() override {
        cds = new TClientDataSet(&form);
        cds->Name = "CdsTemporal";
        cds->ProviderName = "DtsPTemporal";
        cds->SetAppServer(&server);
        gKListComponents = new TKListComponents;
        global = new TKLngDefi(&form);
        global->Name = "KLngDefiCorvane";
        gKListComponents->SetItem(gKListComponents->Add(), global);
        own = new TKLngDefi(&form);
        own->Name = "KLngDefi1";
        global->SetJsonText("previa");
        own->SetJsonText("previa");
        TFrmCliAncestro::SetEspecificacionCall([this](const QString& url, const QVariant& in, QVariant& out, QString& err) {
            calls.push_back({url, in});
            if (callThrows) throw Exception("caída");
            out = callAnswer;
            err = callResult ? "fallo" : "";
            return callResult;
        });
    }
    void TearDown() override {
        TFrmCliAncestro::SetEspecificacionCall({});
        delete gKListComponents;
        gKListComponents = nullptr;
    }
    TFrmCliAncestro form{nullptr};
    TFakeServer server;
    TClientDataSet* cds = nullptr;
    TKLngDefi* global = nullptr;
    TKLngDefi* own = nullptr;
    std::vector<TCall> calls;
    int callResult = 0;
    QVariant callAnswer;
    bool callThrows = false;
};

TEST_F(LanguageStart, CallsTheServiceOnlyWithALanguageAndAnAddress) {
    struct Case {
        const char* name;
        QVariantList langs;
        QVariantList urls;
        int result;
        QVariant answer;
        bool throws;
        const char* url;     // nullptr: no call expected
        const char* json;
    } cases[] = {
        {"language 0", {short(0)}, {"http://t/s"}, 0, QVariantList{"{}"}, false, nullptr, "previa"},
        {"language null", {Null()}, {"http://t/s"}, 0, QVariantList{"{}"}, false, nullptr, "previa"},
        {"no user row", {}, {"http://t/s"}, 0, QVariantList{"{}"}, false, nullptr, "previa"},
        {"no filled address", {short(3)}, {"", "   ", Null()}, 0, QVariantList{"{}"}, false, nullptr, "previa"},
        {"first filled address", {short(3)}, {"", "  ", " http://t:54310/x ", "http://otro"}, 0,
         QVariantList{"{\"texto\":{}}"}, false, "http://t:54310/x", "{\"texto\":{}}"},
        {"unassigned element", {short(2)}, {"http://t"}, 0, QVariantList{Unassigned()}, false, "http://t", ""},
        {"service failure", {short(2)}, {"http://t"}, 1, Unassigned(), false, "http://t", "previa"},
        {"service raises", {short(2)}, {"http://t"}, 0, Unassigned(), true, "http://t", "previa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.packets[kSqlLang] = Packet("COD_LANG", TFieldType::ftSmallint, c.langs);
        server.packets[kSqlUrl] = Packet("WES_URLU", TFieldType::ftString, c.urls);
        server.opens.clear();
        calls.clear();
        global->SetJsonText("previa");
        own->SetJsonText("previa");
        callResult = c.result;
        callAnswer = c.answer;
        callThrows = c.throws;
        form.InicLanguage(cds, "usr01", "KVestrel");
        ASSERT_EQ(server.opens.size(), 2u);
        EXPECT_FALSE(cds->Active());
        if (!c.url) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].url, c.url);
            const QVariantList in = calls[0].dataIn.toList();
            ASSERT_EQ(in.size(), 2);
            EXPECT_EQ(in[0].metaType(), QMetaType::fromType<short>());  // a small integer
            EXPECT_EQ(in[0].toInt(), c.langs[0].toInt());
            EXPECT_EQ(in[1].toString(), "KVestrel");
        }
        EXPECT_EQ(global->JsonText(), QString(c.json));
        EXPECT_EQ(own->JsonText(), QString(c.json));
    }
}

TEST_F(LanguageStart, LooksUpTheUserAsGivenAndTheEmlService) {
    server.packets[kSqlLang] = Packet("COD_LANG", TFieldType::ftSmallint, {});
    server.packets[kSqlUrl] = Packet("WES_URLU", TFieldType::ftString, {});
    form.InicLanguage(cds, "Usr01", "KVestrel");
    ASSERT_EQ(server.opens.size(), 2u);
    EXPECT_EQ(server.opens[0].provider, "DtsPTemporal");
    EXPECT_EQ(server.opens[0].commandText, kSqlLang);
    ASSERT_EQ(server.opens[0].params.size(), 1u);
    EXPECT_EQ(server.opens[0].params[0].name, "PST_COD_USUA");
    EXPECT_EQ(server.opens[0].params[0].value.toString(), "Usr01");  // not upper-cased here
    EXPECT_EQ(server.opens[1].commandText, kSqlUrl);
    ASSERT_EQ(server.opens[1].params.size(), 1u);
    EXPECT_EQ(server.opens[1].params[0].name, "PST_TIP_SERV");
    EXPECT_EQ(server.opens[1].params[0].value.toString(), "EML");
}

TEST_F(LanguageStart, NoDatasetDoesNothingAndLookUpErrorsPassOn) {
    EXPECT_NO_THROW(form.InicLanguage(nullptr, "u", "KVestrel"));
    TClientDataSet orphan;  // no provider: opening fails
    EXPECT_THROW(form.InicLanguage(&orphan, "u", "KVestrel"), EDatabaseError);
}

class TTestButton : public QPushButton, public TComponent {
public:
    TTestButton(TComponent* owner, const QString& caption) : QPushButton(caption), TComponent(owner) {}
};

TEST_F(LanguageStart, TraducirRunsTheGlobalAndTheFormsOwnComponents) {
    global->SetJsonText("{\"texto\":{\"traducciones\":[{\"original\":\"Nombre\",\"traducido\":\"Name\"}]}}");
    own->SetJsonText("{\"texto\":{\"traducciones\":[{\"original\":\"Cerrar\",\"traducido\":\"Close\"}]}}");
    TForm target(nullptr);
    auto* a = new TTestButton(&target, "Nombre");
    auto* b = new TTestButton(&target, "Cerrar");
    form.Traducir(&target);
    EXPECT_EQ(a->text(), "Name");
    EXPECT_EQ(b->text(), "Close");
    TDataModule dm(nullptr);
    auto* c = new TTestButton(&dm, "Cerrar");
    form.Traducir(&dm);
    EXPECT_EQ(c->text(), "Close");
    delete a;
    delete b;
    delete c;
}

}  // namespace
