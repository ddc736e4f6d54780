#pragma once
// The choice lists the display controls publish. They are registered with
// Qt's meta-object system, so that the form designer offers each property's
// values by name and its form files keep them by name; the type and value
// names stay usable without the namespace.
#include <QObject>

namespace JXChoices {
Q_NAMESPACE

// Framed controls.
enum TJXEdgeBorder { ebLeft = 0x01, ebTop = 0x02, ebRight = 0x04, ebBottom = 0x08 };
Q_DECLARE_FLAGS(TJXEdgeBorders, TJXEdgeBorder)
Q_FLAG_NS(TJXEdgeBorders)
enum TJXBorderStyle {
    bsNone, bsSingle, bsCtl3D, bsCtl3DUp, bsButton, bsWindow, bsScroll,
    bsLowered, bsRaised, bsInset, bsUpset
};
Q_ENUM_NS(TJXBorderStyle)
enum TJXCAHorz { haLeft, haCenter, haRight };
Q_ENUM_NS(TJXCAHorz)
enum TJXCAVert { vaTop, vaCenter, vaBottom };
Q_ENUM_NS(TJXCAVert)
enum TJXCStyle { csNormal, csRaised, csLowered };
Q_ENUM_NS(TJXCStyle)
enum TJXCType { ctNormal, ctEllipsisEnd, ctEllipsisPath };
Q_ENUM_NS(TJXCType)

// Edged panel. Scoped: the names repeat those of the framed controls' border
// styles.
enum class TJXEPBorderStyle { bsNone, bsSingle, bsLowered, bsRaised, bsColor };
Q_ENUM_NS(TJXEPBorderStyle)

// Hyperlink; the window state is also that of the forms.
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
Q_ENUM_NS(TWindowState)
enum TJXHLExecuteOn { eoMouseDown, eoMouseClick };
Q_ENUM_NS(TJXHLExecuteOn)
enum TJXHLLinkType { ltURL, ltMail };
Q_ENUM_NS(TJXHLLinkType)

// Group boxes.
enum class TJXGBBorderStyle { bsLowered, bsRaised };
Q_ENUM_NS(TJXGBBorderStyle)
enum TJXGBArrangement { caLeftToRight, caTopToBottom };
Q_ENUM_NS(TJXGBArrangement)

// Check box.
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
Q_ENUM_NS(TCheckBoxState)
enum class TCBBorderStyle { bsNone, bsSingle };
Q_ENUM_NS(TCBBorderStyle)

// LED, switch, seven-segment display.
enum TJXLedColor { lcRed, lcGreen, lcYellow, lcBlue, lcWhite };
Q_ENUM_NS(TJXLedColor)
enum TJXLedLogic { llPositive, llNegative };
Q_ENUM_NS(TJXLedLogic)
enum TJXLedStatus { ldOff, ldOn, ldFlash, ldTime };
Q_ENUM_NS(TJXLedStatus)
enum TJXSwiLogic { slPositive, slNegative };
Q_ENUM_NS(TJXSwiLogic)
enum TJXSwiStatus { swOff, swOn, swMiddle };
Q_ENUM_NS(TJXSwiStatus)
enum TJXSwiType { stEvent, stTwoStepSwitch, stThreeStepSwitch, stButton };
Q_ENUM_NS(TJXSwiType)
enum TJXSegEmulation { emTTL, emCAD, emHEX };
Q_ENUM_NS(TJXSegEmulation)

// Dot-matrix LCD panel. Scoped, as the frame styles of the framed controls
// use the same names.
enum class TJXLCDBorder { bsLowered, bsRaised, bsSingle, bsNone };
Q_ENUM_NS(TJXLCDBorder)
enum TJXLCDMatrix { mt05x07, mt05x08, mt07x09, mt09x12 };
Q_ENUM_NS(TJXLCDMatrix)
enum TJXLCDShape { shRound, shSquare, shShaped };
Q_ENUM_NS(TJXLCDShape)
enum TJXLCDSize {
    px01x01, px02x02, px03x03, px04x04, px05x05, px06x06,
    px07x07, px08x08, px09x09, px10x10, px11x11, px12x12
};
Q_ENUM_NS(TJXLCDSize)

// Animated label.
enum TJXALabelDir {
    aldStatic, aldRightToLeft, aldLeftToRight, aldTopToBottom, aldBottomToTop, aldFlashing
};
Q_ENUM_NS(TJXALabelDir)
enum TJXALabelHold { alsLoop, alsNever, alsTextAlign, alsMaximum };
Q_ENUM_NS(TJXALabelHold)
enum TJXALabelTextAlignHorz { alhLeft, alhCenter, alhRight };
Q_ENUM_NS(TJXALabelTextAlignHorz)
enum TJXALabelTextAlignVert { alvTop, alvCenter, alvBottom };
Q_ENUM_NS(TJXALabelTextAlignVert)
enum TJXALabelTextStyle { altNormal, altRaised, altLowered };
Q_ENUM_NS(TJXALabelTextStyle)

// Colour gradient bar.
enum TJXCBFillDir {
    fdBorderTopToBottom, fdBorderBottomToTop, fdBorderLeftToRight, fdBorderRightToLeft,
    fdCornerTopLeft, fdCornerTopRight, fdCornerBottomLeft, fdCornerBottomRight
};
Q_ENUM_NS(TJXCBFillDir)
enum TJXCBFillShape { fsSquare, fsRoundSquare, fsCircle, fsRectangle, fsRoundRectangle, fsEllipse };
Q_ENUM_NS(TJXCBFillShape)

// A control's alignment in its parent (the values of TAlign), for the
// controls whose alignment a form sets. Scoped: the names are TAlign's.
enum class TJXAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
Q_ENUM_NS(TJXAlign)

// Choice lists the edits, buttons and lists keep in their own headers: the
// form designer edits these copies, with the same names and values. They are
// not brought into the global namespace; each control converts.
enum class TJXBEBitmap { bmLeft, bmUp, bmRight, bmDown, bmDots };
Q_ENUM_NS(TJXBEBitmap)
enum class TJXUDAlignment { alLeft, alRight };
Q_ENUM_NS(TJXUDAlignment)
enum class TJXUDOrientation { orVertical, orHorizontal };
Q_ENUM_NS(TJXUDOrientation)
enum class TUDBorderStyle { bsNone, bsSingle };
Q_ENUM_NS(TUDBorderStyle)
enum class THKBorderStyle { bsNone, bsSingle };
Q_ENUM_NS(THKBorderStyle)
enum class TJXButtonBorderStyle { bsStandard, bsRaised, bsInset, bsSingle, bsPalette, bsNone };
Q_ENUM_NS(TJXButtonBorderStyle)
enum TJXButtonButtonStyles { tsCheckButton = 0x1, tsChecked = 0x2, tsExplorer = 0x4, tsTransparent = 0x8 };
Q_DECLARE_FLAGS(TJXButtonStyle, TJXButtonButtonStyles)
Q_FLAG_NS(TJXButtonStyle)
enum class TJXButtonAlign { gaCenter, gaLeft, gaRight, gaTop, gaBottom };
Q_ENUM_NS(TJXButtonAlign)
enum class TJXNBAlign { alHorizontal, alVertikal };
Q_ENUM_NS(TJXNBAlign)
// The navigator's buttons as a set, bit n for button n.
enum TJXNBButton {
    nbFirst = 0x1, nbReward = 0x2, nbPrior = 0x4, nbNext = 0x8, nbForward = 0x10, nbLast = 0x20,
    nbInsert = 0x40, nbAppend = 0x80, nbDelete = 0x100, nbEdit = 0x200, nbPost = 0x400, nbCancel = 0x800,
    nbRefresh = 0x1000
};
Q_DECLARE_FLAGS(TJXNBBtnSet, TJXNBButton)
Q_FLAG_NS(TJXNBBtnSet)
enum class TScrollBarTypes { sbNone, sbNecessary, sbAlways };
Q_ENUM_NS(TScrollBarTypes)
enum class TJXDBBorderStyle { bsNone, bsSingle };
Q_ENUM_NS(TJXDBBorderStyle)

// The data grid.
enum TDBGridOption {
    dgEditing = 0x001,
    dgTitles = 0x002,
    dgIndicator = 0x004,
    dgColumnResize = 0x008,
    dgColLines = 0x010,
    dgRowLines = 0x020,
    dgTabs = 0x040,
    dgConfirmDelete = 0x080,
    dgCancelOnExit = 0x100
};
Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)
Q_FLAG_NS(TDBGridOptions)
enum class TGridBorderStyle { bsNone, bsSingle };
Q_ENUM_NS(TGridBorderStyle)

