#pragma once
// The laboratory service file editor without a window: the service rows of
// ARTIKEL.DB (Kenner 0) list by list, with their billing notes, turnover
// rows, reference services and technician split positions, and the rules
// that run on them. The form TfrmLeistung binds its controls to the cursors
// and calls these rules from its handlers.
#include "catalogue/KundenSchritte.h"
#include "lib/jximports/system/TJXAppExec.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"
#include "platform/engine/TTransactionScope.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// The editor state kept for the whole run: the current list (set from the
// list preset at every opening), the turnover month and year (from the
// settings at the first opening), and the flag that keeps the reference texts
// from being looked up while code fills fields.
struct TLeistungZustand {
    int Liste = 0;
    int Monat = 0;
    int Jahr = 0;
    bool Fuellt = false;
};
extern TLeistungZustand LeistungZustand;

// The voucher groups of "Privat" (cbSonder), the own-laboratory choices
// (cbEigenlabor, stored as "J", "N", "A") and the try-in stages.
const QStringList& SonderGruppen();
const QStringList& EigenlaborTexte();
const QStringList& EigenlaborCodes();
const QStringList& EinprobeStufen();
// The names of the service table's states as lblNavi shows them.
QString ZustandsName(int State);
// Whether a service number begins with a control character of the vouchers.
bool SteuerzeichenNummer(const QString& Nummer);

// The rules the service, practice-service and material editors share: the
// article table of the editor with its current list, its title in the
// messages and its own way of saving.
enum class TArtikelFokus { Nummer, Bezeichnung, Weiter, Bleiben };
struct TArtikelEditorKern {
    TTable& Artikel;
    const QString& Titel;
    int& Liste;
    std::function<void()> Speichern;
    // Sets the range of the article table to the current list.
    std::function<void()> BereichSetzen;
    // Whether the new row holds what the user typed: a number left then
    // goes into that row rather than into a fresh one. None: never.
    std::function<bool()> NeuGetippt;
    // A cursor on the whole article file, every kind and list, for numbers
    // already given; none: the article table's own rows.
    TTable* Suchen = nullptr;
    // The typed new row took its number: rows typed for it before follow.
    std::function<void(const QString& Nummer)> NummerGesetzt;
};

// The rows an article editor shows beside its article belong to it: editing
// or inserting a row of Eigene puts the unchanged article into edit, and
// before the article's post or move decides between storing and dropping it
// (its data source's update), a row of Eigene or Weitere typed while the
// article itself is unchanged makes it changed, so a move stores both rather
// than dropping them with it. Weitere put the article into edit by hooks of
// their own or are written at once.
void DetailsZumArtikel(TDataSource& Artikel, std::initializer_list<TTable*> Eigene,
                       std::initializer_list<TTable*> Weitere = {});

// The question before a step that would drop a new row typed into without
// its number.
extern const QString OhneNummerFrage;
// What a service editor says when a new service cannot be stored for want
// of its number.
extern const QString OhneNummerLeistung;

// The values a new row starts with, so that the user's typing is told from
// the defaults the row was given.
class TNeueZeile {
public:
    void Merken(const TDataSet& D);
    // D is being inserted and a field differs from how it started.
    bool Getippt(const TDataSet& D) const;

private:
    QStringList Werte;
};
// The number field left: refusal of control characters, look-up in the
// current list, creation question.
TArtikelFokus ArtikelNummerVerlassen(const TArtikelEditorKern& K, const QString& Text);
// False: the change was aborted and the list stays.
bool ArtikelListeWechseln(const TArtikelEditorKern& K, int NeueListe);
// False keeps the window open with everything as it was.
bool ArtikelSchliessenAbfragen(const TArtikelEditorKern& K);
// How an editor's close question ended.
enum class TArtikelSchliessen { Schliessen, Bleiben, OhneNummer };
// The close question of an editor whose new row the user may have typed into
// before its number: such a row asks too, and its "Ja" cannot store it, so
// OhneNeuNummer is shown and the window stays (OhneNummer). Bleiben keeps the
// window open with everything as it was.
TArtikelSchliessen ArtikelSchliessenEntscheiden(const TArtikelEditorKern& K, const QString& OhneNeuNummer);
// The editors' close question, after a warning beep: "Bearbeitung der "
// + Titel + " abbrechen." and whether to save; mrYes, mrNo or mrAbort.
int ArtikelSchliessenFrage(const QString& Titel);
QString ArtikelNaviText(const TTable& Artikel);
// The article search: Suche shows it on the article table and the current
// list and gives 1 when a row was chosen (the table then stands on it, its
// range cancelled). The editor then takes that row's list, with the range
// set again, and stays on the row. False when nothing was chosen.
// After a dialog that wrote articles the row shown is read anew, unless it
// is being typed.
void ArtikelNeuLesen(TTable& Artikel);
using TArtikelSuche = std::function<int(TTable& Artikel, int Liste)>;
bool ArtikelSuchen(const TArtikelEditorKern& K, const TArtikelSuche& Suche);
// Before a step that moves the article table (a search, an exchange): an
// article being edited with a number is saved or dropped as the user answers
// Anlass and the save question; one without a number is dropped. False when
// the user aborted: the article stays as it is.
bool ArtikelVorWechsel(const TArtikelEditorKern& K, const QString& Anlass);
// The same before the search: "Suchen in " + the editor's title.
bool ArtikelVorSuche(const TArtikelEditorKern& K);
// Before the editor leaves the row shown for the next or previous one
// (Ctrl+PgDn/PgUp) or for a new one (F4): a changed row with its number, or
// a stored one, is saved; a new row nobody typed into goes. A new row typed
// into without its number cannot be stored and is not dropped either: the
// user is told with OhneNummer, and false keeps the row as typed.
bool ArtikelZeileAbgeben(const TArtikelEditorKern& K, const QString& OhneNummer);
// Whether the help file is the program's "DENTAL.HLP".
bool DentalHilfe();

