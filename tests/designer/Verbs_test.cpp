// The verbs that act on a widget without a dialog of their own, and the
// small list dialogs.
#include "tools/designer/editors/Editors.h"
#include "tools/designer/editors/OutlookBarEditor.h"
#include "tools/designer/editors/PanelsEditor.h"
#include "tools/designer/editors/Verbs.h"

#include "lib/jximports/controls/JXOutlookBar.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/Zschema.h"
#include "platform/imaging/TBitmap.h"
#include "lib/jximports/controls/JXOutlookPage.h"
#include "lib/jximports/controls/JXStatusBar.h"
#include "lib/jximports/controls/JXTabPages.h"
#include "lib/jximports/controls/JXTabSet.h"
#include "platform/help/HelpContext.h"
#include "platform/os/Exception.h"
#include "tests/designer/DialogDriver.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include "lib/jximports/controls/JXOutlookBtn.h"
#include <gtest/gtest.h>

using namespace DesignTime;

namespace {

// The working folder for one test.
class TWorkingFolder {
public:
    // Old is initialised before the body runs, so it holds the folder that was current until then.
    // Declare the object after the QTemporaryDir it points to: it is then destroyed first, and the
    // process has left the folder before the folder is removed.
    explicit TWorkingFolder(const QString& Path) : Old(QDir::currentPath()) { QDir::setCurrent(Path); }
    ~TWorkingFolder() { QDir::setCurrent(Old); }

private:
    QString Old;
};

}  // namespace

TEST(DesignerVerbs, HelpContextFromTheMapSetsEverySelectedControl)
{
    QTemporaryDir Dir;
    QFile Project(Dir.filePath("Probe.hpj"));
    ASSERT_TRUE(Project.open(QIODevice::WriteOnly));
    Project.write("[MAP]\nIDH_MAIN = 12 ; Hauptfenster\n");
    // Closing writes the buffered text to disk. The editor opens the file by itself and would
    // otherwise find it empty.
    Project.close();
    TWorkingFolder Working(Dir.path());
    QWidget A, B;
    QStringList Offered;
    // Has to be arranged before the editor is started, because the call returns only after the
    // dialog is closed. The lambda collects the entries offered and then accepts the first one.
    WhenShown<QDialog>([&Offered](QDialog& D) {
        auto* Box = D.findChild<QComboBox*>();
        for (int I = 0; I < Box->count(); ++I)
            Offered << Box->itemText(I);
        Box->setCurrentIndex(0);
        D.accept();
    });
    EXPECT_TRUE(RunHelpContextEditor(nullptr, {&A, &B}, WriteDirect));
    // An entry is the number padded to five digits, two spaces and the topic name: 12 becomes
    // "00012  IDH_MAIN". The text behind the semicolon does not appear.
    EXPECT_EQ(Offered, QStringList{"00012  IDH_MAIN"});
    EXPECT_EQ(HelpContextOf(&A), 12);
    EXPECT_EQ(HelpContextOf(&B), 12);
    // Typed text that is no number leaves the value.
    WhenShown<QDialog>([](QDialog& D) {
        D.findChild<QComboBox*>()->setCurrentText("keine Zahl");
        D.accept();
    });
    // The result is false here although the dialog was accepted: it tells whether a value was
    // written, not how the dialog was closed.
    EXPECT_FALSE(RunHelpContextEditor(nullptr, {&A}, WriteDirect));
    EXPECT_EQ(HelpContextOf(&A), 12);
}

