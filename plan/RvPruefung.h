#pragma once
// The comparison of the standard-care translations ("_" codes) of the working
// catalogue with those of the catalogue an update delivered in the folder
// "NeueGzsDb": one comparison row per delivered entry, its status, the jumbos
// offered for an entry that differs, and the assignment of one of them.
// The window "Regelversorgungs-Verweise überprüfen" only shows what this holds.
#include "lib/kalvorutil/data/TempTbl.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QString>
#include <QStringList>

#include <memory>

class TDatabase;

// True when the delivered ("s") and the working ("o") side of a comparison
// row differ: export code, planning code, jumbo code, jumbo description.
bool RowDiffers(const TDataSet& TT);

enum class TRvFuellung { Ok, SupportFehlt, OriginalFehlt, Lesefehler };
// The message for a filling that failed; empty for Ok.
QString RvFuellMeldung(TRvFuellung Ergebnis);

class TRvPruefung {
public:
    // DatenPfad: the data folder, which holds the folder of the delivered catalogue.
    explicit TRvPruefung(const QString& DatenPfad);
    ~TRvPruefung();
    TRvPruefung(const TRvPruefung&) = delete;
    TRvPruefung& operator=(const TRvPruefung&) = delete;

    // Opens both sides and builds the comparison rows; on a failure nothing
    // has been written and the tables stay as far as they got.
    TRvFuellung Fuellen();

    // The status lines of the current comparison row, and whether they tell
    // of a difference (red). Also puts the jumbo picker on the jumbos that
    // fit the row, adding the request lines when none fit.
    struct TStatus {
        QStringList Zeilen;
        bool Fehler = false;
    };
    TStatus ZeilenStatus();

    // Assigns the picker's current jumbo to the current entry. False (and
    // nothing written) without a current jumbo or comparison row.
    bool Zuweisen();

    void Weiter();
    void Zurueck();
    bool WeiterMoeglich() const;
    bool ZurueckMoeglich() const;

    // The busy mark on the working jumbos: while set, the status and the red
    // rows are not updated.
    bool Beschaeftigt() const { return tblJumbo.Tag == 1; }

    TTable tblSupTranslate;
    TTable tblSupJumbo;
    TTable tblTranslate;
    TTable tblJumbo;
    TTempTable tblTT;
    TDataSource dsTT;
    TDataSource dsJumbo;

private:
    void SupportOeffnen();
    void OriginalOeffnen();
    void VergleichAufbauen();
    void VergleichsZeileAnhaengen();
    bool ArbeitsZeileSuchen(const QString& Export);
    void ArbeitsSeiteUebernehmen();
    void JumboIndexCounter();
    void JumboAuswahlEinstellen(TStatus& Status);
    void TranslateBereichSetzen();
    void TranslateZeileSchreiben();

    struct TArbeitsZeile {
        QString Export, Planung, Jumbo;
        int JumboCounterRef = 0, Counter = 0;
    } ArbeitsZeile;
    QString SupportOrdner;
    std::unique_ptr<TDatabase> SupportDb;
};
