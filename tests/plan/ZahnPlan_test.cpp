// The texts of the per-tooth planning dialog that follow from fields alone:
// the details of a service line, the cost-bearer and factor columns, the
// tooth and name of a plan record.
#include "plan/ZahnPlan.h"
#include "tests/support/QtPrint.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {
// Two characters, used both to build expected texts and as the separator when the tests cut out
// single lines. The comparisons therefore also pin the CR LF line ends.
const QString NL = QStringLiteral("\r\n");

// Stands in for the group lookup that DetailsText gets as a callable. Any number other than these
// three gives nullopt, which is how the case with group 99 reaches the branch for a group that
// cannot be found.
std::optional<QString> Gruppen(int Nummer)
{
    switch (Nummer) {
    case 13:
        return QStringLiteral("Implantate");
    case 14:
        return QStringLiteral("Wurzelkappen");
    case 18:
        return QStringLiteral("Verblockung");
    default:
        return std::nullopt;
    }
}

// Sets just number and count; every other field keeps the default of TDetailsZeile. The exact-text
// tests depend on those defaults meaning kind 0, per tooth, no maximum and no exclusion rule.
TDetailsZeile Obligatorisch()
{
    TDetailsZeile Z;
    Z.Nummer = QStringLiteral("1022");
    Z.Anzahl = 2;
    return Z;
}
}  // namespace

// Compares the whole text, so it also pins the blank before the first line break and the two
// breaks that remain at the end when the billing note is empty.
TEST(ZahnPlanDetails, TheObligatoryLineOfTheWorkedExampleReadsExactly)
{
    EXPECT_EQ(DetailsText(Obligatorisch(), Gruppen, QString()),
              QStringLiteral("1022: Obligatorisch, 2mal pro Zahn, ") + NL +
                  QStringLiteral("wird immer berechnet (keine Ausschlusskriterien).") + NL + NL);
}

TEST(ZahnPlanDetails, TheFirstLineNamesKindCountAndMaximum)
{
    struct Fall {
        const char* Name;
        // The two unit codes are offset by one: JeZKQAM counts from 0 for the tooth, while
        // MaxMengeAuf keeps 0 for "no maximum" and starts with the tooth at 1. Thus 3 means the
        // work in the first and the quadrant in the second.
        int Art, JeZKQAM, MaxMengeAuf;
        double Anzahl, MaxMenge;
        const char* ErsteZeile;
    };
    // Quantities print as whole numbers with halves going up: 0.5 gives 1, 0.05 gives 0 and a
    // maximum of 2.4 gives 2. MaxMengeAuf decides whether a maximum appears, so a MaxMenge of 7
    // with code 0 leaves no trace.
    const Fall Faelle[] = {
        {"per tooth", 0, 0, 0, 2, 0, "1022: Obligatorisch, 2mal pro Zahn, "},
        {"per jaw, aesthetics", 1, 1, 0, 1, 0, "1022: Ästhetik, 1mal pro Kiefer, "},
        {"per quadrant, function", 2, 2, 0, 3, 0, "1022: Funktion, 3mal pro Quadrant, "},
        {"per work, choice", 3, 3, 0, 1, 0, "1022: Wahlposition, 1mal pro Arbeit, "},
        {"4 counts without words", 0, 4, 0, 5, 0, "1022: Obligatorisch, "},
        {"per span", 0, 5, 0, 1, 0, "1022: Obligatorisch, 1mal pro Spanne, "},
        {"a quantity is rounded", 0, 0, 0, 0.5, 0, "1022: Obligatorisch, 1mal pro Zahn, "},
        {"small quantity rounds to 0", 0, 0, 0, 0.05, 0, "1022: Obligatorisch, 0mal pro Zahn, "},
        {"no maximum with 0", 0, 0, 0, 1, 7, "1022: Obligatorisch, 1mal pro Zahn, "},
        {"maximum per tooth", 0, 1, 1, 1, 2, "1022: Obligatorisch, 1mal pro Kiefer, maximal jedoch 2mal pro Zahn, "},
        {"maximum per jaw", 0, 0, 2, 1, 1, "1022: Obligatorisch, 1mal pro Zahn, maximal jedoch 1mal pro Kiefer, "},
        {"maximum per quadrant", 0, 0, 3, 1, 2.4,
         "1022: Obligatorisch, 1mal pro Zahn, maximal jedoch 2mal pro Quadrant, "},
        {"maximum per work", 0, 3, 4, 1, 1, "1022: Obligatorisch, 1mal pro Arbeit, maximal jedoch 1mal pro Arbeit, "},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TDetailsZeile Z = Obligatorisch();
        Z.Art = F.Art;
        Z.JeZKQAM = F.JeZKQAM;
        Z.Anzahl = F.Anzahl;
        Z.MaxMengeAuf = F.MaxMengeAuf;
        Z.MaxMenge = F.MaxMenge;
        // Section 0 is the text before the first line break, which keeps these cases independent
        // of the exclusion rules. The expected bytes are read as UTF-8 because of words such as
        // "Ästhetik".
        EXPECT_EQ(DetailsText(Z, Gruppen, QString()).section(NL, 0, 0), QString::fromUtf8(F.ErsteZeile));
    }
}

