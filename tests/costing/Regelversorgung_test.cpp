// The standard-care engine on a copy of the demonstration data folder: the
// subsidy rows, the rule status and, in a take-over, the level-1 records it
// places through the catalogue's translations, with every question asked.
#include "tests/costing/RegelversorgungFixture.h"

#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "costing/Regelversorgung.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "plan/TdlgImportWahl.h"
#include "plan/TdlgRVJumboAuswahl.h"
#include "tests/support/MsgScript.h"

#include "lib/kalvorutil/data/TDBGrid.h"

#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTest>

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

using namespace RVTest;

// ---------------------------------------------------------------------------
// The findings cases

struct Fall {
    const char* Name;
    QList<std::pair<int, QString>> Befund;
    QStringList Zeilen;               // without take-over
    QString Status;
    QStringList Ebene1;               // with take-over
    QStringList Protokoll = {};       // with take-over
    QStringList Fenster = {};         // dialogs with take-over
    QStringList Antworten = {};       // answers in the take-over, in order
    QStringList ZeilenUebernahme = {};  // when they differ from Zeilen
    QString StatusUebernahme = {};
};

const QString ImportWahl = S("TdlgImportWahl");

// Each expected row below is derived from the rules by hand; the slots run
// 18..11, 21..28, 38..31, 41..48.
const QList<Fall>& Faelle()
{
    static const QList<Fall> F = {
        // 15 between 16 and 14: "2.1" (1/4), members 16, 15, 14; the
        // visible ones 15 and 14 each add "2.7".
        {"2.1 single gap",
         {{15, S("f")}},
         {S("2.1 1 [15] OK1 UK0 W0 A0"), S("2.7 2 [15,14] OK2 UK0 W0 A0")},
         S("16:21 15:21 14:21"),
         {S("14|KM|1|1|111"), S("15|BM|1|1|211"), S("16|K|1|1|101")},
         {},
         {ImportWahl}},
        // 12, 11, 21, 22: four-unit front gap between 13 and 23. The run of
        // four opens the removable rules, but a jaw whose only missing teeth
        // are the four incisors is left to the bridges.
        {"2.4 front gap",
         {{12, S("f")}, {11, S("f")}, {21, S("f")}, {22, S("f")}},
         {S("2.4 1 [13-23] OK1 UK0 W0 A0"), S("2.7 6 [13-23] OK6 UK0 W0 A0")},
         S("13:24 12:24 11:24 21:24 22:24 23:24"),
         {S("11|BM|1|1|211"), S("12|BM|1|1|211"), S("13|KM|1|1|111"), S("21|BM|1|1|211"), S("22|BM|1|1|211"),
          S("23|KM|1|1|111")},
         {},
         {ImportWahl}},
        // 14, 13 and the closed gap 12 (x with ")("): three-unit gap lowered
        // to "2.2"; 12 gets nothing; "x" brings the interim question.
        {"3-unit gap with gap closure",
         {{14, S("f")}, {13, S("f")}, {12, S("x")}, {12, S(")(")}},
         {S("2.2 1 [14-12] OK1 UK0 W0 A0"), S("2.7 4 [15,14,13,11] OK4 UK0 W0 A0")},
         S("15:23 14:23 13:23 12:23 11:23"),
         {S("11|KM|1|1|111"), S("13|BM|1|1|211"), S("14|BM|1|1|211"), S("15|KM|1|1|111")},
         {S("Soll in der Regelversorgung eine Interimsversorgung geplant werden ?")},
         {ImportWahl},
         {S("No")}},
        // 17, 16: "2.2" 17-16 (counter 2). 13, 12 and the closed 11: no
        // three-unit "2.2" 13-11 at the counter 2; at 12 a two-unit "2.1"
        // 12-11 (closure) with 13 as its first member. Four missing teeth
        // in runs of two stay below the removable rules.
        {"counter limits of the 3-unit gap",
         {{17, S("f")}, {16, S("f")}, {13, S("f")}, {12, S("f")}, {11, S("x")}, {11, S(")(")}},
         {S("2.1 1 [12-11] OK1 UK0 W0 A0"), S("2.2 1 [17-16] OK1 UK0 W0 A0"),
          S("2.7 4 [15,13,12,21] OK4 UK0 W0 A0")},
         S("18:22 17:22 16:22 15:22 13:22 12:22 11:22 21:22"),
         {S("12|BM|1|1|211"), S("13|KM|1|1|111"), S("15|KM|1|1|111"), S("16|B|1|1|201"), S("17|B|1|1|201"),
          S("18|K|1|1|101"), S("21|KM|1|1|111")},
         {S("Soll in der Regelversorgung eine Interimsversorgung geplant werden ?")},
         {ImportWahl},
         {S("No")}},
        // 15: "2.1" with 16 and 14 (counter 1); 13, 12, 11 then make a
        // three-unit "2.3" whose first abutment 14 already belongs to the
        // bridge: it takes status 23 but no second crown and no second "2.7".
        {"3-unit gap next to a bridge's abutment",
         {{15, S("f")}, {13, S("f")}, {12, S("f")}, {11, S("f")}},
         {S("2.1 1 [15] OK1 UK0 W0 A0"), S("2.3 1 [13-11] OK1 UK0 W0 A0"),
          S("2.7 6 [15,14,13,12,11,21] OK6 UK0 W0 A0")},
         S("16:21 15:21 14:23 13:23 12:23 11:23 21:23"),
         {S("11|BM|1|1|211"), S("12|BM|1|1|211"), S("13|BM|1|1|211"), S("14|KM|1|1|111"), S("15|BM|1|1|211"),
          S("16|K|1|1|101"), S("21|KM|1|1|111")},
         {},
         {ImportWahl}},
        // 16: "2.1" ending at slot 3; 14 two slots on shares 15: "2.5" (a)
        // over 14 and 13.
        {"2.5 variant a",
         {{16, S("f")}, {14, S("f")}},
         {S("2.1 1 [16] OK1 UK0 W0 A0"), S("2.5 1 [14] OK1 UK0 W0 A0"), S("2.7 3 [15,14,13] OK3 UK0 W0 A0")},
         S("17:21 16:21 15:21 14:25 13:25"),
         {S("13|KM|1|1|111"), S("14|BM|1|1|211"), S("15|KM|1|1|111"), S("16|B|1|1|201"), S("17|K|1|1|101")},
         {},
         {ImportWahl}},
        // 22 alone, then present 23, missing 24 and 25, present 26: "2.5"
        // (b) over 21 and 22; 24-25 a two-unit "2.2" from 23 to 26.
        {"2.5 variant b",
         {{22, S("f")}, {24, S("f")}, {25, S("f")}},
         {S("2.2 1 [24-25] OK1 UK0 W0 A0"), S("2.5 1 [22] OK1 UK0 W0 A0"),
          S("2.7 5 [21,22,23,24,25] OK5 UK0 W0 A0")},
         S("21:25 22:25 23:22 24:22 25:22 26:22"),
         {S("21|KM|1|1|111"), S("22|BM|1|1|211"), S("23|KM|1|1|111"), S("24|BM|1|1|211"), S("25|BM|1|1|211"),
          S("26|K|1|1|101")},
         {},
         {ImportWahl}},
        // 41, then present 42, missing 43, present 44, missing 45 and 46,
        // present 47: "2.5" (c) on 41 (members 31, 41) and on 43 (members
        // 31 to 43); 45-46 a two-unit "2.2" from 44 to 47.
        {"2.5 variant c",
         {{41, S("f")}, {43, S("f")}, {45, S("f")}, {46, S("f")}},
         {S("2.2 1 [45-46] OK0 UK1 W0 A0"), S("2.5 2 [41,43] OK0 UK2 W0 A0"),
          S("2.7 7 [31,41,42,43,44] OK0 UK7 W0 A0")},
         S("31:25 41:25 42:25 43:25 44:22 45:22 46:22 47:22"),
         {S("31|KM|1|1|111"), S("41|BM|1|1|211"), S("42|KM|1|1|111"), S("43|BM|1|1|211"), S("44|KM|1|1|111"),
          S("45|B|1|1|201"), S("46|B|1|1|201"), S("47|K|1|1|101")},
         {},
         {ImportWahl}},
        // Quadrant 1: "DP" on the distal abutment 16 of the gap 15 gives
        // "2.6" on 14 and "OD" there, which the catalogue cannot translate.
        {"rest test quadrant 1",
         {{15, S("f")}, {16, S("DP")}},
         {S("2.1 1 [15] OK1 UK0 W0 A0"), S("2.6 1 [14] OK1 UK0 W0 A0"), S("2.7 2 [15,14] OK2 UK0 W0 A0")},
         S("16:21 15:21 14:21"),
         {S("14|KM|1|1|111"), S("15|BM|1|1|211"), S("16|K|1|1|101")},
         {S("BEEP"), S("Das Regelversorgungs-Kürzel >OD< auf Zahn >14< ist nicht vorhanden !|Bitte wählen Sie im "
                       "folgenden Dialog die dazu passende Planung")},
         {S("TdlgRVJumboAuswahl"), ImportWahl}},
        // Quadrant 2: the first abutment in slot order (24) is mesial; its
        // "DP" gives "2.6" and "OM" on the distal abutment 26.
        {"rest test quadrant 2",
         {{25, S("f")}, {24, S("DP")}},
         {S("2.1 1 [25] OK1 UK0 W0 A0"), S("2.6 1 [26] OK1 UK0 W0 A0"), S("2.7 2 [24,25] OK2 UK0 W0 A0")},
         S("24:21 25:21 26:21"),
         {S("24|KM|1|1|111"), S("25|BM|1|1|211"), S("26|OM|1|1|981"), S("26|K|1|2|101")},
         {},
         {ImportWahl}},
        // Quadrant 3: "DP" on the mesial abutment 34 (after the gap in slot
        // order) gives "2.6" and "OM" on the distal abutment 36.
        {"rest test quadrant 3",
         {{35, S("f")}, {34, S("DP")}},
         {S("2.1 1 [35] OK0 UK1 W0 A0"), S("2.6 1 [36] OK0 UK1 W0 A0"), S("2.7 1 [34] OK0 UK1 W0 A0")},
         S("36:21 35:21 34:21"),
         {S("34|KM|1|1|111"), S("35|B|1|1|201"), S("36|K|1|1|101"), S("36|OM|1|2|981")},
         {},
         {ImportWahl}},
        // Quadrant 4 as quadrant 2: the first abutment in slot order (44)
        // is mesial; its "DP" gives "2.6" and "OM" on the distal abutment 46.
        {"rest test quadrant 4",
         {{45, S("f")}, {44, S("DP")}},
         {S("2.1 1 [45] OK0 UK1 W0 A0"), S("2.6 1 [46] OK0 UK1 W0 A0"), S("2.7 1 [44] OK0 UK1 W0 A0")},
         S("44:21 45:21 46:21"),
         {S("44|KM|1|1|111"), S("45|B|1|1|201"), S("46|OM|1|1|981"), S("46|K|1|2|101")},
         {},
         {ImportWahl}},
        // Midline order: 21 (visible: "1.1", "1.3"), 16 ("1.1"), then 34
        // ("kw", visible) in the lower jaw: one class from both jaws.
        {"crowns ww and kw, two jaws",
         {{21, S("ww")}, {16, S("ww")}, {34, S("kw")}},
         {S("1.1 3 [21,16,34] OK2 UK1 W0 A0"), S("1.3 2 [21,34] OK1 UK1 W0 A0")},
         S("16:11 21:13 34:13"),
         {S("16|K|1|1|101"), S("21|KM|1|1|111"), S("34|KM|1|1|111")},
         {},
         {ImportWahl, ImportWahl}},
        // 13 "sw" visible, 36 "pw", 47 "sw" not visible.
        {"implant and partial crowns",
         {{13, S("sw")}, {47, S("sw")}, {36, S("pw")}},
         {S("1.2 1 [36] OK0 UK1 W0 A0"), S("1.3 1 [13] OK1 UK0 W0 A0"), S("7.1 2 [13,47] OK1 UK1 W0 A0")},
         S("13:13 36:12 47:11"),
         {S("13|SV|1|1|831"), S("36|PK|1|1|131"), S("47|S|1|1|821")}},
        // Posts: "wwk" on 14 answered Yes adds the optional crown, "wwg" on
        // 46 answered No; "rw" only places a root cap; the telescope message
        // comes once for 13 and 44.
        {"posts, root cap and telescopes",
         {{14, S("wwk")}, {46, S("wwg")}, {25, S("rw")}, {13, S("tw")}, {44, S("tw")}},
         {S("1.4 1 [14] OK1 UK0 W0 A0"), S("1.5 1 [46] OK0 UK1 W0 A0")},
         S("14:14 46:15"),
         {S("14|STK|1|1|911"), S("14|KM|1|2|111"), S("25|WK|1|1|901"), S("46|STG|1|1|921")},
         {S("BEEP"), S("Bitte planen Sie die befundeten erneuerungsbedürftigen Teleskope manuell !"),
          S("Soll für den Stift auf Zahn : 14|eine Krone geplant werden ?"),
          S("Soll für den Stift auf Zahn : 46|eine Krone geplant werden ?")},
         {ImportWahl},
         {S("Yes"), S("No")},
         {S("1.1 1 [14] OK1 UK0 W1 A1"), S("1.3 1 [14] OK1 UK0 W1 A1"), S("1.4 1 [14] OK1 UK0 W0 A0"),
          S("1.5 1 [46] OK0 UK1 W0 A0")},
         S("14:13 46:15")},
        // "NORV" vetoes the missing tooth 15 and the crown on 11.
        {"NORV",
         {{15, S("f")}, {15, S("NORV")}, {11, S("ww")}, {11, S("NORV")}},
         {},
         S("15:100 11:100"),
         {}},
        // Ten different codes in the upper jaw: the take-over is refused,
        // the rows are computed all the same.
        {"scope check",
         {{18, S("r")}, {18, S("t")}, {17, S("b")}, {17, S("k")}, {16, S("e")}, {16, S("DP")}, {28, S("NORV")},
          {11, S("ww")}, {12, S("kw")}, {13, S("pw")}},
         {S("1.1 2 [11,12] OK2 UK0 W0 A0"), S("1.2 1 [13] OK1 UK0 W0 A0"), S("1.3 2 [11,12] OK2 UK0 W0 A0")},
         S("13:12 12:13 11:13 28:100"),
         {},
         {S("BEEP"), S("Zu der von Ihnen eingegebenen Befundsituation im Oberkiefer|kann keine automatische "
                       "Regelversorgung erstellt werden.|Bitte planen Sie manuell.")}},
    };
    return F;
}

