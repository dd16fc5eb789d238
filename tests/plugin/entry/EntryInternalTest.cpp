// The entry points in-process: the host filter reduction, the split of the
// client version, what a load stores and creates, unload, reload and resize.
// The exports are compiled into this test, so the session values and the
// top-level references they write are this binary's own.
#include "core/Application.h"
#include "controls/Captura.h"
#include "core/Dialogs.h"
#include "transfer/DtmVestrel.h"
#include "transfer/FrmVestrel.h"
#include "entry/HostEntry.h"
#include "forms/Session.h"
#include "entry/VestrelExports.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Hands text to GoogleTest as std::string, so a failed comparison prints readable characters.
std::string S(const QString& s) { return s.toStdString(); }

// ---------------------------------------------------------------- filter

struct FilterCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // characters GoogleTest accepts in a name.
    const char* name;
    const char16_t* condicion;
    // The item the reduction must leave, in the case it was written; empty when no item begins
    // with AND.
    const char16_t* esperado;
};

// An item is either a run of characters ended by a space or the text between two quotes, trimmed
// of everything up to code 0x20. The first item whose upper-cased text begins with AND wins. `cod
// = 1 "AND a = 2" AND` gives the items cod, =, 1, AND a = 2, AND, so the phrase is the result. A
// quote without a partner is dropped and what follows it is read as words.
const FilterCase kFilterCases[] = {
    {"QuotedPhraseSurvivesWhole", u"\"AND cod_empr = 1\"", u"AND cod_empr = 1"},
    {"UnquotedConditionLeavesAndAlone", u"AND cod_empr = 1", u"AND"},
    {"NoItemBeginningWithAnd", u"cod_empl = 5", u""},
    {"EarlierOfTwoPhrasesWins", u"\"and x = 1\" \"AND y = 2\"", u"and x = 1"},
    {"EarlierOfTwoWordsWins", u"foo ANDx bar ANDy", u"ANDx"},
    {"PhraseBeforeLaterWord", u"cod = 1 \"AND a = 2\" AND", u"AND a = 2"},
    {"WordBeforeLaterPhrase", u"Andes \"AND a = 2\"", u"Andes"},
    {"AndesBeginsWithAnd", u"Andes", u"Andes"},
    {"LowerCaseKeptAsWritten", u"x andy", u"andy"},
    {"UnclosedQuoteReadAsWords", u"\"AND cod_empr = 1", u"AND"},
    {"UnclosedQuoteAfterWords", u"x = 1 \"Andorra y", u"Andorra"},
    {"PhraseIsTrimmed", u"\"   AND b = 2  \"", u"AND b = 2"},
    {"LeadingBlanksBeforeFirstWord", u"   AND", u"AND"},
    {"LeadingControlCharacters", u"\t\r\nAND x", u"AND"},
    {"TabDoesNotEndAWord", u"AND\tx = 1", u"AND\tx"},
    {"TrailingControlCharacters", u"cod = 1 AND\r\n", u"AND"},
    {"EmptyPhraseIgnored", u"\"\" AND", u"AND"},
    {"RepeatedWordRemovedFromFront", u"x x ANDz x", u"ANDz"},
    {"AnSurvivesNot", u"AN A ND", u""},
};

class ParseHostFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ParseHostFilterTest, ReducesToFirstAndItem) {
    // ParseHostFilter rewrites its argument in place, so each case works on its own copy and the
    // original stays available for the failure message.
    QString c = QString::fromUtf16(GetParam().condicion);
    ParseHostFilter(c);
    EXPECT_EQ(S(c), S(QString::fromUtf16(GetParam().esperado))) << S(QString::fromUtf16(GetParam().condicion));
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseHostFilterTest, ::testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Conditions far past the 32,767 characters a 16-bit counter reaches: the
// reduction ends, finds the item, and does so in linear time.
TEST(ParseHostFilterLongTest, LongConditionsEndWithTheRightItem) {
    struct Long {
        QString condicion;
        QString esperado;
    };
    // 60,000 repeats of two characters make 120,000 characters and 60,000 items ahead of the one
    // that counts.
    const QString manyWords = QStringLiteral("x ").repeated(60000);
    const QString longWord = QStringLiteral("AND") + QString(70000, u'y');
    // Each length passes 32,767 in a different place: many short words, one long word without AND,
    // one long word that is itself the result (70,003 characters), and one long quoted phrase that
    // must be skipped.
    const Long cases[] = {
        {manyWords + QStringLiteral("\"AND cod_empr = 1\""), QStringLiteral("AND cod_empr = 1")},
        {manyWords + QStringLiteral("cod_empl = 5"), QString()},
        {QString(40000, u'q') + QStringLiteral(" AND"), QStringLiteral("AND")},
        {longWord, longWord},
        {QStringLiteral("\"") + QString(50000, u'z') + QStringLiteral("\" ANDy"), QStringLiteral("ANDy")},
    };
    QElapsedTimer t;
    t.start();
    for (const Long& l : cases) {
        QString c = l.condicion;
        ParseHostFilter(c);
        // Size first, then content through a plain boolean: a mismatch then reports two numbers
        // instead of printing tens of thousands of characters.
        EXPECT_EQ(c.size(), l.esperado.size());
        EXPECT_TRUE(c == l.esperado);
    }
    // The limit of 5,000 ms covers all the cases together, since the timer is started once before
    // the loop.
    EXPECT_LT(t.elapsed(), 5000);
}

// Ten-megabyte conditions: the characters looked at stay within a small
// multiple of the length, whatever the condition repeats.
TEST(ParseHostFilterLongTest, TenMegabyteConditionsTakeLinearSteps) {
    // 10 << 20 is 10,485,760. The repeat counts divide it by the length of the repeated piece, 6
    // for `AND x ` and 2 for `x `, so each condition comes out near that size.
    const qsizetype mb10 = 10 << 20;
    struct Long {
        const char* label;
        QString condicion;
        QString esperado;
    } cases[] = {
        {"repeated AND word", QStringLiteral("AND x ").repeated(mb10 / 6), QStringLiteral("AND")},
        {"repeated word, AND last", QStringLiteral("x ").repeated(mb10 / 2) + QStringLiteral("ANDz"), QStringLiteral("ANDz")},
        {"repeated phrase", QStringLiteral("\"a b\" ").repeated(mb10 / 6), QString()},
        {"unclosed quote", QStringLiteral("\"") + QStringLiteral("x ").repeated(mb10 / 2), QString()},
        {"blanks", QString(mb10, u' ') + QStringLiteral("AND"), QStringLiteral("AND")},
    };
    for (const Long& l : cases) {
        SCOPED_TRACE(l.label);
        QString c = l.condicion;
        // Starts at -1 so that a call which never writes the step count fails the check for zero
        // or more.
        qint64 pasos = -1;
        ParseHostFilter(c, &pasos);
        // Only the first 40 characters of a wrong result are printed, as it could be megabytes
        // long.
        EXPECT_TRUE(c == l.esperado) << S(c.left(40));
        EXPECT_GE(pasos, 0);
        // At most three looks per character plus a small constant: the blanks case, 10,485,763
        // characters long, may take 31,457,297 steps. A reduction that rescans the remaining text
        // for each item would go far beyond this.
        EXPECT_LE(pasos, 3 * qint64(l.condicion.size()) + 8);
    }
}

// The reduction written out step by step on whole strings (quadratic, so
// only for short texts); the real one must give the same result everywhere.
QString ReduceStepByStep(QString cond) {
    // Cuts every character up to 0x20 from both ends, control characters included.
    // QString::trimmed() follows Unicode white space instead, which is a different set, so it
    // can't stand in here.
    auto trim = [](const QString& t) {
        qsizetype a = 0, b = t.size();
        while (a < b && t[a].unicode() <= 0x20) ++a;
        while (b > a && t[b - 1].unicode() <= 0x20) --b;
        return t.mid(a, b - a);
    };
    // Filled from left to right; the choice at the end depends on this order.
    QStringList items;
    // Each pass takes at least one character off `cond`, so the loop ends. Text made of blanks
    // alone never enters it and gives an empty result.
    while (!trim(cond).isEmpty()) {
        QString word;
        bool complete = false, phrase = false;
        // Declared outside the loop because, after a phrase stop, it still holds the position of
        // the opening quote.
        qsizetype i = 0;
        for (; i < cond.size(); ++i) {
            const QChar c = cond[i];
            // A space at position 0 also stops here, with an empty word. That pass adds an empty
            // item, which can't match AND, and only trims the text: `   AND` becomes `AND` for the
            // next pass.
            if (c == u' ') { complete = true; break; }
            if (c != u'"') word += c;
            // The last word has no space after it, so it is complete once it equals all that is
            // left. For `ANDz` this happens at the z.
            if (trim(word) == trim(cond)) { complete = true; break; }
            if (c == u'"') { phrase = true; break; }
        }
        if (complete) {
            items << trim(word);
            // No quote was met before the stop, so the word is a prefix of `cond` and the first
            // occurrence is the one just read. `x x ANDz x` loses its first x, not the last.
            if (!word.isEmpty()) cond.remove(cond.indexOf(word), word.size());
            cond = trim(cond);
        } else {
            // Without a quote the word grows until it equals the whole text, so a scan that did
            // not complete a word can only have stopped at a quote.
            EXPECT_TRUE(phrase);
            // Text standing directly before the quote is an item of its own: `ab"AND x"` gives ab
            // and then AND x.
            if (!trim(word).isEmpty()) items << trim(word);
            const QString rest = cond.mid(i + 1);
            const qsizetype close = rest.indexOf(u'"');
            // With no closing quote the phrase counts as an empty item, and the text after the
            // quote goes back to be read as words: `"AND cod_empr = 1` continues as `AND cod_empr
            // = 1` and yields AND.
            items << (close < 0 ? QString() : trim(rest.left(close)));
            cond = trim(close < 0 ? rest : rest.mid(close + 1));
        }
    }
    QString result;
    // Walks backwards and overwrites, so the match with the lowest index remains. With foo, ANDx,
    // bar, ANDy the result is first ANDy, then ANDx.
    for (qsizetype k = items.size() - 1; k >= 0; --k)
        if (items[k].toUpper().startsWith(QLatin1String("AND"))) result = items[k];
    return result;
}

TEST(ParseHostFilterLongTest, MatchesTheStepByStepReductionOnRandomText) {
    // Few letters, so that AND in mixed case, quotes and blanks meet often; the space stands twice
    // to come up twice as often.
    const char16_t alphabet[] = u"aAnNdD  \"\tx=1";
    // std::size counts the terminating zero as well: 14 elements, 13 letters to draw from.
    const int letters = int(std::size(alphabet)) - 1;
    // A fixed seed gives the same 20,000 texts on every run, so a failure can be repeated.
    unsigned seed = 12345;
    int found = 0;
    // A linear congruential generator that relies on unsigned wrap-around. The shift keeps the
    // upper bits, because the low bits of such a generator repeat after short periods.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int n = 0; n < 20000; ++n) {
        QString text;
        // Lengths run from 0 to 23; the empty text is among them.
        const int len = int(next() % 24);
        for (int k = 0; k < len; ++k) text += QChar(alphabet[next() % letters]);
        QString reduced = text;
        ParseHostFilter(reduced);
        // Stops at the first difference, and the brackets make leading and trailing blanks of the
        // text visible.
        ASSERT_EQ(S(reduced), S(ReduceStepByStep(text))) << "[" << S(text) << "]";
        found += !reduced.isEmpty();
    }
    EXPECT_GT(found, 200);  // the texts do reach the interesting cases
}

