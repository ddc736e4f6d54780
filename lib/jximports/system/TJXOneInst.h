#pragma once
// Keeps a program to one running instance per name. A second start hands its
// whole command line to the running instance over a per-user local socket and,
// once that instance answered that it took it, ends; the running instance then reports that command line through ParamCount
// and ParamStr and fires OnSecondStart. Local commands (such as cancelling a
// waiting automatic start) travel the same way.
#include "lib/jximports/controls/ControlTypes.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Commands a process of the same user may send to the running instance.
enum class TJXOneInstCommand : quint32 {
    CancelAutostart = 1,  // the host expects the numbers 12345 and 54321
    ImportPlan = 2,       // a practice system asks for the import of its agreed plan file
    MinimizeApp = 3,      // a practice system asks the program to minimise itself
};

class TJXOneInst : public QObject {
public:
    // With a widget as owner, that widget's window is brought forward on a
    // second start.
    explicit TJXOneInst(QObject* Owner = nullptr);
    ~TJXOneInst() override;

    bool Activate = true;      // bring this instance forward; off: a second start sends nothing
    bool Immediately = true;   // a second start ends its process at once with exit code 0
    QString Message;           // name of the guard; empty switches it off
    bool PathSensitive = false;  // the name also carries the executable's path
    // While false a second start is not taken yet: it waits and asks again.
    // The program clears it until its start is through, so no start is
    // handed to an instance that never opened its window.
    bool Ready = true;
    // How long a second start waits for the running instance to be ready and
    // take it. A start that is not taken by then ends with a message and
    // exit code 1; it never runs on beside the running instance. A running
    // instance that ends meanwhile leaves the name to the waiting start.
    int ReadyWaitMs = 30000;

    TNotifyEvent OnSecondStart;  // in the running instance; Sender is the guard
    TNotifyEvent OnTerminate;    // in a second start, before it ends
    std::function<void(QObject* Sender, quint32 Command, qint32 WParam, qint32 LParam)> OnCommand;

    // Where the user id of a connecting peer comes from; tests put a simulated
    // source here to show that foreign peers are dropped.
    std::function<std::optional<quint32>(qintptr SocketDescriptor)> PeerUserId;

    // Runs the guard once: the main program calls it right after the
    // application object exists, before the host window and any database work.
    // In a second start it does not return when Immediately is set, nor
    // when the running instance never took it.
    void Start();
    // True while this instance is the first one and listens for second starts.
    bool Guarding() const;

    // The own command line until a second start hands over, then the latest
    // second start's. ParamStr(0) is the program path; indexes below 0 or
    // above ParamCount give an empty text.
    int ParamCount() const;
    QString ParamStr(int Index) const;

    // Sends a command to the running instance of that guard name. False when
    // none runs or it could not be sent within 5 s.
    static bool SendCommand(const QString& Message, bool PathSensitive, TJXOneInstCommand Command, qint32 WParam,
                            qint32 LParam);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
