// The Simple MAPI component on a mail program that records every call and
// plays an inbox: recipient texts and the name cache, the logon rules, the
// message it builds, reading, the id walk of a delete, the error table and
// the accounts read from the registry stand-in.
#include "lib/jximports/system/TJXMailApi.h"
#include "platform/os/TRegistry.h"
#include "tests/support/TempTree.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// Scripts a Simple MAPI provider and checks what TJXMailApi asks of it. A fixture test hands the
// address of its InboxMapi to a component, sets answers or inbox contents, calls the component and
// compares the result. Calls keeps every request in order as text, so an extra, missing or
// reordered request fails a test just as a wrong argument does. The log grows until a test clears
// it, which is why tests with several phases empty it between them. Return values are plain MAPI
// codes with 0 as success, and the error table test ties those codes to texts and events.
class InboxMapi : public TSimpleMapi {
public:
    QStringList Calls;
    // Each Logon takes one entry from the front. With {3} the first logon fails with 3 and the
    // second finds the list empty and succeeds.
    QList<int> LogonAnswers;   // in order; 0 once they run out
    int SendAnswer = 0;
    int ReadAnswer = 0;
    TMapiMessage Sent;
    std::uint32_t SentFlags = 0;
    std::uintptr_t SentSession = 0;
    // The order here is the inbox order that FindNext walks. Contents are looked up separately in
    // Stored, so a test that only deletes can fill Ids alone.
    QStringList Ids;
    QMap<QString, TMapiMessage> Stored;
    bool AddressOk = true;
    // Given is what the component passed into the address book, Chosen is what the user is made to
    // pick there.
    QList<TMapiRecipient> Given, Chosen;

    int Logon(const QString& Profile, const QString& Password, std::uintptr_t& Session) override
    {
        Calls << QStringLiteral("Logon(%1,%2)").arg(Profile, Password);
        const int Answer = LogonAnswers.isEmpty() ? 0 : LogonAnswers.takeFirst();
        // The handle is non-zero only after a successful logon. The fixed 77 makes it recognisable
        // in the log: "SendMail(77)" ran inside a session, "SendMail(0)" without one.
        Session = Answer == 0 ? 77 : 0;
        return Answer;
    }
    int Logoff(std::uintptr_t Session) override
    {
        Calls << QStringLiteral("Logoff(%1)").arg(Session);
        return 0;
    }
    int SendMail(std::uintptr_t Session, const TMapiMessage& Message, std::uint32_t Flags) override
    {
        Calls << QStringLiteral("SendMail(%1)").arg(Session);
        // Keeps its own copy, so a test can look at the message after the component's call has
        // returned.
        Sent = Message;
        SentFlags = Flags;
        SentSession = Session;
        return SendAnswer;
    }
    int FindNext(std::uintptr_t, const QString& Seed, QString& Found) override
    {
        Calls << QStringLiteral("FindNext(%1)").arg(Seed);
        // An empty seed starts at the first id, any other seed at the one after it. With m1 and
        // m2, seed m1 gives position 1 and so m2, while seed m2 gives 2, which is past the end. An
        // unknown seed gives -1 + 1 = 0.
        const qsizetype At = Seed.isEmpty() ? 0 : Ids.indexOf(Seed) + 1;
        // Position 0 with a seed given can only mean the seed is not in the inbox, so the walk
        // must not silently restart at the first message. 17 is the code the error table test
        // expects to raise MailNotFound.
        if (At == 0 && !Seed.isEmpty())
            return 17;
        // Also covers an empty inbox, where position 0 already equals the size.
        if (At >= Ids.size())
            return MapiNoMessages;
        Found = Ids[At];
        return 0;
    }
    int ReadMail(std::uintptr_t, const QString& Id, TMapiMessage& Message) override
    {
        Calls << QStringLiteral("ReadMail(%1)").arg(Id);
        if (ReadAnswer)
            return ReadAnswer;
        // An id without an entry in Stored reads as a default-constructed message and still counts
        // as success.
        Message = Stored.value(Id);
        return 0;
    }
    int DeleteMail(std::uintptr_t, const QString& Id) override
    {
        Calls << QStringLiteral("DeleteMail(%1)").arg(Id);
        // Takes the id out of the walk, so a second delete of the same id has to run to the end of
        // the inbox.
        Ids.removeAll(Id);
        return 0;
    }
    bool Address(std::uintptr_t, const QString& Caption, int EditFields, const QList<TMapiRecipient>& In,
                 QList<TMapiRecipient>& Out) override
    {
        Calls << QStringLiteral("Address(%1,%2)").arg(Caption).arg(EditFields);
        Given = In;
        // On cancel Out stays untouched even if Chosen is filled, so a component that ignored the
        // return value would be working with no selection.
        if (AddressOk)
            Out = Chosen;
        return AddressOk;
    }
};

