// The quick findings window of the findings levels: the level's findings go
// in as tooth and code, and "&Speichern" rewrites the level from the list.
#include "plan/PlanSitzung.h"

#include "core/TGzsDB.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "plan/PlanDialoge.h"
#include "plan/TfrmEasyClick.h"
#include "platform/engine/TTransactionScope.h"

#include <optional>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// A finding of the list as the catalogue translates it.
struct TUebersetzt {
    int Zahn;
    QString Kuerzel;
    std::optional<int> Jumbo;   // none: the code cannot be placed
    QVariant Gruppe;
    int Symbol = 0;
};

// The translation of a findings code (its symbol code and jumbo): the only
// row; among several the first not meant for plannings; when none is and
// the last is, the first default; else the last.
std::optional<std::pair<QString, QVariant>> Uebersetzung(TTable& Tr, const QString& Kuerzel)
{
    TSuchBereich Bereich(Tr, S("Export;AufBefund;DSdefault;Counter"), {Kuerzel, 1});
    auto Zeile = [&Tr] {
        return std::pair{Tr.FieldByName(S("Planung")).AsString(), Tr.FieldByName(S("JumboCounterRef")).Value()};
    };
    if (Tr.IsEmpty())
        return std::nullopt;
    for (Tr.First(); !Tr.Eof(); Tr.Next())
        if (Tr.FieldByName(S("AufPlanung")).AsInteger() == 0)
            return Zeile();
    Tr.Last();
    if (Tr.FieldByName(S("AufPlanung")).AsInteger() == 1)
        for (Tr.First(); !Tr.Eof(); Tr.Next())
            if (Tr.FieldByName(S("DSdefault")).AsInteger() == 1)
                return Zeile();
    Tr.Last();
    return Zeile();
}

}  // namespace

void TPlanSitzung::btnEasyClickClick()
{
    TTable& P = tblPlanSuch;
    TabelleOeffnen(P);
    const int Buchung = GezeigteBuchung();
    const int Ebene = AktuelleEbene();

    std::unique_ptr<TPlanDialog> Dialog = Dialoge.Erzeugen(S("TfrmEasyClick"));
    auto* Fenster = DialogFenster<TfrmEasyClick>(*Dialog);
    if (!Fenster) {
        Dialog->ShowModal();
        return;
    }
    TTable& Easy = Fenster->tblEasy;
    {
        TSuchBereich Bereich(P, S("Buchung;PlanungNr;Zahn;Planung;Jumbo"), {Buchung, Ebene});
        for (P.First(); !P.Eof(); P.Next()) {
            const QString Export = P.FieldByName(S("Export")).AsString();
            if (!Export.isEmpty())
                Easy.AppendRecord({QVariant(), P.FieldByName(S("Zahn")).AsInteger(), Export.toLower()});
        }
    }
    if (Dialog->ShowModal() != mrOk || !GzsDB)
        return;

    // Every row is translated before anything changes.
    TTable& Tr = tblBefundZK;
    TabelleOeffnen(Tr);
    TTable& Sym = tblJumSymZK;
    TabelleOeffnen(Sym);
    TTable& J = GzsDB->tblJumbo;
    TLoseSicht JumboSicht(J);
    J.SetIndexFieldNames(S("Counter"));
    std::vector<TUebersetzt> Liste;
    {
        TOrdnung SymbolOrdnung(Sym, S("Planung"));
        for (Easy.First(); !Easy.Eof(); Easy.Next()) {
            TUebersetzt U{Easy.FieldByName(S("ZahnNr")).AsInteger(), Easy.FieldByName(S("Befund")).AsString(), {}, {}};
            if (const auto Zeile = Uebersetzung(Tr, U.Kuerzel)) {
                if (Sym.FindKey({Zeile->first}) && J.FindKey({Zeile->second})) {
                    U.Jumbo = J.FieldByName(S("Counter")).AsInteger();
                    U.Gruppe = Sym.FieldByName(S("Gruppe")).Value();
                    U.Symbol = J.FieldByName(S("JumSym")).AsInteger();
                }
            }
            Liste.push_back(U);
        }
    }

    // The list stands only for the level's records with a findings code:
    // models, preparations and whatever else has none were never in it and
    // stay. A finding the list still holds stays as it is, so an unchanged
    // list changes nothing; so does one whose code cannot be placed. One
    // that is new and cannot be placed is named to the user.
    auto Behalten = [&](int Zahn, const QString& Export, int Symbol, int Jumbo) {
        if (Export.isEmpty())
            return true;
        for (const TUebersetzt& U : Liste) {
            if (U.Zahn != Zahn || U.Kuerzel != Export.toLower())
                continue;
            if (!U.Jumbo || (*U.Jumbo == Jumbo && U.Symbol == Symbol))
                return true;
        }
        return false;
    };
    QStringList Fehlend;
    {
        TSuchBereich Bereich(P, S("Buchung;PlanungNr;Zahn;Planung;Jumbo"), {Buchung, Ebene});
        for (const TUebersetzt& U : Liste) {
            if (U.Jumbo)
                continue;
            bool Vorhanden = false;
            for (P.First(); !P.Eof() && !Vorhanden; P.Next())
                Vorhanden = P.FieldByName(S("Zahn")).AsInteger() == U.Zahn &&
                            P.FieldByName(S("Export")).AsString().toLower() == U.Kuerzel;
            if (!Vorhanden)
                Fehlend << S("Zahn %1: %2").arg(U.Zahn).arg(U.Kuerzel);
        }
    }

    bool Geaendert = false;
    {
        TTransactionScope Scope(*P.DatabaseObject());
        {
            TSuchBereich Bereich(P, S("Buchung;PlanungNr;Zahn;Planung;Jumbo"), {Buchung, Ebene});
            P.First();
            while (!P.Eof()) {
                if (Behalten(P.FieldByName(S("Zahn")).AsInteger(), P.FieldByName(S("Export")).AsString(),
                             P.FieldByName(S("Planung")).AsInteger(), P.FieldByName(S("Jumbo")).AsInteger())) {
                    P.Next();
                } else {
                    P.Delete();
                    Geaendert = true;
                }
            }
        }
        auto Saetze = [&] {
            TSuchBereich Bereich(P, S("Buchung;PlanungNr;Zahn;Planung;Jumbo"), {Buchung, Ebene});
            return P.RecordCount();
        };
        const int VorDemSchreiben = Saetze();
        for (const TUebersetzt& U : Liste)
            if (U.Jumbo && J.FindKey({*U.Jumbo}))
                EasyClickBefundSchreiben(U.Zahn, U.Gruppe, U.Kuerzel);
        if (Saetze() != VorDemSchreiben)
            Geaendert = true;
        Scope.Commit();
    }
    if (!Geaendert && Fehlend.isEmpty())
        return;
    SummenVeraltet = true;
    if (tblPlanung.Active())
        tblPlanung.Refresh();
    if (!Fehlend.isEmpty()) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(S("Für diese Befunde gibt es keine Übersetzung in den Katalog; sie wurden nicht übernommen:\r") +
                       Fehlend.join(S("\r")),
                   mtWarning, mbOK);
    }
    ZahnschemaNeuZeichnen();
}

