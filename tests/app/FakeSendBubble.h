/*
 * Holds one pending confirmation from show() until it is dismissed, whether by click(), expire()
 * or a direct dismiss(); a later show() replaces it.
 */
#pragma once

#include "app/services/SendBubbleService.h"

#include <QList>

// The Send button as a flag; the test clicks it or lets it expire.
class FakeSendBubble final : public SendBubbleService
{
public:
    bool shown = false;
    QList<QPointF> points;
    QList<double> expiries;
    int dismissals = 0;
    std::function<void()> confirm;

    void show(const QPointF &point, double expirySeconds, std::function<void()> onConfirm) override
    {
        points.append(point);
        expiries.append(expirySeconds);
        confirm = std::move(onConfirm);
        shown = true;
    }
    void dismiss() override
    {
        ++dismissals;
        shown = false;
        confirm = nullptr;
    }
    bool isShown() const override { return shown; }

    void click()
    {
        // Taken out first because dismiss() clears confirm. Running it last also lets the action
        // show a new bubble that stays up.
        const std::function<void()> action = confirm;
        dismiss();
        if (action)
            action();
    }
    void expire()
    {
        dismiss();
        if (onExpire)
            onExpire();
    }
};
