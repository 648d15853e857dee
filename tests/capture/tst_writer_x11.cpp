// Reading a selection in the real LibreOffice Writer (Debian's package, its GTK 3 look)
// with the send key. Writer gives each paragraph, list item and table cell an
// accessible text of its own, each holding its own part of a selection; what is read
// must be Writer's own selection, whole and in order, as it puts it in PRIMARY.
// The document (fixtures/writer-document.fodt) is longer than one screen.
#include "AtspiChildren.h"
#include "FakeKeySender.h"
#include "ReaderRig.h"
#include "XTestDriver.h"
#include "capture/SelectionReader.h"
#include "platform/X11Connection.h"
#include "platform/XTestKeySender.h"

#include <QClipboard>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atspi/atspi-constants.h>

#include <signal.h>

using Outcome = SelectionReader::Outcome;

namespace {

constexpr xcb_keysym_t shiftSym = 0xffe1;
constexpr xcb_keysym_t controlSym = 0xffe3;
constexpr xcb_keysym_t homeSym = 0xff50;
constexpr xcb_keysym_t endSym = 0xff57;
constexpr xcb_keysym_t downSym = 0xff54;
constexpr xcb_keysym_t rightSym = 0xff53;
constexpr xcb_keysym_t letterASym = 0x61;
constexpr xcb_keysym_t f12Sym = 0xffc9;

QStringList words(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.split(space, Qt::SkipEmptyParts);
}

} // namespace

