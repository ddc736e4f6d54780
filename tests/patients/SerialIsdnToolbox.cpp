/*
 * Turns toolbox calls into modem commands on a serial line and the bytes coming back into toolbox
 * events. TBInit opens the line and starts the timer that calls Poll; TBExit stops both. Online
 * decides where Poll puts its bytes: before a call stands they gather in Command and are read as
 * reply lines, afterwards they queue in Received until TBGetBlock fetches them. Most overrides
 * also call the base double first.
 */
#include "tests/patients/SerialIsdnToolbox.h"

#include <cstring>

namespace {

constexpr int TheCid = 1;
constexpr int EvDataReceived = 1227, EvOffline = 1230, EvOnline = 1231;

}  // namespace

TSerialIsdnToolbox::TSerialIsdnToolbox(const QString& DevicePath) : Path(DevicePath)
{
    Timer.setInterval(5);
    connect(&Timer, &QTimer::timeout, this, [this] { Poll(); });
}

int TSerialIsdnToolbox::TBInit(std::int32_t Controller, int MaxPacketSize, int RcvBufrCnt)
{
    TIsdnToolboxDouble::TBInit(Controller, MaxPacketSize, RcvBufrCnt);
    int Error = 0;
    TSerialLine Settings;
    Settings.BaudRate = 115200;
    // The timer is not started when the open fails, so Poll never reads a line that was not opened
    // here.
    if (Line.OpenLine(Path, Settings, Error) != TSerialOpen::Ok)
        return TB_NO_CAPI;
    Timer.start();
    return TheCid;
}

int TSerialIsdnToolbox::TBExit(std::int16_t Cid)
{
    TIsdnToolboxDouble::TBExit(Cid);
    Timer.stop();
    Line.Close();
    return 0;
}

int TSerialIsdnToolbox::TBSetEventHook(std::int16_t Cid, TBEventHook Value)
{
    TIsdnToolboxDouble::TBSetEventHook(Cid, Value);
    Hook = Value;
    return 0;
}

int TSerialIsdnToolbox::TBConnect(std::int16_t Cid, const char* Number)
{
    TIsdnToolboxDouble::TBConnect(Cid, Number);
    if (!Line.IsOpen() || Online)
        return -1;
    // A result of 0 means only that the dial command was handed to the line; the call stands once
    // Poll reads "CONNECT".
    Write(QByteArray("ATD") + Number + '\r');
    return 0;
}

int TSerialIsdnToolbox::TBDisconnect(std::int16_t Cid)
{
    TIsdnToolboxDouble::TBDisconnect(Cid);
    if (!Line.IsOpen())
        return -1;
    // Online is cleared before the hang-up is sent, so that the "NO CARRIER" reply is read as a
    // command line and raises EvOffline instead of being queued as data.
    Online = false;
    Write("+++ATH\r");
    return 0;
}

int TSerialIsdnToolbox::TBPutBlock(std::int16_t Cid, const void* Buffer, int Length)
{
    TIsdnToolboxDouble::TBPutBlock(Cid, Buffer, Length);
    if (!Online)
        return -1;
    Write(QByteArray(static_cast<const char*>(Buffer), Length));
    return 0;
}

int TSerialIsdnToolbox::TBGetBlock(std::int16_t, void* Buffer, int Size)
{
    if (Received.empty())
        return 0;
    QByteArray Block = Received.front();
    Received.pop_front();
    // What does not fit goes back to the front, which keeps the byte order: a block of 512 read
    // with Size 200 comes out as 200, 200 and 112.
    if (Block.size() > Size) {
        Received.push_front(Block.mid(Size));
        Block.truncate(Size);
    }
    memcpy(Buffer, Block.constData(), static_cast<size_t>(Block.size()));
    return static_cast<int>(Block.size());
}

void TSerialIsdnToolbox::Write(const QByteArray& Bytes)
{
    Line.Write(Bytes.constData(), static_cast<int>(Bytes.size()), nullptr, 5000);
}

void TSerialIsdnToolbox::Raise(int Event)
{
    if (Hook)
        Hook(TheCid, Event, 0, 0);
}

void TSerialIsdnToolbox::Poll()
{
    char Buffer[512];
    TSerialTimeouts Now;
    Now.Immediate = true;
    const TSerialIo Io = Line.Read(Buffer, sizeof Buffer, Now, nullptr);
    if (Io.Count <= 0)
        return;
    QByteArray Bytes(Buffer, Io.Count);
    if (Online) {
        Received.push_back(Bytes);
        Raise(EvDataReceived);
        return;
    }
    Command.append(Bytes);
    qsizetype End;
    // An incomplete line stays in Command until a later poll brings its "\r\n".
    while ((End = Command.indexOf("\r\n")) >= 0) {
        const QByteArray Reply = Command.left(End).trimmed();
        Command.remove(0, End + 2);
        if (Reply.startsWith("CONNECT")) {
            // Online must be set before the event, since the hook may send at once and TBPutBlock
            // refuses while it is false.
            Online = true;
            Raise(EvOnline);
            // Bytes behind the CONNECT line already belong to the call: "CONNECT\r\nID=" leaves
            // "ID=", which is delivered as data and must not be parsed as a reply.
            if (!Command.isEmpty()) {
                Received.push_back(Command);
                Command.clear();
                Raise(EvDataReceived);
            }
            return;
        }
        if (Reply == "NO CARRIER")
            Raise(EvOffline);
    }
}
