// The Memory and Modes pages in the real window on a scratch desktop: what is
// changed through them survives a new controller on the same settings file, and
// how they look in light and dark.
#include "PageRows.h"
#include "ScreenshotDir.h"
#include "SettingsRig.h"

#include "menubar/Preset.h"
#include "platform/Appearance.h"
#include "settings/MemoryTab.h"
#include "settings/ModeCard.h"
#include "settings/ModesTab.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"
#include "settings/Switch.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

void click(QWidget *widget)
{
    QVERIFY(widget);
    QTRY_VERIFY(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

ModeCard *cardNamed(SettingsWindowController &controller, const QString &name)
{
    auto *page = qobject_cast<ModesTab *>(controller.view()->page());
    if (!page)
        return nullptr;
    for (ModeCard *card : page->cards())
        if (card->preset().name == name)
            return card;
    return nullptr;
}

// Opens the card's "…" menu with the mouse and clicks the item `text` in it.
void chooseFromMenu(ModeCard *card, const QString &text)
{
    QVERIFY(card);
    bool chosen = false;
    QTimer::singleShot(0, card, [card, text, &chosen] {
        QMenu *menu = card->menu();
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 10000);
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                chosen = true;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        menu->hide();
    });
    QTest::mouseClick(card->menuButton(), Qt::LeftButton);
    QTRY_VERIFY(!card->menu()->isVisible());
    QVERIFY(chosen);
}

const Preset &builtIn(const QString &id)
{
    for (const Preset &preset : Preset::builtIn())
        if (preset.id == id)
            return preset;
    qFatal("no built-in mode %s", qPrintable(id));
}

} // namespace

