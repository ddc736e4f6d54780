#pragma once
// "Jumbo Zeilen Import": the planning catalogue of another data folder,
// browsed beside the catalogue editor, from which the lines of one jumbo
// replace the lines of the editor's current jumbo. The window is not modal;
// "Abbrechen" is its only close, and it goes with the editor.
#include "lib/jximports/controls/TForm.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <memory>

class QLabel;
class QPushButton;
class T_DBEdit;
class T_DBNavigator;
class TDatabase;
class TDBBild;
class TDBGrid;
class TfrmSymbole;
class TKatalogSitzung;

// The folder the lines are imported from: the data folder when the window is
// first made, then the last one chosen, for the whole run.
QString& JZImportVerzeichnis();

// Replaces the lines of the editor's current jumbo under its current cost
// bearer (both telescope values) with the rows of Quelle, in Quelle's order,
// in one write transaction. The new lines keep the source's telescope value
// and KD_NEU and take the editor's cost bearer. Returns the lines written.
int JumboZeilenImportieren(TKatalogSitzung& S, TDataSet& Quelle);

class TdlgJZImport : public TForm {
public:
    explicit TdlgJZImport(TfrmSymbole& Editor);
    ~TdlgJZImport() override;

    std::unique_ptr<TDatabase> DentalImport;
    TTable tblJumSym, tblJumbo, tblKoTr, tblJumZeil, tblArtikel;
    TDataSource dsJumSym, dsJumbo, dsKoTr, dsJumZeil;

    T_DBNavigator* Navi = nullptr;
    T_DBEdit *edPlanung = nullptr, *edBeschreibung = nullptr, *edBezeichnung = nullptr;
    TDBBild* imgSymbol = nullptr;
    TDBGrid *grdJumbo = nullptr, *grdKoTr = nullptr, *grdJumZeil = nullptr;
    QPushButton *btnDir = nullptr, *btnOK = nullptr, *btnCancel = nullptr;

    // Binds the database to the import folder and opens the tables; an
    // engine error is shown and leaves the window empty.
    void Verbinden();
    void btnDirClick();
    void btnOKClick();
    void btnCancelClick();
    void dsJumboDataChange();
    // Moves the symbols to the record number of the editor's current symbol.
    void AufEditorSymbol();

protected:
    void FormCloseQuery(bool& CanClose) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;

private:
    void FormCreate();
    void ZeilenZeigen();
    void Schliessen();

    TfrmSymbole& Editor;
    bool Freigabe = false;
};

// The window while it exists.
extern TdlgJZImport* dlgJZImport;
// The note when "<<<< Übernehmen" is pressed while the editor shows practice lines.
extern const QString LaborZeilenZuerst;
