// The plan screen's keys, its tooth menu with the per-tooth planning dialog,
// the catalogue editor opened from the bars and the calculated jumbo names.
#include "tests/programsupport/PlanFixture.h"

#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "tests/support/MsgScript.h"
#include "tests/support/QtPrint.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {
// Sits between the recording session and the real one. It brings back the real bar preparation and
// the real filling of the findings bar, because these tests look at the resulting buttons, and
// keeps the remaining bar as a mere log entry.
class MenueSitzung : public RecordingSession {
public:
    explicit MenueSitzung(TZahnschemaPhoto* C) : RecordingSession(C) {}
    // Names TPlanSitzung directly in order to skip the recording base class. Calling the direct
    // base here would not guarantee that the real bars are built.
    void LeistenVorbereiten() override { TPlanSitzung::LeistenVorbereiten(); }
    void BefundLeistenFuellen() override
    {
        // The list is attached after construction, so the pointer can still be null and has to be
        // checked. The real filling runs either way.
        if (Calls)
            *Calls << QStringLiteral("BefundLeistenFuellen");
        TPlanSitzung::BefundLeistenFuellen();
    }
    // Only logs and does not call the base, so that bar stays unfilled in these tests.
    void VezIruduLeisteFuellen() override
    {
        if (Calls)
            *Calls << QStringLiteral("VezIruduLeisteFuellen");
    }
};

// The per-tooth planning dialog as the tooth menu uses it.
class ZahnPlanungDouble : public TZahnPlanungDialog {
public:
    // A copy of the presets of the latest call. It is overwritten each time, so a test has to look
    // at it before it triggers the dialog again.
    TZahnPlanungVorgaben Erhalten;
    // Used without a null check by the methods below, so the factory must set it before it hands
    // the dialog over.
    QStringList* Protokoll = nullptr;
    // Cancel stands for a dialog that reports no change. A test sets mrOk to act out a changed
    // plan.
    int Ergebnis = mrCancel;
    void Vorbereiten(const TZahnPlanungVorgaben& V) override
    {
        Erhalten = V;
        *Protokoll << QStringLiteral("Vorbereiten");
    }
    void FilterAus() override { *Protokoll << QStringLiteral("FilterAus"); }
    // Returns at once without opening a window. The call appears in the log as "Execute", which is
    // the name the expected lists use.
    int ShowModal() override
    {
        *Protokoll << QStringLiteral("Execute");
        return Ergebnis;
    }
};

// Passes the presets out to a variable of the test, so they can be read whatever happens to the
// dialog after the call.
class EditorDouble : public TSymbolEditorDialog {
public:
    // Must point at a living optional before Vorbereiten runs. An optional that is still empty
    // afterwards means the editor was never prepared.
    std::optional<TSymbolEditorVorgaben>* Ziel = nullptr;
    void Vorbereiten(const TSymbolEditorVorgaben& V) override { *Ziel = V; }
    int ShowModal() override { return mrOk; }
};
}  // namespace

// Runs the key and menu tests on a MenueSitzung in place of the fixture's usual session. The chart
// belongs to this class, the session gets only its raw pointer.
class KeysMenuTest : public PlanSessionTest {
protected:
    std::unique_ptr<TZahnschemaPhoto> Chart = std::make_unique<TZahnschemaPhoto>();
    MenueSitzung* S = nullptr;
    int Buchung = 0;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        OpenHost();
        Settings.DatenPfad = DataDir();
        Settings.ProgramPath = Tree.ProgramDir();
        Settings.MehrLaborModus = false;
        Session = std::make_unique<MenueSitzung>(Chart.get());
        // The cast is valid because Session was filled with a MenueSitzung just above. S is only a
        // typed view of it and becomes invalid when Session is replaced or reset.
        S = static_cast<MenueSitzung*>(Session.get());
        // Has to come before Erstellen, which runs with recording switched on. Clearing the list
        // afterwards removes what creation logged, so the tests can compare Calls from its first
        // entry.
        S->Calls = &Calls;
        S->Erstellen();
        Calls.clear();
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"), 0, 2);
    }
    void TearDown() override
    {
        // Both flags are global and outlive the fixture. Left set, they would make Esc stop a test
        // run in later tests where it should close the screen.
        TestRunActive = false;
        TestRunStop = false;
        PlanSessionTest::TearDown();
    }
};

