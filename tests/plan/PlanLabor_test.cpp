// The laboratory of the booking: the list, the booking's laboratory shown,
// the catalogue switched to the laboratory's folder, the user's choice and
// the address button.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/TBelegVorgang.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TDatabase.h"
#include "platform/os/FileNames.h"
#include "tests/support/MsgScript.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {
// The real session with its neighbours replaced: calls that belong to other parts are written to
// Calls in the order they come, so a test can check both what was called and when.
class LaborSitzung : public TPlanSitzung {
public:
    QStringList Calls;
    bool Recht = true;
    void NachrichtenVerarbeiten() override {}
    // Notes the call before it throws, so the list shows that the sums were tried. A laboratory
    // change that let this exception out would end the test, which is how the tests prove that it
    // is caught.
    void SummenBerechnen() override
    {
        Calls << QStringLiteral("SummenBerechnen");
        throw Exception(QStringLiteral("Summen fehlgeschlagen"));
    }
    void PlanWahlSetzen() override { Calls << QStringLiteral("PlanWahlSetzen"); }
    void GruppenLeistePhotoFuellen() override { Calls << QStringLiteral("GruppenLeistePhotoFuellen"); }

protected:
    // Records the name of the right asked for and answers with Recht, so a test can grant or
    // refuse it.
    bool RechtPruefen(const QString& Recht_, bool) override
    {
        Calls << QStringLiteral("RechtPruefen(") + Recht_ + QLatin1Char(')');
        return Recht;
    }
};

class PlanLabTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    std::unique_ptr<LaborSitzung> S;

    void SetUp() override
    {
        // The base fixture comes first. The data folder and the switch for several laboratories
        // are set before a test calls Erstellen, as the list and its drop-down button are already
        // settled when that returns.
        PlanSessionTest::SetUp();
        H = &OpenHost();
        Settings.DatenPfad = DataDir();
        Settings.MehrLaborModus = true;
    }
    void TearDown() override
    {
        // The session goes before the base fixture takes down what it works on. H is only borrowed
        // and is not released here.
        S.reset();
        Settings.MehrLaborModus = false;
        PlanSessionTest::TearDown();
    }
    // Creates the session and then empties the record, so that Calls holds nothing from the
    // creation itself.
    void Erstellen()
    {
        S = std::make_unique<LaborSitzung>();
        S->Erstellen();
        S->Calls.clear();
    }
    // The first parameter line of the catalogue connection, in the form "Path=" and folder. It
    // tells which laboratory's catalogue is in use.
    QString Katalogzeile() const { return H->dbVozevaRaved.Params().value(0); }
    // Walks the session's own list and leaves its cursor at the end. Each entry reads number=name;
    // the own laboratory has no number, so its entry starts with the equals sign.
    QStringList Labore()
    {
        QStringList L;
        for (S->tblTLabor.First(); !S->tblTLabor.Eof(); S->tblTLabor.Next())
            L << S->tblTLabor.FieldByName(QStringLiteral("Nummer")).AsString() + QLatin1Char('=') +
                     S->tblTLabor.FieldByName(QStringLiteral("Name")).AsString();
        return L;
    }
    // A booking of laboratory LaborNr, shown.
    void Buchung(int Nummer, const QString& LaborNr)
    {
        S->tblBuchung.Append();
        S->tblBuchung.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(Nummer);
        S->tblBuchung.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(2);
        S->tblBuchungLaborNr().SetAsString(LaborNr);
        S->tblBuchung.Post();
    }
    // Key of the changed jumbo; a test must set it before it calls JumboName.
    int JumboCounter = 0;
    // The name of the jumbo the test changed, read through the catalogue module.
    QString JumboName()
    {
        // Reads through the shared module and not through a table of its own, so the name comes
        // from whichever folder the catalogue points to at that moment.
        GzsDB->tbJumboIdx.Open();
        EXPECT_TRUE(GzsDB->tbJumboIdx.FindKey({JumboCounter}));
        return GzsDB->tbJumboIdx.FieldByName(QStringLiteral("Bezeichnung")).AsString();
    }
};

TEST_F(PlanLabTest, TheListHoldsTheOwnLaboratoryFirstAndEveryOtherOnlyWithSeveralLaboratories)
{
    Erstellen();
    EXPECT_EQ(Labore(), QStringList({"=Dentallabor Demo", "2=Fräszentrum Elbe"}));
    EXPECT_TRUE(S->Anzeige.luLabor.Enabled);
    EXPECT_TRUE(S->Anzeige.luLaborDropDownKnopf);
    EXPECT_FALSE(S->tblAdressen.Active());

    // The mode is changed between two sessions, since the list is built when a session is created.
    S.reset();
    Settings.MehrLaborModus = false;
    Erstellen();
    EXPECT_EQ(Labore(), QStringList({"=Dentallabor Demo"}));
    EXPECT_FALSE(S->Anzeige.luLabor.Enabled);
    EXPECT_FALSE(S->Anzeige.luLaborDropDownKnopf);
    // With a single laboratory a change is a complete no-op: the path stays and not even the
    // options or sums are renewed.
    const QString Vorher = Katalogzeile();
    S->LaborWechseln(QStringLiteral("Labor2"));
    EXPECT_EQ(Katalogzeile(), Vorher);
    EXPECT_TRUE(S->Calls.isEmpty());
}

