// What follows a placement on the demonstration catalogue: the standard-care
// items its references link to the placed jumbo (jumbo 101 "K" links the
// post build-up 911 on side teeth, jumbo 111 "KM" links it on front teeth),
// and the optional positions taken over, set by switch or chosen in the
// per-tooth planning dialog.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "plan/PlanCursor.h"
#include "plan/PlanVerknuepft.h"
#include "tests/support/MsgScript.h"
#include "tests/support/QtPrint.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {
// The real linked items and optional positions; the switches' operation and
// a failing undo entry are recorded or injected.
class VerknuepftSitzung : public RecordingSession {
public:
    // Calls in order, with the switches as 0 or 1: "PlanWahlSetzen(0,0,1,0,0)" means that just
    // Wahl was set.
    QStringList Ereignisse;
    bool UndoFehler = false;
    // Does not call the base, so no optional positions are written; the tests can tell the switch
    // route from the copying route by unchanged tables. Returning true reports success to the
    // caller.
    bool PlanWahlSetzen(bool Funktion, bool Aesthetik, bool Wahl, bool Entfernen, bool NurPraxis) override
    {
        Ereignisse << QStringLiteral("PlanWahlSetzen(%1,%2,%3,%4,%5)")
                          .arg(Funktion)
                          .arg(Aesthetik)
                          .arg(Wahl)
                          .arg(Entfernen)
                          .arg(NurPraxis);
        return true;
    }
    void UndoMerken(bool Verbinden) override
    {
        // Throws before the base is reached, so the failing call leaves no undo entry behind.
        if (UndoFehler)
            throw Exception(QStringLiteral("Eingeschleuster Fehler"));
        // Goes on to TPlanSitzung by name, so the real undo list is filled and
        // LetztePlanungZurueck has something to take back.
        TPlanSitzung::UndoMerken(Verbinden);
    }
};

// The dialog as the optional positions use it: what it was given, whether it
// has lines to offer, how often it was shown.
class ZusatzDouble : public TZahnPlanungDialog, public TZusatzAuswahl {
public:
    // Points at the fixture's list and must be set before the dialog is used, since the methods
    // write to it unchecked. Keeping the log outside lets one list collect the calls of several
    // dialogs.
    QStringList* Protokoll = nullptr;
    TZahnPlanungVorgaben Erhalten;
    TZusatzArten Gefragt;
    bool HatZeilen = true;
    void Vorbereiten(const TZahnPlanungVorgaben& V) override
    {
        Erhalten = V;
        *Protokoll << QStringLiteral("Vorbereiten");
    }
    void FilterAus() override { *Protokoll << QStringLiteral("FilterAus"); }
    // Keeps the kinds asked for but writes nothing to the log, so expected logs hold just
    // Vorbereiten, Execute and FilterAus.
    bool AuswahlVorhanden(const TZusatzArten& A) override
    {
        Gefragt = A;
        return HatZeilen;
    }
    // Logged as "Execute". Answering with cancel means that the dialog itself adds no positions to
    // the tables.
    int ShowModal() override
    {
        *Protokoll << QStringLiteral("Execute");
        return mrCancel;
    }
};

// The part of an optional position that differs from row to row; booking, level and jumbo are
// supplied by WahlSchreiben.
struct WahlZeile {
    int Zahn;
    QString Liste, Nummer;
};
}  // namespace

