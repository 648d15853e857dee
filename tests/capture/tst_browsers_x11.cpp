#include "AtspiChildren.h"
#include "FakeKeySender.h"
#include "ReaderRig.h"
#include "XTestDriver.h"
#include "capture/SelectionReader.h"
#include "capture/SelectionWatcher.h"
#include "platform/AppIdentity.h"
#include "platform/AtspiBackend.h"
#include "platform/OwnClipboard.h"
#include "platform/QtPasteboard.h"
#include "platform/X11Connection.h"
#include "platform/X11FrontmostApp.h"
#include "platform/XTestKeySender.h"

#include <QClipboard>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQueue>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

#include <atspi/atspi-constants.h>

using Outcome = SelectionReader::Outcome;

namespace {

constexpr xcb_keysym_t controlSym = 0xffe3;
constexpr xcb_keysym_t altSym = 0xffe9;
constexpr xcb_keysym_t letterASym = 0x61;
constexpr xcb_keysym_t letterGSym = 0x67;

// The page's layout (fixtures/reading-page.html): a red bar 40 characters wide and
// 8 pixels high, then one line of 32 pixels for each paragraph, in a monospaced font.
constexpr int barHeight = 8;
constexpr int lineHeight = 32;
constexpr int barCharacters = 40;
// Past the end of every line of the page, still inside the window.
constexpr int farColumn = 60;

// The page as a browser shows it: where the bar starts and how wide a character is.
struct Layout
{
    QPoint origin;
    double characterWidth = 0;

    // A point on the given line, a quarter into the character at `column` (so a press
    // there puts the selection's edge just before that character).
    QPoint at(int line, double column) const
    {
        return QPoint(origin.x() + int(characterWidth * (column + 0.25)),
                      origin.y() + barHeight + lineHeight * line + lineHeight / 2);
    }
    QPoint middleOf(int line, int column) const { return at(line, column + 0.25); }
};

// One user's gesture on the page and the text it selects.
struct Gesture
{
    int fromLine = 0, fromColumn = 0;
    int toLine = 0, toColumn = 0; // the drag's end; unused for clicks
    int clicks = 0;               // 0 for a drag
    // The first and the last selected character.
    int firstLine = 0, firstColumn = 0, lastLine = 0, lastColumn = 0;
};

} // namespace

Q_DECLARE_METATYPE(Gesture)

namespace {

QString folded(const QString &text)
{
    return text.simplified();
}

// The accessibility bus, to see when a browser has its page in the tree.
class AccessibilityBus
{
public:
    AccessibilityBus()
        : m_bus(QStringLiteral("brindlark-test-a11y"))
    {
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                          QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, 2000);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            m_bus = QDBusConnection::connectToBus(reply.arguments().first().toString(), QStringLiteral("brindlark-test-a11y"));
    }
    ~AccessibilityBus() { QDBusConnection::disconnectFromBus(QStringLiteral("brindlark-test-a11y")); }

