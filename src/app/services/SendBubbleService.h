#pragma once

#include <QPointF>

#include <functional>

// The Send button shown beside a selection while it waits for a click.
class SendBubbleService
{
public:
    virtual ~SendBubbleService() = default;

    // Replaces any bubble shown. A click dismisses it and runs `onConfirm`; after
    // `expirySeconds` it dismisses itself and calls onExpire.
    virtual void show(const QPointF &point, double expirySeconds, std::function<void()> onConfirm) = 0;
    // Takes the bubble away and forgets its action; nothing when none is shown.
    virtual void dismiss() = 0;
    virtual bool isShown() const = 0;

    std::function<void()> onExpire;
};
