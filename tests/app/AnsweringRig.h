#pragma once

#include "AppFixture.h"
#include "RecordingEngine.h"

#include <QCoreApplication>

// A controller that can answer: the Anthropic key is stored and every engine it
// makes is a RecordingEngine the test drives by hand.
//
//     AnsweringRig rig;
//     const QUuid card = rig.ask(QStringLiteral("osmosis"));
//     rig.engine.last()->text(QStringLiteral("Water follows salt."));
//     rig.engine.last()->end();
//     AnsweringRig::settle();
struct AnsweringRig
{
    AppFixture f;
    RecordingEngine engine;
    AppModel *model = nullptr;

    // `ini`: further settings lines; `withKey` false leaves the key out.
    explicit AnsweringRig(const QString &ini = {}, bool withKey = true)
    {
        if (withKey)
            f.secrets.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-test"));
        f.storeSettings(QStringLiteral("[General]\nengineKind=apiKey\n") + ini);
        f.engines.make = [shared = engine.shared] { return std::make_unique<RecordingEngine>(shared); };
        model = &f.build();
    }

    // Lets queued starts, stream ends and deferred deletes run.
    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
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

    Card card(const QUuid &id) const { return model->store().card(id).value(); }
};
