// The engine against the raw SQLite statements it runs, on one connection
// setting and with the same collations, on a 200,000-row voucher table.
// Each case runs as a pair doing the same work on both sides: the raw side
// has only the files open that the engine's case opens, a scan reads every
// field on both sides (the engine through the accessor of each field's type,
// the raw side through the column accessor of its storage class, text made
// into the QString the engine's caller receives), and a write changes a value
// the row does not hold yet. The program prints the ratio of each pair with
// its goal (bench/support/BenchRatio.h). The raw side works on plain SQLite
// files of the same rows, without the engine's page checksums, which the
// engine's side pays for.
#include "bench/support/BenchRatio.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/engine/sqlite/ChecksumVfs.h"
#include "platform/engine/sqlite/Collation.h"
#include "platform/os/TDateTime.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 200000;
constexpr int Customers = 2000;  // 100 vouchers each
constexpr int Orders = 1000;     // 10 positions each
constexpr int PositionsPerOrder = 10;
constexpr int FilteredPosition = 100000;

const char* PrimaryOrder =
    "Kunde COLLATE QCS, Typ, RG_Nummer COLLATE QCS, BelegSplit, AufNummer COLLATE QCS, rowid";

struct Fixture {
    QTemporaryDir Dir;
    TSession Session;
    TDatabase Db{&Session};
    // The raw side's connection to BELEG.DB alone; a pair that reads other
    // files attaches them for its own run only.
    sqlite3* Raw = nullptr;
    // The raw side's connection to the probe table's plain copy.
    sqlite3* RawProbe = nullptr;
    // Keeps the engine's connection to the table file, and so its page cache,
    // for the whole run, as the raw side keeps its connection.
    std::unique_ptr<TTable> Keeper;

    Fixture()
    {
        Db.SetDatabaseName(QStringLiteral("Daruze"));
        Db.SetDirectory(Dir.path());
        CreateTables();
        Fill("BELEG.DB", Rows);
        Fill("KLEIN.DB", 100);
        FillCustomers();
        FillOrders();
        FillProbe();
        for (const char* File : {"BELEG.DB", "KLEIN.DB", "KUNDE.DB", "AUFTRAG.DB", "POSITION.DB", "PROBE.DB"})
            CopyPlain(File);
        Raw = OpenPlain("BELEG.DB");
        RawProbe = OpenPlain("PROBE.DB");
        Keeper = Open(QStringLiteral("BELEG.DB"));
        ProbeKeeper = Open(QStringLiteral("PROBE.DB"));
    }
    ~Fixture()
    {
        Keeper.reset();
        ProbeKeeper.reset();
        sqlite3_close(Raw);
        sqlite3_close(RawProbe);
    }
    std::unique_ptr<TTable> ProbeKeeper;

    void CreateTables()
    {
        TFieldDefs F;
        F.Add(QStringLiteral("Kunde"), ftString, 10);
        F.Add(QStringLiteral("Typ"), ftSmallint);
        F.Add(QStringLiteral("RG_Nummer"), ftString, 12);
        F.Add(QStringLiteral("BelegSplit"), ftSmallint);
        F.Add(QStringLiteral("AufNummer"), ftString, 12);
        F.Add(QStringLiteral("Referenz"), ftInteger);
        F.Add(QStringLiteral("BelegDatum"), ftDate);
        F.Add(QStringLiteral("Name"), ftString, 60);
        F.Add(QStringLiteral("Patient"), ftString, 40);
        F.Add(QStringLiteral("Arbeitsart"), ftString, 80);
        F.Add(QStringLiteral("Brutto"), ftFloat);
        F.Add(QStringLiteral("MwSt_Satz"), ftFloat);
        F.Add(QStringLiteral("Storno"), ftBoolean);
        F.Add(QStringLiteral("AuftragErledigt"), ftSmallint);
        F.Add(QStringLiteral("Notizen"), ftMemo, 1);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Kunde;Typ;RG_Nummer;BelegSplit;AufNummer"), ixPrimary | ixUnique);
        I.Add(QStringLiteral("Referenz"), QStringLiteral("Referenz;BelegSplit"), ixCaseInsensitive);
        I.Add(QStringLiteral("Patient-Name"), QStringLiteral("Kunde;Typ;AuftragErledigt;Patient"), ixCaseInsensitive);
        Db.CreateTable(QStringLiteral("BELEG.DB"), F, I);
        Db.CreateTable(QStringLiteral("KLEIN.DB"), F, I);
        TFieldDefs K;
        K.Add(QStringLiteral("Kunde"), ftString, 10);
        K.Add(QStringLiteral("Name"), ftString, 60);
        TIndexDefs KI;
        KI.Add(QString(), QStringLiteral("Kunde"), ixPrimary | ixUnique);
        Db.CreateTable(QStringLiteral("KUNDE.DB"), K, KI);
        TFieldDefs A;
        A.Add(QStringLiteral("Auftrag"), ftInteger);
        A.Add(QStringLiteral("Kunde"), ftString, 10);
        A.Add(QStringLiteral("Datum"), ftDate);
        A.Add(QStringLiteral("Betrag"), ftFloat);
        TIndexDefs AI;
        AI.Add(QString(), QStringLiteral("Auftrag"), ixPrimary | ixUnique);
        Db.CreateTable(QStringLiteral("AUFTRAG.DB"), A, AI);
        TFieldDefs P;
        P.Add(QStringLiteral("Auftrag"), ftInteger);
        P.Add(QStringLiteral("Pos"), ftSmallint);
        P.Add(QStringLiteral("Leistung"), ftString, 60);
        P.Add(QStringLiteral("Menge"), ftSmallint);
        P.Add(QStringLiteral("Preis"), ftFloat);
        TIndexDefs PI;
        PI.Add(QString(), QStringLiteral("Auftrag;Pos"), ixPrimary | ixUnique);
        Db.CreateTable(QStringLiteral("POSITION.DB"), P, PI);
        // The probe's shape: ten fields of every kind, the primary key and
        // one secondary index.
        TFieldDefs Pr;
        Pr.Add(QStringLiteral("Nummer"), ftInteger);
        Pr.Add(QStringLiteral("Kennung"), ftString, 20);
        Pr.Add(QStringLiteral("Name"), ftString, 40);
        Pr.Add(QStringLiteral("Ort"), ftString, 30);
        Pr.Add(QStringLiteral("Datum"), ftDate);
        Pr.Add(QStringLiteral("Geaendert"), ftDateTime);
        Pr.Add(QStringLiteral("Betrag"), ftFloat);
        Pr.Add(QStringLiteral("Menge"), ftInteger);
        Pr.Add(QStringLiteral("Aktiv"), ftBoolean);
        Pr.Add(QStringLiteral("Notiz"), ftString, 60);
        TIndexDefs PrI;
        PrI.Add(QString(), QStringLiteral("Nummer"), ixPrimary | ixUnique);
        PrI.Add(QStringLiteral("Kennung"), QStringLiteral("Kennung"), ixCaseInsensitive);
        Db.CreateTable(QStringLiteral("PROBE.DB"), Pr, PrI);
    }

