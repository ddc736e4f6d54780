// The optional positions of a plan level: PlanWahlSetzen over the laboratory
// and practice tables, the cursors it leaves as it found them, its
// all-or-nothing write, and FunAestUebernehmen's questions and answers.
#include "tests/costing/KopfSchalterFixture.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Exception.h"
#include "tests/support/MsgScript.h"

#include <gtest/gtest.h>

namespace {

// The state of the shared cursors PlanWahlSetzen switches.
struct CursorStand {
    QString Datenbank, Tabelle, Index, MasterFelder;
    // Only the address of the master source is kept, for comparing and printing. The object behind
    // it is not read, so two stands are equal only if the cursor hangs on the same source object.
    const void* Master = nullptr;
    bool ZeilenOffen = false, JumboOffen = false;
    // Zeilen stays -1 while the line cursor is closed, which keeps a closed cursor apart from an
    // open one that shows 0 rows.
    int Zeilen = -1, KoTr = 0, KoTrPraxis = 0;
    // The defaulted comparison takes in each member, so a new member counts at once. It must also
    // be added to the output operator below, or a failing comparison would print two stands that
    // look alike.
    bool operator==(const CursorStand&) const = default;
};

// GoogleTest finds this operator through the namespace of CursorStand, so the two must stay in the
// same one. Without it a failed comparison would show raw bytes.
std::ostream& operator<<(std::ostream& Out, const CursorStand& C)
{
    return Out << C.Datenbank.toStdString() << '|' << C.Tabelle.toStdString() << '|' << C.Index.toStdString() << '|'
               << C.MasterFelder.toStdString() << '|' << C.Master << '|' << C.ZeilenOffen << C.JumboOffen << '|'
               << C.Zeilen << '|' << C.KoTr << '/' << C.KoTrPraxis;
}

}  // namespace

class OptionalePositionenTest : public KopfSchalterTest {
protected:
    // The next Counter for an appended jumbo line. Laboratory and practice lines draw from the
    // same number, so the first TeleskopZeile call uses 95001 and 95002, and four calls end at
    // 95008. Each test gets a fresh fixture and starts again at 95001.
    int NaechsteZeile = 95001;

    // Takes the stand before and after a call, so that equality proves the call put everything
    // back. It opens and moves nothing itself, otherwise the measurement would change what it
    // measures.
    CursorStand Stand()
    {
        TTable& L = S->tblTmpJumZeil;
        CursorStand C{L.DatabaseName(), L.TableName(), L.IndexFieldNames(), L.MasterFields(), L.MasterSource(),
                      L.Active(), S->tblTmpJumbo.Active()};
        if (L.Active())
            C.Zeilen = L.RecordCount();
        // The Counter of the current record stands for the cursor's position: a search that leaves
        // either cost bearer table on another record changes the number.
        C.KoTr = GzsDB->tblKoTr.FieldByName(QStringLiteral("Counter")).AsInteger();
        C.KoTrPraxis = GzsDB->tblKoTrPraxis.FieldByName(QStringLiteral("Counter")).AsInteger();
        return C;
    }

    // An optional line of the telescope jumbo 301, laboratory and practice.
    void TeleskopZeile(int KoTr, int Teleskop, const QString& Nummer)
    {
        const auto Q = [](const char* T) { return QString::fromLatin1(T); };
        // The values common to both lines. FunAest 1 is the aesthetics kind, so these lines answer
        // only when aesthetics is selected; in the line tables 2 is function and 3 is elective.
        const Felder Vorgaben{{Q("Jumbo"), 301}, {Q("Kostentraeger"), 0}, {Q("FunAest"), 1}, {Q("Anzahl"), 1},
                              {Q("JeZKQAM"), 0},   {Q("NotFlag"), 0},     {Q("MaxMengeAuf"), 0}};
        JumboZeileAnhaengen(Q("VozevaRaved"), Q("GZSJumZeil.DB"), Vorgaben,
                            {{Q("Counter"), NaechsteZeile++}, {Q("KoTr"), KoTr}, {Q("Teleskop"), Teleskop},
                             {Q("Liste"), 1}, {Q("Nummer"), Nummer}});
        JumboZeileAnhaengen(Q("Daruze"), Q("ZaGZSJumZeil.DB"), Vorgaben,
                            {{Q("Counter"), NaechsteZeile++}, {Q("KoTr"), KoTr}, {Q("Teleskop"), Teleskop},
                             {Q("Liste"), 0}, {Q("Nummer"), Nummer}});
    }
};

