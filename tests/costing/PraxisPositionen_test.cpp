// The practice positions of a plan on the demonstration catalogue: counting
// rules, maxima, row choice, valuation, kept rows, exclusions, the clasp
// service, bridge-span texts, the deviating agreement and the run around it.
//
// The demonstration catalogue's practice lines (ZAGZSJUMZEIL.DB) are named
// by their Counter. Tables of counting rules give jumbo 9001 (added to the
// copied catalogue, symbol 10 "K") one line of their own for the statutory
// practice cost bearer 1. Points: 20a 148, 19 19, 98a 48, 89 30, 98H/1 9,
// 98H/2 17, M99 12.50 (material), 0/2210 1322, 0/0060 261, 0/0065 80.
// Point values: statutory 0.9, private 0.5625, the voucher's 0.8765.
#include "tests/programsupport/PlanFixture.h"
#include "tests/programsupport/GeschriebeneZeilen.h"

#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "costing/KatalogMerker.h"
#include "costing/LaborPositionen.h"
#include "costing/PraxisPositionen.h"
#include "platform/os/Exception.h"

#include <QDir>
#include <QMap>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

QString Str(const char* Text)
{
    return QLatin1String(Text);
}

// A plan record as the costing reads it.
struct Rec {
    int Ebene = 2, Zahn = 14, Planung = 10, Jumbo = 9001, Gruppe = 0;
    int KoTrPraxis = 1;
    double Anzahl = 1;
    int Teleskop = 0, TeleskopPrivat = 0;
};

Rec Auf(int Zahn, int Gruppe, int Ebene = 2)
{
    Rec R;
    R.Zahn = Zahn;
    R.Gruppe = Gruppe;
    R.Jumbo = 0;  // stands on the tooth, counts nothing
    R.Planung = 0;
    R.Ebene = Ebene;
    return R;
}

Rec Mit(int Zahn, int Jumbo, int KoTrPraxis = 1, int Gruppe = 0)
{
    Rec R;
    R.Zahn = Zahn;
    R.Jumbo = Jumbo;
    R.KoTrPraxis = KoTrPraxis;
    R.Gruppe = Gruppe;
    return R;
}

// Counts the standard-care runs the expansion asks for.
class PraxisSession : public RecordingSession {
public:
    QList<bool> Regelversorgung;
    void RegelversorgungErstellen(bool Uebernahme) override { Regelversorgung << Uebernahme; }
};

}  // namespace

class PraxisPositionenTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    PraxisSession* S = nullptr;
    int Buchung = 0;
    int NaechsteZeile = 90001;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenHost();
        Settings.DatenPfad = DataDir();
        Settings.MehrLaborModus = false;
        auto Sitzung = std::make_unique<PraxisSession>();
        S = Sitzung.get();
        Session = std::move(Sitzung);
        Session->Calls = &Calls;
        Session->Erstellen();
        Calls.clear();
        H->tblBelege.Append();
        H->tblBelege.FieldByName(Str("Punktwert")).SetAsFloat(0.8765);
        H->tblBelege.FieldByName(Str("PatAnteil")).SetAsFloat(0);
        H->tblBelege.Post();
        Buchung = AppendBooking(Str("Erika Muster"), Str("Krone"), 0, 2);
        SetParam(H->tblParam, "Punktwert", 0.9);
        SetParam(H->tblParam, "PunktwertPrivat", 0.5625);
        SetParam(H->tblParam2, "KPAbdingung", 0);
        SetParam(H->tblParam2, "BefundVorgabe", 0);
        Anhaengen(Str("VozevaRaved"), Str("GZSJumbo.DB"),
                  {{Str("Counter"), 9001}, {Str("JumSym"), 10}, {Str("Planung"), Str("T9001")}, {Str("Kostentraeger"), 0},
                   {Str("TeleskopFlag"), 0}});
    }

    void TearDown() override
    {
        dlgPruefAssi = nullptr;
        PlanSessionTest::TearDown();
    }

    // The next row of a table: the booking's plan records, the lines the
    // test added, the positions and the parameters go back to the start.
    void Neu()
    {
        auto Entfernen = [](const QString& Tabelle, const std::function<bool(TTable&)>& Weg) {
            TTable T;
            T.SetDatabaseName(Str("Daruze"));
            T.SetTableName(Tabelle);
            T.Open();
            for (T.First(); !T.Eof();)
                if (Weg(T))
                    T.Delete();
                else
                    T.Next();
        };
        Entfernen(Str("GZSPlanung.db"),
                  [this](TTable& T) { return T.FieldByName(Str("Buchung")).AsInteger() == Buchung; });
        Entfernen(Str("ZaGZSJumZeil.DB"), [](TTable& T) { return T.FieldByName(Str("Counter")).AsInteger() >= 90001; });
        NaechsteZeile = 90001;
        S->tblPlanung.Refresh();
        S->tblTZaPos.Close();
        S->tblTmpJumZeil.Close();
        S->SpannenZaehler = {0, 0};
        S->Regelversorgung.clear();
        SetParam(H->tblParam2, "KPAbdingung", 0);
        EbeneSetzen(2);
    }

    // A practice line of jumbo 9001 for the statutory practice cost bearer,
    // service 1/20a, valid on every tooth; Werte overrides.
    void Zeile(const Felder& Werte, const QString& Datenbank = Str("Daruze"))
    {
        JumboZeileAnhaengen(Datenbank, Str("ZaGZSJumZeil.DB"),
                            {{Str("Counter"), NaechsteZeile++}, {Str("Jumbo"), 9001}, {Str("KoTr"), 1},
                             {Str("Teleskop"), 0}, {Str("Liste"), 1}, {Str("Nummer"), Str("20a")},
                             {Str("Kostentraeger"), 1}, {Str("FunAest"), 0}, {Str("Anzahl"), 1},
                             {Str("JeZKQAM"), 0}, {Str("NotFlag"), 0}, {Str("MaxMengeAuf"), 0}},
                            Werte);
    }

    void Saetze(const QList<Rec>& Liste)
    {
        QMap<std::pair<int, int>, int> Index;
        for (const Rec& R : Liste)
            Anhaengen(Str("Daruze"), Str("GZSPlanung.db"),
                      {{Str("Buchung"), Buchung},
                       {Str("PlanungNr"), R.Ebene},
                       {Str("Zahn"), R.Zahn},
                       {Str("Planung"), R.Planung},
                       {Str("Jumbo"), R.Jumbo},
                       {Str("Gruppe"), R.Gruppe},
                       {Str("KoTr"), 1},
                       {Str("KoTrPraxis"), R.KoTrPraxis},
                       {Str("Anzahl"), R.Anzahl},
                       {Str("Teleskop"), R.Teleskop},
                       {Str("TeleskopPrivat"), R.TeleskopPrivat},
                       {Str("ZahnIndex"), ++Index[{R.Ebene, R.Zahn}]}});
        S->tblPlanung.Refresh();
    }

    void Rechnen(bool Behalten = false)
    {
        S->PositionenBehalten = Behalten;
        S->TPlanSitzung::PraxisPositionenBerechnen();
        S->PositionenBehalten = false;
    }

    TTable& T() { return S->tblTZaPos; }

    // A row written as the practice-positions window writes it.
    void Handzeile(const Felder& Werte)
    {
        if (!T().Active())
            T().Open();
        T().Append();
        for (const auto& [Name, Wert] : Werte)
            T().FieldByName(Name).SetValue(Wert);
        T().Post();
    }

    // Moves onto the first row of the level with the service and cost bearer
    // (hand-made rows only when asked); false when there is none.
    bool Suche(const QString& Nummer, int KoTr = 1, int Ebene = 2, int Liste = 1, bool Manuell = false)
    {
        for (T().First(); !T().Eof(); T().Next())
            if (T().FieldByName(Str("PlanungNr")).AsInteger() == Ebene &&
                T().FieldByName(Str("Liste")).AsInteger() == Liste &&
                T().FieldByName(Str("Nummer")).AsString() == Nummer &&
                T().FieldByName(Str("KoTr")).AsInteger() == KoTr &&
                T().FieldByName(Str("Manuell")).AsBoolean() == Manuell)
                return true;
        return false;
    }

    double Feld(const char* Name) { return T().FieldByName(QLatin1String(Name)).AsFloat(); }
    QString Text(const char* Name) { return T().FieldByName(QLatin1String(Name)).AsString(); }
    bool Leer(const char* Name) { return T().FieldByName(QLatin1String(Name)).IsNull(); }

    // Every row as "level/list/number/cost bearer=quantity".
    QString Zeilen()
    {
        QStringList Teile;
        for (T().First(); !T().Eof(); T().Next())
            Teile << QStringLiteral("%1/%2/%3/%4=%5")
                         .arg(T().FieldByName(Str("PlanungNr")).AsInteger())
                         .arg(T().FieldByName(Str("Liste")).AsInteger())
                         .arg(T().FieldByName(Str("Nummer")).AsString())
                         .arg(T().FieldByName(Str("KoTr")).AsInteger())
                         .arg(T().FieldByName(Str("Menge")).AsFloat());
        return Teile.join(QLatin1Char(' '));
    }
};

