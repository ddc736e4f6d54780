/*
 * Checks the offset pair looked up for a slot, first from the built-in table and then with single
 * values overridden by an ini file. Slots 17 to 32 share the entries of 1 to 16, and each reading
 * of a file starts again from the built-in values.
 */
#include "lib/kalvorutil/chart/DefektOffsets.h"

#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

TEST(DefektOffsets, BuiltInTable)
{
    const TDefektOffset Table[17] = {{0, 0},   {57, 22}, {26, 34}, {39, 56}, {41, 59}, {42, 27},
                                     {36, 35}, {29, 55}, {34, 70}, {52, 49}, {49, 37}, {52, 38},
                                     {50, 34}, {46, 42}, {42, 72}, {42, 93}, {38, 102}};
    const TDefektOffsets Offsets;
    for (int Slot = 1; Slot <= 16; ++Slot) {
        EXPECT_EQ(Offsets.Get(Slot), Table[Slot]) << Slot;
        EXPECT_EQ(Offsets.Get(Slot + 16), Table[Slot]) << Slot + 16;
    }
    EXPECT_EQ(Offsets.Get(20), (TDefektOffset{41, 59}));  // slot 20 uses slot 4
    // One past the last slot gives the default pair instead of reading beyond the table.
    EXPECT_EQ(Offsets.Get(33), TDefektOffset{});
}

TEST(DefektOffsets, OneKeyInDefPosChangesOnlyItsSlotAndTheSlotReadingIt)
{
    TempTree Tree;
    const QString Ini = Tree.Path(QStringLiteral("DefPos.ini"));
    WriteFileBytes(Ini, "[DefektOffset]\r\ndY7=-12\r\n");
    TDefektOffsets Offsets;
    const TDefektOffsets BuiltIn;
    Offsets.LeseDefPos(Ini);
    for (int Slot = 1; Slot <= 32; ++Slot) {
        // Slot 23 reads entry 23 - 16 = 7. The file sets only dY7, so the built-in 29 stays beside
        // -12.
        const bool Changed = Slot == 7 || Slot == 23;
        EXPECT_EQ(Offsets.Get(Slot), (Changed ? TDefektOffset{29, -12} : BuiltIn.Get(Slot))) << Slot;
    }
    // Read again after the key is gone: the built-in value is back.
    WriteFileBytes(Ini, "[DefektOffset]\r\ndX1=5\r\ndY1=70000\r\n");
    Offsets.LeseDefPos(Ini);
    EXPECT_EQ(Offsets.Get(7), BuiltIn.Get(7));
    EXPECT_EQ(Offsets.Get(17), (TDefektOffset{5, 22}));  // 70000 does not fit 16 bits
    Offsets.LeseDefPos(Tree.Path(QStringLiteral("missing.ini")));
    // A missing file also resets: dX1=5 from the previous reading is gone.
    EXPECT_EQ(Offsets.Get(1), BuiltIn.Get(1));
}
