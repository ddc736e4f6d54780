// Code entry in the HKP tooth cross: what a cell stands for, typed and
// emptied codes in the planning and findings cells, the pick lists, the
// cross's menu and the placement behind a cell, on a copy of the
// demonstration data folder with the tooth-cross tests' small catalogue.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "catalogue/KatalogRahmen.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "plan/PlanZahnkreuz.h"
#include "plan/PlanZahnkreuzEingabe.h"
#include "tests/plan/ZahnkreuzKatalog.h"
#include "tests/programsupport/ArchivModulFixture.h"
#include "tests/support/ArchivModulFake.h"
#include "tests/support/MsgScript.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

namespace {
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

TEST(ZahnkreuzZellenTest, ACellStandsForItsToothRowAndLaboratoryFieldInBothJaws)
{
    struct Fall {
        const char* Zelle;
        bool Unterkiefer;
        TZKArt Art;
        int Zahn, Zeile;
        const char* Labor;
    };
    const Fall Faelle[] = {
        // Laboratory cells follow the jaw through their binding.
        {"edZK481", false, TZKArt::Labor, 18, 1, "181"},
        {"edZK481", true, TZKArt::Labor, 48, 1, "481"},
        {"edZK343", false, TZKArt::Labor, 24, 3, "243"},
        {"edZK343", true, TZKArt::Labor, 34, 3, "343"},
        // Practice cells stand for the lower tooth while the lower jaw is shown.
        {"edZK121", false, TZKArt::Praxis, 12, 1, "121"},
        {"edZK121", true, TZKArt::Praxis, 42, 1, "421"},
        {"edZK283", false, TZKArt::Praxis, 28, 3, "283"},
        {"edZK283", true, TZKArt::Praxis, 38, 3, "383"},
        // Findings.
        {"edZK18B", false, TZKArt::Befund, 18, 0, ""},
        {"edZK18B", true, TZKArt::Befund, 48, 0, ""},
        {"edZK21B", true, TZKArt::Befund, 31, 0, ""},
        {"edZKOKB", true, TZKArt::Befund, 1, 0, ""},
        // Jaw cells: the practice and the laboratory area bind the same fields.
        {"edZKOK1", false, TZKArt::Kiefer, 1, 1, "OK1"},
        {"edZKOK3", true, TZKArt::Kiefer, -1, 3, "UK3"},
        {"edZKUK2", false, TZKArt::Kiefer, 1, 2, "OK2"},
        {"edZKUK2", true, TZKArt::Kiefer, -1, 2, "UK2"},
        // Tooth numbers are no cells.
        {"st18", false, TZKArt::Keine, 0, 0, ""},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(std::string(F.Zelle) + (F.Unterkiefer ? " UK" : " OK"));
        const TZKBedeutung B = ZKZellenBedeutung(ZahnkreuzFeld(S(F.Zelle), F.Unterkiefer), F.Unterkiefer);
        EXPECT_EQ(int(B.Art), int(F.Art));
        EXPECT_EQ(B.Zahn, F.Zahn);
        EXPECT_EQ(B.Zeile, F.Zeile);
        EXPECT_EQ(B.LaborFeld, S(F.Labor));
    }
    // Field names are read without regard to case; anything else is no cell.
    EXPECT_EQ(ZKZellenBedeutung(S("18b"), false).Art, TZKArt::Befund);
    EXPECT_EQ(ZKZellenBedeutung(S("uk2"), false).Zahn, -1);
    for (const char* Fremd : {"", "19", "191", "154", "51B", "Buchung", "311p", "184p", "11pb"})
        EXPECT_EQ(ZKZellenBedeutung(S(Fremd), false).Art, TZKArt::Keine) << Fremd;
    // Every cell of the layout has a meaning in both jaws.
    for (const TZKZelle& Z : ZahnkreuzZellen())
        for (bool Unterkiefer : {false, true})
            if (Z.Art != TZKZellenArt::Zahnnummer) {
                EXPECT_NE(ZKZellenBedeutung(ZahnkreuzFeld(Z.Name, Unterkiefer), Unterkiefer).Art, TZKArt::Keine)
                    << Z.Name.toStdString();
            }
}

// The real placement; the neighbours built elsewhere are recorded, and the
// placement can be made to raise.
class EingabeSitzung : public RecordingSession {
public:
    QStringList Ereignisse;
    bool PlanungSetzenWirft = false;
    int ZKZahnImModelldialog = 0;
    void ZusatzleistungenWaehlen(int Von, int Bis, int Jumbo) override
    {
        Ereignisse << QStringLiteral("ZusatzleistungenWaehlen(%1,%2,%3)").arg(Von).arg(Bis).arg(Jumbo);
    }
    void ReferenzJumbosEinfuegen(int) override {}
    bool PlanungSetzen(int Zahn) override
    {
        if (PlanungSetzenWirft)
            throw Exception(QStringLiteral("Platzierung fehlgeschlagen"));
        return RecordingSession::PlanungSetzen(Zahn);
    }
};

class ZahnkreuzEingabeTest : public PlanSessionTest {
protected:
    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenPlanHost();
        SetParam(H->tblParam2, "BefundVorgabe", 0);
        ZahnkreuzKatalogAnlegen();
        // A practice code no catalogue row shares, a findings symbol with a
        // defect value, a translation only this test knows, and jumbos
        // allowed on every tooth on every level.
        KatalogZeile(S("VozevaRaved"), S("GZSJumSym.DB"),
                     {{S("Counter"), 9131}, {S("Planung"), S("ZKP")}, {S("PlanungExport"), S("Q7")},
                      {S("Gruppe"), 9002}, {S("Beschreibung"), S("Testsymbol ZKP")}});
        KatalogZeile(S("Daruze"), S("GZSTRANSLATE.DB"),
                     {{S("Counter"), 9304}, {S("Planung"), S("ZKBF")}, {S("Export"), S("qx")},
                      {S("JumboCounterRef"), 9211}, {S("AufBefund"), 1}});
        {
            TTable T;
            T.SetDatabaseName(S("VozevaRaved"));
            T.SetTableName(S("GZSJumSym.DB"));
            T.Open();
            EXPECT_TRUE(T.Locate(S("Counter"), 9111, {}));
            T.Edit();
            T.FieldByName(S("Defekt")).SetAsInteger(3);
            T.Post();
        }
        int Jumbo = 9400;
        for (int Symbol : {9102, 9103, 9104, 9105, 9106, 9111, 9112, 9131}) {
            Felder Werte{{S("Counter"), ++Jumbo}, {S("JumSym"), Symbol}, {S("Kostentraeger"), 0},
                         {S("Bezeichnung"), S("Jumbo %1").arg(Symbol)}};
            for (int Q = 1; Q <= 4; ++Q)
                for (int N = 1; N <= 8; ++N)
                    Werte << std::pair{QStringLiteral("KpZahn%1").arg(Q * 10 + N), QVariant(true)};
            JumboZeileAnhaengen(S("VozevaRaved"), S("GZSJumbo.DB"), {}, Werte);
        }
        for (TTable* T : std::initializer_list<TTable*>{&GzsDB->tblGruppe, &GzsDB->tblJumSymb, &GzsDB->tblJumbo})
            T->Refresh();
        auto Eigene = std::make_unique<EingabeSitzung>();
        Z = Eigene.get();
        Session = std::move(Eigene);
        Session->Calls = &Calls;
        Session->Erstellen();
        Buchung = AppendBooking(S("Zahnkreuz"), S("Krone"), 0, 2);
    }

