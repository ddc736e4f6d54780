// The texts the cost inquiry and the laboratory order hand to their reports
// and to the mail, the factoring code, the chart commands of each print
// choice and the appointment stepping, without a window.
#include "documents/AuftragsDruck.h"

#include "platform/os/Format.h"

#include <gtest/gtest.h>

namespace {

// Decodes the literal as UTF-8, which the expected month label "März" needs to come out as one
// letter per character.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Takes the text by value because replace() works in place. Carriage return and line feed become
// readable markers, so a failed comparison shows which line end is missing or extra instead of a
// terminal acting on it.
std::string Sichtbar(QString T)
{
    return T.replace(QChar(13), S("<CR>")).replace(QChar(10), S("<LF>")).toStdString();
}

// The twelve declarations that open each cost inquiry text, every one closed by a bare CR. The
// laboratory order declares its flags in another order and builds its own block.
const char* const KADeklarationen =
    "BooleanVar GesMax;\rBooleanVar GesStd;\rBooleanVar GesMin;\rBooleanVar MatKe;\rBooleanVar MatKs;\r"
    "BooleanVar MatAu;\rBooleanVar MatGa;\rBooleanVar MatAg;\rBooleanVar MatTi;\rBooleanVar VerTeil;\r"
    "BooleanVar VerVoll;\rBooleanVar KoFuFlag;\r";

TEST(KostenAnfrageBereich, EveryBoxGivesItsOwnBooleanAndTheTitleEnds)
{
    // Zuweisungen holds only the part that varies with the boxes; the loop puts the declarations
    // in front and the title behind.
    struct Fall {
        const char* Name;
        TAnfrageWahl Wahl;
        bool KoFu;
        const char* Zuweisungen;
    };
    TAnfrageWahl Gold;
    Gold.MatAu = true;
    TAnfrageWahl Mischung;
    // Two materials at once, ceramic and titanium: the boxes of a group do not exclude each other
    // here, whereas the laboratory order picks one item per group by index.
    Mischung.GesStd = Mischung.MatKe = Mischung.MatTi = Mischung.VerVoll = true;
    // Fills the eleven boxes by position. A box added to the struct later would not be set by this
    // list and would keep its default, so "every box" would need another entry.
    TAnfrageWahl Alle{true, true, true, true, true, true, true, true, true, true, true};
    const Fall Faelle[] = {
        {"no box ticked", {}, false,
         "GesMax:= False;\rGesStd:= False;\rGesMin:= False;\rMatKe:= False;\rMatKs:= False;\rMatAu:= False;\r"
         "MatGa:= False;\rMatAg:= False;\rMatTi:= False;\rVerTeil:= False;\rVerVoll:= False;\rKoFuFlag:= False;\r"},
        {"gold only, with header", Gold, true,
         "GesMax:= False;\rGesStd:= False;\rGesMin:= False;\rMatKe:= False;\rMatKs:= False;\rMatAu:= True;\r"
         "MatGa:= False;\rMatAg:= False;\rMatTi:= False;\rVerTeil:= False;\rVerVoll:= False;\rKoFuFlag:= True;\r"},
        {"standard, ceramic, titanium, full veneer", Mischung, false,
         "GesMax:= False;\rGesStd:= True;\rGesMin:= False;\rMatKe:= True;\rMatKs:= False;\rMatAu:= False;\r"
         "MatGa:= False;\rMatAg:= False;\rMatTi:= True;\rVerTeil:= False;\rVerVoll:= True;\rKoFuFlag:= False;\r"},
        {"every box", Alle, true,
         "GesMax:= True;\rGesStd:= True;\rGesMin:= True;\rMatKe:= True;\rMatKs:= True;\rMatAu:= True;\r"
         "MatGa:= True;\rMatAg:= True;\rMatTi:= True;\rVerTeil:= True;\rVerVoll:= True;\rKoFuFlag:= True;\r"},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // The formula ends with the quoted title and no CR after it, which the exact comparison
        // enforces.
        const QString Erwartet = S(KADeklarationen) + S(F.Zuweisungen) + S("\"Kostenanfrage\"");
        EXPECT_EQ(Sichtbar(KostenAnfrageBereich(F.Wahl, F.KoFu)), Sichtbar(Erwartet));
    }
}

TEST(LaborAuftragBereich, PrintCarriesTheChosenItemsAsBooleansAndSendOnlyTheIndices)
{
    // Declared for printing and for sending alike. The comparison is case-sensitive, so the
    // spelling KofuFlag here and KoFuFlag in the assignments are both pinned as they stand.
    const QString Kopf = S("NumberVar ParamGes;\rNumberVar ParamMat;\rNumberVar ParamVer;\rBooleanVar KofuFlag;\r");
    // Expected in the print text only. The flag for the header is absent because the block above
    // already declares it.
    const QString Elf = S("BooleanVar GesMax;\rBooleanVar GesStd;\rBooleanVar GesMin;\rBooleanVar MatKe;\r"
                          "BooleanVar MatKs;\rBooleanVar MatAu;\rBooleanVar MatGa;\rBooleanVar MatAg;\r"
                          "BooleanVar MatTi;\rBooleanVar VerTeil;\rBooleanVar VerVoll;\r");
    struct Fall {
        const char* Name;
        TAuftragWahl Wahl;
        bool KoFu;
        const char* Druck;   // the assignments after the declarations
    };
    // Each index counts from zero through its group in declaration order. {2, 2, 1} therefore
    // gives GesMin, MatAu and VerVoll; material 4 is MatAg and 5 is MatTi. Veneer index 2 lies
    // past both veneer flags and leaves them False. In print KoFuFlag is assigned twice, once
    // after the three indices and once at the end, with the same value.
    const Fall Faelle[] = {
        {"first items", {0, 0, 0}, false,
         "ParamGes:= 0;\rParamMat:= 0;\rParamVer:= 0;\rKoFuFlag:= False;\rGesMax:= True;\rGesStd:= False;\r"
         "GesMin:= False;\rMatKe:= True;\rMatKs:= False;\rMatAu:= False;\rMatGa:= False;\rMatAg:= False;\r"
         "MatTi:= False;\rVerTeil:= True;\rVerVoll:= False;\rKoFuFlag:= False;\r"},
        {"budget, gold, full veneer", {2, 2, 1}, true,
         "ParamGes:= 2;\rParamMat:= 2;\rParamVer:= 1;\rKoFuFlag:= True;\rGesMax:= False;\rGesStd:= False;\r"
         "GesMin:= True;\rMatKe:= False;\rMatKs:= False;\rMatAu:= True;\rMatGa:= False;\rMatAg:= False;\r"
         "MatTi:= False;\rVerTeil:= False;\rVerVoll:= True;\rKoFuFlag:= True;\r"},
        {"titanium, no veneer", {1, 5, 2}, false,
         "ParamGes:= 1;\rParamMat:= 5;\rParamVer:= 2;\rKoFuFlag:= False;\rGesMax:= False;\rGesStd:= True;\r"
         "GesMin:= False;\rMatKe:= False;\rMatKs:= False;\rMatAu:= False;\rMatGa:= False;\rMatAg:= False;\r"
         "MatTi:= True;\rVerTeil:= False;\rVerVoll:= False;\rKoFuFlag:= False;\r"},
        {"silver", {0, 4, 0}, false,
         "ParamGes:= 0;\rParamMat:= 4;\rParamVer:= 0;\rKoFuFlag:= False;\rGesMax:= True;\rGesStd:= False;\r"
         "GesMin:= False;\rMatKe:= False;\rMatKs:= False;\rMatAu:= False;\rMatGa:= False;\rMatAg:= True;\r"
         "MatTi:= False;\rVerTeil:= True;\rVerVoll:= False;\rKoFuFlag:= False;\r"},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // The last argument chooses between print (false) and send (true). The print text closes
        // with a CR after the title, unlike the cost inquiry.
        EXPECT_EQ(Sichtbar(LaborAuftragBereich(F.Wahl, F.KoFu, false)),
                  Sichtbar(Kopf + Elf + S(F.Druck) + S("\"Laborauftrag\"\r")));
        // The send: the four assignments and the title, no trailing CR.
        const QString Vier = S(F.Druck).section(QChar(13), 0, 3) + QChar(13);
        // section() returns the first four assignments without the CR behind the fourth, so Vier
        // gets it back before the title is added. For the first row that is ParamGes, ParamMat and
        // ParamVer at 0 and KoFuFlag at False.
        EXPECT_EQ(Sichtbar(LaborAuftragBereich(F.Wahl, F.KoFu, true)),
                  Sichtbar(Kopf + Vier + S("\"Laborauftrag\"")));
    }
}

TEST(KostenAnfrageMailText, FirstSentenceThenTheTickedAdditions)
{
    struct Fall {
        const char* Name;
        TAnfrageWahl Wahl;
        const char* Text;
    };
    TAnfrageWahl Standard;
    Standard.GesStd = true;
    TAnfrageWahl GoldKeramik;
    // Gold is named first here, yet the expected text reads "Keramik, Gold": the order is fixed by
    // the text routine.
    GoldKeramik.MatAu = GoldKeramik.MatKe = true;
    TAnfrageWahl Teil;
    Teil.VerTeil = true;
    TAnfrageWahl Voll;
    Voll.VerVoll = true;
    TAnfrageWahl Alles;
    Alles.GesStd = Alles.MatAu = Alles.MatKe = Alles.VerTeil = Alles.VerVoll = true;
    // Additions start on a new line, but the requirement has a blank line before it as well, hence
    // the double CR LF in the standard rows. With both veneers ticked the two words share one
    // line, joined by "und".
    const Fall Faelle[] = {
        {"no box", {}, "Mit der Bitte um Kostenangebot beiliegender Arbeit"},
        {"standard", Standard,
         "Mit der Bitte um Kostenangebot beiliegender Arbeit\r\n\r\nin der Anforderung: Standard"},
        {"gold and ceramic in the material order", GoldKeramik,
         "Mit der Bitte um Kostenangebot beiliegender Arbeit\r\nin den Materialien: Keramik, Gold"},
        {"partial veneer", Teil, "Mit der Bitte um Kostenangebot beiliegender Arbeit\r\nTeilverblendet"},
        {"full veneer", Voll, "Mit der Bitte um Kostenangebot beiliegender Arbeit\r\nVollverblendet"},
        {"standard, gold, ceramic, both veneers", Alles,
         "Mit der Bitte um Kostenangebot beiliegender Arbeit\r\n\r\nin der Anforderung: Standard\r\n"
         "in den Materialien: Keramik, Gold\r\nTeilverblendet und Vollverblendet"},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        EXPECT_EQ(Sichtbar(KostenAnfrageMailText(F.Wahl)), Sichtbar(S(F.Text)));
    }
}

TEST(Factoring, CodeAndTextForEveryCombination)
{
    struct Fall {
        bool Kasse, Privat, Teil;
        int Code;
        const char* Text;
    };
    // The code is a sum: Kasse counts 1, Privat 2 and the part payment 4, so Kasse with part
    // payment is 1 + 4 = 5. The text carries its own quotes because it is a formula. With part
    // payment alone, the blank that normally separates it from the kind stays at the front.
    const Fall Faelle[] = {
        {false, false, false, 0, "\"\""},
        {true, false, false, 1, "\"Kasse\""},
        {false, true, false, 2, "\"Privat\""},
        {true, true, false, 3, "\"Kasse + Privat\""},
        {false, false, true, 4, "\" (mit Patienten-Teilzahlung)\""},
        {true, false, true, 5, "\"Kasse (mit Patienten-Teilzahlung)\""},
        {false, true, true, 6, "\"Privat (mit Patienten-Teilzahlung)\""},
        {true, true, true, 7, "\"Kasse + Privat (mit Patienten-Teilzahlung)\""},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Code);
        const TFactoringWahl Wahl{true, F.Kasse, F.Privat, F.Teil};
        EXPECT_EQ(FactoringCode(Wahl), F.Code);
        EXPECT_EQ(FactoringFormel(Wahl), S(F.Text));
        // Without factoring every kind counts for nothing.
        const TFactoringWahl Aus{false, F.Kasse, F.Privat, F.Teil};
        EXPECT_EQ(FactoringCode(Aus), 0);
        EXPECT_EQ(FactoringFormel(Aus), S("\"\""));
    }
}

