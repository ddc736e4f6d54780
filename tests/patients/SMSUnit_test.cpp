// The SMS framings: byte for byte as an independent encoder writes them, for
// a table of cases and for random texts and numbers, plus the worked examples
// of the hexadecimal helpers and the TAP checksum.
#include "patients/SMSUnit.h"

#include "platform/os/Cp1252.h"
#include "tests/patients/SmsOracle.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QByteArray B(const char* Text)
{
    // The length is found by the terminating zero, so test data holding a zero byte is built with
    // an explicit size instead.
    return QByteArray(Text);
}

// UcpSubmit replaces the text by the finished frame in the same variable. Taking Text by value
// keeps the caller's bytes intact and lets the frame be returned; Tap below works the same way.
QByteArray Ucp(const QByteArray& Number, const QByteArray& Callback, QByteArray Text)
{
    UcpSubmit(Number, Callback, Text);
    return Text;
}

QByteArray Tap(const QByteArray& Number, QByteArray Text)
{
    TapBlock(Number, Text);
    return Text;
}

// The characters strictly between STX and ETX.
int InnerLength(const QByteArray& Frame)
{
    return static_cast<int>(Frame.indexOf(SMSUnit::ETX) - Frame.indexOf(SMSUnit::STX) - 1);
}

// The text field of a UCP submit, decoded from its hexadecimal digits.
QByteArray UcpTextField(const QByteArray& Frame)
{
    // Splitting at "/" is sound because numbers are reduced to digits and the text is in
    // hexadecimal. Part 0 is STX with "03", part 1 the length, part 10 "0100", parts 11 to 21 are
    // empty, part 22 is "3", and the text follows as part 24.
    const QList<QByteArray> Fields = Frame.split('/');
    return QByteArray::fromHex(Fields.at(24));
}

QByteArray Umlaute()
{
    return UnicodeToCp1252(QStringLiteral("ÄÖÜäöüß§/;?:!,é\t\r\n~"));
}

TEST(SMSUnit, HexDigitsAndHexTextWriteUppercaseDigitsLeastSignificantLast)
{
    EXPECT_EQ(HexDigits(255, 2), B("FF"));
    EXPECT_EQ(HexDigits(10, 2), B("0A"));
    // More digits than asked for are dropped from the front: 0x1234 in two digits leaves "34".
    // Fewer are filled up with zeros.
    EXPECT_EQ(HexDigits(0x1234, 2), B("34"));
    EXPECT_EQ(HexDigits(0xBEEF, 6), B("00BEEF"));
    EXPECT_EQ(HexText(B("abc")), B("616263"));
    EXPECT_EQ(HexText(QByteArray("\x00\xFF", 2)), B("00FF"));
}

// The sum is sent as three groups of four bits, each added to 0x30: 0x20F gives 2, 0 and 15, hence
// "2", "0" and "?" (0x3F).
TEST(SMSUnit, ATapBlockForTheWorkedExampleEndsWithTheChecksumOfSum527)
{
    // 2 + "1234" (202) + 13 + "abc" (294) + 13 + 3 = 527 = 0x20F.
    EXPECT_EQ(Tap(B("1234"), B("abc")), B("\x02" "1234\r" "abc\r\x03" "20?\r"));
}

TEST(SMSUnit, BothFramingsAgreeWithTheIndependentEncoderForATableOfCases)
{
    const QByteArray Lang(200, 'x');
    // 161 characters, so the cut at 160 falls between the two umlauts and exactly one of them must
    // remain.
    const QByteArray LangUmlaut = QByteArray(159, 'y') + UnicodeToCp1252(QStringLiteral("üü"));
    const QList<SmsOracleCase> Cases{
        {false, B("01711234567"), B("0301234567"), B("Ihr Termin ist faellig.")},
        {true, B("01711234567"), {}, B("Ihr Termin ist faellig.")},
        {false, B("0171 123/45-67"), B("+49 (30) 1234"), Umlaute()},
        {true, B("+49 171 123/4567"), {}, Umlaute()},
        {false, {}, {}, {}},
        {true, {}, {}, {}},
        {false, B("0160"), B("1"), Lang},
        {true, B("0160"), {}, Lang},
        {false, B("0160"), B("1"), LangUmlaut},
        {true, B("0160"), {}, LangUmlaut},
        {false, B("0172"), B("2"), QByteArray("\x00\x01\x1F\x20\x21\x7F\x80\xA0\xFF", 9)},
        {true, B("0172"), {}, QByteArray("\x01\x1F\x20\x7F\x80\xFF", 6)},
    };
    const QList<QByteArray> Expected = SmsOracleFrames(Cases);
    // The loop indexes Expected by the position of the case, so a missing frame has to stop the
    // test here.
    ASSERT_EQ(Expected.size(), Cases.size());
    for (qsizetype i = 0; i < Cases.size(); ++i) {
        SCOPED_TRACE(i);
        const SmsOracleCase& C = Cases[i];
        const QByteArray Frame = C.Tap ? Tap(C.Number, C.Text) : Ucp(C.Number, C.Callback, C.Text);
        EXPECT_EQ(Frame.toHex(' '), Expected[i].toHex(' '));
    }
}

