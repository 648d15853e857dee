#include "platform/Appearance.h"

#include "platform/DBusSignal.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QScopedValueRollback>

namespace {

const Logger &appearanceLogger()
{
    static const Logger logger(QStringLiteral("appearance"));
    return logger;
}

const char *preferenceName(Appearance::Preference preference)
{
    switch (preference) {
    case Appearance::Preference::Unknown:
        return "unknown";
    case Appearance::Preference::NoPreference:
        return "no preference";
    case Appearance::Preference::Dark:
        return "dark";
    case Appearance::Preference::Light:
        return "light";
    }
    return "unknown";
}

// The desktop's palette, kept while the shared appearance has its own in force
// over it; none otherwise (the application's palette is then the desktop's).
std::optional<QPalette> &desktopUnderneath()
{
    static std::optional<QPalette> palette;
    return palette;
}

bool isDarkPalette(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

// The portal's older Read wraps the value in one more variant.
QVariant unwrap(QVariant value)
{
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

Appearance::Appearance(QObject *parent)
    : QObject(parent)
{
    m_paletteDark = paletteIsDark();
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // Connecting by service name only delivers signals from the portal's owner.
        DBusSignal::connect(bus, QLatin1String(portalService), QLatin1String(portalPath),
                            QLatin1String(portalInterface), QStringLiteral("SettingChanged"), this,
                            SLOT(portalSettingChanged(QString, QString, QDBusVariant)), appearanceLogger());
        readPortal("ReadOne");
        readPortal("ReadOne", interfaceNamespace, animationsKey);
    } else {
        appearanceLogger().info("no session bus; the application palette decides the appearance");
    }
    m_dark = isDark();
}

Appearance &Appearance::shared()
{
    static QPointer<Appearance> instance;
    if (!instance) {
        instance = new Appearance(QCoreApplication::instance());
        instance->m_drivesApplication = true;
        instance->applyToApplication();
    }
    return *instance;
}

bool Appearance::isDark() const
{
    if (m_forced)
        return *m_forced;
    switch (m_preference) {
    case Preference::Dark:
        return true;
    case Preference::Light:
        return false;
    case Preference::NoPreference:
    case Preference::Unknown:
        break;
    }
    return m_paletteDark;
}

void Appearance::force(std::optional<bool> dark)
{
    m_forced = dark;
    update();
}

Appearance::Preference Appearance::preferenceFromPortal(const QVariant &value)
{
    const QVariant plain = unwrap(value);
    // The portal sends an unsigned 32-bit number; any other type is not understood.
    switch (plain.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        break;
    default:
        return Preference::Unknown;
    }
    switch (plain.toLongLong()) {
    case 0:
        return Preference::NoPreference;
    case 1:
        return Preference::Dark;
    case 2:
        return Preference::Light;
    default:
        return Preference::Unknown;
    }
}

bool Appearance::paletteIsDark()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return isDarkPalette(desktopPalette());
}

QPalette Appearance::desktopPalette()
{
    if (const std::optional<QPalette> &underneath = desktopUnderneath())
        return *underneath;
    return QGuiApplication::palette();
}

QPalette Appearance::plainPalette(bool dark)
{
    const QColor window = dark ? QColor(40, 40, 42) : QColor(239, 239, 239);
    const QColor text = dark ? QColor(236, 236, 238) : QColor(0, 0, 0);
    const QColor base = dark ? QColor(30, 30, 32) : QColor(255, 255, 255);
    const QColor button = dark ? QColor(58, 58, 61) : QColor(239, 239, 239);
    QColor disabledText = text;
    disabledText.setAlpha(dark ? 100 : 110);
    QColor placeholder = text;
    placeholder.setAlpha(dark ? 110 : 128);

    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, disabled ? disabledText : text);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, dark ? QColor(48, 48, 50) : QColor(247, 247, 247));
        palette.setColor(group, QPalette::Text, disabled ? disabledText : text);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, disabled ? disabledText : text);
        palette.setColor(group, QPalette::BrightText, Qt::white);
        palette.setColor(group, QPalette::Light, dark ? QColor(80, 80, 84) : QColor(255, 255, 255));
        palette.setColor(group, QPalette::Midlight, dark ? QColor(66, 66, 70) : QColor(227, 227, 227));
        palette.setColor(group, QPalette::Mid, dark ? QColor(44, 44, 46) : QColor(160, 160, 160));
        palette.setColor(group, QPalette::Dark, dark ? QColor(20, 20, 22) : QColor(160, 160, 160));
        palette.setColor(group, QPalette::Shadow, dark ? QColor(Qt::black) : QColor(105, 105, 105));
        palette.setColor(group, QPalette::Highlight,
                         disabled ? (dark ? QColor(70, 70, 74) : QColor(145, 145, 145)) : QColor(10, 110, 220));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Link, dark ? QColor(110, 170, 255) : QColor(0, 0, 255));
        palette.setColor(group, QPalette::LinkVisited, dark ? QColor(170, 140, 255) : QColor(255, 0, 255));
        palette.setColor(group, QPalette::ToolTipBase, dark ? QColor(52, 52, 55) : QColor(255, 255, 220));
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
    }
    return palette;
}

