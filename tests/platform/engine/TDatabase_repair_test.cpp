// What the table repair reads and does: definitions exactly as stored, the
// integrity check of a damaged file, appending rows with rejects, and index
// rebuilds that restore the same definitions.
#include "tests/platform/engine/EngineFixture.h"

#include <QFile>

namespace {

// Holds two definitions, AllTypes and Indexes, that the tests use both to create tables and as the
// expected value when the definition is read back. A field added, moved or resized here therefore
// also changes the type code string in the first test, and the rows appended by position.
class Repair : public EngineFixture {
protected:
    // Every type code and the three index option sets the schema uses.
    static TFieldDefs AllTypes()
    {
        // The order counts: a row such as {null, "a", 1, 2} fills Nummer, Kürzel, Klein and Ganz
        // and leaves the other fields out.
        TFieldDefs F;
        F.Add(QStringLiteral("Nummer"), ftAutoInc);
        F.Add(QStringLiteral("Kürzel"), ftString, 12);
        F.Add(QStringLiteral("Klein"), ftSmallint);
        F.Add(QStringLiteral("Ganz"), ftInteger);
        F.Add(QStringLiteral("Zahl"), ftFloat);
        F.Add(QStringLiteral("Betrag"), ftCurrency);
        F.Add(QStringLiteral("Ja"), ftBoolean);
        F.Add(QStringLiteral("Tag"), ftDate);
        F.Add(QStringLiteral("Zeit"), ftTime);
        F.Add(QStringLiteral("Stempel"), ftDateTime);
        F.Add(QStringLiteral("Notiz"), ftMemo, 240);
        F.Add(QStringLiteral("Daten"), ftBlob);
        F.Add(QStringLiteral("Bild"), ftGraphic);
        F.Add(QStringLiteral("Objekt"), ftParadoxOle);
        return F;
    }
    static TIndexDefs Indexes()
    {
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nummer"), ixPrimary | ixUnique);
        I.Add(QStringLiteral("Kürzel"), QStringLiteral("Kürzel;Ganz"), ixCaseInsensitive);
        I.Add(QStringLiteral("Beleg-Datum"), QStringLiteral("Tag"), ixDescending);
        // Two rows with the same Ganz collide here when their Kürzel differ only in case. The
        // batch move test gets its key violation from this index.
        I.Add(QStringLiteral(".Planung"), QStringLiteral("Ganz;Kürzel"), ixUnique | ixCaseInsensitive);
        return I;
    }
};

TEST_F(Repair, DefinitionsReadBackAsCreatedAndIndexRebuildsRestoreThem)
{
    Db->CreateTable(QStringLiteral("ALLE.DB"), AllTypes(), Indexes());
    {
        auto T = OpenTable(QStringLiteral("ALLE"));
        T->AppendRecord({QVariant(), QStringLiteral("a"), 1, 2});
        T->AppendRecord({QVariant(), QStringLiteral("b"), 1, 3});
    }
    TTableDefinition D = Db->TableDefinition(QStringLiteral("ALLE"));
    EXPECT_EQ(D.Fields, AllTypes());
    QStringList Codes;
    // The code carries the size where the type has one: ftString with 12 becomes A12, ftMemo with
    // 240 becomes M240.
    for (const TFieldDef& F : D.Fields)
        Codes << FieldTypeCode(F.DataType, F.Size);
    EXPECT_EQ(Codes.join(QLatin1Char(' ')), QStringLiteral("+ A12 S I N $ L D T DT M240 B G O"));
    EXPECT_EQ(D.Indexes, Indexes());
    EXPECT_EQ(D.TableLevel, 7);
    EXPECT_EQ(D.RecordCount, 2);

    // The primary index goes too, so the count falls to 0 and the loop below has to add all four
    // again.
    Db->DropIndexes(QStringLiteral("ALLE"));
    EXPECT_EQ(Db->TableDefinition(QStringLiteral("ALLE")).Indexes.Count(), 0);
    for (const TIndexDef& I : Indexes())
        Db->AddIndex(QStringLiteral("ALLE"), I);
    std::vector<int> Seen;
    // Only the last percentage is checked, so the steps in between may change freely.
    Db->RebuildIndexes(QStringLiteral("ALLE"), [&Seen](int Percent, const QString&, bool&) { Seen.push_back(Percent); });
    EXPECT_EQ(Seen.back(), 100);
    // Compacting comes before the definition is read again, so the checks below cover the rebuild
    // and the compaction together.
    Db->CompactTable(QStringLiteral("ALLE"));
    D = Db->TableDefinition(QStringLiteral("ALLE"));
    EXPECT_EQ(D.Indexes, Indexes());
    EXPECT_EQ(D.RecordCount, 2);
    EXPECT_EQ(Db->CheckTable(QStringLiteral("ALLE")), QStringLiteral("ok"));
}

TEST_F(Repair, TheIntegrityCheckReportsDamagedBytes)
{
    TFieldDefs F;
    F.Add(QStringLiteral("Nr"), ftInteger);
    F.Add(QStringLiteral("Text"), ftString, 200);
    TIndexDefs I;
    I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
    Db->CreateTable(QStringLiteral("DEFEKT.DB"), F, I);
    {
        // The scope ends the cursor before the file's bytes are changed from outside.
        auto T = OpenTable(QStringLiteral("DEFEKT"));
        Db->StartTransaction();
        // 300 rows of 150 characters make at least 45,000 bytes. A third of that is 15,000, so the
        // 8192 bytes overwritten below end well inside the file; a file under 12,288 bytes would
        // be too short for that loop.
        for (int i = 0; i < 300; ++i)
            T->AppendRecord({i, QString(150, QLatin1Char('x'))});
        Db->Commit();
    }
    QFile File(Tree.DataDir() + QStringLiteral("/DEFEKT.DB"));
    ASSERT_TRUE(File.open(QIODevice::ReadWrite));
    QByteArray Bytes = File.readAll();
    // Overwrite the middle of the file: pages of the index and the rows.
    for (qsizetype i = Bytes.size() / 3; i < Bytes.size() / 3 + 8192; ++i)
        Bytes[i] = static_cast<char>(0xA5);
    // readAll left the position at the end; without the seek the damaged copy would be appended
    // behind the intact bytes.
    File.seek(0);
    File.write(Bytes);
    File.close();
    QString Report;
    // Damage may show in two ways: as a report other than "ok", or as a DamagedFile error when the
    // file cannot be read at all. The handler sets a text of its own so that the check below holds
    // for both.
    try {
        Report = Db->CheckTable(QStringLiteral("DEFEKT"));
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::DamagedFile);
        Report = QStringLiteral("damaged");
    }
    EXPECT_NE(Report, QStringLiteral("ok"));
    QFile Garbage(Tree.DataDir() + QStringLiteral("/KAPUTT.DB"));
    ASSERT_TRUE(Garbage.open(QIODevice::WriteOnly));
    Garbage.write(QByteArray(4096, 'Z'));
    Garbage.close();
    // Here a report is not enough: the call must throw, and returning at all counts as a failure.
    try {
        Db->CheckTable(QStringLiteral("KAPUTT"));
        ADD_FAILURE() << "checked a file that is no table";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::DamagedFile);
    }
}

