/*
 * Produces the expected SMS frames by running a Python script over a list of cases. The cases go
 * out through a temporary file, one line each, and the frames come back as lines of hexadecimal in
 * the same order. In the script, the UCP length counts its own five digits and the two checksum
 * digits, and the checksum covers what lies between STX and itself, modulo 256. The TAP sum
 * includes STX, the CRs and ETX, each byte taken modulo 128.
 */
#include "tests/patients/SmsOracle.h"

#include "tests/support/Python.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

// One case a line: kind, number, callback and text in hexadecimal, TAB
// separated; one frame a line back, in hexadecimal.
const char* const Oracle = R"PY(
import sys

UCP = {0xC4: 0x5B, 0xD6: 0x5C, 0xDC: 0x5D, 0xE4: 0x7B, 0xF6: 0x7C,
       0xFC: 0x7D, 0xDF: 0x7E, 0xA7: 0x5E, 0x2F: 0x20}
TAP = {0xA7: 0x5F, 0xDF: 0x1E, 0xE4: 0x7C, 0xF6: 0x7D, 0xFC: 0x7F}

def digits(b):
    return bytes(c for c in b if 0x30 <= c <= 0x39)

def ucp(number, callback, text):
    t = bytes(UCP.get(c, c) for c in text[:160])
    t = bytes(c if 0x21 <= c < 0x80 else 0x20 for c in t)
    fields = [b"O", b"51", digits(number), digits(callback), b"27183", b"1", digits(callback),
              b"", b"0100"] + [b""] * 11 + [b"3", b"", t.hex().upper().encode()] + [b""] * 12
    rest = b"/" + b"/".join(fields) + b"/"
    length = len(b"03/") + 5 + len(rest) + 2
    inner = b"03/" + b"%05d" % length + rest
    return b"\x02" + inner + b"%02X" % (sum(inner) % 256) + b"\x03"

def tap(number, text):
    t = bytes(TAP.get(c, c) for c in text[:160])
    block = b"\x02" + digits(number) + b"\r" + t + b"\r\x03"
    s = sum(c % 128 for c in block)
    return block + bytes([0x30 + ((s >> 8) & 15), 0x30 + ((s >> 4) & 15), 0x30 + (s & 15)]) + b"\r"

for line in open(sys.argv[1]):
    kind, number, callback, text = line.rstrip("\n").split("\t")
    number, callback, text = bytes.fromhex(number), bytes.fromhex(callback), bytes.fromhex(text)
    frame = tap(number, text) if kind == "TAP" else ucp(number, callback, text)
    print(frame.hex())
)PY";

}  // namespace

QList<QByteArray> SmsOracleFrames(const QList<SmsOracleCase>& Cases)
{
    QTemporaryFile Input;
    if (!Input.open()) {
        // The empty list returned here differs in size from the cases, which is how a caller
        // notices the failure.
        ADD_FAILURE() << "no temporary file for the oracle";
        return {};
    }
    // Hexadecimal keeps tabs and line breaks in a text from being taken for separators. An empty
    // field leaves its tabs standing, so each line still splits into four.
    for (const SmsOracleCase& C : Cases)
        Input.write((C.Tap ? "TAP" : "UCP") + QByteArray("\t") + C.Number.toHex() + '\t' + C.Callback.toHex() + '\t' +
                    C.Text.toHex() + '\n');
    Input.flush();
    QList<QByteArray> Frames;
    // The line break after the last frame leaves an empty piece at the end, which is skipped. A
    // real frame is never empty, as its control characters are there even without text.
    for (const QByteArray& Line : RunPython(QString::fromLatin1(Oracle), {Input.fileName()}).split('\n'))
        if (!Line.isEmpty())
            Frames.append(QByteArray::fromHex(Line));
    // This check does not stop the test, so callers compare the sizes again before indexing.
    EXPECT_EQ(Frames.size(), Cases.size());
    return Frames;
}
