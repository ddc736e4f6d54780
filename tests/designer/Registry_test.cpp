// The registration table against the palette tables of the libraries, and
// the plugin as Designer loads it.
#include "tools/designer/editors/Registry.h"
#include "tools/designer/editors/Verbs.h"
#include "tests/support/QtPrint.h"

#include "lib/jximports/controls/JXTabPages.h"
#include "lib/kalvorutil/controls/Blotter2.h"

#include <QtDesigner/QDesignerTaskMenuExtension>
#include <QtDesigner/QFormBuilder>
#include <QtDesigner/QExtensionManager>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QPluginLoader>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <QSet>

#include <gtest/gtest.h>

#include <memory>

using namespace DesignTime;

namespace {

// The classes of one unit's registration on one page, in order.
QStringList UnitClasses(const QString& Unit, const QString& Page)
{
    QStringList Classes;
    // Order counts from 1 within one unit and page and follows the table: of UtilReg's classes on
    // "dbUtil", T_DBEdit must carry 1 and TDBF, the tenth, 10. The counter moves only on matching
    // entries, so registrations of other units may stand in between. An entry with an empty class
    // name is passed over and uses up no number.
    int Expected = 0;
    for (const TRegistration& R : Registrations())
        if (R.Unit == Unit && R.Page == Page && !R.ClassName.isEmpty()) {
            EXPECT_EQ(R.Order, ++Expected) << R.ClassName.toStdString();
            Classes << R.ClassName;
        }
    return Classes;
}

}  // namespace

namespace {

// Classes whose made width may exceed the default size in the table. For every other offered
// widget the size must match exactly.
QSet<QString> WidenedForTheirName()
{
    return {"TJXCheckBox", "TJXDBCheckBox", "TJXHyperlink"};
}

}  // namespace

TEST(DesignerRegistry, UnitsRegisterTheirClassesOnTheirPagesInOrder)
{
    struct Case {
        const char* Unit;
        const char* Page;
        QStringList Classes;
    };
    // Page names are compared by case here, so UtilReg's "stdUtil" and "StdUtil" are two cases,
    // each with its own count from 1. A class may appear under more than one unit, as TTips does
    // under UtilReg and Tips. JXOutlookProp has an empty page and an empty list: no class may be
    // registered for it there.
    const Case Cases[] = {
        {"UtilReg", "dbUtil",
         {"T_DBEdit", "T_DBEditButton", "T_DBComboBox", "T_DBMemo", "T_DBNavigator", "TDBDateEdit", "TTempTable",
          "TDBLabel3D", "T_DBRadioGroup", "TDBF"}},
        {"UtilReg", "stdUtil", {"T_EditButton", "TDateEdit", "TLabel3D", "TW95Meter", "TVSSComm32", "TBlotter", "TTips"}},
        {"UtilReg", "StdUtil", {"TJustOne", "TSysInfo", "TZahnSchema", "TButWin", "TZahnschemaPhoto", "TGZSAnsicht"}},
        {"JXButtonBar", "JXButtonBar", {"TJXButtonBar"}},
        {"_DBCtrls", "dbUtil", {"T_DBEdit", "T_DBEditButton", "T_DBComboBox", "T_DBMemo", "T_DBNavigator"}},
        {"ZSchemaPhoto", "stdUtil", {"TZahnschemaPhoto"}},
        {"Zschema", "stdUtil", {"TZahnSchema"}},
        {"GZSAnsicht", "stdUtil", {"TGZSAnsicht"}},
        {"KesparReport", "stdUtil", {"tKesparReport"}},
        {"MsgScrollBox", "Kalvor", {"TMsgScrollBox"}},
        {"DPaintBox", "Kalvor", {"TDPaintBox"}},
        {"VSSComm32", "VSS", {"TVSSComm32"}},
        {"Tisdn", "IsdnTB3", {"IsdnTB", "TISDNButton"}},
        {"Tips", "stdUtil", {"TTips"}},
        {"Justone", "StdUtil", {"TJustOne"}},
        {"JXLabel", "Imports", {"TJXLabel", "TJXDBLabel", "TJXPanel", "TJXStaticText"}},
        {"JXPanels", "Imports", {"TJXEdgedPanel"}},
        {"JXGroupBox", "Imports", {"TJXGroupBox", "TJXRadioGroup", "TJXCheckGroup"}},
        {"JXElectronic", "Imports", {"TJXDBLed", "TJXLed", "TJXSwitch", "TJXSegment", "TJXLCDPanel"}},
        {"JXDBComps", "Imports", {"TJXDBListBoxEx", "TJXDBComboBoxEx"}},
        {"JXKeyHandler", "Imports", {"TJXKeyHandler"}},
        {"JXMailApi", "Imports", {"TJXMailApi"}},
        {"JXTabPages", "Imports", {"TJXTabSheet", "TJXTabPages"}},
        {"JXOutlookProp", "", {}},
        {"JXButtonEdit", "Imports", {"TJXButtonEdit", "TJXDBButtonEdit", "TJXPathEdit"}},
        {"JXFloatEdit", "Imports", {"TJXFloatEdit", "TJXSpinEdit", "TJXDateEdit"}},
        {"JXFloatEdit", "JXDB", {"TJXDBFloatEdit"}},
        {"JXCombos", "Imports", {"TJXComboBox", "TJXDBComboBox"}},
        {"JXColorCombo", "Imports", {"TJXColorCombo", "TJXColorList"}},
        {"JXComboColor", "Imports", {"TJXComboColor"}},
    };
    // EXPECT rather than ASSERT, so that a wrong unit does not hide the results of the units after
    // it. The unit and page are printed because the class lists alone would not tell which case
    // failed.
    for (const Case& C : Cases)
        EXPECT_EQ(UnitClasses(C.Unit, C.Page), C.Classes) << C.Unit << " " << C.Page;
}

