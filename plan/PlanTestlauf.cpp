// The standard-care test run: one fixed case set up through the screen's own
// commands (every tooth missing, replacement teeth on the standard care and
// the first therapy plan, a cast plate), then the plan levels switched over
// and over, so that the level switch, the standard-care engine and the
// costing run again and again on the same booking.
#include "plan/PlanSitzung.h"

#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "plan/PlanCursor.h"

#include <QCoreApplication>

namespace {
const QString Start = QStringLiteral("RGTEST");
const QString Stopp = QStringLiteral("STOP");

// The teeth in the run's order: x1 of every quadrant, then x2, … up to xN.
QList<int> Zaehne(int BisStelle)
{
    QList<int> L;
    for (int Stelle = 1; Stelle <= BisStelle; ++Stelle)
        for (int Quadrant = 1; Quadrant <= 4; ++Quadrant)
            L << Quadrant * 10 + Stelle;
    return L;
}
}  // namespace

void TPlanSitzung::NachrichtenMitEingabeVerarbeiten()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TPlanSitzung::btnRGTESTClick()
{
    RGTestLauf();
}

void TPlanSitzung::TestSymbolWaehlen(const QString& Gruppe, const QString& Symbol)
{
    if (!Schema || !Schema->Active())
        return;
    auto Druecken = [this](TLeiste& Leiste, const QString& Caption, bool Gruppen) {
        for (int i = 0; i < Leiste.Count(); ++i)
            if (Leiste.Knoepfe[size_t(i)].Caption == Caption) {
                if (Gruppen)
                    tbGruppePhotoButtonClick(true, i);
                else
                    tbJumboPhotoButtonClick(true, i);
                NachrichtenMitEingabeVerarbeiten();
                return;
            }
    };
    if (tbGruppePhoto.ErsteCaption() == QStringLiteral("Zurück")) {
        tbGruppePhotoButtonClick(true, 0);
        NachrichtenMitEingabeVerarbeiten();
    }
    Druecken(tbGruppePhoto, Gruppe, true);
    if (!Symbol.isEmpty())
        Druecken(tbJumboPhoto, Symbol, false);
}

void TPlanSitzung::RGTestLauf(int MaxDurchlaeufe)
{
    if (Anzeige.btnRGTEST.Caption == Stopp) {
        // Pressed while the run goes on: it ends after the current pass.
        Anzeige.btnRGTEST.Caption = Start;
        TestRunActive = false;
        Anzeige.Melden();
        return;
    }
    TestRunStop = false;
    Anzeige.btnRGTEST.Caption = Stopp;
    TestRunActive = true;
    Anzeige.Melden();

    // The print options are the user's settings, which the host saves at the
    // end of the program: the run sets them only for its own time. However
    // the run ends, they and the button go back.
    struct TLaufEnde {
        TPlanSitzung& S;
        int Kostauf = KostaufZeigen;
        bool Matabfrage = MatabfrageZeigen;
        ~TLaufEnde()
        {
            KostaufZeigen = Kostauf;
            MatabfrageZeigen = Matabfrage;
            TestRunActive = false;
            S.Anzeige.btnRGTEST.Caption = Start;
            S.Anzeige.Melden();
        }
    } Ende{*this};
    JumboGewaehlt = true;
    // The run chooses its symbols itself; a findings button left pressed
    // would take the findings clicks over.
    tbBefund1.AlleLoesen();
    tbBefund2.AlleLoesen();
    if (GzsDB) {
        TabelleOeffnen(GzsDB->tblJumSymb);
        TabelleOeffnen(GzsDB->tblJumbo);
        GzsDB->tblJumSymb.First();
    }
    KostaufZeigen = 2;
    MatabfrageZeigen = false;

    auto Bearbeiten = [this] {
        if (!InBearbeitung(tblBuchung))
            tblBuchung.Edit();
    };
    auto Name = [&](int n) {
        Bearbeiten();
        tblBuchung.FieldByName(QStringLiteral("PatientenName")).SetAsString(QStringLiteral("RGTEST : ") +
                                                                             QString::number(n));
    };
    auto Ebene = [&](int Nr) {
        Bearbeiten();
        tblBuchung.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Nr);
        Anzeige.cbPlanungNr.Modified = true;
        cbPlanungNrCloseUp();
        Anzeige.cbPlanungNr.Modified = false;
    };
    auto Klicken = [this](const QList<int>& Liste) {
        for (int Zahn : Liste)
            ZahnSchemaZahnClick(&ZahnSchemaPhoto(), Zahn, TShiftState(ssLeft));
    };

    int n = 0;
    while (TestRunActive) {
        ++n;
        if (n == 1) {
            btnOKClick();
            NachrichtenMitEingabeVerarbeiten();
            btnNeuePlanungClick();
            const bool Labor = tblBuchung.Active() && !tblBuchung.IsEmpty() &&
                               tblBuchung.FieldByName(QStringLiteral("Labor")).AsBoolean();
            chbLaborClick(Labor, false);
            Anzeige.StatusPanel3 = QStringLiteral("Durchlauf ") + QString::number(n);
            Name(n);

            BuchZusSpeichern(AktuelleEbene());
            Ebene(0);
            NachrichtenMitEingabeVerarbeiten();
            TestSymbolWaehlen(QStringLiteral("Befund"), QStringLiteral("Fehlend"));
            Klicken(Zaehne(8));

            BuchZusSpeichern(AktuelleEbene());
            Ebene(1);
            TestSymbolWaehlen(QStringLiteral("Ersatzzähne"), QString());
            Klicken(Zaehne(8));

            BuchZusSpeichern(AktuelleEbene());
            Ebene(2);
            TestSymbolWaehlen(QStringLiteral("Ersatzzähne"), QString());
            Klicken(Zaehne(7));

            TestSymbolWaehlen(QStringLiteral("Modellguß"), QStringLiteral("Gaumenpl. Metall"));
            Klicken({18});
            if (InBearbeitung(tblBuchung))
                tblBuchung.Post();
            NachrichtenMitEingabeVerarbeiten();
        }
        Anzeige.StatusPanel3 = QStringLiteral("Durchlauf ") + QString::number(n);
        Name(n);
        for (int Nr : {0, 1, 2})
            Ebene(Nr);
        btn3DClick();
        Anzeige.Melden();
        NachrichtenMitEingabeVerarbeiten();
        if (n >= MaxDurchlaeufe || TestRunStop) {
            Anzeige.btnRGTEST.Caption = Start;
            TestRunActive = false;
        }
    }
}
