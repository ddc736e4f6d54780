// Second starts as real processes: the test binary runs as the probe of
// OneInstProbe.cpp, once as first instance and again as second starts.
#include "lib/jximports/system/TJXOneInst.h"
#include "tests/lib/jximports/system/OneInstProbe.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

constexpr int Deadline = 5000;

// What a probe started with these arguments hands over as its command line.
QStringList CommandLineOf(const QString& Entry, const QStringList& Args, const QString& Program = QString())
{
    return QStringList{Program.isEmpty() ? QCoreApplication::applicationFilePath() : Program,
                       QString::fromLatin1(ChildProcess::ChildSwitch), Entry}
        + Args;
}

// One report of the probe (see OneInstProbe.cpp): its parameters, after
// checking that the indexes outside them read empty.
QStringList ReadReport(ChildProcess& Probe, const QString& Tag)
{
    bool TimedOut = false;
    QString Head = Probe.ReadLine(Deadline, &TimedOut);
    EXPECT_FALSE(TimedOut);
    EXPECT_TRUE(Head.startsWith(Tag + QLatin1Char(' '))) << Head.toStdString();
    int Count = Head.section(QLatin1Char(' '), 1).toInt();
    QStringList Params;
    for (int i = 0; i <= Count && !TimedOut; ++i)
        Params << Probe.ReadLine(Deadline, &TimedOut);
    EXPECT_EQ(Probe.ReadLine(Deadline), QStringLiteral("ABOVE=|BELOW="));
    return Params;
}

class OneInstProcess : public TempTreeTest {
protected:
    // Starts a probe that must become the first instance.
    void StartFirst(ChildProcess& Probe, const QString& Entry, const QStringList& Args = {},
                    const QString& Program = QString())
    {
        ASSERT_TRUE(Probe.Start(Entry, Args, Program));
        ASSERT_EQ(Probe.ReadLine(Deadline), QStringLiteral("READY")) << Probe.StandardError().toStdString();
        ReadReport(Probe, QStringLiteral("OWN"));
    }
    // Starts a probe as second start and checks that it hands over and ends
    // with 0 in time.
    void RunSecond(const QStringList& Args, const QString& Entry = QStringLiteral("OneInstProbe"),
                   const QString& Program = QString())
    {
        ChildProcess Second;
        ASSERT_TRUE(Second.Start(Entry, Args, Program));
        ASSERT_TRUE(Second.WaitForExit(Deadline));
        EXPECT_FALSE(Second.Crashed());
        EXPECT_EQ(Second.ExitCode(), 0) << Second.StandardError().toStdString();
        EXPECT_EQ(Second.ReadLine(Deadline), QStringLiteral("TERMINATE"));
    }
    QString CopyOfTestBinary(const QString& Folder)
    {
        QDir().mkpath(Tree.Path(Folder));
        QString Copy = Tree.Path(Folder + QStringLiteral("/jximports_tests"));
        EXPECT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), Copy));
        return Copy;
    }
};

}  // namespace

// A tenth parameter and one of 400 characters used to be lost or cut on the
// way; now all arrive whole, and the first instance's own longer command line
// leaves nothing behind above the handed count.
TEST_F(OneInstProcess, SecondStartHandsOverEveryParameterWhole)
{
    QStringList OwnArgs;
    for (int i = 1; i <= 15; ++i)
        OwnArgs << QStringLiteral("eigen%1").arg(i);
    ChildProcess First;
    StartFirst(First, QStringLiteral("OneInstProbe"), OwnArgs);

    QString LongPath = QStringLiteral("/home/praxis/") + QString(381, QLatin1Char('p')) + QStringLiteral("/a.svp");
    ASSERT_EQ(LongPath.size(), 400);
    QStringList Args{QStringLiteral("DIOS:/home/praxis/planung.imp"),
                     QStringLiteral("mit Leerzeichen darin"),
                     QStringLiteral("Müller Zähne.svp"),
                     LongPath,
                     QStringLiteral("\"in Anführungszeichen\""),
                     QStringLiteral("$HOME"),
                     QStringLiteral("a;b"),
                     QStringLiteral("*"),
                     QStringLiteral("/AUTOSTART"),
                     QStringLiteral("zehnter"),
                     QStringLiteral("elfter"),
                     QStringLiteral("zwölfter")};
    ASSERT_EQ(Args.size(), 12);
    RunSecond(Args);

    QStringList Expected = CommandLineOf(QStringLiteral("OneInstProbe"), Args);
    QStringList Got = ReadReport(First, QStringLiteral("EVENT"));
    ASSERT_EQ(Got.size(), Expected.size());
    for (int i = 0; i < Expected.size(); ++i)
        EXPECT_EQ(Got.at(i).toUtf8(), Expected.at(i).toUtf8()) << i;
}

