// The plan screen's remaining commands on a session without a window: the
// chart's display options and where their state lives, the whole plan in the
// per-tooth planning dialog, the deletion of the whole plan, the help menu's
// items and requests, and the dialogs the commands open.
#include "tests/programsupport/PlanFixture.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/LaborPositionen.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "plan/PlanCursor.h"
#include "plan/TdlgPosListe.h"
#include "platform/help/HelpService.h"
#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The chart colour expected after freeing off or the ring option is switched off again.
constexpr TColor Weiss = TColor(0xFFFFFF);
// A colour the settings hold in memory but no file does, so a save shows.
constexpr TColor Ungespeichert = TColor(0x123456);

// Reads the ini file itself and not Settings, so it tells what is on disk. It returns -1 when the
// entry is absent.
int GespeicherteFarbe()
{
    return TIniFile(IniFileName(2)).ReadInteger(QStringLiteral("Vorgaben"), QStringLiteral("GZSFarbe"), -1);
}

// The per-tooth planning dialog as the calculation view sees it: notes its
// presets and answers as told.
class PlanungsFenster : public TZahnPlanungDialog {
public:
    // Keeps a reference to the caller's list, not a copy, so the list has to live as long as
    // Vorbereiten can still be called on this dialog.
    PlanungsFenster(QList<TZahnPlanungVorgaben>& V, bool G, int E) : Vorgaben(V), Geloescht(G), Ergebnis(E) {}
    void Vorbereiten(const TZahnPlanungVorgaben& V) override { Vorgaben << V; }
    void FilterAus() override {}
    // The modal result reports only whether something was deleted, and LetztesErgebnis separately
    // reports how the dialog was left. Keeping the two apart lets a test combine them freely.
    int ShowModal() override { return Geloescht ? mrOk : mrCancel; }
    int LetztesErgebnis() const override { return Ergebnis; }
    QList<TZahnPlanungVorgaben>& Vorgaben;
    bool Geloescht;
    int Ergebnis;
};

class PlanCommandTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    // Points at the object held by Session. A test that resets Session must set S again before
    // using it or Chart().
    RecordingSession* S = nullptr;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenPlanHost();
        S = &CreateSession();
    }

    // Asks the current session each time instead of keeping the chart, so it stays right when a
    // test replaces S.
    TZahnschemaPhoto& Chart() { return S->ZahnSchemaPhoto(); }

    // The colour dialog answering with a colour, or cancelled.
    void FarbDialog(std::optional<QColor> Farbe)
    {
        // The factory runs later, when a command asks for the dialog, so the answer is captured by
        // value. FarbDialog has returned by then.
        S->Dialoge.Registrieren(QStringLiteral("QColorDialog"), [Farbe] {
            // The function passed along supplies the modal result without a user. When accepting,
            // it sets the colour first, because the session takes its choice from the dialog.
            return std::make_unique<TFensterDialog<QColorDialog>>(std::make_unique<QColorDialog>(),
                                                                  [Farbe](QColorDialog& D) {
                                                                      if (!Farbe)
                                                                          return int(mrCancel);
                                                                      D.setCurrentColor(*Farbe);
                                                                      return int(mrOk);
                                                                  });
        });
    }
};

// What a display option leaves behind: the chart, the menu and the settings file.
struct Anzeigezustand {
    // The rows of the test below fill these fields by position: the colour, four chart flags, four
    // check marks, then the colour item and the saved state. Moving a field silently changes the
    // meaning of every row.
    TColor Color;
    bool PrFrei, PrOhneZK, NurPrimaer, GeschiebeAus;
    bool FreiHaken, OhneZKHaken, PrimaerHaken, GeschiebeHaken;
    // Whether cmHintergrundfarbe is visible. The row "nur Primärteile mit Zahnkranz-Einstellung"
    // expects false although the ring option is checked, since that command is not expected to
    // bring the item up to date.
    bool Hintergrund;
    // Whether the command wrote the settings file. Only the two rows that switch the ring option
    // expect this; freeing off changes the screen without saving.
    bool Gespeichert;
};