    void Neuaufbau()
    {
        Z->TPlanSitzung::tshZahnkreuzEnter();
        Calls.clear();
    }
    QString Feld(const char* Name) { return Z->tblZahnkreuz.FieldByName(S(Name)).AsString(); }
    QString Gebunden(const QString& Zelle)
    {
        return ZahnkreuzFeld(Zelle, Z->Anzeige.Zahnkreuz.Unterkiefer);
    }
    // A user's typing into a planning cell: entering it, each keystroke's
    // change, the edit writing its text into the field, and leaving it.
    void Tippen(const char* Zelle, const QString& Text)
    {
        const QString Name = S(Zelle);
        Z->edZK111Enter(Name);
        for (int i = 1; i <= Text.size(); ++i)
            Z->edZK111Change(Name, Text.left(i));
        if (Text.isEmpty())
            Z->edZK111Change(Name, Text);
        if (Z->tblZahnkreuz.State() != dsEdit)
            Z->tblZahnkreuz.Edit();
        // A laboratory or jaw cell writes its text into its field; a
        // practice cell's calculated field takes none.
        TField& F = Z->tblZahnkreuz.FieldByName(Gebunden(Name));
        if (F.FieldKind() == fkData) {
            if (Text.isEmpty())
                F.Clear();
            else
                F.SetAsString(Text);
        }
        Z->edZK111Exit(Name);
    }
    void BefundTippen(const char* Zelle, const QString& Text)
    {
        const QString Name = S(Zelle);
        Z->edZK11BEnter(Name);
        Z->edZK11BChange(Name, Text);
        if (Z->tblZahnkreuz.State() != dsEdit)
            Z->tblZahnkreuz.Edit();
        TField& F = Z->tblZahnkreuz.FieldByName(Gebunden(Name));
        if (Text.isEmpty())
            F.Clear();
        else
            F.SetAsString(Text);
        Z->edZK11BExit(Name);
    }
    // The records of a level as "tooth:symbol", in the order of creation per tooth.
    QStringList Saetze(int Stufe, int NurZahn = 0)
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSPlanung.db"));
        T.SetIndexName(S("Zahnkreuz."));
        T.Open();
        T.SetRange({Buchung, Stufe}, {Buchung, Stufe});
        QStringList L;
        for (T.First(); !T.Eof(); T.Next())
            if (NurZahn == 0 || T.FieldByName(S("Zahn")).AsInteger() == NurZahn)
                L << QStringLiteral("%1:%2")
                         .arg(T.FieldByName(S("Zahn")).AsInteger())
                         .arg(T.FieldByName(S("Planung")).AsInteger());
        return L;
    }
    int Ebene() { return Z->tblBuchung.FieldByName(S("PlanungNr")).AsInteger(); }
    QString SymbolKuerzel(int Counter)
    {
        TTable T;
        T.SetDatabaseName(S("VozevaRaved"));
        T.SetTableName(S("GZSJumSym.DB"));
        T.Open();
        return T.Lookup(S("Counter"), Counter, S("Planung")).toString();
    }

    RecordingHost* H = nullptr;
    EingabeSitzung* Z = nullptr;
    int Buchung = 0;
};

