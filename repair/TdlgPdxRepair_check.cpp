// The table check run: every picked table brought into line with the schema
// in the data folder, the laboratory folders and the folder of a newly
// delivered catalogue; the unattended check after an update.
#include "repair/TdlgPdxRepair.h"

#include "core/CreateDB.h"
#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TfrmBackup.h"
#include "lib/jximports/controls/JXLabel.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"
#include "repair/ParadoxTakeover.h"
#include "repair/ScopeExit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>

#include <algorithm>
#include <functional>

namespace {

// The engine's reasons are sentences of their own ("... stimmt nicht."); a
// "; " after the full stop read ".; ". Sentences follow each other, other
// reasons are separated by "; ".
QString ReasonsJoined(const QStringList& Reasons)
{
    QString Text;
    for (const QString& Reason : Reasons) {
        const QString R = Reason.trimmed();
        if (!Text.isEmpty())
            Text += Text.endsWith(QLatin1Char('.')) || Text.endsWith(QLatin1Char('!')) ? QStringLiteral(" ")
                                                                                           : QStringLiteral("; ");
        Text += R;
    }
    return Text;
}

const QString NotAllChecked = QStringLiteral("Einige der angewählten Tabellen wurden nicht geprüft");

QString Checking(const QString& Prefix, const QString& T, int Count)
{
    return Prefix + T + QStringLiteral(" mit ") + QString::number(Count) + QStringLiteral(" Datensätzen] wird geprüft.");
}

}  // namespace

QString TdlgPdxRepair::VersionStamp(const QString& VersionIniFile)
{
    QString Found;
    if (!FindFileNoCase(VersionIniFile, Found))
        Found = VersionIniFile;
    TIniFile Ini(Found);
    auto Part = [&Ini](const char* Key) { return Ini.ReadInteger(QStringLiteral("VERSION"), QString::fromLatin1(Key), 0); };
    return QString::asprintf("%.2d%.2d%.2d%.2d", Part("Major"), Part("Minor"), Part("Release"), Part("Build"));
}

void TdlgPdxRepair::OpenFailed()
{
    Panel2->hide();
    pBar->setRange(0, 100);
    pBar->setValue(100);
    ShowStatus(NotAllChecked);
    EndWork();
    ProcessMessages();
    TableFailed = true;
}

// Tables an old installation left as Paradox files in the places the run
// works on are taken over first, so the run then upgrades them.
void TdlgPdxRepair::TakeOverParadoxTables()
{
    QStringList Folders{Settings.DatenPfad};
    if (Settings.MehrLaborModus && LabFolders)
        for (const QString& Name : *LabFolders)
            Folders << JoinPath(Settings.DatenPfad, Name);
    Folders << JoinPath(Settings.DatenPfad, QStringLiteral("NeueGzsDB"));
    TFinally PointBack{[this] {
        PointAt(Settings.DatenPfad);
        Data.Open();
    }};
    for (const QString& Folder : Folders) {
        if (!QDir(Folder).exists())
            continue;
        PointAt(Folder);
        TParadoxTakeover Takeover(Data);
        Takeover.ShowStatus = [this](const QString& Text) { ShowStatus(Text); };
        const TParadoxTakeoverResult Result = Takeover.TakeOverFolder(Folder);
        for (const QString& Message : Result.Messages)
            ShowStatus(Message);
        ProcessMessages();
    }
}

