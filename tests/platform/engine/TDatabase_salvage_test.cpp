// The salvage of a damaged table file: what lies on intact pages comes back
// whole, the damaged file is kept, rows that break a unique index are set
// aside, and a table in use or without any readable definition is left alone.
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/PageMap.h"
#include "tests/support/Python.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TSalvage.h"

#include <QDir>
#include <QFile>

#include <map>
#include <set>

namespace {

const QString Name = QStringLiteral("RETTUNG.DB");

class Salvage : public EngineFixture {
protected:
    static TFieldDefs Fields()
    {
        TFieldDefs F;
        F.Add(QStringLiteral("Nummer"), ftAutoInc);
        F.Add(QStringLiteral("Marke"), ftString, 20);
        F.Add(QStringLiteral("Menge"), ftInteger);
        F.Add(QStringLiteral("Preis"), ftCurrency);
        F.Add(QStringLiteral("Tag"), ftDate);
        F.Add(QStringLiteral("Notiz"), ftMemo, 240);
        F.Add(QStringLiteral("Bild"), ftBlob);
        return F;
    }
    static TIndexDefs Indexes()
    {
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nummer"), ixPrimary | ixUnique);
        I.Add(QStringLiteral("Marke"), QStringLiteral("Marke"), ixUnique | ixCaseInsensitive);
        I.Add(QStringLiteral("Menge"), QStringLiteral("Menge"), TIndexOptions());
        return I;
    }
    static QString Marker(int i) { return QStringLiteral("M#%1#").arg(i, 5, 10, QLatin1Char('0')); }
    // Every seventh row carries a picture that spans overflow pages.
    void Fill(int Rows)
    {
        Db->CreateTable(Name, Fields(), Indexes());
        auto T = OpenTable(Name);
        for (int i = 0; i < Rows; ++i) {
            QByteArray Picture;
            if (i % 7 == 0)
                for (int b = 0; b < 9000; ++b)
                    Picture.append(char((i * 31 + b * 7) & 0xff));
            T->AppendRecord({QVariant(), Marker(i), i * 3, i / 4.0, QDate(2020, 1, 1).addDays(i),
                             QStringLiteral("Notiz %1 äöü").arg(i), Picture.isEmpty() ? QVariant() : QVariant(Picture)});
        }
    }
    // Every row by its marker: all values joined.
    std::map<QString, QString> Rows(const QString& Table = Name, TDatabase* In = nullptr)
    {
        std::map<QString, QString> Result;
        TTable T(&Session);
        T.SetDatabaseName(In ? In->DatabaseName() : QStringLiteral("Daruze"));
        T.SetTableName(Table);
        T.Open();
        for (T.First(); !T.Eof(); T.Next()) {
            QStringList Values;
            for (int f = 0; f < T.FieldCount(); ++f)
                Values << (T.Fields(f).DataType() == ftBlob ? QString::fromLatin1(T.Fields(f).Value().toByteArray().toHex())
                                                            : T.Fields(f).AsString());
            Result[T.FieldByName(QStringLiteral("Marke")).AsString()] = Values.join(QLatin1Char('|'));
        }
        return Result;
    }
    QString FilePath() const { return Tree.DataDir() + QLatin1Char('/') + Name; }
    // Markers of the rows with a byte on one of the pages.
    std::set<QString> RowsOn(const QByteArray& Intact, const std::set<uint32_t>& Pages)
    {
        std::set<QString> Hit;
        for (const PageMap::CellPlace& C : PageMap::Cells(Intact, PageMap::RootOf(Intact, "data"))) {
            bool Touched = false;
            for (uint32_t P : C.Pages)
                Touched = Touched || Pages.count(P);
            if (Touched) {
                const qsizetype At = C.Payload.indexOf("M#");
                Hit.insert(QString::fromLatin1(C.Payload.mid(At, 8)));
            }
        }
        return Hit;
    }
    // The integrity check finds the file damaged (or cannot read it at all).
    bool Damaged_(const QString& Table)
    {
        try {
            return Db->CheckTable(Table) != QStringLiteral("ok");
        } catch (const EDatabaseError& E) {
            return E.Kind() == TDbErrorKind::DamagedFile;
        }
    }
    static void ZeroPage(QByteArray& File, uint32_t Page)
    {
        const int Size = PageMap::PageSize(File);
        for (qsizetype i = qsizetype(Page - 1) * Size; i < qsizetype(Page) * Size; ++i)
            File[i] = 0;
    }
};

TEST_F(Salvage, RowsOnIntactPagesComeBackWholeAndTheDamagedFileIsKept)
{
    Fill(600);
    const std::map<QString, QString> Before = Rows();
    const QByteArray Intact = ReadFileBytes(FilePath());
    const std::vector<PageMap::CellPlace> Cells = PageMap::Cells(Intact, PageMap::RootOf(Intact, "data"));
    ASSERT_GT(Cells.size(), 500u);
    // Two leaf pages in the middle, and one overflow page of a picture.
    std::set<uint32_t> Damaged{*Cells[200].Pages.begin(), *Cells[400].Pages.begin()};
    for (const PageMap::CellPlace& C : Cells)
        if (C.Pages.size() > 2 && !Damaged.count(*C.Pages.begin())) {
            Damaged.insert(*C.Pages.rbegin());
            break;
        }
    ASSERT_EQ(Damaged.size(), 3u);
    QByteArray Broken = Intact;
    for (uint32_t P : Damaged)
        ZeroPage(Broken, P);
    WriteFileBytes(FilePath(), Broken);
    ASSERT_TRUE(Damaged_(Name));

    std::set<int> Phases;
    int LastPhase = -1, LastPercent = -1;
    const TSalvageResult R = SalvageTable(*Db, Name, [&](int Phase, int Percent) {
        Phases.insert(Phase);
        LastPhase = Phase;
        LastPercent = Percent;
    });
    EXPECT_EQ(Phases, (std::set<int>{0, 1, 2, 8}));
    EXPECT_EQ(LastPhase, 8);
    EXPECT_EQ(LastPercent, 100);

    const std::set<QString> Lost = RowsOn(Intact, Damaged);
    const std::map<QString, QString> After = Rows();
    int Missing = 0;
    for (const auto& [Marke, Values] : Before) {
        auto It = After.find(Marke);
        if (!Lost.count(Marke)) {
            ASSERT_TRUE(It != After.end()) << Marke.toStdString();
            EXPECT_EQ(It->second, Values) << Marke.toStdString();
        } else if (It == After.end() || It->second != Values) {
            ++Missing;
        }
    }
    EXPECT_GT(Missing, 0);
    EXPECT_LE(Missing, int(Lost.size()));
    EXPECT_EQ(R.RowsKept, int64_t(After.size()));
    EXPECT_EQ(R.KeyViolations, 0);
    EXPECT_TRUE(R.KeyViolationFile.isEmpty());

    // The damaged file as it was, in a dated folder of the data folder.
    EXPECT_TRUE(R.BackupFolder.startsWith(Tree.DataDir() + QStringLiteral("/_Rekonstruktion/"))) << R.BackupFolder.toStdString();
    EXPECT_EQ(ReadFileBytes(R.BackupFile), Broken);
    // The new file is sound, with the definition's indexes, and counts on.
    EXPECT_EQ(Db->CheckTable(Name), QStringLiteral("ok"));
    EXPECT_EQ(Db->TableDefinition(Name).Indexes, Indexes());
    const QByteArray Indexes = RunPython(QStringLiteral("import sqlite3, sys\n"
                                                        "c = sqlite3.connect(sys.argv[1])\n"
                                                        "print(c.execute(\"SELECT count(*) FROM sqlite_master WHERE "
                                                        "type='index' AND tbl_name='data'\").fetchone()[0])\n"),
                                         {FilePath()});
    EXPECT_EQ(Indexes.trimmed(), "3");
    auto T = OpenTable(Name);
    T->AppendRecord({QVariant(), QStringLiteral("neu")});
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nummer")).AsInteger(), 601);
    EXPECT_FALSE(QFile::exists(Tree.DataDir() + QStringLiteral("/Rek") + Name));
    // Nor the passing name's lock file, which nobody could ever hold.
    EXPECT_EQ(QDir(Tree.DataDir()).entryList({QStringLiteral("Rek*")}, QDir::Files), QStringList());
}

TEST_F(Salvage, AFileWithoutHeaderAndCatalogueStillGivesUpItsRows)
{
    Fill(300);
    const std::map<QString, QString> Before = Rows();
    QByteArray Broken = ReadFileBytes(FilePath());
    ZeroPage(Broken, 1);
    WriteFileBytes(FilePath(), Broken);
    EXPECT_FALSE(Db->IsTableFile(Name));
    // The definition's own page is intact, so none needs to be given.
    const TSalvageResult R = SalvageTable(*Db, Name);
    EXPECT_EQ(R.RowsKept, 300);
    EXPECT_EQ(Rows(), Before);
    EXPECT_EQ(Db->TableDefinition(Name).Fields, Fields());
}

TEST_F(Salvage, RowsBreakingAUniqueIndexGoToKeyviolBesideTheKeptFile)
{
    Fill(50);
    // Another program wrote two rows of one "Marke" past the dropped index.
    RunPython(QStringLiteral("import sqlite3, sys\n"
                             "c = sqlite3.connect(sys.argv[1])\n"
                             "c.execute('DROP INDEX \"Marke\"')\n"
                             "c.execute(\"INSERT INTO data(Nummer, Marke, Menge) VALUES(51, 'm#00007#', 1)\")\n"
                             "c.execute(\"INSERT INTO data(Nummer, Marke, Menge) VALUES(52, 'M#00008#', 2)\")\n"
                             "c.commit()\n"
                             "c.close()\n"
                             // and sealed its pages as the engine does, so
                             // they pass their checksums
                             "f = open(sys.argv[1], 'r+b')\n"
                             "b = bytearray(f.read())\n"
                             "size = int.from_bytes(b[16:18], 'big')\n"
                             "for p in range(0, len(b), size):\n"
                             "    s = r = 1\n"
                             "    words = [int.from_bytes(b[p + i:p + i + 4], 'little') for i in range(0, size - 8, 4)]\n"
                             "    full = (size - 8) // 64 * 16\n"
                             "    for i in range(0, full, 16):\n"
                             "        s += sum(words[i:i + 16]); r += s\n"
                             "    for w in words[full:]:\n"
                             "        s += w; r += s\n"
                             "    r &= (1 << 64) - 1\n"
                             "    b[p + size - 8:p + size] = (s & 0xffffffff).to_bytes(4, 'little') + ((r ^ (r >> 32)) & 0xffffffff).to_bytes(4, 'little')\n"
                             "f.seek(0); f.write(b); f.close()\n"),
              {FilePath()});
    const TSalvageResult R = SalvageTable(*Db, Name);
    EXPECT_EQ(R.RowsKept, 50);
    EXPECT_EQ(R.KeyViolations, 2);
    ASSERT_FALSE(R.KeyViolationFile.isEmpty());
    EXPECT_EQ(QFileInfo(R.KeyViolationFile).fileName(), QStringLiteral("KEYVIOL.DB"));
    EXPECT_EQ(QFileInfo(R.KeyViolationFile).absolutePath(), QFileInfo(R.BackupFile).absolutePath());
    TDatabase Beside(&Session);
    Beside.SetDatabaseName(QStringLiteral("Beiseite"));
    Beside.SetDirectory(R.BackupFolder);
    Beside.Open();
    const std::map<QString, QString> Set = Rows(QStringLiteral("KEYVIOL.DB"), &Beside);
    EXPECT_EQ(Set.size(), 2u);
    EXPECT_TRUE(Set.count(QStringLiteral("m#00007#")));
    EXPECT_TRUE(Set.count(QStringLiteral("M#00008#")));
    EXPECT_EQ(Db->TableDefinition(Name).Indexes, Indexes());
}

TEST_F(Salvage, ATableInUseOrWithoutAnyDefinitionIsLeftAsItWas)
{
    Fill(20);
    {
        auto T = OpenTable(Name);
        try {
            SalvageTable(*Db, Name);
            FAIL() << "salvaged an open table";
        } catch (const EDatabaseError& E) {
            EXPECT_EQ(E.Kind(), TDbErrorKind::TableInUse);
        }
    }
    // Page 1 and the definition's page gone: nothing tells the fields.
    QByteArray Broken = ReadFileBytes(FilePath());
    const uint32_t MetaRoot = PageMap::RootOf(Broken, "meta");
    ASSERT_GT(MetaRoot, 1u);
    ZeroPage(Broken, MetaRoot);
    ZeroPage(Broken, 1);  // last: the page size is read from it
    WriteFileBytes(FilePath(), Broken);
    try {
        SalvageTable(*Db, Name);
        FAIL() << "salvaged without a definition";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::DamagedFile);
    }
    EXPECT_EQ(ReadFileBytes(FilePath()), Broken);
    EXPECT_FALSE(QDir(Tree.DataDir() + QStringLiteral("/_Rekonstruktion")).exists());
    // The caller's definition takes the lost one's place.
    const TFieldDefs F = Fields();
    const TIndexDefs I = Indexes();
    const TSalvageResult R = SalvageTable(*Db, Name, nullptr, &F, &I);
    EXPECT_EQ(R.RowsKept, 20);
    EXPECT_EQ(Db->TableDefinition(Name).Fields, Fields());
}

