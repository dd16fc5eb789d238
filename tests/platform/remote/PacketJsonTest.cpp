#include "core/Exceptions.h"
#include "remote/PacketJson.h"
#include "core/Variant.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Size and key have defaults so that the tables below spell them out only where the round trip has
// to preserve them.
TFieldMeta F(const char* name, TFieldType t, int size = 0, bool key = false) {
    TFieldMeta f;
    f.name = name;
    f.type = t;
    f.size = size;
    f.key = key;
    return f;
}

}  // namespace

TEST(PacketJsonTest, FieldTypeNamesRoundTrip) {
    // The walk relies on the enumerators running in sequence from ftUnknown to ftBlob; a kind
    // added after ftBlob would not be covered until the upper end is moved.
    for (int t = int(TFieldType::ftUnknown); t <= int(TFieldType::ftBlob); ++t)
        EXPECT_EQ(int(FieldTypeFromName(FieldTypeName(TFieldType(t)))), t);
    // An unknown name is not an error; it yields ftUnknown.
    EXPECT_EQ(FieldTypeFromName("ftNothing"), TFieldType::ftUnknown);
}

TEST(PacketJsonTest, PacketKeepsTypesValuesAndNulls) {
    TDataPacket p;
    p.fields = {F("COD_EMPR", TFieldType::ftSmallint, 0, true), F("RAD_CONT", TFieldType::ftInteger),
                F("NOM_EMPR", TFieldType::ftString, 80), F("NOM_PROG", TFieldType::ftFixedChar, 5),
                F("NIT_EMPR", TFieldType::ftFloat), F("FEC_VENC", TFieldType::ftDate),
                F("ACT_HORA", TFieldType::ftDateTime), F("ADJ_FILE", TFieldType::ftBlob),
                F("LIT_NOTA", TFieldType::ftMemo), F("IND_ACTI", TFieldType::ftBoolean)};
    // One value per field, in field order and in the type its kind stores. The quotes, the
    // trailing blanks, the 5 milliseconds, the leading zero byte and the CR LF pair are details
    // that must come through unchanged.
    p.rows.push_back({QVariant::fromValue(short(3)), 70000, QString("Corvane \"S.A.\""), QString("AB   "), 80123456789.5,
                      QDate(2026, 3, 5), QDateTime(QDate(2025, 1, 15), QTime(8, 0, 0, 5)),
                      QByteArray("\x00\x01pdf", 5), QString("line1\r\nline2"), true});
    p.rows.push_back({Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null()});
    // A value the field's kind does not describe travels tagged.
    p.rows.push_back({QVariant::fromValue(short(1)), QVariant(qlonglong(1) << 40), QString(), QString(), 0.0,
                      QDate(2000, 1, 1), QDateTime(), QByteArray(), QString(), false});

    const TDataPacket back = PacketFromJson(PacketToJson(p));
    ASSERT_EQ(back.fields.size(), p.fields.size());
    for (size_t i = 0; i < p.fields.size(); ++i) {
        EXPECT_EQ(back.fields[i].name, p.fields[i].name);
        EXPECT_EQ(back.fields[i].type, p.fields[i].type);
        EXPECT_EQ(back.fields[i].size, p.fields[i].size);
        EXPECT_EQ(back.fields[i].key, p.fields[i].key);
    }
    ASSERT_EQ(back.rows.size(), 3u);
    for (qsizetype i = 0; i < p.rows[0].size(); ++i) {
        EXPECT_EQ(back.rows[0][i], p.rows[0][i]) << i;
        EXPECT_EQ(back.rows[0][i].metaType(), p.rows[0][i].metaType()) << i;
        EXPECT_TRUE(VarIsNull(back.rows[1][i])) << i;
    }
    // RAD_CONT is an ftInteger field, but 2^40 is 1099511627776 and does not fit an int. The tag
    // is what brings it back as a qlonglong instead of a cut or rounded number.
    EXPECT_EQ(back.rows[2][1], QVariant(qlonglong(1) << 40));
}

TEST(PacketJsonTest, RowOfWrongWidthIsRejected) {
    // One field but two cells: the extra value would belong to no column, so the packet is refused
    // as a whole.
    EXPECT_THROW(PacketFromJson(QByteArray(R"({"fields":[{"name":"A","type":"ftInteger"}],"rows":[[1,2]]})")),
                 EConvertError);
    EXPECT_THROW(PacketFromJson(QByteArray("not json")), EConvertError);
}

