/*
 * Holds the tables that describe the component classes to Designer and answers questions about a
 * class from them. BuildTable lists the classes by unit, page and library; OfferedWidgets joins
 * those rows with the factories and the container set to make the list of widgets that can be
 * placed. The class name is the key that ties the tables together, so it must be spelled alike in
 * each of them. Further functions look up a class's menu verbs, its text property and the XML it
 * starts with, and IconOf turns a picture of a control into a small icon. The tables are built on
 * first use and not changed afterwards.
 */
#include "tools/designer/editors/Registry.h"

#include "tools/designer/editors/Verbs.h"

#include "lib/jximports/controls/JXAnimatedLabel.h"
#include "lib/jximports/controls/JXButton.h"
#include "lib/jximports/controls/JXButtonEdit.h"
#include "lib/jximports/controls/JXCheckBox.h"
#include "lib/jximports/controls/JXCheckList.h"
#include "lib/jximports/controls/JXColorCombo.h"
#include "lib/jximports/controls/JXComboColor.h"
#include "lib/jximports/controls/JXCombos.h"
#include "lib/jximports/controls/JXFloatEdit.h"
#include "lib/jximports/controls/JXHotKey.h"
#include "lib/jximports/controls/JXKalender.h"
#include "lib/jximports/controls/JXUpDown.h"
#include "lib/jximports/controls/JXColorBar.h"
#include "lib/jximports/controls/JXDBComps.h"
#include "lib/jximports/controls/JXDBNavigator.h"
#include "lib/jximports/controls/JXElectronic.h"
#include "lib/jximports/controls/JXGroupBox.h"
#include "lib/jximports/controls/JXHintButton.h"
#include "lib/jximports/controls/JXHyperlink.h"
#include "lib/jximports/controls/JXImage.h"
#include "lib/jximports/controls/JXLabel.h"
#include "lib/jximports/controls/JXOutlookBar.h"
#include "lib/jximports/controls/JXPanels.h"
#include "lib/jximports/controls/JXProgressBar.h"
#include "lib/jximports/controls/JXRichEdit.h"
#include "lib/jximports/controls/JXScrollBox.h"
#include "lib/jximports/controls/JXStatusBar.h"
#include "lib/jximports/controls/JXTabBar.h"
#include "lib/jximports/controls/JXTabPages.h"
#include "lib/jximports/controls/JXTabSet.h"
#include "lib/kalvorutil/chart/GZSAnsicht.h"
#include "lib/kalvorutil/chart/KesparReport.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/Zschema.h"
#include "lib/kalvorutil/controls/Blotter2.h"
#include "lib/kalvorutil/controls/ButWin.h"
#include "lib/kalvorutil/controls/DPaintBox.h"
#include "lib/kalvorutil/controls/MsgScrollBox.h"
#include "lib/kalvorutil/controls/JXButtonBar.h"
#include "lib/kalvorutil/controls/Label3D.h"
#include "lib/kalvorutil/controls/W95Meter.h"
#include "lib/kalvorutil/data/Dateedit.h"
#include "lib/kalvorutil/data/Dbdateed.h"
#include "lib/kalvorutil/data/JXDBShowGrid.h"
#include "lib/kalvorutil/data/Tisdn.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/kalvorutil/data/_DBNavigator.h"
#include "lib/kalvorutil/data/_DBRadio.h"

#include <QHash>
#include <QWidget>

#include <memory>
#include <QSet>

