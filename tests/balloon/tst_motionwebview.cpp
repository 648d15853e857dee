#include "LogCapture.h"

#include "balloon/ui/MarkdownBlocks.h"
#include "balloon/ui/MarkdownView.h"
#include "balloon/ui/MotionBlock.h"
#include "balloon/ui/MotionPlaceholder.h"
#include "balloon/ui/MotionWebView.h"
#include "balloon/ui/PlainButton.h"
#include "platform/Appearance.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <optional>

namespace {

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// Runs a script in the page and waits for its result.
QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    std::optional<QVariant> result;
    page->runJavaScript(script, [&result](const QVariant &value) { result = value; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
        return QStringLiteral("<no answer>");
    return *result;
}

// An answer whose only block is a finished animation, shown at 400 pixels wide.
struct Shown
{
    QWidget holder;
    MarkdownView *view = new MarkdownView(&holder);

    explicit Shown(const QString &markup)
    {
        view->setText(QStringLiteral("```motion\n") + markup + QStringLiteral("\n```"));
        view->resize(400, view->heightForWidth(400));
        holder.resize(400, view->height());
        holder.show();
        settle();
    }

    MotionBlock *block() const { return qobject_cast<MotionBlock *>(view->blockStack()->blockWidgets().value(0)); }
    MotionWebView *web() const { return block() ? block()->webView() : nullptr; }
    MotionWebView::Coordinator *page() const { return web() ? web()->coordinator() : nullptr; }

    // Waits for the page's current load to finish; whether it succeeded.
    bool loaded(QSignalSpy &spy, int count = 1) const
    {
        if (!QTest::qWaitFor([&] { return spy.count() >= count; }, 20000))
            return false;
        return spy.at(count - 1).first().toBool();
    }
};

} // namespace

class TestMotionWebView : public QObject
{
    Q_OBJECT

public:
    // The web engine wants this before the application object exists.
    static void initMain() { MotionWebView::prepareApplication(); }

private Q_SLOTS:
    void initTestCase() { Appearance::shared().force(false); }

    void documentGolden()
    {
        const QString expected = QStringLiteral(
            "<!doctype html>\n"
            "<meta charset=\"utf-8\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
            "script-src 'unsafe-inline'; img-src data: blob:; font-src data:; media-src data: blob:\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, maximum-scale=1, user-scalable=no\">\n"
            "<style>\n"
            ":root{color-scheme:light;--fg:#1A1A1E;--muted:#7C7D84;--surface:#F1EDE5;--accent:#E0A800;--accent2:#1F6FEB;"
            "--good:#1E8E3E;--bad:#C5221F;}\n"
            "html,body{margin:0;padding:0;width:100%;height:100%;background:transparent;color:var(--fg);"
            "font:15px -apple-system,system-ui,sans-serif;overflow:hidden;-webkit-user-select:none;"
            "-webkit-touch-callout:none}\n"
            "body{display:flex;align-items:center;justify-content:center}\n"
            "svg,canvas{display:block;width:100%;height:100%;max-width:100vw;max-height:100vh}\n"
            "</style>\n"
            "<svg viewBox=\"0 0 4 3\"></svg>");
        QCOMPARE(MotionWebView::document(QStringLiteral("<svg viewBox=\"0 0 4 3\"></svg>"), false), expected);

        const QString dark = MotionWebView::document(QStringLiteral("x"), true);
        QVERIFY(dark.contains(QStringLiteral(
            "\n:root{color-scheme:dark;--fg:#F3F1EC;--muted:#8F8E89;--surface:#1F2024;--accent:#FFD84D;"
            "--accent2:#7AB3FF;--good:#5BD778;--bad:#FF7B72;}\n")));
        QVERIFY(dark.endsWith(QStringLiteral("</style>\nx")));
    }

    void doctypes_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("kept");
        QTest::newRow("lower case") << "<!doctype html><p>x" << "<p>x";
        QTest::newRow("upper case") << "<!DOCTYPE html>\n<p>x" << "\n<p>x";
        QTest::newRow("mixed case with extras") << "<!DocType  html PUBLIC \"a\">x" << "x";
        QTest::newRow("only the first goes") << "<!doctype html>a<!DOCTYPE html>b" << "a<!DOCTYPE html>b";
        QTest::newRow("later in the text") << "a<!doctype html>b" << "ab";
        QTest::newRow("none") << "<p>x</p>" << "<p>x</p>";
        QTest::newRow("unclosed stays") << "<!doctype html" << "<!doctype html";
    }
    void doctypes()
    {
        QFETCH(QString, markup);
        QFETCH(QString, kept);
        const QString document = MotionWebView::document(markup, false);
        QVERIFY(document.startsWith(QStringLiteral("<!doctype html>\n<meta charset")));
        QVERIFY(document.endsWith(QStringLiteral("</style>\n") + kept));
    }

