// Page checksums: a flipped bit in a table file is reported as a damaged file
// when its page is read, where SQLite alone would hand out a wrong value;
// the table check names the page; a file without checksums reads as before
// and gets them at its first write, with every row and row id kept.
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/PageMap.h"
#include "tests/support/Python.h"

#include "platform/engine/EDatabaseError.h"

#include <functional>
#include <optional>
#include <set>

namespace {

const QString Name = QStringLiteral("PRUEF.DB");

class Checksums : public EngineFixture {
protected:
    static QString Marker(int i) { return QStringLiteral("R#%1#").arg(i, 5, 10, QLatin1Char('0')); }

    // Rows 1 to Rows, every fifth with a picture over two overflow pages;
    // every seventh row is deleted again, so the row ids have gaps.
    void Fill(int Rows)
    {
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftInteger);
        F.Add(QStringLiteral("Text"), ftString, 60);
        F.Add(QStringLiteral("Bild"), ftBlob);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        Db->CreateTable(Name, F, I);
        auto T = OpenTable(Name);
        Db->StartTransaction();
        for (int i = 1; i <= Rows; ++i)
            T->AppendRecord({i, Marker(i), i % 5 ? QVariant() : QVariant(Picture(i))});
        Db->Commit();
        for (int i = 7; i <= Rows; i += 7) {
            ASSERT_TRUE(T->FindKey({i}));
            T->Delete();
        }
    }
    static QByteArray Picture(int i)
    {
        QByteArray B;
        for (int b = 0; b < 9000; ++b)
            B.append(char((i * 31 + b * 7) & 0xff));
        return B;
    }
    // Every row read through the engine, every field.
    QStringList ReadAll()
    {
        QStringList Rows;
        auto T = OpenTable(Name);
        for (T->First(); !T->Eof(); T->Next())
            Rows << T->FieldByName(QStringLiteral("Nr")).AsString() + QLatin1Char('|') +
                        T->FieldByName(QStringLiteral("Text")).AsString() + QLatin1Char('|') +
                        QString::fromLatin1(T->FieldByName(QStringLiteral("Bild")).Value().toByteArray().toHex());
        return Rows;
    }
    // The rows as SQLite itself holds them, row ids included.
    QByteArray RowsWithIds() const
    {
        return RunPython(QStringLiteral("import sqlite3, sys\n"
                                        "c = sqlite3.connect(sys.argv[1])\n"
                                        "for r in c.execute('SELECT rowid, Nr, Text, hex(Bild) FROM data ORDER BY rowid'):\n"
                                        "    print(r)\n"),
                         {FilePath()});
    }
    QString FilePath() const { return Tree.DataDir() + QLatin1Char('/') + Name; }
    static void FlipBit(QByteArray& File, qsizetype At) { File[At] = char(File[At] ^ 0x01); }
    // Raises what reading every row raises.
    std::optional<EDatabaseError> ReadFails()
    {
        try {
            ReadAll();
        } catch (const EDatabaseError& E) {
            return E;
        }
        return std::nullopt;
    }
};

struct FlipCase {
    const char* Name;
    // Where in the intact file the bit is flipped; the page it lies on.
    std::function<qsizetype(const QByteArray& File, uint32_t& Page)> Where;
};

// The pages that hold cells of the row tree, and those only one picture's
// overflow reaches.
std::set<uint32_t> LeafPages(const std::vector<PageMap::CellPlace>& Cells)
{
    std::set<uint32_t> Leaves;
    for (const PageMap::CellPlace& C : Cells)
        if (C.Pages.size() == 1)
            Leaves.insert(*C.Pages.begin());
    return Leaves;
}

const FlipCase FlipCases[] = {
    // A digit of a row's text: SQLite alone reads "R#00122#" as "R#00123#".
    {"a row's text on its leaf page",
     [](const QByteArray& File, uint32_t& Page) {
         const qsizetype At = File.indexOf("R#00123#") + 6;
         Page = uint32_t(At / PageMap::PageSize(File)) + 1;
         return At;
     }},
    {"a picture's overflow page",
     [](const QByteArray& File, uint32_t& Page) {
         const auto Cells = PageMap::Cells(File, PageMap::RootOf(File, "data"));
         const std::set<uint32_t> Leaves = LeafPages(Cells);
         Page = 0;
         for (const PageMap::CellPlace& C : Cells)
             for (uint32_t P : C.Pages)
                 if (!Page && C.Pages.size() > 1 && !Leaves.count(P))
                     Page = P;
         return qsizetype(Page - 1) * PageMap::PageSize(File) + 1000;
     }},
    // Free space in the middle of page 1, which SQLite never reads.
    {"unused bytes of the catalogue page",
     [](const QByteArray& File, uint32_t& Page) {
         Page = 1;
         return qsizetype(PageMap::PageSize(File) / 2);
     }},
};

