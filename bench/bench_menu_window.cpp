// The menu window and the mode panel: opening the window costs about the same
// with a full history as with a short one (it reads only the newest cards), a
// refresh while an answer streams updates the controls in place (far cheaper
// than opening), and the two-hundredth mode panel costs what the first does.
#include "AppFixture.h"
#include "WidgetBench.h"

#include "history/Card.h"
#include "history/Turn.h"
#include "menubar/ui/HUDView.h"
#include "menubar/ui/MenuView.h"
#include "menubar/ui/MenuWindow.h"
#include "menubar/ui/ModeHUD.h"

#include <QApplication>
#include <QLayout>

#include <limits>
#include <memory>

namespace {

// A controller with `count` cards; the newest ones have `snippetLength`-character snippets.
struct History
{
    AppFixture f;
    AppModel *model = nullptr;
    QUuid streamingCard;
    QUuid streamingTurn;

    // `count` must be at least 1, because the ids at the end are taken from the last card.
    History(int count, int snippetLength)
    {
        f.secrets.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-bench"));
        model = &f.build();
        model->setAccessibilityGranted(true);
        model->setStandingNotes({QStringLiteral("Studying biology"), QStringLiteral("Short answers")});
        QList<Card> cards;
        for (int i = 0; i < count; ++i) {
            CardSource source;
            source.appName = QStringLiteral("Reader");
            // With 10 cards, indexes 5 to 9 get the long snippet and 0 to 4 get "card 0" to "card
            // 4". However large the history is, the same number of cards carries the long text.
            const bool newest = i >= count - 5;
            Card card = Card::make(newest ? QString(snippetLength, u'w') : QStringLiteral("card %1").arg(i), source,
                                   f.clock);
            Turn turn = Turn::make(BrindMode(), false, f.clock);
            // Only the last card is still streaming, and its ids are the ones kept for
            // streamOnePiece().
            turn.state = i == count - 1 ? TurnState::Streaming : TurnState::Done;
            turn.answer = QStringLiteral("An answer.");
            card.turns.append(turn);
            cards.append(card);
        }
        model->store().setCards(cards);
        streamingCard = cards.last().id;
        streamingTurn = cards.last().turns.last().id;
    }

