// A screen reader asks a scroll area for a child by an index it counted before a
// scroll bar hid (an answer that grew, a window that closed): that is no child,
// never whatever lies past the end of the list.
#include "balloon/ui/ScrollAreaAccessible.h"

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QtTest>

#include <memory>

class TestScrollAreaAccessible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ScrollAreaAccessible::install(); }

    void anIndexCountedBeforeAScrollBarHidIsNoChild_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::newRow("scroll area") << false;
        QTest::newRow("abstract scroll area") << true;
    }

    void anIndexCountedBeforeAScrollBarHidIsNoChild()
    {
        QFETCH(bool, plain);
        std::unique_ptr<QAbstractScrollArea> area;
        if (plain) {
            area = std::make_unique<QAbstractScrollArea>();
        } else {
            auto scroll = std::make_unique<QScrollArea>();
            scroll->setWidget(new QLabel(QStringLiteral("Entropy never decreases.")));
            area = std::move(scroll);
        }
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->resize(240, 120);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area.get()));

        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(area.get());
        QVERIFY(read);
        // The viewport and the containers of the two scroll bars.
        const int counted = read->childCount();
        QCOMPARE(counted, 3);
        for (int i = 0; i < counted; ++i) {
            QVERIFY(read->child(i));
            QCOMPARE(read->indexOfChild(read->child(i)), i);
        }

        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QTRY_COMPARE(read->childCount(), 1);
        QCOMPARE(read->child(0)->object(), area->viewport());
        for (int index = 1; index < counted + 8; ++index)
            QVERIFY2(!read->child(index), qPrintable(QStringLiteral("child %1 of 1").arg(index)));
        QVERIFY(!read->child(-1));
    }
};

QTEST_MAIN(TestScrollAreaAccessible)
#include "tst_scrollareaaccessible.moc"
