#include "plan/TfrmGzs.h"

#include "plan/TdlgMaterial.h"

#include <QAction>

// The tooth menu's "&Material bearbeiten" is the screen's one way to the
// material dialog: it opens on the private side when the catalogue's cost
// bearer is private, as the command of that caption does.
void TfrmGzs::MaterialAnbinden()
{
    MaterialDialogRegistrieren(Sitzung->Dialoge, *Sitzung, this);
    for (const auto& [Aktion, Punkt] : ZahnMenuePunkte)
        if (Punkt == &Sitzung->puZahn.cmMaterialbearbeiten)
            connect(Aktion, &QAction::triggered, this, [this] {
                Handle([this] { Sitzung->cmMaterialbearbeitenClick(); });
                Anwenden();
            });
}
