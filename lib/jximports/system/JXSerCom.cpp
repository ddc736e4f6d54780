#include "lib/jximports/system/JXSerCom.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/TSerialDevice.h"
#include "platform/os/TSerialThread.h"

#include <QMetaObject>

#include <vector>

namespace JXSerCom {

std::atomic<int> cDataSize{2048};

int BuffBytes(TJXSCBuff Value)
{
    static const int Bytes[] = {512, 1024, 1536, 2048, 4096, 8182, 16384};
    return Bytes[Value];
}

int BaudRateValue(TJXSCBaudRate Value)
{
    static const int Rates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 128000, 256000};
    return Rates[Value];
}

QString PortName(TJXSCPort Value)
{
    return QStringLiteral("COM%1").arg(int(Value) + 1);
}

QByteArray LineEventText(uint32_t Flags)
{
    QByteArrayList Parts;
    if (Flags == 0)
        Parts << "Null Error";
    if (Flags & SerialErrFrame)
        Parts << "CE_FRAME";
    // Overrun hides a parity error: the tests after the first match stop.
    if (Flags & SerialErrOverrun)
        Parts << "CE_OVERRUN";
    else if (Flags & SerialErrParity)
        Parts << "CE_RXPARITY";
    else if (Flags & ~uint32_t(SerialErrFrame | SerialErrOverrun | SerialErrParity))
        Parts << "Unknown EvMask";
    return "CommEvent: " + Parts.join(" and ") + ", EvMask: " + QByteArray::number(Flags);
}

namespace {

// A handler's exception must not leave the event loop: it is shown the way
// every error is shown at a screen's edge, and an abort stays silent.
template <typename F>
void AtEventEdge(F&& Call)
{
    try {
        Call();
    } catch (const EAbort&) {
    } catch (const Exception& E) {
        ShowMessage(E.Message());
    } catch (const std::exception& E) {
        ShowMessage(QString::fromUtf8(E.what()));
    }
}

// How long StopComm waits for each thread before it asks it to end.
constexpr int ThreadEndMs = 3000;

}  // namespace

struct TJXSerCom::Impl {
    TJXSerCom* Owner = nullptr;
    // Stands in for the hidden window: lives in the user-interface thread and
    // receives the threads' hand-overs as queued calls, in posting order.
    std::unique_ptr<QObject> Window;
    TSerialDevice Dev;
    std::unique_ptr<TSerialSignal> ReadStop, WriteStop;
    std::unique_ptr<TSerialThread> ReadThread, WriteThread;
    TSerialQueue Queue;

    void PostData(QByteArray Data)
    {
        TJXSerCom* Target = Owner;
        QMetaObject::invokeMethod(Window.get(), [Target, Data] { AtEventEdge([&] { Target->ReceiveData(Data); }); }, Qt::QueuedConnection);
    }
    void PostHangup()
    {
        TJXSerCom* Target = Owner;
        QMetaObject::invokeMethod(Window.get(), [Target] { AtEventEdge([&] { Target->RequestHangup(); }); }, Qt::QueuedConnection);
    }

    void ReadBody(int BufferSize);
    void WriteBody();
    void CloseThread(std::unique_ptr<TSerialThread>& Thread, TSerialSignal* Stop, bool Input);
    void Shutdown();
};

void TJXSerCom::Impl::ReadBody(int BufferSize)
{
    std::vector<char> Buffer;
    try {
        Buffer.resize(size_t(BufferSize));
    } catch (const std::bad_alloc&) {
        PostHangup();
        return;
    }
    // A read returns once 250 ms pass after a byte without the next one, or
    // when the buffer is full; on a silent line it returns empty every 250 ms,
    // so a line error is reported even when no byte follows it.
    const TSerialTimeouts Gap{250, -1, false, 250};
    while (!ReadStop->IsSet()) {
        TSerialIo R = Dev.Read(Buffer.data(), BufferSize, Gap, ReadStop.get());
        if (R.Count > 0)
            PostData(QByteArray(Buffer.data(), R.Count));
        uint32_t Errors = 0;
        if (Dev.TakeLineErrors(Errors) == 0 && Errors != 0)
            PostData(LineEventText(Errors));
        if (R.Status == TSerialStatus::Stopped)
            break;
        if (R.Status != TSerialStatus::Done) {
            PostHangup();
            break;
        }
    }
    Dev.PurgeInput();
}

void TJXSerCom::Impl::WriteBody()
{
    while (!WriteStop->IsSet()) {
        // Reset before looking, so a block put after the look sets it again.
        Queue.Pending.Reset();
        QByteArray Block;
        if (!Queue.Take(Block)) {
            Queue.Pending.WaitAny(WriteStop.get(), -1);
            continue;
        }
        TSerialIo R = Dev.Write(Block.constData(), int(Block.size()), WriteStop.get());
        if (R.Status == TSerialStatus::Stopped)
            break;
        if (R.Status != TSerialStatus::Done) {
            PostHangup();
            break;
        }
    }
    Queue.SetClosed(true);
    Dev.PurgeOutput();
}

