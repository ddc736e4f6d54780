#include "core/Autostart.h"
#include "platform/os/Exception.h"
#include "platform/os/FileWrite.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace {
QString ConfigHome()
{
    const QString Xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    return QDir::isAbsolutePath(Xdg) ? Xdg : QDir::homePath() + QStringLiteral("/.config");
}

// An Exec argument in double quotes, with the characters the desktop entry
// rules reserve escaped, then escaped once more as a string value.
QString QuotedExecArgument(const QString& Argument)
{
    QString Quoted;
    for (const QChar C : Argument) {
        if (C == QLatin1Char('"') || C == QLatin1Char('`') || C == QLatin1Char('$') || C == QLatin1Char('\\'))
            Quoted += QLatin1Char('\\');
        Quoted += C;
    }
    Quoted = QLatin1Char('"') + Quoted + QLatin1Char('"');
    Quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    Quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    return Quoted;
}
}  // namespace

QString AutostartFileName()
{
    return ConfigHome() + QStringLiteral("/autostart/Quorbel.desktop");
}

void UpdateAutostartEntry(bool Register, const QString& ProgramPath)
{
    const QString FileName = AutostartFileName();
    if (!Register) {
        QFile::remove(FileName);
        return;
    }
    const QString Text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Quorbel\nExec=") +
                         QuotedExecArgument(ProgramPath) + QStringLiteral(" /AUTOSTART\n");
    try {
        WriteFileAtomically(FileName, Text.toUtf8());
    } catch (const Exception&) {
        // A missing autostart entry only means the next login does not wait
        // for a hand-over; the start goes on.
    }
}

namespace {
QString& KeptHandover()
{
    static QString Parameter;   // one host window per process
    return Parameter;
}
}  // namespace

void KeepAutostartHandover(const QString& Parameter)
{
    KeptHandover() = Parameter;
}

QString TakeAutostartHandover()
{
    return std::exchange(KeptHandover(), QString());
}
