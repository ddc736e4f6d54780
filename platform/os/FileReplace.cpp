/*
 * Renames through the error_code overload, so a failed rename comes back as false, not as an
 * exception.
 */
#include "platform/os/FileReplace.h"

#include <QFile>

#include <filesystem>
#include <system_error>

bool ReplaceFileByRename(const QString& From, const QString& To)
{
    std::error_code Error;
    std::filesystem::rename(QFile::encodeName(From).constData(), QFile::encodeName(To).constData(), Error);
    return !Error;
}
