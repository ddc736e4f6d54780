// The key-combination display: names and shortcut codes of pressed keys.
#include "lib/jximports/controls/JXHotKey.h"

#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Sends key events straight to the field and compares the text and HotKeyValue it then holds.
// sendEvent delivers at once, so both can be read on the next line without an event loop. The text
// is built from the modifiers, the key's name and, while ShowHotKey is on, the value in braces.
// Most tests send many keys to one field, so a leftover of the key before would show as a wrong
// result.
void Press(QWidget& W, int Key, Qt::KeyboardModifiers Mods = {}, const QString& Text = {})
{
    QKeyEvent E(QEvent::KeyPress, Key, Mods, Text);
    QApplication::sendEvent(&W, &E);
}

// Used with the Print key, whose release the field shows with "(Up)" after the name.
void ReleaseKey(QWidget& W, int Key, Qt::KeyboardModifiers Mods = {})
{
    QKeyEvent E(QEvent::KeyRelease, Key, Mods);
    QApplication::sendEvent(&W, &E);
}

}  // namespace

TEST(TJXShowHotKey, StartsAsAReadOnlyFieldThatShowsCodes)
{
    TJXShowHotKey H;
    EXPECT_EQ(H.size(), QSize(150, 21));
    EXPECT_TRUE(H.TabStop());
    EXPECT_TRUE(H.ShowHotKey());
    EXPECT_EQ(H.BorderStyle(), THKBorderStyle::bsSingle);
    // Read-only for typing: the text the tests read comes from the field's own key handling, not
    // from line-edit input.
    EXPECT_TRUE(H.isReadOnly());
    EXPECT_EQ(H.HotKeyValue(), 0);
}

TEST(TJXShowHotKey, ShowsTheEdgeCombinationsWithTheirCodes)
{
    TJXShowHotKey H;
    const auto CtrlAlt = Qt::ControlModifier | Qt::AltModifier;
    // With ShowHotKey on, the value joins key and modifiers. Entf is 46 and Strg with Alt adds
    // 49152, which gives 49198; the digit 1 is 49 and Shift adds 8192, which gives 8241.
    // Key_Exclam has to be traced back to the 1 key for that. A modifier alone has no key yet, so
    // its value is 0.
    const struct { const char* Name; int Key; Qt::KeyboardModifiers Mods; const char* Text; int Value; } Rows[] = {
        {"Ctrl+Alt+Delete", Qt::Key_Delete, CtrlAlt, "Strg + Alt + Entf {49198}", 49198},
        // A modifier's own press carries the state before it; Qt adds the key.
        {"Shift alone", Qt::Key_Shift, {}, "Shift + ", 0},
        {"F12", Qt::Key_F12, {}, "F12 {123}", 123},
        {"keypad 5", Qt::Key_5, Qt::KeypadModifier, "Num 5 {101}", 101},
        {"O umlaut", Qt::Key_Odiaeresis, {}, "Ö {192}", 192},
        {"Shift+1 arrives as !", Qt::Key_Exclam, Qt::ShiftModifier, "Shift + 1 {8241}", 8241},
    };
    // The order matters a little: Shift alone follows Ctrl+Alt+Delete and must not show the
    // modifiers of that earlier press.
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Name);
        Press(H, R.Key, R.Mods);
        EXPECT_EQ(H.text(), QString::fromUtf8(R.Text));
        EXPECT_EQ(H.HotKeyValue(), R.Value);
    }
    ReleaseKey(H, Qt::Key_Print);
    EXPECT_EQ(H.text(), QStringLiteral("Druck (Up) {44}"));
    EXPECT_EQ(H.HotKeyValue(), 44);

    // Turning ShowHotKey off changes more than the text. The braces go, and HotKeyValue then
    // leaves out the modifiers: Strg + A gives plain 65, and Shift with Print gives 44.
    H.SetShowHotKey(false);
    Press(H, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(H.text(), QStringLiteral("Strg + A"));
    EXPECT_EQ(H.HotKeyValue(), 65);
    ReleaseKey(H, Qt::Key_Print, Qt::ShiftModifier);
    EXPECT_EQ(H.text(), QStringLiteral("Shift + Druck (Up)"));
    EXPECT_EQ(H.HotKeyValue(), 44);
}

