// The attachment data module against the application-server peer: owner
// identification, look-ups, and the statements and arrays of the writes.
#include "tests/support/AppServerPeer.h"
#include "remote/DCOMConnection.h"
#include "transfer/DtmVestrel.h"
#include "tests/plugin/transfer/RecordingServer.h"
#include "data/SClientDataSet.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A statement line as the module sends it: padded to its fixed width.
QString Pad(const QString& s) {
    // Short lines are filled with blanks and longer ones are kept whole: "Select * from BI_EMPLE"
    // has 22 characters and gets 78 blanks.
    return s.leftJustified(100, QLatin1Char(' '));
}
// The last line gets its line end too, so a statement of three short lines is 3 times 102, or 306
// characters long.
QString Statement(const QStringList& lines) {
    QString t;
    for (const QString& l : lines) t += Pad(l) + QStringLiteral("\r\n");
    return t;
}

// One peer for the read-only cases of the suite; each test gets its own
// data module over a recording server.
class DtmVestrelPeerTest : public ::testing::Test {
protected:
    // The extra groups 50 to 60 are inserted once and shared, so tests on this fixture must only
    // read. If the peer fails to start, the object is kept so that SetUp can report its error.
    static void SetUpTestSuite() {
        sPeer = new TAppServerPeerProcess();
        if (!sPeer->Started()) return;
        // Groups made for these tests only.
        sPeer->ExecSql("INSERT INTO GN_RADJU (COD_EMPR, RAD_CONT, RAD_TABL, PRO_CODI, RAD_LLAV, ADJ_GUID) VALUES "
                       "(1, 50, 'BI_EMPLE; DELETE FROM GN_EMPRE', 'NMEMPLE', '1_1001', NULL),"
                       "(1, 51, 'BI_EMPLE\" WHERE 1=1 --', 'NMEMPLE', '1_1001', NULL),"
                       "(1, 52, 'bi_emple', 'NMEMPLE', '1_1002', NULL),"
                       "(1, 53, 'BI_EMPDO', 'BIEMPDO', '1_1001', NULL),"
                       "(1, 54, 'BI_EMPLE', 'NMEMPLE', '1_1001_X', NULL),"
                       "(1, 55, 'BI_EMPLE', 'NMEMPLE', '1_9999_X', NULL),"
                       "(1, 56, '', 'NMEMPLE', '1_1001', NULL),"
                       "(1, 57, NULL, 'NMEMPLE', '1_1001', NULL),"
                       "(1, 58, 'RL_EMPLE', 'RLASPIR', NULL, NULL),"
                       "(1, 59, 'SL_INCOA', 'RLASPIR', '1_GS01_RQ0001_5002', NULL),"
                       "(1, 60, 'BI_EMPLE ', 'NMEMPLE', '1_1001', NULL)");
    }
    static void TearDownTestSuite() {
        delete sPeer;
        sPeer = nullptr;
    }
    // SetRemoteServer alone is enough to reach the peer, as the write fixture further down shows.
    // SetAppServer then puts the recorder in between, which passes calls on to the open connection
    // and lets a test inspect or fail them.
    void SetUp() override {
        ASSERT_TRUE(sPeer && sPeer->Started()) << (sPeer ? sPeer->Error().toStdString() : "");
        conn.SetServerName("KVestrel.KVestrelDmr");
        conn.Open();
        server = std::make_unique<TRecordingServer>(&conn.AppServer());
        dtm = std::make_unique<TDtmVestrel>(nullptr);
        dtm->SetRemoteServer(&conn);
        dtm->SetAppServer(server.get());
    }
    // The scratch statements read while identifying.
    QStringList TemporalTexts() const {
        QStringList out;
        // Only statements on the origin table and the look-ups use this provider; header rows and
        // key columns are read through others and so are not counted.
        for (const auto& r : server->ReadsOf("DtsPTemporal")) out << r.commandText;
        return out;
    }

    static TAppServerPeerProcess* sPeer;
    // The order of these members matters: they are destroyed from last to first, so the module
    // goes before the recorder and the recorder before the connection it uses.
    TDCOMConnection conn;
    std::unique_ptr<TRecordingServer> server;
    std::unique_ptr<TDtmVestrel> dtm;
};
TAppServerPeerProcess* DtmVestrelPeerTest::sPeer = nullptr;

// Turns the status into words so that a failed comparison prints a readable name.
const char* StatusName(TOwnerStatus s) {
    switch (s) {
        case TOwnerStatus::Found: return "found";
        case TOwnerStatus::NotFound: return "not found";
        case TOwnerStatus::Undetermined: return "undetermined";
    }
    return "?";
}

