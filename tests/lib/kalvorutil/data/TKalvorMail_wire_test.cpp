// What the wire limits and character sets do to a mail on its way from the
// client through python3-aiosmtpd and back from Dovecot: long lines, long
// subjects, names outside code page 1252, and attachment names as other mail
// programs write them.
#include "lib/kalvorutil/data/TKalvorMail.h"

#include "tests/lib/kalvorutil/data/MailTestServers.h"
#include "tests/support/TempTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

const QString Local = QStringLiteral("127.0.0.1");
const QString Sender = QStringLiteral("labor@example.org");

// One paragraph without a line break, as a text field gives it.
QString Absatz(int Length)
{
    // The umlauts and the en dash are outside ASCII but inside code page 1252, so a text made of
    // this sentence needs 8-bit transport or an encoding and still fits windows-1252.
    const QString Satz = QStringLiteral("Die Brücke 13–15 wird nach dem Abdruck vom Montag gefertigt, Grüße aus dem Labor. ");
    QString A;
    while (A.size() < Length)
        A += Satz;
    A.truncate(Length);
    // The cut can fall on a blank, which the trimming comparison later would lose. A full stop as
    // the last character keeps the end exact. Length must be at least 1, or the index would be -1.
    A[Length - 1] = QLatin1Char('.');
    return A;
}

// The running number makes the pieces differ, so a part lost or doubled while folding shows up in
// the comparison. For Length 1000 the loop joins 27 pieces, 9 of 37 characters and 18 of 38, which
// is 1017 characters, and cuts them to 1000.
QString AsciiBetreff(int Length)
{
    QString B;
    for (int n = 1; B.size() < Length; ++n)
        B += QStringLiteral("Recall-Termin %1 fuer Praxis am Markt ").arg(n);
    B.truncate(Length);
    B[Length - 1] = QLatin1Char('x');
    return B;
}

QByteArray RandomBytes(int Size)
{
    QByteArray B(Size, '\0');
    // The fixed seed gives the same bytes in each run. It also makes a shorter result the
    // beginning of a longer one: RandomBytes(50) equals the first 50 bytes of RandomBytes(3000),
    // so attachments built here differ by their length.
    QRandomGenerator Gen(42);
    for (char& c : B)
        c = char(Gen.bounded(256));
    return B;
}

// The longest line of a message as sent, in octets without its line end.
qsizetype LongestLine(const QByteArray& Raw)
{
    qsizetype Longest = 0;
    // Splitting at LF leaves the CR on the line, and the CR is not counted. "ab\r\ncdef\r\n"
    // splits into "ab\r", "cdef\r" and an empty rest, and the result is 4. An empty message gives
    // 0.
    for (const QByteArray& Line : Raw.split('\n'))
        Longest = std::max(Longest, Line.endsWith('\r') ? Line.size() - 1 : Line.size());
    return Longest;
}

