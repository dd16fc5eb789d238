// Data-aware controls: what they show, what typing does to the record, and
// the grid's model over the dataset.
#include "dataset/DBClient.h"
#include "dataset/DBCtrls.h"
#include <QKeyEvent>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct ControlsFixture : ::testing::Test {
    // The data controls are locals of the tests, so they are destroyed before this dataset and its
    // source.
    TClientDataSet ds{nullptr};
    TDataSource src{nullptr};
    void SetUp() override {
        ds.Name = "cds";
        ds.FieldDefs.Add("COD", TFieldType::ftInteger);
        ds.FieldDefs.Add("NOM", TFieldType::ftString, 5);
        ds.FieldDefs.Add("ACT", TFieldType::ftFixedChar, 1);
        ds.FieldDefs.Add("PRI", TFieldType::ftString, 10);
        ds.FieldDefs.Add("OBS", TFieldType::ftMemo);
        ds.CreateDataSet();
        ds.AppendRecord({1, QString("Ana"), QString("S"), QString("Media"), QString("nota")});
        ds.AppendRecord({2, QString("Beto"), QString("N"), QString("Baja")});
        // Puts the cursor on Ana, wherever the appends left it. The first checks of each test
        // depend on it.
        ds.First();
        src.SetDataSet(&ds);
    }
};

TEST_F(ControlsFixture, EditShowsTheFieldAndTypingEditsTheRecord) {
    TDBEdit edit;
    edit.SetDataField("NOM");
    edit.SetDataSource(&src);
    EXPECT_EQ(edit.text(), "Ana");
    // The limit comes from the size of the field, so the "AnaX" typed below still fits.
    EXPECT_EQ(edit.maxLength(), 5);
    QTest::keyClicks(&edit, "X");
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Post();  // the typed text goes into the field before the post
    EXPECT_EQ(ds.FieldByName("NOM")->AsString(), "AnaX");
    ds.Next();
    EXPECT_EQ(edit.text(), "Beto");
}

TEST_F(ControlsFixture, EditRefusesCharactersTheFieldDoesNotTakeAndBrowsesWithoutAutoEdit) {
    TDBEdit edit;
    // Here the source is set before the field name, the reverse of the test above. A control has
    // to bind in either order.
    edit.SetDataSource(&src);
    edit.SetDataField("COD");
    // A letter is no valid input for an integer field. It must neither appear nor put the dataset
    // into edit state.
    QTest::keyClicks(&edit, "a");
    EXPECT_EQ(edit.text(), "1");
    EXPECT_EQ(ds.State(), dsBrowse);
    src.AutoEdit = false;
    // A digit would be accepted, so this time it is AutoEdit alone that stops the key.
    QTest::keyClicks(&edit, "5");
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(edit.text(), "1");
}

TEST_F(ControlsFixture, CheckBoxMapsItsTextsOntoTheField) {
    TDBCheckBox box;
    box.ValueChecked = "S";
    box.ValueUnchecked = "N";
    box.SetDataField("ACT");
    box.SetDataSource(&src);
    EXPECT_TRUE(box.isChecked());
    ds.Next();
    EXPECT_FALSE(box.isChecked());
    // The click both starts the edit and writes "S" to the field at once, without waiting for a
    // post.
    box.click();
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ds.FieldByName("ACT")->AsString(), "S");
    ds.Cancel();
    EXPECT_FALSE(box.isChecked());
}

TEST_F(ControlsFixture, ComboShowsTheListedValueAndWritesTheChoice) {
    TDBComboBox combo;
    combo.SetItems({"Alta", "Media", "Baja"});
    combo.SetDataField("PRI");
    combo.SetDataSource(&src);
    EXPECT_EQ(combo.currentText(), "Media");
    combo.setCurrentIndex(0);
    // Qt sends activated when a user chooses an item, not when the index is set from code, so the
    // signal is emitted by hand.
    emit combo.activated(0);
    EXPECT_EQ(ds.FieldByName("PRI")->AsString(), "Alta");
    ds.Post();
    ds.Edit();
    // The new value comes from the dataset and not from the control, which must then let go of its
    // old choice.
    ds.FieldByName("PRI")->SetAsString("Otra");
    EXPECT_EQ(combo.currentIndex(), -1) << "a value not listed shows nothing";
    ds.Cancel();
}

