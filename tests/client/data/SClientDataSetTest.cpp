// SClientDataSet against the application-server peer and its SQLite file:
// SQL kept equal to the command text, automatic application of posts and
// deletes (accepted, refused, skipped, switched off), server errors and
// parameters sent in order of appearance.
#include "tests/client/data/PeerFixture.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "forms/FormaProcesosReglas.h"
#include "core/Dialogs.h"
#include <gtest/gtest.h>

namespace {

// All the suites here share one peer and one database file, so written rows outlast the test that
// wrote them. The writing tests therefore work on different users, and each has its own connection
// object.
struct PeerFixture : ::testing::Test {
    static void SetUpTestSuite() { SharedPeer(); }
    SDCOMConnection conn{nullptr, QStringLiteral("DCOMCnction")};
    // The connection is given its server name but is not opened here. Opening a dataset or
    // fetching its parameters is what brings it into use.
    void SetUp() override {
        ASSERT_TRUE(SharedPeer().Started()) << SharedPeer().Error().toStdString();
        conn.SetServerName(QStringLiteral("KVestrel.KVestrelDmr"));
    }
    // A dataset on a provider of the connection.
    std::unique_ptr<SClientDataSet> Make(const QString& name, const QString& provider, const QString& sql = {}) {
        auto ds = std::make_unique<SClientDataSet>(nullptr);
        ds->Name = name;
        ds->ProviderName = provider;
        ds->SetRemoteServer(&conn);
        // Without SQL the provider's own query stays in force, which the parameter test relies on.
        if (!sql.isEmpty()) ds->SetCommandText(sql);
        return ds;
    }
    // What the database holds now, read through a fresh dataset.
    int CountUempr(const QString& user, int company) {
        // Asks the database directly and not through the dataset, so a change that stayed on the
        // client cannot pass for a written one.
        return SharedPeer()
            .QueryValue("SELECT COUNT(*) FROM GN_UEMPR WHERE COD_USUA = ? AND COD_EMPR = ?", {user, company})
            .toInt();
    }
    // Returns an open dataset holding one user's rows. The parameter exists as soon as the command
    // text is set, and it needs its value before the open.
    std::unique_ptr<SClientDataSet> Uempr(const QString& user) {
        auto ds = Make("CdsGnUempr", "DtsPGnUempr", "select * from gn_uempr where cod_usua = :P_COD_USUA");
        ds->Params.ParamByName("P_COD_USUA").SetAsString(user);
        ds->Open();
        return ds;
    }
};

const QString CRLF = QStringLiteral("\r\n");

// The SQL list and the command text are two views of the same statement. Whichever side is
// changed, the other must follow, and the text read back ends each line with CRLF.
TEST_F(PeerFixture, SqlAndCommandTextStayEqual) {
    auto ds = Make("CdsTemporal", "DtsPTemporal");
    const QString q1 = "SELECT COD_EMPR FROM GN_EMPRE";
    const QString q2 = "WHERE COD_EMPR = 1";
    // One action, whether the dataset is open before it, and the text and active state expected
    // after it.
    struct Step {
        const char* what;
        std::function<void(SClientDataSet&)> act;
        bool openBefore;
        QString commandText;
        bool activeAfter;
    };
    // The steps run in order on the same dataset, so each starts from the text the one before
    // left. Assigning the same command text closes an open dataset, whereas assigning the same
    // lines does not.
    const Step steps[] = {
        {"command text fills the list", [&](SClientDataSet& d) { d.SetCommandText(q1); }, false, q1 + CRLF, false},
        {"same command text closes an open dataset", [&](SClientDataSet& d) { d.SetCommandText(q1 + CRLF); }, true,
         q1 + CRLF, false},
        {"same lines leave it open", [&](SClientDataSet& d) { d.SetSQL({q1}); }, true, q1 + CRLF, true},
        {"new lines close it and set the command text", [&](SClientDataSet& d) { d.SetSQL({q1, q2}); }, true,
         q1 + CRLF + q2 + CRLF, false},
        {"a change of the list sets the command text", [&](SClientDataSet& d) { d.SQL().Clear(); d.SQL().Add(q1); },
         false, q1 + CRLF, false},
        {"loading copies a command text into the list",
         [&](SClientDataSet& d) {
             // The qualified call goes to the base class and bypasses the code that fills the
             // list, leaving the two sides different. Loaded then has to bring them together
             // again.
             d.TClientDataSet::SetCommandText(q1 + " ORDER BY 1");
             d.Loaded();
         },
         false, q1 + " ORDER BY 1" + CRLF, false},
    };
    for (const auto& s : steps) {
        if (s.openBefore) {
            ds->Open();
            ASSERT_TRUE(ds->Active()) << s.what;
        }
        s.act(*ds);
        EXPECT_EQ(ds->CommandText(), s.commandText) << s.what;
        EXPECT_EQ(ds->SQL().Text(), ds->CommandText()) << s.what;
        EXPECT_EQ(ds->Active(), s.activeAfter) << s.what;
        // Closes what a step left open, so that the next step's starting state depends on its own
        // flag.
        ds->Close();
    }
}

// Three of the properties accept a value and drop it, reading back as 0 or empty, while the main
// table name is kept. A new dataset also comes with automatic application on and a reconcile
// handler in place.
TEST_F(PeerFixture, DiscardingPropertiesAndDefaults) {
    SClientDataSet ds(nullptr);
    EXPECT_TRUE(ds.AutoApply());
    ds.SetCompany(5);
    ds.SetCriteria("X");
    ds.SetSortCriteria("Y");
    ds.SetSMainTable("GN_EMPRE");
    EXPECT_EQ(ds.Company(), 0);
    EXPECT_EQ(ds.Criteria(), QString());
    EXPECT_EQ(ds.SortCriteria(), QString());
    EXPECT_EQ(ds.SMainTable(), "GN_EMPRE");
    EXPECT_TRUE(bool(ds.OnReconcileError));
}

// The field types come from the provider's metadata. The tax number is a float, yet its text must
// show all nine digits with no exponent or decimals.
TEST_F(PeerFixture, MetadataTellsTheKindsApart) {
    auto ds = Make("CdsTemporal", "DtsPTemporal",
                   "SELECT COD_EMPR, NOM_EMPR, NIT_EMPR, BMP_REPO, ACT_HORA FROM GN_EMPRE ORDER BY COD_EMPR");
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(ds->FieldByName("COD_EMPR")->DataType(), TFieldType::ftSmallint);
    EXPECT_EQ(ds->FieldByName("NOM_EMPR")->DataType(), TFieldType::ftString);
    EXPECT_EQ(ds->FieldByName("NOM_EMPR")->Size(), 80);
    EXPECT_EQ(ds->FieldByName("NIT_EMPR")->DataType(), TFieldType::ftFloat);
    EXPECT_EQ(ds->FieldByName("BMP_REPO")->DataType(), TFieldType::ftBlob);
    EXPECT_EQ(ds->FieldByName("NIT_EMPR")->AsString(), "900123456");
    // Both options are needed: the search text is lower case and is only the beginning of the
    // name.
    EXPECT_TRUE(ds->Locate("NOM_EMPR", QString("andina"), loCaseInsensitive | loPartialKey));
    EXPECT_EQ(ds->FieldByName("COD_EMPR")->AsInteger(), 2);
    EXPECT_EQ(ds->FieldByName("ACT_HORA")->AsDateTime(), QDateTime(QDate(2025, 1, 15), QTime(8, 0)));
}

// The name P_MIN appears twice in the statement but once in the list, so there are two parameters,
// in the order they first appear. With P_MIN = 2 the range runs from 2 to 2 + 1, giving companies
// 2 and 3.
TEST_F(PeerFixture, ParametersTravelInOrderOfAppearanceWithARepeatedName) {
    auto ds = Make("CdsTemporal", "DtsPTemporal",
                   "SELECT COD_EMPR FROM GN_EMPRE WHERE COD_EMPR >= :P_MIN AND INI_EMPR <> :P_INI "
                   "AND COD_EMPR <= :P_MIN + 1 ORDER BY COD_EMPR");
    ASSERT_EQ(ds->Params.Count(), 2);
    EXPECT_EQ(ds->Params[0].Name, "P_MIN");
    EXPECT_EQ(ds->Params[1].Name, "P_INI");
    ds->Params[0].SetAsInteger(2);           // by position
    ds->Params.ParamByName("P_INI").SetAsString("ZZZ");  // by name
    ds->Open();
    QStringList got;
    for (ds->First(); !ds->Eof(); ds->Next()) got << ds->FieldByName("COD_EMPR")->AsString();
    EXPECT_EQ(got.join(','), "2,3");
}

// There is no command text to read names from, so name and type must come from the provider's own
// query.
TEST_F(PeerFixture, FetchParamsAsksTheProviderForItsParameters) {
    auto ds = Make("CdsGnEmpre", "DtsGnEmpre");
    ds->FetchParams();
    ASSERT_EQ(ds->Params.Count(), 1);
    EXPECT_EQ(ds->Params[0].Name, "PSM_COD_EMPR");
    EXPECT_EQ(ds->Params[0].DataType, TFieldType::ftSmallint);
    ds->Params[0].SetAsSmallInt(2);
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName("INI_EMPR")->AsString(), "ANDI");
}

