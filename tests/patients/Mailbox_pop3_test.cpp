// Retrieval into the mail box against Dovecot's POP3 server on 127.0.0.1,
// and against a scripted server where a server must misbehave.
#include "patients/Mailbox.h"

#include "core/TSettings.h"
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "tests/lib/kalvorutil/data/MailTestServers.h"
#include "tests/patients/MailboxFixture.h"
#include "tests/support/MsgScript.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QByteArray PdfBytes = QByteArray("%PDF-1.4\n") + QByteArray(300, '\x07') + QByteArray("\x00\xff\x80", 3);
const QByteArray JpgBytes = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(500, '\x5a') + QByteArray("\xff\xd9", 2);

QByteArray Einfach(const char* Betreff)
{
    return QByteArray("From: Labor <labor@example.org>\nTo: praxis@example.com\nSubject: ") + Betreff +
           "\nMessage-ID: <" + Betreff + "@example.org>\n\nText " + Betreff + "\n";
}

QByteArray Base64Lines(const QByteArray& Bytes)
{
    QByteArray B = Bytes.toBase64(), Out;
    for (qsizetype i = 0; i < B.size(); i += 76)
        Out += B.mid(i, 76) + '\n';
    return Out;
}

QByteArray MitAnhaengen()
{
    return QByteArray("From: Labor <labor@example.org>\nTo: praxis@example.com\nSubject: Zwei\n"
                      "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"GRENZE\"\n\n"
                      "--GRENZE\nContent-Type: text/plain; charset=utf-8\n\nBefund anbei\n"
                      "--GRENZE\nContent-Type: application/pdf; name=\"Befund.pdf\"\n"
                      "Content-Disposition: attachment; filename=\"Befund.pdf\"\nContent-Transfer-Encoding: base64\n\n") +
           Base64Lines(PdfBytes) +
           "--GRENZE\nContent-Type: image/jpeg; name=\"Bild.jpg\"\n"
           "Content-Disposition: attachment; filename=\"Bild.jpg\"\nContent-Transfer-Encoding: base64\n\n" +
           Base64Lines(JpgBytes) + "--GRENZE--\n";
}

// A sample message as a mail program wrote it, kept as a file beside the tests.
QByteArray Beispiel(const char* Name)
{
    return ReadFileBytes(QStringLiteral(QUORBEL_SOURCE_DIR "/tests/data/mail/") + QString::fromLatin1(Name));
}

// The attachments and inline pictures of a message as Python's email module
// decodes them: name and bytes.
QList<std::pair<QString, QByteArray>> AnhaengeNachPython(const QByteArray& Roh)
{
    const QByteArray Aus = RunPython(QStringLiteral(R"PY(
import base64, email, json, sys
m = email.message_from_bytes(sys.stdin.buffer.read())
print(json.dumps([[p.get_filename(), base64.b64encode(p.get_payload(decode=True)).decode()]
                  for p in m.walk() if p.get_filename()]))
)PY"),
                                     {}, Roh);
    QList<std::pair<QString, QByteArray>> Anhaenge;
    for (const QJsonValue& V : QJsonDocument::fromJson(Aus).array())
        Anhaenge.append({V[0].toString(), QByteArray::fromBase64(V[1].toString().toLatin1())});
    return Anhaenge;
}

