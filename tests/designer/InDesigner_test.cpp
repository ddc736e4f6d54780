// The controls in Designer's own form editor, with the plugin loaded as
// Designer loads it: what is set in the property editor and what is put on
// the notebook's pages is in the form Designer saves and comes back with it.
#include "tools/designer/editors/Registry.h"
#include "tools/designer/editors/TabPagesEditor.h"
#include "tests/designer/InDesigner.h"
#include "tests/designer/DesignerDrive.h"
#include "tests/support/MsgScript.h"

#include "lib/jximports/controls/JXScrollBox.h"
#include "lib/jximports/controls/JXTabPages.h"

#include <QtDesigner/QDesignerComponents>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QtDesigner/QDesignerIntegration>
#include <QtDesigner/QDesignerObjectInspectorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QDesignerTaskMenuExtension>
#include <QtDesigner/QDesignerWidgetDataBaseInterface>
#include <QtDesigner/QDesignerWidgetFactoryInterface>
#include <QtDesigner/QExtensionManager>
#include <QtDesigner/QFormBuilder>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TJXTabPages* Notebook(QDesignerFormWindowInterface* Form)
{
    // The plugin builds the controls with its own copy of the library, so
    // the class is checked by its type, not by Qt's meta object.
    for (QWidget* W : Form->mainContainer()->findChildren<QWidget*>())
        if (auto* Pages = dynamic_cast<TJXTabPages*>(W))
            return Pages;
    return nullptr;
}

// The caption of the page a control sits on (a page made in code moves its
// controls into its scrolling contents).
std::string PageOf(QWidget* Control)
{
    if (!Control)
        return "(no control)";
    for (QWidget* Parent = Control->parentWidget(); Parent; Parent = Parent->parentWidget())
        if (QByteArray(Parent->metaObject()->className()) == "TJXTabPage")
            return Parent->property("Caption").toString().toStdString();
    return "(on no page)";
}

}  // namespace

