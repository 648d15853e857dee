// The start-up: its order, the pairing code (and the first-launch report on the
// way), the topic memory kept current, and the handlers it installs.
#include "AppFixture.h"
#include "FakeHttpServer.h"
#include "LogCapture.h"

#include "app/Startup.h"
#include "history/Card.h"

#include <QNetworkReply>
#include <QtTest>

namespace {

// Appends a line to a shared journal for each call the order depends on.
class RecordingLink final : public LinkService
{
public:
    // Holds a reference to the test's list, not a copy, so that link, watcher, clipboard and the
    // test's own lambdas write into one sequence. The list has to outlive the recorder.
    explicit RecordingLink(QStringList &journal)
        : m_journal(journal)
    {
    }
    void setCode(const QString &code) override { m_journal << QStringLiteral("link code ") + code; }
    void setServiceName(const QString &) override {}
    // A start without a port is written as port 0, which keeps it apart from a start on a real
    // port.
    void start(std::optional<quint16> port) override { m_journal << QStringLiteral("link start %1").arg(port.value_or(0)); }
    void stop() override { m_journal << QStringLiteral("link stop"); }
    QList<Peer> peers() const override { return {}; }
    quint16 port() const override { return 0; }
    std::optional<QString> problem() const override { return std::nullopt; }
    // Messages stay out of the journal: it holds the order of the start-up steps, and state pushes
    // between them would make the expected list depend on unrelated details.
    void broadcast(const MacMessage &) override {}
    void send(const MacMessage &, const QUuid &) override {}

private:
    QStringList &m_journal;
};

class RecordingWatcher final : public SelectionWatcherService
{
public:
    explicit RecordingWatcher(QStringList &journal)
        : m_journal(journal)
    {
    }
    // Writes down whether the three callbacks were set at the moment of the call. Looking at them
    // after start-up could not tell a handler installed in time from one installed too late, when
    // an early event would already have been lost.
    void start() override
    {
        const bool wired = onTrigger && onActivity && onDoubleTap;
        m_journal << (wired ? QStringLiteral("watcher start, wired") : QStringLiteral("watcher start, unwired"));
        m_running = true;
    }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }
    void setDoubleTapModifier(std::optional<InputMonitor::Modifiers> modifier) override { m_modifier = modifier; }
    std::optional<InputMonitor::Modifiers> doubleTapModifier() const override { return m_modifier; }

private:
    QStringList &m_journal;
    bool m_running = false;
    std::optional<InputMonitor::Modifiers> m_modifier;
};

class RecordingClipboard final : public ClipboardWatcherService
{
public:
    explicit RecordingClipboard(QStringList &journal)
        : m_journal(journal)
    {
    }
    void setWantsEveryCopy(bool wants) override { m_wants = wants; }
    bool wantsEveryCopy() const override { return m_wants; }
    void start() override
    {
        // The parentheses are needed: << binds tighter than ?:, so without them the condition
        // itself would be streamed. Each call adds a line, even when the watcher already runs,
        // which is why order() expects this line twice.
        m_journal << (onCopy && isOwnChange ? QStringLiteral("clipboard start, wired")
                                            : QStringLiteral("clipboard start, unwired"));
        m_running = true;
    }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }

private:
    QStringList &m_journal;
    bool m_wants = false;
    bool m_running = false;
};

// The number goes into the text, so that cards made with different numbers have different
// selections.
Card sampleCard(const Clock &clock, int n)
{
    return Card::make(QStringLiteral("selection number %1").arg(n),
                      {QStringLiteral("Editor"), std::nullopt, CardSource::Kind::Selection}, clock);
}

// The fixture's services with some replaced by recording ones.
AppServices replacing(const AppServices &base, LinkService *link, SelectionWatcherService *watcher,
                      ClipboardWatcherService *clipboard)
{
    // A null pointer keeps the base's service; a replacement is used in place and has to outlive
    // the model built from the result. Designated initializers must follow the order in which
    // AppServices declares its members. A member not named here gets its default instead of the
    // base's value, as historyInBackground does, so a test that needs it has to set it on the
    // result.
    return AppServices{
        .defaults = base.defaults,
        .secrets = base.secrets,
        .loginItem = base.loginItem,
        .accessibility = base.accessibility,
        .frontmost = base.frontmost,
        .pasteboard = base.pasteboard,
        .clock = base.clock,
        .timers = base.timers,
        .link = link ? *link : base.link,
        .balloons = base.balloons,
        .account = base.account,
        .engines = base.engines,
        .remoteConfig = base.remoteConfig,
        .modePanel = base.modePanel,
        .windows = base.windows,
        .tellPanel = base.tellPanel,
        .hotKeys = base.hotKeys,
        .watcher = watcher ? *watcher : base.watcher,
        .reader = base.reader,
        .clipboard = clipboard ? *clipboard : base.clipboard,
        .bubble = base.bubble,
        .historyDirectory = base.historyDirectory,
        .uiLanguages = base.uiLanguages,
    };
}

