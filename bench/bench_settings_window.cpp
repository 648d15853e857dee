// The Settings window's costs against references measured in the same run: its
// first show against a plain tab widget of as many rows, a page switch against one
// frame, and a mode applied while the window is open against one while it is closed.
#include "WidgetBench.h"

#include "../tests/app/AppFixture.h"

#include "settings/SettingsEnvironment.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Measures three costs of the settings window as Google Benchmark cases, all on a model built by
// the test fixture and with an environment whose callbacks have no outside effect. Two cases hand
// RatioBench::measure a pair of callables to compare, while the page-switch case times itself and
// sets its counters against a fixed frame time. Posted layout and paint work only happens when the
// event loop runs, so each step is followed by processEvents() to make that work part of the cost.
// main() lists the cases by function name.
SettingsEnvironment quietEnvironment()
{
    // The empty optional means there is no command at all, which differs from a command with an
    // empty argument list. startDetached reports failure without starting anything.
    return SettingsEnvironment{
        .quit = [] {},
        .trayAvailable = [] { return true; },
        .languageSettingsCommand = [] { return std::optional<QStringList>(); },
        .startDetached = [](const QStringList &) { return false; },
        .openUrl = [](const QUrl &) {},
    };
}

// Seven pages of three group boxes of four rows: a label, a hint, and a switch or a picker.
std::unique_ptr<QTabWidget> referenceWindow()
{
    // 7 pages x 3 boxes x 4 rows gives 84 rows, half with a check box and half with a combo box.
    auto tabs = std::make_unique<QTabWidget>();
    tabs->setFixedSize(700, 640);
    for (int page = 0; page < 7; ++page) {
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        for (int group = 0; group < 3; ++group) {
            auto *box = new QGroupBox(QStringLiteral("Group %1").arg(group));
            auto *rows = new QVBoxLayout(box);
            for (int row = 0; row < 4; ++row) {
                // This layout has no parent yet; its widgets get one when addLayout() below
                // attaches it to the box's layout.
                auto *line = new QHBoxLayout;
                auto *texts = new QVBoxLayout;
                texts->addWidget(new QLabel(QStringLiteral("Setting %1").arg(row)));
                auto *hint = new QLabel(QStringLiteral("A hint that explains what the setting does, in a sentence."));
                hint->setWordWrap(true);
                texts->addWidget(hint);
                line->addLayout(texts, 1);
                if (row % 2 == 0) {
                    line->addWidget(new QCheckBox);
                } else {
                    auto *picker = new QComboBox;
                    picker->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
                    line->addWidget(picker);
                }
                rows->addLayout(line);
            }
            layout->addWidget(box);
        }
        // addTab() takes ownership of the page, so deleting the tab widget frees everything built
        // here.
        tabs->addTab(content, QStringLiteral("Page %1").arg(page));
    }
    return tabs;
}

void BM_FirstShowOverTabWidget(benchmark::State &state)
{
    AppFixture f;
    AppModel &model = f.build();
    // Declared after the fixture, so the controller is destroyed before the model it was given.
    std::unique_ptr<SettingsWindowController> controller;
    std::unique_ptr<QTabWidget> reference;
    RatioBench::measure(
        state,
        [&] {
            controller.reset();
            reference.reset();
            // processEvents() does not deliver deferred deletes outside a running event loop, so
            // they are sent explicitly; otherwise objects from earlier rounds could linger into
            // the next one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        },
        [&] {
            controller = std::make_unique<SettingsWindowController>(model, quietEnvironment());
            controller->show(SettingsTab::Answers);
            QCoreApplication::processEvents();
        },
        [&] {
            reference = referenceWindow();
            reference->show();
            QCoreApplication::processEvents();
        });
}
BENCHMARK(BM_FirstShowOverTabWidget)->Unit(benchmark::kMillisecond)->Iterations(20);

// The slowest switch to any page, against one frame at 60 Hz.
void BM_WorstPageSwitchOverFrame(benchmark::State &state)
{
    AppFixture f;
    AppModel &model = f.build();
    SettingsWindowController controller(model, quietEnvironment());
    // The first show happens before the loop, which keeps it out of the switch times.
    controller.show(SettingsTab::General);
    QCoreApplication::processEvents();
    // Zero stands for "no round yet". Rounds whose slowest switches take 9, 6 and 8 ms leave 6 ms
    // here.
    double worst = 0;
    for (auto _ : state) {
        double slowestThisRound = 0;
        for (SettingsTab tab : SettingsState::barTabs()) {
            const double start = RatioBench::threadSeconds();
            controller.state().setTab(tab);
            QCoreApplication::processEvents();
            slowestThisRound = std::max(slowestThisRound, RatioBench::threadSeconds() - start);
        }
        // Each round's slowest; the least disturbed round counts.
        worst = worst == 0 ? slowestThisRound : std::min(worst, slowestThisRound);
    }
    // Seconds become microseconds: a worst switch of 0.00835 s gives 8350 against 16700, a ratio
    // of 0.5.
    state.counters["top_us"] = worst * 1e6;
    state.counters["bottom_us"] = 16.7e3;
    state.counters["ratio"] = worst / 0.0167;
}
BENCHMARK(BM_WorstPageSwitchOverFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// 100 modes applied, the event loop run after each: window open on Reading, against closed.
void BM_ModesWithReadingOpenOverClosed(benchmark::State &state)
{
    AppFixture f;
    AppModel &model = f.build();
    SettingsWindowController open(model, quietEnvironment());
    open.show(SettingsTab::Capture);
    QCoreApplication::processEvents();
    // These are copies, so the edits below leave the model's own list alone. The model must hold
    // at least two presets.
    Preset first = model.presets().at(0);
    Preset second = model.presets().at(1);
    first.values.balloon = true;
    second.values.balloon = true;
    const auto applyHundred = [&] {
        for (int i = 0; i < 100; ++i) {
            // Even steps apply second and odd ones first. A batch ends on first (i = 99) and the
            // next starts on second, so no preset is applied twice in a row, even across batches.
            model.applyPreset(i % 2 ? first : second, false);
            QCoreApplication::processEvents();
        }
    };
    // The setup is empty because each side sets the window's visibility itself.
    RatioBench::measure(
        state, [] {},
        [&] {
            open.window()->show();
            QCoreApplication::processEvents();
            applyHundred();
        },
        [&] {
            // Closed here means hidden: the controller and its window stay alive.
            open.window()->hide();
            QCoreApplication::processEvents();
            applyHundred();
        });
    // Read once after all rounds, so these are not per-round figures.
    state.counters["refreshes"] = double(open.view()->refreshes());
    state.counters["pages"] = double(open.view()->pagesMade());
}
BENCHMARK(BM_ModesWithReadingOpenOverClosed)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    // The second string of each entry must match a benchmark function's name; the compiler cannot
    // check this, so rename both together.
    return RatioBench::runWidgetBenchmarks(
        argc, argv,
        {{"first show on Answers / plain tab widget of as many rows", "BM_FirstShowOverTabWidget", 2.0},
         {"slowest page switch / 16.7 ms", "BM_WorstPageSwitchOverFrame", 1.0},
         {"100 modes, Reading open / closed", "BM_ModesWithReadingOpenOverClosed", 2.0}});
}
