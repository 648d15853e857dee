#include "engines/CalloutLabels.h"

#include <QTest>

class TestCalloutLabels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void table()
    {
        const QList<CalloutLabels::Kind> &kinds = CalloutLabels::kinds();
        QCOMPARE(kinds.size(), 6);
        const QStringList symbols = {"pin.fill", "arrow.right.circle.fill", "questionmark.circle.fill",
                                     "text.quote", "checkmark.circle.fill", "lightbulb.fill"};
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            QCOMPARE(kinds.at(i).symbol, symbols.at(i));
            QCOMPARE(kinds.at(i).names.keys(),
                     (QList<QString>{"Arabic", "English", "French", "German", "Spanish"}));
        }
        // Built once: the same object every time.
        QCOMPARE(&CalloutLabels::kinds(), &kinds);
    }

    void label_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");

        QTest::newRow("German") << "In short" << "German" << "Kurz gesagt";
        QTest::newRow("Italian is not in the table") << "In short" << "Italian" << "In short";
        QTest::newRow("Same as selection") << "In short" << "Same as selection" << "In short";
        QTest::newRow("unknown label") << "Watch out" << "French" << "Watch out";
        QTest::newRow("English") << "Result" << "English" << "Result";
        QTest::newRow("language names are exact") << "Result" << "german" << "Result";
        // The right single quotation mark, not an ASCII apostrophe.
        QTest::newRow("French Like this") << "Like this" << "French" << QString::fromUtf8("C\u2019est comme");
        // The shadda (U+0651) on the third letter.
        QTest::newRow("Arabic Remember") << "Remember" << "Arabic"
                                         << QString::fromUtf8("\u062A\u0630\u0643\u0651\u0631");
        QTest::newRow("Arabic Next step")
            << "Next step" << "Arabic"
            << QString::fromUtf8("\u0627\u0644\u062E\u0637\u0648\u0629 \u0627\u0644\u062A\u0627\u0644\u064A\u0629");
        QTest::newRow("French Remember") << "Remember" << "French" << QString::fromUtf8("\u00C0 retenir");
        QTest::newRow("French Check yourself") << "Check yourself" << "French" << QString::fromUtf8("\u00C0 vous");
        QTest::newRow("Spanish Check yourself") << "Check yourself" << "Spanish"
                                                << QString::fromUtf8("Compru\u00E9balo");
        QTest::newRow("German Next step") << "Next step" << "German" << QString::fromUtf8("N\u00E4chster Schritt");
        QTest::newRow("Spanish Like this") << "Like this" << "Spanish" << "Es como";
        QTest::newRow("French Result") << "Result" << "French" << QString::fromUtf8("R\u00E9sultat");
        QTest::newRow("label case matters") << "in short" << "German" << "in short";
    }

    void label()
    {
        QFETCH(QString, english);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        QCOMPARE(CalloutLabels::label(english, language), expected);
    }

    void rightToLeft_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");

        const QString hebrew20 = QString(20, QChar(0x05D0));
        const QString latin20 = QString(20, QLatin1Char('a'));
        const QString arabicWord = QString::fromUtf8("\u0645\u0631\u062D\u0628\u0627");  // five letters

        QTest::newRow("empty") << QString() << false;
        QTest::newRow("digits and punctuation") << "12 345, 6.7 - (89)!" << false;
        QTest::newRow("tie is not right to left") << hebrew20 + latin20 << false;
        QTest::newRow("tie, Latin first") << latin20 + hebrew20 << false;
        QTest::newRow("Arabic sentence quoting an English word")
            << arabicWord + " " + arabicWord + " \"Kubernetes\" " + arabicWord + " " + arabicWord << true;
        QTest::newRow("Hebrew presentation form") << QString(3, QChar(0xFB1D)) << true;
        QTest::newRow("Arabic presentation form B") << QString(3, QChar(0xFEFF)) << true;
        QTest::newRow("range ends are inclusive") << QString(QChar(0x0590)) + QChar(0x08FF) + QChar(0xFDFF) + "ab"
                                                 << true;
        QTest::newRow("just past the ranges")
            << QString(QChar(0x058F)) + QChar(0x0900) + QChar(0xFB1C) + QChar(0xFE00) + QChar(0xFF00) << false;
        QTest::newRow("Greek and Cyrillic count as other letters")
            << QString::fromUtf8("\u03B1\u03B2\u0436") + QString(2, QChar(0x05D0)) << false;
        QTest::newRow("Latin extensions count as other letters")
            << QString(QChar(0x00C0)) + QChar(0x024F) + QChar(0x052F) + QString(2, QChar(0x05D0)) << false;
        QTest::newRow("CJK counts for neither") << QString::fromUtf8("\u6F22\u5B57\u304B\u306A") + QChar(0x05D0)
                                                << true;
        // Only the first 40 letters decide: 30 Hebrew, 10 Latin, then 100 Latin.
        QTest::newRow("stops at 40 letters") << QString(30, QChar(0x05D0)) + QString(110, QLatin1Char('b')) << true;
        // 239 spaces and one Hebrew letter, then Latin letters past character 240.
        QTest::newRow("nothing past 240 characters") << QString(239, QLatin1Char(' ')) + QChar(0x05D0)
                + QString(50, QLatin1Char('c')) << true;
        // 240 characters counted as the user sees them, not in UTF-16 units:
        // each emoji takes two units, so a UTF-16 cut would stop at 120 of them.
        QTest::newRow("240 characters, not UTF-16 units")
            << QString::fromUtf8("\U0001F600").repeated(200) + QString(39, QChar(0x05D0)) + QString(50, QLatin1Char('d'))
            << true;
        // Hebrew points lie inside the Hebrew block and count with it.
        QTest::newRow("Hebrew points count") << QString(QChar(0x05D0)) + QChar(0x05B8) + QChar(0x05B8) + "ab" << true;
        QTest::newRow("marks outside the ranges count for neither")
            << "ab" + QString(3, QChar(0x0301)) + QString(3, QChar(0x05D0)) << true;
    }

    void rightToLeft()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(isMostlyRightToLeft(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestCalloutLabels)
#include "tst_calloutlabels.moc"