TEST_F(RegelversorgungTest, FindingsCasesGiveRowsStatusAndStandardCare)
{
    for (const Fall& C : Faelle()) {
        SCOPED_TRACE(C.Name);
        NeueBuchung();
        Befund(C.Befund);

        Z->RegelversorgungErstellen(false);
        EXPECT_EQ(Zeilen(), C.Zeilen);
        EXPECT_EQ(Status(), C.Status);
        EXPECT_TRUE(Saetze().isEmpty());
        EXPECT_TRUE(MsgLog().isEmpty()) << Protokoll().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(Z->Dialoge.Aufrufe.isEmpty());

        for (const QString& A : C.Antworten)
            ExpectQuestion(A);
        Z->RegelversorgungErstellen(true);
        EXPECT_EQ(Zeilen(), C.ZeilenUebernahme.isEmpty() ? C.Zeilen : C.ZeilenUebernahme);
        EXPECT_EQ(Status(), C.StatusUebernahme.isEmpty() ? C.Status : C.StatusUebernahme);
        EXPECT_EQ(Saetze(), C.Ebene1);
        EXPECT_EQ(Protokoll(), C.Protokoll);
        EXPECT_EQ(Z->Dialoge.Aufrufe, C.Fenster);
        if (InBearbeitung(Z->tblBuchung))
            Z->tblBuchung.Cancel();
        TestResponder().Reset();
    }
}

