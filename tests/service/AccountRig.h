#pragma once

// One account against the fake hosted service, with a fake keyring, browser, clock
// and timers.

#include "FakeClock.h"
#include "FakeHostedService.h"
#include "FakeSecretStore.h"
#include "FakeTimerSource.h"
#include "FakeUrlOpener.h"
#include "service/BrindlarkAccount.h"

#include <QTcpServer>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

struct AccountRig
{
    FakeHostedService service;
    FakeSecretStore secrets;
    FakeUrlOpener browser;
    FakeClock clock;
    FakeTimerSource timers{clock};
    std::unique_ptr<BrindlarkAccount> account;
    int changes = 0;

    AccountRig() { QVERIFY(service.listen()); }

    ServiceConfig config() const { return ServiceConfig(service.baseText(), std::nullopt, QStringLiteral("1")); }
    QString tokenName() const { return *config().tokenAccountName(); }
    QString pendingName() const { return *config().pendingSignInAccountName(); }

    BrindlarkAccount &make(const ServiceConfig &with)
    {
        account = std::make_unique<BrindlarkAccount>(with, secrets, browser, clock, timers, QStringLiteral("desk-1"));
        account->offlineProbe = [] { return false; };
        account->onChange = [this] { ++changes; };
        return *account;
    }
    BrindlarkAccount &make() { return make(config()); }

    // An address where nothing listens.
    static QString closedBase()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1/").arg(port);
    }

    void storeToken(const QString &token)
    {
        secrets.items.insert(tokenName(), token);
        service.issueToken(token);
    }

    // Runs an operation that takes a done callback and waits for it.
    template <typename Start>
    static bool waitFor(Start start, int timeoutMs = 20000)
    {
        bool finished = false;
        start([&finished] { finished = true; });
        return QTest::qWaitFor([&finished] { return finished; }, timeoutMs);
    }

    // Signs in through the browser road; true when signed in.
    bool signInThroughBrowser()
    {
        browser.visit = true;
        bool done = false;
        bool result = false;
        browser.landed = [&](const QUrl &link) {
            const QString code = QUrlQuery(link).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
            account->completeSignIn(code, [&](bool signedIn) {
                result = signedIn;
                done = true;
            });
        };
        account->startBrowserSignIn();
        if (!QTest::qWaitFor([&done] { return done; }, 20000))
            return false;
        browser.landed = nullptr;
        return done && result;
    }
};
