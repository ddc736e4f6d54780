// The mail box's windows offscreen: the folder tree and its menu, moves of
// folders and mails, the attachment memo, the import window, the stack
// dialog and the online links.
#include "patients/TfrmVerbindung.h"

#include "core/TSettings.h"
#include "lib/jximports/controls/JXHyperlink.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/TJXMailApi.h"
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "patients/TdlgMailStapel.h"
#include "patients/TdlgOnlineBeratung.h"
#include "patients/TfrmVerbindungLocal.h"
#include "platform/mapi/SimpleMapi.h"
#include "platform/os/TIniFile.h"
#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TfrmMailVersenden.h"
#include "platform/os/Process.h"
#include "tests/lib/kalvorutil/data/MailTestServers.h"
#include "tests/patients/MailboxFixture.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTcpServer>
#include <QTextBlock>
#include <QTextCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A mail program with a fixed inbox of plain mails.
class ZweiMailsMapi : public TSimpleMapi {
public:
    // The inbox in its order. ReadMail makes the subject from the id, so the tests look for "Mail
    // a" and "Mail b".
    QStringList Ids = {QStringLiteral("a"), QStringLiteral("b")};
    // Any value other than 0 is returned by FindNext. Logon still succeeds, so the failure comes
    // while the mails are being listed.
    int Fehler = 0;
    int Logon(const QString&, const QString&, std::uintptr_t& S) override
    {
        S = 1;
        return 0;
    }
    int Logoff(std::uintptr_t) override { return 0; }
    int SendMail(std::uintptr_t, const TMapiMessage&, std::uint32_t) override { return 0; }
    // Goes on from the mail found last: an empty seed gives "a", the seed "a" gives "b", and the
    // seed "b" leads to index 2, past the end, and so to MapiNoMessages. An unknown seed begins
    // again at the front, as indexOf returns -1.
    int FindNext(std::uintptr_t, const QString& Seed, QString& Found) override
    {
        if (Fehler)
            return Fehler;
        const qsizetype At = Seed.isEmpty() ? 0 : Ids.indexOf(Seed) + 1;
        if (At >= Ids.size())
            return MapiNoMessages;
        Found = Ids[At];
        return 0;
    }
    // Fills just what the import list shows. Text and attachments stay as the caller passed them.
    int ReadMail(std::uintptr_t, const QString& Id, TMapiMessage& M) override
    {
        M.Subject = QStringLiteral("Mail ") + Id;
        M.DateReceived = QStringLiteral("2026/03/04 10:00");
        M.Originator.Name = QStringLiteral("Labor");
        return 0;
    }
    int DeleteMail(std::uintptr_t, const QString&) override { return 0; }
    // False stands for no choice made in the address book; the list for the result is left alone.
    bool Address(std::uintptr_t, const QString&, int, const QList<TMapiRecipient>&, QList<TMapiRecipient>&) override
    {
        return false;
    }
};

// The mail box window over the fixture's tables, with four filing folders for station PLATZ1 and a
// mail program that runs in memory. Tests add their mails first and call Oeffnen after that.
class MailboxWindow : public MailboxTest {
protected:
    void SetUp() override
    {
        MailboxTest::SetUp();
        // With this on, the button for deleting on the server would be hidden, and several tests
        // need it.
        Settings.AutoLoeschen = false;
        TTable Konten(&Session);
        OpenTable(Konten, QStringLiteral("EMAILKONTO.DB"));
        // The tree results from the order of the rows and their level: Aufträge lies in Labor,
        // 2026 in Aufträge, and Privat with level 1 is back at the top. Konto is the number that a
        // mail stored in the folder carries.
        for (const auto& [Name, Level, Konto] : {std::tuple{"Labor", 1, 1}, std::tuple{"Aufträge", 2, 2},
                                                 std::tuple{"2026", 3, 3}, std::tuple{"Privat", 1, 4}}) {
            Konten.Append();
            Konten.FieldByName(QStringLiteral("Benutzer")).SetAsString(QStringLiteral("PLATZ1"));
            Konten.FieldByName(QStringLiteral("Name")).SetAsString(QString::fromUtf8(Name));
            Konten.FieldByName(QStringLiteral("Level")).SetAsInteger(Level);
            Konten.FieldByName(QStringLiteral("Konto")).SetAsInteger(Konto);
            Konten.Post();
        }
    }
    // Shows the window at once, as tree and list are needed filled. The caller owns it, and it
    // closes for good when the pointer goes.
    std::unique_ptr<TfrmVerbindung> Oeffnen()
    {
        auto F = std::make_unique<TfrmVerbindung>(&Session, Mail, Api);
        F->show();
        return F;
    }
    // Finds a node at any depth by its exact text, and gives nullptr when there is none, which is
    // also how a test sees that a folder is gone.
    QTreeWidgetItem* Ordner(TfrmVerbindung& F, const char* Name)
    {
        const auto Treffer = F.trvKonten->findItems(QString::fromUtf8(Name), Qt::MatchExactly | Qt::MatchRecursive);
        return Treffer.isEmpty() ? nullptr : Treffer.first();
    }
    TKalvorMail Mail;
    // Api keeps a pointer to this object, so it has to be declared before Api and is destroyed
    // after it.
    ZweiMailsMapi Mapi;
    TJXMailApi Api{&Mapi};
};

