/*
 * Returns the version macro the build defines, as a QString.
 */
#include "platform/os/Version.h"

QString ProgramVersion()
{
    return QStringLiteral(QUORBEL_VERSION);
}
