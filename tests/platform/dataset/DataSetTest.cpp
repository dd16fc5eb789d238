// The dataset: cursor, searching, ordering, editing states and events,
// calculated and lookup fields, and what data sources hear.
#include "dataset/DBClient.h"
#include <gtest/gtest.h>

namespace {

// The keys run down from 10 to 7 while the record numbers run up from 1 to 4, so an order by COD
// differs from the order read. The lower-case "beto" and the two rows with "BOG" serve the case
// and multi-field tests.
TDataPacket People() {
    TDataPacket p;
    p.fields = {{"COD", TFieldType::ftInteger, 0, true, true},
                {"NOM", TFieldType::ftString, 20},
                {"CIU", TFieldType::ftFixedChar, 6}};
    const char* rows[][2] = {{"Ana", "BOG"}, {"beto", "MED"}, {"Carla", "BOG"}, {"Anibal", "CAL"}};
    int cod = 10;
    for (auto& r : rows) p.rows.push_back({cod--, QString(r[0]), QString(r[1]).leftJustified(6)});
    return p;
}

struct DataSetFixture : ::testing::Test {
    TClientDataSet ds{nullptr};
    QStringList events;
    void SetUp() override {
        ds.Name = "cdsPeople";
        // The data is loaded before the handlers are set, so opening leaves nothing in the event
        // log.
        ds.SetData(People());
        // Makes one handler per event; each keeps its own name and appends it to the shared list.
        auto log = [this](const char* n) { return [this, n](TDataSet*) { events << n; }; };
        ds.BeforeInsert = log("BeforeInsert");
        ds.AfterInsert = log("AfterInsert");
        ds.OnNewRecord = log("OnNewRecord");
        ds.BeforeEdit = log("BeforeEdit");
        ds.AfterEdit = log("AfterEdit");
        ds.BeforePost = log("BeforePost");
        ds.AfterPost = log("AfterPost");
        ds.BeforeCancel = log("BeforeCancel");
        ds.AfterCancel = log("AfterCancel");
        ds.BeforeDelete = log("BeforeDelete");
        ds.AfterDelete = log("AfterDelete");
        ds.BeforeScroll = log("BeforeScroll");
        ds.AfterScroll = log("AfterScroll");
    }
    // Lists the names in the current order and returns to the record it started from. It also
    // empties the event log, so it cannot be used between an action and the check of its events.
    QString Names() {
        QStringList out;
        ds.DisableControls();
        const TBookmark b = ds.GetBookmark();
        for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName("NOM")->AsString();
        // The bookmark is tested first because there may be no record to go back to.
        if (b) ds.GotoBookmark(b);
        ds.EnableControls();
        events.clear();
        return out.join(',');
    }
};

TEST_F(DataSetFixture, WalksForwardAndBackWithBofAndEof) {
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    // Moving back from the first record leaves the cursor where it is and raises no error.
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    int seen = 0;
    while (!ds.Eof()) {
        ++seen;
        ds.Next();
    }
    // Eof turns true when Next fails to move, not on reaching the last record. The loop therefore
    // sees all four, and the cursor stays on record 4.
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(ds.RecNo(), 4);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_FALSE(ds.Bof());
    // The result is the distance really moved: from record 4 the first record is 3 steps back, not
    // 10.
    EXPECT_EQ(ds.MoveBy(-10), -3);
    EXPECT_TRUE(ds.Bof());
    ds.SetRecNo(3);
    EXPECT_EQ(ds.FieldByName("NOM")->AsString(), "Carla");
    const TBookmark b = ds.GetBookmark();
    ds.First();
    ds.GotoBookmark(b);
    EXPECT_EQ(ds.RecNo(), 3);
    // Caught by hand instead of with EXPECT_THROW because the text matters too: the message starts
    // with the dataset's Name.
    try {
        ds.FieldByName("NOPE");
        FAIL() << "found a field that does not exist";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "cdsPeople: Field 'NOPE' not found");
    }
}

TEST_F(DataSetFixture, EmptyDatasetIsBofAndEof) {
    ds.EmptyDataSet();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    // An open dataset without records has no record number and gives -1, whereas a closed one
    // throws even when asked for its count.
    EXPECT_EQ(ds.RecNo(), -1);
    EXPECT_THROW(ds.Delete(), EDatabaseError);
    ds.Close();
    EXPECT_THROW(ds.RecordCount(), EDatabaseError);
}

