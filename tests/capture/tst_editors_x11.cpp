// Reading in real editors from Debian's packages (gedit, GNOME Text Editor, gvim and
// Kate), each on a scratch file, the way the send key reads: the words read are the
// ones the editor itself selected (what it holds as the selection, PRIMARY), no
// Control+C reaches gvim, and Kate with nothing selected gives nothing, not its
// current line. The send key also goes through the controller, whose log says why
// it sent nothing.
#include "AppFixture.h"
#include "LogCapture.h"
#include "ReaderRig.h"
#include "XTestDriver.h"
#include "app/SelectionReaderAdapter.h"
#include "capture/SelectionReader.h"
#include "platform/XTestKeySender.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Outcome = SelectionReader::Outcome;

namespace {

const QString firstLine = QStringLiteral("Glaciers move slowly downhill under their own enormous weight.");
const QString secondLine = QStringLiteral("Crevasses open where the ice bends over a change in slope.");

constexpr xcb_keysym_t controlSym = 0xffe3;
constexpr xcb_keysym_t shiftSym = 0xffe1;
constexpr xcb_keysym_t escapeSym = 0xff1b;
constexpr xcb_keysym_t homeSym = 0xff50;
constexpr xcb_keysym_t rightSym = 0xff53;
constexpr xcb_keysym_t f12Sym = 0xffc9;

} // namespace

