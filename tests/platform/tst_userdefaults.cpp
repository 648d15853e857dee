// The settings file with its two layers: launch arguments above it and registered
// defaults beneath it, neither of them ever written.
#include "platform/UserDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestUserDefaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layers();
    void typedReads_data();
    void typedReads();
    void writesComeBack();
    void argumentDomain_data();
    void argumentDomain();

private:
    QString writeFile(const QTemporaryDir &dir, const QByteArray &text)
    {
        const QString path = dir.filePath(QStringLiteral("Brindlark.conf"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        return path;
    }
};

void TestUserDefaults::layers()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[General]\nstored=file\nboth=file\n");
    {
        UserDefaults defaults(path, {QStringLiteral("brindlark"), QStringLiteral("-both"), QStringLiteral("argument")});
        defaults.registerDefaults({{QStringLiteral("stored"), QStringLiteral("default")},
                                   {QStringLiteral("both"), QStringLiteral("default")},
                                   {QStringLiteral("registered"), true}});
        QCOMPARE(defaults.stringValue(QStringLiteral("both")), QStringLiteral("argument"));
        QCOMPARE(defaults.stringValue(QStringLiteral("stored")), QStringLiteral("file"));
        QVERIFY(defaults.boolValue(QStringLiteral("registered")));
        QVERIFY(!defaults.value(QStringLiteral("nowhere")).isValid());

        // "Is it stored?" asks the file only.
        QVERIFY(defaults.isPersisted(QStringLiteral("stored")));
        QVERIFY(!defaults.isPersisted(QStringLiteral("registered")));
        QVERIFY(defaults.isInArguments(QStringLiteral("both")));
        QVERIFY(!defaults.isInArguments(QStringLiteral("stored")));

        // A value the file holds hides the default, even one that reads as nothing.
        defaults.setValue(QStringLiteral("registered"), QStringList());
        QVERIFY(defaults.isPersisted(QStringLiteral("registered")));
        QVERIFY(!defaults.boolValue(QStringLiteral("registered")));
        defaults.remove(QStringLiteral("registered"));
        QVERIFY(defaults.boolValue(QStringLiteral("registered")));
        defaults.sync();
        QCOMPARE(defaults.status(), QSettings::NoError);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY2(!written.contains("default") && !written.contains("argument"), written.constData());
}

void TestUserDefaults::typedReads_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QVariant>("number"); // invalid: none
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QVariant>("list");

    const QVariant none;
    QTest::newRow("true") << QByteArray("v=true") << true << none << QVariant(QStringLiteral("true"))
                          << QVariant(QStringList{QStringLiteral("true")});
    QTest::newRow("YES") << QByteArray("v=YES") << true << none << QVariant(QStringLiteral("YES"))
                         << QVariant(QStringList{QStringLiteral("YES")});
    QTest::newRow("false") << QByteArray("v=false") << false << none << QVariant(QStringLiteral("false"))
                           << QVariant(QStringList{QStringLiteral("false")});
    QTest::newRow("decimal") << QByteArray("v=1.25") << true << QVariant(1.25) << QVariant(QStringLiteral("1.25"))
                             << QVariant(QStringList{QStringLiteral("1.25")});
    QTest::newRow("zero") << QByteArray("v=0") << false << QVariant(0.0) << QVariant(QStringLiteral("0"))
                          << QVariant(QStringList{QStringLiteral("0")});
    QTest::newRow("word") << QByteArray("v=big") << false << none << QVariant(QStringLiteral("big"))
                          << QVariant(QStringList{QStringLiteral("big")});
    QTest::newRow("number then word") << QByteArray("v=2 apples") << false << none
                                      << QVariant(QStringLiteral("2 apples"))
                                      << QVariant(QStringList{QStringLiteral("2 apples")});
    QTest::newRow("list") << QByteArray("v=a, b") << false << none << none
                          << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    QTest::newRow("empty list") << QByteArray("v=@Invalid()") << false << none << none << none;
    QTest::newRow("empty text") << QByteArray("v=") << false << none << QVariant(QString())
                                << QVariant(QStringList{QString()});
    QTest::newRow("absent") << QByteArray("other=1") << false << none << none << none;
}