TEST_F(DataSetFixture, LocateVariants) {
    const struct {
        const char* fields;
        QVariant keys;
        TLocateOptions opts;
        int recNo;  // 0 = not found
    } cases[] = {
        {"NOM", QString("Carla"), 0, 3},
        {"NOM", QString("carla"), 0, 0},
        {"NOM", QString("carla"), loCaseInsensitive, 3},
        {"NOM", QString("An"), 0, 0},
        {"NOM", QString("An"), loPartialKey, 1},
        {"NOM", QString("ani"), loPartialKey | loCaseInsensitive, 4},
        {"NOM", QString("BETO"), loCaseInsensitive, 2},
        {"COD", QString("8"), 0, 3},        // key text converted to the field's kind
        {"COD", 7, 0, 4},
        {"COD", QString("x"), 0, 0},
        {"CIU", QString("CAL"), 0, 4},       // fixed strings match without their padding
        {"CIU;NOM", QVariantList{QString("BOG"), QString("Carla")}, 0, 3},
        {"CIU;NOM", QVariantList{QString("MED"), QString("Carla")}, 0, 0},
    };
    for (const auto& c : cases) {
        // Each search starts from the last record. A hit on record 1 shows that the search covers
        // the whole dataset and not just what follows the cursor: "An" fits both Ana and Anibal
        // and has to give Ana.
        ds.Last();
        const bool found = ds.Locate(c.fields, c.keys, c.opts);
        EXPECT_EQ(found, c.recNo != 0) << c.fields << " " << c.keys.toString().toStdString();
        if (c.recNo) {
            EXPECT_EQ(ds.RecNo(), c.recNo) << c.fields;
        } else {
            EXPECT_EQ(ds.RecNo(), 4) << "a failed search leaves the cursor";
        }
    }
    // Lookup takes the key field, the key and the field wanted. Here 9 is beto's code, and a key
    // that is not there gives null.
    EXPECT_EQ(ds.Lookup("COD", 9, "NOM").toString(), "beto");
    EXPECT_TRUE(VarIsNull(ds.Lookup("COD", 99, "NOM")));
}

TEST_F(DataSetFixture, IndexFieldNamesSortsAndKeepsTheCurrentRecord) {
    ds.Locate("NOM", QString("beto"));
    ds.SetIndexFieldNames("NOM");
    EXPECT_EQ(ds.FieldByName("NOM")->AsString(), "beto");
    // The order is case-sensitive, so lower-case "beto" comes after all the capitals.
    EXPECT_EQ(Names(), "Ana,Anibal,Carla,beto");
    ds.SetIndexFieldNames("CIU;COD");
    // Within "BOG" Carla's 8 comes before Ana's 10, then follow "CAL" and "MED".
    EXPECT_EQ(Names(), "Carla,Ana,Anibal,beto");
    // A posted record takes its place in the order.
    ds.Append();
    ds.FieldByName("COD")->SetAsInteger(1);
    ds.FieldByName("NOM")->SetAsString("Zoe");
    ds.FieldByName("CIU")->SetAsString("AAA");
    ds.Post();
    // "AAA" sorts before "BOG", so the new record becomes the first, and the cursor goes along
    // with it.
    EXPECT_EQ(ds.RecNo(), 1);
    ds.SetIndexFieldNames("");
    // Without an index the stored order returns, with the appended record at the end.
    EXPECT_EQ(Names(), "Ana,beto,Carla,Anibal,Zoe");
    EXPECT_THROW(ds.SetIndexFieldNames("NOPE"), EDatabaseError);
}

TEST_F(DataSetFixture, InsertPostEditCancelDeleteEvents) {
    ds.SetRecNo(2);
    // Moving to record 2 has itself logged scroll events, which are dropped here.
    events.clear();
    ds.Insert();
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_FALSE(ds.IsEmpty());
    ds.FieldByName("COD")->SetAsInteger(50);
    ds.Post();
    // The scroll events are nested inside the insert events because the cursor moves to the new
    // record. Posting it moves nothing and adds none.
    EXPECT_EQ(events.join(','), "BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll,BeforePost,AfterPost");
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.RecordCount(), 5);
    events.clear();
    ds.Edit();
    ds.FieldByName("NOM")->SetAsString("Nuevo");
    ds.Cancel();
    EXPECT_EQ(events.join(','), "BeforeEdit,AfterEdit,BeforeCancel,AfterCancel");
    // The record was posted with COD alone, so cancelling goes back to a null name.
    EXPECT_TRUE(ds.FieldByName("NOM")->IsNull());
    events.clear();
    ds.Delete();
    EXPECT_EQ(events.join(','), "BeforeDelete,BeforeScroll,AfterDelete,AfterScroll");
    EXPECT_EQ(ds.RecordCount(), 4);
    // The new record had pushed beto to place 3. Deleting it brings the cursor onto the record
    // that followed.
    EXPECT_EQ(ds.FieldByName("NOM")->AsString(), "beto");
}