TEST(DesignerRegistry, NonVisualComponentsStayInTheTableButAreNotOffered)
{
    const QStringList NonVisual = {"TTempTable", "TDBF", "TVSSComm32", "TTips", "TJustOne", "TSysInfo", "TJXSerCom",
                                   "TJXSyncComm", "TJXKeyHandler", "TJXSystemMenu", "TJXTaskIcon", "TJXSysInfo",
                                   "TJXDfuAccess", "TJXMailApi", "TJXOneInst", "TJXAppExec", "TJXFileInfo", "IsdnTB"};
    QStringList Offered;
    for (const TOfferedWidget& W : OfferedWidgets())
        Offered << W.ClassName;
    // The inner loop runs through the whole table without stopping at the first hit, since several
    // units may register the same class and each of these entries must be marked NonVisual.
    // InTable then catches a name that is no longer registered, which the kind check alone would
    // pass over.
    for (const QString& C : NonVisual) {
        bool InTable = false;
        for (const TRegistration& R : Registrations())
            if (R.ClassName == C) {
                InTable = true;
                EXPECT_EQ(R.Kind, TKind::NonVisual) << C.toStdString();
            }
        EXPECT_TRUE(InTable) << C.toStdString();
        EXPECT_FALSE(Offered.contains(C)) << C.toStdString();
    }
    // Every class is offered once, on the page of its first registration.
    EXPECT_EQ(Offered.removeDuplicates(), 0);
    // The page registered as "StdUtil" too is the one page "stdUtil".
    for (const TOfferedWidget& W : OfferedWidgets()) {
        // UtilReg registers TZahnSchema, TButWin and TGZSAnsicht under "StdUtil" but TLabel3D
        // under "stdUtil"; all four must come out with the same spelling, or the widget box would
        // show two groups.
        if (W.ClassName == "TZahnSchema" || W.ClassName == "TButWin" || W.ClassName == "TGZSAnsicht" ||
            W.ClassName == "TLabel3D") {
            EXPECT_EQ(W.Page, "stdUtil") << W.ClassName.toStdString();
        }
    }
}

