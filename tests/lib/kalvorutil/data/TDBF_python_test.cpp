// Files exchanged with Debian's dBase libraries for Python, both directions.
#include "lib/kalvorutil/data/TDBF.h"

#include "platform/os/TDateTime.h"
#include "tests/support/Python.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

namespace {

using DbfPython = TempTreeTest;

// Prints the encoding, the field list, the valid records and then the deleted ones, one per line.
// Sorting the items puts the fields in alphabetical order, so AKTIV comes first in the expected
// text although NAME is the first column.
const char* ReadWithDbfread = R"(
import sys
from dbfread import DBF
t = DBF(sys.argv[1])
print(t.encoding)
print([(f.name, f.type, f.length, f.decimal_count) for f in t.fields])
for r in t: print(sorted(r.items()))
for r in t.deleted: print('deleted', sorted(r.items()))
)";

TEST_F(DbfPython, DbfreadReadsATableWeCreatedAndFilled)
{
    QString Name = Tree.Path(QStringLiteral("export.dbf"));
    TDBF Dbf;
    Dbf.SetTableName(Name);
    Dbf.FieldDefs.Add("NAME", ftString, 20);
    Dbf.FieldDefs.Add("PREIS", ftFloat, 8, false, 2);
    Dbf.FieldDefs.Add("AKTIV", ftBoolean);
    Dbf.FieldDefs.Add("DATUM", ftDate);
    Dbf.CreateTable();
    Dbf.Open();
    Dbf.AppendRecord({QStringLiteral("Müller Öse"), 12.5, true, ToQDateTime(EncodeDate(2024, 3, 1))});
    Dbf.AppendRecord({QStringLiteral("Zahn"), 1.0, false, ToQDateTime(EncodeDate(2020, 1, 2))});
    // Four null values leave the fields blank. dbfread returns an empty string for the text and
    // None for the number, logical and date fields.
    Dbf.AppendRecord({QVariant(), QVariant(), QVariant(), QVariant()});
    // Appending leaves the cursor away from the start, so it goes back to the first record and one
    // further to delete "Zahn".
    Dbf.First();
    Dbf.Next();
    Dbf.Delete();
    // The table is closed before another process reads the file.
    Dbf.Close();
    QString Out = QString::fromUtf8(RunPython(QString::fromUtf8(ReadWithDbfread), {Name}));
    // "Zahn" is the second record in the file but prints last, because the script lists deleted
    // records in a separate loop. The empty string at the end comes from splitting after the final
    // line break.
    EXPECT_EQ(Out.split(QLatin1Char('\n')),
              (QStringList{
                  "cp1252",
                  "[('NAME', 'C', 20, 0), ('PREIS', 'N', 8, 2), ('AKTIV', 'L', 1, 0), ('DATUM', 'D', 8, 0)]",
                  "[('AKTIV', True), ('DATUM', datetime.date(2024, 3, 1)), ('NAME', 'Müller Öse'), ('PREIS', 12.5)]",
                  "[('AKTIV', None), ('DATUM', None), ('NAME', ''), ('PREIS', None)]",
                  "deleted [('AKTIV', False), ('DATUM', datetime.date(2020, 1, 2)), ('NAME', 'Zahn'), ('PREIS', 1.0)]",
                  "",
              }));
}

// dbfread reads a lost character as "?" (not as a control byte or nothing)
// and a number that rounded to zero as plain zero, not as -0.0.
TEST_F(DbfPython, DbfreadReadsLostCharactersAsQuestionMarksAndNoNegativeZero)
{
    QString Name = Tree.Path(QStringLiteral("cp850.dbf"));
    TDBF Dbf;
    Dbf.SetTableName(Name);
    // The code page is set before CreateTable, which records it in the file; dbfread then reports
    // cp850.
    Dbf.CodePage = 850;
    Dbf.FieldDefs.Add("NAME", ftString, 6);
    Dbf.FieldDefs.Add("BETRAG", ftFloat, 6, false, 2);
    Dbf.CreateTable();
    Dbf.Open();
    int Reports = 0;
    // Counts the reports without changing the action. Three characters are lost in the record
    // below, yet one report is expected and the record is still written.
    Dbf.OnPostError = [&Reports](TDataSet&, EDatabaseError&, TDataAction&) { ++Reports; };
    Dbf.AppendRecord({QStringLiteral("€ Šłü"), -0.001});
    Dbf.Close();
    EXPECT_EQ(Reports, 1);
    QString Out = QString::fromUtf8(RunPython(QString::fromUtf8(ReadWithDbfread), {Name}));
    EXPECT_EQ(Out.split(QLatin1Char('\n')),
              (QStringList{
                  "cp850",
                  "[('NAME', 'C', 6, 0), ('BETRAG', 'N', 6, 2)]",
                  "[('BETRAG', 0.0), ('NAME', '? ??ü')]",
                  "",
              }));
}

// Writes three records and marks the one at index 1, "Zahn", as deleted. The None values of the
// last record are what the null checks in the test rely on.
const char* WriteWithDbf = R"(
import sys, datetime, dbf
t = dbf.Table(sys.argv[1], 'NAME C(20); PREIS N(8,2); AKTIV L; DATUM D', dbf_type='db3', codepage='cp1252')
t.open(mode=dbf.READ_WRITE)
t.append(('Müller', 12.5, True, datetime.date(2024, 3, 1)))
t.append(('Zahn', 1.0, False, datetime.date(2020, 1, 2)))
t.append(('Öse', None, None, None))
dbf.delete(t[1])
t.close()
)";

TEST_F(DbfPython, ATableWrittenByPythonDbfReadsWithTheSameValues)
{
    QString Name = Tree.Path(QStringLiteral("import.dbf"));
    RunPython(QString::fromUtf8(WriteWithDbf), {Name});
    TDBF Dbf;
    Dbf.SetTableName(Name);
    Dbf.ReadOnly = true;
    Dbf.Open();
    // The deleted record is included in the count, although the walk below meets only two.
    EXPECT_EQ(Dbf.RecordCount(), 3);
    EXPECT_EQ(Dbf.FieldByName("NAME").AsString(), QStringLiteral("Müller"));
    EXPECT_EQ(Dbf.FieldByName("PREIS").AsFloat(), 12.5);
    EXPECT_TRUE(Dbf.FieldByName("AKTIV").AsBoolean());
    EXPECT_EQ(Dbf.FieldByName("DATUM").AsDateTime(), EncodeDate(2024, 3, 1));
    Dbf.Next();  // the deleted "Zahn" is passed over
    EXPECT_EQ(Dbf.FieldByName("NAME").AsString(), QStringLiteral("Öse"));
    EXPECT_TRUE(Dbf.FieldByName("PREIS").IsNull());
    EXPECT_TRUE(Dbf.FieldByName("AKTIV").IsNull());
    EXPECT_TRUE(Dbf.FieldByName("DATUM").IsNull());
    Dbf.Next();
    EXPECT_TRUE(Dbf.Eof());
}

}  // namespace