TEST_F(DataSetFixture, ScrollingPostsAModifiedRecordAndCancelsAnUntouchedOne) {
    ds.Edit();
    ds.FieldByName("NOM")->SetAsString("Ana2");
    // Moving on while a field has been changed posts the record first, so the edit is not lost.
    ds.Next();
    EXPECT_EQ(ds.State(), dsBrowse);
    ds.First();
    EXPECT_EQ(ds.FieldByName("NOM")->AsString(), "Ana2");
    ds.Append();
    ds.Next();  // nothing typed: the new record goes away
    EXPECT_EQ(ds.RecordCount(), 4);
}

TEST_F(DataSetFixture, EditOnAnEmptyDatasetInsertsAndRequiredFieldsAreChecked) {
    ds.EmptyDataSet();
    // With no record to edit, Edit begins a new one.
    ds.Edit();
    EXPECT_EQ(ds.State(), dsInsert);
    ds.FieldByName("COD")->Required = true;
    ds.FieldByName("NOM")->SetAsString("x");
    try {
        ds.Post();
        FAIL() << "posted without a required value";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'COD' must have a value");
    }
    // A refused post leaves the record open with what was typed, so the missing value can be
    // filled in and the post repeated.
    EXPECT_EQ(ds.State(), dsInsert);
}

TEST_F(DataSetFixture, ReadOnlyDatasetRefusesChanges) {
    ds.ReadOnly = true;
    EXPECT_THROW(ds.Edit(), EDatabaseError);
    EXPECT_THROW(ds.Append(), EDatabaseError);
    EXPECT_THROW(ds.Delete(), EDatabaseError);
}

TEST(DataSetCalc, CalculatedFieldsAreCachedPerRecordAndFollowEdits) {
    TClientDataSet ds(nullptr);
    ds.Name = "cds";
    ds.FieldDefs.Add("A", TFieldType::ftInteger);
    ds.FieldDefs.Add("B", TFieldType::ftInteger);
    ds.AddField("A", TFieldType::ftInteger);
    ds.AddField("B", TFieldType::ftInteger);
    TField* sum = ds.AddField("SUMA", TFieldType::ftInteger, 0, TFieldKind::fkCalculated);
    int calls = 0;
    ds.OnCalcFields = [&](TDataSet* d) {
        ++calls;
        d->FieldByName("SUMA")->SetAsInteger(d->FieldByName("A")->AsInteger() + d->FieldByName("B")->AsInteger());
    };
    ds.CreateDataSet();
    for (int i = 1; i <= 3; ++i) ds.AppendRecord({i, i * 10});
    // Appending the rows can run the handler as well, so the count starts again before the reads.
    calls = 0;
    for (int pass = 0; pass < 3; ++pass)
        for (ds.First(); !ds.Eof(); ds.Next()) EXPECT_EQ(sum->AsInteger(), ds.FieldByName("A")->AsInteger() * 11);
    // DisplayTextAt reads a row by its zero-based index. Nine reads through the cursor and nine by
    // index still come to three calculations.
    for (int pass = 0; pass < 3; ++pass)
        for (int r = 0; r < 3; ++r) ds.DisplayTextAt(r, sum);
    EXPECT_EQ(calls, 3) << "one calculation per record, not per read";
    ds.First();
    ds.Edit();
    ds.FieldByName("B")->SetAsInteger(100);
    // 1 + 100, available before the record is posted.
    EXPECT_EQ(sum->AsInteger(), 101) << "recalculated while editing";
    ds.Post();
    EXPECT_EQ(sum->AsInteger(), 101);
    EXPECT_THROW(sum->SetAsInteger(1), EDatabaseError) << "only in the calculation";
}

