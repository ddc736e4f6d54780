/*
 * Tests the POP3 side of TKalvorMail: login, the list of headers, the retrieval and decoding of
 * mails with their attachments, deletion and the automatic check. One group talks to a private
 * Dovecot, fed with mails that Python built or that the test writes itself. The other talks to a
 * scripted server that answers from a Mailbox and can refuse, stall or break off. Both share a
 * fixture that owns the client and a temporary folder. The usual course is to fill the mailbox,
 * hand the server's port to the client, allow the plain login, connect, and then read the results
 * from the client's fields and its save folder.
 */
#include "lib/kalvorutil/data/TKalvorMail.h"

#include "platform/os/Cp1252.h"
#include "platform/os/Exception.h"
#include "tests/lib/kalvorutil/data/MailTestServers.h"
#include "tests/support/MsgScript.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString Local = QStringLiteral("127.0.0.1");

// Messages built with Python's email module; for each the raw bytes (LF line
// ends, as a maildir holds them), the size on the wire and the attachments as
// Python decodes them from the served (CR LF) form.
const char* MessageBuilder = R"PY(
import base64, email, json, random
from email.charset import Charset, QP
from email.header import Header
from email.mime.application import MIMEApplication
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
from email.utils import formataddr

def cs(name, enc):
    c = Charset(name)
    c.body_encoding = enc
    return c

r = random.Random(7)
def blob(n):
    return bytes(r.randrange(256) for _ in range(n))

def att(data, sub, name):
    p = MIMEApplication(data, sub)
    p.add_header('Content-Disposition', 'attachment', filename=name)
    return p

out = []
def add(key, m, raw=None):
    if not m['From']:
        m['From'] = 'Labor <labor@example.org>'
    if not m['To']:
        m['To'] = 'praxis@example.com'
    raw = raw or m.as_bytes()
    crlf = raw.replace(b'\n', b'\r\n')
    parsed = email.message_from_bytes(crlf)
    atts = [{'name': p.get_filename(), 'data': base64.b64encode(p.get_payload(decode=True)).decode()}
            for p in parsed.walk() if p.get_filename()]
    out.append({'key': key, 'raw': base64.b64encode(raw).decode(), 'size': len(crlf), 'atts': atts})

m = MIMEText('Änderung: 3 Kronen à 120 €\nZweite Zeile\n', 'plain', cs('utf-8', None))
m['From'] = formataddr(('Zahnärztin Dr. Weiß', 'praxis@example.com'), 'utf-8')
m['To'] = 'labor@example.org'
m['Subject'] = Header('Grüße aus der Praxis', 'utf-8')
add('utf8', m)

m = MIMEText('Prüfung für Müller\nGruß\n', 'plain', cs('iso-8859-1', None))
m['To'] = formataddr(('Jürgen Öz', 'j@example.com'), 'iso-8859-1')
m['Subject'] = Header('Prüfung Öl', 'iso-8859-1')
add('latin1', m)

m = MIMEText('Eine sehr lange Zeile, die umbrochen werden muss: ' + 'äöü ' * 30 + 'Ende\nkurz\n', 'plain', cs('utf-8', QP))
m['Subject'] = 'PLACEHOLDER'
m['From'] = 'Labor <labor@example.org>'
m['To'] = 'praxis@example.com'
add('qp', m, m.as_bytes().replace(b'PLACEHOLDER', b'Teil eins\n\t=?utf-8?q?_und_zw=C3=B6lf?='))

m = MIMEText('Base64-Text mit ß\n', 'plain', 'utf-8')
m['Subject'] = '[QB]Auftrag 42'
add('base64', m)

m = MIMEMultipart('mixed')
m.preamble = 'Dies ist eine mehrteilige Nachricht im MIME-Format.'
m['Subject'] = Header('Befund mit Anhängen', 'utf-8')
m.attach(MIMEText('Anbei der Befund.\nMit freundlichen Grüßen\n', 'plain', cs('utf-8', QP)))
m.attach(att(blob(3000), 'pdf', 'a.pdf'))
t = MIMEText('Notiz mit Umlauten äöü\nund =Gleich und eine lange Zeile ' + 'x' * 100 + '\n', 'plain', cs('utf-8', QP))
t.add_header('Content-Disposition', 'attachment', filename='notiz.txt')
m.attach(t)
m.attach(att(blob(100), 'pdf', 'a.pdf'))
m.attach(att(b'boese\n', 'octet-stream', '../../x.txt'))
m.attach(att(b'root:x:0:0\n', 'octet-stream', '/etc/passwd'))
add('mixed', m)

m = MIMEMultipart('mixed')
m.preamble = 'Vorspann, der nicht in den Text gehoert'
m['Subject'] = 'Alternative'
alt = MIMEMultipart('alternative')
alt.attach(MIMEText('Nur Text äö\n', 'plain', cs('utf-8', QP)))
alt.attach(MIMEText('<p>HTML äö</p>\n', 'html', cs('utf-8', QP)))
m.attach(alt)
m.attach(att(blob(500), 'pdf', 'b.pdf'))
add('alternative', m)
print(json.dumps(out))
)PY";

// One built mail. Raw has LF line ends while Size counts the CR LF form that goes over the wire,
// so Size exceeds Raw.size() by one for each line of the mail. The attachments stand in the order
// of their parts.
struct Built {
    QByteArray Raw;
    int Size = 0;
    QList<std::pair<QString, QByteArray>> Attachments;
};

// Runs the Python builder and unpacks its JSON. The map is ordered by key, so the mails reach the
// server in the order alternative, base64, latin1, mixed, qp, utf8 and not in the order of the
// script.
std::map<QString, Built> BuildMessages()
{
    std::map<QString, Built> Out;
    for (const QJsonValue& V : QJsonDocument::fromJson(RunPython(QString::fromUtf8(MessageBuilder))).array()) {
        QJsonObject o = V.toObject();
        Built& B = Out[o[QStringLiteral("key")].toString()];
        B.Raw = QByteArray::fromBase64(o[QStringLiteral("raw")].toString().toLatin1());
        B.Size = o[QStringLiteral("size")].toInt();
        for (const QJsonValue& A : o[QStringLiteral("atts")].toArray())
            B.Attachments.append({A[QStringLiteral("name")].toString(),
                                  QByteArray::fromBase64(A[QStringLiteral("data")].toString().toLatin1())});
    }
    return Out;
}

// The server number of the listed message whose subject is Subject.
int NumberOf(const QStringList& Headers, const QString& Subject)
{
    // A list line reads "number=from, to, subject, Ja or Nein", with tabs between the fields. The
    // subject is the field at index 2, and the number is what stands before the first "=", so
    // further equals signs in a name or subject do no harm.
    for (const QString& H : Headers)
        if (H.section(QLatin1Char('\t'), 2, 2) == Subject)
            return H.section(QLatin1Char('='), 0, 0).toInt();
    // Servers count their messages from 1, so 0 can stand for "not listed".
    return 0;
}

// Base of the POP3 fixtures: one client per test, with its save folder inside the temporary tree,
// so attachments written by one test are not met by another.
class PopTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        Mail.POPBez.clear();
        Mail.SMTPBez.clear();
        Mail.Timeout = 10;
        Mail.SetSaveDir(Tree.Path(QStringLiteral("post")));
    }
    // Joins folder and name without a separator and so relies on SaveDir() ending in one, although
    // the path given to SetSaveDir does not.
    QByteArray Saved(const QString& Name) { return ReadFileBytes(Mail.SaveDir() + Name); }
    TKalvorMail Mail;
};

}  // namespace

// ---- against a private Dovecot -----------------------------------------

class DovecotPop : public PopTest {
protected:
    void SetUp() override
    {
        PopTest::SetUp();
        Messages = BuildMessages();
        // A failed Python run gives an empty map. Stopping here keeps the test body from running
        // against an empty mailbox.
        ASSERT_EQ(Messages.size(), 6u);
        for (const auto& [Key, M] : Messages)
            Server.AddMessage(M.Raw);
    }
    // Kept apart from SetUp so that a test can pass a certificate or not start this server at all.
    // The port can only be read once the server runs, and a client left on another port would not
    // reach it.
    bool Start(const QString& Cert = {}, const QString& Key = {})
    {
        if (!Server.Start(Cert, Key))
            return false;
        Mail.POPPort = Server.Port();
        return true;
    }
    int Login() { return Mail.connectPOP(QStringLiteral("praxis"), QStringLiteral("geheim"), Local); }
    std::map<QString, Built> Messages;
    DovecotServer Server;
};