namespace DesignTime {

namespace {

// Shorthands that keep the rows of BuildTable short. Rows of kind N remain visible through
// Registrations, but OfferedWidgets and MissingWidgetClasses pass over them.
constexpr auto W = TKind::Widget;
constexpr auto N = TKind::NonVisual;
constexpr auto K = TLibrary::KalvorUtil;
constexpr auto J = TLibrary::JXImports;

// One unit's registration: its classes on one page, numbered in order.
void Unit(std::vector<TRegistration>& Table, const QString& Name, const QString& Page, TLibrary Library,
          std::initializer_list<std::pair<const char*, TKind>> Classes, const QStringList& Editors = {})
{
    // The numbering starts anew with each call, not with each unit name: the three calls for
    // UtilReg each begin at 1. In the first of them T_DBEdit gets 1 and T_DBEditButton 2.
    int Order = 0;
    for (const auto& [Class, Kind] : Classes)
        Table.push_back({Name, Page, QString::fromLatin1(Class), ++Order, Kind, Library, Editors});
    // A unit that registers editors only has a row without a class.
    if (Classes.size() == 0 && !Editors.isEmpty())
        Table.push_back({Name, Page, QString(), 0, N, Library, Editors});
}

// Row order matters here. A class may be registered more than once, and OfferedWidgets takes the
// unit, page and library from its first row that has a factory; the first row of a page also fixes
// how the page is spelled. Moving rows can therefore move a widget to another page or change its
// tooltip. A new row of kind W also needs an entry in Factories, or the widget is not offered.
std::vector<TRegistration> BuildTable()
{
    std::vector<TRegistration> T;
    // The KalvorUtil library's common registration.
    Unit(T, "UtilReg", "dbUtil", K,
         {{"T_DBEdit", W}, {"T_DBEditButton", W}, {"T_DBComboBox", W}, {"T_DBMemo", W}, {"T_DBNavigator", W},
          {"TDBDateEdit", W}, {"TTempTable", N}, {"TDBLabel3D", W}, {"T_DBRadioGroup", W}, {"TDBF", N}},
         {"TToolBtnsProperty", "THelpContextEditor", "TFilenameProperty"});
    Unit(T, "UtilReg", "stdUtil", K,
         {{"T_EditButton", W}, {"TDateEdit", W}, {"TLabel3D", W}, {"TW95Meter", W}, {"TVSSComm32", N},
          {"TBlotter", W}, {"TTips", N}});
    // This page differs from the one above only in case. Because stdUtil was registered first,
    // TZahnSchema and the other widgets listed here are offered under stdUtil.
    Unit(T, "UtilReg", "StdUtil", K,
         {{"TJustOne", N}, {"TSysInfo", N}, {"TZahnSchema", W}, {"TButWin", W}, {"TZahnschemaPhoto", W},
          {"TGZSAnsicht", W}});
    // The KalvorUtil units' own registrations.
    Unit(T, "_DBCtrls", "dbUtil", K,
         {{"T_DBEdit", W}, {"T_DBEditButton", W}, {"T_DBComboBox", W}, {"T_DBMemo", W}, {"T_DBNavigator", W}});
    Unit(T, "_DBRadio", "dbUtil", K, {{"T_DBRadioGroup", W}});
    Unit(T, "Dbdateed", "dbUtil", K, {{"TDBDateEdit", W}});
    Unit(T, "Dateedit", "stdUtil", K, {{"TDateEdit", W}});
    // With no classes but one editor, Unit adds a single row with an empty class name and order 0.
    // Its kind is N, so it never becomes a widget.
    Unit(T, "HintEdit", "", K, {}, {"THintProperty"});
    Unit(T, "HlpConEd", "", K, {}, {"THelpContextEditor"});
    Unit(T, "ButWin", "stdUtil", K, {{"TButWin", W}}, {"TToolBtnsProperty"});
    Unit(T, "Label3D", "stdUtil", K, {{"TLabel3D", W}});
    Unit(T, "Blotter2", "stdUtil", K, {{"TBlotter", W}});
    Unit(T, "W95Meter", "stdUtil", K, {{"TW95Meter", W}});
    // The button bar has a palette page of its own.
    Unit(T, "JXButtonBar", "JXButtonBar", K, {{"TJXButtonBar", W}});
    // Kinds can be mixed within a unit: IsdnTB is number 1 and not offered as a widget,
    // TISDNButton is number 2 and is.
    Unit(T, "Tisdn", "IsdnTB3", K, {{"IsdnTB", N}, {"TISDNButton", W}});
    Unit(T, "VSSComm32", "VSS", K, {{"TVSSComm32", N}});
    Unit(T, "Tips", "stdUtil", K, {{"TTips", N}});
    Unit(T, "Justone", "StdUtil", K, {{"TJustOne", N}}, {"TStringProperty"});
    Unit(T, "ZSchemaPhoto", "stdUtil", K, {{"TZahnschemaPhoto", W}},
         {"TZahnschemaPhotoProperty", "TDatabaseNameProperty", "TTableNameProperty"});
    Unit(T, "Zschema", "stdUtil", K, {{"TZahnSchema", W}},
         {"TZahnSchemaProperty", "TDatabaseNameProperty", "TTableNameProperty"});
    Unit(T, "GZSAnsicht", "stdUtil", K, {{"TGZSAnsicht", W}}, {"TDatabaseNameProperty", "TTableNameProperty"});
    // The scroll box that reports its steps and the picture paint box.
    Unit(T, "MsgScrollBox", "Kalvor", K, {{"TMsgScrollBox", W}});
    Unit(T, "DPaintBox", "Kalvor", K, {{"TDPaintBox", W}});
    // The page renderer: a panel on which a page is laid out at design time.
    Unit(T, "KesparReport", "stdUtil", K, {{"tKesparReport", W}});

    // The JXImports library: base and display controls, system components.
    Unit(T, "JXLabel", "Imports", J, {{"TJXLabel", W}, {"TJXDBLabel", W}, {"TJXPanel", W}, {"TJXStaticText", W}});
    Unit(T, "JXPanels", "Imports", J, {{"TJXEdgedPanel", W}});
    Unit(T, "JXHyperlink", "Imports", J, {{"TJXHyperlink", W}});
    Unit(T, "JXImage", "Imports", J, {{"TJXImage", W}, {"TJXScrollImage", W}});
    Unit(T, "JXGroupBox", "Imports", J, {{"TJXGroupBox", W}, {"TJXRadioGroup", W}, {"TJXCheckGroup", W}});
    Unit(T, "JXCheckBox", "Imports", J, {{"TJXCheckBox", W}, {"TJXDBCheckBox", W}});
    Unit(T, "JXElectronic", "Imports", J,
         {{"TJXDBLed", W}, {"TJXLed", W}, {"TJXSwitch", W}, {"TJXSegment", W}, {"TJXLCDPanel", W}});
    Unit(T, "JXAnimatedLabel", "Imports", J, {{"TJXAnimatedLabel", W}});
    Unit(T, "JXProgressBar", "Imports", J, {{"TJXProgressBar", W}});
    Unit(T, "JXColorBar", "Imports", J, {{"TJXColorBar", W}});
    Unit(T, "JXScrollBox", "Imports", J, {{"TJXScrollBox", W}});
    // Classes of kind N need no factory, which is why this file includes no header for them.
    Unit(T, "JXAppExec", "Imports", J, {{"TJXAppExec", N}}, {"TClassProperty"});
    Unit(T, "JXFileInfo", "Imports", J, {{"TJXFileInfo", N}}, {"TClassProperty"});
    Unit(T, "JXKeyHandler", "Imports", J, {{"TJXKeyHandler", N}}, {"TJXKHKeyProperty"});
    Unit(T, "JXOneInst", "Imports", J, {{"TJXOneInst", N}});
    Unit(T, "JXSerCom", "Imports", J, {{"TJXSerCom", N}});
    Unit(T, "JXSyncComm", "Imports", J, {{"TJXSyncComm", N}});
    Unit(T, "JXSystemMenu", "Imports", J, {{"TJXSystemMenu", N}});
    Unit(T, "JXTaskIcon", "Imports", J, {{"TJXTaskIcon", N}});
    Unit(T, "JXSysInfo", "Imports", J, {{"TJXSysInfo", N}});
    Unit(T, "JXDfuAccess", "Imports", J, {{"TJXDfuAccess", N}});
    Unit(T, "JXMailApi", "Imports", J, {{"TJXMailApi", N}});
    // Edits, combo boxes, lists and the calendar.
    Unit(T, "JXButtonEdit", "Imports", J, {{"TJXButtonEdit", W}, {"TJXDBButtonEdit", W}, {"TJXPathEdit", W}},
         {"TClassProperty"});
    Unit(T, "JXPathDlg", "Imports", J, {{"TJXPathDlg", N}});
    Unit(T, "JXUpDown", "Imports", J, {{"TJXUpDown", W}});
    Unit(T, "JXFloatEdit", "Imports", J, {{"TJXFloatEdit", W}, {"TJXSpinEdit", W}, {"TJXDateEdit", W}},
         {"TJXDateProperty"});
    // A second call for the same unit, since one call can fill only one page. TJXDBFloatEdit thus
    // starts again at number 1 on its own page.
    Unit(T, "JXFloatEdit", "JXDB", J, {{"TJXDBFloatEdit", W}});
    Unit(T, "JXCombos", "Imports", J, {{"TJXComboBox", W}, {"TJXDBComboBox", W}});
    Unit(T, "JXColorCombo", "Imports", J, {{"TJXColorCombo", W}, {"TJXColorList", W}});
    Unit(T, "JXComboColor", "Imports", J, {{"TJXComboColor", W}});
    Unit(T, "JXPopupList", "Imports", J, {{"TJXPopupList", N}});
    Unit(T, "JXCheckList", "Imports", J, {{"TJXCheckList", W}});
    Unit(T, "JXKalender", "Imports", J, {{"TJXKalender", W}});
    // A dialog component: the format editor has no widget to hang on in Designer.
    Unit(T, "JXDateTimeFormat", "Imports", J, {{"TJXDateTimeFormat", N}},
         {"TJXDTFFormatProperty", "TJXDTFFormatEditor"});
    Unit(T, "JXHotKey", "Imports", J, {{"TJXShowHotKey", W}});
    // Tab strip and tabbed pages.
    Unit(T, "JXTabSet", "Imports", J, {{"TJXTabSet", W}}, {"TJXCustomTabSetEditor"});
    Unit(T, "JXTabPages", "Imports", J, {{"TJXTabSheet", W}, {"TJXTabPages", W}},
         {"TJXTabPagesEditor", "TJXTabPagesProperty"});
    // Buttons, lists, navigator, status bar, navigation bar, ruler, rich edit.
    Unit(T, "JXButton", "Imports", J, {{"TJXButton", W}}, {"TJXButtonGlyphsEditor", "TJXButtonGlyphsProperty"});
    Unit(T, "JXHintButton", "Imports", J, {{"TJXHintButton", W}});
    Unit(T, "JXDBComps", "Imports", J, {{"TJXDBListBoxEx", W}, {"TJXDBComboBoxEx", W}});
    Unit(T, "JXDBNavigator", "Imports", J, {{"TJXDBNavigator", W}});
    // The library given here is independent of the header path, which comes from the factory. For
    // this class the factory names a header under lib/kalvorutil.
    Unit(T, "JXDBShowGrid", "Imports", J, {{"TJXDBShowGrid", W}});
    Unit(T, "JXStatusBar", "Imports", J, {{"TJXStatusBar", W}}, {"TJXStatusBarEditor"});
    Unit(T, "JXOutlookBar", "Imports", J, {{"TJXOutlookBar", W}});
    Unit(T, "JXOutlookProp", "", J, {},
         {"TJXOutlookBarEditor", "TJXOutlookPageBtnEditor", "TJXOutlookPageEditor"});
    Unit(T, "JXTabBar", "Imports", J, {{"TJXTabBar", W}});
    Unit(T, "JXRichEdit", "Imports", J, {{"TJXRichEdit", W}});
    // A dialog component: no window on the form.
    Unit(T, "JXSearchReplaceDlg", "Imports", J, {{"TJXSearchReplaceDlg", N}}, {"TJXSRDFormatEditor"});
    Unit(T, "JXHintEditor", "", J, {}, {"TJXHintProperty"});
    return T;
}

// What is needed to create one widget class and to name its header. Include points to a string
// literal in the Factories table, so nobody has to free it.
struct TFactory {
    const char* Include;
    // An invalid size means that the control sets its own, which OfferedWidgets then measures.
    QSize Size;
    std::function<QWidget*(QWidget*)> Create;
};

// Builds the factory entry for class C. The class must have a constructor that accepts a parent
// widget; otherwise its row in Factories does not compile. The created control belongs to the
// parent it is given.
template <class C>
TFactory Make(const char* Include, QSize Size)
{
    return {Include, Size, [](QWidget* Parent) -> QWidget* { return new C(Parent); }};
}

// A control that gives itself its size at creation is dropped at that size.
template <class C>
TFactory MakeOwnSize(const char* Include)
{
    // A default QSize is -1 by -1 and therefore invalid, which is the mark OfferedWidgets tests
    // for.
    return Make<C>(Include, QSize());
}

// Finds a control's own size by creating one on a form that is never shown and throwing it away.
// Like any use of QWidget, this needs a running QApplication.
QSize SizeAtCreation(const std::function<QWidget*(QWidget*)>& Create)
{
    QWidget Form;
    // Declared after Form, so it is destroyed first and takes itself off the form's list of
    // children. In the reverse order the form would delete the control and the pointer would
    // delete it a second time.
    std::unique_ptr<QWidget> Made(Create(&Form));
    return Made->size();
}

// Maps a class name to the way to create it. The hash is constant after its first use, so
// iterators into it stay valid. An entry for a class that has no registration of kind Widget has
// no effect on the offered list.
const QHash<QString, TFactory>& Factories()
{
    static const QHash<QString, TFactory> F = {
        {"T_DBEdit", Make<T_DBEdit>("lib/kalvorutil/data/_DBCtrls.h", {121, 23})},
        {"T_DBEditButton", Make<T_DBEditButton>("lib/kalvorutil/data/_DBCtrls.h", {121, 23})},
        {"T_DBComboBox", Make<T_DBComboBox>("lib/kalvorutil/data/_DBCtrls.h", {145, 23})},
        {"T_DBMemo", Make<T_DBMemo>("lib/kalvorutil/data/_DBCtrls.h", {185, 89})},
        {"T_DBNavigator", Make<T_DBNavigator>("lib/kalvorutil/data/_DBNavigator.h", {240, 25})},
        {"TDBDateEdit", Make<TDBDateEdit>("lib/kalvorutil/data/Dbdateed.h", {121, 23})},
        {"T_DBRadioGroup", Make<T_DBRadioGroup>("lib/kalvorutil/data/_DBRadio.h", {185, 105})},
        {"T_EditButton", Make<T_EditButton>("lib/kalvorutil/data/_DBCtrls.h", {121, 23})},
        {"TDateEdit", Make<TDateEdit>("lib/kalvorutil/data/Dateedit.h", {121, 23})},
        {"TLabel3D", Make<TLabel3D>("lib/kalvorutil/controls/Label3D.h", {65, 17})},
        {"TW95Meter", MakeOwnSize<TW95Meter>("lib/kalvorutil/controls/W95Meter.h")},
        {"TBlotter", MakeOwnSize<TBlotter>("lib/kalvorutil/controls/Blotter2.h")},
        {"TJXButtonBar", MakeOwnSize<TJXButtonBar>("lib/kalvorutil/controls/JXButtonBar.h")},
        {"TMsgScrollBox", MakeOwnSize<TMsgScrollBox>("lib/kalvorutil/controls/MsgScrollBox.h")},
        {"TDPaintBox", MakeOwnSize<TDPaintBox>("lib/kalvorutil/controls/DPaintBox.h")},
        {"TZahnSchema", Make<TZahnSchema>("lib/kalvorutil/chart/Zschema.h", {320, 240})},
        {"TButWin", Make<TButWin>("lib/kalvorutil/controls/ButWin.h", {185, 41})},
        {"TZahnschemaPhoto", Make<TZahnschemaPhoto>("lib/kalvorutil/chart/ZSchemaPhoto.h", {320, 240})},
        {"TGZSAnsicht", Make<TGZSAnsicht>("lib/kalvorutil/chart/GZSAnsicht.h", {320, 240})},
        {"tKesparReport", Make<tKesparReport>("lib/kalvorutil/chart/KesparReport.h", {300, 420})},
        {"TISDNButton", Make<TISDNButton>("lib/kalvorutil/data/Tisdn.h", {75, 25})},
        {"TDBLabel3D", Make<TDBLabel3D>("lib/kalvorutil/controls/Label3D.h", {65, 17})},
        {"TJXLabel", MakeOwnSize<TJXLabel>("lib/jximports/controls/JXLabel.h")},
        {"TJXDBLabel", Make<TJXDBLabel>("lib/jximports/controls/JXLabel.h", {65, 15})},
        {"TJXPanel", MakeOwnSize<TJXPanel>("lib/jximports/controls/JXLabel.h")},
        {"TJXStaticText", MakeOwnSize<TJXStaticText>("lib/jximports/controls/JXLabel.h")},
        {"TJXEdgedPanel", MakeOwnSize<TJXEdgedPanel>("lib/jximports/controls/JXPanels.h")},
        {"TJXHyperlink", Make<TJXHyperlink>("lib/jximports/controls/JXHyperlink.h", {65, 17})},
        {"TJXImage", MakeOwnSize<TJXImage>("lib/jximports/controls/JXImage.h")},
        {"TJXScrollImage", MakeOwnSize<TJXScrollImage>("lib/jximports/controls/JXImage.h")},
        {"TJXGroupBox", MakeOwnSize<TJXGroupBox>("lib/jximports/controls/JXGroupBox.h")},
        {"TJXRadioGroup", MakeOwnSize<TJXRadioGroup>("lib/jximports/controls/JXGroupBox.h")},
        {"TJXCheckGroup", MakeOwnSize<TJXCheckGroup>("lib/jximports/controls/JXGroupBox.h")},
        {"TJXCheckBox", MakeOwnSize<TJXCheckBox>("lib/jximports/controls/JXCheckBox.h")},
        {"TJXDBCheckBox", MakeOwnSize<TJXDBCheckBox>("lib/jximports/controls/JXCheckBox.h")},
        {"TJXDBLed", MakeOwnSize<TJXDBLed>("lib/jximports/controls/JXElectronic.h")},
        {"TJXLed", MakeOwnSize<TJXLed>("lib/jximports/controls/JXElectronic.h")},
        {"TJXSwitch", MakeOwnSize<TJXSwitch>("lib/jximports/controls/JXElectronic.h")},
        {"TJXSegment", MakeOwnSize<TJXSegment>("lib/jximports/controls/JXElectronic.h")},
        {"TJXLCDPanel", MakeOwnSize<TJXLCDPanel>("lib/jximports/controls/JXElectronic.h")},
        {"TJXAnimatedLabel", MakeOwnSize<TJXAnimatedLabel>("lib/jximports/controls/JXAnimatedLabel.h")},
        {"TJXProgressBar", MakeOwnSize<TJXProgressBar>("lib/jximports/controls/JXProgressBar.h")},
        {"TJXColorBar", MakeOwnSize<TJXColorBar>("lib/jximports/controls/JXColorBar.h")},
        {"TJXScrollBox", MakeOwnSize<TJXScrollBox>("lib/jximports/controls/JXScrollBox.h")},
        {"TJXTabSet", MakeOwnSize<TJXTabSet>("lib/jximports/controls/JXTabSet.h")},
        {"TJXTabSheet", Make<TJXTabSheet>("lib/jximports/controls/JXTabPages.h", {289, 250})},
        {"TJXTabPages", Make<TJXTabPages>("lib/jximports/controls/JXTabPages.h", {289, 250})},
        {"TJXButton", Make<TJXButton>("lib/jximports/controls/JXButton.h", {75, 25})},
        {"TJXHintButton", Make<TJXHintButton>("lib/jximports/controls/JXHintButton.h", {100, 25})},
        {"TJXDBListBoxEx", MakeOwnSize<TJXDBListBoxEx>("lib/jximports/controls/JXDBComps.h")},
        {"TJXDBComboBoxEx", MakeOwnSize<TJXDBComboBoxEx>("lib/jximports/controls/JXDBComps.h")},
        {"TJXDBNavigator", MakeOwnSize<TJXDBNavigator>("lib/jximports/controls/JXDBNavigator.h")},
        {"TJXDBShowGrid", Make<TJXDBShowGrid>("lib/kalvorutil/data/JXDBShowGrid.h", {320, 120})},
        {"TJXStatusBar", Make<TJXStatusBar>("lib/jximports/controls/JXStatusBar.h", {320, 19})},
        {"TJXOutlookBar", MakeOwnSize<TJXOutlookBar>("lib/jximports/controls/JXOutlookBar.h")},
        {"TJXTabBar", MakeOwnSize<TJXTabBar>("lib/jximports/controls/JXTabBar.h")},
        {"TJXRichEdit", Make<TJXRichEdit>("lib/jximports/controls/JXRichEdit.h", {185, 89})},
        {"TJXButtonEdit", Make<TJXButtonEdit>("lib/jximports/controls/JXButtonEdit.h", {121, 21})},
        {"TJXDBButtonEdit", Make<TJXDBButtonEdit>("lib/jximports/controls/JXButtonEdit.h", {121, 21})},
        {"TJXPathEdit", Make<TJXPathEdit>("lib/jximports/controls/JXButtonEdit.h", {121, 21})},
        {"TJXUpDown", Make<TJXUpDown>("lib/jximports/controls/JXUpDown.h", {17, 25})},
        {"TJXFloatEdit", Make<TJXFloatEdit>("lib/jximports/controls/JXFloatEdit.h", {121, 21})},
        {"TJXSpinEdit", Make<TJXSpinEdit>("lib/jximports/controls/JXFloatEdit.h", {121, 21})},
        {"TJXDateEdit", Make<TJXDateEdit>("lib/jximports/controls/JXFloatEdit.h", {121, 21})},
        {"TJXDBFloatEdit", Make<TJXDBFloatEdit>("lib/jximports/controls/JXFloatEdit.h", {121, 21})},
        {"TJXComboBox", Make<TJXComboBox>("lib/jximports/controls/JXCombos.h", {145, 21})},
        {"TJXDBComboBox", Make<TJXDBComboBox>("lib/jximports/controls/JXCombos.h", {145, 21})},
        {"TJXColorCombo", Make<TJXColorCombo>("lib/jximports/controls/JXColorCombo.h", {145, 22})},
        {"TJXColorList", Make<TJXColorList>("lib/jximports/controls/JXColorCombo.h", {145, 97})},
        {"TJXComboColor", Make<TJXComboColor>("lib/jximports/controls/JXComboColor.h", {145, 21})},
        {"TJXCheckList", Make<TJXCheckList>("lib/jximports/controls/JXCheckList.h", {121, 97})},
        {"TJXKalender", Make<TJXKalender>("lib/jximports/controls/JXKalender.h", {320, 180})},
        {"TJXShowHotKey", Make<TJXShowHotKey>("lib/jximports/controls/JXHotKey.h", {150, 21})},
    };
    return F;
}

// The classes that take child controls in Designer: the page renderer's page,
// the notebooks, the scroll boxes and the panels and group box screens group
// their controls on. The radio and check groups make their own children from
// their items, so nothing is dropped on them.
const QSet<QString>& ContainerClasses()
{
    // OfferedWidgets copies membership in this set into the entry's last field. A new container
    // class has to be added here as well as to the registration and factory tables.
    static const QSet<QString> C = {"tKesparReport", "TJXTabPages",   "TJXTabSheet", "TJXScrollBox", "TJXPanel",
                                    "TJXEdgedPanel", "TJXGroupBox",   "TMsgScrollBox", "TBlotter"};
    return C;
}

}  // namespace

// The table is built at the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<TRegistration>& Registrations()
{
    static const std::vector<TRegistration> Table = BuildTable();
    return Table;
}

// Makes the list of placeable widgets in two passes over the registrations: the first settles the
// spelling of the pages, the second creates one entry per class. The entries keep the order of the
// registrations. Each call builds the list afresh and creates the self-sizing controls again to
// measure them.
std::vector<TOfferedWidget> OfferedWidgets()
{
    // Palette pages are told apart without case ("stdUtil" and "StdUtil" are
    // one page); the page keeps the spelling of its first registration.
    QHash<QString, QString> PageSpelling;
    // All rows count here, including those of kind NonVisual, so a component without a window can
    // also decide how a page is spelled.
    for (const TRegistration& R : Registrations())
        if (!R.Page.isEmpty() && !PageSpelling.contains(R.Page.toLower()))
            PageSpelling.insert(R.Page.toLower(), R.Page);
    std::vector<TOfferedWidget> Result;
    QSet<QString> Seen;
    for (const TRegistration& R : Registrations()) {
        // The first row that leads to an entry wins. T_DBEdit is registered under UtilReg and
        // again under _DBCtrls; the second row is dropped here.
        if (R.Kind != TKind::Widget || Seen.contains(R.ClassName))
            continue;
        // A class without a factory is passed over silently. MissingWidgetClasses is the place
        // where such a gap shows.
        const auto F = Factories().constFind(R.ClassName);
        if (F == Factories().constEnd())
            continue;
        Seen.insert(R.ClassName);
        // For T_DBEdit this gives "T_DBEdit (UtilReg)", with the unit of the row that won.
        const QString Tip = R.ClassName + QStringLiteral(" (") + R.Unit + QStringLiteral(")");
        const bool Container = ContainerClasses().contains(R.ClassName);
        // TJXButton brings 75 by 25 from its factory; TJXLed has no valid size there, so one is
        // created and measured.
        const QSize Size = F->Size.isValid() ? F->Size : SizeAtCreation(F->Create);
        // The values follow the order of the members of TOfferedWidget, so a change to that struct
        // must be matched here.
        Result.push_back(
            {R.ClassName, PageSpelling.value(R.Page.toLower()), QString::fromLatin1(F->Include), Tip, Size, R.Library,
             F->Create, Container});
    }
    return Result;
}

// Describes the page widget that lives inside a notebook. It stands in neither the registrations
// nor the factories, so OfferedWidgets does not list it and callers have to ask for it here.
std::vector<TOfferedWidget> InnerWidgets()
{
    // The same fields that OfferedWidgets fills from the tables are written out by hand. The class
    // name must equal the one in the XML from DropProperties, which creates such a page as a child
    // of the notebook.
    TOfferedWidget Page{QStringLiteral("TJXTabPage"),
                        QStringLiteral("Imports"),
                        QStringLiteral("lib/jximports/controls/JXTabPages.h"),
                        QStringLiteral("TJXTabPage (JXTabPages)"),
                        {185, 41},
                        TLibrary::JXImports,
                        [](QWidget* Parent) -> QWidget* {
                            // Made by Designer from a form: the controls
                            // read with it stay where the form puts them.
                            auto* Page = new TJXTabPage(Parent);
                            Page->SetKeepChildren(true);
                            return Page;
                        },
                        true};
    return {Page};
}

// Gives the name of the method that adds a page, for the two notebook classes. For other classes
// the result is an empty string, which callers must take as having no such method.
QString AddPageMethod(const QString& ClassName)
{
    const bool Notebook = ClassName == QLatin1String("TJXTabPages") || ClassName == QLatin1String("TJXTabSheet");
    return Notebook ? QStringLiteral("AddPage") : QString();
}

// Names the widget classes that are registered but have no factory, each once and in table order.
// An empty result means that OfferedWidgets leaves out no registered widget class.
QStringList MissingWidgetClasses()
{
    QStringList Result;
    for (const TRegistration& R : Registrations())
        if (R.Kind == TKind::Widget && !Factories().contains(R.ClassName) && !Result.contains(R.ClassName))
            Result << R.ClassName;
    return Result;
}

// Returns a class's verbs in the order of the table. That order has a meaning: for classes with a
// component editor DefaultVerb takes the first one, so putting another verb in front changes what
// a double click does. A class that is not listed gets an empty list.
QStringList ComponentVerbs(const QString& ClassName)
{
    using namespace Verbs;
    static const QHash<QString, QStringList> V = {
        {"TButWin", {ToolEditor}},
        {"TZahnschemaPhoto", {Zahnschema, DatabaseName, TableName}},
        {"TZahnSchema", {Zahnschema, DatabaseName, TableName}},
        {"TGZSAnsicht", {DatabaseName, TableName}},
        {"TJXTabSet", {TabSetItems}},
        {"TJXTabSheet", {TabSetItems}},
        {"TJXTabPages", {TabPagesItems, Separator, NextPage, PriorPage}},
        {"TJXButton", {GlyphsEdit}},
        {"TJXStatusBar", {PanelsEdit}},
        {"TJXOutlookBar", {OutlookGroups, AddGroup, AddEntry, OpenGroup}},
        {"TJXDateEdit", {DateValue, DateValueMin, DateValueMax}},
    };
    return V.value(ClassName);
}

QString DefaultVerb(const QString& ClassName)
{
    // Component editors run their first verb on a double click; the chart
    // units and the tool bar have property editors only.
    static const QSet<QString> WithEditor = {"TJXTabSet", "TJXTabSheet", "TJXTabPages", "TJXButton",
                                              "TJXStatusBar", "TJXOutlookBar"};
    // TJXTabPages yields TabPagesItems. TJXDateEdit has verbs too but is not in the set, so it
    // gets an empty string. A class in the set without any verbs would also give an empty string,
    // because value(0) tolerates an empty list.
    return WithEditor.contains(ClassName) ? ComponentVerbs(ClassName).value(0) : QString();
}

// These verbs depend on the library alone and not on the class. Every library other than
// KalvorUtil gets the single JXHintEditor verb.
QStringList PropertyVerbs(TLibrary Library)
{
    if (Library == TLibrary::KalvorUtil)
        return {Verbs::HintEditor, Verbs::HelpContext};
    return {Verbs::JXHintEditor};
}

}  // namespace DesignTime

