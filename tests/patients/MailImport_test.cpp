// The import from the workstation's mail program, on a mail program double
// that plays an inbox with attachments.
#include "patients/MailImport.h"

#include "core/TSettings.h"
#include "lib/jximports/system/TJXMailApi.h"
#include "patients/Mailbox.h"
#include "patients/TfrmVerbindungLocal.h"
#include "tests/patients/MailboxFixture.h"
#include "tests/support/MsgScript.h"

#include <QDir>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(MailImportNames, CleaningDropsACopyNumberButKeepsNamesWithoutIt)
{
    struct Fall {
        const char *Name, *Bereinigt;
    };
    // The parenthesised part goes together with the blank before it, whether it holds a number or
    // a word such as "Kopie". "(1).pdf" stays as it is, since cleaning would leave nothing before
    // the extension.
    const Fall Faelle[] = {
        {"Brief (2).pdf", "Brief.pdf"},
        {"Bericht (1).pdf", "Bericht.pdf"},
        {"Bericht.pdf", "Bericht.pdf"},
        {"Brief (2)", "Brief"},
        {"Mein Brief (Kopie).doc", "Mein Brief.doc"},
        {"(1).pdf", "(1).pdf"},
        {"ohne.txt", "ohne.txt"},
        {"", ""},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        EXPECT_EQ(BereinigterName(QString::fromUtf8(F.Name)), QString::fromUtf8(F.Bereinigt));
    }
}

// Plays the local mail program's inbox: ids in order, each with its message.
class InboxMapi : public TSimpleMapi {
public:
    // The order of this list is the order in which FindNext walks the inbox.
    QStringList Ids;
    QMap<QString, TMapiMessage> Stored;
    // Ids in the order of the delete calls, so a test sees both which mails were removed and when.
    QStringList Deleted;
    // Zero lets the logon succeed; another value is returned by Logon and by FindNext alike.
    int LogonAnswer = 0;

    int Logon(const QString&, const QString&, std::uintptr_t& Session) override
    {
        // A successful logon needs a handle other than zero, a refused one gives zero. The other
        // methods here ignore the handle.
        Session = LogonAnswer == 0 ? 5 : 0;
        return LogonAnswer;
    }
    int Logoff(std::uintptr_t) override { return 0; }
    int SendMail(std::uintptr_t, const TMapiMessage&, std::uint32_t) override { return MapiFailure; }
    int FindNext(std::uintptr_t, const QString& Seed, QString& Found) override
    {
        if (LogonAnswer != 0)
            return LogonAnswer;
        // An empty seed starts at the first mail, otherwise the walk goes on behind the seed. With
        // m1, m2, m3 the seed "m2" gives index 2, so m3; the seed "m3" gives 3, which is the end.
        // A seed no longer in the list has index -1 and so starts again at 0.
        const qsizetype At = Seed.isEmpty() ? 0 : Ids.indexOf(Seed) + 1;
        if (At >= Ids.size())
            return MapiNoMessages;
        Found = Ids[At];
        return 0;
    }
    int ReadMail(std::uintptr_t, const QString& Id, TMapiMessage& Message) override
    {
        // An unknown id yields an empty message and still reports success.
        Message = Stored.value(Id);
        return 0;
    }
    int DeleteMail(std::uintptr_t, const QString& Id) override
    {
        Deleted << Id;
        // Only the listing loses the mail; its message remains in Stored.
        Ids.removeAll(Id);
        return 0;
    }
    bool Address(std::uintptr_t, const QString&, int, const QList<TMapiRecipient>&, QList<TMapiRecipient>&) override
    {
        return false;
    }
};

