// The real brindlark read by assistive technology while its windows come and go: a
// helper walks the program's whole accessibility tree every 50 ms and answers every
// event it hears, as a screen reader does, while the test opens answers from
// selections, expands each into a window, types into its field, and closes it, by
// the window manager or by its own Close button; History and Settings open and
// close too. The program must live through all of it.
#include "DesktopProbe.h"
#include "FakeAnthropic.h"
#include "XTestDriver.h"

#include "platform/LibsecretStore.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/keysym.h>

#include <memory>

namespace {

const QString kApiKeyAccount = QStringLiteral("anthropic-api-key");
const QString kPhrase = QStringLiteral("the entropy never decreases");
constexpr int kAnswerWindows = 30;

} // namespace

class TestReaderLoad : public QObject
{
    Q_OBJECT

    FakeAnthropic m_server;
    XTestDriver m_input;
    DesktopProbe m_desktop;
    QTemporaryDir m_home;
    QProcess m_program;
    QString m_programLog;
    QProcess m_reader;
    QProcess m_walker;
    QPoint m_dragFrom;
    QPoint m_dragTo;

    QString programLog()
    {
        m_programLog += QString::fromUtf8(m_program.readAllStandardError());
        return m_programLog;
    }

    // Still running; otherwise the test stops with what it last wrote.
    bool programLives()
    {
        if (m_program.state() == QProcess::Running)
            return true;
        qWarning("brindlark ended (exit %d, %s); its log:\n%s", m_program.exitCode(),
                 m_program.exitStatus() == QProcess::CrashExit ? "crashed" : "exited", qPrintable(programLog()));
        return false;
    }

    // One command to the walker and its one-line answer.
    QString ask(const QString &command)
    {
        m_walker.write(command.toUtf8() + '\n');
        QElapsedTimer waited;
        waited.start();
        while (!m_walker.canReadLine() && waited.elapsed() < 60000 && m_walker.state() == QProcess::Running)
            m_walker.waitForReadyRead(50);
        return QString::fromUtf8(m_walker.readLine()).trimmed();
    }

    // The desktop box of the first showing object of the program with that name.
    QRect where(const QString &name)
    {
        const QStringList parts = ask(QStringLiteral("where ") + name).split(u' ');
        if (parts.size() != 5 || parts.first() != u"at")
            return {};
        return QRect(parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt(), parts.at(4).toInt());
    }

    QList<DesktopProbe::Window> topLevels()
    {
        QList<DesktopProbe::Window> found;
        for (const DesktopProbe::Window &window : m_desktop.windowsOf(m_program.processId()))
            if (window.topLevel)
                found << window;
        return found;
    }

    bool shows(xcb_window_t id)
    {
        for (const DesktopProbe::Window &window : topLevels())
            if (window.id == id)
                return true;
        return false;
    }

    // The largest top-level window of the program that is not among `before`.
    DesktopProbe::Window newWindow(const QSet<xcb_window_t> &before)
    {
        DesktopProbe::Window best;
        for (const DesktopProbe::Window &window : topLevels())
            if (!before.contains(window.id) && window.rect.width() >= 120 && window.rect.height() >= 40
                && window.rect.width() * window.rect.height() > best.rect.width() * best.rect.height())
                best = window;
        return best;
    }

    QSet<xcb_window_t> shownNow()
    {
        QSet<xcb_window_t> ids;
        for (const DesktopProbe::Window &window : topLevels())
            ids.insert(window.id);
        return ids;
    }

