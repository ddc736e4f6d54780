/*
 * Asks at program end whether to back up the data folder and, on "Ja", starts the backup from
 * within the dialog's close query. AskFinishBackup reads the settings, hands the dialog its lock
 * table and folder, shows it through Execute and writes the settings back. Result 1 leads through
 * the exclusive check, the folder chooser and the folder tests before TfrmBackup runs; a failure
 * in one of them vetoes the close. The path helpers resolve links first, so a link into the data
 * folder counts as lying in it.
 */
#include "repair/TdlgPdxRepairFinishBackup.h"

#include "core/PrGlobal.h"
#include "core/TDatenSicherung.h"
#include "core/TExclusiveAccess.h"
#include "core/TSettings.h"
#include "core/TfrmBackup.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"
#include "platform/os/Roots.h"
#include "platform/os/TIniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

// A process test of the whole program (transcript set) answers "Nein", as
// the plan screen there ends itself.
std::function<int(TdlgPdxRepairFinishBackup&)> TdlgPdxRepairFinishBackup::Execute =
    [](TdlgPdxRepairFinishBackup& Dialog) {
        // Clicking the button sets result 2 through the same handler a user would reach, without
        // entering a modal loop.
        if (!qEnvironmentVariableIsEmpty("QUORBEL_TEST_TRANSCRIPT")) {
            Dialog.btnNoo->click();
            return Dialog.ModalResult();
        }
        return Dialog.exec();
    };

namespace {

const QString Vorgaben = QStringLiteral("Vorgaben");

QString ChooseFolder(const TdlgPdxRepairFinishBackup::TFileChooser& Chooser)
{
    QFileDialog Dialog(nullptr, Chooser.Title, Chooser.InitialDir);
    // Turns the "name|pattern" form into Qt's: "Steuerungsdatei|_Version.ini" becomes
    // "Steuerungsdatei (_Version.ini)".
    Dialog.setNameFilter(Chooser.Filter.section(QLatin1Char('|'), 0, 0) + QStringLiteral(" (") +
                         Chooser.Filter.section(QLatin1Char('|'), 1) + QStringLiteral(")"));
    // AnyFile accepts a name that does not exist yet; otherwise a folder without a _Version.ini
    // could not be picked for a first backup.
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setOption(QFileDialog::ReadOnly, false);
    Dialog.selectFile(Chooser.FileName);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return QString();
    const QFileInfo Chosen(Dialog.selectedFiles().first());
    // Only the folder of the picked name counts. A missing folder gives the same empty string as a
    // cancel.
    return Chosen.dir().exists() ? Chosen.absolutePath() : QString();
}

// The folder with its links resolved; a folder not yet there by its nearest
// existing parent.
QString Resolved(const QString& Folder)
{
    QFileInfo Info(QDir::cleanPath(QDir(Folder).absolutePath()));
    QString Rest;
    // Climbs to the nearest existing parent and collects the missing names in Rest. If only /srv
    // exists, /srv/a/b gives Rest "b", then "a/b", and the result is the resolved /srv plus
    // "/a/b".
    while (!Info.exists() && !Info.isRoot()) {
        Rest = Info.fileName() + (Rest.isEmpty() ? QString() : QLatin1Char('/') + Rest);
        Info = QFileInfo(Info.absolutePath());
    }
    // canonicalFilePath is empty for a path that does not exist, hence the fallback to the
    // absolute path.
    QString Path = Info.canonicalFilePath();
    if (Path.isEmpty())
        Path = Info.absoluteFilePath();
    if (!Rest.isEmpty())
        Path = QDir::cleanPath(Path + QLatin1Char('/') + Rest);
    return Path;
}

// A equals B or lies inside it, without regard to case.
bool Within(const QString& A, const QString& B)
{
    if (A.compare(B, Qt::CaseInsensitive) == 0)
        return true;
    // The separator keeps siblings with a common beginning apart: /srv/daten_BackupFinish starts
    // with /srv/daten but not with /srv/daten/.
    const QString Parent = B.endsWith(QLatin1Char('/')) ? B : B + QLatin1Char('/');
    return A.startsWith(Parent, Qt::CaseInsensitive);
}

QString Quoted(const QString& Folder)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(Folder) + QLatin1Char('"');
}

}  // namespace

TdlgPdxRepairFinishBackup::TdlgPdxRepairFinishBackup(QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("dlgPdxRepairFinishBackup"));
    setWindowTitle(QStringLiteral("Bestätigen"));
    setFixedSize(308, 106);
    // Created before the other children, so it lies beneath them and does not take their clicks.
    shpAsk = new QFrame(this);
    shpAsk->setObjectName(QStringLiteral("shpAsk"));
    shpAsk->setGeometry(0, 0, 308, 106);
    shpAsk->setStyleSheet(QStringLiteral("#shpAsk { border: 4px solid red; background: transparent; }"));
    imgAsk = new QLabel(this);
    imgAsk->setGeometry(8, 8, 50, 50);
    imgAsk->setAlignment(Qt::AlignCenter);
    imgAsk->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    lblAsk = new QLabel(QStringLiteral("Möchten Sie jetzt eine Datensicherung anlegen?"), this);
    lblAsk->setGeometry(64, 12, 236, 40);
    lblAsk->setWordWrap(true);
    chbAsk = new QCheckBox(QStringLiteral("&Diese Abfrage nicht mehr anzeigen"), this);
    chbAsk->setGeometry(64, 52, 238, 18);
    chbAsk->setLayoutDirection(Qt::RightToLeft);
    chbAsk->setFocusPolicy(Qt::NoFocus);
    btnYes = new QPushButton(QStringLiteral("&Ja"), this);
    btnYes->setGeometry(64, 74, 75, 25);
    btnYes->setDefault(true);
    btnNoo = new QPushButton(QStringLiteral("&Nein"), this);
    btnNoo->setGeometry(150, 74, 75, 25);
    // 1 is the result FormCloseQuery(bool&) tests for; 2 closes without a backup.
    connect(btnYes, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnNoo, &QPushButton::clicked, this, [this] { done(2); });
    dlgAsk.Execute = ChooseFolder;
    FinBackPath = Settings.DatenPfad + QStringLiteral("_BackupFinish");
    if (QScreen* Screen = QApplication::primaryScreen())
        move(Screen->geometry().center() - rect().center());
}

