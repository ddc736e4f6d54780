#pragma once
// The sub-positions of one title line while they are edited: loaded from the
// line's Titel blob into the working table tTiP.db, summed, completed by
// article lookups and by questions for missing quantities and technicians,
// taken over from the title's optional lists, and written back into the blob
// with the line's unit price and time. The dialog "Titel-Positionen
// bearbeiten" drives it; tests call it without a window.
#include "lib/kalvorutil/data/TempTbl.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class TfrmMain;

// Batch management: article batch numbers are not copied into sub-positions.
extern bool ChargenVerwaltung;

// Tries the article keys a typed number may stand for, in the order the
// laboratories type them, and returns on the first hit. FindKey looks up
// (list, number) and leaves the article cursor on a hit.
bool ArtikelFinden(int Liste, const QString& Nr, const std::function<bool(int, const QString&)>& FindKey);

// What the number typed into a row turned out to be.
enum class TNummerErgebnis { Uebernommen, FalscheArt, Unbekannt };
// What the grid does after a field was changed by hand.
struct TGridSchritt {
    int Vor = 0;      // moves to the next cell
    bool Links = false;  // back one cell
};

class TTitelPositionen {
public:
    explicit TTitelPositionen(TfrmMain& Host);
    ~TTitelPositionen();

    // Algorithm of Execute up to the point where the dialog shows: opens the
    // cursors and loads the line. Returns 2 when the dialog is not to be
    // shown, else 0; AktiveListe then names the first optional list with rows.
    int Vorbereiten(bool TechnikerPruefen, bool WahlAnbieten);
    void Schliessen();

    void PositionenLaden();
    void SummenAnzeigen();
    void PositionenVervollstaendigen();
    void PositionenSchreiben();
    // "Speichern F4": writes the sub-positions and the line's price and time.
    void Speichern();
    // "vorheriger Titel" / "nächster Titel". False when there is none: the
    // lines stay on the title line they started from.
    bool TitelWechseln(bool Vorwaerts);
    // Leaving without "Speichern F4" (Esc, "Abbruch", the close box): with
    // changes the user decides. mrOk: stored as "Speichern F4" stores;
    // mrCancel: left without storing; mrNone: the dialog stays.
    int VerlassenAbfragen();

    // Entering a row.
    TNummerErgebnis NummerEingegeben();
    // The article the row's number stands for, by the search: kinds 0, 1, 3
    // fill the row, another kind is refused.
    bool ArtikelGewaehlt();
    void ArtikelUebernehmen();
    TGridSchritt FeldGeaendert(const QString& Feld);
    void TechnikerGewaehlt();

    // The optional lists ("Funktion", "Ästhetik", "Wahlpositionen").
    TTable& Liste(int i) { return *Listen[size_t(i)]; }
    void ListeDoppelklick(int i);
    void ListeAlleUebernehmen(int i);
    void SpeicherTiZeil(int i);

    TTempTable tblTiPos;
    TDataSource dsTiPos;
    TTable tblArtikel;
    std::array<TDataSource, 3> dsListen;

    double PreisSumme = 0, ZeitSumme = 0;
    bool Geaendert = false;
    bool Laden = false;
    bool Belegt = false;  // the article entry fills a row
    bool TechnikerModus = false;
    int AktiveListe = -1;
    // Bytes of an incomplete last record of the loaded blob; the save drops them.
    int BlobRest = 0;
    QString Kopf;

    // The questions of the completion; the dialog sets them to its windows.
    std::function<int(const QString& Prompt, double& Menge)> MengeFragen;
    // 1 OK, 8 for every following query, anything else leaves the technician empty.
    std::function<int(const QString& Prompt, QString& Techniker)> TechnikerFragen;
    std::function<void()> SummenGezeigt;

    TDataSet& Zeilen() const;

private:
    void TabellenAnlegen();
    void ListenAnlegen();
    void ZeileAusArtikel();
    void ZeileAusListe(TDataSet& L);
    bool Vorhanden(int FunAest, int Liste, const QString& Nummer);
    int Parameter(const char* Feld) const;
    bool Aufschlag(double& Zuschlag) const;
    void Abspalten();
    void BlobSchreiben();
    void ZeilePreisSetzen();
    void ZeileVervollstaendigen(double& Q, QString& T, bool& FuerAlle);

    TfrmMain& H;
    std::array<std::unique_ptr<TTable>, 3> Listen;
    QString GemerkteCharge;
    double GemerkteMenge = 0;
};
