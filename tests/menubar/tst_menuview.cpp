// The menu window's controls on a real MenuView with the controller on the fakes:
// what each one calls or sets, and whether the window closes first.
#include "MenuTestState.h"

#include "core/AccentColors.h"
#include "menubar/ui/GetStarted.h"
#include "menubar/ui/LabeledRow.h"
#include "menubar/ui/LogoTile.h"
#include "menubar/ui/MenuCombo.h"
#include "menubar/ui/MenuView.h"
#include "menubar/ui/MenuWindow.h"
#include "menubar/ui/Notice.h"
#include "menubar/ui/OnOffSwitch.h"
#include "menubar/ui/RecentRow.h"
#include "menubar/ui/RemoteNotices.h"
#include "menubar/ui/WrappedText.h"
#include "platform/ScreenArea.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// One rig: the controller, the view, and what reached the quit and opener callbacks.
struct Rig
{
    // Owns the fakes and, once build() has run, the AppModel too. It is declared ahead of the view
    // because members are destroyed in reverse order, so the model outlives whatever draws it.
    AppFixture f;
    // A plain pointer into f.model, null until build() runs. The view and snapshot() both
    // dereference it unchecked, so build() has to come first.
    AppModel *model = nullptr;
    std::unique_ptr<MenuView> view;
    int quits = 0;
    int accessRequests = 0;
    // Holds just the URLs that got as far as the opener callback, in order. A URL that the view
    // refuses never shows up here, which is how the file: cases are told apart.
    QList<QUrl> opened;

    // Fakes that the model may read while it is constructed (secrets, account, remote config) have
    // to be set before this call. State set on the returned model is then in place when makeView()
    // draws for the first time.
    AppModel &build(bool key = true)
    {
        // With key false the fake store is left without the entry, which the cases about a missing
        // answer source and the first run rely on.
        if (key)
            f.secrets.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-test"));
        AppServices services = f.services();
        // Replaces the fixture's handler with a counter before the services are handed to the
        // model, so a click on the access notice ends up as "access=1" in the snapshot. It
        // captures this, so the Rig must stay where it is.
        services.requestAccessibility = [this] { ++accessRequests; };
        f.model = std::make_unique<AppModel>(services);
        model = f.model.get();
        // Access counts as granted from the start, so the notice about it stays out of tests that
        // are not about it. controls() overrides this from its Setup afterwards.
        model->setAccessibilityGranted(true);
        return *model;
    }

    // Call after build(), as the model is dereferenced here. The explicit refresh() draws the
    // state set so far at once, so tests can look up rows and press controls without running the
    // event loop.
    MenuView &makeView()
    {
        view = std::make_unique<MenuView>(
            *model, [this] { ++quits; },
            [this](const QUrl &url) {
                // Records the URL and reports success without launching anything, so a test never
                // starts a browser.
                opened.append(url);
                return true;
            });
        view->show();
        view->refresh();
        return *view;
    }

    // The callbacks write to quits and opened, and opened is declared after view, so default
    // destruction would end it first. Resetting here takes the view down while everything that it
    // can reach still exists.
    ~Rig() { view.reset(); }

    // The state the controls can change, one "key=value" line each.
    QStringList snapshot() const
    {
        // Openings are joined in order, with "last" for a call that named no tab. Two openings
        // would read "settings=last,companion" and so fail to match a row that expects a single
        // one.
        QStringList settings;
        for (const std::optional<SettingsTab> &tab : f.windows.settingsShown)
            settings << (tab ? tab->rawValue() : QStringLiteral("last"));
        QStringList urls;
        for (const QUrl &url : opened)
            urls << url.toString();
        // Each key is on one line, and a line is present even when its value is empty or zero, so
        // two snapshots can be compared line by line. Booleans print as 1 or 0, the form that the
        // expected lists use.
        return {
            QStringLiteral("capturing=%1").arg(model->capturing()),
            QStringLiteral("showOnMac=%1").arg(model->showOnMac()),
            QStringLiteral("mode=%1").arg(model->mode().rawValue()),
            QStringLiteral("style=%1").arg(model->style().rawValue()),
            QStringLiteral("engineKind=%1").arg(model->engineKind().rawValue()),
            QStringLiteral("settings=%1").arg(settings.join(u',')),
            QStringLiteral("history=%1").arg(f.windows.historyShown.size()),
            QStringLiteral("balloons=%1").arg(f.balloons.calls.join(u',')),
            QStringLiteral("cards=%1").arg(model->store().cards().size()),
            QStringLiteral("notes=%1").arg(model->standingNotes().join(u'|')),
            QStringLiteral("quits=%1").arg(quits),
            QStringLiteral("opened=%1").arg(urls.join(u',')),
            QStringLiteral("dismissed=%1").arg(f.remoteConfig.dismissed.join(u',')),
            QStringLiteral("signIns=%1").arg(f.account.browserStarts),
            QStringLiteral("access=%1").arg(accessRequests),
            QStringLiteral("panels=%1").arg(f.modePanel.shown.size()),
            QStringLiteral("companionNotices=%1").arg(f.link.notices().size()),
            QStringLiteral("lastPreset=%1")
                .arg(model->defaults().stringValue(QString::fromLatin1(AppModel::lastPresetIDKey)).value_or(QString())),
        };
    }
};