// Groups 1 to 9 come with the peer's data, 50 to 60 from SetUpTestSuite, and 99 does not exist.
// The central rule is that NotFound needs proof: a usable statement ran and gave no row. Whatever
// keeps the question from being asked properly is Undetermined.
TEST_F(DtmVestrelPeerTest, OwnerIdentificationTellsFoundNotFoundAndUndetermined) {
    // The number of reads tells which path was taken: 0 means the table was turned down before any
    // statement ran on it, 1 that one path decided, and 2 that the GUID path could not answer and
    // the key path followed.
    struct Case {
        const char* label;
        int radCont;
        TOwnerStatus status;
        double codEmpl;
        int originReads;  // statements run on the origin table
    } cases[] = {
        {"GUID hit in the employee table", 1, TOwnerStatus::Found, 1001, 1},
        {"GUID hit in the employee documents", 2, TOwnerStatus::Found, 1001, 1},
        {"key path, applicant table with COD_EMPL", 3, TOwnerStatus::Found, 5001, 1},
        {"key path, no owner row", 4, TOwnerStatus::NotFound, 0, 1},
        {"GUID table without COD_EMPL falls back to the key path (COD_ASPI)", 5, TOwnerStatus::Found, 5002, 2},
        {"key path, COD_REPO column", 6, TOwnerStatus::Found, 1003, 1},
        {"origin table without a person column", 7, TOwnerStatus::Undetermined, 0, 1},
        {"origin table unknown to the key provider", 8, TOwnerStatus::Undetermined, 0, 0},
        {"GUID without its row: not found, key path not tried", 9, TOwnerStatus::NotFound, 0, 1},
        {"no header row", 99, TOwnerStatus::Undetermined, 0, 0},
        {"hostile name with a second statement", 50, TOwnerStatus::Undetermined, 0, 0},
        {"hostile name with a quote", 51, TOwnerStatus::Undetermined, 0, 0},
        {"table name in lower case", 52, TOwnerStatus::Found, 1002, 1},
        {"fewer key values than key columns", 53, TOwnerStatus::Undetermined, 0, 1},
        {"extra key values are ignored", 54, TOwnerStatus::Found, 1001, 1},
        {"extra key values and no row prove nothing", 55, TOwnerStatus::Undetermined, 0, 1},
        {"empty table name", 56, TOwnerStatus::Undetermined, 0, 0},
        {"null table name", 57, TOwnerStatus::Undetermined, 0, 0},
        {"no key values and no GUID", 58, TOwnerStatus::Undetermined, 0, 1},
        {"COD_ASPI through the key path", 59, TOwnerStatus::Found, 5002, 1},
        {"table name with a trailing blank", 60, TOwnerStatus::Undetermined, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The recorder accumulates, and the count below is per row.
        server->Reads.clear();
        const TOwnerLookup r = dtm->IdentifyOwner(1, c.radCont);
        EXPECT_STREQ(StatusName(r.Status), StatusName(c.status));
        EXPECT_EQ(r.CodEmpl, c.codEmpl);
        // The plain number gives 0 for both NotFound and Undetermined; only IdentifyOwner keeps
        // them apart.
        EXPECT_EQ(dtm->GetDocumentFromOrigenTable(1, c.radCont), c.codEmpl);
        // (the second call ran the same statements again)
        EXPECT_EQ(TemporalTexts().size(), qsizetype(2 * c.originReads)) << TemporalTexts().join(" | ").toStdString();
    }
    // The table name of group 50 carries a DELETE on this table, so the three companies still
    // being there shows it was never run.
    EXPECT_EQ(sPeer->QueryValue("SELECT COUNT(*) FROM GN_EMPRE").toInt(), 3);
}

TEST_F(DtmVestrelPeerTest, OwnerStatementsQuoteTheCheckedTableAndBindTheKeyValues) {
    // GUID path: one line with the table quoted and the GUID bound.
    dtm->IdentifyOwner(1, 1);
    auto reads = server->ReadsOf("DtsPTemporal");
    // A hit by GUID settles the matter, so no key statement follows.
    ASSERT_EQ(reads.size(), 1u);
    // Compared literally, with the table in double quotes and the GUID as a parameter. Unlike the
    // look-ups, this line is not padded.
    EXPECT_EQ(reads[0].commandText, "SELECT COD_EMPL from \"BI_EMPLE\" WHERE ADJ_GUID = :P_ADJ_GUID \r\n");
    ASSERT_EQ(reads[0].params.size(), 1u);
    EXPECT_EQ(reads[0].params[0].value, QVariant(QString("5B0E1C1A-7D2F-4C3B-9A8E-1F2D3C4B5A61")));

    // Key path with fewer values: the remaining key columns are bound null.
    server->Reads.clear();
    // Group 53 stores the key "1_1001", two values, while its table has four key columns.
    dtm->IdentifyOwner(1, 53);
    reads = server->ReadsOf("DtsPTemporal");
    ASSERT_EQ(reads.size(), 1u);
    // All four conditions stay in the statement although only two have values. The unusual line
    // ends are part of the text being compared.
    EXPECT_EQ(reads[0].commandText,
              "SELECT * from \"BI_EMPDO\" \r\r\n"
              " WHERE COD_EMPR=:P_COD_EMPR\r AND   COD_EMPL=:P_COD_EMPL\r AND   COD_DOCU=:P_COD_DOCU\r"
              " AND   NUM_DOCU=:P_NUM_DOCU\r\r\n");
    ASSERT_EQ(reads[0].params.size(), 4u);
    // The pieces of the stored key are bound as text, in the order of the key columns: "1" and
    // then "1001".
    EXPECT_EQ(reads[0].params[0].value, QVariant(QString("1")));
    EXPECT_EQ(reads[0].params[1].value, QVariant(QString("1001")));
    // An equality with null matches no row, so an empty result says nothing about the owner. That
    // is why this group is Undetermined in the table above and not NotFound.
    EXPECT_TRUE(VarIsClear(reads[0].params[2].value));
    EXPECT_TRUE(VarIsClear(reads[0].params[3].value));
    // The key columns were asked for in upper case.
    const auto keys = server->ReadsOf("SPrvdrGnVKeys");
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back().params[0].value, QVariant(QString("BI_EMPDO")));
}