void TPlanSitzung::EasyClickBefundSchreiben(int Zahn, const QVariant& Gruppe, const QString& Kuerzel)
{
    const QString k = Kuerzel.toLower();
    const TTable& J = GzsDB->tblJumbo;
    const int JumSym = J.FieldByName(S("JumSym")).AsInteger();
    const int Jumbo = J.FieldByName(S("Counter")).AsInteger();
    const int Buchung = GezeigteBuchung();
    const int Ebene = AktuelleEbene();
    TTable& P = tblPlanSuch;
    {
        TOrdnung Ordnung(P, S("Buchung;PlanungNr;Zahn;Planung;Jumbo"));
        if (P.FindKey({Buchung, Ebene, Zahn, JumSym, Jumbo}))
            return;
    }
    const TTable& B = tblBuchung;
    const bool Defekt = k.size() == 2 && QStringLiteral("beikrst").contains(k.at(0)) &&
                        (k.at(1) == QLatin1Char('w') || k.at(1) == QLatin1Char('x'));
    ZeileAnfuegen(P, {{"Buchung", Buchung},
                      {"Zahn", Zahn},
                      {"Planung", JumSym},
                      {"Jumbo", Jumbo},
                      {"Gruppe", Gruppe},
                      {"Aest", B.FieldByName(S("Aest")).Value()},
                      {"Funktion", B.FieldByName(S("Funktion")).Value()},
                      {"Gold", J.FieldByName(S("Gold")).Value()},
                      {"Zaehne", J.FieldByName(S("Zaehne")).Value()},
                      {"Fertigteile", J.FieldByName(S("Fertigteile")).Value()},
                      {"KoTr", ImportKoTr},
                      {"KoTrPraxis", ImportKoTrPraxis},
                      {"TeleskopPrivat", 0},
                      {"Teleskop", J.FieldByName(S("TeleskopFlag")).Value()},
                      {"PlanungNr", Ebene},
                      {"ZahnIndex", 1},
                      {"Export", k},
                      {"ExportKasse", k},
                      {"Defekt", Defekt ? 1 : 0}});
}
