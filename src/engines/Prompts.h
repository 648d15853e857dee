#pragma once

#include "engines/EngineMessage.h"
#include "engines/TopicFiling.h"
#include "history/AnswerStyle.h"
#include "history/BrindMode.h"
#include "history/Card.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The fixed texts every request to an answer engine is made of: the sections of
// the system prompt and the user messages of a card's conversation. The wording
// is the product: it is sent as it stands and never translated.
namespace Prompts {

// The paragraph that names the action asked for; `translateTo` is the target
// language of the translate action.
QString actionSection(BrindMode mode, const QString &translateTo);

// The paragraph that lays out the answer for a style. Callout labels come out
// in `language` (the reply language as stored) where the callout table has it.
QString styleSection(AnswerStyle style, BrindMode mode, const QString &language);

// The sentence on the language of the reply.
QString languageSection(BrindMode mode, const QString &replyLanguage);

// The block of the reader's standing notes, numbered from 1. Only for a
// non-empty list.
QString standingNoteSection(const QStringList &notes);

// The user text of a card's first turn: its selection, or what was typed.
QString selectionMessage(const Card &card);

// The user text of a selection added to a running chat.
QString newSelectionMessage(const QString &text, const std::optional<QString> &app);

// The conversation up to and including the turn `through`: user and assistant
// messages alternating, ending with that turn's user message. Turns that did
// not finish with an answer fold their request into the next user message.
QList<EngineMessage> messages(const Card &card, qsizetype through, const QString &translateTo);

// The user text that asks for the animation of an explanation.
QString animationMessage(const Card &card, const std::optional<QString> &question, const QString &explanation);

} // namespace Prompts