// ---------------------------------------------------------------------------
// Counting rules: one line of jumbo 9001 on a crown on 14 (quadrant 1).
// Each row gives the stored fields that hold the count, and Menge, Zaehne
// and Sort after the final step; no Menge means the row was deleted.

struct PraxisRegelFall {
    const char* Name;
    int Regel;
    double A;
    QList<std::pair<const char*, double>> Erwartet;
    std::optional<double> Menge;
    QString Zaehne = {};
    int Sort = 10;
    QList<Rec> Saetze = {Rec{}};
};

TEST_F(PraxisPositionenTest, CountingRulesKeepMaximaPerToothJawQuadrantWorkAndSpan)
{
    Rec Unten;
    Unten.Zahn = 34;
    // 16 and 14 carry group 0 (a span group), 15 the pontic: one span.
    const QList<Rec> Bruecke{Rec{}, Auf(15, 2), Auf(16, 0)};
    Rec Kiefer;
    Kiefer.Zahn = 1;
    Kiefer.Anzahl = 2;
    const QList<PraxisRegelFall> Faelle = {
        // "Zahn": only above 0.1 into M(14); below -0.1 into Abzug.
        {"tooth above", 0, 1, {{"Menge14", 1}}, 1, Str("14")},
        {"tooth at 0.1", 0, 0.1, {}, std::nullopt},
        {"tooth below 0.1", 0, 0.05, {}, std::nullopt},
        {"tooth at -0.1", 0, -0.1, {}, std::nullopt},
        // M = 0 (no field), D = Abzug -2.
        {"tooth negative", 0, -2, {{"Abzug", -2}, {"Menge14", 0}}, -2, Str(""), 30},
        // "Kiefer": M(14) + 1.5 and OK raised to 1.5; Menge = OK + UK = 1.5.
        {"jaw above", 1, 1.5, {{"Menge14", 1.5}, {"OK", 1.5}, {"UK", 0}}, 1.5, Str("OK")},
        {"jaw lower", 1, 1, {{"Menge34", 1}, {"UK", 1}}, 1, Str("UK"), 10, {Unten}},
        {"jaw at 0.01", 1, 0.01, {}, std::nullopt},
        {"jaw below 0.01", 1, 0.005, {}, std::nullopt},
        {"jaw at -0.01", 1, -0.01, {}, std::nullopt},
        // D = OKAbzug -1; no tooth field is touched.
        {"jaw negative", 1, -1, {{"OKAbzug", -1}, {"Menge14", 0}}, -1, Str(""), 30},
        // "Quadrant": strictly above 0 raises Q1, below 0 lowers Q1Abzug.
        {"quadrant above", 2, 1, {{"Q1", 1}}, 1, Str("18-11")},
        {"quadrant just above 0", 2, 0.005, {{"Q1", 0.005}}, 0.005, Str("18-11")},
        {"quadrant at 0", 2, 0, {}, std::nullopt},
        {"quadrant negative", 2, -0.005, {{"Q1Abzug", -0.005}, {"Q1", 0}}, -0.005, Str(""), 30},
        // "Arbeit": Arbeit raised to 2, no teeth text while Arbeit is set.
        {"work above", 3, 2, {{"Arbeit", 2}}, 2, Str("")},
        {"work at 0.01", 3, 0.01, {}, std::nullopt},
        {"work at -0.01", 3, -0.01, {}, std::nullopt},
        {"work negative", 3, -2, {{"Abzug", -2}, {"Arbeit", 0}}, -2, Str(""), 30},
        {"model like work", 4, 1, {{"Arbeit", 1}}, 1, Str("")},
        // "Spanne": one span in the upper jaw, OKSpanne = 1 x 1.
        {"span above", 5, 1, {{"OKSpanne", 1}}, 1, Str("16-14"), 10, Bruecke},
        {"span at 0.01", 5, 0.01, {}, std::nullopt, Str(""), 10, Bruecke},
        {"span negative", 5, -1, {{"OKSpanneAbzug", -1}, {"OKSpanne", 0}}, -1, Str(""), 30, Bruecke},
        {"unknown rule", 6, 1, {}, std::nullopt},
        // A whole-jaw record: 3 x the record's 2 goes straight to Menge.
        {"whole jaw", 0, 3, {{"Menge11", 0}}, 6, Str(""), 10, {Kiefer}},
    };
    for (const PraxisRegelFall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Neu();
        Zeile({{Str("JeZKQAM"), F.Regel}, {Str("Anzahl"), F.A}});
        Saetze(F.Saetze);
        Rechnen();
        if (!F.Menge) {
            EXPECT_FALSE(Suche(Str("20a"))) << Zeilen().toStdString();
            continue;
        }
        ASSERT_TRUE(Suche(Str("20a"))) << Zeilen().toStdString();
        for (const auto& [Name, Wert] : F.Erwartet)
            EXPECT_NEAR(Feld(Name), Wert, 1e-12) << Name;
        EXPECT_NEAR(Feld("Menge"), *F.Menge, 1e-12);
        EXPECT_EQ(Text("Zaehne"), F.Zaehne);
        EXPECT_EQ(T().FieldByName(Str("Sort")).AsInteger(), F.Sort);
    }
}

