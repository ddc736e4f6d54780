// Key numbers of jumbos and lines: highest + 1 with gaps ignored, rows of
// other stations counted, a new jumbo valid on every tooth, and a number that
// another station took meanwhile replaced at the post, also when two stations
// post at the same time.
#include "tests/programsupport/GzsDBFixture.h"

#include "tests/support/ChildProcess.h"

using namespace GzsTest;

namespace {

// Q and T form the tooth number as Q * 10 + T, so the loops run from Zahn11 to Zahn18, then Zahn21
// and so on up to Zahn48: 4 times 8, 32 names. Numbers such as 19 or 20 do not occur.
QStringList Teeth()
{
    QStringList Names;
    for (int Q = 1; Q <= 4; ++Q)
        for (int T = 1; T <= 8; ++T)
            Names << QStringLiteral("Zahn%1").arg(Q * 10 + T);
    return Names;
}

}  // namespace

TEST_F(GzsDBTest, CountersStartAtOneAndFollowTheHighestWithGapsIgnored)
{
    CreateModule();
    // An empty table counts as a highest number of 0, so both first answers are 1.
    EXPECT_EQ(Gzs->NextJumboCounter(), 1);
    EXPECT_EQ(Gzs->NextJumZeilCounter(), 1);
    EXPECT_FALSE(Gzs->tbJumboIdx.Active());

    // Rows written by another cursor, as another station would, after the first ask.
    AddJumbo(1, 0);
    // Jumbo 3 is written after 7, so neither the last row written nor the row count may decide.
    // With 1, 7 and 3 the highest is 7 and the answer is 8; 2 and 4 to 6 stay unused.
    AddJumbo(7, 0);
    AddJumbo(3, 0);
    AddLine(2, 1, 0);
    AddLine(40, 1, 0);
    // The same module answered 1 above. An answer of 8 shows that the table is read again at the
    // second call and no earlier result is reused.
    EXPECT_EQ(Gzs->NextJumboCounter(), 8);
    EXPECT_EQ(Gzs->NextJumZeilCounter(), 41);
    EXPECT_FALSE(Gzs->tbJumboIdx.Active());
    // The two helper tables differ on purpose in this check: tbJumboIdx is closed again after the
    // question, tbJumPosIdx stays open after it.
    EXPECT_TRUE(Gzs->tbJumPosIdx.Active());
}

