// Backup and restore of the data folder: the window, the copy steps and what
// a backup holds.
#include "tests/programsupport/HostFixture.h"

#include "core/TDatenSicherung.h"
#include "core/TfrmBackup.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"
#include "tests/core/TestMount.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>

#include <iostream>
#include <random>

#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

void WriteFile(const QString& Path, const QByteArray& Content)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Path).path()));
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Content);
}

// Every file below the folder with the hash of its bytes; the engine's lock
// files, which it keeps once made and which hold no data, left out.
QMap<QString, QByteArray> Snapshot(const QString& Folder)
{
    QMap<QString, QByteArray> Files;
    QDirIterator It(Folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        if (Path.endsWith(QLatin1String(".lck")))
            continue;
        Files[QDir(Folder).relativeFilePath(Path)] = QCryptographicHash::hash(ReadAll(Path), QCryptographicHash::Sha1);
    }
    return Files;
}

// The engine's lock files below the folder, relative to it.
QStringList LockFiles(const QString& Folder)
{
    QStringList Files;
    QDirIterator It(Folder, {QStringLiteral("*.lck")}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (It.hasNext())
        Files << QDir(Folder).relativeFilePath(It.next());
    Files.sort();
    return Files;
}

// The files that differ between two snapshots, for a failure message.
std::string Differences(const QMap<QString, QByteArray>& A, const QMap<QString, QByteArray>& B)
{
    QStringList Names;
    for (auto It = A.begin(); It != A.end(); ++It)
        if (B.value(It.key()) != It.value())
            Names << It.key();
    for (auto It = B.begin(); It != B.end(); ++It)
        if (!A.contains(It.key()))
            Names << It.key();
    return Names.join(QStringLiteral(", ")).toStdString();
}

// A table with one text field, in a session of its own.
struct TextTable {
    TSession Session;
    TDatabase Db{&Session};
    TTable Table{&Session};
    TextTable(const QString& Folder, const QString& Name, bool Create)
    {
        QDir().mkpath(Folder);
        Db.SetDatabaseName(QStringLiteral("Fixture"));
        Db.SetDirectory(Folder);
        Db.Open();
        if (Create) {
            TFieldDefs Fields;
            Fields.Add(QStringLiteral("Text"), ftString, 40);
            Db.CreateTable(Name, Fields, TIndexDefs());
        }
        Table.SetDatabaseName(QStringLiteral("Fixture"));
        Table.SetTableName(Name);
        Table.Open();
    }
    void Add(const QString& Text)
    {
        Table.Append();
        Table.FieldByName(QStringLiteral("Text")).SetAsString(Text);
        Table.Post();
    }
    QStringList Rows()
    {
        QStringList Texts;
        for (Table.First(); !Table.Eof(); Table.Next())
            Texts << Table.FieldByName(QStringLiteral("Text")).AsString();
        return Texts;
    }
};

// Keeps appending rows to "Schreib.db" of the folder until it is killed.
QUORBEL_CHILD_ENTRY(BackupWriter)
{
    TextTable T(Args.value(0), QStringLiteral("Schreib.db"), false);
    for (int Row = 0;; ++Row) {
        T.Db.StartTransaction();
        for (int i = 0; i < 20; ++i)
            T.Add(QStringLiteral("Zeile %1").arg(Row * 20 + i));
        T.Db.Commit();
        if (Row == 0)
            ChildSay(QStringLiteral("writing"));
    }
}

// A data folder with every table of the schema, a laboratory folder with a
// table of its own, photos and a plain file.
class BackupTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        PrepareDataFolder();
        Settings.DatenPfad = DataDir();
        TextTable(DataDir() + QStringLiteral("/Labor1"), QStringLiteral("LABART.DB"), true).Add(QStringLiteral("Lab"));
        WriteFile(DataDir() + QStringLiteral("/Labor1/Auftrag.ini"), "[Auftrag]\r\nNr=1\r\n");
        WriteFile(DataDir() + QStringLiteral("/Photos/Bild1.jpg"), "JPEG");
        WriteFile(DataDir() + QStringLiteral("/Notiz.txt"), "vorher");
        Backup = std::make_unique<TfrmBackup>();
    }
    void TearDown() override
    {
        Backup.reset();
        HostTest::TearDown();
    }
    QString Target() const { return Tree.Path(QStringLiteral("Sicherung")) + QLatin1Char('/'); }
    QString Target(const QString& Rel) const { return Target() + Rel; }
    // The data folder's files that a backup holds: no engine lock files or journals.
    QStringList DataFiles() const
    {
        QStringList Files;
        for (const QString& F : Snapshot(DataDir()).keys())
            if (!F.endsWith(QLatin1String(".lck")) && !F.endsWith(QLatin1String("-journal")))
                Files << F;
        return Files;
    }
    std::unique_ptr<TfrmBackup> Backup;
};

}  // namespace

TEST_F(BackupTest, ABackupHoldsTheDataFolderWithItsSubfoldersButNoEngineFiles)
{
    const QStringList Expected = DataFiles();
    ASSERT_TRUE(Backup->RunBackup(Target())) << MsgTexts().join(QLatin1Char('|')).toStdString();
    ExpectNothingAsked();
    EXPECT_EQ(Backup->windowTitle(), QStringLiteral("Daten sichern nach ") + Target());
    EXPECT_EQ(Backup->Notebook->currentWidget()->objectName(), QStringLiteral("Backup"));
    EXPECT_FALSE(Backup->Busy());
    EXPECT_TRUE(Backup->StatusBar->currentMessage().startsWith(QStringLiteral("Kopiere: ")));
    QStringList Held = Snapshot(Target()).keys();
    EXPECT_EQ(Held, Expected);  // "_Version.ini" is among them: the data folder has one
    EXPECT_EQ(TextTable(Target(QStringLiteral("Labor1")), QStringLiteral("LABART.DB"), false).Rows(),
              QStringList{QStringLiteral("Lab")});
    EXPECT_EQ(ReadAll(Target(QStringLiteral("Photos/Bild1.jpg"))), "JPEG");
}

