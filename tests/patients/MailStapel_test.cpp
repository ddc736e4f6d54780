// The mail stack's run against the test SMTP sink, which refuses the
// recipients named in a file; Python's email module reads what arrived.
#include "patients/MailStapel.h"
#include "patients/TdlgMailStapel.h"

#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "tests/lib/kalvorutil/data/MailTestServers.h"
#include "tests/patients/MailboxFixture.h"
#include "tests/support/HeldRow.h"
#include "tests/support/MsgScript.h"
#include "tests/support/SmtpSink.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(MailStackSender, ANameBeforeTheAddressInParenthesesGivesBothElseTheWholeTextIsBoth)
{
    struct Fall {
        const char *Von, *Name, *Adresse;
    };
    // The text before the opening parenthesis is the name and the text inside is the address, both
    // trimmed. Without a pair of parentheses the text cannot be divided, so it serves as both; an
    // opening one alone does not count.
    const Fall Faelle[] = {
        {"Dr. Weiß (praxis@example.com)", "Dr. Weiß", "praxis@example.com"},
        {"  Labor ( labor@example.org )  ", "Labor", "labor@example.org"},
        {"praxis@example.com", "praxis@example.com", "praxis@example.com"},
        {"Praxis (ohne Klammer zu", "Praxis (ohne Klammer zu", "Praxis (ohne Klammer zu"},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Von);
        const TAbsender A = AbsenderTeile(QString::fromUtf8(F.Von));
        EXPECT_EQ(A.Name, QString::fromUtf8(F.Name));
        EXPECT_EQ(A.Adresse, QString::fromUtf8(F.Adresse));
    }
}

// A test puts rows on the stack with Stapeln, points the client at its own server, and then counts
// and sends. It checks both ends: what the server received and what the rows' Stapel field says
// afterwards.
class MailStackTest : public MailboxTest {
protected:
    void SetUp() override
    {
        MailboxTest::SetUp();
        Settings.SMTP = QStringLiteral("127.0.0.1");
        Settings.KlartextAnmeldung = true;
        Abgelehnt = Tree.Path(QStringLiteral("abgelehnt.txt"));
        // The server is given this file at its start. Empty, it refuses nobody; a test that wants
        // a refusal writes the address into it first.
        WriteFileBytes(Abgelehnt, "");
    }
    // On a stacked row the Pfad field holds the kind of mail, such as TEXT or BELEG, and not a
    // folder as in the inbox.
    void Stapeln(int SitzungNr, const char* Art, const QString& An, const QString& Betreff)
    {
        Anfuegen({.SitzungNr = SitzungNr, .Konto = KontoPostausgang, .Stapel = true,
                  .Pfad = QString::fromLatin1(Art), .Von = QStringLiteral("Dr. Weiß (praxis@example.com)"),
                  .An = An, .Betreff = Betreff});
    }
    // The client of the run sends to the test's server on Port.
    static void ZumServer(TMailStapel& Stapel, int Port)
    {
        // The port is captured by value because the function is called during the run, long after
        // this helper has returned.
        Stapel.ConfigureMailClient = [Port](TKalvorMail& M) {
            M.SMTPBez.clear();
            M.SMTPPort = Port;
            M.AllowPlainAuth = true;
            M.Timeout = 10;
        };
    }
    // This replaces the Status callback with one that records the texts. Tests with the dialog use
    // ZumServer alone, since the dialog's label depends on its own callback.
    void Verbinden(TMailStapel& Stapel, int Port)
    {
        ZumServer(Stapel, Port);
        Stapel.Status = [this](const QString& T) { Status << T; };
    }
    QString Abgelehnt;
    // Holds the status texts in the order they came. It is not emptied between two runs in one
    // test, so last() means the latest run.
    QStringList Status;
};

