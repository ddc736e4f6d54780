// reportrun as a user starts it: its data folder, a PDF that cannot be
// written, and every shipped report on the demonstration data.
#include "tests/platform/reports/ReportFixture.h"

#include <QDirIterator>
#include <QProcess>

#include <sys/resource.h>

#include <csignal>
#include <map>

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

// Every report shipped in data/reports renders on a copy of the
// demonstration data, and its PDF carries the report's own heading. The
// catalogue's lists and the order forms read "VozevaRaved" beside "Daruze"
// and used to stop with "Unbekannter Datenbankname: VozevaRaved".
TEST_F(ReportRunTool, EveryShippedReportRendersOnTheDemonstrationData)
{
    const QString Demo = QStringLiteral(QUORBEL_FACTORY_DATA "/Daten");
    ASSERT_TRUE(QDir(Demo).exists()) << "factory data missing";
    const QString Data = Tree.Path(QStringLiteral("Demo"));
    QDirIterator It(Demo, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        const QString Target = Data + Path.mid(Demo.size());
        if (It.fileInfo().isDir())
            QDir().mkpath(Target);
        else if (!Path.endsWith(QLatin1String(".lck"))) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(Target).path()) && QFile::copy(Path, Target)) << Path.toStdString();
        }
    }
    // The heading each report prints on the demonstration data, from its own
    // file; nullptr for the forms whose sections print nothing without a
    // booking chosen by the program (they must still render).
    const std::map<QString, const char*> Headings{
        {"Anfrage1.rpt", "Ankaufanfrage"},
        {"Anfrage2.rpt", "Angebot und Bestätigung"},
        {"EinvErkl.rpt", "Einverständniserklärung"},
        {"Flyer.rpt", "Ihre Behandlung im Überblick"},
        {"GZSHKP2005.RPT", nullptr},
        {"GZSJumbo.rpt", "Planungsjumbo-Liste des Labors"},
        {"GZSPosJumbo.rpt", "Positions-Jumbo-Liste des Labors"},
        {"GZSPraxis.rpt", "Art der Arbeit"},
        {"GZSRV.rpt", "Regelversorgungs-Liste"},
        {"GZSTranslate.rpt", "Import/Export-Liste"},
        {"GZSlabor.rpt", "Auftrag-Nr."},
        {"KostenAnfrage.rpt", "Arbeitsart"},
        {"LaborAuftrag.rpt", "Arbeitsart"},
        {"PATINFO3D.RPT", "Ihre voraussichtlichen Kosten"},
        {"PATINFOBILDER.RPT", "Seite 1 von 1"},
        {"PATINFODECKBLATT.RPT", nullptr},
        {"PATINFOVERGLEICH.RPT", "Seite 1 von 1"},
        {"PatRecallKunde.rpt", "Patienten-Recall"},
        {"PatRecallTerms.rpt", "Patienten-Recall"},
        {"PatientenDaten.rpt", "Patienten Datenblatt"},
        {"ZFormular01.rpt", nullptr},
        {"ZFormular02.rpt", "Vergütungsvereinbarung gemäß § 2 Abs. 1"},
        {"ZFormular03.rpt", "Vergütungsvereinbarung gemäß § 2 Abs. 3"},
        {"ZFormular04.rpt", nullptr},
        {"ZFormular05.rpt", nullptr},
        {"ZFormular06.rpt", nullptr},
        {"ZaGZSJumbo.rpt", "Planungsjumbo-Liste der Praxis"},
        {"ZaGZSPosJumbo.rpt", "Positions-Jumbo-Liste der Praxis"},
        {"patinfo.rpt", "Erläuterungen zu Ihrer Behandlung"},
        {"patinfo2.rpt", "Erläuterungen zu Ihrer Behandlung"},
        {"patinfo2Quer.rpt", "Erläuterungen zu Ihrer Behandlung"},
        {"patinfo3Quer.rpt", "Erläuterungen zu Ihrer Behandlung"},
        {"patinfoQuer.rpt", "Erläuterungen zu Ihrer Behandlung"},
    };
    const QDir Reports(QStringLiteral(QUORBEL_SOURCE_DIR "/data/reports"));
    const QStringList Files = Reports.entryList({"*.rpt"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    ASSERT_EQ(Files.size(), static_cast<int>(Headings.size())) << Files.join(' ').toStdString();
    for (const QString& File : Files) {
        SCOPED_TRACE(File.toStdString());
        const auto Heading = Headings.find(File);
        ASSERT_NE(Heading, Headings.end()) << "a new report needs its heading here";
        const QString Pdf = Tree.Path(QFileInfo(File).completeBaseName() + QStringLiteral(".pdf"));
        const TResult R = Run({Reports.filePath(File), "--data", Data, "--pdf", Pdf}, Tree.Root());
        EXPECT_EQ(R.ExitCode, 0) << R.Errors.toStdString();
        EXPECT_TRUE(QFileInfo(Pdf).size() > 0);
        if (R.ExitCode == 0 && Heading->second) {
            EXPECT_TRUE(PdfText(Pdf).simplified().contains(QString::fromUtf8(Heading->second)))
                << PdfText(Pdf).left(600).toStdString();
        }
    }
}

} // namespace
