// Orphan removal: which dependent rows go, where their copies land, and that
// a failure leaves the table as it was.
#include "tests/repair/RepairFixture.h"

#include "repair/DataIntegrity.h"
#include "tests/support/HeldRow.h"
#include "tests/support/Python.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The tests fill tables through Add and its two wrappers, run CheckDataIntegrity on the same Db
// and data directory, and read the outcome back with Column. Add and Column each work on a TTable
// of their own and close it before they return, so no table the helpers opened is still in use
// while the check removes rows.
class DataIntegrity : public RepairTest {
protected:
    // Appends one row. The map's keys are field names, so a test sets only the fields its removal
    // rule looks at and leaves the others untouched.
    void Add(const QString& TableName, const QVariantMap& Values)
    {
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(TableName);
        T.Open();
        T.Append();
        for (auto It = Values.begin(); It != Values.end(); ++It)
            T.FieldByName(It.key()).SetValue(It.value());
        T.Post();
        T.Close();
    }
    // Kunde is derived from Referenz, so the parts of one voucher share a customer: Voucher(3, 0)
    // and Voucher(3, 1) both get K3 and differ in BelegSplit alone.
    void Voucher(int Referenz, int Split)
    {
        Add(QStringLiteral("BELEG.DB"), {{QStringLiteral("Referenz"), Referenz}, {QStringLiteral("BelegSplit"), Split},
                                         {QStringLiteral("Kunde"), QStringLiteral("K%1").arg(Referenz)}});
    }
    // RefNummer points to the Referenz of a voucher, which need not exist. Text is what the tests
    // recognise the row by once others are gone.
    void Line(int RefNummer, const QString& Text)
    {
        Add(QStringLiteral("BZEILEN.DB"),
            {{QStringLiteral("RefNummer"), RefNummer}, {QStringLiteral("Bezeichnung"), Text}});
    }
    // The path of the table's own file, which the Python script opens directly as an SQLite
    // database, past the engine under test.
    QString File(const QString& TableName) const { return Tree.DataDir() + QLatin1Char('/') + TableName; }
    // Returns one field of every row as text, sorted, so that expectations do not depend on the
    // order in which the table is walked. Duplicates stay in the list, so its length is also the
    // row count. The sort is by text: "10" comes before "9".
    QStringList Column(const QString& TableName, const QString& Field)
    {
        QStringList Values;
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(TableName);
        T.Open();
        for (T.First(); !T.Eof(); T.Next())
            Values << T.FieldByName(Field).AsString();
        T.Close();
        Values.sort();
        return Values;
    }
};

// The expected orphans come from an SQL query of their own, not from the code under test. What
// that query returns is then compared with the rows moved to the side table.
TEST_F(DataIntegrity, VoucherLinesGoExactlyWhenNoSplitPartOfTheirVoucherExistsAndAreKeptInTheSideTable)
{
    Voucher(1, 0);
    Voucher(2, 1);  // only a later split part: its lines belong to an existing voucher
    // Voucher 3 has two parts and one line. If the check counted a line once per matching part, it
    // would examine 7 lines instead of 6.
    Voucher(3, 0);
    Voucher(3, 1);
    Line(1, QStringLiteral("eins"));
    Line(2, QStringLiteral("zwei"));
    Line(3, QStringLiteral("drei"));
    Line(4, QStringLiteral("vier"));
    Line(7, QStringLiteral("sieben"));
    Line(7, QStringLiteral("sieben b"));

    // The oracle: the lines for which no voucher of their reference exists at all.
    const QString Orphans = QString::fromUtf8(RunPython(QStringLiteral(
        "import sqlite3, sys\n"
        "c = sqlite3.connect(sys.argv[1])\n"
        "c.execute('ATTACH ? AS b', (sys.argv[2],))\n"
        "rows = c.execute('SELECT Bezeichnung FROM main.data d WHERE NOT EXISTS "
        "(SELECT 1 FROM b.data v WHERE v.Referenz = d.RefNummer) ORDER BY Bezeichnung').fetchall()\n"
        "print(','.join(r[0] for r in rows))\n"),
        {File(QStringLiteral("BZEILEN.DB")), File(QStringLiteral("BELEG.DB"))})).trimmed();
    // Pinning the query's result to a literal keeps an empty answer from passing as agreement. The
    // same text is split at the commas further down, so no line text may contain one.
    ASSERT_EQ(Orphans, QStringLiteral("sieben,sieben b,vier"));

    TDataIntegrity Check(Db, Tree.DataDir());
    QStringList Shown;
    // Has to be set before the run, because the notices arrive while the rows are being removed.
    Check.ShowPath = [&](const QString& Text) { Shown << Text; };
    const TOrphanResult R = Check.CheckDataIntegrity(QStringLiteral("BZEILEN.DB"));

    EXPECT_TRUE(R.Error.isEmpty()) << R.Error.toStdString();
    // Two missing references make three deleted rows: one line of reference 4 and two of reference
    // 7.
    EXPECT_EQ(R.Deleted, 3);
    EXPECT_EQ(R.Examined, 6);
    // Only the end of the status is compared, so any text in front of the count may change.
    EXPECT_TRUE(R.Status.endsWith(QStringLiteral("3 verwaiste Datensätze gelöscht."))) << R.Status.toStdString();
    EXPECT_EQ(Column(QStringLiteral("BZEILEN.DB"), QStringLiteral("Bezeichnung")),
              (QStringList{QStringLiteral("drei"), QStringLiteral("eins"), QStringLiteral("zwei")}));
    EXPECT_EQ(Column(QStringLiteral("Geloescht_BZEILEN.DB"), QStringLiteral("Bezeichnung")),
              Orphans.split(QLatin1Char(',')));
    EXPECT_TRUE(Shown.contains(QStringLiteral("Zeile 4 vier gelöscht !")));
}

