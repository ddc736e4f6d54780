// The chart redraw on the demonstration catalogue: the passes and the
// findings underneath, masked symbols that leave the catalogue untouched, the
// jaw in view, the step question, the 3D window's presets, and undo.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "plan/PlanSchema.h"
#include "platform/engine/TField.h"
#include "tests/support/MsgScript.h"
#include "tests/support/QtPrint.h"

#include <QCryptographicHash>
#include <QDir>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace {
// Joins the lines of the expected message texts: a carriage return, so a newline in its place
// would fail the comparisons.
const QChar CR(13);

using Satz = PlanSatzDaten;

// Gives each test one session with one booking, whose chart drawing goes through a recording
// schema. Aufz->Gezeichnet then lists what a redraw drew as "tooth:number", in drawing order, and
// Aufz->Beendet counts the closing steps. The number comes from the catalogue and need not be the
// record's own: a record with Jumbo 21 on tooth 21 appears as "21:302".
class RedrawTest : public PlanSessionTest {
protected:
    RecordingSession* S = nullptr;
    AufzeichnendesSchema* Aufz = nullptr;
    int Buchung = 0;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        OpenPlanHost(true);
        S = &CreateSession();
        auto Neu = std::make_unique<AufzeichnendesSchema>(S->ZahnSchemaPhoto());
        // The raw pointer has to be taken before the move below. S->Schema owns the object
        // afterwards, so Aufz stays valid only as long as that schema is not replaced.
        Aufz = Neu.get();
        S->Schema = std::move(Neu);
        // The tests count on level 2 being current after this: they insert level 2 records and
        // redraw without calling Ebene first.
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"), 0, 2);
    }
    void TearDown() override
    {
        // Settings outlives the single test, and one test ends with this option switched off;
        // without the reset, later tests would miss their findings.
        Settings.BefundAufPlanungAnzeigen = true;
        PlanSessionTest::TearDown();
    }

    void Ebene(int Stufe) { EbeneSetzen(Stufe); }
    // Letzter keeps the result of the insertion. UndoTest looks it up as the Counter of the new
    // record, which is why those tests insert one record at a time.
    void Einfuegen(const QList<Satz>& Saetze) { Letzter = PlanSaetzeEinfuegen(Buchung, Saetze); }
    int Letzter = 0;
    // Changes one field of the catalogue row with the given Counter. The write goes through a
    // table object of its own, so the session's tblJumSym needs the refresh to see it. A failed
    // ASSERT leaves only this helper; the calling test runs on.
    void Katalog(const char* Tabelle, int Counter, const char* Feld, const QVariant& Wert)
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("VozevaRaved"));
        T.SetTableName(QLatin1String(Tabelle));
        T.Open();
        ASSERT_TRUE(T.Locate(QStringLiteral("Counter"), Counter, {}));
        T.Edit();
        T.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        T.Post();
        S->tblJumSym.Refresh();
    }
    // Findings of every pass on level 0 and the plan of level 2.
    void BeispielPlan()
    {
        // Makes the symbol drawn as 301 a primary part. The test with NurPrimaer needs this: tooth
        // 15 must stay visible there while 16 disappears.
        Katalog("GZSJumSym.DB", 1, "Primaerteil", true);
        // Each record gives level, tooth, Planung, Jumbo and Gruppe, so this one is level 0, tooth
        // 21, Planung 2, Jumbo 21, group 1.
        Einfuegen({{0, 21, 2, 21, 1},      // FRAM
                   {0, 18, 110, 1101, 20}, // jaw symbol
                   {0, 22, 1, 11, 1},      // kind 0
                   {0, 23, 36, 361, 15},   // another kind
                   {0, 14, 41, 411, 7},    // covered by the pontic on 14
                   {2, 17, 2, 21, 1},
                   {2, 48, 112, 1121, 20},
                   {2, 15, 1, 11, 1},
                   {2, 16, 100, 1001, 18},
                   {2, 14, 20, 201, 2}});
    }
};

// ---------------------------------------------------------------------------

