// Tables an old installation left as Paradox files: written here with
// pxlib's own writer, taken over into engine tables with every value, their
// originals kept in ParadoxAlt, and then upgraded like any old table.
#include "tests/repair/UpgradeFixture.h"

#include "platform/engine/TField.h"
#include "platform/engine/paradox/ParadoxImport.h"
#include "repair/ParadoxTakeover.h"
#include "tests/support/ParadoxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using PF = TParadoxFixtureField;

// Checks the way from a Paradox file to an engine table of the same name. A test writes files into
// the data folder from a TParadoxFixture, calls TakeOver, and then looks at three places: the
// engine's table, the data folder, and the folder that keeps the originals. DataFile and KeptFile
// give the path of one name in each folder, so a file can be checked as moved or as left in place.
class ParadoxTakeover : public UpgradeTest {
protected:
    QString DataFile(const QString& Name) const { return Tree.DataDir() + QLatin1Char('/') + Name; }
    QString KeptFile(const QString& Name) const
    {
        return Tree.DataDir() + QLatin1Char('/') + TParadoxTakeover::KeepFolderName() + QLatin1Char('/') + Name;
    }
    // Every call makes a new take-over object, so a result speaks of that one run only, also when
    // a test calls it twice.
    TParadoxTakeoverResult TakeOver()
    {
        TParadoxTakeover Takeover(Db);
        return Takeover.TakeOverFolder(Tree.DataDir());
    }
};

// Makes bytes whose value depends on their position, so a lost, shifted or swapped piece shows up.
// Each byte is 7 more than the one before and wraps at 8 bits: seed 'c' gives 99, 106, 113. All
// 256 values come up before the row repeats, so the 6000-byte blob also contains zero bytes.
QByteArray Pattern(int Size, char Seed)
{
    QByteArray B(Size, '\0');
    for (int i = 0; i < Size; ++i)
        B[i] = static_cast<char>(Seed + i * 7);
    return B;
}

// Every kind of field the schema uses at the levels an old installation
// wrote; level 4 knows no long integers, Booleans, times or counters. The
// counter's values have gaps of deleted rows; at level 7 the header's
// counter stands above them, rows at the end having been deleted.
TParadoxFixture Fixture(int Level)
{
    TParadoxFixture T;
    T.Level = Level;
    // Makes the first field, Nr, the key; the take-over test expects exactly this field in the
    // primary index.
    T.PrimaryKeys = 1;
    // The size of 20 leaves room in the record for a short memo such as "kurz", while the long
    // memo and the 6000-byte blob need the blob file. Both ways of storing are read that way.
    T.Fields = {{"Nr", PF::Short}, {"Name", PF::Alpha, 30}, {"Datum", PF::Date}, {"Betrag", PF::Number},
                {"Preis", PF::Currency}, {"Notiz", PF::Memo, 20}, {"Bild", PF::Graphic, 20}, {"Daten", PF::Blob, 20}};
    if (Level >= 5)
        T.Fields.insert(T.Fields.end(), {{"Anzahl", PF::Long}, {"Erledigt", PF::Logical}, {"Uhrzeit", PF::Time},
                                         {"Zeitpunkt", PF::Timestamp}, {"Nummer", PF::AutoInc}});
    // Level 7 gets 20, well above the highest value 12 in the rows; level 5 gets 0, below them;
    // level 4 gets -1, as it has no counter field. The first two make the next number come from
    // different sources.
    T.AutoIncCounter = Level >= 7 ? 20 : Level >= 5 ? 0 : -1;
    // The dash is replaced by a plain hyphen, which leaves the umlauts as the only characters
    // outside ASCII. The whole text has 325 characters, far more than the field holds.
    const QString LongMemo = QStringLiteral("Brücke über Zähne 11–13: ").replace(QStringLiteral("–"), QStringLiteral("-")) +
                             QString(300, QLatin1Char('x'));
    // Values follow the order of T.Fields. The third row is empty except for its key, to show that
    // nulls stay nulls in each kind of field.
    T.Rows = {
        {1, QStringLiteral("Müller, Jürgen"), QDate(1998, 12, 31), 1234.5, 19.99, QStringLiteral("kurz"),
         Pattern(50, 'a'), Pattern(6000, 'b')},
        {2, QStringLiteral("Öztürk & Söhne ß"), QDate(2001, 2, 28), -0.25, 0.0, LongMemo, QVariant(), Pattern(3, 'c')},
        {3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
    };
    if (Level >= 5) {
        // These values must stay in the order of the fields added above, because rows and fields
        // are paired by position only.
        T.Rows[0].insert(T.Rows[0].end(),
                         {100000, true, QTime(8, 15, 30), QDateTime(QDate(2002, 3, 4), QTime(17, 45, 1)), 5});
        T.Rows[1].insert(T.Rows[1].end(),
                         {-7, false, QTime(0, 0, 1), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), 12});
        // The last row's counter, 9, is lower than the 12 before it, so a next number taken from
        // the last row would be found out.
        T.Rows[2].insert(T.Rows[2].end(), {QVariant(), QVariant(), QVariant(), QVariant(), 9});
    }
    return T;
}

