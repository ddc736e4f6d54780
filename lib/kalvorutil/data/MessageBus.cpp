/*
 * Passes named messages between processes of one user over local sockets in the runtime folder. On
 * the sending side a name is registered for a number, and BroadcastWindowMessage turns the number
 * back into the name, finds the listeners' sockets by file name and writes the name and a line
 * feed to them. On the receiving side ListenForMessage opens a socket beside a held lock file; a
 * connection then goes through AcceptPending, Watch and ReadFrom, and DeliverPending hands the
 * sender's process id to the handler. Receiving depends on a running event loop.
 */
#include "lib/kalvorutil/data/MessageBus.h"

#include "lib/jximports/system/OneInstRuntime.h"
#include "platform/os/TFileLock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

#include <atomic>
#include <deque>

namespace {

constexpr quint32 FirstMessageNumber = 0xC000;
constexpr int ConnectMs = 1000;
constexpr int NameArrivalMs = 2000;
constexpr qint64 MaxNameBytes = 4096;

// One mapping kept in both directions; Lock covers both tables, which must change together.
struct TRegistry {
    QMutex Lock;
    QHash<QString, quint32> Numbers;  // by case-folded name
    QHash<quint32, QString> Names;
};

TRegistry& Registry()
{
    static TRegistry R;
    return R;
}

QString FoldedName(const QString& Name)
{
    return Name.toCaseFolded();
}

std::function<std::optional<quint32>(qintptr)>& PeerUserIdSource()
{
    static std::function<std::optional<quint32>(qintptr)> Source;
    return Source;
}

QString ListenerPrefix(const QString& FoldedMessage)
{
    return QStringLiteral("msg-") + RuntimeFileStem(FoldedMessage) + QLatin1Char('-');
}

QString LockPathOf(const QString& SocketPath)
{
    // Drops the five characters of ".sock", so "x-12-1.sock" becomes "x-12-1.lock". Listen has to
    // name the two files to match.
    return SocketPath.chopped(5) + QStringLiteral(".lock");
}

// Source, when set, replaces the system's answer. An owner that cannot be determined counts as a
// stranger.
bool PeerIsThisUser(qintptr Descriptor, const std::function<std::optional<quint32>(qintptr)>& Source)
{
    std::optional<quint32> Peer = Source ? Source(Descriptor) : SocketPeerUserId(Descriptor);
    return Peer && *Peer == OwnUserId();
}

// A listener holds its lock file for as long as it lives, so a lock that can
// be taken means its process is gone, and only then are its files removed.
// A listener between opening its socket and listening is not mistaken for a
// dead one.
void RemoveIfDead(const QString& SocketPath)
{
    const QString LockPath = LockPathOf(SocketPath);
    TFileLock Probe(LockPath, false);
    if (!Probe.Locked())
        return;
    QFile::remove(SocketPath);
    QFile::remove(LockPath);
}

// True means that the frame was written, not that a handler ran or that the name was accepted.
bool DeliverTo(const QString& SocketPath, const QByteArray& Frame)
{
    QLocalSocket Socket;
    Socket.connectToServer(SocketPath);
    if (!Socket.waitForConnected(ConnectMs)) {
        // Only a refused or missing socket hints at a dead listener; after a timeout it may just
        // be busy, so its files are left alone.
        if (Socket.error() == QLocalSocket::ConnectionRefusedError
            || Socket.error() == QLocalSocket::ServerNotFoundError)
            RemoveIfDead(SocketPath);
        return false;
    }
    if (!PeerIsThisUser(Socket.socketDescriptor(), PeerUserIdSource())) {
        Socket.abort();
        return false;
    }
    Socket.write(Frame);
    // The time limit applies to each wait, not to the whole frame.
    while (Socket.bytesToWrite() > 0) {
        if (!Socket.waitForBytesWritten(ConnectMs))
            return false;
    }
    Socket.disconnectFromServer();
    return true;
}

QStringList ListenerSockets(const QString& Folder, const QString& FoldedMessage)
{
    const QString Prefix = ListenerPrefix(FoldedMessage);
    // Process id and the listener's number within its process; a name whose
    // stem is the start of another's does not match.
    const QRegularExpression Pattern(QLatin1Char('^') + QRegularExpression::escape(Prefix)
                                     + QStringLiteral("\\d+-\\d+\\.sock$"));
    QStringList Paths;
    // Unix sockets are not regular files, and QDir lists them only with the System filter.
    const QStringList Entries = QDir(Folder).entryList({Prefix + QStringLiteral("*.sock")},
                                                      QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& Entry : Entries) {
        if (Pattern.match(Entry).hasMatch())
            Paths << Folder + QLatin1Char('/') + Entry;
    }
    return Paths;
}

}  // namespace