// Runs a real planning session on a booking in which every tooth may be planned. Tests choose a
// jumbo, place it by Klick or call the insertion directly, then read the tables through separate
// cursors. The dialog is replaced by ZusatzDouble, and the booking's switches and PlanFunAest
// decide whether it appears.
class LinkedItemsTest : public PlanSessionTest {
protected:
    // The same object as Session, which owns it; typed so that Ereignisse and UndoFehler can be
    // reached.
    VerknuepftSitzung* S = nullptr;
    RecordingHost* H = nullptr;
    int Buchung = 0;
    QStringList Dialog;
    // The dialog made last by the factory, not owned here. It stays null until one is created,
    // which is why tests assert on it before reading it.
    ZusatzDouble* Zusatz = nullptr;
    // Copied into the dialog when the factory runs, so a test has to change it before the dialog
    // is first needed.
    bool ZusatzHatZeilen = true;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenPlanHost();
        SetParam(H->tblParam2, "KPREFAuto", 1);
        Session = std::make_unique<VerknuepftSitzung>();
        // The call log is attached before Erstellen and cleared after it, so the tests see just
        // the calls they cause themselves.
        Session->Calls = &Calls;
        Session->Erstellen();
        Calls.clear();
        S = static_cast<VerknuepftSitzung*>(Session.get());
        S->Dialoge.Registrieren(QStringLiteral("TdlgZahnPlanung"), [this] {
            auto D = std::make_unique<ZusatzDouble>();
            D->Protokoll = &Dialog;
            D->HatZeilen = ZusatzHatZeilen;
            Zusatz = D.get();
            return D;
        });
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"), 0, 2);
        // Builds the tooth numbers from quadrant and position: 1 * 10 + 6 is 16, and the loops run
        // from 11 to 48 without the numbers between the quadrants.
        for (int Q = 1; Q <= 4; ++Q)
            for (int N = 1; N <= 8; ++N)
                S->ZahnSchemaPhoto().SetZahnAllowed(Q * 10 + N, true);
        S->Anzeige.chbKPREF.Checked = true;
        // The three kinds of optional service start off and both sides, laboratory and practice,
        // start on. Tests for optional positions switch on just what they need.
        Schalter({{"Funktion", false}, {"Aest", false}, {"Wahlpos", false}, {"Labor", true}, {"Praxis", true}});
        // Mode 2 goes by the switches without a dialog, so the tests for linked items are not
        // disturbed by one.
        Settings.PlanFunAest = 2;
    }

    // Writes just the named fields in one Edit and Post. After Schalter({{"Wahlpos", true}}),
    // Labor and Praxis still have the values from SetUp.
    void Schalter(const std::vector<std::pair<const char*, bool>>& Werte)
    {
        S->tblBuchung.Edit();
        for (const auto& [Feld, Wert] : Werte)
            S->tblBuchung.FieldByName(QLatin1String(Feld)).SetAsBoolean(Wert);
        S->tblBuchung.Post();
    }

    // Enters through the session's click handler, so a test gets the whole placement with linked
    // items and optional positions, not just one step of it.
    void Klick(int Zahn) { S->ZahnSchemaZahnClick(nullptr, Zahn, {}); }

    // Opens a new cursor with its own position and range, so reading or deleting does not move the
    // session's cursors. The index must begin with the fields that a caller later passes to
    // SetRange.
    std::unique_ptr<TTable> Tabelle(const char* Name, const char* Index)
    {
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName(QStringLiteral("Daruze"));
        T->SetTableName(QLatin1String(Name));
        T->SetIndexFieldNames(QLatin1String(Index));
        T->Open();
        return T;
    }

    // The records of a level as "tooth:symbol:jumbo".
    QStringList Saetze(int Stufe)
    {
        auto T_ = Tabelle("GZSPlanung.db", "Buchung;PlanungNr;Zahn;ZahnIndex");
        TTable& T = *T_;
        // Limits the cursor to one booking and level through the first two index fields; the rows
        // then come by tooth and ZahnIndex.
        T.SetRange({Buchung, Stufe}, {Buchung, Stufe});
        QStringList L;
        for (T.First(); !T.Eof(); T.Next())
            L << QStringLiteral("%1:%2:%3")
                     .arg(T.FieldByName(QStringLiteral("Zahn")).AsInteger())
                     .arg(T.FieldByName(QStringLiteral("Planung")).AsInteger())
                     .arg(T.FieldByName(QStringLiteral("Jumbo")).AsInteger());
        return L;
    }

    // Puts rows straight into one of the two tables, as if they had been chosen earlier for this
    // jumbo on the given level.
    void WahlSchreiben(const char* Name, int Ebene, int Jumbo, const QList<WahlZeile>& Zeilen)
    {
        auto T_ = Tabelle(Name, "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer");
        TTable& T = *T_;
        for (const WahlZeile& Z : Zeilen) {
            T.Append();
            T.FieldByName(QStringLiteral("Buchung")).SetAsInteger(Buchung);
            T.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
            T.FieldByName(QStringLiteral("Jumbo")).SetAsInteger(Jumbo);
            T.FieldByName(QStringLiteral("Zahn")).SetAsInteger(Z.Zahn);
            T.FieldByName(QStringLiteral("Liste")).SetAsString(Z.Liste);
            T.FieldByName(QStringLiteral("Nummer")).SetAsString(Z.Nummer);
            T.Post();
        }
    }

    // The chosen rows of a table as "level:jumbo:tooth:list:number".
    QStringList Wahl(const char* Name)
    {
        // No range is set, so the rows of every booking in the table are returned. Expected lists
        // hold just because the tests' own rows are the ones present.
        auto T_ = Tabelle(Name, "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer");
        TTable& T = *T_;
        QStringList L;
        for (T.First(); !T.Eof(); T.Next())
            L << QStringLiteral("%1:%2:%3:%4:%5")
                     .arg(T.FieldByName(QStringLiteral("PlanungNr")).AsInteger())
                     .arg(T.FieldByName(QStringLiteral("Jumbo")).AsInteger())
                     .arg(T.FieldByName(QStringLiteral("Zahn")).AsInteger())
                     .arg(T.FieldByName(QStringLiteral("Liste")).AsString())
                     .arg(T.FieldByName(QStringLiteral("Nummer")).AsString());
        return L;
    }

    // Adds a reference to the catalogue. The target is a QVariant so that a reference without any
    // target can be written too.
    void ReferenzAnfuegen(int Jumbo, int Bereich, const QVariant& RefJumbo)
    {
        auto T_ = Tabelle("GZSJUMBOREF.DB", "Jumbo");
        TTable& T = *T_;
        T.Append();
        T.FieldByName(QStringLiteral("Jumbo")).SetAsInteger(Jumbo);
        T.FieldByName(QStringLiteral("Bereich")).SetAsInteger(Bereich);
        T.FieldByName(QStringLiteral("RefJumboCounter")).SetValue(RefJumbo);
        T.Post();
    }
};