// A quote typed into a recall edit would end the formula's string early.
TEST(RecallFormel, AQuoteInTheEditIsDoubledAndOtherTextStaysAsTyped)
{
    EXPECT_EQ(RecallFormel(S("0171 2345678")), S("\"0171 2345678\""));
    EXPECT_EQ(RecallFormel(S("petra.maier@example.org")), S("\"petra.maier@example.org\""));
    // An empty edit still yields a valid formula, an empty string literal, and not an empty text.
    EXPECT_EQ(RecallFormel(QString()), S("\"\""));
    // Each inner quote becomes two, so the end shows three: the doubled one and the closing one.
    EXPECT_EQ(RecallFormel(S("Maier \"privat\"")), S("\"Maier \"\"privat\"\"\""));
}

TEST(SchemaBefehle, EachDialogAndChoiceSetsItsCommands)
{
    // The first value has three states: the cost inquiry leaves it unset, which is not equal to
    // the false that daPlanung gives.
    EXPECT_EQ(KostenAnfrageSchemaBefehle(), (TSchemaBefehle{std::nullopt, true, false}));
    EXPECT_EQ(LaborAuftragSchemaBefehle(daPlanung), (TSchemaBefehle{false, false, true}));
    EXPECT_EQ(LaborAuftragSchemaBefehle(daProthetik), (TSchemaBefehle{true, false, true}));
    EXPECT_EQ(LaborAuftragSchemaBefehle(daKonstruktion), (TSchemaBefehle{false, true, true}));
}

