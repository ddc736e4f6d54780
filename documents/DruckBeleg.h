#pragma once
// The voucher and its appointments as the plan screen holds them, for the
// prints of the plan being edited. The voucher's head, notes and shade and
// the appointments wait for the plan's save (a "Nein" at the close drops
// them), but the reports read the voucher and the appointments from their
// tables. While a TDruckBeleg lives, the prints read copies of them written
// into the private folder instead, so a print shows what the user sees and
// stores nothing.
#include <QString>

class TDruckBeleg {
public:
    TDruckBeleg();
    ~TDruckBeleg();
    TDruckBeleg(const TDruckBeleg&) = delete;
    TDruckBeleg& operator=(const TDruckBeleg&) = delete;

private:
    bool Gesetzt = false;
};
