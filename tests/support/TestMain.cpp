// The one main of every test executable: the program's German locale on a
// machine whose own language is the C locale, a fixed time zone,
// the offscreen platform, the program's application object, a home folder of
// its own, the scripted responder that answers every message box, no mouse
// button held from one test into the next, a scanner configuration of its own
// with no backend, the child entry points that process tests start, and row
// writes the program would only log (a write beside the plan's working copy)
// raised.
#include "lib/jximports/controls/TApplication.h"
#include "platform/engine/RowWriteCheck.h"
#include "platform/os/GermanLocale.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"
#include "tests/support/SaneKonfig.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Nothing a test does may reach the real home folder, autostart files or a
// running program's single-instance socket.
void IsolateHome(const QString& Dir)
{
    for (const char* Sub : {"home", "config", "runtime"})
        QDir().mkpath(Dir + QLatin1Char('/') + QLatin1String(Sub));
    qputenv("HOME", (Dir + QStringLiteral("/home")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (Dir + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (Dir + QStringLiteral("/runtime")).toLocal8Bit());
    QFile::setPermissions(Dir + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// QTest keeps one record of the buttons it pressed for the whole process and
// sends it with every later mouse event. A test that presses a button and
// never lets it go (a list that closes on the press) would leave it held for
// the tests after it: a click sent through the window system then arrives
// with that button still down and does not reach its button.
class MouseButtonsListener : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { QTestPrivate::qtestMouseButtons = Qt::NoButton; }
};

}  // namespace

// A test executable may name the offscreen platform with options (a screen
// of a given size) by defining this function.
extern const char* TestPlatform() __attribute__((weak));

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", TestPlatform ? TestPlatform() : "offscreen");
    qputenv("TZ", "Europe/Berlin");
    qputenv("LC_ALL", "C.UTF-8");
    tzset();

    // A child started by ChildProcess keeps the environment its parent gave it.
    bool IsChild = argc >= 3 && std::string(argv[1]) == ChildProcess::ChildSwitch;

    std::unique_ptr<QTemporaryDir> Home;
    if (!IsChild && qEnvironmentVariableIsEmpty("QUORBEL_TEST_KEEP_HOME")) {
        Home = std::make_unique<QTemporaryDir>();
        IsolateHome(Home->path());
    }

    // The program's application object: what a handler lets escape is shown, not fatal.
    GermanLocaleBeforeTheApplication();
    TApplication App(argc, argv);
    GermanLocaleForTheApplication();

    // The scanner library reads its configuration folder once per process,
    // at its first start. A window that asks for a scanner driver while it
    // opens (the flyer) would otherwise fix the machine's folder for every
    // later test: its network backends search for seconds and find nothing,
    // and the backend a test writes is never read. No backend until a test
    // names one.
    if (!IsChild && !SaneKonfigurieren(""))
        return 1;

    // A child answers its boxes from QUORBEL_TEST_ANSWERS; without the file
    // an empty script stands in, so that a child never waits on a window.
    if (IsChild) {
        if (!GetMsgResponder())
            SetMsgResponder(&TestResponder());
        return ChildProcess::RunChild(argc, argv);
    }

    SetRowWriteChecksRaise(true);
    testing::InitGoogleTest(&argc, argv);
    InstallTestResponder();
    testing::UnitTest::GetInstance()->listeners().Append(new MouseButtonsListener);
    return RUN_ALL_TESTS();
}
