#include "plan/TdlgOCJAuswahl.h"

#include "platform/engine/TDataSet.h"

#include <QVBoxLayout>

TdlgOCJAuswahl::TdlgOCJAuswahl(TDataSource* Eintraege, QWidget* Owner)
    : TAuswahlListe(QStringLiteral("dlgOCJAuswahl"), QStringLiteral("VezIrudu - Auswahl"), Eintraege,
                    {QStringLiteral("Bezeichnung\t40"), QStringLiteral("Kurztext1\t20")}, Owner)
{
    resize(480, 190);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(DBGrid1);
    // Only the plain mark greys an entry here; the value 2 keeps it black.
    VerborgeneGrau([](const TDataSet& Eintrag) { return AusblendMarke(Eintrag, true); });
}
