// The mail composer form in PrintReport's send mode: the send step prepares
// it, the user works in it, and the dispatch sends what it holds to aiosmtpd
// or stacks it.
#include "core/MailComposer.h"
#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "patients/Mailbox.h"
#include "patients/TdlgMailStapel.h"
#include "patients/TfrmMail.h"
#include "patients/TfrmVerbindung.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/TIniFile.h"
#include "tests/core/MailDispatchFixture.h"
#include "tests/programsupport/HostFixture.h"
#include "tests/programsupport/SchemaTables.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Sends documents through the composer form the way PrintReport does and checks what reaches a
// local mail server, the mail log and the stack. Send blocks until the composer closes, so a test
// first hands ImKomposer the steps to carry out in the form and then starts the send. A send that
// must fail uses a closed port, and one that must arrive uses the port of an SmtpSink. Later tests
// follow the logged mails on through the stack dialog and the mail box, where the same log rows
// decide what waits and what counts as sent.
const QString Kalkulation = QStringLiteral("Laborkalkulation vom 14.03.2025. Patient: Erika Muster");
// The question is answered from the script by its exact wording, so the line break and every
// letter have to match what the form shows.
const QString Verwerfen = QStringLiteral("Die Mail wurde noch nicht versandt.\rSoll sie verworfen werden?");
constexpr int ClosedPort = 1;

// Extends the dispatch fixture by the tables, the database and the factory that the real composer
// form needs.
class ComposerSendTest : public MailDispatchTest {
protected:
    void SetUp() override
    {
        MailDispatchTest::SetUp();
        CreateSchemaTables(*Db, {QStringLiteral("ADRESSEN.DB"), QStringLiteral("FLOSKEL.DB"),
                                 QStringLiteral("DKOZEIL.DB"), QStringLiteral("DKOZUS.DB")});
        // The form opens its tables on the program's own session.
        Daruze.SetDatabaseName(QStringLiteral("Daruze"));
        Daruze.SetDirectory(Tree.DataDir());
        Daruze.Open();
        // Makes the send step open the real form; everything the tests do afterwards goes through
        // its own controls.
        SetMailComposerFactory([] { return NeuerMailKomposer(nullptr); });
    }

    void TearDown() override
    {
        // The timer goes first, so that it cannot fire into a fixture being taken down; the
        // database is closed before the base class clears up what lies beneath it.
        Wache.reset();
        Daruze.Close();
        MailDispatchTest::TearDown();
    }

    // Runs Act in the composer as soon as it is shown.
    void ImKomposer(std::function<void(TfrmMail&)> Act)
    {
        // A new timer replaces the one from an earlier call, so only the latest steps are waiting.
        Wache = std::make_unique<QTimer>();
        Wache->setInterval(5);
        // Act is copied into the handler because it runs later, inside Send. What a test's own
        // lambda captures by reference must therefore outlive that Send.
        QObject::connect(Wache.get(), &QTimer::timeout, [this, Act] {
            // The form is created inside the send step and no test holds a pointer to it, so it is
            // looked for among the open windows.
            for (QWidget* W : QApplication::topLevelWidgets())
                if (auto* F = dynamic_cast<TfrmMail*>(W); F && F->isVisible()) {
                    // Stopped before the steps run: a click in them may process events, and
                    // another tick would start the same steps again.
                    Wache->stop();
                    Act(*F);
                    return;
                }
        });
        Wache->start();
    }

    // Belongs to the default session, on which the form looks for its tables.
    TDatabase Daruze{&TSession::Default()};
    std::unique_ptr<QTimer> Wache;
};

