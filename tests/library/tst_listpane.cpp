// The history list pane when it has nothing to list: a topic filter whose
// cards are all gone, and where the empty list's sentence sits.
#include "../history/LibraryRig.h"

#include "balloon/ui/FilledBox.h"
#include "balloon/ui/TopicChip.h"
#include "library/CardDetail.h"
#include "library/LibraryListModel.h"

#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class TestListPane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void filterOnGoneTopic();
    void emptyTextPadded_data();
    void emptyTextPadded();
};

void TestListPane::initTestCase()
{
    Appearance::shared().force(false);
}

// The filter stays on a topic no card carries any more, but no chip shows its
// key; the next chip clicked replaces the filter, and clicked again clears it.
void TestListPane::filterOnGoneTopic()
{
    LibraryRig rig;
    const Card quantum = rig.card(QStringLiteral("Entangled pairs"), QStringList{QStringLiteral("Quantum physics")});
    const Card optics = rig.card(QStringLiteral("Light bends in water"), QStringList{QStringLiteral("Optics")}, -60);
    const Card biology = rig.card(QStringLiteral("Cells divide"), QStringList{QStringLiteral("Biology")}, -120);
    rig.setCards({biology, optics, quantum});
    rig.controller->show(quantum.id);
    LibraryView *view = rig.view();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window()));

    TopicChip *chip = chipNamed(view, QStringLiteral("Quantum physics"));
    QVERIFY(chip);
    chip->click();
    const QString key = MemoryIndex::topicKey(QStringLiteral("Quantum physics"));
    QCOMPARE(rig.state().topic(), std::optional<QString>(key));
    QTRY_COMPARE(view->listModel()->cardRowCount(), 1);

    // Deleted from its card's pane, the way a person does it.
    QTRY_VERIFY(view->detail());
    view->detail()->deleteButton()->click();
    QPointer<QMessageBox> dialog = view->detail()->deleteDialog();
    QTRY_VERIFY(dialog && dialog->isVisible());
    dialog->findChild<QPushButton *>(QStringLiteral("confirmDelete"))->click();
    QTRY_COMPARE(rig.model->store().cards().size(), 2);
    // The topic memory is rebuilt after the store changes.
    rig.model->memory().rebuild(rig.model->store().cards());

    QTRY_VERIFY(view->emptyText()->isVisible());
    QCOMPARE(view->emptyText()->text(), QStringLiteral("Nothing matches."));
    QCOMPARE(rig.state().topic(), std::optional<QString>(key));
    QTRY_COMPARE(chipNames(view), (QStringList{QStringLiteral("Biology"), QStringLiteral("Optics")}));

    chipNamed(view, QStringLiteral("Optics"))->click();
    QCOMPARE(rig.state().topic(), std::optional<QString>(MemoryIndex::topicKey(QStringLiteral("Optics"))));
    QTRY_COMPARE(chipNames(view), (QStringList{QStringLiteral("Biology"), QStringLiteral("Optics*")}));
    QCOMPARE(view->listModel()->cardRowCount(), 1);
    chipNamed(view, QStringLiteral("Optics"))->click();
    QVERIFY(!rig.state().topic());
    QTRY_COMPARE(chipNames(view), (QStringList{QStringLiteral("Biology"), QStringLiteral("Optics")}));
    QTRY_COMPARE(view->listModel()->cardRowCount(), 2);
    QVERIFY(!view->emptyText()->isVisible());
}

void TestListPane::emptyTextPadded_data()
{
    QTest::addColumn<bool>("withCards");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty history") << false << QStringLiteral("Answers appear here as you select text.");
    QTest::newRow("nothing matches") << true << QStringLiteral("Nothing matches.");
}

// The sentence of an empty list keeps 16 from the line above it and from the pane's sides.
void TestListPane::emptyTextPadded()
{
    QFETCH(bool, withCards);
    QFETCH(QString, text);

    LibraryRig rig;
    if (withCards)
        rig.setCards({rig.card(QStringLiteral("Light bends in water"))});
    rig.controller->show();
    LibraryView *view = rig.view();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window()));
    if (withCards)
        rig.state().setQuery(QStringLiteral("zzzz"));
    QLabel *empty = view->emptyText();
    QTRY_VERIFY(empty->isVisible());
    QCOMPARE(empty->text(), text);

    QWidget *pane = view->listPane();
    FilledBox *rule = nullptr;
    for (FilledBox *box : pane->findChildren<FilledBox *>())
        if (box->height() == 1 && box->width() == pane->width())
            rule = box;
    QVERIFY(rule);
    const int below = rule->geometry().bottom() + 1;

    // The box the text is laid out in, once the pane has laid it out.
    const auto textBox = [empty, pane] { return empty->contentsRect().translated(empty->mapTo(pane, QPoint())); };
    QTRY_COMPARE(textBox().top() - below, 16);
    const QRect box = textBox();
    QCOMPARE(box.left(), 16);
    QCOMPARE(pane->width() - 1 - box.right(), 16);

    // Where the text's ink is: anything in the pane under the rule unlike the pane's fill.
    const QImage image = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb fill = image.pixel(pane->width() - 2, image.height() - 2);
    QRect ink;
    for (int y = below; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != fill)
                ink |= QRect(x, y, 1, 1);
    QVERIFY(!ink.isEmpty());
    QVERIFY2(box.contains(ink), qPrintable(QStringLiteral("ink at %1,%2 %3x%4")
                                               .arg(ink.x())
                                               .arg(ink.y())
                                               .arg(ink.width())
                                               .arg(ink.height())));
}

QTEST_MAIN(TestListPane)
#include "tst_listpane.moc"
