#include "platform/isdn/TIsdnToolboxDouble.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Null gives a null array and "" an empty one; they compare equal, and only isNull() tells them
// apart.
QByteArray TextOf(const char* Text)
{
    return Text ? QByteArray(Text) : QByteArray();
}

// Copies the bytes, embedded zeros included, so the record stays valid once the caller reuses its
// buffer. For a null buffer or a length of 0 or less the block is empty, while Args still holds
// the length as passed.
QByteArray BytesOf(const void* Buffer, int Length)
{
    if (!Buffer || Length <= 0)
        return {};
    return QByteArray(static_cast<const char*>(Buffer), Length);
}

TIsdnCall CallOf(const char* Name, int Cid, QList<qint64> Args = {})
{
    TIsdnCall Call;
    Call.Name = QString::fromLatin1(Name);
    Call.Cid = Cid;
    Call.Args = std::move(Args);
    return Call;
}

}  // namespace

void TIsdnToolboxDouble::SetInitResult(int Id)
{
    std::lock_guard Guard(Lock);
    InitResult = Id;
}

// Has no effect on the answer of TBInit, which comes from SetInitResult, nor on a block reader
// that delivers a block, since that answers the byte count.
void TIsdnToolboxDouble::SetResult(const QString& Name, int Result)
{
    std::lock_guard Guard(Lock);
    Results[Name] = Result;
}

// A throw wins over a result set for the same name; passing false lifts it again.
void TIsdnToolboxDouble::SetThrows(const QString& Name, bool Throws)
{
    std::lock_guard Guard(Lock);
    Throwing[Name] = Throws;
}

// One first-in, first-out queue serves all connections: whichever Cid reads first gets the front
// block.
void TIsdnToolboxDouble::QueueBlock(const QByteArray& Bytes)
{
    std::lock_guard Guard(Lock);
    Blocks.push_back(Bytes);
}

// Reading does not use the text up; it is written again on each call until replaced.
void TIsdnToolboxDouble::SetBufferText(const QString& Name, const QByteArray& Bytes)
{
    std::lock_guard Guard(Lock);
    BufferTexts[Name] = Bytes;
}

void TIsdnToolboxDouble::SetParamNumber(std::int32_t Number)
{
    std::lock_guard Guard(Lock);
    ParamNumber = Number;
}

// Returns a copy, so the list a test holds does not grow with later calls.
QList<TIsdnCall> TIsdnToolboxDouble::Calls() const
{
    std::lock_guard Guard(Lock);
    return Recorded;
}

QStringList TIsdnToolboxDouble::CallNames() const
{
    std::lock_guard Guard(Lock);
    QStringList Names;
    for (const TIsdnCall& Call : Recorded)
        Names << Call.Name;
    return Names;
}

QList<TIsdnCall> TIsdnToolboxDouble::CallsOf(const QString& Name) const
{
    std::lock_guard Guard(Lock);
    QList<TIsdnCall> Found;
    for (const TIsdnCall& Call : Recorded)
        if (Call.Name == Name)
            Found << Call;
    return Found;
}

// Empties the log only. Results, throws, queued blocks and hooks stay as they were.
void TIsdnToolboxDouble::ClearCalls()
{
    std::lock_guard Guard(Lock);
    Recorded.clear();
}

int TIsdnToolboxDouble::RaiseEvent(std::int16_t Cid, int Event, std::int32_t Param1, std::int32_t Param2)
{
    TBEventHook Hook = nullptr;
    {
        std::lock_guard Guard(Lock);
        auto Found = Hooks.find(Cid);
        // A stored null counts like no entry. Set hook A for Cid 1, then null for Cid 1: an event
        // on 1 still reaches A through LastHook.
        Hook = Found != Hooks.end() && Found->second ? Found->second : LastHook;
    }
    // Called outside the lock: the hook may well call back into the toolbox.
    return Hook ? Hook(Cid, Event, Param1, Param2) : -1;
}

// Unlike RaiseEvent this does not fall back to LastHook, so it shows null once the hook of Cid was
// taken away.
TBEventHook TIsdnToolboxDouble::HookOf(std::int16_t Cid) const
{
    std::lock_guard Guard(Lock);
    auto Found = Hooks.find(Cid);
    return Found != Hooks.end() ? Found->second : nullptr;
}

