// The tables of the process's private folder are written by this process
// alone, so each one's connection keeps its file locked from statement to
// statement. Every other way this process reaches such a file (a
// transaction, which opens the first file it writes and attaches the rest,
// a query over several tables, a copy of rows) must still get in at once
// and see what the cursors wrote, and the cursors must see what it wrote.
#include "tests/platform/engine/EngineFixture.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TQuery.h"
#include "platform/os/TDateTime.h"
#include "platform/os/TPrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

const QString Nr = QStringLiteral("Nr");
const QString Name = QStringLiteral("Name");

TFieldDefs Fields()
{
    TFieldDefs F;
    F.Add(Nr, ftInteger);
    F.Add(Name, ftString, 20);
    return F;
}

TIndexDefs Indexes()
{
    TIndexDefs I;
    I.Add(QString(), Nr, ixPrimary | ixUnique);
    return I;
}

// Public: the cases below act on the fixture through a reference.
class PrivateTables : public EngineFixture {
public:
    using EngineFixture::OpenTable;

    void SetUp() override
    {
        EngineFixture::SetUp();
        Folder = std::make_unique<TPrivateFolder>(QStringLiteral("privat"));
        Temp = std::make_unique<TDatabase>(&Session);
        Temp->SetDatabaseName(QStringLiteral("DuzozeZevu"));
        Temp->SetDirectory(Folder->Path());
        Temp->Open();
    }
    void TearDown() override
    {
        A.reset();
        B.reset();
        Temp.reset();
        Folder.reset();
        EngineFixture::TearDown();
    }

    // Two new tables, numbered apart from those of an earlier case.
    void Fresh(int Fall)
    {
        A.reset();
        B.reset();
        NameA = QStringLiteral("XTMPtA_%1.db").arg(Fall);
        NameB = QStringLiteral("XTMPtB_%1.db").arg(Fall);
        A = Written(NameA, {{1, QStringLiteral("Anna")}, {2, QStringLiteral("Bert")}});
        B = Written(NameB, {{7, QStringLiteral("Gerd")}});
    }

    // An open cursor on a table of the private folder.
    std::unique_ptr<TTable> Cursor(const QString& Table)
    {
        auto T = std::make_unique<TTable>(&Session);
        T->SetDatabaseName(QStringLiteral("DuzozeZevu"));
        T->SetTableName(Table);
        T->Open();
        return T;
    }

    // A table of the private folder, written and read through its cursor,
    // so its connection holds the file.
    std::unique_ptr<TTable> Written(const QString& Table, const std::vector<std::pair<int, QString>>& Rows)
    {
        Temp->CreateTable(Table, Fields(), Indexes());
        auto T = Cursor(Table);
        for (const auto& [Nummer, Text] : Rows)
            T->AppendRecord({Nummer, Text});
        T->First();
        return T;
    }

