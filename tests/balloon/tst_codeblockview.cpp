/*
 * Drives the widget for fenced code through a MarkdownView fed with markdown, and checks its
 * label, wrapping, copying, colours and sizes. Fixture joins a fake clock, fake timers and a fake
 * pasteboard to an OwnClipboard, so a click can be followed from the copy button to the pasteboard
 * and the confirmation can run out without real waiting. After a change of height the cases resize
 * the view themselves and deliver the queued events before they measure. The streaming case
 * compares two fixtures, one fed growing prefixes and one given the whole text.
 */
#include "FakeClock.h"
#include "FakePasteboard.h"
#include "FakeTimerSource.h"

#include "balloon/SyntaxHighlighter.h"
#include "platform/AnswerFonts.h"
#include "balloon/ui/CodeBlockView.h"
#include "balloon/ui/HorizontalScroller.h"
#include "balloon/ui/MarkdownBlocks.h"
#include "balloon/ui/MarkdownView.h"
#include "balloon/ui/PlainButton.h"
#include "balloon/ui/RichTextView.h"
#include "platform/Appearance.h"
#include "engines/CalloutLabels.h"
#include "platform/OwnClipboard.h"
#include "platform/Symbols.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>

namespace {

// Delivers queued events at once, without an event loop, so that geometry can be read straight
// afterwards. The second pass picks up whatever is still queued after the first.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// A view with a fake clipboard and fake timers, showing one answer.
struct Fixture
{
    // The order of these members matters. They are constructed from top to bottom, so the clock
    // and pasteboard exist before the objects built from them. They are destroyed in reverse, so
    // the holder takes the view down while the clipboard and timers it was given still exist.
    FakeClock clock;
    FakeTimerSource timers{clock};
    FakePasteboard pasteboard;
    OwnClipboard clipboard{pasteboard, clock};
    QWidget holder;
    MarkdownView *view = new MarkdownView(&holder);

    explicit Fixture(const QString &text, int width = 360)
    {
        view->setClipboard(&clipboard);
        view->setTimerSource(&timers);
        view->setText(text);
        // The view gets the height it asks for at this width, and the holder is shown, so the
        // width, height and scroll checks read real geometry.
        view->resize(width, view->heightForWidth(width));
        holder.resize(width, view->height());
        holder.show();
        settle();
    }

    // Gives null when there is no block at that index or it is not a code block, which is why most
    // cases verify the result first.
    CodeBlockView *code(int index = 0) const
    {
        return qobject_cast<CodeBlockView *>(view->blockStack()->blockWidgets().value(index));
    }
};

} // namespace