TEST_F(RegelversorgungTest, WholeJawPlanningsCountTheirJumbosClass)
{
    // Jumbo 1101 names the class "3.1"; once per jaw with 1/14, in the
    // records' tooth order (-1 before 1).
    PlanSaetzeEinfuegen(Buchung, {{1, 1, 110, 1101, 20}, {1, -1, 110, 1101, 20}});
    Z->RegelversorgungErstellen(false);
    EXPECT_EQ(Zeilen(), QStringList{S("3.1 2 [UK,OK] OK1 UK1 W0 A0")});
    // A planning on level 2 does not count while level 1 is shown.
    NeueBuchung();
    PlanSaetzeEinfuegen(Buchung, {{2, 1, 110, 1101, 20}});
    Z->RegelversorgungErstellen(false);
    EXPECT_TRUE(Zeilen().isEmpty());
}

// ---------------------------------------------------------------------------
// Findings tests and row updates

TEST_F(RegelversorgungTest, MissingToothTests)
{
    struct Z_ {
        QList<QString> Codes;
        bool Fehlt, Schluss;
    };
    const QList<Z_> Tabelle = {
        {{S("f")}, true, false},
        {{S("x")}, true, false},
        {{S("f"), S("rw")}, false, false},
        {{S("x"), S("r")}, false, false},
        {{S("f"), S("tw")}, false, false},
        {{S("f"), S("t")}, false, false},
        {{S("x"), S(")(")}, true, true},
        {{S("ix")}, true, false},
        {{S("i")}, true, false},
        {{S("ew")}, true, false},
        {{S("bw")}, true, false},
        {{S("a")}, true, false},          // absent as the only record
        {{S("a"), S("e")}, false, false},  // not the only one
        {{S("f"), S("NORV")}, false, false},
        {{S("F")}, true, false},           // codes compare without case
        {{}, false, false},
    };
    int Zahn = 11;
    for (const Z_& T : Tabelle) {
        QList<std::pair<int, QString>> B;
        for (const QString& C : T.Codes)
            B << std::pair{Zahn, C};
        if (!B.isEmpty()) {
            // Symbols by the lower-case code; the record keeps the code as written.
            QList<PlanSatzDaten> D;
            for (const auto& [Z0, C] : B) {
                const auto [Sym, J] = BefundSymbole().value(C.toLower() == S("f") ? S("f") : C);
                D << PlanSatzDaten{0, Z0, Sym, J, 15, C};
            }
            PlanSaetzeEinfuegen(Buchung, D);
        }
        EXPECT_EQ(Z->ZahnFehlt(Zahn), T.Fehlt) << T.Codes.join(S(",")).toStdString();
        EXPECT_EQ(Z->LueckeGeschlossen(Zahn), T.Schluss) << T.Codes.join(S(",")).toStdString();
        Zahn = Zahn % 10 == 8 ? Zahn + 3 : Zahn + 1;
    }
    // Outside the tooth numbers nothing is missing: the sentinel 99.
    EXPECT_FALSE(Z->ZahnFehlt(99));
    TRegelversorgung R(*Z);
    EXPECT_EQ(R.Zahn(34), 99);
    EXPECT_EQ(R.Zahn(-1), 99);
    EXPECT_EQ(R.Status(34), 99);
}