TEST(TJXShowHotKey, EveryKeyOfTheTableHasItsNameAndCode)
{
    TJXShowHotKey H;
    // Without the braces the text is the bare name, so name and code can be compared separately.
    H.SetShowHotKey(false);
    struct Row { int Key; Qt::KeyboardModifiers Mods; QString Name; int Code; };
    // The keypad modifier tells apart keys that share a Qt code: Key_Plus is "+" with 187, but
    // "Num +" with 107 on the keypad. Different Qt keys may also meet in one entry, as Return and
    // Enter do in 13 and both forms of the circumflex in 220.
    std::vector<Row> Rows = {
        {Qt::Key_Cancel, {}, "Rollen/Pause", 3}, {Qt::Key_Backspace, {}, "BkSp", 8}, {Qt::Key_Tab, {}, "Tab", 9},
        {Qt::Key_Clear, Qt::KeypadModifier, "Center", 12}, {Qt::Key_Return, {}, "Enter", 13},
        {Qt::Key_Enter, Qt::KeypadModifier, "Enter", 13}, {Qt::Key_Pause, {}, "Pause", 19},
        {Qt::Key_CapsLock, {}, "CapsLock", 20}, {Qt::Key_Escape, {}, "Esc", 27}, {Qt::Key_Space, {}, "Space", 32},
        {Qt::Key_PageUp, {}, "Bild rauf", 33}, {Qt::Key_PageDown, {}, "Bild runter", 34}, {Qt::Key_End, {}, "Ende", 35},
        {Qt::Key_Home, {}, "Pos1", 36}, {Qt::Key_Left, {}, "Links", 37}, {Qt::Key_Up, {}, "Oben", 38},
        {Qt::Key_Right, {}, "Rechts", 39}, {Qt::Key_Down, {}, "Unten", 40}, {Qt::Key_Print, {}, "Druck", 44},
        {Qt::Key_Insert, {}, "Einfg", 45}, {Qt::Key_Delete, {}, "Entf", 46},
        {Qt::Key_Asterisk, Qt::KeypadModifier, "Num *", 106}, {Qt::Key_Plus, Qt::KeypadModifier, "Num +", 107},
        {Qt::Key_Minus, Qt::KeypadModifier, "Num -", 109}, {Qt::Key_Comma, Qt::KeypadModifier, "Num ,", 110},
        {Qt::Key_Slash, Qt::KeypadModifier, "Num /", 111}, {Qt::Key_NumLock, {}, "NumLock", 144},
        {Qt::Key_ScrollLock, {}, "Rollen", 145}, {Qt::Key_Udiaeresis, {}, "Ü", 186}, {Qt::Key_Plus, {}, "+", 187},
        {Qt::Key_Comma, {}, ",", 188}, {Qt::Key_Minus, {}, "-", 189}, {Qt::Key_Period, {}, ".", 190},
        {Qt::Key_NumberSign, {}, "#", 191}, {Qt::Key_Odiaeresis, {}, "Ö", 192}, {Qt::Key_ssharp, {}, "ß", 219},
        {Qt::Key_AsciiCircum, {}, "^", 220}, {Qt::Key_Dead_Circumflex, {}, "^", 220},
        {Qt::Key_Dead_Acute, {}, "`", 221}, {Qt::Key_Adiaeresis, {}, "Ä", 222}};
    // Digit 5 gives 53 in the main row and 101 on the keypad.
    for (int D = 0; D <= 9; ++D) {
        Rows.push_back({Qt::Key_0 + D, {}, QString::number(D), 48 + D});
        Rows.push_back({Qt::Key_0 + D, Qt::KeypadModifier, QStringLiteral("Num %1").arg(D), 96 + D});
    }
    // Letters run without a gap, from A with 65 to Z with 90.
    for (int L = 0; L < 26; ++L)
        Rows.push_back({Qt::Key_A + L, {}, QString(QChar('A' + L)), 65 + L});
    // F1 is 112 and F12 is 123.
    for (int F = 1; F <= 12; ++F)
        Rows.push_back({Qt::Key_F1 + F - 1, {}, QStringLiteral("F%1").arg(F), 111 + F});
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name.toStdString());
        Press(H, R.Key, R.Mods);
        EXPECT_EQ(H.text(), R.Name);
        EXPECT_EQ(H.HotKeyValue(), R.Code);
    }
    // Strg and Alt show their name with a trailing plus but have no code. Keys outside the table
    // clear the text and set the value to 0, so nothing of the key pressed before remains.
    const struct { int Key; const char* Text; } Unknown[] = {
        {Qt::Key_Control, "Strg + "}, {Qt::Key_Alt, "Alt + "}, {Qt::Key_VolumeUp, ""}, {Qt::Key_Meta, ""}};
    for (const auto& U : Unknown) {
        Press(H, U.Key);
        EXPECT_EQ(H.text(), QString::fromUtf8(U.Text));
        EXPECT_EQ(H.HotKeyValue(), 0);
    }
}

