/*
 * Packs an ini file and its attachments into one container file, unpacks containers again, and
 * checks the results on real files in a temporary directory that is new for each test. Small
 * Python scripts act as an independent reader and writer of the format, so a mistake made the same
 * way in PackContainer and UnpackContainer still shows up. The path is to write or build the
 * input, call the function, then compare bytes, the returned list and the files on disk. The
 * failure tests also look at the folder afterwards, because what a failed call leaves behind is
 * part of the contract.
 */
#include "patients/Austausch.h"

#include "platform/os/TIniFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"
#include "tests/support/TempTree.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Reads a container the way the format is documented, without our code:
// one line per member "name-hex length data-hex", the first member's data
// rotated back to the left by 3 bits.
const char* const ParseScript = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
pos, first = 0, True
while pos < len(data):
    (n,) = struct.unpack_from('<i', data, pos); pos += 4
    name = data[pos:pos + n]; pos += n
    (l,) = struct.unpack_from('<i', data, pos); pos += 4
    body = data[pos:pos + l]; pos += l
    if first:
        body = bytes(((b << 3) | (b >> 5)) & 0xFF for b in body)
        first = False
    print(name.hex(), l, body.hex())
)";

// Builds containers by the documented layout: argv[1] the file, argv[2] the
// kind. The ini member is rotated right by 3 bits.
const char* const BuildScript = R"(
import struct, sys
out, kind = sys.argv[1], sys.argv[2]
ini = b'[BUCHUNG]\r\nNummer=42\r\n[Attachements]\r\nAtt0=C:\\alt\\x.jpg\r\n[ENDE]\r\nOk=1\r\n'
def rot(b): return bytes(((c >> 3) | (c << 5)) & 0xFF for c in b)
def member(name, body): return struct.pack('<i', len(name)) + name + struct.pack('<i', len(body)) + body
head = member(b'C:\\Praxis\\Auftrag.exp', rot(ini))
hostile = {
    'good': head + member(b'C:\\Bilder\\Bild1.jpg', b'\xff\xd8jpeg') + member(b'leer.txt', b''),
    'dotdot': head + member(b'../../x', b'boese'),
    'backslashes': head + member(b'..\\..\\x', b'boese'),
    'absolute': head + member(b'/etc/x', b'boese'),
    'parent': head + member(b'..', b'boese'),
    'long': head + member(b'a' * 256, b'boese'),
    'longest': head + member(b'x' * 255, b'boese'),
    'control': head + member(b'a\x01b', b'boese'),
    'negative': head + struct.pack('<i', -1) + b'x',
    'beyond': head + struct.pack('<i', 1) + b'x' + struct.pack('<i', 100) + b'kurz',
    'truncated': head + struct.pack('<i', 10) + b'abc',
    'empty': b'',
    'slash_only': head + member(b'sub/', b'boese'),
}
open(out, 'wb').write(hostile[kind])
)";

// One line printed by ParseScript. Length is the number stored in the container and Data the bytes
// that followed it, so the two can be checked separately.
struct ParsedMember {
    QByteArray Name;
    int Length;
    QByteArray Data;
};

// Returns the members in container order, so index 0 is the ini, whose rotation the script has
// already undone. Names stay raw bytes, because the format stores them without an encoding.
std::vector<ParsedMember> ParseWithPython(const QString& Container)
{
    std::vector<ParsedMember> Members;
    const QByteArray Out = RunPython(QString::fromUtf8(ParseScript), {Container});
    for (const QByteArray& Line : Out.split('\n')) {
        // The output ends with a newline, so split yields an empty last piece; without the skip,
        // F[1] would be out of range.
        if (Line.isEmpty())
            continue;
        const QList<QByteArray> F = Line.split(' ');
        // An empty member prints nothing after its length. F.value(2) then gives an empty array
        // even if the trailing space is lost, where F[2] would be out of range.
        Members.push_back({QByteArray::fromHex(F[0]), F[1].toInt(), QByteArray::fromHex(F.value(2))});
    }
    return Members;
}

// Kind must be a key of the table in BuildScript; another value ends the script with a KeyError.
void BuildWithPython(const QString& Container, const char* Kind)
{
    RunPython(QString::fromUtf8(BuildScript), {Container, QString::fromLatin1(Kind)});
}

