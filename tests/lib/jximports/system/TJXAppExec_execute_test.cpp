// Starting programs: small shell scripts in a temporary folder stand in for the
// outside programs.
#include "lib/jximports/system/TJXAppExec.h"

#include "platform/os/Process.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QFile>

namespace {

// The permissions are set explicitly, because a freshly written file is not executable. Executable
// = false leaves the same script readable but not startable, which the missing permission case
// needs.
void WriteScript(const QString& Path, const QByteArray& Body, bool Executable = true)
{
    WriteFileBytes(Path, Body);
    QFile::Permissions Perms = QFile::ReadOwner | QFile::WriteOwner;
    if (Executable)
        Perms |= QFile::ExeOwner;
    QFile::setPermissions(Path, Perms);
}

// Takes the place of the shell opener for as long as it lives: the constructor registers it and
// the destructor sets the opener back to null. It notes each target it is asked to open, and
// Succeed decides whether the opening is reported as started or failed.
class FakeOpener : public TShellOpener {
public:
    FakeOpener() { SetShellOpenerForTests(this); }
    ~FakeOpener() override { SetShellOpenerForTests(nullptr); }
    TProcessResult Open(const QString& Target) override
    {
        Opened << Target;
        TProcessResult Result;
        Result.Status = Succeed ? TProcessStatus::Started : TProcessStatus::StartFailed;
        return Result;
    }
    QStringList Opened;
    bool Succeed = true;
};

class AppExecRun : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        Folder = Tree.Path(QStringLiteral("prog"));
        QDir().mkpath(Folder);
        Exec.SetExePath(Folder);
        OwnFolder = QDir::currentPath();
    }
    // Runs after each test of this fixture: Execute may start the program in another folder, but
    // the test process itself must stay in its own.
    void TearDown() override { EXPECT_EQ(QDir::currentPath(), OwnFolder); }
    QString InFolder(const QString& Name) const { return Folder + QLatin1Char('/') + Name; }

    QString Folder;
    QString OwnFolder;
    TJXAppExec Exec;
};

}  // namespace

// Parameters used to be glued into one command line behind the program name,
// without quotes and cut at 511 characters; now each line is one argument.
TEST_F(AppExecRun, EveryParameterLineArrivesAsOneArgumentUnchanged)
{
    // The script writes args.tmp and renames it at the end, so args.txt is complete once it
    // exists. Both names are relative and therefore land in the working folder.
    WriteScript(InFolder(QStringLiteral("args.sh")),
                "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.tmp\nmv args.tmp args.txt\n");
    // Blanks, quotes, a variable, a command separator, a command substitution and a wildcard would
    // each be changed or split if a shell saw the line.
    QStringList Lines{QStringLiteral("mit Leerzeichen"), QStringLiteral("\"zitiert\""), QStringLiteral("$HOME"),
                      QStringLiteral("a;b"), QStringLiteral("$(touch boese)"), QStringLiteral("*"),
                      QStringLiteral("Müller Zähne.svp"), QString(600, QLatin1Char('x'))};
    Exec.ExeName = QStringLiteral("args.sh");
    Exec.SetExeParams(Lines);
    Exec.Wait = true;
    EXPECT_EQ(Exec.Execute(), 0);
    EXPECT_EQ(QString::fromUtf8(ReadFileBytes(InFolder(QStringLiteral("args.txt")))),
              Lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // The file would be there if $(touch boese) had been run instead of passed on as text.
    EXPECT_FALSE(QFile::exists(InFolder(QStringLiteral("boese"))));
}

TEST_F(AppExecRun, WithoutWaitExecuteReturnsWhileTheProgramRuns)
{
    // the script gives up after about ten seconds should the test fail early
    WriteScript(InFolder(QStringLiteral("wartet.sh")),
                "#!/bin/sh\ni=0\nwhile [ ! -e go ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n"
                "echo fertig > fertig.txt\n");
    Exec.ExeName = QStringLiteral("wartet.sh");
    EXPECT_EQ(Exec.Execute(), 0);
    // The script cannot get past its loop before go exists. Had Execute waited for it, the loop
    // would have run out and fertig.txt would already be there.
    EXPECT_FALSE(QFile::exists(InFolder(QStringLiteral("fertig.txt"))));
    WriteFileBytes(InFolder(QStringLiteral("go")), "");
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(InFolder(QStringLiteral("fertig.txt"))); }, 10000));
}

TEST_F(AppExecRun, ExitCodeOfAStartedProgramIsNotTheResult)
{
    // Execute tells only whether the start worked, so the script's 7 must not come back even
    // though Wait is set.
    WriteScript(InFolder(QStringLiteral("fehler.sh")), "#!/bin/sh\nexit 7\n");
    Exec.ExeName = QStringLiteral("fehler.sh");
    Exec.Wait = true;
    EXPECT_EQ(Exec.Execute(), 0);
}

TEST_F(AppExecRun, ProgramIsFoundInTheWorkingFolderInAnyCaseThenInPath)
{
    WriteScript(InFolder(QStringLiteral("Konverter.sh")), "#!/bin/sh\necho lief > gelaufen.txt\n");
    // The file is called Konverter.sh; only a search that ignores case finds it on a file system
    // that tells cases apart.
    Exec.ExeName = QStringLiteral("KONVERTER.SH");
    Exec.Wait = true;
    EXPECT_EQ(Exec.Execute(), 0);
    EXPECT_TRUE(QFile::exists(InFolder(QStringLiteral("gelaufen.txt"))));

    // There is no such file in the working folder, so this one has to come from PATH.
    Exec.ExeName = QStringLiteral("true");
    EXPECT_EQ(Exec.Execute(), 0);
}

