#pragma once
// The laboratory's logo in its address row (type 19), as the address
// window stores it; the row is added when the laboratory has none yet.
#include "platform/imaging/BmpCodec.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"

#include <QImage>

inline void LaborLogoSetzen(const QString& LaborNr, const QImage& Logo)
{
    TTable A;
    A.SetDatabaseName(QStringLiteral("Daruze"));
    A.SetTableName(QStringLiteral("ADRESSEN.DB"));
    A.SetIndexFieldNames(QStringLiteral("Typ;Nummer"));
    A.Open();
    if (A.FindKey({19, LaborNr})) {
        A.Edit();
    } else {
        A.Append();
        A.FieldByName(QStringLiteral("Typ")).SetAsInteger(19);
        A.FieldByName(QStringLiteral("Nummer")).SetAsString(LaborNr);
    }
    static_cast<TBlobField&>(A.FieldByName(QStringLiteral("Logo"))).SetBytes(EncodeBmp(Logo, 24));
    A.Post();
}
