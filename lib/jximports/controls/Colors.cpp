#include "lib/jximports/controls/Colors.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>

namespace {

struct RoleOfIndex {
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

// The desktop scheme's entries, in index order, mapped onto the palette roles
// that play the same part in a Qt style.
constexpr std::array<RoleOfIndex, 25> RoleTable{{
    {QPalette::Active, QPalette::Button},           // scroll bar
    {QPalette::Active, QPalette::Window},           // desktop background
    {QPalette::Active, QPalette::Highlight},        // active caption
    {QPalette::Inactive, QPalette::Highlight},      // inactive caption
    {QPalette::Active, QPalette::Window},           // menu
    {QPalette::Active, QPalette::Base},             // window
    {QPalette::Active, QPalette::Shadow},           // window frame
    {QPalette::Active, QPalette::WindowText},       // menu text
    {QPalette::Active, QPalette::Text},             // window text
    {QPalette::Active, QPalette::HighlightedText},  // caption text
    {QPalette::Active, QPalette::Window},           // active border
    {QPalette::Inactive, QPalette::Window},         // inactive border
    {QPalette::Active, QPalette::Mid},              // application work space
    {QPalette::Active, QPalette::Highlight},        // highlight
    {QPalette::Active, QPalette::HighlightedText},  // highlight text
    {QPalette::Active, QPalette::Button},           // button face
    {QPalette::Active, QPalette::Dark},             // button shadow
    {QPalette::Disabled, QPalette::Text},           // grey text
    {QPalette::Active, QPalette::ButtonText},       // button text
    {QPalette::Inactive, QPalette::HighlightedText},// inactive caption text
    {QPalette::Active, QPalette::Light},            // button highlight
    {QPalette::Active, QPalette::Shadow},           // 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},         // 3-D light
    {QPalette::Active, QPalette::ToolTipText},      // info text
    {QPalette::Active, QPalette::ToolTipBase},      // info background
}};

// What a system colour looks like in the form designer's colour editor:
// the classic desktop scheme, the same on every machine, so that a form
// saved on one desktop reads back as the same system colour on another.
constexpr std::array<QRgb, 25> SampleTable{{
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000,
    0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D,
    0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xFFFFE1,
}};

// A system colour's alpha is 254 less its index; beyond the indices that
// fit, the colour is taken as plain.
constexpr unsigned LastPropertyIndex = 127;

QColor SystemSample(unsigned Index)
{
    QColor Sample = Index < SampleTable.size() ? QColor::fromRgb(SampleTable[Index]) : QColor(128, 128, 128);
    Sample.setAlpha(254 - int(Index));
    return Sample;
}

}  // namespace

QColor ColorToPropertyColor(TColor Color)
{
    if (Color == clNone)
        return QColor(255, 255, 255, 0);
    if (Color == clDefault)
        return QColor(0, 0, 0, 0);
    if (IsSystemColor(Color) && (unsigned(Color) & 0x7FFFFFFFu) <= LastPropertyIndex)
        return SystemSample(unsigned(Color) & 0x7FFFFFFFu);
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

TColor PropertyColorToColor(const QColor& Color)
{
    const int Alpha = Color.alpha();
    if (Alpha == 0 && Color.rgb() == QColor(Qt::white).rgb())
        return clNone;
    if (Alpha == 0 && Color.rgb() == QColor(Qt::black).rgb())
        return clDefault;
    if (Alpha < 255 && 254 - Alpha <= int(LastPropertyIndex)) {
        const unsigned Index = unsigned(254 - Alpha);
        if (SystemSample(Index).rgba() == Color.rgba())
            return SystemColor(int(Index));
    }
    return QColorToColor(Color);
}

QColor ColorToQColor(TColor Color, const QPalette& Palette)
{
    if (IsSystemColor(Color)) {
        unsigned Index = unsigned(Color) & 0xFF;
        if (Index >= RoleTable.size())
            return QColor(Qt::black);
        const RoleOfIndex& Entry = RoleTable[Index];
        return Palette.color(Entry.Group, Entry.Role);
    }
    if (Color == clNone || Color == clDefault)
        return QColor();
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

QColor ColorToQColor(TColor Color)
{
    return ColorToQColor(Color, QGuiApplication::palette());
}

TColor QColorToColor(const QColor& Color)
{
    return RGBColor(Color.red(), Color.green(), Color.blue());
}