class MailboxPop3 : public MailboxTest {
protected:
    void SetUp() override
    {
        MailboxTest::SetUp();
        Settings.POP3 = QStringLiteral("127.0.0.1");
        Settings.KontoName = QStringLiteral("praxis");
        Settings.UserPW = QStringLiteral("geheim");
        Settings.KlartextAnmeldung = true;
        Settings.AutoLoeschen = false;
        Mail.Timeout = 10;
        // The port counts, not the service's well-known one.
        Mail.POPBez.clear();
    }
    bool Starten()
    {
        Server.AddMessage(Einfach("Eins"));
        Server.AddMessage(MitAnhaengen());
        Server.AddMessage(Einfach("Drei"));
        if (!Server.Start())
            return false;
        Mail.POPPort = Server.Port();
        return true;
    }
    // The subjects of the messages still in the maildir.
    QStringList AufDemServer() const
    {
        QStringList Betreffe;
        for (const char* Sub : {"/new", "/cur"})
            for (const QFileInfo& F : QDir(Server.MailDir() + QString::fromLatin1(Sub)).entryInfoList(QDir::Files)) {
                const QByteArray Text = ReadFileBytes(F.filePath());
                const qsizetype At = Text.indexOf("Subject: ");
                Betreffe << QString::fromLatin1(Text.mid(At + 9, Text.indexOf('\n', At) - At - 9));
            }
        Betreffe.sort();
        return Betreffe;
    }
    TMailSchluessel SchluesselVon(const QString& Betreff)
    {
        const QStringList B = Werte(QStringLiteral("Betreff"));
        for (const QString& Z : B)
            if (Z.endsWith(QLatin1Char(':') + Betreff)) {
                const QStringList Teile = Z.section(QLatin1Char(':'), 0, 0).split(QLatin1Char('/'));
                return {Teile[0].toInt(), Teile[1].toInt()};
            }
        ADD_FAILURE() << "no row " << Betreff.toStdString();
        return {};
    }
    TKalvorMail Mail;
    DovecotServer Server;
};

TEST_F(MailboxPop3, ThreeMailsLandInTheInboxWithTheirAttachmentsAndAStrayFileStaysWhereItWas)
{
    ASSERT_TRUE(Starten());
    WriteFileBytes(Eingang() + QStringLiteral("/liegt_hier.txt"), "von gestern");
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    TMailAbruf Abruf(Box, Mail);
    QStringList Status;
    Abruf.Status = [&](const QString& Text) { Status << Text; };
    ASSERT_EQ(Abruf.Abrufen(), 3) << MsgTexts().join(QLatin1Char('|')).toStdString();
    ExpectNothingAsked();
    EXPECT_EQ(Status, (QStringList{"Verbindung wird aufgebaut...", "Posteingang prüfen...", "E-Mails abrufen...",
                                   "Fertig"}));
    EXPECT_EQ(Werte(QStringLiteral("Konto")).filter(QStringLiteral(":-80")).size(), 3);
    EXPECT_EQ(Box.SitzungNr, 2);

    const TMailSchluessel Zwei = SchluesselVon(QStringLiteral("Zwei"));
    EXPECT_EQ(Zwei.SitzungNr, 1);
    Box.ZeigeOrdner(KontoPosteingang);
    ASSERT_TRUE(Box.Gehe(Zwei));
    const QString Pfad = Box.tblEMail.FieldByName(QStringLiteral("Pfad")).AsString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}_%1$").arg(Zwei.MailNr)).match(Pfad).hasMatch())
        << Pfad.toStdString();
    EXPECT_EQ(Box.tblEMail.FieldByName(QStringLiteral("Attachements")).AsString(), "Befund.pdf\r\nBild.jpg");
    EXPECT_EQ(ReadFileBytes(Eingang() + QLatin1Char('/') + Pfad + QStringLiteral("/Befund.pdf")), PdfBytes);
    EXPECT_EQ(ReadFileBytes(Eingang() + QLatin1Char('/') + Pfad + QStringLiteral("/Bild.jpg")), JpgBytes);
    EXPECT_EQ(QDir(Eingang()).entryList(QDir::Files), QStringList{"liegt_hier.txt"});
    EXPECT_EQ(QDir(Eingang() + QLatin1Char('/') + Pfad).entryList(QDir::Files), (QStringList{"Befund.pdf", "Bild.jpg"}));
    EXPECT_EQ(Werte(QStringLiteral("Pfad")).filter(QRegularExpression(QStringLiteral(":$"))).size(), 2);
}

