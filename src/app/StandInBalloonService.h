#pragma once

#include "app/services/BalloonService.h"

// Stands in for the answer balloons until they are built: shows nothing. Says so
// once in the log.
class StandInBalloonService final : public BalloonService
{
public:
    StandInBalloonService();

    void show(const QUuid &, const std::optional<QUuid> &, const std::optional<QRectF> &) override {}
    bool hasCurrent() const override { return false; }
    bool isCurrentFaded() const override { return false; }
    void closeCurrent() override {}
    void forget(const QList<QUuid> &) override {}
    void closeAll() override {}
    void clickedElsewhere() override {}
    void toggle() override {}
    void scroll(int) override {}
    void unfade(bool) override {}
    void openAsWindow(const QUuid &) override {}
    void applyCaptureHiding(bool) override {}
};