TEST(TJXShowHotKey, TabAndEnterAreShownAndTypedCharactersNeverEnter)
{
    QWidget Form;
    auto* H = new TJXShowHotKey(&Form);
    // A second focusable control, to which Tab would move the focus if the field let it through.
    auto* Next = new QPushButton(QStringLiteral("Weiter"), &Form);
    Next->setDefault(true);
    Form.show();
    H->setFocus();
    QApplication::setActiveWindow(&Form);
    Press(*H, Qt::Key_Tab);
    EXPECT_EQ(H->text(), QStringLiteral("Tab {9}"));
    EXPECT_NE(QApplication::focusWidget(), Next);
    Press(*H, Qt::Key_Return);
    EXPECT_EQ(H->text(), QStringLiteral("Enter {13}"));
    // The event carries the text "x", as real typing does. Only the name and code of the key may
    // appear, 65 + 23 = 88, with no "x" inserted.
    Press(*H, Qt::Key_X, {}, QStringLiteral("x"));
    EXPECT_EQ(H->text(), QStringLiteral("X {88}"));
}

TEST(TJXShowHotKey, HeightFollowsFontAndBorder)
{
    TJXShowHotKey H;
    H.setFont(RenderCheck::PinnedFont(12));
    const int FontHeight = QFontMetrics(H.font()).height();
    // The height is the font's height plus 6, with 2 more for a border and another 2 for Ctl3D.
    // Each step below takes one of these away, and the height must follow at once: 10, 8, then 6.
    EXPECT_EQ(H.height(), FontHeight + 10);
    H.SetCtl3D(false);
    EXPECT_EQ(H.height(), FontHeight + 8);
    H.SetBorderStyle(THKBorderStyle::bsNone);
    EXPECT_EQ(H.height(), FontHeight + 6);
}

TEST(TJXShowHotKey, ReviewPictureAfterCtrlAltDelete)
{
    TJXShowHotKey H;
    // Pinned before the key press and the rendering, so the picture has the same font and colours
    // on each machine.
    RenderCheck::Pin(H);
    Press(H, Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier);
    // Only the width changes; the height stays as the field derived it from font and border.
    H.resize(180, H.height());
    RenderCheck::SaveForReview(RenderCheck::Render(H), QStringLiteral("hotkey_ctrl_alt_delete"));
    EXPECT_EQ(H.text(), QStringLiteral("Strg + Alt + Entf {49198}"));
}