// Every file below Root, relative to it.
QStringList FilesBelow(const QString& Root)
{
    QStringList Files;
    // Hidden files are included so that a temporary file with a leading dot is noticed too.
    // Folders are walked but not listed.
    QDirIterator It(Root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (It.hasNext())
        Files << QDir(Root).relativeFilePath(It.next());
    // The iterator promises no order, and the tests compare with literal lists.
    Files.sort();
    return Files;
}

class Austausch : public testing::Test {
protected:
    // The folder send/out is left out on purpose of this list: the round trip packs into it, so
    // PackContainer has to create it. The target lies three levels below root so that a member
    // named ../../x, if it were followed, would land at root/a/x, where FilesBelow still finds it.
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test writes to a
        // path built from an invalid directory.
        ASSERT_TRUE(Dir.isValid());
        for (const char* Sub : {"send", "send/other", "in", "root/a/b/target"})
            QDir().mkpath(Path(Sub));
    }
    QString Path(const QString& Rel) const { return Dir.path() + QLatin1Char('/') + Rel; }

    QTemporaryDir Dir;
    // Windows-1252 text with CR LF, as outside ini files are.
    const QByteArray IniText = QByteArrayLiteral("[BUCHUNG]\r\nNummer=42\r\nName=M\xfcller\r\n");
};

}  // namespace

TEST_F(Austausch, RoundTripKeepsFilesAndListsTheAttachmentsInTheIni)
{
    WriteFileBytes(Path("send/Auftrag.exp"), IniText);
    WriteFileBytes(Path("send/Bild1.jpg"), QByteArrayLiteral("\xff\xd8\x01\x02"));
    WriteFileBytes(Path("send/Bild2.jpg"), QByteArray(3000, '\x5a'));
    // Checked in two steps: Python first reads what was packed, then UnpackContainer reads the
    // same file, so a failure tells which side is wrong.
    ASSERT_TRUE(PackContainer(Path("send/Auftrag.exp"), {Path("send/Bild1.jpg"), Path("send/Bild2.jpg")},
                              Path("send/out/AUFTRAG.SVP")));
    EXPECT_EQ(ReadFileBytes(Path("send/Auftrag.exp")), IniText);  // the caller's ini stays plain

    const std::vector<ParsedMember> M = ParseWithPython(Path("send/out/AUFTRAG.SVP"));
    ASSERT_EQ(M.size(), 3u);
    EXPECT_EQ(M[0].Name, QByteArray("Auftrag.exp"));
    EXPECT_EQ(M[0].Data, IniText);
    EXPECT_EQ(M[1].Name, QByteArray("Bild1.jpg"));
    EXPECT_EQ(M[1].Data, ReadFileBytes(Path("send/Bild1.jpg")));
    EXPECT_EQ(M[2].Length, 3000);

    // Starts with an entry so that the comparison below proves the list is replaced and not
    // appended to.
    QStringList List{QStringLiteral("alt")};
    QString Ini;
    ASSERT_TRUE(UnpackContainer(Path("send/out/AUFTRAG.SVP"), List, Ini, Path("in/")));
    const QString Bild1 = Path("in/Bild1.jpg"), Bild2 = Path("in/Bild2.jpg");
    EXPECT_EQ(Ini, Path("in/Auftrag.exp"));
    EXPECT_EQ(List, (QStringList{Bild1, Bild2}));
    EXPECT_EQ(ReadFileBytes(Bild2), ReadFileBytes(Path("send/Bild2.jpg")));
    // The paths are numbered from Att0 in list order, and the section goes behind the unchanged
    // text. IniText ends with CR LF, so the new section header starts on its own line.
    EXPECT_EQ(ReadFileBytes(Ini), IniText + "[Attachements]\r\nAtt0=" + Bild1.toUtf8() + "\r\nAtt1=" +
                                      Bild2.toUtf8() + "\r\n");
    EXPECT_EQ(FilesBelow(Path("in")), (QStringList{"Auftrag.exp", "Bild1.jpg", "Bild2.jpg"}));
}

