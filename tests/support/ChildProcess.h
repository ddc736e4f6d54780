#pragma once
// Process tests: the test binary starts itself again with a named child entry
// point. The child talks to the parent through lines on stdin and stdout.
//
//   QUORBEL_CHILD_ENTRY(PostRows) { ... return 0; }   // Args: the child's arguments
//   ChildProcess c;
//   c.Start("PostRows", {"Daruze"});
//   QString line = c.ReadLine(5000);
//   c.Kill();
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

using ChildEntry = int (*)(const QStringList& Args);

struct ChildRegistrar {
    ChildRegistrar(const char* Name, ChildEntry Entry);
};

#define QUORBEL_CHILD_ENTRY(Name)                                          \
    static int Name##_ChildEntry(const QStringList& Args);                \
    static ChildRegistrar Name##_ChildRegistrar(#Name, &Name##_ChildEntry); \
    static int Name##_ChildEntry([[maybe_unused]] const QStringList& Args)

// In a child: write one line to the parent, flushed at once.
void ChildSay(const QString& Line);
// In a child: read one line from the parent (empty at end of input).
QString ChildHear();

class ChildProcess {
public:
    static constexpr const char* ChildSwitch = "--quorbel-child";
    static int RunChild(int argc, char** argv);

    ChildProcess();
    ~ChildProcess();  // kills a child that still runs

    // Starts the test binary with the named entry; the environment of this
    // process is inherited. Program names a copy of the test binary elsewhere
    // (empty: this binary). False when the process could not start.
    bool Start(const QString& Entry, const QStringList& Args = {}, const QString& Program = QString());
    void WriteLine(const QString& Line);
    void CloseInput();
    // One line of the child's output without the line end; empty on time-out
    // or when the child ended. TimedOut (when given) tells them apart.
    QString ReadLine(int TimeoutMs, bool* TimedOut = nullptr);
    // Waits until the child says Expected; false on time-out or end.
    bool WaitForLine(const QString& Expected, int TimeoutMs);
    bool WaitForExit(int TimeoutMs);
    void Kill();  // SIGKILL and wait
    int ExitCode() const;
    bool Crashed() const;
    QString StandardError();

private:
    std::unique_ptr<QProcess> Proc;
    QByteArray Pending;
};
