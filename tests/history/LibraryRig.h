/*
 * Builds a library window over a model from AppFixture and hands tests the pieces they drive. The
 * constructor goes in a fixed order: languages, model, clipboard, then the controller, which is
 * attached to the two before it. Cards given to setCards go to both the store and the topic
 * memory, and chipNames and chipNamed read back the chips that the view shows.
 */
#pragma once

#include "../app/AppFixture.h"

#include "balloon/ui/TopicChip.h"
#include "history/MemoryIndex.h"
#include "library/LibraryView.h"
#include "library/LibraryWindowController.h"
#include "platform/Appearance.h"
#include "platform/OwnClipboard.h"

#include <QWidget>

// A history window over a real controller on the controller's test fakes.
struct LibraryRig
{
    AppFixture fixture;
    // Points at what fixture.build() returns and is not owned here.
    AppModel *model = nullptr;
    std::unique_ptr<OwnClipboard> clipboard;
    std::unique_ptr<LibraryWindowController> controller;

    explicit LibraryRig(const QStringList &uiLanguages = {QStringLiteral("en-US")})
    {
        fixture.uiLanguages = uiLanguages;
        model = &fixture.build();
        clipboard = std::make_unique<OwnClipboard>(fixture.pasteboard, fixture.clock);
        controller = std::make_unique<LibraryWindowController>();
        controller->attach(*model, clipboard.get());
    }

    ~LibraryRig()
    {
        // The controller was attached to the model and the clipboard, so it goes while both still
        // exist.
        controller.reset();
    }

    // Puts the cards in the store and rebuilds the topic memory from them.
    void setCards(const QList<Card> &cards)
    {
        model->store().setCards(cards);
        model->memory().rebuild(cards);
    }

    LibraryView *view() const { return controller->view(); }
    QWidget *window() const { return controller->window(); }
    LibraryState &state() { return controller->state(); }

    // The fake clock's time moved by the offset; -3600 dates a card one hour back.
    ReferenceSeconds now(qint64 offsetSeconds = 0) const
    {
        return StrictJson::toReferenceSeconds(fixture.clock.now().addSecs(offsetSeconds));
    }

    static Turn turn(const QString &answer, TurnState state = TurnState::Done,
                     const std::optional<QString> &question = std::nullopt)
    {
        Turn t;
        t.id = QUuid::createUuid();
        t.answer = answer;
        t.state = state;
        t.question = question;
        return t;
    }

    // One finished turn, whose answer repeats the snippet: "lens" gives "An answer about lens".
    // Passing std::nullopt leaves the topics unset, which differs from an empty list.
    Card card(const QString &snippet, const std::optional<QStringList> &topics = QStringList{QStringLiteral("Optics")},
              qint64 offsetSeconds = 0) const
    {
        Card c;
        c.id = QUuid::createUuid();
        c.snippet = snippet;
        c.source.appName = QStringLiteral("Firefox");
        c.createdAt = now(offsetSeconds);
        c.turns = {turn(QStringLiteral("An answer about ") + snippet)};
        c.topics = topics;
        return c;
    }
};

// The chips' names in order, an active one marked with "*".
inline QStringList chipNames(LibraryView *view)
{
    QStringList names;
    for (TopicChip *chip : view->chips())
        names << chip->name() + (chip->isActive() ? QStringLiteral("*") : QString());
    return names;
}

// The chip of that topic, or null.
inline TopicChip *chipNamed(LibraryView *view, const QString &name)
{
    for (TopicChip *chip : view->chips())
        if (chip->name() == name)
            return chip;
    return nullptr;
}
