#pragma once
// A copy of the demonstration data folder with the three databases bound to
// it, and the outside oracles of the dBase interchange tests: files written
// by python3-dbf and read back by python3-dbfread.
#include "tests/programsupport/GzsDBFixture.h"
#include "tests/support/TempTree.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <memory>

class AustauschTest : public TempTreeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Appends an article of the list to ARTIKEL.DB (or another table) of the database.
    static void Artikel(const QString& Db, int Liste, const QString& Nummer, const QVariantMap& Werte,
                        const QString& Tabelle = QStringLiteral("ARTIKEL.DB"));
    // The article's fields, empty when it does not exist.
    static QVariantMap ArtikelLesen(const QString& Db, int Liste, const QString& Nummer,
                                    const QString& Tabelle = QStringLiteral("ARTIKEL.DB"));
    // Every row of the table as text, for "nothing changed".
    static QString Abbild(const QString& Db, const QString& Tabelle = QStringLiteral("ARTIKEL.DB"));

    // Writes a dBase III file in code page 1252 with python3-dbf. Felder as
    // python3-dbf takes them ("NUMMER C(5); P1 N(12,2)"); each row an object
    // of field values, missing ones blank.
    static void DbfSchreiben(const QString& Pfad, const QString& Felder, const QJsonArray& Zeilen);
    // The interchange columns in python3-dbf's notation, as a publisher's file
    // may carry them: prices and times with three decimals; in the
    // interchange order, or grouped by type as older exports wrote them.
    enum class TSpaltenFolge { Austausch, NachTyp };
    static QString AustauschFelder(TSpaltenFolge Folge = TSpaltenFolge::Austausch);
    // A file read by python3-dbfread: "encoding", "fields" ([name, type,
    // length, decimals] each), "rows" (objects) and "last_byte" (the file's
    // last byte in hex); "dbf" holds what python3-dbf reads of it ("fields",
    // "count").
    static QJsonObject DbfLesen(const QString& Pfad);
    // Writes lines joined and ended by CR LF in code page 1252.
    static void InhaltSchreiben(const QString& Pfad, const QStringList& Zeilen);

    QString DataDir() const { return Tree.DataDir(); }
    std::unique_ptr<GzsTest::Databases> Dbs;
};