void TdlgPdxRepair::btnTableVerifyClick()
{
    if (!CheckExclusiveAccess(Lock(), false))
        return;
    if (!BeginWork())
        return;
    TFinally End{[this] { EndWork(); }};
    // An old installation's PHOTOS.DB is itself a Paradox table: the
    // pictures can only be moved out once it was taken over.
    TakeOverParadoxTables();
    TransferPhotos();
    Panel2->show();
    const int Count = DstList->count();
    pBar->setRange(0, std::max(Count, 1));
    pBar->setValue(0);
    // Every damaged table of the run, named with its pages once the run
    // ends, also when an open failure ends it.
    QStringList Damaged;
    QStringList DamagedNames;
    TFinally TellDamage{[&Damaged] {
        if (Damaged.isEmpty())
            return;
        try {
            MessageBeep(TBeepKind::Warning);
            MessageDlg(QStringLiteral("Beschädigte Tabellen gefunden:") + QLatin1Char('\r') + Damaged.join(QLatin1Char('\r')) +
                           QLatin1Char('\r') +
                           QStringLiteral("Bitte reparieren Sie diese Tabellen (\"Tabelle reparieren\" oder "
                                          "\"Erweiterte Reparatur ...\")."),
                       mtError, mbOK);
        } catch (...) {
        }
    }};
    while (DstList->count() > 0) {
        const QString T = DstList->item(0)->text();
        tblRep.Close();
        tblRep.SetTableName(T);
        // Opens the table where the database points, shows its row count
        // under the prefix, closes it and reads every page through the
        // engine's page checks; a failed open is reported after Zurueck put
        // things back. False when the table is damaged: its structure step
        // is left out, so nothing is written into a file that reads wrong.
        auto Benennen = [&](const QStringList& Damage) {
            const QString Where = QDir::cleanPath(CurrentDataPath) == QDir::cleanPath(Settings.DatenPfad)
                                      ? QString()
                                      : QStringLiteral(" (") + QDir::toNativeSeparators(CurrentDataPath) + QLatin1Char(')');
            DamagedNames << T + Where;
            Damaged << QStringLiteral("Tabelle [") + T + QLatin1Char(']') + Where + QStringLiteral(": ") +
                           ReasonsJoined(Damage.mid(0, 5));
            ShowStatus(QStringLiteral("Tabelle [") + T + QStringLiteral("] ist beschädigt: ") + Damage.first());
        };
        auto Oeffnen = [&](const QString& Vorne, const std::function<void()>& Zurueck = {}) {
            try {
                tblRep.Open();
            } catch (...) {
                MarkFailed(T);
                // A damaged page the open met is named with the others.
                try {
                    tblRep.Close();
                    const QStringList Pages = DamageOf(T).filter(QRegularExpression(QStringLiteral("^Seite \\d+ ")));
                    if (!Pages.isEmpty())
                        Benennen(Pages);
                } catch (...) {
                }
                if (Zurueck)
                    Zurueck();
                OpenFailed();
                throw;
            }
            try {
                ShowStatus(Checking(Vorne, T, tblRep.RecordCount()));
            } catch (const EDatabaseError& Error) {
                // Counting read a damaged page: the check below names it.
                if (Error.Kind() != TDbErrorKind::DamagedFile) {
                    tblRep.Close();
                    throw;
                }
            }
            tblRep.Close();
            const QStringList Damage = DamageOf(T);
            if (Damage.isEmpty())
                return true;
            Benennen(Damage);
            MarkFailed(T);
            return false;
        };
        // An error of a table's upgrade (a voucher check that changed
        // nothing, a copy that broke off) ends the run as a failed open does:
        // the table and those after it stay picked, and the summary says so.
        auto Upgrade = [&] {
            try {
                UpgradeTableData(tblRep);
            } catch (...) {
                TableFailed = true;
                Panel2->hide();
                pBar->setRange(0, 100);
                pBar->setValue(100);
                ShowStatus(NotAllChecked);
                throw;
            }
        };
        // The data folder; a table it lacks still gets the structure step.
        bool Sound = true;
        if (FileExistsNoCase(JoinPath(CurrentDataPath, T)))
            Sound = Oeffnen(QStringLiteral("Tabelle ["));
        ProcessMessages();
        if (Sound) {
            SetTableStructure(tblRep);
            Upgrade();
        }
        tblRep.Close();
        tblRep.SetTableName(T);
        // The laboratory folders.
        LabPassFor(T, [&](const QString& Name) {
            Data.Open();
            if (FileExistsNoCase(JoinPath(CurrentDataPath, T))) {
                const bool LabSound = Oeffnen(QStringLiteral("Tabelle (") + Name + QStringLiteral(") ["),
                                              [this] { PointAt(Settings.DatenPfad); });
                ProcessMessages();
                if (!LabSound)
                    return;
            }
            SetTableStructure(tblRep);
            LabPass = true;
            Upgrade();
            LabPass = false;
        });
        Data.Open();
        // The newly delivered catalogue: only the tables it holds.
        const QString Neue = JoinPath(Settings.DatenPfad, QStringLiteral("NeueGzsDB"));
        if (FileExistsNoCase(JoinPath(Neue, T))) {
            TFinally Back{[this] {
                tblRep.Close();
                PointAt(Settings.DatenPfad);
                Data.Open();
            }};
            PointAt(Neue);
            Data.Open();
            tblRep.SetTableName(T);
            const bool NeueSound = Oeffnen(QStringLiteral("Tabelle ["));
            ProcessMessages();
            if (NeueSound) {
                SetTableStructure(tblRep);
                Upgrade();
            }
        }
        tblRep.Close();
        tblRep.SetTableName(T);
        SrcList->addItem(DstList->takeItem(0));
        pBar->setValue(pBar->value() + 1);
        ProcessMessages();
    }
    // Read by the data upgrade; a run that reached its end is done with it.
    if (FileExistsNoCase(JoinPath(Settings.ProgramPath, QStringLiteral("ANRUPD.TMP"))))
        QFile::remove(ResolvePathNoCase(JoinPath(Settings.ProgramPath, QStringLiteral("ANRUPD.TMP"))));
    // Every table of the run was checked: the ones found damaged are named,
    // since "not checked" would send the user to check them again.
    const QString Checked = QStringLiteral("Alle (") + QString::number(pBar->maximum()) + QStringLiteral(") ") +
                            QStringLiteral("angewählten Tabellen wurden geprüft");
    if (!Damaged.isEmpty())
        ShowStatus(Checked + QStringLiteral(", beschädigt: ") + DamagedNames.join(QStringLiteral(", ")));
    else if (TableFailed)
        ShowStatus(NotAllChecked);
    else
        ShowStatus(Checked);
    MessageBeep(TBeepKind::Warning);
    Panel2->hide();
    pBar->setRange(0, 100);
    pBar->setValue(100);
}

