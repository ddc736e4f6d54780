// The properties a control publishes are the ones a form designer sets: each
// is shown in Designer's property editor, takes a value set there, and the
// form Designer saves brings it back.
//
// One row per control, listing what its library publishes beyond what Qt's
// own properties carry. Left out of the rows, because Designer offers them
// in its own way or cannot edit them:
// - events (OnClick, OnChange, ...): code connects them;
// - references to other components (DataSource, PopupMenu, DropDownMenu,
//   Control): Designer edits no pointers to objects outside Qt's widgets;
//   the screens set them in code. References to other controls of the form
//   (Associate, GroupPrev, GroupNext, AlignedEdit, StatusLed, StatusMid,
//   FocusControl, IsdnDestAdr) name a control of the form: their own test;
// - Align, TabOrder, DragMode, DragCursor: Designer's layouts, tab order
//   editor and Qt's drag handling stand for them;
// - Enabled, Font, Visible, Hint, ShowHint, Cursor, TabStop and the Parent...
//   flags: Qt's enabled, font, visible, toolTip, cursor and focusPolicy, and
//   Qt's inheritance of palette and font, which Designer shows already (a
//   control that keeps a hint or a parent colour of its own publishes it);
// - what Qt's own edits, combo boxes and text edits carry (MaxLength of an
//   edit, Items, Sorted, WordWrap, ScrollBars, ...).
// Properties of an option object are published as "Object_Property".
#include "tests/designer/InDesigner.h"
#include "tools/designer/editors/Registry.h"

#include "lib/jximports/controls/JXCheckList.h"
#include "lib/jximports/controls/JXColorCombo.h"
#include "lib/jximports/controls/JXComboColor.h"
#include "lib/jximports/controls/JXDBComps.h"
#include "lib/jximports/controls/JXKalender.h"
#include "lib/jximports/controls/JXStatusBar.h"
#include "lib/kalvorutil/chart/GZSAnsicht.h"
#include "lib/kalvorutil/controls/W95Meter.h"

#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QExtensionManager>

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPixmap>
#include <QSet>
#include <QShowEvent>
#include <QTemporaryDir>

#include <map>
#include <ostream>
#include <utility>
#include <vector>