TEST_F(ComposerSendTest, ADocumentMailedAsPdfArrivesWithTheComposersSubject)
{
    InstallReport();
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());
    Mail.SMTPPort = Sink.Port();
    QString Betreff, Von;
    int Hilfe = 0, Art = -1;
    ImKomposer([&](TfrmMail& F) {
        // The form's values are copied out while it is open, since the checks run only after Send
        // has returned.
        Betreff = F.edBetreff->text();
        Von = F.edVon->text();
        Hilfe = F.HelpContext;
        Art = F.rgrAnhangTyp->currentIndex();
        F.edAn->setText(QStringLiteral("labor@x.test"));
        F.edBetreff->setText(Betreff + QStringLiteral(" (eilig)"));
        F.btnMail->click();
    });
    ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 0));
    EXPECT_EQ(Betreff, Kalkulation);
    EXPECT_EQ(Von, "praxis@x.test");
    EXPECT_EQ(Hilfe, 44);
    // The choice at index 1 is the PDF attachment, selected without any action by the test.
    EXPECT_EQ(Art, 1);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(MailStapeln);

    const QList<QJsonObject> Got = Sink.Messages(1);
    ASSERT_EQ(Got.size(), 1);
    EXPECT_EQ(Got[0].value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QStringLiteral("labor@x.test")});
    EXPECT_EQ(Got[0].value(QStringLiteral("subject")).toString(), Kalkulation + QStringLiteral(" (eilig)"));
    const QJsonArray Files = Got[0].value(QStringLiteral("attachments")).toArray();
    ASSERT_EQ(Files.size(), 1);
    // The attachment keeps the report's name with a new ending: "liste.rpt" arrives as
    // "liste.pdf".
    EXPECT_EQ(Files[0].toObject().value(QStringLiteral("name")).toString(), "liste.pdf");
    const QByteArray Pdf = QByteArray::fromBase64(Files[0].toObject().value(QStringLiteral("data")).toString().toLatin1());
    EXPECT_TRUE(Pdf.startsWith("%PDF-")) << Pdf.left(16).toStdString();

    const QList<QJsonObject> Rows = LogRows();
    ASSERT_EQ(Rows.size(), 1);
    EXPECT_EQ(Rows[0].value(QStringLiteral("Betreff")).toString(), Kalkulation + QStringLiteral(" (eilig)"));
    // A mail sent directly is logged with 0 here, so the stack does not pick it up and send it
    // again.
    EXPECT_EQ(Rows[0].value(QStringLiteral("Stapel")).toVariant().toInt(), 0);
}

TEST_F(ComposerSendTest, AblageLogsTheMailAsStackedAndSendsNothingWhileAbbruchDoesNeither)
{
    InstallReport();
    Mail.SMTPPort = ClosedPort;   // a send that tried to connect would fail here
    ImKomposer([](TfrmMail& F) {
        F.edAn->setText(QStringLiteral("labor@x.test"));
        F.btnStapel->click();
    });
    // Putting the mail on the stack counts as success for the caller, although nothing has left
    // yet.
    ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 4));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    // The wish to stack must not outlive this document, or the next one would be stacked unasked.
    EXPECT_FALSE(MailStapeln);
    QList<QJsonObject> Rows = LogRows();
    ASSERT_EQ(Rows.size(), 1);
    EXPECT_EQ(Rows[0].value(QStringLiteral("Stapel")).toVariant().toInt(), 1);
    EXPECT_EQ(Rows[0].value(QStringLiteral("Pfad")).toString(), "PATINFO");
    EXPECT_EQ(Rows[0].value(QStringLiteral("An")).toString(), "labor@x.test");

    ImKomposer([](TfrmMail& F) {
        F.edAn->setText(QStringLiteral("labor@x.test"));
        F.btnAbbruch->click();
    });
    // Queued before Send, because the question appears while Send is still running.
    ASSERT_TRUE(Answers.Add(QStringLiteral("Yes\t") + Verwerfen));
    EXPECT_FALSE(Send(QStringLiteral("liste.rpt"), 4));
    EXPECT_TRUE(SendeModus.LaufAbgebrochen());
    // Still only the row from the stacked mail; the one dropped leaves no trace in the log.
    EXPECT_EQ(LogRows().size(), 1);
    EXPECT_EQ(Messages(), QStringList{Verwerfen});
}

