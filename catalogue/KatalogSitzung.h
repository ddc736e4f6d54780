#pragma once
// The catalogue session: the data side of the catalogue editor without a
// window. It owns the editor's cursors on symbols, jumbos, service lines,
// cost bearers, groups, rules and spans with their second views, keeps the
// state the rules read (practice mode, last service list, the copy flag of the
// line table, the booking's customer) and runs the rules as handlers wired to
// the cursors' events. The editor form only binds its widgets to them.
#include "catalogue/SymbolBilder.h"
#include "core/TGzsDB.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QString>
#include <QVariantMap>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// The 32 teeth in the order of the Zahn11..Zahn48 fields.
const std::array<int, 32>& KatalogZaehne();

// The tooth sets of the tooth buttons.
enum class TZahnAuswahl { Alle, Keiner, Front, Seite };
bool ZahnInAuswahl(TZahnAuswahl Auswahl, int Zahn);

// The charging conditions of a line: the group and condition controls are
// enabled only for "nicht berechnen wenn :" (1) and "nur berechnen wenn :" (2).
bool BedingungenAktiv(int NotFlag);
// The twelve condition fields that another condition entry empties.
const QStringList& BedingungsFelder();

// What a symbol of a group shows: the findings controls for group 15, the
// patient-text controls and the jumbo copy buttons for every other group.
struct TSymbolAnsicht {
    bool BefundAuswahlSichtbar = false;  // DBLookupComboBox4, its label, Button1, chbDefekt
    bool TexteSichtbar = true;           // both text lookups, their labels, copy and insert buttons
};
TSymbolAnsicht SymbolAnsicht(int Gruppe);

// The cell colours the lines grid asks for.
enum class TZeilenSpalte { Andere, MaxJe, Nummer, Faktor };
struct TZellFarbe {
    bool Rot = false;
    bool Fett = false;
};
TZellFarbe ZeilenZellFarbe(TZeilenSpalte Spalte, int Liste, int MaxMengeAuf, double Faktor);
// The same for a cell of a lines grid by its field; Spalte comes back
// Andere for a column without colour rules.
TZellFarbe ZeilenZellFarbe(const TField& Feld, TZeilenSpalte& Spalte);

// Which tooth flags of the jumbo the 32 check boxes show.
enum class TZahnBindung { Therapie, Regelversorgung };

// The message of a hide toggle that would hide a symbol's only jumbo.
extern const QString NurEinzelneJumbos;
// The message of a hide toggle while the booking has no customer.
extern const QString OhneKundeKeinAusblenden;
// The form's caption while a cost bearer's lines are deleted (Warten).
extern const QString KostentraegerWirdEntfernt;

// A row being edited or inserted is posted when the field is filled,
// otherwise dropped; a row at rest stays.
void PostenWennGefuellt(TDataSet& D, const char* Feld);

class TKatalogSitzung {
public:
    // Works on the catalogue module's line-index and service tables, which it
    // switches with the line mode and gives back to the laboratory catalogue
    // when it ends. Sets the cursors up; Oeffnen opens them.
    explicit TKatalogSitzung(TGzsDB& Modul);
    virtual ~TKatalogSitzung();
    TKatalogSitzung(const TKatalogSitzung&) = delete;
    TKatalogSitzung& operator=(const TKatalogSitzung&) = delete;

    // Opens the cursors in the editor's order and stands on the first cost bearer.
    void Oeffnen();
    // Closes the cursors and gives the module's tables back to the laboratory.
    void Schliessen();
    // While the session itself opens, closes or rebinds its cursors.
    bool OeffnetGerade() const { return Oeffnet; }

