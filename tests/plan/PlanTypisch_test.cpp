// The take-over of a typical work's plan records and optional positions into
// the current level.
#include "tests/plan/PlanNeuFixture.h"

#include "core/TGzsDB.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "plan/PlanSchema.h"
#include "tests/support/MsgScript.h"
#include "tests/support/QtPrint.h"

#include <gtest/gtest.h>

namespace {
// Stands between the quoted item text and the words "auf Zahn 22" in the question that the
// step-by-step test checks.
const QChar CR(13);

// A chart that cannot draw: every item fails as a chart out of memory would.
class ScheiterndesSchema : public AufzeichnendesSchema {
public:
    using AufzeichnendesSchema::AufzeichnendesSchema;
    // Both overloads throw, so the failure comes whether an item reaches the chart by the integer
    // form or by the form that takes a bitmap.
    void AddSymbol(int, int, int, bool, int, int, int) override { Scheitern(); }
    void AddSymbol(int, int, const TBitmap&, int, bool, int, int, int) override { Scheitern(); }

private:
    // Throws the Exception type that the failing test expects. Begonnen and Beendet still come
    // from the recording base, so the batch calls can be compared after the throw.
    static void Scheitern() { throw Exception(QStringLiteral("Das Zahnschema kann nicht gezeichnet werden.")); }
};

// Sets up two bookings: n, the shown one that receives the records, and Vorlage, the template that
// gives them. Tests fill both, call TypischePlanungUebernehmen and read the tables back through
// cursors of their own, so they see what was stored and not what the session's cursors happen to
// show.
class TypicalPlanTest : public PlanNeuTest {
protected:
    // Not owned: S->Schema holds the chart. Once a test assigns another chart to S->Schema, this
    // pointer must no longer be used.
    AufzeichnendesSchema* Aufz = nullptr;
    int Vorlage = 0;
    int n = 0;

    void SetUp() override
    {
        PlanNeuTest::SetUp();
        // The retired symbols are gone from the catalogue copy.
        TTable J;
        J.SetDatabaseName(QStringLiteral("VozevaRaved"));
        J.SetTableName(QStringLiteral("GZSJumSym.DB"));
        J.SetIndexFieldNames(QStringLiteral("Counter"));
        J.Open();
        // FindKey searches the active index, which is why the table is opened on Counter. A symbol
        // that is already absent is simply passed over.
        for (int Alt : {37, 38})
            if (J.FindKey({Alt}))
                J.Delete();
        // The rows were deleted through a separate cursor, so the session's own symbol table has
        // to read the catalogue again.
        S->tblJumSym.Refresh();
        // The raw pointer is taken before the move, because Neu is empty afterwards and the tests
        // still need the recorder behind S->Schema.
        auto Neu = std::make_unique<AufzeichnendesSchema>(S->ZahnSchemaPhoto());
        Aufz = Neu.get();
        S->Schema = std::move(Neu);
        S->Schema->SetActive(true);
        // Read before the template is created, so that n is the booking shown until then.
        n = Gezeigt();
        // Makes level 2 the current one. The copies are therefore expected on level 2, whatever
        // level they had in the template.
        Buchung({{"PlanungNr", 2}});
        Vorlage = BuchungAnlegen(QString(), QStringLiteral("Teleskop"), 1);
        // TypischePlanungUebernehmen takes no argument, so the template is chosen by the position
        // of this cursor. A failed Locate is fatal in SetUp, and the test body is then not run.
        ASSERT_TRUE(S->tblTypisch.Locate(QStringLiteral("Buchungs-Nr"), Vorlage, {}));
    }