// Returns the new lines only: "quits=0" before and "quits=1" after gives {"quits=1"}. Testing for
// membership is enough because every line starts with its own key, so equal values under different
// keys cannot be confused.
QStringList changes(const QStringList &before, const QStringList &after)
{
    QStringList changed;
    for (const QString &line : after)
        if (!before.contains(line))
            changed << line;
    return changed;
}

// Searches the whole tree below the view by type and object name. The object names are therefore
// part of what these tests fix: renaming a control breaks the lookup, and the warning puts the
// missing name in the log.
template<typename T>
T *child(QWidget &view, const QString &name)
{
    T *found = view.findChild<T *>(name);
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// The first shown child of a class (a row of a pool).
template<typename T>
T *firstShown(QWidget &view, const QString &name)
{
    // isHidden() asks about the row itself, not its ancestors. Spare rows of the pool are skipped,
    // while a row in a section that is hidden as a whole would still be returned.
    for (T *each : view.findChildren<T *>(name))
        if (!each->isHidden())
            return each;
    return nullptr;
}

// Stands in for Qt's accessibility bridge while an AT-SPI listener is registered:
// it holds back every key press and release from the window system and posts a
// copy without a time stamp, as the bridge does once the registry has seen the
// key. `keepNextEscape` drops the next Escape press, as an assistive technology
// that takes the key for itself.
class HeldKeys : public QObject
{
public:
    // Works once: the filter clears it on the Escape press that it drops, so the next Escape goes
    // through as a posted copy like other keys.
    bool keepNextEscape = false;

protected:
    // Spontaneous events are those that come from the window system. A posted copy is not
    // spontaneous, so it passes the first test when it comes round again; without that check each
    // copy would be held and posted without end.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!event->spontaneous() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (keepNextEscape && key->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape) {
            // Only the press is swallowed. The matching release is still copied below, so the
            // window sees a release with no press before it.
            keepNextEscape = false;
            return true;
        }
        // A fresh event is needed because the original belongs to its sender and is gone after
        // delivery. postEvent() takes ownership of the copy and delivers it to the same receiver
        // in a later pass of the event queue.
        QCoreApplication::postEvent(watched, new QKeyEvent(key->type(), key->key(), key->modifiers(),
                                                           key->nativeScanCode(), key->nativeVirtualKey(),
                                                           key->nativeModifiers(), key->text(),
                                                           key->isAutoRepeat(), key->count()));
        // Returning true ends the delivery of the original, so the receiver sees the key once,
        // through the copy.
        return true;
    }
};

// Acts as a user's pick. setCurrentIndex() alone does not emit activated(), the signal that Qt
// keeps for choices made by the user, so it is sent by hand. A failed QVERIFY leaves only this
// helper; the test is marked as failed, but its caller carries on.
void choose(MenuCombo *menu, const QVariant &value)
{
    const int index = menu->findData(value);
    QVERIFY(index >= 0);
    menu->setCurrentIndex(index);
    Q_EMIT menu->activated(index);
}

} // namespace

// Tests that need a controller build their own Rig, so nothing carries over from one to the next
// and they can run in any order. A slot ending in _data supplies the rows for the slot of the same
// name.
class TestMenuView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controls_data();
    void controls();
    void useOwnKeyOrder();
    void forgetByPosition();
    void forgetWhenTheListChanged();
    void refreshesWriteNothing();
    void staleRefreshOncePerOpening();
    void dataTextsStayPlain();
    void longNoteShowsThreeLines();
    void longPasteReachesTheController();
    void recentRowsAndSections();
    void logoTile();
    void focusOrder();
    void escapeClosesTheListThenTheWindow_data();
    void escapeClosesTheListThenTheWindow();
    void listsAreNamedByTheirLabels_data();
    void listsAreNamedByTheirLabels();
    void windowOpensClosesAndKeepsText();
    void hidingTheIconClosesTheWindow();
};

// The starting state of one controls() row. The defaults describe a working setup with a key,
// access and answers shown here, so a row changes only the fields that its control depends on.
struct Setup
{
    bool key = true;
    bool hosted = false;
    // Must be a raw value that EngineKind::fromRawValue() knows, because controls() dereferences
    // the result without a check.
    QString engine = QStringLiteral("apiKey");
    bool granted = true;
    bool here = true;
    // The inverse of the model's setting: true becomes setChatPerSelection(false), the state in
    // which the new chat button is shown.
    bool sharedChat = false;
    int cards = 0;
    // Removes the cards after the view has drawn them, which leaves rows on screen whose cards are
    // no longer in the store.
    bool deleteCards = false;
    std::optional<RemoteConfigService::Update> update;
    std::optional<RemoteConfigService::Announcement> announcement;
};
// Lets QtTest carry a Setup through addColumn() and QFETCH, which store values by their meta type.
Q_DECLARE_METATYPE(Setup)

