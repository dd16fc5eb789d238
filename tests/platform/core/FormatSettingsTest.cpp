/*
 * Checks the conversions between text and numbers or dates. Many of them read the global
 * FormatSettings at the time of the call, so a test changes a setting first and converts
 * afterwards, and the fixture then restores the defaults. The Try functions report bad input
 * through their result, while the plain ones raise EConvertError with a fixed message. Most tests
 * run a table of inputs and name the failing one in the output.
 */
#include "core/Exceptions.h"
#include "core/FormatSettings.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

// Settings changed by a case are put back afterwards.
class FormatTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a changed separator cannot leak into the next test.
    void TearDown() override { FormatSettings = TFormatSettings(); }
};

TEST_F(FormatTest, FloatToStrGivesTheShortest15DigitText) {
    // The value is rounded to 15 significant digits and trailing zeros are dropped. Sixteen
    // integer digits no longer fit, so 1234567890123456 becomes 1.23456789012346E15. On the small
    // side 0.00001 is still written out and 0.000001 turns into 1E-6. The exponent carries no plus
    // sign and no padding.
    const struct { double v; const char* text; } cases[] = {
        {0.0, "0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},  // 0.30000000000000004 has more than 15 digits
        {1.0 / 3.0, "0.333333333333333"},
        {79123456.0, "79123456"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e20, "1E20"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {1.5e-7, "1.5E-7"},
        {100.0, "100"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::nan(""), "NAN"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.v), QString::fromLatin1(c.text)) << c.v;
}

// The setting works in both directions: with a comma set, text with a point is refused and not
// read as a thousands separator. FloatToStrInvariant ignores the setting.
TEST_F(FormatTest, DecimalSeparatorOnlyForTheLocalText) {
    FormatSettings.DecimalSeparator = QLatin1Char(',');
    EXPECT_EQ(FloatToStr(1234.5), QStringLiteral("1234,5"));
    EXPECT_EQ(FloatToStr(1.5e-7), QStringLiteral("1,5E-7"));
    EXPECT_EQ(FloatToStrInvariant(1234.5), QStringLiteral("1234.5"));
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("1234,5")), 1234.5);
    EXPECT_THROW(StrToFloat(QStringLiteral("1234.5")), EConvertError);
}

TEST_F(FormatTest, StrToFloatAcceptsPlatformTextAndRejectsTheRest) {
    // Blanks around the number are accepted, but thousands separators, trailing letters and values
    // beyond the range of double are not. The words nan and inf are refused too, although
    // FloatToStr can write them, so such values do not survive a round trip.
    const struct { const char* text; bool ok; double v; } cases[] = {
        {"12.5", true, 12.5}, {" -3 ", true, -3}, {"+4", true, 4}, {"1E3", true, 1000},
        {"2.5e-2", true, 0.025}, {"", false, 0}, {"abc", false, 0}, {"1,000", false, 0},
        {"12.5x", false, 0}, {"nan", false, 0}, {"inf", false, 0}, {"1e999", false, 0},
    };
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(TryStrToFloat(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.v) << c.text;
        }
    }
    try {
        StrToFloat(QStringLiteral("abc"));
        // Reached when no exception came; without it a call that accepted the text would pass
        // unnoticed.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' is not a valid floating point value"));
    }
}

TEST_F(FormatTest, StrToIntParsesDecimalAndHexAndRaisesThePlatformMessage) {
    // Leading blanks are allowed but trailing ones are not, unlike in StrToFloat. Hex works with $
    // or 0x: $1F is 16 + 15 = 31. The limits are those of a 32-bit int, so 2147483648 fails by
    // one. The minimum is written as a subtraction because 2147483648 does not fit in an int
    // literal.
    const struct { const char* text; bool ok; int v; } cases[] = {
        {"12", true, 12}, {"-7", true, -7}, {"  5", true, 5}, {"$1F", true, 31}, {"0x10", true, 16},
        {"2147483647", true, 2147483647}, {"2147483648", false, 0}, {"-2147483648", true, -2147483647 - 1},
        {"", false, 0}, {"abc", false, 0}, {"12a", false, 0}, {"1 2", false, 0}, {"5 ", false, 0},
        {"1.0", false, 0},
    };
    for (const auto& c : cases) {
        int v = 0;
        EXPECT_EQ(TryStrToInt(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.v) << c.text;
        }
    }
    try {
        StrToInt(QStringLiteral("abc"));
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' is not a valid integer value"));
        EXPECT_EQ(e.ClassName(), QStringLiteral("EConvertError"));
    }
    EXPECT_EQ(StrToIntDef(QStringLiteral("x"), 9), 9);
    EXPECT_EQ(IntToStr(-15), QStringLiteral("-15"));
}

