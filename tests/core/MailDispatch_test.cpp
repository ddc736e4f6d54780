// The send step and the mail dispatch: real PDFs from the report engine, real
// SMTP against aiosmtpd, the mail log read back with Python's sqlite3, and the
// mail program and dial-up service as recording doubles.
#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TfrmMailVersenden.h"

#include <QApplication>
#include "patients/AustauschPdf.h"
#include "platform/os/Exception.h"
#include "platform/os/TIniFile.h"
#include "tests/core/MailDispatchFixture.h"
#include "tests/lib/kalvorutil/data/MailTestServers.h"
#include "tests/programsupport/SettingsFixture.h"
#include "tests/support/RenderCheck.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Opening of the message for a send that failed in the dispatch; tests append the expected reason.
// A refusal by the mail program has a text of its own and does not start like this.
const QString Failed = QStringLiteral("Die Mail konnte nicht versandt werden. Der Fehler lautet: \r\r");
// Follows from the voucher set in SetUp: type 0, date 14 March 2025 and the patient's name. A
// change there has to be made here too.
const QString Kalkulation = QStringLiteral("Laborkalkulation vom 14.03.2025. Patient: Erika Muster");
// A port nobody listens on: a send that tried to connect would fail there.
constexpr int ClosedPort = 1;

// The log keeps lists and message lines in one field, joined by CR LF. An empty field yields one
// empty string, not an empty list, so tests for "nothing there" compare the raw field.
QStringList Lines(const QJsonValue& V)
{
    return V.toString().split(QStringLiteral("\r\n"));
}

// The sink hands over attachments as base64 text. Returning the path lets the caller pass the
// decoded file straight to the PDF tools; an existing file at that path is replaced.
QString WriteAttachment(const QJsonObject& A, const QString& Path)
{
    QFile F(Path);
    F.open(QIODevice::WriteOnly);
    F.write(QByteArray::fromBase64(A.value(QStringLiteral("data")).toString().toLatin1()));
    return Path;
}

}  // namespace

TEST_F(MailDispatchTest, APdfForTwoRecipientsLeavesAsTwoMailsAndIsLoggedOnce)
{
    InstallReport();
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());
    Mail.SMTPPort = Sink.Port();
    Script.An = QStringLiteral(" a@x.test ;  b@x.test");
    Script.Message = {QStringLiteral("Guten Tag,"), QStringLiteral("anbei die Kalkulation.")};
    Settings.VerbTrennen = true;   // without dial-up there is nothing to hang up

    ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 0));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString() << Mail.ReplyText.toStdString();
    // A successful send shows no message; the single entry in the log is a beep.
    EXPECT_TRUE(Answers.Log().size() == 1 && Answers.Log()[0].Kind == MsgRequest::TKind::Beep);
    EXPECT_EQ(frmMailVersenden, nullptr);
    EXPECT_TRUE(DialUp.Calls.isEmpty());

    const QList<QJsonObject> Got = Sink.Messages(2);
    // An assertion rather than an expectation, because the loop below indexes both entries.
    ASSERT_EQ(Got.size(), 2);
    const char* To[] = {"a@x.test", "b@x.test"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(To[i]);
        const QJsonObject& M = Got[i];
        // Each mail names one recipient in its envelope, so the two addressees do not learn of
        // each other there.
        EXPECT_EQ(M.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QString::fromLatin1(To[i])});
        EXPECT_EQ(M.value(QStringLiteral("subject")).toString(), Kalkulation);
        EXPECT_TRUE(M.value(QStringLiteral("text")).toString().startsWith(QStringLiteral("Guten Tag,\nanbei die Kalkulation.")));
        const QJsonArray Files = M.value(QStringLiteral("attachments")).toArray();
        ASSERT_EQ(Files.size(), 1);
        EXPECT_EQ(Files[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("liste.pdf"));
        // The index keeps the two received files apart: empfangen0.pdf and empfangen1.pdf.
        const QString Pdf = WriteAttachment(Files[0].toObject(), Tree.Path(QStringLiteral("empfangen%1.pdf").arg(i)));
        // Reading the text back proves that the attachment is the filled report and not just a
        // file of the right name.
        ExpectInOrder(PdfText(Pdf), {QStringLiteral("Leistungsliste für Schäfer"), QStringLiteral("Leistung 1")});
    }

    const QList<QJsonObject> Rows = LogRows();
    ASSERT_EQ(Rows.size(), 1);
    const QJsonObject& R = Rows[0];
    EXPECT_EQ(R.value(QStringLiteral("Benutzer")).toString(), QStringLiteral("PLATZ1"));
    EXPECT_EQ(R.value(QStringLiteral("SitzungNr")).toInt(), 1);
    EXPECT_EQ(R.value(QStringLiteral("MailNr")).toInt(), 1);
    // Only the start is compared, which leaves room for a time after the day.
    EXPECT_TRUE(R.value(QStringLiteral("Datum")).toString().startsWith(QDate::currentDate().toString(Qt::ISODate)))
        << R.value(QStringLiteral("Datum")).toString().toStdString();
    EXPECT_EQ(R.value(QStringLiteral("Von")).toString(), QStringLiteral("praxis@x.test"));
    EXPECT_EQ(R.value(QStringLiteral("Betreff")).toString(), Kalkulation);
    EXPECT_EQ(Lines(R.value(QStringLiteral("Nachricht"))),
              (QStringList{QStringLiteral("Guten Tag,"), QStringLiteral("anbei die Kalkulation.")}));
    const QStringList Attached = Lines(R.value(QStringLiteral("Attachements")));
    ASSERT_EQ(Attached.size(), 1);
    EXPECT_TRUE(Attached[0].startsWith(Tree.Path(QStringLiteral("postaus/"))) && Attached[0].endsWith(QStringLiteral("/liste.pdf")));
    // The row refers to the attachment by path instead of holding its content, so the file has to
    // survive the send.
    EXPECT_TRUE(QFileInfo::exists(Attached[0]));
    EXPECT_EQ(R.value(QStringLiteral("Pfad")).toString(), QStringLiteral("BELEG"));
    // Versand 1 with Stapel 0 marks a mail that has left; a stacked mail carries the opposite
    // pair.
    EXPECT_EQ(R.value(QStringLiteral("Versand")).toVariant().toInt(), 1);
    EXPECT_EQ(R.value(QStringLiteral("Stapel")).toVariant().toInt(), 0);
    EXPECT_EQ(Lines(R.value(QStringLiteral("An"))), (QStringList{QStringLiteral("a@x.test"), QStringLiteral("b@x.test")}));
}