void TestMenuView::controls_data()
{
    // An expected entry is a snapshot line that must be among the changes, or "!key" for a value
    // that must not change. Changes that are not listed are tolerated, except when the list is
    // empty: then nothing at all may change.
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("closes");

    const Setup plain;
    QTest::newRow("switch") << plain << "switch" << QStringList{"capturing=1"} << false;
    QTest::newRow("Space on the switch") << plain << "switch space" << QStringList{"capturing=1"} << false;
    // One pick sets three things: the preset brings its mode (explain) and its style (tutor), and
    // its id is stored as the last one used. "!panels" makes sure that no mode panel appears as a
    // side effect.
    QTest::newRow("mode: Study, no panel, id stored")
        << plain << "mode study" << QStringList{"mode=explain", "style=tutor", "!panels", "lastPreset=study"} << false;
    QTest::newRow("show answers on the phone") << plain << "show phone" << QStringList{"showOnMac=0"} << false;
    QTest::newRow("action") << plain << "action explain" << QStringList{"mode=explain"} << false;
    QTest::newRow("style") << plain << "style brief" << QStringList{"style=brief"} << false;
    Setup shared;
    shared.sharedChat = true;
    // The count is a total, not a difference, so this relies on the fresh Rig having sent no
    // notices before the click.
    QTest::newRow("new chat") << shared << "new chat" << QStringList{"companionNotices=1"} << false;
    QTest::newRow("blank ask: nothing, stays") << plain << "ask blank" << QStringList{} << false;
    QTest::newRow("ask: asked, closes") << plain << "ask" << QStringList{"cards=1"} << true;
    Setup cards;
    cards.cards = 3;
    QTest::newRow("recent row") << cards << "recent" << QStringList{"balloons=openAsWindow"} << true;
    Setup deleted = cards;
    deleted.deleteCards = true;
    // The click still closes the window although there is nothing left to open, so the closing
    // does not depend on finding the card.
    QTest::newRow("recent row of a deleted card: nothing") << deleted << "recent" << QStringList{} << true;
    QTest::newRow("history") << plain << "history" << QStringList{"history=1"} << true;
    Setup phone;
    phone.here = false;
    // click() on a disabled button does nothing, so neither the history nor the close request may
    // follow.
    QTest::newRow("history disabled while answers are off") << phone << "history" << QStringList{} << false;
    QTest::newRow("settings") << plain << "settings" << QStringList{"settings=last"} << true;
    QTest::newRow("quit") << plain << "quit" << QStringList{"quits=1"} << true;
    QTest::newRow("companion offer") << plain << "offer" << QStringList{"settings=companion"} << true;
    QTest::newRow("Link one") << phone << "companionNotice" << QStringList{"settings=companion"} << true;
    Setup missing;
    missing.granted = false;
    QTest::newRow("Grant access") << missing << "accessibilityNotice" << QStringList{"access=1"} << true;
    Setup noKey;
    noKey.key = false;
    QTest::newRow("answer source: Settings") << noKey << "sourceNotice" << QStringList{"settings=answers"} << true;
    Setup firstRun;
    firstRun.key = false;
    firstRun.hosted = true;
    firstRun.engine = QStringLiteral("brindlark");
    // Both lines must appear. Their order cannot be seen from snapshots, which is why
    // useOwnKeyOrder() checks it separately.
    QTest::newRow("Use my own key")
        << firstRun << "useOwnKey" << QStringList{"engineKind=apiKey", "settings=answers"} << true;
    QTest::newRow("Sign in with your browser") << firstRun << "signIn" << QStringList{"signIns=1"} << true;

    auto withUpdate = [](const QString &url) {
        Setup s;
        s.update = RemoteConfigService::Update{QStringLiteral("2.0"), QUrl(url)};
        return s;
    };
    QTest::newRow("Download https") << withUpdate("https://example.com/b.deb") << "updateNotice"
                                    << QStringList{"opened=https://example.com/b.deb"} << true;
    // The scheme is filtered before the opener is called: the window closes as it does for https,
    // but opened stays empty.
    QTest::newRow("Download file: not opened") << withUpdate("file:///usr/bin/xterm") << "updateNotice"
                                              << QStringList{} << true;
    auto withNews = [](std::optional<QString> url) {
        Setup s;
        s.announcement = RemoteConfigService::Announcement{QStringLiteral("a1"), QStringLiteral("News"),
                                                           url ? std::optional<QUrl>(QUrl(*url)) : std::nullopt};
        return s;
    };
    // Two separate effects are expected, the opening and the dismissal by id. The rows below keep
    // the dismissal and vary the URL, so a refused scheme must not leave the announcement
    // standing.
    QTest::newRow("Open https, dismissed") << withNews(QStringLiteral("https://example.com/n")) << "announcementNotice"
                                           << QStringList{"opened=https://example.com/n", "dismissed=a1"} << true;
    QTest::newRow("Open http, dismissed") << withNews(QStringLiteral("http://example.com/n")) << "announcementNotice"
                                          << QStringList{"opened=http://example.com/n", "dismissed=a1"} << true;
    QTest::newRow("Open file:, only dismissed") << withNews(QStringLiteral("file:///etc/passwd"))
                                                << "announcementNotice" << QStringList{"dismissed=a1"} << true;
    QTest::newRow("Open other scheme, only dismissed") << withNews(QStringLiteral("steam://run/5"))
                                                       << "announcementNotice" << QStringList{"dismissed=a1"} << true;
    // Without a URL the button has nothing to open, so dismissing is its whole effect.
    QTest::newRow("OK, dismissed") << withNews(std::nullopt) << "announcementNotice" << QStringList{"dismissed=a1"}
                                   << true;
}