// ---------------------------------------------------------------------------
// Keys

TEST_F(KeysMenuTest, EachStepOfTheKeyHandlingInItsOrder)
{
    const TShiftState Keine, Shift(ssShift), Ctrl(ssCtrl), Alt(ssAlt);
    // Page, key, modifiers and kind of focus go in. The action and whether the key counts as used
    // up are expected back.
    struct Fall {
        const char* Name;
        TPlanSeite Seite;
        int Key;
        TShiftState Mod;
        TFokusArt Fokus;
        TTastenAktion Aktion;
        bool Verbraucht;
    };
    const auto Planung = TPlanSeite::tshZahnschemaPhoto, Kreuz = TPlanSeite::tshZahnkreuz;
    const auto Sonst = TFokusArt::Sonstige, Gitter = TFokusArt::Gitter;
    // Ctrl+F12 is decided before the page, so it works on both tabs, and after it the tooth cross
    // lets Esc and Enter pass. On the plan tab Shift or Ctrl turns Enter backwards and a focused
    // grid keeps it. Modifiers are matched exactly for F12 and F4: Ctrl+Shift+F12 and Alt+F4 do
    // nothing and stay unused.
    const Fall Faelle[] = {
        {"Ctrl+F12 opens the table viewer", Planung, Qt::Key_F12, Ctrl, Sonst, TTastenAktion::TabellenAnzeigen, true},
        {"also on the tooth cross", Kreuz, Qt::Key_F12, Ctrl, Sonst, TTastenAktion::TabellenAnzeigen, true},
        {"Ctrl+Shift+F12 opens nothing", Planung, Qt::Key_F12, Ctrl | Shift, Sonst, TTastenAktion::Keine, false},
        {"the tooth cross keeps Esc", Kreuz, Qt::Key_Escape, Keine, Sonst, TTastenAktion::Keine, false},
        {"the tooth cross keeps Enter", Kreuz, Qt::Key_Return, Keine, Sonst, TTastenAktion::Keine, false},
        {"Enter moves on", Planung, Qt::Key_Return, Keine, Sonst, TTastenAktion::FokusWeiter, true},
        {"keypad Enter moves on", Planung, Qt::Key_Enter, Keine, Sonst, TTastenAktion::FokusWeiter, true},
        {"Shift+Enter moves back", Planung, Qt::Key_Return, Shift, Sonst, TTastenAktion::FokusZurueck, true},
        {"Ctrl+Enter moves back", Planung, Qt::Key_Return, Ctrl, Sonst, TTastenAktion::FokusZurueck, true},
        {"Enter stays in a grid", Planung, Qt::Key_Return, Keine, Gitter, TTastenAktion::Keine, false},
        {"Esc closes", Planung, Qt::Key_Escape, Keine, Sonst, TTastenAktion::Schliessen, true},
        {"Ctrl+Down moves on", Planung, Qt::Key_Down, Ctrl, Sonst, TTastenAktion::FokusWeiter, true},
        {"Ctrl+Up moves back", Planung, Qt::Key_Up, Ctrl, Sonst, TTastenAktion::FokusZurueck, true},
        {"Down alone is the control's", Planung, Qt::Key_Down, Keine, Sonst, TTastenAktion::Keine, false},
        {"F4 saves", Planung, Qt::Key_F4, Keine, Sonst, TTastenAktion::Speichern, true},
        {"Alt+F4 does not save", Planung, Qt::Key_F4, Alt, Sonst, TTastenAktion::Keine, false},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // Without this the table viewer opened by the first rows would still be listed when the
        // later ones are checked.
        S->Dialoge.Aufrufe.clear();
        S->Anzeige.AktiveSeite = F.Seite;
        const TTastenErgebnis E = S->FormKeyDown(F.Key, F.Mod, F.Fokus);
        EXPECT_EQ(int(E.Aktion), int(F.Aktion));
        EXPECT_EQ(E.Verbraucht, F.Verbraucht);
        // Checks both directions: the viewer opens for its own action and for no other row of the
        // table.
        EXPECT_EQ(S->Dialoge.Aufrufe.contains(QStringLiteral("TForm1")), F.Aktion == TTastenAktion::TabellenAnzeigen);
    }
}

