// The engine against the raw SQLite statements it runs, on one connection
// setting and with the same collations, on a 200,000-row voucher table.
// Each case runs as a pair; the program prints the ratio of each pair with
// its goal (bench/support/BenchRatio.h).
#include "bench/support/BenchRatio.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/engine/sqlite/Collation.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include <memory>
#include <string>

namespace {

constexpr int Rows = 200000;
constexpr int Customers = 2000;  // 100 vouchers each

struct Fixture {
    QTemporaryDir Dir;
    TSession Session;
    TDatabase Db{&Session};
    sqlite3* Raw = nullptr;
    // Keeps the engine's connection to the table file, and so its page cache,
    // for the whole run, as the raw side keeps its connection.
    std::unique_ptr<TTable> Keeper;

    Fixture()
    {
        Db.SetDatabaseName(QStringLiteral("Daruze"));
        Db.SetDirectory(Dir.path());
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
        OpenRaw();
        Fill("BELEG.DB", Rows);
        Fill("KLEIN.DB", 100);
        FillCustomers();
        Keeper = Open(QStringLiteral("BELEG.DB"));
    }
    ~Fixture()
    {
        Keeper.reset();
        sqlite3_close(Raw);
    }

    void OpenRaw()
    {
        std::string Path = (Dir.path() + QStringLiteral("/BELEG.DB")).toStdString();
        sqlite3_open_v2(Path.c_str(), &Raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_busy_timeout(Raw, 4000);
        EngineSql::RegisterCollations(Raw);
        Exec("PRAGMA journal_mode=DELETE");
        Exec("PRAGMA synchronous=FULL");
    }

    void Exec(const char* Sql) { sqlite3_exec(Raw, Sql, nullptr, nullptr, nullptr); }

    void Fill(const char* File, int Count)
    {
        sqlite3* Db2 = nullptr;
        std::string Path = (Dir.path() + QLatin1Char('/') + QString::fromLatin1(File)).toStdString();
        sqlite3_open(Path.c_str(), &Db2);
        EngineSql::RegisterCollations(Db2);
        sqlite3_exec(Db2, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* S = nullptr;
        sqlite3_prepare_v2(Db2, "INSERT INTO data VALUES(?,?,?,0,?,?,'2024-05-17',?,?,'Vollkeramikkrone',?,19.0,0,?,NULL)",
                           -1, &S, nullptr);
        for (int i = 0; i < Count; ++i) {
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
            sqlite3_step(S);
            sqlite3_reset(S);
        }
        sqlite3_finalize(S);
        sqlite3_exec(Db2, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(Db2);
    }

    void FillCustomers()
    {
        Exec("ATTACH '" + (Dir.path() + QStringLiteral("/KUNDE.DB")).toStdString() + "' AS kunde");
        Exec("BEGIN");
        for (int i = 0; i < Customers; ++i)
            Exec("INSERT INTO kunde.data VALUES('K" + std::to_string(i) + "', 'Praxis " + std::to_string(i) + "')");
        Exec("COMMIT");
    }

    void Exec(const std::string& Sql) { sqlite3_exec(Raw, Sql.c_str(), nullptr, nullptr, nullptr); }

    std::unique_ptr<TTable> Open(const QString& Name, const QString& Index = QString())
    {
        auto T = std::make_unique<TTable>(&Session);
        T->SetDatabaseName(QStringLiteral("Daruze"));
        T->SetTableName(Name);
        T->SetIndexName(Index);
        T->Open();
        return T;
    }

    // Steps a statement and reads every column, as the engine's reads do.
    static int64_t StepAll(sqlite3_stmt* S)
    {
        int64_t N = 0;
        while (sqlite3_step(S) == SQLITE_ROW) {
            int Cols = sqlite3_column_count(S);
            for (int c = 0; c < Cols; ++c) {
                switch (sqlite3_column_type(S, c)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int64(S, c));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(S, c));
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(S, c));
                    benchmark::DoNotOptimize(sqlite3_column_bytes(S, c));
                    break;
                default:
                    break;
                }
            }
            ++N;
        }
        sqlite3_reset(S);
        return N;
    }

    sqlite3_stmt* Prepare(const char* Sql)
    {
        sqlite3_stmt* S = nullptr;
        sqlite3_prepare_v3(Raw, Sql, -1, SQLITE_PREPARE_PERSISTENT, &S, nullptr);
        return S;
    }
};

Fixture& Shared()
{
    static Fixture F;
    return F;
}

const char* AllColumns = "rowid, Kunde, Typ, RG_Nummer, BelegSplit, AufNummer, Referenz, BelegDatum, Name, Patient, "
                         "Arbeitsart, Brutto, MwSt_Satz, Storno, AuftragErledigt, Notizen";

std::string Select(const char* Rest)
{
    return std::string("SELECT ") + AllColumns + " FROM data " + Rest;
}

void Engine_ScanSecondaryIndex(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("BELEG.DB"), QStringLiteral("Referenz"));
    for (auto _ : State) {
        int64_t N = 0;
        for (T->First(); !T->Eof(); T->Next())
            ++N;
        benchmark::DoNotOptimize(N);
    }
}