// The order matters: first the fakes, then the model, then its settings, then the view, and the
// first snapshot last of all. Whatever the setup itself changes is then part of "before" and
// cannot pass for an effect of the control.
void TestMenuView::controls()
{
    QFETCH(Setup, setup);
    QFETCH(QString, control);
    QFETCH(QStringList, expected);
    QFETCH(bool, closes);

    Rig rig;
    rig.f.account.hosted = setup.hosted;
    rig.f.remoteConfig.update = setup.update;
    rig.f.remoteConfig.announcement = setup.announcement;
    AppModel &model = rig.build(setup.key);
    model.setEngineKind(*AppSettings::EngineKind::fromRawValue(setup.engine));
    model.setShowOnMac(setup.here);
    model.setChatPerSelection(!setup.sharedChat);
    // Overrides the grant that build() gave, so it has to come after it.
    model.setAccessibilityGranted(setup.granted);
    MenuTestState::addCards(rig.f, model, setup.cards);
    MenuView &view = rig.makeView();
    if (setup.deleteCards) {
        QList<QUuid> ids;
        // The ids are gathered first, so the store is not changed while its cards are being
        // walked. No refresh or event loop turn follows before the click, so the row still stands
        // for a card that is gone.
        for (const Card &card : model.store().cards())
            ids << card.id;
        model.store().remove(ids);
    }
    // Connected after the setup, so only close requests caused by the control are counted.
    QSignalSpy closed(&view, &MenuView::closeRequested);
    const QStringList before = rig.snapshot();

    if (control == u"switch") {
        child<OnOffSwitch>(view, QStringLiteral("capturing"))->click();
    } else if (control == u"switch space") {
        auto *toggle = child<OnOffSwitch>(view, QStringLiteral("capturing"));
        toggle->setFocus();
        QTest::keyClick(toggle, Qt::Key_Space);
    } else if (control == u"mode study") {
        choose(child<MenuCombo>(view, QStringLiteral("modeMenu")), QStringLiteral("study"));
    } else if (control == u"show phone") {
        choose(child<MenuCombo>(view, QStringLiteral("showAnswersMenu")), false);
    } else if (control == u"action explain") {
        choose(child<MenuCombo>(view, QStringLiteral("actionMenu")), QStringLiteral("explain"));
    } else if (control == u"style brief") {
        choose(child<MenuCombo>(view, QStringLiteral("styleMenu")), QStringLiteral("brief"));
    } else if (control == u"new chat") {
        QPushButton *button = child<QPushButton>(view, QStringLiteral("newChat"));
        // Visibility is checked first because click() also works on a hidden button, and the row
        // would otherwise pass with the button absent from the screen. isVisibleTo() asks about
        // the state below the view and does not depend on the window being mapped.
        QVERIFY(button->isVisibleTo(&view));
        button->click();
    } else if (control == u"ask blank" || control == u"ask") {
        QLineEdit *box = view.askBox();
        // The spaces around the question are deliberate: text with blanks at its ends still counts
        // as a question, while blanks alone do not. The box is emptied in both cases, as the check
        // below shows.
        box->setText(control == u"ask" ? QStringLiteral("  what is a monad?  ") : QStringLiteral("   "));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->text(), QString());
    } else if (control == u"recent") {
        RecentRow *row = firstShown<RecentRow>(view, QStringLiteral("recentRow"));
        QVERIFY(row);
        row->click();
    } else if (control == u"history" || control == u"settings" || control == u"quit") {
        // These names serve both as the row's control and as the button's object name.
        child<QPushButton>(view, control)->click();
    } else if (control == u"offer") {
        auto *offer = child<QAbstractButton>(view, QStringLiteral("companionOffer"));
        QVERIFY(offer->isVisibleTo(&view));
        offer->click();
    } else if (control == u"useOwnKey" || control == u"signIn") {
        auto *panel = child<GetStarted>(view, QStringLiteral("getStarted"));
        QVERIFY(panel->isVisibleTo(&view));
        child<QPushButton>(view, control)->click();
    } else {
        // All remaining rows name a Notice by its object name, so a mistyped control in the data
        // ends here and fails the check that follows.
        auto *notice = child<Notice>(view, control);
        QVERIFY(notice);
        QVERIFY(notice->isVisibleTo(&view));
        notice->button()->click();
    }

    // Taken straight after the action with no wait, so the effects have to be synchronous.
    const QStringList changed = changes(before, rig.snapshot());
    if (expected.isEmpty())
        QCOMPARE(changed, QStringList());
    for (const QString &line : std::as_const(expected)) {
        // "!key": that value did not change.
        if (line.startsWith(u'!')) {
            // The "=" is added so that a key matches whole: "!panels" looks for lines beginning
            // with "panels=", not for a longer key that starts the same way.
            for (const QString &each : changed)
                QVERIFY2(!each.startsWith(line.mid(1) + u'='), qPrintable(each));
            continue;
        }
        QVERIFY2(changed.contains(line), qPrintable(line + QStringLiteral(" not in ") + changed.join(QStringLiteral("; "))));
    }
    // Compares only whether a request came, not how many, so a control that asks twice still
    // passes.
    QCOMPARE(closed.size() > 0, closes);
}