TEST(DesignerNotebook, ControlsPutOnItsPagesStayOnThemThroughSavingAndLoading)
{
    QDesignerFormWindowInterface* Form = OpenForm(FormWithDroppedNotebook());
    TJXTabPages* Pages = Notebook(Form);
    ASSERT_NE(Pages, nullptr);
    ASSERT_EQ(Pages->PageCount(), 1);
    // Designer drops onto the page shown.
    EXPECT_TRUE(Core()->widgetDataBase()->isContainer(Pages));
    EXPECT_EQ(Core()->widgetFactory()->containerOfWidget(Pages), Pages->Page(0));
    EXPECT_EQ(Pages->Page(0)->PageCaption(), "Vorgabe");
    DropLabel(Form, Pages, QStringLiteral("lblVorgabe"));
    EXPECT_EQ(PageOf(Form->mainContainer()->findChild<QLabel*>("lblVorgabe")), "Vorgabe");

    // A second page from the page-list editor, shown, and a label on it.
    WhenShownFromPlugin<DesignTime::TJXTabPagesEditorForm>([](DesignTime::TJXTabPagesEditorForm& F) {
        F.Grid->setCurrentCell(0, 0);
        F.btnHinzufuegen->click();
        QTest::keyClicks(F.edtCaption, "Befund");
        QTest::keyClicks(F.edtHint, "Der Befund");
        QTest::keyClicks(F.edtHelpContext, "42");
        F.SetSwatch(0x123456);
        F.btnOK->click();
        F.Grid->setCurrentCell(0, 0);
        F.btnSchliessen->click();
    });
    RunVerb(Pages, QStringLiteral("&Items bearbeiten ..."));
    ASSERT_EQ(Pages->Items(), (QStringList{"Befund=Der Befund", "Vorgabe"}));
    ASSERT_EQ(Pages->Index(), 0);
    EXPECT_EQ(Core()->widgetFactory()->containerOfWidget(Pages), Pages->Page(0));
    DropLabel(Form, Pages, QStringLiteral("lblBefund"));
    EXPECT_EQ(PageOf(Form->mainContainer()->findChild<QLabel*>("lblBefund")), "Befund");

    const QString Saved = Form->contents();
    EXPECT_FALSE(Saved.contains(QLatin1String("name=\"Pages\""))) << Saved.toStdString();
    EXPECT_EQ(Saved.count(QLatin1String("class=\"TJXTabPage\"")), 2) << Saved.toStdString();
    Form->close();

    // A form loader outside Designer hands the pages to the notebook too.
    std::unique_ptr<QWidget> Outside = LoadOutsideDesigner(Saved);
    ASSERT_NE(Outside, nullptr);
    auto* Built = Outside->findChild<TJXTabPages*>();
    ASSERT_NE(Built, nullptr);
    ASSERT_EQ(Built->PageCount(), 2);
    EXPECT_EQ(Built->Page(0)->PageCaption(), "Befund");
    EXPECT_EQ(Built->Page(0)->HelpContext, 42);
    EXPECT_EQ(PageOf(Outside->findChild<QLabel*>("lblBefund")), "Befund");
    EXPECT_EQ(PageOf(Outside->findChild<QLabel*>("lblVorgabe")), "Vorgabe");
    EXPECT_TRUE(Built->Page(0)->isVisibleTo(Built));

    // Loaded again, in Designer, the tab order and the controls are kept.
    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    TJXTabPages* Loaded = Notebook(Again);
    ASSERT_NE(Loaded, nullptr);
    ASSERT_EQ(Loaded->PageCount(), 2);
    EXPECT_EQ(Loaded->Page(0)->PageCaption(), "Befund");
    EXPECT_EQ(Loaded->Page(0)->HelpContext, 42);
    EXPECT_EQ(Loaded->Page(0)->Color(), 0x123456);
    EXPECT_EQ(Loaded->Page(1)->PageCaption(), "Vorgabe");
    EXPECT_EQ(Loaded->Index(), 0);
    EXPECT_TRUE(Loaded->Page(0)->isVisibleTo(Loaded));
    EXPECT_FALSE(Loaded->Page(1)->isVisibleTo(Loaded));
    EXPECT_EQ(PageOf(Again->mainContainer()->findChild<QLabel*>("lblBefund")), "Befund");
    EXPECT_EQ(PageOf(Again->mainContainer()->findChild<QLabel*>("lblVorgabe")), "Vorgabe");
    // The next page verb shows the other page and its label.
    RunVerb(Loaded, QStringLiteral("&Nächste Seite ..."));
    EXPECT_EQ(Loaded->Index(), 1);
    EXPECT_TRUE(Again->mainContainer()->findChild<QLabel*>("lblVorgabe")->isVisibleTo(Loaded));
    EXPECT_FALSE(Again->mainContainer()->findChild<QLabel*>("lblBefund")->isVisibleTo(Loaded));
    Again->close();
}

TEST(DesignerNotebook, ControlsPutOnASheetStayOnItsOnePage)
{
    QDesignerFormWindowInterface* Form = OpenForm(FormWithDroppedNotebook(QStringLiteral("TJXTabSheet")));
    QWidget* Sheet = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("jXTabSheet"));
    ASSERT_NE(Sheet, nullptr);
    QWidget* Page = Core()->widgetFactory()->containerOfWidget(Sheet);
    ASSERT_NE(Page, Sheet);
    EXPECT_EQ(Page->property("Caption").toString(), "Vorgabe");
    DropLabel(Form, Sheet, QStringLiteral("lblSheet"));
    const QString Saved = Form->contents();
    Form->close();
    EXPECT_EQ(Saved.count(QLatin1String("class=\"TJXTabPage\"")), 1) << Saved.toStdString();

    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    QWidget* Loaded = Again->mainContainer()->findChild<QWidget*>(QStringLiteral("jXTabSheet"));
    ASSERT_NE(Loaded, nullptr);
    // The page of the form took the place of the one the sheet made.
    int Pages = 0;
    for (QWidget* W : Loaded->findChildren<QWidget*>())
        Pages += QByteArray(W->metaObject()->className()) == "TJXTabPage";
    EXPECT_EQ(Pages, 1);
    EXPECT_EQ(PageOf(Again->mainContainer()->findChild<QLabel*>("lblSheet")), "Vorgabe");
    EXPECT_EQ(Core()->widgetFactory()->containerOfWidget(Loaded)->property("Caption").toString(), "Vorgabe");
    Again->close();

    std::unique_ptr<QWidget> Outside = LoadOutsideDesigner(Saved);
    ASSERT_NE(Outside, nullptr);
    auto* Built = Outside->findChild<TJXTabSheet*>();
    ASSERT_NE(Built, nullptr);
    EXPECT_EQ(Built->findChildren<TJXTabPage*>().size(), 1);
    EXPECT_EQ(PageOf(Outside->findChild<QLabel*>("lblSheet")), "Vorgabe");
}

