// The interim and removable-denture rules of the standard-care engine on the
// demonstration catalogue: the rows, the rule status and, in a take-over, the
// level-1 records placed through the catalogue's translations, with every
// question and choice window of a run.
#include "tests/costing/RegelversorgungFixture.h"

#include "plan/TdlgRVJumboAuswahl.h"
#include "plan/TdlgTKWahl.h"

#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

using namespace RVTest;

// The jumbos the demonstration catalogue translates the codes into.
int JumboVon(const QString& Code)
{
    static const QMap<QString, int> M = {
        {S("EP"), 411},    {S("MP"), 1151},   {S("MG"), 1101},   {S("MOK"), 1131},  {S("MUK"), 1141},
        {S("MBOK"), 1111}, {S("MBUK"), 1121}, {S("T"), 301},     {S("TV"), 311},    {S("WK"), 901},
        {S("E"), 96},      {S("ET"), 401},    {S("EOB"), 421},   {S("H1M"), 601},   {S("H1D"), 621},
        {S("H2M"), 631},   {S("H2D"), 611},   {S("H1MP"), 641},  {S("H1DP"), 651},  {S("H2MP"), 681},
        {S("H2DP"), 671},  {S("K"), 101},     {S("KM"), 111},    {S("B"), 201},     {S("BM"), 211},
    };
    return M.value(Code);
}