TEST_F(PlanLabTest, AnEmptyAddressTableGetsTheOwnLaboratoryEigenlabor)
{
    TTable A;
    A.SetDatabaseName(QStringLiteral("Daruze"));
    A.SetTableName(QStringLiteral("ADRESSEN.DB"));
    A.Open();
    // Deletes from the front until nothing is left. Going back to the first record each time makes
    // a step to the next one unnecessary.
    for (A.First(); !A.IsEmpty(); A.First())
        A.Delete();
    Erstellen();
    EXPECT_EQ(Labore(), QStringList({"=Eigenlabor"}));
    // The session wrote the new record through another table object, so this one has to read again
    // before it can find it.
    A.Refresh();
    ASSERT_TRUE(A.FindKey({19, QString()}));
    EXPECT_EQ(A.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Eigenlabor"));
}

TEST_F(PlanLabTest, ABookingOfAnUnlistedLaboratoryShowsTheFirstAndTheProcessWideValuesFollow)
{
    Erstellen();
    // Number 9 is not in the list, which holds only the own laboratory and number 2. The booking
    // therefore falls back to the first entry.
    Buchung(50, QStringLiteral("9"));
    S->LaborAnzeigen();
    EXPECT_EQ(S->tblBuchungLaborNr().AsString(), QString());
    EXPECT_EQ(S->tblBuchung.State(), dsEdit);   // not posted here
    EXPECT_EQ(S->Anzeige.luLabor.Caption, QStringLiteral("Dentallabor Demo"));
    EXPECT_EQ(ActiveLabSuffix, QStringLiteral(" (Dentallabor Demo)"));
    EXPECT_EQ(ActiveLabNumber, QString());
    // Drops the correction still pending in the edited booking before the next one is appended.
    S->tblBuchung.Cancel();

    Buchung(51, QStringLiteral("2"));
    S->LaborAnzeigen();
    EXPECT_EQ(ActiveLabSuffix, QStringLiteral(" (Fräszentrum Elbe)"));
    EXPECT_EQ(ActiveLabNumber, QStringLiteral("2"));
}

TEST_F(PlanLabTest, TheSecondLaboratoryPointsTheCatalogueToItsFolderAndTheOwnOneBackToTheDataFolder)
{
    // The second laboratory's catalogue copy names its first jumbo differently.
    {
        // A connection under its own name changes the copy in Labor2 without touching the
        // session's catalogue connection. The block ends before the session is created, so both
        // objects are gone by then.
        TDatabase Fremd;
        Fremd.SetDatabaseName(QStringLiteral("FremdTest"));
        Fremd.SetDirectory(JoinPath(DataDir(), QStringLiteral("Labor2")));
        Fremd.Open();
        TTable J;
        J.SetDatabaseName(QStringLiteral("FremdTest"));
        J.SetTableName(QStringLiteral("GZSJumbo.DB"));
        J.Open();
        J.First();
        // The same key is looked up in both catalogues later, so the name alone tells them apart.
        JumboCounter = J.FieldByName(QStringLiteral("Counter")).AsInteger();
        J.Edit();
        J.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Elbe-Krone"));
        J.Post();
    }
    Erstellen();
    // Kept for the way back: the own laboratory must restore exactly this line.
    const QString Eigene = H->dbDental.Params().value(0);
    EXPECT_NE(JumboName(), QStringLiteral("Elbe-Krone"));

    S->LaborWechseln(QStringLiteral("Labor2"));
    EXPECT_EQ(Katalogzeile(), QStringLiteral("Path=") + JoinPath(DataDir(), QStringLiteral("Labor2")));
    EXPECT_EQ(JumboName(), QStringLiteral("Elbe-Krone"));
    EXPECT_TRUE(S->tblJumSym.Active());
    // A new per-tooth planning dialog on the new catalogue.
    ASSERT_NE(S->ZahnPlanungDialog, nullptr);
    // Remembered to compare identity: a second change to the same folder must keep this very
    // dialog.
    const TPlanDialog* Dialog = S->ZahnPlanungDialog.get();
    // The failing sums are ignored.
    EXPECT_EQ(S->Calls, QStringList({"PlanWahlSetzen", "SummenBerechnen"}));

    // The same folder again: no reconnect, but options and sums anew.
    S->Calls.clear();
    S->LaborWechseln(QStringLiteral("Labor2"));
    EXPECT_EQ(S->ZahnPlanungDialog.get(), Dialog);
    EXPECT_EQ(S->Calls, QStringList({"PlanWahlSetzen", "SummenBerechnen"}));

    // The name without a number means the own laboratory, so the path becomes the data folder
    // again and not a subfolder called Labor.
    S->LaborWechseln(QStringLiteral("Labor"));
    EXPECT_EQ(Katalogzeile(), Eigene);
    EXPECT_NE(JumboName(), QStringLiteral("Elbe-Krone"));
}

TEST_F(PlanLabTest, AMissingLaboratoryFolderNoLongerLeavesTheScreenWithoutCatalogue)
{
    Erstellen();
    const QString Vorher = Katalogzeile();
    const QString Ordner = JoinPath(DataDir(), QStringLiteral("Labor7"));
    // The error has to reach the caller and name the missing folder. If nothing is thrown, the
    // failure is noted and the checks below still run.
    try {
        S->LaborWechseln(QStringLiteral("Labor7"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_TRUE(E.Message().contains(Ordner)) << E.Message().toStdString();
    }
    // After the error the old path is back, the connection is open and both the module's tables
    // and the session's own are active again.
    EXPECT_EQ(Katalogzeile(), Vorher);
    EXPECT_TRUE(H->dbVozevaRaved.Connected());
    for (TDataSet* T : std::initializer_list<TDataSet*>{&GzsDB->tblArtikel, &GzsDB->tblGruppe, &GzsDB->tblJumSymb,
                                                        &GzsDB->tblJumbo, &GzsDB->tblJumZeil})
        EXPECT_TRUE(T->Active());
    EXPECT_TRUE(S->tblJumbo.Active());
}

TEST_F(PlanLabTest, ChoosingALaboratorySwitchesTheBookingAndChoosingItsOwnOnlyMovesTheFocus)
{
    Erstellen();
    Buchung(52, QString());
    // Moving the list's cursor stands for the user's choice; closing the list takes the laboratory
    // from there.
    ASSERT_TRUE(S->tblTLabor.FindKey({QStringLiteral("2")}));
    S->luLaborCloseUp();
    EXPECT_EQ(S->tblBuchungLaborNr().AsString(), QStringLiteral("2"));
    EXPECT_TRUE(S->SummenVeraltet);
    EXPECT_EQ(Katalogzeile(), QStringLiteral("Path=") + JoinPath(DataDir(), QStringLiteral("Labor2")));
    // The first two calls come from the change of the catalogue; the photo bar is filled after it,
    // so that it shows the new laboratory's groups.
    EXPECT_EQ(S->Calls, QStringList({"PlanWahlSetzen", "SummenBerechnen", "GruppenLeistePhotoFuellen"}));
    EXPECT_TRUE(S->Anzeige.edPatientenName.FokusAnfordern);

    // All three traces are cleared while the list still stands on laboratory 2, which the booking
    // now has too. Closing the list again may therefore only ask for the focus.
    S->Calls.clear();
    S->SummenVeraltet = false;
    S->Anzeige.edPatientenName.FokusAnfordern = false;
    S->luLaborCloseUp();
    EXPECT_TRUE(S->Calls.isEmpty());
    EXPECT_FALSE(S->SummenVeraltet);
    EXPECT_TRUE(S->Anzeige.edPatientenName.FokusAnfordern);
}

TEST_F(PlanLabTest, TheAddressButtonNeedsTheRightKundenAndAnAnswerOfFiveClosesThePlanScreen)
{
    Erstellen();
    // Without the right the click ends after the question and no dialog is opened.
    S->Recht = false;
    S->btnLaborBearbeitenClick();
    EXPECT_EQ(S->Calls, QStringList({"RechtPruefen(Kunden)"}));
    EXPECT_TRUE(S->Dialoge.Aufrufe.isEmpty());

    S->Recht = true;
    S->Dialoge.Registrieren(QStringLiteral("TLaborFrm"), [] { return std::make_unique<TSkriptDialog>(5); });
    S->btnLaborBearbeitenClick();
    EXPECT_EQ(S->Dialoge.Aufrufe, QStringList({"TLaborFrm"}));
    EXPECT_EQ(S->Anzeige.ModalResult, mrCancel);
    EXPECT_EQ(Labore(), QStringList({"=Dentallabor Demo", "2=Fräszentrum Elbe"}));
    EXPECT_TRUE(S->Anzeige.luLaborDropDownKnopf);
}
TEST_F(PlanLabTest, ABookingTheVoucherLifecycleShowsAfreshBringsItsLaboratorysCatalogue)
{
    Erstellen();
    Buchung(53, QStringLiteral("2"));
    // Creating the session has filled this hook, through which the voucher side asks for the
    // laboratory to be shown.
    ASSERT_TRUE(static_cast<bool>(H->Belege().ShowLaboratory));
    H->Belege().ShowLaboratory();
    EXPECT_EQ(ActiveLabNumber, QStringLiteral("2"));
    EXPECT_EQ(Katalogzeile(), QStringLiteral("Path=") + JoinPath(DataDir(), QStringLiteral("Labor2")));
    // The hook must be empty once the session is gone, or a later call would reach a destroyed
    // object.
    S.reset();
    EXPECT_FALSE(static_cast<bool>(H->Belege().ShowLaboratory));
}
}  // namespace
