/*
 * Builds an AppModel over the services of an AnswerRig, with the caller's Balloons in the one slot
 * that differs. The other fields are passed on from the rig's own set, so a test reaches through
 * the rig the same services that the model uses.
 */
#pragma once

#include "../app/AnswerRig.h"

#include "balloon/ui/Balloons.h"

#include <memory>

// The fixture's services, with real balloons in place of the fake (the services hold
// references, so the set is built anew).
inline std::unique_ptr<AppModel> modelWithBalloons(AnswerRig &rig, Balloons &balloons)
{
    AppServices services = rig.f.services();
    // Both rig and balloons must outlive the returned model. Designated initialisers have to
    // follow the order in which AppServices declares its fields.
    return std::make_unique<AppModel>(AppServices{
        .defaults = services.defaults,
        .secrets = services.secrets,
        .loginItem = services.loginItem,
        .accessibility = services.accessibility,
        .frontmost = services.frontmost,
        .pasteboard = services.pasteboard,
        .clock = services.clock,
        .timers = services.timers,
        .link = services.link,
        .balloons = balloons,
        .account = services.account,
        .engines = services.engines,
        .remoteConfig = services.remoteConfig,
        .modePanel = services.modePanel,
        .windows = services.windows,
        .tellPanel = services.tellPanel,
        .hotKeys = services.hotKeys,
        .watcher = services.watcher,
        .reader = services.reader,
        .clipboard = services.clipboard,
        .bubble = services.bubble,
        .historyDirectory = services.historyDirectory,
        .uiLanguages = services.uiLanguages,
    });
}