namespace {

struct TProp {
    const char* Name;
    // The value to set; none: one derived from the control's own value.
    QVariant Value = {};
};

struct TPublished {
    const char* ClassName;
    std::vector<TProp> Properties;
};

void PrintTo(const TPublished& Row, std::ostream* Out)
{
    *Out << Row.ClassName;
}

// A right-aligned title over a left-aligned one, as the grid's form keeps them.
QStringList GridColumns()
{
    return {QStringLiteral(R"({"FieldName":"Nr","Width":20,"Title":"Nr","TitleAlignment":"taRightJustify"})"),
            QStringLiteral(R"({"FieldName":"Name","Width":20,"Title":"Name","ReadOnly":true})")};
}

// Every row names its control's published properties in the order a form
// sets them; values are given where the derived one would be refused.
std::vector<TPublished> Rows()
{
    return {
        {"TJXEdgedPanel",
         {{"BorderA"}, {"BorderAColor"}, {"BorderAIndent"}, {"BorderAWidth"}, {"BorderI"}, {"BorderIColor"},
          {"BorderIIndent"}, {"BorderIWidth"}, {"BorderO"}, {"BorderOColor"}, {"BorderOIndent"}, {"BorderOWidth"},
          {"EdgeColorFore"}, {"EdgeColorBack"}, {"EdgeLength", 40}, {"EdgeVisible"}, {"FullRepaint"}, {"Locked"},
          {"Caption"}, {"Color"}}},
        {"TJXLabel",
         {{"Caption", "Name:"}, {"Color"}, {"AutoSize"}, {"ShowAccelChar"}, {"BorderColor"}, {"BorderIndent"},
          {"BorderOutdent"}, {"BorderWidth"}, {"BorderEdges"}, {"BorderStyle"}, {"CaptionAlignHorz"},
          {"CaptionAlignVert"}, {"CaptionStyle"}, {"CaptionType"}, {"CaptionIndentHorz"}, {"CaptionIndentVert"},
          {"WordWrap"}}},
        {"TJXDBLabel",
         {{"DataField"}, {"Color"}, {"AutoSize"}, {"ShowAccelChar"}, {"BorderColor"}, {"BorderIndent"},
          {"BorderOutdent"}, {"BorderWidth"}, {"BorderEdges"}, {"BorderStyle"}, {"CaptionAlignHorz"},
          {"CaptionAlignVert"}, {"CaptionStyle"}, {"CaptionType"}, {"CaptionIndentHorz"}, {"CaptionIndentVert"},
          {"WordWrap"}}},
        {"TJXStaticText",
         {{"Caption", "Hinweis"}, {"Color"}, {"AutoSize"}, {"BorderColor"}, {"BorderIndent"}, {"BorderOutdent"},
          {"BorderWidth"}, {"BorderEdges"}, {"BorderStyle"}, {"CaptionAlignHorz"}, {"CaptionAlignVert"},
          {"CaptionStyle"}, {"CaptionType"}, {"CaptionIndentHorz"}, {"CaptionIndentVert"}, {"WordWrap"}}},
        {"TJXPanel",
         {{"Caption", "Tafel"}, {"Color"}, {"ShowCaption"}, {"BorderColor"}, {"BorderIndent"}, {"BorderOutdent"},
          {"BorderWidth"}, {"BorderEdges"}, {"BorderStyle"}, {"CaptionAlignHorz"}, {"CaptionAlignVert"},
          {"CaptionStyle"}, {"CaptionType"}, {"CaptionIndentHorz"}, {"CaptionIndentVert"}, {"WordWrap"}}},
        // The hyperlink's caption decides its link type: a web address first,
        // then the type chosen.
        {"TJXHyperlink",
         {{"Caption", "www.praxis.de"}, {"Link"}, {"ExecuteOn"}, {"LinkType"}, {"WindowState"}, {"AutoSize"},
          {"BorderColor"}, {"BorderIndent"}, {"BorderOutdent"}, {"BorderWidth"}, {"BorderEdges"}, {"BorderStyle"},
          {"CaptionAlignHorz"}, {"CaptionAlignVert"}, {"CaptionStyle"}, {"CaptionType"}, {"CaptionIndentHorz"},
          {"CaptionIndentVert"}, {"WordWrap"}}},
        {"TJXDBLed", {{"DataField"}, {"ValueOn"}, {"ValueOff"}, {"AllowGrayed"}, {"Color"}, {"Logic"}}},
        {"TJXLCDPanel",
         {{"Caption", "12:30"}, {"Color"}, {"BorderColor"}, {"ColorOnPixel"}, {"ColorOffPixel"}, {"BorderSpace"},
          {"PixelChars"}, {"PixelCharSpace"}, {"PixelLines"}, {"PixelLineSpace"}, {"PixelSpace"}, {"BorderStyle"},
          {"PixelMatrix"}, {"PixelShape"}, {"PixelSize"}}},
        // A sheet's one page and its controls: the notebook tests.
        {"TJXTabSheet",
         {{"Items", QStringList{"Eins", "Zwei"}}, {"Index", 1}, {"ItemsColor"}, {"ItemHeight"}, {"HotTrack"},
          {"BorderIndent"}, {"Color"}, {"Hint", "Seiten"}}},
        {"TJXImage",
         {{"AspectRatio"}, {"AutoSize"}, {"Center"}, {"Transparent"}, {"IncDisplay"}, {"Color"}, {"ZoomFactor"}}},
        {"TJXScrollImage", {{"Stretch"}, {"Center"}, {"ZoomFactor"}, {"Transparent"}, {"IncDisplay"}}},
        {"TJXGroupBox", {{"BorderStyle"}, {"Caption"}, {"Color"}, {"Ctl3D"}}},
        {"TJXRadioGroup",
         {{"Items", QStringList{"Eins", "Zwei", "Drei"}}, {"Hints"}, {"ColArrange"}, {"Columns"}, {"ObjFixedWidth"},
          {"ObjFixedHeight"}, {"ObjHorzIndent"}, {"ObjHorzSpacing"}, {"ObjVertIndent"}, {"ObjVertSpacing"},
          {"ItemIndex", 2}, {"BtnAlignment"}, {"BtnFont"}, {"Caption"}, {"Ctl3D"}}},
        {"TJXCheckGroup",
         {{"Items", QStringList{"Eins", "Zwei"}}, {"Columns"}, {"ItemIndex", 1}, {"BtnAlignment"}, {"BtnFont"},
          {"Ctl3D"}}},
        {"TJXLed", {{"Color"}, {"Logic"}, {"Status"}, {"Interval"}, {"Loops"}, {"Enabled"}}},
        {"TJXSwitch", {{"Color"}, {"Logic"}, {"Status"}, {"SwitchType"}}},
        {"TJXSegment",
         {{"Borders"}, {"Color"}, {"Emulation"}, {"Status", 9}, {"PointOn"}, {"PointVisible"}, {"Enabled"}}},
        // _PositionMax is computed from the text and the size; its writer
        // ignores the value. _Designing runs the preview (its own test). A
        // scrolling direction (1, right to left) lets a start position take.
        {"TJXAnimatedLabel",
         {{"_Direction", 1}, {"_HoldOn"}, {"_Text", "Willkommen"},
          {"_PositionStart", 5}, {"_TextAlignHorz"}, {"_TextAlignVert"}, {"_TextStyle"}, {"_TextVisible"},
          {"_TimeLoops"}, {"_TimeSteps"}, {"_TimeDelay"}, {"Color"}}},
        // The percentage is set through the position, which the form keeps:
        // a position between two whole percents of a wide range stays exact.
        // Min lies above the initial Max.
        {"TJXProgressBar",
         {{"Max", 1000}, {"Min", 500}, {"Percent", 55}, {"Position", 537}, {"SegmentColor"}, {"SegmentIndent"},
          {"SegmentSize"}, {"ShowPercent"}, {"BorderColor"}, {"BorderEdges"}, {"BorderIndent"}, {"BorderOutdent"}, {"BorderStyle"},
          {"BorderWidth"}}},
        {"TJXCheckBox",
         {{"AutoSize"}, {"Alignment"}, {"BorderIndent"}, {"BorderStyle"}, {"AllowGrayed"}, {"BoxColor"},
          {"BoxIndent"}, {"CaptionAlign"}, {"CaptionIndent"}, {"CheckState"}, {"ReadOnly"}, {"Caption"},
          {"Color"}, {"Ctl3D"}}},
        {"TJXDBCheckBox", {{"DataField"}, {"ValueChecked"}, {"ValueUnchecked"}, {"ReadOnly"}, {"Ctl3D"}}},
        {"TJXColorBar",
         {{"Center"}, {"Direction"}, {"Shape"}, {"Radius"}, {"ColorBegin"}, {"ColorEnd"}, {"ColorCount", 8},
          {"Indent", 5}}},
        {"TJXButtonEdit",
         {{"ButtonBitmap"}, {"ButtonClickArrow"}, {"ButtonClickEnter"}, {"ButtonCursor"}, {"ButtonEnabled"},
          {"ButtonEnabledParent"}, {"ButtonVisible"}, {"ButtonWidth"}, {"CorrectLeft"}, {"CorrectTop"},
          {"AutoSelect"}, {"Ctl3D"}}},
        {"TJXDBButtonEdit",
         {{"ButtonBitmap"}, {"ButtonClickEnter"}, {"ButtonCursor"}, {"ButtonWidth"}, {"CorrectTop"}, {"DataField"},
          {"ReadOnly"}}},
        {"TJXUpDown",
         {{"Alignment"}, {"ArrowKeys"}, {"AutoSize"}, {"BorderStyle"}, {"Increment"}, {"Max"}, {"Min"},
          {"Orientation"}, {"Position", 50}, {"Thousands"}, {"Wrap"}}},
        {"TJXFloatEdit",
         {{"AllowUndo"}, {"AutoSelect"}, {"CorrectTop"}, {"FontNegative"}, {"FontNegativeColor"},
          {"ValueMax", 500.0}, {"ValueMin", 10.0},
          {"ValuePrecision"}, {"ShowSeparator"}, {"FixTextBeforeValue"}, {"FixTextAfterValue"}, {"Value", 42.5}}},
        {"TJXSpinEdit",
         {{"ValueMax", 100.0}, {"Value", 7.0}, {"Steps", 0.5}, {"StepsLarge", 5.0}, {"ValuePrecision"}}},
        {"TJXDBFloatEdit", {{"ValuePrecision"}, {"FixTextAfterValue"}, {"DataField"}, {"ReadOnly"}}},
        // Value and its range are dates; their own editors have tests of
        // their own.
        {"TJXDateEdit",
         {{"FixTextBeforeValue"}, {"FixTextAfterValue"}, {"ShowFixDay"}, {"ShowFixMonth"}, {"AllowUndo"},
          {"AutoSelect"}, {"CorrectTop"}}},
        {"TJXComboBox",
         {{"AllowCancel"}, {"AllowEmpty"}, {"AllowNewItems"}, {"AutoDropDown"}, {"AutoSearch"},
          {"DropDownChangeEvent"}, {"DropDownCount"}, {"Sorted"}, {"Items", QStringList{"Anna", "Berta", "Cäsar"}},
          {"ItemIndex", 1}, {"ButtonCursor"}, {"ButtonVisible"}, {"ButtonWidth"}, {"CorrectLeft"}, {"CorrectTop"},
          {"AutoSelect"}, {"Ctl3D"}}},
        {"TJXDBComboBox",
         {{"AllowCancel"}, {"AutoSearch"}, {"DropDownCount"}, {"Items", QStringList{"Ja", "Nein"}}, {"ButtonWidth"},
          {"DataField"}, {"ReadOnly"}}},
        // The colour lists' and the check list's items are those of Qt's
        // item views, which Designer's item editor keeps (a test of their own).
        {"TJXColorCombo", {{"ItemIndex", 3}, {"DropDownCount"}, {"Color"}, {"Ctl3D"}}},
        {"TJXColorList", {{"ItemIndex", 2}, {"RowCount"}, {"Ctl3D"}, {"BorderStyle"}, {"Color"}}},
        {"TJXComboColor",
         {{"AllowCancel"}, {"AutoDropDown"}, {"AutoSearch"}, {"DropDownCount"}, {"Sorted"},
          {"Items", QStringList{"Rot=255", "Grün=32768"}}, {"ItemIndex", 1}, {"ButtonWidth"}, {"CorrectTop"},
          {"Ctl3D"}, {"AutoSelect"}}},
        {"TJXCheckList",
         {{"Alignment"}, {"AllowGrayed"}, {"Columns"}, {"Ctl3D"}, {"ExtendedSelect"}, {"ItemHeight"},
          {"TabWidth"}, {"BorderStyle"}}},
        // With AutoSize the tab height follows the fonts: the notebook's row
        // sets it.
        {"TJXTabSet",
         {{"Items", QStringList{"Eins", "Zwei=Die zweite"}}, {"Index", 1}, {"AutoSize"}, {"FontTab"}, {"FontSel"},
          {"ItemsColor"}, {"ItemsSelColor"}, {"ItemsSelFocusColor"}, {"ItemWidth"}, {"ItemDiag"},
          {"Indeterminate"}, {"HotTrack"}, {"Margin"}, {"MarginLeft"}, {"MarginRight"}, {"TextAlignment"},
          {"TextMargin"}, {"TextWordWrap"}, {"ShowButtons"}, {"ShowMargins"}, {"StandAlone"}, {"Color"}, {"Ctl3D"},
          {"ParentColor"}, {"Hint", "Reiter"}}},
        {"TJXTabPages",
         {{"BorderIndent"}, {"ItemsColor"}, {"ItemHeight"}, {"ItemDiag"}, {"HotTrack"}, {"TextAlignment"},
          {"ShowButtons"}}},
        {"TJXShowHotKey", {{"ShowHotKey"}, {"BorderStyle"}, {"Ctl3D"}}},
        {"TJXButton",
         {{"BorderStyle"}, {"ButtonStyle"}, {"GlyphIndent"}, {"GlyphLayout"}, {"GlyphStretched"},
          {"GlyphTransparent"}, {"TextAlign"}, {"TextIndent"}, {"ShowGlyph"}, {"ShowText"}, {"Text"}, {"Color"}}},
        // The glyph and the number of pictures in it: the picture test.
        {"TJXHintButton", {{"Caption"}, {"Color"}, {"Down"}}},
        {"TJXDBNavigator",
         {{"Hints", QStringList{"Anfang", "Zurück"}}, {"Steps"}, {"Alignment"}, {"ButtonsFlat"},
          {"ButtonsVisible"}, {"TimerStart"}, {"TimerDelay"}, {"Color"}}},
        {"TJXDBListBoxEx",
         {{"BorderStyle"}, {"DataField"}, {"RowCount"}, {"ScrollBarHorizontal"}, {"ScrollBarVertikal"},
          {"TrackingHorizontal"}, {"TrackingVertikal"}, {"Ctl3D"}, {"Color"}}},
        {"TJXDBComboBoxEx",
         {{"BorderStyle"}, {"DataField"}, {"RowCount"}, {"ScrollBarHorizontal"}, {"ScrollBarVertikal"},
          {"TrackingHorizontal"}, {"TrackingVertikal"}, {"Ctl3D"}, {"Color"}}},
        // The grid's other settings are the data grid's, the rich edit's
        // those of Qt's text edit.
        {"TJXDBShowGrid",
         {{"BorderStyle"}, {"Color"}, {"Columns", GridColumns()}, {"Ctl3D"}, {"DefaultDrawing"}, {"FixedColor"}, {"Options"}, {"ParentColor"},
          {"ParentCtl3D"}, {"ParentFont"}, {"TitleFont"}, {"DefaultDrawingTitles"}}},
        {"TJXRichEdit", {{"Alignment"}, {"HideSelection"}, {"MaxLength", 500}, {"WantReturns"}}},
        {"TJXTabBar", {{"BorderWidth"}, {"MarksRaster"}, {"MarksVisible"}, {"Color"}}},
        // The dialog options under their object's name; the path last, as
        // they decide how it is taken.
        {"TJXPathEdit",
         {{"DlgOptions_LookFor"}, {"DlgOptions_Root"}, {"DlgOptions_RootUser"}, {"DlgOptions_DefaultExt"},
          {"DlgOptions_Filter"}, {"DlgOptions_FilterIndex"}, {"DlgOptions_HelpContext"}, {"DlgOptions_InitialDir"},
          {"DlgOptions_Options"}, {"DlgOptions_Title"}, {"AllowEmpty"}, {"ButtonNewStyle"}, {"ButtonCursor"},
          {"ButtonWidth"}, {"ButtonClickEnter"}, {"AutoSelect"}, {"CorrectLeft"}, {"CorrectTop"}, {"Ctl3D"},
          {"Path", "bericht.txt"}}},
        // The panels have their editor and a test of their own.
        {"TJXStatusBar", {{"SizeGrip"}, {"Color"}, {"Hint", "Statuszeile"}}},
        // The colours and holiday dates one property per index; 1.1.2025 on.
        {"TJXKalender",
         {{"BorderStyle"}, {"Ctl3D"}, {"BorderGrid"}, {"UpdateBeforeClick"}, {"UpdateAfterClick"},
          {"ShowSelection"}, {"ShowSelFocused"}, {"RangeSelect"}, {"KeyClick"}, {"SelectedColor"},
          {"SelectedFontColor"}, {"_FarbeFerienH"}, {"_FarbeMonateH"}, {"_FarbeMonateV"}, {"_FarbeNormalH"},
          {"_FarbeNorSaTV"}, {"_FarbeNorSoTV"}, {"_FarbeNorWoTV"}, {"_FarbeUeberTH"}, {"_FarbeUebSaTV"},
          {"_FarbeUebSoTV"}, {"_FarbeUebWoTV"}, {"_FarbeWocUebH"}, {"_FarbeWocUebV"}, {"_FarbeWochenH"},
          {"_FarbeWochenV"}, {"_FerienWinterA", 45658.0}, {"_FerienWinterE", 45663.0},
          {"_FerienOsternA", 45708.0}, {"_FerienOsternE", 45713.0}, {"_FerienPfingstenA", 45758.0},
          {"_FerienPfingstenE", 45763.0}, {"_FerienSommerA", 45808.0}, {"_FerienSommerE", 45813.0},
          {"_FerienHerbstA", 45858.0}, {"_FerienHerbstE", 45863.0}, {"_FerienWeihnachtA", 45908.0},
          {"_FerienWeihnachtE", 45913.0}, {"_ZeigeBundesLand"}, {"_ZeigeFeierTage"}, {"_ZeigeFreieTage"},
          {"_ZeigeKalenderVoll"}, {"_ZeigeKalenderWoche"}, {"_ZeigeLangeNamen"}, {"_ZeigeTage"},
          {"_ZeigeTagZuerst"}, {"_Datum", 45800.0}}},
        // A blotter a form places frames the form (its alignment is the
        // form's to keep).
        {"TBlotter", {{"BorderWidth"}, {"Color"}, {"Align"}}},
        // The bars' settings under their object's name: a range set by hand
        // (AutoScroll off), the positions within the ranges.
        {"TJXScrollBox",
         {{"AutoScroll"}, {"BorderColor"}, {"BorderEdges"}, {"BorderIndent"}, {"BorderOutdent"}, {"BorderStyle"},
          {"BorderWidth"}, {"ScrollBarHorz_Range", 500}, {"ScrollBarHorz_Position", 40},
          {"ScrollBarHorz_Increment"}, {"ScrollBarHorz_Visible"}, {"ScrollBarVert_Range", 300},
          {"ScrollBarVert_Position", 20}, {"ScrollBarVert_Increment"}, {"ScrollBarVert_Visible"}}},

        // The KalvorUtil library's controls. Of the edits, combo box and memo,
        // MaxLength (the edits'), AutoSelect, PasswordChar, Items, Sorted,
        // DropDownCount, WordWrap, ScrollBars and WantTabs are Qt's own
        // properties of the edit, combo box and text edit.
        {"T_DBEdit", {{"DataField"}, {"ReadOnly"}, {"Ctl3D"}, {"EditMask", "!99/99/0000;1;_"}, {"CharCase"}}},
        {"T_DBEditButton", {{"DataField"}, {"ReadOnly"}, {"Ctl3D"}, {"EditMask", "00000;0;_"}}},
        {"T_EditButton", {{"Ctl3D"}, {"EditMask", "!99:99;1;_"}}},
        {"T_DBComboBox", {{"Ctl3D"}, {"DataField"}, {"ReadOnly"}}},
        {"T_DBMemo",
         {{"AutoDisplay"}, {"Ctl3D"}, {"DataField"}, {"MaxLength", 200}, {"ReadOnly"}, {"Alignment"}, {"WantReturns"}}},
        {"T_DBNavigator",
         {{"VisibleButtons"}, {"Jump"}, {"Flat"}, {"Ctl3D"}, {"Hints", QStringList{"Erster", "", "Voriger"}},
          {"ConfirmDelete"}}},
        {"T_DBRadioGroup",
         {{"Items", QStringList{"Eins", "Zwei", "Drei"}}, {"Columns", 2}, {"DataField"}, {"ReadOnly"},
          {"Values", QStringList{"E", "Z", "D"}}}},
        {"TDateEdit", {{"Ctl3D"}, {"EditMask", "!99/99/0000;1;_"}}},
        {"TDBDateEdit", {{"Ctl3D"}, {"DataField"}}},
        {"TLabel3D",
         {{"Caption", "Willkommen"}, {"TextStyle"}, {"Alignment"}, {"Transparent"}, {"AutoSize"}, {"Color"}}},
        {"TDBLabel3D", {{"TextStyle"}, {"DataField"}}},
        {"TW95Meter",
         {{"SegmentWidth"}, {"SegmentGap"}, {"SegmentColor"}, {"BackGroundColor"}, {"EdgeStyle"}, {"Percent", 40}}},
        // A vertical bar takes its vertical size, which the form keeps.
        {"TButWin",
         {{"Orientation"}, {"BigBtn"}, {"Spalten"}, {"Flat"}, {"AutoMove"}, {"FormCaption", "Werkzeuge"},
          {"FormActive"}, {"Align"}, {"Ctl3D"}, {"ShowHint"}}},
        {"TISDNButton", {{"IsdnButton"}}},
        // Its groups and entries are edited in its own editor, which has
        // tests of their own.
        {"TJXOutlookBar", {{"Align"}}},
        // The option objects' settings under their object's name; the count
        // before the captions and hints that fill the buttons.
        {"TJXButtonBar",
         {{"Align"}, {"Alignment"}, {"AutoSize"}, {"BarOptions_BorderWidth"}, {"BarOptions_EdgeBorders"},
          {"BarOptions_EdgeInner"}, {"BarOptions_EdgeOuter"}, {"ButtonOptions_Count"}, {"ButtonOptions_Grouped"},
          {"ButtonOptions_Width"}, {"ButtonOptions_Height"}, {"ButtonOptions_AllowAllUp"}, {"ButtonOptions_Flat"},
          {"ButtonOptions_Indent", 6}, {"ButtonOptions_Spacing"},
          {"ButtonOptions_Captions", QStringList{"Neu", "Öffnen", "Speichern"}},
          {"ButtonOptions_Hints", QStringList{"Neuer Beleg", "", "Beleg speichern"}}}},
        // Active opens the chart's tables in a data folder: a test of its own.
        {"TZahnschemaPhoto",
         {{"Color"}, {"PrFrei"}, {"PrOhneZK"}, {"NurPrimaer"}, {"ReadOnly"}, {"Abdingung"}, {"AusfPlan"},
          {"GeschiebeAus"}}},
        {"TGZSAnsicht", {{"Ansicht"}, {"BefundAufPlan"}, {"FaceMask"}, {"Color"}, {"PrFrei"}, {"Abdingung"}}},
        {"TZahnSchema", {{"Abdingung"}, {"Color"}}},
        // A range set by hand switches AutoScroll off; the positions lie
        // within the ranges.
        {"TMsgScrollBox",
         {{"BorderStyle"}, {"Ctl3D"}, {"Color"}, {"AutoScroll"}, {"HorzScrollBar_Range", 500},
          {"HorzScrollBar_Position", 40}, {"HorzScrollBar_Increment"}, {"HorzScrollBar_Margin"},
          {"HorzScrollBar_Tracking"}, {"HorzScrollBar_Visible"}, {"VertScrollBar_Range", 300},
          {"VertScrollBar_Position", 20}, {"VertScrollBar_Increment"}, {"VertScrollBar_Margin"},
          {"VertScrollBar_Tracking"}, {"VertScrollBar_Visible"}}},
        {"TDPaintBox", {{"ShowBitmap"}, {"ShowPrinterDialog"}, {"Legende", QStringList{"Befund", "", "Planung"}}}},
        {"tKesparReport",
         {{"PageFormat"}, {"PageNumber"}, {"ReportName", "Laborauftrag"}, {"JPGFileName", "seite.jpg"},
          {"JPGQuality", 95}, {"UnknownContols"}}},
    };
}

// Offered controls without a row, and why.
const std::map<QString, const char*>& WithoutRow()
{
    static const std::map<QString, const char*> Reasons = {};
    return Reasons;
}

// A value other than Now, of the property's type.
QVariant Other(const QMetaProperty& P, const QVariant& Now)
{
    if (P.isEnumType()) {
        const QMetaEnum E = P.enumerator();
        const int Value = Now.toInt();
        if (E.isFlag())
            return Value ^ E.value(0);
        int Pos = 0;
        while (Pos < E.keyCount() && E.value(Pos) != Value)
            ++Pos;
        return E.value((Pos + 1) % E.keyCount());
    }
    switch (P.typeId()) {
    case QMetaType::Bool: return !Now.toBool();
    case QMetaType::Int: return Now.toInt() + 3;
    case QMetaType::Double: return Now.toDouble() + 1.25;
    case QMetaType::QString: return Now.toString() + QStringLiteral("X");
    case QMetaType::QStringList: return Now.toStringList() + QStringList{QStringLiteral("X")};
    case QMetaType::QColor: {
        const QColor C = Now.value<QColor>();
        return QColor((C.red() + 40) % 256, C.green() ^ 0x55, C.blue());
    }
    case QMetaType::QCursor:
        return QCursor(Now.value<QCursor>().shape() == Qt::CrossCursor ? Qt::ArrowCursor : Qt::CrossCursor);
    case QMetaType::QFont: {
        QFont F = Now.value<QFont>();
        F.setBold(!F.bold());
        F.setPointSize(F.pointSize() + 3);
        return F;
    }
    default: ADD_FAILURE() << P.name() << ": no value to try for " << P.typeName(); return Now;
    }
}

class PublishedInDesigner : public testing::TestWithParam<TPublished> {};

TEST_P(PublishedInDesigner, EveryPropertyIsShownTakesItsValueAndComesBackWithTheSavedForm)
{
    const TPublished& Row = GetParam();
    QDesignerFormWindowInterface* Form = OpenForm(
        FormHead + QStringLiteral("  <widget class=\"%1\" name=\"ctl\"/>\n </widget>\n</ui>\n").arg(Row.ClassName));
    QWidget* Control = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
    ASSERT_NE(Control, nullptr);
    auto* Sheet = qt_extension<QDesignerPropertySheetExtension*>(Core()->extensionManager(), Control);
    ASSERT_NE(Sheet, nullptr);
    const QMetaObject* Meta = Control->metaObject();
    std::vector<std::pair<QByteArray, QVariant>> Expected;
    for (const TProp& Prop : Row.Properties) {
        SCOPED_TRACE(Prop.Name);
        const int At = Meta->indexOfProperty(Prop.Name);
        ASSERT_GE(At, 0) << "not a property";
        const QMetaProperty P = Meta->property(At);
        const int Index = Sheet->indexOf(QString::fromLatin1(Prop.Name));
        ASSERT_GE(Index, 0) << "not in Designer's property editor";
        EXPECT_TRUE(Sheet->isVisible(Index));
        EXPECT_TRUE(P.isWritable() && P.isDesignable());
        const QVariant Before = Control->property(Prop.Name);
        const QVariant Wanted = Prop.Value.isValid() ? Prop.Value : Other(P, Before);
        Form->cursor()->setWidgetProperty(Control, QString::fromLatin1(Prop.Name), Wanted);
        const QVariant After = Control->property(Prop.Name);
        EXPECT_NE(After, Before) << "the value set in Designer did not take";
        Expected.emplace_back(Prop.Name, After);
    }
    // Read back after all writes: some properties follow others.
    for (auto& [Name, Value] : Expected)
        Value = Control->property(Name);
    Expected.emplace_back("geometry", Control->geometry());
    const QString Saved = Form->contents();
    Form->close();
    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    QWidget* Loaded = Again->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
    ASSERT_NE(Loaded, nullptr);
    for (const auto& [Name, Value] : Expected)
        EXPECT_EQ(Loaded->property(Name), Value) << Name.toStdString() << "\n" << Saved.toStdString();
    Again->close();
}

INSTANTIATE_TEST_SUITE_P(Controls, PublishedInDesigner, testing::ValuesIn(Rows()),
                         [](const auto& Info) { return std::string(Info.param.ClassName); });

// A control added to the palette gets a row here (or a reason above), so
// that what it publishes is set, saved and reopened in Designer.
TEST(PublishedRows, EveryOfferedControlHasARowOrAReason)
{
    QSet<QString> InRows;
    for (const TPublished& Row : Rows())
        InRows.insert(QString::fromLatin1(Row.ClassName));
    for (const DesignTime::TOfferedWidget& Offered : DesignTime::OfferedWidgets()) {
        const bool Reason = WithoutRow().count(Offered.ClassName) > 0;
        EXPECT_TRUE(InRows.contains(Offered.ClassName) != Reason)
            << Offered.ClassName.toStdString() << (Reason ? ": a row and a reason" : ": neither a row nor a reason");
    }
}

// A picture is chosen in Designer as a file; the form keeps the file's name
// and the control shows the picture, in Designer and when the form is opened
// again. The hint button's glyph holds up to three pictures side by side.
TEST(PublishedPicture, APictureFileChosenForAControlIsShownAndKeptWithTheForm)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString File = Dir.filePath(QStringLiteral("bild.png"));
    QImage Image(12, 7, QImage::Format_RGB32);
    Image.fill(Qt::red);
    ASSERT_TRUE(Image.save(File));
    struct Case {
        const char* ClassName;
        const char* Property;
        const char* More;  // further properties the form sets after the picture
    };
    const Case Cases[] = {
        {"TJXImage", "Picture", ""},
        {"TJXScrollImage", "Picture", ""},
        {"TJXHintButton", "Glyph", "   <property name=\"GlyphCount\"><number>2</number></property>\n"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.ClassName);
        QDesignerFormWindowInterface* Form = OpenForm(
            FormHead + QStringLiteral("  <widget class=\"%1\" name=\"ctl\">\n"
                                      "   <property name=\"%2\"><pixmap>%3</pixmap></property>\n%4"
                                      "  </widget>\n </widget>\n</ui>\n")
                           .arg(QLatin1String(C.ClassName), QLatin1String(C.Property), File, QLatin1String(C.More)));
        QWidget* Control = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
        ASSERT_NE(Control, nullptr);
        const QPixmap Shown = Control->property(C.Property).value<QPixmap>();
        ASSERT_EQ(Shown.size(), QSize(12, 7));
        EXPECT_EQ(Shown.toImage().pixelColor(3, 3), QColor(Qt::red));
        const QString Saved = Form->contents();
        Form->close();
        EXPECT_TRUE(Saved.contains(QLatin1String("bild.png"))) << Saved.toStdString();
        QDesignerFormWindowInterface* Again = OpenForm(Saved);
        QWidget* Loaded = Again->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
        ASSERT_NE(Loaded, nullptr);
        EXPECT_EQ(Loaded->property(C.Property).value<QPixmap>().size(), QSize(12, 7));
        if (*C.More) {
            EXPECT_EQ(Loaded->property("GlyphCount").toInt(), 2) << Saved.toStdString();
        }
        Again->close();
    }
}