TEST_F(DovecotPop, LoginListsAndRetrievesEveryMessageDecoded)
{
    ASSERT_TRUE(Start());
    Mail.AllowPlainAuth = true;
    ASSERT_EQ(Login(), 1) << Mail.ReplyText.toStdString();
    int Size = 0;
    // The sum uses the CR LF sizes, because that is what the server counts and reports for the
    // mailbox.
    for (const auto& [Key, M] : Messages)
        Size += M.Size;
    EXPECT_EQ(Mail.MailCount, 6);
    EXPECT_EQ(Mail.MailSize, Size);
    EXPECT_EQ(Mail.ConnectionType(), TConnectionTypes::cPOP3);

    ASSERT_TRUE(Mail.GetHeaders());
    ASSERT_EQ(Mail.Headers.size(), 6);
    // Messages are looked up by subject throughout, since the test makes no assumption about the
    // numbers the server hands out.
    const int Utf8 = NumberOf(Mail.Headers, QStringLiteral("Grüße aus der Praxis"));
    ASSERT_GT(Utf8, 0) << Mail.Headers.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Mail.Headers.contains(QString::number(Utf8) + QStringLiteral(
        "=Zahnärztin Dr. Weiß <praxis@example.com>\tlabor@example.org\tGrüße aus der Praxis\tNein")));
    const int Mixed = NumberOf(Mail.Headers, QStringLiteral("Befund mit Anhängen"));
    EXPECT_TRUE(Mail.Headers.filter(QString::number(Mixed) + QLatin1Char('=')).first().endsWith(QStringLiteral("\tJa")));
    // The folding tab stays (shown as a blank) beside the encoded word's own
    // leading blank, as Python's reader keeps it too.
    EXPECT_GT(NumberOf(Mail.Headers, QStringLiteral("Teil eins  und zwölf")), 0);

    // Each row is one way of encoding a body: plain UTF-8, Latin-1, quoted-printable, Base64, and
    // two multipart mails. The long line must come back as one line, with the soft breaks gone. Of
    // the alternative parts the plain text is wanted and not the HTML, and the preamble before the
    // first boundary must not show in the body.
    struct Case { const char* Subject; QString From, To; QStringList Body; } Cases[] = {
        {"Grüße aus der Praxis", QStringLiteral("Zahnärztin Dr. Weiß <praxis@example.com>"), QStringLiteral("labor@example.org"),
         {QStringLiteral("Änderung: 3 Kronen à 120 €"), QStringLiteral("Zweite Zeile")}},
        {"Prüfung Öl", QStringLiteral("Labor <labor@example.org>"), QStringLiteral("Jürgen Öz <j@example.com>"),
         {QStringLiteral("Prüfung für Müller"), QStringLiteral("Gruß")}},
        {"Teil eins  und zwölf", QStringLiteral("Labor <labor@example.org>"), QStringLiteral("praxis@example.com"),
         {QStringLiteral("Eine sehr lange Zeile, die umbrochen werden muss: ") + QStringLiteral("äöü ").repeated(30) +
              QStringLiteral("Ende"), QStringLiteral("kurz")}},
        {"[QB]Auftrag 42", QStringLiteral("Labor <labor@example.org>"), QStringLiteral("praxis@example.com"),
         {QStringLiteral("Base64-Text mit ß")}},
        {"Befund mit Anhängen", QStringLiteral("Labor <labor@example.org>"), QStringLiteral("praxis@example.com"),
         {QStringLiteral("Anbei der Befund."), QStringLiteral("Mit freundlichen Grüßen")}},
        {"Alternative", QStringLiteral("Labor <labor@example.org>"), QStringLiteral("praxis@example.com"),
         {QStringLiteral("Nur Text äö")}},
    };
    for (const Case& c : Cases) {
        const QString Subject = QString::fromUtf8(c.Subject);
        SCOPED_TRACE(c.Subject);
        const int n = NumberOf(Mail.Headers, Subject);
        ASSERT_TRUE(Mail.GetSingleMail(n));
        EXPECT_EQ(Mail.MailSubject, Subject);
        EXPECT_EQ(Mail.MailFrom, c.From);
        EXPECT_EQ(Mail.MailTo, c.To);
        EXPECT_EQ(Mail.Body, c.Body);
    }

    // Each retrieval above saved its attachments once more under free names;
    // a fresh folder shows the names of one retrieval.
    Mail.SetSaveDir(Tree.Path(QStringLiteral("post2")));
    ASSERT_TRUE(Mail.GetSingleMail(Mixed));
    // The second "a.pdf" gets the free name "a (2).pdf". Of the names that carry folders only the
    // last piece is used, so "../../x.txt" becomes "x.txt" and "/etc/passwd" becomes "passwd".
    EXPECT_EQ(Mail.Attachments, (QStringList{QStringLiteral("a.pdf"), QStringLiteral("notiz.txt"), QStringLiteral("a (2).pdf"),
                                             QStringLiteral("x.txt"), QStringLiteral("passwd")}));
    const Built& M = Messages[QStringLiteral("mixed")];
    ASSERT_EQ(M.Attachments.size(), 5);
    // The second condition is needed because the comparison of the names above does not end the
    // test when it fails; a shorter list would otherwise be read past its end.
    for (int i = 0; i < 5 && i < Mail.Attachments.size(); ++i)
        EXPECT_EQ(Saved(Mail.Attachments[i]), M.Attachments[i].second) << Mail.Attachments[i].toStdString();
    // Counting the files shows that the retrieval left nothing beside the five attachments.
    EXPECT_EQ(QDir(Mail.SaveDir()).entryList(QDir::Files).size(), 5);
    EXPECT_FALSE(QFile::exists(Tree.Path(QStringLiteral("x.txt"))));

    ASSERT_TRUE(Mail.GetSingleMail(NumberOf(Mail.Headers, QStringLiteral("Alternative"))));
    EXPECT_EQ(Mail.Attachments, QStringList{QStringLiteral("b.pdf")});
    EXPECT_EQ(Saved(QStringLiteral("b.pdf")), Messages[QStringLiteral("alternative")].Attachments.first().second);
    EXPECT_TRUE(Mail.disconnect());
}

TEST_F(DovecotPop, FilterWrongPasswordAndDeletion)
{
    ASSERT_TRUE(Start());
    Mail.AllowPlainAuth = true;
    // With the filter on, only the one subject of six that carries the tag is listed, and the tag
    // is taken off when the mail is read: "[QB]Auftrag 42" becomes "Auftrag 42". The first test
    // reads the same mail without the filter and keeps the tag.
    Mail.Filtered = true;
    Mail.SetFilter(QStringLiteral("[QB]"));
    ASSERT_EQ(Login(), 1);
    ASSERT_TRUE(Mail.GetHeaders());
    ASSERT_EQ(Mail.Headers.size(), 1);
    const int Tagged = Mail.Headers.first().section(QLatin1Char('='), 0, 0).toInt();
    ASSERT_TRUE(Mail.GetSingleMail(Tagged));
    EXPECT_EQ(Mail.MailSubject, QStringLiteral("Auftrag 42"));

    // Valid numbers run from 1 to MailCount; the values just outside are refused, and no message
    // is marked by them.
    EXPECT_FALSE(Mail.DeleteMail(0));
    EXPECT_FALSE(Mail.DeleteMail(Mail.MailCount + 1));
    EXPECT_TRUE(Mail.DeleteMail(Tagged));
    // DELE only marks the message. POP3 removes it when the session ends with QUIT, so the mailbox
    // still holds six here and five only after the disconnect. The wait is there because the file
    // may vanish a little after the client has returned.
    EXPECT_EQ(Server.StoredMessages(), 6);
    EXPECT_TRUE(Mail.disconnect());
    EXPECT_TRUE(WaitUntil([&] { return Server.StoredMessages() == 5; }));
    ASSERT_EQ(Login(), 1);
    EXPECT_EQ(Mail.MailCount, 5);
    // The list is empty because no subject carries the tag any more, yet the call succeeds. An
    // empty mailbox is another matter: there GetHeaders returns false, as the scripted login test
    // shows.
    EXPECT_TRUE(Mail.GetHeaders());
    EXPECT_TRUE(Mail.Headers.isEmpty());
    Mail.disconnect();
    // Last, since the server delays the logins after a failed one.
    EXPECT_EQ(Mail.connectPOP(QStringLiteral("praxis"), QStringLiteral("falsch"), Local), -3);
    EXPECT_EQ(Mail.ConnectionType(), TConnectionTypes::cKeine);
}

TEST_F(DovecotPop, PlainLoginNeedsConsentAndStlsChecksTheCertificate)
{
    QString Cert, Key;
    ASSERT_TRUE(MakeTestCertificate(Tree.Root(), Cert, Key));
    {
        // A server without a certificate, limited to this block, so it is gone before the one with
        // a certificate starts. The consent is taken back at the end of the block; otherwise the
        // logins below would not show that TLS alone is enough.
        DovecotServer Plain;
        ASSERT_TRUE(Plain.Start());
        Mail.POPPort = Plain.Port();
        EXPECT_EQ(Login(), TKalvorMail::PopNichtVerschluesselt);   // not the code of a refused user
        EXPECT_TRUE(Mail.ReplyText.contains(QStringLiteral("nicht verschlüsselt")));
        EXPECT_EQ(Mail.ConnectionType(), TConnectionTypes::cKeine);
        Mail.AllowPlainAuth = true;
        EXPECT_EQ(Login(), 1);
        Mail.disconnect();
        Mail.AllowPlainAuth = false;
    }
    ASSERT_TRUE(Start(Cert, Key));
    // The test certificate is not known to the client yet, so the TLS connection fails and with it
    // the login. Naming the certificate as CAFile is the only change before the login that
    // succeeds.
    EXPECT_EQ(Login(), -1);
    EXPECT_TRUE(Mail.ReplyText.startsWith(QStringLiteral("TLS-Verbindung fehlgeschlagen"))) << Mail.ReplyText.toStdString();
    Mail.CAFile = Cert;
    // Logging is switched on for just this one session, which is why exactly one log file is
    // expected. The log has to show that a password was sent but not the password itself.
    Mail.SetWriteLog(true);
    ASSERT_EQ(Login(), 1) << Mail.ReplyText.toStdString();
    EXPECT_EQ(Mail.MailCount, 6);
    Mail.disconnect();
    Mail.SetWriteLog(false);
    const QStringList Logs = QDir(Tree.TempDir()).entryList({QStringLiteral("KALVORMAIL_*.log")});
    ASSERT_EQ(Logs.size(), 1);
    QString Log = QString::fromLatin1(ReadFileBytes(Tree.TempDir() + QLatin1Char('/') + Logs.first()));
    EXPECT_TRUE(Log.contains(QStringLiteral("TLS-Verbindung hergestellt.")));
    EXPECT_TRUE(Log.contains(QStringLiteral("PASS ***")));
    EXPECT_FALSE(Log.contains(QStringLiteral("geheim")));
}

