// VezIrudu and EasyClick on the demonstration catalogue: the one-click
// entries placed on gaps, anchors and neighbours, the findings predicates,
// the one-click bar, and the findings level rewritten from the quick window.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "plan/PlanCursor.h"
#include "plan/TdlgOCJAuswahl.h"
#include "plan/TfrmEasyClick.h"
#include "plan/VezIrudu.h"
#include "platform/engine/EDatabaseError.h"
#include "tests/support/MsgScript.h"

#include <gtest/gtest.h>

namespace {

const QString Counter = QStringLiteral("Counter");

// The real placement; the parts built elsewhere are recorded, and one can
// be told to fail.
class VezSitzung : public RecordingSession {
public:
    // Log of the recorded calls in order, for example "Ref(14,1,5)" for tooth 14, written with the
    // joined flag set and undo step 5.
    QStringList Ereignisse;
    bool ReferenzFehler = false;
    void ReferenzJumbosEinfuegen(int Zahn) override
    {
        // The flag and the step are logged as they stand during the call, so a test can tell
        // whether all records of a click went into one step. The entry is written before the
        // exception is thrown.
        Ereignisse << QStringLiteral("Ref(%1,%2,%3)").arg(Zahn).arg(UndoVerbinden).arg(UndoSchritt);
        if (ReferenzFehler)
            throw Exception(QStringLiteral("Referenz fehlgeschlagen"));
    }
    // These two do nothing, so a placement runs through without them and leaves no trace of them
    // in Ereignisse.
    void ZusatzleistungenWaehlen(int, int, int) override {}
    void UndoMerken(bool) override {}
    void JumboWaehlen() override { Ereignisse << QStringLiteral("JumboWaehlen"); }
};

using Satz = PlanSatzDaten;

// Runs the real placement on one booking. Findings are written to level 0 and placed records are
// read back from level 2; the helpers work on whichever booking Buchung names.
class VezIruduTest : public PlanSessionTest {
protected:
    VezSitzung* S = nullptr;
    int Buchung = 0;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        RecordingHost* H = nullptr;
        S = &EigeneSitzungOeffnen<VezSitzung>(H);
        // Drops the calls logged while the session was opened, so the tests see just their own.
        Calls.clear();
        // The loops after this booking allow all 32 teeth, 11 to 18 up to 41 to 48, so the chart
        // itself rules out none of the clicks.
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Brücke"), 0, 2);
        for (int Q = 1; Q <= 4; ++Q)
            for (int N = 1; N <= 8; ++N)
                S->ZahnSchemaPhoto().SetZahnAllowed(Q * 10 + N, true);
    }
    // Findings: absent teeth (-2 with "f") and teeth with a code and symbol.
    void Fehlend(std::initializer_list<int> Zaehne)
    {
        // The fields are level 0, tooth, symbol -2, jumbo 2, group 15 and the code "f"; Saetze(0)
        // returns such a record as "14:-2:2".
        QList<Satz> L;
        for (int Z : Zaehne)
            L << Satz{0, Z, -2, 2, 15, QStringLiteral("f")};
        PlanSaetzeEinfuegen(Buchung, L);
    }
    // Adds one record on level 0. A second call for the same tooth adds a further record beside
    // the first, which some of the predicates tell apart.
    void Befund(int Zahn, int Symbol, int Jumbo, int Gruppe, const QString& Export)
    {
        PlanSaetzeEinfuegen(Buchung, {Satz{0, Zahn, Symbol, Jumbo, Gruppe, Export}});
    }
    // Makes the one-click entry with this number current; a click places whatever entry the table
    // stands on. ASSERT_TRUE leaves just this helper when the entry is missing, the test itself
    // runs on with a recorded failure.
    void Eintrag(int Nr) { ASSERT_TRUE(GzsDB->tblOCJ.Locate(Counter, Nr, 0)); }
    // The records of a level as "tooth:symbol:jumbo".
    QStringList Saetze(int Stufe)
    {
        // Uses a cursor of its own, so the session's tables keep their position. The equal bounds
        // on the first two index fields pick one level of one booking; the rest of the index
        // orders the result by tooth, then by the index within the tooth.
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSPlanung.db"));
        T.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;ZahnIndex"));
        T.Open();
        T.SetRange({Buchung, Stufe}, {Buchung, Stufe});
        QStringList L;
        for (T.First(); !T.Eof(); T.Next())
            L << QStringLiteral("%1:%2:%3")
                     .arg(T.FieldByName(QStringLiteral("Zahn")).AsInteger())
                     .arg(T.FieldByName(QStringLiteral("Planung")).AsInteger())
                     .arg(T.FieldByName(QStringLiteral("Jumbo")).AsInteger());
        return L;
    }
    void Klick(int Zahn)
    {
        // The mode is switched on here directly, without the button and its check for findings.
        // Zahn is a tooth such as 15 or a single digit such as 1 for a whole quadrant.
        S->Anzeige.VezIruduModus = true;
        S->VezIruduPlatzieren(nullptr, Zahn);
    }
};

// ---------------------------------------------------------------------------
// Pure rules

