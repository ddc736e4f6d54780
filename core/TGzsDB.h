#pragma once
// The shared data module of the planning catalogue: groups, planning symbols,
// jumbos and their service lines, cost bearers, services, titles, instalment
// rows, practice price lists, hidden rows and the one-click choice. The host
// window creates it when it opens the shared tables; the screens drive its
// cursors directly.
#include "lib/kalvorutil/data/TempTbl.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QString>

#include <functional>
#include <limits>
#include <memory>

class TDatabase;
class TSession;

// A catalogue table whose rows are numbered "highest Counter + 1". The number
// a new row gets on insert is provisional: the post writes inside a write
// transaction of the table file and, when another station took the number
// meanwhile, takes the highest + 1 read under that lock.
class TCounterTable : public TTable {
public:
    using TTable::TTable;
    // The next free number as seen now.
    std::function<int()> NextCounter;
    // Runs inside the delete's transaction, before the row goes.
    std::function<void()> DeleteDependents;

    // Numbering read from the table file through a cursor of its own: Start
    // for an empty table, otherwise the highest Counter + 1 but never below
    // Floor. NumberFromTable makes that the NextCounter of this table.
    static int HighestPlusOne(const TTable& Table, int Start, int Floor = std::numeric_limits<int>::min());
    void NumberFromTable(int Start, int Floor = std::numeric_limits<int>::min())
    {
        NextCounter = [this, Start, Floor] { return HighestPlusOne(*this, Start, Floor); };
    }

protected:
    void InternalPost(bool Inserting, std::vector<QVariant>& Values, const std::vector<bool>& Changed) override;
    void InternalDelete() override;
};

// The template dialog "Jumbo als Vorlage einlesen" as the template copy uses
// it; the dialog's form implements it over the template catalogue.
class TJumboSuch {
public:
    virtual ~TJumboSuch() = default;
    // Opens the template jumbos when closed and lets the user choose; true
    // on OK, the jumbo table then standing on the chosen jumbo.
    virtual bool Execute() = 0;
    virtual TDataSet& TemplateJumbo() = 0;
    // The chosen jumbo's lines, in the order Jumbo;KoTr;Liste;Nummer.
    virtual TDataSet& TemplateLines() = 0;
};

// The template catalogue: the database "GZSPath" on the data folder's factory
// catalogue "NeueGzsDb", its jumbos and the lines of the current one. Nothing
// is opened here; the dialog opens the jumbos.
class TJumboVorlagen {
public:
    TJumboVorlagen(const QString& DataFolder, TSession* Session = nullptr);
    ~TJumboVorlagen();
    TJumboVorlagen(const TJumboVorlagen&) = delete;
    TJumboVorlagen& operator=(const TJumboVorlagen&) = delete;

    std::unique_ptr<TDatabase> Database;
    TTable tblJumbo;
    TDataSource dsJumbo;
    TTable tblJumZeil;
};

class TGzsDB {
public:
    // Opens the catalogue tables; the first that fails to open raises the
    // engine's error to the creator.
    explicit TGzsDB(TSession* Session = nullptr);
    ~TGzsDB();
    TGzsDB(const TGzsDB&) = delete;
    TGzsDB& operator=(const TGzsDB&) = delete;

    int NextJumboCounter();
    int NextJumZeilCounter();
    // Lets the user pick a template jumbo and appends a copy of it with its
    // lines to the current planning symbol, all or nothing.
    void CopyJumboFromTemplate();
    // Makes the template dialog; the catalogue's form sets it, tests script it.
    std::function<std::unique_ptr<TJumboSuch>(TTable& CatalogueJumbo)> CreateJumboSuch;

    TTable tblGruppe;
    TTable tblJumSymb;
    TCounterTable tblJumbo;
    TCounterTable tblJumZeil;
    TTable tbJumboIdx;
    TTable tbJumPosIdx;
    TTable tblArtikel;
    TTable tblZaArtikel;
    TTable tblKoTr;
    TTable tblKoTrPraxis;
    TTable tblKoTrSuch;
    TTable tblKoTrPraxisSuch;
    TTable tblTitel;
    TTable tblKredit;
    TTable tblPraxisPreislisten;
    TTable tblAusblend;
    TTable tblZaAusblend;
    TTable tblOCG;
    TTable tblOCJ;
    TTable tblOCZ;
    TTempTable ttClipJumbo;
    TTempTable ttClipJumpos;

    TDataSource dsGruppe;
    TDataSource dsJumSymb;
    TDataSource dsJumbo;
    TDataSource dsJumZeil;
    TDataSource dsArtikel;
    TDataSource dsKoTr;
    TDataSource dsKoTrPraxis;
    TDataSource dsKredit;
    TDataSource dsZaArtikel;
    TDataSource dsPraxisPreislisten;
    TDataSource dsOCJ;

private:
    void SetUpTables();
    void DeclareFields();
    void ConnectEvents();
    void OpenTables();
    int NextCounter(TTable& CounterTable);
    void DeleteLinesOfJumbo();
    void CalcKoTr(TDataSet& DataSet);
    void CalcHidden(TDataSet& DataSet, int Datei);
    void FilterHidden(TDataSet& DataSet, int Datei, bool& Accept);
    bool HiddenFor(const QVariant& Kunde, int Datei, const QVariant& Counter);
    void CostBearerMoved();
    void tblJumboNewRecord(TDataSet& DataSet);
    void tblKreditPostError(TDataSet& DataSet, EDatabaseError& E, TDataAction& Action);
    void CopyJumbo(TJumboSuch& Dialog);
    void AppendCopy(TDataSet& Vorlage, TDataSet& Zeilen);
    std::unique_ptr<TTable> TemplatePracticeLines(TDataSet& Vorlage);
    TDatabase* PracticeDatabase();
    void CopyPracticeLines(TTable& Vorlage, const QVariant& Jumbo);
};

// The module while it exists, else nullptr.
extern TGzsDB* GzsDB;
