/*
 * Builds a throwaway program tree in a temporary folder and runs a plan session on a copy of the
 * demonstration data. Vorbereiten makes the folders, points the roots at them and copies the data;
 * one constructor stops there, the other goes on to the host window, its tables and the session.
 * Booking and plan records are then added through the table engine. Set-up problems end up as text
 * in Fehler, which PlanBenchmarkMain turns into exit code 1. The window pointer, settings and
 * roots are global to the process, so the destructor resets them.
 */
#include "bench/plan/BenchPlanSitzung.h"

#include "bench/support/BenchRatio.h"
#include "core/PrGlobal.h"
#include "costing/TfrmZaPos.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/ZahnTypes.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "platform/os/Exception.h"
#include "platform/os/Names.h"
#include "platform/os/Roots.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>

namespace {
const QString FactoryData = QStringLiteral(QUORBEL_FACTORY_DATA);
}

TBenchPlanUmgebung::TBenchPlanUmgebung(TZahnschemaPhoto& Chart)
{
    // After a failure Host and Session stay null, so Fehler has to be checked before Sitzung() is
    // used.
    if (!Vorbereiten())
        return;
    try {
        Host = std::make_unique<TfrmMain>(QStringList());
        frmMain = Host.get();
        QString Fehlt;
        Host->OpenTables(Fehlt);
        if (!Fehlt.isEmpty()) {
            Fehler = QStringLiteral("table not opened: ") + Fehlt;
            return;
        }
        GzsDB = new TGzsDB();
        Settings.DatenPfad = DataDir();
        Settings.MehrLaborModus = false;
        Settings.BefundAufPlanungAnzeigen = true;
        Session = std::make_unique<TPlanSitzung>(&Chart);
        Session->Erstellen();
        // The costing run builds the practice window as the plan screen has it.
        KostenFensterRegistrieren(*Session, nullptr);
    } catch (const std::exception& E) {
        // Catching here lets the constructor finish, so the destructor still runs and clears the
        // globals set so far.
        Fehler = QString::fromUtf8(E.what());
    }
}

TBenchPlanUmgebung::TBenchPlanUmgebung(NurOrdner)
{
    Vorbereiten();
}

TBenchPlanUmgebung::~TBenchPlanUmgebung()
{
    // The session goes first, while the module and the host window it was built on still exist.
    // Dir is declared before Host and Session, so the folder is removed last.
    Session.reset();
    // With the NurOrdner constructor Host is null, and the globals of a bench that starts the
    // window itself are left alone.
    if (Host) {
        delete GzsDB;
        GzsDB = nullptr;
        Host.reset();
        frmMain = nullptr;
    }
    SetPrinterListProvider({});
    ResetSettings();
    for (auto Set : {&SetProgramDir, &SetWindowsDir, &SetConfigDir, &SetTempDir})
        Set(QString());
}

QString TBenchPlanUmgebung::DataDir() const
{
    return Dir.path() + QStringLiteral("/program/Daten");
}