// Mapi is a fixture member, so it outlives the TJXMailApi objects the test bodies build on its
// address. GoogleTest makes a new fixture for each test, so no log or logon answer carries over.
class TJXMailApiTest : public TempTreeTest {
protected:
    InboxMapi Mapi;
};

// The conversions are static, so this test needs neither a mail program nor the temporary tree.
TEST(TJXMailApiText, RecipientTextsAndListsConvertBothWays)
{
    QString Text = QStringLiteral("alt");
    // The old content "alt" must be replaced, not extended, and empty entries are dropped on the
    // way to text. The opposite direction keeps empty entries between semicolons, so the two are
    // not exact inverses.
    TJXMailApi::List2SSV({"", "a", "", "b"}, Text);
    EXPECT_EQ(Text, QStringLiteral("a ; b"));
    const struct {
        const char* Text;
        QStringList Expected;
    } Cases[] = {
        {"a;;b", {"vorher", "a", "", "b"}},   // two semicolons in a row give an empty line
        {" a ; b ;", {"vorher", "a", "b"}},   // nothing after the last ";" adds nothing
        {" ; ", {"vorher", ""}},
        {"", {"vorher"}},
        {"Dr. Muster", {"vorher", "Dr. Muster"}},
    };
    // The list starts with "vorher" in each case because SSV2List appends. For " a ; b ;" the
    // parts are trimmed to "a" and "b", and the empty rest after the last semicolon adds no line.
    // For " ; " the part before the semicolon trims to an empty line and the blank rest again adds
    // nothing.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        QStringList List{QStringLiteral("vorher")};
        TJXMailApi::SSV2List(QString::fromUtf8(C.Text), List);
        EXPECT_EQ(List, C.Expected);
    }
    QStringList To, Cc, Bcc;
    TJXMailApi::DecodeRecips(QStringLiteral("a;b"), QStringLiteral("c"), QString(), To, Cc, Bcc);
    EXPECT_EQ(To, (QStringList{"a", "b"}));
    EXPECT_EQ(Cc, QStringList{"c"});
    EXPECT_TRUE(Bcc.isEmpty());
    QString T, C, B;
    // Going there and back normalises the separator: "a;b" comes out as "a ; b". The empty Bcc
    // list gives an empty text.
    TJXMailApi::EncodeRecips(To, Cc, Bcc, T, C, B);
    EXPECT_EQ(T, QStringLiteral("a ; b"));
    EXPECT_EQ(C, QStringLiteral("c"));
    EXPECT_EQ(B, QString());
}

