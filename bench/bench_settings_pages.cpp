// The Settings pages' costs against references measured in the same run.
#include "WidgetBench.h"

#include "settings/ShareArt.h"

#include <QImage>
#include <QPainter>
#include <QSequentialAnimationGroup>

#include <algorithm>
#include <limits>

namespace {

// One frame of the screen-sharing picture's loop (the clock stepped, both screens
// drawn) against the 16.7 ms a frame may take at 60 frames a second. The moments
// drawn are in the windows' fade, where every layer is drawn with its shadow.
void BM_ShareArtFrameOverFrameBudget(benchmark::State &state)
{
    constexpr double frameBudget = 1.0 / 60;
    ShareArt art(false);
    art.ensurePolished();
    art.resize(art.sizeHint());
    QImage target(art.size() * 2, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2);
    int step = 0;
    double fastest = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        target.fill(Qt::white);
        const double start = RatioBench::threadSeconds();
        art.loop()->setCurrentTime(2610 + (step++ % 180));
        art.render(&target);
        fastest = std::min(fastest, RatioBench::threadSeconds() - start);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["top_us"] = fastest * 1e6;
    state.counters["bottom_us"] = frameBudget * 1e6;
    state.counters["ratio"] = fastest / frameBudget;
}
BENCHMARK(BM_ShareArtFrameOverFrameBudget)->Iterations(300);

} // namespace

int main(int argc, char **argv)
{
    return RatioBench::runWidgetBenchmarks(
        argc, argv, {{"one ShareArt frame / 16.7 ms frame budget", "BM_ShareArtFrameOverFrameBudget", 0.1}});
}