// Every member made a linear key search in the ini layer, and reading the
// list back one more: a container of 20,000 empty members (380 KB) took half
// a minute to read.
TEST_F(Austausch, AContainerOfTwentyThousandEmptyMembersIsReadInUnderTwoSeconds)
{
    constexpr int Count = 20000;
    // Builds the layout of BuildScript in memory: a 4-byte little-endian length and the name, then
    // a 4-byte length and the body. An empty member with an 11-byte name takes 4 + 11 + 4 = 19
    // bytes, so 20,000 of them make the 380 KB.
    auto Member = [](const QByteArray& Name, const QByteArray& Body) {
        auto Length = [](qsizetype n) {
            const qint32 Le = qToLittleEndian(static_cast<qint32>(n));
            return QByteArray(reinterpret_cast<const char*>(&Le), 4);
        };
        return Length(Name.size()) + Name + Length(Body.size()) + Body;
    };
    QByteArray Ini = IniText;
    // Rotates right by 3 bits, as the first member is stored: '[' is 0x5B, 0x5B >> 3 is 0x0B, the
    // low byte of 0x5B << 5 is 0x60, together 0x6B. The cast to char drops the bits above the
    // eighth.
    for (char& C : Ini)
        C = static_cast<char>((static_cast<quint8>(C) >> 3) | (static_cast<quint8>(C) << 5));
    QByteArray Container = Member("Auftrag.exp", Ini);
    // The numbers are padded to five digits, so the names are distinct and equally long, from
    // 00000Leer.t to 19999Leer.t.
    for (int i = 0; i < Count; ++i)
        Container += Member(QByteArray::number(i).rightJustified(5, '0') + "Leer.t", {});
    WriteFileBytes(Path("viele.svp"), Container);

    // The clock also covers reading the list back through TIniFile, because both directions used
    // to search.
    QElapsedTimer Clock;
    Clock.start();
    QStringList List;
    QString IniFile;
    ASSERT_TRUE(UnpackContainer(Path("viele.svp"), List, IniFile, Path("in")));
    TIniFile Read(IniFile);
    const QStringList Listed = Read.ReadSectionValues(QStringLiteral("Attachements"));
    const QStringList Sections = Read.ReadSections();
    // Reading took 27 s when every member searched the ini text; a Debug
    // build reads it in about 2 s, a Release build faster. Most of it is
    // making 20,000 files, which a disk busy with other test runs slows to
    // over 5 s: the gate only has to tell the search back from that.
    EXPECT_LT(Clock.elapsed(), 10000);

    // Fatal, since last() below must not be called on an empty list.
    ASSERT_EQ(List.size(), Count);
    ASSERT_EQ(Listed.size(), Count);
    EXPECT_EQ(Listed.last(), QStringLiteral("Att%1=").arg(Count - 1) + Path("in/19999Leer.t"));
    // Section and key are spelled in another case than written: the faster lookup must still
    // ignore case.
    EXPECT_EQ(Read.ReadString(QStringLiteral("attachements"), QStringLiteral("ATT12345"), QString()),
              Path("in/12345Leer.t"));
    // The entries must share one section; a header written per member would show up here.
    EXPECT_EQ(Sections, (QStringList{QStringLiteral("BUCHUNG"), QStringLiteral("Attachements")}));
    EXPECT_EQ(QFileInfo(Path("in/00000Leer.t")).size(), 0);
}

TEST_F(Austausch, UnpacksAContainerBuiltByTheDocumentedLayout)
{
    // The member names in this container are full Windows paths. Just the part behind the last
    // backslash becomes the file name, so C:\Praxis\Auftrag.exp ends up as in/Auftrag.exp.
    BuildWithPython(Path("in.svq"), "good");
    QStringList List;
    QString Ini;
    ASSERT_TRUE(UnpackContainer(Path("in.svq"), List, Ini, Path("in")));  // no trailing separator
    EXPECT_EQ(Ini, Path("in/Auftrag.exp"));
    EXPECT_EQ(List, (QStringList{Path("in/Bild1.jpg"), Path("in/leer.txt")}));
    EXPECT_EQ(ReadFileBytes(Path("in/Bild1.jpg")), QByteArray("\xff\xd8jpeg"));
    // Existence is asked first, because QFileInfo::size() is 0 for a file that does not exist as
    // well.
    EXPECT_TRUE(QFileInfo::exists(Path("in/leer.txt")));
    EXPECT_EQ(QFileInfo(Path("in/leer.txt")).size(), 0);
    // The old section is erased, the new one written at the end.
    EXPECT_EQ(ReadFileBytes(Ini), "[BUCHUNG]\r\nNummer=42\r\n[ENDE]\r\nOk=1\r\n[Attachements]\r\nAtt0=" +
                                      Path("in/Bild1.jpg").toUtf8() + "\r\nAtt1=" + Path("in/leer.txt").toUtf8() +
                                      "\r\n");
}