// The article file and the editor's own rows may lie in two databases that
// may be one; a save or a deletion commits both or neither.
class TZweiTransaktionen {
public:
    TZweiTransaktionen(TDatabase& Artikel, TDatabase& Daten);
    void Commit();

private:
    TTransactionScope Erste;
    std::optional<TTransactionScope> Zweite;
};

// The monthly turnover and stock row (ARTUMS.DB) of the article an editor
// shows: the month and year shown, the kind of turnover ("Umsatz", "Kulanz",
// "Reklamation") and the question before the month or the year changes.
// A new row takes the article's key and the month shown; editing a row puts
// the article into edit state, so one save covers both.
class TArtikelUmsatz {
public:
    TArtikelUmsatz(TTable& Artikel, TTable& ARTUMS, const QString& Titel, int& Monat, int& Jahr);

    // 0 "Umsatz", 1 "Kulanz", 2 "Reklamation".
    int Art = 0;
    int Monat() const { return MonatRef; }
    int Jahr() const { return JahrRef; }
    // The field prefix of a kind: "", "K" or "R".
    static QString Prefix(int Art);
    // The ten quantities and the ten amounts of the kind shown; 0 without a row.
    double SumMenge() const;
    double SumPreis() const;
    // False: aborted at the question, the month or year stays.
    bool MonatWechseln(int Monat);
    bool JahrWechseln(int Jahr);
    // The row follows the article and the month shown.
    void Folgen();
    // A pending row is written (with the article's save).
    void Speichern();
    // The row read anew unless it is being edited.
    void Auffrischen();

private:
    double Summe(const QString& Feld) const;
    bool Wechseln(const QString& Anfang, int& Ziel, int Wert);
    TTable& Artikel;
    TTable& ARTUMS;
    const QString& Titel;
    int& MonatRef;
    int& JahrRef;
};

class TLeistungSitzung {
public:
    TLeistungSitzung();
    virtual ~TLeistungSitzung();
    TLeistungSitzung(const TLeistungSitzung&) = delete;
    TLeistungSitzung& operator=(const TLeistungSitzung&) = delete;

    // Opens the tables on the current list and inserts an empty service.
    void Oeffnen();
    // Closes every table (pending detail rows cancelled first).
    void Schliessen();

    TTable tblArtikel, tblSuchen, tblArtRef, tblARTUMS, tblSplit, tblAbrInfo, tblParam, tblMNLink;
    TTempTable tblTSplit;
    // The quantity bonuses of the service's number (of every list); their
    // page shows no content, the rows are only carried along.
    TTable tblBonus;
    // The look-up lists: departments, fixed subsidies, revenue accounts.
    TTable tblAbt, tblFestKosten, tblErlKonto;
    // The material-proof groups and the positions of the link row's group.
    TTable tblMNGruppe, tblMNPos;
    TDataSource dsArtikel, dsArtRef, dsARTUMS, dsAbrInfo, dsMNLink, dsBonus, dsMNPos;
    // The customer-specific work steps, the customers and the quality
    // documents; a row is written only when typed into.
    TKundenSchritte Schritte{TKundenSchritte::TArt::Bedarf};