// A send that failed released the composer, and the recipients, subject and
// message typed were gone; the contact log was written before the send, so a
// mail that never left was logged as a contact, and after "Abbruch" too.
TEST_F(ComposerSendTest, AFailedSendKeepsTheComposerWithWhatWasTypedAndOnlyAMailThatLeftIsAContact)
{
    InstallReport();
    {
        // The block releases this table before the composer works with the same file.
        TTable Adressen(&TSession::Default());
        Adressen.SetDatabaseName(QStringLiteral("Daruze"));
        Adressen.SetTableName(QStringLiteral("ADRESSEN.DB"));
        Adressen.Open();
        Adressen.Append();
        Adressen.FieldByName(QStringLiteral("Typ")).SetAsInteger(16);
        Adressen.FieldByName(QStringLiteral("Nummer")).SetAsString(QStringLiteral("P1"));
        // The same address that is later typed as the recipient.
        Adressen.FieldByName(QStringLiteral("Mail")).SetAsString(QStringLiteral("anna@x.test"));
        Adressen.Post();
    }
    // Opens the contact table afresh for each count, so the number shows its present content and
    // no cursor stays open between calls.
    auto Kontakte = [] {
        TTable T(&TSession::Default());
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("DKOZEIL.DB"));
        T.Open();
        return T.RecordCount();
    };
    const QString KontaktFrage = QStringLiteral("Soll der Mailinhalt auch als Kontakt gespeichert werden?");
    // Only the beginning is compared, because the rest of the text depends on the connection that
    // failed.
    const QString Fehler = QStringLiteral("Die Mail konnte nicht versandt werden. Der Fehler lautet: \r\rVerbindung zu");
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());

    // What the composer shows right after the failed send. The starting values differ from the
    // expected ones, so the checks also fail if the steps in the form never ran.
    struct Stand {
        bool Offen = false;
        QString An, Betreff, Nachricht;
        QStringList Meldungen;
        int Kontakte = -1;
    };
    // Types through focus and keys as a user would, so the form's own reactions to input take part
    // in the test.
    auto Tippen = [](TfrmMail& F) {
        QTest::mouseClick(F.btnNachricht, Qt::LeftButton);
        F.edAn->setFocus();
        QTest::keyClicks(F.edAn, QStringLiteral("anna@x.test"));
        F.edBetreff->setFocus();
        QTest::keyClicks(F.edBetreff, QStringLiteral("Angebot"));
        F.memNachricht->setFocus();
        QTest::keyClicks(F.memNachricht, QStringLiteral("Wie besprochen"));
    };
    // The dropped mail comes first and must leave no contact and no log row, so the single ones
    // found after the second round belong to the mail that was sent.
    for (const bool Nochmals : {false, true}) {
        SCOPED_TRACE(Nochmals ? "sent again" : "left with Abbruch");
        // Starts the round with an empty script and message list; the count of two messages below
        // holds for one round.
        Answers.Reset();
        SendeModus = true;   // a new document to mail
        Mail.SMTPPort = ClosedPort;
        Stand Nach;
        ImKomposer([&](TfrmMail& F) {
            Tippen(F);
            QTest::mouseClick(F.btnMail, Qt::LeftButton);
            // Taken between the two clicks: afterwards the second attempt or the cancel changes
            // the form, the messages and the contacts.
            Nach = {F.isVisible(), F.edAn->text(), F.edBetreff->text(), F.Nachricht(), Messages(), Kontakte()};
            if (Nochmals) {
                Mail.SMTPPort = Sink.Port();
                // The answer is added only after the failed attempt, which must not have asked
                // about a contact at all.
                ASSERT_TRUE(Answers.Add(QStringLiteral("Yes\t") + KontaktFrage));
                QTest::mouseClick(F.btnMail, Qt::LeftButton);
            } else {
                ASSERT_TRUE(Answers.Add(QStringLiteral("Yes\t") + Verwerfen));
                QTest::mouseClick(F.btnAbbruch, Qt::LeftButton);
            }
        });
        // True only in the round where the mail went out in the end.
        EXPECT_EQ(Send(QStringLiteral("liste.rpt"), 0), Nochmals);
        EXPECT_TRUE(Nach.Offen);
        EXPECT_EQ(Nach.An, "anna@x.test");
        EXPECT_EQ(Nach.Betreff, "Angebot");
        EXPECT_EQ(Nach.Nachricht, "Wie besprochen");
        ASSERT_EQ(Nach.Meldungen.size(), 1) << Nach.Meldungen.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(Nach.Meldungen[0].startsWith(Fehler)) << Nach.Meldungen[0].toStdString();
        EXPECT_EQ(Nach.Kontakte, 0);
        EXPECT_TRUE(Answers.Remaining().isEmpty());
        // One error and one question in either round; the question is about the contact after the
        // send and about dropping the mail after the cancel.
        EXPECT_EQ(Messages().size(), 2) << Messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(Messages().value(1).contains(Nochmals ? KontaktFrage : Verwerfen));
        EXPECT_EQ(Kontakte(), Nochmals ? 1 : 0);
        EXPECT_EQ(LogRows().size(), Nochmals ? 1 : 0);
    }
    // Two rounds with three attempts in all bring exactly one mail to the server.
    const QList<QJsonObject> Got = Sink.Messages(1);
    ASSERT_EQ(Got.size(), 1);
    EXPECT_EQ(Got[0].value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QStringLiteral("anna@x.test")});
    EXPECT_EQ(Got[0].value(QStringLiteral("subject")).toString(), "Angebot");
    const QList<QJsonObject> Rows = LogRows();
    ASSERT_EQ(Rows.size(), 1);
    // Logged as plain text because the mail went out as a message without the document; the same
    // kind of document with a PDF is logged as "BELEG" in the stack test below.
    EXPECT_EQ(Rows[0].value(QStringLiteral("Pfad")).toString(), "TEXT");
    EXPECT_EQ(Rows[0].value(QStringLiteral("Nachricht")).toString(), "Wie besprochen");
}