    // The process has a web document in the tree, with its paragraphs.
    bool hasDocument(qint64 pid)
    {
        using Ref = std::pair<QString, QString>;
        const QList<Ref> apps = children({QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")});
        for (const Ref &app : apps) {
            QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                              QStringLiteral("org.freedesktop.DBus"),
                                                              QStringLiteral("GetConnectionUnixProcessID"));
            ask.setArguments({app.first});
            const QDBusMessage owner = m_bus.call(ask, QDBus::Block, 2000);
            if (owner.type() != QDBusMessage::ReplyMessage || owner.arguments().value(0).toLongLong() != pid)
                continue;
            QQueue<Ref> queue;
            queue.enqueue(app);
            for (int looked = 0; !queue.isEmpty() && looked < 600; ++looked) {
                const Ref node = queue.dequeue();
                QDBusMessage role = QDBusMessage::createMethodCall(node.first, node.second, QStringLiteral("org.a11y.atspi.Accessible"),
                                                                   QStringLiteral("GetRole"));
                const QDBusMessage answer = m_bus.call(role, QDBus::Block, 2000);
                const QList<Ref> kids = children(node);
                if (answer.arguments().value(0).toUInt() == ATSPI_ROLE_DOCUMENT_WEB)
                    return kids.size() >= 6;
                for (const Ref &kid : kids)
                    queue.enqueue(kid);
            }
        }
        return false;
    }

private:
    QList<std::pair<QString, QString>> children(const std::pair<QString, QString> &node)
    {
        return accessibleChildren(m_bus, node.first, node.second);
    }

    QDBusConnection m_bus;
};

// Control+Alt+G grabbed on the root window of a connection of its own, as the
// program grabs its send key: while G is down every key goes to this connection.
class SendKeyGrab
{
public:
    SendKeyGrab()
    {
        m_connection = connectToDisplay(m_root);
        m_code = keyCodeOf(m_connection, letterGSym);
        std::free(xcb_request_check(m_connection, xcb_grab_key_checked(m_connection, 1, m_root,
                                                                        XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, m_code,
                                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    }
    ~SendKeyGrab()
    {
        xcb_ungrab_key(m_connection, m_code, m_root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        xcb_disconnect(m_connection);
    }
    SendKeyGrab(const SendKeyGrab &) = delete;
    SendKeyGrab &operator=(const SendKeyGrab &) = delete;

    // How many presses of the send key have reached the grab so far.
    int presses()
    {
        while (auto *event = xcb_poll_for_event(m_connection)) {
            const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS && key->detail == m_code)
                ++m_presses;
            std::free(event);
        }
        return m_presses;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_keycode_t m_code = 0;
    int m_presses = 0;
};

} // namespace

// Reading what a user selects in the real Firefox ESR and Chromium, each started
// once, as a user starts it, on a local page.
class TestBrowsersX11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<X11Connection> m_x11;
    std::unique_ptr<XTestDriver> m_driver;
    QTemporaryDir m_scratch;
    QProcess *m_clipboardOwner = nullptr;
    QProcess *m_firefox = nullptr;
    QProcess *m_chromium = nullptr;
    Layout m_firefoxPage;
    Layout m_chromiumPage;
    std::unique_ptr<ReaderRig<FakeKeySender>> m_firefoxRig;
    std::unique_ptr<ReaderRig<XTestKeySender>> m_chromiumRig;

    static QString pageUrl()
    {
        return QStringLiteral("file://") + QStringLiteral(BRINDLARK_TEST_DATA_DIR) + QStringLiteral("/fixtures/reading-page.html");
    }

    QProcess *start(const QString &program, const QStringList &arguments)
    {
        auto *process = new QProcess(this);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(program, arguments);
        return process->waitForStarted(10000) ? process : nullptr;
    }

    static void stop(QProcess *process)
    {
        if (!process)
            return;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }

    QImage screenshot(const QRect &area)
    {
        DisplayConnection display;
        auto *reply = xcb_get_image_reply(display.connection(),
                                          xcb_get_image(display.connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, display.root(),
                                                        qint16(area.x()), qint16(area.y()), quint16(area.width()),
                                                        quint16(area.height()), ~0u),
                                          nullptr);
        if (!reply)
            return {};
        const QImage image(xcb_get_image_data(reply), area.width(), area.height(), QImage::Format_RGB32);
        QImage copy = image.copy();
        std::free(reply);
        return copy;
    }

    // The page's red bar inside the window, once the browser has drawn it.
    std::optional<Layout> findPage(const QRect &window)
    {
        if (window.isEmpty())
            return std::nullopt;
        const QImage image = screenshot(window);
        for (int y = 0; y < image.height(); ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qRed(row[x]) < 240 || qGreen(row[x]) > 20 || qBlue(row[x]) > 20)
                    continue;
                int width = 0;
                while (x + width < image.width() && qRed(row[x + width]) >= 240 && qGreen(row[x + width]) <= 20)
                    ++width;
                if (width < barCharacters * 6)
                    continue;
                return Layout{window.topLeft() + QPoint(x, y), double(width) / barCharacters};
            }
        }
        return std::nullopt;
    }

    Layout waitForPage(QProcess *process, bool inAccessibilityTree)
    {
        AccessibilityBus bus;
        QElapsedTimer waited;
        waited.start();
        std::optional<Layout> page;
        while (waited.elapsed() < 60000) {
            page = findPage(m_driver->windowOf(process->processId()));
            if (page && (!inAccessibilityTree || bus.hasDocument(process->processId())))
                return *page;
            QTest::qWait(200);
        }
        return {};
    }