// "13 TV MG" stands for the records TV and then MG on 13, as the reader
// Saetze() lists them: tooth|code|ByRV|ZahnIndex|jumbo, by tooth.
QStringList Records(const QStringList& Kurz)
{
    QList<std::pair<int, QString>> L;
    for (const QString& Zeile : Kurz) {
        const QStringList Teile = Zeile.split(QLatin1Char(' '));
        const int Zahn = Teile[0].toInt();
        for (int i = 1; i < Teile.size(); ++i)
            L << std::pair{Zahn, QStringLiteral("%1|%2|1|%3|%4").arg(Zahn).arg(Teile[i]).arg(i).arg(JumboVon(Teile[i]))};
    }
    std::stable_sort(L.begin(), L.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList R;
    for (const auto& P : L)
        R << P.second;
    return R;
}

QList<std::pair<int, QString>> Fehlen(std::initializer_list<int> Zaehne)
{
    QList<std::pair<int, QString>> L;
    for (int z : Zaehne)
        L << std::pair{z, S("f")};
    return L;
}

// Every tooth of the slot order, upper then lower, with a status.
QString Alle(std::initializer_list<int> Zaehne, int Wert)
{
    QStringList L;
    for (int z : Zaehne)
        L << QStringLiteral("%1:%2").arg(z).arg(Wert);
    return L.join(QLatin1Char(' '));
}

const std::initializer_list<int> OberkieferFolge = {18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28};
const std::initializer_list<int> UnterkieferFolge = {38, 37, 36, 35, 34, 33, 32, 31, 41, 42, 43, 44, 45, 46, 47, 48};

const QString Beep = S("BEEP");
const QString MetallOK = S("Soll in der Regelversorgung für den OK eine Metallbasis geplant werden ?");
const QString MetallUK = S("Soll in der Regelversorgung für den UK eine Metallbasis geplant werden ?");
const QString KTWahl = S("TdlgTKWahl");
const QString ImportWahl = S("TdlgImportWahl");

class ProthetikTest : public RegelversorgungTest {
protected:
    // The anchorage choices the window gives, in order: "Teleskope",
    // "Wurzelstiftkappen", "Modellguss" or "Schliessen" (the close box).
    QStringList Wahl;
    QStringList Titel;

    void SetUp() override
    {
        RegelversorgungTest::SetUp();
        Z->Dialoge.Registrieren(KTWahl, [this] {
            return std::make_unique<TFensterDialog<TdlgTKWahl>>(std::make_unique<TdlgTKWahl>(), [this](TdlgTKWahl& D) {
                Titel << D.windowTitle();
                const QString A = Wahl.isEmpty() ? S("Schliessen") : Wahl.takeFirst();
                if (A == S("Teleskope"))
                    D.btnTeleskope->click();
                else if (A == S("Wurzelstiftkappen"))
                    D.btnWurzelstiftkappen->click();
                else if (A == S("Modellguss"))
                    D.btnModellguss->click();
                else
                    D.CloseForm();
                return D.ModalResult();
            });
        });
    }

    void Abschliessen()
    {
        if (InBearbeitung(Z->tblBuchung))
            Z->tblBuchung.Cancel();
        TestResponder().Reset();
        Titel.clear();
        Z->Dialoge.Aufrufe.clear();
    }

    static QStringList Klassen(const QStringList& Zeilen, const QString& Praefix)
    {
        QStringList L;
        for (const QString& Z_ : Zeilen)
            if (Z_.startsWith(Praefix))
                L << Z_;
        return L;
    }
};

// ---------------------------------------------------------------------------
// The findings cases, each run without and then with take-over

struct PFall {
    const char* Name;
    QList<std::pair<int, QString>> Befund;
    QStringList Zeilen;
    QString Status;
    QStringList Ebene1;               // compact, see Records()
    QStringList Wahl = {};            // anchorage choices per run
    QStringList Antworten = {};       // message answers per run, in order
    QStringList Protokoll = {};       // beeps and messages per run
    QStringList Fenster = {};         // windows of the take-over besides the anchorage choice
    int Interims = 0;
};

// Upper residual dentition: 13 and 23 are the only present teeth.
const auto RestOben = Fehlen({18, 17, 16, 15, 14, 12, 11, 21, 22, 24, 25, 26, 27, 28});
// Lower residual dentition: 33, 44 and 47 are present.
const auto RestUnten = Fehlen({38, 37, 36, 35, 34, 32, 31, 41, 42, 43, 45, 46, 48});
// Canine-borne: the canines and the incisors present, both free ends gone.
const auto EckzahnOben = Fehlen({18, 17, 16, 15, 14, 24, 25, 26, 27, 28});
const auto EckzahnUnten = Fehlen({38, 37, 36, 35, 34, 44, 45, 46, 47, 48});

const QStringList EtObenOhne13Und23 = {S("11 ET"), S("12 ET"), S("14 ET"), S("15 ET"), S("16 ET"), S("17 ET"),
                                       S("21 ET"), S("22 ET"), S("24 ET"), S("25 ET"), S("26 ET"), S("27 ET"),
                                       S("28 EOB")};
const QStringList EtUntenRest = {S("31 ET"), S("32 ET"), S("34 ET"), S("35 ET"), S("36 ET"), S("37 ET"),
                                 S("38 EOB"), S("41 ET"), S("42 ET"), S("43 ET"), S("45 ET"), S("46 ET")};
const QStringList EckzahnObenErsatz = {S("14 E MG"), S("15 E MG"), S("16 E MG"), S("17 E MG"), S("18 EOB MG"),
                                       S("24 E MG"), S("25 E MG"), S("26 E MG"), S("27 E MG"), S("28 EOB MG")};
const QStringList EckzahnUntenErsatz = {S("34 E MG"), S("35 E MG"), S("36 E MG"), S("37 E MG"), S("38 EOB MG"),
                                        S("44 E MG"), S("45 E MG"), S("46 E MG"), S("47 E MG"), S("48 EOB MG")};

const QList<PFall>& Faelle()
{
    static const QList<PFall> F = {
        // Interim care: 3 missing upper teeth give "5.1", 6 lower "5.2". Each
        // missing tooth gets status 50, "EP", "MP" and interim clasps ("P")
        // on its present neighbours: away from the midline "H2MP", towards
        // it "H2DP".
        {"interim 5.1 upper and 5.2 lower",
         Fehlen({16, 15, 26, 36, 35, 34, 44, 45, 46}),
         {S("5.1 1 [OK] OK1 UK0 W0 A0"), S("5.2 1 [UK] OK0 UK1 W0 A0")},
         S("16:50 15:50 26:50 36:50 35:50 34:50 44:50 45:50 46:50"),
         {S("14 H2DP"), S("15 EP MP"), S("16 EP MP"), S("17 H2MP"), S("25 H2DP"), S("26 EP MP"), S("27 H2MP"),
          S("33 H2DP"), S("34 EP MP"), S("35 EP MP"), S("36 EP MP"), S("37 H2MP"), S("43 H2DP"), S("44 EP MP"),
          S("45 EP MP"), S("46 EP MP"), S("47 H2MP")},
         {}, {}, {}, {}, 1},
        // A missing wisdom tooth under interim care takes status 50 but no
        // interim denture and no clasps of its own: only 16 gets "EP", "MP".
        {"interim with a missing wisdom tooth",
         Fehlen({28, 16}),
         {S("5.1 1 [OK] OK1 UK0 W0 A0")},
         S("16:50 28:50"),
         {S("15 H2DP"), S("16 EP MP"), S("17 H2MP")},
         {}, {}, {}, {}, 1},
        // Rule 1, telescopes: 13 and 23 get status 41, "TV" and "4.7" each;
        // "4.6" optional 2, "4.1" once; "MOK" on 18; the missing teeth "ET",
        // the jaw's ends "EOB".
        {"upper residual dentition, telescopes",
         RestOben,
         {S("4.1 1 [OK] OK1 UK0 W0 A0"), S("4.6 2 [13,23] OK2 UK0 W1 A2"), S("4.7 2 [13,23] OK2 UK0 W0 A0")},
         Alle(OberkieferFolge, 41),
         EtObenOhne13Und23 + QStringList{S("13 TV"), S("18 MOK EOB"), S("23 TV")},
         {S("Teleskope")}, {}, {Beep}},
        // Rule 1, root caps: "WK" and "ET" on the abutments, "4.8" optional 2.
        {"upper residual dentition, root caps",
         RestOben,
         {S("4.1 1 [OK] OK1 UK0 W0 A0"), S("4.8 2 [13,23] OK2 UK0 W1 A2")},
         Alle(OberkieferFolge, 41),
         EtObenOhne13Und23 + QStringList{S("13 WK ET"), S("18 MOK EOB"), S("23 WK ET")},
         {S("Wurzelstiftkappen")}, {}, {Beep}},
        // Rule 1, root caps on a wisdom tooth: a root cap at either end of
        // the jaw (28, then 18) is the jaw's end and gets "EOB", not "ET".
        {"upper residual dentition, root cap on 28",
         Fehlen({18, 17, 16, 15, 14, 12, 11, 21, 22, 24, 25, 26, 27}),
         {S("4.1 1 [OK] OK1 UK0 W0 A0"), S("4.8 3 [13,23,28] OK3 UK0 W1 A3")},
         Alle(OberkieferFolge, 41),
         {S("11 ET"), S("12 ET"), S("13 WK ET"), S("14 ET"), S("15 ET"), S("16 ET"), S("17 ET"), S("18 MOK EOB"),
          S("21 ET"), S("22 ET"), S("23 WK ET"), S("24 ET"), S("25 ET"), S("26 ET"), S("27 ET"), S("28 WK EOB")},
         {S("Wurzelstiftkappen")}, {}, {Beep}},
        {"upper residual dentition, root cap on 18",
         Fehlen({17, 16, 15, 14, 12, 11, 21, 22, 24, 25, 26, 27, 28}),
         {S("4.1 1 [OK] OK1 UK0 W0 A0"), S("4.8 3 [18,13,23] OK3 UK0 W1 A3")},
         Alle(OberkieferFolge, 41),
         {S("11 ET"), S("12 ET"), S("13 WK ET"), S("14 ET"), S("15 ET"), S("16 ET"), S("17 ET"), S("18 MOK WK EOB"),
          S("21 ET"), S("22 ET"), S("23 WK ET"), S("24 ET"), S("25 ET"), S("26 ET"), S("27 ET"), S("28 EOB")},
         {S("Wurzelstiftkappen")}, {}, {Beep}},
        // Rule 1, cast model: "3.1" once, the declined marks in "4.6" and
        // "4.8"; "MG" on the missing wisdom teeth first, then every missing
        // tooth "ET", "MG" and its clasps: 13 gets "H2D" (for 14) and "H1M"
        // (for 12), 23 "H1M" (for 22) and "H2D" (for 24). Both quadrants
        // are replaced, so no opposite clasp.
        {"upper residual dentition, cast model",
         RestOben,
         {S("3.1 1 [OK] OK1 UK0 W0 A0"), S("4.6 0 [] OK-1 UK0 W1 A0"), S("4.8 0 [] OK-1 UK0 W1 A0")},
         S("18:41 17:41 16:41 15:41 14:41 12:41 11:41 21:41 22:41 24:41 25:41 26:41 27:41 28:41"),
         {S("11 ET MG"), S("12 ET MG"), S("13 H2D H1M"), S("14 ET MG"), S("15 ET MG"), S("16 ET MG"), S("17 ET MG"),
          S("18 MG EOB"), S("21 ET MG"), S("22 ET MG"), S("23 H1M H2D"), S("24 ET MG"), S("25 ET MG"),
          S("26 ET MG"), S("27 ET MG"), S("28 MG EOB")},
         {S("Modellguss")}, {}, {Beep}},
        // The close box counts as the cast model.
        {"upper residual dentition, choice closed",
         RestOben,
         {S("3.1 1 [OK] OK1 UK0 W0 A0"), S("4.6 0 [] OK-1 UK0 W1 A0"), S("4.8 0 [] OK-1 UK0 W1 A0")},
         S("18:41 17:41 16:41 15:41 14:41 12:41 11:41 21:41 22:41 24:41 25:41 26:41 27:41 28:41"),
         {S("11 ET MG"), S("12 ET MG"), S("13 H2D H1M"), S("14 ET MG"), S("15 ET MG"), S("16 ET MG"), S("17 ET MG"),
          S("18 MG EOB"), S("21 ET MG"), S("22 ET MG"), S("23 H1M H2D"), S("24 ET MG"), S("25 ET MG"),
          S("26 ET MG"), S("27 ET MG"), S("28 MG EOB")},
         {S("Schliessen")}, {}, {Beep}},
        // Rule 2, telescopes: visible 33 and 44 "TV" with "4.7", 47 "T";
        // "MUK" on 48; status 43.
        {"lower residual dentition, telescopes",
         RestUnten,
         {S("4.3 1 [UK] OK0 UK1 W0 A0"), S("4.6 3 [33,44,47] OK0 UK3 W1 A3"), S("4.7 2 [33,44] OK0 UK2 W0 A0")},
         Alle(UnterkieferFolge, 43),
         EtUntenRest + QStringList{S("33 TV"), S("44 TV"), S("47 T"), S("48 MUK EOB")},
         {S("Teleskope")}, {}, {Beep}},
        // Rule 2, root caps: no "ET"/"EOB" on the lower root-cap teeth.
        {"lower residual dentition, root caps",
         RestUnten,
         {S("4.3 1 [UK] OK0 UK1 W0 A0"), S("4.8 3 [33,44,47] OK0 UK3 W1 A3")},
         Alle(UnterkieferFolge, 43),
         EtUntenRest + QStringList{S("33 WK"), S("44 WK"), S("47 WK"), S("48 MUK EOB")},
         {S("Wurzelstiftkappen")}, {}, {Beep}},
        // Rule 2, cast model: "MG" on 38 and 48; clasps 33 "H2D" (34) and
        // "H1M" (32), 44 "H1M" (43) and "H2D" (45), 47 "H2M" (46).
        {"lower residual dentition, cast model",
         RestUnten,
         {S("3.1 1 [UK] OK0 UK1 W0 A0"), S("4.6 0 [] OK0 UK-1 W1 A0"), S("4.8 0 [] OK0 UK-1 W1 A0")},
         S("38:43 37:43 36:43 35:43 34:43 32:43 31:43 41:43 42:43 43:43 45:43 46:43 48:43"),
         {S("31 ET MG"), S("32 ET MG"), S("33 H2D H1M"), S("34 ET MG"), S("35 ET MG"), S("36 ET MG"), S("37 ET MG"),
          S("38 MG EOB"), S("41 ET MG"), S("42 ET MG"), S("43 ET MG"), S("44 H1M H2D"), S("45 ET MG"),
          S("46 ET MG"), S("47 H2M"), S("48 MG EOB")},
         {S("Modellguss")}, {}, {Beep}},
        // Rule 3 with the metal base: "4.2", "4.5" optional and answered;
        // "MBOK" and "EOB" on 18, "EOB" on 28, "ET" on the others.
        {"upper edentulous, metal base",
         Fehlen(OberkieferFolge),
         {S("4.2 1 [OK] OK1 UK0 W0 A0"), S("4.5 1 [OK] OK1 UK0 W1 A0")},
         Alle(OberkieferFolge, 42),
         {S("11 ET"), S("12 ET"), S("13 ET"), S("14 ET"), S("15 ET"), S("16 ET"), S("17 ET"), S("18 MBOK EOB"),
          S("21 ET"), S("22 ET"), S("23 ET"), S("24 ET"), S("25 ET"), S("26 ET"), S("27 ET"), S("28 EOB")},
         {}, {S("Yes")}, {MetallOK}},
        // Declined: the plastic plate "MOK" and the declined mark.
        {"upper edentulous, no metal base",
         Fehlen(OberkieferFolge),
         {S("4.2 1 [OK] OK1 UK0 W0 A0"), S("4.5 0 [] OK-1 UK0 W1 A0")},
         Alle(OberkieferFolge, 42),
         {S("11 ET"), S("12 ET"), S("13 ET"), S("14 ET"), S("15 ET"), S("16 ET"), S("17 ET"), S("18 MOK EOB"),
          S("21 ET"), S("22 ET"), S("23 ET"), S("24 ET"), S("25 ET"), S("26 ET"), S("27 ET"), S("28 EOB")},
         {}, {S("No")}, {MetallOK}},
        // Rule 4: asked at 38, "MBUK" there.
        {"lower edentulous, metal base",
         Fehlen(UnterkieferFolge),
         {S("4.4 1 [UK] OK0 UK1 W0 A0"), S("4.5 1 [UK] OK0 UK1 W1 A0")},
         Alle(UnterkieferFolge, 44),
         {S("31 ET"), S("32 ET"), S("33 ET"), S("34 ET"), S("35 ET"), S("36 ET"), S("37 ET"), S("38 MBUK EOB"),
          S("41 ET"), S("42 ET"), S("43 ET"), S("44 ET"), S("45 ET"), S("46 ET"), S("47 ET"), S("48 EOB")},
         {}, {S("Yes")}, {MetallUK}},
        // Rule 5 with both canines free: "3.1" 1, "3.2" 2, "4.7" 2 "13,23";
        // "TV" and "MG" on the canines (status 47); the free ends "E"/"EOB"
        // and "MG"; their clasps find no present neighbour.
        {"upper canine-borne, canines free",
         EckzahnOben,
         {S("3.1 1 [OK] OK1 UK0 W0 A0"), S("3.2 2 [OK] OK2 UK0 W0 A0"), S("4.7 2 [13,23] OK2 UK0 W0 A0")},
         S("18:32 17:32 16:32 15:32 14:32 13:47 23:47 24:32 25:32 26:32 27:32 28:32"),
         EckzahnObenErsatz + QStringList{S("13 TV MG"), S("23 TV MG")}},
        // A crown finding on 13: clasps on 13 and 23 for 14 and 24 instead.
        {"upper canine-borne, canine crowned",
         EckzahnOben + QList<std::pair<int, QString>>{{13, S("k")}},
         {S("3.1 1 [OK] OK1 UK0 W0 A0")},
         S("18:32 17:32 16:32 15:32 14:32 24:32 25:32 26:32 27:32 28:32"),
         EckzahnObenErsatz + QStringList{S("13 H2D"), S("23 H2D")}},
        // A renewal finding leaves the canine free: telescopes all the same.
        {"upper canine-borne, canine to be renewed",
         EckzahnOben + QList<std::pair<int, QString>>{{23, S("kw")}},
         {S("3.1 1 [OK] OK1 UK0 W0 A0"), S("3.2 2 [OK] OK2 UK0 W0 A0"), S("4.7 2 [13,23] OK2 UK0 W0 A0")},
         S("18:32 17:32 16:32 15:32 14:32 13:47 23:47 24:32 25:32 26:32 27:32 28:32"),
         EckzahnObenErsatz + QStringList{S("13 TV MG"), S("23 TV MG")}},
        // The front exception: 11 missing beside the present 12, both free
        // ends long: 11 stays for the bridge "2.1" 12-11-21.
        {"upper canine-borne, front exception",
         EckzahnOben + Fehlen({11}),
         {S("2.1 1 [11] OK1 UK0 W0 A0"), S("2.7 3 [12,11,21] OK3 UK0 W0 A0"), S("3.1 1 [OK] OK1 UK0 W0 A0"),
          S("3.2 2 [OK] OK2 UK0 W0 A0"), S("4.7 2 [13,23] OK2 UK0 W0 A0")},
         S("18:32 17:32 16:32 15:32 14:32 13:47 12:21 11:21 21:21 23:47 24:32 25:32 26:32 27:32 28:32"),
         EckzahnObenErsatz + QStringList{S("11 BM"), S("12 KM"), S("13 TV MG"), S("21 KM"), S("23 TV MG")},
         {}, {}, {}, {ImportWahl}},
        // Rule 6: the text "43,33".
        {"lower canine-borne, canines free",
         EckzahnUnten,
         {S("3.1 1 [UK] OK0 UK1 W0 A0"), S("3.2 2 [UK] OK0 UK2 W0 A0"), S("4.7 2 [43,33] OK0 UK2 W0 A0")},
         S("38:32 37:32 36:32 35:32 34:32 33:47 43:47 44:32 45:32 46:32 47:32 48:32"),
         EckzahnUntenErsatz + QStringList{S("33 TV MG"), S("43 TV MG")}},
        {"lower canine-borne, canine crowned",
         EckzahnUnten + QList<std::pair<int, QString>>{{43, S("k")}},
         {S("3.1 1 [UK] OK0 UK1 W0 A0")},
         S("38:32 37:32 36:32 35:32 34:32 44:32 45:32 46:32 47:32 48:32"),
         EckzahnUntenErsatz + QStringList{S("33 H2D"), S("43 H2D")}},
        // Rule 7 by A and B: the four incisors and 25 (B = 5). Every missing
        // tooth "E", "MG" and its clasps; both quadrants, no opposite clasp.
        {"cast denture, incisors and one more",
         Fehlen({12, 11, 21, 22, 25}),
         {S("3.1 1 [OK] OK1 UK0 W0 A0")},
         S("12:31 11:31 21:31 22:31 25:31"),
         {S("11 E MG"), S("12 E MG"), S("13 H1M"), S("21 E MG"), S("22 E MG"), S("23 H1M"), S("24 H2D"),
          S("25 E MG"), S("26 H2M")}},
        // Rule 8 by A and B: the four lower incisors alone are left to the
        // four-unit bridge 33-43.
        {"lower incisors alone go to the bridge",
         Fehlen({32, 31, 41, 42}),
         {S("2.4 1 [33-43] OK0 UK1 W0 A0"), S("2.7 6 [33-43] OK0 UK6 W0 A0")},
         S("33:24 32:24 31:24 41:24 42:24 43:24"),
         {S("31 BM"), S("32 BM"), S("33 KM"), S("41 BM"), S("42 BM"), S("43 KM")},
         {}, {}, {}, {ImportWahl}},
        // Rule 7 with G = 1: 11 between 12 and 21, free ends 18-16 and
        // 28-27: 11 stays for the bridge; the rest "E"/"EOB", "MG", clasps.
        {"cast denture sparing the front gap",
         Fehlen({18, 17, 16, 11, 27, 28}),
         {S("2.1 1 [11] OK1 UK0 W0 A0"), S("2.7 3 [12,11,21] OK3 UK0 W0 A0"), S("3.1 1 [OK] OK1 UK0 W0 A0")},
         S("18:31 17:31 16:31 12:21 11:21 21:21 27:31 28:31"),
         {S("11 BM"), S("12 KM"), S("15 H2D"), S("16 E MG"), S("17 E MG"), S("18 EOB MG"), S("21 KM"), S("26 H2D"),
          S("27 E MG"), S("28 EOB MG")},
         {}, {}, {}, {ImportWahl}},
        // Wisdom-tooth free end 18-17 (free(18, 14) = 2) opens rule 7 with
        // only two missing teeth; quadrant 1 alone: "MG" and "H2D" on 25.
        {"opposite clasp for quadrant 1",
         Fehlen({18, 17}),
         {S("3.1 1 [OK] OK1 UK0 W0 A0")},
         S("18:31 17:31"),
         {S("16 H2D"), S("17 E MG"), S("18 EOB MG"), S("25 MG H2D")}},
        {"opposite clasp for quadrant 2",
         Fehlen({27, 28}),
         {S("3.1 1 [OK] OK1 UK0 W0 A0")},
         S("27:31 28:31"),
         {S("15 MG H2D"), S("26 H2D"), S("27 E MG"), S("28 EOB MG")}},
        {"opposite clasp for quadrant 3",
         Fehlen({38, 37}),
         {S("3.1 1 [UK] OK0 UK1 W0 A0")},
         S("38:31 37:31"),
         {S("36 H2D"), S("37 E MG"), S("38 EOB MG"), S("45 MG H2D")}},
        // 47 alone does not open the section; the free end at 48 does.
        {"opposite clasp for quadrant 4",
         Fehlen({47, 48}),
         {S("3.1 1 [UK] OK0 UK1 W0 A0")},
         S("47:31 48:31"),
         {S("35 MG H2D"), S("46 H2D"), S("47 E MG"), S("48 EOB MG")}},
        // Split pattern 16-15 / 13-12 around the present 14.
        {"split pattern",
         Fehlen({16, 15, 13, 12}),
         {S("3.1 1 [OK] OK1 UK0 W0 A0")},
         S("16:31 15:31 13:31 12:31"),
         {S("11 H1D"), S("12 E MG"), S("13 E MG"), S("14 H2D H1M"), S("15 E MG"), S("16 E MG"), S("17 H2M"),
          S("25 MG H2D")}},
        // Removable indication: a replaced tooth in the lower jaw and two
        // adjacent missing back teeth above.
        {"removable indication",
         Fehlen({16, 15}) + QList<std::pair<int, QString>>{{36, S("e")}},
         {S("3.1 1 [OK] OK1 UK0 W0 A0")},
         S("16:31 15:31"),
         {S("14 H2D"), S("15 E MG"), S("16 E MG"), S("17 H2M"), S("25 MG H2D")}},
        // A telescope in the lower jaw clears it: the bridge 17-14.
        {"removable indication cleared by a telescope",
         Fehlen({16, 15}) + QList<std::pair<int, QString>>{{36, S("e")}, {46, S("t")}},
         {S("2.2 1 [16-15] OK1 UK0 W0 A0"), S("2.7 2 [15,14] OK2 UK0 W0 A0")},
         S("17:22 16:22 15:22 14:22"),
         {S("14 KM"), S("15 BM"), S("16 B"), S("17 K")},
         {}, {}, {}, {ImportWahl}},
    };
    return F;
}

TEST_F(ProthetikTest, FindingsCasesGiveRowsStatusAndStandardCare)
{
    for (const PFall& C : Faelle()) {
        SCOPED_TRACE(C.Name);
        NeueBuchung();
        if (C.Interims)
            Buchungsfeld("Interims", C.Interims);
        Befund(C.Befund);

        // Both questions belong to rules that count subsidies: asked
        // without take-over too.
        Wahl = C.Wahl;
        for (const QString& A : C.Antworten)
            ExpectQuestion(A);
        Z->RegelversorgungErstellen(false);
        EXPECT_EQ(Zeilen(), C.Zeilen);
        EXPECT_EQ(Status(), C.Status);
        EXPECT_TRUE(Saetze().isEmpty());
        EXPECT_EQ(Protokoll(), C.Protokoll);
        EXPECT_EQ(Z->Dialoge.Aufrufe, QStringList(C.Wahl.isEmpty() ? QStringList() : QStringList{KTWahl}));
        if (!C.Wahl.isEmpty()) {
            const bool Unten = QLatin1String(C.Name).startsWith(QLatin1String("lower"));
            EXPECT_EQ(Titel, QStringList{Unten ? S("UK Versorgung :") : S("OK Versorgung :")});
        }
        Abschliessen();

        // The take-over deletes the optional rows and asks again.
        Wahl = C.Wahl;
        for (const QString& A : C.Antworten)
            ExpectQuestion(A);
        Z->RegelversorgungErstellen(true);
        EXPECT_EQ(Zeilen(), C.Zeilen);
        EXPECT_EQ(Status(), C.Status);
        EXPECT_EQ(Saetze(), Records(C.Ebene1));
        EXPECT_EQ(Protokoll(), C.Protokoll);
        EXPECT_EQ(Z->Dialoge.Aufrufe, (C.Wahl.isEmpty() ? QStringList() : QStringList{KTWahl}) + C.Fenster);
        Abschliessen();
    }
}

TEST_F(ProthetikTest, InterimClassFollowsTheJawsFigures)
{
    struct Fall {
        const char* Name;
        QList<std::pair<int, QString>> Befund;
        QStringList Zeilen;
        QString Status;
    };
    const QList<Fall> Tabelle = {
        // 9 missing upper teeth: "5.3"; the lower jaw without a present
        // tooth: "5.4".
        {"5.3 and 5.4", Fehlen({17, 16, 15, 14, 12, 24, 25, 26, 27}) + Fehlen(UnterkieferFolge),
         {S("5.3 1 [OK] OK1 UK0 W0 A0"), S("5.4 1 [UK] OK0 UK1 W0 A0")},
         S("17:50 16:50 15:50 14:50 12:50 24:50 25:50 26:50 27:50 ") + Alle(UnterkieferFolge, 50)},
        // Only the upper jaw.
        {"upper jaw alone", Fehlen({11}), {S("5.1 1 [OK] OK1 UK0 W0 A0")}, S("11:50")},
        // 18 with 17 present counts no missing tooth: no upper class, but
        // the jaw is taken and 18 gets status 50.
        {"missing count 0", Fehlen({18, 36}), {S("5.1 1 [UK] OK0 UK1 W0 A0")}, S("18:50 36:50")},
        // A gap closure needs no replacement and keeps status 0.
        {"gap closure", Fehlen({15}) + QList<std::pair<int, QString>>{{25, S("x")}, {25, S(")(")}},
         {S("5.1 1 [OK] OK1 UK0 W0 A0")}, S("15:50")},
        // Without interim care the same findings go to the bridge.
        {"no interim care", Fehlen({15}), {S("2.1 1 [15] OK1 UK0 W0 A0"), S("2.7 2 [15,14] OK2 UK0 W0 A0")},
         S("16:21 15:21 14:21")},
    };
    for (const Fall& C : Tabelle) {
        SCOPED_TRACE(C.Name);
        NeueBuchung();
        if (QString::fromLatin1(C.Name) != S("no interim care"))
            Buchungsfeld("Interims", 1);
        Befund(C.Befund);
        Z->RegelversorgungErstellen(false);
        EXPECT_EQ(Zeilen(), C.Zeilen);
        EXPECT_EQ(Status(), C.Status);
        ExpectNothingAsked();
    }
}

// ---------------------------------------------------------------------------
// Figures before the pass

TEST_F(ProthetikTest, FiguresBeforeThePass)
{
    struct Fall {
        const char* Name;
        QList<std::pair<int, QString>> Befund;
        int G;
        bool TeilungOben, TeilungUnten, BedarfOben, BedarfUnten;
    };
    const auto L = [](int Zahn, const char* Code) { return QList<std::pair<int, QString>>{{Zahn, S(Code)}}; };
    const QList<Fall> Tabelle = {
        // G: the gap 11 bounded by 12 and 21, both wisdom teeth missing.
        {"front gap of one", Fehlen({18, 17, 16, 11, 27, 28}), 1, false, false, false, false},
        {"front gap of two", Fehlen({18, 17, 12, 11, 27, 28}), 2, false, false, false, false},
        // 12, 21 and 22 missing: the longest bounded run is 21-22 (2), but
        // three incisors are missing.
        {"front gap reset by the incisor count", Fehlen({18, 28, 12, 21, 22}), 0, false, false, false, false},
        // 18 present: no free end.
        {"front gap reset by a free end", Fehlen({12, 11, 28}), 0, false, false, false, false},
        // A gap that runs on into the canine is not bounded on that side.
        {"front gap not bounded", Fehlen({18, 28, 11, 21, 22, 23}), 0, false, false, false, false},
        {"split pattern upper", Fehlen({16, 15, 13, 12}), 0, true, false, false, false},
        {"split pattern lower", Fehlen({37, 36, 34, 33}), 0, false, true, false, false},
        // The pattern is looked for up to each jaw's last teeth and from its first.
        {"split pattern at the upper jaw's left end", Fehlen({24, 25, 27, 28}), 0, true, false, false, false},
        {"split pattern at the upper jaw's right end", Fehlen({18, 17, 15, 14}), 0, true, false, false, false},
        {"split pattern at the lower jaw's left end", Fehlen({34, 35, 37, 38}), 0, false, true, false, false},
        {"split pattern at the lower jaw's right end", Fehlen({48, 47, 45, 44}), 0, false, true, false, false},
        {"split around a gap closure", Fehlen({16, 15, 13, 12}) + L(14, "x") + L(14, ")("), 0, true, false, false,
         false},
        {"no split with a closure in a pair", Fehlen({16, 13, 12}) + L(15, "x") + L(15, ")("), 0, false, false,
         false, false},
        {"no split with two teeth between", Fehlen({16, 15, 12, 11}), 0, false, false, false, false},
        // Indication: "E" in the other jaw and two adjacent missing back
        // teeth on one side.
        {"indication upper", Fehlen({16, 15}) + L(36, "e"), 0, false, false, true, false},
        {"indication cleared by a telescope", Fehlen({16, 15}) + L(36, "e") + L(46, "t"), 0, false, false, false,
         false},
        {"indication lower from an upper ew", Fehlen({36, 35}) + L(14, "ew"), 0, false, false, false, true},
        {"no indication for single back gaps", Fehlen({16, 26}) + L(36, "e"), 0, false, false, false, false},
        // A missing front tooth breaks the back runs: 13 and 23 are back
        // teeth, 12 and 21 are not.
        {"no indication across the front", Fehlen({13, 12}) + L(36, "e"), 0, false, false, false, false},
    };
    for (const Fall& C : Tabelle) {
        SCOPED_TRACE(C.Name);
        NeueBuchung();
        Befund(C.Befund);
        Z->RegelversorgungErstellen(false);
        EXPECT_EQ(Z->RVLauf.FrontLuecke, C.G);
        EXPECT_EQ(Z->RVLauf.GeteiltesMuster[0], C.TeilungOben);
        EXPECT_EQ(Z->RVLauf.GeteiltesMuster[1], C.TeilungUnten);
        EXPECT_EQ(Z->RVLauf.ModellgussBedarf[0], C.BedarfOben);
        EXPECT_EQ(Z->RVLauf.ModellgussBedarf[1], C.BedarfUnten);
        ExpectNothingAsked();
    }
}

// ---------------------------------------------------------------------------
// Clasps

TEST_F(ProthetikTest, ClaspsOnTheNeighboursOfAMissingTooth)
{
    struct Fall {
        const char* Name;
        int Zahn;
        QList<PlanSatzDaten> Vorher;
        QStringList Ebene1;
        int Interims = 0;
    };
    // "H" and "L" on level 1 (clasps already planned), "T" and "TW" on
    // level 0 block a neighbour.
    const PlanSatzDaten H13{1, 13, 60, 601, 9, S("H")}, L15{1, 15, 60, 601, 9, S("L")};
    const PlanSatzDaten T13{0, 13, 306, 3061, 15, S("t")}, TW15{0, 15, 307, 3071, 15, S("tw")};
    const PlanSatzDaten Fehlt13{0, 13, -2, 2, 15, S("f")};
    const QList<Fall> Tabelle = {
        {"x1: the partner across the midline and the neighbour", 11, {}, {S("12|H1M|1|1|601"), S("21|H1M|1|1|601")}},
        {"x1 upper left", 21, {}, {S("11|H1M|1|1|601"), S("22|H1M|1|1|601")}},
        {"x1 lower", 41, {}, {S("31|H1M|1|1|601"), S("42|H1M|1|1|601")}},
        {"front tooth: one-armed", 13, {}, {S("12|H1D|1|1|621"), S("14|H1M|1|1|601")}},
        {"back tooth: two-armed", 14, {}, {S("13|H2D|1|1|611"), S("15|H2M|1|1|631")}},
        {"lower back tooth", 45, {}, {S("44|H2D|1|1|611"), S("46|H2M|1|1|631")}},
        {"wisdom tooth: towards the midline only", 18, {}, {S("17|H2D|1|1|611")}},
        {"missing neighbour", 14, {Fehlt13}, {S("15|H2M|1|1|631")}},
        {"H on level 1 blocks", 14, {H13}, {S("13|H|0|1|601"), S("15|H2M|1|1|631")}},
        {"L on level 1 blocks", 14, {L15}, {S("13|H2D|1|1|611"), S("15|L|0|1|601")}},
        {"T on level 0 blocks", 14, {T13}, {S("15|H2M|1|1|631")}},
        {"TW on level 0 blocks", 14, {TW15}, {S("13|H2D|1|1|611")}},
        {"interim clasps end in P", 14, {}, {S("13|H2DP|1|1|671"), S("15|H2MP|1|1|681")}, 1},
        {"interim x1", 31, {}, {S("32|H1MP|1|1|641"), S("41|H1MP|1|1|641")}, 1},
    };
    for (const Fall& C : Tabelle) {
        SCOPED_TRACE(C.Name);
        NeueBuchung();
        if (C.Interims)
            Buchungsfeld("Interims", C.Interims);
        if (!C.Vorher.isEmpty())
            PlanSaetzeEinfuegen(Buchung, C.Vorher);
        Z->RVLauf.Uebernahme = true;
        Z->KlammernSetzen(C.Zahn);
        Z->RVLauf.Uebernahme = false;
        EXPECT_EQ(Saetze(), C.Ebene1);
        ExpectNothingAsked();
    }
}

TEST_F(ProthetikTest, HoldingElements)
{
    PlanSaetzeEinfuegen(Buchung, {{1, 13, 60, 601, 9, S("h")}, {1, 14, 60, 601, 9, S("H1M")},
                                  {0, 15, 306, 3061, 15, S("T")}, {1, 16, 306, 3061, 15, S("T")},
                                  {0, 17, 60, 601, 9, S("H")}});
    EXPECT_TRUE(Z->HalteelementVorhanden(13));   // "H" in any case on level 1
    EXPECT_FALSE(Z->HalteelementVorhanden(14));  // a placed clasp code is no "H"
    EXPECT_TRUE(Z->HalteelementVorhanden(15));   // telescope on level 0
    EXPECT_FALSE(Z->HalteelementVorhanden(16));  // telescope on level 1
    EXPECT_FALSE(Z->HalteelementVorhanden(17));  // clasp on level 0
    EXPECT_FALSE(Z->HalteelementVorhanden(11));
}

// ---------------------------------------------------------------------------
// A tooth free of findings

TEST_F(ProthetikTest, ToothFreeOfFindings)
{
    struct Fall {
        const char* Name;
        QList<PlanSatzDaten> Saetze;
        bool Frei, FreiMitErneuerung;
    };
    const PlanSatzDaten Interim{0, 13, 41, 411, 7, S("EP")}, Kappe{0, 13, 90, 901, 14, S("WK")};
    const PlanSatzDaten KW{0, 13, 80, 801, 15, S("KW")}, ww{0, 13, 78, 781, 15, S("ww")};
    const PlanSatzDaten W{0, 13, 78, 781, 15, S("W")}, Krone{0, 13, 303, 3031, 15, S("k")};
    const QList<Fall> Tabelle = {
        {"no records", {}, true, true},
        {"group 7 only", {Interim}, true, true},
        {"group 14 only", {Kappe}, true, true},
        {"group 7 and a renewal code", {Interim, KW}, false, true},
        {"renewal codes compare in upper case", {ww}, false, true},
        {"W", {W}, false, true},
        {"a crown finding", {Krone}, false, false},
        {"a crown finding beside a renewal code", {KW, Krone}, false, false},
        {"another level", {{1, 13, 10, 101, 0, S("K")}}, true, true},
        {"another tooth", {{0, 14, 303, 3031, 15, S("k")}}, true, true},
    };
    for (const Fall& C : Tabelle) {
        SCOPED_TRACE(C.Name);
        NeueBuchung();
        if (!C.Saetze.isEmpty())
            PlanSaetzeEinfuegen(Buchung, C.Saetze);
        TabelleOeffnen(Z->tblPlanSuch);
        const QString Index = Z->tblPlanSuch.IndexFieldNames();
        const int Alle = Z->tblPlanSuch.RecordCount();
        EXPECT_EQ(Z->ZahnBefundFrei(0, 13, false), C.Frei);
        EXPECT_EQ(Z->ZahnBefundFrei(0, 13, true), C.FreiMitErneuerung);
        // Order and range as before.
        EXPECT_EQ(Z->tblPlanSuch.IndexFieldNames(), Index);
        EXPECT_EQ(Z->tblPlanSuch.RecordCount(), Alle);
    }
}

// ---------------------------------------------------------------------------
// Anchorage kind and metal base

TEST_F(ProthetikTest, AnchorageKindFromTheFindingsOrTheRememberedAnswer)
{
    struct Fall {
        const char* Name;
        QList<std::pair<int, QString>> Befund;
        int Zahn, Art;
    };
    const QList<Fall> Tabelle = {
        {"telescope in the jaw", {{16, S("t")}}, 13, 1},
        {"telescope to be renewed", {{26, S("tw")}}, 13, 1},
        {"root cap", {{16, S("r")}}, 13, 2},
        {"root cap to be renewed", {{28, S("rw")}}, 13, 2},
        // Per slot the telescope test comes first; the slots in their order.
        {"both on one tooth", {{14, S("r")}, {14, S("t")}}, 13, 1},
        {"root cap in an earlier slot", {{16, S("r")}, {14, S("t")}}, 13, 2},
        {"lower jaw", {{44, S("t")}}, 33, 1},
        {"no tooth", {{16, S("t")}}, 99, 0},
    };
    for (const Fall& C : Tabelle) {
        SCOPED_TRACE(C.Name);
        NeueBuchung();
        Befund(C.Befund);
        EXPECT_EQ(Z->VersorgungsartErmitteln(C.Zahn), C.Art);
        EXPECT_TRUE(Z->Dialoge.Aufrufe.isEmpty());
        EXPECT_TRUE(Zeilen().isEmpty());
        ExpectNothingAsked();
    }

    // The other jaw's telescope does not count: the choice is asked, once
    // per jaw, and the answer remembered in the rows.
    NeueBuchung();
    Befund({{44, S("t")}});
    Wahl = QStringList{S("Wurzelstiftkappen")};
    EXPECT_EQ(Z->VersorgungsartErmitteln(13), 2);
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(Titel, QStringList{S("OK Versorgung :")});
    EXPECT_TRUE(Zeilen().isEmpty());  // a choice of 1 or 2 is remembered by the rules' rows
    Z->FestzuschussZeileSetzen(S("4.8"), S("13"), 13, -11, 99);
    EXPECT_EQ(Z->VersorgungsartErmitteln(23), 2);
    // Declined in the lower jaw: both marks, and 0 from then on.
    Wahl = QStringList{S("Modellguss")};
    NeueBuchung();
    EXPECT_EQ(Z->VersorgungsartErmitteln(33), 0);
    EXPECT_EQ(Zeilen(), QStringList({S("4.6 0 [] OK0 UK-1 W1 A0"), S("4.8 0 [] OK0 UK-1 W1 A0")}));
    EXPECT_EQ(Z->VersorgungsartErmitteln(42), 0);
    EXPECT_EQ(Titel, QStringList({S("OK Versorgung :"), S("UK Versorgung :")}));
    // The upper jaw is still open.
    Wahl = QStringList{S("Teleskope")};
    EXPECT_EQ(Z->VersorgungsartErmitteln(11), 1);
    EXPECT_EQ(Titel.size(), 3);
}

TEST_F(ProthetikTest, TheRealChoiceWindowIsRegistered)
{
    Z->RVDialogeRegistrieren();
    auto D = Z->Dialoge.Erzeugen(KTWahl);
    ASSERT_NE(DialogFenster<TdlgTKWahl>(*D), nullptr);
}

TEST_F(ProthetikTest, ChoiceWindowButtonsAndCloseBox)
{
    TdlgTKWahl D;
    EXPECT_EQ(D.windowTitle(), S("Auswahl der Versorgung"));
    EXPECT_EQ(D.btnTeleskope->text(), S("Teleskope"));
    EXPECT_EQ(D.btnWurzelstiftkappen->text(), S("Wurzelstiftkappen"));
    EXPECT_EQ(D.btnModellguss->text(), S("Modellguss"));
    struct Fall {
        const char* Name;
        QPushButton* TdlgTKWahl::*Knopf;
        int Art;
    };
    for (const Fall& C : {Fall{"Teleskope", &TdlgTKWahl::btnTeleskope, 1},
                          Fall{"Wurzelstiftkappen", &TdlgTKWahl::btnWurzelstiftkappen, 2},
                          Fall{"Modellguss", &TdlgTKWahl::btnModellguss, 0}}) {
        SCOPED_TRACE(C.Name);
        TdlgTKWahl W;
        W.Versorgung = -1;
        QTimer::singleShot(0, &W, [&] { (W.*C.Knopf)->click(); });
        EXPECT_EQ(W.ShowModal(), mrOk);
        EXPECT_EQ(W.Versorgung, C.Art);
    }
    // The close box: no result 1, the kind stays the cast model.
    TdlgTKWahl W;
    QTimer::singleShot(0, &W, [&] { W.close(); });
    EXPECT_EQ(W.ShowModal(), mrCancel);
    EXPECT_EQ(W.Versorgung, 0);
}

// A manual "4.5" keeps its quantity: the engine never adds to a row changed
// by hand, while the remembered answer still chooses the metal base.
TEST_F(ProthetikTest, AManualMetalBaseRowKeepsItsQuantity)
{
    Befund(Fehlen(OberkieferFolge));
    Manuell(S("4.5"), 1, 1);
    for (int i = 0; i < 3; ++i)
        Z->RegelversorgungErstellen(false);
    EXPECT_EQ(Klassen(Zeilen(), S("4.5")), QStringList{S("4.5 1 [16] OK1 UK0 W0 A0")});
    ExpectNothingAsked();
    Z->RegelversorgungErstellen(true);
    EXPECT_TRUE(Saetze().contains(S("18|MBOK|1|1|1111")));
    EXPECT_EQ(Klassen(Zeilen(), S("4.5")), QStringList{S("4.5 1 [16] OK1 UK0 W0 A0")});
}

// ---------------------------------------------------------------------------
// Questions over many runs

TEST_F(ProthetikTest, AnchorageChoiceOncePerJawAndNeverAgainWithoutTakeOver)
{
    // Residual dentitions above (13, 23) and below (33, 43).
    Befund(RestOben + Fehlen({38, 37, 36, 35, 34, 32, 31, 41, 42, 44, 45, 46, 47, 48}));
    Wahl = QStringList{S("Modellguss"), S("Modellguss")};
    Z->RegelversorgungErstellen(false);
    EXPECT_EQ(Titel, QStringList({S("OK Versorgung :"), S("UK Versorgung :")}));
    EXPECT_EQ(Protokoll(), QStringList({Beep, Beep}));
    const QStringList Erste = Zeilen();
    EXPECT_EQ(Erste, QStringList({S("3.1 2 [OK,UK] OK1 UK1 W0 A0"), S("4.6 0 [] OK-1 UK-1 W1 A0"),
                                  S("4.8 0 [] OK-1 UK-1 W1 A0")}));
    Abschliessen();
    for (int i = 0; i < 100; ++i)
        Z->RegelversorgungErstellen(false);
    EXPECT_TRUE(Titel.isEmpty());
    EXPECT_TRUE(Z->Dialoge.Aufrufe.isEmpty());
    ExpectNothingAsked();
    EXPECT_EQ(Zeilen(), Erste);
}

// The remembered Yes brings the quantity back and, mended, the jaw text too:
// the reset before a run empties the tooth list, and the print reads "OK"
// and "UK" from it.
TEST_F(ProthetikTest, MetalBaseAskedOncePerJawKeepsQuantityAndJawText)
{
    Befund(Fehlen(OberkieferFolge) + Fehlen(UnterkieferFolge));
    ExpectQuestion(S("Yes"), S("für den OK"));
    ExpectQuestion(S("Yes"), S("für den UK"));
    Z->RegelversorgungErstellen(false);
    const QStringList Erste = Zeilen();
    EXPECT_EQ(Klassen(Erste, S("4.5")), QStringList{S("4.5 2 [OK,UK] OK1 UK1 W1 A0")});
    TestResponder().Reset();
    for (int i = 0; i < 100; ++i)
        Z->RegelversorgungErstellen(false);
    ExpectNothingAsked();
    EXPECT_EQ(Zeilen(), Erste);

    // Declined stays declined.
    NeueBuchung();
    Befund(Fehlen(OberkieferFolge));
    ExpectQuestion(S("No"), S("für den OK"));
    Z->RegelversorgungErstellen(false);
    TestResponder().Reset();
    for (int i = 0; i < 100; ++i)
        Z->RegelversorgungErstellen(false);
    ExpectNothingAsked();
    EXPECT_EQ(Klassen(Zeilen(), S("4.5")), QStringList{S("4.5 0 [] OK-1 UK0 W1 A0")});
}

// The telescope answer lives in the jaw field of "4.6" as its sign; the
// optional quantities of the teeth come on top of it at every run. Since the
// reset brings the field back to that sign, it stays as after the second
// run instead of growing until the row's maximum swallows the quantity.
TEST_F(ProthetikTest, AnsweredTelescopesKeepTheirRowsOverRuns)
{
    Befund(RestOben);
    Wahl = QStringList{S("Teleskope")};
    Z->RegelversorgungErstellen(false);
    EXPECT_EQ(Klassen(Zeilen(), S("4.6")), QStringList{S("4.6 2 [13,23] OK2 UK0 W1 A2")});
    Z->RegelversorgungErstellen(false);
    const QStringList Zweite = Zeilen();
    EXPECT_EQ(Klassen(Zweite, S("4.6")), QStringList{S("4.6 2 [13,23] OK3 UK0 W1 A2")});
    for (int i = 0; i < 100; ++i)
        Z->RegelversorgungErstellen(false);
    EXPECT_EQ(Zeilen(), Zweite);
    EXPECT_EQ(Titel.size(), 1);
    // The status of the telescope teeth is 41 in every run.
    EXPECT_EQ(Status(), Alle(OberkieferFolge, 41));
}

// ---------------------------------------------------------------------------
// With the bridge and crown passes

TEST_F(ProthetikTest, TeethTakenHereGetNoBridgeOrCrownClass)
{
    struct Fall {
        const char* Name;
        QList<std::pair<int, QString>> Befund;
        int Zahn, Status;
        QStringList Wahl = {}, Antworten = {};
        int Interims = 0;
    };
    const auto WW = [](int Zahn) { return QList<std::pair<int, QString>>{{Zahn, S("ww")}}; };
    const QList<Fall> Tabelle = {
        {"interim care", Fehlen({15}) + WW(15), 15, 50, {}, {}, 1},
        {"cast denture", Fehlen({18, 17}) + WW(17), 17, 31},
        {"canine-borne", EckzahnOben + WW(16), 16, 32},
        {"telescope on a canine", EckzahnOben + WW(13), 13, 47},
        {"residual dentition upper", RestOben + WW(13), 13, 41, {S("Teleskope")}},
        {"edentulous upper", Fehlen(OberkieferFolge) + WW(11), 11, 42, {}, {S("No")}},
        {"residual dentition lower", RestUnten + WW(44), 44, 43, {S("Wurzelstiftkappen")}},
        {"edentulous lower", Fehlen(UnterkieferFolge) + WW(41), 41, 44, {}, {S("No")}},
    };
    for (const Fall& C : Tabelle) {
        SCOPED_TRACE(C.Name);
        NeueBuchung();
        if (C.Interims)
            Buchungsfeld("Interims", C.Interims);
        Befund(C.Befund);
        Wahl = C.Wahl;
        for (const QString& A : C.Antworten)
            ExpectQuestion(A);
        Z->RegelversorgungErstellen(false);
        const QStringList Z_ = Zeilen();
        EXPECT_TRUE(Klassen(Z_, S("1.")).isEmpty()) << Z_.join(S("; ")).toStdString();
        EXPECT_TRUE(Klassen(Z_, S("2.")).isEmpty()) << Z_.join(S("; ")).toStdString();
        EXPECT_EQ(Z->RVLauf.Status[TRegelversorgung(*Z).Slot(C.Zahn)], C.Status);
        Abschliessen();
    }
}

// ---------------------------------------------------------------------------
// Take-over through the offer

TEST_F(ProthetikTest, TakeOverPlacesResidualAndCanineBorneDentures)
{
    // The catalogue has no translation for "EOB" here: it is chosen once,
    // in the standard-care jumbo choice, and stored for the other teeth.
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSTRANSLATE.DB"));
        T.Open();
        ASSERT_TRUE(T.Locate(S("Export"), S("_EOB"), {}));
        T.Delete();
    }
    QStringList Gewaehlt;
    Z->Dialoge.Registrieren(S("TdlgRVJumboAuswahl"), [&] {
        auto F = std::make_unique<TdlgRVJumboAuswahl>(&GzsDB->dsGruppe, &GzsDB->dsJumSymb, &GzsDB->dsJumbo);
        return std::make_unique<TFensterDialog<TdlgRVJumboAuswahl>>(std::move(F), [&](TdlgRVJumboAuswahl& D) {
            Gewaehlt << D.windowTitle();
            WaehleSymbol(7, 42, 421);
            return int(mrOk);
        });
    });
    // Upper residual dentition 13, 23 on telescopes; lower canine-borne.
    Befund(RestOben + EckzahnUnten);
    Wahl = QStringList{S("Teleskope")};
    ExpectQuestion(S("Yes"), S("übernehmen"));
    Z->RegelversorgungUebernehmen();

    EXPECT_EQ(Saetze(), Records(EtObenOhne13Und23 + EckzahnUntenErsatz +
                                QStringList{S("13 TV"), S("18 MOK EOB"), S("23 TV"), S("33 TV MG"), S("43 TV MG")}));
    EXPECT_EQ(Zeilen(), QStringList({S("3.1 1 [UK] OK0 UK1 W0 A0"), S("3.2 2 [UK] OK0 UK2 W0 A0"),
                                     S("4.1 1 [OK] OK1 UK0 W0 A0"), S("4.6 2 [13,23] OK2 UK0 W1 A2"),
                                     S("4.7 4 [13,23,43,33] OK2 UK2 W0 A0")}));
    EXPECT_EQ(Protokoll(),
              QStringList({Beep, S("Regelversorgung (für den aktuellen Befund) übernehmen ?"), Beep, Beep,
                           S("Das Regelversorgungs-Kürzel >EOB< auf Zahn >18< ist nicht vorhanden !|Bitte wählen Sie "
                             "im folgenden Dialog die dazu passende Planung")}));
    EXPECT_EQ(Gewaehlt, QStringList{S("Regelversorgungs-Auswahl für Zahn >18<")});
    EXPECT_EQ(Z->Dialoge.Aufrufe, QStringList({KTWahl, S("TdlgRVJumboAuswahl")}));
}

}  // namespace
