#include "tools/designer/editors/ChartEditors.h"
#include "tools/designer/editors/Editors.h"

#include "lib/kalvorutil/chart/GZSAnsicht.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/Zschema.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/os/Roots.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace DesignTime;

TEST(ChartEditors, ChosenPictureSetsFolderAndTable)
{
    QTemporaryDir Root;
    ASSERT_TRUE(QDir(Root.path()).mkpath("Praxis/Daten"));
    const QString Folder = QDir::toNativeSeparators(Root.filePath("Praxis/Daten"));
    const TZahnschemaChoice Choice = ZahnschemaFromFile(Root.filePath("Praxis/Daten/gzsdefault.bmp"));
    EXPECT_EQ(Choice.DataBaseName, Folder);
    EXPECT_FALSE(Choice.DataBaseName.endsWith(QDir::separator()));
    EXPECT_EQ(Choice.TableName, "gzsdefault.DB");
    EXPECT_EQ(ZahnkranzText(Choice.TableName), "[gzsdefault.BMP]");
    EXPECT_EQ(ZahnkranzText(""), "[Bitmap]");
    // The charts take both values as Qt properties, so Designer's cursor can
    // write them.
    std::unique_ptr<QWidget> Charts[] = {std::make_unique<TZahnSchema>(), std::make_unique<TZahnschemaPhoto>(),
                                         std::make_unique<TGZSAnsicht>()};
    for (auto& Chart : Charts) {
        WriteDirect(Chart.get(), "DataBaseName", Choice.DataBaseName);
        WriteDirect(Chart.get(), "TableName", Choice.TableName);
        EXPECT_EQ(Chart->property("DataBaseName").toString(), Folder);
        EXPECT_EQ(Chart->property("TableName").toString(), "gzsdefault.DB");
    }
    EXPECT_EQ(static_cast<TZahnSchema*>(Charts[0].get())->TableName, "gzsdefault.DB");
}

TEST(ChartEditors, TableListOfAFolderHasTheParadoxTablesWithExtensions)
{
    QTemporaryDir Dir;
    TSession Session;
    TDatabase& Database = Session.OpenDatabase(Dir.path());
    TFieldDefs Fields;
    Fields.Add("Nr", ftInteger);
    Database.CreateTable("ZAHN.DB", Fields, {});
    Database.CreateTable("anders.DB", Fields, {});
    QFile Other(Dir.filePath("notiz.txt"));
    ASSERT_TRUE(Other.open(QIODevice::WriteOnly));
    Other.close();
    EXPECT_EQ(TableNameValues(Session, Dir.path()), (QStringList{"anders.DB", "ZAHN.DB"}));
}

// Designer runs from its own folder, which is no program folder: the lists
// of databases and tables showed nothing under "Daruze" there.
TEST(ChartEditors, DaruzeIsTheProgramsDataFolderAlsoWhenDesignerRunsFromItsOwnFolder)
{
    QTemporaryDir Programm;
    ASSERT_TRUE(Programm.isValid());
    struct Restore {
        ~Restore() { SetProgramDir(QString()); }
    } Restored;
    SetProgramDir(Programm.path());
    const QString Gebaut = QStringLiteral(QUORBEL_PROGRAM_FILE).section(QLatin1Char('/'), 0, -2);
    const QString Erwartet = QDir(Gebaut).exists("Daten") ? Gebaut + "/Daten" : Gebaut + "/data/Daten";
    EXPECT_EQ(QDir::cleanPath(DesignerDatenPfad()), QDir::cleanPath(Erwartet));

    // A program folder named by the setting keeps its own data folder.
    QFile Ini(Programm.filePath("Daruze.ini"));
    ASSERT_TRUE(Ini.open(QIODevice::WriteOnly));
    Ini.write("[Vorgaben]\r\nDatenPfad=/srv/praxis/Daten\r\n");
    Ini.close();
    EXPECT_EQ(DesignerDatenPfad(), "/srv/praxis/Daten");
}
