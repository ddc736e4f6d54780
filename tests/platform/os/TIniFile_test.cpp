/*
 * Checks reading and writing of ini files at the level of bytes, since other programs share these
 * files. Most tests start from the same sample file, change it through TIniFile and compare the
 * whole file with the expected bytes. Outside a batch a write reaches the disk at once and a read
 * sees the current file. Inside a TIniBatch changes are held back until Commit or the end of the
 * batch, while reads through the same TIniFile already see them.
 */
#include "platform/os/TIniFile.h"
#include "tests/support/Python.h"
#include "tests/support/TempTree.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <functional>
#include <optional>

namespace {

// A file as other programs leave it: a comment, CR LF and LF-only lines, a
// quoted value with the byte 0x94, a key and a section that appear twice, and
// a last line without its line end.
const QByteArray Original =
    "; Einstellungen\r\n"
    "[Vorgaben]\r\n"
    "DatenPfad=C:\\Daten\r\n"
    "Anzahl=0\r\n"
    "  Name =  \"  Zahn\x94" "arzt  \"  \r\n"
    "Anzahl=9\r\n"
    "\r\n"
    "[Unix]\n"
    "a=1\n"
    "; nur ein Kommentar\n"
    "b = 2\n"
    "\n"
    "[vorgaben]\r\n"
    "Extra=1\r\n"
    "[Leer]";

// Bytes comes by value, so Original itself stays untouched. QByteArray replaces each occurrence of
// From, so the pattern must be long enough to match one place only, for example "Anzahl=0\r\n" and
// not "Anzahl".
QByteArray Replaced(QByteArray Bytes, const QByteArray& From, const QByteArray& To)
{
    return Bytes.replace(From, To);
}

}  // namespace

class IniFileTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        // The base class comes first, because Path is built from its Tree. The sample is written
        // anew for each test, so no test sees the changes of another.
        TempTreeTest::SetUp();
        Path = Tree.Path(QStringLiteral("Daruze.ini"));
        WriteFileBytes(Path, Original);
    }
    QString Path;
};

TEST_F(IniFileTest, ReadsWithoutRegardToCaseAndTheFirstMatchWins)
{
    // The file on disk is Daruze.ini; opening it under another case must reach that file.
    TIniFile Ini(Tree.Path(QStringLiteral("DARUZE.INI")));
    EXPECT_EQ(Ini.ReadString(QStringLiteral("vorgaben"), QStringLiteral("datenpfad"), QString()), QStringLiteral("C:\\Daten"));
    EXPECT_EQ(Ini.ReadString(QStringLiteral("Vorgaben"), QStringLiteral("Anzahl"), QString()), QStringLiteral("0"));
    // Blanks around and one pair of quotes go; the blanks inside them stay.
    EXPECT_EQ(Ini.ReadString(QStringLiteral("Vorgaben"), QStringLiteral("name"), QString()), QStringLiteral("  Zahn\u201Darzt  "));
    EXPECT_EQ(Ini.ReadString(QStringLiteral("UNIX"), QStringLiteral("B"), QString()), QStringLiteral("2"));
    // The second [vorgaben] is never reached.
    EXPECT_EQ(Ini.ReadString(QStringLiteral("Vorgaben"), QStringLiteral("Extra"), QStringLiteral("-")), QStringLiteral("-"));
    // The listing shows a repeated key twice, although reading it by name gives only the first.
    // The names come without the blanks in front of them.
    EXPECT_EQ(Ini.ReadSection(QStringLiteral("vorgaben")),
              (QStringList{QStringLiteral("DatenPfad"), QStringLiteral("Anzahl"), QStringLiteral("Name"), QStringLiteral("Anzahl")}));
    // [vorgaben] is missing from this list because it differs from [Vorgaben] only in case.
    EXPECT_EQ(Ini.ReadSections(), (QStringList{QStringLiteral("Vorgaben"), QStringLiteral("Unix"), QStringLiteral("Leer")}));
    // Comment lines are left out, and "b = 2" comes back as "b=2", without the blanks around the
    // equals sign.
    EXPECT_EQ(Ini.ReadSectionValues(QStringLiteral("Unix")), (QStringList{QStringLiteral("a=1"), QStringLiteral("b=2")}));
    EXPECT_TRUE(Ini.SectionExists(QStringLiteral("LEER")));
    EXPECT_FALSE(Ini.SectionExists(QStringLiteral("Fehlt")));
    EXPECT_TRUE(Ini.ValueExists(QStringLiteral("unix"), QStringLiteral("A")));
    EXPECT_FALSE(Ini.ValueExists(QStringLiteral("Unix"), QStringLiteral("nur ein Kommentar")));
    // The reads above must not have tidied the file on disk.
    EXPECT_EQ(ReadFileBytes(Path), Original);
}

