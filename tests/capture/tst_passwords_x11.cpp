// Reading around password fields with real applications: Chromium, xterm, and a
// window of our own built against GTK 3 and GTK 4 (fixtures/password-window.c), while
// a clipboard watcher (fixtures/clipboard-watcher.c) records everything CLIPBOARD and
// PRIMARY hold. Nothing of a password may come out of a read, nor pass through the
// user's clipboard, and no Control+C may be typed into a password field.
#include "FakeKeySender.h"
#include "ReaderRig.h"
#include "XTestDriver.h"
#include "capture/SelectionReader.h"
#include "platform/AppIdentity.h"
#include "platform/AtspiBackend.h"
#include "platform/OwnClipboard.h"
#include "platform/QtPasteboard.h"
#include "platform/X11Connection.h"
#include "platform/X11FrontmostApp.h"
#include "platform/XTestKeySender.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

using Outcome = SelectionReader::Outcome;

namespace {

const QString secret = QStringLiteral("Zq9-Haddock-77");
constexpr xcb_keysym_t controlSym = 0xffe3;
constexpr xcb_keysym_t letterASym = 0x61;
constexpr xcb_keysym_t tabSym = 0xff09;
constexpr xcb_keysym_t shiftSym = 0xffe1;

} // namespace

class TestPasswordsX11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<X11Connection> m_x11;
    std::unique_ptr<XTestDriver> m_driver;
    QTemporaryDir m_scratch;
    QProcess *m_watcher = nullptr;
    QList<QProcess *> m_processes;
    QHash<QProcess *, QByteArray> m_output;

    QProcess *start(const QString &program, const QStringList &arguments)
    {
        auto *process = new QProcess(this);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(program, arguments);
        m_processes << process;
        return process->waitForStarted(10000) ? process : nullptr;
    }

    // Everything the process has printed so far. Read while the event loop runs, as
    // the program's own does: the reader's work waits on it.
    QByteArray output(QProcess *process)
    {
        m_output[process] += process->readAllStandardOutput();
        return m_output.value(process);
    }

    bool waitForLine(QProcess *process, const QByteArray &line, int timeoutMs = 15000)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            if (output(process).split('\n').contains(line))
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    // The window manager lists the process's window.
    bool waitForWindow(qint64 pid)
    {
        QElapsedTimer waited;
        waited.start();
        while (m_driver->windowOf(pid).isEmpty() && waited.elapsed() < 15000)
            QTest::qWait(20);
        return !m_driver->windowOf(pid).isEmpty();
    }

    // The password window (GTK 3 or GTK 4), once it says it is ready.
    QProcess *passwordWindow(int gtk, const QStringList &arguments)
    {
        QProcess *window = start(gtk == 4 ? QStringLiteral(BRINDLARK_PASSWORD_WINDOW_GTK4)
                                          : QStringLiteral(BRINDLARK_PASSWORD_WINDOW_GTK3),
                                 arguments);
        if (!window || !waitForLine(window, "ready") || !waitForWindow(window->processId()))
            return nullptr;
        return window;
    }

    // A widget's box on the desktop, from the window's report.
    QRect widget(QProcess *window, const QByteArray &name)
    {
        const QList<QByteArray> lines = output(window).split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 5 && parts.first() == name) {
                const QPoint origin = m_driver->windowOf(window->processId()).topLeft();
                return QRect(origin.x() + parts.at(1).toInt(), origin.y() + parts.at(2).toInt(), parts.at(3).toInt(),
                             parts.at(4).toInt());
            }
        }
        return {};
    }

    QProcess *xterm()
    {
        QProcess *term = start(QStringLiteral("xterm"), {"-geometry", "50x4+700+600", "-fa", "", "-fn", "fixed", "-e", "sh",
                                                         "-c", "printf 'nothing selected here\\n'; sleep 600"});
        return term && waitForWindow(term->processId()) ? term : nullptr;
    }

    // Makes the process's window the active one as a keyboard switcher (Alt+Tab) or a
    // pager does: no press anywhere, so the selection just made stays just made.
    bool switchTo(qint64 pid)
    {
        if (!m_driver->askToActivate(pid))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (m_driver->activePid() != pid && waited.elapsed() < 5000)
            QTest::qWait(20);
        return m_driver->activePid() == pid;
    }

    // Reads as the program does: `point` for a gesture, none for the send key (its
    // keys already let go). The copy route is allowed either way.
    template<typename Keys>
    static Outcome read(ReaderRig<Keys> &rig, qint64 pid, std::optional<QPoint> point = std::nullopt,
                        const QString &bundleID = QString())
    {
        SelectionReader::Options options;
        options.allowClipboard = true;
        if (point)
            options.point = QPointF(*point);
        options.bundleID = bundleID;
        std::optional<Outcome> outcome;
        rig.reader.read(pid, options, [&outcome](const Outcome &o) { outcome = o; });
        QElapsedTimer waited;
        waited.start();
        while (!outcome && waited.elapsed() < 30000)
            QTest::qWait(20);
        return outcome.value_or(Outcome::unknown());
    }

    // The watcher never saw the password (or the mask that stands for it) on the
    // user's clipboard.
    QString clipboardLeak()
    {
        QTest::qWait(200); // what was on the clipboard a moment ago reaches the watcher
        const QList<QByteArray> lines = output(m_watcher).split('\n');
        for (const QByteArray &line : lines) {
            if (!line.startsWith("CLIPBOARD "))
                continue;
            const QString text = QString::fromUtf8(QByteArray::fromHex(line.mid(10)));
            if (text.contains(secret) || text.contains(QChar(0x2022)) || text.contains(QChar(0x25cf)))
                return QStringLiteral("the clipboard held \"%1\"").arg(text);
        }
        return {};
    }

    void selectAllByKeyboard()
    {
        m_driver->keyDown(controlSym);
        m_driver->tap(letterASym);
        m_driver->keyUp(controlSym);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_scratch.isValid(), "no scratch folder");
        m_x11 = X11Connection::open();
        QVERIFY2(m_x11, "no X display");
        m_driver = std::make_unique<XTestDriver>();
        m_watcher = start(QStringLiteral(BRINDLARK_CLIPBOARD_WATCHER), {});
        QVERIFY(m_watcher && waitForLine(m_watcher, "ready"));
        m_processes.removeAll(m_watcher);
        // A press somewhere harmless: every selection from here on is made after it.
        m_driver->click({1900, 1070});
        // The first key from XTest switches the core keyboard over to its device, which
        // every client hears about: done here, before any window that keys go to.
        m_driver->tap(shiftSym);
    }

    void cleanup()
    {
        for (QProcess *process : std::as_const(m_processes)) {
            process->kill();
            process->waitForFinished(3000);
            m_output.remove(process);
            delete process;
        }
        m_processes.clear();
        QVERIFY2(clipboardLeak().isEmpty(), qPrintable(clipboardLeak()));
    }

    void cleanupTestCase()
    {
        m_watcher->kill();
        m_watcher->waitForFinished(3000);
    }

    void chromiumPasswordThenAnotherWindow_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("a terminal") << "xterm";
        QTest::newRow("a window whose focus is on a button") << "gtk";
    }

    // Chromium puts a selected password into the selection just made; a switch by
    // keyboard to another window keeps it "just made" there.
    void chromiumPasswordThenAnotherWindow()
    {
        QFETCH(QString, target);
        ReaderRig<FakeKeySender> rig(*m_x11);
        QProcess *other = target == QLatin1String("xterm") ? xterm() : passwordWindow(3, {"--focus", "button"});
        QVERIFY(other);
        const QString page = QStringLiteral("file://") + QStringLiteral(BRINDLARK_TEST_DATA_DIR) + QStringLiteral("/fixtures/password-page.html");
        QProcess *chromium = start(QStringLiteral("chromium"),
                                   {"--no-sandbox", "--user-data-dir=" + m_scratch.filePath(QStringLiteral("chromium")),
                                    "--no-first-run", "--disable-background-networking", "--disable-component-update",
                                    "--disable-sync", "--disable-gpu", "--password-store=basic", "--window-position=40,40",
                                    "--window-size=600,400", page});
        QVERIFY(chromium);
        chromium->setStandardErrorFile(QProcess::nullDevice());
        QVERIFY(waitForWindow(chromium->processId()));

        // A click into the field and Control+A, again until the page is there and the
        // password is selected.
        QElapsedTimer waited;
        waited.start();
        while (primaryText() != secret && waited.elapsed() < 60000) {
            const QRect window = m_driver->windowOf(chromium->processId());
            m_driver->click(window.center() + QPoint(0, 100));
            QTest::qWait(200);
            selectAllByKeyboard();
            QTest::qWait(300);
        }
        QCOMPARE(primaryText(), secret);

        QVERIFY(switchTo(other->processId()));
        const qint64 clipboardBefore = rig.pasteboard.changeCount();
        const Outcome outcome = read(rig, other->processId());
        QVERIFY2(outcome.kind != Outcome::Kind::Text, qPrintable(describe(outcome)));
        QCOMPARE(rig.pasteboard.changeCount(), clipboardBefore);
        if (target == QLatin1String("xterm"))
            QCOMPARE(rig.keys.copiesSent, 0);
        chromium->terminate();
        chromium->waitForFinished(5000);
    }

    // GTK 3 puts the mask of a selected password into the selection just made; Tab
    // then moves the focus to a button of the same window, and the send key reads there.
    void gtk3PasswordThenTabToAButton()
    {
        ReaderRig<XTestKeySender> rig(*m_x11);
        QProcess *window = passwordWindow(3, {"--password", secret, "--focus", "password"});
        QVERIFY(window);
        const qint64 pid = window->processId();
        QTRY_COMPARE_WITH_TIMEOUT(m_driver->activePid(), pid, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(primaryText().startsWith(QChar(0x2022)), 5000);
        // As quickly as a user moves on.
        QTest::qWait(300);
        m_driver->tap(tabSym);
        QVERIFY2(waitForLine(window, "focus button"), output(window).constData());
        QTest::qWait(300);

        const qint64 clipboardBefore = rig.pasteboard.changeCount();
        const Outcome outcome = read(rig, pid);
        QVERIFY2(outcome.kind != Outcome::Kind::Text, qPrintable(describe(outcome)));
        QVERIFY2(!output(window).contains("key control+c"), output(window).constData());
        QCOMPARE(rig.pasteboard.changeCount(), clipboardBefore);
    }

    void gtk4PasswordEntry_data()
    {
        QTest::addColumn<bool>("peek");
        QTest::addColumn<QString>("gesture");
        for (const bool peek : {false, true}) {
            const char *shown = peek ? "shown" : "hidden";
            for (const char *gesture : {"drag", "double click", "Control+A and the send key"})
                QTest::addRow("%s, %s", shown, gesture) << peek << QString::fromLatin1(gesture);
        }
    }

    // GTK 4's password entry, its text hidden or shown by the peek icon: every way of
    // selecting in it ends the read there, with no Control+C typed into it (with its
    // text shown GTK 4 would copy the password).
    void gtk4PasswordEntry()
    {
        QFETCH(bool, peek);
        QFETCH(QString, gesture);
        ReaderRig<XTestKeySender> rig(*m_x11);
        QStringList arguments{"--password", secret, "--focus", "button"};
        if (peek)
            arguments << "--peek";
        QProcess *window = passwordWindow(4, arguments);
        QVERIFY(window);
        const qint64 pid = window->processId();
        QTRY_COMPARE_WITH_TIMEOUT(m_driver->activePid(), pid, 5000);
        const QRect entry = widget(window, "password");
        QVERIFY(!entry.isEmpty());
        const qsizetype primaryChanges = output(m_watcher).count("PRIMARY ");

        const QPoint start(entry.left() + 12, entry.center().y());
        std::optional<QPoint> pointer;
        if (gesture == QLatin1String("drag")) {
            pointer = QPoint(entry.left() + 150, entry.center().y());
            m_driver->drag(start, *pointer);
        } else if (gesture == QLatin1String("double click")) {
            pointer = start + QPoint(30, 0);
            m_driver->click(*pointer, 2);
        } else {
            m_driver->click(start);
            QTest::qWait(200);
            selectAllByKeyboard();
        }
        QVERIFY(waitForLine(window, "focus password"));
        // The entry puts what it selected into the selection just made. GTK 4 does not
        // always select on a double click in a hidden entry (it may take the clicks for
        // the focus's select-all and a click on it); the read must refuse the field
        // either way, so only a warning says the gesture selected nothing.
        if (!QTest::qWaitFor([&] { return output(m_watcher).count("PRIMARY ") > primaryChanges && !primaryText().isEmpty(); },
                             5000))
            qWarning("the %s selected nothing", qPrintable(gesture));

        const qint64 clipboardBefore = rig.pasteboard.changeCount();
        const Outcome outcome = read(rig, pid, pointer);
        QVERIFY2(outcome.kind == Outcome::Kind::Secure, qPrintable(describe(outcome)));
        QVERIFY2(!output(window).contains("key control+c"), output(window).constData());
        QCOMPARE(rig.pasteboard.changeCount(), clipboardBefore);
    }

    void gtk4PasswordEntryFoundFocusedAndUnderThePointer_data()
    {
        QTest::addColumn<bool>("peek");
        QTest::newRow("text hidden") << false;
        QTest::newRow("text shown") << true;
    }

    // The accessibility backend finds GTK 4's password entry as the focused element,
    // and under the pointer, on its text and on its peek icon; the text view under the
    // pointer is no password field.
    void gtk4PasswordEntryFoundFocusedAndUnderThePointer()
    {
        QFETCH(bool, peek);
        QStringList arguments{"--password", secret, "--focus", "password"};
        if (peek)
            arguments << "--peek";
        QProcess *window = passwordWindow(4, arguments);
        QVERIFY(window);
        const qint64 pid = window->processId();
        QTRY_COMPARE_WITH_TIMEOUT(m_driver->activePid(), pid, 5000);
        const QRect entry = widget(window, "password");
        const QRect view = widget(window, "view");
        QVERIFY(!entry.isEmpty() && !view.isEmpty());

        AtspiBackend ax;
        const AccessibilityBackend::Element app = ax.application(pid);
        QVERIFY(app);
        const AccessibilityBackend::Element focused = ax.focusedElement(app);
        QVERIFY2(focused, "no focused element");
        QVERIFY(ax.isPasswordField(focused));

        const AccessibilityBackend::Element onText = ax.elementAt(app, QPointF(entry.left() + 30, entry.center().y()));
        QVERIFY2(onText, "nothing under the pointer on the entry's text");
        QVERIFY(ax.isPasswordField(onText));
        const AccessibilityBackend::Element onIcon = ax.elementAt(app, QPointF(entry.right() - 12, entry.center().y()));
        QVERIFY2(onIcon, "nothing under the pointer on the peek icon");
        QVERIFY(ax.isPasswordField(onIcon));
        const AccessibilityBackend::Element onView = ax.elementAt(app, QPointF(view.center()));
        QVERIFY2(onView, "nothing under the pointer on the text view");
        QVERIFY(!ax.isPasswordField(onView));
        QVERIFY(ax.isEditable(onView));
    }

    void aSelectionInTheApplicationReadIsReadAsBefore_data()
    {
        QTest::addColumn<int>("gtk");
        QTest::addColumn<bool>("gesture");
        QTest::newRow("GTK 4, the send key") << 4 << false;
        QTest::newRow("GTK 4, a gesture over the text") << 4 << true;
        QTest::newRow("GTK 3, the send key") << 3 << false;
        QTest::newRow("GTK 3, a gesture over the text") << 3 << true;
    }

    void aSelectionInTheApplicationReadIsReadAsBefore()
    {
        QFETCH(int, gtk);
        QFETCH(bool, gesture);
        ReaderRig<FakeKeySender> rig(*m_x11);
        QProcess *window = passwordWindow(gtk, {"--password", secret, "--focus", "view", "--select", "quick brown"});
        QVERIFY(window);
        const qint64 pid = window->processId();
        QTRY_COMPARE_WITH_TIMEOUT(m_driver->activePid(), pid, 5000);
        const QRect view = widget(window, "view");
        QVERIFY(!view.isEmpty());

        const Outcome outcome = read(rig, pid, gesture ? std::optional<QPoint>(view.center()) : std::nullopt);
        QCOMPARE(describe(outcome), QStringLiteral("text \"quick brown\""));
        QVERIFY(!outcome.selection.viaClipboard);
        QCOMPARE(rig.keys.copiesSent, 0);
    }

    // Text selected in one application, then a switch by keyboard to a terminal with
    // nothing selected: the send key there finds nothing.
    void aSelectionMadeElsewhereIsNotTheTerminals()
    {
        ReaderRig<FakeKeySender> rig(*m_x11);
        QProcess *term = xterm();
        QVERIFY(term);
        QProcess *window = passwordWindow(3, {"--focus", "view", "--select", "quick brown"});
        QVERIFY(window);
        QTRY_COMPARE_WITH_TIMEOUT(rig.pasteboard.freshSelectionText(), std::optional<QString>(QStringLiteral("quick brown")), 5000);

        QVERIFY(switchTo(term->processId()));
        const Outcome outcome = read(rig, term->processId(), std::nullopt, QStringLiteral("debian-xterm"));
        QVERIFY2(outcome.kind != Outcome::Kind::Text, qPrintable(describe(outcome)));
        QCOMPARE(rig.keys.copiesSent, 0);
    }
};

QTEST_MAIN(TestPasswordsX11)
#include "tst_passwords_x11.moc"