TEST(VezIruduRules, ValidForAndValidPlanByToothAndLevel)
{
    struct Fall {
        int ValidFor;
        std::initializer_list<int> Ja, Nein;
    };
    // Values 1 and 2 are opposites with a different limit in each jaw: 1 takes 15 above but
    // refuses 45 below, 2 the reverse. 3 refuses the eighths and 4 takes them; 5 takes 23 and
    // refuses 14, while 6 takes 14 and refuses 13. The unlisted value 7 fits no tooth.
    const Fall Faelle[] = {
        {0, {11, 18, 48}, {}},       {1, {11, 15, 44}, {16, 45, 48}}, {2, {16, 45, 48}, {11, 15, 44}},
        {3, {11, 27, 47}, {18, 48}}, {4, {18, 38}, {17, 11}},         {5, {11, 23, 43}, {14, 48}},
        {6, {14, 28, 46}, {13, 31}}, {7, {}, {11, 18, 48}},
    };
    for (const Fall& F : Faelle) {
        for (int Z : F.Ja)
            EXPECT_TRUE(VezIruduGueltigFuer(F.ValidFor, Z)) << F.ValidFor << " " << Z;
        for (int Z : F.Nein)
            EXPECT_FALSE(VezIruduGueltigFuer(F.ValidFor, Z)) << F.ValidFor << " " << Z;
    }
    // Each row names the levels that are accepted; the loop tries all six, so the ones left out
    // must be refused. 100 is accepted by value 0 alone, and value 3 accepts none.
    const std::pair<int, std::initializer_list<int>> Ebenen[] = {
        {0, {0, 1, 2, 50, 99, 100}}, {1, {1}}, {2, {2, 50, 99}}, {3, {}}};
    for (const auto& [ValidPlan, Ja] : Ebenen)
        for (int Ebene : {0, 1, 2, 50, 99, 100})
            EXPECT_EQ(VezIruduGueltigAuf(ValidPlan, Ebene), std::find(Ja.begin(), Ja.end(), Ebene) != Ja.end())
                << ValidPlan << " " << Ebene;
    // The counterpart lies across the midline in the same jaw. A single digit is no tooth and
    // gives 0.
    EXPECT_EQ(ZahnGegenueber(11), 21);
    EXPECT_EQ(ZahnGegenueber(41), 31);
    EXPECT_EQ(ZahnGegenueber(1), 0);
}

TEST(VezIruduRules, TheEntryChoiceOpensBesideTheButtonInsideTheScreen)
{
    // Beside the button means x = 10 + 114 - 2 = 122; the height is 30 plus 16 per entry, 78 for
    // three and 94 for four. A window that would leave the screen is pushed back to its edge: 1280
    // - 300 = 980 to the left, 1024 - 94 = 930 upwards.
    const QSize Bildschirm(1280, 1024);
    EXPECT_EQ(OCJAuswahlLage(QRect(10, 100, 114, 48), Bildschirm, 300, 3), QRect(122, 100, 300, 78));
    EXPECT_EQ(OCJAuswahlLage(QRect(1100, 100, 114, 48), Bildschirm, 300, 3), QRect(980, 100, 300, 78));
    EXPECT_EQ(OCJAuswahlLage(QRect(10, 1000, 114, 48), Bildschirm, 300, 4), QRect(122, 930, 300, 94));
}

// ---------------------------------------------------------------------------
// Predicates

TEST_F(VezIruduTest, TheFindingsPredicatesOneRowEach)
{
    EXPECT_FALSE(S->BefundVorhanden());
    Fehlend({11});
    Befund(12, 1043, 10431, 15, QStringLiteral("e"));
    // Tooth 13 gets 1043 like tooth 12 and then a second record, because 1043 counts as an absent
    // tooth only while it is the tooth's sole record.
    Befund(13, 1043, 10431, 15, QStringLiteral("e"));
    Befund(13, 78, 781, 15, QStringLiteral("ww"));
    Befund(14, 304, 3041, 15, QStringLiteral("bw"));
    Befund(15, 82, 821, 13, QStringLiteral("s"));
    Befund(16, 36, 361, 15, QStringLiteral("x"));
    Befund(17, 79, 791, 15, QStringLiteral("pw"));
    Befund(21, 310, 3101, 15, QStringLiteral(")("));
    Befund(22, 307, 3071, 15, QStringLiteral("tw"));
    // Tooth 23 combines the records of 15 and 16: the "x" that makes 16 a gap tooth no longer does
    // so beside a record of group 13.
    Befund(23, 82, 821, 13, QStringLiteral("s"));
    Befund(23, 36, 361, 15, QStringLiteral("x"));
    EXPECT_TRUE(S->BefundVorhanden());
    struct Fall {
        const char* Name;
        bool Ist, Soll;
    };
    // The predicates are evaluated while this array is built, so all findings have to be in place
    // before it. The code is asked for once as "F" and once as "f", and "bw" on 14 answers to it.
    const Fall Faelle[] = {
        {"-2 alone on 11", S->ZahnHatBefundSymbol(11, -2), true},
        {"1043 alone on 12", S->ZahnHatBefundSymbol(12, -2), true},
        {"1043 with another record on 13", S->ZahnHatBefundSymbol(13, -2), false},
        {"F through BW on 14", S->ZahnHatBefundKuerzel(14, QStringLiteral("F")), true},
        {"F not on 15", S->ZahnHatBefundKuerzel(15, QStringLiteral("f")), false},
        {"W finding by WW on 13", S->ZahnMitWBefund(13), true},
        {"no W finding on 14", S->ZahnMitWBefund(14), false},
        {"group 13 on 15", S->ZahnMitGruppe13(15), true},
        {"gap tooth by X on 16", S->VezIruduLueckenZahn(16), true},
        {"X with group 13 is no gap tooth", S->VezIruduLueckenZahn(23), false},
        {"PW on 17", S->ZahnMitPW(17), true},
        {"gap closure on 21", S->ZahnMitLueckenschluss(21), true},
        {"tw on 22", S->ZahnMitTW(22), true},
        {"allowed: absent 11", S->VezIruduZahnErlaubt(11), true},
        {"allowed: symbol 79 on 17", S->VezIruduZahnErlaubt(17), true},
        {"allowed: free 24", S->VezIruduZahnErlaubt(24), true},
    };
    for (const Fall& F : Faelle)
        EXPECT_EQ(F.Ist, F.Soll) << F.Name;
}

