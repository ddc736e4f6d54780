/*
 * Builds a source and a target data folder for the tests, writes maintenance packages from the
 * source and reads them back. SetUp must have created the tables and the parameter record before
 * Export runs; the target database is opened on the first call of ZielDb and then reused. Packages
 * and table files are decoded in Python rather than by the program's own reader, so an error
 * shared by writer and reader can't hide itself.
 */
#include "tests/catalogue/PflegeFixture.h"

#include "core/StartupChecks.h"
#include "core/TSettings.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "patients/Austausch.h"
#include "platform/engine/TTable.h"
#include "platform/os/Cp1252.h"
#include "tests/programsupport/SchemaTables.h"
#include "tests/support/Python.h"

#include <QDir>
#include <QFile>

void PflegeTest::SetUp()
{
    KatalogTest::SetUp();
    CreateMaintenanceTables(Dbs->Daruze);
    Zeile(QStringLiteral("Daruze"), QStringLiteral("DPARAM.DB"),
          {{QStringLiteral("Labor_1"), QStringLiteral("Dentallabor Muster")},
           {QStringLiteral("Labor_2"), QStringLiteral("Hauptstraße 1")},
           {QStringLiteral("Labor_3"), QStringLiteral("12345 Musterstadt")},
           {QStringLiteral("Labor_4"), QString()},
           {QStringLiteral("Labor_5"), QStringLiteral("Tel. 0123")}});
    // ZielDb opens its database on this folder later, so the folder is made here.
    QDir().mkpath(Ziel());
    BuildCatalogTableList();
}

void PflegeTest::CreateMaintenanceTables(TDatabase& Db)
{
    QStringList Needed;
    for (const QString& T : ListMaintenanceTables(paBasis, true, true))
        Needed << T + QStringLiteral(".DB");
    Needed << QStringLiteral("DPARAM.DB") << QStringLiteral("ADRESSEN.DB") << QStringLiteral("DUSR.DB")
           << QStringLiteral("TITEL.DB");
    // The existence check lets this run on a folder that already holds some of the tables, and
    // makes a name listed twice harmless.
    for (const QString& T : Needed)
        if (!Db.TableExists(T))
            CreateSchemaTable(Db, T);
}

void PflegeTest::Artikel(const QString& Database, int Liste, const QString& Nummer, int Kenner, int Abteilung,
                         double Preis2, const QString& Bezeichnung)
{
    // Preis0 and Preis1 are fixed at 1.0 and 2.0; a test tells its articles apart by Preis2.
    Zeile(Database, QStringLiteral("ARTIKEL.DB"),
          {{QStringLiteral("Liste"), Liste},
           {QStringLiteral("Nummer"), Nummer},
           {QStringLiteral("Bezeichnung"), Bezeichnung},
           {QStringLiteral("Kenner"), Kenner},
           {QStringLiteral("Abteilung"), Abteilung},
           {QStringLiteral("Privat"), 1},
           {QStringLiteral("Preis0"), 1.0},
           {QStringLiteral("Preis1"), 2.0},
           {QStringLiteral("Preis2"), Preis2}});
}

void PflegeTest::FillCatalogue()
{
    AddCostBearer(1);
    AddGroup(1, 1);
    AddSymbol(1, 1, 1);
    AddJumbo(1, 1);
    AddLine(1, 1, 1, 0, QStringLiteral("0010"));
    Artikel(QStringLiteral("Daruze"), 0, QStringLiteral("0010"), 0, 0, 12.5);
    Artikel(QStringLiteral("Daruze"), 0, QStringLiteral("B123"), 0, 0, 3.25);
    Zeile(QStringLiteral("Daruze"), QStringLiteral("ZAARTIKEL.DB"),
          {{QStringLiteral("Liste"), 0}, {QStringLiteral("Nummer"), QStringLiteral("Z1")}});
}

