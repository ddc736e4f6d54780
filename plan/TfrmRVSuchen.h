#pragma once
// "Regelversorgungs-Katalog": the standard-care catalogue with its fixed
// subsidies and the amounts with bonus and in hardship, the pictures, texts
// and upper-jaw codes of the current entry. A caller may hand in a table of
// its own, which OK moves to the chosen entry.
#include "lib/jximports/controls/TForm.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TDBGrid;

// The subsidy with 20 % and 30 % bonus and in hardship, money-rounded.
struct TRvBonusBetraege {
    double FZ60 = 0, FZ65 = 0, FZ100 = 0;
};
TRvBonusBetraege RvBonusBetraege(double Festzuschuss);

class TfrmRVSuchen : public TForm {
public:
    explicit TfrmRVSuchen(QWidget* Owner = nullptr);
    ~TfrmRVSuchen() override;

    void OKBtnClick();
    void AbbruchClick();

    // The caller's table that OK moves; none while browsing.
    TDataSet* Aufrufer = nullptr;

    TTable tblRV;
    TDataSource dsRV;
    TDBGrid* wwDBGrid8;
    QLabel* BefundBild;
    QLabel* RVBild;
    QPlainTextEdit* Beschreibung;
    QPlainTextEdit* Praxis;
    QPlainTextEdit* Labor;
    QTableWidget* Kreuz;
    QPushButton* OKBtn;
    QPushButton* Abbruch;

private:
    void EintragZeigen();
};

// Keeps the table, shows the window modally and gives its result.
int ShowRVCatalogue(TfrmRVSuchen& Fenster, TDataSet* Tabelle);
