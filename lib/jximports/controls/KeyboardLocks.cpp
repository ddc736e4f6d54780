/*
 * Reads the three lock indicators over a short-lived display connection. The first call loads the
 * X library and looks up its functions; later calls reuse that result and open just a new
 * connection. One failed lookup discards all three states, so a caller gets a complete answer or
 * none.
 */
#include "lib/jximports/controls/KeyboardLocks.h"

#include <dlfcn.h>

namespace {

// The few calls of the X library this needs, looked up at run time: the
// program runs where there is no X library as well.
struct TXLib {
    using TOpen = void* (*)(const char*);
    using TClose = int (*)(void*);
    using TAtom = unsigned long (*)(void*, const char*, int);
    using TNamedIndicator = int (*)(void*, unsigned long, int*, int*, void*, int*);
    TOpen OpenDisplay = nullptr;
    TClose CloseDisplay = nullptr;
    TAtom InternAtom = nullptr;
    TNamedIndicator GetNamedIndicator = nullptr;
    bool Ready = false;

    TXLib()
    {
        // The handle is not closed, since the pointers below lead into the loaded library.
        void* Lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!Lib)
            return;
        OpenDisplay = reinterpret_cast<TOpen>(dlsym(Lib, "XOpenDisplay"));
        CloseDisplay = reinterpret_cast<TClose>(dlsym(Lib, "XCloseDisplay"));
        InternAtom = reinterpret_cast<TAtom>(dlsym(Lib, "XInternAtom"));
        GetNamedIndicator = reinterpret_cast<TNamedIndicator>(dlsym(Lib, "XkbGetNamedIndicator"));
        Ready = OpenDisplay && CloseDisplay && InternAtom && GetNamedIndicator;
    }
};

const TXLib& XLib()
{
    static const TXLib Lib;
    return Lib;
}

}  // namespace

std::optional<TKeyboardLocks> KeyboardLocks()
{
    const TXLib& X = XLib();
    if (!X.Ready)
        return std::nullopt;
    void* Display = X.OpenDisplay(nullptr);
    if (!Display)
        return std::nullopt;
    bool Read = true;
    const auto On = [&](const char* Indicator) {
        int State = 0;
        // The 1 asks for an existing atom only: an indicator name unknown to the server gives 0
        // and fails the read instead of being created.
        const unsigned long Name = X.InternAtom(Display, Indicator, 1);
        if (!Name || !X.GetNamedIndicator(Display, Name, nullptr, &State, nullptr, nullptr))
            Read = false;
        return State != 0;
    };
    TKeyboardLocks Locks;
    Locks.CapsLock = On("Caps Lock");
    Locks.NumLock = On("Num Lock");
    Locks.ScrollLock = On("Scroll Lock");
    // Closed before the check, so a failed read leaves no connection open.
    X.CloseDisplay(Display);
    if (!Read)
        return std::nullopt;
    return Locks;
}
