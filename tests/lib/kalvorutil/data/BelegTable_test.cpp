// The voucher table keeps its search mirror: a post writes the mirror row, a
// delete removes it, both in the voucher's transaction, so a failure leaves
// both tables as they were.
#include "tests/lib/kalvorutil/data/BelegFixture.h"

#include "platform/engine/TTransactionScope.h"

using namespace BelegTest;

namespace {

// Exercises the voucher table and its mirror within one process and one session. Belege is the
// table under test and Such the mirror handed to it, which starts closed. Tests change vouchers
// through Belege and then read both files through fresh cursors, so neither Belege's position nor
// its unsaved edits colour the result. Failure cases compare the rows before and after the refused
// step.
const QString Beleg = QStringLiteral("beleg.db");
const QString Beleg2 = QStringLiteral("Beleg2.db");

class BelegTable : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        CreateTables(*Db);
        // Named but left closed: Belege opens the mirror itself when a step needs it.
        Such = OpenOn<TTable>(Session, Beleg2, false);
        Belege = OpenOn<TBelegTable>(Session, Beleg);
        Belege->Set_SearchTable(Such.get());
    }
    void TearDown() override
    {
        // Belege refers to Such, so it goes first, and both go before the fixture frees the
        // database they use.
        Belege.reset();
        Such.reset();
        Fixture::TearDown();
    }

    // Leaves Belege on the new row, so a test can edit or delete it without searching. Fields that
    // FillVoucher does not set, such as BelegDatum and Notizen, stay null.
    void PostNew(int Referenz, int Split, const QString& Name)
    {
        Belege->Append();
        FillVoucher(*Belege, Referenz, Split, Name);
        Belege->Post();
    }

    // The mirror row of a voucher as the voucher's own fields give it.
    QString ExpectedMirrorRow(int Referenz, int Split)
    {
        auto V = OpenOn<TTable>(Session, Beleg);
        // A missing voucher gives an empty text, which no mirror row can equal, since a joined row
        // of nine fields has eight separators.
        if (!V->FindKey({Referenz, Split}))
            return QString();
        const TFieldDefs Mirror = MirrorFields();
        QStringList Row;
        // Goes by the mirror's field order and looks fields up by name, because the voucher has
        // them in another order.
        for (const TFieldDef& F : Mirror) {
            const TField& Source = V->FieldByName(F.Name);
            Row << (Source.IsNull() ? QStringLiteral("<null>") : Source.AsString());
        }
        return Row.join(QLatin1Char('|'));
    }

    std::unique_ptr<TTable> Such;
    std::unique_ptr<TBelegTable> Belege;
};

}  // namespace

TEST_F(BelegTable, APostedVoucherGetsOneMirrorRowWhichTheNextPostEdits)
{
    Belege->Append();
    FillVoucher(*Belege, 17, 0, QStringLiteral("Müller"));
    Belege->FieldByName(QStringLiteral("Notizen")).SetAsString(QStringLiteral("Zeile 1\r\nZeile 2"));
    Belege->FieldByName(QStringLiteral("BelegDatum")).SetAsDateTime(EncodeDate(2026, 12, 1));
    Belege->FieldByName(QStringLiteral("Storno")).SetAsBoolean(true);
    Belege->Post();
    EXPECT_EQ(Rows(Session, Beleg2), QStringList{ExpectedMirrorRow(17, 0)});
    // A fixed text beside the computed one: Referenz, BelegSplit, Kunde and BelegDatum in mirror
    // order. It would catch a mistake that both sides of the comparison above share.
    EXPECT_TRUE(Rows(Session, Beleg2).value(0).startsWith(QStringLiteral("17|0|K17|01.12.2026|")));

    Belege->Edit();
    Belege->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Meier"));
    Belege->FieldByName(QStringLiteral("Notizen")).Clear();  // nulls are copied too
    Belege->Post();
    const QStringList After = Rows(Session, Beleg2);
    // ASSERT, since the lines below index the first row. A second row would mean the post had
    // added instead of edited.
    ASSERT_EQ(After.size(), 1);
    EXPECT_EQ(After[0], ExpectedMirrorRow(17, 0));
    EXPECT_TRUE(After[0].contains(QStringLiteral("|Meier|")));
    // Notizen is the last mirror field, so the end of the row shows whether the old memo was
    // cleared.
    EXPECT_TRUE(After[0].endsWith(QStringLiteral("|<null>")));
}

