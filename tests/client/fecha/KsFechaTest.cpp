// The date button and its calendar pop-up, answered headless: the tests pick
// a date on the shown calendar and press its buttons.
#include "core/Dialogs.h"
#include "core/FormatSettings.h"
#include "controls/KsFecha.h"
#include "controls/UDateInfo.h"
#include "dataset/DBClient.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <QCalendarWidget>
#include <QTableView>

namespace {

// Answers every calendar with a pick (or a press of "X") and records the
// date the calendar showed when it opened.
class Calendario {
public:
    Calendario() {
        // The handler runs when the code under test shows a dialog, so Click() returns with the
        // calendar already answered. It captures this, so a Calendario has to stay where it was
        // built. Dialogs that are not a TCorvaneDate are left alone and not counted.
        r.OnRequest = [this](const TDialogRequest& q) {
            auto* c = dynamic_cast<TCorvaneDate*>(q.form);
            if (!c) return;
            ++veces;
            // Read before the pick below, which would overwrite the date the calendar opened with.
            // The corner size is also taken here because it is set when the form is shown and
            // differs from its value at creation.
            abierto = c->MnthClndrCorvane->selectedDate();
            esquina = c->CornerSize();
            if (cancelar) {
                c->SpeedButton1->click();
            } else {
                c->MnthClndrCorvane->setSelectedDate(elegir);
                c->BtnAceptar->click();
            }
        };
    }
    TRecordingResponder r;
    QDate elegir{2024, 3, 7};
    bool cancelar = false;
    QDate abierto;
    QSize esquina;
    int veces = 0;
};

class KsFechaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // FormatSettings is shared by the whole process and the tests compare dates as text. The
        // format is fixed here and put back in TearDown, which also undoes the test that blanks
        // it.
        guardado = FormatSettings.ShortDateFormat;
        FormatSettings.ShortDateFormat = "dd/MM/yyyy";
    }
    void TearDown() override { FormatSettings.ShortDateFormat = guardado; }
    QString guardado;
    // Built anew for each test, so the pick starts as 7 March 2024 and cancelar as false.
    Calendario cal;
};

TEST_F(KsFechaTest, NewButtonAndPopupShape) {
    TKsFecha b;
    EXPECT_EQ(b.size(), QSize(28, 28));
    EXPECT_TRUE(b.autoRaise());
    EXPECT_FALSE(b.icon().isNull());
    TCorvaneDate d;
    EXPECT_EQ(d.Caption(), "Corvane Calendario");
    EXPECT_EQ(d.size(), QSize(220, 228));
    EXPECT_EQ(d.CornerSize(), QSize(22, 22));  // width div 10 by height div 10 at creation
    // Title background stored as $BB7C2F: red 47, green 124, blue 187.
    EXPECT_EQ(KitColors::ToQColor(d.CalColors().TitleBackground), QColor(47, 124, 187));
    EXPECT_EQ(d.CalColors().TrailingText, KitColors::clSilver);

    // What the calendar paints: a day of the next month in the trailing colour,
    // a day of the shown month in the text colour.
    d.MnthClndrCorvane->setSelectedDate(QDate(2026, 12, 15));
    // Found by the object name Qt gives its inner table. If that name is not there the test stops
    // here rather than using a null pointer below.
    auto* view = d.MnthClndrCorvane->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(view, nullptr);
    const QColor trailing = KitColors::ToQColor(KitColors::clSilver);
    int trailingDays = 0, monthDays = 0;
    // Both loops start at 1 because QCalendarWidget by default keeps the weekday names in row 0
    // and the week numbers in column 0.
    for (int r = 1; r < view->model()->rowCount(); ++r)
        for (int c = 1; c < view->model()->columnCount(); ++c) {
            const QModelIndex i = view->model()->index(r, c);
            const int day = view->model()->data(i).toInt();
            const QColor fg = view->model()->data(i, Qt::ForegroundRole).value<QBrush>().color();
            // A cell holds just a day number, so its month is told from its position. December
            // 2026 begins on a Tuesday: 30 November falls in row 1 and is above 20, while 1
            // January falls in row 5 and is below 15.
            const bool outside = (r <= 1 && day > 20) || (r >= 5 && day < 15);
            if (outside) {
                ++trailingDays;
                EXPECT_EQ(fg, trailing) << "row " << r << " day " << day;
            } else if (c < 6) {
                // Month days are checked in columns 1 to 5. The last two, Saturday and Sunday when
                // the week starts on Monday, are left out.
                ++monthDays;
                EXPECT_NE(fg, trailing) << "row " << r << " day " << day;
            }
        }
    // Without these two counts the test would also pass if the loops had met no day of one kind.
    EXPECT_GT(trailingDays, 0);
    EXPECT_GT(monthDays, 0);
}

