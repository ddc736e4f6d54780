#pragma once
// One connection of the ISDN toolbox as a component, and a push button that
// dials, hangs up or aborts through it.
//
// IsdnTB opens its connection when activated (after loading with
// AutoActivate, or by the first Connect without it), forwards the toolbox's
// operations with its connection id and turns the toolbox's events into its
// own. The toolbox may call the event hook from any thread; the events always
// run in the user-interface thread, in the order the toolbox raised them,
// because the screens that handle them (the SMS recall) touch widgets.
// A failed activation tells the user and leaves the component inactive.
#include "lib/kalvorutil/controls/UtilChoices.h"
#include "platform/isdn/IsdnToolbox.h"

#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

// The toolbox counts protocols from 1: it receives the ordinal + 1.
enum class ISDNProtocol : std::uint8_t {
    Transparent, X75, X75Channelbundling, HDLC, T70NL, T90NL, ISO8208, PPP, V110, FAXG3, Voice,
    X75BTX, FAXG3POLL,
};

// The ordinal is the toolbox's parameter code.
enum class ISDNProtocolParam : std::uint8_t {
    IPP_Invalid, IPP_FAXCSID, IPP_FAXHEADLINE, IPP_FAXFORMAT, IPP_FAXRESOLUTION, IPP_FAXRATE,
    IPP_FAXDB, IPP_FAXPAGES, IPP_T70DEFBITS, IPP_T90DEFBITS, IPP_V110RATE, IPP_DTMFLEN,
    IPP_Invalid_12, IPP_Invalid_13, IPP_DTMFLISTEN, IPP_Invalid_15, IPP_Invalid_16,
    IPP_Invalid_17, IPP_Invalid_18, IPP_Invalid_19, IPP_AUDIOMODE, IPP_GAINSPEAKER,
    IPP_GAINMICRO,
};

enum class ISDNFaxFormat : std::uint8_t {
    StructuredFaxFormat, PlainFaxFormat, PCX, DCX, TIFF, ASCII, ExtendedANSI, BinaryFiletransfer,
};

enum class ISDNFaxRate : std::uint8_t { FAX_Maximal, FAX_2400, FAX_4800, FAX_7200, FAX_9600, FAX_14400 };
// Bits per second of each fax rate; 0 lets the toolbox take the highest.
constexpr std::array<std::int32_t, 6> ISDNFaxRateVal{0, 2400, 4800, 7200, 9600, 14400};

enum class ISDNV110Rate : std::uint8_t { V110_9600, V110_19200, V110_38400 };
constexpr std::array<std::int32_t, 3> ISDNV110RateVal{9600, 19200, 38400};

enum class ISDNRejectCause : std::uint8_t {
    IRC_INVALID, IRC_BUSY, IRC_REJECT, IRC_unused_3, IRC_unused_4, IRC_unused_5, IRC_unused_6,
    IRC_unused_7, IRC_unused_8, IRC_IGNORE,
};

enum class ISDNTimerMethod : std::uint8_t { UserServe, Normal, Critical };

enum class ISDNButtonType : std::uint8_t { Dial, Disconnect, Abort };

// Connection states as GetStatus reports them.
constexpr std::int16_t ISTA_OFFLINE = 1;
constexpr std::int16_t ISTA_CONREQ = 2;
constexpr std::int16_t ISTA_ATTENTION = 3;
constexpr std::int16_t ISTA_ONLINE = 4;
constexpr std::int16_t ISTA_DISCON = 5;
constexpr std::int16_t ISTA_DEAD = 6;
constexpr std::int16_t ISTA_WAIT_HOLD = 7;
constexpr std::int16_t ISTA_HELD = 8;
constexpr std::int16_t ISTA_WAIT_RETRIEVE = 9;
constexpr std::int16_t ISTA_WAIT_TRANSFER = 10;
constexpr std::int16_t ISTA_WAIT_SETPROT = 11;

// Result of the operations no toolbox function stands behind.
constexpr int ISDN_NOT_BOUND = -8;

class IsdnTB : public QObject {
public:
    using TNotifyEvent = std::function<void(IsdnTB& Sender)>;

