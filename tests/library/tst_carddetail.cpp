// A turn whose heading is made again (the appearance switched, or its heading
// changed while the card is shown) must come back where it stood in the pane,
// not fall out of the layout.
#include "../history/LibraryRig.h"

#include "balloon/ui/ConnectedSection.h"
#include "balloon/ui/RichTextView.h"
#include "history/LibraryList.h"
#include "library/CardDetail.h"

#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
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
    void paneHoldsItsContent_data();
    void paneHoldsItsContent();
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

void TestCardDetail::paneHoldsItsContent_data()
{
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QSize>("windowSize");
    // Whether the app name shows whole.
    QTest::addColumn<bool>("appWhole");

    const QSize smallest(780, 480);
    const QSize opening(1000, 660);
    const QString insiders = QStringLiteral("Visual Studio Code - Insiders");
    QTest::newRow("long app name, smallest window") << insiders << smallest << false;
    QTest::newRow("very long app name, smallest window") << QString(300, u'w') << smallest << false;
    QTest::newRow("short app name, smallest window") << QStringLiteral("Firefox") << smallest << false;
    QTest::newRow("short app name, opening size") << QStringLiteral("Firefox") << opening << true;
    QTest::newRow("long app name, opening size") << insiders << opening << true;
    QTest::newRow("very long app name, opening size") << QString(300, u'w') << opening << false;
}

// At the window's smallest size nothing in the card's pane runs past its right
// padding: the app name gives way, the buttons stay whole and answer a click.
void TestCardDetail::paneHoldsItsContent()
{
    QFETCH(QString, appName);
    QFETCH(QSize, windowSize);
    QFETCH(bool, appWhole);

    LibraryRig rig;
    Card card = rig.card(QStringLiteral("Light is made of photons."), QStringList{QStringLiteral("Optics")});
    card.source.appName = appName;
    // Wide things an answer may hold: a long code line, a wide table, a long link.
    card.turns.first().answer = QStringLiteral("A photon is the smallest amount of light there can be. ").repeated(12)
        + QStringLiteral("\n\n```\n") + QString(300, u'x') + QStringLiteral("\n```\n\n| a | b |\n|---|---|\n| ")
        + QString(200, u'y') + QStringLiteral(" | ") + QString(200, u'z') + QStringLiteral(" |\n\nhttps://example.com/")
        + QString(300, u'p');
    const Card earlier = rig.card(QStringLiteral("What photons carry."), QStringList{QStringLiteral("Optics")}, -60);
    rig.setCards({earlier, card});
    rig.controller->show(card.id);
    QWidget *window = rig.window();
    window->resize(windowSize);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    CardDetail *detail = rig.view()->detail();
    QVERIFY(detail);
    QVERIFY(!detail->connectedSection()->isHidden());
    QWidget *viewport = detail->viewport();
    // Everything in the pane ends 30 short of its right edge.
    const auto overrun = [viewport](const QWidget *widget) {
        return widget->mapTo(viewport, QPoint(widget->width(), 0)).x() - (viewport->width() - 30);
    };
    QTRY_VERIFY(detail->widget()->width() <= viewport->width());
    const QList<QWidget *> parts{detail->openButton(), detail->deleteButton(), detail->selectionView(),
                                 detail->turnViews().first().box, detail->connectedSection()};
    for (QWidget *part : parts)
        QTRY_VERIFY2(overrun(part) <= 0, qPrintable(QStringLiteral("%1 runs %2 past the padding")
                                                        .arg(part->metaObject()->className())
                                                        .arg(overrun(part))));
    QVERIFY(detail->openButton()->width() >= detail->openButton()->sizeHint().width());
    QVERIFY(detail->deleteButton()->width() >= detail->deleteButton()->sizeHint().width());

    // The app name is cut before the date is.
    auto *app = detail->findChild<QLabel *>(QStringLiteral("appName"));
    auto *date = detail->findChild<QLabel *>(QStringLiteral("date"));
    QVERIFY(app && date);
    QCOMPARE(date->text(), LibraryList::headerDate(card.createdAt));
    const QString upper = appName.toUpper();
    if (appWhole) {
        QCOMPARE(app->text(), upper);
    } else {
        QVERIFY2(app->text().size() > 1 && app->text().endsWith(u'…') && upper.startsWith(app->text().chopped(1)),
                 qPrintable(app->text()));
        QTRY_VERIFY(app->width() >= app->sizeHint().width());
        // The tip holds what was cut.
        QVERIFY(app->toolTip().size() > app->text().size() && upper.startsWith(app->toolTip()));
    }

    // A click where Delete is drawn asks the question.
    const QPoint at = detail->deleteButton()->mapTo(window, detail->deleteButton()->rect().center());
    QVERIFY(window->rect().contains(at));
    QWidget *target = window->childAt(at);
    QCOMPARE(target, detail->deleteButton());
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, at));
    QPointer<QMessageBox> dialog = detail->deleteDialog();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    // Wide enough for a title bar to show "Delete this answer?" whole beside its buttons.
    QFont bold = dialog->font();
    bold.setBold(true);
    QTRY_VERIFY2(dialog->width() >= QFontMetrics(bold).horizontalAdvance(QStringLiteral("Delete this answer?")) + 150,
                 qPrintable(QString::number(dialog->width())));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!dialog);
}

QTEST_MAIN(TestCardDetail)
#include "tst_carddetail.moc"