// ---------------------------------------------------------------------------
// Placement

TEST_F(VezIruduTest, AGapGetsItsPonticsAndBothAnchorsInOneUndoStepAndASecondClickAddsNothing)
{
    Fehlend({14, 15});
    Eintrag(1);  // "Brücke": pontic on the gap, crowns on the anchors
    // Built just to look at how the click will be worked out, before anything is placed. The gap
    // runs from 14 to 15, 13 and 16 are its anchors, and Fern stays 0 because the gap does not
    // reach the midline.
    const TVezIruduLauf Lauf(*S, 15);
    EXPECT_TRUE(Lauf.Luecke);
    EXPECT_EQ(std::pair(Lauf.L, Lauf.R), std::pair(14, 15));
    EXPECT_EQ(std::tuple(Lauf.Unten, Lauf.Oben, Lauf.Fern), std::tuple(13, 16, 0));

    // Remembers the step before the click. Were it 4, the logged calls would all have to end in
    // ",1,5" and the session stand on 5 afterwards.
    const int Schritt = S->UndoSchritt;
    Klick(15);
    ExpectNothingAsked();  // the factory catalogue refuses no pontic of a wide gap
    // Symbol 11 with jumbo 111 is the crown on an anchor, symbol 21 with jumbo 211 the pontic in
    // the gap.
    EXPECT_EQ(Saetze(2), (QStringList{QStringLiteral("13:11:111"), QStringLiteral("14:21:211"),
                                      QStringLiteral("15:21:211"), QStringLiteral("16:11:111")}));
    EXPECT_EQ(S->UndoSchritt, Schritt + 1);
    for (const QString& E : S->Ereignisse)
        EXPECT_TRUE(E.endsWith(QStringLiteral(",1,%1)").arg(Schritt + 1))) << E.toStdString();
    // The flag must be off again, or the next action would join this undo step instead of starting
    // its own.
    EXPECT_FALSE(S->UndoVerbinden);

    // The log is emptied so that an entry in it could come only from the second click, which finds
    // its four records already there.
    S->Ereignisse.clear();
    Klick(15);
    EXPECT_EQ(Saetze(2).size(), 4);
    EXPECT_TRUE(S->Ereignisse.isEmpty());
}

TEST_F(VezIruduTest, AnAbsentCentralIncisorTakesTheFarAnchorAcrossTheMidline)
{
    Fehlend({11});
    Eintrag(1);
    const TVezIruduLauf Lauf(*S, 11);
    // Within the quadrant 11 has no neighbour towards the midline, so Unten is 0 and the anchor on
    // that side is 21, reported as Fern.
    EXPECT_EQ(std::tuple(Lauf.Unten, Lauf.Oben, Lauf.Fern), std::tuple(0, 12, 21));
    Klick(11);
    ExpectNothingAsked();
    EXPECT_EQ(Saetze(2), (QStringList{QStringLiteral("11:21:211"), QStringLiteral("12:11:111"),
                                      QStringLiteral("21:11:111")}));
}