    std::string PathOf(const char* File) const
    {
        return (Dir.path() + QLatin1Char('/') + QString::fromLatin1(File)).toStdString();
    }

    // The raw side's copy of a table file.
    std::string RawPathOf(const char* File) const
    {
        return (Dir.path() + QStringLiteral("/roh/") + QString::fromLatin1(File)).toStdString();
    }

    // Writes the tables, indexes and triggers of an engine file into a plain
    // SQLite file of the raw side, and then its rows in the order they were
    // filled in, so the trees grow as the engine file's did.
    void CopyPlain(const char* File)
    {
        QDir().mkpath(Dir.path() + QStringLiteral("/roh"));
        sqlite3* Db2 = nullptr;
        sqlite3_open(RawPathOf(File).c_str(), &Db2);
        EngineSql::RegisterCollations(Db2);
        auto Run = [Db2](const std::string& Sql) { sqlite3_exec(Db2, Sql.c_str(), nullptr, nullptr, nullptr); };
        Run("ATTACH '" + PathOf(File) + "' AS e");
        Run("BEGIN");
        std::vector<std::pair<std::string, std::string>> Objects;  // table name or empty, sql; tables first
        sqlite3_stmt* S = nullptr;
        sqlite3_prepare_v2(Db2, "SELECT type, name, sql FROM e.sqlite_master WHERE sql IS NOT NULL ORDER BY type <> 'table'", -1,
                           &S, nullptr);
        while (sqlite3_step(S) == SQLITE_ROW) {
            const std::string Type = reinterpret_cast<const char*>(sqlite3_column_text(S, 0));
            Objects.emplace_back(Type == "table" ? reinterpret_cast<const char*>(sqlite3_column_text(S, 1)) : "",
                                 reinterpret_cast<const char*>(sqlite3_column_text(S, 2)));
        }
        sqlite3_finalize(S);
        for (const auto& [Table, Sql] : Objects)
            Run(Sql);
        for (const auto& [Table, Sql] : Objects)
            if (!Table.empty())
                Run("INSERT INTO main.\"" + Table + "\" SELECT * FROM e.\"" + Table + "\" ORDER BY rowid");
        Run("COMMIT");
        Run("DETACH e");
        sqlite3_close(Db2);
    }