// Quantities are maxima, not sums: three crowns in the upper jaw and one in
// the lower (jumbo 101): 98a "Kiefer" 1 -> OK 1 + UK 1 = 2 (not 4); 89
// "Arbeit" 1 -> 1, deleted as excluded next to statutory rows; 20a "Zahn"
// 1 per tooth -> 4; 19 "Zahn" at most 1 per tooth -> 4; M99 0.05 below the
// threshold -> deleted.
TEST_F(PraxisPositionenTest, TheDemonstrationCrownsGiveMaximaPerJawAndSumsPerTooth)
{
    Saetze({Mit(14, 101), Mit(15, 101), Mit(24, 101), Mit(34, 101)});
    if (!GzsDB->tblZaArtikel.Active())
        GzsDB->tblZaArtikel.Open();
    Rechnen();
    EXPECT_EQ(Zeilen(), Str("2/1/19/1=4 2/1/20a/1=4 2/1/98a/1=2"));
    ASSERT_TRUE(Suche(Str("98a")));
    EXPECT_EQ(Text("Zaehne"), Str("OK,UK"));
    EXPECT_DOUBLE_EQ(Feld("Punkte"), 48);
    EXPECT_EQ(T().FieldByName(Str("Kenner")).AsInteger(), 0);
    EXPECT_EQ(T().FieldByName(Str("Privat")).AsInteger(), 0);
    ASSERT_TRUE(Suche(Str("20a")));
    EXPECT_EQ(Text("Zaehne"), Str("14,15,24,34"));
    EXPECT_EQ(Text("Bezeichnung"), Str("Metallische Vollkrone"));
    // 4 x RM(148 x 0.8765 = 129.722 -> 129.72) = 518.88
    EXPECT_DOUBLE_EQ(Feld("WertKasse"), 518.88);
    EXPECT_DOUBLE_EQ(Feld("Gesamt"), 518.88);
    EXPECT_TRUE(Leer("Faktor")) << "a statutory list keeps no factor";
    EXPECT_EQ(S->Regelversorgung, QList<bool>{false});
    Rechnen();
    EXPECT_EQ(S->Regelversorgung, (QList<bool>{false, false}));
}

// ---------------------------------------------------------------------------
// Maxima, including the per-quadrant and per-work maxima: the smallest
// maximum of the lines feeding a row caps it.

TEST_F(PraxisPositionenTest, MaximaCapToothJawQuadrantAndWork)
{
    struct Fall {
        const char* Name;
        QList<Felder> Zeilen;
        double Menge;
        QList<std::pair<const char*, double>> Erwartet = {};
    };
    const QString J = Str("JeZKQAM"), A = Str("Anzahl"), Auf = Str("MaxMengeAuf"), X = Str("MaxMenge");
    const QList<Fall> Faelle = {
        // Two lines of 1 on 14: M(14) 2, cut to 1.
        {"tooth", {{{J, 0}, {Auf, 1}, {X, 1}}, {{J, 0}, {Auf, 1}, {X, 1}}}, 1, {{"Menge14", 1}}},
        // OK 3, MaxKiefer 2 caps it: 2.
        {"jaw", {{{J, 1}, {A, 3}, {Auf, 2}, {X, 2}}}, 2, {{"OK", 2}, {"MaxKiefer", 2}}},
        // Q1 3, MaxQuadrant 2 caps it: 2 (was 3: never stored).
        {"quadrant", {{{J, 2}, {A, 3}, {Auf, 3}, {X, 2}}}, 2, {{"Q1", 2}, {"MaxQuadrant", 2}}},
        // Arbeit 3, MaxArbeit 2: 2 (was 3).
        {"work", {{{J, 3}, {A, 3}, {Auf, 4}, {X, 2}}}, 2, {{"Arbeit", 2}, {"MaxArbeit", 2}}},
        // 1.5 first, then 2: the smaller stays.
        {"work, smallest first", {{{J, 3}, {A, 3}, {Auf, 4}, {X, 1.5}}, {{J, 3}, {A, 3}, {Auf, 4}, {X, 2}}}, 1.5},
        {"work, smallest last", {{{J, 3}, {A, 3}, {Auf, 4}, {X, 2}}, {{J, 3}, {A, 3}, {Auf, 4}, {X, 1.5}}}, 1.5},
        {"quadrant, smallest last", {{{J, 2}, {A, 3}, {Auf, 3}, {X, 2}}, {{J, 2}, {A, 3}, {Auf, 3}, {X, 1}}}, 1},
        // Not valid on 14: no maximum.
        {"invalid tooth", {{{J, 3}, {A, 3}, {Auf, 4}, {X, 2}, {Str("Zahn14"), false}}}, 0},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Neu();
        for (const Felder& Z : F.Zeilen)
            Zeile(Z);
        Saetze({Rec{}});
        Rechnen();
        if (F.Menge == 0) {
            EXPECT_FALSE(Suche(Str("20a")));
            continue;
        }
        ASSERT_TRUE(Suche(Str("20a")));
        EXPECT_DOUBLE_EQ(Feld("Menge"), F.Menge);
        for (const auto& [Name, Wert] : F.Erwartet)
            EXPECT_DOUBLE_EQ(Feld(Name), Wert) << Name;
    }
}

// Pontics of jumbo 201 on 15 and 25: line 1189 (19 per quadrant, at most 1)
// stores its maximum; both quadrants give 1, their texts joined.
TEST_F(PraxisPositionenTest, TheDemonstrationQuadrantMaximumIsStoredAndQuadrantsAreNamed)
{
    Saetze({Mit(15, 201, 1, 2), Mit(25, 201, 1, 2)});
    Rechnen();
    ASSERT_TRUE(Suche(Str("19")));
    EXPECT_DOUBLE_EQ(Feld("MaxQuadrant"), 1);
    EXPECT_DOUBLE_EQ(Feld("Q1"), 1);
    EXPECT_DOUBLE_EQ(Feld("Q2"), 1);
    EXPECT_DOUBLE_EQ(Feld("Menge"), 2);
    EXPECT_EQ(Text("Zaehne"), Str("18-11,21-28"));
}

// Line 1191 of jumbo 211 ("nur in Spanne") on 15: 15 carries a span group
// (0) and counts when a neighbour carries group 2, or 15 itself does.
TEST_F(PraxisPositionenTest, AnInSpanLineCountsOnlyBesideOrOnABridgeLink)
{
    struct Fall {
        const char* Name;
        int Gruppe15;
        QList<Rec> Umfeld;
        bool Zaehlt;
    };
    const QList<Fall> Faelle = {
        {"pontic on 14", 0, {Auf(14, 2)}, true},
        {"pontic on 16", 0, {Auf(16, 2)}, true},
        {"pontic two teeth away", 0, {Auf(17, 2)}, false},
        {"no span group on 15", 7, {Auf(14, 2)}, false},
        {"15 itself a pontic", 2, {}, true},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Neu();
        QList<Rec> Alle{Mit(15, 211, 1, F.Gruppe15)};
        Alle += F.Umfeld;
        Saetze(Alle);
        Rechnen();
        EXPECT_EQ(Suche(Str("19")), F.Zaehlt) << Zeilen().toStdString();
    }
}

// The maximum's row: with a telescope the key is 1 for TeleskopPrivat 1 and
// 2 for 2 or 10; the line counted into its own Kostentraeger. A found row
// is capped (1), a missed one is not (2).
TEST_F(PraxisPositionenTest, ATelescopeRecordLooksTheMaximumUpUnderItsOwnCostBearer)
{
    struct Fall {
        const char* Name;
        int Teleskop, TeleskopPrivat, Kostentraeger;
        double Menge;
    };
    const QList<Fall> Faelle = {
        {"no telescope", 0, 1, 2, 1},
        {"1 maps to 1, found", 1, 1, 1, 1},
        {"1 maps to 1, missed", 1, 1, 2, 2},
        {"2 maps to 2, found", 1, 2, 2, 1},
        {"2 maps to 2, missed", 1, 2, 1, 2},
        {"10 maps to 2", 1, 10, 2, 1},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Neu();
        for (int I = 0; I < 2; ++I)
            Zeile({{Str("Kostentraeger"), F.Kostentraeger}, {Str("MaxMengeAuf"), 1}, {Str("MaxMenge"), 1}});
        Rec R;
        R.Teleskop = F.Teleskop;
        R.TeleskopPrivat = F.TeleskopPrivat;
        Saetze({R});
        Rechnen();
        ASSERT_TRUE(Suche(Str("20a"), F.Kostentraeger)) << Zeilen().toStdString();
        EXPECT_DOUBLE_EQ(Feld("Menge14"), F.Menge);
        EXPECT_DOUBLE_EQ(Feld("Menge"), F.Menge);
    }
}