// An absent central incisor whose neighbour across the midline is absent
// too: the absent teeth across join the bridge and the first tooth after
// them anchors it; a whole absent quadrant across leaves no far anchor; a
// tooth across with symbol 79 is itself the far anchor.
TEST_F(VezIruduTest, AbsentTeethAcrossTheMidlineJoinTheGapUpToTheFarAnchor)
{
    // Fern is the expected far anchor, 0 for none; Saetze lists the expected records in string
    // order. In the first case 11, 21 and 22 become pontics, and 12 and 23 carry the crowns.
    const struct {
        const char* Name;
        QList<int> Fehlend;
        bool Mit79Auf21;
        int Fern;
        QStringList Saetze;
    } Faelle[] = {
        {"21 and 22 absent", {11, 21, 22}, false, 23,
         {"11:21:211", "12:11:111", "21:21:211", "22:21:211", "23:11:111"}},
        {"the whole quadrant absent", {11, 21, 22, 23, 24, 25, 26, 27, 28}, false, 0,
         {"11:21:211", "12:11:111", "21:21:211", "22:21:211", "23:21:211", "24:21:211", "25:21:211", "26:21:211",
          "27:21:211", "28:21:211"}},
        {"21 with symbol 79", {11, 21}, true, 21, {"11:21:211", "12:11:111", "21:11:111", "21:79:791"}},
    };
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // Each case gets a booking of its own, so records of the case before cannot count as its
        // findings. Saetze() and the finding helpers follow through Buchung.
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Brücke"), 0, 2);
        // One tooth per call, because Fehlend() takes an initializer list and that cannot be made
        // from a list known only at run time.
        for (int Zahn : F.Fehlend)
            Fehlend({Zahn});
        if (F.Mit79Auf21)
            Befund(21, 79, 791, 15, QStringLiteral("pw"));
        // Makes the session read its plan records again, so the findings just inserted are there
        // when the click is worked out.
        S->tblPlanung.Refresh();
        Eintrag(1);
        const TVezIruduLauf Lauf(*S, 11);
        EXPECT_EQ(Lauf.Fern, F.Fern);
        Klick(11);
        QStringList Gesetzt = Saetze(2);
        // The record with symbol 79 is a finding and stays on level 0, so it is added to the
        // placed ones; the filter leaves out the absent-tooth records such as "21:-2:2".
        if (F.Mit79Auf21)
            Gesetzt << Saetze(0).filter(QStringLiteral(":79:"));
        Gesetzt.sort();
        EXPECT_EQ(Gesetzt, F.Saetze);
    }
}

TEST_F(VezIruduTest, AJawClickHasNoAnchorsAndReachesOnlyTheRecordedNeighbours)
{
    Fehlend({14});
    Eintrag(1);
    // The digit 1 stands for the quadrant 11 to 18. No anchors are worked out in advance, yet 13
    // and 15 get crowns because they adjoin the absent 14; the other five teeth get nothing.
    const TVezIruduLauf Lauf(*S, 1);
    EXPECT_TRUE(Lauf.Kiefer);
    EXPECT_FALSE(Lauf.Luecke);
    EXPECT_EQ(Lauf.Bereich, (std::vector<int>{11, 12, 13, 14, 15, 16, 17, 18}));
    EXPECT_EQ(std::tuple(Lauf.Unten, Lauf.Oben, Lauf.Fern), std::tuple(0, 0, 0));
    Klick(1);
    EXPECT_EQ(Saetze(2), (QStringList{QStringLiteral("13:11:111"), QStringLiteral("14:21:211"),
                                      QStringLiteral("15:11:111")}));
}

TEST_F(VezIruduTest, AFreeToothTakesOnlyTheAssignmentForAFreeTooth)
{
    Befund(11, 82, 821, 13, QStringLiteral("s"));  // findings exist elsewhere
    Eintrag(6);  // symbol 79 rows and one for the clicked free tooth
    // 24 carries no record, so the rows for symbol 79 do not apply to it and a single record
    // remains, symbol 10 with jumbo 101.
    Klick(24);
    EXPECT_EQ(Saetze(2), QStringList{QStringLiteral("24:10:101")});
}

TEST_F(VezIruduTest, AFailingPlacementLeavesEveryCursorAsItWas)
{
    Fehlend({14, 15});
    Eintrag(1);
    // The orders and the master link of the shared cursors are noted first, because a placement
    // works on these same tables and has to put them back even when it ends in an exception.
    TTable& Sym = GzsDB->tblJumSymb;
    const QString SymOrdnung = Sym.IndexFieldNames();
    TDataSource* SymMaster = Sym.MasterSource();
    const QString PlanOrdnung = S->tblPlanSuch.IndexFieldNames();
    // The range is lifted before counting, so this is the size of the whole table. If the failing
    // run left a range behind, the later RecordCount() would be smaller.
    const int Zuordnungen = [] {
        TTable& Z = GzsDB->tblOCZ;
        TabelleOeffnen(Z);
        Z.CancelRange();
        return Z.RecordCount();
    }();
    // The exception comes from the session's own hook in the middle of the placement, not from a
    // check ahead of it.
    S->ReferenzFehler = true;
    S->Anzeige.VezIruduModus = true;
    EXPECT_THROW(S->VezIruduPlatzieren(nullptr, 15), Exception);
    // The joined flag must be cleared on the way out of an exception as well, or the next action
    // would be added to the failed step.
    EXPECT_FALSE(S->UndoVerbinden);
    EXPECT_EQ(GzsDB->tblOCZ.RecordCount(), Zuordnungen);
    EXPECT_EQ(Sym.IndexFieldNames(), SymOrdnung);
    EXPECT_EQ(Sym.MasterSource(), SymMaster);
    EXPECT_EQ(S->tblPlanSuch.IndexFieldNames(), PlanOrdnung);
}

// ---------------------------------------------------------------------------
// The button and the bar

