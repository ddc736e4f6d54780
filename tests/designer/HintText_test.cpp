/*
 * Tests the text helpers behind the hint and help context editors. The first cases work on strings
 * alone: carriage-return text to a line list and back, a hint to its tip and status parts and
 * back, and a help map line to a sortable entry and its number. The later ones write help project
 * files into temporary folders, read their topics back, and check the order in which a project is
 * searched for, asked about and created.
 */
#include "tools/designer/editors/HintText.h"

#include "tests/support/Python.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace DesignTime;

namespace {
const QChar CR(13);
}

TEST(HintText, ParseAndExtractText)
{
    // The same list goes through every call, so each result also shows that ParseText drops the
    // earlier contents; the empty text at the end must leave it empty.
    QStringList Lines;
    ParseText(Lines, QStringLiteral("eins") + CR + QStringLiteral("zwei"));
    EXPECT_EQ(Lines, (QStringList{"eins", "zwei"}));
    ParseText(Lines, QStringLiteral("eins") + CR);
    EXPECT_EQ(Lines, (QStringList{"eins"}));
    // A carriage return ends a line instead of separating two, so two of them give two empty
    // lines, not three.
    ParseText(Lines, CR + QString(CR));
    EXPECT_EQ(Lines, (QStringList{"", ""}));
    ParseText(Lines, QString());
    EXPECT_TRUE(Lines.isEmpty());
    QString Text;
    ExtractText({"eins", "zwei"}, Text);
    EXPECT_EQ(Text, QStringLiteral("eins") + CR + QStringLiteral("zwei"));
}

TEST(HintText, SplitAndJoin)
{
    EXPECT_EQ(SplitHint("Tipp|Status").Tip, "Tipp");
    EXPECT_EQ(SplitHint("Tipp|Status").Status, "Status");
    // Only the first bar splits; later ones stay in the status.
    EXPECT_EQ(SplitHint("a|b|c").Status, "b|c");
    EXPECT_EQ(SplitHint("Tipp").Status, "");
    EXPECT_EQ(JoinHint("Tipp", "Status", false), "Tipp|Status");
    EXPECT_EQ(JoinHint("Tipp", "", false), "Tipp");
    // Copy: the status is the tip with the line break as a blank.
    EXPECT_EQ(JoinHint(QStringLiteral("eins") + CR + QStringLiteral("zwei"), "", true),
              QStringLiteral("eins") + CR + QStringLiteral("zwei|eins zwei"));
}

TEST(HintText, FormatHelpOption)
{
    EXPECT_EQ(FormatHelpOption("IDH_MAIN = 12 ; Hauptfenster"), "00012  IDH_MAIN");
    EXPECT_EQ(FormatHelpOption("IDH_MAIN\t=\t12"), "00012  IDH_MAIN");
    EXPECT_EQ(FormatHelpOption("; nur ein Kommentar"), "");
    EXPECT_EQ(FormatHelpOption(""), "");
    // A digit in the name goes into the number.
    EXPECT_EQ(FormatHelpOption("Seite2 = 7"), "00027  Seite");
    EXPECT_EQ(FormatHelpOption("HELP_Contents\t\t1"), "00001  HELP_Contents");
    // Only the last five digits are kept, so 123456 becomes 23456. With no name, a single blank
    // follows the number.
    EXPECT_EQ(FormatHelpOption("= 123456"), "23456 ");
    int Value = -1;
    ASSERT_TRUE(HelpContextFromText("00012  IDH_MAIN", Value));
    EXPECT_EQ(Value, 12);
    // Text without a number returns false and leaves Value alone, so the 12 from the call before
    // is still there.
    EXPECT_FALSE(HelpContextFromText("abc", Value));
    EXPECT_EQ(Value, 12);
}

