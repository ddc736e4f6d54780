// Plan levels: the level list with its marks, the supplement record stored
// and loaded, the level switch and the practice fee across arrangements.
#include "tests/programsupport/PlanFixture.h"

#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"

#include <gtest/gtest.h>

namespace {
// Character 9 is the horizontal tab, which parts the visible name from the level number in a list
// entry, as in "Befund *", tab, "0".
const QChar Tab(9);

using Werte = std::vector<std::pair<const char*, QVariant>>;

// Appends and posts one row through a table object of its own, so the session's cursors do not
// move. A session table that has to see the row must be refreshed or searched afterwards, as SetUp
// does for tblBuchung.
void Zeile(const char* Tabelle, const Werte& Felder)
{
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QLatin1String(Tabelle));
    T.Open();
    T.Append();
    for (const auto& [Name, Wert] : Felder)
        T.FieldByName(QLatin1String(Name)).SetValue(Wert);
    T.Post();
}

// The real level operations; the later parts' operations are recorded.
class EbenenSitzung : public TPlanSitzung {
public:
    // Holds the names of the overridden operations in the order they ran, with the level or
    // laboratory where one is passed. Tests clear it just before the action they examine.
    QStringList Calls;
    void NachrichtenVerarbeiten() override {}
    // Recorded before the real load runs, so the list keeps the order of calls even if the load
    // itself calls other recorded operations.
    void BuchZusLaden(int Ebene) override
    {
        Calls << QStringLiteral("BuchZusLaden(%1)").arg(Ebene);
        TPlanSitzung::BuchZusLaden(Ebene);
    }
    // Only recorded: the call writes no standard-care records, so level 1 stays empty unless a
    // test inserts rows for it.
    void RegelversorgungUebernehmen() override { Calls << QStringLiteral("RegelversorgungUebernehmen"); }
    void ErlaubteZaehneSetzen() override { Calls << QStringLiteral("ErlaubteZaehneSetzen"); }
    void ZahnschemaNeuZeichnen() override { Calls << QStringLiteral("ZahnschemaNeuZeichnen"); }
    void SummenBerechnen() override { Calls << QStringLiteral("SummenBerechnen"); }
    void UndoLeeren() override { Calls << QStringLiteral("UndoLeeren"); }
    void PlanWahlSetzen() override { Calls << QStringLiteral("PlanWahlSetzen"); }
    void GruppenLeistePhotoFuellen() override { Calls << QStringLiteral("GruppenLeistePhotoFuellen"); }
    void LaborAnzeigen() override { Calls << QStringLiteral("LaborAnzeigen"); }
    void LaborWechseln(const QString& Labor) override { Calls << QStringLiteral("LaborWechseln(%1)").arg(Labor); }
    // Fixed bytes let a test compare the stored picture exactly. The real drawing is reached by
    // the qualified call TPlanSitzung::SchemaBild().
    QByteArray SchemaBild() override { return QByteArrayLiteral("BM-Bild"); }
};