TEST(DataSetCalc, AChangeHandlerSeesFreshCalculatedValuesAndMaySetOne) {
    TClientDataSet ds(nullptr);
    ds.AddField("COD", TFieldType::ftInteger);
    TField* doble = ds.AddField("DOBLE", TFieldType::ftInteger, 0, TFieldKind::fkCalculated);
    TField* nombre = ds.AddField("NOMBRE", TFieldType::ftString, 20, TFieldKind::fkCalculated);
    ds.OnCalcFields = [](TDataSet* d) { d->FieldByName("DOBLE")->SetAsInteger(d->FieldByName("COD")->AsInteger() * 2); };
    int seen = -1;
    ds.FieldByName("COD")->OnChange = [&](TField*) {
        // The calculated fields are refreshed before OnChange runs, so the handler sees 21 * 2 =
        // 42.
        seen = doble->AsInteger();
        // A change handler may write a calculated field too. The calculation leaves this one
        // alone, so the text is still there when it is checked.
        nombre->SetAsString("Nombre " + ds.FieldByName("COD")->AsString());
    };
    ds.CreateDataSet();
    ds.Insert();
    ds.FieldByName("COD")->SetAsInteger(21);
    EXPECT_EQ(seen, 42);
    EXPECT_EQ(nombre->AsString(), "Nombre 21");
}

TEST(DataSetCalc, AKeptCalculatedValueStaysUntilWrittenAgain) {
    TClientDataSet ds(nullptr);
    ds.AddField("COD", TFieldType::ftInteger);
    ds.AddField("OTRO", TFieldType::ftInteger);
    // The same handler writes this field and the next one. They differ just in their kind, and
    // that decides which text outlives a recalculation.
    TField* kept = ds.AddField("NOMBRE", TFieldType::ftString, 20, TFieldKind::fkInternalCalc);
    TField* plain = ds.AddField("EFIMERO", TFieldType::ftString, 20, TFieldKind::fkCalculated);
    TField* doble = ds.AddField("DOBLE", TFieldType::ftInteger, 0, TFieldKind::fkCalculated);
    int calcs = 0;
    ds.OnCalcFields = [&](TDataSet* d) {
        ++calcs;
        d->FieldByName("DOBLE")->SetAsInteger(d->FieldByName("COD")->AsInteger() * 2);
    };
    ds.FieldByName("COD")->OnChange = [&](TField* f) {
        kept->SetAsString("Nombre " + f->AsString());
        plain->SetAsString("Nombre " + f->AsString());
    };
    ds.CreateDataSet();
    ds.Insert();
    EXPECT_TRUE(kept->IsNull());
    EXPECT_TRUE(kept->CanModify());
    // The calculation comes before the change handler, so both texts are present until the next
    // field is set.
    ds.FieldByName("COD")->SetAsInteger(7);
    // OTRO has no change handler, so nothing writes the two names again after this recalculation.
    ds.FieldByName("OTRO")->SetAsInteger(1);   // recalculates the record
    EXPECT_EQ(doble->AsInteger(), 14);
    EXPECT_EQ(kept->AsString(), "Nombre 7") << "kept through the recalculation";
    EXPECT_TRUE(plain->IsNull()) << "an ordinary calculated value is recomputed from nothing";
    ds.Post();
    EXPECT_EQ(kept->AsString(), "Nombre 7") << "the posted row keeps it";
    EXPECT_EQ(ds.DisplayTextAt(0, kept), "Nombre 7");

    ds.Edit();
    // Counting starts here so that the calculation caused by Clear stands alone.
    calcs = 0;
    kept->Clear();
    EXPECT_TRUE(ds.Modified());
    EXPECT_EQ(calcs, 1) << "writing it recalculates the record";
    EXPECT_TRUE(kept->IsNull()) << "until written again";
    ds.Cancel();
    // The cleared value belonged to the edit, so cancelling brings back the one stored at the
    // post.
    EXPECT_EQ(kept->AsString(), "Nombre 7") << "a cancelled write leaves the row's value";
    EXPECT_THROW(kept->SetAsString("x"), EDatabaseError) << "only while editing";
}