// Where the title text of a header section lies: its first and last column
// holding the header's text colour, or -1 without any.
std::pair<int, int> TitleInk(QHeaderView& Header, int Section)
{
    QImage Image(Header.viewport()->size(), QImage::Format_ARGB32);
    Image.fill(Qt::white);
    Header.viewport()->render(&Image);
    const QColor Ink = Header.palette().color(QPalette::Active, QPalette::Text);
    const int Left = Header.sectionViewportPosition(Section);
    std::pair<int, int> Found{-1, -1};
    for (int X = Left; X < Left + Header.sectionSize(Section) && X < Image.width(); ++X)
        for (int Y = 0; Y < Image.height(); ++Y)
            if (QColor(Image.pixel(X, Y)).rgb() == Ink.rgb()) {
                if (Found.first < 0)
                    Found.first = X;
                Found.second = X;
            }
    return Found;
}

// The grid's columns set in Designer show their titles with each title's
// own alignment, there and in the form saved and opened again.
TEST(PublishedColumns, AGridsRightAlignedTitleIsDrawnRightThroughSavingAndLoading)
{
    QDesignerFormWindowInterface* Form = OpenForm(
        FormHead + QStringLiteral("  <widget class=\"TJXDBShowGrid\" name=\"ctl\">\n"
                                  "   <property name=\"geometry\"><rect><x>0</x><y>0</y><width>400</width>"
                                  "<height>120</height></rect></property>\n"
                                  "  </widget>\n </widget>\n</ui>\n"));
    QWidget* Control = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
    ASSERT_NE(Control, nullptr);
    Form->cursor()->setWidgetProperty(Control, QStringLiteral("Columns"), GridColumns());
    const QString Saved = Form->contents();
    Form->close();
    EXPECT_TRUE(Saved.contains(QLatin1String("taRightJustify"))) << Saved.toStdString();
    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    QWidget* Loaded = Again->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
    ASSERT_NE(Loaded, nullptr);
    QHeaderView* Header = nullptr;
    for (QHeaderView* H : Loaded->findChildren<QHeaderView*>())
        if (H->orientation() == Qt::Horizontal)
            Header = H;
    ASSERT_NE(Header, nullptr);
    QFont Plain = Header->font();
    Plain.setStyleStrategy(QFont::NoAntialias);
    Header->setFont(Plain);
    Header->resize(Loaded->width(), Header->sizeHint().height());
    ASSERT_EQ(Header->count(), 2);
    const auto [NrLeft, NrRight] = TitleInk(*Header, 0);
    const auto [NameLeft, NameRight] = TitleInk(*Header, 1);
    ASSERT_GE(NrLeft, 0);
    ASSERT_GE(NameLeft, 0);
    const int NrEnd = Header->sectionViewportPosition(0) + Header->sectionSize(0);
    EXPECT_GT(NrRight, NrEnd - 10) << "the right-aligned title ends at its column's right edge";
    EXPECT_GT(NrLeft, Header->sectionViewportPosition(0) + Header->sectionSize(0) / 2);
    EXPECT_LT(NameLeft, Header->sectionViewportPosition(1) + 10) << "the other title stays left";
    Again->close();
}