void Appearance::applyToApplication()
{
    if (!m_drivesApplication || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    std::optional<QPalette> &underneath = desktopUnderneath();
    const QScopedValueRollback<bool> applying(m_applying, true);
    if (isDarkPalette(desktopPalette()) == m_dark) {
        // The desktop's own palette fits: it is the application's again.
        if (!m_inForce || !underneath)
            return;
        const QPalette desktop = *underneath;
        underneath.reset();
        m_inForce.reset();
        QGuiApplication::setPalette(desktop);
        return;
    }
    if (m_inForce && isDarkPalette(*m_inForce) == m_dark)
        return;
    // Kept first: whoever follows the change asks for the desktop's palette while it spreads.
    if (!underneath)
        underneath = QGuiApplication::palette();
    QGuiApplication::setPalette(plainPalette(m_dark));
    m_inForce = QGuiApplication::palette();
}

void Appearance::lookAtDesktop()
{
    m_lookQueued = false;
    std::optional<QPalette> &underneath = desktopUnderneath();
    if (!m_inForce || !underneath)
        return;
    // Ours taken away, what is left is the desktop's now: its theme's fresh colours
    // under ours, or a palette someone else set over ours.
    const QPalette current = QGuiApplication::palette();
    const bool stillOurs = current == *m_inForce && current.resolveMask() == m_inForce->resolveMask();
    const QPalette desktop = stillOurs ? *underneath : current;
    underneath.reset();
    m_inForce.reset();
    {
        const QScopedValueRollback<bool> applying(m_applying, true);
        QGuiApplication::setPalette(desktop);
    }
    m_paletteDark = paletteIsDark();
    update();
}

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    const bool paletteChanged =
        event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance();
    if ((paletteChanged || event->type() == QEvent::ThemeChange) && !m_applying) {
        if (m_drivesApplication && m_inForce) {
            // The desktop cannot be seen under our palette: look once the change is through.
            if (!m_lookQueued) {
                m_lookQueued = true;
                QMetaObject::invokeMethod(this, [this] { lookAtDesktop(); }, Qt::QueuedConnection);
            }
        } else if (paletteChanged) {
            m_paletteDark = paletteIsDark();
            update();
        }
    }
    return QObject::eventFilter(watched, event);
}

void Appearance::portalSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    if (nameSpace == QLatin1String(interfaceNamespace) && key == QLatin1String(animationsKey)) {
        if (const auto reduce = reducesMotionFromPortal(value.variant()))
            setReducedMotion(*reduce);
        return;
    }
    if (nameSpace != QLatin1String(appearanceNamespace) || key != QLatin1String(colorSchemeKey))
        return;
    setPreference(preferenceFromPortal(value.variant()));
}

void Appearance::readPortal(const char *method, const char *nameSpace, const char *key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(portalService), QLatin1String(portalPath),
                                                       QLatin1String(portalInterface), QLatin1String(method));
    call << QLatin1String(nameSpace) << QLatin1String(key);
    // A portal that is slow to start must not hold up the program: the answer comes later.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000), this);
    const bool readOne = qstrcmp(method, "ReadOne") == 0;
    if (qstrcmp(key, animationsKey) == 0) {
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, readOne](QDBusPendingCallWatcher *finished) { animationsReplied(finished, readOne); });
        return;
    }
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, readOne](QDBusPendingCallWatcher *finished) { portalReplied(finished, readOne); });
}

void Appearance::animationsReplied(QDBusPendingCallWatcher *call, bool readOne)
{
    call->deleteLater();
    const QDBusMessage reply = call->reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (readOne && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
            readPortal("Read", interfaceNamespace, animationsKey);
        return;
    }
    if (reply.arguments().isEmpty())
        return;
    if (const auto reduce = reducesMotionFromPortal(reply.arguments().constFirst()))
        setReducedMotion(*reduce);
}

std::optional<bool> Appearance::reducesMotionFromPortal(const QVariant &value)
{
    const QVariant plain = unwrap(value);
    if (plain.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return !plain.toBool();
}

bool Appearance::reducesMotion() const
{
    return m_forcedReducedMotion.value_or(m_animationsOff);
}

void Appearance::forceReducedMotion(std::optional<bool> reduce)
{
    m_forcedReducedMotion = reduce;
    setReducedMotion(m_animationsOff);
}

void Appearance::setReducedMotion(bool reduce)
{
    m_animationsOff = reduce;
    const bool now = reducesMotion();
    if (now == m_reducesMotion)
        return;
    m_reducesMotion = now;
    Q_EMIT reducesMotionChanged(now);
}

void Appearance::portalReplied(QDBusPendingCallWatcher *call, bool readOne)
{
    call->deleteLater();
    const QDBusMessage reply = call->reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Portals before version 2 only have Read.
        if (readOne && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
            readPortal("Read");
            return;
        }
        appearanceLogger().info("settings portal gave no colour scheme (%1); the application palette decides",
                                {Logger::pub(reply.errorName())});
        return;
    }
    if (reply.arguments().isEmpty())
        return;
    setPreference(preferenceFromPortal(reply.arguments().constFirst()));
}

void Appearance::setPreference(Preference preference)
{
    if (preference != m_preference)
        appearanceLogger().info("desktop colour scheme: %1", {Logger::pub(preferenceName(preference))});
    m_preference = preference;
    update();
}

void Appearance::update()
{
    const bool dark = isDark();
    const bool changed = dark != m_dark;
    m_dark = dark;
    // The application's palette first, so that whoever follows the signal paints with it.
    applyToApplication();
    if (changed)
        Q_EMIT darkChanged(dark);
}