TEST_F(VezIruduTest, WithoutFindingsVezIruduIsRefusedAndTheBookingMovesToTheFindingsLevel)
{
    // The booking starts without findings. The click is answered with the message, the mode and
    // the button stay off, and the booking is set to level 0, with cbPlanungNrCloseUp called so
    // that the screen follows.
    S->btnVezIruduClick();
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Bitte erfassen Sie zuerst einen Befund !\nDanach wechseln Sie "
                                                     "wieder in die gewünschte\nPlanung um diese mit VezIrudu zu "
                                                     "bearbeiten.")});
    EXPECT_FALSE(S->Anzeige.VezIruduModus);
    EXPECT_FALSE(S->Anzeige.btnVezIrudu.Checked);
    EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("PlanungNr")).AsInteger(), 0);
    EXPECT_TRUE(Calls.contains(QStringLiteral("cbPlanungNrCloseUp")));
}

TEST_F(VezIruduTest, TheBarShowsTheVisibleGroupsAndAGroupWithSeveralEntriesAsksForOne)
{
    Fehlend({14});
    // Switching the mode on also preselects: the first group's button is down, its first entry is
    // current and named in the hint, and the absent tooth 14 is allowed.
    S->btnVezIruduClick();
    EXPECT_TRUE(S->Anzeige.VezIruduModus);
    EXPECT_EQ(S->Anzeige.btnVezIrudu.Caption, QStringLiteral("Zurück"));
    ASSERT_EQ(S->tbOCGPhoto.Count(), 2);
    EXPECT_EQ(S->tbOCGPhoto.Knoepfe[0].Caption, QStringLiteral("Kronen und Brücken"));
    EXPECT_TRUE(S->tbOCGPhoto.Knoepfe[0].Down);
    EXPECT_EQ(S->tbOCGPhoto.Knoepfe[0].Hint, QStringLiteral("Brücke"));
    EXPECT_EQ(GzsDB->tblOCJ.FieldByName(Counter).AsInteger(), 1);
    EXPECT_TRUE(S->ZahnSchemaPhoto().IsZahnAllowed(14));

    // Group 2 shows two entries (the third is hidden): the choice takes the second.
    int Zeilen = 0;
    // Stands in for the choice window. The function runs while the choice is open, so it sees the
    // entries as the user would, with the hidden one filtered out, and Next() moves from the first
    // to the second before OK.
    S->Dialoge.Registrieren(QStringLiteral("TdlgOCJAuswahl"), [&] {
        return std::make_unique<TSkriptDialog>(mrOk, [&] {
            Zeilen = GzsDB->tblOCJ.RecordCount();
            GzsDB->tblOCJ.Next();
        });
    });
    S->tbOCGPhotoButtonClick(1);
    EXPECT_EQ(Zeilen, 2);
    EXPECT_EQ(GzsDB->tblOCJ.FieldByName(Counter).AsInteger(), 6);
    // The filter belongs to the choice alone; the table must show all entries again once it is
    // over.
    EXPECT_FALSE(GzsDB->tblOCJ.Filtered());
    EXPECT_EQ(S->tbOCGPhoto.Knoepfe[1].Hint, QStringLiteral("Stift und Krone"));
    EXPECT_TRUE(S->tbOCGPhoto.Knoepfe[1].Down);
    EXPECT_FALSE(S->tbOCGPhoto.Knoepfe[0].Down);

    // Cancelled, the group's first entry stays current.
    S->Dialoge.Registrieren(QStringLiteral("TdlgOCJAuswahl"), [] { return std::make_unique<TSkriptDialog>(mrCancel); });
    // The earlier choice had left entry 6 current. After the cancel it is 5, so the click on the
    // group goes to its first entry before it asks.
    S->tbOCGPhotoButtonClick(1);
    EXPECT_EQ(GzsDB->tblOCJ.FieldByName(Counter).AsInteger(), 5);

    S->btnVezIruduClick();
    EXPECT_FALSE(S->Anzeige.VezIruduModus);
    EXPECT_EQ(S->Anzeige.btnVezIrudu.Caption, QStringLiteral("VezIrudu"));
}

// ---------------------------------------------------------------------------
// EasyClick

class EasyClickTest : public VezIruduTest {
protected:
    void SetUp() override
    {
        VezIruduTest::SetUp();
        // The quick window edits the findings, so the booking is moved from the planning level to
        // level 0.
        EbeneSetzen(0);
    }
    // The quick window answers OK after Bearbeiten changed its list.
    void Fenster(const std::function<void(TfrmEasyClick&)>& Bearbeiten, int Ergebnis = mrOk)
    {
        // Bearbeiten and Ergebnis are captured by copy, because the window is created only when
        // the session asks for it, after Fenster() has returned. With mrCancel the list is edited
        // all the same, which shows that the edits are dropped.
        S->Dialoge.Registrieren(QStringLiteral("TfrmEasyClick"), [=] {
            return std::make_unique<TFensterDialog<TfrmEasyClick>>(std::make_unique<TfrmEasyClick>(),
                                                                   [=](TfrmEasyClick& F) {
                                                                       Bearbeiten(F);
                                                                       return Ergebnis;
                                                                   });
        });
    }
    QStringList Liste(TfrmEasyClick& F)
    {
        // Walks the window's list from the start and returns entries like "14=f". It leaves the
        // table at its end.
        QStringList L;
        for (F.tblEasy.First(); !F.tblEasy.Eof(); F.tblEasy.Next())
            L << F.tblEasy.FieldByName(QStringLiteral("ZahnNr")).AsString() + QLatin1Char('=') +
                     F.tblEasy.FieldByName(QStringLiteral("Befund")).AsString();
        return L;
    }
};

