/*
 * Lays out the tooth cross as a table of cells and ties a cell's name to the field it shows.
 * ZahnkreuzZellen hands out names, positions and kinds, built once by ZellenBauen; ZahnkreuzFeld
 * takes such a name apart again and turns it into a field name for the jaw in view. Both must
 * agree on the naming: edZK, quadrant, tooth digit and row, or st and two digits for a tooth
 * number. The short functions at the end cut and compare codes and word the plan levels.
 */
#include "plan/PlanZahnkreuz.h"

#include <QStringList>

namespace {
// Tooth digits of the left half, left to right, and their column.
constexpr int LinksX(int Zahnziffer) { return 56 + 40 * (8 - Zahnziffer); }
// Digit 1 stands at 393 and digit 8 at 673. The left half ends at 336, so the step across the
// midline is 57 against the usual 40.
constexpr int RechtsX(int Zahnziffer) { return 393 + 40 * (Zahnziffer - 1); }

QString Zahlen(int a, int b) { return QString::number(a) + QString::number(b); }

std::vector<TZKZelle> ZellenBauen()
{
    std::vector<TZKZelle> Z;
    auto Zeile = [&Z](const QString& Links, const QString& Rechts, const QString& Suffix, int Top, TZKZellenArt Art,
                      const QString& Kiefer) {
        for (int i = 8; i >= 1; --i)
            Z.push_back({Links + QString::number(i) + Suffix, LinksX(i), Top, Art});
        for (int i = 1; i <= 8; ++i)
            Z.push_back({Rechts + QString::number(i) + Suffix, RechtsX(i), Top, Art});
        // The jaw cell closes the row. It keeps the kind Befund in the findings row and becomes
        // Kiefer in the others; an empty name, as for the tooth numbers, adds no cell.
        if (!Kiefer.isEmpty())
            Z.push_back({Kiefer, ZKKieferSpalte, Top, Art == TZKZellenArt::Befund ? Art : TZKZellenArt::Kiefer});
    };
    // Practice rows 3, 2, 1 from the top; laboratory rows 1, 2, 3 below the teeth.
    const int PraxisTop[] = {32, 17, 2};
    for (int r = 3; r >= 1; --r)
        Zeile(QStringLiteral("edZK1"), QStringLiteral("edZK2"), QString::number(r), PraxisTop[r - 1],
              TZKZellenArt::Praxis, QStringLiteral("edZKOK") + QString::number(r));
    Zeile(QStringLiteral("edZK1"), QStringLiteral("edZK2"), QStringLiteral("B"), 48, TZKZellenArt::Befund,
          QStringLiteral("edZKOKB"));
    Zeile(QStringLiteral("st1"), QStringLiteral("st2"), QString(), 63, TZKZellenArt::Zahnnummer, QString());
    const int LaborTop[] = {80, 95, 110};
    // Named after quadrants 4 and 3, so that the names do not collide with the practice cells of
    // quadrants 1 and 2.
    for (int r = 1; r <= 3; ++r)
        Zeile(QStringLiteral("edZK4"), QStringLiteral("edZK3"), QString::number(r), LaborTop[r - 1],
              TZKZellenArt::Labor, QStringLiteral("edZKUK") + QString::number(r));
    return Z;
}
}  // namespace

const std::vector<TZKZelle>& ZahnkreuzZellen()
{
    static const std::vector<TZKZelle> Zellen = ZellenBauen();
    return Zellen;
}

QString ZahnkreuzFeld(const QString& Zelle, bool Unterkiefer)
{
    const QString Kiefer = Unterkiefer ? QStringLiteral("UK") : QStringLiteral("OK");
    // Tooth numbers: quadrant 1 and 2 above, 4 and 3 below.
    if (Zelle.size() == 4 && Zelle.startsWith(QLatin1String("st"))) {
        const QChar q = Zelle[2], i = Zelle[3];
        if (!i.isDigit() || i == QLatin1Char('0') || i == QLatin1Char('9'))
            return {};
        if (q == QLatin1Char('1'))
            return (Unterkiefer ? QStringLiteral("4") : QStringLiteral("1")) + i;
        if (q == QLatin1Char('2'))
            return (Unterkiefer ? QStringLiteral("3") : QStringLiteral("2")) + i;
        return {};
    }
    if (!Zelle.startsWith(QLatin1String("edZK")) || Zelle.size() != 7)
        return {};
    const QString Rest = Zelle.mid(4);
    if (Rest == QLatin1String("OKB"))
        return QStringLiteral("OKB");
    // Both jaw names follow the jaw in view: edZKOK2 and edZKUK2 give UK2 while the lower jaw is
    // shown. The OKB cell above stays the same in both views.
    if ((Rest.startsWith(QLatin1String("OK")) || Rest.startsWith(QLatin1String("UK"))) && Rest[2] >= QLatin1Char('1') &&
        Rest[2] <= QLatin1Char('3'))
        return Kiefer + Rest[2];
    const QChar q = Rest[0], i = Rest[1], r = Rest[2];
    if (i < QLatin1Char('1') || i > QLatin1Char('8'))
        return {};
    if (r == QLatin1Char('B')) {
        if (q == QLatin1Char('1'))
            return (Unterkiefer ? QStringLiteral("4") : QStringLiteral("1")) + i + r;
        if (q == QLatin1Char('2'))
            return (Unterkiefer ? QStringLiteral("3") : QStringLiteral("2")) + i + r;
        return {};
    }
    if (r < QLatin1Char('1') || r > QLatin1Char('3'))
        return {};
    // The practice cells keep their calculated fields in both views.
    if (q == QLatin1Char('1') || q == QLatin1Char('2'))
        return QString(q) + i + r + QLatin1Char('p');
    // edZK411 gives 111 for the upper and 411 for the lower jaw; edZK361 gives 261 or 361.
    if (q == QLatin1Char('4'))
        return (Unterkiefer ? QStringLiteral("4") : QStringLiteral("1")) + i + r;
    if (q == QLatin1Char('3'))
        return (Unterkiefer ? QStringLiteral("3") : QStringLiteral("2")) + i + r;
    return {};
}

QStringList ZahnkreuzPraxisFelder()
{
    QStringList Felder;
    for (int q : {1, 2})
        for (int i = 1; i <= 8; ++i)
            for (int r = 1; r <= 3; ++r)
                Felder << Zahlen(q, i) + QString::number(r) + QLatin1Char('p');
    return Felder;
}

QString ZKKuerzel(const QString& Kuerzel)
{
    return Kuerzel.left(4);
}

bool ZKKuerzelGleich(const QString& Zelle, const QString& Kuerzel)
{
    // Both sides are cut, so a cell holding ABCD matches the code ABCDE; codes alike in their
    // first four characters count as equal.
    return ZKKuerzel(Zelle) == ZKKuerzel(Kuerzel);
}

QString ZahnkreuzEbenenText(int Ebene)
{
    if (Ebene == 1)
        return QStringLiteral("RV");
    // Level 2 reads 1.TP, level 3 reads 2.TP.
    return QString::number(Ebene - 1) + QStringLiteral(".TP");
}