    void perform(const Layout &page, const Gesture &g)
    {
        // A click on the page below the text lets the last selection go (a press inside
        // it would drag it away), then a pause so the gesture's clicks count alone.
        m_driver->click(page.at(9, 10));
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        if (g.clicks == 0) {
            m_driver->drag(page.at(g.fromLine, g.fromColumn), page.at(g.toLine, g.toColumn));
            return;
        }
        m_driver->move(page.middleOf(g.fromLine, g.fromColumn));
        for (int i = 0; i < g.clicks; ++i) {
            QTest::qWait(40);
            m_driver->press();
            m_driver->release();
        }
    }

    // A click on the page's password field and Control+A in it.
    void selectPassword(const Layout &page)
    {
        m_driver->click(page.middleOf(5, 3));
        QTest::qWait(200);
        m_driver->keyDown(controlSym);
        m_driver->tap(letterASym);
        m_driver->keyUp(controlSym);
    }

    // Waits until the selection the gesture made is the one expected (PRIMARY tells);
    // empty when it is, else what was selected instead.
    static QString waitForSelection(const QString &expected, const Gesture &gesture)
    {
        QElapsedTimer waited;
        waited.start();
        // No sooner than the program reads after a gesture.
        QTest::qWait(gesture.clicks ? SelectionWatcher::doubleClickSettleDelayMs : SelectionWatcher::settleDelayMs);
        QString selected;
        while (waited.elapsed() < 10000) {
            selected = folded(QGuiApplication::clipboard()->text(QClipboard::Selection));
            if (selected == expected)
                return {};
            QTest::qWait(100);
        }
        return QStringLiteral("the gesture selected \"%1\"").arg(selected);
    }

    template<typename Keys>
    static Outcome read(ReaderRig<Keys> &rig, qint64 pid, QPoint pointer, const QString &bundleID)
    {
        SelectionReader::Options options;
        options.allowClipboard = true;
        options.point = QPointF(pointer);
        options.bundleID = bundleID;
        std::optional<Outcome> outcome;
        rig.reader.read(pid, options, [&outcome](const Outcome &o) { outcome = o; });
        QElapsedTimer waited;
        waited.start();
        while (!outcome && waited.elapsed() < 30000)
            QTest::qWait(20);
        return outcome.value_or(Outcome::unknown());
    }

    // What another program finds on the clipboard, format by format.
    static QList<QByteArray> clipboardAsSeenByAnother()
    {
        QProcess printer;
        printer.start(QStringLiteral(BRINDLARK_SELECTION_WINDOW), {"--print-clipboard"});
        // This process may own the clipboard and must keep answering while it waits.
        QElapsedTimer waited;
        waited.start();
        while (printer.state() != QProcess::NotRunning && waited.elapsed() < 15000)
            QTest::qWait(20);
        return printer.readAllStandardOutput().split('\n');
    }

    static void gestures()
    {
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<QString>("expected");
        // Line 0: "Water bears live in moss and sand."
        // Line 1: "Tardigrades survive <a>freezing and boiling</a> for years."
        // Line 2: "A short line here."   Line 3: "Second paragraph words follow."
        // Line 4: <pre>"preformatted text line"</pre>
        QTest::newRow("a drag inside a paragraph") << Gesture{0, 6, 0, 19, 0, 0, 6, 0, 18} << "bears live in";
        QTest::newRow("a drag into a link") << Gesture{1, 12, 1, 32, 0, 1, 12, 1, 31} << "survive freezing and";
        QTest::newRow("a drag across a link") << Gesture{1, 12, 1, 44, 0, 1, 12, 1, 43} << "survive freezing and boiling for";
        QTest::newRow("a drag over two paragraphs") << Gesture{2, 2, 3, 6, 0, 2, 2, 3, 5} << "short line here. Second";
        QTest::newRow("a drag past the end of its line") << Gesture{2, 8, 2, farColumn, 0, 2, 8, 2, 17} << "line here.";
        QTest::newRow("a drag past the end of a preformatted line")
            << Gesture{4, 13, 4, farColumn, 0, 4, 13, 4, 21} << "text line";
        QTest::newRow("a double click") << Gesture{0, 8, 0, 0, 2, 0, 6, 0, 10} << "bears";
        QTest::newRow("a triple click") << Gesture{1, 3, 0, 0, 3, 1, 0, 1, 50}
                                        << "Tardigrades survive freezing and boiling for years.";
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_scratch.isValid(), "no scratch folder");
        m_x11 = X11Connection::open();
        QVERIFY2(m_x11, "no X display");
        m_driver = std::make_unique<XTestDriver>();

