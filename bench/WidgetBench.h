#pragma once

#include "RatioReporter.h"

#include "platform/Appearance.h"

#include <QApplication>

#include <utility>
#include <vector>

namespace RatioBench {

// The whole main() of a benchmark that draws widgets: an offscreen application
// in the light appearance (so every run paints the same), freed memory kept, and
// the ratios of `goals` judged after the usual table. Returns the exit code: 1
// when a goal was missed.
inline int runWidgetBenchmarks(int argc, char **argv, std::vector<Reporter::Goal> goals)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Appearance::shared().force(false);
    keepFreedMemory();
    benchmark::Initialize(&argc, argv);
    Reporter reporter(std::move(goals));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}

} // namespace RatioBench