// ---------------------------------------------------------------------------
// Linked standard-care items

TEST_F(LinkedItemsTest, AReferenceAppliesToFrontOrSideTeethAsItsRangeSays)
{
    struct Fall {
        const char* Name;
        int Symbol, Jumbo, Zahn;
        QStringList Ebene1;
    };
    // 111 links 911 with range 2 (front teeth), 101 links it with range 3.
    const Fall Faelle[] = {
        {"range 2 on front tooth 13", 11, 111, 13, {"13:91:911"}},
        {"range 2 not on side tooth 16", 11, 111, 16, {}},
        {"range 3 on side tooth 16", 10, 101, 16, {"16:91:911"}},
        {"range 3 not on front tooth 13", 10, 101, 13, {}},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        WaehleSymbol(0, F.Symbol, F.Jumbo);
        // Called directly and not by a click, so no placement is stored on level 2 and just the
        // choice of linked items is tested.
        S->ReferenzJumbosEinfuegen(F.Zahn);
        EXPECT_EQ(Saetze(1), F.Ebene1);
        auto T_ = Tabelle("GZSPlanung.db", "Buchung;PlanungNr;Zahn;ZahnIndex");
        TTable& T = *T_;
        T.SetRange({Buchung, 1}, {Buchung, 1});
        // Level 1 is emptied after each case, or a leftover 911 would show up in the next one.
        // Deleting shrinks the range, so the loop returns to the first record until none is left.
        while (!T.IsEmpty()) {
            T.First();
            T.Delete();
        }
    }
}

