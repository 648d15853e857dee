/*
 * Tests how Appearance decides between light and dark: a forced value comes first, then a
 * preference from the desktop portal on D-Bus, then the palette. Portal tests put a PortalOnBus on
 * the session bus, set its scheme before building an Appearance, and then wait, since the answer
 * arrives through the event loop. The last two tests use the shared instance, which outlives a
 * test, so they lift their force before they end. The palette is application-wide too, and init()
 * puts it back.
 */
#include "FakePortal.h"
#include "balloon/Palette.h"
#include "platform/Appearance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The two window greys lie far on either side of the middle, at lightness 32 and 240, so the
// colour alone tells which palette is in force.
QPalette paletteOf(bool dark)
{
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xF0, 0xF0, 0xF0));
    palette.setColor(QPalette::WindowText, dark ? QColor(0xEE, 0xEE, 0xEE) : QColor(0x10, 0x10, 0x10));
    return palette;
}

} // namespace

class TestAppearance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and data row. Without a session bus the test fails here, not
    // in a later wait for a portal.
    void init()
    {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QGuiApplication::setPalette(paletteOf(false));
    }

    void portalValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("preference");
        using P = Appearance::Preference;
        // The values 0, 1 and 2 have a meaning; a 3 must become Unknown and not NoPreference.
        QTest::newRow("no preference") << QVariant::fromValue(0u) << int(P::NoPreference);
        QTest::newRow("dark") << QVariant::fromValue(1u) << int(P::Dark);
        QTest::newRow("light") << QVariant::fromValue(2u) << int(P::Light);
        QTest::newRow("a later value") << QVariant::fromValue(3u) << int(P::Unknown);
        QTest::newRow("signed") << QVariant::fromValue(1) << int(P::Dark);
        // A signed 1 still counts as dark, but the text 1 is not converted, although QVariant
        // could do it.
        QTest::newRow("a text") << QVariant(QStringLiteral("1")) << int(P::Unknown);
        // Both layers have to come off before the 1 can be compared.
        QTest::newRow("wrapped twice") << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u))))
                                       << int(P::Dark);
        QTest::newRow("nothing") << QVariant() << int(P::Unknown);
    }
    void portalValues()
    {
        QFETCH(QVariant, value);
        QFETCH(int, preference);
        QCOMPARE(int(Appearance::preferenceFromPortal(value)), preference);
    }

    void followsThePortal_data()
    {
        QTest::addColumn<bool>("readOne");
        QTest::newRow("current portal") << true;
        // Without ReadOne, the same value has to be obtained through Read.
        QTest::newRow("portal with Read only") << false;
    }
    void followsThePortal()
    {
        QFETCH(bool, readOne);
        PortalOnBus bus(QStringLiteral("portal-follows"));
        bus.portal.scheme = 1;
        bus.portal.readOne = readOne;

        Appearance appearance;
        QSignalSpy changes(&appearance, &Appearance::darkChanged);
        QTRY_VERIFY(appearance.isDark());
        QCOMPARE(appearance.preference(), Appearance::Preference::Dark);
        // One change, from the light palette to the portal's dark. The spy was attached after the
        // constructor, so the portal's value took effect only later.
        QCOMPARE(changes.size(), 1);

        bus.announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                     QVariant::fromValue(2u));
        QTRY_COMPARE(changes.size(), 2);
        QVERIFY(!appearance.isDark());
        QCOMPARE(changes.last().first().toBool(), false);

        // Other settings change nothing.
        bus.announce(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"),
                     QVariant::fromValue(1u));
        bus.announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
                     QVariant::fromValue(1u));
        // Nothing is expected to happen, so there is no condition to wait for; the pause gives
        // both signals time to arrive.
        QTest::qWait(100);
        QVERIFY(!appearance.isDark());
    }

    void ignoresSignalsFromOthers()
    {
        PortalOnBus bus(QStringLiteral("portal-real"));
        bus.portal.scheme = 2;
        PortalOnBus impostor(QStringLiteral("portal-impostor"), false);

        Appearance appearance;
        // Waiting for Light first shows that the real portal has been read, so the final check
        // does not rest on the light palette alone.
        QTRY_COMPARE(appearance.preference(), Appearance::Preference::Light);
        impostor.announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                          QVariant::fromValue(1u));
        bus.announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
                     QVariant::fromValue(0u));  // a marker: once this is through, so is the impostor's
        QTest::qWait(150);
        QVERIFY(!appearance.isDark());
    }

    void paletteDecidesWithoutAPreference_data()
    {
        QTest::addColumn<bool>("portal");
        QTest::newRow("no portal on the bus") << false;
        QTest::newRow("portal without preference") << true;
    }
    void paletteDecidesWithoutAPreference()
    {
        QFETCH(bool, portal);
        std::unique_ptr<PortalOnBus> bus;
        if (portal) {
            bus = std::make_unique<PortalOnBus>(QStringLiteral("portal-nopref"));
            bus->portal.scheme = 0;
        }
        QGuiApplication::setPalette(paletteOf(true));
        Appearance appearance;
        QVERIFY(appearance.isDark());
        if (portal)
            QTRY_COMPARE(appearance.preference(), Appearance::Preference::NoPreference);
        // Attached once the portal's answer is in, so the count of 1 stands for the palette change
        // alone.
        QSignalSpy changes(&appearance, &Appearance::darkChanged);
        QGuiApplication::setPalette(paletteOf(false));
        QTRY_COMPARE(changes.size(), 1);
        QVERIFY(!appearance.isDark());
    }

    void forcing()
    {
        PortalOnBus bus(QStringLiteral("portal-forced"));
        bus.portal.scheme = 1;
        Appearance appearance;
        QTRY_VERIFY(appearance.isDark());
        appearance.force(false);
        QVERIFY(!appearance.isDark());
        bus.announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                     QVariant::fromValue(1u));
        QTest::qWait(50);
        QVERIFY(!appearance.isDark());
        // No wait is needed after the force is lifted: the portal's dark value was kept meanwhile
        // and holds again within the call.
        appearance.force(std::nullopt);
        QVERIFY(appearance.isDark());
    }

    // A palette colour resolves with the appearance in effect when it is drawn.
    void paletteFollowsTheAppearance()
    {
        Appearance &shared = Appearance::shared();
        shared.force(true);
        QCOMPARE(Palette::ink().current(), QColor::fromRgb(0xF3F1EC));
        QCOMPARE(Palette::onMarker().current(), QColor::fromRgb(0x231C00));
        shared.force(false);
        QCOMPARE(Palette::ink().current(), QColor::fromRgb(0x1A1A1E));
        QCOMPARE(Palette::onMarker().current(), QColor::fromRgb(0x231C00));
        shared.force(std::nullopt);
    }

    // The application's palette follows the appearance, while the appearance, where
    // nothing states a preference, follows the desktop's palette under it: never
    // its own, or it would hold itself in place.
    void applicationPaletteFollowsWithoutHoldingItself()
    {
        const auto windowOf = [] { return QGuiApplication::palette().color(QPalette::Window); };
        const auto darkNow = [&windowOf] { return windowOf().lightness() < 128; };
        Appearance &shared = Appearance::shared();
        shared.force(std::nullopt);
        QVERIFY(!shared.isDark());

        shared.force(true);
        QVERIFY(darkNow());
        // paletteIsDark() speaks of the desktop's palette, still the light one from init(), while
        // the application already draws with the dark one.
        QVERIFY(!Appearance::paletteIsDark());
        shared.force(std::nullopt);
        QVERIFY(!shared.isDark());
        QCOMPARE(windowOf(), paletteOf(false).color(QPalette::Window));

        // The desktop turns dark under a forced light appearance: the application stays light.
        shared.force(false);
        // Setting the palette here plays the part of a desktop theme change. Appearance has to put
        // its light palette back over it, which may take a turn of the event loop.
        QGuiApplication::setPalette(paletteOf(true));
        QTRY_VERIFY(!darkNow());
        QVERIFY(Appearance::paletteIsDark());
        // Followed again, the desktop's dark palette is the application's.
        QSignalSpy changes(&shared, &Appearance::darkChanged);
        shared.force(std::nullopt);
        QVERIFY(shared.isDark());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(windowOf(), paletteOf(true).color(QPalette::Window));

        // Light again on the desktop, while a forced dark appearance has its own palette in force.
        shared.force(true);
        QGuiApplication::setPalette(paletteOf(false));
        QTRY_VERIFY(!Appearance::paletteIsDark());
        QTRY_VERIFY(darkNow());
        shared.force(std::nullopt);
        QVERIFY(!shared.isDark());
        QCOMPARE(windowOf(), paletteOf(false).color(QPalette::Window));
    }
};

// A GUI application object is needed, because the tests set and read its palette.
QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
