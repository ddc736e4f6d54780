// The card's data objects and their conversions, on byte arrays: the tags in
// the card's order, the German 7-bit letters, a missing tag, damaged and
// hostile card images that must never be read beyond their data, the two
// dates and the insurance status.
#include "patients/Versichertenkarte.h"

#include "platform/os/Cp1252.h"
#include "platform/os/Exception.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A data object as the card stores it: tag, length, value.
QByteArray Objekt(int Tag, const QByteArray& Wert)
{
    // The length is stored in one byte, so the helper builds a well-formed object for values of up
    // to 255 bytes. Objekt(0x80, "AOK") gives 80 03 41 4F 4B.
    return QByteArray(1, static_cast<char>(Tag)) + QByteArray(1, static_cast<char>(Wert.size())) + Wert;
}

// With false, object 0x90 is left out altogether rather than stored with an empty value. The
// umlauts are written in the card's own code, so "J}rgen" has to come back as "Jürgen".
QByteArray BeispielKarte(bool MitStatusErgaenzung = true)
{
    QByteArray K = Objekt(0x80, "AOK Nordwest") + Objekt(0x81, "1234567") + Objekt(0x8F, "998877") +
                   Objekt(0x82, "A123456789") + Objekt(0x83, "1000");
    if (MitStatusErgaenzung)
        K += Objekt(0x90, "9");
    K += Objekt(0x84, "Dr.") + Objekt(0x85, "J}rgen") + Objekt(0x86, "von") + Objekt(0x87, "M}ller") +
         Objekt(0x88, "24121961") + Objekt(0x89, "Hauptstra~e 5") + Objekt(0x8A, "D") + Objekt(0x8B, "50667") +
         Objekt(0x8C, "K|ln") + Objekt(0x8D, "0208") + Objekt(0x8E, "unused");
    // The explicit size 2 is needed because the second byte is zero, which would end a plain C
    // string. The trailer starts with the same byte value as tag 0x90.
    return K + QByteArray("\x90\x00", 2);
}

TEST(Versichertenkarte, EveryTagOfTheCardLandsInItsStringWithGermanLettersTranslated)
{
    const QByteArray Karte = BeispielKarte();
    const TKartenDaten D = KartenDatenLesen(Karte, Karte.size());
    const std::pair<int, const char*> Erwartet[] = {
        {0x80, "AOK Nordwest"}, {0x81, "1234567"}, {0x8F, "998877"},  {0x82, "A123456789"},
        {0x83, "1000"},         {0x90, "9"},       {0x84, "Dr."},     {0x85, "Jürgen"},
        {0x86, "von"},          {0x87, "Müller"},  {0x88, "24121961"}, {0x89, "Hauptstraße 5"},
        {0x8A, "D"},            {0x8B, "50667"},   {0x8C, "Köln"},    {0x8D, "0208"},
        {0x8E, ""},   // not read
    };
    // The failure message prints the tag in hexadecimal, so it can be matched against the table
    // above.
    for (const auto& [Tag, Wert] : Erwartet)
        EXPECT_EQ(KartenTag(D, Tag), QString::fromUtf8(Wert)) << std::hex << Tag;
}

TEST(Versichertenkarte, TheSevenGermanLettersOfTheSevenBitCodeAndNothingElseAreTranslated)
{
    // The first seven characters stand in the order of the expected ÄÖÜäöüß; the five after them,
    // " aZ@#", must come through unchanged.
    const QByteArray Karte = Objekt(0x87, "[\\]{|}~ aZ@#") + QByteArray("\x90\x00", 2);
    EXPECT_EQ(KartenTag(KartenDatenLesen(Karte, Karte.size()), 0x87), QString::fromUtf8("ÄÖÜäöüß aZ@#"));
}

TEST(Versichertenkarte, ACardWithoutTheStatusSupplementStillYieldsTheFirstNameAndLaterFields)
{
    const QByteArray Karte = BeispielKarte(false);
    const TKartenDaten D = KartenDatenLesen(Karte, Karte.size());
    // A tag the card does not carry gives an empty string and no error, and the objects behind the
    // gap are still found.
    EXPECT_EQ(KartenTag(D, 0x90), "");
    EXPECT_EQ(KartenTag(D, 0x85), QString::fromUtf8("Jürgen"));
    EXPECT_EQ(KartenTag(D, 0x87), QString::fromUtf8("Müller"));
    EXPECT_EQ(KartenTag(D, 0x8D), "0208");
}

// Each image lies in a larger block whose bytes beyond the data are 'X': a
// parser that reads past the response length would show an 'X' in a tag.
TEST(Versichertenkarte, HostileCardImagesAreNeverReadBeyondTheirDataMendedFromAnUncheckedValueLength)
{
    // In the fourth row the object is 87 05 "Meier", but the driver reports 4 bytes: two go to tag
    // and length, so "Me" is left. In the second row the literal is split before "AOK" because the
    // A would otherwise be taken as a further hex digit of \xFF.
    const struct {
        const char* Row;
        QByteArray Daten;
        int GemeldeteLaenge;   // the driver's response length; -1: the data's size
        int Tag;
        QString Erwartet;
    } Faelle[] = {
        {"a tag at the last byte", Objekt(0x80, "AOK") + QByteArray(1, '\x81'), -1, 0x81, ""},
        {"length 0xFF with three bytes", QByteArray("\x80\xFF" "AOK", 5), -1, 0x80, "AOK"},
        {"length beyond the data", QByteArray("\x87\x0A" "Mei", 5), -1, 0x87, "Mei"},
        {"length beyond the reported length", Objekt(0x87, "Meier"), 4, 0x87, "Me"},
        {"a negative length", Objekt(0x87, "Meier"), -5, 0x87, ""},
    };
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Row);
        QByteArray Block = F.Daten + QByteArray(600, 'X');
        // Since -1 means "use the data's size" here, the row for a negative length reports -5
        // instead.
        const int N = F.GemeldeteLaenge == -1 ? F.Daten.size() : F.GemeldeteLaenge;
        // fromRawData copies nothing, so the bytes behind the array's end really are the X bytes
        // of Block. A copy would lose them and the check for X would prove nothing. Block must
        // outlive the array.
        const TKartenDaten D = KartenDatenLesen(QByteArray::fromRawData(Block.constData(), F.Daten.size()), N);
        EXPECT_EQ(KartenTag(D, F.Tag), F.Erwartet);
        for (const QString& S : D)
            EXPECT_FALSE(S.contains(QLatin1Char('X'))) << S.toStdString();
    }
}