TEST_F(RegelversorgungTest, CountsOfMissingTeeth)
{
    // 18, 17, 16 missing; 15 closed; 28 missing with 27 present.
    Befund({{18, S("f")}, {17, S("f")}, {16, S("f")}, {15, S("x")}, {15, S(")(")}, {28, S("f")}});
    EXPECT_EQ(Z->FehlendeZaehneZaehlen(11, 18), 3);  // 16, 17 and 18 (its 17 is missing); not the closure
    EXPECT_EQ(Z->FehlendeZaehneZaehlen(21, 28), 0);  // 28 without its 27
    EXPECT_TRUE(Z->AlleZaehneFehlen(15, 18));
    EXPECT_FALSE(Z->AlleZaehneFehlen(14, 18));
    EXPECT_EQ(Z->FreiendLaenge(18, 14), 4);
    EXPECT_EQ(Z->FreiendLaenge(18, 17), 2);
    EXPECT_EQ(Z->FreiendLaenge(28, 24), 1);
    EXPECT_EQ(Z->FreiendLaenge(17, 14), 0);  // no wisdom tooth
    EXPECT_EQ(Z->FreiendLaenge(18, 19), 0);
    // Per-jaw figures of a run: missing count without the closure, present
    // count less every missing tooth, longest run without closures.
    Z->RegelversorgungErstellen(false);
    EXPECT_EQ(Z->RVLauf.Fehlend[0], 3);
    EXPECT_EQ(Z->RVLauf.Vorhanden[0], 11);
    EXPECT_EQ(Z->RVLauf.LaengsteLuecke[0], 3);
    EXPECT_EQ(Z->RVLauf.Vorhanden[1], 16);
}

TEST_F(RegelversorgungTest, RowUpdates)
{
    auto Z_ = [&](const char* K, const char* T, int Zahn, double Q, double Max) {
        Z->FestzuschussZeileSetzen(S(K), S(T), Zahn, Q, Max);
    };
    // Tooth list: a contained text leaves it unchanged.
    Z_("2.7", "11", 11, 1, 99);
    Z_("2.7", "12", 12, 1, 99);
    Z_("2.7", "11", 11, 1, 99);
    Z_("2.7", "13", 13, 1, 99);
    // Once per jaw with 1/1: both jaws give 2.
    Z_("5.1", "OK", 11, 1, 1);
    Z_("5.1", "OK", 12, 1, 1);
    Z_("5.1", "UK", 31, 1, 1);
    // Optional: declined, and an optional quantity.
    Z_("4.6", "", 13, -1, 99);
    Z_("4.8", "44", 44, -11, 99);
    Z_("4.8", "45", 45, -11, 99);
    EXPECT_EQ(Zeilen(), QStringList({S("2.7 4 [11,12,13] OK4 UK0 W0 A0"), S("4.6 0 [] OK-1 UK0 W1 A0"),
                                     S("4.8 2 [44,45] OK0 UK2 W1 A2"), S("5.1 2 [OK,UK] OK1 UK1 W0 A0")}));

    // A manual row takes no plain quantity; an optional mark still sets
    // Wahlpos and may zero it.
    Manuell(S("2.1"), 3);
    Z_("2.1", "15", 15, 1, 4);
    EXPECT_EQ(Zeilen()[0], S("2.1 3 [16] OK0 UK0 W0 A0"));
    Z_("2.1", "15", 15, -1, 4);
    EXPECT_EQ(Zeilen()[0], S("2.1 0 [] OK-1 UK0 W1 A0"));
}

// ---------------------------------------------------------------------------
// Keeping rows between runs

TEST_F(RegelversorgungTest, AnsweredOptionalRowsDoNotGrowOverRuns)
{
    Befund({{14, S("wwk")}, {21, S("ww")}});
    ExpectQuestion(S("Yes"), S("Stift auf Zahn : 14"));
    Z->RegelversorgungErstellen(true);
    EXPECT_EQ(Zeilen()[0], S("1.1 2 [21,14] OK2 UK0 W1 A1"));
    Z->RegelversorgungErstellen(false);
    const QStringList NachZweitem = Zeilen();
    EXPECT_EQ(NachZweitem[0], S("1.1 2 [21,14] OK2 UK0 W1 A1"));
    for (int i = 0; i < 120; ++i)
        Z->RegelversorgungErstellen(false);
    EXPECT_EQ(Zeilen(), NachZweitem);
    // A declined answer stays declined.
    NeueBuchung();
    Befund({{15, S("wwk")}});
    ExpectQuestion(S("No"));
    Z->RegelversorgungErstellen(true);
    Z->FestzuschussZeileSetzen(S("4.6"), QString(), 15, -1, 99);
    for (int i = 0; i < 3; ++i)
        Z->RegelversorgungErstellen(false);
    EXPECT_EQ(Zeilen(), QStringList({S("1.4 1 [15] OK1 UK0 W0 A0"), S("4.6 0 [] OK-1 UK0 W1 A0")}));
}

TEST_F(RegelversorgungTest, ShareZeroDeletesEveryRowAlsoManualAndAnsweredOnes)
{
    Befund({{15, S("f")}});
    Manuell(S("2.1"), 3);
    Manuell(S("4.5"), 0, -1, true);
    Z->RegelversorgungErstellen(false);
    EXPECT_EQ(Zeilen(), QStringList({S("2.1 3 [16] OK0 UK0 W0 A0"), S("2.7 2 [15,14] OK2 UK0 W0 A0"),
                                     S("4.5 0 [] OK-1 UK0 W1 A0")}));
    Anteil(0);
    Z->RegelversorgungErstellen(false);
    EXPECT_TRUE(Zeilen().isEmpty());
    // Nothing else ran: no alignment, no status.
    EXPECT_EQ(Status(), QString());
    // With a share again the engine starts afresh: no hand-made row is left.
    Anteil(50);
    Z->RegelversorgungErstellen(false);
    EXPECT_EQ(Zeilen(), QStringList({S("2.1 1 [15] OK1 UK0 W0 A0"), S("2.7 2 [15,14] OK2 UK0 W0 A0")}));
    ExpectNothingAsked();
}

