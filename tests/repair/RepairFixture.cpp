/*
 * Builds a data folder for each repair test and drives the repair window on it. SetUp opens one
 * database for the host, creates the schema's tables in it and opens the lock table there.
 * OpenDialog then puts the window on a second database object of the same session and records what
 * it reports. Pick fills the window's selection through its own controls, while FillArticles and
 * Rows write and read table contents without the window.
 */
#include "tests/repair/RepairFixture.h"

#include "core/CreateDB.h"
#include "core/StartupChecks.h"
#include "core/TExclusiveAccess.h"

#include <QDir>
#include <QListWidget>
#include <QStatusBar>

void RepairTest::SetUp()
{
    TempTreeTest::SetUp();
    // The settings are global, so TearDown puts this copy back once the test is done with its own
    // paths.
    SavedSettings = Settings;
    Settings.ProgramPath = Tree.ProgramDir();
    Settings.DatenPfad = Tree.DataDir();
    Settings.MehrLaborModus = false;
    CatalogTables.reset();
    ASSERT_TRUE(QDir().mkpath(Tree.DataDir()));
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Tree.DataDir());
    Db.Open();
    CreateMissingTables(Db);
    tblZugriff.SetDatabaseName(QStringLiteral("Daruze"));
    tblZugriff.SetTableName(LockTableName);
    CreateLockTable(tblZugriff);
    tblZugriff.Open();
    Repair.SetParams({QStringLiteral("Path=") + Tree.DataDir()});
}

void RepairTest::TearDown()
{
    // The window goes first: it was built on Repair and holds a pointer to tblZugriff, both closed
    // below.
    Dlg.reset();
    tblZugriff.Close();
    Repair.Close();
    Db.Close();
    CatalogTables.reset();
    Settings = SavedSettings;
}

void RepairTest::OpenDialog()
{
    Dlg = std::make_unique<TdlgPdxRepair>(Repair);
    Dlg->LockTable = &tblZugriff;
    Dlg->EndApplication = [this] { ++ProgramEnds; };
    Dlg->AskSupportPassword = [this] {
        ++SupportAsked;
        return SupportAnswer;
    };
    // Empty texts are dropped, so clearing the bar leaves no entry and the last entry is a real
    // message.
    QObject::connect(Dlg->sb, &QStatusBar::messageChanged, [this](const QString& Text) {
        if (!Text.isEmpty())
            StatusLines << Text;
    });
}

void RepairTest::Pick(const QStringList& Tables)
{
    for (const QString& Name : Tables) {
        const QList<QListWidgetItem*> Found = Dlg->SrcList->findItems(Name, Qt::MatchExactly);
        ASSERT_EQ(Found.size(), 1) << Name.toStdString();
        Dlg->SrcList->clearSelection();
        Found[0]->setSelected(true);
        Dlg->IncludeBtnClick();
    }
}

QStringList RepairTest::Entries(const QListWidget* List) const
{
    QStringList Names;
    for (int i = 0; i < List->count(); ++i)
        Names << List->item(i)->text();
    return Names;
}

void RepairTest::FillArticles(const QString& Folder, int Count)
{
    // A session of its own keeps this alias and table apart from the fixture's Session.
    TSession Own;
    TDatabase Target(&Own);
    Target.SetDatabaseName(QStringLiteral("Fill"));
    Target.SetDirectory(Folder);
    TTable Artikel(&Own);
    Artikel.SetDatabaseName(QStringLiteral("Fill"));
    Artikel.SetTableName(QStringLiteral("ARTIKEL.DB"));
    Artikel.Open();
    for (int i = 1; i <= Count; ++i) {
        Artikel.Append();
        Artikel.FieldByName(QStringLiteral("Liste")).SetAsInteger(0);
        Artikel.FieldByName(QStringLiteral("Nummer")).SetAsString(QString::number(i));
        Artikel.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Krone Nr. %1").arg(i));
        // 300 letters of filler per row, 'b' for row 1 and 'a' for row 26, so that the rows take
        // up real space in the file.
        Artikel.FieldByName(QStringLiteral("Zusatz")).SetAsString(QString(300, QChar(u'a' + i % 26)));
        Artikel.Post();
    }
    Artikel.Close();
}

QStringList RepairTest::Rows(const QString& TableName)
{
    TTable Table(&Session);
    Table.SetDatabaseName(QStringLiteral("Daruze"));
    Table.SetTableName(TableName);
    Table.Open();
    QStringList Result;
    for (Table.First(); !Table.Eof(); Table.Next()) {
        QStringList Values;
        for (int i = 0; i < Table.FieldCount(); ++i)
            Values << Table.Fields(i).AsString();
        Result << Values.join(QLatin1Char('|'));
    }
    Table.Close();
    return Result;
}
