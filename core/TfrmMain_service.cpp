// The host window's service operations: the factory catalogue, the
// laboratory communication module, new mail, and the application's help.
#include "core/TfrmMain.h"

#include "core/PrGlobal.h"
#include "core/TExclusiveAccess.h"
#include "core/TWerksvorgaben.h"
#include "core/TdlgFileCopyProgress.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "platform/automation/OleAutomation.h"
#include "platform/help/HelpKeyFilter.h"
#include "platform/help/HelpService.h"
#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"

#include <QApplication>
#include <QDir>

namespace {
// Carries out operations the host window offers outside the plan screen. Restoring the factory
// data first makes this process let go of the data folder, then takes the exclusive lock through a
// separate database connection and holds it while the data are restored. Laboratory communication
// keeps one automation object and reuses it while it still answers. Help requests from the key
// filter and from message boxes meet in one free function, which also works without a host window.
const QChar CR(13);
const QString OtherStationsText = QStringLiteral(
    "Die Werksvorgaben können nicht wiederhergestellt werden, solange an einem anderen Arbeitsplatz mit dem "
    "Programm gearbeitet wird.");

// The lock table of the data folder, opened through a database of its own
// while the host window's databases are closed.
struct TFactoryGuard {
    TDatabase Database;
    TTable Zugriff;
    TExclusiveAccess Access;
    TFactoryGuard()
    {
        // The table finds this connection through the shared database name, so both strings must
        // stay the same.
        Database.SetDatabaseName(QStringLiteral("WerksvorgabenZugriff"));
        Database.SetDirectory(Settings.DatenPfad);
        Database.Open();
        Zugriff.SetDatabaseName(QStringLiteral("WerksvorgabenZugriff"));
        Zugriff.SetTableName(LockTableName);
        Access = AcquireExclusiveAccess(Zugriff, false);
    }
    ~TFactoryGuard()
    {
        // The lock is given up while its table is still open, in reverse order of the constructor.
        Access.Release();
        Zugriff.Close();
    }
};
}  // namespace

void TfrmMain::RestoreFactoryCatalog()
{
    // The plan screen and the catalogue module go before the databases are closed, since they work
    // on the same tables.
    ReleasePlanScreen();
    try {
        QCoreApplication::processEvents();
        CloseDatabases();
        QCoreApplication::processEvents();
    } catch (const std::exception&) {
    }
    // A constructor that throws leaves this pointer null, which is handled below like a refused
    // lock. Declared before the restore objects, the guard outlives them and keeps the lock until
    // the function returns.
    std::unique_ptr<TFactoryGuard> Guard;
    try {
        Guard = std::make_unique<TFactoryGuard>();
    } catch (const std::exception&) {
    }
    if (!Guard || !Guard->Access) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(OtherStationsText, mtWarning, mbOK);
        return;
    }
    TWerksvorgaben Werk(Settings.DatenPfad);
    TdlgFileCopyProgress Progress;
    Progress.Start(static_cast<int>(Werk.Entries().size()), QStringLiteral("Werksvorgaben werden wiederhergestellt..."));
    Werk.OnStep = [&Progress](const QString& Name) { Progress.Progress(-1, Name); };
    const bool Ok = Werk.Restore();
    Progress.Finish();
    if (!Ok)
        MessageDlg(QStringLiteral("Die Werksvorgaben konnten nicht wiederhergestellt werden.") + CR + Werk.Fehler,
                   mtError, mbOK);
}

bool TfrmMain::StartLabCommunication()
{
    if (LabCommObject) {
        try {
            // The answer is discarded; the call only probes whether the object still responds. If
            // it throws, the stale object is dropped and a new one is created below.
            LabCommObject->Invoke(QStringLiteral("Busy"));
        } catch (const std::exception&) {
            LabCommObject.reset();
        }
    }
    if (LabCommObject)
        return true;
    const QString Folder =
        TIniFile(KalvorIniFileName()).ReadString(QStringLiteral("TESSALY"), QStringLiteral("PfadTessaly"), QString());
    if (Folder.trimmed().isEmpty())
        return false;
    // Either program in the configured folder is enough to go on.
    if (!FileExistsNoCase(JoinPath(Folder, QStringLiteral("Dramsel.exe"))) &&
        !FileExistsNoCase(JoinPath(Folder, QStringLiteral("Tessaly.exe"))))
        return false;
    try {
        LabCommObject = OleAutomation().CreateOleObject(QStringLiteral("tessaly.clapp"));
    } catch (const std::exception&) {
        LabCommObject.reset();
    }
    return LabCommObject != nullptr;
}

void TfrmMain::EMailNewMail()
{
    try {
        ShowMessage(QStringLiteral("Sie haben neue Nachrichten erhalten !"));
    } catch (const std::exception&) {
    }
}

bool TfrmMain::ApplicationHelp(int /*Command*/, int Data, bool& CallHelp)
{
    if (Data == 9999) {
        HelpService().ShowContents();
        CallHelp = false;
        return true;
    }
    CallHelp = true;
    return true;
}

void ApplicationHelpRequest(int HelpContext)
{
    // Without a host window, context 43 leaves this true and its topic is shown, while 9999 opens
    // the contents and clears it, so no second help call follows.
    bool CallHelp = true;
    if (frmMain)
        frmMain->ApplicationHelp(HELP_CONTEXT, HelpContext, CallHelp);
    else if (HelpContext == 9999) {
        HelpService().ShowContents();
        CallHelp = false;
    }
    if (CallHelp)
        HelpService().ShowContext(HelpContext);
}

void TfrmMain::InstallHelp()
{
    HelpService().SetHelpFile(Settings.HelpFile);
    HelpKeys = new THelpKeyFilter([](int HelpContext) {
        ApplicationHelpRequest(HelpContext);
        return true;
    });
    qApp->installEventFilter(HelpKeys);
    SetMsgHelpHandler([](int HelpContext) { ApplicationHelpRequest(HelpContext); });
    if (EMail)
        EMail->OnNewMail = [this](TKalvorMail&) { EMailNewMail(); };
}

void TfrmMain::RemoveHelp()
{
    // The handler is cleared first, so message boxes stop using it; deleting the filter also takes
    // it off the application, as Qt does for a destroyed event filter.
    SetMsgHelpHandler(nullptr);
    delete HelpKeys;
    HelpKeys = nullptr;
}
