/*
 * Checks the 96-record layout file and the three tables of 32 slots, for tooth, model and quadrant
 * areas, that it fills. Helpers build the records in memory, Datei packs them into bytes, and Lies
 * stores them in a temporary folder and loads them into Layout. A record's slot follows from its
 * position among the records of its kind; a tooth number leads to its slot, and that slot serves
 * all three tables. Loading and storing are tested as all or nothing, for damaged files, values
 * out of range and a write that breaks off.
 */
#include "lib/kalvorutil/chart/GzsLayout.h"

#include "lib/kalvorutil/chart/ZahnTypes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The members stand in file order, with Height before Width. QRect takes width before height, so a
// record ending in 40, 30 becomes a rectangle of 30 x 40.
struct Satz {
    int Kind, ZahnNr, Left, Top, Height, Width;
};

// Packs each value as a signed 16-bit number, low byte first, which makes 12 bytes per record. A
// Left of 320 (0x0140) becomes the bytes 40 01.
QByteArray Datei(const std::vector<Satz>& Saetze)
{
    QByteArray Out;
    for (const Satz& S : Saetze)
        for (int Wert : {S.Kind, S.ZahnNr, S.Left, S.Top, S.Height, S.Width}) {
            char B[2];
            qToLittleEndian(std::int16_t(Wert), B);
            Out.append(B, 2);
        }
    return Out;
}

// Tooth slot n holds czaehne[n] at (10 n, 20, 30 x 40); model slot n the
// area (10 n, 100, 30 x 25) of tooth 99 - n (a number differing from the
// tooth); quadrant slot n (10 n, 200, 5 x 6) of tooth czaehne[n].
std::vector<Satz> Zaehne()
{
    std::vector<Satz> S;
    // Slots count from 1: slot 1 holds tooth 11, slot 9 tooth 21 and slot 32 tooth 48.
    for (int N = 1; N <= 32; ++N)
        S.push_back({1, czaehne[N], 10 * N, 20, 40, 30});
    return S;
}

std::vector<Satz> Modelle()
{
    std::vector<Satz> S;
    for (int N = 1; N <= 32; ++N)
        S.push_back({2, 99 - N, 10 * N, 100, 25, 30});
    return S;
}

// Anzahl may be at most 32, as it runs through the tooth numbers. A smaller count leaves the last
// quadrant slots without a record.
std::vector<Satz> Quadranten(int Anzahl)
{
    std::vector<Satz> S;
    for (int N = 1; N <= Anzahl; ++N)
        S.push_back({3, czaehne[N], 10 * N, 200, 6, 5});
    return S;
}

// The order of the operands is the order in the file. The left list is taken by value, so the
// caller's list stays as it was.
std::vector<Satz> operator+(std::vector<Satz> A, const std::vector<Satz>& B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// Zeroed records of one kind. Kinds other than 1 to 3 serve as filler up to the 96 records; with
// 1, 2 or 3 they use up a slot like a real record.
std::vector<Satz> Leer(int Kind, int Anzahl)
{
    return std::vector<Satz>(size_t(Anzahl), Satz{Kind, 0, 0, 0, 0, 0});
}

class GzsLayoutTest : public TempTreeTest {
protected:
    QString Pfad(const QString& Name = QStringLiteral("GzsDefault.Rec")) const { return Tree.Path(Name); }
    void Lies(const std::vector<Satz>& Saetze)
    {
        WriteFileBytes(Pfad(), Datei(Saetze));
        // The quadrants are reset before loading, so that slots for which the file has no record
        // hold the reset value and not that of an earlier load.
        Layout.QuadrantenZuruecksetzen();
        ASSERT_TRUE(Layout.LeseGzsDefault(Pfad()));
    }
    TGzsLayout Layout;
};

}  // namespace