TEST_F(MailboxWindow, TheTreeHoldsTheSixFixedNodesAndTheFilingFoldersAndTheMenuFollowsTheNode)
{
    Anfuegen({.SitzungNr = 1, .Konto = KontoPosteingang});
    auto F = Oeffnen();
    EXPECT_EQ(F->windowTitle(), "E-Mails abrufen");
    QStringList Knoten;
    // Each line begins with as many dashes as the node is deep, so one list checks names, order
    // and nesting together. The fixed nodes have depth 0, and 2026 has 3.
    for (QTreeWidgetItemIterator It(F->trvKonten); *It; ++It)
        Knoten << QString(TfrmVerbindung::Ebene(*It), QLatin1Char('-')) + (*It)->text(0);
    EXPECT_EQ(Knoten, (QStringList{"Postfach", "Posteingang", "Postausgang", "Postversand", "Papierkorb", "Ablagen",
                                   "-Labor", "--Aufträge", "---2026", "-Privat"}));
    EXPECT_EQ(F->trvKonten->currentItem()->text(0), "Posteingang");
    EXPECT_EQ(F->grdHeader->rowCount(), 1);
    EXPECT_TRUE(F->btnServerLoeschen->isVisible());
    EXPECT_FALSE(F->btnParameter->isVisible());

    struct Fall {
        const char* Knoten;
        bool Umbenennen, Einfuegen, Unter, Loeschen;
    };
    // Labor and Aufträge have subfolders and so cannot be deleted. 2026 lies on the third level,
    // the deepest one, and can take no subfolder. Ablagen itself only takes new entries.
    const Fall Faelle[] = {
        {"Posteingang", false, false, false, false}, {"Ablagen", false, false, true, false},
        {"Labor", true, true, true, false},          {"Aufträge", true, true, true, false},
        {"2026", true, true, false, true},           {"Privat", true, true, true, true},
    };
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Knoten);
        // Called directly with the node; in use this happens before the menu is opened.
        F->MenueAnpassen(Ordner(*F, C.Knoten));
        EXPECT_EQ(F->miUmbenennen->isEnabled(), C.Umbenennen);
        EXPECT_EQ(F->miEinfuegen->isEnabled(), C.Einfuegen);
        EXPECT_EQ(F->miUntereintrag->isEnabled(), C.Unter);
        EXPECT_EQ(F->miLoeschen->isEnabled(), C.Loeschen);
    }
    RenderCheck::SaveForReview(F->grab().toImage(), QStringLiteral("mailbox_frmVerbindung"));
}

TEST_F(MailboxWindow, AFolderThreeLevelsDeepDroppedOnATopFolderGoesBeforeItAndTheTreeIsStoredAtOnce)
{
    auto F = Oeffnen();
    QTreeWidgetItem* Labor = Ordner(*F, "Labor");
    QTreeWidgetItem* Privat = Ordner(*F, "Privat");
    EXPECT_FALSE(F->DarfOrdnerHin(Labor, Ordner(*F, "2026")));   // into itself
    // The fixed nodes take mails but no folders.
    EXPECT_FALSE(F->DarfOrdnerHin(Labor, F->Knoten(KontoPosteingang)));
    // Labor brings three levels with it. Below Privat it would reach a fourth, so it can only be
    // placed before Privat, and the question speaks of this place and not of a subentry.
    ASSERT_TRUE(F->DarfOrdnerHin(Labor, Privat));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Soll die Ablage \"Privat\" an dieser Stelle eingefügt werden?"));
    F->OrdnerAblegen(Labor, Privat);
    // A depth of one may become a child.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("als Untereintrag eingefügt werden?"));
    // Privat has no subfolders and needs one level. Aufträge is on level 2, so it fits below it on
    // level 3.
    F->OrdnerAblegen(Privat, Ordner(*F, "Aufträge"));

    TTable Konten(&Session);
    // The index gives the rows in their stored order. The window is still open here, so what is
    // read was written by the drops themselves.
    OpenTable(Konten, QStringLiteral("EMAILKONTO.DB"), QStringLiteral("Benutzer;Counter"));
    QStringList Zeilen;
    for (Konten.First(); !Konten.Eof(); Konten.Next())
        Zeilen << QStringLiteral("%1:%2:%3")
                      .arg(Konten.FieldByName(QStringLiteral("Name")).AsString())
                      .arg(Konten.FieldByName(QStringLiteral("Level")).AsInteger())
                      .arg(Konten.FieldByName(QStringLiteral("Konto")).AsInteger());
    // Labor lay before Privat already, so the first drop leaves the order as it was. After the
    // second, Privat has level 3 behind 2026 and is thus the second child of Aufträge. It keeps
    // its number 4, and with it its mails.
    EXPECT_EQ(Zeilen, (QStringList{"Labor:1:1", "Aufträge:2:2", "2026:3:3", "Privat:3:4"}));
}

// A mail moved into a new filing folder was stored at once, the folder only
// when the window closed: after a crash the folder was gone and the mail
// shown in no folder. The window is left open here, as a crash leaves it, and
// the mail box opened beside it shows what is stored.
TEST_F(MailboxWindow, ANewFolderIsStoredAtOnceSoAMailMovedIntoItIsFoundWithoutClosingTheWindow)
{
    Anfuegen({.SitzungNr = 1, .Konto = KontoPosteingang, .Betreff = QStringLiteral("Rechnung März")});
    auto F = Oeffnen();
    // Opens the menu as a user does, on the middle of the node. It waits until the menu is on the
    // screen, as the next step clicks into it by position.
    const auto Rechtsklick = [&F](QTreeWidgetItem* Item) {
        QWidget* Baum = F->trvKonten->viewport();
        const QPoint P = F->trvKonten->visualItemRect(Item).center();
        QTest::mouseClick(Baum, Qt::RightButton, {}, P);
        // The press's own context menu event, which the test's click does not make.
        QContextMenuEvent Rechts(QContextMenuEvent::Mouse, P, Baum->mapToGlobal(P));
        QCoreApplication::sendEvent(Baum, &Rechts);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(F->pmKonten));
    };
    // The position of the entry is asked from the menu itself, so the click does not depend on
    // font or style.
    const auto Menuepunkt = [&F](QAction* Punkt) {
        QTest::mouseClick(F->pmKonten, Qt::LeftButton, {}, F->pmKonten->actionGeometry(Punkt).center());
    };
    Rechtsklick(F->Ablagen());
    // An answer beginning with "=" is the text entered into an input question, here the name of
    // the new folder.
    ExpectQuestion(QStringLiteral("=Rechnungen"));
    Menuepunkt(F->miUntereintrag);
    QTreeWidgetItem* Neu = Ordner(*F, "Rechnungen");
    ASSERT_NE(Neu, nullptr);
    Rechtsklick(Neu);
    ExpectQuestion(QStringLiteral("=Rechnungen 2026"));
    Menuepunkt(F->miUmbenennen);

    // Back to the inbox, where the mail to be moved still lies.
    QTest::mouseClick(F->trvKonten->viewport(), Qt::LeftButton, {},
                      F->trvKonten->visualItemRect(F->Knoten(KontoPosteingang)).center());
    ASSERT_EQ(F->grdHeader->rowCount(), 1);
    // Column 1 is the subject; the click marks the row that the drop then takes along.
    QTest::mouseClick(F->grdHeader->viewport(), Qt::LeftButton, {},
                      F->grdHeader->visualItemRect(F->grdHeader->item(0, 1)).center());
    F->MailsAblegen(Ordner(*F, "Rechnungen 2026"));   // the drop of the dragged rows
    EXPECT_EQ(F->grdHeader->rowCount(), 0);

    // A second window on the same session while the first is still open. It can only show what has
    // reached the tables.
    TfrmVerbindung Danach(&Session, Mail, Api);
    Danach.show();
    QTreeWidgetItem* Gespeichert = Danach.trvKonten->findItems(QStringLiteral("Rechnungen 2026"),
                                                               Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(Gespeichert, nullptr);
    // Level 1 is directly below Ablagen, where the subentry was made. The renamed text shows that
    // the rename was stored too.
    EXPECT_EQ(TfrmVerbindung::Ebene(Gespeichert), 1);
    Danach.trvKonten->setCurrentItem(Gespeichert);
    ASSERT_EQ(Danach.grdHeader->rowCount(), 1);
    EXPECT_EQ(Danach.grdHeader->item(0, 1)->text(), "Rechnung März");
}

