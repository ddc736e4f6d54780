/*
 * Gives each test its own copy of the factory data folder, ways to write and read table rows in
 * it, and dBase files made or read by Python. SetUp copies the files, points the settings at the
 * copy and only then creates the databases on it. The table helpers are static and find a database
 * by its name, so they need the databases that SetUp created and TearDown releases. The dBase
 * helpers pass a JSON text or a path to a short Python script; DbfLesen parses the JSON the script
 * prints.
 */
#include "tests/catalogue/AustauschFixture.h"

#include "catalogue/TdlgArtikelSuchen.h"
#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "platform/os/Cp1252.h"
#include "tests/support/Python.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>

void AustauschTest::SetUp()
{
    TempTreeTest::SetUp();
    ResetSettings();
    Settings.ProgramPath = Tree.ProgramDir();
    const QString Quelle = QStringLiteral(QUORBEL_FACTORY_DATA "/Daten");
    ASSERT_TRUE(QDir(Quelle).exists()) << "factory data missing";
    QDir().mkpath(DataDir());
    QDirIterator It(Quelle, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Pfad = It.next();
        // Cutting off the source prefix keeps the leading slash, so a file Sub/X.DB below the
        // source arrives as DataDir() + "/Sub/X.DB".
        const QString Ziel = DataDir() + Pfad.mid(Quelle.size());
        // QFile::copy creates no folders, so a directory entry is made in the copy itself. Files
        // ending in .lck are left out.
        if (It.fileInfo().isDir()) {
            QDir().mkpath(Ziel);
        } else if (!Pfad.endsWith(QLatin1String(".lck"))) {
            ASSERT_TRUE(QFile::copy(Pfad, Ziel)) << Pfad.toStdString();
        }
    }
    Settings.DatenPfad = DataDir();
    Dbs = std::make_unique<GzsTest::Databases>(DataDir());
    KassePreis = 0;
    // This static member outlives the fixture object, so a list chosen by an earlier test in the
    // same process would otherwise still be set.
    TdlgArtikelSuchen::AktuelleListe = 0;
    DsWinVorhanden = false;
}

void AustauschTest::TearDown()
{
    Dbs.reset();
}

void AustauschTest::Artikel(const QString& Db, int Liste, const QString& Nummer, const QVariantMap& Werte,
                            const QString& Tabelle)
{
    TTable T;
    T.SetDatabaseName(Db);
    T.SetTableName(Tabelle);
    T.Open();
    T.Append();
    T.FieldByName(QStringLiteral("Liste")).SetAsInteger(Liste);
    T.FieldByName(QStringLiteral("Nummer")).SetAsString(Nummer);
    // Runs after Liste and Nummer are set, so an entry in Werte with one of those names replaces
    // the argument.
    for (auto It = Werte.begin(); It != Werte.end(); ++It)
        T.FieldByName(It.key()).SetValue(It.value());
    T.Post();
}

QVariantMap AustauschTest::ArtikelLesen(const QString& Db, int Liste, const QString& Nummer, const QString& Tabelle)
{
    TTable T;
    T.SetDatabaseName(Db);
    T.SetTableName(Tabelle);
    T.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
    T.Open();
    QVariantMap M;
    // The key values must stand in the order of the index fields set above. Without a match the
    // map stays empty.
    if (T.FindKey({Liste, Nummer}))
        for (int i = 0; i < T.FieldCount(); ++i)
            M[T.Fields(i).FieldName()] = T.Fields(i).Value();
    return M;
}

QString AustauschTest::Abbild(const QString& Db, const QString& Tabelle)
{
    TTable T;
    T.SetDatabaseName(Db);
    T.SetTableName(Tabelle);
    // Reading in key order makes two snapshots comparable even if rows were stored in a different
    // order.
    T.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
    T.Open();
    QString Text;
    for (T.First(); !T.Eof(); T.Next()) {
        for (int i = 0; i < T.FieldCount(); ++i)
            Text += T.Fields(i).AsString() + QLatin1Char('|');
        Text += QLatin1Char('\n');
    }
    return Text;
}

