/*
 * Replaces a picture's content, keeping the spelling under which an existing file is stored.
 */
#include "platform/imaging/PictureFile.h"

#include "platform/os/FileNames.h"
#include "platform/os/FileWrite.h"

void ReplacePictureFile(const QString& FileName, const QByteArray& Bytes)
{
    QString Target;
    WriteFileAtomically(FindFileNoCase(FileName, Target) ? Target : FileName, Bytes);
}