TEST_F(RedrawTest, FindingsUnderneathComeFirstThenThePlanPassByPassWithOnePaint)
{
    BeispielPlan();
    S->ZahnschemaNeuZeichnen();
    // The pass decides the order, not the tooth: 21 precedes 18 among the findings, and 17 and 48
    // precede 15 in the plan, though the index sorts by tooth. The level 0 record on 14 is absent
    // because the level 2 record on the same tooth covers it.
    EXPECT_EQ(Aufz->Gezeichnet, QStringList({"21:302", "18:601", "22:301", "23:320", "17:302", "48:602", "15:301",
                                             "16:801", "14:201"}));
    // Findings and plan share one closing step; a count of 2 would mean the chart was finished
    // once for each.
    EXPECT_EQ(Aufz->Beendet, 1);
    EXPECT_FALSE(S->SummenVeraltet);
    EXPECT_EQ(S->tblPlanung.MasterFields(), QStringLiteral("Buchungs-Nr;PlanungNr"));
    EXPECT_EQ(S->tblPlanung.IndexFieldNames(), QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo"));
    EXPECT_TRUE(S->ZahnSchemaPhoto().isEnabled());
    // Tooth 22 has no level 2 record, so whatever is on it can only come from the finding.
    EXPECT_FALSE(S->ZahnSchemaPhoto().GetSymbols(22).Keys().isEmpty());
    EXPECT_EQ(S->ZahnSchemaPhoto().GetSymbols(14).Keys().filter(QStringLiteral("-212")).size(), 0);
}

// Each case sets level, PrFrei and the option anew, so nothing carries over from the case before.
// On level 0 the same four entries are still expected, because there they are the level being
// drawn and not something shown underneath.
TEST_F(RedrawTest, NoFindingsUnderneathOnTheFindingsLevelsWithPrFreiOrWithTheOptionOff)
{
    BeispielPlan();
    struct Fall {
        const char* Name;
        int Stufe;
        bool PrFrei, Option;
    };
    for (const Fall& F : {Fall{"level 0", 0, false, true}, Fall{"level 100", 100, false, true},
                          Fall{"PrFrei", 2, true, true}, Fall{"option off", 2, false, false}}) {
        SCOPED_TRACE(F.Name);
        Ebene(F.Stufe);
        S->ZahnSchemaPhoto().PrFrei = F.PrFrei;
        Settings.BefundAufPlanungAnzeigen = F.Option;
        // The recorder keeps adding across redraws; without clearing, entries of the level 0 case
        // would count for the later ones.
        Aufz->Gezeichnet.clear();
        S->ZahnschemaNeuZeichnen();
        const QStringList Befund{"21:302", "18:601", "22:301", "23:320"};
        for (const QString& B : Befund)
            EXPECT_EQ(Aufz->Gezeichnet.contains(B), F.Stufe == 0) << B.toStdString();
    }
}

// Checks BefundVerdeckt for ten finding groups against five plan groups on level 2, plus one pair
// on level 0. A finding counts as covered unless the plan's group is 13 or its own group is 15 or
// 16. Group 7 under group 2 is covered on level 2 but not on level 0.
TEST_F(RedrawTest, ACoveredFindingDependsOnItsGroupThePlansGroupAndTheLevel)
{
    struct Fall {
        int Befund, Plan, Stufe;
        bool Verdeckt;
    };
    QList<Fall> Faelle;
    for (int Befund : {0, 2, 5, 6, 7, 9, 12, 14, 15, 16})
        for (int Plan : {0, 2, 5, 12, 13})
            Faelle << Fall{Befund, Plan, 2, Plan != 13 && Befund != 15 && Befund != 16};
    Faelle << Fall{7, 2, 0, false};
    int Zahn = 11;
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(testing::Message() << F.Befund << " under " << F.Plan << " on " << F.Stufe);
        Einfuegen({{F.Stufe, Zahn, 9000, 90000, F.Plan}});
        EXPECT_EQ(S->BefundVerdeckt(Buchung, F.Stufe, Zahn, F.Befund), F.Verdeckt);
        // Every case needs a tooth without earlier records, or an older group could cover the
        // finding. The step runs 11 to 18, then 21 and so on: 18 + 3 = 21. After 48 it gives 51,
        // which starts again at 11 with a new booking, so the 51 cases use 32 teeth of the first
        // booking and 19 of the second.
        Zahn = Zahn % 10 == 8 ? Zahn + 3 : Zahn + 1;
        if (Zahn > 48)
            Zahn = 11, Buchung = AppendBooking(QStringLiteral("Max"), QStringLiteral("Krone"), 0, 2);
    }
    // The lookup leaves tblPlanSuch on the index that ends in Gruppe.
    EXPECT_EQ(S->tblPlanSuch.IndexFieldNames(), QStringLiteral("Buchung;PlanungNr;Zahn;Gruppe"));
}

TEST_F(RedrawTest, OnlyPrimaryPartsStillShowFindingsAndJawSymbolsAndPrFreiSkipsFram)
{
    BeispielPlan();
    TZahnschemaPhoto& C = S->ZahnSchemaPhoto();
    C.NurPrimaer = true;
    S->ZahnschemaNeuZeichnen();
    // The redraw must hand the switch back as it found it, although the findings are drawn
    // regardless of it.
    EXPECT_TRUE(C.NurPrimaer);
    EXPECT_FALSE(C.GetSymbols(23).Keys().isEmpty());    // finding
    // Visible because BeispielPlan marked its catalogue row as Primaerteil; 16 has no such mark
    // and is filtered out below.
    EXPECT_FALSE(C.GetSymbols(15).Keys().filter(QStringLiteral("-301")).isEmpty());  // primary plan
    EXPECT_TRUE(C.GetSymbols(16).Keys().filter(QStringLiteral("-801")).isEmpty());   // plain plan symbol

    C.NurPrimaer = false;
    C.PrFrei = true;
    Aufz->Gezeichnet.clear();
    S->ZahnschemaNeuZeichnen();
    EXPECT_FALSE(Aufz->Gezeichnet.contains(QStringLiteral("17:302")));
}