TEST_F(MailStackTest, TwoTextMailsAndOneVoucherMailAreCountedSentAndLeaveTheStack)
{
    Stapeln(1, "TEXT", QStringLiteral("a@example.org"), QStringLiteral("T1"));
    Stapeln(2, "TEXT", QStringLiteral("b@example.org"), QStringLiteral("T2"));
    Stapeln(3, "BELEG", QStringLiteral("c@example.org"), QStringLiteral("B1"));
    // Another station's stack is not this one's.
    Anfuegen({.SitzungNr = 4, .Stapel = true, .Pfad = QStringLiteral("TEXT"), .Benutzer = QStringLiteral("PLATZ2")});
    SmtpSink Server;
    ASSERT_TRUE(Server.Start({}, Abgelehnt));

    TMailStapel Stapel(&Session, QStringLiteral("PLATZ1"));
    Verbinden(Stapel, Server.Port());
    // Counting must come before sending: it fills the counts and ticks the kinds that Senden works
    // on.
    Stapel.Zaehlen();
    // The places follow the kinds: TEXT is first and BELEG second. The row of PLATZ2 would make
    // the first count 3 if it were included.
    EXPECT_EQ(Stapel.Anzahl, (std::array<int, StapelArtAnzahl>{2, 1, 0, 0, 0}));
    // A kind is chosen by counting exactly when it has at least one mail.
    EXPECT_EQ(Stapel.Gewaehlt, (std::array<bool, StapelArtAnzahl>{true, true, false, false, false}));
    EXPECT_EQ(Stapel.SummenText(), "3 zu sendende Mails gefunden");
    QList<int> Meter;
    Stapel.Meter = [&](int P) { Meter << P; };
    EXPECT_EQ(Stapel.Senden(), 3);
    EXPECT_FALSE(Stapel.Rot);
    EXPECT_EQ(Status.last(), "Fertig! 3 von 3 Mails wurden versendet.");
    EXPECT_TRUE(Status.contains("TEXT-Mail 2 von 2 wird gesendet "));
    EXPECT_TRUE(Status.contains("Verbindung zum SMTP-Server \"127.0.0.1\" wird aufgebaut "));
    // The meter is a whole percentage after each mail, rounded down: 1 of 3 gives 33, 2 of 3 gives
    // 66.
    EXPECT_EQ(Meter, (QList<int>{33, 66, 100}));
    ExpectNothingAsked();

    const QList<QJsonObject> Post = Server.Messages(3);
    ASSERT_EQ(Post.size(), 3);
    EXPECT_EQ(Post[0]["subject"].toString(), "T1");
    EXPECT_EQ(Post[2]["subject"].toString(), "B1");
    EXPECT_EQ(Post[0]["from_name"].toString(), "Dr. Weiß");
    EXPECT_EQ(Post[0]["from_addr"].toString(), "praxis@example.com");
    EXPECT_EQ(Post[0]["mail_from"].toString(), "praxis@example.com");
    EXPECT_EQ(Werte(QStringLiteral("Stapel")), (QStringList{"1/1:False", "2/1:False", "3/1:False"}));
    // The other station's row must still be stacked, so the run clears the flag by user and not
    // for the entire table.
    EXPECT_EQ(Werte(QStringLiteral("Stapel"), QStringLiteral("PLATZ2")), QStringList{"4/1:True"});
}

// A refused recipient kept the whole row on the stack, and the next run
// mailed the recipients who had it already once more.
TEST_F(MailStackTest, ARefusedRecipientStaysAloneOnTheStackAndTheNextRunSendsOnlyToIt)
{
    // The recipients stand one to a line in the field, separated by carriage return and line feed.
    Stapeln(1, "TEXT", QStringLiteral("erster@example.org\r\nzweiter@example.org\r\ndritter@example.org"),
            QStringLiteral("Befund"));
    // The middle recipient is refused, which separates three states: already sent, refused and not
    // yet tried.
    WriteFileBytes(Abgelehnt, "zweiter@example.org");
    {
        SmtpSink Server;
        ASSERT_TRUE(Server.Start({}, Abgelehnt));
        TMailStapel Stapel(&Session, QStringLiteral("PLATZ1"));
        Verbinden(Stapel, Server.Port());
        Stapel.Zaehlen();
        // A mail counts only when all its recipients have it, so the result is 0 although one
        // recipient was served.
        EXPECT_EQ(Stapel.Senden(), 0);
        EXPECT_TRUE(Stapel.Rot);
        EXPECT_EQ(Status.last(), "Fertig! 0 von 1 Mails wurden versendet.");
        ASSERT_EQ(MsgTexts().size(), 1);
        EXPECT_EQ(MsgTexts()[0], "TEXT-Mail an \"zweiter@example.org\"\rmit Betreff \"Befund\"\rkonnte nicht "
                                 "gesendet werden. Versuchen Sie es zu einem\rspäteren Zeitpunkt erneut. Die Mail "
                                 "bleibt solange auf dem Stapel!");
        const QList<QJsonObject> Post = Server.Messages(1);
        ASSERT_EQ(Post.size(), 1);
        // Each recipient gets a delivery of its own. The first went out, the second was refused,
        // and the third was not tried after that.
        EXPECT_EQ(Post[0]["rcpt_tos"].toArray(), QJsonArray{"erster@example.org"});
    }
    EXPECT_EQ(Werte(QStringLiteral("Stapel")), QStringList{"1/1:True"});
    // The recipient already served is struck from the row. What remains is exactly the list for
    // the next run.
    EXPECT_EQ(Werte(QStringLiteral("An")), QStringList{"1/1:zweiter@example.org\r\ndritter@example.org"});

    // Nobody is refused any more. The first server ended with its block, so the messages read
    // below belong to the second run alone.
    WriteFileBytes(Abgelehnt, "");
    SmtpSink Server;
    ASSERT_TRUE(Server.Start({}, Abgelehnt));
    TMailStapel Stapel(&Session, QStringLiteral("PLATZ1"));
    Verbinden(Stapel, Server.Port());
    Stapel.Zaehlen();
    // Two deliveries follow, but they belong to one row, and the result counts rows.
    EXPECT_EQ(Stapel.Senden(), 1);
    EXPECT_FALSE(Stapel.Rot);
    const QList<QJsonObject> Post = Server.Messages(2);
    ASSERT_EQ(Post.size(), 2);
    EXPECT_EQ(Post[0]["rcpt_tos"].toArray(), QJsonArray{"zweiter@example.org"});
    EXPECT_EQ(Post[1]["rcpt_tos"].toArray(), QJsonArray{"dritter@example.org"});
    EXPECT_EQ(Post[0]["from_name"].toString(), "Dr. Weiß");
    EXPECT_EQ(Werte(QStringLiteral("Stapel")), QStringList{"1/1:False"});
}