TEST_F(Repair, BatchMoveKeepsAutoincrementValuesAndReturnsKeyViolations)
{
    TFieldDefs Old;
    Old.Add(QStringLiteral("Nummer"), ftAutoInc);
    Old.Add(QStringLiteral("Kürzel"), ftString, 12);
    // Ganz is the third field here but the fourth in AllTypes, where Klein comes before it.
    Old.Add(QStringLiteral("Ganz"), ftInteger);
    Old.Add(QStringLiteral("Weg"), ftInteger);  // dropped by the new definition
    Db->CreateTable(QStringLiteral("ALT.DB"), Old, TIndexDefs());
    Db->CreateTable(QStringLiteral("NEU.DB"), AllTypes(), Indexes());
    auto Alt = OpenTable(QStringLiteral("ALT"));
    // The old table has no unique index, so "a" and "A" both go in. All four rows share Ganz 5,
    // which leaves Kürzel alone to decide a collision in the new table.
    for (const char* K : {"a", "b", "A", "c"})
        Alt->AppendRecord({QVariant(), QString::fromLatin1(K), 5, 9});
    Alt->First();
    Alt->Next();
    Alt->Delete();  // numbers 1, 3, 4 remain
    auto Neu = OpenTable(QStringLiteral("NEU"));
    // "A" repeats "a" under the case-insensitive unique index ".Planung".
    std::vector<QVariantList> Rejected = Neu->BatchMove(*Alt, bmSkipKeyViolations);
    // Rows 1 and 3 both have the key (5, "a") once case is ignored: row 1 goes in, row 3 comes
    // back, and row 4 is still moved.
    ASSERT_EQ(Rejected.size(), 1u);
    EXPECT_EQ(Rejected[0].value(1).toString(), QStringLiteral("A"));
    EXPECT_EQ(Walk(*Neu, QStringLiteral("Nummer")), (QStringList{"1", "4"}));
    // The moved rows brought their own numbers, the highest being 4. The counter must have
    // followed them; counting the two rows would give 3 instead of 5.
    Neu->AppendRecord({QVariant(), QStringLiteral("d")});
    EXPECT_EQ(Neu->FieldByName(QStringLiteral("Nummer")).AsInteger(), 5);
    EXPECT_THROW(Db->EmptyTable(QStringLiteral("NEU")), EDatabaseError);  // the cursor has it open
    Neu->EmptyTable();
    // Row 1 goes in, row 3 breaks the index and row 4 is not reached. The count of 1 shows that
    // the row moved before the error stays.
    EXPECT_THROW(Neu->BatchMove(*Alt, bmStopAtFirstError), EDatabaseError);
    EXPECT_EQ(Neu->RecordCount(), 1);
    // The failed row must not leave the cursor in the middle of an insert.
    EXPECT_EQ(Neu->State(), dsBrowse);
}

}  // namespace