// The table's extension is replaced, not appended to, and the path comes back with the platform's
// separators.
TEST_F(GzsLayoutTest, FileNameIsTheTableNameWithRec)
{
    EXPECT_EQ(TGzsLayout::DateiName(QStringLiteral("/daten"), QStringLiteral("GzsDefault.db")),
              QDir::toNativeSeparators(QStringLiteral("/daten/GzsDefault.REC")));
}

TEST_F(GzsLayoutTest, PythonReadsTheWrittenFileAsNinetySixRecordsInBlocksOfKinds)
{
    // 20 quadrant records; the rest of the file is records of kind 0, skipped.
    Lies(Zaehne() + Modelle() + Quadranten(20) + Leer(0, 12));
    Layout.SchreibeGzsDefault(Pfad());
    // 96 records of 12 bytes, although just 84 of the records read had a slot.
    EXPECT_EQ(ReadFileBytes(Pfad()).size(), 1152);
    // A reader outside the program checks the bytes, so a mistake shared by its reading and
    // writing code cannot hide.
    const QStringList Zeilen = QString::fromLatin1(RunPython(QStringLiteral(
        "import struct, sys\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "for rec in struct.iter_unpack('<6h', data):\n"
        "    print(*rec)\n"), {Pfad()})).trimmed().split('\n');
    ASSERT_EQ(Zeilen.size(), 96);
    for (int I = 0; I < 96; ++I) {
        // The file holds three blocks of 32, with the slot counted anew in each. Record 40 is
        // model slot 9, "2 90 90 100 25 30"; record 72 is quadrant slot 9, "3 21 90 200 6 5".
        const int Slot = I % 32 + 1;
        QString Erwartet;
        if (I < 32)
            Erwartet = QStringLiteral("1 %1 %2 20 40 30").arg(czaehne[Slot]).arg(10 * Slot);
        else if (I < 64)
            Erwartet = QStringLiteral("2 %1 %2 100 25 30").arg(99 - Slot).arg(10 * Slot);
        else if (Slot <= 20)
            Erwartet = QStringLiteral("3 %1 %2 200 6 5").arg(czaehne[Slot]).arg(10 * Slot);
        else
            Erwartet = QStringLiteral("3 0 0 0 0 0");
        // The kind written follows from the block, not from the slot: a quadrant slot without a
        // record has Kind 4 in memory and is still written as 3.
        EXPECT_EQ(Zeilen[I], Erwartet) << "record " << I;
    }
}

TEST_F(GzsLayoutTest, EachKindHasItsOwnCounterWhateverTheOrder)
{
    Lies(Zaehne() + Modelle() + Quadranten(32));
    TGzsLayout Kanonisch = Layout;
    // A fresh layout makes sure that the second load fills the slots itself and does not pass on
    // values left by the first.
    Layout = TGzsLayout();
    Lies(Quadranten(32) + Zaehne() + Modelle());
    for (int Slot = 1; Slot <= 32; ++Slot) {
        EXPECT_EQ(Layout.Zahn(Slot), Kanonisch.Zahn(Slot));
        EXPECT_EQ(Layout.Modell(Slot), Kanonisch.Modell(Slot));
        EXPECT_EQ(Layout.Quadrant(Slot), Kanonisch.Quadrant(Slot));
    }
}

TEST_F(GzsLayoutTest, OtherKindsAreSkippedAndCountTowardTheNinetySix)
{
    // Kinds 5 and 0 in the middle: the last 4 quadrant records are missing.
    Lies(Zaehne() + Leer(5, 2) + Modelle() + Leer(0, 2) + Quadranten(28));
    EXPECT_EQ(Layout.Quadrant(28).ZahnNr, czaehne[28]);
    // 32 + 2 + 32 + 2 + 28 gives the 96 records. Slots 29 to 32 get nothing from the file and keep
    // the reset value, recognisable by Kind 4.
    EXPECT_EQ(Layout.Quadrant(29), (TLayoutSatz{.Kind = 4}));
    EXPECT_EQ(Layout.Zahn(32).ZahnNr, 48);
}

