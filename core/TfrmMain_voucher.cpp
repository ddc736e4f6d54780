// The host window's voucher operations and handlers: each forwards to the
// voucher lifecycle of the costing.
#include "core/TfrmMain.h"

#include "costing/BelegZeilen.h"
#include "costing/TBelegVorgang.h"
#include "documents/HostUebergabe.h"
#include "plan/PlanSitzung.h"

// Voucher actions and dataset events on the host window are passed on to helper objects that work
// on the window itself. The lifecycle object is created on first use and then reused while Vorgang
// stays set, so successive handlers reach the same instance. The line helpers are instead built
// anew for a single call. Control also runs back: the lifecycle object can have the window build
// voucher lines through a callback.
TBelegVorgang& TfrmMain::Belege()
{
    if (!Vorgang) {
        Vorgang = std::make_shared<TBelegVorgang>(*this);
        // The lambda drops the bool that BuildVoucherLines returns, so the lifecycle object learns
        // nothing of its result this way. It holds a bare pointer to the window and must not be
        // called after the window is gone.
        Vorgang->BuildVoucherLines = [this] { BuildVoucherLines(); };
    }
    return *Vorgang;
}

void TfrmMain::SaveBooking(bool Save) { Belege().SaveBooking(Save); }
bool TfrmMain::NewVoucher(bool Save) { return Belege().NewVoucher(Save); }
bool TfrmMain::OpenVoucher(bool Save, int TypischeArbeit)
{
    return Belege().OpenVoucher(Save, TypischeArbeit);
}
bool TfrmMain::DeleteVoucher() { return Belege().DeleteVoucher(); }
void TfrmMain::SaveAppointments()
{
    // For callers that don't need the output text: it goes into a local and is discarded.
    QString LatestOut;
    SaveAppointments(LatestOut);
}
void TfrmMain::SaveAppointments(QString& LatestOut) { Belege().SaveAppointments(LatestOut); }
void TfrmMain::NextVoucherReference() { Belege().NextVoucherReference(); }
void TfrmMain::NextOrderNumber() { Belege().NextOrderNumber(); }
void TfrmMain::LoadAppointments() { Belege().LoadAppointments(); }
void TfrmMain::tblBelegeAfterEdit(TDataSet& D) { Belege().tblBelegeAfterEdit(D); }
void TfrmMain::tblBelegeNewRecord(TDataSet& D) { Belege().tblBelegeNewRecord(D); }
void TfrmMain::tblTTermineAfterPost(TDataSet& D) { Belege().tblTTermineAfterPost(D); }
void TfrmMain::tblTTermineBeforeCancel(TDataSet& D) { Belege().tblTTermineBeforeCancel(D); }
void TfrmMain::tblTTermineBeforeDelete(TDataSet& D) { Belege().tblTTermineBeforeDelete(D); }
void TfrmMain::tblTTermineAfterScroll(TDataSet& D) { Belege().tblTTermineAfterScroll(D); }
void TfrmMain::tblTTermineNewRecord(TDataSet& D) { Belege().tblTTermineNewRecord(D); }
void TfrmMain::tblTTermineKdnAusValidate(TField& Sender) { Belege().tblTTermineKdnAusValidate(Sender); }
void TfrmMain::tblBTZeilenCalcFields(TDataSet& D) { Belege().tblBTZeilenCalcFields(D); }

// The temporary lives only until the return value is computed, so nothing stored in the
// TBelegZeilen object itself reaches the next call.
bool TfrmMain::BuildVoucherLines() { return TBelegZeilen(*this).BuildVoucherLines(); }
void TfrmMain::FillTitleLine(const QString& Titel) { TBelegZeilen(*this).FillTitleLine(Titel); }
void TfrmMain::FillArticleLine() { TBelegZeilen(*this).FillArticleLine(); }
double TfrmMain::TitleLinePrice(bool WantPrice) { return TBelegZeilen(*this).TitleLinePrice(WantPrice); }

// The voucher a hand-over file names, a new one for it, or without a
// hand-over and without a pending exchange file a plain new voucher.
void TfrmMain::OpenHandoverBooking()
{
    // Without a plan session this returns before any hand-over is looked at, so not even a plain
    // new voucher is opened.
    if (!PlanSitzung)
        return;
    THostUebergabe(*this).BuchungOeffnen();
}