TEST_F(LinkedItemsTest, TheLevelOneItemCarriesNoCostBearerAndNoExportCode)
{
    // One switch on and one off, so the record must take both values from the booking and cannot
    // pass with a constant.
    Schalter({{"Funktion", true}, {"Aest", false}});
    // A value other than zero, to be found again in the Defekt field of the linked record.
    S->DefektVorgabe = 2;
    WaehleSymbol(0, 10, 101);
    Klick(16);

    auto T_ = Tabelle("GZSPlanung.db", "Buchung;PlanungNr;Zahn;ZahnIndex");

    TTable& T = *T_;
    T.SetRange({Buchung, 1}, {Buchung, 1});
    // Stops here if there is not exactly one record, since the fields below are read from the
    // cursor's current row.
    ASSERT_EQ(T.RecordCount(), 1);
    const std::vector<std::pair<const char*, QVariant>> Erwartet{
        {"Buchung", Buchung}, {"Zahn", 16},        {"Planung", 91},   {"Jumbo", 911},    {"Gruppe", 14},
        {"Funktion", true},   {"Aest", false},     {"Gold", false},   {"Zaehne", false}, {"Fertigteile", false},
        {"KoTr", 0},          {"KoTrPraxis", 0},   {"Teleskop", 0},   {"TeleskopPrivat", 0},
        {"PlanungNr", 1},     {"ZahnIndex", 1},    {"Defekt", 2},
    };
    for (const auto& [Feld, Wert] : Erwartet)
        EXPECT_EQ(T.FieldByName(QLatin1String(Feld)).Value().toString(), Wert.toString()) << Feld;
    for (const char* Leer : {"Export", "ExportKasse"})
        EXPECT_TRUE(T.FieldByName(QLatin1String(Leer)).AsString().isEmpty()) << Leer;
    // The placement's own record stays on level 2 and the chosen jumbo stays chosen.
    EXPECT_EQ(Saetze(2), QStringList{"16:10:101"});
    EXPECT_EQ(GzsDB->tblJumbo.FieldByName(QStringLiteral("Counter")).AsInteger(), 101);
}

// A practice cell of the tooth cross leaves the symbol table ordered by the
// practice's export codes; the linked item still takes its symbol's group,
// and the tooth cross finds its order as it left it.
TEST_F(LinkedItemsTest, TheLevelOneItemTakesItsSymbolsGroupWhateverOrderTheToothCrossLeft)
{
    // The first order is the one that could mislead a search by symbol number; the second is the
    // plain order for comparison. Both must give group 14 and remain set afterwards.
    for (const char* Ordnung : {".PlanungExport", ".Planung"}) {
        SCOPED_TRACE(Ordnung);
        TabelleOeffnen(S->tblJumSymZK);
        S->tblJumSymZK.SetIndexName(QLatin1String(Ordnung));
        WaehleSymbol(0, 10, 101);
        Klick(16);
        auto T_ = Tabelle("GZSPlanung.db", "Buchung;PlanungNr;Zahn;ZahnIndex");
        TTable& T = *T_;
        T.SetRange({Buchung, 1}, {Buchung, 1});
        ASSERT_EQ(T.RecordCount(), 1);
        T.First();
        EXPECT_EQ(T.FieldByName(QStringLiteral("Gruppe")).AsInteger(), 14);
        EXPECT_EQ(S->tblJumSymZK.IndexName(), QLatin1String(Ordnung));
        while (!T.IsEmpty()) {
            T.First();
            T.Delete();
        }
        // The placement on level 2 has to go as well, so that the second order starts from the
        // same empty plan.
        auto P_ = Tabelle("GZSPlanung.db", "Buchung;PlanungNr;Zahn;ZahnIndex");
        P_->SetRange({Buchung, 2}, {Buchung, 2});
        while (!P_->IsEmpty()) {
            P_->First();
            P_->Delete();
        }
        // The records were deleted through other cursors, so the session's plan table is refreshed
        // before the next click.
        S->tblPlanung.Refresh();
    }
}