TEST_F(PlanCommandTest, EachDisplayOptionOnEitherTabSetsTheChartTheMenuAndTheSettingsItsPartSays)
{
    // Differs from white and from Ungespeichert, so the colour alone tells whether a command left
    // the chart as it was, took the stored colour or reset it to white.
    const TColor Farbe = RGBColor(10, 20, 30);
    struct Fall {
        const char* Name;
        bool OhneZKVorher;
        std::function<void(TPlanSitzung&)> Befehl;
        Anzeigezustand Erwartet;
    };
    // The chart starts on Farbe; GZSFarbe holds Ungespeichert, in memory only.
    const Fall Faelle[] = {
        {"freistellen an", false, [](TPlanSitzung& Z) { Z.cmProthetikfreistellenClick(); },
         {Ungespeichert, true, false, false, false, true, false, false, true, true, false}},
        {"freistellen an und aus", false,
         [](TPlanSitzung& Z) {
             // Two clicks do not restore the starting state: the flags go back, but the chart ends
             // up white and not on Farbe.
             Z.cmProthetikfreistellenClick();
             Z.cmProthetikfreistellenClick();
         },
         {Weiss, false, false, false, false, false, false, false, true, false, false}},
        {"ohne Zahnkranz an", false, [](TPlanSitzung& Z) { Z.cmPrOhneZKClick(); },
         {Ungespeichert, false, true, false, false, false, true, false, true, true, true}},
        {"ohne Zahnkranz aus", true, [](TPlanSitzung& Z) { Z.cmPrOhneZKClick(); },
         {Weiss, false, false, false, false, false, false, false, true, false, true}},
        // Freeing off gives white although the option without the ring stays on.
        {"freistellen aus, ohne Zahnkranz bleibt", true,
         [](TPlanSitzung& Z) {
             Z.cmProthetikfreistellenClick();
             Z.cmProthetikfreistellenClick();
         },
         {Weiss, false, true, false, false, false, true, false, true, false, false}},
        {"nur Primärteile", false, [](TPlanSitzung& Z) { Z.cmNurPrimaerClick(); },
         {Farbe, false, false, true, false, false, false, true, true, false, false}},
        {"nur Primärteile mit Zahnkranz-Einstellung", true, [](TPlanSitzung& Z) { Z.cmNurPrimaerClick(); },
         {Farbe, false, true, true, false, false, true, true, true, false, false}},
        // The item shows its mark while the attachments are drawn.
        {"Konstruktionszeichnung", false, [](TPlanSitzung& Z) { Z.cmGeschiebeausblendenClick(); },
         {Farbe, false, false, false, true, false, false, false, false, false, false}},
        {"Konstruktionszeichnung zweimal", false,
         [](TPlanSitzung& Z) {
             Z.cmGeschiebeausblendenClick();
             Z.cmGeschiebeausblendenClick();
         },
         {Farbe, false, false, false, false, false, false, false, true, false, false}},
    };
    // Both tabs run against the same expectations, so the outcome of these commands must not
    // depend on the tab in front.
    for (TPlanSeite Seite : {TPlanSeite::tshZahnschemaPhoto, TPlanSeite::tshZahnkreuz}) {
        for (const Fall& F : Faelle) {
            SCOPED_TRACE(std::string(F.Name) + (Seite == TPlanSeite::tshZahnkreuz ? " / Zahnkreuz" : " / Planung"));
            Settings.PrOhneZK = F.OhneZKVorher;
            // Saved first with one colour and then changed in memory only. The file can hold
            // Ungespeichert later only if the command itself saved the settings.
            Settings.GZSFarbe = clBtnFace;
            SaveSettings();
            Settings.GZSFarbe = Ungespeichert;
            // The session is rebuilt for each case so that no toggle carries over. S is stale from
            // here until it is set again below.
            Session.reset();
            CreateSession();
            S = Session.get();
            S->Anzeige.AktiveSeite = Seite;
            // Set after creation, because a new session gives the chart the colour found in
            // Settings.
            S->Schema->SetColor(Farbe);
            S->puZahn.cmPrOhneZK.Checked = F.OhneZKVorher;
            // The menu and the chart are put into the starting state by hand, so a click toggles
            // from a known position. This mark means that the attachments are drawn.
            S->puZahn.cmGeschiebeausblenden.Checked = true;
            Chart().PrOhneZK = F.OhneZKVorher;
            // Drops what the setup recorded, so the redraw expected at the end can only come from
            // the command.
            Calls.clear();
            F.Befehl(*S);
            const Anzeigezustand& E = F.Erwartet;
            EXPECT_EQ(Chart().Color, E.Color);
            EXPECT_EQ(Chart().PrFrei, E.PrFrei);
            EXPECT_EQ(Chart().PrOhneZK, E.PrOhneZK);
            EXPECT_EQ(Chart().NurPrimaer, E.NurPrimaer);
            EXPECT_EQ(Chart().GeschiebeAus, E.GeschiebeAus);
            EXPECT_EQ(S->ProthetikFreistellen, E.PrFrei);
            EXPECT_EQ(S->GeschiebeAusblenden, E.GeschiebeAus);
            EXPECT_EQ(S->puZahn.cmProthetikfreistellen.Checked, E.FreiHaken);
            EXPECT_EQ(S->puZahn.cmPrOhneZK.Checked, E.OhneZKHaken);
            EXPECT_EQ(S->puZahn.cmNurPrimaer.Checked, E.PrimaerHaken);
            EXPECT_EQ(S->puZahn.cmGeschiebeausblenden.Checked, E.GeschiebeHaken);
            EXPECT_EQ(S->puZahn.cmHintergrundfarbe.Visible, E.Hintergrund);
            EXPECT_EQ(GespeicherteFarbe() == int(Ungespeichert), E.Gespeichert);
            EXPECT_TRUE(Calls.contains(QStringLiteral("ZahnschemaNeuZeichnen")));
        }
    }
}

