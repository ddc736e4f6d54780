// "Tabelle reparieren" and "Tabelle neu erstellen": runs over the picked tables.
#include "repair/TdlgPdxRepair.h"

#include "core/CreateDB.h"
#include "core/PrGlobal.h"
#include "lib/jximports/controls/JXLabel.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/os/FileNames.h"
#include "repair/ScopeExit.h"

#include <QApplication>
#include <QListWidget>
#include <QProgressBar>
#include <QStatusBar>

namespace {

const QString CR = QStringLiteral("\r");

}  // namespace

QString TdlgPdxRepair::RepairingText(const QString& Prefix, const QString& T)
{
    tblRep.Open();
    const int Count = tblRep.RecordCount();
    tblRep.Close();
    return Prefix + QStringLiteral("[") + T + QStringLiteral(" mit ") + QString::number(Count) +
           QStringLiteral(" Datensätzen") + QStringLiteral("] ") + QStringLiteral("wird repariert.");
}

// A file too damaged to be opened counts as a table that failed, so the run
// goes on with the next one; any other open error ends the run.
bool TdlgPdxRepair::ShowRepairing(const QString& Prefix, const QString& T)
{
    try {
        ShowStatus(RepairingText(Prefix, T));
        ProcessMessages();
        return true;
    } catch (const EDatabaseError& Error) {
        if (Error.Kind() != TDbErrorKind::DamagedFile)
            throw;
        tblRep.Close();
        ReportTableFailure(QString::fromUtf8(Error.what()).section(QLatin1Char('\n'), 0, 0), T);
        return false;
    }
}

void TdlgPdxRepair::RepairInLabFolder(const QString& T, const QString& Folder)
{
    if (!ShowRepairing(QStringLiteral("Tabelle (") + Folder + QStringLiteral(") "), T))
        return;
    LabPass = true;
    RestructureTable(tblRep, false);
    LabPass = false;
}

void TdlgPdxRepair::RepairTable(const QString& T)
{
    tblRep.Close();
    tblRep.SetTableName(T);
    if (T.toUpper() == QLatin1String("BELEG2.DB")) {
        if (RebuildVoucherSearchTable) {
            // A rebuild that fails (a voucher check that changed nothing)
            // is a table of the run that failed: told, counted in the
            // summary, and the run goes on with the next table.
            try {
                RebuildVoucherSearchTable(*this);
            } catch (const std::exception& Error) {
                MessageBeep(TBeepKind::Warning);
                MessageDlg(QString::fromUtf8(Error.what()), mtError, mbOK);
                MarkFailed(T);
                ++RunFailures;
            }
        } else {
            ShowStatus(QStringLiteral("Tabelle [") + T + QStringLiteral("] kann noch nicht neu aufgebaut werden."));
            ++RunFailures;
        }
    } else if (FileExistsNoCase(JoinPath(CurrentDataPath, T)) && !DamageOf(T).isEmpty()) {
        // A damaged page cannot be restructured: the table is rebuilt from
        // what still reads, as "Rekonstruieren" of the extended repair does.
        if (!MendDamagedTable(T))
            ++RunFailures;
    } else {
        if (ShowRepairing(QStringLiteral("Tabelle "), T))
            RestructureTable(tblRep, false);
    }
    LabPassFor(T, [this, &T](const QString& Folder) { RepairInLabFolder(T, Folder); });
}

// The summary counts every failure of the run: a table repaired after a
// damaged one does not make the run a success.
void TdlgPdxRepair::btnTableRepairClick()
{
    if (!CheckExclusiveAccess(Lock(), false))
        return;
    if (!BeginWork())
        return;
    TFinally Done{[this] {
        Panel2->hide();
        EndWork();
    }};
    Panel2->show();
    RunFailures = 0;
    pBar->setRange(0, DstList->count());
    pBar->setValue(0);
    while (DstList->count() > 0) {
        SetItem(DstList, 0);
        RepairTable(DstList->item(0)->text());
        pBar->setValue(pBar->value() + 1);
        ExcludeBtnClick();
    }
    if (RunFailures > 0)
        ShowStatus(QStringLiteral("Einige der angewählten Tabellen wurden nicht repariert"));
    else
        ShowStatus(QStringLiteral("Alle (") + QString::number(pBar->maximum()) + QStringLiteral(") ") +
                   QStringLiteral("angewählten Tabellen wurden repariert"));
    MessageBeep(TBeepKind::Warning);
    pBar->setRange(0, 100);
    pBar->setValue(100);
}