const QString validCode = QStringLiteral("ABCDEFGHJKMNPQRSTVWX");

} // namespace

// The tests share AppFixture's fakes, which are set up before the model is built and started.
// Timers move when a test calls f.timers.advance(), so a delay can be checked to the millisecond
// without waiting. Real waiting, with the QTRY macros or a short qWait(), is kept for things
// outside those timers: requests to the local HTTP server and the history read on a worker.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void order();
    void memoryRebuilds();
    void historyReadInBackground();
    void pairingCode_data();
    void pairingCode();
    void lockedStoreKeepsTheLinkDown();
    void pairingCodeAnsweredLate_data();
    void pairingCodeAnsweredLate();
    void firstLaunchRequest();
    void quittingAbortsTheReport();
    void accountChange_data();
    void accountChange();
    void accessibilityWatch();
    void linkStartsOnce();
    void remoteConfigPushes();
    void signedInAccountRefreshesAfterStart_data();
    void signedInAccountRefreshesAfterStart();
    void companionsReachTheController();
    void startLines();
    void doubleTapModifier_data();
    void doubleTapModifier();
    void noDisplaySaysSo();
};

// Runs one start with everything switched on and compares a single journal, so a step that moves,
// disappears or happens twice makes the test fail.
void TestStartup::order()
{
    AppFixture f;
    f.storeSettings(QStringLiteral("[General]\ncapturing=true\nsendCopies=true\n"));
    f.accessibility.granted = true;
    // With a usable code in the store none is generated, and the journal lines can be compared
    // with a fixed text.
    f.secrets.items.insert(QStringLiteral("pairing-code"), validCode);
    {
        // A history of two cards, written by an earlier run.
        CardStore earlier(f.clock, f.scratch.filePath(QStringLiteral("history")));
        earlier.append(sampleCard(f.clock, 1));
        earlier.append(sampleCard(f.clock, 2));
        // The cards have to be on disk before the model is made, since it reads the same directory
        // through a store of its own.
        QVERIFY(earlier.save());
    }
    QStringList journal;
    RecordingLink link(journal);
    RecordingWatcher watcher(journal);
    RecordingClipboard clipboard(journal);
    AppModel model(replacing(f.services(), &link, &watcher, &clipboard));
    // The count is read when the signal arrives. "from 2 cards" therefore shows that the history
    // was loaded before the memory was built; the other order would write 0.
    connect(&model.memory(), &MemoryIndex::revisionChanged, this,
            [&] { journal << QStringLiteral("memory rebuilt from %1 cards").arg(model.store().cards().size()); });
    connect(&model, &AppModel::pairingCodeChanged, this, [&] { journal << QStringLiteral("code ") + model.pairingCode(); });
    // Checked before start() so that the same check afterwards proves that start() installed the
    // handler.
    QVERIFY(!f.account.onChange);

    model.start();

    // The code comes first because the link needs it: the link is stopped, given the code and only
    // then started. Both watchers start after that, with their callbacks already in place.
    QCOMPARE(journal, (QStringList{
                          QStringLiteral("code ") + validCode,
                          QStringLiteral("memory rebuilt from 2 cards"),
                          QStringLiteral("link stop"),
                          QStringLiteral("link code ") + validCode,
                          QStringLiteral("link start 47611"),
                          QStringLiteral("watcher start, wired"),
                          QStringLiteral("clipboard start, wired"),
                          // Capture is brought in line once more after the hot keys.
                          QStringLiteral("clipboard start, wired"),
                      }));
    QVERIFY(f.account.onChange);
    QVERIFY(link.onHello && link.onMessage);
    QVERIFY(f.bubble.onExpire);
    QCOMPARE(f.remoteConfig.starts, 1);
    QVERIFY(model.launchAtLogin() == f.loginItem.isEnabled());
    // Called once: a second start changes nothing.
    journal.clear();
    model.start();
    QVERIFY(journal.isEmpty());
}

