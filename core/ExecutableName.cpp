#include "core/ExecutableName.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString& StoredName()
{
    static QString Name;
    return Name;
}

}  // namespace

void SetExecutableName(const QString& Argv0)
{
    StoredName() = Argv0;
}

QString ExecutableFileName()
{
    QString Path = StoredName();
    if (Path.isEmpty() && QCoreApplication::instance())
        Path = QCoreApplication::arguments().value(0);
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