TEST_F(PeerFixture, AnOpenErrorKeepsItsClassAnApplyErrorBecomesGeneral) {
    auto ds = Make("CdsTemporal", "DtsPTemporal", "DELETE FROM GN_EMPRE");
    EXPECT_THROW(ds->Open(), EDatabaseError);
    // Posting a read that the provider cannot apply (a computed column beside
    // the table's): the apply error comes back with the dataset's name, as a
    // general error.
    auto ro = Make("CdsTemporal", "DtsPTemporal", "SELECT COD_EMPR, NOM_EMPR, 1 AS UNO FROM GN_EMPRE");
    ro->Open();
    ro->Edit();
    ro->FieldByName("NOM_EMPR")->SetAsString("Otro");
    try {
        ro->Post();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.ClassName(), "Exception");
        EXPECT_TRUE(e.Message().startsWith("CdsTemporal: ")) << e.Message().toStdString();
    }
}

// Each post or delete goes to the server at once. An empty change log shows the client took it as
// done, and the direct count shows the row was written or removed. The delete also cleans up the
// added row.
TEST_F(PeerFixture, AutoApplyWritesAcceptedPostsAndDeletes) {
    auto ds = Uempr("AUDITOR");
    ds->Append();
    ds->FieldByName("COD_USUA")->SetAsString("AUDITOR");
    ds->FieldByName("COD_EMPR")->SetAsInteger(3);
    ds->Post();
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(CountUempr("AUDITOR", 3), 1);
    ASSERT_TRUE(ds->Locate("COD_EMPR", 3));
    ds->Delete();
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(CountUempr("AUDITOR", 3), 0);
}