void AustauschTest::DbfSchreiben(const QString& Pfad, const QString& Felder, const QJsonArray& Zeilen)
{
    // Rows are looked up by upper-case field name, so their keys must be upper case. A missing
    // text field becomes '' and any other missing field None: for "NUMMER C(5); P1 N(12,3)" the
    // row {"NUMMER": "0010"} is appended as ('0010', None).
    static const char* const Skript = R"(
import sys, json, dbf
spec = json.loads(sys.argv[1])
text = set(f.split()[0].upper() for f in spec['fields'].split(';') if f.split()[1].startswith('C'))
t = dbf.Table(spec['path'], spec['fields'], codepage='cp1252', dbf_type='db3')
t.open(dbf.READ_WRITE)
names = [n.upper() for n in t.field_names]
for r in spec['rows']:
    t.append(tuple(r.get(n, '' if n in text else None) for n in names))
t.close()
)";
    QJsonObject Spec{{QStringLiteral("path"), Pfad}, {QStringLiteral("fields"), Felder}, {QStringLiteral("rows"), Zeilen}};
    RunPython(QString::fromUtf8(Skript), {QString::fromUtf8(QJsonDocument(Spec).toJson(QJsonDocument::Compact))});
}

// Both orders hold the same 33 columns, so they differ only for a reader that goes by position
// instead of name.
QString AustauschTest::AustauschFelder(TSpaltenFolge Folge)
{
    const auto Preis = [](int i) { return QStringLiteral("P%1 N(12,3)").arg(i); };
    const auto Ganzzahl = [](const char* N) { return QLatin1String(N) + QStringLiteral(" N(6,0)"); };
    QStringList F{QStringLiteral("NUMMER C(5)"), QStringLiteral("BEZEICH C(40)"), QStringLiteral("ZUSATZ C(254)")};
    if (Folge == TSpaltenFolge::Austausch) {
        F << Ganzzahl("ABTEILUNG") << Ganzzahl("PRIVAT") << QStringLiteral("ZEIT N(10,3)") << Preis(1)
          << Ganzzahl("KENNER") << Ganzzahl("KRONEN") << QStringLiteral("MAXMENGE N(10,2)") << QStringLiteral("KONTO C(5)");
        for (int i = 2; i <= 20; ++i)
            F << Preis(i);
        F << Ganzzahl("MATNACHW") << Ganzzahl("BELJUM") << QStringLiteral("VERWEIS C(5)");
    } else {
        F << QStringLiteral("KONTO C(5)") << QStringLiteral("VERWEIS C(5)");
        for (int i = 1; i <= 20; ++i)
            F << Preis(i);
        F << QStringLiteral("ZEIT N(10,3)") << QStringLiteral("MAXMENGE N(10,2)");
        for (const char* N : {"ABTEILUNG", "PRIVAT", "KENNER", "KRONEN", "MATNACHW", "BELJUM"})
            F << Ganzzahl(N);
    }
    // The script in DbfSchreiben splits this text at ';' and each part at blanks, so the blank
    // after the semicolon does no harm.
    return F.join(QStringLiteral("; "));
}

QJsonObject AustauschTest::DbfLesen(const QString& Pfad)
{
    static const char* const Skript = R"(
import sys, json, dbfread, dbf
d = dbfread.DBF(sys.argv[1])
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
second = {'fields': [n.upper() for n in t.field_names], 'count': len(t)}
t.close()
print(json.dumps({'encoding': d.encoding, 'last_byte': open(sys.argv[1], 'rb').read()[-1:].hex(),
                  'fields': [[f.name, f.type, f.length, f.decimal_count] for f in d.fields],
                  'rows': [dict(r) for r in d], 'dbf': second}))
)";
    return QJsonDocument::fromJson(RunPython(QString::fromUtf8(Skript), {Pfad})).object();
}

void AustauschTest::InhaltSchreiben(const QString& Pfad, const QStringList& Zeilen)
{
    QByteArray B;
    // The last line gets its CR LF too: {"a", "b"} becomes "a\r\nb\r\n", and an empty list leaves
    // an empty file.
    for (const QString& Z : Zeilen)
        B += UnicodeToCp1252(Z) + "\r\n";
    QDir().mkpath(QFileInfo(Pfad).path());
    QFile F(Pfad);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(B);
}