// Three mails wait in the inbox, and only m1 has attachments. Two of those clean to the same name,
// which is the case the copy rules must settle.
class MailImportTest : public MailboxTest {
protected:
    void SetUp() override
    {
        MailboxTest::SetUp();
        Quelle = Tree.Path(QStringLiteral("outlook"));
        QDir().mkpath(Quelle);
        // The two reports have different contents, so a test can tell which file ended up under
        // which name.
        WriteFileBytes(Quelle + QStringLiteral("/Bericht.pdf"), "erster Bericht");
        QDir().mkpath(Quelle + QStringLiteral("/b"));
        WriteFileBytes(Quelle + QStringLiteral("/b/Bericht (1).pdf"), "zweiter Bericht");
        WriteFileBytes(Quelle + QStringLiteral("/Brief (2).doc"), "Brief");
        Add(QStringLiteral("m1"), QStringLiteral("Eins"), "2026/03/04 10:11",
            {Quelle + QStringLiteral("/Bericht.pdf"), Quelle + QStringLiteral("/b/Bericht (1).pdf"),
             Quelle + QStringLiteral("/Brief (2).doc")});
        Add(QStringLiteral("m2"), QStringLiteral("Zwei"), "2026/03/05 08:00", {});
        Add(QStringLiteral("m3"), QStringLiteral("Drei"), "2026/03/06 09:30", {});
    }
    // The attachment's name comes from its path and the file is not touched here, so a mail may
    // well point to a file that does not exist. The text ends with a line break, yet the import is
    // expected to give two lines and no empty third.
    void Add(const QString& Id, const QString& Betreff, const char* Datum, const QStringList& Dateien)
    {
        TMapiMessage M;
        M.Subject = Betreff;
        M.NoteText = QStringLiteral("Zeile 1\r\nZeile 2\r\n");
        M.DateReceived = QString::fromLatin1(Datum);
        M.Originator = {MapiOrig, QStringLiteral("Labor Nord"), QStringLiteral("SMTP:labor@example.org")};
        for (const QString& D : Dateien)
            M.Files << TMapiFile{D, QFileInfo(D).fileName()};
        Mapi.Ids << Id;
        Mapi.Stored[Id] = M;
    }
    QString Quelle;
    InboxMapi Mapi;
    // Declared after Mapi because it holds a pointer to it: members are built in this order and
    // destroyed in reverse.
    TJXMailApi Api{&Mapi};
};

TEST_F(MailImportTest, MarkedMailsGetNumbersOfANewBatchInTheInboxAndOnlyTheyLeaveTheMailProgram)
{
    Settings.LocalDelete = true;
    // A row of batch 4 is there beforehand, so the test can see that the import takes a higher
    // number and leaves the old row alone.
    Anfuegen({.SitzungNr = 4, .Konto = KontoPostversand});
    const QList<TLokaleMail> Gelesen = LokaleMailsLesen(Api);
    ASSERT_EQ(Gelesen.size(), 3);
    EXPECT_EQ(Gelesen[0].Betreff, "Eins");
    EXPECT_EQ(Gelesen[0].Von, "Labor Nord");
    EXPECT_EQ(Gelesen[0].Nachricht, (QStringList{"Zeile 1", "Zeile 2"}));
    EXPECT_EQ(ToQDateTime(Gelesen[1].Datum).toString(QStringLiteral("dd.MM.yyyy HH:mm")), "05.03.2026 08:00");

    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    // The first and third mails are marked. The result counts the imported mails, and m2 must stay
    // untouched in both places.
    ASSERT_EQ(LokaleMailsImportieren({Gelesen[0], Gelesen[2]}, Box, Api), 2);
    // The batch is raised before the import: its rows are the highlighted ones.
    EXPECT_EQ(Box.SitzungNr, 6);
    // Each entry reads batch/number:value. The numbers start at 1 within the new batch, so the two
    // mails become 6/1 and 6/2.
    EXPECT_EQ(Werte(QStringLiteral("Betreff")), (QStringList{"4/1:Betreff", "6/1:Eins", "6/2:Drei"}));
    // The old row keeps the account it was added with, while the imported ones get the account
    // -80.
    EXPECT_EQ(Werte(QStringLiteral("Konto")), (QStringList{"4/1:-60", "6/1:-80", "6/2:-80"}));
    EXPECT_EQ(Mapi.Deleted, (QStringList{"m1", "m3"}));
    EXPECT_EQ(Mapi.Ids, QStringList{"m2"});
}

