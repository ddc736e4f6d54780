#include "lib/kalvorutil/data/VSSComm32.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/Misc.h"
#include "platform/os/TSerialDevice.h"
#include "platform/os/TSerialThread.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMetaObject>

#include <mutex>
#include <system_error>

namespace VSSComm32 {

namespace {

Q_LOGGING_CATEGORY(lcSerial, "quorbel.serial", QtWarningMsg)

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

// The process's one log. Every line is written under the lock, so lines of
// the three threads never interleave.
struct TCommsLog {
    std::mutex Lock;
    QString FileName;
    std::unique_ptr<QFile> File;

    void CloseLocked()
    {
        File.reset();
        FileName.clear();
    }
};

TCommsLog& CommsLog()
{
    static TCommsLog Log;
    return Log;
}

// The threads log through this: a log that cannot be written must not end
// the connection.
void Log(const QString& Text) noexcept
{
    try {
        LogDebugInfo(Text);
    } catch (...) {
    }
}

void LogError(int Code, const QString& Prefix) noexcept
{
    try {
        LogDebugLastError(Code, Prefix);
    } catch (...) {
    }
}

const QString InvalidHandleText =
    QStringLiteral("ERROR_INVALID_HANDLE, Likely that the Service Provider has closed the port.");

constexpr int ReadBufferSize = 2048;
constexpr int ThreadEndMs = 10000;
constexpr int LineGone = 5;  // EIO: what a line that gives nothing more reports

int BaudRateValue(TBaudRate Value)
{
    static const int Rates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 128000, 256000};
    return Rates[int(Value)];
}

}  // namespace

QByteArray LineEventText(uint32_t Flags)
{
    QByteArrayList Parts;
    if (Flags == 0)
        Parts << "NULL Error";
    if (Flags & SerialErrFrame)
        Parts << "CE_FRAME";
    if (Flags & SerialErrOverrun)
        Parts << "CE_OVERRUN";
    if (Flags & SerialErrParity)
        Parts << "CE_RXPARITY";
    if (Flags & ~uint32_t(SerialErrFrame | SerialErrOverrun | SerialErrParity))
        Parts << "EV_ERR Unknown EvtMask";
    return "Comm Event: " + Parts.join(" and ").left(127) + ", EvtMask = " + QByteArray::number(Flags);
}

void LogDebugInfo(const QString& Text)
{
    TCommsLog& L = CommsLog();
    std::lock_guard<std::mutex> G(L.Lock);
    if (L.FileName.isEmpty() || !L.File)
        return;
    QByteArray Line = Text.toUtf8() + '\n';
    if (L.File->write(Line) != Line.size() || !L.File->flush())
        throw EInOutError(QStringLiteral("Das Protokoll %1 kann nicht geschrieben werden.").arg(L.FileName));
}

void LogDebugLastError(int Code, const QString& Prefix)
{
    LogDebugInfo(Prefix + QStringLiteral("GetLastError returned: \"") + FormatLastError(Code) + QLatin1Char('"'));
}

void TVSSComm32::SetCommsLogFileName(const QString& FileName)
{
    TCommsLog& L = CommsLog();
    std::lock_guard<std::mutex> G(L.Lock);
    L.CloseLocked();
    if (FileName.isEmpty())
        return;
    auto File = std::make_unique<QFile>(FileName);
    if (!File->open(QIODevice::WriteOnly | QIODevice::Append))
        throw EFCreateError(QStringLiteral("Das Protokoll %1 kann nicht angelegt werden.").arg(FileName));
    L.File = std::move(File);
    L.FileName = FileName;
}

struct TVSSComm32::Impl {
    TVSSComm32* Owner = nullptr;
    // Stands in for the hidden window: receives the threads' hand-overs as
    // queued calls in the user-interface thread, in posting order.
    std::unique_ptr<QObject> Window;
    TSerialDevice Dev;
    std::unique_ptr<TSerialSignal> Stop;  // one for both threads
    std::unique_ptr<TSerialThread> ReadThread, WriteThread;
    TSerialQueue Queue;

    void PostData(QByteArray Data)
    {
        TVSSComm32* Target = Owner;
        QMetaObject::invokeMethod(Window.get(), [Target, Data] {
            AtEventEdge([&] { Target->ReceiveData(Data.constData(), uint16_t(Data.size())); });
        }, Qt::QueuedConnection);
    }
    void PostHangup()
    {
        TVSSComm32* Target = Owner;
        QMetaObject::invokeMethod(Window.get(), [Target] { AtEventEdge([&] { Target->RequestHangup(); }); }, Qt::QueuedConnection);
    }

