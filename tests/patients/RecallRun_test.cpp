// The recall run on a temporary data folder: the placeholders, the mail
// through python3-aiosmtpd, the SMS through the SMS window's queue with its
// outcome played back, what happens to the dates of whoever was reached, the
// reasons kept for whoever was not, and the repeated run.
#include "tests/patients/RecallFixture.h"

#include "core/TSettings.h"
#include "lib/jximports/system/TJXMailApi.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "patients/RecallListe.h"
#include "patients/RecallRun.h"
#include "patients/TfrmPatRecallDoit.h"
#include "patients/TfrmPatRecallSMS.h"
#include "platform/engine/TField.h"
#include "platform/isdn/IsdnToolbox.h"
#include "platform/isdn/TIsdnToolboxDouble.h"
#include "platform/mapi/SimpleMapi.h"
#include "tests/support/HeldRow.h"
#include "tests/support/MsgScript.h"

#include <QDir>
#include <QJsonArray>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// The workstation's mail program: records the logon and the mails.
class MapiDouble : public TSimpleMapi {
public:
    QStringList Calls;
    QList<TMapiMessage> Sent;
    // A test can set another value here to make Logon fail; the session handle then stays 0.
    int LogonAnswer = MapiSuccess;
    int Logon(const QString& Profile, const QString&, std::uintptr_t& Session) override
    {
        Calls << QStringLiteral("Logon(%1)").arg(Profile);
        Session = LogonAnswer == MapiSuccess ? 5 : 0;
        return LogonAnswer;
    }
    int Logoff(std::uintptr_t) override
    {
        Calls << QStringLiteral("Logoff");
        return MapiSuccess;
    }
    int SendMail(std::uintptr_t, const TMapiMessage& Message, std::uint32_t) override
    {
        Sent << Message;
        return MapiSuccess;
    }
    // The reading side answers like an empty mailbox, since the recall run is tested for sending.
    int FindNext(std::uintptr_t, const QString&, QString&) override { return MapiNoMessages; }
    int ReadMail(std::uintptr_t, const QString&, TMapiMessage&) override { return MapiNoMessages; }
    int DeleteMail(std::uintptr_t, const QString&) override { return MapiNoMessages; }
    bool Address(std::uintptr_t, const QString&, int, const QList<TMapiRecipient>&, QList<TMapiRecipient>&) override
    {
        return false;
    }
};