TEST_F(MailboxWindow, DeletingAFolderPutsItsMailsIntoTheTrashAndMarkedMailsDroppedOnTheOutboxAreStacked)
{
    // Number 4 is the folder Privat, so this mail lies in the folder that is about to be deleted.
    Anfuegen({.SitzungNr = 1, .Konto = 4});
    Anfuegen({.SitzungNr = 2, .Konto = KontoPosteingang});
    auto F = Oeffnen();
    F->trvKonten->setCurrentItem(Ordner(*F, "Privat"));
    EXPECT_EQ(F->grdHeader->rowCount(), 1);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Soll der Eintrag \"Privat\" wirklich gelöscht"));
    F->miLoeschenClick();
    EXPECT_EQ(Ordner(*F, "Privat"), nullptr);

    F->trvKonten->setCurrentItem(F->Knoten(KontoPosteingang));
    // A mail is named by its session and its number within it, here session 2, mail 1.
    F->Markieren({{2, 1}});
    F->MailsAblegen(F->Knoten(KontoPostausgang));
    // Each entry reads session/mail:value. The mail from the deleted folder is now in the trash
    // (-50), the dropped one in the outbox (-70).
    EXPECT_EQ(Werte(QStringLiteral("Konto")), (QStringList{"1/1:-50", "2/1:-70"}));
    // Only the drop on the outbox sets the stack mark; going into the trash leaves it off.
    EXPECT_EQ(Werte(QStringLiteral("Stapel")), (QStringList{"1/1:False", "2/1:True"}));
    EXPECT_EQ(F->grdHeader->rowCount(), 0);
    // The last mail has left the inbox, so there is nothing to delete in the folder shown.
    EXPECT_FALSE(F->btnLoeschen->isEnabled());
}

TEST_F(MailboxWindow, AnExchangeFileEndsTheWindowWithResultFiveAndItsPath)
{
    QDir(Eingang()).mkpath(QStringLiteral("20260304_101010_1"));
    // The mixed case of the ending is intended: the file has to be recognised as an exchange file
    // all the same.
    WriteFileBytes(Eingang() + QStringLiteral("/20260304_101010_1/Auftrag.sVp"), "container");
    Anfuegen({.SitzungNr = 1, .Konto = KontoPosteingang, .Pfad = QStringLiteral("20260304_101010_1")});
    {
        // The names are stored one to a line with CR LF, while the memo gives them back with a
        // plain line feed. The block closes the table before the window opens.
        TTable T(&Session);
        OpenTable(T, QStringLiteral("EMAIL.DB"));
        T.First();
        T.Edit();
        T.FieldByName(QStringLiteral("Attachements")).SetAsString(QStringLiteral("Bild.jpg\r\nAuftrag.sVp"));
        T.Post();
    }
    auto F = Oeffnen();
    ASSERT_EQ(F->memAttachement->toPlainText(), "Bild.jpg\nAuftrag.sVp");
    // The lines count from 0, so 1 is Auftrag.sVp.
    F->AnhangDoppelklick(1);
    // The window does not process the file itself: it ends with this result and leaves the full
    // path in AttachmentFile for its caller.
    EXPECT_EQ(F->ModalResult(), TfrmVerbindung::mrAustausch);
    EXPECT_EQ(F->AttachmentFile, Eingang() + QStringLiteral("/20260304_101010_1/Auftrag.sVp"));
}

// Records what the desktop was asked to open.
class DesktopOpener : public TShellOpener {
public:
    // The targets in the order in which they were asked for.
    QStringList Opened;
    // Reports a successful start without starting anything, so the window shows no error.
    TProcessResult Open(const QString& Target) override
    {
        Opened << Target;
        TProcessResult R;
        R.Status = TProcessStatus::Started;
        return R;
    }
};

// Sent mails name their files with the full path, which the mail box used to
// refuse in every case.
TEST_F(MailboxWindow, ADoubleClickOnASentMailsFileOpensItInsideTheProgramsFoldersOnly)
{
    DesktopOpener Opener;
    SetShellOpenerForTests(&Opener);
    // Takes the opener away again even when an ASSERT leaves the test early. Otherwise the program
    // would keep a pointer to an object on the stack that is gone.
    struct TZurueck {
        ~TZurueck() { SetShellOpenerForTests(nullptr); }
    } Zurueck;
    Settings.PostAusPfad = Tree.Path(QStringLiteral("Postausgang"));
    const QString Gesendet = Settings.PostAusPfad + QStringLiteral("/20260304_101010.pdf");
    // This file exists as well, so a refusal can only be due to the folder it lies in.
    const QString Fremd = Tree.Path(QStringLiteral("Fremd/Kontoauszug.pdf"));
    QDir().mkpath(Settings.PostAusPfad);
    QDir().mkpath(QFileInfo(Fremd).path());
    WriteFileBytes(Gesendet, "%PDF-1.4");
    WriteFileBytes(Fremd, "%PDF-1.4");
    // Three cases, one to a line: a file in the sent folder, one outside the program's folders,
    // and one in the sent folder that does not exist.
    Anfuegen({.SitzungNr = 1, .Konto = KontoPostversand, .Versand = true,
              .Anhaenge = Gesendet + QStringLiteral("\n") + Fremd + QStringLiteral("\n") + Settings.PostAusPfad +
                          QStringLiteral("/weg.pdf")});
    auto F = Oeffnen();
    F->trvKonten->setCurrentItem(F->Knoten(KontoPostversand));
    ASSERT_EQ(F->grdHeader->rowCount(), 1);
    ASSERT_EQ(F->memAttachement->toPlainText().split(QLatin1Char('\n')).size(), 3);
    // Finds the line through the text document: the start of block Zeile, counted from 0, gives
    // the place, and two pixels to the right lies on the first character.
    auto Doppelklick = [&](int Zeile) {
        const QTextCursor Anfang(F->memAttachement->document()->findBlockByNumber(Zeile));
        const QRect R = F->memAttachement->cursorRect(Anfang);
        QTest::mouseDClick(F->memAttachement->viewport(), Qt::LeftButton, {}, QPoint(R.x() + 2, R.center().y()));
    };
    Doppelklick(0);
    EXPECT_EQ(Opener.Opened, QStringList{Gesendet});
    ExpectNothingAsked();
    Doppelklick(1);
    Doppelklick(2);
    // Still only the first file. The other two clicks have each led to a message instead.
    EXPECT_EQ(Opener.Opened, QStringList{Gesendet});
    ASSERT_EQ(MsgTexts().size(), 2);
    // The two messages differ: the file outside is refused for safety, the one inside is reported
    // as not found.
    EXPECT_EQ(MsgTexts()[0], QStringLiteral("Die Datei \"%1\" wird aus Sicherheitsgründen nicht geöffnet.").arg(Fremd));
    EXPECT_TRUE(MsgTexts()[1].contains(QStringLiteral("konnte nicht gefunden werden!")));
}

