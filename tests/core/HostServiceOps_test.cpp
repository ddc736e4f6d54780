// The host window's service operations: the factory catalogue restore, the
// laboratory communication module and the new-mail notice.
#include "tests/programsupport/HostFixture.h"

#include "core/TExclusiveAccess.h"
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "platform/automation/OleAutomation.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/TIniFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

void WriteFile(const QString& Path, const QByteArray& Content)
{
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Content);
}

// Every file below the folder with the hash of its bytes. The engine's lock
// files are left out: the engine keeps them once made (removing one could
// break another station's lock), and they hold no data.
QMap<QString, QByteArray> Snapshot(const QString& Folder)
{
    QMap<QString, QByteArray> Files;
    QDirIterator It(Folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        if (Path.endsWith(QLatin1String(".lck")))
            continue;
        Files[QDir(Folder).relativeFilePath(Path)] = QCryptographicHash::hash(ReadAll(Path), QCryptographicHash::Sha1);
    }
    return Files;
}

// One table "GZSJUMBO.DB" with one row of the given text.
void MakeTable(const QString& Folder, const QString& Name, const QString& Text)
{
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Fixture"));
    Db.SetDirectory(Folder);
    Db.Open();
    TFieldDefs Fields;
    Fields.Add(QStringLiteral("Text"), ftString, 20);
    Db.CreateTable(Name, Fields, TIndexDefs());
    TTable Table(&Session);
    Table.SetDatabaseName(QStringLiteral("Fixture"));
    Table.SetTableName(Name);
    Table.Open();
    Table.Append();
    Table.FieldByName(QStringLiteral("Text")).SetAsString(Text);
    Table.Post();
}

QString TableText(const QString& Folder, const QString& Name)
{
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Fixture"));
    Db.SetDirectory(Folder);
    Db.Open();
    TTable Table(&Session);
    Table.SetDatabaseName(QStringLiteral("Fixture"));
    Table.SetTableName(Name);
    Table.Open();
    return Table.FieldByName(QStringLiteral("Text")).AsString();
}

class FactoryRestoreTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        PrepareDataFolder();
        Factory = DataDir() + QStringLiteral("/NeueGzsDb");
        ASSERT_TRUE(QDir().mkpath(Factory));
        WriteFile(Factory + QStringLiteral("/_Version.ini"), "[ASSISTENT]\r\nGzsJumboRelease=9\r\n");
        WriteFile(Factory + QStringLiteral("/Hinweis.txt"), "Werk");
        MakeTable(Factory, QStringLiteral("GZSFACT.DB"), QStringLiteral("Werk"));
        // The data folder's copies, spelt in other cases.
        WriteFile(DataDir() + QStringLiteral("/hinweis.TXT"), "Alt");
        MakeTable(DataDir(), QStringLiteral("gzsfact.db"), QStringLiteral("Alt"));
        CreateHost();
        QString Failed;
        Host->OpenTables(Failed);
    }
    QStringList Spellings(const QString& Name) const
    {
        QStringList Found;
        for (const QString& F : QDir(DataDir()).entryList(QDir::Files))
            if (F.compare(Name, Qt::CaseInsensitive) == 0)
                Found << F;
        return Found;
    }
    QString Factory;
    ChildProcess Other;
};

}  // namespace

TEST_F(FactoryRestoreTest, EveryFactoryFileButTheVersionIniReplacesTheDataFoldersCopyInAnyCase)
{
    const QByteArray VersionBefore = ReadAll(DataDir() + QStringLiteral("/_Version.ini"));
    Host->RestoreFactoryCatalog();
    ExpectNothingAsked();
    EXPECT_EQ(ReadAll(DataDir() + QStringLiteral("/_Version.ini")), VersionBefore);
    ASSERT_EQ(Spellings(QStringLiteral("Hinweis.txt")).size(), 1);
    EXPECT_EQ(ReadAll(DataDir() + QLatin1Char('/') + Spellings(QStringLiteral("Hinweis.txt"))[0]), "Werk");
    ASSERT_EQ(Spellings(QStringLiteral("GZSFACT.DB")).size(), 1);
    EXPECT_EQ(TableText(DataDir(), Spellings(QStringLiteral("GZSFACT.DB"))[0]), QStringLiteral("Werk"));
    for (const QString& F : QDir(DataDir()).entryList(QDir::Files))
        EXPECT_FALSE(F.startsWith(QLatin1Char('~')) && !F.endsWith(QLatin1String(".lck"))) << F.toStdString();
}

TEST_F(FactoryRestoreTest, AnotherStationRunningRefusesTheRestoreAndKeepsEveryFile)
{
    // The other station starts while the host still holds the lock table
    // shared, as every running station does.
    ASSERT_TRUE(Other.Start(QStringLiteral("LockStation"), {DataDir()}));
    ASSERT_TRUE(Other.WaitForLine(QStringLiteral("ready"), 20000)) << Other.StandardError().toStdString();
    Other.WriteLine(QStringLiteral("run"));
    ASSERT_EQ(Other.ReadLine(10000), QStringLiteral("ok"));
    const auto Before = Snapshot(DataDir());
    Host->RestoreFactoryCatalog();
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral(
                              "Die Werksvorgaben können nicht wiederhergestellt werden, solange an einem anderen "
                              "Arbeitsplatz mit dem Programm gearbeitet wird.")});
    EXPECT_EQ(Snapshot(DataDir()), Before);
}

