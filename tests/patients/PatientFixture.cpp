/*
 * Builds a patient database in a temporary folder from the schema's table definitions and gives
 * tests the means to fill and count its rows. SetUp opens the database under the name Daruze
 * before anything else, because tables are created in it and opened by that name. Patienten stays
 * open during the test and takes the rows of AddPatient, while CountRows walks a table object of
 * its own and so leaves the position of Patienten alone.
 */
#include "tests/patients/PatientFixture.h"

#include "core/CreateDB.h"
#include "tests/support/MsgScript.h"

void PatientFixture::SetUp()
{
    TempTreeTest::SetUp();
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Tree.DataDir());
    Db.Open();
    CreateTable(QStringLiteral("PATIENT.DB"));
    OpenTable(Patienten, QStringLiteral("PATIENT.DB"), QStringLiteral("PatNummer"));
}

void PatientFixture::TearDown()
{
    Patienten.Close();
}

void PatientFixture::CreateTable(const QString& TableName)
{
    QString DatabaseName;
    TFieldDefs Fields;
    TIndexDefs Indexes;
    // The database name the schema gives is not used: the table is created in Db whatever it says.
    // An unknown table name ends only this function, not the caller.
    ASSERT_TRUE(FillTableStructure(TableName, DatabaseName, Fields, Indexes)) << TableName.toStdString();
    Db.CreateTable(TableName, Fields, Indexes);
}

void PatientFixture::CreateSheetTables()
{
    for (const char* T : {"RECALL.DB", "DPARAM.DB", "ADRESSEN.DB", "GZSKOTR.DB", "ZAGZSKOTR.DB", "BUCHUNG.DB",
                          "BELEG.DB", "ZFARBEN.DB"})
        CreateTable(QString::fromLatin1(T));
    TTable Param(&Session);
    OpenTable(Param, QStringLiteral("DPARAM.DB"));
    Param.Append();
    Param.FieldByName("PatRecallIntervall").SetAsInteger(6);
    Param.FieldByName("PatRecallLaufzeit").SetAsInteger(12);
    Param.Post();
}

void PatientFixture::OpenTable(TTable& T, const QString& TableName, const QString& IndexFieldNames)
{
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(TableName);
    if (!IndexFieldNames.isEmpty())
        T.SetIndexFieldNames(IndexFieldNames);
    T.Open();
}

void PatientFixture::AddPatient(const QString& PatNummer, const QString& Name, const QString& Vorname)
{
    Patienten.Append();
    Patienten.FieldByName(QStringLiteral("PatNummer")).SetAsString(PatNummer);
    Patienten.FieldByName(QStringLiteral("Name")).SetAsString(Name);
    Patienten.FieldByName(QStringLiteral("Vorname")).SetAsString(Vorname);
    Patienten.Post();
}

int PatientFixture::CountRows(const QString& TableName, const QString& Field, const QString& Value)
{
    TTable T(&Session);
    OpenTable(T, TableName);
    int Count = 0;
    // Reads the whole table and compares the field as text, so duplicates count separately and an
    // empty table gives 0.
    for (T.First(); !T.Eof(); T.Next())
        Count += T.FieldByName(Field).AsString() == Value;
    return Count;
}

int WarningBeeps()
{
    int Count = 0;
    for (const MsgRequest& R : MsgLog())
        Count += R.Kind == MsgRequest::TKind::Beep && R.Beep == TBeepKind::Warning;
    return Count;
}