TEST_F(DtmVestrelPeerTest, FailingOriginQueryIsUndeterminedAndAFailingGuidQueryFallsBack) {
    // Every statement on the origin table fails: no conclusion.
    server->FailRead = [](const TRecordingServer::TRead& r) { return r.provider == "DtsPTemporal"; };
    // Without the failure, groups 1 and 3 would be found and 4 and 9 not found; a failed statement
    // must not pass for either answer.
    for (int radCont : {1, 3, 4, 9}) {
        SCOPED_TRACE(radCont);
        const TOwnerLookup r = dtm->IdentifyOwner(1, radCont);
        EXPECT_STREQ(StatusName(r.Status), "undetermined");
        EXPECT_EQ(r.CodEmpl, 0);
    }
    // Only the GUID statement fails: the key path answers.
    server->FailRead = [](const TRecordingServer::TRead& r) {
        return r.provider == "DtsPTemporal" && r.commandText.startsWith("SELECT COD_EMPL");
    };
    // Group 9 has a GUID without its row. When that statement runs, the answer is NotFound and the
    // key is not tried; when it fails, nothing is proved, so the key path is used and finds 1002.
    const TOwnerLookup r = dtm->IdentifyOwner(1, 9);
    EXPECT_STREQ(StatusName(r.Status), "found");
    EXPECT_EQ(r.CodEmpl, 1002);
}

TEST_F(DtmVestrelPeerTest, KeyAndNamePathsReadTheOriginTableOfTheOpenHeader) {
    // An earlier identification looked at another origin table; the paths
    // read the table and key columns of the header row now open.
    auto abrirCabecera = [&](int radCont) {
        // The dataset is closed first so that opening it again reads with the new parameters.
        dtm->SClntDtStGnRadju->Close();
        dtm->SClntDtStGnRadju->Params.ParamByName("P_COD_EMPR").SetAsInteger(1);
        dtm->SClntDtStGnRadju->Params.ParamByName("P_RAD_CONT").SetAsInteger(radCont);
        dtm->SClntDtStGnRadju->Open();
    };
    // Leaves the module having just looked at BI_EMPLE. If the key path reused that table instead
    // of the open header's, it would not arrive at applicant 5001.
    dtm->IdentifyOwner(1, 1);  // BI_EMPLE
    abrirCabecera(3);          // applicant table, key path
    EXPECT_EQ(dtm->BrowseIdentificacionByKey(), 5001);
    EXPECT_EQ(dtm->CalcularIdentificacionPorLlave(), 5001);
    // The same check the other way round: the applicant table was looked at last, and the GUID
    // path must go to BI_EMPLE.
    dtm->IdentifyOwner(1, 3);
    abrirCabecera(1);  // BI_EMPLE by its GUID
    EXPECT_EQ(dtm->BrowseIdentificacionByName(), 1001);
    abrirCabecera(8);  // a table the key provider does not know
    // Without key columns neither path can answer, and both report 0 instead of an owner from an
    // earlier header.
    EXPECT_EQ(dtm->BrowseIdentificacionByKey(), 0);
    EXPECT_EQ(dtm->BrowseIdentificacionByName(), 0);
}

TEST_F(DtmVestrelPeerTest, HeaderReadErrorsReachTheCaller) {
    // Fails the header read itself. Unlike a failure on the origin table, which ends as
    // Undetermined, this one is thrown to the caller.
    server->FailRead = [](const TRecordingServer::TRead& r) { return r.provider == "SPrvdrGnRadju"; };
    EXPECT_THROW(dtm->GetDocumentFromOrigenTable(1, 1), EDatabaseError);
}

