/*
 * Pins the text forms of numbers and dates: formatting by pattern, the general float form,
 * printf-like directives, and the parsing of exchange files. Most tests walk a table of input and
 * expected text, with SCOPED_TRACE naming the failing row. The expected texts are German unless a
 * test sets other format settings. Those settings and the test clock outlive the call that sets
 * them, so the tests that change them put them back at their end.
 */
#include "platform/os/Format.h"

#include "platform/os/Exception.h"

#include <gtest/gtest.h>

TEST(FormatFloat, FollowsTheClassLibrarysFormatsInGermanSettings)
{
    struct Case { const char* Format; double Value; const char* Expected; };
    // In a pattern the comma asks for grouping and the point marks the decimals, whatever the
    // settings say; the output uses the German signs. Rounding comes before grouping, so 999.5
    // under "#,##0" becomes 1000 and then "1.000". Sections separated by semicolons serve
    // positive, negative and zero values: -1.5 under "(0.00)" gives "(1,50)" without a minus sign,
    // while an empty negative section falls back to the first one and keeps the sign, "-1,50".
    const Case Cases[] = {
        {"0,.00", 1234.5, "1.234,50"},
        {"0,.00", 0, "0,00"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"#,##0", 999.5, "1.000"},
        {"#,##0.##", 1234.5, "1.234,5"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.0", 0.05, "0,1"},
        {"0.000", 2.0625, "2,063"},
        {"000", 7, "007"},
        {"#.##", 0.5, ",5"},
        {"0.00 €", 3, "3,00 €"},
        {"'Summe: '0.00", 12, "Summe: 12,00"},
        {"0.00;(0.00);'null'", -1.5, "(1,50)"},
        {"0.00;(0.00);'null'", 0, "null"},
        {"0.00;;'null'", -1.5, "-1,50"},
        // A negative value that rounds to zero shows no sign.
        {"#,##0.00", -0.004, "0,00"},
        {"0.00", 99.995, "100,00"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Format);
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.Format), c.Value), QString::fromUtf8(c.Expected));
    }
}

// The binary values of these lie just below the half (2.675 is
// 2.67499999999999982236431605997495353221893310546875); the class library
// rounded their 15-digit decimal form, which lies on the half, away from zero.
TEST(FormatFloat, RoundsTheFifteenDigitDecimalFormHalfAwayFromZero)
{
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), 0.125), QStringLiteral("0,13"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), 2.675), QStringLiteral("2,68"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), 1.005), QStringLiteral("1,01"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), -2.675), QStringLiteral("-2,68"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.000"), 1.0005), QStringLiteral("1,001"));
    // The sum is 0.30000000000000004 in binary; at fifteen digits the tail is gone before the
    // pattern is applied.
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), 0.1 + 0.2), QStringLiteral("0,30"));
}

TEST(FloatToStr, WritesTheGeneralFifteenDigitForm)
{
    struct Case { double Value; const char* Expected; };
    // The form changes to an exponent when the digits before the comma exceed fifteen:
    // 999999999999999 still fits, 1e15 needs sixteen and becomes "1E15". On the small side 0.00001
    // is written out, whereas 1.5e-6 is not.
    const Case Cases[] = {
        {0, "0"}, {0.1, "0,1"}, {1234.5, "1234,5"}, {-2, "-2"}, {1.0 / 3, "0,333333333333333"},
        {0.1 + 0.2, "0,3"}, {0.00001, "0,00001"}, {1.5e-6, "1,5E-6"}, {1e20, "1E20"},
        {999999999999999.0, "999999999999999"}, {1e15, "1E15"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(FloatToStr(c.Value), QString::fromLatin1(c.Expected));
    }
}

TEST(FormatDateTime, KnowsTheClassLibrarysTokens)
{
    // Saturday, 12.12.2026 17:05:09.250
    const TDateTime V = EncodeDate(2026, 12, 12) + EncodeTime(17, 5, 9, 250);
    struct Case { const char* Format; const char* Expected; };
    // A slash stands for the date separator of the settings, so "dd/mm" gives "12.12" here. An
    // am/pm token turns h into the twelve-hour clock, 17 into 5, and the case of the token decides
    // the case of the output. Quoted text is copied as it is, with either kind of quote.
    const Case Cases[] = {
        {"DD.MM.YYYY", "12.12.2026"},
        {"DD.MM.YYYY HH:NN", "12.12.2026 17:05"},
        {"dd.mm.yyyy", "12.12.2026"},
        {"hh:nn:ss", "17:05:09"},
        {"yyyy-mm-dd", "2026-12-12"},
        {"hh:mm", "17:05"},                 // m right after h is the minute
        {"ddd, dddd", "Sa, Samstag"},
        {"mmm mmmm", "Dez Dezember"},
        {"z zzz", "250 250"},
        {"h:nn am/pm", "5:05 pm"},
        {"h:nn AMPM", "5:05 PM"},
        {"'Datum:' dd/mm \"um\" t", "Datum: 12.12 um 17:05"},
        {"c", "12.12.2026 17:05:09"},
        {"ddddd", "12.12.2026"},
        {"dddddd", "Samstag, 12. Dezember 2026"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Format);
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.Format), V), QString::fromUtf8(c.Expected));
    }
    // Single-digit parts show that the short tokens add no leading zeros; with a two-digit day and
    // month they could not be told from the long ones.
    const TDateTime Early = EncodeDate(2026, 3, 5) + EncodeTime(8, 7, 6, 5);
    EXPECT_EQ(FormatDateTime(QStringLiteral("d.m.yy h:n:s z"), Early), QStringLiteral("5.3.26 8:7:6 5"));
    // At midnight "c" leaves the time out and gives the date alone.
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), EncodeDate(2026, 3, 5)), QStringLiteral("05.03.2026"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("mmmm"), EncodeDate(2026, 3, 5)), QStringLiteral("März"));
}