TEST(SMSUnit, TwoHundredRandomTextsAndNumbersAgreeWithTheIndependentEncoder)
{
    // The fixed seed yields the same 200 cases on each run, so a failing index can be reproduced.
    QRandomGenerator Zufall(4711);
    const QByteArray NummernZeichen("0123456789 +/-()", 16);
    QList<SmsOracleCase> Cases;
    QList<QString> Texte;
    for (int i = 0; i < 200; ++i) {
        QByteArray Bytes;
        // The upper bound is exclusive: lengths run from 0 to 220 and so fall on both sides of the
        // cut at 160.
        const int Laenge = static_cast<int>(Zufall.bounded(0, 221));
        for (int k = 0; k < Laenge; ++k)
            Bytes.append(static_cast<char>(Zufall.bounded(0, 256)));
        auto Nummer = [&] {
            QByteArray N;
            for (int k = static_cast<int>(Zufall.bounded(0, 20)); k > 0; --k)
                N.append(NummernZeichen[Zufall.bounded(0, 16)]);
            return N;
        };
        // Texts arrive as the program holds them and go through code page 1252.
        const QString Text = Cp1252ToUnicode(Bytes);
        Texte.append(Text);
        // Odd cases are TAP, even ones UCP. The oracle gets Text encoded back to code page 1252,
        // not the raw Bytes, so both sides start from the same string even where a byte does not
        // survive the round trip.
        Cases.append({i % 2 == 1, Nummer(), Nummer(), UnicodeToCp1252(Text)});
    }
    const QList<QByteArray> Expected = SmsOracleFrames(Cases);
    ASSERT_EQ(Expected.size(), Cases.size());
    for (qsizetype i = 0; i < Cases.size(); ++i) {
        SCOPED_TRACE(i);
        const SmsOracleCase& C = Cases[i];
        const QString Number = QString::fromLatin1(C.Number), Callback = QString::fromLatin1(C.Callback);
        // Here the QString overloads are under test, which return the frame; the table test above
        // uses the ones that work on bytes in place.
        const QByteArray Frame = C.Tap ? TapBlock(Number, Texte[i]) : UcpSubmit(Number, Callback, Texte[i]);
        ASSERT_EQ(Frame.toHex(' '), Expected[i].toHex(' '));
        if (!C.Tap) {
            // STX is at index 0 and "03/" at 1 to 3, so the five length digits start at 4.
            EXPECT_EQ(Frame.mid(4, 5).toInt(), InnerLength(Frame));
        }
    }
}

TEST(SMSUnit, TheUcpLengthFieldCountsTheCharactersBetweenStxAndEtx)
{
    // The lengths cover no text, one character, exactly the limit of 160, and 300, which is cut
    // before the length is counted.
    for (const QByteArray& Text : {QByteArray(), B("a"), QByteArray(160, 'z'), QByteArray(300, 'z')}) {
        SCOPED_TRACE(Text.size());
        const QByteArray Frame = Ucp(B("01711234567"), B("0301234567"), Text);
        EXPECT_EQ(Frame.mid(4, 5).toInt(), InnerLength(Frame));
        EXPECT_TRUE(Frame.startsWith(B("\x02" "03/")));
        EXPECT_TRUE(Frame.endsWith(SMSUnit::ETX));
    }
}

TEST(SMSUnit, TheUcpSubmitCarriesItsFieldsInOrderWithTheFixedAuthenticationCode)
{
    QByteArray Frame = Ucp(B("0171 12"), B("030/99"), B("Hi"));
    // The literal is split after \x02 because a hexadecimal escape takes in all hexadecimal digits
    // that follow, here the "03" too.
    const QByteArray Kopf = B("\x02" "03/");
    // The numbers have lost their blank and slash, the callback number appears twice, and "Hi" is
    // 48 69. These are 70 characters, so the length field in front would read 3 + 5 + 70 + 2 = 80
    // and the whole frame has 82 bytes.
    const QByteArray Rest = B("/O/51/017112/03099/27183/1/03099//0100////////////3//4869/////////////");
    ASSERT_TRUE(Frame.startsWith(Kopf));
    EXPECT_EQ(Frame.mid(9, Rest.size()), Rest);
    // STX, "03/", five length digits, the fields, two checksum digits, ETX.
    EXPECT_EQ(Frame.size(), 1 + 3 + 5 + Rest.size() + 2 + 1);
}