TEST_F(DtmVestrelPeerTest, LookUpsAnswerTheirRowsOrTheEmptyResult) {
    // The look-ups answering true or false leave their row in SClntDtSTemporal, which they share,
    // so its fields must be read before the next look-up.
    EXPECT_TRUE(dtm->GetDataEmpleadoFromDB(1, 1001));
    EXPECT_EQ(dtm->SClntDtSTemporal->FieldByName("NOM_EMPL")->AsString(), "Juan Carlos");
    // 5001 is an applicant and not an employee; the two look-ups do not stand in for each other.
    EXPECT_FALSE(dtm->GetDataEmpleadoFromDB(1, 5001));
    EXPECT_TRUE(dtm->GetDataAspiranteFromDB(1, 5001));
    // The same applicant code under another company gives no row, so the company is part of the
    // condition.
    EXPECT_FALSE(dtm->GetDataAspiranteFromDB(2, 5001));
    EXPECT_TRUE(dtm->GetDataEmpresaFromDB(1));
    EXPECT_EQ(dtm->SClntDtSTemporal->FieldByName("DIR_EMPR")->AsString(), "Calle 10 # 20-30, Bogota");
    EXPECT_FALSE(dtm->GetDataEmpresaFromDB(77));
    EXPECT_EQ(dtm->GetDataEmpleadoFromUser("ADMIN"), 1001);
    // An unknown user gives 0 here and an empty text in the name look-up below, without an
    // exception.
    EXPECT_EQ(dtm->GetDataEmpleadoFromUser("NADIE"), 0);
    EXPECT_EQ(dtm->GetNombreEmpleadoFromUser("CONSULTA"), "Usuario de Consulta");
    EXPECT_EQ(dtm->GetNombreEmpleadoFromUser("NADIE"), "");
    EXPECT_TRUE(dtm->GetFechaVencimientoDocumento("BI_EMPDO", "D4A1B2C3-0003-4000-8000-000000000003"));
    EXPECT_EQ(dtm->SClntDtSTemporal->FieldByName("FEC_VENC")->AsDateTime().date(), QDate(2026, 3, 5));
    EXPECT_FALSE(dtm->GetFechaVencimientoDocumento("BI_EMPDO", "D4A1B2C3-0001-4000-8000-000000000001"));
    EXPECT_EQ(dtm->GetGuidFromHeaderTableFromKey(1, 1), "5B0E1C1A-7D2F-4C3B-9A8E-1F2D3C4B5A61");
    // Group 3 has a header row but no GUID, and the answer is the same empty text as for a key
    // that matches nothing.
    EXPECT_EQ(dtm->GetGuidFromHeaderTableFromKey(1, 3), "");
    EXPECT_EQ(dtm->GetGuidFromDetailTable("9C1D2E3F-4A5B-4C6D-8E7F-A1B2C3D4E5F6"), "D4A1B2C3-0003-4000-8000-000000000003");
    EXPECT_EQ(dtm->GetGuidFromDetailTableFromKey(2, "2_2001"), "D4A1B2C3-0004-4000-8000-000000000004");
    EXPECT_EQ(dtm->GetGuidFromDetailTableFromKey(1, "1_9999"), "");

    // Still to be sent while the flag is empty, when there is no row, and
    // when the question cannot be asked.
    EXPECT_FALSE(dtm->GetStatusFileOnDetailTable(1, 1, 2));
    // True means still to be sent. File 2 of the group carries the sent flag and answered false
    // above; file 1 does not.
    EXPECT_TRUE(dtm->GetStatusFileOnDetailTable(1, 1, 1));
    EXPECT_TRUE(dtm->GetStatusFileOnDetailTable(1, 1, 99));
    // From here every read fails. The look-ups fall back to false, 0 or an empty text, while the
    // status turns to true even for file 2: in doubt a file counts as not yet sent.
    server->FailRead = [](const TRecordingServer::TRead&) { return true; };
    EXPECT_TRUE(dtm->GetStatusFileOnDetailTable(1, 1, 2));
    EXPECT_FALSE(dtm->GetDataEmpleadoFromDB(1, 1001));
    EXPECT_EQ(dtm->GetDataEmpleadoFromUser("ADMIN"), 0);
    EXPECT_EQ(dtm->GetGuidFromHeaderTableFromKey(1, 1), "");
}

TEST_F(DtmVestrelPeerTest, LookUpStatementsArePaddedLinesWithBoundValues) {
    // The fraction is there to show that the employee code is bound as a floating-point value and
    // is not cut to 1001 on the way.
    dtm->GetDataEmpleadoFromDB(1, 1001.5);
    const auto reads = server->ReadsOf("DtsPTemporal");
    ASSERT_EQ(reads.size(), 1u);
    // Each line is padded and ends in a line break, the last one included; the values appear only
    // as parameters.
    EXPECT_EQ(reads[0].commandText,
              Statement({"Select * from BI_EMPLE", " where cod_empr = :P_COD_EMPR", "   and cod_empl = :P_COD_EMPL"}));
    ASSERT_EQ(reads[0].params.size(), 2u);
    EXPECT_EQ(reads[0].params[0].value.toInt(), 1);
    EXPECT_EQ(reads[0].params[1].value.toDouble(), 1001.5);
    EXPECT_EQ(reads[0].params[1].type, TFieldType::ftFloat);
}

