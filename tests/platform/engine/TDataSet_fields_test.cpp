// Declared fields, calculated and lookup fields and what controls show of a
// field: display formats, Boolean display values and OnGetText.
#include "tests/platform/engine/EngineFixture.h"

#include "platform/engine/InternedName.h"

#include <cstring>

namespace {

// Checks how a TTable finds, computes and shows its fields, on two small tables that share the key
// Typ;Nummer: ADRESSEN holds the rows and Dkkzus the values a lookup field fetches. Tests either
// declare fields before Open, which limits and orders what the table offers, or open it plainly
// and get the file's fields. OnCalcFields fills calculated fields from the current row, and much
// of the code counts its calls to pin down when that happens. Other tests cover display texts,
// validation, change events and VisitRows, which reads rows without moving the cursor.
class DeclaredFields : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Typ"), ftSmallint);
        F.Add(QStringLiteral("Nummer"), ftInteger);
        F.Add(QStringLiteral("Name"), ftString, 30);
        F.Add(QStringLiteral("Faktor"), ftFloat);
        F.Add(QStringLiteral("Aktiv"), ftBoolean);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Typ;Nummer"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("ADRESSEN.DB"), F, I);
        TFieldDefs Z;
        Z.Add(QStringLiteral("Typ"), ftSmallint);
        Z.Add(QStringLiteral("Nummer"), ftInteger);
        Z.Add(QStringLiteral("PunktwertPraxis"), ftFloat);
        // The same index definition serves both tables, since each has the fields Typ and Nummer
        // it names.
        Db->CreateTable(QStringLiteral("Dkkzus.DB"), Z, I);
        auto A = OpenTable(QStringLiteral("ADRESSEN"));
        A->AppendRecord({1, 10, QStringLiteral("Huber"), 1234.5, true});
        A->AppendRecord({1, 11, QStringLiteral("Maier"), 0.125, false});
        // Faktor and Aktiv stay null in this row, which the display tests need for their blank
        // text.
        A->AppendRecord({2, 10, QStringLiteral("Labor"), QVariant(), QVariant()});
        auto D = OpenTable(QStringLiteral("Dkkzus"));
        // There is no entry for 1/11, so the lookup for Maier has to come out null.
        D->AppendRecord({1, 10, 0.9});
        D->AppendRecord({2, 10, 1.1});
    }
};

TEST_F(DeclaredFields, DeclaredDataFieldsAreASubsetInDeclaredOrderAndSurviveClose)
{
    TTable T(&Session);
    T.Name = QStringLiteral("tblAdressen");
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("ADRESSEN"));
    // The reference is used again after Close and a second Open below: a declared field stays the
    // same object and only its value is read anew.
    TField& Name = T.AddDataField(QStringLiteral("Name"));
    T.AddDataField(QStringLiteral("Nummer"));
    T.Open();
    ASSERT_EQ(T.FieldCount(), 2);
    EXPECT_EQ(&T.Fields(0), &Name);
    // A declared field is named after its table and its field: "tblAdressen" and "Name" give
    // "tblAdressenName".
    EXPECT_EQ(Name.Name(), QStringLiteral("tblAdressenName"));
    EXPECT_EQ(Name.FieldKind(), fkData);
    EXPECT_EQ(Name.AsString(), QStringLiteral("Huber"));
    // Faktor exists in the file but was not declared, so the open table does not know it.
    EXPECT_EQ(T.FindField(QStringLiteral("Faktor")), nullptr);
    T.Edit();
    Name.SetAsString(QStringLiteral("Huber-Meier"));
    T.Post();
    T.Close();
    T.Open();
    EXPECT_EQ(Name.AsString(), QStringLiteral("Huber-Meier"));
    T.Close();
    TTable Other(&Session);
    Other.SetDatabaseName(QStringLiteral("Daruze"));
    Other.SetTableName(QStringLiteral("ADRESSEN"));
    Other.AddDataField(QStringLiteral("Strasse"));
    try {
        Other.Open();
        FAIL() << "a missing declared field opened";
    } catch (const EDatabaseError& E) {
        EXPECT_TRUE(QString::fromUtf8(E.what()).contains(QStringLiteral("Strasse")));
        // The failed Open must leave the table closed, not half open with the fields that did
        // exist.
        EXPECT_FALSE(Other.Active());
    }
}