TEST_F(PlanCommandTest, TheBackgroundColourActsOnPlanningOnlyWhileProstheticsAreFreedAndIsSavedAsATColor)
{
    // The three components differ, so mixing up red and blue on the way between QColor and TColor
    // would make the comparison fail.
    const QColor Gewaehlt(0x12, 0x9a, 0xfe);
    const TColor Erwartet = RGBColor(0x12, 0x9a, 0xfe);
    struct Fall {
        TPlanSeite Seite;
        bool Frei;
        std::optional<QColor> Antwort;
        bool DialogErwartet;
        bool Uebernommen;
    };
    const Fall Faelle[] = {
        // The menu may show the item (the option without the ring is checked):
        // on "Planung" without freeing nothing opens.
        {TPlanSeite::tshZahnschemaPhoto, false, Gewaehlt, false, false},
        {TPlanSeite::tshZahnschemaPhoto, true, Gewaehlt, true, true},
        {TPlanSeite::tshZahnschemaPhoto, true, std::nullopt, true, false},
        {TPlanSeite::tshZahnkreuz, false, std::nullopt, true, false},
        {TPlanSeite::tshZahnkreuz, false, Gewaehlt, true, true},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(int(F.Seite) * 10 + F.Frei);
        Settings.GZSFarbe = clBtnFace;
        SaveSettings();
        Session.reset();
        CreateSession();
        S = Session.get();
        S->puZahn.cmPrOhneZK.Checked = true;
        // Set directly and not through the command, which would also recolour the chart and blur
        // what the colour command does.
        S->ProthetikFreistellen = F.Frei;
        S->Anzeige.AktiveSeite = F.Seite;
        // The dialog starts on the stored colour, a system colour included.
        QColor Anfang;
        // Anfang is captured by reference and therefore has to outlive the command below, while
        // the answer is copied.
        S->Dialoge.Registrieren(QStringLiteral("QColorDialog"), [&Anfang, Antwort = F.Antwort] {
            return std::make_unique<TFensterDialog<QColorDialog>>(
                std::make_unique<QColorDialog>(), [&Anfang, Antwort](QColorDialog& D) {
                    // Read before the answer is set, so it is the colour the session gave the
                    // dialog to start with.
                    Anfang = D.currentColor();
                    if (!Antwort)
                        return int(mrCancel);
                    D.setCurrentColor(*Antwort);
                    return int(mrOk);
                });
        });
        // Remembered because the refused and cancelled cases are judged by the chart keeping
        // whatever colour it had.
        const TColor Vorher = Chart().Color;
        S->cmHintergrundfarbeClick();
        EXPECT_EQ(S->Dialoge.Aufrufe.contains(QStringLiteral("QColorDialog")), F.DialogErwartet);
        // Without a dialog Anfang was never filled in, so there is nothing to compare.
        if (F.DialogErwartet) {
            EXPECT_EQ(Anfang, ColorToQColor(clBtnFace));
        }
        // Accepting must reach all three places, namely the settings in memory, the chart and the
        // file. Cancelling must leave all three alone.
        EXPECT_EQ(Settings.GZSFarbe, F.Uebernommen ? Erwartet : clBtnFace);
        EXPECT_EQ(Chart().Color, F.Uebernommen ? Erwartet : Vorher);
        EXPECT_EQ(GespeicherteFarbe(), int(F.Uebernommen ? Erwartet : clBtnFace));
    }

    // The user ini holds the number configparser reads back (the last case's colour).
    const QByteArray Aus = RunPython(QStringLiteral(R"PY(
import configparser, sys
c = configparser.ConfigParser(interpolation=None)
c.optionxform = str
c.read(sys.argv[1], encoding='cp1252')
print(c['Vorgaben']['GZSFarbe'])
)PY"),
                                     {IniFileName(2)});
    // Rests on the last row of the table accepting the colour. If a cancelled case is placed last,
    // the file holds clBtnFace again and this fails.
    EXPECT_EQ(QString::fromUtf8(Aus).trimmed(), QString::number(Erwartet));
}

