// The client dataset against an in-process server: what it asks for, the
// change log, the delta it sends, and the reconcile actions.
#include "dataset/DBClient.h"
#include "dataset/ReconcileError.h"
#include "core/Dialogs.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A provider over one table keyed by its first column.
struct FakeServer : IAppServer {
    // Handed out on every open and not changed by an apply, so a reopened dataset reads the
    // original rows again.
    TDataPacket table;
    std::vector<TDelta> applied;
    // Each entry gives the index of the refused row in the delta, a message, an error code and the
    // values the server holds for that row.
    std::vector<TApplyError> reject;       // answered to the next apply
    QString lastProvider, lastCommand;
    std::vector<TParamValue> lastParams;
    int opens = 0;

    QVariant Call(const QString&, QVariantList&) override { return {}; }
    TDataPacket GetRecords(const QString& provider, const std::vector<TParamValue>& params,
                           const QString& commandText) override {
        ++opens;
        lastProvider = provider;
        lastParams = params;
        lastCommand = commandText;
        return table;
    }
    // The error limit is ignored here, so what happens when it is exceeded is decided by the
    // client dataset alone.
    std::vector<TApplyError> ApplyUpdates(const QString&, const TDelta& delta, int) override {
        applied.push_back(delta);
        // The refusals are handed out once and the list is left empty. A test that wants a second
        // refusal has to fill it again.
        return std::exchange(reject, {});
    }
};

TDataPacket Table() {
    TDataPacket p;
    p.fields = {{"COD", TFieldType::ftInteger, 0, true, true}, {"NOM", TFieldType::ftString, 20}};
    p.rows = {{1, QString("uno")}, {2, QString("dos")}, {3, QString("tres")}};
    return p;
}

struct ClientFixture : ::testing::Test {
    // Declared before the dataset, so it is destroyed after it and the dataset's server pointer
    // stays valid throughout.
    FakeServer server;
    TClientDataSet ds{nullptr};
    void SetUp() override {
        server.table = Table();
        ds.Name = "cdsTabla";
        ds.ProviderName = "DtsPTemporal";
        ds.SetAppServer(&server);
    }
};

TEST_F(ClientFixture, OpenSendsProviderParamsAndCommandText) {
    ds.SetCommandText("SELECT * FROM T WHERE COD > :P_MIN AND NOM <> :P_NOM OR COD = :P_MIN");
    // P_MIN appears twice in the text but makes one parameter. The order is that of first
    // appearance, so index 0 is P_MIN and index 1 is P_NOM, and both exist before the dataset is
    // opened.
    ASSERT_EQ(ds.Params.Count(), 2);
    ds.Params.ParamByName("P_MIN").SetAsInteger(0);
    ds.Params[1].SetAsString("x");
    ds.Open();
    EXPECT_EQ(server.lastProvider, "DtsPTemporal");
    EXPECT_EQ(server.lastCommand, ds.CommandText());
    ASSERT_EQ(server.lastParams.size(), 2u);
    EXPECT_EQ(server.lastParams[0].name, "P_MIN");
    EXPECT_EQ(server.lastParams[1].value.toString(), "x");
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.FieldByName("NOM")->Size(), 20);
    // The pointer is kept across Close and Open, because code that holds on to field pointers
    // depends on the objects staying the same.
    TField* cod = ds.FieldByName("COD");
    ds.Close();
    ds.Open();
    EXPECT_EQ(ds.FieldByName("COD"), cod) << "default fields survive a reopen of the same layout";
}

TEST_F(ClientFixture, NoProviderAndNoDataIsAnError) {
    TClientDataSet bare(nullptr);
    EXPECT_THROW(bare.Open(), EDatabaseError);
    // A provider name alone is not enough: the second failure comes from having no server to ask.
    bare.ProviderName = "X";
    EXPECT_THROW(bare.Open(), EDatabaseError) << "no server";
}

