// Where the balloon's content lands: the column keeps its own spacing in a tall
// window, wrapped text gets all its lines, and a typed question's bubble uses the
// width the row offers.
#include "BalloonRig.h"

#include "balloon/BalloonController.h"
#include "balloon/BalloonPanel.h"
#include "balloon/ui/BalloonContent.h"
#include "balloon/ui/BalloonWindow.h"
#include "balloon/ui/Balloons.h"
#include "balloon/ui/ConnectedSection.h"
#include "balloon/ui/ConnectionRow.h"
#include "balloon/ui/SymbolView.h"
#include "balloon/ui/TopicChip.h"
#include "balloon/ui/TurnBlock.h"

#include <QLabel>
#include <QLayout>
#include <QtTest>

// Puts cards into a BalloonRig, shows them at fixed sizes and compares the rectangles the widgets
// really get with their size hints, heightForWidth and fixed gaps. The first test goes through
// Balloons and a kept window; the other two build a view straight from a BalloonState. Labels are
// found by the text they show, so the strings given to the cards also serve as lookup keys. Layout
// settles through the event loop, so each test waits with a QTRY check before it takes exact
// measurements. BalloonMode is declared as a metatype because the data tables carry it as a
// column.
Q_DECLARE_METATYPE(BalloonMode)

namespace {

// A widget's rectangle in the coordinates of an ancestor.
QRect placeIn(const QWidget *widget, const QWidget *ancestor)
{
    // The ancestor must really be a parent of the widget, directly or further up, since mapTo
    // walks the parent chain. QRect::bottom() is the last row inside the rectangle, so a gap
    // between two of these is top - bottom - 1: a bottom of 99 and a next top of 108 leave 8
    // pixels.
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// Matches the whole text exactly and returns the first hit, or null when no label has it, so
// callers check the result before using it.
QLabel *labelWithText(const QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

} // namespace

class TestBalloonLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowKeepsTheColumnTogether_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("opened") << QSize(560, 660);
        // The extra 340 pixels are free space that a stretching layout would hand out between the
        // rows.
        QTest::newRow("made taller by hand") << QSize(560, 1000);
    }
    void windowKeepsTheColumnTogether()
    {
        QFETCH(QSize, size);
        BalloonRig rig;
        Balloons balloons(rig.timers, rig.clock);
        const QStringList topics{QStringLiteral("Photosynthesis"), QStringLiteral("Light")};
        const CardSource::Kind selection = CardSource::Kind::Selection;
        // This earlier card shares both topics with the one opened below, which gives the
        // connected section a row to measure.
        rig.addCard(QStringLiteral("What do leaves do with sunlight?"),
                    {BalloonRig::turn(TurnState::Done, QStringLiteral("They make sugar."))}, selection, topics);
        const Turn followUp =
            BalloonRig::turn(TurnState::Done, QStringLiteral("It reflects green light."), QStringLiteral("Why green?"));
        const Card card = rig.addCard(QStringLiteral("chlorophyll"),
                                      {BalloonRig::turn(TurnState::Done, QStringLiteral("A green pigment.")), followUp},
                                      selection, topics);
        // The rebuild is handed the store's present cards, so both have to be added before it.
        rig.memory.rebuild(rig.store.cards());
        balloons.attach(rig.store, rig.memory, rig.host);
        balloons.openAsWindow(card.id);
        // A balloon opened as a window is looked up among the kept ones by its card, not as the
        // current balloon.
        BalloonPanel *panel = balloons.controller()->kept(card.id);
        QVERIFY(panel);
        auto *window = dynamic_cast<BalloonWindow *>(&panel->surface());
        QVERIFY(window);
        window->setFrame(QRectF(QPointF(40, 0), QSizeF(size)), false);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The new size may arrive through window events, so this waits instead of comparing at
        // once.
        QTRY_COMPARE(window->size(), size);

        auto *content = window->findChild<BalloonContent *>();
        QVERIFY(content);
        ConnectedSection *section = content->connected();
        QVERIFY(section);
        QVERIFY(!section->chips().isEmpty());
        const TurnBlock *last = content->turnBlocks().last();
        const QLabel *title = labelWithText(section, QStringLiteral("CONNECTED"));
        QVERIFY(title);
        const auto *symbol = section->findChild<SymbolView *>();
        QVERIFY(symbol);
        // The content is shorter than the window: there is room to spread it, which it must not take.
        QTRY_VERIFY(content->height() > content->sizeHint().height());
        // The union also catches a title and symbol that have drifted apart: two 16 pixel items
        // offset by 10 would give 26, although neither had grown.
        const QRect header = placeIn(title, content).united(placeIn(symbol, content));
        const QRect chip = placeIn(section->chips().first(), content);
        const int spacing = content->layout()->spacing();
        // The header row is as tall as its title and symbol, not stretched around them.
        QCOMPARE(header.height(), qMax(title->sizeHint().height(), symbol->sizeHint().height()));
        // Measured against the layout's own spacing, so a changed spacing value passes while a
        // stretched gap fails.
        QCOMPARE(header.top() - placeIn(last, content).bottom() - 1, spacing);
        QCOMPARE(chip.top() - header.bottom() - 1, 8);
        // The rows follow the chips, and the free space lies under the last of them.
        const QRect lastRow = placeIn(section->rows().last(), content);
        QCOMPARE(placeIn(section->rows().first(), content).top() - chip.bottom() - 1, 8);
        // Equal bottoms show that the section itself was not stretched; otherwise space would be
        // left inside it under the last row.
        QCOMPARE(placeIn(section, content).bottom(), lastRow.bottom());
    }