// ---------------------------------------------------------------------------
// PlanWahlSetzen

struct WahlFall {
    const char* Name;
    // The five switches in the order PlanWahlSetzen takes them. The first three select the kinds,
    // Entfernen turns adding into removing, and NurPraxis leaves the laboratory table alone.
    bool Funktion, Aesthetik, Wahl, Entfernen, NurPraxis;
    QStringList Labor, Praxis;  // "level/jumbo/tooth/list/number" afterwards
};

TEST_F(OptionalePositionenTest, PlanWahlSetzenWritesTheRowsOfTheSelectedKindsOnBothSides)
{
    // Level 2: a crown 101 on 14, a crown 111 on 25. Level 1 holds a crown 101
    // on 16 and another booking's row stands on level 2: neither is touched.
    // Before each case both tables hold every row the three kinds give, so
    // removals show what stays.
    const QStringList AlleLabor = {
        "2/101/14/1/0012",  // 101's kind 3 line
        "2/101/14/1/0052",  // 101's kind 2 line
        "2/101/14/1/1602",  // 101's kind 1 line (111 has no optional laboratory line)
    };
    // The two crowns complement each other here: 101 gives a practice line only for function, 111
    // only for aesthetics and elective. With one crown alone some kinds would have no practice row
    // to check.
    const QStringList AllePraxis = {
        "2/101/14/0/0065",  // 101's practice kind 2 line
        "2/111/25/0/2190",  // 111's practice kind 3 line
        "2/111/25/0/2210",  // 111's practice kind 1 line
    };
    // A removal expects the full list less the selected kinds: removing function takes 0052 and
    // 0065 and leaves the other two rows of each table. The rows of the foreign booking are not
    // listed, since the loop adds them to each expectation.
    const QList<WahlFall> Faelle = {
        {"function alone", true, false, false, false, false, {"2/101/14/1/0052"}, {"2/101/14/0/0065"}},
        {"aesthetics alone", false, true, false, false, false, {"2/101/14/1/1602"}, {"2/111/25/0/2210"}},
        {"elective alone", false, false, true, false, false, {"2/101/14/1/0012"}, {"2/111/25/0/2190"}},
        {"function and elective", true, false, true, false, false, {"2/101/14/1/0012", "2/101/14/1/0052"},
         {"2/101/14/0/0065", "2/111/25/0/2190"}},
        {"all three", true, true, true, false, false, AlleLabor, AllePraxis},
        {"all three, practice only", true, true, true, false, true, {}, AllePraxis},
        {"none selected does nothing", false, false, false, false, false, {}, {}},
        // Removals start from every row present.
        {"remove function", true, false, false, true, false, {"2/101/14/1/0012", "2/101/14/1/1602"},
         {"2/111/25/0/2190", "2/111/25/0/2210"}},
        {"remove aesthetics and elective", false, true, true, true, false, {"2/101/14/1/0052"}, {"2/101/14/0/0065"}},
        {"remove all three", true, true, true, true, false, {}, {}},
        {"remove elective on the practice side only", false, false, true, true, true, AlleLabor,
         {"2/101/14/0/0065", "2/111/25/0/2210"}},
    };
    // The last value of the third record is its level, 1. It holds the same jumbo 101 as the crown
    // on 14, so a run that ignored the level would add rows for tooth 16.
    Saetze({{14, 101}, {25, 111}, {16, 101, 1, 1, 0, 1}});
    for (const WahlFall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        for (const char* T : {"GZSPlanWahl.db", "ZaGZSPlanWahl.db"}) {
            TTable W;
            W.SetDatabaseName(QStringLiteral("Daruze"));
            W.SetTableName(QLatin1String(T));
            W.Open();
            W.EmptyTable();
            // The foreign row equals the booking's own function row in everything but the booking
            // number. A removal or a check for existing rows that left out the booking would
            // therefore show in the lists.
            WahlZeile(T, Buchung + 50, 2, 101, 14, 1, QStringLiteral("0052"));
        }
        if (F.Entfernen) {
            S->PlanWahlSetzen(true, true, true, false, false);
            // This must hold before a removal is tried. "remove all three" expects no rows of its
            // own, and tables that were never filled would meet that too.
            ASSERT_EQ(Labor(), QStringList(AlleLabor) << QStringLiteral("%1:2/101/14/1/0052").arg(Buchung + 50));
        }
        // Taken after the filling run, so the comparison below measures only the call under test.
        const CursorStand Vorher = Stand();
        EXPECT_TRUE(S->PlanWahlSetzen(F.Funktion, F.Aesthetik, F.Wahl, F.Entfernen, F.NurPraxis));
        QStringList L = F.Labor, P = F.Praxis;
        L << QStringLiteral("%1:2/101/14/1/0052").arg(Buchung + 50);
        P << QStringLiteral("%1:2/101/14/1/0052").arg(Buchung + 50);
        // The lists are compared in order, so the foreign row just appended has to be sorted into
        // its place first.
        std::sort(L.begin(), L.end());
        std::sort(P.begin(), P.end());
        EXPECT_EQ(Labor(), L);
        EXPECT_EQ(Praxis(), P);
        EXPECT_EQ(Stand(), Vorher);
        EXPECT_FALSE(S->Anzeige.Sanduhr);
    }
}

