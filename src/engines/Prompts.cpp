/*
 * Builds the English instruction texts for the model and turns a card into the messages of a
 * request. The section functions each return one block of instructions, chosen by mode, style,
 * language or the reader's notes. messages() walks the turns of a card up to the one being
 * answered, wording the first with selectionMessage() and later ones through laterTurnMessage(),
 * which reuses newSelectionMessage() and actionSection(). animationMessage() packs the selection
 * and a given explanation into one text instead. The functions keep no state between calls, so
 * each result depends on the arguments and the callout labels alone.
 */
#include "engines/Prompts.h"

#include "engines/CalloutLabels.h"
#include "platform/TextUnits.h"

#include <QLatin1StringView>

namespace Prompts {

namespace {

// A setting value that stands for "follow the selection" and is not the name of a language. Code
// that puts the reply language into a sentence must test for it first, as languageSection() does
// in both of its branches.
const QString kSameAsSelection = QStringLiteral("Same as selection");

// The instruction for the Translate mode. It also covers a selection that is already in the target
// language, where a plain translation request would have nothing to do.
QString translateSection(const QString &target)
{
    // The trailing space matters, because one of the two fallback sentences below is appended
    // directly.
    QString text = QStringLiteral("Translate the selection into ") + target
        + QStringLiteral(". Give the translation first, on its own. Add a short note only where an idiom, an "
                         "ambiguity or the tone would otherwise be lost. ");
    // For other targets the fallback is a translation into English: "German" gives "If the
    // selection is already in German, translate it into English instead." With English as the
    // target that would lead nowhere, so a simpler rewrite is asked for. The comparison is exact,
    // including case.
    if (target == QLatin1StringView("English")) {
        text += QStringLiteral(
            "If the selection is already in English, rewrite it in plain, simple English instead, and end with "
            "one short line saying another language can be chosen under Translate into in Settings.");
    } else {
        text += QStringLiteral("If the selection is already in ") + target
            + QStringLiteral(", translate it into English instead.");
    }
    return text;
}

// The layout text for the Adhd style. Only the lead-in, which depends on the mode, and the two
// callout labels, which depend on the language, vary; the numbered layout itself stays the same
// for every request, as the text promises the reader. The Translate lead-in puts the translation
// ahead of the layout, in line with translateSection(), which also wants it first and on its own.
QString adhdSection(BrindMode mode, const QString &language)
{
    return QStringLiteral(
               "The reader has ADHD. A block of text loses them, and so does having to hunt for the point, so "
               "write for a glance. Use the same layout every time, because a layout they already know is one "
               "less thing to work out. ")
        + (mode == BrindMode(BrindMode::Translate)
               ? QStringLiteral("Start with the translation on its own. Lay out anything you add after it this way:")
               : QStringLiteral("Lay out every reply this way:"))
        + QStringLiteral(
            "\n\n1. The answer in one short sentence, in bold. Nothing before it.\n2. Two to four bullets. Each "
            "opens with its key word or phrase in bold and holds one idea in one short sentence, so that reading "
            "only the bold words still gives the gist.\n3. When something has to be done, numbered steps instead "
            "of bullets: one action each, starting with a verb.\n4. When an example would make it click, one "
            "concrete example under the bold label **Example**. A code example goes in a code block, cut down to "
            "the lines that matter. Leave the example out when the steps already show the same thing.\n5. One "
            "closing line that starts with the bold label **")
        + CalloutLabels::label(QStringLiteral("Remember"), language)
        + QStringLiteral(":** and gives the single thing worth keeping. Use **")
        + CalloutLabels::label(QStringLiteral("Next step"), language)
        + QStringLiteral(
            ":** instead when there is something to do.\n\nKeep sentences under about fifteen words and leave a "
            "blank line between the parts. Leave out anything that is not needed to understand the point: "
            "background, caveats that rarely apply, asides in brackets, nested lists, and menus of alternatives. "
            "Where there is a choice, pick the one that fits and say why in a few words. Skip greetings, "
            "restating the selection, and closing offers of more help. Stop when the point is made; they can ask "
            "a follow-up if they want more.");
}

// An earlier answer as the model sees it again: each animation block becomes
// one sentence (an unclosed block is cut with everything after it).
QString withoutAnimations(QString answer)
{
    // The search looks for this text anywhere in the answer, not only at the start of a line.
    const QLatin1StringView opening("```motion");
    // The line feed is part of the closing mark, so three backticks in the middle of a line inside
    // the block do not end it.
    const QLatin1StringView closing("\n```");
    // Each round removes one opening mark and the inserted sentence contains none, so searching
    // again from the start always comes to an end.
    for (qsizetype start = answer.indexOf(opening); start >= 0; start = answer.indexOf(opening)) {
        const qsizetype close = answer.indexOf(closing, start + opening.size());
        // Cutting here can leave nothing at all when the answer began with the block; messages()
        // then treats the turn as having no answer.
        if (close < 0) {
            answer.truncate(start);
            break;
        }
        // The length covers both marks. In "Hi\n```motion\nx\n```\nBye" start is 3 and close is
        // 14, so 14 + 4 - 3 = 15 characters go and the line feed before "Bye" stays.
        answer.replace(start, close + closing.size() - start, QStringLiteral("(An animation was shown here.)"));
    }
    return TextUnits::trimWhitespace(answer);
}

// The user's side of a turn after the first. The order of the tests is a priority: a question wins
// over an animation request, and a turn with neither is a repeat of the selection in that turn's
// own mode.
QString laterTurnMessage(const Turn &turn, const QString &translateTo)
{
    if (turn.question) {
        // A marked question is text the user highlighted rather than typed, so it is framed as a
        // new selection; an absent flag counts as typed.
        if (turn.marked.value_or(false))
            return newSelectionMessage(*turn.question, turn.markedIn);
        return *turn.question;
    }
    if (turn.animate.value_or(false)) {
        return QStringLiteral("Show me the same idea as an animation. In two or three sentences, say what it "
                              "shows; the animation itself is drawn right after your reply.");
    }
    // The action text follows the colon directly. translateTo has an effect here only when the
    // turn's mode is Translate.
    return QStringLiteral("Take another pass at the same selection. This time: ")
        + actionSection(turn.mode, translateTo);
}

} // namespace

// What the model should do with the selection. laterTurnMessage() embeds the same text after "This
// time: ", so each entry has to read well both alone and behind that lead-in. translateTo is used
// by Translate alone.
QString actionSection(BrindMode mode, const QString &translateTo)
{
    switch (mode) {
    case BrindMode::Auto:
        return QStringLiteral(
            "Decide what fits. If the selection is a question, a quiz item or a problem to solve, answer it: the "
            "answer first, then the reasoning in brief. If it is code, say what it does and point out anything "
            "that looks wrong. If it is an error message or a log, say what caused it and how to fix it. If it "
            "is a word, a name, an acronym or a passage, explain it in plain language, using the app it came "
            "from as a hint to the context. If it is written in a language other than the one you reply in, "
            "translate it first and then explain whatever still needs explaining.");
    case BrindMode::Explain:
        return QStringLiteral(
            "Explain the selection: what it means, why it matters, and the background needed to follow it. If it "
            "happens to be a question, answer it as part of the explanation.");
    case BrindMode::Answer:
        return QStringLiteral(
            "Treat the selection as a question or a task and give the answer directly, with only as much working "
            "as someone needs to trust it. For multiple choice, name the right option first.");
    case BrindMode::Simplify:
        return QStringLiteral(
            "Explain the selection the way you would to a bright twelve-year-old: everyday words, one concrete "
            "example or analogy, and no term left undefined.");
    case BrindMode::Summarize:
        return QStringLiteral(
            "Summarize the selection: the main point in one sentence, then the few details that matter.");
    case BrindMode::Translate:
        return translateSection(translateTo);
    }
    // Reached only by a value outside the cases above. With no default label in the switch, a
    // compiler can warn when a new mode is left out.
    return {};
}

// How the reply should look. The mode matters only to Adhd, and the language only to the styles
// with a callout label: Plain, Steps, Tutor, Adhd and Dyslexia.
QString styleSection(AnswerStyle style, BrindMode mode, const QString &language)
{
    // Takes the English label and asks CalloutLabels for the one in the given language. The texts
    // below supply the bold marks and the colon around it, so a label should bring neither.
    const auto label = [&language](const char *english) {
        return CalloutLabels::label(QString::fromLatin1(english), language);
    };
    switch (style) {
    case AnswerStyle::Standard:
        return QStringLiteral(
            "What they see is a narrow card, about 45 characters wide, read at a glance while their attention is "
            "still on what they were reading. The first line should already be the answer or the heart of the "
            "explanation; what follows is supporting detail they can keep reading or ignore. Skip greetings, "
            "restating the selection, and closing offers of more help. A few short paragraphs or a short list is "
            "usually right. Go longer only when the selection needs it, such as a long function or a dense "
            "passage.");
    case AnswerStyle::Brief:
        return QStringLiteral(
            "What they see is a narrow card, read at a glance. They want the gist and nothing else: reply in one "
            "or two sentences, forty words at most, with no heading, no list and no example. A translation is "
            "the translation alone. For code, one sentence saying what it does. If something they must know does "
            "not fit, such as a mistake in the selection, add one more sentence for it. Skip greetings, "
            "restating the selection, and closing offers of more help.");
    case AnswerStyle::Plain:
        return QStringLiteral(
                   "What they see is a narrow card, about 45 characters wide, read at a glance. The reader is new "
                   "to this subject, so write the way you would explain it across a table to a curious friend. Use "
                   "everyday words; when a technical term cannot be avoided, say what it means in the same "
                   "sentence. The first line is the answer in plain words. Then give one comparison to something "
                   "from daily life on a line that starts with the bold label **")
            + label("Like this")
            + QStringLiteral(
                ":**, and say where the comparison stops fitting if that matters. Keep to short sentences and short "
                "paragraphs, with no nested lists. Skip greetings, restating the selection, and closing offers of "
                "more help.");
    // The way out for a selection that is not a process is needed because the list otherwise has
    // to hold at least three items, which a single word cannot fill.
    case AnswerStyle::Steps:
        return QStringLiteral(
                   "What they see is a narrow card, about 45 characters wide, read at a glance. Lay the reply out "
                   "as steps. Open with one bold sentence saying where the steps lead. Then a numbered list of "
                   "three to seven items: one action or one idea each, in the order it happens, each a single "
                   "short sentence that starts with its key word or verb. For code or a calculation, walk through "
                   "it stage by stage and give the values at each stage where that helps. Close with one line "
                   "that starts with the bold label **")
            + label("Result")
            + QStringLiteral(
                ":** and states the outcome. When the selection is not a process at all, such as a single word or a "
                "name, give a short direct answer and leave the list out. Skip greetings, restating the selection, "
                "and closing offers of more help.");
    case AnswerStyle::Expert:
        return QStringLiteral(
            "What they see is a narrow card, about 45 characters wide, read at a glance. The reader works in "
            "this field. Do not define standard terms or explain basics; use the field's own vocabulary and "
            "notation. Lead with the precise answer, then give what an expert would want next: the mechanism, "
            "the assumptions it rests on, edge cases, complexity or orders of magnitude, and where the selection "
            "is wrong, dated or contested. Be compact: dense short paragraphs or a tight list, with no analogies "
            "and no motivation. Name the standard, paper or version when it matters and you are sure of it, and "
            "say so when you are not sure. Skip greetings, restating the selection, and closing offers of more "
            "help.");
    // The closing question is left unanswered on purpose: messages() sends this reply back with
    // the follow-up, so the model can see its own question and judge what the user answered.
    case AnswerStyle::Tutor:
        return QStringLiteral(
                   "What they see is a narrow card, about 45 characters wide, read at a glance. The reader is "
                   "studying this and wants to be able to explain it themselves afterwards. Open with the answer "
                   "or the core idea in one bold sentence. Then explain it in a few short paragraphs or bullets, "
                   "building from what they most likely know to what is new, with one worked example when it "
                   "would make the idea click. Close with one line that starts with the bold label **")
            + label("Check yourself")
            + QStringLiteral(
                ":** and asks a single question whose answer needs the idea just explained rather than a fact to "
                "recall. Do not answer it. When they reply to that question in a follow-up, say whether they have "
                "it, correct what is off, and only then go further. Skip greetings, restating the selection, and "
                "closing offers of more help.");
    // The one style whose text changes with the mode, and the one with two callout labels, so it
    // is built in its own function.
    case AnswerStyle::Adhd:
        return adhdSection(mode, language);
    case AnswerStyle::Dyslexia:
        return QStringLiteral(
                   "The reader has dyslexia. Dense text and long sentences cost them effort, so make the reply "
                   "easy to move through. Lay out every reply this way: the answer first, in one short bold "
                   "sentence. Then one idea per line or bullet, each a plain sentence of twelve words or fewer. "
                   "Use common words; when a long or unusual word is needed, use it once and say what it means. "
                   "Write numbers as digits. Use no abbreviation without its meaning, no italics, no brackets, no "
                   "nested lists, and no sentence that needs reading twice. Leave a blank line between the parts. "
                   "Close with one line that starts with the bold label **")
            + label("In short")
            + QStringLiteral(
                ":** and gives the point again in different words. Skip greetings, restating the selection, and "
                "closing offers of more help.");
    }
    return {};
}

// Which language the model writes in. For Translate, actionSection() already fixes the language of
// the translation, so this section governs only the notes around it.
QString languageSection(BrindMode mode, const QString &replyLanguage)
{
    if (mode == BrindMode(BrindMode::Translate)) {
        // Notes need a real language name, so the "Same as selection" setting becomes English
        // here; otherwise the sentence would read "Write any notes in Same as selection."
        return QStringLiteral("Write any notes in ")
            + (replyLanguage == kSameAsSelection ? QStringLiteral("English") : replyLanguage) + QLatin1Char('.');
    }
    // No name can be given here, so the model is told to go by the selection itself. Both this
    // text and the one below let a follow-up in another language override the setting.
    if (replyLanguage == kSameAsSelection) {
        return QStringLiteral("Reply in the language the selection is written in. If the user asks a follow-up in "
                              "another language, switch to that.");
    }
    return QStringLiteral("Reply in ") + replyLanguage
        + QStringLiteral(". If the user asks a follow-up in another language, switch to that.");
}

// Wraps the reader's notes in a numbered list, so notes "a" and "b" become "1. a" and "2. b" on
// separate lines. The text speaks of "the layout described above", so it has to be placed after
// the style section in the prompt. An empty list still gives the full introduction around an empty
// block.
QString standingNoteSection(const QStringList &notes)
{
    QStringList lines;
    lines.reserve(notes.size());
    for (qsizetype i = 0; i < notes.size(); ++i)
        lines.append(QString::number(i + 1) + QStringLiteral(". ") + notes.at(i));
    return QStringLiteral("The reader has told you what they are working on and how they want answers. This holds "
                          "for every selection until they say otherwise. Where it and the layout described above "
                          "disagree, what they told you wins.\n\n<told>\n")
        + lines.join(QLatin1Char('\n')) + QStringLiteral("\n</told>");
}

// The opening user message of a card. Both messages() and animationMessage() use it, so a change
// in wording reaches ordinary answers and animations alike.
QString selectionMessage(const Card &card)
{
    // Typed text is tagged as a question and carries no source line, since it was not highlighted
    // in an app.
    if (card.source.kind.isPhoneOrTyped()) {
        return QStringLiteral("The user typed this instead of highlighting it:\n\n<question>\n") + card.snippet
            + QStringLiteral("\n</question>");
    }
    // The remaining kinds are "selection", "hotkey" and "clipboard": their raw text is the word.
    return QStringLiteral("<source app=\"") + card.source.appName + QStringLiteral("\" via=\"")
        + card.source.kind.rawValue() + QStringLiteral("\"/>\n<selection>\n") + card.snippet
        + QStringLiteral("\n</selection>");
}

// Frames a later highlight as a request of its own, so that the model does not read it as a remark
// on the previous answer. The app is named only when it is known.
QString newSelectionMessage(const QString &text, const std::optional<QString> &app)
{
    QString message = QStringLiteral("They have now highlighted something else");
    if (app)
        message += QStringLiteral(" in ") + *app;
    // The leading full stop ends the sentence begun above, with or without an app name, so neither
    // of the earlier parts may end in one.
    return message
        + QStringLiteral(". It is a new request in the same sitting: answer it in full, in the usual layout, and "
                         "connect it to what came before only where that helps.\n\n<selection>\n")
        + text + QStringLiteral("\n</selection>");
}

// The conversation up to and including the turn at index through, oldest first. User and assistant
// messages strictly alternate, and the list starts and ends with a user message. through should be
// the index of an existing turn; with any other value all turns are walked and the last message
// holds whatever requests are still waiting, possibly none.
QList<EngineMessage> messages(const Card &card, qsizetype through, const QString &translateTo)
{
    const QString paragraphBreak = QStringLiteral("\n\n");
    QList<EngineMessage> result;
    // Requests that have no answer yet. With turn 0 done, turn 1 failed and through at 2, the
    // result is the selection, the answer to turn 0, and one user message joining the requests of
    // turns 1 and 2.
    QStringList pending;
    for (qsizetype index = 0; index < card.turns.size(); ++index) {
        const Turn &turn = card.turns.at(index);
        // The first turn is worded from the card's snippet and source; its own question and mode
        // are not looked at here.
        pending.append(index == 0 ? selectionMessage(card) : laterTurnMessage(turn, translateTo));
        // Must come before the state check: the turn being answered may already hold a finished
        // answer, and that one must not be sent.
        if (index == through)
            break;
        // Only a finished answer is part of the conversation; the request of a
        // turn that failed, stopped or still runs joins the next user message.
        if (turn.state != TurnState(TurnState::Done))
            continue;
        const QString answer = withoutAnimations(turn.answer);
        // A finished answer can become empty once its animations and outer whitespace are gone.
        // Its request then stays in pending, so no blank assistant message is sent and two user
        // messages never follow each other.
        if (answer.isEmpty())
            continue;
        result.append({QStringLiteral("user"), pending.join(paragraphBreak)});
        result.append({QStringLiteral("assistant"), answer});
        // These requests now have their answer; keeping them would repeat them in the next user
        // message.
        pending.clear();
    }
    // Holds the request of the turn at through as its last part, after any unanswered ones before
    // it.
    result.append({QStringLiteral("user"), pending.join(paragraphBreak)});
    return result;
}

// A single self-contained text for the animation request. It does not read the card's turns, so
// the question and explanation to draw must be passed in; the explanation is inserted as given,
// without going through withoutAnimations().
QString animationMessage(const Card &card, const std::optional<QString> &question, const QString &explanation)
{
    QStringList parts{selectionMessage(card)};
    // Left out altogether when there is no question, rather than sent as an empty block.
    if (question)
        parts.append(QStringLiteral("<follow_up_question>\n") + *question + QStringLiteral("\n</follow_up_question>"));
    parts.append(QStringLiteral("<explanation>\n") + explanation + QStringLiteral("\n</explanation>"));
    // The command comes last, after all the material it refers to.
    parts.append(QStringLiteral("Draw the animation."));
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace Prompts
