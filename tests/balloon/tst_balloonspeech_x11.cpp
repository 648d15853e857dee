// What the Orca screen reader says of a balloon while another application keeps the
// keyboard: every answer as it ends (the first, a follow-up, another pass, a failure),
// read as text without its Markdown marks. The balloon still never takes the keyboard.
// Answers come from the controller's scripted engine; what Orca said, from its log.
#include "BalloonOnDesktop.h"
#include "ModelWithBalloons.h"
#include "OrcaLog.h"

#include "balloon/BalloonController.h"
#include "balloon/ui/BalloonWiring.h"

#include <QRegularExpression>
#include <QtTest>

using namespace BalloonOnDesktop;

namespace {
// Another X11 client is given the keyboard, a balloon is opened beside it with scripted answers,
// and the screen reader's log is searched for the text it should have spoken. Each data row picks
// what follows a fixed first answer and the words expected last. A mark in the log is taken before
// each question, so a match has to come from speech after it. The focus is checked before the
// balloon opens and again at the end, since speech must not cost the other application its
// keyboard.
enum class Then { Nothing, FollowUp, Simpler, Failure };
} // namespace

class TestBalloonSpeechX11 : public QObject
{
    Q_OBJECT

    OrcaLog m_orca;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "runs in tests/support/desktop-session.sh");
        // A failure here keeps QtTest from running the rows at all, so a screen reader that did
        // not start is reported once with its own reason.
        QVERIFY2(m_orca.isRunning(), qPrintable(m_orca.whyNotRunning()));
    }

    void everyAnswerIsHeard_data()
    {
        QTest::addColumn<Then>("then");
        QTest::addColumn<QString>("heard");
        QTest::newRow("first answer") << Then::Nothing << QStringLiteral("Closures keep their scope.");
        QTest::newRow("follow-up") << Then::FollowUp << QStringLiteral("Yes, on every call.");
        QTest::newRow("simpler") << Then::Simpler << QStringLiteral("A closure remembers where it was made.");
        QTest::newRow("failure") << Then::Failure << QStringLiteral("The service is busy. Try again.");
    }

    void everyAnswerIsHeard()
    {
        QFETCH(Then, then);
        QFETCH(QString, heard);
        X11TestClient client;
        QVERIFY(client.ok());
        const xcb_window_t other = openOtherApplication(client);
        QVERIFY2(client.isWithin(client.inputFocus(), other), "the other application never got the keyboard");

        AnswerRig rig(QString(), false);
        rig.book->scripts << ScriptedEngine::Script{ScriptedEngine::text(QStringLiteral("Closures keep ")),
                                                    ScriptedEngine::text(QStringLiteral("their **scope**.")),
                                                    ScriptedEngine::finish()};
        // Scripts are queued in the order the engine is to play them. A failure carries the
        // expected sentence as its error, so the same search serves all four rows. In the
        // first-answer row nothing asks a second time.
        if (then == Then::Failure)
            rig.book->scripts << ScriptedEngine::Script{ScriptedEngine::fail(heard)};
        else
            rig.book->scripts << ScriptedEngine::Script{ScriptedEngine::text(heard), ScriptedEngine::finish()};
        Balloons balloons(rig.f.timers, rig.f.clock);
        const std::unique_ptr<AppModel> model = modelWithBalloons(rig, balloons);
        connectBalloons(balloons, *model, rig.f.windows, nullptr);

        qint64 mark = m_orca.mark();
        model->ask(QStringLiteral("closures"), AnswerRig::selection(), BrindMode::Explain, QRectF(200, 200, 90, 14));
        QTRY_VERIFY(balloons.hasCurrent());
        BalloonWindow *window = windowOf(balloons.controller()->current());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QUuid cardID = balloons.currentView()->state().cardID();
        // Scripted time moves 50 ms per poll while the 10 s limit is real time. The turn count is
        // checked as well as the busy state: right after a follow-up the finished first turn alone
        // would otherwise pass for the answer.
        const auto settle = [&](qsizetype turns) {
            return QTest::qWaitFor(
                [&] {
                    AnswerRig::settle();
                    rig.f.timers.advance(50);
                    const std::optional<Card> card = model->store().card(cardID);
                    return card && card->turns.size() == turns && !card->turns.last().state.isBusy();
                },
                10000);
        };
        QVERIFY(settle(1));

        if (then != Then::Nothing) {
            QString said = m_orca.waitForSpoken(mark, QRegularExpression(QStringLiteral("Closures keep their scope")));
            QVERIFY2(!said.isNull(), qPrintable(m_orca.spokenSinceText(mark)));
            // The mark moves only once the first answer has been heard, so that late speech from
            // it is not searched as the second.
            mark = m_orca.mark();
            if (then == Then::FollowUp) {
                balloons.currentView()->footer()->field()->setText(QStringLiteral("every call?"));
                balloons.currentView()->footer()->send();
            } else {
                balloons.host().continueCard(cardID, BrindMode::Simplify, false, false);
            }
            QVERIFY(settle(2));
        }

        // Escaped because the sentences end in full stops, which would match any character in a
        // pattern.
        const QString said = m_orca.waitForSpoken(mark, QRegularExpression(QRegularExpression::escape(heard)));
        QVERIFY2(!said.isNull(), qPrintable(m_orca.spokenSinceText(mark)));
        QVERIFY2(!said.contains(QLatin1Char('*')), qPrintable(said));
        client.sync();
        QVERIFY2(client.isWithin(client.inputFocus(), other), "the balloon took the keyboard");
        QVERIFY(!window->hasKeyboardFocus());
    }
};

QTEST_MAIN(TestBalloonSpeechX11)
#include "tst_balloonspeech_x11.moc"