// Follows the rebuild delay on both sides of its edge: after 599 ms nothing has happened, one more
// millisecond triggers it.
void TestStartup::memoryRebuilds()
{
    AppFixture f;
    AppModel &model = f.build();
    QSignalSpy rebuilt(&model.memory(), &MemoryIndex::revisionChanged);
    model.start();
    // The first build happens inside start() itself, before any timer has moved.
    QCOMPARE(rebuilt.size(), 1);
    // Once more 0.6 s later, although nothing changed.
    f.timers.advance(599);
    QCOMPARE(rebuilt.size(), 1);
    f.timers.advance(1);
    QCOMPARE(rebuilt.size(), 2);
    // 0.6 s after the list stops changing.
    model.store().append(sampleCard(f.clock, 1));
    // The second card arrives 400 ms into the first one's delay and starts the delay afresh. At
    // 599 ms after it, 999 ms have passed since the first card and there is still no rebuild; it
    // comes at 1000, once for both cards.
    f.timers.advance(400);
    model.store().append(sampleCard(f.clock, 2));
    f.timers.advance(599);
    QCOMPARE(rebuilt.size(), 2);
    f.timers.advance(1);
    QCOMPARE(rebuilt.size(), 3);
    // The delay fires once and does not repeat, so a long quiet time adds no rebuild.
    f.timers.advance(5000);
    QCOMPARE(rebuilt.size(), 3);
}

// The program reads the history on a worker: start-up goes on without it (the
// link, the hot keys, the start line), and the topic memory is first built from
// the whole history once it has arrived.
void TestStartup::historyReadInBackground()
{
    AppFixture f;
    {
        CardStore earlier(f.clock, f.scratch.filePath(QStringLiteral("history")));
        earlier.append(sampleCard(f.clock, 1));
        earlier.append(sampleCard(f.clock, 2));
        QVERIFY(earlier.save());
    }
    // The flag is set on a copy of the fixture's services, so the model is built here instead of
    // with f.build().
    AppServices services = f.services();
    services.historyInBackground = true;
    AppModel model(services);
    QStringList rebuilds;
    connect(&model.memory(), &MemoryIndex::revisionChanged, this,
            [&] { rebuilds << QStringLiteral("from %1 cards").arg(model.store().cards().size()); });
    LogCapture log;
    model.start();
    // start() has returned while the read is still open. The checks up to the QTRY below run
    // without an event loop in between, and describe the program before its history is there.
    QVERIFY(model.store().isLoading());
    QCOMPARE(f.link.starts.size(), 1);
    QVERIFY(log.contains(QStringLiteral("started: ")));
    // A memory built now would come from an empty store and would have to be thrown away.
    QVERIFY(rebuilds.isEmpty());
    // A companion linking meanwhile gets the history once it has been read.
    const QUuid phone = QUuid::createUuid();
    f.link.onHello(phone);
    // The companion gets nothing yet, not even an empty list, which it could take for an empty
    // history.
    QVERIFY(f.link.sent.isEmpty());

    // Runs the event loop until the worker's result has reached the store.
    QTRY_COMPARE(model.store().cards().size(), 2);
    // One entry, from both cards: the memory was neither built from a part of the history nor
    // built twice on arrival.
    QCOMPARE(rebuilds, QStringList{QStringLiteral("from 2 cards")});
    QVERIFY(!f.link.sent.isEmpty());
    // Other messages may be sent as well, so the first one holding cards is searched for. The
    // lambda's parameter is generic, which makes "template" necessary before as<>().
    const auto cards = std::find_if(f.link.sent.cbegin(), f.link.sent.cend(),
                                    [](const auto &sent) { return sent.first.template as<MacMessage::Cards>(); });
    QVERIFY(cards != f.link.sent.cend());
    QCOMPARE(cards->first.as<MacMessage::Cards>()->cards.size(), 2);
    // And once more 0.6 s later, as after any start.
    f.timers.advance(Startup::memoryRebuildDelayMs);
    QCOMPARE(rebuilds.size(), 2);
}

