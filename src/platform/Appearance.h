#pragma once

#include <QObject>

#include <optional>

class QDBusPendingCallWatcher;
class QDBusVariant;

// Whether the desktop is in a dark or a light appearance, and when that changes.
// Asks the desktop's settings portal (org.freedesktop.portal.Settings, the
// "color-scheme" key of "org.freedesktop.appearance") over the session bus and
// follows its change signal. Where no portal answers, or it states no
// preference, the lightness of the application palette decides (and palette
// changes are followed). Tests can force either appearance.
class Appearance : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged)

public:
    // What the portal said.
    enum class Preference { Unknown, NoPreference, Dark, Light };

    static constexpr const char *portalService = "org.freedesktop.portal.Desktop";
    static constexpr const char *portalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char *portalInterface = "org.freedesktop.portal.Settings";
    static constexpr const char *appearanceNamespace = "org.freedesktop.appearance";
    static constexpr const char *colorSchemeKey = "color-scheme";

    // Starts asking the portal at once; the answer arrives later (darkChanged).
    explicit Appearance(QObject *parent = nullptr);

    // The process-wide instance, made on first use and owned by the application object.
    static Appearance &shared();

    bool isDark() const;
    Preference preference() const { return m_preference; }

    // Forces an appearance (tests); none follows the desktop again.
    void force(std::optional<bool> dark);

    // The portal's color-scheme number: 0 no preference, 1 dark, 2 light.
    static Preference preferenceFromPortal(const QVariant &value);
    // Whether the application palette is a dark one (its window darker than its text).
    static bool paletteIsDark();

Q_SIGNALS:
    void darkChanged(bool dark);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void portalSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    void readPortal(const char *method);
    void portalReplied(QDBusPendingCallWatcher *call, bool readOne);
    void setPreference(Preference preference);
    void update();

    Preference m_preference = Preference::Unknown;
    std::optional<bool> m_forced;
    bool m_paletteDark = false;
    bool m_dark = false;
};