TEST_F(DtmVestrelPeerTest, EventAndDocumentLocatesAfterOpeningTheCompany) {
    // Opens the event and document datasets for the company. The calls after it search in those
    // open datasets, so this has to come first.
    EXPECT_TRUE(dtm->OpenProgramsByEnterOnlineEvents(1));
    EXPECT_TRUE(dtm->GetDataEventosOnlineFromDB(1));
    // The search leaves the dataset on the row it found, which is how the caller gets at the
    // fields.
    EXPECT_EQ(dtm->SClntDtStNmTeent->FieldByName("NMB_EVEN")->AsString(), "Ingreso de Personal");
    EXPECT_FALSE(dtm->GetDataEventosOnlineFromDB(9));
    EXPECT_TRUE(dtm->GetDataEventoOnlineFromDB(2));
    EXPECT_EQ(dtm->SClntNmDdtee->FieldByName("IDE_EVEN")->AsInteger(), 1);
    EXPECT_FALSE(dtm->GetDataEventoOnlineFromDB(3));
    // The name as stored (a fixed-width column keeps its blanks).
    EXPECT_EQ(dtm->GetDataDocumentosOnlineFromDB(2), QString("Hoja de Vida").leftJustified(100));
    // A document that is not there gives a really empty text, without the padding a stored name
    // has.
    EXPECT_EQ(dtm->GetDataDocumentosOnlineFromDB(42), "");
    EXPECT_TRUE(dtm->SClntDtStNmPteen->Locate("COD_PROG", QString("NMEMPLE")));
    // Another company: the datasets follow it.
    dtm->OpenProgramsByEnterOnlineEvents(2);
    EXPECT_FALSE(dtm->GetDataEventosOnlineFromDB(1));
}

TEST_F(DtmVestrelPeerTest, QueryByExampleResetAnswersTrueOnlyForCompanyZero) {
    // Puts in a foreign statement, so that the reset has something to replace.
    dtm->SClntDtStGnInfoEmpty->SetCommandText("select * from bi_emple where cod_empl = 3");
    const QString empty = "Select  cod_empr, cod_empl from  bi_emple where 1 = 0 ";
    EXPECT_TRUE(dtm->SetSQLInfoEmptyDataSet(0));
    // Only the beginning is compared, which leaves room for padding after the statement.
    EXPECT_EQ(dtm->SClntDtStGnInfoEmpty->CommandText().left(empty.size()), empty);
    EXPECT_EQ(dtm->SClntDtStGnInfoEmpty->SQL().Count(), 1);
    // False here is about the company number: the text still starts with the empty query
    // afterwards.
    EXPECT_FALSE(dtm->SetSQLInfoEmptyDataSet(5));
    EXPECT_EQ(dtm->SClntDtStGnInfoEmpty->CommandText().left(empty.size()), empty);
    // The condition 1 = 0 gives the columns without any row, so the dataset opens ready to take
    // example values.
    dtm->SClntDtStGnInfoEmpty->Open();
    EXPECT_EQ(dtm->SClntDtStGnInfoEmpty->RecordCount(), 0);
}

// ------------------------------------------------------------------- writes

class DtmVestrelWriteTest : public ::testing::Test {
protected:
    // No peer is involved: the recorder has nothing behind it and replies from the Answers each
    // test queues.
    void SetUp() override {
        dtm = std::make_unique<TDtmVestrel>(nullptr);
        dtm->SetAppServer(&server);
    }
    // The statement array of the last call.
    QVariantList LastArray() const {
        // The statement array is the first argument of the call. Without any call the list is
        // empty, so size checks fail cleanly.
        if (server.Calls.empty()) return {};
        return server.Calls.back().args.value(0).toList();
    }
    TRecordingServer server;
    std::unique_ptr<TDtmVestrel> dtm;
};