TEST_F(RedrawTest, ThePlannedJawComesIntoView)
{
    TZahnschemaPhoto& C = S->ZahnSchemaPhoto();
    // The chart is made too small for both jaws at once. Without a scroll range, top and bottom
    // would be the same value and the checks would prove nothing, hence the ASSERT_GT below.
    C.resize(360, 360);
    C.CalcZoomAndSize();
    S->tblPlanungOK.Open();
    S->tblPlanungUK.Open();
    // The two tables split level 2 by jaw: teeth 11 to 28 are the upper one, 31 to 48 the lower
    // one.
    S->tblPlanungOK.SetRange({Buchung, 2, 11}, {Buchung, 2, 28});
    S->tblPlanungUK.SetRange({Buchung, 2, 31}, {Buchung, 2, 48});
    ASSERT_GT(C.verticalScrollBar()->maximum(), 0);
    Einfuegen({{2, 36, 20, 201, 2}});
    // The record was inserted by another route, so the range table has to be refreshed before the
    // redraw can find the jaw planned.
    S->tblPlanungUK.Refresh();
    S->ZahnschemaNeuZeichnen();
    // Only tooth 36 is planned, so the view goes to the bottom, and the button offered is the one
    // for the jaw out of view.
    EXPECT_EQ(C.verticalScrollBar()->value(), C.verticalScrollBar()->maximum());
    EXPECT_TRUE(S->Anzeige.btnOberkiefer.Visible);
    EXPECT_FALSE(S->Anzeige.btnUnterKiefer.Visible);

    Einfuegen({{2, 16, 20, 201, 2}});
    S->tblPlanungOK.Refresh();
    S->ZahnschemaNeuZeichnen();
    // With both jaws planned, the lower jaw stays in view; it takes the button to move up.
    EXPECT_EQ(C.verticalScrollBar()->value(), C.verticalScrollBar()->maximum());

    S->btnOberkieferClick();
    EXPECT_EQ(C.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(S->Anzeige.btnUnterKiefer.Visible);
    EXPECT_FALSE(S->Anzeige.btnOberkiefer.Visible);
}

TEST_F(RedrawTest, TheStepQuestionNamesJumboAndToothAtPanel1AndAllEndsIt)
{
    // Jumbo 4711 is not in the catalogue, so its question carries a "not found" text in place of a
    // name. The jaw symbol on 48 brings no question in this run, and All on 15 means that 16 is
    // drawn unasked.
    Einfuegen({{2, 14, 10, 101, 0}, {2, 48, 112, 1121, 20}, {2, 15, 10, 4711, 0}, {2, 16, 10, 101, 0}});
    S->Anzeige.Panel1Bildschirm = QPoint(120, 340);
    S->SchrittweiseUebernahme = true;
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("auf Zahn 14"));
    ExpectQuestion(QStringLiteral("All"), QStringLiteral("auf Zahn 15"));
    S->ZahnschemaNeuZeichnen();
    ASSERT_EQ(MsgTexts().size(), 2);
    EXPECT_EQ(MsgTexts()[0], QStringLiteral("\"Vollgusskrone (Kasse)\"") + CR + QStringLiteral("auf Zahn 14"));
    EXPECT_EQ(MsgTexts()[1], QStringLiteral("\"Planung Nr. [4711] nicht gefunden!\"") + CR + QStringLiteral("auf Zahn 15"));
    // The message box takes its position from Panel1Bildschirm.
    EXPECT_EQ(MsgLog().first().X, 120);
    EXPECT_EQ(MsgLog().first().Y, 340);
    // All switches the stepwise mode off for good, not just for the rest of this redraw.
    EXPECT_FALSE(S->SchrittweiseUebernahme);
    EXPECT_TRUE(Aufz->Gezeichnet.contains(QStringLiteral("16:101")));
}

