// What linked controls and event handlers see: notices in order, controls
// disabled and enabled again, the order of the data set's events, and error
// events that retry, stop silently or fail.
#include "tests/platform/engine/EngineFixture.h"

#include "platform/engine/TDataSource.h"

namespace {

// Writes every notice it receives as one word.
class RecordingLink : public TDataLink {
public:
    // The tests clear this list after linking, so that it holds just the notices of the operation
    // under test.
    QStringList Seen;

protected:
    // The word is chosen by asking the link during the notice, so it also shows that the link's
    // state has already changed by then. EditingChanged does the same.
    void ActiveChanged() override { Seen << (Active() ? QStringLiteral("active") : QStringLiteral("inactive")); }
    void DataSetChanged() override { Seen << QStringLiteral("changed"); }
    void DataSetScrolled(int) override { Seen << QStringLiteral("scrolled"); }
    // A notice without a field is recorded as "record:" with nothing after it.
    void RecordChanged(const TField* Field) override { Seen << QStringLiteral("record:") + (Field ? Field->FieldName() : QString()); }
    void EditingChanged() override { Seen << (Editing() ? QStringLiteral("editing") : QStringLiteral("browsing")); }
    void UpdateData() override { Seen << QStringLiteral("update"); }
};

// The fixture stores three rows with the terms 6, 12 and 24. The unique primary key on Laufzeit is
// what the post error tests rely on to make a second 12 or 6 fail. SetUp uses a table of its own,
// and each test opens another, so no handler or cursor position carries over.
class DataLinks : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Laufzeit"), ftInteger);
        F.Add(QStringLiteral("Text"), ftString, 20);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Laufzeit"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("KREDIT.DB"), F, I);
        auto T = OpenTable(QStringLiteral("KREDIT"));
        for (int n : {6, 12, 24})
            T->AppendRecord({n, QStringLiteral("Rate %1").arg(n)});
    }

    // Records the name of every event of the data set in order.
    static void RecordEvents(TDataSet& T, QStringList& Log)
    {
        // Note builds one handler per event. The handler keeps a copy of the name pointer, because
        // Note has returned by the time it runs, but refers to the caller's list, so all events
        // land in one sequence.
        auto Note = [&Log](const char* Name) { return [&Log, Name](TDataSet&) { Log << QString::fromLatin1(Name); }; };
        T.BeforeInsert = Note("BeforeInsert");
        T.AfterInsert = Note("AfterInsert");
        T.OnNewRecord = Note("OnNewRecord");
        T.BeforeEdit = Note("BeforeEdit");
        T.AfterEdit = Note("AfterEdit");
        T.BeforePost = Note("BeforePost");
        T.AfterPost = Note("AfterPost");
        T.BeforeCancel = Note("BeforeCancel");
        T.AfterCancel = Note("AfterCancel");
        T.BeforeDelete = Note("BeforeDelete");
        T.AfterDelete = Note("AfterDelete");
        T.BeforeScroll = Note("BeforeScroll");
        T.AfterScroll = Note("AfterScroll");
    }
};

TEST_F(DataLinks, ALinkSeesTheNoticesOfEachOperationInOrder)
{
    TTable T(&Session);
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("KREDIT"));
    TDataSource Source;
    Source.SetDataSet(&T);
    RecordingLink Link;
    Link.SetDataSource(&Source);
    // Setting up the link may already have produced notices, and these do not belong to the first
    // step.
    Link.Seen.clear();

    struct Step {
        const char* Name;
        std::function<void()> Run;
        QStringList Expected;
    };
    // The steps share one table and build on each other: "set" needs the edit state left by
    // "edit", and "cancel insert" ends what "append" began. Post sends "update" first, so that
    // controls can hand over their input before the row is stored, whereas Cancel sends none
    // because the input is dropped.
    const Step Steps[] = {
        {"open", [&] { T.Open(); }, {"active"}},
        {"scroll", [&] { T.Next(); }, {"scrolled"}},
        {"edit", [&] { T.Edit(); }, {"editing"}},
        {"set", [&] { T.FieldByName(QStringLiteral("Text")).SetAsString(QStringLiteral("neu")); }, {"record:Text"}},
        {"post", [&] { T.Post(); }, {"update", "browsing", "changed"}},
        {"cancel", [&] { T.Edit(); T.Cancel(); }, {"editing", "browsing", "changed"}},
        {"append", [&] { T.Append(); }, {"editing", "changed"}},
        {"cancel insert", [&] { T.Cancel(); }, {"browsing", "changed"}},
        {"delete", [&] { T.Delete(); }, {"changed"}},
        {"close", [&] { T.Close(); }, {"inactive"}},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.Name);
        Link.Seen.clear();
        S.Run();
        EXPECT_EQ(Link.Seen, S.Expected);
    }
}

