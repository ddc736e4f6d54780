/*
 * Opens a table of the data folder on its own cursor, owned by the caller, optionally ordered for
 * key searches.
 */
#include "documents/DruckTabelle.h"

std::unique_ptr<TTable> DruckTabelle(const char* Name, const char* Index)
{
    auto T = std::make_unique<TTable>();
    T->SetDatabaseName(QStringLiteral("Daruze"));
    T->SetTableName(QLatin1String(Name));
    if (Index)
        T->SetIndexFieldNames(QLatin1String(Index));
    T->Open();
    return T;
}
