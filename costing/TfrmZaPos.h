#pragma once
// "Abrechnungspositionen": the positions a costing run derived for the plan
// level, practice positions on the page "Praxis" and the voucher lines on the
// page "Labor", with the gross total, the subsidies and the patient's share
// under both. Quantities and factors are edited in place, positions added by
// number or search, zeroed with Ctrl+Del; every change is posted at once, so
// Cancel undoes nothing. The window works on the plan session's positions
// and the host's voucher lines; its callers filter the positions to the level.
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/TForm.h"

#include <QString>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class T_DBEdit;
class T_DBEditButton;
class TDBGrid;
class TField;
class TPlanSitzung;
class TTable;

class TfrmZaPos : public TForm {
public:
    TfrmZaPos(TPlanSitzung& Sitzung, QWidget* Owner = nullptr);
    ~TfrmZaPos() override;

    QTabWidget* PageControl1;
    QWidget* tshPraxis;
    QWidget* tshLabor;
    TDBGrid* grdSummen;
    T_DBEditButton* cbZaArtikel;
    TDBGrid* grdLaborSummen;
    QLabel* Label1;
    T_DBEdit* edZaehne;
    QCheckBox* chbWahlPos;
    int chbWahlPosTag = 1;  // 1 until FormShow: the box's setting at creation counts nothing
    QPushButton* btnBearbeiten;
    QPushButton* btnDrucken;
    QPlainTextEdit* Memo1;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;
    QFrame* pnlSummen;
    QLabel* pnlSumme;
    QLabel* pnlFZ;
    QLabel* pnlPatanteil;

    // The practice-service search: shows it on the table with the list and
    // answers 1 when a service was chosen (the table then stands on it).
    std::function<int(TTable& Tabelle, int Liste)> ZaArtikelSuche;

    double Praxissumme() const { return PraxisGesamt; }
    double Laborsumme() const { return LaborGesamt; }

    void ZeigeSummen();
    void ZeigeLaborSummen();
    void ZeigeGesamtsummen();
    void PlanungUmstellen(int Modus);

    void FormShow() override;
    void FormActivate() override;
    void FormClose(TCloseAction& Action) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void PageControl1Change();
    void chbWahlPosClick();
    void btnBearbeitenClick();
    // Sender: the print button itself (false: a send button, which mails).
    void btnDruckenClick(bool DruckKnopf = true);
    void grdSummenAfterUpdateField(TField* Field);
    void grdSummenCalcCellColors(TField* Field, bool Highlight, TColor& AFont, TColor& ABrush, bool& Bold);
    void grdSummenKeyUp(int& Key, Qt::KeyboardModifiers Shift);
    void cbZaArtikelCustomDlg();
    void cbZaArtikelAfterUpdateField(TField* Field);

private:
    void Aufbauen();
    void Verbinden();
    bool PraxisAktiv() const;
    bool LaborAktiv() const;
    bool BuchungsSchalter(const char* Feld) const;
    void Neuberechnen(bool SummenImmer);
    void SummenMitTag();
    double VoucherBrutto();
    bool PraxisKostentraegerPrivat() const;
    void ZeileFuellen(TTable& Artikel, int Liste, int KoTr, bool MitTag);
    // Posts the row unless another row of the level has its key; false then,
    // with the row's edit cancelled.
    bool ZeilePosten();

    TPlanSitzung& Z;
    double PraxisGesamt = 0;
    double LaborGesamt = 0;
};

// Registers the three costing windows of the plan screen in the session's
// dialog factory under their class names.
void KostenFensterRegistrieren(TPlanSitzung& Sitzung, QWidget* Owner);