void Raw_ScanSecondaryIndex(benchmark::State& State)
{
    sqlite3_stmt* S = Shared().Prepare(Select("ORDER BY Referenz, BelegSplit, rowid").c_str());
    for (auto _ : State)
        benchmark::DoNotOptimize(Fixture::StepAll(S));
    sqlite3_finalize(S);
}

void Engine_RangeWalk(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("BELEG.DB"));
    int i = 0;
    for (auto _ : State) {
        QString Kunde = QStringLiteral("K%1").arg(i++ % Customers);
        T->SetRange({Kunde}, {Kunde});
        int64_t N = 0;
        for (; !T->Eof(); T->Next())
            ++N;
        benchmark::DoNotOptimize(N);
    }
}

void Raw_RangeWalk(benchmark::State& State)
{
    sqlite3_stmt* S = Shared().Prepare(
        Select("WHERE Kunde COLLATE QCS IS ? ORDER BY Kunde COLLATE QCS, Typ, RG_Nummer COLLATE QCS, BelegSplit, "
               "AufNummer COLLATE QCS, rowid")
            .c_str());
    int i = 0;
    for (auto _ : State) {
        std::string Kunde = "K" + std::to_string(i++ % Customers);
        sqlite3_bind_text(S, 1, Kunde.c_str(), -1, SQLITE_TRANSIENT);
        benchmark::DoNotOptimize(Fixture::StepAll(S));
    }
    sqlite3_finalize(S);
}

void Engine_FindKey(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("BELEG.DB"), QStringLiteral("Referenz"));
    int i = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(T->FindKey({((i++ % Rows) * 48271) % 1000003, 0}));
}

void Raw_FindKey(benchmark::State& State)
{
    sqlite3_stmt* S = Shared().Prepare(
        Select("WHERE Referenz IS ? AND BelegSplit IS ? ORDER BY Referenz, BelegSplit, rowid").c_str());
    int i = 0;
    for (auto _ : State) {
        sqlite3_bind_int(S, 1, ((i++ % Rows) * 48271) % 1000003);
        sqlite3_bind_int(S, 2, 0);
        benchmark::DoNotOptimize(Fixture::StepAll(S));
    }
    sqlite3_finalize(S);
}

int AppendNumber = 900000;

void Engine_AppendPost(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("BELEG.DB"));
    for (auto _ : State)
        T->AppendRecord({QStringLiteral("NEU"), 1, QString::number(AppendNumber++), 0, QStringLiteral("A"), 1, QVariant(),
                         QStringLiteral("Name")});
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
    sqlite3_bind_text(S, 7, "Name", -1, SQLITE_STATIC);
    sqlite3_step(S);
    sqlite3_reset(S);
}

const char* InsertSql = "INSERT INTO data(Kunde, Typ, RG_Nummer, BelegSplit, AufNummer, Referenz, Name) VALUES(?,?,?,?,?,?,?)";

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
            T->AppendRecord({QStringLiteral("NEU"), 1, QString::number(AppendNumber++), 0, QStringLiteral("A"), 1,
                             QVariant(), QStringLiteral("Name")});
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

void Engine_EditPost(benchmark::State& State)
{
    auto T = Shared().Open(QStringLiteral("BELEG.DB"), QStringLiteral("Referenz"));
    int i = 0;
    for (auto _ : State) {
        T->FindKey({((i++ % Rows) * 48271) % 1000003, 0});
        T->Edit();
        T->FieldByName(QStringLiteral("Brutto")).SetAsFloat(i);
        T->Post();
    }
}

