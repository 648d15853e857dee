// The Display page's pictures: the place cards (colours from a grab, clicks
// anywhere, equal heights) and the screen-sharing loop (its timing, the loop that
// drives it, reduced motion, and no animation while hidden).
#include "platform/Appearance.h"
#include "settings/ArtShapes.h"
#include "settings/BalloonArt.h"
#include "settings/CompanionArt.h"
#include "settings/PlaceCard.h"
#include "settings/SettingsLook.h"
#include "settings/ShareArt.h"
#include "settings/ShareNote.h"
#include "settings/ToneLabel.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QSequentialAnimationGroup>
#include <QTranslator>
#include <QVariantAnimation>
#include <QtTest>

#include <cmath>

namespace {

// Expected colours are mixed from these two fixed values, so the pixel checks do not depend on the
// desktop's theme.
const QColor paper(246, 246, 246);
const QColor ink(20, 20, 20);

QPalette plainPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, paper);
    palette.setColor(QPalette::Text, ink);
    palette.setColor(QPalette::WindowText, ink);
    return palette;
}

// `top` at `opacity` over an opaque `under`.
QColor over(const QColor &under, const QColor &top, qreal opacity)
{
    // Rebuilding `top` from its red, green and blue drops any alpha it carried, so `opacity` is
    // the whole weight. Ink at 0.045 over paper gives 246 - 0.045 * 226, about 236 in each
    // channel.
    return ArtShapes::blend(under, QColor(top.red(), top.green(), top.blue()), opacity);
}

bool near(const QColor &a, const QColor &b, int tolerance = 4)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// What `widget` shows over its host's background.
QImage picture(QWidget &host, QWidget *widget, const QRect &part = QRect())
{
    const QRect area = part.isNull() ? widget->rect() : part;
    // The host is grabbed, not the widget, so that translucent paint is seen over the host's
    // background.
    return host.grab(QRect(widget->mapTo(&host, area.topLeft()), area.size())).toImage();
}

QByteArray describe(const QColor &got, const QColor &wanted)
{
    return QStringLiteral("got %1, wanted %2").arg(got.name(), wanted.name()).toUtf8();
}

// Two cards side by side on a plain background, the second with a much longer text.
struct CardRow
{
    // The host owns both cards through its layout. The card actions capture `this`, so a row has
    // to stay where it was built.
    QWidget host;
    PlaceCard *first;
    PlaceCard *second;
    int firstRuns = 0;
    int secondRuns = 0;

    CardRow()
    {
        host.setPalette(plainPalette());
        host.setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(&host);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(12);
        first = new PlaceCard(QStringLiteral("Beside the selection"), QStringLiteral("Short."), new BalloonArt,
                              [this] { ++firstRuns; });
        second = new PlaceCard(QStringLiteral("On my iPhone or iPad"),
                               QStringLiteral("A much longer text that wraps onto several lines, so that this card "
                                              "sets the height of the row and the other one has room left at its "
                                              "bottom, empty but still part of the card."),
                               new CompanionArt, [this] { ++secondRuns; });
        layout->addWidget(first, 1);
        layout->addWidget(second, 1);
        host.resize(600, 10);
        // The height comes from the layout's height-for-width, so both cards must already be in
        // it; the longer text, wrapped at this width, decides the result.
        host.resize(600, host.heightForWidth(600));
        host.show();
    }
};

} // namespace