// What a value reads back as from the engine, for the comparison.
QString Expected(const PF& Field, const QVariant& V)
{
    // Null gets a mark of its own, so a null that comes back as 0 or as an empty text is reported
    // as a difference. Actual uses the same mark.
    if (!V.isValid() || V.isNull())
        return QStringLiteral("~");
    switch (Field.Type) {
    case PF::Date: return V.toDate().toString(Qt::ISODate);
    case PF::Time: return V.toTime().toString(QStringLiteral("HH:mm:ss"));
    case PF::Timestamp: return V.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case PF::Number:
    case PF::Currency: return QString::number(V.toDouble());
    case PF::Logical: return V.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case PF::Blob:
    // Hexadecimal keeps every byte, zeros included, and leaves a readable text when a comparison
    // fails.
    case PF::Graphic: return QString::fromLatin1(V.toByteArray().toHex());
    default: return V.toString();
    }
}

// The counterpart of Expected for a field read from the engine. Both must format each kind alike,
// so a change to one needs the same change in the other.
QString Actual(const PF& Field, const TField& F)
{
    if (F.IsNull())
        return QStringLiteral("~");
    const QVariant V = F.Value();
    switch (Field.Type) {
    // The engine's dates and times are read as date-times here, while the fixture holds plain
    // dates and times; only the part the field means is compared.
    case PF::Date: return V.toDateTime().date().toString(Qt::ISODate);
    case PF::Time: return V.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    case PF::Timestamp: return V.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case PF::Number:
    case PF::Currency: return QString::number(V.toDouble());
    case PF::Logical: return V.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case PF::Blob:
    case PF::Graphic: return QString::fromLatin1(V.toByteArray().toHex());
    default: return V.toString();
    }
}

