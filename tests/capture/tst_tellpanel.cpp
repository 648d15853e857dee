/*
 * Exercises TellPanel through its public calls and real key events, with time supplied by a fake
 * clock so that timed behaviour runs without waiting. Each test that needs a panel builds its own
 * Fixture, whose onAsk handler records the submitted text in a list. Typing, closing and focus are
 * checked through the view's field, while note wording and placement are checked by calling static
 * functions with data rows. Panels that were replaced are followed with QPointer, because they may
 * be destroyed only once the event loop runs. One test starts this same executable again to get a
 * different language environment.
 */
#include "FakeClock.h"
#include "FakeTimerSource.h"
#include "capture/ui/KeyPanel.h"
#include "capture/ui/TellPanel.h"
#include "capture/ui/TellView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

namespace {

// The second rectangle is the one placement is measured from. Here it starts 32 pixels lower than
// the first, so using the full screen by mistake would shift the expected y.
const ScreenArea mainScreen{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)};
// Lies to the right of the main screen with a negative top, which catches arithmetic that assumes
// coordinates start at zero. Its available height is 40 pixels less than its full height.
const ScreenArea secondScreen{QRect(1920, -200, 1280, 1024), QRect(1920, -200, 1280, 984)};

const QString example = QStringLiteral(
    "For example: \"I'm solving practice problems. Give me the solution in Python with comments.\" "
    "It is kept until you say otherwise.");

} // namespace

class TestTellPanel : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Members are initialised in declaration order: timers is built from clock and tell from
        // timers, so these three must stay in this order.
        FakeClock clock;
        FakeTimerSource timers{clock};
        TellPanel tell{timers};
        QStringList asked;

        Fixture()
        {
            // The handler captures this, so a Fixture must stay where it was built; in a copy it
            // would still write to the first object's list.
            tell.onAsk = [this](const QString &text) { asked << text; };
        }
        // Looked up on each call, since reopening brings a new panel with a fresh, empty field.
        QLineEdit *field() const { return tell.view()->field(); }
    };