    sqlite3* OpenPlain(const char* File)
    {
        sqlite3* Db2 = nullptr;
        sqlite3_open_v2(RawPathOf(File).c_str(), &Db2, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_busy_timeout(Db2, 4000);
        EngineSql::RegisterCollations(Db2);
        sqlite3_exec(Db2, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_exec(Db2, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        return Db2;
    }

    void Exec(const std::string& Sql) { sqlite3_exec(Raw, Sql.c_str(), nullptr, nullptr, nullptr); }

    // Fills an engine file through a connection of its own, closed
    // afterwards; it writes the pages' checksums as the engine does.
    void FillWith(const char* File, const char* Sql, int Count, const std::function<void(sqlite3_stmt*, int)>& Bind)
    {
        sqlite3* Db2 = nullptr;
        sqlite3_open_v2(PathOf(File).c_str(), &Db2, SQLITE_OPEN_READWRITE, EngineSql::ChecksumVfsName());
        EngineSql::RegisterCollations(Db2);
        sqlite3_exec(Db2, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* S = nullptr;
        sqlite3_prepare_v2(Db2, Sql, -1, &S, nullptr);
        for (int i = 0; i < Count; ++i) {
            Bind(S, i);
            sqlite3_step(S);
            sqlite3_reset(S);
        }
        sqlite3_finalize(S);
        sqlite3_exec(Db2, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(Db2);
    }

    void Fill(const char* File, int Count)
    {
        // Dates spread over some five years, so no reader profits from one
        // date repeated.
        FillWith(File, "INSERT INTO data VALUES(?,?,?,0,?,?,date('2020-01-01', ?10),?,?,'Vollkeramikkrone',?,19.0,0,?,NULL)",
                 Count, [](sqlite3_stmt* S, int i) {
                     std::string Kunde = "K" + std::to_string(i % Customers);
                     std::string Nummer = std::to_string(100000 + i);
                     std::string Name = "Zahnarztpraxis Dr. Mustermann " + std::to_string(i % 977);
                     std::string Patient = "Patient " + std::to_string((i * 7919) % 100003);
                     sqlite3_bind_text(S, 1, Kunde.c_str(), -1, SQLITE_TRANSIENT);
                     sqlite3_bind_int(S, 2, i % 3);
                     sqlite3_bind_text(S, 3, Nummer.c_str(), -1, SQLITE_TRANSIENT);
                     sqlite3_bind_text(S, 4, Nummer.c_str(), -1, SQLITE_TRANSIENT);
                     sqlite3_bind_int(S, 5, (i * 48271) % 1000003);
                     sqlite3_bind_text(S, 6, Name.c_str(), -1, SQLITE_TRANSIENT);
                     sqlite3_bind_text(S, 7, Patient.c_str(), -1, SQLITE_TRANSIENT);
                     sqlite3_bind_double(S, 8, 100.0 + i % 1000);
                     sqlite3_bind_int(S, 9, i % 2);
                     std::string Shift = "+" + std::to_string((i * 131) % 1900) + " days";
                     sqlite3_bind_text(S, 10, Shift.c_str(), -1, SQLITE_TRANSIENT);
                 });
    }

    void FillCustomers()
    {
        FillWith("KUNDE.DB", "INSERT INTO data VALUES(?, ?)", Customers, [](sqlite3_stmt* S, int i) {
            sqlite3_bind_text(S, 1, ("K" + std::to_string(i)).c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(S, 2, ("Praxis " + std::to_string(i)).c_str(), -1, SQLITE_TRANSIENT);
        });
    }

    // Orders and their positions, inserted in an order unlike the key's.
    void FillOrders()
    {
        FillWith("AUFTRAG.DB", "INSERT INTO data VALUES(?, ?, '2024-05-17', ?)", Orders, [](sqlite3_stmt* S, int i) {
            int Nr = (i * 7) % Orders;
            sqlite3_bind_int(S, 1, Nr);
            sqlite3_bind_text(S, 2, ("K" + std::to_string(Nr % Customers)).c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(S, 3, 1000.0 + Nr);
        });
        FillWith("POSITION.DB", "INSERT INTO data VALUES(?, ?, ?, ?, ?)", Orders * PositionsPerOrder, [](sqlite3_stmt* S, int i) {
            int Nr = (i * 7) % Orders, Pos = (i / Orders * 3) % PositionsPerOrder;
            sqlite3_bind_int(S, 1, Nr);
            sqlite3_bind_int(S, 2, Pos);
            sqlite3_bind_text(S, 3, ("Leistung " + std::to_string(i % 97)).c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(S, 4, 1 + i % 4);
            sqlite3_bind_double(S, 5, 12.5 + i % 50);
        });
    }

    // 200,000 rows in 200 groups of the identification, 1,000 rows each,
    // filled in an order unlike the identification's.
    void FillProbe()
    {
        FillWith("PROBE.DB", "INSERT INTO data VALUES(?,?,?,?,date('2020-01-01', ?5),datetime('2020-01-01 08:00:00', ?5, ?6) || '.000',?,?,?,?)",
                 Rows, [](sqlite3_stmt* S, int i) {
                     std::string Kennung = ProbeKennung(i);
                     std::string Name = "Zahntechnik Musterlabor " + std::to_string(i % 977);
                     std::string Ort = "Musterstadt " + std::to_string(i % 113);
                     std::string Tage = "+" + std::to_string((i * 131) % 1900) + " days";
                     std::string Minuten = "+" + std::to_string(i % 600) + " minutes";
                     std::string Notiz = "Bemerkung zum Auftrag " + std::to_string(i);
                     sqlite3_bind_int(S, 1, i);
                     sqlite3_bind_text(S, 2, Kennung.c_str(), -1, SQLITE_TRANSIENT);
                     sqlite3_bind_text(S, 3, Name.c_str(), -1, SQLITE_TRANSIENT);
                     sqlite3_bind_text(S, 4, Ort.c_str(), -1, SQLITE_TRANSIENT);
                     sqlite3_bind_text(S, 5, Tage.c_str(), -1, SQLITE_TRANSIENT);
                     sqlite3_bind_text(S, 6, Minuten.c_str(), -1, SQLITE_TRANSIENT);
                     sqlite3_bind_double(S, 7, 10.0 + i % 5000 * 0.25);
                     sqlite3_bind_int(S, 8, 1 + i % 9);
                     sqlite3_bind_int(S, 9, i % 2);
                     sqlite3_bind_text(S, 10, Notiz.c_str(), -1, SQLITE_TRANSIENT);
                 });
    }

    static std::string ProbeKennung(int i)
    {
        char Text[24];
        std::snprintf(Text, sizeof Text, "G%03d-%06d", (i * 7) % 200, i);
        return Text;
    }

    std::unique_ptr<TTable> Open(const QString& Name, const QString& Index = QString())
    {
        auto T = std::make_unique<TTable>(&Session);
        T->SetDatabaseName(QStringLiteral("Daruze"));
        T->SetTableName(Name);
        T->SetIndexName(Index);
        T->Open();
        return T;
    }

    sqlite3_stmt* Prepare(const std::string& Sql)
    {
        sqlite3_stmt* S = nullptr;
        sqlite3_prepare_v3(Raw, Sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &S, nullptr);
        return S;
    }
};

Fixture& Shared()
{
    static Fixture F;
    return F;
}

// Attaches table files to the raw connection for one pair's run.
class Attached {
public:
    using FileList = std::vector<std::pair<const char*, const char*>>;
    explicit Attached(FileList Files) : Files(std::move(Files))
    {
        for (const auto& [File, Schema] : this->Files)
            Shared().Exec("ATTACH '" + Shared().RawPathOf(File) + "' AS " + Schema);
    }
    ~Attached()
    {
        for (const auto& [File, Schema] : Files)
            Shared().Exec(std::string("DETACH ") + Schema);
    }

private:
    FileList Files;
};

// Reads columns [From, To) of the current row through the accessor of each
// value's storage class; text becomes a QString, as the engine hands it out.
void ReadColumns(sqlite3_stmt* S, int From, int To)
{
    for (int c = From; c < To; ++c) {
        switch (sqlite3_column_type(S, c)) {
        case SQLITE_INTEGER:
            benchmark::DoNotOptimize(sqlite3_column_int64(S, c));
            break;
        case SQLITE_FLOAT:
            benchmark::DoNotOptimize(sqlite3_column_double(S, c));
            break;
        case SQLITE_TEXT: {
            QString T = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(S, c)), sqlite3_column_bytes(S, c));
            benchmark::DoNotOptimize(T);
            break;
        }
        default:
            break;
        }
    }
}

// Steps a statement to its end reading every column of every row.
int64_t StepAll(sqlite3_stmt* S)
{
    int64_t N = 0;
    const int Cols = sqlite3_column_count(S);
    while (sqlite3_step(S) == SQLITE_ROW) {
        ReadColumns(S, 0, Cols);
        ++N;
    }
    sqlite3_reset(S);
    return N;
}

// Reads every field of the data set's current row through the accessor of
// the field's type, as screens read them.
// The fields of a data set, in their order, for the readers below.
class RowFields {
protected:
    explicit RowFields(TDataSet& T)
    {
        for (int i = 0; i < T.FieldCount(); ++i)
            Fields.push_back(&T.Fields(i));
    }
    std::vector<const TField*> Fields;
};

class FieldReader : RowFields {
public:
    explicit FieldReader(TDataSet& T) : RowFields(T) {}
    void Read() const
    {
        for (const TField* F : Fields) {
            switch (F->DataType()) {
            case ftSmallint:
            case ftInteger:
            case ftAutoInc:
                benchmark::DoNotOptimize(F->AsInteger());
                break;
            case ftFloat:
            case ftCurrency:
                benchmark::DoNotOptimize(F->AsFloat());
                break;
            case ftBoolean:
                benchmark::DoNotOptimize(F->AsBoolean());
                break;
            case ftDate:
            case ftTime:
            case ftDateTime:
                benchmark::DoNotOptimize(F->AsDateTime());
                break;
            default: {
                QString S = F->AsString();
                benchmark::DoNotOptimize(S);
            }
            }
        }
    }
};

// Reads every field of the current row through Value(), as the row copies
// and many screens do.
class ValueReader : RowFields {
public:
    explicit ValueReader(TDataSet& T) : RowFields(T) {}
    void Read() const
    {
        for (const TField* F : Fields) {
            QVariant V = F->Value();
            benchmark::DoNotOptimize(V);
        }
    }
};

template <class RowReader = FieldReader>
int64_t ScanReading(TTable& T)
{
    RowReader Reader(T);
    int64_t N = 0;
    for (T.First(); !T.Eof(); T.Next()) {
        Reader.Read();
        ++N;
    }
    return N;
}

const char* AllColumns = "rowid, Kunde, Typ, RG_Nummer, BelegSplit, AufNummer, Referenz, BelegDatum, Name, Patient, "
                         "Arbeitsart, Brutto, MwSt_Satz, Storno, AuftragErledigt, Notizen";

std::string Select(const std::string& Rest)
{
    return std::string("SELECT ") + AllColumns + " FROM data " + Rest;
}

std::unique_ptr<TTable> OpenFiltered(const QString& Filter)
{
    auto T = std::make_unique<TTable>(&Shared().Session);
    T->SetDatabaseName(QStringLiteral("Daruze"));
    T->SetTableName(QStringLiteral("BELEG.DB"));
    T->SetFilter(Filter);
    T->SetFiltered(true);
    T->Open();
    return T;
}

void Engine_ScanPrimaryIndex(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("BELEG.DB"));
    for (auto _ : State)
        benchmark::DoNotOptimize(ScanReading(*T));
}

void Engine_ScanPrimaryIndexByValue(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("BELEG.DB"));
    for (auto _ : State)
        benchmark::DoNotOptimize(ScanReading<ValueReader>(*T));
}

void Raw_ScanPrimaryIndex(benchmark::State& State)
{
    sqlite3_stmt* S = Shared().Prepare(Select(std::string("ORDER BY ") + PrimaryOrder));
    for (auto _ : State)
        benchmark::DoNotOptimize(StepAll(S));
    sqlite3_finalize(S);
}

void Engine_ScanSecondaryIndex(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("BELEG.DB"), QStringLiteral("Referenz"));
    for (auto _ : State)
        benchmark::DoNotOptimize(ScanReading(*T));
}

void Raw_ScanSecondaryIndex(benchmark::State& State)
{
    sqlite3_stmt* S = Shared().Prepare(Select("ORDER BY Referenz, BelegSplit, rowid"));
    for (auto _ : State)
        benchmark::DoNotOptimize(StepAll(S));
    sqlite3_finalize(S);
}

void Engine_RangeWalk(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("BELEG.DB"));
    FieldReader Reader(*T);
    int i = 0;
    for (auto _ : State) {
        QString Kunde = QStringLiteral("K%1").arg(i++ % Customers);
        T->SetRange({Kunde}, {Kunde});
        int64_t N = 0;
        for (; !T->Eof(); T->Next()) {
            Reader.Read();
            ++N;
        }
        benchmark::DoNotOptimize(N);
    }
}

void Raw_RangeWalk(benchmark::State& State)
{
    sqlite3_stmt* S = Shared().Prepare(Select(std::string("WHERE Kunde COLLATE QCS IS ? ORDER BY ") + PrimaryOrder));
    int i = 0;
    for (auto _ : State) {
        std::string Kunde = "K" + std::to_string(i++ % Customers);
        sqlite3_bind_text(S, 1, Kunde.c_str(), -1, SQLITE_TRANSIENT);
        benchmark::DoNotOptimize(StepAll(S));
    }
    sqlite3_finalize(S);
}

void Engine_FindKey(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("BELEG.DB"), QStringLiteral("Referenz"));
    FieldReader Reader(*T);
    // The keys go on where the last repetition stopped: a key asked again
    // while the file stays unchanged is answered from the engine's memory
    // of recent reads, and this pair times the lookup in the file.
    static int i = 0;
    for (auto _ : State) {
        if (T->FindKey({((i++ % Rows) * 48271) % 1000003, 0}))
            Reader.Read();
    }
}

void Raw_FindKey(benchmark::State& State)
{
    sqlite3_stmt* S = Shared().Prepare(Select("WHERE Referenz IS ? AND BelegSplit IS ? ORDER BY Referenz, BelegSplit, rowid"));
    const int Cols = sqlite3_column_count(S);
    int i = 0;
    for (auto _ : State) {
        sqlite3_bind_int(S, 1, ((i++ % Rows) * 48271) % 1000003);
        sqlite3_bind_int(S, 2, 0);
        if (sqlite3_step(S) == SQLITE_ROW)
            ReadColumns(S, 0, Cols);
        sqlite3_reset(S);
    }
    sqlite3_finalize(S);
}

int AppendNumber = 900000;

// A new voucher with every field filled, the date included; 45000 is the
// 15th of March 2023, which the raw side binds as the engine stores it.
constexpr double AppendDate = 45000.0;

void EngineAppend(TTable& T)
{
    T.AppendRecord({QStringLiteral("NEU"), 1, QString::number(AppendNumber++), 0, QStringLiteral("A"), 1, AppendDate,
                    QStringLiteral("Zahnarztpraxis Dr. Mustermann"), QStringLiteral("Patient 4711"),
                    QStringLiteral("Vollkeramikkrone"), 1234.5, 19.0, false, 0, QStringLiteral("Neu angelegt")});
}

void Engine_AppendPost(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("BELEG.DB"));
    for (auto _ : State)
        EngineAppend(*T);
}