TEST_F(LinkedItemsTest, NothingIsLinkedWithoutTheSwitchOffTheTherapyLevelsOrWhenLevelOneHasTheSymbol)
{
    struct Fall {
        const char* Name;
        int KPREFAuto;
        bool Checked;
        int Ebene;
    };
    const Fall Faelle[] = {
        {"parameter off", 0, true, 2},
        {"box unticked", 1, false, 2},
        {"standard-care level", 1, true, 1},
        {"findings level", 1, true, 100},
    };
    // Chosen once for all cases: jumbo 101 does have a reference for tooth 16, so an empty level 1
    // can come just from the condition under test.
    WaehleSymbol(0, 10, 101);
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        SetParam(H->tblParam2, "KPREFAuto", F.KPREFAuto);
        S->Anzeige.chbKPREF.Checked = F.Checked;
        EbeneSetzen(F.Ebene);
        S->ReferenzJumbosEinfuegen(16);
        EXPECT_EQ(Saetze(1), QStringList{});
    }
    // Level 1 already holding the placed jumbo's own symbol on the tooth.
    SetParam(H->tblParam2, "KPREFAuto", 1);
    S->Anzeige.chbKPREF.Checked = true;
    EbeneSetzen(2);
    // Symbol 10 is the placed jumbo's symbol, not the linked one. Finding it on tooth 16 of level
    // 1 is enough to keep 911 from being added.
    PlanSaetzeEinfuegen(Buchung, {{1, 16, 10, 101, 0}});
    S->ReferenzJumbosEinfuegen(16);
    EXPECT_EQ(Saetze(1), QStringList{"16:10:101"});
}

TEST_F(LinkedItemsTest, PlacingTheSameTherapyJumboTwiceLinksItsItemsOnce)
{
    WaehleSymbol(0, 10, 101);
    Klick(16);
    // The second click meets its own record on level 2 and the linked one on level 1; neither may
    // be doubled.
    Klick(16);
    EXPECT_EQ(Saetze(1), QStringList{"16:91:911"});
    EXPECT_EQ(Saetze(2), QStringList{"16:10:101"});
}

TEST_F(LinkedItemsTest, ReferencesWithoutTargetOrToAMissingJumboAreSkipped)
{
    // Three references that must be passed over: one with no target, one to a jumbo that does not
    // exist, and one with range 7. The last points to 96, which other tests link successfully, so
    // the range alone rules it out.
    ReferenzAnfuegen(101, 3, QVariant());
    ReferenzAnfuegen(101, 3, 999999);
    ReferenzAnfuegen(101, 7, 96);
    WaehleSymbol(0, 10, 101);
    S->ReferenzJumbosEinfuegen(16);
    EXPECT_EQ(Saetze(1), QStringList{"16:91:911"});
}

TEST_F(LinkedItemsTest, OneUndoAfterAPlacementWithTwoLinkedItemsRemovesAllThree)
{
    // Range 1 lets jumbo 96 follow on tooth 16 beside 911, which gives two linked records and,
    // with the crown, three in all.
    ReferenzAnfuegen(101, 1, 96);
    WaehleSymbol(0, 10, 101);
    Klick(16);
    ASSERT_EQ(Saetze(1).size(), 2);
    ASSERT_EQ(Saetze(2), QStringList{"16:10:101"});
    EXPECT_TRUE(S->LetztePlanungZurueck());
    EXPECT_EQ(Saetze(1), QStringList{});
    EXPECT_EQ(Saetze(2), QStringList{});
    // The three records must form one undo step. An entry left over would mean that a second undo
    // was still waiting.
    EXPECT_TRUE(S->UndoListe.empty());
}

