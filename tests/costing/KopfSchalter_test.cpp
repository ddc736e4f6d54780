// The header switches of the plan screen: cost bearers with their common
// tail over plan records and materials, insurer, bonus class, price group,
// point value, practice fee, fixed allowance, and the boxes of the optional
// kinds and of billing.
#include "tests/costing/KopfSchalterFixture.h"

#include "costing/KopfSchalter.h"
#include "lib/jximports/system/MessageDlg.h"
#include "tests/support/MsgScript.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {
// This is only the start of the message. NoKeepsRecordsAndMaterialsAndCostsNothing compares the
// full text, which goes on after a line break, while ExpectQuestion is satisfied with this opening
// part.
const QString Umstellen = QStringLiteral("Möchten Sie die gesamte Planung umstellen ?");
}

// Adds material rows to the plan screen fixture, so that a switch can be checked for how far it
// reaches: one level, the whole booking or, wrongly, another booking. M001 is on level 2 in both
// bookings, so a rewrite that forgot the booking number would turn up as "x/2/M001:2".
class KopfSchalterTailTest : public KopfSchalterTest {
protected:
    // The table test below calls this again for each of its cases after removing the data folder,
    // so it must build all its rows anew and may not count on anything a previous call left
    // behind.
    void SetUp() override
    {
        KopfSchalterTest::SetUp();
        // Materials: two of the booking on level 2, one on level 1, one of
        // another booking; all statutory (0).
        for (const auto& [B, Ebene, Nummer] : {std::tuple{Buchung, 2, "M001"}, std::tuple{Buchung, 2, "M002"},
                                               std::tuple{Buchung, 1, "M003"}, std::tuple{Buchung + 50, 2, "M001"}})
            Material(B, Ebene, 0, QLatin1String(Nummer));
    }

    // Appends one row to the material table. LaborNr and Liste are the same in each row, so of the
    // key BuchungsNr;PlanungNr;LaborNr;Kostentraeger;Liste;Nummer just the booking, the level, the
    // Kostentraeger and the number can tell two rows apart. The key clash test depends on that.
    void Material(int B, int Ebene, int KoTr, const QString& Nummer)
    {
        Anhaengen(QStringLiteral("Daruze"), QStringLiteral("GZSMaterial.db"),
                  {{QStringLiteral("BuchungsNr"), B},
                   {QStringLiteral("PlanungNr"), Ebene},
                   {QStringLiteral("LaborNr"), QStringLiteral("2")},
                   {QStringLiteral("Kostentraeger"), KoTr},
                   {QStringLiteral("Liste"), 5},
                   {QStringLiteral("Nummer"), Nummer},
                   {QStringLiteral("Menge"), 1}});
    }

    // "booking/level/number:Kostentraeger", the other booking as "x".
    QStringList Materialien()
    {
        QStringList L;
        // The order of the field names fixes the meaning of T[0] to T[3] below. The split works
        // because none of the numbers used here contains a slash.
        for (const QString& Z : Zeilen("GZSMaterial.db", {QStringLiteral("BuchungsNr"), QStringLiteral("PlanungNr"),
                                                          QStringLiteral("Nummer"), QStringLiteral("Kostentraeger")})) {
            const QStringList T = Z.split(QLatin1Char('/'));
            L << QStringLiteral("%1/%2/%3:%4")
                     .arg(T[0].toInt() == Buchung ? QStringLiteral("b") : QStringLiteral("x"), T[1], T[2], T[3]);
        }
        // Kostentraeger is part of the key, so rewriting it can move a row to another place in the
        // table. Sorting the texts keeps the expected lists independent of that.
        std::sort(L.begin(), L.end());
        return L;
    }
};

// ---------------------------------------------------------------------------
// The common tail

enum class Schalter { Labor, Praxis, Bonus };

// One switch and the state it should leave behind. Saetze holds the plan records of the booking's
// level as "tooth/cost bearer/practice cost bearer/flag/flag", Materialien the rows in the form of
// Materialien().
struct TailFall {
    const char* Name;
    Schalter Art;
    const char* Feld;  // the booking field the lookup set, and its value
    int Wert;
    // Under this mode the laboratory switch marks private materials with 3 instead of 2; the plan
    // records come out the same in both modes.
    bool DsWin;
    QStringList Saetze, Materialien;
};

