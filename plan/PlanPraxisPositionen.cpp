// The plan session's entry points into the practice positions of the costing.
#include "plan/PlanSitzung.h"

#include "costing/KatalogMerker.h"
#include "costing/PraxisPositionen.h"

// The TPraxisPositionen built here lives for this one statement, so whatever a later call needs
// has to be kept in the session.
void TPlanSitzung::PraxisPositionenBerechnen()
{
    TPraxisPositionen(*this).Berechnen();
}

void TPlanSitzung::PraxisPositionBewerten()
{
    TPraxisPositionen(*this).Bewerten();
}

bool TPlanSitzung::AbdingungPruefen(int Zahn)
{
    return TPraxisPositionen(*this).AbdingungPruefen(Zahn);
}

// Text is output only: the assignment replaces what the caller passed in.
void TPlanSitzung::BrueckenSpannenText(QString& Text)
{
    Text = TPraxisPositionen(*this).BrueckenSpannenText();
}

void TPlanSitzung::tblTZaPosBeforeOpen(TDataSet&)
{
    TPraxisPositionen::BeforeOpen(tblTZaPos);
}

void TPlanSitzung::tblTZaPosNewRecord(TDataSet& DataSet)
{
    TPraxisPositionen::NewRecord(DataSet);
}

// No object holds the session here, so the result of KatalogMerkerVon is fetched and handed over
// at each call.
void TPlanSitzung::tblTZaPosCalcFields(TDataSet& DataSet)
{
    TPraxisPositionen::CalcFields(DataSet, KatalogMerkerVon(*this));
}