// The plugin builds the controls with its own copy of the library: the class
// is told by its type, not by Qt's meta object.
QStringList ItemsOf(QWidget* Control)
{
    if (auto* Combo = dynamic_cast<TJXColorCombo*>(Control))
        return Combo->Items();
    if (auto* List = dynamic_cast<TJXColorList*>(Control))
        return List->Items();
    if (auto* Combo = dynamic_cast<TJXComboColor*>(Control))
        return Combo->Items();
    if (auto* List = dynamic_cast<TJXCheckList*>(Control))
        return List->Items();
    return {QStringLiteral("(no list)")};
}

// The colour pickers and the check list keep their lines as the items of
// Qt's item views: Designer's item editor writes them into the form, and the
// control reads them as its Items.
TEST(PublishedItems, ItemsWrittenByDesignersItemEditorAreTheControlsItemsAndComeBack)
{
    for (const char* ClassName : {"TJXColorCombo", "TJXColorList", "TJXComboColor", "TJXCheckList"}) {
        SCOPED_TRACE(ClassName);
        const bool ItemView = QByteArray(ClassName) != "TJXComboColor";
        const QString Items =
            ItemView ? QStringLiteral("   <item><property name=\"text\"><string>Rot=255</string></property></item>\n"
                                      "   <item><property name=\"text\"><string>Grün=32768</string></property></item>\n")
                     : QStringLiteral("   <property name=\"Items\"><stringlist><string>Rot=255</string>"
                                      "<string>Grün=32768</string></stringlist></property>\n");
        QDesignerFormWindowInterface* Form = OpenForm(
            FormHead + QStringLiteral("  <widget class=\"%1\" name=\"ctl\">\n%2  </widget>\n </widget>\n</ui>\n")
                           .arg(QLatin1String(ClassName), Items));
        QWidget* Control = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
        ASSERT_NE(Control, nullptr);
        EXPECT_EQ(ItemsOf(Control), (QStringList{"Rot=255", "Grün=32768"}));
        const QString Saved = Form->contents();
        Form->close();
        QDesignerFormWindowInterface* Again = OpenForm(Saved);
        QWidget* Loaded = Again->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
        ASSERT_NE(Loaded, nullptr);
        EXPECT_EQ(ItemsOf(Loaded), (QStringList{"Rot=255", "Grün=32768"})) << Saved.toStdString();
        Again->close();
    }
}