// A test stores its recall rows, calls Anlegen to build the run over them, adjusts Run where
// needed and then calls Laufen. Afterwards it reads the outcome from the recall table, from Rest,
// from the mail sink and from SmsGesehen. Changes to Run must come after Anlegen, which creates a
// new object and fills in its texts and hooks.
class RecallRunTest : public RecallFixture {
protected:
    void SetUp() override
    {
        RecallFixture::SetUp();
        Settings.EMailAdresse = QStringLiteral("labor@muster.test");
        Settings.Absender = QStringLiteral("Dentallabor Muster");
        Settings.SMTP = QStringLiteral("127.0.0.1");
        Toolbox.SetInitResult(5);
        // The toolbox is registered globally by address while it is a member of this fixture, so
        // TearDown has to unregister it before the fixture dies.
        SetIsdnToolbox(&Toolbox);
        AddAdresse(1, QStringLiteral("K1"), QStringLiteral("Hans"), QStringLiteral("Zahn"), QStringLiteral("Hauptstr. 1"),
                   QStringLiteral("12345"), QStringLiteral("Berlin"), QStringLiteral("030 1234"));
    }
    void TearDown() override
    {
        // Run holds a plain pointer to Quelle, so it is released before the table.
        Run.reset();
        Quelle.reset();
        SetIsdnToolbox(nullptr);
        RecallFixture::TearDown();
    }
    // The run over the due view, its mail going to the sink.
    void Anlegen(int Port = 1)
    {
        Quelle = std::make_unique<TTable>(&Session);
        Adressen = std::make_unique<TTable>(&Session);
        OpenTable(*Adressen, QStringLiteral("ADRESSEN.DB"), QStringLiteral("Typ;Nummer"));
        // The fields are set up while Quelle is still closed, and Adressen is already open when it
        // is handed in. The due filter follows once RECALL.DB is open.
        RecallFelderAnlegen(*Quelle, *Adressen);
        OpenTable(*Quelle, QStringLiteral("RECALL.DB"));
        RecallFaelligkeit(*Quelle);
        Run = std::make_unique<TRecallRun>(Session);
        Run->MailHead = QStringLiteral("Ihr Termin, $PATIENT$");
        Run->MailText = QStringLiteral("Guten Tag $PATIENT$,\r\nbitte melden Sie sich bei $KUNDENAME$.\r\n$ABSENDER$");
        Run->SmsText = QStringLiteral("Recall $PATIENT$: $KUNDETEL$");
        Run->Quelle = Quelle.get();
        Run->Modus = TRecallRun::ModusAlle;
        Run->RueckrufNr = QStringLiteral("0309999");
        Run->cmpMail.SMTPPort = Port;
        // The service name would win over the sink's port.
        Run->cmpMail.SMTPBez.clear();
        // Stands in for the dial-up, which here succeeds at once. A test that needs a failed
        // dial-up replaces this hook.
        Run->Mail.OpenMailConnection = [] { return true; };
        // Takes the place of showing the SMS window, so a run needs no operator and no
        // transmission.
        Run->SmsZeigen = [this](TfrmPatRecallSMS& Frm) { SmsSpielen(Frm); };
    }
    // Plays the SMS window's transmission: every queued message is reported
    // as the numbers in SmsAbgelehnt decide.
    void SmsSpielen(TfrmPatRecallSMS& Frm)
    {
        // The queue is copied before any outcome is reported, so the reporting loop does not
        // depend on what SmsSent does to tSMS or to its position.
        std::vector<std::pair<int, QString>> Warteschlange;
        for (Frm.tSMS.First(); !Frm.tSMS.Eof(); Frm.tSMS.Next()) {
            Warteschlange.emplace_back(Frm.tSMS.FieldByName("UserValue").AsInteger(),
                                       Frm.tSMS.FieldByName("Nummer").AsString());
            // One entry reads number, message, slash, callback number, for example "0171111 Recall
            // Bea Beide: 030 1234 / 0301234".
            SmsGesehen << Frm.tSMS.FieldByName("Nummer").AsString() + QStringLiteral(" ") +
                              Frm.tSMS.FieldByName("Nachricht").AsString() + QStringLiteral(" / ") +
                              Frm.tSMS.FieldByName("Rueckruf").AsString();
        }
        // Numbers are compared as they stand in the queue, without blanks: to refuse "0171 222" a
        // test has to list "0171222".
        for (const auto& [Id, Nummer] : Warteschlange)
            Frm.SmsSent(&Frm, Id, !SmsAbgelehnt.contains(Nummer));
    }
    TRecallRun::TLauf Laufen()
    {
        // The complete first run in its required order: open, copy the due rows into tPR, switch
        // on the calculation, start. The answer is queued before RecallStarten because the
        // question is asked inside that call. Tests that expect a further question, or that change
        // a step, spell the sequence out themselves.
        Run->Oeffnen();
        EXPECT_TRUE(Run->PrepareRecall());
        Run->RechnenEin();
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Recall jetzt durchführen?"));
        return Run->RecallStarten(true);
    }
    // The rows left in tPR: patient and error.
    QStringList Rest()
    {
        // Whoever was reached has left tPR by then, so an empty list means complete success. A row
        // without a recorded reason ends in a colon and a blank.
        QStringList L;
        for (Run->tPR.First(); !Run->tPR.Eof(); Run->tPR.Next())
            L << Run->tPR.FieldByName("Patient").AsString() + QStringLiteral(": ") +
                     Run->tPR.FieldByName("Error").AsString();
        return L;
    }

    TIsdnToolboxDouble Toolbox;
    // Members are destroyed in reverse order, so Run goes before the tables it works on, even
    // without TearDown.
    std::unique_ptr<TTable> Quelle, Adressen;
    std::unique_ptr<TRecallRun> Run;
    // Collects over several runs; a test that counts the messages of a second run has to clear it
    // in between.
    QStringList SmsGesehen;
    QStringList SmsAbgelehnt;
};

// ---- Placeholders

struct TextCase {
    const char* Name;
    const char* Patient;
    const char* Info;
    // K1 has an address from SetUp, while K9 has none and so shows what happens to the customer
    // placeholders.
    const char* Kunde;
    const char* Vorlage;
    const char* Erwartet;
};

