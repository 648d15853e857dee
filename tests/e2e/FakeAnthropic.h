#pragma once

#include "FakeHttpServer.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

// The Anthropic Messages API as the end-to-end tests need it, on a loopback port:
// it checks each request (its four headers, the key, the shape of its body) and
// answers with a recorded stream of server-sent events, sent with chunked transfer
// encoding in pieces with pauses. It can also refuse the key, break the stream in
// the middle of the answer, or stop sending and hold the connection open.
class FakeAnthropic : public QObject
{
    Q_OBJECT

public:
    enum class Mode {
        Answer,         // the whole recorded answer
        Unauthorized,   // 401 with the service's authentication error
        BreakMidAnswer, // half the answer, then the connection closes without the last chunk
        HoldMidAnswer,  // half the answer, then nothing more while the connection stays
        LongAnswer,     // the many short pieces of longAnswerPieces(), whole
    };

    static constexpr const char *kApiKey = "sk-ant-api03-e2e-test-key-0123456789";

    explicit FakeAnthropic(QObject *parent = nullptr);

    bool listen();
    // What ANTHROPIC_BASE_URL is set to for the program.
    QUrl baseUrl() const;

    void setMode(Mode mode) { m_mode = mode; }
    // The pause before each piece of answer text.
    void setPauseMs(int pauseMs) { m_pauseMs = pauseMs; }
    // Answers with these pieces instead of the recorded ones (empty: the recorded ones).
    void setAnswerPieces(const QStringList &pieces) { m_pieces = pieces; }

    // The answer's text pieces as the model streams them, the topics marker included
    // (cut in two across pieces).
    static QStringList answerPieces();
    // A longer answer in many short pieces (paragraphs, a list, code, the topics marker at
    // the end), for measuring each piece.
    static QStringList longAnswerPieces();
    // The answer as it is kept: the pieces without the marker.
    static QString keptAnswer();
    // The part kept when the stream breaks or stops half-way.
    static QString keptHalfAnswer();
    static QStringList topics();

    // The text between <tag> and </tag> in the last user message of a request
    // (the selection or the typed question), or a null string.
    static QString taggedText(const FakeHttpServer::Request &request, const QString &tag);

    FakeHttpServer &http() { return m_http; }
    // The requests to the Messages API since the last clear().
    QList<FakeHttpServer::Request> requests() const;
    // What was wrong with the requests received, one sentence each; empty when nothing.
    const QStringList &problems() const { return m_problems; }
    // Forgets the requests so far and goes back to answering whole.
    void clear();

private:
    FakeHttpServer::Response respond(const FakeHttpServer::Request &request);
    QStringList check(const FakeHttpServer::Request &request) const;

    FakeHttpServer m_http;
    Mode m_mode = Mode::Answer;
    int m_pauseMs = 40;
    QStringList m_pieces;
    QStringList m_problems;
    qsizetype m_forgotten = 0;
};