// Hand-over codes use the bytes 0xA0 to 0xAA; 0xA0 is no blank here.
TEST_F(IniFileTest, ValuesKeepTheirBytesBeyondBlanksAndQuotes)
{
    // For K only the blank and the tab at the end go; the quotes stay because they do not enclose
    // the whole value. For Q the outer single quotes go and the inner double quotes stay, as just
    // one pair is removed.
    WriteFileBytes(Path, "[Codes]\r\nK=\xA0\xA1'\xAA'\xA0 \t\r\nQ='\"x\"'\r\n");
    TIniFile Ini(Path);
    EXPECT_EQ(Ini.ReadString(QStringLiteral("Codes"), QStringLiteral("K"), QString()), QString::fromLatin1("\xA0\xA1'\xAA'\xA0"));
    EXPECT_EQ(Ini.ReadString(QStringLiteral("Codes"), QStringLiteral("Q"), QString()), QStringLiteral("\"x\""));
}

// Each change touches only its own line; everything else stays byte for byte.
TEST_F(IniFileTest, WritesChangeOnlyTheirOwnLines)
{
    struct Case {
        const char* Name;
        std::function<void(TIniFile&)> Change;
        QByteArray Expected;
    };
    // A rewritten key moves neither its line nor its neighbours, but the line gets CR LF and loses
    // its blanks around the equals sign. A new key goes right after the last key of its section,
    // before the blank line that follows. If the file's last line has no end, that is added first,
    // hence "[Leer]" followed by "\r\nAn=1". Erasing a section takes its comments and blank lines
    // along, up to the next header. CR and LF in a value each become a blank, so a value cannot
    // open a section of its own.
    const Case Cases[] = {
        {"rewritten key keeps its line",
         [](TIniFile& I) { I.WriteInteger(QStringLiteral("VORGABEN"), QStringLiteral("anzahl"), 3); },
         Replaced(Original, "Anzahl=0\r\n", "Anzahl=3\r\n")},
        {"same value leaves the file alone",
         [](TIniFile& I) { I.WriteString(QStringLiteral("Vorgaben"), QStringLiteral("Anzahl"), QStringLiteral("0")); },
         Original},
        {"LF line rewritten with CR LF",
         [](TIniFile& I) { I.WriteString(QStringLiteral("Unix"), QStringLiteral("a"), QStringLiteral("\u20AC")); },
         Replaced(Original, "a=1\n", "a=\x80\r\n")},
        {"new key after the last key of its section",
         [](TIniFile& I) { I.WriteString(QStringLiteral("unix"), QStringLiteral("c"), QStringLiteral("3")); },
         Replaced(Original, "b = 2\n", "b = 2\nc=3\r\n")},
        {"new key in a section without keys",
         [](TIniFile& I) { I.WriteBool(QStringLiteral("Leer"), QStringLiteral("An"), true); },
         Original + "\r\nAn=1\r\n"},
        {"new section at the end",
         [](TIniFile& I) { I.WriteBool(QStringLiteral("Neu"), QStringLiteral("Aus"), false); },
         Original + "\r\n[Neu]\r\nAus=0\r\n"},
        {"delete key",
         [](TIniFile& I) { I.DeleteKey(QStringLiteral("vorgaben"), QStringLiteral("NAME")); },
         Replaced(Original, "  Name =  \"  Zahn\x94" "arzt  \"  \r\n", "")},
        {"erase section",
         [](TIniFile& I) { I.EraseSection(QStringLiteral("UNIX")); },
         Replaced(Original, "[Unix]\na=1\n; nur ein Kommentar\nb = 2\n\n", "")},
        {"line break in a value stays on its line",
         [](TIniFile& I) { I.WriteString(QStringLiteral("Unix"), QStringLiteral("b"), QStringLiteral("x\r\n[Boese]")); },
         Replaced(Original, "b = 2\n", "b=x  [Boese]\r\n")},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from the untouched sample, so the cases do not depend on their order.
        WriteFileBytes(Path, Original);
        TIniFile Ini(Path);
        c.Change(Ini);
        EXPECT_EQ(ReadFileBytes(Path), c.Expected);
    }
}