TEST(DesignerNotebook, AFormWithPagesStoredAsLinesLoadsAndIsSavedWithItsPages)
{
    const QString Old = FormHead + QStringLiteral(R"(  <widget class="TJXTabPages" name="tabs">
   <property name="geometry"><rect><x>10</x><y>10</y><width>300</width><height>250</height></rect></property>
   <property name="Items"><stringlist><string>Eins</string><string>Zwei=Die zweite</string></stringlist></property>
   <property name="Pages"><stringlist><string>{"Caption":"Eins","HelpContext":0,"Color":-16777201}</string><string>{"Caption":"Zwei","HelpContext":7,"Color":255}</string></stringlist></property>
   <property name="Index"><number>1</number></property>
  </widget>
 </widget>
 <customwidgets>
  <customwidget><class>TJXTabPages</class><extends>QWidget</extends><header>lib/jximports/controls/JXTabPages.h</header></customwidget>
 </customwidgets>
</ui>
)");
    QDesignerFormWindowInterface* Form = OpenForm(Old);
    TJXTabPages* Pages = Notebook(Form);
    ASSERT_NE(Pages, nullptr);
    ASSERT_EQ(Pages->PageCount(), 2);
    EXPECT_EQ(Pages->Index(), 1);
    EXPECT_TRUE(Pages->Page(1)->isVisibleTo(Pages));
    DropLabel(Form, Pages, QStringLiteral("lblZwei"));
    EXPECT_EQ(PageOf(Form->mainContainer()->findChild<QLabel*>("lblZwei")), "Zwei");

    const QString Saved = Form->contents();
    Form->close();
    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    TJXTabPages* Loaded = Notebook(Again);
    ASSERT_NE(Loaded, nullptr);
    ASSERT_EQ(Loaded->PageCount(), 2) << Saved.toStdString();
    EXPECT_EQ(Loaded->Page(0)->PageCaption(), "Eins");
    EXPECT_EQ(Loaded->Page(1)->PageCaption(), "Zwei");
    EXPECT_EQ(Loaded->Page(1)->HelpContext, 7);
    EXPECT_EQ(Loaded->Page(1)->Color(), 255);
    EXPECT_EQ(Loaded->Index(), 1);
    EXPECT_EQ(PageOf(Again->mainContainer()->findChild<QLabel*>("lblZwei")), "Zwei");
    Again->close();
}

TEST(DesignerScrollBox, ControlsPutOnItStayInItThroughSavingAndScrollWithItOutsideDesigner)
{
    QDesignerFormWindowInterface* Form = OpenForm(FormWithDroppedNotebook(QStringLiteral("TJXScrollBox")));
    QWidget* Box = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("jXScrollBox"));
    ASSERT_NE(Box, nullptr);
    EXPECT_TRUE(Core()->widgetDataBase()->isContainer(Box));
    DropLabel(Form, Box, QStringLiteral("lblInBox"));
    QLabel* Label = Form->mainContainer()->findChild<QLabel*>(QStringLiteral("lblInBox"));
    ASSERT_NE(Label, nullptr);
    EXPECT_EQ(Label->parentWidget(), Box);
    const QString Saved = Form->contents();
    Form->close();

    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    QWidget* Loaded = Again->mainContainer()->findChild<QWidget*>(QStringLiteral("jXScrollBox"));
    ASSERT_NE(Loaded, nullptr);
    QLabel* LoadedLabel = Again->mainContainer()->findChild<QLabel*>(QStringLiteral("lblInBox"));
    ASSERT_NE(LoadedLabel, nullptr) << Saved.toStdString();
    EXPECT_EQ(LoadedLabel->parentWidget(), Loaded);
    EXPECT_EQ(LoadedLabel->pos(), QPoint(10, 10));
    Again->close();

    // The program's form loader puts the label on the scrolling contents,
    // where it stays.
    std::unique_ptr<QWidget> Outside = LoadOutsideDesigner(Saved);
    ASSERT_NE(Outside, nullptr);
    auto* Built = Outside->findChild<TJXScrollBox*>();
    ASSERT_NE(Built, nullptr);
    auto* OutsideLabel = Outside->findChild<QLabel*>(QStringLiteral("lblInBox"));
    ASSERT_NE(OutsideLabel, nullptr);
    EXPECT_EQ(OutsideLabel->parentWidget(), Built->Contents());
    EXPECT_EQ(OutsideLabel->pos(), QPoint(10, 10));
}