// A stacked mail whose file had gone was sent without it, left the stack and
// counted as sent.
TEST_F(MailStackTest, AMailWhoseAttachmentIsGoneStaysStackedWithItsReasonAndCountsAsNotSent)
{
    const QString Da = Tree.Path(QStringLiteral("Beleg 1.pdf"));
    WriteFileBytes(Da, "%PDF-1.4 da");
    // This path is never written, so the second mail has one attachment that exists and one that
    // does not.
    const QString Weg = Tree.Path(QStringLiteral("Beleg 2.pdf"));
    Anfuegen({.SitzungNr = 1, .Konto = KontoPostausgang, .Stapel = true, .Pfad = QStringLiteral("BELEG"),
              .An = QStringLiteral("a@example.org"), .Betreff = QStringLiteral("Mit Datei"), .Anhaenge = Da});
    Anfuegen({.SitzungNr = 2, .Konto = KontoPostausgang, .Stapel = true, .Pfad = QStringLiteral("BELEG"),
              .An = QStringLiteral("b@example.org"), .Betreff = QStringLiteral("Ohne Datei"),
              .Anhaenge = Da + QStringLiteral("\r\n") + Weg});
    SmtpSink Server;
    ASSERT_TRUE(Server.Start({}, Abgelehnt));
    TMailStapel Stapel(&Session, QStringLiteral("PLATZ1"));
    Verbinden(Stapel, Server.Port());
    Stapel.Zaehlen();
    // The missing file stops only its own mail; the mail before it is sent and counted.
    EXPECT_EQ(Stapel.Senden(), 1);
    EXPECT_TRUE(Stapel.Rot);
    EXPECT_EQ(Status.last(), "Fertig! 1 von 2 Mails wurden versendet.");
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_EQ(MsgTexts()[0], QStringLiteral("BELEG-Mail mit Betreff \"Ohne Datei\"\rkann nicht gesendet werden: "
                                            "Die Anlage ") + Weg +
                                 QStringLiteral(" ist nicht vorhanden.\rDie Mail bleibt solange auf dem Stapel!"));
    const QList<QJsonObject> Post = Server.Messages(1, 3000);
    // One message in all: the second mail must not arrive with just the attachment that was found.
    ASSERT_EQ(Post.size(), 1);
    EXPECT_EQ(Post[0]["subject"].toString(), "Mit Datei");
    EXPECT_EQ(Werte(QStringLiteral("Stapel")), (QStringList{"1/1:False", "2/1:True"}));
}