TEST_F(FactoryRestoreTest, ACopyFailingInTheMiddleLeavesTheDataFolderAsItWas)
{
    // The temporary copy of the text file cannot be written: a folder stands
    // where it would go.
    ASSERT_TRUE(QDir().mkpath(DataDir() + QStringLiteral("/~wv~hinweis.TXT/x")));
    const auto Before = Snapshot(DataDir());
    Host->RestoreFactoryCatalog();
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts()[0].startsWith(QStringLiteral("Die Werksvorgaben konnten nicht wiederhergestellt werden.")));
    EXPECT_TRUE(MsgTexts()[0].contains(QStringLiteral("Hinweis.txt")));
    EXPECT_EQ(Snapshot(DataDir()), Before);
}

TEST_F(FactoryRestoreTest, ThePlanScreensEndRunsARequestedRestore)
{
    Host->FactoryRestoreRequested = true;
    Host->PlanResult = 2;
    Host->ZeigeGZS();
    EXPECT_EQ(TableText(DataDir(), Spellings(QStringLiteral("GZSFACT.DB"))[0]), QStringLiteral("Werk"));
}

namespace {
class LabCommunicationTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        PrepareDataFolder();
        CreateHost();
    }
    void TearDown() override
    {
        SetOleAutomation(nullptr);
        HostTest::TearDown();
    }
    void ModuleIn(const QString& Folder, const QString& Program)
    {
        ASSERT_TRUE(QDir().mkpath(Folder));
        if (!Program.isEmpty())
            WriteFile(Folder + QLatin1Char('/') + Program, "MZ");
        TIniFile(KalvorIni()).WriteString(QStringLiteral("TESSALY"), QStringLiteral("PfadTessaly"), Folder);
    }
    TOleAutomationDouble Automation;
};
}  // namespace

TEST_F(LabCommunicationTest, WithoutAModuleOrAServerThereIsNoConnection)
{
    EXPECT_FALSE(Host->StartLabCommunication());  // no path in the machine ini
    ModuleIn(Tree.Path(QStringLiteral("tessaly")), QString());
    EXPECT_FALSE(Host->StartLabCommunication());  // neither program in the folder
    ModuleIn(Tree.Path(QStringLiteral("tessaly")), QStringLiteral("tessaly.exe"));
    EXPECT_FALSE(Host->StartLabCommunication());  // Linux has no automation server
    EXPECT_EQ(Host->LabCommObject, nullptr);
}

TEST_F(LabCommunicationTest, TheObjectIsCreatedOnceAndAskedWhetherItIsBusyOnEveryReuse)
{
    SetOleAutomation(&Automation);
    ModuleIn(Tree.Path(QStringLiteral("tessaly")), QStringLiteral("DRAMSEL.EXE"));
    EXPECT_TRUE(Host->StartLabCommunication());
    EXPECT_TRUE(Host->StartLabCommunication());
    EXPECT_EQ(Automation.Calls, (QStringList{QStringLiteral("create: tessaly.clapp"), QStringLiteral("call: Busy()")}));
    // The documents call their procedures on it with a variant array.
    Host->LabCommObject->Invoke(QStringLiteral("ExecuteProc"),
                                QVariantList{QVariant(QVariantList{QStringLiteral("ShowPatient"), 17, QStringLiteral("Text"), QString()})});
    EXPECT_EQ(Automation.Calls.last(), QStringLiteral("call: ExecuteProc([ShowPatient, 17, Text, ])"));
}

TEST_F(LabCommunicationTest, AFailingBusyCallDropsTheObjectAndCreatesItAnew)
{
    SetOleAutomation(&Automation);
    ModuleIn(Tree.Path(QStringLiteral("tessaly")), QStringLiteral("Tessaly.exe"));
    ASSERT_TRUE(Host->StartLabCommunication());
    Automation.FailingMethods = {QStringLiteral("Busy")};
    EXPECT_TRUE(Host->StartLabCommunication());
    EXPECT_EQ(Automation.Created, 2);
    Automation.FailCreate = true;
    EXPECT_FALSE(Host->StartLabCommunication());
    EXPECT_EQ(Host->LabCommObject, nullptr);
}

TEST_F(LabCommunicationTest, NewMailIsAnnounced)
{
    ASSERT_NE(Host->EMail, nullptr);
    ASSERT_TRUE(Host->EMail->OnNewMail);
    Host->EMail->OnNewMail(*Host->EMail);
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Sie haben neue Nachrichten erhalten !")});
}

