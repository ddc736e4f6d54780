/*
 * Checks the sending half of TKalvorMail against servers on the loopback address, and its header
 * building and property rules without a network. A typical test starts a server, puts its port
 * into Mail.SMTPPort, calls connectSMTP and SendMail, and then compares the result and ReplyText
 * with what the server got. Three kinds of peer serve this: AioSmtpServer hands back the parsed
 * message, ScriptedServer answers line by line from a function and records the lines, and
 * SlowSmtpServer is a Python process that controls the pace. The server has to run before its port
 * can be read, and the port has to be set before connecting. A connection has to be ended before
 * the same Mail object can go to another server, because connectSMTP on an open connection returns
 * true without opening a new one.
 */
#include "lib/kalvorutil/data/TKalvorMail.h"

#include "platform/os/Cp1252.h"
#include "tests/lib/kalvorutil/data/MailTestServers.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Local = QStringLiteral("127.0.0.1");
// The domain matters as well as the address: the Message-ID is expected to end in "@example.org>",
// taken from here.
const QString Sender = QStringLiteral("labor@example.org");

// Common base of the tests that need files or a log: a temporary tree per test and one mail object
// prepared for local servers.
class SmtpTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        // The start value is "SMTP"; it is emptied so that the connection goes to the port each
        // test puts into SMTPPort.
        Mail.SMTPBez.clear();
        // In seconds. The start value is 60, which would make a test that hangs take far too long
        // to fail.
        Mail.Timeout = 10;
    }
    // Returns the full path, so that the call can stand directly in a list of attachments.
    QString WriteFile(const QString& Name, const QByteArray& Bytes)
    {
        QString Path = Tree.Path(Name);
        WriteFileBytes(Path, Bytes);
        return Path;
    }
    // Reads the first log by name and gives an empty text if there is none, so a missing log shows
    // up as a failed content check. The bytes are taken as Latin-1, which maps each byte to one
    // character and cannot fail.
    QString LogText()
    {
        const QStringList Logs = QDir(Tree.TempDir()).entryList({QStringLiteral("KALVORMAIL_*.log")});
        return Logs.isEmpty() ? QString() : QString::fromLatin1(ReadFileBytes(Tree.TempDir() + QLatin1Char('/') + Logs.first()));
    }
    TKalvorMail Mail;
};

// Covers all byte values from 0 to 255, including NUL, CR and LF, which an attachment has to
// survive. The content differs from run to run, so tests compare with the array they kept, not
// with fixed data.
QByteArray RandomBytes(int Size)
{
    QByteArray B(Size, '\0');
    for (char& c : B)
        c = char(QRandomGenerator::global()->bounded(256));
    return B;
}

// A scripted SMTP server that accepts everything; Overrides answer single
// commands by their beginning.
QByteArray AcceptAll(const QString& Line, const QList<std::pair<QString, QByteArray>>& Overrides = {})
{
    // Overrides come before the standard replies and the first match in the list wins, so a test
    // can also replace the answer to DATA or QUIT. The comparison is case-sensitive.
    for (const auto& [Start, Reply] : Overrides)
        if (Line.startsWith(Start))
            return Reply;
    if (Line.startsWith(QLatin1String("DATA")))
        return "354 go ahead\r\n";
    if (Line.startsWith(QLatin1String("QUIT")))
        return "221 bye\r\n";
    // This also answers the message itself, which arrives as one entry beginning with "<DATA>" and
    // so does not match "DATA" above. A plain 250 to EHLO lists no extensions, so neither STARTTLS
    // nor AUTH is offered.
    return "250 ok\r\n";
}

}  // namespace

// ---- against python3-aiosmtpd --------------------------------------------

class AioSmtp : public SmtpTest {
protected:
    // Options have to be complete before this call. The port is read only after a successful
    // start; on failure Mail keeps its old port, so tests assert on the result before connecting.
    bool Start(AioSmtpServer::Options O = {})
    {
        if (!Server.Start(O))
            return false;
        Mail.SMTPPort = Server.Port();
        return true;
    }
    AioSmtpServer Server;
};