// Two decisions are tabled together: whether the stored code is kept, and whether the first launch
// is reported. A report needs a new code, a service address and no earlier attempt; the last two
// rows each take one of these away.
void TestStartup::pairingCode_data()
{
    QTest::addColumn<QString>("stored"); // "-": nothing stored
    QTest::addColumn<bool>("serviceAddress");
    QTest::addColumn<bool>("triedBefore");
    QTest::addColumn<QString>("code"); // "new": a fresh code
    QTest::addColumn<bool>("reported");

    QTest::newRow("valid") << validCode << true << false << validCode << false;
    QTest::newRow("lower case, kept as stored") << "abcdefghjkmnpqrstvwx" << true << false << "abcdefghjkmnpqrstvwx" << false;
    QTest::newRow("with separators, kept as stored")
        << "ABCDE-FGHJK-MNPQR-STVWX" << true << false << "ABCDE-FGHJK-MNPQR-STVWX" << false;
    QTest::newRow("19 characters: a new code and the report") << "ABCDEFGHJKMNPQRSTVW" << true << false << "new" << true;
    QTest::newRow("letters outside the alphabet do not count")
        << "ABCDEFGHJKMNPQRSTVWI" << true << false << "new" << true;
    QTest::newRow("nothing stored: a new code and the report") << "-" << true << false << "new" << true;
    QTest::newRow("no service address: no report") << "-" << false << false << "new" << false;
    QTest::newRow("already tried: no report") << "-" << true << true << "new" << false;
}

void TestStartup::pairingCode()
{
    QFETCH(QString, stored);
    QFETCH(bool, serviceAddress);
    QFETCH(bool, triedBefore);
    QFETCH(QString, code);
    QFETCH(bool, reported);

    FakeHttpServer server;
    QVERIFY(server.listen());
    AppFixture f;
    if (triedBefore)
        f.storeSettings(QStringLiteral("[General]\nanonymousLaunchCountAttempted=true\n"));
    if (stored != QLatin1String("-"))
        f.secrets.items.insert(QStringLiteral("pairing-code"), stored);
    if (serviceAddress)
        f.account.baseURL = server.url(QStringLiteral("/service"));
    AppModel &model = f.build();
    model.start();

    if (code == QLatin1String("new")) {
        QVERIFY(PairingInvite::isValid(model.pairingCode()));
        // Matters for the rows whose stored text is unusable: it has to be replaced, not repaired
        // or used as it is.
        QVERIFY(model.pairingCode() != stored);
        QCOMPARE(f.secrets.items.value(QStringLiteral("pairing-code")), model.pairingCode());
    } else {
        QCOMPARE(model.pairingCode(), code);
        // A code that is kept is not written back either, so its case and separators stay as they
        // were in the store.
        QVERIFY(f.secrets.writes.isEmpty());
    }
    QCOMPARE(f.link.code, model.pairingCode());
    QVERIFY(!model.pairingProblem());
    // Recorded before the request, and only with an address.
    QCOMPARE(f.defaults().boolValue(QStringLiteral("anonymousLaunchCountAttempted")), reported || triedBefore);
    if (reported) {
        QTRY_COMPARE(server.requests().size(), 1);
    } else {
        // The absence of a request cannot be waited for, so the event loop gets 20 ms in which a
        // stray one could arrive.
        QTest::qWait(20);
        QCOMPARE(server.requests().size(), 0);
    }
}

