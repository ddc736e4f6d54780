#pragma once
// "Lösungsvorschläge vergleichen": up to four plan levels of the current
// booking side by side, each with its chart picture, the patient's share,
// the instalment offer and the pro and contra texts of its planned items.
// The window computes nothing itself: a chosen level becomes the plan
// screen's level, the plan screen redraws and recomputes, and the column
// reads the results. Printed or mailed as "PATINFOVERGLEICH.RPT".
#include "lib/jximports/controls/TForm.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TDialogFabrik;
class TPlanSitzung;

inline constexpr int VergleichSpalten = 4;
inline constexpr int VergleichLeer = 100;   // value of "(Leer)"

// The entry text of a plan level: "Befund", "Regelversorgung", "n.Therapieplan".
QString VergleichEbenenText(int Ebene);
// "n Monate" for a voucher term (a term above 100 carries the marker 100);
// empty below 1.
QString VergleichLaufzeitText(int Laufzeit);
// The report formula "Bereich" of the comparison.
QString VergleichBereichFormel(bool KoFuFlag);
// The column text of the print: level, work kind, share and instalment.
QString VergleichSpaltenText(int Ebene, bool EbeneSichtbar, const QString& EbenenText, const QString& Arbeitsart,
                             bool AnteilSichtbar, const QString& Anteil, const QString& KreditLabel,
                             const QString& KreditText);
// The memo of a level: "Pro :" and "Contra :" each followed by its lines,
// each heading only when it has lines.
QStringList VergleichMemo(const QStringList& Pro, const QStringList& Contra);

class TfrmPlanVergleich : public TForm {
public:
    explicit TfrmPlanVergleich(TPlanSitzung& Sitzung, QWidget* Owner = nullptr);

    void FormCreate();
    // One handler for the four level choices; Sender is the choice closed.
    void cbPlan1CloseUp(QComboBox* Sender);
    void btnROLClick();
    void btnRORClick();
    void btnDruckenClick(bool SenderSenden);
    void btnHelpClick();
    void btnCancelClick();

    // The column's picture as the print takes it.
    QImage Bild(int Spalte) const { return Bilder[size_t(Spalte)]; }
    // The column's level value (100 for "(Leer)").
    int Wert(int Spalte) const;

    QComboBox *cbPlan1, *cbPlan2, *cbPlan3, *cbPlan4;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QLabel *Image1, *Image2, *Image3, *Image4;
    QWidget *PanelPat1, *PanelPat2, *PanelPat3, *PanelPat4;
    QLabel *PanelPatant1, *PanelPatant2, *PanelPatant3, *PanelPatant4;
    QLabel *LabelKredit1, *LabelKredit2, *LabelKredit3, *LabelKredit4;
    QLabel *PanelKredit1, *PanelKredit2, *PanelKredit3, *PanelKredit4;
    QPlainTextEdit *MemoPlan1, *MemoPlan2, *MemoPlan3, *MemoPlan4;
    QPushButton *btnROL, *btnROR, *btnDrucken, *btnSenden, *btnHelp, *btnCancel;

private:
    struct TSpalte {
        QComboBox* cbPlan;
        QLabel* Label;
        QLabel* Image;
        QWidget* PanelPat;
        QLabel* PanelPatant;
        QLabel* LabelKredit;
        QLabel* PanelKredit;
        QPlainTextEdit* MemoPlan;
    };
    TSpalte Spalte(int Index) const;
    void EbeneZeigen(int Index);
    void BildSetzen(int Index, const QImage& Bild);
    void ProContra(int Ebene, QStringList& Pro, QStringList& Contra) const;
    void Drehen(bool NachRechts);
    bool Sichtbar(const QWidget* W) const;

    TPlanSitzung& Sitzung;
    std::array<QImage, VergleichSpalten> Bilder;
};

// Registers the comparison window with the plan session's dialog factory.
void PlanVergleichRegistrieren(TDialogFabrik& Dialoge, TPlanSitzung& Sitzung, QWidget* Owner);
