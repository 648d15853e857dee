// The Settings window's account blocks over the real account against the loopback
// fake service: the provider check, the browser sign-in, a stored token read,
// sign-out at the service and the account's notice after a failed read.
#include "../service/AccountRig.h"

#include "app/HostedAccountAdapter.h"
#include "service/ServiceErrors.h"
#include "PageRows.h"
#include "settings/HostedAccountBlock.h"
#include "settings/OptionalAccountSettings.h"
#include "settings/ToneLabel.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWait = 20000;

// One of the two blocks on a page, over the real account behind the adapter. The
// page redraws the block on every change of the account, as the Answers page does.
struct BlockRig
{
    AccountRig rig;
    std::unique_ptr<HostedAccountAdapter> adapter;
    // Declared after the account: the blocks go before what they hold references to.
    QWidget page;
    HostedAccountBlock *hosted = nullptr;
    OptionalAccountSettings *optional = nullptr;

    void make(bool hostedBlock)
    {
        adapter = std::make_unique<HostedAccountAdapter>(rig.make());
        if (hostedBlock)
            hosted = new HostedAccountBlock(*adapter, &page);
        else
            optional = new OptionalAccountSettings(*adapter, &page);
        QObject::connect(adapter.get(), &AccountService::changed, &page, [this] { refresh(); });
        refresh();
    }

    void refresh()
    {
        if (hosted)
            hosted->refresh(true);
        else
            optional->refresh(true);
    }
    QWidget *block() const { return hosted ? static_cast<QWidget *>(hosted) : optional; }
    QPushButton *signInButton() const { return hosted ? hosted->signInButton() : optional->signInButton(); }
    QPushButton *signOutButton() const { return hosted ? hosted->signOutButton() : optional->signOutButton(); }
    bool shows(QPushButton *button) const { return block()->isVisibleTo(&page) && button->isVisibleTo(&page); }
    QStringList texts() const { return shownTexts(block()); }
    // The last line of the block: the account's notice.
    ToneLabel *noticeLine() const { return block()->findChildren<ToneLabel *>().last(); }
};

void addBlockColumn()
{
    QTest::addColumn<bool>("hostedBlock");
}

} // namespace

class TestHostedAccountSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInAppearsOnceTheProvidersAnswer_data()
    {
        addBlockColumn();
        QTest::newRow("hosted block") << true;
        QTest::newRow("optional group") << false;
    }

    void signInAppearsOnceTheProvidersAnswer()
    {
        QFETCH(bool, hostedBlock);
        BlockRig b;
        b.make(hostedBlock);
        // Before the service answers: no button; the hosted block says the page is out of reach.
        QVERIFY(!b.shows(b.signInButton()));
        if (hostedBlock)
            QVERIFY(b.texts().join(u'\n').contains(QStringLiteral("cannot be reached right now")));
        else
            QVERIFY(!b.optional->isVisibleTo(&b.page));

        QTRY_VERIFY_WITH_TIMEOUT(b.shows(b.signInButton()), kWait);
        QCOMPARE(b.rig.service.requests(QStringLiteral("/api/v1/signin/providers")).size(), 1);
        QVERIFY(!b.texts().join(u'\n').contains(QStringLiteral("cannot be reached right now")));

        // The button opens the service's sign-in page through the opener.
        b.signInButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(b.rig.browser.opened.size(), 1, kWait);
        const QUrl page = b.rig.browser.opened.first();
        const QUrl base(b.rig.service.baseText());
        QCOMPARE(page.host(), base.host());
        QCOMPARE(page.port(), base.port());
        QCOMPARE(page.path(), QStringLiteral("/signin"));
        QVERIFY(b.rig.service.problems().isEmpty());
    }

    void signedInShowsTheAccountAndSignsOut_data()
    {
        addBlockColumn();
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("hosted block") << true << QStringList{"Signed in", "[Refresh]", "[Sign out]"}
                                      << QStringList{"Signed in", "reader@example.org", "[Refresh]", "[Sign out]"};
        QTest::newRow("optional group") << false << QStringList{"Brindlark account", "[Sign out]"}
                                        << QStringList{"Brindlark account", "reader@example.org", "[Sign out]"};
    }

    void signedInShowsTheAccountAndSignsOut()
    {
        QFETCH(bool, hostedBlock);
        QFETCH(QStringList, before);
        QFETCH(QStringList, read);
        BlockRig b;
        b.rig.storeToken(QStringLiteral("tok-1"));
        b.make(hostedBlock);
        QTEST(b.texts(), "before");

        // The e-mail comes with the account's details.
        if (hostedBlock)
            b.hosted->refreshButton()->click();
        else
            b.adapter->refresh();
        QTRY_COMPARE_WITH_TIMEOUT(b.texts(), read, kWait);
        const QList<FakeHttpServer::Request> reads = b.rig.service.requests(QStringLiteral("/api/v1/account"));
        QCOMPARE(reads.size(), 1);
        QCOMPARE(reads.first().header("Authorization"), QByteArray("Bearer tok-1"));

        // Sign out: the service ends the token, the block goes back to signing in.
        b.signOutButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(b.rig.service.requests(QStringLiteral("/api/v1/signout")).size(), 1, kWait);
        QCOMPARE(b.rig.service.requests(QStringLiteral("/api/v1/signout")).first().header("Authorization"),
                 QByteArray("Bearer tok-1"));
        QVERIFY(!b.rig.service.validTokens().contains(QStringLiteral("tok-1")));
        // Signed out here once the service's reply is in.
        QTRY_VERIFY_WITH_TIMEOUT(!b.adapter->isSignedIn(), kWait);
        QVERIFY(!b.rig.secrets.items.contains(b.rig.tokenName()));
        QVERIFY(!b.shows(b.signOutButton()));
        QVERIFY(!b.texts().contains(QStringLiteral("reader@example.org")));
        QTRY_VERIFY_WITH_TIMEOUT(b.shows(b.signInButton()), kWait);
        QVERIFY(b.rig.service.problems().isEmpty());
    }

    void failedReadShowsTheNotice_data()
    {
        addBlockColumn();
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("signedIn");
        const QString busy = QStringLiteral("Brindlark's server is busy. Try again in a minute.");
        QTest::newRow("hosted block, busy") << true << 503 << busy << true;
        QTest::newRow("hosted block, token refused") << true << 401 << ServiceErrors::signedOutMessage() << false;
        QTest::newRow("optional group, busy") << false << 503 << busy << true;
        QTest::newRow("optional group, token refused") << false << 401 << ServiceErrors::signedOutMessage() << false;
    }

    void failedReadShowsTheNotice()
    {
        QFETCH(bool, hostedBlock);
        QFETCH(int, status);
        QFETCH(QString, notice);
        QFETCH(bool, signedIn);
        BlockRig b;
        b.rig.storeToken(QStringLiteral("tok-1"));
        b.rig.service.failures.insert(QStringLiteral("/api/v1/account"), FakeHttpServer::Response::json({}, status));
        b.make(hostedBlock);
        QVERIFY(!b.noticeLine()->isVisibleTo(&b.page));

        b.adapter->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(b.noticeLine()->isVisibleTo(&b.page), kWait);
        QCOMPARE(b.noticeLine()->text(), notice);
        QCOMPARE(b.noticeLine()->tone(), hostedBlock ? SettingsLook::Tone::Orange : SettingsLook::Tone::Secondary);
        QCOMPARE(b.texts().last(), notice);
        QCOMPARE(b.adapter->isSignedIn(), signedIn);
        QCOMPARE(b.shows(b.signOutButton()), signedIn);
        if (!signedIn)
            QTRY_VERIFY_WITH_TIMEOUT(b.shows(b.signInButton()), kWait);
    }
};

QTEST_MAIN(TestHostedAccountSettings)
#include "tst_hostedaccountsettings.moc"