    // How often this process has the table's file open: a closed table
    // whose connection the engine kept still counts once.
    int OpenHandles(const QString& Table) const
    {
        const QString File = QFileInfo(Folder->Path() + QLatin1Char('/') + Table).canonicalFilePath();
        int N = 0;
        const QDir Fds(QStringLiteral("/proc/self/fd"));
        for (const QString& Fd : Fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            N += QFile::symLinkTarget(Fds.filePath(Fd)) == File;
        return N;
    }

    QStringList Query(const QString& Sql)
    {
        TQuery Q(&Session);
        Q.SetDatabaseName(QStringLiteral("DuzozeZevu"));
        Q.SQL << Sql;
        Q.Open();
        return Walk(Q, Name);
    }

    std::unique_ptr<TPrivateFolder> Folder;
    std::unique_ptr<TDatabase> Temp;
    std::unique_ptr<TTable> A, B;
    QString NameA, NameB;
};

TEST_F(PrivateTables, AnotherConnectionOfTheProcessGetsInAndBothSidesSeeEachOthersRows)
{
    struct Case {
        const char* Name;
        std::function<void(PrivateTables&)> Act;
        QStringList InA, InB;
    };
    const Case Cases[] = {
        {"a transaction writing one held file",
         [](PrivateTables& F) {
             F.Temp->StartTransaction();
             F.A->AppendRecord({3, QStringLiteral("Carl")});
             F.Temp->Commit();
         },
         {"Anna", "Bert", "Carl"},
         {"Gerd"}},
        {"a transaction attaching the second held file",
         [](PrivateTables& F) {
             F.Temp->StartTransaction();
             F.A->AppendRecord({3, QStringLiteral("Carl")});
             F.B->AppendRecord({8, QStringLiteral("Hans")});
             F.Temp->Commit();
         },
         {"Anna", "Bert", "Carl"},
         {"Gerd", "Hans"}},
        {"a rolled back transaction over both",
         [](PrivateTables& F) {
             F.Temp->StartTransaction();
             ASSERT_TRUE(F.A->FindKey({1}));
             F.A->Delete();
             F.B->AppendRecord({8, QStringLiteral("Hans")});
             F.Temp->Rollback();
         },
         {"Anna", "Bert"},
         {"Gerd"}},
        {"a query over both",
         [](PrivateTables& F) {
             EXPECT_EQ(F.Query(QStringLiteral("SELECT Name FROM \"%1\" UNION ALL SELECT Name FROM \"%2\" ORDER BY 1")
                                   .arg(F.NameA, F.NameB)),
                       (QStringList{"Anna", "Bert", "Gerd"}));
         },
         {"Anna", "Bert"},
         {"Gerd"}},
        {"a copy of rows between them",
         [](PrivateTables& F) {
             F.Temp->StartTransaction();
             EXPECT_EQ(F.Temp->CopyRows(F.NameB, F.NameA), 1);
             F.Temp->Commit();
         },
         {"Anna", "Bert", "Gerd"},
         {"Gerd"}},
    };
    int Fall = 0;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Fresh(++Fall);
        C.Act(*this);
        EXPECT_EQ(Walk(*A, Name), C.InA);
        EXPECT_EQ(Walk(*B, Name), C.InB);
        // The cursors write on afterwards, and a query sees it.
        A->AppendRecord({9, QStringLiteral("Zora")});
        EXPECT_EQ(Query(QStringLiteral("SELECT Name FROM \"%1\" WHERE Nr = 9").arg(NameA)), QStringList{"Zora"});
    }
}

// A temporary table is often written up to the moment it closes and opened
// again right after (a costing run does so with its positions). No other
// process reaches it, so its connection is kept without waiting for the
// file's time stamp to settle and it needs no lock file; whatever this
// process does to the file meanwhile must still show at the next open.
TEST_F(PrivateTables, ATableClosedRightAfterItsLastWriteKeepsItsConnectionAndSeesWhatChangedMeanwhile)
{
    struct Case {
        const char* Name;
        std::function<void(PrivateTables&)> Between;
        QStringList Seen;
    };
    const Case Cases[] = {
        {"nothing", [](PrivateTables&) {}, {"Anna", "Bert"}},
        {"a transaction copies rows in",
         [](PrivateTables& F) {
             F.Temp->StartTransaction();
             EXPECT_EQ(F.Temp->CopyRows(F.NameB, F.NameA), 1);
             F.Temp->Commit();
         },
         {"Anna", "Bert", "Gerd"}},
        {"the table is emptied", [](PrivateTables& F) { F.Temp->EmptyTable(F.NameA); }, {}},
        {"the table is created anew",
         [](PrivateTables& F) {
             F.Temp->DeleteTable(F.NameA);
             F.Temp->CreateTable(F.NameA, Fields(), Indexes());
         },
         {}},
        {"another table is renamed over it",
         [](PrivateTables& F) {
             F.B.reset();
             F.Temp->DeleteTable(F.NameA);
             F.Temp->RenameTable(F.NameB, F.NameA);
         },
         {"Gerd"}},
    };
    int Fall = 100;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Fresh(++Fall);
        A->AppendRecord({3, QStringLiteral("Carl")});
        ASSERT_TRUE(A->FindKey({3}));
        A->Delete();
        A.reset();
        EXPECT_EQ(OpenHandles(NameA), 1);
        EXPECT_FALSE(QFile::exists(Folder->Path() + QLatin1Char('/') + NameA + QStringLiteral(".lck")));
        C.Between(*this);
        A = Cursor(NameA);
        EXPECT_EQ(Walk(*A, Name), C.Seen);
        A->AppendRecord({9, QStringLiteral("Zora")});
        EXPECT_EQ(Query(QStringLiteral("SELECT Name FROM \"%1\" WHERE Nr = 9").arg(NameA)), QStringList{"Zora"});
    }
}