    // OnCreate, when given, runs at the end of construction.
    explicit IsdnTB(QObject* Owner = nullptr, TNotifyEvent OnCreateHandler = {});
    // Deactivates: the toolbox forgets the hook and the connection.
    ~IsdnTB() override;

    // Called by the owner once the properties are set: activates with AutoActivate.
    void Loaded();
    // Opens (true) or closes (false) the toolbox connection; nothing when
    // the component already is in that state.
    void Activate(bool Value);

    bool Active() const { return FActive; }
    // The connection id from the toolbox; 0 before the first activation.
    std::int16_t Cid() const { return FCid; }
    // The number last given to Connect or ConnectRequest.
    QString Number() const { return FNumber; }

    // Published properties.
    ISDNProtocol Protocol() const { return FProtocol; }
    void SetProtocolProp(ISDNProtocol Value);
    QString Eaz() const { return FEaz; }  // written by SetEaz
    std::int32_t Controller = 0;
    QString FaxCSID() const { return FFaxCSID; }
    void SetFaxCSID(const QString& Value);          // the first 20 characters count
    int FaxDB() const { return FFaxDB; }
    void SetFaxDB(int Value);                       // -15..15
    ISDNFaxFormat FaxFormat() const { return FFaxFormat; }
    void SetFaxFormat(ISDNFaxFormat Value);
    QString FaxHeadline() const { return FFaxHeadline; }
    void SetFaxHeadline(const QString& Value);      // the first 32 characters count
    std::int16_t FaxPages() const { return FFaxPages; }
    ISDNFaxRate FaxRate() const { return FFaxRate; }
    void SetFaxRate(ISDNFaxRate Value);
    bool FaxFine() const { return FFaxFine; }
    void SetFaxFine(bool Value);
    ISDNV110Rate V110Rate() const { return FV110Rate; }
    void SetV110Rate(ISDNV110Rate Value);
    int MaxPacketSize() const { return FMaxPacketSize; }
    void SetMaxPacketSize(int Value);               // 128..2048
    int RcvBufrCnt() const { return FRcvBufrCnt; }
    void SetRcvBufrCnt(int Value);                  // 0..3
    ISDNTimerMethod TimerMethod() const { return FTimerMethod; }
    bool AutoActivate = true;

    // Events; the sender is the component.
    TNotifyEvent OnOnline, OnOffline, OnDataReceived, OnDataSent, OnConReq, OnCreate, OnSndQFull,
        OnRcvQFull, OnConnecting, OnDiscon, OnFatal, OnDtmf, OnHeld, OnHoldfail, OnRetrieved,
        OnTransfered, OnTransfail, OnProtset, OnSetProtFail;

    // Operations: the toolbox's result, passed on unchanged.
    // Activates first without AutoActivate; a toolbox call that raises gives 0.
    int Connect(const QString& Number);
    int Disconnect();
    int PutBlock(const void* Buffer, int Length);
    // The number of bytes received; 0 or less: nothing.
    std::int16_t GetBlock(void* Buffer, int Size);
    // The own number: listening and own extension, then automatic receive.
    void SetEaz(const QString& Number);

    int WaitCall();
    int ConnectRequest(const QString& Number);
    int AbortConnection();
    int DisconnectRequest();
    int Accept();
    int Reject(ISDNRejectCause Cause);
    int GetConfailError();
    int GetStatus();
    int GetRcvQStatus();
    int GetRcvQCritical();
    int GetSendQStatus();
    int GetConnectedTime();
    int GetCAPIInfo();
    int GetReceivingRate();
    int GetTransmissionRate();
    int GetChargingInfo();
    int GetBlockExt(void* Buffer, int Size, std::int32_t& Info);
    int PeekBlock(void* Buffer, int Size);
    int PutBlockExt(const void* Buffer, int Length, std::int32_t Info);
    int SetQueue(int SendBlocks, int ReceiveBlocks);
    int SetQueueHook(TBEventHook Hook);
    int SetListeningExt(const QString& Ext);
    int SetAutoreceive(bool On);
    int SetOwnExt(const QString& Ext);
    int GetCapiProfileParam(int Param);
    int HoldRequest();
    int RetrieveRequest();
    int CallTransferRequest(std::int16_t HeldCid);
    int GetCAPIVersion();
    int SetCardProfile(int Profile);
    int SetProtocol(ISDNProtocol Value);
    int SetProtocolParam(ISDNProtocolParam Param, const QString& Text, std::int32_t Number);
    // Text receives at most MaxLen characters of the parameter's text.
    int GetProtocolParam(ISDNProtocolParam Param, QString& Text, int MaxLen, std::int32_t& Number);
    // Texts of the toolbox, cut to MaxLen characters.
    QString GetConnectedNr(int MaxLen);
    QString GetCalledExt(int MaxLen);
    QString GetDTMF(int MaxLen);
    QString GetManufacturer(int MaxLen);
    // No toolbox function stands behind these: ISDN_NOT_BOUND. SendDTMF sends nothing.
    int SetTimerMethod(ISDNTimerMethod Method);
    int Serve();
    int SendDTMF(const QString& Digits);