TEST(ZahnPlanDetails, TheExclusionRulesNameTheGroupsAndTheirPlace)
{
    struct Fall {
        const char* Name;
        int NotFlag;
        // An empty QVariant marks an unused slot and adds no words, unlike a number the lookup
        // does not know.
        QVariant Gruppe[3];
        int Flag[3];
        const char* ZweiteZeile;
    };
    // NotFlag picks the opening words and Flag[i] the place or count range of group i. With groups
    // 99 and 14, the unknown first one loses both name and place but its "wenn " stays, hence the
    // two blanks before "oder wenn". NotFlag 3 has no opening words, so the sentence starts with
    // the group name.
    const Fall Faelle[] = {
        {"no rule", 0, {13, {}, {}}, {0, 0, 0}, "wird immer berechnet (keine Ausschlusskriterien)."},
        {"not: same tooth", 1, {13, {}, {}}, {0, 0, 0},
         "wird nicht berechnet, wenn Implantate auf gleichem Zahn vorhanden sind."},
        {"only: neighbour", 2, {13, {}, {}}, {1, 0, 0},
         "nur berechnet, wenn Implantate auf einem Nachbarzahn vorhanden sind."},
        {"flag 2", 1, {13, {}, {}}, {2, 0, 0}, "wird nicht berechnet, wenn Implantate im gleichen Kiefer vorhanden sind."},
        {"flag 3", 1, {13, {}, {}}, {3, 0, 0},
         "wird nicht berechnet, wenn Implantate im gleichen Qudranten vorhanden sind."},
        {"flag 4", 1, {13, {}, {}}, {4, 0, 0}, "wird nicht berechnet, wenn Implantate in der Arbeit vorhanden sind."},
        {"flag 5", 1, {13, {}, {}}, {5, 0, 0},
         "wird nicht berechnet, wenn Implantate zwischen 1 und 4 mal vorhanden sind."},
        {"flag 6", 1, {13, {}, {}}, {6, 0, 0},
         "wird nicht berechnet, wenn Implantate zwischen 5 und 8 mal vorhanden sind."},
        {"flag 7", 1, {13, {}, {}}, {7, 0, 0}, "wird nicht berechnet, wenn Implantate mehr als 8 mal vorhanden sind."},
        {"three groups, the later quadrant worded apart", 1, {13, 14, 18}, {3, 3, 1},
         "wird nicht berechnet, wenn Implantate im gleichen Qudranten vorhanden sind oder wenn Wurzelkappen im "
         "gleichem Qudranten vorhanden sind oder wenn Verblockung auf einem Nachbarzahn vorhanden sind."},
        {"a missing group is left out", 1, {99, 14, {}}, {0, 2, 0},
         "wird nicht berechnet, wenn  oder wenn Wurzelkappen im gleichen Kiefer vorhanden sind."},
        {"groups without a rule are not named", 0, {13, 14, 18}, {0, 0, 0},
         "wird immer berechnet (keine Ausschlusskriterien)."},
        {"unknown rule kind", 3, {13, {}, {}}, {0, 0, 0}, "Implantate auf gleichem Zahn vorhanden sind."},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TDetailsZeile Z = Obligatorisch();
        Z.NotFlag = F.NotFlag;
        for (int i = 0; i < 3; ++i) {
            Z.NotGruppe[i] = F.Gruppe[i];
            Z.Flag[i] = F.Flag[i];
        }
        // Section 1 is the line after the first break, where the exclusion sentence stands.
        EXPECT_EQ(DetailsText(Z, Gruppen, QString()).section(NL, 1, 1), QString::fromUtf8(F.ZweiteZeile));
    }
}