// Works on its own copy and cuts at the end alone: {"a", "", "b", "", ""} becomes {"a", "", "b"},
// so a blank line inside the text still counts as a difference.
QStringList WithoutTrailingEmpty(QStringList Lines)
{
    while (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
    return Lines;
}

// One TKalvorMail plays both ends of the journey: it sends through the SMTP server and later
// fetches the same messages over POP. Its ports are set by the tests once the servers run, because
// the servers supply them.
class MailWire : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        Mail.SMTPBez.clear();
        Mail.POPBez.clear();
        Mail.Timeout = 30;
        Mail.AllowPlainAuth = true;
        Mail.SetSaveDir(Tree.Path(QStringLiteral("post")));
    }
    // Logs into Dovecot serving Raws (CR LF text); false with a failure.
    bool Serve(DovecotServer& Pop, const QList<QByteArray>& Raws)
    {
        // Raw is a copy because replace() changes it in place. Messages are handed to the server
        // with bare LF line ends, while the lists in the tests hold them with CR LF as sent.
        for (QByteArray Raw : Raws)
            Pop.AddMessage(Raw.replace("\r\n", "\n"));
        if (!Pop.Start())
            return false;
        Mail.POPPort = Pop.Port();
        const int Login = Mail.connectPOP(QStringLiteral("praxis"), QStringLiteral("geheim"), Local);
        // An ASSERT would not compile in a function that returns bool. The failure is recorded
        // here, and the false result lets the caller's ASSERT_TRUE end the test.
        EXPECT_EQ(Login, 1) << Mail.ReplyText.toStdString();
        return Login == 1;
    }
    // The server number of the message whose subject is Subject.
    int NumberOf(const QString& Subject)
    {
        // A header entry starts with the server number and "=", and its third tab-separated field
        // is the subject. For "2=a", "b", "Befunde" joined by tabs, asking for "Befunde" gives 2.
        // The first match wins, so subjects within one test must differ.
        for (const QString& H : Mail.Headers)
            if (H.section(QLatin1Char('\t'), 2, 2) == Subject)
                return H.section(QLatin1Char('='), 0, 0).toInt();
        // ADD_FAILURE does not stop the test, so the caller goes on with 0. The subject is
        // shortened because it can be 1000 characters long.
        ADD_FAILURE() << "not listed: " << Subject.left(60).toStdString();
        return 0;
    }
    // The name is appended without a separator, so SaveDir() has to end with one.
    QByteArray Saved(const QString& Name) { return ReadFileBytes(Mail.SaveDir() + Name); }
    TKalvorMail Mail;
};

// One mail to send and at the same time what is expected of it, first in the server's parsed view
// and then after fetching it over POP.
struct Sendung {
    const char* Name;
    QString AbsenderName;
    QString Subject;
    QStringList Text;
    QString Attachment;  // file name in the tree, empty for none
};

}  // namespace