TEST_F(ZahnkreuzEingabeTest, ATypedBeginningIsCompletedAndPlacedLikeAChoiceOnTheBars)
{
    Neuaufbau();
    ASSERT_EQ(Z->ZahnkreuzPlanungNr, 2);
    const int GruppeSatz = GzsDB->tblGruppe.RecNo();
    Tippen("edZK441", S("ZKV"));
    ExpectNothingAsked();
    EXPECT_EQ(Feld("141"), "ZKVR");
    EXPECT_EQ(Saetze(2), QStringList({"14:9112"}));
    EXPECT_EQ(Z->ZahnkreuzZahn, 14);
    EXPECT_EQ(Z->ZKPlanungsZelle, "edZK441");
    EXPECT_EQ(Ebene(), 2);
    EXPECT_EQ(Z->ZKPlanungsZahn, 0);
    EXPECT_EQ(Z->tblZahnkreuz.State(), dsEdit);
    EXPECT_EQ(Z->ZahnkreuzSchreibModus, 0);
    // The bars' choice stands as before.
    EXPECT_EQ(GzsDB->tblGruppe.RecNo(), GruppeSatz);
    EXPECT_EQ(GzsDB->tblJumSymb.MasterSource(), &GzsDB->dsGruppe);
    EXPECT_EQ(Z->tblJumSymZK.IndexName(), ".Planung");
    // Entering the cell redrew the chart and arranged the header.
    EXPECT_TRUE(Calls.contains("KopfbereichAnpassen"));
    EXPECT_TRUE(Calls.contains("ZahnschemaNeuZeichnen"));
}

TEST_F(ZahnkreuzEingabeTest, APracticeCodeOnTheLowerJawGoesOnTheLowerToothAndFillsItsLaboratoryField)
{
    Neuaufbau();
    Z->btnZKKieferClick(false);
    Tippen("edZK121", S("Q7"));
    ExpectNothingAsked();
    EXPECT_EQ(Z->tblJumSymZK.IndexName(), ".PlanungExport");
    EXPECT_EQ(Feld("421"), "ZKP");
    EXPECT_EQ(Feld("121"), "");
    EXPECT_EQ(Feld("121p"), "Q7");
    EXPECT_EQ(Saetze(2), QStringList({"42:9131"}));
    EXPECT_EQ(Z->ZahnkreuzZahn, 42);
}

TEST_F(ZahnkreuzEingabeTest, EveryRefusedCodeShowsItsMessageOnceAndKeepsTheToothAsItWas)
{
    PlanSaetzeEinfuegen(Buchung, {{2, 14, 9102, 0, 9001}, {2, 1, 9106, 0, 9002}});
    Neuaufbau();
    ASSERT_EQ(Feld("141"), "ZKB");
    ASSERT_EQ(Feld("OK1"), "ZKOK");
    const QString Modell = SymbolKuerzel(-4), Artikulator = SymbolKuerzel(-7);
    ASSERT_FALSE(Modell.isEmpty());
    ASSERT_FALSE(Artikulator.isEmpty());
    struct Fall {
        const char* Zelle;
        QString Text;
        QString Meldung;
        const char* Feld;
        const char* Danach;
    };
    const Fall Faelle[] = {
        {"edZKUK1", S("ZKK"), S("Unter OK bzw. UK können nur Modelle bzw. Artikulatoren eingetragen werden."), "OK1",
         "ZKOK"},
        {"edZK441", Modell, S("Modelle können nur unter OK bzw. UK eintragen werden."), "141", "ZKB"},
        {"edZK441", Artikulator, S("Artikulatoren können nur unter OK bzw. UK eintragen werden."), "141", "ZKB"},
        {"edZK441", S("XYZ"), S("Labor-Planung nicht gefunden: XYZ"), "141", "ZKB"},
        {"edZK141", S("Q9Z"), S("Praxis-Planung nicht gefunden: Q9Z"), "141", "ZKB"},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Meldung.toStdString());
        TestResponder().Reset();
        Tippen(F.Zelle, F.Text);
        EXPECT_EQ(MsgTexts(), QStringList({F.Meldung}));
        // Mended: the tooth keeps its records and the cell its code.
        EXPECT_EQ(Feld(F.Feld), S(F.Danach));
        EXPECT_EQ(Saetze(2), QStringList({"1:9106", "14:9102"}));
        EXPECT_EQ(Z->Anzeige.Zahnkreuz.FokusZelle, S(F.Zelle));
        EXPECT_NE(Z->tblZahnkreuz.State(), dsEdit);
        EXPECT_EQ(Z->ZahnkreuzSchreibModus, 0);
        Z->Anzeige.Zahnkreuz.FokusZelle.clear();
    }
}