// A colour list dropped without items shows the default colours once shown,
// and a form saved with them opens with them once, not twice, with their
// names.
TEST(PublishedItems, ADroppedColourListShowsTheDefaultColoursOnceThroughSavingAndLoading)
{
    for (const char* ClassName : {"TJXColorCombo", "TJXColorList"}) {
        SCOPED_TRACE(ClassName);
        QDesignerFormWindowInterface* Form = OpenForm(
            FormHead + QStringLiteral("  <widget class=\"%1\" name=\"ctl\"/>\n </widget>\n</ui>\n").arg(ClassName));
        QWidget* Control = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
        ASSERT_NE(Control, nullptr);
        // Shown as the form shows it (a form window shown here would outlive
        // the test in Designer's bookkeeping).
        QShowEvent Shown;
        QCoreApplication::sendEvent(Control, &Shown);
        EXPECT_EQ(ItemsOf(Control), DefaultColorItems());
        const QString Saved = Form->contents();
        Form->close();
        QDesignerFormWindowInterface* Again = OpenForm(Saved);
        QWidget* Loaded = Again->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
        ASSERT_NE(Loaded, nullptr);
        QCoreApplication::sendEvent(Loaded, &Shown);
        EXPECT_EQ(ItemsOf(Loaded), DefaultColorItems());
        Again->close();
    }
}

}  // namespace

