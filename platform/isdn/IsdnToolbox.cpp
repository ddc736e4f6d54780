#include "platform/isdn/IsdnToolbox.h"

#include <atomic>

namespace {

// Without CAPI there is no connection to act on: every call fails alike and
// leaves the caller's buffers as they were.
class TLinuxIsdnToolbox final : public TIsdnToolbox {
public:
    // No id is ever handed out here: the result is -3, so a caller must test it before using it as
    // a connection id.
    int TBInit(std::int32_t, int, int) override { return TB_NO_CAPI; }
    int TBExit(std::int16_t) override { return TB_NO_CAPI; }
    // The hook is not kept, so no event will ever arrive; code that waits for one has to look at
    // this result first.
    int TBSetEventHook(std::int16_t, TBEventHook) override { return TB_NO_CAPI; }
    int TBConnect(std::int16_t, const char*) override { return TB_NO_CAPI; }
    int TBDisconnect(std::int16_t) override { return TB_NO_CAPI; }
    int TBPutBlock(std::int16_t, const void*, int) override { return TB_NO_CAPI; }
    // The negative result is not a byte count, and Buffer has not been written; the caller must
    // check the sign before using either.
    int TBGetBlock(std::int16_t, void*, int) override { return TB_NO_CAPI; }
    int TBSetListeningExt(std::int16_t, const char*) override { return TB_NO_CAPI; }
    int TBSetOwnExt(std::int16_t, const char*) override { return TB_NO_CAPI; }
    int TBSetAutoreceive(std::int16_t, int) override { return TB_NO_CAPI; }
    int TBSetProtocol(std::int16_t, int) override { return TB_NO_CAPI; }
    int TBSetProtocolParam(std::int16_t, int, const char*, std::int32_t) override { return TB_NO_CAPI; }
    // Neither the text buffer nor the number behind the pointer is set, so values the caller put
    // there beforehand survive.
    int TBGetProtocolParam(std::int16_t, int, char*, int, std::int32_t*) override { return TB_NO_CAPI; }
    int TBWaitCall(std::int16_t) override { return TB_NO_CAPI; }
    int TBConnectRequest(std::int16_t, const char*) override { return TB_NO_CAPI; }
    int TBAbortConnection(std::int16_t) override { return TB_NO_CAPI; }
    int TBDisconnectRequest(std::int16_t) override { return TB_NO_CAPI; }
    int TBAccept(std::int16_t) override { return TB_NO_CAPI; }
    int TBReject(std::int16_t, int) override { return TB_NO_CAPI; }
    int TBGetConfailError(std::int16_t) override { return TB_NO_CAPI; }
    int TBGetStatus(std::int16_t) override { return TB_NO_CAPI; }
    int TBGetRcvQStatus(std::int16_t) override { return TB_NO_CAPI; }
    int TBGetRcvQCritical(std::int16_t) override { return TB_NO_CAPI; }
    int TBGetSendQStatus(std::int16_t) override { return TB_NO_CAPI; }
    // The queries for times, rates and queue states also answer -3 and not 0, which keeps "no
    // CAPI" distinct from an idle connection.
    int TBGetConnectedTime(std::int16_t) override { return TB_NO_CAPI; }
    int TBGetCAPIInfo(std::int16_t) override { return TB_NO_CAPI; }
    int TBGetReceivingRate(std::int16_t) override { return TB_NO_CAPI; }
    int TBGetTransmissionRate(std::int16_t) override { return TB_NO_CAPI; }
    int TBGetChargingInfo(std::int16_t) override { return TB_NO_CAPI; }
    int TBGetBlockExt(std::int16_t, void*, int, std::int32_t*) override { return TB_NO_CAPI; }
    int TBPeekBlock(std::int16_t, void*, int) override { return TB_NO_CAPI; }
    int TBPutBlockExt(std::int16_t, const void*, int, std::int32_t) override { return TB_NO_CAPI; }
    int TBSetQueue(std::int16_t, int, int) override { return TB_NO_CAPI; }
    int TBSetQueueHook(std::int16_t, TBEventHook) override { return TB_NO_CAPI; }
    int TBGetCapiProfileParam(std::int16_t, int) override { return TB_NO_CAPI; }
    int TBHoldRequest(std::int16_t) override { return TB_NO_CAPI; }
    int TBRetrieveRequest(std::int16_t) override { return TB_NO_CAPI; }
    int TBCallTransferRequest(std::int16_t, std::int16_t) override { return TB_NO_CAPI; }
    int TBGetConnectedNr(std::int16_t, char*, int) override { return TB_NO_CAPI; }
    int TBGetCalledExt(std::int16_t, char*, int) override { return TB_NO_CAPI; }
    int TBGetDTMF(std::int16_t, char*, int) override { return TB_NO_CAPI; }
    // The calls that take no connection id fail in the same way.
    int TBGetCAPIVersion() override { return TB_NO_CAPI; }
    int TBSetCardProfile(int) override { return TB_NO_CAPI; }
    int TBGetManufacturer(char*, int) override { return TB_NO_CAPI; }
};

// Null means that no toolbox has been set and the built-in one serves. The pointer does not own
// its target.
std::atomic<TIsdnToolbox*> Installed{nullptr};

}  // namespace

TIsdnToolbox& LinuxIsdnToolbox()
{
    // Created on first use, which C++ makes thread-safe, and then shared by all callers as one
    // object.
    static TLinuxIsdnToolbox Toolbox;
    return Toolbox;
}

TIsdnToolbox& IsdnToolbox()
{
    // Loaded once into a local: with a second load, another thread could reset the pointer between
    // the test and the dereference.
    TIsdnToolbox* Toolbox = Installed.load();
    return Toolbox ? *Toolbox : LinuxIsdnToolbox();
}

void SetIsdnToolbox(TIsdnToolbox* Toolbox)
{
    // The exchange is atomic but does not wait for calls in progress, and references obtained
    // earlier still lead to the previous toolbox. That object must therefore live until its last
    // user is done, and callers that keep a reference do not notice the change.
    Installed.store(Toolbox);
}