void TestStartup::lockedStoreKeepsTheLinkDown()
{
    LogCapture log;
    AppFixture f;
    // With an address set, a missing report can be put down to the locked store and not to a
    // missing address.
    f.account.baseURL = QUrl(QStringLiteral("http://127.0.0.1:9/"));
    f.secrets.items.insert(QStringLiteral("pairing-code"), validCode);
    // The code is in the store but cannot be read. Start-up must tell this from an empty store,
    // where a new code would be right; here a new one would replace the code that comes back on
    // unlocking.
    f.secrets.available = false;
    AppModel &model = f.build();
    QSignalSpy problem(&model, &AppModel::pairingCodeChanged);
    model.start();

    // Nothing replaced, nothing reported, the link waits, and the user is told.
    QVERIFY(model.pairingCode().isEmpty());
    QVERIFY(!f.secrets.writes.contains(QStringLiteral("pairing-code")));
    // The attempt is not marked as made, because a locked store says nothing about whether this is
    // a first launch.
    QVERIFY(!f.defaults().boolValue(QStringLiteral("anonymousLaunchCountAttempted")));
    QVERIFY(f.link.starts.isEmpty());
    QVERIFY(model.pairingProblem());
    QVERIFY(log.contains(QStringLiteral("the companion link waits")));

    // Still locked at the next look: still waiting.
    f.timers.advance(Startup::pairingRetryMs);
    QVERIFY(f.link.starts.isEmpty());
    // Unlocked: the stored code is taken and the link starts with it.
    f.secrets.available = true;
    f.timers.advance(Startup::pairingRetryMs);
    QCOMPARE(model.pairingCode(), validCode);
    QCOMPARE(f.link.code, validCode);
    QCOMPARE(f.link.starts.size(), 1);
    QVERIFY(!model.pairingProblem());
    // The code was only read: taking it up after the wait does not store it again.
    QVERIFY(f.secrets.writes.isEmpty());
    // No more looking once it has a code.
    f.timers.advance(Startup::pairingRetryMs * 3);
    QCOMPARE(f.link.starts.size(), 1);
}

void TestStartup::pairingCodeAnsweredLate_data()
{
    QTest::addColumn<QString>("stored"); // "-": nothing stored
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<bool>("newCodeMeanwhile");

    QTest::newRow("a stored code") << validCode << true << false;
    QTest::newRow("nothing stored: a new code") << "-" << true << false;
    QTest::newRow("a code made meanwhile wins") << validCode << true << true;
    QTest::newRow("a locked keyring: the link waits on") << validCode << false << false;
}

// Covers a store that answers after start() has returned. Until then the code is simply unknown,
// which is neither a missing code nor a failure.
void TestStartup::pairingCodeAnsweredLate()
{
    QFETCH(QString, stored);
    QFETCH(bool, unlocked);
    QFETCH(bool, newCodeMeanwhile);

    LogCapture log;
    AppFixture f;
    if (stored != QLatin1String("-"))
        f.secrets.items.insert(QStringLiteral("pairing-code"), stored);
    // Reads stay open until finishDeferredReads() is called, so the test decides what happens
    // between the question and its answer.
    f.secrets.deferReads = true;
    AppModel &model = f.build();
    model.start();

    // The start goes on without the code; only the link waits for it.
    QVERIFY(log.contains(QStringLiteral("started: ")));
    QVERIFY(model.pairingCode().isEmpty());
    QVERIFY(f.link.starts.isEmpty());
    // An unanswered read is not yet a problem to show; one appears only when the answer says that
    // the store is locked.
    QVERIFY(!model.pairingProblem());

    QString made;
    if (newCodeMeanwhile) {
        // The call returns something that tests false when it succeeds. The link starts at once
        // with the new code, although the old read is still open.
        QVERIFY(!model.makeNewPairingCode());
        made = model.pairingCode();
        QCOMPARE(f.link.starts.size(), 1);
    }
    // Set before the reads are finished, so that the late answers report the store as open or
    // locked according to the row.
    f.secrets.available = unlocked;
    f.secrets.finishDeferredReads();

    if (!unlocked) {
        QVERIFY(model.pairingCode().isEmpty());
        QVERIFY(f.link.starts.isEmpty());
        QVERIFY(model.pairingProblem());
        QVERIFY(!f.secrets.writes.contains(QStringLiteral("pairing-code")));
        return;
    }
    if (newCodeMeanwhile)
        QCOMPARE(model.pairingCode(), made);
    else if (stored == QLatin1String("-"))
        QVERIFY(PairingInvite::isValid(model.pairingCode()));
    else
        QCOMPARE(model.pairingCode(), stored);
    // In the row with a code made meanwhile this also shows that the store holds the new code and
    // no longer the one the late read brought.
    QCOMPARE(f.secrets.items.value(QStringLiteral("pairing-code")), model.pairingCode());
    QCOMPARE(f.link.code, model.pairingCode());
    // A late answer that loses to a newer code must not restart the link either: it is still the
    // one start made with that code.
    QCOMPARE(f.link.starts.size(), 1);
    QVERIFY(!model.pairingProblem());
}

