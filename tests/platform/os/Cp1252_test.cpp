/*
 * Checks the conversion between cp1252 bytes and Unicode text in both directions. One test sends
 * the 256 byte values out and back, one looks at text the code page cannot hold, and one compares
 * the decoder with Python's codec.
 */
#include "platform/os/Cp1252.h"

#include "tests/support/Python.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteRoundTrips)
{
    QByteArray All;
    for (int b = 0; b < 256; ++b)
        All.append(static_cast<char>(b));
    // The flag starts at the opposite of the expected result, so the check passes only if the call
    // sets it.
    bool Lossless = false;
    EXPECT_EQ(UnicodeToCp1252(Cp1252ToUnicode(All), &Lossless), All);
    EXPECT_TRUE(Lossless);
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    bool Lossless = true;
    // The euro sign sits at 0x80 and ä at 0xE4; U+4E2D has no place and becomes one question mark.
    EXPECT_EQ(UnicodeToCp1252(QStringLiteral("Zahn \u20ac \u4e2d\u00e4"), &Lossless), QByteArray("Zahn \x80 ?\xe4"));
    EXPECT_FALSE(Lossless);
}

// Python's codec is the outside oracle: on every byte it defines, both agree.
TEST(Cp1252, AgreesWithPythonOnEveryDefinedByte)
{
    const QByteArray Out = RunPython(QStringLiteral("import sys\n"
                                                    "for b in range(256):\n"
                                                    "    try: print(b, ord(bytes([b]).decode('cp1252')))\n"
                                                    "    except UnicodeDecodeError: pass\n"));
    const QStringList Lines = QString::fromUtf8(Out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(Lines.size(), 251);  // five bytes are undefined in Python's table
    for (const QString& Line : Lines) {
        int Byte = Line.section(QLatin1Char(' '), 0, 0).toInt();
        uint Code = Line.section(QLatin1Char(' '), 1, 1).toUInt();
        QString Decoded = Cp1252ToUnicode(QByteArray(1, static_cast<char>(Byte)));
        EXPECT_EQ(Decoded.at(0).unicode(), Code) << "byte " << Byte;
    }
}
