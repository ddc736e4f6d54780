/*
 * Turns numeric codes and amounts into the German wording of the dialog, without any state of its
 * own, so the same input gives the same text. A code outside the known range is not an error: the
 * short column texts come back empty, and DetailsText leaves out the phrase concerned. The
 * laboratory and practice columns test their special cases first and otherwise share the plain
 * cost-bearer table. DetailsText joins its sentence from fragments that carry their own blanks and
 * commas, so the order of the steps is the order of the words.
 */
#include "plan/ZahnPlan.h"

#include "core/PrGlobal.h"
#include "platform/os/Format.h"

const QString ZahnPlanZeilenumbruch = QStringLiteral("\r\n");

// For example, 11 gives "11", whereas 10, 0 and -2 give an empty text.
QString ZahnNrText(int Zahn)
{
    if (Zahn > 10)
        return QString::number(Zahn);
    if (Zahn == 1)
        return QStringLiteral("OK");
    if (Zahn == -1)
        return QStringLiteral("UK");
    return {};
}

// Only a null name counts as missing; an empty but non-null name is returned as it is.
QString JumboBezeichnung(int Jumbo, const QVariant& Name)
{
    if (!Name.isNull())
        return Name.toString();
    return QStringLiteral("[") + QString::number(Jumbo) + QStringLiteral("] - ") +
           QStringLiteral("nicht gefunden !");
}

QString KostenText(int Kostentraeger)
{
    static const char* const Texte[] = {"Kasse  1", "Kasse  2", "Privat 1", "Privat 2",
                                        "Privat 3", "Privat 4", "Privat 5"};
    // Guards the array access below, which has exactly the indexes 0 to 6.
    if (Kostentraeger < 0 || Kostentraeger > 6)
        return {};
    return QLatin1String(Texte[Kostentraeger]);
}

QString LaborKostenText(int Kostentraeger, bool ModusDsWin, bool KoTrPrivat)
{
    if (ModusDsWin && KoTrPrivat)
        return QStringLiteral("Privat 2");
    return KostenText(Kostentraeger);
}

QString PraxisKostenText(int Kostentraeger, int TeleskopPrivat)
{
    if (TeleskopPrivat == 1)
        return QStringLiteral("Kasse 2");
    if (TeleskopPrivat == 2)
        return QStringLiteral("Privat 1");
    return KostenText(Kostentraeger);
}

// A non-zero factor wins regardless of the cost bearer. Otherwise 0 and 1, the two "Kasse" entries
// of KostenText, take Punktwert, and higher values take PunktwertPrivat: Faktor 0 with
// Kostentraeger 2 shows PunktwertPrivat.
QString FaktorText(double Faktor, int Kostentraeger, double Punktwert, double PunktwertPrivat)
{
    const QString Format = QStringLiteral("#,##0.0000");
    if (IsNonZeroAmount(Faktor))
        return FormatFloat(Format, Faktor);
    return FormatFloat(Format, Kostentraeger > 1 ? PunktwertPrivat : Punktwert);
}

namespace {
QString Ganz(double Wert)
{
    return FormatFloat(QStringLiteral("0"), Wert);
}

// The text starts with a blank because it is appended directly to the group's name; an unknown
// flag leaves that name standing alone. Gleichem affects flag 3 only.
QString Ausschluss(int Flag, bool Gleichem)
{
    switch (Flag) {
    case 0:
        return QStringLiteral(" auf gleichem Zahn vorhanden sind");
    case 1:
        return QStringLiteral(" auf einem Nachbarzahn vorhanden sind");
    case 2:
        return QStringLiteral(" im gleichen Kiefer vorhanden sind");
    case 3:
        // The later alternatives have always been worded this way.
        return Gleichem ? QStringLiteral(" im gleichem Qudranten vorhanden sind")
                        : QStringLiteral(" im gleichen Qudranten vorhanden sind");
    case 4:
        return QStringLiteral(" in der Arbeit vorhanden sind");
    case 5:
        return QStringLiteral(" zwischen 1 und 4 mal vorhanden sind");
    case 6:
        return QStringLiteral(" zwischen 5 und 8 mal vorhanden sind");
    case 7:
        return QStringLiteral(" mehr als 8 mal vorhanden sind");
    default:
        return {};
    }
}
}  // namespace

// With Nummer "N", Art 0, Anzahl 2, JeZKQAM 1, no maximum and NotFlag 0, the first line reads "N:
// Obligatorisch, 2mal pro Kiefer, " and the second "wird immer berechnet (keine
// Ausschlusskriterien).", followed by an empty line and Info.
QString DetailsText(const TDetailsZeile& Z, const std::function<std::optional<QString>(int)>& Gruppe,
                    const QString& Info)
{
    static const char* const Arten[] = {": Obligatorisch, ", ": Ästhetik, ", ": Funktion, ", ": Wahlposition, "};
    QString T = Z.Nummer;
    if (Z.Art >= 0 && Z.Art <= 3)
        T += QString::fromUtf8(Arten[Z.Art]);
    // A value without a case, such as 4, drops the count together with its unit.
    switch (Z.JeZKQAM) {
    case 0:
        T += Ganz(Z.Anzahl) + QStringLiteral("mal pro Zahn, ");
        break;
    case 1:
        T += Ganz(Z.Anzahl) + QStringLiteral("mal pro Kiefer, ");
        break;
    case 2:
        T += Ganz(Z.Anzahl) + QStringLiteral("mal pro Quadrant, ");
        break;
    case 3:
        T += Ganz(Z.Anzahl) + QStringLiteral("mal pro Arbeit, ");
        break;
    case 5:
        T += Ganz(Z.Anzahl) + QStringLiteral("mal pro Spanne, ");
        break;
    default:
        break;
    }
    // These codes sit one higher than those of JeZKQAM, because 0 means no maximum here: a tooth
    // is 1, not 0.
    if (Z.MaxMengeAuf > 0) {
        T += QStringLiteral("maximal jedoch ") + Ganz(Z.MaxMenge);
        switch (Z.MaxMengeAuf) {
        case 1:
            T += QStringLiteral("mal pro Zahn, ");
            break;
        case 2:
            T += QStringLiteral("mal pro Kiefer, ");
            break;
        case 3:
            T += QStringLiteral("mal pro Quadrant, ");
            break;
        case 4:
            T += QStringLiteral("mal pro Arbeit, ");
            break;
        default:
            break;
        }
    }
    T += ZahnPlanZeilenumbruch;
    switch (Z.NotFlag) {
    case 0:
        T += QStringLiteral("wird immer berechnet (keine Ausschlusskriterien)");
        break;
    case 1:
        T += QStringLiteral("wird nicht berechnet, wenn ");
        break;
    case 2:
        T += QStringLiteral("nur berechnet, wenn ");
        break;
    default:
        break;
    }
    for (int i = 0; i < 3; ++i) {
        if (Z.NotFlag <= 0 || Z.NotGruppe[i].isNull() || Z.NotGruppe[i].toString().isEmpty())
            continue;
        // An unset Gruppe is treated like an unknown group, and either way the criterion is
        // skipped without a trace in the text.
        const std::optional<QString> Name = Gruppe ? Gruppe(Z.NotGruppe[i].toInt()) : std::nullopt;
        if (!Name)
            continue;
        if (i > 0)
            T += QStringLiteral(" oder wenn ");
        T += *Name + Ausschluss(Z.Flag[i], i > 0);
    }
    T += QStringLiteral(".") + ZahnPlanZeilenumbruch + ZahnPlanZeilenumbruch;
    T += Info;
    return T;
}
