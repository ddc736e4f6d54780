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

}  // namespace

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
