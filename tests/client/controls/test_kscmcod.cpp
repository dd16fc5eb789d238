#include "controls/KsCmCod.h"
#include <QLineEdit>
#include <gtest/gtest.h>

// With three items and two codes, index 2 is a valid selection without a code and answers empty,
// just as index -1 does.
TEST(KsCmbCodigo, CodeOfEachSelectionAndPastTheCodes) {
    TKsCmbCodigo cmb;
    cmb.SetItems({"Alta", "Media", "Baja"});
    cmb.SetCodigos({"0", "1"});
    struct Case { int index; QString code; } cases[] = {{-1, ""}, {0, "0"}, {1, "1"}, {2, ""}};
    for (const auto& c : cases) {
        cmb.SetItemIndex(c.index);
        EXPECT_EQ(cmb.ItemIndex(), c.index);
        EXPECT_EQ(cmb.CodigoActual(), c.code) << "index " << c.index;
        EXPECT_EQ(cmb.Codigo(c.index), c.code);
    }
}

TEST(KsCmbCodigo, CodesAreCopiedAndIndependentOfItems) {
    TKsCmbCodigo cmb;
    QStringList codes{"10", "20"};
    cmb.SetCodigos(codes);
    // Changing the caller's list after the call proves the control kept its own copy.
    codes[0] = "99";
    EXPECT_EQ(cmb.Codigos(), (QStringList{"10", "20"}));
    cmb.SetItems({"Uno", "Dos", "Tres"});
    EXPECT_EQ(cmb.Codigos().size(), 2);  // the control does not keep the lists in step
    EXPECT_EQ(cmb.Items(), (QStringList{"Uno", "Dos", "Tres"}));
}

// The selection drops to -1 silently, so replacing items does not look like a user's choice.
TEST(KsCmbCodigo, AssigningItemsClearsSelectionWithoutChangeEvent) {
    TKsCmbCodigo cmb;
    cmb.SetItems({"A", "B"});
    cmb.SetItemIndex(1);
    int changes = 0;
    QObject::connect(&cmb, &QComboBox::currentIndexChanged, [&] { ++changes; });
    cmb.SetItems({"C", "D", "E"});
    EXPECT_EQ(cmb.ItemIndex(), -1);
    EXPECT_EQ(changes, 0);
}

TEST(KsCmbCodigo, OwnedByAFormComponentList) {
    TComponent owner;
    auto* cmb = new TKsCmbCodigo(&owner);
    cmb->Name = "cmbEmpresa";
    // The lookup ignores case.
    EXPECT_EQ(owner.FindComponent("CMBEMPRESA"), cmb);
    EXPECT_EQ(cmb->ClassName(), "TKsCmbCodigo");
}

TEST(KsCmbCodigo, DropDownWithAnEditPartUnlessTheListOnlyStyleIsSet) {
    TKsCmbCodigo cmb;
    cmb.SetItems({"Uno", "Dos"});
    cmb.SetItemIndex(1);
    EXPECT_EQ(cmb.Style(), csDropDown);
    ASSERT_NE(cmb.lineEdit(), nullptr);
    EXPECT_EQ(cmb.lineEdit()->text(), "Dos");
    cmb.SetStyle(csDropDownList);
    EXPECT_EQ(cmb.lineEdit(), nullptr);
    EXPECT_EQ(cmb.ItemIndex(), 1);
    cmb.SetStyle(csSimple);
    ASSERT_NE(cmb.lineEdit(), nullptr);
    EXPECT_EQ(cmb.CodigoActual(), cmb.Codigo(1));
}