private Q_SLOTS:
    void submit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("asked");

        QTest::newRow("text") << QStringLiteral("what is a monad?") << QStringList{"what is a monad?"};
        QTest::newRow("spaces around are trimmed")
            << QStringLiteral("  \t I'm studying for the bar exam  ") << QStringList{"I'm studying for the bar exam"};
        QTest::newRow("Unicode spaces are trimmed too")
            << QStringLiteral("\u3000\u00A0why?\u2003") << QStringList{"why?"};
        // An empty list means onAsk must not run at all; submit() still expects Return to close
        // the panel for this row.
        QTest::newRow("only spaces asks nothing") << QStringLiteral("   \t ") << QStringList{};
        QTest::newRow("nothing asks nothing") << QString() << QStringList{};
    }

    void submit()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, asked);

        Fixture f;
        f.tell.show();
        QVERIFY(f.tell.isOpen());
        f.field()->setText(typed);
        bool closedBeforeAsking = false;
        // Replaces the fixture's handler to sample isOpen() at the moment of asking; checking
        // after the key press could not tell which came first.
        f.tell.onAsk = [&](const QString &text) {
            closedBeforeAsking = !f.tell.isOpen();
            f.asked << text;
        };
        QTest::keyClick(f.field(), Qt::Key_Return);

        QVERIFY(!f.tell.isOpen());
        QCOMPARE(f.asked, asked);
        // With nothing asked the handler never runs and the flag keeps its initial false, so the
        // order is checked only for rows that ask.
        if (!asked.isEmpty())
            QVERIFY(closedBeforeAsking);
    }

    void escapeClosesWithoutAsking()
    {
        Fixture f;
        f.tell.show();
        f.field()->setText(QStringLiteral("half a question"));
        QTest::keyClick(f.field(), Qt::Key_Escape);
        QVERIFY(!f.tell.isOpen());
        QVERIFY(f.asked.isEmpty());
    }

    void toggleClosesAnOpenPanelAndOpensAFreshOne()
    {
        Fixture f;
        f.tell.toggle();
        QVERIFY(f.tell.isOpen());
        // QPointer turns null when the panel is destroyed, so the checks below hold whether the
        // old panel is already gone or merely hidden.
        QPointer<KeyPanel> first = f.tell.panel();
        f.field()->setText(QStringLiteral("draft"));

        f.tell.toggle();
        QVERIFY(!f.tell.isOpen());
        QVERIFY(!first || !first->isVisible());

        f.tell.toggle();
        QVERIFY(f.tell.isOpen());
        QVERIFY(f.tell.panel() != first);
        QVERIFY(f.field()->text().isEmpty());
        // Retries while events are processed, which gives a deferred deletion the chance to
        // happen.
        QTRY_VERIFY(first.isNull());
    }

    void showingAgainReplacesThePanel()
    {
        Fixture f;
        f.tell.show();
        QPointer<KeyPanel> first = f.tell.panel();
        f.tell.show();
        QVERIFY(f.tell.panel() != first);
        QVERIFY(!first || !first->isVisible());
        QTRY_VERIFY(first.isNull());
        // Searches the whole application rather than asking tell, so a replaced panel left visible
        // would be counted too.
        const QList<KeyPanel *> open = [] {
            QList<KeyPanel *> panels;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<KeyPanel *>(w); p && p->isVisible())
                    panels << p;
            return panels;
        }();
        QCOMPARE(open.size(), 1);
    }

    void closesWhenItStopsBeingActive()
    {
        Fixture f;
        QWidget other;
        other.show();
        f.tell.show();
        // The panel must have become active first, otherwise activating the other window would
        // take nothing away from it.
        QVERIFY(QTest::qWaitForWindowActive(f.tell.panel()));
        QVERIFY(f.field()->hasFocus());

        other.activateWindow();
        QTRY_VERIFY(!f.tell.isOpen());
        QVERIFY(f.asked.isEmpty());
    }

    void theFieldIsFocusedAgainByTheLaterAttempt()
    {
        Fixture f;
        f.tell.show();
        QVERIFY(QTest::qWaitForWindowActive(f.tell.panel()));
        // Undoes the focus gained on opening, so that regaining it can only come from the timer
        // advanced below.
        f.field()->clearFocus();
        QVERIFY(!f.field()->hasFocus());
        f.timers.advance(TellPanel::secondFocusAttemptMs);
        QVERIFY(f.field()->hasFocus());
    }

    void notesLine_data()
    {
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QString>("line");
        QTest::newRow("no notes: the example") << QStringList{} << example;
        QTest::newRow("one note") << QStringList{"I study law"} << QStringLiteral("Noted so far: I study law");
        QTest::newRow("notes joined with a middle dot")
            << QStringList{"I study law", "answer in German", "be brief"}
            << QStringLiteral("Noted so far: I study law \u00B7 answer in German \u00B7 be brief");
    }

    void notesLine()
    {
        QFETCH(QStringList, notes);
        QFETCH(QString, line);
        QCOMPARE(TellView::notesLine(notes), line);
    }

    void theNotesLineFollowsTheNotesAndKeepsToTwoLines()
    {
        Fixture f;
        f.tell.show();
        QLabel *label = f.tell.view()->notesLabel();
        QCOMPARE(label->text().count(u'\n'), 1); // the example wraps once
        // Turning the line break back into a space must give the full sentence, which shows that
        // wrapping dropped no text.
        QCOMPARE(QString(label->text()).replace(u'\n', u' '), example);

        f.tell.setStandingNotes({QStringLiteral("short note")});
        QCOMPARE(label->text(), QStringLiteral("Noted so far: short note"));

        QStringList many;
        // Forty notes are far more than two lines can hold, which forces the text to be cut with
        // an ellipsis.
        for (int i = 0; i < 40; ++i)
            many << QStringLiteral("note number %1").arg(i);
        f.tell.setStandingNotes(many);
        const QStringList lines = label->text().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(u'\u2026'));
        // Measured with the label's own font, so the limit holds whatever font the machine
        // supplies.
        const QFontMetrics metrics(label->font());
        for (const QString &line : lines)
            QVERIFY(metrics.horizontalAdvance(line) <= TellView::width - 2 * TellView::padding);

        // A panel opened later starts with the notes as they are.
        f.tell.close();
        // Set while no panel is open, so the text has to be kept by tell and not only by a label.
        f.tell.setStandingNotes({QStringLiteral("later")});
        f.tell.show();
        QCOMPARE(f.tell.view()->notesLabel()->text(), QStringLiteral("Noted so far: later"));
    }

    void placement_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QList<ScreenArea>>("screens");
        QTest::addColumn<QPoint>("topLeft");

        const QSize size(520, 90);
        const QList<ScreenArea> two{mainScreen, secondScreen};
        // Centred; the lower edge 30% of the available height below its top.
        QTest::newRow("main screen") << QPoint(100, 900) << two
                                     << QPoint(960 - 260, 32 + qRound(0.3 * 1048) - size.height());
        // Worked through: x is 1920 + 640 - 260 = 2300; 0.3 * 984 = 295.2 rounds to 295, so y is
        // -200 + 295 - 90 = 5.
        QTest::newRow("second screen") << QPoint(2000, 500) << two
                                       << QPoint(1920 + 640 - 260, -200 + qRound(0.3 * 984) - size.height());
        QTest::newRow("on no screen: the main screen")
            << QPoint(-500, -500) << two << QPoint(960 - 260, 32 + qRound(0.3 * 1048) - size.height());
        QTest::newRow("no screens: a 1440 x 900 area at the origin")
            << QPoint(10, 10) << QList<ScreenArea>{} << QPoint(720 - 260, 270 - size.height());
    }

    void placement()
    {
        QFETCH(QPoint, pointer);
        QFETCH(QList<ScreenArea>, screens);
        QFETCH(QPoint, topLeft);
        // The size must match the one in placement_data(), from which the expected corners were
        // computed.
        QCOMPARE(TellPanel::placement(QSize(520, 90), pointer, screens), topLeft);
    }

    void theWindowIs520Wide()
    {
        Fixture f;
        f.tell.show();
        QCOMPARE(f.tell.panel()->width(), 520);
        QCOMPARE(f.field()->placeholderText(), QStringLiteral("Ask, or tell Brindlark what you're working on\u2026"));
    }

    // Run again in a child whose preferred language is written right to left.
    void aRightToLeftLanguageMirrorsTheRow()
    {
        // Tells the child from the parent; without this branch and its return, each child would
        // start another.
        if (qEnvironmentVariableIsSet("BRINDLARK_RTL_CHILD")) {
            Fixture f;
            f.tell.show();
            QCOMPARE(f.tell.panel()->layoutDirection(), Qt::RightToLeft);
            // The badge is on the right, the field to its left.
            QVERIFY(f.field()->geometry().right() < TellView::width - TellView::padding - 30);
            return;
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BRINDLARK_RTL_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("ar"));
        child.setProcessEnvironment(env);
        // Naming the test function limits the child to this one test, and the offscreen platform
        // spares it a display.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                     QStringLiteral("aRightToLeftLanguageMirrorsTheRow")});
        QVERIFY(child.waitForFinished(30000));
        // A Qt Test program exits with zero only when nothing failed; the child's output is shown
        // as the failure message.
        QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());

        // Only the child's environment was altered, so this half relies on the run itself having a
        // left-to-right language.
        Fixture f;
        f.tell.show();
        QCOMPARE(f.tell.panel()->layoutDirection(), Qt::LeftToRight);
    }
};

QTEST_MAIN(TestTellPanel)
#include "tst_tellpanel.moc"
