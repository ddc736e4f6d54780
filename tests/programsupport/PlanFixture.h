#pragma once
// A plan session on a copy of the demonstration data folder, with the host
// window created hidden for the voucher and the parameter records and the
// catalogue module open. The session records the calls of the operations
// other parts fill, and can be told to fail some of them.
#include "plan/PlanSitzung.h"
#include "tests/programsupport/HostFixture.h"

#include <QSet>
#include <QStringList>

class RecordingSession : public TPlanSitzung {
public:
    using TPlanSitzung::TPlanSitzung;
    using TPlanSitzung::BuchZusSpeichern;
    QStringList* Calls = nullptr;
    QSet<QString> Failing;      // operations that raise
    bool RightGranted = true;

    void LeistenVorbereiten() override { Note("LeistenVorbereiten"); }
    void BefundLeistenFuellen() override { Note("BefundLeistenFuellen"); }
    void TypischeArbeitAnbieten() override { Note("TypischeArbeitAnbieten"); }
    void chbLaborClick() override { Note("chbLaborClick"); }
    void KopfbereichAnpassen() override { Note("KopfbereichAnpassen"); }
    void cbPlanungNrCloseUp() override { Note("cbPlanungNrCloseUp"); }
    void ZahnschemataInitialisieren() override { Note("ZahnschemataInitialisieren"); }
    void ZahnschemaNeuZeichnen() override
    {
        Note("ZahnschemaNeuZeichnen");
        TPlanSitzung::ZahnschemaNeuZeichnen();
    }
    void PlanungImportieren() override { Note("PlanungImportieren"); }
    void PlanungExportieren() override { Note("PlanungExportieren"); }
    void SummenBerechnen() override { Note("SummenBerechnen"); }
    void PatientendatenZeigen() override { Note("PatientendatenZeigen"); }
    void luArbeitsartCustomDlg() override { Note("luArbeitsartCustomDlg"); }
    void LaborPositionenBerechnen() override { Note(PositionenBehalten ? "LaborPositionenBerechnen(behalten)" : "LaborPositionenBerechnen"); }
    void PraxisZeilenSpeichern() override { Note("PraxisZeilenSpeichern"); }
    void BuchZusSpeichern() override { Note("BuchZusSpeichern"); }
    void PlanungNrListeAktualisieren() override { Note("PlanungNrListeAktualisieren"); }
    void tshZahnkreuzEnter() override { Note("tshZahnkreuzEnter"); }
    bool BuchungLoeschen(int Buchung, bool TabellenOeffnen, bool Festzuschuss) override
    {
        Note(QStringLiteral("BuchungLoeschen(%1,%2,%3)").arg(Buchung).arg(TabellenOeffnen).arg(Festzuschuss));
        return true;
    }
    void NachrichtenVerarbeiten() override {}

protected:
    bool RechtPruefen(const QString& Recht, bool) override
    {
        Note(QStringLiteral("RechtPruefen(") + Recht + QLatin1Char(')'));
        return RightGranted;
    }

private:
    void Note(const QString& Call)
    {
        if (Calls)
            *Calls << Call;
        if (Failing.contains(Call))
            throw Exception(QStringLiteral("Stand-in fehlgeschlagen"));
    }
};

// A plan record as the tests write it straight into the plan table.
struct PlanSatzDaten {
    int Ebene, Zahn, Planung, Jumbo, Gruppe;
    QString Export = {};
    int Teleskop = 0, TeleskopPrivat = 0;
};

class PlanSessionTest : public HostTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies the demonstration data folder (never written) into the tree.
    void CopyDemoFolder();
    // The host, hidden, its tables open, and the catalogue module.
    RecordingHost& OpenHost();
    // A session without a form, created (its creation steps run).
    RecordingSession& CreateSession();
    // Appends a booking and moves the session's booking cursor onto it.
    int AppendBooking(const QString& Patient, const QString& Arbeitsart, int TypischeArbeit = 0, int PlanungNr = 1);
    // Chooses a planning symbol and its jumbo the way the group and symbol
    // bars do: the catalogue module's group, symbol and jumbo rows move onto
    // them, and the session knows a symbol and its jumbo were chosen.
    void WaehleSymbol(int Gruppe, int Symbol, int Jumbo);
    // Appends plan records of the booking, numbered per level and tooth in
    // the order given, refreshes the session's plan table and returns the
    // Counter of the last one.
    int PlanSaetzeEinfuegen(int Buchung, const QList<PlanSatzDaten>& Saetze);
    // Puts the session's booking on a plan level.
    void EbeneSetzen(int Ebene);
    // Sets one field of the host's first or second parameter record.
    void SetParam(TTable& Param, const char* Field, const QVariant& Value);

    std::unique_ptr<RecordingSession> Session;
    QStringList Calls;
};
