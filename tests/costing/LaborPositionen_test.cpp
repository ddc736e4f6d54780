// The laboratory positions of a plan level on the demonstration catalogue:
// conditions, relation tests, selection kinds, counting rules, maxima, row
// keys, material, the assistant's work copy and the shared cursors.
//
// Most tables put one plan record (a crown, symbol 10 "K", group 0) on tooth
// 14 of level 2 and give its jumbo 9001 (added to the copied catalogue) the
// line under test; the other records only stand on teeth for the relation
// tests (jumbo 0 does not exist, so they count nothing themselves). Article
// 1/1022 "Vollkrone Metall" is the counted article unless a row says another.
#include "tests/programsupport/GeschriebeneZeilen.h"
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/KatalogMerker.h"
#include "costing/LaborPositionen.h"
#include "costing/TMaterialAbfrage.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/imaging/BmpCodec.h"
#include "tests/support/MsgScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A plan record as the costing reads it.
struct Rec {
    int Ebene = 2, Zahn = 14, Planung = 10, Jumbo = 9001, Gruppe = 0;
    int KoTr = 1;
    double Anzahl = 1;
    int TeleskopPrivat = 0;
    QString Export = {};
    int KoTrPraxis = 1;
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

// Expected row of tPos.DB.
struct Pos {
    int Liste = 1;
    QString Nummer = QStringLiteral("1022");
    int KoTr = 0;
    double Menge = 1;
};

class MaterialDouble : public TMaterialAbfrage {
public:
    explicit MaterialDouble(QStringList& A) : Aufrufe(A) {}
    int ShowModal() override { return mrCancel; }
    int Execute(int Buchung, int Ebene, const TMaterialStueck& K, int Seite, const TMaterialStueck& P,
                const QString& LaborNr, bool Zeigen) override
    {
        Aufrufe << QStringLiteral("%1|%2|%3,%4,%5,%6|%7|%8,%9,%10,%11|%12|%13")
                       .arg(Buchung)
                       .arg(Ebene)
                       .arg(K.Gold)
                       .arg(K.Front)
                       .arg(K.Seite)
                       .arg(K.Teile)
                       .arg(Seite)
                       .arg(P.Gold)
                       .arg(P.Front)
                       .arg(P.Seite)
                       .arg(P.Teile)
                       .arg(LaborNr)
                       .arg(Zeigen);
        return mrOk;
    }
    QStringList& Aufrufe;
};

}  // namespace

class LaborPositionenTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    RecordingSession* S = nullptr;
    int Buchung = 0;
    int NaechsteZeile = 90001;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenHost();
        Settings.DatenPfad = DataDir();
        Settings.MehrLaborModus = false;
        S = &CreateSession();
        H->tblBelege.Append();
        H->tblBelege.FieldByName(QStringLiteral("Preis")).SetAsInteger(3);
        H->tblBelege.FieldByName(QStringLiteral("PreisPrivat")).SetAsInteger(7);
        H->tblBelege.FieldByName(QStringLiteral("PatAnteil")).SetAsFloat(0);
        H->tblBelege.Post();
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"), 0, 2);
        SetParam(H->tblParam2, "KPAbdingung", 0);
        SetParam(H->tblParam2, "BefundVorgabe", 0);
        Jumbo(9001, 10);
        Jumbo(9002, 20);
        Jumbo(9201, 10, 2);
    }

    void TearDown() override
    {
        dlgPruefAssi = nullptr;
        MatabfrageZeigen = false;
        PlanSessionTest::TearDown();
    }

    // A fresh data folder and session for the next row of a table.
    void Neu()
    {
        TearDown();
        QDir(DataDir()).removeRecursively();
        SetUp();
    }

    // A jumbo of the copied catalogue without lines of its own.
    void Jumbo(int Counter, int JumSym, int Kostentraeger = 0, const Felder& Mehr = {})
    {
        Felder F{{QStringLiteral("Counter"), Counter},
                 {QStringLiteral("JumSym"), JumSym},
                 {QStringLiteral("Planung"), QStringLiteral("T%1").arg(Counter)},
                 {QStringLiteral("Kostentraeger"), Kostentraeger},
                 {QStringLiteral("TeleskopFlag"), 0}};
        F += Mehr;
        Anhaengen(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJumbo.DB"), F);
    }

    // A line of jumbo 9001 for the statutory cost bearer, valid on every
    // tooth; Werte overrides.
    void Zeile(const Felder& Werte, const QString& Datenbank = QStringLiteral("VozevaRaved"))
    {
        const auto Q = [](const char* T) { return QString::fromLatin1(T); };
        JumboZeileAnhaengen(Datenbank, Q("GZSJumZeil.DB"),
                            {{Q("Counter"), NaechsteZeile++}, {Q("Jumbo"), 9001}, {Q("KoTr"), 1},
                             {Q("Teleskop"), 0}, {Q("Liste"), 1}, {Q("Nummer"), Q("1022")},
                             {Q("Kostentraeger"), 0}, {Q("FunAest"), 0}, {Q("Anzahl"), 1},
                             {Q("JeZKQAM"), 0}, {Q("NotFlag"), 0}, {Q("MaxMengeAuf"), 0}},
                            Werte);
    }

    void Saetze(const QList<Rec>& Liste)
    {
        QMap<std::pair<int, int>, int> Index;
        for (const Rec& R : Liste)
            Anhaengen(QStringLiteral("Daruze"), QStringLiteral("GZSPlanung.db"),
                      {{QStringLiteral("Buchung"), Buchung},
                       {QStringLiteral("PlanungNr"), R.Ebene},
                       {QStringLiteral("Zahn"), R.Zahn},
                       {QStringLiteral("Planung"), R.Planung},
                       {QStringLiteral("Jumbo"), R.Jumbo},
                       {QStringLiteral("Gruppe"), R.Gruppe},
                       {QStringLiteral("KoTr"), R.KoTr},
                       {QStringLiteral("KoTrPraxis"), R.KoTrPraxis},
                       {QStringLiteral("Anzahl"), R.Anzahl},
                       {QStringLiteral("TeleskopPrivat"), R.TeleskopPrivat},
                       {QStringLiteral("Export"), R.Export},
                       {QStringLiteral("ZahnIndex"), ++Index[{R.Ebene, R.Zahn}]}});
        S->tblPlanung.Refresh();
    }

    void Rechnen() { S->TPlanSitzung::LaborPositionenBerechnen(); }

    QList<Pos> Positionen()
    {
        QList<Pos> Liste;
        TTable& T = S->tblTPos;
        for (T.First(); !T.Eof(); T.Next())
            Liste << Pos{T.FieldByName(QStringLiteral("Liste")).AsInteger(),
                         T.FieldByName(QStringLiteral("Nummer")).AsString(),
                         T.FieldByName(QStringLiteral("KoTr")).AsInteger(),
                         T.FieldByName(QStringLiteral("Menge")).AsFloat()};
        return Liste;
    }

    // The field of a row, or NaN when the row is missing.
    double Feld(const Pos& P, const char* Name)
    {
        TTable& T = S->tblTPos;
        if (!T.FindKey({P.Liste, P.Nummer, P.KoTr}))
            return std::nan("");
        return T.FieldByName(QLatin1String(Name)).AsFloat();
    }

    // Menge of the row, 0 when it is missing.
    double Menge(const Pos& P = {})
    {
        const double Wert = Feld(P, "Menge");
        return std::isnan(Wert) ? 0 : Wert;
    }

    static QString Text(const QList<Pos>& Liste)
    {
        QStringList Teile;
        for (const Pos& P : Liste)
            Teile << QStringLiteral("%1/%2/%3=%4").arg(P.Liste).arg(P.Nummer).arg(P.KoTr).arg(P.Menge);
        return Teile.join(QLatin1Char(' '));
    }
};

// ---------------------------------------------------------------------------
// Conditions of a line (NotFlag), each row with the records around tooth 14.

struct BedingungsFall {
    const char* Name;
    Felder Zeile;
    QList<Rec> Umfeld;
    double Menge;  // of 1/1022, 0: no row
    int TeleskopPrivat = 0;
};

TEST_F(LaborPositionenTest, EveryConditionCountsTheLineOnlyWhenItHolds)
{
    const QString NF = QStringLiteral("NotFlag"), G = QStringLiteral("NotGruppe"), K = QStringLiteral("Flag");
    const QList<BedingungsFall> Faelle = {
        {"always", {{NF, 0}}, {}, 1},
        {"above 12 counts like always", {{NF, 13}}, {}, 1},
        {"1 without a group counts", {{NF, 1}}, {}, 1},
        {"1 counts while the group is absent", {{NF, 1}, {G, 2}, {K, 1}}, {Auf(17, 2)}, 1},
        {"1 fails on its first group", {{NF, 1}, {G, 2}, {K, 1}}, {Auf(15, 2)}, 0},
        {"1 fails on a later group",
         {{NF, 1}, {G, 2}, {K, 0}, {QStringLiteral("NotGruppe2"), 18}, {QStringLiteral("Flag2"), 2}},
         {Auf(27, 18)},
         0},
        {"1 needs its and-group", {{NF, 1}, {G, 2}, {K, 0}, {QStringLiteral("AndGruppe"), 22}, {QStringLiteral("AndFlag"), 2}}, {}, 0},
        {"1 with its and-group present",
         {{NF, 1}, {G, 2}, {K, 0}, {QStringLiteral("AndGruppe"), 22}, {QStringLiteral("AndFlag"), 2}},
         {Auf(25, 22)},
         1},
        {"2 without a group never counts", {{NF, 2}}, {}, 0},
        {"2 counts with its group", {{NF, 2}, {G, 2}, {K, 3}}, {Auf(16, 2)}, 1},
        {"2 does not count without it", {{NF, 2}, {G, 2}, {K, 3}}, {Auf(21, 2)}, 0},
        {"2 counts on a later group",
         {{NF, 2}, {G, 2}, {K, 0}, {QStringLiteral("NotGruppe3"), 22}, {QStringLiteral("Flag3"), 4}},
         {Auf(45, 22)},
         1},
        {"2 fails on its and-not group",
         {{NF, 2}, {G, 2}, {K, 4}, {QStringLiteral("AndNotGruppe"), 18}, {QStringLiteral("AndNotFlag"), 0}},
         {Auf(45, 2), Auf(14, 18)},
         0},
        // Tooth 14 carries a span group (0); a bridge link on 15 puts it in a span.
        {"3 in a span", {{NF, 3}}, {Auf(15, 2)}, 1},
        {"3 outside a span", {{NF, 3}}, {Auf(17, 2)}, 0},
        {"4 in a span", {{NF, 4}}, {Auf(13, 2)}, 0},
        {"4 outside a span", {{NF, 4}}, {}, 1},
        {"5 with a statutory telescope", {{NF, 5}}, {}, 1, 0},
        {"5 with a private telescope", {{NF, 5}}, {}, 0, -1},
        {"6 with a statutory telescope", {{NF, 6}}, {}, 0, 0},
        {"6 with a private telescope", {{NF, 6}}, {}, 1, -1},
    };
    for (const BedingungsFall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Neu();
        Zeile(F.Zeile);
        Rec R;
        R.TeleskopPrivat = F.TeleskopPrivat;
        QList<Rec> Alle{R};
        Alle += F.Umfeld;
        Saetze(Alle);
        Rechnen();
        EXPECT_DOUBLE_EQ(Menge(), F.Menge) << Text(Positionen()).toStdString();
    }
}

