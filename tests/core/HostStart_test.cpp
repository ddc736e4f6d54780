// The host window's first activation on a temporary data folder.
#include "tests/programsupport/HostFixture.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/TIniFile.h"
#include "repair/TdlgPdxRepair.h"
#include "tests/support/MsgScript.h"

#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
const QString CR(QChar(13));

class HostStartTest : public HostTest {
protected:
    // A table of the data folder, opened on its own session.
    struct DataTable {
        TSession Session;
        TDatabase Db{&Session};
        TTable Table{&Session};
        DataTable(const QString& Folder, const QString& Name)
        {
            Db.SetDatabaseName(QStringLiteral("Daruze"));
            Db.SetDirectory(Folder);
            Table.SetDatabaseName(QStringLiteral("Daruze"));
            Table.SetTableName(Name);
            Table.Open();
        }
        int Int(const char* Field) const { return Table.FieldByName(QLatin1String(Field)).AsInteger(); }
    };
};
}  // namespace

TEST_F(HostStartTest, ANormalStartOpensTheTablesAndShowsThePlanScreen)
{
    PrepareDataFolder();
    RecordingHost& H = CreateHost();
    H.FormActivate();
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "OpenTables", "ShowPlanScreen", "SaveBooking(0)", "End(0)"}));
    EXPECT_TRUE(H.tblZugriff.Active());
    EXPECT_TRUE(H.tblBTZeilen.Active());
    EXPECT_EQ(H.tblBTZeilen.FieldCount(), 26);
    ExpectNothingAsked();
    H.FormActivate();   // only once
    EXPECT_EQ(H.Calls.size(), 5);
}

TEST_F(HostStartTest, AnInstalledUpdateIsCheckedOnceThenTheMarkerGoes)
{
    PrepareDataFolder();
    const QString Marker = Tree.ProgramDir() + QStringLiteral("/UPDATE.TMP");
    WriteFileBytes(Marker, "x");
    RecordingHost& H = CreateHost();
    H.FormActivate();
    EXPECT_EQ(H.Calls, QStringList({"CheckAndReopenDatabase", "RepairUnattended", "OpenTables", "RunUpdateAssistants",
                                    "OpenTables", "ShowPlanScreen", "SaveBooking(0)", "End(0)"}));
    EXPECT_FALSE(QFile::exists(Marker));
    ExpectBeep(TBeepKind::Warning);
    // The unattended check's own messages follow.
    EXPECT_EQ(MsgTexts(), QStringList({QStringLiteral("Sie haben ein Update eingelesen !") + CR +
                                      QStringLiteral("Ich werde jetzt die Datenbank überprüfen !"),
                                      QStringLiteral("Alle Benutzer in einem Netzwerk müssen das Programm verlassen haben !\r"
                                                     "Bitte die Enter Taste drücken um fortzufahren."),
                                      QStringLiteral("Die Überprüfung der Tabellen ist abgeschlossen")}));
    EXPECT_FALSE(H.UnattendedCheck);
}

TEST_F(HostStartTest, ATableThatFailsIsRecreatedAndTheStartGoesOn)
{
    PrepareDataFolder();
    {
        TSession Session;
        TDatabase Db(&Session);
        Db.SetDatabaseName(QStringLiteral("X"));
        Db.SetDirectory(DataDir());
        Db.DeleteTable(QStringLiteral("TERBESCH.DB"));
    }
    RecordingHost& H = CreateHost();
    H.FormActivate();
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "OpenTables failed TerBesch.db", "CheckAndReopenDatabase",
                                    "RepairUnattended", "OpenTables", "ShowPlanScreen", "SaveBooking(0)", "End(0)"}));
    EXPECT_EQ(MsgTexts(), QStringList({QStringLiteral("Fehler in der Datenbank beim Öffnen einer Tabelle!") + CR + CR +
                                      QStringLiteral("TerBesch.db") + CR + CR +
                                      QStringLiteral("Die Datenbank wird nun überprüft."),
                                      QStringLiteral("Alle Benutzer in einem Netzwerk müssen das Programm verlassen haben !\r"
                                                     "Bitte die Enter Taste drücken um fortzufahren."),
                                      QStringLiteral("Die Überprüfung der Tabellen ist abgeschlossen")}));
    EXPECT_TRUE(H.tblTerBesch.Active());
}