namespace {

// Loads the built plugin through Qt's plugin loader and holds its collection interface. Loader is
// a member with an initializer, so it is ready before the constructor body uses it. Its destructor
// does not unload the library, so the plugin stays loaded from one test to the next.
struct LoadedPlugin {
    QPluginLoader Loader{QStringLiteral(QUORBEL_DESIGNER_PLUGIN_FILE)};
    QDesignerCustomWidgetCollectionInterface* Collection = nullptr;
    LoadedPlugin()
    {
        // instance() loads the library on first use and gives null on failure, in which case
        // errorString() has the reason. qobject_cast passes a null on, so Collection stays null.
        // An ASSERT cannot be used in a constructor, which is why each test asserts on Collection
        // itself before using it.
        QObject* Instance = Loader.instance();
        EXPECT_NE(Instance, nullptr) << Loader.errorString().toStdString();
        Collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(Instance);
    }
};

}  // namespace

TEST(DesignerPlugin, OffersTheTableWidgetsInGroupsAndOrder)
{
    LoadedPlugin Plugin;
    ASSERT_NE(Plugin.Collection, nullptr);
    // The widget box shows the widgets with XML; the notebook's page, built
    // from forms only, comes after them without.
    QList<QDesignerCustomWidgetInterface*> Widgets = Plugin.Collection->customWidgets();
    const std::vector<TOfferedWidget> Expected = OfferedWidgets();
    // The one extra widget is the notebook's page. This must be an ASSERT, because the loop below
    // indexes Widgets by the positions in Expected.
    ASSERT_EQ(size_t(Widgets.size()), Expected.size() + 1);
    // Taking the page off the list leaves Widgets matching Expected index by index. It also keeps
    // the page, a container itself, out of the group and container lists built further down.
    QDesignerCustomWidgetInterface* Page = Widgets.takeLast();
    EXPECT_EQ(Page->name(), "TJXTabPage");
    EXPECT_TRUE(Page->domXml().isEmpty());
    EXPECT_TRUE(Page->isContainer());
    for (size_t I = 0; I < Expected.size(); ++I) {
        QDesignerCustomWidgetInterface* W = Widgets[qsizetype(I)];
        SCOPED_TRACE(Expected[I].ClassName.toStdString());
        EXPECT_EQ(W->name(), Expected[I].ClassName);
        EXPECT_EQ(W->group(), Expected[I].Page);
        EXPECT_FALSE(W->includeFile().isEmpty());
        EXPECT_FALSE(W->icon().isNull());
        EXPECT_FALSE(W->toolTip().isEmpty());
        EXPECT_TRUE(W->domXml().contains(QStringLiteral("class=\"%1\"").arg(W->name())));
        // Made without a parent, so the unique_ptr is the sole owner.
        std::unique_ptr<QWidget> Made(W->createWidget(nullptr));
        ASSERT_NE(Made, nullptr);
        // The meta-object reports the nearest class that declares Q_OBJECT. A control without the
        // macro would give the name of its base class here and fail.
        EXPECT_EQ(QString::fromLatin1(Made->metaObject()->className()), W->name());
        // The check boxes and the hyperlink are widened to show their name.
        if (WidenedForTheirName().contains(W->name())) {
            // Only the width is free to grow, and it may not fall below the default; the height
            // stays exact.
            EXPECT_GE(Made->width(), Expected[I].DefaultSize.width());
            EXPECT_EQ(Made->height(), Expected[I].DefaultSize.height());
        } else {
            EXPECT_EQ(Made->size(), Expected[I].DefaultSize);
        }
    }
    // The pages as the libraries name them; a page spelt with a capital
    // in one registration is still the one page.
    QStringList Groups;
    // Collects each group at its first appearance, so the list checks the order of the pages as
    // well as their names. A stray "StdUtil" would show up as an entry of its own.
    for (auto* W : Widgets)
        if (!Groups.contains(W->group()))
            Groups << W->group();
    EXPECT_EQ(Groups, (QStringList{"dbUtil", "stdUtil", "JXButtonBar", "IsdnTB3", "Kalvor", "Imports", "JXDB"}));
    // The blotter and the page renderer are on "stdUtil", and both take the
    // controls laid out on them; the panels, the group box, the scroll box
    // and the notebooks' pages take them too; no other control is a
    // container.
    QStringList Containers;
    // Each entry joins name and group, as in "TBlotter@stdUtil", so one comparison covers which
    // widgets are containers, the page each is on and their order.
    for (auto* W : Widgets)
        if (W->isContainer())
            Containers << W->name() + QLatin1Char('@') + W->group();
    EXPECT_EQ(Containers, (QStringList{"TBlotter@stdUtil", "TMsgScrollBox@Kalvor", "tKesparReport@stdUtil", "TJXPanel@Imports", "TJXEdgedPanel@Imports",
                                       "TJXGroupBox@Imports", "TJXScrollBox@Imports", "TJXTabSheet@Imports",
                                       "TJXTabPages@Imports"}));
}