// Runs five switches through the tail they share and compares plan records, materials, index and
// costing after each. The expected lists differ mainly in which materials follow: the laboratory
// and bonus switches take M003 of level 1 along, the practice switch leaves it at 0.
TEST_F(KopfSchalterTailTest, YesRewritesTheLevelsRecordsAndTheMaterialsTheSwitchNames)
{
    const QList<TailFall> Faelle = {
        // The laboratory switch: every material of the booking, private = 2;
        // the practice side follows to its private default.
        {"laboratory to private", Schalter::Labor, "KoTr", 2, false,
         {"14/2/2/False/False", "25/2/2/False/False"},
         {"b/1/M003:2", "b/2/M001:2", "b/2/M002:2", "x/2/M001:0"}},
        {"laboratory to private under DS-WIN", Schalter::Labor, "KoTr", 2, true,
         {"14/2/2/False/False", "25/2/2/False/False"},
         {"b/1/M003:3", "b/2/M001:3", "b/2/M002:3", "x/2/M001:0"}},
        // The practice switch: the materials of the booking's level only.
        {"practice to private", Schalter::Praxis, "KoTrPraxis", 2, false,
         {"14/2/2/False/False", "25/2/2/False/False"},
         {"b/1/M003:0", "b/2/M001:2", "b/2/M002:2", "x/2/M001:0"}},
        // A statutory cost bearer that is not the default: the other side
        // stays, the materials stay statutory.
        {"laboratory to the other statutory one", Schalter::Labor, "KoTr", 3, false,
         {"14/3/1/False/False", "25/3/1/False/False"},
         {"b/1/M003:0", "b/2/M001:0", "b/2/M002:0", "x/2/M001:0"}},
        // The bonus switch asks nothing and takes every material of the booking.
        {"bonus Privat", Schalter::Bonus, nullptr, 0, false,
         {"14/2/2/False/False", "25/2/2/False/False"},
         {"b/1/M003:2", "b/2/M001:2", "b/2/M002:2", "x/2/M001:0"}},
    };
    for (const TailFall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // The framework has already run SetUp once before the first case, so each pass first takes
        // that state down and builds a new one. The state of the last pass is left for the
        // framework's own TearDown, which keeps the calls paired.
        TearDown();
        // The folder has to go before SetUp, or the materials of the previous case would still be
        // there and the new rows would meet them.
        QDir(DataDir()).removeRecursively();
        SetUp();
        // Teeth 14 and 25 go on the booking's level 2 and tooth 16 on level 1. The third record
        // shows that the tail stays on one level as far as plan records are concerned, even when
        // it takes the materials of all levels.
        Saetze({{14, 101}, {25, 111}, {16, 101, 1, 1, 0, 1}});
        S->ModusDsWin = F.DsWin;
        // A lookup writes its field into the booking before its close-up handler runs, so the test
        // does the same by hand. The bonus switch has no such field and asks nothing, hence no
        // answer is prepared for it.
        if (F.Feld) {
            BuchungSetzen({{F.Feld, F.Wert}});
            ExpectQuestion(QStringLiteral("Yes"), Umstellen);
        }
        switch (F.Art) {
        case Schalter::Labor:
            S->luKoTrCloseUp();
            break;
        case Schalter::Praxis:
            S->luKoTrPraxisCloseUp();
            break;
        case Schalter::Bonus:
            // The first entry is "Privat" with share 0, the one that turns both cost bearers
            // private.
            S->cbBonusCloseUp(TKopfSchalter::BonusEintraege()[0]);
            break;
        }
        EXPECT_EQ(PlanSaetze(), F.Saetze);
        // The level 1 record keeps 1/1 in all five cases, also where the level 1 material M003 was
        // rewritten.
        EXPECT_EQ(PlanSaetze(1), QStringList{"16/1/1/False/False"});
        EXPECT_EQ(Materialien(), F.Materialien);
        // The tail has to leave the table on its full key order, whatever order it needs while
        // rewriting; code that later searches by this key would otherwise miss its rows.
        EXPECT_EQ(S->tblGzsMaterial.IndexFieldNames(),
                  QStringLiteral("BuchungsNr;PlanungNr;LaborNr;Kostentraeger;Liste;Nummer"));
        // One switch means one costing run, although records, materials and possibly the other
        // cost bearer have all changed.
        EXPECT_EQ(Laeufe(), 1);
        EXPECT_TRUE(S->SummenVeraltet);
        EXPECT_TRUE(S->Anzeige.KopfWeiter);
    }
}

// Answering "No" stops the tail before it touches anything stored, yet does not take back the cost
// bearers in the booking. The plan then holds records of two kinds: the existing ones at 1/1 and
// those placed from now on at 2/2.
TEST_F(KopfSchalterTailTest, NoKeepsRecordsAndMaterialsAndCostsNothing)
{
    // Choosing a private laboratory cost bearer on a plan with records.
    Saetze({{14, 101}, {25, 111}});
    BuchungSetzen({{"KoTr", 2}});
    ExpectQuestion(QStringLiteral("No"), Umstellen);
    S->luKoTrCloseUp();
    // Here the whole text is compared, with its line breaks, because it tells the user what "Nein"
    // means.
    EXPECT_EQ(MsgTexts(), QStringList{Umstellen + QStringLiteral("\rBei \"Nein\" werden nur die folgenden "
                                                                 "Planungsschritte\rmit dem neuen Kostenträger "
                                                                 "fortgesetzt.")});
    EXPECT_EQ(PlanSaetze(), QStringList({"14/1/1/False/False", "25/1/1/False/False"}));
    EXPECT_EQ(Materialien(), QStringList({"b/1/M003:0", "b/2/M001:0", "b/2/M002:0", "x/2/M001:0"}));
    EXPECT_EQ(Laeufe(), 0);
    // The booking keeps the new cost bearers: new placements take them.
    EXPECT_EQ(BuchungsFeld("KoTr").toInt(), 2);
    EXPECT_EQ(BuchungsFeld("KoTrPraxis").toInt(), 2);
}