TEST_F(RegelversorgungTest, ChangedFindingsDropEveryRowAndATakeOverRebuildsOptionalOnes)
{
    Manuell(S("2.1"), 3);
    Manuell(S("4.5"), 0, -1, true);
    Z->FestzuschussZeileSetzen(S("4.6"), S("13"), 13, -11, 99);
    // Without take-over the optional row stays; with it, it goes.
    Z->RegelversorgungErstellen(false);
    EXPECT_EQ(Zeilen().size(), 3);
    Z->RegelversorgungErstellen(true);
    EXPECT_EQ(Zeilen(), QStringList({S("2.1 3 [16] OK0 UK0 W0 A0"), S("4.5 0 [] OK-1 UK0 W1 A0")}));
    Z->BefundGeaendert = true;
    Z->RegelversorgungErstellen(false);
    EXPECT_TRUE(Zeilen().isEmpty());
    EXPECT_FALSE(Z->BefundGeaendert);
}

// ---------------------------------------------------------------------------
// Interim question

TEST_F(RegelversorgungTest, InterimQuestionOnlyOnceAndOnlyWithTakeOver)
{
    Befund({{15, S("x")}});
    Z->RegelversorgungErstellen(false);
    EXPECT_TRUE(Z->tblBuchung.FieldByName(S("Interims")).IsNull());
    ExpectQuestion(S("Yes"), S("Interimsversorgung"));
    Z->RegelversorgungErstellen(true);
    EXPECT_TRUE(InBearbeitung(Z->tblBuchung));
    EXPECT_EQ(Z->tblBuchung.FieldByName(S("Interims")).AsInteger(), 1);
    Z->tblBuchung.Post();
    TestResponder().Reset();
    Z->RegelversorgungErstellen(true);
    EXPECT_TRUE(MsgLog().isEmpty());
    // Without "X" the booking still records that it was looked at.
    NeueBuchung();
    Befund({{15, S("f")}});
    Z->RegelversorgungErstellen(true);
    EXPECT_EQ(Z->tblBuchung.FieldByName(S("Interims")).AsInteger(), 0);
    EXPECT_FALSE(Z->tblBuchung.FieldByName(S("Interims")).IsNull());
    Z->tblBuchung.Cancel();
}

TEST_F(RegelversorgungTest, ScopeCheckInTheLowerJawStillAsksTheInterimQuestion)
{
    Befund({{38, S("r")}, {38, S("t")}, {37, S("b")}, {37, S("k")}, {36, S("e")}, {36, S("DP")}, {48, S("NORV")},
            {31, S("ww")}, {32, S("kw")}, {33, S("pw")}, {41, S("x")}});
    ExpectQuestion(S("No"), S("Interimsversorgung"));
    Z->RegelversorgungErstellen(true);
    EXPECT_EQ(Protokoll(),
              QStringList({S("BEEP"),
                           S("Zu der von Ihnen eingegebenen Befundsituation im Unterkiefer|kann keine automatische "
                             "Regelversorgung erstellt werden.|Bitte planen Sie manuell."),
                           S("Soll in der Regelversorgung eine Interimsversorgung geplant werden ?")}));
    EXPECT_TRUE(Saetze().isEmpty());
    EXPECT_FALSE(Zeilen().isEmpty());
    Z->tblBuchung.Cancel();
}

// ---------------------------------------------------------------------------
// Alignment along bridges

TEST_F(RegelversorgungTest, AlignmentRenewsPonticsAndCrownsForwardOnly)
{
    Befund({{13, S("kw")}, {12, S("b")}, {11, S("b")}, {23, S("bw")}, {24, S("k")}, {28, S("bw")}, {38, S("b")},
            {34, S("bw")}, {33, S("b")}, {32, S("k")}, {16, S("k")}, {15, S("bw")}, {18, S("bw")}, {17, S("k")}});
    Z->BrueckenBefundAngleichen();
    const QStringList Erwartet = {
        // 11 and 12 become pontics to be renewed (jumbo 3041, symbol 304).
        S("11|BW|0|1|3041"), S("12|BW|0|1|3041"), S("13|kw|0|1|801"),
        // 16 before 15 in slot order stays "k".
        S("15|bw|0|1|3041"), S("16|k|0|1|3031"),
        // The crown rule starts at the second slot: "k" 17 after "bw" 18 stays.
        S("17|k|0|1|3031"), S("18|bw|0|1|3041"),
        // 24 after "bw" 23 becomes a crown to be renewed (jumbo 801).
        S("23|bw|0|1|3041"), S("24|KW|0|1|801"),
        // 28 is the upper jaw's last slot: 38 stays.
        S("28|bw|0|1|3041"),
        // Lower jaw (slots 38..31): the pontic rule only; "k" 32 after "BW" 33 stays.
        S("32|k|0|1|3031"), S("33|BW|0|1|3041"), S("34|bw|0|1|3041"), S("38|b|0|1|3021")};
    EXPECT_EQ(Saetze(0), Erwartet);
    TTable T;
    T.SetDatabaseName(S("Daruze"));
    T.SetTableName(S("GZSPlanung.db"));
    T.Open();
    ASSERT_TRUE(T.Locate(S("Buchung;Zahn"), QVariantList{Buchung, 12}, {}));
    EXPECT_EQ(T.FieldByName(S("Planung")).AsInteger(), 304);
    EXPECT_EQ(T.FieldByName(S("Defekt")).AsInteger(), 1);
    EXPECT_EQ(Z->tblPlanSuch.IndexFieldNames(), S("Buchung;PlanungNr;Zahn;Gruppe"));
    EXPECT_EQ(Z->tblSuchJumbo.IndexFieldNames(), S("Counter"));
}

TEST_F(RegelversorgungTest, AlignmentWithoutTheCatalogueJumboChangesOnlyTheCode)
{
    TTable J;
    J.SetDatabaseName(S("VozevaRaved"));
    J.SetTableName(S("GZSJumbo.DB"));
    J.Open();
    ASSERT_TRUE(J.Locate(S("Counter"), 3041, {}));
    J.Edit();
    J.FieldByName(S("Planung")).SetAsString(S("BWX"));
    J.Post();
    Befund({{13, S("kw")}, {12, S("b")}});
    Z->BrueckenBefundAngleichen();
    EXPECT_EQ(Saetze(0), QStringList({S("12|BW|0|1|3021"), S("13|kw|0|1|801")}));
}

// ---------------------------------------------------------------------------
// Span ends

TEST_F(RegelversorgungTest, SpanEndsOnlyInTheHandOverMode)
{
    // Crowns 16 and 14 with the pontic 15; 47 with pontic 48 at the jaw's end.
    PlanSaetzeEinfuegen(Buchung, {{1, 16, 10, 101, 0, S("K")}, {1, 15, 20, 201, 2, S("B")},
                                  {1, 14, 10, 101, 0, S("K")}});
    Z->SpannenEndenSetzen(1);
    EXPECT_EQ(Saetze().size(), 3);
    Z->ModusDsWin = true;
    Z->SpannenEndenSetzen(1);
    Z->SpannenEndenSetzen(1);
    EXPECT_EQ(Saetze(), QStringList({S("14|K|0|1|101"), S("14||0|2|221"), S("15|B|0|1|201"), S("16|K|0|1|101"),
                                     S("16||0|2|221")}));
    EXPECT_EQ(Z->tblPlanSuch.IndexFieldNames(), S("Buchung;PlanungNr;Zahn;Gruppe"));
}