// Names are found again by the place of their characters; a name changed in
// place, a field list built anew on open and declared fields in another
// order than the file's must still lead to the right field and row.
TEST_F(DeclaredFields, FieldsAreFoundByNameAndKeyWhateverTheOrderAndTheNamesHistory)
{
    TTable T(&Session);
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("ADRESSEN"));
    T.SetIndexFieldNames(QStringLiteral("Typ;Nummer"));
    // The calculated field comes first and Typ last, so no position in the field list matches a
    // column of the file. Code that mixed up the two would return Kurz as the first index field.
    T.AddCalcField(QStringLiteral("Kurz"), ftString, 10);
    TField& Name = T.AddDataField(QStringLiteral("Name"));
    T.AddDataField(QStringLiteral("Nummer"));
    TField& Typ = T.AddDataField(QStringLiteral("Typ"));
    T.Open();
    EXPECT_EQ(&T.IndexFields(0), &Typ);
    // Key values follow the index, Typ before Nummer, although the fields were declared the other
    // way round.
    ASSERT_TRUE(T.FindKey({2, 10}));
    EXPECT_EQ(Name.AsString(), QStringLiteral("Labor"));
    // One value limits only the first key field: both rows of Typ 1 are in the range, and the last
    // of them is Maier.
    T.SetRange({1}, {1});
    T.Last();
    EXPECT_EQ(Name.AsString(), QStringLiteral("Maier"));
    T.Close();

    TTable U(&Session);
    U.SetDatabaseName(QStringLiteral("Daruze"));
    U.SetTableName(QStringLiteral("ADRESSEN"));
    U.Open();
    // fromLatin1 gives the text a buffer of its own that can be changed in place. With
    // QStringLiteral the characters are constant data, and replace would move them to a new
    // address, so the case would not be tested.
    QString Gefragt = QString::fromLatin1("Nummer");
    ASSERT_EQ(U.FindField(Gefragt), &U.Fields(1));
    // Changed where it stands: same place and length, another name.
    Gefragt.replace(0, 6, QStringLiteral("Faktor"));
    // Both names have six letters, so address and length match the earlier search. Only comparing
    // the characters leads to field 3 instead of field 1.
    EXPECT_EQ(U.FindField(Gefragt), &U.Fields(3));
    // Case does not matter in a field name.
    EXPECT_EQ(U.FindField(QStringLiteral("NUMMER")), &U.Fields(1));
    U.Close();
    U.Open();
    EXPECT_EQ(U.FindField(QStringLiteral("NUMMER")), &U.Fields(1)) << "a field of the closed table was kept";
    EXPECT_EQ(U.FieldByName(QStringLiteral("Nummer")).AsInteger(), 10);
}

TEST(InternedName, GivesTheTextThatStandsAtThePlaceNow)
{
    // One buffer for several texts, so the address stays the same while its contents change.
    char Puffer[8];
    std::strcpy(Puffer, "Wert1");
    EXPECT_EQ(InternedName(Puffer), QStringLiteral("Wert1"));
    // Asked again with nothing changed, where an answer kept from the first call may be used.
    EXPECT_EQ(InternedName(Puffer), QStringLiteral("Wert1"));
    std::strcpy(Puffer, "Wert2");
    EXPECT_EQ(InternedName(Puffer), QStringLiteral("Wert2"));
    // A shorter text that is also the beginning of the previous one: comparing only as far as the
    // new text goes would still find "Wert2".
    std::strcpy(Puffer, "Wert");
    EXPECT_EQ(InternedName(Puffer), QStringLiteral("Wert"));
    // Bytes above 0x7F are read as Latin-1; a single E4 would not be valid UTF-8.
    EXPECT_EQ(InternedName("Menge\xe4"), QString::fromLatin1("Menge\xe4"));
    EXPECT_TRUE(InternedName(nullptr).isNull());
}