// Every linked item counts the level's records before it, those linked in
// the same placement included: with one standard-care record on another
// tooth, the two items linked to the crown on 16 are the level's second and
// third.
TEST_F(LinkedItemsTest, EachLinkedItemOfAPlacementTakesTheNextIndexOnLevelOne)
{
    // The existing record on tooth 24 is the first of level 1, so the linked items must start at
    // index 2.
    PlanSaetzeEinfuegen(Buchung, {{1, 24, 10, 101, 1}});
    ReferenzAnfuegen(101, 1, 96);
    WaehleSymbol(0, 10, 101);
    Klick(16);

    auto T_ = Tabelle("GZSPlanung.db", "Buchung;PlanungNr;Zahn;ZahnIndex");
    TTable& T = *T_;
    // The range shows tooth 16 alone, while ZahnIndex counts the whole level: one record before
    // gives 911@2, and that one counted too gives 96@3.
    T.SetRange({Buchung, 1, 16}, {Buchung, 1, 16});
    QStringList Gefunden;
    for (T.First(); !T.Eof(); T.Next())
        Gefunden << QStringLiteral("%1@%2")
                        .arg(T.FieldByName(QStringLiteral("Jumbo")).AsInteger())
                        .arg(T.FieldByName(QStringLiteral("ZahnIndex")).AsInteger());
    EXPECT_EQ(Gefunden, QStringList({"911@2", "96@3"}));
}

TEST_F(LinkedItemsTest, AFailedInsertionLeavesTheSharedCursorsAsTheyWere)
{
    WaehleSymbol(0, 10, 101);
    TTable& J = GzsDB->tblJumbo;
    // The state of the shared cursors is noted before the call, because the insertion may change
    // index and master link while it works and has to restore them even when it throws.
    const QString SuchIndex = S->tblPlanSuch.IndexFieldNames();
    const QString JIndex = J.IndexFieldNames();
    TDataSource* JMaster = J.MasterSource();
    const QString JFelder = J.MasterFields();
    TDataSource* PMaster = S->tblPlanung.MasterSource();
    const QString PFelder = S->tblPlanung.MasterFields();
    // Makes the undo entry fail, so the exception comes in the middle of the insertion and not
    // before it has begun.
    S->UndoFehler = true;
    EXPECT_THROW(S->ReferenzJumbosEinfuegen(16), Exception);
    EXPECT_EQ(S->tblPlanSuch.IndexFieldNames(), SuchIndex);
    EXPECT_EQ(J.IndexFieldNames(), JIndex);
    EXPECT_EQ(J.MasterSource(), JMaster);
    EXPECT_EQ(J.MasterFields(), JFelder);
    EXPECT_EQ(J.FieldByName(QStringLiteral("Counter")).AsInteger(), 101);
    EXPECT_EQ(S->tblPlanung.MasterSource(), PMaster);
    EXPECT_EQ(S->tblPlanung.MasterFields(), PFelder);
    // A record begun must not stay open in insert state, or it could still be posted by later work
    // on the table.
    EXPECT_NE(S->tblPlanung.State(), dsInsert);
    // The plan table shows the level of the booking again (level 2, empty).
    EXPECT_TRUE(S->tblPlanung.IsEmpty());
}

// ---------------------------------------------------------------------------
// Optional positions

