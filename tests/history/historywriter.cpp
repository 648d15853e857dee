// A separate process for the store tests that need one:
//   historywriter stream <dir>   saves a growing history over and over, printing
//                                 the number of each finished save, until killed;
//   historywriter quit <dir>      appends one card, prints "ready" and runs the
//                                 event loop until a quit signal ends it; the
//                                 history is saved on the way out.
//   historywriter background <dir> <round>
//                                 fills a full history, appends a card named after
//                                 the round and streams text into it, handing a
//                                 save to the worker thread after every piece;
//                                 prints "saved" after each finished write, until
//                                 killed;
//   historywriter quitbusy <dir>  the same stream; prints "ready" after the first
//                                 finished write; on a quit signal saves on the way
//                                 out and prints whether a save was running then
//                                 ("busy" or "idle") and "final <answer length>".
#include "history/CardStore.h"
#include "platform/Clock.h"
#include "platform/QuitSignals.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <utility>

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

QList<Card> fullHistory()
{
    QList<Card> cards;
    for (int n = 0; n < CardStore::maximumCards; ++n) {
        Card card = sampleCard(n);
        card.turns[0].state = TurnState::Done;
        cards.append(card);
    }
    return cards;
}

void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

// Streams text into the last card, a save handed to the worker after every piece.
void streamIntoLastCard(CardStore &store, QObject *owner)
{
    auto *ticker = new QTimer(owner);
    QObject::connect(ticker, &QTimer::timeout, &store, [&store] {
        const Card &card = store.cards().last();
        store.appendAnswerText(card.id, card.turns.first().id, QStringLiteral("more text "));
        store.startSave();
    });
    ticker->start(2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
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
    if (args.at(1) == QStringLiteral("background") && args.size() == 4) {
        store.load();
        if (store.cards().size() < CardStore::maximumCards)
            store.setCards(fullHistory());
        Card card = sampleCard(0);
        card.snippet = QStringLiteral("round ") + args.at(3);
        card.turns[0].answer.clear();
        store.append(card);
        QObject::connect(&store, &CardStore::saved, [] { say("saved"); });
        streamIntoLastCard(store, &app);
        return app.exec();
    }

    if (args.at(1) == QStringLiteral("quitbusy")) {
        if (!QuitSignals::install())
            return 3;
        store.setCards(fullHistory());
        Card card = sampleCard(0);
        card.turns[0].answer.clear();
        store.append(card);
        QObject::connect(&store, &CardStore::saved, &app, [&store] {
            static bool once = false;
            if (!std::exchange(once, true))
                say("ready");
        });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &store, [&store] {
            const bool busy = store.isSaving();
            if (!store.save())
                return;
            say(busy ? "busy" : "idle");
            say("final " + QByteArray::number(store.cards().last().turns.first().answer.size()));
        });
        streamIntoLastCard(store, &app);
        return app.exec();
    }
    return 2;
}