// Replacement goes placeholder by placeholder. $INFO$ comes before $PATIENT$, so a $PATIENT$
// inside the info text is still filled by the later step. A patient actually named "$PATIENT$"
// stays as it is, because an inserted value is not searched again for the same placeholder.
TEST_F(RecallRunTest, PlaceholdersAreReplacedInOrderTrimmedAndNeverExpandedTwice)
{
    Settings.Absender = QStringLiteral("  Dentallabor Muster ");
    // The term end counts a month as 30 days: 48 months are 1440 days, which leads from 01.01.2000
    // to 11.12.2003 and not to 01.01.2004. Without a customer address the four customer
    // placeholders remain in the text, while $ARBEITSART$ is still filled.
    const TextCase Cases[] = {
        {"surname comma first name", "Muster, Erika", "", "K1", "Hallo $PATIENT$!", "Hallo Erika Muster!"},
        {"no blank after the comma", "Muster,Erika", "", "K1", "$PATIENT$", "Erika Muster"},
        {"name without comma", "Muster", "", "K1", "$PATIENT$", "Muster"},
        {"info carrying a later placeholder", "Muster, Erika", "$PATIENT$", "K1", "$INFO$ / $PATIENT$",
         "Erika Muster / Erika Muster"},
        {"a name holding the placeholder", "$PATIENT$", "", "K1", "Hallo $PATIENT$ $PATIENT$", "Hallo $PATIENT$ $PATIENT$"},
        {"values trimmed", "Muster", "  Bitte anrufen  ", "K1", "[$INFO$] [$ABSENDER$]",
         "[Bitte anrufen] [Dentallabor Muster]"},
        {"dates and interval", "Muster", "", "K1", "$RG_DATUM$ bis $ENDEDATUM$, alle $INTERVALL$/$INTERVALL$",
         "01. Jan. 2000 bis 11. Dez. 2003, alle 6/6"},
        {"customer address", "Muster", "", "K1", "$KUNDENAME$, $KUNDEADR$, $KUNDEORT$, Tel. $KUNDETEL$",
         "Hans Zahn, Hauptstr. 1, 12345 Berlin, Tel. 030 1234"},
        {"customer missing", "Muster", "", "K9", "$KUNDENAME$ $KUNDEADR$ $KUNDEORT$ $KUNDETEL$ $ARBEITSART$",
         "$KUNDENAME$ $KUNDEADR$ $KUNDEORT$ $KUNDETEL$ Krone"},
    };
    Anlegen();
    Run->Oeffnen();
    Run->RechnenEin();
    for (const TextCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Run->tPR.Append();
        Run->tPR.FieldByName("Patient").SetAsString(QString::fromUtf8(C.Patient));
        Run->tPR.FieldByName("KontaktInfo").SetAsString(QString::fromUtf8(C.Info));
        Run->tPR.FieldByName("Kunde").SetAsString(QString::fromUtf8(C.Kunde));
        // Addresses are found by type and number together; 1 is the type under which SetUp stored
        // K1.
        Run->tPR.FieldByName("KundeTyp").SetAsInteger(1);
        Run->tPR.FieldByName("Arbeitsart").SetAsString(QStringLiteral("Krone"));
        Run->tPR.FieldByName("RG_Datum").SetAsDateTime(EncodeDate(2000, 1, 1));
        Run->tPR.FieldByName("Intervall").SetAsInteger(6);
        Run->tPR.FieldByName("Laufzeit").SetAsInteger(48);
        Run->tPR.Post();
        QString Text = QString::fromUtf8(C.Vorlage);
        // The template is replaced in place, with the values of the row just posted.
        Run->FillRecallText(Text);
        EXPECT_EQ(Text, QString::fromUtf8(C.Erwartet));
    }
}

// ---- Preparation

TEST_F(RecallRunTest, PreparationCopiesTheMarkedRowsInMarkingOrderAndStopsOnAbort)
{
    const int A = AddRecall({.Patient = "A", .NextRecall = Heute, .Mail = "a@x.test"});
    AddRecall({.Patient = "B", .NextRecall = Heute});
    const int C = AddRecall({.Patient = "C", .NextRecall = Heute, .Sms = "0171 1"});
    Anlegen();
    std::vector<TBookmark> Marken;
    // The marks are set as C, then A, against the order of entry, and B stays unmarked. The copy
    // has to follow the marks and not the table.
    for (int Counter : {C, A}) {
        ASSERT_TRUE(Quelle->Locate(QStringLiteral("Counter"), Counter, {}));
        Marken.push_back(Quelle->GetBookmark());
    }
    Run->Modus = TRecallRun::ModusMarkiert;
    Run->Markiert = Marken;
    Run->Oeffnen();
    EXPECT_TRUE(Run->PrepareRecall());
    QStringList Kopiert;
    for (Run->tPR.First(); !Run->tPR.Eof(); Run->tPR.Next())
        Kopiert << QStringLiteral("%1>%2 %3 %4")
                       .arg(Run->tPR.FieldByName("Master").AsInteger())
                       .arg(Run->tPR.FieldByName("Patient").AsString(), Run->tPR.FieldByName("KontaktSMS").AsString(),
                            Run->tPR.FieldByName("MailOK").AsBoolean() ? "ok" : "-");
    // A has no SMS number, hence the two blanks before the dash. The dash itself shows that MailOK
    // starts as false.
    EXPECT_EQ(Kopiert, (QStringList{QStringLiteral("%1>C 0171 1 -").arg(C), QStringLiteral("%1>A  -").arg(A)}));

    // "Abbrechen" pressed while the second row is shown.
    Run->tPR.EmptyTable();
    Run->Modus = TRecallRun::ModusAlle;
    // Abbruch turns true when position 2 is reported, so of the three due rows only the first has
    // been copied when the preparation stops.
    Run->Fortschritt = [this](int Position, int) { Run->Abbruch = Position == 2; };
    EXPECT_FALSE(Run->PrepareRecall());
    EXPECT_EQ(Run->tPR.RecordCount(), 1);
    EXPECT_TRUE(MsgTexts().contains(QStringLiteral("Die Vorbereitung wurde abgebrochen!")));
}

