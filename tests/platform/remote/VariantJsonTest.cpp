/*
 * Sends QVariant values through VariantToJson, real JSON text and JsonToVariant, and checks that
 * type and value both survive. RoundTrip is the shared path of the two positive tests: one walks a
 * table of kinds, the other takes the floats that JSON has no number for. The last test feeds
 * tagged objects with a wrong tag, range or payload straight to JsonToVariant and expects
 * EConvertError.
 */
#include "core/Exceptions.h"
#include "core/Variant.h"
#include "remote/VariantJson.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Through the JSON text, as on the wire.
QVariant RoundTrip(const QVariant& v) {
    // The value sits under a key because a QJsonDocument holds an object or an array at its root,
    // not a bare value.
    QJsonObject holder{{"x", VariantToJson(v)}};
    const QByteArray text = QJsonDocument(holder).toJson(QJsonDocument::Compact);
    return JsonToVariant(QJsonDocument::fromJson(text).object().value("x"));
}

struct KindCase {
    const char* label;
    QVariant value;
};

}  // namespace

// The kinds and values the platform keeps apart must come back with the same
// kind and the same value.
TEST(VariantJsonTest, EveryKindRoundTripsExactly) {
    const QDateTime local(QDate(2026, 3, 5), QTime(14, 7, 9, 123));
    const QDateTime utc(QDate(1999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    // Values sit at the edges of their kind. 9007199254740993 is 2^53 + 1, so a detour through
    // double would return ...992, and 0.1 + 0.2 needs 17 significant digits to come back
    // unchanged. The byte array gives its length, 11, because the text form would stop at the zero
    // byte.
    const KindCase cases[] = {
        {"unassigned", Unassigned()},
        {"null", Null()},
        {"short", QVariant::fromValue(short(-32768))},
        {"short max", QVariant::fromValue(short(32767))},
        {"int", QVariant(int(-2147483647 - 1))},
        {"int max", QVariant(int(2147483647))},
        {"int64", QVariant(qlonglong(9007199254740993LL))},  // not representable as a double
        {"double", QVariant(0.1 + 0.2)},
        {"double tiny", QVariant(5e-324)},
        {"double big", QVariant(1.7976931348623157e308)},
        {"identification", QVariant(80123456789.0)},
        {"negative zero", QVariant(-0.0)},
        {"string", QVariant(QString::fromUtf8("Ñandú \"quoted\"\r\n\t\\ € 𝄞"))},
        {"empty string", QVariant(QString())},
        {"true", QVariant(true)},
        {"false", QVariant(false)},
        {"date", QVariant(QDate(2026, 12, 26))},
        {"time", QVariant(QTime(8, 30, 15, 250))},
        {"datetime", QVariant(local)},
        {"datetime utc", QVariant(utc)},
        {"bytes", QVariant(QByteArray("%PDF-1.4\x00\xff\x01", 11))},
        {"empty array", QVariant(QVariantList())},
        {"nested array", QVariant(QVariantList{1, QVariantList{QString("a"), Null(), Unassigned()}, 2.5})},
    };
    for (const KindCase& c : cases) {
        const QVariant back = RoundTrip(c.value);
        // Checked apart from the value, since QVariant's == converts between numeric types and
        // would let an int pass for an equal double.
        EXPECT_EQ(back.metaType(), c.value.metaType()) << c.label;
        if (c.value.metaType().id() == QMetaType::Double) {
            const double a = c.value.toDouble(), b = back.toDouble();
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << c.label;  // bit for bit, sign of zero too
        } else if (c.value.metaType().id() == QMetaType::QDateTime) {
            // QDateTime's == compares instants, so a UTC value returned as local time would pass
            // without the timeSpec check.
            EXPECT_EQ(back.toDateTime(), c.value.toDateTime()) << c.label;
            EXPECT_EQ(back.toDateTime().timeSpec(), c.value.toDateTime().timeSpec()) << c.label;
        } else {
            EXPECT_EQ(back, c.value) << c.label;
        }
    }
}

TEST(VariantJsonTest, NonFiniteFloatsSurvive) {
    // NaN is unequal to itself, so EXPECT_EQ could not be used here.
    EXPECT_TRUE(std::isnan(RoundTrip(std::numeric_limits<double>::quiet_NaN()).toDouble()));
    EXPECT_EQ(RoundTrip(std::numeric_limits<double>::infinity()).toDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(RoundTrip(-std::numeric_limits<double>::infinity()).toDouble(), -std::numeric_limits<double>::infinity());
}

TEST(VariantJsonTest, MalformedInputRaisesConvertError) {
    // Each row breaks one rule: 40000 exceeds the 16-bit maximum of 32767, i8 refuses a plain
    // number, and the 1 inside the last array has no tag of its own.
    const char* bad[] = {
        R"("plain")",
        R"({"v":1})",
        R"({"t":"what","v":1})",
        R"({"t":"i2","v":40000})",
        R"({"t":"i4","v":1.5})",
        R"({"t":"i4","v":"1"})",
        R"({"t":"i8","v":12})",
        R"({"t":"bool","v":1})",
        R"({"t":"f8","v":"abc"})",
        R"({"t":"str","v":5})",
        R"({"t":"bytes","v":"**"})",
        R"({"t":"date","v":"2026-13-01"})",
        R"({"t":"datetime","v":"yesterday"})",
        R"({"t":"array","v":{}})",
        R"({"t":"array","v":[1]})",
    };
    for (const char* b : bad) {
        const QJsonValue j = QJsonDocument::fromJson(QByteArray("[") + b + "]").array().at(0);
        EXPECT_THROW(JsonToVariant(j), EConvertError) << b;
    }
    // The writing side refuses too: a map is not among the supported kinds.
    EXPECT_THROW(VariantToJson(QVariantMap{{"a", 1}}), EConvertError);
}
