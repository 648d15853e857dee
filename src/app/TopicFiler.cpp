#include "app/TopicFiler.h"

#include "app/AppModel.h"
#include "app/services/LinkService.h"
#include "engines/AnswerEngine.h"
#include "engines/TopicFiling.h"
#include "history/MemoryIndex.h"
#include "platform/Log.h"
#include "platform/TextUnits.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

QString localized(const char *english)
{
    return QCoreApplication::translate("Brindlark", english);
}

void logFiled(qsizetype filed)
{
    appLogger().info(QStringLiteral("memory: filed %1 older answer(s) under topics"), {Logger::pub(qint64(filed))});
}

} // namespace

void TopicFiler::mergeTopics(Card &card, const QStringList &names)
{
    QStringList merged = card.topics.value_or(QStringList());
    QSet<QString> keys;
    for (const QString &name : merged)
        keys.insert(MemoryIndex::topicKey(name));
    for (const QString &name : names) {
        const QString key = MemoryIndex::topicKey(name);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        merged << name;
    }
    if (merged.size() > maximumTopics)
        merged.resize(maximumTopics);
    card.topics = merged;
}

bool TopicFiler::needsFiling(const Card &card)
{
    if (card.topics && !card.topics->isEmpty())
        return false;
    if (card.turns.isEmpty())
        return false;
    const Turn &first = card.turns.first();
    return first.state == TurnState::Done && !first.answer.isEmpty();
}

QList<Card> TopicFiler::cardsToFile(const QList<Card> &cards)
{
    QList<Card> found;
    for (const Card &card : cards)
        if (needsFiling(card))
            found << card;
    return found;
}

QString TopicFiler::batchMessage(const QList<Card> &batch)
{
    QStringList lines;
    lines.reserve(batch.size());
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const Card &card = batch.at(i);
        QString snippet = card.snippet;
        snippet.replace(u'\n', u' ');
        lines << QString::number(i + 1) + QStringLiteral(". Marked: \"")
                     + TextUnits::graphemePrefix(snippet, snippetLength) + QStringLiteral("\" Explanation: ")
                     + MemoryIndex::gist(card);
    }
    return lines.join(u'\n');
}

void TopicFiler::start(AppModel &model, std::unique_ptr<AnswerEngine> engine)
{
    if (model.filingOlder())
        return;
    if (!engine) {
        model.setFilingNote(
            model.engineProblem().value_or(localized("Choose how Brindlark answers in Settings > Answers.")));
        return;
    }
    QList<Card> candidates = cardsToFile(model.store().cards());
    if (candidates.size() > maximumCandidates)
        candidates = candidates.mid(candidates.size() - maximumCandidates);
    if (candidates.isEmpty())
        return;
    model.setFilingOlder(true);
    model.setFilingNote(std::nullopt);
    auto *run = new TopicFiler(model, std::move(candidates), std::move(engine), model.activeModelID());
    // From the event loop, like every later batch: the caller gets its answer first.
    QMetaObject::invokeMethod(run, &TopicFiler::requestBatch, Qt::QueuedConnection);
}

TopicFiler::TopicFiler(AppModel &model, QList<Card> candidates, std::unique_ptr<AnswerEngine> engine, QString modelID)
    : QObject(&model)
    , m_model(model)
    , m_candidates(std::move(candidates))
    , m_engine(std::move(engine))
    , m_modelID(std::move(modelID))
{
}

// The stream goes before the engine that made it.
TopicFiler::~TopicFiler()
{
    m_stream.reset();
}

void TopicFiler::requestBatch()
{
    const QList<Card> batch = m_candidates.mid(m_batchStart, batchSize);

    QStringList existing;
    const QList<MemoryIndex::Topic> &topics = m_model.memory().topics();
    for (qsizetype i = 0; i < topics.size() && i < offeredTopics; ++i)
        existing << topics.at(i).name;

    EngineRequest request;
    request.system = Prompts::topicFilingPrompt(existing);
    request.messages = {EngineMessage{QStringLiteral("user"), batchMessage(batch)}};
    request.model = m_modelID;
    request.effort = QStringLiteral("low");
    request.fast = false;
    request.kind = QStringLiteral("answer");

    m_reply.clear();
    m_stream = m_engine->stream(request);
    if (!m_stream) {
        finish(localized("Filed %1, then stopped: %2")
                   .arg(m_filed)
                   .arg(localized("The answer service could not be reached.")));
        return;
    }
    connect(m_stream.get(), &EngineStream::received, this, [this](const EngineEvent &event) {
        if (event.kind == EngineEvent::Kind::Text)
            m_reply += event.value;
        else if (event.kind == EngineEvent::Kind::Reset)
            m_reply.clear();
    });
    connect(m_stream.get(), &EngineStream::ended, this, &TopicFiler::batchEnded);
}

void TopicFiler::batchEnded(EngineStream::End end, const QString &errorText)
{
    // The stream is done; it goes once this slot has returned.
    if (EngineStream *ended = m_stream.release())
        ended->deleteLater();

    if (end != EngineStream::End::Finished) {
        // The failed batch writes nothing; earlier batches keep their topics.
        finish(localized("Filed %1, then stopped: %2").arg(m_filed).arg(errorText));
        return;
    }

    m_filed += applyReply();
    m_model.memory().rebuild(m_model.store().cards());

    m_batchStart += batchSize;
    if (m_batchStart < m_candidates.size())
        requestBatch();
    else
        finish(std::nullopt);
}

qsizetype TopicFiler::applyReply()
{
    const QList<Card> batch = m_candidates.mid(m_batchStart, batchSize);
    const QMap<qint64, QStringList> parsed = Prompts::parseTopicFiling(m_reply);

    // Cards are found by id in the store as it is now: answers may have finished
    // and cards may have been deleted while the reply was on its way.
    QHash<QUuid, QStringList> topicsByCard;
    for (auto it = parsed.cbegin(); it != parsed.cend(); ++it)
        if (it.key() >= 1 && it.key() <= batch.size())
            topicsByCard.insert(batch.at(it.key() - 1).id, it.value());
    if (topicsByCard.isEmpty())
        return 0;

    QList<Card> cards = m_model.store().cards();
    QList<Card> changed;
    for (Card &card : cards) {
        const auto found = topicsByCard.constFind(card.id);
        if (found == topicsByCard.cend())
            continue;
        card.topics = found.value();
        changed << card;
    }
    if (changed.isEmpty())
        return 0;
    m_model.store().setCards(cards);
    m_model.store().scheduleSave();
    for (const Card &card : changed)
        m_model.link().broadcast(MacMessage::Card{card});
    return changed.size();
}

void TopicFiler::finish(const std::optional<QString> &note)
{
    m_model.setFilingOlder(false);
    m_model.setFilingNote(note);
    logFiled(m_filed);
    deleteLater();
}

QList<Card> AppModel::cardsToFile() const
{
    return TopicFiler::cardsToFile(m_store.cards());
}

qsizetype AppModel::cardsToFileCount() const
{
    const QList<Card> &cards = m_store.cards();
    return std::count_if(cards.cbegin(), cards.cend(), &TopicFiler::needsFiling);
}

void AppModel::fileOlderAnswers()
{
    if (m_filingOlder)
        return;
    TopicFiler::start(*this, makeEngine());
}

void AppModel::mergeTopics(Card &card, const QStringList &names)
{
    TopicFiler::mergeTopics(card, names);
}