// A booking without a voucher survives only with a TypischeArbeit above 0: 11 and 12 stay with 1
// and 2, 13 and 14 go with 0 and -1. Booking 10 also has 0 but stays, because voucher 1 exists.
TEST_F(DataIntegrity, BookingWithoutVoucherStaysOnlyAsTypicalWorkTemplate)
{
    Voucher(1, 0);
    struct Case {
        int Nr;
        int Referenz;
        int TypischeArbeit;
        bool Stays;
    };
    const Case Cases[] = {{10, 1, 0, true}, {11, 9, 1, true}, {12, 9, 2, true}, {13, 9, 0, false}, {14, 9, -1, false}};
    for (const Case& C : Cases)
        Add(QStringLiteral("BUCHUNG.DB"), {{QStringLiteral("Buchungs-Nr"), C.Nr},
                                           {QStringLiteral("BelegReferenz"), C.Referenz},
                                           {QStringLiteral("TypischeArbeit"), C.TypischeArbeit}});
    TDataIntegrity Check(Db, Tree.DataDir());
    const TOrphanResult R = Check.CheckDataIntegrity(QStringLiteral("BUCHUNG.DB"));
    EXPECT_TRUE(R.Error.isEmpty()) << R.Error.toStdString();
    // Built in table order 10, 11, 12, which is also the text order Column returns. Numbers of
    // different length, such as 9 and 10, would break that match.
    QStringList Left;
    for (const Case& C : Cases)
        if (C.Stays)
            Left << QString::number(C.Nr);
    EXPECT_EQ(Column(QStringLiteral("BUCHUNG.DB"), QStringLiteral("Buchungs-Nr")), Left);
}