// A field ending in ";" used to give an empty last recipient that the server
// refused after the others had the mail, so nothing was logged.
TEST_F(MailDispatchTest, ATrailingSemicolonSendsToTheOthersAndAMessageWithoutAttachmentIsLoggedAsText)
{
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());
    Mail.SMTPPort = Sink.Port();
    Script.An = QStringLiteral("a@x.test; b@x.test;");
    // Entry 0 sends the message text alone. Nothing is converted, so this test gets by without
    // installing the report.
    Script.Entry = 0;
    Script.Message = {QStringLiteral("Die Liste folgt.")};

    ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 7));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString() << Mail.ReplyText.toStdString();
    const QList<QJsonObject> Got = Sink.Messages(2);
    ASSERT_EQ(Got.size(), 2);
    for (const QJsonObject& M : Got) {
        EXPECT_EQ(M.value(QStringLiteral("subject")).toString(), QStringLiteral("Liste/Statistik"));
        EXPECT_TRUE(M.value(QStringLiteral("attachments")).toArray().isEmpty());
    }
    const QList<QJsonObject> Rows = LogRows();
    ASSERT_EQ(Rows.size(), 1);
    EXPECT_EQ(Rows[0].value(QStringLiteral("Pfad")).toString(), QStringLiteral("TEXT"));
    EXPECT_EQ(Rows[0].value(QStringLiteral("Attachements")).toString(), QString());
    EXPECT_EQ(Lines(Rows[0].value(QStringLiteral("An"))), (QStringList{QStringLiteral("a@x.test"), QStringLiteral("b@x.test")}));
}

// A refusal used to leave no trace of the recipients already served.
TEST_F(MailDispatchTest, ARefusedSecondRecipientIsReportedAndTheRowNamesOnlyTheFirst)
{
    InstallReport();
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start({QStringLiteral("b@x.test")}));
    Mail.SMTPPort = Sink.Port();
    // The refused address stands in the middle, so the test covers one recipient before the
    // refusal and one after it.
    Script.An = QStringLiteral("a@x.test; b@x.test; c@x.test");

    ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 0));
    // The server's own reason is named.
    EXPECT_EQ(Messages(), QStringList{Failed + QStringLiteral("Mailannahme von \"127.0.0.1\" verweigert: "
                                                              "550 5.1.1 no such user\r\r"
                                                              "Die Mail wurde bereits zugestellt an: a@x.test")});
    const QList<QJsonObject> Got = Sink.Messages(1);
    ASSERT_EQ(Got.size(), 1);
    EXPECT_EQ(Got[0].value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QStringLiteral("a@x.test")});
    const QList<QJsonObject> Rows = LogRows();
    ASSERT_EQ(Rows.size(), 1);
    EXPECT_EQ(Rows[0].value(QStringLiteral("An")).toString(), QStringLiteral("a@x.test"));
    // The row names the attachment, so it stays.
    EXPECT_TRUE(QFileInfo::exists(Rows[0].value(QStringLiteral("Attachements")).toString()));
    EXPECT_EQ(frmMailVersenden, nullptr);
    EXPECT_FALSE(MailStapeln);
}

// A mail that never left takes its freshly made attachment with it.
TEST_F(MailDispatchTest, AMailThatCannotConnectLeavesNoAttachmentBehind)
{
    InstallReport();
    // The PDF is made before the connection is tried, so at the moment of failure there is a file
    // to clean up.
    Mail.SMTPPort = ClosedPort;
    QStringList Gemacht;
    ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 0));
    const QStringList Shown = Messages();
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Shown[0].startsWith(Failed)) << Shown[0].toStdString();
    EXPECT_TRUE(LogRows().isEmpty());
    // The search goes through subfolders, because an attachment may lie in a folder of its own
    // below postaus.
    QDirIterator Reste(Tree.Path(QStringLiteral("postaus")), {QStringLiteral("*.pdf")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (Reste.hasNext())
        Gemacht << Reste.next();
    EXPECT_EQ(Gemacht, QStringList());
}

// A connection that fails names why: the server's own refusal in its
// greeting, or the client's reason when nobody answers at the port.
TEST_F(MailDispatchTest, AFailedConnectionIsReportedWithItsReason)
{
    InstallReport();
    // Greets with a refusal and then waits for the client's QUIT.
    ScriptedServer Abweisend("554 5.3.2 Zur Zeit keine Annahme\r\n");
    // Grund holds only the part that differs. The expected message puts Failed and the words
    // naming the host in front of it.
    const struct {
        const char* Fall;
        int Port;
        const char* Grund;
    } Faelle[] = {
        {"refusing server", Abweisend.Port(), "554 5.3.2 Zur Zeit keine Annahme"},
        {"nobody listening", ClosedPort,
         "Fehler beim Verbindungsaufbau: Der Server hat die Verbindung abgelehnt (an diesem Port nimmt kein Dienst "
         "Verbindungen an)."},
    };
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Fall);
        // Without the reset the first case's message would still be in the log and the second
        // comparison would find two.
        Answers.Reset();
        Mail.SMTPPort = F.Port;
        ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 0));
        EXPECT_EQ(Messages(), QStringList{Failed + QStringLiteral("Verbindung zu \"127.0.0.1\" fehlgeschlagen: ") +
                                          QString::fromUtf8(F.Grund)})
            << Messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(LogRows().isEmpty());
    }
}

// The SMTP client used to leave a missing file out and send the mail without it.
TEST_F(MailDispatchTest, AMissingAttachmentSendsNothingAndLogsNothing)
{
    // If the send went on without the file, it would try this port and end with a connection
    // error, which the text checks below would not accept.
    Mail.SMTPPort = ClosedPort;
    ASSERT_TRUE(Send(QStringLiteral("fehlt.rpt"), 0));   // no such report: nothing to convert
    const QStringList Shown = Messages();
    // The first message comes from the attempt to print the missing report, the second from the
    // dispatch. Only the second one's wording is checked.
    ASSERT_EQ(Shown.size(), 2) << Shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Shown[1].startsWith(Failed + QStringLiteral("Der Bericht konnte nicht in die PDF-Datei ") +
                                    Tree.Path(QStringLiteral("postaus/"))))
        << Shown[1].toStdString();
    // The folder below postaus and Ghostscript's code are not fixed in advance, so the pattern
    // pins down just the file name, a negative code and the end of the sentence.
    EXPECT_TRUE(Shown[1].contains(QRegularExpression(QStringLiteral("/fehlt\\.pdf umgewandelt werden \\(Ghostscript-Fehler -\\d+\\)\\.$"))))
        << Shown[1].toStdString();
    EXPECT_TRUE(LogRows().isEmpty());
    EXPECT_EQ(frmMailVersenden, nullptr);
}