// Mended: a placement the rules refuse (nine records on the tooth) used to
// leave the tooth without the code the cell held before.
TEST_F(ZahnkreuzEingabeTest, APlacementTheRulesRefuseKeepsTheOldRecordsAndTheCellsCode)
{
    QList<PlanSatzDaten> Neun;
    for (int i = 0; i < 9; ++i)
        Neun << PlanSatzDaten{2, 15, i % 3 == 2 ? 9103 : 9102, 100 + i, 9001};
    PlanSaetzeEinfuegen(Buchung, Neun);
    Neuaufbau();
    ASSERT_EQ(Feld("151"), "ZKB");
    ASSERT_EQ(Feld("152"), "ZKB");
    ASSERT_EQ(Feld("153"), "ZKT");
    const QStringList Vorher = Saetze(2);
    Tippen("edZK452", S("ZKVR"));
    EXPECT_EQ(MsgTexts(), QStringList({"Es sind maximal 9 Planungen je Zahn zulässig"}));
    EXPECT_EQ(Saetze(2), Vorher);
    EXPECT_EQ(Feld("152"), "ZKB");
    EXPECT_EQ(Ebene(), 2);
    EXPECT_EQ(Z->Anzeige.Zahnkreuz.FokusZelle, "edZK452");
}

// The clean-up runs in the placement's transaction: a code that left the
// cell is back when the placement is refused.
TEST_F(ZahnkreuzEingabeTest, ARefusedPlacementBringsBackTheRecordOfTheReplacedCode)
{
    PlanSaetzeEinfuegen(Buchung, {{2, 15, 9102, 0, 9001}, {2, 15, 9112, 0, 9002}});
    Neuaufbau();
    ASSERT_EQ(Feld("152"), "ZKVR");
    // The new code's group is on the tooth already; the user cancels the overwrite.
    ExpectQuestion(S("Cancel"), S("Planung überschreiben ?"));
    Tippen("edZK452", S("ZKM"));
    EXPECT_EQ(Saetze(2), QStringList({"15:9102", "15:9112"}));
    EXPECT_EQ(Feld("152"), "ZKVR");
    Z->tblPlanung.Refresh();
    EXPECT_EQ(Z->tblPlanung.RecordCount(), 2);
}

TEST_F(ZahnkreuzEingabeTest, EmptyingARowClosesTheRowsUpAndTheLastCodeTakesTheToothsPlan)
{
    PlanSaetzeEinfuegen(Buchung, {{2, 14, 9102, 0, 9001},
                                  {2, 14, 9112, 0, 9002},
                                  {2, 14, 9104, 0, 9001},
                                  {2, 14, 9103, 0, 9001},   // the fourth: not shown, and its code in no row
                                  {2, 16, 9102, 0, 9001},
                                  {2, 16, 9102, 1, 9001},   // the same code again, not shown apart
                                  {1, 16, 9102, 0, 9001}}); // another level stays
    Neuaufbau();
    ASSERT_EQ(Feld("141") + Feld("142") + Feld("143"), "ZKBZKVRZKM");
    Tippen("edZK441", QString());
    EXPECT_EQ(Feld("141"), "ZKVR");
    EXPECT_EQ(Feld("142"), "ZKM");
    EXPECT_EQ(Feld("143"), "");
    EXPECT_EQ(Saetze(2, 14), QStringList({"14:9112", "14:9104"}));
    EXPECT_TRUE(Calls.contains("ZahnschemaNeuZeichnen"));

    // The first of two rows emptied: the second moves up.
    Tippen("edZK441", QString());
    EXPECT_EQ(Feld("141") + "|" + Feld("142"), "ZKM|");
    EXPECT_EQ(Saetze(2, 14), QStringList({"14:9104"}));
    // Rows 1 and 2 empty, row 3 kept: the one pass leaves it in row 2.
    Z->tblZahnkreuz.Edit();
    Z->tblZahnkreuz.FieldByName(S("143")).SetAsString(S("ZKM"));
    Z->tblZahnkreuz.FieldByName(S("142")).SetAsString(S("ZKB"));
    Z->tblZahnkreuz.FieldByName(S("141")).Clear();
    Z->tblZahnkreuz.Post();
    Tippen("edZK442", QString());
    EXPECT_EQ(Feld("141") + "|" + Feld("142") + "|" + Feld("143"), "|ZKM|");

    // Emptying the only code shown deletes every planning of the tooth on the level.
    ASSERT_EQ(Feld("161"), "ZKB");
    ASSERT_EQ(Feld("162"), "ZKB");
    Tippen("edZK461", QString());
    Tippen("edZK461", QString());
    EXPECT_EQ(Saetze(2, 16), QStringList());
    EXPECT_EQ(Saetze(1), QStringList({"16:9102"}));
    ExpectNothingAsked();
}

