#include "lib/jximports/system/TJXOneInst.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/OneInstFrame.h"
#include "lib/jximports/system/OneInstRuntime.h"
#include "platform/os/TFileLock.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <deque>

namespace {

constexpr int HandOverMs = 5000;
constexpr int FrameArrivalMs = 2000;
constexpr int ConnectRetryMs = 20;
constexpr int ReadyRetryMs = 100;
constexpr qint64 ReadChunk = 64 * 1024;
// The running instance answers a whole start's frame with Taken; a start that gets
// no answer within the hand-over time was not taken (the instance is still
// starting, ended its start without a window, or hangs) and asks again until
// it is taken, the running instance ends, or its wait is over. A start that got the answer confirms, and only then does the
// running instance act on the frame: a start that gave up just before the
// answer came is not acted on twice. Commands (from other programs) are
// sent without waiting for an answer.
constexpr char Taken = '\x06';
constexpr char Confirmed = '\x07';

QStringList OwnCommandLine()
{
    QStringList Args = QCoreApplication::arguments();
    if (Args.isEmpty())
        Args << QString();
    Args[0] = QCoreApplication::applicationFilePath();
    return Args;
}

bool ConnectWithin(QLocalSocket& Socket, const QString& SocketPath, const QDeadlineTimer& Deadline, bool Retry)
{
    for (;;) {
        Socket.connectToServer(SocketPath);
        if (Socket.waitForConnected(int(Deadline.remainingTime())))
            return true;
        if (!Retry || Deadline.hasExpired())
            return false;
        QThread::msleep(ConnectRetryMs);
    }
}

// Retry covers the moment between a first instance taking its lock and
// listening on its socket.
bool SendFrame(const QString& SocketPath, const QByteArray& Frame, bool RetryConnect, bool Answered)
{
    if (SocketPath.isEmpty() || Frame.size() > OneInstFrame::MaxFrameSize)
        return false;
    QDeadlineTimer Deadline(HandOverMs);
    QLocalSocket Socket;
    if (!ConnectWithin(Socket, SocketPath, Deadline, RetryConnect))
        return false;
    Socket.write(Frame);
    while (Socket.bytesToWrite() > 0) {
        if (!Socket.waitForBytesWritten(qMax(1, int(Deadline.remainingTime()))))
            return false;
    }
    if (!Answered) {
        Socket.disconnectFromServer();
        return true;
    }
    while (Socket.bytesAvailable() < 1) {
        if (Deadline.hasExpired() || !Socket.waitForReadyRead(qMax(1, int(Deadline.remainingTime()))))
            return false;
    }
    char Answer = 0;
    if (Socket.read(&Answer, 1) != 1 || Answer != Taken)
        return false;
    Socket.write(&Confirmed, 1);
    if (!Socket.waitForBytesWritten(qMax(1, int(Deadline.remainingTime()))))
        return false;
    Socket.disconnectFromServer();
    return true;
}

// A window waiting hidden and minimised (the automatic start) is shown
// minimised without taking the focus first, then restored; any other is
// raised and activated as far as the window manager lets it.
// The window the user works in is the modal one on top (the plan screen
// over the hidden host), else the owner's window. A minimised one comes back
// first: raising it alone leaves it an icon. A window that is hidden as well
// is shown minimised without taking the focus, then restored.
void BringForward(QWidget* Main)
{
    QWidget* Front = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeModalWidget()
                                                                                 : nullptr;
    if (!Front && Main)
        Front = Main->window();
    if (!Front)
        return;
    if (Front->isMinimized()) {
        if (!Front->isVisible()) {
            Front->setAttribute(Qt::WA_ShowWithoutActivating);
            Front->showMinimized();
            Front->setAttribute(Qt::WA_ShowWithoutActivating, false);
        }
        Front->setWindowState(Front->windowState() & ~Qt::WindowMinimized);
        Front->show();
    }
    Front->raise();
    Front->activateWindow();
}

}  // namespace

struct TJXOneInst::Impl {
    explicit Impl(TJXOneInst& Owner) : Q(Owner) {}