    // Returns the stored records as "level/tooth:symbol/jumbo"; "2/14:20/201" is symbol 20 with
    // jumbo 201 on tooth 14 of level 2. The index sorts them by level, then tooth, then Counter,
    // so expected lists must be written in that order and not in the order of insertion.
    QStringList Plan(int Buchung, int Ebene = -1)
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSPlanung.db"));
        T.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;Counter"));
        T.Open();
        QStringList Zeilen;
        for (T.First(); !T.Eof(); T.Next()) {
            if (T.FieldByName(QStringLiteral("Buchung")).AsInteger() != Buchung)
                continue;
            // The default of -1 switches the level filter off and gives the records of all levels.
            if (Ebene >= 0 && T.FieldByName(QStringLiteral("PlanungNr")).AsInteger() != Ebene)
                continue;
            Zeilen << QStringLiteral("%1/%2:%3/%4")
                          .arg(T.FieldByName(QStringLiteral("PlanungNr")).AsInteger())
                          .arg(T.FieldByName(QStringLiteral("Zahn")).AsInteger())
                          .arg(T.FieldByName(QStringLiteral("Planung")).AsInteger())
                          .arg(T.FieldByName(QStringLiteral("Jumbo")).AsInteger());
        }
        return Zeilen;
    }
    // Adds one optional position to the named table; the laboratory and the practice table take
    // the same fields. Liste is fixed at 1 and Wahlen leaves it out of its text.
    void Wahl(const char* Tabelle, int Buchung, int Ebene, int Zahn, int Jumbo, const char* Nummer)
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QLatin1String(Tabelle));
        T.Open();
        T.Append();
        T.FieldByName(QStringLiteral("Buchung")).SetAsInteger(Buchung);
        T.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
        T.FieldByName(QStringLiteral("Zahn")).SetAsInteger(Zahn);
        T.FieldByName(QStringLiteral("Jumbo")).SetAsInteger(Jumbo);
        T.FieldByName(QStringLiteral("Liste")).SetAsInteger(1);
        T.FieldByName(QStringLiteral("Nummer")).SetAsString(QLatin1String(Nummer));
        T.Post();
    }
    QStringList Wahlen(const char* Tabelle, int Buchung)
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QLatin1String(Tabelle));
        // The range below applies to the leading field of this index, so the index has to be set
        // first. It also fixes the order of the result: level, jumbo, tooth, list, number.
        T.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer"));
        T.Open();
        T.SetRange({Buchung}, {Buchung});
        QStringList Zeilen;
        for (T.First(); !T.Eof(); T.Next())
            Zeilen << QStringLiteral("%1/%2:%3:%4")
                          .arg(T.FieldByName(QStringLiteral("PlanungNr")).AsInteger())
                          .arg(T.FieldByName(QStringLiteral("Zahn")).AsInteger())
                          .arg(T.FieldByName(QStringLiteral("Jumbo")).AsInteger())
                          .arg(T.FieldByName(QStringLiteral("Nummer")).AsString());
        return Zeilen;
    }
};

TEST_F(TypicalPlanTest, TheRecordsOfAllTemplateLevelsLandOnTheCurrentLevelDrawnAndTheLevelEmptiedFirst)
{
    // One old record on the current level 2 and one on level 1. Just the first may disappear, so
    // "1/12:2/21" is still expected after the take-over.
    PlanSaetzeEinfuegen(n, {{2, 31, 2, 21, 1}, {1, 12, 2, 21, 1}});
    // Levels 1 and 3 of the template both end on level 2. There the tooth decides the order, so
    // tooth 14 from level 3 comes before tooth 22 from level 1.
    PlanSaetzeEinfuegen(Vorlage, {{1, 22, 1, 11, 1}, {3, 14, 20, 201, 2}});
    S->TypischePlanungUebernehmen();
    EXPECT_EQ(Plan(n), QStringList({"1/12:2/21", "2/14:20/201", "2/22:1/11"}));
    EXPECT_EQ(Aufz->Gezeichnet.size(), 2);
    // Two items drawn but one begin and one end: the chart is updated in a single batch and not
    // item by item.
    EXPECT_EQ(Aufz->Begonnen, 1);
    EXPECT_EQ(Aufz->Beendet, 1);
    EXPECT_TRUE(S->SummenVeraltet);
    EXPECT_FALSE(S->SchrittweiseUebernahme);
    EXPECT_FALSE(S->Anzeige.Sanduhr);
    // The cursors opened for the take-over must be closed again afterwards.
    EXPECT_FALSE(S->tblTypPlanung.Active());
    EXPECT_FALSE(S->tblPlanWahl.Active());
    // The template itself is unchanged.
    EXPECT_EQ(Plan(Vorlage), QStringList({"1/22:1/11", "3/14:20/201"}));
}