    // Asks the window manager to close a window, as its close button, wmctrl -c or a
    // pager does.
    void closeByWindowManager(xcb_window_t window)
    {
        xcb_connection_t *c = m_desktop.connection();
        auto *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 17, "_NET_CLOSE_WINDOW"), nullptr);
        QVERIFY(reply);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = reply->atom;
        std::free(reply);
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2; // from a pager: the user asked
        xcb_send_event(c, 0, m_desktop.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(c);
    }

    void clickAt(const QRect &box)
    {
        m_input.click(box.center());
    }

    // Runs the action of a named object of the program once it shows; false when none did.
    bool press(const QString &name, int timeoutMs = 30000)
    {
        QElapsedTimer waited;
        waited.start();
        while (ask(QStringLiteral("press ") + name) != u"pressed") {
            if (waited.elapsed() > timeoutMs || m_program.state() != QProcess::Running)
                return false;
            QTest::qWait(100);
        }
        return true;
    }

    // Waits for a box of a named object of the program; an empty box when none shows.
    QRect waitFor(const QString &name, int timeoutMs = 30000)
    {
        QElapsedTimer waited;
        waited.start();
        QRect box;
        while ((box = where(name)).isEmpty() && waited.elapsed() < timeoutMs && m_program.state() == QProcess::Running)
            QTest::qWait(100);
        return box;
    }

    // One answer: a new selection, its balloon expanded into a window, a click into
    // its field, a few letters and Escape, then the window closed one way or the other.
    enum class Closing { WindowManager, CloseButton };

    // The windows the program shows to assistive technology, hidden ones included.
    int accessibleWindows()
    {
        const QStringList parts = ask(QStringLiteral("windows")).split(u' ');
        return parts.size() == 2 ? parts.at(1).toInt() : -1;
    }

    void answerWindow(int round, Closing closing)
    {
        const QSet<xcb_window_t> before = shownNow();
        const int windowsBefore = accessibleWindows();
        // A click on the paragraph ends the earlier selection, so the same words count
        // anew; a drag the program missed while it was busy is made again.
        for (int attempt = 0; attempt < 3 && m_server.requests().size() == round; ++attempt) {
            m_input.click(m_dragTo + QPoint(0, 48));
            QTest::qWait(400);
            m_input.drag(m_dragFrom, m_dragTo);
            QElapsedTimer waited;
            waited.start();
            while (m_server.requests().size() == round && waited.elapsed() < 6000 && programLives())
                QTest::qWait(50);
        }
        QCOMPARE(m_server.requests().size(), round + 1);
        QVERIFY(programLives());
        QTRY_VERIFY_WITH_TIMEOUT(newWindow(before).id != XCB_NONE || !programLives(), 10000);
        QVERIFY(programLives());
        const xcb_window_t balloon = newWindow(before).id;

        QVERIFY2(press(QStringLiteral("Expand into a window")) || !programLives(), "no Expand button");
        QTRY_VERIFY_WITH_TIMEOUT(m_desktop.rectOf(balloon).height() >= 300 || !programLives(), 10000);
        QVERIFY(programLives());

        const QRect field = waitFor(QStringLiteral("Ask a follow-up…"));
        QVERIFY2(!field.isEmpty() && programLives(), "the expanded window shows no follow-up field");
        clickAt(field);
        QTest::qWait(150);
        for (const xcb_keysym_t key : {XK_w, XK_h, XK_y})
            m_input.tap(key);
        QTest::qWait(100);
        m_input.tap(XK_Escape);
        QTest::qWait(150);
        QVERIFY(programLives());

        switch (closing) {
        case Closing::WindowManager:
            closeByWindowManager(balloon);
            break;
        case Closing::CloseButton: {
            const QRect close = waitFor(QStringLiteral("Close (Esc)"));
            QVERIFY2(!close.isEmpty() && programLives(), "the expanded window shows no Close button");
            // Resting on it first, as a hand does: its tool tip shows.
            m_input.move(close.center());
            QTest::qWait(900);
            clickAt(close);
            break;
        }
        }
        QTRY_VERIFY_WITH_TIMEOUT(!shows(balloon) || !programLives(), 10000);
        QVERIFY(programLives());
        // Closed either way, the window is gone, not kept hidden: nothing is left
        // for assistive technology to read.
        QElapsedTimer waited;
        waited.start();
        int windows = accessibleWindows();
        while (windows != windowsBefore && waited.elapsed() < 10000 && programLives()) {
            QTest::qWait(100);
            windows = accessibleWindows();
        }
        QVERIFY2(windows == windowsBefore,
                 qPrintable(QStringLiteral("closed by %1, the answer window stays: %2 windows before, %3 after")
                                .arg(closing == Closing::WindowManager ? QStringLiteral("the window manager")
                                                                       : QStringLiteral("its Close button"))
                                .arg(windowsBefore)
                                .arg(windows)));
    }

    // The window the program opens next, once it shows; an empty one when none did.
    DesktopProbe::Window waitForNewWindow(const QSet<xcb_window_t> &before)
    {
        QElapsedTimer waited;
        waited.start();
        while (newWindow(before).rect.width() <= 350 && waited.elapsed() < 20000 && programLives())
            QTest::qWait(50);
        QTest::qWait(300);
        return newWindow(before);
    }

    void closeAndWait(xcb_window_t window)
    {
        closeByWindowManager(window);
        QTRY_VERIFY_WITH_TIMEOUT(!shows(window) || !programLives(), 20000);
    }

    // Settings, as the program opened a second time shows it; and from its Memory
    // page, History. Each is closed by the window manager.
    void settingsAndHistory()
    {
        QSet<xcb_window_t> before = shownNow();
        QProcess second;
        second.setProcessEnvironment(m_program.processEnvironment());
        second.start(QStringLiteral(BRINDLARK_PROGRAM), QStringList());
        QVERIFY(second.waitForFinished(30000));
        const DesktopProbe::Window settings = waitForNewWindow(before);
        QVERIFY2(settings.id != XCB_NONE && programLives(), "Settings did not open");

        QVERIFY2(press(QStringLiteral("Memory")) || !programLives(), "Settings shows no Memory page");
        before = shownNow();
        QVERIFY2(press(QStringLiteral("Open history")) || !programLives(), "no Open history button");
        const DesktopProbe::Window history = waitForNewWindow(before);
        QVERIFY2(history.id != XCB_NONE && programLives(), "History did not open");
        closeAndWait(history.id);
        QVERIFY(programLives());
        closeAndWait(settings.id);
        QVERIFY(programLives());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb"), "runs in tests/support/desktop-session.sh");
        QVERIFY(m_desktop.ok());
        QVERIFY(m_home.isValid());
        QVERIFY(m_server.listen());
        // Answers come quickly: the time goes to the windows, not to the stream.
        m_server.setPauseMs(5);
        LibsecretStore secrets;
        QVERIFY(secrets.write(kApiKeyAccount, QString::fromLatin1(FakeAnthropic::kApiKey)));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ANTHROPIC_BASE_URL"), m_server.baseUrl().toString());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        m_program.setProcessEnvironment(environment);
        m_program.start(QStringLiteral(BRINDLARK_PROGRAM), {QStringLiteral("-capturing"), QStringLiteral("true")});
        QVERIFY2(m_program.waitForStarted(5000), "brindlark did not start");
        // Its start line follows switching capture on.
        QTRY_VERIFY_WITH_TIMEOUT(programLog().contains(QStringLiteral("started: ")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_desktop.windowsOf(m_program.processId()).isEmpty(), 20000);

        m_reader.start(QStringLiteral(BRINDLARK_READING_APP), {QStringLiteral("--phrase"), kPhrase});
        QVERIFY(m_reader.waitForStarted(5000));
        QElapsedTimer waited;
        waited.start();
        while (!m_reader.canReadLine() && waited.elapsed() < 10000)
            m_reader.waitForReadyRead(50);
        const QJsonObject plan = QJsonDocument::fromJson(m_reader.readLine()).object();
        QVERIFY2(!plan.isEmpty(), "the reading application did not come up");
        auto point = [&](const char *name) {
            const QJsonArray xy = plan.value(QLatin1String(name)).toArray();
            return QPoint(xy.at(0).toInt(), xy.at(1).toInt());
        };
        m_dragFrom = point("from");
        m_dragTo = point("to");

        m_walker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_walker.start(QStringLiteral(ATSPI_WALKER), {QString::number(m_program.processId())});
        QVERIFY(m_walker.waitForStarted(5000));
        waited.restart();
        while (!m_walker.canReadLine() && waited.elapsed() < 20000 && m_walker.state() == QProcess::Running)
            m_walker.waitForReadyRead(50);
        QCOMPARE(QString::fromUtf8(m_walker.readLine()).trimmed(), QStringLiteral("ready"));
    }

    void cleanupTestCase()
    {
        m_walker.closeWriteChannel();
        if (!m_walker.waitForFinished(5000))
            m_walker.kill();
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            if (!m_program.waitForFinished(10000))
                m_program.kill();
        }
        m_reader.kill();
        m_reader.waitForFinished(3000);
    }

    // Thirty answer windows, every other one closed by the window manager and the rest
    // by their Close button, with History and Settings opened and closed between them.
    void windowsComeAndGoWhileRead()
    {
        for (int round = 0; round < kAnswerWindows; ++round) {
            answerWindow(round, Closing(round % 2));
            if (QTest::currentTestFailed())
                return;
            if (round % 15 == 1)
                settingsAndHistory();
            if (QTest::currentTestFailed())
                return;
        }
        // The walker kept reading all along: the test measured something.
        const QStringList walks = ask(QStringLiteral("walks")).split(u' ');
        QCOMPARE(walks.size(), 6);
        QVERIFY2(walks.at(1).toInt() > kAnswerWindows, qPrintable(walks.join(u' ')));
        QVERIFY2(walks.at(3).toInt() > 10, qPrintable(walks.join(u' ')));
        QVERIFY(programLives());
    }
};

QTEST_MAIN(TestReaderLoad)
#include "tst_readerload.moc"