TEST_F(DtmVestrelWriteTest, EachWriteSendsItsStatementAndValuesWithATrailingEmptyElement) {
    // The values are listed in the order in which the parameters appear in the statement, and
    // their types count as much as their contents.
    struct Case {
        const char* label;
        std::function<bool(TDtmVestrel&)> run;
        QStringList lines;
        QVariantList values;
    } cases[] = {
        {"contents delete", [](TDtmVestrel& d) { return d.DeleteFilesOnBinaryByKey(1, 4); },
         {"DELETE FROM GN_ADJFI WHERE COD_EMPR = :P_COD_EMPR", " and   RAD_CONT = :P_RAD_CONT"}, {1, 4}},
        {"files delete", [](TDtmVestrel& d) { return d.DeleteFilesOnDetailByKey(1, 4); },
         {"DELETE FROM GN_ADJUN WHERE COD_EMPR = :P_COD_EMPR", " and   RAD_CONT = :P_RAD_CONT"}, {1, 4}},
        {"header delete", [](TDtmVestrel& d) { return d.DeleteFilesOnMasterByKey(1, 4); },
         {"DELETE FROM GN_RADJU WHERE COD_EMPR = :P_COD_EMPR", " and   RAD_CONT = :P_RAD_CONT"}, {1, 4}},
        {"sent by GUID and detail key", [](TDtmVestrel& d) { return d.UpdateStatusGuidOnDetailTable(3, 10, 2, "G-1"); },
         {"UPDATE GN_ADJUN SET UPL_INTF = :P_UTL_INTF", " where ADJ_GUID = :P_ADJ_GUID", " and   COD_EMPR = :P_COD_EMPR",
          " and   RAD_CONT = :P_RAD_CONT", " and   ADJ_CONT = :P_ADJ_CONT"},
         {QString("S"), QString("G-1"), 3, 10, 2}},
        {"sent by GUID, current company", [](TDtmVestrel& d) { return d.UpdateStatusGuidOnDetailTable("G-1"); },
         {"UPDATE GN_ADJUN SET UPL_INTF = :P_UTL_INTF", " where ADJ_GUID = :P_ADJ_GUID", " and   COD_EMPR = :P_COD_EMPR"},
         {QString("S"), QString("G-1"), int(Application.Tag)}},
        {"sent by header GUID", [](TDtmVestrel& d) { return d.UpdateStatusGuidOnDetailTableLoad("H-1"); },
         {"UPDATE GN_ADJUN SET UPL_INTF = :P_UTL_INTF", " where RAD_CONT IN",
          "       (Select RAD_CONT from GN_RADJU where ADJ_GUID = :P_ADJ_GUID )"},
         {QString("S"), QString("H-1")}},
        {"sent with a new GUID, company of the file",
         [](TDtmVestrel& d) { return d.UpdateStatusIdOnDetailTable(3, 10, 2, "G"); },
         {"UPDATE GN_ADJUN SET UPL_INTF = :P_UTL_INTF , ADJ_GUID = :P_ADJ_GUID", " where RAD_CONT = :P_RAD_CONT",
          " and   ADJ_CONT = :P_ADJ_CONT", " and   COD_EMPR = :P_COD_EMPR"},
         {QString("S"), QString("G"), 10, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each write runs once with answer 0, which is success, and once with 1, which must give
        // false.
        for (int answer : {0, 1}) {
            server.Calls.clear();
            server.Answers.push_back({answer, {}});
            EXPECT_EQ(c.run(*dtm), answer == 0);
            ASSERT_EQ(server.Calls.size(), 1u);
            EXPECT_EQ(server.Calls[0].method, "EjecutarSQL");
            const QVariantList& args = server.Calls[0].args;
            // The call takes the statement array, an empty array and an empty text; all three have
            // to be there.
            ASSERT_EQ(args.size(), 3);
            EXPECT_TRUE(VarIsArray(args[1]));
            EXPECT_TRUE(args[1].toList().isEmpty());
            EXPECT_EQ(args[2], QVariant(QString()));
            const QVariantList arr = LastArray();
            // Two more than the values: the statement in front and an empty element behind. The
            // contents delete has 2 values and so sends 4 elements.
            ASSERT_EQ(arr.size(), c.values.size() + 2);
            EXPECT_EQ(arr[0].toString(), Statement(c.lines));
            for (int i = 0; i < c.values.size(); ++i) {
                EXPECT_EQ(arr[i + 1], c.values[i]) << i;
                // QVariant treats an int and a double of the same value as equal, so the type is
                // checked separately.
                EXPECT_EQ(arr[i + 1].metaType(), c.values[i].metaType()) << i;
            }
            EXPECT_FALSE(arr.last().isValid());
        }
        // A broken connection answers False without a message.
        server.Answers.push_back({{}, "Connection refused"});
        EXPECT_FALSE(c.run(*dtm));
    }
}

// A GUID of blanks counts as none. Sending it would overwrite the stored GUID in the first form
// and pick rows by a blank GUID in the other two, so the call answers false before anything is
// sent.
TEST_F(DtmVestrelWriteTest, StatusUpdateWithoutAGuidRunsNothing) {
    EXPECT_FALSE(dtm->UpdateStatusIdOnDetailTable(1, 10, 2, ""));
    EXPECT_FALSE(dtm->UpdateStatusIdOnDetailTable(1, 10, 2, "   "));
    EXPECT_FALSE(dtm->UpdateStatusGuidOnDetailTable(1, 10, 2, ""));
    EXPECT_FALSE(dtm->UpdateStatusGuidOnDetailTable(" "));
    EXPECT_TRUE(server.Calls.empty());
}

TEST_F(DtmVestrelWriteTest, CurrentCompanyFormSendsTheApplicationsCompany) {
    // Application.Tag is global. It is put back right after the call and before the checks, so
    // that a failing check cannot leave company 7 to later tests.
    const int before = Application.Tag;
    Application.Tag = 7;
    dtm->UpdateStatusIdOnDetailTable(10, 2, "G");
    Application.Tag = before;
    const QVariantList arr = LastArray();
    // One statement, five values and the empty element make 7. The values are the flag, the GUID,
    // 10, 2 and the company, which puts the company at index 5.
    ASSERT_EQ(arr.size(), 7);
    EXPECT_EQ(arr[5], QVariant(7));
}

TEST_F(DtmVestrelWriteTest, GroupDeleteStopsAtTheFirstFailure) {
    struct Case {
        const char* label;
        std::vector<TRecordingServer::TAnswer> answers;
        bool result;
        size_t statements;
    } cases[] = {
        {"all three succeed", {{0, {}}, {0, {}}, {0, {}}}, true, 3},
        {"contents delete refused", {{1, {}}}, false, 1},
        {"files delete refused", {{0, {}}, {1, {}}}, false, 2},
        {"header delete refused", {{0, {}}, {0, {}}, {1, {}}}, false, 3},
        {"connection lost on the first", {{{}, "Connection reset"}}, false, 1},
        {"connection lost on the second", {{0, {}}, {{}, "Connection reset"}}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        server.Calls.clear();
        server.Answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(dtm->DeleteFilesOnDataBaseByKey(1, 4), c.result);
        ASSERT_EQ(server.Calls.size(), c.statements);
        // The header last: whatever is left when one fails is still reached through it.
        const char* tables[] = {"GN_ADJFI", "GN_ADJUN", "GN_RADJU"};
        for (size_t i = 0; i < c.statements; ++i)
            EXPECT_TRUE(server.Calls[i].args[0].toList()[0].toString().contains(tables[i])) << i;
        server.Answers.clear();
    }
}

// Writes against the peer's database.
class DtmVestrelPeerWriteTest : public ::testing::Test {
protected:
    // Every test here changes data, so each one starts a peer of its own instead of sharing one.
    // Without a recorder, the statements go to the peer's database and the results are read from
    // its tables.
    void SetUp() override {
        ASSERT_TRUE(peer.Started()) << peer.Error().toStdString();
        conn.SetServerName("KVestrel.KVestrelDmr");
        conn.Open();
        dtm = std::make_unique<TDtmVestrel>(nullptr);
        dtm->SetRemoteServer(&conn);
    }
    // Destroyed last, after the module and the connection that depend on it.
    TAppServerPeerProcess peer;
    TDCOMConnection conn;
    std::unique_ptr<TDtmVestrel> dtm;
};

TEST_F(DtmVestrelPeerWriteTest, StatusUpdateTouchesOnlyTheFileOfItsCompany) {
    // Company 2 has a file with the same counters as company 1's.
    peer.ExecSql("INSERT INTO GN_ADJUN (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_NOMB, ADJ_GUID) VALUES (2, 3, 1, 'otro.pdf', 'OTRA')");
    // Both rows have group 3 and file 1, so only the company in the condition keeps the other one
    // from being changed.
    EXPECT_TRUE(dtm->UpdateStatusIdOnDetailTable(1, 3, 1, "NUEVO-GUID"));
    EXPECT_EQ(peer.QueryRow("SELECT UPL_INTF, ADJ_GUID FROM GN_ADJUN WHERE COD_EMPR = 1 AND RAD_CONT = 3 AND ADJ_CONT = 1"),
              (QVariantList{QString("S"), QString("NUEVO-GUID")}));
    EXPECT_TRUE(peer.QueryValue("SELECT UPL_INTF FROM GN_ADJUN WHERE COD_EMPR = 2 AND RAD_CONT = 3 AND ADJ_CONT = 1").isNull());
    EXPECT_EQ(peer.QueryValue("SELECT ADJ_GUID FROM GN_ADJUN WHERE COD_EMPR = 2 AND RAD_CONT = 3 AND ADJ_CONT = 1"),
              QVariant(QString("OTRA")));
    // The status is read per company as well: the marked file is no longer pending, while its
    // double in company 2 still is.
    EXPECT_FALSE(dtm->GetStatusFileOnDetailTable(1, 3, 1));
    EXPECT_TRUE(dtm->GetStatusFileOnDetailTable(2, 3, 1));
}

TEST_F(DtmVestrelPeerWriteTest, SentByGuidMarksOnlyTheFileThatWasSent) {
    // Another company's file, and another file of the same group, share the GUID.
    peer.ExecSql("INSERT INTO GN_ADJUN (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_NOMB, ADJ_GUID) VALUES (2, 3, 1, 'otro.pdf', 'COMUN')");
    peer.ExecSql("INSERT INTO GN_ADJUN (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_NOMB, ADJ_GUID) VALUES (1, 3, 7, 'hermano.pdf', 'COMUN')");
    peer.ExecSql("UPDATE GN_ADJUN SET ADJ_GUID = 'COMUN' WHERE COD_EMPR = 1 AND RAD_CONT = 3 AND ADJ_CONT = 1");
    // All three rows now hold the same GUID, so it takes company, group and file number together
    // to single out the one that was sent.
    EXPECT_TRUE(dtm->UpdateStatusGuidOnDetailTable(1, 3, 1, "COMUN"));
    EXPECT_EQ(peer.QueryValue("SELECT UPL_INTF FROM GN_ADJUN WHERE COD_EMPR = 1 AND RAD_CONT = 3 AND ADJ_CONT = 1"), QVariant("S"));
    // Together with the line above, a count of 1 shows that the right row was marked and neither
    // of the others.
    EXPECT_EQ(peer.QueryValue("SELECT COUNT(*) FROM GN_ADJUN WHERE ADJ_GUID = 'COMUN' AND UPL_INTF IS NOT NULL").toInt(), 1);
}

TEST_F(DtmVestrelPeerWriteTest, GroupDeleteRemovesContentsFilesAndHeader) {
    EXPECT_TRUE(dtm->DeleteFilesOnDataBaseByKey(1, 4));
    for (const char* t : {"GN_ADJFI", "GN_ADJUN", "GN_RADJU"})
        EXPECT_EQ(peer.QueryValue(QString("SELECT COUNT(*) FROM %1 WHERE COD_EMPR = 1 AND RAD_CONT = 4").arg(t)).toInt(), 0)
            << t;
    // The neighbouring group of the same company keeps its two files, so the group number was part
    // of the condition.
    EXPECT_EQ(peer.QueryValue("SELECT COUNT(*) FROM GN_ADJUN WHERE COD_EMPR = 1 AND RAD_CONT = 1").toInt(), 2);
}

TEST_F(DtmVestrelPeerWriteTest, RefusedHeaderDeleteKeepsTheRows) {
    // The error is raised on every EjecutarSQL until cleared, so the header delete, which runs
    // first, fails. The module turns the exception into false and does not go on to the files and
    // contents.
    peer.ScriptRaise("EjecutarSQL", "EDatabaseError", "lock timeout");
    EXPECT_FALSE(dtm->DeleteFilesOnDataBaseByKey(1, 4));
    peer.ClearRaise("EjecutarSQL");
    // The file entry and its contents are both still there, so a refused delete does not leave a
    // header pointing at nothing.
    EXPECT_EQ(peer.QueryValue("SELECT COUNT(*) FROM GN_ADJUN WHERE COD_EMPR = 1 AND RAD_CONT = 4").toInt(), 1);
    EXPECT_EQ(peer.QueryValue("SELECT COUNT(*) FROM GN_ADJFI WHERE COD_EMPR = 1 AND RAD_CONT = 4").toInt(), 1);
}

// The database refuses one of the three deletes of a group: the delete stops
// there, leaves no file or contents row without its header, and the next
// delete of the same group removes what is left.
TEST_F(DtmVestrelPeerWriteTest, GroupDeleteRefusedHalfWayIsFinishedByTheNextDelete) {
    const auto filas = [&](const char* tabla) {
        return peer.QueryValue(QString("SELECT COUNT(*) FROM %1 WHERE COD_EMPR = 1 AND RAD_CONT = 4").arg(tabla)).toInt();
    };
    const char* tablas[] = {"GN_ADJFI", "GN_ADJUN", "GN_RADJU"};
    for (const char* t : tablas)
        peer.ExecSql(QString("CREATE TABLE copia_%1 AS SELECT * FROM %1 WHERE COD_EMPR = 1 AND RAD_CONT = 4").arg(t));
    for (const char* rehusada : tablas) {
        SCOPED_TRACE(rehusada);
        ASSERT_EQ(filas("GN_RADJU"), 1);
        ASSERT_EQ(filas("GN_ADJUN"), 1);
        ASSERT_EQ(filas("GN_ADJFI"), 1);
        peer.ExecSql(QString("CREATE TRIGGER rehusar BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'registro bloqueado'); END")
                         .arg(rehusada));
        EXPECT_FALSE(dtm->DeleteFilesOnDataBaseByKey(1, 4));
        EXPECT_EQ(filas(rehusada), 1);
        // Nothing is left that no header reaches.
        if (filas("GN_RADJU") == 0) {
            EXPECT_EQ(filas("GN_ADJUN"), 0);
            EXPECT_EQ(filas("GN_ADJFI"), 0);
        }
        peer.ExecSql("DROP TRIGGER rehusar");
        EXPECT_TRUE(dtm->DeleteFilesOnDataBaseByKey(1, 4));
        for (const char* t : tablas) EXPECT_EQ(filas(t), 0) << t;
        // The group again for the next case.
        for (const char* t : tablas) peer.ExecSql(QString("INSERT INTO %1 SELECT * FROM copia_%1").arg(t));
    }
}

TEST_F(DtmVestrelPeerWriteTest, RequisitionControlRowIsApplied) {
    // The caller passes company, two codes, the user and the document number; the other columns
    // checked below are filled in without it.
    EXPECT_TRUE(dtm->AddRequisicionToControlTable(1, "GS01", "RQ0001", "ADMIN", 2025000123));
    // Read from the peer's database, so the row was really applied and does not exist only in the
    // client dataset. "A" and "S" are not among the arguments, and the document number comes back
    // as a floating-point value.
    EXPECT_EQ(peer.QueryRow("SELECT ACT_USUA, ACT_ESTA, RQP_USGD, RAD_DOCU FROM GN_RPUSG WHERE COD_EMPR = 1 AND COD_REQS = 'RQ0001'"),
              (QVariantList{QString("ADMIN"), QString("A"), QString("S"), 2025000123.0}));
    // The dataset stays open after the row has been applied.
    EXPECT_TRUE(dtm->SClntDtStGnRpUsg->Active());
}

}  // namespace
