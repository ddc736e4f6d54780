// The header switches of the plan session; the work is the costing's.
#include "costing/KopfSchalter.h"
#include "costing/OptionalePositionen.h"
#include "plan/PlanSitzung.h"

// The helper is a temporary built on this session and gone after the call, as in the methods
// below; what must last between two calls cannot live in its members. The helper's answer goes
// back unchanged.
bool TPlanSitzung::PlanWahlSetzen(bool Funktion, bool Aesthetik, bool Wahl, bool Entfernen, bool NurPraxis)
{
    return TOptionalePositionen(*this).PlanWahlSetzen(Funktion, Aesthetik, Wahl, Entfernen, NurPraxis);
}

// Not the overload above with defaults: it runs a method of its own, PlanWahlNeuSetzen.
void TPlanSitzung::PlanWahlSetzen()
{
    TOptionalePositionen(*this).PlanWahlNeuSetzen();
}

void TPlanSitzung::FunAestUebernehmen(int Art)
{
    TOptionalePositionen(*this).FunAestUebernehmen(Art);
}

void TPlanSitzung::KostentraegerPrivatSetzen(bool Privat)
{
    TKopfSchalter(*this).KostentraegerPrivatSetzen(Privat);
}

// The fixed true is set here, so callers of the session cannot choose it; luKoTrPraxisCloseUp does
// the same.
void TPlanSitzung::luKoTrCloseUp()
{
    TKopfSchalter(*this).luKoTrCloseUp(true);
}

void TPlanSitzung::luKoTrPraxisCloseUp()
{
    TKopfSchalter(*this).luKoTrPraxisCloseUp(true);
}

void TPlanSitzung::luKoTrDropDown()
{
    TKopfSchalter(*this).luKoTrDropDown();
}

void TPlanSitzung::luKoTrPraxisDropDown()
{
    TKopfSchalter(*this).luKoTrPraxisDropDown();
}

void TPlanSitzung::luKasseCloseUp(const QString& Nummer)
{
    TKopfSchalter(*this).luKasseCloseUp(Nummer);
}

void TPlanSitzung::luKasseDropDown()
{
    TKopfSchalter(*this).luKasseDropDown();
}

void TPlanSitzung::cbBonusCloseUp(const QString& Eintrag)
{
    TKopfSchalter(*this).cbBonusCloseUp(Eintrag);
}

void TPlanSitzung::chbFunktionClick(bool Zustand)
{
    TKopfSchalter(*this).chbFunktionClick(Zustand);
}

void TPlanSitzung::chbAestClick(bool Zustand)
{
    TKopfSchalter(*this).chbAestClick(Zustand);
}

void TPlanSitzung::chbWahlPosClick(bool Zustand)
{
    TKopfSchalter(*this).chbWahlPosClick(Zustand);
}

// For callers without values at hand: takes both switches from the current booking row and passes
// them to the overload below.
void TPlanSitzung::chbLaborClick()
{
    // Guards the two reads: with the table closed or empty, && stops before FieldByName and both
    // switches count as off.
    const bool Da = tblBuchung.Active() && !tblBuchung.IsEmpty();
    chbLaborClick(Da && tblBuchung.FieldByName(QStringLiteral("Labor")).AsBoolean(),
                  Da && tblBuchung.FieldByName(QStringLiteral("Praxis")).AsBoolean());
}

// Uses the values as given and does not read the booking here, so a caller can pass a state that
// differs from the row.
void TPlanSitzung::chbLaborClick(bool Labor, bool Praxis)
{
    TKopfSchalter(*this).chbLaborClick(Labor, Praxis);
}

void TPlanSitzung::btnAnythingPhotoClick()
{
    TKopfSchalter(*this).btnAnythingPhotoClick();
}

void TPlanSitzung::luPreisCloseUp(int Preisgruppe)
{
    TKopfSchalter(*this).luPreisCloseUp(Preisgruppe);
}

// The result is the helper's answer, passed on as it is.
bool TPlanSitzung::cbPraxisNotInList(const QString& Text)
{
    return TKopfSchalter(*this).cbPraxisNotInList(Text);
}

void TPlanSitzung::edPraxisAfterUpdateField()
{
    TKopfSchalter(*this).edPraxisAfterUpdateField();
}

void TPlanSitzung::btnFestkostenClick()
{
    TKopfSchalter(*this).btnFestkostenClick();
}
