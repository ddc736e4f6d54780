/*
 * Passes calls to the ISDN toolbox under the connection id that activation obtained, and brings
 * the toolbox's events back to the component holding that id. Activation enters the component in a
 * table by id; the event hook posts or runs a lookup there in the user-interface thread, and
 * DoEvent picks the handler for the code. Most property setters store the value and hand it over
 * at once, while packet size and buffer count wait for the next activation. Closing takes away the
 * hook, ends the connection and then clears the table entry. Texts cross as Windows-1252 bytes
 * both ways.
 */
#include "lib/kalvorutil/data/Tisdn.h"

#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/FormReference.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "platform/os/Cp1252.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <utility>

namespace {

// The toolbox gives ids of its own choosing, so the table holds any id; it
// is only touched in the user-interface thread.
std::map<int, IsdnTB*>& Slots()
{
    // The table holds plain pointers and owns no component; each one must take itself out before
    // it is freed, which the destructor does through ReleaseSlot.
    static std::map<int, IsdnTB*> Table;
    return Table;
}

// Events posted from other threads and not yet run. While any wait, an event
// raised in the user-interface thread queues behind them, so none overtakes.
std::atomic<int> PendingEvents{0};

// 255 characters of one byte each and the closing zero fill the 256 bytes of the toolbox buffer
// exactly.
constexpr int ShortStringLength = 255;
constexpr int ToolboxTextSize = 256;

using TEventMember = IsdnTB::TNotifyEvent IsdnTB::*;

TEventMember EventOf(int Code)
{
    // Two codes, 1230 and 1233, lead to the same OnOffline, so its handler cannot tell which of
    // them came.
    static const std::map<int, TEventMember> Events{
        {1224, &IsdnTB::OnDataSent},   {1225, &IsdnTB::OnSndQFull},    {1226, &IsdnTB::OnRcvQFull},
        {1227, &IsdnTB::OnDataReceived}, {1228, &IsdnTB::OnConReq},    {1229, &IsdnTB::OnConnecting},
        {1230, &IsdnTB::OnOffline},    {1231, &IsdnTB::OnOnline},      {1232, &IsdnTB::OnDiscon},
        {1233, &IsdnTB::OnOffline},    {1234, &IsdnTB::OnFatal},       {1244, &IsdnTB::OnDtmf},
        {1254, &IsdnTB::OnHeld},       {1255, &IsdnTB::OnHoldfail},    {1256, &IsdnTB::OnRetrieved},
        {1257, &IsdnTB::OnTransfered}, {1258, &IsdnTB::OnTransfail},   {1259, &IsdnTB::OnProtset},
        {1260, &IsdnTB::OnSetProtFail},
    };
    auto Found = Events.find(Code);
    return Found != Events.end() ? Found->second : nullptr;
}

void ShowIsdnMessage(const QString& Text)
{
    MessageDlg(Text, mtConfirmation, mbOK);
}

void DispatchEvent(std::int16_t Cid, int Code)
{
    // The lookup happens when the event runs, not when it was raised: a queued event may arrive
    // after its component was deactivated or freed, and then meets no entry instead of a dead
    // pointer.
    auto Found = Slots().find(Cid);
    if (Found == Slots().end()) {
        ShowIsdnMessage(QStringLiteral("EventHook : cid=") + QString::number(Cid));
        return;
    }
    Found->second->DoEvent(Code);
}

bool InUserInterfaceThread()
{
    const QCoreApplication* App = QCoreApplication::instance();
    // Without an application object there is no other thread to hand the event to, so the caller's
    // thread counts as the right one.
    return !App || QThread::currentThread() == App->thread();
}

// Handed to the toolbox. Nothing may raise through the toolbox's frames, and
// a call from the toolbox's own thread must not wait for the screen.
int IsdnEventHook(std::int16_t Cid, int Event, std::int32_t, std::int32_t)
{
    try {
        if (InUserInterfaceThread() && PendingEvents.load() == 0) {
            DispatchEvent(Cid, Event);
            return 0;
        }
        // Counted before posting, so an event raised meanwhile in the user-interface thread
        // already sees this one waiting and queues behind it.
        ++PendingEvents;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [Cid, Event] {
                // Lowered before the handler runs, so the count does not depend on how the handler
                // ends. A count that stayed up would send later events through the queue for good.
                --PendingEvents;
                AtControlEdge([&] { DispatchEvent(Cid, Event); });
            },
            Qt::QueuedConnection);
    } catch (const std::exception& E) {
        ReportControlError(E);
    }
    return 0;
}

