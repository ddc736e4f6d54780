// The costing run's operations of the plan session; the work is the sums'.
#include "core/TfrmMain.h"
#include "costing/BelegSummen.h"
#include "costing/PlanSummen.h"
#include "costing/Preisspiegel.h"
#include "plan/PlanSitzung.h"

// Wraps the session in a temporary TPlanSummen that is gone when the statement ends, so a result
// that must outlast the call cannot be kept in that object. The second step gets the session only
// after the sums have run.
void TPlanSitzung::SummenBerechnen()
{
    TPlanSummen(*this).SummenBerechnen();
    PreisspiegelNachfuehren(*this);
}

void TPlanSitzung::btnSummeClick()
{
    // Raised before the run so that it is set throughout the recalculation; a direct call of
    // SummenBerechnen leaves the flag as it is.
    ZaPosFensterZeigen = true;
    // The destructor lowers the flag on return and also when an exception unwinds out of the run.
    // It sets false rather than the earlier value.
    struct Zurueck {
        bool& Z;
        ~Zurueck() { Z = false; }
    } Ende{ZaPosFensterZeigen};
    SummenBerechnen();
}

void TPlanSitzung::PraxisSummenBerechnen()
{
    TPlanSummen(*this).PraxisSummenBerechnen();
}

void TPlanSitzung::FestzuschussBerechnen()
{
    TPlanSummen(*this).FestzuschussBerechnen();
}

double TPlanSitzung::RateBerechnen(double Betrag)
{
    return TPlanSummen(*this).RateBerechnen(Betrag);
}

void TPlanSitzung::LaufzeitenFuellen()
{
    TPlanSummen(*this).LaufzeitenFuellen();
}

void TPlanSitzung::TtblSummenCalcFields(TDataSet& DataSet)
{
    TPlanSummen(*this).TtblSummenCalcFields(DataSet);
}

void TPlanSitzung::tblPRVCalcFields(TDataSet& DataSet)
{
    TPlanSummen(*this).tblPRVCalcFields(DataSet);
}

void TPlanSitzung::luLaufzeitCloseUp(int Laufzeit)
{
    TPlanSummen(*this).luLaufzeitCloseUp(Laufzeit);
}

void TPlanSitzung::btnKreditClick()
{
    TPlanSummen(*this).btnKreditClick();
}

void TPlanSitzung::cbKasseCloseUp(bool Geaendert)
{
    TPlanSummen(*this).cbKasseCloseUp(Geaendert);
}

void TPlanSitzung::cbKasseAfterUpdateField()
{
    TPlanSummen(*this).cbKasseAfterUpdateField();
}

void TPlanSitzung::AuswahlListenFuellen()
{
    TPlanSummen(*this).AuswahlListenFuellen();
}

// A picked text shares its path with cbPraxisAuswahl, the field name alone telling them apart;
// typed text goes through KassenanteilEingeben instead.
void TPlanSitzung::cbKasseAuswahl(const QString& Text)
{
    TPlanSummen(*this).AuswahlUebernehmen(QStringLiteral("PatAnteil"), Text);
}

void TPlanSitzung::cbPraxisAuswahl(const QString& Text)
{
    TPlanSummen(*this).AuswahlUebernehmen(QStringLiteral("Punktwert"), Text);
}

void TPlanSitzung::cbKasseEingabe(const QString& Text)
{
    TPlanSummen(*this).KassenanteilEingeben(Text);
}

void TPlanSitzung::BelegZeilenBauen()
{
    // Without a main form the call does nothing.
    if (frmMain)
        frmMain->BuildVoucherLines();
}

// The totals are computed by creating them; the run reads them and lets go.
TBelegBrutto TPlanSitzung::BelegSummenBerechnen()
{
    // The main form is dereferenced below, so without one the caller gets a default TBelegBrutto.
    if (!frmMain)
        return {};
    return TBelegSummen::LaborBrutto(*frmMain);
}
