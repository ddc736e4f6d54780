// The HKP tooth cross: the rebuild of the cross row from the plan records,
// the practice codes, the jaw switch and its cell bindings, leaving the tab,
// the two pick lists and the booking's HKP parameters, on a copy of the
// demonstration data folder with a small catalogue of the tests' own.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanZahnkreuz.h"
#include "tests/plan/ZahnkreuzKatalog.h"

#include <gtest/gtest.h>

#include <array>
#include <iostream>

#include "tests/support/QtPrint.h"

namespace {
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

class ZahnkreuzTest : public PlanSessionTest {
protected:
    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenPlanHost();
        SetParam(H->tblParam2, "BefundVorgabe", 0);
        ZahnkreuzKatalogAnlegen();
        CreateSession();
        Z = Session.get();
        Buchung = AppendBooking(S("Zahnkreuz"), S("Krone"));
    }

    void Neuaufbau() { Z->TPlanSitzung::tshZahnkreuzEnter(); }

    // The stored cross row of a level, read past the session's cursors.
    QString Gespeichert(int Ebene, const char* Feld)
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSKreuz.DB"));
        T.Open();
        if (!T.FindKey({Buchung, Ebene}))
            return S("<keine Zeile>");
        const TField& F = T.FieldByName(S(Feld));
        return F.IsNull() ? S("<null>") : F.AsString();
    }
    QString Zelle(const char* Feld) { return Z->tblZahnkreuz.FieldByName(S(Feld)).AsString(); }
    int Ebene() { return Z->tblBuchung.FieldByName(S("PlanungNr")).AsInteger(); }

    RecordingHost* H = nullptr;
    RecordingSession* Z = nullptr;
    int Buchung = 0;
};

TEST(ZahnkreuzLayoutTest, EveryCellHasItsPlaceAndItsFieldForBothJaws)
{
    struct Fall {
        const char* Zelle;
        int Left, Top;
        const char* Oben;
        const char* Unten;
    };
    // Practice rows 3, 2, 1 from the top, findings, tooth numbers,
    // laboratory rows 1, 2, 3; left half tooth digits 8 to 1, right half 1 to 8.
    const Fall Faelle[] = {
        {"edZK183", 56, 2, "183p", "183p"},   {"edZK113", 336, 2, "113p", "113p"},
        {"edZK213", 393, 2, "213p", "213p"},  {"edZK283", 673, 2, "283p", "283p"},
        {"edZK182", 56, 17, "182p", "182p"},  {"edZK181", 56, 32, "181p", "181p"},
        {"edZK251", 553, 32, "251p", "251p"}, {"edZKOK3", 730, 2, "OK3", "UK3"},
        {"edZKOK2", 730, 17, "OK2", "UK2"},   {"edZKOK1", 730, 32, "OK1", "UK1"},
        {"edZK18B", 56, 48, "18B", "48B"},    {"edZK11B", 336, 48, "11B", "41B"},
        {"edZK21B", 393, 48, "21B", "31B"},   {"edZK28B", 673, 48, "28B", "38B"},
        {"edZKOKB", 730, 48, "OKB", "OKB"},   {"st18", 56, 63, "18", "48"},
        {"st11", 336, 63, "11", "41"},        {"st21", 393, 63, "21", "31"},
        {"st28", 673, 63, "28", "38"},        {"edZK481", 56, 80, "181", "481"},
        {"edZK411", 336, 80, "111", "411"},   {"edZK311", 393, 80, "211", "311"},
        {"edZK381", 673, 80, "281", "381"},   {"edZK482", 56, 95, "182", "482"},
        {"edZK383", 673, 110, "283", "383"},  {"edZK343", 513, 110, "243", "343"},
        {"edZKUK1", 730, 80, "OK1", "UK1"},   {"edZKUK2", 730, 95, "OK2", "UK2"},
        {"edZKUK3", 730, 110, "OK3", "UK3"},
    };
    const auto& Zellen = ZahnkreuzZellen();
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Zelle);
        const auto It = std::find_if(Zellen.begin(), Zellen.end(),
                                     [&F](const TZKZelle& C) { return C.Name == QLatin1String(F.Zelle); });
        ASSERT_NE(It, Zellen.end());
        EXPECT_EQ(It->Left, F.Left);
        EXPECT_EQ(It->Top, F.Top);
        EXPECT_EQ(ZahnkreuzFeld(S(F.Zelle), false), S(F.Oben));
        EXPECT_EQ(ZahnkreuzFeld(S(F.Zelle), true), S(F.Unten));
    }
    // 16 teeth in eight rows (tooth numbers too), four jaw cells above, three below, no name twice.
    EXPECT_EQ(Zellen.size(), size_t(8 * 16 + 7));
    QSet<QString> Namen;
    for (const TZKZelle& C : Zellen) {
        Namen.insert(C.Name);
        EXPECT_FALSE(ZahnkreuzFeld(C.Name, false).isEmpty()) << C.Name.toStdString();
    }
    EXPECT_EQ(Namen.size(), int(Zellen.size()));
    EXPECT_EQ(ZahnkreuzPraxisFelder().size(), 48);
}

