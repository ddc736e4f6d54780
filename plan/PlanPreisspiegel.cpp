// The plan screen's side of the price mirror: the button and the close.
#include "costing/Preisspiegel.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "plan/PlanSitzung.h"
#include "plan/TfrmGzs.h"

void TPlanSitzung::PreisspiegelSchliessen()
{
    PreisspiegelFreigeben();
}

// The window lies over the lower plan's positions grid that the layout shows;
// where the screen has none, over the chart.
void TfrmGzs::btnPreisspiegelClick()
{
    const QString Name =
        Sitzung->Anzeige.Panel8.Visible ? QStringLiteral("grdPlanungUK") : QStringLiteral("grdPlanungUK1");
    QWidget* Gitter = findChild<QWidget*>(Name);
    if (!Gitter)
        Gitter = ZahnSchemaPhoto;
    ::btnPreisspiegelClick(this, Gitter, PreisZeileLesen(*Sitzung));
}
