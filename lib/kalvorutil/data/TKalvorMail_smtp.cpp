// SMTP: connecting, greeting, STARTTLS, authentication and sending one
// message with the layout the program's mails have always had.
#include "lib/kalvorutil/data/TKalvorMail.h"

#include "platform/os/Cp1252.h"
#include "platform/os/Exception.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSslSocket>
#include <QSysInfo>
#include <QUuid>

namespace {

const QString CrLf = QStringLiteral("\r\n");

bool HasLineBreak(const QString& Text)
{
    return Text.contains(QLatin1Char('\r')) || Text.contains(QLatin1Char('\n')) || Text.contains(QChar(0));
}

bool IsAscii(const QString& Text)
{
    for (QChar Ch : Text)
        if (Ch.unicode() >= 0x80)
            return false;
    return true;
}

bool FitsCp1252(const QString& Text)
{
    bool Lossless = true;
    UnicodeToCp1252(Text, &Lossless);
    return Lossless;
}

// The bytes of a text in the charset it is sent in: code page 1252 where it
// holds every character, else UTF-8, so that no name turns into "?".
QByteArray CharsetBytes(const QString& Text, bool Utf8)
{
    return Utf8 ? Text.toUtf8() : UnicodeToCp1252(Text);
}

// RFC 2047 words, short enough for one header line each: code page 1252
// where the text fits it, else UTF-8. A word ends after the last blank
// within its limit, so that readers which show the break between two words
// never show it inside a word; a UTF-8 character is never cut.
QStringList EncodedWords(const QString& Text)
{
    constexpr qsizetype ChunkBytes = 39;
    const bool Utf8 = !FitsCp1252(Text);
    const QString Prefix = Utf8 ? QStringLiteral("=?utf-8?B?") : QStringLiteral("=?windows-1252?B?");
    const QList<uint> Chars = Text.toUcs4();
    QStringList Words;
    for (qsizetype Pos = 0; Pos < Chars.size();) {
        qsizetype End = Pos, AfterBlank = -1, Bytes = 0;
        while (End < Chars.size()) {
            const qsizetype Size = CharsetBytes(QString::fromUcs4(reinterpret_cast<const char32_t*>(&Chars[End]), 1), Utf8).size();
            if (Bytes + Size > ChunkBytes && End > Pos)
                break;
            Bytes += Size;
            ++End;
            if (Chars[End - 1] == ' ')
                AfterBlank = End;
        }
        if (End < Chars.size() && AfterBlank > Pos)
            End = AfterBlank;
        const QString Chunk = QString::fromUcs4(reinterpret_cast<const char32_t*>(Chars.constData() + Pos), End - Pos);
        Words << Prefix + QString::fromLatin1(CharsetBytes(Chunk, Utf8).toBase64()) + QStringLiteral("?=");
        Pos = End;
    }
    return Words;
}

// A header value: ASCII as it is, anything else as encoded words side by side
// (the header's folding puts each on a line of its own).
QString HeaderValue(const QString& Text)
{
    return IsAscii(Text) ? Text : EncodedWords(Text).join(QLatin1Char(' '));
}

// One header field as lines of at most 78 characters where blanks allow:
// folded before a blank (RFC 5322), never right after the field name and
// never into a line of blanks only. A field that cannot be brought under the
// 998 octets a line may hold goes as encoded words, which fold, where the
// field is plain text (MayEncode).
QString FoldedField(const QString& Name, const QString& Value, bool MayEncode = false)
{
    constexpr qsizetype Wanted = 78;
    constexpr qsizetype Limit = 998;
    const QString Field = Name + QStringLiteral(": ") + Value;
    QStringList Lines;
    QString Line;
    qsizetype Pos = 0;
    const qsizetype First = Name.size() + 2;
    while (Pos < Field.size()) {
        // The next piece: its leading blanks and the word after them.
        qsizetype End = Pos;
        while (End < Field.size() && Field[End] == QLatin1Char(' '))
            ++End;
        while (End < Field.size() && Field[End] != QLatin1Char(' '))
            ++End;
        const QString Piece = Field.mid(Pos, End - Pos);
        const bool CanFold = Pos > First && Piece.startsWith(QLatin1Char(' ')) && Piece.trimmed().size() > 0;
        if (CanFold && !Line.isEmpty() && Line.size() + Piece.size() > Wanted) {
            Lines << Line;
            Line.clear();
        }
        Line += Piece;
        Pos = End;
    }
    Lines << Line;
    for (const QString& L : Lines)
        if (L.size() > Limit && MayEncode && IsAscii(Value) && !Value.isEmpty())
            return FoldedField(Name, EncodedWords(Value).join(QLatin1Char(' ')));
    return Lines.join(CrLf);
}

QString QuotedString(const QString& Text)
{
    QString Escaped = Text;
    Escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + Escaped + QLatin1Char('"');
}

QString QuotedParameter(const QString& Text)
{
    return IsAscii(Text) ? QuotedString(Text) : QLatin1Char('"') + EncodedWords(Text).join(QLatin1Char(' ')) + QLatin1Char('"');
}

QString QuotedPrintableLine(const QByteArray& Bytes)
{
    constexpr int MaxLine = 75;  // 76 with the "=" of a soft line break
    QString Out;
    int Length = 0;
    for (qsizetype i = 0; i < Bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(Bytes[i]);
        bool Last = i == Bytes.size() - 1;
        bool Plain = (b >= 33 && b <= 126 && b != '=') || ((b == ' ' || b == '\t') && !Last);
        QString Token = Plain ? QString(QChar(b)) : QStringLiteral("=%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        if (Length + Token.size() > MaxLine) {
            Out += QLatin1Char('=') + CrLf;
            Length = 0;
        }
        Out += Token;
        Length += int(Token.size());
    }
    return Out;
}

QString MessageIdDomain(const QString& Sender)
{
    QString Domain = Sender.section(QLatin1Char('@'), -1);
    Domain.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]")));
    return Sender.contains(QLatin1Char('@')) && !Domain.isEmpty() ? Domain : QStringLiteral("quorbel.invalid");
}

