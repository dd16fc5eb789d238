/*
 * Checks the navigator bar without a dataset: its hints, glyphs, child buttons, layout and
 * disabled state. Each test builds its own bar and reads the buttons by index, so the order of the
 * twelve buttons is part of what is fixed here. The last test uses the base navigator to show
 * where hints come from when the list gives none.
 */
#include "controls/KNavegador.h"
#include "resources/Glyphs.h"
#include <gtest/gtest.h>

// Listed in button order, since the tests use the index for both. The accented text is why the
// comparison goes through fromUtf8.
static const char* kHints[12] = {"Primer Registro", "Anterior", "Siguiente", "Último Registro",
                                 "Insertar", "Borrar", "Editar", "Aplicar", "Cancelar", "Refrescar",
                                 "Aplicar Cambios", "Cancelar Cambios"};

TEST(KNavegador, TwelveHintsInOrderAndEachButtonsHint) {
    TKNavegador nav;
    ASSERT_EQ(nav.Hints().size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(nav.Hints().at(i), QString::fromUtf8(kHints[i])) << i;
        EXPECT_EQ(nav.Buttons(i)->Hint(), nav.Hints().at(i)) << i;
    }
}

// The last two buttons have no picture in the resources, yet they still report two glyphs per
// bitmap.
TEST(KNavegador, KitGlyphsOnTheFirstTenButtonsOnly) {
    TKNavegador nav;
    for (int i = 0; i < 12; ++i) {
        TNavButton* b = nav.Buttons(i);
        EXPECT_EQ(b->NumGlyphs(), 2);
        if (i < 10) {
            EXPECT_TRUE(b->HasGlyph()) << i;
            EXPECT_FALSE(b->icon().isNull()) << i;
            EXPECT_EQ(b->Glyph().toImage(),
                      LoadBitmapResource("DBN_" + TKNavegador::GlyphWord(i)).toImage());
        } else {
            EXPECT_FALSE(b->HasGlyph()) << i;
            EXPECT_TRUE(b->icon().isNull()) << i;
        }
    }
}

TEST(KNavegador, GlyphResourcesAreFoundWhateverTheCase) {
    EXPECT_FALSE(LoadBitmapResource("dbn_primero").isNull());
    EXPECT_FALSE(LoadBitmapResource("Dbn_Refrescar").isNull());
    EXPECT_TRUE(LoadBitmapResource("dbn_APLICAR CAMBIOS").isNull());
    // One bitmap holds both pictures side by side, and the split must yield two that differ.
    const QList<QPixmap> two = SplitGlyphs(LoadBitmapResource("DBN_ULTIMO"), 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_NE(two[0].toImage(), two[1].toImage());  // the disabled glyph differs
}

// Counts the buttons through Qt's children and through the component list, as code may search
// either by class name.
TEST(KNavegador, ChildButtonsAreFoundByClassName) {
    TKNavegador nav;
    int byMeta = 0, byComponent = 0;
    for (QObject* child : nav.children())
        if (QString::fromLatin1(child->metaObject()->className()) == "TNavButton") ++byMeta;
    for (TComponent* c : nav.Components())
        if (c->ClassName() == "TNavButton") ++byComponent;
    EXPECT_EQ(byMeta, 12);
    EXPECT_EQ(byComponent, 12);
}

TEST(KNavegador, ButtonsShareTheWidthAndFollowTheHeight) {
    TKNavegador nav;
    for (int i = 0; i < 12; ++i) EXPECT_EQ(nav.Buttons(i)->geometry(), QRect(24 * i, 0, 24, 18)) << i;
    nav.show();  // a hidden widget learns of its new size when shown
    nav.resize(nav.width(), 28);
    EXPECT_EQ(nav.Buttons(3)->height(), 28);
    // Hidden buttons give up their space: 200 wide over 4 visible buttons is 50 each, so the last
    // starts at 3 * 50 = 150.
    nav.SetVisibleButtons(NavButtons({nbFirst, nbPrior, nbNext, nbLast}));
    nav.resize(200, 28);
    EXPECT_TRUE(nav.Buttons(nbNext)->isVisibleTo(&nav));
    EXPECT_FALSE(nav.Buttons(nbInsert)->isVisibleTo(&nav));
    EXPECT_EQ(nav.Buttons(nbFirst)->width(), 50);
    EXPECT_EQ(nav.Buttons(nbLast)->x(), 150);
}

TEST(KNavegador, NoDataSourceMeansEveryButtonDisabled) {
    TKNavegador nav;
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(nav.Buttons(i)->isEnabled()) << i;
}

TEST(DBNavigator, PlatformHintsWhenTheListIsEmptyOrShort) {
    TDBNavigator nav;
    EXPECT_TRUE(nav.Hints().isEmpty());
    EXPECT_EQ(nav.Buttons(nbFirst)->Hint(), "First record");
    // An empty entry and a missing one both fall back to the platform hint.
    nav.SetHints({"Uno", ""});
    EXPECT_EQ(nav.Buttons(nbFirst)->Hint(), "Uno");
    EXPECT_EQ(nav.Buttons(nbPrior)->Hint(), "Prior record");
    EXPECT_EQ(nav.Buttons(nbCancelUpdates)->Hint(), "Cancel updates");
}