// Direct sending (the data-maintenance assistant's) sent a file that could not
// be read as an empty attachment, over SMTP and through the mail program
// alike. Tests run as root, who reads any plain file with any permission: a
// link to the process's memory file opens and fails at its first byte.
TEST_F(MailDispatchTest, DirectSendingRefusesAnUnreadableAttachmentWithItsReasonAndSendsNothing)
{
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());
    Mail.SMTPPort = Sink.Port();
    const QString Defekt = Tree.Path(QStringLiteral("Datenpflege.dpj"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), Defekt));
    // The attachment has to be refused on both routes, since SMTP and the mail program each get
    // the file in their own way. LocalClient picks the route.
    for (bool Lokal : {false, true}) {
        SCOPED_TRACE(Lokal ? "mail program" : "SMTP");
        Settings.LocalClient = Lokal;
        // SendMailNow reports a failure to its caller by an exception, unlike the send step, which
        // shows a message.
        try {
            Dispatch->SendMailNow(QStringLiteral("Datenpflege"), {QStringLiteral("Anbei das Paket.")}, {Defekt},
                                  {QStringLiteral("a@x.test")});
            // Reached only if no exception came, that is, if the mail was accepted in spite of the
            // unreadable file.
            ADD_FAILURE() << "sent";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), QStringLiteral("Die Anlage ") + Defekt + QStringLiteral(" kann nicht gelesen werden."));
        }
        EXPECT_FALSE(Dispatch->MailLeft());
    }
    EXPECT_TRUE(Sink.Messages(1, 1500).isEmpty());
    // Only SendMail entries count here; a logon made before the attachment was read would not
    // break the rule.
    EXPECT_TRUE(Mapi.Calls.filter(QStringLiteral("SendMail")).isEmpty()) << Mapi.Calls.join(QLatin1Char(' ')).toStdString();
}

TEST_F(MailDispatchTest, AStackedMailOpensNoConnectionAndKeepsItsAttachment)
{
    InstallReport();
    // Two traps at once: an attempt to connect would bring up an error message, and the dial-up
    // setting below would leave entries in DialUp.Calls. Both have to stay empty.
    Mail.SMTPPort = ClosedPort;
    Settings.DFUE = 1;   // a stacked mail dials nothing either
    Script.Stack = true;
    ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 4));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString() << Mail.ReplyText.toStdString();
    EXPECT_TRUE(DialUp.Calls.isEmpty());
    EXPECT_EQ(frmMailVersenden, nullptr);
    // The flag is global, so the choice made for this mail must not stay set after the send.
    EXPECT_FALSE(MailStapeln);
    const QList<QJsonObject> Rows = LogRows();
    ASSERT_EQ(Rows.size(), 1);
    EXPECT_EQ(Rows[0].value(QStringLiteral("Stapel")).toVariant().toInt(), 1);
    // Waiting on the stack, not yet sent: the mail box shows it in the outbox.
    EXPECT_EQ(Rows[0].value(QStringLiteral("Versand")).toVariant().toInt(), 0);
    EXPECT_EQ(Rows[0].value(QStringLiteral("Pfad")).toString(), QStringLiteral("PATINFO"));
    // The file is needed when the stack is sent later, so it stays although no mail has left.
    EXPECT_TRUE(QFileInfo::exists(Rows[0].value(QStringLiteral("Attachements")).toString()));
}

TEST_F(MailDispatchTest, EachMailOfAStationTakesTheNextSessionNumber)
{
    // A row of another station with a high number: PLATZ1 must still start at 1, because the
    // numbers are counted per station and not over the whole table.
    AddRows(QStringLiteral("EMail.DB"), {{QStringLiteral("PLATZ2"), 7, 1}});
    Script.Stack = true;
    Script.Entry = 0;
    ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 7));
    ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 7));
    const QList<QJsonObject> Rows = LogRows();
    ASSERT_EQ(Rows.size(), 3);
    // LogRows sorts by station and then by session number, so the row added beforehand comes last
    // although it was written first.
    const std::tuple<const char*, int> Expected[] = {{"PLATZ1", 1}, {"PLATZ1", 2}, {"PLATZ2", 7}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Rows[i].value(QStringLiteral("Benutzer")).toString(), QString::fromLatin1(std::get<0>(Expected[i])));
        EXPECT_EQ(Rows[i].value(QStringLiteral("SitzungNr")).toInt(), std::get<1>(Expected[i]));
        EXPECT_EQ(Rows[i].value(QStringLiteral("MailNr")).toInt(), 1);
    }
}

TEST_F(MailDispatchTest, APurchaseRequestMailsBothReportsAsPdfsFromOneFolder)
{
    InstallReport({QStringLiteral("Anfrage1.rpt"), QStringLiteral("Anfrage2.rpt")});
    Script.Stack = true;
    // Only the first report is passed in; for kind 31 the send adds Anfrage2.rpt itself, which is
    // why both had to be installed.
    ASSERT_TRUE(Send(QStringLiteral("Anfrage1.rpt"), 31));
    EXPECT_EQ(Script.SeenSubject, QStringLiteral("Ankaufanfrage vom 14.03.2025. Patient: Erika Muster"));
    const QList<QJsonObject> Rows = LogRows();
    ASSERT_EQ(Rows.size(), 1);
    EXPECT_EQ(Rows[0].value(QStringLiteral("Pfad")).toString(), QStringLiteral("ANFRAGE_ERKLAERUNG"));
    const QStringList Files = Lines(Rows[0].value(QStringLiteral("Attachements")));
    ASSERT_EQ(Files.size(), 2);
    // Both reports are copies of the same sample and have the same text, so only the file names
    // tell the two PDFs apart.
    EXPECT_EQ(QFileInfo(Files[0]).fileName(), QStringLiteral("Anfrage1.pdf"));
    EXPECT_EQ(QFileInfo(Files[1]).fileName(), QStringLiteral("Anfrage2.pdf"));
    EXPECT_EQ(QFileInfo(Files[0]).path(), QFileInfo(Files[1]).path());
    for (const QString& F : Files)
        ExpectInOrder(PdfText(F), {QStringLiteral("Leistungsliste für Schäfer")});
}

