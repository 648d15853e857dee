// A turn whose heading is made again (the appearance switched, or its heading
// changed while the card is shown) must come back where it stood in the pane,
// not fall out of the layout.
#include "../history/LibraryRig.h"

#include "balloon/ui/RichTextView.h"
#include "library/CardDetail.h"

#include <QLayout>
#include <QtTest>

namespace {

enum class Change { Appearance, MarkedQuestion, LaterPass };

// The layout, from `layout` down, that holds `widget` as one of its own items, and where.
std::pair<QLayout *, int> holder(QLayout *layout, const QWidget *widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget)
            return {layout, i};
        if (QLayout *inner = item->layout()) {
            const auto found = holder(inner, widget);
            if (found.first)
                return found;
        }
    }
    return {nullptr, -1};
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestCardDetail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void remadeTurnKeepsItsPlace_data();
    void remadeTurnKeepsItsPlace();
};

void TestCardDetail::init()
{
    Appearance::shared().force(false);
}

void TestCardDetail::cleanup()
{
    Appearance::shared().force(false);
}

void TestCardDetail::remadeTurnKeepsItsPlace_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("changed");
    QTest::addColumn<QString>("heading");

    QTest::newRow("appearance switched") << Change::Appearance << 1 << QStringLiteral("what is a photon?");
    QTest::newRow("marked question edited") << Change::MarkedQuestion << 1 << QStringLiteral("and a phonon?");
    QTest::newRow("later pass animated") << Change::LaterPass << 2 << QStringLiteral("Animated");
}

void TestCardDetail::remadeTurnKeepsItsPlace()
{
    QFETCH(Change, change);
    QFETCH(int, changed);
    QFETCH(QString, heading);

    LibraryRig rig;
    Card card = rig.card(QStringLiteral("Light is made of photons."));
    Turn marked = LibraryRig::turn(QStringLiteral("A quantum of light."), TurnState::Done,
                                   QStringLiteral("what is a photon?"));
    marked.marked = true;
    Turn simpler = LibraryRig::turn(QStringLiteral("A tiny packet of light."));
    simpler.mode = BrindMode::Simplify;
    const Turn typed = LibraryRig::turn(QStringLiteral("It has no mass."), TurnState::Done,
                                        QStringLiteral("does it weigh anything?"));
    card.turns << marked << simpler << typed;
    rig.setCards({card});
    rig.controller->show(card.id);
    CardDetail *detail = rig.view()->detail();
    QVERIFY(detail);
    QVERIFY(QTest::qWaitForWindowExposed(rig.window()));
    QWidget *turnBox = detail->turnViews().at(changed).box;

    switch (change) {
    case Change::Appearance:
        Appearance::shared().force(true);
        break;
    case Change::MarkedQuestion:
        card.turns[1].question = heading;
        rig.setCards({card});
        break;
    case Change::LaterPass:
        card.turns[2].animate = true;
        rig.setCards({card});
        break;
    }
    QTRY_VERIFY(detail->turnViews().at(changed).box != turnBox);
    QCOMPARE(rig.view()->detail(), detail);
    QCOMPARE(detail->turnViews().at(changed).headingText, heading);
    // The boxes made before are gone once their deletion has run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QList<CardDetail::TurnView> views = detail->turnViews();
    QCOMPARE(views.size(), card.turns.size());
    QWidget *content = views.first().box->parentWidget();
    QVERIFY(content && content->layout());
    QLayout *turns = holder(content->layout(), views.first().box).first;
    QVERIFY(turns);
    for (qsizetype i = 0; i < views.size(); ++i) {
        const auto [layout, index] = holder(content->layout(), views.at(i).box);
        QVERIFY2(layout == turns, qPrintable(QStringLiteral("turn %1 is not in the turns' layout").arg(i)));
        QCOMPARE(index, int(i));
        QCOMPARE(views.at(i).box->parentWidget(), content);
        QVERIFY(views.at(i).box->isVisibleTo(detail));
    }
    // Nothing in the pane is left lying outside the layout.
    const QList<QWidget *> children = content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        QVERIFY2(holder(content->layout(), child).first,
                 qPrintable(QStringLiteral("%1 is in no layout").arg(child->metaObject()->className())));

    // Laid out: the turns follow the selected text, one under the other, inside the pane.
    const auto laidOut = [&] {
        int above = detail->selectionView()->geometry().bottom();
        for (const CardDetail::TurnView &view : views) {
            const QRect box = view.box->geometry();
            if (box.top() <= above || !content->rect().contains(box))
                return false;
            above = box.bottom();
        }
        return true;
    };
    QTRY_VERIFY(laidOut());
    if (change != Change::LaterPass) {
        auto *quoted = views.at(changed).heading->findChild<RichTextView *>();
        QVERIFY(quoted);
        QCOMPARE(quoted->plainText(), heading);
    }
}

QTEST_MAIN(TestCardDetail)
#include "tst_carddetail.moc"
