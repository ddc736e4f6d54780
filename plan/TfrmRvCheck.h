#pragma once
// "Regelversorgungs-Verweise überprüfen": the standard-care translations of
// the working catalogue beside those of the delivered catalogue, row by row,
// with the status of the row shown and a jumbo picker to put a differing
// entry right. "Fertig" ends it with 1.
#include "lib/jximports/controls/TForm.h"
#include "plan/RvPruefung.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TDBGrid;

class TfrmRvCheck : public TForm {
public:
    // DatenPfad: the data folder; empty takes the settings'.
    explicit TfrmRvCheck(QWidget* Owner = nullptr, const QString& DatenPfad = QString());
    ~TfrmRvCheck() override;

    // The filling on the first activation; false (and the window closing)
    // when it failed.
    bool ErsteAktivierung();
    void SpeedButton1Click();
    void sbNextClick();
    void sbPrevClick();

    TRvPruefung Pruefung;
    QLabel* lblStatus;
    QPlainTextEdit* me;
    QLabel* lblJumbo;
    TDBGrid* wwDBGrid1;
    TDBGrid* wwDBGrid2;
    QPushButton* SpeedButton1;
    QPushButton* sbNext;
    QPushButton* sbPrev;
    QPushButton* sbClose;

protected:
    void FormActivate() override;

private:
    void StatusAnzeigen();
    void KnoepfeAktualisieren();
    bool Gefuellt = false;
};
