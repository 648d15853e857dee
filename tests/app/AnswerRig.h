#pragma once

#include "AppFixture.h"
#include "ScriptedEngine.h"

#include <QCoreApplication>

// A controller with a working Anthropic key whose engines play the scripts of
// `book`. Settings lines are added to the stored settings before it is built.
struct AnswerRig
{
    AppFixture f;
    std::shared_ptr<ScriptedEngine::Book> book = std::make_shared<ScriptedEngine::Book>();
    AppModel *model = nullptr;

    explicit AnswerRig(const QString &settings = {}, bool build = true)
    {
        f.secrets.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-test"));
        f.storeSettings(QStringLiteral("[General]\nengineKind=apiKey\n") + settings);
        f.engines.make = ScriptedEngine::factory(book, f.timers);
        if (build)
            model = &f.build();
    }

    static CardSource selection(const QString &app = QStringLiteral("Firefox"))
    {
        return CardSource{app, QStringLiteral("org.mozilla.firefox"), CardSource::Kind::Selection};
    }

    // Asks a selection and returns the id of the newest card.
    QUuid ask(const QString &text = QStringLiteral("closures"), BrindMode action = BrindMode::Explain)
    {
        model->ask(text, selection(), action, std::nullopt);
        return model->store().cards().last().id;
    }
    Turn lastTurn(const QUuid &card) const { return model->store().card(card)->turns.last(); }
    Turn turnOf(const QUuid &card, qsizetype index) const { return model->store().card(card)->turns.value(index); }

    // Lets queued calls happen (a run's start, stream events and ends), without time passing.
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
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
