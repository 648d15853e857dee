// The hosted service's account blocks over every state of the account, and their
// check for browser sign-in providers.
#include "SettingsRig.h"

#include "settings/AnswersTab.h"
#include "PageRows.h"
#include "settings/HostedAccountBlock.h"
#include "settings/OptionalAccountSettings.h"
#include "settings/SettingsGroup.h"
#include "settings/ToneLabel.h"

#include <QPushButton>
#include <QtTest>

namespace {

// The account as the current row describes it (signedIn, providers, busy, notice),
// with this e-mail address when there is one.
void describe(FakeAccountService &account, const QString &email)
{
    // QFETCH looks each column up by name and type in the current data row, so a data function
    // whose test calls this helper must declare all four columns. The e-mail comes in as an
    // argument because only one of the two tables has a column for it.
    QFETCH(bool, signedIn);
    QFETCH(bool, providers);
    QFETCH(bool, busy);
    QFETCH(QString, notice);
    account.signedIn = signedIn;
    account.providers = providers;
    account.busy = busy;
    // An empty address stands for an account whose details have not been read yet: info turns
    // false and mail keeps the fake's own value.
    account.info = !email.isEmpty();
    if (!email.isEmpty())
        account.mail = email;
    if (!notice.isEmpty())
        account.noticeText = notice;
}

} // namespace