class TestSettingsMemoryModesX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyChangeSurvivesANewController()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.applyPreset(builtIn(QStringLiteral("balloon")), false);
        // Notes come from typed messages.
        model.updateStandingNotes({QStringLiteral("I'm studying for a chemistry exam."), QStringLiteral("Use UK spelling."),
                                   QStringLiteral("Answers in under five lines.")},
                                  {});
        auto controller = std::make_unique<SettingsWindowController>(model, rig.environment());
        SettingsWindowController &c = *controller;
        // Modes: one used, two saved, one of them deleted from its menu.
        c.show(SettingsTab::Modes);
        QVERIFY(QTest::qWaitForWindowExposed(c.window()));
        QTRY_VERIFY(cardNamed(c, QStringLiteral("Study")));
        click(cardNamed(c, QStringLiteral("Study"))->useButton());
        QCOMPARE(model.style(), AnswerStyle(AnswerStyle::Tutor));
        auto *name = findNamed<QLineEdit>(c.window(), QStringLiteral("Mode name"));
        QVERIFY(name);
        click(name);
        QTest::keyClicks(name, QStringLiteral("Gone soon"));
        QTest::keyClick(name, Qt::Key_Return);
        // A different setting, so the second mode differs from the first.
        model.setMotion(false);
        QTest::keyClicks(name, QStringLiteral("Exam week"));
        click(qobject_cast<ModesTab *>(c.view()->page())->saveButton());
        QTRY_VERIFY(cardNamed(c, QStringLiteral("Exam week")));
        QTRY_VERIFY(cardNamed(c, QStringLiteral("Gone soon")));
        chooseFromMenu(cardNamed(c, QStringLiteral("Gone soon")), QStringLiteral("Delete"));
        QTRY_VERIFY(!cardNamed(c, QStringLiteral("Gone soon")));
        QCOMPARE(model.presets().size(), 6);

        // Memory: the switch, and the second note forgotten.
        click(findNamed<QWidget>(c.window(), QStringLiteral("Memory")));
        QTRY_VERIFY(qobject_cast<MemoryTab *>(c.view()->page()));
        auto *page = qobject_cast<MemoryTab *>(c.view()->page());
        click(findNamed<Switch>(c.window(), QStringLiteral("Connect new answers to what I selected before")));
        QVERIFY(!model.useMemory());
        QPushButton *forget = nullptr;
        for (QPushButton *button : page->notesGroup()->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Forget") && button->accessibleDescription() == "Use UK spelling.")
                forget = button;
        click(forget);
        QCOMPARE(model.standingNotes(), (QStringList{"I'm studying for a chemistry exam.", "Answers in under five lines."}));

        // A new controller on the same file reads it all back.
        controller.reset();
        rig.f.model.reset();
        UserDefaults again(rig.f.settingsPath(), rig.f.arguments);
        AppModel reread(rig.f.services({.defaults = &again}));
        QVERIFY(!reread.useMemory());
        QCOMPARE(reread.standingNotes(), (QStringList{"I'm studying for a chemistry exam.", "Answers in under five lines."}));
        QCOMPARE(reread.presets().size(), 6);
        const Preset saved = reread.presets().last();
        QCOMPARE(saved.name, QStringLiteral("Exam week"));
        QCOMPARE(saved.symbol, QStringLiteral("slider.horizontal.3"));
        Preset::Values expected = builtIn(QStringLiteral("study")).values;
        expected.motion = false;
        QCOMPARE(saved.values, expected);
        // Memory went off after the save: no mode matches.
        QVERIFY(!reread.matchingPreset());
        for (const Preset &preset : reread.presets())
            QVERIFY(preset.name != QLatin1String("Gone soon"));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("dark");
        for (const char *tab : {"memory", "modes"}) {
            QTest::addRow("%s light", tab) << QString::fromLatin1(tab) << false;
            QTest::addRow("%s dark", tab) << QString::fromLatin1(tab) << true;
        }
    }

    void screenshots()
    {
        QFETCH(QString, tab);
        QFETCH(bool, dark);
        Appearance::shared().force(dark);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.setStandingNotes({QStringLiteral("I'm solving practice problems. Give me the solution in Python with "
                                               "comments, and name the complexity of each solution."),
                                QStringLiteral("Use UK spelling.")});
        QList<Card> cards;
        for (int i = 0; i < 1234; ++i) {
            Card card = Card::make(QStringLiteral("Selection %1").arg(i),
                                   CardSource{QStringLiteral("Firefox"), std::nullopt, CardSource::Kind::Selection},
                                   rig.f.clock);
            Turn turn = Turn::make(BrindMode::Explain, false, rig.f.clock);
            turn.answer = QStringLiteral("An answer.");
            turn.state = TurnState::Done;
            card.turns << turn;
            if (i >= 40)
                card.topics = QStringList{QStringLiteral("Topic %1").arg(i % 23)};
            cards << card;
        }
        model.store().setCards(cards);
        model.memory().rebuild(cards);
        QList<Preset> presets = model.presets();
        presets[2].values.depth = QStringLiteral("deep");
        Preset own = presets[0];
        own.id = QStringLiteral("OWN");
        own.name = QStringLiteral("Evening reading with tea");
        own.symbol = QStringLiteral("slider.horizontal.3");
        own.blurb.clear();
        own.values.style = AnswerStyle::Dyslexia;
        own.values.motion = false;
        presets << own;
        model.setPresets(presets);
        model.applyPreset(builtIn(QStringLiteral("balloon")), false);

        SettingsWindowController controller(model, rig.environment());
        controller.show(SettingsTab::fromRawValue(tab));
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        QTest::qWait(100);
        const QString name =
            QStringLiteral("settings-%1-%2").arg(tab, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        QVERIFY(!saveScreenshot(controller.window(), name).isEmpty());
        QVERIFY(!saveScreenshot(controller.view()->scrollArea()->widget(), name + QStringLiteral("-page")).isEmpty());
        Appearance::shared().force(std::nullopt);
    }
};

QTEST_MAIN(TestSettingsMemoryModesX11)
#include "tst_settingsmemorymodes_x11.moc"