// Without automatic deletion the server keeps its mails; they used to be
// stored again at every retrieval.
TEST_F(MailboxPop3, ASecondRetrievalStoresNothingThatIsStoredAlready)
{
    ASSERT_TRUE(Starten());
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    TMailAbruf Abruf(Box, Mail);
    ASSERT_EQ(Abruf.Abrufen(), 3);
    EXPECT_EQ(Abruf.Abrufen(), 0);
    EXPECT_EQ(Werte(QStringLiteral("Konto")).size(), 3);
    EXPECT_EQ(AufDemServer().size(), 3);
}

// A message number holds for one session: after another deletion the stored
// number names the next mail. Deleting goes by the message's unique id.
TEST_F(MailboxPop3, DeletingOnTheServerRemovesExactlyTheMailOfTheRowAfterOtherDeletions)
{
    ASSERT_TRUE(Starten());
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    TMailAbruf Abruf(Box, Mail);
    ASSERT_EQ(Abruf.Abrufen(), 3);
    const QStringList Reihenfolge = Werte(QStringLiteral("Betreff"));
    ASSERT_EQ(Reihenfolge.size(), 3);
    const QString Erste = Reihenfolge[0].section(QLatin1Char(':'), 1);
    const QString Zweite = Reihenfolge[1].section(QLatin1Char(':'), 1);
    const QString Dritte = Reihenfolge[2].section(QLatin1Char(':'), 1);

    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("vom Server gelöscht"));
    ASSERT_TRUE(Abruf.AufServerLoeschen({1, 1}));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("vom Server gelöscht"));
    ASSERT_TRUE(Abruf.AufServerLoeschen({1, 2}));
    EXPECT_EQ(AufDemServer(), QStringList{Dritte});
    EXPECT_FALSE(AufDemServer().contains(Erste) || AufDemServer().contains(Zweite));

    // A mail no longer on the server deletes nothing and says so.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("vom Server gelöscht"));
    EXPECT_FALSE(Abruf.AufServerLoeschen({1, 1}));
    EXPECT_TRUE(MsgTexts().last().contains(QStringLiteral("auf dem Server nicht mehr vorhanden")));
    EXPECT_EQ(AufDemServer(), QStringList{Dritte});
    // The rows stay in the mail box.
    EXPECT_EQ(Werte(QStringLiteral("Konto")).size(), 3);
}

TEST_F(MailboxPop3, AutomaticDeletionEmptiesTheServerAfterStoring)
{
    Settings.AutoLoeschen = true;
    ASSERT_TRUE(Starten());
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    TMailAbruf Abruf(Box, Mail);
    ASSERT_EQ(Abruf.Abrufen(), 3);
    EXPECT_TRUE(AufDemServer().isEmpty());
}