TEST_F(IniFileTest, ReadsIntegersBooleansAndFloatsAsTheClassLibraryDid)
{
    struct Case { const char* Value; int Integer; bool Bool; double Float; };
    // Defaults: 42, true, 2.5
    const Case Cases[] = {
        {"17", 17, true, 17}, {" -5 ", -5, true, -5}, {"$1F", 31, true, 2.5}, {"0", 0, false, 0},
        {"abc", 42, true, 2.5}, {"", 42, true, 2.5}, {"12abc", 42, true, 2.5}, {"true", 42, true, 2.5},
        {"99999999999", 42, true, 99999999999.0}, {"1,5", 42, true, 1.5}, {"0.25", 42, true, 0.25},
    };
    // One object serves the whole table, although the file below it is rewritten for each row.
    TIniFile Ini(Path);
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Value);
        WriteFileBytes(Path, QByteArray("[Zahlen]\r\nWert=") + c.Value + "\r\n");
        EXPECT_EQ(Ini.ReadInteger(QStringLiteral("Zahlen"), QStringLiteral("Wert"), 42), c.Integer);
        EXPECT_EQ(Ini.ReadBool(QStringLiteral("Zahlen"), QStringLiteral("Wert"), true), c.Bool);
        EXPECT_DOUBLE_EQ(Ini.ReadFloat(QStringLiteral("Zahlen"), QStringLiteral("Wert"), 2.5), c.Float);
    }
    WriteFileBytes(Path, "[Zahlen]\r\nWert=false\r\n");
    EXPECT_FALSE(Ini.ReadBool(QStringLiteral("Zahlen"), QStringLiteral("Wert"), false));
}

TEST_F(IniFileTest, AMissingFileIsCreatedByTheFirstWrite)
{
    // The folder "neu" does not exist either, so the first write has to create it as well.
    const QString New = Tree.Path(QStringLiteral("neu/QVUser.Ini"));
    TIniFile Ini(New);
    EXPECT_EQ(Ini.ReadString(QStringLiteral("Vorgaben"), QStringLiteral("X"), QStringLiteral("d")), QStringLiteral("d"));
    // Reading a default must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(New));
    Ini.WriteString(QStringLiteral("Vorgaben"), QStringLiteral("Drucker0"), QStringLiteral("2"));
    EXPECT_EQ(ReadFileBytes(New), QByteArray("[Vorgaben]\r\nDrucker0=2\r\n"));

    // A plain file stands where the folder would have to be, so neither the folder nor the ini
    // file can be made and the write raises.
    WriteFileBytes(Tree.Path(QStringLiteral("keinordner")), "x");
    TIniFile Unwritable(Tree.Path(QStringLiteral("keinordner/Kalvor.ini")));
    EXPECT_THROW(Unwritable.WriteBool(QStringLiteral("QUORBEL"), QStringLiteral("X"), true), EIniFileException);
}