// A copied record carries the template record's own values and the cost
// bearers chosen in the catalogue module now, each in its own field.
TEST_F(TypicalPlanTest, ACopiedRecordKeepsTheTemplatesValuesAndTakesTheCostBearersChosenNow)
{
    // After level, tooth, symbol and jumbo come group 7, then Teleskop 2 and TeleskopPrivat 1. The
    // returned Counter finds the record again for the fields set below.
    const int Quelle = PlanSaetzeEinfuegen(Vorlage, {{1, 22, 1, 11, 7, QString(), 2, 1}});
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSPlanung.db"));
    T.Open();
    ASSERT_TRUE(T.Locate(QStringLiteral("Counter"), Quelle, {}));
    T.Edit();
    T.FieldByName(QStringLiteral("Defekt")).SetAsInteger(3);
    T.FieldByName(QStringLiteral("Anzahl")).SetAsInteger(4);
    T.FieldByName(QStringLiteral("Gold")).SetAsBoolean(true);
    T.Post();
    // The last laboratory and the first practice cost bearer, which differ.
    GzsDB->tblKoTr.Last();
    GzsDB->tblKoTrPraxis.First();
    const int KoTr = GzsDB->tblKoTr.FieldByName(QStringLiteral("Counter")).AsInteger();
    const int KoTrPraxis = GzsDB->tblKoTrPraxis.FieldByName(QStringLiteral("Counter")).AsInteger();
    // The guards give the comparison its meaning: with zero or equal numbers, a field left empty
    // or the two cost bearers swapped would go unnoticed.
    ASSERT_NE(KoTr, 0);
    ASSERT_NE(KoTrPraxis, 0);
    ASSERT_NE(KoTr, KoTrPraxis);

    S->TypischePlanungUebernehmen();

    // T was opened before the take-over and has to be refreshed to find the record that the
    // session wrote.
    T.Refresh();
    ASSERT_TRUE(T.Locate(QStringLiteral("Buchung;PlanungNr;Zahn"), QVariantList{n, 2, 22}, {}));
    const std::pair<const char*, QVariant> Erwartet[] = {
        {"Planung", 1}, {"Jumbo", 11},        {"Gruppe", 7},  {"Teleskop", 2},        {"TeleskopPrivat", 1},
        {"Defekt", 3},  {"Anzahl", 4},        {"Gold", true}, {"KoTr", KoTr},         {"KoTrPraxis", KoTrPraxis},
    };
    // Comparing as text lets integer and boolean fields share one table; the field name is printed
    // with a mismatch.
    for (const auto& [Feld, Wert] : Erwartet)
        EXPECT_EQ(T.FieldByName(QLatin1String(Feld)).Value().toString(), Wert.toString()) << Feld;
}

TEST_F(TypicalPlanTest, RetiredSymbolsAreReplacedInTheTemplateAndInTheCopy)
{
    // Symbol 37 with jumbo 371 becomes 1065 with 661, and 38 with 381 becomes 39 with 96. The
    // template keeps its level 1 but has the new numbers written back.
    PlanSaetzeEinfuegen(Vorlage, {{1, 13, 37, 371, 5}, {1, 25, 38, 381, 6}});
    S->TypischePlanungUebernehmen();
    EXPECT_EQ(Plan(n, 2), QStringList({"2/13:1065/661", "2/25:39/96"}));
    EXPECT_EQ(Plan(Vorlage), QStringList({"1/13:1065/661", "1/25:39/96"}));
}

TEST_F(TypicalPlanTest, TheSameItemOnTwoTemplateLevelsIsCopiedOnce)
{
    // Both records for tooth 22 would become the same item on level 2, so the second must be
    // dropped without an exception. Tooth 23 shows that the rest of that template level is still
    // copied.
    PlanSaetzeEinfuegen(Vorlage, {{1, 22, 1, 11, 1}, {2, 22, 1, 11, 1}, {2, 23, 1, 11, 1}});
    EXPECT_NO_THROW(S->TypischePlanungUebernehmen());
    EXPECT_EQ(Plan(n, 2), QStringList({"2/22:1/11", "2/23:1/11"}));
}

TEST_F(TypicalPlanTest, StepByStepAsksPerItemAndAllLetsTheRestFollowWithoutQuestions)
{
    PlanSaetzeEinfuegen(Vorlage, {{1, 22, 1, 11, 1}, {1, 23, 1, 11, 1}, {1, 24, 1, 11, 1}});
    S->SchrittweiseUebernahme = true;
    // Just one answer is scripted. After "All" for tooth 22, the items on 23 and 24 must be copied
    // without a further question, hence one message text and three records.
    ExpectQuestion(QStringLiteral("All"), QStringLiteral("auf Zahn 22"));
    S->TypischePlanungUebernehmen();
    EXPECT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts().value(0).startsWith(QLatin1Char('"')));
    EXPECT_TRUE(MsgTexts().value(0).endsWith(QLatin1String("\"") + CR + QStringLiteral("auf Zahn 22")));
    EXPECT_EQ(Plan(n, 2).size(), 3);
    // The flag must be reset, or the next take-over would ask again.
    EXPECT_FALSE(S->SchrittweiseUebernahme);
    // No batch while asking; the chart paints once at the end.
    EXPECT_EQ(Aufz->Beendet, 1);
}

TEST_F(TypicalPlanTest, OptionalPositionsOfBothTablesLandOnTheCurrentLevel)
{
    Wahl("GZSPlanWahl.db", Vorlage, 1, 22, 11, "L1");
    Wahl("GZSPlanWahl.db", Vorlage, 3, 23, 11, "L2");
    Wahl("ZaGZSPlanWahl.db", Vorlage, 1, 22, 11, "P1");
    // Lies on level 1 of the receiving booking, outside the current level, and therefore has to
    // survive.
    Wahl("GZSPlanWahl.db", n, 1, 12, 11, "alt");
    S->TypischePlanungUebernehmen();
    EXPECT_EQ(Wahlen("GZSPlanWahl.db", n), QStringList({"1/12:11:alt", "2/22:11:L1", "2/23:11:L2"}));
    EXPECT_EQ(Wahlen("ZaGZSPlanWahl.db", n), QStringList({"2/22:11:P1"}));
    // Both cursors must point at the laboratory table again after the practice table was served,
    // or later users of them would work on the wrong table.
    EXPECT_EQ(S->tblPlanWahl.TableName(), QStringLiteral("GZSPlanWahl.db"));
    EXPECT_EQ(S->tblTypPlanWahl.TableName(), QStringLiteral("GZSPlanWahl.db"));
}