// A telescope jumbo takes its telescope lines (here 0010) only for a
// private telescope (2 or 10) under a statutory cost bearer; a private cost
// bearer and a record without private telescope take the plain line (1022).
TEST_F(LaborPositionenTest, ATelescopeJumboTakesItsTelescopeLinesOnlyForAPrivateTelescopeUnderAStatutoryCostBearer)
{
    struct Fall {
        const char* Name;
        int TeleskopPrivat, KoTr;
        const char* Nummer;
    };
    const Fall Faelle[] = {
        {"private telescope 2, statutory", 2, 1, "0010"},
        {"private telescope 10, statutory", 10, 1, "0010"},
        {"no private telescope, statutory", 0, 1, "1022"},
        {"private telescope 2, private", 2, 2, "1022"},
        {"private telescope 10, private", 10, 2, "1022"},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Neu();
        Jumbo(9301, 10, 0, {{QStringLiteral("TeleskopFlag"), 1}});
        for (const int KoTr : {1, 2})
            for (const int Teleskop : {0, 1})
                Zeile({{QStringLiteral("Jumbo"), 9301},
                       {QStringLiteral("KoTr"), KoTr},
                       {QStringLiteral("Teleskop"), Teleskop},
                       {QStringLiteral("Nummer"), Teleskop ? QStringLiteral("0010") : QStringLiteral("1022")}});
        Rec R;
        R.Jumbo = 9301;
        R.KoTr = F.KoTr;
        R.KoTrPraxis = F.KoTr;
        R.TeleskopPrivat = F.TeleskopPrivat;
        Saetze({R});
        Rechnen();
        QStringList Nummern;
        for (const Pos& P : Positionen())
            Nummern << P.Nummer;
        EXPECT_EQ(Nummern, QStringList{QLatin1String(F.Nummer)}) << Text(Positionen()).toStdString();
    }
}

// n = 16 less the absent teeth (symbol -2, jumbo 2) of the upper jaw on the
// findings level 0: 16 absent give 0, 14 give 2, 11 give 5.
TEST_F(LaborPositionenTest, RemainingTeethConditionsFollowTheFindingsOfTheJaw)
{
    const int Erwartet[3][6] = {
        // NotFlag 7 8 9 10 11 12
        {1, 0, 0, 1, 0, 1},  // n = 0
        {0, 1, 1, 0, 0, 1},  // n = 2
        {0, 1, 0, 1, 1, 0},  // n = 5
    };
    const int Fehlend[3] = {16, 14, 11};
    const QList<int> Oben = {18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28};
    for (int Fall = 0; Fall < 3; ++Fall) {
        for (int NotFlag = 7; NotFlag <= 12; ++NotFlag) {
            SCOPED_TRACE(testing::Message() << Fehlend[Fall] << " absent, NotFlag " << NotFlag);
            Neu();
            Zeile({{QStringLiteral("NotFlag"), NotFlag}});
            QList<Rec> Alle{Rec{}};
            for (int I = 0; I < Fehlend[Fall]; ++I) {
                Rec Befund = Auf(Oben[I], 15, 0);
                Befund.Jumbo = 2;
                Befund.Planung = -2;
                Alle << Befund;
            }
            Saetze(Alle);
            EXPECT_EQ(S->ZaehneImKiefer(1, false), 16 - Fehlend[Fall]);
            Rechnen();
            EXPECT_DOUBLE_EQ(Menge(), Erwartet[Fall][NotFlag - 7]);
        }
    }
}

// ---------------------------------------------------------------------------
// Relation kinds, through NotFlag 2 ("nur berechnen wenn") on group G.

struct BeziehungsFall {
    const char* Name;
    int Gruppe, Art;
    QList<Rec> Umfeld;
    bool Vorhanden;
};

