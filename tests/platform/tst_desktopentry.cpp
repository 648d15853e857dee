/*
 * Parses desktop entries given as byte strings and checks the values that come out, the choice of
 * a translation for a locale and the input that is turned down. Damaged or missing input gives an
 * empty optional, while a single malformed line is just skipped. Looking up an id that is unfit as
 * a file name gives an empty path.
 */
#include "platform/DesktopEntry.h"

#include <QTest>

class TestDesktopEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsing()
    {
        // Only the [Desktop Entry] group counts, so the names in the groups before and after it
        // must not show up. Spaces around the equals sign are dropped, and the first copy of a
        // repeated key wins.
        const auto entry = DesktopEntry::parse("# comment\n"
                                               "[Other Group]\nName=Not this\n"
                                               "[Desktop Entry]\n"
                                               "Name = Spaced \n"
                                               "Name[fr]=Nom\n"
                                               "Name[fr_CA]=Nom canadien\n"
                                               "Name[sr@latin]=Ime\n"
                                               "Comment=one\\stwo\\nthree\\\\four\\;\n"
                                               "Comment=second copy ignored\n"
                                               "broken line\n"
                                               "[Desktop Action new]\nName=Action\n");
        QVERIFY(entry.has_value());
        QCOMPARE(entry->value(QStringLiteral("Name")), QStringLiteral("Spaced"));
        // In the value, \s becomes a space, \n a line break and a double backslash a single one.
        // The escaped semicolon keeps its backslash, since it has a meaning only when a value is
        // split as a list.
        QCOMPARE(entry->value(QStringLiteral("Comment")), QStringLiteral("one two\nthree\\four\\;"));
        QVERIFY(!entry->contains(QStringLiteral("broken line")));

        // There is no fr_FR translation, so the language alone decides.
        QCOMPARE(entry->localizedValue(QStringLiteral("Name"), QStringLiteral("fr_FR")), QStringLiteral("Nom"));
        // The encoding after the dot is ignored, and the match with the country goes before plain
        // fr.
        QCOMPARE(entry->localizedValue(QStringLiteral("Name"), QStringLiteral("fr_CA.UTF-8")),
                 QStringLiteral("Nom canadien"));
        // No key names the country, so language and modifier match as sr@latin.
        QCOMPARE(entry->localizedValue(QStringLiteral("Name"), QStringLiteral("sr_RS@latin")), QStringLiteral("Ime"));
        QCOMPARE(entry->localizedValue(QStringLiteral("Name"), QStringLiteral("de_DE")), QStringLiteral("Spaced"));
        QCOMPARE(entry->localizedValue(QStringLiteral("Name"), QStringLiteral("C")), QStringLiteral("Spaced"));
    }

    void withoutTheGroup()
    {
        // A key that stands before any group header belongs to no group.
        QVERIFY(!DesktopEntry::parse("Name=Loose\n").has_value());
        QVERIFY(!DesktopEntry::parse(QByteArray()).has_value());
        QVERIFY(!DesktopEntry::load(QStringLiteral("/nonexistent/x.desktop")).has_value());
    }

    // A file that is not UTF-8 is damaged: its names would show replacement marks.
    void onlyUtf8()
    {
        QCOMPARE(DesktopEntry::parse("[Desktop Entry]\nName=Caf\xc3\xa9\n")->value(QStringLiteral("Name")),
                 QStringLiteral("Caf\u00e9"));
        // E9 is é in Latin-1. In UTF-8 it opens a three-byte sequence, which the line break after
        // it cannot continue.
        QVERIFY(!DesktopEntry::parse("[Desktop Entry]\nName=Caf\xe9\n").has_value());
        // One bad translation rejects the whole entry, even though the plain Name is readable.
        QVERIFY(!DesktopEntry::parse("[Desktop Entry]\nName=Ok\nName[xx]=\xff\xfe\n").has_value());
    }

    void unsafeIdsFindNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("parent folder") << QStringLiteral("../../etc/passwd");
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd");
        QTest::newRow("hidden") << QStringLiteral(".hidden");
        // The nul is added as a QChar so that it becomes part of the string's length instead of
        // ending it.
        QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    }
    void unsafeIdsFindNothing()
    {
        QFETCH(QString, id);
        QVERIFY(DesktopEntry::locate(id).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
