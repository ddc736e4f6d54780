/*
 * Own, fixed at construction, decides whether Commit and the destructor touch the database.
 */
#include "platform/engine/TTransactionScope.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"

TTransactionScope::TTransactionScope(TDatabase& Database) : Db(Database)
{
    if (!Db.InTransaction()) {
        Db.StartTransaction();
        Own = true;
    }
}

TTransactionScope::~TTransactionScope()
{
    if (!Own || Done)
        return;
    // An exception escaping a destructor would terminate the program.
    try {
        Db.Rollback();
    } catch (...) {
        LogSwallowedError(QStringLiteral("Transaktion nicht zurückgenommen"));
    }
}

void TTransactionScope::Commit()
{
    if (Own && !Done)
        Db.Commit();
    // Not reached when Db.Commit throws, so the destructor then still rolls back.
    Done = true;
}
