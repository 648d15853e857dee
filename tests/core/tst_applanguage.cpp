/*
 * Checks what is derived from the user's list of interface languages: a language code, the English
 * name of the language used in prompts, and the layout direction. One table feeds the same list to
 * all three functions, which shows where their answers part.
 */
#include "core/AppLanguage.h"

#include <QTest>

class TestAppLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void language_data()
    {
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("promptLanguage");
        QTest::addColumn<Qt::LayoutDirection>("direction");

        // An empty list and the C locale name no language, so both fall back to English.
        QTest::newRow("none") << QStringList() << "en" << "English" << Qt::LeftToRight;
        QTest::newRow("C locale") << QStringList{"C"} << "en" << "English" << Qt::LeftToRight;
        QTest::newRow("english") << QStringList{"en-GB", "en"} << "en" << "English" << Qt::LeftToRight;
        // The code follows the language even where the prompt language falls back to English.
        QTest::newRow("brazilian portuguese") << QStringList{"pt-BR", "pt", "en"} << "pt" << "English"
                                              << Qt::LeftToRight;
        QTest::newRow("arabic") << QStringList{"ar-EG", "ar"} << "ar" << "Arabic" << Qt::RightToLeft;
        // Direction comes from the language itself: Hebrew runs right to left although its prompts
        // use English.
        QTest::newRow("hebrew is right to left too") << QStringList{"he-IL"} << "he" << "English" << Qt::RightToLeft;
        QTest::newRow("french") << QStringList{"fr-CA"} << "fr" << "French" << Qt::LeftToRight;
        QTest::newRow("spanish") << QStringList{"es"} << "es" << "Spanish" << Qt::LeftToRight;
        QTest::newRow("german") << QStringList{"de-DE"} << "de" << "German" << Qt::LeftToRight;
        // German further down the list is not used, although it would have a prompt language.
        QTest::newRow("only the first preference counts") << QStringList{"ja-JP", "de"} << "ja" << "English"
                                                           << Qt::LeftToRight;
    }
    void language()
    {
        QFETCH(QStringList, uiLanguages);
        QFETCH(QString, code);
        QFETCH(QString, promptLanguage);
        QFETCH(Qt::LayoutDirection, direction);
        QCOMPARE(AppLanguage::appLanguageCode(uiLanguages), code);
        QCOMPARE(AppLanguage::promptLanguageName(uiLanguages), promptLanguage);
        QCOMPARE(AppLanguage::appLayoutDirection(uiLanguages), direction);
    }
};

QTEST_GUILESS_MAIN(TestAppLanguage)
#include "tst_applanguage.moc"