TEST_F(BelegTable, AVoucherWithoutSplitFindsItsMirrorRowByTheNullKey)
{
    Belege->Append();
    FillVoucher(*Belege, 17, 0, QStringLiteral("ohne Split"));
    // Takes back the 0 that FillVoucher set, so the key is 17 and null.
    Belege->FieldByName(QStringLiteral("BelegSplit")).Clear();
    Belege->Post();
    Belege->Edit();
    Belege->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("zweimal"));
    Belege->Post();
    // If the null key did not find the row of the first post, the second post could not bring
    // "zweimal" into that one row and the lists would differ.
    EXPECT_EQ(Rows(Session, Beleg2), VouchersAsMirror(Session, Beleg));
    EXPECT_TRUE(Rows(Session, Beleg2).value(0).startsWith(QStringLiteral("17|<null>|")));
}

TEST_F(BelegTable, EachVoucherKeepsItsOwnMirrorRowByReferenzAndSplit)
{
    PostNew(17, 0, QStringLiteral("Haupt"));
    PostNew(17, 1, QStringLiteral("Teil"));
    PostNew(5, 0, QStringLiteral("Anderer"));
    // Rows come in key order, not in the order of posting, so 5/0 is first although it was posted
    // last.
    EXPECT_EQ(Rows(Session, Beleg2),
              (QStringList{ExpectedMirrorRow(5, 0), ExpectedMirrorRow(17, 0), ExpectedMirrorRow(17, 1)}));
    // 17/0 and 17/1 share their Referenz; deleting by that field alone would take both mirror
    // rows.
    ASSERT_TRUE(Belege->FindKey({17, 1}));
    Belege->Delete();
    EXPECT_EQ(Rows(Session, Beleg2), (QStringList{ExpectedMirrorRow(5, 0), ExpectedMirrorRow(17, 0)}));
    EXPECT_EQ(Rows(Session, Beleg).size(), 2);
}

TEST_F(BelegTable, AMissingMirrorRowIsCreatedOnPostAndNotNeededForADelete)
{
    // A plain TTable on the voucher file writes no mirror row, which leaves 17 and 18 unmirrored.
    auto Plain = OpenOn<TTable>(Session, Beleg);  // written without the mirror, as after a repair
    Plain->Append();
    FillVoucher(*Plain, 17, 0, QStringLiteral("ohne Spiegel"));
    Plain->Post();
    Plain->Append();
    FillVoucher(*Plain, 18, 0, QStringLiteral("auch ohne"));
    Plain->Post();
    PostNew(30, 0, QStringLiteral("mit Spiegel"));

    // The two rows came in through another cursor, so Belege rereads before it searches for them.
    Belege->Refresh();
    ASSERT_TRUE(Belege->FindKey({17, 0}));
    Belege->Edit();
    // Nothing was changed in the edit, yet the post still creates the missing mirror row. Voucher
    // 18 stays without one, as a post takes care of its own voucher only.
    Belege->Post();
    EXPECT_EQ(Rows(Session, Beleg2), (QStringList{ExpectedMirrorRow(17, 0), ExpectedMirrorRow(30, 0)}));

    const QStringList MirrorBefore = Rows(Session, Beleg2);
    ASSERT_TRUE(Belege->FindKey({18, 0}));
    Belege->Delete();
    EXPECT_FALSE(Belege->FindKey({18, 0}));
    EXPECT_EQ(Rows(Session, Beleg2), MirrorBefore);
}

TEST_F(BelegTable, TheMirrorIsClosedAfterEachStepUnlessItShallStayOpen)
{
    // The closing pass runs first, so Such is closed at the start of both passes and is open after
    // the second only because _StayOpen holds it.
    for (bool StayOpen : {false, true}) {
        SCOPED_TRACE(StayOpen ? "stay open" : "close");
        Belege->_StayOpen = StayOpen;
        Such->SetIndexFieldNames(QStringLiteral("Kunde"));  // other code's order is replaced
        PostNew(StayOpen ? 2 : 1, 0, QStringLiteral("neu"));
        EXPECT_EQ(Such->Active(), StayOpen);
        // The mirror row is looked up by Referenz and BelegSplit, so Belege sets this order itself
        // and does not rely on the one it finds.
        EXPECT_EQ(Such->IndexFieldNames(), QStringLiteral("Referenz;BelegSplit"));
        Belege->Delete();
        EXPECT_EQ(Such->Active(), StayOpen);
    }
    EXPECT_TRUE(Rows(Session, Beleg2).isEmpty());
}