namespace {

// The colour a control keeps, read as the program reads it.
TColor TColorOf(QWidget* Control, const char* Property)
{
    const QByteArray Name = Property;
    if (auto* Meter = dynamic_cast<TW95Meter*>(Control))
        return Name == "SegmentColor" ? Meter->SegmentColor() : Meter->BackGroundColor();
    if (auto* Bar = dynamic_cast<TJXStatusBar*>(Control))
        return Bar->Color();
    if (auto* Calendar = dynamic_cast<TJXKalender*>(Control))
        return TColor(Calendar->Farbe_FarbeNormalH());
    if (auto* View = dynamic_cast<TGZSAnsicht*>(Control))
        return View->Color;
    if (auto* Lookup = dynamic_cast<TJXDBComboBoxEx*>(Control))
        return Lookup->Color();
    ADD_FAILURE() << "no reader for " << Control->metaObject()->className();
    return 0;
}

// A property that holds a colour: named for one, neither a flag nor a count.
bool HoldsAColour(const QMetaProperty& P)
{
    const QByteArray Name = P.name();
    if (!(Name.contains("Color") || Name.contains("Farbe")) || Name.startsWith("Parent") || Name.endsWith("Count"))
        return false;
    return !P.isEnumType() && P.typeId() != QMetaType::Bool;
}

}  // namespace