TEST_F(ZahnkreuzEingabeTest, ReTypingACodePlacesItAnewAsCreatedLast)
{
    PlanSaetzeEinfuegen(Buchung, {{2, 14, 9102, 0, 9001}, {2, 14, 9112, 0, 9002}});
    Neuaufbau();
    Tippen("edZK441", S("ZKB"));
    ExpectNothingAsked();
    EXPECT_EQ(Saetze(2, 14), QStringList({"14:9112", "14:9102"}));
    Neuaufbau();
    EXPECT_EQ(Feld("141") + "|" + Feld("142"), "ZKVR|ZKB");
}

// The cross row stands in edit after every rebuild, so only the typing
// tells a cell that was merely passed through: passing must not delete and
// place its plan records again (which would ask for the jumbo once more).
TEST_F(ZahnkreuzEingabeTest, PassingThroughFilledCellsLeavesTheirRecordsAlone)
{
    PlanSaetzeEinfuegen(Buchung, {{2, 14, 9102, 0, 9001}, {2, 14, 9112, 0, 9002}});
    Neuaufbau();
    ASSERT_EQ(Z->tblZahnkreuz.State(), dsEdit);
    for (const char* Zelle : {"edZK441", "edZK442", "edZK141"}) {
        Z->edZK111Enter(S(Zelle));
        Z->edZK111Exit(S(Zelle));
    }
    Z->edZK11BEnter(S("edZK14B"));
    Z->edZK11BExit(S("edZK14B"));
    ExpectNothingAsked();
    EXPECT_EQ(Saetze(2, 14), QStringList({"14:9102", "14:9112"}));
}

// The archive module's tooth cross becomes the plan through the same
// placement a typed cell uses, on the level the cross shows.
TEST_F(ZahnkreuzEingabeTest, TheArchiveTakeOverPlacesItsCodesAsTypedCellsDo)
{
    PlanSaetzeEinfuegen(Buchung, {{2, 21, 9112, 0, 9001}});
    ArchivModulProgrammAnlegen(Tree.Path(S("tessaly")));
    {
        ArchivModulFake Modul;
        Modul.Antworten[S("PatKreuz")] = {
            S(""), ZahnkreuzVLTabelle(Tree.Path(S("tessaly/senden")), {{S("141"), S("ZKVR")}, {S("142"), S("ZKB")}})};
        Neuaufbau();
        Z->Anzeige.AktiveSeite = TPlanSeite::tshZahnkreuz;
        ExpectQuestion(S("Yes"), S("bestehende Planung gelöscht. Fortfahren?"));
        Z->btnBrimmetClick();
        if (frmMain)
            frmMain->LabCommObject.reset();
    }
    QStringList Gesetzt = Saetze(2);
    Gesetzt.sort();
    EXPECT_EQ(Gesetzt, QStringList({"14:9102", "14:9112"}));  // the former plan of tooth 21 is gone
    EXPECT_EQ(Feld("141") + "|" + Feld("142") + "|" + Feld("211"), "ZKVR|ZKB|");
    EXPECT_EQ(Ebene(), 2);
    EXPECT_FALSE(Z->ZKGetippt);
}

TEST_F(ZahnkreuzEingabeTest, AModelCodeInAJawCellRunsTheGroupPressForThatJawAndRebuildsTheCross)
{
    // Group 21 keeps only the models, so its press offers the model dialog.
    {
        TTable T;
        T.SetDatabaseName(S("VozevaRaved"));
        T.SetTableName(S("GZSJumSym.DB"));
        T.Open();
        ASSERT_TRUE(T.Locate(S("Counter"), -7, {}));
        T.Edit();
        T.FieldByName(S("Gruppe")).SetAsInteger(23);
        T.Post();
    }
    for (TTable* T : std::initializer_list<TTable*>{&GzsDB->tblGruppe, &GzsDB->tblJumSymb, &GzsDB->tblJumbo})
        T->Refresh();
    Z->GruppenLeistePhotoFuellen();
    QList<int> Zaehne;
    Z->Dialoge.Registrieren(S("TdlgModelle"), [this, &Zaehne] {
        return std::make_unique<TSkriptDialog>(-1, [this, &Zaehne] { Zaehne << Z->ZKPlanungsZahn; });
    });
    Neuaufbau();
    const QString Modell = SymbolKuerzel(-4);
    Tippen("edZKUK1", Modell);
    Z->btnZKKieferClick(false);
    Tippen("edZKOK1", Modell);
    EXPECT_EQ(Zaehne, QList<int>({1, -1}));
    EXPECT_EQ(Z->ZKPlanungsZahn, 0);
    EXPECT_EQ(Calls.count("tshZahnkreuzEnter"), 2);
    EXPECT_EQ(GzsDB->tblJumSymb.MasterSource(), &GzsDB->dsGruppe);
}

