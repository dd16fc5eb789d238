// The data-bound code combo box over an in-memory dataset.
#include "controls/Kdbcmcod.h"
#include "dataset/DBClient.h"
#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// Five records cover the cases a code can be in: 1, 7, null, 0 and 2, against the known codes 0, 1
// and 2. The 7 and the null have no item to show.
class DBCmbCodigo : public ::testing::Test {
protected:
    void SetUp() override {
        cds.FieldDefs.Add("COD_NOTA", TFieldType::ftInteger);
        cds.FieldDefs.Add("PRI_ALER", TFieldType::ftString, 1);
        cds.CreateDataSet();
        const QVariant values[] = {QString("1"), QString("7"), Null(), QString("0"), QString("2")};
        int n = 0;
        for (const QVariant& v : values) cds.AppendRecord({++n, v});
        // Folds the appended rows into the base data, so that a later change count of 0 means the
        // combo box wrote nothing.
        cds.MergeChangeLog();
        cds.First();
        src.SetDataSet(&cds);
        cmb.SetItems({"Alta", "Media", "Baja"});
        // Codes pair with items by position: field value "1" is at index 1 and shows "Media".
        cmb.SetCodigos({"0", "1", "2"});
        cmb.SetDataField("PRI_ALER");
        cmb.SetDataSource(&src);
    }
    // The combo box is destroyed first, then the source, then the dataset, so each link goes
    // before its target.
    TClientDataSet cds;
    TDataSource src;
    TDBCmbCodigoBox cmb;
};

// Moving through the records must update the box without marking the dataset as edited, as a
// selection change set by the program could otherwise look like a choice by the user.
TEST_F(DBCmbCodigo, ShowsTheItemOfTheFieldsCodeWhileScrolling) {
    struct Row {
        int index;
        const char* text;
    } rows[] = {{1, "Media"}, {-1, ""}, {-1, ""}, {0, "Alta"}, {2, "Baja"}};
    int n = 0;
    for (cds.First(); !cds.Eof(); cds.Next(), ++n) {
        EXPECT_EQ(cmb.currentIndex(), rows[n].index) << "record " << n + 1;
        EXPECT_EQ(cmb.currentText(), QString(rows[n].text)) << "record " << n + 1;
        EXPECT_EQ(cds.State(), dsBrowse) << "showing a record must not start an edit";
    }
    EXPECT_EQ(cds.ChangeCount(), 0);
}

// A choice puts the dataset in edit at once, but the code waits in the control until a post or a
// loss of focus. Both ways out are tried, on different records.
TEST_F(DBCmbCodigo, AChoiceReachesTheFieldOnPostOrExit) {
    cmb.ChooseItem(2);
    EXPECT_EQ(cds.State(), dsEdit);
    EXPECT_EQ(cmb.currentText(), "Baja");
    EXPECT_EQ(cds.FieldByName("PRI_ALER")->AsString(), "1") << "written on exit or post, not on the choice";
    cds.Post();
    EXPECT_EQ(cds.FieldByName("PRI_ALER")->AsString(), "2");
    EXPECT_EQ(cmb.currentText(), "Baja");

    cds.Next();  // "7": nothing selected
    cmb.ChooseItem(0);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // Sent straight to the control, so the test needs neither a window nor real focus.
    QApplication::sendEvent(&cmb, &out);
    EXPECT_EQ(cds.FieldByName("PRI_ALER")->AsString(), "0");
}

TEST_F(DBCmbCodigo, ReplacingTheCodesReselects) {
    // The same codes reversed: "1" stays at index 1, and "0" moves from index 0 to index 2. The
    // selection has to be worked out again from the field, not kept by its old index.
    cmb.SetCodigos({"2", "1", "0"});
    EXPECT_EQ(cmb.currentIndex(), 1);  // "1"
    cds.SetRecNo(4);
    EXPECT_EQ(cmb.currentIndex(), 2);  // "0" is now the third code
    cmb.SetCodigos({"5"});
    EXPECT_EQ(cmb.currentIndex(), -1);
    EXPECT_EQ(cds.State(), dsBrowse);
}

TEST_F(DBCmbCodigo, ItemWithoutCodeStoresEmpty) {
    // One code fewer than items. Index 2 still shows "Baja" but has no partner, so posting stores
    // an empty string in place of the old "1".
    cmb.SetCodigos({"0", "1"});
    cmb.ChooseItem(2);
    cds.Post();
    EXPECT_TRUE(cds.FieldByName("PRI_ALER")->AsString().isEmpty());
}

// The visible index has already moved when the choice is reported, so refusing the edit is not
// enough: the box must also return to the field's item.
TEST_F(DBCmbCodigo, ReadOnlyDatasetDropsTheChoice) {
    cds.ReadOnly = true;
    ASSERT_EQ(cmb.currentIndex(), 1);
    cmb.setCurrentIndex(2);  // as the list does before it reports the choice
    cmb.ChooseItem(2);
    EXPECT_EQ(cds.State(), dsBrowse);
    EXPECT_EQ(cds.FieldByName("PRI_ALER")->AsString(), "1");
    EXPECT_EQ(cmb.currentIndex(), 1);
}