QString RuntimeFileStem(const QString& Name)
{
    const QString Safe = OneInstStem(Name, false);
    if (Safe == Name)
        return Safe;
    // Names that clean up to the same stem would share files, so a changed name also gets 16 hex
    // digits of its hash. A name that needed no change is used as it is.
    return Safe + QLatin1Char('_')
        + QString::fromLatin1(QCryptographicHash::hash(Name.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// Numbers hold within this process only; what travels to others is the name. Names that differ
// only in case share a number.
quint32 RegisterWindowMessage(const QString& Name)
{
    if (Name.isEmpty())
        return 0;
    TRegistry& R = Registry();
    QMutexLocker Locker(&R.Lock);
    const QString Key = FoldedName(Name);
    auto It = R.Numbers.constFind(Key);
    if (It != R.Numbers.constEnd())
        return It.value();
    // The table's size serves as the next offset because entries are never removed: with two names
    // registered, the third gets 0xC002. Search and insertion share one lock, so two threads
    // cannot give a name two numbers.
    const quint32 Number = FirstMessageNumber + quint32(R.Numbers.size());
    R.Numbers.insert(Key, Number);
    R.Names.insert(Number, Key);
    return Number;
}

// Returns how many listeners the frame was written to, including any in this process. An
// unregistered number, 0 among them, reaches none.
int BroadcastWindowMessage(quint32 Message)
{
    QString Name;
    {
        TRegistry& R = Registry();
        QMutexLocker Locker(&R.Lock);
        Name = R.Names.value(Message);
    }
    if (Name.isEmpty())
        return 0;
    const QString Folder = OneInstFolder();
    if (Folder.isEmpty())
        return 0;
    const QByteArray Frame = Name.toUtf8() + '\n';
    int Reached = 0;
    for (const QString& SocketPath : ListenerSockets(Folder, Name))
        Reached += DeliverTo(SocketPath, Frame) ? 1 : 0;
    return Reached;
}

// Applies to the whole process and to sending only, as AcceptPending passes an empty source; an
// empty function brings back the system's lookup.
void SetMessagePeerUserIdSource(std::function<std::optional<quint32>(qintptr SocketDescriptor)> Source)
{
    PeerUserIdSource() = std::move(Source);
}

struct TMessageListener::Impl {
    explicit Impl(TMessageListener& Owner) : Q(Owner) {}

    TMessageListener& Q;
    QString Name;  // case-folded
    TMessageHandler Handler;
    // The server goes before the lock, so its socket file is removed while the
    // lock still tells senders that this listener lives.
    std::unique_ptr<TFileLock> Lock;
    std::unique_ptr<QLocalServer> Server;
    QString LockPath;
    // Process ids of accepted senders in order of arrival, 0 where the id could not be found.
    std::deque<qint64> Pending;
    bool Delivering = false;

    void Listen(const QString& Folder);
    void AcceptPending();
    void Watch(QLocalSocket* Socket, qint64 SenderPid);
    void ReadFrom(QLocalSocket& Socket, QByteArray& Buffer, qint64 SenderPid);
    void DeliverPending();
};

void TMessageListener::Impl::Listen(const QString& Folder)
{
    // Tells apart several listeners for one name in the same process: in process 812 the first
    // file names end in 812-1, the next in 812-2.
    static std::atomic<int> Serial{0};
    const QString Base = Folder + QLatin1Char('/') + ListenerPrefix(Name)
        + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') + QString::number(++Serial);
    const QString SocketPath = Base + QStringLiteral(".sock");
    // The lock comes before the socket, so a sender that finds the socket not yet answering sees
    // the lock held and leaves the files. On failure here Server stays null and Listening()
    // reports false.
    auto NameLock = std::make_unique<TFileLock>(Base + QStringLiteral(".lock"), false);
    if (!NameLock->Locked())
        return;
    // A process of the same id that died before this one left its socket.
    QLocalServer::removeServer(SocketPath);
    auto NewServer = std::make_unique<QLocalServer>();
    if (!NewServer->listen(SocketPath)) {
        QFile::remove(Base + QStringLiteral(".lock"));
        return;
    }
    Lock = std::move(NameLock);
    Server = std::move(NewServer);
    LockPath = Base + QStringLiteral(".lock");
    QObject::connect(Server.get(), &QLocalServer::newConnection, &Q, [this] { AcceptPending(); });
}

void TMessageListener::Impl::AcceptPending()
{
    while (QLocalSocket* Socket = Server->nextPendingConnection()) {
        if (PeerIsThisUser(Socket->socketDescriptor(), {})) {
            Watch(Socket, SocketPeerProcessId(Socket->socketDescriptor()).value_or(0));
        } else {
            Socket->abort();
            Socket->deleteLater();
        }
    }
}

void TMessageListener::Impl::Watch(QLocalSocket* Socket, qint64 SenderPid)
{
    // Shared with the readyRead handler, so the partial name lives as long as that connection
    // does.
    auto Buffer = std::make_shared<QByteArray>();
    QObject::connect(Socket, &QLocalSocket::disconnected, Socket, &QObject::deleteLater);
    QObject::connect(Socket, &QLocalSocket::readyRead, Socket,
                     [this, Socket, Buffer, SenderPid] { ReadFrom(*Socket, *Buffer, SenderPid); });
    // A sender that never finishes its name must not hold a connection open.
    QTimer::singleShot(NameArrivalMs, Socket, [Socket] { Socket->abort(); });
    // Bytes may have arrived before readyRead was connected, and no further signal need come for
    // them.
    ReadFrom(*Socket, *Buffer, SenderPid);
}

void TMessageListener::Impl::ReadFrom(QLocalSocket& Socket, QByteArray& Buffer, qint64 SenderPid)
{
    // Reads at most one byte past the limit: 4096 bytes and the line feed still fit, while 4097
    // bytes without one end the connection.
    Buffer += Socket.read(MaxNameBytes + 1 - Buffer.size());
    const qsizetype End = Buffer.indexOf('\n');
    if (End < 0 && Buffer.size() <= MaxNameBytes)
        return;
    QObject::disconnect(&Socket, &QLocalSocket::readyRead, nullptr, nullptr);
    Socket.abort();
    // The file name only led the sender here; the name it sent must match as well.
    if (End < 0 || FoldedName(QString::fromUtf8(Buffer.left(End))) != Name)
        return;
    Pending.push_back(SenderPid);
    // The handler runs from the event loop, not from inside this socket's signal.
    QMetaObject::invokeMethod(&Q, [this] { DeliverPending(); }, Qt::QueuedConnection);
}

// A handler may run a modal loop while further deliveries arrive; they wait
// in Pending until it returns, so each is handled once and in order.
void TMessageListener::Impl::DeliverPending()
{
    if (Delivering)
        return;
    Delivering = true;
    auto Done = qScopeGuard([this] { Delivering = false; });
    while (!Pending.empty()) {
        const qint64 SenderPid = Pending.front();
        // Removed before the handler runs, so the entry is not handled again should the handler
        // throw. A queued call that finds the list already emptied does nothing.
        Pending.pop_front();
        if (Handler)
            Handler(SenderPid);
    }
}

TMessageListener::TMessageListener() : d(std::make_unique<Impl>(*this)) {}

TMessageListener::~TMessageListener()
{
    if (!d->Server)
        return;
    // The Lock member is still held while both files go, as d is destroyed after this body.
    d->Server.reset();
    QFile::remove(d->LockPath);
}

bool TMessageListener::Listening() const
{
    return d->Server != nullptr;
}

// The result is never null, even when no socket could be opened; Listening() tells whether
// messages can arrive. Name and Handler are set before Listen, so the first connection finds them
// ready.
std::unique_ptr<TMessageListener> ListenForMessage(const QString& Name, TMessageHandler Handler)
{
    std::unique_ptr<TMessageListener> Listener(new TMessageListener);
    Listener->d->Name = FoldedName(Name);
    Listener->d->Handler = std::move(Handler);
    const QString Folder = OneInstFolder();
    if (!Name.isEmpty() && !Folder.isEmpty())
        Listener->d->Listen(Folder);
    return Listener;
}