    TJXOneInst& Q;
    QStringList Params = OwnCommandLine();
    bool Started = false;
    // The lock file decides who runs first. The server goes before the lock,
    // so its socket file is removed while this instance still owns the name.
    std::unique_ptr<TFileLock> Lock;
    std::unique_ptr<QLocalServer> Server;
    std::deque<OneInstFrame::TMessage> Pending;
    bool Delivering = false;

    void Listen(const QString& SocketPath, std::unique_ptr<TFileLock> NameLock);
    bool HandOver(const QString& SocketPath);
    void Terminate();
    [[noreturn]] void GiveUp();
    void AcceptPending();
    bool PeerAllowed(QLocalSocket& Socket) const;
    void Watch(QLocalSocket* Socket);
    struct TIncoming {
        QByteArray Buffer;
        OneInstFrame::TMessage Message;
        bool Answered = false;
    };
    void ReadFrom(QLocalSocket& Socket, TIncoming& In);
    void Take(OneInstFrame::TMessage Message);
    void DeliverPending();
    void Deliver(const OneInstFrame::TMessage& Message);
};

void TJXOneInst::Impl::Listen(const QString& SocketPath, std::unique_ptr<TFileLock> NameLock)
{
    // Only the lock holder gets here, so a socket file left by a crashed
    // first instance can go.
    QLocalServer::removeServer(SocketPath);
    auto NewServer = std::make_unique<QLocalServer>();
    if (!NewServer->listen(SocketPath))
        return;  // the lock goes with NameLock: a later start may do better
    Lock = std::move(NameLock);
    Server = std::move(NewServer);
    QObject::connect(Server.get(), &QLocalServer::newConnection, &Q, [this] { AcceptPending(); });
}

// True when the running instance took this start's command line (or, with
// Activate off, when nothing is to be sent).
bool TJXOneInst::Impl::HandOver(const QString& SocketPath)
{
    return !Q.Activate || SendFrame(SocketPath, OneInstFrame::EncodeParams(OwnCommandLine()), true, true);
}

void TJXOneInst::Impl::Terminate()
{
    if (Q.OnTerminate)
        Q.OnTerminate(&Q);
    // Before the event loop runs, quit() alone would be lost.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    if (Q.Immediately)
        EndProcessNow();
}

// Two programs on one data folder would work against each other: a start
// the running instance did not take in time ends, and says so.
void TJXOneInst::Impl::GiveUp()
{
    const QChar CR(13);
    ShowMessage(QStringLiteral("Das Programm wird auf diesem Arbeitsplatz bereits gestartet und ist noch nicht "
                               "bereit.") +
                CR + QStringLiteral("Dieser Aufruf wird beendet. Bitte rufen Sie ihn erneut auf, sobald das Programm "
                                    "bereit ist."));
    EndProcessNow(1);
}

void TJXOneInst::Impl::AcceptPending()
{
    while (QLocalSocket* Socket = Server->nextPendingConnection()) {
        if (PeerAllowed(*Socket)) {
            Watch(Socket);
        } else {
            Socket->abort();
            Socket->deleteLater();
        }
    }
}

bool TJXOneInst::Impl::PeerAllowed(QLocalSocket& Socket) const
{
    if (!Q.PeerUserId)
        return false;
    std::optional<quint32> Peer = Q.PeerUserId(Socket.socketDescriptor());
    return Peer && *Peer == OwnUserId();
}

void TJXOneInst::Impl::Watch(QLocalSocket* Socket)
{
    Socket->setReadBufferSize(ReadChunk);
    auto State = std::make_shared<TIncoming>();
    QObject::connect(Socket, &QLocalSocket::disconnected, Socket, &QObject::deleteLater);
    QObject::connect(Socket, &QLocalSocket::readyRead, Socket, [this, Socket, State] { ReadFrom(*Socket, *State); });
    // A peer that never finishes its frame must not hold a connection open.
    QTimer::singleShot(FrameArrivalMs, Socket, [Socket] { Socket->abort(); });
    ReadFrom(*Socket, *State);
}