// A common HTML mail (mixed > related > alternative, a signature picture and
// a PDF) came with an empty text and its picture unsaved, a mail of HTML
// alone with no text at all, and a PDF sent as the whole message with its
// bytes as the text; with automatic deletion the server copy went as well.
TEST_F(MailboxPop3, NestedHtmlMailsAndALonePdfAreStoredWholeBeforeTheServerCopyGoes)
{
    Settings.AutoLoeschen = true;
    struct Fall {
        const char* Datei;
        const char* Betreff;
        QStringList Text;
        QStringList Anhaenge;
    };
    const Fall Faelle[] = {
        {"outlook_html_bild_pdf.eml", "Befund Frau Müller",
         {"Sehr geehrte Frau Dr. Weiß,", "", "anbei der Befund für Frau Müller.", "", "Mit freundlichen Grüßen",
          "[Bild: image001.png]", "Dentallabor Nord"},
         {"image001.png", "Befund Mueller.pdf"}},
        {"html_ohne_text_bild_pdf.eml", "Krone fertig",
         {"Guten Tag,", "", "die Krone für Herrn Öztürk ist fertig.", "[Bild: logo.jpg]", "", "--",
          "Dentallabor Nord & Söhne"},
         {"logo.jpg", "Rechnung 2026-0815.pdf"}},
        {"pdf_ohne_disposition.eml", "Auftrag 17", {}, {"Auftrag 17.pdf"}},
    };
    for (const Fall& F : Faelle)
        Server.AddMessage(Beispiel(F.Datei));
    ASSERT_TRUE(Server.Start());
    Mail.POPPort = Server.Port();
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    TMailAbruf Abruf(Box, Mail);
    ASSERT_EQ(Abruf.Abrufen(), 3) << MsgTexts().join(QLatin1Char('|')).toStdString();
    ExpectNothingAsked();
    EXPECT_TRUE(AufDemServer().isEmpty());
    Box.ZeigeOrdner(KontoPosteingang);
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Datei);
        ASSERT_TRUE(Box.Gehe(SchluesselVon(QString::fromUtf8(F.Betreff))));
        EXPECT_EQ(Box.tblEMail.FieldByName(QStringLiteral("Nachricht")).AsString(), F.Text.join(QStringLiteral("\r\n")));
        EXPECT_EQ(Box.tblEMail.FieldByName(QStringLiteral("Attachements")).AsString(),
                  F.Anhaenge.join(QStringLiteral("\r\n")));
        const QString Ordner = Eingang() + QLatin1Char('/') + Box.tblEMail.FieldByName(QStringLiteral("Pfad")).AsString();
        const QList<std::pair<QString, QByteArray>> Erwartet = AnhaengeNachPython(Beispiel(F.Datei));
        ASSERT_EQ(Erwartet.size(), F.Anhaenge.size());
        for (const auto& [Name, Bytes] : Erwartet)
            EXPECT_EQ(ReadFileBytes(Ordner + QLatin1Char('/') + Name), Bytes) << Name.toStdString();
    }
}

// The automatic check ran at the retrieval's event pumping between two mails,
// found the connection open and closed it without QUIT: the deletions sent
// so far were undone and the rest of the retrieval failed.
TEST_F(MailboxPop3, TheAutomaticCheckKeepsOutWhileARetrievalHoldsTheConnection)
{
    Settings.AutoLoeschen = true;
    ASSERT_TRUE(Starten());
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    Mail.POPServer = Settings.POP3;
    Mail.POPUser = Settings.KontoName;
    Mail.POPPass = Settings.UserPW;
    Mail.AllowPlainAuth = true;
    Mail.Interval = 1;
    int Gemeldet = 0;
    Mail.OnNewMail = [&](TKalvorMail&) { ++Gemeldet; };
    Mail.OnError = [&](TKalvorMail&) { ++Gemeldet; };
    Mail.SetAutoMail(true);
    QTimer* Poll = Mail.findChild<QTimer*>(QStringLiteral("PollTimer"));
    ASSERT_NE(Poll, nullptr);
    Poll->start(0);  // a check at every turn of the event loop
    TMailAbruf Abruf(Box, Mail);
    EXPECT_EQ(Abruf.Abrufen(), 3);
    Mail.SetAutoMail(false);
    ExpectNothingAsked();
    EXPECT_EQ(Gemeldet, 0);
    EXPECT_TRUE(AufDemServer().isEmpty());
    EXPECT_EQ(Werte(QStringLiteral("Konto")).size(), 3);
}

// Mails fetched while deletion was off stayed on the server for good once it
// was switched on: a known mail was skipped before its delete.
TEST_F(MailboxPop3, AutomaticDeletionRemovesMailsStoredEarlierWithoutStoringThemAgain)
{
    ASSERT_TRUE(Starten());
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    TMailAbruf Abruf(Box, Mail);
    ASSERT_EQ(Abruf.Abrufen(), 3);
    ASSERT_EQ(AufDemServer().size(), 3);
    Settings.AutoLoeschen = true;
    EXPECT_EQ(Abruf.Abrufen(), 0);
    ExpectNothingAsked();
    EXPECT_TRUE(AufDemServer().isEmpty());
    EXPECT_EQ(Werte(QStringLiteral("Konto")).size(), 3);
}