// A lock file is a station's state while it has a table open, not data:
// the backup held one beside every table, those of the data folder and those
// its own copies left, and a restore of an old backup must not bring any
// back. The locks themselves live with the open file, so a table stays free
// whatever lock files lie beside it.
TEST_F(BackupTest, ABackupHoldsNoLockFilesAndARestoreBringsNoneBack)
{
    // Stations at work: tables of the data folder and of a laboratory open.
    auto Open = std::make_unique<TextTable>(DataDir(), QStringLiteral("Offen.db"), true);
    auto Lab = std::make_unique<TextTable>(DataDir() + QStringLiteral("/Labor1"), QStringLiteral("LABART.DB"), false);
    const QStringList DataLocks = LockFiles(DataDir());
    ASSERT_TRUE(DataLocks.contains(QStringLiteral("Offen.db.lck"))) << DataLocks.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(DataLocks.contains(QStringLiteral("Labor1/LABART.DB.lck")));

    // A backup made by an earlier version, with lock files, is replaced.
    WriteFile(Target(QStringLiteral("_Version.ini")), "[Backup]\r\nDatum=01.02.2026\r\n");
    WriteFile(Target(QStringLiteral("BELEG.DB.lck")), QByteArray());
    for (int Backups = 1; Backups <= 2; ++Backups) {
        SCOPED_TRACE(Backups);
        ASSERT_TRUE(Backup->RunBackup(Target())) << MsgTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(LockFiles(Target()).join(QLatin1Char(' ')), QString());
        EXPECT_EQ(TextTable(Target(), QStringLiteral("Offen.db"), false).Rows(), QStringList());
    }

    // The stations close their tables (their lock files stay), and an old
    // backup has a lock file beside its tables and one of a table it does
    // not hold.
    Open.reset();
    Lab.reset();
    for (const char* Name : {"BELEG.DB.lck", "Labor1/LABART.DB.lck", "Weg.db.lck"})
        WriteFile(Target(QString::fromLatin1(Name)), QByteArray());
    ASSERT_TRUE(Backup->RunRestore(Target())) << MsgTexts().join(QLatin1Char('|')).toStdString();
    // The data folder's own lock files are the engine's business; none
    // came from the backup.
    EXPECT_FALSE(QFile::exists(DataDir() + QStringLiteral("/Weg.db.lck")));
    // A lock file restored beside a table would not lock it: another
    // station opens the table for itself alone.
    TSession Other;
    TDatabase Db(&Other);
    Db.SetDatabaseName(QStringLiteral("Andere"));
    Db.SetDirectory(DataDir());
    Db.Open();
    TTable Beleg(&Other);
    Beleg.SetDatabaseName(QStringLiteral("Andere"));
    Beleg.SetTableName(QStringLiteral("BELEG.DB"));
    Beleg.Exclusive = true;
    EXPECT_NO_THROW(Beleg.Open());
}

TEST_F(BackupTest, TheBackupDateReadsBackWithConfigparserAsTodaysShortDate)
{
    ASSERT_TRUE(Backup->RunBackup(Target()));
    const QByteArray Out = RunPython(QStringLiteral(R"(
import sys, configparser, datetime
ini = configparser.ConfigParser()
ini.read(sys.argv[1], encoding='cp1252')
print(ini['Backup']['Datum'] == datetime.date.today().strftime('%d.%m.%Y'), ini['ASSISTENT']['Gesetz0502'])
)"),
                                     {Target(QStringLiteral("_Version.ini"))});
    EXPECT_EQ(Out.trimmed(), "True 1");
}

TEST_F(BackupTest, OldBackupFilesThatLeftTheDataFolderGoAndForeignSubfoldersStay)
{
    ASSERT_TRUE(Backup->RunBackup(Target()));
    WriteFile(Target(QStringLiteral("Alt.txt")), "alt");
    WriteFile(Target(QStringLiteral("Labor1/Alt.ini")), "alt");
    WriteFile(Target(QStringLiteral("Fremd/x.txt")), "fremd");
    ASSERT_TRUE(Backup->RunAutoBackup(Target()));
    EXPECT_EQ(Backup->Notebook->currentWidget()->objectName(), QStringLiteral("BackupAuto"));
    EXPECT_FALSE(QFile::exists(Target(QStringLiteral("Alt.txt"))));
    EXPECT_FALSE(QFile::exists(Target(QStringLiteral("Labor1/Alt.ini"))));
    EXPECT_EQ(ReadAll(Target(QStringLiteral("Fremd/x.txt"))), "fremd");
}

// The original emptied any folder the user picked, such as the home folder.
TEST_F(BackupTest, AFolderThatHoldsFilesButNoBackupIsRefusedAndKeepsThem)
{
    WriteFile(Target(QStringLiteral("Brief.odt")), "Liebe Grüße");
    WriteFile(Target(QStringLiteral("_Version.ini")), "[ASSISTENT]\r\nGesetz0502=1\r\n");
    const auto Before = Snapshot(Target());
    EXPECT_FALSE(Backup->RunBackup(Target()));
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts()[0].contains(QStringLiteral("enthält keine Datensicherung")));
    EXPECT_EQ(Snapshot(Target()), Before);
    EXPECT_FALSE(Backup->Busy());
}