// The pictures of PHOTOS.DB move into files once; the field BildTransfered,
// which the table step adds afterwards, ends the transfer for good.
void TdlgPdxRepair::TransferPhotos()
{
    if (!FileExistsNoCase(JoinPath(Settings.DatenPfad, QStringLiteral("Photos.db"))))
        return;
    tblPhotos.Close();
    tblPhotos.Open();
    TFinally Close{[this] { tblPhotos.Close(); }};
    tblPhotos.First();
    ProcessMessages();
    if (tblPhotos.FindField(QStringLiteral("BildTransfered")))
        return;
    const QString Folder = JoinPath(Settings.DatenPfad, QStringLiteral("Photos"));
    if (!QDir().mkpath(Folder))
        throw EInOutError(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(QDir::toNativeSeparators(Folder)));
    const int Count = tblPhotos.RecordCount();
    pBar1->setRange(0, std::max(Count, 1));
    pBar1->setValue(0);
    lblPath->setText(QStringLiteral("Photo-Transfer mit ") + QString::number(Count) + QStringLiteral(" Datensätzen"));
    ProcessMessages();
    int Done = 0;
    // A picture that cannot be read stays in its row and is named; it used
    // to end every check run at the same place for good.
    QStringList Kept;
    for (tblPhotos.Last(); !tblPhotos.Bof(); tblPhotos.Prior()) {
        auto& Bild = static_cast<TBlobField&>(tblPhotos.FieldByName(QStringLiteral("Bild")));
        if (!Bild.IsNull()) {
            const QString Booking = tblPhotos.FieldByName(QStringLiteral("Buchungs-Nr")).AsString();
            const QString Picture = tblPhotos.FieldByName(QStringLiteral("Bild-Nr")).AsString();
            const QString File =
                JoinPath(Folder, QStringLiteral("Photo") + Booking + QLatin1Char('_') + Picture + QStringLiteral(".cmp"));
            // The picture is cleared only once its file was written.
            bool Saved = false;
            try {
                SaveDBInLead(Bild, File, 24, 0);
                Saved = true;
            } catch (const std::exception& E) {
                QFile::remove(File);
                Kept << QStringLiteral("Buchung %1, Bild %2: %3").arg(Booking, Picture, QString::fromUtf8(E.what()));
            }
            if (Saved) {
                tblPhotos.Edit();
                Bild.Clear();
                tblPhotos.Post();
            }
        }
        pBar1->setValue(++Done);
        ProcessMessages();
    }
    if (!Kept.isEmpty())
        MessageDlg(QStringLiteral("Diese Bilder aus PHOTOS.DB konnten nicht gelesen werden; sie bleiben in der "
                                  "Tabelle:") +
                       QChar(13) + Kept.join(QChar(13)),
                   mtWarning, mbOK);
}

bool TdlgPdxRepair::AutoBackupBeforeUpdate()
{
    const QString Target = Settings.DatenPfad + QStringLiteral("_BackupAuto/");
    if (QDir(Target).exists()) {
        if (VersionStamp(Target + QStringLiteral("_Version.ini")) ==
            VersionStamp(JoinPath(Settings.DatenPfad, QStringLiteral("_Version.ini"))))
            return false;
    } else if (!QDir().mkpath(Target)) {
        throw EInOutError(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(QDir::toNativeSeparators(Target)));
    }
    TfrmBackup Form(this);
    Form.RunAutoBackup(Target);
    ProcessMessages();
    return true;
}

bool TdlgPdxRepair::RunUnattendedTableCheck()
{
    show();
    MessageBeep(TBeepKind::Warning);
    Panel2->show();
    ShowMessage(QStringLiteral("Alle Benutzer in einem Netzwerk müssen das Programm verlassen haben !\r"
                               "Bitte die Enter Taste drücken um fortzufahren."));
    IncAllBtnClick();
    if (!CheckExclusiveAccess(Lock(), false)) {
        close();
        return false;
    }
    if (FileExistsNoCase(JoinPath(Settings.ProgramPath, QStringLiteral("update.tmp"))))
        AutoBackupBeforeUpdate();
    TableFailed = false;
    FailedTables.clear();
    // A table whose damaged file stops the run is offered for mending at
    // once; the run then goes on with it and the tables after it. Damaged
    // tables the run went past are offered once it ends, so the start can
    // go on instead of ending at every start.
    for (;;) {
        try {
            btnTableVerifyClick();
            break;
        } catch (const EDatabaseError& Error) {
            const QString T = DstList->count() > 0 ? DstList->item(0)->text() : QString();
            if (Error.Kind() != TDbErrorKind::DamagedFile || !FailedInDataFolder().contains(T.toUpper()) ||
                !OfferMend(T))
                throw;
        }
    }
    for (const QString& T : FailedInDataFolder())
        if (!DamageOf(T).isEmpty())
            OfferMend(T);
    Panel2->hide();
    ProcessMessages();
    MessageBeep(TBeepKind::Warning);
    ShowMessage(QStringLiteral("Die Überprüfung der Tabellen ist abgeschlossen"));
    close();
    return true;
}