TEST_F(DataLinks, DisabledControlsHearNothingAndCatchUpWithOneNotice)
{
    auto T = OpenTable(QStringLiteral("KREDIT"));
    TDataSource Source;
    Source.SetDataSet(T.get());
    RecordingLink Link;
    Link.SetDataSource(&Source);
    Link.Seen.clear();
    T->DisableControls();
    // The second call is deliberate: disabling nests, so it takes two EnableControls calls before
    // the link hears anything again.
    T->DisableControls();
    T->Last();
    T->Edit();
    T->FieldByName(QStringLiteral("Text")).SetAsString(QStringLiteral("x"));
    T->Post();
    T->EnableControls();
    // One of the two calls has been undone, so the controls must still count as disabled and
    // nothing may have been delivered.
    EXPECT_TRUE(T->ControlsDisabled());
    EXPECT_TRUE(Link.Seen.isEmpty()) << Link.Seen.join(QLatin1Char(' ')).toStdString();
    T->EnableControls();
    EXPECT_FALSE(T->ControlsDisabled());
    // The move, the edit, the field change and the post are not replayed one by one. A single
    // "changed" is enough for a control to read everything afresh.
    EXPECT_EQ(Link.Seen, QStringList{QStringLiteral("changed")});
}

TEST_F(DataLinks, AFieldLinkWritesItsTypedValueBackBeforePost)
{
    auto T = OpenTable(QStringLiteral("KREDIT"));
    TDataSource Source;
    Source.SetDataSet(T.get());
    TFieldDataLink Link;
    Link.SetDataSource(&Source);
    Link.SetFieldName(QStringLiteral("Text"));
    QString Typed;
    QStringList Shown;
    // The field can be missing while the link is not connected to an open data set, so the handler
    // shows an empty text in that case.
    Link.OnDataChange = [&](TFieldDataLink& L) { Shown << (L.Field() ? L.Field()->AsString() : QString()); };
    Link.OnUpdateData = [&](TFieldDataLink& L) { L.Field()->SetAsString(Typed); };
    // The table is browsing here, so Edit on the link also puts the data set into the edit state
    // that the later Post needs.
    ASSERT_TRUE(Link.Edit());
    Typed = QStringLiteral("getippt");
    // Modified tells the link that its control holds input not yet in the field. Post then has
    // OnUpdateData copy Typed into the field before the row is written.
    Link.Modified();
    T->Post();
    EXPECT_EQ(T->FieldByName(QStringLiteral("Text")).AsString(), QStringLiteral("getippt"));
    // Without AutoEdit the link may not start an edit by itself. Edit reports this by returning
    // false, and the table stays in browse state.
    Source.AutoEdit = false;
    EXPECT_FALSE(Link.Edit());
    EXPECT_EQ(T->State(), dsBrowse);
    // The test asks whether the new text was shown at all, not how many notices it took.
    EXPECT_TRUE(Shown.contains(QStringLiteral("getippt")));
}

TEST_F(DataLinks, EventsComeInTheOrderOfTheClassLibrary)
{
    auto T = OpenTable(QStringLiteral("KREDIT"));
    QStringList Log;
    RecordEvents(*T, Log);
    struct Step {
        const char* Name;
        std::function<void()> Run;
        QStringList Expected;
    };
    // The order of steps matters, as each starts from the state the one before left. An append
    // nests its events: the scroll pair opens after BeforeInsert and closes after AfterInsert,
    // with OnNewRecord in between. The delete removes the row with term 36 just posted, and the
    // cursor lands on another row, which is why AfterScroll comes without a BeforeScroll.
    const Step Steps[] = {
        {"append", [&] { T->Append(); }, {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"post insert",
         [&] { T->FieldByName(QStringLiteral("Laufzeit")).SetAsInteger(36); T->Post(); },
         {"BeforePost", "AfterPost"}},
        {"edit", [&] { T->Edit(); }, {"BeforeEdit", "AfterEdit"}},
        {"cancel", [&] { T->Cancel(); }, {"BeforeCancel", "AfterCancel"}},
        {"delete", [&] { T->Delete(); }, {"BeforeDelete", "AfterDelete", "AfterScroll"}},
        {"move", [&] { T->First(); }, {"BeforeScroll", "AfterScroll"}},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.Name);
        // Clearing the list here keeps the events of one step out of the next comparison.
        Log.clear();
        S.Run();
        EXPECT_EQ(Log, S.Expected);
    }
}