// A long paragraph went unwrapped in 8-bit mode and the server refused it
// ("500 Line too long"); a long ASCII subject went unfolded; characters
// outside code page 1252 turned into "?".
TEST_F(MailWire, LongLinesLongSubjectsAndNamesOutsideCp1252ArriveWholeWithAndWithout8BitMime)
{
    // Five MiB become 6990508 characters of base64, so the attachment also tests the transfer of a
    // long body.
    const QByteArray Pdf = RandomBytes(5 * 1024 * 1024);
    const QString PdfName = QStringLiteral("Befund Yılmaz ✓ Łódź.pdf");
    WriteFileBytes(Tree.Path(PdfName), Pdf);
    const QString Recall = QStringLiteral("Recall Frau Yılmaz – Łódź – Şahin ✓");
    // Both 1000-character subjects are longer than the 998 octets a line may have; the first has
    // blanks to fold at, the second has none. ".Ende" starts with a dot, which SMTP doubles on the
    // wire and the receiver must undo. The third mail puts characters outside code page 1252 into
    // the sender, subject, text and file name.
    const Sendung Sendungen[] = {
        {"long paragraph and long ASCII subject", {}, AsciiBetreff(1000),
         {QStringLiteral("Sehr geehrte Frau Müller,"), Absatz(2480), QStringLiteral(".Ende")}, {}},
        {"subject of one word longer than a line", QStringLiteral("Labor Süd"), QString(1000, QLatin1Char('w')),
         {QStringLiteral("kurz")}, {}},
        {"names outside code page 1252", QStringLiteral("Praxis Dr. Łukasz Şahin"), Recall,
         {QStringLiteral("Sehr geehrte Frau Yılmaz,"), QStringLiteral("Здравствуйте, ваш зубной протез готов."),
          Absatz(2480)},
         PdfName},
    };
    for (const bool EightBit : {true, false}) {
        SCOPED_TRACE(EightBit ? "8BITMIME offered" : "8BITMIME not offered");
        // The first round's attachment would make the second one's a "(2)".
        QFile::remove(Mail.SaveDir() + PdfName);
        AioSmtpServer Smtp;
        AioSmtpServer::Options O;
        O.No8BitMime = !EightBit;
        ASSERT_TRUE(Smtp.Start(O));
        Mail.SMTPPort = Smtp.Port();
        QList<QByteArray> Raws;
        for (const Sendung& S : Sendungen) {
            SCOPED_TRACE(S.Name);
            Mail.AbsenderName = S.AbsenderName;
            const QStringList Files = S.Attachment.isEmpty() ? QStringList() : QStringList{Tree.Path(S.Attachment)};
            // Each mail has a connection of its own, closed at the end of the loop body. A refused
            // mail therefore does not leave a half-finished dialogue for the next one.
            ASSERT_TRUE(Mail.connectSMTP(Sender, Local)) << Mail.ReplyText.toStdString();
            ASSERT_TRUE(Mail.SendMail(Sender, QStringLiteral("praxis@example.com"), S.Subject, &S.Text, &Files))
                << Mail.ReplyText.toStdString();
            const QJsonObject M = Smtp.NextMessage(60000);
            ASSERT_FALSE(M.isEmpty());
            ASSERT_FALSE(M.contains(QStringLiteral("error"))) << M[QStringLiteral("error")].toString().toStdString();
            EXPECT_EQ(M[QStringLiteral("subject")].toString(), S.Subject);
            // The first mail leaves the name null. QString treats null and empty as equal, so an
            // absent name in the server's answer matches it.
            EXPECT_EQ(M[QStringLiteral("from_name")].toString(), S.AbsenderName);
            // trimmed() removes the line end after the last line. The texts above neither begin
            // nor end with white space, so nothing of theirs is lost.
            EXPECT_EQ(M[QStringLiteral("text")].toString().trimmed(), S.Text.join(QLatin1Char('\n')));
            const QJsonArray A = M[QStringLiteral("attachments")].toArray();
            // This has to be an ASSERT, because A[0] is read below when a file was sent.
            ASSERT_EQ(A.size(), Files.size());
            if (!Files.isEmpty()) {
                EXPECT_EQ(A[0].toObject()[QStringLiteral("name")].toString(), S.Attachment);
                // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of data.
                EXPECT_TRUE(QByteArray::fromBase64(A[0].toObject()[QStringLiteral("data")].toString().toLatin1()) == Pdf);
            }
            EXPECT_TRUE(M[QStringLiteral("defects")].toArray().isEmpty());
            const QByteArray Raw = QByteArray::fromBase64(M[QStringLiteral("raw")].toString().toLatin1());
            // Internet mail allows 998 octets in a line, not counting CR LF.
            EXPECT_LE(LongestLine(Raw), 998);
            // Text that fits the code page keeps it.
            if (S.Subject != Recall) {
                EXPECT_EQ(M[QStringLiteral("charset")].toString(), QStringLiteral("windows-1252"));
            }
            // The bytes the SMTP server received are kept as they are and become the Dovecot
            // mailbox, so the second half reads what the first half really sent.
            Raws << Raw;
            EXPECT_TRUE(Mail.disconnect());
        }

        DovecotServer Pop;
        ASSERT_TRUE(Serve(Pop, Raws));
        ASSERT_TRUE(Mail.GetHeaders());
        for (const Sendung& S : Sendungen) {
            SCOPED_TRACE(S.Name);
            // The message is found by its subject, so the test does not depend on the order in
            // which the server numbers the mailbox.
            const int n = NumberOf(S.Subject);
            ASSERT_TRUE(Mail.GetSingleMail(n)) << Mail.ReplyText.toStdString();
            EXPECT_EQ(Mail.MailSubject, S.Subject);
            // MailFrom may hold more than the name, so the beginning is compared. The empty name
            // of the first mail is a prefix of whatever stands there.
            EXPECT_TRUE(Mail.MailFrom.startsWith(S.AbsenderName)) << Mail.MailFrom.toStdString();
            EXPECT_EQ(WithoutTrailingEmpty(Mail.Body), S.Text);
            if (!S.Attachment.isEmpty()) {
                EXPECT_EQ(Mail.Attachments, QStringList{S.Attachment});
                EXPECT_TRUE(Saved(S.Attachment) == Pdf) << "the attachment is byte for byte the file";
            }
        }
        Mail.disconnect();
    }
}