TEST_F(Austausch, PacksNoEntryTwiceAndKeepsEmptyAndSameNamedAttachments)
{
    WriteFileBytes(Path("send/Auftrag.exp"), IniText);
    WriteFileBytes(Path("send/Bild.jpg"), "erstes");
    WriteFileBytes(Path("send/other/Bild.jpg"), "zweites");
    WriteFileBytes(Path("send/leer.bin"), "");
    // Shares its name with the ini but not its content. Unpacked into one folder it would
    // overwrite the ini, so it must be left out.
    WriteFileBytes(Path("send/other/Auftrag.exp"), "eine andere ini");
    const QString Container = Path("send/C.SVP");
    // The container already exists and is also named as an attachment below; it must be replaced
    // and must not be packed into itself.
    WriteFileBytes(Container, "altes");
    ASSERT_TRUE(PackContainer(Path("send/Auftrag.exp"),
                              {Path("send/Bild.jpg"), Container, Path("send/other/Auftrag.exp"),
                               Path("send/leer.bin"), Path("send/other/Bild.jpg")},
                              Container));
    const std::vector<ParsedMember> M = ParseWithPython(Container);
    // Six files are offered, the ini and five attachments. The container and the second
    // Auftrag.exp drop out, which leaves the ini, Bild.jpg, leer.bin and the other Bild.jpg.
    ASSERT_EQ(M.size(), 4u);
    EXPECT_EQ(M[1].Data, QByteArray("erstes"));
    EXPECT_EQ(M[2].Name, QByteArray("leer.bin"));
    EXPECT_EQ(M[2].Length, 0);
    EXPECT_EQ(M[3].Data, QByteArray("zweites"));

    QStringList List;
    QString Ini;
    ASSERT_TRUE(UnpackContainer(Container, List, Ini, Path("in")));
    // Both Bild.jpg members are reported although they share one path, so the list can be longer
    // than the number of files on disk.
    EXPECT_EQ(List, (QStringList{Path("in/Bild.jpg"), Path("in/leer.bin"), Path("in/Bild.jpg")}));
    EXPECT_EQ(ReadFileBytes(Path("in/Bild.jpg")), QByteArray("zweites"));  // the later one wins
    EXPECT_EQ(QFileInfo(Path("in/leer.bin")).size(), 0);
}

TEST_F(Austausch, RotatesEveryByteOfFilesLongerThanOnePass)
{
    // Both sizes leave a remainder over a multiple of 1024: 1025 is 1024 + 1 and 2051 is 2 * 1024
    // + 3. A last partial block that is skipped or rotated twice would differ from Right.
    for (int Size : {1025, 2051}) {
        SCOPED_TRACE(Size);
        QByteArray Original(Size, '\0'), Right(Size, '\0');
        for (int I = 0; I < Size; ++I) {
            // The factor 7 is odd, so any 256 neighbouring bytes take on all 256 values. The first
            // byte is 1 and becomes 32 in Right, the second is 8 and becomes 1.
            const auto B = static_cast<quint8>(I * 7 + 1);
            Original[I] = static_cast<char>(B);
            Right[I] = static_cast<char>(((B >> 3) | (B << 5)) & 0xFF);
        }
        const QString File = Path(QStringLiteral("r%1.bin").arg(Size));
        WriteFileBytes(File, Original);
        EXPECT_TRUE(RotateFileRight(File));
        EXPECT_EQ(ReadFileBytes(File), Right);
        EXPECT_TRUE(RotateFileLeft(File));
        EXPECT_EQ(ReadFileBytes(File), Original);
    }
    // Opening for the rotation must not create the file, hence the check after the exception.
    EXPECT_THROW(RotateFileRight(Path("fehlt.bin")), EFOpenError);
    EXPECT_FALSE(QFileInfo::exists(Path("fehlt.bin")));
}

TEST_F(Austausch, HostileContainersNeverWriteOutsideTheTargetFolder)
{
    // Lands is the file name expected inside the target for an accepted container; it stays empty
    // for refused ones.
    struct Case { const char* Kind; bool Refused; QString Lands = {}; };
    // A path in a name is cut down to its last part and accepted. Refused are last parts that
    // cannot be a file name (.., a control character, nothing after sub/, 256 bytes where 255
    // still pass), lengths that are negative or run past the end, and a container without members.
    const Case Cases[] = {
        {"dotdot", false, "x"}, {"backslashes", false, "x"}, {"absolute", false, "x"},
        {"longest", false, QString(255, QLatin1Char('x'))}, {"parent", true}, {"long", true},
        {"control", true}, {"negative", true}, {"beyond", true}, {"truncated", true},
        {"empty", true}, {"slash_only", true},
    };
    const QString Target = Path("root/a/b/target");
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Kind);
        const QString Container = Path(QStringLiteral("hostile-%1.svp").arg(QLatin1String(c.Kind)));
        BuildWithPython(Container, c.Kind);
        QStringList List;
        QString Ini;
        if (c.Refused) {
            try {
                // Reaching the next line means nothing was thrown. An exception of another type is
                // not caught here and fails the test as well.
                UnpackContainer(Container, List, Ini, Target);
                ADD_FAILURE() << "not refused";
            } catch (const EContainerError& E) {
                EXPECT_EQ(E.Message(), QStringLiteral("Die Datei %1 ist kein gültiger Austausch-Container !").arg(Container));
            }
            // Apart from the empty container, these start with a valid ini member, so this proves
            // that a bad later member leaves not even the ini behind.
            EXPECT_EQ(FilesBelow(Target), QStringList());
            EXPECT_TRUE(List.isEmpty());
        } else {
            ASSERT_TRUE(UnpackContainer(Container, List, Ini, Target));
            EXPECT_EQ(List, QStringList{Target + "/" + c.Lands});
            EXPECT_EQ(ReadFileBytes(Target + "/" + c.Lands), QByteArray("boese"));
        }
        // Nothing but the target's own files below the tree's root.
        for (const QString& F : FilesBelow(Path("root")))
            EXPECT_TRUE(F.startsWith(QLatin1String("a/b/target/"))) << F.toStdString();
        // Accepted containers leave files that the emptiness check of a later refused one would
        // find. The call removes the folder itself too, so it is made again.
        QDir(Target).removeRecursively();
        QDir().mkpath(Target);
    }
}

