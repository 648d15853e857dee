// What a screen-reader user hears of the real program: `brindlark` on a desktop with
// the Orca screen reader running, answering from a fake Anthropic server, used from a
// GTK 3 window as from a text editor. What Orca said comes from its own log
// (OrcaLog); where the keyboard is comes from the X server.
#include "DesktopProbe.h"
#include "FakeAnthropic.h"
#include "OrcaLog.h"
#include "ProgramUnderTest.h"
#include "XTestDriver.h"

#include "platform/LibsecretStore.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/keysym.h>

#include <memory>

namespace {

// How long after an utterance an interruption counts as cutting it off.
constexpr int interruptWindowMs = 3000;

// One record of Orca's debug log: its time of day, its whole text, and what was
// said when it is an utterance.
struct OrcaRecord
{
    int atMs = 0;
    QString text;
    QString said;
};

// The records Orca logged after `mark`. Each starts "HH:MM:SS.micro - "; lines
// indented by 18 spaces continue it.
QList<OrcaRecord> orcaRecordsSince(qint64 mark)
{
    QFile file(qEnvironmentVariable("BRINDLARK_ORCA_LOG"));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(mark))
        return {};
    static const QRegularExpression stamp(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d{6}) - "));
    QList<OrcaRecord> records;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QRegularExpressionMatch at = stamp.match(line);
        if (at.hasMatch()) {
            const int ms = ((at.captured(1).toInt() * 60 + at.captured(2).toInt()) * 60 + at.captured(3).toInt()) * 1000
                + at.captured(4).toInt() / 1000;
            records.append({ms, line, {}});
        } else if (!records.isEmpty()) {
            records.last().text += QLatin1Char('\n') + line;
        }
    }
    for (OrcaRecord &record : records)
        if (const QStringList said = OrcaLog::utterances(record.text); !said.isEmpty())
            record.said = said.constFirst();
    return records;
}

} // namespace

class TestOrca : public QObject
{
    Q_OBJECT

    FakeAnthropic m_server;
    OrcaLog m_orca;
    std::unique_ptr<XTestDriver> m_input;
    std::unique_ptr<DesktopProbe> m_desktop;
    std::unique_ptr<QTemporaryDir> m_home;
    QProcess *m_program = nullptr;
    QString m_programLog;
    QList<QProcess *> m_helpers;

