// Version information from the record our binaries carry, and the file date.
#include "lib/jximports/system/TJXFileInfo.h"
#include "tests/support/TempTree.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Checks the version record and file date that TJXFileInfo reports for good, plain, damaged and
// missing files. SetFileName, or Loaded when no name is set, does the reading; the FI_ getters
// then show the result, and ExpectCleared states what they hold when nothing was found. The
// fixture puts its files into a temporary tree, so the built library itself is only read. Expected
// values come from literals and, in one test, from readelf as an independent reader of the same
// record.
QString JxImportsLibrary()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/libjximports.so");
}

void ExpectCleared(const TJXFileInfo& Info)
{
    EXPECT_EQ(Info.FI_Version().AsString(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(Info.FI_Attribs().StrType, ft_Unknown);
    EXPECT_EQ(Info.FI_Attribs().Language, QString());
    EXPECT_EQ(Info.FI_Infos().CompanyName, QString());
    EXPECT_EQ(Info.FI_Infos().ProductVersion, QString());
    // Zero is the cleared date. It still formats as 30.12.1899 rather than as empty text, so code
    // that needs to know whether a date exists must look at the number.
    EXPECT_EQ(Info.FI_Dates().DateTime, 0);
    EXPECT_EQ(Info.FI_Dates().DYear, 0);
    EXPECT_EQ(Info.FI_Dates().TSecond, 0);
}

class FileInfo : public TempTreeTest {
protected:
    // A copy of the library with a known date.
    QString LibraryCopy()
    {
        const QString Copy = Tree.Path(QStringLiteral("libjximports.so"));
        // QFile::copy does not overwrite, so a second call within one test would fail here.
        EXPECT_TRUE(QFile::copy(JxImportsLibrary(), Copy));
        QFile File(Copy);
        // setFileTime needs an open file, and the handle must be writable for the change to be
        // allowed.
        EXPECT_TRUE(File.open(QIODevice::ReadWrite));
        // The time is local, as are the day and hour fields compared with it. The single-digit
        // day, month, minute and second show that the text forms pad with zeros while the number
        // fields do not.
        EXPECT_TRUE(File.setFileTime(QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9)),
                                     QFileDevice::FileModificationTime));
        return Copy;
    }
    QString TextFile()
    {
        const QString Path = Tree.Path(QStringLiteral("liesmich.txt"));
        WriteFileBytes(Path, "Kein Programm\n");
        return Path;
    }
};

TEST_F(FileInfo, OurLibraryReportsItsVersionStringsAndDate)
{
    TJXFileInfo Info;
    Info.SetFileName(LibraryCopy());
    EXPECT_EQ(Info.FI_Version().AsString(), QStringLiteral("7.0.3.5"));
    EXPECT_EQ(Info.FI_Version().Major, 7);
    EXPECT_EQ(Info.FI_Version().Release, 3);
    EXPECT_EQ(Info.FI_Version().ZBuild, 5);
    EXPECT_EQ(Info.FI_Attribs().StrType, ft_DynamicLinkLibrary);
    // OS, RunOn and Flags stay at their unknown or zero values even for a file whose record was
    // read.
    EXPECT_EQ(Info.FI_Attribs().OS, os_Unknown);
    EXPECT_EQ(Info.FI_Attribs().RunOn, on_Unknown);
    EXPECT_EQ(Info.FI_Attribs().Flags, 0u);
    EXPECT_EQ(Info.FI_Attribs().Language, QStringLiteral("Deutsch (Deutschland)"));
    const TJXFIInfos& S = Info.FI_Infos();
    EXPECT_EQ(S.CompanyName, QStringLiteral("Kalvor"));
    EXPECT_EQ(S.Description, QStringLiteral("JXImports Komponentenbibliothek"));
    EXPECT_EQ(S.InternalName, QStringLiteral("jximports"));
    EXPECT_EQ(S.CopyRight, QStringLiteral("Copyright (C) Kalvor"));
    EXPECT_EQ(S.Trademark, QStringLiteral("Quorbel und Vashel sind Marken von Kalvor"));
    EXPECT_EQ(S.OriginalName, QStringLiteral("libjximports.so"));
    EXPECT_EQ(S.ProductName, QStringLiteral("Quorbel"));
    EXPECT_EQ(S.ProductVersion, QStringLiteral("7.0.3.5"));
    EXPECT_EQ(S.Comments, QStringLiteral("Planung und Abrechnung von Zahnersatz"));
    const TJXFIDates& D = Info.FI_Dates();
    EXPECT_EQ(D.DAsString(), QStringLiteral("01.03.2024"));
    EXPECT_EQ(D.TAsString(), QStringLiteral("14:05:09"));
    EXPECT_EQ(D.DDay, 1);
    EXPECT_EQ(D.DMonth, 3);
    EXPECT_EQ(D.DYear, 2024);
    EXPECT_EQ(D.THour, 14);
    EXPECT_EQ(D.TMinute, 5);
    EXPECT_EQ(D.TSecond, 9);
}