TEST_F(KeysMenuTest, EscDuringTheTestRunOnlyStopsIt)
{
    // This flag alone changes the meaning of Esc. With it off, the same key on the plan tab yields
    // Schliessen.
    TestRunActive = true;
    const TTastenErgebnis E = S->FormKeyDown(Qt::Key_Escape, {}, TFokusArt::Sonstige);
    EXPECT_TRUE(TestRunStop);
    EXPECT_EQ(int(E.Aktion), int(TTastenAktion::TestlaufStoppen));
    // Used up, so the screen does not also close.
    EXPECT_TRUE(E.Verbraucht);
}

TEST_F(KeysMenuTest, AltBackspaceUndoesOnThePlanTabButNotOnTheToothCross)
{
    // The returned counter ties the undo entry to the inserted row. Level 2 and tooth 14 appear in
    // both and have to agree.
    const int Counter = PlanSaetzeEinfuegen(Buchung, {{2, 14, 10, 101, 0}});
    S->UndoListe.push_back(TUndoEintrag{1, Buchung, 2, 14, Counter});
    S->Anzeige.AktiveSeite = TPlanSeite::tshZahnkreuz;
    EXPECT_EQ(int(S->FormKeyDown(Qt::Key_Backspace, ssAlt, TFokusArt::Sonstige).Aktion), int(TTastenAktion::Keine));
    // The refused key must leave the entry in the list, since the second half of the test undoes
    // that very entry.
    EXPECT_EQ(S->UndoListe.size(), 1u);

    S->Anzeige.AktiveSeite = TPlanSeite::tshZahnschemaPhoto;
    const TTastenErgebnis E = S->FormKeyDown(Qt::Key_Backspace, ssAlt, TFokusArt::Sonstige);
    EXPECT_EQ(int(E.Aktion), int(TTastenAktion::Rueckgaengig));
    EXPECT_TRUE(E.Verbraucht);
    EXPECT_TRUE(S->UndoListe.empty());
    // A separate table object reads the file, so a count of 0 shows that the planning row is
    // really gone and not just hidden from the session's tables.
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSPlanung.db"));
    T.Open();
    EXPECT_EQ(T.RecordCount(), 0);
}

TEST_F(KeysMenuTest, LettersOfTheToothCrossCellsBecomeCapitals)
{
    // The conversion is a static method and needs no session. Plain letters are raised, while
    // capitals, digits and the umlaut come back unchanged.
    EXPECT_EQ(TPlanSitzung::edZK111KeyPress(QLatin1Char('k')), QLatin1Char('K'));
    EXPECT_EQ(TPlanSitzung::edZK111KeyPress(QLatin1Char('z')), QLatin1Char('Z'));
    EXPECT_EQ(TPlanSitzung::edZK111KeyPress(QLatin1Char('K')), QLatin1Char('K'));
    EXPECT_EQ(TPlanSitzung::edZK111KeyPress(QChar(0xE4)), QChar(0xE4));  // ä stays
    EXPECT_EQ(TPlanSitzung::edZK111KeyPress(QLatin1Char('1')), QLatin1Char('1'));
}

// ---------------------------------------------------------------------------
// Tooth menu