// While the status window of a connection exists, opening the connection
// returns at once; the mail box kept it, so the next "Verbinden" never dialled.
TEST_F(MailboxWindow, EachVerbindenOpensTheDialUpConnectionAgain)
{
    // Listening for a moment yields a port that is free; after the close a connection to it is
    // refused at once instead of running into the timeout.
    QTcpServer Frei;   // a port where nobody answers, so the retrieval fails at once
    ASSERT_TRUE(Frei.listen(QHostAddress::LocalHost));
    Mail.POPPort = Frei.serverPort();
    Frei.close();
    Settings.POP3 = QStringLiteral("127.0.0.1");
    // Turns on the dial-up connection, without which OpenMailConnection would not be the step to
    // look at.
    Settings.DFUE = 1;
    Settings.VerbTrennen = false;
    Settings.LocalClient = false;
    int Gewaehlt = 0;
    auto F = Oeffnen();
    // What the host's connection does: dial only when no status window is open.
    F->OpenMailConnection = [&] {
        if (frmMailVersenden)
            return true;
        // Nobody here keeps the new window. The mail box has to remove it after the retrieval,
        // which the check of frmMailVersenden after each click confirms.
        new TfrmMailVersenden;
        ++Gewaehlt;
        return true;
    };
    // The second round is the one that counts: if the status window had stayed, the function would
    // return early and Gewaehlt would remain 1.
    for (int Mal = 1; Mal <= 2; ++Mal) {
        SCOPED_TRACE(Mal);
        QTest::mouseClick(F->btnVerbinden, Qt::LeftButton);
        EXPECT_EQ(Gewaehlt, Mal);
        EXPECT_EQ(frmMailVersenden, nullptr);
        EXPECT_TRUE(F->btnVerbinden->isEnabled());
    }
}

// "&Abbrechen", Esc or the close box during "Verbinden" closed EMail.DB
// under the running retrieval. The close waits: the retrieval stops after
// the mail in hand, ends its session, and the window closes then.
TEST_F(MailboxWindow, ClosingDuringTheRetrievalStopsItAfterTheMailInHandAndClosesThen)
{
    Settings.POP3 = QStringLiteral("127.0.0.1");
    Settings.KontoName = QStringLiteral("praxis");
    Settings.UserPW = QStringLiteral("geheim");
    Settings.KlartextAnmeldung = true;
    Settings.LocalClient = false;
    Settings.DFUE = 0;
    Mail.Timeout = 10;
    Mail.POPBez.clear();
    // The three ways out of the window, each tried on a new window and a new server.
    const std::pair<const char*, std::function<void(TfrmVerbindung&)>> Wege[] = {
        {"Abbrechen", [](TfrmVerbindung& F) { QTest::mouseClick(F.btnAbbrechen, Qt::LeftButton); }},
        {"Esc", [](TfrmVerbindung& F) { QTest::keyClick(F.grdHeader, Qt::Key_Escape); }},
        {"close box", [](TfrmVerbindung& F) { F.close(); }},
    };
    int Station = 0;
    for (const auto& [Name, Hinaus] : Wege) {
        SCOPED_TRACE(Name);
        // A station of its own each time: the server's mails are new to it.
        Settings.ComputerName = QStringLiteral("PLATZ%1").arg(++Station);
        // Declared before the window, so that it is still running when the window is destroyed at
        // the end of the round.
        DovecotServer Server;
        for (const char* Betreff : {"Eins", "Zwei", "Drei"})
            Server.AddMessage(QByteArray("From: Labor <labor@example.org>\nTo: praxis@example.com\nSubject: ") +
                              Betreff + "\n\nText\n");
        ASSERT_TRUE(Server.Start());
        Mail.POPPort = Server.Port();
        auto F = Oeffnen();
        QStringList Status;
        // Becomes false as soon as the window is found closed right after one of the requests, and
        // then stays so.
        bool OffenWaehrendAbruf = true;
        // The status text is the way into the running retrieval: at this message the request to
        // close is put on the event queue and carried out when the retrieval next handles events.
        // Calling it directly would run it inside the status message itself.
        QObject::connect(F->StatusBar, &QStatusBar::messageChanged, F.get(), [&, Hinaus = Hinaus](const QString& T) {
            Status << T;
            if (T == QLatin1String("E-Mails abrufen..."))
                QTimer::singleShot(0, F.get(), [&] { Hinaus(*F); OffenWaehrendAbruf = OffenWaehrendAbruf && F->isVisible(); });
        });
        // Returns only when the retrieval has ended, so the checks below need no waiting.
        QTest::mouseClick(F->btnVerbinden, Qt::LeftButton);
        ExpectNothingAsked();
        // The request was made and the window was still open after it: the close was held back,
        // not carried out at once.
        EXPECT_TRUE(OffenWaehrendAbruf);
        EXPECT_FALSE(F->isVisible());
        // The same result for all three ways, so the caller cannot tell the close box from the
        // button.
        EXPECT_EQ(F->ModalResult(), mrCancel);
        // The last two messages are compared, in this order: first the close is noted, then the
        // end is reported.
        EXPECT_EQ(Status.mid(Status.size() - 2), (QStringList{"Abruf wird beendet...", "Abruf abgebrochen"}));
        // No further mail was fetched after the close, and what was fetched
        // before it is stored whole in the inbox.
        const QStringList Konten = Werte(QStringLiteral("Konto"), Settings.ComputerName);
        // The server offers three mails, so fewer than three stored means that the retrieval
        // stopped before the end.
        EXPECT_LT(Konten.size(), 3);
        // Each stored mail lies in the inbox (-80). This also holds when none had been stored by
        // then.
        EXPECT_EQ(Konten.filter(QStringLiteral(":-80")).size(), Konten.size());
    }
}