void Raw_EditPost(benchmark::State& State)
{
    Fixture& F = Shared();
    sqlite3_stmt* Find = F.Prepare(Select("WHERE Referenz IS ? AND BelegSplit IS ? ORDER BY Referenz, BelegSplit, rowid").c_str());
    sqlite3_stmt* Up = F.Prepare("UPDATE data SET Brutto = ? WHERE rowid = ?");
    int i = 0;
    for (auto _ : State) {
        sqlite3_bind_int(Find, 1, ((i++ % Rows) * 48271) % 1000003);
        sqlite3_bind_int(Find, 2, 0);
        sqlite3_int64 RowId = sqlite3_step(Find) == SQLITE_ROW ? sqlite3_column_int64(Find, 0) : 0;
        sqlite3_reset(Find);
        F.Exec("BEGIN IMMEDIATE");
        sqlite3_bind_double(Up, 1, i);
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
    auto T = std::make_unique<TTable>(&Shared().Session);
    T->SetDatabaseName(QStringLiteral("Daruze"));
    T->SetTableName(QStringLiteral("BELEG.DB"));
    T->SetFilter(QStringLiteral("Typ = 1"));
    T->SetFiltered(true);
    T->Open();
    for (auto _ : State) {
        int64_t N = 0;
        for (T->First(); !T->Eof(); T->Next())
            ++N;
        benchmark::DoNotOptimize(N);
    }
}

void Raw_FilteredScan(benchmark::State& State)
{
    sqlite3_stmt* S = Shared().Prepare(
        Select("WHERE Typ = 1 ORDER BY Kunde COLLATE QCS, Typ, RG_Nummer COLLATE QCS, BelegSplit, AufNummer COLLATE QCS, rowid")
            .c_str());
    for (auto _ : State)
        benchmark::DoNotOptimize(Fixture::StepAll(S));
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
    for (auto _ : State) {
        Kunde->Next();
        if (Kunde->Eof())
            Kunde->First();
        benchmark::DoNotOptimize(Nummer.AsString());
    }
}

void Raw_MasterMove(benchmark::State& State)
{
    sqlite3_stmt* Master = Shared().Prepare("SELECT rowid, Kunde, Name FROM kunde.data WHERE Kunde COLLATE QCS > ? "
                                            "ORDER BY Kunde COLLATE QCS, rowid LIMIT 1");
    sqlite3_stmt* Detail = Shared().Prepare(
        Select("WHERE Kunde COLLATE QCS IS ? ORDER BY Kunde COLLATE QCS, Typ, RG_Nummer COLLATE QCS, BelegSplit, "
               "AufNummer COLLATE QCS, rowid LIMIT 1")
            .c_str());
    std::string Kunde;
    for (auto _ : State) {
        sqlite3_bind_text(Master, 1, Kunde.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(Master) == SQLITE_ROW)
            Kunde = reinterpret_cast<const char*>(sqlite3_column_text(Master, 1));
        else
            Kunde.clear();
        sqlite3_reset(Master);
        sqlite3_bind_text(Detail, 1, Kunde.c_str(), -1, SQLITE_TRANSIENT);
        benchmark::DoNotOptimize(Fixture::StepAll(Detail));
    }
    sqlite3_finalize(Master);
    sqlite3_finalize(Detail);
}

void OpenFirst(benchmark::State& State, const QString& Table)
{
    auto T = std::make_unique<TTable>(&Shared().Session);
    T->SetDatabaseName(QStringLiteral("Daruze"));
    T->SetTableName(Table);
    for (auto _ : State) {
        T->Open();
        T->First();
        benchmark::DoNotOptimize(T->FieldByName(QStringLiteral("Kunde")).AsString());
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

BENCHMARK(Engine_ScanSecondaryIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_ScanSecondaryIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_RangeWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raw_RangeWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine_FindKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raw_FindKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine_AppendPost)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raw_AppendPost)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine_Append10000InOneTransaction)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_Append10000InOneTransaction)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_EditPost)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raw_EditPost)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine_FilteredScan)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_FilteredScan)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_MasterMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raw_MasterMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine_OpenFirst200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine_OpenFirst100)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> Args(argv, argv + argc);
    char Repetitions[] = "--benchmark_repetitions=3";
    bool RepetitionsGiven = std::any_of(Args.begin(), Args.end(), [&Repetitions](const char* A) {
        return std::strncmp(A, Repetitions, 23) == 0;
    });
    if (!RepetitionsGiven)
        Args.push_back(Repetitions);
    int Count = static_cast<int>(Args.size());
    benchmark::Initialize(&Count, Args.data());
    Shared();
    bench::RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const int Failed = bench::CheckRatios(Reporter, {
        {"scan in a secondary index order", "Engine_ScanSecondaryIndex", "Raw_ScanSecondaryIndex", 1.5},
        {"range walk of 100 rows", "Engine_RangeWalk", "Raw_RangeWalk", 1.5},
        {"FindKey on a two-field key", "Engine_FindKey", "Raw_FindKey", 2.0},
        {"Append+Post of one row", "Engine_AppendPost", "Raw_AppendPost", 2.0},
        {"10,000 appends in one transaction", "Engine_Append10000InOneTransaction", "Raw_Append10000InOneTransaction", 2.0},
        {"Edit+Post", "Engine_EditPost", "Raw_EditPost", 2.0},
        {"filtered scan with one comparison", "Engine_FilteredScan", "Raw_FilteredScan", 2.0},
        {"master move with its detail's first row", "Engine_MasterMove", "Raw_MasterMove", 2.0},
        {"Open+First, 200,000 against 100 rows", "Engine_OpenFirst200000", "Engine_OpenFirst100", 2.0},
    });
    benchmark::Shutdown();
    return Failed ? 1 : 0;
}
