/*
 * Logs balloon calls as text in call order and models just enough state, one current balloon and
 * its fade, for code that asks about it. The log omits card ids; for show() they are in `shown`,
 * whose entries stay after a balloon closes.
 */
#pragma once

#include "app/services/BalloonService.h"

#include <QStringList>

// Records every call by name ("show", "closeAll", "unfade false", …) and keeps a
// current balloon the test can open and fade.
class FakeBalloonService final : public BalloonService
{
public:
    struct Shown
    {
        QUuid card;
        std::optional<QUuid> turn;
        std::optional<QRectF> anchor;
    };

    QStringList calls;
    QList<Shown> shown;
    bool current = false;
    bool faded = false;
    // Empty until applyCaptureHiding() is first called, which tells "never applied" from "applied
    // as false".
    std::optional<bool> captureHiding;
    int selectionPreparations = 0;

    void show(const QUuid &card, const std::optional<QUuid> &turn, const std::optional<QRectF> &anchor) override
    {
        calls << QStringLiteral("show");
        shown.append({card, turn, anchor});
        current = true;
        // A new balloon starts unfaded, even if the one before it was closed while faded.
        faded = false;
    }
    bool hasCurrent() const override { return current; }
    // Closing leaves `faded` set, so it counts only with an open balloon.
    bool isCurrentFaded() const override { return current && faded; }
    void closeCurrent() override
    {
        calls << QStringLiteral("closeCurrent");
        current = false;
    }
    // Logged without the ids, and the current balloon stays open.
    void forget(const QList<QUuid> &) override { calls << QStringLiteral("forget"); }
    // Counted apart from `calls`, so its order among the logged calls is not recorded.
    void prepareForSelection() override { ++selectionPreparations; }
    void closeAll() override
    {
        calls << QStringLiteral("closeAll");
        current = false;
    }
    void clickedElsewhere() override { calls << QStringLiteral("clickedElsewhere"); }
    void toggle() override { calls << QStringLiteral("toggle"); }
    void scroll(int direction) override { calls << QStringLiteral("scroll %1").arg(direction); }
    void unfade(bool peek) override
    {
        calls << (peek ? QStringLiteral("unfade true") : QStringLiteral("unfade false"));
        // Clears the fade for either value of `peek`; the log alone keeps the difference.
        faded = false;
    }
    void openAsWindow(const QUuid &) override { calls << QStringLiteral("openAsWindow"); }
    void applyCaptureHiding(bool hidden) override
    {
        calls << (hidden ? QStringLiteral("hide from capture") : QStringLiteral("show to capture"));
        captureHiding = hidden;
    }
};
