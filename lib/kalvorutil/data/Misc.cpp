/*
 * Turns a system error number into text, or into a sentence with both numbers when the lookup
 * fails; the buffer form builds on the string form.
 */
#include "lib/kalvorutil/data/Misc.h"

#include "platform/os/SystemError.h"

#include <cstring>

QString FormatLastError(int Code)
{
    QString Text;
    int Failure = SystemErrorText(Code, Text);
    if (Failure == 0)
        return Text;
    return QStringLiteral("FormatMessage failed on error %1 for the following reason: %2").arg(Code).arg(Failure);
}

const char* FormatLastError(int Code, char* Buffer, int Size)
{
    if (!Buffer || Size < 1)
        return nullptr;
    QByteArray Text = FormatLastError(Code).toLocal8Bit();
    // One byte is kept for the terminating zero, so a Size of 10 takes at most 9 bytes of text.
    size_t Count = std::min(size_t(Text.size()), size_t(Size) - 1);
    std::memcpy(Buffer, Text.constData(), Count);
    Buffer[Count] = '\0';
    return Buffer;
}