TEST_F(DeclaredFields, CalculatedAndLookupFieldsFollowTheCurrentRow)
{
    // Declared before T and so destroyed after it, because the lookup field of T keeps a pointer
    // to this table.
    auto Zus = OpenTable(QStringLiteral("Dkkzus"));
    TTable T(&Session);
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("ADRESSEN"));
    T.AddDataField(QStringLiteral("Typ"));
    T.AddDataField(QStringLiteral("Nummer"));
    T.AddDataField(QStringLiteral("Name"));
    TField& Kurz = T.AddCalcField(QStringLiteral("Kurz"), ftString, 10);
    // The first field list names the key in T, the second the matching key in Dkkzus, and the last
    // argument the field whose value is fetched.
    TField& Punktwert = T.AddLookupField(QStringLiteral("PunktwertPraxis"), ftFloat, 0, Zus.get(), QStringLiteral("Typ;Nummer"),
                                         QStringLiteral("Typ;Nummer"), QStringLiteral("PunktwertPraxis"));
    int Calls = 0;
    T.OnCalcFields = [&](TDataSet& D) {
        ++Calls;
        D.FieldByName(QStringLiteral("Kurz")).SetAsString(D.FieldByName(QStringLiteral("Name")).AsString().left(3));
        // Within the handler only calculated fields may be set; writing to a data field raises, so
        // computing a row cannot change it.
        EXPECT_THROW(D.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("x")), EDatabaseError);
    };
    T.Open();
    EXPECT_EQ(Kurz.FieldKind(), fkCalculated);
    EXPECT_EQ(Punktwert.FieldKind(), fkLookup);
    struct Row {
        const char* Kurz;
        QVariant Punktwert;
    };
    const Row Rows[] = {{"Hub", 0.9}, {"Mai", QVariant()}, {"Lab", 1.1}};
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Kurz);
        EXPECT_EQ(Kurz.AsString(), QString::fromLatin1(R.Kurz));
        EXPECT_EQ(Punktwert.Value(), R.Punktwert);
        T.Next();
    }
    // Three rows were read, so the handler ran at least once for each.
    EXPECT_GT(Calls, 2);
    // Outside the handler the calculated field is closed to writing too.
    EXPECT_THROW(Kurz.SetAsString(QStringLiteral("x")), EDatabaseError);
    // The lookup set is never moved, and a closed one gives no value.
    EXPECT_EQ(Zus->FieldByName(QStringLiteral("Nummer")).AsInteger(), 10);
    // Still on 1/10, its first row, although the lookup for Labor took its value from 2/10.
    EXPECT_EQ(Zus->FieldByName(QStringLiteral("Typ")).AsInteger(), 1);
    Zus->Close();
    // Back on Huber, whose lookup gave 0.9 above. With Dkkzus closed the result must be null, not
    // the value found earlier.
    T.First();
    EXPECT_TRUE(Punktwert.IsNull());
}