// ---- Mail

TEST_F(RecallRunTest, AParticipantWithMailOnlyGetsOneMailAndIsAdvancedOrEnded)
{
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());
    // The term runs 48 * 30 = 1440 days from the invoice and ends 1340 days from today. The next
    // reminder in 180 days falls well inside it, so the row is advanced.
    const int Weiter = AddRecall({.Patient = "Muster, Erika", .NextRecall = Heute, .Mail = "erika@x.test",
                                  .RgDatum = Heute - 100});
    // The next reminder would lie beyond the term: the participation ends.
    const int Ende = AddRecall({.Patient = "Schmidt, Otto", .NextRecall = Heute - 3, .Mail = "otto@x.test",
                                .Laufzeit = 12, .RgDatum = Heute - 200});
    // Due tomorrow and therefore outside the due view: she gets no mail, which is why three
    // messages are expected for four rows.
    const int NichtFaellig = AddRecall({.Patient = "Later, Lisa", .NextRecall = Heute + 1, .Mail = "lisa@x.test"});
    // A row the record sheet wrote without an invoice date has no term end.
    const int OhneRechnung = AddRecall({.Patient = "Ohne, Rechnung", .NextRecall = Heute, .Mail = "ohne@x.test"});
    Anlegen(Sink.Port());

    EXPECT_EQ(Laufen(), TRecallRun::TLauf::Erfolgreich);
    EXPECT_TRUE(MsgTexts().contains(QStringLiteral("Recall wurde erfolgreich durchgeführt.")));
    const QList<QJsonObject> Mails = Sink.Messages(3);
    ASSERT_EQ(Mails.size(), 3);
    QStringList Betreffe;
    for (const QJsonObject& M : Mails)
        Betreffe << M["subject"].toString();
    // Sorting makes the comparison independent of the order in which the mails were sent.
    Betreffe.sort();
    EXPECT_EQ(Betreffe, (QStringList{"Ihr Termin, Erika Muster", "Ihr Termin, Otto Schmidt", "Ihr Termin, Rechnung Ohne"}));
    QJsonObject Erika;
    for (const QJsonObject& M : Mails)
        if (M["subject"].toString().contains("Erika"))
            Erika = M;
    EXPECT_EQ(Erika["rcpt_tos"].toArray().first().toString(), QStringLiteral("erika@x.test"));
    // The template's CR LF line ends come back from the sink as plain LF, and trimming removes the
    // line end after the last line.
    EXPECT_EQ(Erika["text"].toString().trimmed(),
              QStringLiteral("Guten Tag Erika Muster,\nbitte melden Sie sich bei Hans Zahn.\nDentallabor Muster"));

    EXPECT_EQ(RecallWert(Weiter, "LastRecall").toDouble(), Heute);
    // Six months count as 6 * 30 = 180 days from today, not as calendar months.
    EXPECT_EQ(RecallWert(Weiter, "NextRecall").toDouble(), Heute + 180);
    // An ended participation is deleted from RECALL.DB: Otto's term closes at -200 + 360 = 160
    // days from today, before the next reminder at 180.
    EXPECT_FALSE(RecallDa(Ende));
    EXPECT_EQ(RecallWert(OhneRechnung, "NextRecall").toDouble(), Heute + 180);
    EXPECT_EQ(RecallWert(NichtFaellig, "NextRecall").toDouble(), Heute + 1);
    EXPECT_TRUE(Run->tPR.IsEmpty());
}

