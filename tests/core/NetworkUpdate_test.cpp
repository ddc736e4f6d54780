// The search for a newer update program next to a data path on a network
// share, the version stamp it compares, and the catalogue table list.
#include "core/StartupChecks.h"

#include "core/_InitBDE_.h"
#include "lib/jximports/system/MessageDlg.h"
#include "tests/programsupport/SettingsFixture.h"
#include "tests/support/MsgScript.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The message box text separates its lines with a bare carriage return, and the test compares the
// text exactly, so the expected string is built with this character and not with a line feed.
const QString CR(QChar(13));

TEST(VersionStamp, EachPartBecomesTwoDigitsAndALongerPartStaysWhole)
{
    const struct {
        const char* Version;
        const char* Stamp;
    } Cases[] = {
        {"7.0.3.5", "07000305"},
        {"7.10.0.12", "07100012"},
        {"7.0.123.5", "070012305"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Version);
        EXPECT_EQ(VersionStampOf(QString::fromLatin1(c.Version)), QString::fromLatin1(c.Stamp));
    }
    // The update tests below take this stamp as their baseline: Update07000305.exe stands for the
    // program's own version there. A new program version means going through those file names as
    // well.
    EXPECT_EQ(VersionStamp(), QStringLiteral("07000305"));  // the program is 7.0.3.5
}

TEST(CatalogTableList, IsAbsentUntilBuiltAndThenHoldsTheCatalogueTablesInOrder)
{
    const QStringList Expected{QStringLiteral("ARTIKEL"),   QStringLiteral("ARTREF"),     QStringLiteral("GZSAUSBLEND"),
                               QStringLiteral("GZSJUMBO"),  QStringLiteral("GZSJUMZEIL"), QStringLiteral("GZSGRNOT"),
                               QStringLiteral("GZSJUMSYM"), QStringLiteral("GZSKOTR"),    QStringLiteral("GZSGRUPPE"),
                               QStringLiteral("GZSMATGRU"), QStringLiteral("GZSMATVOR")};
    // The list is global, so it is emptied first; the test then does not depend on what ran before
    // it.
    CatalogTables.reset();
    BuildCatalogTableList();
    ASSERT_TRUE(CatalogTables.has_value());
    EXPECT_EQ(*CatalogTables, Expected);
    // The foreign entry shows that a second build replaces the list: appending or skipping the
    // build would leave FREMD in it.
    CatalogTables->append(QStringLiteral("FREMD"));
    BuildCatalogTableList();
    EXPECT_EQ(*CatalogTables, Expected);
    CatalogTables.reset();
}

// A share "netz" holding the data folder "netz/daten"; the probe calls
// everything below "netz" a network file system.
class NetworkUpdate : public SettingsTest {
protected:
    // The base SetUp has to run first because Share() and the folders below are paths in Tree.
    void SetUp() override
    {
        SettingsTest::SetUp();
        QDir().mkpath(Share() + QStringLiteral("/daten"));
        QDir().mkpath(Tree.Path(QStringLiteral("lokal/daten")));
        SetNetworkFileSystemProbe([this](const QString& Path) { return Path.startsWith(Share()); });
    }
    void TearDown() override
    {
        // The probe holds a pointer to this fixture, so it is taken out before the fixture goes
        // away.
        SetNetworkFileSystemProbe({});
        SettingsTest::TearDown();
    }

    QString Share() const { return Tree.Path(QStringLiteral("netz")); }
    QString Marker() const { return Tree.Path(QStringLiteral("gestartet")); }

    // The path goes into the ini exactly as given, which lets tests try a trailing separator or a
    // bare folder name.
    void SetDataPath(const QString& DataPath)
    {
        WriteIni(SiteIni(), {QStringLiteral("[Vorgaben]"), QStringLiteral("Datenpfad=") + DataPath});
    }