TEST_F(TJXMailApiTest, TheNameCacheAnswersByNameAndByAddress)
{
    TJXMailApi Api(&Mapi);
    Api.AddRecipAddr(QStringLiteral("Dr. Muster"), QStringLiteral("alt@x.test"));
    // The cache matches names without regard to case when adding. The existing entry keeps its
    // place at the front but takes over the new spelling and the new address, so two entries
    // remain after three calls.
    Api.AddRecipAddr(QStringLiteral("dr. muster"), QStringLiteral("muster@x.test"));   // same name in another case
    Api.AddRecipAddr(QStringLiteral("Labor"), QStringLiteral("labor@x.test"));
    EXPECT_EQ(Api.RecipientCache(), (QStringList{"dr. muster=muster@x.test", "Labor=labor@x.test"}));
    EXPECT_EQ(Api.AddrOfName(QStringLiteral("dr. muster")), QStringLiteral("muster@x.test"));
    EXPECT_EQ(Api.AddrOfName(QStringLiteral("Dr. Muster")), QString());   // exact names only
    EXPECT_EQ(Api.NameOfAddr(QStringLiteral("labor@x.test")), QStringLiteral("Labor"));
    QString Address;
    // Unlike AddrOfName, this lookup ignores case. The cached address comes back as stored,
    // without "SMTP:", although the prefix is asked for.
    Api.GetRecipAddr(QStringLiteral("DR. MUSTER"), true, Address);
    EXPECT_EQ(Address, QStringLiteral("muster@x.test"));
    Api.GetRecipAddr(QStringLiteral("neu@x.test"), true, Address);
    EXPECT_EQ(Address, QStringLiteral("SMTP:neu@x.test"));
    Api.GetRecipAddr(QStringLiteral("neu@x.test"), false, Address);
    EXPECT_EQ(Address, QStringLiteral("neu@x.test"));
    // Name, "=" and address would make 300 + 1 + 11 = 312 characters. An entry is held to 255.
    Api.AddRecipAddr(QString(300, QLatin1Char('n')), QStringLiteral("lang@x.test"));
    EXPECT_EQ(Api.RecipientCache().last().size(), 255);
    EXPECT_TRUE(Api.Clear());
    EXPECT_TRUE(Api.RecipientCache().isEmpty());
}

TEST_F(TJXMailApiTest, SendMailBuildsTheMessageWithRecipientClassesAndSmtpPrefix)
{
    TJXMailApi Api(&Mapi);
    // Only this one name is cached, so the message built below shows both ways of resolving a
    // recipient side by side.
    Api.AddRecipAddr(QStringLiteral("Dr. Muster"), QStringLiteral("muster@x.test"));
    Api.HeadFrom = QStringLiteral("praxis@x.test");
    Api.HeadMail = QStringLiteral("a@x.test; Dr. Muster");
    Api.HeadToCC = QStringLiteral("c@x.test");
    // Neither cached nor an address by its form. It still gets the prefix, because the only
    // question asked is whether the cache knows the name.
    Api.HeadToBC = QStringLiteral("archiv");
    Api.MailSubject = QStringLiteral("Betreff");
    Api.MailMessage = {QStringLiteral("Zeile 1"), QStringLiteral("Zeile 2")};
    Api.MailAttachs = {QStringLiteral("/post/aus/liste.pdf")};
    Api.DialogShown = true;
    ASSERT_TRUE(Api.SendMail());
    // No logon type: nothing logs on and the handle it has (none) is passed.
    EXPECT_EQ(Mapi.Calls, QStringList{"SendMail(0)"});
    EXPECT_EQ(Mapi.SentFlags, MapiDialog);
    EXPECT_EQ(Mapi.Sent.Subject, QStringLiteral("Betreff"));
    // Each line is closed with CR LF, the last one included, so two lines give two line ends.
    EXPECT_EQ(Mapi.Sent.NoteText, QStringLiteral("Zeile 1\r\nZeile 2\r\n"));
    // The sender goes out without the "SMTP:" prefix that uncached recipients get, and with the
    // same text as name and address.
    EXPECT_EQ(Mapi.Sent.Originator, (TMapiRecipient{MapiOrig, "praxis@x.test", "praxis@x.test"}));
    // Recipients come in the order To, Cc, Bcc, and within a class in the order of the text. "Dr.
    // Muster" carries the cached address without a prefix, the other three are prefixed.
    EXPECT_EQ(Mapi.Sent.Recips, (QList<TMapiRecipient>{{MapiTo, "a@x.test", "SMTP:a@x.test"},
                                                        {MapiTo, "Dr. Muster", "muster@x.test"},
                                                        {MapiCc, "c@x.test", "SMTP:c@x.test"},
                                                        {MapiBcc, "archiv", "SMTP:archiv"}}));
    // The file keeps its full path, and the name shown to the recipient is the last part of that
    // path.
    EXPECT_EQ(Mapi.Sent.Files, (QList<TMapiFile>{{"/post/aus/liste.pdf", "liste.pdf"}}));
    EXPECT_EQ(Api.ErrorText(), QString());
}