TEST(DesignerAnimatedLabel, ADroppedLabelShowsItsNameAndFollowsARenameUntilItHasATextOfItsOwn)
{
    QDesignerFormWindowInterface* Form = OpenForm(FormWithDroppedNotebook(QStringLiteral("TJXAnimatedLabel")));
    QWidget* Label = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("jXAnimatedLabel"));
    ASSERT_NE(Label, nullptr);
    EXPECT_EQ(Label->property("_Text").toString(), "jXAnimatedLabel");
    Form->cursor()->setWidgetProperty(Label, QStringLiteral("objectName"), QStringLiteral("lblLauf"));
    EXPECT_EQ(Label->property("_Text").toString(), "lblLauf");
    Form->cursor()->setWidgetProperty(Label, QStringLiteral("_Text"), QStringLiteral("Willkommen"));
    Form->cursor()->setWidgetProperty(Label, QStringLiteral("objectName"), QStringLiteral("lblGruss"));
    EXPECT_EQ(Label->property("_Text").toString(), "Willkommen");
    // An emptied text shows the name again.
    Form->cursor()->setWidgetProperty(Label, QStringLiteral("_Text"), QString());
    EXPECT_EQ(Label->property("_Text").toString(), "lblGruss");
    Form->close();
}

TEST(DesignerAnimatedLabel, ItsPreviewRunsInDesignerAndAgainWhenTheFormIsOpenedButNeverInTheProgram)
{
    QDesignerFormWindowInterface* Form = OpenForm(FormWithDroppedNotebook(QStringLiteral("TJXAnimatedLabel")));
    QWidget* Label = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("jXAnimatedLabel"));
    ASSERT_NE(Label, nullptr);
    // A static label has nothing to preview.
    Form->cursor()->setWidgetProperty(Label, QStringLiteral("_Designing"), true);
    EXPECT_FALSE(Label->property("_Designing").toBool());
    Form->cursor()->setWidgetProperty(Label, QStringLiteral("_Direction"), 1);
    Form->cursor()->setWidgetProperty(Label, QStringLiteral("_Designing"), true);
    EXPECT_TRUE(Label->property("_Designing").toBool());
    const QString Saved = Form->contents();
    Form->cursor()->setWidgetProperty(Label, QStringLiteral("_Designing"), false);
    EXPECT_FALSE(Label->property("_Designing").toBool());
    Form->close();

    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    QWidget* Loaded = Again->mainContainer()->findChild<QWidget*>(QStringLiteral("jXAnimatedLabel"));
    ASSERT_NE(Loaded, nullptr);
    EXPECT_TRUE(Loaded->property("_Designing").toBool()) << Saved.toStdString();
    Again->close();

    std::unique_ptr<QWidget> Outside = LoadOutsideDesigner(Saved);
    ASSERT_NE(Outside, nullptr);
    QWidget* InProgram = Outside->findChild<QWidget*>(QStringLiteral("jXAnimatedLabel"));
    ASSERT_NE(InProgram, nullptr);
    EXPECT_FALSE(InProgram->property("_Designing").toBool());
    EXPECT_EQ(InProgram->property("_Text").toString(), "jXAnimatedLabel");
}