    void wrappedTextIsNeverCut_data()
    {
        QTest::addColumn<BalloonMode>("mode");
        QTest::addColumn<int>("width");
        // Chooses the turn's state: true gives a failed turn, false a finished one that carries
        // the same error text as a notice.
        QTest::addColumn<bool>("failed");
        QTest::newRow("failure, balloon") << BalloonMode::Balloon << 384 << true;
        QTest::newRow("failure, window") << BalloonMode::Window << 560 << true;
        QTest::newRow("notice, balloon") << BalloonMode::Balloon << 384 << false;
    }
    void wrappedTextIsNeverCut()
    {
        QFETCH(BalloonMode, mode);
        QFETCH(int, width);
        QFETCH(bool, failed);
        BalloonRig rig;
        // A failure box, or a notice under a finished answer.
        Turn turn = failed ? BalloonRig::turn(TurnState::Failed)
                           : BalloonRig::turn(TurnState::Done, QStringLiteral("Half an answer."));
        // Long enough to need several lines at both widths, and set for both states, so the same
        // label lookup works in each row.
        turn.error = QStringLiteral("The answer source refused the request because the key that was given is not "
                                    "valid any more, or it never was valid; check it in Settings and try once more.");
        const Card card = rig.addCard(QStringLiteral("chlorophyll"), {turn});
        BalloonState balloon(card.id);
        // The mode is set before the view is made, so the view is built for it from the start.
        balloon.setMode(mode);
        auto view = rig.view(balloon);
        view->resize(width, 600);
        QCoreApplication::processEvents();

        QLabel *text = labelWithText(view->content(), *turn.error);
        QVERIFY(text);
        // Waits until the label has a real share of the width, more than 192 of 384 pixels.
        // Without this, a narrow label with all its lines would pass the height check below.
        QTRY_VERIFY(text->width() > width / 2);
        // Every line of it, however much wider the label would like to be.
        QCOMPARE(text->height(), text->heightForWidth(text->width()));
        const TurnBlock *block = view->content()->turnBlocks().first();
        // The block is checked as well, because a label of full height could still be cut by a
        // block that is too short for it.
        QCOMPARE(block->height(), block->heightForWidth(block->width()));
    }

    void questionBubbleTakesTheRowsWidth_data()
    {
        QTest::addColumn<BalloonMode>("mode");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("question");
        // The expected outcome, which picks the set of checks the test runs.
        QTest::addColumn<bool>("wraps");
        const QString shortQuestion = QStringLiteral("Why is chlorophyll green?");
        const QString longQuestion =
            QStringLiteral("Why is chlorophyll green when the sunlight that reaches the leaves carries the most energy "
                           "in the green part of the spectrum, and would a black leaf not catch more of it?");
        QTest::newRow("short, balloon") << BalloonMode::Balloon << 384 << shortQuestion << false;
        QTest::newRow("long, balloon") << BalloonMode::Balloon << 384 << longQuestion << true;
        QTest::newRow("short, window") << BalloonMode::Window << 560 << shortQuestion << false;
        QTest::newRow("long, window") << BalloonMode::Window << 560 << longQuestion << true;
    }
    void questionBubbleTakesTheRowsWidth()
    {
        QFETCH(BalloonMode, mode);
        QFETCH(int, width);
        QFETCH(QString, question);
        QFETCH(bool, wraps);
        BalloonRig rig;
        const Card card = rig.addCard(
            QStringLiteral("chlorophyll"),
            {BalloonRig::turn(TurnState::Done, QStringLiteral("A green pigment.")),
             BalloonRig::turn(TurnState::Done, QStringLiteral("It reflects green light."), question)});
        BalloonState state(card.id);
        state.setMode(mode);
        auto view = rig.view(state);
        view->resize(width, 600);
        QCoreApplication::processEvents();

        // The question belongs to the second turn, so its bubble is in the last block; the first
        // turn is given no question.
        const TurnBlock *block = view->content()->turnBlocks().last();
        QLabel *text = labelWithText(block, question);
        QVERIFY(text);
        // Relies on the nesting of label in bubble in row; a widget added between them would shift
        // what is measured here.
        QWidget *bubble = text->parentWidget();
        QWidget *row = bubble->parentWidget();
        // At the largest width a widget can have nothing needs to wrap, so this is the height of a
        // single line in the label's own font.
        const int oneLine = text->heightForWidth(QWIDGETSIZE_MAX);
        // Counted once for each side, so the bubble is 22 pixels wider than its text.
        const int padding = 11;
        // Waits for the layout to settle; the exact comparisons after it do not wait.
        QTRY_COMPARE(row->width(), block->width());
        if (wraps) {
            // Wrapped where the row ends, less the spacer's least length and the padding.
            QCOMPARE(bubble->width(), row->width() - 30);
            // In a row 340 wide, for example, the bubble takes 310 and the text 288.
            QCOMPARE(text->width(), row->width() - 30 - 2 * padding);
            QVERIFY(text->height() > oneLine);
            QCOMPARE(text->height(), text->heightForWidth(text->width()));
        } else {
            // On one line, as wide as its text, at the trailing edge.
            QCOMPARE(text->height(), oneLine);
            // One pixel of slack allows for rounding between the measured text and the label's
            // width.
            QVERIFY(qAbs(text->width() - text->fontMetrics().horizontalAdvance(question)) <= 1);
            QCOMPARE(bubble->width(), text->width() + 2 * padding);
            // right() is the last column inside the bubble, so in a row 340 wide it is 339.
            QCOMPARE(bubble->geometry().right(), row->width() - 1);
        }
    }
};

// Supplies main with an application object, which the widgets need; the moc include below is
// required because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestBalloonLayout)
#include "tst_balloonlayout.moc"
