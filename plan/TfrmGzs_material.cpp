#include "plan/TfrmGzs.h"

#include "plan/TdlgMaterial.h"

#include <QAction>
#include <QLineEdit>

// The tooth menu's "&Material bearbeiten" opens the material dialog on the
// private side when the catalogue's cost bearer is private, as the command of
// that caption does.
void TfrmGzs::MaterialAnbinden()
{
    MaterialDialogRegistrieren(Sitzung->Dialoge, *Sitzung, this);
    for (const auto& [Aktion, Punkt] : ZahnMenuePunkte)
        if (Punkt == &Sitzung->puZahn.cmMaterialbearbeiten)
            connect(Aktion, &QAction::triggered, this, [this] {
                Handle([this] { Sitzung->cmMaterialbearbeitenClick(); });
                Anwenden();
            });
    // The material amount's own menu opens the dialog on the statutory side,
    // whatever the catalogue's cost bearer.
    auto* Befehl = new QAction(QStringLiteral("Material bearbeiten"), edMaterial);
    edMaterial->addAction(Befehl);
    connect(Befehl, &QAction::triggered, this, [this] {
        Handle([this] { Sitzung->cmMaterialClick(); });
        Anwenden();
    });
}