TEST_F(KeysMenuTest, TheToothMenuNamesTheLevelsClearingAndShowsItsItemsByTheSwitches)
{
    // The fields down to Typisch are set before the menu opens, the ones from Leeren on are what
    // it must show.
    struct Fall {
        const char* Name;
        int Ebene;
        bool Freistellen, NurPrimaer, PrOhneZKChecked, Support;
        int Typisch;
        const char* Leeren;
        bool PrOhneZK, Hintergrund, TypischAdd;
    };
    // Read down the columns for the rules. PrOhneZK shows if Freistellen or NurPrimaer is on, and
    // its own check mark has no part in that, as the last row shows. The background colour follows
    // that check mark. The entry for adding a typical work disappears once the booking is one
    // itself, so Typisch 1 gives false.
    const Fall Faelle[] = {
        {"findings", 0, false, false, false, false, 0, "Befund &löschen", false, false, true},
        {"standard care", 1, false, false, false, true, 0, "Regelversorgung &löschen", false, false, true},
        {"first therapy plan", 2, true, false, true, false, 0, "1. Therapieplan &löschen", true, true, true},
        {"second therapy plan, primaries", 3, false, true, false, true, 1, "2. Therapieplan &löschen", true, false,
         false},
        {"findings of the tooth cross", 100, false, false, true, false, 1, "Befund &löschen", false, true, false},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        EbeneSetzen(F.Ebene);
        Buchungsfeld("TypischeArbeit", F.Typisch);
        S->ProthetikFreistellen = F.Freistellen;
        S->puZahn.cmNurPrimaer.Checked = F.NurPrimaer;
        S->puZahn.cmPrOhneZK.Checked = F.PrOhneZKChecked;
        // The support switch is written to the site's file for each case, so the menu has to read
        // it when it opens. A value kept from an earlier case would fail as soon as the switch
        // changes.
        SettingsTest::WriteIni(SiteIni(), {QStringLiteral("[Vorgaben]"),
                                           QStringLiteral("Support=") + (F.Support ? QStringLiteral("1") : QStringLiteral("0"))});
        S->Anzeige.AktiveSeite = TPlanSeite::tshZahnschemaPhoto;
        S->puZahnPopup();
        // A reference, not a copy, so the checks after the second opening see the menu as it was
        // filled then.
        const TZahnMenue& M = S->puZahn;
        EXPECT_EQ(M.cmPlanungLeeren.Caption, QString::fromUtf8(F.Leeren));
        EXPECT_EQ(M.cmGesamtePlanungLoeschen.Caption, QStringLiteral("Befund und alle Planungen l&öschen"));
        EXPECT_TRUE(M.cmProthetikfreistellen.Visible);
        EXPECT_EQ(M.cmPrOhneZK.Visible, F.PrOhneZK);
        EXPECT_EQ(M.cmHintergrundfarbe.Visible, F.Hintergrund);
        EXPECT_TRUE(M.N4.Visible);
        EXPECT_EQ(M.cmPruefAssi.Visible, F.Support);
        EXPECT_EQ(M.cmPosListe.Visible, F.Support);
        EXPECT_EQ(M.N2.Visible, F.Support);
        EXPECT_EQ(M.btnTypischAdd.Visible, F.TypischAdd);
        // Being enabled is separate from being visible. It depends on the kind of work, which this
        // booking has, so it holds even in the rows where the entry is hidden.
        EXPECT_TRUE(M.btnTypischAdd.Enabled);

        // Off the tab "Planung" the background colour always shows.
        S->Anzeige.AktiveSeite = TPlanSeite::tshZahnkreuz;
        // Reopens the same menu with only the page changed. The entry for freeing the prosthetics
        // must go, while the one without tooth cross keeps following its switches.
        S->puZahnPopup();
        EXPECT_FALSE(M.cmProthetikfreistellen.Visible);
        EXPECT_TRUE(M.cmHintergrundfarbe.Visible);
        EXPECT_EQ(M.cmPrOhneZK.Visible, F.PrOhneZK);
    }
}