// Without a help project the editor used to offer an empty list, as if the
// project had no topics; the designer reports the file error instead.
TEST(DesignerVerbs, HelpContextWithoutAHelpProjectReportsTheFileError)
{
    // Two empty folders: one becomes the working folder, the other the help project folder, so a
    // help project is found in neither place.
    QTemporaryDir Working, HelpFolder;
    TWorkingFolder InWorking(Working.path());
    // The help project folder is a setting that outlives this test, so the old value is kept and
    // put back at the end.
    const QString Before = HelpProjectFolder();
    SetHelpProjectFolder(HelpFolder.path());
    struct {
        const char* Row;
        bool WithProjectFile;
    } Cases[] = {{"neither help project nor project file", false}, {"creating the help project declined", true}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Row);
        if (Case.WithProjectFile) {
            QFile Project(Working.filePath("CMakeLists.txt"));
            ASSERT_TRUE(Project.open(QIODevice::WriteOnly));
            // With a project file present the editor asks about a help project of the same base
            // name. "No" declines it, and the file error has to follow all the same.
            ExpectQuestion("No", "CMakeLists.HPJ could not be found.");
        }
        bool ListShown = false;
        // A timer of 0 ms fires as soon as an event loop runs, which is the case once a dialog is
        // open. It then notes the dialog and rejects it, so a list that appears by mistake fails
        // the test and does not block it.
        QTimer Guard;
        Guard.setSingleShot(true);
        QObject::connect(&Guard, &QTimer::timeout, [&ListShown] {
            for (QWidget* W : QApplication::topLevelWidgets())
                if (auto* D = qobject_cast<QDialog*>(W); D && D->isVisible()) {
                    ListShown = true;
                    D->reject();
                }
        });
        Guard.start(0);
        QWidget A;
        // A value other than 0, so that a reset to the default would be noticed as well as a wrong
        // topic.
        SetHelpContext(&A, 7);
        try {
            RunHelpContextEditor(nullptr, {&A}, WriteDirect);
            // Reached only if the editor returns without throwing.
            ADD_FAILURE() << "no file error";
        } catch (const EFOpenError& E) {
            // The message names the search pattern in the working folder, "*.hpj", not the name of
            // a single file.
            EXPECT_EQ(E.Message(), QStringLiteral("Die Datei %1 kann nicht geöffnet werden.")
                                       .arg(QDir::toNativeSeparators(QDir(Working.path()).filePath("*.hpj"))));
        }
        Guard.stop();
        EXPECT_FALSE(ListShown);
        EXPECT_EQ(HelpContextOf(&A), 7);
        // Declining must not leave a newly created help project behind.
        EXPECT_FALSE(QFileInfo::exists(Working.filePath("CMakeLists.hpj")));
    }
    SetHelpProjectFolder(Before);
}

TEST(DesignerVerbs, TabPagesStepThroughTheirPages)
{
    TJXTabPages Pages;
    Pages.InsertTab(0, "Eins", 0, 0);
    Pages.InsertTab(1, "Zwei", 0, 0);
    Pages.SetIndex(0);
    EXPECT_TRUE(RunComponentVerb(Verbs::NextPage, &Pages, WriteDirect));
    EXPECT_EQ(Pages.Index(), 1);
    // Pages is not shown in this test, so isVisible would be false for every page. isVisibleTo
    // asks whether the page would appear if Pages did.
    EXPECT_TRUE(Pages.Page(1)->isVisibleTo(&Pages));
    EXPECT_TRUE(RunComponentVerb(Verbs::PriorPage, &Pages, WriteDirect));
    EXPECT_EQ(Pages.Index(), 0);
    // Nothing before the first tab, and no step to a tab without page.
    EXPECT_FALSE(RunComponentVerb(Verbs::PriorPage, &Pages, WriteDirect));
    // SetTabs adds a third caption without creating a page for it. From tab 1 the next step would
    // lead there, and it has to be refused.
    Pages.SetTabs({"Eins", "Zwei", "ohne Seite"});
    Pages.SetIndex(1);
    EXPECT_FALSE(RunComponentVerb(Verbs::NextPage, &Pages, WriteDirect));
    EXPECT_EQ(Pages.Index(), 1);
    ExpectBeep(TBeepKind::Warning);
    // The properties Designer writes.
    Pages.setProperty("ClientWidth", -1);
    // Writing -1 must not produce a negative width: the client width reads 250 afterwards.
    EXPECT_EQ(Pages.ClientWidth(), 250);
    EXPECT_EQ(Pages.property("Items").toStringList(), (QStringList{"Eins", "Zwei", "ohne Seite"}));
}

TEST(DesignerVerbs, TabSetItemsThroughTheListEditor)
{
    TJXTabSet Tabs;
    WhenShown<QDialog>([](QDialog& D) {
        // The two line breaks at the end stand for blank lines. They must not become empty tabs,
        // so two items are expected.
        D.findChild<QPlainTextEdit*>()->setPlainText("A\nB\n\n");
        D.accept();
    });
    EXPECT_TRUE(RunComponentVerb(Verbs::TabSetItems, &Tabs, WriteDirect));
    EXPECT_EQ(Tabs.Items(), (QStringList{"A", "B"}));
}

