// A new laboratory's own catalogue: the demonstration catalogue's tables
// copied into its folder, equal row by row; a refused number copies nothing.
#include "patients/LaborDatei.h"

#include "tests/patients/PatientFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The names carry no extension; the fixture adds ".DB" itself when it copies and opens the tables.
// A change in length must be matched by the count of 11 expected below.
const QStringList Katalog{"ARTIKEL",  "ARTREF",   "GZSAUSBLEND", "GZSJUMBO", "GZSJUMZEIL", "GZSGRNOT",
                          "GZSJUMSYM", "GZSKOTR", "GZSGRUPPE",   "GZSMATGRU", "GZSMATVOR"};

// The catalogue is laid into the test's own data folder first, so a copy to a laboratory reads
// from there and the built original stays untouched.
class LaborKatalogTest : public PatientFixture {
protected:
    void SetUp() override
    {
        PatientFixture::SetUp();
        // The demonstration catalogue built beside the test program.
        const QString Quelle = QCoreApplication::applicationDirPath() + QStringLiteral("/data/Daten");
        ASSERT_TRUE(QDir(Quelle).exists()) << "factory data missing";
        for (const QString& Tabelle : Katalog) {
            const QString Datei = Tabelle + QStringLiteral(".DB");
            // QFile::copy does not overwrite and returns false when the target exists, so the data
            // folder must not hold these tables beforehand.
            ASSERT_TRUE(QFile::copy(Quelle + "/" + Datei, Tree.DataDir() + "/" + Datei)) << Datei.toStdString();
        }
    }
    // Lists the paths of the whole tree, hidden entries included, so a stray file outside the data
    // folder shows up too. Sorting is needed because the iterator promises no order.
    QStringList AlleEintraege() const
    {
        QStringList Liste;
        QDirIterator It(Tree.Root(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (It.hasNext())
            Liste << It.next();
        Liste.sort();
        return Liste;
    }
    // Every row of the table in both folders, field by field.
    void GleicheZeilen(const QString& Tabelle)
    {
        SCOPED_TRACE(Tabelle.toStdString());
        TTable Haus(&Session), Labor(&Session);
        OpenTable(Haus, Tabelle + ".DB");
        // This database name must already be open on the same session; the calling test opens it
        // before the first comparison.
        Labor.SetDatabaseName(QStringLiteral("Labor7Test"));
        Labor.SetTableName(Tabelle + ".DB");
        Labor.Open();
        // The loop below stops at the end of the house table alone, so without this check extra
        // rows in the laboratory's copy would go unnoticed.
        ASSERT_EQ(Labor.RecordCount(), Haus.RecordCount());
        for (Haus.First(), Labor.First(); !Haus.Eof(); Haus.Next(), Labor.Next())
            for (int I = 0; I < Haus.FieldCount(); ++I)
                ASSERT_EQ(Labor.Fields(I).AsString(), Haus.Fields(I).AsString()) << Haus.Fields(I).FieldName().toStdString();
    }
};

TEST_F(LaborKatalogTest, ANewLaboratoryGetsTheElevenCatalogueTablesEqualRowByRow)
{
    QStringList Gemeldet;
    ASSERT_TRUE(LaborKatalogKopieren(Db, "7", Katalog, [&](int Schritt, const QString& Datei) {
        // Steps count from 1 and the check runs before the name is added: at the third call the
        // list holds two names and the step is 3.
        EXPECT_EQ(Schritt, Gemeldet.size() + 1);
        Gemeldet << Datei;
    }));
    EXPECT_EQ(Gemeldet.size(), 11);
    TDatabase Labor(&Session);
    Labor.SetDatabaseName(QStringLiteral("Labor7Test"));
    Labor.SetDirectory(Tree.DataDir() + "/Labor7");
    Labor.Open();
    for (const QString& Tabelle : Katalog)
        GleicheZeilen(Tabelle);
    // A second copy into the existing folder replaces the tables.
    EXPECT_TRUE(LaborKatalogKopieren(Db, "7", Katalog));
    // The tables of the earlier comparison were local to the helper, so this one opens the
    // replaced file anew.
    GleicheZeilen(QStringLiteral("ARTIKEL"));
}

TEST_F(LaborKatalogTest, ARefusedNumberCopiesNothing)
{
    const QStringList Vorher = AlleEintraege();
    for (const char* Nummer : {"..", "a/b", "\\x", "../.."})
        EXPECT_FALSE(LaborKatalogKopieren(Db, QString::fromLatin1(Nummer), Katalog)) << Nummer;
    // Only the paths are compared, so this proves that nothing was created or removed, not that
    // contents stayed the same.
    EXPECT_EQ(AlleEintraege(), Vorher);
}

}  // namespace
