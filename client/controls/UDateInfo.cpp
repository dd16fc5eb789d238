#include "controls/UDateInfo.h"

#include "core/Dialogs.h"
#include "core/FormatSettings.h"

#include <QCalendarWidget>
#include <algorithm>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QShowEvent>
#include <QTextCharFormat>
#include <QToolButton>

QString gStFechaCorvaneDate;
const QString TCorvaneDate::kUnknown = QStringLiteral("Unknown");

namespace {

// The pop-up's background picture: a soft vertical gradient.
QPixmap Fondo(const QSize& size) {
    QPixmap p(size);
    QPainter g(&p);
    QLinearGradient lg(0, 0, 0, size.height());
    lg.setColorAt(0, QColor(0xE8, 0xF0, 0xF8));
    lg.setColorAt(1, QColor(0xC8, 0xD8, 0xE8));
    g.fillRect(p.rect(), lg);
    return p;
}

}  // namespace

TCorvaneDate::TCorvaneDate(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
    Name = QStringLiteral("CorvaneDate");
    SetCaption(QStringLiteral("Corvane Calendario"));
    Position = poScreenCenter;
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(220, 228);

    // Sibling widgets stack in order of creation, so the background must come first or it would
    // cover the controls.
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(0, 0, 220, 228);
    Image2->setScaledContents(true);
    Image2->setPixmap(Fondo(QSize(220, 228)));

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("X"));
    SpeedButton1->setAutoRaise(true);
    QFont x(QStringLiteral("Arial"));
    x.setBold(true);
    SpeedButton1->setFont(x);
    SpeedButton1->setGeometry(220 - 17 - 4, 4, 17, 17);

    MnthClndrCorvane = new QCalendarWidget(this);
    MnthClndrCorvane->setObjectName(QStringLiteral("MnthClndrCorvane"));
    MnthClndrCorvane->setGeometry(8, 24, 204, 166);
    MnthClndrCorvane->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    BtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnAceptar->setDefault(true);
    BtnAceptar->setGeometry(72, 196, 76, 25);

    connect(BtnAceptar, &QPushButton::clicked, this, Guarded([this] { ModalResult = mrOk; }));
    connect(SpeedButton1, &QToolButton::clicked, this, Guarded([this] { SpeedButton1Click(this); }));
    connect(MnthClndrCorvane, &QCalendarWidget::activated, this, Guarded([this] { MnthClndrCorvaneDblClick(this); }));

    // This runs last because FormCreate styles the calendar, which must exist by then.
    Application.Run([&] { FormCreate(this); });
}

TCorvaneDate::~TCorvaneDate() {
    DoDestroy();
}

// The corner sizes are full widths and heights, while the path takes radii, hence the halving: 17
// gives a radius of 8.5. The window has no frame, so the mask alone gives it its outline.
void TCorvaneDate::SetRoundedShape(int cornerW, int cornerH) {
    FCorner = QSize(cornerW, cornerH);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width(), height()), cornerW / 2.0, cornerH / 2.0);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TCorvaneDate::FormCreate(TComponent* Sender) {
    (void)Sender;
    SetRoundedShape(width() / 10, height() / 10);
    StyleCalendar();
}

