#pragma once
// Simple MAPI: the workstation's own mail program, reached with MAPI's result
// codes. Linux has no MAPI, so the one implementation hands an outgoing mail
// to the desktop's mail program with xdg-email and offers nothing to read.
// xdg-email always opens the desktop's composer for the user to send from;
// whether MAPI's own send dialog was asked for (the dialog flag) makes no
// difference there.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// MAPI's result codes, as the callers test them.
inline constexpr int MapiSuccess = 0;
inline constexpr int MapiUserAbort = 1;
inline constexpr int MapiFailure = 2;
inline constexpr int MapiNoMessages = 16;

// Recipient classes.
inline constexpr int MapiOrig = 0;
inline constexpr int MapiTo = 1;
inline constexpr int MapiCc = 2;
inline constexpr int MapiBcc = 3;

// Send flag: the mail program shows its own send dialog.
inline constexpr std::uint32_t MapiDialog = 8;

struct TMapiRecipient {
    int RecipClass = MapiTo;
    QString Name;
    QString Address;   // "SMTP:" + address for one the mail program has to resolve
    bool operator==(const TMapiRecipient&) const = default;
};

struct TMapiFile {
    QString PathName;
    QString FileName;
    bool operator==(const TMapiFile&) const = default;
};

struct TMapiMessage {
    QString Subject;
    QString NoteText;
    QString DateReceived;
    bool HasOriginator = false;
    TMapiRecipient Originator;
    QList<TMapiRecipient> Recips;
    QList<TMapiFile> Files;
};

class TSimpleMapi {
public:
    virtual ~TSimpleMapi() = default;
    // Session 0 with no profile and no password asks for the shared logon.
    virtual int Logon(const QString& Profile, const QString& Password, std::uintptr_t& Session) = 0;
    virtual int Logoff(std::uintptr_t Session) = 0;
    virtual int SendMail(std::uintptr_t Session, const TMapiMessage& Message, std::uint32_t Flags) = 0;
    // Seed empty: the first message; Found receives the next message's id.
    virtual int FindNext(std::uintptr_t Session, const QString& Seed, QString& Found) = 0;
    virtual int ReadMail(std::uintptr_t Session, const QString& MessageId, TMapiMessage& Message) = 0;
    virtual int DeleteMail(std::uintptr_t Session, const QString& MessageId) = 0;
    // Whether Address can show an address book at all.
    virtual bool HasAddressBook() const { return true; }
    // Whether FindNext and ReadMail can offer received mail at all.
    virtual bool CanReadMail() const { return true; }
    // The address book; false when it cannot be shown or was cancelled.
    virtual bool Address(std::uintptr_t Session, const QString& Caption, int EditFields,
                         const QList<TMapiRecipient>& Given, QList<TMapiRecipient>& Chosen) = 0;
};

// The argument vector xdg-email gets for a message: the subject, the body,
// each attachment and the CC and BCC addresses as options, the To addresses
// last. An address is sent without MAPI's "SMTP:" prefix.
QStringList XdgEmailArguments(const TMapiMessage& Message);

// The German text of a MAPI result (empty for success).
QString MapiErrorText(int Code);

// The platform's Simple MAPI: xdg-email on Linux.
std::unique_ptr<TSimpleMapi> CreateSimpleMapi();