TEST_F(RegelversorgungTest, SpanEndsWithoutTheUnderscoreJumboDoNothing)
{
    TTable J;
    J.SetDatabaseName(S("VozevaRaved"));
    J.SetTableName(S("GZSJumbo.DB"));
    J.Open();
    ASSERT_TRUE(J.Locate(S("Counter"), 221, {}));
    J.Edit();
    J.FieldByName(S("Planung")).SetAsString(S("__"));
    J.Post();
    PlanSaetzeEinfuegen(Buchung, {{1, 16, 10, 101, 0, S("K")}, {1, 15, 20, 201, 2, S("B")},
                                  {1, 14, 10, 101, 0, S("K")}});
    Z->ModusDsWin = true;
    Z->SpannenEndenSetzen(1);
    EXPECT_EQ(Saetze().size(), 3);
}

// ---------------------------------------------------------------------------
// Take-over offer

class FKPosDouble : public TFKPosDialog {
public:
    explicit FKPosDouble(QStringList& L) : Log(L) {}
    void SetCaption(const QString& Text) override { Log << Text; }
    int ShowModal() override { return mrOk; }
    QStringList& Log;
};

TEST_F(RegelversorgungTest, TakeOverOfferOnLevelOne)
{
    QStringList Titel;
    Z->Dialoge.Registrieren(S("TfrmFKPos"), [&] { return std::make_unique<FKPosDouble>(Titel); });
    Z->Anzeige.cbPlanungNr.Items = {S("Befund\t0"), S("Regelversorgung\t1")};
    Befund({{15, S("f")}});

    // Level 2: nothing.
    EbeneSetzen(2);
    Z->RegelversorgungUebernehmen();
    ExpectNothingAsked();
    EbeneSetzen(1);

    // No: the rows without take-over, the allowance window, the costing run.
    ExpectQuestion(S("No"), S("übernehmen"));
    Z->RegelversorgungUebernehmen();
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(Titel, QStringList{S("Bitte die Festzuschüsse für die Regelversorgung überprüfen !")});
    EXPECT_TRUE(Calls.contains(S("SummenBerechnen")));
    EXPECT_TRUE(Saetze().isEmpty());
    EXPECT_EQ(Zeilen().size(), 2);
    TestResponder().Reset();

    // Declined for these findings: not offered again, at a later open too,
    // while the findings stay as they were.
    Z->RegelversorgungUebernehmen();
    ExpectNothingAsked();

    // Yes, once the findings changed: the standard care on level 1.
    Z->BefundGeaendert = true;
    ExpectQuestion(S("Yes"), S("übernehmen"));
    Z->RegelversorgungUebernehmen();
    EXPECT_EQ(Saetze(), QStringList({S("14|KM|1|1|111"), S("15|BM|1|1|211"), S("16|K|1|1|101")}));
    EXPECT_EQ(Z->Zusatz, QStringList({S("16:101"), S("15:211"), S("14:111")}));
    TestResponder().Reset();

    // Unchanged findings with level-1 records: nothing is asked.
    Z->RegelversorgungUebernehmen();
    ExpectNothingAsked();

    // Changed findings: the records of the earlier take-over go, a record
    // placed by hand stays.
    PlanSaetzeEinfuegen(Buchung, {{1, 21, 10, 102, 0, S("K")}});
    Befund({{15, S("NORV")}});
    Z->BefundGeaendert = true;
    ExpectQuestion(S("Yes"), S("übernehmen"));
    Z->RegelversorgungUebernehmen();
    EXPECT_EQ(Saetze(), QStringList{S("21|K|0|1|102")});
    EXPECT_FALSE(Z->BefundGeaendert);
}

TEST_F(RegelversorgungTest, TakeOverOfferWithoutShare)
{
    Befund({{15, S("f")}});
    ExpectQuestion(S("Yes"), S("übernehmen"));
    Z->RegelversorgungUebernehmen();
    ASSERT_EQ(Saetze().size(), 3);
    TestResponder().Reset();
    // Without a share: no offer; changed findings drop the standard care.
    Anteil(0);
    Z->BefundGeaendert = true;
    Calls.clear();
    Z->RegelversorgungUebernehmen();
    ExpectNothingAsked();
    EXPECT_TRUE(Saetze().isEmpty());
    EXPECT_EQ(Calls, QStringList{S("SummenBerechnen")});
    EXPECT_FALSE(Z->BefundGeaendert);
}

// ---------------------------------------------------------------------------
// Translation

class UebersetzungTest : public RegelversorgungTest {
protected:
    void SetUp() override
    {
        RegelversorgungTest::SetUp();
        Z->RVLauf.Uebernahme = true;
    }
    void Uebersetzen(int Zahn, const char* Code) { Z->RVKuerzelUebersetzen(Zahn, S(Code)); }
    int Uebersetzungen(const QString& Schluessel)
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSTRANSLATE.DB"));
        T.Open();
        int N = 0;
        for (T.First(); !T.Eof(); T.Next())
            N += T.FieldByName(S("Export")).AsString() == Schluessel;
        return N;
    }
    void TranslateFeld(int Counter, const char* Feld, const QVariant& Wert)
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSTRANSLATE.DB"));
        T.Open();
        ASSERT_TRUE(T.Locate(S("Counter"), Counter, {}));
        T.Edit();
        T.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        T.Post();
    }
};

TEST_F(UebersetzungTest, NothingWithoutTakeOverOrWhenTheCodeIsThere)
{
    Z->RVLauf.Uebernahme = false;
    Uebersetzen(16, "K");
    EXPECT_TRUE(Saetze().isEmpty());
    Z->RVLauf.Uebernahme = true;
    Uebersetzen(16, "K");
    Uebersetzen(16, "K");
    EXPECT_EQ(Saetze(), QStringList{S("16|K|1|1|101")});
    // The offer of optional positions only for the placed record.
    EXPECT_EQ(Z->Zusatz, QStringList{S("16:101")});
    EXPECT_TRUE(Z->SummenVeraltet);
    ExpectNothingAsked();
    EXPECT_TRUE(Z->Dialoge.Aufrufe.isEmpty());
    EXPECT_EQ(Z->tblTranslate.IndexFieldNames(), S("Export;DSdefault"));
}

