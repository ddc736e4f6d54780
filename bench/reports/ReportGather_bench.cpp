// Gathering the records of a one-booking report against the engine's own
// range walk over the same rows: 10 lines of one booking in a table of
// 100,000. Both open the table, as every report run does.
#include "bench/support/BenchRatio.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/reports/ReportFormat.h"
#include "platform/reports/ReportRun.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

// Compares two ways to fetch the ten lines of booking 4711: a range set by hand on a table, and
// the report code's gathering with a selection text. Both use one fixture, built by the first
// benchmark to ask for it, ahead of its timed loop. Each iteration checks that ten rows came back.
// At the end main measures the pair in rounds, checks the ratio and turns the outcome into the
// exit code.
constexpr int Bookings = 10000, LinesPerBooking = 10, Booking = 4711;

struct TFixture {
    QTemporaryDir Dir;
    TSession Session;
    TDatabase Db{&Session};
    TReportDefinition Report;

    TFixture()
    {
        Db.SetDatabaseName(QStringLiteral("Daruze"));
        Db.SetDirectory(Dir.path());
        Db.Open();
        TFieldDefs F;
        F.Add(QStringLiteral("RefNummer"), ftInteger);
        F.Add(QStringLiteral("Zeile"), ftInteger);
        F.Add(QStringLiteral("Bezeichnung"), ftString, 40);
        F.Add(QStringLiteral("Preis"), ftFloat);
        TIndexDefs I;
        // RefNummer leads the key, so the lines of one booking lie together in Zeile order. The
        // range walk depends on this.
        I.Add(QString(), QStringLiteral("RefNummer;Zeile"), ixPrimary);
        Db.CreateTable(QStringLiteral("GZSBZEILEN.DB"), F, I);
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSBZEILEN.DB"));
        T.Open();
        Db.StartTransaction();
        for (int B = 1; B <= Bookings; ++B)
            for (int L = 1; L <= LinesPerBooking; ++L)
                T.AppendRecord({B, L, QStringLiteral("Leistung %1").arg(L), L * 1.5});
        Db.Commit();
        // The details use Bezeichnung and Preis, the two fields the range walk also reads, so both
        // sides need the same data. The selection text refers to the table by the alias bzeilen
        // set here.
        Report = ReadReportXml(R"(<report format="1">
              <data><source alias="bzeilen" table="GZSBZEILEN.DB"><sort field="Zeile"/></source></data>
              <details height="5">
                <field x="0" y="0" width="80" height="5" expr="{bzeilen.Bezeichnung}"/>
                <field x="80" y="0" width="30" height="5" expr="{bzeilen.Preis}" format="#,##0.00"/>
              </details></report>)",
                               QStringLiteral("bench.rpt"));
    }
};

TFixture& Fixture()
{
    static TFixture F;
    return F;
}

void EngineRangeWalk(benchmark::State& State)
{
    TFixture& F = Fixture();
    for (auto _ : State) {
        // The table is created inside the loop so that opening and closing it count in each
        // iteration.
        TTable T(&F.Session);
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSBZEILEN.DB"));
        T.Open();
        // Only the first key field is given, so the range covers the keys from (4711, 1) to (4711,
        // 10).
        T.SetRange({Booking}, {Booking});
        double Sum = 0;
        int Rows = 0;
        for (T.First(); !T.Eof(); T.Next()) {
            // The value is not used otherwise; DoNotOptimize keeps the compiler from dropping the
            // read.
            benchmark::DoNotOptimize(T.FieldByName(QStringLiteral("Bezeichnung")).Value());
            Sum += T.FieldByName(QStringLiteral("Preis")).AsFloat();
            ++Rows;
        }
        if (Rows != LinesPerBooking)
            State.SkipWithError("range walk read the wrong rows");
        benchmark::DoNotOptimize(Sum);
    }
}
BENCHMARK(EngineRangeWalk);

void ReportGather(benchmark::State& State)
{
    TFixture& F = Fixture();
    TReportRunOptions O;
    O.Session = &F.Session;
    // The text becomes {bzeilen.RefNummer}=4711, which selects the same rows as the range.
    O.Selection = QStringLiteral("{bzeilen.RefNummer}=%1").arg(Booking);
    for (auto _ : State)
        if (GatherReportRecords(F.Report, O) != LinesPerBooking)
            State.SkipWithError("gathering selected the wrong rows");
}
BENCHMARK(ReportGather);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    // The returned number, not the 3 passed in, sets how many rounds RunPairs makes.
    const int Runden = bench::Initialize(&argc, argv, 3);
    const std::vector<bench::Goal> Ziele{{"report gathering against the range walk", "ReportGather", "EngineRangeWalk", 3.0}};
    bench::RatioReporter Reporter;
    bench::RunPairs(Reporter, Ziele, Runden);
    const int Failed = bench::CheckRatios(Reporter, Ziele);
    benchmark::Shutdown();
    return Failed ? 1 : 0;
}