TEST_F(DovecotPop, PopBeforeSmtpLogsInFirstThenSends)
{
    ASSERT_TRUE(Start());
    AioSmtpServer Smtp;
    ASSERT_TRUE(Smtp.Start({}));
    Mail.SMTPPort = Smtp.Port();
    Mail.AllowPlainAuth = true;
    // With this setting connectSMTP first logs in at the POP3 server with the three POP fields and
    // then opens the SMTP connection, so both servers must be running and both ports set.
    Mail.SMTPAuthentifizierung = TAuthentTypes::PopVorSMTP;
    Mail.POPUser = QStringLiteral("praxis");
    Mail.POPPass = QStringLiteral("geheim");
    Mail.POPServer = Local;
    ASSERT_TRUE(Mail.connectSMTP(QStringLiteral("labor@example.org"), Local)) << Mail.ReplyText.toStdString();
    // The POP3 login must be over by now: the client holds one connection at a time, and it is the
    // SMTP one.
    EXPECT_EQ(Mail.ConnectionType(), TConnectionTypes::cSMTP);
    // No text and no files are passed; both null pointers are accepted, and the mail still
    // arrives.
    EXPECT_TRUE(Mail.SendMail(QStringLiteral("labor@example.org"), QStringLiteral("a@example.com"), QStringLiteral("x"), nullptr, nullptr));
    EXPECT_FALSE(Smtp.NextMessage().isEmpty());
    // While the SMTP connection stands a POP3 login is refused with -1 and a reason of its own.
    // That code alone does not say what went wrong, since a missing greeting gives -1 too;
    // ReplyText does.
    EXPECT_EQ(Mail.connectPOP(QStringLiteral("praxis"), QStringLiteral("geheim"), Local), -1);
    EXPECT_EQ(Mail.ReplyText, QStringLiteral("SMTP-Connection already established."));
    Mail.disconnect();
    // Now the POP3 login before the SMTP connection fails. connectSMTP has to give up as a whole
    // and leave no connection of either kind behind.
    Mail.POPPass = QStringLiteral("falsch");
    EXPECT_FALSE(Mail.connectSMTP(QStringLiteral("labor@example.org"), Local));
    EXPECT_EQ(Mail.ReplyText, QStringLiteral("Authentification failure."));
    EXPECT_EQ(Mail.ConnectionType(), TConnectionTypes::cKeine);
}

// The whole way of one message: our SMTP client to aiosmtpd, the delivered
// bytes into Dovecot's maildir, read back with our POP3 client.
TEST_F(PopTest, LongUmlautSubjectLongSenderNameAndSizedAttachmentComeBackWholeFromSmtpThroughPop3)
{
    const QString Subject = QStringLiteral(
        "Röntgenbefund für Frau Öztürk – Kostenvoranschlag Brücke 13–15 und Implantatversorgung Regio 46, "
        "Gemeinschaftspraxis Süd");
    // Makes sure that the subject stays long enough for the test: 120 bytes are 160 characters in
    // Base64, while RFC 2047 allows an encoded word 75, so the sender has to split it over several
    // words.
    ASSERT_EQ(UnicodeToCp1252(Subject).size(), 120);
    const QString Name = QStringLiteral("Meisterlabor für Zahntechnik Müller & Söhne GmbH, Zweigstelle Düsseldorf-Süd");
    const QString Address = QStringLiteral("labor@example.org");
    // Nine bytes forty times are 360 bytes, so the attachment needs more than one Base64 line.
    const QByteArray Pdf = QByteArray("%PDF-1.4\n").repeated(40);
    const QString File = Tree.Path(QStringLiteral("Röntgenbefund Öztürk.pdf"));
    WriteFileBytes(File, Pdf);

    AioSmtpServer Smtp;
    ASSERT_TRUE(Smtp.Start({}));
    Mail.SMTPPort = Smtp.Port();
    Mail.AbsenderName = Name;
    const QStringList Text = {QStringLiteral("Anbei der Befund.")}, Files = {File};
    ASSERT_TRUE(Mail.connectSMTP(Address, Local)) << Mail.ReplyText.toStdString();
    ASSERT_TRUE(Mail.SendMail(Address, QStringLiteral("praxis@example.com"), Subject, &Text, &Files))
        << Mail.ReplyText.toStdString();
    // The client must leave the SMTP server first; a POP3 login beside an open SMTP connection
    // would be refused.
    Mail.disconnect();
    QByteArray Raw = QByteArray::fromBase64(Smtp.NextMessage()[QStringLiteral("raw")].toString().toLatin1());
    ASSERT_FALSE(Raw.isEmpty());

    // On its way the message passes a server that describes the attachment
    // with its size and dates, as common mail servers do.
    // The type's name may stand on a folded line of its own.
    const qsizetype TypeLine = Raw.indexOf("Content-Type: application/octet-stream;");
    ASSERT_GE(TypeLine, 0);
    const qsizetype NameAt = Raw.indexOf("name=", TypeLine);
    ASSERT_GT(NameAt, TypeLine);
    const qsizetype LineEnd = Raw.indexOf("\r\n", NameAt);
    // The 5 is the length of "name=". The value is copied as the sender wrote it, quotes and
    // encoding included, so the added header names the file in exactly the same form.
    const QByteArray NameParameter = Raw.mid(NameAt + 5, LineEnd - NameAt - 5);
    // LineEnd + 2 is the place just after the CR LF of the line with the name. The new header
    // therefore stands as a line of its own among the headers of that part and does not cut the
    // old one.
    Raw.insert(LineEnd + 2, "Content-Disposition: attachment; filename=" + NameParameter + "; size=" +
                                QByteArray::number(Pdf.size()) + ";\r\n\tcreation-date=\"Sat, 12 Dec 2026 20:00:00 GMT\";\r\n"
                                "\tmodification-date=\"Sat, 12 Dec 2026 20:00:00 GMT\"\r\n");
    DovecotServer Pop;
    // The mailbox stores its mails with LF ends, so the CR LF of the SMTP delivery is turned back
    // before the mail is added.
    Pop.AddMessage(Raw.replace("\r\n", "\n"));
    ASSERT_TRUE(Pop.Start());
    Mail.POPPort = Pop.Port();
    Mail.AllowPlainAuth = true;
    ASSERT_EQ(Mail.connectPOP(QStringLiteral("praxis"), QStringLiteral("geheim"), Local), 1) << Mail.ReplyText.toStdString();
    const QString From = Name + QStringLiteral(" <") + Address + QLatin1Char('>');
    ASSERT_TRUE(Mail.GetHeaders());
    EXPECT_EQ(Mail.Headers, QStringList{QStringLiteral("1=") + From + QStringLiteral("\tpraxis@example.com\t") + Subject +
                                        QStringLiteral("\tJa")});
    ASSERT_TRUE(Mail.GetSingleMail(1)) << Mail.ReplyText.toStdString();
    EXPECT_EQ(Mail.MailSubject, Subject);
    EXPECT_EQ(Mail.MailFrom, From);
    EXPECT_EQ(Mail.Attachments, QStringList{QStringLiteral("Röntgenbefund Öztürk.pdf")});
    EXPECT_EQ(Saved(QStringLiteral("Röntgenbefund Öztürk.pdf")), Pdf);
    EXPECT_EQ(Mail.Body, QStringList{QStringLiteral("Anbei der Befund.")});
    Mail.disconnect();
}