TEST_F(ParadoxTakeover, TablesOfLevelsFourFiveAndSevenAreTakenOverWithEveryValue)
{
    for (int Level : {4, 5, 7})
        WriteParadoxTable(DataFile(QStringLiteral("ALT%1.DB").arg(Level)), Fixture(Level));
    // The blob file has to exist beforehand, or its absence from the data folder after the
    // take-over would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(DataFile(QStringLiteral("ALT7.MB"))));
    EXPECT_TRUE(Paradox::IsParadoxTable(DataFile(QStringLiteral("ALT5.DB"))));
    // An engine table has the same .DB ending, so the ending alone cannot decide what is a Paradox
    // table.
    EXPECT_FALSE(Paradox::IsParadoxTable(DataFile(QStringLiteral("ARTIKEL.DB"))));

    const TParadoxTakeoverResult R = TakeOver();
    EXPECT_EQ(R.TakenOver, (QStringList{"ALT4.DB", "ALT5.DB", "ALT7.DB"}));
    EXPECT_TRUE(R.Failed.isEmpty()) << R.Messages.join("\n").toStdString();

    for (int Level : {4, 5, 7}) {
        const TParadoxFixture Given = Fixture(Level);
        const QString Name = QStringLiteral("ALT%1.DB").arg(Level);
        EXPECT_TRUE(QFileInfo::exists(KeptFile(Name))) << Level;
        EXPECT_TRUE(QFileInfo::exists(KeptFile(QStringLiteral("ALT%1.MB").arg(Level)))) << Level;
        // The blob file was found in the keep folder just above; its absence here shows that it
        // was moved and not copied.
        EXPECT_FALSE(QFileInfo::exists(DataFile(QStringLiteral("ALT%1.MB").arg(Level)))) << Level;
        ASSERT_TRUE(Db.TableExists(Name)) << Level;
        const TTableDefinition Def = Db.TableDefinition(Name);
        EXPECT_EQ(Def.TableLevel, Level);
        ASSERT_EQ(Def.Fields.Count(), static_cast<int>(Given.Fields.size()));
        // Positions follow the fixture: 1 is Name, 5 is Notiz.
        EXPECT_EQ(Def.Fields[1].DataType, ftString);
        EXPECT_EQ(Def.Fields[1].Size, 30);
        EXPECT_EQ(Def.Fields[5].DataType, ftMemo);
        ASSERT_EQ(Def.Indexes.Count(), 1);
        EXPECT_EQ(Def.Indexes[0].Fields, QStringLiteral("Nr"));
        EXPECT_TRUE(Def.Indexes[0].Options & ixPrimary);

        TTable T(&Session);
        T.SetDatabaseName(Db.DatabaseName());
        T.SetTableName(Name);
        T.Open();
        // The loop below uses the row number as an index into the fixture's three rows, so a wrong
        // count has to stop the test here.
        ASSERT_EQ(T.RecordCount(), 3) << Level;
        int Row = 0;
        for (T.First(); !T.Eof(); T.Next(), ++Row)
            for (size_t i = 0; i < Given.Fields.size(); ++i)
                EXPECT_EQ(Actual(Given.Fields[i], T.Fields(static_cast<int>(i))),
                          Expected(Given.Fields[i], Given.Rows[static_cast<size_t>(Row)][i]))
                    << "level " << Level << " row " << Row << " field " << Given.Fields[i].Name.toStdString();
        // Level 4 has no counter field, so what follows does not apply to it.
        if (Level < 5)
            continue;
        // The next row counts on above the old table's counter and above
        // every value it holds.
        EXPECT_EQ(Def.Fields[12].DataType, ftAutoInc);
        // Only the first field, Nr, is given; Nummer has to be filled by the engine.
        T.AppendRecord({4});
        // At level 7 the counter 20 wins and gives 21. At level 5 the counter is 0, so the highest
        // value held, 12, decides and gives 13.
        EXPECT_EQ(T.FieldByName(QStringLiteral("Nummer")).AsInteger(), Level >= 7 ? 21 : 13) << Level;
        EXPECT_TRUE(T.FieldByName(QStringLiteral("Nummer")).ReadOnly()) << "a user may change the counter";
    }
    // A second run finds nothing more to take over.
    EXPECT_TRUE(TakeOver().TakenOver.isEmpty());
}

// A table taken over keeps its old level and layout; the check then brings
// it to the schema with its rows.
TEST_F(ParadoxTakeover, ATakenOverTableIsThenUpgradedToTheSchema)
{
    TFieldDefs F;
    TIndexDefs I;
    Schema(QStringLiteral("TERDEFS.DB"), F, I);
    TParadoxFixture Old;
    Old.Level = 5;
    Old.PrimaryKeys = 1;
    Old.CodePage = 0;  // the header names none: 1252
    for (const TFieldDef& D : F) {
        if (D.DataType == ftString)
            Old.Fields.push_back({D.Name, PF::Alpha, D.Size});
        else if (D.DataType == ftInteger)
            Old.Fields.push_back({D.Name, PF::Long});
        else if (D.DataType == ftSmallint)
            Old.Fields.push_back({D.Name, PF::Short});
    }
    // A field of another type would be skipped silently by the loop above; equal counts prove that
    // none was.
    ASSERT_EQ(static_cast<int>(Old.Fields.size()), F.Count()) << "TERDEFS.DB holds other kinds of fields";
    // The old table lacks the last field.
    Old.Fields.pop_back();
    const QString Text = QStringLiteral("Einprobe Ä");
    for (int i = 0; i < 3; ++i) {
        std::vector<QVariant> Row;
        // Texts get the row number at their end and numbers are the row number itself, so row 0
        // has "Einprobe Ä0" and 0. The umlaut comes through only if the default code page is
        // right.
        for (const PF& Field : Old.Fields)
            Row.push_back(Field.Type == PF::Alpha ? QVariant(Text + QString::number(i)) : QVariant(i));
        Old.Rows.push_back(Row);
    }
    // The schema's own table has to go first, because the Paradox file takes its name.
    Db.DeleteTable(QStringLiteral("TERDEFS.DB"));
    WriteParadoxTable(DataFile(QStringLiteral("TERDEFS.DB")), Old);
    ASSERT_EQ(TakeOver().TakenOver, QStringList{"TERDEFS.DB"});
    // The take-over alone does not lift the level; that is left to the upgrade that follows.
    EXPECT_EQ(Db.TableDefinition(QStringLiteral("TERDEFS.DB")).TableLevel, 5);

    UpgradeToSchema(QStringLiteral("TERDEFS.DB"));
    const TTableDefinition After = Db.TableDefinition(QStringLiteral("TERDEFS.DB"));
    EXPECT_EQ(After.Fields, F);
    EXPECT_EQ(After.Indexes, I);
    EXPECT_EQ(After.RecordCount, 3);
    // Exactly the field removed from the old layout is reported as new, so the others were
    // recognised as already there.
    EXPECT_EQ(Up->NewFields, QStringList{F[F.Count() - 1].Name});
    TTable T(&Session);
    T.SetDatabaseName(Db.DatabaseName());
    T.SetTableName(QStringLiteral("TERDEFS.DB"));
    T.Open();
    T.First();
    EXPECT_EQ(T.FieldByName(Old.Fields[0].Name).AsInteger(), 0);
}