TEST(ExchangeNumbers, AcceptCommaOrPointAndTakeTheLastAsDecimal)
{
    struct Case { const char* Text; bool Ok; double Value; };
    // The separator that comes last is the decimal sign and the other kind is grouping: "1.234,56"
    // and "1,234.56" are both 1234.56. A single kind that repeats can only be grouping, so
    // "1.234.567" is a whole number. With both kinds present the last one may occur once only,
    // which is why "1.234,5.6" is refused.
    const Case Cases[] = {
        {"0,7143", true, 0.7143}, {"0.7143", true, 0.7143}, {"1.234,56", true, 1234.56},
        {"1,234.56", true, 1234.56}, {" -12,5 ", true, -12.5}, {"42", true, 42},
        {"1.234.567", true, 1234567}, {"1.234.567,5", true, 1234567.5},
        {"", false, 0}, {"abc", false, 0}, {"1,2,3.4.5", false, 0}, {"1.234,5.6", false, 0},
        {"12 EUR", false, 0}, {",", false, 0},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Text);
        double V = -999;
        EXPECT_EQ(TryParseExchangeFloat(QString::fromLatin1(c.Text), V), c.Ok);
        if (c.Ok) {
            EXPECT_DOUBLE_EQ(V, c.Value);
        }
    }
}

TEST(ExchangeDates, AcceptTheFourExchangeForms)
{
    // The clock is fixed because two-digit years are read relative to today: seen from 2026, "26"
    // is 2026 and "80" is 1980. Without it the expected years would shift as time passes.
    SetClockForTests(EncodeDate(2026, 12, 12));
    struct Case { const char* Text; int Y, M, D; };
    const Case Cases[] = {
        {"24.12.2026", 2026, 12, 24}, {"1.2.26", 2026, 2, 1}, {"1.2.80", 1980, 2, 1},
        {"31/01/2005", 2005, 1, 31}, {"2005-01-31", 2005, 1, 31}, {" 07.08.1999 ", 1999, 8, 7},
        {"30.02.2026", 0, 0, 0}, {"2026-13-01", 0, 0, 0}, {"1.2/2026", 0, 0, 0}, {"heute", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Text);
        TDateTime V = 0;
        bool Ok = TryParseExchangeDate(QString::fromLatin1(c.Text), V);
        // A zero year in the table marks a text that must be refused, such as 30 February or mixed
        // separators.
        EXPECT_EQ(Ok, c.Y != 0);
        if (Ok) {
            EXPECT_EQ(V, EncodeDate(c.Y, c.M, c.D));
        }
    }
    // Zero ends the fixed clock, so that later tests do not run on this date.
    SetClockForTests(0);
}

TEST(ExchangeLocale, OutputFollowsTheSettingsAndReturnsToGerman)
{
    TFormatSettings English;
    English.DecimalSeparator = QLatin1Char('.');
    English.ThousandSeparator = QLatin1Char(',');
    English.DateSeparator = QLatin1Char('/');
    English.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    SetFormatSettings(English);
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1,234.50"));
    EXPECT_EQ(FloatToStr(0.5), QStringLiteral("0.5"));
    EXPECT_EQ(DateToStr(EncodeDate(2026, 12, 24)), QStringLiteral("12/24/2026"));
    // Default-made settings are the German ones; the two checks after this confirm the return.
    SetFormatSettings(TFormatSettings());
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1.234,50"));
    EXPECT_EQ(DateToStr(EncodeDate(2026, 12, 24)), QStringLiteral("24.12.2026"));
}

TEST(Format, FillsOneDirectiveOfTheClassLibraryWithItsArgument)
{
    struct Case { const char* Format; TFormatArg Arg; const char* Expected; };
    // The width counts the sign: "%5d" with -42 puts two blanks before three characters. A
    // precision means something else for each type: least digits for %d, decimals for %f and %n,
    // and a cut for %s.
    const Case Cases[] = {
        {"%d / 100", qint64(40), "40 / 100"},
        {"%d %%", qint64(7), "7 %"},
        {"%.3d", qint64(7), "007"},
        {"%5d|", qint64(-42), "  -42|"},
        {"%-5d|", qint64(42), "42   |"},
        {"%x", qint64(255), "FF"},
        {"%.2f %%", 12.345, "12,35 %"},
        {"%.2f €", 2.675, "2,68 €"},
        {"%f", 1.0, "1,00"},
        {"%.0f", 2.5, "3"},
        {"%n", 1234567.891, "1.234.567,89"},
        {"%.1n", -1234.55, "-1.234,6"},
        {"[%s]", QString("abc"), "[abc]"},
        {"%.2s", QString("abc"), "ab"},
        {"ohne", qint64(1), "ohne"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Format);
        EXPECT_EQ(Format(QString::fromUtf8(c.Format), c.Arg), QString::fromUtf8(c.Expected));
    }
}

TEST(Format, RaisesAConvertErrorForADirectiveThatDoesNotFitItsArgument)
{
    struct Case { const char* Format; TFormatArg Arg; };
    const Case Cases[] = {
        {"%d", 1.1},                 // a number is no integer
        {"%f", qint64(1)},           // nor the other way round
        {"%s", qint64(1)},
        {"%d", QString("1")},
        {"%u", qint64(-1)},
        {"%d und %d", qint64(1)},    // one argument only
        {"%q", qint64(1)},
        {"100 %", qint64(1)},        // a lone percent sign at the end
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Format);
        EXPECT_THROW(Format(QString::fromUtf8(c.Format), c.Arg), EConvertError);
    }
}
