// "Index neu erstellen": the index rebuild over the picked tables, with the
// orphan removal after each table when "Datenintegrität prüfen" is ticked.
#include "repair/TdlgPdxRepair.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "lib/jximports/controls/JXLabel.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TDatabase.h"
#include "repair/DataIntegrity.h"
#include "repair/IndexRebuild.h"
#include "repair/ScopeExit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

// btnIndexCreateClick calls this directly and again from its LabPassFor callback, with the same
// name T. The wait cursor must already be set, because each message box below lifts it and puts it
// back.
void TdlgPdxRepair::RebuildTableIndexes(const QString& T, bool CheckConsist)
{
    tblRep.Close();
    tblRep.SetTableName(T);
    if (!Data.Connected())
        Data.Open();
    TIndexRebuild Rebuild(Data);
    Rebuild.ShowStatus = [this](const QString& Text) {
        ShowStatus(Text);
        ProcessMessages();
    };
    Rebuild.Progress = [this](int Position, int Maximum) {
        pBar1->setRange(0, Maximum);
        pBar1->setValue(Position);
    };
    const TIndexRebuildResult Result = Rebuild.RebuildTableIndexes(T);
    // With no definition there is nothing to build from, so the orphan check is skipped as well.
    // IndexFailures is a set of upper-case names: a table that fails in the main pass and again in
    // a laboratory pass counts once.
    if (Result.NoDefinition) {
        IndexFailures.insert(T.toUpper());
        QApplication::restoreOverrideCursor();
        MessageBeep(TBeepKind::Warning);
        ShowMessage(Result.Message);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    if (!Result.Message.isEmpty()) {
        // The old table and its indexes stay; the run goes on with the next
        // step, and the next table's status must not hide the failure.
        ShowStatus(Result.Message);
        ++RunFailures;
        IndexFailures.insert(T.toUpper());
        // Override cursors form a stack, so this restore needs the matching set after the message.
        // Without it, the restore in Done would have no cursor left to remove.
        QApplication::restoreOverrideCursor();
        MessageBeep(TBeepKind::Warning);
        ShowMessage(Result.Message);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // A rebuild that failed with a message also gets here, so its old table is still checked for
    // orphans.
    if (!CheckConsist || !OrphanRuleFor(T))
        return;
    ShowStatus(QStringLiteral("Datenintegrität für [") + T + QStringLiteral("] ") + QStringLiteral("wird geprüft."));
    ProcessMessages();
    TDataIntegrity Integrity(Data, Settings.DatenPfad);
    Integrity.ShowPath = [this](const QString& Text) {
        lblPath->setText(Text);
        if (!Text.isEmpty())
            ProcessMessages();
    };
    Integrity.Progress = [this](int Position, int Maximum) {
        pBar1->setRange(0, Maximum);
        pBar1->setValue(Position);
    };
    const TOrphanResult Orphans = Integrity.CheckDataIntegrity(T);
    ShowStatus(Orphans.Status);
    if (!Orphans.Error.isEmpty())
        ++RunFailures;
}

void TdlgPdxRepair::btnIndexCreateClick()
{
    if (!CheckExclusiveAccess(Lock(), false))
        return;
    if (!BeginWork())
        return;
    Panel2->show();
    const bool CheckConsist = chbCheckConsist->isChecked();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        // The inner block ends the work and restores the cursor before the summary is written, and
        // does so also when a rebuild throws.
        TFinally Done{[this] {
            QApplication::restoreOverrideCursor();
            EndWork();
        }};
        tblRep.Close();
        RunFailures = 0;
        IndexFailures.clear();
        pBar->setRange(0, DstList->count());
        pBar->setValue(0);
        // Entry 0 is handled each time, and ExcludeBtnClick must take the entry selected by
        // SetItem out of DstList. If it stayed there, the loop would not end.
        while (DstList->count() > 0) {
            SetItem(DstList, 0);
            const QString T = DstList->item(0)->text();
            ShowStatus(QStringLiteral("Indizes für [") + T + QStringLiteral("] ") + QStringLiteral("werden neu erstellt."));
            ProcessMessages();
            RebuildTableIndexes(T, CheckConsist);
            LabPassFor(T, [&](const QString& Folder) {
                ShowStatus(QStringLiteral("Indizes für (") + Folder + QStringLiteral(") [") + T + QStringLiteral("] ") +
                           QStringLiteral("werden neu erstellt."));
                ProcessMessages();
                RebuildTableIndexes(T, CheckConsist);
            });
            pBar->setValue(pBar->value() + 1);
            ExcludeBtnClick();
        }
    }
    // DstList is empty by now, but the maximum of pBar still holds the number of tables picked.
    // With 5 picked and 2 failed the line reads "(2) von (5)", so the range may be reset only
    // after this.
    if (IndexFailures.isEmpty())
        ShowStatus(QStringLiteral("Indizes für (") + QString::number(pBar->maximum()) + QStringLiteral(") ") +
                   QStringLiteral("angewählte Tabellen wurden neu erstellt"));
    else
        ShowStatus(QStringLiteral("Indizes für (") + QString::number(IndexFailures.size()) + QStringLiteral(") von (") +
                   QString::number(pBar->maximum()) + QStringLiteral(") ") +
                   QStringLiteral("angewählten Tabellen konnten nicht neu erstellt werden"));
    MessageBeep(TBeepKind::Warning);
    pBar->setRange(0, 100);
    pBar->setValue(100);
    Panel2->hide();
}
