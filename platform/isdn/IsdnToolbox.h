#pragma once
// The ISDN toolbox: a CAPI-based library that serves one connection per id.
// TBInit hands out the id; every other call names it first (except the three
// that ask about the card or the library itself). Results are the toolbox's
// own codes: a positive id from TBInit, -3 from TBInit when no CAPI is
// installed, a byte count from the block readers; other negative values are
// failures the callers pass on unchanged.
//
// The process holds one toolbox. On Linux there is no CAPI, so the toolbox in
// place by default answers every call with the missing-CAPI result and does
// nothing; tests put a double in its place.
#include <cstdint>

// The toolbox calls the hook with the connection id, the event code and two
// values of its own. The hook may be called from any thread.
using TBEventHook = int (*)(std::int16_t Cid, int Event, std::int32_t Param1, std::int32_t Param2);

// TBInit's answer on a machine without CAPI.
constexpr int TB_NO_CAPI = -3;

class TIsdnToolbox {
public:
    virtual ~TIsdnToolbox() = default;

    // Opens a connection on the controller; the result is its id.
    virtual int TBInit(std::int32_t Controller, int MaxPacketSize, int RcvBufrCnt) = 0;
    virtual int TBExit(std::int16_t Cid) = 0;
    // nullptr removes the hook of the connection.
    virtual int TBSetEventHook(std::int16_t Cid, TBEventHook Hook) = 0;

    // Texts are zero-terminated, in code page 1252.
    virtual int TBConnect(std::int16_t Cid, const char* Number) = 0;
    virtual int TBDisconnect(std::int16_t Cid) = 0;
    virtual int TBPutBlock(std::int16_t Cid, const void* Buffer, int Length) = 0;
    // The number of bytes received into Buffer (at most Size).
    virtual int TBGetBlock(std::int16_t Cid, void* Buffer, int Size) = 0;
    virtual int TBSetListeningExt(std::int16_t Cid, const char* Ext) = 0;
    virtual int TBSetOwnExt(std::int16_t Cid, const char* Ext) = 0;
    virtual int TBSetAutoreceive(std::int16_t Cid, int On) = 0;
    // Protocols are counted from 1.
    virtual int TBSetProtocol(std::int16_t Cid, int Protocol) = 0;
    virtual int TBSetProtocolParam(std::int16_t Cid, int Code, const char* Text, std::int32_t Number) = 0;
    // Writes the parameter's text into Buffer (at most Size bytes) and its number.
    virtual int TBGetProtocolParam(std::int16_t Cid, int Code, char* Buffer, int Size, std::int32_t* Number) = 0;

    virtual int TBWaitCall(std::int16_t Cid) = 0;
    virtual int TBConnectRequest(std::int16_t Cid, const char* Number) = 0;
    virtual int TBAbortConnection(std::int16_t Cid) = 0;
    virtual int TBDisconnectRequest(std::int16_t Cid) = 0;
    virtual int TBAccept(std::int16_t Cid) = 0;
    virtual int TBReject(std::int16_t Cid, int Cause) = 0;
    virtual int TBGetConfailError(std::int16_t Cid) = 0;
    virtual int TBGetStatus(std::int16_t Cid) = 0;
    virtual int TBGetRcvQStatus(std::int16_t Cid) = 0;
    virtual int TBGetRcvQCritical(std::int16_t Cid) = 0;
    virtual int TBGetSendQStatus(std::int16_t Cid) = 0;
    virtual int TBGetConnectedTime(std::int16_t Cid) = 0;
    virtual int TBGetCAPIInfo(std::int16_t Cid) = 0;
    virtual int TBGetReceivingRate(std::int16_t Cid) = 0;
    virtual int TBGetTransmissionRate(std::int16_t Cid) = 0;
    virtual int TBGetChargingInfo(std::int16_t Cid) = 0;
    virtual int TBGetBlockExt(std::int16_t Cid, void* Buffer, int Size, std::int32_t* Info) = 0;
    // Like TBGetBlock, but the bytes stay in the queue.
    virtual int TBPeekBlock(std::int16_t Cid, void* Buffer, int Size) = 0;
    virtual int TBPutBlockExt(std::int16_t Cid, const void* Buffer, int Length, std::int32_t Info) = 0;
    virtual int TBSetQueue(std::int16_t Cid, int SendBlocks, int ReceiveBlocks) = 0;
    virtual int TBSetQueueHook(std::int16_t Cid, TBEventHook Hook) = 0;
    virtual int TBGetCapiProfileParam(std::int16_t Cid, int Param) = 0;
    virtual int TBHoldRequest(std::int16_t Cid) = 0;
    virtual int TBRetrieveRequest(std::int16_t Cid) = 0;
    // Joins the held connection HeldCid with Cid.
    virtual int TBCallTransferRequest(std::int16_t Cid, std::int16_t HeldCid) = 0;
    // The buffer fillers write a zero-terminated text of at most Size bytes.
    virtual int TBGetConnectedNr(std::int16_t Cid, char* Buffer, int Size) = 0;
    virtual int TBGetCalledExt(std::int16_t Cid, char* Buffer, int Size) = 0;
    virtual int TBGetDTMF(std::int16_t Cid, char* Buffer, int Size) = 0;

    virtual int TBGetCAPIVersion() = 0;
    virtual int TBSetCardProfile(int Profile) = 0;
    virtual int TBGetManufacturer(char* Buffer, int Size) = 0;
};

// The toolbox of this machine: no CAPI, every call answers TB_NO_CAPI.
TIsdnToolbox& LinuxIsdnToolbox();
// The toolbox the process uses.
TIsdnToolbox& IsdnToolbox();
// Puts a toolbox in place (not owned); nullptr puts this machine's back.
void SetIsdnToolbox(TIsdnToolbox* Toolbox);
