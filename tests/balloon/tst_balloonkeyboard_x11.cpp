// The balloon and the typed-question panel by keyboard and screen reader, on a
// real X server under the window manager the session started (BRINDLARK_TEST_WM),
// with Qt's accessibility bridge on and an assistive technology listening for
// focus events on the AT-SPI bus (focus_listener, as Orca listens). Both windows
// carry a name. A balloon opens without taking the keyboard; once a click into its
// follow-up field gives it the keyboard, Tab goes through every control in the
// order they show, brings each into view, shows the focus on each, and the
// listener hears each by its name.
#include "WindowPlace.h"
#include "X11TestClient.h"

#include "BalloonOnDesktop.h"
#include "BalloonRig.h"

#include "balloon/BalloonController.h"
#include "balloon/ui/BalloonContent.h"
#include "balloon/ui/BalloonFooter.h"
#include "balloon/ui/BalloonHeader.h"
#include "balloon/ui/BalloonView.h"
#include "balloon/ui/BalloonWindow.h"
#include "balloon/ui/Balloons.h"
#include "balloon/ui/CodeBlockView.h"
#include "balloon/ui/ConnectedSection.h"
#include "balloon/ui/ConnectionRow.h"
#include "balloon/ui/HeaderButton.h"
#include "balloon/ui/PillButton.h"
#include "balloon/ui/PillRow.h"
#include "balloon/ui/PlainButton.h"
#include "balloon/ui/SendButton.h"
#include "balloon/ui/TopicChip.h"
#include "capture/ui/KeyPanel.h"
#include "capture/ui/TellPanel.h"
#include "capture/ui/TellView.h"
#include "platform/Clock.h"
#include "platform/TimerSource.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

QString accessibleName(QObject *object)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

QString describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), accessibleName(const_cast<QWidget *>(widget)));
}

QString describe(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (const QWidget *widget : widgets)
        names << describe(widget);
    return names.join(QStringLiteral(" -> "));
}

// How a balloon's control is drawn. The follow-up field shows its focus on its
// rounded backing, around it: the field itself (its selection, its caret) is left out.
QImage look(QWidget *control)
{
    auto *field = qobject_cast<QLineEdit *>(control);
    if (!field)
        return control->grab().toImage();
    QImage backing = field->parentWidget()->grab().toImage();
    QPainter painter(&backing);
    painter.fillRect(field->geometry(), Qt::black);
    painter.end();
    return backing;
}

// Whether the whole control lies inside every area that scrolls it.
bool inView(const QWidget *widget)
{
    for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
        if (!area || area->viewport() != parent)
            continue;
        if (!parent->rect().contains(QRect(widget->mapTo(parent, QPoint(0, 0)), widget->size())))
            return false;
    }
    return true;
}

// The focus listener in its own process: what it heard, one "<role>\t<name>" a line.
class FocusListener
{
public:
    bool start()
    {
        m_process.setProgram(QStringLiteral(BRINDLARK_FOCUS_LISTENER));
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            QTest::qWait(20);
            read();
            if (m_ready)
                return true;
            if (m_process.state() != QProcess::Running)
                return false;
        }
        return false;
    }

    ~FocusListener()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }

    // The names heard since the listener started.
    QStringList names()
    {
        read();
        QStringList names;
        for (const QString &line : std::as_const(m_lines))
            names << line.section(u'\t', 1);
        return names;
    }

private:
    void read()
    {
        m_buffer += QString::fromUtf8(m_process.readAllStandardOutput());
        qsizetype end;
        while ((end = m_buffer.indexOf(u'\n')) >= 0) {
            const QString line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            if (line == QLatin1String("ready"))
                m_ready = true;
            else
                m_lines << line;
        }
    }

    QProcess m_process;
    QString m_buffer;
    QStringList m_lines;
    bool m_ready = false;
};

