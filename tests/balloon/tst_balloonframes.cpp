// An answer with a code block, a table and a callout streams in small pieces
// into a real balloon; every frame the balloon paints, and the balloon once
// each piece has been laid out, must be whole: no block over another, the code
// block's text on screen as soon as it has any, and the footer in its place.
#include "BalloonRig.h"

#include "balloon/BalloonController.h"
#include "balloon/ui/BalloonContent.h"
#include "balloon/ui/BalloonFooter.h"
#include "balloon/ui/BalloonStyle.h"
#include "balloon/ui/Balloons.h"
#include "balloon/ui/BalloonWindow.h"
#include "balloon/ui/CodeBlockView.h"
#include "balloon/ui/ConnectedSection.h"
#include "balloon/ui/HorizontalScroller.h"
#include "balloon/ui/MarkdownView.h"
#include "balloon/ui/PillButton.h"
#include "balloon/ui/PillRow.h"
#include "balloon/ui/RichTextView.h"
#include "balloon/ui/TurnBlock.h"
#include "platform/Appearance.h"

#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QtTest>

namespace {

// The code fence opens at character 46, so the piece lengths cut it differently. Pieces of 3 split
// the fence itself, two backticks in one piece and the third in the next; pieces of 31 bring the
// whole fence along with "def co", so the block starts out with text.
const QString answer = QStringLiteral(
    "A closure keeps the variables it uses alive.\n"
    "\n"
    "```python\n"
    "def counter():\n"
    "    count = 0\n"
    "    def step():\n"
    "        nonlocal count\n"
    "        count += 1\n"
    "        return count\n"
    "    return step\n"
    "```\n"
    "\n"
    "| Call | Result |\n"
    "|---|---|\n"
    "| step() | 1 |\n"
    "| step() | 2 |\n"
    "\n"
    "**Remember:** each call of `counter` makes a fresh `count`.\n"
    "\n"
    "That is all there is to it.");

// The rectangle of `widget` that its ancestors up to `top` leave visible, in top's coordinates.
QRect visibleRect(const QWidget *widget, const QWidget *top)
{
    // At each step up the rectangle moves into the parent's coordinates and is cut with the
    // parent's own rectangle. A widget 30 high at y 90 in a parent 100 high keeps 10. Once nothing
    // is left the result stays empty. `top` must be an ancestor, or the walk also adds the
    // window's place on the screen.
    QRect r = widget->rect();
    for (const QWidget *w = widget; w && w != top; w = w->parentWidget()) {
        r.translate(w->pos());
        if (const QWidget *parent = w->parentWidget())
            r &= parent->rect();
    }
    return r;
}

QString str(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString nameOf(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className())
        + (w->objectName().isEmpty() ? QString() : QLatin1Char('#') + w->objectName());
}

// Children that scroll inside a viewport may stand outside it; everything else
// lies inside its parent, at least from top to bottom.
bool scrollsInside(const QWidget *child)
{
    // A scroll area's content hangs from its viewport and the viewport from the area, hence two
    // steps up. A HorizontalScroller gets no exemption, so its content is still held to the
    // viewport's height.
    const QWidget *parent = child->parentWidget();
    const auto *area = parent ? qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()) : nullptr;
    return area && area->viewport() == parent && !qobject_cast<const HorizontalScroller *>(area);
}

void collectFaults(const QWidget *widget, QStringList &faults)
{
    QList<const QWidget *> shown;
    for (const QObject *object : widget->children()) {
        const auto *child = qobject_cast<const QWidget *>(object);
        // A child that is a window has its geometry in screen coordinates and can't be measured
        // against this parent. isVisibleTo keeps hidden siblings from counting as overlaps.
        if (!child || child->isWindow() || !child->isVisibleTo(widget) || child->geometry().isEmpty())
            continue;
        shown.append(child);
        // bottom() is top plus height minus 1: a child 40 high at y 0 ends at 39 and just fits a
        // parent 40 high.
        if (!scrollsInside(child)
            && (child->geometry().top() < 0 || child->geometry().bottom() > widget->height() - 1))
            faults << QStringLiteral("%1 (%2..%3) stands outside %4 (height %5)")
                          .arg(nameOf(child))
                          .arg(child->geometry().top())
                          .arg(child->geometry().bottom())
                          .arg(nameOf(widget))
                          .arg(widget->height());
    }
    // j starts after i, so a pair is reported once. Blocks that merely touch pass: one 20 high at
    // y 0 ends at 19, and its neighbour may start at 20.
    for (qsizetype i = 0; i < shown.size(); ++i)
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
                faults << QStringLiteral("%1 %2 overlaps %3 %4 in %5")
                              .arg(nameOf(shown[i]), str(shown[i]->geometry()), nameOf(shown[j]),
                                   str(shown[j]->geometry()), nameOf(widget));
    for (const QWidget *child : std::as_const(shown))
        collectFaults(child, faults);
}