void RawInsert(sqlite3_stmt* S)
{
    std::string Nummer = std::to_string(AppendNumber++);
    sqlite3_bind_text(S, 1, "NEU", -1, SQLITE_STATIC);
    sqlite3_bind_int(S, 2, 1);
    sqlite3_bind_text(S, 3, Nummer.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(S, 4, 0);
    sqlite3_bind_text(S, 5, "A", -1, SQLITE_STATIC);
    sqlite3_bind_int(S, 6, 1);
    sqlite3_bind_text(S, 7, "2023-03-15", -1, SQLITE_STATIC);
    sqlite3_bind_text(S, 8, "Zahnarztpraxis Dr. Mustermann", -1, SQLITE_STATIC);
    sqlite3_bind_text(S, 9, "Patient 4711", -1, SQLITE_STATIC);
    sqlite3_bind_text(S, 10, "Vollkeramikkrone", -1, SQLITE_STATIC);
    sqlite3_bind_double(S, 11, 1234.5);
    sqlite3_bind_double(S, 12, 19.0);
    sqlite3_bind_int(S, 13, 0);
    sqlite3_bind_int(S, 14, 0);
    sqlite3_bind_text(S, 15, "Neu angelegt", -1, SQLITE_STATIC);
    sqlite3_step(S);
    sqlite3_reset(S);
}

const char* InsertSql = "INSERT INTO data(Kunde, Typ, RG_Nummer, BelegSplit, AufNummer, Referenz, BelegDatum, Name, "
                        "Patient, Arbeitsart, Brutto, MwSt_Satz, Storno, AuftragErledigt, Notizen) "
                        "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

void Raw_AppendPost(benchmark::State& State)
{
    Fixture& F = Shared();
    sqlite3_stmt* S = F.Prepare(InsertSql);
    for (auto _ : State) {
        F.Exec("BEGIN IMMEDIATE");
        RawInsert(S);
        F.Exec("COMMIT");
    }
    sqlite3_finalize(S);
}

void Engine_Append10000InOneTransaction(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("BELEG.DB"));
    for (auto _ : State) {
        Shared().Db.StartTransaction();
        for (int i = 0; i < 10000; ++i)
            EngineAppend(*T);
        Shared().Db.Commit();
    }
}

