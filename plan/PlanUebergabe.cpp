// The plan session's entries into the hand-over import and export.
#include "plan/PlanSitzung.h"

#include "documents/Auftrag.h"
#include "documents/AuftragEmpfang.h"
#include "documents/HostUebergabe.h"
#include "documents/LaborImport.h"
#include "documents/PlanungExport.h"
#include "documents/PlanungImport.h"

// The importer is built for this one call, so whatever state it keeps itself is gone afterwards.
TImportErgebnis TPlanSitzung::PlanungImportieren()
{
    return TPlanungImport(*this).PlanungImportieren();
}

// Uses an importer of its own, so it can be called without PlanungImportieren having run before.
void TPlanSitzung::KuerzelUebersetzen(const QString& Schluessel, const QString& Kuerzel, TKuerzelArt Art)
{
    TPlanungImport(*this).KuerzelUebersetzen(Schluessel, Kuerzel, Art);
}

bool TPlanSitzung::ImportWahlVorhanden(const QString& Kuerzel, int Zahn)
{
    return TPlanungImport(*this).ImportWahlVorhanden(Kuerzel, Zahn);
}

void TPlanSitzung::PlanungExportieren()
{
    TPlanungExport Export(*this);
    // Has to be set before the export starts. The exporter hands each laboratory item back to the
    // session through it, and being local it ends before the session that the callback captures.
    Export.LaborleistungUebergeben = [this](const QString& Nummer, const QString& Text, const QString& Eigenlabor,
                                            double Preis, bool Material, int Gruppe, int PreisGruppe) {
        LaborleistungUebergeben(Nummer, Text, Eigenlabor, Preis, Material, Gruppe, PreisGruppe);
    };
    Export.PlanungExportieren();
}

void TPlanSitzung::btnImportClick()
{
    PlanImportKnopf(*this);
}

// The target of the callback above; it passes the values on unchanged.
void TPlanSitzung::LaborleistungUebergeben(const QString& Nummer, const QString& Text, const QString& Eigenlabor,
                                           double Preis, bool Material, int Gruppe, int PreisGruppe)
{
    PlanLaborleistungUebergeben(*this, Nummer, Text, Eigenlabor, Preis, Material, Gruppe, PreisGruppe);
}

// Anhaenge is handed on as a changeable list, and the result is that of TAuftrag.
bool TPlanSitzung::AuftragSchreiben(const QString& IniDatei, QStringList& Anhaenge)
{
    return TAuftrag(*this).AuftragSchreiben(IniDatei, Anhaenge);
}

void TPlanSitzung::AuftragLesen(const QString& IniDatei)
{
    TAuftrag(*this).AuftragLesen(IniDatei);
}

void TPlanSitzung::btnEmpfangenClick()
{
    EmpfangenKnopf(*this);
}
