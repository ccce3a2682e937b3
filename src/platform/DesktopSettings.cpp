/*
 * Reads the portal's color-scheme and enable-animations settings once over D-Bus at construction,
 * then listens for SettingChanged to keep them current. Both paths pass values through unwrapped
 * and take, which map them onto the two optional fields. The changed signal goes out only when one
 * of those two settings arrives. Without a connected bus nothing is read or subscribed, and both
 * fields stay empty.
 */
#include "DesktopSettings.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString PortalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString AppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString ColorSchemeKey = QStringLiteral("color-scheme");
const QString InterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString AnimationsKey = QStringLiteral("enable-animations");

// A missing or slow portal must not hold up the start for long.
constexpr int ReadTimeoutMilliseconds = 300;

// The portal wraps values in variants, Read once more than SettingChanged.
QVariant unwrapped(QVariant value) {
    // Loops until the value is no longer a QDBusVariant, so one helper serves both nesting depths.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

DesktopSettings::DesktopSettings(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), mBus(bus) {
    if (!mBus.isConnected())
        return;
    // The signal's third argument is a QDBusVariant, so its type is registered before the slot is
    // connected by its signature.
    qRegisterMetaType<QDBusVariant>();
    mBus.connect(PortalService, PortalPath, PortalInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    for (const auto& [group, key] :
         {std::pair{AppearanceGroup, ColorSchemeKey}, std::pair{InterfaceGroup, AnimationsKey}}) {
        // A read that fails or times out leaves that field empty rather than guessing a value.
        if (const std::optional<QVariant> value = read(group, key))
            take(group, key, *value);
    }
}

std::optional<QVariant> DesktopSettings::read(const QString& group, const QString& key) {
    QDBusInterface portal(PortalService, PortalPath, PortalInterface, mBus);
    if (!portal.isValid())
        return std::nullopt;
    portal.setTimeout(ReadTimeoutMilliseconds);
    const QDBusReply<QDBusVariant> reply = portal.call(QStringLiteral("Read"), group, key);
    if (!reply.isValid())
        return std::nullopt;
    return unwrapped(reply.value().variant());
}

bool DesktopSettings::take(const QString& group, const QString& key, const QVariant& value) {
    if (group == AppearanceGroup && key == ColorSchemeKey) {
        // 1 means "prefer dark"; 0 (no preference) and 2 (prefer light) are light.
        mPrefersDark = value.toUInt() == 1;
        return true;
    }
    if (group == InterfaceGroup && key == AnimationsKey) {
        // With enable-animations switched off, the desktop is taken to ask for reduced motion.
        mReducesMotion = !value.toBool();
        return true;
    }
    return false;
}

void DesktopSettings::onSettingChanged(const QString& group, const QString& key,
                                       const QDBusVariant& value) {
    if (take(group, key, unwrapped(value.variant())))
        Q_EMIT changed();
}
