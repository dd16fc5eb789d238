// Navigator enabling over the dataset's states, and its delete confirmation.
#include "controls/KNavegador.h"
#include "dataset/DBClient.h"
#include "core/Application.h"
#include "core/Dialogs.h"
#include <gtest/gtest.h>

namespace {

// The navigator is wired to the source before any rows exist, so every test watches it react to
// changes and not to a state it found at the start.
class NavigatorStates : public ::testing::Test {
public:
    void SetUp() override {
        cds.FieldDefs.Add("COD", TFieldType::ftInteger);
        cds.FieldDefs.Add("NOM", TFieldType::ftString, 20);
        cds.CreateDataSet();
        src.SetDataSet(&cds);
        nav.SetDataSource(&src);
    }
    // Appends rows numbered from 1 with names n1, n2 and so on. Merging the log clears the pending
    // changes, which would otherwise enable the two update buttons, and the cursor ends on the
    // first row.
    void Fill(int rows) {
        for (int i = 1; i <= rows; ++i) cds.AppendRecord({i, QString("n%1").arg(i)});
        cds.MergeChangeLog();
        cds.First();
    }
    // The enabled buttons as a string of 12 letters: 'x' enabled, '.' disabled.
    QString Pattern() const {
        // Builds the string in button order, so a mismatch shows at once which position is wrong.
        QString s;
        for (int i = 0; i < kNavButtonCount; ++i) s += nav.Buttons(i)->isEnabled() ? 'x' : '.';
        return s;
    }
    // The navigator goes first on destruction, then the source, then the dataset.
    TClientDataSet cds;
    TDataSource src;
    TKNavegador nav;
};

//                    first prior next last ins del edit post cancel refresh apply cancelUpd
// Pattern letters:     0     1     2    3   4   5   6    7    8      9      10    11

TEST_F(NavigatorStates, EnablingFollowsTheDataset) {
    // Each case brings the dataset into one state and compares all twelve buttons. For example,
    // the first of three rows gives "..xxxxx..x..": no way back, but next, last, insert, delete,
    // edit and refresh are on.
    struct Case {
        const char* name;
        std::function<void(NavigatorStates&)> act;
        const char* pattern;
    };
    const Case cases[] = {
        {"closed", [](NavigatorStates& t) { t.cds.Close(); }, "............"},
        {"empty", [](NavigatorStates&) {}, "....x.x..x.."},
        {"first of three", [](NavigatorStates& t) { t.Fill(3); }, "..xxxxx..x.."},
        {"middle", [](NavigatorStates& t) { t.Fill(3); t.cds.Next(); }, "xxxxxxx..x.."},
        {"last", [](NavigatorStates& t) { t.Fill(3); t.cds.Last(); }, "xx..xxx..x.."},
        {"editing", [](NavigatorStates& t) { t.Fill(3); t.cds.Next(); t.cds.Edit(); }, "xxxxxx.xxx.."},
        {"inserting", [](NavigatorStates& t) { t.Fill(3); t.cds.Append(); }, "xx..xx.xxx.."},
        {"pending change",
         [](NavigatorStates& t) {
             // The post leaves a change in the log, which turns on the last two buttons. The
             // return to the first row keeps the rest equal to the "first of three" case.
             t.Fill(3);
             t.cds.Edit();
             t.cds.FieldByName("NOM")->SetAsString("z");
             t.cds.Post();
             t.cds.First();
         },
         "..xxxxx..xxx"},
        {"read only",
         [](NavigatorStates& t) {
             // The rows are added before the dataset becomes read-only. Movement stays possible on
             // the middle row, but even refresh is off.
             t.Fill(3);
             t.cds.ReadOnly = true;
             t.cds.Next();
         },
         "xxxx........"},
        {"disabled source", [](NavigatorStates& t) { t.Fill(3); t.src.SetEnabled(false); }, "............"},
    };
    for (const auto& c : cases) {
        // Undoes what the previous case left behind: read-only flag, disabled source, rows and
        // edit state. The dataset is recreated empty, so each action starts from the same point.
        cds.Close();
        cds.ReadOnly = false;
        src.SetEnabled(true);
        cds.CreateDataSet();
        nav.UpdateButtons();
        c.act(*this);
        EXPECT_EQ(Pattern().toStdString(), c.pattern) << c.name;
    }
}

// Drives the dataset through clicks alone and checks that each reaches the matching operation,
// ending with the posted change taken back.
TEST_F(NavigatorStates, ButtonsMoveAndEdit) {
    Fill(3);
    nav.Buttons(nbLast)->click();
    EXPECT_EQ(cds.RecNo(), 3);
    nav.Buttons(nbPrior)->click();
    EXPECT_EQ(cds.RecNo(), 2);
    nav.Buttons(nbEdit)->click();
    EXPECT_EQ(cds.State(), dsEdit);
    cds.FieldByName("NOM")->SetAsString("cambio");
    nav.Buttons(nbPost)->click();
    EXPECT_EQ(cds.State(), dsBrowse);
    EXPECT_EQ(cds.FieldByName("NOM")->AsString(), "cambio");
    EXPECT_GT(cds.ChangeCount(), 0);
    nav.Buttons(nbCancelUpdates)->click();
    EXPECT_EQ(cds.ChangeCount(), 0);
    // Cancelling the updates may move the cursor, so the row is looked up again before its old
    // name is checked.
    cds.Locate("COD", 2);
    EXPECT_EQ(cds.FieldByName("NOM")->AsString(), "n2");
}

TEST_F(NavigatorStates, DeleteAsksFirstUnlessConfirmationIsOff) {
    // The three cases are a refusal, a consent and no question at all. With confirmation off the
    // queued cancel is not consulted: the row goes and no message is recorded.
    struct Case {
        bool confirm;
        int answer;
        int rowsLeft;
        int messages;
    } cases[] = {{true, mrCancel, 3, 1}, {true, mrOk, 2, 1}, {false, mrCancel, 2, 0}};
    for (const auto& c : cases) {
        cds.Close();
        cds.CreateDataSet();
        Fill(3);
        nav.ConfirmDelete = c.confirm;
        // Takes the place of the dialog for this round, answering from its queue and recording
        // each request.
        TRecordingResponder responder;
        responder.Push(c.answer);
        nav.Buttons(nbDelete)->click();
        EXPECT_EQ(cds.RecordCount(), c.rowsLeft) << c.confirm << " " << c.answer;
        ASSERT_EQ(int(responder.Requests().size()), c.messages);
        if (c.messages) {
            EXPECT_EQ(responder.Requests()[0].text, "Delete record?");
            EXPECT_EQ(responder.Requests()[0].type, TMsgDlgType::mtConfirmation);
        }
    }
}

// The record number inside each event shows the order: the first fires on record 1, before the
// move, and the second on record 2, after it. The button number 2 is the one for next.
TEST_F(NavigatorStates, ClickEventsAroundTheAction) {
    Fill(2);
    QStringList seen;
    nav.BeforeAction = [&](TDBNavigator*, TNavigateBtn b) { seen << QString("before %1 rec %2").arg(int(b)).arg(cds.RecNo()); };
    nav.OnClick = [&](TDBNavigator*, TNavigateBtn b) { seen << QString("click %1 rec %2").arg(int(b)).arg(cds.RecNo()); };
    nav.Buttons(nbNext)->click();
    EXPECT_EQ(seen, (QStringList{"before 2 rec 1", "click 2 rec 2"}));
}

}  // namespace