TEST(DesignerPlugin, OffersEveryRegisteredControlClassTheDataLabelsIncluded)
{
    LoadedPlugin Plugin;
    ASSERT_NE(Plugin.Collection, nullptr);
    QStringList Offered;
    // Entries without XML are not shown in the widget box; this leaves out TJXTabPage, which is no
    // widget of the table.
    for (auto* W : Plugin.Collection->customWidgets())
        if (!W->domXml().isEmpty())
            Offered << W->name();
    // A class registered by several units, such as T_DBEdit by UtilReg and _DBCtrls, is counted
    // once. Offered is not thinned out in the same way, so a widget offered twice makes the lists
    // differ.
    QStringList Registered;
    for (const TRegistration& R : Registrations())
        if (R.Kind == TKind::Widget && !Registered.contains(R.ClassName))
            Registered << R.ClassName;
    EXPECT_EQ(MissingWidgetClasses(), QStringList());
    // Both lists are sorted because only their contents matter here; the order is checked in
    // OffersTheTableWidgetsInGroupsAndOrder.
    Offered.sort();
    Registered.sort();
    EXPECT_EQ(Offered, Registered);
    // These are named one by one because the comparison above would still hold if a class vanished
    // from the table and from the plugin together.
    for (const char* C : {"TJXDBLabel", "TDBLabel3D", "TJXButtonEdit", "TJXDBButtonEdit", "TJXPathEdit",
                          "TJXFloatEdit", "TJXSpinEdit", "TJXDateEdit", "TJXDBFloatEdit", "TJXComboBox",
                          "TJXDBComboBox", "TJXColorCombo", "TJXColorList", "TJXComboColor", "TJXCheckList",
                          "TJXUpDown", "TJXKalender", "TJXShowHotKey"})
        EXPECT_TRUE(Offered.contains(QLatin1String(C))) << C;
}