// The original skipped a failed copy silently and reported success.
TEST_F(BackupTest, ACopyThatFailsStopsTheBackupAndNamesTheFile)
{
    ASSERT_TRUE(Backup->RunBackup(Target()));
    // A table file of the data folder that the engine cannot read.
    WriteFile(DataDir() + QStringLiteral("/KAPUTT.DB"), QByteArray("SQLite format 3", 16) + QByteArray(4080, '\x5a'));
    EXPECT_FALSE(Backup->RunBackup(Target()));
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts()[0].startsWith(QStringLiteral("Die Datensicherung wurde abgebrochen.")));
    EXPECT_TRUE(MsgTexts()[0].contains(QStringLiteral("KAPUTT.DB")));
}

TEST_F(BackupTest, ARestorePutsBackTheTreeKeepsTheLockTableAndForeignSubfolders)
{
    ASSERT_TRUE(Backup->RunBackup(Target()));
    const QStringList Backed = DataFiles();
    WriteFile(DataDir() + QStringLiteral("/Notiz.txt"), "nachher");
    WriteFile(DataDir() + QStringLiteral("/Neu.txt"), "neu");
    WriteFile(DataDir() + QStringLiteral("/Labor1/Neu.ini"), "neu");
    WriteFile(DataDir() + QStringLiteral("/Fremd/y.txt"), "bleibt");
    TextTable(DataDir() + QStringLiteral("/Labor1"), QStringLiteral("LABART.DB"), false).Add(QStringLiteral("Neu"));
    const QByteArray Lock = ReadAll(DataDir() + QStringLiteral("/007Ex.db"));
    WriteFile(Target(QStringLiteral("007Ex.db")), "keine Tabelle");

    ASSERT_TRUE(Backup->RunRestore(Target())) << MsgTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Backup->windowTitle(), QStringLiteral("Daten zurücklesen von ") + Target());
    EXPECT_EQ(Backup->Notebook->currentWidget()->objectName(), QStringLiteral("Restore"));
    EXPECT_EQ(ReadAll(DataDir() + QStringLiteral("/Notiz.txt")), "vorher");
    EXPECT_FALSE(QFile::exists(DataDir() + QStringLiteral("/Neu.txt")));
    EXPECT_FALSE(QFile::exists(DataDir() + QStringLiteral("/Labor1/Neu.ini")));
    EXPECT_EQ(ReadAll(DataDir() + QStringLiteral("/Fremd/y.txt")), "bleibt");
    EXPECT_EQ(ReadAll(DataDir() + QStringLiteral("/007Ex.db")), Lock);
    EXPECT_EQ(TextTable(DataDir() + QStringLiteral("/Labor1"), QStringLiteral("LABART.DB"), false).Rows(),
              QStringList{QStringLiteral("Lab")});
    QStringList After = DataFiles();
    After.removeAll(QStringLiteral("Fremd/y.txt"));
    EXPECT_EQ(After, Backed);
}

// The original emptied the data folder before anything showed that the
// source was a usable backup.
TEST_F(BackupTest, ARestoreFromAFolderThatIsNoBackupChangesNothing)
{
    ASSERT_TRUE(Backup->RunBackup(Target()));
    struct Row {
        const char* Name;
        std::function<void()> Spoil;
    };
    const QByteArray Version = ReadAll(Target(QStringLiteral("_Version.ini")));
    const Row Rows[] = {
        {"no backup date", [&] { WriteFile(Target(QStringLiteral("_Version.ini")), "[ASSISTENT]\r\n"); }},
        {"a table it names missing", [&] {
             WriteFile(Target(QStringLiteral("_Version.ini")), Version);
             ASSERT_TRUE(QFile::remove(Target(QStringLiteral("BELEG.DB"))));
         }},
        {"a table of a subfolder it names missing", [&] {
             ASSERT_TRUE(QFile::remove(Target(QStringLiteral("Labor1/LABART.DB"))));
         }},
    };
    const auto Before = Snapshot(DataDir());
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        R.Spoil();
        TestResponder().Reset();
        EXPECT_FALSE(Backup->RunRestore(Target()));
        ASSERT_EQ(MsgTexts().size(), 1);
        EXPECT_TRUE(MsgTexts()[0].startsWith(QStringLiteral("Die Rücksicherung wurde abgebrochen.")));
        EXPECT_EQ(Snapshot(DataDir()), Before) << Differences(Snapshot(DataDir()), Before);
    }
}

// A backup of a folder without one of the listed tables was reported as
// made, and once the table check after its restore (or the mail box, or the
// check after an update) had created the table, the same backup was refused
// as incomplete. It restores any number of times, each time as its folder
// was.
TEST_F(BackupTest, ABackupOfAFolderThatLackedATableRestoresAgainAfterTheTableWasCreated)
{
    const QString Abrinfo = ResolvePathNoCase(DataDir() + QStringLiteral("/ABRINFO.DB"));
    ASSERT_TRUE(QFile::exists(Abrinfo));
    const QByteArray Tabelle = ReadAll(Abrinfo);
    ASSERT_TRUE(QFile::remove(Abrinfo));
    ASSERT_TRUE(Backup->RunBackup(Target())) << MsgTexts().join(QLatin1Char('|')).toStdString();
    for (int Restore = 1; Restore <= 2; ++Restore) {
        SCOPED_TRACE(Restore);
        TestResponder().Reset();
        WriteFile(DataDir() + QStringLiteral("/Notiz.txt"), "nachher");
        WriteFile(Abrinfo, Tabelle);  // created by the check, as after every restore
        ASSERT_TRUE(Backup->RunRestore(Target())) << MsgTexts().join(QLatin1Char('|')).toStdString();
        ExpectNothingAsked();
        EXPECT_EQ(ReadAll(DataDir() + QStringLiteral("/Notiz.txt")), "vorher");
        EXPECT_FALSE(QFile::exists(Abrinfo));
    }
}

