// Queries over several tables of one database: joins, parameters, field
// types taken from the tables, and the limit of attached files.
#include "tests/platform/engine/EngineFixture.h"

#include "platform/engine/TQuery.h"

#include <QFile>

namespace {

// Gives each test three bookings and two customers: bookings 1 and 3 belong to customer 10,
// booking 2 to customer 11. The expected rows and counts below rest on this data.
class Queries : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs B;
        B.Add(QStringLiteral("Buchungs-Nr"), ftInteger);
        B.Add(QStringLiteral("Kunde"), ftInteger);
        B.Add(QStringLiteral("Datum"), ftDate);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Buchungs-Nr"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("BELEG.DB"), B, I);
        TFieldDefs K;
        K.Add(QStringLiteral("Nummer"), ftInteger);
        K.Add(QStringLiteral("Name"), ftString, 30);
        TIndexDefs KI;
        KI.Add(QString(), QStringLiteral("Nummer"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("Kunde.db"), K, KI);
        auto Beleg = OpenTable(QStringLiteral("BELEG"));
        Beleg->AppendRecord({1, 10, QStringLiteral("02.01.2024")});
        Beleg->AppendRecord({2, 11, QStringLiteral("03.01.2024")});
        Beleg->AppendRecord({3, 10, QStringLiteral("04.01.2024")});
        auto Kunde = OpenTable(QStringLiteral("KUNDE"));
        Kunde->AppendRecord({10, QStringLiteral("Zahnarzt Huber")});
        Kunde->AppendRecord({11, QStringLiteral("Praxis Maier")});
    }
};

TEST_F(Queries, AJoinOfTwoTablesWithAParameterGivesTypedReadOnlyRows)
{
    TQuery Q(&Session);
    Q.SetDatabaseName(QStringLiteral("Daruze"));
    // The statement names one table with its extension and the other without it and in different
    // case from its file, so both spellings have to resolve. The doubled quote in 'x''y' is SQL
    // for a single one and must survive the rewriting of names and parameters.
    Q.SQL << QStringLiteral("SELECT b.\"Buchungs-Nr\", b.Datum, \"KUNDE\".Name, 'x''y' AS Text")
          << QStringLiteral("FROM \"BELEG.DB\" b JOIN \"KUNDE\" ON \"KUNDE\".Nummer = b.Kunde")
          << QStringLiteral("WHERE b.Kunde = :Kunde ORDER BY b.\"Buchungs-Nr\" DESC");
    Q.SetParam(QStringLiteral("Kunde"), 10);
    Q.Open();
    // Customer 10 has bookings 1 and 3, and the descending order puts 3 first.
    EXPECT_EQ(Walk(Q, QStringLiteral("Buchungs-Nr")), (QStringList{"3", "1"}));
    Q.First();
    // The date type has to come from the definition of BELEG, carried through the join to the
    // result column.
    EXPECT_EQ(Q.FieldByName(QStringLiteral("Datum")).DataType(), ftDate);
    EXPECT_EQ(Q.FieldByName(QStringLiteral("Datum")).AsString(), QStringLiteral("04.01.2024"));
    EXPECT_EQ(Q.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Zahnarzt Huber"));
    EXPECT_EQ(Q.FieldByName(QStringLiteral("Text")).AsString(), QStringLiteral("x'y"));
    EXPECT_EQ(Q.RecordCount(), 2);
    EXPECT_FALSE(Q.CanModify());
    EXPECT_THROW(Q.Edit(), EDatabaseError);
    EXPECT_TRUE(Q.Locate(QStringLiteral("Buchungs-Nr"), 1, 0));
    // Booking 1 is the second row because of the descending order.
    EXPECT_EQ(Q.RecNo(), 2);
}

TEST_F(Queries, AQueryMustReadAndMayNameAtMostElevenTables)
{
    TFieldDefs F;
    F.Add(QStringLiteral("Nr"), ftInteger);
    QStringList Names;
    for (int i = 1; i <= 12; ++i) {
        Names << QStringLiteral("T%1").arg(i);
        Db->CreateTable(Names.last(), F, TIndexDefs());
    }
    TQuery Q(&Session);
    Q.SetDatabaseName(QStringLiteral("Daruze"));
    // The separator closes one quoted name and opens the next, giving "T1", "T2" and so on; the
    // outer quotes complete the first and the last name.
    Q.SQL << QStringLiteral("SELECT * FROM \"") + Names.join(QStringLiteral("\", \"")) + QLatin1Char('"');
    try {
        Q.Open();
        FAIL() << "twelve tables opened";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::TooManyTables);
    }
    // Dropping T12 leaves eleven tables, the largest number that still has to open.
    Names.removeLast();
    // Assigning replaces the whole statement, where << would add another line to the old one.
    Q.SQL = QStringList{QStringLiteral("SELECT * FROM \"") + Names.join(QStringLiteral("\", \"")) + QLatin1Char('"')};
    EXPECT_NO_THROW(Q.Open());
    Q.Close();
    Q.SQL = QStringList{QStringLiteral("DELETE FROM \"BELEG\"")};
    EXPECT_THROW(Q.Open(), EDatabaseError);
    // A statement that begins as a SELECT must not carry a second, writing one behind it.
    Q.SQL = QStringList{QStringLiteral("SELECT 1 FROM \"BELEG\"; DELETE FROM \"BELEG\"")};
    EXPECT_THROW(Q.Open(), EDatabaseError);
    // The three rows from SetUp are still there, so neither DELETE ran before its error was
    // raised.
    EXPECT_EQ(OpenTable(QStringLiteral("BELEG"))->RecordCount(), 3);
}

