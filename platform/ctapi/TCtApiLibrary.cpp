/*
 * Binds a CT-API driver at run time and passes calls through to it. The constructor either ends
 * with Handle and the three function pointers set, or with Handle null and a reason in Error. Each
 * call tests Handle alone, so Handle must not be set before the three pointers are known to be
 * good.
 */
#include "platform/ctapi/TCtApiLibrary.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

#include <vector>

TCtApiLibrary::TCtApiLibrary(const QString& FileName) : Name(FileName)
{
    if (FileName.isEmpty()) {
        Error = QStringLiteral("Kein Treiber angegeben");
        return;
    }
    // A relative path with a folder would be taken from the working folder,
    // where anybody may have put a library of that name.
    if (FileName.contains(QLatin1Char('/')) && !QDir::isAbsolutePath(FileName)) {
        Error = QStringLiteral("Kein absoluter Pfad: ") + FileName;
        return;
    }
    // RTLD_NOW resolves the driver's own undefined functions here, so a broken driver fails at
    // loading and not in the middle of a card command. RTLD_LOCAL keeps its names from serving
    // libraries loaded later.
    void* Lib = dlopen(QFile::encodeName(FileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!Lib) {
        const char* Text = dlerror();
        Error = Text ? QString::fromLocal8Bit(Text) : FileName;
        return;
    }
    auto Symbol = [&](const char* Symbol) -> void* {
        void* Found = dlsym(Lib, Symbol);
        // The first name not found stays in Error: if CT_data and CT_close both lack, the text
        // names CT_data.
        if (!Found && Error.isEmpty())
            Error = QStringLiteral("Funktion fehlt: ") + QString::fromLatin1(Symbol);
        return Found;
    };
    Init = reinterpret_cast<InitFn>(Symbol("CT_init"));
    Data = reinterpret_cast<DataFn>(Symbol("CT_data"));
    Close = reinterpret_cast<CloseFn>(Symbol("CT_close"));
    if (!Init || !Data || !Close) {
        Init = nullptr;
        Data = nullptr;
        Close = nullptr;
        dlclose(Lib);
        return;
    }
    Handle = Lib;
}

TCtApiLibrary::~TCtApiLibrary()
{
    if (Handle)
        dlclose(Handle);
}

std::int8_t TCtApiLibrary::CT_init(std::uint16_t Ctn, std::uint16_t Pn)
{
    if (!Handle)
        return CtErrInvalid;
    return static_cast<std::int8_t>(Init(Ctn, Pn));
}

std::int8_t TCtApiLibrary::CT_data(std::uint16_t Ctn, std::uint8_t& Dad, std::uint8_t& Sad, std::uint16_t LenC,
                                   const std::uint8_t* Command, std::uint16_t& LenR, std::uint8_t* Response)
{
    if (!Handle)
        return CtErrInvalid;
    // The interface takes the command through a non-const pointer; a driver
    // that writes into it must not reach the caller's bytes.
    std::vector<unsigned char> Copy(Command, Command + LenC);
    // In and out values go through locals of the driver's own types and are copied back whatever
    // the result.
    unsigned char D = Dad, S = Sad;
    unsigned short L = LenR;
    const auto Result = static_cast<std::int8_t>(Data(Ctn, &D, &S, LenC, Copy.data(), &L, Response));
    Dad = D;
    Sad = S;
    LenR = L;
    return Result;
}

std::int8_t TCtApiLibrary::CT_close(std::uint16_t Ctn)
{
    if (!Handle)
        return CtErrInvalid;
    return static_cast<std::int8_t>(Close(Ctn));
}