TEST_F(BelegTable, WithoutASearchTableNoOtherTableIsTouched)
{
    PostNew(1, 0, QStringLiteral("gespiegelt"));
    const QStringList MirrorBefore = Rows(Session, Beleg2);
    Belege->Set_SearchTable(nullptr);
    PostNew(2, 0, QStringLiteral("allein"));
    ASSERT_TRUE(Belege->FindKey({1, 0}));
    Belege->Delete();
    EXPECT_FALSE(Such->Active());
    // Voucher 1 is gone but its mirror row remains, because the delete ran with no mirror
    // attached.
    EXPECT_EQ(Rows(Session, Beleg2), MirrorBefore);
    EXPECT_EQ(Rows(Session, Beleg).size(), 1);
}

TEST_F(BelegTable, FreeingTheMirrorTableClearsTheReference)
{
    EXPECT_EQ(Belege->_SearchTable(), Such.get());
    // Frees the mirror while Belege still refers to it. The reference turns null, so the post
    // below runs as if no mirror had been set instead of using a freed table.
    Such.reset();
    EXPECT_EQ(Belege->_SearchTable(), nullptr);
    PostNew(1, 0, QStringLiteral("ohne Spiegel"));
    EXPECT_TRUE(Rows(Session, Beleg2).isEmpty());
}

TEST_F(BelegTable, AMirrorOfAnotherDatabaseIsRefused)
{
    TTable Elsewhere(&Session);
    Elsewhere.SetDatabaseName(QStringLiteral("DuzozeZevu"));
    Elsewhere.SetTableName(Beleg2);
    EXPECT_THROW(Belege->Set_SearchTable(&Elsewhere), EDatabaseError);
    // The refused call leaves the earlier mirror in place.
    EXPECT_EQ(Belege->_SearchTable(), Such.get());

    // The same folder under its path is another database, with its own transactions.
    // A mirror whose database is named only later is checked when it is used.
    TTable SameFolder(&Session);
    SameFolder.SetTableName(Beleg2);
    // Accepted, because SameFolder has no database name yet; naming it on the next line moves the
    // check to Post.
    Belege->Set_SearchTable(&SameFolder);
    SameFolder.SetDatabaseName(Tree.DataDir());
    Belege->Append();
    FillVoucher(*Belege, 1, 0, QStringLiteral("abgelehnt"));
    EXPECT_THROW(Belege->Post(), EDatabaseError);
    // The refused post leaves the new row in insert, so it has to be dropped before the tables are
    // compared.
    Belege->Cancel();
    EXPECT_TRUE(Rows(Session, Beleg).isEmpty());
}

TEST_F(BelegTable, AnAfterPostHandlerFindsTheMirrorRowWritten)
{
    QString SeenInHandler;
    // Runs inside Post and searches through a second cursor, so the name is found only if the
    // mirror row is written before AfterPost fires. A missing row would give an empty text.
    Belege->AfterPost = [&](TDataSet&) {
        auto Other = OpenOn<TTable>(Session, Beleg2);
        SeenInHandler = Other->FindKey({17, 0}) ? Other->FieldByName(QStringLiteral("Name")).AsString() : QString();
    };
    PostNew(17, 0, QStringLiteral("Müller"));
    EXPECT_EQ(SeenInHandler, QStringLiteral("Müller"));
}

