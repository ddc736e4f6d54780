/*
 * Works out the program's file name, and from it the edition, from the path given to
 * SetExecutablePath, or from Qt's own application path while that is empty.
 */
#include "core/ProgramName.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString& StartedAs()
{
    static QString Path;
    return Path;
}
}  // namespace

void SetExecutablePath(const QString& Argv0)
{
    StartedAs() = Argv0;
}

QString ExecutablePath()
{
    QString Path = StartedAs().isEmpty() ? QCoreApplication::applicationFilePath() : StartedAs();
    // absoluteFilePath does not follow links, so a link keeps its own name and with it its
    // edition.
    return QFileInfo(Path).absoluteFilePath();
}

QString ExecutableFileName()
{
    return QFileInfo(ExecutablePath()).fileName();
}

QString ExecutableBaseName()
{
    QString Name = ExecutableFileName();
    if (Name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        Name.chop(4);
    return Name;
}

bool IsPracticeEdition()
{
    const QString Upper = ExecutableFileName().toUpper();
    return Upper == QLatin1String("QUORBEL.EXE") || Upper == QLatin1String("QUORBEL");
}

QString EditionCaption()
{
    return IsPracticeEdition() ? QStringLiteral("Quorbel") : QStringLiteral("Vashel");
}
