// The plan session's export codes by level and tooth: every answer is the one
// the key search on the plan file gives, and a write through another cursor,
// another session or a change of booking shows at the next answer.
#include "tests/programsupport/PlanFixture.h"

#include "costing/PlanKuerzelIndex.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"

#include <gtest/gtest.h>

namespace {

const QString Daruze = QStringLiteral("Daruze");
const QString Plan = QStringLiteral("GZSPLANUNG.DB");

// The key search on a cursor of its own: what every answer must equal.
bool Suche(int Buchung, int Ebene, int Zahn, const QString& Kuerzel, bool Nur)
{
    TTable T;
    T.SetDatabaseName(Daruze);
    T.SetTableName(Plan);
    T.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;Export"));
    T.Open();
    if (!T.FindKey({Buchung, Ebene, Zahn, Kuerzel}))
        return false;
    if (!Nur)
        return true;
    T.SetRange({Buchung, Ebene, Zahn}, {Buchung, Ebene, Zahn});
    return T.RecordCount() == 1;
}

class PlanKuerzelIndexTest : public PlanSessionTest {
protected:
    TPlanSitzung* S = nullptr;
    int Buchung = 0;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        OpenPlanHost();
        S = &CreateSession();
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"), 0, 2);
    }

    bool Frage(int Ebene, int Zahn, const QString& Kuerzel, bool Nur = false)
    {
        return S->KuerzelAufZahn(Ebene, Zahn, Kuerzel, Nur);
    }
};

TEST_F(PlanKuerzelIndexTest, EveryAnswerIsTheKeySearchsCaseFoldingTrailingBlanksBlankCodesAndOnlyRecords)
{
    // Codes that the index's text order folds together or keeps apart: case,
    // umlauts and sharp s, trailing blanks, a blank code, two records on one
    // tooth, the same tooth on other levels.
    PlanSaetzeEinfuegen(Buchung, {{0, 21, 310, 3101, 15, QStringLiteral(")(")},
                                  {0, 14, 36, 361, 15, QStringLiteral("x")},
                                  {0, 14, 78, 781, 15, QStringLiteral("ww")},
                                  {0, 15, 36, 362, 15, QStringLiteral("I")},
                                  {0, 16, 36, 363, 15, QStringLiteral("a ")},
                                  {0, 17, 36, 364, 15, QStringLiteral("Ä")},
                                  {0, 18, 36, 365, 15},
                                  {0, 22, 36, 366, 15, QStringLiteral("ß")},
                                  {1, 14, 10, 101, 0, QStringLiteral("K")},
                                  {2, 21, 10, 101, 0, QStringLiteral("a")},
                                  {2, 21, 11, 102, 0, QStringLiteral("A")}});
    const QStringList Kuerzel{QStringLiteral(")("), QStringLiteral("x"),  QStringLiteral("X"),
                              QStringLiteral("ww"), QStringLiteral("i"),  QStringLiteral("I"),
                              QStringLiteral("a"),  QStringLiteral("a "), QStringLiteral("A"),
                              QStringLiteral("ä"),  QStringLiteral("ss"), QStringLiteral("ß"),
                              QString(),            QStringLiteral("k"),  QStringLiteral("xx"),
                              QStringLiteral("abcdefgh")};
    int Treffer = 0;
    for (int Ebene : {0, 1, 2, 3})
        for (int Zahn : {14, 15, 16, 17, 18, 21, 22, 23})
            for (const QString& K : Kuerzel)
                for (bool Nur : {false, true}) {
                    SCOPED_TRACE(QStringLiteral("Ebene %1 Zahn %2 \"%3\" Nur %4").arg(Ebene).arg(Zahn).arg(K).arg(Nur)
                                     .toStdString());
                    const bool Soll = Suche(Buchung, Ebene, Zahn, K, Nur);
                    EXPECT_EQ(Frage(Ebene, Zahn, K, Nur), Soll);
                    Treffer += Soll;
                }
    // The table covers hits, not only misses.
    EXPECT_GT(Treffer, 20);
    EXPECT_TRUE(Frage(0, 15, QStringLiteral("i")));
    EXPECT_FALSE(Frage(0, 16, QStringLiteral("a")));
    EXPECT_TRUE(Frage(0, 14, QStringLiteral("x")));
    EXPECT_FALSE(Frage(0, 14, QStringLiteral("x"), true));
}

TEST_F(PlanKuerzelIndexTest, ALevelIsReadOnceAndAnsweredWithoutFurtherReads)
{
    PlanSaetzeEinfuegen(Buchung, {{0, 14, 36, 361, 15, QStringLiteral("x")}, {0, 15, 36, 362, 15, QStringLiteral("i")}});
    EXPECT_TRUE(Frage(0, 14, QStringLiteral("x")));
    S->tblPlanSuch1.ResetRowsRead();
    for (int Zahn = 11; Zahn <= 48; ++Zahn)
        Frage(0, Zahn, QStringLiteral("i"), true);
    EXPECT_EQ(S->tblPlanSuch1.RowsRead(), 0);
}