void TestUserDefaults::typedReads()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, flag);
    QFETCH(QVariant, number);
    QFETCH(QVariant, text);
    QFETCH(QVariant, list);

    QTemporaryDir dir;
    const UserDefaults defaults(writeFile(dir, "[General]\n" + line + "\n"));
    const QString key = QStringLiteral("v");
    QCOMPARE(defaults.boolValue(key), flag);
    const std::optional<double> gotNumber = defaults.numberValue(key);
    QCOMPARE(gotNumber.has_value(), number.isValid());
    if (gotNumber)
        QCOMPARE(*gotNumber, number.toDouble());
    const std::optional<QString> gotText = defaults.stringValue(key);
    QCOMPARE(gotText.has_value(), text.isValid());
    if (gotText)
        QCOMPARE(*gotText, text.toString());
    const std::optional<QStringList> gotList = defaults.stringListValue(key);
    QCOMPARE(gotList.has_value(), list.isValid());
    if (gotList)
        QCOMPARE(*gotList, list.toStringList());
}

void TestUserDefaults::writesComeBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/Brindlark.conf"));
    const QByteArray data = QByteArrayLiteral("[{\"id\":\"x\"}]\x01\xff");
    {
        UserDefaults defaults(path);
        defaults.setValue(QStringLiteral("flag"), true);
        defaults.setValue(QStringLiteral("number"), 0.75);
        defaults.setValue(QStringLiteral("text"), QStringLiteral("a, b = c; d"));
        defaults.setValue(QStringLiteral("one"), QStringList{QStringLiteral("only")});
        defaults.setValue(QStringLiteral("none"), QStringList());
        defaults.setValue(QStringLiteral("list"), QStringList{QStringLiteral("x,y"), QStringLiteral("z")});
        defaults.setValue(QStringLiteral("data"), data);
        // In this run the values keep the type they were written with.
        QCOMPARE(defaults.persistedValue(QStringLiteral("flag")).metaType().id(), QMetaType::Bool);
        QCOMPARE(defaults.persistedValue(QStringLiteral("number")).metaType().id(), QMetaType::Double);
    }
    const UserDefaults again(path);
    QVERIFY(again.boolValue(QStringLiteral("flag")));
    QCOMPARE(again.numberValue(QStringLiteral("number")), 0.75);
    QCOMPARE(again.stringValue(QStringLiteral("text")), QStringLiteral("a, b = c; d"));
    QCOMPARE(again.stringListValue(QStringLiteral("one")), QStringList{QStringLiteral("only")});
    QVERIFY(again.isPersisted(QStringLiteral("none")));
    QCOMPARE(again.stringListValue(QStringLiteral("none")).value_or(QStringList{QStringLiteral("?")}), QStringList());
    QCOMPARE(again.stringListValue(QStringLiteral("list")), (QStringList{QStringLiteral("x,y"), QStringLiteral("z")}));
    QCOMPARE(again.dataValue(QStringLiteral("data")), data);
}

void TestUserDefaults::argumentDomain_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("pairs"); // key, value, key, value …

    QTest::newRow("pairs") << QStringList{"brindlark", "-capturing", "YES", "-mode", "explain"}
                           << QStringList{"capturing", "YES", "mode", "explain"};
    QTest::newRow("program name is no key") << QStringList{"-a", "b"} << QStringList{};
    QTest::newRow("lone key at the end") << QStringList{"brindlark", "-capturing"} << QStringList{};
    QTest::newRow("long options are no keys") << QStringList{"brindlark", "--autostart", "-mode", "answer"}
                                              << QStringList{"mode", "answer"};
    QTest::newRow("a value may start with a dash") << QStringList{"brindlark", "-settleDelay", "-1"}
                                                   << QStringList{"settleDelay", "-1"};
    QTest::newRow("bare dash") << QStringList{"brindlark", "-", "x"} << QStringList{};
    QTest::newRow("words between") << QStringList{"brindlark", "link", "-a", "b"} << QStringList{"a", "b"};
}

void TestUserDefaults::argumentDomain()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, pairs);
    QHash<QString, QString> expected;
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        expected.insert(pairs.at(i), pairs.at(i + 1));
    QCOMPARE(UserDefaults::argumentDomain(arguments), expected);
}

QTEST_GUILESS_MAIN(TestUserDefaults)
#include "tst_userdefaults.moc"