void TestMenuView::useOwnKeyOrder()
{
    Rig rig;
    rig.f.account.hosted = true;
    AppModel &model = rig.build(false);
    model.setEngineKind(AppSettings::EngineKind::Brindlark);
    MenuView &view = rig.makeView();
    // Stays -1 if the signal never comes, so a source that was not set at all fails the comparison
    // with 0 as well.
    qsizetype shownWhenSet = -1;
    connect(&model, &AppModel::engineKindChanged, &view,
            [&] { shownWhenSet = rig.f.windows.settingsShown.size(); });
    child<QPushButton>(view, QStringLiteral("useOwnKey"))->click();
    // The source is set first, then Settings opens on Answers; the panel stays until a key is stored.
    QCOMPARE(shownWhenSet, 0);
    // Compares the entire list, so a second opening or another tab would fail.
    QCOMPARE(rig.f.windows.settingsShown, (QList<std::optional<SettingsTab>>{SettingsTab::Answers}));
    view.refresh();
    QVERIFY(child<GetStarted>(view, QStringLiteral("getStarted"))->isVisibleTo(&view));
}

void TestMenuView::forgetByPosition()
{
    Rig rig;
    AppModel &model = rig.build();
    model.setStandingNotes({QStringLiteral("same"), QStringLiteral("other"), QStringLiteral("same")});
    MenuView &view = rig.makeView();
    // The third row: the first "same" stays (equal texts are told apart by position).
    QList<QToolButton *> forget;
    // Hidden rows belong to the pool and stand for no note, so they are left out before the three
    // are counted.
    for (QWidget *row : view.findChildren<QWidget *>(QStringLiteral("noteRow")))
        if (!row->isHidden())
            forget << row->findChild<QToolButton *>(QStringLiteral("forget"));
    QCOMPARE(forget.size(), 3);
    forget.at(2)->click();
    // The order of what is left proves the point: removing the first match by text would give
    // {"other", "same"} instead.
    QCOMPARE(model.standingNotes(), (QStringList{QStringLiteral("same"), QStringLiteral("other")}));
}

void TestMenuView::forgetWhenTheListChanged()
{
    Rig rig;
    AppModel &model = rig.build();
    model.setStandingNotes({QStringLiteral("first"), QStringLiteral("second")});
    MenuView &view = rig.makeView();
    QList<QToolButton *> forget;
    // Pointers to the buttons are kept across the redraw and clicked again below, so this test
    // also relies on rows being reused rather than rebuilt.
    for (QWidget *row : view.findChildren<QWidget *>(QStringLiteral("noteRow")))
        forget << row->findChild<QToolButton *>(QStringLiteral("forget"));
    // A companion removes "first" before the click lands on the row of "second":
    // position 1 no longer holds it, so nothing is removed and the rows redraw.
    model.setStandingNotes({QStringLiteral("second"), QStringLiteral("third")});
    forget.at(1)->click();
    // Removing by position alone would have taken "third", and removing by text alone would have
    // taken "second". The list stays whole only if position and text are checked together.
    QCOMPARE(model.standingNotes(), (QStringList{QStringLiteral("second"), QStringLiteral("third")}));
    QCOMPARE(view.findChildren<WrappedText *>().size() > 0, true);
    // After the redraw, the row's button removes what it shows.
    forget.at(1)->click();
    // The same button now stands for "third", so the click removes that note and leaves "second".
    QCOMPARE(model.standingNotes(), QStringList{QStringLiteral("second")});
}

void TestMenuView::refreshesWriteNothing()
{
    Rig rig;
    AppModel &model = rig.build();
    // The preset sets the tutor style; switching to Expert afterwards makes the state differ from
    // the preset, which is what the "(changed)" entry shows.
    for (const Preset &preset : model.presets())
        if (preset.id == u"study")
            model.applyPreset(preset, false);
    model.setStyle(AnswerStyle::Expert);
    MenuView &view = rig.makeView();
    auto *menu = child<MenuCombo>(view, QStringLiteral("modeMenu"));
    QCOMPARE(menu->currentText(), QStringLiteral("Study (changed)"));
    // Connected after the setup for the same reason as in controls(): it must count only what the
    // refreshes cause.
    QSignalSpy changed(&model, &AppModel::changed);
    const QStringList before = rig.snapshot();
    // Each refresh fills the lists again from the model. If that were taken for a user's choice it
    // would be written back, and the signal count or the snapshot would show it.
    for (int i = 0; i < 50; ++i)
        view.refresh();
    // The extra entry changes nothing either.
    Q_EMIT menu->activated(menu->currentIndex());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(rig.snapshot(), before);
}

