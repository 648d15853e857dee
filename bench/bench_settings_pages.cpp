// The Settings pages' costs against references measured in the same run.
#include "HistoryGenerator.h"
#include "WidgetBench.h"

#include "../tests/app/AppFixture.h"

#include "settings/MemoryTab.h"
#include "settings/SettingsEnvironment.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"

#include <QCoreApplication>

namespace {

SettingsEnvironment quietEnvironment()
{
    return SettingsEnvironment{
        .quit = [] {},
        .trayAvailable = [] { return true; },
        .languageSettingsCommand = [] { return std::optional<QStringList>(); },
        .startDetached = [](const QStringList &) { return false; },
        .openUrl = [](const QUrl &) {},
    };
}

// A controller over a 2000-card history whose newest answer is streaming.
struct StreamingHistory
{
    AppFixture f;
    AppModel &model = f.build();
    QUuid card;
    QUuid turn;

    StreamingHistory()
    {
        QList<Card> cards = HistoryGenerator::generate(2000);
        Turn &streaming = cards.last().turns.last();
        streaming.state = TurnState::Streaming;
        streaming.answer.clear();
        card = cards.last().id;
        turn = streaming.id;
        model.store().setCards(cards);
        model.memory().rebuild(cards);
    }

    // 1000 pieces, each in its own turn of the event loop and 10 ms after the one
    // before on the controller's clock, as they arrive from the network.
    void stream()
    {
        for (int i = 0; i < 1000; ++i) {
            model.store().appendAnswerText(card, turn, QStringLiteral("a streamed piece "));
            QCoreApplication::processEvents();
            f.timers.advance(10);
        }
    }

    void reset() { model.store().resetAnswer(card, turn); }
};

// 1000 streamed pieces into a 2000-card history: with the Memory page shown, against
// the same with no Settings window (per piece, the ratio of the totals).
void BM_MemoryPageStreamOverNoWindow(benchmark::State &state)
{
    StreamingHistory shown;
    StreamingHistory bare;
    SettingsWindowController controller(shown.model, quietEnvironment());
    controller.show(SettingsTab::Memory);
    QCoreApplication::processEvents();
    RatioBench::measure(
        state,
        [&] {
            shown.reset();
            bare.reset();
            QCoreApplication::processEvents();
        },
        [&] { shown.stream(); }, [&] { bare.stream(); });
    // How often the page counted per 1000 pieces (at most once per interval).
    if (auto *page = qobject_cast<MemoryTab *>(controller.view()->page()))
        state.counters["counts"] = double(page->countsTaken()) / double(state.iterations());
}
BENCHMARK(BM_MemoryPageStreamOverNoWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return RatioBench::runWidgetBenchmarks(
        argc, argv,
        {{"1000 pieces into 2000 cards, Memory page shown / no window", "BM_MemoryPageStreamOverNoWindow", 1.5}});
}