// Every colour of every offered control is edited in Designer as a colour,
// and the control keeps the colour the class library keeps: a system colour
// stays one through saving and reopening, on any desktop, and so does a
// plain colour picked in Designer. A system colour whose shade is changed
// in the colour editor becomes that plain colour.
TEST(PublishedColours, EveryColourIsEditedAsAColourAndKeepsSystemAndPlainColours)
{
    const QColor Picked(200, 10, 20);
    int Checked = 0;
    for (const DesignTime::TOfferedWidget& Offered : DesignTime::OfferedWidgets()) {
        SCOPED_TRACE(Offered.ClassName.toStdString());
        QDesignerFormWindowInterface* Form = OpenForm(
            FormHead + QStringLiteral("  <widget class=\"%1\" name=\"ctl\"/>\n </widget>\n</ui>\n").arg(Offered.ClassName));
        QWidget* Control = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
        ASSERT_NE(Control, nullptr);
        auto* Sheet = qt_extension<QDesignerPropertySheetExtension*>(Core()->extensionManager(), Control);
        ASSERT_NE(Sheet, nullptr);
        // The first colour gets the system colour, every other one the
        // colour picked.
        const QColor System = ColorToPropertyColor(clInfoBk);
        std::vector<std::pair<QByteArray, TColor>> Expected;
        const QMetaObject* Meta = Control->metaObject();
        for (int I = QWidget::staticMetaObject.propertyCount(); I < Meta->propertyCount(); ++I) {
            const QMetaProperty P = Meta->property(I);
            if (!HoldsAColour(P) || !P.isDesignable())
                continue;
            SCOPED_TRACE(P.name());
            if (P.typeId() != QMetaType::QColor) {
                ADD_FAILURE() << "not offered as a colour";
                continue;
            }
            const int Index = Sheet->indexOf(QString::fromLatin1(P.name()));
            ASSERT_GE(Index, 0);
            EXPECT_EQ(Sheet->property(Index).typeId(), QMetaType::QColor);
            const bool First = Expected.empty();
            Form->cursor()->setWidgetProperty(Control, QString::fromLatin1(P.name()), First ? System : Picked);
            Expected.emplace_back(P.name(), First ? clInfoBk : RGBColor(200, 10, 20));
            ++Checked;
        }
        const QString Saved = Form->contents();
        Form->close();
        QDesignerFormWindowInterface* Again = OpenForm(Saved);
        QWidget* Loaded = Again->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
        ASSERT_NE(Loaded, nullptr);
        for (const auto& [Name, Color] : Expected)
            EXPECT_EQ(PropertyColorToColor(Loaded->property(Name).value<QColor>()), Color)
                << Name.toStdString() << "\n" << Saved.toStdString();
        Again->close();
    }
    EXPECT_GT(Checked, 60);
}