TEST_F(PlanCommandTest, RenderingFollowsTheBoxWithoutARedraw)
{
    S->chbRenderedClick(true);
    EXPECT_TRUE(S->Schema->Rendered());
    EXPECT_TRUE(S->Anzeige.chbRendered.Checked);
    S->chbRenderedClick(false);
    EXPECT_FALSE(S->Schema->Rendered());
    // Unlike the display options above, which are each expected to redraw the chart, neither click
    // on the box may record a redraw.
    EXPECT_FALSE(Calls.contains(QStringLiteral("ZahnschemaNeuZeichnen")));
}

TEST_F(PlanCommandTest, TheRingAndTheColourSurviveANewRunWhileTheOtherOptionsStartUnset)
{
    const QColor Gewaehlt(200, 100, 50);
    FarbDialog(Gewaehlt);
    S->cmPrOhneZKClick();
    // Comes before the colour command, which on "Planung" opens its dialog only while prosthetics
    // are freed.
    S->cmProthetikfreistellenClick();
    S->cmHintergrundfarbeClick();
    S->cmNurPrimaerClick();
    S->cmGeschiebeausblendenClick();
    // Makes sure the option was really on. Otherwise finding it off after the restart would prove
    // nothing.
    ASSERT_TRUE(Chart().NurPrimaer);

    Session.reset();
    // Together with the lost session this imitates a new start: the values in memory are
    // overwritten with different ones, so what is found afterwards must have come from the file.
    Settings.PrOhneZK = false;
    Settings.GZSFarbe = clBtnFace;
    LoadSettings();
    // Set after LoadSettings, so that no loaded value can take the place of the test's own data
    // directory and mode when the session is created.
    Settings.DatenPfad = DataDir();
    Settings.MehrLaborModus = false;
    S = &CreateSession();
    EXPECT_TRUE(Settings.PrOhneZK);
    EXPECT_EQ(Settings.GZSFarbe, RGBColor(200, 100, 50));
    EXPECT_EQ(Chart().Color, RGBColor(200, 100, 50));
    EXPECT_FALSE(S->ProthetikFreistellen);
    EXPECT_FALSE(S->GeschiebeAusblenden);
    EXPECT_FALSE(Chart().NurPrimaer);
    EXPECT_FALSE(S->puZahn.cmProthetikfreistellen.Checked);
}

// A display command may arrive while the user is typing. The typed text has to be stored, and the
// record has to be open again so that typing can go on.
TEST_F(PlanCommandTest, AnOptionPostsTheBookingAndPutsItBackIntoEdit)
{
    const int Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"));
    S->tblBuchung.Edit();
    S->tblBuchung.FieldByName(QStringLiteral("PatientenName")).SetAsString(QStringLiteral("Max Muster"));
    S->cmProthetikfreistellenClick();
    EXPECT_EQ(S->tblBuchung.State(), dsEdit);
    // The flag must not stay set after the command, or later writes by the user would still pass
    // as internal ones.
    EXPECT_FALSE(S->InternesSchreiben);
    // A second table on the same file sees only posted data, so finding the new name there proves
    // that the edit was written and not merely kept in the session's buffer.
    TTable B;
    B.SetDatabaseName(QStringLiteral("Daruze"));
    B.SetTableName(QStringLiteral("BUCHUNG.DB"));
    B.Open();
    ASSERT_TRUE(B.FindKey({Buchung}));
    EXPECT_EQ(B.FieldByName(QStringLiteral("PatientenName")).AsString(), QStringLiteral("Max Muster"));
}

// ---------------------------------------------------------------------------
// The calculation view

TEST_F(PlanCommandTest, CalculationOnAnEmptyLevelOpensNoDialogAndFocusesTheCrossesFirstCell)
{
    AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"));
    S->btnAbrechnungClick();
    // The booking exists but has no plan records, so there is nothing to calculate. The click then
    // asks for the focus on edZK181 and creates no dialog.
    EXPECT_TRUE(S->Dialoge.Aufrufe.isEmpty());
    EXPECT_TRUE(S->Anzeige.edZK181.FokusAnfordern);
    EXPECT_FALSE(S->ZahnPlanungDialog);
}