TEST_F(LaborPositionenTest, RelationKindsFindTheGroupWhereTheyLook)
{
    auto Viele = [](int Anzahl) {
        QList<Rec> Liste;
        const QList<int> Zaehne = {11, 12, 13, 15, 16, 17, 18, 21, 22, 23};
        for (int I = 0; I < Anzahl; ++I)
            Liste << Auf(Zaehne[I], 22);
        return Liste;
    };
    Rec Implantat = Auf(14, 15, 0);
    Implantat.Export = QStringLiteral("I");  // the findings code is compared without case
    const QList<BeziehungsFall> Faelle = {
        {"0 same tooth", 22, 0, {Auf(14, 22)}, true},
        {"0 other tooth", 22, 0, {Auf(15, 22)}, false},
        {"0 implant on the findings level", 13, 0, {Auf(14, 13, 0)}, true},
        {"0 implant by the findings code", 13, 0, {Implantat}, true},
        {"0 implant elsewhere", 13, 0, {Auf(15, 13, 0)}, false},
        {"1 next tooth", 22, 1, {Auf(15, 22)}, true},
        {"1 previous tooth", 22, 1, {Auf(13, 22)}, true},
        {"1 two teeth away", 22, 1, {Auf(16, 22)}, false},
        {"2 same jaw", 22, 2, {Auf(27, 22)}, true},
        {"2 other jaw", 22, 2, {Auf(34, 22)}, false},
        {"3 same quadrant", 22, 3, {Auf(18, 22)}, true},
        {"3 other quadrant", 22, 3, {Auf(21, 22)}, false},
        {"4 anywhere", 22, 4, {Auf(48, 22)}, true},
        {"4 nowhere", 22, 4, {}, false},
        {"5 four teeth", 22, 5, Viele(4), true},
        {"5 five teeth", 22, 5, Viele(5), false},
        {"6 five teeth", 22, 6, Viele(5), true},
        {"6 nine teeth", 22, 6, Viele(9), false},
        {"7 nine teeth", 22, 7, Viele(9), true},
        {"7 eight teeth", 22, 7, Viele(8), false},
        {"8 is never present", 22, 8, {Auf(14, 22)}, false},
    };
    for (const BeziehungsFall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Neu();
        QList<Rec> Alle{Rec{}};
        Alle += F.Umfeld;
        Saetze(Alle);
        EXPECT_EQ(S->GruppeVorhanden(Buchung, 14, F.Art, F.Gruppe), F.Vorhanden);
        Zeile({{QStringLiteral("NotFlag"), 2}, {QStringLiteral("NotGruppe"), F.Gruppe}, {QStringLiteral("Flag"), F.Art}});
        Rechnen();
        EXPECT_DOUBLE_EQ(Menge(), F.Vorhanden ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------
// Selection kinds, hiding and validity.

struct AuswahlFall {
    const char* Name;
    int FunAest;
    int Ebene1Symbol;  // 0: no record on level 1; 10 "K" the same code, 12 "VK" another
    bool Gewaehlt;     // optional position chosen for the tooth
    double Menge;
};

TEST_F(LaborPositionenTest, SelectionKindsCountAsTheirMeaningSays)
{
    const QList<AuswahlFall> Faelle = {
        {"0 obligatory", 0, 0, false, 1},
        {"1 not chosen", 1, 0, false, 0},
        {"1 chosen", 1, 0, true, 1},
        {"2 not chosen", 2, 0, false, 0},
        {"2 chosen", 2, 0, true, 1},
        {"3 not chosen", 3, 0, false, 0},
        {"3 chosen", 3, 0, true, 1},
        {"4 hides", 4, 0, true, 0},
        {"5 without deviation", 5, 10, false, 1},
        {"5 deviating symbol", 5, 12, false, 0},
        {"5 nothing on level 1 deviates", 5, 0, false, 0},
        {"6 without deviation", 6, 10, false, 0},
        {"6 deviating symbol", 6, 12, false, 1},
        {"7 never", 7, 12, false, 0},
        {"8 never", 8, 12, false, 0},
        {"9 never", 9, 12, false, 0},
        {"10 always", 10, 10, false, 1},
        {"-1 never", -1, 0, false, 0},
        {"11 never", 11, 0, false, 0},
    };
    for (const AuswahlFall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Neu();
        Zeile({{QStringLiteral("FunAest"), F.FunAest}});
        QList<Rec> Alle{Rec{}};
        if (F.Ebene1Symbol) {
            Rec Regel = Auf(14, 0, 1);
            Regel.Planung = F.Ebene1Symbol;
            Alle << Regel;
        }
        Saetze(Alle);
        if (F.Gewaehlt)
            Anhaengen(QStringLiteral("Daruze"), QStringLiteral("GZSPlanWahl.db"),
                      {{QStringLiteral("Buchung"), Buchung}, {QStringLiteral("PlanungNr"), 2},
                       {QStringLiteral("Jumbo"), 9001}, {QStringLiteral("Zahn"), 14},
                       {QStringLiteral("Liste"), 1}, {QStringLiteral("Nummer"), QStringLiteral("1022")}});
        Rechnen();
        EXPECT_DOUBLE_EQ(Menge(), F.Menge) << Text(Positionen()).toStdString();
    }
}

// A walk reads the standard care of level 1 once for all teeth: each tooth
// still gets its own answer, and the next run sees level 1 as it is then.
TEST_F(LaborPositionenTest, TheDeviationTestGivesEachToothItsOwnAnswerAndTheNextRunSeesLevelOneChanged)
{
    Zeile({{QStringLiteral("FunAest"), 5}});  // counts only without deviation
    Rec Nachbar;
    Nachbar.Zahn = 15;
    Rec Regel14 = Auf(14, 0, 1), Regel15 = Auf(15, 0, 1);
    Regel14.Planung = 10;  // the same code as the crown
    Regel15.Planung = 12;  // another code
    Saetze({Rec{}, Nachbar, Regel14, Regel15});
    Rechnen();
    EXPECT_DOUBLE_EQ(Feld({}, "Menge14"), 1);
    EXPECT_DOUBLE_EQ(Feld({}, "Menge15"), 0);
    EXPECT_DOUBLE_EQ(Menge(), 1);

    {
        TTable P;
        P.SetDatabaseName(QStringLiteral("Daruze"));
        P.SetTableName(QStringLiteral("GZSPlanung.db"));
        P.Open();
        ASSERT_TRUE(P.Locate(QStringLiteral("PlanungNr;Zahn"), QVariantList{1, 15}, {}));
        P.Edit();
        P.FieldByName(QStringLiteral("Planung")).SetAsInteger(10);
        P.Post();
    }
    Rechnen();
    EXPECT_DOUBLE_EQ(Feld({}, "Menge15"), 1);
    EXPECT_DOUBLE_EQ(Menge(), 2);
}

TEST_F(LaborPositionenTest, HiddenLinesAndInvalidTeethCountNothing)
{
    struct Fall {
        const char* Name;
        int Zahn;
        bool Gueltig14;
        QString Ausgeblendet;  // "kunde", "alle" or empty
        double Menge;
    };
    // A "Zahn" line on a whole-jaw record adds A x the record's Anzahl (1).
    const QList<Fall> Faelle = {
        {"valid tooth", 14, true, {}, 1},
        {"tooth not valid for the line", 14, false, {}, 0},
        {"whole mouth", 0, true, {}, 0},
        {"upper jaw", 1, true, {}, 1},
        {"lower jaw", -1, true, {}, 1},
        {"hidden for this customer", 14, true, QStringLiteral("kunde"), 0},
        {"hidden for all", 14, true, QStringLiteral("alle"), 0},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Neu();
        Buchungsfeld("Kunden-Nr", QStringLiteral("10002"));
        const int Counter = NaechsteZeile;
        Zeile({{QStringLiteral("Zahn14"), F.Gueltig14}});
        if (!F.Ausgeblendet.isEmpty()) {
            Felder A{{QStringLiteral("Datei"), 4}, {QStringLiteral("Datensatz"), Counter}};
            if (F.Ausgeblendet == QLatin1String("kunde"))
                A << std::pair{QStringLiteral("Kunde"), QVariant(QStringLiteral("10002"))};
            Anhaengen(QStringLiteral("VozevaRaved"), QStringLiteral("GZSAUSBLEND.DB"), A);
            if (GzsDB->tblAusblend.Active())
                GzsDB->tblAusblend.Refresh();
        }
        Rec R;
        R.Zahn = F.Zahn;
        Saetze({R});
        Rechnen();
        EXPECT_DOUBLE_EQ(Menge(), F.Menge);
    }
}

// A run asks the hide marks of a line, a record's cost bearer and its jumbo
// once, however many records share them; what another cursor changes in
// those tables between two runs shows in the next run.
TEST_F(LaborPositionenTest, CatalogueChangesBetweenTwoRunsShowInTheNextRun)
{
    Buchungsfeld("Kunden-Nr", QStringLiteral("10002"));
    const int Counter = NaechsteZeile;
    Zeile({});
    // A second line of the jumbo, never hidden, keeps counting.
    Zeile({{QStringLiteral("Nummer"), QStringLiteral("0052")}});
    Rec Zweiter;
    Zweiter.Zahn = 15;
    Saetze({Rec{}, Zweiter});
    // Runs Tun on the rows of the table that Passt takes, through a cursor
    // of its own.
    auto Aendern = [](const char* Datenbank, const char* Tabelle, const std::function<bool(TTable&)>& Passt,
                      const std::function<void(TTable&)>& Tun) {
        TTable T;
        T.SetDatabaseName(QLatin1String(Datenbank));
        T.SetTableName(QLatin1String(Tabelle));
        T.Open();
        for (T.First(); !T.Eof();) {
            if (!Passt(T)) {
                T.Next();
                continue;
            }
            const int Vorher = T.RecordCount();
            Tun(T);
            if (T.RecordCount() == Vorher)
                T.Next();
        }
    };
    auto Marke = [&](const QVariant& Kunde) {
        Felder A{{QStringLiteral("Datei"), 4}, {QStringLiteral("Datensatz"), Counter}};
        if (!Kunde.isNull())
            A << std::pair{QStringLiteral("Kunde"), Kunde};
        Anhaengen(QStringLiteral("VozevaRaved"), QStringLiteral("GZSAUSBLEND.DB"), A);
    };
    auto MarkenWeg = [&] {
        Aendern(
            "VozevaRaved", "GZSAUSBLEND.DB",
            [Counter](TTable& T) { return T.FieldByName(QStringLiteral("Datensatz")).AsInteger() == Counter; },
            [](TTable& T) { T.Delete(); });
    };
    auto Zaehler = [](int Wert) {
        return [Wert](TTable& T) { return T.FieldByName(QStringLiteral("Counter")).AsInteger() == Wert; };
    };
    auto Privat = [&](bool Wert) {
        Aendern("Daruze", "GZSKoTr.db", Zaehler(1), [Wert](TTable& T) {
            T.Edit();
            T.FieldByName(QStringLiteral("Privat")).SetAsBoolean(Wert);
            T.Post();
        });
    };
    const QString Beide = QStringLiteral("1/0052/0=2 1/1022/0=2");
    struct Schritt {
        const char* Name;
        std::function<void()> Vorher;
        QString Positionen;
    };
    const Schritt Schritte[] = {
        {"as placed", [] {}, Beide},
        {"hidden for this customer", [&] { Marke(QStringLiteral("10002")); }, QStringLiteral("1/0052/0=2")},
        {"mark removed", MarkenWeg, Beide},
        {"hidden for another customer", [&] { Marke(QStringLiteral("10003")); }, Beide},
        {"hidden for everyone", [&] { Marke(QVariant()); }, QStringLiteral("1/0052/0=2")},
        {"marks removed", MarkenWeg, Beide},
        {"cost bearer made private", [&] { Privat(true); }, QStringLiteral("1/0052/200=2 1/1022/200=2")},
        {"statutory again", [&] { Privat(false); }, Beide},
        {"jumbo removed", [&] { Aendern("VozevaRaved", "GZSJumbo.DB", Zaehler(9001), [](TTable& T) { T.Delete(); }); },
         QString()},
        {"jumbo back", [&] { Jumbo(9001, 10); }, Beide},
    };
    for (const Schritt& Z : Schritte) {
        SCOPED_TRACE(Z.Name);
        Z.Vorher();
        Rechnen();
        EXPECT_EQ(Text(Positionen()), Z.Positionen);
    }
    EXPECT_EQ(KatalogMerkerVon(*S), nullptr) << "the answers are the run's only";
}

// ---------------------------------------------------------------------------
// Counting rules. Every row: the teeth carrying the crown, the line, and the
// expected fields of row 1/1022/0 (NaN: the row is gone).

struct RegelFall {
    const char* Name;
    QList<int> Zaehne;
    QList<Felder> Zeilen;
    QList<std::pair<const char*, double>> Erwartet;
    int KPAbdingung = 0;
};

TEST_F(LaborPositionenTest, CountingRulesCollectPerToothJawQuadrantWorkAndSpan)
{
    const QString J = QStringLiteral("JeZKQAM"), A = QStringLiteral("Anzahl");
    const double Weg = std::nan("");
    const QList<RegelFall> Faelle = {
        // 1 on 14 (Q1) and 1 on 25 (Q2).
        {"tooth positive", {14, 25}, {{{J, 0}, {A, 1}}}, {{"Menge", 2}, {"Q1", 1}, {"Q2", 1}, {"OK", 2}, {"Menge14", 1}, {"Menge25", 1}}},
        // 3 + (-1) with the deduction in the quantity.
        {"tooth negative",
         {34},
         {{{J, 0}, {A, 3}}, {{J, 0}, {A, -1}}},
         {{"Menge", 2}, {"Abzug", -1}, {"Q3Abzug", -1}, {"UKAbzug", -1}, {"UK", 3}, {"Menge34", 2}}},
        // Under a deviating agreement the deduction leaves Menge at 3.
        {"tooth negative with agreement",
         {34},
         {{{J, 0}, {A, 3}}, {{J, 0}, {A, -1}}},
         {{"Menge", 3}, {"Abzug", -1}, {"Q3Abzug", -1}, {"UKAbzug", -1}},
         1},
        // 0.05 only reaches the tooth field; 15's line (valid there only) keeps the row.
        {"tooth below the threshold",
         {14, 15},
         {{{J, 0}, {A, 0.05}, {QStringLiteral("Zahn15"), false}}, {{J, 0}, {A, 1}, {QStringLiteral("Zahn14"), false}}},
         {{"Menge", 1}, {"Menge14", 0.05}, {"Menge15", 1}, {"Q1", 1}, {"OK", 1}}},
        // Exactly at the threshold is still below it, on either side of zero.
        {"tooth at the threshold",
         {14, 15},
         {{{J, 0}, {A, 0.1}, {QStringLiteral("Zahn15"), false}}, {{J, 0}, {A, 1}, {QStringLiteral("Zahn14"), false}}},
         {{"Menge", 1}, {"Menge14", 0.1}, {"Menge15", 1}, {"Q1", 1}, {"OK", 1}}},
        {"tooth at the negative threshold",
         {14, 15},
         {{{J, 0}, {A, -0.1}, {QStringLiteral("Zahn15"), false}}, {{J, 0}, {A, 1}, {QStringLiteral("Zahn14"), false}}},
         {{"Menge", 1}, {"Abzug", 0}, {"Q1Abzug", 0}, {"Menge14", -0.1}, {"Menge15", 1}, {"Q1", 1}, {"OK", 1}}},
        // Three crowns in the upper jaw: once per jaw; 34 adds the lower jaw.
        {"jaw positive", {14, 15, 24, 34}, {{{J, 1}, {A, 1}}}, {{"Menge", 2}, {"OK", 1}, {"UK", 1}, {"Q1", 1}, {"Q2", 0}, {"Q3", 1}}},
        {"jaw negative", {14, 15}, {{{J, 1}, {A, -1}}}, {{"Menge", -1}, {"Q1Abzug", -1}, {"OKAbzug", -1}}},
        {"jaw below the threshold", {14}, {{{J, 1}, {A, 0.05}}}, {{"Menge", Weg}}},
        {"jaw at the threshold", {14}, {{{J, 1}, {A, 0.1}}}, {{"Menge", Weg}}},
        {"jaw at the negative threshold", {14}, {{{J, 1}, {A, -0.1}}}, {{"Menge", Weg}}},
        // Once per quadrant: Q1 1, Q2 1, Q3 1.
        {"quadrant positive", {14, 15, 24, 34}, {{{J, 2}, {A, 1}}}, {{"Menge", 3}, {"OK", 2}, {"UK", 1}, {"Q1", 1}}},
        {"quadrant negative", {14, 15, 24}, {{{J, 2}, {A, -1}}}, {{"Menge", -2}, {"Q1Abzug", -1}, {"Q2Abzug", -1}, {"OK", -2}}},
        // Once per work: the first crown sets Menge 2 and OK 2.
        {"work positive", {14, 34}, {{{J, 3}, {A, 2}}}, {{"Menge", 2}, {"OK", 2}, {"UK", 0}}},
        {"work negative", {34}, {{{J, 3}, {A, -2}}}, {{"Menge", -2}, {"Abzug", -2}, {"UKAbzug", -2}}},
        {"model like work", {14, 15}, {{{J, 4}, {A, 1}}}, {{"Menge", 1}, {"OK", 1}}},
        {"work below the threshold", {14}, {{{J, 4}, {A, -0.05}}}, {{"Menge", Weg}}},
        {"unknown rule", {14}, {{{J, 6}, {A, 1}}}, {{"Menge", Weg}}},
    };
    for (const RegelFall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Neu();
        SetParam(H->tblParam2, "KPAbdingung", F.KPAbdingung);
        for (const Felder& Z : F.Zeilen)
            Zeile(Z);
        QList<Rec> Alle;
        for (int Zahn : F.Zaehne) {
            Rec R;
            R.Zahn = Zahn;
            Alle << R;
        }
        Saetze(Alle);
        Rechnen();
        for (const auto& [Name, Wert] : F.Erwartet) {
            SCOPED_TRACE(Name);
            const double Ist = Feld(Pos{}, Name);
            if (std::isnan(Wert))
                EXPECT_TRUE(std::isnan(Ist)) << Ist;
            else
                EXPECT_NEAR(Ist, Wert, 1e-9);
        }
    }
}

// Two bridges 14-16 and 24-26 (anchors group 0, pontics group 2) make two
// spans; the pontics' span line (group 2) reuses the jaw's count.
TEST_F(LaborPositionenTest, TwoSpansInOneJawCountTwiceAndASecondGroupReusesTheCount)
{
    Zeile({{QStringLiteral("JeZKQAM"), 5}, {QStringLiteral("Nummer"), QStringLiteral("0701")}});
    Zeile({{QStringLiteral("Jumbo"), 9002}, {QStringLiteral("JeZKQAM"), 5}, {QStringLiteral("Nummer"), QStringLiteral("1102")}});
    QList<Rec> Alle;
    for (int Zahn : {14, 16, 24, 26}) {
        Rec R;
        R.Zahn = Zahn;
        Alle << R;
    }
    for (int Zahn : {15, 25}) {
        Rec R;
        R.Zahn = Zahn;
        R.Jumbo = 9002;
        R.Planung = 20;
        R.Gruppe = 2;
        Alle << R;
    }
    Saetze(Alle);
    Rechnen();
    EXPECT_DOUBLE_EQ(Menge({1, QStringLiteral("0701"), 0}), 2);
    EXPECT_DOUBLE_EQ(Feld({1, QStringLiteral("0701"), 0}, "OK"), 2);
    EXPECT_DOUBLE_EQ(Menge({1, QStringLiteral("1102"), 0}), 2);
    EXPECT_EQ(S->SpannenZaehler[0], 2);
    EXPECT_EQ(S->SpannenZaehler[1], 0);
}

// ---------------------------------------------------------------------------
// Maxima.

TEST_F(LaborPositionenTest, MaximaCapToothJawQuadrantAndWork)
{
    struct Fall {
        const char* Name;
        int Auf;
        double X;
        QList<int> Zaehne;
        int Zeilen;
        QList<std::pair<const char*, double>> Erwartet;
    };
    const QList<Fall> Faelle = {
        {"off", 0, 1, {14, 15}, 1, {{"Menge", 2}}},
        // Two lines of 1 on 14, at most 1 per tooth.
        {"tooth", 1, 1, {14}, 2, {{"Menge", 1}, {"Menge14", 1}}},
        // OK reaches 3 on the third crown and is cut to 2; Menge = OK + UK.
        {"jaw", 2, 2, {14, 15, 16}, 1, {{"Menge", 2}, {"OK", 2}}},
        // Q1 is held at 2, then 24 adds 1 to Menge (3) and Q2.
        {"quadrant", 3, 2, {14, 15, 16, 24}, 1, {{"Menge", 3}, {"Q1", 2}, {"Q2", 1}}},
        {"work", 4, 2, {14, 15, 16}, 1, {{"Menge", 2}}},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Neu();
        for (int I = 0; I < F.Zeilen; ++I)
            Zeile({{QStringLiteral("MaxMengeAuf"), F.Auf}, {QStringLiteral("MaxMenge"), F.X}});
        QList<Rec> Alle;
        for (int Zahn : F.Zaehne) {
            Rec R;
            R.Zahn = Zahn;
            Alle << R;
        }
        Saetze(Alle);
        Rechnen();
        for (const auto& [Name, Wert] : F.Erwartet)
            EXPECT_DOUBLE_EQ(Feld(Pos{}, Name), Wert) << Name;
    }
}

// The maximum is looked up under the row the line counted into; a key built
// without the private 200 or with 100 for "Nicht bei Abdingung" finds no row
// and the catalogue's cap would never apply.
TEST_F(LaborPositionenTest, AMaximumUnderAPrivateCostBearerOrADeviationKindCapsItsOwnRow)
{
    Zeile({{QStringLiteral("KoTr"), 2}, {QStringLiteral("Jumbo"), 9201}, {QStringLiteral("MaxMengeAuf"), 1}, {QStringLiteral("MaxMenge"), 1}});
    Zeile({{QStringLiteral("KoTr"), 2}, {QStringLiteral("Jumbo"), 9201}, {QStringLiteral("MaxMengeAuf"), 1}, {QStringLiteral("MaxMenge"), 1}});
    Rec Privat;
    Privat.KoTr = 2;
    Privat.Jumbo = 9201;
    Saetze({Privat});
    Rechnen();
    EXPECT_DOUBLE_EQ(Menge({1, QStringLiteral("1022"), 200}), 1);
    EXPECT_DOUBLE_EQ(Feld({1, QStringLiteral("1022"), 200}, "Menge14"), 1);

    Neu();
    Zeile({{QStringLiteral("FunAest"), 5}, {QStringLiteral("MaxMengeAuf"), 4}, {QStringLiteral("MaxMenge"), 1}});
    QList<Rec> Alle;
    for (int Zahn : {14, 15}) {
        Rec R;
        R.Zahn = Zahn;
        Alle << R;
        Rec Regel = Auf(Zahn, 0, 1);
        Regel.Planung = 10;  // the same code on level 1: no deviation
        Alle << Regel;
    }
    Saetze(Alle);
    Rechnen();
    EXPECT_DOUBLE_EQ(Menge(), 1);
}

// ---------------------------------------------------------------------------
// Row keys, price groups, exclusions, material.

TEST_F(LaborPositionenTest, RowKeysAndPriceGroupsFollowTheCostBearer)
{
    struct Fall {
        const char* Name;
        int KoTr;              // of the plan record: 1 statutory, 2 private
        bool DsWin;
        int Kostentraeger;     // of the line
        QVariant ZeilenPreis;
        int ZeilenKoTr, PreisGruppe;
    };
    const QList<Fall> Faelle = {
        {"statutory", 1, false, 0, QVariant(), 0, 3},
        {"statutory, private article", 1, false, 2, QVariant(), 2, 7},
        {"private", 2, false, 0, QVariant(), 200, 7},
        {"private, private article", 2, false, 2, QVariant(), 202, 7},
        {"private in the practice-system hand-over", 2, true, 0, QVariant(), 203, 7},
        {"statutory in the hand-over", 1, true, 0, QVariant(), 0, 3},
        {"the line's price group wins", 1, false, 0, 5, 0, 5},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Neu();
        S->ModusDsWin = F.DsWin;
        Felder Z{{QStringLiteral("Kostentraeger"), F.Kostentraeger}};
        if (F.KoTr == 2)
            Z << std::pair{QStringLiteral("KoTr"), QVariant(2)} << std::pair{QStringLiteral("Jumbo"), QVariant(9201)};
        if (F.ZeilenPreis.isValid())
            Z << std::pair{QStringLiteral("Preis"), F.ZeilenPreis};
        Zeile(Z);
        Rec R;
        R.KoTr = F.KoTr;
        R.Jumbo = F.KoTr == 2 ? 9201 : 9001;
        Saetze({R});
        Rechnen();
        const QList<Pos> Liste = Positionen();
        ASSERT_EQ(Liste.size(), 1) << Text(Liste).toStdString();
        EXPECT_EQ(Liste[0].KoTr, F.ZeilenKoTr);
        EXPECT_DOUBLE_EQ(Feld(Liste[0], "PreisGruppe"), F.PreisGruppe);
        EXPECT_DOUBLE_EQ(Feld(Liste[0], "FunAest"), 0);
    }
}

// 1/9332 is listed in GZSARTNOT.DB.
TEST_F(LaborPositionenTest, ExcludedArticlesGoOnlyWhenAStatutoryRowIsPresent)
{
    Zeile({{QStringLiteral("KoTr"), 2}, {QStringLiteral("Jumbo"), 9201}, {QStringLiteral("Nummer"), QStringLiteral("9332")}});
    Rec Privat;
    Privat.KoTr = 2;
    Privat.Jumbo = 9201;
    Saetze({Privat});
    Rechnen();
    EXPECT_DOUBLE_EQ(Menge({1, QStringLiteral("9332"), 200}), 1) << "no statutory row: kept";

    Zeile({});  // 1/1022 for the statutory crown on 15
    Rec Kasse;
    Kasse.Zahn = 15;
    Saetze({Kasse});
    Rechnen();
    EXPECT_EQ(Text(Positionen()), QStringLiteral("1/1022/0=1"));
}

TEST_F(LaborPositionenTest, MaterialRowsAreAddedOnlyWhenMissing)
{
    Buchungsfeld("LaborNr", QStringLiteral("7"));
    Zeile({});
    Saetze({Rec{}});
    auto Material = [&](int Ebene, int KoTr, int Liste, const char* Nummer, double Menge) {
        Anhaengen(QStringLiteral("Daruze"), QStringLiteral("GZSMaterial.db"),
                  {{QStringLiteral("BuchungsNr"), Buchung}, {QStringLiteral("PlanungNr"), Ebene},
                   {QStringLiteral("LaborNr"), QStringLiteral("7")}, {QStringLiteral("Kostentraeger"), KoTr},
                   {QStringLiteral("Liste"), Liste}, {QStringLiteral("Nummer"), QLatin1String(Nummer)},
                   {QStringLiteral("Menge"), Menge}});
    };
    Material(2, 0, 5, "M001", 3);
    Material(2, 2, 5, "M002", 2.5);
    Material(2, 0, 5, "M010", 0);      // nothing used
    Material(1, 0, 5, "M011", 4);      // another level
    Material(2, 0, 1, "1022", 9);      // already a position: it keeps its 1
    Rechnen();
    EXPECT_EQ(Text(Positionen()), QStringLiteral("1/1022/0=1 5/M001/0=3 5/M002/2=2.5"));
    EXPECT_DOUBLE_EQ(Feld({5, QStringLiteral("M001"), 0}, "PreisGruppe"), 3);
    EXPECT_DOUBLE_EQ(Feld({5, QStringLiteral("M002"), 2}, "PreisGruppe"), 7);
    EXPECT_DOUBLE_EQ(Feld({5, QStringLiteral("M002"), 2}, "FunAest"), 0);
}

// Jumbos of the listing: 96 "Ersatzzahn" counts teeth, 821 "Implantatkrone"
// prefabricated parts, 102 "Vollgusskrone (privat)" gold.
TEST_F(LaborPositionenTest, TheMaterialQuestionGetsTheCountersInItsOrder)
{
    QStringList Aufrufe;
    S->Dialoge.Registrieren(QStringLiteral("TdlgMaterial"),
                            [&Aufrufe] { return std::make_unique<MaterialDouble>(Aufrufe); });
    MatabfrageZeigen = true;
    auto Satz = [](int Zahn, int Jumbo, int Planung, int KoTr) {
        Rec R;
        R.Zahn = Zahn;
        R.Jumbo = Jumbo;
        R.Planung = Planung;
        R.KoTr = KoTr;
        return R;
    };
    Saetze({Satz(12, 96, 39, 1), Satz(45, 96, 39, 1), Satz(36, 821, 82, 1), Satz(17, 102, 10, 2)});
    S->SummenVeraltet = true;
    Rechnen();
    // Last positioned: 45, statutory, so the side is 0.
    EXPECT_EQ(Aufrufe, QStringList{QStringLiteral("%1|2|0,1,1,1|0|1,0,0,0||1").arg(Buchung)});
    EXPECT_FALSE(S->SummenVeraltet);

    Rechnen();
    EXPECT_EQ(Aufrufe.size(), 1) << "asked again although nothing changed";

    Neu();
    Aufrufe.clear();
    S->Dialoge.Registrieren(QStringLiteral("TdlgMaterial"),
                            [&Aufrufe] { return std::make_unique<MaterialDouble>(Aufrufe); });
    MatabfrageZeigen = false;
    Saetze({Satz(17, 102, 10, 2)});
    S->SummenVeraltet = true;
    Rechnen();
    S->ModusDsWin = true;
    S->SummenVeraltet = true;
    Rechnen();
    EXPECT_EQ(Aufrufe, (QStringList{QStringLiteral("%1|2|0,0,0,0|2|1,0,0,0||0").arg(Buchung),
                                    QStringLiteral("%1|2|0,0,0,0|3|1,0,0,0||0").arg(Buchung)}));

    // The findings level asks nothing, whatever its records count.
    Neu();
    Aufrufe.clear();
    S->Dialoge.Registrieren(QStringLiteral("TdlgMaterial"),
                            [&Aufrufe] { return std::make_unique<MaterialDouble>(Aufrufe); });
    MatabfrageZeigen = true;
    Rec Befund = Satz(12, 96, 39, 1);
    Befund.Ebene = 0;
    Saetze({Befund});
    EbeneSetzen(0);
    S->SummenVeraltet = true;
    Rechnen();
    EXPECT_TRUE(Aufrufe.isEmpty()) << Aufrufe.join(QLatin1Char(' ')).toStdString();
}

// ---------------------------------------------------------------------------
// The run around the expansion.

class LaborLaufTest : public LaborPositionenTest {
protected:
    struct Zustand {
        QString Datenbank, Index, MasterFelder;
        TDataSource* Master;
        QString PlanSuchIndex, TranslateIndex;
        TDataSource* PlanungMaster;
        QString PlanungFelder;
    };
    Zustand Jetzt()
    {
        return {S->tblTmpJumZeil.DatabaseName(), S->tblTmpJumZeil.IndexFieldNames(),
                S->tblTmpJumZeil.MasterFields(),  S->tblTmpJumZeil.MasterSource(),
                S->tblPlanSuch.IndexFieldNames(), S->tblTranslate.IndexFieldNames(),
                S->tblPlanung.MasterSource(),     S->tblPlanung.MasterFields()};
    }
    void Gleich(const Zustand& A, const Zustand& B)
    {
        EXPECT_EQ(A.Datenbank, B.Datenbank);
        EXPECT_EQ(A.Index, B.Index);
        EXPECT_EQ(A.MasterFelder, B.MasterFelder);
        EXPECT_EQ(A.Master, B.Master);
        EXPECT_EQ(A.PlanSuchIndex, B.PlanSuchIndex);
        EXPECT_EQ(A.TranslateIndex, B.TranslateIndex);
        EXPECT_EQ(A.PlanungMaster, B.PlanungMaster);
        EXPECT_EQ(A.PlanungFelder, B.PlanungFelder);
    }

    // The assistant's work copy of the jumbo lines in the temporary database.
    void Arbeitskopie()
    {
        TabelleNachbilden(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJumZeil.DB"), QStringLiteral("DuzozeZevu"));
    }
};

TEST_F(LaborLaufTest, WithTheAssistantOpenTheLinesComeFromItsWorkCopy)
{
    Zeile({});  // catalogue: 1/1022
    Arbeitskopie();
    Zeile({{QStringLiteral("Nummer"), QStringLiteral("0052")}, {QStringLiteral("Anzahl"), 4}},
          QStringLiteral("DuzozeZevu"));
    Saetze({Rec{}});
    if (!S->tblTmpJumZeil.Active())
        S->tblTmpJumZeil.Open();
    const Zustand Vorher = Jetzt();
    QWidget Assistent;
    dlgPruefAssi = &Assistent;
    S->SummenVeraltet = true;
    Rechnen();
    EXPECT_EQ(Text(Positionen()), QStringLiteral("1/0052/0=4"));
    Gleich(Jetzt(), Vorher);
    EXPECT_EQ(S->tblTmpJumZeil.DatabaseName(), QStringLiteral("VozevaRaved"));
    EXPECT_EQ(S->tblTmpJumZeil.MasterSource(), &S->dsTmpJumbo);
    EXPECT_EQ(S->tblTmpJumZeil.MasterFields(), QStringLiteral("Counter;KoTr;TeleskopPrivat"));
    EXPECT_FALSE(S->tblTPos.ControlsDisabled());
    EXPECT_FALSE(S->SummenVeraltet);
    EXPECT_FALSE(S->Anzeige.Sanduhr);

    dlgPruefAssi = nullptr;
    Rechnen();
    EXPECT_EQ(Text(Positionen()), QStringLiteral("1/1022/0=1"));
}

// The walk moves the plan cursor over every record of the level and the cost
// bearers along; the plan grids and the catalogue's jumbos follow once, when
// it is over, the plan cursor is back on the record it stood on and the jumbo
// cursor on the last record's jumbo (9002 on tooth 17 has no lines).
TEST_F(LaborLaufTest, ThePlanGridsFollowTheWalkOnceAndThePlanCursorComesBack)
{
    Zeile({});
    QList<Rec> Alle;
    for (int Zahn : {11, 12, 13, 14, 15, 16, 17, 21, 22, 23}) {
        Rec R;
        R.Zahn = Zahn;
        R.Jumbo = Zahn == 17 ? 9002 : 9001;
        Alle << R;
    }
    Saetze(Alle);
    // Without the practice run after it, whose own walk moves the jumbos too.
    Buchungsfeld("Praxis", false);
    S->tblPlanung.First();
    S->tblPlanung.MoveBy(2);
    ASSERT_EQ(S->tblPlanung.FieldByName(QStringLiteral("Zahn")).AsInteger(), 13);
    int Meldungen = 0;
    const auto Vorher = S->dsPlanung.OnDataChange;
    S->dsPlanung.OnDataChange = [&](TDataSource& D, const TField* F) {
        ++Meldungen;
        if (Vorher)
            Vorher(D, F);
    };
    Rechnen();
    S->dsPlanung.OnDataChange = Vorher;
    EXPECT_DOUBLE_EQ(Menge(), 9);
    EXPECT_EQ(S->tblPlanung.FieldByName(QStringLiteral("Zahn")).AsInteger(), 13);
    EXPECT_EQ(S->tblTmpJumbo.FieldByName(QStringLiteral("Counter")).AsInteger(), 9001) << "the last record's jumbo";
    EXPECT_GE(Meldungen, 1) << "the grids catch up with the walk";
    EXPECT_LE(Meldungen, 2) << "not once per record";
    for (const TDataSet* T : {static_cast<const TDataSet*>(&S->tblPlanung), static_cast<const TDataSet*>(&S->tblTmpJumbo),
                              static_cast<const TDataSet*>(&GzsDB->tblKoTr)})
        EXPECT_FALSE(T->ControlsDisabled()) << T->DisplayName().toStdString();
}

TEST_F(LaborLaufTest, AnExceptionInTheExpansionStillRestoresEveryCursor)
{
    Zeile({});
    Saetze({Rec{}});
    if (!S->tblTmpJumZeil.Active())
        S->tblTmpJumZeil.Open();
    const Zustand Vorher = Jetzt();
    QWidget Assistent;
    Arbeitskopie();
    Zeile({}, QStringLiteral("DuzozeZevu"));
    dlgPruefAssi = &Assistent;
    S->SummenVeraltet = true;
    S->tblTPos.BeforePost = [](TDataSet&) { throw Exception(QStringLiteral("Platte voll")); };
    EXPECT_THROW(Rechnen(), Exception);
    S->tblTPos.BeforePost = nullptr;
    Gleich(Jetzt(), Vorher);
    EXPECT_TRUE(S->tblTmpJumZeil.Active());
    EXPECT_FALSE(S->tblTPos.ControlsDisabled());
    EXPECT_FALSE(S->tblPlanung.ControlsDisabled());
    EXPECT_FALSE(S->tblTmpJumbo.ControlsDisabled());
    EXPECT_FALSE(GzsDB->tblKoTr.ControlsDisabled());
    EXPECT_EQ(KatalogMerkerVon(*S), nullptr);
    EXPECT_FALSE(S->SummenVeraltet);
    EXPECT_FALSE(S->Anzeige.Sanduhr);
}

TEST_F(LaborLaufTest, TheFieldsOfTheLaboratoryPositionsAreDeclaredInTheirOrder)
{
    Rechnen();
    TTable& T = S->tblTPos;
    ASSERT_EQ(T.FieldCount(), 55);
    EXPECT_EQ(T.Fields(0).FieldName(), QStringLiteral("Liste"));
    EXPECT_EQ(T.Fields(3).FieldName(), QStringLiteral("Menge"));
    EXPECT_EQ(T.Fields(8).FieldName(), QStringLiteral("FunAest"));
    EXPECT_EQ(T.Fields(10).FieldName(), QStringLiteral("Menge11"));
    EXPECT_EQ(T.Fields(41).FieldName(), QStringLiteral("Menge48"));
    EXPECT_EQ(T.Fields(54).FieldName(), QStringLiteral("UKSpanneAbzug"));
    EXPECT_EQ(T.FieldByName(QStringLiteral("Menge")).DisplayFormat, QStringLiteral("0,.00"));
    EXPECT_EQ(T.FieldByName(QStringLiteral("Menge")).EditFormat, QStringLiteral("0.00"));
}

// Each run starts from empty positions, whatever the table was left in: a
// row left in insert state is dropped unwritten, a range goes, and the rows
// of the run before do not add up with this run's. The table stays open on
// its file in between.
TEST_F(LaborLaufTest, EveryRunStartsFromEmptyPositionsWhateverTheTableWasLeftIn)
{
    Zeile({});
    Saetze({Rec{}});
    Rechnen();
    TTempTable& T = S->tblTPos;
    const QString Erste = Text(Positionen());
    ASSERT_EQ(Erste, QStringLiteral("1/1022/0=1"));
    const QString Datei = T.TableName();

    T.SetRange({7}, {7});
    T.Append();
    T.FieldByName(QStringLiteral("Liste")).SetAsInteger(7);
    T.FieldByName(QStringLiteral("Nummer")).SetAsString(QStringLiteral("X"));
    T.FieldByName(QStringLiteral("KoTr")).SetAsInteger(0);
    T.FieldByName(QStringLiteral("Menge")).SetAsFloat(1);
    Rechnen();
    EXPECT_TRUE(T.Active());
    EXPECT_EQ(T.State(), dsBrowse);
    EXPECT_EQ(T.TableName(), Datei);
    EXPECT_EQ(Text(Positionen()), Erste);

    // Closed (as the screen leaves it when it lets go of its tables): opened
    // and filled all the same.
    T.Close();
    Rechnen();
    EXPECT_EQ(Text(Positionen()), Erste);
}

// Three records count into one row per article: each row is written once,
// as one insert, when the walk is done (a row posted at every count went
// through an insert and an update per line); a row whose count came to
// nothing is not written at all.
TEST_F(LaborLaufTest, EachRowIsWrittenOnceAndARowOfNothingNever)
{
    Zeile({});
    Zeile({{QStringLiteral("Nummer"), QStringLiteral("1023")}, {QStringLiteral("Anzahl"), 0}});
    Zeile({{QStringLiteral("Nummer"), QStringLiteral("1024")}, {QStringLiteral("MaxMengeAuf"), 4},
           {QStringLiteral("MaxMenge"), 2}});
    QList<Rec> Alle;
    for (int Zahn : {14, 15, 16}) {
        Rec R;
        R.Zahn = Zahn;
        Alle << R;
    }
    Saetze(Alle);
    TGeschriebeneZeilen Geschrieben(S->tblTPos, {QStringLiteral("Liste"), QStringLiteral("Nummer"), QStringLiteral("KoTr")});
    Rechnen();
    EXPECT_EQ(Text(Positionen()), QStringLiteral("1/1022/0=3 1/1024/0=2"));
    EXPECT_EQ(Geschrieben.Text().toStdString(), "1/1022/0: insert; 1/1024/0: insert");
}

// A level of 48 records: catalogue lines are read by key and range only, so
// lines of other jumbos cost nothing.
TEST_F(LaborLaufTest, ALevelOfFortyEightRecordsReadsTheCatalogueByKeyOnly)
{
    Zeile({});
    Zeile({{QStringLiteral("JeZKQAM"), 5}, {QStringLiteral("Nummer"), QStringLiteral("0701")}});
    QList<Rec> Alle;
    for (int Q = 1; Q <= 4; ++Q)
        for (int N = 1; N <= 8; ++N) {
            Rec R;
            R.Zahn = Q * 10 + N;
            Alle << R;
        }
    for (int I = 0; I < 16; ++I)
        Alle << Auf(Alle[I].Zahn, 18);
    Saetze(Alle);
    TTable Zeilen;
    Zeilen.SetDatabaseName(QStringLiteral("VozevaRaved"));
    Zeilen.SetTableName(QStringLiteral("GZSJumZeil.DB"));
    Zeilen.Open();
    Zeilen.ResetRowsRead();
    Rechnen();
    const int64_t Vorher = Zeilen.RowsRead();
    for (int I = 0; I < 300; ++I)
        Zeile({{QStringLiteral("Jumbo"), 9002}});  // a jumbo no record uses
    Zeilen.ResetRowsRead();
    Rechnen();
    // The first run also opens the cursors; the second reads no more with
    // 300 lines more in the catalogue.
    EXPECT_LE(Zeilen.RowsRead(), Vorher);
    EXPECT_LT(Vorher, 263) << "as many as the whole catalogue";
    EXPECT_DOUBLE_EQ(Menge(), 32);
    // Every anchor carries group 0, itself a span group, so each anchor ends
    // the span the one before opened: 8 spans per jaw, A x 8 = 8.
    EXPECT_DOUBLE_EQ(Menge({1, QStringLiteral("0701"), 0}), 8);
    EXPECT_EQ(S->SpannenZaehler[0], 8);
    EXPECT_EQ(S->SpannenZaehler[1], 8);
}

// ---------------------------------------------------------------------------
// Export codes. Symbol 10 "K" has the codes K / K, symbol 12 "VK" KM / KV
// (GZSEXPORT.DB); practice cost bearer 2 is private (ZAGZSKOTR.DB).

class ExportKuerzelTest : public LaborPositionenTest {
protected:
    // Export and ExportKasse of the record (level, tooth, group).
    QString Code(int Ebene, int Zahn, int Gruppe = 0)
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSPlanung.db"));
        T.Open();
        if (!T.Locate(QStringLiteral("Buchung;PlanungNr;Zahn;Gruppe"), QVariantList{Buchung, Ebene, Zahn, Gruppe}, 0))
            return QStringLiteral("?");
        return T.FieldByName(QStringLiteral("Export")).AsString() + QLatin1Char('|') +
               T.FieldByName(QStringLiteral("ExportKasse")).AsString();
    }
    Rec Anker(int Zahn, int Ebene = 2, int Planung = 10, int KoTrPraxis = 1)
    {
        Rec R;
        R.Zahn = Zahn;
        R.Ebene = Ebene;
        R.Planung = Planung;
        R.KoTrPraxis = KoTrPraxis;
        return R;
    }
    Rec Verblockung(int Zahn, int Ebene = 2)
    {
        Rec R = Auf(Zahn, 18, Ebene);
        R.Planung = 100;
        return R;
    }
};

TEST_F(ExportKuerzelTest, CodesFollowTheLevelAndThePracticeCostBearer)
{
    struct Fall {
        const char* Name;
        int Ebene, Planung, KoTrPraxis;
        QString Erwartet;  // Export|ExportKasse
    };
    const QList<Fall> Faelle = {
        {"findings level 0", 0, 12, 1, QStringLiteral("|")},
        {"tooth-cross findings 100", 100, 12, 1, QStringLiteral("|")},
        {"standard care, statutory", 1, 12, 1, QStringLiteral("KM|KM")},
        {"standard care, private", 1, 12, 2, QStringLiteral("KV|KV")},
        {"therapy, statutory", 2, 12, 1, QStringLiteral("KM|")},
        {"therapy, private", 2, 12, 2, QStringLiteral("KV|")},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Neu();
        EbeneSetzen(F.Ebene);
        Saetze({Anker(14, F.Ebene, F.Planung, F.KoTrPraxis)});
        S->ExportKuerzelSetzen();
        EXPECT_EQ(Code(F.Ebene, 14), F.Erwartet);
    }
}

// The span marks in the order the HKP cross shows the teeth: 18 to 11, 21 to
// 28 above, 48 to 41, 31 to 38 below, so the leading mark sits on the left end.
TEST_F(ExportKuerzelTest, SpansInEveryQuadrantAreMarkedInWalkOrder)
{
    QList<Rec> Alle;
    for (int Zahn : {14, 16, 24, 26, 34, 36, 44, 46})
        Alle << Anker(Zahn) << Verblockung(Zahn);
    Alle << Anker(15) << Anker(25);  // anchors without splinting stay plain
    Saetze(Alle);
    S->ExportKuerzelSetzen();
    EXPECT_EQ(Code(2, 16), QStringLiteral("-K|-K"));
    EXPECT_EQ(Code(2, 14), QStringLiteral("K-|K-"));
    EXPECT_EQ(Code(2, 24), QStringLiteral("-K|-K"));
    EXPECT_EQ(Code(2, 26), QStringLiteral("K-|K-"));
    EXPECT_EQ(Code(2, 46), QStringLiteral("-K|-K"));
    EXPECT_EQ(Code(2, 44), QStringLiteral("K-|K-"));
    EXPECT_EQ(Code(2, 34), QStringLiteral("-K|-K"));
    EXPECT_EQ(Code(2, 36), QStringLiteral("K-|K-"));
    EXPECT_EQ(Code(2, 15), QStringLiteral("K|"));
}

TEST_F(ExportKuerzelTest, AThirdAnchorOpensANewSpanAndPrivateMarksArePlus)
{
    Saetze({Anker(14, 2, 12, 2), Verblockung(14), Anker(16, 2, 12, 2), Verblockung(16), Anker(17, 2, 12, 2),
            Verblockung(17)});
    S->ExportKuerzelSetzen();
    EXPECT_EQ(Code(2, 17), QStringLiteral("+KV|+KV"));
    EXPECT_EQ(Code(2, 16), QStringLiteral("KV+|KV+"));
    EXPECT_EQ(Code(2, 14), QStringLiteral("+KV|+KV"));
}

// A span left open at the end of the upper jaw does not run on into the
// lower: the first mark there opens a span again.
TEST_F(ExportKuerzelTest, AnOpenSpanEndsWithItsJaw)
{
    Saetze({Anker(14), Verblockung(14), Anker(16), Verblockung(16), Anker(17), Verblockung(17), Anker(46),
            Verblockung(46), Anker(44), Verblockung(44)});
    S->ExportKuerzelSetzen();
    EXPECT_EQ(Code(2, 14), QStringLiteral("-K|-K"));  // the upper jaw's open end
    EXPECT_EQ(Code(2, 46), QStringLiteral("-K|-K"));
    EXPECT_EQ(Code(2, 44), QStringLiteral("K-|K-"));
}

// The pass looks up the symbols and cost bearers of a level once each, but
// leaves the symbol, export, cost-bearer and plan cursors where looking up
// every record in turn leaves them: on the last symbol found (symbol 100
// "VBL" has no export row, so it moves the symbol cursor only), the last
// cost bearer of a record with codes, and the anchor the span pass visited
// last (in the order 18 to 11, 21 to 28, 48 to 41, 31 to 38).
TEST_F(ExportKuerzelTest, ThePassLeavesTheCursorsWhereLookingUpEveryRecordLeavesThem)
{
    struct Fall {
        const char* Name;
        QList<Rec> Saetze;
        int Symbol;
        QString Export;
        int KoTrPraxis;
        int PlanZahn, PlanGruppe;
    };
    const QList<Fall> Faelle = {
        {"the last record's symbol and cost bearer were met before",
         {Anker(14, 2, 12, 2), Anker(16, 2, 10, 1), Anker(25, 2, 12, 2)}, 12, QStringLiteral("VK"), 2, 25, 0},
        {"a symbol without codes last", {Anker(14, 2, 10, 1), Anker(15, 2, 12, 2), Anker(16, 2, 100, 1)}, 100,
         QStringLiteral("VK"), 2, 14, 0},
        {"a symbol with codes after one without", {Anker(14, 2, 100, 2), Anker(15, 2, 10, 1), Anker(16, 2, 100, 2)},
         100, QStringLiteral("K"), 1, 14, 0},
        {"a span in the upper jaw, a plain anchor below",
         {Anker(14, 2, 12, 2), Verblockung(14), Anker(16, 2, 10, 1), Verblockung(16), Anker(34, 2, 10, 1),
          Anker(45, 2, 10, 1)},
         12, QStringLiteral("VK"), 2, 34, 0},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Neu();
        Saetze(F.Saetze);
        S->ExportKuerzelSetzen();
        EXPECT_EQ(S->tblJumSym.FieldByName(QStringLiteral("Counter")).AsInteger(), F.Symbol);
        EXPECT_EQ(S->tblExport.FieldByName(QStringLiteral("Symbol")).AsString(), F.Export);
        EXPECT_EQ(GzsDB->tblKoTrPraxis.FieldByName(QStringLiteral("Counter")).AsInteger(), F.KoTrPraxis);
        EXPECT_EQ(S->tblPlanSuch.FieldByName(QStringLiteral("Zahn")).AsInteger(), F.PlanZahn);
        EXPECT_EQ(S->tblPlanSuch.FieldByName(QStringLiteral("Gruppe")).AsInteger(), F.PlanGruppe);
        EXPECT_FALSE(S->tblJumSym.ControlsDisabled());
    }
}

// Every costing run sets the codes again; a record whose codes stay as they
// are is not written, so a run that changes nothing commits nothing to the
// plan file. Span marks come out the same on every run.
TEST_F(ExportKuerzelTest, ARepeatedRunWritesOnlyTheRecordsWhoseCodesChange)
{
    Saetze({Anker(14), Verblockung(14), Anker(16), Verblockung(16), Anker(15), Anker(25, 2, 12)});
    S->ExportKuerzelSetzen();
    int Posts = 0;
    S->tblPlanSuch.BeforePost = [&Posts](TDataSet& D) {
        if (D.FieldByName(QStringLiteral("Zahn")).AsInteger() % 10 == 5)
            ++Posts;
    };
    struct Lauf {
        const char* Name;
        int KoTrPraxis25;
        int Posts;
        QString Code25;
    };
    const Lauf Laeufe[] = {{"unchanged", 1, 0, QStringLiteral("KM|")},
                           {"tooth 25 private", 2, 1, QStringLiteral("KV|")},
                           {"again unchanged", 2, 0, QStringLiteral("KV|")}};
    for (const Lauf& L : Laeufe) {
        SCOPED_TRACE(L.Name);
        {
            TTable T;
            T.SetDatabaseName(QStringLiteral("Daruze"));
            T.SetTableName(QStringLiteral("GZSPlanung.db"));
            T.Open();
            ASSERT_TRUE(T.Locate(QStringLiteral("Buchung;PlanungNr;Zahn;Gruppe"), QVariantList{Buchung, 2, 25, 0}, 0));
            T.Edit();
            T.FieldByName(QStringLiteral("KoTrPraxis")).SetAsInteger(L.KoTrPraxis25);
            T.Post();
        }
        Posts = 0;
        S->ExportKuerzelSetzen();
        EXPECT_EQ(Posts, L.Posts);
        EXPECT_EQ(Code(2, 25), L.Code25);
        EXPECT_EQ(Code(2, 15), QStringLiteral("K|"));
        EXPECT_EQ(Code(2, 16), QStringLiteral("-K|-K"));
        EXPECT_EQ(Code(2, 14), QStringLiteral("K-|K-"));
    }
    S->tblPlanSuch.BeforePost = nullptr;
}

// A half-written set of codes would reach the HKP print as if complete: the
// pass is one transaction, and its failure is shown once while the costing
// goes on.
TEST_F(ExportKuerzelTest, AFailedPostLeavesTheCodesOfTheLastCompleteRunAndTheCostingGoesOn)
{
    Zeile({});
    Saetze({Anker(14, 2, 12, 1), Anker(15, 2, 12, 1)});
    Rechnen();
    ASSERT_EQ(Code(2, 14), QStringLiteral("KM|"));
    ASSERT_EQ(Code(2, 15), QStringLiteral("KM|"));
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSPlanung.db"));
        T.Open();
        for (T.First(); !T.Eof(); T.Next()) {
            T.Edit();
            T.FieldByName(QStringLiteral("KoTrPraxis")).SetAsInteger(2);
            T.Post();
        }
    }
    int Posts = 0;
    S->tblPlanSuch.BeforePost = [&Posts](TDataSet&) {
        if (++Posts == 2)
            throw EDatabaseError(QStringLiteral("Datensatz gesperrt"));
    };
    Rechnen();
    S->tblPlanSuch.BeforePost = nullptr;
    EXPECT_EQ(Code(2, 14), QStringLiteral("KM|"));
    EXPECT_EQ(Code(2, 15), QStringLiteral("KM|"));
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts()[0].contains(QStringLiteral("Exportkürzel"))) << MsgTexts()[0].toStdString();
    EXPECT_TRUE(MsgTexts()[0].contains(QStringLiteral("Datensatz gesperrt")));
    EXPECT_EQ(MsgLog().last().Caption, QStringLiteral("Warnung"));
    EXPECT_EQ(Text(Positionen()), QStringLiteral("1/1022/0=2"));
    EXPECT_EQ(S->tblPlanSuch.IndexFieldNames(), QStringLiteral("Buchung;PlanungNr;Zahn;Gruppe"));

    Rechnen();
    EXPECT_EQ(Code(2, 14), QStringLiteral("KV|"));
    EXPECT_EQ(Code(2, 15), QStringLiteral("KV|"));
}

// ---------------------------------------------------------------------------
// Legend pictures.

class LegendeTest : public LaborPositionenTest {
protected:
    QMap<int, QImage> Legende(int Ebene)
    {
        QMap<int, QImage> Bilder;
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSLegende.db"));
        T.Open();
        for (T.First(); !T.Eof(); T.Next()) {
            if (T.FieldByName(QStringLiteral("Buchung")).AsInteger() != Buchung ||
                T.FieldByName(QStringLiteral("PlanungNr")).AsInteger() != Ebene)
                continue;
            const QByteArray Bytes = dynamic_cast<TBlobField&>(T.FieldByName(QStringLiteral("Bild"))).Bytes();
            Bilder[T.FieldByName(QStringLiteral("Planung")).AsInteger()] = DecodeBmp(Bytes).Image;
        }
        return Bilder;
    }
    // The catalogue's symbol stops drawing a legend.
    void OhneLegende(int JumSym)
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("VozevaRaved"));
        T.SetTableName(QStringLiteral("GZSJumSym.DB"));
        T.Open();
        ASSERT_TRUE(T.Locate(QStringLiteral("Counter"), JumSym, 0));
        T.Edit();
        T.FieldByName(QStringLiteral("DrawLegende")).SetAsBoolean(false);
        T.Post();
    }
    Rec Symbol(int Zahn, int Jumbo, int Planung, int Ebene = 2)
    {
        Rec R;
        R.Zahn = Zahn;
        R.Jumbo = Jumbo;
        R.Planung = Planung;
        R.Ebene = Ebene;
        return R;
    }
};