    // ---- Cursors.
    TTable tblArtikel;
    TCounterTable tblJumZeil;
    TCounterTable tblJumSym;
    TCounterTable tblJumbo;
    TTable tblSymbole, tblTitel, tblGruppe, tblGrNot;
    TCounterTable tblKoTr;
    TTable tblTmpJumSym, tblTmpJumbo, tblTmpJumZeil, tblTmpSymbole, tblTmpGruppe, tblTmpKoTr;
    TTable tblSpanne, tblArtNot;
    TDataSource dsArtikel, dsJumSym, dsJumbo, dsJumZeil, dsKoTr, dsGruppe, dsGrNot, dsSpanne, dsTitel, dsSymbole;
    // The other pages' tables, opened with the editor; their pages declare
    // the fields they show and the orders they need.
    TTable tblTexte, tblSuchTexte, tblGruTexte, tblSuchGruppe, tblBefund, tblJumboRef;
    TTable tblOCG, tblOCJ, tblOCZ, tblDefSym, tblDefSei;
    TCounterTable tblDefGru, tblDefGruSuch;
    TTable tblBefundSuch, tblKundenSource, tblMatGruSuch, tblMatGru, tblMatVor, tblRV, tblRVSuch;
    // Opened when the page "Import/Export" is first shown.
    TTable tblTranslate, tblExport;
    TDataSource dsTranslate;
    // Every table the editor opens, in its order of opening.
    const std::vector<TTable*>& Tabellen() const { return Reihenfolge; }

    // ---- The editor frame.
    // The close question over the symbol and the other pages' rows being
    // edited; false keeps the editor open.
    bool SchliessenAbfragen();
    // What a page change does to the tables (the design index of the new page).
    void SeiteGewechselt(int DesignIndex);

    // Top-view and jaw pictures loaded for the symbol shown: stored with the
    // symbol, dropped with its changes.
    TAusstehendeBilder Draufsichten;

    // ---- State the rules read.
    bool PraxisModus = false;
    int LetzteLeistungsListe = 0;
    // Set while a copy writes jumbos and lines itself: no defaults, no purge.
    bool KopieLaeuft = false;
    // The current booking's customer; empty without a plan session.
    virtual QString Kunde() const;
    // The per-customer hide toggles cannot be used without a customer.
    bool AusblendenNurLesen() const { return Kunde().isEmpty(); }
    // True when a hide toggle has a customer to write for; otherwise says why
    // nothing is written.
    bool AusblendenMoeglich() const;

    // ---- View state the form shows.
    TZahnBindung Bindung = TZahnBindung::Therapie;
    bool FaktorSichtbar = false;    // factor column of the lines grid
    bool MatBearbSichtbar = true;   // btnMatBearb
    TSymbolAnsicht Ansicht;
    bool SymbolAusgeblendet = false, SymbolAlleAusgeblendet = false;  // chbAusblenden and its twin

    // ---- Hooks the editor's pages and the form fill.
    // Run after every symbol post, to finish rows of other pages.
    std::vector<std::function<void()>> NachSymbolPost;
    // Run before the symbol's changes are dropped, to take back what other
    // pages had to store before the symbol's save.
    std::vector<std::function<void()>> VorSymbolAbbruch;
    // The searches (modal result 1 when a row was chosen; the table then
    // stands on it). Preset with the dialogs of the catalogue.
    std::function<int(TTable& Leistungen, int Liste)> ArtikelSuche;
    std::function<int(TTable& Leistungen, int Liste)> PraxisArtikelSuche;
    std::function<int(TTable& Titel)> TitelSuche;
    // Wait indication of long runs: true at the start, false at the end.
    std::function<void(bool)> Warten;
    // Before the symbol is stored or dropped: the form hands in what is typed
    // into the cells of its jumbo and line grids.
    std::function<void()> GetipptesUebernehmen;

