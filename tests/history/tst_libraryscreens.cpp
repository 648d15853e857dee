// Pictures of the history window, light and dark, saved in the build folder
// (screenshots/) for a person to look at. The checks only make sure each picture
// shows a window of the right size.
#include "LibraryRig.h"

#include "library/GraphView.h"

#include <QDir>
#include <QtTest>

namespace {

// A small history as someone might have after a few days.
QList<Card> sampleHistory(const LibraryRig &rig)
{
    // The offset counts seconds from the rig's present time, negative for the past: -3 * 86400 is
    // three days ago, -600 is ten minutes ago.
    struct Sample
    {
        const char *snippet;
        const char *answer;
        QStringList topics;
        qint64 offset;
    };
    // The samples run from oldest to newest, and the unfiled card at -300 follows the last one at
    // -600. Keep that order when adding one, because list() selects card 0 by position.
    const QList<Sample> samples{
        {"Photosynthesis converts light energy into chemical energy stored in glucose.",
         "**Photosynthesis** is how plants turn light into sugar:\n\n1. Chlorophyll absorbs photons.\n2. Water is split, "
         "releasing oxygen.\n3. The Calvin cycle fixes carbon dioxide into glucose.",
         {"Photosynthesis", "Biology"}, -3 * 86400},
        {"The mitochondrion is the powerhouse of the cell.",
         "Mitochondria make **ATP** by oxidising sugars and fats.", {"Biology", "Cells"}, -2 * 86400},
        {"A hash map turns each key into a number and uses it to pick a bucket.",
         "Collisions go into a short list; a good hash keeps the lists short.", {"Data structures", "Hashing"},
         -86400},
        {"Eventual consistency", "Replicas may disagree for a while but converge when writes stop.",
         {"Distributed systems"}, -7200},
        {"Chlorophyll absorbs mostly blue and red light, reflecting green.",
         "That is why leaves look green: the green part of sunlight bounces back.", {"Photosynthesis", "Light"}, -3600},
        {"Binary search halves the range on every step.", "It needs a sorted list and takes log₂ n steps.",
         {"Algorithms", "Data structures"}, -600},
    };
    QList<Card> cards;
    for (const Sample &sample : samples) {
        // The literals are plain char strings holding UTF-8, such as the small 2 in log₂, so they
        // are decoded explicitly.
        Card card = rig.card(QString::fromUtf8(sample.snippet), sample.topics, sample.offset);
        card.turns.first().answer = QString::fromUtf8(sample.answer);
        card.source.appName = QStringLiteral("Firefox");
        cards << card;
    }
    // One unfiled answer, so the banner shows.
    Card unfiled = rig.card(QStringLiteral("The speed of light in vacuum is 299,792,458 m/s."), std::nullopt, -300);
    cards << unfiled;
    return cards;
}

} // namespace

// Each picture test builds a fresh rig, sets cards, tab or selection on it, and leaves the
// showing, sizing and saving to shoot().
class TestLibraryScreens : public QObject
{
    Q_OBJECT

private:
    // The order matters: the colours are forced before the window is shown, the size is set before
    // prepare runs, and the picture is taken after events and a refresh have brought the widgets
    // up to date.
    static void shoot(LibraryRig &rig, const QString &name, bool dark,
                      const std::function<void()> &prepare = {})
    {
        Appearance::shared().force(dark);
        rig.controller->show();
        QWidget *window = rig.window();
        window->resize(1000, 660);
        if (prepare)
            prepare();
        // Handling one round of events can queue another, for example a layout that asks for a
        // repaint, hence several rounds.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // Refreshes by hand so that the picture does not depend on when a queued refresh would
        // run.
        rig.view()->refreshNow();
        QCoreApplication::processEvents();
        const QPixmap picture = window->grab();
        // The size is compared without the screen's scale: at a ratio of 2 the picture has 2000 ×
        // 1320 pixels and still counts as 1000 × 660.
        QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(1000, 660));
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        // The name and the theme make up the file name, so list in dark gives
        // history-list-dark.png and a new run replaces the old picture.
        const QString file = folder + QStringLiteral("/history-%1-%2.png").arg(name, dark ? "dark" : "light");
        QVERIFY2(picture.save(file), qPrintable(file));
    }

private Q_SLOTS:
    // Qt Test calls this after each test function, also a failed one, so a forced theme does not
    // outlive its test.
    void cleanup() { Appearance::shared().force(std::nullopt); }

    void list()
    {
        for (const bool dark : {false, true}) {
            LibraryRig rig;
            rig.setCards(sampleHistory(rig));
            rig.state().setSelection(rig.model->store().cards().at(0).id);
            shoot(rig, QStringLiteral("list"), dark);
        }
    }

    void map()
    {
        for (const bool dark : {false, true}) {
            LibraryRig rig;
            rig.setCards(sampleHistory(rig));
            rig.state().setTab(LibraryState::Tab::Map);
            shoot(rig, QStringLiteral("map"), dark);
        }
    }

    void mapHover()
    {
        LibraryRig rig;
        rig.setCards(sampleHistory(rig));
        rig.state().setTab(LibraryState::Tab::Map);
        // Runs inside shoot() once the window has its final size. The events handled first let the
        // map get laid out; without nodes the loop would find no card to hover.
        shoot(rig, QStringLiteral("map-hover"), false, [&rig] {
            QCoreApplication::processEvents();
            GraphView *graph = rig.view()->graph();
            for (const GraphLayout::Node &node : graph->layoutShown().nodes)
                if (node.isCard()) {
                    graph->enterNode(node.id);
                    break;
                }
            // A hovered card puts its text in the caption, so an empty caption would mean the
            // picture shows no hover.
            QVERIFY(!graph->caption().isEmpty());
        });
    }

    void empty()
    {
        LibraryRig rig;
        shoot(rig, QStringLiteral("empty"), true);
    }

    void rightToLeft()
    {
        // The rig is given Arabic as its language, so the whole window is mirrored, while the
        // sample cards stay English and give a mix of both directions.
        LibraryRig rig({QStringLiteral("ar")});
        QList<Card> cards = sampleHistory(rig);
        Card arabic = rig.card(QStringLiteral("التمثيل الضوئي يحول طاقة الضوء إلى طاقة كيميائية."),
                               QStringList{QStringLiteral("Photosynthesis")}, -60);
        arabic.turns.first().answer = QStringLiteral("النباتات تصنع السكر من الضوء والماء وثاني أكسيد الكربون.");
        cards << arabic;
        rig.setCards(cards);
        // The id was fixed when the card was made, so it still finds the copy that went into the
        // store.
        rig.state().setSelection(arabic.id);
        shoot(rig, QStringLiteral("rtl"), false);
    }
};

QTEST_MAIN(TestLibraryScreens)
#include "tst_libraryscreens.moc"