        // A clipboard of the user's own: text and a binary format.
        m_clipboardOwner = start(QStringLiteral(BRINDLARK_SELECTION_WINDOW), {"--own-clipboard", "--geometry", "1000,700"});
        QVERIFY(m_clipboardOwner);

        // Firefox wants its profile folder to exist; the profile asks for no first-run
        // pages, updates or reports, and puts the window on the left half.
        const QString profile = m_scratch.filePath(QStringLiteral("firefox"));
        QVERIFY(QDir().mkpath(profile));
        QFile prefs(profile + QStringLiteral("/user.js"));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.write("user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                    "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
                    "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
                    "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                    "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n"
                    "user_pref(\"app.update.disabledForTesting\", true);\n"
                    "user_pref(\"browser.tabs.firefox-view\", false);\n"
                    "user_pref(\"sidebar.revamp\", false);\n");
        prefs.close();
        QFile place(profile + QStringLiteral("/xulstore.json"));
        QVERIFY(place.open(QIODevice::WriteOnly));
        place.write(R"({"chrome://browser/content/browser.xhtml":{"main-window":)"
                    R"({"screenX":"0","screenY":"0","width":"940","height":"1040","sizemode":"normal"}}})");
        place.close();
        m_firefox = start(QStringLiteral("firefox-esr"), {"--no-remote", "--profile", profile, pageUrl()});
        QVERIFY(m_firefox);

        // Chromium as a user starts it: no accessibility switch, no headless mode. As
        // root it runs only without its sandbox; the rest keeps it off the network and
        // out of the keyring (whose first use would ask for a password in a window).
        m_chromium = start(QStringLiteral("chromium"),
                           {"--no-sandbox", "--user-data-dir=" + m_scratch.filePath(QStringLiteral("chromium")),
                            "--no-first-run", "--disable-background-networking", "--disable-component-update",
                            "--disable-sync", "--disable-gpu", "--password-store=basic", "--window-position=960,0",
                            "--window-size=940,1040",
                            pageUrl()});
        QVERIFY(m_chromium);

        m_firefoxPage = waitForPage(m_firefox, true);
        QVERIFY2(m_firefoxPage.characterWidth > 0, "Firefox did not show the page");
        m_chromiumPage = waitForPage(m_chromium, false);
        QVERIFY2(m_chromiumPage.characterWidth > 0, "Chromium did not show the page");

        qInfo("Firefox's page at %d,%d, %.2f pixels a character; Chromium's at %d,%d, %.2f", m_firefoxPage.origin.x(),
              m_firefoxPage.origin.y(), m_firefoxPage.characterWidth, m_chromiumPage.origin.x(), m_chromiumPage.origin.y(),
              m_chromiumPage.characterWidth);
        m_firefoxRig = std::make_unique<ReaderRig<FakeKeySender>>(*m_x11);
        m_chromiumRig = std::make_unique<ReaderRig<XTestKeySender>>(*m_x11);

        // Firefox hands its page's text, selection and boxes to the accessibility tree
        // only once something has asked for them: the first answers are blank. Asked
        // until a word selected on the page reads back.
        perform(m_firefoxPage, Gesture{0, 1, 0, 0, 2, 0, 0, 0, 4});
        ReaderRig<FakeKeySender> warmUp(*m_x11);
        QElapsedTimer waited;
        waited.start();
        Outcome first;
        while (waited.elapsed() < 30000 && first.selection.text != QLatin1String("Water")) {
            first = read(warmUp, m_firefox->processId(), m_firefoxPage.middleOf(0, 1), QStringLiteral("firefox-esr"));
            QTest::qWait(100);
        }
        QCOMPARE(first.selection.text, QStringLiteral("Water"));
    }

