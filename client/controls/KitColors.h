#pragma once
// Colours of the control kit as the platform writes them: $00BBGGRR (blue in
// the high byte, red in the low byte), with the system colours the kit uses
// fixed to the values of the classic Windows scheme.
#include <QColor>

namespace KitColors {

using TColor = quint32;

inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clSilver = 0x00C0C0C0;
inline constexpr TColor clGray = 0x00808080;
inline constexpr TColor clBlue = 0x00FF0000;
inline constexpr TColor clInfoBk = 0x00E1FFFF;
inline constexpr TColor clHighlight = 0x00D77800;
inline constexpr TColor clHighlightText = 0x00FFFFFF;
inline constexpr TColor clWindow = 0x00FFFFFF;
inline constexpr TColor clWindowText = 0x00000000;
inline constexpr TColor clScrollBar = 0x00C8C8C8;
inline constexpr TColor clInactiveCaption = 0x00DBCDBF;
inline constexpr TColor clReservadoGris = 0x00E9E9E9;  // the light grey kept by the grid

// The platform colour as a Qt colour.
inline QColor ToQColor(TColor c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
// A Qt colour in the platform's order.
inline TColor FromQColor(const QColor& c) {
    return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16);
}

}  // namespace KitColors