TEST_F(KeysMenuTest, TheToothMenuOffersThePlanOfTheToothOrOfTheWholeLevelAndTheUndo)
{
    // The tooth number decides the caption and the picture of the entry. A value of 0 stands for
    // the whole level.
    S->PopupZahn = 16;
    S->puZahnPopup();
    EXPECT_EQ(S->puZahn.cmPlanungAufZahnAnzeigen.Caption, QStringLiteral("Planung auf Zahn anzeigen"));
    EXPECT_EQ(S->puZahn.cmPlanungAufZahnAnzeigen.ImageIndex, 25);
    EXPECT_FALSE(S->puZahn.cmLastPlanUndo.Enabled);
    S->UndoListe.push_back(TUndoEintrag{1, Buchung, 2, 14, 1});
    // The button opens the menu for the level, so it clears the tooth chosen before. The returned
    // position lies 130 to the left of the given one at the same height: 300 becomes 170 and 200
    // stays.
    EXPECT_EQ(S->btnBearbeitenClick(QPoint(300, 200)), QPoint(170, 200));
    EXPECT_EQ(S->PopupZahn, 0);
    S->puZahnPopup();
    EXPECT_EQ(S->puZahn.cmPlanungAufZahnAnzeigen.Caption, QStringLiteral("gesamte Planung anzeigen"));
    EXPECT_EQ(S->puZahn.cmPlanungAufZahnAnzeigen.ImageIndex, 19);
    // Follows the undo list, which was empty at the first opening and has one entry now.
    EXPECT_TRUE(S->puZahn.cmLastPlanUndo.Enabled);
    // A booking without a kind of work cannot become a typical work.
    Buchungsfeld("Arbeitsart", QString());
    S->puZahnPopup();
    EXPECT_FALSE(S->puZahn.btnTypischAdd.Enabled);
}

TEST_F(KeysMenuTest, ThePlanOfOneToothOrOfTheLevelGoesThroughThePerToothDialog)
{
    QStringList Protokoll;
    ZahnPlanungDouble* Dialog = nullptr;
    int Erzeugt = 0;
    // The session obtains the dialog by this name. The raw pointer is noted before ownership
    // passes on, and it stays usable because the session keeps the dialog between the two calls.
    S->Dialoge.Registrieren(QStringLiteral("TdlgZahnPlanung"), [&] {
        auto D = std::make_unique<ZahnPlanungDouble>();
        D->Protokoll = &Protokoll;
        Dialog = D.get();
        ++Erzeugt;
        return D;
    });
    Buchungsfeld("Praxis", true);
    // Put into edit so that the state check after the dialog can show that the session resumes
    // editing.
    S->tblBuchung.Edit();
    S->PopupZahn = 16;
    S->cmPlanungAufZahnAnzeigenClick();
    ASSERT_NE(Dialog, nullptr);
    EXPECT_EQ(Dialog->Erhalten.Caption, QStringLiteral("Planung auf Zahn [16]"));
    EXPECT_EQ(Dialog->Erhalten.Filter, QStringLiteral("Zahn=16"));
    EXPECT_TRUE(Dialog->Erhalten.PraxisSichtbar);
    // The filter is switched off after the dialog returns, so the restriction to one tooth doesn't
    // carry over to whatever uses the data next.
    EXPECT_EQ(Protokoll, QStringList({"Vorbereiten", "Execute", "FilterAus"}));
    // The sums are computed even though the dialog reported no change. Only the redraw and the
    // mark for outdated sums depend on its result.
    EXPECT_TRUE(Calls.contains(QStringLiteral("SummenBerechnen")));
    EXPECT_FALSE(Calls.contains(QStringLiteral("ZahnschemaNeuZeichnen")));
    EXPECT_FALSE(S->SummenVeraltet);
    // The booking was posted and is edited again.
    EXPECT_EQ(S->tblBuchung.State(), dsEdit);

    // Kept for the next call; a reported change redraws and marks the sums.
    Calls.clear();
    Dialog->Ergebnis = mrOk;
    // Without a tooth the filter must be empty, so that the rows of the whole level are shown.
    S->PopupZahn = 0;
    S->cmPlanungAufZahnAnzeigenClick();
    EXPECT_EQ(Erzeugt, 1);
    EXPECT_EQ(Dialog->Erhalten.Caption, QStringLiteral("gesamte Planung"));
    EXPECT_TRUE(Dialog->Erhalten.Filter.isEmpty());
    // Only the calls from the redraw on are compared, which fixes that the chart is redrawn before
    // the sums are computed.
    EXPECT_EQ(Calls.mid(Calls.indexOf(QStringLiteral("ZahnschemaNeuZeichnen"))),
              QStringList({"ZahnschemaNeuZeichnen", "SummenBerechnen"}));
    EXPECT_TRUE(S->SummenVeraltet);
    // Drops the edit the session reopened, so that no pending change is left for the tear-down.
    S->tblBuchung.Cancel();
}

// ---------------------------------------------------------------------------
// Catalogue editor from the bars

