#pragma once
// SANE takes its configuration folder from SANE_CONFIG_DIR once per process
// and keeps it; the files in it are read again at every start of the
// library. So all tests of a process write their dll.conf and test.conf into
// the one folder named here (in the build tree, per process). The test main
// names it, with no backend, before the first test, so that no window that
// starts the library early fixes the machine's own folder for the process.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

// The folder goes when the process ends.
inline QString SaneKonfigOrdner()
{
    static const struct TOrdner {
        QString Pfad = QDir(QCoreApplication::applicationDirPath())
                           .absoluteFilePath(QStringLiteral("../sane-%1").arg(QCoreApplication::applicationPid()));
        TOrdner()
        {
            QDir().mkpath(Pfad);
            qputenv("SANE_CONFIG_DIR", QDir::toNativeSeparators(Pfad).toLocal8Bit());
        }
        ~TOrdner() { QDir(Pfad).removeRecursively(); }
    } Ordner;
    return Ordner.Pfad;
}

// Writes the backend list and the test backend's options; an empty list
// leaves no backend.
inline bool SaneKonfigurieren(const QByteArray& Backends, const QByteArray& Test = {})
{
    const QString Ordner = SaneKonfigOrdner();
    QFile Dll(Ordner + QStringLiteral("/dll.conf"));
    QFile T(Ordner + QStringLiteral("/test.conf"));
    if (!Dll.open(QIODevice::WriteOnly) || !T.open(QIODevice::WriteOnly))
        return false;
    return Dll.write(Backends) == Backends.size() && T.write(Test) == Test.size();
}
