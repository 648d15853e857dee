#pragma once

#include "SettingsRig.h"

#include "platform/AutostartLoginItem.h"
#include "platform/LibsecretStore.h"

// The controller's fakes, but the desktop keyring and the autostart entry for real.
struct RealStoreRig : SettingsRig
{
    LibsecretStore keyring;
    AutostartLoginItem autostart{QStringLiteral("/usr/bin/brindlark")};

    AppModel &build()
    {
        const AppServices s = f.services();
        f.model = std::make_unique<AppModel>(AppServices{
            .defaults = s.defaults,
            .secrets = keyring,
            .loginItem = autostart,
            .accessibility = s.accessibility,
            .frontmost = s.frontmost,
            .pasteboard = s.pasteboard,
            .clock = s.clock,
            .timers = s.timers,
            .link = s.link,
            .balloons = s.balloons,
            .account = s.account,
            .engines = s.engines,
            .remoteConfig = s.remoteConfig,
            .modePanel = s.modePanel,
            .windows = s.windows,
            .tellPanel = s.tellPanel,
            .hotKeys = s.hotKeys,
            .watcher = s.watcher,
            .reader = s.reader,
            .clipboard = s.clipboard,
            .bubble = s.bubble,
            .historyDirectory = s.historyDirectory,
            .uiLanguages = s.uiLanguages,
        });
        return *f.model;
    }
};
