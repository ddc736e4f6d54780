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
