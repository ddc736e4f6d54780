/*
 * Holds the rules for addresses as free functions that keep no state between calls. Kinds map to a
 * text and a colour through fixed cases, names are joined or split at a comma, and recipients are
 * added without duplicates. Only the search for the highest manual number touches a data set,
 * whose cursor it moves.
 */
#include "patients/AdressenListe.h"

#include "platform/engine/TField.h"

QString AdressTypText(int Typ)
{
    switch (Typ) {
    case 1: return QStringLiteral("Kunde");
    case 2: return QStringLiteral("Techniker");
    case 16: return QStringLiteral("Kontakt");
    case 17: return QStringLiteral("Mitarbeiter");
    case 18: return QStringLiteral("Factoring");
    default: return QStringLiteral("(manuell)");
    }
}

std::optional<QColor> AdressTypFarbe(int Typ)
{
    switch (Typ) {
    case 1: return QColor(Qt::red);
    case 2: return QColor(0x80, 0, 0);       // maroon
    case 16: return QColor(Qt::blue);
    case 17: return QColor(0, 0, 0x80);      // navy
    case 18: return QColor(0, 0x80, 0);      // green
    default: return std::nullopt;
    }
}

QString AdressGesName(int Typ, const QString& Name, const QString& Vorname)
{
    if (Typ != 0 && !Vorname.isEmpty())
        return Name + QStringLiteral(", ") + Vorname;
    return Name;
}

bool EmpfaengerZufuegen(QStringList& Liste, const QString& Mail)
{
    if (Mail.isEmpty())
        return false;
    for (const QString& Zeile : Liste)
        if (Zeile.compare(Mail, Qt::CaseInsensitive) == 0)
            return false;
    Liste.append(Mail);
    return true;
}

int LetzteManuelleNummer(TDataSet& Manuelle)
{
    int Hoechste = 0;
    // The loop leaves the data set at its end; a caller that needs the current row must restore
    // it.
    for (Manuelle.First(); !Manuelle.Eof(); Manuelle.Next()) {
        bool Zahl = false;
        const int Nummer = Manuelle.FieldByName(QStringLiteral("Nummer")).AsString().trimmed().toInt(&Zahl);
        // Starting from 0 means negative numbers never count.
        if (Zahl && Nummer > Hoechste)
            Hoechste = Nummer;
    }
    return Hoechste;
}

TNamensTeile ManuellenNamenTeilen(const QString& Text, int NameBreite, int VornameBreite)
{
    const int Komma = Text.indexOf(QLatin1Char(','));
    // "Meier, Anna" gives "Meier" and " Anna"; "Meier," stays whole, comma included, with an empty
    // first name.
    if (Komma < 0 || Komma == Text.size() - 1)
        return {Text.left(NameBreite), {}};
    return {Text.left(Komma).left(NameBreite), Text.mid(Komma + 1).left(VornameBreite)};
}
