#pragma once

#include <QObject>
#include <QPalette>

#include <optional>

class QDBusPendingCallWatcher;
class QDBusVariant;

// Whether the desktop is in a dark or a light appearance, and when that changes.
// Asks the desktop's settings portal (org.freedesktop.portal.Settings, the
// "color-scheme" key of "org.freedesktop.appearance") over the session bus and
// follows its change signal. Where no portal answers, or it states no
// preference, the lightness of the desktop's own palette decides (and its
// changes are followed). Tests can force either appearance.
//
// The shared instance also makes the appearance the application's: whenever the
// desktop's palette disagrees with it, a plain palette of the right lightness is
// put in force over the whole application (pop-up lists, menus, tooltips and
// message boxes are windows of their own that only take the application's).
class Appearance : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged)
    Q_PROPERTY(bool reducesMotion READ reducesMotion NOTIFY reducesMotionChanged)

public:
    // What the portal said.
    enum class Preference { Unknown, NoPreference, Dark, Light };

    static constexpr const char *portalService = "org.freedesktop.portal.Desktop";
    static constexpr const char *portalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char *portalInterface = "org.freedesktop.portal.Settings";
    static constexpr const char *appearanceNamespace = "org.freedesktop.appearance";
    static constexpr const char *colorSchemeKey = "color-scheme";
    // The desktop's switch for animations (GNOME's, passed on by the portal).
    static constexpr const char *interfaceNamespace = "org.gnome.desktop.interface";
    static constexpr const char *animationsKey = "enable-animations";

    // Starts asking the portal at once; the answer arrives later (darkChanged).
    explicit Appearance(QObject *parent = nullptr);

    // The process-wide instance, made on first use and owned by the application object.
    static Appearance &shared();

    bool isDark() const;
    Preference preference() const { return m_preference; }

    // Forces an appearance (tests); none follows the desktop again.
    void force(std::optional<bool> dark);

    // Whether the desktop asks for less motion: its animations are switched off.
    // False where no portal says so.
    bool reducesMotion() const;
    // Forces reduced motion on or off (tests); none follows the desktop again.
    void forceReducedMotion(std::optional<bool> reduce);
    // The portal's enable-animations value as "reduce motion"; none when it is not a Boolean.
    static std::optional<bool> reducesMotionFromPortal(const QVariant &value);

    // The portal's color-scheme number: 0 no preference, 1 dark, 2 light.
    static Preference preferenceFromPortal(const QVariant &value);
    // Whether the desktop's own palette is a dark one (its window darker than its text).
    static bool paletteIsDark();
    // The palette the desktop gives the application (its style's or platform
    // theme's), even while the appearance has another one in force.
    static QPalette desktopPalette();
    // The palette put in force where the desktop's disagrees with the appearance.
    static QPalette plainPalette(bool dark);

Q_SIGNALS:
    void darkChanged(bool dark);
    void reducesMotionChanged(bool reduce);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void portalSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    void readPortal(const char *method, const char *nameSpace = appearanceNamespace, const char *key = colorSchemeKey);
    void portalReplied(QDBusPendingCallWatcher *call, bool readOne);
    void animationsReplied(QDBusPendingCallWatcher *call, bool readOne);
    void setReducedMotion(bool reduce);
    void setPreference(Preference preference);
    void update();
    // Puts the palette for the appearance in force over the application (shared instance only).
    void applyToApplication();
    // Looks again at the desktop's palette under the one in force, after the desktop changed.
    void lookAtDesktop();

    Preference m_preference = Preference::Unknown;
    std::optional<bool> m_forced;
    bool m_paletteDark = false;
    bool m_dark = false;
    bool m_animationsOff = false;
    std::optional<bool> m_forcedReducedMotion;
    bool m_reducesMotion = false;
    bool m_drivesApplication = false;
    bool m_applying = false;
    bool m_lookQueued = false;
    // The palette this instance put in force, as the application holds it.
    std::optional<QPalette> m_inForce;
};
