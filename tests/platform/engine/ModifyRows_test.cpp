// Changing many rows in one pass: only the rows handed over and accepted are
// written, all of them or none, while the walk reads the file in windows.
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/ModifyRows.h"
#include "tests/platform/engine/EngineFixture.h"

#include <stdexcept>

namespace {

// Exercises ModifyRows, which hands rows of a table to a callback together with the values of the
// named fields and writes back those the callback accepts by returning true. The fixture fills
// VIELE with this many rows, numbered from 0, all with Wert 1.0 and Text "alt", so a row that
// differs from this was written by a test. Changed lists such rows, and the tests compare it with
// what they expect after a success, an exception or a rollback.
constexpr int RowCount = 700;

class ModifyRowsTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftInteger);
        F.Add(QStringLiteral("Gruppe"), ftSmallint);
        F.Add(QStringLiteral("Wert"), ftFloat);
        F.Add(QStringLiteral("Text"), ftString, 10);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("VIELE"), F, I);
        auto T = OpenTable(QStringLiteral("VIELE"));
        Db->StartTransaction();
        for (int Nr = 0; Nr < RowCount; ++Nr)
            T->AppendRecord({Nr, Nr % 7, 1.0, QStringLiteral("alt")});
        Db->Commit();
    }

    // "Nr:Wert:Text" of the rows whose value or text is no longer the first one.
    QStringList Changed()
    {
        // A table of its own, so the range, filter and position of the cursor under test neither
        // hide rows here nor get disturbed.
        auto T = OpenTable(QStringLiteral("VIELE"));
        QStringList L;
        for (T->First(); !T->Eof(); T->Next())
            if (T->FieldByName(QStringLiteral("Wert")).AsFloat() != 1.0 || T->FieldByName(QStringLiteral("Text")).AsString() != QStringLiteral("alt"))
                L << QStringLiteral("%1:%2:%3").arg(T->FieldByName(QStringLiteral("Nr")).AsInteger())
                         .arg(T->FieldByName(QStringLiteral("Wert")).AsFloat())
                         .arg(T->FieldByName(QStringLiteral("Text")).AsString());
        return L;
    }
};

TEST_F(ModifyRowsTest, WritesTheAcceptedRowsOfRangeAndFilterReadingInWindows)
{
    auto T = OpenTable(QStringLiteral("VIELE"), QStringLiteral("Nr"));
    // Both ends belong to the range, which makes 550 rows. Of these the filter leaves 101, 108 and
    // so on up to 647, 79 rows in all.
    T->SetRange({100}, {649});
    T->SetFilter(QStringLiteral("Gruppe = 3"));
    T->SetFiltered(true);
    // Starts the count here, so that opening the table and setting the range are not charged to
    // ModifyRows.
    T->ResetRowsRead();
    int Handed = 0;
    // Values follows the order of the field list: 0 is Wert, 1 is Text. They arrive filled with
    // the row's present contents, and other fields are read through Row.
    const int Written = ModifyRows(*T, QStringLiteral("Wert;Text"), [&](TDataSet& Row, QVariantList& Values) {
        ++Handed;
        EXPECT_EQ(Values.size(), 2);
        EXPECT_EQ(Values.value(1).toString(), QStringLiteral("alt"));
        const int Nr = Row.FieldByName(QStringLiteral("Nr")).AsInteger();
        // Refused rows still count as handed over. The visible numbers alternate between odd and
        // even, starting with 101, so 40 are written and 39 refused.
        if (Nr % 2 == 0)
            return false;
        Values[0] = Nr * 0.5;
        Values[1] = QStringLiteral("neu");
        return true;
    });
    QStringList Expected;
    int Visible = 0;
    for (int Nr = 100; Nr <= 649; ++Nr) {
        if (Nr % 7 != 3)
            continue;
        ++Visible;
        if (Nr % 2 == 1)
            Expected << QStringLiteral("%1:%2:neu").arg(Nr).arg(Nr * 0.5);
    }
    EXPECT_EQ(Handed, Visible);
    EXPECT_EQ(Written, Expected.size());
    // The rows of the range are read about once, not a window per write.
    EXPECT_LT(T->RowsRead(), 2 * 550);
    EXPECT_EQ(Changed(), Expected);
    // The cursor stands on the range's first visible row, as written.
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 101);
    // 101 is odd and therefore among the written rows; the cursor shows the new text without being
    // opened again.
    EXPECT_EQ(T->FieldByName(QStringLiteral("Text")).AsString(), QStringLiteral("neu"));
}

// The rows are written in batches of some thousand: the failure comes after
// the first batch was written.
TEST_F(ModifyRowsTest, AFailureRollsBackEveryRowAndRaises)
{
    auto T = OpenTable(QStringLiteral("VIELE"), QStringLiteral("Nr"));
    constexpr int More = 5000;
    Db->StartTransaction();
    for (int Nr = RowCount; Nr < RowCount + More; ++Nr)
        T->AppendRecord({Nr, Nr % 7, 1.0, QStringLiteral("alt")});
    Db->Commit();
    int Handed = 0;
    EXPECT_THROW(ModifyRows(*T, QStringLiteral("Wert"),
                               [&](TDataSet&, QVariantList& Values) {
                                   // With 700 + 5000 rows the exception comes at the 5690th, ten
                                   // before the end. The count is raised before the comparison, so
                                   // the failing row is included in Handed.
                                   if (++Handed == RowCount + More - 10)
                                       throw std::runtime_error("Abbruch");
                                   Values[0] = 2.0;
                                   return true;
                               }),
                 std::runtime_error);
    EXPECT_EQ(Handed, RowCount + More - 10);
    EXPECT_TRUE(Changed().isEmpty());
    // The caller had no transaction open, so the one used for writing must have been ended as
    // well, not just its changes undone.
    EXPECT_FALSE(Db->InTransaction());
    // The cursor that did the work must not go on showing 2.0 from a row it wrote before the
    // rollback.
    EXPECT_EQ(T->FieldByName(QStringLiteral("Wert")).AsFloat(), 1.0);
}

TEST_F(ModifyRowsTest, JoinsTheCallersTransactionAndRefusesKeyFieldsAndReadOnlyTables)
{
    auto T = OpenTable(QStringLiteral("VIELE"), QStringLiteral("Nr"));
    Db->StartTransaction();
    EXPECT_EQ(ModifyRows(*T, QStringLiteral("Wert"), [](TDataSet&, QVariantList& V) { V[0] = 3.0; return true; }), RowCount);
    // The transaction belongs to the caller and is still open after a success, so the Rollback
    // below can take back all 700 rows.
    EXPECT_TRUE(Db->InTransaction());
    Db->Rollback();
    EXPECT_TRUE(Changed().isEmpty());
    // The callback accepts rows without changing a value, so the refusal comes from naming the key
    // field Nr, not from a changed key.
    EXPECT_THROW(ModifyRows(*T, QStringLiteral("Nr"), [](TDataSet&, QVariantList&) { return true; }), EDatabaseError);
    T->Close();
    T->ReadOnly = true;
    T->Open();
    EXPECT_THROW(ModifyRows(*T, QStringLiteral("Wert"), [](TDataSet&, QVariantList&) { return true; }), EDatabaseError);
    EXPECT_TRUE(Changed().isEmpty());
}

}  // namespace
