#include "core/Autostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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
    QDir().mkpath(ConfigHome() + QStringLiteral("/autostart"));
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly))
        return;
    const QString Text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Quorbel\nExec=") +
                         QuotedExecArgument(ProgramPath) + QStringLiteral(" /AUTOSTART\n");
    File.write(Text.toUtf8());
    File.commit();
}