// A participation ends when the next reminder would fall on the last day of
// its term or later; a day before it, the reminder still comes.
TEST_F(RecallRunTest, AReminderFallingOnTheTermsLastDayEndsTheParticipation)
{
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());
    // Every six months over twelve months: the next reminder lies 180 days ahead.
    const int AmLetztenTag = AddRecall({.Patient = "Ende, Emma", .NextRecall = Heute, .Mail = "emma@x.test",
                                        .Laufzeit = 12, .RgDatum = Heute + 180 - 360});
    // One day later: the term closes 181 days from today, so the reminder at 180 still fits.
    const int TagDavor = AddRecall({.Patient = "Davor, Dora", .NextRecall = Heute, .Mail = "dora@x.test",
                                    .Laufzeit = 12, .RgDatum = Heute + 181 - 360});
    Anlegen(Sink.Port());
    EXPECT_EQ(Laufen(), TRecallRun::TLauf::Erfolgreich);
    // Both get today's mail; the end of the term only decides whether the row survives afterwards.
    EXPECT_EQ(Sink.Messages(2).size(), 2);
    EXPECT_FALSE(RecallDa(AmLetztenTag));
    ASSERT_TRUE(RecallDa(TagDavor));
    EXPECT_EQ(RecallWert(TagDavor, "NextRecall").toDouble(), Heute + 180);
}

TEST_F(RecallRunTest, ARefusedRecipientKeepsTheParticipantWithItsReason)
{
    SmtpSink Sink;
    // The sink is started with the addresses it has to refuse.
    ASSERT_TRUE(Sink.Start({QStringLiteral("weg@x.test")}));
    const int Weg = AddRecall({.Patient = "Weg, Willi", .NextRecall = Heute, .Mail = "weg@x.test"});
    AddRecall({.Patient = "Kein, Kontakt", .NextRecall = Heute});
    Anlegen(Sink.Port());

    EXPECT_EQ(Laufen(), TRecallRun::TLauf::NichtErreicht);
    // A row without mail address and SMS number is not an error of the run. It stays in the list
    // with its own reason, next to the refused one.
    EXPECT_EQ(Rest(), (QStringList{"Kein, Kontakt: Keine Kontaktdaten", "Weg, Willi: Mail-Annahme verweigert"}));
    EXPECT_EQ(RecallWert(Weg, "NextRecall").toDouble(), Heute);
    // Neither date may move for someone who was not reached, or the next due list would miss him.
    EXPECT_EQ(RecallWert(Weg, "LastRecall").toDouble(), Heute - 180);
    EXPECT_TRUE(MsgTexts().contains(QStringLiteral("Recall wurde durchgeführt.\r\rEinige Teilnehmer wurden nicht erreicht!")));
}

TEST_F(RecallRunTest, APlaceholderValueCannotAddMailHeaders)
{
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());
    // The line break would start a second header line if the info went into the subject unchanged.
    const int Boese = AddRecall({.Patient = "Boese, Bert", .NextRecall = Heute, .Mail = "bert@x.test",
                                 .Info = "Termin\r\nBcc: fremd@x.test"});
    Anlegen(Sink.Port());
    // Set after Anlegen, which would otherwise overwrite it with its own subject.
    Run->MailHead = QStringLiteral("Recall: $INFO$");
    EXPECT_EQ(Laufen(), TRecallRun::TLauf::NichtErreicht);
    EXPECT_EQ(Rest(), QStringList{"Boese, Bert: Mail-Annahme verweigert"});
    // The mail is not sent in a shortened form; nothing arrives at all, and the participant keeps
    // his date and is reported as refused.
    EXPECT_EQ(Sink.Messages(1, 300).size(), 0);
    EXPECT_EQ(RecallWert(Boese, "NextRecall").toDouble(), Heute);
}