namespace {

// Covers the source deleted under the navigator, then the navigator detached from a second source.
// In both cases the insert button must go from enabled to disabled.
TEST(NavigatorLifetime, SourceOrDatasetGoingFirstLeavesButtonsDisabled) {
    TKNavegador nav;
    {
        TClientDataSet cds;
        cds.FieldDefs.Add("COD", TFieldType::ftInteger);
        cds.CreateDataSet();
        auto* src = new TDataSource;
        src->SetDataSet(&cds);
        nav.SetDataSource(src);
        EXPECT_TRUE(nav.Buttons(nbInsert)->isEnabled());
        // Deleting the source must clear the navigator's pointer to it, or the next read of that
        // pointer would reach freed memory.
        delete src;
        EXPECT_EQ(nav.DataSource(), nullptr);
        EXPECT_FALSE(nav.Buttons(nbInsert)->isEnabled());
        TDataSource src2;
        src2.SetDataSet(&cds);
        nav.SetDataSource(&src2);
        EXPECT_TRUE(nav.Buttons(nbInsert)->isEnabled());
        nav.SetDataSource(nullptr);
    }
    // By now the dataset has gone too, so the click has to find no target and do nothing.
    nav.Buttons(nbFirst)->click();  // nothing to act on: no effect
    for (int i = 0; i < kNavButtonCount; ++i) EXPECT_FALSE(nav.Buttons(i)->isEnabled());
}

TEST(NavigatorLifetime, AFailingActionReachesTheErrorHandOff) {
    TClientDataSet cds;
    cds.FieldDefs.Add("COD", TFieldType::ftInteger);
    cds.CreateDataSet();
    TDataSource src;
    src.SetDataSet(&cds);
    TKNavegador nav;
    nav.SetDataSource(&src);
    QStringList handed;
    // The handler is global. It is put back after the click because the replacement refers to a
    // local list that ends with this test.
    auto saved = Application.OnException;
    Application.OnException = [&](const Exception& e) { handed << e.Message(); };
    // Throws before the insert takes place, which is why the dataset must still be browsing at the
    // end. The exception has to stop at the click and reach the application's handler.
    nav.BeforeAction = [](TDBNavigator*, TNavigateBtn) { throw EDatabaseError("no se puede"); };
    nav.Buttons(nbInsert)->click();
    Application.OnException = saved;
    EXPECT_EQ(handed, QStringList{"no se puede"});
    EXPECT_EQ(cds.State(), dsBrowse);
}

}  // namespace
