// Stand-ins for the steps at the end of an answer that belong to the card
// actions (standing notes, topic merging, the animation step). The card actions
// define the real ones; delete this file when they land.
#include "app/AppModel.h"

#include "history/MemoryIndex.h"

void AppModel::updateStandingNotes(const QStringList &, const QStringList &)
{
}

void AppModel::mergeTopics(Card &card, const QStringList &names)
{
    QStringList merged = card.topics.value_or(QStringList());
    QStringList keys;
    for (const QString &name : std::as_const(merged))
        keys << MemoryIndex::topicKey(name);
    for (const QString &name : names) {
        const QString key = MemoryIndex::topicKey(name);
        if (keys.contains(key))
            continue;
        keys << key;
        merged << name;
    }
    if (merged.size() > 6)
        merged = merged.first(6);
    card.topics = merged;
}

void AppModel::drawAnimation(AnswerRun &, std::function<void()> done)
{
    done();
}