TEST(ZahnkreuzLayoutTest, LevelCaptionAndFourCharacterComparison)
{
    EXPECT_EQ(ZahnkreuzEbenenText(1), "RV");
    EXPECT_EQ(ZahnkreuzEbenenText(2), "1.TP");
    EXPECT_EQ(ZahnkreuzEbenenText(5), "4.TP");
    EXPECT_TRUE(ZKKuerzelGleich(S("ZKMO"), S("ZKMOD")));
    EXPECT_TRUE(ZKKuerzelGleich(S("ZKK"), S("ZKK")));
    EXPECT_FALSE(ZKKuerzelGleich(S("ZKK"), S("ZKKX")));
    EXPECT_FALSE(ZKKuerzelGleich(S("ZKB"), S("ZKK")));
}

TEST_F(ZahnkreuzTest, PlanningsFillTheRowsOfToothAndJawInCreationOrder)
{
    // Records that are the same but for their jumbo.
    PlanSaetzeEinfuegen(Buchung, {
                                     {1, 13, 9104, 0, 9001},  // created first
                                     {1, 13, 9102, 0, 9001},
                                     {1, 13, 9101, 0, 9001},
                                     {1, 13, 9103, 0, 9001},  // the fourth: not shown
                                     {1, 21, 9101, 1, 9001},
                                     {1, 21, 9101, 2, 9001},  // same code twice on a tooth: two rows
                                     {1, 1, 9106, 1, 9002},
                                     {1, 1, 9106, 2, 9002},   // same code twice on a jaw: one row
                                     {1, 1, 9105, 1, 9002},
                                     {1, 1, 9105, 2, 9002},   // five characters, kept as four, still once
                                     {1, -1, 9112, 0, 9002},
                                     {1, 24, 99999, 0, 1},    // symbol missing: left out
                                 });
    // Another level's row is not touched; the print's fields of this level's row stay.
    Anhaengen(S("Daruze"), S("GZSKreuz.DB"), {{S("Buchung"), Buchung}, {S("PlanungNr"), 2}, {S("111"), S("ALT")}});
    Anhaengen(S("Daruze"), S("GZSKreuz.DB"),
              {{S("Buchung"), Buchung}, {S("PlanungNr"), 1}, {S("111"), S("ALT")}, {S("11p"), S("K")},
               {S("11pb"), S("kw")}, {S("UKB"), S("x")}});
    Neuaufbau();

    const std::pair<const char*, const char*> Erwartet[] = {
        {"131", "ZKM"},  {"132", "ZKB"},  {"133", "ZKK"},  {"211", "ZKK"},  {"212", "ZKK"},
        {"213", "<null>"}, {"OK1", "ZKOK"}, {"OK2", "ZKMO"}, {"OK3", "<null>"}, {"UK1", "ZKVR"},
        {"241", "<null>"}, {"UK2", "<null>"}, {"13B", "<null>"}, {"OKB", "<null>"}, {"UKB", "<null>"},
    };
    for (const auto& [Feld, Wert] : Erwartet)
        EXPECT_EQ(Gespeichert(1, Feld), S(Wert)) << Feld;
    EXPECT_EQ(Gespeichert(2, "111"), "ALT");
    EXPECT_EQ(Gespeichert(1, "111"), "<null>");
    EXPECT_EQ(Gespeichert(1, "11p"), "K");
    EXPECT_EQ(Gespeichert(1, "11pb"), "kw");
    // The row stands in edit, the write mode is back to typing.
    EXPECT_EQ(Z->tblZahnkreuz.State(), dsEdit);
    EXPECT_EQ(Z->ZahnkreuzSchreibModus, 0);
    // The plan table follows the booking again, in its own order.
    EXPECT_EQ(Z->tblPlanung.MasterSource(), &Z->dsBuchung);
    EXPECT_EQ(Z->tblPlanung.IndexFieldNames(), "Buchung;PlanungNr;Zahn;Planung;Jumbo");
    EXPECT_EQ(Z->tblJumSymZK.IndexName(), ".Planung");
    EXPECT_FALSE(Z->tblJumSymZK.Filtered());

    // A second rebuild after a record went writes the row afresh.
    TTable P;
    P.SetDatabaseName(S("Daruze"));
    P.SetTableName(S("GZSPlanung.db"));
    P.Open();
    ASSERT_TRUE(P.Locate(S("Buchung;Zahn;Planung"), QVariantList{Buchung, 13, 9104}, {}));
    P.Delete();
    Z->tblPlanung.Refresh();
    Neuaufbau();
    EXPECT_EQ(Gespeichert(1, "131"), "ZKB");
    EXPECT_EQ(Gespeichert(1, "133"), "ZKT");
}

