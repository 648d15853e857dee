#pragma once

// How a benchmark here judges itself:
//
//   RatioBench::measure(state, reset, top, bottom)
//       times `top` and `bottom` in turns and sets the "ratio" counter (top / bottom).
//   RatioBench::Reporter reporter({{"label", "benchmark name", limit}, ...});
//   benchmark::RunSpecifiedBenchmarks(&reporter);
//   return reporter.exitCode();
//       prints the usual table, then one line per goal: its figure, the goal and the
//       verdict; exitCode() is 1 when any goal was missed or not measured.
//   RatioBench::judge("label", figure, limit)
//       the same goal line for a figure measured any other way; it counts towards
//       RatioBench::exitCode(), which a main() without a Reporter returns.
//   RatioBench::runWidgetBenchmarks(argc, argv, goals) (WidgetBench.h) returns it too.
//
// Every goal is "figure at or below the limit". A missed goal prints "MISSED" at the
// end of its line, which `make bench` also looks for.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Ratios between two pieces of work measured in the same run: how a cost
// compares with a reference, or grows with the input.
//
// The two are measured in turns within each iteration, on the CPU-time clock of
// the measuring thread, and each keeps its fastest iteration: a busy machine
// slows both alike and the fastest turns are the least disturbed, so the ratio
// holds where separate wall-clock runs would drift apart.
namespace RatioBench {

inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Measures `top` and `bottom` in turns; `reset` runs, unmeasured, before each.
template <typename Reset, typename Top, typename Bottom>
void measure(benchmark::State &state, Reset reset, Top top, Bottom bottom)
{
    double fastestTop = std::numeric_limits<double>::infinity();
    double fastestBottom = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        reset();
        const double start = threadSeconds();
        bottom();
        const double middle = threadSeconds();
        reset();
        const double resumed = threadSeconds();
        top();
        const double end = threadSeconds();
        fastestBottom = std::min(fastestBottom, middle - start);
        fastestTop = std::min(fastestTop, end - resumed);
    }
    state.counters["top_us"] = fastestTop * 1e6;
    state.counters["bottom_us"] = fastestBottom * 1e6;
    state.counters["ratio"] = fastestBottom > 0 ? fastestTop / fastestBottom : 0;
}

// Keeps freed memory in the process. Without it the allocator hands large
// blocks back to the system after each iteration and takes them again in the
// next, and on a virtual machine the page faults that follow cost more than the
// work measured; they grow with the peak size, not the work, and would blur
// every growth ratio.
inline void keepFreedMemory()
{
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

// The verdicts of this process, counted for its exit code.
struct Verdicts
{
    int judged = 0;
    int missed = 0;
};

inline Verdicts &verdicts()
{
    static Verdicts all;
    return all;
}

// The fewest decimals that write `value` exactly (up to six): a goal of 0.25
// reads 0.25, not 0.2 or 0.250000.
inline int decimalsOf(double value)
{
    for (int decimals = 0; decimals < 6; ++decimals) {
        const double scaled = value * std::pow(10.0, decimals);
        if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, std::fabs(scaled)))
            return decimals;
    }
    return 6;
}

// A figure gets one decimal more than its goal, and at least three significant
// digits when it is small, so a figure is never rounded onto its limit.
inline int figureDecimals(double figure, double limit)
{
    int decimals = std::max(2, decimalsOf(limit) + 1);
    if (figure != 0 && std::isfinite(figure) && std::fabs(figure) < 1)
        decimals = std::max(decimals, 2 - int(std::floor(std::log10(std::fabs(figure)))));
    return std::min(decimals, 6);
}

// Prints one goal's line and records its verdict; true when the goal is met. A
// figure that is not a positive finite number was not measured, and that misses.
inline bool judge(const std::string &label, double figure, double limit)
{
    Verdicts &all = verdicts();
    if (all.judged == 0)
        std::printf("\nGoals (figure, goal, verdict):\n");
    ++all.judged;
    const int goalDecimals = std::max(1, decimalsOf(limit));
    const bool measured = std::isfinite(figure) && figure > 0;
    const bool met = measured && figure <= limit;
    if (!met)
        ++all.missed;
    if (measured)
        std::printf("  %-66s %10.*f  [<= %.*f]  %s\n", label.c_str(), figureDecimals(figure, limit), figure,
                    goalDecimals, limit, met ? "met" : "MISSED");
    else
        std::printf("  %-66s %10s  [<= %.*f]  %s\n", label.c_str(), "not measured", goalDecimals, limit, "MISSED");
    std::fflush(stdout);
    return met;
}

// One line for all goals judged so far.
inline void printSummary()
{
    const Verdicts &all = verdicts();
    if (all.missed)
        std::printf("%d of %d goals missed\n", all.missed, all.judged);
    else
        std::printf("all %d goals met\n", all.judged);
    std::fflush(stdout);
}

// 1 when any goal judged in this process was missed.
inline int exitCode()
{
    return verdicts().missed ? 1 : 0;
}

// Prints the usual table, then each ratio against its goal.
class Reporter : public benchmark::ConsoleReporter
{
public:
    struct Goal
    {
        std::string label;
        std::string benchmark;  // a benchmark that called measure()
        double limit = 0;       // the ratio should stay at or below this
    };

    explicit Reporter(std::vector<Goal> goals)
        : m_goals(std::move(goals))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            // A run that stopped with an error has no figure, whatever its counters say.
            const auto ratio = run.counters.find("ratio");
            if (run.error_occurred)
                m_ratios[run.run_name.function_name] = std::numeric_limits<double>::quiet_NaN();
            else if (ratio != run.counters.end())
                m_ratios[run.run_name.function_name] = ratio->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Goal &goal : m_goals) {
            const auto found = m_ratios.find(goal.benchmark);
            judge(goal.label, found == m_ratios.end() ? std::numeric_limits<double>::quiet_NaN() : found->second,
                  goal.limit);
        }
        printSummary();
    }

    // Whether any goal of this process was missed (or not measured).
    bool missed() const { return verdicts().missed > 0; }
    int exitCode() const { return RatioBench::exitCode(); }

private:
    std::vector<Goal> m_goals;
    std::map<std::string, double> m_ratios;
};

} // namespace RatioBench