TEST(Versichertenkarte, AResponseLengthAboveTheBufferIsTakenAsTheBuffer)
{
    // The buffer of 301 bytes ends inside the surname; the driver claims 400.
    QByteArray Puffer(KartenPufferGroesse - 3, ' ');
    // The object claims eight characters while the buffer has room for one, so the value has to be
    // cut to "M".
    Puffer += QByteArray("\x87\x08" "M", 3);
    // The claimed 400 bytes reach 99 beyond the buffer, well inside the 200 X bytes. A reader that
    // believed the claim would return "MXXXXXXX".
    QByteArray Block = Puffer + QByteArray(200, 'X');
    const TKartenDaten D = KartenDatenLesen(QByteArray::fromRawData(Block.constData(), KartenPufferGroesse), 400);
    EXPECT_EQ(KartenTag(D, 0x87), "M");
}

TEST(Versichertenkarte, ValidityRunsToTheLastDayOfItsMonthWithLeapYearsByTheTwoDigitYear)
{
    // The century of a two-digit year depends on today, so the date is fixed. Seen from 2026, 75
    // becomes 2075 and 80 becomes 1980; under a running clock these rows would change their answer
    // one day.
    SetClockForTests(EncodeDate(2026, 6, 15));
    const struct {
        const char* Karte;
        int Jahr, Monat, Tag;
    } Faelle[] = {
        {"0208", 2008, 2, 29}, {"0209", 2009, 2, 28}, {"0409", 2009, 4, 30}, {"1209", 2009, 12, 31},
        {"1109", 2009, 11, 30}, {"0100", 2000, 1, 31},
        // Two-digit years fall in the fifty years around today.
        {"0680", 1980, 6, 30}, {"0675", 2075, 6, 30},
    };
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Karte);
        // The card holds month and year as MMYY and the day is derived: "0208" is February 2008, a
        // leap year, hence the 29th.
        EXPECT_EQ(KartenGueltigBis(QString::fromLatin1(F.Karte)), EncodeDate(F.Jahr, F.Monat, F.Tag));
    }
    // The birth date is DDMMYYYY with a full year, so the century rule plays no part in it.
    EXPECT_EQ(KartenGeburtsdatum(QStringLiteral("24121961")), EncodeDate(1961, 12, 24));
    SetClockForTests(0);
}

TEST(Versichertenkarte, ADateThatIsNoDateRaisesTheConversionError)
{
    // The messages quote the date text put together from the card's digits, not the raw field.
    // Validity is tried with day 31 first, so "1309" shows as 31.13.09 and an empty field as
    // "31..". A birth date is split two, two and the rest, so "2412" shows as "24.12.".
    const struct {
        const char* Row;
        bool Gueltigkeit;
        const char* Karte;
        const char* Text;
    } Faelle[] = {
        {"letter in the month", true, "1X09", "'31.1X.09' ist kein gültiges Datum"},
        {"month 13", true, "1309", "'31.13.09' ist kein gültiges Datum"},
        {"empty validity", true, "", "'31..' ist kein gültiges Datum"},
        {"letter in the year", false, "2412196A", "'24.12.196A' ist kein gültiges Datum"},
        {"30th of February", false, "30022000", "'30.02.2000' ist kein gültiges Datum"},
        {"short", false, "2412", "'24.12.' ist kein gültiges Datum"},
    };
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Row);
        try {
            F.Gueltigkeit ? KartenGueltigBis(QString::fromLatin1(F.Karte)) : KartenGeburtsdatum(QString::fromLatin1(F.Karte));
            // Reached when the conversion returns normally; without it a row that raises nothing
            // would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& E) {
            EXPECT_EQ(E.Message(), QString::fromUtf8(F.Text));
        }
    }
}

TEST(Versichertenkarte, StatusKeepsOneThreeFourFiveAndDividesOtherNumbersByThousand)
{
    // "2" is none of the kept numbers, and 2 divided by 1000 in whole numbers is 0, while "3000"
    // gives 3. Text that is no number, the empty string included, counts as status 1.
    const std::pair<const char*, int> Faelle[] = {{"1000", 1}, {"3", 3}, {"2", 0}, {"3000", 3}, {"4", 4},
                                                  {"5", 5},    {"5000", 5}, {"1", 1}, {"abc", 1}, {"", 1}};
    for (const auto& [Text, Status] : Faelle)
        EXPECT_EQ(KartenVersStatus(QString::fromLatin1(Text)), Status) << Text;
}

}  // namespace