// A control dropped from the widget box has the size it gives itself at
// creation, on the form and in the form file alike; the check boxes and the
// hyperlink are as wide as their name needs (the drop test checks that
// their name shows whole).
TEST(DesignerPlugin, DroppedControlsHaveTheirSizeAtCreation)
{
    LoadedPlugin Plugin;
    ASSERT_NE(Plugin.Collection, nullptr);
    const QHash<QString, QSize> AtCreation = {
        {"TJXLabel", {65, 15}},        {"TJXDBLabel", {65, 15}},       {"TJXStaticText", {185, 41}},
        {"TJXPanel", {185, 41}},       {"TJXEdgedPanel", {185, 65}},   {"TJXImage", {105, 105}},
        {"TJXScrollImage", {244, 184}}, {"TJXCheckBox", {100, 17}},
        {"TJXLCDPanel", {136, 19}},    {"TJXAnimatedLabel", {105, 20}}, {"TJXProgressBar", {250, 17}},
        {"TJXColorBar", {104, 104}},   {"TJXScrollBox", {185, 41}},    {"TJXDBNavigator", {312, 24}},
        {"TJXTabBar", {320, 19}},       {"TJXDBListBoxEx", {150, 108}},
        {"TJXHintButton", {100, 25}},  {"TBlotter", {185, 41}},      {"TW95Meter", {100, 18}},
        {"TJXTabSet", {300, 19}},      {"TMsgScrollBox", {185, 41}},  {"TDPaintBox", {105, 105}},
    };
    // Counts the entries of AtCreation that were met. A name the plugin does not offer would
    // otherwise never be looked up, and its size would go unchecked without a failure.
    int Seen = 0;
    for (auto* W : Plugin.Collection->customWidgets()) {
        const auto Size = AtCreation.constFind(W->name());
        if (Size == AtCreation.constEnd())
            continue;
        ++Seen;
        SCOPED_TRACE(W->name().toStdString());
        // Form has to be declared before Made. Locals are destroyed in reverse order, so the
        // control goes first and detaches itself from its parent; the other way round Form would
        // delete its child and the unique_ptr would delete it again.
        QWidget Form;
        std::unique_ptr<QWidget> Made(W->createWidget(&Form));
        EXPECT_EQ(Made->size(), *Size);
        // The XML must carry the same numbers as the live control, written without space between
        // the two elements: for TJXLabel it is "<width>65</width><height>15</height>".
        EXPECT_TRUE(W->domXml().contains(QStringLiteral("<width>%1</width><height>%2</height>")
                                             .arg(Size->width())
                                             .arg(Size->height())));
    }
    EXPECT_EQ(Seen, AtCreation.size());
    // These give themselves only a width: the navigation bar and the button
    // bar are left-aligned and take their parent's height, the combo's
    // height follows its font.
    const QHash<QString, int> Widths = {{"TJXOutlookBar", 104}, {"TJXButtonBar", 100}, {"TJXDBComboBoxEx", 150}};
    for (auto* W : Plugin.Collection->customWidgets()) {
        if (!Widths.contains(W->name()))
            continue;
        QWidget Form;
        std::unique_ptr<QWidget> Made(W->createWidget(&Form));
        EXPECT_EQ(Made->width(), Widths.value(W->name())) << W->name().toStdString();
    }
}

namespace {

// Builds the form Designer makes from a widget-box entry's XML.
class TDropBuilder : public QFormBuilder {
protected:
    // Called by the form builder for each widget element in the XML. Classes known to the registry
    // are made by its Create functions, and the rest, such as Qt's own widgets, go to the base
    // class. InnerWidgets() is searched too, so that classes outside the widget box can be built
    // when they appear inside a dropped control.
    QWidget* createWidget(const QString& ClassName, QWidget* Parent, const QString& Name) override
    {
        for (const auto& Widgets : {OfferedWidgets(), InnerWidgets()})
            for (const TOfferedWidget& W : Widgets)
                if (W.ClassName == ClassName) {
                    QWidget* Made = W.Create(Parent);
                    // The base class would set the object name; since this path bypasses it, the
                    // name from the XML has to be set here.
                    Made->setObjectName(Name);
                    return Made;
                }
        return QFormBuilder::createWidget(ClassName, Parent, Name);
    }
};

// Gives the control as it stands after a drop, built from the entry's XML and not by the plugin's
// createWidget(). The caller owns the result. It is null if the XML cannot be loaded, so callers
// check it before use.
std::unique_ptr<QWidget> Dropped(QDesignerCustomWidgetInterface& W)
{
    QByteArray Xml = W.domXml().toUtf8();
    // The buffer works on Xml directly and does not copy it, so Xml must stay alive until load()
    // has returned.
    QBuffer Buffer(&Xml);
    Buffer.open(QIODevice::ReadOnly);
    TDropBuilder Builder;
    return std::unique_ptr<QWidget>(Builder.load(&Buffer));
}

}  // namespace