class TestWriterX11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<X11Connection> m_x11;
    std::unique_ptr<XTestDriver> m_driver;
    QTemporaryDir m_scratch;
    QProcess *m_writer = nullptr;
    qint64 m_writerPid = 0;
    int m_starts = 0;
    QSet<qint64> m_stopped;
    std::optional<QDBusConnection> m_a11y;

    static QString processName(qint64 pid)
    {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
    }

    QProcess *soffice(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("gtk3"));
        auto *process = new QProcess(this);
        process->setProcessEnvironment(environment);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(QStringLiteral("soffice"),
                       QStringList{"--writer", "--norestore", "--nologo",
                                   "-env:UserInstallation="
                                       + QUrl::fromLocalFile(m_scratch.filePath(QStringLiteral("profile-%1").arg(m_starts)))
                                             .toString()}
                           + arguments);
        return process;
    }

    // The process of the active window once it is Writer's (soffice.bin, a child of the
    // launcher started here); 0 when none came.
    qint64 waitForWriter()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            const qint64 active = m_driver->activePid();
            if (active && !m_stopped.contains(active) && processName(active) == QLatin1String("soffice.bin"))
                return active;
            QTest::qWait(100);
        }
        return 0;
    }

    // Writer, with a profile of its own, on a fresh copy of the document.
    bool startWriter()
    {
        ++m_starts;
        const QString document = m_scratch.filePath(QStringLiteral("writer-document-%1.fodt").arg(m_starts));
        if (!QFile::copy(QStringLiteral(BRINDLARK_TEST_DATA_DIR) + QStringLiteral("/fixtures/writer-document.fodt"), document))
            return false;
        m_writer = soffice({document});
        if (!m_writer->waitForStarted(10000) || !(m_writerPid = waitForWriter()))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (paragraphBox(QStringLiteral("Glaciers")).isEmpty() && waited.elapsed() < 30000)
            QTest::qWait(100);
        return !paragraphBox(QStringLiteral("Glaciers")).isEmpty();
    }

    void stopWriter()
    {
        if (m_writerPid) {
            ::kill(pid_t(m_writerPid), SIGKILL);
            m_stopped.insert(m_writerPid);
            // Gone once the window manager no longer lists its windows.
            QElapsedTimer waited;
            waited.start();
            while (!m_driver->windowOf(m_writerPid).isEmpty() && waited.elapsed() < 10000)
                QTest::qWait(50);
        }
        m_writerPid = 0;
        if (m_writer) {
            m_writer->kill();
            m_writer->waitForFinished(5000);
            delete m_writer;
            m_writer = nullptr;
        }
    }

    QDBusMessage ask(const QString &service, const QString &path, const QString &interface, const QString &method,
                     const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        return m_a11y->call(message, QDBus::Block, 2000);
    }

    // The screen box of the first paragraph of Writer's document on screen whose text
    // starts so; empty when it is not in the tree.
    QRect paragraphBox(const QString &start)
    {
        if (!m_a11y) {
            const QDBusMessage where = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
                QStringLiteral("GetAddress")));
            if (where.arguments().isEmpty())
                return {};
            m_a11y = QDBusConnection::connectToBus(where.arguments().first().toString(), QStringLiteral("tst-writer-a11y"));
        }
        const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
        QList<std::pair<QString, QString>> ahead =
            accessibleChildren(*m_a11y, QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"));
        int looked = 0;
        while (!ahead.isEmpty() && looked++ < 3000) {
            const auto [service, path] = ahead.takeFirst();
            const QDBusMessage roleReply = ask(service, path, accessible, QStringLiteral("GetRole"));
            const uint role = roleReply.arguments().isEmpty() ? 0 : roleReply.arguments().first().toUInt();
            if (role == ATSPI_ROLE_APPLICATION) {
                const QDBusMessage name = ask(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("Get"), {accessible, QStringLiteral("Name")});
                if (name.arguments().isEmpty()
                    || name.arguments().first().value<QDBusVariant>().variant().toString() != QLatin1String("soffice"))
                    continue;
            }
            if (role == ATSPI_ROLE_MENU_BAR || role == ATSPI_ROLE_TOOL_BAR || role == ATSPI_ROLE_STATUS_BAR)
                continue;
            if (role == ATSPI_ROLE_PARAGRAPH) {
                const QDBusMessage text =
                    ask(service, path, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1});
                if (!text.arguments().isEmpty() && text.arguments().first().toString().startsWith(start)) {
                    const QDBusMessage box = ask(service, path, QStringLiteral("org.a11y.atspi.Component"),
                                                 QStringLiteral("GetExtents"), {uint(ATSPI_COORD_TYPE_SCREEN)});
                    if (box.arguments().isEmpty())
                        return {};
                    int x = 0, y = 0, w = 0, h = 0;
                    const QDBusArgument rect = box.arguments().first().value<QDBusArgument>();
                    rect.beginStructure();
                    rect >> x >> y >> w >> h;
                    rect.endStructure();
                    return QRect(x, y, w, h);
                }
                continue;
            }
            ahead += accessibleChildren(*m_a11y, service, path);
        }
        return {};
    }

    void chord(xcb_keysym_t modifier, xcb_keysym_t key, int times = 1)
    {
        m_driver->keyDown(modifier);
        for (int i = 0; i < times; ++i)
            m_driver->tap(key);
        m_driver->keyUp(modifier);
    }

    void taps(xcb_keysym_t key, int times)
    {
        for (int i = 0; i < times; ++i)
            m_driver->tap(key);
    }

    // Writer moves its document down a little at the first press into it: pressed once
    // first, so that the boxes measured are where the drag goes.
    void settle()
    {
        m_driver->click(paragraphBox(QStringLiteral("Moraines")).center());
        QTest::qWait(500);
    }

    // Selects as a user would, from the caret at the document's start; gives where a
    // drag ended.
    std::optional<QPoint> select(const QString &how)
    {
        if (how == QLatin1String("paragraphs")) {
            chord(shiftSym, downSym, 2);
            chord(shiftSym, endSym);
        } else if (how == QLatin1String("list")) {
            taps(downSym, 4);
            chord(shiftSym, downSym, 2);
            chord(shiftSym, endSym);
        } else if (how == QLatin1String("table")) {
            // Into the first cell, then down a row and across: both cells of both rows.
            taps(downSym, 8);
            chord(shiftSym, downSym);
            chord(shiftSym, rightSym, 3);
            chord(shiftSym, endSym);
        } else if (how == QLatin1String("drag over cells, then Ctrl+A")) {
            settle();
            const QRect from = paragraphBox(QStringLiteral("South face"));
            const QRect to = paragraphBox(QStringLiteral("Knife edge ridge"));
            m_driver->drag(from.center(), to.center());
            QTest::qWait(300);
            m_driver->click(paragraphBox(QStringLiteral("Glaciers")).center());
            QTest::qWait(300);
            chord(controlSym, letterASym);
        } else if (how == QLatin1String("drag across paragraphs")) {
            // From before the first paragraph's first letter to past the third's last.
            settle();
            const QRect from = paragraphBox(QStringLiteral("Glaciers"));
            const QRect to = paragraphBox(QStringLiteral("Crevasses"));
            const QPoint end(to.right() - 8, to.center().y());
            m_driver->drag(QPoint(from.left() + 8, from.center().y()), end);
            return end;
        }
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_scratch.isValid(), "no scratch folder");
        m_x11 = X11Connection::open();
        QVERIFY2(m_x11, "no X display");
        m_driver = std::make_unique<XTestDriver>();
        // The first key from XTest switches the core keyboard over to its device: done
        // here, before any window that keys go to.
        m_driver->tap(shiftSym);
    }

    void cleanup() { stopWriter(); }

    void aSelectionIsReadWhole_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("gesture");     // read as the drag's gesture, not the send key
        QTest::addColumn<QString>("expected"); // empty: the whole document
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("lastLine");

        const QString paragraphs = QStringLiteral(
            "Glaciers move slowly downhill under their own enormous weight. "
            "Snow that survives the summer turns slowly into firn and then ice. "
            "Crevasses open where the ice bends over a change in slope.");
        QTest::newRow("three paragraphs by keys") << "paragraphs" << false << paragraphs << "Glaciers" << "Crevasses";
        QTest::newRow("three numbered-list items by keys")
            << "list" << false << "1. Check the weather 2. Pack the crampons 3. Rope up on the glacier" << "1. Check"
            << "3. Rope";
        QTest::newRow("cells of two table rows by keys")
            << "table" << false << "South face Middle shore North col Knife edge ridge" << "South face" << "Knife edge";
        // The whole document, beyond the screen: a box, wherever the view went.
        QTest::newRow("Ctrl+A after a drag over table cells")
            << "drag over cells, then Ctrl+A" << false << QString() << QString() << QString();
        QTest::newRow("a drag across paragraphs, the send key")
            << "drag across paragraphs" << false << paragraphs << "Glaciers" << "Crevasses";
        QTest::newRow("a drag across paragraphs, its gesture")
            << "drag across paragraphs" << true << paragraphs << "Glaciers" << "Crevasses";
    }

    void aSelectionIsReadWhole()
    {
        QFETCH(QString, how);
        QFETCH(bool, gesture);
        QFETCH(QString, expected);
        QFETCH(QString, firstLine);
        QFETCH(QString, lastLine);
        QVERIFY2(startWriter(), "Writer did not show the document");

        // The caret at the document's start, nothing selected.
        chord(controlSym, homeSym);
        QTest::qWait(300);
        const std::optional<QPoint> dragEnd = select(how);
        QTRY_VERIFY_WITH_TIMEOUT(!primaryText().isEmpty(), 5000);
        QTest::qWait(500); // Writer tells accessibility in its own time
        const QString own = primaryText();
        if (expected.isEmpty()) {
            QVERIFY2(own.startsWith(QStringLiteral("Glaciers move")), qPrintable(own.left(80)));
            QVERIFY2(own.trimmed().endsWith(QStringLiteral("Field note 60: the stake on the ice moved 180 centimetres since the last visit.")),
                     qPrintable(own.right(80)));
        } else {
            QCOMPARE(words(own), words(expected));
        }

        ReaderRig<FakeKeySender> rig(*m_x11);
        XTestKeySender keyboard;
        rig.keys.onWait = [&keyboard](int timeoutMs) { return keyboard.waitForKeysReleased(timeoutMs); };
        SelectionReader::Options options;
        options.allowClipboard = true;
        options.bundleID = QStringLiteral("libreoffice-writer");
        std::optional<Outcome> outcome;
        if (gesture) {
            // Where the pointer let go: the element under it holds the last part.
            options.point = QPointF(*dragEnd);
            rig.reader.read(m_writerPid, options, [&outcome](const Outcome &o) { outcome = o; });
        } else {
            options.afterHotKey = true;
            HeldKey key(*m_driver, f12Sym);
            QTest::qWait(200);
            rig.reader.read(m_writerPid, options, [&outcome](const Outcome &o) { outcome = o; });
        }
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 20000);

        QVERIFY2(outcome->kind == Outcome::Kind::Text, qPrintable(describe(*outcome)));
        QCOMPARE(words(outcome->selection.text), words(own));
        QCOMPARE(rig.keys.copiesSent, 0);
        // The balloon's place: the box around every selected line on screen.
        const std::optional<QRectF> bounds = outcome->selection.bounds;
        QVERIFY2(bounds && !bounds->isEmpty(), "no bounds");
        if (firstLine.isEmpty())
            return;
        const QRect first = paragraphBox(firstLine);
        const QRect last = paragraphBox(lastLine);
        QVERIFY(!first.isEmpty() && !last.isEmpty());
        const QRectF device(X11Connection::toDevicePixels(bounds->topLeft()), X11Connection::toDevicePixels(bounds->bottomRight()));
        QVERIFY2(device.top() <= first.center().y() && device.bottom() >= last.center().y(),
                 qPrintable(QStringLiteral("bounds %1,%2 %3x%4; lines from %5 to %6")
                                .arg(device.x())
                                .arg(device.y())
                                .arg(device.width())
                                .arg(device.height())
                                .arg(first.center().y())
                                .arg(last.center().y())));
    }
};

QTEST_MAIN(TestWriterX11)
#include "tst_writer_x11.moc"