TEST_F(RedrawTest, AMaskWithoutItsSymbolPictureRaisesAfterTheClosingSteps)
{
    // A mask for the crown on 13, whose picture tooth has no crown picture row.
    TTable Maske;
    Maske.SetDatabaseName(QStringLiteral("Daruze"));
    Maske.SetTableName(QStringLiteral("Gzsmaske.DB"));
    Maske.Open();
    Maske.Append();
    Maske.FieldByName(QStringLiteral("JumSymb")).SetAsInteger(101);
    Maske.FieldByName(QStringLiteral("ZahnNr")).SetAsInteger(13);
    Maske.FieldByName(QStringLiteral("MaskenNr")).SetAsInteger(13);
    Maske.Post();
    TTable Bilder;
    Bilder.SetDatabaseName(QStringLiteral("Daruze"));
    Bilder.SetTableName(QStringLiteral("GZSSYMBOLE.DB"));
    Bilder.SetIndexFieldNames(QStringLiteral("JumSym;Zahn"));
    Bilder.Open();
    // FindKey also moves the table onto the row it finds, so Delete removes exactly the picture
    // for 101 on 13.
    if (Bilder.FindKey({101, 13}))
        Bilder.Delete();
    Einfuegen({{2, 13, 10, 101, 0}});
    // Starts from the opposite of the expected end state, so the false checked after the exception
    // can only come from the closing steps.
    S->SummenVeraltet = true;
    S->Anzeige.btnDrucken.Enabled = true;
    try {
        S->ZahnschemaNeuZeichnen();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(QString::fromUtf8(E.what()), QStringLiteral("Kopiervorgang der Bitmaps ist fehlgeschlagen.") + CR +
                                                   QStringLiteral("          Bitte bei KALVOR anrufen!"));
    }
    // The exception must not skip the closing step, nor run it a second time.
    EXPECT_EQ(Aufz->Beendet, 1);
    EXPECT_FALSE(S->SummenVeraltet);
    EXPECT_EQ(S->tblPlanung.IndexFieldNames(), QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo"));
    // The chart and the print button are usable again for the next redraw.
    EXPECT_TRUE(S->Anzeige.btnDrucken.Enabled);
    EXPECT_TRUE(S->ZahnSchemaPhoto().isEnabled());
}

TEST_F(RedrawTest, MaskedSymbolsAreDrawnFromMemoryMendsTheRedrawThatWroteTheCatalogue)
{
    auto Abdruck = [] {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSSYMBOLE.DB"));
        T.Open();
        // Fingerprint of the whole picture table, over every field of every row. Values go in both
        // as text and as bytes, since pictures do not survive the conversion to text reliably.
        QCryptographicHash H(QCryptographicHash::Sha256);
        for (T.First(); !T.Eof(); T.Next())
            for (int I = 0; I < T.FieldCount(); ++I)
                H.addData(T.Fields(I).Value().toString().toUtf8() + T.Fields(I).Value().toByteArray());
        return H.result();
    };
    const QByteArray Vorher = Abdruck();
    // The demonstration masks the verblended pontic (202) on 14, 15, 24, 45.
    Einfuegen({{2, 14, 21, 211, 2}, {2, 24, 21, 211, 2}});
    // Redrawn twice, so that a change made only when a mask is applied again would show in the
    // fingerprint too.
    S->ZahnschemaNeuZeichnen();
    S->ZahnschemaNeuZeichnen();
    EXPECT_EQ(Abdruck(), Vorher);
    // A masked symbol is recorded under its number plus 10000: 202 becomes 10202.
    EXPECT_TRUE(Aufz->Gezeichnet.contains(QStringLiteral("24:10202")));

    // The chart mirrors quadrant 2, the mask was mirrored for it: the entry
    // shows the mask row's picture as stored.
    TTable Maske;
    Maske.SetDatabaseName(QStringLiteral("Daruze"));
    Maske.SetTableName(QStringLiteral("Gzsmaske.DB"));
    Maske.SetIndexFieldNames(QStringLiteral("JumSymb;ZahnNr"));
    Maske.Open();
    ASSERT_TRUE(Maske.FindKey({202, 24}));
    TBitmap Bild;
    UnzipBlobToBitmap(Bild, static_cast<TBlobField&>(Maske.FieldByName(QStringLiteral("Bitmap"))), false);
    const TSymbolListe Liste = S->ZahnSchemaPhoto().GetSymbols(24);
    bool Gefunden = false;
    for (int I = 0; I < Liste.Count(); ++I)
        if (Liste.Keys()[I].endsWith(QLatin1String("-10202"))) {
            Gefunden = true;
            // Both pictures are brought to one pixel format first, because QImage treats pictures
            // of different formats as unequal even when they look alike.
            EXPECT_EQ(Liste[I].Bild.Image().convertToFormat(QImage::Format_RGB32),
                      Bild.Image().convertToFormat(QImage::Format_RGB32));
        }
    // Without this check the test would pass when no key matched and the comparison in the loop
    // never ran.
    EXPECT_TRUE(Gefunden);

    // A further symbol on the tooth keeps the mask drawn.
    Einfuegen({{2, 24, 100, 1001, 18}});
    S->ZahnschemaNeuZeichnen();
    EXPECT_FALSE(S->ZahnSchemaPhoto().GetSymbols(24).Keys().filter(QStringLiteral("-10202")).isEmpty());
}

// The catalogue keeps symbol pictures of quadrants 1 and 4 only: a mask in
// quadrant 3 takes the picture row of the tooth opposite in quadrant 4 and,
// as in quadrant 2, is mirrored so that the chart's own mirroring of the
// left side shows it as stored. A mask on 45 stays as it is.
TEST_F(RedrawTest, MasksOnLowerLeftTeethTakeTheLowerRightPictureAndAreMirroredForTheChart)
{
    // Copies of the demonstration mask of the pontic (202) on 45 onto further
    // teeth, and of its picture row where the catalogue lacks one.
    auto Kopieren = [](const char* Tabelle, const char* Index, const QVariantList& Von, const char* ZahnFeld,
                       std::initializer_list<const char*> ZahnFelder, int Zahn) {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QLatin1String(Tabelle));
        T.SetIndexFieldNames(QLatin1String(Index));
        T.Open();
        // An empty ZahnFelder marks the call for the picture table. Only there may a row for the
        // target tooth already exist, and it is then left alone; mask rows are copied without this
        // check.
        if (!ZahnFelder.size() && T.FindKey({Von[0], Zahn}))
            return;  // the picture row is there already
        ASSERT_TRUE(T.FindKey(Von)) << Tabelle;
        // The values are collected before Append, which moves the table to a new record; from then
        // on Fields would no longer read the source row.
        QList<std::pair<QString, QVariant>> Werte;
        for (int I = 0; I < T.FieldCount(); ++I)
            if (T.Fields(I).FieldName() != QLatin1String("Counter"))
                Werte << std::pair{T.Fields(I).FieldName(), T.Fields(I).Value()};
        T.Append();
        for (const auto& [Name, Wert] : Werte)
            T.FieldByName(Name).SetValue(Wert);
        // Has to follow the copying loop, which has just written the source tooth 45 into this
        // field.
        T.FieldByName(QLatin1String(ZahnFeld)).SetAsInteger(Zahn);
        for (const char* Feld : ZahnFelder)
            T.FieldByName(QLatin1String(Feld)).SetAsInteger(Zahn);
        T.Post();
    };
    // The opposite tooth in quadrant 4 is the number plus 10: 31 needs 41, 35 needs 45 and 38
    // needs 48. The row for 45 is the source itself, so only 41 and 48 may have to be added.
    for (int Zahn : {41, 48})
        Kopieren("GZSSYMBOLE.DB", "JumSym;Zahn", {202, 45}, "Zahn", {}, Zahn);
    for (int Zahn : {31, 35, 38})
        Kopieren("Gzsmaske.DB", "JumSymb;ZahnNr", {202, 45}, "ZahnNr", {"MaskenNr"}, Zahn);
    {
        // A picture looked up under the mask's own tooth would go unseen.
        TTable Bilder;
        Bilder.SetDatabaseName(QStringLiteral("Daruze"));
        Bilder.SetTableName(QStringLiteral("GZSSYMBOLE.DB"));
        Bilder.SetIndexFieldNames(QStringLiteral("JumSym;Zahn"));
        Bilder.Open();
        for (int Zahn : {31, 35, 38})
            ASSERT_FALSE(Bilder.FindKey({202, Zahn})) << Zahn;
    }
    TTable Maske;
    Maske.SetDatabaseName(QStringLiteral("Daruze"));
    Maske.SetTableName(QStringLiteral("Gzsmaske.DB"));
    Maske.SetIndexFieldNames(QStringLiteral("JumSymb;ZahnNr"));
    Maske.Open();
    // The masks on 31, 35 and 38 are copies of this one, so a single stored picture serves as the
    // expectation for all four teeth.
    ASSERT_TRUE(Maske.FindKey({202, 45}));
    TBitmap Gespeichert;
    UnzipBlobToBitmap(Gespeichert, static_cast<TBlobField&>(Maske.FieldByName(QStringLiteral("Bitmap"))), false);
    const QImage Bild = Gespeichert.Image().convertToFormat(QImage::Format_RGB32);
    // Otherwise a missing mirror would go unseen.
    ASSERT_NE(Bild.mirrored(true, false), Bild);

    Einfuegen({{2, 31, 21, 211, 2}, {2, 35, 21, 211, 2}, {2, 38, 21, 211, 2}, {2, 45, 21, 211, 2}});
    S->ZahnschemaNeuZeichnen();

    // 45 is the counter-check: a mirror applied to every mask, not only to those on the left side,
    // would fail here.
    for (int Zahn : {31, 35, 38, 45}) {
        SCOPED_TRACE(Zahn);
        EXPECT_TRUE(Aufz->Gezeichnet.contains(QStringLiteral("%1:10202").arg(Zahn)));
        const TSymbolListe Liste = S->ZahnSchemaPhoto().GetSymbols(Zahn);
        bool Gefunden = false;
        for (int I = 0; I < Liste.Count(); ++I)
            if (Liste.Keys()[I].endsWith(QLatin1String("-10202"))) {
                Gefunden = true;
                EXPECT_EQ(Liste[I].Bild.Image().convertToFormat(QImage::Format_RGB32), Bild);
            }
        EXPECT_TRUE(Gefunden);
    }
}

