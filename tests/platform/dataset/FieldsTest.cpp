// Fields: conversions, padding, text forms, and the assignment protocol
// (validation sees the new value, an abort cancels, change fires always).
#include "dataset/DBClient.h"
#include <gtest/gtest.h>

namespace {

// Every test starts on its own dataset holding one field of each listed kind, with a record
// already appended. gtest builds the fixture anew for each test, so handlers, flags and values set
// on a field in one test do not reach the next.
struct FieldFixture : ::testing::Test {
    TClientDataSet ds{nullptr};
    void SetUp() override {
        ds.Name = QStringLiteral("cds");
        ds.FieldDefs.Add("FIX", TFieldType::ftFixedChar, 5);
        ds.FieldDefs.Add("VAR", TFieldType::ftString, 4);
        ds.FieldDefs.Add("SMALL", TFieldType::ftSmallint);
        ds.FieldDefs.Add("INT", TFieldType::ftInteger);
        ds.FieldDefs.Add("FLT", TFieldType::ftFloat);
        ds.FieldDefs.Add("BOOL", TFieldType::ftBoolean);
        ds.FieldDefs.Add("DAT", TFieldType::ftDate);
        ds.FieldDefs.Add("TIM", TFieldType::ftTime);
        ds.FieldDefs.Add("DTM", TFieldType::ftDateTime);
        ds.FieldDefs.Add("MEM", TFieldType::ftMemo);
        ds.FieldDefs.Add("BLB", TFieldType::ftBlob);
        ds.FieldDefs.Add("WID", TFieldType::ftWideString, 10);
        ds.CreateDataSet();
        // Without an open record the setters below would raise EDatabaseError, as the test that
        // calls Cancel shows.
        ds.Append();
    }
};

struct TextCase {
    const char* field;
    const char* input;
    const char* asString;     // AsString after SetAsString(input)
    const char* displayText;
};

TEST_F(FieldFixture, TextAssignmentsGiveTheStoredForm) {
    // All rows write into the same record, so a later row for FIX or VAR replaces the earlier
    // value. VAR has size 4 and cuts "ABCDEFG" to "ABCD", but unlike FIX it adds no blanks to
    // "AB". The number in " 42 " loses its blanks, 1234567 comes back without exponent or group
    // separators, and dates are read and written day first.
    const TextCase cases[] = {
        {"FIX", "AB", "AB   ", "AB   "},          // fixed strings are blank padded
        {"FIX", "ABCDEFG", "ABCDE", "ABCDE"},      // and cut at their size
        {"VAR", "ABCDEFG", "ABCD", "ABCD"},
        {"VAR", "AB", "AB", "AB"},
        {"SMALL", "-12", "-12", "-12"},
        {"INT", " 42 ", "42", "42"},
        {"FLT", "1.5", "1.5", "1.5"},
        {"FLT", "1234567", "1234567", "1234567"},
        {"BOOL", "true", "True", "True"},
        {"BOOL", "F", "False", "False"},
        {"DAT", "31/12/2023", "31/12/2023", "31/12/2023"},
        {"TIM", "14:05:09", "14:05:09", "14:05:09"},
        {"DTM", "01/02/2024 10:30:00", "01/02/2024 10:30:00", "01/02/2024 10:30:00"},
        {"MEM", "long text", "long text", "(MEMO)"},
        {"WID", "ñandú", "ñandú", "ñandú"},
    };
    for (const auto& c : cases) {
        TField* f = ds.FieldByName(c.field);
        f->SetAsString(QString::fromUtf8(c.input));
        EXPECT_EQ(f->AsString(), QString::fromUtf8(c.asString)) << c.field << " <- " << c.input;
        EXPECT_EQ(f->DisplayText(), QString::fromUtf8(c.displayText)) << c.field << " <- " << c.input;
    }
}

TEST_F(FieldFixture, BadTextRaisesAConversionErrorAndKeepsTheValue) {
    // 40000 is a well-formed number but lies above 32767, the largest Smallint, so a range failure
    // raises the same error as malformed text.
    const struct { const char* field; const char* input; } cases[] = {
        {"INT", "abc"}, {"SMALL", "40000"}, {"FLT", "1,2,3"}, {"BOOL", "maybe"}, {"DAT", "32/13/2020"},
    };
    for (const auto& c : cases) {
        TField* f = ds.FieldByName(c.field);
        // Starting from null gives the last check its meaning: a failed conversion that stored a
        // zero or a partly read number would leave the field non-null.
        f->Clear();
        EXPECT_THROW(f->SetAsString(c.input), EConvertError) << c.field;
        EXPECT_TRUE(f->IsNull()) << c.field;
    }
}

TEST_F(FieldFixture, ValuesKeepTheirKinds) {
    // The field's kind decides the stored type, not the setter: an int given to a Smallint is kept
    // as a short, and the text "9" given to an Integer is kept as an int.
    ds.FieldByName("SMALL")->SetAsInteger(7);
    EXPECT_EQ(ds.FieldByName("SMALL")->Value().metaType().id(), QMetaType::Short);
    ds.FieldByName("INT")->SetValue(QStringLiteral("9"));
    EXPECT_EQ(ds.FieldByName("INT")->Value().metaType().id(), QMetaType::Int);
    // A date field drops the time part, so 13:00 comes back as midnight of the same day.
    ds.FieldByName("DAT")->SetAsDateTime(QDateTime(QDate(2024, 5, 6), QTime(13, 0)));
    EXPECT_EQ(ds.FieldByName("DAT")->AsDateTime(), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    // The length is passed because the data begins with a zero byte, where a constructor taking
    // only the pointer would stop.
    ds.FieldByName("BLB")->SetAsBytes(QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(ds.FieldByName("BLB")->AsBytes().size(), 3);
    // FLT and VAR have not been assigned in this record. Value reports the null, while the typed
    // getters turn it into 0.0 and an empty text, so only Value or IsNull can tell null from zero.
    EXPECT_TRUE(VarIsNull(ds.FieldByName("FLT")->Value()));
    EXPECT_EQ(ds.FieldByName("FLT")->AsFloat(), 0.0);
    EXPECT_EQ(ds.FieldByName("VAR")->AsString(), QString());
    ds.FieldByName("VAR")->SetAsString(QString());
    EXPECT_TRUE(ds.FieldByName("VAR")->IsNull());
}

// Callers read a field once, without asking whether it is null first: a null
// value of every kind reads as empty text and as zero.
TEST_F(FieldFixture, NullValuesReadAsEmptyTextAndZero) {
    for (const char* name : {"FIX", "VAR", "SMALL", "INT", "FLT", "BOOL", "DAT", "TIM", "DTM", "MEM", "BLB", "WID"}) {
        TField* f = ds.FieldByName(name);
        f->Clear();
        ASSERT_TRUE(f->IsNull()) << name;
        EXPECT_TRUE(f->AsString().isEmpty()) << name;
        EXPECT_EQ(f->AsInteger(), 0) << name;
        EXPECT_EQ(f->AsFloat(), 0.0) << name;
    }
}

TEST_F(FieldFixture, ChangeAndValidateFireOnEveryAssignmentNullOntoNullToo) {
    TField* f = ds.FieldByName("INT");
    int changes = 0, validations = 0;
    f->OnChange = [&](TField*) { ++changes; };
    f->OnValidate = [&](TField*) { ++validations; };
    // INT is null from the start, so even the first Clear puts null onto null, and the second 3
    // equals the stored one. No assignment is skipped for being equal: two clears and two sets
    // give 4 calls to each handler.
    f->Clear();
    f->Clear();
    f->SetAsInteger(3);
    f->SetAsInteger(3);
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(validations, 4);
}

TEST_F(FieldFixture, ValidationSeesTheNewValueAndAnAbortCancelsTheAssignment) {
    TField* f = ds.FieldByName("INT");
    // Set before the handlers are attached, so it gives the abort a value to fall back to without
    // being counted.
    f->SetAsInteger(1);
    QVariant seen;
    int changes = 0;
    f->OnChange = [&](TField*) { ++changes; };
    f->OnValidate = [&](TField* s) {
        // While the validator runs, the field already reads as 99 through both Value and
        // AsInteger, although the assignment can still be cancelled.
        seen = s->Value();
        if (s->AsInteger() > 10) Abort();
    };
    EXPECT_THROW(f->SetAsInteger(99), EAbort);
    EXPECT_EQ(seen.toInt(), 99);
    EXPECT_EQ(f->AsInteger(), 1);
    EXPECT_EQ(changes, 0);
    // The handler is still attached and 5 is under its limit, so this shows that the cancelled 99
    // left nothing behind that blocks the next assignment.
    f->SetAsInteger(5);
    EXPECT_EQ(f->AsInteger(), 5);
}

TEST_F(FieldFixture, AValidatorMayEmptyTheFieldBeforeAbortingTheOuterAssignment) {
    // The list-of-values check empties an unknown value and stops the assignment.
    TField* f = ds.FieldByName("VAR");
    f->SetAsString("OK");
    f->OnValidate = [&](TField* s) {
        // Clear fires OnValidate as well, so this handler is entered again with a null field.
        // Returning here lets the inner assignment finish; without it, the null would differ from
        // "OK" and the handler would call Clear from within itself again.
        if (s->IsNull()) return;
        if (s->AsString() != "OK") {
            s->Clear();
            Abort();
        }
    };
    EXPECT_THROW(f->SetAsString("BAD"), EAbort);
    // The abort cancels "BAD" but does not bring back "OK": the inner Clear was completed in
    // between, and undoing the outer assignment must not overwrite it.
    EXPECT_TRUE(f->IsNull());
}

TEST_F(FieldFixture, WritingOutsideEditAndReadOnlyFieldsAreRefused) {
    ds.Cancel();
    EXPECT_THROW(ds.FieldByName("INT")->SetAsInteger(1), EDatabaseError);
    // With a record open again, the second refusal can come only from ReadOnly.
    ds.Append();
    ds.FieldByName("INT")->ReadOnly = true;
    EXPECT_THROW(ds.FieldByName("INT")->SetAsInteger(1), EDatabaseError);
}

TEST_F(FieldFixture, ValidCharactersFollowTheKind) {
    // IsValidChar judges one character with no position or surrounding text, so it can rule out a
    // letter in a number but cannot tell whether the whole text will convert.
    const struct { const char* field; char c; bool ok; } cases[] = {
        {"INT", '5', true}, {"INT", '-', true}, {"INT", 'a', false}, {"INT", '.', false},
        {"FLT", '.', true}, {"FLT", 'E', true}, {"FLT", 'x', false}, {"SMALL", '+', true},
        {"VAR", 'x', true}, {"DAT", '/', true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ds.FieldByName(c.field)->IsValidChar(QChar(c.c)), c.ok) << c.field << " " << c.c;
}

TEST_F(FieldFixture, GetAndSetTextHandlersReplaceTheConversion) {
    TField* f = ds.FieldByName("VAR");
    // The handler reads through AsString, which does not go through OnGetText; calling DisplayText
    // or Text here would enter the handler again. The flag is true for DisplayText and false for
    // Text.
    f->OnGetText = [](TField* s, QString& t, bool display) { t = (display ? "D:" : "E:") + s->AsString(); };
    // SetAsString stores directly without passing through OnSetText, so SetText("ab") runs this
    // once and stores "AB".
    f->OnSetText = [](TField* s, const QString& t) { s->SetAsString(t.toUpper()); };
    f->SetText("ab");
    EXPECT_EQ(f->AsString(), "AB");
    EXPECT_EQ(f->DisplayText(), "D:AB");
    EXPECT_EQ(f->Text(), "E:AB");
}

}  // namespace
