#pragma once
// A toolbox that plays one for tests: it hands out a chosen id, records every
// call with its arguments, answers with scripted results, fills the readers'
// buffers with scripted bytes, and raises events on request from any thread.
// Recording and scripting are safe to use from several threads at once.
#include "platform/isdn/IsdnToolbox.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <mutex>

// One call as the toolbox received it.
struct TIsdnCall {
    QString Name;                // "TBConnect"
    int Cid = -1;                // -1 for the calls that name no connection
    QList<qint64> Args;          // the numbers after the id, in order (sizes included)
    QByteArray Text;             // a zero-terminated text argument, without the zero
    QByteArray Block;            // the bytes of a block handed over
    TBEventHook Hook = nullptr;  // the hook of TBSetEventHook and TBSetQueueHook
};

class TIsdnToolboxDouble : public TIsdnToolbox {
public:
    // TBInit answers this id.
    void SetInitResult(int Id);
    // The call of this name answers Result from now on (0 until set).
    void SetResult(const QString& Name, int Result);
    // The call of this name raises std::runtime_error from now on.
    void SetThrows(const QString& Name, bool Throws = true);
    // The next TBGetBlock, TBGetBlockExt or TBPeekBlock receives these bytes.
    void QueueBlock(const QByteArray& Bytes);
    // The text a buffer filler (TBGetConnectedNr, ..., TBGetProtocolParam)
    // writes; bytes beyond the buffer are cut, and the zero only written
    // when it fits, as a careless toolbox might.
    void SetBufferText(const QString& Name, const QByteArray& Bytes);
    // The number TBGetProtocolParam gives back.
    void SetParamNumber(std::int32_t Number);

    QList<TIsdnCall> Calls() const;
    QStringList CallNames() const;
    // The calls of one name, in order.
    QList<TIsdnCall> CallsOf(const QString& Name) const;
    void ClearCalls();

    // Calls the hook set for Cid, or else the last hook the toolbox was ever
    // given (a toolbox may still hold one after its connection went), with
    // the event. The hook's result, or -1 when no hook was ever set.
    int RaiseEvent(std::int16_t Cid, int Event, std::int32_t Param1 = 0, std::int32_t Param2 = 0);
    // The hook currently set for Cid.
    TBEventHook HookOf(std::int16_t Cid) const;

    int TBInit(std::int32_t Controller, int MaxPacketSize, int RcvBufrCnt) override;
    int TBExit(std::int16_t Cid) override;
    int TBSetEventHook(std::int16_t Cid, TBEventHook Hook) override;
    int TBConnect(std::int16_t Cid, const char* Number) override;
    int TBDisconnect(std::int16_t Cid) override;
    int TBPutBlock(std::int16_t Cid, const void* Buffer, int Length) override;
    int TBGetBlock(std::int16_t Cid, void* Buffer, int Size) override;
    int TBSetListeningExt(std::int16_t Cid, const char* Ext) override;
    int TBSetOwnExt(std::int16_t Cid, const char* Ext) override;
    int TBSetAutoreceive(std::int16_t Cid, int On) override;
    int TBSetProtocol(std::int16_t Cid, int Protocol) override;
    int TBSetProtocolParam(std::int16_t Cid, int Code, const char* Text, std::int32_t Number) override;
    int TBGetProtocolParam(std::int16_t Cid, int Code, char* Buffer, int Size, std::int32_t* Number) override;
    int TBWaitCall(std::int16_t Cid) override;
    int TBConnectRequest(std::int16_t Cid, const char* Number) override;
    int TBAbortConnection(std::int16_t Cid) override;
    int TBDisconnectRequest(std::int16_t Cid) override;
    int TBAccept(std::int16_t Cid) override;
    int TBReject(std::int16_t Cid, int Cause) override;
    int TBGetConfailError(std::int16_t Cid) override;
    int TBGetStatus(std::int16_t Cid) override;
    int TBGetRcvQStatus(std::int16_t Cid) override;
    int TBGetRcvQCritical(std::int16_t Cid) override;
    int TBGetSendQStatus(std::int16_t Cid) override;
    int TBGetConnectedTime(std::int16_t Cid) override;
    int TBGetCAPIInfo(std::int16_t Cid) override;
    int TBGetReceivingRate(std::int16_t Cid) override;
    int TBGetTransmissionRate(std::int16_t Cid) override;
    int TBGetChargingInfo(std::int16_t Cid) override;
    int TBGetBlockExt(std::int16_t Cid, void* Buffer, int Size, std::int32_t* Info) override;
    int TBPeekBlock(std::int16_t Cid, void* Buffer, int Size) override;
    int TBPutBlockExt(std::int16_t Cid, const void* Buffer, int Length, std::int32_t Info) override;
    int TBSetQueue(std::int16_t Cid, int SendBlocks, int ReceiveBlocks) override;
    int TBSetQueueHook(std::int16_t Cid, TBEventHook Hook) override;
    int TBGetCapiProfileParam(std::int16_t Cid, int Param) override;
    int TBHoldRequest(std::int16_t Cid) override;
    int TBRetrieveRequest(std::int16_t Cid) override;
    int TBCallTransferRequest(std::int16_t Cid, std::int16_t HeldCid) override;
    int TBGetConnectedNr(std::int16_t Cid, char* Buffer, int Size) override;
    int TBGetCalledExt(std::int16_t Cid, char* Buffer, int Size) override;
    int TBGetDTMF(std::int16_t Cid, char* Buffer, int Size) override;
    int TBGetCAPIVersion() override;
    int TBSetCardProfile(int Profile) override;
    int TBGetManufacturer(char* Buffer, int Size) override;

private:
    int Record(TIsdnCall Call);
    int ReadBlock(const QString& Name, int Cid, void* Buffer, int Size, bool Keep);
    int FillBuffer(TIsdnCall Call, char* Buffer, int Size);

    mutable std::mutex Lock;
    int InitResult = 1;
    std::map<QString, int> Results;
    std::map<QString, bool> Throwing;
    std::deque<QByteArray> Blocks;
    std::map<QString, QByteArray> BufferTexts;
    std::int32_t ParamNumber = 0;
    QList<TIsdnCall> Recorded;
    std::map<int, TBEventHook> Hooks;
    TBEventHook LastHook = nullptr;
};