// Takes the place of the 3D window: it copies the presets it is given into the test's variable and
// reports mrOk without showing anything. The target is held by reference and has to outlive each
// dialog made from it.
class AnsichtStandIn : public TAnsichtDialog {
public:
    explicit AnsichtStandIn(TAnsichtVorgaben& Z) : Ziel(Z) {}
    void Vorbereiten(const TAnsichtVorgaben& V) override { Ziel = V; }
    int ShowModal() override { return mrOk; }
    TAnsichtVorgaben& Ziel;
};

TEST_F(RedrawTest, TheThreeDWindowGetsTheLevelsAndPrintPresets)
{
    TAnsichtVorgaben V;
    S->Dialoge.Registrieren(QStringLiteral("TfrmGzsAnsicht"), [&] { return std::make_unique<AnsichtStandIn>(V); });
    // Findings level for a plan level such as 2. On levels 0 and 100 the current level itself is
    // expected as findings level, with plan level 1 beside it.
    SetParam(frmMain->tblParam2, "BefundVorgabe", 100);
    S->tblBuchung.Edit();
    S->tblBuchung.FieldByName(QStringLiteral("Labor")).SetAsBoolean(true);
    S->tblBuchung.FieldByName(QStringLiteral("Praxis")).SetAsBoolean(true);
    S->tblBuchung.Post();
    struct Fall {
        int Stufe, Befund, Plan, LaborBelegDrucken;
        bool Uebergabe, DsWin, LaborKalk, PraxisSichtbar, PraxisKalk;
    };
    // Any hand-over sets UebergabeAktiv; only DS-WIN's hides the practice
    // costing and ticks the archive export.
    for (const Fall& F : {Fall{0, 0, 1, 1, false, false, true, true, false},
                          Fall{100, 100, 1, 2, false, false, false, true, true},
                          Fall{2, 100, 2, 3, true, true, true, false, false},
                          Fall{2, 100, 2, 3, true, false, true, true, true}}) {
        SCOPED_TRACE(testing::Message() << F.Stufe << " DS-WIN " << F.DsWin);
        Ebene(F.Stufe);
        SetParam(frmMain->tblParam, "LaborBelegDrucken", F.LaborBelegDrucken);
        S->UebergabeAktiv = F.Uebergabe;
        S->ModusDsWin = F.DsWin;
        // Cleared for each case so that entry 0 is the first call this click makes; saving has to
        // come before anything else it does.
        Calls.clear();
        S->btn3DClick();
        EXPECT_EQ(Calls.value(0), QStringLiteral("BuchZusSpeichern"));
        EXPECT_EQ(V.BefundEbene, F.Befund);
        EXPECT_EQ(V.PlanungEbene, F.Plan);
        EXPECT_EQ(V.BefundBuchung, Buchung);
        EXPECT_TRUE(V.MitInfoText);
        EXPECT_TRUE(V.LaborKalkulationSichtbar);
        EXPECT_EQ(V.LaborKalkulation, F.LaborKalk);
        EXPECT_EQ(V.PraxisKalkulationSichtbar, F.PraxisSichtbar);
        EXPECT_EQ(V.PraxisKalkulation, F.PraxisKalk);
        EXPECT_EQ(V.ExportAnDsWin, F.DsWin);
    }
    S->UebergabeAktiv = false;
    S->ModusDsWin = false;
}

