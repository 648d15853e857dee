// A separate process for the store tests that need one:
//   historywriter stream <dir>   saves a growing history over and over, printing
//                                 the number of each finished save, until killed;
//   historywriter quit <dir>      appends one card, prints "ready" and runs the
//                                 event loop until a quit signal ends it; the
//                                 history is saved on the way out.
#include "history/CardStore.h"
#include "platform/Clock.h"
#include "platform/QuitSignals.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

Card sampleCard(int n)
{
    Card card = Card::make(QStringLiteral("selection %1 ").arg(n).repeated(20),
                           {QStringLiteral("Writer"), std::nullopt, CardSource::Kind::Selection}, Clock::system());
    Turn turn = Turn::make(BrindMode::Explain, false, Clock::system());
    turn.answer = QStringLiteral("answer text %1 ").arg(n).repeated(300);
    turn.state = TurnState::Streaming;
    card.turns = {turn};
    return card;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    CardStore store(Clock::system(), args.at(2));

    if (args.at(1) == QStringLiteral("stream")) {
        store.load();
        for (int n = 0;; ++n) {
            store.append(sampleCard(n));
            if (!store.save())
                return 1;
            std::printf("%d\n", n);
            std::fflush(stdout);
        }
    }

    if (args.at(1) == QStringLiteral("quit")) {
        if (!QuitSignals::install())
            return 3;
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &store, [&store] { store.save(); });
        store.append(sampleCard(1));
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    }
    return 2;
}