TEST_F(UebersetzungTest, PlacedRecordCarriesTheHandOverCostBearers)
{
    Z->ImportKoTr = 7;
    Z->ImportKoTrPraxis = 9;
    PlanSaetzeEinfuegen(Buchung, {{1, 16, 90, 901, 14, S("WK")}});
    Uebersetzen(16, "K");
    TTable T;
    T.SetDatabaseName(S("Daruze"));
    T.SetTableName(S("GZSPlanung.db"));
    T.Open();
    ASSERT_TRUE(T.Locate(S("Buchung;Zahn;Jumbo"), QVariantList{Buchung, 16, 101}, {}));
    EXPECT_EQ(T.FieldByName(S("KoTr")).AsInteger(), 7);
    EXPECT_EQ(T.FieldByName(S("KoTrPraxis")).AsInteger(), 9);
    EXPECT_EQ(T.FieldByName(S("ZahnIndex")).AsInteger(), 2);
    EXPECT_EQ(T.FieldByName(S("Gruppe")).AsInteger(), 0);
    EXPECT_EQ(T.FieldByName(S("Planung")).AsInteger(), 10);
    EXPECT_EQ(T.FieldByName(S("PlanungNr")).AsInteger(), 1);
    EXPECT_EQ(T.FieldByName(S("Defekt")).AsInteger(), 0);
}

TEST_F(UebersetzungTest, MissingCodeIsChosenOnceAndStored)
{
    // Cancel skips this code on this tooth only.
    Uebersetzen(14, "OD");
    EXPECT_TRUE(Saetze().isEmpty());
    EXPECT_EQ(Uebersetzungen(S("_OD")), 0);
    EXPECT_EQ(Protokoll(), QStringList({S("BEEP"), S("Das Regelversorgungs-Kürzel >OD< auf Zahn >14< ist nicht "
                                                     "vorhanden !|Bitte wählen Sie im folgenden Dialog die dazu "
                                                     "passende Planung")}));
    Uebersetzen(16, "K");
    EXPECT_EQ(Saetze(), QStringList{S("16|K|1|1|101")});

    // OK: the jumbo the dialog left current becomes the code's default row.
    QString Titel, Symbol;
    Z->Dialoge.Registrieren(S("TdlgRVJumboAuswahl"), [&] {
        auto F = std::make_unique<TdlgRVJumboAuswahl>(&GzsDB->dsGruppe, &GzsDB->dsJumSymb, &GzsDB->dsJumbo);
        return std::make_unique<TFensterDialog<TdlgRVJumboAuswahl>>(std::move(F), [&](TdlgRVJumboAuswahl& D) {
            Titel = D.windowTitle();
            Symbol = D.pnlSymbol->isHidden() ? QString() : D.lblSymbol->text();
            WaehleSymbol(16, 98, 981);
            return int(mrOk);
        });
    });
    TestResponder().Reset();
    Uebersetzen(14, "OD");
    EXPECT_EQ(Titel, S("Regelversorgungs-Auswahl für Zahn >14<"));
    EXPECT_EQ(Symbol, S("OD"));
    EXPECT_EQ(Uebersetzungen(S("_OD")), 1);
    EXPECT_EQ(Saetze(), QStringList({S("14|OM|1|1|981"), S("16|K|1|1|101")}));
    // The second tooth finds the stored row.
    TestResponder().Reset();
    Titel.clear();
    Uebersetzen(24, "OD");
    EXPECT_TRUE(Titel.isEmpty());
    ExpectNothingAsked();
    EXPECT_EQ(Uebersetzungen(S("_OD")), 1);

    // The chosen row is the code's default: a further row for the code,
    // added later in the catalogue, brings no pick list.
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSTRANSLATE.DB"));
        T.Open();
        ASSERT_TRUE(T.Locate(S("Export"), S("_OD"), {}));
        EXPECT_EQ(T.FieldByName(S("DSdefault")).AsInteger(), 1);
        T.Append();
        const std::pair<const char*, QVariant> Felder[] = {
            {"Export", S("_OD")}, {"DSdefault", 0}, {"Planung", S("K")}, {"Jumbo", S("K")}, {"JumboCounterRef", 101},
            {"AufBefund", 0},     {"AufPlanung", 1}, {"Privat", 0}};
        for (const auto& [Feld, Wert] : Felder)
            T.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        T.Post();
    }
    Z->tblTranslate.Refresh();
    TestResponder().Reset();
    Uebersetzen(26, "OD");
    EXPECT_TRUE(Z->Dialoge.Aufrufe.filter(S("TdlgImportWahl")).isEmpty()) << Z->Dialoge.Aufrufe.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(Saetze().contains(S("26|OM|1|1|981"))) << Saetze().join(QLatin1Char(' ')).toStdString();
}

TEST_F(UebersetzungTest, SeveralRowsAskOncePerJawOrPerTooth)
{
    // "_KM" has two planning rows and no default one (group 0 of the crown).
    Uebersetzen(14, "KM");
    Uebersetzen(15, "KM");
    Uebersetzen(34, "KM");
    EXPECT_EQ(Z->Dialoge.Aufrufe, QStringList({S("TdlgImportWahl"), S("TdlgImportWahl")}));
    EXPECT_EQ(Saetze(), QStringList({S("14|KM|1|1|111"), S("15|KM|1|1|111"), S("34|KM|1|1|111")}));

    NeueBuchung();
    Gruppenwahl(0, 1);
    Uebersetzen(14, "KM");
    Uebersetzen(15, "KM");
    EXPECT_EQ(Z->Dialoge.Aufrufe, QStringList({S("TdlgImportWahl"), S("TdlgImportWahl")}));
}