// Ghostscript's arguments of each conversion; the PostScript file is the last.
struct GhostscriptCalls {
    QList<QStringList> Seen;
    std::function<void(int, const QString&)> Before;   // conversion number from 1, PostScript file
    // Installs itself as the global hook for as long as it lives. The hook captures this, so the
    // object must stay where it was created, and the destructor clears the hook instead of
    // restoring an earlier one, so only one recorder can be active at a time.
    GhostscriptCalls()
    {
        OnGhostscriptArguments = [this](const QStringList& Arguments) {
            // Recorded before the callback runs, so Seen.size() is already the number of the
            // current conversion: 1 for the first.
            Seen << Arguments;
            if (Before)
                Before(Seen.size(), Arguments.last());
        };
    }
    ~GhostscriptCalls() { OnGhostscriptArguments = nullptr; }
};

// The engine's own PDF went out before; now the report is printed on the PDF
// printer into the program folder's neighbour and Ghostscript writes the
// attachment, which names it as producer.
TEST_F(MailDispatchTest, APdfMailIsPrintedOnThePdfPrinterAndConvertedByGhostscript)
{
    InstallReport();
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());
    Mail.SMTPPort = Sink.Port();
    // cleanPath resolves the ".." step. Ghostscript's argument is cleaned in the same way below,
    // so the two paths can be compared as strings.
    const QString PsFile = QDir::cleanPath(Tree.ProgramDir() + QStringLiteral("/../DereriDoz/PdfInp.ps"));
    QDir().mkpath(QFileInfo(PsFile).path());
    QFile Old(PsFile);
    // A leftover from an earlier print. If the send converted it instead of printing anew, the PDF
    // would lack the report's text and the checks at the end would fail.
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly) && Old.write("%!PS\nvom letzten Mal\n") > 0);
    // Closing writes the content to disk, so the old file is really in place before the send
    // starts.
    Old.close();
    GhostscriptCalls Gs;

    ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 0));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(Gs.Seen.size(), 1);
    // Ties the conversion to the print file: Ghostscript must read from exactly the place the PDF
    // printer writes to.
    EXPECT_EQ(QDir::cleanPath(Gs.Seen[0].last()), PsFile);

    const QList<QJsonObject> Got = Sink.Messages(1);
    ASSERT_EQ(Got.size(), 1);
    const QJsonArray Files = Got[0].value(QStringLiteral("attachments")).toArray();
    ASSERT_EQ(Files.size(), 1);
    EXPECT_EQ(Files[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("liste.pdf"));
    const QString Pdf = WriteAttachment(Files[0].toObject(), Tree.Path(QStringLiteral("empfangen.pdf")));
    const QString Info = Tool(QStringLiteral("pdfinfo"), {Pdf});
    EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Producer:\\s+GPL Ghostscript")))) << Info.toStdString();
    // A single page shows that nothing was added to the old print file or printed twice.
    EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << Info.toStdString();
    ExpectInOrder(PdfText(Pdf), {QStringLiteral("Leistungsliste für Schäfer"), QStringLiteral("Leistung 1")});
    EXPECT_EQ(LogRows().size(), 1);
}

// A PostScript file Ghostscript cannot read ends the send with its code; no
// mail leaves, no row is written, and no PDF of the send stays behind, also
// not the first of a request's two.
TEST_F(MailDispatchTest, ADamagedPrinterFileEndsTheSendWithGhostscriptsCodeAndLeavesNoPdf)
{
    // DamageAt says which conversion finds a broken file, Conversions how many are started in all.
    // The last case is the hardest: the first PDF of the request is already finished when the
    // second conversion fails, and it has to go as well.
    const struct {
        const char* Report;
        int Kind;
        int DamageAt;
        int Conversions;
    } Cases[] = {
        {"liste.rpt", 0, 1, 1},
        {"Anfrage1.rpt", 31, 1, 1},
        {"Anfrage1.rpt", 31, 2, 2},
    };
    // Installed once before the loop, because copying onto an existing report would fail.
    InstallReport({QStringLiteral("liste.rpt"), QStringLiteral("Anfrage1.rpt"), QStringLiteral("Anfrage2.rpt")});
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());
    Mail.SMTPPort = Sink.Port();
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Report) + " Umwandlung " + std::to_string(C.DamageAt));
        Answers.Reset();
        // A new recorder for each case, so the conversion numbers start at 1 again.
        GhostscriptCalls Gs;
        // The callback runs between printing and conversion. Damage done any earlier would be
        // overwritten by the print.
        Gs.Before = [&](int Number, const QString& PsFile) {
            if (Number != C.DamageAt)
                return;
            QFile F(PsFile);
            ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
            F.write("%!PS\ndas ist kaputt\n");
        };

        ASSERT_TRUE(Send(QString::fromLatin1(C.Report), C.Kind));
        // For the request, a failure at the first conversion must stop the second one: 1 call with
        // DamageAt 1, but 2 calls with DamageAt 2.
        EXPECT_EQ(Gs.Seen.size(), C.Conversions);
        const QStringList Shown = Messages();
        ASSERT_EQ(Shown.size(), 1) << Shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(Shown[0].startsWith(Failed + QStringLiteral("Der Bericht konnte nicht in die PDF-Datei ")))
            << Shown[0].toStdString();
        EXPECT_TRUE(Shown[0].contains(QRegularExpression(QStringLiteral("\\(Ghostscript-Fehler -\\d+\\)\\.$"))))
            << Shown[0].toStdString();
        QStringList Left;
        // Looks for files of any kind, so other remains of a failed send would be noticed too.
        QDirIterator Files(Tree.Path(QStringLiteral("postaus")), QDir::Files, QDirIterator::Subdirectories);
        while (Files.hasNext())
            Left << Files.next();
        EXPECT_EQ(Left, QStringList());
        EXPECT_TRUE(LogRows().isEmpty());
        // A failed send must leave send mode on; otherwise the next case would not reach the
        // composer.
        EXPECT_TRUE(SendeModus);
    }
    // Checked after all cases, so one look covers every send of the loop.
    EXPECT_TRUE(Sink.Messages(1, 300).isEmpty());
}