    const QString Titel = QStringLiteral("Leistungs-Datei");
    // Set while "Eigenlabor->" or "Fremdlabor->" runs.
    bool Massen = false;
    // Preis0 .. Preis3 changed in their edits since the service became current.
    std::array<bool, 4> PreisGeaendert{};
    // The turnover of the month shown.
    TArtikelUmsatz Umsatz{tblArtikel, tblARTUMS, Titel, LeistungZustand.Monat, LeistungZustand.Jahr};

    // ---- Hooks of the form.
    // The progress of the bulk actions: (rows done, rows in all); (-1, 0) at the end.
    std::function<void(int, int)> Fortschritt;
    // The service search: 1 when a row was chosen (the table then stands on it).
    TArtikelSuche ArtikelSuche;
    // A refused material-proof link selects the grid column of this field.
    std::function<void(const QString& Feld)> LinkSpalteWaehlen;
    // The program starter of the hand-over to the practice system.
    TJXAppExec AppExec;

    // ---- Number entry and search.
    using TFokus = TArtikelFokus;
    bool Suchen(const TArtikelSuche& Suche) { return ArtikelSuchen(Kern(), Suche); }
    // Before the search moves the table: a service being edited is saved or
    // dropped as the user answers; false when the user aborted.
    bool VorSuche();
    // The same before the exchange with the practice system's files, which
    // walks or rereads the services.
    bool VorAustausch();
    // Their question, led by what is about to happen.
    bool VorWechsel(const QString& Anlass);
    void NummerBetreten();
    TFokus NummerVerlassen(const QString& Text);

    // ---- Lists. False: the change was aborted and the list stays.
    bool ListeWechseln(int Liste);

    // ---- Saving and deleting. Each is one write transaction with its rows.
    void Speichern();
    void Loeschen();
    // The working split list filled anew from the stored split positions.
    void SplitLaden();

    // ---- Reference services: the number field of reference 1 or 2 left.
    // False keeps the focus in the field.
    bool ReferenzVerlassen(int Referenz, const QString& Nummer);
    // The search button of reference 1 or 2: the chosen service's list and
    // number are stored as that reference. False when nothing was chosen or
    // reference 2 has no first reference beside it.
    bool ReferenzSuchen(int Referenz, const TArtikelSuche& Suche);

    // ---- Material-proof links: a group chosen for the current link row
    // (MNListe from the group's positions, no number), or a position of its
    // group (false when the group has no such number).
    void LinkGruppeWaehlen(int Gruppe);
    bool LinkPositionWaehlen(const QString& MNNummer);

    // ---- Customer work steps: the customer list closed on a customer (the
    // service shown afresh, pending steps discarded).
    void KundeGewaehlt(const QString& Kunde);

    // ---- Bulk own-laboratory mode; false when the user declined.
    bool AlleSetzen(bool Eigenlabor);

    // ---- Hand-over to the practice system.
    // Whether the practice system and its import program are there.
    bool DsWinSichtbar();
    // True when a program was started for the service.
    bool ExportArticleToDsWin();

    // ---- Frame.
    QString NaviText() const;
    // The help context of a notebook page (0 "Leistung" .. 5 "Bonussystem").
    static int HilfeKontext(int Seite);
    // A service being edited asks whether to save it; a new one typed into
    // without a number too (see ArtikelSchliessenEntscheiden).
    TArtikelSchliessen SchliessenAbfragen();
    // Before a move to another service or a new one: see ArtikelZeileAbgeben.
    bool ZeileAbgeben();
    // F4: the service saved (or dropped when nobody typed into the new one),
    // then a new service; false when a typed new service has no number yet.
    bool NeueLeistung();

    bool Bearbeitet() const;
    // A new service the user typed into: a field differs from its defaults.
    bool NeuGetippt();

private:
    TNeueZeile NeuVorgabe;
    void ReferenzZeileBearbeiten();
    TArtikelEditorKern Kern();
    void DefineTables();
    void tblArtikelAfterInsert(TDataSet& DataSet);
    void tblArtikelBeforePost(TDataSet& DataSet);
    void tblArtikelBeforeDelete(TDataSet& DataSet);
    void tblArtikelAfterScroll(TDataSet& DataSet);
    void tblArtikelCalcFields(TDataSet& DataSet);
    void tblArtRefCalcFields(TDataSet& DataSet);
    void tblMNLinkCalcFields(TDataSet& DataSet);
    void LinkBearbeiten();
    void PositionenFolgen();
    void tblMNLinkPostError(TDataSet& DataSet, EDatabaseError& E, TDataAction& Action);
    void SplitZurueckschreiben();
    void DetailsFolgen();
    void BereichSetzen();
    QString Bezeichnung(int Liste, const QString& Nummer);

    // From the parameter record, read at the opening.
    double PlzBpFaktor = 0;
    int KasseListe = 0;
};