TEST_F(PlanCommandTest, TheCalculationDialogIsKeptAndItsResultsRebuildTheCrossOrSaveThePlan)
{
    const int Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"));
    // One record is enough to get past the empty level, which would otherwise keep the dialog from
    // opening.
    PlanSaetzeEinfuegen(Buchung, {{1, 16, 10, 101, 1}});
    struct Fall {
        bool Geloescht;
        int Ergebnis;
        // Follows Geloescht alone: a deletion rebuilds the cross and marks the sums as outdated,
        // however the dialog was left.
        bool Kreuz;
        // Follows Ergebnis alone: mrCancel saves and mrOk does not. With {true, mrCancel} both
        // effects are expected, with {false, mrOk} neither.
        bool Gespeichert;
    };
    // 2 is "&Übernehmen" and the close box; 1 is the plain OK.
    const Fall Faelle[] = {{false, mrCancel, false, true}, {true, mrCancel, true, true}, {true, mrOk, true, false},
                           {false, mrOk, false, false}};
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Ergebnis * 10 + F.Geloescht);
        QList<TZahnPlanungVorgaben> Vorgaben;
        int Erzeugt = 0;
        // The session keeps its dialog between clicks. Without this reset the next case would
        // reuse the old one, with the old answers and a reference to a list that no longer exists.
        S->ZahnPlanungDialog.reset();
        S->Dialoge.Registrieren(QStringLiteral("TdlgZahnPlanung"), [&] {
            ++Erzeugt;
            return std::make_unique<PlanungsFenster>(Vorgaben, F.Geloescht, F.Ergebnis);
        });
        S->Dialoge.Aufrufe.clear();
        S->SummenVeraltet = false;
        // Makes the plan differ from its saved state, so that PlanUngespeichert can tell at the
        // end whether the command saved.
        PlanAendern();
        S->Anzeige.edZK181.FokusAnfordern = false;
        Calls.clear();
        S->btnAbrechnungClick();
        // The second click must reuse the dialog but prepare it anew, hence one creation against
        // two sets of presets. The cross is likewise rebuilt once per click, which gives the 2
        // below.
        S->btnAbrechnungClick();
        EXPECT_EQ(Erzeugt, 1);
        ASSERT_EQ(Vorgaben.size(), 2);
        EXPECT_EQ(Vorgaben[0].Caption, QStringLiteral("Gesamte Planung"));
        EXPECT_TRUE(Vorgaben[0].DetailsZeigen);
        EXPECT_TRUE(Vorgaben[0].Filter.isEmpty());
        EXPECT_EQ(Calls.count(QStringLiteral("tshZahnkreuzEnter")), F.Kreuz ? 2 : 0);
        EXPECT_EQ(S->SummenVeraltet, F.Kreuz);
        EXPECT_TRUE(S->Anzeige.edZK181.FokusAnfordern);
        // Saved as "&Speich." saves: positions kept, lines and supplement stored.
        EXPECT_EQ(Calls.contains(QStringLiteral("LaborPositionenBerechnen(behalten)")), F.Gespeichert);
        EXPECT_EQ(Calls.contains(QStringLiteral("BuchZusSpeichern")), F.Gespeichert);
        EXPECT_EQ(S->PlanUngespeichert(), !F.Gespeichert);
    }
}

// ---------------------------------------------------------------------------
// Deleting the whole plan

TEST_F(PlanCommandTest, NoToTheDeletionQuestionLeavesPlanChangedMarkAndVoucher)
{
    H->tblBelege.Append();
    H->tblBelege.Post();
    // Counted after the voucher was added, so that a deletion in spite of the "No" would show as
    // one record fewer.
    const int Belege = H->tblBelege.RecordCount();
    const int Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"));
    PlanSaetzeEinfuegen(Buchung, {{1, 16, 10, 101, 1}});
    PlanAendern();
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Möchten Sie wirklich den Befund und alle Planungen löschen ?"));
    S->cmGesamtePlanungLoeschenClick();
    ExpectBeep(TBeepKind::Warning);
    EXPECT_TRUE(S->PlanUngespeichert());
    EXPECT_EQ(H->tblBelege.RecordCount(), Belege);
    EXPECT_EQ(S->GezeigteBuchung(), Buchung);
    EXPECT_EQ(S->tblPlanung.RecordCount(), 1);
    // Recorded calls can carry their arguments in brackets, so the joined text is searched for the
    // name instead of looking for one exact entry.
    EXPECT_FALSE(Calls.join(QLatin1Char(' ')).contains(QStringLiteral("BuchungLoeschen")));
}