// Cleaning made "Bericht (1).pdf" into "Bericht.pdf" and the copy overwrote
// the mail's other "Bericht.pdf": one attachment was lost.
TEST_F(MailImportTest, TwoAttachmentsThatCleanToOneNameAreBothKept)
{
    Settings.LocalDelete = false;
    const QList<TLokaleMail> Gelesen = LokaleMailsLesen(Api);
    ASSERT_EQ(Gelesen.size(), 3);
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    ASSERT_EQ(LokaleMailsImportieren({Gelesen[0]}, Box, Api), 1);
    // The folder name comes from the time of receipt: 2026/03/04 10:11 becomes 20260304_101100,
    // with the seconds as zero and a number behind it.
    EXPECT_EQ(Werte(QStringLiteral("Pfad")), QStringList{"2/1:20260304_101100_1"});
    // The names stand in the mail's order. "Bericht.pdf" is free, "Bericht (1).pdf" would clean to
    // the name just taken and so keeps its own, and "Brief (2).doc" becomes "Brief.doc".
    EXPECT_EQ(Werte(QStringLiteral("Attachements")), QStringList{"2/1:Bericht.pdf\r\nBericht (1).pdf\r\nBrief.doc"});
    const QString Ordner = Eingang() + QStringLiteral("/20260304_101100_1/");
    EXPECT_EQ(ReadFileBytes(Ordner + QStringLiteral("Bericht.pdf")), "erster Bericht");
    EXPECT_EQ(ReadFileBytes(Ordner + QStringLiteral("Bericht (1).pdf")), "zweiter Bericht");
    EXPECT_EQ(ReadFileBytes(Ordner + QStringLiteral("Brief.doc")), "Brief");
    EXPECT_TRUE(Mapi.Deleted.isEmpty());
}

TEST_F(MailImportTest, TakenNamesFallBackToTheOwnNameThenToAFreeOne)
{
    const QString Ordner = Tree.Path(QStringLiteral("ziel"));
    QDir().mkpath(Ordner);
    // The function only names a target and creates nothing; the test writes the files between the
    // calls to make names taken.
    EXPECT_EQ(AnhangZielName(Ordner, QStringLiteral("Bericht (1).pdf")), "Bericht.pdf");
    WriteFileBytes(Ordner + QStringLiteral("/Bericht.pdf"), "x");
    EXPECT_EQ(AnhangZielName(Ordner, QStringLiteral("Bericht (1).pdf")), "Bericht (1).pdf");
    // Here the cleaned name and the own name are the same and taken, so a free number is added,
    // beginning with 2.
    EXPECT_EQ(AnhangZielName(Ordner, QStringLiteral("Bericht.pdf")), "Bericht (2).pdf");
    WriteFileBytes(Ordner + QStringLiteral("/Bericht (1).pdf"), "x");
    // Both the cleaned and the own name are taken now. The number goes behind the own name, which
    // therefore carries two.
    EXPECT_EQ(AnhangZielName(Ordner, QStringLiteral("Bericht (1).pdf")), "Bericht (1) (2).pdf");
}

TEST_F(MailImportTest, WithoutAMailProgramNothingIsReadAndTheReasonIsKept)
{
    // The refusal applies to listing as well, so an import that went on after a failed logon would
    // still get no mail.
    Mapi.LogonAnswer = MapiFailure;
    Settings.LocalLogon = true;
    Settings.LocalLogonPop3 = true;
    EXPECT_TRUE(LokaleMailsLesen(Api).isEmpty());
    EXPECT_FALSE(Api.ErrorText().isEmpty());
}