// A file copied over another table's name once came back as that table:
// its rows and fields under this name, passing every later check.
TEST_F(Salvage, AnotherTablesFileIsNeverRebuiltUnderThisName)
{
    Fill(30);
    TFieldDefs Other;
    Other.Add(QStringLiteral("Kunde"), ftInteger);
    Other.Add(QStringLiteral("Name"), ftString, 40);
    Db->CreateTable(QStringLiteral("KUNDEN.DB"), Other, TIndexDefs());
    const QString Kunden = Tree.DataDir() + QStringLiteral("/KUNDEN.DB");
    ASSERT_TRUE(QFile::remove(Kunden));
    ASSERT_TRUE(QFile::copy(FilePath(), Kunden));
    const QByteArray Copied = ReadFileBytes(Kunden);
    // With the name it was made under, and with that name lost but its
    // fields another table's.
    const QString Forget = QStringLiteral("import sqlite3, sys\n"
                                          "c = sqlite3.connect(sys.argv[1])\n"
                                          "c.execute(\"DELETE FROM meta WHERE section = 'name'\")\n"
                                          "c.commit()\n");
    for (const bool NameLost : {false, true}) {
        SCOPED_TRACE(NameLost ? "name lost" : "name recorded");
        if (NameLost) {
            RunPython(Forget, {Kunden});
            ASSERT_NE(ReadFileBytes(Kunden), Copied);
        }
        const QByteArray Before = ReadFileBytes(Kunden);
        try {
            SalvageTable(*Db, QStringLiteral("KUNDEN.DB"), nullptr, &Other);
            FAIL() << "rebuilt another table's file";
        } catch (const EDatabaseError& E) {
            const QString Message = QString::fromUtf8(E.what());
            EXPECT_TRUE(Message.startsWith(NameLost ? QStringLiteral("Die Datei KUNDEN.DB hat die Felder einer anderen Tabelle")
                                                    : QStringLiteral("Die Datei KUNDEN.DB gehört zur Tabelle RETTUNG.DB")))
                << Message.toStdString();
            EXPECT_TRUE(Message.contains(QStringLiteral("Löschen Sie die Datei"))) << Message.toStdString();
        }
        EXPECT_EQ(ReadFileBytes(Kunden), Before);
        EXPECT_FALSE(QDir(Tree.DataDir() + QStringLiteral("/_Rekonstruktion")).exists());
    }
    // Its own file with the name lost is still its own.
    RunPython(Forget, {FilePath()});
    const TFieldDefs Own = Fields();
    EXPECT_EQ(SalvageTable(*Db, Name, nullptr, &Own).RowsKept, 30);
}