    // ---- Symbols.
    // A move of Schritte rows (negative: back) off the symbol shown. A
    // "Neuer Datensatz" symbol nobody typed into goes with its pictures, and
    // the move lands on the row Schritte away from it, as seen before it
    // went; true then. Any other symbol: false, nothing done (the move's own
    // post or cancel decides).
    bool LeeresSymbolVerlassen(int Schritte);
    void tblJumSymNewRecord(TDataSet& DataSet);
    void tblJumSymAfterInsert(TDataSet& DataSet);
    void tblJumSymBeforePost(TDataSet& DataSet);
    void tblJumSymAfterPost(TDataSet& DataSet);
    void tblJumSymBeforeDelete(TDataSet& DataSet);
    void tblJumSymBeforeCancel(TDataSet& DataSet);
    void tblJumSymAfterCancel(TDataSet& DataSet);
    // Before the symbol's post or its move decides between storing and
    // dropping: typed work on a jumbo or line counts as the symbol's change.
    void dsJumSymUpdateData();
    void tblJumSymCalcFields(TDataSet& DataSet);
    void dsJumSymDataChange(const TField* Field);
    void Button1Click();

    // ---- Jumbos and lines.
    void tblJumboNewRecord(TDataSet& DataSet);
    void tblJumboAfterInsert(TDataSet& DataSet);
    void tblJumboBeforeCancel(TDataSet& DataSet);
    void tblJumboBeforeDelete(TDataSet& DataSet);
    void tblJumboBeforeEdit(TDataSet& DataSet);
    void tblJumboCalcFields(TDataSet& DataSet);
    void tblJumZeilNewRecord(TDataSet& DataSet);
    void tblJumZeilBeforeEdit(TDataSet& DataSet);
    void tblJumZeilCalcFields(TDataSet& DataSet);
    QString tblJumZeilFaktorGetText() const;
    void grdZeilenEnter();
    // "Jumbo als Vorlage einlesen": a jumbo of the factory catalogue, with its
    // lines, copied under the symbol shown.
    void JumboVorlageEinlesen();
    // Deletes the jumbo's lines from both line tables, every cost bearer.
    void ZeilenBereinigen(int Jumbo);

    // The typed number of a line. True when the title search has to open
    // ("*" alone); the edit then shows Anzeige.
    bool edNummerAfterUpdateField(const QString& Text, QString& Anzeige);
    // The number edit's button: the practice search, or for laboratory lines
    // the popup's two entries.
    // True when the form shows the popup "Artikel suchen" / "Titel suchen".
    bool edNummerCustomDlg();
    void ArtikelsuchenClick();
    // False when no title was chosen: the grid's cursor then leaves the number column.
    bool cmTitelSuchenClick();

    // ---- Tooth buttons.
    void btnAllesClick() { JumboZaehneSetzen(TZahnAuswahl::Alle); }
    void btnKeinerClick() { JumboZaehneSetzen(TZahnAuswahl::Keiner); }
    void btnFZClick() { JumboZaehneSetzen(TZahnAuswahl::Front); }
    void btnSZClick() { JumboZaehneSetzen(TZahnAuswahl::Seite); }
    void SpeedButton2Click() { ZeilenZaehneSetzen(TZahnAuswahl::Alle); }
    void btnLeiFZClick() { ZeilenZaehneSetzen(TZahnAuswahl::Front); }
    void btnLeiSZClick() { ZeilenZaehneSetzen(TZahnAuswahl::Seite); }
    void btnAPClick() { BindungSetzen(TZahnBindung::Therapie); }
    void btnKPClick() { BindungSetzen(TZahnBindung::Regelversorgung); }
    // The jumbo field a tooth's check box shows under the current binding.
    QString JumboZahnFeld(int Zahn) const;

    // ---- Laboratory and practice lines.
    void btnLaborClick();
    void btnPraxisClick();

    // ---- Cost bearers.
    // A cost bearer, new or stored, typed into and not yet stored.
    bool KostentraegerGetippt() const;
    // Stores the cost bearer typed into; drops a new one nobody typed into.
    void KostentraegerBeenden();
    void dsKoTrDataChange(const TField* Field);
    void tblKoTrNewRecord(TDataSet& DataSet);
    void tblKoTrBeforeDelete(TDataSet& DataSet);

