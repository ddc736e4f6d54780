#pragma once
// "Jumbo als Vorlage einlesen": the jumbos of the factory catalogue in a grid
// (a double click or OK chooses one) for the catalogue to copy with its lines.
#include "core/TGzsDB.h"
#include "lib/jximports/controls/TForm.h"

class QPushButton;
class TDBGrid;

class TdlgJumboSuch : public TForm, public TJumboSuch {
public:
    // DataFolder holds the factory catalogue "NeueGzsDb".
    explicit TdlgJumboSuch(const QString& DataFolder, QWidget* Owner = nullptr);

    // Opens the template jumbos when closed and shows the dialog modally;
    // true on OK, the jumbo table on the chosen row.
    bool Execute() override;
    TDataSet& TemplateJumbo() override { return Vorlagen.tblJumbo; }
    TDataSet& TemplateLines() override { return Vorlagen.tblJumZeil; }

    // The catalogue's own jumbo table, set by the caller before Execute.
    TTable* CatalogueJumbo = nullptr;

    TJumboVorlagen Vorlagen;
    TDBGrid* DBGrid1;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHilfe;
};

// The template dialog on the data folder's factory catalogue for the
// catalogue module's template copy, the caller's jumbo table set.
std::unique_ptr<TJumboSuch> JumboSuchErzeugen(TTable& CatalogueJumbo);
