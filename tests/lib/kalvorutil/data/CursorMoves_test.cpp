// Every way a data set changes its current row reaches what is bound to it:
// a data-aware edit shows the new row, the grid stands on it and shows the
// rows the data set now holds, and the data source's change handler runs.
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"

#include "tests/lib/kalvorutil/data/DataControlsFixture.h"

#include <QTest>

#include <functional>

namespace {

class CursorMoves : public DataControlsFixture {
public:
    void SetUp() override
    {
        DataControlsFixture::SetUp();
        // "Konto 1", "Konto 10", "Konto 11", ... "Konto 19", "Konto 2", "Konto 20", ...
        Table->Close();
        Table->AddIndex(QStringLiteral("ByName"), QStringLiteral("Name"), ixCaseInsensitive);
        Table->Open();
        Edit.SetDataSource(&Source);
        Edit.SetDataField(QStringLiteral("Name"));
        View.SetSelected({QStringLiteral("Nr\t4\tNr"), QStringLiteral("Name\t12\tName")});
        View.SetDataSource(&Source);
        View.resize(300, 400);
        Source.OnDataChange = [this](TDataSource&, const TField*) { ++Changes; };
    }
    void TearDown() override
    {
        View.SetDataSource(nullptr);
        Edit.SetDataSource(nullptr);
        Other.reset();
        DataControlsFixture::TearDown();
    }

    // The names the grid shows, row by row.
    QStringList GridNames() const
    {
        QStringList Names;
        for (int R = 0; R < View.Model().rowCount(); ++R)
            Names << View.Model().data(View.Model().index(R, 1), Qt::DisplayRole).toString();
        return Names;
    }
    // The names the data set holds now, in its order, range and filter.
    QStringList DataSetNames()
    {
        QStringList Names;
        Table->VisitRows(0, 1000, [&](int) { Names << FieldOf("Name").AsString(); });
        return Names;
    }
    TTable& Second()
    {
        if (!Other)
            Other = OpenTable(QStringLiteral("KONTEN"));
        return *Other;
    }

