/*
 * Runs a private session bus for tests by starting dbus-daemon and taking the bus address from the
 * first line it prints. A FakePortalSettings object is exported on that bus under the portal's
 * path and service name through one named connection, and clients get a second named connection to
 * the same address. Once registered, the settings object is moved to a thread of its own, so
 * blocking calls from the test thread are answered while that thread waits. setColorScheme stores
 * the new scheme where Read sees it, then emits SettingChanged on the service thread. The
 * destructor takes everything down in reverse order.
 */
#include "FakePortal.h"

#include <QDBusError>

namespace {

// Naming both connections lets the destructor unregister and disconnect each one by name.
const QString ServiceConnection = QStringLiteral("lorebook-fake-portal");
const QString ClientConnection = QStringLiteral("lorebook-fake-portal-client");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

} // namespace

// Each call is counted. color-scheme returns the stored scheme, enable-animations returns true,
// and any other group or key returns an empty string.
QDBusVariant FakePortalSettings::Read(const QString& group, const QString& key) {
    ++readCalls;
    QVariant value;
    if (group == QLatin1String("org.freedesktop.appearance") &&
        key == QLatin1String("color-scheme"))
        value = QVariant::fromValue(uint(colorScheme.load()));
    else if (group == QLatin1String("org.gnome.desktop.interface") &&
             key == QLatin1String("enable-animations"))
        value = true;
    else
        value = QString();
    // The portal's Read wraps the value in one more variant.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
}

FakePortal::FakePortal() : mSettings(new FakePortalSettings) {
    mDaemon.setProgram(QStringLiteral("dbus-daemon"));
    mDaemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--print-address=1")});
    mDaemon.start();
    // The start waits for the process to start and for its first output, because --print-address=1
    // makes it write the address to standard output.
    if (!mDaemon.waitForStarted(10000) || !mDaemon.waitForReadyRead(10000)) {
        qWarning("dbus-daemon did not start: %s", qPrintable(mDaemon.errorString()));
        return;
    }
    mAddress = QString::fromUtf8(mDaemon.readLine()).trimmed();

    // QDBusVariant must be registered as a meta type before slots that return it are exported.
    qRegisterMetaType<QDBusVariant>();
    QDBusConnection service = QDBusConnection::connectToBus(mAddress, ServiceConnection);
    // The portal counts as running only if the connection, the object registration and the service
    // name all succeed; each step runs only after the one before it succeeds.
    mRunning = service.isConnected() &&
               service.registerObject(PortalPath, mSettings,
                                      QDBusConnection::ExportAllSlots |
                                          QDBusConnection::ExportAllSignals) &&
               service.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    if (!mRunning) {
        qWarning("the fake portal could not register: %s",
                 qPrintable(service.lastError().message()));
        return;
    }
    // The thread starts before the object moves to it, so Read runs there from then on.
    mThread.start();
    mSettings->moveToThread(&mThread);
}

FakePortal::~FakePortal() {
    // The service goes while its connection still stands, which hears of its end.
    QDBusConnection(ServiceConnection).unregisterObject(PortalPath);
    // The thread is stopped before mSettings is deleted, because the object lives on that thread.
    mThread.quit();
    mThread.wait();
    delete mSettings;
    QDBusConnection::disconnectFromBus(ClientConnection);
    QDBusConnection::disconnectFromBus(ServiceConnection);
    mDaemon.terminate();
    mDaemon.waitForFinished(5000);
}

QDBusConnection FakePortal::clientBus() const {
    return QDBusConnection::connectToBus(mAddress, ClientConnection);
}

// The scheme is stored first, so a Read after the signal already sees it. invokeMethod runs the
// emit on the settings object's own thread.
void FakePortal::setColorScheme(uint scheme) {
    mSettings->colorScheme = scheme;
    FakePortalSettings* settings = mSettings;
    QMetaObject::invokeMethod(settings, [settings, scheme] {
        Q_EMIT settings->SettingChanged(QStringLiteral("org.freedesktop.appearance"),
                                        QStringLiteral("color-scheme"),
                                        QDBusVariant(QVariant::fromValue(scheme)));
    });
}
