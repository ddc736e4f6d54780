#pragma once
// Finds references of "BELEG.DB" that two different vouchers share and gives
// every voucher after the first a free reference (gaps first, then above the
// highest). The renumbering commits as a whole or not at all, and every change
// is also written to "Referenzpruefung_<date>.txt" in the data folder, since
// the lines and bookings of the vouchers concerned are then checked by hand.
#include "core/TdlgPdxRepairRefCheck.h"
#include "platform/os/TDateTime.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

class TDatabase;

struct TVoucherChange {
    TBelegRec Voucher;   // with its new reference
    int OldReferenz = 0;
};

struct TVoucherCheckResult {
    std::vector<TBelegRec> Listed;        // first voucher, moved voucher, in pairs
    std::vector<TVoucherChange> Changes;  // one per voucher moved
    int RowsChanged = 0;
    QString Error;                        // empty when the table was checked
    bool RolledBack = false;              // the check failed and changed nothing
    QString LogFile;                      // empty when nothing was renumbered
};

class TVoucherConsistency {
public:
    TVoucherConsistency(TDatabase& Database, QString DataPath);

    std::function<void(const QString&)> ShowPath;            // lblPath
    std::function<void(int Position, int Maximum)> Progress; // pBar1
    // Shows the list of vouchers concerned; by default the reference-check dialog.
    std::function<void(std::vector<TBelegRec>&)> ShowReferences;
    // Called before each renumbered row is posted (for tests of a failing post).
    std::function<void(int Row)> BeforePost;
    QDate Today = ToQDate(Date());

    static QString LogFileName(const QString& DataPath, const QDate& Day);

    // Never raises: a failure leaves every reference as it was and is told in Error.
    TVoucherCheckResult CheckVoucherConsistency();

private:
    TDatabase& Db;
    QString DataPath;
};