QByteArray ToolboxText(const QString& Text)
{
    // The bytes live in the returned array. Callers use constData() inside the toolbox call
    // itself, because the temporary array is gone once that statement ends.
    return UnicodeToCp1252(Text.left(ShortStringLength));
}

// The toolbox's answer in a buffer of its size; the last byte is forced to
// zero so that a toolbox that fills the whole buffer is still read safely.
template <class F>
QString ReadToolboxText(int MaxLen, F&& Fill)
{
    // Zeroed first, so a toolbox call that writes nothing reads as an empty text.
    char Buffer[ToolboxTextSize] = {};
    Fill(Buffer, ToolboxTextSize);
    Buffer[ToolboxTextSize - 1] = '\0';
    // The byte array ends at the first zero. A negative MaxLen is raised to 0, because left()
    // would return the whole text for it.
    return Cp1252ToUnicode(QByteArray(Buffer)).left(std::max(MaxLen, 0));
}

int Ordinal(auto Value)
{
    return static_cast<int>(Value);
}

}  // namespace

IsdnTB::IsdnTB(QObject* Owner, TNotifyEvent OnCreateHandler)
    : QObject(Owner), OnCreate(std::move(OnCreateHandler))
{
    // The handler meets the default property values and an id of 0, since nothing has been
    // activated yet.
    if (OnCreate)
        OnCreate(*this);
}

IsdnTB::~IsdnTB()
{
    try {
        Activate(false);
    } catch (...) {
        // A destructor must not raise; the slot goes below all the same.
    }
    // Finds nothing when Deactivation ran to its end; it counts when a toolbox call raised before
    // the entry was removed.
    ReleaseSlot();
}

void IsdnTB::Loaded()
{
    if (AutoActivate)
        Activate(true);
}

void IsdnTB::Activate(bool Value)
{
    // FActive becomes true only after a successful opening, so after a failed one the next
    // Activate(true) tries again.
    if (Value == FActive)
        return;
    if (Value)
        Activation();
    else
        Deactivation();
}

void IsdnTB::Activation()
{
    TIsdnToolbox& Toolbox = IsdnToolbox();
    // The result is narrowed to 16 bits, the width in which the hook gets the id back. Values
    // above 0 are connections, the others are failures.
    FCid = static_cast<std::int16_t>(Toolbox.TBInit(Controller, FMaxPacketSize, FRcvBufrCnt));
    qDebug().noquote() << QStringLiteral("New cid = %1\r\n").arg(FCid);
    if (FCid == TB_NO_CAPI) {
        ShowIsdnMessage(QStringLiteral("Kein ISDN-CAPI installiert"));
    } else if (FCid <= 0) {
        ShowIsdnMessage(QStringLiteral("TBInit() returns ") + QString::number(FCid));
    } else {
        // Only a connection that opened enters the table: a failed one would
        // stay there after the component is gone, and its events reach freed memory.
        Slots()[FCid] = this;
        FActive = true;
        // Set after the table entry, so an event raised from here on finds its component.
        Toolbox.TBSetEventHook(FCid, IsdnEventHook);
    }
    // Values set before the opening went out under the earlier id, so protocol and own number are
    // handed over again for the new one. SetEaz also turns automatic receive on.
    SetProtocol(FProtocol);
    SetEaz(FEaz);
}

void IsdnTB::Deactivation()
{
    TIsdnToolbox& Toolbox = IsdnToolbox();
    // The hook goes before the connection closes. FActive falls last: if a toolbox call raises,
    // the component still counts as active and the closing can be repeated.
    Toolbox.TBSetEventHook(FCid, nullptr);
    Toolbox.TBExit(FCid);
    ReleaseSlot();
    FActive = false;
}

void IsdnTB::ReleaseSlot()
{
    // Searches by component, not by id, so an entry that another component holds under the same id
    // stays.
    std::erase_if(Slots(), [this](const auto& Slot) { return Slot.second == this; });
}

void IsdnTB::DoEvent(int Code)
{
    TEventMember Member = EventOf(Code);
    if (!Member)
        return;
    // A copy, so that a handler may replace itself or free the component.
    TNotifyEvent Handler = this->*Member;
    if (Handler)
        AtControlEdge([&] { Handler(*this); });
}

void IsdnTB::SetProtocolProp(ISDNProtocol Value)
{
    FProtocol = Value;
    // The toolbox's result is dropped; the stored value stays and Activation passes it on again.
    SetProtocol(Value);
}

void IsdnTB::SetFaxCSID(const QString& Value)
{
    FFaxCSID = Value.left(20);
    // One toolbox function takes both kinds of parameter: texts go with the number 0, numbers with
    // an empty text.
    SetProtocolParam(ISDNProtocolParam::IPP_FAXCSID, FFaxCSID, 0);
}