void TJXOneInst::Impl::ReadFrom(QLocalSocket& Socket, TIncoming& In)
{
    if (In.Answered) {
        if (!Socket.readAll().contains(Confirmed))
            return;
        QObject::disconnect(&Socket, &QLocalSocket::readyRead, nullptr, nullptr);
        Socket.disconnectFromServer();
        Take(std::move(In.Message));
        return;
    }
    In.Buffer += Socket.readAll();
    OneInstFrame::Status Result = OneInstFrame::Decode(In.Buffer, In.Message);
    if (Result == OneInstFrame::Status::Incomplete)
        return;
    const bool Command = In.Message.MessageKind == OneInstFrame::Kind::Command;
    if (Result != OneInstFrame::Status::Complete || Command || !Q.Ready) {
        QObject::disconnect(&Socket, &QLocalSocket::readyRead, nullptr, nullptr);
        Socket.abort();
        if (Result == OneInstFrame::Status::Complete && Command)
            Take(std::move(In.Message));
        return;
    }
    In.Answered = true;
    Socket.write(&Taken, 1);
    Socket.flush();
}

void TJXOneInst::Impl::Take(OneInstFrame::TMessage Message)
{
    Pending.push_back(std::move(Message));
    // Handlers run from the event loop, not from inside this socket's signal.
    QMetaObject::invokeMethod(&Q, [this] { DeliverPending(); }, Qt::QueuedConnection);
}

// A handler may run a modal loop while further starts arrive; they wait in
// Pending until it returns, so each is delivered once and in order.
void TJXOneInst::Impl::DeliverPending()
{
    if (Delivering)
        return;
    Delivering = true;
    auto Done = qScopeGuard([this] { Delivering = false; });
    while (!Pending.empty()) {
        OneInstFrame::TMessage Message = std::move(Pending.front());
        Pending.pop_front();
        Deliver(Message);
    }
}

void TJXOneInst::Impl::Deliver(const OneInstFrame::TMessage& Message)
{
    if (Message.MessageKind == OneInstFrame::Kind::Command) {
        if (Q.OnCommand)
            Q.OnCommand(&Q, Message.Command, Message.WParam, Message.LParam);
        return;
    }
    Params = Message.Params;
    if (Q.Activate)
        BringForward(qobject_cast<QWidget*>(Q.parent()));
    if (Q.OnSecondStart)
        Q.OnSecondStart(&Q);
}

TJXOneInst::TJXOneInst(QObject* Owner) : QObject(Owner), PeerUserId(SocketPeerUserId), d(std::make_unique<Impl>(*this))
{
}

TJXOneInst::~TJXOneInst() = default;

void TJXOneInst::Start()
{
    if (d->Started || Message.isEmpty())
        return;
    d->Started = true;
    QString Folder = OneInstFolder();
    if (Folder.isEmpty())
        return;
    const QString Stem = Folder + QLatin1Char('/') + OneInstStem(Message, PathSensitive);
    const QString SocketPath = Stem + QStringLiteral(".sock");
    // A second start never runs on beside the running instance: it waits
    // until that one is ready and takes it, or takes the name itself when
    // the running instance ends meanwhile, or gives up.
    const QDeadlineTimer Wait(ReadyWaitMs);
    for (;;) {
        auto NameLock = std::make_unique<TFileLock>(Stem + QStringLiteral(".lock"), false);
        if (NameLock->Locked()) {
            d->Listen(SocketPath, std::move(NameLock));
            return;
        }
        if (d->HandOver(SocketPath)) {
            d->Terminate();
            return;
        }
        if (Wait.hasExpired())
            d->GiveUp();
        QThread::msleep(ReadyRetryMs);
    }
}

bool TJXOneInst::Guarding() const
{
    return d->Server != nullptr;
}

int TJXOneInst::ParamCount() const
{
    return int(d->Params.size()) - 1;
}

QString TJXOneInst::ParamStr(int Index) const
{
    return Index >= 0 && Index < d->Params.size() ? d->Params.at(Index) : QString();
}

bool TJXOneInst::SendCommand(const QString& Message, bool PathSensitive, TJXOneInstCommand Command, qint32 WParam,
                             qint32 LParam)
{
    if (Message.isEmpty())
        return false;
    return SendFrame(OneInstSocketPath(Message, PathSensitive),
                     OneInstFrame::EncodeCommand(quint32(Command), WParam, LParam), false, false);
}
