/*
 * Lowers the soft limit on open files to 2048 if it is higher, opens /dev/null until that fails,
 * then closes Free of the handles again; the destructor closes the rest and restores the limit.
 */
#include "tests/support/FdExhaustion.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

FdExhaustion::FdExhaustion(int Free)
{
    // A small limit keeps the filling quick; the process holds far fewer.
    rlimit Limit{};
    if (::getrlimit(RLIMIT_NOFILE, &Limit) != 0)
        return;
    FOldSoftLimit = Limit.rlim_cur;
    if (Limit.rlim_cur > 2048) {
        Limit.rlim_cur = 2048;
        if (::setrlimit(RLIMIT_NOFILE, &Limit) != 0)
            return;
        FLimitChanged = true;
    }
    for (;;) {
        int Fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (Fd < 0) {
            // Only EMFILE, the process's own limit, counts; with Free 3, at least three handles
            // must be held to give three back.
            FValid = errno == EMFILE && int(FHeld.size()) >= Free;
            break;
        }
        FHeld.push_back(Fd);
    }
    for (int I = 0; I < Free && !FHeld.empty(); ++I) {
        ::close(FHeld.back());
        FHeld.pop_back();
    }
}

FdExhaustion::~FdExhaustion()
{
    for (int Fd : FHeld)
        ::close(Fd);
    if (FLimitChanged) {
        rlimit Limit{};
        ::getrlimit(RLIMIT_NOFILE, &Limit);
        Limit.rlim_cur = FOldSoftLimit;
        ::setrlimit(RLIMIT_NOFILE, &Limit);
    }
}
