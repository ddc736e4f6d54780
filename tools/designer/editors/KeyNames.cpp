/*
 * Translates between numeric key codes and their German names in both directions. KHKeyName holds
 * the names, and KHKeyCodes the codes in the order of the value list. KHKeyValues runs the second
 * through the first, and KHKeyFromText searches the same pair backwards, so a new key needs a name
 * in KHKeyName and a place in KHKeyCodes to be both offered and recognised.
 */
#include "tools/designer/editors/KeyNames.h"

namespace DesignTime {

QString KHKeyName(int Code)
{
    switch (Code) {
    case 0: return QStringLiteral("(keine Taste)");
    case 8: return QStringLiteral("Backspace");
    case 9: return QStringLiteral("Tab");
    case 13: return QStringLiteral("Enter");
    case 19: return QStringLiteral("Pause");
    case 27: return QStringLiteral("Escape");
    case 32: return QStringLiteral("Space");
    case 33: return QStringLiteral("Page Up");
    case 34: return QStringLiteral("Page Down");
    case 35: return QStringLiteral("Ende");
    case 36: return QStringLiteral("Pos1");
    case 37: return QStringLiteral("Left");
    case 38: return QStringLiteral("Up");
    case 39: return QStringLiteral("Right");
    case 40: return QStringLiteral("Down");
    case 42: return QStringLiteral("Druck");
    case 45: return QStringLiteral("Insert");
    case 46: return QStringLiteral("Delete");
    case 106: return QStringLiteral("Num *");
    case 107: return QStringLiteral("Num +");
    case 109: return QStringLiteral("Num -");
    case 110: return QStringLiteral("Num ,");
    case 111: return QStringLiteral("Num /");
    case 144: return QStringLiteral("Num-Lock");
    case 145: return QStringLiteral("Scroll-Lock");
    case 187: return QStringLiteral("+");
    case 188: return QStringLiteral(",");
    case 189: return QStringLiteral("-");
    case 190: return QStringLiteral(".");
    case 191: return QStringLiteral("#");
    case 219: return QStringLiteral("ß");
    case 226: return QStringLiteral("<");
    default: break;
    }
    // Digits and capital letters have their character code as key code: 65 is "A".
    if ((Code >= 48 && Code <= 57) || (Code >= 65 && Code <= 90))
        return QString(QChar(Code));
    // The number pad counts from 96, so 101 is "Num 5"; the prefix keeps these names apart from
    // the plain digits.
    if (Code >= 96 && Code <= 105)
        return QStringLiteral("Num ") + QString::number(Code - 96);
    // 112 gives "F1" and 123 gives "F12".
    if (Code >= 112 && Code <= 123)
        return QStringLiteral("F") + QString::number(Code - 111);
    return QString();
}

const QList<int>& KHKeyCodes()
{
    // Built on the first call and kept, so the reference handed out stays valid.
    static const QList<int> Codes = [] {
        QList<int> C = {0, 8, 9, 13, 27, 32, 45, 46, 36, 35, 33, 34, 37, 38, 39, 40};
        for (int K = 49; K <= 57; ++K)
            C << K;
        // Zero follows nine, as in the digit row of a keyboard; the number pad below does the same
        // with 96.
        C << 48;
        for (int K = 65; K <= 90; ++K)
            C << K;
        for (int K = 97; K <= 105; ++K)
            C << K;
        C << 96;
        for (int K = 112; K <= 123; ++K)
            C << K;
        C << 188 << 190 << 187 << 189 << 191 << 219 << 226 << 106 << 107 << 109 << 111 << 110 << 42 << 145 << 19
          << 144;
        return C;
    }();
    return Codes;
}

QStringList KHKeyValues()
{
    QStringList Names;
    for (int Code : KHKeyCodes())
        Names << KHKeyName(Code);
    return Names;
}

int KHKeyFromText(const QString& Text)
{
    // "No key" has to be answered here, because from here on a Result of 0 means that nothing was
    // found.
    if (Text.isEmpty() || Text.toUpper() == KHKeyName(0).toUpper())
        return 0;
    int Result = 0;
    // Case does not matter: "f5" finds "F5" and gives 116.
    for (int Code : KHKeyCodes())
        if (KHKeyName(Code).toUpper() == Text.toUpper()) {
            Result = Code;
            break;
        }
    // The shifted characters of a German keyboard name their key.
    static const QList<QPair<QString, int>> Shifted = {
        {"!", 49}, {"\"", 50}, {"§", 51}, {"$", 52}, {"%", 53}, {"&", 54}, {"/", 55}, {"(", 56},
        {")", 57}, {"=", 48}, {";", 188}, {":", 190}, {"*", 187}, {"_", 189}, {"?", 219}, {">", 226},
    };
    // These characters are compared exactly, and none of them is itself a name from KHKeyName, so
    // no match from the loop above is replaced. "!" gives 49, the key "1".
    for (const auto& [Character, Code] : Shifted)
        if (Text == Character)
            Result = Code;
    if (Result == 0)
        throw EPropertyError(QStringLiteral("Unbekannte Taste!"));
    return Result;
}

}  // namespace DesignTime
