// The Display page: the link status over the linked companions, the rows that
// follow where answers appear and the answer source, text size, the click-elsewhere
// and scroll-key hints, and the screen-sharing switch with and without a desktop
// that can keep windows out of captures.
#include "PageRows.h"
#include "SettingsRig.h"

#include "settings/DisplayTab.h"
#include "settings/PlaceCard.h"
#include "settings/SegmentedPicker.h"
#include "settings/SettingsLook.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "settings/ShareArt.h"
#include "settings/Switch.h"
#include "settings/TabButton.h"
#include "settings/ToneLabel.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

namespace {

using ScrollKeys = AppSettings::ScrollKeys;
using ClickElsewhere = AppSettings::ClickElsewhere;
using EngineKind = AppSettings::EngineKind;

// A page over the rig, with a record of how often it asked for the Companion page.
struct Page
{
    // The model must be built before this, since it is dereferenced here. The callback captures
    // `this`, so a Page has to stay where it was constructed. By default the desktop is one that
    // cannot hide windows from captures.
    explicit Page(SettingsRig &rig, bool captureHidingSupported = false)
    {
        SettingsEnvironment environment = rig.environment();
        environment.captureHidingSupported = captureHidingSupported;
        page = std::make_unique<DisplayTab>(*rig.f.model, environment, [this] { ++companionOpened; });
    }
    DisplayTab *operator->() const { return page.get(); }
    // The tab works on the rig's model, so tests declare the Page after the rig; it is then
    // destroyed first.
    std::unique_ptr<DisplayTab> page;
    int companionOpened = 0;
};

// What the settings file holds for the key, as text.
QString storedValue(SettingsRig &rig, const QString &key)
{
    return rig.f.defaults().persistedValue(key).toString();
}

} // namespace

