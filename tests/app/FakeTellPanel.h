/*
 * Tracks whether the panel is open and counts show() and close(), also when a call leaves the
 * state as it was.
 */
#pragma once

#include "app/services/TellPanelService.h"

// The typed-question panel as a flag.
class FakeTellPanel final : public TellPanelService
{
public:
    bool open = false;
    int shows = 0;
    int closes = 0;

    bool isOpen() const override { return open; }
    void show() override
    {
        ++shows;
        open = true;
    }
    void close() override
    {
        ++closes;
        open = false;
    }
};