// During "Verbinden" the deletes, "&Parameter" and the folder tree stayed
// usable: a server "L&öschen" then ended the retrieval's session, so every
// mail after it failed, and cleared the busy flag that holds a close back.
TEST_F(MailboxWindow, DuringTheRetrievalNothingCanDeleteOrChangeWhatItFillsAndEveryMailArrives)
{
    Settings.POP3 = QStringLiteral("127.0.0.1");
    Settings.KontoName = QStringLiteral("praxis");
    Settings.UserPW = QStringLiteral("geheim");
    Settings.KlartextAnmeldung = true;
    Settings.LocalClient = false;
    Settings.DFUE = 0;
    Mail.Timeout = 10;
    Mail.POPBez.clear();
    // One mail in the inbox, so that the delete buttons are enabled before the retrieval starts
    // and their being disabled later means something.
    Anfuegen({.SitzungNr = 1, .Konto = KontoPosteingang});
    DovecotServer Server;
    for (const char* Betreff : {"Eins", "Zwei", "Drei"})
        Server.AddMessage(QByteArray("From: Labor <labor@example.org>\nTo: praxis@example.com\nSubject: ") + Betreff +
                          "\n\nText\n");
    ASSERT_TRUE(Server.Start());
    Mail.POPPort = Server.Port();
    auto F = Oeffnen();
    // Does nothing, so "Parameter" could be used without opening a real dialog.
    F->ParameterDialog = [] {};
    ASSERT_TRUE(F->btnServerLoeschen->isEnabled());
    ASSERT_TRUE(F->btnLoeschen->isEnabled());
    QStringList Bedienbar;
    bool Versucht = false;
    QObject::connect(F->StatusBar, &QStatusBar::messageChanged, F.get(), [&](const QString& T) {
        if (Versucht || T != QLatin1String("E-Mails abrufen..."))
            return;
        // The message may come more than once, but the attempt is made only the first time.
        Versucht = true;
        QTimer::singleShot(0, F.get(), [&] {
            // Gathers every control that is still usable instead of stopping at the first, so a
            // failure names them all. "Verbinden" is among them, as a second retrieval must not
            // start within the first.
            for (QWidget* W : std::initializer_list<QWidget*>{F->btnLoeschen, F->btnServerLoeschen, F->btnParameter,
                                                              F->trvKonten, F->btnVerbinden})
                if (W->isEnabled())
                    Bedienbar << W->objectName() + QLatin1Char(':') +
                                     (qobject_cast<QPushButton*>(W) ? qobject_cast<QPushButton*>(W)->text() : QString());
            // Tried by mouse and by keyboard: Alt+Ö is the shortcut of "L&öschen" and could reach
            // the button without a click.
            QTest::mouseClick(F->btnServerLoeschen, Qt::LeftButton);
            QTest::keyClick(F.get(), Qt::Key_Odiaeresis, Qt::AltModifier);
        });
    });
    QTest::mouseClick(F->btnVerbinden, Qt::LeftButton);
    EXPECT_TRUE(Versucht);
    EXPECT_EQ(Bedienbar, QStringList{}) << "usable during the retrieval";
    ExpectNothingAsked();
    const QStringList Konten = Werte(QStringLiteral("Konto"));
    // The mail that was there and the three from the server make four.
    EXPECT_EQ(Konten.size(), 4) << Konten.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(Konten.filter(QStringLiteral(":-80")).size(), Konten.size());
    // After the retrieval the controls have to come back, or the window could not be used any
    // further.
    EXPECT_TRUE(F->btnVerbinden->isEnabled());
    EXPECT_TRUE(F->btnLoeschen->isEnabled());
    EXPECT_TRUE(F->trvKonten->isEnabled());
}

