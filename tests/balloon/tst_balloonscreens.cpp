// Pictures of the balloon in its main states, light and dark, saved in the build
// folder (screenshots/) for a person to look at. The checks only make sure each
// picture shows a balloon of a sensible size.
#include "BalloonRig.h"

#include "balloon/BalloonGeometry.h"
#include "platform/Appearance.h"

#include <QDir>
#include <QtTest>

// Each test fills a fresh rig with cards and passes one to a shared helper, which renders it light
// and then dark and returns the size of the last view. Heights measured during layout come back
// through a callback on the state, and the helper resizes the view to them by hand, because no
// panel does so here. The appearance it forces is shared by the whole process, so it is released
// before the helper returns. The tests therefore judge the dark pass alone.
class TestBalloonScreens : public QObject
{
    Q_OBJECT

private:
    // Sizes the view as its panel would, and saves it on a plain backdrop.
    static QSize shoot(BalloonRig &rig, const Card &card, const QString &name, bool bar = false,
                       const std::function<void(BalloonView &)> &prepare = {})
    {
        QSize size;
        for (const bool dark : {false, true}) {
            Appearance::shared().force(dark);
            BalloonState state(card.id);
            // Used as it stands if no measurement arrives before the first resize. The callback
            // writes to it by reference, so a later measurement replaces an earlier one.
            double height = BalloonGeometry::firstHeight;
            state.onMeasure = [&](double chrome, double content) {
                height = BalloonGeometry::heightFor(chrome, content);
            };
            auto view = rig.view(state);
            QCoreApplication::processEvents();
            // Two rounds: laying out at the final width can wrap the text differently and report a
            // new height, which the second resize applies.
            view->resize(int(BalloonGeometry::width), int(height));
            QCoreApplication::processEvents();
            view->resize(int(BalloonGeometry::width), int(height));
            if (prepare)
                prepare(*view);
            // Switched only after the whole balloon has been laid out. The height is then the
            // fixed bar height, so whatever was measured no longer counts.
            if (bar) {
                state.setBar(true);
                QCoreApplication::processEvents();
                view->resize(int(BalloonGeometry::width), int(BalloonGeometry::barHeight));
            }
            QCoreApplication::processEvents();

            // On a backdrop, without the window's own background, so the rounded corners show.
            QPixmap picture(view->size() + QSize(48, 48));
            // A new pixmap holds undefined pixels until it is filled. The 48 extra pixels leave a
            // 24 pixel margin on each side: a 400 × 300 view gives a 448 × 348 picture, drawn from
            // (24, 24).
            picture.fill(dark ? QColor(0x3a, 0x3d, 0x44) : QColor(0xd8, 0xdc, 0xe2));
            view->render(&picture, QPoint(24, 24), QRegion(), QWidget::DrawChildren);
            const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
            QDir().mkpath(folder);
            // For example balloon-bar-dark.png. Names repeat from run to run, so new pictures
            // replace the old ones.
            const QString file = folder + QStringLiteral("/balloon-%1-%2.png").arg(name, dark ? "dark" : "light");
            // A failed save only warns; the test can still pass without its picture.
            if (!picture.save(file))
                qWarning("could not save %s", qPrintable(file));
            size = view->size();
        }
        // Without this the dark appearance of the last pass would stay forced for whatever runs
        // next.
        Appearance::shared().force(std::nullopt);
        return size;
    }

private Q_SLOTS:
    void streaming()
    {
        BalloonRig rig;
        // The text breaks off in mid-sentence, as a half-arrived answer does.
        Turn turn = BalloonRig::turn(TurnState::Streaming,
                                     QStringLiteral("A **hash map** turns each key into a number and uses it to pick a "
                                                    "bucket. Collisions go into a short list, and a good hash"));
        const Card card = rig.addCard(QStringLiteral("Why do hash maps need a good hash function? Collisions slow "
                                                     "every lookup down to a walk through a list."),
                                      {turn});
        const QSize size = shoot(rig, card, QStringLiteral("streaming"));
        QVERIFY(size.height() >= BalloonGeometry::minHeight);
    }

    void waiting()
    {
        BalloonRig rig;
        const Card card = rig.addCard(QStringLiteral("Eventual consistency"), {BalloonRig::turn(TurnState::Waiting)});
        QVERIFY(shoot(rig, card, QStringLiteral("waiting")).height() >= BalloonGeometry::minHeight);
    }

    void finishedWithCodeAndCallout()
    {
        BalloonRig rig;
        const QString answer = QStringLiteral(
            "A **hash map** keeps each value in a bucket chosen by `hash(key) % n`.\n\n"
            "```python\ndef lookup(table, key):\n    bucket = table[hash(key) % len(table)]\n"
            "    return bucket.get(key)\n```\n\n"
            "**Remember:** resize the table before it fills, or lookups slow down.");
        Turn first = BalloonRig::turn(TurnState::Done, answer);
        Turn followUp = BalloonRig::turn(TurnState::Done, QStringLiteral("Usually about **0.75**: past that, "
                                                                          "collisions grow quickly."),
                                         QStringLiteral("What load factor is usual?"));
        const Card card = rig.addCard(QStringLiteral("hash map lookup"), {first, followUp},
                                      CardSource::Kind::Selection, QStringList{QStringLiteral("Data structures")});
        // Shares its label with the card above, so the memory has a second card on the same
        // subject.
        rig.addCard(QStringLiteral("How does a B-tree stay balanced?"),
                    {BalloonRig::turn(TurnState::Done, QStringLiteral("By splitting."))}, CardSource::Kind::Selection,
                    QStringList{QStringLiteral("Data structures")});
        // Works from the cards in the store at this moment, so it follows both additions and
        // precedes the pictures.
        rig.memory.rebuild(rig.store.cards());
        const QSize size = shoot(rig, card, QStringLiteral("finished"));
        // Capped: the answer area scrolls past 330.
        QVERIFY(size.height() > 330);
        // With the check above, heights from 331 to 486 pass.
        QVERIFY(size.height() <= 34 + 2 + 330 + 120);
    }

    void failed()
    {
        BalloonRig rig;
        Turn turn = BalloonRig::turn(TurnState::Failed);
        // Set before the card is built: the braces below copy the turn, so a later change would
        // not reach the card.
        turn.error = QStringLiteral("The answer service could not be reached. Check the network and try again.");
        const Card card = rig.addCard(QStringLiteral("photosynthesis"), {turn});
        QVERIFY(shoot(rig, card, QStringLiteral("failed")).height() >= BalloonGeometry::minHeight);
    }

    void bar()
    {
        BalloonRig rig;
        // The line break checks that a text of two lines still fits the fixed bar height.
        const Card card = rig.addCard(QStringLiteral("The mitochondria is the powerhouse\nof the cell"),
                                      {BalloonRig::turn(TurnState::Done, QStringLiteral("It makes most of the cell's ATP."))});
        // An exact match is a real check: a widget's minimum size limits resize(), so contents
        // that need more room would leave the view taller than the bar.
        QCOMPARE(shoot(rig, card, QStringLiteral("bar"), true).height(), int(BalloonGeometry::barHeight));
    }
};

QTEST_MAIN(TestBalloonScreens)
#include "tst_balloonscreens.moc"
