#pragma once

#include "AppFixture.h"
#include "RecordingEngine.h"
#include "ScriptedEngine.h"

#include <QCoreApplication>

#include <functional>
#include <memory>

// A controller that can answer: the Anthropic key is stored (unless left out),
// the settings lines are added to the stored settings, and the engines it makes
// come from the rig below that picks them.
struct ControllerRig
{
    AppFixture f;
    AppModel *model = nullptr;

    static CardSource selection(const QString &app = QStringLiteral("Firefox"))
    {
        return CardSource{app, QStringLiteral("org.mozilla.firefox"), CardSource::Kind::Selection};
    }

    // Lets queued calls happen (a run's start, stream events and ends, deferred
    // deletes), without time passing.
    static void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    Card card(const QUuid &id) const { return model->store().card(id).value(); }
    Turn lastTurn(const QUuid &card) const { return model->store().card(card)->turns.last(); }
    Turn turnOf(const QUuid &card, qsizetype index) const { return model->store().card(card)->turns.value(index); }

protected:
    ControllerRig(const QString &settings, bool withKey)
    {
        if (withKey)
            f.secrets.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-test"));
        f.storeSettings(QStringLiteral("[General]\nengineKind=apiKey\n") + settings);
    }

    void useEngines(std::function<std::unique_ptr<AnswerEngine>()> make, bool build)
    {
        f.engines.make = std::move(make);
        if (build)
            model = &f.build();
    }
};

// Engines that play the scripts of `book`. `build` false leaves building the
// controller to the test.
struct AnswerRig : ControllerRig
{
    std::shared_ptr<ScriptedEngine::Book> book = std::make_shared<ScriptedEngine::Book>();

    explicit AnswerRig(const QString &settings = {}, bool build = true)
        : ControllerRig(settings, true)
    {
        useEngines(ScriptedEngine::factory(book, f.timers), build);
    }

    // Asks a selection and returns the id of the newest card.
    QUuid ask(const QString &text = QStringLiteral("closures"), BrindMode action = BrindMode::Explain)
    {
        model->ask(text, selection(), action, std::nullopt);
        return model->store().cards().last().id;
    }

    QStringList deltas() const
    {
        QStringList texts;
        for (const MacMessage::Delta &delta : f.link.broadcastsOf<MacMessage::Delta>())
            texts << delta.text;
        return texts;
    }
    // The companion messages, by case name, in order ("card", "turn", "delta", …).
    QStringList messageKinds() const
    {
        QStringList names;
        for (const MacMessage &message : f.link.broadcasts)
            names << message.caseName();
        return names;
    }
};

// Every engine is a RecordingEngine the test drives by hand. `withKey` false
// leaves the key out.
//
//     AnsweringRig rig;
//     const QUuid card = rig.ask(QStringLiteral("osmosis"));
//     rig.engine.last()->text(QStringLiteral("Water follows salt."));
//     rig.engine.last()->end();
//     AnsweringRig::settle();
struct AnsweringRig : ControllerRig
{
    RecordingEngine engine;

    explicit AnsweringRig(const QString &settings = {}, bool withKey = true)
        : ControllerRig(settings, withKey)
    {
        useEngines([shared = engine.shared] { return std::make_unique<RecordingEngine>(shared); }, true);
    }

    // Asks about a selection and lets its answer start; the card's id.
    QUuid ask(const QString &text)
    {
        model->ask(text, CardSource{QStringLiteral("Editor"), std::nullopt, CardSource::Kind::Selection},
                   BrindMode::Explain, std::nullopt);
        settle();
        return model->store().cards().last().id;
    }

    // Streams `text` as the newest answer and ends it.
    void answer(const QString &text)
    {
        engine.last()->text(text);
        engine.last()->end();
        settle();
    }
};