// Jumbo 9001 draws symbol 10 (top view 101), 9002 symbol 20 (201), jumbo 4
// the models (-4, no legend), jumbo 1101 the metal base (110, DrawAs 2, a
// picture for x1 only).
TEST_F(LegendeTest, OneRowPerSymbolFromItsFirstToothRecord)
{
    Saetze({Symbol(14, 9001, 10), Symbol(24, 9001, 10), Symbol(1, 9002, 20), Symbol(15, 4, -4),
            Symbol(16, 1101, 110)});
    Rechnen();
    const QMap<int, QImage> Bilder = Legende(2);
    EXPECT_EQ(Bilder.keys(), (QList<int>{10, 110}));
    EXPECT_EQ(Bilder[10].size(), QSize(81, 57)) << "the picture of tooth 14";
    EXPECT_EQ(Bilder[110].size(), QSize(350, 358)) << "DrawAs 2 draws tooth 16 as 11";

    // The host moves the current folder into the test tree; the picture goes
    // beside the test program, where it outlives the test.
    const QString Ordner = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("costing_screens"));
    QDir().mkpath(Ordner);
    QImage Blatt(450, 360, QImage::Format_RGB32);
    Blatt.fill(Qt::white);
    {
        QPainter Maler(&Blatt);
        Maler.drawImage(0, 0, Bilder[10]);
        Maler.drawImage(90, 0, Bilder[110]);
    }
    EXPECT_TRUE(Blatt.save(Ordner + QStringLiteral("/legende.png")));
}

