// The kit's grid: row colours as painted, the colour setter, link columns
// and the scrambling of the link parameter.
#include "core/Dialogs.h"
#include "controls/UCorvaneDBgrid.h"
#include "dataset/DBClient.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <gtest/gtest.h>

using namespace KitColors;

namespace {

class GridTest : public ::testing::Test {
protected:
    // Three records are enough to show both row colours and the current row together. The
    // apostrophe in the first name serves the link tests, where it must be doubled.
    void SetUp() override {
        cds.FieldDefs.Add("NAME", TFieldType::ftString, 20);
        cds.FieldDefs.Add("COD_EMPL", TFieldType::ftInteger);
        cds.CreateDataSet();
        cds.AppendRecord({QString("O'HARA"), 10});
        cds.AppendRecord({QString("SMITH"), 20});
        cds.AppendRecord({QString("JONES"), 30});
        cds.MergeChangeLog();
        src.SetDataSet(&cds);
        grid.SetDataSource(&src);
        grid.ReadOnly = true;  // no cell editor over the painted cells
        grid.resize(300, 200);
    }
    // The fill colour painted in a cell (sampled near its left edge, away from the text).
    QColor Fill(int row, int column) {
        // The grid has to be shown and its waiting events handled before the grab, so that layout
        // and the latest record move are in the picture.
        grid.show();
        QApplication::processEvents();
        // visualRect gives viewport coordinates, so the viewport is grabbed and not the whole
        // grid, whose header would shift the sample point.
        const QImage img = grid.viewport()->grab().toImage();
        const QRect r = grid.visualRect(grid.model()->index(row, column));
        return img.pixelColor(r.left() + 1, r.bottom() - 1);
    }
    // Declared in this order so that the grid is destroyed first, then the data source, then the
    // data set they both use.
    TClientDataSet cds;
    TDataSource src;
    TCorvaneDBgrid grid;
};

// Record numbers start at 1 and rows at 0. Odd records take white and even ones clInfoBk, unless
// the record is current: row 1 is record 2, highlighted at first and clInfoBk once record 3 is
// current.
TEST_F(GridTest, RowsArePaintedByRecordNumberAndTheCurrentRowInTheFocusColour) {
    cds.SetRecNo(2);
    QApplication::processEvents();
    EXPECT_EQ(Fill(0, 0), ToQColor(clWhite));
    EXPECT_EQ(Fill(1, 0), ToQColor(clHighlight));
    EXPECT_EQ(Fill(2, 0), ToQColor(clWhite));
    cds.SetRecNo(3);
    QApplication::processEvents();
    EXPECT_EQ(cds.DisplayCurrentRow(), 2);
    EXPECT_EQ(Fill(1, 0), ToQColor(clInfoBk));
    // Asked again after a paint, because painting reads other records and must leave the current
    // one where it was.
    EXPECT_EQ(cds.DisplayCurrentRow(), 2);
    // Both columns are sampled, as the focus colour covers the whole row.
    EXPECT_EQ(Fill(2, 1), ToQColor(clHighlight));
    EXPECT_EQ(Fill(2, 0), ToQColor(clHighlight));
}

TEST_F(GridTest, ReservedColumnColourStaysInEveryRow) {
    // Grey is set for the first column. The second gets an invalid QColor, which means no colour
    // of its own, so it follows the row colours.
    grid.Columns() = {TColumn{"NAME", {}, 120, true, ToQColor(clGray), false}, TColumn{"COD_EMPL", {}, 80, true, QColor(), false}};
    // The column list was replaced directly, so the grid has to be told before it is painted.
    grid.ColumnsChanged();
    cds.SetRecNo(1);
    QApplication::processEvents();
    for (int row = 0; row < 3; ++row) EXPECT_EQ(Fill(row, 0), ToQColor(clGray)) << "row " << row;
    EXPECT_EQ(Fill(0, 1), ToQColor(clHighlight));
    // On the current row a cell with a reserved colour keeps the normal text colour, since its
    // background is not the highlight. A cell without one takes the highlight text, and off the
    // current row no text colour is given.
    const auto actual = grid.CellColors(1, ToQColor(clGray), true);
    EXPECT_EQ(actual.Text, ToQColor(clWindowText));
    const auto otra = grid.CellColors(1, QColor(), true);
    EXPECT_EQ(otra.Text, ToQColor(clHighlightText));
    EXPECT_FALSE(grid.CellColors(2, ToQColor(clGray), false).Text.isValid());
}

TEST_F(GridTest, ValuesKeepTheirFieldsAlignmentOverTheRowColours) {
    // Wide columns, so that where the text lies shows its alignment.
    grid.Columns() = {TColumn{"NAME", {}, 160, true, QColor(), false},
                      TColumn{"COD_EMPL", {}, 160, true, QColor(), false}};
    grid.ColumnsChanged();
    grid.resize(400, 200);
    cds.SetRecNo(2);
    grid.show();
    QApplication::processEvents();
    const QImage img = grid.viewport()->grab().toImage();
    // The span of pixels in a cell that differ from its fill: the text.
    const auto inked = [&](int row, int column, const QColor& fill) {
        const QRect r = grid.visualRect(grid.model()->index(row, column));
        int left = r.right(), right = r.left();
        for (int y = r.top() + 2; y < r.bottom() - 1; ++y)
            for (int x = r.left() + 2; x < r.right() - 1; ++x)
                if (img.pixelColor(x, y) != fill) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::pair{left - r.left(), r.right() - right};  // margins to the cell's edges
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QColor fill = ToQColor(row == 1 ? clHighlight : clWhite);
        EXPECT_EQ(Fill(row, 1), fill);
        const auto [numLeft, numRight] = inked(row, 1, fill);
        EXPECT_GT(numLeft, 80) << "a number lies at the right";
        EXPECT_LT(numRight, 12);
        const auto [textLeft, textRight] = inked(row, 0, fill);
        EXPECT_LT(textLeft, 12) << "a text lies at the left";
        EXPECT_GT(textRight, 60);
    }
}

TEST_F(GridTest, AWidthGivenInItsOwnTitleRowHoldsAfterARefresh) {
    grid.setColumnWidth(0, 233);  // as a drag of the title's edge leaves it
    grid.setColumnWidth(1, 47);
    cds.Refresh();
    EXPECT_EQ(grid.columnWidth(0), 233);
    EXPECT_EQ(grid.columnWidth(1), 47);
}

// The letter chooses the colour to set: A and B for the two row colours, F for the focus. Every
// row starts from a new grid, so the other two values show the defaults. With the first argument
// true and the letter X, the value passed is ignored.
TEST_F(GridTest, EstablecerColores) {
    struct Case {
        bool porDefecto;
        char letra;
        TColor valor;
        TColor a, b, foco;
    } cases[] = {
        {false, 'A', 0x112233, 0x112233, clInfoBk, clHighlight},
        {false, 'B', 0x445566, clWhite, 0x445566, clHighlight},
        {false, 'F', 0x778899, clWhite, clInfoBk, 0x778899},
        {true, 'X', 0x778899, clWhite, clInfoBk, clHighlight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letra);
        TCorvaneDBgrid g;
        QVariant v = QVariant::fromValue(quint32(c.valor));
        g.EstablecerColores(c.porDefecto, QChar(c.letra), v);
        EXPECT_EQ(g.ColorFilaA, c.a);
        EXPECT_EQ(g.ColorFilaB, c.b);
        EXPECT_EQ(g.ColorFoco, c.foco);
    }
    // One grid is used from here on, so each call builds on the last. True with G sets both row
    // colours to clInfoBk and leaves the focus at 0x123456, while false with G brings back all
    // three starting colours.
    TCorvaneDBgrid g;
    QVariant v = QVariant::fromValue(quint32(0x123456));
    g.EstablecerColores(false, 'A', v);
    g.EstablecerColores(false, 'F', v);
    g.EstablecerColores(true, 'G', v);
    EXPECT_EQ(g.ColorFilaA, clInfoBk);
    EXPECT_EQ(g.ColorFilaB, clInfoBk);
    EXPECT_EQ(g.ColorFoco, 0x123456u);  // unchanged by the default reset
    g.EstablecerColores(false, 'G', v);
    EXPECT_EQ(g.ColorFilaA, clWhite);
    EXPECT_EQ(g.ColorFilaB, clInfoBk);
    EXPECT_EQ(g.ColorFoco, clHighlight);
}

TEST_F(GridTest, ScramblingRoundTrips) {
    const QString textos[] = {"", "a", "ab", "abc", "P=KVestrel&U=ADMIN&E=1&T=x y", "ñandú O'Hara \"x\"",
                              QString(255, QChar('z'))};
    for (const QString& t : textos) {
        const QString d = TCorvaneDBgrid::CodificarParametros(t);
        // Each character becomes a three-digit number, so the text of 255 letters gives 765
        // digits. The fixed width is what lets the decoder cut the digits up again.
        EXPECT_EQ(d.size(), t.size() * 3) << t.toStdString();
        EXPECT_TRUE(QRegularExpression("^[0-9]*$").match(d).hasMatch());
        EXPECT_EQ(TCorvaneDBgrid::DecodificarParametros(d), t) << t.toStdString();
    }
    EXPECT_EQ(TCorvaneDBgrid::CodificarParametros("A"), QString::number('A' + TCorvaneDBgrid::kDesplazamiento));
    // Even positions first, then odd ones from the last back.
    const int k = TCorvaneDBgrid::kDesplazamiento;
    // Counting from 1, abcd gives positions 2 and 4, then 3 and 1: b, d, c, a.
    EXPECT_EQ(TCorvaneDBgrid::CodificarParametros("abcd"),
              QString::number('b' + k) + QString::number('d' + k) + QString::number('c' + k) + QString::number('a' + k));
    // A tilde ends the text when decoding, so what follows it is lost.
    EXPECT_EQ(TCorvaneDBgrid::DecodificarParametros(TCorvaneDBgrid::CodificarParametros("ab~cd")), "ab");
}

TEST_F(GridTest, LinkConditionAndWebAddress) {
    cds.First();
    // Text is compared in upper case on both sides and its apostrophe is doubled to stay inside
    // the SQL literal. The number below goes in without quotes, and a null field gives an empty
    // condition.
    EXPECT_EQ(TCorvaneDBgrid::CondicionVinculo(cds.FieldByName("NAME")), "AND UPPER(NAME) = UPPER ('O''HARA')");
    EXPECT_EQ(TCorvaneDBgrid::CondicionVinculo(cds.FieldByName("COD_EMPL")), "AND COD_EMPL=10");
    EXPECT_EQ(TCorvaneDBgrid::CondicionVinculo(nullptr), "");

    const QString base = "http://srv/visor.aspx?k=";
    // The parameter is decoded, changed and scrambled again. In the third part 77 gives way to the
    // number passed, 5, and the condition is added as a new part in double quotes.
    const QString dir = TCorvaneDBgrid::DireccionWeb(base + TCorvaneDBgrid::CodificarParametros("P=1&U=2&77abc&Z"),
                                                     "AND X=1", 5);
    ASSERT_TRUE(dir.startsWith(base));
    EXPECT_EQ(TCorvaneDBgrid::DecodificarParametros(dir.mid(base.size())), "P=1&U=2&5abc&Z&\"AND X=1\"");
    // With seven parts none is replaced: the 5 is not used and the condition follows after a blank
    // instead of an ampersand. The address is in capitals and is still recognised. Its first 11
    // characters come before the scrambled text.
    const QString largo = TCorvaneDBgrid::DireccionWeb(
        "HTTP://x/K=" + TCorvaneDBgrid::CodificarParametros("a&b&c&d&e&f&g"), "AND X=1", 5);
    EXPECT_EQ(TCorvaneDBgrid::DecodificarParametros(largo.mid(11)), "a&b&c&d&e&f&g \"AND X=1\"");
}

TEST_F(GridTest, LinkColumnsStartProgramsWithTheConditionAsOneArgument) {
    TCorvaneDBgrid sinPares;
    // Three fields against two programs cannot be paired, so the whole set is refused and no field
    // is kept.
    sinPares.CrearVinculos({"A", "B", "C"}, {QString("x"), QString("y")});
    EXPECT_FALSE(sinPares.Vincular());
    EXPECT_TRUE(sinPares.Campos().isEmpty());

    grid.CrearVinculos({"NAME"}, {QString("/usr/bin/visor")});
    EXPECT_TRUE(grid.Vincular());
    grid.show();
    // The condition is built from the current record, so this move decides that O'HARA is the name
    // sent.
    cds.First();
    TRecordingResponder r;
    grid.MouseMoveTitle(0);
    EXPECT_EQ(grid.TitleStyle(0).Color, ToQColor(clBlue));
    EXPECT_TRUE(grid.TitleStyle(0).Underline);
    EXPECT_FALSE(grid.TitleStyle(1).Underline);
    // Moving to another title takes the link look off the one left behind.
    grid.MouseMoveTitle(1);
    EXPECT_FALSE(grid.TitleStyle(0).Underline);

    grid.MouseDownTitle(0, false);  // a key held: nothing
    grid.MouseDownTitle(1, true);   // not a link column
    EXPECT_TRUE(r.Requests().empty());
    grid.MouseDownTitle(0, true);
    ASSERT_EQ(r.Requests().size(), 1u);
    EXPECT_EQ(r.Requests()[0].kind, TDialogRequest::StartProcess);
    EXPECT_EQ(r.Requests()[0].target, "/usr/bin/visor");
    // The condition is one list element despite its blanks and quotes, so the program receives it
    // whole.
    EXPECT_EQ(r.Requests()[0].arguments, QStringList({"AND UPPER(NAME) = UPPER ('O''HARA')"}));
}

}  // namespace