class TerminTest : public testing::Test {
protected:
    // Runs after every test of this fixture, failed ones included, so a date fixed by one test
    // does not carry over to the next.
    void TearDown() override { SetClockForTests(0); }
};

// The year up-down once ended in 2008, so that no appointment of today could
// be set; it now reaches twenty years beyond the current one.
TEST_F(TerminTest, TheYearRangeReachesTwentyYearsBeyondToday)
{
    // With the clock fixed in 2026 the limit is 2026 + 20 = 2046, whatever year the test is run
    // in.
    SetClockForTests(EncodeDate(2026, 12, 13) + EncodeTime(10, 0, 0, 0));
    EXPECT_EQ(TerminJahrMax(), 2046);
}

TEST_F(TerminTest, LabelsAndTheDateOfACalendarClick)
{
    EXPECT_EQ(TerminZeitText(12, 0), S("12:00 Uhr"));
    EXPECT_EQ(TerminZeitText(7, 5), S("07:05 Uhr"));
    EXPECT_EQ(TerminMonatText(6, 2000), S("Juni / 2000"));
    // "Mai" gets a leading blank, which makes it four characters wide like "Juni", "März" and
    // "Dez.".
    EXPECT_EQ(TerminMonatText(5, 2027), S(" Mai / 2027"));
    EXPECT_EQ(TerminMonatText(3, 2026), S("März / 2026"));
    EXPECT_EQ(TerminMonatText(12, 1998), S("Dez. / 1998"));
    // The calendar value carries a time of its own, 0.75 of a day or 18:00. It must be dropped in
    // favour of the time read from the label, giving 09:30 on the same day.
    const TDateTime T = TerminAusKalender(EncodeDate(2027, 2, 3) + 0.75, S("09:30 Uhr"));
    EXPECT_EQ(TerminText(T), S("03.02.2027 09:30"));
    // Zero stands for no appointment and gives an empty text, not the date that zero would
    // otherwise denote.
    EXPECT_EQ(TerminText(0), QString());
}