TEST(DesignerPlugin, ADroppedNotebookStartsWithItsPageVorgabe)
{
    LoadedPlugin Plugin;
    ASSERT_NE(Plugin.Collection, nullptr);
    for (auto* W : Plugin.Collection->customWidgets()) {
        if (W->name() == "TJXTabPages") {
            std::unique_ptr<QWidget> Made = Dropped(*W);
            // A failed load and a control of the wrong class both end as null here, so the one
            // ASSERT covers both.
            auto* Pages = dynamic_cast<TJXTabPages*>(Made.get());
            ASSERT_NE(Pages, nullptr);
            EXPECT_EQ(Pages->Items(), QStringList{"Vorgabe"});
            ASSERT_EQ(Pages->PageCount(), 1);
            EXPECT_EQ(Pages->Page(0)->PageCaption(), "Vorgabe");
            EXPECT_EQ(Pages->Index(), 0);
            // isHidden() and not isVisible(): the notebook is never shown in this test, so
            // isVisible() would be false for its page in any case.
            EXPECT_FALSE(Pages->Page(0)->isHidden());
        } else if (W->name() == "TJXTabSheet") {
            std::unique_ptr<QWidget> Made = Dropped(*W);
            auto* Sheet = dynamic_cast<TJXTabSheet*>(Made.get());
            ASSERT_NE(Sheet, nullptr);
            EXPECT_EQ(Sheet->Items(), QStringList{"Vorgabe"});
            ASSERT_NE(Sheet->Page(), nullptr);
            EXPECT_EQ(Sheet->Page()->PageCaption(), "Vorgabe");
            // findChildren() searches all levels, so a second page left anywhere below the sheet
            // would be counted.
            EXPECT_EQ(Sheet->findChildren<TJXTabPage*>().size(), 1);
        }
    }
}

TEST(DesignerPlugin, ADroppedBlotterFillsItsParentFramedInGreenWhileOneMadeInCodeStaysPlain)
{
    LoadedPlugin Plugin;
    ASSERT_NE(Plugin.Collection, nullptr);
    QDesignerCustomWidgetInterface* Blotter = nullptr;
    for (auto* W : Plugin.Collection->customWidgets())
        if (W->name() == "TBlotter")
            Blotter = W;
    ASSERT_NE(Blotter, nullptr);
    std::unique_ptr<QWidget> Made = Dropped(*Blotter);
    ASSERT_NE(Made, nullptr);
    // Read by property name, the way Designer sees them. An unknown property would give an invalid
    // variant, which toInt() turns into 0 and not 8.
    EXPECT_EQ(Made->property("BorderWidth").toInt(), 8);
    EXPECT_EQ(Made->property("Color").value<QColor>(), QColor(0, 128, 0));
    EXPECT_EQ(Made->property("Align").value<JXChoices::TJXAlign>(), JXChoices::TJXAlign::alClient);

    QWidget Form;
    TBlotter InCode(&Form);
    // The constructor alone leaves no border, the button-face colour and no alignment, so the
    // values checked above belong to the drop and not to the class.
    EXPECT_EQ(InCode.BorderWidth, 0);
    EXPECT_EQ(InCode.Color(), clBtnFace);
    EXPECT_EQ(InCode.Align(), alNone);
}