void TestStartup::firstLaunchRequest()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    AppFixture f;
    f.account.baseURL = server.url(QStringLiteral("/base"));
    AppModel &model = f.build();
    model.start();
    QTRY_COMPARE(server.requests().size(), 1);
    const FakeHttpServer::Request request = server.requests().constFirst();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/base/api/v1/metrics/first-launch"));
    QCOMPARE(request.header("User-Agent"), QByteArray("Brindlark"));
    // The request carries no body, cookie or authorization, so the bare fact of the call is what
    // it reports.
    QVERIFY(request.body.isEmpty());
    QVERIFY(!request.hasHeader("Cookie"));
    QVERIFY(!request.hasHeader("Authorization"));

    // The report's path is added to whatever path the address has, and a closing slash does not
    // double: "/v2/" gives "/v2/api/...", while an address without a path gives "/api/...".
    QCOMPARE(Startup::firstLaunchReportURL(QUrl(QStringLiteral("https://example.org"))),
             QUrl(QStringLiteral("https://example.org/api/v1/metrics/first-launch")));
    QCOMPARE(Startup::firstLaunchReportURL(QUrl(QStringLiteral("https://example.org/v2/"))),
             QUrl(QStringLiteral("https://example.org/v2/api/v1/metrics/first-launch")));
}

// A report still on its way when the program quits is abandoned then: its
// connection closes and nothing of it is left for the application's end.
void TestStartup::quittingAbortsTheReport()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    // The server sends a first piece and keeps the connection open, so the reply cannot finish by
    // itself and is certain to be under way when it is aborted.
    FakeHttpServer::Response held = FakeHttpServer::Response::stream({"waiting"});
    held.ending = FakeHttpServer::Ending::StayOpen;
    server.setResponse(QStringLiteral("/base/api/v1/metrics/first-launch"), held);
    AppFixture f;
    f.account.baseURL = server.url(QStringLiteral("/base"));
    AppModel &model = f.build();
    model.start();
    QTRY_COMPARE(server.requests().size(), 1);
    // Proves that a reply exists and hangs on the application object; without this the last check
    // would pass even if there had never been one.
    QVERIFY(!QCoreApplication::instance()->findChildren<QNetworkReply *>().isEmpty());

    model.abortRequestsInFlight();
    QVERIFY(server.waitForClientCloses(1));
    // An object given to deleteLater() goes when its DeferredDelete event is delivered. Sending
    // these events here removes the reply now, without returning to an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(QCoreApplication::instance()->findChildren<QNetworkReply *>().isEmpty());
}

void TestStartup::accountChange_data()
{
    QTest::addColumn<QString>("key"); // "stored", "absent", "unreadable"
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("hosted");
    QTest::addColumn<QString>("source");

    QTest::newRow("signed in, no key: the hosted service") << "absent" << true << true << "brindlark";
    QTest::newRow("signed in, a key stored: the key stays") << "stored" << true << true << "apiKey";
    // A key that cannot be read is not treated as absent: switching here would drop the user's own
    // key just because the store was locked.
    QTest::newRow("signed in, the keyring locked: the key stays") << "unreadable" << true << true << "apiKey";
    QTest::newRow("signed out") << "absent" << false << true << "apiKey";
    QTest::newRow("no hosted answers in this build") << "absent" << true << false << "apiKey";
}

// Every row starts on the API key, so a switch to the hosted service shows up in engineKind() and
// the other rows show that none took place.
void TestStartup::accountChange()
{
    QFETCH(QString, key);
    QFETCH(bool, signedIn);
    QFETCH(bool, hosted);
    QFETCH(QString, source);

    AppFixture f;
    f.storeSettings(QStringLiteral("[General]\nengineKind=apiKey\n"));
    if (key == QLatin1String("stored"))
        f.secrets.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-test"));
    // A locked store hides the pairing code as well as the key. In that row the link therefore
    // never starts, and the last check expects 0 starts instead of 1.
    f.secrets.available = key != QLatin1String("unreadable");
    f.account.hosted = hosted;
    f.account.baseURL = QUrl(QStringLiteral("http://127.0.0.1:9/"));
    f.secrets.items.insert(QStringLiteral("pairing-code"), validCode);
    AppModel &model = f.build();
    model.start();
    const int statesBefore = f.link.stateCount();

    f.account.signedIn = signedIn;
    f.account.changeNow();
    QCOMPARE(model.engineKind().rawValue(), source);
    // A state goes out on every account change, also in the rows where the answer source stays the
    // same, since the companions show more than the source. The count is compared with the one
    // after start(), which may have sent states of its own.
    QVERIFY(f.link.stateCount() > statesBefore);
    // The link already ran: not restarted.
    QCOMPARE(f.link.starts.size(), key == QLatin1String("unreadable") ? 0 : 1);
}

