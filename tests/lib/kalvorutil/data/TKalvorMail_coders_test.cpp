/*
 * Checks the static text coders of TKalvorMail without any server: Base64 in both directions,
 * quoted-printable, encoded header words, and the doubling of leading dots. Most tests run a table
 * of input and expected output through one coder, with a trace that names the failing row. The
 * tests that encode files write them into a temporary tree first, because that coder takes a path
 * and reports an unreadable file by raising. The last test feeds the same coders with random data
 * and compares them with what Python's modules produce for it.
 */
#include "lib/kalvorutil/data/TKalvorMail.h"

#include "platform/os/Cp1252.h"
#include "platform/os/Exception.h"
#include "tests/lib/kalvorutil/data/MailTestServers.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The length is taken up to the first zero byte, so a table row passed through here cannot hold a
// zero byte inside its text.
QByteArray Bytes(const char* Text)
{
    return QByteArray(Text);
}

}  // namespace

TEST(MailCoders, Base64OfOneTwoAndThreeBytesIsPaddedAsTheAlphabetSays)
{
    // The rows go through each length of the last group: one byte gives two characters and "==",
    // two give three and "=", three need no padding. The last row reaches the end of the alphabet:
    // FF FE FD splits into the values 63, 63, 59 and 61, which are "//79".
    struct Case { const char* In; const char* Out; } Cases[] = {
        {"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}, {"\xff\xfe\xfd", "//79"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.In);
        EXPECT_EQ(TKalvorMail::ConvertStringToBase64String(Bytes(c.In)), QString::fromLatin1(c.Out));
    }
}

TEST_F(TempTreeTest, FileBase64BlockHasLinesOf76CharactersBetweenLineEnds)
{
    // A line of 76 characters holds 57 bytes (76 / 4 * 3), so 57 zero bytes fill one line exactly
    // and must not open a second, while the 58th byte starts a new line as "AA==".
    struct Case { int Size; QStringList Lines; } Cases[] = {
        {0, {}}, {57, {QString(76, QLatin1Char('A'))}}, {58, {QString(76, QLatin1Char('A')), QStringLiteral("AA==")}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Size);
        QString File = Tree.Path(QStringLiteral("f.bin"));
        WriteFileBytes(File, QByteArray(c.Size, '\0'));
        // The block begins with a line end, and each line closes with one. An empty file therefore
        // gives a lone CR LF, which tells it apart from the missing file below, whose result is
        // empty.
        QString Expected = QStringLiteral("\r\n");
        for (const QString& L : c.Lines)
            Expected += L + QStringLiteral("\r\n");
        EXPECT_EQ(TKalvorMail::ConvertFileToBase64String(File), Expected);
    }
    EXPECT_EQ(TKalvorMail::ConvertFileToBase64String(Tree.Path(QStringLiteral("missing.bin"))), QString());
}

// A file that is there but cannot be read used to give empty text, which went
// out as an empty attachment. Tests run as root, who reads any plain file with
// any permission: a plain file that opens and fails at its first byte (a link
// to the process's memory file), a folder and a pipe (which must not block the
// encoder) stand for it.
TEST_F(TempTreeTest, AFileThatCannotBeReadRaisesInsteadOfGivingEmptyText)
{
    const QString Broken = Tree.Path(QStringLiteral("Defekt.pdf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), Broken));
    const QString Folder = Tree.Path(QStringLiteral("Ordner.pdf"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    const QString Pipe = Tree.Path(QStringLiteral("Rohr.pdf"));
    ASSERT_EQ(mkfifo(QFile::encodeName(Pipe).constData(), 0600), 0);
    for (const QString& File : {Broken, Folder, Pipe}) {
        SCOPED_TRACE(File.toStdString());
        try {
            TKalvorMail::ConvertFileToBase64String(File);
            // Reached only when the call returned normally; without this line a coder that gave
            // back empty text would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& E) {
            EXPECT_EQ(E.Message(), QStringLiteral("Die Anlage ") + File + QStringLiteral(" kann nicht gelesen werden."));
        }
        // The same wording must come from AttachmentError, which returns it instead of raising, so
        // a caller can ask before it encodes.
        EXPECT_EQ(TKalvorMail::AttachmentError(File), QStringLiteral("Die Anlage ") + File + QStringLiteral(" kann nicht gelesen werden."));
    }
    const QString Missing = Tree.Path(QStringLiteral("weg.pdf"));
    EXPECT_EQ(TKalvorMail::AttachmentError(Missing), QStringLiteral("Die Anlage ") + Missing + QStringLiteral(" ist nicht vorhanden."));
    // The same path is asked again once the file is there, and the answer turns empty, meaning no
    // objection.
    WriteFileBytes(Missing, "da");
    EXPECT_EQ(TKalvorMail::AttachmentError(Missing), QString());
}

TEST(MailCoders, Base64LineDecodingDropsAnIncompleteLastGroup)
{
    // Only full groups of four count: "TWFuTQ" gives "Man" and loses its last two characters,
    // where "TQ==" alone gives "M". A blank inside a group is skipped and does not use up a place
    // in it.
    struct Case { const char* In; QByteArray Out; } Cases[] = {
        {"TWFu", "Man"}, {"TWE=", "Ma"}, {"TQ==", "M"}, {"TWFuTQ", "Man"}, {"TWFuTWE", "Man"},
        {"====", ""}, {"TW Fu", "Man"}, {"", ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.In);
        QByteArray Out;
        EXPECT_EQ(TKalvorMail::ConvertBase64LineToString(QString::fromLatin1(c.In), Out), c.Out.size());
        EXPECT_EQ(Out, c.Out);
        char Buffer[8] = {};
        ASSERT_EQ(TKalvorMail::ConvertBase64LineToBuffer(QString::fromLatin1(c.In), Buffer, sizeof Buffer), c.Out.size());
        EXPECT_EQ(QByteArray(Buffer, c.Out.size()), c.Out);
    }
    // Three decoded bytes meet a buffer of two. The result is the number of bytes written, not the
    // number the text would have needed.
    char Small[2];
    EXPECT_EQ(TKalvorMail::ConvertBase64LineToBuffer(QStringLiteral("TWFu"), Small, sizeof Small), 2);
}

TEST(MailCoders, QuotedPrintableFollowsItsRules)
{
    // The expected text of the first row is written as two literals because the "e" would
    // otherwise be read as a further digit of the escape \xdf. The second row demands a single
    // pass: "=3D41" becomes "=41", and that must not be decoded once more to "A".
    struct Case { const char* Name; QByteArray In, Out; } Cases[] = {
        {"hex escape", "Gr=FC=DFe", "Gr\xfc\xdf" "e"},
        {"decoded equals sign not decoded again", "=3D41", "=41"},
        {"lower-case hex stays", "a=3db", "a=3db"},
        {"not hex stays", "a=XYb", "a=XYb"},
        {"soft break CR LF", "ab=\r\ncd", "abcd"},
        {"soft break LF CR", "ab=\n\rcd", "abcd"},
        {"lone CR", "ab=\rcd", "abcd"},
        {"lone LF", "ab=\ncd", "abcd"},
        {"trailing equals removed", "abc=", "abc"},
        {"one character after equals kept", "ab=4", "ab=4"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TKalvorMail::DecodeQuotedPrintable(c.In), c.Out);
    }
}

TEST(MailCoders, EncodedWordsAreDecodedByTheirCharset)
{
    // In Q words the underscore is a blank, while the U row keeps it. The row with the missing
    // letter loses the two characters standing where the letter and its question mark belong, so
    // "a_b" leaves "b". Decode7BitString itself keeps a blank between two words; it is the header
    // fields of a retrieved mail that drop it, as the POP3 tests expect.
    struct Case { const char* Name; QString In, Out; } Cases[] = {
        {"Q latin-1", QStringLiteral("=?iso-8859-1?Q?Gr=FC=DFe_aus?="), QStringLiteral("Grüße aus")},
        {"plain only trimmed", QStringLiteral("  Hallo Welt  "), QStringLiteral("Hallo Welt")},
        {"B utf-8", QStringLiteral("=?UTF-8?B?R3LDvMOfZQ==?="), QStringLiteral("Grüße")},
        {"q text starting with equals", QStringLiteral("=?iso-8859-1?Q?=3Dx?="), QStringLiteral("=x")},
        {"euro in windows-1252", QStringLiteral("=?windows-1252?Q?=80?="), QStringLiteral("€")},
        {"unknown charset read as 1252", QStringLiteral("=?x-unknown?Q?=E4?="), QStringLiteral("ä")},
        {"blanks between words stay", QStringLiteral("=?utf-8?Q?a?= =?utf-8?Q?b?="), QStringLiteral("a b")},
        {"text around kept", QStringLiteral("Re: =?utf-8?Q?=C3=A4?= !"), QStringLiteral("Re: ä !")},
        {"unterminated left", QStringLiteral("=?utf-8?Q?abc"), QStringLiteral("=?utf-8?Q?abc")},
        {"missing letter taken as Q", QStringLiteral("=?utf-8?a_b?="), QStringLiteral("b")},
        {"U stays", QStringLiteral("=?utf-8?U?x_y?="), QStringLiteral("x_y")},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TKalvorMail::Decode7BitString(c.In), c.Out);
    }
}

TEST(MailCoders, DotStuffingAndTrimming)
{
    // Only a dot at the start of a line is doubled, so the empty line and "a." stay as they are,
    // and restoring takes away exactly one dot again. A null list is accepted further down.
    QStringList Lines = {QStringLiteral("."), QStringLiteral(".a"), QString(), QStringLiteral("a.")};
    TKalvorMail::ReplaceLineStartPoints(&Lines);
    EXPECT_EQ(Lines, (QStringList{QStringLiteral(".."), QStringLiteral("..a"), QString(), QStringLiteral("a.")}));
    TKalvorMail::RestoreLineStartPoints(&Lines);
    EXPECT_EQ(Lines, (QStringList{QStringLiteral("."), QStringLiteral(".a"), QString(), QStringLiteral("a.")}));
    TKalvorMail::ReplaceLineStartPoints(nullptr);
    // Only blanks are cut from the ends; the tabs stop the trimming and stay.
    EXPECT_EQ(TKalvorMail::TrimSpace(QStringLiteral("  \ta b\t  ")), QStringLiteral("\ta b\t"));
    EXPECT_EQ(TKalvorMail::TrimSpace(QStringLiteral("   ")), QString());
}

// Random inputs, with Python's own modules as the oracle.
TEST_F(TempTreeTest, CodersAgreeWithPythonOnRandomInputs)
{
    // The raw bytes travel as Base64, since JSON text cannot carry them. Each of the 60 cases has
    // up to 199 bytes of data and a header with one encoded word between plain text.
    const char* Oracle = R"PY(
import base64, json, quopri, random, sys
from email.header import Header, decode_header, make_header
r = random.Random(int(sys.argv[1]))
out = []
for n in range(60):
    data = bytes(r.randrange(256) for _ in range(r.randrange(0, 200)))
    # quopri leaves CR bytes as they are; after a soft break that makes the
    # "= LF CR" break of the mail rules, so CR is left out here.
    qpdata = data.replace(b'\r', b'')
    qp = quopri.encodestring(qpdata)
    words = ''.join(r.choice('abc XYZ äöüß€=_?') for _ in range(r.randrange(1, 12)))
    charset = r.choice(['utf-8', 'iso-8859-1', 'windows-1252'])
    if charset == 'iso-8859-1':
        words = words.replace('€', 'E')
    header = 'Re: ' + Header(words, charset).encode(maxlinelen=2000) + ' ende'
    out.append({'data': base64.b64encode(data).decode(), 'b64': base64.b64encode(data).decode(),
                'block': '\r\n' + ''.join(l + '\r\n' for l in base64.encodebytes(data).decode().split('\n') if l),
                'qp': base64.b64encode(qp).decode(), 'qpdata': base64.b64encode(qpdata).decode(),
                'header': header, 'header_text': str(make_header(decode_header(header)))})
print(json.dumps(out))
)PY";
    QByteArray Output = RunPython(QString::fromUtf8(Oracle), {QString::number(QRandomGenerator::global()->generate() % 100000)});
    const QJsonArray Cases = QJsonDocument::fromJson(Output).array();
    // Without this check a failed Python run would leave an empty array, and the loop below would
    // pass without testing anything.
    ASSERT_EQ(Cases.size(), 60);
    for (const QJsonValue& V : Cases) {
        QJsonObject c = V.toObject();
        QByteArray Data = QByteArray::fromBase64(c[QStringLiteral("data")].toString().toLatin1());
        // The seed differs from run to run and is not printed, so this trace is what allows a
        // failing input to be tried again.
        SCOPED_TRACE(c[QStringLiteral("b64")].toString().toStdString());
        EXPECT_EQ(TKalvorMail::ConvertStringToBase64String(Data), c[QStringLiteral("b64")].toString());
        QString File = Tree.Path(QStringLiteral("r.bin"));
        WriteFileBytes(File, Data);
        EXPECT_EQ(TKalvorMail::ConvertFileToBase64String(File), c[QStringLiteral("block")].toString());
        QByteArray Decoded;
        TKalvorMail::ConvertBase64LineToString(c[QStringLiteral("b64")].toString(), Decoded);
        EXPECT_EQ(Decoded, Data);
        QByteArray Qp = QByteArray::fromBase64(c[QStringLiteral("qp")].toString().toLatin1());
        EXPECT_EQ(TKalvorMail::DecodeQuotedPrintable(Qp),
                  QByteArray::fromBase64(c[QStringLiteral("qpdata")].toString().toLatin1()));
        EXPECT_EQ(TKalvorMail::Decode7BitString(c[QStringLiteral("header")].toString()),
                  c[QStringLiteral("header_text")].toString());
    }
}
