#pragma once

#include "app/services/SendBubbleService.h"

// Stands in for the Send button until it is built: shows nothing. Says so once in the log.
class StandInSendBubble final : public SendBubbleService
{
public:
    StandInSendBubble();

    void show(const QPointF &, double, std::function<void()>) override {}
    void dismiss() override {}
    bool isShown() const override { return false; }
};
