#pragma once
// The operating-system side of the single-instance guard: its private folder,
// the names of socket and lock file, and the user id of a connected peer.
#include <QString>

#include <optional>

// $XDG_RUNTIME_DIR/quorbel, or /tmp/quorbel-<uid> without a runtime folder;
// created with mode 0700. Empty when the folder exists but is not a real
// folder (a symbolic link, a file) of this user without group or other
// access: the guard then stays off.
QString OneInstFolder();

// Socket and lock file of a guard name, without extension and folder. The path
// of a path-sensitive guard goes in as a hash: it may hold "/" and be long,
// while a socket path is limited to 107 bytes.
QString OneInstStem(const QString& Message, bool PathSensitive);
// The socket a guard of this name listens on; empty when the folder is not
// private.
QString OneInstSocketPath(const QString& Message, bool PathSensitive);

quint32 OwnUserId();
// The user id of the process at the other end of a connected local socket.
std::optional<quint32> SocketPeerUserId(qintptr SocketDescriptor);
// The process id of that peer, as it was when it connected.
std::optional<qint64> SocketPeerProcessId(qintptr SocketDescriptor);

// Ends the process at once (exit code 0 as a second start that was taken),
// without running the destructors of a half-started program.
[[noreturn]] void EndProcessNow(int ExitCode = 0);