// The run deletes the level's legend before it draws it anew; a run that
// fails between the two once left the level without a legend.
TEST_F(LegendeTest, ARunThatFailsOnTheWayLeavesTheLegendItFound)
{
    Saetze({Symbol(14, 9001, 10), Symbol(24, 9001, 10)});
    Rechnen();
    const QMap<int, QImage> Vorher = Legende(2);
    ASSERT_EQ(Vorher.keys(), (QList<int>{10}));
    // Another tab on top: the picture changes, so the run must write it.
    Settings.GZSFarbe = 0x0000FF;
    S->Anzeige.AktiveSeite = TPlanSeite::tshZahnschemaPhoto;
    TTable& Legendenzeilen = S->tblLegende;
    Legendenzeilen.BeforePost = [](TDataSet&) { throw Exception(QStringLiteral("Platte voll")); };
    EXPECT_THROW(Rechnen(), Exception);
    Legendenzeilen.BeforePost = nullptr;
    if (Legendenzeilen.State() != dsBrowse)
        Legendenzeilen.Cancel();
    const QMap<int, QImage> Nachher = Legende(2);
    ASSERT_EQ(Nachher.keys(), Vorher.keys());
    EXPECT_EQ(Nachher[10], Vorher[10]);
    // The next run draws it as before.
    Rechnen();
    EXPECT_EQ(Legende(2).keys(), (QList<int>{10}));
}