TEST_F(UebersetzungTest, PickListIsPlacedAtPanel1AndTakesTheRowLeft)
{
    Z->Anzeige.Panel1Bildschirm = QPoint(100, 50);
    Z->Panel1Breite = 600;
    QRect Lage;
    QString Titel, Symbol;
    Z->Dialoge.Registrieren(S("TdlgImportWahl"), [&] {
        auto F = std::make_unique<TdlgImportWahl>(&Z->dsTranslate);
        return std::make_unique<TFensterDialog<TdlgImportWahl>>(std::move(F), [&](TdlgImportWahl& D) {
            Lage = D.geometry();
            Titel = D.windowTitle();
            Symbol = D.lblSymbol->text();
            Z->tblTranslate.Next();  // the second row: the ceramic crown
            return int(mrOk);
        });
    });
    Uebersetzen(21, "KM");
    EXPECT_EQ(Titel, S("Regelversorgungs-Auswahl für >KM< auf Zahn >21<"));
    EXPECT_EQ(Symbol, S("KM"));
    EXPECT_EQ(Lage.top(), 50);
    EXPECT_EQ(Lage.right() + 1, 700);
    EXPECT_EQ(Lage.height(), 2 * 16 + 30);
    // Wide enough for its whole title in the title bar's bold font beside
    // the bar's icon and its three buttons, some 160 pixels together.
    QFont Fett = QApplication::font();
    Fett.setBold(true);
    EXPECT_GE(Lage.width(), QFontMetrics(Fett).horizontalAdvance(Titel) + 160) << Lage.width();
    // Jumbo 122's symbol exports "VK": the record carries that code.
    EXPECT_EQ(Saetze(), QStringList{S("21|VK|1|1|122")});
    // The tooth already carries the symbol's code: no second record, no offer.
    Z->Zusatz.clear();
    Uebersetzen(21, "KM");
    EXPECT_EQ(Saetze(), QStringList{S("21|VK|1|1|122")});
    EXPECT_TRUE(Z->Zusatz.isEmpty());
}

TEST_F(UebersetzungTest, JumboWithoutSymbolPlacesNothing)
{
    TTable J;
    J.SetDatabaseName(S("VozevaRaved"));
    J.SetTableName(S("GZSJumbo.DB"));
    J.Open();
    J.Append();
    J.FieldByName(S("JumSym")).SetAsInteger(-1);
    J.FieldByName(S("Planung")).SetAsString(S("LOE"));
    J.FieldByName(S("Bezeichnung")).SetAsString(S("Löschen"));
    J.Post();
    TranslateFeld(22, "JumboCounterRef", J.FieldByName(S("Counter")).AsInteger());
    Uebersetzen(16, "K");
    EXPECT_TRUE(Saetze().isEmpty());
    EXPECT_TRUE(Z->Zusatz.isEmpty());
}

TEST_F(UebersetzungTest, MissingJumboGoesToTheCatalogueAndWithoutOneWritesNothing)
{
    TranslateFeld(22, "JumboCounterRef", 99999);
    // The catalogue window's stand-in shows nothing and changes no row.
    Uebersetzen(16, "K");
    EXPECT_EQ(Z->Dialoge.Aufrufe, QStringList{S("TfrmSymbole")});
    EXPECT_EQ(MsgTexts(), QStringList{S("DerJumbo >K< für das Planungs-Kürzel >K< ist nicht vorhanden !\rBitte "
                                        "ordnen Sie im folgenden Dialog in der Spalte \"Jumbo\" einen passenden "
                                        "Planungs-Jumbo zu !")});
    EXPECT_TRUE(Saetze().isEmpty());
    EXPECT_TRUE(Z->Zusatz.isEmpty());
    EXPECT_EQ(Z->tblTranslate.IndexFieldNames(), S("Export;DSdefault"));
    EXPECT_FALSE(Z->tblTranslate.Filtered());

    // A window that assigns a jumbo: the record is placed with it.
    TestResponder().Reset();
    Z->Dialoge.Registrieren(S("TfrmSymbole"), [&] {
        return std::make_unique<TSkriptDialog>(mrCancel, [&] { TranslateFeld(22, "JumboCounterRef", 102); });
    });
    Uebersetzen(16, "K");
    EXPECT_EQ(Saetze(), QStringList{S("16|K|1|1|102")});
}

// ---------------------------------------------------------------------------
// Dialogs

TEST_F(RegelversorgungTest, ImportChoiceClosesOnEnterSpaceOrMouseAndGivesTwoOnClose)
{
    TdlgImportWahl D(&Z->dsTranslate);
    EXPECT_EQ(D.windowTitle(), S("Import Auswahl"));
    EXPECT_TRUE(D.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(D.DBGrid1->Selected(), QStringList({S("Jumbo\t7"), S("Bezeichnung\t50")}));
    D.SymbolZeigen(S("KM"));
    EXPECT_EQ(D.lblSymbol->text(), S("KM"));
    EXPECT_EQ(ImportWahlLage(3, QPoint(10, 20), 500, 200), QRect(310, 20, 200, 78));
    for (int Key : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
        TdlgImportWahl E(&Z->dsTranslate);
        int K = Key;
        E.DBGrid1->OnKeyDown(E.DBGrid1, K, {});
        EXPECT_EQ(E.ModalResult(), mrOk);
        EXPECT_EQ(K, 0);
    }
    // A press on a row takes that row first.
    TabelleOeffnen(Z->tblTranslate);
    Z->tblTranslate.First();
    TdlgImportWahl Maus(&Z->dsTranslate);
    Maus.show();
    const int Y = Maus.DBGrid1->rowViewportPosition(2) + 2;
    QTest::mousePress(Maus.DBGrid1->viewport(), Qt::RightButton, {}, QPoint(5, Y));
    EXPECT_EQ(Maus.ModalResult(), mrOk);
    EXPECT_EQ(Z->tblTranslate.RecNo(), 3);
    Maus.hide();
    TdlgImportWahl Schliessen(&Z->dsTranslate);
    Schliessen.CloseForm();
    EXPECT_EQ(Schliessen.ModalResult(), mrCancel);
}

TEST_F(RegelversorgungTest, StandardCareJumboChoice)
{
    TdlgRVJumboAuswahl D(&GzsDB->dsGruppe, &GzsDB->dsJumSymb, &GzsDB->dsJumbo);
    EXPECT_EQ(D.windowTitle(), S("Regelversorgungs-Symbol-Auswahl"));
    EXPECT_TRUE(D.pnlSymbol->isHidden());
    EXPECT_EQ(D.grdGruppen->Selected(), QStringList{S("Beschreibung\t30\tPlanungsgruppe")});
    EXPECT_EQ(D.grdSymbole->Selected()[1], S("Beschreibung\t40\tJumbo-Bezeichnung"));
    EXPECT_EQ(D.grdJumbos->Selected()[1], S("Bezeichnung\t50\tAuswahl-Jumbo-Bezeichnung"));
    D.SymbolZeigen(S("OD"));
    EXPECT_FALSE(D.pnlSymbol->isHidden());
    D.btnOK->click();
    EXPECT_EQ(D.ModalResult(), mrOk);
}

}  // namespace
