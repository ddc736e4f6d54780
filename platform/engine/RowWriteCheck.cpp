#include "platform/engine/RowWriteCheck.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <utility>

namespace {
TRowWriteCheck& Current()
{
    static TRowWriteCheck Check;
    return Check;
}

bool Raise = false;

QString Demangled(const char* Name)
{
    int Status = 0;
    char* Readable = abi::__cxa_demangle(Name, nullptr, nullptr, &Status);
    const QString Text = QString::fromLatin1(Status == 0 && Readable ? Readable : Name);
    std::free(Readable);
    return Text;
}

// Frames of the engine, the standard library and the check itself, which
// only pass the write on.
bool Durchreichend(const QString& Name)
{
    for (const char* Teil : {"TDataSet::", "TTable::", "TTempTable::", "TBelegTable::", "ModifyRows", "WriteInOnePass",
                             "CheckRowWrite", "RowWriteCaller", "std::", "PlanGrenze", "Grenze"})
        if (Name.contains(QLatin1String(Teil)))
            return true;
    return false;
}
}  // namespace

TRowWriteCheck SetRowWriteCheck(TRowWriteCheck Check)
{
    return std::exchange(Current(), std::move(Check));
}

void CheckRowWrite(const TRowWrite& Write)
{
    if (const TRowWriteCheck& Check = Current())
        Check(Write);
}

bool RowWriteChecksRaise()
{
    return Raise;
}

void SetRowWriteChecksRaise(bool Value)
{
    Raise = Value;
}

QString RowWriteCaller()
{
    void* Frames[48];
    const int Count = backtrace(Frames, 48);
    for (int i = 1; i < Count; ++i) {
        Dl_info Info{};
        if (!dladdr(Frames[i], &Info) || !Info.dli_sname)
            continue;
        const QString Name = Demangled(Info.dli_sname);
        // A function of file scope has no exported name: the nearest one
        // before it is named, and the offset tells how far it lies.
        if (!Durchreichend(Name))
            return Name + QStringLiteral("+0x%1").arg(static_cast<const char*>(Frames[i]) -
                                                       static_cast<const char*>(Info.dli_saddr), 0, 16);
    }
    return QStringLiteral("unbekannt");
}