// A boundary line may carry blanks or tabs after it. Such a line ended the
// part before it but did not open the next one, so every later part was
// dropped and the mail still counted as read; padding on the first boundary
// line made the whole message show as text, boundary lines included.
TEST_F(PopTest, BoundaryLinesWithBlanksAfterThemOpenTheirPartsAtEveryLevel)
{
    // Betreff serves three times: as the subject, as the trace, and as the name of the save
    // folder. It has to be plain ASCII and differ in each row.
    struct Fall {
        const char* Betreff;
        QByteArray Nachricht;
        QStringList Text;
        QList<std::pair<QString, QByteArray>> Anhaenge;
    };
    const QByteArray Kopf = "From: Labor <labor@example.org>\nTo: praxis@example.com\nMIME-Version: 1.0\n";
    // The line end before a boundary belongs to the boundary and not to the part, so the saved
    // text file holds "Notiz" without a break. In the third row the padding stands on the inner
    // and the outer boundary; the plain text must win although the HTML part comes first, and the
    // PDF after the alternative must still be found.
    const Fall Faelle[] = {
        {"Polster zwischen den Teilen",
         "Content-Type: multipart/mixed; boundary=\"grenze\"\n\n"
         "--grenze\nContent-Type: text/plain; charset=utf-8\n\nAnbei der Befund.\n"
         "--grenze  \nContent-Type: application/pdf\nContent-Disposition: attachment; filename=\"befund.pdf\"\n"
         "Content-Transfer-Encoding: base64\n\nUERGLUluaGFsdA==\n"
         "--grenze\t\nContent-Type: text/plain\nContent-Disposition: attachment; filename=\"notiz.txt\"\n\nNotiz\n"
         "--grenze-- \n",
         {QStringLiteral("Anbei der Befund.")},
         {{QStringLiteral("befund.pdf"), "PDF-Inhalt"}, {QStringLiteral("notiz.txt"), "Notiz"}}},
        {"Polster an der ersten Grenze",
         "Content-Type: multipart/mixed; boundary=grenze\n\nVorspann\n"
         "--grenze \nContent-Type: text/plain\n\nText\n"
         "--grenze \nContent-Type: application/octet-stream; name=\"daten.bin\"\nContent-Transfer-Encoding: base64\n\n"
         "YmluYXI=\n--grenze--\n",
         {QStringLiteral("Text")},
         {{QStringLiteral("daten.bin"), "binar"}}},
        {"Polster in der Alternative",
         "Content-Type: multipart/mixed; boundary=\"aussen\"\n\n"
         "--aussen\nContent-Type: multipart/alternative; boundary=\"innen\"\n\n"
         "--innen \nContent-Type: text/html; charset=utf-8\n\n<p>HTML</p>\n"
         "--innen \nContent-Type: text/plain; charset=utf-8\n\nNur Text\n--innen-- \n"
         "--aussen \nContent-Type: application/pdf; name=\"c.pdf\"\nContent-Transfer-Encoding: base64\n\nUERG\n"
         "--aussen--\n",
         {QStringLiteral("Nur Text")},
         {{QStringLiteral("c.pdf"), "PDF"}}},
    };
    DovecotServer Pop;
    for (const Fall& F : Faelle)
        Pop.AddMessage(Kopf + "Subject: " + F.Betreff + "\n" + F.Nachricht);
    ASSERT_TRUE(Pop.Start());
    Mail.POPPort = Pop.Port();
    Mail.AllowPlainAuth = true;
    ASSERT_EQ(Mail.connectPOP(QStringLiteral("praxis"), QStringLiteral("geheim"), Local), 1) << Mail.ReplyText.toStdString();
    ASSERT_TRUE(Mail.GetHeaders());
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Betreff);
        // A folder for each mail keeps the names free of "(2)" endings and lets Saved read the
        // files of this mail only.
        Mail.SetSaveDir(Tree.Path(QString::fromLatin1(F.Betreff)));
        const int n = NumberOf(Mail.Headers, QString::fromLatin1(F.Betreff));
        ASSERT_GT(n, 0) << Mail.Headers.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(Mail.GetSingleMail(n)) << Mail.ReplyText.toStdString();
        EXPECT_EQ(Mail.Body, F.Text);
        // The names are collected in the order of the parts, because Attachments is expected to
        // keep that order.
        QStringList Namen;
        for (const auto& [Name, Inhalt] : F.Anhaenge) {
            Namen << Name;
            EXPECT_EQ(Saved(Name), Inhalt) << Name.toStdString();
        }
        EXPECT_EQ(Mail.Attachments, Namen);
    }
    Mail.disconnect();
}

// ---- against a scripted server -------------------------------------------

namespace {

// A POP3 mailbox in the test: the messages (CR LF text), and switches for the
// misbehaviour a real server does not show.
struct Mailbox {
    // Message n of the protocol is Messages[n - 1]. The fields below that hold a message number
    // use 0 for "no message", which works because the numbers begin at 1.
    QList<QByteArray> Messages;
    bool NoTop = false;
    int RefuseTop = 0;
    int RefuseRetr = 0;
    // The two broken retrievals both send the first half of the mail. A stalled one then stays
    // silent on an open connection, a dropped one closes it.
    int StallRetr = 0;
    int DropRetr = 0;
    // User is the whole reply to USER. Stat replaces the reply to STAT when it is filled; while it
    // is empty the reply is worked out from Messages.
    QByteArray User = "+OK\r\n", Stat;
    int StatCount = -1;  // overrides the number STAT reports

    // Doubles the dot at the start of a line, as POP3 asks, so that a line with a single dot can
    // only mean the end. The CR stays at the end of each piece. Splitting gives one piece more
    // than there are line ends, so one LF too many is added and then chopped: "a\r\n.b\r\n"
    // becomes "a\r\n..b\r\n".
    static QByteArray Stuffed(const QByteArray& Text)
    {
        QByteArray Out;
        for (const QByteArray& Line : Text.split('\n'))
            Out += (Line.startsWith('.') ? "." : "") + Line + "\n";
        Out.chop(1);
        return Out;
    }
    QByteArray Answer(const QString& Line, ScriptedServer& S)
    {
        const QStringList W = Line.split(QLatin1Char(' '));
        const QString Cmd = W[0].toUpper();
        // A command without a number, or with one that is not numeric, gives 0 and thereby counts
        // as a message that does not exist.
        const int n = W.size() > 1 ? W[1].toInt() : 0;
        const bool Exists = n >= 1 && n <= Messages.size();
        if (Cmd == QLatin1String("USER"))
            return User;
        if (Cmd == QLatin1String("STAT")) {
            if (!Stat.isEmpty())
                return Stat;
            // The sizes are summed before the dots are doubled, since the doubled dots belong to
            // the transfer and not to the mail.
            int Size = 0;
            for (const QByteArray& M : Messages)
                Size += int(M.size());
            return QStringLiteral("+OK %1 %2\r\n").arg(StatCount >= 0 ? StatCount : Messages.size()).arg(Size).toLatin1();
        }
        // Sends the header with its closing empty line and no body: the 4 is the length of the two
        // line ends that are searched for. A mail served this way must therefore contain the empty
        // line, which Message() puts in.
        if (Cmd == QLatin1String("TOP") && !NoTop && Exists && n != RefuseTop)
            return "+OK\r\n" + Stuffed(Messages[n - 1].left(Messages[n - 1].indexOf("\r\n\r\n") + 4)) + ".\r\n";
        if (Cmd == QLatin1String("RETR") && Exists && n != RefuseRetr) {
            QByteArray Whole = "+OK\r\n" + Stuffed(Messages[n - 1]) + ".\r\n";
            if (n == StallRetr)
                return Whole.left(Whole.size() / 2);
            if (n == DropRetr) {
                S.CloseAfterReply = true;
                return Whole.left(Whole.size() / 2);
            }
            // The reply is split in the middle and the second half follows 50 ms later, so the
            // client has to go on reading until the dot line and cannot take one read for the
            // whole mail.
            S.SendLater(Whole.mid(Whole.size() / 2), 50);  // the rest in a second read
            return Whole.left(Whole.size() / 2);
        }
        // DELE is only acknowledged; Messages keeps its content, so the numbers stay the same for
        // the rest of the session.
        if (Cmd == QLatin1String("PASS") || Cmd == QLatin1String("QUIT") || (Cmd == QLatin1String("DELE") && Exists))
            return "+OK\r\n";
        // Whatever is not answered above ends here, including TOP when it is switched off and
        // commands this mailbox does not know.
        return "-ERR nein\r\n";
    }
};

// The text must end with a line end, because the server appends ".\r\n" directly after it; without
// one the dot would stand at the end of the last text line and the client would wait for the end
// in vain.
QByteArray Message(const QByteArray& Header, const QByteArray& Body)
{
    QByteArray M = Header + "\r\n\r\n" + Body;
    return M.endsWith("\r\n") ? M : M + "\r\n";
}

}  // namespace

// Joins the client to a scripted server. The server is made in each test, since its greeting is
// given at construction, and is handed to Serve; the mailbox belongs to the fixture and can be
// changed at any time.
class ScriptedPop : public PopTest {
protected:
    void Serve(ScriptedServer& S)
    {
        // Box is read anew for every command, so a test may add mails or switch on a refusal while
        // the client is connected. S is held by reference, so the answering function must not be
        // used after the server is gone.
        S.Respond = [this, &S](const QString& L) { return Box.Answer(L, S); };
        Mail.POPPort = S.Port();
        Mail.AllowPlainAuth = true;
    }
    int Login() { return Mail.connectPOP(QStringLiteral("praxis"), QStringLiteral("geheim"), Local); }
    Mailbox Box;
};

