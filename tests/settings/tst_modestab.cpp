// The Modes page: a card per mode with the one in use marked, "Use", the menu of
// each kind of mode (replace, put back, delete), and saving the current settings
// under a typed name.
#include "SettingsRig.h"

#include "menubar/Preset.h"
#include "settings/ModeCard.h"
#include "settings/ModesTab.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "settings/ToneLabel.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Returns a reference into the list that Preset::builtIn() hands out, so callers rely on that list
// outliving the call.
const Preset &builtIn(const QString &id)
{
    for (const Preset &preset : Preset::builtIn())
        if (preset.id == id)
            return preset;
    // qFatal() ends the process, so a mistyped id stops the run here and no return value is needed
    // after the loop.
    qFatal("no built-in mode %s", qPrintable(id));
}

// Gives null when no card carries the id. The deletion tests use that to prove a card is gone;
// other callers dereference the result at once and need the id to be on the page.
ModeCard *cardOf(const ModesTab &page, const QString &id)
{
    for (ModeCard *card : page.cards())
        if (card->preset().id == id)
            return card;
    return nullptr;
}

// The ids of the cards marked "In use" ("Use" hidden), joined by ",".
QString inUse(const ModesTab &page)
{
    // Either sign is enough to list a card, so one that is only half marked still turns up.
    // Comparing the result with a single id therefore also proves that no other card is marked; an
    // empty string means no mode is in use.
    QStringList current;
    for (ModeCard *card : page.cards())
        if (card->showsInUse() || !shows(card->useButton(), card))
            current << card->preset().id;
    return current.join(u',');
}