// A changed row takes the counts and its maximum, but keeps its quantity.
TEST_F(PraxisPositionenTest, AMaximumOnAChangedRowCapsItsFieldsButNotItsQuantity)
{
    for (int I = 0; I < 2; ++I)
        Zeile({{Str("MaxMengeAuf"), 1}, {Str("MaxMenge"), 1}});
    Saetze({Rec{}});
    Rechnen();
    ASSERT_TRUE(Suche(Str("20a")));
    T().Edit();
    T().FieldByName(Str("Changed")).SetAsBoolean(true);
    T().FieldByName(Str("Menge")).SetAsFloat(5);
    T().Post();
    Rechnen(true);
    ASSERT_TRUE(Suche(Str("20a"))) << Zeilen().toStdString();
    EXPECT_DOUBLE_EQ(Feld("Menge14"), 1);
    EXPECT_DOUBLE_EQ(Feld("Menge"), 5);
    EXPECT_EQ(Zeilen(), Str("2/1/20a/1=5"));
}

// A whole-jaw record adds straight to the quantity; a quantity the user
// changed stays as set however often the plan is summed again.
TEST_F(PraxisPositionenTest, AWholeJawRecordLeavesAChangedQuantityAsSet)
{
    Zeile({{Str("Anzahl"), 3}});
    Rec Kiefer;
    Kiefer.Zahn = 1;
    Kiefer.Anzahl = 2;
    Saetze({Kiefer});
    Rechnen();
    ASSERT_TRUE(Suche(Str("20a")));
    EXPECT_DOUBLE_EQ(Feld("Menge"), 6);
    T().Edit();
    T().FieldByName(Str("Changed")).SetAsBoolean(true);
    T().FieldByName(Str("Menge")).SetAsFloat(4);
    T().Post();
    Rechnen(true);
    Rechnen(true);
    EXPECT_EQ(Zeilen(), Str("2/1/20a/1=4"));
}

// ---------------------------------------------------------------------------
// Row choice and factors.

// Jumbo 101 privately (line 1006: 0/2210 without a factor: PunktwertPrivat)
// and jumbo 102 privately (line 1008: 0/2210 with 2.3) on 14 and 15: two
// rows of one service. 1322 x 0.5625 = 743.625 -> 743.63; 1322 x 2.3 =
// 3040.6.
// A run reads a service's catalogue values, its description and the hide
// marks of its line once, however many records use them; what another
// cursor changes in the catalogue between two runs shows in the next run.
TEST_F(PraxisPositionenTest, CatalogueChangesBetweenTwoRunsShowInTheNextRun)
{
    const int Counter = NaechsteZeile;
    Zeile({});
    // A second line of the jumbo, never hidden, keeps counting.
    Zeile({{Str("Nummer"), Str("19")}});
    Saetze({Rec{}, Mit(15, 9001)});
    auto Dienst = [](const char* Feld, const QVariant& Wert) {
        TTable K;
        K.SetDatabaseName(Str("Daruze"));
        K.SetTableName(Str("ZAARTIKEL.DB"));
        K.Open();
        ASSERT_TRUE(K.Locate(Str("Liste;Nummer"), QVariantList{1, Str("20a")}, 0));
        K.Edit();
        K.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        K.Post();
    };
    struct Schritt {
        const char* Name;
        std::function<void()> Vorher;
        std::optional<double> Punkte;  // none: no row
        QString Bezeichnung = {};
    };
    Rechnen();
    ASSERT_TRUE(Suche(Str("20a")));
    EXPECT_DOUBLE_EQ(Feld("Menge"), 2);
    const Schritt Schritte[] = {
        {"new description", [&] { Dienst("Bezeichnung", Str("Krone, neu benannt")); }, 148,
         Str("Krone, neu benannt")},
        {"new points", [&] { Dienst("Preis0", 150); }, 150, Str("Krone, neu benannt")},
        {"line hidden for everyone",
         [&] {
             Anhaengen(Str("Daruze"), Str("ZAGZSAUSBLEND.DB"), {{Str("Datei"), 5}, {Str("Datensatz"), Counter}});
         },
         std::nullopt},
    };
    for (const Schritt& Z : Schritte) {
        SCOPED_TRACE(Z.Name);
        Z.Vorher();
        Rechnen();
        ASSERT_TRUE(Suche(Str("19")));
        EXPECT_DOUBLE_EQ(Feld("Menge"), 2);
        if (!Z.Punkte) {
            EXPECT_FALSE(Suche(Str("20a")));
            continue;
        }
        ASSERT_TRUE(Suche(Str("20a")));
        EXPECT_DOUBLE_EQ(Feld("Punkte"), *Z.Punkte);
        EXPECT_EQ(Text("Bezeichnung"), Z.Bezeichnung);
        EXPECT_DOUBLE_EQ(Feld("Menge"), 2);
    }
    EXPECT_EQ(KatalogMerkerVon(*S), nullptr) << "the answers are the run's only";
}

// A row is private for a private practice cost bearer, for a chosen
// optional line and for the cost-bearer kind 6; a plain statutory line is not.
TEST_F(PraxisPositionenTest, ARowIsPrivateForAnOptionalLineAndForTheCostBearerKindSix)
{
    const struct {
        const char* Name;
        int Kostentraeger, FunAest, KoTrPraxis;
        int Privat;
    } Faelle[] = {
        {"statutory line", 1, 0, 1, 0},      {"cost-bearer kind 6", 6, 0, 1, 1},
        {"optional line 1, chosen", 1, 1, 1, 1}, {"optional line 3, chosen", 1, 3, 1, 1},
        {"line of kind 6", 1, 6, 1, 0},      {"private practice cost bearer", 1, 0, 2, 1},
    };
    // The optional position is chosen on the tooth; other lines never look.
    Anhaengen(Str("Daruze"), Str("ZaGZSPlanWahl.db"),
              {{Str("Buchung"), Buchung}, {Str("PlanungNr"), 2}, {Str("Jumbo"), 9001}, {Str("Zahn"), 14},
               {Str("Liste"), 1}, {Str("Nummer"), Str("20a")}});
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Neu();
        Zeile({{Str("Kostentraeger"), F.Kostentraeger}, {Str("FunAest"), F.FunAest}, {Str("KoTr"), F.KoTrPraxis}});
        Saetze({Mit(14, 9001, F.KoTrPraxis)});
        Rechnen();
        ASSERT_TRUE(Suche(Str("20a"), F.Kostentraeger)) << Zeilen().toStdString();
        EXPECT_EQ(T().FieldByName(Str("Privat")).AsInteger(), F.Privat);
    }
}

