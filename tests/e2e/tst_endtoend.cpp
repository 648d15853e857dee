// The program as a user meets it: the real `brindlark` on a desktop session (X server,
// window manager, session bus, unlocked keyring, AT-SPI, tray), its answers coming
// from a fake Anthropic server on loopback. The test plays the user through XTest and
// looks only from outside: the requests the server got, the windows on the screen,
// the keyboard focus, the history file.
#include "DesktopProbe.h"
#include "FakeAnthropic.h"
#include "ProcessMemory.h"
#include "ProgramUnderTest.h"
#include "XTestDriver.h"

#include "engines/AnthropicEngine.h"
#include "engines/EngineStream.h"
#include "history/Card.h"
#include "platform/LibsecretStore.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/keysym.h>

#include <signal.h>

#include <algorithm>
#include <memory>

namespace {

const QString kApiKeyAccount = QStringLiteral("anthropic-api-key");
const QString kRejectedKey = QStringLiteral("The API key was rejected. Check it in Brindlark settings on your computer.");
// How long the watcher waits after a drag before it reads.
constexpr double kSettleSeconds = 0.12;
constexpr double kFrameSeconds = 1.0 / 60.0;

QString shotsDir()
{
    return QStringLiteral(BRINDLARK_E2E_OUTPUT_DIR "/screenshots");
}

// The points a reading application asked to be dragged between, and where its phrase is.
struct Target
{
    qint64 pid = 0;
    QPoint from;
    QPoint to;
    QRect rect;
};

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The libraries of the web engine and of software OpenGL that a process has mapped.
QStringList engineLibrariesOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no maps>")};
    for (const QByteArray &line : maps.readAll().split('\n'))
        for (const char *name : {"libQt6WebEngine", "swrast", "libLLVM", "libQt6Quick"})
            if (line.contains(name) && !found.contains(QString::fromLatin1(name)))
                found << QString::fromLatin1(name);
    return found;
}

