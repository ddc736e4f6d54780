/*
 * Takes a copy of a voucher's stored rows, compares it with the table later and writes it back on
 * request. Each step opens its own table on the same range, so no cursor is shared between them.
 */
#include "costing/FestzuschussStand.h"

#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"
#include "platform/engine/TTransactionScope.h"

namespace {

void Oeffnen(TTable& T, const QVariant& Referenz)
{
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSRVPOS.DB"));
    T.SetIndexFieldNames(QStringLiteral("Referenz;PlanungNr;RVNummer"));
    T.Open();
    T.SetRange({Referenz, 0}, {Referenz, 0});
}

}  // namespace

TFestzuschussStand::TFestzuschussStand(const QVariant& Referenz_) : Referenz(Referenz_)
{
    TTable T;
    Oeffnen(T, Referenz);
    // Only stored fields are noted, since other kinds cannot be written back. The names must be
    // complete before Lesen, which reads a row by them.
    for (int i = 0; i < T.FieldCount(); ++i)
        if (T.Fields(i).FieldKind() == fkData)
            Felder << T.Fields(i).FieldName();
    Zeilen = Lesen();
}

std::vector<QVariantList> TFestzuschussStand::Lesen() const
{
    std::vector<QVariantList> Liste;
    TTable T;
    Oeffnen(T, Referenz);
    for (T.First(); !T.Eof(); T.Next()) {
        QVariantList Werte;
        for (const QString& Feld : Felder)
            Werte << T.FieldByName(Feld).Value();
        Liste.push_back(Werte);
    }
    return Liste;
}

bool TFestzuschussStand::Abweichend() const
{
    // Rows are compared in index order, value by value.
    return !Felder.isEmpty() && Lesen() != Zeilen;
}

void TFestzuschussStand::Zuruecksetzen() const
{
    if (Felder.isEmpty())
        return;
    TTable T;
    Oeffnen(T, Referenz);
    TDatabase* Db = T.DatabaseObject();
    if (!Db)
        return;
    TTransactionScope Scope(*Db);
    // Deleting moves the cursor, so the loop returns to the first row until the range is empty.
    for (T.First(); !T.IsEmpty(); T.First())
        T.Delete();
    for (const QVariantList& Werte : Zeilen) {
        T.Append();
        for (int i = 0; i < Felder.size(); ++i)
            T.FieldByName(Felder[i]).SetValue(Werte[i]);
        T.Post();
    }
    Scope.Commit();
}