// A reader that opened the file before a write still reads the old content
// whole: the write replaced the file instead of rewriting it in place.
TEST_F(IniFileTest, EveryWriteReplacesTheFileWhole)
{
    // On Unix an open handle stays with the file it was opened on, even after another file has
    // taken over the name. Had the write gone into the same file, this reader would see new bytes.
    QFile Reader(Path);
    ASSERT_TRUE(Reader.open(QIODevice::ReadOnly));
    TIniFile Ini(Path);
    Ini.WriteString(QStringLiteral("Vorgaben"), QStringLiteral("DatenPfad"), QStringLiteral("/srv/daten"));
    EXPECT_EQ(Reader.readAll(), Original);
    EXPECT_EQ(ReadFileBytes(Path), Replaced(Original, "DatenPfad=C:\\Daten", "DatenPfad=/srv/daten"));
}

TEST_F(IniFileTest, ABatchWritesOnceAtItsEnd)
{
    TIniFile Ini(Path);
    {
        // The inner block sets the life of the batch; its end writes the file without a call to
        // Commit.
        TIniBatch Batch(Ini);
        for (int i = 0; i < 13; ++i)
            Ini.WriteInteger(QStringLiteral("Drucker"), QStringLiteral("Drucker%1").arg(i), i);
        // The value is pending here: reading through Ini finds it, while the file compared on the
        // next line is still the old one.
        EXPECT_EQ(Ini.ReadInteger(QStringLiteral("Drucker"), QStringLiteral("Drucker12"), -1), 12);
        EXPECT_EQ(ReadFileBytes(Path), Original);
    }
    // The sample ends without a line end, so one comes before the new section, and the keys follow
    // in the order they were written.
    QByteArray Expected = Original + "\r\n[Drucker]\r\n";
    for (int i = 0; i < 13; ++i)
        Expected += "Drucker" + QByteArray::number(i) + '=' + QByteArray::number(i) + "\r\n";
    EXPECT_EQ(ReadFileBytes(Path), Expected);
}