// Each plan, material, legend, choice and line table loses exactly the rows
// whose booking, voucher or metal booking is gone, each with its notice.
TEST_F(DataIntegrity, EachDependentTableLosesTheRowsWhoseParentIsGoneWithItsNotice)
{
    // One dependent table: its field Schluessel holds the value that must be found in ElternFeld
    // of the table Eltern.
    struct Fall {
        const char* Tabelle;
        const char* Eltern;
        const char* ElternFeld;
        const char* Schluessel;
        const char* Zweites;   // a second field that tells the rows apart; empty: none
        const char* Hinweis;   // for the row of parent 6
    };
    const Fall Faelle[] = {
        {"GZSPLANUNG.DB", "BUCHUNG.DB", "Buchungs-Nr", "Buchung", "Zahn", "Planung 6 21 gelöscht !"},
        {"GZSMATERIAL.DB", "BUCHUNG.DB", "Buchungs-Nr", "BuchungsNr", "Nummer", "Material 6 21 gelöscht !"},
        {"GZSLEGENDE.DB", "BUCHUNG.DB", "Buchungs-Nr", "Buchung", "Planung", "Legende 6 21 gelöscht !"},
        {"GZSPLANWAHL.DB", "BUCHUNG.DB", "Buchungs-Nr", "Buchung", "Zahn", "Wahlpos 6 21 gelöscht !"},
        {"GZSPZEILEN.DB", "BUCHUNG.DB", "Buchungs-Nr", "BuchungNr", "", "P-Zeilen für fehl. Buchung 6 gelöscht !"},
        {"BZEILENKA.DB", "BELEG.DB", "Referenz", "RefNummer", "Bezeichnung", "Zeile 6 21 gelöscht !"},
        // The line numbers count by themselves: the second row is line 2.
        {"GTRZEIL.DB", "GTRBUCH.DB", "Referenz", "Referenz", "", "Buchung-Nr. 6 Zeile 2 gelöscht !"},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Tabelle);
        const QString Tabelle = QString::fromLatin1(F.Tabelle);
        // Five entries share BUCHUNG.DB as parent. The parent row 5 is written for the first of
        // them and found by the others, so the same booking number is not appended again.
        if (Column(QString::fromLatin1(F.Eltern), QString::fromLatin1(F.ElternFeld)).isEmpty())
            Add(QString::fromLatin1(F.Eltern), {{QString::fromLatin1(F.ElternFeld), 5}});
        // Parent 5 exists and parent 6 does not, so each table must keep one row and lose one.
        for (const int Nr : {5, 6}) {
            QVariantMap Werte{{QString::fromLatin1(F.Schluessel), Nr}};
            // An empty string means the table needs no second field. Otherwise 21 goes in, and it
            // reappears in the notice, as in "Planung 6 21".
            if (*F.Zweites)
                Werte.insert(QString::fromLatin1(F.Zweites), 21);
            Add(Tabelle, Werte);
        }
        QStringList Hinweise;
        TDataIntegrity Check(Db, Tree.DataDir());
        Check.ShowPath = [&Hinweise](const QString& Text) {
            if (!Text.isEmpty())
                Hinweise << Text;
        };
        const TOrphanResult R = Check.CheckDataIntegrity(Tabelle);
        EXPECT_TRUE(R.Error.isEmpty()) << R.Error.toStdString();
        EXPECT_EQ(R.Deleted, 1);
        // The count alone would also fit if the wrong row had gone; the remaining key 5 shows that
        // it was the row of parent 6.
        EXPECT_EQ(Column(Tabelle, QString::fromLatin1(F.Schluessel)), QStringList{QStringLiteral("5")});
        EXPECT_TRUE(Hinweise.contains(QString::fromUtf8(F.Hinweis))) << Hinweise.join(u'/').toStdString();
    }
}

// A picture lies in Photo, booking number, underscore, picture number. Booking 6 is missing, so
// both its rows go, though only the first has a file on disk. The picture of booking 5 must stay.
TEST_F(DataIntegrity, OrphanPhotoTakesItsPictureFileAndAMissingFileIsNoError)
{
    Add(QStringLiteral("BUCHUNG.DB"), {{QStringLiteral("Buchungs-Nr"), 5}});
    Add(QStringLiteral("PHOTOS.DB"), {{QStringLiteral("Buchungs-Nr"), 5}, {QStringLiteral("Bild-Nr"), 1}});
    Add(QStringLiteral("PHOTOS.DB"), {{QStringLiteral("Buchungs-Nr"), 6}, {QStringLiteral("Bild-Nr"), 1}});
    Add(QStringLiteral("PHOTOS.DB"), {{QStringLiteral("Buchungs-Nr"), 6}, {QStringLiteral("Bild-Nr"), 2}});
    ASSERT_TRUE(QDir().mkpath(Tree.DataDir() + QStringLiteral("/Photos")));
    // Empty files are enough, since only their existence is tested. Photo6_2.cmp is left out on
    // purpose, so that removing row 6/2 meets a missing file.
    for (const char* Name : {"Photo5_1.cmp", "Photo6_1.cmp"}) {
        QFile F(Tree.DataDir() + QStringLiteral("/Photos/") + QString::fromUtf8(Name));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    }
    TDataIntegrity Check(Db, Tree.DataDir());
    const TOrphanResult R = Check.CheckDataIntegrity(QStringLiteral("PHOTOS.DB"));
    EXPECT_TRUE(R.Error.isEmpty()) << R.Error.toStdString();
    EXPECT_EQ(R.Deleted, 2);
    EXPECT_TRUE(QFile::exists(Tree.DataDir() + QStringLiteral("/Photos/Photo5_1.cmp")));
    EXPECT_FALSE(QFile::exists(Tree.DataDir() + QStringLiteral("/Photos/Photo6_1.cmp")));
}