// Backups made before backups named their tables hold no such list: they
// restore as they were made, a listed table they lack included.
TEST_F(BackupTest, ABackupThatNamesNoTablesStillRestores)
{
    ASSERT_TRUE(Backup->RunBackup(Target()));
    WriteFile(Target(QStringLiteral("_Version.ini")), "[Backup]\r\nDatum=01.02.2026\r\n");
    ASSERT_TRUE(QFile::remove(ResolvePathNoCase(Target(QStringLiteral("ABRINFO.DB")))));
    WriteFile(DataDir() + QStringLiteral("/Notiz.txt"), "nachher");
    ASSERT_TRUE(Backup->RunRestore(Target())) << MsgTexts().join(QLatin1Char('|')).toStdString();
    ExpectNothingAsked();
    EXPECT_EQ(ReadAll(DataDir() + QStringLiteral("/Notiz.txt")), "vorher");
    EXPECT_FALSE(QFile::exists(ResolvePathNoCase(DataDir() + QStringLiteral("/ABRINFO.DB"))));
    EXPECT_TRUE(QFile::exists(ResolvePathNoCase(DataDir() + QStringLiteral("/BELEG.DB"))));
}

TEST_F(BackupTest, ACopyFailingDuringTheRestoreLeavesTheDataFolderAsItWas)
{
    ASSERT_TRUE(Backup->RunBackup(Target()));
    WriteFile(DataDir() + QStringLiteral("/Notiz.txt"), "nachher");
    ASSERT_TRUE(QDir().mkpath(DataDir() + QStringLiteral("/Photos/~rst~Bild1.jpg/x")));
    const auto Before = Snapshot(DataDir());
    EXPECT_FALSE(Backup->RunRestore(Target()));
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts()[0].contains(QStringLiteral("Bild1.jpg")));
    EXPECT_EQ(Snapshot(DataDir()), Before) << Differences(Snapshot(DataDir()), Before);
}

TEST_F(BackupTest, ARenameThatFailsWhileTheCopiesGoIntoPlacePutsEveryOldFileBack)
{
    ASSERT_TRUE(Backup->RunBackup(Target()));
    WriteFile(DataDir() + QStringLiteral("/Photos/Bild2.jpg"), "neu");
    // The backup's "Notiz.txt" cannot take its name: a folder holds it.
    ASSERT_TRUE(QFile::remove(DataDir() + QStringLiteral("/Notiz.txt")));
    ASSERT_TRUE(QDir().mkpath(DataDir() + QStringLiteral("/Notiz.txt/x")));
    TextTable(DataDir() + QStringLiteral("/Labor1"), QStringLiteral("LABART.DB"), false).Add(QStringLiteral("Neu"));
    const auto Before = Snapshot(DataDir());
    EXPECT_FALSE(Backup->RunRestore(Target()));
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts()[0].contains(QStringLiteral("Notiz.txt")));
    // The tables went aside and back through the engine, which rewrites
    // their files; their rows and every other file are as before.
    const auto After = Snapshot(DataDir());
    EXPECT_EQ(After.keys(), Before.keys());
    for (const QString& File : Before.keys())
        if (!File.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive)) {
            EXPECT_EQ(After.value(File), Before.value(File)) << File.toStdString();
        }
    EXPECT_EQ(TextTable(DataDir() + QStringLiteral("/Labor1"), QStringLiteral("LABART.DB"), false).Rows(),
              (QStringList{QStringLiteral("Lab"), QStringLiteral("Neu")}));
}

TEST_F(BackupTest, ClosingTheWindowDuringACopyIsRefused)
{
    bool Closed = true, WasBusy = false;
    QTimer::singleShot(0, Backup.get(), [&] {
        WasBusy = Backup->Busy();
        Closed = Backup->close();
    });
    ASSERT_TRUE(Backup->RunBackup(Target()));
    EXPECT_TRUE(WasBusy);
    EXPECT_FALSE(Closed);
    EXPECT_TRUE(Backup->isVisible());
    EXPECT_TRUE(Backup->close());  // afterwards it closes
}

TEST_F(BackupTest, ABackupWhileAnotherStationWritesHoldsSoundTables)
{
    TextTable(DataDir(), QStringLiteral("Schreib.db"), true);
    ChildProcess Writer;
    ASSERT_TRUE(Writer.Start(QStringLiteral("BackupWriter"), {DataDir()}));
    ASSERT_TRUE(Writer.WaitForLine(QStringLiteral("writing"), 20000)) << Writer.StandardError().toStdString();
    ASSERT_TRUE(Backup->RunBackup(Target()));
    Writer.Kill();
    const QByteArray Out = RunPython(QStringLiteral(R"(
import sys, os, sqlite3
checked, bad = 0, []
for root, dirs, files in os.walk(sys.argv[1]):
    for f in files:
        path = os.path.join(root, f)
        with open(path, 'rb') as h:
            if h.read(16) != b'SQLite format 3\x00':
                continue
        c = sqlite3.connect('file:%s?mode=ro' % path, uri=True)
        # The engine's collations; plain order does for these tables, whose
        # keys are empty or ASCII.
        for name in ('QCI', 'QCS'):
            c.create_collation(name, lambda a, b: (a > b) - (a < b))
        if c.execute('PRAGMA integrity_check').fetchone()[0] != 'ok':
            bad.append(f)
        checked += 1
        c.close()
rows = sqlite3.connect(os.path.join(sys.argv[1], 'Schreib.db')).execute('select count(*) from data').fetchone()[0]
print(checked > 190, bad, rows > 0 and rows % 20 == 0)
)"),
                                     {Target()});
    EXPECT_EQ(Out.trimmed(), "True [] True");
}

