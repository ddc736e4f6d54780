/*
 * Checks the two-way mapping between key codes and the German key names offered in the property
 * editor. KHKeyValues gives the list of names, KHKeyName turns a code into its name, and
 * KHKeyFromText turns typed text back into a code or throws. The codes follow the Windows
 * virtual-key numbering, for example 65 for A and 116 for F5. Code 0 stands for no key.
 */
#include "tools/designer/editors/KeyNames.h"

#include <gtest/gtest.h>

using namespace DesignTime;

TEST(KeyNames, TheValueListHasNinetyNamesInItsOrder)
{
    const QStringList Names = KHKeyValues();
    ASSERT_EQ(Names.size(), 90);
    EXPECT_EQ(Names.first(), "(keine Taste)");
    EXPECT_EQ(Names.mid(1, 15), (QStringList{"Backspace", "Tab", "Enter", "Escape", "Space", "Insert", "Delete", "Pos1",
                                             "Ende", "Page Up", "Page Down", "Left", "Up", "Right", "Down"}));
    EXPECT_EQ(Names.mid(16, 10), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}));
    EXPECT_EQ(Names.at(26), "A");
    EXPECT_EQ(Names.at(51), "Z");
    EXPECT_EQ(Names.at(52), "Num 1");
    EXPECT_EQ(Names.at(61), "Num 0");
    EXPECT_EQ(Names.at(62), "F1");
    EXPECT_EQ(Names.at(73), "F12");
    EXPECT_EQ(Names.mid(74), (QStringList{",", ".", "+", "-", "#", "ß", "<", "Num *", "Num +", "Num -", "Num /",
                                          "Num ,", "Druck", "Scroll-Lock", "Pause", "Num-Lock"}));
    // Every name is distinct, so a chosen name gives back its own code.
    for (int Code : KHKeyCodes())
        EXPECT_EQ(KHKeyFromText(KHKeyName(Code)), Code) << Code;
}

TEST(KeyNames, CodesWithoutNameAreEmpty)
{
    // Codes without a name, several at the edge of a named run: 58 follows the digits (48 to 57),
    // 64 and 91 enclose A to Z (65 to 90), and 124 follows F12 (123).
    for (int Code : {1, 20, 41, 58, 64, 91, 108, 124, 200, 255})
        EXPECT_EQ(KHKeyName(Code), QString()) << Code;
}

TEST(KeyNames, TypedTexts)
{
    struct Case {
        QString Text;
        int Code;
    };
    // Case is ignored, and a shifted character gives the key that carries it on a German keyboard:
    // § lies on 3 (51), = on 0 (48) and * on + (187).
    const Case Cases[] = {
        {"f5", 116}, {"F5", 116}, {"§", 51}, {"!", 49}, {"\"", 50}, {"=", 48}, {"?", 219}, {">", 226},
        {"*", 187},  {"+", 187},  {"", 0},   {"(keine Taste)", 0},  {"(KEINE TASTE)", 0},    {"num-lock", 144},
        {"pos1", 36}, {"a", 65},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(KHKeyFromText(C.Text), C.Code) << C.Text.toStdString();
}

TEST(KeyNames, AWordThatIsNoKeyIsRefused)
{
    for (const QString& Text : {QStringLiteral("Strg"), QStringLiteral("F13"), QStringLiteral("é")}) {
        try {
            KHKeyFromText(Text);
            // Reached only when the call above did not throw.
            ADD_FAILURE() << Text.toStdString();
        } catch (const Exception& E) {
            // The library's property error, caught where the program catches its own.
            EXPECT_NE(dynamic_cast<const EPropertyError*>(&E), nullptr);
            EXPECT_EQ(E.Message(), "Unbekannte Taste!");
        }
    }
}