// Anything dragged from another program onto a folder moved the marked mails.
TEST_F(MailboxWindow, ADropFromOutsideTheMailBoxMovesNothing)
{
    Anfuegen({.SitzungNr = 1, .Konto = KontoPosteingang});
    auto F = Oeffnen();
    F->trvKonten->setCurrentItem(F->Knoten(KontoPosteingang));
    // A mail has to be marked, as otherwise a drop would have nothing to move and the test would
    // prove nothing.
    F->Markieren({{1, 1}});
    QTreeWidgetItem* Ziel = Ordner(*F, "Privat");
    const QPoint Punkt = F->trvKonten->visualItemRect(Ziel).center();
    QMimeData Daten;
    // A list of files, as a file manager hands it over in a drag.
    Daten.setUrls({QUrl::fromLocalFile(Tree.Path(QStringLiteral("fremd.txt")))});
    QDragEnterEvent Enter(Punkt, Qt::CopyAction | Qt::MoveAction, &Daten, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(F->trvKonten->viewport(), &Enter);
    EXPECT_FALSE(Enter.isAccepted());
    QDragMoveEvent Move(Punkt, Qt::CopyAction | Qt::MoveAction, &Daten, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(F->trvKonten->viewport(), &Move);
    EXPECT_FALSE(Move.isAccepted());
    // Sent although enter and move were refused, so that the drop is turned down in its own right
    // too.
    QDropEvent Drop(QPointF(Punkt), Qt::CopyAction | Qt::MoveAction, &Daten, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(F->trvKonten->viewport(), &Drop);
    // The mail is still in the inbox (-80) and not in folder 4.
    EXPECT_EQ(Werte(QStringLiteral("Konto")), QStringList{"1/1:-80"});
    ExpectNothingAsked();
}

TEST_F(MailboxWindow, EmptyingTheTrashAsksAndNoKeepsTheMails)
{
    Anfuegen({.SitzungNr = 1, .Konto = KontoPapierkorb});
    auto F = Oeffnen();
    F->trvKonten->setCurrentItem(F->Knoten(KontoPapierkorb));
    F->Markieren({{1, 1}});
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("wirklich gelöscht werden?"));
    F->btnLoeschenClick();
    EXPECT_EQ(Werte(QStringLiteral("Konto")).size(), 1);
    // Marked anew, so that the second attempt does not depend on whether the refusal has kept the
    // marks.
    F->Markieren({{1, 1}});
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("wirklich gelöscht werden?"));
    F->btnLoeschenClick();
    // From the trash a mail is removed from the table altogether; there is no further folder it
    // would go to.
    EXPECT_TRUE(Werte(QStringLiteral("Konto")).isEmpty());
}

TEST_F(MailboxWindow, NothingMarkedThenImportAsksAndYesClosesWithOkImportingNothing)
{
    // The import window needs only the mail box object and the mail program, not the main window,
    // so both are handed to it directly.
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    TfrmVerbindungLocal Import(Box, Api);
    Import.show();
    // Asks the mail program for one mail after the other until it reports no more, here after "a"
    // and "b".
    Import.Lesen();
    EXPECT_EQ(MsgTexts().last(), "Es wurden 2 E-Mails vom Mail-Client gelesen!\rMarkieren Sie jetzt die zu "
                                 "importierenden E-Mails.");
    EXPECT_EQ(Import.grdMails->rowCount(), 2);
    // Rows count from 0 and column 2 holds the subject.
    EXPECT_EQ(Import.grdMails->item(1, 2)->text(), "Mail b");
    RenderCheck::SaveForReview(Import.grab().toImage(), QStringLiteral("mailbox_frmVerbindungLocal"));
    Import.btnAlleClick();
    EXPECT_EQ(Import.Markiert().size(), 2);
    Import.btnKeineClick();
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Es wurden keine E-Mails zum Import markiert!"));
    // Setting the result is the attempt to close. With nothing marked the question comes first,
    // and No leaves the window open.
    Import.SetModalResult(mrOk);
    EXPECT_TRUE(Import.isVisible());
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Es wurden keine E-Mails zum Import markiert!"));
    Import.SetModalResult(mrOk);
    EXPECT_FALSE(Import.isVisible());
    // Yes lets OK through as it is, so the caller sees mrOk although nothing was imported.
    EXPECT_EQ(Import.ModalResult(), mrOk);
    EXPECT_TRUE(Werte(QStringLiteral("Konto")).isEmpty());
}

// "&Abbrechen" with marked mails asks before the marking is thrown away:
// No keeps the window and its marks, Yes closes it importing nothing. With
// nothing marked there is nothing to lose and nothing is asked.
TEST_F(MailboxWindow, AbbrechenWithMarkedMailsAsksAndOnlyYesClosesWithoutImporting)
{
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    {
        TfrmVerbindungLocal Import(Box, Api);
        Import.show();
        Import.Lesen();
        QTest::mouseClick(Import.btnAlle, Qt::LeftButton);
        ASSERT_EQ(Import.Markiert().size(), 2);
        const QString Frage =
            QStringLiteral("Es wurden 2 E-Mails zum Import markiert!\rSoll der Import wirklich abgebrochen werden?");
        // The question names the number of marked mails, so the 2 from "Alle" has to appear in it.
        ExpectQuestion(QStringLiteral("No"), Frage);
        QTest::mouseClick(Import.btnAbbrechen, Qt::LeftButton);
        EXPECT_TRUE(Import.isVisible());
        // The marks have to survive the refusal, as they are what the question is there to
        // protect.
        EXPECT_EQ(Import.Markiert().size(), 2);
        ExpectQuestion(QStringLiteral("Yes"), Frage);
        QTest::mouseClick(Import.btnAbbrechen, Qt::LeftButton);
        EXPECT_FALSE(Import.isVisible());
        EXPECT_EQ(Import.ModalResult(), mrCancel);
        // One question for each click; closing after Yes must not ask a second time.
        EXPECT_EQ(MsgTexts().filter(QStringLiteral("zum Import markiert")), (QStringList{Frage, Frage}));
    }
    {
        TfrmVerbindungLocal Import(Box, Api);
        Import.show();
        Import.Lesen();
        // Reading the mails has already shown its own message, so the count is compared with the
        // state before the click and not with 0.
        const qsizetype Vorher = MsgTexts().size();
        QTest::mouseClick(Import.btnAbbrechen, Qt::LeftButton);
        EXPECT_FALSE(Import.isVisible());
        EXPECT_EQ(MsgTexts().size(), Vorher);
    }
    EXPECT_TRUE(Werte(QStringLiteral("Konto")).isEmpty());
}

// Only the mails the user marked come over from the mail client.
TEST_F(MailboxWindow, OnlyTheMarkedMailsAreImportedFromTheMailClient)
{
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    TfrmVerbindungLocal Import(Box, Api);
    Import.show();
    Import.Lesen();
    ASSERT_EQ(Import.grdMails->rowCount(), 2);
    QTableWidget* G = Import.grdMails;
    // Clicks into the second row only, so exactly index 1 is marked.
    QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, G->visualItemRect(G->item(1, 2)).center());
    ASSERT_EQ(Import.Markiert(), QList<int>{1});
    QTest::mouseClick(Import.btnImportieren, Qt::LeftButton);
    const QStringList Importiert = Werte(QStringLiteral("Betreff"));
    ASSERT_EQ(Importiert.size(), 1) << Importiert.join(u'|').toStdString();
    // The value begins with session and mail number. Only the end is compared, so the test does
    // not fix which numbers the import gives out.
    EXPECT_TRUE(Importiert[0].endsWith(QStringLiteral(":Mail b"))) << Importiert[0].toStdString();
}

TEST_F(MailboxWindow, WithoutAMailProgramTheImportWindowGivesTheReasonAndCloses)
{
    // Set before reading: the logon works, but looking for the first mail fails.
    Mapi.Fehler = MapiFailure;
    TMailbox Box(&Session, QStringLiteral("PLATZ1"), Eingang());
    Box.Oeffnen();
    TfrmVerbindungLocal Import(Box, Api);
    Import.show();
    Import.Lesen();
    // ASSERT, as last() on an empty list is not allowed and would bring the whole test program
    // down.
    ASSERT_FALSE(MsgTexts().isEmpty());
    EXPECT_TRUE(MsgTexts().last().startsWith("Es wurden keine E-Mails vom Mail-Client gelesen!\rGrund: "));
    // Longer than the fixed beginning means that a reason does follow; its wording is left open.
    EXPECT_GT(MsgTexts().last().size(), QStringLiteral("Es wurden keine E-Mails vom Mail-Client gelesen!\rGrund: ").size());
    EXPECT_FALSE(Import.isVisible());
}

