// reportrun as a user starts it: its data folder, and a PDF that cannot be
// written.
#include "tests/platform/reports/ReportFixture.h"

#include <QProcess>

#include <sys/resource.h>

#include <csignal>

#include <gtest/gtest.h>

namespace {

class ReportRunTool : public ReportFixture {
protected:
    struct TResult {
        int ExitCode = -1;
        QString Errors;
    };
    // Runs reportrun in Folder; FileSizeLimit > 0 bounds every file it writes.
    TResult Run(const QStringList& Args, const QString& Folder, rlim_t FileSizeLimit = 0)
    {
        QProcess P;
        P.setWorkingDirectory(Folder);
        if (FileSizeLimit > 0)
            P.setChildProcessModifier([FileSizeLimit] {
                // Ignored, the signal would kill the tool before it sees the failed write.
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit L{FileSizeLimit, FileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &L);
            });
        P.start(QStringLiteral(QUORBEL_REPORTRUN), Args);
        EXPECT_TRUE(P.waitForFinished(120000));
        EXPECT_EQ(P.exitStatus(), QProcess::NormalExit);
        return {P.exitCode(), QString::fromUtf8(P.readAllStandardError())};
    }
    QStringList Liste(const QStringList& More) const
    {
        return QStringList{SamplePath(QStringLiteral("liste.rpt")), QStringLiteral("--selection"),
                           QStringLiteral("{buchung.Buchungs-Nr}=2")} + More;
    }
};

// A relative data folder used to reach the engine as a database name and
// fail with "Unbekannter Datenbankname".
TEST_F(ReportRunTool, TheDefaultAndARelativeDataFolderAreFound)
{
    CreateBookings();
    const struct {
        const char* Name;
        QString Folder;
        QStringList Args;
    } Cases[] = {
        {"default \".\"", Tree.DataDir(), {}},
        {"\"Daten\" from the program folder", Tree.ProgramDir(), {"--data", "Daten"}},
        {"\"./Daten/\"", Tree.ProgramDir(), {"--data", "./Daten/"}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString Pdf = Tree.Path(QStringLiteral("liste.pdf"));
        QFile::remove(Pdf);
        const TResult R = Run(Liste(C.Args + QStringList{"--pdf", Pdf}), C.Folder);
        ASSERT_EQ(R.ExitCode, 0) << R.Errors.toStdString();
        ExpectInOrder(PdfText(Pdf), {"Leistungsliste für Schäfer", "Leistung 1", "Gesamt"});
    }
}

// Under a 4 KiB limit the tool used to exit 0 leaving a 4096-byte PDF that
// no reader can open.
TEST_F(ReportRunTool, APdfThatCannotBeWrittenFailsAndTheOlderFileStays)
{
    CreateBookings(70);
    const QString Pdf = Tree.Path(QStringLiteral("liste.pdf"));
    WriteFileBytes(Pdf, "die ältere Datei");
    const TResult R = Run(Liste({"--data", Tree.DataDir(), "--pdf", Pdf}), Tree.Root(), 4096);
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_TRUE(R.Errors.contains(QStringLiteral("kann nicht geschrieben werden"))) << R.Errors.toStdString();
    EXPECT_EQ(ReadFileBytes(Pdf), QByteArray("die ältere Datei"));
    EXPECT_EQ(QDir(Tree.Root()).entryList({"*liste*"}, QDir::Files | QDir::Hidden), QStringList{"liste.pdf"});

    const TResult Unbounded = Run(Liste({"--data", Tree.DataDir(), "--pdf", Pdf}), Tree.Root());
    ASSERT_EQ(Unbounded.ExitCode, 0) << Unbounded.Errors.toStdString();
    EXPECT_GT(QFileInfo(Pdf).size(), 4096) << "the case must need more than the limit";
}

} // namespace
