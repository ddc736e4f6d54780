// The plan screen's two commands of the material dialog.
#include "plan/PlanSitzung.h"

#include "core/TGzsDB.h"
#include "costing/TMaterialAbfrage.h"

namespace {
// Creates the material dialog through the session and runs it for the shown booking, level and
// laboratory; a dialog of another type is simply shown modally. It is destroyed before the sums
// are recalculated, which happens whatever the dialog returned.
void MaterialZeigen(TPlanSitzung& Sitzung, int Seite)
{
    const QString Klasse = QStringLiteral("TdlgMaterial");
    std::unique_ptr<TPlanDialog> Dialog = Sitzung.Dialoge.Erzeugen(Klasse);
    Sitzung.Dialoge.Aufrufe << Klasse;
    if (auto* Abfrage = dynamic_cast<TMaterialAbfrage*>(Dialog.get()))
        Abfrage->Execute(Sitzung.GezeigteBuchung(), Sitzung.AktuelleEbene(), {}, Seite, {},
                         Sitzung.tblBuchungLaborNr().AsString(), true);
    else
        Dialog->ShowModal();
    Dialog.reset();
    Sitzung.SummenBerechnen();
}
}  // namespace

void TPlanSitzung::cmMaterialbearbeitenClick()
{
    const TTable* KoTr = GzsDB ? &GzsDB->tblKoTr : nullptr;
    // A missing, closed or empty tblKoTr counts as not private and leads to Seite 0.
    const bool Privat = KoTr && KoTr->Active() && !KoTr->IsEmpty() &&
                        KoTr->FieldByName(QStringLiteral("Privat")).AsBoolean();
    MaterialZeigen(*this, Privat ? (ModusDsWin ? 3 : 2) : 0);
}

void TPlanSitzung::cmMaterialClick()
{
    MaterialZeigen(*this, 0);
}
