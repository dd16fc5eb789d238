// The data-bound code combo box over an in-memory dataset.
#include "controls/Kdbcmcod.h"
#include "dataset/DBClient.h"
#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QApplication>

namespace {

class DBCmbCodigo : public ::testing::Test {
protected:
    void SetUp() override {
        cds.FieldDefs.Add("COD_NOTA", TFieldType::ftInteger);
        cds.FieldDefs.Add("PRI_ALER", TFieldType::ftString, 1);
        cds.CreateDataSet();
        const QVariant values[] = {QString("1"), QString("7"), Null(), QString("0"), QString("2")};
        int n = 0;
        for (const QVariant& v : values) cds.AppendRecord({++n, v});
        cds.MergeChangeLog();
        cds.First();
        src.SetDataSet(&cds);
        cmb.SetItems({"Alta", "Media", "Baja"});
        cmb.SetCodigos({"0", "1", "2"});
        cmb.SetDataField("PRI_ALER");
        cmb.SetDataSource(&src);
    }
    TClientDataSet cds;
    TDataSource src;
    TDBCmbCodigoBox cmb;
};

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

TEST_F(DBCmbCodigo, ChoosingAnItemStoresItsCode) {
    cmb.ChooseItem(2);
    EXPECT_EQ(cds.State(), dsEdit);
    EXPECT_EQ(cds.FieldByName("PRI_ALER")->AsString(), "2");
    cds.Post();
    EXPECT_EQ(cds.FieldByName("PRI_ALER")->AsString(), "2");
    EXPECT_EQ(cmb.currentText(), "Baja");
}

TEST_F(DBCmbCodigo, ReplacingTheCodesReselects) {
    cmb.SetCodigos({"2", "1", "0"});
    EXPECT_EQ(cmb.currentIndex(), 1);  // "1"
    cds.SetRecNo(4);
    EXPECT_EQ(cmb.currentIndex(), 2);  // "0" is now the third code
    cmb.SetCodigos({"5"});
    EXPECT_EQ(cmb.currentIndex(), -1);
    EXPECT_EQ(cds.State(), dsBrowse);
}

TEST_F(DBCmbCodigo, ItemWithoutCodeStoresEmpty) {
    cmb.SetCodigos({"0", "1"});
    cmb.ChooseItem(2);
    EXPECT_TRUE(cds.FieldByName("PRI_ALER")->AsString().isEmpty());
}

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
    auto press = [&](int key, const QString& text = {}) {
        QKeyEvent ev(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&cmb, &ev);
    };
    press(Qt::Key_Down);  // Media -> Baja
    EXPECT_EQ(cmb.currentText(), "Baja");
    EXPECT_EQ(cds.State(), dsEdit);
    EXPECT_EQ(cds.FieldByName("PRI_ALER")->AsString(), "2");
    press(Qt::Key_Escape);  // back to the field's value
    EXPECT_EQ(cmb.currentText(), "Baja");
    cds.Cancel();
    EXPECT_EQ(cmb.currentText(), "Media");
    press(Qt::Key_A, "A");  // type-ahead picks "Alta" and writes its code
    EXPECT_EQ(cmb.currentText(), "Alta");
    EXPECT_EQ(cds.FieldByName("PRI_ALER")->AsString(), "0");
    cds.Cancel();
    cds.ReadOnly = true;
    press(Qt::Key_Down);
    press(Qt::Key_B, "B");
    EXPECT_EQ(cmb.currentText(), "Media");  // swallowed
    EXPECT_EQ(cds.State(), dsBrowse);
}

}  // namespace