void IsdnTB::SetFaxDB(int Value)
{
    // 20 becomes 15 and -40 becomes -15.
    FFaxDB = std::clamp(Value, -15, 15);
    SetProtocolParam(ISDNProtocolParam::IPP_FAXDB, {}, FFaxDB);
}

void IsdnTB::SetFaxFormat(ISDNFaxFormat Value)
{
    FFaxFormat = Value;
    // Goes out as the ordinal, TIFF as 4, so the order of the enum must stay.
    SetProtocolParam(ISDNProtocolParam::IPP_FAXFORMAT, {}, Ordinal(Value));
}

void IsdnTB::SetFaxHeadline(const QString& Value)
{
    FFaxHeadline = Value.left(32);
    SetProtocolParam(ISDNProtocolParam::IPP_FAXHEADLINE, FFaxHeadline, 0);
}

void IsdnTB::SetFaxRate(ISDNFaxRate Value)
{
    FFaxRate = Value;
    // Goes out as the rate, not the ordinal: FAX_9600 is ordinal 4, and entry 4 of the table is
    // 9600. Enum and table must keep the same order.
    SetProtocolParam(ISDNProtocolParam::IPP_FAXRATE, {}, ISDNFaxRateVal[Ordinal(Value)]);
}

void IsdnTB::SetFaxFine(bool Value)
{
    FFaxFine = Value;
    SetProtocolParam(ISDNProtocolParam::IPP_FAXRESOLUTION, {}, Value ? 1 : 0);
}

void IsdnTB::SetV110Rate(ISDNV110Rate Value)
{
    FV110Rate = Value;
    SetProtocolParam(ISDNProtocolParam::IPP_V110RATE, {}, ISDNV110RateVal[Ordinal(Value)]);
}

void IsdnTB::SetMaxPacketSize(int Value)
{
    // Just stored: TBInit reads it at the next activation, and an open connection is not told. 64
    // becomes 128; before the first call the field holds 0, outside the range.
    FMaxPacketSize = std::clamp(Value, 128, 2048);
}

void IsdnTB::SetRcvBufrCnt(int Value)
{
    // Reaches the toolbox through TBInit too, so a change needs a new activation.
    FRcvBufrCnt = std::clamp(Value, 0, 3);
}

int IsdnTB::Connect(const QString& Number)
{
    // With AutoActivate the opening is left to Loaded. This call stands outside the try block, so
    // an exception from activation reaches the caller, while one from dialing becomes 0.
    if (!AutoActivate)
        Activate(true);
    FNumber = Number.left(ShortStringLength);
    try {
        return IsdnToolbox().TBConnect(FCid, ToolboxText(FNumber).constData());
    } catch (...) {
        return 0;
    }
}

int IsdnTB::Disconnect()
{
    // The id, the table entry and FActive stay as they are; Deactivation is what gives them up.
    return IsdnToolbox().TBDisconnect(FCid);
}

int IsdnTB::PutBlock(const void* Buffer, int Length)
{
    return IsdnToolbox().TBPutBlock(FCid, Buffer, Length);
}

// A buffer of 40000 bytes is offered as 32767, since a count of 40000 would come back as -25536.
std::int16_t IsdnTB::GetBlock(void* Buffer, int Size)
{
    // The count comes back in 16 bits: a larger buffer would let a full
    // read look like nothing received.
    return static_cast<std::int16_t>(IsdnToolbox().TBGetBlock(FCid, Buffer, std::min(Size, 32767)));
}

void IsdnTB::SetEaz(const QString& Number)
{
    FEaz = Number.left(ShortStringLength);
    // Activation repeats these three steps for each new id. Their results are not reported to the
    // caller.
    SetListeningExt(FEaz);
    SetOwnExt(FEaz);
    SetAutoreceive(true);
}

int IsdnTB::WaitCall() { return IsdnToolbox().TBWaitCall(FCid); }

// Unlike Connect, this neither activates the component nor catches an exception from the toolbox.
int IsdnTB::ConnectRequest(const QString& Number)
{
    FNumber = Number.left(ShortStringLength);
    return IsdnToolbox().TBConnectRequest(FCid, ToolboxText(FNumber).constData());
}