// Whether `heard` holds `names` in this order, others in between allowed.
bool heardInOrder(const QStringList &heard, const QStringList &names)
{
    qsizetype at = 0;
    for (const QString &name : names) {
        at = heard.indexOf(name, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

} // namespace

using namespace BalloonOnDesktop;

class TestBalloonKeyboardX11 : public QObject
{
    Q_OBJECT

private:
    // A finished answer long enough to scroll, with a code block under its
    // paragraphs, and earlier answers on its topic: every control the balloon has.
    static Card richCard(BalloonRig &rig)
    {
        const QStringList topics{QStringLiteral("Hash tables")};
        for (int i = 0; i < 3; ++i)
            rig.addCard(QStringLiteral("earlier %1").arg(i), {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))},
                        CardSource::Kind::Selection, topics);
        QStringList answer(8, QStringLiteral("Probing walks on from the home slot until it finds a free one."));
        answer << QStringLiteral("```python\nslot = (hash(key) + step) % size\n```");
        const Card card = rig.addCard(QStringLiteral("open addressing"),
                                      {BalloonRig::turn(TurnState::Done, answer.join(QStringLiteral("\n\n")))},
                                      CardSource::Kind::Selection, topics);
        rig.memory.rebuild(rig.store.cards());
        return card;
    }

    // The balloon's controls in the order they show: the header's row, the code
    // block's two buttons, the topic chips, the connected answers, the action
    // pills, then the follow-up field and its send button.
    static QList<QWidget *> controlsInOrder(BalloonView *view, QString *missing)
    {
        QList<QWidget *> controls;
        BalloonHeader *header = view->header();
        if (!header->connectedButton())
            *missing += QStringLiteral(" the connected answers' count");
        controls << header->connectedButton() << header->pinButton() << header->expandButton()
                 << header->closeButton();
        const auto *code = view->content()->findChild<CodeBlockView *>();
        if (!code)
            *missing += QStringLiteral(" the code block");
        else
            controls << code->wrapButton() << code->copyButton();
        ConnectedSection *connected = view->content()->connected();
        if (!connected || connected->chips().isEmpty() || connected->rows().isEmpty())
            *missing += QStringLiteral(" the connected section");
        else {
            for (TopicChip *chip : connected->chips())
                controls << chip;
            for (ConnectionRow *row : connected->rows())
                controls << row;
        }
        BalloonFooter *footer = view->footer();
        if (footer->pillRow()->buttons().size() != 4)
            *missing += QStringLiteral(" the four pills");
        for (PillButton *pill : footer->pillRow()->buttons())
            controls << pill;
        controls << footer->field() << footer->sendButton();
        controls.removeAll(nullptr);
        return controls;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 display, a window manager and the AT-SPI bus (run through tests/support/desktop-session.sh)");
        qInfo("window manager: %s", qPrintable(managerName()));
        // The bridge answers the listener: it comes on once it has reached the AT-SPI bus.
        QTRY_VERIFY2(QAccessible::isActive(), "Qt's accessibility bridge is off (QT_LINUX_ACCESSIBILITY_ALWAYS_ON, AT-SPI bus)");
    }

    // The balloon opens named and without the keyboard; clicked into, Tab goes
    // once around all its controls in the order they show, each in view, named,
    // a button or a field that says it has the focus, drawn otherwise than
    // without it, and heard by the listener; Shift+Tab goes back.
    void tabGoesThroughEveryControlOfTheBalloon()
    {
        FocusListener listener;
        QVERIFY2(listener.start(), "the focus listener did not start");
        X11TestClient client;
        QVERIFY(client.ok());
        const xcb_window_t other = openOtherApplication(client);
        QVERIFY2(client.isWithin(client.inputFocus(), other), "the other application never got the keyboard");

        BalloonRig rig;
        Balloons balloons(TimerSource::system(), Clock::system());
        balloons.attach(rig.store, rig.memory, rig.host);
        const Card card = richCard(rig);
        balloons.show(card.id, std::nullopt, QRectF(500, 120, 120, 16));
        BalloonWindow *window = windowOf(balloons.controller()->current());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        BalloonView *view = balloons.currentView();
        QTRY_VERIFY(view->footer() && view->footer()->field()->isVisible());
        QTRY_COMPARE(window->windowOpacity(), 1.0);

        // Its name, read through the bridge as a screen reader reads it.
        QCOMPARE(accessibleName(window), QStringLiteral("Brindlark answer"));
        // Opened, it takes neither the keyboard nor Qt's focus, though its controls take Tab.
        QTest::qWait(300);
        const xcb_window_t id = xcb_window_t(window->winId());
        QVERIFY2(client.isWithin(client.inputFocus(), other), "the balloon took the keyboard as it opened");
        QVERIFY2(!QApplication::focusWidget(), qPrintable(describe(QApplication::focusWidget())));

        QString missing;
        const QList<QWidget *> controls = controlsInOrder(view, &missing);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("the balloon shows no") + missing));
        QVERIFY2(!inView(controls.at(4)), "the answer is too short to scroll to its code block");

        QVERIFY2(clickIntoField(client, view), "the balloon does not take the pointer over its field");
        QTRY_VERIFY(client.isWithin(client.inputFocus(), id));
        QLineEdit *field = view->footer()->field();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
        // Something to send: Send is enabled, and so a stop.
        client.type({}, XK_w);
        QTRY_COMPARE(field->text(), QStringLiteral("w"));

        // Once around, from the field: Send, then from the top.
        QList<QWidget *> expected = controls.mid(controls.indexOf(field) + 1) + controls.mid(0, controls.indexOf(field) + 1);
        QList<QWidget *> route;
        QStringList faults;
        QHash<QWidget *, QImage> focusedLook;
        QWidget *previous = field;
        for (qsizetype press = 0; press < expected.size(); ++press) {
            client.type({}, XK_Tab);
            if (!QTest::qWaitFor([&] { return QApplication::focusWidget() != previous; }, 3000))
                break;
            QWidget *now = QApplication::focusWidget();
            route << now;
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(now);
            const QAccessible::State state = face ? face->state() : QAccessible::State();
            const QAccessible::Role role = face ? face->role() : QAccessible::NoRole;
            const bool button = role == QAccessible::Button || role == QAccessible::CheckBox
                || role == QAccessible::RadioButton;
            if (accessibleName(now).isEmpty())
                faults << describe(now) + QStringLiteral(": no name");
            if (!button && role != QAccessible::EditableText)
                faults << describe(now) + QStringLiteral(": role %1").arg(int(role));
            if (!state.focusable || !state.focused)
                faults << describe(now) + QStringLiteral(": not focusable and focused to a screen reader");
            if (!inView(now))
                faults << describe(now) + QStringLiteral(": out of view");
            QCoreApplication::processEvents();
            focusedLook.insert(now, look(now));
            previous = now;
        }
        QVERIFY2(route == expected, qPrintable(QStringLiteral("\n  Tab went: ") + describe(route)
                                               + QStringLiteral("\n  shown:    ") + describe(expected)));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n  ") + faults.join(QStringLiteral("\n  "))));

        // Each stop drawn without the focus (the field has it again) differs from it drawn with it.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
        QStringList unseen;
        for (QWidget *stop : std::as_const(route)) {
            if (stop == field)
                continue;
            if (look(stop) == focusedLook.value(stop))
                unseen << describe(stop);
        }
        client.type({}, XK_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), expected.first());
        if (look(field) == focusedLook.value(field))
            unseen << describe(field);
        QVERIFY2(unseen.isEmpty(), qPrintable(QStringLiteral("the focus does not show on: ") + unseen.join(QStringLiteral(", "))));

        // Shift+Tab goes back the same way.
        client.type({XK_Shift_L}, XK_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
        client.type({XK_Shift_L}, XK_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), controls.at(controls.indexOf(field) - 1));

        // The screen reader heard every stop by its name, in order.
        QStringList names;
        for (QWidget *stop : std::as_const(expected))
            names << accessibleName(stop);
        QTRY_VERIFY2(heardInOrder(listener.names(), names),
                     qPrintable(QStringLiteral("\n  heard:    ") + listener.names().join(QStringLiteral(" | "))
                                + QStringLiteral("\n  expected: ") + names.join(QStringLiteral(" | "))));
        balloons.closeAll();
        client.destroyWindow(other);
    }

    // The typed-question panel is named. Tab keeps the focus on its field, its one
    // stop, which says so to a screen reader and shows it (its caret).
    void theTypedQuestionPanelIsNamed()
    {
        TellPanel tell(TimerSource::system());
        tell.show();
        KeyPanel *panel = tell.panel();
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCOMPARE(accessibleName(panel), QStringLiteral("Tell Brindlark"));
        QLineEdit *field = tell.view()->field();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
        QTest::keyClick(panel->windowHandle(), Qt::Key_Tab);
        // A window manager still settling the panel's activation can leave the
        // window without the focus for a moment: the field is where it comes back.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(field);
        QVERIFY(face && !face->text(QAccessible::Name).isEmpty());
        QVERIFY(face->state().focusable && face->state().focused);
        field->clearFocus();
        const QImage without = field->grab().toImage();
        field->setFocus(Qt::TabFocusReason);
        QVERIFY(field->grab().toImage() != without);
        tell.close();
    }
};

QTEST_MAIN(TestBalloonKeyboardX11)
#include "tst_balloonkeyboard_x11.moc"
