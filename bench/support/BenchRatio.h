#pragma once
// The ratio gate every benchmark shares. Each case runs as a pair (our code
// against the plainest equivalent). The two sides of a pair run interleaved
// in one process, round by round (ours, plain, ours, plain, ...), and the
// reporter keeps the fastest round of each side: load on a shared machine
// only ever slows a run down, and interleaved both sides meet the same load,
// so a busy machine moves both alike. CheckRatios prints every ratio with
// its goal. The time is CPU time, except for a case registered with
// UseRealTime(): a write that waits for the disk or for a lock is timed by
// the wall clock, as the user waits for it.
//
// A ratio above its goal is reported but does not fail: a different machine
// moves ratios around their goal. Only a ratio beyond three times its goal
// fails the run, which a real collapse of our side still reaches. A pair
// whose code has reached its goal is held closer: it fails beyond 1.75 times
// its goal, measured as the median of the ratios of each round's two sides.
// Each round's sides run back to back under the same load, and the median
// leaves out the rounds a burst of load hit on one side only, so load cannot
// push it past the gate, while our side made twice as slow still crosses it.
//
// The cases of a pair are registered without Repetitions(): the rounds are
// the repetitions, given by the main or by --benchmark_repetitions. A case in
// no pair runs once after the rounds, with the repetitions it registers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

constexpr double FailFactor = 3.0;
constexpr double ReachedFailFactor = 1.75;

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Time per iteration in nanoseconds, every round in order.
    std::map<std::string, std::vector<double>> RoundTimes;
    std::map<std::string, std::string> Errors;  // why a case stopped, by its function

    // Plain text: the log of a CI run is read as text, not on a terminal.
    RatioReporter() : benchmark::ConsoleReporter(OO_Tabular) {}

    // The machine's description once, not before every round.
    bool ReportContext(const Context& C) override
    {
        if (ContextShown) {
            name_field_width_ = std::max(name_field_width_, C.name_field_width);
            return true;
        }
        ContextShown = true;
        // Room for the longest name of the whole run, not of the first round.
        Context Weit = C;
        Weit.name_field_width = std::max<size_t>(C.name_field_width, 40);
        return ConsoleReporter::ReportContext(Weit);
    }

    void ReportRuns(const std::vector<Run>& Runs) override
    {
        for (const Run& R : Runs) {
            if (R.error_occurred)
                Errors.emplace(R.run_name.function_name, R.error_message);
            if (R.run_type != Run::RT_Iteration || R.error_occurred)
                continue;
            const bool WallClock = R.run_name.time_type == "real_time";
            const double Time = (WallClock ? R.GetAdjustedRealTime() : R.GetAdjustedCPUTime()) * UnitScale(R.time_unit);
            RoundTimes[R.run_name.function_name].push_back(Time);
        }
        ConsoleReporter::ReportRuns(Runs);
    }

    // The fastest round of a case; 0 when it did not run.
    double Fastest(const std::string& Name) const
    {
        const auto It = RoundTimes.find(Name);
        return It == RoundTimes.end() || It->second.empty()
                   ? 0
                   : *std::min_element(It->second.begin(), It->second.end());
    }

private:
    bool ContextShown = false;

    static double UnitScale(benchmark::TimeUnit Unit)
    {
        switch (Unit) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        default:
            return 1.0;
        }
    }
};

struct Goal {
    const char* Name;  // what the pair measures, as printed
    const char* Ours;  // benchmark function of our side
    const char* Plain; // benchmark function of the plain side
    double Limit;      // the ratio we aim at
    // A pair whose code is still far from its goal is printed but does not
    // fail the run until that work is done; it says so behind its ratio.
    bool Gated = true;
    // The code has reached the goal: the gate stands at 1.75 times it, on
    // the median of the rounds' ratios.
    bool Reached = false;
};

// The median of the ratios of the two sides round by round; 0 when no
// round ran both. The first of three or more rounds is left out: it reads
// and prepares what every later round finds ready.
inline double MedianRoundRatio(const std::vector<double>& Ours, const std::vector<double>& Plain)
{
    std::vector<double> Ratios;
    const size_t Both = std::min(Ours.size(), Plain.size());
    for (size_t I = Both >= 3 ? 1 : 0; I < Both; ++I)
        if (Plain[I] > 0)
            Ratios.push_back(Ours[I] / Plain[I]);
    if (Ratios.empty())
        return 0;
    std::sort(Ratios.begin(), Ratios.end());
    const size_t Mitte = Ratios.size() / 2;
    return Ratios.size() % 2 ? Ratios[Mitte] : (Ratios[Mitte - 1] + Ratios[Mitte]) / 2;
}