// The path edit's dialog options.
enum class TJXPEDlgLookFor { lfFileOnly, lfPathOnly, lfPathAndFile };
Q_ENUM_NS(TJXPEDlgLookFor)
enum class TJXPDRootFolder {
    rfDesktop, rfDeskTopOnly, rfArbeitsplatz, rfNetzDFUE, rfNetzwerk, rfEigeneDateien, rfStartProgramme, rfStartMenue
};
Q_ENUM_NS(TJXPDRootFolder)
enum TJXPEOpenOption { ofPathMustExist = 0x1, ofFileMustExist = 0x2 };
Q_DECLARE_FLAGS(TJXPEOpenOptions, TJXPEOpenOption)
Q_FLAG_NS(TJXPEOpenOptions)

// The calendar's Land, week days and border.
enum class TBundesLand {
    Alle, Baden_Wuerttemberg, Bayern, Berlin, Brandenburg, Bremen, Hamburg, Hessen,
    Mecklenburg_Vorpommern, Niedersachsen, Nordrhein_Westfalen, Rheinland_Pfalz, Saarland,
    Sachsen, Sachsen_Anhalt, Schleswig_Holstein, Thueringen
};
Q_ENUM_NS(TBundesLand)
enum class TTag { Montag, Dienstag, Mittwoch, Donnerstag, Freitag, Samstag, Sonntag };
Q_ENUM_NS(TTag)
enum class TTagBit {
    Montag = 0x1, Dienstag = 0x2, Mittwoch = 0x4, Donnerstag = 0x8, Freitag = 0x10, Samstag = 0x20, Sonntag = 0x40
};
Q_DECLARE_FLAGS(TTage, TTagBit)
Q_FLAG_NS(TTage)
enum class TKalBorderStyle { bsNone, bsSingle };
Q_ENUM_NS(TKalBorderStyle)

}  // namespace JXChoices

