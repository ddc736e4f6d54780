/*
 * Works out level captions and the header's layout as plain values, without touching a control.
 * KopfAnordnung splits on IstBefundEbene: a findings level returns early with the Panel4 layout,
 * any other level gets its places and visibility from the switches. EbenenAnzeige takes the
 * caption from the list's items and falls back on EbenenText. Nothing is kept between calls.
 */
#include "plan/PlanKopf.h"

namespace {
// One header row: a control lined up with luLaborTop 8 lands at 32 when it moves a row down.
const int Zeilenabstand = 24;
}

QString EbenenText(int Ebene)
{
    if (Ebene == 0)
        return QStringLiteral("Befund");
    if (Ebene == 1)
        return QStringLiteral("Regelversorgung");
    // Plan numbers run one behind the level: 2 gives "1.Therapieplan", 5 gives "4.Therapieplan".
    if (Ebene >= 2 && Ebene <= 5)
        return QString::number(Ebene - 1) + QStringLiteral(".Therapieplan");
    return QString();
}

QString EbenenAnzeige(const QStringList& Eintraege, int Ebene)
{
    const QString Wert = QString::number(Ebene);
    for (const QString& Eintrag : Eintraege) {
        const int Tab = Eintrag.indexOf(QLatin1Char('\t'));
        // Items without a tab are passed over. For level 2, "1.Therapieplan *", a tab and "2"
        // gives "1.Therapieplan".
        if (Tab < 0 || Eintrag.mid(Tab + 1) != Wert)
            continue;
        // The list marks a level that holds a plan; a caption names the
        // level only.
        QString Text = Eintrag.left(Tab);
        if (Text.endsWith(QStringLiteral(" *")))
            Text.chop(2);
        return Text;
    }
    return EbenenText(Ebene);
}

bool IstBefundEbene(int Ebene)
{
    return Ebene == 0 || Ebene == 100;
}

TKopfAnordnung KopfAnordnung(const TKopfEingabe& E)
{
    TKopfAnordnung A;
    if (IstBefundEbene(E.Ebene)) {
        A.Panel4Sichtbar = true;
        A.Panel4Vorn = true;
        A.Platz[QStringLiteral("edPatientenName")] = {QStringLiteral("Panel4"), E.luLaborTop};
        A.Platz[QStringLiteral("Label2")] = {QStringLiteral("Panel4"), E.lblKundeTop};
        for (const char* Name : {"cbKasse", "cbBonus", "edKasse", "btnFestkosten"})
            A.Platz[QLatin1String(Name)] = {QStringLiteral("Panel4"), E.luLaborTop + Zeilenabstand};
        A.Sichtbar[QStringLiteral("btnFestkosten")] = E.Festkosten;
        // edPraxisNurLesen stays unset here, which differs from false: the findings levels say
        // nothing about edPraxis.
        return A;
    }

    A.Platz[QStringLiteral("edPatientenName")] = {QStringLiteral("Panel1"), E.luLaborTop + Zeilenabstand};
    A.Platz[QStringLiteral("Label2")] = {QStringLiteral("Panel1"), E.lblKundeTop + Zeilenabstand};
    for (const char* Name : {"cbKasse", "cbBonus", "edKasse", "btnFestkosten"})
        A.Platz[QLatin1String(Name)] = {QStringLiteral("gbBetraege"), E.edPraxisTop + Zeilenabstand};

    const bool L = E.Labor, P = E.Praxis;
    auto Setzen = [&A](std::initializer_list<const char*> Namen, bool Wert) {
        for (const char* Name : Namen)
            A.Sichtbar[QLatin1String(Name)] = Wert;
    };
    // With fixed allowances the amounts keep whatever the allowance window left.
    if (!E.Festkosten)
        Setzen({"gbBetraege"}, L || P), Setzen({"gbAbrechnung"}, true);
    Setzen({"edLeistung", "lblLeistung", "edMaterial", "lblMaterial", "edLabor", "lblLabor"}, L);
    Setzen({"cbPraxis", "edPraxis", "lblPraxis"}, P);
    // The patient's total and the credit box need both switches, unlike the single shares above.
    Setzen({"edPatient", "lblPatient", "gbKredit"}, L && P);
    Setzen({"btnPreisspiegel"}, E.MehrLaborModus && (L || P));
    Setzen({"lblKasse"}, !E.Festkosten);
    Setzen({"btnFestkosten"}, E.Festkosten);
    A.edPraxisNurLesen = P;
    return A;
}