// The order container is renamed for the send; a send that failed gives it
// back under the name its export wrote. Deleted instead, "Senden" once more in
// the composer still open found no order file and the order never went.
TEST_F(ComposerSendTest, AnOrderMailThatFailedGoesOutWithItsOrderFileWhenSentAgainFromTheOpenComposer)
{
    const QString Folder = Tree.Path(QStringLiteral("auftrag"));
    QDir().mkpath(Folder);
    {
        TIniFile Kalvor(KalvorIniFileName());
        // The order folder is read from the program's settings, so the test points the entry at a
        // folder of its own.
        Kalvor.WriteString(QStringLiteral("QUORBEL"), QStringLiteral("Auftrag"), Folder);
    }
    // The order file under the name its export gives it; its content is compared later to show
    // that the same data arrives.
    WriteFileBytes(Folder + QStringLiteral("/Auftrag.SVP"), "Auftragsdaten");
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());
    Mail.SMTPPort = ClosedPort;
    QStringList NachFehler;
    bool Offen = false;
    ImKomposer([&](TfrmMail& F) {
        F.rgrAnhangTyp->setFocus();
        // End selects the last attachment choice, the one with which the order file travels.
        QTest::keyClick(F.rgrAnhangTyp, Qt::Key_End);
        F.edAn->setFocus();
        QTest::keyClicks(F.edAn, QStringLiteral("labor@x.test"));
        QTest::mouseClick(F.btnMail, Qt::LeftButton);
        Offen = F.isVisible();
        // Listed between the two attempts, the only moment at which the file's return to its old
        // name can be seen.
        NachFehler = QDir(Folder).entryList(QDir::Files);
        Mail.SMTPPort = Sink.Port();
        QTest::mouseClick(F.btnMail, Qt::LeftButton);
        // A second send that failed as well leaves the composer open: the
        // user gives up and drops the mail, so that the run ends.
        if (F.isVisible()) {
            Answers.Add(QStringLiteral("Yes\t") + Verwerfen);
            QTest::mouseClick(F.btnAbbruch, Qt::LeftButton);
        }
    });
    ASSERT_TRUE(Send(QStringLiteral("LaborAuftrag.rpt"), 5)) << Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Offen);
    // Exactly this one file: neither a renamed copy nor an empty folder may remain after the
    // failure.
    EXPECT_EQ(NachFehler, QStringList{QStringLiteral("Auftrag.SVP")});
    ASSERT_EQ(Messages().size(), 1) << Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("Die Mail konnte nicht versandt werden."))) << Messages()[0].toStdString();

    const QList<QJsonObject> Got = Sink.Messages(1);
    ASSERT_EQ(Got.size(), 1);
    const QJsonArray Files = Got[0].value(QStringLiteral("attachments")).toArray();
    ASSERT_EQ(Files.size(), 1);
    // The recipient sees the name made for the send, not the one from the export.
    EXPECT_EQ(Files[0].toObject().value(QStringLiteral("name")).toString(), "Auftrag2025-12345678.SVP");
    EXPECT_EQ(QByteArray::fromBase64(Files[0].toObject().value(QStringLiteral("data")).toString().toLatin1()),
              QByteArray("Auftragsdaten"));
    // After success the file is kept and stays under its new name.
    EXPECT_EQ(QDir(Folder).entryList(QDir::Files), QStringList{QStringLiteral("Auftrag2025-12345678.SVP")});
    const QList<QJsonObject> Rows = LogRows();
    ASSERT_EQ(Rows.size(), 1);
    EXPECT_EQ(Rows[0].value(QStringLiteral("Pfad")).toString(), "AUFTRAG");
}