TEST(DesignerPlugin, TaskMenusCarryTheVerbs)
{
    LoadedPlugin Plugin;
    ASSERT_NE(Plugin.Collection, nullptr);
    // Takes the place of the extension manager of a running Designer. It is declared outside the
    // loop below and so outlives the controls that are asked for their menus.
    QExtensionManager Manager;
    // The collection interface has no such method, so the call goes by name through the
    // meta-object. The interface is not a QObject either, hence the dynamic_cast across to the
    // plugin object. invokeMethod() gives false if no method fits the name and the argument type.
    ASSERT_TRUE(QMetaObject::invokeMethod(dynamic_cast<QObject*>(Plugin.Collection), "registerTaskMenus",
                                          Q_ARG(QExtensionManager*, &Manager)));
    // In Verbs, "-" stands for a separator. An empty Default means that the menu names no
    // preferred action.
    struct Case {
        const char* Class;
        QStringList Verbs;
        QString Default;
    };
    const Case Cases[] = {
        {"TJXTabPages",
         {"&Items bearbeiten ...", "-", "&Nächste Seite ...", "&Vorherige Seite ...", "Hint bearbeiten ..."},
         "&Items bearbeiten ..."},
        {"TJXTabSet", {"Items bearbeiten ...", "Hint bearbeiten ..."}, "Items bearbeiten ..."},
        {"TJXButton", {"&Glyphs editieren", "Hint bearbeiten ..."}, "&Glyphs editieren"},
        {"TJXStatusBar", {"&Panels bearbeiten ...", "Hint bearbeiten ..."}, "&Panels bearbeiten ..."},
        {"TJXOutlookBar",
         {"Gruppen bearbeiten ...", "Gruppe hinzufügen ...", "Eintrag hinzufügen ...", "Öffnen ...",
          "Hint bearbeiten ..."},
         "Gruppen bearbeiten ..."},
        {"TZahnSchema",
         {"Zahnschema wählen ...", "DatabaseName ...", "TableName ...", "Hint Editor ...", "Hilfe-Kontext ..."}, ""},
        {"TGZSAnsicht", {"DatabaseName ...", "TableName ...", "Hint Editor ...", "Hilfe-Kontext ..."}, ""},
        {"TButWin", {"Toolbar Schaltflächen-Editor ...", "Hint Editor ...", "Hilfe-Kontext ..."}, ""},
        {"T_DBEdit", {"Hint Editor ...", "Hilfe-Kontext ..."}, ""},
        {"TJXLabel", {"Hint bearbeiten ..."}, ""},
        {"TJXDateEdit", {"Value ...", "ValueMin ...", "ValueMax ...", "Hint bearbeiten ..."}, ""},
        {"TDBLabel3D", {"Hint Editor ...", "Hilfe-Kontext ..."}, ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Class);
        QDesignerCustomWidgetInterface* Found = nullptr;
        for (auto* W : Plugin.Collection->customWidgets())
            if (W->name() == C.Class)
                Found = W;
        ASSERT_NE(Found, nullptr);
        std::unique_ptr<QWidget> Made(Found->createWidget(nullptr));
        auto* Menu = qt_extension<QDesignerTaskMenuExtension*>(&Manager, Made.get());
        ASSERT_NE(Menu, nullptr);
        QStringList Texts;
        // A separator that carries a text becomes "separator with text ..." in the list, so the
        // comparison fails and its message shows the text.
        for (QAction* A : Menu->taskActions())
            // A separator is a bare line: a text of its own would show beside it.
            Texts << (!A->isSeparator()        ? A->text()
                      : A->text().isEmpty() ? QStringLiteral("-")
                                            : QStringLiteral("separator with text ") + A->text());
        EXPECT_EQ(Texts, C.Verbs);
        // A null QString equals an empty one, so a menu without a preferred action matches a
        // Default of "".
        EXPECT_EQ(Menu->preferredEditAction() ? Menu->preferredEditAction()->text() : QString(), C.Default);
    }
}