// The order within a test matters: seed the rig (settings file, refused keys), build the model,
// then construct the page, which reads what it finds. The pages are not shown on screen, so
// visibility is asked with isVisibleTo, relative to the page.
class TestDisplayTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two things decide the line: whether a companion is linked and whether answers also appear
    // here. With none linked the second picks between an invitation and a warning; with some
    // linked it picks the wording.
    void linkStatus_data()
    {
        QTest::addColumn<QStringList>("peers");
        QTest::addColumn<bool>("showOnMac");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<DisplayTab::StatusTone>("tone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("button");
        using Tone = DisplayTab::StatusTone;
        const QString inviting = "Brindlark can also show answers on an iPhone or iPad beside your keyboard.";
        const QString warning = "No device is linked right now. Answers are saved to History and appear on the "
                                "companion when it opens.";
        QTest::newRow("none, here") << QStringList() << true << "ipad.and.iphone" << Tone::Secondary << inviting << true;
        // With no device linked and answers not shown here, nothing would display an answer at
        // once, hence the warning tone instead of the plain invitation.
        QTest::newRow("none, companion only")
            << QStringList() << false << "exclamationmark.triangle.fill" << Tone::Orange << warning << true;
        // From the first linked companion on, the tone is green and the link button is gone.
        QTest::newRow("one, here") << QStringList{"iPhone"} << true << "checkmark.circle.fill" << Tone::Green
                                   << "Also showing on iPhone." << false;
        QTest::newRow("one, companion only") << QStringList{"iPhone"} << false << "checkmark.circle.fill" << Tone::Green
                                             << "Answers appear on iPhone." << false;
        // The names are joined with a comma, and the companion that said hello first comes first.
        QTest::newRow("two in link order, here")
            << QStringList{"Studio iPad", "iPhone"} << true << "checkmark.circle.fill" << Tone::Green
            << "Also showing on Studio iPad, iPhone." << false;
        QTest::newRow("two in link order, companion only")
            << QStringList{"Studio iPad", "iPhone"} << false << "checkmark.circle.fill" << Tone::Green
            << "Answers appear on Studio iPad, iPhone." << false;
        // A companion names itself: its name is text, never markup.
        QTest::newRow("a name with markup") << QStringList{"<b>Pad</b>"} << true << "checkmark.circle.fill"
                                            << Tone::Green << "Also showing on <b>Pad</b>." << false;
    }

    void linkStatus()
    {
        QFETCH(QStringList, peers);
        QFETCH(bool, showOnMac);
        QFETCH(DisplayTab::StatusTone, tone);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.setShowOnMac(showOnMac);
        // The page is built with no companion linked; the hello calls that follow have to update
        // its line without a refresh() from the test.
        Page page(rig);
        // Companions that link while the page is open change the line at once.
        for (const QString &name : peers)
            rig.f.link.hello(QUuid::createUuid(), name);
        QTEST(page->statusSymbol(), "symbol");
        QTEST(page->statusLabel()->text(), "text");
        // Left to detect the format itself, a label would take a name with tags as rich text, show
        // it in bold and drop the tags.
        QCOMPARE(page->statusLabel()->textFormat(), Qt::PlainText);
        // isVisible() would be false for any child of a page that is not on screen; isVisibleTo()
        // tells whether the child would show with it.
        QTEST(page->linkButton()->isVisibleTo(page.page.get()), "button");
        const QColor expected = tone == DisplayTab::StatusTone::Green    ? QColor(52, 199, 89)
                                : tone == DisplayTab::StatusTone::Orange ? SettingsLook::orange(page->palette())
                                                                         : SettingsLook::toneColor(page->palette(), SettingsLook::Tone::Secondary);
        QCOMPARE(page->statusColor(), expected);
        // The static function must reach the same tone from the names and the place alone, without
        // a page.
        QTEST(DisplayTab::linkStatus(peers, showOnMac).tone, "tone");
    }

    void placeFollowsTheSetting_data()
    {
        QTest::addColumn<bool>("showOnMac");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("footnote");
        // The list is compared whole, so the order of the rows matters as well as their presence.
        const QStringList common{"Leave answers out of screen sharing", "When I select something",
                                 "Animated explanations", "Text size"};
        // Clicking elsewhere and the footnote concern balloons, so both go when answers appear on
        // the companion alone; the scroll keys stay, as they also scroll the device.
        QTest::newRow("beside the selection")
            << true << (common + QStringList{"When I click elsewhere", "Scroll the answer from the keyboard"}) << true;
        QTest::newRow("companion only") << false << (common + QStringList{"Scroll the answer from the keyboard"}) << false;
    }

    void placeFollowsTheSetting()
    {
        QFETCH(bool, showOnMac);
        QFETCH(bool, footnote);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.setShowOnMac(showOnMac);
        Page page(rig);
        QTEST(shownRows(page.page.get()), "rows");
        QCOMPARE(page->answerGroup()->footnoteLabel()->isVisibleTo(page.page.get()), footnote);
        QCOMPARE(page->answerGroup()->footnoteLabel()->text(),
                 QStringLiteral("Esc or a new selection closes a balloon. Pin one to keep it above other windows; "
                                "expand one to make it a window."));
        QCOMPARE(page->placeCards().at(0)->isSelected(), showOnMac);
        QCOMPARE(page->placeCards().at(1)->isSelected(), !showOnMac);
        QCOMPARE(shownGroups(page.page.get()), (QStringList{"Sharing your screen", "The answer"}));

        // A change made elsewhere (the menu, a companion) moves the selection.
        model.setShowOnMac(!showOnMac);
        page->refresh();
        QCOMPARE(page->placeCards().at(0)->isSelected(), !showOnMac);
        QCOMPARE(page->answerGroup()->footnoteLabel()->isVisibleTo(page.page.get()), !footnote);
    }

    // A card's action assigns its value and runs the setting's rule, also on the
    // card already chosen; assistive technology's toggle does the same.
    void cardsChooseWhereAnswersAppear()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        Page page(rig);
        PlaceCard *beside = page->placeCards().at(0);
        PlaceCard *companion = page->placeCards().at(1);
        QCOMPARE(beside->accessibleName(), QStringLiteral("Beside the selection"));
        QCOMPARE(companion->accessibleName(), QStringLiteral("On my iPhone or iPad"));
        QVERIFY(beside->isSelected());

        companion->click();
        QVERIFY(!model.showOnMac());
        // The record keeps growing, so 1 here and 2 after the next click show that the rule ran
        // again although the value was unchanged.
        QCOMPARE(rig.f.balloons.calls.count(QStringLiteral("closeAll")), 1);
        QVERIFY(companion->isSelected());
        QVERIFY(!beside->isSelected());
        companion->click();
        QVERIFY(!model.showOnMac());
        QCOMPARE(rig.f.balloons.calls.count(QStringLiteral("closeAll")), 2);
        QVERIFY(companion->isSelected());

        // QAbstractButton::toggle() flips the checked state without emitting clicked, so a card
        // that listened to clicks alone would miss it.
        beside->toggle();
        QVERIFY(model.showOnMac());
        QVERIFY(beside->isSelected());
        QVERIFY(!companion->isSelected());
        // Toggling the chosen card off chooses it again: one card is always the choice.
        beside->toggle();
        // A bare toggle would leave both cards unchecked. The model has to keep its value and the
        // card has to end up chosen, or no place would be selected.
        QVERIFY(model.showOnMac());
        QVERIFY(beside->isSelected());
        QCOMPARE(storedValue(rig, QStringLiteral("showOnMac")), QStringLiteral("true"));
    }

    void linkButtonOpensTheCompanionPage()
    {
        SettingsRig rig;
        rig.f.build();
        SettingsState state;
        state.setTab(SettingsTab::Display);
        // A whole view is used here and not Page, because the step from the button to another tab
        // is the view's part.
        SettingsView view(*rig.f.model, state, rig.environment());
        auto *page = qobject_cast<DisplayTab *>(view.page());
        QVERIFY(page);
        page->linkButton()->click();
        // The view and the test share `state`, so the change is read from there. `page` is not
        // touched after the click, as the view has moved to another tab.
        QCOMPARE(state.tab(), SettingsTab(SettingsTab::Companion));
        for (TabButton *button : view.tabButtons())
            QCOMPARE(button->isSelected(), button->tab() == SettingsTab::Companion);
    }

    void actionPicker()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        Page page(rig);
        auto *picker = qobject_cast<QComboBox *>(rowNamed(page.page.get(), "When I select something")->control());
        QCOMPARE(picker->count(), int(BrindMode::allCases().size()));
        // Items follow allCases() in order and carry the raw value as data, which is what
        // findData() looks for below; titles can change without breaking the choice.
        for (int i = 0; i < picker->count(); ++i) {
            const BrindMode mode = BrindMode::allCases().at(i);
            QCOMPARE(picker->itemText(i), mode.title());
            QCOMPARE(picker->itemData(i).toString(), mode.rawValue());
            QVERIFY(!picker->itemIcon(i).isNull());
        }
        QCOMPARE(picker->currentData().toString(), model.mode().rawValue());
        const int translate = picker->findData(QStringLiteral("translate"));
        // setCurrentIndex() alone does not emit activated, which QComboBox sends for a choice made
        // by the user, so the signal is emitted by hand.
        picker->setCurrentIndex(translate);
        Q_EMIT picker->activated(translate);
        QCOMPARE(model.mode().rawValue(), QStringLiteral("translate"));
    }

    // `shownOn` is what the switch shows, not what is stored: it is on when the setting is on and
    // the source can draw animations.
    void motionRowByAnswerSource_data()
    {
        QTest::addColumn<EngineKind>("kind");
        QTest::addColumn<bool>("motion");
        QTest::addColumn<bool>("shownOn");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("hint");
        const QString claude = "Claude may add a small animation when the idea is a process. It arrives after the words.";
        const QString onlyClaude =
            "Only Claude draws animations. To use them, choose My Anthropic API key under Answers.";
        // The enumerator is wrapped so that its type matches the column's, which Qt Test requires.
        QTest::newRow("key, on") << EngineKind(EngineKind::ApiKey) << true << true << true << claude;
        QTest::newRow("key, off") << EngineKind(EngineKind::ApiKey) << false << false << true << claude;
        QTest::newRow("hosted, on") << EngineKind(EngineKind::Brindlark) << true << true << true << claude;
        // Setting on, switch shown off and disabled: the stored choice is kept and merely not
        // shown.
        QTest::newRow("OpenAI key, on") << EngineKind(EngineKind::OpenAIKey) << true << false << false << onlyClaude;
        QTest::newRow("ChatGPT, on") << EngineKind(EngineKind::ChatGPTPlan) << true << false << false << onlyClaude;
        QTest::newRow("ChatGPT, off") << EngineKind(EngineKind::ChatGPTPlan) << false << false << false << onlyClaude;
    }

    void motionRowByAnswerSource()
    {
        QFETCH(EngineKind, kind);
        QFETCH(bool, motion);
        QFETCH(bool, enabled);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.setEngineKind(kind);
        model.setMotion(motion);
        Page page(rig);
        Row *row = rowNamed(page.page.get(), "Animated explanations");
        auto *control = qobject_cast<Switch *>(row->control());
        QTEST(control->isChecked(), "shownOn");
        QCOMPARE(control->isEnabled(), enabled);
        QTEST(row->hint().value_or(QString()), "hint");
        // A disabled switch ignores a click, and the setting is never touched.
        QTest::mouseClick(control, Qt::LeftButton);
        // With an Anthropic key and motion on, the click gives off. With ChatGPT and motion on,
        // the click does nothing, the setting stays on, and the switch shows on again after the
        // change of source below.
        QCOMPARE(model.motion(), enabled ? !motion : motion);
        // Back to Claude: the setting shows as it is.
        model.setEngineKind(EngineKind::ApiKey);
        page->refresh();
        QCOMPARE(control->isChecked(), model.motion());
        QVERIFY(control->isEnabled());
    }

    void textSize_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("segment");
        QTest::newRow("small") << "0.9" << 0;
        QTest::newRow("standard") << "1" << 1;
        // A null string means nothing is written to the settings file, so the default applies,
        // which is the standard size.
        QTest::newRow("default") << QString() << 1;
        QTest::newRow("large") << "1.15" << 2;
        QTest::newRow("larger") << "1.3" << 3;
        // 1.2 matches none of the four steps, so no segment is checked, not even the nearest one.
        QTest::newRow("between large and larger") << "1.2" << -1;
        // Text that is not a number falls back to the standard size.
        QTest::newRow("not a number") << "big" << 1;
    }

    void textSize()
    {
        QFETCH(QString, stored);
        QFETCH(int, segment);
        SettingsRig rig;
        // isNull() marks the row with no stored value. The file is written before build(), so the
        // model finds the value when it is built.
        if (!stored.isNull())
            rig.f.storeSettings(QStringLiteral("[General]\nballoonTextScale=%1\n").arg(stored));
        AppModel &model = rig.f.build();
        Page page(rig);
        auto *picker = qobject_cast<SegmentedPicker *>(rowNamed(page.page.get(), "Text size")->control());
        QCOMPARE(picker->count(), 4);
        QStringList titles;
        for (QAbstractButton *button : picker->buttons())
            titles << button->text();
        QCOMPARE(titles, (QStringList{"Small", "Standard", "Large", "Larger"}));
        int checked = -1;
        for (int i = 0; i < picker->count(); ++i)
            if (picker->buttons().at(i)->isChecked())
                checked = i;
        QCOMPARE(checked, segment);

        // Choosing a segment replaces whatever was stored.
        picker->buttons().at(0)->click();
        // The first segment stands for 0.9, and one click must replace the stored text, even
        // `big`, in the model and in the file.
        QCOMPARE(model.balloonTextScale(), 0.9);
        QCOMPARE(storedValue(rig, QStringLiteral("balloonTextScale")), QStringLiteral("0.9"));
        page->refresh();
        QVERIFY(picker->buttons().at(0)->isChecked());
    }

    void clickElsewhereHints_data()
    {
        QTest::addColumn<ClickElsewhere>("choice");
        QTest::addColumn<QString>("hint");
        QTest::newRow("fade") << ClickElsewhere(ClickElsewhere::Fade)
                              << "The balloon turns see-through, and clicks and scrolling pass to what is under it. "
                                 "Rest the pointer on it, or press Ctrl+Alt+B, to bring it back.";
        QTest::newRow("bar") << ClickElsewhere(ClickElsewhere::Bar)
                             << "The balloon shrinks to a see-through bar, and clicks and scrolling pass to what is "
                                "under it. Rest the pointer on it, or press Ctrl+Alt+B, to open it again.";
        QTest::newRow("close") << ClickElsewhere(ClickElsewhere::Close) << "The balloon closes. Ctrl+Alt+B opens it again.";
    }

    // Choosing in the picker changes the setting and, at the next refresh, the hint.
    void clickElsewhereHints()
    {
        QFETCH(ClickElsewhere, choice);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        // Starts from a value other than the one to be chosen, or a picker that did nothing would
        // pass: the fade row starts at close, the other two at fade.
        model.setClickElsewhere(choice == ClickElsewhere::Fade ? ClickElsewhere::Close : ClickElsewhere::Fade);
        Page page(rig);
        Row *row = rowNamed(page.page.get(), "When I click elsewhere");
        auto *picker = qobject_cast<QComboBox *>(row->control());
        QCOMPARE(picker->count(), 3);
        QCOMPARE(picker->itemText(1), QStringLiteral("Shrink it to a bar"));
        const int index = picker->findData(choice.rawValue());
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
        QCOMPARE(model.clickElsewhere(), choice);
        page->refresh();
        QTEST(row->hint().value_or(QString()), "hint");
    }

    void scrollKeysHint_data()
    {
        QTest::addColumn<ScrollKeys>("keys");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QString>("hint");
        const auto hint = [](const QString &c) {
            return QStringLiteral("%1+↓ and %1+↑ scroll the answer on the iPhone or iPad and in the balloon; hold to "
                                  "keep going. %1+← and %1+→ move to the answer before or after on the device.")
                .arg(c);
        };
        QTest::newRow("ctrl alt") << ScrollKeys(ScrollKeys::ControlOption) << QStringList() << hint("Ctrl+Alt");
        QTest::newRow("ctrl super") << ScrollKeys(ScrollKeys::ControlCommand) << QStringList() << hint("Ctrl+Super");
        QTest::newRow("ctrl alt shift") << ScrollKeys(ScrollKeys::ControlOptionShift) << QStringList()
                                        << hint("Ctrl+Alt+Shift");
        QTest::newRow("off") << ScrollKeys(ScrollKeys::Off) << QStringList() << "No keys scroll the answer.";
        // Refused shortcuts come in as modifier symbols; the hint spells the modifiers in words,
        // so `⌃⌥←→` becomes Ctrl+Alt+←→.
        QTest::newRow("arrows held") << ScrollKeys(ScrollKeys::ControlOption) << QStringList{"⌃⌥←→"}
                                     << hint("Ctrl+Alt") + " Another program holds Ctrl+Alt+←→: choose other keys.";
        // Four shortcuts are refused, but just the two arrow pairs are scroll keys; G and B are
        // left out, and the pairs are joined with "and" in the order given.
        QTest::newRow("both held, other keys too")
            << ScrollKeys(ScrollKeys::ControlOption) << QStringList{"⌃⌥G", "⌃⌥↑↓", "⌃⌥←→", "⌃⌥B"}
            << hint("Ctrl+Alt") + " Another program holds Ctrl+Alt+↑↓ and Ctrl+Alt+←→: choose other keys.";
    }

    void scrollKeysHint()
    {
        QFETCH(ScrollKeys, keys);
        QFETCH(QStringList, refused);
        // Pins the locale so that the expected English text does not depend on the machine. It
        // stays set for the rest of the run.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QTEST(DisplayTab::scrollKeysHint(keys, refused), "hint");
    }

    // What the desktop refused reaches the row, and the picker writes the setting.
    void refusedScrollKeysReachTheRow()
    {
        SettingsRig rig;
        // The refusal has to be in place before the model registers its keys. The entry is the up
        // and down pair, as the hint below shows.
        rig.f.hotKeys.refused = {AppModel::scrollHotKeys[0]};
        AppModel &model = rig.f.build();
        // The spy is created before start(), so a signal sent during that call is counted.
        QSignalSpy registered(&model, &AppModel::hotKeysChanged);
        model.start();
        // The page is built after the result of the registration is in, so the row can name the
        // refused keys from the start.
        QTRY_VERIFY(registered.size() >= 1);
        Page page(rig);
        Row *row = rowNamed(page.page.get(), "Scroll the answer from the keyboard");
        QVERIFY(row->hint()->endsWith(QStringLiteral("Another program holds Ctrl+Alt+↑↓: choose other keys.")));
        auto *picker = qobject_cast<QComboBox *>(row->control());
        QCOMPARE(picker->itemText(0), QStringLiteral("Ctrl+Alt and the arrow keys"));
        const int off = picker->findData(QStringLiteral("off"));
        picker->setCurrentIndex(off);
        Q_EMIT picker->activated(off);
        QCOMPARE(model.scrollKeys(), ScrollKeys(ScrollKeys::Off));
        // Choosing other keys registers again. Waiting for the second signal keeps refresh() from
        // reading the earlier refusal.
        QTRY_VERIFY(registered.size() >= 2);
        page->refresh();
        QCOMPARE(row->hint(), std::optional<QString>(QStringLiteral("No keys scroll the answer.")));
    }

    void screenSharing_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("stored");
        QTest::newRow("X11, stored off") << false << false;
        QTest::newRow("X11, stored on") << false << true;
        QTest::newRow("supported, off") << true << false;
        QTest::newRow("supported, on") << true << true;
    }

    void screenSharing()
    {
        QFETCH(bool, supported);
        QFETCH(bool, stored);
        SettingsRig rig;
        rig.f.storeSettings(QStringLiteral("[General]\nhideFromCapture=%1\n").arg(stored ? "true" : "false"));
        AppModel &model = rig.f.build();
        Page page(rig, supported);
        Switch *control = page->shareSwitch();
        QCOMPARE(control->accessibleName(), QStringLiteral("Leave answers out of screen sharing"));
        QCOMPARE(page->sharingGroup()->footnoteLabel()->text(),
                 supported ? QStringLiteral("Ask the desktop to leave answer windows out of captures. Some "
                                            "screen-sharing and recording apps may still show them.")
                           : QStringLiteral("This desktop cannot keep windows out of screenshots or screen sharing: "
                                            "answer windows stay visible to them."));
        // Support decides whether the switch can be used, and support together with the stored
        // value decides what it and the picture show. Stored on without support: switch disabled
        // and off, windows drawn as visible, though the model still holds true.
        QCOMPARE(control->isEnabled(), supported);
        QCOMPARE(control->isChecked(), supported && stored);
        QCOMPARE(page->shareArt()->windowsLeftOut(), supported && stored);

        QTest::mouseClick(control, Qt::LeftButton);
        if (supported) {
            // One click has to reach four places: the model, the balloon windows, the picture and
            // the settings file.
            QCOMPARE(model.hideFromCapture(), !stored);
            QCOMPARE(rig.f.balloons.captureHiding, !stored);
            QCOMPARE(page->shareArt()->windowsLeftOut(), !stored);
            QCOMPARE(storedValue(rig, QStringLiteral("hideFromCapture")), !stored ? "true" : "false");
        } else {
            // Nothing the desktop cannot do is promised, and the stored choice is kept.
            QVERIFY(!control->isChecked());
            // The click on a disabled switch writes nothing, so a stored true stays true and
            // applies again where the desktop supports it.
            QCOMPARE(model.hideFromCapture(), stored);
            QVERIFY(!rig.f.balloons.calls.contains(QStringLiteral("hide from capture")));
            QCOMPARE(storedValue(rig, QStringLiteral("hideFromCapture")), stored ? "true" : "false");
        }
    }

    void shareNotes()
    {
        SettingsRig rig;
        rig.f.build();
        Page page(rig);
        // The notes are expected on a desktop without support too, as Page is built here with its
        // default.
        const QStringList texts = shownTexts(page->sharingGroup());
        QVERIFY(texts.contains(QStringLiteral("Your selection still shows. The highlight is part of the screen.")));
        QVERIFY(texts.contains(QStringLiteral(
            "Typing in a balloon takes the keyboard away from the page under it, and a web page can notice that.")));
        QVERIFY(texts.contains(QStringLiteral("Other apps can still tell that a Brindlark window is open.")));
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need; the moc include after it is required
// because the class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestDisplayTab)
#include "tst_displaytab.moc"
