// The Windows key codes of Qt's keys, both ways.
#include "lib/jximports/controls/KeyCodes.h"

#include <gtest/gtest.h>

#include <vector>

// Checks the two translations between Qt keys and Windows key codes against each other and against
// a fixed table. The round trip starts from the code, because several Qt keys may share one code;
// the table covers such shared cases, which a round trip cannot show.
TEST(KeyCodes, EveryListedKeyRoundTripsThroughQt)
{
    std::vector<std::uint16_t> Codes;
    for (std::uint16_t C = 0x41; C <= 0x5A; ++C)   // letters
        Codes.push_back(C);
    for (std::uint16_t C = 0x30; C <= 0x39; ++C)   // digits
        Codes.push_back(C);
    for (std::uint16_t C = 0x60; C <= 0x6F; ++C)   // numeric keypad
        if (C != 0x6C)   // the separator key, which German keypads lack
            Codes.push_back(C);
    for (std::uint16_t C = 0x70; C <= 0x7B; ++C)   // F1 to F12
        Codes.push_back(C);
    for (std::uint16_t C = 0x21; C <= 0x28; ++C)   // Page, End, Home, arrows
        Codes.push_back(C);
    for (std::uint16_t C : {0x2D, 0x2E, 0x0D, 0x1B, 0x09, 0x08, 0x20, 0x13, 0x2C, 0x90, 0x91,
                            187, 188, 189, 190, 191, 219, 226})
        Codes.push_back(C);
    for (std::uint16_t Code : Codes) {
        SCOPED_TRACE(Code);
        // The modifiers belong to the answer: the digit 5 of the top row and of the keypad are
        // both Qt::Key_5, and only the keypad modifier tells 0x35 from 0x65.
        const QKeyCombination Key = QtKeyOfWindowsCode(Code);
        // Without a key there is nothing to translate back, so the test ends here.
        ASSERT_NE(Key.key(), Qt::Key_unknown);
        EXPECT_EQ(WindowsKeyCode(Key.key(), Key.keyboardModifiers()), Code);
    }
}

TEST(KeyCodes, KeysOfTheGermanLayoutGiveTheWindowsCodes)
{
    // The virtual-key numbers of Windows' German keyboard layout.
    const struct {
        const char* Name;
        int Key;
        // Decides the code where two physical keys give one Qt key: plus is 187 without the keypad
        // modifier and 0x6B with it.
        Qt::KeyboardModifiers Modifiers;
        // Belongs to the physical key, not the character: plus and asterisk both give 187. 0 means
        // that the key has no code.
        std::uint16_t Code;
    } Rows[] = {
        {"A", Qt::Key_A, {}, 0x41},
        {"F1", Qt::Key_F1, {}, 0x70},
        {"F12", Qt::Key_F12, {}, 0x7B},
        {"keypad 5", Qt::Key_5, Qt::KeypadModifier, 0x65},
        {"keypad plus", Qt::Key_Plus, Qt::KeypadModifier, 0x6B},
        {"keypad decimal comma", Qt::Key_Comma, Qt::KeypadModifier, 0x6E},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 0x0D},
        {"keypad Home", Qt::Key_Home, Qt::KeypadModifier, 0x24},
        {"plus key", Qt::Key_Plus, {}, 187},
        {"asterisk on the plus key", Qt::Key_Asterisk, {}, 187},
        {"comma", Qt::Key_Comma, {}, 188},
        {"minus", Qt::Key_Minus, {}, 189},
        {"period", Qt::Key_Period, {}, 190},
        {"number sign", Qt::Key_NumberSign, {}, 191},
        {"sharp s", Qt::Key_ssharp, {}, 219},
        {"question mark on the sharp s key", Qt::Key_Question, {}, 219},
        {"less-than", Qt::Key_Less, {}, 226},
        {"exclamation mark on the 1", Qt::Key_Exclam, {}, 0x31},
        {"slash on the 7", Qt::Key_Slash, {}, 0x37},
        {"Shift+Tab", Qt::Key_Backtab, {}, 0x09},
        {"Page Down", Qt::Key_PageDown, {}, 0x22},
        {"Print", Qt::Key_Print, {}, 0x2C},
        {"a key without code", Qt::Key_VolumeUp, {}, 0},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(WindowsKeyCode(Row.Key, Row.Modifiers), Row.Code);
    }
}
