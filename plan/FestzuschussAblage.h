#pragma once
// The fixed-allowance rows of a voucher while its plan is open on a working
// copy.
//
// GZSRVPOS.DB keys its rows by the voucher's reference (with level 0 and the
// class), and the working copy and the stored plan share that reference. So
// the rows as stored are set aside when the copy is made: under the negated
// reference, with the number of the working copy where the live rows hold
// level 0, and with one marking row of class "#" so that a plan without any
// allowance row still has a set to go back to. Every reader of the table
// ranges on the positive reference and level 0 and never meets these rows.
//
// Dropping the copy puts the set back in place of the live rows; storing the
// copy drops the set.
#include <QString>

class TTable;

class TFestzuschussAblage {
public:
    explicit TFestzuschussAblage(int Referenz);

    // The live rows of the reference set aside for the working copy, in
    // place of any set aside before. Runs inside the caller's transaction
    // when there is one. Nothing is done for a booking without a voucher.
    void Beiseitelegen(int Kopie);
    // The rows set aside for that copy replace the live rows, in one
    // transaction; false when there is no such set (nothing changes then).
    bool Zuruecklegen(int Kopie);
    // Drops whatever is set aside for the reference.
    void Verwerfen();

    bool Abgelegt(int Kopie) const;

    // The class of the marking row of a set.
    static const QString Marke;

private:
    int Referenz;
};
