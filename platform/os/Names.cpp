/*
 * Answers both names from three sources in order: the name set in process, then the environment
 * variable, then the system. Nothing is cached, so a changed override counts from the next call.
 */
#include "platform/os/Names.h"

#include <QByteArray>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

QString& ComputerOverride()
{
    static QString Name;
    return Name;
}

QString& UserOverride()
{
    static QString Name;
    return Name;
}

QString FirstSet(const QString& Override, const char* Env)
{
    return Override.isEmpty() ? qEnvironmentVariable(Env) : Override;
}

}  // namespace

QString GetComputerName()
{
    QString Name = FirstSet(ComputerOverride(), "QUORBEL_COMPUTER_NAME");
    if (!Name.isEmpty())
        return Name;
    char Host[256] = {};
    // The buffer is zeroed and its last byte kept back, so even a truncated name ends in a zero.
    gethostname(Host, sizeof Host - 1);
    // Keeps what stands before the first dot: "pc7.example.org" gives "PC7".
    return QString::fromLocal8Bit(Host).section(QLatin1Char('.'), 0, 0).toUpper();
}

QString GetUserName()
{
    QString Name = FirstSet(UserOverride(), "QUORBEL_USER_NAME");
    if (!Name.isEmpty())
        return Name;
    std::vector<char> Buf(16384);
    passwd Entry{};
    passwd* Found = nullptr;
    // A user without an entry also returns 0, so Found must be tested too.
    if (getpwuid_r(getuid(), &Entry, Buf.data(), Buf.size(), &Found) == 0 && Found)
        return QString::fromLocal8Bit(Found->pw_name);
    return qEnvironmentVariable("LOGNAME", qEnvironmentVariable("USER"));
}

void SetComputerNameForTests(const QString& Name)
{
    ComputerOverride() = Name;
}

void SetUserNameForTests(const QString& Name)
{
    UserOverride() = Name;
}
