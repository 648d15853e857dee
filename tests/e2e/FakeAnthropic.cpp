/*
 * Plays the Messages endpoint for end-to-end tests and records what the program gets wrong. Each
 * request to the path goes to respond, which first runs check: any problem is kept for the test
 * and answered with status 400. Otherwise the mode chooses between a 401, a full event stream, and
 * a stream that stops after five pieces. The kept* functions give the text expected from those
 * streams, so they must change together with answerPieces. Between scenarios, clear sets the mode
 * and pieces back and hides earlier requests.
 */
#include "FakeAnthropic.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

const QString kMessagesPath = QStringLiteral("/v1/messages");
// Both respond and keptHalfAnswer cut here, so the expected text follows the sent one. A list of
// pieces used in a mode that stops midway needs at least this many.
const int kHalf = 5; // the pieces sent before a break or a hold

// Builds one server-sent event: a name line, a data line and the blank line that ends it. The JSON
// must be compact, since a line break inside it would split the data field.
QByteArray event(const char *name, const QJsonObject &data)
{
    return QByteArray("event: ") + name + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

// Index 0 is the one content block that opening starts and closing stops; a piece sent outside
// those two would belong to no block.
QByteArray textDelta(const QString &text)
{
    return event("content_block_delta",
                 QJsonObject{{"type", "content_block_delta"},
                             {"index", 0},
                             {"delta", QJsonObject{{"type", "text_delta"}, {"text", text}}}});
}

// Three events joined into one chunk: the message starts, its text block starts empty, then a ping
// that carries no text and that the reader has to pass over.
QByteArray opening(const QString &model)
{
    return event("message_start",
                 QJsonObject{{"type", "message_start"},
                             {"message", QJsonObject{{"id", "msg_01E2eRecordedAnswer"},
                                                     {"type", "message"},
                                                     {"role", "assistant"},
                                                     {"content", QJsonArray()},
                                                     {"model", model},
                                                     {"stop_reason", QJsonValue::Null},
                                                     {"usage", QJsonObject{{"input_tokens", 812}, {"output_tokens", 1}}}}}})
           + event("content_block_start", QJsonObject{{"type", "content_block_start"},
                                                      {"index", 0},
                                                      {"content_block", QJsonObject{{"type", "text"}, {"text", ""}}}})
           + event("ping", QJsonObject{{"type", "ping"}});
}

// The end in its required order: the block stops, the message gets its stop reason, the message
// stops. Streams that break or hang never send it, which is how a reader can tell them from a
// finished answer.
QByteArray closing()
{
    return event("content_block_stop", QJsonObject{{"type", "content_block_stop"}, {"index", 0}})
           + event("message_delta", QJsonObject{{"type", "message_delta"},
                                                {"delta", QJsonObject{{"stop_reason", "end_turn"}, {"stop_sequence", QJsonValue::Null}}},
                                                {"usage", QJsonObject{{"output_tokens", 118}}}})
           + event("message_stop", QJsonObject{{"type", "message_stop"}});
}

} // namespace

FakeAnthropic::FakeAnthropic(QObject *parent)
    : QObject(parent)
{
    m_http.setHandler(kMessagesPath, [this](const FakeHttpServer::Request &request) { return respond(request); });
}

bool FakeAnthropic::listen()
{
    return m_http.listen();
}

QUrl FakeAnthropic::baseUrl() const
{
    return m_http.url(QStringLiteral("/"));
}

// The cuts fall in awkward places on purpose of the stream: the code block opens in the fifth
// piece and closes in the seventh, and the topics tag is split as "[[top" and "ics:". A reader
// that looks at pieces one by one would miss both.
QStringList FakeAnthropic::answerPieces()
{
    return {
        QStringLiteral("**Entropy** counts how many ways"),
        QStringLiteral(" a system's parts can be arranged without changing what you see.\n\n"),
        QStringLiteral("- Left alone, a system drifts toward the *most likely* arrangement.\n"),
        QStringLiteral("- That is why heat spreads out and never gathers by itself.\n\n"),
        QStringLiteral("A tiny simulation:\n\n```python\nimport random\n"),
        QStringLiteral("left = 100\nfor _ in range(1000):\n    left += random.choice([-1, 1]) if 0 < left < 200 else 0\n"),
        QStringLiteral("print(left)\n```\n\nThe count wanders toward an even split — the "),
        QStringLiteral("`second law` in miniature.\n[[top"),
        QStringLiteral("ics: Thermodynamics, Entropy]]"),
    };
}

