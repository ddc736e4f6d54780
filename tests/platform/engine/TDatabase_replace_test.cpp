// Replacing a set of tables across two folders at once: all or nothing, also
// when the process dies on the way.
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TableReplacement.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/ChildProcess.h"

#include <QDirIterator>
#include <QRandomGenerator>

#include <thread>

namespace {

// Entries 0 to 7 lie in the data folder, 8 to 15 in the laboratory folder. Some cases below name
// tables 3 and 9 directly, so a count under 10 would take TAB09 out of the set and the missing
// file case would spoil nothing.
constexpr int TableCount = 16;
constexpr int RowsPerTable = 3;

QString TableName(int i)
{
    return QStringLiteral("TAB%1").arg(i, 2, 10, QLatin1Char('0'));
}

// The first half of the tables lies in the data folder, the rest in "Labor1".
bool InLab(int i)
{
    return i >= TableCount / 2;
}

// Creating a table that exists replaces it, so this may be called again for the same name to start
// a new generation. The database must already be known to the session under the given name, as the
// pointer found is used at once.
void FillTable(TSession& Session, const QString& DatabaseName, const QString& Name, const QString& Generation)
{
    TFieldDefs Fields;
    Fields.Add(QStringLiteral("Nummer"), ftInteger, 0, true);
    Fields.Add(QStringLiteral("Gen"), ftString, 20);
    TIndexDefs Indexes;
    Indexes.Add(QString(), QStringLiteral("Nummer"), {ixPrimary});
    TDatabase* Db = Session.FindDatabase(DatabaseName);
    Db->CreateTable(Name, Fields, Indexes);
    TTable T(&Session);
    T.SetDatabaseName(DatabaseName);
    T.SetTableName(Name);
    T.Open();
    // All rows carry the same generation, so a table put together from two states shows more than
    // one.
    for (int r = 0; r < RowsPerTable; ++r)
        T.AppendRecord({r, Generation});
}

// Every generation of the table's rows; one entry when the table is whole.
QStringList Generations(TSession& Session, const QString& DatabaseName, const QString& Name)
{
    TTable T(&Session);
    T.SetDatabaseName(DatabaseName);
    T.SetTableName(Name);
    T.Open();
    QStringList Gens;
    int Rows = 0;
    for (T.First(); !T.Eof(); T.Next(), ++Rows)
        if (!Gens.contains(T.FieldByName(QStringLiteral("Gen")).AsString()))
            Gens << T.FieldByName(QStringLiteral("Gen")).AsString();
    // A wrong row count adds an entry of its own: two rows of "alt" give "alt" and "rows:2", which
    // the caller sees as a table that is not whole. An empty table gives "rows:0" alone, which
    // matches no generation.
    if (Rows != RowsPerTable)
        Gens << QStringLiteral("rows:%1").arg(Rows);
    return Gens;
}

// The databases of the two folders in a session of their own, as a later
// start of the program opens them.
struct TwoFolders {
    TwoFolders(const QString& DataDir, const QString& LabDir)
    {
        Data.SetDatabaseName(QStringLiteral("Daruze"));
        Data.SetDirectory(DataDir);
        Data.Open();
        Lab.SetDatabaseName(QStringLiteral("VozevaRaved"));
        Lab.SetDirectory(LabDir);
        Lab.Open();
    }
    TDatabase& For(int i) { return InLab(i) ? Lab : Data; }
    std::vector<TTableReplacement> Set(const QString& SourceDir)
    {
        std::vector<TTableReplacement> R;
        // The entries point at this object's own databases, so it must outlive the returned set.
        for (int i = 0; i < TableCount; ++i)
            R.push_back({&For(i), TableName(i), QDir(SourceDir).filePath(TableName(i) + QStringLiteral(".DB"))});
        return R;
    }
    // Declared before the databases, which take its address when they are built and are destroyed
    // before it.
    TSession Session;
    TDatabase Data{&Session};
    TDatabase Lab{&Session};
};

// Shared by both probes below, which are plain functions and get nothing but the phase and the
// entry. An empty phase stops nowhere.
QString StopPhase;
int StopEntry = -1;

void StopAt(const char* Phase, int Entry)
{
    // Each step is reported before the comparison, so the parent has read "rename 5" by the time
    // it kills the child waiting at that step.
    ChildSay(QStringLiteral("%1 %2").arg(QLatin1String(Phase)).arg(Entry));
    if (StopPhase == QLatin1String(Phase) && StopEntry == Entry)
        ChildHear();  // waits here until the parent kills the process
}

void ThrowAt(const char* Phase, int Entry)
{
    if (StopPhase == QLatin1String(Phase) && StopEntry == Entry)
        throw std::runtime_error("Abbruch");
}

}  // namespace

