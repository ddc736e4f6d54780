/*
 * Keeps the override in a function-local static that is read on each lookup, so a change takes
 * effect at the next call.
 */
#include "plan/Werksdaten.h"

#include "platform/os/FileNames.h"

#include <QCoreApplication>

namespace {
QString& Gesetzt()
{
    static QString Ordner;
    return Ordner;
}
}  // namespace

QString WerksdatenOrdner()
{
    if (!Gesetzt().isEmpty())
        return Gesetzt();
    return JoinPath(QCoreApplication::applicationDirPath(), QStringLiteral("data"));
}

void SetWerksdatenOrdner(const QString& Ordner)
{
    Gesetzt() = Ordner;
}
