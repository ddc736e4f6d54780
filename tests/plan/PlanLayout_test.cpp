// The plan screen's start tab, first placement, size classes, drop-down rows
// and header tops, against the numbers the screen's layout gives.
#include "plan/PlanLayout.h"

#include <gtest/gtest.h>

TEST(PlanLayout, TheStartTabFollowsGZSStartseiteAndAnyOtherValueOpensBilder)
{
    struct Case {
        int Start;
        TPlanSeite Seite;
    };
    // The values 6, -1 and 99 lie outside the known range on both sides and must end at Bilder, as
    // 4 does.
    const Case Cases[] = {
        {0, TPlanSeite::tshZahnschemaPhoto}, {1, TPlanSeite::tshZahnschemaPhoto}, {2, TPlanSeite::tshZahnkreuz},
        {3, TPlanSeite::tshZahnkreuz},       {4, TPlanSeite::tshBilder},          {5, TPlanSeite::tshVideos},
        {6, TPlanSeite::tshBilder},          {-1, TPlanSeite::tshBilder},         {99, TPlanSeite::tshBilder},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Start);
        EXPECT_EQ(StartSeite(C.Start), C.Seite);
    }
}

TEST(PlanLayout, TheSizeClassFollowsTheFormsWidthAndHeight)
{
    // K lists the chart's width and height, whether the five controls are shown under it, and the
    // video's width and height.
    struct Case {
        const char* Name;
        int Breite, Hoehe;
        TGroessenKlasse K;
        // Width the header needs beside the chart. Left at 0, the class follows from the form's
        // size alone.
        int Daneben = 0;
    };
    // The first rows sit on the limits: 1024 wide leaves the smallest class, and the largest needs
    // 1280 by 960. With 546 beside, the chart must also fit into the rest: 1394 - 546 = 848 just
    // holds the largest, 1138 - 546 = 592 just holds the middle one, and 1137 leaves 591, so the
    // smallest is taken. Video size and controls still follow the form.
    const Case Cases[] = {
        {"1023 x 768: smallest, the five controls hidden", 1023, 768, {368, 363, false, 532, 436}},
        {"1024 x 959: middle", 1024, 959, {592, 594, true, 708, 580}},
        {"1279 x 960: middle", 1279, 960, {592, 594, true, 708, 580}},
        {"1280 x 960: largest", 1280, 960, {848, 858, true, 884, 724}},
        {"1920 x 1200: largest", 1920, 1200, {848, 858, true, 884, 724}},
        // With the room the header needs beside the chart: only the chart
        // steps down.
        {"1280 x 1000, 546 beside: middle chart", 1280, 1000, {592, 594, true, 884, 724}, 546},
        {"1394 x 1000, 546 beside: largest", 1394, 1000, {848, 858, true, 884, 724}, 546},
        {"1137 x 740, 546 beside: smallest chart", 1137, 740, {368, 363, true, 708, 580}, 546},
        {"1138 x 740, 546 beside: middle", 1138, 740, {592, 594, true, 708, 580}, 546},
        {"1023 x 740, 546 beside: smallest", 1023, 740, {368, 363, false, 532, 436}, 546},
        {"900 x 700, 546 beside: smallest", 900, 700, {368, 363, false, 532, 436}, 546},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TGroessenKlasse K = GroessenKlasse(C.Breite, C.Hoehe, C.Daneben);
        EXPECT_EQ(K.SchemaBreite, C.K.SchemaBreite);
        EXPECT_EQ(K.SchemaHoehe, C.K.SchemaHoehe);
        EXPECT_EQ(K.ControlsUnterSchema, C.K.ControlsUnterSchema);
        EXPECT_EQ(K.VideoBreite, C.K.VideoBreite);
        EXPECT_EQ(K.VideoHoehe, C.K.VideoHoehe);
    }
}

TEST(PlanLayout, TheFirstPlacementCentresWithoutAStoredOneAndSmallScreensOpenMaximised)
{
    struct Case {
        const char* Name;
        TPlatzierung Gespeichert;
        int SchirmBreite, SchirmHoehe;
        TPlatzierung Erwartet;
    };
    // Centring gives (1280 - 1024) / 2 = 128 and (1024 - 800) / 2 = 112. One pixel more each way
    // gives 257 / 2 and 225 / 2, which cut to the same values. At 600 pixels the centred top would
    // be -100, so the left value 128 serves as top and the window opens maximised.
    const Case Cases[] = {
        {"none stored, 1280 x 1024 screen", {0, 0, 0, 0, wsNormal, false}, 1280, 1024,
         {128, 112, 1024, 800, wsNormal, false}},
        // Halves are cut toward zero.
        {"none stored, odd remainder", {0, 0, 0, 0, wsNormal, false}, 1281, 1025, {128, 112, 1024, 800, wsNormal, false}},
        {"600 pixels high: top takes the left", {0, 0, 0, 0, wsNormal, false}, 1280, 600,
         {128, 128, 1024, 800, wsNormal, true}},
        {"a stored placement is kept", {10, 20, 900, 700, wsNormal, false}, 1280, 1024,
         {10, 20, 900, 700, wsNormal, false}},
        {"stored maximised", {10, 20, 900, 700, wsMaximized, false}, 1280, 1024, {10, 20, 900, 700, wsMaximized, true}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // 1024 by 800 is the form's own size, used when no size is stored.
        const TPlatzierung P = ErstePlatzierung(C.Gespeichert, C.SchirmBreite, C.SchirmHoehe, 1024, 800);
        EXPECT_EQ(P.AppLeft, C.Erwartet.AppLeft);
        EXPECT_EQ(P.AppTop, C.Erwartet.AppTop);
        EXPECT_EQ(P.AppWidth, C.Erwartet.AppWidth);
        EXPECT_EQ(P.AppHeight, C.Erwartet.AppHeight);
        EXPECT_EQ(P.Maximiert, C.Erwartet.Maximiert);
    }
}

TEST(PlanLayout, DropDownListsShowTheirRowsUpToTen)
{
    // Ten is the limit itself, 25 is cut to it, and an empty list stays at 0 and gets no minimum.
    EXPECT_EQ(DropDownZeilen(25), 10);
    EXPECT_EQ(DropDownZeilen(10), 10);
    EXPECT_EQ(DropDownZeilen(3), 3);
    EXPECT_EQ(DropDownZeilen(0), 0);
}

