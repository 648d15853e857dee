// The account against the fake service: what every failure leaves behind, the
// browser sign-in road, the proof key, the pending sign-in's lifetime, late
// results and a locked keyring.
#include "AccountRig.h"
#include "LogCapture.h"
#include "service/ServiceErrors.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The sentences a user reads are spelled out here, so a changed wording in the account fails the
// rows that expect them.
const QString kUnreachable = QStringLiteral("Brindlark's server could not be reached. Check your connection and try again.");
const QString kUnreadable = QStringLiteral("Brindlark's server sent a reply that could not be read.");
const QString kBrowser = QStringLiteral("Could not start browser sign-in. Try again.");

// Builds a keyring record with the account's own write(), so seeded records have the format the
// account reads. Callers pass the rig's clock, not the system time, because a record's age is
// judged by that clock.
QString pendingJson(const QString &verifier, const QDateTime &started)
{
    return QString::fromUtf8(BrindlarkAccount::PendingSignIn{verifier, StrictJson::toReferenceSeconds(started)}.write());
}

// Gives an empty string when the address has no app_challenge parameter.
QString challengeOf(const QUrl &page)
{
    return QUrlQuery(page).queryItemValue(QStringLiteral("app_challenge"));
}

} // namespace

// Each test that needs an account builds its own AccountRig, so no keyring, clock or service state
// passes from one test to the next. Keyring contents are put in place before make(), because the
// account already knows whether it is signed in when make() returns.
class TestBrindlarkAccount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void proofKeyVector();
    void pendingRecord();
    void failures_data();
    void failures();
    void signInThroughTheBrowser();
    void startsReuseTheVerifierForTenMinutes();
    void callbackAfterThePendingSignInExpired_data();
    void callbackAfterThePendingSignInExpired();
    void codesThatAreNeverSent_data();
    void codesThatAreNeverSent();
    void exchangeThenRefusedToken();
    void lateAccountReplyAfterSignOut();
    void exchangeEndingAfterSignOut();
    void lockedKeyring();
    void noServiceAddress();
};