// The key itself is edited from 1 to 2. A search by the new value would find no row, so the update
// has to use the old one; the counts show the row moved and was not copied.
TEST_F(PeerFixture, TheDeltaFindsTheRowByItsOldKeyAfterTheKeyWasEdited) {
    auto ds = Uempr("MENU");
    ASSERT_TRUE(ds->Locate("COD_EMPR", 1));
    ds->Edit();
    ds->FieldByName("COD_EMPR")->SetAsInteger(2);
    ds->Post();
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(CountUempr("MENU", 1), 0);
    EXPECT_EQ(CountUempr("MENU", 2), 1);
}

// With automatic application off, the post stays in the change log and the database still has no
// such row.
TEST_F(PeerFixture, AutoApplyOffKeepsTheChangesUntilTheOwnerApplies) {
    auto ds = Uempr("BLOQUEO");
    ds->SetAutoApply(false);
    ds->Append();
    ds->FieldByName("COD_USUA")->SetAsString("BLOQUEO");
    ds->FieldByName("COD_EMPR")->SetAsInteger(2);
    ds->Post();
    EXPECT_EQ(ds->ChangeCount(), 1);
    EXPECT_EQ(CountUempr("BLOQUEO", 2), 0);
    // The -1 sets no limit on errors, and the result is the number of errors met.
    EXPECT_EQ(ds->ApplyUpdates(-1), 0);
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(CountUempr("BLOQUEO", 2), 1);
}