    // Starts brindlark with a fresh configuration and history and waits until its
    // tray icon is up.
    void startProgram(const QStringList &settings = {})
    {
        m_program = new QProcess(this);
        m_program->setProcessEnvironment(ProgramUnderTest::environment(m_server.baseUrl(), *m_home));
        m_program->start(QStringLiteral(BRINDLARK_PROGRAM), ProgramUnderTest::arguments(settings));
        QVERIFY2(m_program->waitForStarted(5000), "brindlark did not start");
        QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->windowsOf(m_program->processId()).isEmpty(), 10000);
        QTest::qWait(300);
    }

    QString programLog()
    {
        if (m_program)
            m_programLog += QString::fromUtf8(m_program->readAllStandardError());
        return m_programLog;
    }

    // The GTK window with `part` of its text selected and its text view focused, once
    // the window manager has made it active; null when it did not come up.
    QProcess *gtkWindow(const QString &part)
    {
        auto *window = new QProcess(this);
        m_helpers << window;
        window->start(QStringLiteral(BRINDLARK_GTK_WINDOW),
                      {QStringLiteral("--text"), QStringLiteral("Why does heat flow from hot to cold"),
                       QStringLiteral("--select"), part, QStringLiteral("--geometry"), QStringLiteral("200,200")});
        if (!window->waitForStarted(5000))
            return nullptr;
        QDeadlineTimer deadline(15000);
        while (!window->canReadLine() && !deadline.hasExpired())
            window->waitForReadyRead(50);
        while (m_desktop->activePid() != window->processId() && !deadline.hasExpired())
            QTest::qWait(20);
        if (m_desktop->activePid() != window->processId())
            return nullptr;
        // Orca has heard of the focus (it reads the window as it becomes active).
        QTest::qWait(500);
        return window;
    }

    QString keyboardText(qint64 expected)
    {
        return QStringLiteral("active window's process %1, focus on process %2, the GTK window is %3")
            .arg(m_desktop->activePid())
            .arg(m_desktop->focusedPid())
            .arg(expected);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb"),
                 "runs in tests/support/desktop-session.sh");
        QVERIFY2(m_orca.isRunning(), qPrintable(m_orca.whyNotRunning()));
        m_input = std::make_unique<XTestDriver>();
        m_desktop = std::make_unique<DesktopProbe>();
        QVERIFY(m_desktop->ok());
        QVERIFY(m_server.listen());
        LibsecretStore secrets;
        QVERIFY(secrets.write(QStringLiteral("anthropic-api-key"), QString::fromLatin1(FakeAnthropic::kApiKey)));
    }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        m_server.clear();
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            qInfo("brindlark's log:\n%s", qPrintable(programLog()));
        if (m_program) {
            ProgramUnderTest::stop(*m_program);
            delete m_program;
            m_program = nullptr;
        }
        m_programLog.clear();
        for (QProcess *process : std::as_const(m_helpers)) {
            process->kill();
            process->waitForFinished(3000);
            delete process;
        }
        m_helpers.clear();
    }

    // A selection sent with the send key from a GTK window: its answer is heard when
    // it ends, and the GTK window keeps the keyboard throughout.
    void answerToTheSendKeyIsHeard()
    {
        startProgram({QStringLiteral("-sendTrigger"), QStringLiteral("key")});
        QProcess *editor = gtkWindow(QStringLiteral("heat flow"));
        QVERIFY2(editor, "the GTK window did not come up");
        const qint64 mark = m_orca.mark();

        m_input->chord({XK_Control_L, XK_Alt_L}, XK_g);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().size(), 1, 10000);
        // As it reads, without the Markdown marks.
        const QString said = m_orca.waitForSpoken(
            mark, QRegularExpression(QStringLiteral("Entropy counts how many ways a system's parts")));
        QVERIFY2(!said.isNull(), qPrintable(m_orca.spokenSinceText(mark)));
        QVERIFY2(!said.contains(QLatin1String("**")), qPrintable(said));
        QVERIFY2(m_desktop->activePid() == editor->processId() && m_desktop->focusedPid() == editor->processId(),
                 qPrintable(keyboardText(editor->processId())));
    }

    // Control+Alt+M shows the next mode on the mode panel, which never has the
    // keyboard: the mode is heard all the same, its summary whole. While the hot key is
    // down its grab takes the active state from the GTK window, and Orca reads that
    // window again when it comes back, cutting off whatever it was saying then. From
    // Balloon the key goes to Silent, which shows nothing on this computer, and then
    // on through the other modes.
    void modeKeyIsHeard()
    {
        startProgram();
        QProcess *editor = gtkWindow(QStringLiteral("heat flow"));
        QVERIFY2(editor, "the GTK window did not come up");
        const qint64 mark = m_orca.mark();

        static const QRegularExpression notice(QStringLiteral("^notification (.+?)\\.?$"));
        static const QRegularExpression summary(QStringLiteral("^(Balloon on this computer|iPhone or iPad only)"));
        QStringList heard;
        for (int press = 0; press < 8 && heard.size() < 3; ++press) {
            const qint64 before = m_orca.mark();
            m_input->chord({XK_Control_L, XK_Alt_L}, XK_m);
            // Silent shows nothing: the next press comes after a while.
            const QString name = m_orca.waitForSpoken(before, notice, press == 0 ? 4000 : 15000);
            if (name.isNull())
                continue;
            QVERIFY2(!m_orca.waitForSpoken(before, summary, 10000).isNull(),
                     qPrintable(QStringLiteral("%1 without its summary; %2").arg(name, m_orca.spokenSinceText(before))));
            heard << name;
            // Whatever would cut the summary off comes within a moment of it; the next
            // press would interrupt it itself.
            QTest::qWait(interruptWindowMs + 500);
        }
        QVERIFY2(heard.size() == 3, qPrintable(m_orca.spokenSinceText(mark)));
        qInfo("heard: %s", qPrintable(heard.join(QStringLiteral(", "))));

        const QList<OrcaRecord> log = orcaRecordsSince(mark);
        for (qsizetype i = 0; i < log.size(); ++i) {
            if (!summary.match(log[i].said).hasMatch())
                continue;
            for (qsizetype j = i + 1; j < log.size() && log[j].atMs - log[i].atMs <= interruptWindowMs; ++j)
                QVERIFY2(!log[j].text.contains(QLatin1String("Interrupting presentation")),
                         qPrintable(QStringLiteral("«%1» interrupted %2 ms later; %3")
                                        .arg(log[i].said)
                                        .arg(log[j].atMs - log[i].atMs)
                                        .arg(m_orca.spokenSinceText(mark))));
        }
        QVERIFY2(m_desktop->activePid() == editor->processId(), qPrintable(keyboardText(editor->processId())));
    }
};

QTEST_GUILESS_MAIN(TestOrca)
#include "tst_orca_x11.moc"