// The note is appended after the two breaks that end the text anyway, and no further break follows
// it.
TEST(ZahnPlanDetails, TheBillingNoteFollowsAfterAnEmptyLine)
{
    EXPECT_EQ(DetailsText(Obligatorisch(), Gruppen, QStringLiteral("Je Zahn einmal berechnungsfähig.")),
              QStringLiteral("1022: Obligatorisch, 2mal pro Zahn, ") + NL +
                  QStringLiteral("wird immer berechnet (keine Ausschlusskriterien).") + NL + NL +
                  QStringLiteral("Je Zahn einmal berechnungsfähig."));
}

TEST(ZahnPlanTexte, CostBearerColumnsOfLaboratoryAndPractice)
{
    struct Fall {
        const char* Name;
        // Text holds the finished result: all calls run while the table is built, before the loop
        // sets its trace. The trace therefore names a case only for a failed comparison.
        QString Text, Erwartet;
    };
    // Codes 0 and 1 give "Kasse" with two blanks, codes 2 to 6 give "Privat" numbered from code
    // minus 1, and 7 gives an empty text. LaborKostenText departs from this only when both
    // switches are true. PraxisKostenText lets marks 1 and 2 override the bearer, and mark 1
    // prints "Kasse 2" with a single blank.
    const Fall Faelle[] = {
        {"0", KostenText(0), "Kasse  1"},
        {"1", KostenText(1), "Kasse  2"},
        {"2", KostenText(2), "Privat 1"},
        {"6", KostenText(6), "Privat 5"},
        {"7 has none", KostenText(7), ""},
        {"DS-WIN, private bearer", LaborKostenText(0, true, true), "Privat 2"},
        {"DS-WIN, statutory bearer", LaborKostenText(1, true, false), "Kasse  2"},
        {"private bearer without DS-WIN", LaborKostenText(0, false, true), "Kasse  1"},
        {"practice, private-telescope 1", PraxisKostenText(1, 1), "Kasse 2"},
        {"practice, private-telescope 2", PraxisKostenText(0, 2), "Privat 1"},
        {"practice, other record", PraxisKostenText(1, 0), "Kasse  2"},
        {"practice, mark 10", PraxisKostenText(3, 10), "Privat 2"},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        EXPECT_EQ(F.Text, F.Erwartet);
    }
}

// An own factor of 0.005 still counts as none, so bearer 1 falls back to the third argument and
// bearer 2 to the fourth. Output has four decimals, a decimal comma and a dot for thousands.
TEST(ZahnPlanTexte, FactorColumnShowsTheOwnFactorElseThePointValueOfTheCostBearer)
{
    EXPECT_EQ(FaktorText(2.3, 2, 0.8, 1.1), QStringLiteral("2,3000"));
    EXPECT_EQ(FaktorText(1234.5, 0, 0.8, 1.1), QStringLiteral("1.234,5000"));
    EXPECT_EQ(FaktorText(0.005, 1, 0.8, 1.1), QStringLiteral("0,8000"));
    EXPECT_EQ(FaktorText(0, 2, 0.8, 1.1), QStringLiteral("1,1000"));
}

// Tooth values 1 and -1 stand for the jaws OK and UK, and 0 gives an empty text. The jumbo number
// appears only when the name is a null QVariant; otherwise the name is returned alone.
TEST(ZahnPlanTexte, ToothAndJumboOfAPlanRecord)
{
    EXPECT_EQ(ZahnNrText(16), QStringLiteral("16"));
    EXPECT_EQ(ZahnNrText(1), QStringLiteral("OK"));
    EXPECT_EQ(ZahnNrText(-1), QStringLiteral("UK"));
    EXPECT_EQ(ZahnNrText(0), QString());
    EXPECT_EQ(JumboBezeichnung(101, QStringLiteral("Vollgusskrone (Kasse)")), QStringLiteral("Vollgusskrone (Kasse)"));
    EXPECT_EQ(JumboBezeichnung(4711, QVariant()), QStringLiteral("[4711] - nicht gefunden !"));
}