TEST_F(EasyClickTest, TheListGoesInAndTheLevelIsRewrittenFromIt)
{
    Fehlend({14});
    Befund(16, 78, 781, 15, QStringLiteral("WW"));
    QStringList Drin;
    Fenster([&](TfrmEasyClick& F) {
        // The list is taken before the edits: it shows what the level handed in, with the stored
        // "WW" already as "ww". Afterwards 16 changes from symbol 78 to 80, 21 is new and 14 stays
        // as it was.
        Drin = Liste(F);
        F.SetToothFinding(QStringLiteral("16=kw"));
        F.SetToothFinding(QStringLiteral("21=x"));
    });
    S->btnEasyClickClick();
    EXPECT_EQ(Drin, (QStringList{QStringLiteral("14=f"), QStringLiteral("16=ww")}));
    EXPECT_EQ(Saetze(0), (QStringList{QStringLiteral("14:-2:2"), QStringLiteral("16:80:801"),
                                      QStringLiteral("21:36:361")}));
    ExpectNothingAsked();
}

TEST_F(EasyClickTest, AnEmptyListDeletesTheLevelAndCancelChangesNothing)
{
    Fehlend({14, 15});
    // "g" takes the tooth's finding out of the list. After the cancel both records are still
    // there; with OK and both teeth cleared, the list is empty and so is the level.
    Fenster([](TfrmEasyClick& F) { F.SetToothFinding(QStringLiteral("14=g")); }, mrCancel);
    S->btnEasyClickClick();
    EXPECT_EQ(Saetze(0).size(), 2);
    Fenster([](TfrmEasyClick& F) {
        F.SetToothFinding(QStringLiteral("14=g"));
        F.SetToothFinding(QStringLiteral("15=g"));
    });
    S->btnEasyClickClick();
    EXPECT_EQ(Saetze(0), QStringList());
}

TEST_F(EasyClickTest, TheDefectMarkFollowsTheCode)
{
    struct Fall {
        int Zahn;
        const char* Kuerzel;
        int Defekt;
        const char* Export;
    };
    // KW and kx carry the mark, ww and k do not. The capitals of "KW" check that the code is
    // stored in lower case.
    const Fall Faelle[] = {{11, "KW", 1, "kw"}, {12, "kx", 1, "kx"}, {13, "ww", 0, "ww"}, {14, "k", 0, "k"}};
    TTable& J = GzsDB->tblJumbo;
    TLoseSicht Sicht(J);
    J.SetIndexFieldNames(QStringLiteral("Counter"));
    // The writer gets a tooth, a group and a code but no jumbo, so the table has to stand on one
    // beforehand. All four records take symbol 80 from 801, which leaves the code as the sole
    // cause of the different marks.
    ASSERT_TRUE(J.FindKey({801}));
    for (const Fall& F : Faelle)
        S->EasyClickBefundSchreiben(F.Zahn, 15, QLatin1String(F.Kuerzel));
    S->EasyClickBefundSchreiben(11, 15, QStringLiteral("kw"));  // already there: nothing
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSPlanung.db"));
    T.Open();
    int Anzahl = 0;
    for (T.First(); !T.Eof(); T.Next()) {
        // The table is read without a range, so records of other bookings have to be skipped here.
        if (T.FieldByName(QStringLiteral("Buchung")).AsInteger() != Buchung)
            continue;
        ++Anzahl;
        const int Zahn = T.FieldByName(QStringLiteral("Zahn")).AsInteger();
        // Teeth 11 to 14 map to rows 0 to 3, which holds because this booking has no other
        // records.
        const Fall& F = Faelle[Zahn - 11];
        EXPECT_EQ(T.FieldByName(QStringLiteral("Defekt")).AsInteger(), F.Defekt) << F.Kuerzel;
        EXPECT_EQ(T.FieldByName(QStringLiteral("Export")).AsString(), QLatin1String(F.Export));
        EXPECT_EQ(T.FieldByName(QStringLiteral("ExportKasse")).AsString(), QLatin1String(F.Export));
        EXPECT_EQ(T.FieldByName(QStringLiteral("Planung")).AsInteger(), 80);
        EXPECT_EQ(T.FieldByName(QStringLiteral("ZahnIndex")).AsInteger(), 1);
        EXPECT_EQ(T.FieldByName(QStringLiteral("PlanungNr")).AsInteger(), 0);
    }
    EXPECT_EQ(Anzahl, 4);
}