void Raw_Append10000InOneTransaction(benchmark::State& State)
{
    Fixture& F = Shared();
    sqlite3_stmt* S = F.Prepare(InsertSql);
    for (auto _ : State) {
        F.Exec("BEGIN IMMEDIATE");
        for (int i = 0; i < 10000; ++i)
            RawInsert(S);
        F.Exec("COMMIT");
    }
    sqlite3_finalize(S);
}

// Above every amount the table starts with and rising across repetitions
// and sides, so each post changes the row: SQLite skips no write.
double EditAmount = 1e6;

void Engine_EditPost(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("BELEG.DB"), QStringLiteral("Referenz"));
    int i = 0;
    for (auto _ : State) {
        T->FindKey({((i++ % Rows) * 48271) % 1000003, 0});
        T->Edit();
        T->FieldByName(QStringLiteral("Brutto")).SetAsFloat(++EditAmount);
        T->Post();
    }
}

void Raw_EditPost(benchmark::State& State)
{
    Fixture& F = Shared();
    sqlite3_stmt* Find = F.Prepare(Select("WHERE Referenz IS ? AND BelegSplit IS ? ORDER BY Referenz, BelegSplit, rowid"));
    sqlite3_stmt* Up = F.Prepare("UPDATE data SET Brutto = ? WHERE rowid = ?");
    int i = 0;
    for (auto _ : State) {
        sqlite3_bind_int(Find, 1, ((i++ % Rows) * 48271) % 1000003);
        sqlite3_bind_int(Find, 2, 0);
        sqlite3_int64 RowId = sqlite3_step(Find) == SQLITE_ROW ? sqlite3_column_int64(Find, 0) : 0;
        sqlite3_reset(Find);
        F.Exec("BEGIN IMMEDIATE");
        sqlite3_bind_double(Up, 1, ++EditAmount);
        sqlite3_bind_int64(Up, 2, RowId);
        sqlite3_step(Up);
        sqlite3_reset(Up);
        F.Exec("COMMIT");
    }
    sqlite3_finalize(Find);
    sqlite3_finalize(Up);
}

void Engine_FilteredScan(benchmark::State& State)
{
    auto T = OpenFiltered(QStringLiteral("Typ = 1"));
    for (auto _ : State)
        benchmark::DoNotOptimize(ScanReading(*T));
}

void Raw_FilteredScan(benchmark::State& State)
{
    sqlite3_stmt* S = Shared().Prepare(Select(std::string("WHERE Typ = 1 ORDER BY ") + PrimaryOrder));
    for (auto _ : State)
        benchmark::DoNotOptimize(StepAll(S));
    sqlite3_finalize(S);
}

// Patient names in an order unlike the primary key's; each matches a row or two.
std::string PatientOf(int i)
{
    return "Patient " + std::to_string(((i * 37 % Rows) * 7919) % 100003);
}

void Engine_LocateUnindexed(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("BELEG.DB"));
    FieldReader Reader(*T);
    int i = 0;
    for (auto _ : State) {
        if (T->Locate(QStringLiteral("Patient"), QString::fromStdString(PatientOf(i++)), 0))
            Reader.Read();
    }
}

void Raw_LocateUnindexed(benchmark::State& State)
{
    sqlite3_stmt* S = Shared().Prepare(Select(std::string("WHERE Patient = ? ORDER BY ") + PrimaryOrder + " LIMIT 1"));
    int i = 0;
    for (auto _ : State) {
        std::string Patient = PatientOf(i++);
        sqlite3_bind_text(S, 1, Patient.c_str(), -1, SQLITE_TRANSIENT);
        benchmark::DoNotOptimize(StepAll(S));
    }
    sqlite3_finalize(S);
}

// A grid scrolled far into a filtered table reads the row shown there.
void Engine_FilteredRowAtPosition(benchmark::State& State)
{
    auto T = OpenFiltered(QStringLiteral("Typ <> 1"));
    FieldReader Reader(*T);
    for (auto _ : State)
        benchmark::DoNotOptimize(T->VisitRows(FilteredPosition, 1, [&](int) { Reader.Read(); }));
}

void Raw_FilteredRowAtPosition(benchmark::State& State)
{
    sqlite3_stmt* S = Shared().Prepare(Select(std::string("WHERE Typ <> 1 ORDER BY ") + PrimaryOrder + " LIMIT 1 OFFSET ?"));
    for (auto _ : State) {
        sqlite3_bind_int(S, 1, FilteredPosition);
        benchmark::DoNotOptimize(StepAll(S));
    }
    sqlite3_finalize(S);
}