// Every kind the send choice can stack, put on the stack with "Ablage" in
// the composer. The purchase request and the declaration of consent were
// logged under a kind the stack did not serve: never listed, counted or sent.
TEST_F(ComposerSendTest, EveryKindTheSendChoiceStacksIsSentByTheMailStack)
{
    InstallReport({QStringLiteral("liste.rpt"), QStringLiteral("Anfrage1.rpt"), QStringLiteral("Anfrage2.rpt"),
                   QStringLiteral("EinvErkl.rpt")});
    Mail.SMTPPort = ClosedPort;   // stacking sends nothing
    // One document to stack: the report and kind passed to Send, the attachment chosen in the
    // form, and the kind the log must show.
    struct Fall {
        const char* Betreff;
        const char* Bericht;
        int Art;
        int Anhang;   // 0 message only, 1 PDF
        const char* Pfad;
    };
    const Fall Faelle[] = {
        {"Laborkalkulation", "liste.rpt", 0, 1, "BELEG"},
        {"Auftrag", "liste.rpt", 5, 1, "AUFTRAG"},
        {"Patienteninformation", "liste.rpt", 4, 1, "PATINFO"},
        {"Ankaufanfrage", "Anfrage1.rpt", 31, 1, "ANFRAGE_ERKLAERUNG"},
        {"Einverständniserklärung", "EinvErkl.rpt", 32, 1, "ANFRAGE_ERKLAERUNG"},
        {"Nur Text", "liste.rpt", 0, 0, "TEXT"},
    };
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Betreff);
        ImKomposer([&C](TfrmMail& F) {
            F.edAn->setText(QStringLiteral("labor@x.test"));
            F.rgrAnhangTyp->setCurrentIndex(C.Anhang);
            F.edBetreff->setText(QString::fromUtf8(C.Betreff));
            QTest::mouseClick(F.btnStapel, Qt::LeftButton);
        });
        // Each pass opens a new composer and leaves one row in the log, in the order of the table
        // above.
        ASSERT_TRUE(Send(QString::fromLatin1(C.Bericht), C.Art));
    }
    ASSERT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    QList<QJsonObject> Rows = LogRows();
    ASSERT_EQ(Rows.size(), 6);
    for (int i = 0; i < 6; ++i) {
        // The rows are read in the order they were stacked, so row i belongs to case i.
        EXPECT_EQ(Rows[i].value(QStringLiteral("Pfad")).toString(), QString::fromLatin1(Faelle[i].Pfad));
        EXPECT_EQ(Rows[i].value(QStringLiteral("Stapel")).toVariant().toInt(), 1);
        // Waiting, not sent.
        EXPECT_EQ(Rows[i].value(QStringLiteral("Versand")).toVariant().toInt(), 0);
    }

    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());
    TdlgMailStapel Dlg(&TSession::Default());
    // Copied into a plain number, so the hook can keep it by value.
    const int Port = Sink.Port();
    // Directs the stack's own mail client to the test server; the program's settings still name
    // the closed port.
    Dlg.Stapel.ConfigureMailClient = [Port](TKalvorMail& M) {
        M.SMTPBez.clear();
        M.SMTPPort = Port;
        M.Timeout = 10;
    };
    Dlg.show();
    EXPECT_EQ(Dlg.lblStatus->text(), "6 zu sendende Mails gefunden");
    QStringList Anzahlen;
    for (QLineEdit* E : Dlg.Anzahlen)
        Anzahlen << E->text();
    // Five groups for six mails: the last one holds both the purchase request and the declaration
    // of consent, so 1+1+1+1+2 makes 6.
    EXPECT_EQ(Anzahlen, (QStringList{"1", "1", "1", "1", "2"}));
    EXPECT_TRUE(Dlg.chbAnfrage->isChecked());
    QTest::mouseClick(Dlg.btnSenden, Qt::LeftButton);
    // Both numbers matter: six found and six sent, with none left out on the way.
    EXPECT_EQ(Dlg.lblStatus->text(), "Fertig! 6 von 6 Mails wurden versendet.");
    EXPECT_FALSE(Dlg.StatusRot());

    const QList<QJsonObject> Got = Sink.Messages(6);
    ASSERT_EQ(Got.size(), 6);
    // Keyed by the subject, which differs in each case, so the order of arrival does not matter.
    QMap<QString, int> Anlagen;
    for (const QJsonObject& M : Got)
        Anlagen[M.value(QStringLiteral("subject")).toString()] = int(M.value(QStringLiteral("attachments")).toArray().size());
    // The purchase request carries two files although Send was given only "Anfrage1.rpt"; its
    // second part comes along by itself. The text mail must have none.
    EXPECT_EQ(Anlagen, (QMap<QString, int>{{"Laborkalkulation", 1},
                                           {"Auftrag", 1},
                                           {"Patienteninformation", 1},
                                           {"Ankaufanfrage", 2},
                                           {"Einverständniserklärung", 1},
                                           {"Nur Text", 0}}));
    Rows = LogRows();
    for (const QJsonObject& R : Rows) {
        // Sending turns both marks round, Stapel from 1 to 0 and Versand from 0 to 1, and files
        // the mail under the sent ones.
        EXPECT_EQ(R.value(QStringLiteral("Stapel")).toVariant().toInt(), 0);
        EXPECT_EQ(R.value(QStringLiteral("Versand")).toVariant().toInt(), 1);
        EXPECT_EQ(R.value(QStringLiteral("Konto")).toVariant().toInt(), KontoPostversand);
    }
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
}

