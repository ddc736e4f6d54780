/*
 * Points the program's folder roots and environment variables at one temporary tree for the life
 * of a TempTree, and holds the polling and file helpers of the tests. The constructor creates the
 * folders before it names them anywhere; SetEnv keeps the first value of each variable in Saved,
 * from which the destructor restores it. Dir is destroyed after the destructor's body, so the
 * folders go last.
 */
#include "tests/support/TempTree.h"

#include "platform/os/Roots.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

TempTree::TempTree()
{
    if (!Dir.isValid())
        return;
    for (const QString& Sub : {ProgramDir(), WindowsDir(), ConfigDir(), TempDir(), DataDir(), HomeDir(),
                               Path(QStringLiteral("xdgconfig")), Path(QStringLiteral("runtime"))})
        QDir().mkpath(Sub);
    QFile::setPermissions(TempDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // XDG_RUNTIME_DIR has to be open to its owner only, mode 0700.
    QFile::setPermissions(Path(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SetEnv("QUORBEL_PROGRAM_DIR", ProgramDir());
    SetEnv("QUORBEL_WINDOWS_DIR", WindowsDir());
    SetEnv("QUORBEL_CONFIG_DIR", ConfigDir());
    SetEnv("QUORBEL_TEMP_DIR", TempDir());
    SetEnv("HOME", HomeDir());
    SetEnv("XDG_CONFIG_HOME", Path(QStringLiteral("xdgconfig")));
    SetEnv("XDG_RUNTIME_DIR", Path(QStringLiteral("runtime")));
    ::SetProgramDir(ProgramDir());
    ::SetWindowsDir(WindowsDir());
    ::SetConfigDir(ConfigDir());
    ::SetTempDir(TempDir());
}

TempTree::~TempTree()
{
    ::SetProgramDir(QString());
    ::SetWindowsDir(QString());
    ::SetConfigDir(QString());
    ::SetTempDir(QString());
    for (auto& [Name, Value] : Saved) {
        if (Value)
            qputenv(Name.c_str(), *Value);
        else
            qunsetenv(Name.c_str());
    }
}

void TempTree::SetEnv(const char* Name, const QString& Value)
{
    // Only the first call for a name saves: a second would record the test's own value. nullopt
    // means the variable was unset, which is not the same as empty.
    if (!Saved.count(Name))
        Saved[Name] = qEnvironmentVariableIsSet(Name) ? std::optional<QByteArray>(qgetenv(Name)) : std::nullopt;
    qputenv(Name, Value.toLocal8Bit());
}

bool WaitUntil(const std::function<bool()>& Condition, int TimeoutMs)
{
    QDeadlineTimer Deadline(TimeoutMs);
    // The condition is tested before the deadline, so it gets one try even with a TimeoutMs of 0.
    while (!Condition()) {
        if (Deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);  // a poll interval, not a wait for an outcome
    }
    return true;
}

QByteArray ReadFileBytes(const QString& Path)
{
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly))
        return {};
    return F.readAll();
}

void WriteFileBytes(const QString& Path, const QByteArray& Bytes)
{
    QFile F(Path);
    if (F.open(QIODevice::WriteOnly | QIODevice::Truncate))
        F.write(Bytes);
}