// ---------------------------------------------------------------------------
// Undo

TEST(UndoEintrag, TheEntryReadsAsTheTwentyThreeDigitsOfStepBookingLevelToothAndCounter)
{
    // The widths are 4, 7, 3, 2 and 7 digits: 0003, 0001234, 002, 16, 0098765.
    EXPECT_EQ((TUndoEintrag{3, 1234, 2, 16, 98765}.Text()), QStringLiteral("00030001234002160098765"));
    // A tooth of -1 fills its two places with the sign and the digit, so the length stays at 23.
    EXPECT_EQ((TUndoEintrag{1, 7, 0, -1, 5}.Text()), QStringLiteral("00010000007000-10000005"));
}

class UndoTest : public RedrawTest {
protected:
    // UndoMerken works on the current record of tblPlanung, so the record inserted last is located
    // first. With Verbinden true, the entry joins the step before it; with false it opens a new
    // one.
    void Merken(bool Verbinden)
    {
        ASSERT_TRUE(S->tblPlanung.Locate(QStringLiteral("Counter"), Letzter, {}));
        S->UndoMerken(Verbinden);
    }
    // Counts the booking's records on a level through a separate table, so the result does not
    // depend on the range or position of the session's own tables.
    int Anzahl(int Stufe)
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSPlanung.db"));
        T.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr"));
        T.Open();
        T.SetRange({Buchung, Stufe}, {Buchung, Stufe});
        return T.RecordCount();
    }
};

