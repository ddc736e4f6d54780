// Whether a tooth is free on a findings level: the tooth click, the one-click
// entry and the standard-care engine ask it.
#include "plan/PlanSitzung.h"

#include "plan/PlanCursor.h"
#include "platform/engine/TField.h"

#include <QStringList>

bool TPlanSitzung::ZahnBefundFrei(int Ebene, int Zahn, bool Erneuerung)
{
    static const QStringList Erneuerungen = {QStringLiteral("W"),  QStringLiteral("WW"), QStringLiteral("KW"),
                                             QStringLiteral("PW"), QStringLiteral("TW"), QStringLiteral("SW")};
    TTable& T = tblPlanSuch;
    TSuchBereich Bereich(T, QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo"), {GezeigteBuchung(), Ebene, Zahn});
    for (T.First(); !T.Eof(); T.Next()) {
        if (Erneuerungen.contains(T.FieldByName(QStringLiteral("Export")).AsString().toUpper())) {
            if (!Erneuerung)
                return false;
            continue;
        }
        const int Gruppe = T.FieldByName(QStringLiteral("Gruppe")).AsInteger();
        if (Gruppe != 7 && Gruppe != 14)
            return false;
    }
    return true;
}