TEST_F(RecallRunTest, WithoutAMailServerNoSendsNoMailAndCancelAbortsTheRun)
{
    // A port nobody listens on.
    const int Erika = AddRecall({.Patient = "Muster, Erika", .NextRecall = Heute, .Mail = "erika@x.test"});
    struct Case {
        const char* Antwort;
        TRecallRun::TLauf Lauf;
        const char* Meldung;
    };
    // Both passes work on the same row. That is possible because neither answer moves its date, so
    // it is still due in the second pass.
    for (const Case& C : {Case{"No", TRecallRun::TLauf::NichtErreicht, "Es werden keine E-Mails versendet!"},
                          Case{"Cancel", TRecallRun::TLauf::Abgebrochen, "Recall wurde abgebrochen!"}}) {
        SCOPED_TRACE(C.Antwort);
        TestResponder().Reset();
        Anlegen(1);
        Run->Oeffnen();
        ASSERT_TRUE(Run->PrepareRecall());
        Run->RechnenEin();
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Recall jetzt durchführen?"));
        // Queued after the start question because the connection is only tried once the run has
        // been confirmed.
        ExpectQuestion(QString::fromLatin1(C.Antwort),
                       QStringLiteral("Die Verbindung zu \"127.0.0.1\" ist fehlgeschlagen!\r\rSoll der Verbindungsaufbau wiederholt werden?"));
        EXPECT_EQ(Run->RecallStarten(true), C.Lauf);
        EXPECT_TRUE(MsgTexts().contains(QString::fromLatin1(C.Meldung)));
        EXPECT_EQ(RecallWert(Erika, "NextRecall").toDouble(), Heute);
        // The next pass's Anlegen replaces Quelle, to which this Run still points, so the run has
        // to go first.
        Run.reset();
    }
}

TEST_F(RecallRunTest, YesToRepeatingTheConnectionTriesAgainAndThenSends)
{
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());
    const int Erika = AddRecall({.Patient = "Muster, Erika", .NextRecall = Heute, .Mail = "erika@x.test"});
    Anlegen(1);
    int Versuche = 0;
    const int Port = Sink.Port();
    // The first attempt goes where nobody listens, the repeated one to the server.
    Run->Mail.ConfigureMailClient = [&Versuche, Port](TKalvorMail& M) { M.SMTPPort = ++Versuche == 1 ? 1 : Port; };
    Run->Oeffnen();
    ASSERT_TRUE(Run->PrepareRecall());
    Run->RechnenEin();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Recall jetzt durchführen?"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Soll der Verbindungsaufbau wiederholt werden?"));
    EXPECT_EQ(Run->RecallStarten(true), TRecallRun::TLauf::Erfolgreich);
    // Two calls show that the client is configured again for the repeat and not just once per run.
    EXPECT_EQ(Versuche, 2);
    EXPECT_EQ(Sink.Messages(1).size(), 1);
    EXPECT_EQ(RecallWert(Erika, "NextRecall").toDouble(), Heute + 180);
}

TEST_F(RecallRunTest, AFailedDialUpAbortsBeforeAnythingIsSent)
{
    AddRecall({.Patient = "Muster, Erika", .NextRecall = Heute, .Mail = "erika@x.test"});
    Anlegen();
    Run->Mail.OpenMailConnection = [] { return false; };
    EXPECT_EQ(Laufen(), TRecallRun::TLauf::Abgebrochen);
    EXPECT_TRUE(MsgTexts().contains(QStringLiteral("DFÜ-Verbindungsaufbau gescheitert!\rRecall wurde abgebrochen!")));
    // The row is still there without a reason, since the run stopped before this participant was
    // tried.
    EXPECT_EQ(Rest(), QStringList{"Muster, Erika: "});
}

TEST_F(RecallRunTest, TheLocalClientLogsOnWithKeptLogonAndSendsTheFilledMail)
{
    MapiDouble Mapi;
    // Api keeps the address of Mapi, so the double is declared first and outlives it.
    TJXMailApi Api(&Mapi);
    Settings.LocalClient = true;
    Settings.LocalKontoName = QStringLiteral("Praxis");
    Settings.LocalLogon = true;
    Settings.LocalLogonSmtp = true;
    AddRecall({.Patient = "Muster, Erika", .NextRecall = Heute, .Mail = "erika@x.test"});
    Anlegen();
    // With the local client switched on, mail goes through this interface into the double, and no
    // sink is needed.
    Run->Mail.MailApi = &Api;
    EXPECT_EQ(Laufen(), TRecallRun::TLauf::Erfolgreich);
    EXPECT_EQ(Api.LogonType(), unsigned(ltLogSmtp | ltLogStay));
    ASSERT_EQ(Mapi.Sent.size(), 1);
    EXPECT_EQ(Mapi.Sent[0].Subject, QStringLiteral("Ihr Termin, Erika Muster"));
    // Even with the kept logon the session is closed again by the end of the test's run.
    EXPECT_TRUE(Mapi.Calls.contains(QStringLiteral("Logoff")));
}

// ---- SMS

