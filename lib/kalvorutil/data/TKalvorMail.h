#pragma once
// The program's own SMTP and POP3 client. Everything runs in the user-interface
// thread: every wait for the server lets the event loop run and ends when
// Timeout passes without a byte going either way, so a silent or vanished
// server ends the step like a wrong reply.
// Text on the wire is code page 1252; the strings held here (ReplyText,
// CommandText, MailLines) are that byte text read through the code page, so
// every byte survives the round trip.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QFile;
class QSslSocket;
class QTimer;

enum class TAuthentTypes : std::uint8_t { Keine, Login, Plain, PopVorSMTP };
enum class TConnectionTypes : std::uint8_t { cKeine, cPOP3, cSMTP };
enum class TExecuteAnweisung : std::uint8_t { cVerbinden, cTrennen, cSenden, cNextBlock };
// The kinds of socket failure the error texts tell apart.
enum class TErrorEvent : std::uint8_t { eeGeneral, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept };

class TKalvorMail : public QObject {
public:
    explicit TKalvorMail(QObject* Owner = nullptr);
    ~TKalvorMail() override;

    // Settings kept with the owner put back what an empty store left at 0 or "".
    void Loaded();

    // Properties (start values as the component's users expect them).
    QString SMTPBez = QStringLiteral("SMTP");
    QString POPBez = QStringLiteral("POP3");
    QString POPUser;
    QString POPPass;
    QString POPServer;
    int SMTPPort = 25;
    int POPPort = 110;
    bool Filtered = false;
    bool RenameAttachments = false;
    QString AbsenderName;
    TAuthentTypes SMTPAuthentifizierung = TAuthentTypes::Keine;
    QString SMTPUser;
    QString SMTPPass;
    bool SMTP_from_POP3 = false;
    int Interval = 0;
    // Seconds a wait for the server may pass without progress on the socket.
    int Timeout = 60;
    // Certificates (PEM) trusted besides the system's, for private authorities.
    QString CAFile;
    // Credentials may cross a connection that is not encrypted.
    bool AllowPlainAuth = false;

    QString Filter() const { return FFilter; }
    void SetFilter(const QString& Value);
    QString SaveDir() const { return FSaveDir; }
    void SetSaveDir(const QString& Value);
    bool AutoMail() const { return FAutoMail; }
    void SetAutoMail(bool Value);
    bool AutoMailAktiv() const { return FAutoMailAktiv; }
    bool WriteLog() const { return FWriteLog; }
    void SetWriteLog(bool Value);

    std::function<void(TKalvorMail&)> OnNewMail;
    // A failed login of the automatic check; fired once, and again only
    // after a check has logged in since. ReplyText holds the reason.
    std::function<void(TKalvorMail&)> OnError;

    // Results of the POP3 operations.
    int MailCount = 0;
    int MailSize = 0;
    QStringList Headers;
    QStringList MailLines;
    QStringList Body;
    QString MailFrom;
    QString MailTo;
    QString MailSubject;
    QStringList Attachments;

    // The last reply of the server, or the component's own error text.
    QString ReplyText;
    // Why the last step failed, for the user: ReplyText with the component's
    // English marker texts told in German; empty when there is no reason.
    QString RefusalText() const;
    QString CommandText;

    // SMTP.
    bool connectSMTP(const QString& Sender, const QString& Host);
    // An attachment that is missing or cannot be read refuses the whole mail
    // before anything reaches the server; ReplyText and AttachmentFailure then
    // name the file.
    bool SendMail(const QString& Sender, const QString& Recipient, const QString& Subject,
                  const QStringList* Text, const QStringList* AttachmentFiles);
    // The reason the last SendMail refused an attachment; empty otherwise.
    QString AttachmentFailure;
    bool disconnect();
    bool KillConnection();
    TConnectionTypes ConnectionType() const;
    void Execute(TExecuteAnweisung Anweisung);