// Yes deletes the voucher with its plan, and the new plan that follows asks
// nothing: there is nothing left to keep.
TEST_F(PlanCommandTest, YesToTheDeletionQuestionDeletesTheVoucherAndTheNewPlanAsksNothing)
{
    H->tblBelege.Append();
    // The number serves to find this very voucher again after the command.
    H->tblBelege.FieldByName(QStringLiteral("Referenz")).SetAsInteger(4711);
    H->tblBelege.Post();
    // The voucher is in edit when the command arrives, so the deletion has to work on a record
    // that is still open.
    H->tblBelege.Edit();
    const int Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"));
    PlanSaetzeEinfuegen(Buchung, {{1, 16, 10, 101, 1}});
    PlanAendern();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Möchten Sie wirklich den Befund und alle Planungen löschen ?"));
    S->cmGesamtePlanungLoeschenClick();
    // Exactly one message may appear, the deletion question. The plan was changed before, so a
    // further question about saving would raise the count; the texts are printed if it does.
    EXPECT_EQ(MsgTexts().size(), 1) << MsgTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(H->tblBelege.Locate(QStringLiteral("Referenz"), 4711, {}));
    EXPECT_FALSE(S->PlanUngespeichert());
}

// ---------------------------------------------------------------------------
// Help menu

TEST_F(PlanCommandTest, ThePatientTextImportAppearsOnlyWithBothTablesAndThenStays)
{
    const QString Neu = JoinPath(DataDir(), QStringLiteral("NeueGzsDb"));
    // Removes what an earlier run may have left behind, since the item has to start out hidden.
    QDir(Neu).removeRecursively();
    // Creates an empty file. Its mere presence makes the item appear, so the contents play no
    // part.
    auto Anlegen = [&](const char* Name) {
        QDir().mkpath(Neu);
        QFile D(JoinPath(Neu, QLatin1String(Name)));
        ASSERT_TRUE(D.open(QIODevice::WriteOnly));
    };
    EXPECT_FALSE(S->puHilfe.cmPatinfoImport.Visible);
    EXPECT_TRUE(S->puHilfe.cmJumboUpdateAssistent.Visible);
    // The check for the tables happens when the help button is clicked, so each change to the
    // directory is followed by another click.
    S->btnHilfeClick();
    EXPECT_FALSE(S->puHilfe.cmPatinfoImport.Visible);
    // Spelled in other cases than the program asks for them.
    Anlegen("GZSJUMSYM.DB");
    S->btnHilfeClick();
    EXPECT_FALSE(S->puHilfe.cmPatinfoImport.Visible);
    Anlegen("gzstexte.DB");
    S->btnHilfeClick();
    EXPECT_TRUE(S->puHilfe.cmPatinfoImport.Visible);
    EXPECT_TRUE(S->puHilfe.cmJumboUpdateAssistent.Visible);
    // With both files gone the next click finds nothing, yet the item stays: once shown, it is not
    // hidden again in this session.
    QDir(Neu).removeRecursively();
    S->btnHilfeClick();
    EXPECT_TRUE(S->puHilfe.cmPatinfoImport.Visible);

    // Captions and help contexts of the menu in its order.
    const THilfeMenue& M = S->puHilfe;
    const std::pair<const TMenuePunkt*, std::pair<const char*, int>> Punkte[] = {
        {&M.cmHilfe, {"&Hilfe", 0}},
        {&M.N1, {"-", 0}},
        {&M.cmInfo, {"&Info", 111}},
        {&M.N3, {"-", 0}},
        {&M.cmDateireparatur, {"&Tabellenreparatur", 0}},
        {&M.N10, {"-", 0}},
        {&M.cmPatinfoImport, {"Patienteninfo-Texte &einpflegen", 102}},
        {&M.cmJumboUpdateAssistent, {"&Jumbo-Update-Assistent aufrufen", 103}},
    };
    for (const auto& [Punkt, Soll] : Punkte) {
        EXPECT_EQ(Punkt->Caption, QString::fromUtf8(Soll.first));
        EXPECT_EQ(Punkt->HelpContext, Soll.second);
    }
    // The menu's right edge at the button's lower right corner.
    EXPECT_EQ(TPlanSitzung::HilfeMenuePunkt(QRect(600, 4, 75, 25)), QPoint(675, 29));
}