// A file that is there but cannot be read went out as an empty attachment and
// the mail left the stack as sent. Tests run as root, who reads any plain
// file with any permission: a plain file that fails at its first byte (a link
// to the process's memory file), a folder and a pipe stand for such a file.
TEST_F(MailStackTest, AMailWhoseAttachmentCannotBeReadStaysStackedRedWithItsReasonAndNothingIsSent)
{
    const QString Ordner = Tree.Path(QStringLiteral("Beleg 3.pdf"));
    // A folder whose name ends in .pdf exists like a file but cannot be read as one.
    ASSERT_TRUE(QDir().mkpath(Ordner));
    const QString Rohr = Tree.Path(QStringLiteral("Beleg 4.pdf"));
    // Nobody ever writes to this pipe, so code that simply opened it for reading would wait
    // forever and hang the test. encodeName gives the system call the name in the file system's
    // own encoding.
    ASSERT_EQ(mkfifo(QFile::encodeName(Rohr).constData(), 0600), 0);
    const QString Defekt = Tree.Path(QStringLiteral("Beleg 5.pdf"));
    // The process may open its memory file, but the read at offset 0 fails because nothing is
    // mapped at that address. The error thus appears only on reading, not on opening.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), Defekt));
    const QStringList Unlesbar = {Ordner, Rohr, Defekt};
    for (int i = 0; i < 3; ++i)
        Anfuegen({.SitzungNr = i + 1, .Konto = KontoPostausgang, .Stapel = true, .Pfad = QStringLiteral("BELEG"),
                  .An = QStringLiteral("a@example.org"), .Betreff = QStringLiteral("Unlesbar %1").arg(i + 1),
                  .Anhaenge = Unlesbar[i]});
    SmtpSink Server;
    ASSERT_TRUE(Server.Start({}, Abgelehnt));
    TMailStapel Stapel(&Session, QStringLiteral("PLATZ1"));
    Verbinden(Stapel, Server.Port());
    Stapel.Zaehlen();
    EXPECT_EQ(Stapel.Senden(), 0);
    EXPECT_TRUE(Stapel.Rot);
    EXPECT_EQ(Status.last(), "Fertig! 0 von 3 Mails wurden versendet.");
    // One message for each mail: an unreadable file does not end the run, unlike a failed
    // connection.
    ASSERT_EQ(MsgTexts().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MsgTexts()[i], QStringLiteral("BELEG-Mail mit Betreff \"Unlesbar %1\"\rkann nicht gesendet werden: "
                                                "Die Anlage ").arg(i + 1) + Unlesbar[i] +
                                     QStringLiteral(" kann nicht gelesen werden.\rDie Mail bleibt solange auf dem Stapel!"));
    EXPECT_TRUE(Server.Messages(1, 1500).isEmpty());
    EXPECT_EQ(Werte(QStringLiteral("Stapel")), (QStringList{"1/1:True", "2/1:True", "3/1:True"}));
}

TEST_F(MailStackTest, AFailedConnectionStopsTheRunRedAndLeavesEveryMailStacked)
{
    Stapeln(1, "TEXT", QStringLiteral("a@example.org"), QStringLiteral("T1"));
    Stapeln(2, "PATINFO", QStringLiteral("b@example.org"), QStringLiteral("P1"));
    // Listening on port 0 makes the system choose an unused port. Once it is closed again nobody
    // answers there, so the connection is refused at once.
    QTcpServer Frei;
    Frei.listen(QHostAddress::LocalHost, 0);
    const int Port = Frei.serverPort();
    Frei.close();
    TMailStapel Stapel(&Session, QStringLiteral("PLATZ1"));
    Verbinden(Stapel, Port);
    Stapel.Zaehlen();
    // The two mails are of different kinds, so a run that went on to the next kind would show a
    // second message below.
    EXPECT_EQ(Stapel.Senden(), 0);
    EXPECT_TRUE(Stapel.Rot);
    EXPECT_EQ(Status.last(), "Sendevorgang abgebrochen!");
    // One message: the second kind is not tried.
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts()[0].startsWith("Die Verbindung zum SMTP-Server \"127.0.0.1\" ist fehlgeschlagen!"));
    EXPECT_EQ(Werte(QStringLiteral("Stapel")), (QStringList{"1/1:True", "2/1:True"}));
}

// The client's own reason for a refused connection never reached the user,
// who was sent to check the server's spelling instead.
TEST_F(MailStackTest, ARefusedConnectionNamesTheClientsReason)
{
    Stapeln(1, "TEXT", QStringLiteral("a@example.org"), QStringLiteral("T1"));
    AioSmtpServer Ohne;  // no STARTTLS: the login would cross in clear
    AioSmtpServer::Options Klartext;
    Klartext.User = QStringLiteral("praxis");
    Klartext.Password = QStringLiteral("geheim");
    Klartext.PlainAuth = true;
    ASSERT_TRUE(Ohne.Start(Klartext));
    // It must live until the loop is over: the system completes the connection for a listening
    // socket, even though the test never takes it up.
    QTcpServer Stumm;  // accepts, never greets
    ASSERT_TRUE(Stumm.listen(QHostAddress::LocalHost, 0));
    struct Fall {
        const char* Name;
        int Port;
        const char* Grund;
    };
    // The two cases fail at different stages: the first server answers but offers no encryption
    // for the login, the second never says a word.
    const Fall Faelle[] = {
        {"login without encryption", Ohne.Port(), "Grund: Anmeldung abgelehnt: Die Verbindung ist nicht verschlüsselt.\r"},
        {"silent server", int(Stumm.serverPort()),
         "Grund: Zeitüberschreitung: Der Server hat nicht rechtzeitig geantwortet.\r"},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // Messages add up over both cases, so each case counts from where the one before ended.
        const qsizetype Vorher = MsgTexts().size();
        TMailStapel Stapel(&Session, QStringLiteral("PLATZ1"));
        // This does not use ZumServer because plain login must be forbidden here; that is what
        // makes the first server's case fail.
        Stapel.ConfigureMailClient = [Port = F.Port](TKalvorMail& M) {
            M.SMTPBez.clear();
            M.SMTPPort = Port;
            M.AllowPlainAuth = false;
            M.SMTPAuthentifizierung = TAuthentTypes::Login;
            M.SMTPUser = QStringLiteral("praxis");
            M.SMTPPass = QStringLiteral("geheim");
            // The silent server's case ends only through this timeout, so a small value keeps the
            // test short.
            M.Timeout = 1;
        };
        Stapel.Zaehlen();
        EXPECT_EQ(Stapel.Senden(), 0);
        EXPECT_TRUE(Stapel.Rot);
        ASSERT_EQ(MsgTexts().size(), Vorher + 1);
        // Only the beginning is compared, up to and including the reason; what the message says
        // after it may change freely.
        EXPECT_TRUE(MsgTexts().last().startsWith(QStringLiteral("Die Verbindung zum SMTP-Server \"127.0.0.1\" ist "
                                                                "fehlgeschlagen!\r") + QString::fromUtf8(F.Grund)))
            << MsgTexts().last().toStdString();
    }
    // The row outlived both cases, which is also why the second case had a mail to send.
    EXPECT_EQ(Werte(QStringLiteral("Stapel")), QStringList{"1/1:True"});
}