void TCorvaneDate::StyleCalendar() {
    // No platform theme over the calendar, so that its own colours apply.
    MnthClndrCorvane->setStyleSheet(QString());
    FCalColors = TCalColors();
    QPalette p = MnthClndrCorvane->palette();
    p.setColor(QPalette::Window, KitColors::ToQColor(FCalColors.Background));
    p.setColor(QPalette::Base, KitColors::ToQColor(FCalColors.MonthBackground));
    p.setColor(QPalette::Text, KitColors::ToQColor(FCalColors.Text));
    p.setColor(QPalette::WindowText, KitColors::ToQColor(FCalColors.Text));
    p.setColor(QPalette::Highlight, KitColors::ToQColor(FCalColors.TitleBackground));
    p.setColor(QPalette::HighlightedText, KitColors::ToQColor(FCalColors.TitleText));
    // The calendar paints the days of the neighbouring months in this colour.
    p.setColor(QPalette::Disabled, QPalette::Text, KitColors::ToQColor(FCalColors.TrailingText));
    MnthClndrCorvane->setPalette(p);
    if (QWidget* barra = MnthClndrCorvane->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
        QPalette b = barra->palette();
        b.setColor(QPalette::Window, KitColors::ToQColor(FCalColors.TitleBackground));
        b.setColor(QPalette::ButtonText, KitColors::ToQColor(FCalColors.TitleText));
        b.setColor(QPalette::WindowText, KitColors::ToQColor(FCalColors.TitleText));
        barra->setAutoFillBackground(true);
        barra->setPalette(b);
    }
    QTextCharFormat cabecera;
    cabecera.setForeground(KitColors::ToQColor(FCalColors.TitleText));
    cabecera.setBackground(KitColors::ToQColor(FCalColors.TitleBackground));
    cabecera.setFontWeight(QFont::Bold);
    QTextCharFormat dias;
    dias.setForeground(KitColors::ToQColor(FCalColors.Text));
    dias.setFontWeight(QFont::Bold);
    for (int d = Qt::Monday; d <= Qt::Sunday; ++d) MnthClndrCorvane->setWeekdayTextFormat(Qt::DayOfWeek(d), dias);
    QFont f = MnthClndrCorvane->font();
    f.setBold(true);
    MnthClndrCorvane->setFont(f);
    // The day names whole in their narrow columns: the header's letters as
    // large as the widest name allows (a column less the cell's margins).
    const QLocale idioma = MnthClndrCorvane->locale();
    const int cabe = (MnthClndrCorvane->width() - 4) / 7 - 6;
    QFont letra = f;
    for (qreal puntos = f.pointSizeF(); puntos > 5; puntos -= 0.5) {
        letra.setPointSizeF(puntos);
        const QFontMetrics fm(letra);
        int ancho = 0;
        for (int d = Qt::Monday; d <= Qt::Sunday; ++d)
            ancho = std::max(ancho, fm.horizontalAdvance(idioma.dayName(d, QLocale::ShortFormat)));
        if (ancho <= cabe) break;
    }
    if (letra.pointSizeF() < f.pointSizeF()) cabecera.setFontPointSize(letra.pointSizeF());
    MnthClndrCorvane->setHeaderTextFormat(cabecera);
}

void TCorvaneDate::FormShow(TComponent* Sender) {
    (void)Sender;
    // Replaces the shape from FormCreate, whose corners were 22 by 22 (a tenth of 220 and of 228,
    // rounded down).
    SetRoundedShape(17, 17);
    QDate d;
    // Text that does not parse under the current settings, including an empty one, opens the
    // calendar on today.
    if (TryStrToDate(gStFechaCorvaneDate, d) && d.isValid())
        MnthClndrCorvane->setSelectedDate(d);
    else
        MnthClndrCorvane->setSelectedDate(QDate::currentDate());
}

void TCorvaneDate::showEvent(QShowEvent* e) {
    TForm::showEvent(e);
    Application.Run([&] { FormShow(this); });
}

void TCorvaneDate::MnthClndrCorvaneDblClick(TComponent* Sender) {
    (void)Sender;
    // Double-clicking a day or pressing Enter on it goes through the button, so accepting has a
    // single handler.
    BtnAceptar->click();
}

void TCorvaneDate::SpeedButton1Click(TComponent* Sender) {
    (void)Sender;
    ModalResult = mrCancel;
}

// S is both input and output. Any result other than mrOk overwrites it with kUnknown, so a caller
// that needs the old text must keep a copy. Both directions are cut to 255 characters.
void TCorvaneDate::GetDate(QString& S) {
    gStFechaCorvaneDate = S.left(255);
    if (ShowModal() == mrOk)
        S = FormatDateTime(FormatSettings.ShortDateFormat, MnthClndrCorvane->selectedDate()).left(255);
    else
        S = kUnknown;
}