TEST_F(ZahnkreuzEingabeTest, ATypedFindingLandsOnTheFindingsLevelWithTheSymbolsDefectAndPracticeCode)
{
    Neuaufbau();
    BefundTippen("edZK14B", S("qx"));
    ExpectNothingAsked();
    TTable T;
    T.SetDatabaseName(S("Daruze"));
    T.SetTableName(S("GZSPlanung.db"));
    T.Open();
    ASSERT_TRUE(T.Locate(S("Buchung;PlanungNr;Zahn"), QVariantList{Buchung, 0, 14}, {}));
    EXPECT_EQ(T.FieldByName(S("Planung")).AsInteger(), 9111);
    EXPECT_EQ(T.FieldByName(S("Defekt")).AsInteger(), 3);
    EXPECT_EQ(T.FieldByName(S("Export")).AsString(), "E-");
    EXPECT_TRUE(Z->BefundGeaendert);
    EXPECT_FALSE(Z->ZahnkreuzBefundEingabe);
    EXPECT_EQ(Ebene(), 2);
    EXPECT_TRUE(Z->tblJumSymZK.Filtered());
    EXPECT_EQ(Z->ZKBefundZelle, "edZK14B");

    // A finding no translation begins with, and one on the jaw.
    TestResponder().Reset();
    BefundTippen("edZK15B", S("zz9"));
    BefundTippen("edZKOKB", S("qx"));
    EXPECT_EQ(MsgTexts(), QStringList({"Befund nicht gefunden: zz9",
                                       "Unter OK bzw. UK kann zur Zeit noch nichts eingetragen werden."}));
    EXPECT_EQ(Feld("15B"), "");
    EXPECT_EQ(Feld("OKB"), "");
    EXPECT_EQ(Saetze(0), QStringList({"14:9111"}));
}

TEST_F(ZahnkreuzEingabeTest, ATranslationNamingAMissingSymbolPlacesNothing)
{
    KatalogZeile(S("Daruze"), S("GZSTRANSLATE.DB"),
                 {{S("Counter"), 9305}, {S("Planung"), S("ZKNIX")}, {S("Export"), S("qy")},
                  {S("JumboCounterRef"), 9211}, {S("AufBefund"), 1}});
    Z->tblBefundZK.Refresh();
    Neuaufbau();
    BefundTippen("edZK14B", S("qy"));
    EXPECT_EQ(MsgTexts(), QStringList({"Symbol nicht gefunden : >ZKNIX<"}));
    EXPECT_EQ(Feld("14B"), "");
    EXPECT_EQ(Saetze(0), QStringList());
    EXPECT_FALSE(Z->ZahnkreuzBefundEingabe);
    EXPECT_EQ(Ebene(), 2);
}

TEST_F(ZahnkreuzEingabeTest, EmptyingAFindingsCellDeletesEveryFindingOfTheTooth)
{
    PlanSaetzeEinfuegen(Buchung, {{0, 14, 9111, 9210, 15}, {0, 14, 9111, 9211, 15}, {0, 15, 9111, 9210, 15}});
    Neuaufbau();
    ASSERT_EQ(Feld("14B"), "kw");
    BefundTippen("edZK14B", QString());
    EXPECT_EQ(Saetze(0), QStringList({"15:9111"}));
    EXPECT_TRUE(Z->BefundGeaendert);
}

TEST_F(ZahnkreuzEingabeTest, TheWholeCrossCommandLeavesOnlyBookingAndLevelAndClearsEveryLevel)
{
    PlanSaetzeEinfuegen(Buchung, {{0, 14, 9111, 9210, 15}, {1, 14, 9102, 0, 9001}, {2, 15, 9102, 0, 9001}});
    Neuaufbau();
    Z->tblZahnkreuz.FieldByName(S("11p")).SetAsString(S("K"));
    ExpectQuestion(S("Cancel"), S("die gesamte Planung löschen"));
    Z->puZKZahnkreuzLoeschenClick();
    EXPECT_EQ(Saetze(2).size() + Saetze(1).size() + Saetze(0).size(), 3);

    ExpectQuestion(S("Yes"), S("Möchten Sie wirklich die gesamte Planung löschen ?"));
    Z->puZKZahnkreuzLoeschenClick();
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(Saetze(0) + Saetze(1) + Saetze(2), QStringList());
    TTable K;
    K.SetDatabaseName(S("Daruze"));
    K.SetTableName(S("GZSKreuz.DB"));
    K.Open();
    ASSERT_TRUE(K.FindKey({Buchung, 2}));
    for (int i = 0; i < K.FieldCount(); ++i) {
        const TField& F = K.Fields(i);
        if (F.FieldName() == "Buchung" || F.FieldName() == "PlanungNr")
            EXPECT_FALSE(F.IsNull());
        else
            EXPECT_TRUE(F.IsNull()) << F.FieldName().toStdString();
    }
    EXPECT_EQ(Z->Anzeige.Zahnkreuz.FokusZelle, "edZK181");
}