// Pixels in `area` of the picture that stand out from `background`.
int inkIn(const QImage &picture, const QRect &area, QColor background)
{
    int ink = 0;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // The three channel differences are added up: 40 in each makes 120 and does not count,
            // 41 in each makes 123 and does. Faint tints are thus not taken for text.
            const QColor c = picture.pixelColor(x, y);
            if (qAbs(c.red() - background.red()) + qAbs(c.green() - background.green())
                    + qAbs(c.blue() - background.blue())
                > 120)
                ++ink;
        }
    return ink;
}

} // namespace

// Both tests append text to a streaming card in the store and let the event loop carry it to an
// open balloon. The first judges geometry and ink through faultsOf; the second compares the screen
// with a fresh rendering.
class TestBalloonFrames : public QObject
{
    Q_OBJECT

    // Watches every frame the window is about to paint.
    class FrameWatch : public QObject
    {
    public:
        std::function<void()> onFrame;
        int frames = 0;

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Qt sends UpdateRequest to a window when its dirty parts are due for painting, and a
            // filter sees it before the window does. Returning false passes the event on; true
            // would swallow it and the frame would not be painted.
            if (event->type() == QEvent::UpdateRequest && onFrame) {
                ++frames;
                onFrame();
            }
            return false;
        }
    };

    // Returns the faults as text, empty when the balloon is whole. `card` decides which footer row
    // is expected, so it must be fresh from the store: a copy from before the turn finished would
    // still ask for Stop.
    static QStringList faultsOf(BalloonWindow *window, BalloonView *view, const Card &card)
    {
        QStringList faults;
        if (view->geometry() != window->rect())
            faults << QStringLiteral("the view %1 does not fill the window %2")
                          .arg(str(view->geometry()), str(window->rect()));
        collectFaults(view, faults);

        // The footer: in the window, with its row of the moment.
        BalloonFooter *footer = view->footer();
        if (!footer || !footer->isVisible()) {
            faults << QStringLiteral("no footer");
        } else {
            const QRect where = visibleRect(footer, window);
            // The footer can be cut in two ways: an ancestor hides part of it, or the layout gave
            // it less than its size hint.
            if (where.height() < footer->height() || footer->height() < footer->sizeHint().height())
                faults << QStringLiteral("the footer is cut: %1 of %2 (wants %3)")
                              .arg(where.height())
                              .arg(footer->height())
                              .arg(footer->sizeHint().height());
            if (visibleRect(footer->field(), window).height() < footer->field()->height())
                faults << QStringLiteral("the follow-up field is cut");
            if (card.isBusy()) {
                if (!footer->stopButton()->isVisible() || visibleRect(footer->stopButton(), window).isEmpty())
                    faults << QStringLiteral("no Stop while answering");
            } else {
                const QList<PillButton *> pills = footer->pillRow()->findChildren<PillButton *>();
                if (!footer->pillRow()->isVisible() || pills.size() < 3)
                    faults << QStringLiteral("no pills once answered");
                for (const PillButton *pill : pills)
                    if (!pill->isVisible() || visibleRect(pill, window).isEmpty())
                        faults << QStringLiteral("the pill %1 is not on screen").arg(pill->text());
            }
        }

        // The code block: its text shows wherever the block shows.
        const QImage picture = window->grab().toImage();
        for (const CodeBlockView *code : view->findChildren<CodeBlockView *>()) {
            // A block whose fence has arrived but not its first letter has nothing to show yet.
            if (code->code().isEmpty())
                continue;
            const RichTextView *text = code->codeView();
            const QRect block = visibleRect(code, window);
            if (block.isEmpty())
                continue;  // scrolled out of the answer area
            const QRect shown = visibleRect(text, window);
            const int lineHeight = QFontMetrics(text->document().defaultFont()).height();
            // The first line stands for the whole text: it begins at the contents rectangle,
            // inside the view's margins, and is one line of the default font high. Cutting it with
            // the visible part means that a block on screen must show its first line in full.
            const QRect firstLine = QRect(text->mapTo(window, text->contentsRect().topLeft()),
                                          QSize(text->contentsRect().width(), lineHeight))
                & shown;
            // Layout is judged first, since a view lower than its text needs at this width would
            // lose lines. Ink is counted only when the layout holds.
            if (firstLine.height() < lineHeight || text->height() < text->heightForWidth(text->width()))
                faults << QStringLiteral("the code's text is not laid out: first line %1, text %2 of %3")
                              .arg(str(firstLine))
                              .arg(text->height())
                              .arg(text->heightForWidth(text->width()));
            else if (inkIn(picture, firstLine, BalloonStyle::color(Palette::codeBackground())) < 8)
                faults << QStringLiteral("the code block is blank though it holds %1").arg(code->code().left(20));
        }
        return faults;
    }