TEST_F(AppExecRun, WorkingFolderIsFoundInAnyCaseAndWithBackslashes)
{
    QDir().mkpath(InFolder(QStringLiteral("Konv")));
    WriteScript(InFolder(QStringLiteral("Konv/lauf.sh")), "#!/bin/sh\necho lief > gelaufen.txt\n");
    // Wrong case, backslashes and a trailing separator at once. The script writes to a relative
    // name, so gelaufen.txt inside Konv proves which folder it ran in.
    Exec.SetExePath(Folder + QStringLiteral("\\KONV\\"));
    Exec.ExeName = QStringLiteral("lauf.sh");
    Exec.Wait = true;
    EXPECT_EQ(Exec.Execute(), 0);
    EXPECT_TRUE(QFile::exists(InFolder(QStringLiteral("Konv/gelaufen.txt"))));
}

TEST_F(AppExecRun, StartFailuresGiveTheirCodes)
{
    // The marker lies outside the working folder and is handed over as an absolute path, so a
    // script that ran by mistake leaves its trace wherever it was started.
    QString Marker = Tree.Path(QStringLiteral("gelaufen.txt"));
    WriteScript(InFolder(QStringLiteral("marke.sh")), "#!/bin/sh\necho lief > \"$1\"\n");
    WriteScript(InFolder(QStringLiteral("ohnerecht.sh")), "#!/bin/sh\necho lief > \"$1\"\n", false);
    WriteScript(InFolder(QStringLiteral("text.exe")), "kein Programm\n");
    WriteFileBytes(InFolder(QStringLiteral("datei")), "x");
    // The missing folder case names its script by full path, so only the folder can be at fault.
    // datei is a plain file, which makes datei/prog fail with 3 and not with 2. text.exe has the
    // execute permission but is neither a script with "#!" nor a binary, hence 11. The expected
    // text belongs to the code, whatever the cause was.
    struct Case {
        const char* Name;
        QString ExeName;
        QString ExePath;
        int Code;
        const char* Text;
    } Cases[] = {
        {"missing program", QStringLiteral("gibtsnicht.exe"), Folder, 2, "Datei oder Pfad nicht gefunden"},
        {"missing working folder", InFolder(QStringLiteral("marke.sh")), Tree.Path(QStringLiteral("fehlt")), 3,
         "Datei nicht gefunden"},
        {"path through a file", QStringLiteral("datei/prog"), Folder, 3, "Datei nicht gefunden"},
        {"no execute permission", QStringLiteral("ohnerecht.sh"), Folder, 5, "Pfad nicht gefunden"},
        {"not a program", QStringLiteral("text.exe"), Folder, 11, "Keine gültige Windows-Anwendung"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        Exec.ExeName = c.ExeName;
        // One Exec serves all cases, so name, folder and parameters are set anew in each round.
        Exec.SetExePath(c.ExePath);
        Exec.SetExeParams({Marker});
        Exec.Wait = true;
        int Code = Exec.Execute();
        EXPECT_EQ(Code, c.Code);
        EXPECT_EQ(TJXAppExec::GetErrorMessage(Code), QString::fromUtf8(c.Text));
        EXPECT_FALSE(QFile::exists(Marker));
    }
}

TEST_F(AppExecRun, FailedStartOpensTheProgramNameAloneByAssociation)
{
    FakeOpener Opener;
    Exec.ExeName = QStringLiteral("Anleitung.pdf");
    Exec.SetExeParams({QStringLiteral("-x")});
    Exec.UseShellOnError = true;
    EXPECT_EQ(Exec.Execute(), 0);
    EXPECT_EQ(Opener.Opened, QStringList{QStringLiteral("Anleitung.pdf")});

    Opener.Succeed = false;
    // When the opener fails too, the result is the code of the first failure: 2, the program was
    // not found.
    EXPECT_EQ(Exec.Execute(), 2);

    Exec.SetExePath(Tree.Path(QStringLiteral("fehlt")));
    EXPECT_EQ(Exec.Execute(), 3);  // nothing is started, not even by association
    // One successful and one failed opening; the call with the missing folder added none.
    EXPECT_EQ(Opener.Opened.size(), 2);
}

TEST_F(AppExecRun, WindowOperationsDoNothingWithoutAKnownWindow)
{
    WriteScript(InFolder(QStringLiteral("still.sh")), "#!/bin/sh\nexit 0\n");
    Exec.ExeName = QStringLiteral("still.sh");
    Exec.Wait = true;
    // The script opens no window and has ended by the time Execute returns, so the calls below
    // have nothing to act on and must simply come back.
    ASSERT_EQ(Exec.Execute(), 0);
    Exec.Activate();
    Exec.Minimize();
    Exec.Restore();
    Exec.Maximize();
    Exec.SetPosition(10, 20);
    Exec.SetSize(300, 200);
    Exec.SetBounds(1, 2, 3, 4);
    Exec.Close();
    Exec.Terminate();
    EXPECT_EQ(QDir::currentPath(), OwnFolder);
}