TEST_F(LinkedItemsTest, ASecondCrownOfTheSameJumboFollowsPlanFunAest)
{
    struct Fall {
        const char* Name;
        int Modus;
        bool Uebernommen;
        QStringList Dialog;
        QStringList Schalter;
    };
    // FilterAus comes last: the filter is removed after the dialog has closed.
    const QStringList Gezeigt{"Vorbereiten", "Execute", "FilterAus"};
    const Fall Faelle[] = {
        {"0: taken over, no dialog", 0, true, {}, {}},
        {"1: taken over and the dialog", 1, true, Gezeigt, {}},
        {"2: the switches, no dialog", 2, false, {}, {"PlanWahlSetzen(0,0,1,0,0)"}},
    };
    Schalter({{"Wahlpos", true}});
    WaehleSymbol(0, 10, 101);
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Settings.PlanFunAest = F.Modus;
        // Teeth 14 and 17 both hold positions for jumbo 101. A crown on 15 takes the two rows of
        // 14 and not the one of 17, so three rows become five.
        WahlSchreiben("GZSPlanWahl.db", 2, 101, {{14, "1", "0012"}, {14, "1", "1602"}, {17, "1", "0052"}});
        // One row in the practice table shows that both tables are copied; there one row becomes
        // two.
        WahlSchreiben("ZaGZSPlanWahl.db", 2, 101, {{14, "0", "0065"}});
        Dialog.clear();
        S->Ereignisse.clear();
        Klick(15);
        if (F.Uebernommen) {
            EXPECT_EQ(Wahl("GZSPlanWahl.db"), QStringList({"2:101:14:1:0012", "2:101:14:1:1602", "2:101:15:1:0012",
                                                          "2:101:15:1:1602", "2:101:17:1:0052"}));
            EXPECT_EQ(Wahl("ZaGZSPlanWahl.db"), QStringList({"2:101:14:0:0065", "2:101:15:0:0065"}));
        } else {
            // In mode 2 the tables keep the three rows and the one row written above, because
            // PlanWahlSetzen is just recorded here.
            EXPECT_EQ(Wahl("GZSPlanWahl.db").size(), 3);
            EXPECT_EQ(Wahl("ZaGZSPlanWahl.db").size(), 1);
        }
        EXPECT_EQ(Dialog, F.Dialog);
        EXPECT_EQ(S->Ereignisse, F.Schalter);
        // The copy cursor serves both tables and must end on the laboratory one, whichever mode
        // was used.
        EXPECT_EQ(S->tblTmpPlanWahl.TableName(), QStringLiteral("GZSPlanWahl.db"));
        // Next case on a clean plan.
        S->PlanungLeeren(false);
        // Empties both tables directly, including the rows of teeth 14 and 17, so that the next
        // case can write the same rows again.
        for (const char* Name : {"GZSPlanWahl.db", "ZaGZSPlanWahl.db"}) {
            auto T_ = Tabelle(Name, "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer");
            TTable& T = *T_;
            while (!T.IsEmpty()) {
                T.First();
                T.Delete();
            }
        }
    }
}

TEST_F(LinkedItemsTest, TheDialogIsShownFilteredOnTheToothWhenNothingCanBeTakenOver)
{
    Schalter({{"Funktion", true}, {"Aest", true}, {"Praxis", false}});
    // Mode 0 normally copies without a dialog. Here no other tooth has positions for the jumbo, so
    // the dialog must appear after all.
    Settings.PlanFunAest = 0;
    WaehleSymbol(0, 10, 101);
    Klick(15);
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(Dialog, QStringList({"Vorbereiten", "Execute", "FilterAus"}));
    ASSERT_NE(Zusatz, nullptr);
    // A single tooth is written as a range with equal bounds, the same form that models and
    // articulators use for -1 to 1.
    EXPECT_EQ(Zusatz->Erhalten.Filter, QStringLiteral("Zahn>=15 and Zahn <=15"));
    EXPECT_EQ(Zusatz->Erhalten.Caption, QStringLiteral("Bitte wählen Sie die Zusatzleistungen"));
    EXPECT_FALSE(Zusatz->Erhalten.PraxisSichtbar);
    // The kinds asked for follow the booking: Labor is still on from SetUp, Praxis was switched
    // off above, and Wahlpos was never switched on.
    EXPECT_TRUE(Zusatz->Gefragt.Labor);
    EXPECT_FALSE(Zusatz->Gefragt.Praxis);
    EXPECT_TRUE(Zusatz->Gefragt.Funktion);
    EXPECT_TRUE(Zusatz->Gefragt.Aest);
    EXPECT_FALSE(Zusatz->Gefragt.Wahlpos);
    EXPECT_EQ(S->Dialoge.Aufrufe, QStringList{"TdlgZahnPlanung"});
}

