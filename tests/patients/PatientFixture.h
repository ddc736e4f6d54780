#pragma once
// A data folder with the patient tables built from the schema's definitions,
// and a few patients to search and edit.
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "tests/support/TempTree.h"

#include <QStringList>

class PatientFixture : public TempTreeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The schema's table under exactly this file name.
    void CreateTable(const QString& TableName);
    // The tables the patient sheet opens, with a parameter row that sets the
    // recall interval (6 months) and run time (12 months).
    void CreateSheetTables();
    // Opens T on "Daruze" with the given table and order.
    void OpenTable(TTable& T, const QString& TableName, const QString& IndexFieldNames = {});
    // Appends a patient with these values; fields not given stay empty.
    void AddPatient(const QString& PatNummer, const QString& Name, const QString& Vorname = {});
    // The number of rows of a table that hold this value in the field.
    int CountRows(const QString& TableName, const QString& Field, const QString& Value);
    int PatientRows(const QString& Nummer) { return CountRows(QStringLiteral("PATIENT.DB"), "PatNummer", Nummer); }

    TSession& Session = TSession::Default();   // the screens open their tables there
    TDatabase Db{&Session};
    TTable Patienten{&Session};
};

// Warning beeps recorded so far in the running test.
int WarningBeeps();
