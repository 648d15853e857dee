#pragma once

#include "engines/EngineStream.h"
#include "history/Card.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class AnswerEngine;
class AppModel;

// Files cards under topics. The merge of an answer's own topic names into its
// card, and the run that sends older answers without topics to the answer
// engine, 30 to a request, and writes the topics its numbered reply names.
//
// A run is a child of the controller (so it ends silently with it), holds copies
// of its candidate cards, the engine and the model id chosen when it started,
// and cannot be cancelled. `AppModel::filingOlder` guards against a second run.
class TopicFiler : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype maximumTopics = 6;
    static constexpr qsizetype maximumCandidates = 150;
    static constexpr qsizetype batchSize = 30;
    static constexpr qsizetype snippetLength = 220;
    static constexpr qsizetype offeredTopics = 50;

    // Appends the names whose topic key the card's list does not hold yet (names
    // already there come first), keeps the first 6, and always leaves `topics` set.
    static void mergeTopics(Card &card, const QStringList &names);

    // Cards that still need topics, in store order: no topics (absent or empty), and
    // a first turn that is done with an answer.
    static QList<Card> cardsToFile(const QList<Card> &cards);
    // Whether one card is among them.
    static bool needsFiling(const Card &card);

    // The user text of one request: a numbered line per card.
    static QString batchMessage(const QList<Card> &batch);

    // Starts a run on the controller's newest cards to file, with `engine` (none:
    // the chosen answer source cannot answer, and filingNote says why). Returns at
    // once; does nothing while a run is under way.
    static void start(AppModel &model, std::unique_ptr<AnswerEngine> engine);

    ~TopicFiler() override;

private:
    TopicFiler(AppModel &model, QList<Card> candidates, std::unique_ptr<AnswerEngine> engine, QString modelID);

    void requestBatch();
    void batchEnded(EngineStream::End end, const QString &errorText);
    // Writes the parsed topics of the current batch; the number of cards filed.
    qsizetype applyReply();
    void finish(const std::optional<QString> &note);

    AppModel &m_model;
    QList<Card> m_candidates;
    std::unique_ptr<AnswerEngine> m_engine;
    QString m_modelID;
    std::unique_ptr<EngineStream> m_stream;
    qsizetype m_batchStart = 0;
    QString m_reply;
    qsizetype m_filed = 0;
};
