// Balloons on a real X server with openbox, opened for answers that fail at once:
// each lands where it was placed beside the selection, however soon its content
// changes after it is shown.
#include "ModelWithBalloons.h"
#include "WindowPlace.h"

#include "balloon/BalloonController.h"
#include "balloon/BalloonGeometry.h"
#include "balloon/ui/BalloonView.h"
#include "balloon/ui/BalloonWindow.h"
#include "balloon/ui/BalloonWiring.h"
#include "balloon/ui/Balloons.h"

#include <QDir>
#include <QScreen>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(ScriptedEngine::Script)

namespace {

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Within 2 pixels on every side.
bool near(const QRect &a, const QRect &b)
{
    return std::abs(a.left() - b.left()) <= 2 && std::abs(a.top() - b.top()) <= 2
        && std::abs(a.right() - b.right()) <= 2 && std::abs(a.bottom() - b.bottom()) <= 2;
}

} // namespace

class TestBalloonPlacementX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 display and a window manager (run through tests/support/desktop-session.sh)");
    }

    void failedAnswerOpensBesideTheSelection_data()
    {
        QTest::addColumn<ScriptedEngine::Script>("script");
        const QString refused = QStringLiteral("The API key was refused.");
        QTest::newRow("fails at once") << ScriptedEngine::Script{ScriptedEngine::fail(refused)};
        QTest::newRow("fails after one piece")
            << ScriptedEngine::Script{ScriptedEngine::text(QStringLiteral("A first piece of the answer ")),
                                      ScriptedEngine::fail(refused)};
    }

    void failedAnswerOpensBesideTheSelection()
    {
        QFETCH(ScriptedEngine::Script, script);
        AnswerRig rig(QString(), false);
        rig.book->scripts << script;
        Balloons balloons(rig.f.timers, rig.f.clock);
        const std::unique_ptr<AppModel> model = modelWithBalloons(rig, balloons);
        connectBalloons(balloons, *model, rig.f.windows, nullptr);
        DisplayConnection display;

        const QRectF selection(116, 174, 90, 14);
        // Beside the selection as placed: its left edge on the selection's, its top 8 under it.
        const QPoint topLeft(116, int(selection.bottom() + BalloonGeometry::gap));
        for (int i = 0; i < 10; ++i) {
            model->ask(QStringLiteral("closures %1").arg(i), AnswerRig::selection(), BrindMode::Explain, selection);
            QTRY_VERIFY(balloons.hasCurrent());
            BalloonPanel *panel = balloons.controller()->current();
            auto *window = dynamic_cast<BalloonWindow *>(&panel->surface());
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            const QUuid cardID = balloons.currentView()->state().cardID();
            QTRY_COMPARE(model->store().card(cardID)->turns.last().state, TurnState(TurnState::Failed));
            // The failure is shown and measured: the balloon is no longer at its first height.
            QTRY_VERIFY(window->height() != int(BalloonGeometry::firstHeight));
            // Its height follows what it shows; its top and left stay where it was placed.
            const auto placed = [&] { return QRect(topLeft, QSize(int(BalloonGeometry::width), window->height())); };
            QTRY_VERIFY2(near(display.place(xcb_window_t(window->winId())), placed()),
                         qPrintable(QStringLiteral("balloon %1 on screen at %2, placed at %3")
                                        .arg(i)
                                        .arg(text(display.place(xcb_window_t(window->winId()))), text(placed()))));
            if (i == 0) {
                const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
                QDir().mkpath(folder);
                QCoreApplication::processEvents();
                window->screen()
                    ->grabWindow(0, 0, 0, 640, 560)
                    .save(folder + QStringLiteral("/balloon-x11-failed-%1.png").arg(QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-')));
            }
            balloons.closeCurrent();
        }
    }
};

QTEST_MAIN(TestBalloonPlacementX11)
#include "tst_balloonplacement_x11.moc"
