// The Companion page driving the real link server on loopback, and showing the store
// address from the real remote configuration store.
#include "../companion/LinkFixture.h"
#include "SettingsRig.h"

#include "FakeHttpServer.h"
#include "app/LinkServerAdapter.h"
#include "app/RemoteConfigAdapter.h"
#include "platform/OwnClipboard.h"
#include "service/RemoteConfigStore.h"
#include "settings/CompanionTab.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace {

// Twenty characters without dashes, the form kept in the keyring. The page copies it in dashed
// form, which is longer.
const QString firstCode = QStringLiteral("ABCDEFGHJKMNPQRSTVWX");

// A remote configuration whose companion app has this status.
QByteArray document(const char *status)
{
    // The status goes into the JSON unescaped, so it has to be a plain word. The store address is
    // in the document whatever the status says.
    return QByteArray("{\"schema\":1,\"linux\":{\"companion\":{\"status\":\"") + status
        + "\",\"appStore\":\"https://apps.example.org/brindlark\"}}}";
}

} // namespace

// Runs CompanionTab against real parts in place of the rig's fakes: a LinkServer that clients
// reach over loopback, and a RemoteConfigStore that fetches from a local HTTP server. Each test
// puts a known code in the keyring, builds the AppModel with the real adapter in its services,
// starts it and then makes the page. Network steps are awaited with long timeouts, and the page is
// never refreshed by hand, so what it shows must have come through the model and the adapters.
class TestCompanionLinking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A phone types in the code the page copied, links, and is shown by name; a new
    // code made on the page drops it.
    void copiedCodeLinksAndANewCodeDropsIt()
    {
        SettingsRig rig;
        FakeServiceAdvertiser advertiser;
        LinkServer server(&advertiser, LinkFixture::loopback());
        LinkServerAdapter link(server);
        OwnClipboard own(rig.f.pasteboard, rig.f.clock);
        // Stored before start(), so that the model takes up this known code and the old code can
        // be tried again further down.
        rig.f.secrets.items.insert(QString::fromLatin1(AppModel::pairingCodeAccount), firstCode);
        // Built here instead of by the rig's build(), so that the services carry the real link.
        rig.f.model = std::make_unique<AppModel>(rig.f.services({.link = &link}));
        AppModel &model = *rig.f.model;
        model.start();
        SettingsEnvironment environment = rig.environment();
        environment.clipboard = &own;
        CompanionTab page(model, environment);
        // The port stays 0 until the server listens, so nothing can connect or be compared with
        // the invite before this.
        QTRY_VERIFY_WITH_TIMEOUT(server.port() != 0, 20000);
        // The invite names the port the link listens on.
        QTRY_VERIFY(page.qrText().contains(QStringLiteral("p=%1").arg(server.port())));
        QCOMPARE(page.statusLabel()->text(), QStringLiteral("No device linked"));

        page.codeButton()->click();
        const QString copied = rig.f.pasteboard.text().value_or(QString());
        // Twenty characters and three dashes between groups of five make 23.
        QCOMPARE(copied.size(), 23);
        // The client's key comes from the clipboard text, not from firstCode, so linking proves
        // that what the page copied works. normalize() brings it back to the undashed form.
        auto phone = std::make_unique<PskClient>(PairingInvite::normalize(copied));
        phone->connectTo(server.port());
        QTRY_VERIFY_WITH_TIMEOUT(phone->isEncrypted(), 20000);
        // An encrypted connection alone has no name to show; the hello brings it, so it is sent
        // once the encryption stands.
        phone->sendHello(QStringLiteral("Ada's iPhone"));
        QTRY_COMPARE_WITH_TIMEOUT(page.statusLabel()->text(), QStringLiteral("Linked: Ada's iPhone"), 20000);

        page.newCodeButton()->click();
        QVERIFY(page.confirmation());
        // The first click only opens the question; the code changes with this button.
        page.confirmation()->findChild<QPushButton *>(QStringLiteral("makeNewCode"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(phone->isClosed(), 20000);
        QTRY_COMPARE(page.statusLabel()->text(), QStringLiteral("No device linked"));
        QVERIFY(model.pairingCode() != firstCode);
        // The server, the model and the keyring must all hold the same new code: a server left
        // behind would refuse new devices, a keyring left behind would bring the old code back at
        // the next start.
        QCOMPARE(server.code(), model.pairingCode());
        QCOMPARE(rig.f.secrets.items.value(QString::fromLatin1(AppModel::pairingCodeAccount)), model.pairingCode());
        QVERIFY(!page.copied());
        // The new code restarts the link, so the port is awaited and read again instead of being
        // reused.
        QTRY_VERIFY_WITH_TIMEOUT(server.port() != 0, 20000);

        // The old code no longer links; the new one does.
        PskClient stale(firstCode);
        stale.connectTo(server.port());
        // A refused client may end as failed or as closed. Either ends the wait, and the next
        // check makes sure it never got through encryption.
        QTRY_VERIFY_WITH_TIMEOUT(stale.failed() || stale.isClosed(), 20000);
        QVERIFY(!stale.isEncrypted());
        auto fresh = std::make_unique<PskClient>(PairingInvite::normalize(model.pairingCode()));
        fresh->connectTo(server.port());
        QTRY_VERIFY_WITH_TIMEOUT(fresh->isEncrypted(), 20000);
        fresh->sendHello(QStringLiteral("iPad"));
        QTRY_COMPARE_WITH_TIMEOUT(page.statusLabel()->text(), QStringLiteral("Linked: iPad"), 20000);
    }

    // The store address comes from the server's document while the companion app is
    // open, and goes with the next document that closes it.
    void storeAddressFromTheRemoteConfiguration()
    {
        // The first document opens the companion app and the second closes it; the page has to
        // follow both without a refresh() call.
        const QString path = QStringLiteral("/api/v1/config");
        FakeHttpServer http;
        QVERIFY(http.listen());
        http.setResponse(path, FakeHttpServer::Response::json(
                                   document("open")));
        SettingsRig rig;
        QTemporaryDir cache;
        RemoteConfigStore::Options options;
        // A fresh temporary directory, so no document cached by another run can supply an address
        // before the first fetch.
        options.cacheDirectory = cache.path();
        options.languageCode = QStringLiteral("en");
        RemoteConfigStore store(ServiceConfig(http.url(QStringLiteral("/")).toString(), std::nullopt, std::nullopt,
                                              QStringLiteral("1.0")),
                                rig.f.defaults(), rig.f.clock, rig.f.timers, options);
        RemoteConfigAdapter remote(store);
        QVERIFY(!remote.companionAppStoreURL());
        rig.f.secrets.items.insert(QString::fromLatin1(AppModel::pairingCodeAccount), firstCode);
        rig.f.model = std::make_unique<AppModel>(rig.f.services({.remoteConfig = &remote}));
        AppModel &model = *rig.f.model;
        model.start();
        CompanionTab page(model, rig.environment());
        // Kept from before the store code is shown, to check that the very same invite comes back
        // at the end.
        const QString invite = model.pairingInvite().url().toString(QUrl::FullyEncoded);
        QVERIFY(!page.storeToggle()->isVisibleTo(&page));

        const QUrl address(QStringLiteral("https://apps.example.org/brindlark"));
        store.refresh();
        // refresh() returns before the answer is in, so the test waits for the fetch to end before
        // it reads the address.
        QTRY_VERIFY_WITH_TIMEOUT(!store.isFetching(), 20000);
        QCOMPARE(remote.companionAppStoreURL(), std::optional<QUrl>(address));
        QVERIFY(page.storeToggle()->isVisibleTo(&page));
        page.storeToggle()->click();
        QCOMPARE(page.qrText(), address.toString());

        // This document still carries the address; only its status differs. The address therefore
        // has to go because of the status, not because the field is absent.
        http.setResponse(path, FakeHttpServer::Response::json(
                                   document("closed")));
        store.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!store.isFetching(), 20000);
        QVERIFY(!remote.companionAppStoreURL());
        // The store code was on show when its address went, so the page has to fall back to the
        // invite by itself.
        QCOMPARE(page.qrText(), invite);
        QVERIFY(!page.storeToggle()->isVisibleTo(&page));
    }
};

QTEST_MAIN(TestCompanionLinking)
#include "tst_companionlinking.moc"