// Two starts waiting at once used to be read as the later one twice.
TEST_F(OneInstProcess, TwoRapidSecondStartsArriveOnceEachInStartOrder)
{
    ChildProcess First;
    StartFirst(First, QStringLiteral("OneInstProbe"));
    RunSecond({QStringLiteral("erste.svp")});
    RunSecond({QStringLiteral("zweite.svp")});
    EXPECT_EQ(ReadReport(First, QStringLiteral("EVENT")).value(3), QStringLiteral("erste.svp"));
    EXPECT_EQ(ReadReport(First, QStringLiteral("EVENT")).value(3), QStringLiteral("zweite.svp"));
}

// A start during the first one's start used to run on by itself when the
// first was not through its start or did not answer in time: two programs on
// one data folder. The second start now waits, and is handed over once the
// first is ready or its event loop runs again; the first gets it once.
TEST_F(OneInstProcess, ASecondStartWaitsUntilTheFirstIsReadyAndThenHandsOver)
{
    for (const char* Entry : {"OneInstProbeReadyWhenTold", "OneInstProbeHeld"}) {
        SCOPED_TRACE(Entry);
        ChildProcess First;
        StartFirst(First, QLatin1String(Entry));
        ChildProcess Second;
        ASSERT_TRUE(Second.Start(QStringLiteral("OneInstProbe"), {QStringLiteral("danach")}));
        bool TimedOut = false;
        const QString Gesagt = Second.ReadLine(1000, &TimedOut);
        EXPECT_TRUE(TimedOut) << "the second start must wait, it said: " << Gesagt.toStdString();
        EXPECT_FALSE(Second.WaitForExit(0));
        First.WriteLine(QStringLiteral("weiter"));
        ASSERT_TRUE(Second.WaitForExit(3 * Deadline)) << Second.StandardError().toStdString();
        EXPECT_EQ(Second.ExitCode(), 0);
        EXPECT_EQ(Second.ReadLine(Deadline), QStringLiteral("TERMINATE"));
        if (QLatin1String(Entry) == QLatin1String("OneInstProbeReadyWhenTold")) {
            EXPECT_EQ(First.ReadLine(Deadline), QStringLiteral("NOW READY"));
        }
        EXPECT_EQ(ReadReport(First, QStringLiteral("EVENT")).value(3), QStringLiteral("danach"));
        // Handed over once: the next thing the first hears is a command.
        ASSERT_TRUE(TJXOneInst::SendCommand(QStringLiteral("Quorbel"), false, TJXOneInstCommand::MinimizeApp, 1, 2));
        EXPECT_EQ(First.ReadLine(Deadline), QStringLiteral("COMMAND 3 1 2"));
        First.Kill();
    }
}

// A first instance that does not get ready within the wait: the second start
// ends with exit code 1 and says why, without ever running as an instance,
// and the first never acts on it.
TEST_F(OneInstProcess, ASecondStartNotTakenInTimeEndsWithAMessage)
{
    ChildProcess First;
    StartFirst(First, QStringLiteral("OneInstProbeNotReady"));
    const QString Antworten = Tree.Path(QStringLiteral("antworten.txt"));
    const QString Protokoll = Tree.Path(QStringLiteral("protokoll.txt"));
    WriteFileBytes(Antworten, QByteArray());
    qputenv("QUORBEL_TEST_ANSWERS", Antworten.toLocal8Bit());
    qputenv("QUORBEL_TEST_TRANSCRIPT", Protokoll.toLocal8Bit());
    ChildProcess Second;
    const bool Gestartet = Second.Start(QStringLiteral("OneInstProbeShortWait"), {QStringLiteral("danach")});
    qunsetenv("QUORBEL_TEST_ANSWERS");
    qunsetenv("QUORBEL_TEST_TRANSCRIPT");
    ASSERT_TRUE(Gestartet);
    ASSERT_TRUE(Second.WaitForExit(3 * Deadline));
    EXPECT_FALSE(Second.Crashed());
    EXPECT_EQ(Second.ExitCode(), 1);
    EXPECT_EQ(Second.ReadLine(Deadline), QString()) << "neither an instance nor a hand-over";
    const QString Text = QString::fromUtf8(ReadFileBytes(Protokoll));
    EXPECT_TRUE(Text.startsWith(QStringLiteral("MSG: Das Programm wird auf diesem Arbeitsplatz bereits gestartet und "
                                               "ist noch nicht bereit.")))
        << Text.toStdString();
    ASSERT_TRUE(TJXOneInst::SendCommand(QStringLiteral("Quorbel"), false, TJXOneInstCommand::MinimizeApp, 1, 2));
    EXPECT_EQ(First.ReadLine(Deadline), QStringLiteral("COMMAND 3 1 2"));
    First.Kill();
}

