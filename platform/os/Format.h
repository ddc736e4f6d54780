#pragma once
// The program's only formatters of numbers and dates, with the class library's
// format strings ("0,.00", "#,##0.00", "DD.MM.YYYY HH:NN"), and the lenient
// reading of numbers and dates from exchange files.
//
// Output follows one process-wide set of format settings, German by default
// (decimal comma, "." for thousands, "dd.mm.yyyy"); exchange files are written
// with it, so a site that exchanges in another convention sets it once.
#include "platform/os/TDateTime.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <variant>

struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    QChar DateSeparator = QLatin1Char('.');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d. mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QStringList ShortMonthNames = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                   "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    QStringList LongMonthNames = {"Januar", "Februar", "März", "April", "Mai", "Juni",
                                  "Juli", "August", "September", "Oktober", "November", "Dezember"};
    QStringList ShortDayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};   // Sunday first
    QStringList LongDayNames = {"Sonntag", "Montag", "Dienstag", "Mittwoch",
                                "Donnerstag", "Freitag", "Samstag"};
    // A two-digit year lands within this many years before the current one
    // (and the rest of its century after it).
    int TwoDigitYearCenturyWindow = 50;
};

const TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& Settings);   // a default-built value restores German

// Sections "positive;negative;zero"; "0" and "#" digit places, "." the decimal
// point, "," anywhere before it groups thousands, '…' and "…" literal text.
// The value is taken in its 15-digit decimal form and rounded half away from
// zero. An empty format gives FloatToStr.
QString FormatFloat(const QString& Format, double Value);
QString FormatFloat(const QString& Format, double Value, const TFormatSettings& Settings);

// One argument of Format: a text, an integer or a floating-point number.
using TFormatArg = std::variant<QString, qint64, double>;

// The class library's Format for one argument. Directives are
// "%" ["-"] [width] ["." precision] type: d u x for integers (precision =
// least digits), f n e g for numbers (precision = decimals, default 2; n
// groups thousands), s for texts (precision = most characters), and "%%" a
// percent sign. A directive whose type does not fit the argument, a second
// directive, or an unknown one raises EConvertError, as the class library did.
QString Format(const QString& Fmt, const TFormatArg& Arg);

// Tokens in any case: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right
// after h or hh), yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, am/pm a/p ampm,
// "/" and ":" the separators of the settings, '…' and "…" literal text.
QString FormatDateTime(const QString& Format, TDateTime Value);
QString FormatDateTime(const QString& Format, TDateTime Value, const TFormatSettings& Settings);

// General form, up to 15 significant digits, scientific for very large or
// small values ("0,1", "1234,5", "1E20", "1,5E-6").
QString FloatToStr(double Value);
QString FloatToStr(double Value, const TFormatSettings& Settings);
QString DateToStr(TDateTime Value);
QString TimeToStr(TDateTime Value);
QString DateTimeToStr(TDateTime Value);

// Exchange reading: "," or "." as decimal separator; with both present the last
// one is the decimal separator and the other groups thousands ("1.234,56");
// one of them repeated only groups thousands ("1.234.567"). Blanks around are
// ignored. False for anything else.
bool TryParseExchangeFloat(const QString& Text, double& Result);
// "dd.mm.yyyy", "d.m.yy", "dd/mm/yyyy", "yyyy-mm-dd"; false for anything else
// or an impossible date.
bool TryParseExchangeDate(const QString& Text, TDateTime& Result);