    void loadKey()
    {
        const QString key = MotionWebView::loadKey(QStringLiteral("abc"), 3, true);
        QVERIFY(key.startsWith(QStringLiteral("3|dark|")));
        QCOMPARE(key, MotionWebView::loadKey(QStringLiteral("abc"), 3, true));
        QVERIFY(key != MotionWebView::loadKey(QStringLiteral("abd"), 3, true));
        QVERIFY(MotionWebView::loadKey(QStringLiteral("abc"), 0, false).startsWith(QStringLiteral("0|light|")));
    }

    void fitsEngine_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("fits");
        QTest::newRow("small") << QStringLiteral("<svg></svg>") << true;
        QTest::newRow("just under 2 MiB of plain letters") << QString(2 * 1024 * 1024 - 1200, u'a') << true;
        QTest::newRow("over 2 MiB") << QString(2 * 1024 * 1024 + 1, u'a') << false;
        QTest::newRow("grows threefold when encoded") << QString(800 * 1024, u'%') << false;
        QTest::newRow("encoded but small enough") << QString(600 * 1024, u'%') << true;
    }
    void fitsEngine()
    {
        QFETCH(QString, body);
        QFETCH(bool, fits);
        QCOMPARE(MotionWebView::fitsEngine(MotionWebView::document(body, false)), fits);
    }

    void openBlockShowsThePlaceholder_data()
    {
        QTest::addColumn<std::optional<bool>>("reduceMotion");
        QTest::addColumn<bool>("sweeps");
        QTest::newRow("motion") << std::optional<bool>(false) << true;
        QTest::newRow("reduced motion") << std::optional<bool>(true) << false;
    }
    void openBlockShowsThePlaceholder()
    {
        QFETCH(std::optional<bool>, reduceMotion);
        QFETCH(bool, sweeps);
        Appearance::shared().forceReducedMotion(reduceMotion);
        QWidget holder;
        auto *view = new MarkdownView(&holder);
        view->setText(QStringLiteral("```motion\n<svg>"));
        view->resize(400, view->heightForWidth(400));
        holder.show();
        settle();
        auto *block = qobject_cast<MotionBlock *>(view->blockStack()->blockWidgets().value(0));
        QVERIFY(block);
        QVERIFY(block->isOpen());
        QVERIFY(block->placeholder());
        QVERIFY(!block->webView());
        QVERIFY(!block->replayButton()->isEnabled());
        QCOMPARE(block->placeholder()->isSweeping(), sweeps);
        if (sweeps)
            QTRY_VERIFY(block->placeholder()->offset() > 0);
        else
            QCOMPARE(block->placeholder()->offset(), 0.0);
        // The area is 4:3 of the full width.
        QCOMPARE(block->placeholder()->geometry(), QRect(0, 0, 400, 300));
        block->replay();
        QCOMPARE(block->replayCount(), 0);
        // Switching the desktop's animations off stops the sweep at once; on again restarts it.
        Appearance::shared().forceReducedMotion(true);
        QVERIFY(!block->placeholder()->isSweeping());
        QCOMPARE(block->placeholder()->offset(), 0.0);
        Appearance::shared().forceReducedMotion(false);
        QVERIFY(block->placeholder()->isSweeping());
        Appearance::shared().forceReducedMotion(std::nullopt);
    }

    void reducedMotionFromThePortal_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<std::optional<bool>>("reduce");
        QTest::newRow("animations on") << QVariant(true) << std::optional<bool>(false);
        QTest::newRow("animations off") << QVariant(false) << std::optional<bool>(true);
        QTest::newRow("not a Boolean") << QVariant(1u) << std::optional<bool>();
        QTest::newRow("nothing") << QVariant() << std::optional<bool>();
    }
    void reducedMotionFromThePortal()
    {
        QFETCH(QVariant, value);
        QFETCH(std::optional<bool>, reduce);
        QCOMPARE(Appearance::reducesMotionFromPortal(value), reduce);
    }

    // Nothing of the web engine is made before the animation is shown.
    void webViewIsMadeWhenShown()
    {
        MarkdownView view;
        view.setText(QStringLiteral("```motion\n<p>x</p>\n```"));
        auto *block = qobject_cast<MotionBlock *>(view.blockStack()->blockWidgets().value(0));
        QVERIFY(block);
        QVERIFY(!block->isOpen());
        QVERIFY(block->webView());
        QVERIFY(!block->webView()->webView());
        QVERIFY(!block->webView()->profile());
    }

    void initialLoadIsAllowed()
    {
        Shown shown(QStringLiteral("<div id=\"d\">hi</div><script>document.body.dataset.ran = 'yes'</script>"));
        QVERIFY(shown.page());
        QSignalSpy finished(shown.page(), &QWebEnginePage::loadFinished);
        QVERIFY(shown.loaded(finished));
        QCOMPARE(evaluate(shown.page(), QStringLiteral("document.body.dataset.ran")).toString(), QStringLiteral("yes"));
        QCOMPARE(evaluate(shown.page(), QStringLiteral("getComputedStyle(document.documentElement)"
                                                       ".getPropertyValue('--fg').trim()"))
                     .toString(),
                 QStringLiteral("#1A1A1E"));
        QVERIFY(!shown.page()->allowNext);
        QCOMPARE(shown.page()->refused, 0);
        QCOMPARE(shown.page()->backgroundColor(), QColor(Qt::transparent));
        QVERIFY(shown.web()->profile()->isOffTheRecord());
        QCOMPARE(shown.web()->webView()->geometry(), QRect(0, 0, 400, 300));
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
        QVERIFY(shown.page());
        QSignalSpy finished(shown.page(), &QWebEnginePage::loadFinished);
        QVERIFY(shown.loaded(finished));
        QTRY_VERIFY_WITH_TIMEOUT(shown.page()->refused > 0, 10000);
        QCOMPARE(evaluate(shown.page(), QStringLiteral("!!document.getElementById('mine')")).toBool(), true);
        QCOMPARE(shown.page()->url().scheme(), QStringLiteral("data"));
        QVERIFY(!shown.page()->allowNext);
        QVERIFY(!server.hasPendingConnections());
    }

    // Frames load nothing: the policy has no frame source, and frame navigations are refused.
    void framesLoadNothing()
    {
        Shown shown(QStringLiteral("<iframe id=\"f\" src=\"data:text/html,<p id=inner>in</p>\"></iframe>"));
        QSignalSpy finished(shown.page(), &QWebEnginePage::loadFinished);
        QVERIFY(shown.loaded(finished));
        QCOMPARE(evaluate(shown.page(), QStringLiteral("(() => { try { const d = document.getElementById('f')"
                                                       ".contentDocument; return !!(d && d.getElementById('inner')); }"
                                                       " catch (e) { return false; } })()"))
                     .toBool(),
                 false);
    }

    void windowsCannotBeOpened()
    {
        Shown shown(QStringLiteral("<p>x</p>"));
        QSignalSpy finished(shown.page(), &QWebEnginePage::loadFinished);
        QVERIFY(shown.loaded(finished));
        QCOMPARE(evaluate(shown.page(), QStringLiteral("window.open('data:text/html,x') === null")).toBool(), true);
        QCOMPARE(evaluate(shown.page(), QStringLiteral("window.open('about:blank', '_blank') === null")).toBool(), true);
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
        QSignalSpy finished(shown.page(), &QWebEnginePage::loadFinished);
        QVERIFY(shown.loaded(finished));
        QTRY_COMPARE_WITH_TIMEOUT(shown.page()->title(), QStringLiteral("blocked"), 10000);

        // Even a navigation the policy let through reaches nothing.
        MotionWebView::RequestFilter *filter = shown.web()->requestFilter();
        const int blockedBefore = filter->blocked;
        shown.page()->allowNext = true;
        shown.page()->load(QUrl(address));
        QTRY_VERIFY_WITH_TIMEOUT(filter->blocked > blockedBefore, 10000);
        QVERIFY(!server.hasPendingConnections());
        QVERIFY(!server.waitForNewConnection(50));

        QVERIFY(MotionWebView::RequestFilter::allows(QUrl(QStringLiteral("data:text/plain,x"))));
        QVERIFY(MotionWebView::RequestFilter::allows(QUrl(QStringLiteral("blob:null/1234"))));
        QVERIFY(MotionWebView::RequestFilter::allows(QUrl(QStringLiteral("about:blank"))));
        QVERIFY(!MotionWebView::RequestFilter::allows(QUrl(QStringLiteral("file:///etc/passwd"))));
        QVERIFY(!MotionWebView::RequestFilter::allows(QUrl(QStringLiteral("https://example.org"))));
    }

    void replayReloads()
    {
        Shown shown(QStringLiteral("<script>document.title = 'run ' + performance.timeOrigin</script>"));
        MotionBlock *block = shown.block();
        QSignalSpy finished(shown.page(), &QWebEnginePage::loadFinished);
        QSignalSpy documents(shown.web(), &MotionWebView::documentLoaded);
        QVERIFY(shown.loaded(finished));
        const QString firstRun = shown.page()->title();
        QVERIFY(firstRun.startsWith(QStringLiteral("run ")));
        QVERIFY(block->replayButton()->isEnabled());

        // Redrawing the same answer does not load again.
        shown.view->setText(shown.view->text());
        shown.block()->restyle();
        QCOMPARE(documents.count(), 0);

        QTest::mouseClick(block->replayButton(), Qt::LeftButton);
        QCOMPARE(block->replayCount(), 1);
        QCOMPARE(documents.count(), 1);
        QVERIFY(documents.first().first().toString().startsWith(QStringLiteral("1|light|")));
        QVERIFY(shown.loaded(finished, 2));
        QTRY_VERIFY(shown.page()->title() != firstRun);
        QCOMPARE(shown.page()->refused, 0);
    }

    void appearanceReloadsWithItsColours()
    {
        Shown shown(QStringLiteral("<p>x</p>"));
        QSignalSpy finished(shown.page(), &QWebEnginePage::loadFinished);
        QVERIFY(shown.loaded(finished));
        Appearance::shared().force(true);
        QVERIFY(shown.loaded(finished, 2));
        QCOMPARE(evaluate(shown.page(), QStringLiteral("getComputedStyle(document.documentElement)"
                                                       ".getPropertyValue('--fg').trim()"))
                     .toString(),
                 QStringLiteral("#F3F1EC"));
        Appearance::shared().force(false);
        QVERIFY(shown.loaded(finished, 3));
    }

    // The card drawn around a finished animation, saved beside the test for a look.
    void screenshot()
    {
        Shown shown(QStringLiteral(
            "<svg viewBox=\"0 0 400 300\"><rect x=\"20\" y=\"20\" width=\"360\" height=\"260\" rx=\"16\" "
            "fill=\"var(--surface)\"/><circle cx=\"120\" cy=\"150\" r=\"50\" fill=\"var(--accent)\"/>"
            "<circle cx=\"280\" cy=\"150\" r=\"50\" fill=\"var(--accent2)\"/>"
            "<text x=\"200\" y=\"270\" text-anchor=\"middle\" fill=\"var(--fg)\">hashing</text></svg>"));
        QSignalSpy finished(shown.page(), &QWebEnginePage::loadFinished);
        QVERIFY(shown.loaded(finished));
        QImage shot;
        // The page paints a moment after its load finishes.
        QVERIFY(QTest::qWaitFor([&] {
            shot = shown.holder.grab().toImage();
            return shot.pixelColor(120, 150) != shot.pixelColor(5, 150);
        }, 10000));
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("motion-light.png"));
        QVERIFY(shot.save(path));
    }

    void tooLargeDocumentIsBlank()
    {
        LogCapture log;
        Shown shown(QStringLiteral("<p>") + QString(2 * 1024 * 1024, u'a') + QStringLiteral("</p>"));
        QSignalSpy finished(shown.page(), &QWebEnginePage::loadFinished);
        QVERIFY(shown.loaded(finished));
        QCOMPARE(evaluate(shown.page(), QStringLiteral("document.body ? document.body.innerHTML.length : 0")).toInt(), 0);
        const auto motionLines = std::count_if(log.lines().cbegin(), log.lines().cend(),
                                               [](const LogCapture::Line &line) { return line.category == "motion"; });
        QCOMPARE(motionLines, 1);
        QVERIFY(log.contains(QStringLiteral("too large")));
    }
};

QTEST_MAIN(TestMotionWebView)
#include "tst_motionwebview.moc"