    // ---- Conditions.
    void cbNotFlag0Change(int Eintrag);
    // Delete key in a group lookup or condition combo, cbPG's Delete key.
    void ZeilenFeldLeeren(const QString& Feld);
    // Ctrl + right click on the i-th group lookup (0..3): its group and condition.
    void NotGruppeLeeren(int Index);
    // Delete key in a text lookup, or its list closed: the symbol field.
    void SymbolFeldLeeren(const QString& Feld);
    void SymbolBearbeiten();

    // ---- Group rules and spans.
    void tblGrNotNewRecord(TDataSet& DataSet);
    void tblGrNotAfterInsert(TDataSet& DataSet);
    void tblGrNotPostError(TDataSet& DataSet, EDatabaseError& E, TDataAction& Action);
    void tblSpanneNewRecord(TDataSet& DataSet);
    void tblSpanneAfterInsert(TDataSet& DataSet);
    void tblSpanneAfterEdit(TDataSet& DataSet);
    void tblSpannePostError(TDataSet& DataSet, EDatabaseError& E, TDataAction& Action);

    // ---- Hide lists.
    // Toggles the hide row (customer, Datei, Counter) in the laboratory list,
    // or for Datei 5 in the practice list. An empty customer writes nothing.
    // Jumbos (Datei 3) are hidden only while their symbol has another jumbo.
    // Returns whether the row is hidden afterwards.
    bool AusblendenUmschalten(const QString& Kunde, int Datei, int Counter);
    bool Ausgeblendet(const QString& Kunde, int Datei, int Counter) const;
    void wwDBGrid4FieldChanged();
    void grdZeilenFieldChanged();

    // ---- Filters of the second views.
    void tblTmpJumSymFilterRecord(TDataSet& DataSet, bool& Accept);
    void tblTmpJumboFilterRecord(TDataSet& DataSet, bool& Accept);

    TGzsDB& Modul;

protected:
    // Whether "VozevaRaved" is the data folder's own catalogue, to which the
    // practice lines' jumbo numbers belong.
    virtual bool EigenerKatalog() const;

private:
    // Jumbos stored ahead of the symbol's save as their lines were entered:
    // the number and the stored row before (none: the jumbo was new).
    struct TJumboVorab {
        int Nummer;
        std::optional<QVariantMap> Vorher;
    };
    std::vector<TJumboVorab> JumbosVorab;
    // The symbol "Neuer Datensatz" stored to fix its number, until the user
    // stores it: dropping its edit removes it with the pictures it got.
    std::optional<int> NeuesSymbol;
    void NeuesSymbolEntfernen(int Nummer);
    // The jumbo and line shown when the symbol's post began.
    std::optional<int> JumboVorPost, ZeileVorPost;
    bool UebernimmtGetipptes = false;
    void JumbosZuruecknehmen();
    void SetUpTables();
    void SeitenTabellenEinrichten();
    void DeclareFields();
    void ConnectEvents();
    void ModulAufLabor();
    void Umschalten(bool Praxis);
    void JumboZaehneSetzen(TZahnAuswahl Auswahl);
    void ZeilenZaehneSetzen(TZahnAuswahl Auswahl);
    void BindungSetzen(TZahnBindung Neu);
    void InsBearbeiten(TDataSet& DataSet);
    void JumboUndZeileSpeichern();
    void ZeileBeenden();
    void SymbolbilderKopieren();
    void ZeilenLoeschen(const QString& Datenbank, const QString& Tabelle, const QString& Feld, int Wert);
    void DoppelterEintrag(TDataSet& DataSet, EDatabaseError& E, TDataAction& Action);
    TTable& AusblendTabelle(int Datei) const;
    int KoTrCounter() const;

    bool SymbolIntern = false;
    bool Oeffnet = false;
    // Closed with the module given back, and nothing opened or switched
    // since: the end of the session has nothing left to close.
    bool Geschlossen = false;
    std::vector<TTable*> Reihenfolge;
};