TEST_F(FormatTest, FormatDateTimeTokens) {
    // Day 5, month 3, hour 14 and minute 7 differ, so a mixed-up token shows in the result.
    // One-digit values reveal missing padding, and 45 ms tells z from zzz.
    const QDateTime dt(QDate(2024, 3, 5), QTime(14, 7, 9, 45));
    // Letter case does not matter in the tokens, but the am/pm marker is copied in the case it was
    // written. It also switches the hour to the 12-hour clock, so 14 becomes 2. The tokens ddddd
    // and c stand for the short date and for date with time.
    const struct { const char* fmt; const char* text; } cases[] = {
        {"dd/mm/yyyy", "05/03/2024"},
        {"d/m/yy", "5/3/24"},
        {"DD/MM/YYYY", "05/03/2024"},
        {"yyyymmdd", "20240305"},
        {"hh:nn:ss", "14:07:09"},
        {"hh:mm", "14:07"},             // m right after h is minutes
        {"h:mm am/pm", "2:07 pm"},
        {"hh AM/PM", "02 PM"},
        {"ddd dddd", "Tue Tuesday"},
        {"mmm mmmm", "Mar March"},
        {"zzz", "045"},
        {"z", "45"},
        {"yyyy'm'dd", "2024m05"},       // quoted text stays as written
        {"\"Fecha:\" dd", "Fecha: 05"},
        {"ddddd", "05/03/2024"},
        {"c", "05/03/2024 14:07:09"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(QString::fromLatin1(c.fmt), dt), QString::fromLatin1(c.text)) << c.fmt;
}

TEST_F(FormatTest, SeparatorsComeFromTheSettings) {
    // The slash and colon in a pattern are placeholders for these settings, so dd/mm/yyyy comes
    // out with dashes here.
    FormatSettings.DateSeparator = QLatin1Char('-');
    FormatSettings.TimeSeparator = QLatin1Char('.');
    const QDateTime dt(QDate(2024, 12, 31), QTime(8, 0, 5));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), dt), QStringLiteral("31-12-2024 08.00.05"));
    EXPECT_EQ(DateToStr(dt.date()), QStringLiteral("31-12-2024"));
    EXPECT_EQ(DateTimeToStr(dt), QStringLiteral("31-12-2024 08.00.05"));
    // At midnight the time part is left out, so the text is the date alone.
    EXPECT_EQ(DateTimeToStr(QDateTime(dt.date(), QTime(0, 0))), QStringLiteral("31-12-2024"));
}

TEST_F(FormatTest, ToQtDateFormatTranslatesTokens) {
    // Qt tells month from minute by case, MM against mm, while the platform goes by position. An m
    // after an hour therefore stays lower case and other m tokens become upper case. Quoted text
    // passes through untouched.
    const struct { const char* platform; const char* qt; } cases[] = {
        {"dd/mm/yyyy", "dd/MM/yyyy"},
        {"dd/MM/yyyy", "dd/MM/yyyy"},
        {"d/m/yy", "d/M/yy"},
        {"hh:nn:ss", "hh:mm:ss"},
        {"hh:mm", "hh:mm"},
        {"mmmm dddd", "MMMM dddd"},
        {"h:nn am/pm", "h:mm ap"},
        {"yyyy'T'hh", "yyyy'T'hh"},
        {"zzz", "zzz"},
    };
    for (const auto& c : cases) {
        const QString qt = ToQtDateFormat(QString::fromLatin1(c.platform));
        EXPECT_EQ(qt, QString::fromLatin1(c.qt)) << c.platform;
    }
    // The translation formats like the platform does.
    FormatSettings.DateSeparator = QLatin1Char('.');
    // Day 9 and month 1 differ and the time needs padding, so the comparison of both formatters
    // below would show a swapped or unpadded field.
    const QDateTime dt(QDate(2023, 1, 9), QTime(9, 4));
    EXPECT_EQ(ToQtDateFormat(QStringLiteral("dd/mm/yyyy")), QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(dt.toString(ToQtDateFormat(QStringLiteral("dd/mm/yyyy hh:nn"))),
              FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), dt));
}

