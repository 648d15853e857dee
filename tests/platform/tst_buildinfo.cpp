// The keys fixed at build time: an empty cache string is no key at all.
#include "platform/BuildInfo.h"

#include <QtTest>

class TestBuildInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyValuesAreAbsent()
    {
        const BuildInfo info({{QString::fromLatin1(BuildInfo::apiURLKey), QStringLiteral("https://api.example.org/")},
                              {QString::fromLatin1(BuildInfo::hostedAnswersEnabledKey), QString()}},
                             QStringLiteral("2.0"));
        QCOMPARE(info.value(QString::fromLatin1(BuildInfo::apiURLKey)), QStringLiteral("https://api.example.org/"));
        QVERIFY(!info.value(QString::fromLatin1(BuildInfo::hostedAnswersEnabledKey)));
        QVERIFY(!info.value(QString::fromLatin1(BuildInfo::siteURLKey)));
        QCOMPARE(info.version(), QStringLiteral("2.0"));
    }

    void thisBuildCarriesItsVersion()
    {
        QVERIFY(!BuildInfo::current().version().isEmpty());
        // Whatever the build says, a key it gives is never an empty text.
        for (const char *key : {BuildInfo::apiURLKey, BuildInfo::siteURLKey, BuildInfo::hostedAnswersEnabledKey})
            QVERIFY(BuildInfo::current().value(QString::fromLatin1(key)).value_or(QStringLiteral("x")) != QString());
    }
};

QTEST_GUILESS_MAIN(TestBuildInfo)
#include "tst_buildinfo.moc"
