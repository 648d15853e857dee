// The balloon's hairline border lies over everything inside it, also when the
// balloon has shrunk to its bar and the answer is cut off at its bottom edge.
#include "BalloonRig.h"

#include "balloon/BalloonController.h"
#include "balloon/BalloonGeometry.h"
#include "balloon/ui/BalloonView.h"
#include "balloon/ui/BalloonWindow.h"
#include "balloon/ui/Balloons.h"
#include "platform/Appearance.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

// Each channel, alpha included, may differ by up to 2, so rounding in blending passes: 120 against
// 122 is close, 120 against 123 is not.
bool close(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
        && std::abs(a.blue() - b.blue()) <= 2 && std::abs(a.alpha() - b.alpha()) <= 2;
}

// The blank line between entries makes each one a paragraph of its own. The 40 of them must
// overflow the answer area, or the wait for a scroll range in the test fails.
QString answerOfManyLines()
{
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("Line %1 of an answer long enough to scroll, with words all the way across.").arg(i);
    return lines.join(QStringLiteral("\n\n"));
}

} // namespace

class TestBalloonBorder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The forced appearance sits in a shared object and outlives each row, so it is cleared once
    // after the last one.
    void cleanupTestCase() { Appearance::shared().force(std::nullopt); }

    void barEndsInTheBorder_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void barEndsInTheBorder()
    {
        QFETCH(bool, dark);
        Appearance::shared().force(dark);
        BalloonRig rig;
        // This setting decides what clickedElsewhere() does below; the test needs the shrink to
        // the bar.
        rig.host.clickElsewhere = [] { return AppSettings::ClickElsewhere(AppSettings::ClickElsewhere::Bar); };
        Balloons balloons(rig.timers, rig.clock);
        balloons.attach(rig.store, rig.memory, rig.host);
        const Card card =
            rig.addCard(QStringLiteral("A word to explain"), {BalloonRig::turn(TurnState::Done, answerOfManyLines())});
        balloons.show(card.id, std::nullopt, QRectF(200, 200, 90, 14));
        auto *window = dynamic_cast<BalloonWindow *>(&balloons.controller()->current()->surface());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Waiting for the full height first makes the later match with barHeight prove a real
        // shrink.
        QTRY_VERIFY(window->height() > 300);

        // The answer read halfway down: lines of it stand right under the header.
        QScrollBar *scroll = balloons.currentView()->answerArea()->verticalScrollBar();
        QTRY_VERIFY(scroll->maximum() > 0);
        scroll->setValue(scroll->maximum() / 2);

        balloons.clickedElsewhere();
        QVERIFY(balloons.controller()->current()->state().bar());
        // The balloon runs on the rig's timers, which this call moves on by hand.
        rig.timers.advance(200);
        QTRY_COMPARE(window->height(), int(BalloonGeometry::barHeight));

        const QImage bar = window->grab().toImage();
        // The picture is saved before the comparison, so a failing row leaves one too.
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        bar.save(folder + QStringLiteral("/balloon-bar-%1.png").arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));

        // Between the rounded corners the bottom row is the border as the top row
        // shows it, where nothing lies under it.
        const int bottom = bar.height() - 1;
        // The cast drops any fraction and the added 1 makes up for it: a radius of 10.5 gives 11.
        // The loop leaves out that many columns at both ends.
        const int corner = int(BalloonWindow::cornerRadius) + 1;
        for (int x = corner; x < bar.width() - corner; ++x) {
            // The expected colour comes from the same column of the same picture, so one check
            // serves light and dark.
            const QColor border = bar.pixelColor(x, 0);
            const QColor shown = bar.pixelColor(x, bottom);
            // The first column that differs ends the row, and the message gives its x and both
            // colours with alpha.
            QVERIFY2(close(shown, border),
                     qPrintable(QStringLiteral("x %1: %2, the border is %3")
                                    .arg(x)
                                    .arg(shown.name(QColor::HexArgb), border.name(QColor::HexArgb))));
        }
    }
};

QTEST_MAIN(TestBalloonBorder)
#include "tst_balloonborder.moc"