void TJXSerCom::Impl::CloseThread(std::unique_ptr<TSerialThread>& Thread, TSerialSignal* Stop, bool Input)
{
    if (!Thread)
        return;
    if (Stop)
        Stop->Set();
    if (Input)
        Dev.PurgeInput();
    else
        Dev.PurgeOutput();
    // The stop signal wakes every wait of the thread, so the bound is only a
    // guard; past it the thread is asked to end and then awaited, never killed.
    if (!Thread->Wait(ThreadEndMs))
        Thread->RequestInterruption();
    Thread->Wait(-1);
    Thread.reset();
}

void TJXSerCom::Impl::Shutdown()
{
    CloseThread(ReadThread, ReadStop.get(), true);
    CloseThread(WriteThread, WriteStop.get(), false);
    Queue.SetClosed(true);
    ReadStop.reset();
    WriteStop.reset();
    Dev.Close();
}

TJXSerCom::TJXSerCom(QObject* Owner) : QObject(Owner), d(std::make_unique<Impl>())
{
    d->Owner = this;
    d->Window = std::make_unique<QObject>();
}

TJXSerCom::~TJXSerCom()
{
    // The threads hand over to this component: they end before it goes.
    if (Connected()) {
        try {
            StopComm();
        } catch (...) {
        }
    }
}

void TJXSerCom::SetBuffSize(TJXSCBuff Value)
{
    if (Value == FBuffSize || Connected())
        return;
    FBuffSize = Value;
    cDataSize = BuffBytes(Value);
}

bool TJXSerCom::Connected() const
{
    return d->Dev.IsOpen();
}

bool TJXSerCom::StartComm()
{
    if (Connected())
        throw ECommsError(QStringLiteral("Es besteht bereits eine Verbindung."));
    QString Name = PortName(CommPort);
    auto OpenFailure = [&Name](int Code) {
        return ECommsError(QStringLiteral("Fehler bei öffnen von ") + Name + QLatin1Char('.') + QChar(13)
                           + QStringLiteral("Fehler: ") + QString::number(Code));
    };
    TSerialLine Line;
    Line.BaudRate = BaudRateValue(BaudRate);
    Line.ByteSize = int(DataBits) + 4;
    Line.Parity = TSerialParity(Parity);
    Line.StopBits = TSerialStopBits(StopBits);
    int Error = 0;
    switch (d->Dev.OpenLine(SerialDevicePath(Name), Line, Error)) {
    case TSerialOpen::OpenFailed:
    case TSerialOpen::SpeedUnsupported:
    case TSerialOpen::LineRefused:
        throw OpenFailure(Error);
    case TSerialOpen::NoCharacterDevice:
        throw ECommsError(QStringLiteral("Kein gültiges Datei-Handle."));
    case TSerialOpen::Ok:
        break;
    }

    d->ReadStop = std::make_unique<TSerialSignal>();
    d->WriteStop = std::make_unique<TSerialSignal>();
    if (!d->ReadStop->IsValid() || !d->WriteStop->IsValid() || !d->Queue.Pending.IsValid()) {
        d->Shutdown();
        return false;
    }
    try {
        int Size = cDataSize;
        Impl* P = d.get();
        d->ReadThread = std::make_unique<TSerialThread>();
        d->ReadThread->Start([P, Size] { P->ReadBody(Size); }, TSerialPriority::Highest);
        // The queue takes blocks before the thread runs, so a WriteData right
        // after StartComm is never lost.
        d->Queue.SetClosed(false);
        d->WriteThread = std::make_unique<TSerialThread>();
        d->WriteThread->Start([P] { P->WriteBody(); }, TSerialPriority::Higher);
    } catch (...) {
        d->Shutdown();
        return false;
    }
    return true;
}

void TJXSerCom::StopComm()
{
    if (!Connected())
        throw ECommsError(QStringLiteral("Es besteht keine Verbindung."));
    d->Shutdown();
}

bool TJXSerCom::WriteData(const QByteArray& Data)
{
    if (!d->WriteThread)
        return false;
    return d->Queue.Put(Data);
}

void TJXSerCom::ReceiveData(const QByteArray& Data)
{
    if (OnReceiveData)
        OnReceiveData(Data);
}

void TJXSerCom::RequestHangup()
{
    if (OnRequestHangup)
        OnRequestHangup(this);
}

void TJXSerCom::CloseReadThread()
{
    d->CloseThread(d->ReadThread, d->ReadStop.get(), true);
}

void TJXSerCom::CloseWriteThread()
{
    d->CloseThread(d->WriteThread, d->WriteStop.get(), false);
}

}  // namespace JXSerCom
