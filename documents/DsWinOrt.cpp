/*
 * Finds the DS-WIN folder and remembers the result in the ini. DsWinOrten trusts a filled entry
 * and searches Wine's drives only when it is empty, writing back either the folder or the mark for
 * none.
 */
#include "documents/DsWinOrt.h"

#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The folder that holds DSWIN.EXE below the drive root, in the spelling on disk.
QString InstallationAufLaufwerk(const QString& Laufwerk)
{
    QString Programm;
    if (!FindFileNoCase(JoinPath(Laufwerk, QStringLiteral("TDAMP/DS/DSWIN.EXE")), Programm) ||
        !QFileInfo(Programm).isFile())
        return {};
    return QFileInfo(Programm).absolutePath();
}

}  // namespace

QString DsWinInWineSuchen()
{
    QString Praefix = qEnvironmentVariable("WINEPREFIX");
    if (Praefix.isEmpty())
        Praefix = QDir::home().filePath(QStringLiteral(".wine"));
    const QDir Laufwerke(QDir(Praefix).filePath(QStringLiteral("dosdevices")));
    // The first drive with an installation wins; "a:" and "b:" are not tried.
    for (char Buchstabe = 'c'; Buchstabe <= 'z'; ++Buchstabe) {
        const QString Laufwerk = Laufwerke.filePath(QString(QLatin1Char(Buchstabe)) + QLatin1Char(':'));
        if (!QFileInfo(Laufwerk).isDir())
            continue;
        const QString Ordner = InstallationAufLaufwerk(Laufwerk);
        if (!Ordner.isEmpty())
            return Ordner;
    }
    return {};
}

bool DsWinOrten(TIniFile& Ini, QString& Pfad)
{
    const QString Vorgaben = QStringLiteral("Vorgaben");
    const QString Key = QStringLiteral("DSWIN_PATH");
    Pfad = Ini.ReadString(Vorgaben, Key, QString());
    if (!Pfad.isEmpty()) {
        // The mark stands for an earlier search without result; only emptying the entry starts a
        // new one.
        if (Pfad == DsWinKeinPfad)
            return false;
        QString Gefunden;
        // A stored folder is checked at each call. If it is missing, the result is false but the
        // entry stays.
        return FindFileNoCase(NativePath(Pfad), Gefunden) && QFileInfo(Gefunden).isDir();
    }
    Pfad = DsWinInWineSuchen();
    const bool Vorhanden = !Pfad.isEmpty();
    if (!Vorhanden)
        Pfad = DsWinKeinPfad;
    Ini.WriteString(Vorgaben, Key, Pfad);
    return Vorhanden;
}