// Rows on pages that are gone were once reported as none lost: the row tree's
// inner pages still tell which row ids each lost page held.
TEST_F(Salvage, RowsOnPagesCutOffAreCountedAsLost)
{
    Fill(600);
    const QByteArray Intact = ReadFileBytes(FilePath());
    const uint32_t Root = PageMap::RootOf(Intact, "data");
    const auto Cells = PageMap::Cells(Intact, Root);
    ASSERT_EQ(Cells.size(), 600u);
    const int Size = PageMap::PageSize(Intact);
    struct Case {
        const char* Name;
        qsizetype Keep;  // bytes of the file that stay
    };
    for (const Case& C : {Case{"half the file", Intact.size() / 2}, Case{"the last 1000 bytes", Intact.size() - 1000},
                          Case{"a third", Intact.size() / 3}}) {
        SCOPED_TRACE(C.Name);
        WriteFileBytes(FilePath(), Intact.left(C.Keep));
        // Rows whose cell lies wholly on a page the cut left.
        int64_t Whole = 0;
        for (const auto& Cell : Cells) {
            bool Kept = true;
            for (uint32_t P : Cell.Pages)
                Kept = Kept && qsizetype(P) * Size <= C.Keep;
            Whole += Kept ? 1 : 0;
        }
        ASSERT_LT(Whole, 600);
        const TSalvageResult R = SalvageTable(*Db, Name, nullptr, nullptr, nullptr);
        EXPECT_TRUE(R.RowsLostKnown);
        EXPECT_GT(R.RowsLost, 0);
        // The open end of the row tree is estimated at one leaf's rows.
        EXPECT_NEAR(double(R.RowsKept + R.RowsLost), 600.0, 30.0) << R.RowsKept << " kept, " << R.RowsLost << " lost";
        WriteFileBytes(FilePath(), Intact);
    }
}

}  // namespace