TEST(SMSUnit, LongTextsAreCutTo160CharactersBeforeMappingInBothFramings)
{
    // The 161st character would map to a blank in UCP and change the TAP
    // checksum: it must be gone before either happens.
    const QByteArray Text = QByteArray(160, 'a') + QByteArray(40, '/');
    EXPECT_EQ(UcpTextField(Ucp(B("1"), B("2"), Text)), QByteArray(160, 'a'));
    EXPECT_EQ(Tap(B("1"), Text), Tap(B("1"), QByteArray(160, 'a')));
}

TEST(SMSUnit, ASlashIsABlankInUcpAndStaysInTap)
{
    EXPECT_EQ(UcpTextField(Ucp(B("1"), B("2"), B("a/b"))), B("a b"));
    // The text stands between the CR after the number and the CR before ETX, so matching both
    // proves that nothing else was added to it.
    EXPECT_TRUE(Tap(B("1"), B("a/b")).contains(B("\ra/b\r")));
}

TEST(SMSUnit, TheCharacterMapsAreExactlyTheListedOnes)
{
    // From is the code page 1252 byte handed in, Ucp and Tap the byte expected in each framing. In
    // UCP, a byte below 0x21 or from 0x80 up that has no mapping becomes a blank, as the tab and e
    // acute show, while DEL (0x7F) stays. TAP leaves unlisted bytes alone, capital umlauts
    // included.
    struct MapCase {
        const char* Name;
        unsigned char From, Ucp, Tap;
    };
    const MapCase Cases[] = {
        {"A umlaut", 0xC4, 0x5B, 0xC4}, {"O umlaut", 0xD6, 0x5C, 0xD6}, {"U umlaut", 0xDC, 0x5D, 0xDC},
        {"a umlaut", 0xE4, 0x7B, 0x7C}, {"o umlaut", 0xF6, 0x7C, 0x7D}, {"u umlaut", 0xFC, 0x7D, 0x7F},
        {"sharp s", 0xDF, 0x7E, 0x1E},  {"paragraph", 0xA7, 0x5E, 0x5F}, {"slash", 0x2F, 0x20, 0x2F},
        {"semicolon", ';', ';', ';'},   {"e acute", 0xE9, 0x20, 0xE9},   {"tab", 0x09, 0x20, 0x09},
        {"line feed", 0x0A, 0x20, 0x0A}, {"DEL", 0x7F, 0x7F, 0x7F},       {"blank", 0x20, 0x20, 0x20},
        {"exclamation", 0x21, 0x21, 0x21},
    };
    for (const MapCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const QByteArray Zeichen(1, static_cast<char>(C.From));
        EXPECT_EQ(UcpTextField(Ucp(B("1"), B("2"), Zeichen)), QByteArray(1, static_cast<char>(C.Ucp)));
        // STX, the single digit "1" and CR take indexes 0 to 2, so the mapped character is at 3.
        EXPECT_EQ(Tap(B("1"), Zeichen).at(3), static_cast<char>(C.Tap));
    }
}

TEST(SMSUnit, NumbersWithBlanksPlusOrSlashKeepOnlyTheirDigitsInBothFramings)
{
    // Whole frames are compared, so length and checksum must also come from the stripped numbers.
    // A slash left in a number would add a field and shift those behind it.
    EXPECT_EQ(Ucp(B("+49 171/123"), B(" 0 3 0/1+"), B("x")), Ucp(B("49171123"), B("0301"), B("x")));
    EXPECT_EQ(Tap(B("+49 171/123"), B("x")), Tap(B("49171123"), B("x")));
    EXPECT_TRUE(Tap(B("+49 171/123"), B("x")).startsWith(B("\x02" "49171123\r")));
}

TEST(SMSUnit, TextAsTheProgramHoldsItIsSentInCodePage1252)
{
    EXPECT_EQ(TapBlock(QStringLiteral("1"), QStringLiteral("Grüße")), Tap(B("1"), UnicodeToCp1252(QStringLiteral("Grüße"))));
    // Outside the code page: "?" as everywhere else in outside files.
    EXPECT_EQ(UcpTextField(UcpSubmit(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("a\u20ACb\u4E2D"))),
              UnicodeToCp1252(QStringLiteral("a\u20ACb?")).replace('\x80', ' '));
}

}  // namespace
