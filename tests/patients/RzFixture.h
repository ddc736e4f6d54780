#pragma once
// Billing-centre files for the tests, written and read back by the Python
// reader beside these tests (rzfile.py), never by the program's own routines.
#include "tests/support/TempTree.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Writes the file a description gives (see rzfile.py, build()).
void WriteRzFixture(const QJsonObject& Spec, const QString& Path);
// Writes a file of Count data records (small invoices) named Name.
void WriteBigRzFile(int Count, const QString& Name, const QString& Path);
// The file as the Python reader sees it: "records", "trailer", "problems";
// Brief gives the number of records in place of the records.
QJsonObject ReadRzFile(const QString& Path, bool Brief = false);

// A record of the description: type, fields by column.
QJsonObject RzRecord(const QString& Type, const QJsonObject& Fields = {});

// The standard fixture "RZ123456.001":
//  R1 (kind 3): 0100 Erika Muster, 0200 totals 500,00, 0500, 0500 "Fremdlabor"
//     100,00, 0600 – takes a voucher on its existing position;
//  R2 (kind 3): 0100, 0110 Hans Beispiel, 0200 totals 300,00, 0500, 0500, 0700
//     – no position yet, gets one inserted;
//  R3 (kind 3 with a laboratory voucher of kind 51 and page BILD1.EMF);
//  R4 (kind 3) without any 0500 record; R5 (kind 52).
// Grand total 1.234,56.
QJsonObject StandardRzSpec();

// A voucher's ini text: gross 250,00, three lines, the given pages.
QString VoucherIni(const QStringList& Pages = {QStringLiteral("LB000101.emf"), QStringLiteral("LB000102.emf")},
                   const QString& Brutto = QStringLiteral("250,00"));
// The day number the voucher above carries (20.11.2026).
int VoucherDay();