// Pictures for a person to look at; nothing is compared.
TEST_F(BackupTest, SavesAPictureOfEachPage)
{
    const QString Folder = QCoreApplication::applicationDirPath() + QStringLiteral("/core_screens");
    ASSERT_TRUE(QDir().mkpath(Folder));
    Backup->StatusBar->showMessage(QStringLiteral("Kopiere: /daten/Daten/BELEG.DB"));
    Backup->ProgressBar->setValue(40);
    for (const QString& Page : {QStringLiteral("BackupAuto"), QStringLiteral("Backup"), QStringLiteral("Restore")}) {
        Backup->ShowPage(Page);
        EXPECT_TRUE(Backup->grab().save(Folder + QStringLiteral("/backup_") + Page + QStringLiteral(".png")));
    }
    std::cout << "Bilder in " << Folder.toStdString() << "\n";
}

namespace {

// A table file whose header says it is a table but whose pages are garbage.
void WriteDamagedTable(const QString& Path, qint64 Size)
{
    QByteArray Bytes("SQLite format 3", 16);
    Bytes += QByteArray(Size - Bytes.size(), '\x5a');
    WriteFile(Path, Bytes);
}

// The rows of every table file below the folder, hashed per file (the file
// bytes differ between copies that hold the same rows). Tables only.
QMap<QString, QString> TableContents(const QString& Folder)
{
    const QByteArray Out = RunPython(QStringLiteral(R"(
import sys, os, sqlite3, hashlib
for root, dirs, files in os.walk(sys.argv[1]):
    for f in sorted(files):
        path = os.path.join(root, f)
        with open(path, 'rb') as h:
            if h.read(16) != b'SQLite format 3\x00':
                continue
        c = sqlite3.connect('file:%s?mode=ro' % path, uri=True)
        for name in ('QCI', 'QCS'):
            c.create_collation(name, lambda a, b: (a > b) - (a < b))
        try:
            rows = repr(c.execute('select * from data order by rowid').fetchall())
        except Exception as e:
            rows = 'FEHLER ' + str(e)
        c.close()
        print(os.path.relpath(path, sys.argv[1]) + '\t' + hashlib.sha1(rows.encode()).hexdigest())
)"),
                                     {Folder});
    QMap<QString, QString> Contents;
    for (const QByteArray& Line : Out.split('\n'))
        if (Line.contains('\t'))
            Contents[QString::fromUtf8(Line.split('\t')[0])] = QString::fromUtf8(Line.split('\t')[1]);
    return Contents;
}

// Runs one backup or restore of the data folder and says "fertig".
QUORBEL_CHILD_ENTRY(BackupRunner)
{
    TDatenSicherung Sicherung(Args.value(1));
    const bool Ok = Args.value(0) == QLatin1String("backup") ? Sicherung.Backup(Args.value(2))
                                                             : Sicherung.Restore(Args.value(2));
    ChildSay(Ok ? QStringLiteral("fertig") : QStringLiteral("Fehler: ") + Sicherung.Fehler);
    return 0;
}

}  // namespace

// The original emptied the backup folder first: a backup that failed half-way
// left no backup at all.
TEST_F(BackupTest, ABackupThatFailsHalfWayLeavesThePreviousBackupWhole)
{
    ASSERT_TRUE(Backup->RunBackup(Target()));
    const auto Before = Snapshot(Target());
    WriteDamagedTable(DataDir() + QStringLiteral("/ZZKAPUTT.DB"), 8192);
    WriteFile(DataDir() + QStringLiteral("/Notiz.txt"), "nachher");
    EXPECT_FALSE(Backup->RunBackup(Target()));
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts()[0].contains(QStringLiteral("ZZKAPUTT.DB")));
    EXPECT_EQ(Snapshot(Target()), Before) << Differences(Snapshot(Target()), Before);
    const QStringList Beside = QDir(Tree.Path(QString())).entryList({QStringLiteral("Sicherung*")}, QDir::AllEntries);
    EXPECT_EQ(Beside, QStringList{QStringLiteral("Sicherung")});
}

TEST_F(BackupTest, ADamagedBackupIsRefusedWithAClearMessageBeforeAnythingChanges)
{
    ASSERT_TRUE(Backup->RunBackup(Target()));
    WriteFile(DataDir() + QStringLiteral("/Notiz.txt"), "nachher");
    const auto Before = Snapshot(DataDir());
    const QString Beleg = Target(QStringLiteral("BELEG.DB"));
    const QByteArray Sound = ReadAll(Beleg);
    struct Row {
        const char* Name;
        QByteArray Content;
    };
    QByteArray Torn = Sound;
    for (qsizetype i = 4096; i < Torn.size(); ++i)
        Torn[i] = '\x5a';
    const Row Rows[] = {
        {"cut short", Sound.left(Sound.size() / 2)},
        {"pages overwritten", Torn},
        {"no table at all", QByteArray(8192, '\0')},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        TestResponder().Reset();
        WriteFile(Beleg, R.Content);
        EXPECT_FALSE(Backup->RunRestore(Target()));
        ASSERT_EQ(MsgTexts().size(), 1);
        EXPECT_TRUE(MsgTexts()[0].contains(QStringLiteral("Die Datensicherung ist beschädigt"))) << MsgTexts()[0].toStdString();
        EXPECT_TRUE(MsgTexts()[0].contains(QStringLiteral("BELEG.DB")));
        EXPECT_EQ(Snapshot(DataDir()), Before) << Differences(Snapshot(DataDir()), Before);
    }
}