// The run lets events through, so a second click on "Senden" (or F4) used to
// start a second run inside the first, which then sent with a destroyed
// client; "Stapel löschen" took away mails the run was still sending.
TEST_F(MailStackTest, WhileTheStackSendsNothingCanStartDeleteOrChangeItButAbbrechen)
{
    Stapeln(1, "TEXT", QStringLiteral("a@example.org"), QStringLiteral("T1"));
    Stapeln(2, "TEXT", QStringLiteral("b@example.org"), QStringLiteral("T2"));
    Stapeln(3, "BELEG", QStringLiteral("c@example.org"), QStringLiteral("B1"));
    SmtpSink Server;
    ASSERT_TRUE(Server.Start({}, Abgelehnt));
    // The dialog is created after the rows because it counts the stack itself when it opens.
    TdlgMailStapel Dlg(&Session);
    Dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dlg));
    ZumServer(Dlg.Stapel, Server.Port());
    // The dialog's own callback is kept and called from the new one; without it the label would no
    // longer follow the run.
    const auto Anzeige = Dlg.Stapel.Status;
    QStringList Bedienbar;
    // Limits the attempts to one round. The callback is called again for later texts, and the
    // clicks below must not start over each time.
    bool Versucht = false;
    Dlg.Stapel.Status = [&](const QString& Text) {
        Anzeige(Text);
        // This text appears while the first mail is under way, so the clicks fall into the middle
        // of a run with mails still to come.
        if (Versucht || !Text.startsWith(QStringLiteral("TEXT-Mail 1 von 2")))
            return;
        Versucht = true;
        // Collects the captions of the controls that can still be used; the expected result is the
        // cancel button alone.
        for (QWidget* W : std::initializer_list<QWidget*>{Dlg.btnSenden, Dlg.btnStapelLoeschen, Dlg.chbText,
                                                          Dlg.chbBeleg, Dlg.btnAbbrechen})
            if (W->isEnabled())
                Bedienbar << qobject_cast<QAbstractButton*>(W)->text();
        QTest::mouseClick(Dlg.btnSenden, Qt::LeftButton);
        QTest::keyClick(&Dlg, Qt::Key_F4);
        QTest::mouseClick(Dlg.btnStapelLoeschen, Qt::LeftButton);
        QTest::mouseClick(Dlg.chbBeleg, Qt::LeftButton);
        // The direct call bypasses the disabled button, so here the refusal must come from the
        // handler or the run itself.
        Dlg.btnSendenClick();   // refused by the run in progress as well
    };
    // The click returns only when the whole run is over, since sending happens inside its handler.
    // The checks below therefore see the final state.
    QTest::mouseClick(Dlg.btnSenden, Qt::LeftButton);
    EXPECT_TRUE(Versucht);
    EXPECT_EQ(Bedienbar, QStringList{QStringLiteral("Abbrechen")});
    EXPECT_EQ(Dlg.lblStatus->text(), "Fertig! 3 von 3 Mails wurden versendet.");
    EXPECT_FALSE(Dlg.StatusRot());
    const QList<QJsonObject> Post = Server.Messages(3);
    QStringList Betreffe;
    for (const QJsonObject& M : Post)
        Betreffe << M["subject"].toString();
    EXPECT_EQ(Betreffe, (QStringList{"T1", "T2", "B1"}));
    // The first argument is no upper limit: asking for 0 still returns everything received, so a
    // doubled mail would show as a fourth.
    EXPECT_EQ(Server.Messages(0, 0).size(), 3) << "a mail went out twice";
    EXPECT_EQ(Werte(QStringLiteral("Stapel")), (QStringList{"1/1:False", "2/1:False", "3/1:False"}));
    // The removal asks before it deletes; that no such question appears in the messages shows that
    // the click had no effect.
    EXPECT_FALSE(MsgTexts().join(QLatin1Char('|')).contains(QStringLiteral("entfernen")));
    EXPECT_TRUE(Dlg.chbText->isEnabled());   // the stack is the user's again
}