// The short forwards here do not look at FActive: they pass the id as it stands, 0 before the
// first activation and the old one after a deactivation.
int IsdnTB::AbortConnection() { return IsdnToolbox().TBAbortConnection(FCid); }
int IsdnTB::DisconnectRequest() { return IsdnToolbox().TBDisconnectRequest(FCid); }
int IsdnTB::Accept() { return IsdnToolbox().TBAccept(FCid); }
// The ordinal is the cause code; the unused names in the enum keep IRC_IGNORE at 9.
int IsdnTB::Reject(ISDNRejectCause Cause) { return IsdnToolbox().TBReject(FCid, Ordinal(Cause)); }
int IsdnTB::GetConfailError() { return IsdnToolbox().TBGetConfailError(FCid); }
int IsdnTB::GetStatus() { return IsdnToolbox().TBGetStatus(FCid); }
int IsdnTB::GetRcvQStatus() { return IsdnToolbox().TBGetRcvQStatus(FCid); }
int IsdnTB::GetRcvQCritical() { return IsdnToolbox().TBGetRcvQCritical(FCid); }
int IsdnTB::GetSendQStatus() { return IsdnToolbox().TBGetSendQStatus(FCid); }
int IsdnTB::GetConnectedTime() { return IsdnToolbox().TBGetConnectedTime(FCid); }
int IsdnTB::GetCAPIInfo() { return IsdnToolbox().TBGetCAPIInfo(FCid); }
int IsdnTB::GetReceivingRate() { return IsdnToolbox().TBGetReceivingRate(FCid); }
int IsdnTB::GetTransmissionRate() { return IsdnToolbox().TBGetTransmissionRate(FCid); }
int IsdnTB::GetChargingInfo() { return IsdnToolbox().TBGetChargingInfo(FCid); }

int IsdnTB::GetBlockExt(void* Buffer, int Size, std::int32_t& Info)
{
    // Size and result pass without the 16-bit limit of GetBlock.
    return IsdnToolbox().TBGetBlockExt(FCid, Buffer, Size, &Info);
}

int IsdnTB::PeekBlock(void* Buffer, int Size) { return IsdnToolbox().TBPeekBlock(FCid, Buffer, Size); }

int IsdnTB::PutBlockExt(const void* Buffer, int Length, std::int32_t Info)
{
    return IsdnToolbox().TBPutBlockExt(FCid, Buffer, Length, Info);
}

int IsdnTB::SetQueue(int SendBlocks, int ReceiveBlocks)
{
    return IsdnToolbox().TBSetQueue(FCid, SendBlocks, ReceiveBlocks);
}

// The given hook bypasses IsdnEventHook and its change of thread, so a hook that touches widgets
// must see to that itself.
int IsdnTB::SetQueueHook(TBEventHook Hook) { return IsdnToolbox().TBSetQueueHook(FCid, Hook); }

int IsdnTB::SetListeningExt(const QString& Ext)
{
    return IsdnToolbox().TBSetListeningExt(FCid, ToolboxText(Ext).constData());
}

int IsdnTB::SetAutoreceive(bool On) { return IsdnToolbox().TBSetAutoreceive(FCid, On ? 1 : 0); }

int IsdnTB::SetOwnExt(const QString& Ext)
{
    return IsdnToolbox().TBSetOwnExt(FCid, ToolboxText(Ext).constData());
}

int IsdnTB::GetCapiProfileParam(int Param) { return IsdnToolbox().TBGetCapiProfileParam(FCid, Param); }
int IsdnTB::HoldRequest() { return IsdnToolbox().TBHoldRequest(FCid); }
int IsdnTB::RetrieveRequest() { return IsdnToolbox().TBRetrieveRequest(FCid); }

int IsdnTB::CallTransferRequest(std::int16_t HeldCid)
{
    return IsdnToolbox().TBCallTransferRequest(FCid, HeldCid);
}

// These two pass no connection id and so do not depend on an activation.
int IsdnTB::GetCAPIVersion() { return IsdnToolbox().TBGetCAPIVersion(); }
int IsdnTB::SetCardProfile(int Profile) { return IsdnToolbox().TBSetCardProfile(Profile); }

int IsdnTB::SetProtocol(ISDNProtocol Value)
{
    // FAXG3 is ordinal 9 and goes out as 10. FProtocol is left alone, so the next activation
    // returns to the protocol stored by SetProtocolProp.
    return IsdnToolbox().TBSetProtocol(FCid, Ordinal(Value) + 1);
}

int IsdnTB::SetProtocolParam(ISDNProtocolParam Param, const QString& Text, std::int32_t Number)
{
    // The ordinal is the code, IPP_V110RATE being 10; the numbered IPP_Invalid names hold places
    // open, so that IPP_DTMFLISTEN stays 14.
    return IsdnToolbox().TBSetProtocolParam(FCid, Ordinal(Param), ToolboxText(Text).constData(), Number);
}

