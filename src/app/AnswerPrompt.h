#pragma once

#include "history/AnswerStyle.h"
#include "history/BrindMode.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

struct Card;

// The whole system prompt of one answer, assembled from fixed paragraphs, the
// section texts of Prompts, the settings of the moment, the reader's notes and
// instructions, related earlier answers and the topic names in use. Pure: the
// controller works out the inputs, this only puts them into words.
class AnswerPrompt
{
public:
    struct Inputs
    {
        BrindMode mode;
        QString translateTo;
        QString replyLanguage;
        AnswerStyle style;
        // 0 no animation, 1 the model may ask for one, 2 one is drawn in any case.
        int motionKind = 0;
        // Lines of related earlier answers (memoryLine), at most three.
        QStringList memoryLines;
        QStringList standingNotes;
        // The reader typed the latest message: the model may keep or drop notes.
        bool typed = false;
        QString ownInstructions;
        QStringList topicNames;
    };

    // The reader's own instructions are cut to this many characters.
    static constexpr qsizetype ownInstructionsLimit = 800;
    // An earlier selection is quoted with at most this many characters.
    static constexpr qsizetype memorySnippetLimit = 120;

    static QString system(const Inputs &inputs);

    // "- two days ago, in Firefox: \"…\". gist" for a related earlier card.
    static QString memoryLine(const Card &card, const QDateTime &now);

    // How long ago `then` was, in full words ("2 days ago", "in 3 hours", "now").
    static QString relativeTime(const QDateTime &then, const QDateTime &now);
};