// The choice lists and sets the display controls publish are offered by
// Designer's property editor, and a value chosen there is in the saved form.
TEST(DesignerProperties, ChosenValuesOfTheDisplayControlsChoiceListsSurviveSavingAndLoading)
{
    using namespace DesignTime;
    const QStringList Units = {"JXLabel",       "JXPanels",   "JXHyperlink",     "JXImage",
                               "JXGroupBox",    "JXCheckBox", "JXElectronic",    "JXAnimatedLabel",
                               "JXProgressBar", "JXColorBar", "JXScrollBox"};
    int Choices = 0;
    for (const TRegistration& R : Registrations()) {
        if (!Units.contains(R.Unit) || R.Kind != TKind::Widget)
            continue;
        SCOPED_TRACE(R.ClassName.toStdString());
        QDesignerFormWindowInterface* Form =
            OpenForm(FormHead + QStringLiteral("  <widget class=\"%1\" name=\"ctl\"/>\n </widget>\n</ui>\n").arg(R.ClassName));
        QWidget* Control = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
        ASSERT_NE(Control, nullptr);
        auto* Sheet = qt_extension<QDesignerPropertySheetExtension*>(Core()->extensionManager(), Control);
        ASSERT_NE(Sheet, nullptr);
        const QMetaObject* Meta = Control->metaObject();
        QMap<QByteArray, int> Expected;
        for (int I = QWidget::staticMetaObject.propertyCount(); I < Meta->propertyCount(); ++I) {
            const QMetaProperty P = Meta->property(I);
            // Qt's own bases (the scroll image is a scroll area) bring theirs.
            if (!P.isWritable() || QByteArray(P.enclosingMetaObject()->className()).startsWith('Q'))
                continue;
            // Every published property of a type of its own is a choice list
            // or a set Qt knows by name; fonts, colours and pictures have
            // Designer's own editors.
            const int Type = P.typeId();
            if (Type == QMetaType::Bool || Type == QMetaType::Int || Type == QMetaType::QString ||
                Type == QMetaType::QStringList || Type == QMetaType::QFont || Type == QMetaType::QColor ||
                Type == QMetaType::QPixmap)
                continue;
            ASSERT_TRUE(P.isEnumType()) << P.name() << " " << P.typeName();
            const int Index = Sheet->indexOf(QString::fromLatin1(P.name()));
            ASSERT_GE(Index, 0) << P.name();
            EXPECT_TRUE(Sheet->isVisible(Index)) << P.name();
            // The next value of a list, the first member of a set toggled,
            // set as the property editor sets it.
            const QMetaEnum E = P.enumerator();
            const int Now = P.read(Control).toInt();
            int Changed = Now ^ E.value(0);
            if (!E.isFlag()) {
                int Pos = 0;
                while (Pos < E.keyCount() && E.value(Pos) != Now)
                    ++Pos;
                Changed = E.value((Pos + 1) % E.keyCount());
            }
            Form->cursor()->setWidgetProperty(Control, QString::fromLatin1(P.name()), Changed);
            ASSERT_EQ(P.read(Control).toInt(), Changed) << P.name();
            Expected.insert(P.name(), Changed);
        }
        Choices += int(Expected.size());
        const QString Saved = Form->contents();
        // Kept by name.
        for (auto It = Expected.cbegin(); It != Expected.cend(); ++It) {
            const QMetaEnum E = Meta->property(Meta->indexOfProperty(It.key())).enumerator();
            if (!E.isFlag()) {
                EXPECT_TRUE(Saved.contains(QString::fromLatin1(E.valueToKey(It.value())) + QLatin1String("</enum>")))
                    << It.key().toStdString();
            }
        }
        Form->close();
        QDesignerFormWindowInterface* Again = OpenForm(Saved);
        QWidget* Loaded = Again->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
        ASSERT_NE(Loaded, nullptr);
        for (auto It = Expected.cbegin(); It != Expected.cend(); ++It)
            EXPECT_EQ(Loaded->property(It.key()).toInt(), It.value()) << It.key().toStdString() << "\n"
                                                                      << Saved.toStdString();
        Again->close();
    }
    // Border styles and sides, caption alignment, LED colours, switch kinds, ...
    EXPECT_GE(Choices, 60);
}

