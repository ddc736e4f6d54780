#pragma once
// A CT-API driver library, loaded at run time by its file name and unloaded
// when this object goes. It counts as loaded only when all three functions
// were found: a library that lacks one is let go at once, and none of its
// functions is ever called (a half driver could open a terminal that nothing
// closes). Calls on a library that is not loaded answer CtErrInvalid.
//
// A name without "/" is searched by the dynamic loader (its own paths, never
// the working folder); a name with "/" must be an absolute path.
#include "platform/ctapi/CtApi.h"

#include <QString>

class TCtApiLibrary : public TCtApi {
public:
    explicit TCtApiLibrary(const QString& FileName);
    ~TCtApiLibrary() override;
    TCtApiLibrary(const TCtApiLibrary&) = delete;
    TCtApiLibrary& operator=(const TCtApiLibrary&) = delete;

    bool Loaded() const { return Handle != nullptr; }
    const QString& FileName() const { return Name; }
    // Why loading failed (the loader's text, or the missing function); empty when loaded.
    const QString& LoadError() const { return Error; }

    std::int8_t CT_init(std::uint16_t Ctn, std::uint16_t Pn) override;
    std::int8_t CT_data(std::uint16_t Ctn, std::uint8_t& Dad, std::uint8_t& Sad, std::uint16_t LenC,
                        const std::uint8_t* Command, std::uint16_t& LenR, std::uint8_t* Response) override;
    std::int8_t CT_close(std::uint16_t Ctn) override;

private:
    using InitFn = signed char (*)(unsigned short, unsigned short);
    using DataFn = signed char (*)(unsigned short, unsigned char*, unsigned char*, unsigned short, unsigned char*,
                                   unsigned short*, unsigned char*);
    using CloseFn = signed char (*)(unsigned short);

    QString Name;
    QString Error;
    void* Handle = nullptr;
    InitFn Init = nullptr;
    DataFn Data = nullptr;
    CloseFn Close = nullptr;
};