// A move of the customer table and the first voucher its linked detail shows.
void Engine_MasterMove(benchmark::State& State)
{
    auto Kunde = Shared().Open(QStringLiteral("KUNDE.DB"));
    TDataSource Source;
    Source.SetDataSet(Kunde.get());
    TTable Beleg(&Shared().Session);
    Beleg.SetDatabaseName(QStringLiteral("Daruze"));
    Beleg.SetTableName(QStringLiteral("BELEG.DB"));
    Beleg.SetMasterSource(&Source);
    Beleg.SetMasterFields(QStringLiteral("Kunde"));
    Beleg.Open();
    TField& Nummer = Beleg.FieldByName(QStringLiteral("RG_Nummer"));
    // Each repetition goes on with the customers the last one did not reach,
    // so that the detail's first row is read from the file, not from memory.
    static int Moved = 0;
    Kunde->MoveBy(Moved % Customers);
    for (auto _ : State) {
        ++Moved;
        Kunde->Next();
        if (Kunde->Eof())
            Kunde->First();
        QString N = Nummer.AsString();
        benchmark::DoNotOptimize(N);
    }
}

void Raw_MasterMove(benchmark::State& State)
{
    Attached Files(Attached::FileList{{"KUNDE.DB", "kunde"}});
    sqlite3_stmt* Master = Shared().Prepare("SELECT rowid, Kunde, Name FROM kunde.data WHERE Kunde COLLATE QCS > ? "
                                            "ORDER BY Kunde COLLATE QCS, rowid LIMIT 1");
    sqlite3_stmt* Detail = Shared().Prepare(Select(std::string("WHERE Kunde COLLATE QCS IS ? ORDER BY ") + PrimaryOrder + " LIMIT 1"));
    static std::string Kunde;  // goes on like the engine's side
    for (auto _ : State) {
        sqlite3_bind_text(Master, 1, Kunde.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(Master) == SQLITE_ROW)
            Kunde = reinterpret_cast<const char*>(sqlite3_column_text(Master, 1));
        else
            Kunde.clear();
        sqlite3_reset(Master);
        sqlite3_bind_text(Detail, 1, Kunde.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(Detail) == SQLITE_ROW)
            ReadColumns(Detail, 3, 4);  // RG_Nummer
        sqlite3_reset(Detail);
    }
    sqlite3_finalize(Master);
    sqlite3_finalize(Detail);
}

// Every order with every one of its positions, each field read once.
void Engine_MasterDetailWalk(benchmark::State& State)
{
    auto Auftrag = Shared().Open(QStringLiteral("AUFTRAG.DB"));
    TDataSource Source;
    Source.SetDataSet(Auftrag.get());
    TTable Position(&Shared().Session);
    Position.SetDatabaseName(QStringLiteral("Daruze"));
    Position.SetTableName(QStringLiteral("POSITION.DB"));
    Position.SetMasterSource(&Source);
    Position.SetMasterFields(QStringLiteral("Auftrag"));
    Position.Open();
    FieldReader MasterReader(*Auftrag), DetailReader(Position);
    for (auto _ : State) {
        int64_t N = 0;
        for (Auftrag->First(); !Auftrag->Eof(); Auftrag->Next()) {
            MasterReader.Read();
            for (Position.First(); !Position.Eof(); Position.Next()) {
                DetailReader.Read();
                ++N;
            }
        }
        benchmark::DoNotOptimize(N);
    }
}

void Raw_MasterDetailWalk(benchmark::State& State)
{
    Attached Files(Attached::FileList{{"AUFTRAG.DB", "auftrag"}, {"POSITION.DB", "pos"}});
    sqlite3_stmt* S = Shared().Prepare(
        "SELECT a.rowid, a.Auftrag, a.Kunde, a.Datum, a.Betrag, p.rowid, p.Auftrag, p.Pos, p.Leistung, p.Menge, p.Preis "
        "FROM auftrag.data a LEFT JOIN pos.data p ON p.Auftrag IS a.Auftrag "
        "ORDER BY a.Auftrag, a.rowid, p.Pos, p.rowid");
    for (auto _ : State) {
        int64_t N = 0, Shown = -1;
        while (sqlite3_step(S) == SQLITE_ROW) {
            int64_t Master = sqlite3_column_int64(S, 0);
            if (Master != Shown) {
                ReadColumns(S, 1, 5);
                Shown = Master;
            }
            ReadColumns(S, 5, 11);
            ++N;
        }
        sqlite3_reset(S);
        benchmark::DoNotOptimize(N);
    }
    sqlite3_finalize(S);
}

void OpenFirst(benchmark::State& State, const QString& Table)
{
    auto T = std::make_unique<TTable>(&Shared().Session);
    T->SetDatabaseName(QStringLiteral("Daruze"));
    T->SetTableName(Table);
    for (auto _ : State) {
        T->Open();
        T->First();
        QString K = T->FieldByName(QStringLiteral("Kunde")).AsString();
        benchmark::DoNotOptimize(K);
        T->Close();
    }
}

void Engine_OpenFirst200000(benchmark::State& State)
{
    OpenFirst(State, QStringLiteral("BELEG.DB"));
}

void Engine_OpenFirst100(benchmark::State& State)
{
    OpenFirst(State, QStringLiteral("KLEIN.DB"));
}

// What a user meets at the start of the program: a session that has not
// opened the file yet binds its database, opens the table, reads the first
// row and closes again.
void Engine_OpenFirst100FreshSession(benchmark::State& State)
{
    const QString Folder = Shared().Dir.path();
    for (auto _ : State) {
        TSession Session;
        TDatabase Db(&Session);
        Db.SetDatabaseName(QStringLiteral("Daruze"));
        Db.SetDirectory(Folder);
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("KLEIN.DB"));
        T.Open();
        T.First();
        QString K = T.FieldByName(QStringLiteral("Kunde")).AsString();
        benchmark::DoNotOptimize(K);
        T.Close();
    }
}