TEST_F(FormatTest, StrToDateFollowsTheShortDateFormat) {
    // Text without a year, such as "05/03", takes the current one, so the expected date has to be
    // computed at run time.
    const int year = QDate::currentDate().year();
    const struct { const char* fmt; const char* text; bool ok; QDate d; } cases[] = {
        {"dd/mm/yyyy", "05/03/2024", true, QDate(2024, 3, 5)},
        {"dd/mm/yyyy", "5/3/2024", true, QDate(2024, 3, 5)},
        {"dd/mm/yyyy", " 31/12/1999 ", true, QDate(1999, 12, 31)},
        {"mm/dd/yyyy", "03/05/2024", true, QDate(2024, 3, 5)},
        {"yyyy/mm/dd", "2024/03/05", true, QDate(2024, 3, 5)},
        {"dd/mm/yyyy", "05/03", true, QDate(year, 3, 5)},
        {"dd/mm/yyyy", "05/03/24", true, QDate(2024, 3, 5)},
        {"dd/mm/yyyy", "31/02/2024", false, {}},
        {"dd/mm/yyyy", "2024-03-05", false, {}},
        {"dd/mm/yyyy", "", false, {}},
        {"dd/mm/yyyy", "aa/bb/cccc", false, {}},
        {"dd/mm/yyyy", "1/2/3/4", false, {}},
    };
    for (const auto& c : cases) {
        // The pattern decides the order of the fields: "03/05/2024" under mm/dd/yyyy and
        // "05/03/2024" under dd/mm/yyyy are the same day. An impossible date such as 31 February
        // is refused and not rolled over into March.
        FormatSettings.ShortDateFormat = QString::fromLatin1(c.fmt);
        QDate d;
        EXPECT_EQ(TryStrToDate(QString::fromLatin1(c.text), d), c.ok) << c.fmt << " " << c.text;
        if (c.ok) {
            EXPECT_EQ(d, c.d) << c.text;
        }
    }
    // The loop leaves the last row's pattern in place; setting it here keeps the message check
    // independent of the table's order.
    FormatSettings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    try {
        StrToDate(QStringLiteral("31/02/2024"));
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'31/02/2024' is not a valid date"));
    }
}

// Two-digit years map to the hundred years from year - 50 to year + 49. If the current year were
// 2030, 29 would give 2029, 80 the first year 1980, and (80 + 99) % 100 = 79 the last year 2079.
// Working from today's date keeps the test valid as the window moves.
TEST_F(FormatTest, TwoDigitYearsFallInTheCenturyWindow) {
    const int year = QDate::currentDate().year();
    QDate d;
    const int recent = (year - 1) % 100;   // last year: this century window
    const int pivot2 = (year - 50) % 100;  // the window's first year
    // The padding to two digits matters in years where the remainder is below 10, so that 5 is
    // sent as "05".
    ASSERT_TRUE(TryStrToDate(QStringLiteral("01/01/%1").arg(recent, 2, 10, QLatin1Char('0')), d));
    EXPECT_EQ(d.year(), year - 1);
    ASSERT_TRUE(TryStrToDate(QStringLiteral("01/01/%1").arg(pivot2, 2, 10, QLatin1Char('0')), d));
    EXPECT_EQ(d.year(), year - 50);
    ASSERT_TRUE(TryStrToDate(QStringLiteral("01/01/%1").arg((pivot2 + 99) % 100, 2, 10, QLatin1Char('0')), d));
    EXPECT_EQ(d.year(), year + 49);
}

}  // namespace
