#pragma once
// "Beleg-Summen": shows the totals of the current voucher that TBelegSummen
// computes at its creation. The page "Patientenanteil" carries the
// treatment's pre-calculation, the invoice amounts, the laboratory cost
// details and the print options that its callers show and read back; the
// page "Auftragsbewertung" holds the job evaluation, and callers that do not
// want it remove the page.
#include "costing/BelegSummen.h"
#include "lib/jximports/controls/TForm.h"
#include "platform/engine/TDataSource.h"

#include <QGroupBox>
#include <QStringList>

#include <map>
#include <memory>

class QChartView;
class QCheckBox;
class QLineSeries;
class QSlider;
class QValueAxis;
class TDBGrid;
class TSpeedButton;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TfrmMain;

// A titled group of radio buttons with an item index (-1: none).
class TRadioGruppe : public QGroupBox {
public:
    TRadioGruppe(const QString& Titel, const QStringList& Eintraege, QWidget* Parent);
    int ItemIndex() const;
    void SetItemIndex(int Index);
    QList<QRadioButton*> Knoepfe;
};

class TdlgBelegSummen : public TForm {
public:
    explicit TdlgBelegSummen(TfrmMain& Host, QWidget* Owner = nullptr);
    ~TdlgBelegSummen() override;

    TBelegSummen& Summen() { return *Rechner; }
    TTempTable& tSum() { return Rechner->tSum; }

    QTabWidget* tbSummen;
    QWidget* tshPatientenanteil;
    QWidget* tshAuftragsbewertung;
    QGroupBox* pnlVorkalkulation;
    QGroupBox* pnlRechnung;
    QGroupBox* pnlLaborDetails;
    QLabel* lblFestzuschuss[TBelegSummen::ZuschussZeilen];
    QLabel* lblFestzuschussWert[TBelegSummen::ZuschussZeilen];
    QCheckBox* chbLaborBeleg;
    QCheckBox* chbPatAnteil;
    QCheckBox* chbPraxisBeleg;
    QCheckBox* chbInfoText;
    TRadioGruppe* rgrPatAusdruck;
    TRadioGruppe* rgrFormat;
    TRadioGruppe* rgrPatTexte;
    QLabel* lblPatLang;
    QComboBox* cbPatLang;
    QPushButton* btnOK;
    QPushButton* btnAbbrechen;
    QPushButton* btnHilfe;

    // Page "Auftragsbewertung".
    QChartView* chtAuftragsbewertung;
    QValueAxis* AchseUmsatz;
    QValueAxis* AchseKosten;
    QLineSeries* Series1;
    QLineSeries* Series2;
    QLineSeries* Series3;
    QSlider* TrackBar1;
    TSpeedButton* btnKalk[6];
    TDBGrid* grdKalk;
    TDataSource dsKalk;
    QLabel* lblErgebnis;
    TSpeedButton* SpeedButton1;
    TSpeedButton* SpeedButton2;
    // The grade button whose caption starts with its number, 1 to 6.
    TSpeedButton* NotenKnopf(int Note) const { return btnKalk[Note - 1]; }

    // Removes the page "Auftragsbewertung"; the job evaluation stops with it.
    void AuftragsbewertungEntfernen();
    // The text a value field of the sum record shows, "" for a field not shown.
    QString Anzeige(const QString& Feld) const;

    void CalcTotals();
    void ShowSubsidies();
    void CalcPatientShare();
    void CalcJobEvaluation();
    void RecalcTotals();

    void tbSummenChange(int Index);
    void cbPatLangChange();

    void TrackBar1Change();
    void btnKalk_1Click(TSpeedButton* Sender);
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void FormShow() override;
    void FormClose(TCloseAction& Action) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;

private:
    void FormCreate();
    void SeiteAufbauen();
    void VorkalkulationAufbauen();
    void RechnungAufbauen();
    void LaborDetailsAufbauen();
    QLabel* WertLabel(const QString& Feld, QWidget* Parent);
    void Anzeigen();
    void SprachenZeigen();
    void BewertungAufbauen();
    void BewertungAnzeigen();
    // Track bar and axes follow the target amount (FormShow: its absolute value).
    void Skalieren(bool Betrag = false);

    TfrmMain& H;
    std::unique_ptr<TBelegSummen> Rechner;
    std::multimap<QString, QLabel*> Werte;
    bool SeiteWirdGesetzt = false;
    // Set while the dialog positions the track bar itself.
    bool TrackBarSperre = false;
};
