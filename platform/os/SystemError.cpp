#include "platform/os/SystemError.h"

#include <cerrno>
#include <cstring>

// glibc's XSI variant: unlike the GNU one it reports an unknown code as a
// failure instead of inventing "Unknown error".
extern "C" int __xpg_strerror_r(int Errnum, char* Buf, size_t Buflen);

int SystemErrorText(int Code, QString& Text)
{
    char Buf[1024] = {};
    int Rc = __xpg_strerror_r(Code, Buf, sizeof Buf);
    if (Rc != 0) {
        Text.clear();
        return Rc > 0 ? Rc : errno;
    }
    Text = QString::fromLocal8Bit(Buf);
    return 0;
}
