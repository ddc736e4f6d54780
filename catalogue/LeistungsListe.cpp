#include "catalogue/LeistungsListe.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TTable.h"

#include <QList>

#include <optional>

QList<int> ParameterListen()
{
    QList<int> Listen;
    try {
        TTable Param;
        Param.SetDatabaseName(QStringLiteral("Daruze"));
        Param.SetTableName(QStringLiteral("DPARAM.DB"));
        Param.ReadOnly = true;
        Param.Open();
        if (!Param.IsEmpty())
            for (const char* Feld : {"KasseListe", "PrivatListe", "MaterialListe"})
                Listen << Param.FieldByName(QLatin1String(Feld)).AsInteger();
    } catch (const EDatabaseError&) {
        // Without the parameter record only the given list is asked.
    }
    return Listen;
}

namespace {

// A cursor of its own over the service file, so that the caller's table,
// which grids and look-ups show, keeps its row.
class TSuche {
public:
    explicit TSuche(const TTable& Leistungen)
    {
        T.SetDatabaseName(Leistungen.DatabaseName());
        T.SetTableName(Leistungen.TableName());
        T.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
        T.ReadOnly = true;
        T.Open();
    }
    bool Haelt(int Liste, const QString& Nummer) { return T.FindKey({Liste, Nummer}); }
    bool HaeltEtwas(int Liste)
    {
        T.SetRange({Liste}, {Liste});
        const bool Etwas = !T.IsEmpty();
        T.CancelRange();
        return Etwas;
    }
    // The list of the file's first row; nothing for an empty file.
    std::optional<int> ErsteListe()
    {
        T.First();
        if (T.Eof())
            return std::nullopt;
        return T.FieldByName(QStringLiteral("Liste")).AsInteger();
    }

private:
    TTable T;
};

}  // namespace

int ListeFuerNummer(const TTable& Leistungen, int Vorgabe, const QString& Nummer)
{
    if (Nummer.isEmpty() || Leistungen.TableName().isEmpty())
        return Vorgabe;
    TSuche Suche(Leistungen);
    if (Suche.Haelt(Vorgabe, Nummer))
        return Vorgabe;
    for (const int Liste : ParameterListen())
        if (Suche.Haelt(Liste, Nummer))
            return Liste;
    return Vorgabe;
}

int ListeMitLeistungen(const TTable& Leistungen, int Vorgabe)
{
    if (Leistungen.TableName().isEmpty())
        return Vorgabe;
    TSuche Suche(Leistungen);
    if (Suche.HaeltEtwas(Vorgabe))
        return Vorgabe;
    for (const int Liste : ParameterListen())
        if (Suche.HaeltEtwas(Liste))
            return Liste;
    return Suche.ErsteListe().value_or(Vorgabe);
}