// With 26 pieces against the nine of answerPieces, the same pause keeps this answer running
// longer. Its topics tag is split as well, inside the word Thermodynamics.
QStringList FakeAnthropic::longAnswerPieces()
{
    // Short enough to stay inside the balloon's answer area, so every piece shows.
    return {
        QStringLiteral("**Entropy**"), QStringLiteral(" counts"), QStringLiteral(" the ways"), QStringLiteral(" parts"),
        QStringLiteral(" can be"), QStringLiteral(" arranged."), QStringLiteral("\n\n- Heat spreads"),
        QStringLiteral(" out by itself."), QStringLiteral("\n- Order costs"), QStringLiteral(" `work`."),
        QStringLiteral("\n\n```python\nleft = 100"), QStringLiteral("\nprint(left)"),
        QStringLiteral("\n```\n\nThe count"), QStringLiteral(" wanders"), QStringLiteral(" toward"), QStringLiteral(" an"),
        QStringLiteral(" even"), QStringLiteral(" split:"), QStringLiteral(" the"), QStringLiteral(" second"),
        QStringLiteral(" law"), QStringLiteral(" in"), QStringLiteral(" small."), QStringLiteral(" Done."),
        QStringLiteral("\n[[topics: Thermo"), QStringLiteral("dynamics]]"),
    };
}

QString FakeAnthropic::keptAnswer()
{
    // Joined first, then cut at the topics tag; the line break before the tag stays, so the text
    // ends in "miniature." and a newline. The tag must be present: without it indexOf gives -1 and
    // truncate would empty the text.
    QString text = answerPieces().join(QString());
    text.truncate(text.indexOf(QStringLiteral("[[")));
    return text;
}

QString FakeAnthropic::keptHalfAnswer()
{
    // Ends inside the code block, after "import random", with the fence still open. The topics tag
    // comes later, so there is nothing to cut off.
    return answerPieces().mid(0, kHalf).join(QString());
}

QStringList FakeAnthropic::topics()
{
    return {QStringLiteral("Thermodynamics"), QStringLiteral("Entropy")};
}

