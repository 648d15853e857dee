/*
 * Builds an AppModel on fakes that the test can set and inspect, with its settings file and
 * history folder inside a temporary directory. Setup comes first: the test fills the fakes, the
 * launch arguments and the settings file, and then build() passes them through services() into a
 * new model. The settings object is created on the first call of defaults(), so the file and the
 * arguments have to be in place by then. A test that swaps a service constructs its own model from
 * services(swaps), because build() swaps nothing.
 */
#pragma once

#include "FakeAccessibilityPermission.h"
#include "FakeAccountService.h"
#include "FakeBalloonService.h"
#include "FakeClipboardWatcher.h"
#include "FakeClock.h"
#include "FakeEngineFactory.h"
#include "FakeFrontmostApp.h"
#include "FakeHotKeyService.h"
#include "FakeLinkService.h"
#include "FakeLoginItem.h"
#include "FakeModePanel.h"
#include "FakePasteboard.h"
#include "FakeRemoteConfig.h"
#include "FakeSecretStore.h"
#include "FakeSelectionReader.h"
#include "FakeSelectionWatcher.h"
#include "FakeSendBubble.h"
#include "FakeTellPanel.h"
#include "FakeTimerSource.h"
#include "FakeWindows.h"

#include "app/AppModel.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// Everything an AppModel needs, as recording fakes, with a settings file and a
// history folder in a scratch directory. Set things up, then build():
//
//     AppFixture f;
//     f.secrets.items.insert("anthropic-api-key", "sk-test");
//     f.storeSettings("[General]\nengineKind=apiKey\n");   // the file as a person could write it
//     AppModel &model = f.build();
//     model.setCapturing(true);
//     QCOMPARE(f.link.stateCount(), 1);
// What a test puts in place of the fixture's settings or fakes; null keeps the fixture's.
struct ServiceSwaps
{
    // The pointers are borrowed: services() only dereferences them, so what they point to must be
    // kept alive by the test for as long as the model uses it.
    UserDefaults *defaults = nullptr;
    SecretStore *secrets = nullptr;
    LoginItem *loginItem = nullptr;
    LinkService *link = nullptr;
    RemoteConfigService *remoteConfig = nullptr;
    AccountService *account = nullptr;
    EngineFactory *engines = nullptr;
    FrontmostApp *frontmost = nullptr;
    SelectionReaderService *reader = nullptr;
};

struct AppFixture
{
    // Declared first and so destroyed last: the directory is still there while the model and the
    // settings object shut down.
    QTemporaryDir scratch;
    // The launch arguments ("-key value" pairs); read when the defaults are first used.
    QStringList arguments{QStringLiteral("brindlark")};
    QStringList uiLanguages{QStringLiteral("en-US")};

    FakeSecretStore secrets;
    FakeLoginItem loginItem;
    FakeAccessibilityPermission accessibility;
    FakeFrontmostApp frontmost;
    FakePasteboard pasteboard;
    FakeClock clock;
    // Takes the clock above at construction, so it must stay declared after it.
    FakeTimerSource timers{clock};
    FakeLinkService link;
    FakeBalloonService balloons;
    FakeAccountService account;
    FakeEngineFactory engines;
    FakeRemoteConfig remoteConfig;
    FakeModePanel modePanel;
    FakeWindows windows;
    FakeTellPanel tellPanel;
    FakeHotKeyService hotKeys;
    FakeSelectionWatcher watcher;
    FakeSelectionReader reader;
    FakeClipboardWatcher clipboard;
    FakeSendBubble bubble;

    std::unique_ptr<AppModel> model;

    QString settingsPath() const { return scratch.filePath(QStringLiteral("Brindlark.conf")); }

    // Writes the settings file before anything reads it.
    void storeSettings(const QString &iniText)
    {
        // Truncating means that a second call replaces the earlier text instead of adding to it.
        QFile file(settingsPath());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(iniText.toUtf8());
    }

    UserDefaults &defaults()
    {
        // Created once and then shared, so later calls, and a second build(), get the same object;
        // a change to `arguments` after that constructs nothing new.
        if (!m_defaults)
            m_defaults.emplace(settingsPath(), arguments);
        return *m_defaults;
    }

    AppServices services() { return services(ServiceSwaps{}); }

    AppServices services(const ServiceSwaps &swaps)
    {
        // Designated initializers have to follow the order in which AppServices declares its
        // members. The conditional calls defaults() only when no swap is given, so a swapped
        // settings object leaves the fixture's own one uncreated.
        return AppServices{
            .defaults = swaps.defaults ? *swaps.defaults : defaults(),
            .secrets = swaps.secrets ? *swaps.secrets : secrets,
            .loginItem = swaps.loginItem ? *swaps.loginItem : loginItem,
            .accessibility = accessibility,
            .frontmost = swaps.frontmost ? *swaps.frontmost : frontmost,
            .pasteboard = pasteboard,
            .clock = clock,
            .timers = timers,
            .link = swaps.link ? *swaps.link : link,
            .balloons = balloons,
            .account = swaps.account ? *swaps.account : account,
            .engines = swaps.engines ? *swaps.engines : engines,
            .remoteConfig = swaps.remoteConfig ? *swaps.remoteConfig : remoteConfig,
            .modePanel = modePanel,
            .windows = windows,
            .tellPanel = tellPanel,
            .hotKeys = hotKeys,
            .watcher = watcher,
            .reader = swaps.reader ? *swaps.reader : reader,
            .clipboard = clipboard,
            .bubble = bubble,
            .historyDirectory = scratch.filePath(QStringLiteral("history")),
            .uiLanguages = uiLanguages,
        };
    }

    AppModel &build()
    {
        // On a second call the new model is constructed before the old one is destroyed, so both
        // exist on the same fakes for a moment, and the reference returned earlier then dangles.
        model = std::make_unique<AppModel>(services());
        return *model;
    }

    // Members are destroyed in reverse order, which would take m_defaults, declared below the
    // model, away first. Resetting here ends the model while its settings and fakes still exist.
    ~AppFixture() { model.reset(); }

private:
    std::optional<UserDefaults> m_defaults;
};
