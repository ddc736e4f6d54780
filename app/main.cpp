// The program's entry: the engine set-up, the update search and the private
// folder, then the host window, whose first activation runs the start.
#include "catalogue/UpdateAssistants.h"
#include "core/CommandLine.h"
#include "core/ExecutableName.h"
#include "core/PrintReport.h"
#include "core/StartupChecks.h"
#include "core/TfrmMain.h"
#include "documents/HostUebergabe.h"
#include "core/_InitBDE_.h"
#include "lib/jximports/controls/TApplication.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"
#include "lib/jximports/system/TJXOneInst.h"
#include "platform/os/GermanLocale.h"
#include "platform/os/Roots.h"
#include "platform/os/Version.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {
bool SetUpEngine(const TCommandLine& Line)
{
    if (Line.SkipEngineSetup)
        return true;
    const QString Ini = QStringLiteral("Daruze.ini");
    const QString Vorgaben = QStringLiteral("Vorgaben");
    if (!ReadIniBool(Ini, Vorgaben, QStringLiteral("initBDE")))
        return true;
    return InitBde(QString(), ReadIniString(Ini, Vorgaben, QStringLiteral("Datenpfad")));
}

// The offscreen platform, on which tests and unattended checks run the
// program, warns whenever a window's size limits change; the warning says
// nothing about the program, so only that one line is dropped.
QtMessageHandler PlatformHandler = nullptr;

void WithoutPlatformNoise(QtMsgType Type, const QMessageLogContext& Context, const QString& Text)
{
    if (Type == QtWarningMsg && Text == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    if (PlatformHandler)
        PlatformHandler(Type, Context, Text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(Type, Context, Text)));
}

// The host window connects the data folder as it is created; a folder that
// cannot be made or opened ends the start with the reason, before any event
// loop runs, instead of aborting the process without a word.
std::unique_ptr<TfrmMain> CreateHostWindow(const QStringList& Params)
{
    try {
        return std::make_unique<TfrmMain>(Params);
    } catch (const std::exception& Error) {
        const QChar CR(13);
        MessageBeep(TBeepKind::Warning);
        ShowMessage(QStringLiteral("Das Programm konnte nicht initialisiert werden. Der Fehler lautet:") + CR + CR +
                    QString::fromUtf8(Error.what()) + CR + CR + QStringLiteral("Das Programm wird jetzt beendet!"));
        return nullptr;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", ProgramVersion().toUtf8().constData());
            return 0;
        }
    }
    try {
        EnsureRuntimeDir();
    } catch (const Exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
        return 1;
    }
    PlatformHandler = qInstallMessageHandler(&WithoutPlatformNoise);
    GermanLocaleBeforeTheApplication();
    TApplication App(argc, argv);
    GermanLocaleForTheApplication();
    InstallGermanToolkitTexts();
    SetExecutableName(QString::fromLocal8Bit(argv[0]));
    // The file name names the private folder; the boxes show the edition's name.
    QCoreApplication::setApplicationName(ExecutableBaseName());
    SetApplicationTitle(EditionCaption());
    auto* Guard = new TJXOneInst;
    Guard->Message = QStringLiteral("Quorbel");
    Guard->Ready = false;  // the host's first activation sets it once the start is through
    Guard->Start();

    const QStringList Params = ProgramParameters();
    LoadBdeConfig();
    if (!ConfiguredDataFolderReady() || !SetUpEngine(ParseCommandLine(Params)) || !CheckNetworkUpdate()) {
        delete Guard;
        return 1;
    }
    SetupPrivateDir();

    CreatePrintObjects();
    std::unique_ptr<TfrmMain> Host = CreateHostWindow(Params);
    if (!Host) {
        FreePrintObjects();
        delete Guard;
        return 1;
    }
    frmMain = Host.get();
    WireGuard(*Guard, *Host);
    auto Zahl = std::make_unique<TdlgZahl>();
    dlgZahl = Zahl.get();
    Host->show();
    const int ExitCode = App.exec();
    dlgZahl = nullptr;
    Host.reset();
    FreePrintObjects();
    return ExitCode;
}