namespace {
// A mail box on 127.0.0.1 that answers the automatic check's POP3 dialogue
// with the number of messages it holds.
class TinyPop3 : public QTcpServer {
public:
    int Messages = 0;
    bool RefusePass = false;
    int Logins = 0;  // PASS commands received
    TinyPop3()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* Client = nextPendingConnection();
            Client->write("+OK bereit\r\n");
            connect(Client, &QTcpSocket::readyRead, Client, [this, Client] {
                while (Client->canReadLine()) {
                    const QByteArray Command = Client->readLine().trimmed().split(' ').value(0).toUpper();
                    if (Command == "PASS")
                        ++Logins;
                    if (Command == "STAT")
                        Client->write("+OK " + QByteArray::number(Messages) + " " + QByteArray::number(Messages * 100) +
                                      "\r\n");
                    else if (Command == "PASS" && RefusePass)
                        Client->write("-ERR falsch\r\n");
                    else if (Command == "USER" || Command == "PASS" || Command == "QUIT" || Command == "NOOP")
                        Client->write("+OK\r\n");
                    else
                        Client->write("-ERR\r\n");
                }
            });
        });
    }
};
}  // namespace

TEST_F(LabCommunicationTest, TheAutomaticMailCheckAnnouncesNewMail)
{
    TinyPop3 Box;
    ASSERT_TRUE(Box.isListening());
    TKalvorMail& Mail = *Host->EMail;
    Mail.POPServer = QStringLiteral("127.0.0.1");
    Mail.POPBez.clear();  // the service name would win over the test's port
    Mail.POPPort = Box.serverPort();
    Mail.POPUser = QStringLiteral("praxis");
    Mail.POPPass = QStringLiteral("geheim");
    Mail.AllowPlainAuth = true;
    Mail.Interval = 5;
    Box.Messages = 1;
    Mail.SetAutoMail(true);  // counts what is there
    Mail.DoTimerTick();
    ExpectNothingAsked();
    Box.Messages = 2;
    Mail.DoTimerTick();
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Sie haben neue Nachrichten erhalten !")});
    Mail.SetAutoMail(false);
}

namespace {
// A host started on a user ini that has the automatic check ticked.
class StoredAutoMailTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        PrepareDataFolder();
        Box.Messages = 2;
        ASSERT_TRUE(Box.isListening());
        WriteIni(UserIni(), {QStringLiteral("[EMail]"), QStringLiteral("POP3=127.0.0.1"),
                             QStringLiteral("KontoName=praxis"), QStringLiteral("AutoMail=1"),
                             QStringLiteral("Zeitintervall=5"), QStringLiteral("KlartextAnmeldung=1")});
        CreateHost();
        // The test's box listens on its own port; the password is stored
        // scrambled, so the test hands it over after the load.
        Host->EMail->POPBez.clear();
        Host->EMail->POPPort = Box.serverPort();
        Settings.UserPW = QStringLiteral("geheim");
    }
    TinyPop3 Box;
};
}  // namespace

// After a restart the box showed ticked, but no check ran until the settings
// were saved again.
TEST_F(StoredAutoMailTest, AStoredAutomaticCheckIsInForceFromTheStart)
{
    TKalvorMail& Mail = *Host->EMail;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Mail.AutoMail() && Mail.MailCount == 2; }, 10000));
    QTimer* Poll = Mail.findChild<QTimer*>(QStringLiteral("PollTimer"));
    ASSERT_NE(Poll, nullptr);
    EXPECT_TRUE(Poll->isActive());
    EXPECT_EQ(Poll->interval(), 5 * 60000);
    ExpectNothingAsked();
    Box.Messages = 3;
    Poll->start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !MsgTexts().isEmpty(); }, 10000));
    Mail.SetAutoMail(false);
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Sie haben neue Nachrichten erhalten !")});
}

// A failing login of the automatic check was silent at every interval; it is
// told once, and again only after a check has logged in since. The check
// after a failed one announced the mails already there as new.
TEST_F(StoredAutoMailTest, AFailingAutomaticLoginIsToldOnceUntilALoginSucceedsAgain)
{
    TKalvorMail& Mail = *Host->EMail;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Mail.AutoMail() && Mail.MailCount == 2; }, 10000));
    QTimer* Poll = Mail.findChild<QTimer*>(QStringLiteral("PollTimer"));
    ASSERT_NE(Poll, nullptr);
    const QString Fehler = QStringLiteral("Der automatische Mailabruf ist fehlgeschlagen.\rGrund: -ERR falsch\r"
                                          "Weitere Fehlversuche werden erst wieder gemeldet, wenn ein Abruf "
                                          "gelungen ist.");
    const auto Logins = [&](int Count) {
        const int Target = Box.Logins + Count;
        Poll->start(0);
        const bool Reached = QTest::qWaitFor([&] { return Box.Logins >= Target; }, 10000);
        Poll->stop();
        return Reached;
    };
    Box.RefusePass = true;
    ASSERT_TRUE(Logins(3));
    EXPECT_EQ(MsgTexts(), QStringList{Fehler});
    Box.RefusePass = false;
    ASSERT_TRUE(Logins(2));
    EXPECT_EQ(MsgTexts(), QStringList{Fehler}) << "nothing new arrived";
    Box.RefusePass = true;
    ASSERT_TRUE(Logins(2));
    EXPECT_EQ(MsgTexts(), (QStringList{Fehler, Fehler}));
    Mail.SetAutoMail(false);
}