// The file opened anew, the first row in key order read, the file closed.
void Raw_OpenFirst100(benchmark::State& State)
{
    const std::string Path = Shared().RawPathOf("KLEIN.DB");
    const std::string Sql = Select(std::string("ORDER BY ") + PrimaryOrder);
    for (auto _ : State) {
        sqlite3* Db = nullptr;
        sqlite3_open_v2(Path.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        EngineSql::RegisterCollations(Db);
        sqlite3_stmt* S = nullptr;
        sqlite3_prepare_v2(Db, Sql.c_str(), -1, &S, nullptr);
        if (sqlite3_step(S) == SQLITE_ROW)
            ReadColumns(S, 1, 2);  // Kunde
        sqlite3_finalize(S);
        sqlite3_close(Db);
    }
}

// The probe's shape: a table of ten fields with its primary key and one
// secondary index, read and written as a plain SQLite program would.

const char* ProbeSelect = "SELECT rowid, Nummer, Kennung, Name, Ort, Datum, Geaendert, Betrag, Menge, Aktiv, Notiz FROM data ";

sqlite3_stmt* PrepareProbe(const std::string& Sql)
{
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v3(Shared().RawProbe, Sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &S, nullptr);
    return S;
}

// Copies every column of the current row into plain values, text into a
// std::string, as a program without the engine keeps a row it read.
void CopyColumns(sqlite3_stmt* S, int Cols)
{
    for (int c = 0; c < Cols; ++c) {
        switch (sqlite3_column_type(S, c)) {
        case SQLITE_INTEGER:
            benchmark::DoNotOptimize(sqlite3_column_int64(S, c));
            break;
        case SQLITE_FLOAT:
            benchmark::DoNotOptimize(sqlite3_column_double(S, c));
            break;
        case SQLITE_TEXT: {
            std::string T(reinterpret_cast<const char*>(sqlite3_column_text(S, c)), static_cast<size_t>(sqlite3_column_bytes(S, c)));
            benchmark::DoNotOptimize(T);
            break;
        }
        default:
            break;
        }
    }
}

void Engine_ProbeScanByValue(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("PROBE.DB"));
    for (auto _ : State)
        benchmark::DoNotOptimize(ScanReading<ValueReader>(*T));
}

void Raw_ProbeScanCopy(benchmark::State& State)
{
    sqlite3_stmt* S = PrepareProbe(std::string(ProbeSelect) + "ORDER BY Nummer, rowid");
    const int Cols = sqlite3_column_count(S);
    for (auto _ : State) {
        int64_t N = 0;
        while (sqlite3_step(S) == SQLITE_ROW) {
            CopyColumns(S, Cols);
            ++N;
        }
        sqlite3_reset(S);
        benchmark::DoNotOptimize(N);
    }
    sqlite3_finalize(S);
}

// A walk that reads no field: what a move costs by itself.
void Engine_ProbeWalk(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("PROBE.DB"));
    for (auto _ : State) {
        int64_t N = 0;
        for (T->First(); !T->Eof(); T->Next())
            ++N;
        benchmark::DoNotOptimize(N);
    }
}

void Raw_ProbeWalk(benchmark::State& State)
{
    sqlite3_stmt* S = PrepareProbe(std::string(ProbeSelect) + "ORDER BY Nummer, rowid");
    for (auto _ : State) {
        int64_t N = 0;
        while (sqlite3_step(S) == SQLITE_ROW)
            ++N;
        sqlite3_reset(S);
        benchmark::DoNotOptimize(N);
    }
    sqlite3_finalize(S);
}

// Twenty identifications typed as prefixes, 1,000 rows each, every field
// read. The groups go on across repetitions, so each walk reads its rows
// from the file rather than from the engine's memory of recent reads.
constexpr int PrefixWalks = 20;
int PrefixGroup = 0;

std::string ProbePrefix(int Group)
{
    char Text[8];
    std::snprintf(Text, sizeof Text, "G%03d-", Group % 200);
    return Text;
}

void Engine_ProbePrefixWalk(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("PROBE.DB"), QStringLiteral("Kennung"));
    FieldReader Reader(*T);
    for (auto _ : State) {
        int64_t N = 0;
        for (int w = 0; w < PrefixWalks; ++w) {
            T->SetPrefixRange({}, QString::fromStdString(ProbePrefix(PrefixGroup++)));
            for (; !T->Eof(); T->Next()) {
                Reader.Read();
                ++N;
            }
        }
        benchmark::DoNotOptimize(N);
    }
}

// The same bounds the engine sets: the prefix, and the prefix followed by
// the highest character of the field's width.
void Raw_ProbePrefixWalk(benchmark::State& State)
{
    sqlite3_stmt* S = PrepareProbe(std::string(ProbeSelect) +
                                   "WHERE Kennung COLLATE QCI >= ?1 AND Kennung COLLATE QCI <= ?2 ORDER BY Kennung COLLATE QCI, rowid");
    const int Cols = sqlite3_column_count(S);
    for (auto _ : State) {
        int64_t N = 0;
        for (int w = 0; w < PrefixWalks; ++w) {
            const std::string Low = ProbePrefix(PrefixGroup++);
            std::string High = Low;
            for (size_t k = Low.size(); k <= 20; ++k)
                High += "\xC3\xBF";
            sqlite3_bind_text(S, 1, Low.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(S, 2, High.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(S) == SQLITE_ROW) {
                ReadColumns(S, 0, Cols);
                ++N;
            }
            sqlite3_reset(S);
        }
        benchmark::DoNotOptimize(N);
    }
    sqlite3_finalize(S);
}

// New rows fill every field, a date and a date-time included; the raw side
// writes the dates in the text form the engine stores.
int ProbeNumber = 1000000;

struct ProbeRow {
    int Year, Month, Day, Minute;
    TDateTime Datum, Geaendert;
};

const std::vector<ProbeRow>& ProbeRows()
{
    static const std::vector<ProbeRow> Rows = [] {
        std::vector<ProbeRow> R;
        for (int i = 0; i < 10000; ++i) {
            ProbeRow P{2024, 1 + i % 12, 1 + i % 28, i % 600, 0, 0};
            P.Datum = EncodeDate(P.Year, P.Month, P.Day);
            P.Geaendert = P.Datum + EncodeTime(8 + P.Minute / 60, P.Minute % 60, 0, 0);
            R.push_back(P);
        }
        return R;
    }();
    return Rows;
}

void Engine_ProbeAppend10000(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("PROBE.DB"));
    const QString Name = QStringLiteral("Zahntechnik Musterlabor"), Ort = QStringLiteral("Musterstadt"),
                  Notiz = QStringLiteral("Neu angelegt");
    for (auto _ : State) {
        Shared().Db.StartTransaction();
        for (const ProbeRow& P : ProbeRows()) {
            const int n = ProbeNumber++;
            T->AppendRecord({n, QStringLiteral("N%1").arg(n), Name, Ort, P.Datum, P.Geaendert, 12.5, 3, true, Notiz});
        }
        Shared().Db.Commit();
    }
}