TEST_F(PraxisPositionenTest, TwoLinesOfOneServiceWithAFactorAndThePointValueMakeTwoRows)
{
    Saetze({Mit(14, 101, 2), Mit(15, 102, 2)});
    Rechnen();
    QList<double> Faktoren, Werte;
    for (T().First(); !T().Eof(); T().Next())
        if (T().FieldByName(Str("Nummer")).AsString() == Str("2210")) {
            Faktoren << Feld("Faktor");
            Werte << Feld("WertPrivat");
            EXPECT_DOUBLE_EQ(Feld("Menge"), 1);
            EXPECT_EQ(T().FieldByName(Str("Privat")).AsInteger(), 1);
            EXPECT_EQ(T().FieldByName(Str("Sort")).AsInteger(), 20);
        }
    std::sort(Faktoren.begin(), Faktoren.end());
    std::sort(Werte.begin(), Werte.end());
    EXPECT_EQ(Faktoren, (QList<double>{0.5625, 2.3}));
    EXPECT_EQ(Werte, (QList<double>{743.63, 3040.6}));
}

// M99 (Kenner 1, 12.50): 2 x 12.50 in money, without point value or factor.
TEST_F(PraxisPositionenTest, AMaterialServiceIsValuedInMoney)
{
    Zeile({{Str("Nummer"), Str("M99")}, {Str("Anzahl"), 2}});
    Saetze({Rec{}});
    Rechnen();
    ASSERT_TRUE(Suche(Str("M99"))) << Zeilen().toStdString();
    EXPECT_EQ(T().FieldByName(Str("Kenner")).AsInteger(), 1);
    EXPECT_TRUE(Leer("Faktor"));
    EXPECT_DOUBLE_EQ(Feld("Menge"), 2);
    EXPECT_DOUBLE_EQ(Feld("WertKasse"), 25);
    EXPECT_EQ(Text("Zusatz"), Str("Materialkosten"));
}

// ---------------------------------------------------------------------------
// Valuation: RM = RoundMoney, W = 0.8765 (the voucher's point value).

TEST_F(PraxisPositionenTest, TheValuationFollowsCostBearerPriceListKindAndTelescope)
{
    struct Fall {
        const char* Name;
        int KoTr, Liste, Kenner, Teleskop;
        double Menge, Punkte, Faktor;
        double Kasse, Privat, Abzug;
        bool FaktorBleibt;
        int Sort;
    };
    const QList<Fall> Faelle = {
        // RM(19 x W = 16.6535) = 16.65; RM(3 x 16.65) = 49.95 (49.96 unrounded).
        {"statutory", 1, 1, 0, 0, 3, 19, 2.3, 49.95, 0, 0, false, 10},
        // Private list 0: RM(80 x 2.3 = 184) = 184; RM(2 x 184) = 368.
        {"statutory on a private list", 0, 0, 0, 0, 2, 80, 2.3, 0, 368, 0, true, 10},
        // RM(2 x 12.5) = 25.
        {"statutory material", 1, 1, 1, 0, 2, 12.5, 2.3, 25, 0, 0, false, 10},
        // RM(-1 x RM(48 x W = 42.072) = 42.07) = -42.07.
        {"statutory deduction", 1, 1, 0, 0, -1, 48, 0, -42.07, 0, 0, false, 30},
        // RM(2233 x W = 1957.2245) = 1957.22, the private list's factor unused.
        {"private telescope", 2, 0, 0, 2, 1, 2233, 2.3, 0, 1957.22, 0, true, 20},
        // RM(1322 x 2.3 = 3040.6); RM(2 x 3040.6) = 6081.2.
        {"private list", 2, 0, 0, 0, 2, 1322, 2.3, 0, 6081.2, 0, true, 20},
        // Neither: RM(148 x W = 129.722) = 129.72.
        {"private on a statutory list", 2, 1, 0, 0, 1, 148, 2.3, 0, 129.72, 0, false, 20},
        // RM(1 x 18) = 18.
        {"private material", 2, 0, 1, 0, 1, 18, 2.3, 0, 18, 0, false, 20},
        // RM(-2 x RM(48 x W) = 42.07) = -84.14.
        {"private deduction", 2, 1, 0, 0, -2, 48, 2.3, 0, 0, -84.14, false, 20},
        // RM(-1 x 12.5) = -12.5.
        {"private material deduction", 2, 0, 1, 0, -1, 12.5, 2.3, 0, 0, -12.5, false, 20},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Handzeile({{Str("PlanungNr"), 2},
                   {Str("Liste"), F.Liste},
                   {Str("Nummer"), Str("X")},
                   {Str("KoTr"), F.KoTr},
                   {Str("Manuell"), true},
                   {Str("Kenner"), F.Kenner},
                   {Str("Teleskop"), F.Teleskop},
                   {Str("Menge"), F.Menge},
                   {Str("Punkte"), F.Punkte},
                   {Str("Faktor"), F.Faktor},
                   {Str("WertKasse"), 99},
                   {Str("WertPrivat"), 99},
                   {Str("WertAbzug"), 99}});
        S->PraxisPositionBewerten();
        EXPECT_EQ(T().State(), dsEdit);
        T().Post();
        EXPECT_DOUBLE_EQ(Feld("WertKasse"), F.Kasse);
        EXPECT_DOUBLE_EQ(Feld("WertPrivat"), F.Privat);
        EXPECT_DOUBLE_EQ(Feld("WertAbzug"), F.Abzug);
        EXPECT_EQ(Leer("WertKasse"), F.Kasse == 0);
        EXPECT_EQ(Leer("Faktor"), !F.FaktorBleibt);
        EXPECT_EQ(T().FieldByName(Str("Sort")).AsInteger(), F.Sort);
        EXPECT_DOUBLE_EQ(Feld("Gesamt"), F.Kasse + F.Privat + F.Abzug);
        T().Delete();
    }
}

// ---------------------------------------------------------------------------
// Kept rows.

class PraxisBehaltenTest : public PraxisPositionenTest {
protected:
    // Level 2: a statutory crown on 14 (jumbo 101) and a private one on 24
    // (jumbo 102: 0/2210 x 2.3, 0/0060 x 3.5 per jaw, 0/0065 per jaw);
    // level 3 and a hand-made row beside them.
    void Aufbauen()
    {
        Saetze({Mit(14, 101), Mit(24, 102, 2)});
        Rechnen();
        ASSERT_TRUE(Suche(Str("2210"), 2, 2, 0));
        T().Edit();
        T().FieldByName(Str("Changed")).SetAsBoolean(true);
        T().FieldByName(Str("Menge")).SetAsFloat(5);
        T().FieldByName(Str("Faktor")).SetAsFloat(4);
        for (const char* Feld : {"Q3", "UKSpanne", "Menge48", "MaxArbeit", "MaxQuadrant", "Arbeit", "OKAbzug"})
            T().FieldByName(QLatin1String(Feld)).SetAsFloat(3);
        T().FieldByName(Str("MaxKiefer")).SetAsFloat(7);
        T().FieldByName(Str("Zusatz")).SetAsString(Str("vom Anwender"));
        T().Post();
        ASSERT_TRUE(Suche(Str("98a")));
        T().Edit();
        T().FieldByName(Str("Menge")).SetAsFloat(99);
        T().Post();
        Handzeile({{Str("PlanungNr"), 2}, {Str("Liste"), 1}, {Str("Nummer"), Str("97a")}, {Str("KoTr"), 1}});
        Handzeile({{Str("PlanungNr"), 2}, {Str("Liste"), 1}, {Str("Nummer"), Str("18a")}, {Str("KoTr"), 1},
                   {Str("Manuell"), true}, {Str("Menge"), 2}, {Str("Punkte"), 58}, {Str("Zaehne"), Str("17")},
                   {Str("Zusatz"), Str("von Hand")}});
        Handzeile({{Str("PlanungNr"), 3}, {Str("Liste"), 1}, {Str("Nummer"), Str("19")}, {Str("KoTr"), 1},
                   {Str("Menge"), 1}, {Str("Menge46"), 1}, {Str("Punkte"), 19}, {Str("Zaehne"), Str("46")}});
    }
};