// Gives each test a session with one voucher and booking 40, which starts on level 2. Tests change
// the booking with Setzen, store and load levels with BuchZusSpeichern and BuchZusLaden, or go
// through the level list with EbeneWaehlen. They then check the fields, the display state and the
// recorded calls.
class PlanLevelTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    std::unique_ptr<EbenenSitzung> S;

    // The order matters: the base fixture comes first, then the host and the data path, and only
    // then the session that works on them. The calls are cleared after Erstellen so that nothing
    // recorded during creation shows up in a test.
    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenHost();
        Settings.DatenPfad = DataDir();
        Settings.MehrLaborModus = false;
        S = std::make_unique<EbenenSitzung>();
        S->Erstellen();
        S->Calls.clear();
        // A voucher for the level's price groups and insurer share.
        H->tblBelege.Append();
        // The two price groups start with different values, 1 and 2, so a mix-up of the two would
        // show.
        H->tblBelege.FieldByName(QStringLiteral("Preis")).SetAsInteger(1);
        H->tblBelege.FieldByName(QStringLiteral("PreisPrivat")).SetAsInteger(2);
        H->tblBelege.FieldByName(QStringLiteral("PatAnteil")).SetAsFloat(0);
        H->tblBelege.Post();
        Zeile("BUCHUNG.DB", {{"Buchungs-Nr", 40}, {"PatientenName", "Erika Muster"}, {"Arbeitsart", "Krone"},
                             {"PlanungNr", 2}, {"KoTr", 3}, {"Labor", true}, {"Praxis", true}});
        // The row was written through another table object, so the session's table is refreshed
        // before the search. FindKey then puts the cursor on booking 40, the record that B, Setzen
        // and the level operations work on.
        S->tblBuchung.Refresh();
        EXPECT_TRUE(S->tblBuchung.FindKey({40}));
    }
    void TearDown() override
    {
        // The session goes before the base fixture is torn down, because it works on the host's
        // tables.
        S.reset();
        PlanSessionTest::TearDown();
    }
    // Returns the field of the table's current record, so the value follows the cursor. Writing
    // through it needs a preceding Edit or Append.
    TField& B(const char* Name) { return S->tblBuchung.FieldByName(QLatin1String(Name)); }
    TField& V(const char* Name) { return H->tblBelege.FieldByName(QLatin1String(Name)); }
    // Changes the booking in one edit and posts it, so the table is back in browse state for the
    // next operation.
    void Setzen(const Werte& Felder)
    {
        S->tblBuchung.Edit();
        for (const auto& [Name, Wert] : Felder)
            B(Name).SetValue(Wert);
        S->tblBuchung.Post();
    }
    // Imitates a user's choice in the level list: the number is put into the booking under edit,
    // the box is marked as modified, and the close-up handler runs.
    void EbeneWaehlen(int Ebene)
    {
        S->tblBuchung.Edit();
        B("PlanungNr").SetAsInteger(Ebene);
        S->Anzeige.cbPlanungNr.Modified = true;
        S->cbPlanungNrCloseUp();
        // The handler may already have posted the booking. A second Post is made only if the edit
        // is still open.
        if (S->tblBuchung.State() != dsBrowse)
            S->tblBuchung.Post();
    }
};

TEST_F(PlanLevelTest, TheLevelListMarksExactlyTheLevelsWithPlanRecordsAndASupplementRecord)
{
    for (int Ebene : {0, 2, 3})
        Zeile("GZSPlanung.db", {{"Buchung", 40}, {"PlanungNr", Ebene}, {"Zahn", 16}, {"Planung", 5}, {"Jumbo", 1}});
    // Level 3 has records but no supplement record; level 4 a supplement but no records.
    for (int Ebene : {0, 2, 4})
        Zeile("BUCHZUS.DB", {{"Buchungs-Nr", 40}, {"PlanungNr", Ebene}});
    // Another booking's records mark nothing here.
    Zeile("GZSPlanung.db", {{"Buchung", 41}, {"PlanungNr", 1}, {"Zahn", 16}, {"Planung", 5}, {"Jumbo", 1}});
    // The row for booking 41 on level 1 would mark "Regelversorgung" if the lookup compared the
    // level without the booking number.
    Zeile("BUCHZUS.DB", {{"Buchungs-Nr", 41}, {"PlanungNr", 1}});

    S->PlanungNrListeAktualisieren();
    // Booking 40 has plan rows on levels 0, 2 and 3 and supplement rows on 0, 2 and 4. Only 0 and
    // 2 are in both sets, so only "Befund" and "1.Therapieplan" carry the asterisk.
    const QStringList Erwartet = {QStringLiteral("Befund *") + Tab + "0",
                                  QStringLiteral("Regelversorgung") + Tab + "1",
                                  QStringLiteral("1.Therapieplan *") + Tab + "2",
                                  QStringLiteral("2.Therapieplan") + Tab + "3",
                                  QStringLiteral("3.Therapieplan") + Tab + "4",
                                  QStringLiteral("4.Therapieplan") + Tab + "5"};
    EXPECT_EQ(S->Anzeige.cbPlanungNr.Items, Erwartet);
    // The search cursor is left without a range.
    S->tblPlanSuch.First();
    // Three plan rows belong to booking 40 and one to booking 41. A range left on the cursor would
    // give a smaller count.
    EXPECT_EQ(S->tblPlanSuch.RecordCount(), 4);

    // An open list keeps its items.
    S->Anzeige.cbPlanungNrOffen = true;
    // The items are emptied by hand, so any refill while the list is open would be noticed.
    S->Anzeige.cbPlanungNr.Items.clear();
    S->PlanungNrListeAktualisieren();
    EXPECT_TRUE(S->Anzeige.cbPlanungNr.Items.isEmpty());
}

