/*
 * Builds the complete byte messages for sending an SMS by UCP or by TAP. The QString overloads
 * convert to CP1252 and pass on to the byte versions, which take the message text in their last
 * parameter and replace it with the finished message. Length and checksum come last because they
 * are computed from the bytes already assembled.
 */
#include "patients/SMSUnit.h"

#include "platform/os/Cp1252.h"

#include <array>
#include <utility>

using namespace SMSUnit;

namespace {

// "+49 171/23" becomes "4917123". In a UCP message a "/" left in a number would also shift every
// field after it.
QByteArray DigitsOnly(const QByteArray& S)
{
    QByteArray Result;
    for (const char Ch : S)
        if (Ch >= '0' && Ch <= '9')
            Result.append(Ch);
    return Result;
}

using TCharMap = std::array<std::pair<unsigned char, unsigned char>, 9>;

// Umlauts and "§" on the positions of the national variant of the 7-bit
// alphabet the UCP centres expect; "/" would end the field, so it is blanked.
constexpr TCharMap UcpMap{{{0xC4, 0x5B}, {0xD6, 0x5C}, {0xDC, 0x5D}, {0xE4, 0x7B}, {0xF6, 0x7C},
                           {0xFC, 0x7D}, {0xDF, 0x7E}, {0xA7, 0x5E}, {0x2F, 0x20}}};

// Bytes not listed here, 0xC4 for example, pass TapText unchanged, whereas UcpText blanks what its
// map leaves at 0x80 or above.
constexpr std::array<std::pair<unsigned char, unsigned char>, 5> TapMap{
    {{0xA7, 0x5F}, {0xDF, 0x1E}, {0xE4, 0x7C}, {0xF6, 0x7D}, {0xFC, 0x7F}}};

template <typename Map>
unsigned char Mapped(unsigned char Ch, const Map& M)
{
    for (const auto& [From, To] : M)
        if (Ch == From)
            return To;
    return Ch;
}

QByteArray UcpText(QByteArray Text)
{
    // The cut comes first; the mapping is byte for byte, so the length holds afterwards.
    Text.truncate(MaxSmsLength);
    for (char& Ch : Text) {
        unsigned char B = Mapped(static_cast<unsigned char>(Ch), UcpMap);
        // Control characters and whatever the map left above 0x7F cannot
        // travel in a UCP text: they go as blanks.
        if (B < 0x21 || B >= 0x80)
            B = 0x20;
        Ch = static_cast<char>(B);
    }
    return Text;
}

QByteArray TapText(QByteArray Text)
{
    Text.truncate(MaxSmsLength);
    for (char& Ch : Text)
        Ch = static_cast<char>(Mapped(static_cast<unsigned char>(Ch), TapMap));
    return Text;
}

}  // namespace

// Gives the lowest N hex digits, padded with zeros: 0x1A3 with N = 2 becomes "A3". The unsigned
// copy keeps the shift well defined for negative values.
QByteArray HexDigits(int Value, int N)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    QByteArray Result(N, '0');
    auto V = static_cast<unsigned int>(Value);
    for (int i = N - 1; i >= 0; --i) {
        Result[i] = Digits[V & 0xF];
        V >>= 4;
    }
    return Result;
}

QByteArray HexText(const QByteArray& Text)
{
    QByteArray Result;
    Result.reserve(Text.size() * 2);
    for (const char Ch : Text)
        Result.append(HexDigits(static_cast<unsigned char>(Ch), 2));
    return Result;
}

void UcpLength(QByteArray& Msg)
{
    const qsizetype Slash = Msg.indexOf('/');
    // A message without a slash, or too short to hold five digits and something after them, is
    // left as it is.
    if (Slash < 0 || Slash + 5 >= Msg.size())
        return;
    // The length leaves out STX and ETX but includes the two checksum digits still to come: minus
    // one, plus two. A message of 120 bytes so far gets "00121".
    const QByteArray Length = QByteArray::number(Msg.size() + 1).rightJustified(5, '0', true);
    Msg.replace(Slash + 1, 5, Length);
}

void UcpChecksum(QByteArray& Msg)
{
    unsigned int Sum = 0;
    // Starts behind STX and covers the length digits, so UcpLength must have run before. A sum of
    // 0x1234 appends "34".
    for (qsizetype i = 1; i < Msg.size(); ++i)
        Sum += static_cast<unsigned char>(Msg[i]);
    Msg.append(HexDigits(static_cast<int>(Sum % 256), 2));
    Msg.append(ETX);
}

void UcpSubmit(const QByteArray& Number, const QByteArray& Callback, QByteArray& Text)
{
    const QByteArray AdC = DigitsOnly(Number);
    const QByteArray OAdC = DigitsOnly(Callback);
    QByteArray Msg;
    Msg.append(STX);
    Msg.append("03/00107/O/51/");
    Msg.append(AdC).append('/');
    Msg.append(OAdC).append('/');
    Msg.append(UcpAuthCode).append('/');
    Msg.append("1/");
    Msg.append(OAdC);
    Msg.append("//0100////////////3//");
    Msg.append(HexText(UcpText(Text)));
    Msg.append("/////////////");
    UcpLength(Msg);
    UcpChecksum(Msg);
    Text = Msg;
}

void TapChecksum(QByteArray& Block)
{
    unsigned int Sum = 0;
    for (const char Ch : Block)
        Sum += static_cast<unsigned char>(Ch) % 128;
    // The low twelve bits go out as three characters counted up from "0", so 10 to 15 become ":"
    // to "?". A sum of 0x17B gives "17;".
    Block.append(static_cast<char>('0' + ((Sum >> 8) & 0xF)));
    Block.append(static_cast<char>('0' + ((Sum >> 4) & 0xF)));
    Block.append(static_cast<char>('0' + (Sum & 0xF)));
    Block.append(CR);
}

void TapBlock(const QByteArray& Number, QByteArray& Text)
{
    QByteArray Block;
    Block.append(STX);
    Block.append(DigitsOnly(Number));
    Block.append(CR);
    Block.append(TapText(Text));
    Block.append(CR);
    Block.append(ETX);
    // Called after ETX is appended, because the sum runs from STX to ETX inclusive.
    TapChecksum(Block);
    Text = Block;
}

QByteArray UcpSubmit(const QString& Number, const QString& Callback, const QString& Text)
{
    // The character maps compare single CP1252 bytes, such as 0xE4 for "ä"; UTF-8 bytes would miss
    // them.
    QByteArray Bytes = UnicodeToCp1252(Text);
    UcpSubmit(UnicodeToCp1252(Number), UnicodeToCp1252(Callback), Bytes);
    return Bytes;
}

QByteArray TapBlock(const QString& Number, const QString& Text)
{
    QByteArray Bytes = UnicodeToCp1252(Text);
    TapBlock(UnicodeToCp1252(Number), Bytes);
    return Bytes;
}
