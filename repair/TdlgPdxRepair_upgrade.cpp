// The repair window's data upgrade: the window's controls show what
// TDataUpgrade does.
#include "repair/TdlgPdxRepair.h"

#include "core/TSettings.h"
#include "lib/jximports/controls/JXLabel.h"
#include "platform/engine/TDatabase.h"
#include "repair/DataUpgrade.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>

namespace {

// The callbacks hold Window by reference, so the upgrade must not outlive the window. Both callers
// keep it as a local variable.
void Wire(TDataUpgrade& Upgrade, TdlgPdxRepair& Window)
{
    Upgrade.Status = Window.sb->currentMessage();
    Upgrade.ShowStatus = [&Window](const QString& Text) { Window.sb->showMessage(Text); };
    Upgrade.ShowLabel = [&Window](const QString& Text) { Window.lblPath->setText(Text); };
    Upgrade.Progress = [&Window](int Position, int Maximum) {
        // A negative maximum becomes 0, and the position is held to the maximum: 12 of 10 shows as
        // 10.
        Window.pBar1->setRange(0, std::max(Maximum, 0));
        Window.pBar1->setValue(std::min(Position, std::max(Maximum, 0)));
    };
    Upgrade.ProcessMessages = [] { QCoreApplication::processEvents(); };
    Upgrade.ProgramPath = Settings.ProgramPath;
    Upgrade.VoucherCount = Window.RememberedVoucherCount;
    Upgrade.LabPass = Window.LabPass;
    Upgrade.MainDataPath = Settings.DatenPfad;
}

}  // namespace

void TdlgPdxRepair::UpgradeTableData(TTable& Definition)
{
    tblOri.Close();
    tblOri.SetTableName(Definition.TableName());
    Definition.Close();
    TDataUpgrade Upgrade(Data);
    Wire(Upgrade, *this);
    // The destructor hands the voucher count and a failure back to the window, also when the
    // upgrade throws. KeepState is declared after Upgrade and so destroyed first, while U still
    // refers to a living object.
    struct Keep {
        TdlgPdxRepair& W;
        TDataUpgrade& U;
        QString T;
        ~Keep()
        {
            W.RememberedVoucherCount = U.VoucherCount;
            if (U.Failed)
                W.MarkFailed(T);
        }
    } KeepState{*this, Upgrade, Definition.TableName()};
    // This table is done anew; a failure of another table still counts.
    MarkMended(Definition.TableName());
    // The flag is worked out from the names still listed, so it must follow MarkMended.
    TableFailed = !FailedTables.isEmpty();
    // The batch table reads the articles; it is opened again when needed.
    if (Definition.TableName().compare(QLatin1String("ARTIKEL.DB"), Qt::CaseInsensitive) == 0)
        tblChargen.Close();
    Upgrade.UpgradeTableData(Definition.TableName(), Definition.FieldDefs, Definition.IndexDefs);
}

// An exception from the rebuild passes to the caller, and the closing status line is then not
// written.
void TdlgPdxRepair::RebuildVoucherSearchTableNow()
{
    TDataUpgrade Upgrade(Data);
    Wire(Upgrade, *this);
    if (!Data.Connected())
        Data.Open();
    Upgrade.RebuildVoucherSearchTable();
    ShowStatus(QStringLiteral("Tabelle [BELEG2.DB] ") + QStringLiteral("rekonstruiert"));
}
