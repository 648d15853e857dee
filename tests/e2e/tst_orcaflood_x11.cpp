// Every answer heard on a busy desktop: the real program with the Orca screen reader,
// a machine kept busy by eight spinning processes, selections sent with the send key
// from gedit, and the user switching to another gedit window and back while each
// answer streams. Orca 43 takes a queue of more than 50 events for a flood and then
// drops the events it deems minor, an answer's notification among them; its own log
// says what it spoke and what it dropped.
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

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kRounds = 10;
constexpr int kSpinners = 8;
// Orca 43 takes a queue of more than this many events for a flood.
constexpr int kFlood = 50;
// Long enough for the switch away and back to fall inside the stream.
constexpr int kPieceMs = 150;

// One word per round that its answer alone says.
const QStringList kWords = {
    QStringLiteral("amber"),  QStringLiteral("birch"),  QStringLiteral("cobalt"), QStringLiteral("dune"),
    QStringLiteral("ember"),  QStringLiteral("fjord"),  QStringLiteral("granite"), QStringLiteral("harbor"),
    QStringLiteral("indigo"), QStringLiteral("juniper"),
};

// The answer of round `round`, streamed in pieces as the model does.
QStringList answerPieces(int round)
{
    const QString word = kWords.at(round);
    return {
        QStringLiteral("**Heat** moves"),
        QStringLiteral(" from hot to cold because"),
        QStringLiteral(" there are far more ways"),
        QStringLiteral(" to share energy evenly.\n\n"),
        QStringLiteral("- Token %1 marks this answer.\n").arg(word),
        QStringLiteral("- The reverse is possible"),
        QStringLiteral(" but vanishingly unlikely.\n\n"),
        QStringLiteral("That is the second law"),
        QStringLiteral(" at work.\n[[topics: Thermodynamics]]"),
    };
}

} // namespace

class TestOrcaFlood : public QObject
{
    Q_OBJECT

    FakeAnthropic m_server;
    OrcaLog m_orca;
    std::unique_ptr<XTestDriver> m_input;
    std::unique_ptr<DesktopProbe> m_desktop;
    QTemporaryDir m_files;
    QProcess *m_program = nullptr;
    QList<QProcess *> m_helpers;

    QProcess *helper(const QString &program, const QStringList &arguments)
    {
        auto *process = new QProcess(this);
        m_helpers << process;
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        return process->waitForStarted(5000) ? process : nullptr;
    }