TEST(PacketJsonTest, DeltaKeepsUnassignedApartFromNull) {
    TDelta d;
    d.fields = {F("COD_EMPR", TFieldType::ftSmallint, 0, true), F("NOM_EMPR", TFieldType::ftString, 80)};
    // COD_EMPR carries no new value at all, while NOM_EMPR goes from "old" to null. If the two
    // states were merged, a column without a new value would look like one that was emptied.
    d.rows.push_back({TDeltaRow::Modify, {QVariant::fromValue(short(1)), QString("old")}, {Unassigned(), Null()}});
    // An insert has no old values and a delete has no new ones, so these lists may be empty
    // although the delta has two fields.
    d.rows.push_back({TDeltaRow::Insert, {}, {QVariant::fromValue(short(9)), QString("new")}});
    d.rows.push_back({TDeltaRow::Delete, {QVariant::fromValue(short(2)), QString("x")}, {}});
    const TDelta back = DeltaFromJson(DeltaToJson(d));
    ASSERT_EQ(back.rows.size(), 3u);
    EXPECT_EQ(back.rows[0].kind, TDeltaRow::Modify);
    EXPECT_TRUE(VarIsEmpty(back.rows[0].newValues[0]));
    EXPECT_TRUE(VarIsNull(back.rows[0].newValues[1]));
    EXPECT_EQ(back.rows[1].kind, TDeltaRow::Insert);
    EXPECT_EQ(back.rows[1].newValues[1], QVariant(QString("new")));
    EXPECT_EQ(back.rows[2].kind, TDeltaRow::Delete);
    EXPECT_EQ(back.rows[2].oldValues[0], QVariant::fromValue(short(2)));

    // The current values are optional: the first error has none, and the second carries two, a
    // null among them.
    std::vector<TApplyError> errors{{1, "Record not found", 12, {}}, {2, "UNIQUE", 2067, {Null(), QString("x")}}};
    const auto eback = ApplyErrorsFromJson(ApplyErrorsToJson(errors));
    ASSERT_EQ(eback.size(), 2u);
    EXPECT_EQ(eback[1].row, 2);
    EXPECT_EQ(eback[1].message, "UNIQUE");
    EXPECT_EQ(eback[1].errorCode, 2067);
    EXPECT_EQ(eback[1].current.size(), 2);
}

// What the server writes: rows before fields, escapes, blanks between tokens,
// tagged cells among plain ones.
TEST(PacketJsonTest, ReadsTheServersTextForm) {
    const QByteArray text = R"( { "rows" : [ [ 1 , "a\"b\\c\r\n\t\u0001\u00f1\ud834\udd1e" , null , {"t":"i8","v":"4294967296"} , 2.5e3 , "2025-01-15 08:00:00" , "2026-03-05" ] ,
        [-7,"",null,3,-0.5,null,null] ] ,
      "fields" : [ {"name":"A","type":"ftSmallint"}, {"name":"B","type":"ftString","size":20},
                   {"name":"C","type":"ftBlob"}, {"name":"D","type":"ftInteger"}, {"name":"E","type":"ftFloat"},
                   {"name":"F","type":"ftDateTime"}, {"name":"G","type":"ftDate"} ] } )";
    const TDataPacket p = PacketFromJson(text);
    ASSERT_EQ(p.fields.size(), 7u);
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.rows[0][0], QVariant::fromValue(short(1)));
    EXPECT_EQ(p.rows[0][1], QVariant(QString::fromUtf8("a\"b\\c\r\n\t\x01ñ𝄞")));
    EXPECT_TRUE(VarIsNull(p.rows[0][2]));
    EXPECT_EQ(p.rows[0][3], QVariant(qlonglong(4294967296LL)));
    EXPECT_EQ(p.rows[0][4], QVariant(2500.0));
    EXPECT_EQ(p.rows[0][5], QVariant(QDateTime(QDate(2025, 1, 15), QTime(8, 0))));
    EXPECT_EQ(p.rows[0][6], QVariant(QDate(2026, 3, 5)));
    EXPECT_EQ(p.rows[1][0], QVariant::fromValue(short(-7)));
    EXPECT_EQ(p.rows[1][3], QVariant(3));
    EXPECT_EQ(p.rows[1][4], QVariant(-0.5));

    // In the row marked width, the first row is correct and only the second is too long, so one
    // bad row is enough to reject the packet rather than being dropped from it.
    const char* broken[] = {
        R"({"rows":[[1]]})",                                                   // no fields
        R"({"fields":[{"name":"A","type":"ftInteger"}],"rows":[[1,]]})",        // dangling comma
        R"({"fields":[{"name":"A","type":"ftInteger"}],"rows":[["x]]})",        // open string
        R"({"fields":[{"name":"A","type":"ftInteger"}],"rows":[[1x]]})",        // bad number
        R"({"fields":[{"name":"A","type":"ftString"}],"rows":[["\q"]]})",       // bad escape
        R"({"fields":[{"name":"A","type":"ftInteger"}],"rows":[[1],[1,2]]})",   // width
        "",
    };
    for (const char* b : broken) EXPECT_THROW(PacketFromJson(QByteArray(b)), EConvertError) << b;
}