TEST_F(BackupTest, ARestoreCutBeforeItsJournalWasCompleteIsUndone)
{
    WriteFile(DataDir() + QStringLiteral("/~rst~Notiz.txt"), "halb");
    WriteFile(DataDir() + QStringLiteral("/Labor1/~rst~Auftrag.ini"), "halb");
    WriteFile(DataDir() + QStringLiteral("/") + TDatenSicherung::JournalName() + QStringLiteral(".Xy12Ab"), "N\tF\t");
    TDatenSicherung Sicherung(DataDir());
    ASSERT_TRUE(Sicherung.FinishInterruptedRestore()) << Sicherung.Fehler.toStdString();
    EXPECT_FALSE(QFile::exists(DataDir() + QStringLiteral("/~rst~Notiz.txt")));
    EXPECT_FALSE(QFile::exists(DataDir() + QStringLiteral("/Labor1/~rst~Auftrag.ini")));
    EXPECT_EQ(ReadAll(DataDir() + QStringLiteral("/Notiz.txt")), "vorher");
    EXPECT_EQ(QDir(DataDir()).entryList({TDatenSicherung::JournalName() + QLatin1Char('*')}, QDir::Files),
              QStringList());
}

// Killed at random moments, a backup leaves either the previous backup or the
// new one whole once the next backup has looked at the folder.
TEST_F(BackupTest, ABackupKilledAtAnyMomentLeavesOneWholeBackup)
{
    ASSERT_TRUE(Backup->RunBackup(Target()));
    const QStringList Expected = DataFiles();
    QElapsedTimer Clock;
    Clock.start();
    {
        ChildProcess Full;
        ASSERT_TRUE(Full.Start(QStringLiteral("BackupRunner"), {QStringLiteral("backup"), DataDir(), Target()}));
        ASSERT_EQ(Full.ReadLine(120000), QStringLiteral("fertig")) << Full.StandardError().toStdString();
    }
    const int Duration = static_cast<int>(Clock.elapsed());
    std::mt19937 Random(4711);
    // Up to 25 kills; on a busy machine at least 10, within about a minute.
    QElapsedTimer Budget;
    Budget.start();
    for (int Kill = 0; Kill < 25 && (Kill < 10 || Budget.elapsed() < 60000); ++Kill) {
        SCOPED_TRACE(Kill);
        ChildProcess Runner;
        ASSERT_TRUE(Runner.Start(QStringLiteral("BackupRunner"), {QStringLiteral("backup"), DataDir(), Target()}));
        QThread::msleep(std::uniform_int_distribution<int>(0, Duration)(Random));
        Runner.Kill();
        TDatenSicherung::RecoverBackupFolder(Target());
        ASSERT_TRUE(TDatenSicherung::IsBackupFolder(Target()));
        QStringList Held = Snapshot(Target()).keys();
        Held.removeIf([](const QString& F) { return F.endsWith(QLatin1String("-journal")); });
        EXPECT_EQ(Held, Expected) << Differences(Snapshot(Target()), Snapshot(DataDir()));
    }
}