TEST_F(PraxisBehaltenTest, KeptRowsSurviveAndChangedRowsAreCountedAfresh)
{
    Aufbauen();
    Rechnen(true);
    EXPECT_EQ(Zeilen(), Str("2/0/0060/2=1 2/0/0065/2=1 2/0/2210/2=5 2/1/18a/1=2 2/1/19/1=1 2/1/20a/1=1 "
                          "2/1/98a/1=1 3/1/19/1=1"));

    // The changed row: quantity and factor kept, the listed fields cleared
    // and counted again (M(24) 1), the others kept.
    ASSERT_TRUE(Suche(Str("2210"), 2, 2, 0));
    EXPECT_DOUBLE_EQ(Feld("Menge"), 5);
    EXPECT_DOUBLE_EQ(Feld("Faktor"), 4);
    EXPECT_DOUBLE_EQ(Feld("Menge24"), 1);
    for (const char* Name : {"Q3", "UKSpanne", "Menge48", "MaxArbeit", "MaxQuadrant", "Arbeit", "OKAbzug"})
        EXPECT_DOUBLE_EQ(Feld(Name), 0) << Name;
    EXPECT_DOUBLE_EQ(Feld("MaxKiefer"), 7);
    EXPECT_EQ(Text("Zusatz"), Str("vom Anwender"));
    // RM(1322 x 4 = 5288); 5 x 5288 = 26440.
    EXPECT_DOUBLE_EQ(Feld("WertPrivat"), 26440);

    // The hand-made row keeps everything but its value: RM(2 x RM(58 x W =
    // 50.837) = 50.84) = 101.68.
    ASSERT_TRUE(Suche(Str("18a"), 1, 2, 1, true));
    EXPECT_DOUBLE_EQ(Feld("Menge"), 2);
    EXPECT_EQ(Text("Zaehne"), Str("17"));
    EXPECT_EQ(Text("Zusatz"), Str("von Hand"));
    EXPECT_DOUBLE_EQ(Feld("WertKasse"), 101.68);

    // The other level is revalued only.
    ASSERT_TRUE(Suche(Str("19"), 1, 3));
    EXPECT_EQ(Text("Zaehne"), Str("46"));
    EXPECT_DOUBLE_EQ(Feld("WertKasse"), 16.65);
}

// With no row changed or added by hand and no other level, keeping rebuilds
// the level from empty: a second run gives what the first gave.
TEST_F(PraxisBehaltenTest, GeneratedRowsOnlyAreRebuiltAsTheFirstRunMadeThem)
{
    Saetze({Mit(14, 101), Mit(24, 102, 2)});
    Rechnen(true);
    const QString Erste = Zeilen();
    ASSERT_FALSE(Erste.isEmpty());
    Rechnen(true);
    EXPECT_EQ(Zeilen(), Erste);
}

TEST_F(PraxisBehaltenTest, WithoutKeepingEveryLevelIsEmptied)
{
    Aufbauen();
    Rechnen(false);
    EXPECT_EQ(Zeilen(), Str("2/0/0060/2=1 2/0/0065/2=1 2/0/2210/2=1 2/1/19/1=1 2/1/20a/1=1 2/1/98a/1=1"));
}

// Excluded services (1/89) go from every level and cost bearer, but only
// when a statutory row exists.
TEST_F(PraxisBehaltenTest, ExcludedServicesGoOnlyBesideAStatutoryRow)
{
    Saetze({Mit(24, 102, 2)});
    Handzeile({{Str("PlanungNr"), 2}, {Str("Liste"), 1}, {Str("Nummer"), Str("89")}, {Str("KoTr"), 2},
               {Str("Manuell"), true}, {Str("Menge"), 1}});
    Handzeile({{Str("PlanungNr"), 3}, {Str("Liste"), 1}, {Str("Nummer"), Str("89")}, {Str("KoTr"), 2},
               {Str("Manuell"), true}, {Str("Menge"), 1}});
    Rechnen(true);
    EXPECT_EQ(Zeilen(), Str("2/0/0060/2=1 2/0/0065/2=1 2/0/2210/2=1 2/1/89/2=1 3/1/89/2=1"));

    Handzeile({{Str("PlanungNr"), 3}, {Str("Liste"), 1}, {Str("Nummer"), Str("19")}, {Str("KoTr"), 1},
               {Str("Manuell"), true}, {Str("Menge"), 1}});
    Rechnen(true);
    EXPECT_EQ(Zeilen(), Str("2/0/0060/2=1 2/0/0065/2=1 2/0/2210/2=1 3/1/19/1=1"));
}

// A run counts into its rows in memory and writes each row it makes once,
// as one insert. A row it keeps is written only where the run changes it:
// the changed row when its counts are cleared and when they are counted
// again; the hand-made row and the other level, already as the run leaves
// them, not at all. The service the statutory billing excludes (1/89) goes
// once the rows are written.
TEST_F(PraxisBehaltenTest, ARunWritesEachRowItMakesOnceAndNoRowItLeavesAsItWas)
{
    Aufbauen();
    Rechnen(true);
    const QString Vorher = Zeilen();
    TGeschriebeneZeilen Geschrieben(T(), {Str("PlanungNr"), Str("Liste"), Str("Nummer"), Str("KoTr")});
    Rechnen(true);
    EXPECT_EQ(Geschrieben.Text().toStdString(),
              "2/0/0060/2: delete insert; 2/0/0065/2: delete insert; 2/0/2210/2: update update; "
              "2/1/19/1: delete insert; 2/1/20a/1: delete insert; 2/1/89/1: insert delete; 2/1/98a/1: delete insert");
    EXPECT_EQ(Zeilen(), Vorher);
}

// ---------------------------------------------------------------------------
// Clasps: line 1082 of jumbo 601 bills 1/98H/2 per tooth.