TEST_F(PlanLevelTest, TheSupplementRecordCarriesEveryLevelFieldFromBookingAndVoucherAndBack)
{
    // The numbers differ from field to field, 4 to 7 for the KoTr group and 21 to 24 for the
    // pictures, so two swapped fields cannot pass.
    const Werte Stufe2 = {{"Arbeitsart", "Brücke"}, {"KoTr", 4},         {"KoTrPrivat", 5},     {"KoTrPraxis", 6},
                          {"KoTrPraxisPrivat", 7},   {"Photo1", 21},      {"Photo2", 22},        {"Photo3", 23},
                          {"Photo4", 24},            {"Funktion", true},  {"Aest", true},        {"Wahlpos", true},
                          {"LaborNr", ""},           {"ZaHonorar", 123.45}};
    Setzen(Stufe2);
    // Price groups and insurer share come from the voucher, not the booking, so they are set there
    // before level 2 is stored.
    H->tblBelege.Edit();
    V("Preis").SetAsInteger(3);
    V("PreisPrivat").SetAsInteger(4);
    V("PatAnteil").SetAsFloat(2);
    H->tblBelege.Post();
    S->BuchZusSpeichern(2);

    // Every value changed, then level 2 loaded again.
    Setzen({{"Arbeitsart", "Prothese"}, {"KoTr", 1}, {"KoTrPrivat", 1}, {"KoTrPraxis", 1}, {"KoTrPraxisPrivat", 1},
            {"Photo1", 1}, {"Photo2", 1}, {"Photo3", 1}, {"Photo4", 1}, {"Funktion", false}, {"Aest", false},
            {"Wahlpos", false}, {"ZaHonorar", 9.0}});
    H->tblBelege.Edit();
    V("Preis").SetAsInteger(1);
    V("PreisPrivat").SetAsInteger(1);
    V("PatAnteil").SetAsFloat(0);
    H->tblBelege.Post();
    // The two global price groups are moved off the stored 3 and 4 as well, so the load has to set
    // them again along with the voucher.
    KassePreis = PrivatPreis = 1;
    S->BuchZusLaden(2);
    EXPECT_EQ(S->tblBuchung.State(), dsBrowse);
    // Compared as text, so a field that returns another number type than the one written still
    // matches, and an empty text matches a null value.
    for (const auto& [Name, Wert] : Stufe2)
        EXPECT_EQ(B(Name).Value().toString(), Wert.toString()) << Name;
    EXPECT_EQ(KassePreis, 3);
    EXPECT_EQ(PrivatPreis, 4);
    EXPECT_EQ(V("Preis").AsInteger(), 3);
    EXPECT_EQ(V("PreisPrivat").AsInteger(), 4);
    EXPECT_EQ(V("PatAnteil").AsInteger(), 2);
}

// Each level names its laboratory: a switch to a level of another
// laboratory takes that laboratory's number, shows it and switches the
// catalogue and the group bar to it; a level of the same laboratory does not.
TEST_F(PlanLevelTest, ALevelOfAnotherLaboratorySwitchesTheCatalogueToIt)
{
    // Level 1 holds a plan, so the switch to a therapy plan offers no
    // standard care on level 1 first.
    PlanSaetzeEinfuegen(40, {{1, 11, 1, 11, 1}});
    // BuchZusSpeichern stores the booking's present laboratory under the given level. Level 1
    // therefore gets the empty number and levels 2 and 3 get "3", which the booking still holds
    // when the steps begin.
    Setzen({{"LaborNr", ""}});
    S->BuchZusSpeichern(1);
    Setzen({{"LaborNr", "3"}});
    S->BuchZusSpeichern(2);
    Setzen({{"LaborNr", "3"}});
    S->BuchZusSpeichern(3);
    const struct {
        int Ebene;
        // From "3", level 1 changes to the empty number, level 2 back to "3", level 3 keeps "3"
        // and so switches nothing, and the last step returns to empty. An empty number gives the
        // catalogue name "Labor", number 3 gives "Labor3".
        const char* LaborNr;
        const char* Wechsel;  // nullptr: no switch
    } Schritte[] = {{1, "", "Labor"}, {2, "3", "Labor3"}, {3, "3", nullptr}, {1, "", "Labor"}};
    for (const auto& Schritt : Schritte) {
        SCOPED_TRACE(Schritt.Ebene);
        S->Calls.clear();
        EbeneWaehlen(Schritt.Ebene);
        EXPECT_EQ(B("LaborNr").AsString(), QString::fromLatin1(Schritt.LaborNr));
        // Of the recorded names only LaborAnzeigen and LaborWechseln contain "Labor", so the
        // filter drops the other calls of the level switch and keeps the order of these two.
        const QStringList Wechsel = S->Calls.filter(QStringLiteral("Labor"));
        if (Schritt.Wechsel)
            EXPECT_EQ(Wechsel, QStringList({QStringLiteral("LaborAnzeigen"),
                                            QStringLiteral("LaborWechseln(%1)").arg(QLatin1String(Schritt.Wechsel))}));
        else
            EXPECT_TRUE(Wechsel.isEmpty()) << Wechsel.join(' ').toStdString();
        EXPECT_EQ(S->Calls.contains(QStringLiteral("GruppenLeistePhotoFuellen")), Schritt.Wechsel != nullptr);
    }
}

