#pragma once
// A plan session on a copy of the demonstration data folder, with the host
// window created hidden for the voucher and the parameter records and the
// catalogue module open. The session records the calls of the operations
// other parts fill, and can be told to fail some of them.
#include "plan/PlanSchema.h"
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
    TImportErgebnis PlanungImportieren() override
    {
        Note("PlanungImportieren");
        return TImportErgebnis::Importiert;
    }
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

// Passes every call on to the real chart and notes the symbols drawn and the
// update brackets (each EndUpdate is one paint).
class AufzeichnendesSchema : public TZahnschemaPhotoSchema {
public:
    using TZahnschemaPhotoSchema::TZahnschemaPhotoSchema;
    QStringList Gezeichnet;
    int Begonnen = 0, Beendet = 0;
    void AddSymbol(int Zahn, int Symbol, int DrawAs, bool Primaerteil, int Defekt, int DefektSymbol,
                   int Prio) override
    {
        Gezeichnet << QStringLiteral("%1:%2").arg(Zahn).arg(Symbol);
        TZahnschemaPhotoSchema::AddSymbol(Zahn, Symbol, DrawAs, Primaerteil, Defekt, DefektSymbol, Prio);
    }
    void AddSymbol(int Zahn, int Symbol, const TBitmap& Bild, int DrawAs, bool Primaerteil, int Defekt,
                   int DefektSymbol, int Prio) override
    {
        Gezeichnet << QStringLiteral("%1:%2").arg(Zahn).arg(Symbol);
        TZahnschemaPhotoSchema::AddSymbol(Zahn, Symbol, Bild, DrawAs, Primaerteil, Defekt, DefektSymbol, Prio);
    }
    void BeginUpdate() override
    {
        ++Begonnen;
        TZahnschemaPhotoSchema::BeginUpdate();
    }
    void EndUpdate() override
    {
        ++Beendet;
        TZahnschemaPhotoSchema::EndUpdate();
    }
};

// A plan record as the tests write it straight into the plan table.
struct PlanSatzDaten {
    int Ebene, Zahn, Planung, Jumbo, Gruppe;
    QString Export = {};
    int Teleskop = 0, TeleskopPrivat = 0;
};

// Field values of a row a test writes, by name.
using Felder = QList<std::pair<QString, QVariant>>;
// Appends one row to a table of a database through the engine.
void Anhaengen(const QString& Datenbank, const QString& Tabelle, const Felder& Werte);
// Sets fields of the row whose field Schluessel holds Wert; false when no row does.
bool Aendern(const QString& Datenbank, const QString& Tabelle, const QString& Schluessel, const QVariant& Wert,
            const Felder& Werte);
// Appends a jumbo line valid on every tooth (Zahn11 … Zahn48 set): the
// defaults, with Werte over them.
void JumboZeileAnhaengen(const QString& Datenbank, const QString& Tabelle, const Felder& Vorgaben,
                         const Felder& Werte);
// Creates the table in the database Ziel with the fields and indexes of the
// table of the same name in Quelle (a work copy's empty structure).
void TabelleNachbilden(const QString& Quelle, const QString& Tabelle, const QString& Ziel);

// A change of the user's: a reason typed into the booking shown.
void BegruendungTippen(TPlanSitzung& S);

class PlanSessionTest : public HostTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies the demonstration data folder (never written) into the tree.
    void CopyDemoFolder();
    // The demonstration data copied and the test's own host on it (it
    // becomes Host and frmMain), its tables open, the data module made.
    template <class T>
    T* EigenenHostStarten()
    {
        auto Eigener = std::make_unique<T>(QStringList());
        T* H = Eigener.get();
        HostAufDemodatenStarten(std::move(Eigener));
        return H;
    }
    void HostAufDemodatenStarten(std::unique_ptr<RecordingHost> Eigener);
    // The host, hidden, its tables open, and the catalogue module.
    RecordingHost& OpenHost();
    // OpenHost on the copied data folder, one laboratory, findings under the
    // plan as asked.
    RecordingHost& OpenPlanHost(bool BefundAufPlanung = false);
    // OpenPlanHost (the host in H) and a created session of the test's own
    // class, which becomes the fixture's Session.
    template <class T>
    T& EigeneSitzungOeffnen(RecordingHost*& H)
    {
        H = &OpenPlanHost();
        auto Eigene = std::make_unique<T>();
        T& Z = *Eigene;
        Session = std::move(Eigene);
        Session->Calls = &Calls;
        Session->Erstellen();
        return Z;
    }
    // A session without a form, created (its creation steps run).
    RecordingSession& CreateSession();
    // Appends a booking and moves the session's booking cursor onto it; the
    // session takes it as the stored plan it shows.
    int AppendBooking(const QString& Patient, const QString& Arbeitsart, int TypischeArbeit = 0, int PlanungNr = 1);
    // Chooses a planning symbol and its jumbo the way the group and symbol
    // bars do: the catalogue module's group, symbol and jumbo rows move onto
    // them, and the session knows a symbol and its jumbo were chosen.
    void WaehleSymbol(int Gruppe, int Symbol, int Jumbo);
    // Appends plan records of the booking, numbered per level and tooth in
    // the order given, refreshes the session's plan table and returns the
    // Counter of the last one. For the booking shown they are the stored
    // plan.
    int PlanSaetzeEinfuegen(int Buchung, const QList<PlanSatzDaten>& Saetze);
    // Puts the session's booking on a plan level, as it is stored.
    void EbeneSetzen(int Ebene);
    // Writes one field of the session's booking as it is stored: the plan
    // shown holds nothing unsaved afterwards.
    void Buchungsfeld(const char* Feld, const QVariant& Wert);
    // A change of the user's: a reason typed into the booking shown.
    void PlanAendern();
    // Sets one field of the host's first or second parameter record.
    void SetParam(TTable& Param, const char* Field, const QVariant& Value);

    std::unique_ptr<RecordingSession> Session;
    QStringList Calls;
};