TEST_F(ScriptedPop, LoginResultCodes)
{
    // Each code names the step that failed: -1 the greeting, -2 the user, -4 the STAT reply. The
    // wrong password, -3, is checked against Dovecot. An empty Stat means that the mailbox works
    // out its own reply.
    struct Case { const char* Name; QByteArray Greeting, User, Stat; int Result; } Cases[] = {
        {"no greeting", "-ERR weg\r\n", "+OK\r\n", {}, -1},
        {"user refused", "+OK da\r\n", "-ERR wer\r\n", {}, -2},
        {"stat refused", "+OK da\r\n", "+OK\r\n", "-ERR nein\r\n", -4},
        {"empty mailbox", "+OK da\r\n", "+OK\r\n", "+OK 0 0\r\n", 1},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        ScriptedServer S(c.Greeting);
        Box.User = c.User;
        Box.Stat = c.Stat;
        Serve(S);
        EXPECT_EQ(Login(), c.Result);
        // A login that stops halfway must not leave the client believing that it is connected,
        // whatever the step.
        EXPECT_EQ(Mail.ConnectionType(), c.Result == 1 ? TConnectionTypes::cPOP3 : TConnectionTypes::cKeine);
        if (c.Result == 1) {
            EXPECT_EQ(Mail.MailCount, 0);
            // An empty mailbox is a good login with nothing to list, and GetHeaders says so with
            // false.
            EXPECT_FALSE(Mail.GetHeaders());
            // A second login on an open connection counts as success and keeps the session, with
            // the note in ReplyText. Asking for SMTP at the same moment is an error instead.
            EXPECT_EQ(Login(), 1);
            EXPECT_EQ(Mail.ReplyText, QStringLiteral("Connection already established."));
            EXPECT_FALSE(Mail.connectSMTP(QStringLiteral("a@example.org"), Local));
            EXPECT_EQ(Mail.ReplyText, QStringLiteral("POP-Connection already established."));
            Mail.disconnect();
        }
    }
}

TEST_F(ScriptedPop, WithoutTopEveryHeaderIsReadByRetrAndARefusedRetrEndsTheList)
{
    ScriptedServer S("+OK da\r\n");
    Box.NoTop = true;
    // The first mail has a Date and is multipart, the second writes "subject:" in lower case and
    // folds it with a tab, and the third lacks a To line. In the list the tab shows as a blank and
    // the missing field stays empty, so the columns keep their places.
    Box.Messages = {Message("From: a@x.de\r\nTo: b@y.de\r\nDate: Thu, 10 Dec 2026 21:30:05 +0100\r\nSubject: Erste\r\nContent-Type: multipart/mixed; boundary=\"b\"",
                            "--b\r\n\r\nText\r\n--b--"),
                    Message("From: c@x.de\r\nTo: d@y.de\r\nsubject: Zweite\r\n\tFortsetzung", "Text"),
                    Message("From: e@x.de\r\nSubject: Dritte", "Text")};
    Serve(S);
    ASSERT_EQ(Login(), 1);
    ASSERT_TRUE(Mail.GetHeaders());
    EXPECT_EQ(Mail.Headers, (QStringList{QStringLiteral("1=a@x.de\tb@y.de\tErste\tJa"),
                                         QStringLiteral("2=c@x.de\td@y.de\tZweite Fortsetzung\tNein"),
                                         QStringLiteral("3=e@x.de\t\tDritte\tNein")}));
    EXPECT_EQ(S.Received.filter(QStringLiteral("RETR")).size(), 3);
    // The same list with commas and a date at the end. The mail without a Date still gets its last
    // comma, so each line has the same number of fields.
    ASSERT_TRUE(Mail.GetCSVHeaders());
    EXPECT_EQ(Mail.Headers.first(), QStringLiteral("1,a@x.de,b@y.de,Erste,Ja,\"10.12.2026 21:30:05\""));
    EXPECT_EQ(Mail.Headers.last(), QStringLiteral("3,e@x.de,,Dritte,Nein,"));
    // Without TOP there is no cheaper way to read a header, so a refused RETR breaks the list off:
    // false is returned, the first mail stays listed, and the third is not tried. The session goes
    // on, as the accepted deletion below shows.
    Box.RefuseRetr = 2;
    EXPECT_FALSE(Mail.GetHeaders());
    EXPECT_EQ(Mail.Headers, QStringList{QStringLiteral("1=a@x.de\tb@y.de\tErste\tJa")});
    EXPECT_FALSE(Mail.GetSingleMail(2));
    EXPECT_TRUE(Mail.DeleteMail(3));
}

// A message whose TOP the server refuses (it may be locked or broken) is left
// out of the list; the messages after it are still listed, by their server
// numbers, and the list counts as complete.
TEST_F(ScriptedPop, ARefusedTopLeavesOnlyThatMessageOutOfTheHeaderList)
{
    // The second mail is declared multipart but has no parts in it. It is still expected with
    // "Ja", because that column is drawn from the header, the only thing TOP delivers here.
    Box.Messages = {Message("From: a@x.de\r\nTo: b@y.de\r\nSubject: Erste\r\nContent-Type: multipart/mixed; boundary=\"b\"",
                            "--b\r\n\r\nText\r\n--b--"),
                    Message("From: c@x.de\r\nSubject: Zweite\r\nContent-Type: multipart/mixed; boundary=\"b\"", "x"),
                    Message("From: e@x.de\r\nSubject: Dritte", "Text"),
                    Message("From: g@x.de\r\nSubject: Vierte", "Text")};
    const QString First = QStringLiteral("1=a@x.de\tb@y.de\tErste\tJa");
    const QString Second = QStringLiteral("2=c@x.de\t\tZweite\tJa");
    const QString Third = QStringLiteral("3=e@x.de\t\tDritte\tNein");
    const QString Fourth = QStringLiteral("4=g@x.de\t\tVierte\tNein");
    struct Case {
        const char* Row;
        int Refused;
        QStringList Listed;
    } Cases[] = {
        {"the second of four", 2, {First, Third, Fourth}},
        {"the third of four", 3, {First, Second, Fourth}},
        {"the last", 4, {First, Second, Third}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Row);
        ScriptedServer S("+OK da\r\n");
        // Message 1 is not among the refused ones: the rows cover the middle and the end of the
        // list.
        Box.RefuseTop = c.Refused;
        Serve(S);
        ASSERT_EQ(Login(), 1);
        EXPECT_TRUE(Mail.GetHeaders());
        EXPECT_EQ(Mail.Headers, c.Listed);
        // Listed by TOP alone: the refusal does not switch to reading whole messages.
        EXPECT_TRUE(S.Received.filter(QStringLiteral("RETR")).isEmpty());
        // Four mails take five TOP commands, one more than there are mails. A client that asked
        // again for each mail, or stopped at the refused one, would change this count.
        EXPECT_EQ(S.Received.filter(QStringLiteral("TOP")).size(), 5);
        Mail.disconnect();
    }
}

TEST_F(ScriptedPop, StalledOrDroppedRetrievalFails)
{
    // The body of 50 lines makes the half that is sent long enough to contain the header and many
    // text lines, so the client has begun to read the mail when the rest fails to come.
    Box.Messages = {Message("Subject: eins", QByteArray("Zeile\r\n").repeated(50)),
                    Message("Subject: zwei", QByteArray("Zeile\r\n").repeated(50))};
    Box.StallRetr = 1;
    Box.DropRetr = 2;
    ScriptedServer S("+OK da\r\n");
    Serve(S);
    Mail.Timeout = 1;
    ASSERT_EQ(Login(), 1);
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_FALSE(Mail.GetSingleMail(1));
    // The limit lies well above the short timeout set here, so a slow machine passes, but a client
    // that waits without end or for the fixture's longer timeout does not.
    EXPECT_LT(Clock.elapsed(), 8000);
    EXPECT_TRUE(Mail.ReplyText.startsWith(QStringLiteral("Zeitüberschreitung")));
    EXPECT_FALSE(Mail.GetSingleMail(2));
}

TEST_F(ScriptedPop, AttachmentNamingInMessageSeven)
{
    const QByteArray Mixed = "From: a@x.de\r\nSubject: Anhänge\r\nContent-Type: multipart/mixed;\r\n\tboundary=\"XYZ\"";
    const QByteArray Parts =
        "Vorspann\r\n--XYZ\r\nContent-Type: text/plain\r\n\r\nText\r\n"
        "--XYZ\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment\r\n\r\nQUJD\r\n"
        "--XYZ\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment\r\n\r\nroh\r\n"
        "--XYZ\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment;\r\n\tfilename=\"erster.pdf\"\r\n\r\nUERG\r\n"
        "--XYZ\r\nContent-Type: application/pdf; name=\"zweiter.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\nUERGMg==\r\n"
        "--XYZ--\r\n";
    // Seven mails are needed only to give the interesting one the number 7, which then shows in
    // the generated names.
    for (int i = 0; i < 7; ++i)
        Box.Messages << Message("Subject: leer", "x");
    Box.Messages[6] = Message(Mixed, Parts);
    ScriptedServer S("+OK da\r\n");
    Serve(S);
    ASSERT_EQ(Login(), 1);
    ASSERT_TRUE(Mail.GetSingleMail(7));
    EXPECT_EQ(Mail.Body, QStringList{QStringLiteral("Text")});
    // A nameless part is called by the message number and a count from 0, with the ending "att".
    // The parts that bring a name keep it, whether it stands in the disposition or in the content
    // type.
    EXPECT_EQ(Mail.Attachments, (QStringList{QStringLiteral("7_0.att"), QStringLiteral("7_1.att"),
                                             QStringLiteral("erster.pdf"), QStringLiteral("zweiter.pdf")}));
    EXPECT_EQ(Saved(QStringLiteral("7_0.att")), QByteArray("ABC"));
    // This part has no transfer encoding, so its text is saved as it came, without the line end
    // that belongs to the next boundary.
    EXPECT_EQ(Saved(QStringLiteral("7_1.att")), QByteArray("roh"));
    EXPECT_EQ(Saved(QStringLiteral("erster.pdf")), QByteArray("PDF"));
    EXPECT_EQ(Saved(QStringLiteral("zweiter.pdf")), QByteArray("PDF2"));

    Mail.RenameAttachments = true;
    Mail.SetSaveDir(Tree.Path(QStringLiteral("umbenannt")));
    ASSERT_TRUE(Mail.GetSingleMail(7));
    // With renaming on, the named parts take their place among the attachments counted from 1 and
    // keep their ending: the third is "7_3.pdf" and the fourth "7_4.pdf". The nameless ones still
    // count from 0, so no "7_2" appears. The new folder keeps the files of the first retrieval
    // from changing these names.
    EXPECT_EQ(Mail.Attachments, (QStringList{QStringLiteral("7_0.att"), QStringLiteral("7_1.att"),
                                             QStringLiteral("7_3.pdf"), QStringLiteral("7_4.pdf")}));
}