// Killed at random moments, a restore leaves after the next start every table
// of the data folder as it was before or every one as the backup holds it,
// and the lock table untouched.
TEST_F(BackupTest, ARestoreKilledAtAnyMomentIsWholeOrUndoneAfterTheNextStart)
{
    const QStringList Changed{QStringLiteral("T1.DB"), QStringLiteral("T2.DB"), QStringLiteral("T3.DB")};
    for (const QString& Name : Changed)
        TextTable(DataDir(), Name, true).Add(QStringLiteral("alt"));
    ASSERT_TRUE(Backup->RunBackup(Target()));
    const auto Backed = TableContents(Target());
    auto Change = [&] {
        for (const QString& Name : Changed)
            TextTable(DataDir(), Name, false).Add(QStringLiteral("neu"));
    };
    auto TablesOnly = [](QMap<QString, QString> Contents) {
        Contents.remove(QStringLiteral("007Ex.db"));
        return Contents;
    };
    Change();
    const QByteArray Lock = ReadAll(DataDir() + QStringLiteral("/007Ex.db"));
    QElapsedTimer Clock;
    Clock.start();
    {
        ChildProcess Full;
        ASSERT_TRUE(Full.Start(QStringLiteral("BackupRunner"), {QStringLiteral("restore"), DataDir(), Target()}));
        ASSERT_EQ(Full.ReadLine(120000), QStringLiteral("fertig")) << Full.StandardError().toStdString();
    }
    const int Duration = static_cast<int>(Clock.elapsed());
    ASSERT_EQ(TablesOnly(TableContents(DataDir())), TablesOnly(Backed));
    std::mt19937 Random(815);
    int Old = 0, New = 0;
    // Up to 25 kills; on a busy machine at least 10, within about a minute.
    QElapsedTimer Budget;
    Budget.start();
    for (int Kill = 0; Kill < 25 && (Kill < 10 || Budget.elapsed() < 60000); ++Kill) {
        SCOPED_TRACE(Kill);
        Change();
        const auto Before = TablesOnly(TableContents(DataDir()));
        ChildProcess Runner;
        ASSERT_TRUE(Runner.Start(QStringLiteral("BackupRunner"), {QStringLiteral("restore"), DataDir(), Target()}));
        QThread::msleep(std::uniform_int_distribution<int>(0, Duration)(Random));
        Runner.Kill();
        TDatenSicherung Start(DataDir());
        ASSERT_TRUE(Start.FinishInterruptedRestore()) << Start.Fehler.toStdString();
        const auto After = TablesOnly(TableContents(DataDir()));
        if (After == Before)
            ++Old;
        else if (After == TablesOnly(Backed))
            ++New;
        else
            ADD_FAILURE() << "mixed tables";
        EXPECT_EQ(ReadAll(DataDir() + QStringLiteral("/007Ex.db")), Lock);
        const QStringList Left = QDir(DataDir()).entryList({QStringLiteral("~rst~*")}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(Left.isEmpty()) << Left.join(QLatin1Char(' ')).toStdString();
    }
    std::cout << "Rücksicherungen: " << Old << " vorher, " << New << " zurückgelesen\n";
}

namespace {
qint64 FolderSize(const QString& Folder)
{
    qint64 Size = 0;
    QDirIterator It(Folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (It.hasNext())
        Size += QFileInfo(It.next()).size();
    return Size;
}
}  // namespace

// Followed, a link to the data folder itself nested copies of the folder in
// the backup until the paths grew too long (and the backup still counted as
// made); one to the folder above never ended. Links are left out and named.
TEST_F(BackupTest, LinksToTheDataFolderItselfAndAboveItAreLeftOutSoTheBackupEnds)
{
    const QStringList Expected = DataFiles();
    ASSERT_TRUE(QFile::link(DataDir(), DataDir() + QStringLiteral("/Selbst")));
    ASSERT_TRUE(QFile::link(DataDir() + QStringLiteral("/Notiz.txt"), DataDir() + QStringLiteral("/Photos/Notiz.lnk")));
    ASSERT_TRUE(Backup->RunBackup(Target())) << MsgTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(Snapshot(Target()).keys(), Expected);
    ASSERT_FALSE(QFileInfo::exists(Target(QStringLiteral("Selbst"))));

    // Relative, as a user would make it: it leads above the data folder,
    // where the backup folder itself lies.
    ASSERT_TRUE(QFile::link(QStringLiteral(".."), DataDir() + QStringLiteral("/Oben")));
    TestResponder().Reset();
    QElapsedTimer Clock;
    Clock.start();
    ASSERT_TRUE(Backup->RunBackup(Target())) << MsgTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_LT(Clock.elapsed(), 60000);
    EXPECT_EQ(Snapshot(Target()).keys(), Expected);
    EXPECT_LE(FolderSize(Target()), FolderSize(DataDir()) + 4096);
    ASSERT_EQ(MsgTexts().size(), 1);
    const QString Text = MsgTexts()[0];
    EXPECT_TRUE(Text.startsWith(QStringLiteral("Verknüpfungen werden nicht mitkopiert."))) << Text.toStdString();
    for (const char* Link : {"Selbst", "Oben", "Photos/Notiz.lnk"})
        EXPECT_TRUE(Text.contains(QDir::toNativeSeparators(QString::fromLatin1(Link)))) << Link;

    // The restore takes the backup back and leaves the links as they are.
    WriteFile(DataDir() + QStringLiteral("/Notiz.txt"), "nachher");
    TestResponder().Reset();
    ASSERT_TRUE(Backup->RunRestore(Target())) << MsgTexts().join(QLatin1Char('|')).toStdString();
    ExpectNothingAsked();
    EXPECT_EQ(ReadAll(DataDir() + QStringLiteral("/Notiz.txt")), "vorher");
    for (const char* Link : {"Selbst", "Oben", "Photos/Notiz.lnk"})
        EXPECT_TRUE(QFileInfo(DataDir() + QLatin1Char('/') + QLatin1String(Link)).isSymLink()) << Link;
    EXPECT_EQ(DataFiles(), Expected);
}

// A table the backup held as a link counted as present, was left out of the
// copy as a link, and the restore then deleted the data folder's own table
// and reported success.
TEST_F(BackupTest, ATableTheBackupHoldsAsALinkOrAFolderIsRefusedBeforeAnythingMoves)
{
    ASSERT_TRUE(Backup->RunBackup(Target()));
    const QString Outside = Tree.Path(QStringLiteral("Draussen"));
    ASSERT_TRUE(QDir().mkpath(Outside));
    WriteFile(DataDir() + QStringLiteral("/Notiz.txt"), "nachher");
    const auto Before = Snapshot(DataDir());
    struct Row {
        const char* Name;
        const char* Table;  // in the backup
        bool Folder;        // a folder of the table's name, else a link to a sound copy
    } Rows[] = {
        {"a listed table as a link", "BELEG.DB", false},
        {"a listed table as a folder", "ADRESSEN.DB", true},
        {"another table of the data folder as a link", "Labor1/LABART.DB", false},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        const QString InBackup = Target(QString::fromLatin1(R.Table));
        const QString Kept = Outside + QLatin1Char('/') + QFileInfo(InBackup).fileName();
        ASSERT_TRUE(QFile::rename(InBackup, Kept));
        if (R.Folder)
            ASSERT_TRUE(QDir().mkpath(InBackup));
        else
            ASSERT_TRUE(QFile::link(Kept, InBackup));
        TestResponder().Reset();
        EXPECT_FALSE(Backup->RunRestore(Target()));
        ASSERT_EQ(MsgTexts().size(), 1);
        EXPECT_TRUE(MsgTexts()[0].contains(QFileInfo(InBackup).fileName())) << MsgTexts()[0].toStdString();
        EXPECT_TRUE(MsgTexts()[0].contains(QStringLiteral("Es wurde nichts zurückgelesen"))) << MsgTexts()[0].toStdString();
        EXPECT_EQ(Snapshot(DataDir()), Before) << Differences(Snapshot(DataDir()), Before);
        ASSERT_TRUE(R.Folder ? QDir(InBackup).removeRecursively() : QFile::remove(InBackup));
        ASSERT_TRUE(QFile::rename(Kept, InBackup));
    }
    // Whole again, the backup goes back.
    TestResponder().Reset();
    ASSERT_TRUE(Backup->RunRestore(Target())) << MsgTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ReadAll(DataDir() + QStringLiteral("/Notiz.txt")), "vorher");
}

// A backup folder with a link in it (put there by hand) is restored without
// the link; a sub-folder of the data folder that is a link is never written
// through, so nothing lands outside the data folder.
TEST_F(BackupTest, ARestoreNeitherCopiesALinkNorWritesThroughOne)
{
    ASSERT_TRUE(Backup->RunBackup(Target()));
    const QString Outside = Tree.Path(QStringLiteral("Draussen"));
    WriteFile(Outside + QStringLiteral("/Fremd.txt"), "fremd");
    ASSERT_TRUE(QFile::link(Outside, Target(QStringLiteral("Draussen"))));
    TestResponder().Reset();
    ASSERT_TRUE(Backup->RunRestore(Target())) << MsgTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(DataDir() + QStringLiteral("/Draussen")));
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts()[0].contains(QStringLiteral("Draussen")));

    // "Labor1" of the data folder now leads outside it.
    ASSERT_TRUE(QDir(DataDir() + QStringLiteral("/Labor1")).removeRecursively());
    ASSERT_TRUE(QFile::link(Outside, DataDir() + QStringLiteral("/Labor1")));
    const auto Before = Snapshot(Outside);
    const auto DataBefore = Snapshot(DataDir());
    TestResponder().Reset();
    EXPECT_FALSE(Backup->RunRestore(Target()));
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts()[0].contains(QStringLiteral("Verknüpfung"))) << MsgTexts()[0].toStdString();
    EXPECT_EQ(Snapshot(Outside), Before) << Differences(Snapshot(Outside), Before);
    EXPECT_EQ(Snapshot(DataDir()), DataBefore) << Differences(Snapshot(DataDir()), DataBefore);
}