TEST_F(DBCmbCodigo, KeysChangeTheFieldOnlyWhenEditable) {
    cmb.SetStyle(csDropDownList);  // type-ahead belongs to the list-only style
    auto press = [&](int key, const QString& text = {}) {
        QKeyEvent ev(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&cmb, &ev);
    };
    press(Qt::Key_Down);  // Media -> Baja
    EXPECT_EQ(cmb.currentText(), "Baja");
    EXPECT_EQ(cds.State(), dsEdit);
    press(Qt::Key_Escape);  // the choice is undone: the field still holds its value
    EXPECT_EQ(cmb.currentText(), "Media");
    cds.Post();
    EXPECT_EQ(cds.FieldByName("PRI_ALER")->AsString(), "1");
    press(Qt::Key_A, "A");  // type-ahead picks "Alta"; its code is written on post
    EXPECT_EQ(cmb.currentText(), "Alta");
    cds.Post();
    EXPECT_EQ(cds.FieldByName("PRI_ALER")->AsString(), "0");
    cds.ReadOnly = true;
    press(Qt::Key_Down);
    press(Qt::Key_B, "B");
    EXPECT_EQ(cmb.currentText(), "Alta");  // swallowed
    EXPECT_EQ(cds.State(), dsBrowse);
}

// The fixed source on the data link bars the simple style alone: the change raises an error and
// keeps the former style, while a change to the drop-down style still goes through.
TEST(DBCmbCodigoStyle, SimpleStyleIsRefusedWhileAGridFixesTheSource) {
    TDBCmbCodigoBox cmb;
    EXPECT_EQ(cmb.Style(), csDropDown);
    cmb.SetStyle(csSimple);
    EXPECT_EQ(cmb.Style(), csSimple);
    cmb.SetStyle(csDropDownList);
    cmb.DataLink()->DataSourceFixed = true;
    try {
        cmb.SetStyle(csSimple);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Valor no asignado");
    }
    EXPECT_EQ(cmb.Style(), csDropDownList);
    cmb.SetStyle(csDropDown);
    EXPECT_EQ(cmb.Style(), csDropDown);
}

TEST_F(DBCmbCodigo, EachStyleHasAnEditPartOrNot) {
    const struct {
        TComboBoxStyle style;
        bool editPart;
    } cases[] = {{csDropDown, true}, {csSimple, true}, {csDropDownList, false}, {csOwnerDrawFixed, false},
                 {csOwnerDrawVariable, false}, {csDropDown, true}};
    for (const auto& c : cases) {
        cmb.SetStyle(c.style);
        EXPECT_EQ(cmb.lineEdit() != nullptr, c.editPart) << int(c.style);
        EXPECT_EQ(cmb.currentText(), "Media") << "the item shown stays, style " << int(c.style);
        if (c.editPart) EXPECT_EQ(cmb.lineEdit()->text(), "Media") << int(c.style);
    }
}

// What a user meets in the edit part of the drop-down style, typing into the
// window that holds the combo.
TEST_F(DBCmbCodigo, TheEditPartOpensForTypingOnlyWhileTheRecordIsEdited) {
    QWidget window;
    cmb.setParent(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    cmb.setFocus();
    ASSERT_EQ(cmb.Style(), csDropDown);
    QLineEdit* edit = cmb.lineEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Media");
    EXPECT_TRUE(edit->isReadOnly()) << "browsing: nothing can be typed";

    QTest::keyClick(window.windowHandle(), Qt::Key_End);
    QTest::keyClick(window.windowHandle(), 'x');
    EXPECT_EQ(cds.State(), dsEdit) << "a printable key asks for edit state";
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_EQ(edit->text(), "Mediax");
    EXPECT_EQ(cmb.CurrentCode(), "1") << "typed text is not a code";
    cds.Post();
    EXPECT_EQ(cds.FieldByName("PRI_ALER")->AsString(), "1");
    EXPECT_TRUE(edit->isReadOnly()) << "posted: read-only again";

    QTest::keyClick(window.windowHandle(), Qt::Key_Down);  // Media -> Baja
    EXPECT_EQ(edit->text(), "Baja");
    cds.Post();
    EXPECT_EQ(cds.FieldByName("PRI_ALER")->AsString(), "2");

    cds.ReadOnly = true;  // cannot be edited: keys are swallowed
    QTest::keyClick(window.windowHandle(), 'y');
    QTest::keyClick(window.windowHandle(), Qt::Key_Backspace);
    EXPECT_EQ(cds.State(), dsBrowse);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->text(), "Baja");
    cmb.setParent(nullptr);
}

// "B" would match the item "Baja", so an unchanged box shows that the field's own character check
// comes before type-ahead.
TEST(DBCmbCodigoKeys, ACharacterTheFieldRefusesBeepsAndChangesNothing) {
    TClientDataSet cds;
    cds.FieldDefs.Add("COD_PRIO", TFieldType::ftInteger);
    cds.CreateDataSet();
    cds.AppendRecord({1});
    cds.MergeChangeLog();
    TDataSource src;
    src.SetDataSet(&cds);
    TDBCmbCodigoBox cmb;
    cmb.SetItems({"Alta", "Baja"});
    cmb.SetCodigos({"1", "2"});
    cmb.SetDataField("COD_PRIO");
    cmb.SetDataSource(&src);
    ASSERT_EQ(cmb.currentText(), "Alta");
    QKeyEvent ev(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "B");
    QApplication::sendEvent(&cmb, &ev);
    EXPECT_EQ(cmb.currentText(), "Alta") << "a letter is not a valid character of an integer field";
    EXPECT_EQ(cds.State(), dsBrowse);
}

}  // namespace
