#include "plan/TfrmGzs.h"

#include "plan/TdlgMaterial.h"

#include <QAction>

void TfrmGzs::MaterialAnbinden()
{
    MaterialDialogRegistrieren(Sitzung->Dialoge, *Sitzung, this);
    for (const auto& [Aktion, Punkt] : ZahnMenuePunkte)
        if (Punkt == &Sitzung->puZahn.cmMaterialbearbeiten)
            connect(Aktion, &QAction::triggered, this, [this] {
                Handle([this] { Sitzung->cmMaterialClick(); });
                Anwenden();
            });
}