TEST_F(ControlsFixture, RadioGroupChecksTheValueOfTheFieldAndWritesTheClickedOne) {
    TDBRadioGroup grupo;
    grupo.SetItems({"Sí", "No"});
    // Values and captions are paired by position: "Sí" stands for "S" and "No" for "N".
    grupo.SetValues({"S", "N"});
    grupo.SetDataField("ACT");
    grupo.SetDataSource(&src);
    EXPECT_EQ(grupo.ItemIndex(), 0);
    ds.Next();
    EXPECT_EQ(grupo.ItemIndex(), 1);
    grupo.findChildren<QRadioButton*>().at(0)->click();
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ds.FieldByName("ACT")->AsString(), "S");
    EXPECT_EQ(grupo.ItemIndex(), 0);
    ds.Cancel();
    EXPECT_EQ(grupo.ItemIndex(), 1);
    // A value no button stands for checks none; without values the captions are the values.
    ds.Edit();
    ds.FieldByName("ACT")->SetAsString("X");
    EXPECT_EQ(grupo.ItemIndex(), -1);
    ds.Cancel();
    TDBRadioGroup captions;
    // No values are set here. The cursor is on Beto, whose PRI is "Baja", so the second caption is
    // the one checked.
    captions.SetItems({"Media", "Baja"});
    captions.SetDataField("PRI");
    captions.SetDataSource(&src);
    EXPECT_EQ(captions.ItemIndex(), 1);
    // Without edit rights a click changes nothing.
    src.AutoEdit = false;
    // In browse state with AutoEdit off the choice is refused, and the group keeps showing the
    // value of the record.
    captions.ChooseItem(0);
    EXPECT_EQ(captions.ItemIndex(), 1);
    EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(ControlsFixture, LookupComboShowsTheListTextOfTheKeyAndWritesTheChosenKey) {
    TClientDataSet usuarios;
    usuarios.FieldDefs.Add("cod_usua", TFieldType::ftString, 8);
    usuarios.FieldDefs.Add("nom_usua", TFieldType::ftString, 40);
    usuarios.CreateDataSet();
    usuarios.AppendRecord({QString("Ana"), QString("Ana Perez")});
    usuarios.AppendRecord({QString("Beto"), QString("Alberto Ruiz")});
    TDataSource lista;
    lista.SetDataSet(&usuarios);
    TDBLookupComboBox combo;
    combo.SetListSource(&lista);
    combo.SetKeyField("cod_usua");
    // Several list fields may be named, separated by semicolons, and the first one gives the text
    // shown.
    combo.SetListField("nom_usua;cod_usua");
    // NOM holds the key, so "Ana" in the record is looked up in cod_usua and shown as "Ana Perez".
    combo.SetDataField("NOM");
    combo.SetDataSource(&src);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText(), "Ana Perez");
    ds.Next();
    EXPECT_EQ(combo.currentText(), "Alberto Ruiz");
    combo.ChooseItem(0);
    EXPECT_EQ(ds.State(), dsEdit);
    // The key is written, not the text shown; "Ana Perez" would not even fit the five characters
    // of NOM.
    EXPECT_EQ(ds.FieldByName("NOM")->AsString(), "Ana");
    ds.Cancel();
    // The list follows its dataset; a key it lacks shows nothing.
    usuarios.AppendRecord({QString("Ciro"), QString("Ciro Gil")});
    EXPECT_EQ(combo.count(), 3);
    usuarios.Close();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
    // With no list there is no chosen key, which reads as unassigned even though the record still
    // holds "Beto".
    EXPECT_TRUE(VarIsClear(combo.KeyValue()));
}

TEST_F(ControlsFixture, TextLabelFollowsTheRecord) {
    TDBText label;
    label.SetDataField("NOM");
    EXPECT_EQ(label.text(), "") << "no data source: nothing to show";
    label.SetDataSource(&src);
    EXPECT_EQ(label.text(), "Ana");
    ds.Next();
    EXPECT_EQ(label.text(), "Beto");
}