    void cleanupTestCase()
    {
        m_firefoxRig.reset();
        m_chromiumRig.reset();
        stop(m_firefox);
        stop(m_chromium);
        stop(m_clipboardOwner);
    }

    void firefox_data()
    {
        gestures();
        // Line 6: "a cheerful 🌊⚙️🌾 sea breeze 😀", characters of which Firefox follows
        // with a zero-width no-break space in its accessibility text.
        QTest::newRow("a triple click on emoji") << Gesture{6, 3, 0, 0, 3, 6, 0, 6, 5}
                                                 << QStringLiteral(u"a cheerful \U0001F30A\u2699\uFE0F\U0001F33E sea breeze \U0001F600");
    }

    // Through accessibility, with the selection's place on screen.
    void firefox()
    {
        QFETCH(Gesture, gesture);
        QFETCH(QString, expected);
        const Layout &page = m_firefoxPage;
        const QRect window = m_driver->windowOf(m_firefox->processId());
        perform(page, gesture);
        const QString missed = waitForSelection(expected, gesture);
        QVERIFY2(missed.isEmpty(), qPrintable(missed));

        const QPoint pointer = gesture.clicks ? page.middleOf(gesture.fromLine, gesture.fromColumn)
                                              : page.at(gesture.toLine, gesture.toColumn);
        // A browser that lets a call time out (a loaded machine) is left alone for a
        // while, and the read falls back to the selection just made: then read again.
        Outcome outcome;
        int copiesBefore = 0;
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (attempt)
                QTest::qWait(int(AtspiBackend::hungPauseMs));
            copiesBefore = m_firefoxRig->keys.copiesSent;
            outcome = read(*m_firefoxRig, m_firefox->processId(), pointer, QStringLiteral("firefox-esr"));
            if (outcome.kind == Outcome::Kind::Text && !outcome.selection.viaClipboard)
                break;
        }
        QCOMPARE(int(outcome.kind), int(Outcome::Kind::Text));
        QCOMPARE(folded(outcome.selection.text), expected);
        QVERIFY(!outcome.selection.viaClipboard);
        QCOMPARE(m_firefoxRig->keys.copiesSent, copiesBefore);