TEST_F(KeysMenuTest, WithoutTheCatalogueRightTheEditorStaysClosed)
{
    // Both ways into the editor ask for the same right. On a refusal they must stop right there,
    // before a dialog is requested.
    S->RightGranted = false;
    S->cmToolsBearbeitenClick();
    S->cmGruppeBearbeitenClick();
    EXPECT_EQ(Calls, QStringList({"RechtPruefen(ZLJumbos)", "RechtPruefen(ZLJumbos)"}));
    EXPECT_TRUE(S->Dialoge.Aufrufe.isEmpty());
}

TEST_F(KeysMenuTest, TheEditorReceivesItsPresetsAndTheBarsAreRebuiltAfterwards)
{
    std::optional<TSymbolEditorVorgaben> V;
    S->Dialoge.Registrieren(QStringLiteral("TfrmSymbole"), [&] {
        auto D = std::make_unique<EditorDouble>();
        D->Ziel = &V;
        return D;
    });
    // The suffix is a global. It is put back straight after the click and ahead of the first
    // ASSERT, so a failing check can't carry the changed value into other tests.
    const QString AlterZusatz = ActiveLabSuffix;
    ActiveLabSuffix = QStringLiteral(" (Dentallabor Nord)");
    S->EditorNummer = 7;
    S->Anzeige.Panel4.Visible = true;
    S->GruppenLeistePhotoFuellen();
    S->tbGruppePhotoButtonClick(true, 0);
    // The editor should open on the symbol the catalogue table stands on, so 11 has to come back
    // as Symbol.
    ASSERT_TRUE(GzsDB->tblJumSymb.Locate(QStringLiteral("Counter"), 11, {}));
    // The bar is emptied by hand, so the four buttons found at the end can only come from the
    // rebuild after the editor.
    S->tbJumboPhoto.Knoepfe.clear();
    Calls.clear();

    S->cmToolsBearbeitenClick();
    ActiveLabSuffix = AlterZusatz;
    ASSERT_TRUE(V.has_value());
    EXPECT_EQ(V->CaptionZusatz, QStringLiteral(" (Dentallabor Nord)"));
    EXPECT_TRUE(V->AusblendenSichtbar);
    EXPECT_EQ(V->BildFeld, QStringLiteral("PhotoBild"));
    EXPECT_FALSE(V->SeiteGruppen);
    EXPECT_EQ(V->Gruppe, 0);
    EXPECT_EQ(V->KoTr, GzsDB->tblKoTr.FieldByName(QStringLiteral("Counter")).AsInteger());
    EXPECT_EQ(V->Symbol, 11);
    EXPECT_EQ(V->Nummer, 7);
    EXPECT_FALSE(V->Eingeschraenkt);
    // The two rights are checked before the editor opens, and the bars are filled again after it
    // has closed.
    EXPECT_EQ(Calls, QStringList({"RechtPruefen(ZLJumbos)", "RechtPruefen(Kunden)", "VezIruduLeisteFuellen",
                                  "BefundLeistenFuellen"}));
    EXPECT_EQ(S->tbJumboPhoto.Count(), 4);

    // Without the customer right the editor is restricted; the group page
    // positions only the group and rebuilds the group bar.
    S->RightGranted = true;
    // Emptied so that a value found afterwards must come from the second call and not from the
    // first.
    V.reset();
    S->Dialoge.Registrieren(QStringLiteral("TfrmSymbole"), [&] {
        auto D = std::make_unique<EditorDouble>();
        D->Ziel = &V;
        return D;
    });
    S->cmGruppeBearbeitenClick();
    ASSERT_TRUE(V.has_value());
    EXPECT_TRUE(V->SeiteGruppen);
    EXPECT_FALSE(V->AusblendenSichtbar);
    // These two are optional, so "not given" differs from a given 0. The group page leaves both
    // unset.
    EXPECT_FALSE(V->KoTr.has_value());
    EXPECT_FALSE(V->Symbol.has_value());
    EXPECT_EQ(S->tbGruppePhoto.ErsteCaption(), QStringLiteral("Kronen"));
}

// ---------------------------------------------------------------------------
// Calculated fields