// A name calculated from a code shows in its edit as the code changes,
// while the text typed into another edit stays as it is.
TEST(DBCtrlsCalc, EditOfACalculatedFieldFollowsTheCodes) {
    TClientDataSet ds(nullptr);
    ds.AddField("COD", TFieldType::ftInteger);
    ds.AddField("OBS", TFieldType::ftString, 20);
    ds.AddField("NOMBRE", TFieldType::ftString, 20, TFieldKind::fkCalculated);
    ds.OnCalcFields = [](TDataSet* d) {
        if (!d->FieldByName("COD")->IsNull()) d->FieldByName("NOMBRE")->SetAsString("Nombre " + d->FieldByName("COD")->AsString());
    };
    ds.CreateDataSet();
    TDataSource src(nullptr);
    src.SetDataSet(&ds);
    TDBEdit nombre, obs;
    nombre.SetDataField("NOMBRE");
    nombre.SetDataSource(&src);
    obs.SetDataField("OBS");
    obs.SetDataSource(&src);
    ds.Insert();
    EXPECT_EQ(nombre.text(), "");
    QTest::keyClicks(&obs, "escrito");
    ds.FieldByName("COD")->SetAsInteger(7);
    EXPECT_EQ(nombre.text(), "Nombre 7");
    EXPECT_EQ(obs.text(), "escrito");
    ds.FieldByName("COD")->SetAsInteger(8);
    EXPECT_EQ(nombre.text(), "Nombre 8");
    ds.FieldByName("COD")->Clear();
    EXPECT_EQ(nombre.text(), "");
}

TEST_F(ControlsFixture, MemoShowsTheWholeText) {
    TDBMemo memo;
    memo.SetDataField("OBS");
    memo.SetDataSource(&src);
    EXPECT_EQ(memo.toPlainText(), "nota");
    ds.Next();
    // The second record was appended without OBS, so the null has to clear the text of the
    // previous record.
    EXPECT_EQ(memo.toPlainText(), "");
}

TEST_F(ControlsFixture, GridModelFollowsTheDataset) {
    TDBGrid grid;
    grid.SetDataSource(&src);
    auto* m = grid.Model();
    ASSERT_EQ(m->rowCount(), 2);
    ASSERT_EQ(m->columnCount(), 5);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "NOM");
    // Model rows and columns count from 0, so row 1 is record 2 and column 1 is NOM.
    EXPECT_EQ(m->data(m->index(1, 1)).toString(), "Beto");
    // A memo cell shows a marker for its type and not the text "nota".
    EXPECT_EQ(m->data(m->index(0, 4)).toString(), "(MEMO)");
    ds.FieldByName("COD")->SetDisplayLabel("Código");
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Código");
    ds.FieldByName("OBS")->Visible = false;
    // The column count is checked after a resync, which makes the grid look at the visible fields
    // again.
    ds.Resync();
    EXPECT_EQ(m->columnCount(), 4);
    // Moving in the dataset moves the grid; choosing a row moves the dataset.
    ds.Last();
    EXPECT_EQ(grid.currentIndex().row(), 1);
    // Row 0 of the model corresponds to record number 1.
    grid.setCurrentIndex(m->index(0, 1));
    EXPECT_EQ(ds.RecNo(), 1);
    // The record being inserted shows as a row; editing through the model.
    ds.Append();
    EXPECT_EQ(m->rowCount(), 3);
    ds.Cancel();
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_TRUE(m->setData(m->index(1, 1), "Eva"));
    ds.Post();
    // Reading "Eva" through the dataset shows that the model edit was made on the record the
    // cursor is on.
    EXPECT_EQ(ds.FieldByName("NOM")->AsString(), "Eva");
    grid.ReadOnly = true;
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    ds.Close();
    EXPECT_EQ(m->rowCount(), 0);
}

TEST_F(ControlsFixture, GridPaintsThroughItsCellHook) {
    TDBGrid grid;
    grid.SetDataSource(&src);
    grid.resize(400, 200);
    std::vector<std::pair<int, bool>> painted;  // row, current
    grid.OnDrawColumnCell = [&](QPainter*, const QRect&, int row, int column, bool current) {
        // Counting a single column gives one entry for each row, however many columns are painted.
        if (column == 0) painted.push_back({row, current});
    };
    ds.Last();
    // Grabbing renders the widget at once, so the hook runs without the grid being shown or an
    // event loop being started.
    grid.grab();
    ASSERT_EQ(painted.size(), 2u);
    for (const auto& [row, current] : painted) EXPECT_EQ(current, row == 1) << row;
}

