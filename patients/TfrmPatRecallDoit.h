#pragma once
// "Patienten-Recall durchführen": prepares and carries out one recall run
// (TRecallRun) on its first activation, shows the progress meanwhile and
// afterwards the participants not reached, for whom "Recall" repeats it.
#include "patients/RecallRun.h"
#include "platform/engine/TDataSource.h"

#include "lib/jximports/controls/TForm.h"

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
class TDBGrid;
class TRecallMarkierung;

class TfrmPatRecallDoit : public TForm {
public:
    explicit TfrmPatRecallDoit(QWidget* Owner = nullptr);
    ~TfrmPatRecallDoit() override;

    static constexpr int mrCancel = 2;

    // Set by the creator before showing; the grid's marked rows, in marking
    // order, go to Run.Markiert.
    QString& MailHead;
    QString& MailText;
    QString& SmsText;
    TRecallRun Run;

    TDataSource dsPR;
    QWidget* pnlFortschritt;
    QLabel *lblKunde, *lblRgNr, *lblPatient;
    QProgressBar* pbFortschritt;
    QPushButton* btnAbbruch;   // on the progress panel
    QLabel* lblNichtErreicht;
    TDBGrid* grdPR;
    QPushButton* btnAnzSichern;
    QPushButton* btnRecall;
    QPushButton* btnAbbrechen;
    QPushButton* btnHilfe;

    // Opens the run's list; the constructor does.
    void RunOeffnen();
    // The first activation prepares and starts the run.
    void ErsteAktivierungStarten();
    void btnRecallClick();
    void btnAnzSichernClick();
    bool FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
    bool CanClose() const;

protected:
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Starten(bool Automatisch);
    void Werkzeuge(bool An);
    void ListeZeigen(bool Liste);
    void Anzeigen(const QString& Kunde, const QString& RgNr, const QString& Patient);

    bool ErsteAktivierung = true;
    bool Geschlossen = false;
    TRecallMarkierung* Markierung = nullptr;
};
