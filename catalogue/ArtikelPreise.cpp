/*
 * Recomputes a price column row by row and supplies the texts and checks that go with it.
 * PreiseAendern narrows the table to the range first, so that its row count fits this run, then
 * has ModifyRows call back for each row. The callback reports progress, applies the optional row
 * condition and takes the value to store from NeuerPreis. ProzentText builds on ProzentLesen, so
 * both accept the same input.
 */
#include "catalogue/ArtikelPreise.h"

#include "catalogue/TdlgZahl.h"
#include "core/PrGlobal.h"
#include "platform/engine/ModifyRows.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "platform/os/Format.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdint>

namespace {

// In the order of the texts of RundungsSchritte: one index serves both lists, so a new step goes
// into both at the same place.
constexpr std::int64_t SchrittCent[] = {1, 5, 10, 50, 100};

// Half away from zero to a whole multiple of the step, counted in cents.
double AufSchrittRunden(double Betrag, std::int64_t Schritt)
{
    // Whole cents keep binary fractions out of the division. With step 50, 12.25 is 1225 cents,
    // (2450 + 50) / 100 gives 25 steps, so 12.50. The sign is put back last, so -12.25 gives
    // -12.50.
    const std::int64_t Cent = std::llround(Betrag * 100.0);
    const std::int64_t Betragsteil = Cent < 0 ? -Cent : Cent;
    const std::int64_t Schritte = (2 * Betragsteil + Schritt) / (2 * Schritt);
    const std::int64_t Ergebnis = Schritte * Schritt;
    return static_cast<double>(Cent < 0 ? -Ergebnis : Ergebnis) / 100.0;
}

QString Preisfeld(int Gruppe)
{
    return QStringLiteral("Preis%1").arg(Gruppe);
}

}  // namespace

const QStringList& RundungsSchritte()
{
    static const QStringList Schritte{QStringLiteral("0,01"), QStringLiteral("0,05"), QStringLiteral("0,10"),
                                      QStringLiteral("0,50"), QStringLiteral("1,00")};
    return Schritte;
}

const QStringList& ArtikelTypNamen()
{
    static const QStringList Namen{
        QStringLiteral("Leistungen allgemein"), QStringLiteral("Edelmetall"),
        QStringLiteral("Zähne"),                QStringLiteral("Sonstiges Material"),
        QStringLiteral("Material allgemein"),   QStringLiteral("Leistungen und Material"),
        QStringLiteral("BEL I - Leistungen"),   QStringLiteral("BEL II - Leistungen"),
        QStringLiteral("BEB 90 - Leistungen"),  QStringLiteral("BEB 97 - Leistungen"),
        QStringLiteral("PLZ 97 - Leistungen")};
    return Namen;
}

// Typ is the index into ArtikelTypNamen. Abteilung counts just for 1 to 3. The length separates 6
// from 7: "B123" meets 6, "B1234" meets 7. An empty number fails 6 to 10.
bool ArtikelTypPasst(int Typ, int Kenner, const QString& Nummer, int Abteilung)
{
    const auto Beginnt = [&](QChar C) { return !Nummer.isEmpty() && Nummer.at(0) == C; };
    switch (Typ) {
    case 0: return Kenner == 0;
    case 1: return Kenner == 1 && Abteilung == 0;
    case 2: return Kenner == 1 && Abteilung == 1;
    case 3: return Kenner == 1 && Abteilung == 2;
    case 4: return Kenner == 1;
    case 5: return Kenner == 0 || Kenner == 1;
    case 6: return Kenner == 0 && Beginnt(QLatin1Char('B')) && Nummer.size() == 4;
    case 7: return Kenner == 0 && Beginnt(QLatin1Char('B')) && Nummer.size() == 5;
    case 8: return Kenner == 0 && Beginnt(QLatin1Char('9'));
    case 9: return Kenner == 0 && Beginnt(QLatin1Char('7'));
    case 10: return Kenner == 0 && Beginnt(QLatin1Char('6'));
    default: return false;
    }
}

double NeuerPreis(double Quelle, double Prozent, int Rundung)
{
    const double a = RoundMoney(Quelle);
    const double n = a + RoundMoney(a * Prozent * 0.01);
    // Index 0 and indexes outside the table end in money rounding, so SchrittCent is not read out
    // of bounds. With index 2 and money rounded to the cent, 10.00 plus 3.3 % is 10.33 and becomes
    // 10.30.
    if (Rundung <= 0 || Rundung >= static_cast<int>(std::size(SchrittCent)))
        return RoundMoney(n);
    return AufSchrittRunden(n, SchrittCent[Rundung]);
}

std::optional<double> ProzentLesen(const QString& Text)
{
    return MengeLesen(Text);
}

std::optional<QString> ProzentText(const QString& Text)
{
    const std::optional<double> Wert = ProzentLesen(Text);
    if (!Wert)
        return std::nullopt;
    const QString T = Text.trimmed();
    const int Stelle = T.indexOf(FormatSettings().DecimalSeparator);
    // With a decimal comma, "3,25" has 4 - 1 - 1 = 2 digits after it and comes back as typed;
    // "3,5" has one and becomes "3,50".
    if (Stelle >= 0 && T.size() - Stelle - 1 >= 2)
        return Text;
    return Format(QStringLiteral("%.2f"), *Wert);
}

int PreiseAendern(TTable& Tabelle, const TPreisAuftrag& Auftrag, const TPreisFortschritt& Fortschritt)
{
    Tabelle.SetRange({Auftrag.Liste, Auftrag.Von}, {Auftrag.Liste, Auftrag.Bis});
    const int Gesamt = Tabelle.RecordCount();
    const TField& Quelle = Tabelle.FieldByName(Preisfeld(Auftrag.Quelle));
    const TField& Nummer = Tabelle.FieldByName(QStringLiteral("Nummer"));
    const TField& Bezeichnung = Tabelle.FieldByName(QStringLiteral("Bezeichnung"));
    int Bearbeitet = 0, Stand = -1;
    // One pass in one write transaction: an error rolls every row back and
    // reaches the caller.
    return ModifyRows(Tabelle, Preisfeld(Auftrag.Ziel), [&](TDataSet& Zeile, QVariantList& Werte) {
        if (Fortschritt.Zeile)
            Fortschritt.Zeile(QStringLiteral("[%1] %2").arg(Nummer.AsString(), Bezeichnung.AsString()));
        const bool Passt = !Auftrag.Passt || Auftrag.Passt(Zeile);
        // Werte[0] belongs to the target column, the one field named to ModifyRows; the returned
        // Passt tells whether the row is written.
        if (Passt)
            Werte[0] = NeuerPreis(Quelle.AsFloat(), Auftrag.Prozent, Auftrag.Rundung);
        ++Bearbeitet;
        // Whole percent: row 3 of 200 gives 1. Stand starts at -1, so the first row reports even
        // at 0 percent.
        const int Neu = Gesamt > 0 ? Bearbeitet * 100 / Gesamt : 0;
        if (Neu != Stand || Fortschritt.Zeile) {
            Stand = Neu;
            if (Fortschritt.Stand && Gesamt > 0)
                Fortschritt.Stand(Neu);
            QCoreApplication::processEvents();
        }
        return Passt;
    });
}