// A stacked mail was logged as sent, so the mail box showed it under
// "Postversand" with "Postausgang" empty; a mail sent again from
// "Postausgang" stayed there looking waiting. One state decides.
TEST_F(ComposerSendTest, AMailWaitsInTheOutboxUntilTheStackSendsItAndIsFiledAsSentThen)
{
    // The mail box form needs these tables and the incoming folder in addition to what the
    // composer uses.
    CreateSchemaTables(*Db, {QStringLiteral("EMAILKONTO.DB"), QStringLiteral("EMAILUID.DB")});
    Settings.PostEinPfad = Tree.Path(QStringLiteral("ein"));
    QDir().mkpath(Settings.PostEinPfad);
    InstallReport();
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());
    Mail.SMTPPort = Sink.Port();
    // Sends or stacks one mail with the given subject; the subject alone tells the two apart in
    // the folders later.
    auto Ablegen = [this](const char* Betreff, bool Stapeln) {
        ImKomposer([Betreff, Stapeln](TfrmMail& F) {
            F.edAn->setText(QStringLiteral("labor@x.test"));
            F.edBetreff->setText(QString::fromLatin1(Betreff));
            QTest::mouseClick(Stapeln ? F.btnStapel : F.btnMail, Qt::LeftButton);
        });
        ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 4));
    };
    Ablegen("Gesendet", false);
    Ablegen("Wartet", true);
    // The port is open this time, so a stacked mail sent by mistake would arrive here as a second
    // one.
    ASSERT_EQ(Sink.Messages(1).size(), 1);
    // Lists the subjects in one mail box folder. A new form on each call reads the log as it
    // stands now, not as an earlier window had loaded it.
    auto Ordner = [this](int Konto) {
        TfrmVerbindung F(&TSession::Default(), Mail, *EMailApi);
        F.show();
        F.trvKonten->setCurrentItem(F.Knoten(Konto));
        QStringList Betreffe;
        for (int r = 0; r < F.grdHeader->rowCount(); ++r)
            Betreffe << F.grdHeader->item(r, 1)->text();
        return Betreffe;
    };
    EXPECT_EQ(Ordner(KontoPostausgang), QStringList{"Wartet"});
    EXPECT_EQ(Ordner(KontoPostversand), QStringList{"Gesendet"});

    // The sent mail is put into the outbox to go once more.
    {
        TfrmVerbindung F(&TSession::Default(), Mail, *EMailApi);
        F.show();
        F.trvKonten->setCurrentItem(F.Knoten(KontoPostversand));
        F.grdHeader->selectAll();
        // Moves the selected mails to the outbox as the user would; from then on the sent mail has
        // to count as waiting again.
        F.MailsAblegen(F.Knoten(KontoPostausgang));
    }
    EXPECT_EQ(Ordner(KontoPostausgang), (QStringList{"Gesendet", "Wartet"}));

    const int Port = Sink.Port();
    // The first run sends both waiting mails; the second proves that they have left the stack,
    // since its send button is disabled.
    for (int Lauf = 1; Lauf <= 2; ++Lauf) {
        SCOPED_TRACE(Lauf);
        TdlgMailStapel Dlg(&TSession::Default());
        Dlg.Stapel.ConfigureMailClient = [Port](TKalvorMail& M) {
            M.SMTPBez.clear();
            M.SMTPPort = Port;
            M.Timeout = 10;
        };
        Dlg.show();
        if (Lauf == 1)
            QTest::mouseClick(Dlg.btnSenden, Qt::LeftButton);
        else   // nothing waits any more
            EXPECT_FALSE(Dlg.btnSenden->isEnabled());
    }
    // One mail sent directly and two from the stack; "Gesendet" arrives twice because it was put
    // back.
    EXPECT_EQ(Sink.Messages(3).size(), 3);
    EXPECT_TRUE(Ordner(KontoPostausgang).isEmpty());
    // Each subject appears once: the mail sent again moves back to its folder and does not gain a
    // second entry.
    EXPECT_EQ(Ordner(KontoPostversand), (QStringList{"Gesendet", "Wartet"}));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
}

}  // namespace

// Checks that a running host supplies the mail form as the composer, and withdraws it when the
// host goes.
TEST_F(HostTest, TheHostMakesItsComposersFromTheMailForm)
{
    // The data folder has to exist before the host is created, because the composer made below
    // must find its table there.
    PrepareDataFolder();
    CreateHost();
    const std::unique_ptr<TMailComposer> C = CreateMailComposer();
    ASSERT_NE(C, nullptr);
    // The form's own help page; in the send test above the same form shows 44, set for the send
    // mode.
    EXPECT_EQ(C->HelpContext, 239);
    // The positions carry meaning: the tests above choose 0 for the message alone and 1 for the
    // PDF.
    EXPECT_EQ(C->rgrAnhangTypItems,
              (QStringList{QStringLiteral("Nur Nachricht (ohne Anhang)"), QStringLiteral("Acrobat-Reader-Format (.PDF)")}));
    EXPECT_TRUE(C->tblEMail().Active());
    Host.reset();
    // Without a host no composer is made, so a caller has to reckon with null here.
    EXPECT_EQ(CreateMailComposer(), nullptr);
}