TEST_F(GzsLayoutTest, AreasAreFoundThroughTheToothSlot)
{
    Lies(Zaehne() + Modelle() + Quadranten(32));
    EXPECT_EQ(Layout.GetZahnIndex(11), 1);
    EXPECT_EQ(Layout.GetZahnIndex(21), 9);
    EXPECT_EQ(Layout.GetZahnIndex(48), 32);
    EXPECT_EQ(Layout.GetZahnIndex(19), TGzsLayout::KeinSlot);
    // Slot 9 lies at 10 x 9 = 90; the file's height 40 and width 30 arrive in QRect's order.
    EXPECT_EQ(Layout.GetZahnRect(21), QRect(90, 20, 30, 40));
    // Model slot 9 says tooth 90, yet it is the model area of tooth 21.
    EXPECT_EQ(Layout.Modell(9).ZahnNr, 90);
    EXPECT_EQ(Layout.GetModellRect(21), QRect(90, 100, 30, 25));
    EXPECT_EQ(Layout.GetQuadrantRect(21), QRect(90, 200, 5, 6));
    // The tooth record's Kind is not taken from the file.
    EXPECT_EQ(Layout.Zahn(1).Kind, 0);
}

TEST_F(GzsLayoutTest, InvalidToothNumbersRaiseTheirTexts)
{
    // Each of the three areas has its own wording, for reading and setting alike. The numbers are
    // tooth numbers, so 1 is refused although a slot 1 exists.
    const struct {
        std::function<void()> Call;
        const char* Text;
    } Rows[] = {{[&] { Layout.GetZahnRect(19); }, "ZahnNr 19 ist ungültig"},
                {[&] { Layout.SetZahnRect(0, QRect()); }, "ZahnNr 0 ist ungültig"},
                {[&] { Layout.GetModellRect(1); }, "ZahnNr 1 für Modelle ist ungültig"},
                {[&] { Layout.SetModellRect(49, QRect()); }, "ZahnNr 49 für Modelle ist ungültig"},
                {[&] { Layout.GetQuadrantRect(-1); }, "ZahnNr -1 für Quadranten ist ungültig"},
                {[&] { Layout.SetQuadrantRect(50, QRect()); }, "ZahnNr 50 für Quadranten ist ungültig"}};
    for (const auto& R : Rows) {
        try {
            R.Call();
            ADD_FAILURE() << "no error: " << R.Text;
        } catch (const EZahnSchemaError& E) {
            EXPECT_EQ(E.Message(), QString::fromUtf8(R.Text));
        }
    }
}

TEST_F(GzsLayoutTest, SettersStoreAllFourValuesOrNone)
{
    Lies(Zaehne() + Modelle() + Quadranten(32));
    Layout.SetZahnRect(14, QRect(-5, 7, 300, 200));
    EXPECT_EQ(Layout.GetZahnRect(14), QRect(-5, 7, 300, 200));
    Layout.SetQuadrantRect(14, QRect(1, 2, 3, 4));
    EXPECT_EQ(Layout.GetQuadrantRect(14), QRect(1, 2, 3, 4));
    // -32768 and 32767 are the ends of the 16-bit range and are still accepted.
    Layout.SetModellRect(14, QRect(-32768, 32767, 1, 1));
    EXPECT_EQ(Layout.GetModellRect(14), QRect(-32768, 32767, 1, 1));

    const TGzsLayout Vorher = Layout;
    // Each rectangle has one value out of range, in turn for left, top, width and height. Simply
    // cut to 16 bits, 40000 would be stored as -25536 and 70000 as 4464. The other three values
    // are valid, so storing them before the check would show up in the comparison below.
    for (QRect Zu : {QRect(40000, 0, 1, 1), QRect(0, -40000, 1, 1), QRect(0, 0, 70000, 1), QRect(0, 0, 1, 32768)}) {
        EXPECT_THROW(Layout.SetZahnRect(14, Zu), EZahnSchemaError);
        EXPECT_THROW(Layout.SetModellRect(14, Zu), EZahnSchemaError);
    }
    for (int Slot = 1; Slot <= 32; ++Slot) {
        EXPECT_EQ(Layout.Zahn(Slot), Vorher.Zahn(Slot));
        EXPECT_EQ(Layout.Modell(Slot), Vorher.Modell(Slot));
    }
}