class TestEditorsX11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<X11Connection> m_x11;
    std::unique_ptr<XTestDriver> m_driver;
    QTemporaryDir m_scratch;
    QString m_file;
    QProcess *m_clipboardOwner = nullptr;
    QList<QProcess *> m_processes;

    QProcess *start(const QString &program, const QStringList &arguments)
    {
        auto *process = new QProcess(this);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(program, arguments);
        m_processes << process;
        return process->waitForStarted(10000) ? process : nullptr;
    }

    // The editor, once the window manager lists its window and it is the active one.
    QProcess *editor(const QString &name)
    {
        QProcess *process = nullptr;
        if (name == QLatin1String("gedit"))
            process = start(QStringLiteral("gedit"), {"--standalone", m_file});
        else if (name == QLatin1String("gnome-text-editor"))
            process = start(QStringLiteral("gnome-text-editor"), {"--standalone", m_file});
        else if (name == QLatin1String("gvim"))
            process = start(QStringLiteral("gvim"), {"-f", "-u", vimrc(), "-U", "NONE", "-N", m_file});
        else if (name == QLatin1String("kate"))
            process = start(QStringLiteral("kate"), {"--new", m_file});
        if (!process)
            return nullptr;
        QElapsedTimer waited;
        waited.start();
        while (m_driver->windowOf(process->processId()).isEmpty() && waited.elapsed() < 30000)
            QTest::qWait(50);
        if (m_driver->windowOf(process->processId()).isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([&] { return m_driver->activePid() == process->processId(); }, 10000)) {
            activate(process->processId());
            if (m_driver->activePid() != process->processId())
                return nullptr;
        }
        // The editor shows its widgets to accessibility, has drawn its text and takes keys.
        AtspiBackend ax;
        if (!QTest::qWaitFor([&] {
                const AccessibilityBackend::Element app = ax.application(process->processId());
                return app && ax.showsItsWidgets(app);
            }, 30000))
            return nullptr;
        QTest::qWait(1000);
        return process;
    }

    void activate(qint64 pid)
    {
        const QRect window = m_driver->windowOf(pid);
        m_driver->click(window.topLeft() + QPoint(window.width() / 2, 10));
        if (!QTest::qWaitFor([&] { return m_driver->activePid() == pid; }, 5000))
            qWarning("the window of %lld did not become active", pid);
    }

    // gvim's settings: Control+C, in any mode, writes a file instead of interrupting.
    QString vimrc()
    {
        const QString path = m_scratch.filePath(QStringLiteral("vimrc"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            const QByteArray call = "<Cmd>call writefile(['control-c'], '" + controlCMark().toUtf8() + "')<CR>";
            file.write("noremap <C-c> " + call + "\ninoremap <C-c> " + call + "\n");
        }
        return path;
    }
    QString controlCMark() const { return m_scratch.filePath(QStringLiteral("control-c-reached-vim")); }

    void chord(xcb_keysym_t modifier, xcb_keysym_t key, int times = 1)
    {
        m_driver->keyDown(modifier);
        for (int i = 0; i < times; ++i)
            m_driver->tap(key);
        m_driver->keyUp(modifier);
    }
    void chord(xcb_keysym_t first, xcb_keysym_t second, xcb_keysym_t key, int times)
    {
        m_driver->keyDown(first);
        chord(second, key, times);
        m_driver->keyUp(first);
    }
    void type(const char *letters)
    {
        for (const char *letter = letters; *letter; ++letter) {
            m_driver->tap(xcb_keysym_t(*letter == ' ' ? 0x20 : *letter));
            QTest::qWait(30);
        }
    }

    // The send key: held under its grab while the controller asks for the read, as the
    // program does on its press, then let go.
    void pressTheSendKey(AppModel &model)
    {
        auto key = std::make_unique<HeldKey>(*m_driver, f12Sym);
        QTRY_VERIFY_WITH_TIMEOUT(key->grabbed(), 5000);
        QTest::qWait(100);
        model.readSelectionNow();
        QTest::qWait(100);
    }

    // Reads as the send key does once its keys are up, with the copy route allowed and
    // real keys for it.
    static Outcome read(ReaderRig<XTestKeySender> &rig, qint64 pid)
    {
        SelectionReader::Options options;
        options.allowClipboard = true;
        options.afterHotKey = true;
        std::optional<Outcome> outcome;
        rig.reader.read(pid, options, [&outcome](const Outcome &o) { outcome = o; });
        QElapsedTimer waited;
        waited.start();
        while (!outcome && waited.elapsed() < 30000)
            QTest::qWait(20);
        return outcome.value_or(Outcome::unknown());
    }

    // The user's clipboard's text: the program puts it back as its own, and answers
    // for it from its main thread.
    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_scratch.isValid(), "no scratch folder");
        m_x11 = X11Connection::open();
        QVERIFY2(m_x11, "no X display");
        m_driver = std::make_unique<XTestDriver>();
        m_file = m_scratch.filePath(QStringLiteral("glaciers.txt"));
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((firstLine + u'\n' + secondLine + u'\n').toUtf8());
        file.close();
        // The user's clipboard belongs to a program of its own.
        m_clipboardOwner = start(QStringLiteral(BRINDLARK_SELECTION_WINDOW), {"--own-clipboard", "--geometry", "1500,800"});
        QVERIFY(m_clipboardOwner);
        m_processes.removeAll(m_clipboardOwner);
        QTRY_VERIFY_WITH_TIMEOUT(!m_driver->windowOf(m_clipboardOwner->processId()).isEmpty(), 10000);
        // The first key from XTest switches the core keyboard over to its device.
        m_driver->tap(shiftSym);
    }

    void cleanup()
    {
        for (QProcess *process : std::as_const(m_processes)) {
            process->kill();
            process->waitForFinished(3000);
            delete process;
        }
        m_processes.clear();
        QFile::remove(controlCMark());
    }

    void cleanupTestCase()
    {
        m_clipboardOwner->kill();
        m_clipboardOwner->waitForFinished(3000);
    }

    void aSelectionMadeByKeysIsReadExactly_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("selected");
        QTest::newRow("gedit") << "gedit" << QStringLiteral("Glaciers move");
        QTest::newRow("GNOME Text Editor") << "gnome-text-editor" << QStringLiteral("Glaciers move");
        QTest::newRow("gvim, a visual selection") << "gvim" << QStringLiteral("Glaciers move slowly");
        QTest::newRow("Kate") << "kate" << QStringLiteral("Glaciers move");
    }

    // The words read are the editor's own selection, with no key typed into it and the
    // user's clipboard untouched. gvim's text area is no accessible element: its own
    // selection just made is read, and no Control+C reaches vim.
    void aSelectionMadeByKeysIsReadExactly()
    {
        QFETCH(QString, editor);
        QFETCH(QString, selected);
        ReaderRig<XTestKeySender> rig(*m_x11);
        QProcess *window = this->editor(editor);
        QVERIFY2(window, qPrintable(editor + QStringLiteral(" did not start")));
        const qint64 pid = window->processId();

        if (editor == QLatin1String("gvim")) {
            // Visual mode from the first column: "v", then "e" three times.
            m_driver->tap(escapeSym);
            type("gg0ve");
            type("ee");
        } else {
            chord(controlSym, homeSym);
            chord(controlSym, shiftSym, rightSym, 2);
        }
        QTRY_VERIFY_WITH_TIMEOUT(primaryText().trimmed() == selected, 5000);
        QCOMPARE(rig.pasteboard.selectionOwner().pid, std::optional<qint64>(pid));
        const QString held = primaryText();
        const qint64 clipboardBefore = rig.pasteboard.changeCount();

        const Outcome outcome = read(rig, pid);
        QVERIFY2(!QFile::exists(controlCMark()), "Control+C reached vim");
        QVERIFY2(outcome.kind == Outcome::Kind::Text, qPrintable(describe(outcome)));
        QCOMPARE(outcome.selection.text, held);
        QCOMPARE(rig.pasteboard.changeCount(), clipboardBefore);
        // Still selected: nothing typed ended the visual selection.
        QCOMPARE(primaryText(), held);
    }

    // Kate copies its current line when nothing is selected: with nothing selected the
    // read gives nothing, and no copy is made. A word selected afterwards is read; once
    // a click in the text has put the caret elsewhere, the word Kate still holds as its
    // selection is not what it would copy, and nothing is read again.
    void kateWithNothingSelectedGivesNothing()
    {
        ReaderRig<XTestKeySender> rig(*m_x11);
        QProcess *window = editor(QStringLiteral("kate"));
        QVERIFY2(window, "Kate did not start");
        const qint64 pid = window->processId();
        chord(controlSym, homeSym);
        QTest::qWait(300);
        QVERIFY(rig.pasteboard.selectionOwner().pid != std::optional<qint64>(pid));
        const QString usersClipboard = clipboardText();
        QVERIFY(!usersClipboard.isEmpty());
        const qint64 clipboardBefore = rig.pasteboard.changeCount();

        const Outcome nothing = read(rig, pid);
        QVERIFY2(nothing.kind == Outcome::Kind::Empty, qPrintable(describe(nothing)));
        QCOMPARE(rig.pasteboard.changeCount(), clipboardBefore);

        chord(controlSym, shiftSym, rightSym, 1);
        QTRY_COMPARE_WITH_TIMEOUT(primaryText().trimmed(), QStringLiteral("Glaciers"), 5000);
        const Outcome word = read(rig, pid);
        QVERIFY2(word.kind == Outcome::Kind::Text, qPrintable(describe(word)));
        QCOMPARE(word.selection.text.trimmed(), QStringLiteral("Glaciers"));
        QCOMPARE(rig.pasteboard.changeCount(), clipboardBefore);

        // A click in the second line: the selection goes, Kate keeps holding the word.
        const QRect frame = m_driver->windowOf(pid);
        m_driver->click(frame.topLeft() + QPoint(frame.width() / 2, frame.height() / 2));
        QTest::qWait(500);
        QCOMPARE(rig.pasteboard.selectionOwner().pid, std::optional<qint64>(pid));
        const qint64 beforeClickRead = rig.pasteboard.changeCount();
        const Outcome afterClick = read(rig, pid);
        QVERIFY2(afterClick.kind == Outcome::Kind::Empty, qPrintable(describe(afterClick)));
        // Kate was asked to copy (it holds a selection), copied its current line, and
        // the user's clipboard was put back.
        QVERIFY(rig.pasteboard.changeCount() > beforeClickRead);
        QCOMPARE(clipboardText(), usersClipboard);
    }

    void theSendKeySaysWhyNothingWasSent_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("selected");
        QTest::newRow("Kate, a word") << "kate" << QStringLiteral("Glaciers");
        QTest::newRow("gvim, a visual selection") << "gvim" << QStringLiteral("Glaciers move slowly");
    }

    // The send key as the controller handles it, with the real reader: with nothing
    // selected nothing is sent and one line says why; what is selected afterwards is
    // sent, and no Control+C reaches vim.
    void theSendKeySaysWhyNothingWasSent()
    {
        QFETCH(QString, editor);
        QFETCH(QString, selected);
        ReaderRig<XTestKeySender> rig(*m_x11);
        SelectionReaderAdapter reader(rig.reader);
        AppFixture f;
        f.storeSettings(QStringLiteral("[General]\ncapturing=true\n"));
        f.accessibility.granted = true;
        ServiceSwaps swaps;
        swaps.frontmost = &rig.frontmost;
        swaps.reader = &reader;
        f.model = std::make_unique<AppModel>(f.services(swaps));
        f.model->start();
        LogCapture log;
        const auto sendKeyLines = [&log] {
            return log.texts().filter(QRegularExpression(QStringLiteral("^(send key|capture from)")));
        };

        QProcess *window = this->editor(editor);
        QVERIFY2(window, qPrintable(editor + QStringLiteral(" did not start")));
        if (editor == QLatin1String("gvim"))
            m_driver->tap(escapeSym);
        else
            chord(controlSym, homeSym);
        QTest::qWait(300);
        pressTheSendKey(*f.model);
        QTRY_VERIFY_WITH_TIMEOUT(!sendKeyLines().isEmpty(), 30000);
        QTest::qWait(200);
        QCOMPARE(sendKeyLines(), QStringList{QStringLiteral("send key in <private>: nothing sent (nothing selected)")});
        QVERIFY(f.model->store().cards().isEmpty());

        if (editor == QLatin1String("gvim")) {
            type("gg0ve");
            type("ee");
        } else {
            chord(controlSym, shiftSym, rightSym, 1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(primaryText().trimmed(), selected, 5000);
        log.clear();
        pressTheSendKey(*f.model);
        QTRY_VERIFY_WITH_TIMEOUT(!sendKeyLines().isEmpty(), 30000);
        QCOMPARE(sendKeyLines(), QStringList{QStringLiteral("capture from <private> via hotkey, read through clipboard: "
                                                            "%1 characters, 0 companion(s) linked")
                                                 .arg(selected.size())});
        QCOMPARE(f.model->store().cards().size(), 1);
        QCOMPARE(f.model->store().cards().constFirst().snippet, selected);

        // Twice, 0.3 s apart: one line for each press. The second finds the first read
        // still running, or reads again once it has ended.
        log.clear();
        pressTheSendKey(*f.model);
        QTest::qWait(300);
        pressTheSendKey(*f.model);
        QTRY_COMPARE_WITH_TIMEOUT(sendKeyLines().size(), 2, 30000);
        QTest::qWait(500);
        const QString sent = QStringLiteral("capture from <private> via hotkey, read through clipboard: %1 characters, "
                                            "0 companion(s) linked").arg(selected.size());
        const QString running = QStringLiteral("send key in <private>: nothing sent (a read still running)");
        const QStringList lines = sendKeyLines();
        QVERIFY2(lines.size() == 2 && lines.contains(sent) && lines.count(sent) + lines.count(running) == 2,
                 qPrintable(lines.join(QLatin1Char('|'))));
        QVERIFY2(!QFile::exists(controlCMark()), "Control+C reached vim");
    }
};

QTEST_MAIN(TestEditorsX11)
#include "tst_editors_x11.moc"
