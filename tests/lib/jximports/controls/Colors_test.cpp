#include "lib/jximports/controls/Colors.h"

#include "tests/support/RenderCheck.h"

#include <QPalette>

#include <gtest/gtest.h>

TEST(Colors, PlainColoursAreStoredBlueGreenRed)
{
    EXPECT_EQ(clNavy, 0x800000);
    EXPECT_EQ(clOlive, 0x008080);
    EXPECT_EQ(clSilver, 0xC0C0C0);
    EXPECT_EQ(ColorToQColor(clNavy), QColor(0, 0, 128));
    EXPECT_EQ(ColorToQColor(RGBColor(1, 2, 3)), QColor(1, 2, 3));
    EXPECT_EQ(QColorToColor(QColor(255, 255, 0)), clYellow);
}

TEST(Colors, SystemColoursAreNegativeAndFollowThePalette)
{
    EXPECT_EQ(clBtnFace, int32_t(0x8000000F));
    EXPECT_LT(clBtnFace, 0);
    EXPECT_TRUE(IsSystemColor(clBtnFace));
    EXPECT_FALSE(IsSystemColor(clWhite));

    using namespace RenderCheck;
    const QPalette P = PinnedPalette();
    struct Row { const char* Name; TColor Color; QColor Expected; };
    const Row Rows[] = {
        {"button face", clBtnFace, Face},
        {"button shadow", clBtnShadow, Shadow3D},
        {"button highlight", clBtnHighlight, Highlight3D},
        {"3-D light", cl3DLight, Light3D},
        {"button text", clBtnText, ButtonText},
        {"highlight text", clHighlightText, HighlightText},
        {"grey text", clGrayText, GrayText},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        EXPECT_EQ(ColorToQColor(R.Color, P), R.Expected);
    }
}

// A colour property keeps every colour the class library keeps: what it
// reads back as a colour turns into the same TColor, and only a colour
// the property gave keeps a system colour's meaning.
TEST(Colors, APropertyColourKeepsSystemPlainAndSpecialColours)
{
    for (const TColor Color : {clBtnFace, clScrollBar, clInfoBk, SystemColor(40), clNavy, clBlack, clWhite,
                               RGBColor(1, 2, 3), clNone, clDefault}) {
        SCOPED_TRACE(Color);
        EXPECT_EQ(PropertyColorToColor(ColorToPropertyColor(Color)), Color);
    }
    // A plain colour shows as itself, opaque.
    EXPECT_EQ(ColorToPropertyColor(clNavy), QColor(0, 0, 128));
    // The same on every desktop: a form saved on one reads back on another.
    QColor Face = ColorToPropertyColor(clBtnFace);
    EXPECT_EQ(Face, QColor(240, 240, 240, 239));
    struct Row {
        const char* What;
        QColor Edited;
        TColor Read;
    };
    const Row Rows[] = {
        {"shade changed, alpha kept", QColor(200, 240, 240, 239), RGBColor(200, 240, 240)},
        {"alpha changed", QColor(240, 240, 240, 200), RGBColor(240, 240, 240)},
        {"another system colour's alpha", QColor(240, 240, 240, 238), RGBColor(240, 240, 240)},
        {"picked opaque", QColor(240, 240, 240), RGBColor(240, 240, 240)},
        {"transparent grey", QColor(9, 9, 9, 0), RGBColor(9, 9, 9)},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.What);
        EXPECT_EQ(PropertyColorToColor(R.Edited), R.Read);
    }
}