TEST_F(LinkedItemsTest, ModelsAndArticulatorsFilterTheirJawsAndSymbol)
{
    Schalter({{"Wahlpos", true}});
    Settings.PlanFunAest = 1;
    struct Fall {
        int Jumbo;
        const char* Filter;
        const char* Caption;
    };
    // The negative jumbo decides two things: it is added to the filter as the Planung value, and
    // it selects the ending of the caption.
    const Fall Faelle[] = {
        {-4, "Zahn>=-1 and Zahn <=1 and Planung = -4", "Bitte wählen Sie die Zusatzleistungen für Modelle"},
        {-7, "Zahn>=-1 and Zahn <=1 and Planung = -7", "Bitte wählen Sie die Zusatzleistungen für Artikulatoren"},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Jumbo);
        S->ZusatzleistungenWaehlen(-1, 1, F.Jumbo);
        ASSERT_NE(Zusatz, nullptr);
        EXPECT_EQ(Zusatz->Erhalten.Filter, QLatin1String(F.Filter));
        // The caption contains umlauts and is therefore decoded as UTF-8, whereas the filter is
        // plain ASCII.
        EXPECT_EQ(Zusatz->Erhalten.Caption, QString::fromUtf8(F.Caption));
    }
}

TEST_F(LinkedItemsTest, WithNothingToChooseTheDialogStaysClosedButBeeps)
{
    // Set before the call, since the factory copies the value when it creates the dialog.
    ZusatzHatZeilen = false;
    Schalter({{"Wahlpos", true}});
    Settings.PlanFunAest = 1;
    S->ZusatzleistungenWaehlen(15, 15, 101);
    ExpectBeep(TBeepKind::Warning);
    // Vorbereiten has already set the filter when the check for rows fails, so FilterAus must
    // follow even though the dialog was not shown.
    EXPECT_EQ(Dialog, QStringList({"Vorbereiten", "FilterAus"}));
}

TEST_F(LinkedItemsTest, ABookingWithoutTheThreeSwitchesNeverSeesTheDialog)
{
    // SetUp leaves Funktion, Aest and Wahlpos off, and that must outweigh all three modes, for a
    // placed crown as well as for the models with -4.
    for (int Modus : {0, 1, 2}) {
        SCOPED_TRACE(Modus);
        Settings.PlanFunAest = Modus;
        WaehleSymbol(0, 10, 101);
        Klick(15);
        S->ZusatzleistungenWaehlen(-1, 1, -4);
        EXPECT_EQ(Dialog, QStringList{});
        EXPECT_EQ(S->Ereignisse, QStringList{});
        S->PlanungLeeren(false);
    }
    EXPECT_TRUE(MsgLog().isEmpty());
}

TEST_F(LinkedItemsTest, AFailedCopyLeavesTheCopyCursorOnTheLaboratoryTable)
{
    Schalter({{"Wahlpos", true}});
    Settings.PlanFunAest = 0;
    // Just the practice table has a row to copy, so the failure comes while the copy cursor is on
    // that table and has to be brought back.
    WahlSchreiben("ZaGZSPlanWahl.db", 2, 101, {{14, "0", "0065"}});
    PlanSaetzeEinfuegen(Buchung, {{2, 15, 10, 101, 0}});
    // Puts the session's plan cursor on the record of tooth 15 before the optional positions are
    // taken over for it.
    S->tblPlanung.Last();
    // Fails at the moment the copied row is about to be stored, after the cursors have been
    // switched.
    S->tblTmpPlanWahl.BeforePost = [](TDataSet&) { throw Exception(QStringLiteral("Eingeschleuster Fehler")); };
    EXPECT_THROW(S->ZusatzleistungenWaehlen(15, 15, 101), Exception);
    EXPECT_EQ(S->tblTmpPlanWahl.TableName(), QStringLiteral("GZSPlanWahl.db"));
    // The index and the link to the booking must be back as well, or tblPlanWahl would no longer
    // follow the current booking.
    EXPECT_EQ(S->tblPlanWahl.IndexFieldNames(), QStringLiteral("Buchung;PlanungNr"));
    EXPECT_EQ(S->tblPlanWahl.MasterSource(), &S->dsBuchung);
    // The source row of tooth 14 is still there and no half-made copy for tooth 15 was stored.
    EXPECT_EQ(Wahl("ZaGZSPlanWahl.db"), QStringList{"2:101:14:0:0065"});
}
