// The factory data the build writes: two runs give the same bytes, the
// committed listing matches, the chart files and pictures hold what the chart
// and the planning view rely on (checked by Python's own modules), and the
// demonstration catalogue covers every rule of the placement and the costing.
#include "lib/kalvorutil/chart/DefektOffsets.h"
#include "lib/kalvorutil/chart/GzsLayout.h"
#include "lib/kalvorutil/chart/ZahnHelfer.h"
#include "tests/support/Python.h"
#include "tests/support/RenderCheck.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <iostream>
#include <map>

#include <gtest/gtest.h>

namespace {

// Both paths are string macros set by the build; the generator program lies beside the FactoryData
// folder.
const QString FactoryData = QStringLiteral(QUORBEL_FACTORY_DATA);
const QString SourceDir = QStringLiteral(QUORBEL_SOURCE_DIR);

// A missing script gives empty text, which Python runs without printing anything, just what the
// callers expect of a pass. The EXPECT_TRUE is then what fails the test; an ASSERT cannot be used
// in a function that returns a value.
QString Script(const QString& Name)
{
    QFile F(SourceDir + QStringLiteral("/tests/tools/factorydata/") + Name);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Name.toStdString();
    return QString::fromUtf8(F.readAll());
}

// A failed ASSERT leaves only this function, not the test that called it; the test goes on to its
// own checks of the files.
void RunGenerator(const QString& Target)
{
    QProcess P;
    // The generator's error output goes straight to the test's own, while its standard output
    // stays in P.
    P.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    P.start(FactoryData + QStringLiteral("/../factorydata"), {SourceDir + QStringLiteral("/data"), Target});
    ASSERT_TRUE(P.waitForFinished(120000)) << P.errorString().toStdString();
    ASSERT_EQ(P.exitCode(), 0);
}

// Relative path -> bytes of every file below Folder.
std::map<QString, QByteArray> Files(const QString& Folder)
{
    std::map<QString, QByteArray> Result;
    // Hidden files count too, or a difference in one would go unnoticed. Empty folders do not show
    // up in the result.
    QDirIterator It(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        Result[QDir(Folder).relativeFilePath(Path)] = ReadFileBytes(Path);
    }
    return Result;
}

TEST(FactoryData, TwoRunsWriteIdenticalFiles)
{
    TempTree Tree;
    ASSERT_TRUE(Tree.IsValid());
    RunGenerator(Tree.Path(QStringLiteral("a")));
    RunGenerator(Tree.Path(QStringLiteral("b")));
    const auto A = Files(Tree.Path(QStringLiteral("a")));
    const auto B = Files(Tree.Path(QStringLiteral("b")));
    // Two runs that wrote nothing would also be equal, hence the lower bound.
    ASSERT_GT(A.size(), 200u);
    // Equal sizes, with each name of A found in B below, mean that the two sets of names are the
    // same.
    ASSERT_EQ(A.size(), B.size());
    for (const auto& [Name, Bytes] : A) {
        SCOPED_TRACE(Name.toStdString());
        ASSERT_TRUE(B.contains(Name));
        EXPECT_TRUE(Bytes == B.at(Name));
    }
}

TEST(FactoryData, CommittedListingEqualsTheGeneratedOne)
{
    // ReadFileBytes gives empty bytes for a missing file, so two missing listings would compare
    // equal without the check that follows.
    const QByteArray Generated = ReadFileBytes(FactoryData + QStringLiteral("/Katalog.txt"));
    ASSERT_FALSE(Generated.isEmpty());
    EXPECT_TRUE(Generated == ReadFileBytes(SourceDir + QStringLiteral("/data/Katalog.txt")))
        << "data/Katalog.txt is out of date: copy " << FactoryData.toStdString() << "/Katalog.txt over it";
}

TEST(FactoryData, ChartFilesAndSymbolPicturesFitTheChart)
{
    QDir().mkpath(QStringLiteral("review"));
    const QString Review = QDir::current().absoluteFilePath(QStringLiteral("review"));
    // Empty output is the pass; whatever the script prints appears in the failure message.
    EXPECT_EQ(RunPython(Script(QStringLiteral("check_chart.py")), {FactoryData, Review}).trimmed(), QByteArray());
    std::cout << "Zur Ansicht: " << Review.toStdString() << "/factory_{chart,mask,symbols}.png\n";
}

TEST(FactoryData, PlanningViewPicturesAndSideViewRowsFitTheView)
{
    QDir().mkpath(QStringLiteral("review"));
    const QString Review = QDir::current().absoluteFilePath(QStringLiteral("review"));
    EXPECT_EQ(RunPython(Script(QStringLiteral("check_ansicht.py")), {FactoryData, Review}).trimmed(), QByteArray());
    std::cout << "Zur Ansicht: " << Review.toStdString() << "/factory_view_{front,right}{,_face}.png\n";
}

TEST(FactoryData, ChartLibraryReadsTheLayoutAndTheDefectOffsets)
{
    TGzsLayout Layout;
    ASSERT_TRUE(Layout.LeseGzsDefault(FactoryData + QStringLiteral("/Daten/gzsdefault.REC")));
    // Slots count from 1, so the loop includes SlotAnzahl. Each entry of ZahnFolge must lead back
    // to the slot it came from.
    for (int Slot = 1; Slot <= TGzsLayout::SlotAnzahl; ++Slot) {
        SCOPED_TRACE(Slot);
        EXPECT_EQ(Layout.GetZahnIndex(ZahnFolge[Slot]), Slot);
        EXPECT_FALSE(Layout.GetZahnRect(ZahnFolge[Slot]).isEmpty());
        EXPECT_EQ(Layout.GetModellRect(ZahnFolge[Slot]).size(), QSize(12, 12));
    }
    TDefektOffsets Offsets;
    // Taken before the file is read, since the comparison below needs the earlier value.
    const TDefektOffset BuiltIn = Offsets.Get(1);
    Offsets.LeseDefPos(FactoryData + QStringLiteral("/Daten/DefPos.ini"));
    EXPECT_FALSE(Offsets.Get(1) == BuiltIn);  // the file's fitted values are in force
    EXPECT_TRUE(Offsets.Get(20) == Offsets.Get(4));
}

TEST(FactoryData, CatalogueCoversEveryRuleOfPlacementAndCosting)
{
    EXPECT_EQ(RunPython(Script(QStringLiteral("check_catalogue.py")), {FactoryData + QStringLiteral("/NeueGzsDb")})
                  .trimmed(),
              QByteArray());
}

TEST(FactoryData, DemonstrationFolderHasItsCatalogueChartAndNoUpdatePending)
{
    const QString Daten = FactoryData + QStringLiteral("/Daten");
    for (const char* Name : {"gzsdefault.BMP", "Hinter.bmp", "gzsdefault.REC", "DefPos.ini", "GZSDEFAULT.DB",
                             "gzsFront.bmp", "gzsSeiteFace.bmp", "gzsUKFrei.bmp", "GZSSEISYM.DB",
                             "DPARAM.DB", "DUSR.DB", "GZSJUMSYM.DB", "NeueGzsDb/GZSJUMSYM.DB", "Labor2/GZSJUMSYM.DB"})
        EXPECT_TRUE(QFile::exists(Daten + QLatin1Char('/') + QLatin1String(Name))) << Name;
    // Compared byte for byte: a lone LF, another order of the keys or one key more fails in either
    // folder.
    for (const QString& Folder : {Daten, Daten + QStringLiteral("/NeueGzsDb")})
        EXPECT_EQ(ReadFileBytes(Folder + QStringLiteral("/_Version.ini")),
                  QByteArray("[ASSISTENT]\r\nGzsJumboRelease=12\r\nGesetz0412=1\r\nGesetz0502=1\r\n"));
}

TEST(FactoryData, RunStepFillsTheDataFolderOnceAndNeverAgain)
{
    TempTree Tree;
    ASSERT_TRUE(Tree.IsValid());
    // execute waits for the script and returns its exit code, or a negative number when it cannot
    // start or crashes, so a check for 0 covers these too. The script is given the program folder;
    // the files are looked for in its Daten subfolder.
    const auto Run = [&] {
        return QProcess::execute(SourceDir + QStringLiteral("/scripts/daten"),
                                 {FactoryData + QStringLiteral("/Daten"), Tree.ProgramDir()});
    };
    ASSERT_EQ(Run(), 0);
    const QString Param = Tree.DataDir() + QStringLiteral("/DPARAM.DB");
    ASSERT_TRUE(ReadFileBytes(Param) == ReadFileBytes(FactoryData + QStringLiteral("/Daten/DPARAM.DB")));
    ASSERT_TRUE(QFile::exists(Tree.DataDir() + QStringLiteral("/NeueGzsDb/GZSJUMBO.DB")));

    // The user's data: a changed table and a removed one stay as they are.
    WriteFileBytes(Param, "geändert");
    QFile::remove(Tree.DataDir() + QStringLiteral("/PATIENT.DB"));
    // The second run has to succeed as well and must not go by single files: filling in what is
    // missing would bring PATIENT.DB back.
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(ReadFileBytes(Param), QByteArray("geändert"));
    EXPECT_FALSE(QFile::exists(Tree.DataDir() + QStringLiteral("/PATIENT.DB")));
}

}  // namespace
