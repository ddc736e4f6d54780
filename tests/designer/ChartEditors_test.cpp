#include "tests/designer/DesignerDrive.h"
#include "tools/designer/editors/ChartEditors.h"
#include "tools/designer/editors/Editors.h"
#include "tools/designer/editors/Verbs.h"

#include "lib/kalvorutil/chart/GZSAnsicht.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/Zschema.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/os/Roots.h"

#include <QtDesigner/QDesignerPropertyEditorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QExtensionManager>

#include <QDir>
#include <QFileDialog>
#include <QTreeWidget>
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

namespace {

// The value text of a row of Designer's property editor showing Control.
QString ShownValue(QWidget* Control, const char* Name)
{
    QDesignerPropertyEditorInterface* Editor = Core()->propertyEditor();
    Editor->setObject(Control);
    auto* Tree = Editor->findChild<QTreeWidget*>();
    const QList<QTreeWidgetItem*> Rows =
        Tree ? Tree->findItems(QString::fromLatin1(Name), Qt::MatchExactly | Qt::MatchRecursive, 0) : QList<QTreeWidgetItem*>();
    const QString Text = Rows.isEmpty() ? QStringLiteral("(no row)") : Rows.first()->text(1);
    Editor->setObject(nullptr);
    return Text;
}

}  // namespace

// In Designer's property editor the chart picture shows which picture was
// chosen through the context menu: the table's name with ".BMP" in square
// brackets, "[Bitmap]" before one was chosen. The form keeps the folder and
// table the picture named.
TEST(ChartEditors, ThePictureChosenInDesignerShowsAsItsTableWithBMPInThePropertyEditor)
{
    QTemporaryDir Dir;
    const QString Datei = Dir.filePath(QStringLiteral("gzsdefault.bmp"));
    QImage Bild(40, 30, QImage::Format_RGB32);
    Bild.fill(Qt::darkCyan);
    ASSERT_TRUE(Bild.save(Datei, "BMP"));
    for (const char* ClassName : {"TZahnSchema", "TZahnschemaPhoto"}) {
        SCOPED_TRACE(ClassName);
        QDesignerFormWindowInterface* Form = OpenForm(
            FormHead + QStringLiteral("  <widget class=\"%1\" name=\"ctl\"/>\n </widget>\n</ui>\n").arg(ClassName));
        QWidget* Control = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
        ASSERT_NE(Control, nullptr);
        auto* Sheet = qt_extension<QDesignerPropertySheetExtension*>(Core()->extensionManager(), Control);
        ASSERT_NE(Sheet, nullptr);
        const int Row = Sheet->indexOf(QStringLiteral("Zahnkranz"));
        ASSERT_GE(Row, 0);
        EXPECT_TRUE(Sheet->isVisible(Row));
        EXPECT_EQ(ShownValue(Control, "Zahnkranz"), "[Bitmap]");
        WhenShownFromPlugin<QFileDialog>([&Datei](QFileDialog& D) {
            D.selectFile(Datei);
            QMetaObject::invokeMethod(&D, "accept");
        });
        RunVerb(Control, Verbs::Zahnschema);
        EXPECT_EQ(ShownValue(Control, "Zahnkranz"), "[gzsdefault.BMP]");
        const QString Saved = Form->contents();
        Form->close();
        EXPECT_TRUE(Saved.contains(QLatin1String("<string>gzsdefault.DB</string>"))) << Saved.toStdString();
        // The schematic chart keeps its picture's name, to show it again
        // when the form is opened (a test of its own); the photographic one
        // reads its picture only when active.
        EXPECT_EQ(Saved.contains(QLatin1String("Zahnkranz")), QByteArray(ClassName) == "TZahnSchema")
            << Saved.toStdString();
    }
}
