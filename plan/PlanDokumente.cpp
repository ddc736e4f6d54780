// The plan session's entries into the print choice, the calculation prints,
// the HKP form and the forms beside it.
#include "plan/PlanSitzung.h"

#include "lib/jximports/system/MessageDlg.h"

#include "documents/DruckAblauf.h"
#include "documents/FormularDruck.h"
#include "documents/HKPDruck.h"
#include "documents/Kalkulationsdruck.h"

void TPlanSitzung::PraxisKalkulationDrucken(int Kopien)
{
    TKalkulationsDruck(*this).PraxisKalkulationDrucken(Kopien);
}

void TPlanSitzung::LaborKalkulationDrucken(int Kopien)
{
    // The findings levels carry no laboratory work to calculate; the print
    // would end without a page and the user would not know why.
    const int Ebene = AktuelleEbene();
    if (Ebene < 1 || Ebene > 99) {
        MessageBeep(TBeepKind::Information);
        MessageDlg(QStringLiteral("Die Laborkalkulation gibt es nur für eine Planung, nicht für den Befund.") +
                       QChar(13) + QStringLiteral("Bitte wählen Sie die Regelversorgung oder einen Therapieplan."),
                   mtInformation, mbOK);
        return;
    }
    // Printing recalculates and rebuilds what the print shows; none of that
    // is a change the user made to the plan.
    OhneAenderungsMarke([this, Kopien] { TKalkulationsDruck(*this).LaborKalkulationDrucken(Kopien); });
}

void TPlanSitzung::LaborKalkulationArchivieren(const QString& Selektion, bool Mehrkosten, bool Privat, bool Kasse,
                                               bool Alternativ)
{
    const TLaborUeberschrift U = Mehrkosten ? TLaborUeberschrift::Mehrkosten
                                 : Privat   ? TLaborUeberschrift::Privat
                                 : Kasse    ? TLaborUeberschrift::Kasse
                                 : Alternativ ? TLaborUeberschrift::Alternativ
                                              : TLaborUeberschrift::Keine;
    TKalkulationsDruck(*this).LaborKalkulationArchivieren(Selektion, U);
}

bool TPlanSitzung::RegelversorgungPruefen()
{
    return THKPDruck(*this).RegelversorgungPruefen();
}

void TPlanSitzung::ZahnkreuzPlanungEintragen()
{
    THKPDruck(*this).ZahnkreuzPlanungEintragen();
}

void TPlanSitzung::HKPDrucken()
{
    THKPDruck(*this).Drucken();
}

void TPlanSitzung::btnDruckenClick(bool SenderSenden)
{
    TDruckAblauf(*this).btnDruckenClick(SenderSenden);
}

void TPlanSitzung::PlanVergleichZeigen()
{
    TDruckAblauf(*this).PlanVergleichZeigen();
}

void TPlanSitzung::AnkaufanfrageDrucken()
{
    TFormularDruck(*this).AnkaufanfrageDrucken();
}

void TPlanSitzung::EinverstaendnisDrucken()
{
    TFormularDruck(*this).EinverstaendnisDrucken();
}
