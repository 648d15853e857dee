// The topic map's tooltips: what the user reads in the tip is the node's text
// exactly, whatever characters it holds, cut only between user-perceived
// characters.
#include "balloon/Palette.h"
#include "history/MemoryIndex.h"
#include "library/GraphView.h"
#include "platform/Appearance.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

namespace {

const QString topicName = QStringLiteral("Optics");

// The label of the tip on screen, none when no tip shows.
QLabel *visibleTip()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *label = qobject_cast<QLabel *>(widget);
        if (label && label->objectName() == QStringLiteral("qtooltip_label") && label->isVisible())
            return label;
    }
    return nullptr;
}

// The text a label lays out, read back the way it renders it.
QString renderedText(const QLabel *label)
{
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    QTextDocument document;
    if (rich)
        document.setHtml(label->text());
    else
        document.setPlainText(label->text());
    return document.toRawText();
}

} // namespace

class TestGraphView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tooltipShowsTextAsIs_data();
    void tooltipShowsTextAsIs();
    void captionStaysInItsBox_data();
    void captionStaysInItsBox();
};

void TestGraphView::tooltipShowsTextAsIs_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<bool>("pointAtTopic");
    QTest::addColumn<QString>("shown");

    const QString plain = QStringLiteral("text");
    const QString markup = QStringLiteral("R&D <b>x</b> \"q\" 100%1");
    QTest::newRow("topic with markup and %1")
        << markup << 7 << plain << true
        << QStringLiteral("Answers about R&D <b>x</b> \"q\" 100%1: 7. Click to list them.");
    QTest::newRow("topic with an ampersand") << QStringLiteral("R&D") << 2 << plain << true
                                             << QStringLiteral("Answers about R&D: 2. Click to list them.");
    QTest::newRow("topic with %2 before %1") << QStringLiteral("%2 then %1") << 3 << plain << true
                                             << QStringLiteral("Answers about %2 then %1: 3. Click to list them.");
    QTest::newRow("dot with entities") << topicName << 1 << QStringLiteral("R&D \"q\" &amp; it's") << false
                                       << QStringLiteral("R&D \"q\" &amp; it's");
    QTest::newRow("dot that looks like markup") << topicName << 1 << QStringLiteral("<b>x</b> & <i>y") << false
                                                << QStringLiteral("<b>x</b> & <i>y");
    QTest::newRow("dot with runs of white space") << topicName << 1 << QStringLiteral("two\n\nlines  and\ta tab")
                                                  << false << QStringLiteral("two  lines  and\ta tab");

    // 310 user-perceived characters; the 299th is an emoji whose two UTF-16 units
    // straddle unit 300, since one emoji comes before it.
    const QString head = markup + QStringLiteral(" 🌿 ");  // 25 characters, 26 units
    const QString kept = head + QString(273, u'w') + QStringLiteral("🌿x");  // 300 characters
    QTest::newRow("long dot, emoji at the cut") << topicName << 1 << kept + QString(10, u'z') << false
                                                << kept + QStringLiteral("…");
    // The 300th character is an e and a combining accent.
    const QString accented = QString(299, u'a') + QStringLiteral("e\u0301");
    QTest::newRow("long dot, accent at the cut") << topicName << 1 << accented + QString(10, u'b') << false
                                                 << accented + QStringLiteral("…");
    // Exactly 300 characters in 320 units: nothing is cut.
    QString leaves;
    for (int i = 0; i < 20; ++i)
        leaves += QStringLiteral("🌿");
    const QString whole = leaves + QString(280, u'c');
    QTest::newRow("300 characters, more units") << topicName << 1 << whole << false << whole;
}