struct TeleskopFall {
    const char* Name;
    // KoTr 1 is the statutory and 2 the private cost bearer. Under 1, a TeleskopPrivat of 2 or 10
    // leads to telescope key 1 and so to 9901, while 0 leads to key 0 and 9900.
    int TeleskopPrivat, KoTr;
    QString Labor, Praxis;
};

TEST_F(OptionalePositionenTest, ATelescopeRecordTakesTheTelescopeLinesOnlyUnderAStatutoryCostBearer)
{
    // Jumbo 301 (telescope crown, TeleskopFlag 1) gets aesthetic lines per
    // cost bearer and telescope key: 9900 (1, 0), 9901 (1, 1), 9902 (2, 0),
    // 9903 (2, 1); the practice twins carry list 0 and the same numbers.
    TeleskopZeile(1, 0, QStringLiteral("9900"));
    TeleskopZeile(1, 1, QStringLiteral("9901"));
    TeleskopZeile(2, 0, QStringLiteral("9902"));
    // No case expects 9903. The line is there so that a private cost bearer wrongly given the
    // telescope key would find a row and fail the comparison with 9902.
    TeleskopZeile(2, 1, QStringLiteral("9903"));
    const QList<TeleskopFall> Faelle = {
        {"private telescope 2, statutory", 2, 1, "2/301/33/1/9901", "2/301/33/0/9901"},
        {"private telescope 10, statutory", 10, 1, "2/301/33/1/9901", "2/301/33/0/9901"},
        {"no private telescope, statutory", 0, 1, "2/301/33/1/9900", "2/301/33/0/9900"},
        // A private cost bearer never takes the telescope key.
        {"private telescope 2, private", 2, 2, "2/301/33/1/9902", "2/301/33/0/9902"},
        {"private telescope 10, private", 10, 2, "2/301/33/1/9902", "2/301/33/0/9902"},
    };
    for (const TeleskopFall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TTable P;
        P.SetDatabaseName(QStringLiteral("Daruze"));
        P.SetTableName(QStringLiteral("GZSPlanung.db"));
        P.SetFilter(QStringLiteral("Buchung=%1").arg(Buchung));
        P.SetFiltered(true);
        P.Open();
        // Each deletion is followed by a return to the first record, until the filtered set is
        // empty; stepping on after a deletion could skip one. The filter spares the records of
        // other bookings.
        for (P.First(); !P.IsEmpty(); P.First())
            P.Delete();
        for (const char* T : {"GZSPlanWahl.db", "ZaGZSPlanWahl.db"}) {
            TTable W;
            W.SetDatabaseName(QStringLiteral("Daruze"));
            W.SetTableName(QLatin1String(T));
            W.Open();
            W.EmptyTable();
        }
        // The case's cost bearer is given twice, for the laboratory and for the practice side, so
        // both tables pick their line by the same one.
        Saetze({{33, 301, F.KoTr, F.KoTr, F.TeleskopPrivat}});
        S->PlanWahlSetzen(false, true, false, false, false);
        EXPECT_EQ(Labor(), QStringList{F.Labor});
        EXPECT_EQ(Praxis(), QStringList{F.Praxis});
    }
}