QString FakeAnthropic::taggedText(const FakeHttpServer::Request &request, const QString &tag)
{
    // Looks only at the last message, the user's newest turn. A body that is not JSON ends up as
    // an empty list and so as an empty result.
    const QJsonArray messages = QJsonDocument::fromJson(request.body).object().value("messages").toArray();
    if (messages.isEmpty())
        return {};
    const QString content = messages.last().toObject().value("content").toString();
    // The tags must stand on lines of their own: "<a>\nx\n</a>" gives "x". The dot also matches
    // line breaks, so the text may span lines, and being greedy it runs to the last closing tag.
    // The tag goes into the pattern as it is, so it must hold no regular expression characters.
    const QRegularExpression pattern(QStringLiteral("<%1>\\n(.*)\\n</%1>").arg(tag),
                                     QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(content);
    return match.hasMatch() ? match.captured(1) : QString();
}

QList<FakeHttpServer::Request> FakeAnthropic::requests() const
{
    return m_http.requests(kMessagesPath).mid(m_forgotten);
}

void FakeAnthropic::clear()
{
    m_problems.clear();
    m_mode = Mode::Answer;
    m_pauseMs = 40;
    m_pieces.clear();
    // The server's list of requests is not emptied; its length is remembered instead. After three
    // requests this is 3, and requests() starts with the fourth.
    m_forgotten = m_http.requests(kMessagesPath).size();
}

// Gathers every problem it finds instead of stopping at the first, so one failed run tells the
// whole story.
QStringList FakeAnthropic::check(const FakeHttpServer::Request &request) const
{
    QStringList problems;
    auto expectHeader = [&](const QByteArray &name, const QByteArray &value) {
        if (request.header(name) != value)
            problems << QStringLiteral("header %1 is \"%2\"").arg(name, request.header(name));
    };
    if (request.method != "POST")
        problems << QStringLiteral("method %1").arg(request.method);
    // Headers are compared in full, so a charset added to the content type counts as a problem.
    expectHeader("content-type", "application/json");
    expectHeader("x-api-key", kApiKey);
    expectHeader("anthropic-version", "2026-10-21");
    expectHeader("anthropic-beta", "server-side-fallback-2026-07-01");
    if (request.hasHeader("authorization"))
        problems << QStringLiteral("an Authorization header was sent");

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    const QJsonObject body = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        problems << QStringLiteral("the body is not a JSON object");
        // Without an object each check below would only report another missing field, so the list
        // ends here.
        return problems;
    }
    if (!body.value("model").isString() || body.value("model").toString().isEmpty())
        problems << QStringLiteral("no model");
    // toInt gives 0 for a missing key or a value that is no number, so those fail along with zero
    // and negative limits.
    if (body.value("max_tokens").toInt() <= 0)
        problems << QStringLiteral("no max_tokens");
    // Only the Boolean true passes, not the text "true" or the number 1.
    if (body.value("stream") != QJsonValue(true))
        problems << QStringLiteral("stream is not true");
    // The prompt has to be a plain string: toString gives an empty text for a list of blocks.
    if (body.value("system").toString().trimmed().isEmpty())
        problems << QStringLiteral("no system prompt");
    const QJsonArray messages = body.value("messages").toArray();
    if (messages.isEmpty())
        problems << QStringLiteral("no messages");
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QJsonObject message = messages.at(i).toObject();
        const QString role = message.value("role").toString();
        // Turns alternate, starting and ending with the user.
        const QString expected = i % 2 == 0 ? QStringLiteral("user") : QStringLiteral("assistant");
        if (role != expected)
            problems << QStringLiteral("message %1 has role %2").arg(i).arg(role);
        if (!message.value("content").isString() || message.value("content").toString().isEmpty())
            problems << QStringLiteral("message %1 has no text").arg(i);
    }
    // Roles alternate from the user at 0, so an even count ends with the assistant: of two
    // messages, the last is number 1. An empty list was reported above.
    if (!messages.isEmpty() && messages.size() % 2 == 0)
        problems << QStringLiteral("the last message is not the user's");
    return problems;
}

FakeHttpServer::Response FakeAnthropic::respond(const FakeHttpServer::Request &request)
{
    const QStringList problems = check(request);
    // Checked before the mode, so a malformed request gets 400 even when the test asked for a 401,
    // and its problems stay listed until clear.
    if (!problems.isEmpty()) {
        m_problems << problems;
        return FakeHttpServer::Response::json(
            R"({"type":"error","error":{"type":"invalid_request_error","message":"the fake server refused the request"}})",
            400);
    }
    // The request has passed check and carries the expected key; the refusal comes from the mode
    // alone.
    if (m_mode == Mode::Unauthorized)
        return FakeHttpServer::Response::json(
            R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})", 401);

    const QString model = QJsonDocument::fromJson(request.body).object().value("model").toString();
    FakeHttpServer::Response response;
    response.withHeader("Content-Type", "text/event-stream").withHeader("request-id", "req_e2e");
    response.chunks.append({opening(model), 0});
    // Pieces set by the test win over the mode's own text. The mode still decides whether they are
    // sent to the end.
    const QStringList pieces = !m_pieces.isEmpty()              ? m_pieces
                               : m_mode == Mode::LongAnswer ? longAnswerPieces()
                                                            : answerPieces();
    // The modes left over send kHalf pieces and no closing events.
    const bool whole = m_mode == Mode::Answer || m_mode == Mode::LongAnswer;
    for (qsizetype i = 0; i < (whole ? pieces.size() : kHalf); ++i)
        response.chunks.append({textDelta(pieces.at(i)), m_pauseMs});
    if (whole) {
        response.chunks.append({closing(), m_pauseMs});
        response.ending = FakeHttpServer::Ending::Complete;
    } else {
        // A break cuts the connection in the middle of the stream, while any other unfinished mode
        // leaves it open and silent, so the reader gets neither an end nor an error from it.
        response.ending = m_mode == Mode::BreakMidAnswer ? FakeHttpServer::Ending::CloseAbruptly
                                                        : FakeHttpServer::Ending::StayOpen;
        response.closeDelayMs = 200;
    }
    return response;
}