// What the colours of the meter, the status bar, the calendar, the planning
// view and the lookup combo hold after a form kept them: the class
// library's values, a system colour as 0x80000000 + its index.
TEST(PublishedColours, TheControlsReadTheKeptColoursAsTheLibrarysValues)
{
    struct Case {
        const char* ClassName;
        const char* Property;
        const char* Xml;  // the colour as the form keeps it
        TColor Read;
    };
    // The hint background, system colour 24.
    const char* Info = "<color alpha=\"230\"><red>255</red><green>255</green><blue>225</blue></color>";
    const char* Plain = "<color><red>128</red><green>0</green><blue>0</blue></color>";
    const Case Cases[] = {
        {"TW95Meter", "BackGroundColor", Info, clInfoBk},
        {"TW95Meter", "SegmentColor", Plain, clMaroon},
        {"TJXStatusBar", "Color", Info, clInfoBk},
        {"TJXKalender", "_FarbeNormalH", Plain, clMaroon},
        {"TGZSAnsicht", "Color", Info, clInfoBk},
        {"TJXDBComboBoxEx", "Color", Plain, clMaroon},
        // A shade changed in the colour editor makes a plain colour of a
        // system colour.
        {"TJXStatusBar", "Color", "<color alpha=\"239\"><red>1</red><green>2</green><blue>3</blue></color>",
         RGBColor(1, 2, 3)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.ClassName) + "." + C.Property);
        QDesignerFormWindowInterface* Form = OpenForm(
            FormHead + QStringLiteral("  <widget class=\"%1\" name=\"ctl\">\n"
                                      "   <property name=\"%2\">%3</property>\n  </widget>\n </widget>\n</ui>\n")
                           .arg(QLatin1String(C.ClassName), QLatin1String(C.Property), QString::fromUtf8(C.Xml)));
        QWidget* Control = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
        ASSERT_NE(Control, nullptr);
        EXPECT_EQ(TColorOf(Control, C.Property), C.Read);
        Form->close();
    }
}
