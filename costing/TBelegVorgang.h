#pragma once
// The current voucher of the plan screen and its lifecycle: the values of a
// new voucher, its reference and order number, taking a voucher into the
// chart (new, open, delete), saving or discarding it with its working
// booking, and its appointments. It works on the host window's voucher
// tables and state; every operation returns at once while no plan session
// exists.
//
// Rules kept by every operation: numbers are drawn under the write lock of
// BELEG.DB inside the transaction that posts the voucher, and a voucher never
// points to a deleted booking (the voucher is posted or deleted before a
// booking it stops pointing to goes).
#include <QString>

#include <functional>

class TDataSet;
class TField;
class TfrmMain;
class TPlanSitzung;

// The laboratory-order dialog as the appointment handlers use it.
class TLaborAuftragDialog {
public:
    virtual ~TLaborAuftragDialog() = default;
    virtual void grdTermineColEnter() = 0;
};
// The open laboratory-order dialog, else nullptr.
extern TLaborAuftragDialog* dlgLaborAuftrag;

// A pending appointment row as the voucher's save takes it: an edited row is
// posted, a new one kept when it holds a date and dropped without.
void OffenenTerminAbschliessen(TDataSet& Termine);

class TBelegVorgang {
public:
    explicit TBelegVorgang(TfrmMain& Host);

    void NextVoucherReference();
    void NextOrderNumber();
    bool NewVoucher(bool Save);
    // TypischeArbeit: the typical work chosen, else 0 for the voucher on
    // which tblBelegeTemp stands. What the screen shows decides nothing.
    bool OpenVoucher(bool Save, int TypischeArbeit = 0);
    void SaveBooking(bool Save);
    bool DeleteVoucher();
    void LoadAppointments();
    void SaveAppointments(QString& LatestOut);
    // The start without a hand-over: a plain new voucher with a new booking.
    void StartWithoutHandover();

    void tblBelegeNewRecord(TDataSet& DataSet);
    void tblBelegeAfterEdit(TDataSet& DataSet);
    void tblTTermineNewRecord(TDataSet& DataSet);
    void tblTTermineKdnAusValidate(TField& Sender);
    void tblTTermineBeforeCancel(TDataSet& DataSet);
    void tblTTermineBeforeDelete(TDataSet& DataSet);
    void tblTTermineAfterPost(TDataSet& DataSet);
    void tblTTermineAfterScroll(TDataSet& DataSet);
    void tblBTZeilenCalcFields(TDataSet& DataSet);

    // Rebuilds the voucher lines; the voucher-line builder plugs in here.
    std::function<void()> BuildVoucherLines;
    // The laboratory of a newly shown booking; the laboratory switch plugs in here.
    std::function<void()> ShowLaboratory;

private:
    TPlanSitzung* Sitzung() const;
    // Takes the booking of the voucher in edit into the chart.
    void OpenBooking(bool NeuerBeleg = false);
    // A fresh voucher with a new booking, after a failure.
    void StartFresh();
    void TypischeArbeitNehmen(int Nummer);
    // Saves or discards the booking of the voucher in edit.
    // False when the working copy could not be removed (it stays marked).
    bool BuchungAbschliessen(bool Save);
    int GezeigteKopie(int ZS);
    // Appends a voucher with its next reference and order number in one
    // write transaction; Fuellen completes and posts the row. A failure
    // leaves no row and the cursor out of edit.
    void BelegAnhaengen(const std::function<void()>& Fuellen);
    void ReopenLines();
    void EditVoucher();

    TfrmMain& H;
    // The reference of a voucher made to show a typical work and not saved yet (0: none).
    int TypischerBelegUngespeichert = 0;
};