TEST(DataSetCalc, LookupFieldsAndAParameterBufferThatIsNeverPosted) {
    TClientDataSet cities(nullptr);
    cities.FieldDefs.Add("COD_CIUD", TFieldType::ftInteger);
    cities.FieldDefs.Add("NOM_CIUD", TFieldType::ftString, 30);
    cities.CreateDataSet();
    cities.AppendRecord({1, "Bogota"});
    cities.AppendRecord({2, "Cali"});

    TClientDataSet buffer(nullptr);
    buffer.FieldDefs.Add("COD_CIUD", TFieldType::ftInteger);
    buffer.AddField("COD_CIUD", TFieldType::ftInteger);
    TField* name = buffer.AddField("DtfNomCiud", TFieldType::ftString, 30, TFieldKind::fkLookup);
    // The lookup takes KeyFields from the current record, finds the row with that value in
    // LookupKeyFields of the other dataset, and returns its LookupResultField.
    name->LookupDataSet = &cities;
    name->KeyFields = "COD_CIUD";
    name->LookupKeyFields = "COD_CIUD";
    name->LookupResultField = "NOM_CIUD";
    buffer.CreateDataSet();
    buffer.Insert();
    EXPECT_TRUE(name->IsNull());
    // The lookup follows the key at once, without a post: 2 gives "Cali" and 1 gives "Bogota".
    buffer.FieldByName("COD_CIUD")->SetAsInteger(2);
    EXPECT_EQ(name->AsString(), "Cali");
    buffer.FieldByName("COD_CIUD")->SetAsInteger(1);
    EXPECT_EQ(name->AsString(), "Bogota");
    EXPECT_EQ(buffer.State(), dsInsert);
    // A record still being inserted is usable but not counted until it is posted.
    EXPECT_EQ(buffer.RecordCount(), 0);
}

// A link that records what it hears.
struct RecordingLink : TFieldDataLink {
    QStringList heard;
    RecordingLink() {
        // The field is null while the link is not bound, and that is recorded as a dash.
        OnDataChange = [this] { heard << "data:" + (Field() ? Field()->AsString() : QString("-")); };
        OnEditingChange = [this] { heard << (Editing() ? "editing" : "browsing"); };
        // Stands in for a control that hands over its typed text when the link asks for it.
        OnUpdateData = [this] { heard << "update"; Field()->SetAsString("typed"); };
    }
};

TEST_F(DataSetFixture, DataSourceAndFieldLinkFollowTheDataset) {
    TDataSource src(nullptr);
    QStringList states;
    int dataChanges = 0;
    src.OnStateChange = [&](TDataSource* s) { states << QString::number(s->State()); };
    src.OnDataChange = [&](TDataSource*, TField*) { ++dataChanges; };
    RecordingLink link;
    link.SetFieldName("NOM");
    link.SetDataSource(&src);
    // Name and source are set before the dataset is attached, so the link has to find its field
    // when the data arrives.
    src.SetDataSet(&ds);
    ASSERT_TRUE(link.Active());
    ASSERT_EQ(link.Field(), ds.FieldByName("NOM"));
    link.heard.clear();
    ds.Next();
    // One move is heard as exactly one data change, and no change of state comes with it.
    EXPECT_EQ(link.heard.join('|'), "data:beto");
    link.heard.clear();
    ASSERT_TRUE(link.Edit());
    // Edit has put the dataset into edit state; Modify tells the link that there is text to hand
    // over.
    link.Modify();
    ds.Post();  // the link hands its text over before the post
    EXPECT_TRUE(link.heard.contains("editing"));
    EXPECT_TRUE(link.heard.contains("update"));
    EXPECT_EQ(ds.FieldByName("NOM")->AsString(), "typed");
    // The states are browse on attaching, edit, and browse again after the post. They are built
    // from the enum values, so the numbers are not fixed here.
    EXPECT_EQ(states.join(','), QString("%1,%2,%1").arg(dsBrowse).arg(dsEdit));
    src.AutoEdit = false;
    EXPECT_FALSE(link.Edit());
    // Disabled controls hear one change at the end.
    dataChanges = 0;
    ds.DisableControls();
    // The walk passes all four records without the source passing on a change.
    for (ds.First(); !ds.Eof(); ds.Next()) {}
    EXPECT_EQ(dataChanges, 0);
    ds.EnableControls();
    EXPECT_EQ(dataChanges, 1);
    ds.Close();
    EXPECT_FALSE(link.Active());
    // Closing also takes the field away from the link, so a control holds no pointer to it.
    EXPECT_EQ(link.Field(), nullptr);
}

TEST(DataSetLifetime, DestroyingEitherEndLeavesNoDanglingLink) {
    // Created on the heap so that it can be deleted while the link is still alive.
    auto* src = new TDataSource(nullptr);
    RecordingLink link;
    {
        TClientDataSet ds(nullptr);
        ds.SetData(People());
        src->SetDataSet(&ds);
        link.SetFieldName("NOM");
        link.SetDataSource(src);
        EXPECT_TRUE(link.Active());
    }
    // The dataset went out of scope first and has cleared the source's pointer to it. Deleting the
    // source then does the same for the link.
    EXPECT_EQ(src->DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
    delete src;
    EXPECT_EQ(link.DataSource(), nullptr);
}

}  // namespace