// The mail stack has no folder for a list's PDF: such a mail put on the
// stack used to write no row and waited nowhere, while the user believed it
// queued. Now the user is told and may send it at once; either way no row
// claims it waits on the stack.
TEST_F(MailDispatchTest, AListsPdfPutOnTheStackIsNamedAndSentOnlyWhenTheUserSaysSo)
{
    InstallReport();
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());
    Mail.SMTPPort = Sink.Port();
    // Told is part of the closing message the user gets after declining. It is null where the mail
    // is sent at once and no further message may appear.
    const struct {
        const char* Answer;
        int Sent;
        const char* Told;
    } Rows[] = {{"No", 0, "weder versandt noch auf den Mail-Stapel"}, {"Yes", 1, nullptr}};
    int SentSoFar = 0;
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Answer);
        Answers.Reset();
        // The text before the tab is the button to press, the text after it belongs to the
        // question this answer is meant for.
        Answers.Add(QLatin1String(Row.Answer) + QStringLiteral("\tnicht auf den Mail-Stapel gelegt werden"));
        Script.Stack = true;
        ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 7));
        EXPECT_FALSE(MailStapeln);
        const QStringList Shown = Messages();
        ASSERT_FALSE(Shown.isEmpty());
        EXPECT_TRUE(Shown[0].startsWith(QStringLiteral("Mails dieser Dokumentart können nicht auf den Mail-Stapel")))
            << Shown.join(QLatin1Char('\n')).toStdString();
        if (Row.Told)
            EXPECT_TRUE(Shown.last().contains(QLatin1String(Row.Told))) << Shown.join(QLatin1Char('\n')).toStdString();
        else
            EXPECT_EQ(Shown.size(), 1) << Shown.join(QLatin1Char('\n')).toStdString();
        // The sink keeps earlier mails, so the expected number is a running total: 0 after "No", 1
        // after "Yes". The declined case runs first, so its 0 cannot be hidden by a mail sent
        // before.
        SentSoFar += Row.Sent;
        EXPECT_EQ(Sink.Messages(SentSoFar, Row.Sent ? 10000 : 300).size(), SentSoFar);
        EXPECT_TRUE(LogRows().isEmpty());   // a sent list's PDF writes no row either
    }
}

// The kind alone decides the folder except for kind 2, where the report's name chooses between
// MATNACHW and KE. Without an attachment the answer is TEXT even for the unknown kind 99. An empty
// folder means that the mail gets no row of its own, as the test above shows for a list's PDF of
// kind 7.
TEST(MailLogFolder, FolderByKindAndByReportName)
{
    const struct {
        int Kind;
        const char* Report;
        bool Attachment;
        const char* Folder;
    } Cases[] = {
        {0, "GZSlabor.rpt", true, "BELEG"},        {1, "x.rpt", true, "BELEG"},
        {2, "MatNachw.rpt", true, "MATNACHW"},     {2, "Konformitaet.rpt", true, "KE"},
        {3, "x.rpt", true, "PPASS"},               {4, "PatInfo.rpt", true, "PATINFO"},
        {5, "LaborAuftrag.rpt", true, "AUFTRAG"},  {31, "Anfrage1.rpt", true, "ANFRAGE_ERKLAERUNG"},
        {32, "Einv.rpt", true, "ANFRAGE_ERKLAERUNG"}, {7, "Liste.rpt", true, ""},
        {6, "Grafik.rpt", true, ""},               {33, "Zusatz.rpt", true, ""},
        {7, "Liste.rpt", false, "TEXT"},           {2, "MatNachw.rpt", false, "TEXT"},
        {99, "x.rpt", false, "TEXT"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Kind) + " " + C.Report);
        EXPECT_EQ(MailLogFolder(C.Kind, QString::fromLatin1(C.Report), C.Attachment), QString::fromLatin1(C.Folder));
    }
}

TEST_F(MailDispatchTest, TheSendStepPreparesTheComposerAndFollowsTheChosenEntry)
{
    // Clears the factory installed by SetUp, so the send step finds no composer to show.
    SetMailComposerFactory({});
    EXPECT_FALSE(Send(QStringLiteral("liste.rpt"), 0));   // no composer: as if closed without sending
    SetMailComposerFactory([this] { return std::make_unique<ScriptedComposer>(Script, Session); });

    // The composer is shown but declines, so the preparation can be checked without anything being
    // converted or sent.
    Script.Send = false;
    EXPECT_FALSE(Send(QStringLiteral("liste.rpt"), 0));
    EXPECT_EQ(Script.Shown, 1);
    EXPECT_EQ(Script.SeenSender, QStringLiteral("praxis@x.test"));
    EXPECT_EQ(Script.SeenSubject, Kalkulation);
    // For kind 0 the second entry is preselected, the one that attaches the PDF; index 0 would be
    // the message alone.
    EXPECT_EQ(Script.SeenEntry, 1);
    EXPECT_EQ(Script.SeenHelp, 44);

    // An order: the third entry and the note on SVP files; ".SVQ" sends nothing.
    Script.Send = true;
    Script.ExtraEntry = QStringLiteral("Kalvor-Anfrage-Format (.SVQ)");
    // An order offers three entries, with indexes 0 to 2. The composer appends a fourth, and 3
    // selects it.
    Script.Entry = 3;
    ASSERT_TRUE(Send(QStringLiteral("LaborAuftrag.rpt"), 5));
    // Still three, because the composer took its copy of the list before it added the extra entry.
    EXPECT_EQ(Script.SeenEntries.size(), 3);
    EXPECT_EQ(Script.SeenEntry, 2);
    EXPECT_EQ(Script.SeenHelp, 43);
    EXPECT_TRUE(Script.SeenLabel7.startsWith(QStringLiteral("Für die Online-Abrechnung")));
    // The send counts as confirmed, yet it leaves neither a row nor a message.
    EXPECT_TRUE(LogRows().isEmpty());
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(MailDispatchTest, AnOrderMailRenamesTheOrderContainerAndAttachesIt)
{
    const QString Folder = Tree.Path(QStringLiteral("auftrag"));
    QDir().mkpath(Folder);
    {
        // The inner block ends the life of this object before the send opens the same file.
        TIniFile Kalvor(KalvorIniFileName());
        // Stored with a closing slash on purpose. The value read back at the end has none, so the
        // send has to cope with both forms and tidies the entry.
        Kalvor.WriteString(QStringLiteral("QUORBEL"), QStringLiteral("Auftrag"), Folder + QLatin1Char('/'));
    }
    // The new container and a file of an earlier order mail under the target name, spelled in
    // lower case. The contents "neu" and "alt" show later which of them survived.
    WriteFileBytes(Folder + QStringLiteral("/Auftrag.SVP"), "neu");
    WriteFileBytes(Folder + QStringLiteral("/auftrag2025-12345678.svp"), "alt");
    Script.Stack = true;   // BelegVersandArt 2 selects the SVP entry
    ASSERT_TRUE(Send(QStringLiteral("LaborAuftrag.rpt"), 5));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString() << Mail.ReplyText.toStdString();
    // The name comes from the order number 202512345678: the first four digits, a hyphen and the
    // remaining eight.
    const QString Renamed = Folder + QStringLiteral("/Auftrag2025-12345678.SVP");
    // Exactly one file may be left. Where file names are case-sensitive the old one does not
    // collide with the new name, so it has to be found without regard to case and removed.
    EXPECT_EQ(QDir(Folder).entryList(QDir::Files), QStringList{QStringLiteral("Auftrag2025-12345678.SVP")});
    EXPECT_EQ(ReadFileBytes(Renamed), QByteArray("neu"));
    EXPECT_EQ(TIniFile(KalvorIniFileName()).ReadString(QStringLiteral("QUORBEL"), QStringLiteral("Auftrag"), QString()),
              Folder);
    QList<QJsonObject> Rows = LogRows();
    ASSERT_EQ(Rows.size(), 1);
    EXPECT_EQ(Rows[0].value(QStringLiteral("Attachements")).toString(), Renamed);
    EXPECT_EQ(Rows[0].value(QStringLiteral("Pfad")).toString(), QStringLiteral("AUFTRAG"));

    // Without a new container the send fails and the earlier file stays.
    ASSERT_TRUE(Send(QStringLiteral("LaborAuftrag.rpt"), 5));
    EXPECT_EQ(Messages(), QStringList{Failed + QStringLiteral("Die Auftragsdatei ") + Folder +
                                      QStringLiteral("/Auftrag.SVP ist nicht vorhanden.")});
    // The missing container must be noticed before the earlier file is removed; in the other order
    // the only copy would be lost.
    EXPECT_EQ(ReadFileBytes(Renamed), QByteArray("neu"));
    // Still the one row of the first send, as the failed one adds none.
    EXPECT_EQ(LogRows().size(), 1);
}

// A failed dial-up used to be logged as sent although nothing had left. A
// dial-up entry kept from older settings failed every send with a text about
// a Windows library; the user is told which setting to clear.
TEST_F(MailDispatchTest, WithoutADialUpServiceTheSendNamesTheSettingToClearAndLogsNoRow)
{
    UseRealDialUp();
    // The expected text names the dial-up setting. If the send skipped the dial-up and went on to
    // SMTP, this port would produce a different message.
    Mail.SMTPPort = ClosedPort;
    Settings.DFUE = 1;
    Script.Entry = 0;
    ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 0));
    EXPECT_EQ(Messages(),
              QStringList{Failed + QStringLiteral("Fehler: Dieses System baut keine DFÜ-Verbindungen auf; Mails gehen "
                                                  "über die Netzwerkverbindung des Rechners.\rBitte wählen Sie in den "
                                                  "Parametern auf der Registerkarte \"E-Mail\" als DFÜ-Verbindung "
                                                  "\"Keine (z.B. bei lokalem Netz)\".")});
    EXPECT_TRUE(LogRows().isEmpty());
    EXPECT_EQ(frmMailVersenden, nullptr);
}