TEST_F(BelegTable, AMirrorFieldMissingInTheVoucherLeavesBothTablesAsTheyWere)
{
    PostNew(17, 0, QStringLiteral("vorher"));
    // Detaches and frees the mirror so that neither table object holds BELEG2.DB while it is
    // created anew.
    Belege->Set_SearchTable(nullptr);
    Such.reset();
    TFieldDefs Wider = MirrorFields();
    // The voucher has no NurSuche, so copying the mirror's fields by name must fail with
    // FieldNotFound.
    Wider.Add(QStringLiteral("NurSuche"), ftString, 10);
    Db->CreateTable(QStringLiteral("BELEG2.DB"), Wider, KeyIndexes());
    Such = OpenOn<TTable>(Session, Beleg2);
    // Fills the first three fields, Referenz, BelegSplit and Kunde. The new table is empty, and
    // voucher 17 needs a mirror row for the changed case to edit.
    Such->AppendRecord({17, 0, QStringLiteral("K17")});
    Such->Close();
    Belege->Set_SearchTable(Such.get());

    const QStringList VouchersBefore = Rows(Session, Beleg);
    const QStringList MirrorBefore = Rows(Session, Beleg2);
    bool AfterPostFired = false;
    Belege->AfterPost = [&](TDataSet&) { AfterPostFired = true; };
    // The first pass fails while editing an existing mirror row, the second while adding one for
    // voucher 18.
    for (bool Inserting : {false, true}) {
        SCOPED_TRACE(Inserting ? "new voucher" : "changed voucher");
        if (Inserting) {
            Belege->Append();
            FillVoucher(*Belege, 18, 0, QStringLiteral("neu"));
        } else {
            ASSERT_TRUE(Belege->FindKey({17, 0}));
            Belege->Edit();
            Belege->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("nachher"));
        }
        try {
            Belege->Post();
            ADD_FAILURE() << "posted";
        } catch (const EDatabaseError& E) {
            EXPECT_EQ(E.Kind(), TDbErrorKind::FieldNotFound);
        }
        // The post fails as a whole: the voucher stays in the state it had, AfterPost is silent
        // and the mirror is closed again despite the error.
        EXPECT_EQ(Belege->State(), Inserting ? dsInsert : dsEdit);
        EXPECT_FALSE(AfterPostFired);
        EXPECT_FALSE(Such->Active());
        EXPECT_EQ(Rows(Session, Beleg), VouchersBefore);
        EXPECT_EQ(Rows(Session, Beleg2), MirrorBefore);
        Belege->Cancel();
        // After Cancel the refused voucher 18 is gone from Belege's own view too, leaving only 17.
        EXPECT_EQ(Belege->RecordCount(), 1);
    }
}

TEST_F(BelegTable, ARaisingBeforeDeleteHandlerKeepsBothRows)
{
    PostNew(17, 0, QStringLiteral("bleibt"));
    const QStringList VouchersBefore = Rows(Session, Beleg);
    const QStringList MirrorBefore = Rows(Session, Beleg2);
    // DatabaseError raises EDatabaseError before the voucher is deleted; the mirror row must not
    // be lost ahead of it.
    Belege->BeforeDelete = [](TDataSet&) { DatabaseError(QStringLiteral("Löschen verboten")); };
    EXPECT_THROW(Belege->Delete(), EDatabaseError);
    EXPECT_EQ(Rows(Session, Beleg), VouchersBefore);
    EXPECT_EQ(Rows(Session, Beleg2), MirrorBefore);
}

TEST_F(BelegTable, InACallersTransactionTheMirrorCommitsOrRollsBackWithIt)
{
    {
        // Left without Commit, so the end of the block rolls back. Had the post committed a
        // transaction of its own, voucher 1 would still be there.
        TTransactionScope Scope(*Db);
        PostNew(1, 0, QStringLiteral("zurückgenommen"));
    }
    EXPECT_TRUE(Rows(Session, Beleg).isEmpty());
    EXPECT_TRUE(Rows(Session, Beleg2).isEmpty());
    {
        TTransactionScope Scope(*Db);
        PostNew(2, 0, QStringLiteral("bestätigt"));
        // The voucher and its mirror row become lasting together here, not at the post.
        Scope.Commit();
    }
    EXPECT_EQ(Rows(Session, Beleg2), QStringList{ExpectedMirrorRow(2, 0)});
}

TEST_F(BelegTable, BehavesAsAnyTableOtherwise)
{
    PostNew(17, 0, QStringLiteral("eins"));
    PostNew(17, 1, QStringLiteral("zwei"));
    Belege->Append();
    FillVoucher(*Belege, 18, 0, QStringLiteral("verworfen"));
    // A cancelled voucher never reaches Post, so neither table gains a row.
    Belege->Cancel();
    EXPECT_EQ(Belege->RecordCount(), 2);
    EXPECT_EQ(Rows(Session, Beleg2).size(), 2);
    ASSERT_TRUE(Belege->FindKey({17, 1}));
    auto Second = OpenOn<TTable>(Session, Beleg);
    // Takes over Belege's position, 17/1, which the name "zwei" confirms.
    Second->GotoCurrent(*Belege);
    EXPECT_EQ(Second->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("zwei"));
    Second->Edit();
    Second->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("anderswo"));
    Second->Post();
    // Belege stays on 17/1 and rereads it, so the name stored through Second appears.
    Belege->Refresh();
    EXPECT_EQ(Belege->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("anderswo"));
}