    T_DBEdit Edit;
    TDBGrid View;
    std::unique_ptr<TTable> Other;
    int Changes = 0;
};

struct Move {
    const char* Name;
    std::function<void(CursorMoves&, TTable&)> Before;  // where the row starts
    std::function<void(CursorMoves&, TTable&)> Step;    // the move itself
    const char* Shown;                                  // the name of the row it ends on
};

// Each row starts on "Konto 1" in number order with every row visible; the
// rows that change the table come last.
TEST_F(CursorMoves, EveryMoveShowsTheNewRowInTheBoundEditAndGrid)
{
    const TBookmark Twelve = [&] {
        Table->SetRecNo(12);
        return Table->GetBookmark();
    }();
    const auto None = [](CursorMoves&, TTable&) {};
    const Move Moves[] = {
        // The pick lists put their caller's table on the chosen row this way.
        {"GotoCurrent", None,
         [](CursorMoves& F, TTable& T) {
             ASSERT_TRUE(F.Second().FindKey({17}));
             T.GotoCurrent(F.Second());
         },
         "Konto 17"},
        {"GotoBookmark", None, [&](CursorMoves&, TTable& T) { T.GotoBookmark(Twelve); }, "Konto 12"},
        {"FindKey", None, [](CursorMoves&, TTable& T) { ASSERT_TRUE(T.FindKey({23})); }, "Konto 23"},
        {"FindNearest", None, [](CursorMoves&, TTable& T) { T.FindNearest({25}); }, "Konto 25"},
        {"GotoKey", None,
         [](CursorMoves&, TTable& T) {
             T.SetKey();
             T.FieldByName(QStringLiteral("Nr")).SetAsInteger(8);
             ASSERT_TRUE(T.GotoKey());
         },
         "Konto 8"},
        {"GotoNearest", None,
         [](CursorMoves&, TTable& T) {
             T.SetKey();
             T.FieldByName(QStringLiteral("Nr")).SetAsInteger(29);
             T.GotoNearest();
         },
         "Konto 29"},
        {"Locate", None,
         [](CursorMoves&, TTable& T) {
             ASSERT_TRUE(T.Locate(QStringLiteral("Name"), QStringLiteral("konto 19"), loCaseInsensitive));
         },
         "Konto 19"},
        {"SetRecNo", None, [](CursorMoves&, TTable& T) { T.SetRecNo(14); }, "Konto 14"},
        {"MoveBy", None, [](CursorMoves&, TTable& T) { T.MoveBy(5); }, "Konto 6"},
        {"Last", None, [](CursorMoves&, TTable& T) { T.Last(); }, "Konto 30"},
        {"SetRange", None, [](CursorMoves&, TTable& T) { T.SetRange({10}, {12}); }, "Konto 10"},
        // As many rows as the range before: only the rows differ.
        {"a second range of as many rows", [](CursorMoves&, TTable& T) { T.SetRange({20}, {22}); },
         [](CursorMoves&, TTable& T) { T.SetRange({10}, {12}); }, "Konto 10"},
        {"ApplyRange",  None,
         [](CursorMoves&, TTable& T) {
             T.SetRangeStart();
             T.FieldByName(QStringLiteral("Nr")).SetAsInteger(4);
             T.SetRangeEnd();
             T.FieldByName(QStringLiteral("Nr")).SetAsInteger(6);
             T.ApplyRange();
         },
         "Konto 4"},
        {"CancelRange",
         [](CursorMoves&, TTable& T) {
             T.SetRange({10}, {12});
             T.Next();
         },
         [](CursorMoves&, TTable& T) { T.CancelRange(); }, "Konto 11"},
        {"prefix range",
         [](CursorMoves&, TTable& T) { T.SetIndexFieldNames(QStringLiteral("Name")); },
         [](CursorMoves&, TTable& T) { T.SetPrefixRange({}, QStringLiteral("konto 2")); }, "Konto 2"},
        // The row stays; every row around it moves.
        {"another order", [](CursorMoves&, TTable& T) { T.SetRecNo(3); },
         [](CursorMoves&, TTable& T) { T.SetIndexFieldNames(QStringLiteral("Name")); }, "Konto 3"},
        {"filter on", None,
         [](CursorMoves&, TTable& T) {
             T.SetFilter(QStringLiteral("Nr > 20"));
             T.SetFiltered(true);
         },
         "Konto 21"},
        {"another filter of as many rows",
         [](CursorMoves&, TTable& T) {
             T.SetFilter(QStringLiteral("Nr > 20"));
             T.SetFiltered(true);
         },
         [](CursorMoves&, TTable& T) { T.SetFilter(QStringLiteral("Nr < 11")); }, "Konto 1"},
        {"filter off",
         [](CursorMoves&, TTable& T) {
             T.SetFilter(QStringLiteral("Nr > 20"));
             T.SetFiltered(true);
         },
         [](CursorMoves&, TTable& T) { T.SetFiltered(false); }, "Konto 1"},
        {"cancel of an insert", [](CursorMoves&, TTable& T) { T.SetRecNo(9); },
         [](CursorMoves&, TTable& T) {
             T.Insert();
             T.FieldByName(QStringLiteral("Nr")).SetAsInteger(99);
             T.Cancel();
         },
         "Konto 9"},
        // Another station's change reaches the controls with the refresh.
        {"Refresh after another cursor renamed the row", [](CursorMoves&, TTable& T) { T.SetRecNo(5); },
         [](CursorMoves& F, TTable& T) {
             ASSERT_TRUE(F.Second().FindKey({5}));
             F.Second().Edit();
             F.Second().FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Umbenannt"));
             F.Second().Post();
             T.Refresh();
         },
         "Umbenannt"},
        {"Refresh after another cursor deleted the row", [](CursorMoves&, TTable& T) { T.SetRecNo(7); },
         [](CursorMoves& F, TTable& T) {
             ASSERT_TRUE(F.Second().FindKey({7}));
             F.Second().Delete();
             T.Refresh();
         },
         "Konto 8"},
        // A post that sorts the row elsewhere: the controls follow it there.
        {"post of a new key", [](CursorMoves&, TTable& T) { T.SetRecNo(2); },
         [](CursorMoves&, TTable& T) {
             T.Edit();
             T.FieldByName(QStringLiteral("Nr")).SetAsInteger(40);
             T.Post();
         },
         "Konto 2"},
        {"post of an appended row", None,
         [](CursorMoves&, TTable& T) {
             T.Append();
             T.FieldByName(QStringLiteral("Nr")).SetAsInteger(2);  // free since the row above went to 40
             T.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Neu"));
             T.Post();
         },
         "Neu"},
        // Nr 7 is gone: the eighth row is Nr 9.
        {"Delete", [](CursorMoves&, TTable& T) { T.SetRecNo(8); }, [](CursorMoves&, TTable& T) { T.Delete(); },
         "Konto 10"},
        {"EmptyTable",
         [](CursorMoves& F, TTable& T) {
             F.Other.reset();
             T.SetRecNo(4);
         },
         [](CursorMoves&, TTable& T) { T.EmptyTable(); }, ""},
    };
    for (const Move& M : Moves) {
        SCOPED_TRACE(M.Name);
        Table->CancelRange();
        Table->SetFiltered(false);
        Table->SetIndexFieldNames(QStringLiteral("Nr"));
        Table->First();
        M.Before(*this, *Table);
        ASSERT_FALSE(HasFailure());
        Changes = 0;
        M.Step(*this, *Table);
        ASSERT_EQ(FieldOf("Name").AsString(), QString::fromUtf8(M.Shown)) << "the data set stands on the row";
        EXPECT_EQ(Edit.text(), QString::fromUtf8(M.Shown));
        EXPECT_GT(Changes, 0) << "OnDataChange ran";
        EXPECT_EQ(GridNames(), DataSetNames()) << "the grid shows the data set's rows";
        if (*M.Shown) {
            ASSERT_TRUE(View.currentIndex().isValid());
            EXPECT_EQ(View.Model().data(View.Model().index(View.currentIndex().row(), 1), Qt::DisplayRole).toString(),
                      QString::fromUtf8(M.Shown));
        }
    }
}

// A detail follows its master's row: the edit and the grid on the detail show
// the new master's rows, also when it has as many rows as the one before.
TEST_F(CursorMoves, ADetailsBoundControlsFollowTheMastersMoves)
{
    TFieldDefs F;
    F.Add(QStringLiteral("Konto"), ftInteger);
    F.Add(QStringLiteral("Pos"), ftInteger);
    F.Add(QStringLiteral("Text"), ftString, 20);
    TIndexDefs I;
    I.Add(QString(), QStringLiteral("Konto;Pos"), ixPrimary | ixUnique);
    Db->CreateTable(QStringLiteral("POSTEN.DB"), F, I);
    auto Posten = OpenTable(QStringLiteral("POSTEN"));
    for (int Konto = 1; Konto <= 3; ++Konto)
        for (int Pos = 1; Pos <= 2; ++Pos)
            Posten->AppendRecord({Konto, Pos, QStringLiteral("K%1 P%2").arg(Konto).arg(Pos)});
    Posten->SetMasterSource(&Source);
    Posten->SetMasterFields(QStringLiteral("Nr"));
    TDataSource DetailSource;
    DetailSource.SetDataSet(Posten.get());
    T_DBEdit DetailEdit;
    DetailEdit.SetDataSource(&DetailSource);
    DetailEdit.SetDataField(QStringLiteral("Text"));
    TDBGrid DetailGrid;
    DetailGrid.SetSelected({QStringLiteral("Pos\t4\tPos"), QStringLiteral("Text\t12\tText")});
    DetailGrid.SetDataSource(&DetailSource);
    const auto DetailRows = [&] {
        QStringList Rows;
        for (int R = 0; R < DetailGrid.Model().rowCount(); ++R)
            Rows << DetailGrid.Model().data(DetailGrid.Model().index(R, 1), Qt::DisplayRole).toString();
        return Rows;
    };
    EXPECT_EQ(DetailRows(), (QStringList{"K1 P1", "K1 P2"}));
    const struct { const char* Name; std::function<void()> Step; QStringList Rows; } Steps[] = {
        {"Next", [&] { Table->Next(); }, {"K2 P1", "K2 P2"}},
        {"FindKey", [&] { Table->FindKey({3}); }, {"K3 P1", "K3 P2"}},
        {"a master without rows", [&] { Table->FindKey({4}); }, {}},
        {"GotoCurrent", [&] {
             ASSERT_TRUE(Second().FindKey({2}));
             Table->GotoCurrent(Second());
         }, {"K2 P1", "K2 P2"}},
    };
    for (const auto& S : Steps) {
        SCOPED_TRACE(S.Name);
        S.Step();
        EXPECT_EQ(DetailRows(), S.Rows);
        EXPECT_EQ(DetailEdit.text(), S.Rows.value(0));
    }
    DetailGrid.SetDataSource(nullptr);
    DetailEdit.SetDataSource(nullptr);
    DetailSource.SetDataSet(nullptr);
    Posten.reset();
}

}  // namespace
