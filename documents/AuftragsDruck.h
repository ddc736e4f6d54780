#pragma once
// The cost inquiry and the laboratory order without their windows: the
// texts they hand to the report ("Bereich", the recall and factoring
// formulas), the cost inquiry's mail text, the chart commands of each print
// choice, the appointment stepping of the order, and the print and send run
// that both dialogs share.
#include "platform/os/TDateTime.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TPlanSitzung;

// The boxes of the cost inquiry's "Anfrage auf".
struct TAnfrageWahl {
    bool GesMax = false, GesStd = false, GesMin = false;
    bool MatKe = false, MatKs = false, MatAu = false, MatGa = false, MatAg = false, MatTi = false;
    bool VerTeil = false, VerVoll = false;
};

// "Bereich" of the cost inquiry (print and send alike).
QString KostenAnfrageBereich(const TAnfrageWahl& Wahl, bool KoFu);
// The text the mail composer shows for "KostenAnfrage.rpt".
QString KostenAnfrageMailText(const TAnfrageWahl& Wahl);

// The item indices of the order's radio groups (-1: none chosen).
struct TAuftragWahl {
    int Ges = 0, Mat = 0, Ver = 0;
};
// "Bereich" of the laboratory order: the print carries the eleven Booleans
// too, the send only the three indices and the header flag.
QString LaborAuftragBereich(const TAuftragWahl& Wahl, bool KoFu, bool Senden);

struct TFactoringWahl {
    bool Factoring = false, Kasse = false, Privat = false, Teilzahlung = false;
};
// 0 without factoring; else 1 "Kasse", 2 "Privat", 3 both, plus 4 for the
// patient's part payment.
int FactoringCode(const TFactoringWahl& Wahl);
// The formula "Factoring": the kinds in double quotes.
QString FactoringFormel(const TFactoringWahl& Wahl);
// A recall edit as the formulas "PatHandy" and "PatEMail" take it: a quote
// typed into the edit is doubled, so the formula stays one string.
QString RecallFormel(const QString& Text);

// The order's " Druckauswahl".
enum TDruckauswahl { daPlanung = 0, daProthetik = 1, daKonstruktion = 2 };

// The chart commands a print sets: cmProthetikfreistellen (nullopt: left
// as it is) and the construction drawing (cmGeschiebeausblenden ticked).
struct TSchemaBefehle {
    std::optional<bool> Prothetik;
    bool Konstruktion = true;
    // The order sets them only while the photographic chart is active.
    bool NurMitPhotoSchema = false;
    bool operator==(const TSchemaBefehle&) const = default;
};
TSchemaBefehle KostenAnfrageSchemaBefehle();
TSchemaBefehle LaborAuftragSchemaBefehle(int Druckauswahl);

// ---- Appointments of the order.
inline constexpr int TerminJahrMin = 1998;
// The year up-down reaches twenty years beyond the current one.
int TerminJahrMax();
// "12:00 Uhr"
QString TerminZeitText(int Stunde, int Minute);
// "Jun. / 2000"
QString TerminMonatText(int Monat, int Jahr);
// The date of the calendar with the time of the label's first five characters.
TDateTime TerminAusKalender(TDateTime Datum, const QString& ZeitText);
// How the dialog shows an appointment: "dd.MM.yyyy hh:mm".
QString TerminText(TDateTime Wert);

// The date edit's Enter: an empty mask cancels, a complete date and time is
// taken, anything else is refused with Fehler.
struct TTerminEingabe {
    enum { Abbrechen, Uebernehmen, Fehler } Art = Abbrechen;
    TDateTime Wert = 0;
    QString Meldung;
};
TTerminEingabe TerminEingabePruefen(const QString& Text);

// ---- Print and send of both dialogs.
enum class TAuftragsArt { KostenAnfrage, LaborAuftrag };

class TAuftragsDruck {
public:
    TAuftragsDruck(TPlanSitzung& Sitzung, TAuftragsArt Art) : Sitzung(Sitzung), Art(Art) {}

    QString Bericht() const;
    // The stem of the archive pages.
    QString Stamm() const;
    QString Selektion() const;
    // Header and footer of document class 5 on and a header graphic stored.
    bool KoFuWert() const;

    // The booking's chart picture for the report, with the chart commands set.
    void SchemaBildSpeichern(const TSchemaBefehle& Befehle);
    // The voucher's patient and kind of work from the booking; the order
    // writes its appointments back first.
    void BelegKopfSchreiben();
    // Sets the chart commands (toggling the plan screen's commands).
    void SchemaBefehleSetzen(bool Prothetik, bool Konstruktion);

    // The print: printer dialog of class 5, archive pages, the print; false
    // when the dialog was cancelled. Formeln is asked after the dialog.
    bool Drucken(const std::function<QStringList()>& Formeln, const TSchemaBefehle& Befehle);
    // The send: Vorbereiten leaves the pending values and the mail text,
    // the order file is written and the report mailed. SendeModus is clear
    // afterwards on every path. False when nothing was mailed.
    bool Senden(const std::function<void()>& Vorbereiten, const std::function<QStringList()>& Formeln,
                const TSchemaBefehle& Befehle);

private:
    TPlanSitzung& Sitzung;
    TAuftragsArt Art;
};

// The chart commands at a dialog's creation, put back when it closes.
class TSchemaBefehleMerker {
public:
    explicit TSchemaBefehleMerker(TPlanSitzung& Sitzung);
    void Zuruecksetzen();

private:
    TPlanSitzung& Sitzung;
    bool Prothetik, Konstruktion;
};