TEST_F(ParadoxTakeover, ADamagedParadoxTableIsReportedAndLeftInPlace)
{
    WriteParadoxTable(DataFile(QStringLiteral("GUT.DB")), Fixture(7));
    WriteParadoxTable(DataFile(QStringLiteral("BLOBWEG.DB")), Fixture(7));
    WriteParadoxTable(DataFile(QStringLiteral("KURZ.DB")), Fixture(5));
    // The blob file lost its second half; the other table its data block.
    {
        QFile Mb(DataFile(QStringLiteral("BLOBWEG.MB")));
        ASSERT_TRUE(Mb.resize(4096));
        QFile Db5(DataFile(QStringLiteral("KURZ.DB")));
        ASSERT_TRUE(Db5.open(QIODevice::ReadOnly));
        // The header's size is a 16-bit number at offset 2, low byte first: bytes 0 and 8 give
        // 2048. Peeking does not move the read position, so both calls see the same four bytes.
        const qint64 HeaderSize = static_cast<unsigned char>(Db5.peek(4).at(2)) |
                                  static_cast<unsigned char>(Db5.peek(4).at(3)) << 8;
        Db5.close();
        // The header stays whole and ten bytes remain behind it, so the file still looks like a
        // Paradox table and the damage shows only when the rows are read.
        ASSERT_TRUE(Db5.resize(HeaderSize + 10));
    }
    const TParadoxTakeoverResult R = TakeOver();
    EXPECT_EQ(R.TakenOver, QStringList{"GUT.DB"});
    EXPECT_EQ(R.Failed, (QStringList{"BLOBWEG.DB", "KURZ.DB"}));
    ASSERT_EQ(R.Messages.size(), 2);
    EXPECT_TRUE(R.Messages[0].startsWith(QStringLiteral("Die Paradox-Tabelle <BLOBWEG.DB> konnte nicht übernommen werden")));
    // A refused table keeps all its files together in the data folder; moving only some of them
    // would tear table and blobs apart.
    for (const char* Name : {"BLOBWEG.DB", "BLOBWEG.MB", "KURZ.DB", "KURZ.MB"}) {
        EXPECT_TRUE(QFileInfo::exists(DataFile(QString::fromLatin1(Name)))) << Name;
        EXPECT_FALSE(QFileInfo::exists(KeptFile(QString::fromLatin1(Name)))) << Name;
    }
    // The original still stands under its name, so no half-filled engine table has taken its
    // place.
    EXPECT_TRUE(Paradox::IsParadoxTable(DataFile(QStringLiteral("BLOBWEG.DB"))));
    // The scratch table must be gone after a success as well as after a refusal.
    for (const char* Name : {"PdxImport_BLOBWEG.DB", "PdxImport_KURZ.DB", "PdxImport_GUT.DB"})
        EXPECT_FALSE(Db.TableExists(QString::fromLatin1(Name))) << Name;
}