// Tests set the fake account's fields directly and then call refresh() on the block before looking
// at it. The argument of refresh() tells the block whether it is in use: true lets it start a
// provider check when signed out, false cancels a running one. The last test goes through
// AnswersTab instead and lets the page decide which block is in use.
class TestAccountBlocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In "shown", plain entries are label texts, entries in brackets are buttons, and "off" inside
    // the brackets marks a disabled one. The lists are compared in order.
    void hostedBlock_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("providers");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("shown");
        const QString unreachable = QStringLiteral("The sign-in page cannot be reached right now. Check your internet "
                                                   "connection; the sign-in button appears as soon as the page answers.");
        const QString hint = QStringLiteral("Your browser opens. Sign in, and Brindlark connects by itself: no API key "
                                            "and no code.");
        QTest::newRow("signed in with e-mail") << true << false << false << "ada@example.org" << ""
                                               << QStringList{"Signed in", "ada@example.org", "[Refresh]", "[Sign out]"};
        QTest::newRow("signed in before the read") << true << true << false << "" << ""
                                                   << QStringList{"Signed in", "[Refresh]", "[Sign out]"};
        // While busy, both buttons stay in place but are disabled, so nobody can sign out halfway
        // through the exchange.
        QTest::newRow("exchanging a code") << true << true << true << "" << ""
                                           << QStringList{"Signed in", "[Refresh off]", "[Sign out off]"};
        QTest::newRow("signed out, provider") << false << true << false << "" << ""
                                              << QStringList{"[Sign in with your browser]", hint};
        // Without a provider the block offers no button at all, only the text saying that the page
        // cannot be reached.
        QTest::newRow("signed out, no provider") << false << false << false << "" << "" << QStringList{unreachable};
        QTest::newRow("failed browser start")
            << false << true << false << "" << "Could not start browser sign-in. Try again."
            << QStringList{"[Sign in with your browser]", hint, "Could not start browser sign-in. Try again."};
    }

    void hostedBlock()
    {
        QFETCH(QString, email);
        QFETCH(QString, notice);
        FakeAccountService account;
        describe(account, email);
        HostedAccountBlock block(account);
        block.refresh(true);
        QTEST(shownTexts(&block), "shown");
        // The notice must be the last ToneLabel in the block, below the hint. It is orange here,
        // whereas the optional group shows the same notice in the secondary tone.
        if (!notice.isEmpty()) {
            const QList<ToneLabel *> labels = block.findChildren<ToneLabel *>();
            QCOMPARE(labels.last()->text(), notice);
            QCOMPARE(labels.last()->tone(), SettingsLook::Tone::Orange);
        }
    }

    void hostedBlockButtonsCallTheAccount()
    {
        FakeAccountService account;
        account.signedIn = true;
        HostedAccountBlock block(account);
        block.refresh(true);
        // Two clicks with no refresh between them must both arrive, so the block may not disable
        // the button after the first one.
        block.refreshButton()->click();
        block.refreshButton()->click();
        QCOMPARE(account.refreshes, 2);
        block.signOutButton()->click();
        QCOMPARE(account.serviceSignOuts, 1);
        // This refresh sees the signed-out account and starts the provider check that
        // answerProviders() then answers. The refresh after the answer puts the sign-in button in
        // place.
        block.refresh(true);
        account.answerProviders(true);
        block.refresh(true);
        block.signInButton()->click();
        QCOMPARE(account.browserStarts, 1);
    }

    void optionalGroup_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("providers");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("group");
        QTest::addColumn<QStringList>("shown");
        // With "group" false the test checks only that the block is hidden, so the empty "shown"
        // list is never compared.
        QTest::newRow("signed out, no provider") << false << false << false << "" << false << QStringList{};
        QTest::newRow("signed out, provider") << false << true << false << "" << true
                                              << QStringList{"Brindlark account", "[Sign in with your browser]"};
        // Being signed in is enough to show the group, even without a provider. Unlike the hosted
        // block, this one leaves its sign-out button enabled while the account is busy.
        QTest::newRow("signed in, busy: sign out stays") << true << false << true << "" << true
                                                         << QStringList{"Brindlark account", "ada@example.org", "[Sign out]"};
        QTest::newRow("failed start")
            << false << true << false << "Could not start browser sign-in. Try again." << true
            << QStringList{"Brindlark account", "[Sign in with your browser]", "Could not start browser sign-in. Try again."};
    }

    void optionalGroup()
    {
        QFETCH(QString, notice);
        QFETCH(bool, group);
        FakeAccountService account;
        describe(account, QStringLiteral("ada@example.org"));
        // The parent is never shown. isVisibleTo() still answers whether the block would appear
        // with it, and the parent deletes the block. The account is declared first, so it outlives
        // both.
        QWidget parent;
        auto *block = new OptionalAccountSettings(account, &parent);
        block->refresh(true);
        QCOMPARE(block->isVisibleTo(&parent), group);
        if (group) {
            QTEST(shownTexts(block), "shown");
            if (!notice.isEmpty())
                QCOMPARE(block->findChildren<ToneLabel *>().last()->tone(), SettingsLook::Tone::Secondary);
        }
    }

    void providerChecksFollowTheBlock()
    {
        // The account is declared outside the inner scope so that its recorded checks can still be
        // read after the block has been destroyed.
        FakeAccountService account;
        {
            HostedAccountBlock block(account);
            block.refresh(false);
            QCOMPARE(account.providerChecks.size(), 0);
            block.refresh(true);
            QCOMPARE(account.providerChecks.size(), 1);
            // Refreshes while nothing changed start no new check.
            block.refresh(true);
            QCOMPARE(account.providerChecks.size(), 1);
            // Before the answer: the out-of-reach hint; then the button.
            QVERIFY(!block.signInButton()->isVisibleTo(&block));
            account.answerProviders(true);
            block.refresh(true);
            QVERIFY(block.signInButton()->isVisibleTo(&block));

            // Signing in cancels the check; signing out starts a new one.
            account.signedIn = true;
            block.refresh(true);
            QVERIFY(account.providerChecks.first().isCancelled());
            QCOMPARE(account.providerChecks.size(), 1);
            account.signOut();
            // A cancelled check is not taken up again: signing out adds a second entry, and
            // showing the block again after hiding it adds a third.
            block.refresh(true);
            QCOMPARE(account.providerChecks.size(), 2);
            // Hidden: cancelled.
            block.refresh(false);
            QVERIFY(account.providerChecks.last().isCancelled());
            block.refresh(true);
            QCOMPARE(account.providerChecks.size(), 3);
        }
        // Gone: cancelled, and a late answer changes nothing.
        QVERIFY(account.providerChecks.last().isCancelled());
        // The flag is set to false by hand so that a late answer of true would be noticed if it
        // still got through the cancelled check.
        account.providers = false;
        account.answerProviders(true);
        QVERIFY(!account.providers);
    }

    void signingOutFromTheGroupWithoutProvidersHidesIt()
    {
        FakeAccountService account;
        account.signedIn = true;
        QWidget parent;
        auto *block = new OptionalAccountSettings(account, &parent);
        block->refresh(true);
        QVERIFY(block->isVisibleTo(&parent));
        block->signOutButton()->click();
        block->refresh(true);
        QVERIFY(!block->isVisibleTo(&parent));
        // The group is hidden at this point, yet its check has started. Tying the check to the
        // group's own visibility would keep the group hidden for good, since only the answer can
        // bring it back.
        QCOMPARE(account.providerChecks.size(), 1);
        account.answerProviders(true);
        block->refresh(true);
        QVERIFY(block->isVisibleTo(&parent));
    }

    // Through the page: the account's change reaches the blocks.
    void answersPagePlacesTheBlocks()
    {
        SettingsRig rig;
        rig.f.account.hosted = true;
        rig.f.account.baseURL = QUrl(QStringLiteral("http://127.0.0.1:9/"));
        AppModel &model = rig.f.build();
        model.setEngineKind(AppSettings::EngineKind::Brindlark);
        AnswersTab page(model, rig.environment());
        auto *hosted = page.findChild<HostedAccountBlock *>();
        auto *optional = page.findChild<OptionalAccountSettings *>();
        // No refresh() has run yet, so building the page must already place the blocks and start
        // the hosted block's check.
        QVERIFY(hosted->isVisibleTo(&page));
        QVERIFY(!optional->isVisibleTo(&page));
        QCOMPARE(rig.f.account.providerChecks.size(), 1);
        model.setEngineKind(AppSettings::EngineKind::ApiKey);
        page.refresh();
        QVERIFY(!hosted->isVisibleTo(&page));
        QVERIFY(rig.f.account.providerChecks.first().isCancelled());
        // The second check belongs to the optional block, which takes over when the engine
        // changes. It stays hidden until that check is answered.
        QCOMPARE(rig.f.account.providerChecks.size(), 2);
        QVERIFY(!optional->isVisibleTo(&page));
        rig.f.account.answerProviders(true);
        page.refresh();
        QVERIFY(optional->isVisibleTo(&page));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestAccountBlocks)
#include "tst_accountblocks.moc"
