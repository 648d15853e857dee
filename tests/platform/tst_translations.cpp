#include "platform/Translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// A French catalogue built with lrelease, then looked up the way the program's texts are.
class TestTranslations : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void lookupByEnglishKey()
    {
        const QString lrelease = QStandardPaths::findExecutable(
            QStringLiteral("lrelease"), {QLibraryInfo::path(QLibraryInfo::BinariesPath), QStringLiteral("/usr/lib/qt6/bin")});
        if (lrelease.isEmpty())
            QSKIP("lrelease is not installed (qt6-l10n-tools)");
        const QString ts = m_dir.filePath(QStringLiteral("brindlark_fr.ts"));
        QFile file(ts);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"fr\">\n"
                   "<context><name>Brindlark</name>\n"
                   "<message><source>Quick</source><translation>Rapide</translation></message>\n"
                   "<message><source>2 words or more</source><translation>2 mots ou plus</translation></message>\n"
                   "</context>\n</TS>\n");
        file.close();
        QProcess process;
        process.start(lrelease, {QStringLiteral("-silent"), ts});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);

        QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
        const QString loaded = Translations::install(*QCoreApplication::instance(), {m_dir.path()});
        QVERIFY(loaded.endsWith(QStringLiteral("brindlark_fr.qm")));
        QCOMPARE(QCoreApplication::translate("Brindlark", "Quick"), QStringLiteral("Rapide"));
        // No translation: the English key itself.
        QCOMPARE(QCoreApplication::translate("Brindlark", "Deep"), QStringLiteral("Deep"));
    }

    void noCatalogue()
    {
        QLocale::setDefault(QLocale(QStringLiteral("ja_JP")));
        QTemporaryDir empty;
        QCOMPARE(Translations::install(*QCoreApplication::instance(), {empty.path()}), QString());
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