// The brindlark-motion processes whose parent is `pid`.
QList<qint64> motionProcessesOf(qint64 pid)
{
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QByteArray text = stat.readAll();
        const qsizetype open = text.indexOf('('), close = text.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> rest = text.mid(close + 2).split(' ');
        if (text.mid(open + 1, close - open - 1).startsWith("brindlark-motio") && rest.size() > 1
            && rest.at(1).toLongLong() == pid)
            found << child;
    }
    return found;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

    FakeAnthropic m_server;
    std::unique_ptr<XTestDriver> m_input;
    std::unique_ptr<DesktopProbe> m_desktop;
    std::unique_ptr<QTemporaryDir> m_home;
    QProcess *m_program = nullptr;
    QString m_programLog;
    QList<QProcess *> m_helpers;
    QElapsedTimer m_clock;
    qint64 m_testStartedAt = 0;
    QStringList m_ratios;
    // Mouse release to request, less the settle time, over the settle time: one per
    // drag read through accessibility or PRIMARY.
    QList<double> m_overheads;
    QList<double> m_coldOverheads; // scratch: the second selection of a run is kept apart

    // --- the program under test

    QString dataDir() const { return m_home->filePath(QStringLiteral("data")); }
    QString cardsPath() const { return dataDir() + QStringLiteral("/Brindlark/cards.json"); }

    // Starts brindlark with a fresh configuration and history, capturing switched on
    // through its argument domain, and waits until its tray icon is up.
    void startProgram(const QStringList &settings = {})
    {
        m_program = new QProcess(this);
        m_program->setProcessEnvironment(ProgramUnderTest::environment(m_server.baseUrl(), *m_home));
        m_program->setProcessChannelMode(QProcess::SeparateChannels);
        m_program->start(QStringLiteral(BRINDLARK_PROGRAM), ProgramUnderTest::arguments(settings));
        QVERIFY2(m_program->waitForStarted(5000), "brindlark did not start");
        // Its start line follows switching capture on (where the log goes to stderr:
        // without a journal), and its tray icon shows once the event loop runs.
        QElapsedTimer waited;
        waited.start();
        while (!programLog().contains(QStringLiteral("started: ")) && waited.elapsed() < 4000)
            QTest::qWait(20);
        QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->windowsOf(m_program->processId()).isEmpty(), 10000);
        QTest::qWait(300);
    }

    // What the program wrote to stderr so far.
    QString programLog()
    {
        if (m_program)
            m_programLog += QString::fromUtf8(m_program->readAllStandardError());
        return m_programLog;
    }

    void stopProgram()
    {
        if (!m_program)
            return;
        ProgramUnderTest::stop(*m_program);
        delete m_program;
        m_program = nullptr;
        m_programLog.clear();
    }

    // --- the applications read from

    QProcess *startHelper(const QString &program, const QStringList &arguments,
                          const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        auto *process = new QProcess(this);
        process->setProcessEnvironment(environment);
        process->start(program, arguments);
        m_helpers << process;
        return process->waitForStarted(5000) ? process : nullptr;
    }

    // Starts the paragraph application and waits until it is active and has said
    // where to drag; an empty target when it did not come up.
    Target readingApp(bool accessible, const QString &phrase)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QStringList arguments{QStringLiteral("--phrase"), phrase};
        if (!accessible) {
            // No session bus: it cannot find the accessibility bus.
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
            environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
            environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
            arguments << QStringLiteral("--plain");
        }
        QProcess *app = startHelper(QStringLiteral(BRINDLARK_READING_APP), arguments, environment);
        if (!app)
            return {};
        QElapsedTimer waited;
        waited.start();
        while (!app->canReadLine() && waited.elapsed() < 10000)
            app->waitForReadyRead(50);
        const QJsonObject plan = QJsonDocument::fromJson(app->readLine()).object();
        auto point = [&](const char *name) {
            const QJsonArray xy = plan.value(QLatin1String(name)).toArray();
            return QPoint(xy.at(0).toInt(), xy.at(1).toInt());
        };
        const QJsonArray rect = plan.value("rect").toArray();
        // It reports once active; the window manager agrees a moment later.
        while (m_desktop->activePid() != app->processId() && waited.elapsed() < 10000)
            QTest::qWait(20);
        if (plan.isEmpty() || m_desktop->activePid() != app->processId())
            return {};
        return {app->processId(), point("from"), point("to"),
                QRect(rect.at(0).toInt(), rect.at(1).toInt(), rect.at(2).toInt(), rect.at(3).toInt())};
    }

    // An xterm showing one line in the "fixed" font (6x13 cells inside a 2-pixel
    // border), and the drag over the first `length` characters of that line.
    Target xterm(const QString &line, int length)
    {
        QProcess *term = startHelper(QStringLiteral("xterm"),
                                     {"-geometry", "60x5+300+500", "-fa", "", "-fn", "fixed", "-e", "sh", "-c",
                                      QStringLiteral("printf '%s\\n' '%1'; exec sleep 600").arg(line)});
        if (!term)
            return {};
        // Measured once the window manager has placed and activated the window, and
        // its place holds.
        QElapsedTimer waited;
        waited.start();
        while (m_desktop->activePid() != term->processId() && waited.elapsed() < 10000)
            QTest::qWait(20);
        if (m_desktop->activePid() != term->processId())
            return {};
        QRect window = m_input->windowOf(term->processId());
        for (QRect before; window != before && waited.elapsed() < 10000;) {
            before = window;
            QTest::qWait(100);
            window = m_input->windowOf(term->processId());
        }
        const int y = window.top() + 2 + 6;
        return {term->processId(), QPoint(window.left() + 2 + 3, y), QPoint(window.left() + 2 + length * 6 + 1, y),
                QRect(window.left() + 2, window.top() + 2, length * 6, 13)};
    }

    // --- looking from outside

    // The program's balloon: its largest viewable window other than the tray icon.
    QRect balloonRect() { return balloonWindow().rect; }

    DesktopProbe::Window balloonWindow()
    {
        if (!m_program)
            return {};
        DesktopProbe::Window best;
        for (const DesktopProbe::Window &window : m_desktop->windowsOf(m_program->processId()))
            if (window.rect.width() >= 120 && window.rect.height() >= 40
                && window.rect.width() * window.rect.height() > best.rect.width() * best.rect.height())
                best = window;
        return best;
    }

    std::optional<QList<Card>> storedCards()
    {
        QFile file(cardsPath());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return Card::decodeList(file.readAll());
    }

    // The only card once its first turn has ended the way asked for.
    std::optional<Card> waitForCard(TurnState state, int timeoutMs = 15000)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            const std::optional<QList<Card>> cards = storedCards();
            if (cards && cards->size() == 1 && !cards->first().turns.isEmpty()
                && cards->first().turns.first().state == state)
                return cards->first();
            QTest::qWait(50);
        }
        return std::nullopt;
    }

    void screenshot(const QString &name, const QRect &rect)
    {
        QDir().mkpath(shotsDir());
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
        const QString path = shotsDir() + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(image.save(path), qPrintable(path));
        qInfo("screenshot: %s", qPrintable(path));
    }

    // Drags like a hand would, and says when the button went up.
    qint64 drag(const Target &target)
    {
        m_input->drag(target.from, target.to);
        return m_clock.elapsed();
    }

    // Drags and waits for the one request, noting how long the program took beyond
    // the settle time.
    void dragAndExpectRequest(const Target &target, const QString &phrase)
    {
        qint64 requestAt = 0;
        QObject listening; // the connection ends with this call, whichever way it ends
        connect(&m_server.http(), &FakeHttpServer::requestReceived, &listening,
                [&] { requestAt = requestAt ? requestAt : m_clock.elapsed(); });
        const qint64 releasedAt = drag(target);
        expectOneRequest(QStringLiteral("selection"), phrase);
        m_overheads << (double(requestAt - releasedAt) / 1000.0 - kSettleSeconds) / kSettleSeconds;
    }

    void typeText(const QString &text)
    {
        for (const QChar c : text) {
            m_input->tap(c == QLatin1Char(' ') ? XK_space : xcb_keysym_t(c.toLower().unicode()));
            QTest::qWait(5);
        }
    }

    void ratio(const QString &name, double value, const QString &how)
    {
        const QString line = QStringLiteral("%1 = %2 (%3)").arg(name).arg(value, 0, 'f', 3).arg(how);
        m_ratios << line;
        qInfo("ratio %s", qPrintable(line));
    }

    // The balloon is on the screen, the keyboard stayed with `focusPid` (unless 0),
    // and a picture of it is kept.
    void expectBalloon(const QString &shot, qint64 focusPid)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!balloonRect().isEmpty(), 5000);
        if (focusPid) {
            QCOMPARE(m_desktop->activePid(), focusPid);
            QCOMPARE(m_desktop->focusedPid(), focusPid);
        }
        screenshot(shot, balloonRect());
    }

    // The first request, checked: one request, well formed, carrying exactly `text`
    // in the tag the prompt puts it in.
    void expectOneRequest(const QString &tag, const QString &text)
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().size(), 1, 10000);
        QVERIFY2(m_server.problems().isEmpty(), qPrintable(m_server.problems().join(QStringLiteral("; "))));
        QCOMPARE(FakeAnthropic::taggedText(m_server.requests().first(), tag), text);
    }

    // The answer as kept: done, without the marker, filed under its topics.
    void expectAnsweredCard(const QString &snippet, CardSource::Kind kind)
    {
        const std::optional<Card> card = waitForCard(TurnState::Done);
        QVERIFY2(card, "cards.json does not hold one card with a done turn");
        QCOMPARE(card->snippet, snippet);
        QVERIFY(card->source.kind == kind);
        QCOMPARE(card->turns.size(), 1);
        QCOMPARE(card->turns.first().answer.trimmed(), FakeAnthropic::keptAnswer().trimmed());
        QVERIFY(!card->turns.first().answer.contains(QStringLiteral("[[")));
        QCOMPARE(card->topics.value_or(QStringList()), FakeAnthropic::topics());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb"), "runs in tests/support/desktop-session.sh");
        m_clock.start();
        m_input = std::make_unique<XTestDriver>();
        m_desktop = std::make_unique<DesktopProbe>();
        QVERIFY(m_desktop->ok());
        QVERIFY(m_server.listen());
        // The key the program finds in the keyring, stored the way it stores it.
        LibsecretStore secrets;
        QVERIFY(secrets.write(kApiKeyAccount, QString::fromLatin1(FakeAnthropic::kApiKey)));
        QVERIFY(secrets.read(kApiKeyAccount).found());
    }

    void init()
    {
        m_testStartedAt = m_clock.elapsed();
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        m_server.clear();
    }

    void cleanup()
    {
        // BRINDLARK_E2E_LOG=1 shows the program's log of every test, not only a failed one's.
        if (QTest::currentTestFailed() || qEnvironmentVariableIsSet("BRINDLARK_E2E_LOG"))
            qInfo("brindlark's log:\n%s", qPrintable(programLog()));
        stopProgram();
        for (QProcess *process : std::as_const(m_helpers)) {
            process->kill();
            process->waitForFinished(3000);
            delete process;
        }
        m_helpers.clear();
        // Out of the way of the next test's windows.
        m_input->move({1900, 1070});
        QTest::qWait(100);
        qInfo("took %lld ms", m_clock.elapsed() - m_testStartedAt);
    }

    void cleanupTestCase()
    {
        if (!m_overheads.isEmpty())
            ratio(QStringLiteral("release_to_request_overhead"), median(m_overheads),
                  QStringLiteral("median of %1 drags, (release to request - %2 s settle) / settle, best %3; goal < 0.25")
                      .arg(m_overheads.size())
                      .arg(kSettleSeconds)
                      .arg(*std::min_element(m_overheads.cbegin(), m_overheads.cend()), 0, 'f', 3));
        if (m_ratios.isEmpty())
            return;
        QFile out(QStringLiteral(BRINDLARK_E2E_OUTPUT_DIR "/e2e-ratios.txt"));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(m_ratios.join(QLatin1Char('\n')).toUtf8() + '\n');
    }

    // The fixtures themselves, without the program: each drag selects exactly the
    // phrase (seen in PRIMARY, and in the clipboard after a Control+C for the plain
    // application), and the fake server's checks pass for the real engine's request.
    void fixtures()
    {
        const QString phrase = QStringLiteral("the entropy never decreases");
        Target target = readingApp(true, phrase);
        QVERIFY2(target.pid, "the reading application did not come up");
        drag(target);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), phrase);

        const QString plainPhrase = QStringLiteral("heat flows from warm things");
        target = readingApp(false, plainPhrase);
        QVERIFY2(target.pid, "the plain reading application did not start");
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        drag(target);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), plainPhrase);
        m_input->chord({XK_Control_L}, XK_c);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), plainPhrase);

        target = xterm(QStringLiteral("a closed system drifts toward disorder"), 15);
        QVERIFY2(target.pid, "xterm did not start");
        drag(target);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("a closed system"));

        for (const FakeAnthropic::Mode mode : {FakeAnthropic::Mode::Answer, FakeAnthropic::Mode::BreakMidAnswer,
                                               FakeAnthropic::Mode::Unauthorized}) {
            m_server.setMode(mode);
            EngineRequest request;
            request.system = QStringLiteral("You explain.");
            request.messages = {{QStringLiteral("user"), QStringLiteral("<selection>\nx y\n</selection>")}};
            request.model = QStringLiteral("claude-sonnet-5-5");
            request.effort = QStringLiteral("low");
            AnthropicEngine engine(QString::fromLatin1(FakeAnthropic::kApiKey), m_server.baseUrl());
            std::unique_ptr<EngineStream> stream = engine.stream(request);
            QString text;
            std::optional<EngineStream::End> end;
            QString error;
            connect(stream.get(), &EngineStream::received, this, [&](const EngineEvent &event) {
                if (event.kind == EngineEvent::Kind::Text)
                    text += event.value;
            });
            connect(stream.get(), &EngineStream::ended, this, [&](EngineStream::End how, const QString &why) {
                end = how;
                error = why;
            });
            QTRY_VERIFY_WITH_TIMEOUT(end.has_value(), 10000);
            QVERIFY2(m_server.problems().isEmpty(), qPrintable(m_server.problems().join(QStringLiteral("; "))));
            if (mode == FakeAnthropic::Mode::Answer) {
                QVERIFY(*end == EngineStream::End::Finished);
                QCOMPARE(text, FakeAnthropic::answerPieces().join(QString()));
            } else if (mode == FakeAnthropic::Mode::Unauthorized) {
                QCOMPARE(error, kRejectedKey);
            } else {
                QVERIFY(*end != EngineStream::End::Finished);
                QCOMPARE(text, FakeAnthropic::keptHalfAnswer());
            }
        }
        QCOMPARE(FakeAnthropic::taggedText(m_server.requests().first(), QStringLiteral("selection")), QStringLiteral("x y"));
    }

    // The main road: a drag over words in an accessible application becomes one
    // request with exactly those words, a balloon beside them that leaves the keyboard
    // where it was, and a card with the whole answer.
    void dragInAccessibleApp()
    {
        startProgram();
        const QString phrase = QStringLiteral("the entropy never decreases");
        const Target target = readingApp(true, phrase);
        QVERIFY2(target.pid, "the reading application did not come up");

        dragAndExpectRequest(target, phrase);

        expectAnsweredCard(phrase, CardSource::Kind::Selection);
        QCOMPARE(m_server.requests().size(), 1);

        QTRY_VERIFY_WITH_TIMEOUT(!balloonRect().isEmpty(), 5000);
        const QRect balloon = balloonRect();
        // Beside the selection: near it, and not over the words themselves.
        const QRect near = target.rect.adjusted(-200, -200, 200, 200);
        QVERIFY2(near.intersects(balloon), qPrintable(QStringLiteral("balloon %1,%2 %3x%4 far from the selection")
                                                          .arg(balloon.x()).arg(balloon.y()).arg(balloon.width()).arg(balloon.height())));
        QVERIFY(!balloon.contains(target.rect.center()));
        screenshot(QStringLiteral("balloon-beside-selection"), balloon.united(target.rect).adjusted(-20, -20, 20, 20));
        expectBalloon(QStringLiteral("balloon-accessible-app"), target.pid);
    }

    // The web engine stays out of the program: idle, its memory holds none of it (nor a
    // software OpenGL renderer); an answer with an animation starts brindlark-motion,
    // which draws it inside the balloon, and ends with the balloon.
    void animationInItsOwnProcess()
    {
        // The page process refuses to run as root with its sandbox on (test machines only).
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        // The show-or-hide key then closes the balloon rather than fading it.
        startProgram({QStringLiteral("-clickElsewhere"), QStringLiteral("close")});
        const qint64 pid = m_program->processId();
        QTest::qWait(1000);
        QCOMPARE(engineLibrariesOf(pid), QStringList());
        QCOMPARE(motionProcessesOf(pid), QList<qint64>());

        m_server.setAnswerPieces({QStringLiteral("Two discs.\n\n```motion\n<svg viewBox=\"0 0 400 300\">"),
                                  QStringLiteral("<circle cx=\"200\" cy=\"150\" r=\"120\" fill=\"var(--accent)\"/>"),
                                  QStringLiteral("</svg>\n```\n")});
        const Target target = xterm(QStringLiteral("a closed system drifts toward disorder"), 15);
        QVERIFY2(target.pid, "xterm did not start");
        drag(target);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().size(), 1, 10000);
        QVERIFY(waitForCard(TurnState::Done));
        QTRY_COMPARE_WITH_TIMEOUT(motionProcessesOf(pid).size(), 1, 20000);
        // The disc shows in the balloon, drawn by the other process.
        const QColor accent(0xE0, 0xA8, 0x00);
        auto accentPixels = [&] {
            const QRect rect = balloonRect();
            if (rect.isEmpty())
                return 0;
            const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
            int count = 0;
            for (int y = 0; y < shot.height(); y += 2)
                for (int x = 0; x < shot.width(); x += 2) {
                    const QColor c = shot.pixelColor(x, y);
                    count += qAbs(c.red() - accent.red()) < 24 && qAbs(c.green() - accent.green()) < 24
                        && qAbs(c.blue() - accent.blue()) < 24;
                }
            return count;
        };
        QTRY_VERIFY_WITH_TIMEOUT(accentPixels() > 500, 30000);
        screenshot(QStringLiteral("balloon-animation"), balloonRect());
        QCOMPARE(engineLibrariesOf(pid), QStringList());

        // The show-or-hide key closes the balloon; the animation process ends after it.
        m_input->chord({XK_Control_L, XK_Alt_L}, XK_b);
        QTRY_VERIFY_WITH_TIMEOUT(balloonRect().isEmpty(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(motionProcessesOf(pid), QList<qint64>(), 20000);
        QCOMPARE(m_program->state(), QProcess::Running);
    }

    // An application that shows nothing through AT-SPI is read through its own Copy,
    // checked against the selection it holds, and the user's clipboard is put back
    // afterwards.
    void dragInAppWithoutAccessibility()
    {
        startProgram();
        const QString phrase = QStringLiteral("heat flows from warm things");
        const Target target = readingApp(false, phrase);
        QVERIFY2(target.pid, "the reading application did not come up");
        const QString before = QStringLiteral("what the user copied before");
        QGuiApplication::clipboard()->setText(before, QClipboard::Clipboard);

        drag(target);
        expectOneRequest(QStringLiteral("selection"), phrase);
        expectAnsweredCard(phrase, CardSource::Kind::Selection);
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(QClipboard::Clipboard), before, 5000);
        expectBalloon(QStringLiteral("balloon-plain-app"), target.pid);
    }

    // A terminal is read through the selection it makes (PRIMARY), never by a typed
    // Control+C.
    void dragInXterm()
    {
        startProgram();
        const QString phrase = QStringLiteral("a closed system");
        const Target target = xterm(QStringLiteral("a closed system drifts toward disorder"), int(phrase.size()));
        QVERIFY2(target.pid, "xterm did not start");

        dragAndExpectRequest(target, phrase);
        expectAnsweredCard(phrase, CardSource::Kind::Selection);
        expectBalloon(QStringLiteral("balloon-xterm"), target.pid);
    }

    // A click elsewhere shrinks the balloon to its bar (no compositing manager runs
    // here), which lets clicks through. Brought back by resting the pointer on the bar
    // or by Control+Alt+B, the balloon takes clicks over the whole of it again.
    void balloonTakesClicksAfterTheBar()
    {
        startProgram();
        const QString phrase = QStringLiteral("the entropy never decreases");
        const Target target = readingApp(true, phrase);
        QVERIFY2(target.pid, "the reading application did not come up");
        drag(target);
        QVERIFY(waitForCard(TurnState::Done));
        QTRY_VERIFY_WITH_TIMEOUT(balloonRect().height() > 100, 5000);
        const xcb_window_t balloon = balloonWindow().id;
        QTest::qWait(300);
        const QRect whole = m_desktop->rectOf(balloon);

        for (const bool byKey : {false, true}) {
            const QString way = byKey ? QStringLiteral("the key") : QStringLiteral("the pointer");
            m_input->click({1700, 200});
            QTRY_VERIFY_WITH_TIMEOUT(m_desktop->rectOf(balloon).height() < 40, 5000);
            if (byKey) {
                m_input->chord({XK_Control_L, XK_Alt_L}, XK_b);
            } else {
                const QRect bar = m_desktop->rectOf(balloon);
                m_input->move({bar.center().x(), bar.top() + bar.height() / 2});
                QVERIFY2(!m_desktop->pointerIsOver(balloon), "the bar takes clicks");
            }
            QTRY_COMPARE_WITH_TIMEOUT(m_desktop->rectOf(balloon), whole, 5000);
            for (const QPoint &at : {whole.center(), QPoint(whole.center().x(), whole.bottom() - 6),
                                     QPoint(whole.right() - 6, whole.bottom() - 6)}) {
                m_input->move(at);
                QVERIFY2(m_desktop->pointerIsOver(balloon),
                         qPrintable(QStringLiteral("brought back by %1, a click at %2,%3 goes through it")
                                        .arg(way)
                                        .arg(at.x() - whole.x())
                                        .arg(at.y() - whole.y())));
            }
        }
    }

    // With the send key as trigger a drag alone sends nothing; Control+Alt+G reads and
    // sends the selection.
    void sendKey()
    {
        startProgram({QStringLiteral("-sendTrigger"), QStringLiteral("key")});
        const QString phrase = QStringLiteral("second law");
        const Target target = readingApp(true, phrase);
        QVERIFY2(target.pid, "the reading application did not come up");

        drag(target);
        QTest::qWait(800);
        QCOMPARE(m_server.requests().size(), 0);
        m_input->chord({XK_Control_L, XK_Alt_L}, XK_g);
        expectOneRequest(QStringLiteral("selection"), phrase);
        expectAnsweredCard(phrase, CardSource::Kind::Hotkey);
        expectBalloon(QStringLiteral("balloon-send-key"), target.pid);
    }

    // Control+Alt+T opens the typed-question panel; what is typed there and sent with
    // Return is asked like a selection.
    void typedQuestion()
    {
        startProgram();
        const Target target = readingApp(true, QStringLiteral("second law"));
        QVERIFY2(target.pid, "the reading application did not come up");

        m_input->chord({XK_Control_L, XK_Alt_L}, XK_t);
        // The panel takes the keyboard.
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop->focusedPid(), m_program->processId(), 5000);
        const QString question = QStringLiteral("why does heat flow one way");
        typeText(question);
        m_input->tap(XK_Return);
        expectOneRequest(QStringLiteral("question"), question);
        expectAnsweredCard(question, CardSource::Kind::Typed);
        expectBalloon(QStringLiteral("balloon-typed-question"), 0);
    }

    // A refused key fails the turn with the sentence that says so; a stream broken in
    // the middle of the answer fails it and keeps what came. The balloon shows it.
    void failedAnswer_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("error"); // empty: any sentence
        QTest::newRow("rejected key") << int(FakeAnthropic::Mode::Unauthorized) << QString() << kRejectedKey;
        QTest::newRow("broken stream") << int(FakeAnthropic::Mode::BreakMidAnswer)
                                       << FakeAnthropic::keptHalfAnswer().trimmed() << QString();
    }

    void failedAnswer()
    {
        QFETCH(int, mode);
        QFETCH(QString, answer);
        QFETCH(QString, error);
        startProgram();
        const QString phrase = QStringLiteral("the entropy never decreases");
        const Target target = readingApp(true, phrase);
        QVERIFY2(target.pid, "the reading application did not come up");

        m_server.setMode(FakeAnthropic::Mode(mode));
        dragAndExpectRequest(target, phrase);
        const std::optional<Card> card = waitForCard(TurnState::Failed);
        QVERIFY2(card, "cards.json does not hold the failed turn");
        QCOMPARE(card->turns.first().answer.trimmed(), answer);
        const QString shown = card->turns.first().error.value_or(QString());
        QVERIFY(!shown.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(shown, error);
        expectBalloon(QStringLiteral("balloon-failed-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))),
                      target.pid);
    }

    // SIGTERM while an answer streams: the program ends and its history file loads,
    // holding the card with the text so far.
    void terminatedMidStream()
    {
        startProgram();
        const QString phrase = QStringLiteral("the entropy never decreases");
        const Target target = readingApp(true, phrase);
        QVERIFY2(target.pid, "the reading application did not come up");

        m_server.setMode(FakeAnthropic::Mode::HoldMidAnswer);
        int pieces = 0;
        QObject listening;
        connect(&m_server.http(), &FakeHttpServer::chunkWritten, &listening, [&] { ++pieces; });
        dragAndExpectRequest(target, phrase);
        QTRY_VERIFY_WITH_TIMEOUT(pieces >= 6, 5000); // the opening and five pieces of text
        QTest::qWait(300);
        ::kill(pid_t(m_program->processId()), SIGTERM);
        QVERIFY(m_program->waitForFinished(5000));
        QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
        const std::optional<QList<Card>> cards = storedCards();
        QVERIFY2(cards, "cards.json is missing or does not load");
        QCOMPARE(cards->size(), 1);
        QCOMPARE(cards->first().snippet, phrase);
        QVERIFY(cards->first().turns.first().answer.startsWith(FakeAnthropic::answerPieces().first()));
    }

    // Not timed against a goal here: the figures are written as ratios for the report.
    // From a piece leaving the server to its text on the screen, against a 60 Hz frame;
    // the program's idle memory against the least Qt Widgets program with a tray icon.
    void measurements()
    {
        QProcess *reference = startHelper(QStringLiteral(BRINDLARK_MINIMAL_TRAY), {});
        QVERIFY(reference);
        startProgram();
        QTest::qWait(1500);
        const ProcessMemory idle = processMemoryOf(m_program->processId());
        const ProcessMemory least = processMemoryOf(reference->processId());
        QVERIFY(idle.rss > 0 && least.rss > 0);
        ratio(QStringLiteral("idle_memory_rss"), double(idle.rss) / double(least.rss),
              QStringLiteral("%1 kB / %2 kB of a minimal Qt tray program; goal < 2").arg(idle.rss).arg(least.rss));
        ratio(QStringLiteral("idle_memory_pss"), double(idle.pss) / double(least.pss),
              QStringLiteral("%1 kB / %2 kB proportional set size").arg(idle.pss).arg(least.pss));

        const QString phrase = QStringLiteral("the entropy never decreases");
        const Target target = readingApp(true, phrase);
        QVERIFY2(target.pid, "the reading application did not come up");
        // Many short pieces far apart, so each change on the screen belongs to one piece.
        m_server.setMode(FakeAnthropic::Mode::LongAnswer);
        m_server.setPauseMs(250);
        QList<qint64> sentAt;
        QObject listening;
        connect(&m_server.http(), &FakeHttpServer::chunkWritten, &listening, [&](int, const QByteArray &data) {
            // The pieces of the marker show nothing.
            if (data.contains("text_delta") && !data.contains("[[") && !data.contains("]]"))
                sentAt << m_clock.elapsed();
        });
        drag(target);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!balloonRect().isEmpty(), 5000);

        // Watch the balloon's pixels until the answer is done. Parts of it may move on
        // their own while an answer streams (an indicator): the pixels that change while
        // no piece arrives are left out of the comparison for the next piece.
        const QStringList answer = FakeAnthropic::longAnswerPieces();
        const int pieces = int(std::count_if(answer.cbegin(), answer.cend(), [](const QString &piece) {
            return !piece.contains(QLatin1String("[[")) && !piece.contains(QLatin1String("]]"));
        }));
        QList<double> delays;
        QImage previous;
        QImage before; // the balloon as it was when the piece left the server
        QList<bool> moving;
        qsizetype seen = 0;
        bool detecting = false;
        qint64 quietFrom = 0;
        auto differs = [&](const QImage &a, const QImage &b, bool outsideMovingOnly, bool markMoving) {
            if (a.size() != b.size())
                return true;
            bool found = false;
            for (int y = 0; y < a.height(); ++y) {
                const QRgb *left = reinterpret_cast<const QRgb *>(a.constScanLine(y));
                const QRgb *right = reinterpret_cast<const QRgb *>(b.constScanLine(y));
                for (int x = 0; x < a.width(); ++x) {
                    if (left[x] == right[x])
                        continue;
                    const qsizetype at = qsizetype(y) * a.width() + x;
                    if (markMoving && at < moving.size())
                        moving[at] = true;
                    if (!outsideMovingOnly || at >= moving.size() || !moving.at(at))
                        found = true;
                }
            }
            return found;
        };
        // The balloon's window is found once and only its place asked for after that:
        // a walk of the whole window tree takes about a frame on a slow machine, and
        // would set the pace of the looking, not the program.
        xcb_window_t balloon = XCB_NONE;
        const auto balloonNow = [&]() -> QRect {
            if (balloon != XCB_NONE) {
                if (const QRect rect = m_desktop->rectOf(balloon); !rect.isEmpty())
                    return rect;
            }
            const DesktopProbe::Window found = balloonWindow();
            balloon = found.id;
            return found.rect;
        };
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000 && !(sentAt.size() == pieces && m_clock.elapsed() - sentAt.last() > 600)) {
            const QRect rect = balloonNow();
            QImage now = rect.isEmpty() ? QImage()
                                        : QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
            now.convertTo(QImage::Format_RGB32);
            const qint64 at = m_clock.elapsed();
            if (sentAt.size() > seen) {
                // A piece left the server since the last look; the first pieces come while
                // the balloon still opens and are not counted.
                seen = sentAt.size();
                detecting = seen > 2 && !previous.isNull();
                before = previous;
            }
            if (detecting && differs(now, before, true, false)) {
                delays << double(at - sentAt.at(seen - 1)) / 1000.0;
                detecting = false;
                quietFrom = at + 100;
                moving = QList<bool>(qsizetype(now.width()) * now.height(), false);
            } else if (!detecting && at >= quietFrom && !previous.isNull() && now.size() == previous.size()) {
                if (moving.size() != qsizetype(now.width()) * now.height())
                    moving = QList<bool>(qsizetype(now.width()) * now.height(), false);
                differs(now, previous, false, true);
            }
            previous = now;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        if (delays.isEmpty())
            qInfo("piece_to_screen not measured: no piece was seen on the screen");
        else {
            QStringList each;
            for (const double delay : std::as_const(delays))
                each << QString::number(delay * 1000.0, 'f', 0);
            qInfo("piece_to_screen in ms, piece by piece: %s", qPrintable(each.join(u' ')));
            ratio(QStringLiteral("piece_to_screen"), median(delays) / kFrameSeconds,
                  QStringLiteral("median of %1 pieces, piece written to its pixels on screen / 60 Hz frame; goal < 1")
                      .arg(delays.size()));
            ratio(QStringLiteral("piece_to_screen_worst"),
                  *std::max_element(delays.cbegin(), delays.cend()) / kFrameSeconds,
                  QStringLiteral("the slowest of those pieces / 60 Hz frame"));
        }

        // A second selection in the same run: the balloon's first opening is behind us.
        QVERIFY(waitForCard(TurnState::Done));
        m_server.clear();
        m_overheads.swap(m_coldOverheads);
        const Target again = readingApp(true, QStringLiteral("second law"));
        QVERIFY2(again.pid, "the reading application did not come up");
        dragAndExpectRequest(again, QStringLiteral("second law"));
        m_overheads.swap(m_coldOverheads);
        ratio(QStringLiteral("release_to_request_overhead_second"), m_coldOverheads.takeLast(),
              QStringLiteral("the same for a second selection in one run; goal < 0.25"));
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
