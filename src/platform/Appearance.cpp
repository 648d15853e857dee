#include "platform/Appearance.h"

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
        bus.connect(QLatin1String(portalService), QLatin1String(portalPath), QLatin1String(portalInterface),
                    QStringLiteral("SettingChanged"), this,
                    SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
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
    if (!instance)
        instance = new Appearance(QCoreApplication::instance());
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
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) {
        m_paletteDark = paletteIsDark();
        update();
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
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged(dark);
}