// Args: data folder, laboratory folder, source folder, phase and entry to
// stop at (none: run through).
QUORBEL_CHILD_ENTRY(EngineTableReplacer)
{
    TwoFolders F(Args.value(0), Args.value(1));
    StopPhase = Args.value(3);
    // The default is -2 because -1 is a real entry: the journal and cleanup phases use it.
    StopEntry = Args.value(4, QStringLiteral("-2")).toInt();
    Storage::SetReplacementProbe(&StopAt);
    // Said only after both folders are open, so a delay counted from this line falls on the
    // replacement and not on the start of the process.
    ChildSay(QStringLiteral("ready"));
    ReplaceTables(F.Set(Args.value(2)));
    ChildSay(QStringLiteral("done"));
    return 0;
}

// Starts each test with sixteen closed tables of generation "alt" spread over two folders. A test
// writes source files with WritePackage, runs ReplaceTables on OwnSet or in a child process, and
// then calls SetGeneration before Leftovers, because it is the fresh open in SetGeneration that
// finishes or drops a broken run.
class ReplaceTablesTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        LabDir = Tree.DataDir() + QStringLiteral("/Labor1");
        SourceDir = Tree.Path(QStringLiteral("paket"));
        QDir().mkpath(LabDir);
        QDir().mkpath(SourceDir);
        Lab.SetDatabaseName(QStringLiteral("VozevaRaved"));
        Lab.SetDirectory(LabDir);
        Lab.Open();
        for (int i = 0; i < TableCount; ++i)
            FillTable(Session, InLab(i) ? QStringLiteral("VozevaRaved") : QStringLiteral("Daruze"), TableName(i),
                      QStringLiteral("alt"));
        // The source tables are built in a folder of their own, so preparing a package does not
        // touch the tables under test.
        Scratch.SetDatabaseName(QStringLiteral("Scratch"));
        Scratch.SetDirectory(Tree.Path(QStringLiteral("scratch")));
        QDir().mkpath(Scratch.Directory());
        Scratch.Open();
    }
    void TearDown() override
    {
        // The probe and the phase outlive the test object; left set, they would stop a replacement
        // in a later test.
        Storage::SetReplacementProbe(nullptr);
        StopPhase.clear();
        EngineFixture::TearDown();
    }

    // Source files of every table with rows of the generation.
    void WritePackage(const QString& Generation)
    {
        for (int i = 0; i < TableCount; ++i) {
            // Table and export are made anew on every call, which also restores a source file that
            // an earlier case cut, overwrote or removed.
            FillTable(Session, QStringLiteral("Scratch"), TableName(i), Generation);
            Scratch.ExportTable(TableName(i), QDir(SourceDir).filePath(TableName(i) + QStringLiteral(".DB")));
        }
    }

    // The generation every table has after a fresh open of both folders;
    // fails the test when the tables disagree or one is mixed.
    QString SetGeneration()
    {
        // Opening the folders is part of the test and not just a way to read: this is the next
        // open that has to deal with a broken run.
        TwoFolders F(Tree.DataDir(), LabDir);
        QStringList All;
        for (int i = 0; i < TableCount; ++i) {
            QStringList G = Generations(F.Session, F.For(i).DatabaseName(), TableName(i));
            EXPECT_EQ(G.size(), 1) << TableName(i).toStdString() << ": " << G.join(QLatin1Char(',')).toStdString();
            if (!All.contains(G.value(0)))
                All << G.value(0);
        }
        // These checks do not end the test, and the first generation found is returned even when
        // the tables disagree.
        EXPECT_EQ(All.size(), 1) << All.join(QLatin1Char(',')).toStdString();
        return All.value(0);
    }

    // Staged files, plans and journals left in either folder.
    QStringList Leftovers() const
    {
        QStringList Found;
        for (const QString& Dir : {Tree.DataDir(), LabDir}) {
            // The iterator does not go into subfolders, so the laboratory folder is listed by
            // itself although it lies inside the data folder.
            QDirIterator It(Dir, QDir::Files | QDir::Hidden);
            while (It.hasNext()) {
                QString Name = QFileInfo(It.next()).fileName();
                if (Name.contains(QLatin1String("ersatz")) || Name.startsWith(QLatin1String("_Ersetzen")) ||
                    Name.endsWith(QLatin1String("-journal")))
                    Found << Name;
            }
        }
        return Found;
    }

    std::vector<TTableReplacement> OwnSet()
    {
        std::vector<TTableReplacement> R;
        for (int i = 0; i < TableCount; ++i)
            R.push_back({InLab(i) ? &Lab : Db.get(), TableName(i),
                         QDir(SourceDir).filePath(TableName(i) + QStringLiteral(".DB"))});
        return R;
    }

    TDatabase Lab{&Session};
    TDatabase Scratch{&Session};
    QString LabDir;
    QString SourceDir;
};