// Takes the lock itself and releases it on return or throw; callers that need more state
// afterwards lock again.
int TIsdnToolboxDouble::Record(TIsdnCall Call)
{
    std::lock_guard Guard(Lock);
    const QString Name = Call.Name;
    // Logged before the throw, so a test also finds the calls that raised. Name was copied first
    // because the move empties Call.
    Recorded << std::move(Call);
    // For a name never scripted, operator[] inserts false, which means no throw.
    if (Throwing[Name])
        throw std::runtime_error("ISDN toolbox double: " + Name.toStdString() + " raised");
    auto Found = Results.find(Name);
    return Found != Results.end() ? Found->second : 0;
}

// Shared by the three block readers. With a block waiting and a usable buffer it answers the bytes
// copied and ignores the scripted result; otherwise it answers that result and leaves the queue
// alone. Keep is the difference between peeking and taking.
int TIsdnToolboxDouble::ReadBlock(const QString& Name, int Cid, void* Buffer, int Size, bool Keep)
{
    TIsdnCall Call = CallOf("", Cid, {Size});
    Call.Name = Name;
    const int Result = Record(std::move(Call));
    std::lock_guard Guard(Lock);
    if (Blocks.empty() || !Buffer || Size <= 0)
        return Result;
    const QByteArray Bytes = Blocks.front();
    // A 10-byte block read with Size 4 copies and answers 4. Unless Keep is set the whole block is
    // then dropped, so the other 6 bytes are not delivered by the next read. An empty block
    // answers 0 and is dropped likewise.
    const int Count = std::min(int(Bytes.size()), Size);
    std::memcpy(Buffer, Bytes.constData(), size_t(Count));
    if (!Keep)
        Blocks.pop_front();
    return Count;
}

// Answers the scripted result, not the length written, so a test that needs a length must set it
// with SetResult. Without a text for this name, the buffer stays untouched.
int TIsdnToolboxDouble::FillBuffer(TIsdnCall Call, char* Buffer, int Size)
{
    const QString Name = Call.Name;
    const int Result = Record(std::move(Call));
    std::lock_guard Guard(Lock);
    auto Found = BufferTexts.find(Name);
    if (Found == BufferTexts.end() || !Buffer || Size <= 0)
        return Result;
    const int Count = std::min(int(Found->second.size()), Size);
    std::memcpy(Buffer, Found->second.constData(), size_t(Count));
    // With the text "12345", Size 6 puts the zero at index 5, while Size 5 leaves the buffer full
    // and unterminated.
    if (Count < Size)
        Buffer[Count] = '\0';
    return Result;
}

int TIsdnToolboxDouble::TBInit(std::int32_t Controller, int MaxPacketSize, int RcvBufrCnt)
{
    // The result is dropped in favour of InitResult, but a throw scripted for "TBInit" still gets
    // out.
    Record(CallOf("TBInit", -1, {Controller, MaxPacketSize, RcvBufrCnt}));
    std::lock_guard Guard(Lock);
    return InitResult;
}

int TIsdnToolboxDouble::TBExit(std::int16_t Cid)
{
    return Record(CallOf("TBExit", Cid));
}

int TIsdnToolboxDouble::TBSetEventHook(std::int16_t Cid, TBEventHook Hook)
{
    TIsdnCall Call = CallOf("TBSetEventHook", Cid);
    Call.Hook = Hook;
    // Recording comes first: if it throws, neither Hooks nor LastHook changes. A scripted error
    // result, however, does not keep the hook from being stored.
    const int Result = Record(std::move(Call));
    std::lock_guard Guard(Lock);
    Hooks[Cid] = Hook;
    // Null does not clear LastHook, which is what lets RaiseEvent reach a hook after it was
    // removed.
    if (Hook)
        LastHook = Hook;
    return Result;
}

int TIsdnToolboxDouble::TBConnect(std::int16_t Cid, const char* Number)
{
    TIsdnCall Call = CallOf("TBConnect", Cid);
    Call.Text = TextOf(Number);
    return Record(std::move(Call));
}

int TIsdnToolboxDouble::TBDisconnect(std::int16_t Cid)
{
    return Record(CallOf("TBDisconnect", Cid));
}