// After a clean run the dialog showed the counts it had before: "Senden"
// stayed on, and a second click sent nothing and reported "Fertig! 0 von 3
// Mails wurden versendet." in red, as if every mail had failed. One mail is
// counted in the singular.
TEST_F(MailStackTest, AfterACleanRunTheCountsShowWhatIsLeftAndASecondClickReportsNoFailure)
{
    Stapeln(1, "TEXT", QStringLiteral("a@example.org"), QStringLiteral("T1"));
    Stapeln(2, "TEXT", QStringLiteral("b@example.org"), QStringLiteral("T2"));
    Stapeln(3, "BELEG", QStringLiteral("c@example.org"), QStringLiteral("B1"));
    SmtpSink Server;
    ASSERT_TRUE(Server.Start({}, Abgelehnt));
    TdlgMailStapel Dlg(&Session);
    Dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dlg));
    ZumServer(Dlg.Stapel, Server.Port());
    EXPECT_EQ(Dlg.lblStatus->text(), "3 zu sendende Mails gefunden");
    // The click is aimed at the small box at the left edge. A check box reacts only on its box and
    // text, and the middle of a wide widget may lie beyond both.
    QTest::mouseClick(Dlg.chbText, Qt::LeftButton, {}, QPoint(6, Dlg.chbText->height() / 2));
    // Unticking TEXT takes its two mails out of the sum and leaves the one BELEG mail.
    EXPECT_EQ(Dlg.lblStatus->text(), "1 zu sendende Mail gefunden");
    // Ticked again, so that the run covers all three mails.
    QTest::mouseClick(Dlg.chbText, Qt::LeftButton, {}, QPoint(6, Dlg.chbText->height() / 2));

    QTest::mouseClick(Dlg.btnSenden, Qt::LeftButton);
    EXPECT_EQ(Dlg.lblStatus->text(), "Fertig! 3 von 3 Mails wurden versendet.");
    ASSERT_EQ(Server.Messages(3).size(), 3);
    // Every kind is checked, also those that had no mail from the start: after the run none may
    // show a count or a tick.
    for (size_t Art = 0; Art < StapelArtAnzahl; ++Art) {
        SCOPED_TRACE(Art);
        EXPECT_EQ(Dlg.Anzahlen[Art]->text(), "0");
        EXPECT_FALSE(Dlg.Boxen[Art]->isChecked());
    }
    EXPECT_FALSE(Dlg.btnSenden->isEnabled());
    EXPECT_FALSE(Dlg.btnStapelLoeschen->isEnabled());

    // Mouse and key are separate ways to the same action, so both are tried with nothing left to
    // send.
    QTest::mouseClick(Dlg.btnSenden, Qt::LeftButton);
    QTest::keyClick(&Dlg, Qt::Key_F4);
    // The text of the finished run must stand; a second run would have replaced it with a count of
    // 0.
    EXPECT_EQ(Dlg.lblStatus->text(), "Fertig! 3 von 3 Mails wurden versendet.");
    EXPECT_FALSE(Dlg.StatusRot());
    EXPECT_EQ(Server.Messages(0, 0).size(), 3);
}