TEST_F(OptionalePositionenTest, AFailureInThePracticePassLeavesBothTablesAndTheCursorsAsBefore)
{
    Saetze({{14, 101}, {25, 111}});
    WahlZeile("GZSPlanWahl.db", Buchung, 2, 101, 14, 1, QStringLiteral("0012"));
    // Closed on purpose: a run that needs this cursor must close it again even when it ends in an
    // exception, and Stand compares that.
    S->tblTmpJumbo.Close();
    const CursorStand Vorher = Stand();
    QStringList Schritte;
    // The hook gets the name of the table being worked on. It lets the laboratory table pass and
    // throws at the practice table, and the collected names prove that order.
    S->PlanWahlSchritt = [&Schritte](const QString& Tabelle) {
        Schritte << Tabelle;
        if (Tabelle.startsWith(QLatin1String("ZaGZS"), Qt::CaseInsensitive))
            throw Exception(QStringLiteral("Platte voll"));
    };
    EXPECT_THROW(S->PlanWahlSetzen(true, true, true, false, false), Exception);
    // The laboratory pass had written its rows when the practice pass failed.
    EXPECT_EQ(Schritte, QStringList({"GZSPlanWahl.db", "ZaGZSPlanWahl.db"}));
    EXPECT_EQ(Labor(), QStringList{"2/101/14/1/0012"});
    EXPECT_EQ(Praxis(), QStringList{});
    EXPECT_EQ(Stand(), Vorher);
    EXPECT_FALSE(S->Anzeige.Sanduhr);

    S->PlanWahlSchritt = nullptr;
    // With the hook gone the same session works again. The elective laboratory row 0012 was there
    // beforehand and still appears once, while the practice row 2190 is new.
    S->PlanWahlSetzen(false, false, true, false, false);
    EXPECT_EQ(Labor(), QStringList{"2/101/14/1/0012"});
    EXPECT_EQ(Praxis(), QStringList{"2/111/25/0/2190"});
}

TEST_F(OptionalePositionenTest, TheLevelAnewRemovesEveryKindAndAddsThoseTheBookingWants)
{
    // The typical-work take-over and the laboratory switch: a row chosen by
    // hand for a kind the booking no longer wants goes.
    Saetze({{14, 101}, {25, 111}});
    S->PlanWahlSetzen(true, true, true, false, false);
    BuchungSetzen({{"Funktion", false}, {"Aest", true}, {"Wahlpos", false}});
    // The qualified name runs the version of TPlanSitzung itself, even if the session's class
    // overrides it. It takes no switches and reads the wanted kinds from the booking, here
    // aesthetics alone, so one of three rows stays in each table.
    S->TPlanSitzung::PlanWahlSetzen();
    EXPECT_EQ(Labor(), QStringList{"2/101/14/1/1602"});
    EXPECT_EQ(Praxis(), QStringList{"2/111/25/0/2210"});
}

// ---------------------------------------------------------------------------
// FunAestUebernehmen

struct UebernahmeFall {
    const char* Name;
    // Art 1 is function and 2 is aesthetics, the reverse of the kind numbers in the line tables,
    // where 1 is aesthetics and 2 is function.
    int Art;
    bool Funktion, Aest;  // the booking's flags after the switch
    const char* Antwort;
    QString Frage;
    QStringList Saetze;     // "tooth/KoTr/KoTrPraxis/Funktion/Aest" afterwards
    QStringList Labor, Praxis;
    QStringList Aufrufe;
};

