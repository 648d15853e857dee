#pragma once

#include "platform/RunningApps.h"

// Running applications as a test sets them, in the desktop's order; counts the asks.
struct FakeRunningApps : RunningApps
{
    QList<App> apps;
    int asked = 0;

    QList<App> list() override
    {
        ++asked;
        return apps;
    }
};