void TestGraphView::tooltipShowsTextAsIs()
{
    QFETCH(QString, topic);
    QFETCH(int, count);
    QFETCH(QString, snippet);
    QFETCH(bool, pointAtTopic);
    QFETCH(QString, shown);

    Card card;
    card.id = QUuid::createUuid();
    card.snippet = snippet;
    card.topics = {topic};
    GraphView view;
    view.resize(700, 500);
    view.setData({card}, {{MemoryIndex::topicKey(topic), topic, count}}, 1);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const GraphLayout &layout = view.layoutShown();
    QCOMPARE(layout.nodes.size(), 2);
    const GraphLayout::Node &node = layout.nodes.at(pointAtTopic ? 0 : 1);
    QCOMPARE(node.isTopic(), pointAtTopic);

    const QPoint at = view.nodeRect(node).center().toPoint();
    QCOMPARE(view.nodeAt(at), std::optional<qsizetype>(pointAtTopic ? 0 : 1));
    QHelpEvent hover(QEvent::ToolTip, at, view.mapToGlobal(at));
    QApplication::sendEvent(&view, &hover);
    QVERIFY(QToolTip::isVisible());
    const QLabel *tip = visibleTip();
    QVERIFY(tip);
    QCOMPARE(tip->text(), QToolTip::text());
    QCOMPARE(renderedText(tip), shown);
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestGraphView::captionStaysInItsBox_data()
{
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<int>("width");

    const QString words = QStringLiteral("Photons carry energy in discrete packets, ").repeated(10).left(400);
    QTest::newRow("400 characters of words") << words << 700;
    QTest::newRow("400 characters of words, smallest window") << words << 449;
    QTest::newRow("400 characters of long words")
        << QStringLiteral("Antidisestablishmentarianism and ").repeated(13).left(400) << 700;
    QTest::newRow("400 characters of mixed words")
        << QStringLiteral("The interplay of electromagnetism, thermodynamics and quantum chromodynamics explains ")
               .repeated(5)
               .left(400)
        << 700;
    QTest::newRow("400 characters of mixed words, smallest window")
        << QStringLiteral("The interplay of electromagnetism, thermodynamics and quantum chromodynamics explains ")
               .repeated(5)
               .left(400)
        << 449;
    QTest::newRow("one word of 400 characters") << QString(400, u'm') << 700;
    QTest::newRow("short") << QStringLiteral("A photon") << 700;
}

// What a pointed-at dot's caption draws stays inside its box, and the box inside the map.
void TestGraphView::captionStaysInItsBox()
{
    QFETCH(QString, snippet);
    QFETCH(int, width);

    Appearance::shared().force(false);
    Card card;
    card.id = QUuid::createUuid();
    card.snippet = snippet;
    card.topics = {topicName};
    GraphView view;
    view.resize(width, 480);
    view.setData({card}, {{MemoryIndex::topicKey(topicName), topicName, 1}}, 1);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const GraphLayout &layout = view.layoutShown();
    QCOMPARE(layout.nodes.size(), 2);
    view.enterNode(layout.nodes.at(1).id);
    QVERIFY(!view.caption().isEmpty());

    // Each line is drawn whole, within the box's padding, and the lines show the
    // selection's start with no character lost.
    const GraphView::CaptionLayout shown = view.captionLayout();
    QVERIFY(!shown.lines.isEmpty() && shown.lines.size() <= 2);
    QVERIFY(shown.box.width() <= std::min(width - 40, 520));
    const QFontMetricsF metrics(shown.font);
    for (const QString &line : shown.lines)
        QVERIFY2(metrics.horizontalAdvance(line) <= shown.box.width() - 24,
                 qPrintable(QStringLiteral("\"%1\" is %2 wide in a box of %3")
                                .arg(line)
                                .arg(metrics.horizontalAdvance(line))
                                .arg(shown.box.width())));
    QString read = shown.lines.join(QString());
    if (read.endsWith(u'…'))
        read.chop(1);
    read.remove(u' ');
    QVERIFY2(QString(snippet).remove(u' ').startsWith(read), qPrintable(shown.lines.join(u'|')));

    const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), view.size());
    const QRgb canvas = Palette::canvas().resolve(false).rgb();
    const QRgb fill = Palette::raised().resolve(false).rgb();
    QVERIFY(canvas != fill);
    // The box's sides, where its fill starts and ends on its middle row.
    const int middle = view.height() - 30;
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, middle) == fill) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    QVERIFY(left >= 0);
    QVERIFY2(left > 0 && right < image.width() - 1, qPrintable(QStringLiteral("box %1 to %2").arg(left).arg(right)));
    QVERIFY(right - left + 1 <= std::min(width - 40, 520));
    // The nodes keep above this band: in it only the caption draws. Its text keeps
    // inside the box's 12 of padding; beside the text there is only the box's fill,
    // the map's and the blend of the two at the box's rounded edge.
    const auto plain = [canvas, fill](QRgb pixel) {
        const auto between = [](int value, int a, int b) {
            return value >= std::min(a, b) - 3 && value <= std::max(a, b) + 3;
        };
        return between(qRed(pixel), qRed(canvas), qRed(fill)) && between(qGreen(pixel), qGreen(canvas), qGreen(fill))
            && between(qBlue(pixel), qBlue(canvas), qBlue(fill));
    };
    for (int y = view.height() - 46; y < view.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (x < left + 11 || x > right - 11)
                QVERIFY2(plain(image.pixel(x, y)),
                         qPrintable(QStringLiteral("text at (%1, %2), outside the box's padding, %3 to %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(left + 12)
                                        .arg(right - 12)));
}

QTEST_MAIN(TestGraphView)
#include "tst_graphview.moc"