int IsdnTB::GetProtocolParam(ISDNProtocolParam Param, QString& Text, int MaxLen, std::int32_t& Number)
{
    int Result = 0;
    // The lambda runs inside ReadToolboxText, so Result is set by the time Text is assigned. Text
    // is replaced whatever the result says.
    Text = ReadToolboxText(MaxLen, [&](char* Buffer, int Size) {
        Result = IsdnToolbox().TBGetProtocolParam(FCid, Ordinal(Param), Buffer, Size, &Number);
    });
    return Result;
}

QString IsdnTB::GetConnectedNr(int MaxLen)
{
    // The toolbox's result is dropped here and in the next three readers; a call that writes
    // nothing gives an empty text.
    return ReadToolboxText(MaxLen, [&](char* Buffer, int Size) { IsdnToolbox().TBGetConnectedNr(FCid, Buffer, Size); });
}

QString IsdnTB::GetCalledExt(int MaxLen)
{
    return ReadToolboxText(MaxLen, [&](char* Buffer, int Size) { IsdnToolbox().TBGetCalledExt(FCid, Buffer, Size); });
}

QString IsdnTB::GetDTMF(int MaxLen)
{
    return ReadToolboxText(MaxLen, [&](char* Buffer, int Size) { IsdnToolbox().TBGetDTMF(FCid, Buffer, Size); });
}

QString IsdnTB::GetManufacturer(int MaxLen)
{
    return ReadToolboxText(MaxLen, [&](char* Buffer, int Size) { IsdnToolbox().TBGetManufacturer(Buffer, Size); });
}

int IsdnTB::SetTimerMethod(ISDNTimerMethod Method)
{
    // The choice is kept for TimerMethod() although no toolbox call follows.
    FTimerMethod = Method;
    return ISDN_NOT_BOUND;
}

int IsdnTB::Serve()
{
    return ISDN_NOT_BOUND;
}

int IsdnTB::SendDTMF(const QString& Digits)
{
    Q_UNUSED(Digits);
    return ISDN_NOT_BOUND;
}

TISDNButton::TISDNButton(QWidget* Parent) : QPushButton(Parent)
{
    // Called for the default too, because the field's initial value alone would leave the button
    // without a caption.
    SetIsdnButton(ISDNButtonType::Dial);
    connect(this, &QPushButton::clicked, this, [this] { AtControlEdge([this] { ISDNButtonClick(); }); });
}

void TISDNButton::SetIsdnButton(ISDNButtonType Value)
{
    // Indexed by the ordinal, so a new button type needs its caption here in the same place.
    static const char* const Captions[] = {"Dial", "Disconnect", "Abort"};
    FIsdnButton = Value;
    setText(QString::fromLatin1(Captions[Ordinal(Value)]));
}

namespace {

QString TextOfWidget(const QWidget* Widget)
{
    if (!Widget)
        return {};
    // Asking by property name spares a case for each widget class: edits and labels have text, a
    // combo box currentText, a plain text edit plainText. The first property that exists counts,
    // even when it is empty.
    for (const char* Name : {"text", "currentText", "plainText"}) {
        const QVariant Value = Widget->property(Name);
        if (Value.isValid())
            return Value.toString();
    }
    return {};
}

}  // namespace

void TISDNButton::SetIsdnDestAdrFromForm(const QString& Name)
{
    WritePublished([&] {
        // While the form is being built the field may not exist yet, so the name is taken
        // unchecked. Later an unknown name raises before the stored one changes; an empty name
        // clears it.
        if (!BeingBuilt(*this) && !Name.isEmpty() && !FormControlNamed(*this, Name))
            throw EPropertyError();
        SetIsdnDestAdrName(Name);
    });
}

QWidget* TISDNButton::IsdnDestAdr() const
{
    // A widget set directly wins over a name. A name is searched anew on each call and not
    // remembered, so a field made later is found; null means no such widget.
    if (FIsdnDestAdr || FIsdnDestAdrName.isEmpty())
        return FIsdnDestAdr;
    return window()->findChild<QWidget*>(FIsdnDestAdrName);
}

void TISDNButton::ISDNButtonClick()
{
    if (!FIsdnTB) {
        ShowIsdnMessage(QStringLiteral("Kein IsdnTB definiert"));
        return;
    }
    switch (FIsdnButton) {
    case ISDNButtonType::Dial:
        // The text is read at the click, and a missing field gives an empty number. Without
        // AutoActivate this click may also open the connection.
        FIsdnTB->Connect(TextOfWidget(IsdnDestAdr()).left(ShortStringLength));
        break;
    case ISDNButtonType::Disconnect:
        FIsdnTB->Disconnect();
        break;
    case ISDNButtonType::Abort:
        FIsdnTB->AbortConnection();
        break;
    }
}