    void streamOnePiece() { model->store().appendAnswerText(streamingCard, streamingTurn, QStringLiteral(" more")); }
};

std::unique_ptr<MenuWindow> openWindow(AppModel &model)
{
    // The callbacks do nothing, and the one for links reports success, so no browser is started
    // during a run.
    auto window = std::make_unique<MenuWindow>(model, [] {}, [](const QUrl &) { return true; });
    window->open(QRect(), QPoint(100, 10));
    // No event loop runs here, so work the window has queued while opening is delivered by hand
    // and counts as part of the opening.
    QCoreApplication::sendPostedEvents();
    return window;
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    // A plain sendPostedEvents() leaves deleteLater() requests waiting when no event loop is
    // running; they have to be asked for by type. It comes second so that deletions requested by
    // the events just delivered are carried out too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_Open2000Over10(benchmark::State &state)
{
    History full(2000, 40);
    History small(10, 40);
    // Declared after both histories, so the window is destroyed before the models it was built on.
    std::unique_ptr<MenuWindow> window;
    // The setup destroys the window left over and flushes its deferred deletions before the timing
    // starts.
    RatioBench::measure(
        state, [&] { window.reset(); settle(); }, [&] { window = openWindow(*full.model); },
        [&] { window = openWindow(*small.model); });
}
BENCHMARK(BM_Open2000Over10)->Unit(benchmark::kMillisecond)->Iterations(30);

// The window's refresh after a piece streamed into the newest card (the store's
// own edit is not part of it).
void refreshAfterPiece(MenuWindow &window)
{
    window.view()->refresh();
    // Lays the window out at once if the refresh made that necessary, so layout is part of the
    // measured refresh.
    window.layout()->activate();
    QCoreApplication::sendPostedEvents();
}

void BM_StreamRefresh2000HugeOver10(benchmark::State &state)
{
    // Both the number of cards and the snippet size differ from the small history, so a cost that
    // grows with either one raises the ratio.
    History full(2000, 40000);
    History small(10, 40);
    const std::unique_ptr<MenuWindow> fullWindow = openWindow(*full.model);
    const std::unique_ptr<MenuWindow> smallWindow = openWindow(*small.model);
    RatioBench::measure(
        state,
        [&] {
            // Both histories get the same piece, so their streamed answers stay equally long
            // however many rounds are run. settle() then delivers what the edit queued, ahead of
            // the timed refresh.
            full.streamOnePiece();
            small.streamOnePiece();
            settle();
        },
        [&] { refreshAfterPiece(*fullWindow); }, [&] { refreshAfterPiece(*smallWindow); });
}
BENCHMARK(BM_StreamRefresh2000HugeOver10)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_StreamRefreshOverOpen(benchmark::State &state)
{
    History small(10, 40);
    const std::unique_ptr<MenuWindow> open = openWindow(*small.model);
    std::unique_ptr<MenuWindow> fresh;
    RatioBench::measure(
        state,
        [&] {
            // The extra window goes before the piece is added, so only `open` is there to react to
            // the edit.
            fresh.reset();
            small.streamOnePiece();
            settle();
        },
        [&] { refreshAfterPiece(*open); }, [&] { fresh = openWindow(*small.model); });
}
BENCHMARK(BM_StreamRefreshOverOpen)->Unit(benchmark::kMillisecond)->Iterations(30);

// 200 panels in a row: the last twenty shows against the first twenty.
void BM_ModePanelLastTenthOverFirst(benchmark::State &state)
{
    FakeClock clock;
    FakeTimerSource timers(clock);
    // The panel takes its timers from `timers`, which is built on `clock`; declared in this order,
    // they are destroyed after it.
    ModeHUD hud(timers, [] { return std::optional<QPoint>(QPoint(100, 100)); });
    double fastestFirst = std::numeric_limits<double>::infinity();
    double fastestLast = std::numeric_limits<double>::infinity();
    // Settling after each show charges its queued work and deletions to that show, instead of
    // letting them pile up into a later group.
    auto show = [&](int i) {
        hud.show(QStringLiteral("Mode %1").arg(i), QStringLiteral("graduationcap"),
                 QStringLiteral("Balloon on this Mac · sends right away · one running chat · Tutor style"));
        settle();
    };
    for (auto _ : state) {
        hud.hide();
        settle();
        double start = RatioBench::threadSeconds();
        for (int i = 0; i < 20; ++i)
            show(i);
        fastestFirst = std::min(fastestFirst, RatioBench::threadSeconds() - start);
        // Shows 20 to 179 are not timed; they only build up whatever a panel might leave behind.
        // Both timed groups hold 20 shows, so their times compare directly.
        for (int i = 20; i < 180; ++i)
            show(i);
        start = RatioBench::threadSeconds();
        for (int i = 180; i < 200; ++i)
            show(i);
        fastestLast = std::min(fastestLast, RatioBench::threadSeconds() - start);
    }
    hud.hide();
    settle();
    state.counters["top_us"] = fastestLast * 1e6;
    state.counters["bottom_us"] = fastestFirst * 1e6;
    // A clock too coarse to see the first group would give zero, so the ratio is then reported as
    // 0 instead of dividing by it.
    state.counters["ratio"] = fastestFirst > 0 ? fastestLast / fastestFirst : 0;
}
BENCHMARK(BM_ModePanelLastTenthOverFirst)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Each goal bounds first over second: 1.2 lets 200 times as many cards cost a fifth more, and
    // 0.25 holds a refresh to a quarter of an opening.
    return RatioBench::runWidgetBenchmarks(
        argc, argv,
        {
            {"opening the window, 2000 cards / 10 cards", "BM_Open2000Over10", 1.2},
            {"refresh after a streamed piece, 2000 cards with 40,000-character snippets / 10 short",
             "BM_StreamRefresh2000HugeOver10", 1.5},
            {"refresh after a streamed piece / opening the window", "BM_StreamRefreshOverOpen", 0.25},
            {"a mode panel among the last tenth of 200 / among the first", "BM_ModePanelLastTenthOverFirst", 1.3},
        });
}
