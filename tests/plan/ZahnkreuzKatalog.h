#pragma once
// A small catalogue the tooth-cross tests add to the copied demonstration
// folder: symbols with laboratory and practice codes, two groups, a jumbo
// with per-tooth flags and translations of findings' jumbos.
#include "tests/programsupport/PlanFixture.h"

#include <tuple>

struct ZKSymbol {
    int Counter;
    const char* Planung;
    const char* Export;
    int Gruppe;
};
inline const ZKSymbol ZKSymbole[] = {
    {9101, "ZKK", "K", 9001}, {9102, "ZKB", "B", 9001},    {9103, "ZKT", "T", 9001},
    {9104, "ZKM", "M", 9001}, {9105, "ZKMOD", "MO", 9002}, {9106, "ZKOK", "OK", 9002},
    {9111, "ZKBF", "E-", 15}, {9112, "ZKVR", "VR", 9002},
};

// Appends a catalogue row under the counter the tests name, also where the
// engine numbers the rows itself.
inline void KatalogZeile(const QString& Datenbank, const QString& Tabelle, const Felder& Werte)
{
    TTable T;
    T.SetDatabaseName(Datenbank);
    T.SetTableName(Tabelle);
    T.Open();
    T.Append();
    for (const auto& [Name, Wert] : Werte) {
        TField& F = T.FieldByName(Name);
        F.SetReadOnly(false);
        F.SetValue(Wert);
    }
    T.Post();
}

inline void ZahnkreuzKatalogAnlegen()
{
    const auto S = [](const char* T) { return QString::fromUtf8(T); };
    for (const ZKSymbol& Sy : ZKSymbole)
        KatalogZeile(S("VozevaRaved"), S("GZSJumSym.DB"),
                  {{S("Counter"), Sy.Counter}, {S("Planung"), S(Sy.Planung)}, {S("PlanungExport"), S(Sy.Export)},
                   {S("Gruppe"), Sy.Gruppe}, {S("Beschreibung"), S("Testsymbol ") + S(Sy.Planung)}});
    KatalogZeile(S("Daruze"), S("GZSGruppe.DB"), {{S("Counter"), 9001}, {S("Beschreibung"), S("Kronen (Test)")}});
    KatalogZeile(S("Daruze"), S("GZSGruppe.DB"), {{S("Counter"), 9002}, {S("Beschreibung"), S("Kiefer (Test)")}});
    // Jumbo 9201 of symbol 9101: not allowed on tooth 13 as a therapy but on
    // the standard-care level; on tooth 14 the other way round.
    KatalogZeile(S("VozevaRaved"), S("GZSJumbo.DB"),
              {{S("Counter"), 9201}, {S("JumSym"), 9101}, {S("Kostentraeger"), 0}, {S("Bezeichnung"), S("Krone Test")},
               {S("Zahn13"), false}, {S("KPZahn13"), true}, {S("Zahn14"), true}, {S("KPZahn14"), false}});
    // Translations of the findings' jumbos 9210 ("KW"), 9211 ("E") and 9212 ("=").
    const std::tuple<int, const char*, int> Uebersetzungen[] = {{9301, "KW", 9210}, {9302, "E", 9211}, {9303, "=", 9212}};
    for (const auto& [Counter, Export, Jumbo] : Uebersetzungen)
        KatalogZeile(S("Daruze"), S("GZSTRANSLATE.DB"),
                  {{S("Counter"), Counter}, {S("Planung"), S("ZKBF")}, {S("Export"), S(Export)},
                   {S("JumboCounterRef"), Jumbo}, {S("AufBefund"), 1}});
}
