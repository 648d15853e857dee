#pragma once

#include "history/BrindMode.h"
#include "history/CardSource.h"
#include "history/TurnState.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

class AnswerEngine;
struct Card;
class AnswerRun;
class AppModel;
class Timer;
struct EngineEvent;

// The controller's answer road, behind AppModel's forwarders: a request becomes
// a card or a turn, the engine of the chosen source is made, the request is
// assembled, a run streams the answer, and the turn ends. Keeps the running
// answers (one AnswerRun per turn, at most three started in a row), their start
// order and the streamed text not yet sent to the companions.
//
// What the end of an answer does besides (standing notes, topic merging, the
// animation step) it asks of AppModel: updateStandingNotes, mergeTopics and
// drawAnimation, which the card actions provide.
class AnswerRoad
{
public:
    // A selection longer than this many user-perceived characters is refused.
    static constexpr qsizetype longestSelection = 40000;
    // A too-long selection keeps this many characters as its card's snippet.
    static constexpr qsizetype refusedSnippetLength = 600;
    // A chat with this many turns takes no further selection.
    static constexpr qsizetype longestChat = 15;
    // Answers started after the oldest running one is cancelled.
    static constexpr qsizetype runningLimit = 3;
    // Streamed text reaches the companions in batches of this window.
    static constexpr qint64 deltaWindowMs = 40;
    // Related answers asked of the topic memory, and memory lines kept of them.
    static constexpr int relatedAsked = 5;
    static constexpr int memoryLineLimit = 3;
    // Topic names passed to the model.
    static constexpr int topicNameLimit = 50;
    // The balloon waits at most this long for its answer's request to leave.
    static constexpr qint64 balloonWaitMs = 300;
    // A connection unused this long may have been closed by the server (or by the
    // network stack's own cache): it is opened again before the next answer.
    static constexpr qint64 connectionKeepAliveMs = 50000;

    explicit AnswerRoad(AppModel &model);
    ~AnswerRoad();
    AnswerRoad(const AnswerRoad &) = delete;
    AnswerRoad &operator=(const AnswerRoad &) = delete;

    void ask(const QString &text, const CardSource &source, BrindMode action, const std::optional<QRectF> &anchor);
    void askTyped(const QString &text);
    void continueCard(const QUuid &cardID, const std::optional<QString> &question, BrindMode action, bool motion,
                      bool animate);
    void startAnswer(const QUuid &cardID, const QUuid &turnID, bool animate);
    bool cancelAnswer(const QUuid &turnID);
    // Quitting: every running answer goes at once, its request aborted.
    void abortAll();
    bool isAnswering(const QUuid &turnID) const;
    QList<QUuid> answeringTurns() const;
    QList<QUuid> runOrder() const { return m_runOrder; }
    std::unique_ptr<AnswerEngine> makeEngine();

    void applyDelta(const EngineEvent &event, const QUuid &cardID, const QUuid &turnID);
    void scheduleFlush();
    void flushDeltas();
    void finishTurn(const QUuid &cardID, const QUuid &turnID, TurnState state, const std::optional<QString> &error);
    // Opens the connection to the answer service in use ahead of the next answer;
    // `onlyWhenIdle`: only when it has not been used for the keep-alive time.
    void warmConnection(bool onlyWhenIdle);
    void settleAnswer(const QUuid &cardID, const QUuid &turnID, const QStringList &topics);

    // The sentence a too-long selection fails with, numbers in the user's locale.
    static QString tooLongSentence(qsizetype length);

private:
    // Streamed text of one turn that the companions have not received.
    struct PendingDelta
    {
        QUuid turnID;
        QUuid cardID;
        QString text;
    };

    // Drops ended answers from the run order and cancels the oldest one while too many remain.
    void makeRoomForAnswer();
    // A balloon waiting for its answer's request to leave.
    struct PendingBalloon
    {
        QUuid cardID;
        std::optional<QUuid> turnID;
        std::optional<QRectF> anchor;
    };

    // Opens the balloon once the answer of `runTurn` has handed its request to the
    // network (at most balloonWaitMs later): building a balloon holds the GUI thread
    // for tens of milliseconds, which must not delay the request.
    void showBalloonSoon(const QUuid &cardID, const std::optional<QUuid> &turnID,
                         const std::optional<QRectF> &anchor, const QUuid &runTurn);
    void showPendingBalloon(const QUuid &runTurn);
    void showEveryPendingBalloon();
    QString systemPromptFor(const Card &card, qsizetype turnIndex, int motionKind, bool typed);

    AppModel &m_model;
    QHash<QUuid, QPointer<AnswerRun>> m_tasks;
    QList<QUuid> m_runOrder;
    // In the order the turns first streamed since the last flush.
    QList<PendingDelta> m_pendingDeltas;
    std::unique_ptr<Timer> m_flushTimer;
    QHash<QUuid, PendingBalloon> m_pendingBalloons;
    std::unique_ptr<Timer> m_balloonWait;
    // When the answer service's connection was last opened or used (monotonic).
    std::optional<qint64> m_connectionUsedMs;
};
