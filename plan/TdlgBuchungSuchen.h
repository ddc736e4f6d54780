#pragma once
// The plan search: the bookings whose voucher has no invoice number yet, or
// the typical works with their reference pictures. On OK the voucher table
// handed to ShowPlanSearch stands on the chosen booking's voucher and the
// caller reads the chosen booking from tblBuchung before releasing the dialog.
#include "lib/jximports/controls/TForm.h"
#include "lib/kalvorutil/data/BelegTable.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QSet>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class TDBGrid;
class TJXImage;

class TdlgBuchungSuchen : public TForm {
public:
    explicit TdlgBuchungSuchen(QWidget* Owner = nullptr);
    ~TdlgBuchungSuchen() override;

    // Everything ShowPlanSearch does before the dialog shows.
    void Vorbereiten(TTable& Belege);
    // Shows the dialog modally on the host's voucher table: 1 when a booking
    // was accepted, else 2.
    int ShowPlanSearch(TTable& Belege);
    // The closing check for a wished result: the result that stands.
    int Abschluss(int Ergebnis);

    // The typical-work mode of the kind-of-work selection: 1 typical works
    // without plan records, 2 with, 0 any.
    void TypischModusSetzen(int Modus);
    static QString ArtWort(int Modus);

    int ArtFilter = 0;      // 0 plans, 1 typical works
    int TypischModus = 0;

    // The booking list and its voucher and plan-record look-ups.
    TTable tblBuchung;
    TTable tblPlanung;
    TBelegTable tblBelege;
    TDataSource dsBuchung;

    QLineEdit* SearchED;
    QToolButton* NearestBut;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;
    QCheckBox* chbTyp;
    TDBGrid* grdSuchen;
    TJXImage* DBImage1;
    QScrollArea* sbxBilder;
    std::array<TJXImage*, 4> imgBilder{};
    QMenu* PopupMenu1;
    QAction* cmPlanungLoeschen;

    // Handlers.
    void NearestButClick();
    void chbTypClick();
    void TitelClick(const QString& Feld);
    void cmPlanungLoeschenClick();
    void BilderZeigen();
    // The columns shown, as the grid takes them ("Feld\tBreite\tTitel").
    QStringList Spalten() const { return SpaltenListe; }
    bool TitelKursiv(const QString& Feld) const;

    // Called between the steps of the list delete; tests raise here.
    std::function<void(int Schritt)> LoeschSchritt;

protected:
    void FormShow() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;

private:
    void SpaltenSetzen(bool MitPatient, bool MitAuftrag, int ArtBreite);
    bool OffenerPlan(int Nummer, const TField& Referenz) const;
    // The working copies every station noted, read when the list is filled.
    QSet<int> Kopien;
    void KopienLesen();
    void FilterRecord(TDataSet& DataSet, bool& Accept);
    void CalcFields(TDataSet& DataSet);
    bool BelegSuchen(int Referenz);
    void PlanungLoeschen(int Buchung, int Referenz);
    void Auffrischen();

    TTable* Belege = nullptr;
    QStringList SpaltenListe;
    int ArtBreite = 31;
};