// A kind unticked to hold it back came back ticked after a run, and the next
// "Senden" sent what the user had held back.
TEST_F(MailStackTest, AKindHeldBackStaysUntickedAfterARunAndIsSentOnlyWhenTickedAgain)
{
    Stapeln(1, "TEXT", QStringLiteral("a@example.org"), QStringLiteral("T1"));
    Stapeln(2, "BELEG", QStringLiteral("b@example.org"), QStringLiteral("B1"));
    SmtpSink Server;
    ASSERT_TRUE(Server.Start({}, Abgelehnt));
    TdlgMailStapel Dlg(&Session);
    Dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dlg));
    ZumServer(Dlg.Stapel, Server.Port());
    const QPoint Kaestchen(6, Dlg.chbBeleg->height() / 2);
    // BELEG is held back while TEXT stays ticked, so the run has one mail to send and one to leave
    // alone.
    QTest::mouseClick(Dlg.chbBeleg, Qt::LeftButton, {}, Kaestchen);
    ASSERT_FALSE(Dlg.chbBeleg->isChecked());

    QTest::mouseClick(Dlg.btnSenden, Qt::LeftButton);
    // The total counts only the chosen kinds, so it is 1 of 1 and not 1 of 2.
    EXPECT_EQ(Dlg.lblStatus->text(), "Fertig! 1 von 1 Mails wurden versendet.");
    EXPECT_FALSE(Dlg.chbBeleg->isChecked());
    // The held-back mail is still counted in its row; place 1 belongs to BELEG.
    EXPECT_EQ(Dlg.Anzahlen[1]->text(), "1");
    // A stacked mail alone does not enable sending: some kind that has mails must also be ticked.
    EXPECT_FALSE(Dlg.btnSenden->isEnabled());
    QTest::mouseClick(Dlg.btnSenden, Qt::LeftButton);
    QTest::keyClick(&Dlg, Qt::Key_F4);
    EXPECT_EQ(Server.Messages(1).size(), 1);
    EXPECT_EQ(Server.Messages(0, 0).size(), 1);
    EXPECT_EQ(Werte(QStringLiteral("Stapel")), (QStringList{"1/1:False", "2/1:True"}));

    // Ticking the kind again is the user's decision to send it, and this brings the button back.
    QTest::mouseClick(Dlg.chbBeleg, Qt::LeftButton, {}, Kaestchen);
    EXPECT_EQ(Dlg.lblStatus->text(), "1 zu sendende Mail gefunden");
    QTest::mouseClick(Dlg.btnSenden, Qt::LeftButton);
    const QList<QJsonObject> Post = Server.Messages(2);
    ASSERT_EQ(Post.size(), 2);
    // The server has kept the first run's mail at place 0, so the new one is at place 1.
    EXPECT_EQ(Post[1]["subject"].toString(), "B1");
    EXPECT_EQ(Werte(QStringLiteral("Stapel")), (QStringList{"1/1:False", "2/1:False"}));
}

// Before, a failure while the stack was sent (here a stacked row held at
// another station when it was to leave the stack) left "Senden", the kinds
// and the removal disabled for good. Now the stack is the user's again and
// the status is red; the row stays on the stack.
TEST_F(MailStackTest, AFailureWhileSendingGivesTheStackBackToTheUser)
{
    Stapeln(1, "TEXT", QStringLiteral("a@example.org"), QStringLiteral("T1"));
    SmtpSink Server;
    ASSERT_TRUE(Server.Start({}, Abgelehnt));
    TdlgMailStapel Dlg(&Session);
    Dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dlg));
    ZumServer(Dlg.Stapel, Server.Port());
    {
        // Holds the row with the subject T1 as another station would, so the run cannot change it.
        HeldRow AndereStation;
        ASSERT_TRUE(AndereStation.Hold(HeldRow::FolderOf(QStringLiteral("Daruze"), &Session), QStringLiteral("EMail.DB"),
                                       QStringLiteral("Betreff"), {QStringLiteral("T1")}, &Session))
            << AndereStation.Error().toStdString();
        QTest::mouseClick(Dlg.btnSenden, Qt::LeftButton);
        ASSERT_FALSE(MsgTexts().isEmpty());
        EXPECT_TRUE(MsgTexts().last().contains(QStringLiteral("von einem anderen Benutzer bearbeitet")))
            << MsgTexts().last().toStdString();
        // The controls are checked while the row is still held: the dialog must recover from the
        // failure itself and not through the lock going away.
        EXPECT_TRUE(Dlg.btnSenden->isEnabled());
        EXPECT_TRUE(Dlg.btnStapelLoeschen->isEnabled());
        EXPECT_TRUE(Dlg.chbText->isEnabled());
        EXPECT_TRUE(Dlg.StatusRot());
        // A broken run must not be reported with the closing text of a completed one.
        EXPECT_FALSE(Dlg.lblStatus->text().startsWith(QStringLiteral("Fertig")));
        // The lock is given up before the rows are read below.
        AndereStation.Release();
    }
    EXPECT_EQ(Werte(QStringLiteral("Stapel")), QStringList{"1/1:True"});
}

struct TAbbruchFall {
    // The button that answers the question; it also serves as the name of the test instance.
    const char* Antwort;
    QStringList Gesendet;   // subjects that reached the server
    QStringList Stapel;     // the rows' Stapel afterwards
    int Ergebnis;           // the dialog's modal result
};
// GoogleTest finds this function by its name and the argument's namespace, and uses it to print
// the case. Without it a failure would show the raw bytes of the struct.
void PrintTo(const TAbbruchFall& Fall, std::ostream* Out)
{
    *Out << Fall.Antwort;
}
// The parameter comes in through WithParamInterface because the fixture is already a test class;
// TestWithParam would bring in a second copy of that base.
class MailStackAbbruch : public MailStackTest, public testing::WithParamInterface<TAbbruchFall> {};