// Keys and sections are found through an index. Each lookup used to walk the
// file, so 20,000 keys or sections took time with the square of their number;
// the index follows every change: a deleted key or an erased section lets the
// next one of the same name come forward.
TEST_F(IniFileTest, ManyKeysAndSectionsAreFoundThroughAnIndexThatFollowsEveryChange)
{
    constexpr int Count = 20000;
    const QString Big = Tree.Path(QStringLiteral("gross.ini"));
    QElapsedTimer Clock;
    Clock.start();
    {
        // The batch keeps the 40,000 writes in memory; without it each of them would replace the
        // whole file.
        TIniFile Ini(Big);
        TIniBatch Batch(Ini);
        for (int i = 0; i < Count; ++i) {
            // Writes to [Liste] and to new sections alternate, so from the second round on each
            // new list key has to go in before sections that already follow it. This also tests
            // that the index keeps up with lines that move.
            Ini.WriteInteger(QStringLiteral("Liste"), QStringLiteral("Att%1").arg(i), i);
            Ini.WriteInteger(QStringLiteral("Teil%1").arg(i), QStringLiteral("Wert"), i);
        }
        Batch.Commit();
    }
    // A new object reads the result from disk, so the lists below do not come from what the batch
    // held in memory.
    TIniFile Ini(Big);
    const QStringList Sections = Ini.ReadSections();
    const QStringList Values = Ini.ReadSectionValues(QStringLiteral("LISTE"));
    // Linear, this takes well under a second on a quiet machine; the search
    // by walking the lines took minutes. The bound leaves room for a loaded
    // machine.
    EXPECT_LT(Clock.elapsed(), 10000);
    QByteArray Expected = "[Liste]\r\n";
    for (int i = 0; i < Count; ++i)
        Expected += "Att" + QByteArray::number(i) + '=' + QByteArray::number(i) + "\r\n";
    // The sections follow the complete list, although both were written in turns.
    for (int i = 0; i < Count; ++i)
        Expected += "[Teil" + QByteArray::number(i) + "]\r\nWert=" + QByteArray::number(i) + "\r\n";
    EXPECT_EQ(ReadFileBytes(Big), Expected);
    // The 20,000 Teil sections and [Liste] itself. Both size checks stop the test, since an
    // element is taken from each list next.
    ASSERT_EQ(Sections.size(), Count + 1);
    EXPECT_EQ(Sections.last(), QStringLiteral("Teil%1").arg(Count - 1));
    ASSERT_EQ(Values.size(), Count);
    EXPECT_EQ(Values[12345], QStringLiteral("Att12345=12345"));

    // The same steps run once with a write to disk after each and once in memory, and must end in
    // the same bytes.
    for (bool Batched : {false, true}) {
        SCOPED_TRACE(Batched ? "in a batch" : "file by file");
        WriteFileBytes(Path, Original);
        TIniFile Small(Path);
        // An optional lets the batch exist in the second round only; it is declared after Small
        // and so is destroyed before it.
        std::optional<TIniBatch> Batch;
        if (Batched)
            Batch.emplace(Small);
        const QString V = QStringLiteral("Vorgaben");
        Small.DeleteKey(V, QStringLiteral("ANZAHL"));
        // Anzahl stood there twice, as 0 and as 9. With the first gone, the second answers.
        EXPECT_EQ(Small.ReadString(V, QStringLiteral("Anzahl"), QString()), QStringLiteral("9"));
        Small.WriteString(V, QStringLiteral("Neu"), QStringLiteral("x"));
        EXPECT_EQ(Small.ReadString(QStringLiteral("VORGABEN"), QStringLiteral("neu"), QString()), QStringLiteral("x"));
        // The first [Vorgaben] still hides the second one, so Extra keeps giving the default.
        EXPECT_EQ(Small.ReadString(V, QStringLiteral("Extra"), QStringLiteral("-")), QStringLiteral("-"));
        Small.EraseSection(V);
        // Erasing removed only the first section of that name. The second [vorgaben] is now the
        // one found, and its Extra=1 comes into view.
        EXPECT_EQ(Small.ReadString(V, QStringLiteral("Extra"), QStringLiteral("-")), QStringLiteral("1"));
        // Neu was written into the erased section and must be gone with it, not be found through
        // an old index entry.
        EXPECT_EQ(Small.ReadString(V, QStringLiteral("Neu"), QStringLiteral("-")), QStringLiteral("-"));
        // This adds to the end of the file and the next line to its middle, so the index must hold
        // after lines have shifted in both places.
        Small.WriteString(QStringLiteral("Leer"), QStringLiteral("A"), QStringLiteral("1"));
        Small.WriteString(QStringLiteral("Unix"), QStringLiteral("c"), QStringLiteral("3"));
        EXPECT_EQ(Small.ReadSections(), (QStringList{QStringLiteral("Unix"), QStringLiteral("vorgaben"), QStringLiteral("Leer")}));
        EXPECT_EQ(Small.ReadSectionValues(QStringLiteral("unix")),
                  (QStringList{QStringLiteral("a=1"), QStringLiteral("b=2"), QStringLiteral("c=3")}));
        // The comparison below reads the disk, so a batch has to be written out first.
        if (Batch)
            Batch->Commit();
        EXPECT_EQ(ReadFileBytes(Path), QByteArray("; Einstellungen\r\n"
                                                  "[Unix]\n"
                                                  "a=1\n"
                                                  "; nur ein Kommentar\n"
                                                  "b = 2\n"
                                                  "c=3\r\n"
                                                  "\n"
                                                  "[vorgaben]\r\n"
                                                  "Extra=1\r\n"
                                                  "[Leer]\r\n"
                                                  "A=1\r\n"));
    }
}