TEST_F(RecallRunTest, SmsOutcomesDecideWhoIsAdvancedAndTheReasonsJoin)
{
    // Only numbers starting with 0171 have a provider; Zora's 0152 number is there to have none.
    SmsProvider(QStringLiteral("0171"));
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start({QStringLiteral("weg@x.test")}));
    const int Beides = AddRecall({.Patient = "Beide, Bea", .NextRecall = Heute, .Mail = "bea@x.test", .Sms = "0171 111"});
    const int Abgelehnt = AddRecall({.Patient = "Funk, Fred", .NextRecall = Heute, .Sms = "0171 222"});
    const int OhneProvider =
        AddRecall({.Patient = "Zwei, Zora", .NextRecall = Heute, .Mail = "weg@x.test", .Sms = "0152 333"});
    Anlegen(Sink.Port());
    SmsAbgelehnt << QStringLiteral("0171222");

    EXPECT_EQ(Laufen(), TRecallRun::TLauf::NichtErreicht);
    // Reasons from both channels are joined with a slash, mail first. Fred has no mail address,
    // but that is not reported, because a number was there to try.
    EXPECT_EQ(Rest(), (QStringList{"Funk, Fred: SMS-Annahme verweigert",
                                   "Zwei, Zora: Mail-Annahme verweigert / Kein SMS-Provider"}));
    // Advanced once, by the SMS outcome: one interval, not two.
    EXPECT_EQ(RecallWert(Beides, "NextRecall").toDouble(), Heute + 180);
    EXPECT_EQ(RecallWert(Abgelehnt, "NextRecall").toDouble(), Heute);
    EXPECT_EQ(RecallWert(OhneProvider, "NextRecall").toDouble(), Heute);
    // The customer's telephone is the callback number.
    EXPECT_EQ(SmsGesehen, (QStringList{"0171111 Recall Bea Beide: 030 1234 / 0301234",
                                       "0171222 Recall Fred Funk: 030 1234 / 0301234"}));
}

TEST_F(RecallRunTest, ARepeatedRunSendsOnlyWhatIsStillMissing)
{
    SmsProvider(QStringLiteral("0171"));
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());
    // K9 has no address, so neither a customer telephone nor a customer callback number can be
    // found.
    const int Bea = AddRecall({.Patient = "Beide, Bea", .NextRecall = Heute, .Mail = "bea@x.test", .Sms = "0171 111",
                               .Kunde = "K9"});
    Anlegen(Sink.Port());
    SmsAbgelehnt << QStringLiteral("0171111");
    EXPECT_EQ(Laufen(), TRecallRun::TLauf::NichtErreicht);
    EXPECT_EQ(Rest(), QStringList{"Beide, Bea: SMS-Annahme verweigert"});
    ASSERT_EQ(Sink.Messages(1).size(), 1);
    // Without the customer's address the station's callback number is used.
    EXPECT_EQ(SmsGesehen, QStringList{"0171111 Recall Bea Beide: $KUNDETEL$ / 0309999"});

    SmsAbgelehnt.clear();
    SmsGesehen.clear();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Recall jetzt wiederholen?"));
    // False marks the repeat: it works on the rows left in tPR without a new PrepareRecall, and it
    // asks a different question.
    EXPECT_EQ(Run->RecallStarten(false), TRecallRun::TLauf::Erfolgreich);
    EXPECT_EQ(SmsGesehen.size(), 1);
    // Two messages are asked for and one is there, the mail of the first run. The repeat sent the
    // SMS alone because the mail had already been accepted.
    EXPECT_EQ(Sink.Messages(2, 300).size(), 1);
    EXPECT_EQ(RecallWert(Bea, "NextRecall").toDouble(), Heute + 180);
}

// ---- The window

