// The balloon header's Pin and Expand as a screen reader meets them, with Qt's
// accessibility bridge on: each keeps one name and says whether it is on, and a
// press sends the change of that state, which is what a screen reader speaks
// for the focused control (a changed name alone goes unheard).
#include "BalloonRig.h"

#include "balloon/ui/BalloonHeader.h"
#include "balloon/ui/BalloonView.h"
#include "balloon/ui/HeaderButton.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>

namespace {

// The checked-state changes sent for each object, in order: true for on.
QList<std::pair<QPointer<QObject>, bool>> &checkedChanges()
{
    static QList<std::pair<QPointer<QObject>, bool>> changes;
    return changes;
}

void recordEvent(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::StateChanged)
        return;
    const auto *change = static_cast<QAccessibleStateChangeEvent *>(event);
    if (!change->changedStates().checked)
        return;
    QAccessibleInterface *face = event->accessibleInterface();
    checkedChanges().append({event->object(), face && face->state().checked});
}

} // namespace

class TestBalloonSwitchesX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs X11 and the accessibility bus (run through tests/support/desktop-session.sh)");
    }

    void cleanup() { QAccessible::installUpdateHandler(nullptr); }

    void pressingASwitchSendsItsNewState_data()
    {
        QTest::addColumn<bool>("expand");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("onMode");
        QTest::newRow("Pin") << false << QStringLiteral("Pin") << int(BalloonMode::Pinned);
        QTest::newRow("Expand") << true << QStringLiteral("Expand into a window") << int(BalloonMode::Window);
    }

    // Space on the focused switch, twice: on, then off again. Each press sends one
    // change of its checked state to the new value, and its name stays.
    void pressingASwitchSendsItsNewState()
    {
        QFETCH(bool, expand);
        QFETCH(QString, name);
        QFETCH(int, onMode);
        BalloonRig rig;
        const Card card = rig.addCard(QStringLiteral("x"), {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))});
        BalloonState state(card.id);
        // What the controller does with a press: the mode turns, the view follows.
        const auto turn = [&state](BalloonMode on) {
            state.setMode(state.mode() == on ? BalloonMode::Balloon : on);
        };
        state.onPin = [&] { turn(BalloonMode::Pinned); };
        state.onExpand = [&] { turn(BalloonMode::Window); };
        auto view = rig.view(state);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QTRY_VERIFY2(QAccessible::isActive(), "Qt's accessibility bridge is off (QT_LINUX_ACCESSIBILITY_ALWAYS_ON, AT-SPI bus)");
        view->activateWindow();
        QTRY_VERIFY(view->isActiveWindow());

        HeaderButton *button = expand ? view->header()->expandButton() : view->header()->pinButton();
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasFocus());
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), name);
        QVERIFY2(face->state().checkable, "not a switch: a screen reader hears no state");
        QVERIFY(!face->state().checked);

        checkedChanges().clear();
        QAccessible::installUpdateHandler(recordEvent);
        for (const bool on : {true, false}) {
            const qsizetype before = checkedChanges().size();
            QTest::keyClick(button, Qt::Key_Space);
            QCOMPARE(state.mode() == BalloonMode(onMode), on);
            QCOMPARE(button->isChecked(), on);
            QCOMPARE(face->text(QAccessible::Name), name);
            QCOMPARE(bool(face->state().checked), on);
            const QList<std::pair<QPointer<QObject>, bool>> sent = checkedChanges().mid(before);
            QStringList seen;
            int forButton = 0;
            for (const auto &[object, checked] : sent) {
                seen << QStringLiteral("%1 %2").arg(object ? QString::fromLatin1(object->metaObject()->className())
                                                           : QStringLiteral("(gone)"),
                                                    checked ? QStringLiteral("on") : QStringLiteral("off"));
                if (object == button) {
                    ++forButton;
                    QCOMPARE(checked, on);
                }
            }
            QVERIFY2(forButton == 1, qPrintable(QStringLiteral("turned %1, the changes sent: %2")
                                                    .arg(on ? QStringLiteral("on") : QStringLiteral("off"),
                                                         seen.isEmpty() ? QStringLiteral("none")
                                                                        : seen.join(QStringLiteral(", ")))));
        }
    }

    void aSwitchsOwnActionTurnsIt_data() { pressingASwitchSendsItsNewState_data(); }

    // A screen reader turns a switch through its first action (Qt names it "Toggle"
    // for a checkable button), which clicks nothing: it must still pin or expand.
    void aSwitchsOwnActionTurnsIt()
    {
        QFETCH(bool, expand);
        QFETCH(int, onMode);
        BalloonRig rig;
        const Card card = rig.addCard(QStringLiteral("x"), {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))});
        BalloonState state(card.id);
        int calls = 0;
        const auto turn = [&state, &calls](BalloonMode on) {
            ++calls;
            state.setMode(state.mode() == on ? BalloonMode::Balloon : on);
        };
        state.onPin = [&] { turn(BalloonMode::Pinned); };
        state.onExpand = [&] { turn(BalloonMode::Window); };
        auto view = rig.view(state);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        HeaderButton *button = expand ? view->header()->expandButton() : view->header()->pinButton();
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
        QVERIFY(face && face->actionInterface());
        const QStringList actions = face->actionInterface()->actionNames();
        QVERIFY(!actions.isEmpty());
        for (const bool on : {true, false}) {
            face->actionInterface()->doAction(actions.first());
            QCOMPARE(state.mode() == BalloonMode(onMode), on);
            QCOMPARE(button->isChecked(), on);
        }
        QCOMPARE(calls, 2);
    }
};

QTEST_MAIN(TestBalloonSwitchesX11)
#include "tst_balloonswitches_x11.moc"