TEST_F(HostStartTest, ACheckThatRaisesAsksAndEitherAnswerEnds)
{
    for (const char* Answer : {"Yes", "No"}) {
        SCOPED_TRACE(Answer);
        TdlgPdxRepair::RestartRequested = false;
        PrepareDataFolder();
        WriteFileBytes(Tree.ProgramDir() + QStringLiteral("/UPDATE.TMP"), "x");
        RecordingHost& H = CreateHost();
        H.FailRepair = true;
        ExpectQuestion(QLatin1String(Answer));
        H.FormActivate();
        EXPECT_EQ(H.ExitCode, 1);
        EXPECT_FALSE(H.Calls.contains(QStringLiteral("ShowPlanScreen")));
        EXPECT_EQ(MsgTexts().last(), QStringLiteral("Bei der Prüfung der Datenbank ist ein Fehler aufgetreten!") + CR +
                                         CR + QStringLiteral("Tabelle beschädigt.") + CR + CR +
                                         QStringLiteral("Soll das Programm jetzt beendet werden?"));
        EXPECT_EQ(TdlgPdxRepair::RestartRequested, QLatin1String(Answer) == QLatin1String("No"));
        Host.reset();
        TestResponder().Reset();
    }
}

TEST_F(HostStartTest, TheParameterRecordsOfAFreshFolder)
{
    PrepareDataFolder();
    CreateHost().FormActivate();
    Host.reset();
    DataTable Param(DataDir(), QStringLiteral("DPARAM.DB"));
    EXPECT_EQ(Param.Table.RecordCount(), 1);
    EXPECT_TRUE(Param.Table.FieldByName(QStringLiteral("Festkosten")).AsBoolean());
    DataTable Param2(DataDir(), QStringLiteral("DPARAM2.DB"));
    ASSERT_EQ(Param2.Table.RecordCount(), 1);
    const std::pair<const char*, int> Expected[] = {
        {"Nummer", 1}, {"NeuePatantSummen", 1}, {"GleicheZeilenSort", 1}, {"KostaufMitDiff", 0},
        {"KostaufMitEM", 1}, {"KostaufMitRabatt", 0}, {"KostaufZeigen", 0}, {"MatabfrageZeigen", 1},
        {"EmInBeleg", 1}, {"VEmitPreis", 0}, {"UseNeueReports", 1}, {"KPAbdingung", 0}, {"KPREFAuto", 0},
        {"ArbArtAuto", 0}, {"VorgabePlanungNr", 0}, {"HKPFormular", 0}, {"PatEinblenden", 0}};
    for (const auto& [Field, Value] : Expected)
        EXPECT_EQ(Param2.Int(Field), Value) << Field;
    EXPECT_EQ(Param2.Table.FieldByName(QStringLiteral("Slogan")).AsString(),
              QStringLiteral("Damit ein Lächeln ein Leben lang hält."));
    EXPECT_TRUE(MatabfrageZeigen);
}

TEST_F(HostStartTest, TheParameterIniSeedsTheRecord)
{
    PrepareDataFolder();
    RecordingHost& H = CreateHost();
    WriteIni(IniFileName(3), {QStringLiteral("[Vorgaben]"), QStringLiteral("NeuePatantSummen=0"),
                              QStringLiteral("VorgabePlanungNr=42"), QStringLiteral("MatabfrageZeigen=0"),
                              QStringLiteral("Slogan=Gut beraten.")});
    H.FormActivate();
    Host.reset();
    DataTable Param2(DataDir(), QStringLiteral("DPARAM2.DB"));
    EXPECT_EQ(Param2.Int("NeuePatantSummen"), 0);
    EXPECT_EQ(Param2.Int("VorgabePlanungNr"), 42);
    EXPECT_EQ(Param2.Table.FieldByName(QStringLiteral("Slogan")).AsString(), QStringLiteral("Gut beraten."));
    EXPECT_FALSE(MatabfrageZeigen);
}

TEST_F(HostStartTest, PlanNumberAndFindingsDefaultsAreResetAtStart)
{
    const std::pair<int, int> Cases[] = {{150, 0}, {99, 99}, {100, 0}};
    for (const auto& [Stored, After] : Cases) {
        SCOPED_TRACE(Stored);
        PrepareDataFolder();
        {
            DataTable Param2(DataDir(), QStringLiteral("DPARAM2.DB"));
            Param2.Table.Append();
            Param2.Table.FieldByName(QStringLiteral("Nummer")).SetAsInteger(1);
            Param2.Table.FieldByName(QStringLiteral("VorgabePlanungNr")).SetAsInteger(Stored);
            Param2.Table.FieldByName(QStringLiteral("BefundVorgabe")).SetAsInteger(3);
            Param2.Table.FieldByName(QStringLiteral("KPREFAuto")).SetAsInteger(1);
            Param2.Table.Post();
        }
        CreateHost().FormActivate();
        Host.reset();
        DataTable Param2(DataDir(), QStringLiteral("DPARAM2.DB"));
        EXPECT_EQ(Param2.Table.RecordCount(), 1);
        EXPECT_EQ(Param2.Int("VorgabePlanungNr"), After);
        EXPECT_EQ(Param2.Int("BefundVorgabe"), 0);
        EXPECT_EQ(Param2.Int("KPREFAuto"), 0);
        Param2.Table.Delete();
    }
}

