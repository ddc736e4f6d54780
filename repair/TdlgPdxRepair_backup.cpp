// The repair window's file work: scratch clean-up, the manual backup and the
// three restores.
#include "repair/TdlgPdxRepair.h"

#include "core/PrGlobal.h"
#include "core/TDatenSicherung.h"
#include "core/TSettings.h"
#include "core/TfrmBackup.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"
#include "platform/os/Roots.h"
#include "platform/os/TDateTime.h"
#include "platform/os/TFileLock.h"
#include "platform/os/TIniFile.h"
#include "repair/ScopeExit.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <optional>

#include <unistd.h>

namespace {

const QString CR = QStringLiteral("\r");

// The scratch files of processes that no longer run: their private folders
// under the temporary root whose lock is free. Files dated today stay, today
// as the program's clock has it, like every other date of the program.
int RemoveOldScratchFiles()
{
    int Removed = 0;
    const QDate Today = ToQDate(Date());
    const QFileInfoList Folders =
        QDir(TempDir()).entryInfoList({QStringLiteral("Priv-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& Folder : Folders) {
        if (Folder.isSymLink() || Folder.ownerId() != getuid())
            continue;
        // Taking the lock proves its process is gone; a running one keeps it.
        TFileLock Probe(Folder.filePath() + QStringLiteral("/.lock"), false);
        if (!Probe.Locked())
            continue;
        for (const QFileInfo& File : QDir(Folder.filePath()).entryInfoList(QDir::Files))
            if (File.lastModified().date() != Today && QFile::remove(File.filePath()))
                ++Removed;
    }
    return Removed;
}

// The attachment folders some mail row still names: a stacked mail is sent
// from them later, a sent or received one opens its files from them. Nullopt
// when EMail.DB cannot be read, so that nothing is taken on a guess.
std::optional<QSet<QString>> FoldersOfStoredMails(TDatabase& Data)
{
    QSet<QString> Folders;
    try {
        if (!Data.TableExists(QStringLiteral("EMail.DB")))
            return Folders;
        TTable Mails(&Data.Session());
        Mails.SetDatabaseName(Data.DatabaseName());
        Mails.SetTableName(QStringLiteral("EMail.DB"));
        Mails.ReadOnly = true;
        Mails.Open();
        for (Mails.First(); !Mails.Eof(); Mails.Next()) {
            const QStringList Files = Mails.FieldByName(QStringLiteral("Attachements"))
                                          .AsString()
                                          .split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
            for (const QString& File : Files)
                Folders.insert(QFileInfo(NativePath(File.trimmed())).absolutePath());
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return Folders;
}

// The attachment folders the print run leaves for the mail ("yyyymmdd_hhnnss")
// and no mail took up. A folder a stored mail names is no scratch: removing it
// left a stacked mail on the stack for good, refused for its missing file.
void RemovePrintScratch(TDatabase& Data, int& FolderCount, int& FileCount)
{
    if (Settings.PostAusPfad.isEmpty())
        return;
    const std::optional<QSet<QString>> InUse = FoldersOfStoredMails(Data);
    if (!InUse)
        return;
    static const QRegularExpression Attachment(QStringLiteral("^\\d{8}_\\d{6}(_\\d+)?$"));
    QDir Root(Settings.PostAusPfad);
    for (const QFileInfo& Sub : Root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (Sub.isSymLink() || !Attachment.match(Sub.fileName()).hasMatch() ||
            InUse->contains(Sub.absoluteFilePath()) || InUse->contains(Sub.canonicalFilePath()))
            continue;
        for (const QFileInfo& File : QDir(Sub.filePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            if (QFile::remove(File.filePath()))
                ++FileCount;
        if (Root.rmdir(Sub.fileName()))
            ++FolderCount;
    }
}

// Removes the files of the data folder matching Pattern (without regard to
// case); tables through the engine. Gives how many went.
int RemoveMatching(TDatabase& Data, const QString& Pattern)
{
    int Removed = 0;
    const QFileInfoList Files = QDir(Settings.DatenPfad)
                                    .entryInfoList({Pattern}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& File : Files) {
        if (!File.exists())
            continue;  // a helper file that went with its table
        try {
            if (Data.IsTableFile(File.fileName()))
                Data.DeleteTable(File.fileName());
            else if (!QFile::remove(File.filePath()))
                continue;
            ++Removed;
        } catch (const std::exception&) {
        }
    }
    return Removed;
}

}  // namespace

// Runs under the work protocol, so no other station uses the tables it removes.
void TdlgPdxRepair::btnDelTempTablesClick()
{
    if (!CheckExclusiveAccess(Lock(), false))
        return;
    if (!BeginWork())
        return;
    int FolderCount = 0, FileCount = 0, TableCount = 0;
    {
        TFinally End{[this] { EndWork(); }};
        FileCount += RemoveOldScratchFiles();
        if (!Data.Connected())
            Data.Open();
        RemovePrintScratch(Data, FolderCount, FileCount);
        for (const QString& Pattern : {QStringLiteral("Kunden.*"), QStringLiteral("Optionen.*"), QStringLiteral("Statisti.*")})
            if (RemoveMatching(Data, Pattern) > 0)
                ++TableCount;
        FileCount += RemoveMatching(Data, QStringLiteral("XTMP*.*"));
    }
    MessageBeep(TBeepKind::Information);
    MessageDlg(QString::number(FolderCount) + QStringLiteral(" temporäre Verzeichnisse, ") + CR +
                   QString::number(FileCount) + QStringLiteral(" temporäre Dateien und") + CR +
                   QString::number(TableCount) + QStringLiteral(" nicht mehr benötigte Tabellen gelöscht !"),
               mtInformation, mbOK);
}

void TdlgPdxRepair::btnBackupClick()
{
    if (!TDatenSicherung::IsDataFolder(Settings.DatenPfad)) {
        MessageDlg(TDatenSicherung::NoDataFolderText(Settings.DatenPfad) + CR +
                       QStringLiteral("Es wird keine Datensicherung angelegt."),
                   mtWarning, mbOK);
        return;
    }
    if (!CheckExclusiveAccess(Lock(), false))
        return;
    if (MessageDlg(QStringLiteral("Wollen Sie die Quorbel-Daten jetzt wirklich sichern ?"), mtWarning, mbYes | mbNo) !=
        mrYes)
        return;
    if (!BeginWork())
        return;
    TFinally End{[this] { EndWork(); }};
    TfrmBackup Form(this);
    const QString Folder = Settings.DatenPfad + QStringLiteral("_BackupManu/");
    const bool Gesichert = Form.RunBackup(Folder);
    ProcessMessages();
    // A failed backup has told why; a finished one ended without a word.
    if (Gesichert)
        MessageDlg(QStringLiteral("Die Datensicherung ist abgeschlossen. Die Daten wurden gesichert nach:") + CR +
                       QDir::toNativeSeparators(QDir::cleanPath(Folder)),
                   mtInformation, mbOK);
}

void TdlgPdxRepair::btnRestoreClick(TSpeedButton* Sender)
{
    QString Folder;
    if (Sender == btnFinishRestore) {
        TFileChooser Chooser = dlgAsk;
        Chooser.InitialDir = FinBackPath;
        const QString Chosen = dlgAsk.Execute ? dlgAsk.Execute(Chooser) : QString();
        if (Chosen.isEmpty() || !FileExistsNoCase(JoinPath(Chosen, QStringLiteral("_Version.ini"))))
            return;
        FinBackPath = Chosen;
        Folder = Chosen;
    } else if (Sender == btnManuRestore) {
        Folder = Settings.DatenPfad + QStringLiteral("_BackupManu");
    } else {
        Folder = Settings.DatenPfad + QStringLiteral("_BackupAuto");
    }
    QString VersionFile;
    if (!FindFileNoCase(JoinPath(Folder, QStringLiteral("_Version.ini")), VersionFile))
        VersionFile = JoinPath(Folder, QStringLiteral("_Version.ini"));
    const QString Datum = QFileInfo::exists(VersionFile)
                              ? TIniFile(VersionFile).ReadString(QStringLiteral("Backup"), QStringLiteral("Datum"), QString())
                              : QString();
    if (MessageDlg(QStringLiteral("Wenn Sie die letzte Datensicherung vom ") + Datum + QStringLiteral(" zurücklesen, sind alle ") +
                       CR + QStringLiteral("Daten, die Sie nach dieser Sicherung eingegeben haben,") + CR +
                       QStringLiteral("anschließend nicht mehr vorhanden. Wollen Sie wirklich fortfahren ?"),
                   mtWarning, mbYes | mbNo) != mrYes)
        return;
    if (!SupportUnlocked) {
        if (!AskSupportPassword || !AskSupportPassword())
            return;
        SupportUnlocked = true;
    }
    if (!CheckExclusiveAccess(Lock(), false))
        return;
    if (!BeginWork())
        return;
    bool Restored = false;
    {
        TFinally End{[this] { EndWork(); }};
        // The tables of the data folder are replaced: the window's own
        // database lets go of them first.
        Data.Close();
        TfrmBackup Form(this);
        Restored = Form.RunRestore(Folder + QLatin1Char('/'));
        ProcessMessages();
        Data.Open();
    }
    // The restored tables meet the current schema. A restore that did not
    // finish left no table to check (or one still to be finished).
    if (!Restored)
        return;
    IncAllBtnClick();
    btnTableVerifyClick();
}
