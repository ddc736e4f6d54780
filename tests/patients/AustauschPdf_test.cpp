/*
 * Has Ghostscript turn a one-line PostScript page into a PDF and reads the text back with
 * pdftotext. ConvertPsToPdf returns 0 on success and a negative number on failure, while
 * Ghostscript's messages are fetched afterwards with GhostscriptOutput. The PDF is first written
 * to a temporary file beside the target, so the tests also look at what lies in the folder: an
 * older PDF must outlive a failure, and no temporary file may stay. A hook shows the arguments
 * just before the run.
 */
#include "patients/AustauschPdf.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// One line of text in a standard font, as a printer driver would write it.
const QByteArray LetterPs = "%!PS-Adobe-3.0\n"
                            "/Helvetica findfont 24 scalefont setfont\n"
                            "72 700 moveto (Recall Zahnarztpraxis) show\n"
                            "showpage\n";

// The "-" sends the text to standard output. A failure comes back as text too, so the comparison
// that called this shows the reason. Trimming also takes off the form feed that pdftotext puts
// after a page.
QString PdfText(const QString& Pdf)
{
    QProcess P;
    P.start(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
    if (!P.waitForFinished(60000) || P.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + QString::fromUtf8(P.readAllStandardError());
    return QString::fromUtf8(P.readAllStandardOutput()).trimmed();
}

class PsToPdf : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    // The hook is global and may hold references to a test's local variables, so it must be
    // cleared before the next test converts anything.
    void TearDown() override { OnGhostscriptArguments = nullptr; }
    QString Path(const QString& Name) const { return Dir.filePath(Name); }
    // Hidden files count as well, so that a temporary file with a leading dot would be noticed.
    QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QTemporaryDir Dir;
};

}  // namespace

TEST_F(PsToPdf, ValidPostScriptGivesAPdfWithItsText)
{
    WriteFileBytes(Path("brief.ps"), LetterPs);
    EXPECT_EQ(ConvertPsToPdf(Path("brief.ps"), Path("brief.pdf")), 0) << GhostscriptOutput().toStdString();
    EXPECT_EQ(PdfText(Path("brief.pdf")), QStringLiteral("Recall Zahnarztpraxis"));
    // Source and result and nothing else: the temporary file is gone.
    EXPECT_EQ(Files(), (QStringList{"brief.pdf", "brief.ps"}));
    // Not the private mode of the temporary file: others at the station read the attachment.
    EXPECT_TRUE(QFile::permissions(Path("brief.pdf")) & QFile::ReadOther);
}

TEST_F(PsToPdf, FoldersWithUmlautsAndBlanksConvertAsWell)
{
    // Umlauts and blanks stand both in the folders and in the file names, for the input as well as
    // the output.
    ASSERT_TRUE(QDir(Dir.path()).mkpath("Praxis Müller/Anhänge für Größe"));
    const QString Folder = Path("Praxis Müller/Anhänge für Größe");
    WriteFileBytes(Folder + "/Brief Jürgen.ps", LetterPs);
    EXPECT_EQ(ConvertPsToPdf(Folder + "/Brief Jürgen.ps", Folder + "/Brief Jürgen.pdf"), 0)
        << GhostscriptOutput().toStdString();
    EXPECT_EQ(PdfText(Folder + "/Brief Jürgen.pdf"), QStringLiteral("Recall Zahnarztpraxis"));
}

TEST_F(PsToPdf, FailuresLeaveNoPdfAndKeepAnOlderOne)
{
    WriteFileBytes(Path("brief.ps"), LetterPs);
    WriteFileBytes(Path("kaputt.ps"), "das ist kein PostScript\n");
    // OlderPdf puts a file at the target beforehand; DiskFull limits the size a file may reach
    // during the call.
    struct Case {
        const char* Name;
        const char* Ps;
        bool OlderPdf;
        bool DiskFull;
    };
    for (const Case& C : {Case{"invalid", "kaputt.ps", false, false}, Case{"invalid over older", "kaputt.ps", true, false},
                          Case{"missing", "fehlt.ps", false, false}, Case{"disk full", "brief.ps", true, true}}) {
        SCOPED_TRACE(C.Name);
        // The case before may have left its older PDF here.
        QFile::remove(Path("ziel.pdf"));
        if (C.OlderPdf)
            WriteFileBytes(Path("ziel.pdf"), "%PDF-1.4 alt");
        // Holds a limit in the last case alone. It is lifted right after the call, so that it does
        // not bind what the checks write themselves.
        std::optional<FileSizeLimit> Limit;
        if (C.DiskFull)
            Limit.emplace(1000);  // the PDF needs some 2000 bytes
        const int Code = ConvertPsToPdf(Path(C.Ps), Path("ziel.pdf"));
        Limit.reset();
        EXPECT_LT(Code, 0) << GhostscriptOutput().toStdString();
        // An older PDF must keep its very bytes. A missing file reads as empty, so the next line
        // asks whether it exists.
        EXPECT_EQ(ReadFileBytes(Path("ziel.pdf")), C.OlderPdf ? QByteArray("%PDF-1.4 alt") : QByteArray());
        EXPECT_EQ(QFile::exists(Path("ziel.pdf")), C.OlderPdf);
        // The two PostScript files, plus the older PDF if there is one. A temporary file left
        // behind would raise the count.
        EXPECT_EQ(Files().size(), C.OlderPdf ? 3 : 2) << Files().join(' ').toStdString();
    }
}

