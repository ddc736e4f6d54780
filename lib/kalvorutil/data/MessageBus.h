#pragma once
// Registered messages between the processes of one user: a name gets a number
// that stays the same within a run, and posting that number delivers the name
// to every process of this user that listens for it.
//
// A listener is a local socket in the user's private runtime folder (the one
// the single-instance guard uses), named after the message and the process id.
// Posting connects to each such socket, makes sure the process at the other
// end belongs to this user, and sends the name; a socket whose process has
// died is skipped and removed. Without a private folder nothing listens and
// nothing is delivered.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Numbers start at 0xC000, as registered window messages always did. Names
// compare without regard to case; an empty name gives 0.
quint32 RegisterWindowMessage(const QString& Name);

// Delivers the message registered under Message to every listener of this
// user, listeners of this process included, and returns how many it reached.
// An unregistered number reaches nobody. Blocks the caller only while
// connecting, which a live listener accepts at once.
int BroadcastWindowMessage(quint32 Message);

// Where posting learns the user id of a listener; tests put a simulated source
// here to show that a foreign listener is never sent to. Empty: the socket's
// own credentials.
void SetMessagePeerUserIdSource(std::function<std::optional<quint32>(qintptr SocketDescriptor)> Source);

// Called in the user-interface thread with the process id of the sender (0
// when the system could not tell).
using TMessageHandler = std::function<void(qint64 SenderProcessId)>;

// Listens while it exists. Create and destroy it in the user-interface thread.
class TMessageListener : public QObject {
public:
    ~TMessageListener() override;
    // False when the name is empty, there is no private runtime folder or the
    // socket could not be opened.
    bool Listening() const;

private:
    friend std::unique_ptr<TMessageListener> ListenForMessage(const QString& Name, TMessageHandler Handler);
    TMessageListener();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The running program's side of a broadcast: Handler runs once per delivery of
// Name, in the order they arrived.
std::unique_ptr<TMessageListener> ListenForMessage(const QString& Name, TMessageHandler Handler);

// A file name stem for a runtime file named after Name: Name itself when it
// is short and made of safe characters, else its safe part and a hash, so
// that two names never share a file.
QString RuntimeFileStem(const QString& Name);
