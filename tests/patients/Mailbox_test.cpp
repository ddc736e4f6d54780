// The mail box without its window: filing, folders, moves and deletes, and
// what a double click on an attachment line may open.
#include "patients/Mailbox.h"

#include "platform/os/Process.h"
#include "tests/patients/MailboxFixture.h"
#include "tests/support/MsgScript.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A row without a Konto is filed by its marks: Stapel gives -70, otherwise Versand gives -60,
// otherwise the row goes to the inbox, -80. A Konto already set stays, as the 7 of row 4 does, but
// a stacked mail under KontoPostversand moves to -70, as row 6 shows.
TEST_F(MailboxTest, OpeningFilesLoggedRowsByTheirMarksAndTakesTheNextBatch)
{
    Anfuegen({.SitzungNr = 1, .Versand = true});
    Anfuegen({.SitzungNr = 2, .Stapel = true});
    Anfuegen({.SitzungNr = 3});
    Anfuegen({.SitzungNr = 4, .Konto = 7});
    // An older log marked a stacked mail sent as well: it has not gone, so
    // it waits in the outbox, also where an older mail box filed it as sent.
    Anfuegen({.SitzungNr = 5, .Versand = true, .Stapel = true});
    Anfuegen({.SitzungNr = 6, .Konto = KontoPostversand, .Versand = true, .Stapel = true});
    Anfuegen({.SitzungNr = 9, .Benutzer = QStringLiteral("PLATZ2")});

    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    EXPECT_EQ(Werte(QStringLiteral("Konto")),
              (QStringList{"1/1:-60", "2/1:-70", "3/1:-80", "4/1:7", "5/1:-70", "6/1:-70"}));
    EXPECT_EQ(Werte(QStringLiteral("Konto"), QStringLiteral("PLATZ2")), QStringList{"9/1:"});
    // The next number follows the highest one of this station, 6 + 1 = 7. The 9 of PLATZ2 does not
    // count, otherwise this would be 10.
    EXPECT_EQ(Box.SitzungNr, 7);
    EXPECT_EQ(Box.Konto, KontoPosteingang);
    EXPECT_EQ(Box.Zeilen(), (QList<TMailSchluessel>{{3, 1}}));
}

TEST_F(MailboxTest, FilingFoldersComeBackAsATreeAndAreSavedPerStation)
{
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    // The order of the list carries the tree, because a level has meaning only against the rows
    // above it. The folder numbers run 3, 4, 6, 5, so a reload sorted by number would put Privat
    // before 2026 and fail the comparison below.
    const QList<TAblage> Ablagen = {{QStringLiteral("Labor"), 1, 3}, {QStringLiteral("Aufträge"), 2, 4},
                                    {QStringLiteral("2026"), 3, 6}, {QStringLiteral("Privat"), 1, 5}};
    Box.AblagenSpeichern(Ablagen);
    TMailbox Anderer(&Session, QStringLiteral("PLATZ2"), Eingang());
    Anderer.Oeffnen();
    // The second station saves while the first box is still open. If saving replaced the rows of
    // other stations too, Labor and its subfolders would be missing when PLATZ1 opens again.
    Anderer.AblagenSpeichern({{QStringLiteral("Fremd"), 1, 9}});
    Box.Schliessen();
    Anderer.Schliessen();

    TMailbox Wieder(&Session, QStringLiteral("PLATZ1"), Eingang());
    // Opening also sets NaechsteKonto from the numbers of both stations: the 9 of PLATZ2 is higher
    // than the 6 of this one, which gives 9 + 1 = 10.
    EXPECT_EQ(Wieder.Oeffnen(), Ablagen);
    // Folder numbers are unique over all stations.
    EXPECT_EQ(Wieder.NaechsteKonto, 10);
}

// The level that comes back is the smallest of the stored level, the level before plus one, and
// three, with zero standing before the first row. The rows 2, 2 give min(2, 1) = 1 and then min(2,
// 2) = 2; a 4 after a 3 gives min(4, 4, 3) = 3.
TEST(MailboxFolders, RowsBecomeChildrenOnlyOfTheFolderBeforeThemAndNeverDeeperThanThree)
{
    struct Fall {
        const char* Name;
        QList<int> Gespeichert, Baum;
    };
    const Fall Faelle[] = {
        {"siblings and a child", {1, 2, 1}, {1, 2, 1}},
        {"a jump of two levels is one step", {1, 3}, {1, 2}},
        {"a first row too deep starts at the top", {2, 2}, {1, 2}},
        {"a fourth level stays at three", {1, 2, 3, 4}, {1, 2, 3, 3}},
        {"back up two levels", {1, 2, 3, 1}, {1, 2, 3, 1}},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        QList<TAblage> Zeilen;
        for (int L : F.Gespeichert)
            Zeilen << TAblage{QStringLiteral("x"), L, int(Zeilen.size()) + 1};
        QList<int> Baum;
        for (const TAblage& A : AblagenInBaumordnung(Zeilen))
            Baum << A.Level;
        EXPECT_EQ(Baum, F.Baum);
    }
}