TEST_F(GzsDBTest, ANewJumboIsValidOnAll32TeethAndNumberedAfterTheHighest)
{
    // These rows are written before the module opens, so it stands on symbol 9 and cost bearer 5
    // from the start. The new rows below take both values from there.
    AddCostBearer(5);
    AddGroup(1, 1);
    AddSymbol(9, 1, 1);
    AddJumbo(12, 9);
    CreateModule();
    Gzs->tblJumbo.Insert();
    // The teeth are checked before the post, because the insert itself has to set them.
    for (const QString& Tooth : Teeth())
        EXPECT_TRUE(Gzs->tblJumbo.FieldByName(Tooth).AsBoolean()) << Tooth.toStdString();
    EXPECT_EQ(Gzs->tblJumbo.FieldByName(QStringLiteral("Counter")).AsInteger(), 13);
    Gzs->tblJumbo.Post();
    // Jumbo 12 came from the fixture helper and has empty teeth, so the True values in row 13 are
    // the work of the module's insert. Its JumSym of 9 comes from the current symbol.
    EXPECT_EQ(Rows(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMBO.DB"), QStringLiteral("Counter;JumSym;Zahn11;Zahn48")),
              (QStringList{QStringLiteral("12|9||"), QStringLiteral("13|9|True|True")}));

    // The jumbo just posted is still the current one, so the appended line belongs to 13.
    // GZSJUMZEIL.DB is empty, hence number 1.
    Gzs->tblJumZeil.Append();
    EXPECT_EQ(Gzs->tblJumZeil.FieldByName(QStringLiteral("Counter")).AsInteger(), 1);
    EXPECT_EQ(Gzs->tblJumZeil.FieldByName(QStringLiteral("Jumbo")).AsInteger(), 13);
    EXPECT_EQ(Gzs->tblJumZeil.FieldByName(QStringLiteral("KoTr")).AsInteger(), 5);
    Gzs->tblJumZeil.Post();
    EXPECT_EQ(Rows(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("Counter;Jumbo;KoTr")),
              QStringList{QStringLiteral("1|13|5")});
}

TEST_F(GzsDBTest, ANumberTakenElsewhereAfterTheInsertIsReplacedByTheHighestPlusOneAtThePost)
{
    CreateModule();
    // Both rows get number 1 at the append but stay unposted, so the rows written below can take
    // that number first.
    Gzs->tblJumbo.Append();
    Gzs->tblJumZeil.Append();
    ASSERT_EQ(Gzs->tblJumbo.FieldByName(QStringLiteral("Counter")).AsInteger(), 1);
    ASSERT_EQ(Gzs->tblJumZeil.FieldByName(QStringLiteral("Counter")).AsInteger(), 1);
    AddJumbo(1, 0);
    AddJumbo(2, 0);
    AddLine(1, 0, 0);
    Gzs->tblJumbo.Post();
    Gzs->tblJumZeil.Post();
    EXPECT_EQ(Gzs->tblJumbo.FieldByName(QStringLiteral("Counter")).AsInteger(), 3);
    EXPECT_EQ(Rows(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMBO.DB"), QStringLiteral("Counter")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(Rows(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("Counter")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

namespace {

constexpr int RowsPerStation = 200;

// One station: on "go" appends and posts jumbos and lines, then says how it went.
QUORBEL_CHILD_ENTRY(GzsCounterStation)
{
    // Dbs is declared first, so the databases exist before the module opens its tables and go away
    // after it.
    Databases Dbs(Args.value(0));
    TGzsDB Module;
    // "ready" is said once the module stands, so the slow start is over before the parent lets
    // both stations run.
    ChildSay(QStringLiteral("ready"));
    if (ChildHear() != QLatin1String("go"))
        return 1;
    try {
        for (int i = 0; i < RowsPerStation; ++i) {
            Module.tblJumbo.Append();
            Module.tblJumbo.Post();
            Module.tblJumZeil.Append();
            Module.tblJumZeil.Post();
        }
        ChildSay(QStringLiteral("done"));
    } catch (const std::exception& E) {
        // The error text travels to the parent, whose comparison with "done" then shows it. The
        // exit code is 0 in both cases and tells nothing.
        ChildSay(QStringLiteral("failed: ") + QString::fromUtf8(E.what()));
    }
    return 0;
}

}  // namespace

TEST_F(GzsDBTest, TwoStationsPostingAtOnceGetEveryRowWithDistinctNumbers)
{
    ChildProcess A, B;
    for (ChildProcess* C : {&A, &B}) {
        ASSERT_TRUE(C->Start(QStringLiteral("GzsCounterStation"), {Tree.DataDir()}));
        ASSERT_TRUE(C->WaitForLine(QStringLiteral("ready"), 20000)) << C->StandardError().toStdString();
    }
    // "go" is written only after both stations have reported ready; otherwise the first could
    // finish before the second starts and their posts would not overlap.
    A.WriteLine(QStringLiteral("go"));
    B.WriteLine(QStringLiteral("go"));
    for (ChildProcess* C : {&A, &B})
        EXPECT_EQ(C->ReadLine(120000), QStringLiteral("done")) << C->StandardError().toStdString();
    const QStringList Jumbos = Rows(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMBO.DB"), QStringLiteral("Counter"));
    const QStringList Lines = Rows(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("Counter"));
    // Two stations with 200 rows make 400. If 400 distinct numbers from 1 upwards end at 400,
    // there is no gap between them.
    EXPECT_EQ(Jumbos.size(), 2 * RowsPerStation);
    EXPECT_EQ(Lines.size(), 2 * RowsPerStation);
    // Primary keys keep them distinct; no number was lost either.
    EXPECT_EQ(Jumbos.last(), QString::number(2 * RowsPerStation));
    EXPECT_EQ(Lines.last(), QString::number(2 * RowsPerStation));
}