// The menu's items as "text", "text (off)" and "—" for a divider.
QStringList menuItems(ModeCard *card)
{
    QStringList items;
    for (QAction *action : card->menu()->actions()) {
        if (action->isSeparator())
            items << QStringLiteral("—");
        else
            items << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return items;
}

// Matches the exact text and ignores whether the item is enabled; null when the menu has no such
// item. Triggering a disabled action does nothing, so a caller that depends on the effect should
// check isEnabled() first.
QAction *menuAction(ModeCard *card, const QString &text)
{
    for (QAction *action : card->menu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The blurb keeps its default. The symbol is the one saving() expects on a mode saved through the
// page.
Preset ownMode(const QString &id, const QString &name, const Preset::Values &values)
{
    Preset preset;
    preset.id = id;
    preset.name = name;
    preset.symbol = QStringLiteral("slider.horizontal.3");
    preset.values = values;
    return preset;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Each test builds its own rig and model, so nothing carries over. A bare ModesTab is
// refreshed by hand after a change to the model, before its cards are read again.
class TestModesTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardsShowEveryModeInOrder()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.applyPreset(builtIn(QStringLiteral("study")), false);
        ModesTab page(model);
        QStringList ids;
        for (ModeCard *card : page.cards())
            ids << card->preset().id;
        // Other tests rely on this order: they edit index 1 as "silent" and index 2 as "study",
        // and "the first in the list" is decided by it.
        QCOMPARE(ids, (QStringList{"balloon", "silent", "study", "ondemand", "presenting"}));
        ModeCard *study = cardOf(page, QStringLiteral("study"));
        const QList<ToneLabel *> texts = study->findChildren<ToneLabel *>();
        QStringList shown;
        // The page is never shown here, so isVisible() would be false for every label.
        // isVisibleTo() tells whether the label would appear once the card does.
        for (ToneLabel *label : texts)
            if (label->isVisibleTo(study))
                shown << label->text();
        QVERIFY(shown.contains(QStringLiteral("Study")));
        QVERIFY(shown.contains(builtIn(QStringLiteral("study")).blurb));
        QVERIFY(shown.contains(QStringLiteral("Balloon on this computer · sends right away · one running chat · Tutor style · "
                                              "Explain · Balanced depth")));
        QVERIFY(shown.contains(QStringLiteral("In use")));
        QCOMPARE(inUse(page), QStringLiteral("study"));
        QCOMPARE(page.savingGroup()->title(), QStringLiteral("A mode of your own"));
    }

    // "Use" applies the mode without the mode panel; that card is then in use and
    // cannot be replaced by itself.
    void useMarksTheCard()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.applyPreset(builtIn(QStringLiteral("balloon")), false);
        ModesTab page(model);
        QCOMPARE(inUse(page), QStringLiteral("balloon"));
        // The model is checked straight after the click, the cards only after refresh().
        cardOf(page, QStringLiteral("study"))->useButton()->click();
        QCOMPARE(model.currentPresetValues(), builtIn(QStringLiteral("study")).values);
        QCOMPARE(rig.f.modePanel.shown.size(), 0);
        page.refresh();
        QCOMPARE(inUse(page), QStringLiteral("study"));
        // The item is off for the mode in use because the current settings already are its values.
        // Once "study" takes over, the item on "balloon" is available.
        QCOMPARE(menuItems(cardOf(page, QStringLiteral("study"))), QStringList{"Replace with my current settings (off)"});
        QCOMPARE(menuItems(cardOf(page, QStringLiteral("balloon"))), QStringList{"Replace with my current settings"});
    }

    // The mark follows the values, not the mode applied last: one changed style takes it away, and
    // setting the style back returns it without applying the mode again.
    void noMatchingModeAndBack()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.applyPreset(builtIn(QStringLiteral("balloon")), false);
        ModesTab page(model);
        model.setStyle(AnswerStyle::Expert);
        page.refresh();
        QCOMPARE(inUse(page), QString());
        QCOMPARE(page.savingGroup()->title(), QStringLiteral("Your settings match no mode"));
        model.setStyle(AnswerStyle::Standard);
        page.refresh();
        QCOMPARE(inUse(page), QStringLiteral("balloon"));
        QCOMPARE(page.savingGroup()->title(), QStringLiteral("A mode of your own"));
    }

    // Two modes with equal values: the first in the list is the one in use, also
    // after "Use" on the second.
    void equalValuesMarkTheFirst()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        // The twin is appended after the five built-in modes, so "study" at index 2 comes before
        // it and wins the mark.
        const Preset twin = ownMode(QStringLiteral("TWIN"), QStringLiteral("Twin"), builtIn(QStringLiteral("study")).values);
        model.setPresets(model.presets() << twin);
        model.applyPreset(builtIn(QStringLiteral("balloon")), false);
        ModesTab page(model);
        // Neither equal mode is in use yet, so the twin offers "Use". It still offers it after the
        // click, because the mark goes to "study".
        QVERIFY(shows(cardOf(page, QStringLiteral("TWIN"))->useButton(), &page));
        cardOf(page, QStringLiteral("TWIN"))->useButton()->click();
        page.refresh();
        QCOMPARE(inUse(page), QStringLiteral("study"));
        QVERIFY(shows(cardOf(page, QStringLiteral("TWIN"))->useButton(), &page));
    }

    // The "badge" column is compared with both showsBadge() and isChanged(). An own mode has no
    // original to differ from, so it gets neither the badge nor "Put back the original", and
    // "Delete" stays enabled while the mode is in use.
    void menusByKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("current");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("badge");
        const QString replace = QStringLiteral("Replace with my current settings");
        QTest::newRow("built in, as built") << "built in" << false << QStringList{replace} << false;
        QTest::newRow("built in, as built, in use") << "built in" << true << QStringList{replace + " (off)"} << false;
        QTest::newRow("built in, changed") << "changed" << false << QStringList{replace, "Put back the original"} << true;
        QTest::newRow("built in, changed, in use")
            << "changed" << true << QStringList{replace + " (off)", "Put back the original"} << true;
        QTest::newRow("own") << "own" << false << QStringList{replace, "—", "Delete"} << false;
        QTest::newRow("own, in use") << "own" << true << QStringList{replace + " (off)", "—", "Delete"} << false;
    }

    void menusByKind()
    {
        QFETCH(QString, kind);
        QFETCH(bool, current);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        Preset shown = builtIn(QStringLiteral("study"));
        // One differing value is enough to make the listed "study" count as changed.
        if (kind == QLatin1String("changed"))
            shown.values.motion = false;
        if (kind == QLatin1String("own")) {
            shown = ownMode(QStringLiteral("OWN"), QStringLiteral("Mine"), shown.values);
            // Without a different depth the own mode would equal "study", which stands earlier in
            // the list and would take the mark in the "own, in use" row.
            shown.values.depth = QStringLiteral("deep");
        }
        QList<Preset> presets = model.presets();
        if (kind == QLatin1String("own"))
            presets << shown;
        else
            presets[2] = shown;
        model.setPresets(presets);
        // For the rows that are not in use, "balloon" is applied, so the mark is on another card.
        model.applyPreset(current ? shown : builtIn(QStringLiteral("balloon")), false);
        ModesTab page(model);
        ModeCard *card = cardOf(page, shown.id);
        QTEST(menuItems(card), "items");
        QTEST(card->showsBadge(), "badge");
        QTEST(card->isChanged(), "badge");
        QCOMPARE(card->showsInUse(), current);
    }

    // Replacing a built-in mode by the settings of another makes the two equal:
    // the first of them in the list is in use; the badge shows unless the new
    // values are the built-in ones.
    void replace_data()
    {
        QTest::addColumn<bool>("studyChanged");
        QTest::addColumn<QString>("replaced");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("badge");
        // "balloon" at index 0 takes the values of "study" at index 2. Both now match the settings
        // and the earlier one is marked, with a badge because its values are no longer its
        // built-in ones.
        QTest::newRow("an earlier mode takes the settings") << false << "balloon" << "balloon" << true;
        // "presenting" stands after "study", so "study" keeps the mark although both match; only
        // the replaced card gets the badge.
        QTest::newRow("a later mode takes the settings") << false << "presenting" << "study" << true;
        // The listed "study" has motion off while the settings are the built-in ones. Replacing
        // writes the built-in values back, so the badge goes and the mode matches again.
        QTest::newRow("a changed mode takes its own values back") << true << "study" << "study" << false;
    }

    void replace()
    {
        QFETCH(bool, studyChanged);
        QFETCH(QString, replaced);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        if (studyChanged) {
            QList<Preset> presets = model.presets();
            presets[2].values.motion = false;
            model.setPresets(presets);
        }
        model.applyPreset(builtIn(QStringLiteral("study")), false);
        ModesTab page(model);
        // With the listed "study" changed, the built-in values applied above match no mode in the
        // list, so nothing is marked yet.
        QCOMPARE(inUse(page), studyChanged ? QString() : QStringLiteral("study"));
        QAction *action = menuAction(cardOf(page, replaced), QStringLiteral("Replace with my current settings"));
        // Checked apart from the trigger, so that a missing or disabled item fails here and not as
        // a puzzling mismatch further down.
        QVERIFY(action && action->isEnabled());
        action->trigger();
        page.refresh();
        QTEST(inUse(page), "current");
        QTEST(cardOf(page, replaced)->showsBadge(), "badge");
        QCOMPARE(cardOf(page, replaced)->preset().values, builtIn(QStringLiteral("study")).values);
        // The list was saved.
        QVERIFY(rig.f.defaults().dataValue(QStringLiteral("presets")).has_value());
    }

    // "Put back the original" restores all five fields, and the badge goes.
    void putBack()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        QList<Preset> presets = model.presets();
        // The id is left alone: it is what ties the entry to its built-in original and lets
        // cardOf() find the card.
        Preset renamed = presets[1];
        renamed.name = QStringLiteral("Quiet");
        renamed.symbol = QStringLiteral("moon");
        renamed.blurb = QStringLiteral("Changed by hand.");
        renamed.values.style = AnswerStyle::Expert;
        presets[1] = renamed;
        model.setPresets(presets);
        ModesTab page(model);
        ModeCard *card = cardOf(page, QStringLiteral("silent"));
        QVERIFY(card->showsBadge());
        menuAction(card, QStringLiteral("Put back the original"))->trigger();
        page.refresh();
        // Compares whole presets, so a field that was not restored would show up here.
        QCOMPARE(model.presets().at(1), builtIn(QStringLiteral("silent")));
        QCOMPARE(cardOf(page, QStringLiteral("silent"))->preset(), builtIn(QStringLiteral("silent")));
        QVERIFY(!cardOf(page, QStringLiteral("silent"))->showsBadge());
        QCOMPARE(menuItems(cardOf(page, QStringLiteral("silent"))), QStringList{"Replace with my current settings"});
    }

    void deleteRemovesTheOwnMode()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.applyPreset(builtIn(QStringLiteral("balloon")), false);
        // Both own modes get the same values, so the deletion has to go by id: "A" must disappear
        // and "B" stay. The list goes from seven modes to six.
        Preset::Values values = builtIn(QStringLiteral("balloon")).values;
        values.style = AnswerStyle::Brief;
        model.setPresets(model.presets() << ownMode(QStringLiteral("A"), QStringLiteral("A"), values)
                                         << ownMode(QStringLiteral("B"), QStringLiteral("B"), values));
        ModesTab page(model);
        // QPointer becomes null when the card is destroyed, which lets the last check see that the
        // widget itself is gone and not just missing from cards().
        QPointer<ModeCard> card = cardOf(page, QStringLiteral("A"));
        menuAction(card, QStringLiteral("Delete"))->trigger();
        QCOMPARE(model.presets().size(), 6);
        QCOMPARE(model.presets().last().id, QStringLiteral("B"));
        page.refresh();
        QCOMPARE(page.cards().size(), 6);
        QVERIFY(!cardOf(page, QStringLiteral("A")));
        // QTRY_VERIFY processes events while it waits, so a card removed with deleteLater() passes
        // as well.
        QTRY_VERIFY(!card);
    }

    // "Delete" is drawn in the destructive colour; the other items are not.
    void deleteIsRed()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.setPresets(model.presets() << ownMode(QStringLiteral("A"), QStringLiteral("Mine"),
                                                    builtIn(QStringLiteral("study")).values));
        ModesTab page(model);
        page.resize(640, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QMenu *menu = cardOf(page, QStringLiteral("A"))->menu();
        // popup() returns at once, unlike exec(), so the test can grab the open menu.
        menu->popup(page.mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QImage picture = menu->grab().toImage();
        // Counts clearly red pixels within one item. Greys, black and white cannot count, since
        // their three channels are equal and red must be above 150 while green and blue are below
        // 110.
        const auto redPixels = [&](QAction *action) {
            const QRect area = menu->actionGeometry(action);
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    // Action geometry is in logical pixels, the grabbed image in device pixels. At
                    // a ratio of 2, the point (10, 5) is read at (20, 10), one sample per logical
                    // pixel.
                    const QColor color = picture.pixelColor(x * picture.devicePixelRatio(), y * picture.devicePixelRatio());
                    count += color.red() > 150 && color.green() < 110 && color.blue() < 110;
                }
            return count;
        };
        // A few pixels suffice, because thin smoothed letters hold few of full colour. The other
        // item must have none, which rules out a menu drawn red throughout.
        QVERIFY(redPixels(menuAction(cardOf(page, QStringLiteral("A")), QStringLiteral("Delete"))) > 5);
        QCOMPARE(redPixels(menuAction(cardOf(page, QStringLiteral("A")), QStringLiteral("Replace with my current settings"))),
                 0);
        menu->hide();
    }

    void ellipsisOpensTheMenuAtOnce()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        ModesTab page(model);
        QToolButton *button = page.cards().first()->menuButton();
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(button->toolTip(), QStringLiteral("Change or remove this mode"));
        // The button opens the same menu object that card->menu() returns, so the tests that read
        // menu() check what the button shows.
        QCOMPARE(button->menu(), page.cards().first()->menu());
    }

    // A mode deleted elsewhere (a companion) while its menu is open: the window
    // refreshes from the menu's own event loop, the card goes and its menu closes.
    void listChangesWhileAMenuIsOpen()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.setPresets(model.presets() << ownMode(QStringLiteral("A"), QStringLiteral("Mine"),
                                                    builtIn(QStringLiteral("study")).values));
        SettingsState state;
        state.setTab(SettingsTab::Modes);
        // A whole SettingsView is used because it refreshes the page when the model changes; this
        // test never calls refresh() itself.
        SettingsView view(model, state, rig.environment());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *page = qobject_cast<ModesTab *>(view.page());
        QPointer<ModeCard> card = cardOf(*page, QStringLiteral("A"));
        QVERIFY(card);
        bool seen = false;
        // Must be armed before showMenu(), which does not return until the menu closes. The timer
        // then fires inside the menu's event loop.
        QTimer::singleShot(0, this, [&] {
            seen = card && card->menu()->isVisible();
            model.deletePreset(QStringLiteral("A"));
            // Plain event processing, as the menu's loop does (no forced deferred deletes).
            for (int i = 0; i < 5 && card; ++i)
                QCoreApplication::processEvents();
            // If the card outlives the five rounds, the menu is closed by hand so that showMenu()
            // returns and the test does not hang.
            if (card)
                card->menu()->hide();
        });
        card->menuButton()->showMenu();
        // Proves that the menu really was open when the mode was deleted; otherwise the rest would
        // pass without testing that case.
        QVERIFY(seen);
        QTRY_VERIFY(!card);
        QVERIFY(!cardOf(*page, QStringLiteral("A")));
        QCOMPARE(model.presets().size(), 5);
        QCOMPARE(page->cards().size(), 5);
    }

    // In "current", "new" stands for the id of the mode just saved, which is not known beforehand,
    // and an empty text means that no mode is in use.
    void saving_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("current");
        QTest::newRow("a name") << "Work" << true << "Work" << "new";
        QTest::newRow("spaces around") << "  Reading  " << true << "Reading" << "new";
        QTest::newRow("spaces only") << "   " << false << "" << "";
        QTest::newRow("line breaks and tabs") << "\t \u00a0" << false << "" << "";
        // Names are cut to 24 characters: the "!" is the 25th and is dropped.
        QTest::newRow("25 characters") << "Evening reading with tea!" << true << "Evening reading with tea" << "new";
        QTest::newRow("same values as an earlier mode") << "Again" << true << "Again" << "study";
    }

    // The button follows the field; Return saves like the button, even a name that
    // saves nothing, and the field is emptied. A new mode is listed last, marked as
    // the user's own, and in use unless an earlier mode has the same values.
    void saving()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QFETCH(QString, current);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.applyPreset(builtIn(QStringLiteral("study")), false);
        // Expert style moves the settings away from every built-in mode, so the saved mode becomes
        // the only match. The "study" row skips this, and there the earlier built-in mode keeps
        // the mark.
        if (current != QLatin1String("study"))
            model.setStyle(AnswerStyle::Expert);
        ModesTab page(model);
        QLineEdit *field = page.nameField();
        QCOMPARE(field->accessibleName(), QStringLiteral("Mode name"));
        QCOMPARE(field->placeholderText(), QStringLiteral("Name, such as Reading or Work"));
        QVERIFY(!page.saveButton()->isEnabled());
        // Typed key by key, so the text passes through the field's own input handling.
        QTest::keyClicks(field, typed);
        QTEST(page.saveButton()->isEnabled(), "enabled");
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(field->text().isEmpty());
        QVERIFY(!page.saveButton()->isEnabled());
        page.refresh();
        if (saved.isEmpty()) {
            QCOMPARE(model.presets().size(), 5);
            // Nothing was saved and the Expert style is still set, so the settings go on matching
            // no mode.
            QCOMPARE(inUse(page), QString());
            return;
        }
        QCOMPARE(model.presets().size(), 6);
        ModeCard *card = page.cards().last();
        QCOMPARE(card->preset().name, saved);
        QCOMPARE(card->preset().symbol, QStringLiteral("slider.horizontal.3"));
        QCOMPARE(card->preset().displayBlurb(), QStringLiteral("Your own mode."));
        QCOMPARE(card->preset().values, model.currentPresetValues());
        QCOMPARE(inUse(page), current == QLatin1String("new") ? card->preset().id : current);
        // Most rows start with settings that match no mode; saving them creates the match, which
        // brings back the ordinary title.
        QCOMPARE(page.savingGroup()->title(), QStringLiteral("A mode of your own"));
    }

    void saveButtonSaves()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        ModesTab page(model);
        // The text is set from code here, so the button has to follow any change of text, not just
        // typing.
        page.nameField()->setText(QStringLiteral("Clicked"));
        QVERIFY(page.saveButton()->isEnabled());
        page.saveButton()->click();
        // Read without a refresh: the click changes the model and empties the field before it
        // returns.
        QCOMPARE(model.presets().last().name, QStringLiteral("Clicked"));
        QVERIFY(page.nameField()->text().isEmpty());
    }
};

// Supplies main(), which creates the application and runs the slots. Since the class is declared
// in a .cpp file, its moc output has to be included after it.
QTEST_MAIN(TestModesTab)
#include "tst_modestab.moc"