TEST_F(PraxisPositionenTest, SeveralClaspsNeedTwoInAJaw)
{
    // One upper and one lower: both jaws below 2 -> 98H/1 with 9 points;
    // RM(2 x RM(9 x W = 7.8885) = 7.89) = 15.78.
    Saetze({Mit(14, 601), Mit(34, 601)});
    Rechnen();
    EXPECT_EQ(Zeilen(), Str("2/1/98H/1/1=2"));
    ASSERT_TRUE(Suche(Str("98H/1")));
    EXPECT_DOUBLE_EQ(Feld("Punkte"), 9);
    EXPECT_TRUE(Text("Begruendung").isEmpty());
    EXPECT_DOUBLE_EQ(Feld("WertKasse"), 15.78);

    // One upper, four lower: 98H/2 once without teeth, and 98H/1 once.
    Neu();
    Saetze({Mit(14, 601), Mit(31, 601), Mit(32, 601), Mit(33, 601), Mit(34, 601)});
    Rechnen();
    EXPECT_EQ(Zeilen(), Str("2/1/98H/1/1=1 2/1/98H/2/1=1"));
    ASSERT_TRUE(Suche(Str("98H/2")));
    EXPECT_TRUE(Text("Zaehne").isEmpty());
    // RM(1 x RM(17 x W = 14.9005) = 14.9)
    EXPECT_DOUBLE_EQ(Feld("WertKasse"), 14.9);
    ASSERT_TRUE(Suche(Str("98H/1")));
    EXPECT_DOUBLE_EQ(Feld("WertKasse"), 7.89);
    EXPECT_EQ(T().FieldByName(Str("Sort")).AsInteger(), 10);

    // Two and two on level 2 match neither rule; the next 98H/2 row (level 3,
    // one tooth) becomes 98H/1.
    Neu();
    Saetze({Mit(14, 601), Mit(15, 601), Mit(34, 601), Mit(35, 601)});
    Handzeile({{Str("PlanungNr"), 3}, {Str("Liste"), 1}, {Str("Nummer"), Str("98H/2")}, {Str("KoTr"), 1},
               {Str("Changed"), true}, {Str("Menge"), 1}, {Str("Menge14"), 1}});
    Rechnen(true);
    EXPECT_EQ(Zeilen(), Str("2/1/98H/2/1=4 3/1/98H/1/1=1"));
}

// ---------------------------------------------------------------------------
// Bridge spans, written in slot order.

TEST_F(PraxisPositionenTest, BridgeSpanTextsFollowTheSlotOrder)
{
    auto Bruecke = [](QList<int> Anker, QList<int> Glieder) {
        QList<Rec> Liste;
        for (int Zahn : Anker)
            Liste << Auf(Zahn, 0);
        for (int Zahn : Glieder)
            Liste << Auf(Zahn, 2);
        return Liste;
    };
    struct Fall {
        const char* Name;
        QList<Rec> Saetze;
        QString Text;
    };
    const QList<Fall> Faelle = {
        {"one span per quadrant",
         Bruecke({14, 16, 24, 26, 34, 36, 44, 46}, {15, 25, 35, 45}),
         Str("16-14,24-26,36-34,44-46")},
        {"over the midline", Bruecke({13, 23}, {12, 11, 21, 22}), Str("13-23")},
        {"two spans in one jaw", Bruecke({17, 15, 24, 26}, {16, 25}), Str("17-15,24-26")},
        {"lower jaw", Bruecke({46, 44}, {45}), Str("44-46")},
        {"anchor groups 12 and 16", {Auf(14, 12), Auf(15, 2), Auf(16, 16)}, Str("16-14")},
        {"pontic without a closing anchor", Bruecke({16}, {15}), Str("16")},
        {"on another level", {Auf(14, 0, 3), Auf(15, 2, 3), Auf(16, 0, 3)}, Str("")},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Neu();
        Saetze(F.Saetze);
        S->tblPlanSuch.SetIndexFieldNames(Str("Buchung;PlanungNr;Zahn;Planung;Jumbo"));
        QString Text = Str("alt");
        S->BrueckenSpannenText(Text);
        EXPECT_EQ(Text, F.Text);
        EXPECT_EQ(S->tblPlanSuch.IndexFieldNames(), Str("Buchung;PlanungNr;Zahn;Planung;Jumbo"));
    }
}

// ---------------------------------------------------------------------------
// Deviating agreement: level 1 plans tooth 14 otherwise (symbol 12, jumbo
// 121). Service 20c is marked for dispatch (Versand), 20a is not.

TEST_F(PraxisPositionenTest, TheAgreementMarksOnlyDispatchServicesOnTherapyLevels)
{
    struct Fall {
        const char* Name;
        int KPAbdingung, Ebene;
        QList<Rec> Ebene1;
        int Abdingung20c;
    };
    Rec Anders = Mit(14, 121);
    Anders.Ebene = 1;
    Anders.Planung = 12;
    Rec Gleich;
    Gleich.Ebene = 1;
    const QList<Fall> Faelle = {
        {"other planning on level 1", 1, 2, {Anders}, 1},
        {"agreements off", 0, 2, {Anders}, 0},
        {"same planning on level 1", 1, 2, {Gleich}, 0},
        {"same and other on level 1", 1, 2, {Gleich, Anders}, 0},
        {"nothing on level 1", 1, 2, {}, 0},
        {"level 100", 1, 100, {Anders}, 0},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Neu();
        SetParam(H->tblParam2, "KPAbdingung", F.KPAbdingung);
        EbeneSetzen(F.Ebene);
        Zeile({});
        Zeile({{Str("Nummer"), Str("20c")}});
        Rec R;
        R.Ebene = F.Ebene;
        QList<Rec> Alle{R};
        Alle += F.Ebene1;
        Saetze(Alle);
        Rechnen();
        ASSERT_TRUE(Suche(Str("20c"), 1, F.Ebene)) << Zeilen().toStdString();
        EXPECT_EQ(T().FieldByName(Str("Abdingung")).AsInteger(), F.Abdingung20c);
        ASSERT_TRUE(Suche(Str("20a"), 1, F.Ebene));
        EXPECT_EQ(T().FieldByName(Str("Abdingung")).AsInteger(), 0);
        S->tblPlanung.First();
        EXPECT_EQ(S->AbdingungPruefen(14), F.Abdingung20c == 1);
    }
}

// ---------------------------------------------------------------------------
// The run around the expansion.

class PraxisLaufTest : public PraxisPositionenTest {
protected:
    struct Zustand {
        QString Datenbank, Tabelle, Index, MasterFelder;
        TDataSource* Master;
        bool Aktiv;
        QString PlanSuchIndex;
    };
    Zustand Jetzt()
    {
        TTable& L = S->tblTmpJumZeil;
        return {L.DatabaseName(), L.TableName(), L.IndexFieldNames(), L.MasterFields(), L.MasterSource(), L.Active(),
                S->tblPlanSuch.IndexFieldNames()};
    }
    void Gleich(const Zustand& A, const Zustand& B)
    {
        EXPECT_EQ(A.Datenbank, B.Datenbank);
        EXPECT_EQ(A.Tabelle, B.Tabelle);
        EXPECT_EQ(A.Index, B.Index);
        EXPECT_EQ(A.MasterFelder, B.MasterFelder);
        EXPECT_EQ(A.Master, B.Master);
        EXPECT_EQ(A.Aktiv, B.Aktiv);
        EXPECT_EQ(A.PlanSuchIndex, B.PlanSuchIndex);
    }
    // The assistant's work copy of the practice lines, with one line.
    void Arbeitskopie()
    {
        TabelleNachbilden(Str("Daruze"), Str("ZaGZSJumZeil.DB"), Str("DuzozeZevu"));
        Zeile({{Str("Nummer"), Str("19")}, {Str("Anzahl"), 4}}, Str("DuzozeZevu"));
    }
};

TEST_F(PraxisLaufTest, WithTheAssistantOpenTheLinesComeFromItsWorkCopyAndTheCursorIsRestored)
{
    Zeile({});
    Arbeitskopie();
    Saetze({Rec{}});
    S->tblTmpJumZeil.Open();
    const Zustand Vorher = Jetzt();
    QWidget Assistent;
    dlgPruefAssi = &Assistent;
    Rechnen();
    EXPECT_EQ(Zeilen(), Str("2/1/19/1=4"));
    Gleich(Jetzt(), Vorher);
    EXPECT_EQ(S->tblTmpJumZeil.DatabaseName(), Str("VozevaRaved"));
    EXPECT_EQ(S->tblTmpJumZeil.TableName(), Str("GZSJumZeil.DB"));
    EXPECT_EQ(S->tblTmpJumZeil.MasterFields(), Str("Counter;KoTr;TeleskopPrivat"));
    EXPECT_FALSE(S->tblTZaPos.ControlsDisabled());
    EXPECT_FALSE(S->Anzeige.Sanduhr);

    dlgPruefAssi = nullptr;
    Rechnen();
    EXPECT_EQ(Zeilen(), Str("2/1/20a/1=1"));
    Gleich(Jetzt(), Vorher);
}