TEST_F(AioSmtp, MessageArrivesWithHeadersTextAndAttachmentsAsSent)
{
    ASSERT_TRUE(Start());
    // The two sizes end differently in base64: 5000 bytes leave two over after groups of three
    // (one padding sign), 58 bytes leave one over (two padding signs).
    QByteArray Pdf = RandomBytes(5000);
    QByteArray Small = RandomBytes(58);
    QStringList Files = {WriteFile(QStringLiteral("Bericht ä.pdf"), Pdf), WriteFile(QStringLiteral("klein.bin"), Small)};
    // A line holding just a dot would end the message in SMTP, and a dot at the start of a line is
    // removed by the receiver, so both need an extra dot on the wire. The euro sign and the dash
    // exist in windows-1252 but not in Latin-1, so a wrong charset shows up here.
    QStringList Text = {QStringLiteral("Sehr geehrte Frau Öztürk,"), QStringLiteral("."),
                        QStringLiteral(".versteckt"), QStringLiteral("Preis: 12,50 € – Grüße")};
    // The quotes and umlauts have to come back exactly as set, whichever way the name is encoded
    // in the From line.
    Mail.AbsenderName = QStringLiteral("Zahnlabor Müller \"Süd\"");
    Mail.Filtered = true;
    // The filter text goes in front of the subject with no blank between them. It has 12
    // characters, within the 16 that SetFilter keeps.
    Mail.SetFilter(QStringLiteral("[QB-Auftrag]"));
    ASSERT_TRUE(Mail.connectSMTP(Sender, Local)) << Mail.ReplyText.toStdString();
    // The same text to two recipients: the second copy must not be stuffed twice.
    for (const QString& To : {QStringLiteral("praxis@example.com"), QStringLiteral("zweite@example.com")}) {
        ASSERT_TRUE(Mail.SendMail(Sender, To, QStringLiteral("Röntgenbild für Frau Öztürk"), &Text, &Files))
            << Mail.ReplyText.toStdString();
        QJsonObject M = Server.NextMessage();
        // An empty object means that no message came; going on would only produce a row of
        // misleading mismatches.
        ASSERT_FALSE(M.isEmpty());
        SCOPED_TRACE(To.toStdString());
        EXPECT_EQ(M[QStringLiteral("rcpt_tos")].toArray().first().toString(), To);
        EXPECT_EQ(M[QStringLiteral("from_name")].toString(), QStringLiteral("Zahnlabor Müller \"Süd\""));
        EXPECT_EQ(M[QStringLiteral("from_addr")].toString(), Sender);
        EXPECT_EQ(M[QStringLiteral("to")].toString(), To);
        EXPECT_EQ(M[QStringLiteral("subject")].toString(), QStringLiteral("[QB-Auftrag]Röntgenbild für Frau Öztürk"));
        EXPECT_FALSE(M[QStringLiteral("date")].toString().isEmpty());
        EXPECT_TRUE(M[QStringLiteral("message_id")].toString().endsWith(QStringLiteral("@example.org>")));
        EXPECT_TRUE(M[QStringLiteral("multipart")].toBool());
        EXPECT_EQ(M[QStringLiteral("charset")].toString(), QStringLiteral("windows-1252"));
        // One line end follows the last line here, while the single-part message in a later test
        // ends in two. In MIME the line break before a boundary belongs to the boundary and not to
        // the text.
        EXPECT_EQ(M[QStringLiteral("text")].toString(), Text.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        QJsonArray A = M[QStringLiteral("attachments")].toArray();
        ASSERT_EQ(A.size(), 2);
        EXPECT_EQ(A[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("Bericht ä.pdf"));
        EXPECT_EQ(QByteArray::fromBase64(A[0].toObject()[QStringLiteral("data")].toString().toLatin1()), Pdf);
        EXPECT_EQ(A[1].toObject()[QStringLiteral("name")].toString(), QStringLiteral("klein.bin"));
        EXPECT_EQ(QByteArray::fromBase64(A[1].toObject()[QStringLiteral("data")].toString().toLatin1()), Small);
        EXPECT_TRUE(M[QStringLiteral("defects")].toArray().isEmpty());
    }
    // The list belongs to the caller: the extra dots needed for sending must not be written back
    // into it.
    EXPECT_EQ(Text[1], QStringLiteral("."));
    EXPECT_TRUE(Mail.disconnect());
}

// An attachment that was there but could not be read went out as an empty
// file, and one that had gone was left out without a word; either way the
// mail counted as sent. Tests run as root, who reads any plain file with any
// permission: a plain file that fails at its first byte (a link to the
// process's memory file), a folder and a pipe stand for an unreadable file.
TEST_F(AioSmtp, AnAttachmentThatCannotBeReadOrHasGoneRefusesTheMailAndNothingReachesTheServer)
{
    ASSERT_TRUE(Start());
    const QString Ok = WriteFile(QStringLiteral("Beleg.pdf"), "%PDF-1.4 ok");
    const QString Folder = Tree.Path(QStringLiteral("Ordner.pdf"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    const QString Pipe = Tree.Path(QStringLiteral("Rohr.pdf"));
    // Nobody opens the writing end, so an ordinary open for reading would block for good. The mail
    // object has to turn the pipe down without waiting for a writer.
    ASSERT_EQ(mkfifo(QFile::encodeName(Pipe).constData(), 0600), 0);
    struct Case {
        const char* Row;
        QString File;
        QString Reason;
    };
    const QString Broken = Tree.Path(QStringLiteral("Defekt.pdf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), Broken));
    QList<Case> Cases = {
        {"a file that fails when read", Broken, QStringLiteral(" kann nicht gelesen werden.")},
        {"a folder", Folder, QStringLiteral(" kann nicht gelesen werden.")},
        {"a pipe", Pipe, QStringLiteral(" kann nicht gelesen werden.")},
        {"gone since the caller looked", Tree.Path(QStringLiteral("weg.pdf")), QStringLiteral(" ist nicht vorhanden.")},
    };
    // The super-user reads a file whatever its mode, so this row would wrongly succeed there. The
    // mode left to other users is write-only for the owner.
    if (geteuid() != 0) {
        const QString Locked = WriteFile(QStringLiteral("gesperrt.pdf"), "geheim");
        QFile::setPermissions(Locked, QFileDevice::WriteOwner);
        Cases.append({"no read permission", Locked, QStringLiteral(" kann nicht gelesen werden.")});
    }
    const QStringList Text = {QStringLiteral("Anbei der Beleg.")};
    ASSERT_TRUE(Mail.connectSMTP(Sender, Local)) << Mail.ReplyText.toStdString();
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Row);
        // The readable file comes first, so the failure is met only after one attachment has
        // already been found good. Even then no part of the mail may go out.
        const QStringList Files = {Ok, c.File};
        EXPECT_FALSE(Mail.SendMail(Sender, QStringLiteral("praxis@example.com"), QString::fromLatin1(c.Row), &Text, &Files));
        // The text names the full path and the reason, and the reason tells a file that is missing
        // from one that cannot be read.
        EXPECT_EQ(Mail.ReplyText, QStringLiteral("Die Anlage ") + c.File + c.Reason);
        EXPECT_EQ(Mail.AttachmentFailure, Mail.ReplyText);
        // The connection stays usable, and the next message the server sees
        // is the next one sent: the refused one never reached it.
        const QStringList OkOnly = {Ok};
        ASSERT_TRUE(Mail.SendMail(Sender, QStringLiteral("praxis@example.com"), QStringLiteral("danach"), &Text, &OkOnly))
            << Mail.ReplyText.toStdString();
        // A success has to clear the text left by the refused mail; otherwise a caller would blame
        // an attachment for a later, unrelated failure.
        EXPECT_TRUE(Mail.AttachmentFailure.isEmpty());
        const QJsonObject M = Server.NextMessage();
        EXPECT_EQ(M[QStringLiteral("subject")].toString(), QStringLiteral("danach"));
        EXPECT_EQ(M[QStringLiteral("attachments")].toArray().size(), 1);
    }
    // One message per case, the one called "danach": four when run as root, five otherwise. A
    // refused mail that got through would raise the count.
    EXPECT_EQ(Server.MessagesSeen(), int(Cases.size()));
    EXPECT_TRUE(Mail.disconnect());
}

TEST_F(AioSmtp, WithoutAttachmentsTheMessageIsOnePartAndQuotedPrintableWithout8BitMime)
{
    AioSmtpServer::Options O;
    // The server then does not announce 8BITMIME, so bytes above 127 may not be sent as they are
    // and the text has to go as quoted-printable.
    O.No8BitMime = true;
    ASSERT_TRUE(Start(O));
    // Each part of this line needs special care in quoted-printable: it is longer than the 76
    // characters an encoded line may have, it contains an equals sign, and it ends in a blank,
    // which has to be encoded to survive transport.
    QStringList Text = {QStringLiteral("Eine lange Zeile mit Umlauten äöü und € ") + QString(90, QLatin1Char('x')) +
                            QStringLiteral(" = Ende "),
                        QStringLiteral("."), QStringLiteral("zweite Zeile")};
    // An empty list and a null pointer, used further down, both mean no attachments and both have
    // to give a message of one part.
    QStringList NoFiles;
    ASSERT_TRUE(Mail.connectSMTP(Sender, Local));
    ASSERT_TRUE(Mail.SendMail(Sender, QStringLiteral("a@example.com"), QStringLiteral("Test"), &Text, &NoFiles));
    QJsonObject M = Server.NextMessage();
    EXPECT_FALSE(M[QStringLiteral("multipart")].toBool());
    EXPECT_EQ(M[QStringLiteral("cte")].toString(), QStringLiteral("quoted-printable"));
    EXPECT_EQ(M[QStringLiteral("charset")].toString(), QStringLiteral("windows-1252"));
    EXPECT_EQ(M[QStringLiteral("text")].toString(), Text.join(QLatin1Char('\n')) + QStringLiteral("\n\n"));
    EXPECT_EQ(M[QStringLiteral("from_name")].toString(), QString());
    // Pure ASCII this time, but quotes and a backslash have a meaning of their own inside a quoted
    // name and have to arrive as ordinary characters.
    Mail.AbsenderName = QStringLiteral("Labor \"Nord\" \\ GmbH");
    ASSERT_TRUE(Mail.SendMail(Sender, QStringLiteral("a@example.com"), QStringLiteral("Ohne Text"), nullptr, nullptr));
    M = Server.NextMessage();
    EXPECT_FALSE(M[QStringLiteral("multipart")].toBool());
    EXPECT_EQ(M[QStringLiteral("from_name")].toString(), QStringLiteral("Labor \"Nord\" \\ GmbH"));
    EXPECT_TRUE(M[QStringLiteral("defects")].toArray().isEmpty());
}

TEST_F(AioSmtp, LoginAndPlainAuthenticateAndAWrongPasswordFails)
{
    AioSmtpServer::Options O;
    O.User = QStringLiteral("praxis");
    O.Password = QStringLiteral("geheim#1");
    O.PlainAuth = true;
    ASSERT_TRUE(Start(O));
    // The connection is not encrypted, so without this the client itself would refuse the login
    // and the server's 535 would never be seen.
    Mail.AllowPlainAuth = true;
    struct Case { TAuthentTypes Kind; const char* Password; bool Ok; } Cases[] = {
        {TAuthentTypes::Login, "geheim#1", true}, {TAuthentTypes::Plain, "geheim#1", true},
        {TAuthentTypes::Login, "falsch", false}, {TAuthentTypes::Plain, "falsch", false},
    };
    // All rows share one mail object. A successful row has to disconnect, or the next connectSMTP
    // would return true on the old connection without trying the new password; a failed row has to
    // leave no connection behind by itself.
    for (const Case& c : Cases) {
        SCOPED_TRACE(std::string(c.Password) + (c.Kind == TAuthentTypes::Login ? " LOGIN" : " PLAIN"));
        Mail.SMTPAuthentifizierung = c.Kind;
        Mail.SMTPUser = QStringLiteral("praxis");
        Mail.SMTPPass = QString::fromLatin1(c.Password);
        EXPECT_EQ(Mail.connectSMTP(Sender, Local), c.Ok) << Mail.ReplyText.toStdString();
        if (c.Ok) {
            EXPECT_TRUE(Mail.SendMail(Sender, QStringLiteral("a@example.com"), QStringLiteral("x"), nullptr, nullptr));
            EXPECT_FALSE(Server.NextMessage().isEmpty());
            EXPECT_TRUE(Mail.disconnect());
        } else {
            EXPECT_TRUE(Mail.ReplyText.startsWith(QStringLiteral("535")));
            EXPECT_EQ(Mail.ConnectionType(), TConnectionTypes::cKeine);
        }
    }
}

// "SMTP wie POP3": the server learns the POP3 account, whatever stands in the
// SMTP account fields.
TEST_F(AioSmtp, WithSmtpLikePop3TheLoginIsThePop3Account)
{
    AioSmtpServer::Options O;
    O.User = QStringLiteral("praxis");
    O.Password = QStringLiteral("pop#Wort");
    O.PlainAuth = true;
    ASSERT_TRUE(Start(O));
    Mail.AllowPlainAuth = true;
    struct Case { const char* Name; TAuthentTypes Kind; bool FromPop; bool Ok; } Cases[] = {
        {"LOGIN like POP3", TAuthentTypes::Login, true, true},
        {"PLAIN like POP3", TAuthentTypes::Plain, true, true},
        {"LOGIN with its own account", TAuthentTypes::Login, false, false},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        // All account fields are set again for each row, because a connection with SMTP_from_POP3
        // overwrites the SMTP fields with the POP3 account. Without this the last row would log in
        // with the copied account and succeed.
        Mail.SMTPAuthentifizierung = c.Kind;
        Mail.SMTP_from_POP3 = c.FromPop;
        Mail.POPUser = O.User;
        Mail.POPPass = O.Password;
        // The server does not know this account, so a row that succeeds must have used the POP3
        // one, and the last row has to end in 535.
        Mail.SMTPUser = QStringLiteral("smtpkonto");
        Mail.SMTPPass = QStringLiteral("smtp#Wort");
        EXPECT_EQ(Mail.connectSMTP(Sender, Local), c.Ok) << Mail.ReplyText.toStdString();
        if (c.Ok) {
            EXPECT_TRUE(Mail.SendMail(Sender, QStringLiteral("a@example.com"), QStringLiteral("x"), nullptr, nullptr));
            EXPECT_FALSE(Server.NextMessage().isEmpty());
            EXPECT_TRUE(Mail.disconnect());
            EXPECT_EQ(Mail.SMTPUser, O.User);   // the copy stays in the SMTP fields
        } else {
            EXPECT_TRUE(Mail.ReplyText.startsWith(QStringLiteral("535"))) << Mail.ReplyText.toStdString();
        }
    }
}

TEST_F(AioSmtp, CredentialsAreNotSentOverAPlainConnectionUnlessAllowed)
{
    AioSmtpServer::Options O;
    O.User = QStringLiteral("praxis");
    O.Password = QStringLiteral("geheim");
    O.PlainAuth = true;
    ASSERT_TRUE(Start(O));
    Mail.SMTPAuthentifizierung = TAuthentTypes::Login;
    Mail.SMTPUser = O.User;
    Mail.SMTPPass = O.Password;
    // The refusal comes from the client and not from the server, as the German text shows: the
    // account is correct and works further down once AllowPlainAuth is set.
    EXPECT_FALSE(Mail.connectSMTP(Sender, Local));
    EXPECT_TRUE(Mail.ReplyText.contains(QStringLiteral("nicht verschlüsselt")));
    EXPECT_EQ(Mail.ConnectionType(), TConnectionTypes::cKeine);
    Mail.AllowPlainAuth = true;
    EXPECT_TRUE(Mail.connectSMTP(Sender, Local)) << Mail.ReplyText.toStdString();
}

TEST_F(AioSmtp, StartTlsChecksTheCertificateAgainstTheGivenAuthority)
{
    AioSmtpServer::Options O;
    O.User = QStringLiteral("praxis");
    O.Password = QStringLiteral("geheim");
    // Writes a certificate and its key into the temporary tree and puts both paths into the
    // options, so it has to run before the server starts.
    ASSERT_TRUE(MakeTestCertificate(Tree.Root(), O.CertFile, O.KeyFile));
    ASSERT_TRUE(Start(O));
    // AllowPlainAuth stays off: the login further down may go out only because the connection is
    // encrypted by then.
    Mail.SMTPAuthentifizierung = TAuthentTypes::Plain;
    Mail.SMTPUser = O.User;
    Mail.SMTPPass = O.Password;
    // No authority is set yet that vouches for the test certificate, so the connection has to
    // fail, and with the TLS text rather than with a login error.
    EXPECT_FALSE(Mail.connectSMTP(Sender, Local));
    EXPECT_TRUE(Mail.ReplyText.startsWith(QStringLiteral("TLS-Verbindung fehlgeschlagen"))) << Mail.ReplyText.toStdString();
    EXPECT_EQ(Mail.ConnectionType(), TConnectionTypes::cKeine);
    // The certificate is named as its own authority, which is enough for one made only for this
    // test. The same object then connects, so the failed attempt left nothing behind that blocks a
    // new one.
    Mail.CAFile = O.CertFile;
    ASSERT_TRUE(Mail.connectSMTP(Sender, Local)) << Mail.ReplyText.toStdString();
    QStringList Text = {QStringLiteral("über TLS")};
    EXPECT_TRUE(Mail.SendMail(Sender, QStringLiteral("a@example.com"), QStringLiteral("TLS"), &Text, nullptr));
    EXPECT_EQ(Server.NextMessage()[QStringLiteral("text")].toString(), QStringLiteral("über TLS\n\n"));
    EXPECT_TRUE(Mail.disconnect());
}

// ---- against a scripted server -------------------------------------------

class ScriptedSmtp : public SmtpTest {
protected:
    // Only hands over the port; the test sets Respond itself, before connecting, because the first
    // command arrives during connectSMTP.
    void Use(ScriptedServer& S) { Mail.SMTPPort = S.Port(); }
};

TEST_F(ScriptedSmtp, RefusedEhloFallsBackToHeloWithoutAuthentication)
{
    ScriptedServer S("220 hallo\r\n");
    S.Respond = [](const QString& L) { return AcceptAll(L, {{QStringLiteral("EHLO"), "502 unbekannt\r\n"}}); };
    Use(S);
    Mail.SMTPAuthentifizierung = TAuthentTypes::Login;
    Mail.AllowPlainAuth = true;
    ASSERT_TRUE(Mail.connectSMTP(Sender, Local)) << Mail.ReplyText.toStdString();
    // Exactly two commands: although a login is configured, no AUTH follows. HELO brings no list
    // of extensions, so the client cannot know of any login method and goes on without one.
    ASSERT_EQ(S.Received.size(), 2);
    EXPECT_TRUE(S.Received[0].startsWith(QStringLiteral("EHLO ")));
    EXPECT_TRUE(S.Received[1].startsWith(QStringLiteral("HELO ")));
    EXPECT_EQ(Mail.ConnectionType(), TConnectionTypes::cSMTP);
}

TEST_F(ScriptedSmtp, GreetingAndHeloMustBeAccepted)
{
    // Each row lets one step fail and the other succeed, so a failure can be put down to that
    // step. EHLO is refused in both, which forces the client on to HELO once the greeting is
    // accepted.
    struct Case { const char* Name; QByteArray Greeting; QByteArray Helo; } Cases[] = {
        {"greeting refused", "554 geht nicht\r\n", "250 ok\r\n"},
        {"helo refused", "220 hallo\r\n", "501 nein\r\n"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        // A new server for each row, because the greeting is fixed when the server is created; its
        // port therefore has to be set again as well.
        ScriptedServer S(c.Greeting);
        QByteArray Helo = c.Helo;
        S.Respond = [Helo](const QString& L) {
            return AcceptAll(L, {{QStringLiteral("EHLO"), "502 nein\r\n"}, {QStringLiteral("HELO"), Helo}});
        };
        Use(S);
        EXPECT_FALSE(Mail.connectSMTP(Sender, Local));
        EXPECT_EQ(Mail.ConnectionType(), TConnectionTypes::cKeine);
    }
}

TEST_F(ScriptedSmtp, MultiLineReplyInTwoReadsIsGatheredToItsLastLine)
{
    ScriptedServer S("220 hallo\r\n");
    // The return type is written out because the two branches return different types, a QByteArray
    // and a string literal, which a lambda cannot deduce by itself.
    S.Respond = [&S](const QString& L) -> QByteArray {
        if (!L.startsWith(QStringLiteral("EHLO")))
            return AcceptAll(L);
        // The dash after 250 means that more lines follow; only "250 HELP" with a blank ends the
        // reply. The rest is sent with a delay, so the client's first read ends on a complete line
        // that is not yet the last one.
        S.SendLater("250-SIZE 1000\r\n250 HELP\r\n", 150);
        return "250-erster Teil\r\n";
    };
    Use(S);
    Mail.SetWriteLog(true);
    ASSERT_TRUE(Mail.connectSMTP(Sender, Local));
    EXPECT_EQ(Mail.ReplyText, QStringLiteral("250-erster Teil\r\n250-SIZE 1000\r\n250 HELP\r\n"));
    EXPECT_TRUE(Mail.SendMail(Sender, QStringLiteral("a@example.com"), QStringLiteral("x"), nullptr, nullptr));
    // Had the client stopped after the first part, the late lines would be taken as answers to the
    // following commands and the dialogue would be out of step.
    EXPECT_EQ(S.Received.filter(QStringLiteral("RCPT TO:<a@example.com>")).size(), 1);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Empfange: MULTILINE BLOCK START")));
}

TEST_F(ScriptedSmtp, SilentServerFailsWithinTheTimeout)
{
    // The connection is accepted but no greeting comes, so the very first wait has to run into the
    // time-out.
    ScriptedServer S("");
    Use(S);
    Mail.Timeout = 1;
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_FALSE(Mail.connectSMTP(Sender, Local));
    // Generous for a time-out of one second, but still below the ten seconds of SetUp, so a client
    // that ignored the changed value would be caught.
    EXPECT_LT(Clock.elapsed(), 8000);
    EXPECT_TRUE(Mail.ReplyText.startsWith(QStringLiteral("Zeitüberschreitung"))) << Mail.ReplyText.toStdString();
    EXPECT_EQ(Mail.ConnectionType(), TConnectionTypes::cKeine);
}

// ---- against a server on a slow line ---------------------------------------

namespace {

// An SMTP server in its own process that takes the message after DATA at a
// set rate, as a slow line would: "langsam" takes all of it and accepts it,
// "stockt" stops reading after a set number of bytes, "stumm" takes all of it
// at once and never answers. The receive buffer is kept small, so the rate is
// what the client sees.
const char* SlowSmtpScript = R"PY(
import socket, sys, time
mode, rate, stop = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16384)
srv.bind(('127.0.0.1', 0))
srv.listen(1)
print('PORT', srv.getsockname()[1], flush=True)
c, _ = srv.accept()
def send(text):
    c.sendall(text.encode() + b'\r\n')
send('220 langsam')
rest = b''
def line():
    global rest
    while b'\r\n' not in rest:
        d = c.recv(4096)
        if not d:
            sys.exit(0)
        rest += d
    l, rest = rest.split(b'\r\n', 1)
    return l.upper()
while True:
    l = line()
    if l.startswith(b'QUIT'):
        send('221 bye')
        break
    if not l.startswith(b'DATA'):
        send('250 ok')
        continue
    send('354 los')
    got, tail, start = len(rest), rest[-5:], time.time()
    while not tail.endswith(b'\r\n.\r\n'):
        if mode == 'stockt' and got >= stop:
            time.sleep(3600)
        d = c.recv(16384)
        if not d:
            sys.exit(0)
        got += len(d)
        tail = (tail + d)[-5:]
        if rate:
            time.sleep(max(0, got / rate - (time.time() - start)))
    rest = b''
    if mode == 'stumm':
        time.sleep(3600)
    send('250 angenommen')
)PY";

// Runs the script for exactly one client connection, so each case needs its own object. The script
// prints "PORT n" once it listens, and Start takes the port from that line.
class SlowSmtpServer {
public:
    ~SlowSmtpServer()
    {
        // In two modes the script sleeps for an hour and would outlive the test. The wait lets the
        // process end before the QProcess object is destroyed.
        Proc.kill();
        Proc.waitForFinished(5000);
    }
    // Rate is in bytes per second, with 0 for no limit. Stop is a number of bytes and counts only
    // in the mode "stockt". Returns false and records a test failure if no port was announced.
    bool Start(const char* Mode, int Rate, int Stop)
    {
        Proc.start(DebianPython, {QStringLiteral("-c"), QString::fromUtf8(SlowSmtpScript), QString::fromLatin1(Mode),
                                  QString::number(Rate), QString::number(Stop)});
        // Also ends when the process has died, so a missing interpreter or a script error is
        // reported at once and not after 20 seconds.
        WaitUntil([this] { return Proc.canReadLine() || Proc.state() == QProcess::NotRunning; }, 20000);
        const QByteArray Line = Proc.readLine().trimmed();
        // "PORT 40123" gives 40123. Any other line, or none, leaves 0, which stands for not
        // started.
        FPort = Line.startsWith("PORT ") ? Line.mid(5).toInt() : 0;
        if (FPort == 0)
            ADD_FAILURE() << "the slow server did not start: " << Proc.readAllStandardError().toStdString();
        return FPort != 0;
    }
    int Port() const { return FPort; }

private:
    QProcess Proc;
    int FPort = 0;
};

}  // namespace

// The wait used to end a fixed time after it began: a large attachment on a
// slow line was reported failed while it still went out, the server then
// delivered it, and the user's second try made a duplicate. Only a server
// that falls silent ends the wait.
TEST_F(SmtpTest, AMessageStillFlowingIsWaitedForAndOnlyASilentServerEndsTheSend)
{
    // About 4 MB on the wire: two seconds at 2 MB/s, twice the time-out.
    const QStringList Files = {WriteFile(QStringLiteral("gross.bin"), RandomBytes(3000000))};
    const QStringList Text = {QStringLiteral("Anbei die Aufnahmen.")};
    Mail.Timeout = 1;
    // MinMs proves that the case really took place: the slow one has to last longer than the
    // time-out of one second and still succeed, the other two have to wait out that second before
    // they give up. The 2000000 bytes of "stockt" are about half of what goes over the wire.
    struct Fall {
        const char* Name;
        const char* Mode;
        int Rate, Stop;
        bool Sent;
        int MinMs;
    } Faelle[] = {
        {"slow but taking the message", "langsam", 2000000, 0, true, 1500},
        {"stops taking the message halfway", "stockt", 0, 2000000, false, 1000},
        {"takes the message and never answers", "stumm", 0, 0, false, 1000},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // Lives for one pass of the loop, so its process is ended before the next case starts.
        SlowSmtpServer Server;
        ASSERT_TRUE(Server.Start(F.Mode, F.Rate, F.Stop));
        Mail.SMTPPort = Server.Port();
        ASSERT_TRUE(Mail.connectSMTP(Sender, Local)) << Mail.ReplyText.toStdString();
        QElapsedTimer Clock;
        Clock.start();
        EXPECT_EQ(Mail.SendMail(Sender, QStringLiteral("praxis@example.com"), QStringLiteral("Aufnahmen"), &Text, &Files),
                  F.Sent)
            << Mail.ReplyText.toStdString();
        const qint64 Ms = Clock.elapsed();
        EXPECT_GE(Ms, F.MinMs);
        if (F.Sent) {
            EXPECT_TRUE(Mail.ReplyText.startsWith(QStringLiteral("250 angenommen"))) << Mail.ReplyText.toStdString();
        } else {
            EXPECT_TRUE(Mail.ReplyText.startsWith(QStringLiteral("Zeitüberschreitung"))) << Mail.ReplyText.toStdString();
            // One time-out after the last byte moved, not a minute.
            EXPECT_LT(Ms, 6000);
        }
        // Used in place of disconnect because in two of the cases the server is asleep and could
        // not answer QUIT. It also frees the mail object for the next server.
        Mail.KillConnection();
    }
}

TEST_F(ScriptedSmtp, ClosedConnectionOrNoServerEndsTheStepWithAnErrorText)
{
    ScriptedServer S("220 hallo\r\n");
    S.Respond = [](const QString& L) { return AcceptAll(L); };
    Use(S);
    ASSERT_TRUE(Mail.connectSMTP(Sender, Local));
    // Set only after connecting, so that the break falls into the sending of a mail and not into
    // the greeting.
    S.CloseAfterReply = true;
    EXPECT_FALSE(Mail.SendMail(Sender, QStringLiteral("a@example.com"), QStringLiteral("x"), nullptr, nullptr));
    Mail.KillConnection();

    // Asks the system for a free port and gives it back: Probe is destroyed when the lambda
    // returns, after the number has been read, so a connection to that port is refused.
    Mail.SMTPPort = [] {
        QTcpServer Probe;  // a port nobody listens on
        Probe.listen(QHostAddress::LocalHost, 0);
        return int(Probe.serverPort());
    }();
    EXPECT_FALSE(Mail.connectSMTP(Sender, Local));
    // Named in words: the number the socket gives is its own kind of error,
    // which read as a system error number ("Nr. 0") told nobody anything.
    EXPECT_EQ(Mail.ReplyText, QStringLiteral("Fehler beim Verbindungsaufbau: Der Server hat die Verbindung abgelehnt "
                                             "(an diesem Port nimmt kein Dienst Verbindungen an)."));
    EXPECT_EQ(Mail.RefusalText(), Mail.ReplyText);
}

TEST_F(ScriptedSmtp, RefusedRecipientIsResetAndTheNextMessageIsDelivered)
{
    ScriptedServer S("220 hallo\r\n");
    // The first key matches only addresses beginning with "weg@"; the second answers the message
    // itself. Every other command gets the standard reply, so the sender is accepted before the
    // recipient is refused.
    S.Respond = [](const QString& L) {
        return AcceptAll(L, {{QStringLiteral("RCPT TO:<weg@"), "550 unbekannt\r\n"},
                             {QStringLiteral("<DATA>"), "250 angenommen\r\n"}});
    };
    Use(S);
    ASSERT_TRUE(Mail.connectSMTP(Sender, Local));
    EXPECT_FALSE(Mail.SendMail(Sender, QStringLiteral("weg@example.com"), QStringLiteral("x"), nullptr, nullptr));
    EXPECT_TRUE(Mail.ReplyText.startsWith(QStringLiteral("550")));
    // The accepted sender leaves a mail begun on the server. RSET drops it, so the next mail can
    // start afresh on the same connection.
    EXPECT_EQ(S.Received.last(), QStringLiteral("RSET"));
    EXPECT_TRUE(Mail.SendMail(Sender, QStringLiteral("da@example.com"), QStringLiteral("x"), nullptr, nullptr));
    EXPECT_TRUE(S.Received.last().startsWith(QStringLiteral("<DATA>")));
}

TEST_F(ScriptedSmtp, LineBreaksInCallerTextSendNothing)
{
    ScriptedServer S("220 hallo\r\n");
    S.Respond = [](const QString& L) { return AcceptAll(L); };
    Use(S);
    ASSERT_TRUE(Mail.connectSMTP(Sender, Local));
    // Counted after connecting, so the greeting commands are included and any further line makes
    // the comparison at the end fail.
    const qsizetype Before = S.Received.size();
    // In the first row the text would close the address and add a second RCPT command of its own;
    // in the next two it would add a Bcc header. A NUL character is refused with the same message
    // as a line break.
    struct Case { const char* Name; QString To, Subject, Name2, File; } Cases[] = {
        {"recipient", QStringLiteral("a@example.com>\r\nRCPT TO:<b@example.com"), QStringLiteral("x"), {}, {}},
        {"subject", QStringLiteral("a@example.com"), QStringLiteral("x\r\nBcc: b@example.com"), {}, {}},
        {"display name", QStringLiteral("a@example.com"), QStringLiteral("x"), QStringLiteral("A\nBcc: b@x"), {}},
        {"attachment name", QStringLiteral("a@example.com"), QStringLiteral("x"), {}, QStringLiteral("a\nb.pdf")},
        {"nul", QStringLiteral("a@example.com") + QChar(0), QStringLiteral("x"), {}, {}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        // Set in every row, also to empty, so the broken name of the third row cannot be the cause
        // of the refusals after it.
        Mail.AbsenderName = c.Name2;
        QStringList Files;
        if (!c.File.isEmpty())
            Files << Tree.Path(c.File);
        // The file with the line break in its name is not created here, yet the answer has to be
        // about the line break: the names are checked before the files are looked for.
        EXPECT_FALSE(Mail.SendMail(Sender, c.To, c.Subject, nullptr, &Files));
        EXPECT_TRUE(Mail.ReplyText.startsWith(QStringLiteral("Zeilenumbruch")));
    }
    EXPECT_EQ(S.Received.size(), Before);
}

TEST_F(ScriptedSmtp, EdgeCasesOfConnectingAndSending)
{
    ScriptedServer S("220 hallo\r\n");
    S.Respond = [](const QString& L) { return AcceptAll(L); };
    Use(S);
    EXPECT_FALSE(Mail.SendMail(Sender, QStringLiteral("a@example.com"), QStringLiteral("x"), nullptr, nullptr));
    EXPECT_EQ(Mail.ReplyText, QStringLiteral("No Connection."));
    Mail.SMTPBez = QStringLiteral("gibt-es-nicht");  // unknown service: the port counts
    ASSERT_TRUE(Mail.connectSMTP(Sender, Local));
    // A second call on an open connection counts as success and opens no second one, as the
    // connection count below confirms.
    EXPECT_TRUE(Mail.connectSMTP(Sender, Local));
    EXPECT_EQ(Mail.ReplyText, QStringLiteral("Connection already established."));
    EXPECT_EQ(S.Connections, 1);
    const qsizetype Before = S.Received.size();
    // A missing recipient is noticed before any command goes out, so no begun mail is left on the
    // server.
    EXPECT_FALSE(Mail.SendMail(Sender, QString(), QStringLiteral("x"), nullptr, nullptr));
    EXPECT_EQ(Mail.ReplyText, QStringLiteral("Recipient omitted!"));
    EXPECT_EQ(S.Received.size(), Before);
    EXPECT_TRUE(Mail.disconnect());
    EXPECT_EQ(S.Received.last(), QStringLiteral("QUIT"));
    // Disconnecting without a connection is also a success; only the text tells the difference.
    EXPECT_TRUE(Mail.disconnect());
    EXPECT_EQ(Mail.ReplyText, QStringLiteral("There is no connection."));
}

TEST_F(ScriptedSmtp, PlainPayloadFollowsRfc4616AndTheLogHidesSecrets)
{
    ScriptedServer S("220 hallo\r\n");
    // AUTH LOGIN is a dialogue: the server asks twice with 334 and gives 235 only after the
    // encoded password. Each answer hangs on the line before it, and a line that matches no key
    // gets "250 ok" instead of a login reply.
    S.Respond = [](const QString& L) {
        return AcceptAll(L, {{QStringLiteral("EHLO"), "250-hallo\r\n250 AUTH LOGIN PLAIN\r\n"},
                             {QStringLiteral("AUTH PLAIN"), "235 ok\r\n"},
                             {QStringLiteral("AUTH LOGIN"), "334 VXNlcm5hbWU6\r\n"},
                             {QStringLiteral("cHJheGlz"), "334 UGFzc3dvcmQ6\r\n"},
                             {QStringLiteral("Z2VoZWlt"), "235 ok\r\n"}});
    };
    Use(S);
    Mail.AllowPlainAuth = true;
    Mail.SMTPUser = QStringLiteral("praxis");
    Mail.SMTPPass = QStringLiteral("geheimes Wort");
    Mail.SetWriteLog(true);
    Mail.SMTPAuthentifizierung = TAuthentTypes::Plain;
    // The sender differs from the account on purpose: the payload has to be built from SMTPUser
    // and not from the sender's address.
    ASSERT_TRUE(Mail.connectSMTP(QStringLiteral("anderer@example.org"), Local));
    // The length is given because the text contains NUL bytes and would otherwise end at the first
    // one: 1 + 6 for the user, 1 + 13 for the password, 21 in all. The field before the first NUL,
    // the identity to act as, stays empty.
    const QString PlainPayload = TKalvorMail::ConvertStringToBase64String(QByteArray("\0praxis\0geheimes Wort", 21));
    EXPECT_TRUE(S.Received.contains(QStringLiteral("AUTH PLAIN ") + PlainPayload));
    Mail.disconnect();
    Mail.SMTPAuthentifizierung = TAuthentTypes::Login;
    Mail.SMTPPass = QStringLiteral("geheim");
    ASSERT_TRUE(Mail.connectSMTP(Sender, Local)) << Mail.ReplyText.toStdString();
    Mail.disconnect();
    // Logging is switched off before the file is read, since the checks below also expect the
    // closing line.
    Mail.SetWriteLog(false);

    const QStringList Logs = QDir(Tree.TempDir()).entryList({QStringLiteral("KALVORMAIL_*.log")});
    // Two connections were made, but both have to be in the same file, because logging stayed on
    // between them.
    ASSERT_EQ(Logs.size(), 1);
    QFile Log(Tree.TempDir() + QLatin1Char('/') + Logs.first());
    // This is mode 0600. On Unix, Qt reports the owner's rights and those of the running user
    // separately, so both pairs appear for a file of one's own.
    EXPECT_EQ(Log.permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                               QFileDevice::WriteUser);
    QString Text = LogText();
    EXPECT_TRUE(Text.startsWith(QStringLiteral("Debug-Datei, erstellt am "))) << Text.left(60).toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("Sende:    AUTH PLAIN ***")));
    // For PLAIN the command stays readable and only its payload is masked; in the LOGIN dialogue a
    // line consists of nothing but the secret, so the whole line is masked.
    EXPECT_TRUE(Text.contains(QStringLiteral("Sende:    ***")));
    EXPECT_TRUE(Text.contains(QStringLiteral("Debug-Datei, beendet am ")));
    // "geheim" covers both passwords, since "geheimes Wort" contains it. The encoded forms are
    // checked too, because base64 hides nothing from a reader of the log.
    for (const QString& Secret : {QStringLiteral("geheim"), PlainPayload, QStringLiteral("cHJheGlz"), QStringLiteral("Z2VoZWlt")})
        EXPECT_FALSE(Text.contains(Secret)) << Secret.toStdString();
}

namespace {

// The texts of the encoded words in one header line, in order.
QStringList EncodedWordTexts(const QString& Headers, const QString& Field)
{
    // Takes what follows the field name up to the first line break that is not followed by a blank
    // or tab. A folded field continues on lines that begin with one, so its later words are
    // included. A missing field gives an empty list.
    const QString Line = Headers.section(Field, 1).section(QRegularExpression(QStringLiteral("\r\n(?![ \t])")), 0, 0);
    QStringList Texts;
    static const QRegularExpression Word(QStringLiteral("=\\?windows-1252\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    // Each word is decoded by itself, so the result shows where the text was cut as well as what
    // it says.
    for (const QRegularExpressionMatch& M : Word.globalMatch(Line))
        Texts << Cp1252ToUnicode(QByteArray::fromBase64(M.captured(1).toLatin1()));
    return Texts;
}

}  // namespace

// Each word holds at most 39 bytes; it ends after the last blank within them,
// and only a word longer than the limit is cut.
TEST(KalvorMailHeaders, LongSenderNameAndSubjectAreSplitIntoEncodedWordsAtBlanksNotInsideWords)
{
    TKalvorMail Mail;
    // "Meisterlabor für Zahntechnik Müller & " has 38 bytes, and the next word would pass 39, so
    // the cut falls after that blank. The long word in the second row has no blank in its first 39
    // bytes and is cut at exactly 39. In base64 39 bytes become 52 characters, and with the frame
    // around them 71, below the 75 that an encoded word may have.
    struct Case {
        const char* Row;
        QString Text;
        QStringList Words;
    } Cases[] = {
        {"sender name", QStringLiteral("Meisterlabor für Zahntechnik Müller & Söhne GmbH, Zweigstelle Düsseldorf-Süd"),
         {QStringLiteral("Meisterlabor für Zahntechnik Müller & "), QStringLiteral("Söhne GmbH, Zweigstelle Düsseldorf-Süd")}},
        {"one word longer than the limit", QStringLiteral("Zahntechnikermeisterinnenfortbildungsverordnung für Öl"),
         {QStringLiteral("Zahntechnikermeisterinnenfortbildungsve"), QStringLiteral("rordnung für Öl")}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Row);
        Mail.AbsenderName = c.Text;
        // Needs no connection: the headers are built from the arguments and AbsenderName alone, so
        // name and subject can be checked in one go.
        const QString Headers = Mail.CreateHeaders(Sender, QStringLiteral("a@example.com"), c.Text, false);
        EXPECT_EQ(EncodedWordTexts(Headers, QStringLiteral("From: ")), c.Words);
        EXPECT_EQ(EncodedWordTexts(Headers, QStringLiteral("Subject: ")), c.Words);
        // The address follows the last word, on its line or folded onto the next.
        EXPECT_TRUE(QString(Headers).replace(QStringLiteral("\r\n "), QStringLiteral(" "))
                        .contains(QStringLiteral("?= <") + Sender + QStringLiteral(">\r\n")));
    }
}

// Only encoded headers were folded: a long ASCII subject went as one line the
// server refused; a name outside code page 1252 went as "?".
TEST(KalvorMailHeaders, EveryFieldIsFoldedAtBlanksAndTextOutsideCp1252GoesAsUtf8Words)
{
    QString Lang;
    // Builds a subject of exactly 1000 characters, more than the 998 a mail line may hold. The
    // last one is set to "x" so that the subject cannot end in a blank, wherever the cut falls.
    for (int n = 0; Lang.size() < 1000; ++n)
        Lang += QStringLiteral("Termin %1 Praxis ").arg(n);
    Lang = Lang.left(999) + QLatin1Char('x');
    struct Case {
        const char* Row;
        QString Name, Subject;
        const char* Charset;  // of the encoded words, "" for none
    } Cases[] = {
        {"long ASCII subject", QStringLiteral("Labor Nord"), Lang, ""},
        {"code page 1252", QStringLiteral("Zahnlabor Müller"), QStringLiteral("Brücke für Frau Öztürk"), "windows-1252"},
        {"outside code page 1252", QStringLiteral("Praxis Łódź"), QStringLiteral("Recall Frau Yılmaz – Şahin ✓ Иванова"),
         "utf-8"},
    };
    TKalvorMail Mail;
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Row);
        Mail.AbsenderName = c.Name;
        const QString Headers = Mail.CreateHeaders(Sender, QStringLiteral("a@example.com"), c.Subject, false);
        for (const QString& Line : Headers.split(QStringLiteral("\r\n"))) {
            // 78 where blanks allow; an encoded word is never cut, so a field's
            // first word may pass it, never the 998 a line may hold.
            EXPECT_LE(Line.size(), *c.Charset ? 998 : 78) << Line.toStdString();
            // None of the texts contains a question mark, so one outside an encoded word would be
            // a character that was lost in conversion.
            EXPECT_FALSE(Line.contains(QLatin1Char('?')) && !Line.contains(QStringLiteral("=?"))) << Line.toStdString();
            // A fold must not leave a line of blanks alone; a receiver may take it for the empty
            // line that ends the headers.
            EXPECT_FALSE(!Line.isEmpty() && Line.trimmed().isEmpty()) << "no line of blanks only";
        }
        // A fold is a line break in front of a blank, so removing the break and keeping the blank
        // restores the line as it was.
        const QString Unfolded = QString(Headers).replace(QStringLiteral("\r\n "), QStringLiteral(" "));
        const QString SubjectLine = Unfolded.section(QStringLiteral("Subject: "), 1).section(QStringLiteral("\r\n"), 0, 0);
        // The round trip has to give the exact subject. A blank that only separates two encoded
        // words is not part of the text and has to vanish in decoding.
        EXPECT_EQ(TKalvorMail::DecodeHeaderText(SubjectLine), c.Subject);
        EXPECT_EQ(Headers.contains(QStringLiteral("=?") + QLatin1String(c.Charset) + QStringLiteral("?B?")), *c.Charset != 0);
    }
}

TEST(KalvorMailProperties, StartValuesSettersAndLoaded)
{
    TKalvorMail Mail;
    EXPECT_EQ(Mail.SMTPBez, QStringLiteral("SMTP"));
    EXPECT_EQ(Mail.POPBez, QStringLiteral("POP3"));
    EXPECT_EQ(Mail.SMTPPort, 25);
    EXPECT_EQ(Mail.POPPort, 110);
    EXPECT_EQ(Mail.SMTPAuthentifizierung, TAuthentTypes::Keine);
    EXPECT_FALSE(Mail.AllowPlainAuth);
    EXPECT_EQ(Mail.Timeout, 60);
    EXPECT_EQ(Mail.ConnectionType(), TConnectionTypes::cKeine);
    Mail.SetFilter(QStringLiteral("12345678901234567890"));
    // Only the first 16 of the 20 characters are kept.
    EXPECT_EQ(Mail.Filter(), QStringLiteral("1234567890123456"));
    Mail.SetSaveDir(QStringLiteral("  /tmp/post  "));
    // Blanks around the path are removed and a closing slash is added, so a file name can be
    // appended directly.
    EXPECT_EQ(Mail.SaveDir(), QStringLiteral("/tmp/post/"));
    Mail.SetSaveDir(QStringLiteral("   "));
    // Blanks alone give an empty directory and not "/", which would be the root of the file
    // system.
    EXPECT_EQ(Mail.SaveDir(), QString());
    Mail.SMTPPort = 0;
    Mail.SMTPBez.clear();
    Mail.POPPort = 0;
    Mail.POPBez.clear();
    // Fills in the start values for ports that are 0 and names that are empty, as after reading
    // settings in which they were left out.
    Mail.Loaded();
    EXPECT_EQ(Mail.SMTPPort, 25);
    EXPECT_EQ(Mail.SMTPBez, QStringLiteral("SMTP"));
    EXPECT_EQ(Mail.POPPort, 110);
    EXPECT_EQ(Mail.POPBez, QStringLiteral("POP3"));
}
