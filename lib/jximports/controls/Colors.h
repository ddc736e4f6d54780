#pragma once
// Colours as the control library stores them: 0x00BBGGRR for a plain colour,
// 0x80000000 + index for a system colour that follows the desktop's scheme.
// Stored settings keep system colours as negative numbers, so TColor is signed.
#include <QColor>
#include <cstdint>

class QPalette;

using TColor = int32_t;

constexpr TColor RGBColor(int R, int G, int B)
{
    return TColor((R & 0xFF) | ((G & 0xFF) << 8) | ((B & 0xFF) << 16));
}

constexpr TColor clBlack = RGBColor(0, 0, 0);
constexpr TColor clMaroon = RGBColor(128, 0, 0);
constexpr TColor clGreen = RGBColor(0, 128, 0);
constexpr TColor clOlive = RGBColor(128, 128, 0);
constexpr TColor clNavy = RGBColor(0, 0, 128);
constexpr TColor clPurple = RGBColor(128, 0, 128);
constexpr TColor clTeal = RGBColor(0, 128, 128);
constexpr TColor clGray = RGBColor(128, 128, 128);
constexpr TColor clSilver = RGBColor(192, 192, 192);
constexpr TColor clRed = RGBColor(255, 0, 0);
constexpr TColor clLime = RGBColor(0, 255, 0);
constexpr TColor clYellow = RGBColor(255, 255, 0);
constexpr TColor clBlue = RGBColor(0, 0, 255);
constexpr TColor clFuchsia = RGBColor(255, 0, 255);
constexpr TColor clAqua = RGBColor(0, 255, 255);
constexpr TColor clWhite = RGBColor(255, 255, 255);
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor SystemColorBase = TColor(0x80000000u);
constexpr TColor SystemColor(int Index) { return TColor(0x80000000u | unsigned(Index)); }

constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);

constexpr bool IsSystemColor(TColor Color) { return Color < 0; }

// A system colour is looked up in Palette (the widget's, at paint time);
// clNone and clDefault have no colour of their own and give an invalid QColor.
QColor ColorToQColor(TColor Color, const QPalette& Palette);
// Against the application's palette.
QColor ColorToQColor(TColor Color);
TColor QColorToColor(const QColor& Color);

// A colour as a colour property carries it, for the form designer's colour
// editor and its forms: a plain colour as itself; a system colour, clNone and
// clDefault as a fixed sample colour whose alpha names them, so that a form
// keeps them as they are on every desktop. Any other colour typed or picked
// there is a plain colour.
QColor ColorToPropertyColor(TColor Color);
TColor PropertyColorToColor(const QColor& Color);

// Offers the TColor a control keeps (read with Get, written with Set, or
// held in Member) as a colour property: Q_PROPERTY(QColor Name READ
// GetAsColor WRITE SetAsColor), resp. MemberAsColor and SetMemberAsColor.
#define JX_COLOR_PROPERTY(Get, Set)                                                       \
    QColor Get##AsColor() const { return ColorToPropertyColor(TColor(Get())); }           \
    void Set##AsColor(const QColor& Value) { Set(PropertyColorToColor(Value)); }
#define JX_COLOR_MEMBER_PROPERTY(Member)                                                  \
    QColor Member##AsColor() const { return ColorToPropertyColor(Member); }               \
    void Set##Member##AsColor(const QColor& Value) { Member = PropertyColorToColor(Value); }