// A page deleted in the page-list editor goes with its tab and its controls:
// the form saved then reopens with as many tabs as pages, the notebook where
// and as large as it was.
TEST(DesignerNotebook, APageDeletedInItsEditorLeavesTabsAndPagesInStepThroughSavingAndReopening)
{
    QDesignerFormWindowInterface* Form = OpenForm(FormWithDroppedNotebook());
    TJXTabPages* Pages = Notebook(Form);
    ASSERT_NE(Pages, nullptr);
    WhenShownFromPlugin<DesignTime::TJXTabPagesEditorForm>([](DesignTime::TJXTabPagesEditorForm& F) {
        F.Grid->setCurrentCell(0, 0);
        F.btnHinzufuegen->click();
        QTest::keyClicks(F.edtCaption, "Befund");
        F.btnOK->click();
        F.btnSchliessen->click();
    });
    RunVerb(Pages, QStringLiteral("&Items bearbeiten ..."));
    ASSERT_EQ(Pages->PageCount(), 2);
    DropLabel(Form, Pages, QStringLiteral("lblBefund"));
    // The page "Befund" and its label go.
    TestResponder().Reset();
    WhenShownFromPlugin<DesignTime::TJXTabPagesEditorForm>([](DesignTime::TJXTabPagesEditorForm& F) {
        F.Grid->setCurrentCell(0, 0);
        ExpectQuestion("Yes", "TabPage mit allen Komponenten löschen?");
        F.btnLoeschen->click();
        F.btnSchliessen->click();
    });
    RunVerb(Pages, QStringLiteral("&Items bearbeiten ..."));
    ASSERT_EQ(Pages->Items(), QStringList{"Vorgabe"});
    ASSERT_EQ(Pages->PageCount(), 1);
    const QRect Geometry = Pages->geometry();
    const QString Saved = Form->contents();
    Form->close();
    EXPECT_FALSE(Saved.contains(QLatin1String("lblBefund"))) << Saved.toStdString();

    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    TJXTabPages* Loaded = Notebook(Again);
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->Items(), QStringList{"Vorgabe"});
    EXPECT_EQ(Loaded->PageCount(), 1);
    EXPECT_EQ(Loaded->Page(0)->PageCaption(), "Vorgabe");
    EXPECT_EQ(Loaded->geometry(), Geometry);
    Again->close();
}

namespace {

// Every entry the object inspector lists, by name, in tree order.
QStringList InspectorEntries(QTreeView* View, const QModelIndex& Parent = QModelIndex())
{
    QStringList Names;
    for (int R = 0; R < View->model()->rowCount(Parent); ++R) {
        const QModelIndex Index = View->model()->index(R, 0, Parent);
        Names << Index.data().toString() << InspectorEntries(View, Index);
    }
    return Names;
}

// Clicks every entry of the object inspector, as a developer looking through
// the form would: each click selects that object on the form.
void ClickEveryEntry(QTreeView* View, const QModelIndex& Parent = QModelIndex())
{
    for (int R = 0; R < View->model()->rowCount(Parent); ++R) {
        const QModelIndex Index = View->model()->index(R, 0, Parent);
        View->scrollTo(Index);
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, View->visualRect(Index).center());
        ClickEveryEntry(View, Index);
    }
}

QTreeView* InspectorView()
{
    auto* Inspector = Core()->objectInspector();
    Inspector->resize(300, 600);
    Inspector->show();
    auto* View = Inspector->findChild<QTreeView*>();
    EXPECT_NE(View, nullptr);
    View->expandAll();
    return View;
}

}  // namespace

