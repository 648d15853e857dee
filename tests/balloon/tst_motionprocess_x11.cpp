// Animations through their own process on a real X server: the page of
// brindlark-motion placed inside our windows, its size following ours, its network
// closed, the still picture when the process cannot help, and the process gone again
// once no animation shows. This process never loads the web engine.
#include "BalloonRig.h"
#include "LogCapture.h"

#include "balloon/BalloonController.h"
#include "balloon/ui/BalloonWindow.h"
#include "balloon/ui/Balloons.h"
#include "balloon/ui/MarkdownBlocks.h"
#include "balloon/ui/MarkdownView.h"
#include "balloon/ui/MotionBlock.h"
#include "balloon/ui/MotionHost.h"
#include "balloon/ui/MotionWebView.h"
#include "platform/Appearance.h"
#include "platform/Clock.h"
#include "platform/TimerSource.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <memory>

namespace {

const QColor kAccent(0xE0, 0xA8, 0x00);  // --accent, light
const QColor kAccent2(0x1F, 0x6F, 0xEB); // --accent2, light

// Two discs the test looks for on the screen: --accent on the left, --accent2 on the right.
const QString kDiscs = QStringLiteral(
    "<svg viewBox=\"0 0 400 300\"><circle cx=\"100\" cy=\"150\" r=\"60\" fill=\"var(--accent)\"/>"
    "<circle cx=\"300\" cy=\"150\" r=\"60\" fill=\"var(--accent2)\"/></svg>");

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

// What the X server shows in a widget's rectangle.
QImage onScreen(const QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), widget->width(), widget->height()).toImage();
}

// Whether the discs show at their places in the animation area of `web`.
bool discsShow(const MotionWebView *web)
{
    const QImage shot = onScreen(web);
    return near(shot.pixelColor(web->width() / 4, web->height() / 2), kAccent)
        && near(shot.pixelColor(web->width() * 3 / 4, web->height() / 2), kAccent2);
}

// The windows X has inside `window`, with their sizes.
QList<QSize> childSizes(quintptr window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11->connection();
    QList<QSize> sizes;
    auto *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, xcb_window_t(window)), nullptr);
    if (!tree)
        return sizes;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        auto *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr);
        if (geometry)
            sizes << QSize(geometry->width, geometry->height);
        std::free(geometry);
    }
    std::free(tree);
    return sizes;
}

bool mapsWebEngine()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// An answer whose only block is a finished animation, in a window of its own.
struct Shown
{
    QWidget holder;
    MarkdownView *view = new MarkdownView(&holder);

    explicit Shown(const QString &markup, int width = 400, QPoint at = QPoint(100, 100))
    {
        holder.setWindowFlags(Qt::FramelessWindowHint);
        view->setText(QStringLiteral("```motion\n") + markup + QStringLiteral("\n```"));
        resize(width);
        holder.move(at);
        holder.show();
    }

    void resize(int width)
    {
        view->resize(width, view->heightForWidth(width));
        holder.resize(view->size());
    }

    MotionBlock *block() const { return qobject_cast<MotionBlock *>(view->blockStack()->blockWidgets().value(0)); }
    MotionWebView *web() const { return block() ? block()->webView() : nullptr; }
};

} // namespace

class TestMotionProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 display (run through tests/support/desktop-session.sh)");
        Appearance::shared().force(false);
        MotionHost::shared().setLinger(200);
    }

    void init()
    {
        MotionHost::setProgram(QStringLiteral(BRINDLARK_MOTION_PROGRAM));
        // Each test starts without the process of the one before.
        QTRY_VERIFY_WITH_TIMEOUT(!MotionHost::shared().isRunning(), 15000);
    }

    // The first animation plays inside our window, drawn by the other process, and
    // its page follows the area's size.
    void firstAnimationPlays()
    {
        QVERIFY(!mapsWebEngine());
        Shown shown(kDiscs);
        QVERIFY(shown.web());
        QSignalSpy loaded(shown.web(), &MotionWebView::pageLoaded);
        QSignalSpy sized(shown.web(), &MotionWebView::pageSized);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 30000);
        QVERIFY(loaded.first().at(1).toBool());
        QVERIFY(loaded.first().at(0).toString().startsWith(QStringLiteral("0|light|")));
        QVERIFY(MotionHost::shared().isRunning());
        QVERIFY(MotionHost::shared().processId() != QCoreApplication::applicationPid());
        QVERIFY(!shown.web()->showsFallback());
        QTRY_VERIFY_WITH_TIMEOUT(discsShow(shown.web()), 15000);
        QVERIFY(onScreen(shown.web()).save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("motion-embedded.png"))));
        QCOMPARE(childSizes(quintptr(shown.web()->socket()->winId())), QList<QSize>{QSize(400, 300)});

        // Wider: the page is told, says it took the size, and draws at the new size.
        shown.resize(480);
        QCOMPARE(shown.web()->size(), QSize(480, 360));
        QTRY_VERIFY_WITH_TIMEOUT(!sized.isEmpty() && sized.last().first().toSize() == QSize(480, 360), 10000);
        QCOMPARE(childSizes(quintptr(shown.web()->socket()->winId())), QList<QSize>{QSize(480, 360)});
        QTRY_VERIFY_WITH_TIMEOUT(discsShow(shown.web()), 10000);

        // The engine stayed in the other process.
        QVERIFY(!mapsWebEngine());
    }

    // Replay and the appearance load the page again; a redraw of the same answer does not.
    void reloads()
    {
        Shown shown(QStringLiteral("<p>x</p>"));
        QSignalSpy loaded(shown.web(), &MotionWebView::pageLoaded);
        QSignalSpy handed(shown.web(), &MotionWebView::documentLoaded);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 30000);
        QCOMPARE(shown.web()->loadedKey(), loaded.first().first().toString());

        shown.view->setText(shown.view->text());
        shown.block()->restyle();
        QCOMPARE(handed.count(), 0);

        shown.block()->replay();
        QCOMPARE(handed.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 2, 10000);
        QVERIFY(loaded.last().at(0).toString().startsWith(QStringLiteral("1|light|")));

        Appearance::shared().force(true);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 3, 10000);
        QVERIFY(loaded.last().at(0).toString().startsWith(QStringLiteral("1|dark|")));
        Appearance::shared().force(false);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 4, 10000);
    }

    // The page's requests, its navigations and the ones it starts by script reach nothing.
    void networkStaysClosed()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
        Shown shown(QStringLiteral("<img src=\"%1img.png\"><link rel=\"stylesheet\" href=\"%1s.css\">"
                                   "<script>fetch('%1x').catch(() => {}); new Image().src = '%1y';"
                                   "setTimeout(() => { location.href = '%1away' }, 50);</script>")
                        .arg(address));
        QSignalSpy loaded(shown.web(), &MotionWebView::pageLoaded);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 30000);
        QVERIFY(!server.waitForNewConnection(1500));
        QVERIFY(!shown.web()->showsFallback());
    }

    // A document the engine cannot take is replaced by an empty one, and said so once.
    void tooLargeDocumentIsBlank()
    {
        LogCapture log;
        Shown shown(QStringLiteral("<p>") + QString(2 * 1024 * 1024, u'a') + QStringLiteral("</p>"));
        QSignalSpy loaded(shown.web(), &MotionWebView::pageLoaded);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 30000);
        const auto motionLines = std::count_if(log.lines().cbegin(), log.lines().cend(),
                                               [](const LogCapture::Line &line) { return line.category == "motion"; });
        QCOMPARE(motionLines, 1);
        QVERIFY(log.contains(QStringLiteral("too large")));
    }

    // Without the process the animation shows its still picture, and says why once.
    void stillPicture_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("killLater");
        QTest::newRow("missing program") << QStringLiteral("/nonexistent/brindlark-motion") << false;
        QTest::newRow("ends at once") << QStringLiteral("/bin/false") << false;
        QTest::newRow("says nothing, then ends") << QStringLiteral("/bin/true") << false;
        QTest::newRow("killed while playing") << QStringLiteral(BRINDLARK_MOTION_PROGRAM) << true;
    }
    void stillPicture()
    {
        QFETCH(QString, program);
        QFETCH(bool, killLater);
        MotionHost::setProgram(program);
        LogCapture log;
        Shown shown(kDiscs);
        QSignalSpy fellBack(shown.web(), &MotionWebView::fellBack);
        if (killLater) {
            QSignalSpy loaded(shown.web(), &MotionWebView::pageLoaded);
            QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 30000);
            QVERIFY(fellBack.isEmpty());
            ::kill(pid_t(MotionHost::shared().processId()), SIGKILL);
        }
        QTRY_COMPARE_WITH_TIMEOUT(fellBack.count(), 1, 15000);
        QVERIFY(shown.web()->showsFallback());
        QVERIFY(!shown.web()->socket() || !shown.web()->socket()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!MotionHost::shared().isRunning(), 10000);
        QCOMPARE(MotionHost::shared().pageCount(), 0);
        QVERIFY(log.contains(QStringLiteral("animation program")));
        // The picture is drawn where the page was: the discs are gone.
        QTRY_VERIFY_WITH_TIMEOUT(!discsShow(shown.web()), 5000);

        // A new animation tries again, and plays once the program is back.
        MotionHost::setProgram(QStringLiteral(BRINDLARK_MOTION_PROGRAM));
        Shown again(kDiscs, 400, QPoint(560, 100));
        QSignalSpy loaded(again.web(), &MotionWebView::pageLoaded);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 30000);
        QVERIFY(!again.web()->showsFallback());
    }

    // In real balloons: the process starts with the first animation shown, keeps
    // running while any balloon holds one, and ends once the last of them closed.
    void endsWhenTheBalloonsClose()
    {
        BalloonRig rig;
        Balloons balloons(TimerSource::system(), Clock::system());
        balloons.attach(rig.store, rig.memory, rig.host);
        const QString answer = QStringLiteral("Two discs.\n\n```motion\n") + kDiscs + QStringLiteral("\n```\n");
        const Card first = rig.addCard(QStringLiteral("first"), {BalloonRig::turn(TurnState::Done, answer)});
        const Card second = rig.addCard(QStringLiteral("second"), {BalloonRig::turn(TurnState::Done, answer)});
        QVERIFY(!MotionHost::shared().isRunning());

        QSignalSpy started(&MotionHost::shared(), &MotionHost::started);
        balloons.show(first.id, std::nullopt, QRectF(100, 100, 200, 18));
        QTRY_COMPARE_WITH_TIMEOUT(MotionHost::shared().pageCount(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 30000);
        // The first balloon is pinned so it stays while a second one opens.
        balloons.controller()->togglePin(balloons.controller()->current());
        QVERIFY(balloons.controller()->kept(first.id));
        balloons.show(second.id, std::nullopt, QRectF(600, 100, 200, 18));
        QTRY_COMPARE_WITH_TIMEOUT(MotionHost::shared().pageCount(), 2, 10000);
        auto *window = dynamic_cast<BalloonWindow *>(&balloons.controller()->current()->surface());
        QVERIFY(window);
        const QList<MotionBlock *> blocks = window->findChildren<MotionBlock *>();
        QCOMPARE(blocks.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(discsShow(blocks.first()->webView()), 30000);
        QVERIFY(onScreen(window).save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("motion-balloon.png"))));
        // Scrolled, the page moves with its card and stays inside the scrolling area.
        MotionWebView *web = blocks.first()->webView();
        auto *area = window->findChild<QScrollArea *>();
        QVERIFY(area && area->verticalScrollBar()->maximum() > 40);
        area->verticalScrollBar()->setValue(40);
        QTRY_VERIFY_WITH_TIMEOUT(discsShow(web), 10000);
        const QRect viewport(area->viewport()->mapTo(window, QPoint()), area->viewport()->size());
        QTRY_VERIFY_WITH_TIMEOUT(viewport.contains(web->mapTo(window, QPoint()) + web->socket()->mask().boundingRect().topLeft())
                                     && viewport.contains(web->mapTo(window, QPoint()) + web->socket()->mask().boundingRect().bottomRight()),
                                 5000);
        // The footer under the scrolling area keeps its own colour where the page would reach.
        const QImage shot = onScreen(window);
        QCOMPARE(shot.pixelColor(web->mapTo(window, QPoint(web->width() / 4, 0)).x(), viewport.bottom() + 3),
                 shot.pixelColor(4, viewport.bottom() + 3));

        balloons.closeCurrent();
        QTRY_COMPARE_WITH_TIMEOUT(MotionHost::shared().pageCount(), 1, 10000);
        QTest::qWait(600); // past the linger: one animation still shows
        QVERIFY(MotionHost::shared().isRunning());
        QCOMPARE(started.count(), 1);

        balloons.controller()->closePanel(balloons.controller()->kept(first.id));
        QTRY_COMPARE_WITH_TIMEOUT(MotionHost::shared().pageCount(), 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!MotionHost::shared().isRunning(), 15000);
        QVERIFY(!mapsWebEngine());
    }
};

QTEST_MAIN(TestMotionProcess)
#include "tst_motionprocess_x11.moc"
