// An answer's window opened by keyboard from the program's own windows, History's
// "Open in a window" and a recent answer in the menu window, with the Orca screen
// reader on the desktop: the user is in Brindlark, not in another application, so the
// window takes the keyboard and Orca reads it. Keys come through XTest, so Qt's
// accessibility bridge holds them back and hands on copies without their time, as it
// does for every user of a screen reader.
#include "../balloon/ModelWithBalloons.h"
#include "OrcaLog.h"
#include "X11TestClient.h"

#include "balloon/BalloonController.h"
#include "balloon/ui/BalloonWindow.h"
#include "balloon/ui/BalloonWiring.h"
#include "library/LibraryWindowController.h"
#include "menubar/ui/MenuView.h"
#include "menubar/ui/MenuWindow.h"
#include "menubar/ui/RecentRow.h"

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <X11/keysym.h>

namespace {

// Each test hands an AppModel one finished card, puts Qt's focus on the control that opens it, and
// types the key through the X server. Success is then checked in three steps, each resting on the
// one before: the controller keeps a balloon for the card, the server's input focus lies within
// that balloon's window, and Orca speaks the follow-up prompt. The Orca log and the X client
// belong to the test object and serve every run, so a mark taken just before the key separates one
// run's speech from earlier speech.
Card answeredCard(const QString &snippet, const QString &answer)
{
    Card card;
    card.id = QUuid::createUuid();
    card.snippet = snippet;
    card.source.appName = QStringLiteral("Reader");
    Turn turn;
    turn.id = QUuid::createUuid();
    turn.answer = answer;
    turn.state = TurnState::Done;
    card.turns = {turn};
    card.topics = QStringList{QStringLiteral("Optics")};
    return card;
}

} // namespace

class TestOpenInWindow : public QObject
{
    Q_OBJECT

    OrcaLog m_orca;
    X11TestClient m_x;

    // The card's window has the keyboard, by the server's word.
    bool hasKeyboard(BalloonWindow *window)
    {
        // A null window gives false before winId() is reached. The server is asked, not Qt,
        // because Qt's own idea of the active window would not prove where key presses go.
        return window && m_x.isWithin(m_x.inputFocus(), xcb_window_t(window->winId()));
    }

    QString keyboardText(BalloonWindow *window)
    {
        // Both ids are in hexadecimal so they can be compared by eye; a null window shows as 0x0.
        return QStringLiteral("focus on 0x%1, the card's window is 0x%2")
            .arg(m_x.inputFocus(), 0, 16)
            .arg(window ? quintptr(window->winId()) : 0, 0, 16);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failed check in initTestCase makes Qt Test skip the test functions, so a wrong
        // platform or a missing Orca is reported once, with its reason.
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "runs in tests/support/desktop-session.sh");
        QVERIFY2(m_orca.isRunning(), qPrintable(m_orca.whyNotRunning()));
        QVERIFY(m_x.ok());
    }

    void fromHistoryBySpace()
    {
        // The order of these locals matters: they are destroyed in reverse, so the model goes
        // before the balloons connected to it, and the rig, whose timers and clock the balloons
        // were given, goes last.
        AnswerRig rig(QString(), false);
        Balloons balloons(rig.f.timers, rig.f.clock);
        const std::unique_ptr<AppModel> model = modelWithBalloons(rig, balloons);
        connectBalloons(balloons, *model, rig.f.windows, nullptr);
        const Card card = answeredCard(QStringLiteral("Why is the sky blue"),
                                       QStringLiteral("Air scatters blue light more than red."));
        model->store().setCards({card});
        model->memory().rebuild({card});

        LibraryWindowController library;
        library.attach(*model, nullptr);
        library.show(card.id);
        QVERIFY(library.window());
        library.window()->activateWindow();
        // QApplication::focusWidget() reports the focus of the active window, so the wait at the
        // button below could not succeed before this window is active.
        QVERIFY(QTest::qWaitForWindowActive(library.window()));
        QPushButton *open = nullptr;
        // The button is found by its text, and hidden ones with the same text are passed over. If
        // several match, the last one found is used.
        for (QPushButton *button : library.window()->findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Open in a window") && button->isVisible())
                open = button;
        QVERIFY(open);
        open->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(open));
        // Taken before the key is sent, so that speech caused by the opening window cannot fall
        // before the mark.
        const qint64 mark = m_orca.mark();

        m_x.type({}, XK_space);
        // The key travels through the server and the bridge, so the balloon appears some time
        // later. This wait also guards the next line, which dereferences kept(): on failure the
        // macro returns from the test.
        QTRY_VERIFY(balloons.controller()->kept(card.id));
        // The pointer form of dynamic_cast yields null for another kind of surface, which the next
        // check reports; a reference cast would throw.
        auto *window = dynamic_cast<BalloonWindow *>(&balloons.controller()->kept(card.id)->surface());
        QVERIFY(window);
        QTRY_VERIFY2_WITH_TIMEOUT(hasKeyboard(window), qPrintable(keyboardText(window)), 10000);
        const QString said = m_orca.waitForSpoken(mark, QRegularExpression(QStringLiteral("Ask a follow-up")));
        // A null string, not merely an empty one, marks that the words were not heard; the message
        // then lists what was spoken since the mark.
        QVERIFY2(!said.isNull(), qPrintable(m_orca.spokenSinceText(mark)));
        balloons.closeAll();
    }

    void fromTheMenuWindow_data()
    {
        // The keysym is stored as an int, a type Qt's test table already knows, and cast back when
        // typed: XK_Return is 0xff0d, so the first row holds 65293.
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(XK_Return);
        QTest::newRow("Space") << int(XK_space);
    }

    void fromTheMenuWindow()
    {
        QFETCH(int, key);
        AnswerRig rig(QString(), false);
        Balloons balloons(rig.f.timers, rig.f.clock);
        const std::unique_ptr<AppModel> model = modelWithBalloons(rig, balloons);
        connectBalloons(balloons, *model, rig.f.windows, nullptr);
        model->setAccessibilityGranted(true);
        const Card card = answeredCard(QStringLiteral("What is a prism"),
                                       QStringLiteral("A prism bends each colour by its own angle."));
        model->store().setCards({card});

        MenuWindow menu(*model, [] {}, [](const QUrl &) { return true; });
        QVERIFY(menu.open(QRect(), QPoint(900, 300)));
        QTRY_VERIFY_WITH_TIMEOUT(menu.isActiveWindow(), 10000);
        // The store holds one card, so a search by object name is enough to find its row.
        auto *row = menu.view()->findChild<RecentRow *>(QStringLiteral("recentRow"));
        QVERIFY(row);
        row->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(row));
        const qint64 mark = m_orca.mark();

        m_x.type({}, xcb_keysym_t(key));
        QTRY_VERIFY(balloons.controller()->kept(card.id));
        auto *window = dynamic_cast<BalloonWindow *>(&balloons.controller()->kept(card.id)->surface());
        QVERIFY(window);
        QTRY_VERIFY2_WITH_TIMEOUT(hasKeyboard(window), qPrintable(keyboardText(window)), 10000);
        const QString said = m_orca.waitForSpoken(mark, QRegularExpression(QStringLiteral("Ask a follow-up")));
        QVERIFY2(!said.isNull(), qPrintable(m_orca.spokenSinceText(mark)));
        balloons.closeAll();
    }
};

QTEST_MAIN(TestOpenInWindow)
#include "tst_openinwindow_x11.moc"