// A run over an unchanged plan finds every picture as it was and writes no
// legend at all; the rows of the symbols the next run no longer draws go,
// those of other levels and bookings stay.
TEST_F(LegendeTest, ARepeatedRunWritesOnlyTheLegendRowsThatChange)
{
    Saetze({Symbol(14, 9001, 10), Symbol(16, 1101, 110), Symbol(14, 9001, 10, 3)});
    EbeneSetzen(3);
    Rechnen();
    EbeneSetzen(2);
    Rechnen();
    const QMap<int, QImage> Vorher = Legende(2);
    ASSERT_EQ(Vorher.keys(), (QList<int>{10, 110}));
    ASSERT_EQ(Legende(3).keys(), (QList<int>{10}));

    TTable& Legendenzeilen = S->tblLegende;
    int Schreiben = 0;
    Legendenzeilen.BeforePost = [&Schreiben](TDataSet&) { ++Schreiben; };
    Legendenzeilen.BeforeDelete = [&Schreiben](TDataSet&) { ++Schreiben; };
    Rechnen();
    EXPECT_EQ(Schreiben, 0);
    EXPECT_EQ(Legende(2), Vorher);

    // The metal base leaves the plan; then the crown's symbol stops drawing
    // a legend.
    {
        TTable P;
        P.SetDatabaseName(QStringLiteral("Daruze"));
        P.SetTableName(QStringLiteral("GZSPlanung.db"));
        P.Open();
        ASSERT_TRUE(P.Locate(QStringLiteral("Zahn"), 16, {}));
        P.Delete();
    }
    S->tblPlanung.Refresh();
    Rechnen();
    EXPECT_EQ(Schreiben, 1);
    EXPECT_EQ(Legende(2).keys(), (QList<int>{10}));
    ASSERT_NO_FATAL_FAILURE(OhneLegende(10));
    Rechnen();
    EXPECT_TRUE(Legende(2).isEmpty());
    EXPECT_EQ(Legende(3).keys(), (QList<int>{10})) << "another level keeps its legend";
    Legendenzeilen.BeforePost = nullptr;
    Legendenzeilen.BeforeDelete = nullptr;
}