TEST_F(PraxisLaufTest, AnExceptionInTheRunStillRestoresTheCursorsAndTheControls)
{
    Zeile({});
    Saetze({Rec{}});
    const Zustand Vorher = Jetzt();
    S->SpannenZaehler = {3, 4};
    S->tblTZaPos.Open();
    S->tblTZaPos.BeforePost = [](TDataSet&) { throw Exception(Str("Platte voll")); };
    EXPECT_THROW(Rechnen(), Exception);
    S->tblTZaPos.BeforePost = nullptr;
    Gleich(Jetzt(), Vorher);
    EXPECT_FALSE(S->tblTZaPos.ControlsDisabled());
    EXPECT_FALSE(S->tblPlanung.ControlsDisabled());
    EXPECT_FALSE(S->tblTmpJumbo.ControlsDisabled());
    EXPECT_FALSE(GzsDB->tblKoTrPraxis.ControlsDisabled());
    EXPECT_EQ(KatalogMerkerVon(*S), nullptr);
    EXPECT_EQ(S->tblTZaPos.State(), dsBrowse);
    EXPECT_EQ(S->tblTZaPos.Tag, 0);
    EXPECT_FALSE(S->Anzeige.Sanduhr);
    EXPECT_EQ(S->SpannenZaehler[0], 3) << "the laboratory's span count is its own";
    EXPECT_EQ(S->SpannenZaehler[1], 4);
    EXPECT_TRUE(S->Regelversorgung.isEmpty());
}

TEST_F(PraxisLaufTest, TheTableHasItsFieldsInOrderAndASortIndex)
{
    Rechnen();
    TTable& Tab = T();
    ASSERT_EQ(Tab.FieldCount(), 78);
    const QStringList Anfang{Str("PlanungNr"), Str("Liste"),   Str("Nummer"),      Str("KoTr"),    Str("Manuell"),
                             Str("Abdingung"), Str("Counter"), Str("Menge"),       Str("Zaehne"),  Str("Punkte"),
                             Str("Faktor"),    Str("Kenner"),  Str("Changed"),     Str("Privat"),  Str("Bezeichnung"),
                             Str("Begruendung"), Str("FunAest"), Str("Teleskop"),  Str("PreisGruppe"), Str("WertKasse"),
                             Str("WertPrivat"), Str("Gesamt"), Str("Menge11")};
    for (int I = 0; I < Anfang.size(); ++I)
        EXPECT_EQ(Tab.Fields(I).FieldName(), Anfang[I]) << I;
    EXPECT_EQ(Tab.Fields(53).FieldName(), Str("Menge48"));
    EXPECT_EQ(Tab.Fields(77).FieldName(), Str("Sort"));
    EXPECT_TRUE(Tab.FieldByName(Str("Gesamt")).Calculated());
    EXPECT_TRUE(Tab.FieldByName(Str("Bezeichnung")).Calculated());
    EXPECT_EQ(Tab.FieldByName(Str("WertAbzug")).DisplayFormat, Str("0,.00"));
    Tab.IndexDefsUpdate();
    const int Sort = Tab.IndexDefs.IndexOf(Str("BySort"));
    ASSERT_GE(Sort, 0);
    EXPECT_EQ(Tab.IndexDefs[Sort].Fields, Str("PlanungNr;Sort;Kenner;Liste;Nummer;KoTr;Manuell;Abdingung;Counter"));
    EXPECT_EQ(Tab.IndexDefs[Sort].Options & ixCaseInsensitive, unsigned(ixCaseInsensitive));
    Tab.Append();
    EXPECT_FALSE(Tab.FieldByName(Str("Manuell")).AsBoolean());
    EXPECT_FALSE(Tab.FieldByName(Str("Manuell")).IsNull());
    EXPECT_FALSE(Tab.FieldByName(Str("Changed")).IsNull());
    Tab.Cancel();
}

// 48 records (a crown of jumbo 101 on every tooth, a clasp of jumbo 611 on
// 16 of them): the lines and the services are read by key and range, so
// 300 more lines of another jumbo cost nothing.
TEST_F(PraxisLaufTest, ALevelOfFortyEightRecordsReadsLinesAndServicesByKeyOnly)
{
    QList<Rec> Alle;
    for (int Q = 1; Q <= 4; ++Q)
        for (int N = 1; N <= 8; ++N)
            Alle << Mit(Q * 10 + N, 101);
    for (int I = 0; I < 16; ++I)
        Alle << Mit(Alle[I].Zahn, 611);
    Saetze(Alle);
    TTable Zeilen, Artikel;
    for (auto [Tabelle, Name] : {std::pair{&Zeilen, "ZaGZSJumZeil.DB"}, std::pair{&Artikel, "ZAARTIKEL.DB"}}) {
        Tabelle->SetDatabaseName(Str("Daruze"));
        Tabelle->SetTableName(QLatin1String(Name));
        Tabelle->Open();
    }
    Rechnen();
    // Both measured runs follow a change of both tables, so neither finds
    // its lookups answered from the run before.
    Zeile({{Str("Jumbo"), 9002}});
    Anhaengen(Str("Daruze"), Str("ZAARTIKEL.DB"), {{Str("Liste"), 5}, {Str("Nummer"), Str("vorher")}});
    Zeilen.ResetRowsRead();
    Artikel.ResetRowsRead();
    Rechnen();
    const int64_t ZeilenVorher = Zeilen.RowsRead(), ArtikelVorher = Artikel.RowsRead();
    for (int I = 0; I < 300; ++I)
        Zeile({{Str("Jumbo"), 9002}});
    for (int I = 0; I < 300; ++I)
        Anhaengen(Str("Daruze"), Str("ZAARTIKEL.DB"), {{Str("Liste"), 5}, {Str("Nummer"), QString::number(I)}});
    Zeilen.ResetRowsRead();
    Artikel.ResetRowsRead();
    Rechnen();
    EXPECT_LE(Zeilen.RowsRead(), ZeilenVorher);
    EXPECT_LE(Artikel.RowsRead(), ArtikelVorher);
    // Jumbo 101 has 7 statutory lines and 611 two: 48 ranges of at most 8.
    EXPECT_LE(ZeilenVorher, 48 * 8 + 48);
    EXPECT_EQ(S->Regelversorgung, (QList<bool>{false, false, false}));
}

// An assistant that copied only the laboratory lines leaves the catalogue's
// practice lines in force, so the sums still come out.
TEST_F(PraxisLaufTest, AnAssistantWithoutAPracticeCopyLeavesTheCatalogueLines)
{
    Zeile({});
    Saetze({Rec{}});
    QWidget Assistent;
    dlgPruefAssi = &Assistent;
    Rechnen();
    EXPECT_EQ(Zeilen(), Str("2/1/20a/1=1"));
    EXPECT_EQ(S->tblTmpJumZeil.DatabaseName(), Str("VozevaRaved"));
}