// A picture row that another station holds stops the removal and brings back
// the rows already removed: their picture files stay beside them.
TEST_F(DataIntegrity, APictureRowHeldElsewhereKeepsEveryPictureFileOfTheUndoneRemoval)
{
    // This test adds no booking 6, so both rows are orphans and the check has to try to remove
    // them.
    Add(QStringLiteral("PHOTOS.DB"), {{QStringLiteral("Buchungs-Nr"), 6}, {QStringLiteral("Bild-Nr"), 1}});
    Add(QStringLiteral("PHOTOS.DB"), {{QStringLiteral("Buchungs-Nr"), 6}, {QStringLiteral("Bild-Nr"), 2}});
    ASSERT_TRUE(QDir().mkpath(Tree.DataDir() + QStringLiteral("/Photos")));
    for (const char* Name : {"Photo6_1.cmp", "Photo6_2.cmp"}) {
        QFile F(Tree.DataDir() + QStringLiteral("/Photos/") + QString::fromUtf8(Name));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    }
    // The held row 6/2 is the second by key: a run in key order has already removed 6/1 when it
    // meets the hold, so there is something to bring back.
    HeldRow AndereStation;
    ASSERT_TRUE(AndereStation.Hold(Tree.DataDir(), QStringLiteral("PHOTOS.DB"), QStringLiteral("Buchungs-Nr;Bild-Nr"),
                                   {6, 2}, &Session))
        << AndereStation.Error().toStdString();
    TDataIntegrity Check(Db, Tree.DataDir());
    const TOrphanResult R = Check.CheckDataIntegrity(QStringLiteral("PHOTOS.DB"));
    // The hold ends before the table is read back, so that what follows shows the result of the
    // removal and not the effect of the lock.
    AndereStation.Release();
    EXPECT_FALSE(R.Error.isEmpty());
    // A removal that was undone counts as none, even if a row had already gone before the run
    // stopped.
    EXPECT_EQ(R.Deleted, 0);
    EXPECT_EQ(Column(QStringLiteral("PHOTOS.DB"), QStringLiteral("Bild-Nr")), (QStringList{"1", "2"}));
    EXPECT_TRUE(QFile::exists(Tree.DataDir() + QStringLiteral("/Photos/Photo6_1.cmp")));
    EXPECT_TRUE(QFile::exists(Tree.DataDir() + QStringLiteral("/Photos/Photo6_2.cmp")));
}

TEST_F(DataIntegrity, LowerCaseNameOrUnknownTableChangesNothing)
{
    Line(4, QStringLiteral("vier"));
    TDataIntegrity Check(Db, Tree.DataDir());
    EXPECT_EQ(Check.CheckDataIntegrity(QStringLiteral("bzeilen.db")).Deleted, 0);
    EXPECT_EQ(Check.CheckDataIntegrity(QStringLiteral("ARTIKEL.DB")).Deleted, 0);
    EXPECT_EQ(Column(QStringLiteral("BZEILEN.DB"), QStringLiteral("Bezeichnung")), QStringList{QStringLiteral("vier")});
    // The side table must not appear either, since neither call had a row to keep.
    EXPECT_FALSE(Db.TableExists(QStringLiteral("Geloescht_BZEILEN.DB")));
}

// An exception from the ShowPath callback does not leave CheckDataIntegrity: its text comes back
// as Error and within Status, and the rows are restored.
TEST_F(DataIntegrity, FailureMidwayDeletesNothingAndIsReportedInsteadOfIgnored)
{
    Line(4, QStringLiteral("vier"));
    Line(5, QStringLiteral("fünf"));
    TDataIntegrity Check(Db, Tree.DataDir());
    int Shown = 0;
    // The second deletion's announcement fails, after the first row went.
    Check.ShowPath = [&](const QString& Text) {
        // The count rises only for texts that are not empty, because the left side of the
        // condition is tested first. Notice 1 passes and notice 2 throws.
        if (!Text.isEmpty() && ++Shown == 2)
            throw std::runtime_error("abgebrochen");
    };
    const TOrphanResult R = Check.CheckDataIntegrity(QStringLiteral("BZEILEN.DB"));
    EXPECT_EQ(R.Error, QStringLiteral("abgebrochen"));
    EXPECT_EQ(R.Deleted, 0);
    EXPECT_TRUE(R.Status.contains(QStringLiteral("abgebrochen")));
    EXPECT_EQ(Column(QStringLiteral("BZEILEN.DB"), QStringLiteral("Bezeichnung")),
              (QStringList{QStringLiteral("fünf"), QStringLiteral("vier")}));
    // The copies are undone together with the deletions. Otherwise a row would stand in its own
    // table and among the deleted ones at the same time.
    EXPECT_TRUE(Column(QStringLiteral("Geloescht_BZEILEN.DB"), QStringLiteral("Bezeichnung")).isEmpty());
}

}  // namespace