// Answers 0 unless scripted, not the number of bytes taken.
int TIsdnToolboxDouble::TBPutBlock(std::int16_t Cid, const void* Buffer, int Length)
{
    TIsdnCall Call = CallOf("TBPutBlock", Cid, {Length});
    Call.Block = BytesOf(Buffer, Length);
    return Record(std::move(Call));
}

int TIsdnToolboxDouble::TBGetBlock(std::int16_t Cid, void* Buffer, int Size)
{
    return ReadBlock(QStringLiteral("TBGetBlock"), Cid, Buffer, Size, false);
}

int TIsdnToolboxDouble::TBSetListeningExt(std::int16_t Cid, const char* Ext)
{
    TIsdnCall Call = CallOf("TBSetListeningExt", Cid);
    Call.Text = TextOf(Ext);
    return Record(std::move(Call));
}

int TIsdnToolboxDouble::TBSetOwnExt(std::int16_t Cid, const char* Ext)
{
    TIsdnCall Call = CallOf("TBSetOwnExt", Cid);
    Call.Text = TextOf(Ext);
    return Record(std::move(Call));
}

int TIsdnToolboxDouble::TBSetAutoreceive(std::int16_t Cid, int On)
{
    return Record(CallOf("TBSetAutoreceive", Cid, {On}));
}

int TIsdnToolboxDouble::TBSetProtocol(std::int16_t Cid, int Protocol)
{
    return Record(CallOf("TBSetProtocol", Cid, {Protocol}));
}

int TIsdnToolboxDouble::TBSetProtocolParam(std::int16_t Cid, int Code, const char* Text, std::int32_t Number)
{
    TIsdnCall Call = CallOf("TBSetProtocolParam", Cid, {Code, Number});
    Call.Text = TextOf(Text);
    return Record(std::move(Call));
}

int TIsdnToolboxDouble::TBGetProtocolParam(std::int16_t Cid, int Code, char* Buffer, int Size, std::int32_t* Number)
{
    // Buffer and Number are served independently: a null Buffer still gets the number written, but
    // a scripted throw leaves here before Number is touched. Values given to TBSetProtocolParam do
    // not show up in either.
    const int Result = FillBuffer(CallOf("TBGetProtocolParam", Cid, {Code, Size}), Buffer, Size);
    std::lock_guard Guard(Lock);
    if (Number)
        *Number = ParamNumber;
    return Result;
}

int TIsdnToolboxDouble::TBWaitCall(std::int16_t Cid)
{
    return Record(CallOf("TBWaitCall", Cid));
}

int TIsdnToolboxDouble::TBConnectRequest(std::int16_t Cid, const char* Number)
{
    TIsdnCall Call = CallOf("TBConnectRequest", Cid);
    Call.Text = TextOf(Number);
    return Record(std::move(Call));
}

int TIsdnToolboxDouble::TBAbortConnection(std::int16_t Cid)
{
    return Record(CallOf("TBAbortConnection", Cid));
}

int TIsdnToolboxDouble::TBDisconnectRequest(std::int16_t Cid)
{
    return Record(CallOf("TBDisconnectRequest", Cid));
}

int TIsdnToolboxDouble::TBAccept(std::int16_t Cid)
{
    return Record(CallOf("TBAccept", Cid));
}

int TIsdnToolboxDouble::TBReject(std::int16_t Cid, int Cause)
{
    return Record(CallOf("TBReject", Cid, {Cause}));
}

int TIsdnToolboxDouble::TBGetConfailError(std::int16_t Cid)
{
    return Record(CallOf("TBGetConfailError", Cid));
}

int TIsdnToolboxDouble::TBGetStatus(std::int16_t Cid)
{
    return Record(CallOf("TBGetStatus", Cid));
}

int TIsdnToolboxDouble::TBGetRcvQStatus(std::int16_t Cid)
{
    return Record(CallOf("TBGetRcvQStatus", Cid));
}

int TIsdnToolboxDouble::TBGetRcvQCritical(std::int16_t Cid)
{
    return Record(CallOf("TBGetRcvQCritical", Cid));
}

int TIsdnToolboxDouble::TBGetSendQStatus(std::int16_t Cid)
{
    return Record(CallOf("TBGetSendQStatus", Cid));
}

int TIsdnToolboxDouble::TBGetConnectedTime(std::int16_t Cid)
{
    return Record(CallOf("TBGetConnectedTime", Cid));
}