TEST_F(Checksums, AFlippedBitRaisesTheDamagedFileErrorNamingTheTableAndTheCheckNamesItsPage)
{
    Fill(400);
    const QStringList Intact = ReadAll();
    ASSERT_EQ(Intact.size(), 400 - 400 / 7);
    EXPECT_EQ(Db->CheckTable(Name), QStringLiteral("ok"));
    const QByteArray File = ReadFileBytes(FilePath());
    ASSERT_EQ(File.at(20), 8) << "no room for checksums";
    for (const FlipCase& Case : FlipCases) {
        SCOPED_TRACE(Case.Name);
        uint32_t Page = 0;
        QByteArray Flipped = File;
        const qsizetype At = Case.Where(File, Page);
        ASSERT_GT(Page, 0u);
        ASSERT_LT(At, qsizetype(Page) * PageMap::PageSize(File) - 8);
        FlipBit(Flipped, At);
        WriteFileBytes(FilePath(), Flipped);

        const std::optional<EDatabaseError> Error = ReadFails();
        ASSERT_TRUE(Error.has_value()) << "read a flipped bit as data";
        EXPECT_EQ(Error->Kind(), TDbErrorKind::DamagedFile);
        EXPECT_TRUE(QString::fromUtf8(Error->what()).contains(QStringLiteral("PRUEF"))) << Error->what();
        QString Report;
        try {
            Report = Db->CheckTable(Name);
        } catch (const EDatabaseError& E) {
            // Page 1 holds the catalogue: without it the file does not open.
            EXPECT_EQ(Page, 1u) << E.what();
            EXPECT_EQ(E.Kind(), TDbErrorKind::DamagedFile);
            Report = QStringLiteral("Seite 1 ist beschädigt");
        }
        EXPECT_TRUE(Report.startsWith(QStringLiteral("Seite %1 ist beschädigt").arg(Page))) << Report.toStdString();

        WriteFileBytes(FilePath(), File);
        EXPECT_EQ(ReadAll(), Intact);
    }
}

TEST_F(Checksums, AFileWithoutChecksumsReadsAsBeforeAndItsFirstWriteConvertsItKeepingEveryRowAndRowId)
{
    // More pages than SQLite's cache holds: the conversion writes pages
    // before it writes page 1, which tells the new layout.
    Fill(2000);
    const QStringList Intact = ReadAll();
    RewriteAsPlainFile(FilePath());
    ASSERT_EQ(ReadFileBytes(FilePath()).at(20), 0);
    const QByteArray Before = RowsWithIds();

    EXPECT_EQ(ReadAll(), Intact);
    EXPECT_EQ(Db->CheckTable(Name), QStringLiteral("ok"));
    EXPECT_EQ(ReadFileBytes(FilePath()).at(20), 0) << "a read converted the file";

    {
        auto T = OpenTable(Name);
        T->AppendRecord({100000, Marker(100000), QVariant()});
    }
    QByteArray File = ReadFileBytes(FilePath());
    EXPECT_EQ(File.at(20), 8);
    EXPECT_EQ(ReadAll(), Intact + QStringList{QStringLiteral("100000|%1|").arg(Marker(100000))});
    EXPECT_EQ(Db->CheckTable(Name), QStringLiteral("ok"));
    const QByteArray After = RowsWithIds();
    EXPECT_TRUE(After.startsWith(Before)) << "rows or row ids changed";
    EXPECT_EQ(After.count('\n'), Before.count('\n') + 1);

    // The converted pages carry their checksums.
    FlipBit(File, File.indexOf("R#00123#") + 6);
    WriteFileBytes(FilePath(), File);
    const std::optional<EDatabaseError> Error = ReadFails();
    ASSERT_TRUE(Error.has_value());
    EXPECT_EQ(Error->Kind(), TDbErrorKind::DamagedFile);
}

// The mark in the header is one byte: a bit cleared by a disk or another
// program must not make a current file pass for one of the older layout,
// whose first write would seal every page again, a changed row included.
TEST_F(Checksums, AFileWhoseLevelHasChecksumsButWhoseHeaderLacksTheReserveIsDamagedAndNeverSealed)
{
    Fill(400);
    QByteArray File = ReadFileBytes(FilePath());
    ASSERT_EQ(File.at(20), 8);
    File[20] = char(File.at(20) & ~0x08);
    FlipBit(File, File.indexOf("R#00123#") + 6);
    WriteFileBytes(FilePath(), File);

    const std::optional<EDatabaseError> Error = ReadFails();
    ASSERT_TRUE(Error.has_value()) << "the file read as one of the older layout";
    EXPECT_EQ(Error->Kind(), TDbErrorKind::DamagedFile);
    EXPECT_TRUE(QString::fromUtf8(Error->what()).contains(QStringLiteral("PRUEF"))) << Error->what();
    try {
        auto T = OpenTable(Name);
        T->AppendRecord({100000, Marker(100000), QVariant()});
        ADD_FAILURE() << "a write went into the file";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::DamagedFile) << E.what();
    }
    QString Report;
    try {
        Report = Db->CheckTable(Name);
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::DamagedFile);
        Report = QString::fromUtf8(E.what());
    }
    EXPECT_NE(Report.trimmed(), QStringLiteral("ok"));
    EXPECT_EQ(ReadFileBytes(FilePath()), File) << "the file was written";

    // With the mark set again the changed row is still found out.
    File[20] = 8;
    WriteFileBytes(FilePath(), File);
    EXPECT_TRUE(Db->CheckTable(Name).startsWith(QStringLiteral("Seite ")));
}

}  // namespace