TEST(DesignerPlugin, TheProgramDoesNotDependOnIt)
{
    const QString Program = QStringLiteral(QUORBEL_PROGRAM_FILE);
    if (!QFileInfo::exists(Program))
        GTEST_SKIP() << "the program is not built in this tree";
    QProcess Readelf;
    // readelf -d prints the dynamic section of the program, where each shared library it is linked
    // against has a NEEDED entry.
    Readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), Program});
    // The limit is in milliseconds, so one minute. The call also gives false if readelf could not
    // be started.
    ASSERT_TRUE(Readelf.waitForFinished(60000));
    const QString Dynamic = QString::fromLocal8Bit(Readelf.readAllStandardOutput());
    // Shows that there is real output to search. On empty output the three checks below would all
    // hold.
    EXPECT_TRUE(Dynamic.contains(QStringLiteral("NEEDED")));
    EXPECT_FALSE(Dynamic.contains(QStringLiteral("Designer"), Qt::CaseInsensitive));
    EXPECT_FALSE(Dynamic.contains(QStringLiteral("UiPlugin"), Qt::CaseInsensitive));
    EXPECT_FALSE(Dynamic.contains(QStringLiteral("quorbel_designer")));
}

TEST(DesignerPlugin, AConfigureWithoutTheOptionHasNoPluginTarget)
{
    // Declared before Cmake and so destroyed after it: if the wait below times out, the QProcess
    // destructor ends cmake before the directory is removed.
    QTemporaryDir Build;
    QProcess Cmake;
    // Joins error output to standard output, so that readAll() in the failure message below
    // includes what cmake reports as errors.
    Cmake.setProcessChannelMode(QProcess::MergedChannels);
    // The plugin's option is not passed, so the configure runs with its default. The Ninja
    // generator writes its build statements to build.ninja, which lets a plain text search tell
    // whether a target exists.
    Cmake.start(QStringLiteral("cmake"), {QStringLiteral("-S"), QStringLiteral(QUORBEL_SOURCE_DIR), QStringLiteral("-B"),
                                          Build.path(), QStringLiteral("-G"), QStringLiteral("Ninja"),
                                          QStringLiteral("-DQUORBEL_BUILD_TESTS=OFF"),
                                          QStringLiteral("-DQUORBEL_BUILD_BENCH=OFF")});
    ASSERT_TRUE(Cmake.waitForFinished(180000));
    ASSERT_EQ(Cmake.exitCode(), 0) << Cmake.readAll().toStdString();
    QFile Ninja(Build.filePath(QStringLiteral("build.ninja")));
    ASSERT_TRUE(Ninja.open(QIODevice::ReadOnly));
    const QByteArray Rules = Ninja.readAll();
    // A library target that must be there, as proof that the file holds the project's rules before
    // the absence of others is tested.
    EXPECT_TRUE(Rules.contains("kalvorutil"));
    EXPECT_FALSE(Rules.contains("quorbel_designer"));
    EXPECT_FALSE(Rules.contains("Qt6Designer") || Rules.contains("libQt6Designer"));
}

// At the widget box's 22 pixels a long, low control shrunk whole was a
// line one or two pixels high; every icon shows a picture at least 14
// pixels each way.
TEST(DesignerPlugin, EveryPaletteIconIsReadableAtTheWidgetBoxSize)
{
    LoadedPlugin Plugin;
    ASSERT_NE(Plugin.Collection, nullptr);
    for (auto* W : Plugin.Collection->customWidgets()) {
        if (W->domXml().isEmpty())
            continue;
        SCOPED_TRACE(W->name().toStdString());
        const QImage Icon = W->icon().pixmap(22, 22).toImage();
        // Starts as a null rectangle and grows to the bounding box of all pixels that are not
        // fully transparent. Pixels at (3,5) and (18,5) alone give a box 16 wide and 1 high, which
        // passes on width and fails on height. A fully transparent icon leaves it null, with width
        // and height 0.
        QRect Drawn;
        for (int Y = 0; Y < Icon.height(); ++Y)
            for (int X = 0; X < Icon.width(); ++X)
                if (qAlpha(Icon.pixel(X, Y)) > 0)
                    Drawn |= QRect(X, Y, 1, 1);
        EXPECT_GE(Drawn.width(), 14);
        EXPECT_GE(Drawn.height(), 14);
    }
}