TEST_F(ZahnkreuzEingabeTest, TheToothCommandsOnAPracticeCellWithTheLowerJawActOnTheLowerTooth)
{
    PlanSaetzeEinfuegen(Buchung, {{2, 41, 9102, 0, 9001},
                                  {2, 11, 9102, 0, 9001},
                                  {0, 41, 9111, 9210, 15},
                                  {0, 11, 9111, 9210, 15}});
    Neuaufbau();
    Z->btnZKKieferClick(false);
    Z->puZahnkreuzPopup(S("edZK111"));
    EXPECT_FALSE(Z->Anzeige.Zahnkreuz.MenueBefund);
    EXPECT_TRUE(Z->Anzeige.Zahnkreuz.MenueZahnBefehle);
    Z->puZKZahnSymboleLoeschenClick();
    EXPECT_EQ(Saetze(2), QStringList({"11:9102"}));
    EXPECT_EQ(Saetze(0), QStringList({"11:9111", "41:9111"}));
    EXPECT_EQ(Feld("411"), "");

    PlanSaetzeEinfuegen(Buchung, {{2, 41, 9103, 0, 9001}});
    Neuaufbau();
    Z->puZahnkreuzPopup(S("edZK111"));
    Z->puZKZahnLoeschenClick();
    EXPECT_EQ(Saetze(2), QStringList({"11:9102"}));
    EXPECT_EQ(Saetze(0), QStringList({"11:9111"}));
    EXPECT_EQ(Feld("41B"), "");

    // On a tooth number the two tooth commands have no cell.
    Z->puZahnkreuzPopup(S("st11"));
    EXPECT_FALSE(Z->Anzeige.Zahnkreuz.MenueZahnBefehle);
    Z->puZahnkreuzPopup(S("edZK11B"));
    EXPECT_TRUE(Z->Anzeige.Zahnkreuz.MenueBefund);
}

// Mended: the menu's findings commands worked on level 0 while the cross
// shows the findings of BefundVorgabe, so with findings on level 100 they
// emptied the cells and the next rebuild brought the findings back.
TEST_F(ZahnkreuzEingabeTest, TheMenusFindingsCommandsRemoveTheFindingsTheCrossShows)
{
    SetParam(H->tblParam2, "BefundVorgabe", 100);
    PlanSaetzeEinfuegen(Buchung, {{100, 14, 9111, 9210, 15}, {100, 15, 9111, 9210, 15}, {100, 16, 9111, 9210, 15}});
    Neuaufbau();
    ASSERT_EQ(Feld("14B"), "kw");
    Z->puZahnkreuzPopup(S("edZK14B"));
    Z->puZKZahnSymboleLoeschenClick();
    EXPECT_EQ(Saetze(100), QStringList({"15:9111", "16:9111"}));
    Neuaufbau();
    EXPECT_EQ(Feld("14B"), "");

    ExpectQuestion(S("Yes"), S("Möchten Sie wirklich den gesamten Befund löschen ?"));
    Z->puZahnkreuzPopup(S("edZK15B"));
    Z->puZKSymboleLoeschenClick();
    EXPECT_EQ(Saetze(100), QStringList());
    EXPECT_EQ(Z->Anzeige.Zahnkreuz.FokusZelle, "edZK18B");
    Neuaufbau();
    EXPECT_EQ(Feld("15B") + Feld("16B"), "");
}

TEST_F(ZahnkreuzEingabeTest, TheWholePlanningCommandClearsTheLevelAndItsRows)
{
    PlanSaetzeEinfuegen(Buchung, {{2, 14, 9102, 0, 9001}, {2, 1, 9106, 0, 9002}, {0, 14, 9111, 9210, 15}});
    Neuaufbau();
    Z->puZahnkreuzPopup(S("edZK441"));
    ExpectQuestion(S("Yes"), S("Möchten Sie wirklich alle Symbole löschen ?"));
    Z->puZKSymboleLoeschenClick();
    EXPECT_EQ(Saetze(2), QStringList());
    EXPECT_EQ(Saetze(0), QStringList({"14:9111"}));
    EXPECT_EQ(Feld("141") + Feld("OK1"), "");
    EXPECT_EQ(Feld("14B"), "kw");
    EXPECT_EQ(Z->Anzeige.Zahnkreuz.FokusZelle, "edZK181");
}

TEST_F(ZahnkreuzEingabeTest, TheCataloguesGroupAndSymbolTablesStandAsBeforeOnEveryPath)
{
    Neuaufbau();
    WaehleSymbol(9001, 9103, 9402);
    const int Gruppe = GzsDB->tblGruppe.RecNo();
    const int Symbol = GzsDB->tblJumSymb.RecNo();
    const QString Index = GzsDB->tblJumSymb.IndexFieldNames();
    auto Pruefen = [&] {
        EXPECT_EQ(GzsDB->tblGruppe.RecNo(), Gruppe);
        EXPECT_EQ(GzsDB->tblJumSymb.RecNo(), Symbol);
        EXPECT_EQ(GzsDB->tblJumSymb.IndexFieldNames(), Index);
        EXPECT_EQ(GzsDB->tblJumSymb.MasterSource(), &GzsDB->dsGruppe);
        EXPECT_EQ(GzsDB->tblJumSymb.FieldByName(S("Counter")).AsInteger(), 9103);
        EXPECT_EQ(Z->ZKPlanungsZahn, 0);
    };
    // As the archive take-over calls it: the list positioned, the level set.
    Z->tblJumSymZK.SetIndexName(S(".Planung"));
    ASSERT_TRUE(Z->tblJumSymZK.FindKey({S("ZKVR")}));
    EXPECT_TRUE(Z->ZKPlanungSetzen(17));
    EXPECT_EQ(Saetze(2), QStringList({"17:9112"}));
    Pruefen();
    Z->PlanungSetzenWirft = true;
    ASSERT_TRUE(Z->tblJumSymZK.FindKey({S("ZKM")}));
    EXPECT_THROW(Z->ZKPlanungSetzen(18), Exception);
    Pruefen();
    EXPECT_EQ(Saetze(2), QStringList({"17:9112"}));
}