QString ComputerName()
{
    QString Name = QSysInfo::machineHostName().left(15);
    return Name.isEmpty() ? QStringLiteral("localhost") : Name;
}

bool Offers(const QString& EhloReply, const QString& Keyword)
{
    for (const QString& Line : EhloReply.split(CrLf, Qt::SkipEmptyParts))
        if (Line.mid(4).section(QLatin1Char(' '), 0, 0).compare(Keyword, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const QString InjectionText = QStringLiteral(
    "Zeilenumbruch oder Nullzeichen in Absender, Empfänger, Betreff, Absendername, Filter oder Anhang: nichts gesendet.");

}  // namespace

bool TKalvorMail::Refuse(const QString& Text)
{
    ReplyText = Text;
    return false;
}

// A refused step leaves the transaction open on the server; RSET clears it so
// that the next message on this connection starts clean.
bool TKalvorMail::RefuseAndReset()
{
    QString Refusal = ReplyText;
    Command(QStringLiteral("RSET"), "250");
    return Refuse(Refusal);
}

// EHLO (HELO when the server refuses it); upgrades to TLS when offered.
// Returns whether the greeting succeeded; FEhloAccepted tells which one.
bool TKalvorMail::SayHello()
{
    const QString Name = ComputerName();
    FEhloAccepted = Command(QStringLiteral("EHLO ") + Name, "250");
    if (!FEhloAccepted) {
        if (Command(QStringLiteral("HELO ") + Name, "250"))
            return true;
        QString Refusal = ReplyText;
        KillConnection();
        return Refuse(Refusal);
    }
    if (Offers(ReplyText, QStringLiteral("STARTTLS"))) {
        if (!StartTls("STARTTLS", "220") || !Command(QStringLiteral("EHLO ") + Name, "250")) {
            QString Refusal = ReplyText;
            KillConnection();
            return Refuse(Refusal);
        }
    }
    FEightBitMime = Offers(ReplyText, QStringLiteral("8BITMIME"));
    return true;
}

bool TKalvorMail::Authenticate()
{
    WriteLnDebug(QStringLiteral("EHLO akzeptiert, führe Authentifizierung durch."));
    if (SMTP_from_POP3) {
        SMTPUser = POPUser;
        SMTPPass = POPPass;
    }
    if (!Socket().isEncrypted() && !AllowPlainAuth) {
        Execute(TExecuteAnweisung::cTrennen);
        KillConnection();
        return Refuse(QStringLiteral("Anmeldung abgelehnt: Die Verbindung ist nicht verschlüsselt."));
    }
    // SASL carries names and passwords in UTF-8.
    bool Accepted = false;
    if (SMTPAuthentifizierung == TAuthentTypes::Login) {
        Accepted = Command(QStringLiteral("AUTH LOGIN"), "334") &&
                   Command(ConvertStringToBase64String(SMTPUser.toUtf8()), "334", QStringLiteral("***")) &&
                   Command(ConvertStringToBase64String(SMTPPass.toUtf8()), "235", QStringLiteral("***"));
    } else {
        // RFC 4616: empty authorisation identity, then login and password.
        QByteArray Payload = '\0' + SMTPUser.toUtf8() + '\0' + SMTPPass.toUtf8();
        Accepted = Command(QStringLiteral("AUTH PLAIN ") + ConvertStringToBase64String(Payload), "235",
                           QStringLiteral("AUTH PLAIN ***"));
    }
    if (Accepted)
        return true;
    QString Refusal = ReplyText;
    Execute(TExecuteAnweisung::cTrennen);
    // A socket left open after QUIT would pass for an established connection.
    KillConnection();
    return Refuse(Refusal);
}

bool TKalvorMail::connectSMTP(const QString& Sender, const QString& Host)
{
    TBusy Busy(*this);
    Pump();
    if (FAutoMailAktiv)
        return Refuse(QStringLiteral("automatic POP-Connection active!"));
    Pump();
    if (SocketConnected()) {
        if (FPort == POPPort)
            return Refuse(QStringLiteral("POP-Connection already established."));
        ReplyText = QStringLiteral("Connection already established.");
        return true;
    }
    if (HasLineBreak(Sender) || HasLineBreak(Host) || HasLineBreak(AbsenderName) || HasLineBreak(FFilter))
        return Refuse(InjectionText);
    if (SMTPAuthentifizierung == TAuthentTypes::PopVorSMTP) {
        if (connectPOP(POPUser, POPPass, POPServer) != 1) {
            disconnect();
            return Refuse(QStringLiteral("Authentification failure."));
        }
        if (!disconnect())
            KillConnection();
    }
    SenderAddress = Sender;
    FHost = Host;
    FPort = SMTPPort;
    FService = SMTPBez;
    FEightBitMime = false;
    Execute(TExecuteAnweisung::cVerbinden);
    if (!ReplyIs("220")) {
        QString Refusal = ReplyText.isEmpty() ? QStringLiteral("Kein Gruß vom Server.") : ReplyText;
        KillConnection();
        return Refuse(Refusal);
    }
    if (!SayHello())
        return false;
    bool WantsAuth = SMTPAuthentifizierung == TAuthentTypes::Login || SMTPAuthentifizierung == TAuthentTypes::Plain;
    if (WantsAuth && FEhloAccepted && !Authenticate())
        return false;
    Pump(3);
    return true;
}

bool TKalvorMail::SendMail(const QString& Sender, const QString& Recipient, const QString& Subject,
                           const QStringList* Text, const QStringList* AttachmentFiles)
{
    TBusy Busy(*this);
    const QStringList NoLines;
    const QStringList& Lines = Text ? *Text : NoLines;
    const QStringList& Files = AttachmentFiles ? *AttachmentFiles : NoLines;
    if (!SocketConnected())
        return Refuse(QStringLiteral("No Connection."));
    if (Recipient.isEmpty())
        return Refuse(QStringLiteral("Recipient omitted!"));
    bool Unsafe = HasLineBreak(Sender) || HasLineBreak(Recipient) || HasLineBreak(Subject) ||
                  HasLineBreak(AbsenderName) || HasLineBreak(FFilter);
    for (const QString& File : Files)
        Unsafe = Unsafe || HasLineBreak(QFileInfo(File).fileName());
    if (Unsafe)
        return Refuse(InjectionText);
    // The message is built, every file read, before the server hears of it:
    // a file that cannot be read, or that went away since the caller looked,
    // refuses the mail instead of sending it without that file.
    AttachmentFailure.clear();
    QString Message;
    try {
        Message = BuildMessage(Sender, Recipient, Subject, Lines, Files);
    } catch (const EFOpenError& E) {
        AttachmentFailure = E.Message();
        return Refuse(AttachmentFailure);
    }
    if (!Command(QStringLiteral("MAIL FROM:<") + Sender + QLatin1Char('>'), "250") ||
        !Command(QStringLiteral("RCPT TO:<") + Recipient + QLatin1Char('>'), "250") ||
        !Command(QStringLiteral("DATA"), "354"))
        return RefuseAndReset();
    CommandText = Message;
    Execute(TExecuteAnweisung::cSenden);
    return ReplyIs("250");
}

QString TKalvorMail::CreateHeaders(const QString& Sender, const QString& Recipient, const QString& Subject,
                                   bool WithAttachments)
{
    QString From = AbsenderName.isEmpty() ? QString()
                   : IsAscii(AbsenderName) ? QuotedString(AbsenderName) + QLatin1Char(' ')
                                           : HeaderValue(AbsenderName) + QLatin1Char(' ');
    HeaderText = FoldedField(QStringLiteral("From"), From + QLatin1Char('<') + Sender + QLatin1Char('>')) + CrLf;
    HeaderText += FoldedField(QStringLiteral("To"), Recipient) + CrLf;
    HeaderText += FoldedField(QStringLiteral("Subject"), HeaderValue((Filtered ? FFilter : QString()) + Subject), true) + CrLf;
    HeaderText += QStringLiteral("Date: ") + QDateTime::currentDateTime().toString(Qt::RFC2822Date) + CrLf;
    HeaderText += QStringLiteral("Message-ID: <") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                  QLatin1Char('@') + MessageIdDomain(Sender) + QLatin1Char('>') + CrLf;
    HeaderText += QStringLiteral("MIME-Version: 1.0") + CrLf;
    if (WithAttachments) {
        HeaderText += QStringLiteral("Content-Type: multipart/mixed; boundary=") + QuotedString(Boundary) + CrLf;
    } else {
        HeaderText += QStringLiteral("Content-Type: TEXT/PLAIN; charset=\"") + TextCharset() + QLatin1Char('"') + CrLf;
        HeaderText += QStringLiteral("Content-Transfer-Encoding: ") + TextEncoding() + CrLf;
    }
    return HeaderText;
}

QString TKalvorMail::TextEncoding() const
{
    return FTextForm.Quoted ? QStringLiteral("quoted-printable") : QStringLiteral("8bit");
}

QString TKalvorMail::TextCharset() const
{
    return FTextForm.Utf8 ? QStringLiteral("utf-8") : QStringLiteral("windows-1252");
}

namespace {

QStringList TextLines(const QStringList& Text)
{
    static const QRegularExpression LineEnd(QStringLiteral("\r\n|\r|\n"));
    return Text.isEmpty() ? QStringList() : Text.join(QLatin1Char('\n')).split(LineEnd);
}

}  // namespace

// 8-bit text goes as it is only where the server takes 8 bits and no line
// would pass the 998 octets SMTP allows (a dot-stuffed line counts one more);
// UTF-8 text always goes quoted-printable, so the wire stays code page 1252.
TKalvorMail::TTextForm TKalvorMail::TextForm(const QStringList& Text) const
{
    constexpr qsizetype MaxLine = 998;
    TTextForm Form;
    const QStringList Lines = TextLines(Text);
    Form.Utf8 = !FitsCp1252(Lines.join(QLatin1Char('\n')));
    Form.Quoted = !FEightBitMime || Form.Utf8;
    for (const QString& Line : Lines)
        if (UnicodeToCp1252(Line).size() + (Line.startsWith(QLatin1Char('.')) ? 1 : 0) > MaxLine)
            Form.Quoted = true;
    return Form;
}

// The text as wire lines in the form FTextForm chose; dot-stuffed, each ended
// by CR LF. The caller's list stays as it is, so the same text can go to the
// next recipient.
QString TKalvorMail::BodyText(const QStringList& Text) const
{
    QStringList Wire;
    for (const QString& Line : TextLines(Text)) {
        if (!FTextForm.Quoted)
            Wire << Line;
        else
            Wire << QuotedPrintableLine(CharsetBytes(Line, FTextForm.Utf8)).split(CrLf);
    }
    ReplaceLineStartPoints(&Wire);
    QString Out;
    for (const QString& Line : Wire)
        Out += Line + CrLf;
    return Out;
}

QString TKalvorMail::BuildMessage(const QString& Sender, const QString& Recipient, const QString& Subject,
                                  const QStringList& Text, const QStringList& Files)
{
    const bool WithAttachments = !Files.isEmpty();
    Boundary = QStringLiteral("_NextPart_000_") +
               QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    FTextForm = TextForm(Text);
    QString Message = CreateHeaders(Sender, Recipient, Subject, WithAttachments) + CrLf;
    if (!WithAttachments)
        return Message + BodyText(Text) + CrLf + QLatin1Char('.');
    const QString Separator = QStringLiteral("--") + Boundary + CrLf;
    Message += Separator + QStringLiteral("Content-Type: text/plain; charset=\"") + TextCharset() + QLatin1Char('"') + CrLf;
    Message += QStringLiteral("Content-Transfer-Encoding: ") + TextEncoding() + CrLf + CrLf;
    Message += BodyText(Text) + CrLf;
    for (const QString& File : Files) {
        if (File.isEmpty())
            continue;
        const QString Block = ConvertFileToBase64String(File);
        if (Block.isEmpty())
            throw EFOpenError(AttachmentError(File));
        Message += Separator + FoldedField(QStringLiteral("Content-Type"), QStringLiteral("application/octet-stream; name=") +
                                                                QuotedParameter(QFileInfo(File).fileName())) + CrLf;
        Message += QStringLiteral("Content-Transfer-Encoding: base64") + CrLf;
        Message += Block + CrLf;
    }
    return Message + QStringLiteral("--") + Boundary + QStringLiteral("--") + CrLf + QLatin1Char('.');
}
