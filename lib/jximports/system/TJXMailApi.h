#pragma once
// Mail through the workstation's own mail program (Simple MAPI): sending,
// reading and deleting, the address book. Holds the message being sent or
// the one last read, turns recipient texts (" ; " between names) into MAPI
// recipient lists and back, and remembers the address of every name it has
// seen. Failures come back as false with a German ErrorText and one event.
#include "platform/mapi/SimpleMapi.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

// LogonType: log on before sending, before reading and deleting, and stay
// logged on afterwards.
enum TJXMALogonType : unsigned { ltLogSmtp = 1, ltLogPop3 = 2, ltLogStay = 4 };
using TJXMALogonTypes = unsigned;

class TJXMailApi {
public:
    // Without a service the platform's own is used.
    explicit TJXMailApi(TSimpleMapi* Service = nullptr);
    ~TJXMailApi();
    TJXMailApi(const TJXMailApi&) = delete;
    TJXMailApi& operator=(const TJXMailApi&) = delete;

    QStringList Accounts;
    QString HeadDate;
    QString HeadFrom;
    QString HeadMail;
    QString HeadToCC;
    QString HeadToBC;
    QString LogonName;
    QString LogonPass;
    QString MailSubject;
    QStringList MailMessage;
    QStringList MailAttachs;
    bool DialogShown = false;
    int DialogLines() const { return FDialogLines; }
    void SetDialogLines(int Value);   // 1 to 3
    TJXMALogonTypes LogonType() const { return FLogonType; }
    // Leaving ltLogStay while logged on logs off first.
    void SetLogonType(TJXMALogonTypes Value);

    std::function<void(TJXMailApi&)> OnLogonFailure, OnFileNotFound, OnFileOpenFail, OnTooManyFiles, OnTooManyRecip,
        OnTextTooLarge, OnNoMailToRead, OnUserAborting, OnMailNotFound, OnUnknownError;

    QString MessageId() const { return FMessageId; }
    QString ErrorText() const { return FErrorText; }
    bool LoggedOn() const { return FLoggedOn; }

    bool Clear();
    bool SendMail();
    bool Execute() { return SendMail(); }
    bool ReadMail() { return IntReadMail(true); }
    bool ReadNext() { return IntReadMail(false); }
    bool DeleteMail(const QString& Id);
    bool AdrBook();
    // False where the mail program has no address book to show.
    bool HasAddressBook() const;
    // False where the mail program offers no received mail to read.
    bool CanReadMail() const;
    bool Logon() { return IntLogon() == 0; }
    bool Logoff() { return IntLogoff() == 0; }

    // The non-empty lines joined with " ; ".
    static void List2SSV(const QStringList& List, QString& Text);
    // Appends every trimmed part before a ";" (also an empty one) and a
    // non-empty rest; the list is not cleared first.
    static void SSV2List(const QString& Text, QStringList& List);
    static void DecodeRecips(const QString& To, const QString& Cc, const QString& Bcc, QStringList& ToList,
                             QStringList& CcList, QStringList& BccList);
    static void EncodeRecips(const QStringList& ToList, const QStringList& CcList, const QStringList& BccList,
                             QString& To, QString& Cc, QString& Bcc);

    // The recipient cache: lines "name=address".
    QString AddrOfName(const QString& Name) const;
    QString NameOfAddr(const QString& Address) const;
    // The cached address, else "SMTP:" + Name (WithPrefix) or the name itself.
    void GetRecipAddr(const QString& Name, bool WithPrefix, QString& Address) const;
    void AddRecipAddr(const QString& Name, const QString& Address);
    const QStringList& RecipientCache() const { return Cache; }

    // The default MAPI profile and the mail accounts, from the registry.
    QString GetProfile() const;
    void GetAccount();
    // Sets ErrorText, fires the code's event; true only for 0.
    bool GetOnError(int Code);

private:
    int IntLogon();
    int IntLogoff();
    bool IntReadMail(bool First);
    QList<TMapiRecipient> Recipients(const QStringList& To, const QStringList& Cc, const QStringList& Bcc) const;

    std::unique_ptr<TSimpleMapi> Owned;
    TSimpleMapi& Mapi;
    std::uintptr_t Session = 0;
    QString FMessageId;
    QStringList Cache;
    bool FLoggedOn = false;
    int FDialogLines = 3;
    TJXMALogonTypes FLogonType = 0;
    QString FErrorText;
};