// Rows before or after the fields read alike, brackets and escaped quotes
// and backslashes inside strings included.
TEST(PacketJsonTest, RowsReadAlikeBeforeOrAfterTheFields) {
    const QByteArray fields = R"("fields":[{"name":"A","type":"ftString","size":9},{"name":"B","type":"ftInteger"}])";
    // The first text ends in an escaped backslash, so the quote after it closes the string; a scan
    // that took that quote as escaped would run on into the next cell. In the other two, brackets
    // and braces inside the string must not count as nesting when the end of the rows is sought.
    const QByteArray rows = R"("rows":[["x\\",1],["\"[{",-2],["]}\\\"",3]])";
    for (const QByteArray& text : {"{" + fields + "," + rows + "}", "{" + rows + "," + fields + "}"}) {
        // Adds the text to a failure message, which shows which of the two orders broke.
        SCOPED_TRACE(text.toStdString());
        const TDataPacket p = PacketFromJson(text);
        ASSERT_EQ(p.rows.size(), 3u);
        EXPECT_EQ(p.rows[0][0].toString(), "x\\");
        EXPECT_EQ(p.rows[1][0].toString(), "\"[{");
        EXPECT_EQ(p.rows[2][0].toString(), "]}\\\"");
        EXPECT_EQ(p.rows[1][1], QVariant(-2));
        EXPECT_EQ(p.rows[2][1], QVariant(3));
    }
}

// A packet read as its text arrives reads as the whole text does, whatever the
// pieces it comes in; only a packet with its fields first is read on the way,
// anything else (rows first, an error answer) is kept whole.
TEST(PacketJsonTest, StreamReadsAlikeWhateverThePiecesItArrivesIn) {
    const QByteArray fields =
        R"("fields":[{"name":"A","type":"ftString","size":9},{"name":"B","type":"ftInteger"},{"name":"C","type":"ftDateTime"}])";
    const QByteArray rows = R"("rows":[["x\\",1,"2025-01-15 08:00:00"],["\"[{",-2,null],["]}\\\"",{"t":"i8","v":"4294967296"},"2025-01-15 08:00:00"]])";
    const struct {
        QByteArray text;
        bool whole;
    } cases[] = {
        {"{" + fields + "," + rows + "}", false},
        {" {\n " + fields + " ,\t" + rows + " }\n", false},
        {"{" + rows + "," + fields + "}", true},
        {R"({"fields":[{"name":"A","type":"ftInteger"}],"rows":[]})", false},
    };
    for (const auto& c : cases) {
        const TDataPacket whole = PacketFromJson(c.text);
        for (qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(7), qsizetype(64), c.text.size()}) {
            SCOPED_TRACE(c.text.toStdString() + " in pieces of " + std::to_string(piece));
            TPacketStream s;
            for (qsizetype at = 0; at < c.text.size(); at += piece)
                s.Append(c.text.constData() + at, std::min(piece, c.text.size() - at));
            EXPECT_EQ(s.Whole(), c.whole);
            const TDataPacket p = s.Finish();
            ASSERT_EQ(p.fields.size(), whole.fields.size());
            for (size_t i = 0; i < p.fields.size(); ++i) EXPECT_EQ(p.fields[i].name, whole.fields[i].name);
            EXPECT_EQ(p.rows, whole.rows);
        }
    }

    // A long packet is never held whole: the text read is let go.
    QByteArray longText = R"({"fields":[{"name":"A","type":"ftString","size":40},{"name":"B","type":"ftInteger"}],"rows":[)";
    for (int i = 0; i < 100000; ++i) longText += (i ? ",[" : "[") + QByteArray("\"Empleado numero ") + QByteArray::number(i) + "\"," + QByteArray::number(i) + "]";
    longText += "]}";
    TPacketStream streamed;
    qsizetype held = 0;
    for (qsizetype at = 0; at < longText.size(); at += 65536) {
        streamed.Append(longText.constData() + at, std::min<qsizetype>(65536, longText.size() - at));
        held = std::max(held, streamed.Text().size());
    }
    EXPECT_LT(held, longText.size() / 2);
    const TDataPacket read = streamed.Finish();
    ASSERT_EQ(read.rows.size(), 100000u);
    EXPECT_EQ(read.rows[99999], QVariantList({QString("Empleado numero 99999"), 99999}));

    const QByteArray error = R"({"error":{"class":"EDatabaseError","message":"no such table"}})";
    TPacketStream answer;
    answer.Append(error.constData(), error.size());
    EXPECT_TRUE(answer.Whole());
    EXPECT_EQ(answer.Text(), error);

    const char* broken[] = {
        R"({"fields":[{"name":"A","type":"ftInteger"}],"rows":[[1],[2])",      // rows never closed
        R"({"fields":[{"name":"A","type":"ftInteger"}],"rows":[[1]],"x":1})",  // more after the rows
        R"({"fields":[{"name":"A","type":"ftInteger"}],"rows":[[1][2]]})",     // no comma
        R"({"fields":[{"name":"A","type":"ftInteger"}],"rows":[[1,2]]})",      // width
        R"({"fields":[{"name":"A","type":"ftInteger"}],"rows":[[1x]]})",       // bad number
        R"({"fields":[{"name":"A","type":"ftInteger"}],"rows":[["x]]})",       // open string
        R"({"rows":[[1]]})",                                                  // no fields
    };
    for (const char* b : broken) {
        SCOPED_TRACE(b);
        const QByteArray text(b);
        EXPECT_THROW(
            {
                TPacketStream s;
                for (qsizetype at = 0; at < text.size(); at += 3) s.Append(text.constData() + at, std::min<qsizetype>(3, text.size() - at));
                s.Finish();
            },
            EConvertError);
    }
}