// Expected outcome of a refused insert for one answer. The record count is relative to the rows
// present before the append.
struct RefusedCase {
    const char* what;
    int answer;                // what the reconcile dialog answers
    int changesLeft;
    TDataSetState stateAfter;  // the dataset's own state after the post
    int recordsAfter;
};

// Combines the peer fixture with the parameter, so each answer runs as a test of its own with a
// fresh connection and dataset.
class RefusedRow : public PeerFixture, public ::testing::WithParamInterface<RefusedCase> {};

// The server refuses a duplicate key, and the default handler shows the reconcile dialog. Skip,
// the default choice and abort keep the row as a pending insert; cancel removes it from the
// client, leaving 0 changes and 0 extra records.
TEST_P(RefusedRow, GoesThroughTheReconcileDialog) {
    const RefusedCase c = GetParam();
    auto ds = Uempr("CONSULTA");
    const int before = ds->RecordCount();
    // Must exist before the post, because the dialog opens during that call and takes its answer
    // from this queue.
    TRecordingResponder responder;
    responder.Push(c.answer);
    ds->Append();  // a key the table already holds
    ds->FieldByName("COD_USUA")->SetAsString("CONSULTA");
    ds->FieldByName("COD_EMPR")->SetAsInteger(1);
    ds->Post();
    ASSERT_EQ(responder.Requests().size(), 1u) << c.what;
    EXPECT_EQ(responder.Requests()[0].formClass, "TReconcileErrorForm");
    EXPECT_EQ(responder.Requests()[0].caption, "Update Error - Inserted");
    EXPECT_EQ(ds->ChangeCount(), c.changesLeft) << c.what;
    EXPECT_EQ(ds->State(), c.stateAfter) << c.what;
    EXPECT_EQ(ds->RecordCount(), before + c.recordsAfter) << c.what;
    if (c.changesLeft) {
        EXPECT_EQ(ds->UpdateStatus(), usInserted) << "the refused row does not look written";
    }
    // Whatever the answer, the database still holds just the row it had before.
    EXPECT_EQ(CountUempr("CONSULTA", 1), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedRow,
    ::testing::Values(RefusedCase{"skip", ReconcileResult(raSkip), 1, dsBrowse, 1},
                      RefusedCase{"OK with the default choice", mrOk, 1, dsBrowse, 1},
                      RefusedCase{"cancel", ReconcileResult(raCancel), 0, dsBrowse, 0},
                      RefusedCase{"abort", mrCancel, 1, dsBrowse, 1}),
    [](const ::testing::TestParamInfo<RefusedCase>& i) {
        // Test names may hold letters, digits and underscores, so every other character is
        // replaced: "OK with the default choice" becomes "OK_with_the_default_choice".
        std::string n = i.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(PeerFixture, TheAlternativeHandlerRaisesTheServerMessage) {
    auto ds = Uempr("CONSULTA");
    // The handler is stored in the dataset it calls, so it holds a plain pointer that stays valid
    // as long as the dataset does.
    SClientDataSet* raw = ds.get();
    // Replaces the dialog with the dataset's other handler, which raises the error instead of
    // asking. The exception then has to come out of the post itself.
    ds->OnReconcileError = [raw](TDataSet* d, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
        raw->CorvaneReconcileError(d, e, k, a);
    };
    ds->Append();
    ds->FieldByName("COD_USUA")->SetAsString("CONSULTA");
    ds->FieldByName("COD_EMPR")->SetAsInteger(2);
    try {
        ds->Post();
        FAIL() << "no error";
    } catch (const Exception& e) {
        // A general error, whatever the handler raised, so the hand-off reports kind "X".
        EXPECT_EQ(dynamic_cast<const EDatabaseError*>(&e), nullptr);
        EXPECT_EQ(FormaProcesos::TipoError(&e), "X");
        EXPECT_TRUE(e.Message().startsWith("CdsGnUempr: ")) << e.Message().toStdString();
        // A longer text than the prefix shows that a message follows the dataset's name.
        EXPECT_GT(e.Message().size(), QString("CdsGnUempr: ").size());
    }
    // The exception does not discard the insert, which stays pending on the client.
    EXPECT_EQ(ds->ChangeCount(), 1);
}

}  // namespace