TEST_F(ScriptedPop, SinglePartEdgeCases)
{
    // The first mail joins a soft line break and ends with a line that starts with a dot; the
    // mailbox sends it as "..Punkt" and one dot has to come back. The second splits its Base64
    // over two lines, "PDF" and "-1". The third holds a signature line "-- ", which looks like the
    // start of a boundary but is part of the text.
    Box.Messages = {
        Message("Subject: [AB]Betreff\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable",
                "Gr=C3=BC=C3=9Fe, eine lang=\r\ne Zeile\r\n.Punkt"),
        Message("Subject: Ohne Tag\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n"
                "Content-Disposition: attachment; filename=\"befund.pdf\"",
                "UERG\r\nLTE="),
        Message("Subject: Text als Anhang\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=t.txt",
                "eins\r\n-- \r\nzwei")};
    ScriptedServer S("+OK da\r\n");
    Serve(S);
    Mail.Filtered = true;
    Mail.SetFilter(QStringLiteral("[AB]"));
    ASSERT_EQ(Login(), 1);
    ASSERT_TRUE(Mail.GetSingleMail(1));
    EXPECT_EQ(Mail.MailSubject, QStringLiteral("Betreff"));
    EXPECT_EQ(Mail.Body, (QStringList{QStringLiteral("Grüße, eine lange Zeile"), QStringLiteral(".Punkt")}));
    ASSERT_TRUE(Mail.GetSingleMail(2));
    // The filter governs the list and the removal of the tag. A mail without the tag can still be
    // read by its number, and its subject stays as it is.
    EXPECT_EQ(Mail.MailSubject, QStringLiteral("Ohne Tag"));
    EXPECT_TRUE(Mail.Body.isEmpty());
    EXPECT_EQ(Mail.Attachments, QStringList{QStringLiteral("befund.pdf")});
    EXPECT_EQ(Saved(QStringLiteral("befund.pdf")), QByteArray("PDF-1"));
    ASSERT_TRUE(Mail.GetSingleMail(3));
    // An attached text keeps its CR LF line ends byte for byte. Only the last one, which Message()
    // added to end the mail, is not part of the file.
    EXPECT_EQ(Saved(QStringLiteral("t.txt")), QByteArray("eins\r\n-- \r\nzwei"));
}

// Shapes that end early: the parser stops at the last line whatever is missing.
TEST_F(ScriptedPop, TruncatedMessagesEndAtTheirLastLine)
{
    // These mails are written out instead of being built by Message(), because that would add the
    // empty line that the first two are meant to lack.
    Box.Messages = {"Subject: nur Kopf\r\n",
                    "Subject: offen\r\nContent-Type: multipart/mixed; boundary=\"Q\"\r\n\r\n--Q\r\nContent-Type: text/plain\r\n",
                    "Subject: ohne Ende\r\nContent-Type: multipart/mixed; boundary=Q\r\n\r\n--Q\r\n"
                    "Content-Type: multipart/alternative; boundary=I\r\n\r\n--I\r\nContent-Type: text/plain\r\n\r\nTeil\r\n",
                    "Subject: Anhang ohne Ende\r\nContent-Type: multipart/mixed; boundary=Q\r\n\r\n--Q\r\n"
                    "Content-Disposition: attachment; filename=rest.bin\r\nContent-Transfer-Encoding: base64\r\n\r\nUkVTVA==\r\n"};
    ScriptedServer S("+OK da\r\n");
    Serve(S);
    ASSERT_EQ(Login(), 1);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(Mail.GetSingleMail(n));
    }
    // The list belongs to the mail read last, number 4, whose attachment is kept although no
    // closing boundary follows it.
    EXPECT_EQ(Mail.Attachments, QStringList{QStringLiteral("rest.bin")});
    EXPECT_EQ(Saved(QStringLiteral("rest.bin")), QByteArray("REST"));
    ASSERT_TRUE(Mail.GetSingleMail(3));
    EXPECT_EQ(Mail.Body, QStringList{QStringLiteral("Teil")});
}

namespace {

// One RFC 2047 word as the program's sender writes it.
QByteArray Word(const QString& Text)
{
    // The text is turned into Windows-1252 bytes before the Base64 step, so it must consist of
    // characters which that code page has.
    return "=?windows-1252?B?" + UnicodeToCp1252(Text).toBase64() + "?=";
}

}  // namespace

// Expected values by RFC 5322 unfolding (only the line break goes) and RFC
// 2047 (whitespace between two encoded words is not part of the text).
TEST_F(ScriptedPop, FoldedHeaderFieldsAreJoinedForEveryFieldInRetrievalAndInTheList)
{
    struct Case {
        const char* Row;
        QByteArray Header;
        QString From, To, Subject;
    } Cases[] = {
        {"encoded words cut mid-word, folded with a blank",
         "From: " + Word(QStringLiteral("Meisterlabor für Zahntechnik Müller & S")) + "\r\n " +
             Word(QStringLiteral("öhne GmbH")) + " <labor@example.org>\r\nTo: praxis@example.com\r\nSubject: " +
             Word(QStringLiteral("Röntgenbefund für Frau Öztürk – Kostenv")) + "\r\n " + Word(QStringLiteral("oranschlag")),
         QStringLiteral("Meisterlabor für Zahntechnik Müller & Söhne GmbH <labor@example.org>"),
         QStringLiteral("praxis@example.com"), QStringLiteral("Röntgenbefund für Frau Öztürk – Kostenvoranschlag")},
        {"plain text folded with a tab and with a blank",
         "From: \"Labor Nord\"\r\n\t<labor@example.org>\r\nTo: praxis@example.com,\r\n zweite@example.com\r\n"
         "Subject: Befund vom\r\n\tMontag, 7.\r\n Dezember",
         QStringLiteral("\"Labor Nord\" <labor@example.org>"), QStringLiteral("praxis@example.com, zweite@example.com"),
         QStringLiteral("Befund vom Montag, 7. Dezember")},
        {"continuation of another field names From, To and Subject",
         "From: a@x.de\r\nTo: b@y.de\r\nSubject: Auftrag\r\nDKIM-Signature: v=1; a=rsa-sha256; d=x.de;\r\n"
         "\th=From:To:Subject:Date;\r\n\tbh=abc=",
         QStringLiteral("a@x.de"), QStringLiteral("b@y.de"), QStringLiteral("Auftrag")},
    };
    // The extra Content-Type follows directly after the field under test, so the fold also has to
    // end at the right line.
    for (const Case& c : Cases)
        Box.Messages << Message(c.Header + "\r\nContent-Type: text/plain", "Text");
    ScriptedServer S("+OK da\r\n");
    Serve(S);
    ASSERT_EQ(Login(), 1);
    ASSERT_TRUE(Mail.GetHeaders());
    // The loop reads Headers by index, so a shorter list has to stop the test here.
    ASSERT_EQ(Mail.Headers.size(), std::size(Cases));
    for (int n = 1; n <= int(std::size(Cases)); ++n) {
        const Case& c = Cases[n - 1];
        SCOPED_TRACE(c.Row);
        // The number is filled in first and the three texts together in one step, so a percent
        // sign inside a text could not be mistaken for a further place.
        EXPECT_EQ(Mail.Headers[n - 1], QStringLiteral("%1=%2\t%3\t%4\tNein").arg(n).arg(c.From, c.To, c.Subject));
        ASSERT_TRUE(Mail.GetSingleMail(n));
        EXPECT_EQ(Mail.MailFrom, c.From);
        EXPECT_EQ(Mail.MailTo, c.To);
        EXPECT_EQ(Mail.MailSubject, c.Subject);
        EXPECT_EQ(Mail.Body, QStringList{QStringLiteral("Text")});
    }
}