TEST_F(KeysMenuTest, ThePlanGridsNameTheJumboOrSayItIsMissing)
{
    // A small table with just the fields the calculation reads and the one it fills, so the three
    // handlers can be run without the real plan tables.
    TTempTable T;
    T.SetDatabaseName(QStringLiteral("DuzozeZevu"));
    T.SetTableName(QStringLiteral("tJumboName.db"));
    T.Exclusive = true;
    T.AddDataField(QStringLiteral("Planung"), ftInteger);
    T.AddDataField(QStringLiteral("Jumbo"), ftInteger);
    T.AddCalcField(QStringLiteral("JumboBezeichnung"), ftString, 60);
    // Picks the handler that the callback uses: 0 for tblPlanung, 1 for tblPlanungOK and 2 for
    // tblPlanungUK. The callback reads it on every call.
    int Art = 0;
    T.OnCalcFields = [&](TDataSet& D) {
        if (Art == 0)
            S->tblPlanungCalcFields(D);
        else if (Art == 1)
            S->tblPlanungOKCalcFields(D);
        else
            S->tblPlanungUKCalcFields(D);
    };
    T.Open();
    // The first number exists in the catalogue, the second does not. The rows are read back in
    // this order below.
    for (int Jumbo : {101, 999}) {
        T.Append();
        T.FieldByName(QStringLiteral("Planung")).SetAsInteger(10);
        T.FieldByName(QStringLiteral("Jumbo")).SetAsInteger(Jumbo);
        T.Post();
    }
    const QString Name = QStringLiteral("JumboBezeichnung");
    for (int A : {0, 1, 2}) {
        Art = A;
        // Makes the table calculate its fields again. Without it the names from the previous
        // handler could still be shown.
        T.Refresh();
        T.First();
        EXPECT_EQ(T.FieldByName(Name).AsString(), QStringLiteral("Vollgusskrone (Kasse)"));
        T.Next();
        // For the missing jumbo the first handler gives just its number, [999]. The other two put
        // the planning number in front, [10:999].
        EXPECT_EQ(T.FieldByName(Name).AsString(),
                  A == 0 ? QStringLiteral("[999] - nicht gefunden !") : QStringLiteral("[10:999] - nicht gefunden !"));
    }
}

TEST_F(KeysMenuTest, TheTranslationNamesTheJumboAndLeavesTheJumboTableAsItFoundIt)
{
    TTempTable T;
    T.SetDatabaseName(QStringLiteral("DuzozeZevu"));
    T.SetTableName(QStringLiteral("tUebersetzung.db"));
    T.Exclusive = true;
    T.AddDataField(QStringLiteral("JumboCounterRef"), ftInteger);
    T.AddCalcField(QStringLiteral("Bezeichnung"), ftString, 60);
    T.OnCalcFields = [&](TDataSet& D) { S->tblTranslateCalcFields(D); };
    // The jumbo table hangs on this one as its master, so the position chosen here decides which
    // rows it shows before the lookup.
    S->tblJumSym.Locate(QStringLiteral("Counter"), 10, {});
    // Order and row count are noted beforehand, because the lookup works on the session's shared
    // jumbo table and must hand it back as it was.
    const QString Order = S->tblJumbo.IndexFieldNames();
    const int Zeilen = S->tblJumbo.RecordCount();
    T.Open();
    for (int Jumbo : {3041, 77}) {
        T.Append();
        T.FieldByName(QStringLiteral("JumboCounterRef")).SetAsInteger(Jumbo);
        T.Post();
    }
    T.First();
    EXPECT_EQ(T.FieldByName(QStringLiteral("Bezeichnung")).AsString(),
              QStringLiteral("Brückenglied erneuerungsbedürftig"));
    T.Next();
    EXPECT_EQ(T.FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("Jumbo nicht vorhanden !"));
    EXPECT_EQ(S->tblJumbo.IndexFieldNames(), Order);
    // The row count alone could match by chance. The master link is checked as well, since without
    // it the table would no longer follow the chosen symbol.
    EXPECT_EQ(S->tblJumbo.MasterSource(), &S->dsjumSym);
    EXPECT_EQ(S->tblJumbo.RecordCount(), Zeilen);
}
