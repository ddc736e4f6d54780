#pragma once
// Data folders with every table a maintenance package may carry, the
// parameter record with the laboratory's address, and helpers that write and
// read packages and look into table files with Python's sqlite3.
#include "catalogue/Datenpflege.h"
#include "tests/catalogue/KatalogFixture.h"

#include <QString>
#include <QStringList>

#include <memory>

class PflegeTest : public KatalogTest {
protected:
    void SetUp() override;

    // Creates every table a package may carry, and the others the runs read,
    // in the folder.
    static void CreateMaintenanceTables(TDatabase& Db);
    // A few rows in the carried tables of the data folder.
    void FillCatalogue();
    // Appends an article of list 0 with Preis0..Preis2.
    static void Artikel(const QString& Database, int Liste, const QString& Nummer, int Kenner, int Abteilung,
                        double Preis2, const QString& Bezeichnung = QStringLiteral("Leistung"));

    // Writes a package of the kind from the data folder to Target.
    QString Export(int Art, bool Praxis, bool VezIrudu, const QString& Target, const QString& Mail = QString());
    // A digest of every row of a table file (Python's sqlite3).
    static QString Digest(const QString& TableFile);
    // The members and the restored _Data.ini of a package (Python).
    static QStringList Members(const QString& Package, QString* Ini = nullptr);
    // Writes a package by hand: _Data.ini with these lines and the files.
    QString HandPackage(const QStringList& IniLines, const QStringList& Files, const QString& Target);

    static TDateTime Tag();
    // The database "Ziel" on the second folder, with every table of a package.
    TDatabase& ZielDb();
    void TearDown() override;
    std::unique_ptr<TDatabase> FZiel;
    QString Ziel() const { return Tree.Path(QStringLiteral("ziel")); }
};