// Before, "&Verbinden" with the desktop's mail program chosen said the inbox
// was empty ("Keine E-Mail zum Abholen vorhanden"), as that program hands
// no received mail to other programs here. Now it says so and names POP3.
TEST_F(MailboxWindow, VerbindenWithTheDesktopsMailProgramSaysItCannotFetchAndNamesPop3)
{
    Settings.LocalClient = true;
    // Made without the fixture's mail program, so it stands for the desktop's own. For the same
    // reason the window is not made by Oeffnen, which would pass Api.
    TJXMailApi Desktop;
    TfrmVerbindung F(&Session, Mail, Desktop);
    F.show();
    QTest::mouseClick(F.btnVerbinden, Qt::LeftButton);
    // The whole list of messages is compared, so the earlier one about the empty inbox must not
    // appear beside this one.
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral(
                              "Über das E-Mail-Programm des Arbeitsplatzes können hier keine E-Mails abgeholt werden."
                              "\rBitte wählen Sie unter \"Parameter\" auf der Seite \"E-Mail\" die direkte Abholung "
                              "(POP3) als bevorzugte Methode.")});
    EXPECT_TRUE(F.btnVerbinden->isEnabled());
    EXPECT_TRUE(Werte(QStringLiteral("Konto")).isEmpty());
}

// "L&öschen" on the server is offered only where a fetched mail may still
// lie on the server: not when every fetched mail is deleted there at once,
// and not with the desktop's mail program. Like "&Löschen" it is usable only
// on a folder that holds mails.
TEST_F(MailboxWindow, TheServerDeleteButtonShowsOnlyWhereAMailMayStillBeOnTheServer)
{
    Anfuegen({.SitzungNr = 1, .Konto = KontoPosteingang});
    struct Fall { bool AutoLoeschen, LocalClient, Sichtbar; };
    // All four combinations: the button shows only when both settings are off.
    for (const Fall& Z : {Fall{false, false, true}, Fall{true, false, false}, Fall{false, true, false},
                          Fall{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << "AutoLoeschen " << Z.AutoLoeschen << ", LocalClient " << Z.LocalClient);
        // Both settings are in place before the window opens, as each round looks at a new window.
        Settings.AutoLoeschen = Z.AutoLoeschen;
        Settings.LocalClient = Z.LocalClient;
        const std::unique_ptr<TfrmVerbindung> F = Oeffnen();
        EXPECT_EQ(F->btnServerLoeschen->isVisible(), Z.Sichtbar);
        EXPECT_TRUE(F->btnServerLoeschen->isEnabled());
        EXPECT_TRUE(F->btnLoeschen->isEnabled());
        // The trash is empty and the inbox holds one mail. In this order the second step shows
        // that the buttons also become usable again. A hidden button follows the folder in the
        // same way.
        for (const auto& [Name, Voll] : {std::pair{"Papierkorb", false}, std::pair{"Posteingang", true}}) {
            QTreeWidgetItem* Knoten = Ordner(*F, Name);
            ASSERT_NE(Knoten, nullptr);
            QTest::mouseClick(F->trvKonten->viewport(), Qt::LeftButton, {}, F->trvKonten->visualItemRect(Knoten).center());
            EXPECT_EQ(F->btnServerLoeschen->isEnabled(), Voll) << Name;
            EXPECT_EQ(F->btnLoeschen->isEnabled(), Voll) << Name;
        }
    }
}

TEST_F(MailboxWindow, UncheckingEveryKindDisablesSendingAndRemoving)
{
    // Pfad tells the kind of a stacked mail here: one text and one voucher, which the dialog
    // counts separately.
    Anfuegen({.SitzungNr = 1, .Konto = KontoPostausgang, .Stapel = true, .Pfad = QStringLiteral("TEXT")});
    Anfuegen({.SitzungNr = 2, .Konto = KontoPostausgang, .Stapel = true, .Pfad = QStringLiteral("BELEG")});
    TdlgMailStapel Dlg(&Session);
    Dlg.show();
    EXPECT_EQ(Dlg.lblStatus->text(), "2 zu sendende Mails gefunden");
    EXPECT_TRUE(Dlg.chbText->isChecked());
    // There is no order in the stack, so this kind starts unchecked.
    EXPECT_FALSE(Dlg.chbAuftrag->isChecked());
    EXPECT_EQ(Dlg.Anzahlen[1]->text(), "1");
    RenderCheck::SaveForReview(Dlg.grab().toImage(), QStringLiteral("mailbox_dlgMailStapel"));
    // Takes the text mail out of the selection; the voucher remains, and the message changes to
    // the singular.
    Dlg.chbText->click();
    EXPECT_EQ(Dlg.lblStatus->text(), "1 zu sendende Mail gefunden");
    Dlg.chbBeleg->click();
    // With no kind checked there is nothing to send or remove, so both buttons are disabled.
    EXPECT_FALSE(Dlg.btnSenden->isEnabled());
    EXPECT_FALSE(Dlg.btnStapelLoeschen->isEnabled());
    // Now only the voucher is selected again, so the removal concerns mail 2/1 and leaves the text
    // mail in the stack.
    Dlg.chbBeleg->click();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("aus dem Mail-Stapel entfernen"));
    Dlg.btnStapelLoeschenClick();
    EXPECT_EQ(Dlg.lblStatus->text(), "1 Mails aus dem Stapel entfernt. Fertig !");
    // The voucher has lost its stack mark and lies in the trash (-50). The text mail still waits
    // in the outbox (-70).
    EXPECT_EQ(Werte(QStringLiteral("Stapel")), (QStringList{"1/1:True", "2/1:False"}));
    // A removed mail no longer looks waiting in the outbox.
    EXPECT_EQ(Werte(QStringLiteral("Konto")), (QStringList{"1/1:-70", "2/1:-50"}));
    ExpectBeep(TBeepKind::Warning);
}

