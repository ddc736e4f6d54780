/*
 * Keeps the start name and the start path for the whole process and derives the edition and its
 * caption from the name. SetExecutableName fills both, and the path is made absolute right then,
 * because a later change of the current folder would make a relative one point elsewhere.
 */
#include "core/ExecutableName.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace {

QString& StoredName()
{
    static QString Name;
    return Name;
}

QString& StoredPath()
{
    static QString Path;
    return Path;
}

}  // namespace

// A name without "/" needs the QCoreApplication object to exist already, since the program's
// folder is asked from it.
void SetExecutableName(const QString& Argv0)
{
    StoredName() = Argv0;
    if (Argv0.isEmpty())
        StoredPath().clear();
    else if (Argv0.contains(QLatin1Char('/')))
        StoredPath() = QFileInfo(Argv0).absoluteFilePath();
    else
        StoredPath() = QCoreApplication::applicationDirPath() + QLatin1Char('/') + Argv0;
}

QString ExecutablePath()
{
    return StoredPath().isEmpty() ? QCoreApplication::applicationFilePath() : StoredPath();
}

QString EditionCaption()
{
    return IsPracticeEdition() ? QStringLiteral("Quorbel") : QStringLiteral("Vashel");
}

QString ExecutableFileName()
{
    QString Path = StoredName();
    // With neither a stored name nor an application object the result is empty, which
    // IsPracticeEdition takes as the laboratory edition.
    if (Path.isEmpty() && QCoreApplication::instance())
        Path = QCoreApplication::arguments().value(0);
    // Without a separator both searches give -1, so the cut starts at 0 and keeps the whole name.
    return Path.mid(std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

QString ExecutableBaseName()
{
    const QString Name = ExecutableFileName();
    return Name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ? Name.chopped(4) : Name;
}

bool IsPracticeEdition()
{
    return ExecutableBaseName().compare(QLatin1String("QUORBEL"), Qt::CaseInsensitive) == 0;
}