// The calendar names months and days in Spanish, each day name whole in its
// column.
TEST_F(KsFechaTest, CalendarNamesMonthsAndDaysInSpanishUncut) {
    TCorvaneDate d;
    d.show();
    d.MnthClndrCorvane->setSelectedDate(QDate(2026, 1, 15));
    auto* mes = d.MnthClndrCorvane->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(mes, nullptr);
    EXPECT_EQ(mes->text(), QStringLiteral("enero"));
    auto* view = d.MnthClndrCorvane->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(view, nullptr);
    QStringList dias;
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        const QString t = view->model()->data(view->model()->index(0, c)).toString();
        dias << t;
        // Drawn in the cell's font, within the cell's text margins.
        const QFontMetrics fm(view->model()->data(view->model()->index(0, c), Qt::FontRole).value<QFont>());
        EXPECT_LE(fm.horizontalAdvance(t) + 6, view->columnWidth(c)) << t.toStdString();
    }
    EXPECT_EQ(dias, QStringList({"lun", "mar", "mié", "jue", "vie", "sáb", "dom"}));
}

TEST_F(KsFechaTest, PickWithoutDataSourceStartsOnTodayAndCancelGivesUnknown) {
    TKsFecha b;
    QStringList vistos;
    // Records the text as the handler sees it, which shows that Fecha is already set when OnClick
    // runs, after a cancel too.
    b.OnClick = [&](TComponent*) { vistos << b.Fecha; };
    b.Click();
    EXPECT_EQ(cal.abierto, QDate::currentDate());
    EXPECT_EQ(cal.esquina, QSize(17, 17));  // the shape set when shown
    EXPECT_EQ(b.Fecha, "07/03/2024");

    cal.cancelar = true;
    b.Click();
    EXPECT_EQ(b.Fecha, "Unknown");
    EXPECT_EQ(cal.abierto, QDate(2024, 3, 7));  // started from the previous pick

    cal.cancelar = false;
    cal.elegir = QDate(2023, 12, 31);
    b.Click();
    EXPECT_EQ(cal.abierto, QDate::currentDate());  // "Unknown" starts on today
    EXPECT_EQ(vistos, QStringList({"07/03/2024", "Unknown", "31/12/2023"}));  // OnClick after every pick
}

TEST_F(KsFechaTest, UnreadableStartOpensOnTodayAndEmptyFormatBecomesDayMonthYear) {
    // A format of blanks counts as empty. The click itself writes the replacement into the shared
    // settings, as the first check below shows.
    FormatSettings.ShortDateFormat = "  ";
    TKsFecha b;
    b.Fecha = "no es fecha";
    b.Click();
    EXPECT_EQ(FormatSettings.ShortDateFormat, "dd/MM/yyyy");
    EXPECT_EQ(cal.abierto, QDate::currentDate());
    EXPECT_EQ(b.Fecha, "07/03/2024");
}

// An accepted date reaches the field when AutoEdit is on or the data set is inserting. With
// AutoEdit off, even a data set already in edit state is not written, though the button still
// shows the date. A cancel leaves both field and state as they were.
TEST_F(KsFechaTest, LinkedFieldIsWrittenByAutoEditAndStateRules) {
    enum Estado { Browse, Edit, Insert };
    struct Case {
        bool autoEdit;
        Estado estado;
        bool ok;
        bool escrito;
        TDataSetState despues;
    } cases[] = {
        {true, Browse, true, true, dsEdit},     {true, Edit, true, true, dsEdit},
        {true, Insert, true, true, dsInsert},   {false, Browse, true, false, dsBrowse},
        {false, Edit, true, false, dsEdit},     {false, Insert, true, true, dsInsert},
        {true, Browse, false, false, dsBrowse}, {true, Insert, false, false, dsInsert},
        {false, Insert, false, false, dsInsert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "AutoEdit " << c.autoEdit << " state " << c.estado << " ok " << c.ok);
        TClientDataSet cds;
        cds.FieldDefs.Add("FEC_ALER", TFieldType::ftString, 10);
        cds.CreateDataSet();
        cds.AppendRecord({QString("15/01/2020")});
        cds.First();
        TDataSource src;
        src.SetDataSet(&cds);
        src.AutoEdit = c.autoEdit;
        if (c.estado == Edit) cds.Edit();
        if (c.estado == Insert) {
            cds.Insert();
            // Gives the unposted record its own date, so the calendar has to open on 20 February
            // 2021 and not on the stored 15 January 2020.
            cds.FieldByName("FEC_ALER")->SetAsString("20/02/2021");
        }
        // Taken before the click, as both the expected opening date and the value that must
        // survive when nothing is written.
        const QString antes = cds.FieldByName("FEC_ALER")->AsString();
        TKsFecha b;
        b.SetDataSource(&src);
        b.SetDatField("FEC_ALER");
        QString enClick;
        b.OnClick = [&](TComponent*) { enClick = cds.FieldByName("FEC_ALER")->AsString(); };
        cal.cancelar = !c.ok;
        b.Click();
        EXPECT_EQ(cal.abierto, QDate::fromString(antes, "dd/MM/yyyy"));  // starts from the field's text
        EXPECT_EQ(b.Fecha, c.ok ? "07/03/2024" : "Unknown");
        EXPECT_EQ(cds.FieldByName("FEC_ALER")->AsString(), c.escrito ? "07/03/2024" : antes);
        EXPECT_EQ(enClick, cds.FieldByName("FEC_ALER")->AsString());  // OnClick sees the field written
        // An accepted pick does not post: from browse with AutoEdit the data set is left in dsEdit
        // with the change pending.
        EXPECT_EQ(cds.State(), c.despues);
    }
}

}  // namespace