namespace {

// A mail with a text part and one attachment whose headers the caller gives, without a line end
// after the last one. The default content "b2s=" decodes to "ok", and the closing boundary line
// gets its end from Message().
QByteArray WithAttachmentPart(const QByteArray& PartHeader, const QByteArray& Base64 = "b2s=")
{
    return Message("From: a@x.de\r\nSubject: Anhang\r\nContent-Type: multipart/mixed; boundary=\"B\"",
                   "--B\r\nContent-Type: text/plain\r\n\r\nText\r\n--B\r\n" + PartHeader +
                       "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64 + "\r\n--B--");
}

}  // namespace

// Parameters after the name, as common mail servers add them, are not part of
// the name; a quoted name keeps what stands inside its quotes.
TEST_F(ScriptedPop, AttachmentNameParameterEndsAtItsClosingQuoteOrTheNextSemicolon)
{
    struct Case {
        const char* Row;
        QByteArray PartHeader;
        QString Saved;
    } Cases[] = {
        {"quoted, then size", "Content-Disposition: attachment; filename=\"ok.txt\"; size=8", QStringLiteral("ok.txt")},
        {"bare, then size", "Content-Disposition: attachment; filename=ok.txt; size=8", QStringLiteral("ok.txt")},
        {"folded, then size and dates",
         "Content-Disposition: attachment;\r\n\tfilename=\"ok.txt\"; size=8;\r\n\tcreation-date=\"Sat, 12 Dec 2026 20:00:00 GMT\"",
         QStringLiteral("ok.txt")},
        {"name in the content type, then another parameter",
         "Content-Type: application/pdf; name=\"befund.pdf\"; x-unix-mode=0644", QStringLiteral("befund.pdf")},
        {"semicolon inside the quotes", "Content-Disposition: attachment; filename=\"a;b.txt\"; size=2",
         QStringLiteral("a;b.txt")},
        {"escaped quote inside the quotes", "Content-Disposition: attachment; filename=\"Bericht \\\"A\\\".txt\"",
         QStringLiteral("Bericht \"A\".txt")},
        {"two encoded words side by side",
         "Content-Disposition: attachment; filename=\"" + Word(QStringLiteral("Röntgen ")) + " " +
             Word(QStringLiteral("Öztürk.pdf")) + "\"; size=2",
         QStringLiteral("Röntgen Öztürk.pdf")},
    };
    // A row that brings its own Content-Type is used as it stands; the others get a neutral one in
    // front, so that no part has two.
    for (const Case& c : Cases)
        Box.Messages << WithAttachmentPart(c.PartHeader.startsWith("Content-Type")
                                               ? c.PartHeader
                                               : "Content-Type: application/octet-stream\r\n" + c.PartHeader);
    ScriptedServer S("+OK da\r\n");
    Serve(S);
    ASSERT_EQ(Login(), 1);
    for (int n = 1; n <= int(std::size(Cases)); ++n) {
        const Case& c = Cases[n - 1];
        SCOPED_TRACE(c.Row);
        // Three rows save "ok.txt". In one common folder the second and third would be renamed to
        // a free name, and the comparison with the plain name would fail.
        Mail.SetSaveDir(Tree.Path(QStringLiteral("post%1").arg(n)));
        ASSERT_TRUE(Mail.GetSingleMail(n));
        EXPECT_EQ(Mail.Attachments, QStringList{c.Saved});
        EXPECT_EQ(Saved(c.Saved), QByteArray("ok"));
    }
}

TEST_F(ScriptedPop, AttachmentWhoseNameCannotBeCreatedIsSavedUnderTheGeneratedNameNotDropped)
{
    // Both names come to 300 characters, 296 and the four that follow, which is more than the 255
    // bytes that usual Linux file systems allow for a name.
    const QByteArray Long(296, 'x');
    Box.Messages << Message("From: a@x.de\r\nSubject: Lange Namen\r\nContent-Type: multipart/mixed; boundary=\"B\"",
                            "--B\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n"
                            "Content-Disposition: attachment; filename=\"" + Long + ".pdf\"; size=3\r\n\r\nUERG\r\n"
                            "--B\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
                            "Content-Disposition: attachment; filename=\"" + Long + "xxxx\"\r\n\r\nYmlu\r\n--B--");
    ScriptedServer S("+OK da\r\n");
    Serve(S);
    ASSERT_EQ(Login(), 1);
    ASSERT_TRUE(Mail.GetSingleMail(1)) << Mail.ReplyText.toStdString();
    // The generated name has the message number and the place of the attachment counted from 1.
    // The ending ".pdf" is taken over from the long name; the second name has none and gets "att".
    EXPECT_EQ(Mail.Attachments, (QStringList{QStringLiteral("1_1.pdf"), QStringLiteral("1_2.att")}));
    EXPECT_EQ(Saved(QStringLiteral("1_1.pdf")), QByteArray("PDF"));
    EXPECT_EQ(Saved(QStringLiteral("1_2.att")), QByteArray("bin"));

    // No name at all can be made (the folder lies under a file): the
    // retrieval fails, so the caller keeps the message on the server.
    WriteFileBytes(Tree.Path(QStringLiteral("datei")), "x");
    // A folder below a plain file can neither exist nor be created, so the generated name fails as
    // well as the long one.
    Mail.SetSaveDir(Tree.Path(QStringLiteral("datei/post")));
    EXPECT_FALSE(Mail.GetSingleMail(1));
    EXPECT_TRUE(Mail.ReplyText.startsWith(QStringLiteral("Der Anhang \"") + QString::fromLatin1(Long) + QStringLiteral(".pdf\" kann nicht in ")))
        << Mail.ReplyText.toStdString();
    EXPECT_TRUE(Mail.Attachments.isEmpty());
    // The header was read before the attachment failed, so the subject is known while the list of
    // attachments is empty.
    EXPECT_EQ(Mail.MailSubject, QStringLiteral("Lange Namen"));
}

// A multipart message whose declared boundary never stands on a line came
// with an empty text: everything was taken for the preamble.
TEST_F(ScriptedPop, AMultipartMessageWhoseBoundaryNeverComesShowsItsTextAsTheBody)
{
    // The first text has a line that begins with two dashes but is not the boundary. The second
    // mail has only the closing line, which opens no part, so that line is shown as text too; its
    // quoted-printable is still decoded by the header of the whole mail, and without a charset the
    // bytes FC and DF are read as "ü" and "ß".
    Box.Messages = {
        Message("From: a@x.de\r\nSubject: Ohne Grenze\r\nContent-Type: multipart/mixed; boundary=\"nie\"",
                "Guten Tag,\r\nanbei kein Anhang.\r\n--fast nie\r\nGruss"),
        Message("From: a@x.de\r\nSubject: Nur Schluss\r\nContent-Type: multipart/alternative; boundary=nie\r\n"
                "Content-Transfer-Encoding: quoted-printable",
                "Gr=FC=DFe\r\n--nie--"),
        Message("From: a@x.de\r\nSubject: Mit Grenze\r\nContent-Type: multipart/mixed; boundary=\"da\"",
                "Vorspann\r\n--da\r\nContent-Type: text/plain\r\n\r\nText\r\n--da--")};
    ScriptedServer S("+OK da\r\n");
    Serve(S);
    ASSERT_EQ(Login(), 1);
    const QStringList Expected[] = {
        {QStringLiteral("Guten Tag,"), QStringLiteral("anbei kein Anhang."), QStringLiteral("--fast nie"), QStringLiteral("Gruss")},
        {QStringLiteral("Grüße"), QStringLiteral("--nie--")},
        {QStringLiteral("Text")},   // with its boundary: the preamble stays out
    };
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(Mail.GetSingleMail(n));
        EXPECT_EQ(Mail.Body, Expected[n - 1]);
        EXPECT_TRUE(Mail.Attachments.isEmpty());
    }
}

namespace {

// A part of n attachments, all named Name, each holding "PDF".
QByteArray SameNamedAttachments(int n, const QByteArray& Name)
{
    // One part is built and repeated as a whole, so the attachments are alike down to the byte and
    // only the saving has to tell them apart. The text part comes first and does not count as an
    // attachment.
    const QByteArray Part = "--B\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n"
                            "Content-Disposition: attachment; filename=\"" + Name + "\"\r\n\r\nUERG\r\n";
    return "--B\r\nContent-Type: text/plain\r\n\r\nViele Anh\xe4nge\r\n" + Part.repeated(n) + "--B--";
}

}  // namespace