TEST_F(ClientFixture, DeltaLocatesByTheOldKeyAfterTheKeyWasEdited) {
    ds.Open();
    ds.Locate("COD", 2);
    ds.Edit();
    ds.FieldByName("COD")->SetAsInteger(20);
    ds.Post();
    ds.Edit();
    ds.FieldByName("NOM")->SetAsString("veinte");
    ds.Post();  // a second change of the same record: one entry, first originals kept
    ds.Append();
    ds.FieldByName("COD")->SetAsInteger(4);
    ds.Post();
    ds.Locate("COD", 3);
    ds.Delete();
    // Four operations leave three entries, since both edits of record 2 share one. The delta lists
    // them in the order they entered the log: modify, insert, delete.
    EXPECT_EQ(ds.ChangeCount(), 3);
    // A limit of -1 accepts any number of errors. The result is the number of refused rows, so 0
    // means the whole delta went through and the log is emptied.
    EXPECT_EQ(ds.ApplyUpdates(-1), 0);
    EXPECT_EQ(ds.ChangeCount(), 0);
    ASSERT_EQ(server.applied.size(), 1u);
    const TDelta& d = server.applied[0];
    ASSERT_EQ(d.rows.size(), 3u);
    EXPECT_EQ(d.rows[0].kind, TDeltaRow::Modify);
    // The key went from 2 to 20, and the server still stores 2. Without the old value it could not
    // find the row.
    EXPECT_EQ(d.rows[0].oldValues[0].toInt(), 2);
    EXPECT_EQ(d.rows[0].oldValues[1].toString(), "dos");
    EXPECT_EQ(d.rows[0].newValues[0].toInt(), 20);
    EXPECT_EQ(d.rows[0].newValues[1].toString(), "veinte");
    EXPECT_EQ(d.rows[1].kind, TDeltaRow::Insert);
    EXPECT_EQ(d.rows[1].newValues[0].toInt(), 4);
    // A column left empty in an inserted row arrives as null. In a modified row an untouched
    // column arrives as unassigned instead.
    EXPECT_TRUE(VarIsNull(d.rows[1].newValues[1]));
    EXPECT_EQ(d.rows[2].kind, TDeltaRow::Delete);
    EXPECT_EQ(d.rows[2].oldValues[0].toInt(), 3);
}

TEST_F(ClientFixture, UnchangedColumnsTravelAsUnassignedAndNoOpEditsAreNotSent) {
    ds.Open();
    ds.Edit();
    ds.FieldByName("NOM")->SetAsString("UNO");
    ds.Post();
    ds.Next();
    ds.Edit();
    ds.FieldByName("NOM")->SetAsString("dos");  // same value
    ds.Post();
    // The edit that changed nothing is still in the log at this point. It is left out when the
    // delta is built, so two changes become one row, and the apply clears both.
    EXPECT_EQ(ds.ChangeCount(), 2);
    ds.ApplyUpdates(-1);
    ASSERT_EQ(server.applied.at(0).rows.size(), 1u);
    // COD was not touched, so its new value is an invalid variant. A null there would instead mean
    // that the column is to be emptied.
    EXPECT_FALSE(server.applied[0].rows[0].newValues[0].isValid());
    EXPECT_EQ(ds.ChangeCount(), 0);
}

TEST_F(ClientFixture, InsertThenDeleteLeavesNothingToSend) {
    ds.Open();
    ds.Append();
    ds.FieldByName("COD")->SetAsInteger(9);
    ds.Post();
    // Post leaves the cursor on the new record, so this deletes the row just added. The server
    // never knew it, so the two changes cancel out.
    ds.Delete();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.ApplyUpdates(-1), 0);
    // The server is not called at all, rather than being sent an empty delta.
    EXPECT_TRUE(server.applied.empty());
}

TEST_F(ClientFixture, CancelUpdatesRestoresWhatWasRead) {
    ds.Open();
    ds.Edit();
    ds.FieldByName("NOM")->SetAsString("cambiado");
    ds.Post();
    // One change of each kind is made: record 1 modified, record 3 deleted and a new one added.
    // Undoing them has to bring "tres" back in its old place as well.
    ds.Last();
    ds.Delete();
    ds.Append();
    ds.FieldByName("COD")->SetAsInteger(7);
    ds.Post();
    EXPECT_EQ(ds.ChangeCount(), 3);
    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    QStringList names;
    for (ds.First(); !ds.Eof(); ds.Next()) names << ds.FieldByName("NOM")->AsString();
    EXPECT_EQ(names.join(','), "uno,dos,tres");
}

TEST_F(ClientFixture, OldValueIsTheValueAsRead) {
    ds.Open();
    ds.Edit();
    ds.FieldByName("NOM")->SetAsString("otro");
    EXPECT_EQ(ds.FieldByName("NOM")->OldValue().toString(), "uno");
    ds.Post();
    // Posting moves the new text into the record but not into the old value, which stays at what
    // the server delivered.
    EXPECT_EQ(ds.FieldByName("NOM")->OldValue().toString(), "uno");
    EXPECT_EQ(ds.UpdateStatus(), usModified);
}

