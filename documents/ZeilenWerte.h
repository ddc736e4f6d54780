#pragma once
// One field of a table's current row, read without raising: a closed or
// empty table or a missing field gives the empty value.
#include "platform/engine/TDataSet.h"

#include <QByteArray>
#include <QString>

namespace ZeilenWerte {

inline bool Offen(const TDataSet& T)
{
    return T.Active() && !T.IsEmpty();
}

inline const TField* Feld(const TDataSet& T, const char* Name)
{
    return Offen(T) ? T.FindField(QLatin1String(Name)) : nullptr;
}

inline double Wert(const TDataSet& T, const char* Name)
{
    const TField* F = Feld(T, Name);
    return F ? F->AsFloat() : 0;
}

inline int Ganz(const TDataSet& T, const char* Name)
{
    const TField* F = Feld(T, Name);
    return F ? F->AsInteger() : 0;
}

inline QString Text(const TDataSet& T, const char* Name)
{
    const TField* F = Feld(T, Name);
    return F ? F->AsString() : QString();
}

inline bool Schalter(const TDataSet& T, const char* Name)
{
    const TField* F = Feld(T, Name);
    return F && F->AsBoolean();
}

inline bool BlobDa(const TDataSet& T, const char* Name)
{
    const TField* F = Feld(T, Name);
    return F && !F->IsNull() && !F->Value().toByteArray().isEmpty();
}

}  // namespace ZeilenWerte