// Covers the two conditions of the question apart from each other: first a user switch without
// records on the level, then records without a user switch. In the first case the tail still runs
// in full, with materials rewritten and one costing run.
TEST_F(KopfSchalterTailTest, TheQuestionComesOnlyForAUserSwitchOnALevelWithRecords)
{
    // No records on the level (the level-1 record does not count): no question.
    Saetze({{16, 101, 1, 1, 0, 1}});
    BuchungSetzen({{"KoTr", 2}});
    S->luKoTrCloseUp();
    ExpectNothingAsked();
    EXPECT_EQ(Laeufe(), 1);
    EXPECT_EQ(Materialien(), QStringList({"b/1/M003:2", "b/2/M001:2", "b/2/M002:2", "x/2/M001:0"}));

    // Records, but no user switch: the tail rewrites without asking, leaves
    // the sums alone and runs nothing.
    Saetze({{14, 101, 3, 3}});
    // Emptying the call log also sets Laeufe back to 0, so the run of the first half does not
    // count in the second.
    Calls.clear();
    S->SummenVeraltet = false;
    BuchungSetzen({{"KoTr", 1}});
    // Goes to the switch class directly because the session's handler takes no argument. The
    // record above starts at 3/3, so the 1/1 expected below can only come from the rewrite, and
    // the practice side must have followed to its statutory default.
    TKopfSchalter(*S).luKoTrCloseUp(false);
    ExpectNothingAsked();
    EXPECT_EQ(PlanSaetze(), QStringList{"14/1/1/False/False"});
    EXPECT_EQ(Laeufe(), 0);
    EXPECT_FALSE(S->SummenVeraltet);
}

// Records, materials and sums must change together or not at all. A clash in the materials
// therefore also has to undo the plan records, which on their own could have been rewritten
// without trouble.
TEST_F(KopfSchalterTailTest, AKeyClashRollsTheWholeTailBackAndShowsTheEngineError)
{
    // M001 of level 2 is there statutory and private: turning the statutory
    // one private clashes with the key of the private one.
    Material(Buchung, 2, 2, QStringLiteral("M001"));
    Saetze({{14, 101}, {25, 111}});
    // Taken after the fifth material was added, so the comparison covers both rows of M001, the
    // one at 0 and the one at 2.
    const QStringList MaterialVorher = Materialien();
    BuchungSetzen({{"KoTr", 2}});
    ExpectQuestion(QStringLiteral("Yes"), Umstellen);
    S->luKoTrCloseUp();
    // The first message is the question and the second the engine's error. Its wording is not
    // fixed here, just that there is one. The ASSERT guards the access to element 1 that follows.
    ASSERT_EQ(MsgTexts().size(), 2);
    EXPECT_FALSE(MsgTexts()[1].isEmpty());
    EXPECT_EQ(PlanSaetze(), QStringList({"14/1/1/False/False", "25/1/1/False/False"}));
    EXPECT_EQ(Materialien(), MaterialVorher);
    // A failed tail must restore the key order as well, not just the data.
    EXPECT_EQ(S->tblGzsMaterial.IndexFieldNames(),
              QStringLiteral("BuchungsNr;PlanungNr;LaborNr;Kostentraeger;Liste;Nummer"));
    EXPECT_EQ(Laeufe(), 0);
    EXPECT_FALSE(S->SummenVeraltet);
    // The booking keeps what the handler posted before the tail.
    EXPECT_EQ(BuchungsFeld("KoTr").toInt(), 2);
}

// ---------------------------------------------------------------------------
// Cost bearers

TEST_F(KopfSchalterTest, APrivateLaboratoryCostBearerTakesThePrivatePracticeDefaultAndThePrivatePrice)
{
    // Cost bearer 2 is private in the laboratory list. The practice side stands at 1, is of the
    // other kind and therefore moves to its own private default, which also has the Counter 2.
    BuchungSetzen({{"KoTr", 2}});
    S->luKoTrCloseUp();
    EXPECT_TRUE(S->Anzeige.btnSumme.RoteSchrift);
    EXPECT_EQ(BuchungsFeld("KoTrPraxis").toInt(), 2);
    EXPECT_EQ(S->Anzeige.luPreisFeld, QStringLiteral("PreisPrivat"));
    // Both lookup tables have to stand on the cost bearers now in the booking, the laboratory's
    // own choice as well as the practice one that followed it.
    EXPECT_EQ(GzsDB->tblKoTr.FieldByName(QStringLiteral("Counter")).AsInteger(), 2);
    EXPECT_EQ(GzsDB->tblKoTrPraxis.FieldByName(QStringLiteral("Counter")).AsInteger(), 2);
    EXPECT_TRUE(Calls.contains(QStringLiteral("ErlaubteZaehneSetzen")));
    // The private choice leaves the share of the voucher alone; the second half shows that the way
    // back replaces a share of 0.
    EXPECT_EQ(BelegFeld("PatAnteil").toDouble(), 60);

    // Back to a statutory one on a voucher with share 0: the share becomes
    // the parameter's PatientenAnteil (60).
    H->tblBelege.FieldByName(QStringLiteral("PatAnteil")).SetAsFloat(0);
    // The red mark is cleared by hand, so that finding it set again proves the second switch set
    // it and not the first.
    S->Anzeige.btnSumme.RoteSchrift = false;
    BuchungSetzen({{"KoTr", 1}});
    S->luKoTrCloseUp();
    EXPECT_TRUE(S->Anzeige.btnSumme.RoteSchrift);
    EXPECT_EQ(BuchungsFeld("KoTrPraxis").toInt(), 1);
    EXPECT_EQ(S->Anzeige.luPreisFeld, QStringLiteral("Preis"));
    EXPECT_EQ(BelegFeld("PatAnteil").toDouble(), 60);
}