struct ReconcileCase {
    TReconcileAction action;
    // How many entries the log still holds after the apply in which the row was refused.
    int changesLeft;
    const char* nameAfter;   // NOM of record 1 after the apply
};

std::string ActionName(const ::testing::TestParamInfo<ReconcileCase>& i) {
    // Indexed by the numeric value of the action, so the order must follow the enum. GoogleTest
    // also requires these names to be unique and alphanumeric.
    static const char* const names[] = {"Skip", "Abort", "Merge", "Correct", "Cancel", "Refresh"};
    return names[i.param.action];
}

// Joining the parameter interface to the existing fixture keeps its server and dataset setup for
// each action.
class ReconcileActions : public ClientFixture, public ::testing::WithParamInterface<ReconcileCase> {};

TEST_P(ReconcileActions, ActOnTheRefusedRow) {
    const ReconcileCase c = GetParam();
    ds.Open();
    ds.Edit();
    ds.FieldByName("NOM")->SetAsString("mio");
    ds.Post();
    // The delta has a single row, so index 0 is the edit made above. The last part is the row as
    // the server now has it, with a name that differs from both the old and the new one.
    server.reject = {{0, "Violación de llave", 19, {1, QString("servidor")}}};
    int calls = 0;
    // Starts at a value the test does not expect, so a handler that never ran could not pass for
    // ukModify.
    TUpdateKind kind = ukInsert;
    ds.OnReconcileError = [&](TDataSet* row, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
        ++calls;
        kind = k;
        EXPECT_EQ(e.Message(), "Violación de llave");
        EXPECT_EQ(e.ErrorCode, 19);
        // The handler's dataset shows the refused row: the current value is the user's edit and
        // the old value is what was read.
        EXPECT_EQ(row->FieldByName("NOM")->AsString(), "mio");
        EXPECT_EQ(row->FieldByName("NOM")->OldValue().toString(), "uno");
        if (c.action == raCorrect) {
            row->Edit();
            row->FieldByName("NOM")->SetAsString("corregido");
        }
        a = c.action;
    };
    // The refused row counts as one error whatever the handler decides.
    EXPECT_EQ(ds.ApplyUpdates(-1), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(kind, ukModify);
    EXPECT_EQ(ds.ChangeCount(), c.changesLeft);
    ds.First();
    EXPECT_EQ(ds.FieldByName("NOM")->AsString(), c.nameAfter);
    // Merging keeps "mio" but takes the server's row as the new original. The second apply
    // therefore sends "servidor" as the old value, where the first one sent "uno".
    if (c.action == raMerge) {
        ds.ApplyUpdates(-1);
        EXPECT_EQ(server.applied.back().rows[0].oldValues[1].toString(), "servidor");
    }
}

// Skip, abort, merge and correct leave the change waiting in the log. Cancel drops it and goes
// back to "uno", and refresh drops it and takes over "servidor".
INSTANTIATE_TEST_SUITE_P(All, ReconcileActions,
                         ::testing::Values(ReconcileCase{raSkip, 1, "mio"}, ReconcileCase{raAbort, 1, "mio"},
                                           ReconcileCase{raCancel, 0, "uno"}, ReconcileCase{raRefresh, 0, "servidor"},
                                           ReconcileCase{raMerge, 1, "mio"}, ReconcileCase{raCorrect, 1, "corregido"}),
                         ActionName);

TEST_F(ClientFixture, ExceedingMaxErrorsKeepsEveryRowInTheLog) {
    ds.Open();
    for (int i = 0; i < 2; ++i) {
        // Record numbers start at 1 while delta rows start at 0, so record 2 is the row refused
        // below.
        ds.SetRecNo(i + 1);
        ds.Edit();
        ds.FieldByName("NOM")->SetAsString("x" + QString::number(i));
        ds.Post();
    }
    server.reject = {{1, "no", 0, {}}};
    // One error exceeds a limit of 0, so no row leaves the log, although only the second was
    // refused.
    EXPECT_EQ(ds.ApplyUpdates(0), 1);
    EXPECT_EQ(ds.ChangeCount(), 2) << "the server rolled back the row that had succeeded too";
    server.reject = {{1, "no", 0, {}}};
    EXPECT_EQ(ds.ApplyUpdates(-1), 1);
    // Without a limit the first row is accepted and leaves the log, and only the refused one
    // stays.
    EXPECT_EQ(ds.ChangeCount(), 1);
}

TEST_F(ClientFixture, ReconcileDialogAnswersThroughTheDialogService) {
    ds.Open();
    ds.Edit();
    ds.FieldByName("NOM")->SetAsString("mio");
    ds.Post();
    TRecordingResponder responder;
    // ReconcileResult turns an action into a modal result that the dialog translates back. A plain
    // mrOk comes back as raSkip and mrCancel as raAbort.
    const struct { int answer; TReconcileAction expected; } cases[] = {
        {ReconcileResult(raRefresh), raRefresh}, {mrOk, raSkip}, {mrCancel, raAbort}};
    for (const auto& c : cases) {
        // Requests pile up in the responder, so without clearing it the count of one would fail
        // from the second case on.
        responder.Clear();
        responder.Push(c.answer);
        EReconcileError e("fallo");
        EXPECT_EQ(HandleReconcileError(&ds, ukModify, e), c.expected);
        ASSERT_EQ(responder.Requests().size(), 1u);
        EXPECT_EQ(responder.Requests()[0].kind, TDialogRequest::ModalForm);
        EXPECT_EQ(responder.Requests()[0].formClass, "TReconcileErrorForm");
        EXPECT_EQ(responder.Requests()[0].caption, "Update Error - Modified");
    }
}

TEST(ClientDataSetMemory, DataCopiesAndXmlRoundTrip) {
    TClientDataSet a(nullptr);
    a.FieldDefs.Add("COD", TFieldType::ftSmallint);
    a.FieldDefs.Add("NOM", TFieldType::ftWideString, 10);
    a.FieldDefs.Add("FIJ", TFieldType::ftFixedChar, 3);
    a.FieldDefs.Add("FEC", TFieldType::ftDateTime);
    a.FieldDefs.Add("VAL", TFieldType::ftFloat);
    a.FieldDefs.Add("OK", TFieldType::ftBoolean);
    a.FieldDefs.Add("MEM", TFieldType::ftMemo);
    a.FieldDefs.Add("BIN", TFieldType::ftBlob);
    a.CreateDataSet();
    // The values are picked to break a careless writer: XML special characters, accents, a leap
    // day, a fraction with no exact binary form, a line break and a zero byte. The byte array
    // needs its length, as the literal would otherwise end at its leading zero.
    a.AppendRecord({1, QString("Año <&>\""), QString("A"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)), 0.1,
                    true, QString("línea 1\r\nlínea 2"), QByteArray("\x00\xff", 2)});
    // The seven values not given stay null.
    a.AppendRecord({2});
    TClientDataSet b(nullptr);
    b.CopyFrom(&a);
    EXPECT_EQ(b.RecordCount(), 2);
    // The copy starts with an empty change log, although its rows were appended by hand in the
    // source.
    EXPECT_EQ(b.ChangeCount(), 0);

    const QString xml = a.XMLData();
    // Wide strings give their width in bytes, so 10 characters become 20. Fixed strings are padded
    // to their size, and null fields are left out of the row, so the second one carries just COD.
    for (const char* piece : {"<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>",
                              "<FIELD attrname=\"COD\" fieldtype=\"i2\"/>",
                              "<FIELD attrname=\"NOM\" fieldtype=\"string.uni\" WIDTH=\"20\"/>",
                              "<FIELD attrname=\"FIJ\" fieldtype=\"string\" SUBTYPE=\"FixedChar\" WIDTH=\"3\"/>",
                              "<FIELD attrname=\"MEM\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>",
                              "<ROW COD=\"1\" NOM=\"Año &lt;&amp;&gt;&quot;\" FIJ=\"A  \" FEC=\"20240229T23:59:58000\"",
                              "OK=\"TRUE\"", "<ROW COD=\"2\"/>"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(piece))) << piece << "\n" << xml.toStdString();

    QTemporaryDir dir;
    const QString file = dir.filePath("datos.xml");
    a.SaveToFile(file);
    TClientDataSet c(nullptr);
    // The target has no field definitions of its own; the layout comes from the file.
    c.LoadFromFile(file);
    ASSERT_EQ(c.RecordCount(), 2);
    ASSERT_EQ(c.FieldCount(), 8);
    a.First();
    for (int i = 0; i < a.FieldCount(); ++i) {
        EXPECT_EQ(c.Fields()[i]->DataType(), a.Fields()[i]->DataType()) << i;
        EXPECT_EQ(c.Fields()[i]->Value(), a.Fields()[i]->Value()) << i;
    }
    c.Next();
    // Starts at 1 because COD is the one field the second record has.
    for (int i = 1; i < c.FieldCount(); ++i) EXPECT_TRUE(c.Fields()[i]->IsNull()) << i;
    EXPECT_EQ(c.Fields()[2]->Size(), 3);
}

}  // namespace