TEST_F(OneInstProcess, KilledFirstInstanceIsReplacedByTheNextStart)
{
    ChildProcess Crashed;
    StartFirst(Crashed, QStringLiteral("OneInstProbe"));
    Crashed.Kill();

    ChildProcess Next;
    StartFirst(Next, QStringLiteral("OneInstProbe"));
    RunSecond({QStringLiteral("danach.dpj")});
    EXPECT_EQ(ReadReport(Next, QStringLiteral("EVENT")).value(3), QStringLiteral("danach.dpj"));
}

TEST_F(OneInstProcess, WithoutMessageEveryStartRunsOnItsOwnCommandLine)
{
    ChildProcess Probes[2];
    for (int i = 0; i < 2; ++i) {
        QStringList Args{QStringLiteral("start%1").arg(i)};
        ASSERT_TRUE(Probes[i].Start(QStringLiteral("OneInstProbeNoGuard"), Args));
        ASSERT_EQ(Probes[i].ReadLine(Deadline), QStringLiteral("UNGUARDED"));
        EXPECT_EQ(ReadReport(Probes[i], QStringLiteral("OWN")),
                  CommandLineOf(QStringLiteral("OneInstProbeNoGuard"), Args));
    }
    for (ChildProcess& Probe : Probes)
        EXPECT_FALSE(Probe.WaitForExit(0));
}

TEST_F(OneInstProcess, PathSensitiveGuardLetsCopiesInTwoFoldersRunSideBySide)
{
    QString CopyA = CopyOfTestBinary(QStringLiteral("ordnerA"));
    QString CopyB = CopyOfTestBinary(QStringLiteral("ordnerB"));

    ChildProcess SensitiveA, SensitiveB;
    StartFirst(SensitiveA, QStringLiteral("OneInstProbePathSensitive"), {}, CopyA);
    StartFirst(SensitiveB, QStringLiteral("OneInstProbePathSensitive"), {}, CopyB);

    ChildProcess PlainA;
    StartFirst(PlainA, QStringLiteral("OneInstProbe"), {}, CopyA);
    RunSecond({QStringLiteral("aus B")}, QStringLiteral("OneInstProbe"), CopyB);
    EXPECT_EQ(ReadReport(PlainA, QStringLiteral("EVENT")),
              CommandLineOf(QStringLiteral("OneInstProbe"), {QStringLiteral("aus B")}, CopyB));
}

TEST_F(OneInstProcess, WithoutActivateASecondStartEndsAndSendsNothing)
{
    ChildProcess First;
    StartFirst(First, QStringLiteral("OneInstProbe"));
    RunSecond({QStringLiteral("still")}, QStringLiteral("OneInstProbeQuiet"));
    RunSecond({QStringLiteral("laut")});
    EXPECT_EQ(ReadReport(First, QStringLiteral("EVENT")).value(3), QStringLiteral("laut"));
}

TEST_F(OneInstProcess, WithoutImmediatelyASecondStartLeavesItsEventLoop)
{
    ChildProcess First;
    StartFirst(First, QStringLiteral("OneInstProbe"));
    ChildProcess Second;
    ASSERT_TRUE(Second.Start(QStringLiteral("OneInstProbeNotImmediately"), {QStringLiteral("spaeter")}));
    ASSERT_TRUE(Second.WaitForExit(Deadline));
    EXPECT_EQ(Second.ExitCode(), ProbeLeftEventLoop);
    EXPECT_EQ(Second.ReadLine(Deadline), QStringLiteral("TERMINATE"));
    EXPECT_EQ(ReadReport(First, QStringLiteral("EVENT")).value(3), QStringLiteral("spaeter"));
}