TEST_F(PlanLevelTest, EmptyStoredValuesFollowTheirRules)
{
    struct Fall {
        const char* Name;
        Werte Gespeichert;          // the supplement row of level 3
        Werte Vorher;               // the booking before loading
        const char* Feld;
        QVariant Erwartet;
    };
    const Fall Faelle[] = {
        {"an empty kind of work leaves the booking's", {{"Arbeitsart", ""}}, {{"Arbeitsart", "Krone"}}, "Arbeitsart",
         "Krone"},
        {"an empty fee leaves the booking's", {}, {{"ZaHonorar", 55.5}}, "ZaHonorar", 55.5},
        {"a stored fee replaces the booking's", {{"ZaHonorar", 12.0}}, {{"ZaHonorar", 55.5}}, "ZaHonorar", 12.0},
        {"an empty picture empties the booking's", {{"Photo1", QVariant()}}, {{"Photo1", 7}}, "Photo1", QVariant()},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TTable Z;
        Z.SetDatabaseName(QStringLiteral("Daruze"));
        Z.SetTableName(QStringLiteral("BUCHZUS.DB"));
        Z.Open();
        // The cases share the key 40, 3, so the row of the case before is removed first. Otherwise
        // its values could be loaded in place of this case's.
        if (Z.FindKey({40, 3}))
            Z.Delete();
        Werte Zus = {{"Buchungs-Nr", 40}, {"PlanungNr", 3}};
        // The key fields come first and the case's own fields are added. With an empty list, as in
        // the empty fee case, ZaHonorar is not written at all and the booking's 55.5 must remain.
        Zus.insert(Zus.end(), F.Gespeichert.begin(), F.Gespeichert.end());
        Zeile("BUCHZUS.DB", Zus);
        Setzen(F.Vorher);
        S->BuchZusLaden(3);
        EXPECT_EQ(B(F.Feld).Value(), F.Erwartet);
    }
}

TEST_F(PlanLevelTest, PriceGroupsFollowOnlyWhenBothAreStoredAndOneDiffers)
{
    struct Fall {
        const char* Name;
        // An invalid QVariant stands for a column left empty in the supplement row.
        QVariant Preis, PreisPrivat, Kassenant;
        int KasseErwartet, PrivatErwartet;
        double AnteilErwartet;
    };
    // Voucher and globals start at 1 and 2. A stored 1 and 5 is taken over because the second
    // differs, while a lone 7 is ignored although it differs from 1. The insurer share follows by
    // itself: 3.0 arrives with both price groups empty.
    const Fall Faelle[] = {
        {"both set, one different", 1, 5, QVariant(), 1, 5, 0},
        {"only one stored", 7, QVariant(), QVariant(), 1, 2, 0},
        {"both equal to the voucher's", 1, 2, QVariant(), 1, 2, 0},
        {"a different insurer share", QVariant(), QVariant(), 3.0, 1, 2, 3},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TTable Z;
        Z.SetDatabaseName(QStringLiteral("Daruze"));
        Z.SetTableName(QStringLiteral("BUCHZUS.DB"));
        Z.Open();
        if (Z.FindKey({40, 3}))
            Z.Delete();
        Zeile("BUCHZUS.DB", {{"Buchungs-Nr", 40}, {"PlanungNr", 3}, {"Preis", F.Preis}, {"PreisPrivat", F.PreisPrivat},
                             {"Kassenant", F.Kassenant}});
        // If the case before left the voucher open for editing, its pending values are dropped, so
        // each case starts from 1, 2 and 0.
        if (H->tblBelege.State() != dsBrowse)
            H->tblBelege.Cancel();
        H->tblBelege.Edit();
        V("Preis").SetAsInteger(1);
        V("PreisPrivat").SetAsInteger(2);
        V("PatAnteil").SetAsFloat(0);
        H->tblBelege.Post();
        // These globals outlive a case and would otherwise carry the 5 of the first one into the
        // next.
        KassePreis = 1;
        PrivatPreis = 2;
        S->BuchZusLaden(3);
        EXPECT_EQ(KassePreis, F.KasseErwartet);
        EXPECT_EQ(PrivatPreis, F.PrivatErwartet);
        EXPECT_EQ(V("Preis").AsInteger(), F.KasseErwartet);
        EXPECT_EQ(V("PreisPrivat").AsInteger(), F.PrivatErwartet);
        EXPECT_DOUBLE_EQ(V("PatAnteil").AsFloat(), F.AnteilErwartet);
    }
}

