#pragma once

#include "platform/AccessibilityPermission.h"

// The desktop's accessibility switch as a flag, counting what was asked of it.
class FakeAccessibilityPermission final : public AccessibilityPermission
{
public:
    bool granted = false;
    bool switchWorks = true;
    int switchOnCalls = 0;
    int settingsOpened = 0;

    bool isGranted() override { return granted; }
    bool switchOn() override
    {
        ++switchOnCalls;
        if (switchWorks)
            granted = true;
        return switchWorks;
    }
    bool openSettings() override
    {
        ++settingsOpened;
        return true;
    }
};