Q_DECLARE_OPERATORS_FOR_FLAGS(JXChoices::TJXEdgeBorders)
Q_DECLARE_OPERATORS_FOR_FLAGS(JXChoices::TDBGridOptions)

using JXChoices::TJXEdgeBorder;
using JXChoices::TJXEdgeBorders;
using enum JXChoices::TJXEdgeBorder;
using JXChoices::TJXBorderStyle;
using enum JXChoices::TJXBorderStyle;
using JXChoices::TJXCAHorz;
using enum JXChoices::TJXCAHorz;
using JXChoices::TJXCAVert;
using enum JXChoices::TJXCAVert;
using JXChoices::TJXCStyle;
using enum JXChoices::TJXCStyle;
using JXChoices::TJXCType;
using enum JXChoices::TJXCType;
using JXChoices::TJXEPBorderStyle;
using JXChoices::TWindowState;
using enum JXChoices::TWindowState;
using JXChoices::TJXHLExecuteOn;
using enum JXChoices::TJXHLExecuteOn;
using JXChoices::TJXHLLinkType;
using enum JXChoices::TJXHLLinkType;
using JXChoices::TJXGBBorderStyle;
using JXChoices::TJXGBArrangement;
using enum JXChoices::TJXGBArrangement;
using JXChoices::TCheckBoxState;
using enum JXChoices::TCheckBoxState;
using JXChoices::TCBBorderStyle;
using JXChoices::TJXLedColor;
using enum JXChoices::TJXLedColor;
using JXChoices::TJXLedLogic;
using enum JXChoices::TJXLedLogic;
using JXChoices::TJXLedStatus;
using enum JXChoices::TJXLedStatus;
using JXChoices::TJXSwiLogic;
using enum JXChoices::TJXSwiLogic;
using JXChoices::TJXSwiStatus;
using enum JXChoices::TJXSwiStatus;
using JXChoices::TJXSwiType;
using enum JXChoices::TJXSwiType;
using JXChoices::TJXSegEmulation;
using enum JXChoices::TJXSegEmulation;
using JXChoices::TJXLCDBorder;
using JXChoices::TJXLCDMatrix;
using enum JXChoices::TJXLCDMatrix;
using JXChoices::TJXLCDShape;
using enum JXChoices::TJXLCDShape;
using JXChoices::TJXLCDSize;
using enum JXChoices::TJXLCDSize;
using JXChoices::TJXALabelDir;
using enum JXChoices::TJXALabelDir;
using JXChoices::TJXALabelHold;
using enum JXChoices::TJXALabelHold;
using JXChoices::TJXALabelTextAlignHorz;
using enum JXChoices::TJXALabelTextAlignHorz;
using JXChoices::TJXALabelTextAlignVert;
using enum JXChoices::TJXALabelTextAlignVert;
using JXChoices::TJXALabelTextStyle;
using enum JXChoices::TJXALabelTextStyle;
using JXChoices::TJXCBFillDir;
using enum JXChoices::TJXCBFillDir;
using JXChoices::TJXCBFillShape;
using enum JXChoices::TJXCBFillShape;
using JXChoices::TDBGridOption;
using JXChoices::TDBGridOptions;
using enum JXChoices::TDBGridOption;
using JXChoices::TGridBorderStyle;