TEST_F(ControlsFixture, GridColumnsChooseFieldsTitlesAndColours) {
    TDBGrid grid;
    // The empty title falls back to the field name, so the second header reads "COD". Its final
    // flag makes the column read-only although the grid itself is not.
    grid.Columns() = {{"NOM", "Nombre", 120, true, QColor(Qt::gray), false}, {"COD", "", -1, true, {}, true}};
    grid.SetDataSource(&src);
    // Columns() gives direct access to the list, so the grid has to be told when it has been
    // changed.
    grid.ColumnsChanged();
    auto* m = grid.Model();
    ASSERT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Nombre");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "COD");
    EXPECT_EQ(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(grid.columnWidth(0), 120);
}

TEST_F(ControlsFixture, GridWidthsHoldWhenTheDatasetOpensRefreshesOrReopens) {
    // Columns set while the dataset is closed, as a form sets them before
    // its query opens; then what can happen to the dataset afterwards.
    ds.MergeChangeLog();
    const auto reopen = [&](TClientDataSet& d) {
        const TDataPacket datos = d.Data();
        d.Close();
        d.SetData(datos);
        if (!d.Active()) d.Open();
    };
    const TDataPacket datos = ds.Data();
    ds.Close();
    TDBGrid grid;
    grid.Columns() = {{"COD", "", 76, true, {}, false}, {"NOM", "", 412, true, {}, false}};
    grid.SetDataSource(&src);
    grid.ColumnsChanged();
    const struct {
        const char* step;
        std::function<void()> run;
    } steps[] = {
        {"open", [&] { ds.SetData(datos); if (!ds.Active()) ds.Open(); }},
        {"refresh", [&] { ds.Refresh(); }},
        {"append and post", [&] { ds.AppendRecord({3, QString("Ciro")}); }},
        {"close and open", [&] { reopen(ds); }},
        {"another source", [&] { grid.SetDataSource(nullptr); grid.SetDataSource(&src); }},
    };
    for (const auto& st : steps) {
        st.run();
        ASSERT_EQ(grid.Model()->columnCount(), 2) << st.step;
        EXPECT_EQ(grid.columnWidth(0), 76) << st.step;
        EXPECT_EQ(grid.columnWidth(1), 412) << st.step;
    }
    // A width given afterwards (the user's drag, a form's fit) holds too...
    grid.setColumnWidth(0, 150);
    ds.MergeChangeLog();
    ds.Refresh();
    EXPECT_EQ(grid.columnWidth(0), 150);
    reopen(ds);
    EXPECT_EQ(grid.columnWidth(0), 150);
    // ...until the form sets its columns again.
    grid.Columns()[0].Width = 90;
    grid.ColumnsChanged();
    EXPECT_EQ(grid.columnWidth(0), 90);
}

TEST_F(ControlsFixture, GridColumnWithoutAWidthShowsItsFieldAndTitle) {
    TClientDataSet lista{nullptr};
    lista.FieldDefs.Add("COD", TFieldType::ftInteger);
    lista.FieldDefs.Add("NOM_LARGO", TFieldType::ftString, 30);
    lista.FieldDefs.Add("DES_ENORME", TFieldType::ftString, 4000);
    lista.CreateDataSet();
    lista.FieldByName("COD")->SetDisplayLabel("Código de la variable del sistema");
    TDataSource fuente{nullptr};
    fuente.SetDataSet(&lista);
    TDBGrid grid;
    grid.SetDataSource(&fuente);
    const int digit = grid.fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int title = grid.fontMetrics().horizontalAdvance("Código de la variable del sistema");
    EXPECT_GE(grid.columnWidth(0), title) << "the title is not cut";
    EXPECT_GE(grid.columnWidth(1), 30 * digit) << "thirty characters fit";
    EXPECT_LE(grid.columnWidth(2), (TDBGrid::kMaxDefaultChars + 2) * digit) << "a huge size is not a huge column";
    EXPECT_GE(grid.columnWidth(2), TDBGrid::kMaxDefaultChars * digit);
    lista.FieldByName("NOM_LARGO")->DisplayWidth = 5;
    lista.Refresh();
    EXPECT_LT(grid.columnWidth(1), 30 * digit) << "the field's display width decides";
}

TEST_F(ControlsFixture, GridAlignsNumbersRightAndTextLeft) {
    TDBGrid grid;
    grid.SetDataSource(&src);
    auto* m = grid.Model();
    const auto align = [&](int column) {
        return Qt::Alignment(m->data(m->index(0, column), Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(align(0), Qt::AlignRight);  // COD, an integer
    EXPECT_EQ(align(1), Qt::AlignLeft);   // NOM, a string
}

}  // namespace