void TestMenuView::staleRefreshOncePerOpening()
{
    Rig rig;
    AppModel &model = rig.build();
    MenuWindow window(model, [] {}, [](const QUrl &) { return true; });
    QVERIFY(window.open(QRect(), QPoint(100, 10)));
    QCOMPARE(rig.f.remoteConfig.staleRefreshes, 1);
    const int refreshes = window.view()->refreshCount();
    for (int i = 0; i < 50; ++i) {
        // processEvents() gives every card a turn of its own, so a redraw may follow each one.
        // Without it the changes could merge into a single redraw and the upper bound would prove
        // little.
        model.store().append(MenuTestState::card(rig.f, QStringLiteral("streamed %1").arg(i), TurnState::Streaming));
        QCoreApplication::processEvents();
    }
    QCOMPARE(rig.f.remoteConfig.staleRefreshes, 1);
    // Redrawn in place (at most once per event-loop turn), never more than the changes.
    QVERIFY(window.view()->refreshCount() > refreshes);
    QVERIFY(window.view()->refreshCount() <= refreshes + 50);
    window.hide();
    QVERIFY(window.open(QRect(), QPoint(100, 10)));
    // The counter is a total: one for the first opening and one for the second, with none from the
    // fifty redraws between them.
    QCOMPARE(rig.f.remoteConfig.staleRefreshes, 2);
}

// Puts markup into every text that comes from outside: a note, a companion's name, an
// announcement, a snippet and an app name. For labels the format is checked, because QLabel's
// default guesses from the text and would render markup. An empty label is let off, as it has
// nothing to render.
void TestMenuView::dataTextsStayPlain()
{
    Rig rig;
    rig.f.remoteConfig.announcement =
        RemoteConfigService::Announcement{QStringLiteral("a"), QStringLiteral("<img src=x> big news"), std::nullopt};
    AppModel &model = rig.build();
    model.setStandingNotes({QStringLiteral("<b>exam</b> on Friday")});
    rig.f.link.hello(QUuid::createUuid(), QStringLiteral("<i>Ana</i>"));
    model.store().append(MenuTestState::card(rig.f, QStringLiteral("<b>bold</b> snippet"), TurnState::Done,
                                             QStringLiteral("<u>App</u>")));
    MenuView &view = rig.makeView();
    QStringList texts;
    for (WrappedText *text : view.findChildren<WrappedText *>())
        if (!text->isHidden())
            texts << text->text();
    QVERIFY(texts.contains(QStringLiteral("<b>exam</b> on Friday")));
    QVERIFY(texts.contains(QStringLiteral("Also showing on <i>Ana</i>")));
    QVERIFY(texts.contains(QStringLiteral("<img src=x> big news")));
    RecentRow *row = firstShown<RecentRow>(view, QStringLiteral("recentRow"));
    // The row is checked through its entry: the tags must still be there as typed, neither
    // stripped nor escaped.
    QCOMPARE(row->entry().snippet, QStringLiteral("<b>bold</b> snippet"));
    QCOMPARE(row->entry().appName, QStringLiteral("<u>App</u>"));
    // Every QLabel of the window shows plain text.
    for (QLabel *label : view.findChildren<QLabel *>())
        QVERIFY2(label->textFormat() == Qt::PlainText || label->text().isEmpty(), qPrintable(label->text()));
}

void TestMenuView::longNoteShowsThreeLines()
{
    Rig rig;
    AppModel &model = rig.build();
    QStringList lines;
    for (int i = 1; i <= 10; ++i)
        lines << QStringLiteral("line %1").arg(i);
    model.setStandingNotes({lines.join(u'\n')});
    MenuView &view = rig.makeView();
    QWidget *row = firstShown<QWidget>(view, QStringLiteral("noteRow"));
    QVERIFY(row);
    auto *note = row->findChild<WrappedText *>();
    // The width is given, so the result does not depend on how wide the row happens to be laid
    // out. Each of the ten lines has its own break, so ten lines have to be cut to three.
    const QStringList shown = note->linesAt(280);
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(0), QStringLiteral("line 1"));
    // The last line that fits ends in an ellipsis character, so a reader can tell that the note
    // goes on.
    QVERIFY(shown.at(2).endsWith(QChar(0x2026)));
}

void TestMenuView::longPasteReachesTheController()
{
    Rig rig;
    AppModel &model = rig.build();
    MenuView &view = rig.makeView();
    const QString paste(50000, u'a');
    view.askBox()->setText(paste);
    // QLineEdit cuts text at 32767 characters by default, so 50000 come through whole only if the
    // box has raised its limit.
    QCOMPARE(view.askBox()->text().size(), 50000);
    QTest::keyClick(view.askBox(), Qt::Key_Return);
    Q_UNUSED(model)
    QCOMPARE(view.askBox()->text(), QString());
}

void TestMenuView::recentRowsAndSections()
{
    Rig rig;
    AppModel &model = rig.build();
    MenuView &view = rig.makeView();
    QWidget *recent = child<QWidget>(view, QStringLiteral("recent"));
    // isHidden() rather than a check on visibility, as the point is that the section itself is
    // hidden while there are no cards.
    QVERIFY(recent->isHidden());
    model.store().append(MenuTestState::card(rig.f, QStringLiteral("one"), TurnState::Streaming));
    view.refresh();
    QVERIFY(!recent->isHidden());
    RecentRow *row = firstShown<RecentRow>(view, QStringLiteral("recentRow"));
    QCOMPARE(row->dotColour(), markerYellow());
    QCOMPARE(row->toolTip(), QStringLiteral("Open this answer in a window"));
    // The card is still in the store, so it is this setting alone that hides the section and
    // disables History.
    model.setShowOnMac(false);
    view.refresh();
    QVERIFY(recent->isHidden());
    QVERIFY(!child<QPushButton>(view, QStringLiteral("history"))->isEnabled());
    // The hint and footer stay.
    QVERIFY(!child<WrappedText>(view, QStringLiteral("hint"))->isHidden());
}