TEST_F(DataLinks, AnExceptionInABeforeEventKeepsTheState)
{
    auto T = OpenTable(QStringLiteral("KREDIT"));
    T->Edit();
    T->FieldByName(QStringLiteral("Text")).SetAsString(QStringLiteral("geändert"));
    T->BeforePost = [](TDataSet&) { DatabaseError(QStringLiteral("Pflichtfeld fehlt")); };
    EXPECT_THROW(T->Post(), EDatabaseError);
    // The exception leaves Post before anything is stored. The edit state and the changed text
    // both remain, so the input can be corrected and posted again.
    EXPECT_EQ(T->State(), dsEdit);
    EXPECT_EQ(T->FieldByName(QStringLiteral("Text")).AsString(), QStringLiteral("geändert"));
    T->BeforePost = nullptr;
    T->Cancel();
    // Abort raises EAbort, the exception for stopping silently. Coming from a Before event, it
    // ends the operation before it takes effect: three rows remain here, and Edit below leaves the
    // table browsing.
    T->BeforeDelete = [](TDataSet&) { Abort(); };
    EXPECT_THROW(T->Delete(), EAbort);
    EXPECT_EQ(T->RecordCount(), 3);
    T->BeforeEdit = [](TDataSet&) { Abort(); };
    EXPECT_THROW(T->Edit(), EAbort);
    EXPECT_EQ(T->State(), dsBrowse);
}

// The instalment table: a second row with an existing term beeps, shows one
// message, cancels and ends the post silently.
TEST_F(DataLinks, APostErrorHandlerThatCancelsAndAbortsLeavesTheTableBrowsing)
{
    auto T = OpenTable(QStringLiteral("KREDIT"));
    QStringList Messages;
    T->OnPostError = [&Messages](TDataSet& DataSet, EDatabaseError& E, TDataAction& Action) {
        if (E.Kind() == TDbErrorKind::KeyViolation)
            Messages << QStringLiteral("Eintrag bereits vorhanden !");
        // Cancel inside the handler discards the new row and returns the table to browse state.
        // daAbort then makes Post end with EAbort instead of the key violation, so the caller's
        // code after Post is skipped without a second message.
        DataSet.Cancel();
        Action = daAbort;
    };
    T->Append();
    // The term 12 is already in the table, so the unique key rejects this row.
    T->FieldByName(QStringLiteral("Laufzeit")).SetAsInteger(12);
    EXPECT_THROW(T->Post(), EAbort);
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Eintrag bereits vorhanden !")});
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_EQ(T->RecordCount(), 3);
}

TEST_F(DataLinks, APostErrorHandlerMayRepairAndRetry)
{
    auto T = OpenTable(QStringLiteral("KREDIT"));
    int Calls = 0;
    T->OnPostError = [&Calls](TDataSet& DataSet, EDatabaseError&, TDataAction& Action) {
        ++Calls;
        // The handler has to remove the cause before it asks for a retry, as the same key would
        // fail again. Changing 12 to 48 lets the second attempt succeed, which the single call
        // counted below confirms.
        DataSet.FieldByName(QStringLiteral("Laufzeit")).SetAsInteger(48);
        Action = daRetry;
    };
    // AppendRecord posts the row itself, and a failure there reaches the same OnPostError handler
    // as a direct Post.
    T->AppendRecord({12, QStringLiteral("doppelt")});
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(T->FieldByName(QStringLiteral("Laufzeit")).AsInteger(), 48);
    // Without a handler the database error goes straight to the caller. The table stays in insert
    // state with the rejected row, so the test has to cancel it.
    T->OnPostError = nullptr;
    T->Append();
    T->FieldByName(QStringLiteral("Laufzeit")).SetAsInteger(6);
    EXPECT_THROW(T->Post(), EDatabaseError);
    EXPECT_EQ(T->State(), dsInsert);
    T->Cancel();
}

}  // namespace