TEST_F(IniFileTest, ReadsSeeWhatAnotherProgramWrote)
{
    TIniFile Ini(Path);
    // This first read gives the object a chance to keep the content, which the changes from
    // outside must then override.
    EXPECT_EQ(Ini.ReadInteger(QStringLiteral("Vorgaben"), QStringLiteral("Anzahl"), -1), 0);
    WriteFileBytes(Path, "[Vorgaben]\r\nAnzahl=5\r\n");
    EXPECT_EQ(Ini.ReadInteger(QStringLiteral("Vorgaben"), QStringLiteral("Anzahl"), -1), 5);
    // Rewritten in place, same size, within the file system's time stamp tick.
    WriteFileBytes(Path, "[Vorgaben]\r\nAnzahl=6\r\n");
    // The new text differs from the previous one in a single digit. Size and time stamp may both
    // be unchanged, so they are not enough to tell that the file is a new one.
    EXPECT_EQ(Ini.ReadInteger(QStringLiteral("Vorgaben"), QStringLiteral("Anzahl"), -1), 6);
    WriteFileBytes(Path, "[Vorgaben]\r\nAnzahl=5\r\n");
    // A write must start from what is on disk now. Built on the content read before, it would
    // bring back Anzahl=6 and lose the other program's change.
    Ini.WriteInteger(QStringLiteral("Vorgaben"), QStringLiteral("Neu"), 1);
    EXPECT_EQ(ReadFileBytes(Path), QByteArray("[Vorgaben]\r\nAnzahl=5\r\nNeu=1\r\n"));
}

// Python's configparser, reading what we wrote as cp1252, sees our values.
TEST_F(IniFileTest, PythonsConfigParserReadsTheSameValues)
{
    const QString Out = Tree.Path(QStringLiteral("python.ini"));
    TIniFile Ini(Out);
    // Sections are revisited on purpose: the later [Vorgaben] values must join the existing
    // section, as configparser refuses a file in which a section appears twice.
    const QList<std::array<QString, 3>> Values = {
        {QStringLiteral("Vorgaben"), QStringLiteral("DatenPfad"), QStringLiteral("C:\\Programme\\Quorbel\\Daten")},
        {QStringLiteral("Vorgaben"), QStringLiteral("PraxisName"), QStringLiteral("Zahnärzte Müller & Söhne € 5 \u201Eneu\u201C")},
        {QStringLiteral("Vorgaben"), QStringLiteral("Anzahl"), QStringLiteral("3")},
        {QStringLiteral("EMail"), QStringLiteral("Absender"), QStringLiteral("praxis@example.org")},
        {QStringLiteral("Vorgaben"), QStringLiteral("Leer"), QString()},
        // Inside a value: Python strips a leading 0xA0 as a blank, we keep it.
        {QStringLiteral("Codes"), QStringLiteral("K1"), QString::fromLatin1("\xA5\xA0\xAA")},
    };
    for (const auto& [S, K, V] : Values)
        Ini.WriteString(S, K, V);
    // RawConfigParser does not interpolate percent signs, and optionxform = str keeps the case of
    // the keys, which would be lowered otherwise. The result comes back as JSON, so special
    // characters survive the way through the pipe.
    const QByteArray Printed = RunPython(QStringLiteral("import configparser, json, sys\n"
                                                       "p = configparser.RawConfigParser()\n"
                                                       "p.optionxform = str\n"
                                                       "p.read(sys.argv[1], encoding='cp1252')\n"
                                                       "print(json.dumps({s: dict(p[s]) for s in p.sections()}))\n"),
                                         {Out});
    const QJsonObject Seen = QJsonDocument::fromJson(Printed).object();
    // QJsonObject lists its keys sorted, so this is alphabetical order and not the order in the
    // file.
    EXPECT_EQ(Seen.keys(), (QStringList{QStringLiteral("Codes"), QStringLiteral("EMail"), QStringLiteral("Vorgaben")}));
    for (const auto& [S, K, V] : Values) {
        SCOPED_TRACE(K.toStdString());
        EXPECT_EQ(Seen.value(S).toObject().value(K).toString(), V);
        // The default "?" tells a missing key from an empty value, which matters for the key Leer.
        EXPECT_EQ(Ini.ReadString(S, K, QStringLiteral("?")), V);
    }
}