TEST_F(OptionalePositionenTest, FunAestUebernehmenAsksAndAppliesTheAnswer)
{
    const QString Loeschen2 = QStringLiteral("Funktionspositionen für die bestehende Planung löschen ?");
    const QString Loeschen1 = QStringLiteral("Ästhetikpositionen für die bestehende Planung löschen ?");
    const QString Aendern = QStringLiteral("Änderung für die bestehende Planung übernehmen ?");
    // Start: crowns 101 on 14 and 111 on 25 with every optional row, their
    // flags both false.
    const QStringList Unveraendert = {"14/1/1/False/False", "25/1/1/False/False"};
    const QStringList AlleLabor = {"2/101/14/1/0012", "2/101/14/1/0052", "2/101/14/1/1602"};
    const QStringList AllePraxis = {"2/101/14/0/0065", "2/111/25/0/2190", "2/111/25/0/2210"};
    // Yes copies both flags of the booking into the records, not just the one switched: "function
    // off, Yes" ends with False/True because the booking's Aest is true. No leaves flags and rows
    // alone and starts no costing.
    const QList<UebernahmeFall> Faelle = {
        {"function off, Yes", 1, false, true, "Yes", Loeschen2, {"14/1/1/False/True", "25/1/1/False/True"},
         {"2/101/14/1/0012", "2/101/14/1/1602"}, {"2/111/25/0/2190", "2/111/25/0/2210"}, {"SummenBerechnen"}},
        {"function off, No", 1, false, false, "No", Loeschen2, Unveraendert, AlleLabor, AllePraxis, {}},
        {"aesthetics off, Yes", 2, true, false, "Yes", Loeschen1, {"14/1/1/True/False", "25/1/1/True/False"},
         {"2/101/14/1/0012", "2/101/14/1/0052"}, {"2/101/14/0/0065", "2/111/25/0/2190"}, {"SummenBerechnen"}},
        {"aesthetics off, No", 2, false, false, "No", Loeschen1, Unveraendert, AlleLabor, AllePraxis, {}},
        // Switching on: Yes opens the per-tooth dialog and costs nothing.
        {"function on, Yes", 1, true, false, "Yes", Aendern, {"14/1/1/True/False", "25/1/1/True/False"}, AlleLabor,
         AllePraxis, {"cmPlanungAufZahnAnzeigenClick"}},
        {"function on, No", 1, true, false, "No", Aendern, Unveraendert, AlleLabor, AllePraxis, {}},
        {"aesthetics on, Yes", 2, false, true, "Yes", Aendern, {"14/1/1/False/True", "25/1/1/False/True"}, AlleLabor,
         AllePraxis, {"cmPlanungAufZahnAnzeigenClick"}},
    };
    Saetze({{14, 101}, {25, 111}});
    for (const UebernahmeFall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // Brings back the rows an earlier Yes removed; those still present are not doubled, as the
        // full lists expected below show.
        S->PlanWahlSetzen(true, true, true, false, false);
        BuchungSetzen({{"Funktion", F.Funktion}, {"Aest", F.Aest}});
        TTable P;
        P.SetDatabaseName(QStringLiteral("Daruze"));
        P.SetTableName(QStringLiteral("GZSPlanung.db"));
        P.Open();
        // An earlier Yes left its flags in the records. They go back to false here, so that
        // "Unveraendert" is true for each No case.
        for (P.First(); !P.Eof(); P.Next()) {
            P.Edit();
            P.FieldByName(QStringLiteral("Funktion")).SetAsBoolean(false);
            P.FieldByName(QStringLiteral("Aest")).SetAsBoolean(false);
            P.Post();
        }
        // Cleared after the preparation, so that the calls and messages compared below come from
        // FunAestUebernehmen alone.
        Calls.clear();
        TestResponder().Reset();
        ExpectQuestion(QLatin1String(F.Antwort), F.Frage);
        S->FunAestUebernehmen(F.Art);
        EXPECT_EQ(MsgTexts(), QStringList{F.Frage});
        ExpectBeep(TBeepKind::Warning);
        EXPECT_EQ(PlanSaetze(), F.Saetze);
        EXPECT_EQ(Labor(), F.Labor);
        EXPECT_EQ(Praxis(), F.Praxis);
        EXPECT_EQ(Calls, F.Aufrufe);
    }
}

TEST_F(OptionalePositionenTest, AllOnSwitchingAestheticsOnAddsEveryAestheticLineInBothTablesAndCosts)
{
    Saetze({{14, 101}, {25, 111}, {16, 101, 1, 1, 0, 1}});
    BuchungSetzen({{"Aest", true}});
    // Unlike Yes, which opens the dialog for the single teeth, All writes the lines at once and
    // therefore has to cost afterwards. The tables start without rows here, so each row found was
    // added by this answer.
    ExpectQuestion(QStringLiteral("All"), QStringLiteral("Änderung für die bestehende Planung übernehmen ?"));
    S->FunAestUebernehmen(2);
    EXPECT_EQ(Labor(), QStringList{"2/101/14/1/1602"});
    EXPECT_EQ(Praxis(), QStringList{"2/111/25/0/2210"});
    EXPECT_EQ(PlanSaetze(), QStringList({"14/1/1/False/True", "25/1/1/False/True"}));
    // Level 1 keeps its record as it was.
    EXPECT_EQ(PlanSaetze(1), QStringList{"16/1/1/False/False"});
    EXPECT_EQ(Calls, QStringList{"SummenBerechnen"});
}

TEST_F(OptionalePositionenTest, SwitchingOffWithoutBillingCostsNothing)
{
    Saetze({{14, 101}});
    // Puts the function row there first; otherwise the empty list expected after the removal would
    // prove nothing.
    S->PlanWahlSetzen(true, false, false, false, false);
    // With both boxes off the answer Yes still removes the rows, but no costing run follows. With
    // billing on, the same answer ends in SummenBerechnen.
    BuchungSetzen({{"Funktion", false}, {"Labor", false}, {"Praxis", false}});
    Calls.clear();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Funktionspositionen"));
    S->FunAestUebernehmen(1);
    EXPECT_EQ(Labor(), QStringList{});
    EXPECT_EQ(Laeufe(), 0);
}
