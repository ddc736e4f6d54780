#pragma once
// Short reads and writes of a data set's fields by name, and its edit state,
// for the costing's voucher and title code.
#include "platform/engine/TDataSet.h"

#include <QString>
#include <QVariant>

namespace FeldWerte {

inline int Int(const TDataSet& D, const char* Feld)
{
    return D.FieldByName(QString::fromUtf8(Feld)).AsInteger();
}

inline double Zahl(const TDataSet& D, const char* Feld)
{
    return D.FieldByName(QString::fromUtf8(Feld)).AsFloat();
}

inline QString Text(const TDataSet& D, const char* Feld)
{
    return D.FieldByName(QString::fromUtf8(Feld)).AsString();
}

inline void Setzen(TDataSet& D, const char* Feld, const QVariant& Wert)
{
    D.FieldByName(QString::fromUtf8(Feld)).SetValue(Wert);
}

inline bool Bearbeitet(const TDataSet& D)
{
    return D.State() == dsEdit || D.State() == dsInsert;
}

// Puts the data set into edit unless it is in edit or insert already.
inline void Bearbeiten(TDataSet& D)
{
    if (!Bearbeitet(D))
        D.Edit();
}

}  // namespace FeldWerte