// The practice switch is the mirror of the laboratory one: the practice choice stays as made and
// the laboratory side is moved to its default. The choice is 3 and the laboratory still gets 2, so
// the default is taken by kind and not by copying the number.
TEST_F(KopfSchalterTest, APracticeCostBearerOfTheOtherKindTakesTheLaboratoryDefaultAndThePointValue)
{
    // A value away from 1.0 is needed here, or the point value written by the switch could not be
    // told from the one already there.
    H->tblBelege.FieldByName(QStringLiteral("Punktwert")).SetAsFloat(0.75);
    BuchungSetzen({{"KoTrPraxis", 3}});  // "Selbstzahler", private
    S->luKoTrPraxisCloseUp();
    EXPECT_TRUE(S->Anzeige.btnSumme.RoteSchrift);
    EXPECT_EQ(BuchungsFeld("KoTr").toInt(), 2);
    EXPECT_EQ(BelegFeld("Punktwert").toDouble(), 1.0);  // PraxisPunktwert
    EXPECT_EQ(Laeufe(), 1);
}

// A missing default must not empty the other cost bearer or set it to some other entry. The
// booking then holds a private laboratory and a statutory practice, and that mixture is accepted.
TEST_F(KopfSchalterTest, WithoutADefaultCostBearerTheBookingKeepsItsCostBearer)
{
    // No private default in the practice list: the practice side stays.
    TTable K;
    K.SetDatabaseName(QStringLiteral("Daruze"));
    K.SetTableName(QStringLiteral("ZAGZSKOTR.DB"));
    K.Open();
    // Stops the test if the record is missing, since the edit below would otherwise change
    // whichever record the cursor is on.
    ASSERT_TRUE(K.Locate(QStringLiteral("Counter"), 2, {}));
    K.Edit();
    K.FieldByName(QStringLiteral("Vorgabe")).SetAsBoolean(false);
    K.Post();
    BuchungSetzen({{"KoTr", 2}});
    S->luKoTrCloseUp();
    EXPECT_EQ(BuchungsFeld("KoTrPraxis").toInt(), 1);
    // The direct way to private meets the same gap: the laboratory is at 2 already and the
    // practice has no default to take, so both stay as they are.
    S->KostentraegerPrivatSetzen(true);
    EXPECT_EQ(BuchungsFeld("KoTrPraxis").toInt(), 1);
    EXPECT_EQ(BuchungsFeld("KoTr").toInt(), 2);
}

// Each list has entries that are no default, so 2 records while the list is down and 3 laboratory
// records afterwards show the filter coming and going. The close-up must lift it even when nothing
// was chosen, because a filter left on would hide a booking's cost bearer that is not a default.
TEST_F(KopfSchalterTest, TheDropDownsShowOnlyDefaultCostBearersUntilTheChoice)
{
    S->luKoTrDropDown();
    S->luKoTrPraxisDropDown();
    EXPECT_EQ(GzsDB->tblKoTr.RecordCount(), 2);
    EXPECT_EQ(GzsDB->tblKoTrPraxis.RecordCount(), 2);
    S->luKoTrCloseUp();
    S->luKoTrPraxisCloseUp();
    EXPECT_FALSE(GzsDB->tblKoTr.Filtered());
    EXPECT_FALSE(GzsDB->tblKoTrPraxis.Filtered());
    EXPECT_EQ(GzsDB->tblKoTr.RecordCount(), 3);
}

// ---------------------------------------------------------------------------
// Insurer

