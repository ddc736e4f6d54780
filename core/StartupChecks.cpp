#include "core/StartupChecks.h"

#include "core/NeuerDatenordner.h"
#include "core/TDatenSicherung.h"
#include "core/_InitBDE_.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/uMsgIO.h"
#include "platform/os/FileNames.h"
#include "platform/os/Roots.h"
#include "platform/os/TIniFile.h"
#include "platform/os/Version.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

std::optional<QStringList> CatalogTables;

namespace {

// The update is never started from here (see CheckNetworkUpdate), so the box
// says where it lies and that it is to be started by hand.
QString NewerUpdateText(const QString& Update)
{
    return QStringLiteral("ACHTUNG!!!\r\r"
                          "Kalvor-Quorbel hat im Netzwerk eine neuere Version gefunden,\r"
                          "als die, die zur Zeit auf diesem Arbeitsplatz installiert ist!\r\r"
                          "Das Update liegt hier:\r")
           + QDir::toNativeSeparators(Update)
           + QStringLiteral("\r\r"
                            "Bitte starten Sie das Update von dort von Hand und\r"
                            "danach das Programm erneut.\r\r"
                            "Der Programmstart wird jetzt abgebrochen!\r\r"
                            "Hinweis: Liegen mehrere kumulative Updates im Netzwerk vor,\r"
                            "so wird beim nächsten Programmstart das nächste gemeldet.");
}

// "Update" + eight-character stamp + ".exe"
constexpr int StampedUpdateNameLength = 18;

// The parent of the site's data folder, with a trailing separator; empty when
// Daruze.ini, its data path or a parent is missing.
QString UpdateShareFolder()
{
    QString SiteIni, DataPath;
    try {
        if (!FindFileNoCase(JoinPath(ProgramDir(), QStringLiteral("Daruze.ini")), SiteIni))
            return QString();
        DataPath = TIniFile(SiteIni).ReadString(QStringLiteral("Vorgaben"), QStringLiteral("Datenpfad"), QString());
    } catch (const std::exception&) {
        return QString();
    }
    const QString Clean = QDir::cleanPath(NativePath(DataPath));
    const int Cut = Clean.lastIndexOf(QLatin1Char('/'));
    return DataPath.isEmpty() || Cut < 0 ? QString() : Clean.left(Cut + 1);
}

// The first update program, in name order, whose stamp is newer than ours.
QString NewerUpdate(const QString& Folder, const QString& OwnStamp)
{
    const QDir Dir(Folder);
    const QStringList Names = Dir.entryList({QStringLiteral("Update*.exe")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& Name : Names) {
        if (Name.size() < StampedUpdateNameLength)
            continue;
        if (Name.mid(Name.size() - 12, 8) > OwnStamp)
            return Dir.filePath(Name);
    }
    return QString();
}

}  // namespace

QString VersionStampOf(const QString& Version)
{
    QString Stamp;
    for (const QString& Part : Version.split(QLatin1Char('.')))
        Stamp += Part.rightJustified(2, QLatin1Char('0'));
    return Stamp;
}

QString VersionStamp()
{
    return VersionStampOf(ProgramVersion());
}

bool CheckNetworkUpdate()
{
    const QString Share = UpdateShareFolder();
    if (Share.isEmpty() || !IsOnNetworkFileSystem(Share))
        return true;
    const QString Update = NewerUpdate(Share, VersionStamp());
    if (Update.isEmpty())
        return true;
    // The update is never started from here: a program on a share that any
    // station can write to would run unchecked on every station. With nothing
    // to choose, the box has only OK.
    MessageBeep(TBeepKind::Warning);
    MessageDlg(NewerUpdateText(Update), mtInformation, mbOK);
    return false;
}

void BuildCatalogTableList()
{
    CatalogTables = QStringList{QStringLiteral("ARTIKEL"),   QStringLiteral("ARTREF"),    QStringLiteral("GZSAUSBLEND"),
                                QStringLiteral("GZSJUMBO"),  QStringLiteral("GZSJUMZEIL"), QStringLiteral("GZSGRNOT"),
                                QStringLiteral("GZSJUMSYM"), QStringLiteral("GZSKOTR"),   QStringLiteral("GZSGRUPPE"),
                                QStringLiteral("GZSMATGRU"), QStringLiteral("GZSMATVOR")};
}

namespace {

QString DataFolderMissingText(const QString& Folder)
{
    const QChar CR(13);
    return QStringLiteral("Der eingestellte Datenordner") + CR + QDir::toNativeSeparators(Folder) + CR +
           (QFileInfo(Folder).isDir() ? QStringLiteral("enthält keinen Datenbestand.")
                                      : QStringLiteral("wurde nicht gefunden.")) +
           CR + CR + QStringLiteral("Ist das Laufwerk oder die Netzwerkfreigabe vielleicht nicht verbunden?") + CR + CR +
           QStringLiteral("Ja: dort einen neuen, leeren Datenbestand anlegen") + CR +
           QStringLiteral("Nein: einen anderen Datenordner angeben") + CR +
           QStringLiteral("Abbrechen: das Programm beenden");
}

}  // namespace

bool ConfiguredDataFolderReady()
{
    const QString Vorgaben = QStringLiteral("Vorgaben"), Datenpfad = QStringLiteral("Datenpfad");
    QString SiteIni, Folder;
    try {
        if (!FindFileNoCase(JoinPath(ProgramDir(), QStringLiteral("Daruze.ini")), SiteIni))
            return true;
        Folder = TIniFile(SiteIni).ReadString(Vorgaben, Datenpfad, QString()).trimmed();
    } catch (const std::exception&) {
        return true;
    }
    // Only a start that never had a data folder sets one up without a word.
    if (Folder.isEmpty())
        return true;
    const QString Configured = Folder;
    // A setup of the program's own that a kill cut off is finished by the
    // start, without a question.
    if (NeueEinrichtungUnterbrochen(Folder))
        return true;
    while (!TDatenSicherung::IsDataFolder(Folder)) {
        MessageBeep(TBeepKind::Warning);
        // Enter must not set up an empty data set on a bare mount point: the
        // default button is "Abbrechen".
        const int Button = MsgOut(QStringLiteral("Warnung"), DataFolderMissingText(Folder), msgIconWarnung,
                                  {msgJa, msgNein, msgAbbrechen}, {}, msgAbbrechen, msgAbbrechen);
        const int Answer = Button == msgJa ? mrYes : Button == msgNein ? mrNo : mrCancel;
        if (Answer == mrYes)
            break;
        if (Answer != mrNo)
            return false;
        QString Other = QDir::toNativeSeparators(Folder);
        if (InputQuery(QStringLiteral("Datenordner"), QStringLiteral("Bitte geben Sie den Datenordner an:"), Other) &&
            !Other.trimmed().isEmpty())
            Folder = QDir::fromNativeSeparators(Other.trimmed());
    }
    if (Folder != Configured)
        TIniFile(SiteIni).WriteString(Vorgaben, Datenpfad, Folder);
    return true;
}

bool DataFolderReadOnly(const QString& Folder)
{
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir())
        return false;
    // Trying is the only sure test: permission bits say nothing about a
    // read-only mount, nor about root, who writes whatever the bits say.
    QTemporaryFile Probe(QDir(Folder).filePath(QStringLiteral("~schreibprobe~XXXXXX")));
    return !Probe.open();
}
