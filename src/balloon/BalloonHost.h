#pragma once

#include "core/SettingsEnums.h"
#include "history/BrindMode.h"

#include <QString>
#include <QVariant>
#include <QUuid>

#include <functional>
#include <optional>

class OwnClipboard;

// What the balloon's view reads of the controller and asks of it. Main thread
// only. Every member may be left empty: a missing reading gives its default
// below, a missing action does nothing, so a balloon works before everything
// around it is connected.
struct BalloonHost
{
    // --- Settings, read when a balloon draws or a pill is clicked (not observed).

    // Answers appear in balloons on this computer (default true).
    std::function<bool()> showAnswers;
    // What a press in another application does to the balloon (default fade).
    std::function<AppSettings::ClickElsewhere()> clickElsewhere;
    // A stored setting by key (the balloon's tuning numbers); none when not set.
    std::function<std::optional<QVariant>(const QString &key)> storedSetting;

    // The user's scale for answer text (1.0 is normal).
    std::function<double()> textScaleSetting;
    // The chosen answer source draws no animations (the OpenAI kinds).
    std::function<bool()> openAIKind;
    // Animations are switched on and the answer source can draw them.
    std::function<bool()> motionAvailable;
    // Why the chosen answer source cannot answer now; none when it can.
    std::function<std::optional<QString>()> engineProblem;

    // --- Actions on the controller.

    // Stops the card's waiting and streaming answers.
    std::function<void(const QUuid &card)> stop;
    // Asks again inside the card, without a question: Simpler, Animate, Translate.
    std::function<void(const QUuid &card, BrindMode mode, bool motion, bool animate)> continueCard;
    // A typed follow-up question (already trimmed, never empty).
    std::function<void(const QUuid &card, const QString &question)> followUp;
    // Try again on a failed turn.
    std::function<void(const QUuid &card, const QUuid &turn)> askAgain;

    // --- Other windows.

    // Opens the Settings window on its Answers page.
    std::function<void()> openAnswerSettings;
    // Opens the history window on a card, or filtered to a topic key.
    std::function<void(const std::optional<QUuid> &card, const std::optional<QString> &topic)> showHistory;
    // Opens an earlier card in an answer window of its own (the balloons set this).
    std::function<void(const QUuid &card)> openAsWindow;

    // Where Copy writes, as the program's own write; none leaves Copy without effect.
    OwnClipboard *clipboard = nullptr;

    bool readShowAnswers() const { return !showAnswers || showAnswers(); }
    AppSettings::ClickElsewhere readClickElsewhere() const
    {
        return clickElsewhere ? clickElsewhere() : AppSettings::ClickElsewhere(AppSettings::ClickElsewhere::Fade);
    }
    std::optional<QVariant> readStoredSetting(const QString &key) const
    {
        return storedSetting ? storedSetting(key) : std::nullopt;
    }
    double readTextScale() const { return textScaleSetting ? textScaleSetting() : 1.0; }
    bool readOpenAIKind() const { return openAIKind && openAIKind(); }
    bool readMotionAvailable() const { return motionAvailable && motionAvailable(); }
    std::optional<QString> readEngineProblem() const { return engineProblem ? engineProblem() : std::nullopt; }
};
