#pragma once

#include "core/StrictJson.h"
#include "history/AnswerStyle.h"
#include "history/BrindMode.h"
#include "history/SendTrigger.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A mode: a named set of nine settings switched at once. Five are built in;
// the user saves further ones. Stored as a JSON object whose keys are the field
// names, every key required.
struct Preset
{
    struct Values
    {
        // Answers appear in a balloon here (off: only on the linked companions).
        bool balloon = true;
        bool menuBarIcon = true;
        SendTrigger sendTrigger;
        // Every selection starts a new chat (off: one running chat).
        bool chatPerSelection = true;
        AnswerStyle style;
        BrindMode action;
        // "quick", "balanced" or "deep", kept as the text that was stored: an
        // unknown text still decodes, adds nothing to the summary and applies as quick.
        QString depth = QStringLiteral("quick");
        bool motion = true;
        bool memory = true;

        bool operator==(const Values &) const = default;

        // One localized line of four to nine phrases joined by " · ".
        QString summary() const;

        QJsonObject toJson() const;
        static Values fromJson(const StrictJson::Value &value);
    };

    QString id;
    QString name;
    // Icon name; a mode the user saves gets "slider.horizontal.3".
    QString symbol;
    // One sentence; empty for a mode the user saved.
    QString blurb;
    Values values;

    bool operator==(const Preset &) const = default;

    // The five built-in modes, in order: balloon, silent, study, ondemand, presenting.
    static const QList<Preset> &builtIn();
    // The built-in mode with exactly this id (case-sensitive), or none.
    std::optional<Preset> builtInVersion() const;
    // Built in by its id alone, whatever its other fields hold.
    bool isBuiltIn() const;

    // Built-in names are localized; a user's name is shown as typed.
    QString displayName() const;
    // The localized built-in description, a user's own one verbatim, else "Your own mode.".
    QString displayBlurb() const;

    QJsonObject toJson() const;
    // Reads within a document; a failure is left in the value's context.
    static Preset fromJson(const StrictJson::Value &value);
    // Reads one mode on its own; none (and the reason in `error`) when it fails.
    static std::optional<Preset> fromJson(const QJsonValue &json, StrictJson::Error *error = nullptr);
};
