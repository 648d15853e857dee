// An emoji in an answer is drawn with a font that has it, never as the empty box of
// a font that lacks it: the desktop's general font holds no emoji, so the answer
// text has to reach the colour emoji font through the fallback chain.
#include "balloon/ui/MarkdownView.h"
#include "balloon/ui/RichTextView.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

class TestEmoji : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawnByAFontThatHasIt_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("emoji");
        QTest::newRow("in a paragraph") << QStringLiteral("Ferns 🌿 unroll their fronds.") << QStringLiteral("🌿");
        QTest::newRow("in a heading") << QStringLiteral("## Growth 🌱") << QStringLiteral("🌱");
        QTest::newRow("in bold") << QStringLiteral("That is **right 🎉** at last.") << QStringLiteral("🎉");
        QTest::newRow("in a list") << QStringLiteral("- first 🙂\n- second") << QStringLiteral("🙂");
    }
    void drawnByAFontThatHasIt()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, emoji);
        MarkdownView view;
        view.setText(markdown);
        view.resize(360, 300);
        view.grab(); // lays out and draws every block

        const char32_t codePoint = emoji.toUcs4().constFirst();
        RichTextView *holder = nullptr;
        for (RichTextView *text : view.findChildren<RichTextView *>())
            if (text->plainText().contains(emoji))
                holder = text;
        QVERIFY(holder);
        QTextBlock block = holder->document().firstBlock();
        while (block.isValid() && !block.text().contains(emoji))
            block = block.next();
        QVERIFY(block.isValid() && block.layout());
        const int at = int(block.text().indexOf(emoji));
        const QList<QGlyphRun> runs = block.layout()->glyphRuns(at, int(emoji.size()));
        QVERIFY(!runs.isEmpty());
        for (const QGlyphRun &run : runs) {
            const QRawFont font = run.rawFont();
            QVERIFY2(font.supportsCharacter(codePoint), qPrintable(font.familyName()));
            // Glyph 0 is the font's empty box.
            for (quint32 glyph : run.glyphIndexes())
                QVERIFY2(glyph != 0, qPrintable(font.familyName()));
        }
    }
};

QTEST_MAIN(TestEmoji)
#include "tst_emoji.moc"