class TestCodeBlockView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Appearance::shared().force(false); }

    void label_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("label");
        QTest::newRow("language") << "```swift\nlet x = 1\n```" << "swift";
        QTest::newRow("lower-cased by the parser") << "```Python\nx = 1\n```" << "python";
        QTest::newRow("none") << "```\nplain\n```" << "code";
        QTest::newRow("tilde fence") << "~~~\nplain\n~~~" << "code";
    }
    void label()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, label);
        Fixture f(markdown);
        QVERIFY(f.code());
        QCOMPARE(f.code()->label(), label);
    }

    void emptyBlockKeepsALineAndCopiesNothing()
    {
        Fixture f(QStringLiteral("```\n```"));
        CodeBlockView *code = f.code();
        QVERIFY(code);
        QCOMPARE(code->code(), QString());
        // The view shows one space so that the block keeps the height of a line, while code()
        // stays empty. Copying therefore yields an empty string and not that space.
        QCOMPARE(code->codeView()->plainText(), QStringLiteral(" "));
        const QFontMetricsF metrics(AnswerFonts::font(13.5, QFont::Normal, AnswerFonts::Design::Monospaced));
        QVERIFY(code->codeView()->height() >= metrics.height() + 2 * CodeBlockView::codePadding - 1);
        // Fills the pasteboard first, so that an empty text after the click proves the copy
        // replaced it. The expected optional holds an empty string, which differs from holding
        // nothing.
        f.pasteboard.copyText(QStringLiteral("the user's"));
        QTest::mouseClick(code->copyButton(), Qt::LeftButton);
        QCOMPARE(f.pasteboard.text(), std::optional<QString>(QString()));
    }

    void wrapButtonToggles()
    {
        // The line has 5 + 20 × 12 + 1 = 246 characters, far too many for a view 360 pixels wide.
        const QString longLine = QStringLiteral("x = [") + QStringLiteral("1234567890, ").repeated(20) + u']';
        Fixture f(QStringLiteral("```python\n") + longLine + QStringLiteral("\n```"));
        CodeBlockView *code = f.code();
        QVERIFY(code);
        // Long lines scroll sideways at first.
        QVERIFY(!code->wraps());
        QCOMPARE(code->wrapButton()->symbol(), QStringLiteral("text.append"));
        QCOMPARE(code->wrapButton()->accessibleName(), QStringLiteral("Wrap long lines"));
        QVERIFY(code->codeView()->width() > code->width());
        QVERIFY(code->scroller()->horizontalScrollBar()->maximum() > 0);
        const int oneLine = code->height();

        QTest::mouseClick(code->wrapButton(), Qt::LeftButton);
        // Wrapping changes the height the view needs. No layout surrounds it here, so the test
        // applies the new height itself, as a window would.
        f.view->resize(360, f.view->heightForWidth(360));
        settle();
        QVERIFY(code->wraps());
        QCOMPARE(code->wrapButton()->symbol(), QStringLiteral("arrow.left.and.right"));
        QCOMPARE(code->wrapButton()->accessibleName(), QStringLiteral("Scroll long lines"));
        QCOMPARE(code->codeView()->width(), code->width());
        QVERIFY(code->height() > oneLine);
        QCOMPARE(code->scroller()->horizontalScrollBar()->maximum(), 0);

        QTest::mouseClick(code->wrapButton(), Qt::LeftButton);
        f.view->resize(360, f.view->heightForWidth(360));
        settle();
        QVERIFY(!code->wraps());
        // Turning wrapping off again must restore the first height exactly, so nothing of the
        // wrapped layout may linger.
        QCOMPARE(code->height(), oneLine);
    }

    void copyPutsTheCodeOnTheClipboardAsOurOwn()
    {
        Fixture f(QStringLiteral("```sh\necho hi\nls\n```"));
        CodeBlockView *code = f.code();
        QVERIFY(code);
        f.pasteboard.copyText(QStringLiteral("what the user copied"));
        QCOMPARE(code->copyButton()->label(), QStringLiteral("Copy"));
        QCOMPARE(code->copyButton()->symbol(), QStringLiteral("doc.on.doc"));
        // Heard apart from the answer's own Copy.
        QCOMPARE(code->copyButton()->accessibleName(), QStringLiteral("Copy code"));

        QTest::mouseClick(code->copyButton(), Qt::LeftButton);
        QCOMPARE(f.pasteboard.text(), std::optional<QString>(QStringLiteral("echo hi\nls")));
        QCOMPARE(f.pasteboard.contents.size(), 1);
        // The watcher of copies will not take this change for the user's.
        QVERIFY(f.clipboard.isOwnChange(f.pasteboard.changeCount()));
        QVERIFY(code->showsCopied());
        QCOMPARE(code->copyButton()->label(), QStringLiteral("Copied"));
        QCOMPARE(code->copyButton()->symbol(), QStringLiteral("checkmark"));
        QCOMPARE(code->copyButton()->accessibleName(), QStringLiteral("Code copied"));

        // Tests both sides of the limit: still confirmed one millisecond before copiedFeedbackMs,
        // and back to normal exactly at it.
        f.timers.advance(CodeBlockView::copiedFeedbackMs - 1);
        QVERIFY(code->showsCopied());
        f.timers.advance(1);
        QVERIFY(!code->showsCopied());
        QCOMPARE(code->copyButton()->label(), QStringLiteral("Copy"));
    }

    // A second press during the confirmation does not extend it: the first press's wait ends it.
    void secondPressDoesNotExtendTheConfirmation()
    {
        Fixture f(QStringLiteral("```\na\n```"));
        CodeBlockView *code = f.code();
        code->copy();
        f.timers.advance(1000);
        code->copy();
        // This is copiedFeedbackMs after the first press but 1000 less than that after the second,
        // so a wait restarted by the second press would still show Copied. The sums need
        // copiedFeedbackMs to be above 1000.
        f.timers.advance(CodeBlockView::copiedFeedbackMs - 1000);
        QVERIFY(!code->showsCopied());
        // Passes the moment at which a wait started by the second press would end, in case it
        // would change the state again.
        f.timers.advance(1000);
        QVERIFY(!code->showsCopied());
    }

    void copyNeedsAClipboard()
    {
        MarkdownView view;
        view.setText(QStringLiteral("```\na\n```"));
        auto *code = qobject_cast<CodeBlockView *>(view.blockStack()->blockWidgets().value(0));
        QVERIFY(code);
        QVERIFY(!code->copyButton()->isEnabled());
        // Called directly, because a click on a disabled button would not reach the copy code at
        // all.
        code->copy();
        QVERIFY(!code->showsCopied());
    }

    void codeSizeFollowsTheScaleButNotTheHeader()
    {
        Fixture f(QStringLiteral("```c\nint x;\n```"));
        f.view->setTextScale(1.5);
        CodeBlockView *code = f.code();
        const QTextCharFormat format = code->codeView()->baseFormat();
        // 13.5 × 1.5 = 20.25, the base size that the empty block case also uses.
        QCOMPARE(AnswerFonts::pixelSize(format.font()), 20.25);
        QVERIFY(format.fontFixedPitch());
        QCOMPARE(code->codeView()->options().lineSpacing, 3.5);
        QVERIFY(code->codeView()->options().selectable);
        // Header sizes are fixed.
        QCOMPARE(code->copyButton()->sizeHint(), [&] {
            Fixture plain(QStringLiteral("```c\nint x;\n```"));
            return plain.code()->copyButton()->sizeHint();
        }());
    }

    void coloursFollowTheAppearance()
    {
        Fixture f(QStringLiteral("```python\ndef f():\n    return 1\n```"));
        CodeBlockView *code = f.code();
        auto keywordColour = [&] {
            // Position 0 is the d of def, a keyword. The colour is read anew at each call because
            // the appearance changes in between.
            return code->codeView()->colorAt(0).rgba();
        };
        QCOMPARE(keywordColour(), SyntaxHighlighter::lightColors().keyword.rgba());
        // No text is set after this, so the view has to recolour itself when the appearance
        // changes.
        Appearance::shared().force(true);
        QCOMPARE(keywordColour(), SyntaxHighlighter::darkColors().keyword.rgba());
        // The appearance is shared by the whole process, so it has to go back to light for the
        // cases that follow.
        Appearance::shared().force(false);
        QCOMPARE(keywordColour(), SyntaxHighlighter::lightColors().keyword.rgba());
    }

    // Code streamed a character at a time ends up exactly as the same code set at
    // once, also where later text recolours earlier lines (a string that opens
    // over several lines, a comment that closes).
    void streamedCodeMatchesCodeSetAtOnce_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::newRow("python") << "```python\nx = 1\ns = \"\"\"\nlong string\n\"\"\"\ny = 2  # done\n```";
        QTest::newRow("c block comment") << "```c\nint a; /* open\nstill\n*/ int b = 0x1F;\n```";
        QTest::newRow("tabs and empty lines") << "```go\nfunc f() {\n\tif x {\n\n\t\treturn\n\t}\n}\n```";
    }
    void streamedCodeMatchesCodeSetAtOnce()
    {
        QFETCH(QString, markdown);
        // The first prefix is a single backtick, which is a paragraph. The view must swap it for a
        // code block once the fence is complete.
        Fixture streamed(markdown.left(1));
        for (int end = 2; end <= markdown.size(); ++end) {
            streamed.view->setText(markdown.left(end));
            settle();
        }
        Fixture whole(markdown);
        const QTextDocument &a = streamed.code()->codeView()->document();
        const QTextDocument &b = whole.code()->codeView()->document();
        QCOMPARE(a.toPlainText(), b.toPlainText());
        // The loop below stops at the shorter document, so equal block counts are what make it
        // cover every line.
        QCOMPARE(a.blockCount(), b.blockCount());
        for (QTextBlock x = a.begin(), y = b.begin(); x.isValid() && y.isValid(); x = x.next(), y = y.next()) {
            // These ranges carry the highlighting, which the comparison of plain text cannot see.
            QCOMPARE(x.layout()->formats(), y.layout()->formats());
            QCOMPARE(x.blockFormat().lineHeight(), y.blockFormat().lineHeight());
        }
        QCOMPARE(streamed.code()->height(), whole.code()->height());
    }

    // Every symbol the answer views draw is in the symbol table.
    void symbolsAreKnown()
    {
        // These names are typed out by hand, so a new symbol in the views has to be added here.
        // The callout symbols come from their table.
        QStringList names = {"arrow.left.and.right", "text.append", "doc.on.doc", "checkmark", "sparkles",
                             "arrow.counterclockwise"};
        for (const CalloutLabels::Kind &kind : CalloutLabels::kinds())
            names << kind.symbol;
        for (const QString &name : std::as_const(names))
            QVERIFY2(Symbols::contains(name), qPrintable(name));
    }

    void selectingCode()
    {
        Fixture f(QStringLiteral("```\nfirst line\nsecond\n```"));
        CodeBlockView *code = f.code();
        code->codeView()->selectAll();
        // Qt's own QTextCursor separates selected blocks with U+2029; here the lines must come
        // back joined by line feeds.
        QCOMPARE(code->codeView()->selectedText(), QStringLiteral("first line\nsecond"));
    }
};

QTEST_MAIN(TestCodeBlockView)
#include "tst_codeblockview.moc"