// The dialog's own format leaves the program's date settings alone.
TEST_F(TerminTest, TheAppointmentFormatDoesNotTouchTheProgramSettings)
{
    const QString Vorher = FormatSettings().ShortDateFormat;
    EXPECT_EQ(TerminText(EncodeDate(2027, 1, 4) + EncodeTime(8, 15, 0, 0)), S("04.01.2027 08:15"));
    EXPECT_EQ(FormatSettings().ShortDateFormat, Vorher);
}

TEST_F(TerminTest, TheDateEditTakesOnlyACompleteDateAndTime)
{
    struct Fall {
        const char* Text;
        int Art;
        const char* Wert;
    };
    // An edit holding nothing but its separators cancels instead of raising an error. The error
    // rows cover a gap inside the hour, a two-digit year, a day the month does not have and an
    // hour above 23.
    const Fall Faelle[] = {
        {"  .  .       :  ", TTerminEingabe::Abbrechen, ""},
        {"04.01.2027 08:15", TTerminEingabe::Uebernehmen, "04.01.2027 08:15"},
        {"04.01.2027 8 :15", TTerminEingabe::Fehler, ""},
        {"04.01.27   08:15", TTerminEingabe::Fehler, ""},
        {"31.02.2027 08:15", TTerminEingabe::Fehler, ""},
        {"04.01.2027 25:15", TTerminEingabe::Fehler, ""},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Text);
        const TTerminEingabe E = TerminEingabePruefen(S(F.Text));
        EXPECT_EQ(int(E.Art), F.Art);
        // Only an accepted entry has its value checked; turning it back into text must reproduce
        // what was typed.
        if (F.Art == TTerminEingabe::Uebernehmen) {
            EXPECT_EQ(TerminText(E.Wert), S(F.Wert));
        }
        if (F.Art == TTerminEingabe::Fehler) {
            // A rejected entry has to bring a message for the user, but its wording is left open.
            EXPECT_FALSE(E.Meldung.isEmpty());
        }
    }
}

}  // namespace