TEST_F(ReplaceTablesTest, PutsEverySourceInPlaceAcrossBothFolders)
{
    WritePackage(QStringLiteral("neu"));
    ReplaceTables(OwnSet());
    EXPECT_EQ(SetGeneration(), QStringLiteral("neu"));
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(QLatin1Char(' ')).toStdString();
}

// A bad file anywhere in the set, or a table that is open, changes nothing.
TEST_F(ReplaceTablesTest, RefusedSetLeavesEveryTableAsItWas)
{
    struct Case {
        const char* Name;
        std::function<void(const QString& Source)> Spoil;
    };
    const std::vector<Case> Cases = {
        {"truncated file", [](const QString& Source) {
             // The last table of the set is spoiled, and its first half stays intact. A
             // replacement that looked only at the beginning of a file, or changed tables while
             // still checking others, would be caught here.
             QString Path = QDir(Source).filePath(TableName(TableCount - 1) + QStringLiteral(".DB"));
             QByteArray Bytes = ReadFileBytes(Path);
             WriteFileBytes(Path, Bytes.left(Bytes.size() / 2));
         }},
        {"foreign file", [](const QString& Source) {
             WriteFileBytes(QDir(Source).filePath(TableName(3) + QStringLiteral(".DB")), "kein Tabellenformat");
         }},
        {"missing file", [](const QString& Source) {
             QFile::remove(QDir(Source).filePath(TableName(9) + QStringLiteral(".DB")));
         }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Also repairs the source that the case before has spoiled.
        WritePackage(QStringLiteral("neu"));
        C.Spoil(SourceDir);
        EXPECT_THROW(ReplaceTables(OwnSet()), EDatabaseError);
        EXPECT_EQ(SetGeneration(), QStringLiteral("alt"));
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(QLatin1Char(' ')).toStdString();
    }
    // The package is intact this time, so the open table is the only reason left to refuse the
    // set.
    WritePackage(QStringLiteral("neu"));
    auto Open = OpenTable(TableName(0));
    EXPECT_THROW(ReplaceTables(OwnSet()), EDatabaseError);
    Open.reset();
    EXPECT_EQ(SetGeneration(), QStringLiteral("alt"));
}

// A run broken off before its journal is dropped by the next open; one broken
// off after it is finished by the next open, from either folder.
TEST_F(ReplaceTablesTest, NextOpenFinishesOrDropsABrokenRun)
{
    struct Case {
        const char* Phase;
        int Entry;
        const char* Expected;
    };
    // The outcome turns between the journal stop and the first rename: up to the former the old
    // set stays, from the latter on the new one must come. Entry TableCount / 2 + 1 is 9, past the
    // eight tables of the data folder.
    const Case Cases[] = {
        {"stage", 0, "alt"}, {"stage", TableCount - 1, "alt"}, {"journal", -1, "alt"},
        {"rename", 0, "neu"}, {"rename", TableCount / 2 + 1, "neu"}, {"cleanup", -1, "neu"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Phase) + " " + std::to_string(C.Entry));
        // The case before may have ended with "neu", which would hide whether this one kept the
        // old rows.
        for (int i = 0; i < TableCount; ++i)
            FillTable(Session, InLab(i) ? QStringLiteral("VozevaRaved") : QStringLiteral("Daruze"), TableName(i),
                      QStringLiteral("alt"));
        WritePackage(QStringLiteral("neu"));
        StopPhase = QLatin1String(C.Phase);
        StopEntry = C.Entry;
        Storage::SetReplacementProbe(&ThrowAt);
        EXPECT_THROW(ReplaceTables(OwnSet()), std::runtime_error);
        // Taken off first, so that the open in SetGeneration does its recovery without a probe.
        Storage::SetReplacementProbe(nullptr);
        EXPECT_EQ(SetGeneration(), QLatin1String(C.Expected));
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(ReplaceTablesTest, KilledProcessLeavesTheSetWhollyOldOrWhollyNew)
{
    // The tables are not refilled between runs: each run starts from what the last one left, and
    // this remembers which generation that was.
    QString Before = QStringLiteral("alt");
    int KilledInRename = 0;
    for (int Run = 0; Run < 25; ++Run) {
        SCOPED_TRACE(Run);
        // A name of its own for every run tells this run's rows from those of all earlier ones.
        QString Generation = QStringLiteral("gen%1").arg(Run);
        WritePackage(Generation);
        // Every third run stops inside the rename phase, every third inside the
        // staging; the others die after a random delay wherever they are.
        QStringList Args{Tree.DataDir(), LabDir, SourceDir};
        // Of the 25 runs, 9 stop in a rename, 8 in the staging and 8 at a random moment.
        int Mode = Run % 3;
        if (Mode == 0)
            Args << QStringLiteral("rename") << QString::number(QRandomGenerator::global()->bounded(TableCount));
        else if (Mode == 1)
            Args << QStringLiteral("stage") << QString::number(QRandomGenerator::global()->bounded(TableCount));
        ChildProcess Child;
        ASSERT_TRUE(Child.Start(QStringLiteral("EngineTableReplacer"), Args));
        ASSERT_TRUE(Child.WaitForLine(QStringLiteral("ready"), 20000));
        if (Mode == 2) {
            // Up to 60 milliseconds, so the kill may fall before, during or after the replacement
            // and either generation is a valid end.
            std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(60000)));
        } else {
            // The line StopAt sends just before it waits, such as "stage 12". Only these two modes
            // have a fourth and fifth argument.
            QString Stop = Args[3] + QLatin1Char(' ') + Args[4];
            ASSERT_TRUE(Child.WaitForLine(Stop, 20000));
            if (Mode == 0)
                ++KilledInRename;
        }
        Child.Kill();
        QString After = SetGeneration();
        EXPECT_TRUE(After == Before || After == Generation) << After.toStdString();
        if (Mode == 0) {
            // A rename has begun, so the next open must complete the set; falling back to the old
            // one would be an error even though the tables agree.
            EXPECT_EQ(After, Generation);
        } else if (Mode == 1) {
            // While files are only being staged nothing is decided yet, so the old set must
            // remain.
            EXPECT_EQ(After, Before);
        }
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(QLatin1Char(' ')).toStdString();
        Before = After;
    }
    EXPECT_GT(KilledInRename, 0);
}