// The linked standard-care items follow wherever the take-over starts while
// the photographic chart is active: its own tab, the optional services, the
// parameters with the kind-of-work field; never on the schematic tab.
TEST_F(TypicalPlanTest, LinkedStandardCareItemsFollowFromEveryTabButTheSchematicOne)
{
    SetParam(H->tblParam2, "KPREFAuto", 1);
    PlanSaetzeEinfuegen(Vorlage, {{1, 22, 1, 11, 1}});
    // Referenzen expects the linked items together with one drawn symbol on the photographic
    // chart; Schematisch expects the recorded call for the schematic chart instead. With the
    // photographic chart inactive, neither is expected.
    struct Fall {
        const char* Name;
        TPlanSeite Seite;
        bool FotoAktiv;
        bool Referenzen;
        bool Schematisch;
    };
    const Fall Faelle[] = {
        {"schematic tab", TPlanSeite::tshZahnschema, true, false, true},
        {"photographic tab", TPlanSeite::tshZahnschemaPhoto, true, true, false},
        {"optional services", TPlanSeite::tshWahlleistungen, true, true, false},
        {"parameters", TPlanSeite::tshParameter, true, true, false},
        {"photographic chart inactive", TPlanSeite::tshZahnschemaPhoto, false, false, false},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // The session and the chart are shared by the cases, so entries left from an earlier one
        // would satisfy or spoil the next check.
        Calls.clear();
        Aufz->Gezeichnet.clear();
        S->Schema->SetActive(F.FotoAktiv);
        S->Anzeige.AktiveSeite = F.Seite;
        S->TypischePlanungUebernehmen();
        EXPECT_EQ(Calls.contains(QStringLiteral("ReferenzJumbosEinfuegen(22)")), F.Referenzen);
        EXPECT_EQ(Calls.contains(QStringLiteral("Schema 22:1")), F.Schematisch);
        EXPECT_EQ(Aufz->Gezeichnet.size(), F.Referenzen ? 1 : 0);
        // Holds in each round because the current level is emptied before copying; the record does
        // not pile up over five take-overs.
        EXPECT_EQ(Plan(n, 2), QStringList({"2/22:1/11"}));
    }
}

TEST_F(TypicalPlanTest, ThePrintButtonComesBackAsItWas)
{
    PlanSaetzeEinfuegen(Vorlage, {{1, 22, 1, 11, 1}});
    // Starting from a disabled button shows that the earlier state is restored and the button is
    // not simply enabled at the end.
    S->Anzeige.btnDrucken.Enabled = false;
    S->TypischePlanungUebernehmen();
    EXPECT_FALSE(S->Anzeige.btnDrucken.Enabled);
    S->Anzeige.btnDrucken.Enabled = true;
    S->TypischePlanungUebernehmen();
    EXPECT_TRUE(S->Anzeige.btnDrucken.Enabled);
    // The send button is not put back to its old state but follows SendenMoeglich again.
    EXPECT_EQ(S->Anzeige.btnSenden.Enabled, S->SendenMoeglich());
}

// A take-over that fails part-way gives the print button, the cursor and
// the chart back as they were before it.
TEST_F(TypicalPlanTest, AFailedTakeOverGivesThePrintButtonTheCursorAndTheChartBack)
{
    // Replaces the chart from SetUp, so the counters are read through Schema here and not through
    // Aufz.
    auto Neu = std::make_unique<ScheiterndesSchema>(S->ZahnSchemaPhoto());
    ScheiterndesSchema* Schema = Neu.get();
    S->Schema = std::move(Neu);
    S->Schema->SetActive(true);
    PlanSaetzeEinfuegen(Vorlage, {{1, 22, 1, 11, 1}});
    S->Anzeige.btnDrucken.Enabled = true;
    EXPECT_THROW(S->TypischePlanungUebernehmen(), Exception);
    EXPECT_TRUE(S->Anzeige.btnDrucken.Enabled);
    EXPECT_EQ(S->Anzeige.btnSenden.Enabled, S->SendenMoeglich());
    EXPECT_FALSE(S->Anzeige.Sanduhr);
    // Compares the two counters instead of expecting a number: each batch begun must be ended,
    // however far the take-over came.
    EXPECT_EQ(Schema->Beendet, Schema->Begonnen);
}
}  // namespace
