// Pictures of the menu window and the mode panel in their main states, light and
// dark, drawn offscreen into build/tests/menubar/screenshots for a person to look at.
#include "MenuTestState.h"

#include "FakeTimerSource.h"

#include "menubar/ui/HUDView.h"
#include "menubar/ui/MenuView.h"
#include "menubar/ui/ModeHUD.h"
#include "platform/Appearance.h"

#include <QDir>
#include <QtTest>

namespace {

// Creates the folder on the first call; mkpath also succeeds when it already exists. Its result is
// not checked here, so a folder that can't be made shows up as a failed picture.save() in save().
QString shotPath(const QString &name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder + u'/' + name + QStringLiteral(".png");
}

// A failed QVERIFY returns from this helper only. The calling test then runs on to its last line,
// so the forced appearance is lifted even after a failed picture.
void save(QWidget &widget, const QString &name)
{
    // Its own wanted size (adjustSize would cap it at the small offscreen screen).
    widget.resize(widget.sizeHint());
    // Handles the events still queued after the resize, so that the grab shows the widget at its
    // new size.
    QCoreApplication::processEvents();

    const QPixmap picture = widget.grab();
    QVERIFY(!picture.isNull());
    QVERIFY(picture.save(shotPath(name)));
}

} // namespace

// The checks in save() ask only that a picture was drawn and written. None is compared with a
// stored image, so a changed look does not fail the test.
class TestMenuShots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void window_data();
    void window();
    void modePanel_data();
    void modePanel();
};

void TestMenuShots::window_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("dark");
    // Four states in two appearances make eight rows. The tag also names the file: "remote" in
    // dark gives menu-remote-dark.png, so tags must stay unique or one picture overwrites another.
    for (const char *state : {"firstrun", "everyday", "remote", "companion"}) {
        QTest::newRow(qPrintable(QString::fromLatin1(state) + QStringLiteral("-light"))) << state << false;
        QTest::newRow(qPrintable(QString::fromLatin1(state) + QStringLiteral("-dark"))) << state << true;
    }
}

void TestMenuShots::window()
{
    QFETCH(QString, state);
    QFETCH(bool, dark);
    // Forced before the view is built, so that it is dark or light from the start. The setting is
    // shared between rows, hence the reset at the end.
    Appearance::shared().force(dark);
    AppFixture f;
    const bool firstRun = state == u"firstrun";
    // The account and remote configuration are filled in before everyday() is given the fixture;
    // the model's own settings follow after it.
    if (firstRun) {
        f.account.hosted = true;
        f.account.noticeText = QStringLiteral("The sign-in page could not be opened.");
    }
    if (state == u"remote") {
        f.remoteConfig.update = RemoteConfigService::Update{QStringLiteral("2.4"), QUrl(QStringLiteral("https://e.x/d"))};
        f.remoteConfig.announcement = RemoteConfigService::Announcement{
            QStringLiteral("a"),
            QStringLiteral("Modes are here: switch nine settings at once with Ctrl+Alt+M, or pick one from this "
                           "window. Settings > Modes lets you make your own."),
            QUrl(QStringLiteral("https://e.x/n"))};
    }
    AppModel &model = MenuTestState::everyday(f, !firstRun);
    if (firstRun) {
        model.setEngineKind(AppSettings::EngineKind::Brindlark);
        model.setAccessibilityGranted(false);
    }
    // The texts are awkward on purpose: a note with markup in it, a note of five lines, a
    // selection with a line break. The three cards cover a finished, a failed and a streaming
    // turn.
    if (state == u"everyday") {
        model.setCapturing(true);
        model.setChatPerSelection(false);
        model.setStandingNotes({QStringLiteral("I'm studying for a <b>biology</b> exam on Friday"),
                                QStringLiteral("Keep answers short\nand use metric units\nalways\nplease\nthanks")});
        f.link.hello(QUuid::createUuid(), QStringLiteral("Ana's iPad"));
        model.store().append(MenuTestState::card(f, QStringLiteral("mitochondria"), TurnState::Done,
                                                 QStringLiteral("Firefox")));
        model.store().append(MenuTestState::card(f, QStringLiteral("The Krebs cycle,\nalso known as the citric acid "
                                                                   "cycle, is a series of chemical reactions"),
                                                 TurnState::Failed, QStringLiteral("Evince")));
        model.store().append(MenuTestState::card(f, QStringLiteral("oxidative phosphorylation"), TurnState::Streaming,
                                                 QStringLiteral("LibreOffice Writer")));
    }
    if (state == u"companion") {
        model.setCapturing(true);
        model.setShowOnMac(false);
    }
    MenuView view(model, [] {}, [](const QUrl &) { return true; });
    view.show();
    // Must come before save(), which takes the window's size from its size hint.
    view.refresh();
    save(view, QStringLiteral("menu-") + QString::fromLatin1(QTest::currentDataTag()));
    Appearance::shared().force(std::nullopt);
}

void TestMenuShots::modePanel_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("dark");
    const QString shortDetail = QStringLiteral("Balloon on this Mac · sends right away · one running chat · Tutor style");
    // Nine parts against four in the short text, to show how the panel copes with a long detail
    // line.
    const QString nine = QStringLiteral("iPhone or iPad only · sends after you confirm · one running chat · Brief "
                                        "style · Summarize · Deep depth · no animations · memory off · menu bar icon "
                                        "hidden");
    QTest::newRow("short-light") << shortDetail << false;
    QTest::newRow("short-dark") << shortDetail << true;
    QTest::newRow("nine-light") << nine << false;
    QTest::newRow("nine-dark") << nine << true;
}

void TestMenuShots::modePanel()
{
    QFETCH(QString, detail);
    QFETCH(bool, dark);
    Appearance::shared().force(dark);
    // Nothing here advances this clock, so no timer driven by it runs out while the picture is
    // taken. Clock and timers are declared before the panel's owner and so outlive it.
    FakeClock clock;
    FakeTimerSource timers(clock);
    ModeHUD hud(timers);
    hud.show(QStringLiteral("Study"), QStringLiteral("graduationcap"), detail);
    hud.panel()->setWindowOpacity(1.0);
    save(*hud.panel(), QStringLiteral("modepanel-") + QString::fromLatin1(QTest::currentDataTag()));
    hud.hide();
    Appearance::shared().force(std::nullopt);
}

// Widgets need a QApplication, which this macro creates; QTEST_APPLESS_MAIN would not do here.
QTEST_MAIN(TestMenuShots)
#include "tst_menushots.moc"