    // POP3. connectPOP gives 1 when logged in; -1 no greeting or an SMTP
    // connection open; -2 USER refused; -3 PASS refused; -4 STAT refused;
    // PopNichtVerschluesselt when the login was not sent because the server
    // offers no encryption and AllowPlainAuth is off.
    static constexpr int PopNichtVerschluesselt = -5;
    int connectPOP(const QString& User, const QString& Password, const QString& Host);
    void HoleMultiBlockAntwort(const QString& Command);
    bool GetHeaders();
    bool GetCSVHeaders();
    bool DeleteMail(int Number);
    // The unique id of every message (UIDL): Uidls[n - 1] names message n.
    // Message numbers hold for one session only; the ids name the same
    // message in every session. False when the server lists none.
    bool GetUidls();
    QStringList Uidls;
    // False when RETR was refused, and also when an attachment could not be
    // saved under any name (ReplyText says which): the message must then stay
    // on the server.
    bool GetSingleMail(int Number);
    // The parsing half of GetSingleMail: ReplyText holds a whole RETR answer
    // of message Number (the "+OK" line, the dot-stuffed lines, the lone "."
    // line).
    bool ParseRetrievedMail(int Number);
    // The message SendMail hands over after DATA (dot-stuffed, ended by the
    // lone "."), built without a connection. Every non-empty file name must
    // name a readable file: otherwise EFOpenError with AttachmentError's text.
    QString BuildMessage(const QString& Sender, const QString& Recipient, const QString& Subject,
                         const QStringList& Text, const QStringList& Files);
    void DoTimerTick();
    int FindeText(const QString& Pattern, const QString& Text, bool CaseSensitive);
    static bool Tokenize(const QString& Text, QStringList* List, QChar Delimiter);
    QString WerteRFC822Aus(const QString& DateText);

    // Socket events.
    void InternalSocketRead();
    // ErrorCode is the socket's kind of error (QAbstractSocket::SocketError);
    // the reply text names it in words and the code is set to 0.
    void InternalSocketError(TErrorEvent ErrorEvent, int& ErrorCode);

    QString CreateHeaders(const QString& Sender, const QString& Recipient, const QString& Subject,
                          bool WithAttachments);
    void WriteDebug(const QString& Text);
    void WriteLnDebug(const QString& Text);

    // Text coders; they use no state of the client.
    static QString ConvertStringToBase64String(const QByteArray& Bytes);
    // Empty for a missing file; a file that is there but cannot be read (no
    // permission, a folder, a device) raises EFOpenError naming it, so that no
    // attachment ever goes out empty.
    static QString ConvertFileToBase64String(const QString& FileName);
    // Why a file given as attachment cannot go out ("Die Anlage ... ist nicht
    // vorhanden.", "... kann nicht gelesen werden."); empty when it can.
    static QString AttachmentError(const QString& FileName);
    static int ConvertBase64LineToString(const QString& Line, QByteArray& Out);
    static int ConvertBase64LineToBuffer(const QString& Line, char* Buffer, qsizetype BufferSize);
    static QByteArray DecodeQuotedPrintable(const QByteArray& Text);
    static QString Decode7BitString(const QString& Value);
    static void ReplaceLineStartPoints(QStringList* Lines);
    static void RestoreLineStartPoints(QStringList* Lines);
    static QString TrimSpace(const QString& Text);
    // Bytes of a declared charset as text; an unknown or missing charset is
    // read as code page 1252, the mail code page of the program.
    static QString DecodeCharset(const QByteArray& Bytes, QStringView Charset);
    // A header field with its continuation lines (those beginning with a blank
    // or a tab) joined; Line moves to the field's last line. The folding
    // whitespace stays, a tab shown as a blank.
    static QString UnfoldedField(const QStringList& Lines, qsizetype& Line);
    // A header value or parameter with its encoded words decoded; whitespace
    // between two encoded words only separates them and is dropped.
    static QString DecodeHeaderText(const QString& Value);
    // The value of a header parameter ("name", "filename", "boundary"): a
    // quoted one up to its closing quote, a bare one up to the next ";".
    static QString ParameterValue(const QString& Field, const QString& Key);

private:
    // Marks an operation in progress, so that a timer tick inside its waits
    // stays out.
    struct TBusy {
        explicit TBusy(TKalvorMail& Mail) : M(Mail) { ++M.FBusyDepth; }
        ~TBusy() { --M.FBusyDepth; }
        TKalvorMail& M;
    };