TdlgPdxRepairFinishBackup::~TdlgPdxRepairFinishBackup() = default;

// The host's table has precedence. The dialog's own is built on the first call without one and
// then reused, so later calls get the same table.
TTable& TdlgPdxRepairFinishBackup::Lock()
{
    if (LockTable)
        return *LockTable;
    if (!OwnLockTable) {
        OwnLockTable = std::make_unique<TTable>(&TSession::Default());
        OwnLockTable->SetDatabaseName(Settings.DatenPfad);
        OwnLockTable->SetTableName(LockTableName);
    }
    return *OwnLockTable;
}

void TdlgPdxRepairFinishBackup::AskFinishBackup(TTable* HostLock)
{
    TIniFile Ini(IniFileName(0));
    // A missing key counts as true, so the question comes until the user switches it off.
    if (!Ini.ReadBool(Vorgaben, QStringLiteral("FinBackAsk"), true))
        return;
    // Behind a dropped share the question would make a lock table in the
    // empty folder and offer a backup of nothing over the last good one.
    if (!TDatenSicherung::IsDataFolder(Settings.DatenPfad)) {
        MessageDlg(TDatenSicherung::NoDataFolderText(Settings.DatenPfad) + QLatin1Char('\r') +
                       QStringLiteral("Es wird keine Datensicherung angelegt."),
                   mtWarning, mbOK);
        return;
    }
    TdlgPdxRepairFinishBackup Dialog;
    // Must be set before Execute, since the close query already calls Lock() while the dialog is
    // up.
    Dialog.LockTable = HostLock;
    Dialog.FinBackPath =
        Ini.ReadString(Vorgaben, QStringLiteral("FinBackPath"), Settings.DatenPfad + QStringLiteral("_BackupFinish"));
    Execute(Dialog);
    Ini.WriteString(Vorgaben, QStringLiteral("FinBackPath"), Dialog.FinBackPath);
    // The box says "no longer ask", so its state is stored inverted; it counts after "Nein" as
    // well.
    Ini.WriteBool(Vorgaben, QStringLiteral("FinBackAsk"), !Dialog.chbAsk->isChecked());
}

void TdlgPdxRepairFinishBackup::FormCloseQuery(bool& CanClose)
{
    // The short circuit matters: the overload without parameter runs the backup, so it may be
    // called only for "Ja".
    if (ModalResult() == 1 && !FormCloseQuery())
        CanClose = false;
}

bool TdlgPdxRepairFinishBackup::RefusedFolder(const QString& Folder)
{
    const QString Chosen = Resolved(Folder);
    const QString Data = Resolved(Settings.DatenPfad);
    // An empty path would resolve to the current directory, hence the fallback to ProgramDir().
    const QString Program = Resolved(Settings.ProgramPath.isEmpty() ? ProgramDir() : Settings.ProgramPath);
    // With the data in /srv/daten, the first test refuses /srv/daten/x and the last one refuses
    // /srv.
    return Within(Chosen, Data) || Within(Chosen, Program) || Within(Data, Chosen);
}

bool TdlgPdxRepairFinishBackup::FormCloseQuery()
{
    if (!CheckExclusiveAccess(Lock(), false))
        return false;
    // Works on a copy, so the start folder does not stay behind in dlgAsk.
    TFileChooser Chooser = dlgAsk;
    Chooser.InitialDir = FinBackPath;
    const QString Chosen = dlgAsk.Execute ? dlgAsk.Execute(Chooser) : QString();
    if (Chosen.isEmpty())
        return false;
    QString Folder = QDir::cleanPath(Chosen);
    // Kept before the folder is tested, so the next attempt opens the chooser there even after a
    // refusal.
    FinBackPath = Folder;
    const QString Refused = QStringLiteral("In diesem Pfad kann keine Datensicherung angelegt werden:") +
                            QLatin1Char('\r') + Quoted(Folder);
    if (RefusedFolder(Folder)) {
        MessageDlg(Refused, mtWarning, mbOK);
        return false;
    }
    // A _Version.ini marks the folder as an earlier backup, which may be overwritten once
    // confirmed. Without it, files found there lead to a refusal; subfolders alone do not, as only
    // files are listed.
    if (FileExistsNoCase(JoinPath(Folder, QStringLiteral("_Version.ini")))) {
        if (MessageDlg(QStringLiteral("Alle Dateien in diesem Pfad werden überschrieben:") + QLatin1Char('\r') +
                           Quoted(Folder),
                       mtWarning, mbOK | mbCancel) != mrOk)
            return false;
    } else if (!QDir(Folder).entryList(QDir::Files).isEmpty()) {
        MessageDlg(Refused, mtWarning, mbOK);
        return false;
    }
    // The question is answered: it must not stand over the backup's progress.
    hide();
    frmBackup = new TfrmBackup();
    // cleanPath took off a trailing separator above, so one is added for RunBackup.
    frmBackup->RunBackup(Folder + QLatin1Char('/'));
    QCoreApplication::processEvents();
    delete frmBackup;
    // The pointer outlives this call and must not keep pointing at the deleted form.
    frmBackup = nullptr;
    QCoreApplication::processEvents();
    return true;
}