class KasseTest : public KopfSchalterTest {
protected:
    // Changes an insurer that exists in the catalogue; it creates none. An ASSERT that fails
    // leaves this helper but not the calling test, which then goes on with the insurer as it was.
    void Kasse(const char* Nummer, const QVariant& Punktwert, bool Praxislabor)
    {
        TTable& K = S->tblKassen;
        if (!K.Active())
            K.Open();
        ASSERT_TRUE(K.FindKey({6, QLatin1String(Nummer)}));
        K.Edit();
        // The value goes in as a QVariant so that an empty one leaves the point value null, which
        // is a different case from 0.
        K.FieldByName(QStringLiteral("PunktwertPraxis")).SetValue(Punktwert);
        K.FieldByName(QStringLiteral("Praxislabor")).SetAsBoolean(Praxislabor);
        K.Post();
    }
};

TEST_F(KasseTest, AnInsurerOfTheSameKindSetsKasseAndPointValueAndCosts)
{
    Kasse("K100", 0.9, false);
    S->luKasseCloseUp(QStringLiteral("K100"));
    ExpectNothingAsked();
    EXPECT_EQ(BelegFeld("Kasse").toString(), QStringLiteral("K100"));
    EXPECT_EQ(BelegFeld("Punktwert").toDouble(), 0.9);
    EXPECT_EQ(Laeufe(), 1);

    // Without a practice point value the voucher keeps its own.
    Kasse("K200", QVariant(), false);
    S->luKasseCloseUp(QStringLiteral("K200"));
    EXPECT_EQ(BelegFeld("Kasse").toString(), QStringLiteral("K200"));
    EXPECT_EQ(BelegFeld("Punktwert").toDouble(), 0.9);

    // The same insurer again changes nothing.
    S->luKasseCloseUp(QStringLiteral("K200"));
    EXPECT_EQ(Laeufe(), 2);
}

// Praxislabor makes K200 private while both cost bearers of the booking are statutory. "Yes" moves
// both to their private defaults and the price list with them, and all of this still costs just
// once.
TEST_F(KasseTest, APrivateInsurerAsksAndYesSwitchesBothCostBearers)
{
    Kasse("K200", 1.1, true);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Möchten Sie die Kostenträger umstellen ?"));
    S->luKasseCloseUp(QStringLiteral("K200"));
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(BuchungsFeld("KoTr").toInt(), 2);
    EXPECT_EQ(BuchungsFeld("KoTrPraxis").toInt(), 2);
    EXPECT_EQ(S->Anzeige.luPreisFeld, QStringLiteral("PreisPrivat"));
    EXPECT_EQ(Laeufe(), 1);
}

// The answer concerns the cost bearers alone. The insurer is stored either way, and its change is
// enough for one costing run.
TEST_F(KasseTest, NoKeepsTheCostBearersButTakesTheInsurer)
{
    Kasse("K200", 1.1, true);
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Möchten Sie die Kostenträger umstellen ?"));
    S->luKasseCloseUp(QStringLiteral("K200"));
    EXPECT_EQ(BuchungsFeld("KoTr").toInt(), 1);
    EXPECT_EQ(BuchungsFeld("KoTrPraxis").toInt(), 1);
    EXPECT_EQ(BelegFeld("Kasse").toString(), QStringLiteral("K200"));
    EXPECT_EQ(Laeufe(), 1);
}

// The question comes as soon as either cost bearer is of the other kind
// than the insurer, and only then.
TEST_F(KasseTest, TheQuestionComesWhenEitherCostBearerDiffersFromTheInsurersKind)
{
    // Six of the eight combinations. The question is expected when at least one cost bearer is not
    // of the insurer's kind, for example 1/2 with a private insurer, where the laboratory side is
    // the odd one. With 2/2 private and 1/1 statutory nothing is asked.
    const struct {
        int KoTr, KoTrPraxis;
        bool Praxislabor, Frage;
    } Faelle[] = {{1, 2, true, true},  {2, 1, true, true},   {2, 2, true, false},
                  {2, 1, false, true}, {1, 2, false, true},  {1, 1, false, false}};
    const char* Kassen[] = {"K100", "K200"};
    int n = 0;
    for (const auto& F : Faelle) {
        SCOPED_TRACE(testing::Message() << F.KoTr << "/" << F.KoTrPraxis << " Praxislabor " << F.Praxislabor);
        BuchungSetzen({{"KoTr", F.KoTr}, {"KoTrPraxis", F.KoTrPraxis}});
        // Each case changes the insurer, or nothing would run.
        const char* Nummer = Kassen[n++ % 2];
        // Written before the close-up, which reads the kind from this record. The point value is
        // left empty so that it plays no part in these cases.
        Kasse(Nummer, QVariant(), F.Praxislabor);
        if (F.Frage)
            ExpectQuestion(QStringLiteral("No"), QStringLiteral("Möchten Sie die Kostenträger umstellen ?"));
        S->luKasseCloseUp(QLatin1String(Nummer));
        if (F.Frage)
            ExpectBeep(TBeepKind::Warning);
        else
            ExpectNothingAsked();
        EXPECT_EQ(BelegFeld("Kasse").toString(), QLatin1String(Nummer));
        // Drops the question and beep of this case; a leftover would make ExpectNothingAsked of
        // the next case fail.
        TestResponder().Reset();
    }
}

// ---------------------------------------------------------------------------
// Bonus class, price group, point value, practice fee, fixed allowance

