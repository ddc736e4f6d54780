// A walk's windows ask the file only for the fields the walk reads; a field
// it starts to read halfway, an edit, a delete, a walk backwards and a row
// another station changed meanwhile must still show every value as the file
// holds it.
#include "tests/platform/engine/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int Rows = 1500;  // several windows of a walk

class Columns : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftInteger);
        F.Add(QStringLiteral("Name"), ftString, 20);
        F.Add(QStringLiteral("Betrag"), ftFloat);
        F.Add(QStringLiteral("Datum"), ftDate);
        F.Add(QStringLiteral("Notiz"), ftString, 30);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("ZEILEN.DB"), F, I);
        auto T = OpenTable(QStringLiteral("ZEILEN"));
        Db->StartTransaction();
        for (int N = 1; N <= Rows; ++N)
            T->AppendRecord({N, Name(N), N * 0.5, Tag(N), N % 7 == 0 ? QVariant() : QVariant(QStringLiteral("N%1").arg(N))});
        Db->Commit();
    }

    static QString Name(int N) { return QStringLiteral("Zeile %1").arg(N); }
    static TDateTime Tag(int N) { return 40000.0 + N; }

    // Every field of the current row against what was written for its number.
    static void ExpectRow(TTable& T, int N)
    {
        SCOPED_TRACE(N);
        EXPECT_EQ(T.FieldByName(QStringLiteral("Nr")).AsInteger(), N);
        EXPECT_EQ(T.FieldByName(QStringLiteral("Name")).AsString(), Name(N));
        EXPECT_DOUBLE_EQ(T.FieldByName(QStringLiteral("Betrag")).AsFloat(), N * 0.5);
        EXPECT_DOUBLE_EQ(T.FieldByName(QStringLiteral("Datum")).AsDateTime(), Tag(N));
        EXPECT_EQ(T.FieldByName(QStringLiteral("Notiz")).IsNull(), N % 7 == 0);
        if (N % 7 != 0) {
            EXPECT_EQ(T.FieldByName(QStringLiteral("Notiz")).AsString(), QStringLiteral("N%1").arg(N));
        }
    }
};

// Rows reached without reading a field, then read whole; a walk that reads
// one field and takes up a second one halfway through a window.
TEST_F(Columns, FieldsReadAfterAWalkThatReadNoneOrFewerShowTheFilesValues)
{
    auto T = OpenTable(QStringLiteral("ZEILEN"));
    int N = 1;
    for (T->First(); !T->Eof() && N < 900; T->Next())
        ++N;
    ExpectRow(*T, 900);
    T->Next();
    ExpectRow(*T, 901);

    T->First();
    for (N = 1; !T->Eof(); T->Next(), ++N) {
        ASSERT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), N);
        if (N >= 1000) {
            ASSERT_EQ(T->FieldByName(QStringLiteral("Name")).AsString(), Name(N));
        }
        if (N == 1200 || N == Rows)
            ExpectRow(*T, N);
    }
    EXPECT_EQ(N, Rows + 1);

    // Backwards, reading nothing, then everything.
    for (T->Last(), N = Rows; N > 300; T->Prior())
        --N;
    ExpectRow(*T, 300);
}

// An edit and a delete on a row a field-less walk reached keep and check
// every field the row had.
TEST_F(Columns, AnEditAndADeleteOnARowAFieldlessWalkReachedKeepEveryOtherField)
{
    auto T = OpenTable(QStringLiteral("ZEILEN"));
    T->First();
    for (int N = 1; N < 1100; ++N)
        T->Next();
    T->Edit();
    T->FieldByName(QStringLiteral("Betrag")).SetAsFloat(12.25);
    T->Post();
    for (int N = 1100; N < 1300; ++N)
        T->Next();
    T->Delete();

    auto Check = OpenTable(QStringLiteral("ZEILEN"));
    ASSERT_TRUE(Check->FindKey({1100}));
    EXPECT_EQ(Check->FieldByName(QStringLiteral("Name")).AsString(), Name(1100));
    EXPECT_DOUBLE_EQ(Check->FieldByName(QStringLiteral("Betrag")).AsFloat(), 12.25);
    EXPECT_DOUBLE_EQ(Check->FieldByName(QStringLiteral("Datum")).AsDateTime(), Tag(1100));
    EXPECT_EQ(Check->FieldByName(QStringLiteral("Notiz")).AsString(), QStringLiteral("N1100"));
    EXPECT_FALSE(Check->FindKey({1300}));
    EXPECT_EQ(Check->RecordCount(), Rows - 1);
}

// A field the window left out is read when asked for: a change another
// station committed after the window was read shows there, as it shows at
// the next move's check.
TEST_F(Columns, AFieldTheWindowLeftOutShowsAnotherStationsChangeMadeSince)
{
    auto T = OpenTable(QStringLiteral("ZEILEN"));
    T->First();
    for (int N = 1; N < 1000; ++N)
        T->Next();
    ASSERT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 1000);

    ChildDatabase Other(Tree.DataDir());
    auto Fremd = ChildTable(Other.Session, QStringLiteral("ZEILEN"));
    ASSERT_TRUE(Fremd->FindKey({1000}));
    Fremd->Edit();
    Fremd->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("geändert"));
    Fremd->Post();

    EXPECT_EQ(T->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("geändert"));
    T->Next();
    ExpectRow(*T, 1001);
}

}  // namespace
