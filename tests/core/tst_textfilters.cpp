/*
 * Tests two filters on the same text: onlyAlphanumerics, which keeps letters, digits and their
 * combining marks, and onlyCJK, which goes by ranges of code points. Each row gives the input and
 * what both must leave of it, so a character that one keeps and the other drops shows up in a
 * single row.
 */
#include "core/TextFilters.h"

#include <QTest>

class TestTextFilters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("alphanumerics");
        QTest::addColumn<QString>("cjk");

        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("punctuation and spaces") << QStringLiteral(" .,;!? \t\n-") << QString() << QString();
        QTest::newRow("latin keeps case and order") << QStringLiteral("Hello, World 42!") << QStringLiteral("HelloWorld42")
                                                    << QString();
        QTest::newRow("combining accent stays with its letter")
            << QStringLiteral("e\u0301!") << QStringLiteral("e\u0301") << QString();
        QTest::newRow("no normalisation") << QStringLiteral("\u00E9") << QStringLiteral("\u00E9") << QString();
        QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662\u0663.") << QStringLiteral("\u0661\u0662\u0663")
                                             << QString();
        // The Roman numeral four and the fraction ½ are numbers without being decimal digits, and
        // are kept too.
        QTest::newRow("letter numbers and other numbers")
            << QStringLiteral("\u2163\u00BD") << QStringLiteral("\u2163\u00BD") << QString();
        // Both characters are surrogate pairs, the first a letter and the second an emoji. Telling
        // them apart takes whole code points, not single QChars.
        QTest::newRow("letters beyond the basic plane")
            << QStringLiteral("\U0001D400\U0001F600") << QStringLiteral("\U0001D400") << QString();
        QTest::newRow("hangul and katakana kept, latin dropped")
            << QStringLiteral("\uD55Cx\u30AB") << QStringLiteral("\uD55Cx\u30AB") << QStringLiteral("\uD55C\u30AB");
        QTest::newRow("ideographic full stop dropped")
            << QStringLiteral("\u4E2D\u3002") << QStringLiteral("\u4E2D") << QStringLiteral("\u4E2D");
        // U+3400 is a letter, but lies below U+4E00, where the ideographs that onlyCJK keeps
        // begin; U+9FFF is still inside.
        QTest::newRow("extension A dropped by the CJK filter")
            << QStringLiteral("\u3400\u9FFF") << QStringLiteral("\u3400\u9FFF") << QStringLiteral("\u9FFF");
        // U+3040, U+D7AF and U+3100 are unassigned: inside a range they are kept all the same.
        QTest::newRow("range edges") << QStringLiteral("\u3040\u30FF\u4E00\uAC00\uD7AF\u303F\u3100")
                                     << QStringLiteral("\u30FF\u4E00\uAC00")
                                     << QStringLiteral("\u3040\u30FF\u4E00\uAC00\uD7AF");
        QTest::newRow("half-width katakana dropped by the CJK filter")
            << QStringLiteral("\uFF76") << QStringLiteral("\uFF76") << QString();
        // Half of a pair is no character, so it is dropped and the letter after it is not harmed.
        QTest::newRow("lone surrogate dropped") << QString(QChar(0xD800)) + QStringLiteral("a") << QStringLiteral("a")
                                                << QString();
    }
    void filters()
    {
        QFETCH(QString, text);
        QFETCH(QString, alphanumerics);
        QFETCH(QString, cjk);
        QCOMPARE(onlyAlphanumerics(text), alphanumerics);
        QCOMPARE(onlyCJK(text), cjk);
    }
};

QTEST_GUILESS_MAIN(TestTextFilters)
#include "tst_textfilters.moc"