TEST(HintText, HelpProjectFileHasItsLinesAndReadsAsIni)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(CreateHelpProjectFile("Probe", QDir(Dir.path())));
    QFile File(Dir.filePath("Probe.hpj"));
    ASSERT_TRUE(File.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList Lines = QTextStream(&File).readAll().split('\n');
    // The file ends with a line break, so split yields one extra empty entry, which must go before
    // counting. The empty Lines[34] is a real blank line.
    ASSERT_EQ(Lines.takeLast(), "");  // the end of the last line
    ASSERT_EQ(Lines.size(), 35);
    EXPECT_EQ(Lines[0], "; Probe.HPJ");
    EXPECT_TRUE(Lines[4].endsWith(": Project file created"));
    EXPECT_EQ(Lines[7], "[OPTIONS]");
    EXPECT_TRUE(Lines[15].startsWith("ROOT="));
    EXPECT_EQ(Lines[19], "Main= , (250,0,773,950),0,(255,255,255),(255,255,210)");
    EXPECT_EQ(Lines[22], "Probe.RTF");
    EXPECT_EQ(Lines[27], "[MAP]");
    EXPECT_EQ(Lines[28], "HELP_Contents\t\t1");
    EXPECT_EQ(Lines[30], "HELP_TopicSearch\t3");
    EXPECT_EQ(Lines[33], "HELP_About\t\t6");
    EXPECT_EQ(Lines[34], "");
    EXPECT_EQ(HelpTopics(File.fileName()),
              (QStringList{"00001  HELP_Contents", "00002  HELP_Glossary", "00003  HELP_TopicSearch",
                           "00004  HELP_HowToUseHelp", "00005  HELP_TechSupport", "00006  HELP_About"}));
    // An independent INI parser must accept the file. Bare lines such as Probe.RTF need
    // allow_no_value, and the tab delimiter suits the HELP_ lines under [MAP].
    const QByteArray Sections = RunPython(
        "import configparser, sys\n"
        "c = configparser.ConfigParser(strict=False, allow_no_value=True, delimiters=('=', '\\t'), comment_prefixes=(';',))\n"
        "c.read(sys.argv[1])\n"
        "print(','.join(c.sections()))\n",
        {File.fileName()});
    EXPECT_EQ(Sections.trimmed(), "OPTIONS,WINDOWS,FILES,CONFIG,MAP");
}

TEST(HintText, HelpProjectIsFoundOrCreatedOnRequest)
{
    QTemporaryDir Working, Help;
    QFile Map(Help.filePath("Quorbel.hpj"));
    ASSERT_TRUE(Map.open(QIODevice::WriteOnly));
    // Topics come only from [MAP]: the comment line yields no entry, and Spaeter lies past the
    // next section header.
    Map.write("[MAP]\nIDH_MAIN = 12 ; Haupt\n; Kommentar\nZweites\t=\t3\n[ENDE]\nSpaeter = 9\n");
    // Closing flushes the buffered text, so the lookups below read the complete file.
    Map.close();
    int Asked = 0;
    const auto Ask = [&Asked](const QString& Question) {
        ++Asked;
        EXPECT_EQ(Question, HelpProjectQuestion("CMakeLists"));
        return true;
    };
    // Nothing in the working folder: the help folder's project.
    const QString Found = FindHelpProject(QDir(Working.path()), Help.path(), Ask);
    EXPECT_EQ(Found, Map.fileName());
    EXPECT_EQ(HelpTopics(Found), (QStringList{"00012  IDH_MAIN", "00003  Zweites"}));
    // One in the working folder wins.
    ASSERT_TRUE(CreateHelpProjectFile("Eigen", QDir(Working.path())));
    EXPECT_EQ(FindHelpProject(QDir(Working.path()), Help.path(), Ask), Working.filePath("Eigen.hpj"));
    EXPECT_EQ(Asked, 0);
    // Neither: the CMake project's name is offered.
    QTemporaryDir Empty;
    // Without a CMakeLists.txt there is no name to offer, so the result is empty and Ask is not
    // called.
    EXPECT_EQ(FindHelpProject(QDir(Empty.path()), QString(), Ask), QString());
    QFile Cmake(Empty.filePath("CMakeLists.txt"));
    ASSERT_TRUE(Cmake.open(QIODevice::WriteOnly));
    Cmake.close();
    // Declining returns an empty path and creates nothing. This lambda doesn't count, so Asked
    // ends at 1, from the accepted request below.
    EXPECT_EQ(FindHelpProject(QDir(Empty.path()), QString(), [](const QString&) { return false; }), QString());
    EXPECT_FALSE(QFile::exists(Empty.filePath("CMakeLists.hpj")));
    EXPECT_EQ(FindHelpProject(QDir(Empty.path()), QString(), Ask), Empty.filePath("CMakeLists.hpj"));
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(HelpProjectQuestion("X"), QStringLiteral("File X.HPJ could not be found.\r\rDo you want to create X.HPJ?"));
}