void Raw_ProbeAppend10000(benchmark::State& State)
{
    sqlite3* Db = Shared().RawProbe;
    sqlite3_stmt* S = PrepareProbe("INSERT INTO data(Nummer, Kennung, Name, Ort, Datum, Geaendert, Betrag, Menge, Aktiv, Notiz) "
                                   "VALUES(?,?,?,?,?,?,?,?,?,?)");
    for (auto _ : State) {
        sqlite3_exec(Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const ProbeRow& P : ProbeRows()) {
            const int n = ProbeNumber++;
            char Kennung[16], Datum[16], Geaendert[48];
            std::snprintf(Kennung, sizeof Kennung, "N%d", n);
            std::snprintf(Datum, sizeof Datum, "%04d-%02d-%02d", P.Year, P.Month, P.Day);
            std::snprintf(Geaendert, sizeof Geaendert, "%s %02d:%02d:00.000", Datum, 8 + P.Minute / 60, P.Minute % 60);
            sqlite3_bind_int(S, 1, n);
            sqlite3_bind_text(S, 2, Kennung, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(S, 3, "Zahntechnik Musterlabor", -1, SQLITE_STATIC);
            sqlite3_bind_text(S, 4, "Musterstadt", -1, SQLITE_STATIC);
            sqlite3_bind_text(S, 5, Datum, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(S, 6, Geaendert, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(S, 7, 12.5);
            sqlite3_bind_int(S, 8, 3);
            sqlite3_bind_int(S, 9, 1);
            sqlite3_bind_text(S, 10, "Neu angelegt", -1, SQLITE_STATIC);
            sqlite3_step(S);
            sqlite3_reset(S);
        }
        sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(S);
}

// Reads first, on the table as filled; the writes after them add rows.
BENCHMARK(Engine_ScanPrimaryIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_ScanPrimaryIndexByValue)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_ScanPrimaryIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_ScanSecondaryIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_ScanSecondaryIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_RangeWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raw_RangeWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine_FindKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raw_FindKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine_FilteredScan)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_FilteredScan)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_LocateUnindexed)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_LocateUnindexed)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_FilteredRowAtPosition)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_FilteredRowAtPosition)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_MasterMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raw_MasterMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine_MasterDetailWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_MasterDetailWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_OpenFirst100)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raw_OpenFirst100)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine_OpenFirst100FreshSession)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine_OpenFirst200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine_ProbeScanByValue)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_ProbeScanCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_ProbeWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_ProbeWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_ProbePrefixWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_ProbePrefixWalk)->Unit(benchmark::kMillisecond);
// Writes wait for the disk's flush and for locks: they are timed by the wall
// clock, and run long enough that a commit's spread evens out over the
// iterations (CI's short default gives a handful, and runs then disagree).
BENCHMARK(Engine_EditPost)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.4);
BENCHMARK(Raw_EditPost)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.4);
BENCHMARK(Engine_AppendPost)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.4);
BENCHMARK(Raw_AppendPost)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.4);
BENCHMARK(Engine_Append10000InOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(Raw_Append10000InOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(Engine_ProbeAppend10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(Raw_ProbeAppend10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunRatioBenchmarks(argc, argv, 3, [] { Shared(); }, {
        {"full scan in primary order, reading every field", "Engine_ScanPrimaryIndex", "Raw_ScanPrimaryIndex", 2.0},
        {"full scan reading every field through Value()", "Engine_ScanPrimaryIndexByValue", "Raw_ScanPrimaryIndex", 2.4},
        {"Value() against the typed accessors (engine against itself)", "Engine_ScanPrimaryIndexByValue",
         "Engine_ScanPrimaryIndex", 1.2},
        {"scan in a secondary order, reading every field", "Engine_ScanSecondaryIndex", "Raw_ScanSecondaryIndex", 1.5},
        {"range walk of 100 rows, reading every field", "Engine_RangeWalk", "Raw_RangeWalk", 1.5},
        {"FindKey on a two-field key, reading the row", "Engine_FindKey", "Raw_FindKey", 2.0},
        {"Append+Post of one row", "Engine_AppendPost", "Raw_AppendPost", 2.0},
        {"10,000 appends in one transaction", "Engine_Append10000InOneTransaction", "Raw_Append10000InOneTransaction", 2.0},
        {"Edit+Post of a new value", "Engine_EditPost", "Raw_EditPost", 2.0},
        {"filtered scan with one comparison, reading every field", "Engine_FilteredScan", "Raw_FilteredScan", 2.0},
        {"Locate on a field without an index, 200,000 rows", "Engine_LocateUnindexed", "Raw_LocateUnindexed", 2.0},
        {"row at position 100,000 under a filter", "Engine_FilteredRowAtPosition", "Raw_FilteredRowAtPosition", 2.0},
        {"master move with its detail's first row", "Engine_MasterMove", "Raw_MasterMove", 2.0},
        {"master/detail walk, 1,000 masters x 10, every field", "Engine_MasterDetailWalk", "Raw_MasterDetailWalk", 2.0},
        // The engine's open also takes the table's lock file and checks the
        // file's recorded name and layout, which the raw side does not do.
        {"Open+First of a 100-row table", "Engine_OpenFirst100", "Raw_OpenFirst100", 2.5},
        {"Open+First of a 100-row table in a fresh session", "Engine_OpenFirst100FreshSession", "Raw_OpenFirst100", 2.5},
        {"Open+First, 200,000 against 100 rows (engine against itself)", "Engine_OpenFirst200000", "Engine_OpenFirst100",
         2.0},
        // The probe's shape; the raw side keeps what it reads in plain strings.
        {"probe: full scan through Value(), raw copies into strings", "Engine_ProbeScanByValue", "Raw_ProbeScanCopy", 2.0},
        {"probe: walk reading no field", "Engine_ProbeWalk", "Raw_ProbeWalk", 2.0},
        {"probe: prefix range walk, 20 x 1,000 rows", "Engine_ProbePrefixWalk", "Raw_ProbePrefixWalk", 1.5},
        {"probe: 10,000 appends in one transaction, one index", "Engine_ProbeAppend10000", "Raw_ProbeAppend10000", 2.0},
    });
}