    // An update program that leaves a marker when anything runs it.
    void PutUpdate(const QString& Folder, const QString& Name)
    {
        const QString Path = Folder + QLatin1Char('/') + Name;
        WriteFileBytes(Path, "#!/bin/sh\ntouch '" + Marker().toUtf8() + "'\n");
        // Without the execute right an attempt to start the file would fail and leave no marker,
        // and the test for "nothing is started" would prove nothing.
        QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// The box once offered to install the update now while nothing was started;
// it names the file to start by hand instead and asks nothing.
TEST_F(NetworkUpdate, ANewerUpdateIsToldWithWhereItLiesAndNothingIsStarted)
{
    SetDataPath(Share() + QStringLiteral("/daten"));
    // The program's own version lies beside the newer one, so the message also has to pick the
    // right file of the two.
    PutUpdate(Share(), QStringLiteral("Update07000305.exe"));
    PutUpdate(Share(), QStringLiteral("Update07000400.exe"));
    // False tells the caller to break off the program start; true lets it go on.
    EXPECT_FALSE(CheckNetworkUpdate());
    const QList<MsgRequest>& Log = MsgLog();
    // The log holds the warning beep first and then the box. The assertion stops the test here if
    // an entry is missing, before Log[1] is read.
    ASSERT_EQ(Log.size(), 2);
    EXPECT_EQ(Log[0].Beep, TBeepKind::Warning);
    EXPECT_EQ(Log[1].Caption, QStringLiteral("Information"));
    EXPECT_EQ(Log[1].ButtonValues(), QList<int>{msgOk});
    const QString Update = QDir::toNativeSeparators(Share() + QStringLiteral("/Update07000400.exe"));
    EXPECT_EQ(Log[1].Text,
              QStringLiteral("ACHTUNG!!!") + CR + CR +
                  QStringLiteral("Kalvor-Quorbel hat im Netzwerk eine neuere Version gefunden,") + CR +
                  QStringLiteral("als die, die zur Zeit auf diesem Arbeitsplatz installiert ist!") + CR + CR +
                  QStringLiteral("Das Update liegt hier:") + CR + Update + CR + CR +
                  QStringLiteral("Bitte starten Sie das Update von dort von Hand und") + CR +
                  QStringLiteral("danach das Programm erneut.") + CR + CR +
                  QStringLiteral("Der Programmstart wird jetzt abgebrochen!") + CR + CR +
                  QStringLiteral("Hinweis: Liegen mehrere kumulative Updates im Netzwerk vor,") + CR +
                  QStringLiteral("so wird beim nächsten Programmstart das nächste gemeldet."));
    EXPECT_FALSE(Log[1].Text.contains(QStringLiteral("einzuspielen")));
    // A started program would run on its own; give it time to leave its marker.
    EXPECT_FALSE(WaitUntil([this] { return QFile::exists(Marker()); }, 2000));
}

// The stamp in the file name is compared with 07000305: 07000204 and 06091299 are below it,
// 07000400 and 07010000 above. Upper and lower case do not matter, but the name needs the Update
// prefix, a stamp and the exe ending.
TEST_F(NetworkUpdate, WhichUpdatesCountAsNewer)
{
    const struct {
        const char* Row;
        QStringList Files;
        bool Newer;
    } Cases[] = {
        {"own version only", {QStringLiteral("Update07000305.exe")}, false},
        {"older only", {QStringLiteral("Update07000204.exe"), QStringLiteral("Update06091299.exe")}, false},
        {"newer in any case", {QStringLiteral("UPDATE07000400.EXE")}, true},
        {"newer among older", {QStringLiteral("update06000000.exe"), QStringLiteral("Update07010000.exe")}, true},
        {"no stamp in the name", {QStringLiteral("Update.exe"), QStringLiteral("UpdateNeu.exe")}, false},
        {"not an update", {QStringLiteral("Setup07000400.exe"), QStringLiteral("Update07000400.txt")}, false},
        {"nothing there", {}, false},
    };
    SetDataPath(Share() + QStringLiteral("/daten"));
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Row);
        // Clears the previous row's messages, so the count at the end of the loop belongs to this
        // row alone.
        TestResponder().Reset();
        // Files of the row before would count as updates too. Only files are listed, so the folder
        // "daten" stays in place.
        for (const QString& Old : QDir(Share()).entryList(QDir::Files))
            QFile::remove(Share() + QLatin1Char('/') + Old);
        for (const QString& File : c.Files)
            PutUpdate(Share(), File);
        EXPECT_EQ(CheckNetworkUpdate(), !c.Newer);
        // MsgTexts holds the box but not the beep, hence one entry where the full log has two.
        EXPECT_EQ(MsgTexts().size(), c.Newer ? 1 : 0);
    }
}

TEST_F(NetworkUpdate, ALocalDataFolderIsNeverSearched)
{
    // The update is newer and lies in the right place, so only the probe's answer can keep it from
    // being reported.
    PutUpdate(Tree.Path(QStringLiteral("lokal")), QStringLiteral("Update07000400.exe"));
    SetDataPath(Tree.Path(QStringLiteral("lokal/daten")));
    QStringList Asked;
    // Replaces the fixture's probe with one that notes each path it is asked about and calls them
    // all local.
    SetNetworkFileSystemProbe([&](const QString& Path) {
        Asked << Path;
        return false;
    });
    EXPECT_TRUE(CheckNetworkUpdate());
    ExpectNothingAsked();
    // Exactly one question is expected, for the parent of the data path with its separator kept:
    // "lokal/daten" becomes "lokal/".
    EXPECT_EQ(Asked, QStringList{Tree.Path(QStringLiteral("lokal/"))});
}

TEST_F(NetworkUpdate, NoSiteIniOrNoDataPathMeansNoCheck)
{
    // A newer update is present for all three calls, so each true comes from the missing or
    // unusable data path.
    PutUpdate(Share(), QStringLiteral("Update07000400.exe"));
    EXPECT_TRUE(CheckNetworkUpdate());  // no Daruze.ini at all
    WriteIni(SiteIni(), {QStringLiteral("[Vorgaben]")});
    EXPECT_TRUE(CheckNetworkUpdate());
    // Without a separator there is no parent folder to derive from the path.
    SetDataPath(QStringLiteral("daten"));  // no folder part
    EXPECT_TRUE(CheckNetworkUpdate());
    ExpectNothingAsked();
}

TEST_F(NetworkUpdate, ADataPathWithATrailingSeparatorLooksInItsParent)
{
    // Cutting at the last separator alone would give "netz/daten", where no update lies. Finding
    // the one in "netz" shows that the trailing separator is not taken for the end of the parent.
    SetDataPath(Share() + QStringLiteral("/daten/"));
    PutUpdate(Share(), QStringLiteral("Update07000400.exe"));
    EXPECT_FALSE(CheckNetworkUpdate());
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts()[0].contains(QDir::toNativeSeparators(Share() + QStringLiteral("/Update07000400.exe"))));
}

}  // namespace
