#include "costing/PlanKuerzel.h"

#include "lib/kalvorutil/chart/ZahnHelfer.h"
#include "plan/PlanSitzung.h"

namespace {
const QString Zahn_ = QStringLiteral("Zahn");

// A cursor's range or index change, undone on every way out.
struct TBereichZurueck {
    TTable& T;
    QString Index;
    ~TBereichZurueck()
    {
        try {
            T.CancelRange();
            if (T.IndexFieldNames() != Index)
                T.SetIndexFieldNames(Index);
        } catch (...) {
        }
    }
};

void Oeffnen(TTable& T)
{
    if (!T.Active())
        T.Open();
}
}  // namespace

bool TPlanKuerzel::KuerzelAufZahn(int Ebene, int Zahn, const QString& Kuerzel, bool Nur)
{
    TTable& T = Sitzung.tblPlanSuch1;
    Oeffnen(T);
    const int Buchung = Sitzung.GezeigteBuchung();
    if (!T.FindKey({Buchung, Ebene, Zahn, Kuerzel}))
        return false;
    if (!Nur)
        return true;
    TBereichZurueck Zurueck{T, T.IndexFieldNames()};
    T.SetRange({Buchung, Ebene, Zahn}, {Buchung, Ebene, Zahn});
    return T.RecordCount() == 1;
}

bool TPlanKuerzel::ExportKuerzelSuchen(int Symbol)
{
    TTable& Symbole = Sitzung.tblJumSym;
    TTable& Export = Sitzung.tblExport;
    Oeffnen(Symbole);
    Oeffnen(Export);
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
    Oeffnen(T);
    Oeffnen(Jumbos);
    TBereichZurueck Zurueck{T, T.IndexFieldNames()};
    const int Buchung = Sitzung.GezeigteBuchung();
    T.SetRange({Buchung, 0}, {Buchung, 0});
    if (T.IsEmpty())
        T.SetRange({Buchung, Ebene}, {Buchung, Ebene});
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
        if (JumSym.toInt() == -2)
            --Zaehne;
        else if (!OhneGruppen && (Gruppe == 6 || (Gruppe == 9 && Zahn % 10 == 8)))
            --Zaehne;
    }
    return Zaehne;
}
