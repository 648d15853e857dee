#pragma once

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Prints, after the usual table, ratios between benchmarks of the same run:
// how a cost compares with a reference or grows with the input. A benchmark run
// with repetitions counts with its fastest repetition; times are the CPU time
// of the measuring thread, which other work on the machine disturbs least.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    struct Ratio
    {
        std::string label;
        std::string numerator;    // benchmark names
        std::string denominator;
        double goal = 0;          // the ratio should stay at or below this
    };

    explicit RatioReporter(std::vector<Ratio> ratios)
        : m_ratios(std::move(ratios))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.iterations <= 0 || run.run_type != Run::RT_Iteration)
                continue;
            // With repetitions, the fastest one is the one least disturbed by the rest of the machine.
            const double seconds = run.cpu_accumulated_time / double(run.iterations);
            const std::string name = run.run_name.function_name;
            const auto known = m_seconds.find(name);
            if (known == m_seconds.end() || seconds < known->second)
                m_seconds[name] = seconds;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nRatios (goal in brackets):\n");
        for (const Ratio &ratio : m_ratios) {
            const auto top = m_seconds.find(ratio.numerator);
            const auto bottom = m_seconds.find(ratio.denominator);
            if (top == m_seconds.end() || bottom == m_seconds.end() || bottom->second <= 0) {
                std::printf("  %-58s not measured\n", ratio.label.c_str());
                continue;
            }
            const double value = top->second / bottom->second;
            std::printf("  %-58s %6.2f  [<= %.1f] %s\n", ratio.label.c_str(), value, ratio.goal,
                        value <= ratio.goal ? "ok" : "OVER");
        }
        std::fflush(stdout);
    }

    // Keeps freed memory in the process. Without it the allocator hands large
    // blocks back to the system after each iteration and takes them again in the
    // next, and on a virtual machine the page faults that follow cost more than
    // the work measured; they grow with the peak size, not the work, and so
    // would blur every growth ratio.
    static void keepFreedMemory()
    {
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 512 << 20);
    }

private:
    std::vector<Ratio> m_ratios;
    std::map<std::string, double> m_seconds;
};