// A cursor keeps the rows it read while the file stays as it was, and a
// held private file tells that without a read of the file. Whatever changed
// the rows meanwhile, another cursor or another connection of the process,
// must still show at the cursor's next edit and at its next move.
TEST_F(PrivateTables, ACursorStandingOnARowSeesWhatChangedMeanwhileAtItsNextEditAndMove)
{
    struct Case {
        const char* Name;
        std::function<void(PrivateTables&, TTable&)> Change;
        QString Row;
        QStringList After;
    };
    auto Aendern = [](TTable& T) {
        ASSERT_TRUE(T.FindKey({1}));
        T.Edit();
        T.FieldByName(Name).SetAsString(QStringLiteral("Anne"));
        T.Post();
        T.AppendRecord({3, QStringLiteral("Carl")});
    };
    const Case Cases[] = {
        {"another cursor", [&](PrivateTables&, TTable& T) { Aendern(T); }, "Anne", {"Bert", "Carl"}},
        {"a transaction",
         [&](PrivateTables& F, TTable& T) {
             F.Temp->StartTransaction();
             Aendern(T);
             F.Temp->Commit();
         },
         "Anne",
         {"Bert", "Carl"}},
        {"a transaction rolled back",
         [&](PrivateTables& F, TTable& T) {
             F.Temp->StartTransaction();
             Aendern(T);
             F.Temp->Rollback();
         },
         "Anna",
         {"Bert"}},
        {"a copy of rows in a transaction",
         [](PrivateTables& F, TTable&) {
             F.Temp->StartTransaction();
             EXPECT_EQ(F.Temp->CopyRows(F.NameB, F.NameA), 1);
             F.Temp->Commit();
         },
         "Anna",
         {"Bert", "Gerd"}},
    };
    int Fall = 200;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Fresh(++Fall);
        // Both cursors have read the file, so its connection holds it.
        const auto Andere = Cursor(NameA);
        A->First();
        ASSERT_EQ(A->FieldByName(Name).AsString(), QStringLiteral("Anna"));
        C.Change(*this, *Andere);
        A->Edit();
        EXPECT_EQ(A->FieldByName(Name).AsString(), C.Row);
        A->Cancel();
        QStringList Weiter;
        for (A->Next(); !A->Eof(); A->Next())
            Weiter << A->FieldByName(Name).AsString();
        EXPECT_EQ(Weiter, C.After);
    }
}

// The rows a temporary table is given gather in one transaction of its own.
// A refused row must not take the others with it, and everything that reads
// the file another way (a copy, an export, the check, its last close) must
// find every row in it.
TEST_F(PrivateTables, RowsGatheredInATemporaryTableReachEveryOtherReaderOfTheFile)
{
    const QString Ziel = Tree.DataDir();
    struct Case {
        const char* Name;
        std::function<QStringList(PrivateTables&)> Lesen;
    };
    const Case Cases[] = {
        {"a copy into the data folder",
         [&](PrivateTables& F) {
             F.Temp->CopyTable(F.NameA, Ziel, QStringLiteral("KOPIE%1.DB").arg(F.NameA.size()));
             return Walk(*F.OpenTable(QStringLiteral("KOPIE%1.DB").arg(F.NameA.size())), Name);
         }},
        {"an export",
         [&](PrivateTables& F) {
             // An exported file keeps the name of its table.
             F.Temp->ExportTable(F.NameA, Ziel + QLatin1Char('/') + F.NameA);
             return Walk(*F.OpenTable(F.NameA), Name);
         }},
        {"the check",
         [](PrivateTables& F) {
             EXPECT_EQ(F.Temp->CheckTable(F.NameA), QStringLiteral("ok"));
             return F.Query(QStringLiteral("SELECT Name FROM \"%1\" ORDER BY Nr").arg(F.NameA));
         }},
        {"the last close, then a query",
         [](PrivateTables& F) {
             F.A.reset();
             return F.Query(QStringLiteral("SELECT Name FROM \"%1\" ORDER BY Nr").arg(F.NameA));
         }},
    };
    int Fall = 300;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Fresh(++Fall);
        EXPECT_THROW(A->AppendRecord({1, QStringLiteral("Doppelt")}), EDatabaseError);
        if (A->State() != dsBrowse)
            A->Cancel();
        A->AppendRecord({3, QStringLiteral("Carl")});
        EXPECT_EQ(Walk(*A, Name), (QStringList{"Anna", "Bert", "Carl"}));
        EXPECT_EQ(C.Lesen(*this), (QStringList{"Anna", "Bert", "Carl"}));
    }
}