// The peak resident memory since the mark, in bytes; -1 where the system
// cannot reset the mark.
class PeakMemory {
public:
    PeakMemory()
    {
        QFile Reset(QStringLiteral("/proc/self/clear_refs"));
        // On Linux, writing 5 to this file resets the peak resident size to the current one. Where
        // the file cannot be opened, nothing is written and Ok stays false, which Growth reports
        // as -1.
        Ok = Reset.open(QIODevice::WriteOnly) && Reset.write("5") == 1;
        Start = Read("VmRSS:");
    }
    // Subtracts the resident size at construction, so memory the process already held does not
    // count.
    qint64 Growth() const { return Ok ? Read("VmHWM:") - Start : -1; }

private:
    // Takes the first number after the key and converts it from kB: "VmRSS: 1234 kB" gives 1234 *
    // 1024 = 1263616. A missing file or key yields 0.
    static qint64 Read(const char* Key)
    {
        QFile Status(QStringLiteral("/proc/self/status"));
        if (!Status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& Line : Status.readAll().split('\n'))
            if (Line.startsWith(Key))
                return Line.mid(static_cast<int>(qstrlen(Key))).trimmed().split(' ').value(0).toLongLong() * 1024;
        return 0;
    }
    bool Ok = false;
    qint64 Start = 0;
};

TEST_F(Queries, AWalkThrough200000ResultRowsKeepsMemoryBoundedAndEveryRowInPlace)
{
    constexpr int Rows = 200000;
    TQuery Q(&Session);
    // The recursive part counts from 1 to 200000 and the WHERE clause keeps a single customer, so
    // there is one row per number. Text is the 14 characters of the name plus the number padded to
    // 240 digits, 254 in all.
    Q.SetDatabaseName(QStringLiteral("Daruze"));
    // 200,000 rows of some 250 bytes: some 50 MB if the result were held whole.
    Q.SQL << QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)").arg(Rows)
          << QStringLiteral("SELECT n.i AS Nr, k.Name || printf('%.240d', n.i) AS Text")
          << QStringLiteral("FROM \"KUNDE\" k, n WHERE k.Nummer = 10 ORDER BY n.i");
    // Created before Open, so memory taken while opening the query counts as well.
    PeakMemory Peak;
    Q.Open();
    // The references are fetched once and read after every move, so they have to follow the cursor
    // through the walk and the jumps further down.
    TField& Nr = Q.FieldByName(QStringLiteral("Nr"));
    TField& Text = Q.FieldByName(QStringLiteral("Text"));
    int Expected = 1;
    for (Q.First(); !Q.Eof(); Q.Next()) {
        // Stops at the first row out of place, which leaves its number in Expected for the failure
        // message. A complete walk ends at 200001.
        if (Nr.AsInteger() != Expected || !Text.AsString().endsWith(QString::number(Expected)))
            break;
        ++Expected;
    }
    EXPECT_EQ(Expected, Rows + 1);
    const qint64 Growth = Peak.Growth();
    // A negative value means the peak could not be measured; the memory limit is then skipped,
    // while the row checks still count.
    if (Growth >= 0) {
        // The limit of 16 MB is about a third of the full result, so holding all rows at once
        // would exceed it.
        EXPECT_LT(Growth, 16 * 1024 * 1024);
    }
    EXPECT_EQ(Q.RecordCount(), Rows);
    // Back across windows and to any row by number.
    Q.Last();
    EXPECT_EQ(Q.RecNo(), Rows);
    for (int i = 0; i < 300; ++i)
        Q.Prior();
    // 300 steps back from row 200000 lead to 199700, and Nr equals the row number throughout.
    EXPECT_EQ(Nr.AsInteger(), Rows - 300);
    Q.SetRecNo(1000);
    EXPECT_EQ(Nr.AsInteger(), 1000);
    EXPECT_TRUE(Q.Locate(QStringLiteral("Nr"), 150000, 0));
    EXPECT_EQ(Q.RecNo(), 150000);
    // Checks the whole text after the jump: the name, then 234 zeros and the six digits of 150000.
    EXPECT_EQ(Text.AsString(), QStringLiteral("Zahnarzt Huber") + QString::number(150000).rightJustified(240, QLatin1Char('0')));
}

}  // namespace