// Pages added and deleted in the page-list editor go through Designer: its
// object inspector lists what the form holds, a click on each entry finds a
// living object, the deletion is one undo step that brings the page back
// with its controls, and the saved form holds what the inspector shows.
TEST(DesignerNotebook, PagesAddedAndDeletedInTheEditorKeepInspectorSelectionUndoAndFileInStep)
{
    QDesignerFormWindowInterface* Form = OpenForm(FormWithDroppedNotebook());
    Core()->formWindowManager()->setActiveFormWindow(Form);
    TJXTabPages* Pages = Notebook(Form);
    ASSERT_NE(Pages, nullptr);
    WhenShownFromPlugin<DesignTime::TJXTabPagesEditorForm>([](DesignTime::TJXTabPagesEditorForm& F) {
        F.Grid->setCurrentCell(0, 0);
        F.btnHinzufuegen->click();
        QTest::keyClicks(F.edtCaption, "Befund");
        F.btnOK->click();
        F.btnSchliessen->click();
    });
    RunVerb(Pages, QStringLiteral("&Items bearbeiten ..."));
    ASSERT_EQ(Pages->PageCount(), 2);
    DropLabel(Form, Pages, QStringLiteral("lblBefund"));
    TJXTabPage* Befund = Pages->Page(0);
    const QString PageName = Befund->objectName();
    QTreeView* View = InspectorView();
    EXPECT_TRUE(InspectorEntries(View).contains(PageName)) << InspectorEntries(View).join(' ').toStdString();
    // The page is selected when it goes, as after a click on it.
    Form->clearSelection(false);
    Form->selectWidget(Befund, true);

    TestResponder().Reset();
    WhenShownFromPlugin<DesignTime::TJXTabPagesEditorForm>([](DesignTime::TJXTabPagesEditorForm& F) {
        F.Grid->setCurrentCell(0, 0);
        ExpectQuestion("Yes", "TabPage mit allen Komponenten löschen?");
        F.btnLoeschen->click();
        F.btnSchliessen->click();
    });
    RunVerb(Pages, QStringLiteral("&Items bearbeiten ..."));
    ASSERT_EQ(Pages->Items(), QStringList{"Vorgabe"});
    QPointer<TJXTabPage> Kept(Befund);
    ASSERT_FALSE(Kept.isNull()) << "the page deleted is kept for undo";
    for (int I = 0; I < Form->cursor()->selectedWidgetCount(); ++I)
        EXPECT_NE(Form->cursor()->selectedWidget(I), Kept.data()) << "the deleted page is still selected";
    View = InspectorView();
    const QStringList After = InspectorEntries(View);
    EXPECT_FALSE(After.contains(PageName)) << After.join(' ').toStdString();
    EXPECT_FALSE(After.contains(QStringLiteral("lblBefund"))) << After.join(' ').toStdString();
    ClickEveryEntry(View);
    const QString Saved = Form->contents();
    EXPECT_FALSE(Saved.contains(QLatin1String("lblBefund"))) << Saved.toStdString();
    EXPECT_EQ(Saved.count(QLatin1String("class=\"TJXTabPage\"")), 1) << Saved.toStdString();

    // Undone, the page is back in its place with its label, in the form and
    // in the inspector; redone, it goes again.
    Form->commandHistory()->undo();
    while (Pages->PageCount() < 2 && Form->commandHistory()->canUndo())
        Form->commandHistory()->undo();
    ASSERT_EQ(Pages->Items(), (QStringList{"Befund", "Vorgabe"}));
    EXPECT_EQ(Pages->Page(0), Kept.data());
    EXPECT_EQ(PageOf(Form->mainContainer()->findChild<QLabel*>("lblBefund")), "Befund");
    View = InspectorView();
    EXPECT_TRUE(InspectorEntries(View).contains(QStringLiteral("lblBefund")));
    EXPECT_TRUE(Form->contents().contains(QLatin1String("lblBefund")));
    Form->commandHistory()->redo();
    while (Pages->PageCount() > 1 && Form->commandHistory()->canRedo())
        Form->commandHistory()->redo();
    ASSERT_EQ(Pages->Items(), QStringList{"Vorgabe"});
    View = InspectorView();
    EXPECT_FALSE(InspectorEntries(View).contains(QStringLiteral("lblBefund")));
    ClickEveryEntry(View);

    // Saved and reopened: file, form and inspector agree.
    const QString Again = Form->contents();
    Form->close();
    QDesignerFormWindowInterface* Reopened = OpenForm(Again);
    Core()->formWindowManager()->setActiveFormWindow(Reopened);
    TJXTabPages* Loaded = Notebook(Reopened);
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->Items(), QStringList{"Vorgabe"});
    EXPECT_EQ(Loaded->PageCount(), 1);
    View = InspectorView();
    EXPECT_FALSE(InspectorEntries(View).contains(QStringLiteral("lblBefund")));
    ClickEveryEntry(View);
    Reopened->close();
}
