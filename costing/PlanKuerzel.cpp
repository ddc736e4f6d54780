/*
 * Answers small questions about the shown booking from the session's search cursors. Code look-ups
 * go to the in-memory index first and to the table only when that gives no answer.
 */
#include "costing/PlanKuerzel.h"

#include "costing/PlanKuerzelIndex.h"
#include "lib/kalvorutil/chart/ZahnHelfer.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"

#include <optional>

namespace {
const QString Zahn_ = QStringLiteral("Zahn");
}  // namespace

bool TPlanKuerzel::KuerzelAufZahn(int Ebene, int Zahn, const QString& Kuerzel, bool Nur)
{
    TTable& T = Sitzung.tblPlanSuch1;
    const int Buchung = Sitzung.GezeigteBuchung();
    // An empty answer means the index cannot serve the cursor as it stands, not that the code is
    // absent.
    if (const std::optional<bool> Antwort = Sitzung.KuerzelIndex->KuerzelAufZahn(T, Buchung, Ebene, Zahn, Kuerzel, Nur))
        return *Antwort;
    TabelleOeffnen(T);
    if (!T.FindKey({Buchung, Ebene, Zahn, Kuerzel}))
        return false;
    if (!Nur)
        return true;
    // The code was found above, so a single record on the tooth must be that one.
    TSuchBereich Bereich(T, T.IndexFieldNames(), {Buchung, Ebene, Zahn});
    return T.RecordCount() == 1;
}

bool TPlanKuerzel::ExportKuerzelSuchen(int Symbol)
{
    TTable& Symbole = Sitzung.tblJumSym;
    TTable& Export = Sitzung.tblExport;
    TabelleOeffnen(Symbole);
    TabelleOeffnen(Export);
    if (!Symbole.FindKey({Symbol}))
        return false;
    return Export.FindKey({Symbole.FieldByName(QStringLiteral("Planung")).AsString()});
}

int TPlanKuerzel::ZaehneImKiefer(int Kiefer, bool OhneGruppen)
{
    const int Ebene = Sitzung.AktuelleEbene();
    if (Ebene == 0 || Ebene == 100)
        return 0;
    TTable& T = Sitzung.tblPlanSuch;
    TTable& Jumbos = Sitzung.tblSuchJumbo;
    TabelleOeffnen(Jumbos);
    const int Buchung = Sitzung.GezeigteBuchung();
    std::optional<TSuchBereich> Bereich;
    Bereich.emplace(T, T.IndexFieldNames(), QVariantList{Buchung, 0});
    if (T.IsEmpty()) {
        // The first range is released before the second is set up, so the second finds the
        // cursor's original state to restore.
        Bereich.reset();
        Bereich.emplace(T, T.IndexFieldNames(), QVariantList{Buchung, Ebene});
    }
    int Zaehne = 16;
    for (T.First(); !T.Eof(); T.Next()) {
        const int Zahn = T.FieldByName(Zahn_).AsInteger();
        if (Zahn < 11 || KieferVonZahn(Zahn) != Kiefer)
            continue;
        const QVariant JumSym = Jumbos.Lookup(QStringLiteral("Counter"), T.FieldByName(QStringLiteral("Jumbo")).Value(),
                                              QStringLiteral("JumSym"));
        if (JumSym.isNull())
            continue;
        const int Gruppe = T.FieldByName(QStringLiteral("Gruppe")).AsInteger();
        // From 16, one record with JumSym -2 and one of group 6 leave 14, or 15 with OhneGruppen.
        // Group 9 counts only on an eighth tooth such as 18.
        if (JumSym.toInt() == -2)
            --Zaehne;
        else if (!OhneGruppen && (Gruppe == 6 || (Gruppe == 9 && Zahn % 10 == 8)))
            --Zaehne;
    }
    return Zaehne;
}