// Prints "ratio <name> <ratio> (goal <limit>)" for every pair that ran, with
// "above goal" or "FAILED" behind it, and returns the number of failures. A
// pair that reached its goal prints the median of its rounds' ratios beside.
inline int CheckRatios(const RatioReporter& Reporter, const std::vector<Goal>& Goals)
{
    int Failed = 0;
    for (const Goal& G : Goals) {
        // A side that stopped with an error measured nothing: the pair fails
        // rather than pass without a ratio.
        bool Stopped = false;
        for (const char* Side : {G.Ours, G.Plain}) {
            const auto E = Reporter.Errors.find(Side);
            if (E == Reporter.Errors.end())
                continue;
            std::printf("ratio %-50s stopped: %s: %s  FAILED\n", G.Name, Side, E->second.c_str());
            Stopped = true;
        }
        if (Stopped) {
            ++Failed;
            continue;
        }
        const double Ours = Reporter.Fastest(G.Ours), Plain = Reporter.Fastest(G.Plain);
        if (Ours <= 0 || Plain <= 0)
            continue;  // a filter ran only one side
        const double Ratio = Ours / Plain;
        double Gated = Ratio;
        double Factor = FailFactor;
        std::string Median;
        if (G.Reached) {
            Gated = MedianRoundRatio(Reporter.RoundTimes.at(G.Ours), Reporter.RoundTimes.at(G.Plain));
            Factor = ReachedFailFactor;
            char Text[96];
            std::snprintf(Text, sizeof Text, ", median of rounds %.2f, gate %.2f", Gated, Factor * G.Limit);
            Median = Text;
        }
        const bool Beyond = Gated > Factor * G.Limit;
        const bool Bad = Beyond && G.Gated;
        const char* Mark = Bad      ? "  FAILED"
                           : Beyond ? "  beyond the gate, not gated yet"
                           : Gated > G.Limit ? "  above goal"
                                             : "";
        std::printf("ratio %-50s %6.2f (goal %.1f%s)%s\n", G.Name, Ratio, G.Limit, Median.c_str(), Mark);
        Failed += Bad;
    }
    std::fflush(stdout);
    return Failed;
}

// Takes --benchmark_repetitions=N out of the command line as the number of
// rounds (Default without it) and hands the rest to the library.
inline int Initialize(int* argc, char** argv, int Default)
{
    int Rounds = Default;
    int Kept = 0;
    for (int I = 0; I < *argc; ++I) {
        if (I > 0 && std::strncmp(argv[I], "--benchmark_repetitions=", 24) == 0) {
            Rounds = std::max(1, std::atoi(argv[I] + 24));
            continue;
        }
        argv[Kept++] = argv[I];
    }
    *argc = Kept;
    benchmark::Initialize(argc, argv);
    return Rounds;
}

// Runs every case a goal names in Rounds rounds, each case once per round in
// the order the goals name them, so both sides of every pair alternate; then
// every other case once. A --benchmark_filter picks among the cases the goals
// name.
inline void RunPairs(RatioReporter& Reporter, const std::vector<Goal>& Goals, int Rounds)
{
    std::vector<std::string> Names;
    for (const Goal& G : Goals)
        for (const char* N : {G.Ours, G.Plain})
            if (std::find(Names.begin(), Names.end(), N) == Names.end())
                Names.emplace_back(N);
    const std::string Filter = benchmark::GetBenchmarkFilter();
    const bool All = Filter.empty() || Filter == "." || Filter == "all";
    if (!All) {
        const std::regex Wanted(Filter);
        Names.erase(std::remove_if(Names.begin(), Names.end(),
                                   [&](const std::string& N) { return !std::regex_search(N, Wanted); }),
                    Names.end());
    }
    // A case's full name carries its settings ("Name/iterations:3/real_time").
    auto Spec = [](const std::string& Alternatives) { return "^(" + Alternatives + ")(/|$)"; };
    for (int Round = 0; Round < Rounds; ++Round)
        for (const std::string& N : Names)
            benchmark::RunSpecifiedBenchmarks(&Reporter, Spec(N));
    if (!All)
        return;
    std::string Named;
    for (const Goal& G : Goals)
        for (const char* N : {G.Ours, G.Plain})
            Named += (Named.empty() ? "" : "|") + std::string(N);
    if (Named.empty()) {
        benchmark::RunSpecifiedBenchmarks(&Reporter);
        return;
    }
    // Most runs have no other case; the library's complaint that the filter
    // matched none would only mislead the log.
    std::ostringstream Stumm;
    std::ostream& Fehler = Reporter.GetErrorStream();
    Reporter.SetErrorStream(&Stumm);
    benchmark::RunSpecifiedBenchmarks(&Reporter, "-" + Spec(Named));
    Reporter.SetErrorStream(&Fehler);
}

// The whole run of a ratio benchmark: Rounds rounds unless the command line
// names a count, Prepare builds the shared fixture before the first case (so
// no case pays for it), and the goals give the exit code.
inline int RunRatioBenchmarks(int argc, char** argv, int Rounds, const std::function<void()>& Prepare,
                              const std::vector<Goal>& Goals)
{
    Rounds = Initialize(&argc, argv, Rounds);
    if (Prepare)
        Prepare();
    RatioReporter Reporter;
    RunPairs(Reporter, Goals, Rounds);
    const int Failed = CheckRatios(Reporter, Goals);
    benchmark::Shutdown();
    return Failed == 0 ? 0 : 1;
}

}  // namespace bench
