/*
 * Checks how a motion block in Markdown text becomes an HTML document, and which widget stands in
 * its place while the fence is open or when no page can be shown. The first tests call
 * MotionDocument's static functions and compare strings; the widget tests feed a MarkdownView and
 * take the first widget from its block stack. Appearance is one object shared by the whole
 * process, so a test that forces the scheme or reduced motion puts it back before it ends, and
 * later tests rely on that.
 */
#include "balloon/ui/MarkdownBlocks.h"
#include "balloon/ui/MarkdownView.h"
#include "balloon/ui/MotionBlock.h"
#include "balloon/ui/MotionPlaceholder.h"
#include "balloon/ui/MotionHost.h"
#include "balloon/ui/MotionWebView.h"
#include "motion/MotionDocument.h"
#include "balloon/ui/PlainButton.h"
#include "platform/Appearance.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// Delivers queued events, such as layout requests, directly and without running an event loop, so
// no timer fires in the meantime. The second call picks up whatever the first left in the queue.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

} // namespace

class TestMotionWebView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins the scheme, so that the desktop's own setting can't change what the widgets draw.
    void initTestCase() { Appearance::shared().force(false); }

    // Compares the whole wrapper, so even a changed space fails. The policy starts from
    // default-src 'none': inline styles and scripts run, and data: and blob: sources load where
    // listed, but nothing comes from the network. No html, head or body tag is written; the HTML
    // parser supplies them, which is why the body rule still has an element to apply to.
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
        QCOMPARE(MotionDocument::build(QStringLiteral("<svg viewBox=\"0 0 4 3\"></svg>"), false), expected);

        // Only the colour line differs by scheme here. The line feeds at both ends of the searched
        // text make sure it is a line of its own.
        const QString dark = MotionDocument::build(QStringLiteral("x"), true);
        QVERIFY(dark.contains(QStringLiteral(
            "\n:root{color-scheme:dark;--fg:#F3F1EC;--muted:#8F8E89;--surface:#1F2024;--accent:#FFD84D;"
            "--accent2:#7AB3FF;--good:#5BD778;--bad:#FF7B72;}\n")));
        QVERIFY(dark.endsWith(QStringLiteral("</style>\nx")));
    }

    // The wrapper brings its own doctype, so the first one in the markup is cut out, wherever it
    // is and in whatever letter case. Only the tag itself goes: in the upper-case row the line
    // feed after it stays. Without a closing > there is no end to cut at, and the text is left
    // alone.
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
        const QString document = MotionDocument::build(markup, false);
        QVERIFY(document.startsWith(QStringLiteral("<!doctype html>\n<meta charset")));
        // The style end in front makes this exact. The kept text "x" alone would also match the
        // end of a document that still had the doctype before it.
        QVERIFY(document.endsWith(QStringLiteral("</style>\n") + kept));
    }

    // The same three arguments must give the same key again, and a single changed letter another
    // one. The number and the scheme stand readable at the front; the markup affects what follows
    // them.
    void loadKey()
    {
        const QString key = MotionDocument::loadKey(QStringLiteral("abc"), 3, true);
        QVERIFY(key.startsWith(QStringLiteral("3|dark|")));
        QCOMPARE(key, MotionDocument::loadKey(QStringLiteral("abc"), 3, true));
        QVERIFY(key != MotionDocument::loadKey(QStringLiteral("abd"), 3, true));
        QVERIFY(MotionDocument::loadKey(QStringLiteral("abc"), 0, false).startsWith(QStringLiteral("0|light|")));
    }

    // The limit is 2 MiB, 2,097,152 bytes, counted after percent-encoding, where each % becomes
    // the three characters %25. So 800 * 1024 of them, 819,200, grow to 2,457,600 and are refused,
    // while 600 * 1024 grow to 1,843,200 and fit. The built document is what gets measured, so the
    // row just under the limit leaves 1200 for the wrapper.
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
        QCOMPARE(MotionDocument::fitsEngine(MotionDocument::build(body, false)), fits);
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
        // The fence is never closed, which keeps the block open. The closed fence in
        // stillPictureWithoutX11() gives a web view instead.
        view->setText(QStringLiteral("```motion\n<svg>"));
        view->resize(400, view->heightForWidth(400));
        holder.show();
        settle();
        // value(0) yields null for an empty list and qobject_cast passes null on, so a missing
        // block fails the check below instead of crashing the test.
        auto *block = qobject_cast<MotionBlock *>(view->blockStack()->blockWidgets().value(0));
        QVERIFY(block);
        QVERIFY(block->isOpen());
        QVERIFY(block->placeholder());
        QVERIFY(!block->webView());
        QVERIFY(!block->replayButton()->isEnabled());
        QCOMPARE(block->placeholder()->isSweeping(), sweeps);
        // The sweep moves with time, so its offset has to be waited for; without a sweep it must
        // be exactly zero from the start.
        if (sweeps)
            QTRY_VERIFY(block->placeholder()->offset() > 0);
        else
            QCOMPARE(block->placeholder()->offset(), 0.0);
        // The area is 4:3 of the full width.
        QCOMPARE(block->placeholder()->geometry(), QRect(0, 0, 400, 300));
        // Called directly, past the disabled button: replay() itself has to refuse while the block
        // is open, and the count stays 0.
        block->replay();
        QCOMPARE(block->replayCount(), 0);
        // Switching the desktop's animations off stops the sweep at once; on again restarts it.
        Appearance::shared().forceReducedMotion(true);
        // No events are delivered between the switch and this check, so the placeholder has to
        // react within the call.
        QVERIFY(!block->placeholder()->isSweeping());
        QCOMPARE(block->placeholder()->offset(), 0.0);
        Appearance::shared().forceReducedMotion(false);
        QVERIFY(block->placeholder()->isSweeping());
        // Ends the override, so that it doesn't carry over into the tests that follow.
        Appearance::shared().forceReducedMotion(std::nullopt);
    }

    // The portal value says whether animations are on, so the answer is its opposite. A value of
    // another type gives no answer at all: 1u would convert to true, yet it must not be read as
    // "animations on".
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

    // Nothing is asked of the animation process before the animation is shown; here,
    // without an X11 display to place a page in, the still picture stands in at once.
    void stillPictureWithoutX11()
    {
        MarkdownView view;
        view.setText(QStringLiteral("```motion\n<p>x</p>\n```"));
        auto *block = qobject_cast<MotionBlock *>(view.blockStack()->blockWidgets().value(0));
        QVERIFY(block);
        QVERIFY(!block->isOpen());
        QVERIFY(block->webView());
        // Page id 0 means no page has been asked for: the web view exists as soon as the text is
        // set, but nothing starts before show().
        QCOMPARE(block->webView()->pageId(), 0);
        QVERIFY(!block->webView()->showsFallback());

        // The spy has to exist before show(), which may already emit the signal. For the same
        // reason the count is looked at first: wait() only sees a further emission and would sit
        // out its five seconds.
        QSignalSpy fellBack(block->webView(), &MotionWebView::fellBack);
        view.resize(400, view.heightForWidth(400));
        view.show();
        QVERIFY(fellBack.count() == 1 || fellBack.wait(5000));
        QVERIFY(block->webView()->showsFallback());
        QVERIFY(!MotionHost::shared().isRunning());
        QVERIFY(block->replayButton()->isEnabled());
        // Replay and appearance changes leave the picture in place without trying again.
        block->replay();
        Appearance::shared().force(true);
        QVERIFY(block->webView()->showsFallback());
        QCOMPARE(fellBack.count(), 1);
        Appearance::shared().force(false);

        // The picture: the symbol and its line drawn in the middle of the 4:3 area.
        const QImage shot = view.grab().toImage();
        // The web view's geometry is relative to the block, while the grabbed picture is in the
        // view's coordinates.
        const QRect area = block->webView()->geometry().translated(block->mapTo(&view, QPoint()));
        // This pixel stands for the background; any pixel of another colour counts as drawn.
        const QColor corner = shot.pixelColor(area.topLeft() + QPoint(30, 30));
        int marked = 0;
        // Scans the middle third of the height and the middle half of the width. For a 400 by 300
        // area at the origin, y runs from 100 to 198 and x from 100 to 298, 19,701 pixels in all,
        // of which more than 100 must be marked.
        for (int y = area.top() + area.height() / 3; y < area.bottom() - area.height() / 3; ++y)
            for (int x = area.left() + area.width() / 4; x < area.right() - area.width() / 4; ++x)
                marked += shot.pixelColor(x, y) != corner;
        QVERIFY2(marked > 100, qPrintable(QString::number(marked)));
        // Leaves the picture beside the test program for a look by eye; a folder that can't be
        // written to fails the test.
        QVERIFY(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("motion-still.png"))));
    }
};

QTEST_MAIN(TestMotionWebView)
#include "tst_motionwebview.moc"