// Every engine step on a scratch table leaves its lock file; they piled up
// in the data folder, one per table taken over or refused.
TEST_F(ParadoxTakeover, NoLockFileOfAScratchTableStaysBehind)
{
    WriteParadoxTable(DataFile(QStringLiteral("GUT.DB")), Fixture(7));
    WriteParadoxTable(DataFile(QStringLiteral("KURZ.DB")), Fixture(5));
    // Cutting the blob file makes this table fail, so one run goes through both the successful and
    // the refused path.
    ASSERT_TRUE(QFile::resize(DataFile(QStringLiteral("KURZ.MB")), 100));
    // One an earlier take-over left.
    WriteFileBytes(DataFile(QStringLiteral("PdxImport_FRUEHER.DB.lck")), QByteArray());
    const TParadoxTakeoverResult R = TakeOver();
    EXPECT_EQ(R.TakenOver, QStringList{"GUT.DB"});
    EXPECT_EQ(R.Failed, QStringList{"KURZ.DB"});
    // The pattern covers scratch tables and lock files alike, also the one from the earlier run,
    // whose table is not part of this one.
    EXPECT_EQ(QDir(Tree.DataDir()).entryList({QStringLiteral("PdxImport_*")}, QDir::Files), QStringList());
}

// pxlib reads the records of a protected table without its password; a
// protected table whose blobs lie in its blob file is reported instead.
TEST_F(ParadoxTakeover, AProtectedTableIsReadUnlessItsBlobsLieInItsBlobFile)
{
    TParadoxFixture Plain;
    Plain.Password = QStringLiteral("geheim");
    Plain.PrimaryKeys = 1;
    Plain.Fields = {{"Nr", PF::Long}, {"Name", PF::Alpha, 20}, {"Notiz", PF::Memo, 30}};
    Plain.Rows = {{1, QStringLiteral("Zahnärztin"), QStringLiteral("passt ins Feld")}, {2, QVariant(), QVariant()}};
    WriteParadoxTable(DataFile(QStringLiteral("GESCHUETZT.DB")), Plain);
    // Differs from Plain in a single value: 200 characters in a memo field of 30 do not fit into
    // the record, whereas "passt ins Feld" does. The blob file is thus the only reason for the
    // refusal.
    TParadoxFixture WithBlob = Plain;
    WithBlob.Rows[1][2] = QString(200, QLatin1Char('m'));
    WriteParadoxTable(DataFile(QStringLiteral("MITBLOB.DB")), WithBlob);

    const TParadoxTakeoverResult R = TakeOver();
    EXPECT_EQ(R.TakenOver, QStringList{"GESCHUETZT.DB"});
    EXPECT_EQ(R.Failed, QStringList{"MITBLOB.DB"});
    // Values joins the fields of a row with "|" and writes a null as "~".
    EXPECT_EQ(Values(QStringLiteral("GESCHUETZT.DB"), {"Nr", "Name", "Notiz"}),
              (QStringList{"1|Zahnärztin|passt ins Feld", "2|~|~"}));
    EXPECT_TRUE(QFileInfo::exists(DataFile(QStringLiteral("MITBLOB.DB"))));
}

TEST_F(ParadoxTakeover, CompanionFilesOfAnyCaseGoAlong)
{
    WriteParadoxTable(DataFile(QStringLiteral("Kunden.db")), Fixture(7));
    // The last two are no companions: KUNDENX.PX belongs to another base name, and .txt is no
    // ending of a Paradox table. The .MB file comes from the writer.
    for (const char* Name : {"Kunden.px", "KUNDEN.X02", "kunden.Y02", "Kunden.VAL", "KUNDEN.TV", "KUNDENX.PX", "Kunden.txt"}) {
        QFile F(DataFile(QString::fromLatin1(Name)));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    }
    // Asked for before the take-over, while the files still lie beside the table.
    const QStringList Companions = Paradox::CompanionFiles(DataFile(QStringLiteral("Kunden.db")));
    QStringList Names;
    for (const QString& C : Companions)
        Names << QFileInfo(C).fileName();
    // Puts the names into a fixed order, whatever order the folder lists them in, and without
    // regard to their mixed case.
    Names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(Names, (QStringList{"Kunden.MB", "Kunden.px", "KUNDEN.TV", "Kunden.VAL", "KUNDEN.X02", "kunden.Y02"}));
    ASSERT_EQ(TakeOver().TakenOver, QStringList{"Kunden.db"});
    for (const QString& N : Names)
        EXPECT_TRUE(QFileInfo::exists(KeptFile(N))) << N.toStdString();
    EXPECT_TRUE(QFileInfo::exists(DataFile(QStringLiteral("KUNDENX.PX"))));
    EXPECT_TRUE(QFileInfo::exists(DataFile(QStringLiteral("Kunden.txt"))));
    // The new table keeps the spelling of the file, lower-case ending included.
    EXPECT_TRUE(Db.TableExists(QStringLiteral("Kunden.db")));
}

}  // namespace