// "Abbrechen" while the stack is sent asks first: Yes stops before the next
// mail and closes the dialog, leaving the rest stacked; No lets the run
// finish as if nothing had been clicked.
TEST_P(MailStackAbbruch, AbbrechenWhileSendingAsksAndOnlyYesStopsTheRun)
{
    const TAbbruchFall& C = GetParam();
    Stapeln(1, "TEXT", QStringLiteral("a@example.org"), QStringLiteral("T1"));
    Stapeln(2, "TEXT", QStringLiteral("b@example.org"), QStringLiteral("T2"));
    Stapeln(3, "BELEG", QStringLiteral("c@example.org"), QStringLiteral("B1"));
    SmtpSink Server;
    ASSERT_TRUE(Server.Start({}, Abgelehnt));
    TdlgMailStapel Dlg(&Session);
    Dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dlg));
    ZumServer(Dlg.Stapel, Server.Port());
    const auto Anzeige = Dlg.Stapel.Status;
    // One click is enough: after "No" the run goes on and calls this callback again, which must
    // not ask a second time.
    bool Geklickt = false;
    Dlg.Stapel.Status = [&](const QString& Text) {
        Anzeige(Text);
        if (Geklickt || !Text.startsWith(QStringLiteral("TEXT-Mail 1 von 2")))
            return;
        Geklickt = true;
        // The answer has to be prepared before the click, because the question opens and waits
        // within it.
        ExpectQuestion(QString::fromLatin1(C.Antwort), QStringLiteral("Stapelversand wirklich abbrechen"));
        QTest::mouseClick(Dlg.btnAbbrechen, Qt::LeftButton);
    };
    QTest::mouseClick(Dlg.btnSenden, Qt::LeftButton);
    ASSERT_TRUE(Geklickt);
    // "Yes" closes the dialog as cancelled. After "No" the result stays at none, so the finished
    // run leaves the dialog open.
    EXPECT_EQ(Dlg.ModalResult(), C.Ergebnis);
    QStringList Betreffe;
    for (const QJsonObject& M : Server.Messages(int(C.Gesendet.size())))
        Betreffe << M["subject"].toString();
    EXPECT_EQ(Betreffe, C.Gesendet);
    // Waits a little and looks again, so that a mail sent after the answer would still be noticed.
    EXPECT_EQ(Server.Messages(0, 500).size(), C.Gesendet.size()) << "a mail went out after Yes";
    EXPECT_EQ(Werte(QStringLiteral("Stapel")), C.Stapel);
    EXPECT_EQ(MsgTexts(), QStringList{"Möchten Sie den Stapelversand wirklich abbrechen ?"});
}

// The click falls into the first mail, which is still completed: with "Yes" T1 has arrived and its
// row is off the stack, while rows 2 and 3 remain. The last argument names the instances after the
// answers, which must therefore be unique.
INSTANTIATE_TEST_SUITE_P(
    Antworten, MailStackAbbruch,
    testing::Values(TAbbruchFall{"Yes", {"T1"}, {"1/1:False", "2/1:True", "3/1:True"}, mrCancel},
                    TAbbruchFall{"No", {"T1", "T2", "B1"}, {"1/1:False", "2/1:False", "3/1:False"}, mrNone}),
    [](const auto& Info) { return std::string(Info.param.Antwort); });

TEST_F(MailStackTest, RemovingTakesOnlyTheChosenKindsOffTheStack)
{
    Stapeln(1, "TEXT", QStringLiteral("a@example.org"), QStringLiteral("T1"));
    Stapeln(2, "AUFTRAG", QStringLiteral("b@example.org"), QStringLiteral("A1"));
    Stapeln(3, "AUFTRAG", QStringLiteral("c@example.org"), QStringLiteral("A2"));
    TMailStapel Stapel(&Session, QStringLiteral("PLATZ1"));
    Stapel.Zaehlen();
    // TEXT is unticked after counting, because counting sets the choice itself. Its mail stays
    // counted but no longer belongs to the sum.
    Stapel.Gewaehlt[0] = false;
    EXPECT_EQ(Stapel.Summe(), 2);
    // The result is the number of rows taken off, here the two AUFTRAG mails.
    EXPECT_EQ(Stapel.Entfernen(), 2);
    // The counts are up to date after the removal without another call of Zaehlen.
    EXPECT_EQ(Stapel.Anzahl, (std::array<int, StapelArtAnzahl>{1, 0, 0, 0, 0}));
    // The rows themselves remain in the table; only their Stapel flag is cleared.
    EXPECT_EQ(Werte(QStringLiteral("Stapel")), (QStringList{"1/1:True", "2/1:False", "3/1:False"}));
    // Places not listed in the braces become false as well, so no kind is chosen. The sum is then
    // 0 although a TEXT mail is still on the stack.
    Stapel.Gewaehlt = {false, false, false, false};
    EXPECT_EQ(Stapel.Summe(), 0);
}

}  // namespace
