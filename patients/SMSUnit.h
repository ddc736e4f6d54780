#pragma once
// The two framings a short message travels in to an SMS service centre over
// the ISDN data line: a UCP operation 51 ("submit short message") or a TAP
// alphanumeric paging block. All strings are bytes of code page 1252; the
// functions are pure. The dialogue around the blocks (log-on, go-ahead,
// acknowledgements, log-off) belongs to TSmsVersand.
//
// The two character maps below differ from each other and from the GSM
// alphabet (TAP sends "ü" as 0x7F and "ß" as 0x1E, UCP sends "/" as a blank):
// the service centres decode exactly these bytes, so they stay as they are.
#include <QByteArray>
#include <QString>

namespace SMSUnit {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char CR = 0x0D;
// Longest text a message carries; longer texts are cut before mapping.
constexpr int MaxSmsLength = 160;
// The authentication code every UCP submit carries.
inline constexpr char UcpAuthCode[] = "27183";

}  // namespace SMSUnit

// Value as exactly N uppercase hexadecimal digits, least significant last,
// zero-padded on the left (higher digits beyond N are dropped).
QByteArray HexDigits(int Value, int N);
// Every byte as two hexadecimal digits.
QByteArray HexText(const QByteArray& Text);
// Writes L = Msg's length + 1 (the characters between STX and ETX of the
// finished message) as five decimal digits after the message's first "/".
void UcpLength(QByteArray& Msg);
// Appends the sum of every byte after STX, modulo 256, as two hexadecimal
// digits, then ETX.
void UcpChecksum(QByteArray& Msg);
// Replaces Text by the complete UCP submit to Number with Callback as the
// originator and notification address.
void UcpSubmit(const QByteArray& Number, const QByteArray& Callback, QByteArray& Text);
// Appends the three checksum characters and CR.
void TapChecksum(QByteArray& Block);
// Replaces Text by the complete TAP block to Number, checksum included.
void TapBlock(const QByteArray& Number, QByteArray& Text);

// The same for text as the program holds it: converted to code page 1252
// first (a character the code page lacks becomes "?").
QByteArray UcpSubmit(const QString& Number, const QString& Callback, const QString& Text);
QByteArray TapBlock(const QString& Number, const QString& Text);
