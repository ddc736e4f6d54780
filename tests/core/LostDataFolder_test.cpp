// The data folder goes away while the program runs (a share drops, the
// folder is moved): the user learns which folder is gone and can still end.
#include "tests/programsupport/PlanScreenFixture.h"

#include "plan/PlanSitzung.h"
#include "plan/TfrmGzs.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TQuery.h"
#include "platform/engine/TTable.h"
#include "tests/core/TestMount.h"
#include "tests/support/MsgScript.h"

#include <QDir>
#include <iostream>
#include <functional>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString Gone(const QString& Folder)
{
    return QStringLiteral("Der Datenordner ") + QDir::toNativeSeparators(Folder) +
           QStringLiteral(" ist nicht mehr erreichbar");
}

// The engine's message for what the step did; empty when it went through.
QString Fehler(const std::function<void()>& Schritt)
{
    try {
        Schritt();
    } catch (const EDatabaseError& E) {
        return QString::fromUtf8(E.what());
    }
    return QString();
}

// Opens the table afresh through the database's alias.
void NeuOeffnen(TSession& Session, const QString& Db, const QString& Tabelle)
{
    TTable Neu(&Session);
    Neu.SetDatabaseName(Db);
    Neu.SetTableName(Tabelle);
    Neu.Open();
}

}  // namespace

// "&Ende" with unsaved changes asked whether to save; Yes and No each failed
// on the vanished folder with "schreibgeschützt" or "nicht gefunden", and the
// screen stayed open, so the program could not be ended at all. Nothing can
// be stored there, so nothing is asked now.
TEST_F(PlanScreenTest, ADataFolderGoneWhileThePlanIsOpenIsNamedAndTheScreenStillEnds)
{
    TfrmGzs& F = CreateForm();
    AppendFormBooking(QStringLiteral("Erika Muster"), QStringLiteral("Brücke"));
    const QString Daten = DataDir();
    const QString Weg = Daten + QStringLiteral("_weg");
    // Nothing can be stored into the vanished folder: nothing is asked.
    const char* Answers[] = {"none"};
    for (const char* Answer : Answers) {
        SCOPED_TRACE(Answer);
        TestResponder().Reset();
        bool Offen = false;
        QTimer::singleShot(0, &F, [&] {
            F.Aktivieren();
            BegruendungTippen(*F.Sitzung);
            ASSERT_TRUE(QDir().rename(Daten, Weg));
            F.btnCancel->click();
            Offen = F.isVisible();
            if (Offen) {
                // The former screen refused; give the folder back to end the run.
                QDir().rename(Weg, Daten);
                F.Sitzung->StandMerken();
                F.btnCancel->click();
            }
        });
        F.ShowModal();
        if (!QFileInfo::exists(Daten)) {
            ASSERT_TRUE(QDir().rename(Weg, Daten));
        }
        EXPECT_FALSE(Offen);
        const QStringList Shown = MsgTexts();
        EXPECT_EQ(Shown.filter(Gone(Daten)).size(), 1) << Shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(Shown.filter(QStringLiteral("schreibgeschützt")).isEmpty());
        EXPECT_TRUE(Shown.filter(QStringLiteral("nicht gefunden")).isEmpty());
    }
}

// The engine's own words for the two ways the folder shows as gone: a table
// opened afresh, and a write to a table that was open when the folder moved.
TEST_F(HostTest, TheEngineNamesAVanishedFolderForANewTableAndForAWriteToAnOpenOne)
{
    PrepareDataFolder();
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Verloren"));
    Db.SetDirectory(DataDir());
    TTable Offen(&Session);
    Offen.SetDatabaseName(QStringLiteral("Verloren"));
    Offen.SetTableName(QStringLiteral("ZFARBEN.DB"));
    Offen.Open();
    const QString Weg = DataDir() + QStringLiteral("_weg");
    ASSERT_TRUE(QDir().rename(DataDir(), Weg));
    const std::pair<const char*, std::function<void()>> Rows[] = {
        {"a table opened afresh",
         [&] { NeuOeffnen(Session, QStringLiteral("Verloren"), QStringLiteral("BUCHUNG.DB")); }},
        {"a row posted to an open table",
         [&] {
             Offen.Append();
             Offen.FieldByName(QStringLiteral("Farbe")).SetAsString(QStringLiteral("A3"));
             Offen.Post();
         }},
    };
    for (const auto& [Row, Schritt] : Rows) {
        SCOPED_TRACE(Row);
        const QString Text = Fehler(Schritt);
        EXPECT_TRUE(Text.startsWith(Gone(DataDir()))) << Text.toStdString();
    }
    if (Offen.State() == dsInsert)
        Offen.Cancel();
    Offen.Close();
    ASSERT_TRUE(QDir().rename(Weg, DataDir()));
}