private Q_SLOTS:
    void initTestCase() { Appearance::shared().force(false); }
    void cleanupTestCase() { Appearance::shared().force(std::nullopt); }

    void everyFrameOfAStreamingAnswerIsWhole_data()
    {
        QTest::addColumn<int>("pieceLength");
        QTest::newRow("a few letters at a time") << 3;
        QTest::newRow("a word at a time") << 9;
        QTest::newRow("a line at a time") << 31;
    }
    void everyFrameOfAStreamingAnswerIsWhole()
    {
        QFETCH(int, pieceLength);
        BalloonRig rig;
        const QStringList topics{QStringLiteral("Closures")};
        // This finished card shares its topic with the streamed one, and the test ends by
        // requiring view->content()->connected().
        rig.addCard(QStringLiteral("What does a closure capture?"),
                    {BalloonRig::turn(TurnState::Done, QStringLiteral("The variables it uses."))},
                    CardSource::Kind::Selection, topics);
        const Turn turn = BalloonRig::turn(TurnState::Streaming);
        const Card card = rig.addCard(QStringLiteral("def counter(): count = 0"), {turn}, CardSource::Kind::Selection,
                                      topics);
        rig.memory.rebuild(rig.store.cards());

        Balloons balloons(rig.timers, rig.clock);
        balloons.attach(rig.store, rig.memory, rig.host);
        balloons.show(card.id, std::nullopt, QRectF(200, 60, 120, 16));
        // show() has to come first, as current() is dereferenced here at once. The cast gives null
        // for a surface that is not a BalloonWindow, and the check below then ends the test.
        auto *window = dynamic_cast<BalloonWindow *>(&balloons.controller()->current()->surface());
        QVERIFY(window);
        BalloonView *view = balloons.currentView();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Every frame painted while the answer streams.
        QStringList frameFaults;
        FrameWatch watch;
        // A QVERIFY in here would only leave the lambda, so faults are gathered and checked by the
        // test after each delivery. Later frames are skipped once one is bad, so the message names
        // the first.
        watch.onFrame = [&] {
            if (!frameFaults.isEmpty())
                return;
            const std::optional<Card> now = rig.store.card(card.id);
            const QStringList faults = faultsOf(window, view, *now);
            if (!faults.isEmpty())
                frameFaults << QStringLiteral("frame %1 at %2 characters:").arg(watch.frames).arg(now->turns.first().answer.size())
                            << faults;
        };
        window->installEventFilter(&watch);

        // As from the network: the piece comes in a posted event while a frame is
        // already due (the spinner keeps one due while answering), and the frame is
        // painted in the same turn of the event loop, after the piece.
        const auto deliver = [&](const std::function<void()> &step) {
            // The queued call runs inside processEvents, before deliver returns, so a step may
            // refer to its caller's locals.
            QMetaObject::invokeMethod(&rig.store, step, Qt::QueuedConnection);
            window->update();
            QCoreApplication::processEvents();
        };

        // faultsOf has no complaint when there is no code block, so the test must show that one
        // turned up.
        bool sawCode = false;
        // mid() shortens the last piece by itself: the answer has 332 characters, so with pieces
        // of 31 the last starts at 310 and brings 22.
        for (qsizetype at = 0; at < answer.size(); at += pieceLength) {
            deliver([&] { rig.store.appendAnswerText(card.id, turn.id, answer.mid(at, pieceLength)); });
            QVERIFY2(frameFaults.isEmpty(), qPrintable(frameFaults.join(QLatin1Char('\n'))));
            // This second look doesn't depend on a paint, so it also catches a bad layout that no
            // frame has shown yet.
            const std::optional<Card> now = rig.store.card(card.id);
            const QStringList faults = faultsOf(window, view, *now);
            QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("after %1 characters:\n").arg(at + pieceLength)
                                                  + faults.join(QLatin1Char('\n'))));
            sawCode = sawCode || !view->findChildren<CodeBlockView *>().isEmpty();
        }
        QVERIFY(sawCode);

        deliver([&] { rig.store.finishTurn(card.id, turn.id, TurnState::Done); });
        QVERIFY2(frameFaults.isEmpty(), qPrintable(frameFaults.join(QLatin1Char('\n'))));
        QVERIFY(view->content()->connected());
        const QStringList faults = faultsOf(window, view, *rig.store.card(card.id));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY2(frameFaults.isEmpty(), qPrintable(frameFaults.join(QLatin1Char('\n'))));
        // An empty frameFaults would prove nothing if the filter had seen no frame.
        QVERIFY(watch.frames > 0);

        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        window->grab().save(folder + QStringLiteral("/balloon-streamed-%1.png").arg(pieceLength));
        // The watch and what its lambda refers to are locals, so it comes off the window before
        // they go.
        window->removeEventFilter(&watch);
    }

    // The balloon repaints only what a piece changed: what it shows after each piece
    // (its backing store, the screen of the offscreen platform) must be what painting
    // the whole answer area afresh gives, while it grows and once it is full.
    void screenAfterEachPieceIsAFullRepaint_data()
    {
        QTest::addColumn<int>("pieceLength");
        QTest::newRow("a few letters at a time") << 4;
        QTest::newRow("a line at a time") << 37;
    }
    void screenAfterEachPieceIsAFullRepaint()
    {
        QFETCH(int, pieceLength);
        BalloonRig rig;
        const Turn turn = BalloonRig::turn(TurnState::Streaming);
        const Card card = rig.addCard(QStringLiteral("def counter(): count = 0"), {turn});
        Balloons balloons(rig.timers, rig.clock);
        balloons.attach(rig.store, rig.memory, rig.host);
        balloons.show(card.id, std::nullopt, QRectF(200, 60, 120, 16));
        auto *window = dynamic_cast<BalloonWindow *>(&balloons.controller()->current()->surface());
        QVERIFY(window);
        BalloonView *view = balloons.currentView();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Longer than the answer area holds, so the last pieces land below its fold.
        const QString longer = answer + QStringLiteral("\n\n- one more point\n- and another\n\n> a quote\n\n")
            + QStringLiteral("A closing paragraph that wraps over a few lines of the balloon. ").repeated(4);
        // Unlike the test above, this one doesn't call update() on the window: that would repaint
        // everything and hide stale pixels.
        for (qsizetype at = 0; at < longer.size(); at += pieceLength) {
            rig.store.appendAnswerText(card.id, turn.id, longer.mid(at, pieceLength));
            QCoreApplication::processEvents();
            // Handling the first batch may queue more work, such as a repaint after a layout; the
            // second pass gives it a chance to run before the pictures are taken.
            QCoreApplication::processEvents();
            const QWidget *viewport = view->answerArea()->viewport();
            // Inside the balloon's 1-pixel border, which a grab draws over another background.
            const QRect area = QRect(viewport->mapTo(window, QPoint(0, 0)), viewport->size()).adjusted(1, 0, -1, 0);
            // grabWindow reads what is already on the screen, while grab() below has the widgets
            // paint again. Both become RGB32, since images in different formats don't compare
            // equal.
            const QImage shown = window->screen()->grabWindow(window->winId()).toImage().copy(area).convertToFormat(QImage::Format_RGB32);
            const QImage fresh = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
            if (shown != fresh) {
                const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
                QDir().mkpath(folder);
                shown.save(folder + QStringLiteral("/balloon-stale-shown.png"));
                fresh.save(folder + QStringLiteral("/balloon-stale-fresh.png"));
                // Grows to the box around the differing pixels. Pictures of different sizes can't
                // be compared point by point, so then the loop is skipped and the message gives
                // (0,0 0x0).
                QRect stale;
                for (int y = 0; y < shown.height() && shown.size() == fresh.size(); ++y)
                    for (int x = 0; x < shown.width(); ++x)
                        if (shown.pixel(x, y) != fresh.pixel(x, y))
                            stale |= QRect(x, y, 1, 1);
                QFAIL(qPrintable(QStringLiteral("the answer area shows stale pixels in %1 after %2 characters")
                                     .arg(str(stale))
                                     .arg(at + pieceLength)));
            }
        }
    }
};

// The tests build widgets, which need the QApplication that this main creates before running them.
QTEST_MAIN(TestBalloonFrames)
#include "tst_balloonframes.moc"
