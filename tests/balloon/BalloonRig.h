/*
 * Joins a real CardStore and BalloonView to fakes, so that a test can drive the view and read back
 * what it asked for. The constructor fills BalloonHost with callbacks that answer from plain
 * fields, such as openAI and problem, or append to lists, such as stops and reruns. Cards enter
 * through addCard and change through addTurn and removeLastTurn, all by way of the same store that
 * view() hands to the view it builds.
 */
#pragma once

// A balloon view over a real history in a scratch folder, with a fake clock and
// fake timers, and a host that records what the view asked of the controller.
#include "balloon/BalloonHost.h"
#include "balloon/ui/BalloonView.h"
#include "history/CardStore.h"
#include "history/MemoryIndex.h"
#include "platform/OwnClipboard.h"

#include "FakeClock.h"
#include "FakePasteboard.h"
#include "FakeTimerSource.h"
#include "TestTurns.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

// The callbacks capture this, so a rig must stay at the address where it was built and outlive
// whatever calls its host, views included.
struct BalloonRig
{
    struct Rerun
    {
        QUuid card;
        BrindMode mode;
        bool motion = false;
        bool animate = false;
    };

    // Built in this order and destroyed in reverse: timers, store and clipboard take clock, store
    // needs the path of folder, and clipboard needs pasteboard.
    FakeClock clock;
    FakeTimerSource timers{clock};
    QTemporaryDir folder;
    CardStore store{clock, folder.path()};
    MemoryIndex memory{nullptr};
    FakePasteboard pasteboard;
    OwnClipboard clipboard{pasteboard, clock};
    BalloonHost host;

    // The callbacks read these three anew on each call, so a test can change them while a view is
    // open.
    bool openAI = false;
    bool motion = true;
    std::optional<QString> problem;
    QList<QUuid> stops;
    QList<Rerun> reruns;
    QList<std::pair<QUuid, QString>> followUps;
    QList<std::pair<QUuid, QUuid>> retries;
    int settingsOpened = 0;
    QList<std::pair<std::optional<QUuid>, std::optional<QString>>> historyOpened;
    QList<QUuid> windowsOpened;

    BalloonRig()
    {
        host.openAIKind = [this] { return openAI; };
        host.motionAvailable = [this] { return motion; };
        host.engineProblem = [this] { return problem; };
        host.stop = [this](const QUuid &card) { stops.append(card); };
        host.continueCard = [this](const QUuid &card, BrindMode mode, bool m, bool animate) {
            reruns.append({card, mode, m, animate});
        };
        host.followUp = [this](const QUuid &card, const QString &q) { followUps.append({card, q}); };
        host.askAgain = [this](const QUuid &card, const QUuid &turn) { retries.append({card, turn}); };
        host.openAnswerSettings = [this] { ++settingsOpened; };
        host.showHistory = [this](const std::optional<QUuid> &card, const std::optional<QString> &topic) {
            historyOpened.append({card, topic});
        };
        host.openAsWindow = [this](const QUuid &card) { windowsOpened.append(card); };
        host.clipboard = &clipboard;
    }

    static Turn turn(TurnState state, const QString &answer = {}, std::optional<QString> question = std::nullopt,
                     BrindMode mode = BrindMode::Explain)
    {
        return makeTurn(state, answer, std::move(question), mode);
    }

    // Returns a copy of the stored card; a later addTurn or removeLastTurn changes the store and
    // leaves this copy as it is.
    Card addCard(const QString &snippet, QList<Turn> turns, CardSource::Kind kind = CardSource::Kind::Selection,
                 std::optional<QStringList> topics = std::nullopt)
    {
        Card card;
        card.id = QUuid::createUuid();
        card.snippet = snippet;
        card.source.appName = QStringLiteral("Firefox");
        card.source.kind = kind;
        card.turns = std::move(turns);
        card.topics = topics;
        card.createdAt = StrictJson::toReferenceSeconds(clock.now());
        store.append(card);
        return card;
    }

    // Works on a copy of the list and hands it back whole through setCards; an id that no card has
    // still makes that call.
    void addTurn(const QUuid &cardID, const Turn &turn)
    {
        QList<Card> cards = store.cards();
        for (Card &card : cards) {
            if (card.id == cardID)
                card.turns.append(turn);
        }
        store.setCards(cards);
    }

    // The card must have at least one turn, because QList::removeLast may not be called on an
    // empty list.
    void removeLastTurn(const QUuid &cardID)
    {
        QList<Card> cards = store.cards();
        for (Card &card : cards) {
            if (card.id == cardID)
                card.turns.removeLast();
        }
        store.setCards(cards);
    }

    // A shown view of the card, 384 wide.
    std::unique_ptr<BalloonView> view(BalloonState &state, int height = 520)
    {
        auto view = std::make_unique<BalloonView>(state, store, memory, host, timers, clock);
        view->resize(384, height);
        view->show();
        QCoreApplication::processEvents();
        return view;
    }
};
