#pragma once
// The material master without a window: the material rows of ARTIKEL.DB
// (Kenner 1) list by list with their material-proof rows. Number entry, list
// change and closing follow the laboratory service editor; every saved
// material is handed to the practice system's laboratory import.
#include "catalogue/LeistungSitzung.h"
#include "lib/jximports/system/TJXAppExec.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

// The material groups of cbAbteilung; the material-proof group is the
// material group + 1.
const QStringList& MaterialGruppen();

// A composition text of the material information split into the 60
// characters of the material-proof row's Text and the rest for its Zusatz:
// after the last "%" among positions 2 to 60 and the blanks that follow it
// (never beyond the last character). Without such a "%" Text stays empty.
std::pair<QString, QString> ZusammensetzungTeilen(const QString& Text);

class TMaterialSitzung {
public:
    TMaterialSitzung();
    ~TMaterialSitzung();
    TMaterialSitzung(const TMaterialSitzung&) = delete;
    TMaterialSitzung& operator=(const TMaterialSitzung&) = delete;

    void Oeffnen();
    void Schliessen();

    TTable tblArtikel, tblSuchen, tblMnPos, tblMNGruppe, tblMatInfo;
    // The turnover and stock of the shown month.
    TTable tblARTUMS;
    // The revenue accounts of the look-up.
    TTable tblErlKonto;
    TDataSource dsArtikel, dsMnPos, dsARTUMS;
    // The customer work steps, kept in edit state.
    TKundenSchritte Schritte{TKundenSchritte::TArt::Dauernd};
    int Monat = 1, Jahr = 2000;
    const QString Titel = QStringLiteral("Material-Datei");
    TArtikelUmsatz Umsatz{tblArtikel, tblARTUMS, Titel, Monat, Jahr};
    int Liste = 0;
    // Set while "Eigenlabor->" or "Fremdlabor->" runs.
    bool Massen = false;
    std::array<bool, 4> PreisGeaendert{};
    TJXAppExec AppExec;
    // The material search; the form's dialog unless set.
    TArtikelSuche ArtikelSuche;

    using TFokus = TArtikelFokus;
    void NummerBetreten();
    TFokus NummerVerlassen(const QString& Text);
    bool Suchen(const TArtikelSuche& Suche) { return ArtikelSuchen(Kern(), Suche); }
    bool ListeWechseln(int Liste);
    // How the close question ended.
    using TSchliessen = TArtikelSchliessen;
    // A material being edited asks whether to save it. A new one the user
    // typed into without a number asks too; its "Ja" cannot store it, says
    // that the number is missing and keeps the window open (OhneNummer).
    // Bleiben keeps the window open with everything as it was.
    TSchliessen SchliessenAbfragen();
    QString NaviText() const;
    bool Bearbeitet() const;
    // A new material the user typed into: a field differs from the new
    // row's defaults, or its material-proof or turnover row holds a change.
    bool NeuGetippt() const;

    // Before a move to another material or a new one: see ArtikelZeileAbgeben.
    bool ZeileAbgeben();
    // F4: the material saved (or dropped when nobody typed into the new one),
    // then a new one; false when a typed new material has no number yet.
    bool NeueZeile();
    // Posts the material (and a pending material-proof row) in one write
    // transaction; the hand-over runs just before the row is written.
    void Speichern();
    // Asks, then deletes the material with its turnover, material-proof
    // rows, movements, customer depots and their months, and precious-metal
    // bookings with their lines, in one write transaction. Declined: raises
    // "OK. Ich habe nichts gelöscht !" and changes nothing.
    void Loeschen();

    // A material group chosen in cbAbteilung (0 .. 3): MNGruppe follows.
    void GruppeWaehlen(int Gruppe);
    // MNGruppe changed: the material-proof row moves to the new group.
    void MNGruppeGeaendert();

    // The help context of a page (0 "Material" .. 3 "Arbeitsschritte").
    static int HilfeKontext(int Seite);

    // The material-information look-up (luMNBez): entered or dropped down,
    // typed into, and closed on an entry (the look-up has already written the
    // entry's Bezeichnung into the material).
    void MatInfoBetreten();
    void MatInfoGetippt() { MatInfoGeaendert = true; }
    void MatInfoGeschlossen(const QString& Hersteller, const QString& Text);

    // "Eigenlabor->" / "Fremdlabor->": every material of the current list
    // gets the code, nothing is handed over; false when declined.
    bool AlleSetzen(bool Eigenlabor);

    // True when a program was started for the material.
    bool ExportMaterialToDsWin();

private:
    TArtikelEditorKern Kern();
    void BereichSetzen();
    void tblArtikelAfterInsert(TDataSet& D);
    void tblArtikelBeforePost(TDataSet& D);
    void tblArtikelBeforeCancel(TDataSet& D);
    std::optional<int> GespeicherteMNGruppe();
    bool MnPosVerschieben(int Von, int Nach);
    void AbhaengigeLoeschen(int L, const QString& N, int Gruppe);
    void Folgen();
    bool Verschiebt = false;
    // Where the material-proof row stands while the material is edited: it
    // follows the chosen group at once, so "Parameter" keeps showing it.
    std::optional<int> MnPosGruppe;
    QString MatInfoVorher;
    bool MatInfoGeaendert = false;
    // The fields of the new row as its defaults left them.
    TNeueZeile NeuVorgabe;
};
