/*
 * Pairs display texts with the integers a field stores and turns a stored integer back into its
 * text. The fixed lists are built on first use and then handed out by reference to the same
 * object.
 */
#include "catalogue/ZeilenWerte.h"

#include "platform/engine/TDataSet.h"

namespace {
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}
}  // namespace

TWertListe WerteListe(const QStringList& Texte, const QList<int>& Werte)
{
    TWertListe L;
    // Without Werte a text's position is its value; otherwise Werte needs at least as many entries
    // as Texte, because it is read at each text's index.
    for (int i = 0; i < Texte.size(); ++i)
        L.emplace_back(Texte.at(i), Werte.isEmpty() ? i : Werte.at(i));
    return L;
}

const TWertListe& ZeilenBerechnung()
{
    // No text has the value 4, so "Spanne" at position 4 stands for 5: a position here must not be
    // stored as the value.
    static const TWertListe L =
        WerteListe({S("Zahn"), S("Kiefer"), S("Quadrant"), S("Arbeit"), S("Spanne")}, {0, 1, 2, 3, 5});
    return L;
}

const TWertListe& ZeilenMaximumJe()
{
    static const TWertListe L = WerteListe({S("(aus)"), S("Zahn"), S("Kiefer"), S("Quadrant"), S("Arbeit")});
    return L;
}

const TWertListe& ZeilenKostentraeger()
{
    static const TWertListe L = WerteListe(
        {S("Kasse"), S("Kasse 2"), S("Privat 1"), S("Privat 2"), S("Privat 3"), S("Privat 4"), S("Privat 5")});
    return L;
}

QString WertText(const TWertListe& L, const TField& F)
{
    if (F.IsNull())
        return QString();
    for (const auto& [Text, Wert] : L)
        if (Wert.toInt() == F.AsInteger())
            return Text;
    return F.AsString();
}