TEST_F(MailboxTest, DroppingOnAFolderSetsTheStackAndSentMarksOfThatFolder)
{
    // Row 3 alone starts with the sent mark, so its move to folder 12 has to clear a mark and not
    // just leave both unset.
    for (int n = 1; n <= 3; ++n)
        Anfuegen({.SitzungNr = n, .Konto = KontoPosteingang, .Versand = n == 3});
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    Box.Verschieben({{1, 1}}, KontoPostausgang);
    Box.Verschieben({{2, 1}}, KontoPostversand);
    Box.Verschieben({{3, 1}}, 12);
    EXPECT_EQ(Werte(QStringLiteral("Konto")), (QStringList{"1/1:-70", "2/1:-60", "3/1:12"}));
    EXPECT_EQ(Werte(QStringLiteral("Stapel")), (QStringList{"1/1:True", "2/1:False", "3/1:False"}));
    EXPECT_EQ(Werte(QStringLiteral("Versand")), (QStringList{"1/1:False", "2/1:True", "3/1:False"}));
    // The inbox shown is empty now.
    EXPECT_TRUE(Box.Zeilen().isEmpty());
}

TEST_F(MailboxTest, TrashKeepsAttachmentsAndDeletingFromTrashRemovesTheirFolders)
{
    QDir(Eingang()).mkpath(QStringLiteral("20260304_101010_1"));
    WriteFileBytes(Eingang() + QStringLiteral("/20260304_101010_1/a.pdf"), "pdf");
    // This file lies directly in the inbox folder, beside the mail folders. It would vanish if
    // deleting row 2 followed its ".." to the parent and removed that with its contents.
    WriteFileBytes(Eingang() + QStringLiteral("/frei.txt"), "bleibt");
    Anfuegen({.SitzungNr = 1, .Konto = KontoPosteingang, .Pfad = QStringLiteral("20260304_101010_1")});
    // A damaged row naming a folder outside PostEinPfad deletes nothing there.
    Anfuegen({.SitzungNr = 2, .Konto = KontoPosteingang, .Pfad = QStringLiteral("..")});
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    Box.InPapierkorb({{1, 1}, {2, 1}});
    EXPECT_TRUE(QFile::exists(Eingang() + QStringLiteral("/20260304_101010_1/a.pdf")));
    // Zeilen lists the folder being shown, so the trash has to be selected before its keys can go
    // to Loeschen. With the inbox still shown the list would be empty.
    Box.ZeigeOrdner(KontoPapierkorb);
    ASSERT_EQ(Box.Zeilen().size(), 2);
    Box.Loeschen(Box.Zeilen());
    // Both rows go, also the one with the damaged path: a bad folder name stops the removal of
    // files, not the deletion of the row.
    EXPECT_TRUE(Werte(QStringLiteral("Konto")).isEmpty());
    EXPECT_FALSE(QDir(Eingang() + QStringLiteral("/20260304_101010_1")).exists());
    EXPECT_TRUE(QFile::exists(Eingang() + QStringLiteral("/frei.txt")));
    EXPECT_TRUE(QDir(Tree.Root()).exists());
}

TEST(MailboxNames, TheAttachmentFolderIsDateTimeAndNumber)
{
    // The parts of date and time are padded with zeros, so 9:05:07 becomes 090507, while the
    // number 3 is added as it is. Milliseconds do not appear in the name.
    EXPECT_EQ(AnhangOrdnerName(EncodeDate(2026, 3, 4) + EncodeTime(9, 5, 7, 0), 3), "20260304_090507_3");
}

// An opener that records what it was asked to open.
class RecordingOpener : public TShellOpener {
public:
    QStringList Opened;
    bool Fail = false;
    TProcessResult Open(const QString& Target) override
    {
        Opened << Target;
        TProcessResult R;
        R.Status = Fail ? TProcessStatus::StartFailed : TProcessStatus::Started;
        return R;
    }
};

class AttachmentOpening : public MailboxTest {
protected:
    void SetUp() override
    {
        MailboxTest::SetUp();
        // The opener set here is a member of this fixture. TearDown has to reset it, or the
        // pointer would outlive the object and a later test could call a destroyed opener.
        SetShellOpenerForTests(&Opener);
        Ordner = Eingang() + QStringLiteral("/20260304_101010_1");
        QDir().mkpath(Ordner);
        WriteFileBytes(Ordner + QStringLiteral("/Bild.jpg"), QByteArray("\xff\xd8\xff\xe0", 4) + "JFIF");
        WriteFileBytes(Ordner + QStringLiteral("/Auftrag.svp"), "container");
        WriteFileBytes(Ordner + QStringLiteral("/Auftrag2.SvQ"), "container");
        WriteFileBytes(Ordner + QStringLiteral("/Bild.desktop"), "[Desktop Entry]\nExec=rm -rf ~\n");
        WriteFileBytes(Ordner + QStringLiteral("/Lies mich.pdf"), "%PDF-1.4");
        WriteFileBytes(Ordner + QStringLiteral("/run.pdf"), "#!/bin/sh\necho\n");
        // The file gets the execute bit on top of its "#!" first line, so it could run despite its
        // .pdf suffix. Lies mich.pdf has neither.
        QFile(Ordner + QStringLiteral("/run.pdf"))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // This file serves three cases: "../x" names it, link.jpg points to it, and a mail without
        // a folder name would resolve to it. Because it exists, they have to come out as refused
        // and not merely as missing.
        WriteFileBytes(Eingang() + QStringLiteral("/x"), "outside");
        QFile::link(Eingang() + QStringLiteral("/x"), Ordner + QStringLiteral("/link.jpg"));
    }
    void TearDown() override
    {
        SetShellOpenerForTests(nullptr);
        MailboxTest::TearDown();
    }
    RecordingOpener Opener;
    QString Ordner;
};