TEST_F(ZahnkreuzTest, PracticeCodesFollowTheLaboratoryCodesOfTheJawShown)
{
    PlanSaetzeEinfuegen(Buchung, {{1, 13, 9101, 0, 9001},
                                  {1, 13, 9102, 0, 9001},
                                  {1, 28, 9103, 0, 9001},
                                  {1, 43, 9104, 0, 9001},
                                  {1, 31, 9105, 0, 9001}});
    Neuaufbau();
    EXPECT_FALSE(Z->Anzeige.Zahnkreuz.Unterkiefer);  // the first rebuild shows the upper jaw
    // Every practice field equals the practice code of the laboratory code under it.
    auto Pruefen = [this](bool Unterkiefer) {
        const QString Links = Unterkiefer ? S("4") : S("1"), Rechts = Unterkiefer ? S("3") : S("2");
        for (int Seite = 0; Seite < 2; ++Seite)
            for (int i = 1; i <= 8; ++i)
                for (int r = 1; r <= 3; ++r) {
                    const QString Ziffern = QString::number(i) + QString::number(r);
                    const QString Labor = Z->tblZahnkreuz.FieldByName((Seite ? Rechts : Links) + Ziffern).AsString();
                    QString Praxis;
                    for (const ZKSymbol& Sy : ZKSymbole)
                        if (!Labor.isEmpty() && ZKKuerzelGleich(Labor, S(Sy.Planung)))
                            Praxis = S(Sy.Export);
                    EXPECT_EQ(Z->tblZahnkreuz.FieldByName(QString::number(Seite + 1) + Ziffern + S("p")).AsString(),
                              Praxis)
                        << Ziffern.toStdString() << " Unterkiefer " << Unterkiefer;
                }
    };
    Pruefen(false);
    EXPECT_EQ(Zelle("131p"), "K");
    EXPECT_EQ(Zelle("281p"), "T");

    Z->btnZKKieferClick(false);
    EXPECT_TRUE(Z->Anzeige.Zahnkreuz.Unterkiefer);
    EXPECT_EQ(Z->Anzeige.Zahnkreuz.Bindung.value(S("edZK18B")), "48B");
    EXPECT_EQ(Z->Anzeige.Zahnkreuz.Bindung.value(S("edZK481")), "481");
    EXPECT_EQ(Z->Anzeige.Zahnkreuz.Bindung.value(S("st18")), "48");
    EXPECT_TRUE(Z->Anzeige.Zahnkreuz.ImgZsUnten);
    Pruefen(true);
    EXPECT_EQ(Zelle("131p"), "M");   // tooth 43 in the left practice half
    EXPECT_EQ(Zelle("211p"), "MO");  // the five-character code kept as four still finds its symbol
    EXPECT_EQ(Zelle("281p"), "");

    // A later rebuild keeps the user's jaw.
    Neuaufbau();
    EXPECT_TRUE(Z->Anzeige.Zahnkreuz.Unterkiefer);
    Z->btnZKKieferClick(true);
    EXPECT_FALSE(Z->Anzeige.Zahnkreuz.ImgZsUnten);

    // An unknown code has no practice code; write mode 2 computes none.
    Z->tblZahnkreuz.Edit();
    Z->tblZahnkreuz.FieldByName(S("121")).SetAsString(S("QQQ"));
    Z->ZahnkreuzPraxisKuerzel();
    EXPECT_EQ(Zelle("121p"), "");
    EXPECT_EQ(Zelle("131p"), "K");
    Z->ZahnkreuzSchreibModus = 2;
    Z->ZahnkreuzPraxisKuerzel();
    EXPECT_EQ(Zelle("131p"), "");
    Z->ZahnkreuzSchreibModus = 0;
}

