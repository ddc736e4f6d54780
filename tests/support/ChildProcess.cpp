/*
 * Runs a test binary as a child process and talks with it line by line over its standard streams.
 * Entry points register themselves by name during static initialisation; Start passes the switch,
 * the entry name and the arguments, and RunChild in the new process looks the name up and calls
 * it. The parent's reads go through Pending, which keeps bytes that arrived beyond the line last
 * returned. Start must come before the other calls on the object, since it creates the QProcess
 * they use.
 */
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

QMap<QString, ChildEntry>& Entries()
{
    // Local to the function, so the map exists as soon as the first registrar runs, whatever order
    // the source files are initialised in.
    static QMap<QString, ChildEntry> M;
    return M;
}

}  // namespace

ChildRegistrar::ChildRegistrar(const char* Name, ChildEntry Entry)
{
    Entries().insert(QString::fromLatin1(Name), Entry);
}

void ChildSay(const QString& Line)
{
    std::fputs((Line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString ChildHear()
{
    std::string Line;
    if (!std::getline(std::cin, Line))
        return QString();
    return QString::fromStdString(Line);
}

int ChildProcess::RunChild(int argc, char** argv)
{
    // Start puts the switch in argv[1] and the entry name in argv[2]; the caller must have made
    // sure that argv[2] exists.
    QString Name = QString::fromLocal8Bit(argv[2]);
    auto It = Entries().constFind(Name);
    if (It == Entries().constEnd()) {
        std::fprintf(stderr, "unknown child entry %s\n", argv[2]);
        return 125;
    }
    QStringList Args;
    for (int i = 3; i < argc; ++i)
        Args << QString::fromLocal8Bit(argv[i]);
    return It.value()(Args);
}

ChildProcess::ChildProcess() = default;

ChildProcess::~ChildProcess()
{
    if (Proc && Proc->state() != QProcess::NotRunning)
        Kill();
}

bool ChildProcess::Start(const QString& Entry, const QStringList& Args, const QString& Program)
{
    Proc = std::make_unique<QProcess>();
    Proc->setProcessChannelMode(QProcess::SeparateChannels);
    Proc->start(Program.isEmpty() ? QCoreApplication::applicationFilePath() : Program,
                QStringList{QString::fromLatin1(ChildSwitch), Entry} + Args);
    return Proc->waitForStarted(10000);
}

void ChildProcess::WriteLine(const QString& Line)
{
    Proc->write((Line + QLatin1Char('\n')).toUtf8());
    Proc->waitForBytesWritten(5000);
}

void ChildProcess::CloseInput()
{
    Proc->closeWriteChannel();
}

QString ChildProcess::ReadLine(int TimeoutMs, bool* TimedOut)
{
    QDeadlineTimer Deadline(TimeoutMs);
    if (TimedOut)
        *TimedOut = false;
    for (;;) {
        int Nl = Pending.indexOf('\n');
        if (Nl >= 0) {
            QString Line = QString::fromUtf8(Pending.left(Nl));
            Pending.remove(0, Nl + 1);
            if (Line.endsWith(QLatin1Char('\r')))
                Line.chop(1);
            return Line;
        }
        if (Proc->bytesAvailable() > 0) {
            Pending += Proc->readAllStandardOutput();
            continue;
        }
        // Checked only after Pending and the pipe gave no full line, so lines written just before
        // the exit are still delivered.
        if (Proc->state() == QProcess::NotRunning)
            return QString();
        if (Deadline.hasExpired()) {
            if (TimedOut)
                *TimedOut = true;
            return QString();
        }
        Proc->waitForReadyRead(static_cast<int>(qMax<qint64>(1, Deadline.remainingTime())));
    }
}

bool ChildProcess::WaitForLine(const QString& Expected, int TimeoutMs)
{
    QDeadlineTimer Deadline(TimeoutMs);
    while (!Deadline.hasExpired()) {
        bool TimedOut = false;
        QString Line = ReadLine(static_cast<int>(qMax<qint64>(1, Deadline.remainingTime())), &TimedOut);
        if (Line == Expected)
            return true;
        // A blank line of output is empty too, so the wait ends early only when the process is
        // gone and nothing is pending.
        if (!TimedOut && Line.isEmpty() && Proc->state() == QProcess::NotRunning && Pending.isEmpty())
            return false;
    }
    return false;
}

bool ChildProcess::WaitForExit(int TimeoutMs)
{
    if (Proc->state() == QProcess::NotRunning)
        return true;
    return Proc->waitForFinished(TimeoutMs);
}

void ChildProcess::Kill()
{
    Proc->kill();
    Proc->waitForFinished(10000);
}

int ChildProcess::ExitCode() const
{
    return Proc->exitCode();
}

bool ChildProcess::Crashed() const
{
    return Proc->exitStatus() == QProcess::CrashExit;
}

QString ChildProcess::StandardError()
{
    return QString::fromUtf8(Proc->readAllStandardError());
}