TEST_F(FileInfo, ReadelfShowsTheSameRecord)
{
    QProcess Readelf;
    Readelf.start(QStringLiteral("readelf"), {QStringLiteral("-p"), QStringLiteral(".quorbel_version"),
                                              JxImportsLibrary()});
    // This is false when readelf cannot be started or takes longer than 30 seconds, and the test
    // is then skipped rather than failed.
    if (!Readelf.waitForFinished(30000))
        GTEST_SKIP() << "readelf fehlt";
    // readelf 2.40 writes each line of the record as "...\n" on a line of its own.
    QMap<QString, QString> Shown;
    for (QString Line : QString::fromUtf8(Readelf.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        Line = Line.trimmed();
        // Drops the offset readelf prints in front: "[     0]  CompanyName=Kalvor\n" becomes
        // "CompanyName=Kalvor\n", and the next step chops the two printed characters backslash and
        // n.
        if (Line.startsWith(QLatin1Char('[')))
            Line = Line.mid(Line.indexOf(QLatin1Char(']')) + 1).trimmed();
        if (Line.endsWith(QLatin1String("\\n")))
            Line.chop(2);
        // Splitting at the first equals sign keeps later ones in the value. Lines without a key,
        // such as readelf's heading, are left out.
        const qsizetype Equals = Line.indexOf(QLatin1Char('='));
        if (Equals > 0)
            Shown.insert(Line.left(Equals), Line.mid(Equals + 1));
    }
    // Without a fixed count, a dump that could not be parsed would leave the map empty and the
    // loop below with nothing to compare.
    ASSERT_EQ(Shown.size(), 12);
    TJXFileInfo Info;
    Info.SetFI_InfosEx(Shown.keys());
    Info.SetFileName(JxImportsLibrary());
    for (const QString& Line : Info.FI_InfosEx()) {
        const QString Key = Line.section(QLatin1Char('='), 0, 0);
        EXPECT_EQ(Line, Key + QLatin1Char('=') + Shown.value(Key));
    }
    EXPECT_EQ(Shown.value(QStringLiteral("FileVersion")), Info.FI_Version().AsString());
    EXPECT_EQ(Shown.value(QStringLiteral("CompanyName")), Info.FI_Infos().CompanyName);
}

TEST_F(FileInfo, AnEmptyNameDescribesTheRunningProgram)
{
    TJXFileInfo Info;
    EXPECT_EQ(Info.FileName(), QString());
    // With no name set, it is Loaded that reads the running executable, hence the test program's
    // own InternalName and ft_Application below.
    Info.Loaded();
    EXPECT_EQ(Info.FI_Infos().InternalName, QStringLiteral("jximports_tests"));
    EXPECT_EQ(Info.FI_Attribs().StrType, ft_Application);
    EXPECT_EQ(Info.FI_Version().AsString(), QStringLiteral("7.0.3.5"));
}

TEST_F(FileInfo, AFileWithoutRecordHasNoInformationAndNoDate)
{
    TJXFileInfo Info;
    Info.SetFileName(TextFile());
    ExpectCleared(Info);
    EXPECT_EQ(Info.FI_Dates().DAsString(), QStringLiteral("30.12.1899"));
    EXPECT_EQ(Info.FI_Dates().TAsString(), QStringLiteral("00:00:00"));
}

TEST_F(FileInfo, DamagedFilesHaveNoInformation)
{
    const QByteArray Library = ReadFileBytes(JxImportsLibrary());
    // The patches below write at fixed offsets up to 0x3F, so the library must be longer than
    // that.
    ASSERT_GT(Library.size(), 4096);
    // Returns a patched copy with Value stored lowest byte first, as in a little-endian ELF file:
    // 0xFFFF with Size 2 at 0x3E sets bytes 0x3E and 0x3F to 0xFF.
    auto WithField = [&](int At, int Size, quint64 Value) {
        QByteArray Bytes = Library;
        for (int i = 0; i < Size; ++i)
            Bytes[At + i] = char((Value >> (8 * i)) & 0xFF);
        return Bytes;
    };
    // The offsets are those of the 64-byte ELF64 header: 0x28 holds the section table's offset,
    // 0x3E the index of the section with the names, and byte 4 the class, where 1 means 32-bit.
    // The huge offset lies 15 below the largest signed 64-bit number, so adding a table size to it
    // would overflow.
    const struct { const char* Name; QByteArray Bytes; } Cases[] = {
        {"header only", Library.left(64)},
        {"cut before the section table", Library.left(Library.size() / 2)},
        {"section table far beyond the end", WithField(0x28, 8, 0x7FFFFFFFFFFFFFF0ull)},
        {"names section out of range", WithField(0x3E, 2, 0xFFFF)},
        {"32-bit class", WithField(4, 1, 1)},
        {"empty", QByteArray()},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        const QString Path = Tree.Path(QString::fromLatin1(c.Name).replace(QLatin1Char(' '), QLatin1Char('_')));
        WriteFileBytes(Path, c.Bytes);
        TJXFileInfo Info;
        Info.SetFileName(Path);
        ExpectCleared(Info);
    }
}

TEST_F(FileInfo, AMissingFileRaisesWithTheComponentsName)
{
    TJXFileInfo Info;
    Info.setObjectName(QStringLiteral("JXFileInfo1"));
    try {
        Info.SetFileName(Tree.Path(QStringLiteral("fehlt.exe")));
        // FAIL leaves the test at once, so the check after the handler runs only when the
        // exception came.
        FAIL() << "keine Ausnahme";
    } catch (const TJXFIException& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("JXFileInfo1: Datei nicht gefunden"));
    }
    ExpectCleared(Info);
}

TEST_F(FileInfo, FurtherKeysGetTheirValueOrStandAlone)
{
    TJXFileInfo Info;
    Info.SetFileName(LibraryCopy());
    // Only the part before the equals sign counts as the key. The old value is dropped, and as the
    // record has no Sonderbau, that key comes back alone. Here the keys are set after the file was
    // read.
    Info.SetFI_InfosEx({QStringLiteral("CompanyName"), QStringLiteral("Sonderbau=alter Wert")});
    EXPECT_EQ(Info.FI_InfosEx(), (QStringList{QStringLiteral("CompanyName=Kalvor"), QStringLiteral("Sonderbau")}));
}

TEST_F(FileInfo, ASecondFileLeavesNothingOfTheFirst)
{
    TJXFileInfo Info;
    Info.SetFI_InfosEx({QStringLiteral("ProductName")});
    Info.SetFileName(LibraryCopy());
    ASSERT_EQ(Info.FI_InfosEx(), QStringList{QStringLiteral("ProductName=Quorbel")});
    Info.SetFileName(TextFile());
    ExpectCleared(Info);
    // The requested key outlives the change of file, but its value does not.
    EXPECT_EQ(Info.FI_InfosEx(), QStringList{QStringLiteral("ProductName")});
}

}  // namespace
