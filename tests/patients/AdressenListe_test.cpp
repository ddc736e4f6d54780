// The address window's rules: kinds and shown names, the recipient list
// (mended: a tail of a listed address can be added), the manual numbers
// (mended: an odd number does not stop the window) and the name split.
#include "patients/AdressenListe.h"

#include "tests/patients/PatientFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(AdressenListe, KindsAreNamedAndColouredAsTheWindowShowsThem)
{
    // Farbe without a value means that the kind has no colour of its own.
    struct Fall { int Typ; const char* Text; std::optional<QColor> Farbe; };
    // Apart from 0, the manual kind, two unknown numbers are tried: 19 just past the last kind and
    // 6 in the gap between 2 and 16. Both are treated as manual.
    for (const Fall& F : {Fall{1, "Kunde", QColor(255, 0, 0)}, Fall{2, "Techniker", QColor(128, 0, 0)},
                          Fall{16, "Kontakt", QColor(0, 0, 255)}, Fall{17, "Mitarbeiter", QColor(0, 0, 128)},
                          Fall{18, "Factoring", QColor(0, 128, 0)}, Fall{0, "(manuell)", std::nullopt},
                          Fall{19, "(manuell)", std::nullopt}, Fall{6, "(manuell)", std::nullopt}}) {
        SCOPED_TRACE(F.Typ);
        EXPECT_EQ(AdressTypText(F.Typ), QString::fromUtf8(F.Text));
        EXPECT_EQ(AdressTypFarbe(F.Typ), F.Farbe);
    }
}

TEST(AdressenListe, TheFirstNameJoinsTheNameExceptForManualAddresses)
{
    // An empty first name leaves no comma behind, and kind 0 ignores the first name even when
    // there is one.
    EXPECT_EQ(AdressGesName(1, "Albers", "Anna"), QStringLiteral("Albers, Anna"));
    EXPECT_EQ(AdressGesName(1, "Albers", ""), QStringLiteral("Albers"));
    EXPECT_EQ(AdressGesName(0, "Albers", "Anna"), QStringLiteral("Albers"));
}

TEST(AdressenListe, AnAddressIsAddedUnlessALineEqualsItSoATailOfAListedAddressIsAddedToo)
{
    QStringList Liste;
    EXPECT_TRUE(EmpfaengerZufuegen(Liste, "johanna@x.de"));
    EXPECT_TRUE(EmpfaengerZufuegen(Liste, "anna@x.de"));
    // Upper and lower case count as equal, and an empty address is refused. Neither changes the
    // list.
    EXPECT_FALSE(EmpfaengerZufuegen(Liste, "ANNA@x.de"));
    EXPECT_FALSE(EmpfaengerZufuegen(Liste, ""));
    EXPECT_EQ(Liste, (QStringList{"johanna@x.de", "anna@x.de"}));
}

TEST(AdressenListe, ATypedManualNameIsSplitAtItsFirstCommaUnlessTheCommaEndsIt)
{
    struct Fall { const char* Text; const char* Name; const char* Vorname; };
    // The blank after the comma stays with the first name. "A,B,C" is cut once, so later commas
    // remain in the first name, while "Albers," keeps its comma because nothing follows it.
    for (const Fall& F : {Fall{"Albers, Anna", "Albers", " Anna"}, Fall{"Albers,", "Albers,", ""},
                          Fall{"Albers", "Albers", ""}, Fall{"A,B,C", "A", "B,C"}}) {
        SCOPED_TRACE(F.Text);
        const TNamensTeile T = ManuellenNamenTeilen(QString::fromUtf8(F.Text));
        EXPECT_EQ(T.Name, QString::fromUtf8(F.Name));
        EXPECT_EQ(T.Vorname, QString::fromUtf8(F.Vorname));
    }
    // Both parts are cut to 40 characters. The blank counts too: of " " and 50 letters, the blank
    // and 39 letters remain.
    const TNamensTeile Lang = ManuellenNamenTeilen(QString(50, 'n') + ", " + QString(50, 'v'));
    EXPECT_EQ(Lang.Name.size(), 40);
    EXPECT_EQ(Lang.Vorname, " " + QString(39, 'v'));
}

class ManuelleNummern : public PatientFixture {};

TEST_F(ManuelleNummern, TheHighestWholeNumberCountsAndAnOddNumberIsPassedOverInsteadOfStoppingTheWindow)
{
    CreateTable(QStringLiteral("ADRESSEN.DB"));
    TTable Adressen(&Session);
    // Opened in the order of kind and number, with the number sorted as text.
    OpenTable(Adressen, QStringLiteral("ADRESSEN.DB"), QStringLiteral("Typ;Nummer"));
    // A table without addresses gives 0.
    EXPECT_EQ(LetzteManuelleNummer(Adressen), 0);
    // As text these sort 12, 3, 9, abc. The last entry is no number at all and the one before it
    // is 9, so looking at the end of the order would not find 12.
    for (const char* Nummer : {"9", "12", "abc", "3"}) {
        Adressen.Append();
        Adressen.FieldByName("Typ").SetAsInteger(0);
        Adressen.FieldByName("Nummer").SetAsString(QString::fromLatin1(Nummer));
        Adressen.Post();
    }
    // "12" sorts before "9" as text; the number, not the order, decides.
    EXPECT_EQ(LetzteManuelleNummer(Adressen), 12);
}

}  // namespace
