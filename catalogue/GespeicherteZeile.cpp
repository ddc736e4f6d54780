/*
 * Reads one row of a table into a map of field names and values through a second cursor, leaving
 * the caller's cursor where it stands, and writes such a map back over a row.
 */
#include "catalogue/GespeicherteZeile.h"

#include "platform/engine/TTable.h"

namespace {

const QString Counter = QStringLiteral("Counter");

}  // namespace

std::optional<QVariantMap> GespeicherteZeile(const TTable& Ansicht, int Nummer)
{
    TTable T;
    T.SetDatabaseName(Ansicht.DatabaseName());
    T.SetTableName(Ansicht.TableName());
    T.Open();
    if (!T.Locate(Counter, Nummer, 0))
        return std::nullopt;
    QVariantMap Zeile;
    for (int i = 0; i < T.FieldCount(); ++i)
        Zeile[T.Fields(i).FieldName()] = T.Fields(i).Value();
    return Zeile;
}

void ZeileZurueckschreiben(TTable& T, const QVariantMap& Vorher)
{
    T.Edit();
    // The row keeps the number it has.
    for (auto F = Vorher.cbegin(); F != Vorher.cend(); ++F)
        if (F.key() != Counter)
            T.FieldByName(F.key()).SetValue(F.value());
    T.Post();
}