// ---------------------------------------------------------------- value 9

struct VersionCase {
    const char* valor;
    const char* version;
    const char* fecha;
};

class SplitClientVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(SplitClientVersionTest, SplitsAtMostTwoParts) {
    // Both outputs start with a value that no case expects, so a part that is missing must be
    // written as empty rather than left untouched.
    QString version = QStringLiteral("old"), fecha = QStringLiteral("old");
    SplitClientVersion(QString::fromUtf8(GetParam().valor), version, fecha);
    EXPECT_EQ(S(version), GetParam().version);
    EXPECT_EQ(S(fecha), GetParam().fecha);
}

// Tests are named by index, Case0 onwards, because the values contain dots, slashes and semicolons
// that a test name can't hold. In `a;b;c` the third part is dropped.
INSTANTIATE_TEST_SUITE_P(Cases, SplitClientVersionTest,
                         ::testing::Values(VersionCase{"5.2.1;15/03/2025", "5.2.1", "15/03/2025"},
                                           VersionCase{"5.2.1", "5.2.1", ""},
                                           VersionCase{"", "", ""},
                                           VersionCase{"a;b;c", "a", "b"},
                                           VersionCase{";15/03/2025", "", "15/03/2025"},
                                           VersionCase{"5.2.1;", "5.2.1", ""}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---------------------------------------------------------------- load

// Each test starts unloaded, with dialogs answered and recorded.
class EntryTest : public ::testing::Test {
protected:
    // The session values and Application are shared by the whole process. Reset has to follow the
    // unload, since unloading a loaded module leaves Application.Terminated true and later tests
    // expect it false.
    void SetUp() override {
        UnloadModule();
        Application.Reset();
        ResetSessionState();
    }
    void TearDown() override {
        ZluUnLoadDll();
        Application.Reset();
        ResetSessionState();
    }
    // The pointer leads into the string's own buffer and is valid only while that string lives
    // unchanged. Callers therefore keep their texts in named variables across the load.
    static const char16_t* W(const QString& s) { return reinterpret_cast<const char16_t*>(s.utf16()); }
    // As a member it outlives TearDown, so dialogs opened during the unload still find it in
    // place.
    TRecordingResponder dialogs;
};

TEST_F(EntryTest, LoadStoresEachHostValueInItsPlace) {
    // Two values arrive changed: the filter is reduced to its quoted phrase, and the version is
    // split at the semicolons into version and date, its third part x ignored.
    const QString v[8] = {QStringLiteral("NET"),  QStringLiteral("valorA"), QStringLiteral("SRVAPP"),
                          QStringLiteral("ADMIN"), QStringLiteral("valorB"), QStringLiteral("12DSN"),
                          QStringLiteral("cod = 1 \"AND cod_empr = 1\""), QStringLiteral("5.2.1;15/03/2025;x")};
    const intptr_t h = ZluLoadDllW(77, W(v[0]), W(v[1]), W(v[2]), W(v[3]), W(v[4]), W(v[5]), W(v[6]), W(v[7]));
    EXPECT_NE(h, 0);
    EXPECT_EQ(S(gStProtocolo), "NET");
    EXPECT_EQ(S(gStLoginValor1), "valorA");
    EXPECT_EQ(S(gStServidor), "SRVAPP");
    EXPECT_EQ(S(gStUsuarioHost), "ADMIN");
    EXPECT_EQ(S(gStLoginValor2), "valorB");
    EXPECT_EQ(S(gStSesionHost), "12DSN");
    EXPECT_EQ(S(gStFiltroHost), "AND cod_empr = 1");
    EXPECT_EQ(S(gStVersionCliente), "5.2.1");
    EXPECT_EQ(S(gStFechaCliente), "15/03/2025");
    // The identity values are not among the eight host values; the load fills them from constants.
    EXPECT_EQ(gStServerGUID, ServerIdentity::kGUID);
    EXPECT_EQ(gStServerName, ServerIdentity::kName);
    EXPECT_EQ(gStServerGUIDNet, ServerIdentity::kGUIDNet);
    EXPECT_EQ(gStServerNameNet, ServerIdentity::kNameNet);
    EXPECT_EQ(gStPublicKeyToken, ServerIdentity::kPublicKeyToken);
    EXPECT_EQ(S(gStPrograma), "KVestrel");
}

// Every position alone set to null: that value, and only that, is empty.
TEST_F(EntryTest, NullPointersReadAsEmptyStrings) {
    const QString v[8] = {QStringLiteral("DCOM"), QStringLiteral("a"), QStringLiteral("s"), QStringLiteral("u"),
                          QStringLiteral("b"),    QStringLiteral("1D"), QStringLiteral("AND"), QStringLiteral("1;2")};
    // Listed in argument order, so that index i names both the argument and the variable it ends
    // in.
    QString* stored[8] = {&gStProtocolo, &gStLoginValor1, &gStServidor, &gStUsuarioHost,
                          &gStLoginValor2, &gStSesionHost, &gStFiltroHost, &gStVersionCliente};
    for (int nulo = 0; nulo < 8; ++nulo) {
        const char16_t* p[8];
        for (int i = 0; i < 8; ++i) p[i] = i == nulo ? nullptr : W(v[i]);
        ASSERT_NE(ZluLoadDllW(0, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]), 0) << nulo;
        // Takes the part before the first semicolon: `1;2` gives 1, and the other texts, having
        // none, stay whole. The filter AND reduces to itself.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(S(*stored[i]), i == nulo ? "" : S(v[i].section(u';', 0, 0))) << nulo << " " << i;
        // The date has no argument of its own; it comes from the last one, so only a null at index
        // 7 empties it.
        EXPECT_EQ(S(gStFechaCliente), nulo == 7 ? "" : "2") << nulo;
        ZluUnLoadDll();
    }
}

TEST_F(EntryTest, AllNullLoadStillCreatesEverything) {
    const intptr_t h = ZluLoadDllW(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, 0);
    ASSERT_NE(FrmVestrel, nullptr);
    // The load returns the window identifier of the main form, which Qt can turn back into the
    // widget within the same process.
    EXPECT_EQ(QWidget::find(WId(h)), static_cast<QWidget*>(FrmVestrel));
    EXPECT_NE(DtmVestrel, nullptr);
    EXPECT_NE(Captura, nullptr);
    EXPECT_TRUE(gStProtocolo.isEmpty() && gStSesionHost.isEmpty() && gStFiltroHost.isEmpty());
    EXPECT_TRUE(gStVersionCliente.isEmpty() && gStFechaCliente.isEmpty());
}

// The register form: each string is exactly its length, not up to a zero.
TEST_F(EntryTest, LengthCarryingStringsAreTakenByLength) {
    const char16_t buf[] = u"DCOMxxxx";
    // Handed over with length 4, so the zero in the middle belongs to the value and the final one
    // does not.
    const char16_t withZero[] = {u'1', u'D', 0, u'S', 0};
    const TBStr empty{nullptr, 0};
    const TBStr v9{u"7.0;01/02/2026", 14};
    // The lengths disagree with the buffers on purpose: 4 of the 8 characters of DCOMxxxx, 5 of
    // the 6 of ADMINX, and a null pointer with length 3, which must read as empty.
    ASSERT_NE(ZluLoadDll(0, TBStr{buf, 4}, empty, TBStr{u"SRV", 3}, TBStr{u"ADMINX", 5}, TBStr{nullptr, 3},
                         TBStr{withZero, 4}, TBStr{u"   ", 3}, v9),
              0);
    EXPECT_EQ(S(gStProtocolo), "DCOM");
    EXPECT_EQ(S(gStLoginValor1), "");
    EXPECT_EQ(S(gStServidor), "SRV");
    EXPECT_EQ(S(gStUsuarioHost), "ADMIN");
    EXPECT_EQ(S(gStLoginValor2), "");
    EXPECT_EQ(gStSesionHost.size(), 4);
    // Compared with an explicit length, because a plain literal would end at the embedded zero.
    EXPECT_EQ(gStSesionHost, QString::fromUtf16(withZero, 4));
    EXPECT_EQ(S(gStFiltroHost), "   ");  // blanks only: not reduced
    EXPECT_EQ(S(gStVersionCliente), "7.0");
    EXPECT_EQ(S(gStFechaCliente), "01/02/2026");
}

TEST_F(EntryTest, FilterWithoutAndItemBecomesEmpty) {
    const QString f = QStringLiteral("cod_empl = 5");
    ZluLoadDllW(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, W(f), nullptr);
    EXPECT_TRUE(gStFiltroHost.isEmpty());
}

TEST_F(EntryTest, ModulesAreCreatedInOrderAndTheMainFormIsTheApplicationsMainForm) {
    ZluLoadDllW(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const auto& c = Application.Components();
    // A component that is not in the list gets the index c.size().
    auto at = [&](TComponent* x) { return std::find(c.begin(), c.end(), x) - c.begin(); };
    ASSERT_NE(DtmVestrel, nullptr);
    ASSERT_NE(FrmVestrel, nullptr);
    ASSERT_NE(Captura, nullptr);
    EXPECT_LT(at(DtmVestrel), at(FrmVestrel));
    EXPECT_LT(at(FrmVestrel), at(Captura));
    // Rules out that Captura is missing from the list; through the two comparisons above, the
    // other two are then present as well.
    EXPECT_LT(at(Captura), std::ptrdiff_t(c.size()));
    EXPECT_EQ(Application.MainForm, static_cast<TForm*>(FrmVestrel));
    EXPECT_EQ(MainFormReference(), FrmVestrel);
    EXPECT_FALSE(Captura->isVisible());
}

TEST_F(EntryTest, UnloadFreesEverythingAndASecondUnloadDoesNothing) {
    ZluUnLoadDll();  // before any load
    EXPECT_FALSE(Application.Terminated);
    // Components may exist before the load, so the count after the unload is compared with this
    // one and not with zero.
    const std::size_t before = Application.Components().size();
    ZluLoadDllW(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // QPointer turns null when its object is destroyed. This proves the deletion itself, which the
    // cleared globals alone would not.
    QPointer<QWidget> form = FrmVestrel, lookup = Captura;
    ZluUnLoadDll();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(lookup.isNull());
    EXPECT_EQ(FrmVestrel, nullptr);
    EXPECT_EQ(DtmVestrel, nullptr);
    EXPECT_EQ(Captura, nullptr);
    EXPECT_EQ(MainFormReference(), nullptr);
    EXPECT_EQ(Application.Components().size(), before);
    EXPECT_EQ(Application.MainForm, nullptr);
    // Closing the main form asked the application to end.
    EXPECT_TRUE(Application.Terminated);
    ZluUnLoadDll();
    EXPECT_EQ(Application.Components().size(), before);
}

TEST_F(EntryTest, LoadWhileLoadedReplacesTheEarlierObjects) {
    ZluLoadDllW(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The count with one module loaded; after the second load it must be the same, or objects of
    // the first have stayed behind.
    const std::size_t once = Application.Components().size();
    QPointer<QWidget> firstForm = FrmVestrel, firstLookup = Captura;
    const QString u = QStringLiteral("SEGUNDO");
    const intptr_t h = ZluLoadDllW(0, nullptr, nullptr, nullptr, W(u), nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(firstForm.isNull());
    EXPECT_TRUE(firstLookup.isNull());
    ASSERT_NE(FrmVestrel, nullptr);
    EXPECT_EQ(QWidget::find(WId(h)), static_cast<QWidget*>(FrmVestrel));
    EXPECT_EQ(Application.Components().size(), once);
    EXPECT_EQ(Application.MainForm, static_cast<TForm*>(FrmVestrel));
    EXPECT_EQ(S(gStUsuarioHost), "SEGUNDO");
    // The earlier main form was not closed: no request to end the host.
    EXPECT_FALSE(Application.Terminated);
}

// ---------------------------------------------------------------- resize

TEST_F(EntryTest, ResizeSetsTheLimitsOfTheMainForm) {
    CambiarAltura(500);  // no main form yet: nothing happens
    CambiarTamano(600, 800);
    CambiarTamanoW(TBStr{u"600", 3}, TBStr{u"800", 3});
    ZluLoadDllW(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    dialogs.Clear();

    // Height comes first, then width. The limits are 18 below the height and 2 below the width:
    // 600 - 18 = 582 and 800 - 2 = 798.
    CambiarTamano(600, 800);
    EXPECT_EQ(FrmVestrel->MaxHeight(), 582);
    EXPECT_EQ(FrmVestrel->MaxWidth(), 798);
    CambiarAltura(500);
    EXPECT_EQ(FrmVestrel->MaxHeight(), 482);
    // The height-only call must leave the width limit from the call before.
    EXPECT_EQ(FrmVestrel->MaxWidth(), 798);
    CambiarTamanoW(TBStr{u"700", 3}, TBStr{u"1024", 4});
    EXPECT_EQ(FrmVestrel->MaxHeight(), 682);
    EXPECT_EQ(FrmVestrel->MaxWidth(), 1022);
}

// A text that is not a decimal integer changes neither limit and is
// reported through the application's error handling (the error cannot
// travel back to the host).
TEST_F(EntryTest, BadNumberInTextResizeChangesNothingAndIsReported) {
    ZluLoadDllW(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    CambiarTamano(600, 800);
    QStringList reported;
    QString kind;
    Application.OnException = [&](const Exception& e) {
        reported << e.Message();
        kind = e.ClassName();
    };
    struct Bad {
        const char16_t* alto;
        const char16_t* ancho;
        const char* mostrado;
    };
    // One bad height, one bad width after a good height, an empty text, and a number beyond 32
    // bits.
    const Bad cases[] = {
        {u"abc", u"800", "'abc' is not a valid integer value"},
        {u"700", u"8x0", "'8x0' is not a valid integer value"},
        {u"", u"800", "'' is not a valid integer value"},
        {u"99999999999", u"800", "'99999999999' is not a valid integer value"},
    };
    for (const Bad& b : cases) {
        // Emptied for each case, so that exactly one report per call can be required.
        reported.clear();
        const QString alto = QString::fromUtf16(b.alto), ancho = QString::fromUtf16(b.ancho);
        CambiarTamanoW(ToBStr(alto), ToBStr(ancho));
        // For 700 with 8x0 the height alone would give 682. Staying at 582 shows that both texts
        // are converted before either limit is set.
        EXPECT_EQ(FrmVestrel->MaxHeight(), 582) << b.mostrado;
        EXPECT_EQ(FrmVestrel->MaxWidth(), 798) << b.mostrado;
        ASSERT_EQ(reported.size(), 1) << b.mostrado;
        EXPECT_EQ(S(reported[0]), b.mostrado);
        EXPECT_EQ(S(kind), "EConvertError");
    }
}

TEST_F(EntryTest, MainFormFillsTheContainerItIsPlacedIn) {
    const intptr_t h = ZluLoadDllW(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    QWidget window;
    auto* container = new QWidget(&window);
    container->resize(640, 480);
    // A hidden widget gets its resize event only when it is shown, so the window must be visible
    // for the later resize to reach the form at once.
    window.show();
    QWidget* form = QWidget::find(WId(h));
    ASSERT_NE(form, nullptr);
    // Placing the form in the container is enough to fill it; no resize call from the host is
    // needed.
    form->setParent(container);
    EXPECT_EQ(form->geometry(), QRect(0, 0, 640, 480));
    container->resize(900, 500);
    EXPECT_EQ(form->geometry(), QRect(0, 0, 900, 500));
    // Has to happen before `window` goes out of scope: a Qt parent deletes its children, and the
    // form would then go with the container instead of through the unload.
    ZluUnLoadDll();  // frees the form while it is still inside the container
    EXPECT_TRUE(container->children().isEmpty());
}

// ---------------------------------------------------------------- getters

TEST(EntryGettersTest, GettersHandOutTheBridgeIdentity) {
    struct Getter {
        TGetServerValue bstr;
        TGetServerValueW w;
        QString esperado;
    };
    const Getter getters[] = {
        {getServerGuidNet, getServerGuidNetW, ServerIdentity::kGUIDNet},
        {getServerNameNet, getServerNameNetW, ServerIdentity::kNameNet},
        {getServerPublicT, getServerPublicTW, ServerIdentity::kPublicKeyToken},
    };
    for (const Getter& g : getters) {
        // The length of -1 is one that no getter should leave, so the structure must really be
        // written.
        TBStr r{nullptr, -1};
        g.bstr(&r);
        EXPECT_EQ(FromBStr(r), g.esperado);
        const char16_t* stored = nullptr;
        const char16_t* returned = g.w(&stored);
        // The wide getter delivers the same pointer twice, through its argument and as its result.
        EXPECT_EQ(returned, stored);
        EXPECT_EQ(FromPWideChar(returned), g.esperado);
        EXPECT_EQ(g.w(nullptr), returned);  // a null argument is tolerated
        // Nothing to compare here: the call only has to return.
        g.bstr(nullptr);
    }
    const QString token = ServerIdentity::kPublicKeyToken;
    // Sixteen lower-case hexadecimal digits, that is, 8 bytes.
    EXPECT_EQ(token.size(), 16);
    EXPECT_TRUE(std::all_of(token.begin(), token.end(),
                            [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }));
}

}  // namespace

// Extreme and malformed sizes, before and after a load: the limits are
// computed wide and kept within what a window accepts; before a load a bad
// text opens nothing.
TEST_F(EntryTest, ExtremeSizesBeforeAndAfterALoad) {
    // Expected limits after subtracting 18 and 2. INT32_MIN - 18 does not fit in 32 bits and must
    // still give 0, while INT32_MAX is cut to QWIDGETSIZE_MAX. 18x2 gives exactly 0 and 19x3 the
    // first positive limits, 1 and 1.
    struct Case {
        int32_t alto, ancho;
        int maxAlto, maxAncho;
    } cases[] = {
        {INT32_MIN, INT32_MIN, 0, 0},
        {INT32_MAX, INT32_MAX, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX},
        {-1, 1, 0, 0},
        {18, 2, 0, 0},
        {19, 3, 1, 1},
        {600, 800, 582, 798},
    };
    QStringList reported;
    // The first pass runs without a main form and the second after a load, with the same calls, so
    // only the checks differ.
    for (int cargado = 0; cargado < 2; ++cargado) {
        if (cargado) ZluLoadDllW(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        Application.OnException = [&](const Exception& e) { reported << e.Message(); };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.alto) + "x" + std::to_string(c.ancho) + (cargado ? " loaded" : ""));
            // The same numbers go through the text entry point too and must end in the same
            // limits.
            const QString alto = QString::number(c.alto), ancho = QString::number(c.ancho);
            CambiarTamano(c.alto, c.ancho);
            if (cargado) EXPECT_EQ(FrmVestrel->MaxHeight(), c.maxAlto);
            if (cargado) EXPECT_EQ(FrmVestrel->MaxWidth(), c.maxAncho);
            CambiarAltura(c.alto);
            CambiarTamanoW(ToBStr(alto), ToBStr(ancho));
            if (cargado) EXPECT_EQ(FrmVestrel->MaxHeight(), c.maxAlto);
            if (cargado) EXPECT_EQ(FrmVestrel->MaxWidth(), c.maxAncho);
        }
        // -2147483649 is one below the smallest 32-bit integer, and 1e3 is a number but not in
        // integer notation.
        for (const char16_t* bad : {u"abc", u"-2147483649", u"", u"1e3"}) {
            const QString t = QString::fromUtf16(bad);
            CambiarTamanoW(ToBStr(t), ToBStr(t));
        }
        if (!cargado) {
            EXPECT_TRUE(dialogs.Requests().empty());
            EXPECT_TRUE(reported.isEmpty());
        } else {
            // Four calls with both texts bad give four reports, not eight: the first failed
            // conversion ends the call. The pass before the load added none.
            EXPECT_EQ(reported.size(), 4);
        }
    }
}
