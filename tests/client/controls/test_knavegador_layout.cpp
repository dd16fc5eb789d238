// The navigator inside the forms' layouts: it gets the room its visible
// buttons need, and every visible button shows a glyph; the header buttons
// beside the notes navigator show theirs too.
#include "controls/Captura.h"
#include "controls/FrmNotas.h"
#include "controls/KNavegador.h"
#include "core/Dialogs.h"
#include <QBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

int VisibleCount(const TDBNavigator* nav) {
    int n = 0;
    for (int i = 0; i < kNavButtonCount; ++i) n += nav->Buttons(i)->isVisibleTo(nav) ? 1 : 0;
    return n;
}

// What a user sees of a shown navigator: each visible button at least 24 by
// 18 (the platform's size), side by side, with its glyph.
void ExpectUsable(const TDBNavigator* nav, const char* where) {
    SCOPED_TRACE(where);
    ASSERT_TRUE(nav->isVisible());
    const int n = VisibleCount(nav);
    ASSERT_GT(n, 0);
    EXPECT_GE(nav->width(), 24 * n);
    EXPECT_GE(nav->height(), 18);
    for (int i = 0; i < kNavButtonCount; ++i) {
        const TNavButton* b = nav->Buttons(i);
        if (!b->isVisibleTo(nav)) continue;
        EXPECT_GE(b->width(), 24) << i;
        EXPECT_GE(b->height(), 18) << i;
        EXPECT_FALSE(b->icon().isNull()) << i;
    }
}

}  // namespace

TEST(KNavegadorLayout, ABoxLayoutGivesItsVisibleButtonsTheirRoom) {
    // The three ways the forms place one: in a row after a stretch (the notes
    // header), alone in a column (the lookup dialog) and with the height the
    // process form fixes.
    struct Case {
        const char* name;
        bool row;
        TNavButtonSet buttons;
        int fixedHeight;  // 0: none
    } const cases[] = {
        {"row after a stretch", true,
         NavButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel}), 0},
        {"row, five buttons", true, NavButtons({nbInsert, nbDelete, nbEdit, nbPost, nbCancel}), 0},
        {"column", false, NavButtons({nbFirst, nbPrior, nbNext, nbLast}), 0},
        {"column, height fixed at 28", false, NavButtons({nbFirst, nbPrior, nbNext, nbLast}), 28},
    };
    for (const Case& c : cases) {
        QWidget window;
        QBoxLayout* layout = c.row ? static_cast<QBoxLayout*>(new QHBoxLayout(&window))
                                   : static_cast<QBoxLayout*>(new QVBoxLayout(&window));
        layout->addWidget(new QLabel(QStringLiteral("Notas"), &window));
        layout->addStretch(1);
        auto* nav = new TKNavegador(nullptr, &window);
        nav->SetVisibleButtons(c.buttons);
        if (c.fixedHeight) nav->setFixedHeight(c.fixedHeight);
        layout->addWidget(nav);
        window.resize(700, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ExpectUsable(nav, c.name);
        if (c.fixedHeight) EXPECT_EQ(nav->height(), c.fixedHeight) << c.name;
        // Showing fewer buttons gives the layout a smaller navigator.
        const int before = nav->width();
        nav->SetVisibleButtons(NavButtons({nbFirst, nbLast}));
        layout->activate();
        EXPECT_LT(nav->width(), before) << c.name;
        ExpectUsable(nav, c.name);
    }
}

TEST(KNavegadorLayout, FlatButtonsRaiseOnlyUnderTheMouse) {
    TKNavegador nav;
    EXPECT_FALSE(nav.Flat());
    nav.SetFlat(true);
    EXPECT_TRUE(nav.Flat());
    for (int i = 0; i < kNavButtonCount; ++i) EXPECT_TRUE(nav.Buttons(i)->autoRaise()) << i;
    nav.SetFlat(false);
    for (int i = 0; i < kNavButtonCount; ++i) EXPECT_FALSE(nav.Buttons(i)->autoRaise()) << i;
}

TEST(KNavegadorLayout, TheFormsShowTheirNavigatorsWithGlyphs) {
    // No server here: the forms' own start-up errors are answered.
    TRecordingResponder dialogs;
    TFrmNotas notas(nullptr);
    notas.resize(760, 560);
    notas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&notas));
    ExpectUsable(notas.DBNvgNotas, "notes header");
    // The print and grid buttons beside it draw a glyph, not a character
    // the font may lack.
    for (QToolButton* b : {notas.SpeedButton1, notas.SpdBttnGrilla}) {
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
        EXPECT_TRUE(b->text().isEmpty()) << b->objectName().toStdString();
    }
    notas.PgeCtrlNotas->setCurrentWidget(notas.KNavegador2->parentWidget());
    QTest::qWait(1);
    ExpectUsable(notas.KNavegador2, "notes' file page");

    TCaptura captura(nullptr);
    captura.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&captura));
    ExpectUsable(captura.KNavegador1, "lookup dialog");
    EXPECT_TRUE(captura.KNavegador1->Flat());
}