// A row whose values are set one by one computes its calculated fields when
// one is read, not once for every value; what a reader sees is always the
// row as it stands, before and after the post or a cancel.
TEST_F(DeclaredFields, CalculatedFieldsOfARowBeingEditedAreComputedWhenReadNotForEveryValueSet)
{
    TTable T(&Session);
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("ADRESSEN"));
    T.AddDataField(QStringLiteral("Typ"));
    T.AddDataField(QStringLiteral("Nummer"));
    T.AddDataField(QStringLiteral("Name"));
    T.AddDataField(QStringLiteral("Faktor"));
    TField& Kurz = T.AddCalcField(QStringLiteral("Kurz"), ftString, 20);
    int Calls = 0;
    T.OnCalcFields = [&](TDataSet& D) {
        ++Calls;
        D.FieldByName(QStringLiteral("Kurz"))
            .SetAsString(D.FieldByName(QStringLiteral("Name")).AsString().left(3) + QLatin1Char('/') +
                         D.FieldByName(QStringLiteral("Faktor")).AsString());
    };
    T.Open();
    TField& Name = T.FieldByName(QStringLiteral("Name"));
    TField& Faktor = T.FieldByName(QStringLiteral("Faktor"));
    EXPECT_EQ(Kurz.AsString(), QStringLiteral("Hub/1234,5"));

    T.Edit();
    // Taken after Edit, so that a computation caused by Edit itself does not count against the
    // three assignments.
    const int AtEdit = Calls;
    Name.SetAsString(QStringLiteral("Schulz"));
    Faktor.SetAsFloat(2);
    Name.SetAsString(QStringLiteral("Zahn"));
    EXPECT_EQ(Calls, AtEdit);
    // The first read computes once with the latest of all values, Zahn and 2. The second read
    // finds nothing changed and uses the result again, hence one call in total.
    EXPECT_EQ(Kurz.AsString(), QStringLiteral("Zah/2"));
    EXPECT_EQ(Kurz.AsString(), QStringLiteral("Zah/2"));
    EXPECT_EQ(Calls, AtEdit + 1);

    // Every value set still reports itself, and a reader at that moment
    // sees the calculated field with the value just set.
    QStringList Seen;
    // The handler reads Kurz at each change, so here every assignment does cause a computation,
    // and each sees its own value.
    Name.OnChange = [&](TField&) { Seen << Kurz.AsString(); };
    Name.SetAsString(QStringLiteral("Abel"));
    Name.SetAsString(QStringLiteral("Berg"));
    EXPECT_EQ(Seen, (QStringList{QStringLiteral("Abe/2"), QStringLiteral("Ber/2")}));
    // Detached because the following steps set Name again and would add to Seen.
    Name.OnChange = nullptr;

    // Not read before the post, so the calculated field is out of date when Post runs. Afterwards
    // it must show 3, not the 2 from the last read.
    Faktor.SetAsFloat(3);
    T.Post();
    EXPECT_EQ(Kurz.AsString(), QStringLiteral("Ber/3"));

    T.Edit();
    Name.SetAsString(QStringLiteral("Weg"));
    T.Cancel();
    // "Weg" was never read and is discarded; a result computed from the edited values must not
    // outlast the cancel.
    EXPECT_EQ(Kurz.AsString(), QStringLiteral("Ber/3"));

    // A new row's fields too.
    T.Append();
    T.FieldByName(QStringLiteral("Typ")).SetAsInteger(3);
    T.FieldByName(QStringLiteral("Nummer")).SetAsInteger(1);
    Name.SetAsString(QStringLiteral("Neumann"));
    // Faktor has not been set in the new row, so nothing follows the slash.
    EXPECT_EQ(Kurz.AsString(), QStringLiteral("Neu/"));
    T.Post();
    EXPECT_EQ(Kurz.AsString(), QStringLiteral("Neu/"));
}

TEST_F(DeclaredFields, DisplayTextFollowsFormatsDisplayValuesAndOnGetText)
{
    auto T = OpenTable(QStringLiteral("ADRESSEN"));
    TField& Faktor = T->FieldByName(QStringLiteral("Faktor"));
    TField& Aktiv = T->FieldByName(QStringLiteral("Aktiv"));
    // The format is written with a comma for grouping and a point for decimals, while the result
    // uses the German signs: 1234.5 becomes 1.234,50. Text, meant for editing, ignores the format.
    Faktor.DisplayFormat = QStringLiteral("0,.00");
    Aktiv.DisplayValues = QStringLiteral("Wahr;Falsch");
    EXPECT_EQ(Faktor.DisplayText(), QStringLiteral("1.234,50"));
    EXPECT_EQ(Faktor.Text(), QStringLiteral("1234,5"));
    EXPECT_EQ(Aktiv.DisplayText(), QStringLiteral("Wahr"));
    T->Next();
    // 0.125 is exact in binary, so this is a true tie: it is rounded up to 0,13, where rounding to
    // the even digit would give 0,12.
    EXPECT_EQ(Faktor.DisplayText(), QStringLiteral("0,13"));
    EXPECT_EQ(Aktiv.DisplayText(), QStringLiteral("Falsch"));
    T->Next();
    EXPECT_EQ(Faktor.DisplayText(), QString());  // null shows blank
    // The handler replaces the text only for a null value.
    Faktor.OnGetText = [](TField& F, QString& Text, bool) {
        if (F.IsNull())
            Text = QStringLiteral("-");
    };
    EXPECT_EQ(Faktor.DisplayText(), QStringLiteral("-"));
    T->Edit();
    // Input takes the same forms as the display: "Wahr" is turned back into a Boolean by way of
    // DisplayValues, and the grouping point in 1.000,25 is dropped. Both fields were null in this
    // row before.
    Aktiv.SetText(QStringLiteral("Wahr"));
    Faktor.SetText(QStringLiteral("1.000,25"));
    T->Post();
    EXPECT_TRUE(Aktiv.AsBoolean());
    EXPECT_DOUBLE_EQ(Faktor.AsFloat(), 1000.25);
    // No label was set, so the field name stands in for it.
    EXPECT_EQ(Faktor.DisplayLabel(), QStringLiteral("Faktor"));
}