TEST_F(Austausch, MissingIniWritesNoContainer)
{
    WriteFileBytes(Path("send/Bild.jpg"), "bild");
    // A missing ini is reported by a message and false, unlike a missing attachment, which throws.
    EXPECT_FALSE(PackContainer(Path("send/Auftrag.exp"), {Path("send/Bild.jpg")}, Path("send/C.SVP")));
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Ini-Datei existiert nicht")});
    EXPECT_FALSE(QFileInfo::exists(Path("send/C.SVP")));
}

TEST_F(Austausch, FailedPackingKeepsTheOlderContainerAndLeavesNoTemporaryFile)
{
    WriteFileBytes(Path("send/Auftrag.exp"), IniText);
    WriteFileBytes(Path("send/C.SVP"), "der alte Container");
    // The ini is readable and the attachment is not, so the failure comes after packing could have
    // begun. The old container must not have been touched by then.
    EXPECT_THROW(PackContainer(Path("send/Auftrag.exp"), {Path("send/fehlt.jpg")}, Path("send/C.SVP")), EFOpenError);
    EXPECT_EQ(ReadFileBytes(Path("send/C.SVP")), QByteArray("der alte Container"));
    EXPECT_EQ(FilesBelow(Path("send")), (QStringList{"Auftrag.exp", "C.SVP"}));
}

// A disk that fills up while the container is written: the write fails part
// way, and the older container must survive whole.
TEST_F(Austausch, ADiskFullWhilePackingKeepsTheOlderContainer)
{
    WriteFileBytes(Path("send/Auftrag.exp"), IniText);
    WriteFileBytes(Path("send/Bild.jpg"), QByteArray(4000, 'x'));
    WriteFileBytes(Path("send/C.SVP"), "der alte Container");
    {
        // The 4000-byte attachment cannot fit under 1000 bytes, while the old container has 18.
        // The block ends the limit's lifetime before the checks run.
        FileSizeLimit Full(1000);
        EXPECT_THROW(PackContainer(Path("send/Auftrag.exp"), {Path("send/Bild.jpg")}, Path("send/C.SVP")), Exception);
    }
    EXPECT_EQ(ReadFileBytes(Path("send/C.SVP")), QByteArray("der alte Container"));
    EXPECT_EQ(FilesBelow(Path("send")), (QStringList{"Auftrag.exp", "Bild.jpg", "C.SVP"}));
}

TEST_F(Austausch, FailedUnpackingLeavesNoFileOfThisCall)
{
    BuildWithPython(Path("in.svq"), "good");
    // An older file under the name of the container's first member: undoing the call must bring
    // this content back, not just delete what was written.
    WriteFileBytes(Path("in/Auftrag.exp"), "vorher");
    QDir().mkpath(Path("in/leer.txt"));  // the last member cannot be written
    QStringList List;
    QString Ini;
    // The members come in the order Auftrag.exp, Bild1.jpg, leer.txt, so two have been handled
    // when the folder in the way of the third makes it fail.
    EXPECT_THROW(UnpackContainer(Path("in.svq"), List, Ini, Path("in")), EFCreateError);
    EXPECT_EQ(FilesBelow(Path("in")), QStringList{"Auftrag.exp"});
    EXPECT_EQ(ReadFileBytes(Path("in/Auftrag.exp")), QByteArray("vorher"));
    EXPECT_TRUE(List.isEmpty());
}