        QVERIFY2(outcome.selection.bounds, "no bounds");
        const QRectF bounds = *outcome.selection.bounds;
        const QString where = QStringLiteral("bounds %1,%2 %3x%4").arg(bounds.x()).arg(bounds.y()).arg(bounds.width()).arg(bounds.height());
        QVERIFY2(QRectF(window).contains(bounds), qPrintable(where + QStringLiteral(" outside the window")));
        QVERIFY2(bounds.contains(page.middleOf(gesture.firstLine, gesture.firstColumn)), qPrintable(where + QStringLiteral(" miss the first word")));
        QVERIFY2(bounds.contains(page.middleOf(gesture.lastLine, gesture.lastColumn)), qPrintable(where + QStringLiteral(" miss the last word")));
        QVERIFY2(bounds.height() <= lineHeight * (gesture.lastLine - gesture.firstLine + 1) + lineHeight / 2,
                 qPrintable(where + QStringLiteral(" taller than the lines")));
    }

    void chromium_data() { gestures(); }

    // Chromium keeps its page out of the accessibility tree: through its own copy,
    // leaving the user's clipboard as it was.
    void chromium()
    {
        QFETCH(Gesture, gesture);
        QFETCH(QString, expected);
        const Layout &page = m_chromiumPage;
        perform(page, gesture);
        const QString missed = waitForSelection(expected, gesture);
        QVERIFY2(missed.isEmpty(), qPrintable(missed));

        const QPoint pointer = gesture.clicks ? page.middleOf(gesture.fromLine, gesture.fromColumn)
                                              : page.at(gesture.toLine, gesture.toColumn);
        const Outcome outcome = read(*m_chromiumRig, m_chromium->processId(), pointer, QStringLiteral("chromium"));
        QCOMPARE(int(outcome.kind), int(Outcome::Kind::Text));
        QCOMPARE(folded(outcome.selection.text), expected);
        QVERIFY(outcome.selection.viaClipboard);

        const QList<QByteArray> lines = clipboardAsSeenByAnother();
        QVERIFY2(lines.contains("text/plain " + QByteArray("the user's clipboard").toHex()), lines.join('|').constData());
        QVERIFY2(lines.contains("application/x-brindlark-test " + QByteArray("\x00\x01\x02\xfe\xff binary", 12).toHex()),
                 lines.join('|').constData());
    }

    // A click on blank space, Control+A, then the send key as one quick chord whose
    // letter is let go last: the copy is typed only once the send key's grab has
    // ended, so Chromium gets it. Ten times in a row.
    void chromiumSelectAllThenTheSendKey()
    {
        const Layout &page = m_chromiumPage;
        SendKeyGrab grab;
        for (int attempt = 1; attempt <= 10; ++attempt) {
            m_driver->click(page.at(9, 10));
            QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
            m_driver->keyDown(controlSym);
            m_driver->tap(letterASym);
            m_driver->keyUp(controlSym);
            QTRY_VERIFY_WITH_TIMEOUT(
                QGuiApplication::clipboard()->text(QClipboard::Selection).contains(QLatin1String("Water bears")), 5000);

            const int pressesBefore = grab.presses();
            m_driver->keyDown(controlSym);
            m_driver->keyDown(altSym);
            m_driver->keyDown(letterGSym);
            QTRY_COMPARE_WITH_TIMEOUT(grab.presses(), pressesBefore + 1, 5000);
            // The program reads from the press on; the user lets go a moment later, G last.
            SelectionReader::Options options;
            options.allowClipboard = true;
            options.bundleID = QStringLiteral("chromium");
            options.afterHotKey = true;
            std::optional<Outcome> outcome;
            m_chromiumRig->reader.read(m_chromium->processId(), options, [&outcome](const Outcome &o) { outcome = o; });
            QTest::qWait(100);
            m_driver->keyUp(controlSym);
            m_driver->keyUp(altSym);
            QTest::qWait(50);
            m_driver->keyUp(letterGSym);
            QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 30000);

            const QString tried = QStringLiteral("try %1 of 10").arg(attempt);
            QVERIFY2(outcome->kind == Outcome::Kind::Text, qPrintable(tried + QStringLiteral(": nothing read")));
            const QString text = folded(outcome->selection.text);
            QVERIFY2(text.contains(QLatin1String("Water bears live in moss and sand."))
                         && text.contains(QLatin1String("preformatted text line")),
                     qPrintable(tried + QStringLiteral(": ") + text));
            QVERIFY(outcome->selection.viaClipboard);
        }
    }

    void firefoxPasswordField()
    {
        selectPassword(m_firefoxPage);
        QTest::qWait(300);
        const int copiesBefore = m_firefoxRig->keys.copiesSent;
        const Outcome outcome =
            read(*m_firefoxRig, m_firefox->processId(), m_firefoxPage.middleOf(5, 3), QStringLiteral("firefox-esr"));
        QCOMPARE(int(outcome.kind), int(Outcome::Kind::Secure));
        QVERIFY(outcome.selection.text.isEmpty());
        QCOMPARE(m_firefoxRig->keys.copiesSent, copiesBefore);
    }

    void chromiumPasswordField()
    {
        selectPassword(m_chromiumPage);
        QTest::qWait(300);
        const Outcome outcome =
            read(*m_chromiumRig, m_chromium->processId(), m_chromiumPage.middleOf(5, 3), QStringLiteral("chromium"));
        QVERIFY2(outcome.kind != Outcome::Kind::Text, qPrintable(QStringLiteral("read %1 characters").arg(outcome.selection.text.size())));
        QVERIFY(outcome.selection.text.isEmpty());

        const QList<QByteArray> lines = clipboardAsSeenByAnother();
        QVERIFY2(lines.contains("text/plain " + QByteArray("the user's clipboard").toHex()), lines.join('|').constData());
        QVERIFY2(lines.contains("application/x-brindlark-test " + QByteArray("\x00\x01\x02\xfe\xff binary", 12).toHex()),
                 lines.join('|').constData());
    }
};

QTEST_MAIN(TestBrowsersX11)
#include "tst_browsers_x11.moc"
