#include "platform/TextUnits.h"

#include <QTest>

class TestTextUnits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void counts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("graphemes");
        QTest::addColumn<qsizetype>("scalars");

        QTest::newRow("empty") << QString() << qsizetype(0) << qsizetype(0);
        QTest::newRow("ascii") << QStringLiteral("abc") << qsizetype(3) << qsizetype(3);
        QTest::newRow("combining accent") << QStringLiteral("e\u0301") << qsizetype(1) << qsizetype(2);
        QTest::newRow("emoji outside the basic plane") << QStringLiteral("\U0001F600x") << qsizetype(2) << qsizetype(2);
        QTest::newRow("family emoji") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467") << qsizetype(1)
                                      << qsizetype(5);
        QTest::newRow("flag") << QStringLiteral("\U0001F1EB\U0001F1F7") << qsizetype(1) << qsizetype(2);
        QTest::newRow("crlf is one character") << QStringLiteral("a\r\nb") << qsizetype(3) << qsizetype(4);
    }
    void counts()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, graphemes);
        QFETCH(qsizetype, scalars);
        QCOMPARE(TextUnits::graphemeCount(text), graphemes);
        QCOMPARE(TextUnits::scalarCount(text), scalars);
    }

    void cutting()
    {
        const QString text = QStringLiteral("a\U0001F600e\u0301z");
        QCOMPARE(TextUnits::graphemePrefix(text, 2), QStringLiteral("a\U0001F600"));
        QCOMPARE(TextUnits::graphemePrefix(text, 3), QStringLiteral("a\U0001F600e\u0301"));
        QCOMPARE(TextUnits::graphemePrefix(text, 99), text);
        QCOMPARE(TextUnits::graphemePrefix(text, 0), QString());
        QCOMPARE(TextUnits::graphemeSuffix(text, 2), QStringLiteral("e\u0301z"));
        QCOMPARE(TextUnits::graphemeSuffix(text, 99), text);
        // A scalar prefix never splits a surrogate pair.
        QCOMPARE(TextUnits::scalarPrefix(text, 2), QStringLiteral("a\U0001F600"));
        QCOMPARE(TextUnits::scalarPrefix(text, 3), QStringLiteral("a\U0001F600e"));
    }

    void trimming_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spacesAndTabs");
        QTest::addColumn<QString>("whitespace");
        QTest::addColumn<QString>("trailing");

        QTest::newRow("plain") << QStringLiteral("x") << QStringLiteral("x") << QStringLiteral("x") << QStringLiteral("x");
        QTest::newRow("spaces and tabs") << QStringLiteral(" \tx \t") << QStringLiteral("x") << QStringLiteral("x")
                                         << QStringLiteral(" \tx");
        QTest::newRow("newlines stay for spaces-and-tabs")
            << QStringLiteral("\n x \n") << QStringLiteral("\n x \n") << QStringLiteral("x") << QStringLiteral("\n x");
        QTest::newRow("unicode spaces") << QStringLiteral("\u00A0\u2003x\u3000") << QStringLiteral("\u00A0\u2003x\u3000")
                                        << QStringLiteral("x") << QStringLiteral("\u00A0\u2003x");
        QTest::newRow("line separator") << QStringLiteral("\u2028x\u2029") << QStringLiteral("\u2028x\u2029")
                                        << QStringLiteral("x") << QStringLiteral("\u2028x");
        QTest::newRow("only white") << QStringLiteral(" \n\t ") << QStringLiteral("\n") << QString() << QString();
    }
    void trimming()
    {
        QFETCH(QString, text);
        QFETCH(QString, spacesAndTabs);
        QFETCH(QString, whitespace);
        QFETCH(QString, trailing);
        QCOMPARE(TextUnits::trimSpacesAndTabs(text), spacesAndTabs);
        QCOMPARE(TextUnits::trimWhitespace(text), whitespace);
        QCOMPARE(TextUnits::trimTrailingWhitespace(text), trailing);
    }
};

QTEST_GUILESS_MAIN(TestTextUnits)
#include "tst_textunits.moc"