TEST_F(ZahnkreuzTest, TheCrossNeverShowsAFindingsLevelAndLeavingPutsTheLevelBack)
{
    struct Fall {
        const char* Name;
        int Start;
        bool BefundGeaendert;
        int Kreuz;
        const char* Text;
        int Danach;
    };
    const Fall Faelle[] = {
        {"findings level", 0, false, 1, "RV", 0},
        {"level 100 stays on 1", 100, false, 1, "RV", 1},
        {"standard care", 1, false, 1, "RV", 1},
        {"first therapy", 2, false, 2, "1.TP", 2},
        {"changed findings", 2, true, 2, "1.TP", 0},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        EbeneSetzen(F.Start);
        Z->BefundGeaendert = F.BefundGeaendert;
        Neuaufbau();
        EXPECT_EQ(Z->ZahnkreuzPlanungNr, F.Kreuz);
        EXPECT_EQ(Ebene(), F.Kreuz);
        EXPECT_EQ(Z->Anzeige.Zahnkreuz.lblPlan, S(F.Text));
        EXPECT_EQ(Z->PlanungNrVorZahnkreuz, F.Start);
        EXPECT_EQ(Gespeichert(F.Kreuz, "Buchung"), QString::number(Buchung));
        Z->tshZahnkreuzExit();
        EXPECT_EQ(Ebene(), F.Danach);
        EXPECT_EQ(Z->tblBuchung.State(), dsEdit);
        EXPECT_NE(Z->tblZahnkreuz.State(), dsEdit);
        Z->tblBuchung.Post();
    }
    EXPECT_EQ(Gespeichert(0, "Buchung"), "<keine Zeile>");
    EXPECT_EQ(Gespeichert(100, "Buchung"), "<keine Zeile>");
}

TEST_F(ZahnkreuzTest, FindingsShowInLowerCaseAndTheFirstTranslatedRecordOfAToothWins)
{
    PlanSaetzeEinfuegen(Buchung, {{0, 13, 9111, 9210, 15},   // "KW"
                                  {0, 13, 9111, 9211, 15},   // "E": the tooth has its finding already
                                  {0, 14, 9111, 9299, 15},   // no translation row
                                  {0, 15, 9111, 9212, 15},   // "=" is one of the whole codes
                                  {0, 1, 9111, 0, 15},       // the jaw: the symbol's practice code "E-"
                                  {0, 1, 9106, 0, 15},       // the jaw cell is taken
                                  {1, 13, 9101, 0, 9001}});
    Neuaufbau();
    const std::pair<const char*, const char*> Erwartet[] = {
        {"13B", "kw"}, {"14B", "<null>"}, {"15B", "#"}, {"OKB", "e+"}, {"UKB", "<null>"}, {"131", "ZKK"},
    };
    for (const auto& [Feld, Wert] : Erwartet)
        EXPECT_EQ(Gespeichert(1, Feld), S(Wert)) << Feld;
    EXPECT_EQ(Z->tblTranslate.IndexFieldNames(), "Export;DSdefault");
}

// Mended: a findings level without records used to keep the jaw findings of
// the previous rebuild while the tooth findings were emptied, so the cross
// and the HKP form showed findings that no longer exist.
TEST_F(ZahnkreuzTest, RemovingEveryFindingEmptiesTheJawFindingsToo)
{
    PlanSaetzeEinfuegen(Buchung, {{0, 13, 9111, 9210, 15}, {0, 1, 9111, 0, 15}, {0, -1, 9111, 0, 15}});
    Neuaufbau();
    ASSERT_EQ(Gespeichert(1, "OKB"), "e+");
    ASSERT_EQ(Gespeichert(1, "UKB"), "e+");
    ASSERT_EQ(Gespeichert(1, "13B"), "kw");

    TTable P;
    P.SetDatabaseName(S("Daruze"));
    P.SetTableName(S("GZSPlanung.db"));
    P.SetIndexFieldNames(S("Buchung;PlanungNr"));
    P.Open();
    P.SetRange({Buchung, 0}, {Buchung, 0});
    while (!P.IsEmpty())
        P.Delete();
    Z->tblPlanung.Refresh();
    Neuaufbau();
    for (const char* Feld : {"OKB", "UKB", "13B"})
        EXPECT_EQ(Gespeichert(1, Feld), "<null>") << Feld;
}