TEST_F(RecallRunTest, TheWindowListsTheParticipantsNotReachedAndMayThenClose)
{
    AddRecall({.Patient = "Kein, Kontakt", .NextRecall = Heute, .Info = "ohne Daten"});
    AddRecall({.Patient = "Weg, Willi", .NextRecall = Heute - 1, .Mail = "weg@x.test"});
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start({QStringLiteral("weg@x.test")}));
    Anlegen(Sink.Port());
    TfrmPatRecallDoit Frm;
    // The window has a run of its own. It borrows the opened table from the fixture's run and
    // takes over its mail setup, including the dial-up hook, but needs its own port and texts.
    Frm.Run.Quelle = Quelle.get();
    Frm.Run.Mail = Run->Mail;
    Frm.Run.cmpMail.SMTPPort = Sink.Port();
    Frm.Run.cmpMail.SMTPBez.clear();
    Frm.MailHead = QStringLiteral("Termin");
    Frm.MailText = QStringLiteral("Text");
    EXPECT_EQ(Frm.windowTitle(), QStringLiteral("Patienten-Recall durchführen"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Recall jetzt durchführen?"));
    // Starts the run directly, without showing the window. That is why the next checks use
    // isVisibleTo, which tells whether a child would be visible if its window were.
    Frm.ErsteAktivierungStarten();
    EXPECT_TRUE(Frm.grdPR->isVisibleTo(&Frm));
    EXPECT_FALSE(Frm.pnlFortschritt->isVisibleTo(&Frm));
    EXPECT_TRUE(Frm.btnRecall->isEnabled());
    EXPECT_EQ(Frm.Run.tPR.RecordCount(), 2);
    // Sections count from 0, so this is the sixth column.
    EXPECT_EQ(Frm.grdPR->Model().headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Fehlermeldung"));
    EXPECT_TRUE(Frm.CanClose());

    Frm.resize(900, 300);
    QImage Bild(Frm.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled before the window is drawn on it.
    Bild.fill(Qt::white);
    Frm.render(&Bild);
    const QString Pfad = QDir::currentPath() + QStringLiteral("/recall_nicht_erreicht.png");
    EXPECT_TRUE(Bild.save(Pfad));
    std::cout << "Bild: " << Pfad.toStdString() << std::endl;
}

// Before, a failure during the run (here the participant's recall row held
// at another station when its dates were to move) left "Recall", "Abbrechen"
// and help disabled and every close refused. Now the window names the
// failure, can close, and a repeat after the row is free moves the dates
// without mailing the participant twice.
TEST_F(RecallRunTest, AFailureDuringTheRunLeavesTheWindowAbleToRepeatAndClose)
{
    const int Anna = AddRecall({.Patient = "Abel, Anna", .NextRecall = Heute, .Mail = "anna@x.test"});
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());
    Anlegen(Sink.Port());
    TfrmPatRecallDoit Frm;
    Frm.Run.Quelle = Quelle.get();
    Frm.Run.Mail = Run->Mail;
    Frm.Run.cmpMail.SMTPPort = Sink.Port();
    Frm.Run.cmpMail.SMTPBez.clear();
    Frm.MailHead = QStringLiteral("Termin");
    Frm.MailText = QStringLiteral("Text");
    {
        // The lock lives in its own block: the first run has to meet the held row, and the repeat
        // has to find it free.
        HeldRow AndereStation;
        ASSERT_TRUE(AndereStation.Hold(HeldRow::FolderOf(QStringLiteral("Daruze")), QStringLiteral("RECALL.DB"),
                                       QStringLiteral("Counter"), {Anna}, &Session))
            << AndereStation.Error().toStdString();
        // Queued before show, because showing the window is what starts the run.
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Recall jetzt durchführen?"));
        Frm.show();
        // The run starts once the window is shown and ends with the failure's message.
        EXPECT_TRUE(QTest::qWaitFor([&] { return MsgTexts().size() >= 2; }, 10000));
        EXPECT_TRUE(Frm.btnAbbrechen->isEnabled());
        ASSERT_FALSE(MsgTexts().isEmpty());
        EXPECT_TRUE(MsgTexts().last().contains(QStringLiteral("von einem anderen Benutzer bearbeitet")))
            << MsgTexts().last().toStdString();
        EXPECT_TRUE(Frm.btnRecall->isEnabled());
        EXPECT_TRUE(Frm.btnHilfe->isEnabled());
        EXPECT_FALSE(Frm.btnAbbruch->isEnabled());
        EXPECT_TRUE(Frm.CanClose());
        EXPECT_TRUE(Frm.grdPR->isVisibleTo(&Frm));
        EXPECT_FALSE(MsgTexts().join(u'|').contains(QStringLiteral("erfolgreich")));
        // The mail is already out at this point, but the date could not be written, so the row
        // still counts as due.
        EXPECT_EQ(RecallWert(Anna, "NextRecall").toDouble(), Heute);
        AndereStation.Release();
    }
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Recall jetzt wiederholen?"));
    QTest::mouseClick(Frm.btnRecall, Qt::LeftButton);
    EXPECT_EQ(MsgTexts().last(), QStringLiteral("Recall wurde erfolgreich durchgeführt."));
    // After complete success the window closes by itself, unlike after the failed run, where it
    // stayed open for the repeat.
    EXPECT_FALSE(Frm.isVisible());
    EXPECT_EQ(RecallWert(Anna, "NextRecall").toDouble(), Heute + 180);
    // One mail over both runs: the repeat only catches up on the dates.
    EXPECT_EQ(Sink.Messages(1, 300).size(), 1);
}

}  // namespace
