// Pictures of the menu window's first-run panel with the real account against the
// fake service: signed out with the account's notice, then signed in. Drawn offscreen
// into build/tests/service/screenshots for a person to look at.
#include "HostedRig.h"
#include "menubar/ui/MenuView.h"

#include <QDir>

namespace {

void save(QWidget &widget, const QString &name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    widget.resize(widget.sizeHint());
    QCoreApplication::processEvents();
    const QPixmap picture = widget.grab();
    QVERIFY(!picture.isNull());
    QVERIFY(picture.save(folder + u'/' + name + QStringLiteral(".png")));
}

} // namespace

class TestHostedShots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstRunPanel();
};

void TestHostedShots::firstRunPanel()
{
    HostedRig rig;
    rig.hosted.browser.opens = false;
    AppModel &model = rig.build(QStringLiteral("engineKind=brindlark\n"));
    model.setAccessibilityGranted(true);
    MenuView view(model, [] {}, [](const QUrl &) { return true; });
    view.show();
    view.refresh();
    QVERIFY(model.needsSetup());

    // The browser does not open: the account's own sentence shows in the panel.
    rig.account->startBrowserSignIn();
    QTRY_COMPARE_WITH_TIMEOUT(rig.account->notice(),
                              std::optional<QString>(QStringLiteral("Could not start browser sign-in. Try again.")),
                              20000);
    view.refresh();
    save(view, QStringLiteral("hosted-firstrun-notice"));

    // Signed in through the browser: the panel goes.
    rig.hosted.browser.opens = true;
    QVERIFY(rig.hosted.signInThroughBrowser());
    QTRY_VERIFY_WITH_TIMEOUT(!model.needsSetup(), 20000);
    view.refresh();
    save(view, QStringLiteral("hosted-signed-in"));
}

QTEST_MAIN(TestHostedShots)
#include "tst_hostedshots.moc"