TEST_F(PsToPdf, GhostscriptsReportIsKeptAndNothingReachesTheTerminal)
{
    WriteFileBytes(Path("kaputt.ps"), "das ist kein PostScript\n");
    // Catches what is written to the process's own output and error channels, so text printed by a
    // library counts too.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int Code = ConvertPsToPdf(Path("kaputt.ps"), Path("ziel.pdf"));
    // Both captures end before the checks, whose own messages would otherwise be swallowed.
    const std::string Out = testing::internal::GetCapturedStdout(), Err = testing::internal::GetCapturedStderr();
    EXPECT_LT(Code, 0);
    EXPECT_EQ(Out + Err, "");
    // Ghostscript's error report names the word it could not execute.
    EXPECT_TRUE(GhostscriptOutput().contains("/undefined in das")) << GhostscriptOutput().toStdString();
}

TEST_F(PsToPdf, GhostscriptGetsTheArgumentsWithATemporaryOutputFile)
{
    WriteFileBytes(Path("brief.ps"), LetterPs);
    QStringList Seen;
    int Calls = 0, Nested = 0;
    // Runs inside the outer conversion. The counter keeps the first arguments and stops a nested
    // call from starting yet another one, should it ever get as far as the hook.
    OnGhostscriptArguments = [&](const QStringList& Arguments) {
        if (++Calls > 1)
            return;
        Seen = Arguments;
        // The prefix "-sOutputFile#" has 13 characters; the path follows it.
        EXPECT_TRUE(QFile::exists(Arguments[5].mid(13))) << "the output file is reserved";
        Nested = ConvertPsToPdf(Path("brief.ps"), Path("zweit.pdf"));  // one instance at a time
    };
    EXPECT_EQ(ConvertPsToPdf(Path("brief.ps"), Path("brief.pdf")), 0) << GhostscriptOutput().toStdString();
    // Fatal, because the arguments are taken by index below.
    ASSERT_EQ(Seen.size(), 8) << Seen.join(' ').toStdString();
    const QString Target = QDir(Dir.path()).absoluteFilePath("brief.pdf");
    const QString Output = Seen[5].mid(13);
    EXPECT_EQ(Seen.mid(0, 5), (QStringList{"ps2pdf", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE#pdfwrite"}));
    // The temporary name is the full target name, a dot and something more, and lies in the
    // target's folder.
    EXPECT_TRUE(Seen[5].startsWith("-sOutputFile#" + Target + ".")) << Seen[5].toStdString();
    EXPECT_EQ(QFileInfo(Output).absolutePath(), QFileInfo(Target).absolutePath());
    EXPECT_EQ(Seen.mid(6), (QStringList{"-f", QDir(Dir.path()).absoluteFilePath("brief.ps")}));
    EXPECT_FALSE(QFile::exists(Output));
    EXPECT_EQ(Calls, 1);
    // The nested call is turned away with -100 before it reaches the hook, so Calls stays at 1 and
    // no second PDF appears. The outer conversion still succeeds.
    EXPECT_EQ(Nested, -100);
    EXPECT_FALSE(QFile::exists(Path("zweit.pdf")));
}

TEST_F(PsToPdf, APercentSignInTheFolderIsNoPageNumber)
{
    // Ghostscript reads %d in an output name as the page number: taken that way, page 1 would go
    // to the folder "1001 Rabatt", which does not exist. The sign must therefore reach it as plain
    // text.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("100%d Rabatt"));
    WriteFileBytes(Path("100%d Rabatt/brief.ps"), LetterPs);
    EXPECT_EQ(ConvertPsToPdf(Path("100%d Rabatt/brief.ps"), Path("100%d Rabatt/brief.pdf")), 0)
        << GhostscriptOutput().toStdString();
    EXPECT_EQ(PdfText(Path("100%d Rabatt/brief.pdf")), QStringLiteral("Recall Zahnarztpraxis"));
}