// A share that drops leaves its mount point: an empty folder under the data
// folder's name. The engine said "Tabelle GZSEXPORT.DB nicht gefunden." or
// "… kann nicht geöffnet werden (14)" and the user searched the table; it
// names the folder that no longer holds the data, for a table opened afresh
// and for a query, and a folder where no table was ever opened keeps the
// plain "nicht gefunden".
TEST_F(HostTest, AnEmptyFolderLeftWhereTheDataWasIsNamedAsTheLostDataFolder)
{
    PrepareDataFolder();
    const QString Anderswo = DataDir() + QStringLiteral("_weg");
    const QString Freigabe = Tree.Path(QStringLiteral("Freigabe"));
    struct Fall {
        const char* Name;
        // Puts an empty folder where the data was; false: the test cannot.
        std::function<bool(QString& Ordner, std::unique_ptr<TestMount>& Mount)> Vorher, Wegnehmen;
    };
    const Fall Faelle[] = {
        {"another folder put in its place",
         [&](QString& Ordner, std::unique_ptr<TestMount>&) {
             Ordner = DataDir();
             return true;
         },
         [&](QString& Ordner, std::unique_ptr<TestMount>&) {
             return QDir().rename(Ordner, Anderswo) && QDir().mkpath(Ordner);
         }},
        {"a share dropped from its mount point",
         [&](QString& Ordner, std::unique_ptr<TestMount>& Mount) {
             QString Warum;
             Ordner = Freigabe;
             Mount = TestMount::Bind(DataDir(), Freigabe, Warum);
             if (!Mount)
                 std::cout << "skipped: " << Warum.toStdString() << std::endl;
             return Mount != nullptr;
         },
         [&](QString&, std::unique_ptr<TestMount>& Mount) {
             Mount.reset();
             return true;
         }},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        QString Ordner;
        std::unique_ptr<TestMount> Mount;
        if (!F.Vorher(Ordner, Mount))
            continue;
        TSession Session;
        TDatabase Db(&Session);
        Db.SetDatabaseName(QStringLiteral("Verloren"));
        Db.SetDirectory(Ordner);
        {
            TTable Offen(&Session);
            Offen.SetDatabaseName(QStringLiteral("Verloren"));
            Offen.SetTableName(QStringLiteral("ZFARBEN.DB"));
            Offen.Open();
            ASSERT_TRUE(F.Wegnehmen(Ordner, Mount));
            ASSERT_TRUE(QDir(Ordner).isEmpty());
            const std::pair<const char*, std::function<void()>> Schritte[] = {
                {"a table opened afresh",
                 [&] { NeuOeffnen(Session, QStringLiteral("Verloren"), QStringLiteral("GZSEXPORT.DB")); }},
                {"a query",
                 [&] {
                     TQuery Q(&Session);
                     Q.SetDatabaseName(QStringLiteral("Verloren"));
                     Q.SQL = QStringList{QStringLiteral("SELECT * FROM \"GZSSPANNE.DB\"")};
                     Q.Open();
                 }},
            };
            for (const auto& [Schritt, Tun] : Schritte) {
                SCOPED_TRACE(Schritt);
                const QString Text = Fehler(Tun);
                EXPECT_TRUE(Text.startsWith(QStringLiteral("Der Datenordner ") + QDir::toNativeSeparators(Ordner) +
                                            QStringLiteral(" enthält die Daten nicht mehr")))
                    << Text.toStdString();
            }
        }
        Db.Close();
        if (QFileInfo::exists(Anderswo)) {
            ASSERT_TRUE(QDir(DataDir()).removeRecursively());
            ASSERT_TRUE(QDir().rename(Anderswo, DataDir()));
        }
    }
    // An empty folder no table was ever read from is no lost data folder.
    const QString Leer = Tree.Path(QStringLiteral("Leer"));
    ASSERT_TRUE(QDir().mkpath(Leer));
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Leer"));
    Db.SetDirectory(Leer);
    EXPECT_EQ(Fehler([&] { NeuOeffnen(Session, QStringLiteral("Leer"), QStringLiteral("GZSEXPORT.DB")); }),
              QStringLiteral("Tabelle GZSEXPORT.DB nicht gefunden."));
}

// The share drops while the plan screen is open and leaves its mount point
// empty under the data folder's name: at the screen's end the host saves,
// maintains and backs up nothing into that empty folder, and says once which
// folder no longer holds the data.
TEST_F(HostTest, ThePlanScreensEndWritesNothingIntoAnEmptyFolderLeftWhereTheDataWas)
{
    PrepareDataFolder();
    RecordingHost& H = CreateHost({});
    QString Failed;
    H.OpenTables(Failed);
    ASSERT_TRUE(Failed.isEmpty()) << Failed.toStdString();
    const QString Daten = DataDir();
    const QString Weg = Daten + QStringLiteral("_weg");
    H.WhilePlanScreenShows = [&] { ASSERT_TRUE(QDir().rename(Daten, Weg) && QDir().mkpath(Daten)); };
    H.Calls.clear();
    TestResponder().Reset();
    H.ZeigeGZS();
    EXPECT_EQ(H.Calls, QStringList{"ShowPlanScreen"});
    EXPECT_TRUE(QDir(Daten).isEmpty()) << QDir(Daten).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    const QStringList Texte = MsgTexts();
    ASSERT_EQ(Texte.size(), 1) << Texte.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Texte[0].contains(QDir::toNativeSeparators(Daten))) << Texte[0].toStdString();
    H.Calls.clear();
    ASSERT_TRUE(QDir(Daten).removeRecursively() && QDir().rename(Weg, Daten));
}