namespace {
qint64 FolderBytes(const QString& Folder)
{
    qint64 Bytes = 0;
    QDirIterator It(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        It.next();
        Bytes += It.fileInfo().size();
    }
    return Bytes;
}
}  // namespace

// A stick or a share mounted as the backup folder: the backup was staged
// beside it, on the parent file system, and the rename of the mount point
// failed. Now it is written on the medium and replaces the older backup
// there; nothing is written beside the folder.
TEST_F(BackupTest, ABackupToTheRootOfAMediumReplacesTheOlderOneThere)
{
    QString Why;
    const auto Medium = TestMount::Tmpfs(Tree.Path(QStringLiteral("Sicherung")), 4 * FolderBytes(DataDir()) + (4 << 20),
                                         false, Why);
    if (!Medium)
        GTEST_SKIP() << Why.toStdString();
    const QStringList Expected = DataFiles();
    ASSERT_TRUE(Backup->RunBackup(Target())) << MsgTexts().join(QLatin1Char('|')).toStdString();
    WriteFile(DataDir() + QStringLiteral("/Notiz.txt"), "nachher");
    ASSERT_TRUE(Backup->RunBackup(Target())) << MsgTexts().join(QLatin1Char('|')).toStdString();
    ExpectNothingAsked();
    EXPECT_EQ(Snapshot(Target()).keys(), Expected) << Differences(Snapshot(Target()), Snapshot(DataDir()));
    EXPECT_EQ(ReadAll(Target(QStringLiteral("Notiz.txt"))), "nachher");
    EXPECT_EQ(QDir(Tree.Path(QString())).entryList({QStringLiteral("Sicherung*")}, QDir::AllEntries | QDir::Hidden),
              QStringList{QStringLiteral("Sicherung")});
    WriteFile(DataDir() + QStringLiteral("/Notiz.txt"), "danach");
    ASSERT_TRUE(Backup->RunRestore(Target())) << MsgTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ReadAll(DataDir() + QStringLiteral("/Notiz.txt")), "nachher");
}

// A medium with room for one backup but not for a second beside it: the new
// backup fails naming the medium as full (the message named a table of the
// data folder), and the older backup on it stays whole.
TEST_F(BackupTest, ABackupToAFullMediumIsNamedAsFullAndKeepsTheOlderBackup)
{
    const qint64 Data = FolderBytes(DataDir());
    QString Why;
    const auto Medium = TestMount::Tmpfs(Tree.Path(QStringLiteral("Sicherung")), Data + Data / 2, false, Why);
    if (!Medium)
        GTEST_SKIP() << Why.toStdString();
    ASSERT_TRUE(Backup->RunBackup(Target())) << MsgTexts().join(QLatin1Char('|')).toStdString();
    const auto Before = Snapshot(Target());
    WriteFile(DataDir() + QStringLiteral("/Notiz.txt"), "nachher");
    EXPECT_FALSE(Backup->RunBackup(Target()));
    ASSERT_EQ(MsgTexts().size(), 1);
    const QString Text = MsgTexts()[0];
    EXPECT_TRUE(Text.contains(QStringLiteral("ist voll"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QDir::toNativeSeparators(Tree.Path(QStringLiteral("Sicherung"))) + QStringLiteral(": ")))
        << Text.toStdString();
    EXPECT_FALSE(Text.contains(DataDir())) << Text.toStdString();
    EXPECT_EQ(Snapshot(Target()), Before) << Differences(Snapshot(Target()), Before);
    EXPECT_EQ(ReadAll(Target(QStringLiteral("Notiz.txt"))), "vorher");
}