int TIsdnToolboxDouble::TBGetCAPIInfo(std::int16_t Cid)
{
    return Record(CallOf("TBGetCAPIInfo", Cid));
}

int TIsdnToolboxDouble::TBGetReceivingRate(std::int16_t Cid)
{
    return Record(CallOf("TBGetReceivingRate", Cid));
}

int TIsdnToolboxDouble::TBGetTransmissionRate(std::int16_t Cid)
{
    return Record(CallOf("TBGetTransmissionRate", Cid));
}

int TIsdnToolboxDouble::TBGetChargingInfo(std::int16_t Cid)
{
    return Record(CallOf("TBGetChargingInfo", Cid));
}

int TIsdnToolboxDouble::TBGetBlockExt(std::int16_t Cid, void* Buffer, int Size, std::int32_t* Info)
{
    // Cleared before the call is recorded, so Info is 0 even when the call throws.
    if (Info)
        *Info = 0;
    return ReadBlock(QStringLiteral("TBGetBlockExt"), Cid, Buffer, Size, false);
}

int TIsdnToolboxDouble::TBPeekBlock(std::int16_t Cid, void* Buffer, int Size)
{
    return ReadBlock(QStringLiteral("TBPeekBlock"), Cid, Buffer, Size, true);
}

int TIsdnToolboxDouble::TBPutBlockExt(std::int16_t Cid, const void* Buffer, int Length, std::int32_t Info)
{
    TIsdnCall Call = CallOf("TBPutBlockExt", Cid, {Length, Info});
    Call.Block = BytesOf(Buffer, Length);
    return Record(std::move(Call));
}

int TIsdnToolboxDouble::TBSetQueue(std::int16_t Cid, int SendBlocks, int ReceiveBlocks)
{
    return Record(CallOf("TBSetQueue", Cid, {SendBlocks, ReceiveBlocks}));
}

// Recorded only. The hook does not enter Hooks or LastHook, so RaiseEvent cannot reach it; a test
// takes it from the recorded call.
int TIsdnToolboxDouble::TBSetQueueHook(std::int16_t Cid, TBEventHook Hook)
{
    TIsdnCall Call = CallOf("TBSetQueueHook", Cid);
    Call.Hook = Hook;
    return Record(std::move(Call));
}

int TIsdnToolboxDouble::TBGetCapiProfileParam(std::int16_t Cid, int Param)
{
    return Record(CallOf("TBGetCapiProfileParam", Cid, {Param}));
}

int TIsdnToolboxDouble::TBHoldRequest(std::int16_t Cid)
{
    return Record(CallOf("TBHoldRequest", Cid));
}

int TIsdnToolboxDouble::TBRetrieveRequest(std::int16_t Cid)
{
    return Record(CallOf("TBRetrieveRequest", Cid));
}

int TIsdnToolboxDouble::TBCallTransferRequest(std::int16_t Cid, std::int16_t HeldCid)
{
    // The held connection is logged as the first number in Args, while Cid keeps the connection
    // the call was made on.
    return Record(CallOf("TBCallTransferRequest", Cid, {HeldCid}));
}

int TIsdnToolboxDouble::TBGetConnectedNr(std::int16_t Cid, char* Buffer, int Size)
{
    return FillBuffer(CallOf("TBGetConnectedNr", Cid, {Size}), Buffer, Size);
}

int TIsdnToolboxDouble::TBGetCalledExt(std::int16_t Cid, char* Buffer, int Size)
{
    return FillBuffer(CallOf("TBGetCalledExt", Cid, {Size}), Buffer, Size);
}

int TIsdnToolboxDouble::TBGetDTMF(std::int16_t Cid, char* Buffer, int Size)
{
    return FillBuffer(CallOf("TBGetDTMF", Cid, {Size}), Buffer, Size);
}

int TIsdnToolboxDouble::TBGetCAPIVersion()
{
    // -1 marks a call without a connection, as in TBInit.
    return Record(CallOf("TBGetCAPIVersion", -1));
}

int TIsdnToolboxDouble::TBSetCardProfile(int Profile)
{
    return Record(CallOf("TBSetCardProfile", -1, {Profile}));
}

int TIsdnToolboxDouble::TBGetManufacturer(char* Buffer, int Size)
{
    return FillBuffer(CallOf("TBGetManufacturer", -1, {Size}), Buffer, Size);
}