// Current mail programs write attachment names as RFC 2231 parameters; the
// files were saved as "1_0.att".
TEST_F(MailWire, Rfc2231AttachmentNamesWrittenByAnotherProgramAreKept)
{
    const QByteArray Eins = RandomBytes(3000), Zwei = RandomBytes(700), Drei = RandomBytes(50);
    const auto Base64 = [](const QByteArray& B) {
        QByteArray Text = B.toBase64(), Out;
        // Lines of 76 characters, the MIME limit for base64. The 700 bytes of Zwei give 936
        // characters, which are 12 full lines and one of 24; mid() returns the shorter rest by
        // itself.
        for (qsizetype i = 0; i < Text.size(); i += 76)
            Out += Text.mid(i, 76) + "\r\n";
        return Out;
    };
    // The first attachment carries a plain and an extended file name. The second splits its name
    // into three numbered pieces, two percent-coded and one quoted, joined without a separator:
    // the blank before "Łódź" is the %20 ending the first piece. Its Content-Type name "alt.pdf"
    // must lose against them. The third has just a name* in iso-8859-1, where %FC is ü and %DF is
    // ß.
    const QByteArray Raw =
        "From: Praxis <praxis@example.com>\r\nTo: labor@example.org\r\nSubject: Befunde\r\n"
        "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
        "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nAnbei.\r\n"
        "--b1\r\nContent-Type: application/pdf\r\n"
        "Content-Disposition: attachment; filename=\"Befund.pdf\";\r\n"
        " filename*=utf-8''Befund%20M%C3%BCller.pdf\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
        Base64(Eins) +
        "--b1\r\nContent-Type: application/pdf; name=\"alt.pdf\"\r\n"
        "Content-Disposition: attachment;\r\n"
        " filename*0*=utf-8''Recall%20Frau%20Y%C4%B1lmaz%20%E2%80%93%20;\r\n"
        " filename*1*=%C5%81%C3%B3d%C5%BA%20%E2%9C%93;\r\n filename*2=\".pdf\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n" +
        Base64(Zwei) +
        "--b1\r\nContent-Type: application/octet-stream; name*=iso-8859-1'de'Gr%FC%DFe.txt\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n" +
        Base64(Drei) + "--b1--\r\n";
    const QStringList Namen = {QStringLiteral("Befund Müller.pdf"), QStringLiteral("Recall Frau Yılmaz – Łódź ✓.pdf"),
                               QStringLiteral("Grüße.txt")};

    // Python's email module reads the same names where only one form stands:
    // the message is well formed. Where both stand, the extended form wins.
    const QByteArray Parsed = RunPython(QStringLiteral(
        "import sys, json, email, email.policy\n"
        "m = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)\n"
        "print(json.dumps([p.get_filename() for p in m.iter_attachments()]))\n"), {}, Raw);
    QStringList PythonNamen;
    // If Python prints no valid JSON, the document is null and its array empty, so the size check
    // below stops the test.
    for (const QJsonValue& V : QJsonDocument::fromJson(Parsed).array())
        PythonNamen << V.toString();
    ASSERT_EQ(PythonNamen.size(), 3);
    ASSERT_EQ(PythonNamen.mid(1), Namen.mid(1));

    DovecotServer Pop;
    ASSERT_TRUE(Serve(Pop, {Raw}));
    // The mailbox holds this one message, so its number is 1 and no header list is needed to find
    // it.
    ASSERT_TRUE(Mail.GetSingleMail(1)) << Mail.ReplyText.toStdString();
    EXPECT_EQ(Mail.Attachments, Namen);
    EXPECT_TRUE(Saved(Namen[0]) == Eins);
    EXPECT_TRUE(Saved(Namen[1]) == Zwei);
    EXPECT_TRUE(Saved(Namen[2]) == Drei);
    EXPECT_EQ(Mail.Body, QStringList{QStringLiteral("Anbei.")});
    Mail.disconnect();
}