TEST_F(PlanCommandTest, HelpShowsTheContentsOfTheScreensHelpFile)
{
    THelpServiceDouble Hilfe;
    // The service is registered by address and lives on this test's stack, so it has to be taken
    // out again before the test ends.
    SetHelpService(&Hilfe);
    S->HilfeDatei = S->HilfeDateiName();
    S->cmHilfeClick();
    SetHelpService(nullptr);
    // The order counts: the file has to be set before its contents are shown.
    EXPECT_EQ(Hilfe.Calls, (QStringList{QStringLiteral("file: ") + S->HilfeDateiName(), QStringLiteral("contents")}));
}

TEST_F(PlanCommandTest, TheTableCheckAsksOnlyWithAccessAndEndsTheScreenWithResultFive)
{
    struct Fall {
        bool Recht;
        int Passwort;         // the support dialog's result; -1 not shown
        const char* Antwort;  // nullptr: not asked
        bool Angefordert;
    };
    const Fall Faelle[] = {
        {false, mrCancel, nullptr, false},
        {false, mrOk, "No", false},
        {false, mrOk, "Yes", true},
        {true, -1, "No", false},
        {true, -1, "Yes", true},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Recht * 100 + F.Passwort * 10 + (F.Antwort ? 1 : 0));
        // All cases share one session, so the results of the case before are cleared by hand.
        S->TabellenreparaturAngefordert = false;
        S->Anzeige.ModalResult = mrNone;
        S->RightGranted = F.Recht;
        S->Dialoge.Aufrufe.clear();
        S->Dialoge.Registrieren(QStringLiteral("TdlgSupportPW"),
                                [P = F.Passwort] { return std::make_unique<TSkriptDialog>(P); });
        // Drops earlier expectations and messages, so that a case without a question is judged on
        // its own.
        TestResponder().Reset();
        if (F.Antwort)
            ExpectQuestion(QLatin1String(F.Antwort),
                           QStringLiteral("Achtung, Sie haben die Dateireparatur angewählt!\rAlle nicht gespeicherten "
                                          "Daten gehen verloren!\r\rDas Programm wird nach der Reparatur beendet!"));
        S->cmDateireparaturClick();
        // The support dialog replaces a missing right: it appears exactly when the right is not
        // granted, and cancelling it ends the command before the question is reached.
        EXPECT_EQ(S->Dialoge.Aufrufe.contains(QStringLiteral("TdlgSupportPW")), !F.Recht);
        if (!F.Antwort)
            ExpectNothingAsked();
        EXPECT_EQ(S->TabellenreparaturAngefordert, F.Angefordert);
        EXPECT_EQ(S->Anzeige.ModalResult, F.Angefordert ? 5 : mrNone);
    }
    // The close query then lets a changed plan go without a question.
    AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"));
    // The last case answered "Yes", so the repair is still requested here. That request is what
    // lets the changed plan close without a question, so a "Yes" case has to stay last in the
    // table.
    PlanAendern();
    ASSERT_TRUE(S->PlanUngespeichert());
    EXPECT_TRUE(S->FormCloseQuery());
}

TEST_F(PlanCommandTest, TheUpdateRequestSetsTheHostsFlagAndCancelsTheScreen)
{
    const QString Frage = QStringLiteral("Achtung, Sie haben den Update-Assistenten angewählt!\rAlle nicht "
                                         "gespeicherten Daten gehen verloren!\r\rDas Programm wird nach der "
                                         "Reparatur beendet!");
    ExpectQuestion(QStringLiteral("No"), Frage);
    S->cmJumboUpdateAssistentClick();
    // Both answers are given to the same session, first "No" and then "Yes", so a refusal must
    // leave neither the flag nor a modal result behind.
    EXPECT_FALSE(H->CatalogUpdateRequested);
    EXPECT_EQ(S->Anzeige.ModalResult, mrNone);
    ExpectQuestion(QStringLiteral("Yes"), Frage);
    S->cmJumboUpdateAssistentClick();
    EXPECT_TRUE(H->CatalogUpdateRequested);
    // The screen ends as with an ordinary cancel. Only the host's flag tells the two apart,
    // whereas the table check has a result of its own.
    EXPECT_EQ(S->Anzeige.ModalResult, mrCancel);
}

// ---------------------------------------------------------------------------
// Dialog commands