// A code the catalogue cannot translate no longer wipes out the finding that
// carries it; a new one is named, and a failing write keeps the old findings.
TEST_F(EasyClickTest, AnUntranslatableCodeKeepsItsFindingAndAFailedWriteKeepsTheOldOnes)
{
    Fehlend({14});
    // "qq" has no translation but sits on an existing finding, so that record is kept as it is.
    // The equally unknown "zz" on 26 is new: nothing is written for it and the message names it.
    Befund(17, 79, 791, 15, QStringLiteral("qq"));
    Fenster([](TfrmEasyClick& F) {
        F.SetToothFinding(QStringLiteral("15=f"));
        F.SetToothFinding(QStringLiteral("26=zz"));
    });
    S->btnEasyClickClick();
    EXPECT_EQ(Saetze(0), (QStringList{QStringLiteral("14:-2:2"), QStringLiteral("15:-2:2"),
                                      QStringLiteral("17:79:791")}));
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts().front().contains(QStringLiteral("Zahn 26: zz")));
    EXPECT_FALSE(MsgTexts().front().contains(QStringLiteral("Zahn 17")));

    const QStringList Vorher = Saetze(0);
    int Geschrieben = 0;
    // The first record goes through and the second raises the error, so the write breaks off with
    // part of it done. The old list must come back complete, without the record already posted.
    S->tblPlanSuch.BeforePost = [&](TDataSet&) {
        if (++Geschrieben == 2)
            DatabaseError(QStringLiteral("Schreibfehler"));
    };
    Fenster([](TfrmEasyClick& F) {
        F.SetToothFinding(QStringLiteral("21=x"));
        F.SetToothFinding(QStringLiteral("22=x"));
    });
    EXPECT_ANY_THROW(S->btnEasyClickClick());
    // The handler refers to the local counter, so it is removed before that goes out of scope.
    S->tblPlanSuch.BeforePost = nullptr;
    EXPECT_EQ(Saetze(0), Vorher);
}

}  // namespace

// ---------------------------------------------------------------------------
// On the plan screen

#include "plan/TfrmGzs.h"
#include "lib/kalvorutil/controls/JXButtonBar.h"
#include "tests/programsupport/PlanScreenFixture.h"
#include "tests/support/RenderCheck.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QtTest/QTest>
#include <QApplication>

namespace {

// Uses the real form instead of a recorded host, to check that the widgets follow the session.
class VezIruduScreenTest : public PlanScreenTest {};

TEST_F(VezIruduScreenTest, TheButtonSwapsTheGroupBarForTheOneClickBar)
{
    CreateForm();
    const int Nr = AppendFormBooking(QStringLiteral("Erika Muster"), QStringLiteral("Brücke"));
    PlanSaetzeEinfuegen(Nr, {PlanSatzDaten{0, 14, -2, 2, 15, QStringLiteral("f")}});
    Form->resize(1200, 800);
    // The form has to be shown before the bars are checked: a child of a hidden window is never
    // visible, whatever its own state.
    Form->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Form->sbxOCG->isVisible());
    Form->btnVezIrudu->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form->sbxOCG->isVisible());
    EXPECT_FALSE(Form->sbxGruppe->isVisible());
    EXPECT_EQ(Form->btnVezIrudu->text(), QStringLiteral("Zurück"));
    // Buttons are counted from 0, so index 1 is the second group and index 2 must not exist.
    ASSERT_NE(Form->tbOCGPhoto->GetBtn(1), nullptr);
    EXPECT_EQ(Form->tbOCGPhoto->GetBtn(2), nullptr);
    RenderCheck::SaveForReview(Form->grab().toImage(), QStringLiteral("TfrmGzs_VezIrudu"));
    Form->btnVezIrudu->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Form->sbxOCG->isVisible());
    EXPECT_TRUE(Form->sbxGruppe->isVisible());
}

// Leaving VezIrudu by another way than its button (back to the tab
// "Planung", a new plan) ends it as its button would: the chart takes back
// the chosen jumbo's allowed teeth and the button its caption.
TEST_F(VezIruduScreenTest, LeavingVezIruduByTheTabOrANewPlanGivesTheChartBackItsAllowedTeeth)
{
    CreateForm();
    const int Nr = AppendFormBooking(QStringLiteral("Erika Muster"), QStringLiteral("Brücke"));
    // 14 absent, 11 crowned: VezIrudu allows the gap, not the crown.
    PlanSaetzeEinfuegen(Nr, {PlanSatzDaten{0, 14, -2, 2, 15, QStringLiteral("f")},
                             PlanSatzDaten{0, 11, 30, 2, 15, QStringLiteral("k")}});
    Form->resize(1200, 800);
    Form->show();
    QCoreApplication::processEvents();
    // Collects the allowed teeth in a fixed order, quadrant by quadrant, so two results can be
    // compared as lists.
    const auto Erlaubt = [this] {
        QList<int> Zaehne;
        for (int Q = 1; Q <= 4; ++Q)
            for (int N = 1; N <= 8; ++N)
                if (Form->ZahnSchemaPhoto->IsZahnAllowed(Q * 10 + N))
                    Zaehne << Q * 10 + N;
        return Zaehne;
    };
    // What VezIrudu's own button leaves behind is what every other way out
    // has to leave.
    Form->btnVezIrudu->click();
    Form->btnVezIrudu->click();
    QCoreApplication::processEvents();
    // The reference is taken after one full turn of the button, on and off again, and not from the
    // freshly opened form.
    const QList<int> Vorher = Erlaubt();
    const struct {
        const char* Name;
        std::function<void()> Verlassen;
    } Wege[] = {
        {"the tab Planung again", [this] {
             // Goes to another page first, because setting the page that is already current would
             // signal no change and the way out would not be taken.
             Form->PageControl1->setCurrentIndex(int(TPlanSeite::tshBilder));
             Form->PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnschemaPhoto));
         }},
        {"Neu", [this] { Form->btnNeuePlanung->click(); }},
    };
    for (const auto& Weg : Wege) {
        SCOPED_TRACE(Weg.Name);
        Form->btnVezIrudu->click();
        QCoreApplication::processEvents();
        // These checks show that the mode really narrowed the chart. Without that, comparing with
        // Vorher after leaving would prove nothing.
        ASSERT_TRUE(Form->Sitzung->Anzeige.VezIruduModus);
        ASSERT_TRUE(Erlaubt().contains(14));
        ASSERT_FALSE(Erlaubt().contains(11));
        ASSERT_NE(Erlaubt(), Vorher);
        Weg.Verlassen();
        QCoreApplication::processEvents();
        EXPECT_FALSE(Form->Sitzung->Anzeige.VezIruduModus);
        // Caption, checked state and bar must be reset although the button itself was not clicked
        // this time; the next round's click relies on the mode being off.
        EXPECT_EQ(Form->btnVezIrudu->text(), QStringLiteral("VezIrudu"));
        EXPECT_FALSE(Form->btnVezIrudu->isChecked());
        EXPECT_FALSE(Form->sbxOCG->isVisible());
        EXPECT_EQ(Erlaubt(), Vorher);
    }
}


