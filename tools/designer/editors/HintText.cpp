/*
 * Converts hint texts and help projects between their stored form and what an editor shows.
 * ParseText and ExtractText go between a text and its lines, SplitHint and JoinHint between a hint
 * and its two parts. FindHelpProject looks for a project file through GetFirstFileName and, if the
 * caller's question is answered with yes, has CreateHelpProjectFile write one. HelpTopics reads
 * such a file and passes the lines of its map section to FormatHelpOption, whose five-digit prefix
 * HelpContextFromText turns back into a number. The functions share no state.
 */
#include "tools/designer/editors/HintText.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

namespace DesignTime {

void ParseText(QStringList& Lines, const QString& Text)
{
    Lines.clear();
    QString Line;
    for (QChar C : Text) {
        if (C == QChar(13)) {
            // An empty line counts as well: "a", two returns and "b" give "a", "" and "b".
            Lines << Line;
            Line.clear();
        } else {
            Line += C;
        }
    }
    // A return at the very end opens no further line, so "a" with and without it gives the same
    // single line, and ExtractText does not bring that return back.
    if (!Line.isEmpty())
        Lines << Line;
}

void ExtractText(const QStringList& Lines, QString& Text)
{
    Text = Lines.join(QChar(13));
}

THintParts SplitHint(const QString& Hint)
{
    const qsizetype Bar = Hint.indexOf(QLatin1Char('|'));
    if (Bar < 0)
        return {Hint, QString()};
    // Later bars stay in the status: "a|b|c" gives the tip "a" and the status "b|c".
    return {Hint.left(Bar), Hint.mid(Bar + 1)};
}

QString JoinHint(const QString& Tip, const QString& Status, bool Copy)
{
    QString S = Status;
    // Copy overrides the Status passed in. replace changes its string in place, so it works on a
    // copy and Tip keeps its returns.
    if (Copy)
        S = QString(Tip).replace(QChar(13), QLatin1Char(' '));
    return S.isEmpty() ? Tip : Tip + QLatin1Char('|') + S;
}

QString FormatHelpOption(const QString& Line)
{
    const QString Text = Line.left(Line.indexOf(QLatin1Char(';')) < 0 ? Line.size() : Line.indexOf(QLatin1Char(';')));
    if (Text.isEmpty())
        return QString();
    // Four zeros in front make even a single digit five wide, and the cut below keeps the last
    // five characters: "HELP_Contents", two tabs and "1" give "00001  HELP_Contents", while 12
    // becomes "000012" and then "00012".
    QString Number = QStringLiteral("0000");
    QString Name;
    for (QChar C : Text) {
        if (C >= QLatin1Char('0') && C <= QLatin1Char('9'))
            Number += C;
        else if (C != QLatin1Char('\t') && C != QLatin1Char(' ') && C != QLatin1Char('='))
            Name += C;
    }
    Number = Number.right(5);
    return Name.isEmpty() ? Number + QLatin1Char(' ') : Number + QStringLiteral("  ") + Name;
}

bool HelpContextFromText(const QString& Text, int& Value)
{
    bool Ok = false;
    // Five characters are the width FormatHelpOption writes: "00012  HELP_X" gives 12, since base
    // ten ignores leading zeros. Value stays untouched when the conversion fails.
    const int Number = Text.left(5).trimmed().toInt(&Ok);
    if (Ok)
        Value = Number;
    return Ok;
}

QString GetFirstFileName(const QString& Extension, const QDir& Folder)
{
    const QStringList Files =
        Folder.entryList({QStringLiteral("*.") + Extension}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    // Upper-case extensions count too.
    QStringList All = Files;
    // This filter ignores case, so names from the first listing may come a second time. That does
    // no harm, as one name is taken from the front, where the matches of the first listing stand.
    All += Folder.entryList({QStringLiteral("*.") + Extension.toUpper()}, QDir::Files, QDir::Name);
    if (All.isEmpty())
        return QString();
    const QString File = All.first();
    return File.left(File.indexOf(QLatin1Char('.'))).left(12);
}

bool CreateHelpProjectFile(const QString& Name, const QDir& Folder)
{
    QFile File(Folder.filePath(Name + QStringLiteral(".hpj")));
    // Truncate empties a file of that name that is already there.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    const QString Dir = QDir::toNativeSeparators(Folder.absolutePath());
    const QStringList Lines = {
        QStringLiteral("; ") + Name + QStringLiteral(".HPJ"),
        QStringLiteral("; Angelegt mit dem Hilfe-Kontext-Editor des Formulardesigners"),
        QStringLiteral(";"),
        QStringLiteral("; Revision history:"),
        QStringLiteral(";     ") + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat) +
            QStringLiteral(": Project file created"),
        QString(),
        QString(),
        QStringLiteral("[OPTIONS]"),
        QStringLiteral("CONTENTS=HELP_Contents"),
        QStringLiteral("TITLE="),
        QStringLiteral("COPYRIGHT=Quorbel ") + QString::number(QDate::currentDate().year()),
        QStringLiteral("COMPRESS=MEDIUM"),
        QStringLiteral("WARNING=3"),
        QStringLiteral("REPORT=ON"),
        QStringLiteral("ErrorLog=HLPERROR.LOG"),
        QStringLiteral("ROOT=") + Dir,
        QStringLiteral("BMROOT=") + Dir,
        QString(),
        QStringLiteral("[WINDOWS]"),
        QStringLiteral("Main= , (250,0,773,950),0,(255,255,255),(255,255,210)"),
        QString(),
        QStringLiteral("[FILES]"),
        Name + QStringLiteral(".RTF"),
        QString(),
        QStringLiteral("[CONFIG]"),
        QStringLiteral("BrowseButtons()"),
        QString(),
        QStringLiteral("[MAP]"),
        QStringLiteral("HELP_Contents\t\t1"),
        QStringLiteral("HELP_Glossary\t\t2"),
        QStringLiteral("HELP_TopicSearch\t3"),
        QStringLiteral("HELP_HowToUseHelp\t4"),
        QStringLiteral("HELP_TechSupport\t5"),
        QStringLiteral("HELP_About\t\t6"),
        QString(),
    };
    QTextStream Out(&File);
    for (const QString& L : Lines)
        Out << L << '\n';
    // The stream buffers its output, so a failed write may not show in the file's error before the
    // flush.
    Out.flush();
    return File.error() == QFile::NoError;
}

QString HelpProjectQuestion(const QString& Name)
{
    return QStringLiteral("File ") + Name + QStringLiteral(".HPJ could not be found.") + QChar(13) + QChar(13) +
           QStringLiteral("Do you want to create ") + Name + QStringLiteral(".HPJ?");
}

QString FindHelpProject(const QDir& Working, const QString& HelpFolder, const THelpProjectAsk& Ask)
{
    for (const QDir& Folder : {Working, QDir(HelpFolder)}) {
        // An empty HelpFolder makes a QDir of the current directory, which would then be searched
        // although nobody named it.
        if (HelpFolder.isEmpty() && Folder.path() != Working.path())
            continue;
        const QString Base = GetFirstFileName(QStringLiteral("hpj"), Folder);
        if (Base.isEmpty())
            continue;
        // GetFirstFileName gives the name without extension and possibly shortened, so both
        // spellings are tried and a path is returned only if that file exists.
        for (const QString& Extension : {QStringLiteral(".hpj"), QStringLiteral(".HPJ")})
            if (QFileInfo::exists(Folder.filePath(Base + Extension)))
                return Folder.filePath(Base + Extension);
    }
    // No project yet: offer to create one named like the first CMake project
    // file of the working folder.
    const QString Project = QStringLiteral("CMakeLists.txt");
    if (!QFileInfo::exists(Working.filePath(Project)))
        return QString();
    // Project is fixed, so Name is "CMakeLists" and its ten letters fit GetFirstFileName's limit
    // of twelve; the next call finds the file without asking.
    const QString Name = Project.left(Project.indexOf(QLatin1Char('.')));
    // An empty Ask counts as a no; calling it would throw.
    if (!Ask || !Ask(HelpProjectQuestion(Name)))
        return QString();
    if (!CreateHelpProjectFile(Name, Working))
        return QString();
    return Working.filePath(Name + QStringLiteral(".hpj"));
}

QStringList HelpTopics(const QString& ProjectFile)
{
    QStringList Topics;
    QFile File(ProjectFile);
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return Topics;
    QTextStream In(&File);
    bool InMap = false;
    while (!In.atEnd()) {
        const QString Line = In.readLine();
        if (!InMap) {
            InMap = Line.toUpper().contains(QStringLiteral("[MAP]"));
            continue;
        }
        // The next section heading ends the list; if the map section is the last one, as in a file
        // from CreateHelpProjectFile, the end of the file does.
        if (Line.contains(QLatin1Char('[')))
            break;
        const QString Entry = FormatHelpOption(Line);
        if (!Entry.isEmpty())
            Topics << Entry;
    }
    return Topics;
}

}  // namespace DesignTime