    // Fires the event of a toolbox event code; other codes are ignored.
    void DoEvent(int Code);

private:
    void Activation();
    void Deactivation();
    void ReleaseSlot();

    ISDNProtocol FProtocol = ISDNProtocol::Transparent;
    QString FEaz;
    QString FFaxCSID;
    int FFaxDB = 0;
    ISDNFaxFormat FFaxFormat = ISDNFaxFormat::StructuredFaxFormat;
    QString FFaxHeadline;
    std::int16_t FFaxPages = 0;
    ISDNFaxRate FFaxRate = ISDNFaxRate::FAX_Maximal;
    bool FFaxFine = false;
    ISDNV110Rate FV110Rate = ISDNV110Rate::V110_9600;
    int FMaxPacketSize = 0;
    int FRcvBufrCnt = 0;
    ISDNTimerMethod FTimerMethod = ISDNTimerMethod::UserServe;

    std::int16_t FCid = 0;
    bool FActive = false;
    QString FNumber;
};

// A push button that drives an IsdnTB: it dials the text of IsdnDestAdr,
// hangs up or aborts, as IsdnButton says.
class TISDNButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(UtilChoices::ISDNButtonType IsdnButton READ IsdnButtonChoice WRITE SetIsdnButtonChoice)
    // The number field by name: a form may make it after the button.
    Q_PROPERTY(QString IsdnDestAdr READ IsdnDestAdrName WRITE SetIsdnDestAdrFromForm)
public:
    explicit TISDNButton(QWidget* Parent = nullptr);

    IsdnTB* GetIsdnTB() const { return FIsdnTB; }
    void SetIsdnTB(IsdnTB* Value) { FIsdnTB = Value; }
    ISDNButtonType IsdnButton() const { return FIsdnButton; }
    // Sets the caption "Dial", "Disconnect" or "Abort".
    void SetIsdnButton(ISDNButtonType Value);
    UtilChoices::ISDNButtonType IsdnButtonChoice() const { return UtilChoices::ISDNButtonType(IsdnButton()); }
    void SetIsdnButtonChoice(UtilChoices::ISDNButtonType Value) { SetIsdnButton(ISDNButtonType(Value)); }
    // Any widget with a text (an edit, a label, a combo box): the number to dial.
    QWidget* IsdnDestAdr() const;
    void SetIsdnDestAdr(QWidget* Value)
    {
        FIsdnDestAdr = Value;
        FIsdnDestAdrName.clear();
    }
    QString IsdnDestAdrName() const { return FIsdnDestAdr ? FIsdnDestAdr->objectName() : FIsdnDestAdrName; }
    void SetIsdnDestAdrName(const QString& Name)
    {
        FIsdnDestAdr = nullptr;
        FIsdnDestAdrName = Name;
    }
    // The name as a form sets it: once the form is ready (the designer's
    // property editor) a name no control of the form bears is refused.
    void SetIsdnDestAdrFromForm(const QString& Name);

    void ISDNButtonClick();

private:
    // Both may be freed before the button; the pointers then read as none.
    QPointer<IsdnTB> FIsdnTB;
    QPointer<QWidget> FIsdnDestAdr;
    QString FIsdnDestAdrName;
    ISDNButtonType FIsdnButton = ISDNButtonType::Dial;
};
