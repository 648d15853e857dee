#pragma once

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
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
            const auto ratio = run.counters.find("ratio");
            if (run.run_type == Run::RT_Iteration && ratio != run.counters.end())
                m_ratios[run.run_name.function_name] = ratio->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nRatios (goal in brackets):\n");
        for (const Goal &goal : m_goals) {
            const auto found = m_ratios.find(goal.benchmark);
            if (found == m_ratios.end()) {
                std::printf("  %-58s not measured\n", goal.label.c_str());
                continue;
            }
            std::printf("  %-58s %6.2f  [<= %.1f] %s\n", goal.label.c_str(), found->second, goal.limit,
                        found->second <= goal.limit ? "ok" : "OVER");
        }
        std::fflush(stdout);
    }

private:
    std::vector<Goal> m_goals;
    std::map<std::string, double> m_ratios;
};

} // namespace RatioBench
