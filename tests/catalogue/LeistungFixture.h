/*
 * Gives each test a private copy of the demonstration data, so that real-looking tables can be
 * changed freely. SetUp copies the folder tree into the temporary folder, points the global
 * settings at it and only then creates the databases on it. Tests add rows with Anfuegen or
 * Leistung, let the code under test run, and compare what is stored with the text rows that Zeilen
 * returns, often narrowed down by Von.
 */
#pragma once
// The service file editors' and search dialogs' tests on a copy of the demonstration data folder,
// with rows of their own added through the engine in lists the
// demonstration data leaves alone.
#include "core/TSettings.h"
#include "platform/engine/TTable.h"
#include "tests/programsupport/GzsDBFixture.h"
#include "tests/support/TempTree.h"

#include <QDirIterator>
#include <QVariantMap>

#include <functional>

class LeistungFixture : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        // Settings is global and would otherwise carry values over from the test before.
        ResetSettings();
        const QString Quelle = QStringLiteral(QUORBEL_FACTORY_DATA "/Daten");
        // A failed assertion in SetUp keeps the test body from running, so a missing folder is
        // reported once, here.
        ASSERT_TRUE(QDir(Quelle).exists()) << "factory data missing";
        QDir().mkpath(Tree.DataDir());
        QDirIterator It(Quelle, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (It.hasNext()) {
            const QString Pfad = It.next();
            // Keeps the path below the source folder: "<Quelle>/Sub/A.DB" becomes
            // "<DataDir>/Sub/A.DB".
            const QString Ziel = Tree.DataDir() + Pfad.mid(Quelle.size());
            if (It.fileInfo().isDir()) {
                // A folder is reported before its contents, so it exists by the time its files are
                // copied; QFile::copy does not create folders.
                QDir().mkpath(Ziel);
            } else if (!Pfad.endsWith(QLatin1String(".lck"))) {
                // Lock files are left out, because they describe the use of the source folder and
                // not of the copy.
                ASSERT_TRUE(QFile::copy(Pfad, Ziel)) << Pfad.toStdString();
            }
        }
        Settings.DatenPfad = Tree.DataDir();
        for (int i = 0; i < 16; ++i)
            Settings.ListenNamen[static_cast<size_t>(i)] = QStringLiteral("Liste %1").arg(i);
        Dbs = std::make_unique<GzsTest::Databases>(Tree.DataDir());
    }
    void TearDown() override { Dbs.reset(); }

    static void Anfuegen(const QString& Db, const QString& Tabelle, const QVariantMap& Werte)
    {
        TTable T;
        T.SetDatabaseName(Db);
        T.SetTableName(Tabelle);
        T.Open();
        T.Append();
        for (auto W = Werte.begin(); W != Werte.end(); ++W)
            T.FieldByName(W.key()).SetValue(W.value());
        T.Post();
        T.Close();
    }

    // The rows of a table that pass Auswahl, each as the listed fields joined by "|".
    static QStringList Zeilen(const QString& Db, const QString& Tabelle, const QString& Ordnung, const QString& Felder,
                              const std::function<bool(const TTable&)>& Auswahl)
    {
        // Reads through a cursor of its own and therefore sees only rows that have been posted.
        TTable T;
        T.SetDatabaseName(Db);
        T.SetTableName(Tabelle);
        // The index fixes the order of the rows, so tests can compare the whole list.
        T.SetIndexFieldNames(Ordnung);
        T.Open();
        QStringList L;
        for (T.First(); !T.Eof(); T.Next()) {
            if (!Auswahl(T))
                continue;
            QStringList W;
            for (const QString& F : Felder.split(QLatin1Char(';')))
                W << T.FieldByName(F).AsString();
            L << W.join(QLatin1Char('|'));
        }
        return L;
    }

    // A selection of the rows of one service (Liste, Nummer).
    static std::function<bool(const TTable&)> Von(int Liste, const QString& Nummer)
    {
        // Captures by value, since the function is called after the arguments of Von have gone.
        return [Liste, Nummer](const TTable& T) {
            return T.FieldByName(QStringLiteral("Liste")).AsInteger() == Liste &&
                   T.FieldByName(QStringLiteral("Nummer")).AsString() == Nummer;
        };
    }

    static void Leistung(int Liste, const QString& Nummer, const QString& Text, int Kenner = 0, int Abteilung = 1,
                         double Preis0 = 0)
    {
        Anfuegen(QStringLiteral("VozevaRaved"), QStringLiteral("ARTIKEL.DB"),
                 {{"Liste", Liste}, {"Nummer", Nummer}, {"Bezeichnung", Text}, {"Kenner", Kenner},
                  {"Abteilung", Abteilung}, {"Preis0", Preis0}, {"Preis1", 0.0}});
    }

    // Created last in SetUp, when the copied files are in place.
    std::unique_ptr<GzsTest::Databases> Dbs;
};
