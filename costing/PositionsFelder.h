#pragma once
// Field access the position runs share: amounts read, set and added by
// name, and the names of the collected quantity fields (per quadrant, its
// deduction, per tooth).
#include "platform/engine/TDataSet.h"
#include "platform/engine/InternedName.h"
#include "platform/engine/TField.h"

#include <QString>

namespace PositionsFelder {

inline QString S(const char* Text)
{
    return InternedName(Text);
}

inline double F(const TDataSet& T, const QString& Feld)
{
    return T.FieldByName(Feld).AsFloat();
}

inline void SetF(TDataSet& T, const QString& Feld, double Wert)
{
    T.FieldByName(Feld).SetAsFloat(Wert);
}

inline void AddF(TDataSet& T, const QString& Feld, double Wert)
{
    SetF(T, Feld, F(T, Feld) + Wert);
}

inline int I(const TDataSet& T, const char* Feld)
{
    return T.FieldByName(QLatin1String(Feld)).AsInteger();
}

inline QString Q(int q)
{
    return QStringLiteral("Q%1").arg(q);
}

inline QString QA(int q)
{
    return QStringLiteral("Q%1Abzug").arg(q);
}

inline QString M(int Zahn)
{
    return QStringLiteral("Menge%1").arg(Zahn);
}

}  // namespace PositionsFelder