    void ReadBody();
    bool HandleReadData(const char* Bytes, int Count);
    void WriteBody();
    bool HandleWriteData(const QByteArray& Block);
    void CloseThread(std::unique_ptr<TSerialThread>& Thread, bool Input);
    void Shutdown();
};

bool TVSSComm32::Impl::HandleReadData(const char* Bytes, int Count)
{
    if (Count == 0)
        return false;
    Log(QStringLiteral("Got something from Comm port!!!"));
    PostData(QByteArray(Bytes, Count));
    return true;
}

void TVSSComm32::Impl::ReadBody()
{
    char Buffer[ReadBufferSize];
    // A read returns once 250 ms pass after a byte without the next one, or
    // when the buffer is full; on a silent line it returns empty every 250 ms,
    // so a line error is reported even when no byte follows it.
    const TSerialTimeouts Gap{250, -1, false, 250};
    Log(QStringLiteral("Waiting for a CommEvent (Error) to occur."));
    bool Waiting = false;
    for (;;) {
        if (Stop->IsSet()) {
            qCDebug(lcSerial) << "Time to Exit";
            break;
        }
        // Logged once per wait, not at every empty return of a silent line.
        if (!Waiting)
            Log(QStringLiteral("Waiting for data from comm connection."));
        Waiting = true;
        TSerialIo R = Dev.Read(Buffer, ReadBufferSize, Gap, Stop.get());
        if (R.Count > 0) {
            HandleReadData(Buffer, R.Count);
            Waiting = false;
        }
        uint32_t Errors = 0;
        if (Dev.TakeLineErrors(Errors) == 0 && Errors != 0)
            PostData(LineEventText(Errors));
        if (R.Status == TSerialStatus::Stopped) {
            qCDebug(lcSerial) << "Time to Exit";
            break;
        }
        if (R.Status == TSerialStatus::Hangup || R.Status == TSerialStatus::Failed) {
            LogError(R.Error ? R.Error : LineGone, QStringLiteral("Unexpected ReadFile error: "));
            PostHangup();
            break;
        }
    }
    Log(QStringLiteral("Read thread shutting down"));
    Dev.PurgeInput();
}

bool TVSSComm32::Impl::HandleWriteData(const QByteArray& Block)
{
    TSerialIo R = Dev.Write(Block.constData(), int(Block.size()), Stop.get());
    if (R.Status == TSerialStatus::Done)
        return true;
    if (R.Status == TSerialStatus::Stopped)
        return false;
    LogError(R.Error ? R.Error : LineGone, QStringLiteral("Error to writing to CommFile"));
    Log(QStringLiteral("Closing TAPI"));
    PostHangup();
    return false;
}

void TVSSComm32::Impl::WriteBody()
{
    while (!Stop->IsSet()) {
        // Reset before looking, so a block put after the look sets it again.
        Queue.Pending.Reset();
        QByteArray Block;
        if (!Queue.Take(Block)) {
            Queue.Pending.WaitAny(Stop.get(), -1);
            continue;
        }
        Log(QStringLiteral("Writing to comm port"));
        if (!HandleWriteData(Block))
            break;
    }
    Queue.SetClosed(true);
    Log(QStringLiteral("Write thread shutting down"));
    Dev.PurgeOutput();
}

void TVSSComm32::Impl::CloseThread(std::unique_ptr<TSerialThread>& Thread, bool Input)
{
    if (!Thread)
        return;
    Log(Input ? QStringLiteral("Closing Read Thread ") : QStringLiteral("Closing Write Thread"));
    // One signal stops both threads.
    if (Stop)
        Stop->Set();
    if (Input)
        Dev.PurgeInput();
    else
        Dev.PurgeOutput();
    // The stop signal wakes every wait of the thread, so the bound is only a
    // guard; past it the thread is asked to end and then awaited, never killed.
    if (!Thread->Wait(ThreadEndMs)) {
        Log(Input ? QStringLiteral("Read thread not exiting.  Terminating it.")
                  : QStringLiteral("Write thread not exiting.  Terminating it."));
        Thread->RequestInterruption();
    }
    Thread->Wait(-1);
    Thread.reset();
}

void TVSSComm32::Impl::Shutdown()
{
    CloseThread(ReadThread, true);
    CloseThread(WriteThread, false);
    Queue.SetClosed(true);
    Stop.reset();
    Dev.Close();
}