// Before, an attachment the import could not copy was dropped without a
// word while its mail was deleted in the mail program: the file was gone
// for good. Now that mail stays in the mail program and the user is told
// which attachment is missing; the other mails go as before.
TEST_F(MailImportTest, AMailWhoseAttachmentCannotBeCopiedStaysInTheMailProgramAndIsNamed)
{
    Settings.LocalDelete = true;
    // The file is never written. The mail is added after the fixture's three, so it becomes number
    // 4 of its batch.
    Add(QStringLiteral("m4"), QStringLiteral("Vier"), "2026/03/07 11:00", {Quelle + QStringLiteral("/verschwunden.pdf")});
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    TfrmVerbindungLocal Import(Box, Api);
    Import.show();
    // The window must read the inbox before anything can be marked; the import button then handles
    // the marked mails and closes the window.
    Import.Lesen();
    QTest::mouseClick(Import.btnAlle, Qt::LeftButton);
    QTest::mouseClick(Import.btnImportieren, Qt::LeftButton);
    EXPECT_FALSE(Import.isVisible());
    EXPECT_EQ(MsgTexts().last(), QStringLiteral("Folgende Anhänge konnten nicht übernommen werden:\rVier: "
                                                "verschwunden.pdf\r\rDiese E-Mails bleiben im E-Mail-Programm erhalten."));
    // The failure of m4 holds back only m4: the three others are imported and deleted in the same
    // run.
    EXPECT_EQ(Mapi.Deleted, (QStringList{"m1", "m2", "m3"}));
    EXPECT_EQ(Mapi.Ids, QStringList{"m4"});
    // The mail's text is in the inbox; no name stands there for a file that is not.
    EXPECT_EQ(Werte(QStringLiteral("Attachements")).last(), QStringLiteral("2/4:"));
}

// Before, the same mail imported twice gave both rows one attachment folder,
// and deleting either row took the other's files with it. Now each import
// has its own folder; rows that earlier versions left sharing a folder keep
// their files until the last of them is deleted.
TEST_F(MailImportTest, AMailImportedTwiceKeepsItsFilesWhenEitherCopyIsDeleted)
{
    Settings.LocalDelete = false;
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    // Each pass opens a new window on the same mailbox. With LocalDelete off, the mail is still
    // there to be imported a second time.
    for (int Mal = 0; Mal < 2; ++Mal) {
        TfrmVerbindungLocal Import(Box, Api);
        Import.show();
        Import.Lesen();
        QTableWidget* G = Import.grdMails;
        // The click goes to the viewport because that is the widget in which a table receives the
        // mouse. Row 0 is m1, the mail with the attachments.
        QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, G->visualItemRect(G->item(0, 1)).center());
        QTest::mouseClick(Import.btnImportieren, Qt::LeftButton);
    }
    // The first folder exists when the second import runs, so the second one gets "_2" behind the
    // same name.
    EXPECT_EQ(Werte(QStringLiteral("Pfad")), (QStringList{"2/1:20260304_101100_1", "4/1:20260304_101100_1_2"}));
    // The pair is batch and number. Row 2/1 goes together with its folder, as no other row names
    // that folder.
    Box.Loeschen({{2, 1}});
    EXPECT_EQ(ReadFileBytes(Eingang() + QStringLiteral("/20260304_101100_1_2/Bericht.pdf")), "erster Bericht");
    EXPECT_FALSE(QDir(Eingang() + QStringLiteral("/20260304_101100_1")).exists());

    const QString Geteilt = Eingang() + QStringLiteral("/20250101_080000_1");
    QDir().mkpath(Geteilt);
    WriteFileBytes(Geteilt + QStringLiteral("/Alt.pdf"), "alt");
    // Two rows with one folder are written directly, since the import now gives each its own.
    Anfuegen({.SitzungNr = 7, .Pfad = QStringLiteral("20250101_080000_1"), .Anhaenge = QStringLiteral("Alt.pdf")});
    Anfuegen({.SitzungNr = 8, .Pfad = QStringLiteral("20250101_080000_1"), .Anhaenge = QStringLiteral("Alt.pdf")});
    // Row 8/1 still names the folder, so the file must survive this delete; the next one removes
    // the last user and with it the folder.
    Box.Loeschen({{7, 1}});
    EXPECT_EQ(ReadFileBytes(Geteilt + QStringLiteral("/Alt.pdf")), "alt");
    Box.Loeschen({{8, 1}});
    EXPECT_FALSE(QDir(Geteilt).exists());
}

}  // namespace