// The program's folders below the temporary folder, every root pointed there,
// the chart files in the program folder's data/ and the demonstration data
// folder copied.
bool TBenchPlanUmgebung::Vorbereiten()
{
    if (!Dir.isValid()) {
        Fehler = QStringLiteral("no temporary folder");
        return false;
    }
    auto Pfad = [&](const char* Rel) { return Dir.path() + QLatin1Char('/') + QLatin1String(Rel); };
    for (const char* Sub : {"program/Daten", "program/data", "windows", "config", "temp", "home", "xdgconfig", "runtime"})
        QDir().mkpath(Pfad(Sub));
    // The XDG rules want the runtime folder open to its owner alone, and Qt checks this.
    QFile::setPermissions(Pfad("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    RootsSetzen();
    for (const char* Name : {"gzsdefault.BMP", "Hinter.bmp", "gzsdefault.REC", "DefPos.ini"})
        QFile::copy(FactoryData + QLatin1Char('/') + QLatin1String(Name),
                    Pfad("program/data") + QLatin1Char('/') + QLatin1String(Name));
    return DemoOrdnerKopieren();
}

void TBenchPlanUmgebung::RootsSetzen()
{
    auto Pfad = [&](const char* Rel) { return Dir.path() + QLatin1Char('/') + QLatin1String(Rel); };
    const struct {
        const char* Name;
        const char* Rel;
    } Umgebung[] = {{"QUORBEL_PROGRAM_DIR", "program"}, {"QUORBEL_WINDOWS_DIR", "windows"},
                    {"QUORBEL_CONFIG_DIR", "config"},   {"QUORBEL_TEMP_DIR", "temp"},
                    {"HOME", "home"},                   {"XDG_CONFIG_HOME", "xdgconfig"},
                    {"XDG_RUNTIME_DIR", "runtime"}};
    // HOME and the XDG folders have no setter below; the variables keep Qt's lookup of user
    // folders inside the tree.
    for (const auto& U : Umgebung)
        qputenv(U.Name, Pfad(U.Rel).toLocal8Bit());
    SetProgramDir(Pfad("program"));
    SetWindowsDir(Pfad("windows"));
    SetConfigDir(Pfad("config"));
    SetTempDir(Pfad("temp"));

    ResetSettings();
    SetComputerNameForTests(QStringLiteral("PC1"));
    SetUserNameForTests(QStringLiteral("bench"));
    SetPrinterListProvider([] { return QStringList(); });
}

bool TBenchPlanUmgebung::DemoOrdnerKopieren()
{
    const QString Quelle = FactoryData + QStringLiteral("/Daten");
    if (!QDir(Quelle).exists()) {
        Fehler = QStringLiteral("no demonstration data folder in ") + FactoryData;
        return false;
    }
    // Folders are listed too because QFile::copy creates none: each must exist before its files
    // arrive.
    QDirIterator It(Quelle, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Pfad = It.next();
        // Keeps the part below Quelle: with Quelle "/f/Daten" (8 characters), "/f/Daten/a/b.db"
        // gives "/a/b.db", which is put after DataDir().
        const QString Ziel = DataDir() + Pfad.mid(Quelle.size());
        if (It.fileInfo().isDir()) {
            QDir().mkpath(Ziel);
        } else if (!Pfad.endsWith(QLatin1String(".lck")) && !QFile::copy(Pfad, Ziel)) {
            Fehler = QStringLiteral("not copied: ") + Pfad;
            return false;
        }
    }
    return true;
}

int TBenchPlanUmgebung::BuchungAnlegen(int Ebene)
{
    if (!Session)
        return 0;
    TTable& B = Session->tblBuchung;
    B.Last();
    // One above the last row, so 41 is followed by 42. This is free only while the table is
    // ordered by booking number.
    const int Nummer = B.IsEmpty() ? 1 : B.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger() + 1;
    Session->InternesSchreiben = true;
    B.Append();
    B.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(Nummer);
    B.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
    B.FieldByName(QStringLiteral("PatientenName")).SetAsString(QStringLiteral("Erika Muster"));
    B.FieldByName(QStringLiteral("Arbeitsart")).SetAsString(QStringLiteral("Krone"));
    B.FieldByName(QStringLiteral("TypischeArbeit")).SetAsInteger(0);
    B.Post();
    Session->InternesSchreiben = false;
    // Callers go on with the current row: KostenBuchungAnlegen calls Edit without searching again.
    if (!B.FindKey({Nummer})) {
        Fehler = QStringLiteral("booking not found after posting it");
        return 0;
    }
    return Nummer;
}

void TBenchPlanUmgebung::PlanSaetzeSchreiben(int Buchung, const QList<TBenchPlanSatz>& Saetze)
{
    // A cursor of its own leaves the session's plan cursor where it is during the appends; the
    // Refresh at the end needs a Session.
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSPlanung.db"));
    T.Open();
    QMap<std::pair<int, int>, int> Index;
    for (const TBenchPlanSatz& D : Saetze) {
        T.Append();
        auto F = [&](const char* Name, const QVariant& V) { T.FieldByName(QLatin1String(Name)).SetValue(V); };
        F("Buchung", Buchung);
        F("PlanungNr", D.Ebene);
        F("Zahn", D.Zahn);
        F("Planung", D.Planung);
        F("Jumbo", D.Jumbo);
        F("Gruppe", D.Gruppe);
        // A new map entry starts at 0, so numbering begins at 1: three records of one tooth on
        // level 2 get 1, 2, 3, and a crown on level 1 of that tooth gets 1 again.
        F("ZahnIndex", ++Index[{D.Ebene, D.Zahn}]);
        // As a placement writes them: the statutory cost bearer, once.
        F("KoTr", 1);
        F("KoTrPraxis", 1);
        F("Anzahl", 1);
        T.Post();
    }
    Session->tblPlanung.Refresh();
}

int TBenchPlanUmgebung::KostenBuchungAnlegen(int Zaehne, int Kronen)
{
    const int Nummer = BuchungAnlegen(2);
    if (!Nummer)
        return 0;
    TTable& B = Session->tblBuchung;
    Session->InternesSchreiben = true;
    B.Edit();
    B.FieldByName(QStringLiteral("Labor")).SetAsBoolean(true);
    B.FieldByName(QStringLiteral("Praxis")).SetAsBoolean(true);
    B.Post();
    Session->InternesSchreiben = false;
    // Per tooth: a prepared-tooth mark, a veneered crown and a clasp.
    const TBenchPlanSatz ProZahn[] = {{2, 0, 1, 11, 1}, {2, 0, 11, 111, 0}, {2, 0, 60, 601, 9}};
    const TBenchPlanSatz Krone{1, 0, 10, 101, 1};
    QList<TBenchPlanSatz> Saetze;
    int Gesetzt = 0;
    for (int Zahn : czaehne) {
        // Zero entries in czaehne are no teeth and must not count towards Gesetzt.
        if (!Zahn)
            continue;
        // Both limits count from the first tooth, so the sets overlap. With Zaehne 10 and Kronen
        // 6, six teeth get four records and four get three: 36 in all, 30 of them on level 2.
        if (Gesetzt < Kronen)
            Saetze << TBenchPlanSatz{Krone.Ebene, Zahn, Krone.Planung, Krone.Jumbo, Krone.Gruppe};
        if (Gesetzt < Zaehne)
            for (TBenchPlanSatz R : ProZahn) {
                R.Zahn = Zahn;
                Saetze << R;
            }
        ++Gesetzt;
    }
    PlanSaetzeSchreiben(Nummer, Saetze);
    return Nummer;
}

TBenchPlanMitSchema::TBenchPlanMitSchema()
{
    Chart = std::make_unique<TZahnschemaPhoto>();
    Chart->resize(372, 500);
    Plan = std::make_unique<TBenchPlanUmgebung>(*Chart);
    // Copied once: an error Plan records later, as in BuchungAnlegen, shows only in Plan->Fehler.
    Fehler = Plan->Fehler;
}

// Defined here because the header only forward-declares TZahnschemaPhoto, and unique_ptr needs the
// full type to delete it.
TBenchPlanMitSchema::~TBenchPlanMitSchema() = default;

void TBenchPlanMitSchema::Freigeben()
{
    // The session was given the chart's address, so it goes first. Both pointers are null
    // afterwards, which leaves a static environment nothing to destroy once the application is
    // gone.
    Plan.reset();
    Chart.reset();
}

int PlanBenchmarkMain(int argc, char** argv, const char* Name, const std::function<QString()>& Fehler,
                      const std::vector<bench::Goal>& Ziele, const std::function<void()>& Freigeben,
                      const std::function<int()>& Weitere, int Runden)
{
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    Runden = bench::Initialize(&argc, argv, Runden);
    // The benches pass a callback that builds their static environment on first use; its widgets
    // need App to exist by then.
    if (const QString Text = Fehler(); !Text.isEmpty()) {
        std::printf("%s: %s  FAILED\n", Name, qPrintable(Text));
        // Also runs after a failed set-up, so the callback must cope with a partly built
        // environment.
        Freigeben();
        return 1;
    }
    bench::RatioReporter Reporter;
    bench::RunPairs(Reporter, Ziele, Runden);
    int Failed = bench::CheckRatios(Reporter, Ziele);
    if (Weitere)
        Failed += Weitere();
    Freigeben();
    benchmark::Shutdown();
    // The count is reduced to 0 or 1 because exit codes are commonly cut to 8 bits, where 256
    // failures would read as success.
    return Failed ? 1 : 0;
}
