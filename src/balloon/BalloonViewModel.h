#pragma once

#include "balloon/BalloonState.h"
#include "history/Card.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class MemoryIndex;

// What the balloon's view shows for a card, as pure functions of the card, the
// balloon's state and the settings read at the time. The widgets in ui/ draw
// what these say; tests check the rules here without drawing anything.
namespace BalloonViewModel {

// --- The view as a whole.

// Position of the turn the balloon starts at; 0 without a card, without
// fromTurn, or when no turn has that id.
int firstShownTurnIndex(const std::optional<Card> &card, const std::optional<QUuid> &fromTurn);
// The factor of answer text: 0.8 of the setting in a balloon, 0.9 in a window.
double textScale(BalloonMode mode, double setting);
// The most earlier answers the header counts.
inline constexpr int connectionLimit = 9;
// The count on the header's connected-answers button, none when the button is
// hidden: no card, a busy card (the memory is not searched while an answer
// streams), or no connection.
std::optional<int> connectedCount(const std::optional<Card> &card, const QList<Card> &cards,
                                  const MemoryIndex &memory);

// --- Header.

// The symbol of the last turn's action; "sparkle" without a card or turns.
QString actionSymbol(const std::optional<Card> &card);
// The source application's name upper-cased; "BRINDLARK" without a card.
QString sourceLabel(const std::optional<Card> &card);
// The snippet on one line, for the bar.
QString barSnippet(const std::optional<Card> &card);
// The show-or-hide key in the program's chord notation; the bar names it as the
// desktop does (not localized).
inline constexpr char16_t barKeyHint[] = u"⌃⌥B";

struct HeaderButtonSpec
{
    QString symbol;
    QString help;
    bool active = false;

    friend bool operator==(const HeaderButtonSpec &, const HeaderButtonSpec &) = default;
};
HeaderButtonSpec pinButton(BalloonMode mode);
HeaderButtonSpec expandButton(BalloonMode mode);
HeaderButtonSpec closeButton();

// --- The selected text at the top.

// False for text that came from the companion or was typed.
bool hasSnippetBlock(const Card &card);
// The quoted text: the question of the first shown turn when the balloon starts
// at a later turn that has one, else the card's snippet.
QString quotedSnippet(const Card &card, int firstShown);
// The lines shown; none means all.
std::optional<int> snippetLineLimit(BalloonMode mode, bool open);
// Font size of the quote in points.
double snippetPointSize(BalloonMode mode);
QString snippetTooltip(bool open);

// --- Footer.

enum class ActionRow { None, Stop, Pills };
ActionRow actionRow(const Card &card);

enum class Pill { Simpler, Animate, Translate, Copy };
// Animate only for answer sources that draw animations.
QList<Pill> pills(bool openAIKind);
QString pillTitle(Pill pill, bool copied);
QString pillSymbol(Pill pill, bool copied);

// The new turn a rerun pill asks for; settings are read at the click.
struct Rerun
{
    BrindMode mode;
    bool motion = false;
    bool animate = false;

    friend bool operator==(const Rerun &, const Rerun &) = default;
};
// None for Copy.
std::optional<Rerun> rerun(Pill pill, const Card &card, bool openAIKind, bool motionAvailable);
// The last turn's answer; empty without turns.
QString answerToCopy(const Card &card);

// The send button is enabled once something other than spaces and tabs is typed.
bool sendEnabled(const QString &typed);
// The question to send: trimmed of spaces, tabs and line breaks; none when nothing is left.
std::optional<QString> followUpToSend(const QString &typed);

// --- One turn.

enum class LeadIn { None, Quote, Bubble, Divider };
LeadIn leadIn(const Turn &turn, bool isFirst);
struct Label
{
    QString text;
    QString symbol;

    friend bool operator==(const Label &, const Label &) = default;
};
// The label over a rerun: "Animated" for an animation pass, else the action's done label.
Label dividerLabel(const Turn &turn);

enum class AnswerPart { None, Markdown, Thinking };
AnswerPart answerPart(const Turn &turn);

enum class Outcome { None, Notice, Stopped, Failure };
Outcome outcome(const Turn &turn);
// The sentence in a failure box.
QString failureText(const Turn &turn);
// The button of a failure box: Settings while the answer source has a problem.
enum class FailureAction { TryAgain, OpenSettings };
FailureAction failureAction(const std::optional<QString> &engineProblem);

// Every symbol name the balloon's views draw (the symbol table must know each).
QStringList symbolNames();

} // namespace BalloonViewModel