TEST_F(PlanCommandTest, EachDialogCommandReachesTheFactoryByItsClassName)
{
    const std::pair<void (TPlanSitzung::*)(), const char*> Befehle[] = {
        {&TPlanSitzung::cmNotizenClick, "TfrmNotizen"},
        {&TPlanSitzung::btnOnlineClick, "TdlgOnlineBeratung"},
        {&TPlanSitzung::cmPruefAssiClick, "TdlgPruefAssi"},
        {&TPlanSitzung::cmPosListeClick, "TdlgPosListe"},
        {&TPlanSitzung::cmPatinfoImportClick, "TdlgPatinfoImport"},
    };
    for (const auto& [Befehl, Klasse] : Befehle) {
        S->Dialoge.Aufrufe.clear();
        (S->*Befehl)();
        // Compares the whole list, so a command that asked for a second dialog would fail as well.
        EXPECT_EQ(S->Dialoge.Aufrufe, QStringList(QLatin1String(Klasse)));
    }
    EXPECT_EQ(dlgPruefAssi, nullptr);
}

TEST_F(PlanCommandTest, TheCheckAssistantIsTheProcessWideOneWhileItShows)
{
    QWidget* Gezeigt = nullptr;
    QWidget* Waehrend = nullptr;
    S->Dialoge.Registrieren(QStringLiteral("TdlgPruefAssi"), [&] {
        auto D = std::make_unique<QDialog>();
        // The address is taken before the move, after which D is empty.
        Gezeigt = D.get();
        return std::make_unique<TFensterDialog<QDialog>>(std::move(D), [&](QDialog&) {
            // Read while the dialog is running, because the pointer is set only for that time.
            Waehrend = dlgPruefAssi;
            return int(mrOk);
        });
    });
    S->cmPruefAssiClick();
    EXPECT_EQ(Waehrend, Gezeigt);
    // The pointer has to be cleared afterwards, or other code would reach a dialog that no longer
    // exists.
    EXPECT_EQ(dlgPruefAssi, nullptr);
}

TEST_F(PlanCommandTest, ThePositionListOpensOnTheLaboratoryJumbos)
{
    int Index = -1;
    QString Tabelle;
    S->Dialoge.Registrieren(QStringLiteral("TdlgPosListe"), [&] {
        auto D = std::make_unique<TdlgPosListe>(nullptr, &S->Dialoge);
        // Starts on the other entry on purpose. Finding index 0 later then proves that the command
        // made the choice and did not just meet the default.
        D->cbPraxis->setCurrentIndex(1);
        // Called by hand to carry the new index over to the dialog's table before the command gets
        // to see it.
        D->cbPraxisChange();
        return std::make_unique<TFensterDialog<TdlgPosListe>>(std::move(D), [&](TdlgPosListe& L) {
            Index = L.cbPraxis->currentIndex();
            Tabelle = L.tblArtikel.TableName();
            return int(mrCancel);
        });
    });
    S->cmPosListeClick();
    EXPECT_EQ(Index, 0);
    // Checks the table as well as the box, as a changed index alone would not show that the list
    // was switched. Upper and lower case are ignored.
    EXPECT_EQ(Tabelle.toLower(), QStringLiteral("artikel.db"));
}

TEST_F(PlanCommandTest, TheOnlineDialogSitsAboveAndRightOfTheTabSheetsTopRightCorner)
{
    // Tab sheet at (10, 50) on the screen, 800 wide: its right edge is 810.
    EXPECT_EQ(TPlanSitzung::OnlineDialogPunkt(QRect(10, 50, 800, 600), 300), QPoint(514, 46));
    // With x as right edge minus dialog width plus 4 and y as top minus 4, this gives 100 - 300 +
    // 4 = -196 and 0 - 4 = -4. A dialog wider than the sheet is not pushed back to zero.
    EXPECT_EQ(TPlanSitzung::OnlineDialogPunkt(QRect(0, 0, 100, 100), 300), QPoint(-196, -4));
    QPoint Lage;
    // The session has no window to measure, so the sheet's place on the screen is handed to it.
    S->PlanungsBlattBildschirm = QRect(10, 50, 800, 600);
    S->Dialoge.Registrieren(QStringLiteral("TdlgOnlineBeratung"), [&] {
        auto D = std::make_unique<QDialog>();
        // The width has to be fixed before the command places the dialog, since x depends on it:
        // 810 - 300 + 4 = 514.
        D->resize(300, 200);
        return std::make_unique<TFensterDialog<QDialog>>(std::move(D), [&](QDialog& F) {
            // Read while the dialog runs, after the session has moved it and before it is
            // destroyed.
            Lage = F.pos();
            return int(mrCancel);
        });
    });
    S->btnOnlineClick();
    EXPECT_EQ(Lage, QPoint(514, 46));
}

}  // namespace
