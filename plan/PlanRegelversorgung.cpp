// The plan session's entries into the standard-care engine.
#include "plan/PlanSitzung.h"

#include "core/TGzsDB.h"
#include "lib/kalvorutil/chart/ZahnHelfer.h"
#include "plan/PlanCursor.h"
#include "costing/Regelversorgung.h"
#include "plan/TdlgImportWahl.h"
#include "plan/TdlgRVJumboAuswahl.h"
#include "plan/TdlgTKWahl.h"

void TPlanSitzung::RegelversorgungErstellen(bool Uebernahme)
{
    TRegelversorgung(*this).Erstellen(Uebernahme);
}

void TPlanSitzung::RegelversorgungUebernehmen()
{
    TRegelversorgung(*this).Uebernehmen();
}

// For a plan handed over in ModusDsWin, Speichern calls this before LaborPositionenBerechnen. When
// it first computes level 1, it switches the booking to that level beforehand, so Ebene and the
// booking's PlanungNr agree.
void TPlanSitzung::SpannenEndenSetzen(int Ebene)
{
    TRegelversorgung(*this).SpannenEndenSetzen(Ebene);
}

void TPlanSitzung::BrueckenBefundAngleichen()
{
    TRegelversorgung(*this).BrueckenBefundAngleichen();
}

void TPlanSitzung::FestzuschussZeileSetzen(const QString& Klasse, const QString& Text, int Zahn, double Q, double Max)
{
    TRegelversorgung(*this).FestzuschussZeileSetzen(Klasse, Text, Zahn, Q, Max);
}

bool TPlanSitzung::ZahnFehlt(int Zahn)
{
    return TRegelversorgung(*this).ZahnFehlt(Zahn);
}

bool TPlanSitzung::LueckeGeschlossen(int Zahn)
{
    return TRegelversorgung(*this).LueckeGeschlossen(Zahn);
}

int TPlanSitzung::FehlendeZaehneZaehlen(int Von, int Bis)
{
    return TRegelversorgung(*this).FehlendeZaehneZaehlen(Von, Bis);
}

bool TPlanSitzung::AlleZaehneFehlen(int Von, int Bis)
{
    return TRegelversorgung(*this).AlleZaehneFehlen(Von, Bis);
}

int TPlanSitzung::FreiendLaenge(int Weisheitszahn, int Bis)
{
    return TRegelversorgung(*this).FreiendLaenge(Weisheitszahn, Bis);
}

bool TPlanSitzung::BefundUmfangPruefen()
{
    return TRegelversorgung(*this).BefundUmfangPruefen();
}

void TPlanSitzung::InterimAbfragen()
{
    TRegelversorgung(*this).InterimAbfragen();
}

void TPlanSitzung::RVKuerzelUebersetzen(int Zahn, const QString& Kuerzel)
{
    TRegelversorgung(*this).RVKuerzelUebersetzen(Zahn, Kuerzel);
}

bool TPlanSitzung::UebersetzungImKieferVorhanden(const QString& Kuerzel, int Zahn)
{
    return TRegelversorgung(*this).UebersetzungImKieferVorhanden(Kuerzel, Zahn);
}

// Registers factories under the dialogs' names; no window is built until a factory runs. The first
// one captures this because it needs the session's dsTranslate, so it must not run after the
// session is gone.
void TPlanSitzung::RVDialogeRegistrieren()
{
    Dialoge.Registrieren(QStringLiteral("TdlgImportWahl"), [this] {
        return std::make_unique<TFensterDialog<TdlgImportWahl>>(std::make_unique<TdlgImportWahl>(&dsTranslate),
                                                                [](TdlgImportWahl& F) { return F.ShowModal(); });
    });
    Dialoge.Registrieren(QStringLiteral("TdlgRVJumboAuswahl"), [] {
        // GzsDB is tested when the factory runs, not at registration, so a data module created in
        // between is picked up. Without one the window gets null sources.
        auto Fenster = std::make_unique<TdlgRVJumboAuswahl>(GzsDB ? &GzsDB->dsGruppe : nullptr,
                                                            GzsDB ? &GzsDB->dsJumSymb : nullptr,
                                                            GzsDB ? &GzsDB->dsJumbo : nullptr);
        return std::make_unique<TFensterDialog<TdlgRVJumboAuswahl>>(std::move(Fenster),
                                                                    [](TdlgRVJumboAuswahl& F) { return F.ShowModal(); });
    });
    Dialoge.Registrieren(QStringLiteral("TdlgTKWahl"), [] {
        return std::make_unique<TFensterDialog<TdlgTKWahl>>(std::make_unique<TdlgTKWahl>(),
                                                            [](TdlgTKWahl& F) { return F.ShowModal(); });
    });
}

// Looks for an earlier choice in the same jaw as Zahn, then reads from its group whether that
// choice counts for the whole jaw. Passt decides by the row's Export text which rows qualify.
bool TPlanSitzung::WahlImKieferVorhanden(int Ebene, const QString& Ordnung, int Zahn,
                                         const std::function<bool(const QString& Export)>& Passt)
{
    std::optional<std::pair<int, int>> Satz;  // jumbo and group of the earlier choice
    {
        TTable& P = tblPlanSuch;
        // The range confines the loop to the shown booking and the given level, so Ordnung must
        // name an order that begins with those two fields. The block ends the range's lifetime
        // before the second search.
        TSuchBereich Bereich(P, Ordnung, {GezeigteBuchung(), Ebene});
        // The first match ends the loop, though Next still runs once after it; both numbers are
        // already copied into Satz by then.
        for (P.First(); !P.Eof() && !Satz; P.Next())
            if (Passt(P.FieldByName(QStringLiteral("Export")).AsString()) &&
                KieferVonZahn(P.FieldByName(QStringLiteral("Zahn")).AsInteger()) == KieferVonZahn(Zahn))
                Satz = {P.FieldByName(QStringLiteral("Jumbo")).AsInteger(),
                        P.FieldByName(QStringLiteral("Gruppe")).AsInteger()};
    }
    if (!Satz)
        return false;
    TTable& Tr = tblTranslate;
    // Only the first row that refers to the found jumbo matters, as the loop returns there.
    for (Tr.First(); !Tr.Eof(); Tr.Next()) {
        if (Tr.FieldByName(QStringLiteral("JumboCounterRef")).AsInteger() != Satz->first)
            continue;
        TTable& G = tblGruSuch;
        TOffen Offen(G);
        // FindKey below searches by the active order, so Counter has to be set before the group
        // number is looked up.
        TOrdnung Reihenfolge(G, QStringLiteral("Counter"));
        // A missing group counts as a choice for the jaw. With ImportWahlJeZahn 0 the answer is
        // true, with 1 it is false.
        return !G.FindKey({Satz->second}) || G.FieldByName(QStringLiteral("ImportWahlJeZahn")).AsInteger() < 1;
    }
    // An earlier choice whose jumbo has no row in tblTranslate does not count.
    return false;
}