TEST_F(UndoTest, OneUndoTakesTheWholeStepAndTheStepsGoNewestFirst)
{
    S->tblPlanung.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;Counter"));
    Einfuegen({{2, 14, 10, 101, 0}});
    Merken(false);
    Einfuegen({{2, 15, 10, 101, 0}});
    Merken(false);
    Einfuegen({{2, 16, 10, 101, 0}});
    Merken(true);
    Einfuegen({{2, 17, 10, 101, 0}});
    Merken(true);
    EXPECT_TRUE(S->Anzeige.btnUndo.Enabled);
    EXPECT_TRUE(S->LetztePlanungZurueck());
    // The records on 15, 16 and 17 form one step, since the last two were joined to it. One undo
    // takes all three and leaves 14.
    EXPECT_EQ(Anzahl(2), 1);
    EXPECT_EQ(S->tblPlanSuch.IndexFieldNames(), QStringLiteral("Buchung;PlanungNr;Zahn;Gruppe"));
    EXPECT_TRUE(S->PlanUngespeichert());
    S->cmLastPlanUndoClick();
    EXPECT_EQ(Anzahl(2), 0);
    // With the list empty, the button is disabled and the step count starts over at 0.
    EXPECT_FALSE(S->Anzeige.btnUndo.Enabled);
    EXPECT_EQ(S->UndoSchritt, 0);
    EXPECT_TRUE(S->Anzeige.btnSumme.RoteSchrift);
    EXPECT_TRUE(S->SummenVeraltet);
    EXPECT_FALSE(S->LetztePlanungZurueck());
}

TEST_F(UndoTest, TwoHundredEntriesAreKeptAndARecordDeletedMeanwhileIsPassedOver)
{
    S->tblPlanung.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;Counter"));
    for (int I = 0; I < 205; ++I) {
        Einfuegen({{2, 11 + I % 8, 9000 + I, 90000 + I, 50}});
        Merken(false);
    }
    EXPECT_EQ(S->UndoListe.size(), 200u);
    // Of the steps 1 to 205 the five oldest were dropped, so the list begins at 6.
    EXPECT_EQ(S->UndoListe.front().Schritt, 6);
    // The newest record went by another way: the undo finds nothing, drops the entry.
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSPlanung.db"));
    T.Open();
    ASSERT_TRUE(T.Locate(QStringLiteral("Counter"), S->UndoListe.back().Counter, {}));
    T.Delete();
    // The result is false because nothing was removed, yet the entry is gone; otherwise it would
    // block the older ones for ever.
    EXPECT_FALSE(S->LetztePlanungZurueck());
    EXPECT_EQ(S->UndoListe.size(), 199u);
    for (int I = 0; I < 199; ++I)
        EXPECT_TRUE(S->LetztePlanungZurueck());
    EXPECT_FALSE(S->LetztePlanungZurueck());
    // 205 records, less one deleted by hand and 199 undone, leaves the five whose entries had been
    // dropped.
    EXPECT_EQ(Anzahl(2), 5);
}

TEST_F(UndoTest, NumbersOfAnySizeNameExactlyTheirRecordMendsTheEntriesReadBackByPosition)
{
    // What a seven-digit field would have made of the large numbers.
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSPlanung.db"));
    T.Open();
    // The second pair is the first cut to seven digits: 12345678 becomes 1234567 and 98765432
    // becomes 9876543. An undo working with shortened numbers would delete the wrong record.
    for (const auto& [B, C] : {std::pair{12345678, 98765432}, std::pair{1234567, 9876543}}) {
        T.Append();
        T.FieldByName(QStringLiteral("Buchung")).SetAsInteger(B);
        T.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(2);
        T.FieldByName(QStringLiteral("Zahn")).SetAsInteger(16);
        T.FieldByName(QStringLiteral("Planung")).SetAsInteger(10);
        T.FieldByName(QStringLiteral("Jumbo")).SetAsInteger(101);
        // Counter does not take a value while it is read-only, and this test needs exact numbers.
        T.FieldByName(QStringLiteral("Counter")).SetReadOnly(false);
        T.FieldByName(QStringLiteral("Counter")).SetAsInteger(C);
        T.Post();
    }
    S->UndoListe.push_back({1, 12345678, 2, 16, 98765432});
    EXPECT_TRUE(S->LetztePlanungZurueck());
    T.Refresh();
    EXPECT_FALSE(T.Locate(QStringLiteral("Counter"), 98765432, {}));
    EXPECT_TRUE(T.Locate(QStringLiteral("Counter"), 9876543, {}));
    EXPECT_EQ(T.RecordCount(), 1);
}

