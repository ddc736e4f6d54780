/*
 * Checks the arithmetic on two-digit tooth numbers: jaw and quadrant, front or side, the
 * neighbours along the arch with or without gap closures, and the arch-order table. The functions
 * keep no state, so each test feeds numbers, invalid ones included, and compares results. For
 * neighbours and jaws, 0 is the common answer for "none".
 */
#include "lib/kalvorutil/chart/ZahnHelfer.h"

#include <gtest/gtest.h>

#include <set>

TEST(ZahnHelfer, JawAndQuadrant)
{
    // Besides teeth, 1 and -1 stand for a whole jaw and map to quadrants 1 and 3. A negated tooth
    // number such as -11 is not valid.
    const struct {
        int Zahn, Kiefer, Quadrant;
    } Rows[] = {{11, 1, 1}, {18, 1, 1}, {21, 1, 2}, {28, 1, 2}, {31, -1, 3}, {38, -1, 3}, {41, -1, 4},
                {48, -1, 4}, {1, 1, 1},  {-1, -1, 3}, {0, 0, 0},  {19, 0, 0},  {20, 0, 0},  {29, 0, 0},
                {49, 0, 0},  {99, 0, 0}, {-11, 0, 0}};
    for (const auto& R : Rows) {
        EXPECT_EQ(KieferVonZahn(R.Zahn), R.Kiefer) << R.Zahn;
        EXPECT_EQ(QuadrantVonZahn(R.Zahn), R.Quadrant) << R.Zahn;
    }
}

TEST(ZahnHelfer, FrontTeethAreX1ToX5AboveAndX1ToX4Below)
{
    const std::set<int> Front = {11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 31, 32, 33, 34, 41, 42, 43, 44};
    for (int Zahn = -2; Zahn <= 50; ++Zahn) {
        EXPECT_EQ(IstFrontzahn(Zahn), Front.count(Zahn) == 1) << Zahn;
        // The side test is the plain opposite of the front test, so it is also true for numbers
        // that are no tooth, such as 0 or 19.
        EXPECT_EQ(IstSeitenzahn(Zahn), !IstFrontzahn(Zahn)) << Zahn;
    }
}

TEST(ZahnHelfer, NeighboursWithoutGapClosure)
{
    EXPECT_EQ(NaechsterZahn(18), 0);
    EXPECT_EQ(NaechsterZahn(0), 0);
    EXPECT_EQ(VorigerZahn(19), 0);
    // Toward the midline, x1 steps across to x1 of the other side in the same jaw: 41 gives 31.
    // Outward, the row ends with 0 after x8.
    EXPECT_EQ(VorigerZahn(41), 31);
    const struct {
        int Zahn, Naechster, Voriger;
    } Rows[] = {{11, 12, 21}, {21, 22, 11}, {31, 32, 41}, {14, 15, 13}, {27, 28, 26},
                {38, 0, 37},  {48, 0, 47},  {1, 0, 0},    {-1, 0, 0},   {20, 0, 0}};
    for (const auto& R : Rows) {
        EXPECT_EQ(NaechsterZahn(R.Zahn), R.Naechster) << R.Zahn;
        EXPECT_EQ(VorigerZahn(R.Zahn), R.Voriger) << R.Zahn;
    }
}

TEST(ZahnHelfer, AGapClosureToothIsSkippedOnce)
{
    // Gap closures on 12, 15, 16, 18, 21 and 33.
    const std::set<int> Luecken = {12, 15, 16, 18, 21, 33};
    // The callback tells which teeth count as closed gaps. When the first step lands on one, the
    // same step is repeated once and its result is taken without asking again.
    const TLueckenschlussTest Test = [&](int Zahn) { return Luecken.count(Zahn) == 1; };
    const struct {
        const char* Name;
        int Zahn, Naechster, Voriger;
    } Rows[] = {
        {"over 12 both ways", 11, 13, 11},   // from 11 toward the midline: 21 is a gap, back to 11
        {"over 12 from 13", 13, 14, 11},     // 13 -> 12 (gap) -> 11
        {"two gaps in a row", 14, 16, 13},   // 15 skipped once, 16 is taken even though a gap
        {"x8 gap gives 0", 17, 0, 15},       // 18 skipped: nothing after it; 16 skipped toward 15
        {"over the midline", 22, 23, 11},    // 21 skipped, same step again gives 11
        {"gap below", 32, 34, 31},           // 33 skipped
        {"no tooth", 19, 0, 0},
    };
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Name);
        EXPECT_EQ(NaechsterZahn(R.Zahn, Test), R.Naechster);
        EXPECT_EQ(VorigerZahn(R.Zahn, Test), R.Voriger);
    }
}

TEST(ZahnHelfer, SlotTableInArchOrder)
{
    // The order runs along the upper arch from 18 to 28 and back along the lower from 38 to 48.
    // The 99 at both ends is no tooth number, so slots 1 to 32 hold the teeth.
    const std::array<int, 34> Expected = {99, 18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28,
                                          38, 37, 36, 35, 34, 33, 32, 31, 41, 42, 43, 44, 45, 46, 47, 48, 99};
    EXPECT_EQ(ZahnFolge, Expected);
}