TEST_F(TJXMailApiTest, LogonTriesTheSharedSessionFirstAndStaysOnlyWhenAsked)
{
    TJXMailApi Api(&Mapi);
    Api.LogonName = QStringLiteral("Praxis");
    Api.LogonPass = QStringLiteral("pw");
    Api.SetLogonType(ltLogSmtp);
    // Refuses only the first logon, the one without profile and password. The second, with
    // LogonName and LogonPass, finds no more answers and succeeds.
    Mapi.LogonAnswers = {3};
    ASSERT_TRUE(Api.SendMail());
    // Without ltLogStay the session lasts for one sending: the logoff follows directly and
    // LoggedOn is false again.
    EXPECT_EQ(Mapi.Calls, (QStringList{"Logon(,)", "Logon(Praxis,pw)", "SendMail(77)", "Logoff(77)"}));
    EXPECT_FALSE(Api.LoggedOn());

    Mapi.Calls.clear();
    Api.SetLogonType(ltLogSmtp | ltLogStay);
    ASSERT_TRUE(Api.SendMail());
    ASSERT_TRUE(Api.SendMail());
    // The first attempt succeeds now, so the named profile is never tried, and the second sending
    // reuses the open session without another logon or logoff.
    EXPECT_EQ(Mapi.Calls, (QStringList{"Logon(,)", "SendMail(77)", "SendMail(77)"}));
    EXPECT_TRUE(Api.LoggedOn());
    Api.SetLogonType(ltLogSmtp);   // leaving "stay" logs off
    EXPECT_EQ(Mapi.Calls.last(), QStringLiteral("Logoff(77)"));
    EXPECT_FALSE(Api.LoggedOn());

    // A failed logon is the result; nothing is sent.
    Mapi.Calls.clear();
    // Staying logged on was given up just before, so this sending has to log on again, and both
    // attempts are refused.
    Mapi.LogonAnswers = {3, 3};
    EXPECT_FALSE(Api.SendMail());
    EXPECT_EQ(Mapi.Calls, (QStringList{"Logon(,)", "Logon(Praxis,pw)"}));
    EXPECT_EQ(Api.ErrorText(), QStringLiteral("Anmeldung oder Zugriff ist fehlgeschlagen."));
}

TEST_F(TJXMailApiTest, ReadingWalksTheInboxAndRewritesTheDate)
{
    TJXMailApi Api(&Mapi);
    Mapi.Ids = {QStringLiteral("m1"), QStringLiteral("m2")};
    TMapiMessage First;
    First.Subject = QStringLiteral("Erste");
    First.NoteText = QStringLiteral("Hallo\r\nWelt\r\n");
    // Exactly 16 characters, year first. The component turns it into day, month and year and keeps
    // the time: "14.03.2025 09:05".
    First.DateReceived = QStringLiteral("2025/03/14 09:05");
    First.Originator = {MapiOrig, QStringLiteral("Labor Zahn"), QStringLiteral("labor@x.test")};
    First.Recips = {{MapiTo, QStringLiteral("Praxis"), QStringLiteral("praxis@x.test")},
                    {MapiCc, QStringLiteral("Archiv"), QStringLiteral("archiv@x.test")}};
    TMapiMessage Second;
    Second.Subject = QStringLiteral("Zweite");
    Second.DateReceived = QStringLiteral("14.03.2025");   // not the 16-character form: kept
    Mapi.Stored = {{QStringLiteral("m1"), First}, {QStringLiteral("m2"), Second}};

    ASSERT_TRUE(Api.ReadNext());   // with no message id yet: the first message
    EXPECT_EQ(Api.MessageId(), QStringLiteral("m1"));
    EXPECT_EQ(Api.MailSubject, QStringLiteral("Erste"));
    // The line end after "Welt" closes that line and does not open an empty third one. This
    // matches the way SendMail builds its text.
    EXPECT_EQ(Api.MailMessage, (QStringList{"Hallo", "Welt"}));
    EXPECT_EQ(Api.HeadDate, QStringLiteral("14.03.2025 09:05"));
    // The header fields show names, not addresses. The addresses go into the name cache, so a
    // reply to "Archiv" can be resolved again.
    EXPECT_EQ(Api.HeadFrom, QStringLiteral("Labor Zahn"));
    EXPECT_EQ(Api.HeadMail, QStringLiteral("Praxis"));
    EXPECT_EQ(Api.HeadToCC, QStringLiteral("Archiv"));
    EXPECT_EQ(Api.AddrOfName(QStringLiteral("Archiv")), QStringLiteral("archiv@x.test"));

    ASSERT_TRUE(Api.ReadNext());
    EXPECT_EQ(Api.MessageId(), QStringLiteral("m2"));
    EXPECT_EQ(Api.HeadDate, QStringLiteral("14.03.2025"));
    // The id of the message just read is the seed for the next search, so each ReadNext costs one
    // FindNext and one ReadMail.
    EXPECT_EQ(Mapi.Calls, (QStringList{"FindNext()", "ReadMail(m1)", "FindNext(m1)", "ReadMail(m2)"}));

    // The end of the inbox: false, the headers empty, the rest as before.
    EXPECT_FALSE(Api.ReadNext());
    EXPECT_EQ(Api.ErrorText(), QStringLiteral("Keine E-Mail zum Abholen vorhanden."));
    EXPECT_EQ(Api.HeadMail, QString());
    EXPECT_EQ(Api.MailSubject, QStringLiteral("Zweite"));
    // ReadMail after the end of the inbox gives m1 again and not m2, so a new pass can begin on
    // the same object.
    ASSERT_TRUE(Api.ReadMail());
    EXPECT_EQ(Api.MessageId(), QStringLiteral("m1"));
}