namespace DesignTime {

namespace {

// Writes a string list property in the XML of a Designer form. The lines are escaped, so
// characters such as an ampersand or an angle bracket cannot break the XML. Name is inserted as it
// is and must be a plain property name. An empty list leaves an empty stringlist element.
QString StringListProperty(const QString& Name, const QStringList& Lines)
{
    QString Xml = QStringLiteral("  <property name=\"%1\">\n   <stringlist>\n").arg(Name);
    for (const QString& Line : Lines)
        Xml += QStringLiteral("    <string>%1</string>\n").arg(Line.toHtmlEscaped());
    return Xml + QStringLiteral("   </stringlist>\n  </property>\n");
}

// A colour property's value as a form holds it.
QString ColorXml(TColor Color)
{
    const QColor C = ColorToPropertyColor(Color);
    // Each arg call fills the lowest placeholder left, so the order alpha, red, green, blue must
    // match the numbering in the text.
    return QStringLiteral("<color alpha=\"%1\"><red>%2</red><green>%3</green><blue>%4</blue></color>")
        .arg(C.alpha())
        .arg(C.red())
        .arg(C.green())
        .arg(C.blue());
}

}  // namespace

// Tells which property holds a class's text. Qt compares property names with regard to case, so
// the differences matter: TJXButton has Text, while TJXButtonEdit has text. A class that is not
// listed, such as TJXDBLabel, gives an empty name.
QByteArray NameTextProperty(const QString& ClassName)
{
    static const QHash<QString, QByteArray> P = {
        {"TJXLabel", "Caption"},       {"TJXStaticText", "Caption"}, {"TJXPanel", "Caption"},
        {"TJXEdgedPanel", "Caption"},  {"TJXHyperlink", "Caption"},  {"TJXGroupBox", "Caption"},
        {"TJXRadioGroup", "Caption"},  {"TJXCheckGroup", "Caption"}, {"TJXCheckBox", "Caption"},
        {"TJXDBCheckBox", "Caption"},  {"TJXHintButton", "Caption"}, {"TJXButton", "Text"},
        {"T_DBRadioGroup", "title"},   {"T_EditButton", "text"},     {"TJXButtonEdit", "text"},
        {"TJXComboBox", "text"},       {"TJXRichEdit", "html"},
    };
    return P.value(ClassName);
}

// Supplies the XML that gives certain classes values of their own when they are placed. The result
// is a fragment to be set inside the widget's element and not a whole form. For classes not
// handled here it is empty.
QString DropProperties(const QString& ClassName)
{
    if (ClassName == QLatin1String("TBlotter")) {
        // Placed on a form, a blotter frames the whole of it; the report
        // preview, which makes its blotter in code, sets its own.
        return QStringLiteral("  <property name=\"BorderWidth\">\n   <number>8</number>\n  </property>\n"
                              "  <property name=\"Color\">\n   %1\n  </property>\n"
                              "  <property name=\"Align\">\n   <enum>alClient</enum>\n  </property>\n")
            .arg(ColorXml(clGreen));
    }
    // Used both as the single entry of Items and as the caption of the page, so that the tab and
    // its page carry the same name from the start.
    const QString First = QStringLiteral("Vorgabe");
    if (ClassName == QLatin1String("TJXTabPages") || ClassName == QLatin1String("TJXTabSheet")) {
        // The page is a child widget in the XML, so that Designer manages it
        // and keeps the controls put on it.
        const TJXTabPages Pages;
        // The page takes its colour from a notebook created just to be asked, so it follows the
        // class's default instead of repeating it here. The two-argument form of arg replaces both
        // placeholders in one pass, so a percent sign in the first text is not taken for a
        // placeholder.
        return StringListProperty(QStringLiteral("Items"), {First}) +
               QStringLiteral("  <widget class=\"TJXTabPage\" name=\"tabPage\">\n"
                              "   <property name=\"Caption\">\n    <string>%1</string>\n   </property>\n"
                              "   <property name=\"Color\">\n    %2\n   </property>\n"
                              "  </widget>\n")
                   .arg(First, ColorXml(Pages.Color()));
    }
    return QString();
}

}  // namespace DesignTime

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace DesignTime {

// Makes a 22 by 22 icon from a picture of a control: it crops long shapes, scales the rest,
// centres it on a transparent ground and draws a grey frame around it.
QPixmap IconOf(const QImage& Shot)
{
    constexpr int Side = 22;
    // Limits the longer side to one and a half times the shorter, keeping the top left part. A
    // picture of 320 by 19 is cut to 28 by 19, because 19 * 3 / 2 is 28 in whole numbers;
    // uncropped it would shrink to a strip one pixel high. A tall picture of 100 by 400 is cut to
    // 100 by 150.
    const QRect Part(0, 0, std::min(Shot.width(), Shot.height() * 3 / 2), std::min(Shot.height(), Shot.width() * 3 / 2));
    const QImage Scaled = Shot.copy(Part).scaled(Side, Side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap Icon(Side, Side);
    // A new pixmap has undefined contents, and a picture that is not square leaves bands
    // uncovered, so these must be cleared first.
    Icon.fill(Qt::transparent);
    QPainter P(&Icon);
    // The cropped 28 by 19 picture scales to 22 by 14, so it starts at x 0 and y 4.
    const QRect Where(QPoint((Side - Scaled.width()) / 2, (Side - Scaled.height()) / 2), Scaled.size());
    P.drawImage(Where, Scaled);
    P.setPen(QColor(64, 64, 64));
    // drawRect with a pen one pixel wide covers one pixel more than the given width and height.
    // Without the -1 the right and bottom edges would fall beside the picture, or outside the icon
    // where it fills the full 22 pixels.
    P.drawRect(Where.adjusted(0, 0, -1, -1));
    return Icon;
}

}  // namespace DesignTime
