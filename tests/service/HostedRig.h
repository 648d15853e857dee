/*
 * Assembles an AppModel whose account, engine factory and remote configuration are the production
 * classes, all talking to the fake service inside the AccountRig. The constructor scripts the
 * recorded answer stream, and build() writes the settings, creates the service parts from the
 * bottom up and hands them to the model as raw pointers. The rig therefore owns those parts and
 * must outlive any use of the model that build() returns.
 */
#pragma once

// The controller built on the fakes of tests/app, except the hosted service's parts:
// the real account, engine factory and remote configuration against the fake service.

#include "../app/AppFixture.h"
#include "AccountRig.h"
#include "app/AppDelegate.h"
#include "app/HostedAccountAdapter.h"
#include "app/RemoteConfigAdapter.h"
#include "app/StandardEngineFactory.h"
#include "history/CardSource.h"
#include "service/RemoteConfigStore.h"
#include "service/ServiceErrors.h"

#include <QSignalSpy>

#undef BRINDLARK_TEST_DATA_DIR
// Still in force after the include below, so a test including this header also gets the engines
// directory from the macro.
#define BRINDLARK_TEST_DATA_DIR BRINDLARK_SOURCE_DIR "/tests/engines"
#include "../engines/fixtures/streams/StreamFixtures.h"

struct HostedRig
{
    AppFixture f;
    AccountRig hosted;
    std::unique_ptr<HostedAccountAdapter> account;
    std::unique_ptr<StandardEngineFactory> engines;
    std::unique_ptr<RemoteConfigStore> store;
    std::unique_ptr<RemoteConfigAdapter> remote;

    HostedRig() { hosted.service.answerStream = readStreamFixture(QStringLiteral("basic_text.sse")); }

    AppModel &build(const QString &settings)
    {
        f.storeSettings(QStringLiteral("[General]\n") + settings);
        BrindlarkAccount &brindlark = hosted.make();
        account = std::make_unique<HostedAccountAdapter>(brindlark);
        engines = std::make_unique<StandardEngineFactory>(account.get());
        RemoteConfigStore::Options options;
        options.cacheDirectory = f.scratch.filePath(QStringLiteral("cache"));
        store = std::make_unique<RemoteConfigStore>(hosted.config(), f.defaults(), f.clock, f.timers, options);
        remote = std::make_unique<RemoteConfigAdapter>(*store);
        f.model = std::make_unique<AppModel>(f.services(ServiceSwaps{
            .secrets = &hosted.secrets, .remoteConfig = remote.get(), .account = account.get(), .engines = engines.get()}));
        return *f.model;
    }

    // Members are destroyed in reverse order, which would end the adapters before f and its model.
    // Resetting the model first means it never holds pointers to destroyed parts.
    ~HostedRig() { f.model.reset(); }
};

