#pragma once

#include "SettingsRig.h"

#include "platform/AutostartLoginItem.h"
#include "platform/LibsecretStore.h"

// The controller's fakes, but the desktop keyring and the autostart entry for real.
struct RealStoreRig : SettingsRig
{
    LibsecretStore keyring;
    AutostartLoginItem autostart{QStringLiteral("/usr/bin/brindlark")};

    // The fakes' services over `defaults`, with the real keyring and autostart entry in place.
    AppServices services(UserDefaults &defaults)
    {
        return f.services({.defaults = &defaults, .secrets = &keyring, .loginItem = &autostart});
    }

    AppModel &build()
    {
        f.model = std::make_unique<AppModel>(services(f.defaults()));
        return *f.model;
    }
};