TEST_F(LegendeTest, QuadrantsTwoAndThreeShowTheMirrorImages)
{
    Saetze({Symbol(14, 9001, 10, 2), Symbol(24, 9001, 10, 3), Symbol(44, 9001, 10, 4), Symbol(34, 9001, 10, 5)});
    QImage Bild[4];
    for (int Ebene = 2; Ebene <= 5; ++Ebene) {
        EbeneSetzen(Ebene);
        Rechnen();
        const QMap<int, QImage> Bilder = Legende(Ebene);
        ASSERT_TRUE(Bilder.contains(10)) << Ebene;
        Bild[Ebene - 2] = Bilder[10].convertToFormat(QImage::Format_RGB32);
    }
    EXPECT_EQ(Bild[1], Bild[0].mirrored(true, false));
    EXPECT_EQ(Bild[3], Bild[2].mirrored(true, false));
    EXPECT_NE(Bild[0], Bild[1]);
}

TEST_F(LegendeTest, TransparentPixelsShowTheBackgroundOfTheTabOnTop)
{
    Saetze({Symbol(14, 9001, 10)});
    Settings.GZSFarbe = 0x0000FF;  // red as 0x00BBGGRR
    S->Anzeige.AktiveSeite = TPlanSeite::tshZahnschemaPhoto;
    Rechnen();
    QImage Bild = Legende(2)[10];
    ASSERT_FALSE(Bild.isNull());
    EXPECT_EQ(QColor(Bild.pixel(0, Bild.height() - 1)), QColor(255, 0, 0));

    S->Anzeige.AktiveSeite = TPlanSeite::tshZahnkreuz;
    Rechnen();
    Bild = Legende(2)[10];
    EXPECT_EQ(QColor(Bild.pixel(0, Bild.height() - 1)), ColorToQColor(clWindow));
}