// Each saved attachment used to probe "x (2)", "x (3)" ... from 2 again, and
// each encoded word to shift the rest of the subject: 10,000 attachments of
// one name took minutes on the window thread. Names already in the folder are
// still passed over.
TEST_F(ScriptedPop, TenThousandAttachmentsOfOneNameAndAFiveMegabyteSubjectAreReadInLinearTime)
{
    constexpr int Count = 10000;
    QByteArray Subject;
    QString Decoded;
    // Each turn adds 55 bytes with two encoded words, so the loop runs 90,910 times. The blank
    // after "Grüße" comes from the underscore inside the Q word; the blanks between the words are
    // not part of the text, so the expected subject has none between "Köln" and the next "Grüße".
    while (Subject.size() < 5'000'000) {
        Subject += "=?windows-1252?Q?Gr=FC=DFe_?= =?utf-8?B?YXVzIEvDtmxu?= ";
        Decoded += QStringLiteral("Grüße aus Köln");
    }
    Box.Messages = {Message("From: a@x.de\r\nSubject: Anh\xe4nge\r\nContent-Type: multipart/mixed; boundary=\"B\"",
                            SameNamedAttachments(Count, "x.pdf")),
                    Message("From: a@x.de\r\nSubject: " + Subject, "kurz")};
    ScriptedServer S("+OK da\r\n");
    Serve(S);
    // The folder is made by hand because the two old files must lie in it before the first
    // retrieval.
    QDir().mkpath(Mail.SaveDir());
    WriteFileBytes(Mail.SaveDir() + QStringLiteral("x.pdf"), "alt");
    WriteFileBytes(Mail.SaveDir() + QStringLiteral("x (3).pdf"), "alt");
    ASSERT_EQ(Login(), 1);

    QElapsedTimer Clock;
    Clock.start();
    ASSERT_TRUE(Mail.GetSingleMail(1)) << Mail.ReplyText.toStdString();
    EXPECT_LT(Clock.elapsed(), 5000);
    ASSERT_EQ(Mail.Attachments.size(), Count);
    // "x.pdf" and "x (3).pdf" are taken, so the first attachment gets 2, the second skips to 4,
    // and from there the number is the position plus 2. The last of 10,000 is therefore "x
    // (10002).pdf".
    EXPECT_EQ(Mail.Attachments.mid(0, 3), (QStringList{QStringLiteral("x (2).pdf"), QStringLiteral("x (4).pdf"),
                                                       QStringLiteral("x (5).pdf")}));
    EXPECT_EQ(Mail.Attachments.last(), QStringLiteral("x (%1).pdf").arg(Count + 2));
    // A set drops duplicates, so equal sizes mean that no name was given twice and no attachment
    // was written over another.
    EXPECT_EQ(QSet<QString>(Mail.Attachments.begin(), Mail.Attachments.end()).size(), Count);
    EXPECT_EQ(Saved(QStringLiteral("x.pdf")), QByteArray("alt"));
    EXPECT_EQ(Saved(QStringLiteral("x (3).pdf")), QByteArray("alt"));
    EXPECT_EQ(Saved(Mail.Attachments.last()), QByteArray("PDF"));

    // The second limit is for the subject alone; the clock starts again so that the time of the
    // attachments does not count.
    Clock.restart();
    ASSERT_TRUE(Mail.GetSingleMail(2));
    EXPECT_LT(Clock.elapsed(), 5000);
    EXPECT_EQ(Mail.MailSubject, Decoded);
}

TEST_F(ScriptedPop, AutomaticCheck)
{
    Box.Messages = {Message("Subject: eins", "x")};
    ScriptedServer S("+OK da\r\n");
    Serve(S);
    Mail.POPUser = QStringLiteral("praxis");
    Mail.POPPass = QStringLiteral("geheim");
    Mail.POPServer = Local;
    try {
        // Interval has not been set at this point, so switching on is refused with an exception,
        // and AutoMail has to stay false afterwards.
        Mail.SetAutoMail(true);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Kalvor-Mail: Das Timer-Intervall muß größer als 0 sein!"));
    }
    EXPECT_FALSE(Mail.AutoMail());

    // The tick is called directly instead of waiting for a timer. User, password and server are
    // filled in, but Interval and OnNewMail are not, and the tick reports that in a message and
    // does not go to the server.
    Mail.DoTimerTick();
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Automatischer Mailempfang nicht möglich, da nicht alle Properties gefüllt!")});

    int NewMail = 0;
    Mail.OnNewMail = [&NewMail](TKalvorMail&) { ++NewMail; };
    Mail.Interval = 5;
    // Switching on already fetches the number of mails, here 1, and that is the mark for later
    // ticks. The first tick finds the same number and reports nothing; after a second mail is
    // added one tick reports it, and the next stays quiet again.
    Mail.SetAutoMail(true);
    EXPECT_TRUE(Mail.AutoMail());
    EXPECT_EQ(Mail.MailCount, 1);
    Mail.DoTimerTick();
    EXPECT_EQ(NewMail, 0);
    Box.Messages << Message("Subject: zwei", "y");
    Mail.DoTimerTick();
    EXPECT_EQ(NewMail, 1);
    Mail.DoTimerTick();
    EXPECT_EQ(NewMail, 1);
    EXPECT_FALSE(Mail.AutoMailAktiv());
    // A tick ends its own connection, so the client is free for a login by hand or for sending.
    EXPECT_EQ(Mail.ConnectionType(), TConnectionTypes::cKeine);

    // A tick that comes while a retrieval waits for the server stays out.
    const int Logins = int(S.Received.filter(QStringLiteral("USER")).size());
    ASSERT_EQ(Mail.connectPOP(Mail.POPUser, Mail.POPPass, Local), 1);
    Box.Messages << Message("Subject: drei", "z");
    // The tick is queued and runs when GetSingleMail lets events through while it waits for the
    // server. The second half of the reply comes 50 ms late, which leaves time for it.
    QTimer::singleShot(0, [&] { Mail.DoTimerTick(); });
    ASSERT_TRUE(Mail.GetSingleMail(2));
    // The one additional USER is the login by hand. A tick that had gone ahead would have logged
    // in once more and reported the third mail.
    EXPECT_EQ(S.Received.filter(QStringLiteral("USER")).size(), Logins + 1);
    EXPECT_EQ(NewMail, 1);
    // The tick stays out silently: the one message counted here is the earlier one about the
    // properties.
    EXPECT_EQ(MsgTexts().size(), 1);
    Mail.disconnect();

    // A send asked for while the automatic check talks to the server is refused.
    bool Verbunden = true;
    QString Grund;
    // Verbunden starts as true, so the test also fails if this function never runs. The reason is
    // copied at once, because the check that is under way may change ReplyText again before the
    // tick returns.
    QTimer::singleShot(0, [&] {
        Verbunden = Mail.connectSMTP(QStringLiteral("praxis@example.com"), Local);
        Grund = Mail.ReplyText;
    });
    Mail.DoTimerTick();
    EXPECT_FALSE(Verbunden);
    EXPECT_EQ(Grund, QStringLiteral("automatic POP-Connection active!"));
    Mail.SetAutoMail(false);
    EXPECT_FALSE(Mail.AutoMail());
}

TEST(KalvorMailText, FindeTextAndTokenize)
{
    TKalvorMail Mail;
    // Positions count from 1, and 0 means not found: "Re: " takes four characters, so the hit is
    // at 5. The last argument asks for equal case. Ignoring case has to work for umlauts as well,
    // and an empty search text is never found.
    EXPECT_EQ(Mail.FindeText(QStringLiteral("subject:"), QStringLiteral("Re: SUBJECT: x"), false), 5);
    EXPECT_EQ(Mail.FindeText(QStringLiteral("subject:"), QStringLiteral("SUBJECT: x"), true), 0);
    EXPECT_EQ(Mail.FindeText(QStringLiteral("ÄRGER"), QStringLiteral("kein ärger"), false), 6);
    EXPECT_EQ(Mail.FindeText(QString(), QStringLiteral("x"), false), 0);
    QStringList Items;
    // Blanks and tabs are cut from the ends of the whole text, but an empty item between two
    // separators is kept. When nothing is left the result is false and the list is emptied, so the
    // items of the call before do not remain.
    EXPECT_TRUE(TKalvorMail::Tokenize(QStringLiteral("  a,,b \t"), &Items, QLatin1Char(',')));
    EXPECT_EQ(Items, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_FALSE(TKalvorMail::Tokenize(QStringLiteral(" \t "), &Items, QLatin1Char(',')));
    EXPECT_TRUE(Items.isEmpty());
    EXPECT_FALSE(TKalvorMail::Tokenize(QStringLiteral("a"), nullptr, QLatin1Char(',')));
}

// The evaluation of Date headers agrees with Python's, converted to the local
// zone the test runs in (Europe/Berlin).
TEST(KalvorMailText, Rfc822DatesAgreeWithPython)
{
    // The rows sit around the changes of clock and year. 01:30 UTC on 29 March falls half an hour
    // after summer time begins and becomes 03:30; 00:59:59 UTC on 25 October is the last second of
    // summer time, 02:59:59. The offset +1400 moves 23:59:59 back to 10:59:59 of the same day. The
    // third row has no weekday.
    const QStringList Dates = {
        QStringLiteral("Thu, 10 Dec 2026 21:30:05 +0100"), QStringLiteral("Mon, 3 Aug 2026 08:00:00 -0430"),
        QStringLiteral("1 Jan 2027 00:15:00 +0000"), QStringLiteral("Sun, 29 Mar 2026 01:30:00 +0000"),
        QStringLiteral("Sun, 25 Oct 2026 00:59:59 +0000"), QStringLiteral("Fri, 31 Dec 2027 23:59:59 +1400"),
        QStringLiteral("Wed, 15 Jul 2026 12:00:00 +0200"),
    };
    const char* Oracle = R"PY(
import sys
from email.utils import parsedate_to_datetime
for line in sys.stdin.read().splitlines():
    print(parsedate_to_datetime(line).astimezone().strftime('%d.%m.%Y %H:%M:%S'))
)PY";
    const QStringList Expected = QString::fromUtf8(RunPython(QString::fromUtf8(Oracle), {}, Dates.join(QLatin1Char('\n')).toUtf8()))
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The results are matched by position, so a date that Python rejects must stop the test here
    // and not shift the others.
    ASSERT_EQ(Expected.size(), Dates.size());
    TKalvorMail Mail;
    for (int i = 0; i < Dates.size(); ++i)
        EXPECT_EQ(Mail.WerteRFC822Aus(Dates[i]), Expected[i]) << Dates[i].toStdString();
    EXPECT_EQ(Mail.WerteRFC822Aus(QString()), QString());
    // Text that is not a date gives an empty result, the same as an empty header, and no
    // exception.
    EXPECT_EQ(Mail.WerteRFC822Aus(QStringLiteral("Thu, kein Datum")), QString());
}
