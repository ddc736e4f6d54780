// The toolbox of a machine without CAPI, the switch to a test's toolbox, and
// the double's own promises that the component tests lean on.
#include "platform/isdn/IsdnToolbox.h"
#include "platform/isdn/TIsdnToolboxDouble.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

namespace {

TEST(LinuxIsdnToolbox, InitReportsMissingCapiAndEveryCallFailsWithoutTouchingBuffers)
{
    TIsdnToolbox& Toolbox = LinuxIsdnToolbox();
    EXPECT_EQ(Toolbox.TBInit(0, 2048, 3), -3);

    char Buffer[256];
    // The known filling makes any write by the failing calls visible in the checks at the end.
    std::memset(Buffer, 'x', sizeof Buffer);
    std::int32_t Number = 77;
    // The lambdas capture by reference and run only in the loop below, all on the same Buffer and
    // Number. The name beside each one tells which call failed.
    const std::pair<const char*, std::function<int()>> Calls[] = {
        {"TBExit", [&] { return Toolbox.TBExit(1); }},
        {"TBConnect", [&] { return Toolbox.TBConnect(1, "0800"); }},
        {"TBGetBlock", [&] { return Toolbox.TBGetBlock(1, Buffer, sizeof Buffer); }},
        {"TBPeekBlock", [&] { return Toolbox.TBPeekBlock(1, Buffer, sizeof Buffer); }},
        {"TBGetProtocolParam", [&] { return Toolbox.TBGetProtocolParam(1, 5, Buffer, 256, &Number); }},
        {"TBGetConnectedNr", [&] { return Toolbox.TBGetConnectedNr(1, Buffer, 256); }},
        {"TBGetManufacturer", [&] { return Toolbox.TBGetManufacturer(Buffer, 256); }},
        {"TBGetCAPIVersion", [&] { return Toolbox.TBGetCAPIVersion(); }},
        {"TBSetCardProfile", [&] { return Toolbox.TBSetCardProfile(1); }},
        {"TBCallTransferRequest", [&] { return Toolbox.TBCallTransferRequest(1, 2); }},
    };
    for (const auto& [Name, Call] : Calls) {
        SCOPED_TRACE(Name);
        EXPECT_LT(Call(), 0);
    }
    EXPECT_EQ(std::string(Buffer, 4), "xxxx");
    EXPECT_EQ(Number, 77);
}

TEST(IsdnToolboxInstance, ATestsToolboxStandsInUntilTheMachinesIsPutBack)
{
    EXPECT_EQ(&IsdnToolbox(), &LinuxIsdnToolbox());
    TIsdnToolboxDouble Double;
    SetIsdnToolbox(&Double);
    EXPECT_EQ(&IsdnToolbox(), &Double);
    // The machine's toolbox must be back before Double is destroyed, as the switch holds Double's
    // address; nullptr selects it.
    SetIsdnToolbox(nullptr);
    EXPECT_EQ(&IsdnToolbox(), &LinuxIsdnToolbox());
}

// CountingHook is a plain function without captures, so it leaves the Cid it was called with here
// for the test to read.
int LastCid = 0;
int CountingHook(std::int16_t Cid, int, std::int32_t, std::int32_t)
{
    LastCid = Cid;
    return 42;
}

TEST(TIsdnToolboxDouble, RaisesThroughTheLastHookEvenAfterTheConnectionDroppedIt)
{
    TIsdnToolboxDouble Double;
    EXPECT_EQ(Double.RaiseEvent(3, 1231), -1);  // no hook ever given
    Double.TBSetEventHook(3, CountingHook);
    Double.TBSetEventHook(3, nullptr);
    EXPECT_EQ(Double.HookOf(3), nullptr);
    // The hook was given for connection 3 and then taken away, yet an event on 9 still reaches it:
    // the double remembers the last hook across connections.
    EXPECT_EQ(Double.RaiseEvent(9, 1231), 42);
    EXPECT_EQ(LastCid, 9);
}

TEST(TIsdnToolboxDouble, RecordsCallsFromSeveralThreadsWithoutLosingOne)
{
    TIsdnToolboxDouble Double;
    auto Caller = [&] {
        for (int I = 0; I < 500; ++I)
            Double.TBSetProtocol(1, I);
    };
    std::thread A(Caller), B(Caller);
    // Both threads must have ended before the calls are counted: 2 x 500 gives 1000.
    A.join();
    B.join();
    EXPECT_EQ(Double.CallsOf(QStringLiteral("TBSetProtocol")).size(), 1000);
}

TEST(TIsdnToolboxDouble, AFillerThatOverrunsWritesNoZeroBeyondTheBuffer)
{
    TIsdnToolboxDouble Double;
    // Ten characters for a call that is told 8, in an array of 9. The ninth byte is the guard: it
    // must still be x, so the text is cut to eight and gets no closing zero.
    Double.SetBufferText(QStringLiteral("TBGetDTMF"), QByteArray(10, '1'));
    char Buffer[9];
    std::memset(Buffer, 'x', sizeof Buffer);
    Double.TBGetDTMF(1, Buffer, 8);
    EXPECT_EQ(std::string(Buffer, 9), "11111111x");
}

}  // namespace