// After a post the cursor shows the row as it wrote it, without reading it
// again from the file; every kind of field must read back as the file holds
// it, and the next edit must find the row unchanged.
TEST_F(PrivateTables, APostedRowReadsBackAsTheFileHoldsItAndEditsAgain)
{
    TFieldDefs Felder;
    Felder.Add(QStringLiteral("Nr"), ftAutoInc);
    Felder.Add(Name, ftString, 20);
    Felder.Add(QStringLiteral("Menge"), ftFloat);
    Felder.Add(QStringLiteral("Ja"), ftBoolean);
    Felder.Add(QStringLiteral("Am"), ftDate);
    Felder.Add(QStringLiteral("Notiz"), ftMemo, 240);
    Felder.Add(QStringLiteral("Bild"), ftBlob);
    TIndexDefs Index;
    Index.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
    const QString Tabelle = QStringLiteral("XTMPtArten.db");
    Temp->CreateTable(Tabelle, Felder, Index);
    auto Werte = [](TTable& T) {
        QStringList W;
        for (int i = 0; i < T.FieldCount(); ++i) {
            const TField& F = T.Fields(i);
            W << (F.DataType() == ftBlob ? QString::fromLatin1(F.Value().toByteArray().toHex()) : F.AsString());
        }
        return W;
    };
    auto T = Cursor(Tabelle);
    T->AppendRecord({QVariant(), QStringLiteral("Anna")});
    for (const bool Ganz : {true, false}) {
        SCOPED_TRACE(Ganz ? "whole numbers" : "fractions");
        T->Append();
        T->FieldByName(Name).SetAsString(QStringLiteral("Größe ß"));
        T->FieldByName(QStringLiteral("Menge")).SetAsFloat(Ganz ? 3.0 : 2.75);
        T->FieldByName(QStringLiteral("Ja")).SetAsBoolean(Ganz);
        T->FieldByName(QStringLiteral("Am")).SetAsDateTime(EncodeDate(2026, 12, 15));
        T->FieldByName(QStringLiteral("Notiz")).SetAsString(QString());
        dynamic_cast<TBlobField&>(T->FieldByName(QStringLiteral("Bild"))).SetBytes(Ganz ? QByteArray("\x00\x01", 2) : QByteArray());
        T->Post();
        const QStringList Gezeigt = Werte(*T);
        auto Andere = Cursor(Tabelle);
        ASSERT_TRUE(Andere->FindKey({T->FieldByName(QStringLiteral("Nr")).AsInteger()}));
        EXPECT_EQ(Gezeigt, Werte(*Andere));
        T->Edit();
        T->FieldByName(QStringLiteral("Menge")).SetAsFloat(4.5);
        T->Post();
        T->Edit();
        T->FieldByName(Name).SetAsString(QStringLiteral("Neu"));
        T->Post();
        Andere->Refresh();
        EXPECT_EQ(Andere->FieldByName(Name).AsString(), QStringLiteral("Neu"));
        EXPECT_EQ(Andere->FieldByName(QStringLiteral("Menge")).AsFloat(), 4.5);
    }
}

}  // namespace