TEST_F(MailboxPop3, AWrongPasswordAndAClosedPortGiveTheirMessagesAndStoreNothing)
{
    ASSERT_TRUE(Starten());
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    TMailAbruf Abruf(Box, Mail);
    QStringList Status;
    Abruf.Status = [&](const QString& Text) { Status << Text; };
    Settings.UserPW = QStringLiteral("falsch");
    EXPECT_EQ(Abruf.Abrufen(), 0);
    EXPECT_EQ(MsgTexts(), QStringList{"Falscher Kontoname oder falsches Passwort!"});
    EXPECT_EQ(Status.last(), "Fehler");

    QTcpServer Frei;
    Frei.listen(QHostAddress::LocalHost, 0);
    Mail.POPPort = Frei.serverPort();
    Frei.close();
    EXPECT_EQ(Abruf.Abrufen(), 0);
    EXPECT_TRUE(MsgTexts().last().startsWith("Verbindung zum Server \"127.0.0.1\" fehlgeschlagen!\rGrund: "))
        << MsgTexts().last().toStdString();
    EXPECT_TRUE(Werte(QStringLiteral("Konto")).isEmpty());
    EXPECT_EQ(AufDemServer().size(), 3);

    // No account set up: the user is sent to the settings, not told that
    // the server "" failed.
    Settings.POP3.clear();
    EXPECT_EQ(Abruf.Abrufen(), 0);
    EXPECT_TRUE(MsgTexts().last().startsWith("Es ist kein E-Mail-Konto eingerichtet.")) << MsgTexts().last().toStdString();
    EXPECT_EQ(Status.last(), "Fehler");
}

// A server without encryption used to be reported as a wrong account name
// or password, though the account was right and the login never sent.
TEST_F(MailboxPop3, AServerWithoutEncryptionIsNamedAsTheCauseWithTheSettingThatAllowsTheLogin)
{
    ASSERT_TRUE(Starten());
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    TMailAbruf Abruf(Box, Mail);
    Settings.KlartextAnmeldung = false;
    EXPECT_EQ(Abruf.Abrufen(), 0);
    ASSERT_EQ(MsgTexts().size(), 1);
    const QString Text = MsgTexts().first();
    EXPECT_TRUE(Text.startsWith("Der Server \"127.0.0.1\" bietet keine verschlüsselte Verbindung an")) << Text.toStdString();
    EXPECT_TRUE(Text.contains("\"Anmeldung ohne Verschlüsselung erlauben\"")) << Text.toStdString();
    EXPECT_FALSE(Text.contains("Passwort!"));
    EXPECT_EQ(AufDemServer().size(), 3);

    Settings.KlartextAnmeldung = true;   // what the message tells the user to do
    EXPECT_EQ(Abruf.Abrufen(), 3);
}