// Qt Test calls initTestCase once, then the other private slots, once per row where a `_data` slot
// of the same name exists. Widgets belong to the test that builds them; the reduced-motion
// override on the shared Appearance outlives them.
class TestDisplayArt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Forced off so the loop runs whatever the desktop asks for. A test that changes the override
    // has to put it back to false.
    void initTestCase() { Appearance::shared().forceReducedMotion(false); }

    void cardColours_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("selected") << true;
        QTest::newRow("not selected") << false;
    }

    // A chosen card shows a yellow wash and a yellow border, the other a faint grey
    // wash and a grey border; the mark is the accent ring or a grey circle.
    void cardColours()
    {
        QFETCH(bool, selected);
        CardRow row;
        row.first->setSelected(selected);
        QVERIFY(QTest::qWaitForWindowExposed(&row.host));
        const QImage grab = row.host.grab().toImage();
        const QPoint origin = row.first->geometry().topLeft();
        const int middle = row.first->height() / 2;

        // The border is mixed over the wash, not over the paper, since both are painted in the
        // same place. For the grey card the wash is about 236 and the border 236 - 0.07 * 216,
        // about 221, a gap wider than either tolerance.
        const QColor wash = selected ? over(paper, markerYellowForTest(), 0.1) : over(paper, ink, 0.045);
        const QColor border = selected ? over(wash, markerYellowForTest(), 0.85) : over(wash, ink, 0.07);
        // Near the bottom left the short card has no text or picture, so this pixel shows the bare
        // wash.
        const QColor inside = grab.pixelColor(origin + QPoint(6, row.first->height() - 6));
        QVERIFY2(near(inside, wash), describe(inside, wash));
        const QColor edge = grab.pixelColor(origin + QPoint(0, middle));
        QVERIFY2(near(edge, border, 6), describe(edge, border));
        QCOMPARE(row.first->isChecked(), selected);

        // The mark sits beside the title: yellow only when chosen.
        const QRect title = row.first->findChild<ToneLabel *>()->geometry();
        const QRect mark(origin + QPoint(12, title.top()), QSize(15, title.height()));
        int yellow = 0;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            for (int x = mark.left(); x <= mark.right(); ++x) {
                const QColor c = grab.pixelColor(x, y);
                // A grey has equal channels, so it cannot have red above 200 and blue below 140 at
                // once; a pixel that passes is yellowish.
                yellow += c.red() > 200 && c.green() > 160 && c.blue() < 140;
            }
        QCOMPARE(yellow > 10, selected);
    }

    void clicksAnywhereOnTheCard_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("empty lower part") << "bottom";
        QTest::newRow("illustration") << "art";
        QTest::newRow("title") << "title";
        QTest::newRow("text") << "text";
    }

    void clicksAnywhereOnTheCard()
    {
        QFETCH(QString, where);
        CardRow row;
        // The window handle exists once the host is shown, and the children have their places once
        // it is exposed, so points are worked out after this.
        QVERIFY(QTest::qWaitForWindowExposed(&row.host));
        PlaceCard *card = row.first;
        QPoint point;
        if (where == QLatin1String("bottom"))
            point = QPoint(card->width() / 2, card->height() - 5);
        else if (where == QLatin1String("art"))
            point = card->art()->mapTo(card, card->art()->rect().center());
        else if (where == QLatin1String("title"))
            point = card->findChild<ToneLabel *>()->geometry().center();
        else
            point = card->textLabel()->geometry().center();
        // Through the window, as a real click: the widget under the pointer gets it.
        QWindow *window = row.host.windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, {}, card->mapTo(&row.host, point));
        // A child that kept the click for itself would leave this at 0, and a badly aimed one
        // could raise the other card's count.
        QCOMPARE(row.firstRuns, 1);
        QCOMPARE(row.secondRuns, 0);
        // A click on the card already chosen runs the action again.
        QTest::mouseClick(window, Qt::LeftButton, {}, card->mapTo(&row.host, point));
        QCOMPARE(row.firstRuns, 2);
        // An ordinary checkable button would be switched off by the second click; a place card
        // stays chosen.
        QVERIFY(card->isChecked());
        // Space does what a click does.
        card->setFocus();
        QTest::keyClick(card, Qt::Key_Space);
        QCOMPARE(row.firstRuns, 3);
    }

    void cardsShareOneHeight()
    {
        CardRow row;
        QVERIFY(QTest::qWaitForWindowExposed(&row.host));
        QCOMPARE(row.first->height(), row.second->height());
        QCOMPARE(row.first->width(), row.second->width());
        // The short card's content keeps to the top: room is left under its text.
        const QRect text = row.first->textLabel()->geometry();
        QVERIFY(text.bottom() < row.first->height() - 12 - 20);
        QCOMPARE(row.first->accessibleName(), QStringLiteral("Beside the selection"));
    }

    // Read together, the rows fix the time line: windows and highlight fade from 2600 to 2800, the
    // highlight rises from 3300 to 3750 and the windows return from 4100 to 4350. Between those
    // spans the picture stands still.
    void loopTiming_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<ShareArt::Phase>("phase");
        QTest::addColumn<qreal>("highlight");
        QTest::addColumn<qreal>("opacity");
        QTest::addColumn<qreal>("scale");
        using Phase = ShareArt::Phase;
        // In the window's fade, ease in: half the time is a quarter of the way.
        QTest::newRow("0 s") << 0 << Phase::Answered << 1.0 << 1.0 << 1.0;
        QTest::newRow("2.6 s, still answered") << 2599 << Phase::Answered << 1.0 << 1.0 << 1.0;
        // Scale runs from 1 to 0.92 on the same curve as opacity: a quarter of the way takes off
        // 0.08 * 0.25 = 0.02.
        QTest::newRow("2.7 s") << 2700 << Phase::Cleared << 0.75 << 0.75 << 0.98;
        QTest::newRow("3.0 s") << 3000 << Phase::Cleared << 0.0 << 0.0 << 0.92;
        // The highlight comes back, ease out: 200 of 450 ms is 1 - (250/450)².
        QTest::newRow("3.5 s") << 3500 << Phase::Marked << 1 - std::pow(250.0 / 450, 2) << 0.0 << 0.92;
        QTest::newRow("3.9 s") << 3900 << Phase::Marked << 1.0 << 0.0 << 0.92;
        // The windows come back, ease out: 100 of 250 ms is 1 - 0.6².
        QTest::newRow("4.2 s") << 4200 << Phase::Answered << 1.0 << 0.64 << 0.92 + 0.08 * 0.64;
        QTest::newRow("4.5 s, the next pass") << 4500 << Phase::Answered << 1.0 << 1.0 << 1.0;
        // Whole passes must drop out, so three cycles plus 2700 gives the same frame as 2700
        // alone.
        QTest::newRow("a later pass") << 3 * ShareArt::cycleMs + 2700 << Phase::Cleared << 0.75 << 0.75 << 0.98;
    }

    void loopTiming()
    {
        QFETCH(int, ms);
        QFETCH(qreal, highlight);
        QFETCH(qreal, opacity);
        QFETCH(qreal, scale);
        const ShareArt::Frame frame = ShareArt::frameAt(ms);
        QTEST(frame.phase, "phase");
        QVERIFY2(std::abs(frame.highlight - highlight) < 1e-6, QByteArray::number(frame.highlight));
        QVERIFY2(std::abs(frame.windowOpacity - opacity) < 1e-6, QByteArray::number(frame.windowOpacity));
        QVERIFY2(std::abs(frame.windowScale - scale) < 1e-6, QByteArray::number(frame.windowScale));
    }

    // The animation group is the clock the picture follows: its length, its curves,
    // and the picture at each moment are the timing function's.
    void theLoopFollowsTheTiming()
    {
        ShareArt art(false);
        QSequentialAnimationGroup *loop = art.loop();
        QCOMPARE(loop->loopCount(), -1);
        // A sequential group's duration is the sum of its children, pauses included, so a changed
        // pause shows up here.
        QCOMPARE(loop->duration(), ShareArt::cycleMs);
        QList<QEasingCurve::Type> curves;
        // Children that are not a QVariantAnimation, such as pauses, cast to null and are skipped,
        // leaving the moving parts in play order: fade out, highlight in, windows in.
        for (int i = 0; i < loop->animationCount(); ++i)
            if (auto *move = qobject_cast<QVariantAnimation *>(loop->animationAt(i)))
                curves << move->easingCurve().type();
        QCOMPARE(curves, (QList<QEasingCurve::Type>{QEasingCurve::InQuad, QEasingCurve::OutQuad, QEasingCurve::OutQuad}));
        for (const int ms : {100, 2650, 2700, 2790, 3000, 3400, 3700, 4000, 4150, 4300, 4349, 4400, 7000}) {
            // The art is not shown, so its loop stands still and setting the time by hand gives an
            // exact position; a jump over a whole move must still leave that move at its end
            // value.
            loop->setCurrentTime(ms);
            QCOMPARE(art.frame().phase, ShareArt::frameAt(ms).phase);
            QVERIFY2(std::abs(art.frame().highlight - ShareArt::frameAt(ms).highlight) < 1e-6, QByteArray::number(ms));
            QVERIFY2(std::abs(art.frame().windowOpacity - ShareArt::frameAt(ms).windowOpacity) < 1e-6,
                     QByteArray::number(ms));
        }
    }

    // Shown, it runs from the answered picture; hidden, nothing runs; shown again,
    // it starts over.
    void runsOnlyWhileShown()
    {
        ShareArt art(false);
        QVERIFY(!art.isRunning());
        art.show();
        QVERIFY(QTest::qWaitForWindowExposed(&art));
        QVERIFY(art.isRunning());
        // Waits for the clock to pass 50 ms, so the hide below interrupts a loop that has really
        // advanced.
        QTRY_VERIFY_WITH_TIMEOUT(art.loop()->currentLoopTime() > 50, 5000);
        art.hide();
        QVERIFY(!art.isRunning());
        QCOMPARE(art.frame(), ShareArt::Frame());
        // Moves the stopped clock into the cleared phase. Showing must start from the beginning,
        // and a loop that merely resumed would be at 3000 or later.
        art.loop()->setCurrentTime(3000);
        art.show();
        QVERIFY(art.isRunning());
        QVERIFY(art.loop()->currentLoopTime() < 3000);
        QCOMPARE(art.frame().phase, ShareArt::Phase::Answered);
    }

    void reducedMotionStandsStill()
    {
        Appearance::shared().forceReducedMotion(true);
        ShareArt art(true);
        art.show();
        QVERIFY(QTest::qWaitForWindowExposed(&art));
        QVERIFY(!art.isRunning());
        QCOMPARE(art.frame(), ShareArt::Frame());
        // Followed live both ways.
        Appearance::shared().forceReducedMotion(false);
        // No event loop runs between the override and this check, so the change has to reach the
        // widget directly.
        QVERIFY(art.isRunning());
        Appearance::shared().forceReducedMotion(true);
        QVERIFY(!art.isRunning());
        QCOMPARE(art.frame(), ShareArt::Frame());
        Appearance::shared().forceReducedMotion(false);
    }

    void leftOutWindowsShowAsAnOutline_data()
    {
        QTest::addColumn<bool>("leftOut");
        QTest::newRow("shared like the screen") << false;
        QTest::newRow("left out of sharing") << true;
    }

    void leftOutWindowsShowAsAnOutline()
    {
        QFETCH(bool, leftOut);
        QWidget host;
        host.setPalette(plainPalette());
        host.setAutoFillBackground(true);
        auto *art = new ShareArt(leftOut, &host);
        host.resize(art->sizeHint());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // At 100 ms the answered picture has 2500 ms left, so the running loop does not alter it
        // between the two grabs.
        art->loop()->setCurrentTime(100);
        const QRect screen(0, 0, 140, 88);
        const QImage seen = picture(host, art->panels().at(0), screen);
        const QImage shared = picture(host, art->panels().at(1), screen);
        QCOMPARE(seen == shared, !leftOut);
        // The outline's top edge, 3 on and 3 off; a shown window's top edge is solid.
        const int y = 38;
        int changes = 0;
        // A pattern of 3 on and 3 off repeats every 6 pixels, so these 72 steps hold about 12
        // repeats with two changes each, about 24. A solid edge gives hardly any, and 12 divides
        // the two.
        for (int x = 32; x < 104; ++x)
            changes += near(shared.pixelColor(x, y), shared.pixelColor(x + 1, y), 8) ? 0 : 1;
        QCOMPARE(changes > 12, leftOut);

        // Switching is drawn at once, in the current phase.
        art->setWindowsLeftOut(!leftOut);
        const QImage after = picture(host, art->panels().at(1), screen);
        // The setting is now reversed: a row that began with windows left out should match the
        // first panel, the other should not.
        QCOMPARE(after == seen, leftOut);
    }

    void phasesPicture_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("yellow");
        QTest::addColumn<bool>("window");
        QTest::newRow("answered") << 1000 << true << true;
        // 3100 lies 200 ms before the highlight starts to return, and 3900 lies 200 ms before the
        // windows do. The running clock can move on a little without leaving the phase.
        QTest::newRow("cleared") << 3100 << false << false;
        QTest::newRow("marked") << 3900 << true << false;
    }

    void phasesPicture()
    {
        QFETCH(int, ms);
        QFETCH(bool, yellow);
        QFETCH(bool, window);
        QWidget host;
        host.setPalette(plainPalette());
        host.setAutoFillBackground(true);
        auto *art = new ShareArt(false, &host);
        host.resize(art->sizeHint());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        art->loop()->setCurrentTime(ms);
        for (QWidget *panel : art->panels()) {
            const QImage shown = picture(host, panel);
            // Two points in one column, at different heights: one falls on the highlight, the
            // other beside it, so they differ while it shows and match when it is gone.
            const QColor first = shown.pixelColor(20, 15);
            const QColor second = shown.pixelColor(20, 28);
            QCOMPARE(!near(first, second), yellow);
            // Inside the window the paper colour shows; without it, the screen's faint wash.
            const QColor inWindow = shown.pixelColor(104, 68);
            // The wash comes to about 235 against 246 for paper, a gap of 11, so a tolerance of 3
            // tells them apart.
            const QColor screenWash = over(paper, ink, 0.05);
            QCOMPARE(!near(inWindow, screenWash, 3), window);
        }
    }

    // A caption too wide for its screen wraps and is cut after its second line.
    void longCaptionTakesTwoLinesAtMost()
    {
        class LongCaption final : public QTranslator
        {
        public:
            // With no file loaded the base class would call itself empty, although this translator
            // has text to give.
            bool isEmpty() const override { return false; }
            QString translate(const char *, const char *source, const char *, int) const override
            {
                if (QByteArray(source) == "Example screen share")
                    return QStringLiteral("Beispiel einer Bildschirmfreigabe, so wie sie alle anderen Teilnehmer "
                                          "einer langen Besprechung am anderen Ende sehen");
                return {};
            }
        } translator;
        // The caption is translated while the constructor runs, so the translator is installed
        // around that one line and does not reach other tests.
        QCoreApplication::installTranslator(&translator);
        ShareArt art(false);
        QCoreApplication::removeTranslator(&translator);
        const int seen = art.panels().at(0)->height();
        const int shared = art.panels().at(1)->height();
        const int line = QFontMetrics(SettingsLook::font(11.5, QFont::Medium)).lineSpacing();
        QVERIFY(shared > seen);
        // The first panel's caption takes one line, so two lines make the second panel at most one
        // line spacing taller; the extra 1 allows for rounding.
        QVERIFY(shared <= seen + line + 1);
        // The visible text is cut, but the accessible name keeps the whole caption.
        QVERIFY(art.panels().at(1)->accessibleName().endsWith(QStringLiteral("am anderen Ende sehen")));
    }

    // A note's symbol stands in its 16-wide frame, 7 from the text, on either side.
    void shareNoteSymbolKeepsItsGap_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void shareNoteSymbolKeepsItsGap()
    {
        QFETCH(Qt::LayoutDirection, direction);
        ShareNote note(QStringLiteral("eye"), QStringLiteral("Answer windows stay out of what others see."));
        note.setLayoutDirection(direction);
        note.resize(300, 60);
        // The note is not shown, so the layout has to be activated by hand before its geometry
        // means anything.
        note.layout()->activate();
        const QRect frame = note.layout()->itemAt(0)->geometry();
        const QRect text = note.label()->geometry();
        QCOMPARE(frame.width(), 16);
        // QRect::right() is the last column inside, hence the + 1. A frame from 0 to 15 with text
        // from 23 gives 23 - 16 = 7.
        const int gap = direction == Qt::LeftToRight ? text.left() - (frame.right() + 1)
                                                     : frame.left() - (text.right() + 1);
        QCOMPARE(gap, 7);
    }

private:
    static QColor markerYellowForTest() { return ArtShapes::yellow(1); }
};

QTEST_MAIN(TestDisplayArt)
#include "tst_displayart.moc"
