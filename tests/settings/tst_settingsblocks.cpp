// The building blocks every Settings page is made of: groups, separated rows, rows,
// switches and segmented pickers.
#include "settings/Row.h"
#include "settings/SegmentedPicker.h"
#include "settings/Separated.h"
#include "settings/SettingsGroup.h"
#include "settings/Switch.h"
#include "settings/SymbolTile.h"
#include "settings/ToneLabel.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Drives the settings widgets through real layout, painting, key and mouse input, and compares
// what comes out with something worked out apart from them: a plain QLabel given the same steps, a
// full painting of the same box, or positions mapped from the rows' own geometry. A slot ending in
// _data fills a table, and Qt Test runs the slot of the same name once per table row, where QFETCH
// reads the columns back by name and type. The class has no fields and every test builds its own
// widgets, so no test depends on another having run.
class TestSettingsBlocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The hidden column holds row indexes and dividers the count expected while those rows are
    // hidden, which is the shown rows minus one. Three rows with index 1 hidden leave two shown
    // and so 1 divider; hiding 0 and 2 leaves one row and 0 dividers.
    void dividersFollowShownRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("hidden");
        QTest::addColumn<int>("dividers");
        QTest::newRow("one row") << 1 << QList<int>{} << 0;
        QTest::newRow("three rows") << 3 << QList<int>{} << 2;
        QTest::newRow("middle hidden") << 3 << QList<int>{1} << 1;
        QTest::newRow("last hidden") << 3 << QList<int>{2} << 1;
        QTest::newRow("first hidden") << 3 << QList<int>{0} << 1;
        QTest::newRow("all but one hidden") << 3 << QList<int>{0, 2} << 0;
    }

    // Checks the divider count with some rows hidden, then where each divider lies, then the count
    // once every row is shown.
    void dividersFollowShownRows()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, hidden);
        QFETCH(int, dividers);
        SettingsGroup group(QStringLiteral("Group"));
        QList<Row *> made;
        for (int i = 0; i < rows; ++i)
            made << group.add(new Row(QStringLiteral("Row %1").arg(i), QStringLiteral("power")));
        // Hiding a row before its group is shown marks it as explicitly hidden, so group.show()
        // below does not bring it back.
        for (int i : hidden)
            made[i]->hide();
        group.resize(600, 400);
        group.show();
        // Layout runs from posted events, so the count is polled rather than read once. The cast
        // gives both sides of the comparison the same type.
        QTRY_COMPARE(int(group.rows()->dividerPositions().size()), dividers);
        // Dividers sit between shown rows: under each one's bottom, above the next.
        QList<Row *> shown;
        // isVisible() is true only when all ancestors are shown too, so this list has to be built
        // after group.show().
        for (Row *row : made)
            if (row->isVisible())
                shown << row;
        // The count check above makes positions one shorter than shown, which is what keeps
        // shown[i + 1] in range: two dividers go with three shown rows.
        const QList<int> positions = group.rows()->dividerPositions();
        for (int i = 0; i < positions.size(); ++i) {
            // height() is one past the last pixel line, so bottom is the first line below the row.
            // Both edges are mapped into group.rows(), the widget the divider positions are
            // compared in.
            const int bottom = shown[i]->mapTo(group.rows(), QPoint(0, shown[i]->height())).y();
            const int nextTop = shown[i + 1]->mapTo(group.rows(), QPoint(0, 0)).y();
            QVERIFY(positions[i] >= bottom && positions[i] <= nextTop);
        }
        // Showing a hidden row again brings its divider back.
        for (int i : hidden)
            made[i]->show();
        // With no row hidden any more the count depends on the number of rows alone: 2 for three
        // rows, 0 for a single one.
        QTRY_COMPARE(int(group.rows()->dividerPositions().size()), rows - 1);
    }

    // A label keeps the sizes it worked out; after any change it must still answer as
    // a plain label of the same text and look does.
    void toneLabelSizesFollowTextAndLook_data()
    {
        // The value is a key for the if chain in the test, while the row's title is just for the
        // report. A new key needs a branch there, because an unmatched one changes nothing and
        // would still pass.
        QTest::addColumn<QString>("change");
        QTest::newRow("text") << QStringLiteral("text");
        QTest::newRow("text and back") << QStringLiteral("text and back");
        QTest::newRow("contents margins") << QStringLiteral("margins");
        QTest::newRow("indent") << QStringLiteral("indent");
        QTest::newRow("font") << QStringLiteral("font");
        QTest::newRow("no wrapping") << QStringLiteral("wrap");
        QTest::newRow("size policy") << QStringLiteral("policy");
        QTest::newRow("maximum width") << QStringLiteral("maximum");
    }

    // Gives a ToneLabel and a QLabel the same setup, asks both for their sizes, makes one change
    // to both and then expects equal answers again.
    void toneLabelSizesFollowTextAndLook()
    {
        QFETCH(QString, change);
        const QString first = QStringLiteral("A hint long enough to wrap over a few lines when the row is narrow.");
        const QString second = QStringLiteral("Shorter, but still a sentence.");
        ToneLabel label(11.5);
        QLabel plain;
        // Font and size policy are copied from the label under test; wrapping and plain text are
        // set by hand because a QLabel starts without wrapping and guesses the text format. After
        // this the two should differ in nothing that affects size.
        plain.setFont(label.font());
        plain.setWordWrap(true);
        plain.setTextFormat(Qt::PlainText);
        plain.setSizePolicy(label.sizePolicy());
        // From very narrow to wide, so that the long text breaks into different numbers of lines.
        // The maximum width of 150 used below falls between the first two.
        const QList<int> widths{60, 200, 400};
        // Runs one step on both labels through QLabel&. QLabel's setters are not virtual, so
        // ToneLabel has to notice each change by other means than a setter of its own with the
        // same name.
        const auto apply = [&](auto &&step) {
            step(static_cast<QLabel &>(label));
            step(plain);
        };
        apply([&](QLabel &l) { l.setText(first); });
        // Both are asked first, so what follows is answered after a change (a plain
        // label keeps some answers of its own too).
        const auto ask = [&] {
            // These three are virtual, so ToneLabel's own versions answer even through QLabel&.
            // The results are dropped: asking is what makes a label work them out and keep them.
            apply([&](QLabel &l) {
                l.sizeHint();
                l.minimumSizeHint();
                for (int width : widths)
                    l.heightForWidth(width);
            });
        };
        ask();

        if (change == QLatin1String("text")) {
            apply([&](QLabel &l) { l.setText(second); });
        } else if (change == QLatin1String("text and back")) {
            // Asking in between makes the label work out sizes for the shorter text as well.
            // Without that, going back to the first text would not show whether the answers for
            // the second one are still being given.
            apply([&](QLabel &l) { l.setText(second); });
            ask();
            apply([&](QLabel &l) { l.setText(first); });
        } else if (change == QLatin1String("margins")) {
            apply([](QLabel &l) { l.setContentsMargins(10, 4, 30, 4); });
        } else if (change == QLatin1String("indent")) {
            apply([](QLabel &l) { l.setIndent(40); });
        } else if (change == QLatin1String("font")) {
            apply([](QLabel &l) { l.setFont(SettingsLook::font(20)); });
        } else if (change == QLatin1String("wrap")) {
            apply([](QLabel &l) { l.setWordWrap(false); });
        } else if (change == QLatin1String("policy")) {
            apply([](QLabel &l) { l.setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum); });
        } else if (change == QLatin1String("maximum")) {
            apply([](QLabel &l) { l.setMaximumWidth(150); });
        }

        // The plain label supplies the expected values because fixed numbers would depend on the
        // fonts of the machine.
        QCOMPARE(label.sizeHint(), plain.sizeHint());
        QCOMPARE(label.minimumSizeHint(), plain.minimumSizeHint());
        for (int width : widths)
            QCOMPARE(label.heightForWidth(width), plain.heightForWidth(width));
    }

    // A label draws its text from the layout it kept; pixel for pixel it must look as
    // a plain label of the same text, look and size does, also after its text, size
    // or look changed since the last paint.
    void toneLabelDrawsAsAPlainLabel_data()
    {
        // The change column is empty for a single comparison, one of the keywords the test knows,
        // or otherwise a text to set and take back again. The row "another text and back" passes
        // such a text, which must therefore never equal a keyword.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("change");
        const QString hint = QStringLiteral("Selections continue one chat. Ctrl+Alt+N starts a new one; so does New "
                                            "chat in the menu bar. A chat also closes by itself after 15 answers.");
        const QString other = QStringLiteral("Each selection gets a chat of its own.");
        const int centred = int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("wrapped, centred") << hint << QSize(300, 90) << centred << QString();
        QTest::newRow("taller than its box") << hint << QSize(200, 30) << centred << QString();
        QTest::newRow("top") << hint << QSize(260, 120) << int(Qt::AlignLeading | Qt::AlignTop) << QString();
        QTest::newRow("bottom, centred across") << hint << QSize(260, 120)
                                                << int(Qt::AlignBottom | Qt::AlignHCenter) << QString();
        QTest::newRow("line break") << QStringLiteral("First line\nsecond line") << QSize(200, 60) << centred
                                    << QString();
        QTest::newRow("another text and back") << hint << QSize(300, 90) << centred << other;
        QTest::newRow("resized") << hint << QSize(300, 90) << centred << QStringLiteral("resize");
        QTest::newRow("margins") << hint << QSize(300, 90) << centred << QStringLiteral("margins");
        QTest::newRow("font") << hint << QSize(300, 90) << centred << QStringLiteral("font");
        QTest::newRow("disabled") << hint << QSize(300, 90) << centred << QStringLiteral("disabled");
        QTest::newRow("right to left") << QStringLiteral("שלום עולם, זה רמז ארוך") << QSize(120, 60) << centred
                                       << QString();
    }

    // Paints both labels into images and compares them, once after the setup and again after the
    // change that the table row asks for.
    void toneLabelDrawsAsAPlainLabel()
    {
        QFETCH(QString, text);
        QFETCH(QSize, size);
        QFETCH(int, alignment);
        QFETCH(QString, change);
        ToneLabel label(11.5, SettingsLook::Tone::Secondary);
        QLabel plain;
        // With the same font and palette, a differing pixel can only come from how the text is
        // laid out and drawn.
        plain.setFont(label.font());
        plain.setPalette(label.palette());
        plain.setWordWrap(true);
        plain.setTextFormat(Qt::PlainText);
        const auto apply = [&](auto &&step) {
            step(static_cast<QLabel &>(label));
            step(plain);
        };
        // A new QImage holds uninitialised memory, so it is filled first; pixels that a label
        // leaves alone are then white in both images. render() draws the widget without it having
        // to be shown.
        const auto drawn = [](QLabel &l) {
            QImage image(l.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            l.render(&image);
            return image;
        };
        apply([&](QLabel &l) {
            l.setText(text);
            l.setAlignment(Qt::Alignment(alignment));
            l.resize(size);
        });
        // Besides comparing, this makes the label paint once, so whatever it keeps from painting
        // already exists when the change comes.
        QCOMPARE(drawn(label), drawn(plain));

        if (change == QLatin1String("resize")) {
            // In the table's row the width goes from 300 to 210 at the same height, so the lines
            // have to break in other places.
            apply([](QLabel &l) { l.resize(l.width() - 90, l.height()); });
        } else if (change == QLatin1String("margins")) {
            apply([](QLabel &l) {
                l.setContentsMargins(10, 4, 30, 4);
                l.setMargin(3);
            });
        } else if (change == QLatin1String("font")) {
            apply([](QLabel &l) { l.setFont(SettingsLook::font(15)); });
        } else if (change == QLatin1String("disabled")) {
            apply([](QLabel &l) { l.setEnabled(false); });
        } else if (!change.isEmpty()) {
            // The other text is painted and compared before the first one returns, so the last
            // comparison follows a paint with different text.
            apply([&](QLabel &l) { l.setText(change); });
            QCOMPARE(drawn(label), drawn(plain));
            apply([&](QLabel &l) { l.setText(text); });
        }
        QCOMPARE(drawn(label), drawn(plain));
    }

    // A group made without a footnote returns null for its label, so callers have to test for it.
    // With a footnote the label wraps and lies below the box.
    void groupTitleBoxAndFootnote()
    {
        SettingsGroup plain(QStringLiteral("Plain"));
        QVERIFY(!plain.footnoteLabel());
        SettingsGroup noted(QStringLiteral("Noted"), QStringLiteral("A long footnote that wraps onto more than one line "
                                                                   "when the group is narrow enough to need it."));
        QVERIFY(noted.footnoteLabel());
        QVERIFY(noted.footnoteLabel()->wordWrap());
        QCOMPARE(noted.footnoteLabel()->contentsMargins(), QMargins(2, 0, 2, 0));
        noted.add(new Row(QStringLiteral("Row")));
        noted.resize(240, 300);
        noted.show();
        // Half a line of slack tells one line from two without fixing a height: at 14 pixels a
        // line the limit is 21, so one line fails and two lines, 28, pass. The actual height is
        // read, which shows that the layout gave the text its room.
        QTRY_VERIFY(noted.footnoteLabel()->height() > QFontMetrics(noted.footnoteLabel()->font()).height() * 1.5);
        // QRect::bottom() is the last pixel line inside the rectangle, so a footnote starting
        // right under the box already passes.
        QVERIFY(noted.footnoteLabel()->y() > noted.box()->geometry().bottom());
    }

    // Part of a group painted again (a row's hint or switch changed) looks exactly as
    // that part of the whole group painted at once, inside the box, on its outline or
    // at a rounded corner.
    void groupBoxPartsPaintAsTheWhole_data()
    {
        // Each part is x, y, width and height within the box. A part may reach past the box, since
        // the test cuts it to the box's rectangle; the strip 400 high counts on that to take in
        // the bottom edge of a lower box.
        QTest::addColumn<QList<QRect>>("parts");
        QTest::newRow("inside a row") << QList<QRect>{{40, 20, 300, 30}};
        QTest::newRow("near the top, between the corners") << QList<QRect>{{14, 1, 300, 12}};
        QTest::newRow("beside a corner") << QList<QRect>{{12, 1, 30, 30}};
        QTest::newRow("two rows") << QList<QRect>{{40, 20, 300, 20}, {60, 70, 200, 30}};
        QTest::newRow("across the outline") << QList<QRect>{{0, 40, 60, 30}};
        QTest::newRow("a rounded corner") << QList<QRect>{{0, 0, 40, 40}};
        QTest::newRow("the bottom edge") << QList<QRect>{{100, 0, 80, 400}};
    }

    // Paints the whole box into one image and just the given parts into another, then compares the
    // pixels inside the parts.
    void groupBoxPartsPaintAsTheWhole()
    {
        QFETCH(QList<QRect>, parts);
        SettingsGroup group(QStringLiteral("Group"));
        for (int i = 0; i < 3; ++i)
            group.add(new Row(QStringLiteral("Row %1").arg(i), QStringLiteral("power")))
                ->setHint(QStringLiteral("A hint under the row."));
        // Taking the height the group asks for at this width leaves no spare space to be shared
        // out among the rows.
        group.resize(420, group.heightForWidth(420));
        group.show();
        QVERIFY(QTest::qWaitForWindowExposed(&group));
        QWidget *box = group.box();
        // render() puts the top left of the region's bounding rectangle at the given offset.
        // Passing that same point keeps every pixel at its place in the box; with an offset of 0,
        // 0 a part at 40, 20 would land in the corner and the two images could not be compared by
        // position.
        const auto painted = [&](const QRegion &region) {
            QImage image(box->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            box->render(&image, region.boundingRect().topLeft(), region);
            return image;
        };
        const QImage whole = painted(QRegion(box->rect()));
        QRegion region;
        for (const QRect &part : parts)
            region += part.intersected(box->rect());
        const QImage some = painted(region);
        // A QRegion yields rectangles that do not overlap and cover just the region. For "two
        // rows" the space between the parts stays white in the partial image and is not compared.
        // The loops run up to and including bottom() and right(), which are the last pixels
        // inside.
        for (const QRect &part : region)
            for (int y = part.top(); y <= part.bottom(); ++y)
                for (int x = part.left(); x <= part.right(); ++x)
                    QCOMPARE(some.pixel(x, y), whole.pixel(x, y));
    }

    void rowLaysOutSymbolLabelAndControl_data()
    {
        QTest::addColumn<bool>("symbol");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("longLabel");
        QTest::newRow("symbol") << true << Qt::LeftToRight << false;
        QTest::newRow("no symbol") << false << Qt::LeftToRight << false;
        QTest::newRow("right to left") << true << Qt::RightToLeft << false;
        QTest::newRow("long label") << true << Qt::LeftToRight << true;
    }

    // Measures where label, control and tile end up in both reading directions, with and without a
    // symbol, and with a label that has to wrap.
    void rowLaysOutSymbolLabelAndControl()
    {
        QFETCH(bool, symbol);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, longLabel);
        SettingsGroup group(QStringLiteral("Group"));
        group.setLayoutDirection(direction);
        const QString label = longLabel ? QStringLiteral("A label long enough to wrap onto several lines in a narrow "
                                                         "row, which must grow in height rather than cut the text")
                                        : QStringLiteral("Label");
        Row *row = group.add(new Row(label, symbol ? QStringLiteral("power") : QString()));
        row->setHint(QStringLiteral("A hint under it."));
        auto *control = new QPushButton(QStringLiteral("Go"));
        row->setControl(control);
        group.resize(longLabel ? 300 : 600, 400);
        group.show();
        QTRY_VERIFY(control->isVisible());
        // Delivers the layout requests still waiting, because the positions below are read once
        // and not polled.
        QCoreApplication::processEvents();

        const QWidget *rows = group.rows();
        const int labelLeft = row->labelWidget()->mapTo(rows, QPoint(0, 0)).x();
        // One past the label's last pixel, so that in right to left the distance to the right edge
        // is simply the width minus this.
        const int labelRight = labelLeft + row->labelWidget()->width();
        if (direction == Qt::LeftToRight) {
            // With a symbol the label starts at 54, without one at 14, so a missing symbol leaves
            // no gap.
            QCOMPARE(labelLeft, symbol ? 14 + 28 + 12 : 14);
            QVERIFY(control->mapTo(rows, QPoint(0, 0)).x() > labelRight);
        } else {
            // The same 54, now counted from the right edge: in rows 580 wide, labelRight has to be
            // 526.
            QCOMPARE(rows->width() - labelRight, 14 + 28 + 12);
            QVERIFY(control->mapTo(rows, QPoint(control->width(), 0)).x() < labelLeft);
            QVERIFY(row->symbolTile()->mapTo(rows, QPoint(0, 0)).x() > labelRight);
            // In right to left the first end of the span is counted from the right edge. The group
            // has a single row, so the span must be answered even with no divider between rows.
            QCOMPARE(group.rows()->dividerSpan().first, rows->width() - 14);
        }
        QCOMPARE(bool(row->symbolTile()), symbol);
        // Label and hint are whole (never cut), and the control is centred in the row.
        QVERIFY(row->labelWidget()->height() >= row->labelWidget()->heightForWidth(row->labelWidget()->width()));
        // More than two line heights can only come from wrapping, so this fails if the row keeps a
        // long label on one line.
        if (longLabel)
            QVERIFY(row->labelWidget()->height() > 2 * QFontMetrics(row->labelWidget()->font()).height());
        // geometry() counts from the control's parent, so comparing it with the row's height holds
        // as long as the row is that parent. The 2 pixels allow for rounding: a control at y 10
        // and 30 high has its centre at 24, not 25.
        const int controlMiddle = control->geometry().center().y();
        QVERIFY(qAbs(controlMiddle - row->height() / 2) <= 2);
        // The button already has a name from its own text, "Go", so the row's label is expected as
        // its description.
        QCOMPARE(control->accessibleDescription(), label);
    }

    // A combo box has no caption to be named by, so here the row's label becomes the name itself.
    // The tile stays nameless, which keeps the label from being announced twice.
    void controlsTakeTheRowLabelAsName()
    {
        Row row(QStringLiteral("Send key"), QStringLiteral("keyboard"));
        auto *picker = new QComboBox;
        row.setControl(picker);
        QCOMPARE(picker->accessibleName(), QStringLiteral("Send key"));
        QVERIFY(row.symbolTile()->accessibleName().isEmpty());
    }

    // The tile is decoration: among the row's accessible children it has the role
    // screen readers pass over and is not shown to them, while the label still is.
    void symbolTileIsHiddenFromScreenReaders()
    {
        Row row(QStringLiteral("Send key"), QStringLiteral("keyboard"));
        row.setControl(new QComboBox);
        row.show();
        // The accessible state follows whether a widget is visible, so the row has to be on screen
        // before it is read.
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QAccessibleInterface *rowInterface = QAccessible::queryAccessibleInterface(&row);
        QVERIFY(rowInterface);
        QAccessibleInterface *tile = nullptr;
        QAccessibleInterface *label = nullptr;
        // Children are matched by the widget behind them, so the test does not depend on their
        // order.
        for (int i = 0; i < rowInterface->childCount(); ++i) {
            QAccessibleInterface *child = rowInterface->child(i);
            QVERIFY(child);
            if (child->object() == row.symbolTile())
                tile = child;
            else if (child->object() == row.labelWidget())
                label = child;
        }
        // Stops the test here if either child was not found, since both pointers are used below.
        QVERIFY(tile && label);
        QCOMPARE(tile->role(), QAccessible::NoRole);
        QVERIFY(tile->state().invisible);
        QVERIFY(tile->text(QAccessible::Name).isEmpty());
        // The label is the counter-check: it lies in the same shown row, so the tile's invisible
        // state cannot come from the row being hidden.
        QVERIFY(!label->state().invisible);
        QCOMPARE(label->text(QAccessible::Name), QStringLiteral("Send key"));
    }

    // Counts toggled signals through three ways of changing the state: the Space key, the quiet
    // setter and toggle().
    void switchTogglesFromKeysAndQuietly()
    {
        Switch control;
        control.show();
        QSignalSpy toggled(&control, &QAbstractButton::toggled);
        control.setFocus();
        QTest::keyClick(&control, Qt::Key_Space);
        QVERIFY(control.isChecked());
        QCOMPARE(toggled.size(), 1);
        // The state changes but the count stays at 1, so code can set the switch without running
        // whatever is connected to toggled.
        control.setCheckedQuietly(false);
        QVERIFY(!control.isChecked());
        QCOMPARE(toggled.size(), 1);
        // Assistive technology toggles without a click.
        control.toggle();
        // The quiet call left the switch off, so toggle() turns it on and adds one signal to the
        // earlier one.
        QCOMPARE(toggled.size(), 2);
        QCOMPARE(control.focusPolicy(), Qt::StrongFocus);
    }

    // Setting a value from code picks a segment without a signal, while a click emits activated
    // with the option's value.
    void segmentedPickerChoosesAndClears()
    {
        SegmentedPicker picker;
        picker.addOption(QStringLiteral("Quick"), QStringLiteral("quick"));
        picker.addOption(QStringLiteral("Balanced"), QStringLiteral("balanced"));
        picker.addOption(QStringLiteral("Deep"), QStringLiteral("deep"));
        QSignalSpy activated(&picker, &SegmentedPicker::activated);
        picker.setValue(QVariant(QStringLiteral("balanced")));
        // The outer value() returns an optional, and taking the value out of an empty one would
        // throw, so the line also relies on a segment being chosen.
        QCOMPARE(picker.value().value(), QVariant(QStringLiteral("balanced")));
        QCOMPARE(activated.size(), 0);
        // A value that matches no option clears the choice instead of keeping the last one. The
        // buttons are looked at as well, since the value could be empty while a segment still
        // looked chosen.
        picker.setValue(QVariant(QStringLiteral("nonsense")));
        QVERIFY(!picker.value());
        for (QAbstractButton *button : picker.buttons())
            QVERIFY(!button->isChecked());
        picker.buttons().at(2)->click();
        QCOMPARE(activated.size(), 1);
        // The signal carries the value given to addOption, "deep", and not the text on the button,
        // "Deep".
        QCOMPARE(activated.first().first(), QVariant(QStringLiteral("deep")));
        // Still exclusive after clearing.
        picker.buttons().at(0)->click();
        QVERIFY(!picker.buttons().at(2)->isChecked());
    }
};

// Supplies main() with the application object that must exist before any widget. The moc output is
// included after it because a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestSettingsBlocks)
#include "tst_settingsblocks.moc"