TEST_F(PlanLevelTest, ALevelWithoutSupplementRecordEmptiesTheFourPicturesAndKeepsTheRest)
{
    Setzen({{"Photo1", 1}, {"Photo2", 2}, {"Photo3", 3}, {"Photo4", 4}, {"KoTr", 9}});
    // The test writes no supplement row for level 5, so the load finds none. The pictures must
    // then become null, while KoTr keeps its 9.
    S->BuchZusLaden(5);
    for (const char* N : {"Photo1", "Photo2", "Photo3", "Photo4"})
        EXPECT_TRUE(B(N).IsNull()) << N;
    EXPECT_EQ(B("KoTr").AsInteger(), 9);
    EXPECT_EQ(S->tblBuchung.State(), dsBrowse);
}

TEST_F(PlanLevelTest, ChoosingTheSecondTherapyPlanWithoutStandardCareOffersItOnLevelOneFirst)
{
    EbeneWaehlen(3);
    // Level 3 is loaded first, then the detour loads level 1 and takes the standard care there.
    // Level 3 is loaded again before its own takeover, and redrawing, totals and emptying the undo
    // list come last, once the level is final.
    EXPECT_EQ(S->Calls, QStringList({"BuchZusLaden(3)", "ErlaubteZaehneSetzen", "BuchZusLaden(1)",
                                     "RegelversorgungUebernehmen", "BuchZusLaden(3)", "RegelversorgungUebernehmen",
                                     "ZahnschemaNeuZeichnen", "SummenBerechnen", "UndoLeeren"}));
    EXPECT_EQ(S->AktuelleEbene(), 3);
    EXPECT_TRUE(S->SummenVeraltet);
    EXPECT_TRUE(S->Anzeige.btnSumme.RoteSchrift);
    EXPECT_FALSE(S->Anzeige.pnlEasyClick.Visible);
    EXPECT_TRUE(S->Anzeige.btnVezIrudu.Enabled);

    // With standard-care records the detour is not taken.
    Zeile("GZSPlanung.db", {{"Buchung", 40}, {"PlanungNr", 1}, {"Zahn", 16}, {"Planung", 5}, {"Jumbo", 1}});
    // Cleared so that the calls of the first switch, which did take the detour, are not counted
    // here.
    S->Calls.clear();
    EbeneWaehlen(4);
    EXPECT_EQ(S->Calls.mid(0, 3), QStringList({"BuchZusLaden(4)", "ErlaubteZaehneSetzen", "RegelversorgungUebernehmen"}));

    // Changed findings take it again: the standard care follows the findings.
    S->BefundGeaendert = true;
    // Level 1 has a plan row by now, so only the changed findings can cause the detour this time.
    S->Calls.clear();
    EbeneWaehlen(3);
    EXPECT_EQ(S->Calls.mid(0, 5), QStringList({"BuchZusLaden(3)", "ErlaubteZaehneSetzen", "BuchZusLaden(1)",
                                               "RegelversorgungUebernehmen", "BuchZusLaden(3)"}));
}

