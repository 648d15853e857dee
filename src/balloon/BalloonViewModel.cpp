/*
 * Derives what the balloon draws from a card, a turn or a mode: symbols, labels, limits and enum
 * choices. The functions keep nothing between calls, so a changed card or setting shows only when
 * the caller asks again. The two character tests feed one trimming helper, which decides both
 * whether typed text can be sent and what is sent. The pill functions share one enum: the row is
 * chosen first, then each pill's title, symbol and rerun. symbolNames() gathers names partly
 * through these same functions and partly from its own list, which has to follow the literals used
 * elsewhere.
 */
#include "balloon/BalloonViewModel.h"

#include "history/MemoryIndex.h"

#include <QCoreApplication>

namespace BalloonViewModel {

namespace {

// All texts here are looked up under the one context "Brindlark"; a text without a translation
// comes back as written.
QString tr(const char *text)
{
    return QCoreApplication::translate("Brindlark", text);
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Adds line breaks to the blanks: besides \n and \r, the Unicode line and paragraph separators,
// next line, vertical tab and form feed. Other spaces, such as the no-break space, do not count.
bool isSpaceTabOrBreak(QChar c)
{
    return isSpaceOrTab(c) || c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029)
        || c == QChar(0x85) || c == QChar(0x0B) || c == QChar(0x0C);
}

// Moves an index inward from each end while the predicate holds; inner characters stay. " a b "
// ends with start 1 and end 4, giving "a b".
template<typename Pred>
QString trimmed(const QString &text, Pred pred)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && pred(text.at(start)))
        ++start;
    // Stops at start, so text made only of trimmed characters gives an empty string instead of a
    // negative length.
    while (end > start && pred(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

// The result is also 0 for a card without turns, so it is no proof that a turn exists at that
// position.
int firstShownTurnIndex(const std::optional<Card> &card, const std::optional<QUuid> &fromTurn)
{
    if (!card || !fromTurn)
        return 0;
    for (qsizetype i = 0; i < card->turns.size(); ++i) {
        if (card->turns.at(i).id == *fromTurn)
            return int(i);
    }
    return 0;
}

double textScale(BalloonMode mode, double setting)
{
    return (mode == BalloonMode::Window ? 0.9 : 0.8) * setting;
}

std::optional<int> connectedCount(const std::optional<Card> &card, const QList<Card> &cards,
                                  const MemoryIndex &memory)
{
    if (!card || card->isBusy())
        return std::nullopt;
    // The limit goes into the search and is applied again to its result, so the header's number
    // stays at 9 or below whatever the search returns.
    const int count = std::min(int(memory.connections(*card, cards, connectionLimit).size()), connectionLimit);
    if (count < 1)
        return std::nullopt;
    return count;
}

QString actionSymbol(const std::optional<Card> &card)
{
    // last() needs a non-empty list, so the empty case has to leave here.
    if (!card || card->turns.isEmpty())
        return QStringLiteral("sparkle");
    return card->turns.last().mode.symbol();
}

QString sourceLabel(const std::optional<Card> &card)
{
    // The fallback is for a missing card only; a card whose application name is empty gives an
    // empty label.
    return (card ? card->source.appName : QStringLiteral("Brindlark")).toUpper();
}

QString barSnippet(const std::optional<Card> &card)
{
    if (!card)
        return {};
    // Works on a copy, so the card keeps its line breaks.
    QString line = card->snippet;
    line.replace(u'\n', u' ');
    return line;
}

// Only the pinned mode lights the button; a window still offers "Pin".
HeaderButtonSpec pinButton(BalloonMode mode)
{
    const bool pinned = mode == BalloonMode::Pinned;
    return {pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"),
            pinned ? tr("Unpin") : tr("Pin: keep this on screen"), pinned};
}

HeaderButtonSpec expandButton(BalloonMode mode)
{
    if (mode == BalloonMode::Window)
        return {QStringLiteral("arrow.down.right.and.arrow.up.left"), tr("Shrink to a pinned balloon"), false};
    return {QStringLiteral("arrow.up.left.and.arrow.down.right"), tr("Expand into a window"), false};
}

HeaderButtonSpec closeButton()
{
    return {QStringLiteral("xmark"), tr("Close (Esc)"), false};
}

bool hasSnippetBlock(const Card &card)
{
    return !card.source.kind.isPhoneOrTyped();
}

QString quotedSnippet(const Card &card, int firstShown)
{
    // The range is tested before at(), which must not get a bad index. Position 0 keeps the
    // snippet even when the first turn has a question.
    if (firstShown >= 1 && firstShown < card.turns.size()) {
        if (const auto &question = card.turns.at(firstShown).question)
            return *question;
    }
    return card.snippet;
}

std::optional<int> snippetLineLimit(BalloonMode mode, bool open)
{
    if (open || mode == BalloonMode::Window)
        return std::nullopt;
    return 2;
}

double snippetPointSize(BalloonMode mode)
{
    return mode == BalloonMode::Window ? 14.58 : 13.5;
}

QString snippetTooltip(bool open)
{
    return open ? tr("Show less") : tr("Show all of what you selected");
}

ActionRow actionRow(const Card &card)
{
    // Busy is tested first: while an answer streams, its text is already there, yet the row has to
    // offer Stop. Afterwards only the last turn counts, so a last turn without text gives no pills
    // even if earlier turns have answers.
    if (card.isBusy())
        return ActionRow::Stop;
    if (!card.turns.isEmpty() && !card.turns.last().answer.isEmpty())
        return ActionRow::Pills;
    return ActionRow::None;
}

QList<Pill> pills(bool openAIKind)
{
    if (openAIKind)
        return {Pill::Simpler, Pill::Translate, Pill::Copy};
    return {Pill::Simpler, Pill::Animate, Pill::Translate, Pill::Copy};
}

// The copied flag changes only the Copy pill. The switch has no default, so compilers can warn
// about a pill that was added but not handled.
QString pillTitle(Pill pill, bool copied)
{
    switch (pill) {
    case Pill::Simpler:
        return tr("Simpler");
    case Pill::Animate:
        return tr("Animate");
    case Pill::Translate:
        return tr("Translate");
    case Pill::Copy:
        return copied ? tr("Copied") : tr("Copy");
    }
    return {};
}

QString pillSymbol(Pill pill, bool copied)
{
    switch (pill) {
    case Pill::Simpler:
        return QStringLiteral("lightbulb");
    case Pill::Animate:
        return QStringLiteral("sparkles");
    case Pill::Translate:
        return QStringLiteral("character.bubble");
    case Pill::Copy:
        return copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
    }
    return {};
}

// Simplify and Translate bring their own mode, while Animate repeats the last turn's mode, or Auto
// when there is no turn yet.
std::optional<Rerun> rerun(Pill pill, const Card &card, bool openAIKind, bool motionAvailable)
{
    switch (pill) {
    case Pill::Simpler:
        return Rerun{BrindMode::Simplify, motionAvailable, false};
    case Pill::Animate: {
        const BrindMode mode = card.turns.isEmpty() ? BrindMode(BrindMode::Auto) : card.turns.last().mode;
        // With openAIKind false, motion and animate are both true whatever motionAvailable says.
        // With it true, animate is false and motion follows motionAvailable.
        return Rerun{mode, !openAIKind || motionAvailable, !openAIKind};
    }
    case Pill::Translate:
        return Rerun{BrindMode::Translate, motionAvailable, false};
    case Pill::Copy:
        break;
    }
    return std::nullopt;
}

QString answerToCopy(const Card &card)
{
    return card.turns.isEmpty() ? QString() : card.turns.last().answer;
}

// Line breaks count as content here but not in followUpToSend(), so a caller still has to handle
// none after an enabled button.
bool sendEnabled(const QString &typed)
{
    return !trimmed(typed, isSpaceOrTab).isEmpty();
}

std::optional<QString> followUpToSend(const QString &typed)
{
    QString question = trimmed(typed, isSpaceTabOrBreak);
    if (question.isEmpty())
        return std::nullopt;
    return question;
}

// The marked flag matters only together with a question, and an unset flag counts as false. An
// unmarked question gets its bubble even on the first turn; the other kinds show nothing there.
LeadIn leadIn(const Turn &turn, bool isFirst)
{
    const bool marked = turn.marked.value_or(false);
    if (turn.question) {
        if (marked)
            return isFirst ? LeadIn::None : LeadIn::Quote;
        return LeadIn::Bubble;
    }
    return isFirst ? LeadIn::None : LeadIn::Divider;
}

Label dividerLabel(const Turn &turn)
{
    if (turn.animate.value_or(false))
        return {tr("Animated"), QStringLiteral("sparkles")};
    return {turn.mode.doneLabel(), turn.mode.symbol()};
}

AnswerPart answerPart(const Turn &turn)
{
    // Text wins over state: a turn still streaming is drawn as Markdown from its first character,
    // and Thinking is left for a busy turn with no text.
    if (!turn.answer.isEmpty())
        return AnswerPart::Markdown;
    return turn.state.isBusy() ? AnswerPart::Thinking : AnswerPart::None;
}

Outcome outcome(const Turn &turn)
{
    switch (turn.state) {
    case TurnState::Done:
        // A finished turn can still carry an error; it is then shown as a notice, not as a
        // failure.
        return turn.error ? Outcome::Notice : Outcome::None;
    case TurnState::Stopped:
        return Outcome::Stopped;
    case TurnState::Failed:
        return Outcome::Failure;
    case TurnState::Waiting:
    case TurnState::Streaming:
        break;
    }
    return Outcome::None;
}

QString failureText(const Turn &turn)
{
    return turn.error ? *turn.error : tr("This answer failed.");
}

// An empty problem text counts as no problem and leads to TryAgain.
FailureAction failureAction(const std::optional<QString> &engineProblem)
{
    return engineProblem && !engineProblem->isEmpty() ? FailureAction::OpenSettings : FailureAction::TryAgain;
}

// Names from modes and pills are collected by calling the functions that choose them. The literals
// in the list, and the pills in the loop, have to be extended by hand when a new one is drawn.
QStringList symbolNames()
{
    QStringList names{QStringLiteral("sparkle"),
                      QStringLiteral("sparkles"),
                      QStringLiteral("pin"),
                      QStringLiteral("pin.fill"),
                      QStringLiteral("arrow.up.left.and.arrow.down.right"),
                      QStringLiteral("arrow.down.right.and.arrow.up.left"),
                      QStringLiteral("xmark"),
                      QStringLiteral("point.3.connected.trianglepath.dotted"),
                      QStringLiteral("exclamationmark.triangle.fill"),
                      QStringLiteral("stop.fill"),
                      QStringLiteral("arrow.up")};
    for (const BrindMode &mode : BrindMode::allCases())
        names << mode.symbol();
    for (const Pill pill : {Pill::Simpler, Pill::Animate, Pill::Translate, Pill::Copy})
        names << pillSymbol(pill, false) << pillSymbol(pill, true);
    // Needed because pillSymbol() gives the same name for both copied states except for Copy, and
    // "sparkles" is also in the list above.
    names.removeDuplicates();
    return names;
}

} // namespace BalloonViewModel