TEST_F(MailDispatchTest, DialUpConnectsAdoptsRedialsAndHangsUpOnRequest)
{
    // Entries are counted from 1, so 2 picks "T-Online" and not "Büro".
    Settings.DFUE = 2;
    DialUp.Entries = {QStringLiteral("Büro"), QStringLiteral("T-Online")};
    // Pairs of state and error code, played after a dial that was accepted. The last one brings
    // the line up.
    DialUp.States = {{0, 0}, {2, 0}, {DialUpConnected, 0}};
    DialUp.DialAnswers = {676, 676};   // busy twice, the third attempt gets through
    ASSERT_TRUE(Dispatch->OpenMailConnection());
    ASSERT_NE(frmMailVersenden, nullptr);
    EXPECT_EQ(frmMailVersenden->lblStatus->text(), QStringLiteral("Verbindung aufgebaut (Online)"));
    EXPECT_EQ(DfuAccess->LineStatus(), TJXDALineStatus::lsOnline);
    // Two answers of 676 use up the list, after which the double answers 0: two failed dials and
    // one good one make three calls.
    EXPECT_EQ(DialUp.Calls.filter(QStringLiteral("Dial(T-Online)")).size(), 3);
    EXPECT_EQ(DialUp.Dialled.UserName, QStringLiteral("praxis"));
    // Deleting the window clears the global pointer, so the next connection starts with a window
    // of its own.
    delete frmMailVersenden;

    // CloseDialUp asks before it cuts the line. It hangs up and returns true on "Yes"; on "No" it
    // returns false and the line stays, as the second part shows.
    Answers.Add(QStringLiteral("Yes\tDFÜ-Verbindung trennen?"));
    EXPECT_TRUE(Dispatch->CloseDialUp());
    // 4711 is the handle the double gave out for the successful dial.
    EXPECT_EQ(DialUp.Calls.last(), QStringLiteral("HangUp(4711)"));
    EXPECT_EQ(DfuAccess->LineStatus(), TJXDALineStatus::lsOffline);

    // A connection of the entry that is already up is taken over, not dialled.
    DialUp.Calls.clear();
    // The name is spelled in lower case on purpose: the match with "T-Online" ignores case. The
    // handle 99 differs from 4711, so the hang-up below shows which connection was taken over.
    DialUp.Active = {{QStringLiteral("t-online"), 99, QString(), QString()}};
    ASSERT_TRUE(Dispatch->OpenMailConnection());
    delete frmMailVersenden;
    EXPECT_TRUE(DialUp.Calls.filter(QStringLiteral("Dial(")).isEmpty());
    Answers.Add(QStringLiteral("No"));
    EXPECT_FALSE(Dispatch->CloseDialUp());
    Answers.Add(QStringLiteral("Yes"));
    EXPECT_TRUE(Dispatch->CloseDialUp());
    EXPECT_EQ(DialUp.Calls.last(), QStringLiteral("HangUp(99)"));

    // Without automatic login the entry's user and password stay at home.
    DialUp.Active.clear();
    DfuAccess->SetAutoLogin(false);
    ASSERT_TRUE(Dispatch->OpenMailConnection());
    delete frmMailVersenden;
    // The double fills in a user and a password for each known entry, so both must have been
    // emptied between reading the entry and dialling.
    EXPECT_EQ(DialUp.Dialled.UserName, QString());
    EXPECT_EQ(DialUp.Dialled.Password, QString());
}

