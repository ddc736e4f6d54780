#pragma once
// The working copy's boundary. While a plan is open, the screen and every
// dialog opened from it work on a copy of the stored plan; the stored plan's
// rows change only through the save and the copy's own bookkeeping (making,
// storing and dropping the copy, deleting the plan). Any other write there
// would outlive a "Nein" at the close, so the engine's row-write check
// refuses it: a programming error, raised in the tests, logged and let pass
// in the program (RowWriteCheck.h says why).
//
// The stored plan's rows: those of the booking tables under its booking
// number; its voucher (BELEG.DB, where only the bookkeeping's pointer to the
// booking shown and the unsaved mark may change); its appointments
// (TERMINE.DB); and its fixed-allowance rows, which the copy set aside under
// the negated reference (FestzuschussAblage.h).
#include "platform/os/Exception.h"

#include <QString>

struct TRowWrite;

class EPlanGrenze : public Exception {
public:
    using Exception::Exception;
};

// The stored plan of the plan open: its booking number (0: none, as for a
// new plan never saved or a typical work, which is edited in place) and its
// voucher's reference.
struct TGespeicherterPlan {
    int Buchung = 0;
    int Referenz = 0;
};

// Why the write touches the stored plan, naming table and row; empty when
// it does not.
QString PlanGrenzeVerletzt(const TRowWrite& Write, const TGespeicherterPlan& Plan);

// The stored plan of the plan session open now.
TGespeicherterPlan OffenerGespeicherterPlan();

// Sets the check (the plan session does it when it is made).
void PlanGrenzeEinrichten();
// The check itself, for the open plan session.
void PlanGrenzePruefen(const TRowWrite& Write);

// A step that writes the stored plan on purpose (the save, the voucher's
// close, deleting the plan, the fixed allowances set aside), while it runs.
class TPlanGrenzeFrei {
public:
    TPlanGrenzeFrei();
    ~TPlanGrenzeFrei();
    TPlanGrenzeFrei(const TPlanGrenzeFrei&) = delete;
    TPlanGrenzeFrei& operator=(const TPlanGrenzeFrei&) = delete;
};