TEST_F(KopfSchalterTest, BonusPrivatSwitchesToThePrivateDefaultsAndThirtyPercentBack)
{
    Saetze({{14, 101}});
    // An entry is the text, a tab and the patient share. The handler gets the whole entry, so the
    // share comes from the part after the tab: 0 for "Privat", 65 for the fourth one.
    const QStringList Bonus = TKopfSchalter::BonusEintraege();
    ASSERT_EQ(Bonus, QStringList({"Privat\t0", "0% Bonus\t50", "20% Bonus\t60", "30% Bonus\t65",
                                  QStringLiteral("Härtefall\t100")}));
    // A plan record exists and still nothing is asked, unlike with the cost bearer lists. The
    // bonus switch goes straight to the rewrite, 14/1/1 becoming 14/2/2.
    S->cbBonusCloseUp(Bonus[0]);
    ExpectNothingAsked();
    EXPECT_EQ(BelegFeld("PatAnteil").toDouble(), 0);
    EXPECT_EQ(BuchungsFeld("KoTr").toInt(), 2);
    EXPECT_EQ(BuchungsFeld("KoTrPraxis").toInt(), 2);
    EXPECT_EQ(PlanSaetze(), QStringList{"14/2/2/False/False"});
    EXPECT_EQ(S->Anzeige.luPreisFeld, QStringLiteral("PreisPrivat"));
    EXPECT_EQ(Laeufe(), 1);
    EXPECT_TRUE(S->SummenVeraltet);
    EXPECT_TRUE(S->Anzeige.KopfWeiter);

    // The share of 65 is not 0, so both cost bearers, the plan record and the price field go back
    // to the statutory side in one step.
    S->cbBonusCloseUp(Bonus[3]);
    EXPECT_EQ(BelegFeld("PatAnteil").toDouble(), 65);
    EXPECT_EQ(BuchungsFeld("KoTr").toInt(), 1);
    EXPECT_EQ(BuchungsFeld("KoTrPraxis").toInt(), 1);
    EXPECT_EQ(PlanSaetze(), QStringList{"14/1/1/False/False"});
    EXPECT_EQ(S->Anzeige.luPreisFeld, QStringLiteral("Preis"));
    EXPECT_EQ(Laeufe(), 2);
}

// The same list serves two voucher fields, and luPreisFeld says which. After the field name is
// changed the 9 lands in PreisPrivat and the earlier 5 in Preis must survive.
TEST_F(KopfSchalterTest, ThePriceGroupGoesIntoTheFieldTheListIsBoundTo)
{
    EXPECT_EQ(TKopfSchalter::PreisEintraege().first(), QStringLiteral("1."));
    EXPECT_EQ(TKopfSchalter::PreisEintraege().last(), QStringLiteral("10."));
    S->luPreisCloseUp(5);
    EXPECT_EQ(BelegFeld("Preis").toInt(), 5);
    S->Anzeige.luPreisFeld = QStringLiteral("PreisPrivat");
    S->luPreisCloseUp(9);
    EXPECT_EQ(BelegFeld("PreisPrivat").toInt(), 9);
    EXPECT_EQ(BelegFeld("Preis").toInt(), 5);
    EXPECT_EQ(Laeufe(), 2);
}

TEST_F(KopfSchalterTest, ATypedPointValueIsReadWithCommaOrPointAndTextIsRefused)
{
    struct Fall {
        const char* Text;
        bool Angenommen;
        double Punktwert;
    };
    // Each text starts from a stored 0.7, so a refused one is recognised by the 0.7 still being
    // there. Blanks around the number are allowed; an empty text is refused like "abc".
    for (const Fall& F : {Fall{"0,9", true, 0.9}, Fall{"0.9", true, 0.9}, Fall{" 1,25 ", true, 1.25},
                          Fall{"abc", false, 0.7}, Fall{"", false, 0.7}}) {
        SCOPED_TRACE(F.Text);
        H->tblBelege.FieldByName(QStringLiteral("Punktwert")).SetAsFloat(0.7);
        Calls.clear();
        // An accepted value is followed by the offer to store it in the list. A refused one must
        // not get that far, so no answer is prepared.
        if (F.Angenommen)
            ExpectQuestion(QStringLiteral("No"), QStringLiteral("Möchten Sie den neuen Punktwert\rauch in der "
                                                                "Datenbank speichern ?"));
        EXPECT_EQ(S->cbPraxisNotInList(QLatin1String(F.Text)), F.Angenommen);
        EXPECT_DOUBLE_EQ(BelegFeld("Punktwert").toDouble(), F.Punktwert);
        EXPECT_EQ(Laeufe(), F.Angenommen ? 1 : 0);
    }
    // The three accepted values were answered with "No", so the list still has its one record
    // although the voucher took them.
    EXPECT_EQ(S->tblPraxis.RecordCount(), 1);
}