TEST_F(DeclaredFields, FieldEventsValidateAndReportChanges)
{
    auto T = OpenTable(QStringLiteral("ADRESSEN"));
    TField& Name = T->FieldByName(QStringLiteral("Name"));
    QStringList Changes;
    // Runs when the new value can already be read through the field but has not been accepted. An
    // exception raised here puts the old value back.
    Name.OnValidate = [](TField& F) {
        if (F.AsString().isEmpty())
            DatabaseError(QStringLiteral("Name fehlt"));
    };
    Name.OnChange = [&Changes](TField& F) { Changes << F.AsString(); };
    T->Edit();
    Name.SetAsString(QStringLiteral("Neu"));
    // Clear makes the text empty and is refused, so Name keeps "Neu" and OnChange does not report
    // a second change.
    EXPECT_THROW(Name.Clear(), EDatabaseError);
    EXPECT_EQ(Name.AsString(), QStringLiteral("Neu"));
    EXPECT_EQ(Changes, QStringList{QStringLiteral("Neu")});
    T->Cancel();
}

}  // namespace

namespace {

// A data set that computes its calculated fields on read passes rows without
// its handler; a read computes them once for the row the cursor stands on,
// in every state a reader meets: after a move or a key search, in a filter,
// in a shadow read of other rows, while editing and after the post. The
// first table computes at every move, as before.
TEST_F(DeclaredFields, ADataSetComputingOnReadPassesRowsWithoutItsHandlerAndReadsEachRowsOwnValue)
{
    // Both passes expect the same values; only the number of handler calls may differ.
    for (const bool AufAbruf : {false, true}) {
        SCOPED_TRACE(AufAbruf ? "on read" : "at every move");
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("ADRESSEN"));
        T.AddDataField(QStringLiteral("Typ"));
        T.AddDataField(QStringLiteral("Nummer"));
        T.AddDataField(QStringLiteral("Name"));
        TField& Kurz = T.AddCalcField(QStringLiteral("Kurz"), ftString, 10);
        int Calls = 0;
        T.OnCalcFields = [&](TDataSet& D) {
            ++Calls;
            D.FieldByName(QStringLiteral("Kurz")).SetAsString(D.FieldByName(QStringLiteral("Name")).AsString().left(3));
        };
        T.CalcFieldsOnRead = AufAbruf;
        T.Open();
        TField& Name = T.FieldByName(QStringLiteral("Name"));
        QStringList Namen;
        for (T.First(); !T.Eof(); T.Next())
            Namen << Name.AsString();
        EXPECT_EQ(Namen, (QStringList{"Huber", "Maier", "Labor"}));
        // The walk reads Name only. On read, no row needs its calculated field and the handler
        // never runs; otherwise it runs for at least each of the three rows.
        if (AufAbruf)
            EXPECT_EQ(Calls, 0);
        else
            EXPECT_GE(Calls, 3);

        Calls = 0;
        ASSERT_TRUE(T.FindKey({1, 11}));
        EXPECT_EQ(Kurz.AsString(), QStringLiteral("Mai"));
        EXPECT_EQ(Kurz.AsString(), QStringLiteral("Mai"));
        T.Prior();
        EXPECT_EQ(Kurz.AsString(), QStringLiteral("Hub"));
        T.Last();
        EXPECT_EQ(Kurz.AsString(), QStringLiteral("Lab"));
        // Four reads on three rows: the repeated read on Maier uses the first result.
        if (AufAbruf) {
            EXPECT_EQ(Calls, 3);
        }

        // A filter that asks the calculated field sees each row's own.
        T.OnFilterRecord = [&Kurz](TDataSet&, bool& Accept) { Accept = Kurz.AsString() != QStringLiteral("Mai"); };
        // The filter reads Kurz for a row that is still being judged. A result kept from the row
        // before would let Maier through or drop a neighbour.
        T.SetFiltered(true);
        Namen.clear();
        for (T.First(); !T.Eof(); T.Next())
            Namen << Kurz.AsString();
        EXPECT_EQ(Namen, (QStringList{"Hub", "Lab"}));
        T.SetFiltered(false);
        T.OnFilterRecord = nullptr;

        // Edited, a shadow read sees the stored rows; the row being edited
        // shows what is typed, and after the post what was stored.
        ASSERT_TRUE(T.FindKey({2, 10}));
        T.Edit();
        Name.SetAsString(QStringLiteral("Zahnlabor"));
        EXPECT_EQ(Kurz.AsString(), QStringLiteral("Zah"));
        Namen.clear();
        // The visit reads the stored rows in turn, so the third gives "Lab" although that row is
        // being edited as Zahnlabor.
        T.VisitRows(0, 3, [&](int) { Namen << Kurz.AsString(); });
        EXPECT_EQ(Namen, (QStringList{"Hub", "Mai", "Lab"}));
        // The results computed for visited rows must not remain behind: the edited row shows its
        // own again.
        EXPECT_EQ(Kurz.AsString(), QStringLiteral("Zah"));
        T.Post();
        EXPECT_EQ(Kurz.AsString(), QStringLiteral("Zah"));
        T.First();
        EXPECT_EQ(Kurz.AsString(), QStringLiteral("Hub"));
        T.Close();
        EXPECT_TRUE(Kurz.IsNull());
        // Put back for the other pass.
        T.Open();
        ASSERT_TRUE(T.FindKey({2, 10}));
        T.Edit();
        Name.SetAsString(QStringLiteral("Labor"));
        T.Post();
    }
}

