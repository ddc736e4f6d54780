// Editing through the module: deleting a jumbo with all its lines or none,
// the service title of a line, and a second instalment row with a term that
// exists.
#include "tests/programsupport/GzsDBFixture.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"

using namespace GzsTest;

namespace {

const QString Vozeva = QStringLiteral("VozevaRaved");
const QString Zeilen = QStringLiteral("GZSJUMZEIL.DB");

// Holds the jumbo row the parent names in edit, as another station would.
QUORBEL_CHILD_ENTRY(GzsJumboHolder)
{
    Databases Dbs(Args.value(0));
    TTable T;
    T.SetDatabaseName(QStringLiteral("VozevaRaved"));
    T.SetTableName(QStringLiteral("GZSJUMBO.DB"));
    T.Open();
    // A jumbo that is not found ends the child before it says "holding", so the parent's wait
    // fails instead of testing a delete without a lock.
    if (!T.FindKey({Args.value(1).toInt()}))
        return 1;
    // Edit takes the record lock, and "holding" follows it, so the parent cannot try its delete
    // too early. ChildHear then blocks with the row still in edit; what the parent writes does not
    // matter, and nothing is posted.
    T.Edit();
    ChildSay(QStringLiteral("holding"));
    ChildHear();
    return 0;
}

}  // namespace

class GzsJumboDelete : public GzsDBTest {
protected:
    void SetUp() override
    {
        GzsDBTest::SetUp();
        for (int KoTr : {1, 2, 3})
            AddCostBearer(KoTr);
        AddGroup(1, 1);
        AddSymbol(1, 1, 1);
        AddJumbo(10, 1);
        AddJumbo(11, 1);
        AddLine(1, 10, 1);
        AddLine(2, 10, 2);
        AddLine(3, 10, 3);
        AddLine(4, 11, 1);
        CreateModule();
        // Both tests delete the current jumbo without searching for it, so they depend on the
        // module standing on 10. A failure here keeps the test body from running.
        ASSERT_EQ(Gzs->tblJumbo.FieldByName(QStringLiteral("Counter")).AsInteger(), 10);
    }
};

TEST_F(GzsJumboDelete, DeletingAJumboDeletesItsLinesUnderEveryCostBearer)
{
    Gzs->tblJumbo.Delete();
    EXPECT_EQ(Rows(Vozeva, Zeilen, QStringLiteral("Counter;Jumbo")), QStringList{QStringLiteral("4|11")});
    EXPECT_EQ(Rows(Vozeva, QStringLiteral("GZSJUMBO.DB"), QStringLiteral("Counter")), QStringList{QStringLiteral("11")});
    EXPECT_FALSE(Gzs->tblJumZeil.ControlsDisabled());
    EXPECT_EQ(Gzs->tblJumZeil.FieldByName(QStringLiteral("Counter")).AsInteger(), 4);
}

TEST_F(GzsJumboDelete, ADeleteThatFailsOnTheJumboRowLeavesEveryLineInPlace)
{
    ChildProcess Holder;
    ASSERT_TRUE(Holder.Start(QStringLiteral("GzsJumboHolder"), {Tree.DataDir(), QStringLiteral("10")}));
    ASSERT_TRUE(Holder.WaitForLine(QStringLiteral("holding"), 20000)) << Holder.StandardError().toStdString();
    // The catch block is needed to look at the kind of error; any other database error would not
    // prove that the lock was the cause. ADD_FAILURE does not leave the test, so the holder is
    // still released below.
    try {
        Gzs->tblJumbo.Delete();
        ADD_FAILURE() << "deleted a jumbo another station edits";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::RecordLocked) << E.what();
    }
    EXPECT_EQ(Rows(Vozeva, Zeilen, QStringLiteral("Counter")).size(), 4);
    EXPECT_EQ(Rows(Vozeva, QStringLiteral("GZSJUMBO.DB"), QStringLiteral("Counter")).size(), 2);
    // The controls must be on again after an exception too, or the grids would stay frozen.
    EXPECT_FALSE(Gzs->tblJumZeil.ControlsDisabled());
    Holder.WriteLine(QStringLiteral("release"));
    EXPECT_TRUE(Holder.WaitForExit(10000));
}

TEST_F(GzsDBTest, ALineShowsItsServicesTitleAndNothingForAServiceThatDoesNotExist)
{
    AddCostBearer(1);
    AddGroup(1, 1);
    AddSymbol(1, 1, 1);
    AddJumbo(1, 1);
    AddLine(1, 1, 1, 0, QStringLiteral("0120"));
    AddLine(2, 1, 1, 1, QStringLiteral("0120"));
    AddLine(3, 1, 1, 0, QStringLiteral("9999"));
    CreateModule();
    AppendRow(Gzs->tblArtikel, {{QStringLiteral("Liste"), 0}, {QStringLiteral("Nummer"), QStringLiteral("0120")},
                                {QStringLiteral("Bezeichnung"), QStringLiteral("Modell")}});
    AppendRow(Gzs->tblArtikel, {{QStringLiteral("Liste"), 1}, {QStringLiteral("Nummer"), QStringLiteral("0120")},
                                {QStringLiteral("Bezeichnung"), QStringLiteral("Modell Kasse")}});
    // The services are added after the lines were opened. Walking through the lines afterwards
    // computes the titles against the services now present; 9999 is in neither list and gives an
    // empty text.
    QMap<int, QString> Titles;
    TTable& Lines = Gzs->tblJumZeil;
    for (Lines.First(); !Lines.Eof(); Lines.Next())
        Titles[Lines.FieldByName(QStringLiteral("Counter")).AsInteger()] = Lines.FieldByName(QStringLiteral("Bezeichnung")).AsString();
    EXPECT_EQ(Titles, (QMap<int, QString>{{1, QStringLiteral("Modell")}, {2, QStringLiteral("Modell Kasse")}, {3, QString()}}));
}

TEST_F(GzsDBTest, ASecondInstalmentRowWithAnExistingTermIsRefusedOnceAndTheTableBrowses)
{
    CreateModule();
    AppendRow(Gzs->tblKredit, {{QStringLiteral("Laufzeit"), 12}, {QStringLiteral("Effektiv"), 9.9}});
    // Clears what was recorded so far, so the single message expected below can only come from the
    // second row.
    TestResponder().Reset();
    Gzs->tblKredit.Append();
    Gzs->tblKredit.FieldByName(QStringLiteral("Laufzeit")).SetAsInteger(12);
    // The message is shown inside the post, and EAbort then stops the caller silently. Another
    // exception type could lead to a second message for the same mistake.
    EXPECT_THROW(Gzs->tblKredit.Post(), EAbort);
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Eintrag bereits vorhanden !")});
    ExpectBeep(TBeepKind::Warning);
    // The refused row is dropped and does not stay in insert state, so the first row with 9,9 is
    // the only one left.
    EXPECT_EQ(Gzs->tblKredit.State(), dsBrowse);
    EXPECT_EQ(Rows(QStringLiteral("Daruze"), QStringLiteral("GZSKREDIT.DB"), QStringLiteral("Laufzeit;Effektiv"),
                   QStringLiteral("Laufzeit")),
              QStringList{QStringLiteral("12|9,9")});
}