// Storing adds a record and an entry per value, but the visible height of the list stops at ten: 8
// and three more would be 11, and 10 is expected.
TEST_F(KopfSchalterTest, YesStoresTheNewPointValueAndTheListGrowsUpToTen)
{
    S->Anzeige.cbPraxis.DropDownCount = 8;
    const int Vorher = S->tblPraxis.RecordCount();
    for (const char* Wert : {"0,91", "0,92", "0,93"}) {
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Punktwert"));
        EXPECT_TRUE(S->cbPraxisNotInList(QLatin1String(Wert)));
    }
    EXPECT_EQ(S->tblPraxis.RecordCount(), Vorher + 3);
    EXPECT_EQ(S->Anzeige.cbPraxis.DropDownCount, 10);
    // Accepts either decimal sign, since the text of the entry may follow the locale.
    EXPECT_TRUE(S->Anzeige.cbPraxis.Items.contains(QStringLiteral("0,93")) ||
                S->Anzeige.cbPraxis.Items.contains(QStringLiteral("0.93")));
    EXPECT_EQ(Laeufe(), 3);
}

TEST_F(KopfSchalterTest, ATypedPracticeTotalBecomesTheFeeAndCostsOnce)
{
    TTempTable& Su = S->TtblSummen;
    if (!Su.Active())
        Su.Open();
    // Makes sure there is a current record to write to, whether or not the sums table already has
    // one.
    if (Su.IsEmpty())
        Su.Append();
    else
        Su.Edit();
    Su.FieldByName(QStringLiteral("PraxisGesamt")).SetAsFloat(123.45);
    Su.Post();
    S->edPraxisAfterUpdateField();
    EXPECT_DOUBLE_EQ(BuchungsFeld("ZaHonorar").toDouble(), 123.45);
    // The complete call log is compared, so besides a second costing run any other recorded call
    // would fail here too.
    EXPECT_EQ(Calls, QStringList{"SummenBerechnen"});
}

namespace {
// Takes the place of the fixed-allowance window: instead of opening a modal window it notes that
// it was shown and returns at once.
class FKPosDouble : public TFKPosDialog {
public:
    explicit FKPosDouble(QStringList& A) : Aufrufe(A) {}
    QString Caption() const override { return Text; }
    void SetCaption(const QString& T) override { Text = T; }
    int ShowModal() override
    {
        // The caption is noted at the moment of showing, which proves the caller set it beforehand
        // and not afterwards.
        Aufrufe << QStringLiteral("TfrmFKPos: ") + Text;
        return 2;
    }
    QString Text = QStringLiteral("Festzuschüsse");
    // A reference to the test's own call log, so the window's entry falls in order between the
    // calls of the session. The log must outlive the double.
    QStringList& Aufrufe;
};

}  // namespace

// The order is the point of this test: the rows are refreshed first so the window shows current
// ones, and the costs come last so they include what was changed in the window.
TEST_F(KopfSchalterTest, TheFixedAllowanceButtonRefreshesTheRowsShowsTheWindowAndCosts)
{
    SchalterSitzung& F = *S;
    F.Anzeige.cbPlanungNr.Items = {QStringLiteral("Befund"), QStringLiteral("Regelversorgung"),
                                   QStringLiteral("Therapieplanung")};
    // Registered under the class name the session asks for, so the button runs its normal path and
    // meets the double.
    F.Dialoge.Registrieren(QStringLiteral("TfrmFKPos"), [this] { return std::make_unique<FKPosDouble>(Calls); });
    Calls.clear();
    F.btnFestkostenClick();
    // Stops here on any other count, because the lines below read the three entries by index.
    ASSERT_EQ(Calls.size(), 3);
    EXPECT_EQ(Calls[0], QStringLiteral("RegelversorgungErstellen(0)"));
    EXPECT_TRUE(Calls[1].startsWith(QStringLiteral("TfrmFKPos: Festzuschüsse (")));
    EXPECT_EQ(Calls[2], QStringLiteral("SummenBerechnen"));
    EXPECT_EQ(F.Dialoge.Aufrufe, QStringList{"TfrmFKPos"});
}

// ---------------------------------------------------------------------------
// The boxes

TEST_F(KopfSchalterTest, TheFunctionBoxWritesTheBookingAndAsksOnlyWithPlanRecords)
{
    // No records on the level: the flag is written, nothing is asked.
    S->chbFunktionClick(true);
    ExpectNothingAsked();
    EXPECT_TRUE(BuchungsFeld("Funktion").toBool());
    EXPECT_TRUE(S->Anzeige.btnFunktionPhoto.Checked);

    // With records: switching off asks to delete the functional rows.
    Saetze({{14, 101}});
    // Creates the functional rows that the box is to delete; the ASSERT then makes sure there is
    // something to delete, or the empty lists below would prove nothing.
    S->PlanWahlSetzen(true, false, false, false, false);
    ASSERT_EQ(Labor(), QStringList{"2/101/14/1/0052"});
    Calls.clear();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Funktionspositionen für die bestehende Planung löschen ?"));
    S->chbFunktionClick(false);
    EXPECT_FALSE(BuchungsFeld("Funktion").toBool());
    EXPECT_EQ(Labor(), QStringList{});
    // The practice rows of the optional kind go together with the laboratory ones.
    EXPECT_EQ(Praxis(), QStringList{});
    EXPECT_EQ(Laeufe(), 1);

    // The same state again, or while the screen writes itself: quiet.
    S->chbFunktionClick(false);
    S->InternesSchreiben = true;
    S->chbAestClick(true);
    S->InternesSchreiben = false;
    S->Anzeige.FormSichtbar = false;
    S->chbAestClick(true);
    S->Anzeige.FormSichtbar = true;
    // Two attempts were made, one while the screen was writing itself and one while the form was
    // not visible, and neither may reach the booking. The speed button stands checked all the
    // same, so its state is no sign that the flag was stored.
    EXPECT_FALSE(BuchungsFeld("Aest").toBool());
    EXPECT_TRUE(S->Anzeige.btnAestPhoto.Checked);
}