TEST_F(UndoTest, AnUndoneCrownTakesItsOptionalPositionsAndNothingHappensAfterALevelSwitch)
{
    Einfuegen({{2, 14, 10, 101, 0}});
    TTable W;
    W.SetDatabaseName(QStringLiteral("Daruze"));
    W.SetTableName(QStringLiteral("GZSPlanWahl.db"));
    W.Open();
    W.Append();
    // The optional position belongs to the crown through booking, level, tooth and Jumbo, so all
    // four must match the record inserted above.
    W.FieldByName(QStringLiteral("Buchung")).SetAsInteger(Buchung);
    W.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(2);
    W.FieldByName(QStringLiteral("Zahn")).SetAsInteger(14);
    W.FieldByName(QStringLiteral("Jumbo")).SetAsInteger(101);
    W.FieldByName(QStringLiteral("Liste")).SetAsInteger(1);
    W.FieldByName(QStringLiteral("Nummer")).SetAsString(QStringLiteral("0010"));
    W.Post();
    Merken(false);
    S->cmLastPlanUndoClick();
    W.Refresh();
    EXPECT_TRUE(W.IsEmpty());
    EXPECT_TRUE(S->PlanUngespeichert());
    EXPECT_TRUE(S->Anzeige.btnSumme.RoteSchrift);

    Einfuegen({{2, 15, 10, 101, 0}});
    Merken(false);
    S->UndoLeeren();  // as every level switch does
    EXPECT_FALSE(S->LetztePlanungZurueck());
    // Only 15 is left: 14 was undone, while the emptied list no longer knows the second insertion.
    EXPECT_EQ(Anzahl(2), 1);
}

// Writes the finished chart as a picture for looking at. The test itself checks only that it was
// saved and that the masked pontic and the finding on 26 were drawn.
TEST_F(RedrawTest, ALevelWithFindingsABridgeAndAMaskedPonticForReview)
{
    Einfuegen({{0, 26, -2, 2, 15}, {2, 14, 10, 101, 0}, {2, 15, 21, 211, 2}, {2, 16, 10, 101, 0}});
    S->ZahnschemaNeuZeichnen();
    const QString Folder = QDir::current().filePath(QStringLiteral("plan_screens"));
    // Saving an image does not create folders, so this one has to exist beforehand.
    QDir().mkpath(Folder);
    EXPECT_TRUE(S->ZahnSchemaPhoto().GetBitmap().Image().save(Folder + QStringLiteral("/neuzeichnen.png")));
    EXPECT_TRUE(Aufz->Gezeichnet.contains(QStringLiteral("15:10202")));
    EXPECT_TRUE(Aufz->Gezeichnet.contains(QStringLiteral("26:-2")));
}
}  // namespace

// ---------------------------------------------------------------------------
// On the plan screen

#include "plan/TfrmGzs.h"
#include "tests/programsupport/PlanScreenFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QtTest/QTest>

namespace {

class RedrawScreenTest : public PlanScreenTest {};

// A redraw that fails (a mask whose symbol picture is missing) leaves the
// chart usable: the next redraw finds it enabled and keeps it so.
TEST_F(RedrawScreenTest, AFailedRedrawLeavesTheChartTakingClicksForTheNextOnes)
{
    CreateForm();
    const int Nr = AppendFormBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"));
    TTable Maske;
    Maske.SetDatabaseName(QStringLiteral("Daruze"));
    Maske.SetTableName(QStringLiteral("Gzsmaske.DB"));
    Maske.Open();
    Maske.Append();
    Maske.FieldByName(QStringLiteral("JumSymb")).SetAsInteger(101);
    Maske.FieldByName(QStringLiteral("ZahnNr")).SetAsInteger(13);
    Maske.FieldByName(QStringLiteral("MaskenNr")).SetAsInteger(13);
    Maske.Post();
    TTable Bilder;
    Bilder.SetDatabaseName(QStringLiteral("Daruze"));
    Bilder.SetTableName(QStringLiteral("GZSSYMBOLE.DB"));
    Bilder.SetIndexFieldNames(QStringLiteral("JumSym;Zahn"));
    Bilder.Open();
    if (Bilder.FindKey({101, 13}))
        Bilder.Delete();
    PlanSaetzeEinfuegen(Nr, {PlanSatzDaten{2, 13, 10, 101, 0}});
    Form->resize(1200, 800);
    Form->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Form->ZahnSchemaPhoto->isEnabled());
    // Remembered rather than assumed to be enabled, because the check at the end is that the
    // button returns to its earlier state.
    const bool DruckenVorher = Form->btnDrucken->isEnabled();

    QComboBox* Ebene = Form->cbPlanungNr;
    Ebene->setFocus();
    QTest::keyClick(Ebene, Qt::Key_Down);  // level 2: the redraw fails
    QCoreApplication::processEvents();
    ASSERT_EQ(Form->Sitzung->AktuelleEbene(), 2);
    // The failure reaches the user as exactly one message.
    EXPECT_EQ(MsgTexts().size(), 1);

    // Relies on the mask appended above being the last row of the table; otherwise a demonstration
    // mask would be deleted.
    Maske.Last();
    Maske.Delete();
    Ebene->setFocus();
    QTest::keyClick(Ebene, Qt::Key_Up);  // level 1: the redraw succeeds
    QCoreApplication::processEvents();
    ASSERT_EQ(Form->Sitzung->AktuelleEbene(), 1);
    EXPECT_TRUE(Form->ZahnSchemaPhoto->isEnabled());
    EXPECT_EQ(Form->btnDrucken->isEnabled(), DruckenVorher);
}

}  // namespace
