#pragma once
// The calendar pop-up of the date button: a small borderless window with
// rounded corners, a month calendar in the suite's colours, an accept button
// and a close button. GetDate shows it modally and answers the chosen date as
// short-date text, or "Unknown" when it was closed any other way.
#include "core/Forms.h"
#include "controls/KitColors.h"

#include <QString>

class QCalendarWidget;
class QLabel;
class QPushButton;
class QToolButton;

class TCorvaneDate : public TForm {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TCorvaneDate)
    explicit TCorvaneDate(TComponent* owner = &Application, QWidget* parent = nullptr);
    ~TCorvaneDate() override;

    QLabel* Image2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QCalendarWidget* MnthClndrCorvane = nullptr;
    QPushButton* BtnAceptar = nullptr;

    // The calendar's colours as set by StyleCalendar.
    struct TCalColors {
        KitColors::TColor Background = KitColors::clWindow;
        KitColors::TColor MonthBackground = KitColors::clWhite;
        KitColors::TColor Text = KitColors::clWindowText;
        KitColors::TColor TitleBackground = 0x00BB7C2F;
        KitColors::TColor TitleText = KitColors::clWhite;
        KitColors::TColor TrailingText = KitColors::clSilver;
    };
    const TCalColors& CalColors() const { return FCalColors; }
    // The corner ellipse of the window's current rounded shape.
    QSize CornerSize() const { return FCorner; }

    // S: the starting date text (at most 255 characters); on return the
    // chosen date as short-date text, or "Unknown".
    void GetDate(QString& S);

    void FormCreate(TComponent* Sender);
    void FormShow(TComponent* Sender);
    void MnthClndrCorvaneDblClick(TComponent* Sender);
    void SpeedButton1Click(TComponent* Sender);

    static const QString kUnknown;  // "Unknown"

protected:
    void showEvent(QShowEvent* e) override;

private:
    void StyleCalendar();
    void SetRoundedShape(int cornerW, int cornerH);
    TCalColors FCalColors;
    QSize FCorner;
};

// The date text handed to the last GetDate (read by FormShow).
extern QString gStFechaCorvaneDate;
