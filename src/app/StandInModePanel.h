#pragma once

#include "app/services/ModePanelService.h"

// Stands in for the mode panel until it is built: names the mode in the log instead.
class StandInModePanel final : public ModePanelService
{
public:
    StandInModePanel();

    void show(const QString &name, const QString &symbol, const QString &detail) override;
    void hide() override {}
};
