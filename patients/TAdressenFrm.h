#pragma once
// The mail composer's address book: every address of ADRESSEN.DB with an
// e-mail address, a recipient list gathered from it, and the manual
// addresses (kind 0) that exist only for mailing.
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include "lib/jximports/controls/TForm.h"

class QListWidget;
class QPushButton;
class TDBGrid;

// The highest number of the manual addresses, worked out when the window is
// created and counted up for each new manual address.
extern int LastManualAddressNumber;

class TAdressenFrm : public TForm {
public:
    explicit TAdressenFrm(QWidget* Owner = nullptr);
    ~TAdressenFrm() override;

    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    TTable tblAdressen, tblLand, tblAnreden;
    TDataSource dsAdressen;
    TDBGrid* grdKundenListe;
    QListWidget* lbEmpfaenger;
    QPushButton *btnAbbrechen, *btnOK, *btnNeu, *btnLoeschen, *btnZufuegen, *btnEntfernen;

    void FormCreate();
    void tblAdressenCalcFields(TDataSet& DataSet);
    void tblAdressenNewRecord(TDataSet& DataSet);
    void btnZufuegenClick();
    void grdKundenListeDblClick();
    void btnEntfernenClick();
    void btnNeuClick();
    void btnLoeschenClick();
    // Leaving the "Name" column of a manual row with this text.
    void NameSpalteVerlassen(const QString& Text);
    // The lines of the recipient list.
    QStringList Empfaenger() const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool IstManuell() const;
    QString LoeschFrage() const;
    void NeueZeile();
    // Editing in place for the current row's kind.
    void ZeilenRegeln();
    // The marked rows in the table's order.
    std::vector<TBookmark> MarkierteZeilen() const;
};