TEST_F(GzsLayoutTest, DamagedFilesRaiseAndChangeNoSlot)
{
    Lies(Zaehne() + Modelle() + Quadranten(32));
    const TGzsLayout Vorher = Layout;
    const QByteArray Gut = Datei(Quadranten(32) + Modelle() + Zaehne());
    // One byte too few, one record too many, and no content fail by size. The third row has the
    // right 96 records (32 + 32 + 31 + 1), but the last is a 33rd tooth, for which there is no
    // slot.
    const struct {
        const char* Name;
        QByteArray Bytes;
    } Rows[] = {{"1151 bytes", Gut.left(1151)},
                {"1164 bytes", Gut + Datei({{1, 11, 0, 0, 0, 0}})},
                {"33 tooth records", Datei(Zaehne() + Modelle() + Quadranten(31) + Leer(1, 1))},
                {"empty", QByteArray()}};
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Name);
        WriteFileBytes(Pfad(), R.Bytes);
        try {
            // Called directly and not through Lies, which would reset the quadrants first and
            // expects the load to succeed.
            Layout.LeseGzsDefault(Pfad());
            ADD_FAILURE() << "no error";
        } catch (const EZahnSchemaError& E) {
            EXPECT_EQ(E.Message(), QStringLiteral("Die Datei : ") + QDir::toNativeSeparators(Pfad()) +
                                       QStringLiteral("\rist beschädigt !"));
        }
        for (int Slot = 1; Slot <= 32; ++Slot) {
            EXPECT_EQ(Layout.Zahn(Slot), Vorher.Zahn(Slot));
            EXPECT_EQ(Layout.Modell(Slot), Vorher.Modell(Slot));
            EXPECT_EQ(Layout.Quadrant(Slot), Vorher.Quadrant(Slot));
        }
    }
}

// Unlike a damaged file, a missing one raises nothing: the user gets a message, the call returns
// false and the slots stay.
TEST_F(GzsLayoutTest, MissingFileIsReportedAndReadsNothing)
{
    Lies(Zaehne() + Modelle() + Quadranten(32));
    const TGzsLayout Vorher = Layout;
    const QString Fehlt = Pfad(QStringLiteral("Andere.REC"));
    EXPECT_FALSE(Layout.LeseGzsDefault(Fehlt));
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Die Datei : ") + QDir::toNativeSeparators(Fehlt) +
                                      QStringLiteral("\rist nicht vorhanden !")});
    EXPECT_EQ(Layout.Zahn(5), Vorher.Zahn(5));
}

TEST_F(GzsLayoutTest, AFailedWriteRaisesWithTheNameAndKeepsTheOldFile)
{
    Lies(Zaehne() + Modelle() + Quadranten(32));
    const QByteArray Alt = ReadFileBytes(Pfad());
    // Changes one area, so that the new content differs from the old and an overwritten file would
    // be noticed.
    Layout.SetZahnRect(11, QRect(1, 1, 1, 1));
    try {
        // 600 bytes are fewer than the 1152 needed, so the write breaks off part way. The limit
        // ends with the block, before the files are checked.
        FileSizeLimit Voll(600);
        Layout.SchreibeGzsDefault(Pfad());
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError& E) {
        EXPECT_TRUE(E.Message().contains(QStringLiteral("GzsDefault.Rec"))) << E.what();
    }
    EXPECT_EQ(ReadFileBytes(Pfad()), Alt);
    // One file in the folder means that the broken write left no partial file beside it.
    EXPECT_EQ(QDir(Tree.Root()).entryList(QDir::Files), QStringList{QStringLiteral("GzsDefault.Rec")});
}
