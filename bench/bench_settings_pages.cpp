// The Settings pages' costs against references measured in the same run. Each page's
// measurement is a benchmark function of its own, with its goal in main().
//
// Apps: opening the Reading page with its Apps section (rows named from the index of
// installed applications, the add menu filled from 20 running applications) with 500
// installed entry files against 50. With the index read before, opening must not
// depend on how many applications are installed; reading the index anew may grow
// with them, linearly at worst.
#include "WidgetBench.h"

#include "../tests/app/AppFixture.h"
#include "FakeRunningApps.h"

#include "platform/AppIdentity.h"
#include "settings/AppList.h"
#include "settings/AppsTab.h"
#include "settings/CaptureTab.h"
#include "settings/SettingsEnvironment.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"
#include "settings/ShareArt.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

SettingsEnvironment quietEnvironment(AppIdentity *identity, RunningApps *running)
{
    return SettingsEnvironment{
        .quit = [] {},
        .trayAvailable = [] { return true; },
        .languageSettingsCommand = [] { return std::optional<QStringList>(); },
        .startDetached = [](const QStringList &) { return false; },
        .openUrl = [](const QUrl &) {},
        .appIdentity = identity,
        .runningApps = running,
    };
}

QString appId(int i)
{
    return QStringLiteral("org.example.App%1").arg(i, 4, 10, QLatin1Char('0'));
}

// An applications folder of `count` entry files, some in a subfolder, like a desktop's.
void installApps(const QString &dir, int count, const QString &iconPath)
{
    QDir().mkpath(dir + QStringLiteral("/vendor"));
    for (int i = 0; i < count; ++i) {
        const bool nested = i % 10 == 9;
        const QString id = appId(i);
        QFile file(nested ? dir + QStringLiteral("/vendor/") + id.mid(4) + QStringLiteral(".desktop")
                          : dir + u'/' + id + QStringLiteral(".desktop"));
        if (!file.open(QIODevice::WriteOnly))
            continue;
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Application %1\nName[de]=Anwendung %1\n"
                                  "GenericName=Example\nComment=An application installed for the benchmark\n"
                                  "Exec=/usr/bin/example-%1 %U\nIcon=%2\nCategories=Utility;\n"
                                  "StartupWMClass=Example%1\nMimeType=text/plain;\n"
                                  "[Desktop Action new]\nName=New Window\nExec=/usr/bin/example-%1 --new\n")
                       .arg(i)
                       .arg(i % 2 ? iconPath : QStringLiteral("example-app-%1").arg(i))
                       .toUtf8());
    }
}

// The same machine with `installed` applications: 20 of them running, 10 of those
// read under the "only" rule, the default password managers never read.
struct AppsMachine
{
    QTemporaryDir scratch;
    QString applications;
    FakeRunningApps running;
    AppFixture f;
    AppModel *model = nullptr;

    explicit AppsMachine(int installed)
    {
        applications = scratch.filePath(QStringLiteral("applications"));
        const QString icon = scratch.filePath(QStringLiteral("icon.png"));
        QImage picture(48, 48, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        picture.save(icon);
        installApps(applications, installed, icon);
        QStringList included;
        for (int i = 0; i < 20; ++i) {
            const int index = i * (installed / 20);
            running.apps.append({appId(index), QStringLiteral("Application %1").arg(index),
                                 index % 2 ? icon : QStringLiteral("example-app-%1").arg(index), 1000 + i});
            if (i % 2)
                included << appId(index);
        }
        model = &f.build();
        model->setAppRule(AppSettings::AppRule::Only);
        model->setIncludedApps(included);
    }

    // Opens the Reading page scrolled to its Apps section, then the included list's add menu.
    std::unique_ptr<SettingsWindowController> open(AppIdentity &identity)
    {
        auto controller = std::make_unique<SettingsWindowController>(*model, quietEnvironment(&identity, &running));
        controller->show(SettingsTab::Apps);
        QCoreApplication::processEvents();
        auto *page = qobject_cast<CaptureTab *>(controller->view()->page());
        auto *apps = page ? page->findChild<AppsTab *>() : nullptr;
        if (apps)
            Q_EMIT apps->includedList()->addMenu()->aboutToShow();
        return controller;
    }
};

void measureApps(benchmark::State &state, bool warm)
{
    AppsMachine large(500);
    AppsMachine small(50);
    auto largeIndex = std::make_unique<AppIdentity>(QStringList{large.applications});
    auto smallIndex = std::make_unique<AppIdentity>(QStringList{small.applications});
    // Read once, the way a running program has read it before the window opens.
    largeIndex->installed(appId(0));
    smallIndex->installed(appId(0));
    std::unique_ptr<SettingsWindowController> shown;
    RatioBench::measure(
        state,
        [&] {
            shown.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!warm) {
                largeIndex = std::make_unique<AppIdentity>(QStringList{large.applications});
                smallIndex = std::make_unique<AppIdentity>(QStringList{small.applications});
            }
        },
        [&] { shown = large.open(*largeIndex); },
        [&] { shown = small.open(*smallIndex); });
}

void BM_AppsSectionIndexWarm500Over50(benchmark::State &state)
{
    measureApps(state, true);
}
BENCHMARK(BM_AppsSectionIndexWarm500Over50)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AppsSectionIndexCold500Over50(benchmark::State &state)
{
    measureApps(state, false);
}
BENCHMARK(BM_AppsSectionIndexCold500Over50)->Unit(benchmark::kMillisecond)->Iterations(20);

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
        argc, argv,
        {{"Reading page with Apps, 500 installed / 50, index warm", "BM_AppsSectionIndexWarm500Over50", 1.5},
         {"Reading page with Apps, 500 installed / 50, index cold", "BM_AppsSectionIndexCold500Over50", 12.0},
         {"one ShareArt frame / 16.7 ms frame budget", "BM_ShareArtFrameOverFrameBudget", 0.1}});
}