TEST_F(ZahnkreuzEingabeTest, TheSymbolListsDoubleClickFillsTheLastPlanningCellWithoutItsChangeHandler)
{
    Neuaufbau();
    Z->grdPlanungenDblClick();
    ExpectBeep(TBeepKind::Warning);
    Z->edZK111Enter(S("edZK451"));
    Z->grdPlanungenEnter();
    EXPECT_EQ(Z->Anzeige.Zahnkreuz.Markiert, "edZK451");
    Z->tblJumSymZK.CancelRange();
    ASSERT_TRUE(Z->tblJumSymZK.FindKey({S("ZKM")}));
    Z->grdPlanungenKeyDown(Qt::Key_Return);
    EXPECT_EQ(Feld("151"), "ZKM");
    EXPECT_EQ(Saetze(2), QStringList({"15:9104"}));
    EXPECT_EQ(Z->ZahnkreuzSchreibModus, 0);
    EXPECT_EQ(Z->Anzeige.Zahnkreuz.FokusZelle, "edZK451");
    EXPECT_EQ(Z->Anzeige.Zahnkreuz.FokusSchritt, 1);
    // The list stays where the double click found it: no change handler ranged it.
    EXPECT_EQ(Z->tblJumSymZK.FieldByName(S("Planung")).AsString(), "ZKM");
    Z->grdPlanungenExit();
    EXPECT_EQ(Z->Anzeige.Zahnkreuz.Markiert, "");

    // The findings list fills the last findings cell; leaving it places.
    Z->edZK11BEnter(S("edZK16B"));
    ASSERT_TRUE(Z->tblBefundZK.Locate(S("Export"), S("qx"), {}));
    Z->grdBefundKeyDown(Qt::Key_Enter);
    EXPECT_EQ(Feld("16B"), "qx");
    Z->edZK11BExit(S("edZK16B"));
    EXPECT_EQ(Saetze(0), QStringList({"16:9111"}));
    ExpectNothingAsked();
}

TEST_F(ZahnkreuzEingabeTest, TheCatalogueEditorOpensOnTheListRowWithTheHostsNumber)
{
    Neuaufbau();
    Z->EditorNummer = 4711;
    std::vector<TSymbolEditorVorgaben> Gesehen;
    struct Editor : TSymbolEditorDialog {
        std::vector<TSymbolEditorVorgaben>& Ziel;
        explicit Editor(std::vector<TSymbolEditorVorgaben>& Z) : Ziel(Z) {}
        void Vorbereiten(const TSymbolEditorVorgaben& V) override { Ziel.push_back(V); }
        int ShowModal() override { return 1; }
    };
    Z->Dialoge.Registrieren(S("TfrmSymbole"), [&Gesehen] { return std::make_unique<Editor>(Gesehen); });
    Z->tblJumSymZK.SetIndexName(S(".Planung"));
    ASSERT_TRUE(Z->tblJumSymZK.FindKey({S("ZKM")}));
    ASSERT_TRUE(Z->tblBefundZK.Locate(S("Export"), S("qx"), {}));
    Z->cmZKPlanungClick();
    Z->cmZKBefundClick();
    ASSERT_EQ(Gesehen.size(), size_t(2));
    EXPECT_EQ(Gesehen[0].Seite, -1);
    EXPECT_EQ(Gesehen[0].Symbol, 9104);
    EXPECT_EQ(Gesehen[0].Gruppe, 9001);
    EXPECT_EQ(Gesehen[0].BildFeld, "PhotoBild");
    EXPECT_EQ(Gesehen[0].Nummer, 4711);
    EXPECT_EQ(Gesehen[1].Seite, int(ksImportExport));
    EXPECT_EQ(Gesehen[1].TranslateExport, std::optional<QString>(S("qx")));
    EXPECT_EQ(Gesehen[1].Befund, 9304);
    EXPECT_TRUE(Gesehen[1].TranslateFokus);
    EXPECT_EQ(Calls.count("tshZahnkreuzEnter"), 2);
    EXPECT_EQ(Calls.count("RechtPruefen(ZLJumbos)"), 2);

    // Without the right nothing opens.
    Z->RightGranted = false;
    Z->cmZKPlanungClick();
    EXPECT_EQ(Gesehen.size(), size_t(2));
}
}  // namespace
