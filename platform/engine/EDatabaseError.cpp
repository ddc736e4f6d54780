/*
 * Raises the engine's exception and writes swallowed ones to the log as warnings.
 */
#include "platform/engine/EDatabaseError.h"

#include <QtGlobal>

#include <exception>

void DatabaseError(const QString& Msg, TDbErrorKind Kind)
{
    throw EDatabaseError(Msg, Kind);
}

void LogSwallowedError(const QString& Where) noexcept
{
    try {
        // Rethrows the exception being handled to learn its type; with none in handling, this
        // would end the program.
        throw;
    } catch (const std::exception& E) {
        qWarning("%s: %s", qPrintable(Where), E.what());
    } catch (...) {
        qWarning("%s: unbekannter Fehler", qPrintable(Where));
    }
}