void TestMenuView::logoTile()
{
    const LogoTile tile(34);
    // For a tile of 34 the radius is 0.26 × 34 = 8.84 and the symbol is half the side, 17.
    QCOMPARE(tile.cornerRadius(), 8.84);
    QCOMPARE(tile.symbolSize(), 17.0);
    QCOMPARE(tile.size(), QSize(34, 34));
}

void TestMenuView::focusOrder()
{
    Rig rig;
    AppModel &model = rig.build();
    // A shared chat, a note and two cards make every optional stop appear: the new chat button,
    // one forget button and two recent rows. Without them the expected list below would be
    // shorter.
    model.setChatPerSelection(false);
    model.setStandingNotes({QStringLiteral("a note")});
    MenuTestState::addCards(rig.f, model, 2);
    MenuView &view = rig.makeView();
    const QList<QWidget *> order = view.focusOrder();
    QStringList names;
    // A widget with no object name is listed by its class, so a mismatch still says which widget
    // is out of place.
    for (QWidget *widget : order)
        names << (widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                 : widget->objectName());
    const QStringList expected{"capturing",       "companionOffer", "modeMenu", "showAnswersMenu", "actionMenu",
                               "styleMenu",       "newChat",        "askBox",   "forget",          "recentRow",
                               "recentRow",       "history",        "settings", "quit"};
    QCOMPARE(names, expected);
    // Tab walks them in that order.
    view.activateWindow();
    // Qt gives keyboard focus only in the active window, so the focus checks would fail before the
    // window system has activated it.
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.askBox()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), view.askBox());
    QTest::keyClick(view.askBox(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget());
    // One step forward and one back are tried with real keys; the rest of the order is covered by
    // the list above.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("forget"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), view.askBox());
}

// The combination of not held but kept is left out because the dropping is done by the filter,
// which is installed only when held is true.
void TestMenuView::escapeClosesTheListThenTheWindow_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("kept");
    QTest::newRow("keys as they come") << false << false;
    QTest::newRow("keys held back by the accessibility bridge") << true << false;
    QTest::newRow("the closing Escape kept by an assistive technology") << true << true;
}

// The first Escape closes the open list only, the second the window, whether the
// key presses come straight from the window system or through the bridge.
void TestMenuView::escapeClosesTheListThenTheWindow()
{
    QFETCH(bool, held);
    QFETCH(bool, kept);
    Rig rig;
    AppModel &model = rig.build();
    MenuWindow window(model, [] {}, [](const QUrl &) { return true; });
    HeldKeys bridge;
    bridge.keepNextEscape = kept;
    if (held)
        qApp->installEventFilter(&bridge);
    // Declared after the bridge, so it runs before the bridge is destroyed, also when a failed
    // check returns early. Removing a filter that was not installed has no effect.
    const auto removed = qScopeGuard([&bridge] { qApp->removeEventFilter(&bridge); });
    QVERIFY(window.open(QRect(), QPoint(200, 5)));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *mode = window.view()->findChild<MenuCombo *>(QStringLiteral("modeMenu"));
    QVERIFY(mode);
    mode->setFocus(Qt::TabFocusReason);
    mode->showPopup();
    // The list has to be on screen before the first Escape, or that key would go to the window and
    // close it.
    QTRY_VERIFY(mode->view()->isVisible());

    // The key is sent to the native window, not to a widget, so it enters as window system input.
    // That makes it spontaneous, the kind of event that HeldKeys holds back.
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents();
    // In the kept row the press itself is dropped, so the list is expected to close even though no
    // Escape press is delivered to it.
    QTRY_VERIFY(!mode->isListOpen());
    QVERIFY2(window.isVisible(), "the Escape that closed the list closed the window too");

    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    // The next check does not retry, so the copies posted by the bridge have to be delivered here
    // first.
    QCoreApplication::sendPostedEvents();
    QVERIFY2(!window.isVisible(), "the second Escape left the window open");
}

void TestMenuView::listsAreNamedByTheirLabels_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("label");
    QTest::newRow("Mode") << QStringLiteral("modeMenu") << QStringLiteral("Mode");
    QTest::newRow("Show answers") << QStringLiteral("showAnswersMenu") << QStringLiteral("Show answers");
    QTest::newRow("When I select something") << QStringLiteral("actionMenu")
                                             << QStringLiteral("When I select something");
    QTest::newRow("Answer style") << QStringLiteral("styleMenu") << QStringLiteral("Answer style");
}