void TestStartup::accessibilityWatch()
{
    LogCapture log;
    AppFixture f;
    f.storeSettings(QStringLiteral("[General]\ncapturing=true\n"));
    f.accessibility.granted = true;
    AppModel &model = f.build();
    model.start();
    QVERIFY(f.watcher.running);
    const int states = f.link.stateCount();

    f.accessibility.granted = false;
    // Changing the fake tells the model nothing; it notices the new value when its periodic check
    // runs.
    f.timers.advance(Startup::accessibilityCheckMs);
    QVERIFY(!model.accessibilityGranted());
    QVERIFY(!f.watcher.running);
    QVERIFY(log.contains(QStringLiteral("accessibility access is now missing")));
    // One change, one state: losing the access and stopping the watcher are reported together.
    QCOMPARE(f.link.stateCount(), states + 1);

    // Unchanged: nothing happens.
    f.timers.advance(Startup::accessibilityCheckMs * 2);
    QCOMPARE(f.link.stateCount(), states + 1);

    f.accessibility.granted = true;
    f.timers.advance(Startup::accessibilityCheckMs);
    // The capturing setting was not touched by the loss, so the watcher starts again without the
    // user doing anything.
    QVERIFY(f.watcher.running);
    QVERIFY(log.contains(QStringLiteral("accessibility access is now granted")));
}

void TestStartup::linkStartsOnce()
{
    AppFixture f;
    f.secrets.items.insert(QStringLiteral("pairing-code"), validCode);
    AppModel &model = f.build();
    QVERIFY(!model.pairingInvite().port);
    model.start();
    model.updateLinkServer();
    model.updateLinkServer();
    // start() and the two updates together lead to one start: updateLinkServer() leaves a link
    // alone that it has already started.
    QCOMPARE(f.link.starts, (QList<std::optional<quint16>>{quint16(47611)}));
    QCOMPARE(f.link.serviceName, Startup::machineName());
    // The invite has no port until the server listens.
    QVERIFY(!model.pairingInvite().port);
    f.link.listeningPort = 47611;
    const PairingInvite invite = model.pairingInvite();
    QCOMPARE(invite.code, validCode);
    QCOMPARE(invite.port, std::optional<quint16>(47611));
    QCOMPARE(invite.macName, std::optional<QString>(Startup::machineName()));
    // A new code restarts it.
    model.restartLink();
    // Unlike updateLinkServer(), restartLink() starts the link again even though its port and code
    // are the same.
    QCOMPARE(f.link.starts.size(), 2);
}

void TestStartup::remoteConfigPushes()
{
    AppFixture f;
    AppModel &model = f.build();
    model.start();
    // The spy and the state count are set up after start(), so what they show was caused by the
    // arriving configuration.
    QSignalSpy changed(&model, &AppModel::changed);
    const int states = f.link.stateCount();
    f.remoteConfig.arrive();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.link.stateCount(), states + 1);
}

void TestStartup::signedInAccountRefreshesAfterStart_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("signed in") << true;
    QTest::newRow("signed out") << false;
}

void TestStartup::signedInAccountRefreshesAfterStart()
{
    QFETCH(bool, signedIn);
    AppFixture f;
    f.account.signedIn = signedIn;
    AppModel &model = f.build();
    model.start();
    // The refresh is queued and not run inside start(), so start-up does not wait for the account.
    // One pass of the event loop delivers it.
    QCOMPARE(f.account.refreshes, 0);
    QCoreApplication::processEvents();
    QCOMPARE(f.account.refreshes, signedIn ? 1 : 0);
}

void TestStartup::companionsReachTheController()
{
    AppFixture f;
    AppModel &model = f.build();
    model.start();
    const QUuid phone = QUuid::createUuid();
    f.link.hello(phone, QStringLiteral("Phone"));
    QVERIFY(!f.link.sent.isEmpty());
    QCOMPARE(f.link.sent.constFirst().second, phone);
    // Gone controller: the link's callbacks do nothing.
    f.model.reset();
    const qsizetype sent = f.link.sent.size();
    // The fixture's link outlives the model and still holds its callbacks. They have to notice
    // that the model is gone; one that used it anyway would touch freed memory.
    f.link.hello(QUuid::createUuid(), QStringLiteral("Tablet"));
    QCOMPARE(f.link.sent.size(), sent);
}