TEST(DesignerVerbs, NavigationBarGroupsAndEntries)
{
    TJXOutlookBar Bar;
    // Without groups there is nothing to open.
    EXPECT_FALSE(RunComponentVerb(Verbs::OpenGroup, &Bar, WriteDirect));
    for (int I = 0; I < 2; ++I) {
        // The answer is arranged anew in each round, as each AddGroup opens an editor of its own.
        WhenShown<TJXOutlookBarEditorForm>([](TJXOutlookBarEditorForm& E) { E.btnOK->click(); });
        EXPECT_TRUE(RunComponentVerb(Verbs::AddGroup, &Bar, WriteDirect));
    }
    ASSERT_NE(Bar.Page(1), nullptr);
    // A group that was just added becomes the active one. The entry added below goes to this page.
    EXPECT_EQ(Bar.ActivePage(), Bar.Page(1));
    // A new group and a new entry are named, never blank.
    EXPECT_EQ(Bar.Header(1)->Caption(), "JXOutlookPageBtn2");
    WhenShown<TJXOutlookBarEditorForm>([](TJXOutlookBarEditorForm& E) { E.btnOK->click(); });
    EXPECT_TRUE(RunComponentVerb(Verbs::AddEntry, &Bar, WriteDirect));
    // Looks at direct children only, so buttons nested deeper in the page would not be counted as
    // entries.
    const QList<TJXOutlookBtn*> Entries = Bar.Page(1)->findChildren<TJXOutlookBtn*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(Entries.size(), 1);
    EXPECT_EQ(Entries[0]->Caption(), "JXOutlookBtn1");
    // "Öffnen ..." opens the group chosen.
    WhenShown<QDialog>([](QDialog& D) {
        // Group 0 is chosen because group 1 is active, so the verb has to change something for the
        // check to pass.
        D.findChild<QComboBox*>(QStringLiteral("cbxGruppe"))->setCurrentIndex(0);
        D.accept();
    });
    EXPECT_TRUE(RunComponentVerb(Verbs::OpenGroup, &Bar, WriteDirect));
    EXPECT_EQ(Bar.ActivePage(), Bar.Page(0));
}

TEST(DesignerVerbs, StatusBarPanels)
{
    TJXStatusBar Bar;
    // The bar may start with panels of its own. The count at the start is also the index of the
    // panel added next.
    const int Start = Bar.Panels()->Count();
    TJXSBPanelsEditor Form(Bar);
    Form.btnAddClick();
    ASSERT_EQ(Bar.Panels()->Count(), Start + 1);
    Form.edtText->setText("Bereit");
    // setText does not emit textEdited, which Qt keeps for input by the user, so the signal is
    // sent by hand. The spin box below needs no such help, since setValue emits valueChanged.
    emit Form.edtText->textEdited("Bereit");
    Form.spnWidth->setValue(150);
    // The panel is read from the bar while the editor is still open: its fields work on the bar
    // directly, without a step that takes them over.
    TJXSBPanel* Panel = Bar.Panels()->Items(Start);
    EXPECT_EQ(Panel->Text(), "Bereit");
    EXPECT_EQ(Panel->Width(), 150);
    Form.btnDeleteClick();
    EXPECT_EQ(Bar.Panels()->Count(), Start);
    // Adding and deleting cancel each other out in the count, yet the editor still reports a
    // change.
    EXPECT_TRUE(Form.Changed());
}

// A format the panel's style cannot use is refused with the library's
// message, and the panel and the field keep the format they had.
TEST(DesignerVerbs, AStatusBarPanelRefusesAFormatItsStyleCannotUse)
{
    TJXStatusBar Bar;
    TJXSBPanelsEditor Form(Bar);
    Form.show();
    Form.btnAddClick();
    const int Row = Bar.Panels()->Count() - 1;
    // Typing on the closed combo box selects the matching entry, as a user would do it. The style
    // has to be in place first, because it decides which formats are accepted.
    QTest::keyClicks(Form.cbxStyle, "ValInteger");
    ASSERT_EQ(Bar.Panels()->Items(Row)->Style(), psValInteger);
    Form.edtTextFormat->setFocus();
    QTest::keyClicks(Form.edtTextFormat, "%d St");
    QTest::keyClick(Form.edtTextFormat, Qt::Key_Return);
    ASSERT_EQ(Bar.Panels()->Items(Row)->TextFormat(), "%d St");
    Form.edtTextFormat->selectAll();
    // "%s" asks for a text, while the panel shows an integer. Enter submits the format, the panel
    // refuses it, and the field goes back to "%d St".
    QTest::keyClicks(Form.edtTextFormat, "%s St");
    QTest::keyClick(Form.edtTextFormat, Qt::Key_Return);
    EXPECT_EQ(MsgTexts().size(), 1);
    EXPECT_EQ(Bar.Panels()->Items(Row)->TextFormat(), "%d St");
    EXPECT_EQ(Form.edtTextFormat->text(), "%d St");
    // Enter in a dialog can also press a default button, which would show here as an extra panel.
    EXPECT_EQ(Bar.Panels()->Count(), Row + 1) << "Enter adds no panel";
}