TEST_F(HostStartTest, ADataMaintenancePackageRunsTheAssistantAndQuits)
{
    PrepareDataFolder();
    const QString Package = Tree.Path(QStringLiteral("paket.dpj"));
    WriteFileBytes(Package, "x");
    RecordingHost& H = CreateHost({Package});
    H.FormActivate();
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "OpenTables", "RunDataMaintenance", "DatenAssi", "End(0)"}));
    EXPECT_TRUE(H.ImportAtAssistant);
    EXPECT_FALSE(H.MaintenancePending);
    EXPECT_TRUE(H.MaintenanceFile.isEmpty());
}

TEST_F(HostStartTest, DebugInCapitalsShowsTheHostWindowWithoutThePlanScreen)
{
    PrepareDataFolder();
    RecordingHost& H = CreateHost({QStringLiteral("DEBUG")});
    EXPECT_TRUE(H.isVisible());
    EXPECT_TRUE(H.btnGZS->isVisible());
    H.FormActivate();
    EXPECT_FALSE(H.Calls.contains(QStringLiteral("ShowPlanScreen")));
    EXPECT_EQ(H.ExitCode, -1);
    Host.reset();

    RecordingHost& Lower = CreateHost({QStringLiteral("debug")});
    EXPECT_TRUE(Lower.isVisible());
    Lower.FormActivate();
    EXPECT_TRUE(Lower.Calls.contains(QStringLiteral("ShowPlanScreen")));
}

TEST_F(HostStartTest, TheStatutoryAssistantsAbortEndsTheProgram)
{
    PrepareDataFolder();
    WriteVersion(DataDir(), {QStringLiteral("[ASSISTENT]"), QStringLiteral("Gesetz0502=1")});
    RecordingHost& H = CreateHost();
    H.Assi2Result = mrAbort;
    H.FormActivate();
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "UpdateAssi2", "End(1)"}));
}

TEST_F(HostStartTest, ACheckAfterAFailedTableThatRaisesAlsoEnds)
{
    PrepareDataFolder();
    RecordingHost& H = CreateHost();
    H.FailCatalogModule = true;
    H.FailRepair = true;
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Soll das Programm jetzt beendet werden?"));
    H.FormActivate();
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "OpenTables failed Zusatzmodule", "CheckAndReopenDatabase",
                                    "RepairUnattended", "End(1)"}));
    EXPECT_TRUE(TdlgPdxRepair::RestartRequested);
}

TEST_F(HostStartTest, APlanScreenThatCannotBePreparedIsToldAndTheProgramEnds)
{
    PrepareDataFolder();
    RecordingHost& H = CreateHost();
    H.FailHandoverBooking = true;
    H.FormActivate();
    EXPECT_FALSE(H.Calls.contains(QStringLiteral("ShowPlanScreen")));
    EXPECT_EQ(H.ExitCode, 0);
    ASSERT_FALSE(MsgTexts().isEmpty());
    EXPECT_TRUE(MsgTexts().last().startsWith(
        QStringLiteral("Das Programm konnte nicht initialisiert werden. Der Fehler lautet:") + CR + CR));
    EXPECT_TRUE(MsgTexts().last().endsWith(CR + CR + QStringLiteral("Das Programm wird jetzt beendet!")));
}

TEST_F(HostStartTest, ALockTableCreatedAtStartIsHeldForTheRun)
{
    PrepareDataFolder();
    {
        TSession Session;
        TDatabase Db(&Session);
        Db.SetDatabaseName(QStringLiteral("X"));
        Db.SetDirectory(DataDir());
        Db.DeleteTable(QStringLiteral("007Ex.db"));
    }
    RecordingHost& H = CreateHost();
    H.FormActivate();
    EXPECT_EQ(H.ExitCode, 0);
    EXPECT_TRUE(H.tblZugriff.Active());
    EXPECT_FALSE(H.tblZugriff.Exclusive);
}
