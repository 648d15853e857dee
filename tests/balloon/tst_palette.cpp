/*
 * Pins the palette's colours in both schemes and the rule by which a text scale is found. Colours
 * are read through Palette::all(), a list of names and colours, so that a row can ask for one by
 * its name. A text scale is set on an object and looked up from there through its parents, which
 * plain QObjects are enough to show.
 */
#include "balloon/Palette.h"
#include "balloon/TextScale.h"

#include <QTest>

namespace {

// fromRgb() ignores the top byte and makes the colour opaque, so values can be written as six
// digits and the alpha is set separately.
QColor hex(QRgb value, float alpha = 1.0f)
{
    QColor color = QColor::fromRgb(value);
    color.setAlphaF(alpha);
    return color;
}

} // namespace

class TestPalette : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void values_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("dark");
        QTest::addColumn<QColor>("light");

        QTest::newRow("accent") << "accent" << hex(0xFFD84D) << hex(0x7A5C00);
        QTest::newRow("muted") << "muted" << hex(0x77777D) << hex(0x8B8C92);
        QTest::newRow("secondary") << "secondary" << hex(0xB4B2AC) << hex(0x505158);
        QTest::newRow("hairline") << "hairline" << hex(0xFFFFFF, 0.1f) << hex(0x000000, 0.09f);
        QTest::newRow("raised") << "raised" << hex(0x1F2024) << hex(0xF1EDE5);
        QTest::newRow("surface") << "surface" << hex(0x16171A) << hex(0xFFFFFF);
        QTest::newRow("ink") << "ink" << hex(0xF3F1EC) << hex(0x1A1A1E);
        QTest::newRow("highlight") << "highlight" << hex(0xFFD84D, 0.22f) << hex(0xFFE14A, 0.6f);
        QTest::newRow("onMarker is the same in both") << "onMarker" << hex(0x231C00) << hex(0x231C00);
        QTest::newRow("marker") << "marker" << hex(0xFFD84D) << hex(0xFFDD3C);
        QTest::newRow("danger") << "danger" << hex(0xFF7B72) << hex(0xC5221F);
        QTest::newRow("warning") << "warning" << hex(0xFFB454) << hex(0xB26A00);
        QTest::newRow("codeBackground") << "codeBackground" << hex(0x121316) << hex(0xF3EFE7);
        QTest::newRow("canvas") << "canvas" << hex(0x0B0B0D) << hex(0xFAF7F1);
        QTest::newRow("codeSpan") << "codeSpan" << hex(0xFFFFFF, 0.11f) << hex(0x000000, 0.065f);
        QTest::newRow("link") << "link" << hex(0x8AB4F8) << hex(0x1558D6);
    }
    void values()
    {
        QFETCH(QString, name);
        QFETCH(QColor, dark);
        QFETCH(QColor, light);
        const auto all = Palette::all();
        const auto found = std::find_if(all.cbegin(), all.cend(), [&](const auto &entry) { return entry.first == name; });
        // Returns on an unknown name, so the end iterator is never dereferenced below.
        QVERIFY(found != all.cend());
        QCOMPARE(found->second.resolve(true), dark);
        QCOMPARE(found->second.resolve(false), light);
        QCOMPARE(found->second.dark.spec(), QColor::Rgb);
    }

    void onlyThreeAreTranslucent()
    {
        QStringList translucent;
        const auto all = Palette::all();
        // Matches the sixteen rows of values_data(). A colour added to the palette fails here, a
        // reminder to give it a row there.
        QCOMPARE(all.size(), 16);
        for (const auto &[name, color] : all) {
            // Being translucent in one scheme is enough to be listed.
            if (color.dark.alphaF() < 1 || color.light.alphaF() < 1)
                translucent << name;
        }
        // The comparison includes the order, which is that of Palette::all().
        QCOMPARE(translucent, (QStringList{"hairline", "highlight", "codeSpan"}));
    }

    void textScaleIsInherited()
    {
        // Declared from parent to child, so they are destroyed from child to parent and no parent
        // tries to delete an object on the stack.
        QObject window;
        QObject pane(&window);
        QObject view(&pane);
        QCOMPARE(TextScale::of(&view), 1.0);  // nothing set anywhere
        QCOMPARE(TextScale::of(nullptr), 1.0);

        TextScale::set(&window, 0.8 * 1.15);
        QCOMPARE(TextScale::of(&view), 0.8 * 1.15);
        TextScale::set(&pane, 0.88);  // a nearer setting wins
        QCOMPARE(TextScale::of(&view), 0.88);
        QCOMPARE(TextScale::of(&window), 0.8 * 1.15);
        // With the nearer setting gone, the window's shows through again.
        TextScale::unset(&pane);
        QCOMPARE(TextScale::of(&view), 0.8 * 1.15);

        // Written as a raw property, because set() is given numbers. The lookup must go on to the
        // parent rather than stop here with 0 or 1.
        pane.setProperty(TextScale::BrindScaleKey, QStringLiteral("large"));  // not a number: looked past
        QCOMPARE(TextScale::of(&view), 0.8 * 1.15);
    }
};

QTEST_GUILESS_MAIN(TestPalette)
#include "tst_palette.moc"
