/*
 * Checks the dialog layer without opening a window. While a TRecordingResponder exists, dialog,
 * file and process calls are stored as requests and answered from its queue in the order pushed,
 * so answers must be queued before the call. These tests have no fixture, and a changed
 * Application.Title has to be restored by hand.
 */
#include "core/Application.h"
#include "core/Dialogs.h"

#include <gtest/gtest.h>

namespace {

// A "\r\n" pair counts as one break and a lone "\r" as one of its own, so "\r\r" gives two line
// breaks and the pair gives one.
TEST(DisplayText, LoneCarriageReturnIsALineBreak) {
    const struct { const char* in; const char* shown; } cases[] = {
        {"CorvanE\rVerifique", "CorvanE\nVerifique"},
        {"a\r\nb", "a\nb"},
        {"a\nb", "a\nb"},
        {"fin\r", "fin\n"},
        {"\r\r", "\n\n"},
        {"sin salto", "sin salto"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayText(QString::fromUtf8(c.in)), QString::fromUtf8(c.shown)) << c.in;
}

TEST(DialogService, RecordsTextsAsGivenAndAnswersInTurn) {
    TRecordingResponder r;
    r.Push(mrNo);
    r.Push(mrCancel);
    Application.Title = QStringLiteral("Vestrel");
    // Even a plain message uses up an answer, here mrNo. The question after it therefore gets
    // mrCancel, and the third call finds the queue empty and gets mrOk.
    ShowMessage(QStringLiteral("uno\rdos"));  // answered by the first queued answer
    EXPECT_EQ(MessageDlg(QStringLiteral("¿Seguro?"), TMsgDlgType::mtConfirmation, mbYes | mbNo), mrCancel);
    EXPECT_EQ(MessageDlg(QStringLiteral("cola vacía"), TMsgDlgType::mtWarning, mbOK), mrOk);
    ASSERT_EQ(r.Requests().size(), 3u);
    // The record keeps the raw "\r", so the conversion done by DisplayText does not reach the
    // stored text.
    EXPECT_EQ(r.Texts(), (QStringList{QStringLiteral("uno\rdos"), QStringLiteral("¿Seguro?"),
                                      QStringLiteral("cola vacía")}));
    EXPECT_EQ(r.Requests()[0].caption, QStringLiteral("Vestrel"));
    EXPECT_EQ(r.Requests()[1].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(r.Requests()[1].buttons, TMsgDlgButtons(mbYes | mbNo));
    // MessageDlg takes its caption from the dialog type, while ShowMessage above used the
    // application title.
    EXPECT_EQ(r.Requests()[2].caption, QStringLiteral("Warning"));
    // The title is global and would otherwise carry over into later tests.
    Application.Title.clear();
}

TEST(DialogService, MessageBoxFlagsChooseIconAndButtons) {
    // The low hex digit picks the buttons and the next one the icon: 0x04 | 0x30 is 0x34, which
    // gives Yes and No with a warning icon.
    const struct { unsigned flags; TMsgDlgType type; TMsgDlgButtons buttons; } cases[] = {
        {0x00, TMsgDlgType::mtCustom, mbOK},
        {0x10, TMsgDlgType::mtError, mbOK},
        {0x01 | 0x20, TMsgDlgType::mtConfirmation, mbOK | mbCancel},
        {0x04 | 0x30, TMsgDlgType::mtWarning, mbYes | mbNo},
        {0x03 | 0x40, TMsgDlgType::mtInformation, mbYes | mbNo | mbCancel},
    };
    for (const auto& c : cases) {
        TRecordingResponder r;
        r.Push(mrYes);
        // The queued mrYes comes back even where OK is the sole button, so the responder does not
        // match answers against the buttons offered.
        EXPECT_EQ(MessageBox(QStringLiteral("t"), QStringLiteral("Notas"), c.flags), mrYes);
        ASSERT_EQ(r.Requests().size(), 1u);
        EXPECT_EQ(r.Requests()[0].type, c.type) << c.flags;
        EXPECT_EQ(r.Requests()[0].buttons, c.buttons) << c.flags;
        EXPECT_EQ(r.Requests()[0].caption, QStringLiteral("Notas"));
    }
}

TEST(DialogService, FileDialogsGiveTheChosenNameOnlyWhenAccepted) {
    TRecordingResponder r;
    r.Push(mrOk, QStringLiteral("/tmp/a.pdf"));
    r.Push(mrCancel);
    QString name = QStringLiteral("previo.pdf");
    EXPECT_TRUE(OpenFileDialog(name, QStringLiteral("PDF (*.pdf)|*.pdf"), QStringLiteral("Abrir")));
    EXPECT_EQ(name, QStringLiteral("/tmp/a.pdf"));
    // A cancelled dialog must leave the variable alone: name keeps the path from the first dialog
    // and is not cleared.
    EXPECT_FALSE(SaveFileDialog(name, QStringLiteral("Texto|*.txt"), QStringLiteral("txt")));
    EXPECT_EQ(name, QStringLiteral("/tmp/a.pdf"));
    ASSERT_EQ(r.Requests().size(), 2u);
    EXPECT_EQ(r.Requests()[0].kind, TDialogRequest::OpenFile);
    EXPECT_EQ(r.Requests()[0].filter, QStringLiteral("PDF (*.pdf)|*.pdf"));
    EXPECT_EQ(r.Requests()[1].kind, TDialogRequest::SaveFile);
    EXPECT_EQ(r.Requests()[1].defaultExt, QStringLiteral("txt"));
}

TEST(DialogService, ShellOpenAndProcessStartAreRecordedNotRun) {
    TRecordingResponder r;
    // For these calls the queued number stands for success: 1 comes back as true and 0 as false.
    r.Push(1);
    r.Push(0);
    EXPECT_TRUE(ShellOpen(QStringLiteral("/tmp/x.pdf")));
    EXPECT_FALSE(StartProcess(QStringLiteral("hh"), {QStringLiteral("ayuda.chm")}));
    ASSERT_EQ(r.Requests().size(), 2u);
    EXPECT_EQ(r.Requests()[0].target, QStringLiteral("/tmp/x.pdf"));
    EXPECT_EQ(r.Requests()[1].arguments, QStringList{QStringLiteral("ayuda.chm")});
    // Opened targets and started programs are requests without message text, so they add nothing
    // to Texts.
    EXPECT_TRUE(r.Texts().isEmpty());
}

// Responders nest: the newest one gets the requests, and its destructor hands the role back to the
// one before. They must therefore be destroyed in reverse order of creation, which block scope
// ensures.
TEST(DialogService, RemovingTheResponderRestoresTheOneBefore) {
    {
        TRecordingResponder outer;
        {
            TRecordingResponder inner;
            ShowMessage(QStringLiteral("interno"));
            EXPECT_EQ(inner.Texts(), QStringList{QStringLiteral("interno")});
        }
        ShowMessage(QStringLiteral("externo"));
        EXPECT_EQ(outer.Texts(), QStringList{QStringLiteral("externo")});
    }
    // Holds if no other responder is alive, so a test that left one behind would be noticed here.
    EXPECT_FALSE(TDialogService::Instance().HasResponder());
}

}  // namespace