QString PflegeTest::Export(int Art, bool Praxis, bool VezIrudu, const QString& Target, const QString& Mail)
{
    // The order matters: the ini is written first, then the tables are copied, and only then is
    // everything packed. A price package (paPreis) skips the copying and is the one kind that
    // leaves OhnePreise false.
    TDatenpflege P;
    P.Art = Art;
    P.PraxisDaten = Praxis;
    P.VezIruduDaten = VezIrudu;
    P.OhnePreise = Art != paPreis;
    P.ExportPreis = 2;
    P.Empfaenger = {PflegeEmpfaengerName, Mail, QString()};
    P.ExportPfad = Target;
    P.WriteMaintenanceIni(Tag());
    if (Art != paPreis)
        P.CopyMaintenanceTables();
    P.PackAndSendMaintenance(Tag());
    return Target;
}

QString PflegeTest::Digest(const QString& TableFile)
{
    // repr keeps the type of each value, so 1, 1.0 and '1' give different digests, and the rowid
    // order makes a changed row order show as well. The file is opened read-only.
    return QString::fromUtf8(RunPython(QStringLiteral(R"(
import sqlite3, sys
c = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)
for row in c.execute('SELECT * FROM data ORDER BY rowid'):
    print(repr(row))
)"),
                                       {TableFile}));
}

QStringList PflegeTest::Members(const QString& Package, QString* Ini)
{
    // After inflating, each member is a little-endian 4-byte name length, the cp1252 name, a
    // 4-byte data length and the data. The first member is the ini, with each byte rotated;
    // turning it left by three bits restores it, so 0x6B becomes 0x5B, "[". CRLF is printed as a
    // visible mark so that tests can check the line ends.
    QString Out = QString::fromUtf8(RunPython(QStringLiteral(R"(
import struct, sys, zlib
data = zlib.decompress(open(sys.argv[1], 'rb').read())
pos, members = 0, []
while pos < len(data):
    n, = struct.unpack_from('<i', data, pos); pos += 4
    name = data[pos:pos + n].decode('cp1252'); pos += n
    m, = struct.unpack_from('<i', data, pos); pos += 4
    members.append((name.replace('\\', '/').split('/')[-1], data[pos:pos + m])); pos += m
ini = bytes(((b << 3) | (b >> 5)) & 0xFF for b in members[0][1])
print('|'.join(name for name, _ in members))
sys.stdout.write(ini.decode('cp1252').replace('\r\n', '<CRLF>'))
)"),
                                              {Package}));
    // The first output line holds the member names; all that follows is the ini, further line
    // feeds included.
    QString First = Out.section(QLatin1Char('\n'), 0, 0);
    if (Ini)
        *Ini = Out.section(QLatin1Char('\n'), 1);
    return First.split(QLatin1Char('|'));
}

QString PflegeTest::HandPackage(const QStringList& IniLines, const QStringList& Files, const QString& Target)
{
    QString Work = Tree.Path(QStringLiteral("hand"));
    QDir().mkpath(Work);
    QString Ini = Work + QStringLiteral("/_Data.ini");
    // Each line ends in CRLF, the last one too.
    WriteFileBytes(Ini, UnicodeToCp1252(IniLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    QString Container = Work + QStringLiteral("/paket.dpz");
    EXPECT_TRUE(PackContainer(Ini, Files, Container));
    QFile Plain(Container), Zipped(Target);
    EXPECT_TRUE(Plain.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Zipped.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Both files close when they go out of scope, so the package is complete on disk once the
    // caller has the path.
    ZipStream(Plain, Zipped);
    return Target;
}

TDateTime PflegeTest::Tag()
{
    return EncodeDate(2025, 1, 31);
}

TDatabase& PflegeTest::ZielDb()
{
    if (!FZiel) {
        FZiel = std::make_unique<TDatabase>();
        FZiel->SetDatabaseName(QStringLiteral("Ziel"));
        FZiel->SetDirectory(Ziel());
        FZiel->Open();
        CreateMaintenanceTables(*FZiel);
    }
    return *FZiel;
}

void PflegeTest::TearDown()
{
    // The target database goes before the base class takes down what it set up.
    FZiel.reset();
    KatalogTest::TearDown();
}