    bool SocketConnected() const;
    void OpenSocket();
    bool PumpUntil(const std::function<bool()>& Done);
    void WaitForServer();
    void ExecuteStep(TExecuteAnweisung Anweisung);
    void Pump(int Times = 1);
    bool ReplyIs(const char* Code) const;
    bool Command(const QString& Text, const char* Expected, const QString& LogAs = {});
    bool SayHello();
    bool StartTls(const char* Command, const char* Expected);
    bool Authenticate();
    bool Refuse(const QString& Text);
    bool RefuseAndReset();
    // How the text part goes: its charset (code page 1252 when every
    // character fits, else UTF-8) and whether it is quoted-printable (always
    // but for text that fits 8 bits with short lines on a server taking them).
    struct TTextForm {
        bool Utf8 = false;
        bool Quoted = true;
    };
    TTextForm TextForm(const QStringList& Text) const;
    QString BodyText(const QStringList& Text) const;
    QString TextEncoding() const;
    QString TextCharset() const;
    void CloseSocket();
    QString LogStamp() const;
    QString LogTimeText() const;
    std::unique_ptr<QFile> CreateLogFile(const QString& Prefix);

    // Header fields are told apart by their name alone (any case), so that a
    // value naming another field ("h=From:To:Subject") is never taken for it.
    static bool IsField(const QString& Field, const char* Name);
    static QString FieldValue(const QString& Field);

    // POP3 helpers.
    bool SecurePop();
    bool ListHeaders(bool Csv);

    // Retrieval and MIME parsing of one message.
    struct TPartInfo;
    struct TTextPiece;
    // Reads header fields from Line up to their empty line, or to Limit (the
    // end of the part) when that comes first.
    int ParseHeader(int Line, TPartInfo& Info, bool TopLevel, int Limit = -1);
    void ParseSinglePart(int Line, const TPartInfo& Info, int Number, QList<TTextPiece>& Text);
    // The body of an entity, lines First up to End: a multipart's parts each
    // in turn at any depth, an attachment or inline picture saved, a text
    // kept for the body.
    void ParseEntity(int First, int End, const TPartInfo& Info, int Number, int Depth, QList<TTextPiece>& Text);
    void ParseParts(int First, int End, const TPartInfo& Info, int Number, int Depth, QList<TTextPiece>& Text);
    bool IsAttachmentPart(const TPartInfo& Info, QString& FileName) const;
    // The first line from Line on (before End) that delimits a part of
    // Boundary, or End.
    int PartEnd(int Line, int End, const QString& PartBoundary) const;
    TTextPiece PartText(int First, int End, const TPartInfo& Info) const;
    // The body from the texts kept: an HTML text as readable lines, its
    // inline pictures named by the files they were saved to.
    void SetBody(const QList<TTextPiece>& Text);
    void SaveAttachment(int First, int End, const TPartInfo& Info, const QString& FileName, int Number);
    QString AttachmentName(const QString& FileName, int Number, bool Rename) const;
    void StoreAttachment(const QStringList& Names, const QByteArray& Bytes);
    void DebugPartInfo(const QString& Title, const TPartInfo& Info);
    void WriteContentLog();

    QSslSocket& Socket();
    std::unique_ptr<QSslSocket> FSocket;  // made by Socket()
    std::unique_ptr<QTimer> FTimer;
    std::unique_ptr<QFile> FLog;
    QString FFilter;
    QString FSaveDir;
    bool FAutoMail = false;
    bool FAutoMailAktiv = false;
    // The automatic check reported a failed login and has not logged in since.
    bool FAutoFehlerGemeldet = false;
    bool FWriteLog = false;
    bool DataArrived = false;
    QString FSocketError;
    QString FCommandLogAs;
    QString SenderAddress;
    QString Boundary;
    QString HeaderText;
    QString FHost;
    int FPort = 0;
    QString FService;
    bool FEightBitMime = false;
    TTextForm FTextForm;
    bool FEhloAccepted = false;
    int FBusyDepth = 0;
    int FAttachmentCounter = 0;
    QString FAttachmentFailure;
    // The next number to try per attachment name within one message, so that
    // many attachments of one name each find a free name in one step.
    QHash<QString, int> FNextFreeNumber;
    // The saved file of each inline part of the message, by its Content-ID.
    QHash<QString, QString> FInlineFiles;
};