// Switching the elective box on leads to the view of the plan on the teeth instead of a costing
// run. Switching it off asks first, and the two answers are tried on the same rows.
TEST_F(KopfSchalterTest, TheElectiveBoxOpensTheDialogOrAsksToDelete)
{
    Saetze({{14, 101}, {25, 111}});
    S->chbWahlPosClick(true);
    EXPECT_EQ(Calls, QStringList{"cmPlanungAufZahnAnzeigenClick"});
    EXPECT_TRUE(BuchungsFeld("Wahlpos").toBool());
    // The flag that marks the handler as running must be down again at the end, or the box would
    // stay dead for all later clicks.
    EXPECT_FALSE(S->WahlPosLaeuft);

    S->PlanWahlSetzen(true, false, true, false, false);
    Calls.clear();
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Alle Wahlpositionen für die bestehende Planung löschen ?"));
    S->chbWahlPosClick(false);
    // "No" keeps both rows, the elective 0012 and the functional 0052, and since no position
    // changed nothing is costed.
    EXPECT_EQ(Labor(), QStringList({"2/101/14/1/0012", "2/101/14/1/0052"}));
    EXPECT_EQ(Laeufe(), 0);

    BuchungSetzen({{"Wahlpos", true}});
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Alle Wahlpositionen für die bestehende Planung löschen ?"));
    S->chbWahlPosClick(false);
    // Only the elective 0012 goes. The functional row 0052 and its practice row 0065 stay, so the
    // deletion works by kind and not by tooth.
    EXPECT_EQ(Labor(), QStringList{"2/101/14/1/0052"});
    EXPECT_EQ(Praxis(), QStringList{"2/101/14/0/0065"});
    EXPECT_EQ(Laeufe(), 1);

    // Its own flag keeps it quiet while it runs.
    S->WahlPosLaeuft = true;
    S->chbWahlPosClick(true);
    EXPECT_FALSE(BuchungsFeld("Wahlpos").toBool());
    S->WahlPosLaeuft = false;
}

TEST_F(KopfSchalterTest, TheBillingBoxesWriteBothFlagsAndArrangeTheHeader)
{
    // The qualified name runs the handler of TPlanSitzung itself, even if the session class of the
    // fixture has its own version of it.
    S->TPlanSitzung::chbLaborClick(false, true);
    EXPECT_FALSE(BuchungsFeld("Labor").toBool());
    EXPECT_TRUE(BuchungsFeld("Praxis").toBool());
    EXPECT_FALSE(S->Anzeige.btnLabor.Checked);
    EXPECT_TRUE(S->Anzeige.btnPraxis.Checked);
    EXPECT_EQ(Calls, QStringList{"KopfbereichAnpassen"});

    S->InternesSchreiben = true;
    S->TPlanSitzung::chbLaborClick(true, true);
    S->InternesSchreiben = false;
    EXPECT_FALSE(BuchungsFeld("Labor").toBool());
}

// The photo buttons are set first and then carried over to the boxes in one go. There are no plan
// records, so neither a question nor the elective view comes, and the log shows just one
// arrangement of the header.
TEST_F(KopfSchalterTest, ThePhotoSpeedButtonsSetTheBoxesThatChanged)
{
    S->Anzeige.btnFunktionPhoto.Checked = true;
    S->Anzeige.btnAestPhoto.Checked = false;
    S->Anzeige.btnWahlPosPhoto.Checked = true;
    S->Anzeige.btnLabor.Checked = true;
    S->Anzeige.btnPraxis.Checked = false;
    S->btnAnythingPhotoClick();
    ExpectNothingAsked();
    EXPECT_TRUE(BuchungsFeld("Funktion").toBool());
    EXPECT_FALSE(BuchungsFeld("Aest").toBool());
    EXPECT_TRUE(BuchungsFeld("Wahlpos").toBool());
    EXPECT_TRUE(BuchungsFeld("Labor").toBool());
    EXPECT_FALSE(BuchungsFeld("Praxis").toBool());
    EXPECT_EQ(Calls, QStringList{"KopfbereichAnpassen"});
}