// Recreating a table that holds data asks for its name typed exactly, so a
// slip of the mouse cannot empty it.
bool TdlgPdxRepair::AskCreate(const QString& T)
{
    if (!Data.Connected())
        Data.Open();
    if (!Data.TableExists(T))
        return true;
    const QString Answer =
        AskText(QStringLiteral("Die Tabelle >") + T + QStringLiteral("< ist bereits vorhanden.") + CR + CR +
                    QStringLiteral("Bitte geben Sie zur Sicherheit in GROSSBUCHSTABEN") + CR +
                    QStringLiteral("den Namen der zu erstellenden Tabelle ein!"),
                QString(), 20, 0);
    return Answer == T;
}

// The new table is built beside the old one and put in its place in one step
// by the engine, so a failure leaves the old table whole.
bool TdlgPdxRepair::CreateOneTable(const QString& T)
{
    ShowStatus(QStringLiteral("Tabelle [") + T + QStringLiteral("] ") + QStringLiteral("wird neu erstellt."));
    ProcessMessages();
    tblRep.Close();
    tblRep.SetTableName(T);
    // A name the schema does not know leaves the definitions as they were,
    // so those of the table before must not stay behind.
    tblRep.FieldDefs.Clear();
    tblRep.IndexDefs.Clear();
    QString SchemaDatabase;
    FillTableStructure(T, SchemaDatabase, tblRep.FieldDefs, tblRep.IndexDefs);
    if (tblRep.FieldDefs.Count() > 0) {
        Data.CreateTable(T, tblRep.FieldDefs, tblRep.IndexDefs);
        RestructureTable(tblRep, true);
        return true;
    }
    QApplication::restoreOverrideCursor();
    MessageBeep(TBeepKind::Warning);
    ShowMessage(QStringLiteral("Keine Definitionen für Tabelle [") + T + QStringLiteral("] ") +
                QStringLiteral("vorhanden.") + CR + QStringLiteral("Tabelle wurde nicht erstellt !"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return false;
}

void TdlgPdxRepair::btnTableCreateClick()
{
    if (!CheckExclusiveAccess(Lock(), false))
        return;
    if (!SupportUnlocked) {
        if (!AskSupportPassword || !AskSupportPassword())
            return;
        SupportUnlocked = true;
    }
    Panel2->show();
    TFinally HidePanel{[this] { Panel2->hide(); }};
    if (MessageDlg(QStringLiteral("Die von Ihnen angewählten Tabellen werden ohne Daten neu erstellt.") + CR +
                       QStringLiteral("Möchten Sie wirklich alle angewählten Tabellen neu erstellen ?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TFinally NormalCursor{[] { QApplication::restoreOverrideCursor(); }};
    // The closing line used to claim every table made anew, also those the
    // user kept or the schema does not know.
    QStringList NotCreated;
    while (DstList->count() > 0) {
        SetItem(DstList, 0);
        const QString T = DstList->item(0)->text();
        bool Created = false;
        if (AskCreate(T)) {
            // Another station that started since the check keeps the rest
            // of the run from happening; the user has been told.
            if (!BeginWork())
                return;
            TFinally Done{[this] { EndWork(); }};
            Created = CreateOneTable(T);
        }
        if (!Created)
            NotCreated << T;
        ExcludeBtnClick();
    }
    if (NotCreated.isEmpty())
        ShowStatus(QStringLiteral("Alle angewählten Tabellen wurden neu erstellt"));
    else
        ShowStatus(QStringLiteral("Nicht neu erstellt: ") + NotCreated.join(QStringLiteral(", ")));
    MessageBeep(TBeepKind::Warning);
}
