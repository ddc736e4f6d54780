#pragma once
// The rules of the settings dialog that need no window: the run-time list of
// the financing terms, the path clean-up of the path edits, the DS-WIN folder
// check, the price-group question, the bank commands and the save steps.
// TfrmParameter gathers its controls' values and calls these.
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TDataSet;
class TTable;

struct TLaufzeitEintrag {
    QString Text;
    int Wert = 0;
    bool operator==(const TLaufzeitEintrag&) const = default;
};

// "Keine" (0), then each financing row with a term n above 0, in table
// order: n + " Monat" for 1, else n + " Monate". The cursor stays where it was.
QList<TLaufzeitEintrag> LaufzeitEintraege(TDataSet& Kredit);

// The path with one trailing separator (backslash or slash) removed.
QString OhneEndTrenner(const QString& Pfad);
// The folder of a chosen file, without a trailing separator unless it is a root.
QString OrdnerDerDatei(const QString& Datei);

// The folder to store as DsWinPfad when the path edit names another folder
// than the stored one and that folder holds "DSWIN.EXE" (in any case);
// nullopt leaves the stored path as it is.
std::optional<QString> DsWinOrdner(const QString& Eingabe, const QString& Bisher);

// The question after the parameter record's price groups changed; all four
// are counted from 0 and shown counted from 1.
QString PreisgruppenFrage(int Kasse, int Privat, int BelegKasse, int BelegPrivat);

extern const QString TabellenreparaturFrage;
extern const QString WerksvorgabenFrage;
extern const QString BankLoeschenFrage;
extern const QString NeueBankverbindung;

// "&Neu" of the banks: the parameter record into edit state, a pending bank
// row posted, a new row appended, posted and edited again, named "Neue
// Bankverbindung" and made the parameter record's bank.
void BankAnlegen(TDataSet& Param, TTable& Bank);
// "&Löschen": asks when the table has rows and deletes the current one on
// Yes. True when a row was deleted.
bool BankLoeschen(TTable& Bank);

// What the dialog's controls hold for the process-wide setting variables.
struct TParameterWerte {
    QString DsWinEingabe;   // the DS-WIN path edit
    int PlanFunAest = 0;
    bool PlanFun = false, PlanAest = false, PlanWahlpos = false, PlanLabor = false, PlanPraxis = false;
    bool SendKostenanfrage = false, SendLaborAuftrag = false, SendLaborBeleg = false, SendPraxisBeleg = false,
         SendPatInfo = false, SendAAEE = false, SendZahnkreuz = false;
    bool Materialabfrage = false;
    bool Twain16Bit = false;
    // Chosen in the dialog; they reach the variables only when it saves.
    QString DatenPfad, VideoPfad, CDPfad;
    int Kartenleser = 0;
    bool operator==(const TParameterWerte&) const = default;
};

// The save steps of the dialog, in their order. The printer and e-mail pages
// copy their own values through the two hooks; the host's current voucher
// takes the new price groups when the user agrees.
class TParameterSpeichern {
public:
    TParameterSpeichern(TDataSet& Param, TDataSet& Param2, TDataSet& Bank, TDataSet* Beleg)
        : tblParam(Param), tblParam2(Param2), tblBank(Bank), tblBelege(Beleg)
    {
    }

    std::function<void()> DruckerSeiteSpeichern, EMailSeiteSpeichern;

    void Ausfuehren(const TParameterWerte& Werte);

    void DsWinPfadUebernehmen(const QString& Eingabe);
    void PlanVorgabenUebernehmen(const TParameterWerte& Werte);
    void SchalterUebernehmen(const TParameterWerte& Werte);
    void EinstellungenSchreiben(const TParameterWerte& Werte);
    void ParameterSatzBuchen();
    void RestBuchen();

private:
    void PreisgruppenAbgleichen();

    TDataSet& tblParam;
    TDataSet& tblParam2;
    TDataSet& tblBank;
    TDataSet* tblBelege;
};