// While the status window of a send is open, a further send uses it and the
// line it opened: no second window, no second dial.
TEST_F(MailDispatchTest, AConnectionWhileTheStatusWindowIsOpenReusesItAndDoesNotDialAgain)
{
    Settings.DFUE = 2;
    DialUp.Entries = {QStringLiteral("Büro"), QStringLiteral("T-Online")};
    // The line comes up with the first state, so the second call meets an open connection and an
    // open window.
    DialUp.States = {{DialUpConnected, 0}};
    ASSERT_TRUE(Dispatch->OpenMailConnection());
    TfrmMailVersenden* First = frmMailVersenden;
    ASSERT_NE(First, nullptr);
    // Taken before the second call; an equal count afterwards means that no dial was added.
    const int Dials = int(DialUp.Calls.filter(QStringLiteral("Dial(")).size());
    EXPECT_EQ(Dials, 1);
    ASSERT_TRUE(Dispatch->OpenMailConnection());
    EXPECT_EQ(frmMailVersenden, First);
    int Windows = 0;
    // Walks through the application's windows instead of trusting the global pointer, which could
    // only ever show one of them. Each match adds 1.
    for (QWidget* W : QApplication::topLevelWidgets())
        Windows += dynamic_cast<TfrmMailVersenden*>(W) != nullptr;
    EXPECT_EQ(Windows, 1);
    EXPECT_EQ(DialUp.Calls.filter(QStringLiteral("Dial(")).size(), Dials);
    delete frmMailVersenden;
}

// A connect that heard nothing more used to stay "changing" for ever.
TEST_F(MailDispatchTest, ADialThatFallsSilentEndsAfterTheWaitWithTheLineOffline)
{
    Settings.DFUE = 1;
    DialUp.Entries = {QStringLiteral("Büro")};
    // One intermediate state and then silence: neither a connection nor an error follows, so only
    // the time limit can end the wait.
    DialUp.States = {{2, 0}};
    // Replaces the 2000 ms from SetUp, since this test waits until the limit is reached.
    DfuAccess->WaitTimeoutMs = 50;
    EXPECT_FALSE(Dispatch->OpenMailConnection());
    EXPECT_EQ(DfuAccess->GetLastError(), DialUpTimedOut);
    EXPECT_EQ(DfuAccess->LineStatus(), TJXDALineStatus::lsOffline);
    // After a failure the window stays open, so that the user can read the reason; the test
    // therefore has to delete it.
    ASSERT_NE(frmMailVersenden, nullptr);
    EXPECT_EQ(frmMailVersenden->lblStatus->text(),
              QStringLiteral("Fehler: Die DFÜ-Verbindung hat nicht rechtzeitig geantwortet."));
    delete frmMailVersenden;

    // An entry the service does not know: its own text.
    Settings.DFUE = 5;
    EXPECT_FALSE(Dispatch->OpenMailConnection());
    EXPECT_EQ(frmMailVersenden->lblStatus->text(), QStringLiteral("Fehler: Der Eintrag wurde nicht gefunden."));
    delete frmMailVersenden;
}

TEST_F(MailDispatchTest, TheMailProgramGetsTheMailAsTheLogonSettingsSay)
{
    InstallReport();
    Settings.LocalClient = true;
    Settings.LocalLogon = true;
    Settings.LocalLogonSmtp = true;
    Settings.LocalKontoName = QStringLiteral("Praxis");
    Settings.LocalKontoPW = QStringLiteral("pw");
    Settings.LocalDialog = true;
    Mapi.LogonAnswers = {3};   // the shared logon fails, the explicit one works
    // The second addressee is a plain name without an @ sign, as an address book of the mail
    // program might hold it. It has to be passed on unchanged.
    Script.An = QStringLiteral("a@x.test; Dr. Muster");
    Script.Message = {QStringLiteral("Hallo")};
    ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 0));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString() << Mail.ReplyText.toStdString();
    // The first logon has no name or password and is answered with 3; the second uses the account
    // and yields 77. Sending and logging off use that handle. The logoff takes place because
    // staying logged on has not been chosen yet.
    EXPECT_EQ(Mapi.Calls, (QStringList{"Logon(,)", "Logon(Praxis,pw)", "SendMail(77)", "Logoff(77)"}));
    EXPECT_EQ(Mapi.SentFlags, MapiDialog);
    EXPECT_EQ(Mapi.Sent.Subject, Kalkulation);
    // Every line of the message is closed with CR LF, the last one included.
    EXPECT_EQ(Mapi.Sent.NoteText, QStringLiteral("Hallo\r\n"));
    EXPECT_EQ(Mapi.Sent.Originator, (TMapiRecipient{MapiOrig, "praxis@x.test", "praxis@x.test"}));
    // Both addressees are in one message with one SendMail call, whereas the SMTP route sends a
    // mail to each. The prefix "SMTP:" is put before the plain name too.
    EXPECT_EQ(Mapi.Sent.Recips, (QList<TMapiRecipient>{{MapiTo, "a@x.test", "SMTP:a@x.test"},
                                                        {MapiTo, "Dr. Muster", "SMTP:Dr. Muster"}}));
    ASSERT_EQ(Mapi.Sent.Files.size(), 1);
    EXPECT_EQ(Mapi.Sent.Files[0].FileName, QStringLiteral("liste.pdf"));
    ASSERT_EQ(LogRows().size(), 1);

    // Staying logged on; a message without attachment keeps its text; a refusal
    // is shown as the mail program's warning and logs nothing.
    Settings.LocalLogonStay = true;
    Settings.LocalDialog = false;
    // The list of logon answers is used up by now, so this time the logon without an account
    // succeeds at once.
    Mapi.Calls.clear();
    Mapi.SendAnswer = 11;
    Script.Entry = 0;
    ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 0));
    // No Logoff: the session is kept for the next mail.
    EXPECT_EQ(Mapi.Calls, (QStringList{"Logon(,)", "SendMail(77)"}));
    EXPECT_EQ(Mapi.SentFlags, 0u);
    EXPECT_EQ(Mapi.Sent.NoteText, QStringLiteral("Hallo\r\n"));
    EXPECT_TRUE(Mapi.Sent.Files.isEmpty());
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Der E-Mail-Client konnte nicht erreicht werden.\rDer Fehler "
                                                     "lautet: Datei (Anhang) konnte nicht gefunden werden.")});
    // The row of the first send is still the only one.
    EXPECT_EQ(LogRows().size(), 1);
}