TVSSComm32::TVSSComm32(QObject* Owner) : QObject(Owner), d(std::make_unique<Impl>())
{
    SetCommsLogFileName(QString());
    d->Owner = this;
    d->Window = std::make_unique<QObject>();
}

TVSSComm32::~TVSSComm32()
{
    // The threads hand over to this component: they end before it goes.
    try {
        StopComm();
    } catch (...) {
    }
}

bool TVSSComm32::Connected() const
{
    return d->Dev.IsOpen();
}

bool TVSSComm32::StartComm()
{
    if (Connected())
        throw ECommsError(QStringLiteral("Es ist bereits ein COM-Port geöffnet."));
    StartError.clear();
    QString Name = QStringLiteral("COM%1").arg(int(CommPort) + 1);
    auto OpenFailure = [&Name](int Code) {
        return ECommsError(QStringLiteral("Fehler bei öffnen von ") + Name + QChar(13) + QStringLiteral("Fehler : ")
                           + QString::number(Code));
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
        throw OpenFailure(Error);
    case TSerialOpen::NoCharacterDevice:
        throw ECommsError(QStringLiteral("Kein gültiges Datei-Handle. "));
    case TSerialOpen::LineRefused:
        // A line left as the driver had it talks to the device in settings
        // nobody chose; the start fails and says which.
        StartError = QStringLiteral("Die Schnittstelle ") + Name +
                     QStringLiteral(" hat die Leitungseinstellungen abgelehnt (%1 Datenbits).").arg(Line.ByteSize) +
                     QChar(13) + QStringLiteral("Fehler : ") + QString::number(Error);
        LogDebugLastError(Error, QStringLiteral("Unable to SetCommState: "));
        return false;
    case TSerialOpen::Ok:
        break;
    }

    d->Stop = std::make_unique<TSerialSignal>();
    if (!d->Stop->IsValid() || !d->Queue.Pending.IsValid()) {
        int Error = d->Stop->IsValid() ? d->Queue.Pending.Error() : d->Stop->Error();
        d->Shutdown();
        LogDebugLastError(Error, QStringLiteral("Unable to CreateEvent: "));
        return false;
    }
    Impl* P = d.get();
    auto StartThread = [this, P](std::unique_ptr<TSerialThread>& Thread, std::function<void()> Body,
                                 TSerialPriority Priority, const QString& Failure) {
        int Error = 0;
        try {
            Thread = std::make_unique<TSerialThread>();
            Thread->Start(std::move(Body), Priority);
            return;
        } catch (const std::system_error& E) {
            Error = E.code().value();
        } catch (...) {
            Error = 12;  // ENOMEM
        }
        Thread.reset();
        d->Shutdown();
        LogDebugLastError(Error, Failure);
        throw ECommsError(Failure);
    };
    StartThread(d->ReadThread, [P] { P->ReadBody(); }, TSerialPriority::Highest,
                QStringLiteral("Unable to create Read thread"));
    // The queue takes blocks before the thread runs, so bytes handed over
    // right after StartComm are never lost.
    d->Queue.SetClosed(false);
    StartThread(d->WriteThread, [P] { P->WriteBody(); }, TSerialPriority::Higher,
                QStringLiteral("Unable to create Write thread"));
    return true;
}

void TVSSComm32::StopComm()
{
    if (!Connected())
        return;
    LogDebugInfo(QStringLiteral("Stopping the Comm"));
    d->Shutdown();
}

bool TVSSComm32::WriteCommData(const char* Bytes, uint16_t Count)
{
    if (!d->WriteThread) {
        LogDebugInfo(QStringLiteral("Write thread not created"));
        return false;
    }
    if (!d->Queue.Put(QByteArray(Bytes, Count))) {
        LogDebugInfo(QStringLiteral("Failed to Post to Write thread. "));
        return false;
    }
    return true;
}

void TVSSComm32::ReceiveData(const char* Buffer, uint16_t BufferLength)
{
    if (OnReceiveData)
        OnReceiveData(Buffer, BufferLength);
}

void TVSSComm32::RequestHangup()
{
    if (OnRequestHangup)
        OnRequestHangup(this);
}

void TVSSComm32::CloseReadThread()
{
    d->CloseThread(d->ReadThread, true);
}

void TVSSComm32::CloseWriteThread()
{
    d->CloseThread(d->WriteThread, false);
}

}  // namespace VSSComm32