// A recipient of a class other than To, CC and BCC (the originator's class,
// or one a mail program makes up) used to be listed as To; it is left out,
// while its address is still remembered.
TEST_F(TJXMailApiTest, ReadingListsOnlyToCcAndBccRecipientsEachUnderItsClass)
{
    TJXMailApi Api(&Mapi);
    Mapi.Ids = {QStringLiteral("m1")};
    TMapiMessage M;
    M.Subject = QStringLiteral("Klassen");
    // The classes 4 and -1 lie on either side of the 0 to 3 that Simple MAPI defines, so both
    // bounds are exercised. "Labor" stands after all the left-out entries, which shows that
    // skipping one does not end the loop.
    M.Recips = {{MapiTo, QStringLiteral("Praxis"), QStringLiteral("praxis@x.test")},
                {MapiOrig, QStringLiteral("Absender"), QStringLiteral("absender@x.test")},
                {MapiCc, QStringLiteral("Archiv"), QStringLiteral("archiv@x.test")},
                {4, QStringLiteral("Unbekannt"), QStringLiteral("unbekannt@x.test")},
                {MapiBcc, QStringLiteral("Chef"), QStringLiteral("chef@x.test")},
                {-1, QStringLiteral("Falsch"), QStringLiteral("falsch@x.test")},
                {MapiTo, QStringLiteral("Labor"), QStringLiteral("labor@x.test")}};
    Mapi.Stored = {{QStringLiteral("m1"), M}};
    ASSERT_TRUE(Api.ReadMail());
    // Two To recipients are joined in message order, although four others stand between them.
    EXPECT_EQ(Api.HeadMail, QStringLiteral("Praxis ; Labor"));
    EXPECT_EQ(Api.HeadToCC, QStringLiteral("Archiv"));
    EXPECT_EQ(Api.HeadToBC, QStringLiteral("Chef"));
    EXPECT_EQ(Api.AddrOfName(QStringLiteral("Unbekannt")), QStringLiteral("unbekannt@x.test"));
}