    // gedit showing `path`, once the window manager has made it active.
    QProcess *gedit(const QString &path)
    {
        QProcess *editor = helper(QStringLiteral("gedit"), {QStringLiteral("--standalone"), path});
        if (!editor)
            return nullptr;
        QDeadlineTimer deadline(20000);
        while (m_desktop->activePid() != editor->processId() && !deadline.hasExpired())
            QTest::qWait(50);
        return m_desktop->activePid() == editor->processId() ? editor : nullptr;
    }

    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(
            m_desktop->connection(), xcb_intern_atom(m_desktop->connection(), 0, quint16(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return value;
    }

    // Switches to the window of `pid` as a pager does (no press, so nothing else
    // changes), and waits until the window manager calls it active.
    bool activate(qint64 pid)
    {
        if (!m_input->askToActivate(pid))
            return false;
        QDeadlineTimer deadline(5000);
        while (m_desktop->activePid() != pid && !deadline.hasExpired())
            QTest::qWait(20);
        return m_desktop->activePid() == pid;
    }

    // Selects line `line` (from 0) of the focused editor from the keyboard.
    void selectLine(int line)
    {
        m_input->chord({XK_Control_L}, XK_Home);
        for (int i = 0; i < line; ++i)
            m_input->tap(XK_Down);
        m_input->tap(XK_Home);
        m_input->chord({XK_Shift_L}, XK_End);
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
        QVERIFY(m_files.isValid());
        QVERIFY(m_server.listen());
        LibsecretStore secrets;
        QVERIFY(secrets.write(QStringLiteral("anthropic-api-key"), QString::fromLatin1(FakeAnthropic::kApiKey)));
    }

    void cleanup()
    {
        if (m_program) {
            if (QTest::currentTestFailed())
                qInfo("brindlark's log:\n%s", m_program->readAllStandardError().constData());
            ProgramUnderTest::stop(*m_program);
            delete m_program;
            m_program = nullptr;
        }
        // Asked first: `timeout` passes a termination on to the spinner it runs.
        for (QProcess *process : std::as_const(m_helpers))
            process->terminate();
        for (QProcess *process : std::as_const(m_helpers)) {
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
            delete process;
        }
        m_helpers.clear();
    }

    // Ten selections sent with the send key from gedit on a busy machine, with a
    // switch to another gedit window and back while each answer streams: every answer
    // is spoken, and Orca never drops the notification that carries it in a flood.
    void everyAnswerIsHeardOnABusyDesktop()
    {
        QStringList lines;
        for (int round = 0; round < kRounds; ++round)
            lines << QStringLiteral("Why does heat flow from hot to cold, case %1").arg(kWords.at(round));
        const QString questions = m_files.filePath(QStringLiteral("questions.txt"));
        const QString other = m_files.filePath(QStringLiteral("other.txt"));
        for (const auto &[path, text] : {std::pair{questions, lines.join(QLatin1Char('\n'))},
                                          std::pair{other, QStringLiteral("Another document")}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
        }

        m_program = new QProcess(this);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        m_program->setProcessEnvironment(ProgramUnderTest::environment(m_server.baseUrl(), home));
        m_program->start(QStringLiteral(BRINDLARK_PROGRAM),
                         ProgramUnderTest::arguments({QStringLiteral("-sendTrigger"), QStringLiteral("key")}));
        QVERIFY2(m_program->waitForStarted(5000), "brindlark did not start");
        QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->windowsOf(m_program->processId()).isEmpty(), 10000);

        QProcess *elsewhere = gedit(other);
        QVERIFY2(elsewhere, "the second gedit did not come up");
        QProcess *editor = gedit(questions);
        QVERIFY2(editor, "gedit did not come up");
        // Orca has read the window that became active.
        QTest::qWait(1000);

        // Busy, and bounded in time should the test end without stopping them.
        for (int i = 0; i < kSpinners; ++i)
            QVERIFY(helper(QStringLiteral("timeout"), {QStringLiteral("300"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                        QStringLiteral("while :; do :; done")}));

        m_server.setPauseMs(kPieceMs);
        const qint64 start = m_orca.mark();
        QStringList unheard;
        for (int round = 0; round < kRounds; ++round) {
            QVERIFY2(activate(editor->processId()), "gedit did not become active again");
            QTest::qWait(300);
            const qint64 selecting = m_orca.mark();
            selectLine(round);
            // The editor has shown the selection (Orca reads it out as it is made).
            if (m_orca.waitForSpoken(selecting, QRegularExpression(QStringLiteral("case %1").arg(kWords.at(round))), 20000)
                    .isNull())
                QTest::qWait(1000);
            m_server.setAnswerPieces(answerPieces(round));
            const qint64 mark = m_orca.mark();
            const qsizetype sent = m_server.requests().size();
            // On a loaded machine the editor may not yet show its focus again when the
            // program reads; the user would press the key once more.
            for (int attempt = 0; attempt < 3 && m_server.requests().size() == sent; ++attempt) {
                m_input->chord({XK_Control_L, XK_Alt_L}, XK_g);
                if (QTest::qWaitFor([&] { return m_server.requests().size() > sent; }, 8000))
                    break;
            }
            QVERIFY2(m_server.requests().size() > sent, qPrintable(QStringLiteral("round %1 sent nothing").arg(round + 1)));
            const QString selection =
                FakeAnthropic::taggedText(m_server.requests().constLast(), QStringLiteral("selection"));
            QVERIFY2(selection.contains(kWords.at(round)),
                     qPrintable(QStringLiteral("round %1 sent «%2»").arg(round + 1).arg(selection)));
            // Away and back while the answer streams.
            QVERIFY2(activate(elsewhere->processId()), "the second gedit did not become active");
            QTest::qWait(400);
            QVERIFY2(activate(editor->processId()), "gedit did not become active again");

            const QRegularExpression answer(QStringLiteral("Token %1 marks this answer").arg(kWords.at(round)));
            if (m_orca.waitForSpoken(mark, answer, 25000).isNull())
                unheard << QString::number(round + 1);
        }

        const QStringList dropped = m_orca.droppedInFlood(
            start, QStringLiteral("object:state-changed:showing [notification | Answer] (1,"));
        QVERIFY2(unheard.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 answers not spoken (rounds %3); Orca dropped in a flood: %4")
                                .arg(unheard.size())
                                .arg(kRounds)
                                .arg(unheard.join(QStringLiteral(", ")))
                                .arg(dropped.isEmpty() ? QStringLiteral("none") : dropped.join(QStringLiteral("; ")))));
        QVERIFY2(dropped.isEmpty(), qPrintable(dropped.join(QStringLiteral("; "))));
        QVERIFY2(m_desktop->activePid() == editor->processId(), "gedit lost the keyboard");
        // However late Orca runs on this machine, one answer alone never fills its
        // queue to a flood.
        const int events = m_orca.eventsFrom(start, QStringLiteral("Brindlark"));
        QVERIFY2(events < kRounds * kFlood,
                 qPrintable(QStringLiteral("brindlark sent Orca %1 events for %2 answers, %3 an answer; more than %4 "
                                           "waiting are a flood to Orca")
                                .arg(events)
                                .arg(kRounds)
                                .arg(events / kRounds)
                                .arg(kFlood)));
    }
};

QTEST_GUILESS_MAIN(TestOrcaFlood)
#include "tst_orcaflood_x11.moc"
