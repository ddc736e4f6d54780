#pragma once
// The split record of the laboratory calculation: which cost-bearer groups of
// the voucher lines occur and which vouchers are to be printed. Bytes 0, 2
// and 3 record the groups that occur ("Kasse", "Privat 1", "Privat 2" to
// "Privat 5"), bytes 9 to 17 the vouchers to print ("Kasse 1", "Kasse 2",
// "Privat 1" to "Privat 5", "Kulanz", "Reklamation"), 18 "Alles auf einen
// Beleg", 19 the combined print and 20 that a split is needed.
#include "plan/PlanDialoge.h"

#include <QString>

#include <array>

class TDataSet;
class TTable;

using TBelegSplitAuswahl = std::array<bool, 21>;

extern TBelegSplitAuswahl BelegSplitAuswahl;
// The voucher lines of groups 0 to 6 belong to at most one group.
extern bool BelegNurEinKostentraeger;
// The user declined the print in the split dialog ("&Nicht drucken" or
// cancel). The bytes alone cannot say so: with none of bytes 9 to 15 set the
// print takes the whole voucher. The determination clears it.
extern bool BelegNichtDrucken;

// Examines the split groups (Sonder) of the voucher lines, may move every
// line into the one group that carries the plan's services (after asking),
// fills the bytes 0, 2, 3, 18 to 20 and BelegNurEinKostentraeger, and
// returns byte 20: whether the voucher must be split. Beleg is the current
// voucher (its surcharge), Artikel the article table keyed "Liste;Nummer".
bool BelegSplittingErmitteln(TDataSet& Zeilen, const TDataSet& Beleg, TTable& Artikel);
// The same on the host window's voucher lines, voucher and articles.
bool BelegSplittingErmitteln();

// The split dialog as the laboratory calculation opens it.
class TBelegSplitDialog : public TPlanDialog {
public:
    virtual void SetCaption(const QString& Text) = 0;
    virtual void AllesAufEinenBelegSetzen(bool An) = 0;
    // 1 after "OK" or "&Nicht drucken", 2 after cancel.
    virtual int Execute(TBelegSplitAuswahl& Auswahl) = 0;
    int ShowModal() override { return Execute(BelegSplitAuswahl); }
};