// Pins the encoding to a published vector, since the service has to derive the same challenge from
// the verifier on its own. The 32 bytes become 43 base64url characters: 256 bits at 6 bits each,
// with '-' and '_' in the alphabet and no '=' padding. The challenge is the SHA-256 of that text,
// not of the raw bytes, encoded the same way.
void TestBrindlarkAccount::proofKeyVector()
{
    // RFC 7636, Appendix B.
    const QByteArray bytes = QByteArray::fromHex("7418dfb49799e0254ffa607dd8adbbba16d4254d69d6bff05b580558538"
                                                 "48d79");
    const QString verifier = BrindlarkAccount::encodeVerifier(bytes);
    QCOMPARE(verifier, QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"));
    QCOMPARE(BrindlarkAccount::challengeFor(verifier), QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

// A record must come back unchanged, and anything malformed must read as no record: a missing
// start, a start given as text, an array, or bytes that are not JSON.
void TestBrindlarkAccount::pendingRecord()
{
    // A quarter is exact in binary floating point, so the equality check does not hang on
    // rounding.
    const BrindlarkAccount::PendingSignIn record{QStringLiteral("v"), 123456.25};
    QCOMPARE(BrindlarkAccount::PendingSignIn::read(record.write()), std::optional(record));
    QVERIFY(!BrindlarkAccount::PendingSignIn::read(R"({"verifier":"v"})"));
    QVERIFY(!BrindlarkAccount::PendingSignIn::read(R"({"verifier":"v","started":"2026-01-01"})"));
    QVERIFY(!BrindlarkAccount::PendingSignIn::read(R"(["v",1])"));
    QVERIFY(!BrindlarkAccount::PendingSignIn::read("not json"));
}

// Each row gives the starting state and the scripted trouble on its first lines, then the state
// left behind. For example, "refresh: 401" starts with a token and a pending record, scripts an
// empty 401 for the account path, and expects the signed-out notice, no token, the pending record
// kept, not signed in, no account info and one change.
void TestBrindlarkAccount::failures_data()
{
    QTest::addColumn<QString>("operation"); // refresh, providers, start, complete, signOut
    QTest::addColumn<bool>("tokenBefore");
    QTest::addColumn<bool>("pendingBefore");
    // Gives the account a configuration with a closed address, so its requests fail without any
    // HTTP reply.
    QTest::addColumn<bool>("unreachable");
    // Left empty, the fake service answers by its own rules.
    QTest::addColumn<QString>("scriptedPath"); // answers with the scripted response
    QTest::addColumn<int>("scriptedStatus");
    QTest::addColumn<QByteArray>("scriptedBody");
    QTest::addColumn<QStringList>("providers");
    QTest::addColumn<bool>("browserOpens");
    QTest::addColumn<bool>("keyringRefusesWrites");
    // What is left behind.
    QTest::addColumn<QString>("notice"); // "-": none
    // The next two columns look at the keyring; signedIn and info look at the account object. Both
    // sides are checked so that they cannot drift apart.
    QTest::addColumn<bool>("token");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("info");
    // How often the account reported a change in the whole row. Reporting too often fails the row
    // just as reporting too seldom does.
    QTest::addColumn<int>("onChange");

    const QStringList offered{QStringLiteral("apple"), QStringLiteral("google")};
    const QString account = QStringLiteral("/api/v1/account");
    const QString activate = QStringLiteral("/api/v1/activate");
    const QString none = QStringLiteral("-");
    // clang-format off
    QTest::newRow("refresh: no token")
        << "refresh" << false << false << false << "" << 0 << QByteArray() << offered << true << false
        << none << false << false << false << false << 0;
    QTest::newRow("refresh: read")
        << "refresh" << true << false << false << "" << 0 << QByteArray() << offered << true << false
        << none << true << false << true << true << 1;
    QTest::newRow("refresh: unreachable")
        << "refresh" << true << false << true << "" << 0 << QByteArray() << offered << true << false
        << kUnreachable << true << false << true << false << 1;
    // The body is valid JSON but not an object. A reply that cannot be read costs the user the
    // account info, not the token.
    QTest::newRow("refresh: unreadable 200")
        << "refresh" << true << false << false << account << 200 << QByteArray("[1]") << offered << true << false
        << kUnreadable << true << false << true << false << 1;
    QTest::newRow("refresh: e-mail not text")
        << "refresh" << true << false << false << account << 200 << QByteArray(R"({"email":5})") << offered << true << false
        << kUnreadable << true << false << true << false << 1;
    // A 401 is the one refresh failure here that deletes the token. The pending sign-in survives
    // it, so a browser sign-in already under way can still finish.
    QTest::newRow("refresh: 401")
        << "refresh" << true << true << false << account << 401 << QByteArray() << offered << true << false
        << ServiceErrors::signedOutMessage() << false << true << false << false << 1;
    QTest::newRow("refresh: 503")
        << "refresh" << true << false << false << account << 503 << QByteArray() << offered << true << false
        << "Brindlark's server is busy. Try again in a minute." << true << false << true << false << 1;
    // The body is 1,100,012 bytes against a limit of 1,048,576. It is otherwise a well-formed
    // reply, so only its size can be the reason for refusing it.
    QTest::newRow("refresh: a 200 over 1 MiB")
        << "refresh" << true << false << false << account << 200
        << QByteArray(R"({"email":")") + QByteArray(1100000, 'a') + QByteArray(R"("})") << offered << true << false
        << kUnreadable << true << false << true << false << 1;
    // A failed provider check stays silent: no notice and no change, only browser sign-in being
    // unavailable, which failures() checks separately.
    QTest::newRow("provider check: 500")
        << "providers" << false << false << false << "/api/v1/signin/providers" << 500 << QByteArray() << offered << true << false
        << none << false << false << false << false << 0;
    // Neither name counts as a browser provider. "Apple" differs from the accepted "apple" only in
    // its capital, so the match is case-sensitive.
    QTest::newRow("browser start: no browser provider")
        << "start" << false << false << false << "" << 0 << QByteArray() << QStringList{"Apple", "github"} << true << false
        << kBrowser << false << false << false << false << 0;
    // The record was written before the browser was asked to open, and it stays, so a later start
    // can use the same verifier again.
    QTest::newRow("browser start: the browser does not open")
        << "start" << false << false << false << "" << 0 << QByteArray() << offered << false << false
        << kBrowser << false << true << false << false << 0;
    // Without a stored verifier the callback could never be completed, so the start fails here and
    // leaves no record.
    QTest::newRow("browser start: the keyring refuses the record")
        << "start" << false << false << false << "" << 0 << QByteArray() << offered << true << true
        << kBrowser << false << false << false << false << 0;
    QTest::newRow("browser start: unreachable")
        << "start" << false << false << true << "" << 0 << QByteArray() << offered << true << false
        << kBrowser << false << false << false << false << 0;
    QTest::newRow("completion without a pending sign-in, signed out")
        << "complete" << false << false << false << "" << 0 << QByteArray() << offered << true << false
        << ServiceErrors::startAgainMessage() << false << false << false << false << 0;
    // A stray link must not disturb someone who is signed in, so unlike the row above it sets no
    // notice.
    QTest::newRow("completion without a pending sign-in, signed in")
        << "complete" << true << false << false << "" << 0 << QByteArray() << offered << true << false
        << none << true << false << true << false << 0;
    // The service's own message is shown to the user as it came. The pending record is kept, as in
    // every failed exchange below, so the sign-in can be tried again.
    QTest::newRow("exchange: the service refuses the code")
        << "complete" << false << true << false << activate << 400
        << QByteArray(R"({"error":{"message":"This sign-in code is not valid."}})") << offered << true << false
        << "This sign-in code is not valid." << false << true << false << false << 1;
    QTest::newRow("exchange: unreachable")
        << "complete" << false << true << true << "" << 0 << QByteArray() << offered << true << false
        << kUnreachable << false << true << false << false << 1;
    // The exchange itself succeeds, but a token that cannot be kept does not sign the user in.
    // This is the only exchange row that reports no change.
    QTest::newRow("exchange: the token cannot be stored")
        << "complete" << false << true << false << activate << 200 << QByteArray(R"({"token":"tok-x"})") << offered << true << true
        << ServiceErrors::tokenNotSavedMessage() << false << true << false << false << 0;
    QTest::newRow("exchange: an empty token")
        << "complete" << false << true << false << activate << 200 << QByteArray(R"({"token":""})") << offered << true << false
        << kUnreadable << false << true << false << false << 1;
    // In the raw literal \r\n are JSON escapes that turn into a real line break when parsed. The
    // token travels in the Authorization header, where a line break would end the header early, so
    // it is refused as unreadable.
    QTest::newRow("exchange: a token with a line break")
        << "complete" << false << true << false << activate << 200 << QByteArray(R"({"token":"a\r\nX-Evil: 1"})") << offered << true << false
        << kUnreadable << false << true << false << false << 1;
    QTest::newRow("exchange: no token")
        << "complete" << false << true << false << activate << 200 << QByteArray(R"({"ok":true})") << offered << true << false
        << kUnreadable << false << true << false << false << 1;
    // The body carries a usable token, yet only a status of 200 counts as success.
    QTest::newRow("exchange: a 201")
        << "complete" << false << true << false << activate << 201 << QByteArray(R"({"token":"tok-x"})") << offered << true << false
        << "Brindlark's server had a problem (error 201). Try again in a minute; if it keeps happening, write to support@brindlark.app."
        << false << true << false << false << 1;
    // Sign-out clears the pending record as well as the token, so a link from an earlier start
    // cannot sign the user back in.
    QTest::newRow("sign-out")
        << "signOut" << true << true << false << "" << 0 << QByteArray() << offered << true << false
        << none << false << false << false << false << 1;
    // Signing out locally does not depend on the service: the outcome is the same as in the row
    // above.
    QTest::newRow("sign-out: the service request fails")
        << "signOut" << true << true << true << "" << 0 << QByteArray() << offered << true << false
        << none << false << false << false << false << 1;
    // clang-format on
}

// Runs one row: seeds the keyring and scripts the service, builds the account, performs a single
// operation to its end, then compares everything it left behind.
void TestBrindlarkAccount::failures()
{
    QFETCH(QString, operation);
    QFETCH(bool, tokenBefore);
    QFETCH(bool, pendingBefore);
    QFETCH(bool, unreachable);
    QFETCH(QString, scriptedPath);
    QFETCH(int, scriptedStatus);
    QFETCH(QByteArray, scriptedBody);
    QFETCH(QStringList, providers);
    QFETCH(bool, browserOpens);
    QFETCH(bool, keyringRefusesWrites);
    QFETCH(QString, notice);
    QFETCH(bool, token);
    QFETCH(bool, pending);
    QFETCH(bool, signedIn);
    QFETCH(bool, info);
    QFETCH(int, onChange);

    AccountRig rig;
    const ServiceConfig config =
        unreachable ? ServiceConfig(AccountRig::closedBase(), std::nullopt, QStringLiteral("1")) : rig.config();
    // Taken from the configuration in use rather than from the rig, because the keyring names
    // contain the service address and the unreachable rows use a different one.
    const QString tokenName = *config.tokenAccountName();
    const QString pendingName = *config.pendingSignInAccountName();
    if (tokenBefore) {
        rig.secrets.items.insert(tokenName, QStringLiteral("tok-0"));
        // Makes the seeded token one the service accepts, so a refusal comes from a scripted
        // response alone.
        rig.service.issueToken(QStringLiteral("tok-0"));
    }
    if (pendingBefore)
        rig.secrets.items.insert(pendingName, pendingJson(QStringLiteral("verifier-0"), rig.clock.now()));
    // Despite its name, this map also carries the scripted 200 replies: it replaces the answer for
    // a path, whatever the status.
    if (!scriptedPath.isEmpty())
        rig.service.failures.insert(scriptedPath, FakeHttpServer::Response::json(scriptedBody, scriptedStatus));
    rig.service.providers = providers;
    rig.browser.opens = browserOpens;
    // The seeds above went straight into items, so this refuses only what the account itself tries
    // to write.
    rig.secrets.failWrites = keyringRefusesWrites;
    BrindlarkAccount &account = rig.make(config);
    QCOMPARE(account.isSignedIn(), tokenBefore);

    if (operation == QLatin1String("refresh")) {
        QVERIFY(AccountRig::waitFor([&](auto done) { account.refresh(done); }));
    } else if (operation == QLatin1String("providers")) {
        QVERIFY(AccountRig::waitFor([&](auto done) { account.checkSignInProviders({}, done); }));
        // Checked without a column because the one row with this operation is the failing provider
        // check.
        QVERIFY(!account.browserSignInAvailable());
    } else if (operation == QLatin1String("start")) {
        QVERIFY(AccountRig::waitFor([&](auto done) { account.startBrowserSignIn(done); }));
    } else if (operation == QLatin1String("complete")) {
        // Starts as true so that only a callback reporting false can satisfy the comparison below.
        bool result = true;
        QVERIFY(AccountRig::waitFor([&](auto done) {
            account.completeSignIn(QStringLiteral("code-1"), [&result, done](bool signedIn) {
                result = signedIn;
                done();
            });
        }));
        // Comes out false for every "complete" row: one had its token from the start and the
        // others end signed out. A completion that succeeds is covered by
        // signInThroughTheBrowser().
        QCOMPARE(result, signedIn && !tokenBefore ? true : false);
    } else if (operation == QLatin1String("signOut")) {
        QVERIFY(AccountRig::waitFor([&](auto done) { account.signOut(done); }));
    }

    QCOMPARE(account.notice().value_or(QStringLiteral("-")), notice);
    QCOMPARE(rig.secrets.items.contains(tokenName), token);
    QCOMPARE(rig.secrets.items.contains(pendingName), pending);
    QCOMPARE(account.isSignedIn(), signedIn);
    QCOMPARE(account.info().has_value(), info);
    // An operation that failed must also clear the busy state, or the account would refuse the
    // next attempt.
    QVERIFY(!account.isBusy());
    QCOMPARE(rig.changes, onChange);
    QCOMPARE(rig.service.problems(), QStringList());
}

// Follows a whole successful sign-in: the page opened with the challenge, the redirect to the
// app's link, the exchange of code and verifier for a token, and the account read. It then replays
// the link and searches the log.
void TestBrindlarkAccount::signInThroughTheBrowser()
{
    // Declared before the rig, so it is already capturing when the account is created.
    LogCapture log;
    AccountRig rig;
    BrindlarkAccount &account = rig.make();
    QVERIFY(!account.isSignedIn());
    QCOMPARE(account.statusLine(), QStringLiteral("Not signed in"));

    QVERIFY(rig.signInThroughBrowser());
    QCOMPARE(rig.browser.opened.size(), 1);
    const QUrl page = rig.browser.opened.first();
    QCOMPARE(page.path(), QStringLiteral("/signin"));
    QCOMPARE(challengeOf(page), rig.service.lastChallenge());
    QCOMPARE(rig.browser.redirects, QList<QUrl>{QUrl(rig.service.lastActivateLink())});

    // The exchange carried the code, the device, the verifier and the callback flag.
    const QList<FakeHttpServer::Request> exchanges = rig.service.requests(QStringLiteral("/api/v1/activate"));
    QCOMPARE(exchanges.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(exchanges.first().body).object();
    // QJsonObject returns its keys sorted, so this checks that exactly these four are sent, not
    // their order on the wire.
    QCOMPARE(body.keys(), (QStringList{"app_callback", "app_verifier", "code", "device"}));
    QCOMPARE(body.value("code").toString(), rig.service.lastCode());
    QCOMPARE(body.value("device").toString(), QStringLiteral("desk-1"));
    QCOMPARE(body.value("app_callback").toString(), QStringLiteral("1"));
    // The browser page carried only the challenge; the verifier itself is first sent here. Hashing
    // it must give the challenge from the page, which ties the exchange to the start that opened
    // it.
    QCOMPARE(BrindlarkAccount::challengeFor(body.value("app_verifier").toString()), challengeOf(page));

    QVERIFY(account.isSignedIn());
    QCOMPARE(account.statusLine(), QStringLiteral("Signed in"));
    QCOMPARE(account.info()->email, std::optional<QString>(rig.service.email));
    QCOMPARE(account.notice(), std::nullopt);
    QCOMPARE(rig.secrets.items.value(rig.tokenName()), rig.service.lastIssuedToken());
    QVERIFY(!rig.secrets.items.contains(rig.pendingName()));
    // The exchange and the account read that follows it are reported together as one change.
    QCOMPARE(rig.changes, 1);
    QCOMPARE(rig.service.problems(), QStringList());

    // The same link again does nothing at all: no request, no notice.
    const qsizetype before = rig.service.server().requests().size();
    bool again = true;
    // The pending record is gone and the user is signed in, so this is the same case as the
    // signed-in completion without a pending record in failures().
    account.completeSignIn(rig.service.lastCode(), [&again](bool signedIn) { again = signedIn; });
    QTRY_VERIFY(!again);
    QCOMPARE(rig.service.server().requests().size(), before);
    QCOMPARE(account.notice(), std::nullopt);

    // Nothing secret reached the log.
    const QString lines = log.texts().join(QLatin1Char('\n'));
    for (const QString &secret : {rig.service.lastIssuedToken(), rig.service.lastCode(), challengeOf(page),
                                  body.value("app_verifier").toString()})
        QVERIFY2(!lines.contains(secret), qPrintable(secret));
}

// The starts happen at 0, 5 and 15 minutes. The second finds a 5-minute-old record and uses it
// again, so a sign-in page still open from the first start keeps working; the third finds the
// record too old and replaces it.
void TestBrindlarkAccount::startsReuseTheVerifierForTenMinutes()
{
    AccountRig rig;
    BrindlarkAccount &account = rig.make();
    auto start = [&] { QVERIFY(AccountRig::waitFor([&](auto done) { account.startBrowserSignIn(done); })); };
    start();
    const QString stored = rig.secrets.items.value(rig.pendingName());
    rig.clock.advanceSeconds(5 * 60);
    start();
    QCOMPARE(rig.browser.opened.size(), 2);
    QCOMPARE(challengeOf(rig.browser.opened.at(1)), challengeOf(rig.browser.opened.at(0)));
    QCOMPARE(rig.secrets.items.value(rig.pendingName()), stored); // its start keeps counting
    // The record is now 15 minutes old, although the second start was only 10 minutes ago.
    rig.clock.advanceSeconds(10 * 60);
    start();
    QVERIFY(challengeOf(rig.browser.opened.at(2)) != challengeOf(rig.browser.opened.at(0)));
    const auto pending = BrindlarkAccount::PendingSignIn::read(rig.secrets.items.value(rig.pendingName()).toUtf8());
    QVERIFY(pending);
    // The keyring must hold the verifier belonging to the newest page, or that page's callback
    // would fail at the exchange.
    QCOMPARE(BrindlarkAccount::challengeFor(pending->verifier), challengeOf(rig.browser.opened.at(2)));
    QCOMPARE(pending->verifier.size(), 43);
    // Starting a sign-in does not alter the account's state, so it reports no change.
    QCOMPARE(rig.changes, 0);
}

void TestBrindlarkAccount::callbackAfterThePendingSignInExpired_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("signed out") << false;
    QTest::newRow("signed in") << true;
}

// A callback arriving 31 minutes after the start is refused without asking the service, and the
// expired record is deleted. Only a signed-out user is told to start again; someone signed in
// keeps the session and sees no notice.
void TestBrindlarkAccount::callbackAfterThePendingSignInExpired()
{
    QFETCH(bool, signedIn);
    AccountRig rig;
    if (signedIn)
        rig.storeToken(QStringLiteral("tok-0"));
    BrindlarkAccount &account = rig.make();
    QVERIFY(AccountRig::waitFor([&](auto done) { account.startBrowserSignIn(done); }));
    rig.clock.advanceSeconds(31 * 60);
    bool result = true;
    account.completeSignIn(QStringLiteral("code-1"), [&result](bool ok) { result = ok; });
    // Waits on the value, so it holds whether the callback runs at once or later from the event
    // loop.
    QTRY_VERIFY(!result);
    QVERIFY(rig.service.requests(QStringLiteral("/api/v1/activate")).isEmpty());
    QVERIFY(!rig.secrets.items.contains(rig.pendingName())); // the old record is gone
    QCOMPARE(account.isSignedIn(), signedIn);
    QCOMPARE(account.notice(), signedIn ? std::nullopt : std::optional(ServiceErrors::startAgainMessage()));
    QCOMPARE(rig.changes, 0);
}

void TestBrindlarkAccount::codesThatAreNeverSent_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("empty") << "";
    QTest::newRow("spaces only") << "  \t \n";
    // One character over the limit; the second half of the test sends exactly 4096.
    QTest::newRow("over 4096 characters") << QString(4097, QLatin1Char('a'));
    QTest::newRow("a control character") << QStringLiteral("abc\u0001def");
    QTest::newRow("a line break inside") << "abc\ndef";
}

// Malformed codes are dropped locally and leave everything as it was, so the proper link can still
// complete the same sign-in. The test shows this by completing it afterwards with the record it
// seeded.
void TestBrindlarkAccount::codesThatAreNeverSent()
{
    QFETCH(QString, code);
    AccountRig rig;
    // A fresh record is in place, so the code itself is the only possible reason for refusing.
    rig.secrets.items.insert(rig.pendingName(), pendingJson(QStringLiteral("v"), rig.clock.now()));
    BrindlarkAccount &account = rig.make();
    bool result = true;
    account.completeSignIn(code, [&result](bool ok) { result = ok; });
    QTRY_VERIFY(!result);
    QVERIFY(rig.service.server().requests().isEmpty());
    QVERIFY(rig.secrets.items.contains(rig.pendingName()));
    QCOMPARE(account.notice(), std::nullopt);
    QCOMPARE(rig.changes, 0);

    // A code of exactly 4096 characters is sent; a second one during the exchange is not.
    rig.service.failures.insert(QStringLiteral("/api/v1/activate"),
                                FakeHttpServer::Response::json(R"({"token":"tok-1"})"));
    // The scripted exchange bypasses the service's own issuing of tokens, so the token is
    // registered by hand for the account read that follows.
    rig.service.issueToken(QStringLiteral("tok-1"));
    bool first = false;
    bool firstDone = false;
    account.completeSignIn(QString(4096, QLatin1Char('a')), [&](bool ok) {
        first = ok;
        firstDone = true;
    });
    // Checked before the event loop runs again: the account has to be busy as soon as
    // completeSignIn() returns, otherwise the second code below could start an exchange of its
    // own.
    QVERIFY(account.isBusy());
    bool second = true;
    account.completeSignIn(QStringLiteral("other"), [&second](bool ok) { second = ok; });
    // No waiting here: a completion during an exchange is refused before the call returns.
    QVERIFY(!second);
    QTRY_VERIFY_WITH_TIMEOUT(firstDone, 20000);
    QVERIFY(first);
    QCOMPARE(rig.service.requests(QStringLiteral("/api/v1/activate")).size(), 1);
}

// The exchange succeeds, but the account read after it gets a 401. The new token must be removed
// again and the sign-in reported as failed, with one change for the whole sequence rather than one
// for each step.
void TestBrindlarkAccount::exchangeThenRefusedToken()
{
    AccountRig rig;
    rig.service.failures.insert(QStringLiteral("/api/v1/account"), FakeHttpServer::Response::json({}, 401));
    BrindlarkAccount &account = rig.make();
    QVERIFY(!rig.signInThroughBrowser());
    QVERIFY(!account.isSignedIn());
    QCOMPARE(account.notice(), std::optional(ServiceErrors::signedOutMessage()));
    QVERIFY(!rig.secrets.items.contains(rig.tokenName()));
    QVERIFY(!account.isBusy());
    QCOMPARE(rig.changes, 1);
}

// A reply belonging to a session that has ended must not bring its data back. The delayed body is
// a valid account reply, so only the sign-out in between can keep it from being shown.
void TestBrindlarkAccount::lateAccountReplyAfterSignOut()
{
    AccountRig rig;
    rig.storeToken(QStringLiteral("tok-0"));
    // The account read answers slowly; meanwhile the user signs out.
    FakeHttpServer::Response slow = FakeHttpServer::Response::stream({R"({"email":"old@example.org"})"}, 400,
                                                                      "application/json");
    rig.service.failures.insert(QStringLiteral("/api/v1/account"), slow);
    BrindlarkAccount &account = rig.make();
    bool refreshed = false;
    account.refresh([&refreshed] { refreshed = true; });
    QVERIFY(AccountRig::waitFor([&](auto done) { account.signOut(done); }));
    // The result is discarded, but the refresh callback still has to run, or its caller would wait
    // forever.
    QTRY_VERIFY_WITH_TIMEOUT(refreshed, 20000);
    QVERIFY(!account.isSignedIn());
    QCOMPARE(account.info(), std::nullopt); // the old e-mail is not shown
    QCOMPARE(rig.changes, 1);               // the sign-out only
}

// Signing out while an exchange is under way wins: the completion reports false and the token it
// brings is not kept. Since the service has already issued that token, the account must also end
// it there.
void TestBrindlarkAccount::exchangeEndingAfterSignOut()
{
    AccountRig rig;
    rig.secrets.items.insert(rig.pendingName(), pendingJson(QStringLiteral("v"), rig.clock.now()));
    // Registered as valid first, so that its disappearance from validTokens() proves the sign-out
    // request took effect.
    rig.service.issueToken(QStringLiteral("tok-late"));
    rig.service.failures.insert(QStringLiteral("/api/v1/activate"),
                                FakeHttpServer::Response::stream({R"({"token":"tok-late"})"}, 400, "application/json"));
    BrindlarkAccount &account = rig.make();
    bool result = true;
    bool finished = false;
    account.completeSignIn(QStringLiteral("code-1"), [&](bool ok) {
        result = ok;
        finished = true;
    });
    QVERIFY(AccountRig::waitFor([&](auto done) { account.signOut(done); }));
    QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
    QVERIFY(!result);
    QVERIFY(!account.isSignedIn());
    QVERIFY(!rig.secrets.items.contains(rig.tokenName()));
    // The token the late exchange brought is ended at the service.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.service.validTokens().contains(QStringLiteral("tok-late")), 20000);
    const QList<FakeHttpServer::Request> signOuts = rig.service.requests(QStringLiteral("/api/v1/signout"));
    // One request in all: the user's own sign-out had no stored token to end, so this one comes
    // from the late exchange.
    QCOMPARE(signOuts.size(), 1);
    QCOMPARE(signOuts.first().header("Authorization"), QByteArray("Bearer tok-late"));
}

// A keyring that cannot be read is not the same as having no token. The account shows as not
// signed in but marks the token unreadable and retries on a timer, and nothing may delete the
// stored token meanwhile.
void TestBrindlarkAccount::lockedKeyring()
{
    AccountRig rig;
    rig.storeToken(QStringLiteral("tok-0"));
    // Set before make(), so the account already meets the locked keyring when it first looks for
    // its token.
    rig.secrets.available = false;
    BrindlarkAccount &account = rig.make();
    QVERIFY(!account.isSignedIn());
    QVERIFY(account.tokenUnreadable());
    QCOMPARE(account.notice(), std::optional(ServiceErrors::keyringLockedMessage()));
    QCOMPARE(account.storedToken(), std::nullopt);

    // Sign-out refuses: nothing it could delete would be confirmed.
    QVERIFY(AccountRig::waitFor([&](auto done) { account.signOut(done); }));
    QVERIFY(rig.service.server().requests().isEmpty());
    QCOMPARE(account.notice(), std::optional(ServiceErrors::keyringLockedMessage()));

    // Still locked at the next try: nothing changes.
    rig.timers.advance(BrindlarkAccount::kKeyringRetryMs);
    QVERIFY(account.tokenUnreadable());
    // The count is taken here rather than fixed in advance, so the test demands only that
    // unlocking adds exactly one change.
    const int changesWhileLocked = rig.changes;

    // Unlocked: signed in again, the notice goes, the account is read.
    rig.secrets.available = true;
    rig.timers.advance(BrindlarkAccount::kKeyringRetryMs);
    // Needs no waiting because the retry reads the keyring while the timers advance. The account
    // info below arrives over the network and has to be waited for.
    QVERIFY(account.isSignedIn());
    QVERIFY(!account.tokenUnreadable());
    QCOMPARE(rig.changes, changesWhileLocked + 1);
    QTRY_VERIFY_WITH_TIMEOUT(account.info().has_value(), 20000);
    QCOMPARE(account.notice(), std::nullopt);
    QCOMPARE(rig.secrets.items.value(rig.tokenName()), QStringLiteral("tok-0"));
    // Once the token has been read, no retry timer may stay behind.
    QCOMPARE(rig.timers.activeCount(), 0);
}

// With a default configuration there is no service to talk to. Every operation must still call its
// callback, and none may send a request, write to the keyring or open a browser; the browser start
// also leaves its usual notice.
void TestBrindlarkAccount::noServiceAddress()
{
    AccountRig rig;
    BrindlarkAccount &account = rig.make(ServiceConfig());
    QVERIFY(AccountRig::waitFor([&](auto done) { account.refresh(done); }));
    QVERIFY(AccountRig::waitFor([&](auto done) { account.checkSignInProviders({}, done); }));
    QVERIFY(AccountRig::waitFor([&](auto done) { account.signOut(done); }));
    QVERIFY(AccountRig::waitFor([&](auto done) { account.startBrowserSignIn(done); }));
    QCOMPARE(account.notice(), std::optional<QString>(kBrowser));
    QVERIFY(rig.service.server().requests().isEmpty());
    QVERIFY(rig.secrets.writes.isEmpty());
    QVERIFY(rig.browser.opened.isEmpty());
}

// Runs on a QCoreApplication without a display, which is enough because the browser is a fake. The
// .moc include that follows is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBrindlarkAccount)
#include "tst_brindlarkaccount.moc"
