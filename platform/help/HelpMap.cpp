/*
 * Reads a help project line by line into a topic list, then finds topics by number and page files
 * by topic name. Load comes first, since it sets the folder in which PageFileOf searches.
 */
#include "platform/help/HelpMap.h"

#include "platform/os/FileNames.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace {
// "name = number", also with tabs or blanks in place of "=".
bool ParseMapLine(const QString& Line, THelpTopic& Topic)
{
    // The name ends at the first blank or "=": "Intro = 12" gives "Intro" and 12, while "My Intro
    // = 12" does not match.
    static const QRegularExpression Pattern(QStringLiteral("^\\s*([^=\\s]+)[\\s=]+(\\d+)\\s*$"));
    const QRegularExpressionMatch Match = Pattern.match(Line);
    if (!Match.hasMatch())
        return false;
    Topic.Name = Match.captured(1);
    Topic.Context = Match.captured(2).toInt();
    return true;
}
}  // namespace

bool THelpMap::Load(const QString& ProjectFile)
{
    // Cleared before the file is opened, so a failed load keeps no topics of an earlier project.
    Topics.clear();
    ContentsTopic.clear();
    Folder = QFileInfo(ProjectFile).absolutePath();
    QFile File(ProjectFile);
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream In(&File);
    QString Section;
    while (!In.atEnd()) {
        QString Line = In.readLine();
        // The comment goes before the trim, so "Intro = 12 ; start" becomes "Intro = 12".
        Line.truncate(Line.indexOf(QLatin1Char(';')) < 0 ? Line.size() : Line.indexOf(QLatin1Char(';')));
        Line = Line.trimmed();
        if (Line.startsWith(QLatin1Char('['))) {
            Section = Line.toUpper();
            continue;
        }
        if (Section == QLatin1String("[OPTIONS]") && Line.startsWith(QLatin1String("CONTENTS="), Qt::CaseInsensitive))
            ContentsTopic = Line.mid(9).trimmed();
        THelpTopic Topic;
        if (Section == QLatin1String("[MAP]") && ParseMapLine(Line, Topic))
            Topics.append(Topic);
    }
    return true;
}

QString THelpMap::TopicOf(int Context) const
{
    // With a duplicate number the first line in the file wins.
    for (const THelpTopic& Topic : Topics)
        if (Topic.Context == Context)
            return Topic.Name;
    return QString();
}

QString THelpMap::PageFileOf(const QString& Topic) const
{
    QString Found;
    if (Topic.isEmpty() || !FindFileNoCase(JoinPath(Folder, Topic + QStringLiteral(".html")), Found))
        return QString();
    return Found;
}