TEST_F(PlanKuerzelIndexTest, PostsAndDeletesThroughAnyCursorOfTheFileShowAtTheNextAnswer)
{
    PlanSaetzeEinfuegen(Buchung, {{0, 14, 36, 361, 15, QStringLiteral("x")}});
    EXPECT_FALSE(Frage(0, 31, QStringLiteral("k")));
    EXPECT_TRUE(Frage(0, 14, QStringLiteral("x"), true));

    // A cursor of the test's own on the plan file.
    PlanSaetzeEinfuegen(Buchung, {{0, 31, 36, 361, 15, QStringLiteral("k")}});
    EXPECT_TRUE(Frage(0, 31, QStringLiteral("k")));

    // Another cursor of the session on the file: a second record makes tooth
    // 14's code no longer its only one; deleting it makes it the only one again.
    TTable& P = S->tblPlanSuch;
    if (!P.Active())
        P.Open();
    P.AppendRecord({Buchung, 0, 14, 78, 781, 0});
    ASSERT_TRUE(P.FindKey({Buchung, 0, 14, 0}));
    P.Edit();
    P.FieldByName(QStringLiteral("Export")).SetValue(QStringLiteral("ww"));
    P.Post();
    EXPECT_FALSE(Frage(0, 14, QStringLiteral("x"), true));
    EXPECT_TRUE(Frage(0, 14, QStringLiteral("ww")));
    ASSERT_TRUE(P.FindKey({Buchung, 0, 14, 0}));
    P.Delete();
    EXPECT_TRUE(Frage(0, 14, QStringLiteral("x"), true));
    EXPECT_FALSE(Frage(0, 14, QStringLiteral("ww")));
}

TEST_F(PlanKuerzelIndexTest, ACommitOfAnotherStationShowsAtTheNextAnswer)
{
    PlanSaetzeEinfuegen(Buchung, {{0, 14, 36, 361, 15, QStringLiteral("x")}});
    EXPECT_TRUE(Frage(0, 14, QStringLiteral("x")));
    EXPECT_FALSE(Frage(0, 24, QStringLiteral("f")));

    // Another station: a session of its own with its own connection to the file.
    TSession Andere;
    TDatabase Db(&Andere);
    Db.SetDatabaseName(Daruze);
    Db.SetDirectory(DataDir());
    Db.Open();
    TTable T(&Andere);
    T.SetDatabaseName(Daruze);
    T.SetTableName(Plan);
    T.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;Export"));
    T.Open();
    T.AppendRecord({Buchung, 0, 24, 2, 2});
    ASSERT_TRUE(T.FindKey({Buchung, 0, 24}));
    T.Edit();
    T.FieldByName(QStringLiteral("Export")).SetValue(QStringLiteral("f"));
    T.Post();
    EXPECT_TRUE(Frage(0, 24, QStringLiteral("f")));

    ASSERT_TRUE(T.FindKey({Buchung, 0, 14, QStringLiteral("x")}));
    T.Delete();
    EXPECT_FALSE(Frage(0, 14, QStringLiteral("x")));
}

TEST_F(PlanKuerzelIndexTest, AnotherShownBookingIsAnsweredFromItsOwnRecords)
{
    PlanSaetzeEinfuegen(Buchung, {{0, 14, 36, 361, 15, QStringLiteral("x")}});
    EXPECT_TRUE(Frage(0, 14, QStringLiteral("x")));
    const int Zweite = AppendBooking(QStringLiteral("Max Muster"), QStringLiteral("Krone"), 0, 2);
    ASSERT_EQ(S->GezeigteBuchung(), Zweite);
    PlanSaetzeEinfuegen(Zweite, {{0, 15, 36, 361, 15, QStringLiteral("y")}});
    EXPECT_FALSE(Frage(0, 14, QStringLiteral("x")));
    EXPECT_TRUE(Frage(0, 15, QStringLiteral("y")));
    ASSERT_TRUE(S->tblBuchung.FindKey({Buchung}));
    EXPECT_TRUE(Frage(0, 14, QStringLiteral("x")));
    EXPECT_FALSE(Frage(0, 15, QStringLiteral("y")));
}

TEST_F(PlanKuerzelIndexTest, ClosingTheSearchCursorLetsGoOfThePlanFile)
{
    PlanSaetzeEinfuegen(Buchung, {{0, 14, 36, 361, 15, QStringLiteral("x")}});
    EXPECT_TRUE(Frage(0, 14, QStringLiteral("x")));
    // Once the database has closed its cursors the file may be renamed: the
    // codes kept for the answers hold nothing open behind them.
    TDatabase* Db = TSession::Default().FindDatabase(Daruze);
    ASSERT_NE(Db, nullptr);
    Db->Close();
    Db->Open();
    const QString Weg = QStringLiteral("GZSPLANWEG.DB");
    ASSERT_NO_THROW(Db->RenameTable(Plan, Weg));
    Db->RenameTable(Weg, Plan);
    S->tblBuchung.Open();
    ASSERT_TRUE(S->tblBuchung.FindKey({Buchung}));
    EXPECT_TRUE(Frage(0, 14, QStringLiteral("x")));
    EXPECT_FALSE(Frage(0, 14, QStringLiteral("y")));
}

}  // namespace