TEST_F(ZahnkreuzTest, TheSymbolListNamesTheGroupHidesHiddenSymbolsAndMarksForbiddenOnes)
{
    TTable& L = Z->tblJumSymZK;
    L.SetIndexFieldNames(S("Counter"));
    ASSERT_TRUE(L.FindKey({9101}));
    EXPECT_EQ(L.FieldByName(S("GruppeAnzeige")).AsString(), "Kronen (Test)");
    EXPECT_EQ(L.FieldByName(S("GruppeAnzeige")).DisplayLabel(), "Gruppe");
    EXPECT_EQ(L.FieldByName(S("PlanungExport")).DisplayLabel(), "Praxis");

    // Hidden for this customer and for everyone.
    Z->tblBuchung.Edit();
    Z->tblBuchungKundenNr().SetAsString(S("4711"));
    Z->tblBuchung.Post();
    Anhaengen(S("VozevaRaved"), S("GZSAUSBLEND.DB"), {{S("Kunde"), S("4711")}, {S("Datei"), 2}, {S("Datensatz"), 9102}});
    Anhaengen(S("VozevaRaved"), S("GZSAUSBLEND.DB"), {{S("Datei"), 2}, {S("Datensatz"), 9103}});
    Anhaengen(S("VozevaRaved"), S("GZSAUSBLEND.DB"), {{S("Kunde"), S("0815")}, {S("Datei"), 2}, {S("Datensatz"), 9104}});
    if (!GzsDB->tblAusblend.Active())
        GzsDB->tblAusblend.Open();
    GzsDB->tblAusblend.Refresh();
    L.SetFiltered(true);
    L.Refresh();
    QList<int> Sichtbar;
    for (L.First(); !L.Eof(); L.Next())
        if (const int C = L.FieldByName(S("Counter")).AsInteger(); C >= 9101 && C <= 9104)
            Sichtbar << C;
    EXPECT_EQ(Sichtbar, QList<int>({9101, 9104}));
    L.SetFiltered(false);

    // Red while a planning cell of tooth 13 was entered last: on level 1 the
    // standard-care flag decides, on a therapy level the tooth flag.
    ASSERT_TRUE(L.FindKey({9101}));
    Z->ZahnkreuzZahn = 13;
    Z->ZahnkreuzPlanungNr = 1;
    EXPECT_FALSE(Z->grdPlanungenCalcCellColors());
    Z->ZahnkreuzPlanungNr = 2;
    EXPECT_TRUE(Z->grdPlanungenCalcCellColors());
    Z->ZahnkreuzZahn = 14;
    EXPECT_FALSE(Z->grdPlanungenCalcCellColors());
    Z->ZahnkreuzPlanungNr = 1;
    EXPECT_TRUE(Z->grdPlanungenCalcCellColors());
    Z->ZahnkreuzZahn = 1;  // a jaw: never red
    EXPECT_FALSE(Z->grdPlanungenCalcCellColors());
    Z->ZahnkreuzZahn = 13;
    ASSERT_TRUE(L.FindKey({9102}));  // no jumbo at all
    EXPECT_FALSE(Z->grdPlanungenCalcCellColors());
}

TEST_F(ZahnkreuzTest, TheFindingsListNamesTheJumboAndGivesTheJumboTableBack)
{
    TTable& B = Z->tblBefundZK;
    B.SetFiltered(false);
    ASSERT_TRUE(B.Locate(S("Counter"), 9301, {}));
    // Jumbo 9210 is not in the catalogue.
    EXPECT_EQ(B.FieldByName(S("Bezeichnung")).AsString(), "Jumbo nicht vorhanden !");
    TTable T;
    T.SetDatabaseName(S("Daruze"));
    T.SetTableName(S("GZSTRANSLATE.DB"));
    T.Open();
    ASSERT_TRUE(T.Locate(S("Counter"), 9302, {}));
    T.Edit();
    T.FieldByName(S("JumboCounterRef")).SetAsInteger(9201);
    T.Post();
    B.Refresh();
    ASSERT_TRUE(B.Locate(S("Counter"), 9302, {}));
    EXPECT_EQ(B.FieldByName(S("Bezeichnung")).AsString(), "Krone Test");
    EXPECT_EQ(Z->tblJumbo.MasterSource(), &Z->dsjumSym);
    EXPECT_EQ(Z->tblJumbo.MasterFields(), "Counter");
    EXPECT_EQ(Z->tblJumbo.IndexFieldNames(), "JumSym");
}