// "&Speichern" of the quick findings window replaces only what its list
// stands for: a record without a findings code (a model, a preparation) is
// never in the list and stays, and an unchanged list changes nothing.
TEST_F(VezIruduScreenTest, SavingTheQuickFindingsWindowKeepsRecordsItsListDoesNotHold)
{
    CreateForm();
    const int Nr = AppendFormBooking(QStringLiteral("Erika Muster"), QStringLiteral("Brücke"));
    PlanSaetzeEinfuegen(Nr, {PlanSatzDaten{0, 14, -2, 2, 15, QStringLiteral("f")},
                             PlanSatzDaten{0, 16, -2, 2, 15, QString()}});
    TPlanSitzung& S = *Form->Sitzung;
    // Moves the booking to the findings level as a choice in the box would: the field is posted,
    // then the close-up handler runs with Modified set for the length of the call.
    S.tblBuchung.Edit();
    S.tblBuchung.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(0);
    S.tblBuchung.Post();
    S.Anzeige.cbPlanungNr.Modified = true;
    S.cbPlanungNrCloseUp();
    S.Anzeige.cbPlanungNr.Modified = false;
    Form->resize(1200, 800);
    Form->show();
    QCoreApplication::processEvents();
    // Marks the present state as the saved one. PlanUngespeichert() is measured against it: false
    // after the unchanged list, true after the added finding.
    S.StandMerken();
    // The Counter is part of each entry, so a record deleted and written again under a new number
    // would be noticed even with the same tooth and code.
    auto Saetze = [Nr] {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSPlanung.db"));
        T.Open();
        QStringList L;
        for (T.First(); !T.Eof(); T.Next())
            if (T.FieldByName(QStringLiteral("Buchung")).AsInteger() == Nr)
                L << QStringLiteral("%1:%2:%3")
                         .arg(T.FieldByName(QStringLiteral("Counter")).AsInteger())
                         .arg(T.FieldByName(QStringLiteral("Zahn")).AsInteger())
                         .arg(T.FieldByName(QStringLiteral("Export")).AsString());
        L.sort();
        return L;
    };
    const QStringList Vorher = Saetze();
    ASSERT_EQ(Vorher.size(), 2);

    // The window comes up modal; its own "&Speichern" closes it.
    auto Speichern = [](const std::function<void(TfrmEasyClick&)>& Bearbeiten) {
        // Has to be queued before the button is clicked, since that click does not return while
        // the modal window is open. Bearbeiten is copied because the timer fires after this
        // function has ended.
        QTimer::singleShot(0, [Bearbeiten] {
            for (QWidget* W : QApplication::topLevelWidgets())
                if (auto* F = dynamic_cast<TfrmEasyClick*>(W); F && F->isVisible()) {
                    // The edits go in first, then the window's own button is clicked, so the real
                    // save path runs and the modal loop ends.
                    Bearbeiten(*F);
                    QTest::mouseClick(F->btnSave, Qt::LeftButton);
                }
        });
    };
    ASSERT_TRUE(Form->btnEasyClick->isVisible());
    Speichern([](TfrmEasyClick&) {});
    QTest::mouseClick(Form->btnEasyClick, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(Saetze(), Vorher);
    EXPECT_FALSE(S.PlanUngespeichert());

    // A finding added: the model record and the unchanged finding stay as they were.
    Speichern([](TfrmEasyClick& F) { F.SetToothFinding(QStringLiteral("15=f")); });
    QTest::mouseClick(Form->btnEasyClick, Qt::LeftButton);
    QCoreApplication::processEvents();
    const QStringList Nachher = Saetze();
    // Two records from before plus the new one on 15. The loop then looks for the old ones with
    // their numbers, so neither may have been rewritten.
    EXPECT_EQ(Nachher.size(), 3);
    for (const QString& Satz : Vorher)
        EXPECT_TRUE(Nachher.contains(Satz)) << Satz.toStdString();
    EXPECT_TRUE(S.PlanUngespeichert());
}

}  // namespace