TEST_F(DeclaredFields, AShadowReadSeesVisibleRowsWithTheirCalculatedFieldsWithoutMovingTheDataSet)
{
    TTable T(&Session);
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("ADRESSEN"));
    T.AddDataField(QStringLiteral("Typ"));
    T.AddDataField(QStringLiteral("Name"));
    TField& Kurz = T.AddCalcField(QStringLiteral("Kurz"), ftString, 10);
    T.OnCalcFields = [](TDataSet& D) {
        D.FieldByName(QStringLiteral("Kurz")).SetAsString(D.FieldByName(QStringLiteral("Name")).AsString().left(2));
    };
    // Hides Maier, so the visible rows are Huber at position 0 and Labor at position 1.
    T.SetFilter(QStringLiteral("Name <> 'Maier'"));
    T.SetFiltered(true);
    T.Open();
    T.Last();  // Labor
    int Scrolls = 0;
    // Attached after Last, so that only scrolling caused by the steps below would be counted.
    T.AfterScroll = [&Scrolls](TDataSet&) { ++Scrolls; };
    T.Edit();
    T.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Labor Süd"));
    EXPECT_EQ(T.VisiblePosition(), 1);
    QStringList Seen;
    // Five rows are asked for but two are visible; the result is the number really read, and the
    // callback receives positions counted among visible rows.
    int Read = T.VisitRows(0, 5, [&](int Position) {
        Seen << QStringLiteral("%1:%2/%3").arg(Position).arg(T.FieldByName(QStringLiteral("Name")).AsString(), Kurz.AsString());
    });
    EXPECT_EQ(Read, 2);
    EXPECT_EQ(Seen, (QStringList{"0:Huber/Hu", "1:Labor/La"}));  // stored rows, not the edit buffer
    // A visit may also begin further on: one row from position 1.
    EXPECT_EQ(T.VisitRows(1, 1, [&](int) { Seen << Kurz.AsString(); }), 1);
    EXPECT_EQ(Scrolls, 0);
    // After both visits the table is still being edited, on the same row and with the typed name,
    // so the Post below writes it as if nothing had come between.
    EXPECT_EQ(T.State(), dsEdit);
    EXPECT_EQ(T.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Labor Süd"));
    T.Post();
    EXPECT_EQ(Kurz.AsString(), QStringLiteral("La"));
    EXPECT_EQ(T.FieldByName(QStringLiteral("Typ")).AsInteger(), 2);
}

}  // namespace