TEST_F(MailDispatchTest, TheMailClientTakesTheAccountSettings)
{
    // The stored number against the method it selects. 4 is outside the known range and falls back
    // to no authentication.
    const std::tuple<int, TAuthentTypes> Kinds[] = {{0, TAuthentTypes::Keine},
                                                    {1, TAuthentTypes::Login},
                                                    {2, TAuthentTypes::Plain},
                                                    {3, TAuthentTypes::PopVorSMTP},
                                                    {4, TAuthentTypes::Keine}};
    for (const auto& [Stored, Expected] : Kinds) {
        SCOPED_TRACE(Stored);
        Settings.Authentifizierung = Stored;
        // A new client for each value, so a setting left over from the previous pass cannot hide a
        // missing assignment.
        TKalvorMail Client;
        Dispatch->ConfigureMailClient(Client);
        EXPECT_EQ(Client.SMTPAuthentifizierung, Expected);
    }
    Settings.SMTPKontoName = QStringLiteral("smtpuser");
    Settings.SMTPUserPW = QStringLiteral("smtppw");
    Settings.KontoName = QStringLiteral("popuser");
    Settings.UserPW = QStringLiteral("poppw");
    Settings.KlartextAnmeldung = true;
    Settings.CAFile = QStringLiteral("/etc/praxis/ca.pem");
    for (bool FromPop : {false, true}) {
        SCOPED_TRACE(FromPop);
        Settings.SMTPFromPOP3 = FromPop;
        TKalvorMail Client;
        // The marker shows whether the POP account is touched. It must survive when SMTPFromPOP3
        // is off and give way to "popuser" when it is on; the password follows the same rule but
        // starts out empty.
        Client.POPUser = QStringLiteral("vorher");
        Dispatch->ConfigureMailClient(Client);
        EXPECT_EQ(Client.SMTPUser, QStringLiteral("smtpuser"));
        EXPECT_EQ(Client.SMTPPass, QStringLiteral("smtppw"));
        EXPECT_EQ(Client.SMTP_from_POP3, FromPop);
        EXPECT_EQ(Client.POPUser, FromPop ? QStringLiteral("popuser") : QStringLiteral("vorher"));
        EXPECT_EQ(Client.POPPass, FromPop ? QStringLiteral("poppw") : QString());
        EXPECT_TRUE(Client.AllowPlainAuth);
        EXPECT_EQ(Client.CAFile, QStringLiteral("/etc/praxis/ca.pem"));
    }
}

TEST_F(SettingsTest, PlainLoginAndTheCertificateFileAreKeptInTheUserIni)
{
    // No entries exist yet, so this checks the defaults: plain login is off and no certificate
    // file is set.
    LoadSettings();
    EXPECT_FALSE(Settings.KlartextAnmeldung);
    EXPECT_EQ(Settings.CAFile, QString());
    WriteIni(UserIni(), {"[EMail]", "KlartextAnmeldung=1", "CAFile=/etc/praxis/ca.pem"});
    // Loads the settings anew, so the values checked next come from the file and not from memory.
    Restart();
    EXPECT_TRUE(Settings.KlartextAnmeldung);
    EXPECT_EQ(Settings.CAFile, QStringLiteral("/etc/praxis/ca.pem"));
    // Only one of the two values is changed. Saving must write the switch as an explicit 0 and
    // leave the certificate path as it was.
    Settings.KlartextAnmeldung = false;
    SaveSettings();
    EXPECT_EQ(IniValue(UserIni(), QStringLiteral("EMail"), QStringLiteral("KlartextAnmeldung")), QStringLiteral("0"));
    EXPECT_EQ(IniValue(UserIni(), QStringLiteral("EMail"), QStringLiteral("CAFile")), QStringLiteral("/etc/praxis/ca.pem"));
}

TEST(TfrmMailVersenden, ShowsTheConnectionTextOnTopAndClearsItsReference)
{
    auto* Window = new TfrmMailVersenden;
    // The constructor enters the window into the global pointer and the destructor clears it. The
    // other tests rely on this when they compare frmMailVersenden with nullptr.
    EXPECT_EQ(frmMailVersenden, Window);
    Window->ShowStatus(QStringLiteral("Verbindung zum Mailserver ''smtp.praxis-muster.de'' wird aufgebaut..."));
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Mail versenden"));
    EXPECT_TRUE(Window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(Window->lblStatus->font().bold());
    EXPECT_TRUE(Window->lblStatus->wordWrap());
    EXPECT_EQ(Window->lblStatus->alignment(), Qt::AlignCenter);
    // Only the existence of the picture is checked here, not what it shows.
    const QString Png = RenderCheck::SaveForReview(Window->grab().toImage(), QStringLiteral("frmMailVersenden"));
    EXPECT_TRUE(QFileInfo::exists(Png)) << Png.toStdString();
    delete Window;
    EXPECT_EQ(frmMailVersenden, nullptr);
}

// Two stations that read the same highest session number collide on the key;
// the later one takes the next number instead of failing.
TEST_F(MailDispatchTest, AStationThatTookTheSessionNumberFirstMakesTheMailTakeTheNext)
{
    // With 1 as the highest number of this station, the mail will first try 2.
    AddRows(QStringLiteral("EMail.DB"), {{QStringLiteral("PLATZ1"), 1, 1}});
    // A second table object on the same data plays the other station.
    TTable Other(&Session);
    Other.SetDatabaseName(QStringLiteral("Daruze"));
    Other.SetTableName(QStringLiteral("EMail.DB"));
    Other.Open();
    bool Competed = false;
    SetMailComposerFactory([&] {
        auto C = std::make_unique<ScriptedComposer>(Script, Session);
        // Runs just before the composer's table writes its row, when the number 2 has already been
        // chosen. The other station inserts the key PLATZ1, 2, 1 at this point, so the write that
        // follows collides.
        C->tblEMail().BeforePost = [&](TDataSet&) {
            // Competes only once. Without the flag every new attempt would find its number taken
            // as well.
            if (!Competed) {
                Competed = true;
                Other.AppendRecord({QStringLiteral("PLATZ1"), 2, 1});
            }
        };
        return C;
    });
    Script.Stack = true;
    Script.Entry = 0;
    ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 7));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    const QList<QJsonObject> Rows = LogRows();
    ASSERT_EQ(Rows.size(), 3);
    // Row 1 was there before, 2 belongs to the other station and 3 is the mail. The folder TEXT
    // confirms it, since the two added rows were given nothing but their keys.
    EXPECT_EQ(Rows[2].value(QStringLiteral("SitzungNr")).toInt(), 3);
    EXPECT_EQ(Rows[2].value(QStringLiteral("Pfad")).toString(), QStringLiteral("TEXT"));
}
