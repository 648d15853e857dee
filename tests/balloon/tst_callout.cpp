/*
 * Checks how a paragraph that opens with a bold label and a colon becomes a callout, first through
 * Callout::detect on bare strings and then through a MarkdownView that builds widgets from
 * markdown. The detection cases compare the label, symbol and body found with a table of expected
 * values. The widget cases walk from the view's block stack to a CalloutView and read the text,
 * formats and options of its label and body. Each widget case builds its own MarkdownView, so they
 * share nothing but the forced appearance.
 */
#include "balloon/ui/Callout.h"
#include "balloon/ui/CalloutView.h"
#include "balloon/ui/MarkdownBlocks.h"
#include "balloon/ui/MarkdownView.h"
#include "balloon/ui/QuoteBlock.h"
#include "balloon/ui/ListBlock.h"
#include "balloon/ui/RichTextView.h"
#include "balloon/ui/TableBlock.h"
#include "balloon/ui/TextBlock.h"
#include "engines/CalloutLabels.h"
#include "platform/Appearance.h"

#include <QTest>

class TestCallout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first case, so the widgets below are built in one fixed appearance
    // whatever the desktop is set to.
    void initTestCase() { Appearance::shared().force(false); }

    void detect_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isCallout");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("body");

        const QString pin = QStringLiteral("pin.fill");
        QTest::newRow("colon inside") << "**Remember:** take a break" << true << "Remember" << pin << "take a break";
        QTest::newRow("space colon inside") << "**Remember :** x" << true << "Remember" << pin << "x";
        // The space before a colon may be a no-break one, as in French typesetting. It must not
        // end up in the label, or the comparison with the table's name would fail.
        QTest::newRow("no-break space") << "**Remember\u00A0:** x" << true << "Remember" << pin << "x";
        QTest::newRow("narrow no-break space") << "**Remember\u202F:** x" << true << "Remember" << pin << "x";
        QTest::newRow("colon outside") << "**Remember**: take a break" << true << "Remember" << pin << "take a break";
        QTest::newRow("space colon outside") << "**Remember** : x" << true << "Remember" << pin << "x";
        QTest::newRow("fullwidth colon") << "**Remember\uFF1A** x" << true << "Remember" << pin << "x";
        QTest::newRow("lower case") << "**remember:** x" << true << "Remember" << pin << "x";
        // The label returned is the table's spelling, not the answer's: REMEMBER comes back as
        // Remember.
        QTest::newRow("upper case keeps the table's label") << "**REMEMBER:** x" << true << "Remember" << pin << "x";
        // Two spaces on either side of the body are trimmed, but the backticks and stars inside it
        // stay, since detect returns markdown that still has to be rendered.
        QTest::newRow("body keeps its inline markdown")
            << "**Next step:**  run `make` *now*  " << true << "Next step" << "arrow.right.circle.fill"
            << "run `make` *now*";
        QTest::newRow("body over lines") << "**Result:** a\nb" << true << "Result" << "checkmark.circle.fill"
                                         << "a\nb";
        QTest::newRow("German") << "**Merke:** x" << true << "Merke" << pin << "x";
        QTest::newRow("French with accent") << "**\u00C0 retenir :** x" << true << "\u00C0 retenir" << pin << "x";
        // Ignoring case has to work beyond ASCII: a lower-case à finds the entry that begins with
        // À.
        QTest::newRow("French lower-cased accent") << "**\u00E0 retenir:** x" << true << "\u00C0 retenir" << pin << "x";
        QTest::newRow("Spanish") << "**En resumen:** x" << true << "En resumen" << "text.quote" << "x";
        QTest::newRow("Arabic")
            << QStringLiteral("**\u0628\u0627\u062E\u062A\u0635\u0627\u0631:** \u0646\u0635") << true
            << QStringLiteral("\u0628\u0627\u062E\u062A\u0635\u0627\u0631") << "text.quote"
            << QStringLiteral("\u0646\u0635");
        QTest::newRow("French curly apostrophe") << "**C\u2019est comme:** x" << true << "C\u2019est comme"
                                                  << "lightbulb.fill" << "x";
        QTest::newRow("empty body") << "**Remember:**" << false << "" << "" << "";
        // A no-break space counts as blank here, so this body is as empty as the one in the row
        // above.
        QTest::newRow("only spaces after") << "**Remember:**  \u00A0 " << false << "" << "" << "";
        QTest::newRow("no colon") << "**Remember** take a break" << false << "" << "" << "";
        QTest::newRow("not at the start") << "So **Remember:** x" << false << "" << "" << "";
        QTest::newRow("unknown label") << "**Note:** x" << false << "" << "" << "";
        QTest::newRow("single stars") << "*Remember:* x" << false << "" << "" << "";
        // The whole bold text has to be a known label. Remembered merely starts with one, so a
        // prefix match would be wrong.
        QTest::newRow("label continues") << "**Remembered:** x" << false << "" << "" << "";
    }
    void detect()
    {
        QFETCH(QString, text);
        QFETCH(bool, isCallout);
        QFETCH(QString, label);
        QFETCH(QString, symbol);
        QFETCH(QString, body);
        const auto callout = Callout::detect(text);
        // Compared before anything is read from the optional. The rows that expect no callout end
        // at the return below, so their empty label, symbol and body are never compared.
        QCOMPARE(callout.has_value(), isCallout);
        if (!callout)
            return;
        QCOMPARE(callout->label, label);
        QCOMPARE(callout->symbol, symbol);
        QCOMPARE(callout->body, body);
    }

    // Every label of every kind, in every language, is recognised and names its kind's symbol.
    void everyLabelOfTheTable()
    {
        // Goes through the table itself, so a label added there is tested without a new row. A
        // name listed under two kinds with different symbols would fail, because one text can
        // yield just one symbol.
        for (const CalloutLabels::Kind &kind : CalloutLabels::kinds()) {
            for (const QString &label : kind.names) {
                const auto callout = Callout::detect(QStringLiteral("**") + label + QStringLiteral(":** body"));
                QVERIFY2(callout, qPrintable(label));
                QCOMPARE(callout->symbol, kind.symbol);
                QCOMPARE(callout->label, label);
            }
        }
    }

    void view_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("where");
        QTest::newRow("paragraph") << "**Remember:** take a break" << "top";
        QTest::newRow("inside a quote") << "> **Remember:** take a break" << "quote";
        QTest::newRow("inside a list item") << "- **Remember:** take a break" << "list";
    }
    void view()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, where);
        MarkdownView view;
        view.setText(markdown);
        BlockWidget *block = view.blockStack()->blockWidgets().value(0);
        // The callout sits one level down in these rows: a quote has a single stack of blocks,
        // while a list has one stack for each item.
        if (where == QLatin1String("quote"))
            block = qobject_cast<QuoteBlock *>(block)->content()->blockWidgets().value(0);
        else if (where == QLatin1String("list"))
            block = qobject_cast<ListBlock *>(block)->items().value(0)->blockWidgets().value(0);
        // The cast gives null for any other kind of block, so a paragraph that stayed plain text
        // is reported by the check below instead of being dereferenced.
        auto *callout = qobject_cast<CalloutView *>(block);
        QVERIFY(callout);
        QCOMPARE(callout->labelView()->plainText(), QStringLiteral("REMEMBER"));
        QCOMPARE(callout->bodyView()->plainText(), QStringLiteral("take a break"));
        QVERIFY(!callout->labelView()->options().selectable);
        QVERIFY(callout->bodyView()->options().selectable);
        // The label is tracked out; the body is medium weight at 17 points.
        const QTextCharFormat label = callout->labelView()->styledText().formats.first().format;
        QCOMPARE(label.fontLetterSpacing(), 0.8);
        QCOMPARE(label.fontWeight(), int(QFont::Bold));
        const QTextCharFormat body = callout->bodyView()->styledText().formats.first().format;
        QCOMPARE(body.fontWeight(), int(QFont::Medium));
        QCOMPARE(AnswerFonts::pixelSize(body.font()), 17.0);
    }

    void otherLanguageShowsItsLabelUpperCased()
    {
        MarkdownView view;
        view.setText(QStringLiteral("**N\u00E4chster Schritt:** weiter"));
        auto *callout = qobject_cast<CalloutView *>(view.blockStack()->blockWidgets().value(0));
        QVERIFY(callout);
        // The symbol belongs to the kind, not the language: this German label shares it with Next
        // step in the detection table.
        QCOMPARE(callout->callout().symbol, QStringLiteral("arrow.right.circle.fill"));
        QCOMPARE(callout->labelView()->plainText(), QStringLiteral("N\u00C4CHSTER SCHRITT"));
    }

    void neverInHeadingsOrTableCells()
    {
        MarkdownView view;
        view.setText(QStringLiteral("## **Remember:** x\n\n| **Remember:** x | b |\n|---|---|\n| c | d |"));
        const auto widgets = view.blockStack()->blockWidgets();
        QCOMPARE(widgets.size(), 2);
        QVERIFY(qobject_cast<TextBlock *>(widgets[0]));
        auto *table = qobject_cast<TableBlock *>(widgets[1]);
        QVERIFY(table);
        // The cell keeps the label and colon as ordinary text; just the bold stars are gone.
        QCOMPARE(table->cell(0, 0)->plainText(), QStringLiteral("Remember: x"));
    }

    // A streamed paragraph becomes a callout once a body follows its label, and a plain paragraph again without one.
    void becomesCalloutWhileStreaming()
    {
        MarkdownView view;
        view.setText(QStringLiteral("**Remember:**"));
        QVERIFY(qobject_cast<TextBlock *>(view.blockStack()->blockWidgets().value(0)));
        view.setText(QStringLiteral("**Remember:** t"));
        auto *callout = qobject_cast<CalloutView *>(view.blockStack()->blockWidgets().value(0));
        QVERIFY(callout);
        view.setText(QStringLiteral("**Remember:** take"));
        // Growing the body from t to take must update the same widget. Comparing the pointers
        // first also keeps the next line from reading a widget that was replaced.
        QCOMPARE(view.blockStack()->blockWidgets().value(0), callout);
        QCOMPARE(callout->bodyView()->plainText(), QStringLiteral("take"));
    }

    void scaledSizes()
    {
        MarkdownView view;
        view.setTextScale(1.2);
        view.setText(QStringLiteral("**Remember:** take a break"));
        auto *callout = qobject_cast<CalloutView *>(view.blockStack()->blockWidgets().value(0));
        QVERIFY(callout);
        // Sizes scale by plain multiplication: 11.5 × 1.2 is 13.8 pixels for the label, and the
        // body's line spacing below is 5 × 1.2 = 6.
        QCOMPARE(AnswerFonts::pixelSize(callout->labelView()->styledText().formats.first().format.font()), 11.5 * 1.2);
        QCOMPARE(callout->bodyView()->options().lineSpacing, 5 * 1.2);
    }
};

// Creates the application object that widgets need before the cases run. The include below it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCallout)
#include "tst_callout.moc"