// Enter pressed "Senden", the default button, and sent the whole stack.
TEST_F(MailboxWindow, EnterInTheMailStackMovesOnAndNeverSendsAndCtrlArrowsMoveBetweenControls)
{
    Anfuegen({.SitzungNr = 1, .Konto = KontoPostausgang, .Stapel = true, .Pfad = QStringLiteral("TEXT")});
    TdlgMailStapel Dlg(&Session);
    Dlg.show();
    Dlg.activateWindow();
    // Without an active window there is no focus widget, and the checks below would compare with
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dlg));
    // Qt presses the default button when Enter is hit anywhere in a dialog, so no button may be
    // the default one.
    for (QPushButton* B : Dlg.findChildren<QPushButton*>())
        EXPECT_FALSE(B->isDefault()) << B->text().toStdString();
    Dlg.btnSenden->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Dlg.btnSenden);
    // The hardest case: the focus lies on "Senden" itself. Enter has to move on and not press it.
    QTest::keyClick(Dlg.btnSenden, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), Dlg.btnSenden);
    // Key_Enter is the key on the number pad, which Qt reports apart from Key_Return. The line
    // after this sends the key to the dialog itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QTest::keyClick(&Dlg, Qt::Key_Return);
    // Unchanged status, no message and the stack mark still set: nothing was sent on any of the
    // three presses.
    EXPECT_EQ(Dlg.lblStatus->text(), "1 zu sendende Mail gefunden");
    EXPECT_TRUE(MsgTexts().isEmpty());
    EXPECT_EQ(Werte(QStringLiteral("Stapel")), QStringList{"1/1:True"});

    Dlg.chbText->setFocus();
    // Down and then up has to lead back to the same control, whichever one lies next to it.
    QTest::keyClick(Dlg.chbText, Qt::Key_Down, Qt::ControlModifier);
    QWidget* Naechstes = QApplication::focusWidget();
    EXPECT_NE(Naechstes, Dlg.chbText);
    QTest::keyClick(Naechstes, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), Dlg.chbText);
    // The check box must not take the arrow as a change of its state.
    EXPECT_TRUE(Dlg.chbText->isChecked()) << "the arrows only move";
}

// Receives what the links hand to the desktop.
class UrlSammler : public QObject {
    Q_OBJECT
public:
    // In the order of the clicks, which the test compares with the order of the links.
    QList<QUrl> Urls;
public slots:
    // Qt calls this by its name, as given to setUrlHandler. It therefore has to remain a slot with
    // a single QUrl, and a rename has to be made there as well.
    void oeffnen(const QUrl& Url) { Urls << Url; }
};

TEST_F(MailboxWindow, TheLinksOpenTheirFourPagesOnTheSetServerAndAClickClosesWithOk)
{
    // Written before the dialog is built, as it sets up its links from this entry.
    TIniFile(IniFileName(0)).WriteString(QStringLiteral("Vorgaben"), QStringLiteral("OnlineBeratungServer"),
                                         QStringLiteral("https://beratung.example.org"));
    UrlSammler Sammler;
    // From here on https addresses go to Sammler, so no browser opens.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &Sammler, "oeffnen");
    TdlgOnlineBeratung Dlg;
    Dlg.show();
    // Only pressed, not released: the press already opens the page, and the dialog stays open for
    // the next link.
    for (TJXHyperlink* L : {Dlg.hlTypischeFaelle, Dlg.hlZahnversorgung, Dlg.hlBefundMail})
        QTest::mousePress(L, Qt::LeftButton, {}, L->rect().center());
    EXPECT_TRUE(Dlg.isVisible());
    // A complete click this time. The press opens the fourth page, and the dialog closes with OK.
    QTest::mouseClick(Dlg.hlPlanungMail, Qt::LeftButton, {}, Dlg.hlPlanungMail->rect().center());
    // The handler applies to the whole program, so it is taken back before the checks and does not
    // reach into other tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(Sammler.Urls, (QList<QUrl>{QUrl("https://beratung.example.org/mctherap1/index.php3"),
                                         QUrl("https://beratung.example.org/resc1/txtbox.php3"),
                                         QUrl("https://beratung.example.org/befclass1/bef.php3?service=befundpermail"),
                                         QUrl("https://beratung.example.org/zahnx1/bplan.php3?service=planungpermail")}));
    EXPECT_EQ(Dlg.ModalResult(), mrOk);
    EXPECT_FALSE(Dlg.isVisible());
    EXPECT_EQ(Dlg.hlBefundMail->toolTip(), "https://beratung.example.org/befclass1/bef.php3?service=befundpermail");
}

TEST(OnlineLinks, OnlyAnHttpsServerGivesAddressesElseTheLinksAreDisabled)
{
    // Refused are an empty entry, other schemes, https without a host, a bare host, a server with
    // a path, and one with a user name and password.
    for (const char* Server : {"", "http://beratung.example.org", "ftp://x", "https://", "beratung.example.org",
                               "https://a.example.org/pfad", "https://nutzer:pw@a.example.org"})
        EXPECT_TRUE(OnlineBeratungAdressen(QString::fromLatin1(Server)).isEmpty()) << Server;
    // The port is kept, and the slash at the end does not become a double one. Index 1 is the
    // second link, which leads to txtbox.php3.
    EXPECT_EQ(OnlineBeratungAdressen(QStringLiteral("https://a.example.org:8443/")).value(1),
              "https://a.example.org:8443/resc1/txtbox.php3");
}

// Four dead links and no word why was all a user without the setting saw.
TEST_F(MailboxTest, WithoutAServerTheLinksAreDisabledAndTheDialogNamesTheSettingAndItsFile)
{
    for (const char* Server : {"", "http://beratung.example.org", "https://beratung.example.org"}) {
        SCOPED_TRACE(Server);
        // True for the empty entry and for http, so for both the links are disabled and the label
        // shows.
        const bool Ohne = QLatin1String(Server) != QLatin1String("https://beratung.example.org");
        TIniFile(IniFileName(0)).WriteString(QStringLiteral("Vorgaben"), QStringLiteral("OnlineBeratungServer"),
                                             QString::fromLatin1(Server));
        TdlgOnlineBeratung Dlg;
        Dlg.show();
        for (TJXHyperlink* L : {Dlg.hlTypischeFaelle, Dlg.hlZahnversorgung, Dlg.hlBefundMail, Dlg.hlPlanungMail})
            EXPECT_EQ(L->isEnabled(), !Ohne);
        EXPECT_EQ(Dlg.lblKeinServer->isVisible(), Ohne);
        // The text is checked in the third round as well, where the label is hidden; it is there
        // whether or not a server is set.
        const QString Text = Dlg.lblKeinServer->text();
        for (const QString& Teil : {QStringLiteral("kein Server eingetragen"), IniFileName(0),
                                    QStringLiteral("[Vorgaben]"), QStringLiteral("\"OnlineBeratungServer\""),
                                    QStringLiteral("https://")})
            EXPECT_TRUE(Text.contains(Teil)) << Teil.toStdString();
    }
}

}  // namespace

#include "TfrmVerbindung_test.moc"
