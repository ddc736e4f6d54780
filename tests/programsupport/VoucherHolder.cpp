/*
 * Keeps a voucher row in edit from a separate process, in step with the parent: ChildSay reports a
 * state, ChildHear waits for the parent's next line. The edit is held exactly between "holding"
 * and the first line heard.
 */
#include "tests/programsupport/VoucherHolder.h"

#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "tests/support/ChildProcess.h"

#include <exception>

int HoldVoucherInEdit(const QStringList& Args)
{
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Args.value(0));
    Db.Open();
    TTable B(&Session);
    B.SetDatabaseName(QStringLiteral("Daruze"));
    B.SetTableName(QStringLiteral("BELEG.DB"));
    B.SetIndexFieldNames(QStringLiteral("Referenz;BelegSplit"));
    B.Open();
    // The values follow the index fields set above: Referenz, then BelegSplit.
    if (!B.FindKey({Args.value(1).toInt(), 0})) {
        ChildSay(QStringLiteral("missing"));
        return 1;
    }
    try {
        B.Edit();
    } catch (const std::exception& E) {
        ChildSay(QStringLiteral("refused ") + QString::fromUtf8(E.what()));
        return 2;
    }
    ChildSay(QStringLiteral("holding"));
    ChildHear();
    B.Cancel();
    ChildSay(QStringLiteral("released"));
    ChildHear();
    return 0;
}