TEST_F(ZahnkreuzTest, HkpParametersPostTheBookingOnlyOnOk)
{
    // Until the window exists its stand-in answers Cancel: the booking stays in edit.
    Z->btnHKPParamClick();
    EXPECT_EQ(Z->tblBuchung.State(), dsEdit);
    Z->tblBuchung.Cancel();
    for (const int Antwort : {mrOk, mrCancel}) {
        SCOPED_TRACE(Antwort);
        Z->Dialoge.Registrieren(S("TfrmHKPParam"), [this, Antwort] {
            return std::make_unique<TSkriptDialog>(Antwort, [this] {
                EXPECT_EQ(Z->tblBuchung.State(), dsEdit);
                Z->tblBuchung.FieldByName(S("Arbeitsart")).SetAsString(S("HKP geändert"));
            });
        });
        Z->btnHKPParamClick();
        EXPECT_EQ(Z->tblBuchung.State(), Antwort == mrOk ? dsBrowse : dsEdit);
        Z->tblBuchung.Cancel();
    }
    EXPECT_EQ(Z->Dialoge.Aufrufe, QStringList({"TfrmHKPParam", "TfrmHKPParam", "TfrmHKPParam"}));
}

// Entering the tab reads the plan records, symbols and translations by key
// or range: a folder with ten times the bookings costs the same.
TEST_F(ZahnkreuzTest, ARebuildReadsTheSameRowsWhateverTheNumberOfBookings)
{
    PlanSaetzeEinfuegen(Buchung, {{1, 13, 9101, 0, 9001}, {1, 1, 9106, 0, 9002}, {0, 13, 9111, 9210, 15}});
    auto AndereBuchungen = [this](int Von, int Bis) {
        TTable P;
        P.SetDatabaseName(S("Daruze"));
        P.SetTableName(S("GZSPlanung.db"));
        P.Open();
        TTable K;
        K.SetDatabaseName(S("Daruze"));
        K.SetTableName(S("GZSKreuz.DB"));
        K.Open();
        for (int B = Von; B < Bis; ++B) {
            for (int Ebene : {0, 1}) {
                P.Append();
                P.FieldByName(S("Buchung")).SetAsInteger(B);
                P.FieldByName(S("PlanungNr")).SetAsInteger(Ebene);
                P.FieldByName(S("Zahn")).SetAsInteger(13);
                P.FieldByName(S("Planung")).SetAsInteger(Ebene ? 9101 : 9111);
                P.FieldByName(S("Jumbo")).SetAsInteger(9210);
                P.Post();
            }
            K.Append();
            K.FieldByName(S("Buchung")).SetAsInteger(B);
            K.FieldByName(S("PlanungNr")).SetAsInteger(1);
            K.Post();
        }
    };
    auto Gelesen = [this] {
        Neuaufbau();  // the cursors' windows settle
        for (TTable* T : {&Z->tblPlanung, &Z->tblZahnkreuz, &Z->tblTranslate, &Z->tblJumSymZK})
            T->ResetRowsRead();
        Neuaufbau();
        return std::array<int64_t, 4>{Z->tblPlanung.RowsRead(), Z->tblZahnkreuz.RowsRead(),
                                      Z->tblTranslate.RowsRead(), Z->tblJumSymZK.RowsRead()};
    };
    AndereBuchungen(100000, 100050);
    const auto Wenige = Gelesen();
    AndereBuchungen(100050, 100500);
    const auto Viele = Gelesen();
    EXPECT_EQ(Wenige, Viele);
    std::cout << "Zeilen je Neuaufbau (Planung, Kreuz, Übersetzung, Symbole): " << Wenige[0] << ", " << Wenige[1]
              << ", " << Wenige[2] << ", " << Wenige[3] << '\n';
}
}  // namespace