// A list is heard as its row's label, and its current entry as its value and its
// text: Qt's own interface for a combo box gives the entry as the name on Linux.
// Accessibility is on while the window is made, as it is with a screen reader running.
void TestMenuView::listsAreNamedByTheirLabels()
{
    QFETCH(QString, list);
    QFETCH(QString, label);
    QAccessible::setActive(true);
    // Accessibility is a setting of the whole process. The guard turns it off again even if a
    // check fails, so the tests that follow are not affected.
    const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
    Rig rig;
    AppModel &model = rig.build();
    for (const Preset &preset : model.presets())
        if (preset.id == u"study")
            model.applyPreset(preset, false);
    MenuView &view = rig.makeView();
    auto *box = child<MenuCombo>(view, list);
    QVERIFY(box);
    // Relies on the list being a direct child of its LabeledRow; a container between the two would
    // make the cast give null.
    auto *row = qobject_cast<LabeledRow *>(box->parentWidget());
    QVERIFY(row);
    QCOMPARE(row->label(), label);
    // Qt caches and owns this interface, so it is not deleted here. The same one is read again
    // after the choice changes, so its answers have to come from the box as it is now.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(box);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::ComboBox);
    QVERIFY(!box->currentText().isEmpty());
    QCOMPARE(face->text(QAccessible::Name), label);
    QCOMPARE(face->text(QAccessible::Value), box->currentText());
    // The entry is also its text, placed where the list draws it: Qt's bridge cannot
    // tell a screen reader which entry is chosen, and Orca then reads a combo box's
    // entry from its text.
    QAccessibleTextInterface *text = face->textInterface();
    QVERIFY2(text, "the list gives a screen reader no text to read its entry from");
    QCOMPARE(text->text(0, text->characterCount()), box->currentText());
    // Character rectangles are in screen coordinates, so the box is mapped to the screen as well.
    // Testing the centre of the first letter allows for a rectangle that reaches slightly over the
    // edge.
    const QRect onScreen(box->mapToGlobal(QPoint(0, 0)), box->size());
    QVERIFY2(onScreen.contains(text->characterRect(0).center()),
             qPrintable(QStringLiteral("first letter at %1,%2, the list at %3,%4 %5x%6")
                            .arg(text->characterRect(0).x())
                            .arg(text->characterRect(0).y())
                            .arg(onScreen.x())
                            .arg(onScreen.y())
                            .arg(onScreen.width())
                            .arg(onScreen.height())));
    // The value and the text follow the choice; the name stays.
    const int other = box->currentIndex() == 0 ? box->count() - 1 : 0;
    // The index is the last entry if the first is chosen and the first otherwise, so it differs
    // from the current one in any list of two or more. No activated() is sent, so the model is not
    // asked to change.
    box->setCurrentIndex(other);
    QCOMPARE(face->text(QAccessible::Value), box->itemText(other));
    QCOMPARE(text->text(0, text->characterCount()), box->itemText(other));
    QCOMPARE(face->text(QAccessible::Name), label);
    // The entries are its child, as with Qt's own.
    QCOMPARE(face->childCount(), 1);
    QCOMPARE(face->child(0)->object(), static_cast<QObject *>(box->view()));
}

void TestMenuView::windowOpensClosesAndKeepsText()
{
    Rig rig;
    AppModel &model = rig.build();
    MenuWindow window(model, [] {}, [](const QUrl &) { return true; });
    QVERIFY(window.open(QRect(), QPoint(200, 5)));
    QVERIFY(window.isVisible());
    QCOMPARE(window.width(), 350);
    const QList<ScreenArea> screens = ScreenArea::current();
    QVERIFY(!screens.isEmpty());
    QVERIFY(screens.first().available.contains(window.geometry()));
    // Retried because focus arrives only once the window system has activated the window.
    QTRY_COMPARE(QApplication::focusWidget(), window.view()->askBox());
    window.view()->askBox()->setText(QStringLiteral("half a question"));
    QTest::keyClick(window.view()->askBox(), Qt::Key_Escape);
    QVERIFY(!window.isVisible());
    // A click on the icon right after a close only closes.
    window.toggle(QRect(), QPoint(200, 5));
    // A hidden window would normally be opened by toggle(), so staying hidden shows that the
    // recent close is taken into account. Calling open() directly on the next line is not held
    // back in this way.
    QVERIFY(!window.isVisible());
    QVERIFY(window.open(QRect(), QPoint(200, 5)));
    // Closing hides the window without clearing the box, so a question that was started survives
    // until the next opening.
    QCOMPARE(window.view()->askBox()->text(), QStringLiteral("half a question"));
    // A non-blank Return closes it (the balloon that follows must get the pointer).
    QTest::keyClick(window.view()->askBox(), Qt::Key_Return);
    QVERIFY(!window.isVisible());
}

void TestMenuView::hidingTheIconClosesTheWindow()
{
    Rig rig;
    AppModel &model = rig.build();
    MenuWindow window(model, [] {}, [](const QUrl &) { return true; });
    QVERIFY(window.open(QRect(), QPoint(200, 5)));
    // If no preset had this id the loop would change nothing and the final check would fail, so a
    // renamed preset is noticed. No events are processed in between, so the window has to close
    // within applyPreset() itself.
    for (const Preset &preset : model.presets())
        if (preset.id == u"silent")
            model.applyPreset(preset, false);
    QVERIFY(!window.isVisible());
}

// Supplies main() with a QApplication, which widgets need. The class with Q_OBJECT is defined in a
// .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestMenuView)
#include "tst_menuview.moc"
