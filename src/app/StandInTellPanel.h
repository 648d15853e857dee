#pragma once

#include "app/services/TellPanelService.h"

// Stands in for the typed-question panel until it is built: opens nothing. Says
// so once in the log.
class StandInTellPanel final : public TellPanelService
{
public:
    StandInTellPanel();

    bool isOpen() const override { return false; }
    void show() override {}
    void close() override {}
};
