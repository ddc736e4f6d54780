#pragma once
// Field access the position runs share: amounts read, set and added by
// name, and the names of the collected quantity fields (per quadrant, its
// deduction, per tooth). The same access works on a row of a position table
// and on a row the run gathers in memory (TPositionsZeile).
#include "platform/engine/TDataSet.h"
#include "platform/engine/InternedName.h"
#include "platform/engine/TField.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <array>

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
    static const std::array<QString, 4> Namen{QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3"),
                                              QStringLiteral("Q4")};
    return q >= 1 && q <= 4 ? Namen[static_cast<size_t>(q - 1)] : QStringLiteral("Q%1").arg(q);
}

inline QString QA(int q)
{
    static const std::array<QString, 4> Namen{QStringLiteral("Q1Abzug"), QStringLiteral("Q2Abzug"),
                                              QStringLiteral("Q3Abzug"), QStringLiteral("Q4Abzug")};
    return q >= 1 && q <= 4 ? Namen[static_cast<size_t>(q - 1)] : QStringLiteral("Q%1Abzug").arg(q);
}

// "Menge18": the field of one tooth's quantity.
inline QString M(int Zahn)
{
    static const std::array<QString, 49> Namen = [] {
        std::array<QString, 49> N;
        for (int Z = 0; Z < 49; ++Z)
            N[static_cast<size_t>(Z)] = QStringLiteral("Menge%1").arg(Z);
        return N;
    }();
    return Zahn >= 0 && Zahn < 49 ? Namen[static_cast<size_t>(Zahn)] : QStringLiteral("Menge%1").arg(Zahn);
}

}  // namespace PositionsFelder

// One row of a position table held in memory while a run collects into it:
// each stored field's value in the form the table's field keeps it (a text
// cut to the field's size, an empty text null, a number of an integer field
// whole), so what the run reads back is what the table would give. The run
// writes the row once when it is done instead of posting every count.
class TPositionsZeile {
public:
    // A row of Tabelle's fields, all null, as a new record starts.
    explicit TPositionsZeile(const TDataSet& Tabelle)
        : Tabelle(&Tabelle), Werte(Tabelle.FieldCount()), Vorher(Tabelle.FieldCount())
    {
    }

    // The current record of Tabelle.
    static TPositionsZeile Gelesen(const TDataSet& Tabelle)
    {
        TPositionsZeile Z(Tabelle);
        for (int i = 0; i < Tabelle.FieldCount(); ++i)
            if (!Tabelle.Fields(i).Calculated())
                Z.Werte[i] = Z.Vorher[i] = Tabelle.Fields(i).Data();
        return Z;
    }

    QVariant Wert(const QString& Feld) const { return Werte[Spalte(Feld)]; }
    void Setzen(const QString& Feld, const QVariant& Wert)
    {
        const TField& F = Tabelle->FieldByName(Feld);
        Werte[F.Index()] = F.Convert(Wert);
    }

    // Whether a stored field differs from the record it was read from (from
    // an empty one for a new row).
    bool Geaendert() const
    {
        for (int i = 0; i < Werte.size(); ++i)
            if (Werte[i] != Vorher[i])
                return true;
        return false;
    }
    // Writes the stored fields that differ into Tabelle's current record,
    // which is in edit or insert.
    void Schreiben(TDataSet& Ziel) const
    {
        for (int i = 0; i < Werte.size(); ++i)
            if (Werte[i] != Vorher[i] && !Ziel.Fields(i).Calculated())
                Ziel.Fields(i).SetData(Werte[i]);
    }

private:
    int Spalte(const QString& Feld) const { return Tabelle->FieldByName(Feld).Index(); }

    const TDataSet* Tabelle;
    QVector<QVariant> Werte, Vorher;
};

namespace PositionsFelder {

inline double F(const TPositionsZeile& Z, const QString& Feld)
{
    const QVariant W = Z.Wert(Feld);
    return W.isNull() ? 0 : W.toDouble();
}

inline void SetF(TPositionsZeile& Z, const QString& Feld, double Wert)
{
    Z.Setzen(Feld, Wert);
}

inline void AddF(TPositionsZeile& Z, const QString& Feld, double Wert)
{
    SetF(Z, Feld, F(Z, Feld) + Wert);
}

inline int I(const TPositionsZeile& Z, const char* Feld)
{
    const QVariant W = Z.Wert(QLatin1String(Feld));
    return W.isNull() ? 0 : static_cast<int>(W.toLongLong());
}

}  // namespace PositionsFelder
