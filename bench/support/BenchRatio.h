#pragma once
// The ratio gate every benchmark shares. Each case runs as a pair (our code
// against the plainest equivalent); the reporter keeps the time of the fastest
// repetition of each, since load on a shared machine only ever slows a run
// down, and CheckRatios prints every ratio with its goal. The time is CPU time,
// except for a case registered with UseRealTime(): a write that waits for the
// disk or for a lock is timed by the wall clock, as the user waits for it.
//
// A ratio above its goal is reported but does not fail: a loaded or different
// machine moves ratios around their goal. Only a ratio beyond three times its
// goal fails the run, which a real collapse of our side still reaches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

constexpr double FailFactor = 3.0;

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Times;  // time per iteration in nanoseconds

    // Plain text: the log of a CI run is read as text, not on a terminal.
    RatioReporter() : benchmark::ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& Runs) override
    {
        for (const Run& R : Runs) {
            if (R.run_type != Run::RT_Iteration || R.error_occurred)
                continue;
            const bool WallClock = R.run_name.time_type == "real_time";
            const double Time = (WallClock ? R.GetAdjustedRealTime() : R.GetAdjustedCPUTime()) * UnitScale(R.time_unit);
            auto [It, New] = Times.emplace(R.run_name.function_name, Time);
            if (!New)
                It->second = std::min(It->second, Time);
        }
        ConsoleReporter::ReportRuns(Runs);
    }

private:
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
};

// Prints "ratio <name> <ratio> (goal <limit>)" for every pair that ran, with
// "above goal" or "FAILED" behind it, and returns the number of failures.
inline int CheckRatios(const RatioReporter& Reporter, const std::vector<Goal>& Goals)
{
    int Failed = 0;
    for (const Goal& G : Goals) {
        auto Ours = Reporter.Times.find(G.Ours);
        auto Plain = Reporter.Times.find(G.Plain);
        if (Ours == Reporter.Times.end() || Plain == Reporter.Times.end() || Plain->second <= 0)
            continue;  // a filter ran only one side
        const double Ratio = Ours->second / Plain->second;
        const bool Beyond = Ratio > FailFactor * G.Limit;
        const bool Bad = Beyond && G.Gated;
        const char* Mark = Bad      ? "  FAILED"
                           : Beyond ? "  beyond the gate, not gated yet"
                           : Ratio > G.Limit ? "  above goal"
                                             : "";
        std::printf("ratio %-50s %6.2f (goal %.1f)%s\n", G.Name, Ratio, G.Limit, Mark);
        Failed += Bad;
    }
    std::fflush(stdout);
    return Failed;
}

// The whole run of a ratio benchmark: each case repeats Repetitions times
// unless the command line names a count, Prepare builds the shared fixture
// before the first case (so no case pays for it), and the goals give the
// exit code.
inline int RunRatioBenchmarks(int argc, char** argv, int Repetitions, const std::function<void()>& Prepare,
                              const std::vector<Goal>& Goals)
{
    std::vector<char*> Args(argv, argv + argc);
    std::string Default = "--benchmark_repetitions=" + std::to_string(Repetitions);
    const bool Given = std::any_of(Args.begin(), Args.end(), [](const char* A) {
        return std::strncmp(A, "--benchmark_repetitions", 23) == 0;
    });
    if (!Given)
        Args.push_back(Default.data());
    int Count = static_cast<int>(Args.size());
    benchmark::Initialize(&Count, Args.data());
    if (Prepare)
        Prepare();
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const int Failed = CheckRatios(Reporter, Goals);
    benchmark::Shutdown();
    return Failed == 0 ? 0 : 1;
}

}  // namespace bench
