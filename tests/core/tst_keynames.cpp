/*
 * Pins how KeyNames::desktopText turns modifier symbols into key names for the desktop. Qt Test
 * calls the desktopText slot once for each row of desktopText_data, with the row's symbols and the
 * exact text expected back, so a new case needs a row and no code.
 */
#include "core/KeyNames.h"

#include <QTest>

class TestKeyNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void desktopText_data()
    {
        QTest::addColumn<QString>("symbols");
        QTest::addColumn<QString>("desktop");
        QTest::newRow("chord") << QStringLiteral("⌃⌥G") << QStringLiteral("Ctrl+Alt+G");
        QTest::newRow("shifted chord") << QStringLiteral("⌃⌥⇧G") << QStringLiteral("Ctrl+Alt+Shift+G");
        QTest::newRow("command") << QStringLiteral("⌃⌘") << QStringLiteral("Ctrl+Super");
        QTest::newRow("double tap") << QStringLiteral("double-tap ⌥") << QStringLiteral("double-tap Alt");
        // One plus leads into the arrows and none goes between them.
        QTest::newRow("arrows") << QStringLiteral("⌃⌥↑↓") << QStringLiteral("Ctrl+Alt+↑↓");
        // A plus joins a modifier to a key or to another modifier, but not to a space or a full
        // stop: ⌃⌥G gives Ctrl+Alt+G, while ⌃⌥ before a word ends as Ctrl+Alt.
        QTest::newRow("modifiers before words") << QStringLiteral("⌃⌥ and the arrow keys")
                                                << QStringLiteral("Ctrl+Alt and the arrow keys");
        QTest::newRow("in a sentence") << QStringLiteral("Rest the pointer on it, or press ⌃⌥B, to bring it back.")
                                       << QStringLiteral("Rest the pointer on it, or press Ctrl+Alt+B, to bring it back.");
        QTest::newRow("alternatives") << QStringLiteral("⌃⌥G or double-tap ⌘") << QStringLiteral("Ctrl+Alt+G or double-tap Super");
        QTest::newRow("before a full stop") << QStringLiteral("hold ⌥.") << QStringLiteral("hold Alt.");
        QTest::newRow("no chord") << QStringLiteral("Off") << QStringLiteral("Off");
        QTest::newRow("empty") << QString() << QString();
    }
    void desktopText()
    {
        QFETCH(QString, symbols);
        QFETCH(QString, desktop);
        QCOMPARE(KeyNames::desktopText(symbols), desktop);
    }
};

QTEST_APPLESS_MAIN(TestKeyNames)
#include "tst_keynames.moc"
