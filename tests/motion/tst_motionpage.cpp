// The page the animation process shows, driven in this process: what its markup may
// run, and everything it may not reach.
#include "motion/MotionDocument.h"
#include "motion/ui/MotionPage.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace {

// Runs a script in the page and waits for its result.
QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    std::optional<QVariant> result;
    page->runJavaScript(script, [&result](const QVariant &value) { result = value; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
        return QStringLiteral("<no answer>");
    return *result;
}

// One page showing the document for `markup`, 400 x 300, as the animation process makes it.
struct Shown
{
    MotionPage::RequestFilter filter;
    QWebEngineProfile *profile = MotionPage::makeProfile(&filter);
    MotionPage *page = new MotionPage(profile, nullptr);
    QWebEngineView view;
    QSignalSpy finished{page, &QWebEnginePage::loadFinished};

    explicit Shown(const QString &markup)
    {
        view.setPage(page);
        view.resize(400, 300);
        view.show();
        page->show(MotionDocument::build(markup, false));
    }
    ~Shown()
    {
        // The page goes before its profile.
        view.setPage(nullptr);
        delete page;
        delete profile;
    }

    // Waits for the load number `count` to finish; whether it succeeded.
    bool loaded(int count = 1)
    {
        if (!QTest::qWaitFor([&] { return finished.count() >= count; }, 20000))
            return false;
        return finished.at(count - 1).first().toBool();
    }
};

} // namespace

class TestMotionPage : public QObject
{
    Q_OBJECT

public:
    // The web engine wants this before the application object exists.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private Q_SLOTS:
    void initialLoadIsAllowed()
    {
        Shown shown(QStringLiteral("<div id=\"d\">hi</div><script>document.body.dataset.ran = 'yes'</script>"));
        QVERIFY(shown.loaded());
        QCOMPARE(evaluate(shown.page, QStringLiteral("document.body.dataset.ran")).toString(), QStringLiteral("yes"));
        QCOMPARE(evaluate(shown.page, QStringLiteral("getComputedStyle(document.documentElement)"
                                                     ".getPropertyValue('--fg').trim()"))
                     .toString(),
                 QStringLiteral("#1A1A1E"));
        QVERIFY(!shown.page->allowNext);
        QCOMPARE(shown.page->refused, 0);
        QVERIFY(shown.profile->isOffTheRecord());

        // Each new document is one more allowed load.
        shown.page->show(MotionDocument::build(QStringLiteral("<p>again</p>"), true));
        QVERIFY(shown.loaded(2));
        QCOMPARE(shown.page->refused, 0);
        QCOMPARE(evaluate(shown.page, QStringLiteral("getComputedStyle(document.documentElement)"
                                                     ".getPropertyValue('--fg').trim()"))
                     .toString(),
                 QStringLiteral("#F3F1EC"));
    }

    void navigationsAreRefused_data()
    {
        QTest::addColumn<QString>("markup");
        // Every target is an address the engine itself would let a page go to.
        QTest::newRow("script sets the location")
            << "<p id=\"mine\">x</p><script>setTimeout(() => { location.href = '%1' }, 0)</script>";
        QTest::newRow("meta refresh") << "<meta http-equiv=\"refresh\" content=\"0;url=%1\"><p id=\"mine\">x</p>";
        QTest::newRow("link clicked by script")
            << "<a id=\"a\" href=\"%1\">go</a><p id=\"mine\">x</p>"
               "<script>setTimeout(() => document.getElementById('a').click(), 0)</script>";
        QTest::newRow("reload") << "<p id=\"mine\">x</p><script>setTimeout(() => location.reload(), 0)</script>";
    }
    void navigationsAreRefused()
    {
        QFETCH(QString, markup);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString away = QStringLiteral("http://127.0.0.1:%1/away").arg(server.serverPort());
        Shown shown(markup.contains(QStringLiteral("%1")) ? markup.arg(away) : markup);
        QVERIFY(shown.loaded());
        QTRY_VERIFY_WITH_TIMEOUT(shown.page->refused > 0, 10000);
        QCOMPARE(evaluate(shown.page, QStringLiteral("!!document.getElementById('mine')")).toBool(), true);
        QCOMPARE(shown.page->url().scheme(), QStringLiteral("data"));
        QVERIFY(!shown.page->allowNext);
        QVERIFY(!server.hasPendingConnections());
    }

    // Frames load nothing: the policy has no frame source, and frame navigations are refused.
    void framesLoadNothing()
    {
        Shown shown(QStringLiteral("<iframe id=\"f\" src=\"data:text/html,<p id=inner>in</p>\"></iframe>"));
        QVERIFY(shown.loaded());
        QCOMPARE(evaluate(shown.page, QStringLiteral("(() => { try { const d = document.getElementById('f')"
                                                     ".contentDocument; return !!(d && d.getElementById('inner')); }"
                                                     " catch (e) { return false; } })()"))
                     .toBool(),
                 false);
    }

    void windowsCannotBeOpened()
    {
        Shown shown(QStringLiteral("<p>x</p>"));
        QVERIFY(shown.loaded());
        QCOMPARE(evaluate(shown.page, QStringLiteral("window.open('data:text/html,x') === null")).toBool(), true);
        QCOMPARE(evaluate(shown.page, QStringLiteral("window.open('about:blank', '_blank') === null")).toBool(), true);
    }

    // Requests never leave the page: the policy stops them in the page, the filter in the engine.
    void requestsAreBlocked()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
        Shown shown(QStringLiteral("<img src=\"%1img.png\"><script>fetch('%1x').then(() => document.title = 'reached')"
                                   ".catch(() => document.title = 'blocked')</script>")
                        .arg(address));
        QVERIFY(shown.loaded());
        QTRY_COMPARE_WITH_TIMEOUT(shown.page->title(), QStringLiteral("blocked"), 10000);

        // Even a navigation the policy let through reaches nothing.
        const int blockedBefore = shown.filter.blocked;
        shown.page->allowNext = true;
        shown.page->load(QUrl(address));
        QTRY_VERIFY_WITH_TIMEOUT(shown.filter.blocked > blockedBefore, 10000);
        QVERIFY(!server.hasPendingConnections());
        QVERIFY(!server.waitForNewConnection(50));
    }

    void filterAllows_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("data") << "data:text/plain,x" << true;
        QTest::newRow("blob") << "blob:null/1234" << true;
        QTest::newRow("about") << "about:blank" << true;
        QTest::newRow("upper-case scheme") << "DATA:text/plain,x" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("https") << "https://example.org" << false;
        QTest::newRow("websocket") << "ws://127.0.0.1:1/" << false;
    }
    void filterAllows()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(MotionPage::RequestFilter::allows(QUrl(url)), allowed);
    }
};

QTEST_MAIN(TestMotionPage)
#include "tst_motionpage.moc"
