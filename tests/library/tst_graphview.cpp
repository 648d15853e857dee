// The topic map's tooltips: what the user reads in the tip is the node's text
// exactly, whatever characters it holds, cut only between user-perceived
// characters.
#include "history/MemoryIndex.h"
#include "library/GraphView.h"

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

QTEST_MAIN(TestGraphView)
#include "tst_graphview.moc"