void TestStartup::startLines()
{
    LogCapture log;
    AppFixture f;
    f.uiLanguages = {QStringLiteral("ar-EG")};
    f.storeSettings(QStringLiteral("[General]\ncapturing=true\n"));
    f.accessibility.granted = true;
    AppModel &model = f.build();
    model.start();
    // The text ends at the separator dot, so what follows it in the log line is left open. On
    // failure the captured lines are printed.
    QVERIFY2(log.contains(QStringLiteral("started: accessibility true, capturing true, answers from API key \u00B7 ")),
             qPrintable(log.texts().join(u'\n')));
    QVERIFY(log.contains(QStringLiteral("language: ar-EG, right to left: true")));
}

void TestStartup::doubleTapModifier_data()
{
    QTest::addColumn<QString>("sendKey");
    QTest::addColumn<int>("modifier"); // -1: none

    QTest::newRow("the hot key: no double tap") << "hotkey" << -1;
    // The setting's values keep the Mac names of the keys; Option is watched as Alt and Command as
    // Super.
    QTest::newRow("Option") << "doubleOption" << int(InputMonitor::Modifier::Alt);
    QTest::newRow("Command") << "doubleCommand" << int(InputMonitor::Modifier::Super);
    QTest::newRow("Control") << "doubleControl" << int(InputMonitor::Modifier::Control);
}

void TestStartup::doubleTapModifier()
{
    QFETCH(QString, sendKey);
    QFETCH(int, modifier);

    AppFixture f;
    f.storeSettings(QStringLiteral("[General]\nsendKey=%1\n").arg(sendKey));
    AppModel &model = f.build();
    // Nothing is set while the model is built; start() passes the modifier on, once, also when the
    // result is "none".
    QCOMPARE(f.watcher.modifierSets, 0);
    model.start();
    QCOMPARE(f.watcher.modifierSets, 1);
    if (modifier < 0)
        QVERIFY(!f.watcher.modifier);
    else
        QCOMPARE(int(*f.watcher.modifier), modifier);
    // The double tap reads the selection like the send key.
    QVERIFY(f.watcher.onDoubleTap);
    f.accessibility.granted = true;
    // The model keeps its own copy of the access state. Setting it directly saves waiting for the
    // periodic check.
    model.setAccessibilityGranted(true);
    f.frontmost.info = FrontmostApp::Info{77, QStringLiteral("org.example.Other"), QStringLiteral("Other"), {}, false};
    f.watcher.onDoubleTap();
    // Holds in the "hotkey" row too: the handler is installed whatever the setting, and the
    // modifier alone decides whether the watcher has a double tap to report.
    QCOMPARE(f.reader.reads.size(), 1);
}

void TestStartup::noDisplaySaysSo()
{
    // A watcher that cannot start (no X11 display) leaves a sentence, once.
    class DeadWatcher final : public SelectionWatcherService
    {
    public:
        void start() override {}
        void stop() override {}
        // start() returns nothing, so a watcher that still says it is not running afterwards is
        // how the model learns of the failure.
        bool isRunning() const override { return false; }
        void setDoubleTapModifier(std::optional<InputMonitor::Modifiers>) override {}
        std::optional<InputMonitor::Modifiers> doubleTapModifier() const override { return std::nullopt; }
    } dead;

    LogCapture log;
    AppFixture f;
    f.storeSettings(QStringLiteral("[General]\ncapturing=true\n"));
    f.accessibility.granted = true;
    // With a key stored, a missing key cannot be the problem that currentProblem() returns below.
    f.secrets.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-test"));
    AppModel model(replacing(f.services(), nullptr, &dead, nullptr));
    model.start();
    // A second attempt fails just like the first. The problem must remain visible, but the log
    // line must not be written again, as the count below checks.
    model.updateCapture();
    QVERIFY(model.captureProblem());
    QCOMPARE(model.currentProblem(), model.captureProblem());
    QCOMPARE(model.macState().problem, model.captureProblem());
    int lines = 0;
    for (const QString &text : log.texts())
        lines += text.contains(QStringLiteral("no X11 display")) ? 1 : 0;
    QCOMPARE(lines, 1);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
