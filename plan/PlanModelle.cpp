// The model and articulator choice of the photo group bar, and what its OK
// brings about: the jaw marks of the models and the optional positions.
#include "plan/PlanSitzung.h"

#include "core/TGzsDB.h"
#include "plan/TdlgModelle.h"

// Shows the model and articulator choice and turns a confirmed result into marks on the chart and
// offers of optional positions. A result other than 1, or a missing chart, changes nothing. For
// symbol -4 both jaw marks are cleared first and drawn again only for a jaw that has a record on
// the level shown. The offers wait until both jaws are read, so the question does not come once
// per jaw.
void TPlanSitzung::ModelleWaehlen(int Symbol)
{
    const int Ergebnis = Dialoge.Zeigen(QStringLiteral("TdlgModelle"), [&](TPlanDialog& Dialog) {
        if (auto* Fenster = DialogFenster<TdlgModelle>(Dialog))
            Fenster->Vorbelegen(Symbol, ZKPlanungsZahn == -1);
    });
    if (Ergebnis != 1 || !Schema)
        return;
    if (Symbol == -4) {
        Schema->ClearSymbols(1);
        Schema->ClearSymbols(-1);
    }
    const int Buchung = GezeigteBuchung();
    const int Ebene = AktuelleEbene();
    TTable Saetze;
    Saetze.SetDatabaseName(QStringLiteral("Daruze"));
    Saetze.SetTableName(QStringLiteral("GZSPlanung.db"));
    Saetze.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo"));
    Saetze.Open();
    bool Modell = false, Artikulator = false;
    for (int Kiefer : {-1, 1}) {
        // The key leaves out Jumbo, the last index field, so a record counts with whichever jumbo
        // it has.
        if (!Saetze.FindKey({Buchung, Ebene, Kiefer, Symbol}))
            continue;
        if (Symbol == -4) {
            Schema->AddSymbol(Kiefer, SymbolWert("LinkDraufsicht"), SymbolWert("DrawAs"), SymbolWert("Primaerteil") != 0,
                              Saetze.FieldByName(QStringLiteral("Defekt")).AsInteger(), SymbolWert("DefektSymbol"),
                              SymbolWert("Prio"));
            SummenVeraltet = true;
            Modell = true;
        } else if (Symbol == -7) {
            Artikulator = true;
        }
    }
    if (Artikulator)
        ZusatzleistungenWaehlen(-1, 1, -7);
    if (Modell)
        ZusatzleistungenWaehlen(-1, 1, -4);
}