// A server that refuses to hand out one message: the others are stored and
// deleted, the refused one stays on the server and in no row.
TEST_F(MailboxTest, AMailThatCannotBeLoadedIsReportedAndNeitherStoredNorDeleted)
{
    Settings.POP3 = QStringLiteral("127.0.0.1");
    Settings.KontoName = QStringLiteral("praxis");
    Settings.UserPW = QStringLiteral("geheim");
    Settings.KlartextAnmeldung = true;
    Settings.AutoLoeschen = true;
    const QByteArray Kopf1 = "From: a@example.org\r\nSubject: Kaputt\r\n\r\n";
    const QByteArray Kopf2 = "From: b@example.org\r\nSubject: Gut\r\n\r\n";
    ScriptedServer S("+OK bereit\r\n");
    S.Respond = [&](const QString& Zeile) -> QByteArray {
        if (Zeile == QLatin1String("CAPA"))
            return "+OK\r\nUSER\r\nUIDL\r\nTOP\r\n.\r\n";
        if (Zeile.startsWith(QLatin1String("USER")) || Zeile.startsWith(QLatin1String("PASS")))
            return "+OK\r\n";
        if (Zeile == QLatin1String("STAT"))
            return "+OK 2 200\r\n";
        if (Zeile == QLatin1String("TOP 1 0"))
            return "+OK\r\n" + Kopf1 + ".\r\n";
        if (Zeile == QLatin1String("TOP 2 0"))
            return "+OK\r\n" + Kopf2 + ".\r\n";
        if (Zeile == QLatin1String("UIDL"))
            return "+OK\r\n1 uid-kaputt\r\n2 uid-gut\r\n.\r\n";
        if (Zeile == QLatin1String("RETR 1"))
            return "-ERR Nachricht beschaedigt\r\n";
        if (Zeile == QLatin1String("RETR 2"))
            return "+OK\r\n" + Kopf2 + "Alles gut\r\n.\r\n";
        if (Zeile.startsWith(QLatin1String("DELE")) || Zeile == QLatin1String("QUIT"))
            return "+OK\r\n";
        return "-ERR\r\n";
    };
    TKalvorMail Mail;
    Mail.Timeout = 10;
    Mail.POPBez.clear();
    Mail.POPPort = S.Port();
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    TMailAbruf Abruf(Box, Mail);
    EXPECT_EQ(Abruf.Abrufen(), 1);
    EXPECT_EQ(MsgTexts(), QStringList{"Der E-Mail-Inhalt/-Anhang konnte nicht geladen werden!"});
    EXPECT_EQ(Werte(QStringLiteral("Betreff")), QStringList{"1/2:Gut"});
    EXPECT_FALSE(S.Received.contains(QStringLiteral("DELE 1")));
    EXPECT_TRUE(S.Received.contains(QStringLiteral("DELE 2")));
    // No password reaches a status text or a message.
    for (const QString& T : MsgTexts())
        EXPECT_FALSE(T.contains(QStringLiteral("geheim")));
}

}  // namespace

namespace {

// A message whose header the server will not list is left out of the header
// list; the next line then belongs to the message after it, and fetching by
// the line's position fetched the wrong mail.
TEST_F(MailboxTest, EachHeaderLineFetchesTheMessageOfItsOwnNumber)
{
    Settings.POP3 = QStringLiteral("127.0.0.1");
    Settings.KontoName = QStringLiteral("praxis");
    Settings.UserPW = QStringLiteral("geheim");
    Settings.KlartextAnmeldung = true;
    Settings.AutoLoeschen = false;
    auto Mail = [](int n) {
        return QByteArray("From: l@example.org\r\nSubject: Nummer ") + QByteArray::number(n) + "\r\n\r\nText\r\n";
    };
    ScriptedServer S("+OK bereit\r\n");
    S.Respond = [&](const QString& Zeile) -> QByteArray {
        const QStringList W = Zeile.split(QLatin1Char(' '));
        if (Zeile == QLatin1String("CAPA"))
            return "+OK\r\nUSER\r\nUIDL\r\nTOP\r\n.\r\n";
        if (W[0] == QLatin1String("USER") || W[0] == QLatin1String("PASS") || W[0] == QLatin1String("QUIT"))
            return "+OK\r\n";
        if (Zeile == QLatin1String("STAT"))
            return "+OK 3 300\r\n";
        if (Zeile == QLatin1String("UIDL"))
            return "+OK\r\n1 u1\r\n2 u2\r\n3 u3\r\n.\r\n";
        if (W[0] == QLatin1String("TOP") && W[1] != QLatin1String("2"))
            return "+OK\r\n" + Mail(W[1].toInt()).split('\r').first() + "\r\n.\r\n";
        if (W[0] == QLatin1String("RETR"))
            return "+OK\r\n" + Mail(W[1].toInt()) + ".\r\n";
        return "-ERR\r\n";
    };
    TKalvorMail Client;
    Client.Timeout = 10;
    Client.POPBez.clear();
    Client.POPPort = S.Port();
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    TMailAbruf Abruf(Box, Client);
    EXPECT_EQ(Abruf.Abrufen(), 2);
    EXPECT_EQ(Werte(QStringLiteral("Betreff")), (QStringList{"1/1:Nummer 1", "1/3:Nummer 3"}));
    EXPECT_FALSE(S.Received.contains(QStringLiteral("RETR 2")));
}

}  // namespace