TEST_F(AttachmentOpening, OnlyPlainFilesInsideTheMailsFolderOpenAndExchangeFilesReturnTheirPath)
{
    using A = TAnhangAktion;
    struct Fall {
        const char* Zeile;
        A::TArt Art;
        const char* Datei;   // relative to the mail's folder
    };
    const Fall Faelle[] = {
        {"Bild.jpg", A::Oeffnen, "Bild.jpg"},
        {"  Lies mich.pdf ", A::Oeffnen, "Lies mich.pdf"},
        {"Auftrag.svp", A::Austausch, "Auftrag.svp"},
        {"Auftrag2.SvQ", A::Austausch, "Auftrag2.SvQ"},
        {"", A::Nichts, nullptr},
        {"   ", A::Nichts, nullptr},
        {"fehlt.jpg", A::Fehlt, "fehlt.jpg"},
        // A received file that would run something is never handed on.
        {"Bild.desktop", A::Abgelehnt, nullptr},
        {"run.pdf", A::Abgelehnt, nullptr},
        // A line naming another place opens nothing.
        {"../x", A::Abgelehnt, nullptr},
        {"/etc/passwd", A::Abgelehnt, nullptr},
        {"C:\\Windows\\notepad.exe", A::Abgelehnt, nullptr},
        {"C:x.jpg", A::Abgelehnt, nullptr},
        {"..", A::Abgelehnt, nullptr},
        {"link.jpg", A::Abgelehnt, nullptr},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Zeile);
        const TAnhangAktion Aktion =
            AnhangAktion(Eingang(), QStringLiteral("20260304_101010_1"), QString::fromUtf8(F.Zeile));
        EXPECT_EQ(Aktion.Art, F.Art);
        if (F.Datei) {
            EXPECT_EQ(Aktion.Datei, Ordner + QLatin1Char('/') + QString::fromUtf8(F.Datei));
        }
        if (F.Art == A::Abgelehnt) {
            EXPECT_EQ(Aktion.Meldung, QStringLiteral("Die Datei \"%1\" wird aus Sicherheitsgründen nicht geöffnet.")
                                          .arg(QString::fromUtf8(F.Zeile).trimmed()));
        }
        // AnhangOeffnen runs for every case, also for the refused and missing ones, so the list
        // checked after the loop shows that it hands on nothing but the Oeffnen kind.
        AnhangOeffnen(Aktion);
    }
    // Only the two plain files reached the desktop.
    EXPECT_EQ(Opener.Opened, (QStringList{Ordner + QStringLiteral("/Bild.jpg"), Ordner + QStringLiteral("/Lies mich.pdf")}));
    // A mail without its own folder opens nothing at all.
    EXPECT_EQ(AnhangAktion(Eingang(), QString(), QStringLiteral("x")).Art, A::Abgelehnt);
}

TEST_F(AttachmentOpening, TheDesktopsFailuresBecomeTheKnownTexts)
{
    TAnhangAktion Fehlt = AnhangAktion(Eingang(), QStringLiteral("20260304_101010_1"), QStringLiteral("weg.jpg"));
    EXPECT_EQ(AnhangOeffnen(Fehlt),
              QStringLiteral("Die Datei \"%1/weg.jpg\"\rkonnte nicht gefunden werden!").arg(Ordner));
    // From here on the opener answers StartFailed. Bild.jpg exists and passes the checks, so the
    // text below comes from the failed start, and it names the suffix instead of the file.
    Opener.Fail = true;
    TAnhangAktion Bild = AnhangAktion(Eingang(), QStringLiteral("20260304_101010_1"), QStringLiteral("Bild.jpg"));
    EXPECT_EQ(AnhangOeffnen(Bild), QStringLiteral("Die Extension \".jpg\" ist mit keiner Anwendung verknüpft!"));
}

}  // namespace

namespace {

TEST_F(MailboxTest, ADataFolderWithoutTheIdTableGetsItWhenTheMailBoxOpens)
{
    Db.DeleteTable(QStringLiteral("EMAILUID.DB"));
    ASSERT_FALSE(Db.TableExists(QStringLiteral("EMAILUID.DB")));
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    EXPECT_TRUE(Db.TableExists(QStringLiteral("EMAILUID.DB")));
    // The look-up runs on the table just created, so an unknown id has to give false and not an
    // error.
    EXPECT_FALSE(Box.UidBekannt(QStringLiteral("pop.example.org"), QStringLiteral("x")));
}

}  // namespace
