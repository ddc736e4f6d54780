#pragma once
// The data side of the catalogue editor's page "Import/Export": the
// translation of the practice systems' codes into planning symbols and
// jumbos (GZSTRANSLATE.DB) and the export map of the symbols
// (GZSEXPORT.DB). Works on the cursors of a catalogue session and sets their
// fields and events up; create it before the session opens.
#include "catalogue/KatalogSitzung.h"

#include <QString>
#include <QStringList>

#include <optional>

// The names shown for a row whose jumbo or symbol is missing.
extern const QString JumboNichtGefunden;        // "Jumbo nicht gefunden !"
extern const QString JumboSymbolNichtGefunden;  // "Jumbo-Symbol nicht gefunden !"
// The rebuild's question.
extern const QString ExportNeuErstellen;

// The finding codes the rebuild knows, upper case.
const QStringList& BefundKuerzel();
// The entries of the finding combo of the export grid (the first is empty).
const QStringList& BefundAuswahl();
// The finding code of a symbol's export code: the code itself in lower case
// when it is a finding code, else its first character when that is one,
// else empty. Compared without regard to case.
QString BefundAusExport(const QString& PlanungExport);

// The jumbo with this Counter among the jumbos whose planning symbol exists,
// looked up in the session's jumbo view by Counter; the view's order and
// filter flag are put back on every path. Planung receives its code.
std::optional<QString> JumboSuchen(TKatalogSitzung& S, int Jumbo, QString* Planung = nullptr);

// The translation grid's sortable columns.
bool TranslateSortierbar(const QString& Feld);

class TExportKarte {
public:
    explicit TExportKarte(TKatalogSitzung& Sitzung);
    TExportKarte(const TExportKarte&) = delete;
    TExportKarte& operator=(const TExportKarte&) = delete;

    TKatalogSitzung& S;
    // The second view of the translations (default rule, rebuild).
    TTable tblTransSuch;
    // The symbols by Planung (copy of codes, rebuild, names of the map).
    TTable tblSymbolSuch;

    // ---- Translations.
    // A field of the translation grid changed: one default per code.
    void wwDBGrid5FieldChanged(const QString& Feld);
    // A field was edited in the grid: the import code goes into the symbol.
    void wwDBGrid5AfterUpdateField(const QString& Feld);
    // The order of the translation view; titles of other fields do nothing.
    void wwDBGrid5TitleButtonClick(const QString& Feld);
    // The field the view is ordered by (its title is drawn yellow).
    QString TranslateOrdnung() const;
    void tblTranslateCalcFields(TDataSet& DataSet);
    // The jumbo list: only jumbos whose symbol exists while it is open.
    void luJumboDropDown();
    // The chosen jumbo (its Counter) closes the list; nullopt: none chosen.
    void luJumboCloseUp(std::optional<int> Jumbo);
    bool JumboListeOffen() const { return S.tblTmpJumbo.Tag != 0; }
    // "Änderungen übernehmen": every translation's code into its symbol.
    void sbToJumSymbClick();

    // One default per code: the other rows of the current row's code lose it.
    void EineVorgabeJeKuerzel();
    // The current translation's code into its symbol's PlanungExport.
    void KuerzelInSymbol();

    // ---- Export map.
    // "Export-Tabelle mit den Symbolen abgleichen / prüfen". Returns the rows added.
    int SpeedButton7Click();
    // Rebuild without the question: Loeschen empties the map first. The
    // delete and the appended rows are one transaction.
    int ExportTabelleAbgleichen(bool Loeschen);
    void tblExportCalcFields(TDataSet& DataSet);
    // The export rows of the current planning symbol are drawn aqua.
    bool ExportZeileMarkiert(const QString& Symbol) const;
    // The current export row changed: the translations follow.
    void dsExportDataChange(const TField* Field);
    bool ExportRechnetNicht() const { return S.tblExport.Tag != 0; }

    // The views of the page, opened with the session; the translation and
    // export views are opened by the page change.
    void Schliessen();

private:
    void FelderAnlegen();
    void EreignisseSetzen();
    void SymbolSuchOeffnen();
    QString KasseFuer(const QString& Planung, const QString& PlanungExport);
    bool Rechnet = false;
};