// A finding taken back by the undo button changes the findings as much as
// one placed: the next therapy level takes the standard care again. A plan
// record taken back does not.
TEST_F(PlanLevelTest, AFindingTakenBackByUndoTakesTheStandardCareAgain)
{
    // With a plan row on level 1, missing standard care is ruled out as a reason for the detour.
    // Only BefundGeaendert can still bring it about.
    Zeile("GZSPlanung.db", {{"Buchung", 40}, {"PlanungNr", 1}, {"Zahn", 16}, {"Planung", 5}, {"Jumbo", 1}});
    // Level 2 stands for a plan record and level 0 for a finding.
    for (const int Ebene : {2, 0}) {
        SCOPED_TRACE(Ebene);
        // Placed and stored: the undo still holds it, the findings count as unchanged.
        const int Counter = PlanSaetzeEinfuegen(40, {{Ebene, 15, -2, 2, 15}});
        // Counter ties the undo entry to the row just inserted, and the same number is used below
        // to look for that row.
        S->UndoListe.push_back({S->UndoSchritt + 1, 40, Ebene, 15, Counter});
        // Cleared right before the undo, so a changed state seen afterwards can only come from
        // taking the record back.
        S->BefundGeaendert = false;
        S->cmLastPlanUndoClick();
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSPlanung.db"));
        T.Open();
        // The row must really be gone from the table. Without this check, the level 2 case would
        // also pass if the undo did nothing.
        EXPECT_FALSE(T.Locate(QStringLiteral("Counter"), Counter, {}));
        S->Calls.clear();
        EbeneWaehlen(3);
        // The comparison covers both directions: level 1 must be loaded after a finding was undone
        // and must not be after a plan record was.
        EXPECT_EQ(S->Calls.contains(QStringLiteral("BuchZusLaden(1)")), Ebene == 0)
            << S->Calls.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(PlanLevelTest, ChoosingBefundShowsTheFindingsPanelAndDisablesVezIrudu)
{
    // The button and its mode are switched on beforehand, so the test shows that choosing level 0
    // ends the mode as well as disabling the button.
    S->Anzeige.btnVezIrudu.Checked = true;
    S->Anzeige.VezIruduModus = true;
    EbeneWaehlen(0);
    EXPECT_TRUE(S->Anzeige.Panel4.Visible);
    EXPECT_TRUE(S->Anzeige.pnlEasyClick.Visible);
    EXPECT_FALSE(S->Anzeige.btnVezIrudu.Enabled);
    EXPECT_FALSE(S->Anzeige.VezIruduModus);
    EXPECT_EQ(S->Anzeige.GewaehlteGruppePhoto, 15);
    EXPECT_TRUE(S->Anzeige.cbPlanungNrWeiter);
    // Level 0 never takes the standard-care detour.
    EXPECT_FALSE(S->Calls.contains(QStringLiteral("BuchZusLaden(1)")));
}

TEST_F(PlanLevelTest, WithFixedAllowancesTheAmountsPanelKeepsItsVisibilityOnALevelChange)
{
    SetParam(H->tblParam, "Festkosten", 1);
    // Hidden before the switch, so a level change that showed the panel would be noticed. With
    // Festkosten set to 1, btnFestkosten is shown and lblKasse is hidden.
    S->Anzeige.gbBetraege.Visible = false;
    Setzen({{"Labor", true}, {"Praxis", true}});
    EbeneWaehlen(2);
    EXPECT_FALSE(S->Anzeige.gbBetraege.Visible);
    EXPECT_TRUE(S->Anzeige.btnFestkosten.Visible);
    EXPECT_FALSE(S->Anzeige.lblKasse.Visible);
}

TEST_F(PlanLevelTest, ATypedPracticeFeeIsNoLongerWipedByEveryArrangementOnlyByTurningThePracticeSwitchOff)
{
    Setzen({{"Praxis", false}, {"ZaHonorar", 80.0}});
    S->KopfbereichAnpassen();   // a tab change
    EXPECT_DOUBLE_EQ(B("ZaHonorar").AsFloat(), 80.0);
    EXPECT_FALSE(S->Anzeige.edPraxis.ReadOnly);
    // A level switch with its supplement record keeps it too.
    S->BuchZusSpeichern(3);
    // Level 3 was stored with the fee of 80, so the load finds a fee in the supplement row and the
    // booking still shows 80 afterwards.
    EbeneWaehlen(3);
    EXPECT_DOUBLE_EQ(B("ZaHonorar").AsFloat(), 80.0);

    Setzen({{"Praxis", true}});
    // This arrangement is needed for the last step: it lets the session see the practice switch
    // on, so that the next one meets a change from on to off.
    S->KopfbereichAnpassen();
    EXPECT_TRUE(S->Anzeige.edPraxis.ReadOnly);
    EXPECT_DOUBLE_EQ(B("ZaHonorar").AsFloat(), 80.0);
    Setzen({{"Praxis", false}});
    S->KopfbereichAnpassen();   // the first arrangement after on -> off
    EXPECT_DOUBLE_EQ(B("ZaHonorar").AsFloat(), 0.0);
}

// Another station holding BUCHZUS.DB in a write transaction until told.
QUORBEL_CHILD_ENTRY(SupplementWriteHolder)
{
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Args.value(0));
    Db.Open();
    Db.StartTransaction();
    // The lock is taken inside the open transaction and stays until the rollback.
    Db.LockTableForWrite(QStringLiteral("BUCHZUS.DB"));
    // Sent only once the lock is held, so the parent cannot try its save too early.
    ChildSay(QStringLiteral("holding"));
    // Waits for a line from the parent, which keeps the lock in place for the whole of the
    // parent's save.
    ChildHear();
    // Rolled back, so this process leaves nothing behind in the table.
    Db.Rollback();
    return 0;
}

TEST_F(PlanLevelTest, ARefusedSupplementPostIsNoLongerIgnoredItShowsTheEnginesErrorAndKeepsTheValues)
{
    Zeile("BUCHZUS.DB", {{"Buchungs-Nr", 40}, {"PlanungNr", 2}, {"Arbeitsart", "Alt"}});
    Setzen({{"Arbeitsart", "Neu"}});
    ChildProcess Andere;
    ASSERT_TRUE(Andere.Start(QStringLiteral("SupplementWriteHolder"), {DataDir()}));
    // The save may start only after the child reports its lock. Without this wait the post could
    // succeed and the test would check nothing.
    ASSERT_EQ(Andere.ReadLine(20000), QStringLiteral("holding")) << Andere.StandardError().toStdString();
    // The expected message is set up before the save, because it appears while BuchZusSpeichern is
    // still running.
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("BUCHZUS"));
    S->BuchZusSpeichern(2);
    // Lets the child go on to its rollback, after which the stored row can be read without the
    // other station's lock.
    Andere.WriteLine(QStringLiteral("end"));
    EXPECT_EQ(B("Arbeitsart").AsString(), QStringLiteral("Neu"));
    // After the refused post the supplement table must not stay in edit or insert state, or the
    // next level operation would start on a half-finished record.
    EXPECT_EQ(S->tblBuchZus.State(), dsBrowse);
    TTable Z;
    Z.SetDatabaseName(QStringLiteral("Daruze"));
    Z.SetTableName(QStringLiteral("BUCHZUS.DB"));
    Z.Open();
    // Read through a fresh table object, so the check sees the stored row and not a value kept in
    // the session's cursor. It must still say "Alt", while the booking keeps "Neu".
    ASSERT_TRUE(Z.FindKey({40, 2}));
    EXPECT_EQ(Z.FieldByName(QStringLiteral("Arbeitsart")).AsString(), QStringLiteral("Alt"));
}
TEST_F(PlanLevelTest, StoringTheFindingsLevelKeepsTheChartPictureInTheBookingWhenFindingsStartTheBooking)
{
    // With 0 as the preset level, a booking starts with its findings, which is the condition for
    // keeping the picture.
    SetParam(H->tblParam2, "VorgabePlanungNr", 0);
    S->Anzeige.AktiveSeite = TPlanSeite::tshZahnschemaPhoto;
    // Storing level 2 comes first as the counter-check: the same settings must leave the booking
    // without a picture until level 0 is stored.
    S->BuchZusSpeichern(2);
    EXPECT_FALSE(B("GrafikVorhanden").AsBoolean());
    S->BuchZusSpeichern(0);
    EXPECT_TRUE(B("GrafikVorhanden").AsBoolean());
    EXPECT_EQ(B("ZahnschemaPhoto").Value().toByteArray(), QByteArrayLiteral("BM-Bild"));
    EXPECT_EQ(S->tblBuchung.State(), dsBrowse);
}

TEST_F(PlanLevelTest, TheChartPictureIsStoredAsABmpFileImage)
{
    // The qualified name bypasses the override in EbenenSitzung, which would only return the fixed
    // text. A BMP file begins with "BM" and has a 14-byte file header followed by an info header
    // of commonly 40 bytes, hence the minimum of 54.
    const QByteArray Bild = S->TPlanSitzung::SchemaBild();
    ASSERT_GE(Bild.size(), 54);
    EXPECT_EQ(Bild.left(2), QByteArrayLiteral("BM"));
}
}  // namespace