// The run keeps the pictures it has drawn for the next runs; a picture the
// catalogue changes meanwhile shows at the next run.
TEST_F(LegendeTest, APictureChangedInTheCatalogueShowsAtTheNextRun)
{
    Saetze({Symbol(14, 9001, 10)});
    Rechnen();
    ASSERT_EQ(Legende(2)[10].size(), QSize(81, 57));
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSSYMBOLE.DB"));
        T.SetIndexFieldNames(QStringLiteral("JumSym;Zahn"));
        T.Open();
        ASSERT_TRUE(T.FindKey({101, 14}));
        QImage Gruen(20, 10, QImage::Format_RGB32);
        Gruen.fill(Qt::green);
        Gruen.setPixel(0, 9, qRgb(255, 255, 255));  // the colour that does not draw
        T.Edit();
        ZipBitmapToBlob(TBitmap(Gruen, pf24bit), dynamic_cast<TBlobField&>(T.FieldByName(QStringLiteral("Symbol"))), true);
        T.Post();
    }
    Rechnen();
    const QImage Nachher = Legende(2)[10];
    ASSERT_EQ(Nachher.size(), QSize(20, 10));
    EXPECT_EQ(QColor(Nachher.pixel(10, 5)), QColor(Qt::green));
}

TEST_F(LegendeTest, NoLegendWhenTheSymbolSaysSo)
{
    Saetze({Symbol(14, 9001, 10)});
    ASSERT_NO_FATAL_FAILURE(OhneLegende(10));
    Rechnen();
    EXPECT_TRUE(Legende(2).isEmpty());
}
