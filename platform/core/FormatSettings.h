#pragma once
// The process-wide format settings and the platform's number and date
// conversions. Date formats use the platform's tokens (d dd ddd dddd ddddd,
// m mm mmm mmmm, yy yyyy, h hh, n nn, s ss, z zzz, am/pm a/p ampm, c t tt;
// "/" is the date separator, ":" the time separator, text in quotes is
// literal; case does not matter; m right after h means minutes).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct TFormatSettings {
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QStringList ShortMonthNames, LongMonthNames;  // January first
    QStringList ShortDayNames, LongDayNames;      // Sunday first
    int TwoDigitYearCenturyWindow = 50;

    TFormatSettings();
};

extern TFormatSettings FormatSettings;

// Shortest text of at most 15 significant digits ("0.1", "1234567", "1E20",
// "1.5E-7"), with FormatSettings.DecimalSeparator.
QString FloatToStr(double value);
// The same text, always with "." (for values that travel to a peer).
QString FloatToStrInvariant(double value);
// Raises EConvertError "'x' is not a valid floating point value".
double StrToFloat(const QString& text);
bool TryStrToFloat(const QString& text, double& value);

QString IntToStr(qint64 value);
// Decimal or hexadecimal ("$1F", "0x1F"); raises EConvertError "'x' is not a valid integer value".
int StrToInt(const QString& text);
bool TryStrToInt(const QString& text, int& value);
int StrToIntDef(const QString& text, int def);

QString FormatDateTime(const QString& format, const QDateTime& dt);
QString FormatDateTime(const QString& format, const QDate& d);
QString DateToStr(const QDate& d);
QString DateToStr(const QDateTime& dt);
// Date, and the time unless it is midnight.
QString DateTimeToStr(const QDateTime& dt);
// Day, month and year in the order of ShortDateFormat, separated by
// DateSeparator; the year may be left out (this year) or have two digits.
// Raises EConvertError "'x' is not a valid date".
QDate StrToDate(const QString& text);
bool TryStrToDate(const QString& text, QDate& d);

// The same format in Qt's tokens (QDateTime::toString, QDateTimeEdit).
QString ToQtDateFormat(const QString& platformFormat);