TEST_F(TJXMailApiTest, DeleteFindsTheIdByWalkingTheInbox)
{
    TJXMailApi Api(&Mapi);
    Mapi.Ids = {QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3")};
    int NoMail = 0;
    Api.OnNoMailToRead = [&](TJXMailApi&) { ++NoMail; };
    ASSERT_TRUE(Api.DeleteMail(QStringLiteral("m2")));
    // The walk asks for ids until one equals the wanted id: the empty seed gives m1, seed m1 gives
    // m2, and only then is the delete sent.
    EXPECT_EQ(Mapi.Calls, (QStringList{"FindNext()", "FindNext(m1)", "DeleteMail(m2)"}));
    // With m1 and m3 left the walk runs through both and ends with the "no messages" code. The
    // failure is therefore reported as no mail to read, through that event, and not as mail not
    // found.
    EXPECT_FALSE(Api.DeleteMail(QStringLiteral("m2")));   // gone now
    EXPECT_EQ(Api.ErrorText(), QStringLiteral("Keine E-Mail zum Abholen vorhanden."));
    EXPECT_EQ(NoMail, 1);

    // Logging on for reading wraps the walk; a failed logon ends it before MAPI is asked.
    Mapi.Calls.clear();
    Api.SetLogonType(ltLogPop3);
    ASSERT_TRUE(Api.DeleteMail(QStringLiteral("m3")));
    // One session spans the whole walk and the delete, with the logoff at the very end. Only m1
    // and m3 are left, so seed m1 leads straight to m3.
    EXPECT_EQ(Mapi.Calls, (QStringList{"Logon(,)", "FindNext()", "FindNext(m1)", "DeleteMail(m3)", "Logoff(77)"}));
    Mapi.Calls.clear();
    // Both refusals use logon failure codes that share one text. No profile name is set here, so
    // the second attempt looks like the first in the log.
    Mapi.LogonAnswers = {3, 6};
    EXPECT_FALSE(Api.ReadMail());
    EXPECT_EQ(Mapi.Calls, (QStringList{"Logon(,)", "Logon(,)"}));
    EXPECT_EQ(Api.ErrorText(), QStringLiteral("Anmeldung oder Zugriff ist fehlgeschlagen."));
}

TEST_F(TJXMailApiTest, TheAddressBookReplacesTheRecipientsOnlyWhenConfirmed)
{
    TJXMailApi Api(&Mapi);
    // The number of edit fields is held between 1 and 3: 7 becomes 3, and 0 becomes 1.
    Api.SetDialogLines(7);
    EXPECT_EQ(Api.DialogLines(), 3);
    Api.SetDialogLines(0);
    EXPECT_EQ(Api.DialogLines(), 1);
    Api.HeadMail = QStringLiteral("a@x.test");
    Mapi.Chosen = {{MapiTo, QStringLiteral("Labor"), QStringLiteral("labor@x.test")},
                   {MapiBcc, QStringLiteral("Archiv"), QStringLiteral("archiv@x.test")}};
    ASSERT_TRUE(Api.AdrBook());
    EXPECT_EQ(Mapi.Calls, QStringList{"Address(Empfänger auswählen,1)"});
    // The address book starts from the current header texts, resolved in the same way as for
    // sending, prefix included.
    EXPECT_EQ(Mapi.Given, (QList<TMapiRecipient>{{MapiTo, "a@x.test", "SMTP:a@x.test"}}));
    EXPECT_EQ(Api.HeadMail, QStringLiteral("Labor"));
    EXPECT_EQ(Api.HeadToBC, QStringLiteral("Archiv"));
    EXPECT_EQ(Api.AddrOfName(QStringLiteral("Labor")), QStringLiteral("labor@x.test"));
    Mapi.AddressOk = false;
    // A fresh value, so that a cancelled dialog which still wrote "Labor" from Chosen would be
    // noticed.
    Api.HeadMail = QStringLiteral("b@x.test");
    EXPECT_FALSE(Api.AdrBook());
    EXPECT_EQ(Api.HeadMail, QStringLiteral("b@x.test"));
    EXPECT_EQ(Api.ErrorText(), QString());   // not evaluated
}

TEST_F(TJXMailApiTest, EveryResultCodeGivesItsTextAndItsEvent)
{
    TJXMailApi Api(&Mapi);
    QStringList Fired;
    // Builds a handler that notes its own name. Name is held as a pointer, which is fine for
    // string literals because they live as long as the program.
    auto Track = [&](const char* Name) { return [&Fired, Name](TJXMailApi&) { Fired << QString::fromLatin1(Name); }; };
    Api.OnLogonFailure = Track("LogonFailure");
    Api.OnFileNotFound = Track("FileNotFound");
    Api.OnFileOpenFail = Track("FileOpenFail");
    Api.OnTooManyFiles = Track("TooManyFiles");
    Api.OnTooManyRecip = Track("TooManyRecip");
    Api.OnTextTooLarge = Track("TextTooLarge");
    Api.OnNoMailToRead = Track("NoMailToRead");
    Api.OnUserAborting = Track("UserAborting");
    Api.OnMailNotFound = Track("MailNotFound");
    Api.OnUnknownError = Track("UnknownError");
    // Several codes share an event: 3, 6 and 19 are logon failures, 12 and 13 are files that
    // cannot be opened. 2, 15 and 26 stand for codes without an event of their own.
    const struct {
        int Code;
        const char* Event;
    } Cases[] = {{0, ""},           {1, "UserAborting"},  {3, "LogonFailure"},  {6, "LogonFailure"},
                 {9, "TooManyFiles"}, {10, "TooManyRecip"}, {11, "FileNotFound"}, {12, "FileOpenFail"},
                 {13, "FileOpenFail"}, {16, "NoMailToRead"}, {17, "MailNotFound"}, {18, "TextTooLarge"},
                 {19, "LogonFailure"}, {2, "UnknownError"},  {15, "UnknownError"}, {26, "UnknownError"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Code);
        Fired.clear();
        EXPECT_EQ(Api.GetOnError(C.Code), C.Code == 0);
        // Compares with the table function itself, so this checks that the right code is
        // evaluated, not the wording of the texts.
        EXPECT_EQ(Api.ErrorText(), MapiErrorText(C.Code));
        // An empty event name means that nothing may fire. Otherwise the list must hold exactly
        // that one name, so a second event for the same code fails too.
        EXPECT_EQ(Fired, *C.Event ? QStringList{QString::fromLatin1(C.Event)} : QStringList());
    }
}

TEST_F(TJXMailApiTest, ProfileAndAccountsComeFromTheUsersRegistry)
{
    {
        // Run before anything is written, to show that an empty registry gives an empty profile
        // and no accounts rather than an error.
        TJXMailApi Api(&Mapi);
        EXPECT_EQ(Api.LogonName, QString());
        EXPECT_TRUE(Api.Accounts.isEmpty());
    }
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(
        QStringLiteral("\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles"), true));
    Reg.WriteString(QStringLiteral("DefaultProfile"), QStringLiteral("Praxisprofil"));
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\Microsoft\\Internet Account Manager"), true));
    // Names the second of the three accounts, so taking simply the first one as sender would fail
    // below.
    Reg.WriteString(QStringLiteral("Default Mail Account"), QStringLiteral("00000002"));
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001"), true));
    Reg.WriteString(QStringLiteral("SMTP Email Address"), QStringLiteral("alt@x.test"));
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000002"), true));
    Reg.WriteString(QStringLiteral("SMTP Email Address"), QStringLiteral("praxis@x.test"));
    Reg.WriteString(QStringLiteral("Account Name"), QStringLiteral("Praxis Muster"));
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000003"), true));
    // An account with a name but no address cannot send, and it must not appear in Accounts.
    Reg.WriteString(QStringLiteral("Account Name"), QStringLiteral("ohne Adresse"));
    Reg.CloseKey();

    TJXMailApi Api(&Mapi);
    EXPECT_EQ(Api.LogonName, QStringLiteral("Praxisprofil"));   // from the second key, the first being empty
    // The address stands alone when the account has no name. Otherwise the name follows in
    // brackets after three spaces.
    EXPECT_EQ(Api.Accounts, (QStringList{"alt@x.test", "praxis@x.test   (Praxis Muster)"}));
    EXPECT_EQ(Api.HeadFrom, QStringLiteral("praxis@x.test   (Praxis Muster)"));
    // Only the combined text is cached, since it is not an address itself. It lets the sender line
    // chosen from Accounts be turned back into the plain address, as the lookup below does.
    EXPECT_EQ(Api.RecipientCache(), QStringList{"praxis@x.test   (Praxis Muster)=praxis@x.test"});
    QString Address;
    Api.GetRecipAddr(Api.HeadFrom, false, Address);
    EXPECT_EQ(Address, QStringLiteral("praxis@x.test"));

    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\Microsoft\\Windows Messaging Subsystem\\Profiles"), true));
    Reg.WriteString(QStringLiteral("DefaultProfile"), QStringLiteral("Erstes"));
    // Both profile keys are filled now and the first one wins. The profile is read during
    // construction, so a new object is needed to see the change.
    EXPECT_EQ(TJXMailApi(&Mapi).LogonName, QStringLiteral("Erstes"));
}

}  // namespace