// "Zahnschema wählen ...": the chosen picture names database and table; the
// schematic chart shows the picture at once, the photographic one empties
// its own.
TEST(DesignerVerbs, ChoosingTheChartPictureLoadsItIntoTheSchematicChartAndEmptiesThePhotographicOne)
{
    QTemporaryDir Dir;
    // The file name supplies the table name, gzsdefault.bmp giving "gzsdefault.DB", and its folder
    // supplies the database name.
    const QString Datei = Dir.filePath(QStringLiteral("gzsdefault.bmp"));
    QImage Bild(40, 30, QImage::Format_RGB32);
    Bild.fill(Qt::darkCyan);
    ASSERT_TRUE(Bild.save(Datei, "BMP"));
    // Arranges the answer to one file dialog, so it is called again before each verb.
    const auto Waehlen = [&Datei] {
        WhenShown<QFileDialog>([&Datei](QFileDialog& D) {
            D.selectFile(Datei);
            // accept is protected in QFileDialog, so it is called by name through the meta object.
            QMetaObject::invokeMethod(&D, "accept");
        });
    };

    TZahnSchema Schema;
    Waehlen();
    EXPECT_TRUE(RunComponentVerb(Verbs::Zahnschema, &Schema, WriteDirect));
    EXPECT_EQ(Schema.GetBitmap().Image().size(), QSize(40, 30));
    // BMP stores the colours without loss, so the pixel can be compared exactly.
    EXPECT_EQ(QColor(Schema.GetBitmap().Image().pixel(5, 5)), QColor(Qt::darkCyan));
    EXPECT_EQ(Schema.property("TableName").toString(), QStringLiteral("gzsdefault.DB"));
    EXPECT_EQ(Schema.property("DataBaseName").toString(), QDir::toNativeSeparators(QFileInfo(Dir.path()).absoluteFilePath()));

    TZahnschemaPhoto Photo;
    QImage Alt(20, 20, QImage::Format_RGB32);
    Alt.fill(Qt::red);
    // The photographic chart starts with a picture, otherwise Empty() would hold without the verb
    // having done anything.
    Photo.GetBitmap() = TBitmap(Alt, pf24bit);
    Waehlen();
    EXPECT_TRUE(RunComponentVerb(Verbs::Zahnschema, &Photo, WriteDirect));
    EXPECT_TRUE(Photo.GetBitmap().Empty());
    EXPECT_EQ(Photo.property("TableName").toString(), QStringLiteral("gzsdefault.DB"));
}

// "DatabaseName ..." offers the databases the program registers when it
// starts, though the designer's process has never run the program.
TEST(DesignerVerbs, TheDatabaseListOffersTheProgramsDatabases)
{
    TZahnSchema Schema;
    QStringList Angeboten;
    WhenShown<QDialog>([&Angeboten](QDialog& D) {
        auto* Box = D.findChild<QComboBox*>();
        for (int I = 0; I < Box->count(); ++I)
            Angeboten << Box->itemText(I);
        // The lambda reads the whole list first and then chooses one entry, which has to arrive in
        // DataBaseName below.
        Box->setCurrentText(QStringLiteral("Daruze"));
        D.accept();
    });
    EXPECT_TRUE(RunComponentVerb(Verbs::DatabaseName, &Schema, WriteDirect));
    // Checks that the three names are among those offered. Further databases in the list do not
    // matter.
    for (const char* Name : {"Daruze", "DuzozeZevu", "VozevaRaved"})
        EXPECT_TRUE(Angeboten.contains(QLatin1String(Name))) << Name << " in " << Angeboten.join(' ').toStdString();
    EXPECT_EQ(Schema.property("DataBaseName").toString(), QStringLiteral("Daruze"));
}
